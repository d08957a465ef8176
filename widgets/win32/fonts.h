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
// until the process ends.
HFONT FontFor(const FontSpec& font);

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
