// GDI fonts by the design's face names with negative (character) heights,
// each face checked for Russian first, created once; the text metrics of the
// real fonts; text conversion.
#include "fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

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

HFONT Create(const std::wstring& face, BYTE charset, int pixels) {
  // A negative height asks for the character (em) height in pixels, as the
  // design gives it.
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     face.c_str());
}

// A face and the character set to ask for it with.
struct Face {
  std::wstring name;
  BYTE charset;
};

// Whether the font GDI gives for this face is that face and can write
// Russian: a Cyrillic character set (a bitmap font such as MS Sans Serif is
// made for one code page, the system's on most Windows) or a Unicode face
// whose signature lists the Cyrillic code page. The system's message font,
// the last resort, need only write Russian.
bool WritesRussian(HDC dc, const Face& face, bool any_face) {
  const HFONT font = Create(face.name, face.charset, 16);
  const HGDIOBJ saved = SelectObject(dc, font);
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  FONTSIGNATURE signature{};
  const int charset = GetTextCharsetInfo(dc, &signature, 0);
  SelectObject(dc, saved);
  DeleteObject(font);
  const bool same_face = any_face || lstrcmpiW(got, face.name.c_str()) == 0;
  return same_face && (charset == RUSSIAN_CHARSET || (signature.fsCsb[0] & FS_CYRILLIC) != 0);
}

// The design's face where it can write Russian, with the system's character
// set or else a Cyrillic one; otherwise "Microsoft Sans Serif" in place of
// "MS Sans Serif"; otherwise the system's message font.
Face RussianFace(const std::string& design) {
  std::vector<std::wstring> names{Widen(design)};
  if (design == "MS Sans Serif") names.push_back(L"Microsoft Sans Serif");
  const HDC dc = CreateCompatibleDC(nullptr);
  for (const std::wstring& name : names) {
    for (BYTE charset : {static_cast<BYTE>(DEFAULT_CHARSET), static_cast<BYTE>(RUSSIAN_CHARSET)}) {
      const Face face{name, charset};
      if (WritesRussian(dc, face, false)) {
        DeleteDC(dc);
        return face;
      }
    }
  }
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  Face message{L"MS Shell Dlg", DEFAULT_CHARSET};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    message.name = ncm.lfMessageFont.lfFaceName;
  }
  // Asked for with the Cyrillic set where the system's own does not write
  // Russian in it.
  if (!WritesRussian(dc, message, true)) message.charset = RUSSIAN_CHARSET;
  DeleteDC(dc);
  return message;
}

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
      auto face = faces_.find(key.first);
      if (face == faces_.end()) face = faces_.emplace(key.first, RussianFace(key.first)).first;
      it = fonts_.emplace(key, Create(face->second.name, face->second.charset, font.pixels)).first;
    }
    return it->second;
  }

 private:
  std::map<std::string, Face> faces_;
  std::map<std::pair<std::string, int>, HFONT> fonts_;
};

}  // namespace

std::wstring RussianFaceName(const std::string& design) {
  return RussianFace(design).name;
}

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
