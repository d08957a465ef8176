// The exercise line read aloud: captions joined in reading order.
#include "line_speech.h"

#include <initializer_list>

#include "accessibility.h"

namespace window {

namespace {

// The subtraction key is drawn as "_"; read, it is a minus sign.
std::string SpokenSign(const widgets::LabelModel& sign) {
  return sign.Caption() == "_" ? "\u2212" : sign.Caption();
}

std::string Fraction(const std::string& numerator, const std::string& denominator) {
  return numerator + "/" + denominator;
}

}  // namespace

std::string SpokenLine(const ExerciseLine& l) {
  const std::string answer = l.Lbl_ch5.Caption().empty() ? "\u2026" : l.Lbl_ch5.Caption();
  return Fraction(l.Lbl_ch1.Caption(), l.Lbl_zn1.Caption()) + " " + SpokenSign(l.Lbl_pl1) + " " +
         Fraction(l.Lbl_ch2.Caption(), l.Lbl_zn2.Caption()) + " " + l.Lbl_r1.Caption() + " " +
         Fraction("(" + l.Lbl_ch3.Caption() + " " + SpokenSign(l.Lbl_pl2) + " " +
                      l.Lbl_ch4.Caption() + ")",
                  l.Lbl_zn3.Caption()) +
         " " + l.Lbl_r2.Caption() + " " + Fraction(answer, l.Lbl_zn5.Caption());
}

widgets::Rect LineBounds(const ExerciseLine& l) {
  widgets::Rect bounds;
  for (const widgets::LabelModel* label :
       {&l.Lbl_ch1, &l.Lbl_zn1, &l.Lbl_pl1, &l.Lbl_ch2, &l.Lbl_zn2, &l.Lbl_r1, &l.Lbl_ch3,
        &l.Lbl_pl2, &l.Lbl_ch4, &l.Lbl_zn3, &l.Lbl_r2, &l.Lbl_ch5, &l.Lbl_zn5}) {
    if (!label->Caption().empty()) bounds = widgets::Union(bounds, label->Bounds());
  }
  for (const widgets::ShapeModel* bar : {&l.Shape1, &l.Shape2, &l.Shape3, &l.Shape5}) {
    bounds = widgets::Union(bounds, bar->Bounds());
  }
  return bounds;
}

std::string CounterName(const widgets::LabelModel& caption, const widgets::LabelModel& value) {
  return caption.Caption() + ": " + value.Caption();
}

}  // namespace window
