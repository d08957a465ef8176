// The colours the form draws with: the design's fixed white and black, or,
// while Windows reports high contrast, the system's window colours. The
// picture keeps its own colours either way.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include "control_model.h"

namespace widgets {

struct Palette {
  bool high_contrast = false;
  COLORREF ground = RGB(255, 255, 255);  // the form, group boxes, white labels, fills
  COLORREF text = RGB(0, 0, 0);          // texts in the design's black, titles, bars
  COLORREF frame = RGB(128, 128, 128);   // the counters' outline
  // Where a colour of the design would not stand out from the ground.
  COLORREF highlight = RGB(0, 0, 128);
  COLORREF highlight_text = RGB(255, 255, 255);

  bool operator==(const Palette& o) const;
  bool operator!=(const Palette& o) const { return !(*this == o); }
};

// The design's own colours, or the system's window colours where Windows
// reports high contrast (read anew on every change of the settings).
Palette SystemPalette();

// A label's text in a colour of the design, and the ground it needs of its
// own where that colour gives way to the highlight colours.
struct LabelColours {
  COLORREF text;
  bool own_ground = false;
  COLORREF ground = 0;
};
LabelColours LabelColoursFor(const Palette& palette, Rgb design);

}  // namespace widgets
