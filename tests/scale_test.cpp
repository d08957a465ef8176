// The screen-density scale: dpi to quarter steps, design pixels to device
// pixels, the desktop's Xft.dpi read from the root window's resources, and
// the step that keeps the window on the screen.
#include "scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using widgets::Scale;

// Goes through FromQuarters and so through its lower limit: a count under 4 comes back as 4.
// Tables that want a real step must therefore pass 4 or more, while the first test passes 3, 0 and
// -8 to see the limit work.
Scale Quarters(int q) {
  return Scale::FromQuarters(q);
}

TEST(Scale, HoldsQuarterStepsNeverBelowOne) {
  struct Row {
    const char* name;
    Scale scale;
    // The count after the limit is applied, so it differs from the one passed in for the rows
    // below 1.
    int quarters;
    double factor;
  };
  const Row rows[] = {
      {"the default is 1", Scale(), 4, 1.0},
      {"1.25 is exact", Quarters(5), 5, 1.25},
      {"2", Quarters(8), 8, 2.0},
      {"below 1 is 1", Quarters(3), 4, 1.0},
      {"zero is 1", Quarters(0), 4, 1.0},
      {"negative is 1", Quarters(-8), 4, 1.0},
  };
  // The checks are EXPECTs, so one failing row does not hide the rows after it, and the trace puts
  // the row's name in the failure message.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.scale.Quarters(), row.quarters);
    // Exact comparison of doubles is sound here because a quarter is a binary fraction: 5 / 4 is
    // 1.25 with no rounding error.
    EXPECT_EQ(row.scale.Factor(), row.factor);
    EXPECT_EQ(row.scale.IsOne(), row.quarters == 4);
  }
}

// One quarter is 24 dpi, so the expected count is (dpi + 12) / 24 with the remainder dropped, then
// raised to at least 4. 107 gives 119 / 24 = 4, and 108 gives 120 / 24 = 5, which is why a tie
// goes up. For INT_MAX the + 12 no longer fits 32 bits, so the sum has to be formed in a wider
// type or avoided.
TEST(ScaleFromDpi, RoundsToTheNearestQuarter) {
  struct Row {
    const char* name;
    int dpi;
    int quarters;
  };
  const Row rows[] = {
      // What Windows, GNOME, KDE and Xfce write at their usual steps.
      {"96: 100 %", 96, 4},
      {"120: 125 %", 120, 5},
      {"144: 150 %", 144, 6},
      {"168: 175 %", 168, 7},
      {"192: 200 %", 192, 8},
      {"288: 300 %", 288, 12},
      {"384: 400 %", 384, 16},
      // KDE's free percentages land on the nearest quarter.
      {"106 (110 %) is nearer 1", 106, 4},
      {"110 (115 %) is nearer 1.25", 110, 5},
      {"125 (130 %) is nearer 1.25", 125, 5},
      {"134 (140 %) is nearer 1.5", 134, 6},
      {"173 (180 %) is nearer 1.75", 173, 7},
      // Ties: exactly halfway between two steps takes the larger.
      {"107 just below the tie at 108", 107, 4},
      {"108 halfway between 1 and 1.25", 108, 5},
      {"132 halfway between 1.25 and 1.5", 132, 6},
      {"179 just below the tie at 180", 179, 7},
      {"180 halfway between 1.75 and 2", 180, 8},
      // Never below 1.
      {"72 dpi", 72, 4},
      {"zero", 0, 4},
      {"negative", -192, 4},
      {"the smallest int", INT_MIN, 4},
      {"the largest int does not overflow", INT_MAX, 89478485},  // (2^31 - 1 + 12) / 24
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::ScaleFromDpi(row.dpi).Quarters(), row.quarters);
  }
}

// The expected result is value * quarters / 4 with halves moving away from zero on both sides. The
// sign matters: -2 at 1.25 is -10 / 4 = -2.5 and must give -3, but adding 2 before a truncating
// division would give -8 / 4 = -2.
TEST(ScaleValue, RoundsHalvesAwayFromZeroLikeMulDiv) {
  struct Row {
    const char* name;
    int value;
    int quarters;
    int scaled;
  };
  // The product can leave 32 bits even when the result fits: 1000000000 * 5 is 5000000000, yet a
  // quarter of it is a valid int. Only a result that does not fit itself is clamped, to the end of
  // the range on its own side.
  const Row rows[] = {
      {"1x leaves every value alone", 741, 4, 741},
      {"1x, negative", -7, 4, -7},
      {"2x doubles", 23, 8, 46},
      {"1.25: 8 -> 10 exactly", 8, 5, 10},
      {"1.25: 1 -> 1.25 rounds down", 1, 5, 1},
      {"1.25: 2 -> 2.5 rounds up", 2, 5, 3},
      {"1.25: 3 -> 3.75 rounds up", 3, 5, 4},
      {"1.5: 1 -> 1.5 rounds up", 1, 6, 2},
      {"1.5: 3 -> 4.5 rounds up", 3, 6, 5},
      {"1.75: 2 -> 3.5 rounds up", 2, 7, 4},
      {"1.25: -2 -> -2.5 rounds away from zero", -2, 5, -3},
      {"1.25: -1 -> -1.25 rounds towards zero", -1, 5, -1},
      {"1.5: -3 -> -4.5 rounds away from zero", -3, 6, -5},
      {"1.75: -2 -> -3.5 rounds away from zero", -2, 7, -4},
      {"zero stays zero", 0, 7, 0},
      {"the largest int at 2x is clamped", INT_MAX, 8, INT_MAX},
      {"the smallest int at 2x is clamped", INT_MIN, 8, INT_MIN},
      {"a large value at 1.25 is exact in 64 bits", 1000000000, 5, 1250000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::ScaleValue(row.value, Quarters(row.quarters)), row.scaled);
  }
}

