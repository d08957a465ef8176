// The program carries its own fontconfig configuration: the system's one
// reads some sixty files and templates at every start, for three faces. The
// design's faces resolve to their metric-compatible Liberation faces unless
// the real ones are installed, and every face must be able to write Russian.
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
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

// The font as the configuration lists it, for a match's result: a match
// hands back the font merged with the pattern asked for, which cannot be
// merged again with a pattern of another size.
FcPattern* ListedFont(FcConfig* config, FcPattern* matched) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(matched, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(matched, FC_INDEX, 0, &index);
  for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* fonts = FcConfigGetFonts(config, set);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
      FcChar8* f = nullptr;
      int n = 0;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &f) == FcResultMatch &&
          FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &n) == FcResultMatch && n == index &&
          FcStrCmp(f, file) == 0) {
        return fonts->fonts[i];
      }
    }
  }
  return nullptr;
}

bool Describe(FcPattern* font, ResolvedFace& out) {
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  if (font == nullptr || FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
      FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
    return false;
  }
  out.family = reinterpret_cast<const char*>(family);
  out.file = reinterpret_cast<const char*>(file);
  FcPatternReference(font);
  out.font.reset(font, FcPatternDestroy);
  return true;
}

// What is asked of a design face, before the configuration's edits.
FcPattern* FaceRequest(const char* face) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return pattern;
}

[[noreturn]] void NoFont() {
  std::fprintf(stderr,
               "%s: no installed font can write Russian; install the package "
               "fonts-liberation\n",
               program_invocation_short_name);
  std::exit(1);
}

// The resolved face at a size, with the display's rendering settings, as
// Xft's own match would give it: the same steps but the scoring of every
// installed font, done once per face (a scalable face is the best match at
// every size).
XftFont* OpenAt(const char* face, const ResolvedFace& resolved, int pixels) {
  fl_open_display();
  static const bool xft_ready = XftInit(nullptr);  // as Xft's own match starts
  if (!xft_ready) NoFont();
  FcConfig* config = FcConfigGetCurrent();
  FcPattern* request = FaceRequest(face);
  FcPatternAddDouble(request, FC_PIXEL_SIZE, pixels);
  FcConfigSubstitute(config, request, FcMatchPattern);
  XftDefaultSubstitute(fl_display, fl_screen, request);
  FcPattern* prepared = FcFontRenderPrepare(config, request, resolved.font.get());
  FcPatternDestroy(request);
  // Xft keeps the pattern with the font it opens.
  XftFont* font = prepared != nullptr ? XftFontOpenPattern(fl_display, prepared) : nullptr;
  if (font == nullptr) {
    if (prepared != nullptr) FcPatternDestroy(prepared);
    // The file went away since fontconfig's cache listed it.
    font = XftFontOpen(fl_display, fl_screen, FC_FAMILY, FcTypeString, "sans-serif", FC_LANG,
                       FcTypeString, "ru", FC_PIXEL_SIZE, FcTypeDouble, static_cast<double>(pixels),
                       nullptr);
    if (font == nullptr) NoFont();
  }
  return font;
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
  FcPattern* pattern = FaceRequest(face);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  bool ok = false;
  if (FcPattern* best = FcFontMatch(config, pattern, &result)) {
    ok = CoversRussian(best) && Describe(ListedFont(config, best), out);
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

XftFont* FontFor(const FontSpec& font) {
  struct Face {
    ResolvedFace resolved;
    std::map<int, XftFont*> sizes;
  };
  static std::map<std::string, Face> faces;
  auto it = faces.find(font.face);
  if (it == faces.end()) {
    Face face;
    if (!ResolveFace(FcConfigGetCurrent(), font.face, face.resolved)) NoFont();
    it = faces.emplace(font.face, std::move(face)).first;
  }
  XftFont*& opened = it->second.sizes[font.pixels];
  if (opened == nullptr) opened = OpenAt(font.face, it->second.resolved, font.pixels);
  return opened;
}

int TextAdvance(XftFont* font, const char* text, std::size_t bytes) {
  XGlyphInfo extents;
  XftTextExtentsUtf8(fl_display, font, reinterpret_cast<const FcChar8*>(text),
                     static_cast<int>(bytes), &extents);
  return extents.xOff;
}

void DrawText(XftFont* font, const char* text, std::size_t bytes, int x, int y) {
  Region clip = fl_clip_region();
  if (clip != nullptr && XEmptyRegion(clip)) return;
  // A text outside the clip is not sent: the server would still render all
  // of it into a mask before clipping (a group's caption, each time a
  // control in the group is repainted).
  XGlyphInfo ink;
  XftTextExtentsUtf8(fl_display, font, reinterpret_cast<const FcChar8*>(text),
                     static_cast<int>(bytes), &ink);
  if (fl_not_clipped(x - ink.x, y - ink.y, ink.width, ink.height) == 0) return;
  // A draw of its own each time: the drawable may be a window about to go,
  // and a draw left on it would free its picture after the server had.
  XftDraw* draw = XftDrawCreate(fl_display, fl_window, fl_visual->visual, fl_colormap);
  if (draw == nullptr) return;
  XftDrawSetClip(draw, clip);
  const Fl_Color c = fl_color();
  unsigned char r = 0, g = 0, b = 0;
  Fl::get_color(c, r, g, b);
  XftColor color;
  color.pixel = fl_xpixel(c);
  color.color.red = static_cast<unsigned short>(r * 0x101);
  color.color.green = static_cast<unsigned short>(g * 0x101);
  color.color.blue = static_cast<unsigned short>(b * 0x101);
  color.color.alpha = 0xffff;
  XftDrawStringUtf8(draw, &color, font, x, y, reinterpret_cast<const FcChar8*>(text),
                    static_cast<int>(bytes));
  XftDrawDestroy(draw);
}

int LineHeightOf(const XftFont* font) {
  return font->ascent + font->descent;
}

int DescentOf(const XftFont* font) {
  return font->descent;
}

int XftTextMetrics::TextWidth(const FontSpec& font, const std::string& text) const {
  XftFont* f = FontFor(font);
  // Xft reports a text's advance in 16 bits, which wraps past 32,767 px.
  return MeasureInPieces(text, [f](const char* s, std::size_t n) {
    return static_cast<std::int64_t>(TextAdvance(f, s, n));
  });
}

int XftTextMetrics::LineHeight(const FontSpec& font) const {
  return LineHeightOf(FontFor(font));
}

const TextMetrics& ScreenTextMetrics() {
  static const XftTextMetrics metrics;
  return metrics;
}

}  // namespace widgets
