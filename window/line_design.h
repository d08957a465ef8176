// The exercise line as the form designs it: every control's edges, font,
// alignment and auto-size mode in GroupBox1's coordinates, before the
// layout runs. The form's control table, the layout tests and the layout
// benchmarks all build the line from this one place.
#pragma once

#include "control_model.h"
#include "exercise.h"
#include "exercise_line.h"
#include "scale.h"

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

// The line's models alone, built from the design on any metrics at scale s,
// as the form builds them, with the layout's view of them in `line`.
struct DesignedLineModels {
  DesignedLineModels(const widgets::TextMetrics& metrics, exercise::Operation op,
                     widgets::Scale s = {});
  DesignedLineModels(const DesignedLineModels&) = delete;
  DesignedLineModels& operator=(const DesignedLineModels&) = delete;

  const LineDesign& design;
  const widgets::TextMetrics& m;
  const widgets::Scale scale;
  widgets::LabelModel ch1, zn1;
  widgets::ShapeModel bar1;
  widgets::LabelModel pl1, ch2, zn2;
  widgets::ShapeModel bar2;
  widgets::LabelModel r1, ch3, pl2, ch4;
  widgets::ShapeModel bar3;
  widgets::LabelModel zn3, r2, ch5;
  widgets::ShapeModel bar5;
  widgets::LabelModel zn5;
  ExerciseLine line;
};

}  // namespace window
