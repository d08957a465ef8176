// GDI fonts by the design's face names, the text metrics of the real fonts,
// and the UTF-8 to UTF-16 conversions the wide-character APIs need.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <string>

#include "controls.h"

namespace widgets {

// UTF-8 to UTF-16 and back.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The GDI font for a face name and size, created on first use and kept
// until the process ends. A face that cannot write Russian on this system
// is replaced (see RussianFaceName).
HFONT FontFor(const FontSpec& font);

// The face FontFor uses for a design's face: the design's own where it can
// write Russian; for "MS Sans Serif" then "Microsoft Sans Serif"; else the
// system's message font.
std::wstring RussianFaceName(const std::string& design);

// Text width and line height in a DC with the font selected.
SIZE TextExtent(HDC dc, const std::wstring& text);

class GdiTextMetrics : public TextMetrics {
 public:
  GdiTextMetrics();
  ~GdiTextMetrics() override;
  int TextWidth(const FontSpec& font, const std::string& text) const override;
  int LineHeight(const FontSpec& font) const override;

 private:
  HDC dc_;
};

}  // namespace widgets
