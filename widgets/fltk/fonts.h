// Fonts by the design's face names, opened once through FLTK (Xft), and the
// text metrics of the real fonts.
#pragma once

#include <FL/Enumerations.H>
#include <fontconfig/fontconfig.h>

#include <string>

#include "controls.h"

namespace widgets {

// The font folders of a normal installation (the system's, the local ones
// and the user's) and fontconfig's cache folders, as a fragment of a
// fontconfig configuration.
extern const char* const kStandardFontFolders;

// The program's own fontconfig configuration: `folders` (a fragment with
// <dir> and <cachedir> elements), the metric aliases of the design's faces
// and the rendering settings. `extra` is more configuration, for tests. Null
// if fontconfig refuses it.
FcConfig* CreateFontConfig(const char* folders, const char* extra = "");

// Makes the program's configuration current before anything asks for a font,
// so that fontconfig never reads the system's configuration files.
bool InstallFontConfig();

// The face a design name resolves to: one that can write Russian.
struct ResolvedFace {
  std::string family;
  std::string file;
};
// False when no installed face covers Russian.
bool ResolveFace(FcConfig* config, const char* face, ResolvedFace& out);

// The FLTK font index for a face name; each face is resolved and registered
// once. Ends the program with a one-line message if no face can write
// Russian.
Fl_Font FontIndex(const char* face);

// Selects the font for drawing or measuring.
void SelectFont(const FontSpec& font);

class FltkTextMetrics : public TextMetrics {
 public:
  int TextWidth(const FontSpec& font, const std::string& text) const override;
  int LineHeight(const FontSpec& font) const override;
};

}  // namespace widgets
