// Exercise-line layout, step by step in the order the widths depend on.
#include "exercise_line.h"

#include "integer_text.h"

namespace window {

using widgets::LabelModel;
using widgets::ShapeModel;

void FitFractionBar(LabelModel& numerator, LabelModel& denominator, ShapeModel& bar,
                    LabelModel& fixed_on_tie) {
  const int wn = numerator.Width();
  const int wd = denominator.Width();
  LabelModel* fixed = &fixed_on_tie;
  if (wd > wn) fixed = &numerator;
  if (wn > wd) fixed = &denominator;
  const int width = wn > wd ? wn : wd;
  bar.SetWidth(width);
  fixed->SetAutoSize(false);
  fixed->SetWidth(width);
}

namespace {

// The task fractions: each label is fixed at its natural width as soon as its
// caption is set, then the narrower one is widened to the bar.
void FitTaskFraction(LabelModel& numerator, LabelModel& denominator, ShapeModel& bar) {
  if (denominator.Width() > numerator.Width()) {
    numerator.SetWidth(denominator.Width());
    bar.SetWidth(denominator.Width());
  } else {
    denominator.SetWidth(numerator.Width());
    bar.SetWidth(numerator.Width());
  }
}

void SetFixedCaption(LabelModel& label, const std::string& caption) {
  label.SetCaption(caption);
  label.SetAutoSize(false);
}

}  // namespace

void ShowTask(ExerciseLine& l, const exercise::Task& task, const std::string& sign) {
  // The labels pass through in-between sizes and places on the way; only
  // what differs at the end is repainted.
  const widgets::ChangeBatch batch;
  // Reset.
  for (LabelModel* label :
       {&l.Lbl_pl2, &l.Lbl_r2, &l.Lbl_ch3, &l.Lbl_zn3, &l.Lbl_ch4, &l.Lbl_ch5, &l.Lbl_zn5}) {
    label->SetCaption("");
  }
  for (ShapeModel* bar : {&l.Shape1, &l.Shape2, &l.Shape3, &l.Shape5}) bar->SetWidth(0);
  for (LabelModel* label : {&l.Lbl_ch1, &l.Lbl_zn1, &l.Lbl_ch2, &l.Lbl_zn2, &l.Lbl_ch3, &l.Lbl_zn3,
                            &l.Lbl_ch4, &l.Lbl_zn5}) {
    label->SetAutoSize(true);
  }

  // First task fraction, anchored at its fixed left edge.
  SetFixedCaption(l.Lbl_ch1, exercise::IntToStr(task.Ch1));
  SetFixedCaption(l.Lbl_zn1, exercise::IntToStr(task.Zn1));
  FitTaskFraction(l.Lbl_ch1, l.Lbl_zn1, l.Shape1);
  l.Lbl_pl1.SetLeft(l.Shape1.Left() + l.Shape1.Width() + l.gap);
  l.Shape2.SetLeft(l.Lbl_pl1.Left() + l.Lbl_pl1.Width() + l.gap);
  l.Lbl_ch2.SetLeft(l.Shape2.Left());
  l.Lbl_zn2.SetLeft(l.Shape2.Left());

  // Second task fraction.
  SetFixedCaption(l.Lbl_ch2, exercise::IntToStr(task.Ch2));
  SetFixedCaption(l.Lbl_zn2, exercise::IntToStr(task.Zn2));
  FitTaskFraction(l.Lbl_ch2, l.Lbl_zn2, l.Shape2);
  l.Lbl_r1.SetLeft(l.Shape2.Left() + l.Shape2.Width() + l.gap);

  // Worked step, anchored at its own fixed left edge whatever came before.
  l.Lbl_ch3.SetCaption(l.Lbl_ch1.Caption());
  l.Lbl_pl2.SetCaption(sign);
  l.Lbl_pl2.SetLeft(l.Lbl_ch3.Left() + l.Lbl_ch3.Width() + l.gap);
  l.Lbl_ch4.SetCaption(l.Lbl_ch2.Caption());
  l.Lbl_ch4.SetLeft(l.Lbl_pl2.Left() + l.Lbl_pl2.Width() + l.gap);
  l.Shape3.SetWidth(l.Lbl_ch4.Left() + l.Lbl_ch4.Width() - l.Lbl_ch3.Left());
  l.Lbl_zn3.SetAutoSize(false);
  l.Lbl_zn3.SetWidth(l.Shape3.Width());
  l.Lbl_zn3.SetCaption(l.Lbl_zn1.Caption());

  // Answer fraction: an empty numerator over the pre-filled denominator.
  l.Lbl_r2.SetCaption("=");
  l.Lbl_r2.SetLeft(l.Shape3.Left() + l.Shape3.Width() + l.gap);
  l.Lbl_zn5.SetCaption(l.Lbl_zn3.Caption());
  l.Shape5.SetLeft(l.Lbl_r2.Left() + l.Lbl_r2.Width() + l.gap);
  l.Lbl_zn5.SetLeft(l.Shape5.Left());
  l.Lbl_ch5.SetLeft(l.Shape5.Left());
  l.Shape5.SetWidth(l.Lbl_zn5.Width());
}

void ShowAnswerAfterDigit(ExerciseLine& l, const std::string& numerator) {
  const widgets::ChangeBatch batch;
  l.Lbl_ch5.SetCaption(numerator);
  l.Lbl_ch5.SetAutoSize(true);
  l.Lbl_zn5.SetAutoSize(true);
  FitFractionBar(l.Lbl_ch5, l.Lbl_zn5, l.Shape5, l.Lbl_zn5);
}

void ShowAnswerAfterReduction(ExerciseLine& l, const std::string& numerator,
                              const std::string& denominator) {
  const widgets::ChangeBatch batch;
  l.Lbl_ch5.SetAutoSize(true);
  l.Lbl_zn5.SetAutoSize(true);
  l.Lbl_ch5.SetCaption(numerator);
  l.Lbl_zn5.SetCaption(denominator);
  FitFractionBar(l.Lbl_ch5, l.Lbl_zn5, l.Shape5, l.Lbl_ch5);
}

void ShowAnswerCleared(ExerciseLine& l) {
  l.Lbl_ch5.SetCaption("");
}

}  // namespace window
