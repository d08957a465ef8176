// Text on the display: each size of a design face is the font Xft's own
// match opens with the display's settings, and the text measures as the
// design expects. Needs a display.
// clang-format off
#include <gtest/gtest.h>  // before the X headers, whose None it would take
// clang-format on
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "design_widths.h"
#include "fonts.h"

namespace {

class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fl_open_display(); }
};

// The pixels of a text drawn black on white into a pixmap by `draw`.
std::vector<unsigned long> Drawn(int w, int h, const std::function<void()>& draw) {
  const Fl_Offscreen target = fl_create_offscreen(w, h);
  fl_begin_offscreen(target);
  fl_color(FL_WHITE);
  fl_rectf(0, 0, w, h);
  fl_color(FL_BLACK);
  draw();
  fl_end_offscreen();
  XImage* image = XGetImage(fl_display, target, 0, 0, w, h, AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  for (int y = 0; image != nullptr && y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(XGetPixel(image, x, y));
  if (image != nullptr) XDestroyImage(image);
  fl_delete_offscreen(target);
  return pixels;
}

// Each size is drawn as Xft's own match draws the resolved face with the
// display's settings (the desktop's own among them: density, sub-pixel
// order, hinting), pixel for pixel.
TEST_F(Text, EachSizeIsDrawnAsXftsOwnMatchDrawsIt) {
  const std::string text = "Далее 1234";
  for (const char* face : {"Times New Roman", "Arial", "MS Sans Serif"}) {
    widgets::ResolvedFace resolved;
    ASSERT_TRUE(widgets::ResolveFace(FcConfigGetCurrent(), face, resolved));
    for (const int pixels : {11, 19, 24, 48, 96}) {
      SCOPED_TRACE(std::string(face) + " at " + std::to_string(pixels) + " px");
      const int w = 8 * pixels, h = 2 * pixels;
      const auto ours = Drawn(w, h, [&] {
        widgets::UseFont({face, pixels});
        EXPECT_GE(fl_height(), pixels);
        fl_draw(text.c_str(), static_cast<int>(text.size()), 0, pixels);
      });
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
      XftFont* font = XftFontOpenPattern(fl_display, match);
      ASSERT_NE(font, nullptr);
      const auto xft = Drawn(w, h, [&] {
        XftDraw* draw = XftDrawCreate(fl_display, fl_window, fl_visual->visual, fl_colormap);
        XftColor black{};
        black.color.alpha = 0xffff;
        black.pixel = fl_xpixel(FL_BLACK);
        XftDrawStringUtf8(draw, &black, font, 0, pixels,
                          reinterpret_cast<const FcChar8*>(text.c_str()),
                          static_cast<int>(text.size()));
        XftDrawDestroy(draw);
      });
      ASSERT_EQ(ours.size(), xft.size());
      EXPECT_TRUE(ours == xft);
      EXPECT_NE(std::count(ours.begin(), ours.end(), ours.front()), static_cast<long>(ours.size()))
          << "nothing was drawn";
    }
  }
}

TEST_F(Text, TheFontsMeasureAsTheDesignExpects) {
  const widgets::TextMetrics& metrics = widgets::ScreenTextMetrics();
  for (const DesignWidth& row : DesignWidths()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(metrics.TextWidth(row.font, row.text), row.width);
  }
  EXPECT_EQ(metrics.TextWidth({"Arial", 19}, ""), 0);
  // Past the 32,767 px a 16-bit advance can hold.
  EXPECT_EQ(metrics.TextWidth({"Times New Roman", 48}, std::string(4000, '7')), 4000 * 24);
  EXPECT_GT(widgets::ScreenTextMetrics().LineHeight({"Times New Roman", 48}), 48);
}

}  // namespace
