// How far a text colour stands out from its ground: the contrast ratio of
// the Web Content Accessibility Guidelines, from the colours' relative
// luminance. A back end that draws in the system's colours keeps a colour
// of the design only where it stands out so.
#pragma once

#include "control_model.h"

namespace widgets {

// The least ratio at which ordinary text stays readable (WCAG's level AA).
constexpr double kReadableContrast = 4.5;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(Rgb c);

// (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance over the
// darker's: 1 for equal colours, 21 for black and white, whichever way round.
double ContrastRatio(Rgb a, Rgb b);

// Whether `text` on `ground` stands out by at least kReadableContrast.
bool StandsOut(Rgb text, Rgb ground);

}  // namespace widgets
