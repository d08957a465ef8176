// Xft fonts by the design's face names, each face resolved once and opened
// once per size, the text drawn with them, and the text metrics of the real
// fonts.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <memory>
#include <string>

#include "controls.h"

// Xft's font, declared here without the X headers, whose macros (None,
// Bool) clash with other code including this.
typedef struct _XftFont XftFont;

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
  // The font as the configuration lists it, to be opened at any size
  // without another match.
  std::shared_ptr<FcPattern> font;
};
// False when no installed face covers Russian.
bool ResolveFace(FcConfig* config, const char* face, ResolvedFace& out);

// The Xft font for a face name and size, opened on first use and kept until
// the process ends; each face is resolved once, for every size. Ends the
// program with a one-line message if no face can write Russian.
XftFont* FontFor(const FontSpec& font);

// A text's advance in whole pixels.
int TextAdvance(XftFont* font, const char* text, std::size_t bytes);
inline int TextAdvance(XftFont* font, const std::string& text) {
  return TextAdvance(font, text.data(), text.size());
}

// Draws a text from the baseline point (x, y) in FLTK's current colour, on
// its current drawable and inside its clip.
void DrawText(XftFont* font, const char* text, std::size_t bytes, int x, int y);
inline void DrawText(XftFont* font, const std::string& text, int x, int y) {
  DrawText(font, text.data(), text.size(), x, y);
}

// A line's height, and the part of it below the baseline.
int LineHeightOf(const XftFont* font);
int DescentOf(const XftFont* font);

class XftTextMetrics : public TextMetrics {
 public:
  int TextWidth(const FontSpec& font, const std::string& text) const override;
  int LineHeight(const FontSpec& font) const override;
};

}  // namespace widgets
