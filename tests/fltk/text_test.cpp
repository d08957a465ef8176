// Text on the display: the fonts opened without a match per size are the
// ones Xft's own match gives, and the text measures as the design expects.
// Needs a display.
// clang-format off
#include <gtest/gtest.h>  // before the X headers, whose None it would take
// clang-format on
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <string>

#include "controls.h"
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

TEST_F(Text, TheFontsMeasureAsTheDesignExpects) {
  struct Row {
    const char* name;
    widgets::FontSpec font;
    std::string text;
    int width;
  };
  const Row rows[] = {
      {"two digits", {"Times New Roman", 48}, "12", 48},
      {"one digit", {"Times New Roman", 48}, "7", 24},
      {"plus", {"Times New Roman", 48}, "+", 27},
      {"low line", {"Times New Roman", 48}, "_", 24},
      {"equals", {"Times New Roman", 48}, "=", 27},
      {"nothing", {"Arial", 19}, "", 0},
      // Past the 32,767 px Xft's 16-bit advance can hold.
      {"a 4,000-digit numerator", {"Times New Roman", 48}, std::string(4000, '7'), 4000 * 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::ScreenTextMetrics().TextWidth(row.font, row.text), row.width);
  }
  EXPECT_GT(widgets::ScreenTextMetrics().LineHeight({"Times New Roman", 48}), 48);
}

}  // namespace
