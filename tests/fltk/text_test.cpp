// Text on the display: the fonts opened without a match per size are the
// ones Xft's own match gives, and the text measures as the design expects.
// Needs a display.
// clang-format off
#include <gtest/gtest.h>  // before the X headers, whose None it would take
// clang-format on
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <string>

#include "controls.h"
#include "design_widths.h"
#include "fonts.h"

namespace {

class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(widgets::InstallFontConfig());
    fl_open_display();
  }
};

// Xft keeps one font for each set of rendering settings (file, size,
// antialiasing, hinting, sub-pixel order, filter, ...): the font Xft's match
// opens is the very one FontFor opened only if every setting is the same.
TEST_F(Text, EachSizeIsTheFontXftsOwnMatchOpens) {
  for (const char* face : {"Times New Roman", "Arial", "MS Sans Serif"}) {
    widgets::ResolvedFace resolved;
    ASSERT_TRUE(widgets::ResolveFace(FcConfigGetCurrent(), face, resolved));
    for (const int pixels : {11, 19, 24, 48, 96}) {
      SCOPED_TRACE(std::string(face) + " at " + std::to_string(pixels) + " px");
      XftFont* ours = widgets::FontFor({face, pixels});
      ASSERT_NE(ours, nullptr);
      FcPattern* request = FcPatternCreate();
      FcPatternAddString(request, FC_FAMILY,
                         reinterpret_cast<const FcChar8*>(resolved.family.c_str()));
      FcPatternAddInteger(request, FC_WEIGHT, FC_WEIGHT_REGULAR);
      FcPatternAddInteger(request, FC_SLANT, FC_SLANT_ROMAN);
      FcPatternAddDouble(request, FC_PIXEL_SIZE, pixels);
      FcResult result = FcResultNoMatch;
      FcPattern* match = XftFontMatch(fl_display, fl_screen, request, &result);
      FcPatternDestroy(request);
      ASSERT_NE(match, nullptr);
      EXPECT_EQ(XftFontOpenPattern(fl_display, match), ours);
      EXPECT_GE(widgets::LineHeightOf(ours), pixels);
    }
  }
}

// A repaint is clipped to what changed; a text wholly outside the clip is
// not sent, a text that shows in part is, down to its last row of ink.
TEST_F(Text, ATextOutsideTheClipSendsNothing) {
  XftFont* font = widgets::FontFor({"Times New Roman", 48});
  const std::string text = "12";
  XGlyphInfo ink;  // measuring loads the glyphs, which is sent then
  XftTextExtentsUtf8(fl_display, font, reinterpret_cast<const FcChar8*>(text.data()),
                     static_cast<int>(text.size()), &ink);
  const Fl_Offscreen target = fl_create_offscreen(300, 200);
  fl_begin_offscreen(target);
  fl_push_clip(100, 50, 100, 50);  // rows 50..99, columns 100..199
  fl_color(FL_BLACK);
  struct Row {
    const char* name;
    int left, top;  // where the ink's top left corner goes
    bool sent;
  };
  const Row rows[] = {
      {"inside", 120, 60, true},
      {"its top row on the clip's last", 120, 99, true},
      {"just below", 120, 100, false},
      {"its bottom row on the clip's first", 120, 50 - ink.height + 1, true},
      {"just above", 120, 50 - ink.height, false},
      {"its left column on the clip's last", 199, 60, true},
      {"just right", 200, 60, false},
      {"just left", 100 - ink.width, 60, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const unsigned long before = NextRequest(fl_display);
    widgets::DrawText(font, text, row.left + ink.x, row.top + ink.y);
    EXPECT_EQ(NextRequest(fl_display) != before, row.sent);
  }
  fl_pop_clip();
  fl_end_offscreen();
  fl_delete_offscreen(target);
}

TEST_F(Text, TheFontsMeasureAsTheDesignExpects) {
  const widgets::TextMetrics& metrics = widgets::ScreenTextMetrics();
  for (const DesignWidth& row : DesignWidths()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(metrics.TextWidth(row.font, row.text), row.width);
  }
  EXPECT_EQ(metrics.TextWidth({"Arial", 19}, ""), 0);
  // Past the 32,767 px Xft's 16-bit advance can hold.
  EXPECT_EQ(metrics.TextWidth({"Times New Roman", 48}, std::string(4000, '7')), 4000 * 24);
  EXPECT_GT(widgets::ScreenTextMetrics().LineHeight({"Times New Roman", 48}), 48);
}

}  // namespace