// The value is rounded before it is judged: 96.5 becomes 97, while 0.4 becomes 0 and is refused
// just as a written 0 is. The last Xft.dpi line decides even when it is invalid, so 192 followed
// by "none" gives 96, not 192.
TEST(XftDpiFromResources, ReadsOnlyAValidXftDpi) {
  struct Row {
    const char* name;
    const char* resources;  // the RESOURCE_MANAGER text
    // 96 doubles as the answer when nothing usable is found. Most refused lines carry 192, so
    // wrongly accepting one changes the result and fails the row.
    int dpi;
  };
  const Row rows[] = {
      // What desktops write.
      {"GNOME at 200 %",
       "Xcursor.size:\t48\nXcursor.theme:\tAdwaita\nXft.antialias:\t1\nXft.dpi:\t192\n"
       "Xft.hinting:\t1\nXft.hintstyle:\thintslight\nXft.rgba:\trgb\n",
       192},
      {"Xft.dpi first", "Xft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"the last line without a newline", "Xft.hinting:\t1\nXft.dpi:\t120", 120},
      {"spaces instead of a tab", "Xft.dpi: 168\n", 168},
      {"no blank after the colon", "Xft.dpi:192\n", 192},
      {"blanks before the colon and the name", "  Xft.dpi \t:\t192\n", 192},
      {"trailing blanks and a CR", "Xft.dpi:\t192 \t\r\n", 192},
      {"fractional, rounded down", "Xft.dpi:\t96.4\n", 96},
      {"fractional, half rounded up", "Xft.dpi:\t96.5\n", 97},
      {"fractional, KDE's 1.3 x 96", "Xft.dpi:\t124.8\n", 125},
      {"a trailing point", "Xft.dpi:\t144.\n", 144},
      {"the largest valid value", "Xft.dpi:\t960\n", 960},
      {"below 96 is still the desktop's dpi", "Xft.dpi:\t72\n", 72},
      {"the last of two lines wins", "Xft.dpi:\t120\nXft.dpi:\t192\n", 192},
      // Not Xft.dpi.
      {"a null text", nullptr, 96},
      {"an empty text", "", 96},
      {"no Xft.dpi", "Xft.antialias:\t1\nXcursor.size:\t24\n", 96},
      {"a wildcard", "*dpi:\t192\n", 96},
      {"a loose binding", "Xft*dpi:\t192\n", 96},
      {"another program's dpi", "xterm.dpi:\t192\n", 96},
      {"a longer name ending in Xft.dpi", "MyXft.dpi:\t192\n", 96},
      {"a longer name starting with Xft.dpi", "Xft.dpiScale:\t2\n", 96},
      {"the wrong case", "xft.dpi:\t192\n", 96},
      {"a commented-out line", "! Xft.dpi:\t192\n", 96},
      {"Xft.dpi in another resource's value", "Some.text:\tXft.dpi: 192\n", 96},
      {"a name without a colon", "Xft.dpi 192\n", 96},
      // Invalid values.
      {"no value", "Xft.dpi:\t\n", 96},
      {"garbage", "Xft.dpi:\tlarge\n", 96},
      {"digits then garbage", "Xft.dpi:\t192dpi\n", 96},
      {"two numbers", "Xft.dpi:\t96 192\n", 96},
      {"a decimal comma", "Xft.dpi:\t96,5\n", 96},
      {"a lone point", "Xft.dpi:\t.\n", 96},
      {"a sign", "Xft.dpi:\t+192\n", 96},
      {"zero", "Xft.dpi:\t0\n", 96},
      {"rounds to zero", "Xft.dpi:\t0.4\n", 96},
      {"negative", "Xft.dpi:\t-192\n", 96},
      {"one above the largest", "Xft.dpi:\t961\n", 96},
      {"absurdly large", "Xft.dpi:\t99999999999999999999999\n", 96},
      {"a valid line overridden by an invalid one", "Xft.dpi:\t192\nXft.dpi:\tnone\n", 96},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::XftDpiFromResources(row.resources), row.dpi);
  }
}

