// What both back ends' window tests share: the draws, the captions and
// geometry read from the models, and the cases that read only the models.
// Included after a back end's window fixture, which gives `TestWindow`,
// `Press` and `OpenDisplayOnce`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise.h"
#include "form1.h"
#include "integer_text.h"

namespace window_test_cases {

using exercise::Operation;
using widgets::Label;

// Window coordinates of a point given in GroupBox1's coordinates.
constexpr int kBoxX = 8, kBoxY = 8;
// The keypad box inside GroupBox1.
constexpr int kPadX = kBoxX + 445, kPadY = kBoxY + 180;

// 7/12 + 9/12 for addition; 9/12 _ 7/12 for subtraction.
inline std::vector<int> WorkedExampleDraws(Operation op) {
  return op == Operation::Addition ? std::vector<int>{5, 10, 7} : std::vector<int>{7, 5, 10};
}

// A task none of whose numbers is 12, so a design placeholder would show.
inline std::vector<int> PlainDraws(Operation op) {
  return op == Operation::Addition ? std::vector<int>{5, 7, 3} : std::vector<int>{7, 3, 7};
}

inline const char* Name(Operation op) {
  return op == Operation::Addition ? "addition" : "subtraction";
}

struct Geometry {
  int left, width;
};

inline Geometry Of(const Label* l) {
  return {l->model().Left(), l->model().Width()};
}
inline Geometry Of(const widgets::Shape* s) {
  return {s->model().Left(), s->model().Width()};
}

inline void ExpectGeometry(Geometry got, int left, int width, const char* what) {
  EXPECT_EQ(got.left, left) << what;
  EXPECT_EQ(got.width, width) << what;
}

inline std::vector<std::string> AllCaptions(window::TForm1& f) {
  std::vector<std::string> out;
  for (Label* l : {f.Lbl_ch1, f.Lbl_zn1, f.Lbl_pl1, f.Lbl_ch2, f.Lbl_zn2, f.Lbl_r1, f.Lbl_ch3,
                   f.Lbl_zn3, f.Lbl_pl2, f.Lbl_ch4, f.Lbl_r2, f.Lbl_ch5, f.Lbl_zn5, f.Lbl_zad,
                   f.Lbl_osh, f.Nod_ver, f.Label1, f.Label6}) {
    out.push_back(l->model().Caption());
  }
  return out;
}

// The worked example's line as the layout places it: 7/12 + 9/12 or
// 9/12 _ 7/12, with "12" 48 px, "+" 27, "_" 24 and "=" 27 wide.
inline void ExpectWorkedExampleLine(window::TForm1& f, bool add) {
  const int sign = add ? 27 : 24;

  ExpectGeometry(Of(f.Shape1), 190, 48, "Shape1");
  ExpectGeometry(Of(f.Lbl_ch1), 190, 48, "Lbl_ch1");
  ExpectGeometry(Of(f.Lbl_zn1), 190, 48, "Lbl_zn1");
  ExpectGeometry(Of(f.Lbl_pl1), 248, sign, "Lbl_pl1");
  const int second = 248 + sign + 10;
  ExpectGeometry(Of(f.Shape2), second, 48, "Shape2");
  ExpectGeometry(Of(f.Lbl_ch2), second, 48, "Lbl_ch2");
  ExpectGeometry(Of(f.Lbl_zn2), second, 48, "Lbl_zn2");
  ExpectGeometry(Of(f.Lbl_r1), second + 58, 27, "Lbl_r1");
  ExpectGeometry(Of(f.Lbl_ch3), 390, 24, "Lbl_ch3");
  ExpectGeometry(Of(f.Lbl_pl2), 424, sign, "Lbl_pl2");
  ExpectGeometry(Of(f.Lbl_ch4), 424 + sign + 10, 24, "Lbl_ch4");
  ExpectGeometry(Of(f.Shape3), 390, add ? 95 : 92, "Shape3");
  ExpectGeometry(Of(f.Lbl_zn3), 390, add ? 95 : 92, "Lbl_zn3");
  ExpectGeometry(Of(f.Lbl_r2), add ? 495 : 492, 27, "Lbl_r2");
  ExpectGeometry(Of(f.Shape5), add ? 532 : 529, 48, "Shape5");
  ExpectGeometry(Of(f.Lbl_zn5), add ? 532 : 529, 48, "Lbl_zn5");
  EXPECT_EQ(f.Lbl_ch5->model().Left(), add ? 532 : 529);
}

class MainWindow : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override { OpenDisplayOnce(); }
};

TEST_P(MainWindow, NextResetAndCounters) {
  TestWindow t(GetParam(), PlainDraws(GetParam()));
  window::TForm1& f = t.form;
  t.random.Append({0, 1, 0, 2, 3, 4, 5, 6, 7});
  for (int i = 0; i < 3; ++i) Press(f, *f.Btn_dal);
  EXPECT_EQ(f.Lbl_zad->model().Caption(), "4");
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");

  // Two wrong answers survive a new task; a reset clears both counters.
  Press(f, *f.SpeedButton33);  // "12" is wrong for this task in both programs
  Press(f, *f.SpeedButton34);
  Press(f, *f.SpeedButton38);
  Press(f, *f.SpeedButton38);
  ASSERT_EQ(f.Lbl_osh->model().Caption(), "2");
  t.random.Append({8, 9, 10});
  Press(f, *f.Btn_dal);
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "2");
  EXPECT_EQ(f.Nod_ver->model().Caption(), "");
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");

  t.random.Append({11, 12, 13});
  Press(f, *f.SpeedButton2);
  EXPECT_EQ(f.Lbl_zad->model().Caption(), "1");
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");
  EXPECT_EQ(f.Nod_ver->model().Caption(), "");
  EXPECT_EQ(f.Lbl_ch1->model().Caption(), exercise::IntToStr(t.drill.task().Ch1));
  EXPECT_EQ(t.random.seeds, 1);  // a reset never reseeds
}

}  // namespace window_test_cases
