// Fonts by the design's face names, matched through the system's fontconfig
// configuration (the admin's and the user's settings with it): Debian's
// rules give the metric-compatible Liberation faces where the Microsoft
// ones are missing, and every face must be able to write Russian.
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <errno.h>  // program_invocation_short_name

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "label_text.h"

namespace widgets {

namespace {

bool CoversRussian(FcPattern* font) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ru")) != FcLangDifferentLang;
}

bool Describe(FcPattern* font, ResolvedFace& out) {
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
      FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
    return false;
  }
  out.family = reinterpret_cast<const char*>(family);
  out.file = reinterpret_cast<const char*>(file);
  return true;
}

[[noreturn]] void NoFont() {
  std::fprintf(stderr,
               "%s: no installed font can write Russian; install the package "
               "fonts-liberation\n",
               program_invocation_short_name);
  std::exit(1);
}

}  // namespace

bool ResolveFace(FcConfig* config, const char* face, ResolvedFace& out) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  bool ok = false;
  if (FcPattern* best = FcFontMatch(config, pattern, &result)) {
    ok = CoversRussian(best) && Describe(best, out);
    FcPatternDestroy(best);
  }
  if (!ok) {
    // A strongly named face that lacks Cyrillic: take the best one that has it.
    if (FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
      for (int i = 0; i < sorted->nfont && !ok; ++i) {
        ok = CoversRussian(sorted->fonts[i]) && Describe(sorted->fonts[i], out);
      }
      FcFontSetDestroy(sorted);
    }
  }
  FcPatternDestroy(pattern);
  return ok;
}

Fl_Font FontFor(const char* face) {
  // The resolved family under a free FLTK font number; FLTK opens each size
  // of it with the display's rendering settings. The leading space asks for
  // the regular style.
  struct Face {
    Fl_Font font;
    std::string name;
  };
  static std::map<std::string, Face> faces;
  auto it = faces.find(face);
  if (it == faces.end()) {
    ResolvedFace resolved;
    if (!FcInit() || !ResolveFace(FcConfigGetCurrent(), face, resolved)) NoFont();
    const Fl_Font font = static_cast<Fl_Font>(FL_FREE_FONT + faces.size());
    it = faces.emplace(face, Face{font, " " + resolved.family}).first;
    Fl::set_font(font, it->second.name.c_str());
  }
  return it->second.font;
}

void UseFont(const FontSpec& font) {
  fl_font(FontFor(font.face), font.pixels);
}

int TextAdvance(const char* text, std::size_t bytes) {
  return static_cast<int>(fl_width(text, static_cast<int>(bytes)));
}

int Baseline() {
  return fl_height() - fl_descent();
}

int ScreenFontMetrics::TextWidth(const FontSpec& font, const std::string& text) const {
  UseFont(font);
  // FLTK reports a text's advance in 16 bits, which wraps past 32,767 px.
  return MeasureInPieces(text, [](const char* s, std::size_t n) {
    return static_cast<std::int64_t>(TextAdvance(s, n));
  });
}

int ScreenFontMetrics::LineHeight(const FontSpec& font) const {
  UseFont(font);
  return fl_height();
}

const TextMetrics& ScreenTextMetrics() {
  static const ScreenFontMetrics metrics;
  return metrics;
}

}  // namespace widgets