// A step fits when the scaled client plus the frame at that same step is no larger than the work
// area in both directions. On the 1280 x 770 row 1.5 needs 1343 + 10 = 1353 px of width and fails,
// while 1.25 needs 1119 + 10 = 1129 by 449 + 30 = 479 and is taken.
TEST(FitScale, TakesTheLargestStepThatFitsTheWorkArea) {
  // The window's 1x client size (fractadd's).
  constexpr int kW = 895, kH = 359;
  // Holds no callback, so FitScale must check for that before calling it and count the frame as 0
  // x 0.
  const widgets::FrameAtScale none;
  // An X11 window manager's frame: the same whatever the window's scale.
  const widgets::FrameAtScale fixed = [](Scale) { return widgets::FrameSize{10, 30}; };
  // A Win32 per-monitor frame: 8 px borders and a 23 px caption at 1x, scaled.
  const widgets::FrameAtScale scaled = [](Scale s) {
    // Each part is scaled and rounded by itself, then added up, so the frame shrinks along with
    // the step being tried. At 1.75 it is 28 x 68 (caption 40, borders 14 each), against 32 x 78
    // at 2.
    return widgets::FrameSize{2 * widgets::ScaleValue(8, s),
                              widgets::ScaleValue(23, s) + 2 * widgets::ScaleValue(8, s)};
  };
  struct Row {
    const char* name;
    int wanted;  // quarters
    // Zero or less in either one means the area is unknown: the row with -1 x 1000 keeps 2x
    // although its height is usable.
    int work_w, work_h;
    // Points at one of the three locals above, which outlive the table.
    const widgets::FrameAtScale* frame;
    int quarters;
  };
  const Row rows[] = {
      {"1x fits anywhere it is asked for", 4, 1920, 1040, &fixed, 4},
      {"2x on a 2560 x 1600 desktop", 8, 2560, 1560, &fixed, 8},
      {"2x on a 1280 x 800 laptop falls to 1.25", 8, 1280, 770, &fixed, 5},
      // 895 * 1.5 = 1342.5 -> 1343; + 10 = 1353.
      {"the outer width exactly fitting", 6, 1353, 1000, &fixed, 6},
      {"one pixel too narrow", 6, 1352, 1000, &fixed, 5},
      // 359 * 1.75 = 628.25 -> 628; + 30 = 658.
      {"the outer height exactly fitting", 7, 4000, 658, &fixed, 7},
      {"one pixel too low", 7, 4000, 657, &fixed, 6},
      {"without a frame the client alone counts", 7, 4000, 628, &none, 7},
      // At 2x: 1790 + 32 = 1822 wide, 718 + 46 + 32 = 796 high.
      {"a frame that scales, exactly fitting", 8, 1822, 796, &scaled, 8},
      {"a frame that scales, one pixel short", 8, 1822, 795, &scaled, 7},
      {"a frame that scales, one pixel narrow", 8, 1821, 796, &scaled, 7},
      {"never below 1 even when 1x does not fit", 8, 800, 600, &fixed, 4},
      {"never above what was asked for", 5, 7680, 4320, &fixed, 5},
      {"an unknown work area keeps the scale", 8, 0, 0, &fixed, 8},
      {"a negative work area keeps the scale", 8, -1, 1000, &fixed, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::FitScale(Quarters(row.wanted), kW, kH, row.work_w, row.work_h, *row.frame)
                  .Quarters(),
              row.quarters);
  }
}

// The frame is asked about the scales tried, from the wanted one down, and
// about no other; steps at which the client alone is too large are not tried,
// so a wild dpi costs no long search.
TEST(FitScale, AsksTheFrameOnlyAboutTheStepsItTries) {
  // Filled in call order, so comparing it checks both which steps were asked about and that they
  // run downwards.
  std::vector<int> asked;
  const widgets::FrameAtScale frame = [&](Scale s) {
    asked.push_back(s.Quarters());
    // Adds width only, so the height never decides through the frame.
    return widgets::FrameSize{30, 0};
  };
  // At 2 the client is exactly 200 px and passes alone, so the frame is asked, and 230 is too
  // wide. 1.75 gives 175 + 30 = 205, still too wide, and 1.5 gives 180, which fits.
  EXPECT_EQ(widgets::FitScale(Quarters(8), 100, 100, 200, 200, frame).Quarters(), 6);
  EXPECT_EQ(asked, (std::vector<int>{8, 7, 6}));

  // The callback keeps appending to the same vector, so it has to be emptied before each new case.
  asked.clear();
  // 100 px wide fits 150 px up to 1.5, so 2.25 and above are never tried.
  EXPECT_EQ(widgets::FitScale(Quarters(9), 100, 100, 150, 1000, frame).Quarters(), 4);
  // 1.5 needs 150 + 30 = 180 and 1.25 needs 155, both over 150. Step 4 is missing from the list
  // because 1 is the floor: it is returned without asking whether it fits.
  EXPECT_EQ(asked, (std::vector<int>{6, 5}));

  asked.clear();
  // The wanted scale is 89478485 quarters. At 18 the client is 4028 px wide, over 3840, and at 17
  // it is 3804, or 3834 with the frame, so 17 is the first step that fits.
  EXPECT_EQ(
      widgets::FitScale(widgets::ScaleFromDpi(INT_MAX), 895, 359, 3840, 2160, frame).Quarters(),
      17);
  // An upper bound, not an exact list, so the search may ask about one step besides the one it
  // returns.
  EXPECT_LE(asked.size(), 2u);
}

}  // namespace
