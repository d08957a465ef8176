// Face names go to fontconfig as they stand: with the metric-compatible
// Liberation faces installed, "Times New Roman" and "Arial" resolve to faces
// of the same widths, and a missing face falls back to the nearest one.
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <limits>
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
  // Xft reports a text's advance in 16 bits, which wraps past 32,767 px.
  // Advances add up exactly, so a long text is measured in pieces of at most
  // 128 bytes (far below the limit for any glyph under 256 px) and summed in
  // 64 bits; a piece never splits a UTF-8 character.
  constexpr std::size_t kPiece = 128;
  std::int64_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = std::min(text.size(), i + kPiece);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    width += static_cast<std::int64_t>(fl_width(text.data() + i, static_cast<int>(end - i)) + 0.5);
    i = end;
  }
  return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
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
