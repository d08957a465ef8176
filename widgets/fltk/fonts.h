// Fonts by the design's face names, opened once through FLTK (Xft), and the
// text metrics of the real fonts.
#pragma once

#include <FL/Enumerations.H>

#include "controls.h"

namespace widgets {

// The FLTK font index for a face name; each face is registered once.
Fl_Font FontIndex(const char* face);

// Selects the font for drawing or measuring.
void SelectFont(const FontSpec& font);

class FltkTextMetrics : public TextMetrics {
 public:
  int TextWidth(const FontSpec& font, const std::string& text) const override;
  int LineHeight(const FontSpec& font) const override;
};

}  // namespace widgets
