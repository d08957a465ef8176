// The design's faces on FLTK: each face name resolved once through the
// system's fontconfig to a face that can write Russian, then drawn and
// measured with FLTK's own font calls.
#pragma once

#include <FL/Enumerations.H>
#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <string>

#include "controls.h"

namespace widgets {

// The face a design name resolves to: one that can write Russian.
struct ResolvedFace {
  std::string family;
  std::string file;
};
// False when no installed face covers Russian.
bool ResolveFace(FcConfig* config, const char* face, ResolvedFace& out);

// The FLTK font of a design face, resolved on first use. Ends the program
// with a one-line message if no face can write Russian.
Fl_Font FontFor(const char* face);

// Makes the font current for fl_draw, fl_width, fl_height and fl_descent.
void UseFont(const FontSpec& font);

// A text's advance in whole pixels, in the current font.
int TextAdvance(const char* text, std::size_t bytes);
inline int TextAdvance(const std::string& text) {
  return TextAdvance(text.data(), text.size());
}

// Where the baseline of a line of the current font lies below its top.
int Baseline();

class ScreenFontMetrics : public TextMetrics {
 public:
  int TextWidth(const FontSpec& font, const std::string& text) const override;
  int LineHeight(const FontSpec& font) const override;
};

}  // namespace widgets
