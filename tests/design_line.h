// The exercise line's controls with the form's design-time edges and
// auto-size modes, on any metrics: the layout tests and the layout
// benchmarks build the same line.
#pragma once

#include "control_model.h"
#include "exercise_line.h"

// Builds the labels and bars of one exercise line at fixed positions and hands them to
// window::ExerciseLine. The static helpers set the shared sizes and modes, while the caller
// supplies the metrics and the sign caption. The metrics are kept by reference, so they must
// outlive the object.
struct DesignLine {
  static constexpr widgets::FontSpec kTimes48{"Times New Roman", 48};

  static widgets::LabelModel Fraction(const widgets::TextMetrics& m, int left, int top,
                                      bool auto_size = false) {
    return widgets::LabelModel(m, widgets::Rect{left, top, 48, 55}, kTimes48,
                               widgets::Align::Center, auto_size, true, "12");
  }
  // Auto-size is on, so the width of 27 is only a starting value and the caption's measured width
  // replaces it.
  static widgets::LabelModel Sign(const widgets::TextMetrics& m, int left, int top,
                                  const char* caption) {
    return widgets::LabelModel(m, widgets::Rect{left, top, 27, 55}, kTimes48, widgets::Align::Left,
                               true, true, caption);
  }
  static widgets::ShapeModel Bar(int left, int width) {
    return widgets::ShapeModel(widgets::Rect{left, 98, width, 2}, widgets::ShapeModel::Kind::Bar);
  }

  // `sign` is "+" or "_"; the signs sit where the form puts the plus.
  DesignLine(const widgets::TextMetrics& metrics, const char* sign)
      : m(metrics), pl1(Sign(m, 248, 72, sign)), pl2(Sign(m, 432, 50, sign)) {}

  // Has to stay ahead of the labels: members are initialised in declaration order, and the
  // initialisers below read it.
  const widgets::TextMetrics& m;
  widgets::LabelModel ch1 = Fraction(m, 190, 48), zn1 = Fraction(m, 190, 96);
  widgets::ShapeModel bar1 = Bar(190, 20);
  widgets::LabelModel pl1;
  widgets::LabelModel ch2 = Fraction(m, 290, 48), zn2 = Fraction(m, 290, 96);
  widgets::ShapeModel bar2 = Bar(290, 47);
  widgets::LabelModel r1 = Sign(m, 340, 72, "=");
  widgets::LabelModel ch3 = Fraction(m, 390, 48);
  widgets::LabelModel pl2;
  widgets::LabelModel ch4 = Fraction(m, 454, 48);
  widgets::ShapeModel bar3 = Bar(390, 47);
  widgets::LabelModel zn3 = Fraction(m, 390, 96);
  widgets::LabelModel r2 = Sign(m, 444, 72, "=");
  // The one fraction label with auto-size on; its width follows the caption while the others stay
  // at 48.
  widgets::LabelModel ch5 = Fraction(m, 518, 48, true);
  widgets::ShapeModel bar5 = Bar(518, 47);
  widgets::LabelModel zn5 = Fraction(m, 518, 96);
  // Comes last because it is built from the members above, which must exist by then.
  window::ExerciseLine line{ch1, zn1, bar1, pl1, ch2, zn2, bar2, r1, ch3,
                            pl2, ch4, bar3, zn3, r2,  ch5, bar5, zn5};
};
