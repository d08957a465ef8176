// The exercise line's models alone, built from the design on any metrics at
// a scale, as the form builds them: what the layout tests and the layout
// benchmarks run on.
#pragma once

#include "control_model.h"
#include "exercise.h"
#include "exercise_line.h"
#include "line_design.h"
#include "scale.h"

struct DesignedLineModels {
  DesignedLineModels(const widgets::TextMetrics& metrics, exercise::Operation op,
                     widgets::Scale s = {})
      : design(window::DesignOfLine(op)),
        m(metrics),
        scale(s),
        ch1(MakeLabel(design.Lbl_ch1)),
        zn1(MakeLabel(design.Lbl_zn1)),
        bar1(MakeBar(design.Shape1)),
        pl1(MakeLabel(design.Lbl_pl1)),
        ch2(MakeLabel(design.Lbl_ch2)),
        zn2(MakeLabel(design.Lbl_zn2)),
        bar2(MakeBar(design.Shape2)),
        r1(MakeLabel(design.Lbl_r1)),
        ch3(MakeLabel(design.Lbl_ch3)),
        pl2(MakeLabel(design.Lbl_pl2)),
        ch4(MakeLabel(design.Lbl_ch4)),
        bar3(MakeBar(design.Shape3)),
        zn3(MakeLabel(design.Lbl_zn3)),
        r2(MakeLabel(design.Lbl_r2)),
        ch5(MakeLabel(design.Lbl_ch5)),
        bar5(MakeBar(design.Shape5)),
        zn5(MakeLabel(design.Lbl_zn5)),
        line{ch1, zn1, bar1, pl1, ch2, zn2, bar2, r1,  ch3,
             pl2, ch4, bar3, zn3, r2,  ch5, bar5, zn5, widgets::ScaleValue(window::kGap, scale)} {}
  DesignedLineModels(const DesignedLineModels&) = delete;
  DesignedLineModels& operator=(const DesignedLineModels&) = delete;

  widgets::LabelModel MakeLabel(const window::DesignedControl& c) const {
    return widgets::LabelModel(m, widgets::ScaleRect({c.left, c.top, c.width, c.height}, scale),
                               widgets::ScaleFont(c.font, scale), c.align, c.auto_size,
                               c.transparent, c.caption);
  }
  widgets::ShapeModel MakeBar(const window::DesignedControl& c) const {
    return widgets::ShapeModel(widgets::ScaleRect({c.left, c.top, c.width, c.height}, scale),
                               widgets::ShapeModel::Kind::Bar);
  }

  const window::LineDesign& design;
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
  window::ExerciseLine line;
};
