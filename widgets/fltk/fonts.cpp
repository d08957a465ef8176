// The program carries its own fontconfig configuration: the system's one
// reads some sixty files and templates at every start, for three faces. The
// design's faces resolve to their metric-compatible Liberation faces unless
// the real ones are installed, and every face must be able to write Russian.
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "label_text.h"

namespace widgets {

// The same folders as Debian's fonts.conf; prefix="xdg" is the user's
// $XDG_DATA_HOME (~/.local/share) or $XDG_CACHE_HOME (~/.cache), ~ the home
// folder. The caches are fontconfig's own, kept up to date by fc-cache.
const char* const kStandardFontFolders =
    "<dir>/usr/share/fonts</dir>"
    "<dir>/usr/local/share/fonts</dir>"
    "<dir prefix=\"xdg\">fonts</dir>"
    "<dir>~/.fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir>"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>";

namespace {

// `binding="same"` with <accept> puts the Liberation face right after the
// asked-for family with the same strong binding: a real Times New Roman or
// Arial, where installed, still matches first. The <default> faces come after
// everything else and only decide among faces that cover Russian.
//
// The rendering settings are the effect of Debian's default conf.d links
// (10-yes-antialias, 10-hinting-slight, 11-lcdfilter-default; no sub-pixel
// order is set, so Xft takes the screen's), appended as there so that the
// output is the same pixel for pixel. Bitmap-only faces are left out as
// 70-no-bitmaps does.
const char kConfigBody[] = R"(
<selectfont><rejectfont><pattern>
  <patelt name="outline"><bool>false</bool></patelt>
</pattern></rejectfont></selectfont>
<alias binding="same">
  <family>Times New Roman</family>
  <accept><family>Liberation Serif</family><family>Tinos</family></accept>
  <default><family>DejaVu Serif</family><family>serif</family></default>
</alias>
<alias binding="same">
  <family>Arial</family>
  <accept><family>Liberation Sans</family><family>Arimo</family></accept>
  <default><family>DejaVu Sans</family><family>sans-serif</family></default>
</alias>
<alias binding="same">
  <family>MS Sans Serif</family>
  <accept><family>DejaVu Sans</family><family>Liberation Sans</family></accept>
  <default><family>sans-serif</family></default>
</alias>
<alias><family>serif</family><prefer><family>DejaVu Serif</family>
  <family>Liberation Serif</family></prefer></alias>
<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family>
  <family>Liberation Sans</family></prefer></alias>
<match target="pattern">
  <edit name="lang" mode="prepend" binding="strong"><string>ru</string></edit>
  <edit name="antialias" mode="append"><bool>true</bool></edit>
  <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
  <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
</match>
)";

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

}  // namespace

FcConfig* CreateFontConfig(const char* folders, const char* extra) {
  const std::string xml = std::string("<?xml version=\"1.0\"?><fontconfig>") + folders +
                          kConfigBody + extra + "</fontconfig>";
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return nullptr;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                      FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

bool InstallFontConfig() {
  FcConfig* config = CreateFontConfig(kStandardFontFolders);
  // FcInit, which Xft calls on its first use, keeps a configuration that is
  // already current.
  if (config == nullptr || !FcConfigSetCurrent(config)) return false;
  FcConfigDestroy(config);  // the current configuration holds its own reference
  return true;
}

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

Fl_Font FontIndex(const char* face) {
  // FLTK keeps the name pointer, so the names live as long as the program.
  static std::map<std::string, std::pair<Fl_Font, std::string>> registered;
  static Fl_Font next = FL_FREE_FONT;
  auto it = registered.find(face);
  if (it == registered.end()) {
    ResolvedFace resolved;
    if (!ResolveFace(FcConfigGetCurrent(), face, resolved)) {
      std::fprintf(stderr,
                   "%s: no installed font can write Russian; install the package "
                   "fonts-liberation\n",
                   program_invocation_short_name);
      std::exit(1);
    }
    // FLTK gets the resolved family, so that its own match lands on the same
    // face; a leading space asks for the regular style.
    it = registered.emplace(face, std::make_pair(next, " " + resolved.family)).first;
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
  return MeasureInPieces(text, [](const char* s, std::size_t n) {
    return static_cast<std::int64_t>(fl_width(s, static_cast<int>(n)) + 0.5);
  });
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
