// GDI fonts by the design's face names with negative (character) heights,
// created once; the text metrics of the real fonts; text conversion.
#include "native.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace widgets {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n,
                      nullptr, nullptr);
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

class GdiTextMetrics : public TextMetrics {
 public:
  GdiTextMetrics() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiTextMetrics() override { DeleteDC(dc_); }

  int TextWidth(const FontSpec& font, const std::string& text) const override {
    const HGDIOBJ saved = SelectObject(dc_, FontFor(font));
    // Advances add up exactly (no kerning here), so a long text is measured
    // in pieces that never split a UTF-8 character, summed in 64 bits and
    // reported as at most the largest int.
    constexpr std::size_t kPiece = 128;
    std::int64_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t end = std::min(text.size(), i + kPiece);
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      width += TextExtent(dc_, Widen(text.substr(i, end - i))).cx;
      i = end;
    }
    SelectObject(dc_, saved);
    return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
  }
  int LineHeight(const FontSpec& font) const override {
    const HGDIOBJ saved = SelectObject(dc_, FontFor(font));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    SelectObject(dc_, saved);
    return tm.tmHeight;
  }

 private:
  HDC dc_;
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

const TextMetrics& ScreenTextMetrics() {
  static const GdiTextMetrics metrics;
  return metrics;
}

void DrawRoundRect(HDC dc, int x, int y, int w, int h, int ellipse, COLORREF fill,
                   COLORREF outline) {
  if (w <= 0 || h <= 0) return;
  const double r = ellipse / 2.0;
  // How far row `i` is indented at the corners.
  const auto inset = [&](int i) {
    const double dy = (i < h - 1 - i ? i : h - 1 - i) + 0.5;
    if (dy >= r) return 0;
    const double d = r - std::sqrt(r * r - (r - dy) * (r - dy));
    return static_cast<int>(d + 0.5);
  };
  // A horizontal run of pixels from x0 to x1 inclusive.
  const auto run = [dc](int x0, int x1, int row, COLORREF colour) {
    if (x1 < x0) return;
    SetDCBrushColor(dc, colour);
    const RECT rc{x0, row, x1 + 1, row + 1};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  };
  for (int i = 0; i < h; ++i) run(x + inset(i), x + w - 1 - inset(i), y + i, fill);
  for (int i = 0; i < h; ++i) {
    const int in = inset(i);
    if (i == 0 || i == h - 1) {
      run(x + in, x + w - 1 - in, y + i, outline);
      continue;
    }
    // Join to the neighbour row nearer the edge so the outline has no gaps.
    const int outer = i < h / 2 ? inset(i - 1) : inset(i + 1);
    const int from = in < outer ? in : outer, to = in < outer ? outer : in;
    const int end = from > to - 1 ? from : to - 1;
    run(x + from, x + end, y + i, outline);
    run(x + w - 1 - end, x + w - 1 - from, y + i, outline);
  }
}

}  // namespace widgets
