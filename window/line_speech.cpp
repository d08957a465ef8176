// The exercise line read aloud: captions joined in reading order, each
// symbol said as its word.
#include "line_speech.h"

#include <initializer_list>

#include "accessibility.h"

namespace window {

namespace {

// The signs as a teacher says them; the subtraction key is drawn as "_".
std::string Spoken(const widgets::LabelModel& sign) {
  const std::string& c = sign.Caption();
  if (c == "+") return "плюс";
  if (c == "_" || c == "-" || c == "\u2212") return "минус";
  if (c == "=") return "равно";
  return c;
}

std::string Fraction(const std::string& numerator, const std::string& denominator) {
  return denominator.empty() ? numerator : numerator + " дробь " + denominator;
}

widgets::Rect Showing(std::initializer_list<const widgets::LabelModel*> labels,
                      std::initializer_list<const widgets::ShapeModel*> bars) {
  widgets::Rect bounds;
  for (const widgets::LabelModel* label : labels) {
    if (!label->Caption().empty()) bounds = widgets::Union(bounds, label->Bounds());
  }
  for (const widgets::ShapeModel* bar : bars) bounds = widgets::Union(bounds, bar->Bounds());
  return bounds;
}

}  // namespace

std::string SpokenTask(const ExerciseLine& l) {
  // The step's numerators share one bar: read as one numerator, the pause
  // before "дробь" keeps them together.
  return Fraction(l.Lbl_ch1.Caption(), l.Lbl_zn1.Caption()) + " " + Spoken(l.Lbl_pl1) + " " +
         Fraction(l.Lbl_ch2.Caption(), l.Lbl_zn2.Caption()) + " " + Spoken(l.Lbl_r1) + " " +
         l.Lbl_ch3.Caption() + " " + Spoken(l.Lbl_pl2) + " " + l.Lbl_ch4.Caption() + ", дробь " +
         l.Lbl_zn3.Caption() + ", " + Spoken(l.Lbl_r2);
}

std::string SpokenAnswer(const ExerciseLine& l) {
  const std::string& typed = l.Lbl_ch5.Caption();
  return "ответ: " + Fraction(typed.empty() ? "пусто" : typed, l.Lbl_zn5.Caption());
}

widgets::Rect TaskBounds(const ExerciseLine& l) {
  return Showing({&l.Lbl_ch1, &l.Lbl_zn1, &l.Lbl_pl1, &l.Lbl_ch2, &l.Lbl_zn2, &l.Lbl_r1, &l.Lbl_ch3,
                  &l.Lbl_pl2, &l.Lbl_ch4, &l.Lbl_zn3, &l.Lbl_r2},
                 {&l.Shape1, &l.Shape2, &l.Shape3});
}

widgets::Rect AnswerBounds(const ExerciseLine& l) {
  return Showing({&l.Lbl_ch5, &l.Lbl_zn5}, {&l.Shape5});
}

std::string CounterName(const widgets::LabelModel& caption, const widgets::LabelModel& value) {
  return caption.Caption() + ": " + value.Caption();
}

}  // namespace window
