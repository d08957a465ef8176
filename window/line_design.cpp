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

}  // namespace

// Returns a reference to a constant that lasts for the whole program, so callers may keep it. Any
// operation other than Addition gets the subtraction design.
const LineDesign& DesignOfLine(exercise::Operation op) {
  return op == exercise::Operation::Addition ? kAddition : kSubtraction;
}

}  // namespace window
