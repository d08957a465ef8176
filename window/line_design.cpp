// The designed exercise line.
#include "line_design.h"

namespace window {

namespace {

using widgets::Align;
using widgets::FontSpec;

// Holds the designed places of the exercise line as compile-time constants, one set per operation,
// and hands them out through DesignOfLine. The numbers are design pixels; scaling happens only
// when models are made from them. DesignedLineModels builds the label and bar models of one line
// from such a set, without creating any window controls.
constexpr FontSpec kTimes48{"Times New Roman", 48};
constexpr FontSpec kNoFont{"", 0};
constexpr Align L = Align::Left;
constexpr Align C = Align::Center;

// clang-format off
constexpr LineDesign kAddition{
  // left top width height font      align auto   transp caption
  {190, 48,  48,  57,  kTimes48, C, false, true,  "12"},  // Lbl_ch1
  {190, 96,  48,  55,  kTimes48, C, false, true,  "12"},  // Lbl_zn1
  {190, 98,  20,  2,   kNoFont,  L, false, false, ""},    // Shape1
  {248, 72,  27,  55,  kTimes48, L, true,  true,  "+"},   // Lbl_pl1
  {290, 48,  48,  57,  kTimes48, C, false, true,  "12"},  // Lbl_ch2
  {290, 96,  48,  57,  kTimes48, C, false, true,  "12"},  // Lbl_zn2
  {290, 98,  47,  2,   kNoFont,  L, false, false, ""},    // Shape2
  {340, 72,  27,  55,  kTimes48, L, true,  true,  "="},   // Lbl_r1
  {390, 48,  48,  55,  kTimes48, C, false, true,  "12"},  // Lbl_ch3
  {432, 50,  27,  55,  kTimes48, L, true,  true,  "+"},   // Lbl_pl2
  {454, 48,  48,  55,  kTimes48, C, false, true,  "12"},  // Lbl_ch4
  {390, 98,  47,  2,   kNoFont,  L, false, false, ""},    // Shape3
  {390, 96,  48,  55,  kTimes48, C, false, true,  "12"},  // Lbl_zn3
  {444, 72,  27,  55,  kTimes48, L, true,  true,  "="},   // Lbl_r2
  {518, 48,  48,  55,  kTimes48, C, true,  true,  "12"},  // Lbl_ch5
  {518, 98,  47,  2,   kNoFont,  L, false, false, ""},    // Shape5
  {518, 96,  48,  55,  kTimes48, C, false, true,  "12"},  // Lbl_zn5
};
// clang-format on

// Subtraction's signs: "_" sits higher so that it reads as a minus.
constexpr LineDesign Subtraction() {
  // Starting from a copy of addition keeps the fractions and bars identical for both operations,
  // so a change to kAddition reaches both. Only the signs differ: the first moves up from top 72
  // to 47, the second from 50 to 24.
  LineDesign d = kAddition;
  d.Lbl_pl1 = {248, 47, 24, 55, kTimes48, L, true, true, "_"};
  d.Lbl_pl2 = {432, 24, 24, 55, kTimes48, L, true, true, "_"};
  return d;
}
constexpr LineDesign kSubtraction = Subtraction();

// Scales bounds and font the way the form's table walk does, so these models match the window's
// labels at the same scale.
widgets::LabelModel LabelOf(const widgets::TextMetrics& m, const DesignedControl& c,
                            widgets::Scale s) {
  return widgets::LabelModel(m, widgets::ScaleRect({c.left, c.top, c.width, c.height}, s),
                             widgets::ScaleFont(c.font, s), c.align, c.auto_size, c.transparent,
                             c.caption);
}

// Uses only the bounds; a bar row's font, alignment and caption are ignored.
widgets::ShapeModel BarOf(const DesignedControl& c, widgets::Scale s) {
  return widgets::ShapeModel(widgets::ScaleRect({c.left, c.top, c.width, c.height}, s),
                             widgets::ShapeModel::Kind::Bar);
}

}  // namespace

// Returns a reference to a constant that lasts for the whole program, so callers may keep it. Any
// operation other than Addition gets the subtraction design.
const LineDesign& DesignOfLine(exercise::Operation op) {
  return op == exercise::Operation::Addition ? kAddition : kSubtraction;
}

// The models are built from design, m and scale, so those members must be declared before them in
// the class: members initialise in declaration order, not in the order listed here. line comes
// last because it refers to the finished models; a plain copy of this object would have a line
// still pointing at the first object's models. Nothing is laid out yet, so the models keep their
// designed left edges until ShowTask runs on line.
DesignedLineModels::DesignedLineModels(const widgets::TextMetrics& metrics, exercise::Operation op,
                                       widgets::Scale s)
    : design(DesignOfLine(op)),
      m(metrics),
      scale(s),
      ch1(LabelOf(m, design.Lbl_ch1, scale)),
      zn1(LabelOf(m, design.Lbl_zn1, scale)),
      bar1(BarOf(design.Shape1, scale)),
      pl1(LabelOf(m, design.Lbl_pl1, scale)),
      ch2(LabelOf(m, design.Lbl_ch2, scale)),
      zn2(LabelOf(m, design.Lbl_zn2, scale)),
      bar2(BarOf(design.Shape2, scale)),
      r1(LabelOf(m, design.Lbl_r1, scale)),
      ch3(LabelOf(m, design.Lbl_ch3, scale)),
      pl2(LabelOf(m, design.Lbl_pl2, scale)),
      ch4(LabelOf(m, design.Lbl_ch4, scale)),
      bar3(BarOf(design.Shape3, scale)),
      zn3(LabelOf(m, design.Lbl_zn3, scale)),
      r2(LabelOf(m, design.Lbl_r2, scale)),
      ch5(LabelOf(m, design.Lbl_ch5, scale)),
      bar5(BarOf(design.Shape5, scale)),
      zn5(LabelOf(m, design.Lbl_zn5, scale)),
      line{ch1, zn1, bar1, pl1, ch2, zn2, bar2, r1,  ch3,
           pl2, ch4, bar3, zn3, r2,  ch5, bar5, zn5, widgets::ScaleValue(kGap, scale)} {}

}  // namespace window
