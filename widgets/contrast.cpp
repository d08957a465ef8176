// The contrast ratio of two colours, as the accessibility guidelines define it.
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// An sRGB channel, 0-255, as linear light.
double Linear(unsigned char channel) {
  const double v = channel / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool StandsOut(Rgb text, Rgb ground) {
  return ContrastRatio(text, ground) >= kReadableContrast;
}

}  // namespace widgets
