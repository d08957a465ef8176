// The run-time layout of the exercise line: measured widths in, left edges
// and widths out. It works on the control models alone, so it is tested with
// fixed metrics as well as with the real fonts.
#pragma once

#include <string>

#include "control_model.h"
#include "exercise.h"

namespace window {

constexpr int kGap = 10;  // between consecutive elements of the line, in design pixels

struct ExerciseLine {
  widgets::LabelModel& Lbl_ch1;
  widgets::LabelModel& Lbl_zn1;
  widgets::ShapeModel& Shape1;
  widgets::LabelModel& Lbl_pl1;
  widgets::LabelModel& Lbl_ch2;
  widgets::LabelModel& Lbl_zn2;
  widgets::ShapeModel& Shape2;
  widgets::LabelModel& Lbl_r1;
  widgets::LabelModel& Lbl_ch3;
  widgets::LabelModel& Lbl_pl2;
  widgets::LabelModel& Lbl_ch4;
  widgets::ShapeModel& Shape3;
  widgets::LabelModel& Lbl_zn3;
  widgets::LabelModel& Lbl_r2;
  widgets::LabelModel& Lbl_ch5;
  widgets::ShapeModel& Shape5;
  widgets::LabelModel& Lbl_zn5;
  // kGap in the window's pixels: the line is the design line scaled, its
  // gaps too.
  int gap = kGap;
};

// Makes the bar and both labels as wide as the wider text; both labels are in
// auto-size mode on entry. The wider label stays in auto-size; the narrower
// one, or `fixed_on_tie` when both are equal, leaves it at the bar's width.
void FitFractionBar(widgets::LabelModel& numerator, widgets::LabelModel& denominator,
                    widgets::ShapeModel& bar, widgets::LabelModel& fixed_on_tie);

// Rebuilds the whole line for a new task; `sign` is "+" or "_".
void ShowTask(ExerciseLine& line, const exercise::Task& task, const std::string& sign);

// Shows the answer texts after a digit key: on equal widths the bar takes the
// numerator's width and the denominator label is fixed.
void ShowAnswerAfterDigit(ExerciseLine& line, const std::string& numerator);

// Shows both answer texts after a reduction: on equal widths the bar takes
// the denominator's width and the numerator label is fixed.
void ShowAnswerAfterReduction(ExerciseLine& line, const std::string& numerator,
                              const std::string& denominator);

// "<<<": the numerator is emptied and nothing is refitted.
void ShowAnswerCleared(ExerciseLine& line);

}  // namespace window
