// Face names go to fontconfig as they stand: with the metric-compatible
// Liberation faces installed, "Times New Roman" and "Arial" resolve to faces
// of the same widths, and a missing face falls back to the nearest one.
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <map>
#include <string>

namespace widgets {

Fl_Font FontIndex(const char* face) {
  // FLTK keeps the name pointer, so the names live as long as the program.
  static std::map<std::string, std::pair<Fl_Font, std::string>> registered;
  static Fl_Font next = FL_FREE_FONT;
  auto it = registered.find(face);
  if (it == registered.end()) {
    // A leading space asks FLTK for the regular style of the face.
    it = registered.emplace(face, std::make_pair(next, std::string(" ") + face)).first;
    Fl::set_font(next, it->second.second.c_str());
    ++next;
  }
  return it->second.first;
}

void SelectFont(const FontSpec& font) {
  fl_font(FontIndex(font.face), font.pixels);
}

int FltkTextMetrics::TextWidth(const FontSpec& font, const std::string& text) const {
  SelectFont(font);
  return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
}

const TextMetrics& ScreenTextMetrics() {
  static const FltkTextMetrics metrics;
  return metrics;
}

int FltkTextMetrics::LineHeight(const FontSpec& font) const {
  SelectFont(font);
  return fl_height();
}

}  // namespace widgets
