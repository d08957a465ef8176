// The contrast rule that decides which of the design's colours a
// high-contrast scheme keeps.
#include "contrast.h"

#include <gtest/gtest.h>

using widgets::ContrastRatio;
using widgets::Rgb;
using widgets::StandsOut;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 128, 0};  // the verdict "верно"
constexpr Rgb kRed{255, 0, 0};    // the verdict "ошибка"

TEST(Contrast, RatioAndVerdict) {
  struct Row {
    const char* name;
    Rgb text, ground;
    double ratio;
    bool stands_out;
  };
  const Row rows[] = {
      {"black on white, the largest ratio", kBlack, kWhite, 21.0, true},
      {"white on black, the same either way round", kWhite, kBlack, 21.0, true},
      {"a colour on itself", kGreen, kGreen, 1.0, false},
      {"the nearest colours, one step apart", Rgb{1, 1, 1}, kBlack, 1.006, false},
      {"green verdict on white stays", kGreen, kWhite, 5.137, true},
      {"green verdict on black gives way", kGreen, kBlack, 4.088, false},
      {"red verdict on white gives way", kRed, kWhite, 3.998, false},
      {"red verdict on black stays", kRed, kBlack, 5.252, true},
      {"the lightest grey readable on white", Rgb{118, 118, 118}, kWhite, 4.542, true},
      {"one step lighter is not", Rgb{119, 119, 119}, kWhite, 4.478, false},
      {"navy on black: the blue channel weighs least", Rgb{0, 0, 128}, kBlack, 1.312, false},
      {"yellow on white", Rgb{255, 255, 0}, kWhite, 1.074, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(ContrastRatio(row.text, row.ground), row.ratio, 0.001);
    EXPECT_EQ(StandsOut(row.text, row.ground), row.stands_out);
  }
}

}  // namespace
