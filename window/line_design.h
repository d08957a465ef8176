// The exercise line as the form designs it: every control's edges, font,
// alignment and auto-size mode in GroupBox1's coordinates, before the
// layout runs. The form's control table, the layout tests and the layout
// benchmarks all build the line from this one place.
#pragma once

#include "control_model.h"
#include "exercise.h"

namespace window {

// One control as the design places it.
struct DesignedControl {
  int left, top, width, height;
  widgets::FontSpec font;
  widgets::Align align;
  bool auto_size;
  bool transparent;
  const char* caption;
};

// The line's 17 controls; the signs' captions, tops and widths differ
// between the two programs.
struct LineDesign {
  DesignedControl Lbl_ch1, Lbl_zn1, Shape1, Lbl_pl1, Lbl_ch2, Lbl_zn2, Shape2, Lbl_r1, Lbl_ch3,
      Lbl_pl2, Lbl_ch4, Shape3, Lbl_zn3, Lbl_r2, Lbl_ch5, Shape5, Lbl_zn5;
};
const LineDesign& DesignOfLine(exercise::Operation op);

}  // namespace window
