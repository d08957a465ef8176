// GDI fonts by the design's face names with negative (character) heights,
// created once; the text metrics of the real fonts; text conversion.
#include "fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "label_text.h"

namespace widgets {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

namespace {

// Every font the program uses, released when the process ends.
class FontCache {
 public:
  ~FontCache() {
    for (auto& entry : fonts_) DeleteObject(entry.second);
  }
  HFONT Get(const FontSpec& font) {
    const auto key = std::make_pair(std::string(font.face), font.pixels);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      // A negative height asks for the character (em) height in pixels, as
      // the design gives it.
      const HFONT handle =
          CreateFontW(-font.pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, Widen(font.face).c_str());
      it = fonts_.emplace(key, handle).first;
    }
    return it->second;
  }

 private:
  std::map<std::pair<std::string, int>, HFONT> fonts_;
};

}  // namespace

HFONT FontFor(const FontSpec& font) {
  static FontCache cache;
  return cache.Get(font);
}

SIZE TextExtent(HDC dc, const std::wstring& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

GdiTextMetrics::GdiTextMetrics() : dc_(CreateCompatibleDC(nullptr)) {}

GdiTextMetrics::~GdiTextMetrics() {
  DeleteDC(dc_);
}

int GdiTextMetrics::TextWidth(const FontSpec& font, const std::string& text) const {
  const HGDIOBJ saved = SelectObject(dc_, FontFor(font));
  const int width = MeasureInPieces(text, [this](const char* s, std::size_t n) {
    return static_cast<std::int64_t>(TextExtent(dc_, Widen(std::string(s, n))).cx);
  });
  SelectObject(dc_, saved);
  return width;
}

int GdiTextMetrics::LineHeight(const FontSpec& font) const {
  const HGDIOBJ saved = SelectObject(dc_, FontFor(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc_, &tm);
  SelectObject(dc_, saved);
  return tm.tmHeight;
}

const TextMetrics& ScreenTextMetrics() {
  static const GdiTextMetrics metrics;
  return metrics;
}

}  // namespace widgets
