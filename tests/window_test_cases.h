// What both back ends' window tests share: the draws, the captions and
// geometry read from the models, and the cases that read only the models.
// Included after a back end's window fixture, which gives `TestWindow`,
// `Press` and `OpenDisplayOnce`.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// "Далее" pressed, as a pupil would, until the task counter shows `count`.
template <class Window>
void PressNextUntilTaskCount(Window& t, std::int32_t count) {
  while (t.drill.TaskCount() < count) {
    t.random.Append({0, 1, 0});
    Press(t.form, *t.form.Btn_dal);
  }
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

TEST_P(MainWindow, WorkedExampleToThePixel) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;

  ExpectWorkedExampleLine(f, add);
  // Tops and heights come from the form and never move.
  EXPECT_EQ(f.Lbl_pl1->model().Top(), add ? 72 : 47);
  EXPECT_EQ(f.Lbl_pl2->model().Top(), add ? 50 : 24);
  EXPECT_EQ(f.Shape3->model().Top(), 98);
  EXPECT_EQ(f.Shape3->model().Height(), 2);

  // Every bar is a solid 2-px black line across its whole width and no
  // further, in window coordinates (GroupBox1 sits at 8, 8).
  Snapshot shot(f);
  for (const widgets::Shape* bar : {f.Shape1, f.Shape2, f.Shape3, f.Shape5}) {
    const widgets::Rect& r = bar->model().Bounds();
    EXPECT_EQ(shot.Count(kBoxX + r.left, kBoxY + r.top, r.width, 2, {0, 0, 0}), r.width * 2);
    EXPECT_NE(shot.Count(kBoxX + r.right(), kBoxY + r.top, 1, 2, {0, 0, 0}), 2);
    EXPECT_NE(shot.Count(kBoxX + r.left - 1, kBoxY + r.top, 1, 2, {0, 0, 0}), 2);
  }
  // The counter frames: grey outline, rounded corners left white.
  const widgets::Rect& frame = f.Shape6->model().Bounds();
  EXPECT_TRUE((shot.At(kBoxX + frame.left + frame.width / 2, kBoxY + frame.top) ==
               Snapshot::Rgb{128, 128, 128}));
  EXPECT_TRUE((shot.At(kBoxX + frame.left, kBoxY + frame.top) == Snapshot::Rgb{255, 255, 255}));
}

TEST_P(MainWindow, StartStateShowsNoPlaceholder) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), PlainDraws(GetParam()));
  window::TForm1& f = t.form;
  EXPECT_EQ(f.Lbl_zad->model().Caption(), "1");
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");
  EXPECT_EQ(f.Nod_ver->model().Caption(), "");
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");
  EXPECT_EQ(f.Lbl_zn5->model().Caption(), exercise::IntToStr(t.drill.task().Zn1));
  EXPECT_EQ(f.Lbl_pl1->model().Caption(), add ? "+" : "_");
  EXPECT_EQ(f.Lbl_pl2->model().Caption(), add ? "+" : "_");
  EXPECT_EQ(f.Lbl_ch3->model().Caption(), exercise::IntToStr(t.drill.task().Ch1));
  EXPECT_EQ(f.Lbl_ch4->model().Caption(), exercise::IntToStr(t.drill.task().Ch2));
  for (const std::string& c : AllCaptions(f)) {
    EXPECT_NE(c, "12");
    EXPECT_NE(c, "1,2");
    EXPECT_NE(c, "верно");
  }
  EXPECT_EQ(f.GroupBox1->Title(), add ? "Сложение дробей с одинаковыми знаменателями"
                                      : "Вычитание дробей с одинаковыми знаменателями");
  EXPECT_EQ(f.GB_01->Title(), add ? "сумма" : "разность");
  EXPECT_EQ(f.Caption(), "Обыкновенные дроби");
  EXPECT_EQ(t.random.seeds, 1);
}

TEST_P(MainWindow, VerdictColoursAndRightEdge) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const bool add = GetParam() == Operation::Addition;
  // The right answer: 16 for 7 + 9, 2 for 9 - 7.
  if (add) {
    Press(f, *f.SpeedButton33);
    Press(f, *f.SpeedButton32);
  } else {
    Press(f, *f.SpeedButton34);
  }
  Press(f, *f.SpeedButton38);
  EXPECT_EQ(f.Nod_ver->model().Caption(), "верно");
  EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clGreen);
  EXPECT_EQ(f.Nod_ver->model().Bounds().right(), 128);
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");
  {
    Snapshot shot(f);
    const widgets::Rect v = OnScreen(*f.Nod_ver);
    EXPECT_GT(shot.Count(v, {0, 128, 0}), 20);
    EXPECT_EQ(shot.Count(v, {255, 0, 0}), 0);
  }
  const int narrow = f.Nod_ver->model().Width();

  Press(f, *f.SpeedButton37);
  Press(f, *f.SpeedButton29);  // "9" is wrong in both
  Press(f, *f.SpeedButton38);
  EXPECT_EQ(f.Nod_ver->model().Caption(), "ошибка");
  EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clRed);
  EXPECT_EQ(f.Nod_ver->model().Bounds().right(), 128);
  EXPECT_GT(f.Nod_ver->model().Width(), narrow);  // grows to the left
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "1");
  {
    Snapshot shot(f);
    const widgets::Rect v = OnScreen(*f.Nod_ver);
    EXPECT_EQ(v.right(), kPadX + 128);
    EXPECT_GT(shot.Count(v, {255, 0, 0}), 20);
    EXPECT_EQ(shot.Count(v, {0, 128, 0}), 0);
  }

  // Typing keeps the verdict; a new task empties it but keeps its colour.
  Press(f, *f.SpeedButton31);
  EXPECT_EQ(f.Nod_ver->model().Caption(), "ошибка");
  t.random.Append({0, 1, 0});
  Press(f, *f.Btn_dal);
  EXPECT_EQ(f.Nod_ver->model().Caption(), "");
  EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clRed);
}

TEST_P(MainWindow, AnswerFractionAfterDigitsClearAndReduction) {
  // A task over 8 whose answer numerator is 6 in both programs.
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), add ? std::vector<int>{0, 6, 2} : std::vector<int>{7, 1, 6});
  window::TForm1& f = t.form;
  ASSERT_EQ(f.Lbl_zn5->model().Caption(), "8");
  const int left = f.Shape5->model().Left();
  EXPECT_EQ(f.Shape5->model().Width(), 24);

  Press(f, *f.SpeedButton36);  // a leading "0" is refused and nothing is refitted
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");
  EXPECT_EQ(f.Shape5->model().Width(), 24);

  Press(f, *f.SpeedButton32);  // "6": equal widths, the denominator label is fixed
  EXPECT_EQ(f.Shape5->model().Width(), 24);
  EXPECT_FALSE(f.Lbl_zn5->model().AutoSize());
  EXPECT_TRUE(f.Lbl_ch5->model().AutoSize());

  Press(f, *f.SpeedButton36);  // "60": wider numerator
  EXPECT_EQ(f.Shape5->model().Width(), 48);
  EXPECT_EQ(f.Lbl_zn5->model().Width(), 48);
  Press(f, *f.SpeedButton37);  // "<<<": empty, the bar stays wide
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");
  EXPECT_EQ(f.Shape5->model().Width(), 48);

  Press(f, *f.SpeedButton32);  // "6" again, then reduce 6/8 to 3/4
  Press(f, *f.SpeedButton1);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "3");
  EXPECT_EQ(f.Lbl_zn5->model().Caption(), "4");
  EXPECT_EQ(f.Shape5->model().Width(), 24);
  EXPECT_FALSE(f.Lbl_ch5->model().AutoSize());  // the tie fixes the numerator here
  Press(f, *f.SpeedButton38);
  EXPECT_EQ(f.Nod_ver->model().Caption(), "верно");  // 3/4 equals 6/8
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");

  Press(f, *f.SpeedButton34);  // "32" over "4"
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "32");
  EXPECT_EQ(f.Shape5->model().Width(), 48);
  EXPECT_EQ(f.Shape5->model().Left(), left);
  EXPECT_EQ(f.Lbl_ch5->model().Left(), left);
  EXPECT_EQ(f.Lbl_zn5->model().Left(), left);

  // On the screen: the numerator's ink sits over the answer bar.
  Snapshot shot(f);
  EXPECT_GT(shot.Count(OnScreen(*f.Lbl_ch5), {0, 0, 0}), 20);
}

TEST_P(MainWindow, CountersWiderThanTheirFrameAreCut) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  PressNextUntilTaskCount(t, 1000);
  ASSERT_EQ(f.Lbl_zad->model().Caption(), "1000");
  EXPECT_EQ(f.Lbl_zad->model().Width(), 57);  // fixed: centred and cut at both edges
  Snapshot shot(f);
  const widgets::Rect z = OnScreen(*f.Lbl_zad);
  // Black digit pixels reach both edges of the frame and none lie outside it.
  EXPECT_GT(shot.Count(z.left, z.top, 3, z.height, {0, 0, 0}), 0);
  EXPECT_GT(shot.Count(z.right() - 3, z.top, 3, z.height, {0, 0, 0}), 0);
  EXPECT_EQ(shot.Count(z.left - 6, z.top, 6, z.height, {0, 0, 0}), 0);
  EXPECT_EQ(shot.Count(z.right(), z.top, 6, z.height, {0, 0, 0}), 0);
}

TEST_P(MainWindow, IllustrationDecodedOnceAtFirstPaint) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  widgets::JpegImage& image = *t.form.Image1;
  const widgets::Rect r = OnScreen(image);
  EXPECT_EQ(r.width, 741);
  EXPECT_EQ(r.height, 250);
  EXPECT_EQ(r.left, kBoxX + 8);
  EXPECT_EQ(r.top, kBoxY + 24);
  const std::uintptr_t decoded = DecodedPicture(image);
  EXPECT_NE(decoded, 0u);  // at the first paint
  Snapshot first(t.form);
  RepaintAll(t.form);
  Snapshot second(t.form);
  EXPECT_EQ(DecodedPicture(image), decoded);  // kept, not decoded again
  EXPECT_TRUE(first.SameAs(second));
  // The board's cream surface shows at its stated place (picture 128..732 x
  // 11..137, offset by the image's position), away from the exercise line.
  const Snapshot::Rgb cream = first.At(kBoxX + 8 + 700, kBoxY + 24 + 130);
  EXPECT_GE(cream.r, 235);
  EXPECT_GE(cream.g, 235);
  EXPECT_GE(cream.b, 225);
  EXPECT_FALSE(cream.r == 255 && cream.g == 255 && cream.b == 255);
}

// The same window at whatever scale the test's screen asks for (1 in the
// ordinary run; the suite runs these again on screens of 120, 144 and 192
// dpi): each control where the design puts it, scaled, and the line's rules.
using ScaledWindow = MainWindow;

TEST_P(ScaledWindow, SizesAreTheDesignScaled) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const widgets::Scale s = f.WindowScale();
  // Never above the desktop's; below it only where the window would not fit.
  EXPECT_LE(s, widgets::Application::Instance().DesktopScale());
  // The runs on dense screens say which scale the window must take there.
  if (const char* quarters = std::getenv("FRACTIONS_TEST_SCALE_QUARTERS")) {
    EXPECT_EQ(s.Quarters(), std::atoi(quarters));
  }
  const widgets::Rect client = ClientArea(f);
  EXPECT_EQ(client.width, widgets::ScaleValue(window::kClientWidth, s));
  EXPECT_EQ(client.height, widgets::ScaleValue(window::kClientHeight, s));
  const auto scaled = [&](widgets::Rect r) { return widgets::ScaleRect(r, s); };
  const auto same = [](const widgets::Rect& a, const widgets::Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  };
  EXPECT_TRUE(same(f.GroupBox1->Bounds(), scaled({8, 8, 880, 345})));
  EXPECT_TRUE(same(f.GB_01->Bounds(), scaled({445, 180, 135, 110})));
  EXPECT_TRUE(same(f.SpeedButton31->Bounds(), scaled({5, 40, 23, 20})));
  EXPECT_TRUE(same(f.Btn_dal->Bounds(), scaled({750, 189, 100, 30})));
  EXPECT_EQ(f.Btn_dal->Font().pixels, widgets::ScaleValue(19, s));
  EXPECT_EQ(f.Lbl_ch1->model().Font().pixels, widgets::ScaleValue(48, s));
  const widgets::Rect picture = OnScreen(*f.Image1);
  EXPECT_EQ(picture.left, widgets::ScaleValue(8, s) + widgets::ScaleValue(8, s));
  EXPECT_EQ(picture.width, widgets::ScaleValue(741, s));
  EXPECT_EQ(picture.height, widgets::ScaleValue(250, s));
  // The picture is drawn, not left blank: the board's cream surface shows.
  Snapshot shot(f);
  const Snapshot::Rgb cream = shot.At(picture.left + widgets::ScaleValue(700, s),
                                      picture.top + widgets::ScaleValue(130, s));
  EXPECT_GE(cream.r, 235);
  EXPECT_FALSE(cream.r == 255 && cream.g == 255 && cream.b == 255);
  // Every bar a solid black line as tall as the design's 2 px scaled.
  for (const widgets::Shape* bar : {f.Shape1, f.Shape2, f.Shape3, f.Shape5}) {
    const widgets::Rect& r = bar->model().Bounds();
    const int x = f.GroupBox1->Bounds().left + r.left, y = f.GroupBox1->Bounds().top + r.top;
    EXPECT_EQ(r.height, widgets::ScaleValue(2, s));
    EXPECT_EQ(shot.Count(x, y, r.width, r.height, {0, 0, 0}), r.width * r.height);
  }
}

TEST_P(ScaledWindow, AnswerFractionAfterDigitsAndReduction) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), add ? std::vector<int>{0, 6, 2} : std::vector<int>{7, 1, 6});
  window::TForm1& f = t.form;
  const window::ExerciseLine& l = f.Line();
  const auto rules_hold = [&] {
    EXPECT_EQ(l.Shape5.Width(),
              std::max(l.Lbl_ch5.Caption().empty() ? 0 : l.Lbl_ch5.Width(), l.Lbl_zn5.Width()));
    EXPECT_EQ(l.Lbl_ch5.Left(), l.Shape5.Left());
    EXPECT_EQ(l.Lbl_zn5.Left(), l.Shape5.Left());
    EXPECT_EQ(l.Shape5.Left(), l.Lbl_r2.Left() + l.Lbl_r2.Width() + l.gap);
  };
  EXPECT_EQ(l.gap, widgets::ScaleValue(window::kGap, f.WindowScale()));
  Press(f, *f.SpeedButton32);  // "6"
  rules_hold();
  const int one_digit = l.Shape5.Width();
  Press(f, *f.SpeedButton36);  // "60": the bar widens with the numerator
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "60");
  rules_hold();
  EXPECT_GT(l.Shape5.Width(), one_digit);
  Press(f, *f.SpeedButton37);  // "<<<"
  Press(f, *f.SpeedButton32);  // "6", then reduce 6/8 to 3/4
  Press(f, *f.SpeedButton1);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "3");
  EXPECT_EQ(f.Lbl_zn5->model().Caption(), "4");
  rules_hold();
  Snapshot shot(f);
  EXPECT_GT(shot.Count(OnScreen(*f.Lbl_ch5), {0, 0, 0}), 20);
  EXPECT_GT(shot.Count(OnScreen(*f.Lbl_zn5), {0, 0, 0}), 20);
}

TEST_P(ScaledWindow, WrongVerdictWhollyInsideItsGroupBox) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const widgets::Scale s = f.WindowScale();
  Press(f, *f.SpeedButton29);  // "9" is wrong in both
  Press(f, *f.SpeedButton38);
  ASSERT_EQ(f.Nod_ver->model().Caption(), "ошибка");
  const widgets::Rect& v = f.Nod_ver->model().Bounds();  // in GB_01
  // The design's right edge: left and width scaled each on its own.
  EXPECT_EQ(v.right(), widgets::ScaleValue(75, s) + widgets::ScaleValue(53, s));
  EXPECT_GE(v.left, 0);
  EXPECT_LE(v.right(), f.GB_01->Bounds().width);
  Snapshot shot(f);
  const widgets::Rect on = OnScreen(*f.Nod_ver);
  EXPECT_GT(shot.Count(on, {255, 0, 0}), 20 * s.Quarters() / 4);
}

TEST_P(ScaledWindow, CountersAtFourDigitsCutAtTheirFrames) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const widgets::Scale s = f.WindowScale();
  PressNextUntilTaskCount(t, 1000);
  ASSERT_EQ(f.Lbl_zad->model().Caption(), "1000");
  EXPECT_EQ(f.Lbl_zad->model().Width(), widgets::ScaleValue(57, s));
  Snapshot shot(f);
  const widgets::Rect z = OnScreen(*f.Lbl_zad);
  const int edge = widgets::ScaleValue(3, s), beyond = widgets::ScaleValue(6, s);
  EXPECT_GT(shot.Count(z.left, z.top, edge, z.height, {0, 0, 0}), 0);
  EXPECT_GT(shot.Count(z.right() - edge, z.top, edge, z.height, {0, 0, 0}), 0);
  EXPECT_EQ(shot.Count(z.left - beyond, z.top, beyond, z.height, {0, 0, 0}), 0);
  EXPECT_EQ(shot.Count(z.right(), z.top, beyond, z.height, {0, 0, 0}), 0);
}

// What a press may put on the window again: the key itself, the key the
// pointer came from, and the old and new bounds of every control whose model
// the press changed. Everything in window coordinates, cut to the client area.
class RepaintWatch {
 public:
  explicit RepaintWatch(window::TForm1& f) : f_(f), before_(Watched()) {}

  struct State {
    const char* name;
    widgets::Rect bounds;  // in window coordinates
    std::string caption;
    widgets::Rgb colour;
  };

  std::vector<State> Watched() const {
    std::vector<State> out;
    const auto label = [&](const char* name, const Label* l, int x, int y) {
      widgets::Rect r = l->model().Bounds();
      r.left += x;
      r.top += y;
      out.push_back({name, r, l->model().Caption(), l->model().FontColor()});
    };
    const auto shape = [&](const char* name, const widgets::Shape* s) {
      widgets::Rect r = s->model().Bounds();
      r.left += kBoxX;
      r.top += kBoxY;
      out.push_back({name, r, "", {}});
    };
    const struct {
      const char* name;
      const Label* label;
    } in_box[] = {{"Lbl_ch1", f_.Lbl_ch1}, {"Lbl_zn1", f_.Lbl_zn1}, {"Lbl_pl1", f_.Lbl_pl1},
                  {"Lbl_ch2", f_.Lbl_ch2}, {"Lbl_zn2", f_.Lbl_zn2}, {"Lbl_r1", f_.Lbl_r1},
                  {"Lbl_ch3", f_.Lbl_ch3}, {"Lbl_zn3", f_.Lbl_zn3}, {"Lbl_pl2", f_.Lbl_pl2},
                  {"Lbl_ch4", f_.Lbl_ch4}, {"Lbl_r2", f_.Lbl_r2},   {"Lbl_ch5", f_.Lbl_ch5},
                  {"Lbl_zn5", f_.Lbl_zn5}, {"Lbl_zad", f_.Lbl_zad}, {"Lbl_osh", f_.Lbl_osh},
                  {"Label1", f_.Label1},   {"Label6", f_.Label6}};
    for (const auto& l : in_box) label(l.name, l.label, kBoxX, kBoxY);
    label("Nod_ver", f_.Nod_ver, kPadX, kPadY);
    shape("Shape1", f_.Shape1);
    shape("Shape2", f_.Shape2);
    shape("Shape3", f_.Shape3);
    shape("Shape5", f_.Shape5);
    return out;
  }

  // Marks a key's bounds as free to repaint: its own look changes.
  void AllowKey(const widgets::PushButton& key) {
    widgets::Rect r = key.Bounds();
    bool on_pad = false;
    for (const widgets::PushButton* k :
         {f_.SpeedButton27, f_.SpeedButton28, f_.SpeedButton29, f_.SpeedButton30, f_.SpeedButton31,
          f_.SpeedButton32, f_.SpeedButton33, f_.SpeedButton34, f_.SpeedButton35, f_.SpeedButton36,
          f_.SpeedButton37, f_.SpeedButton38}) {
      on_pad = on_pad || k == &key;
    }
    r.left += on_pad ? kPadX : kBoxX;
    r.top += on_pad ? kPadY : kBoxY;
    keys_.push_back(r);
  }

  // Checks the rectangles repainted since the watch began against the
  // models' changes: nothing repainted outside the changed controls and the
  // keys, and every pixel that one full draw
  // before and one after tell apart among them.
  template <class Shot>
  void Check(const std::vector<widgets::Rect>& shown, const Shot& full_before,
             const Shot& full_after, const char* what) const {
    const std::vector<State> after = Watched();
    std::vector<char> allowed(kW * kH, 0);
    for (std::size_t i = 0; i < after.size(); ++i) {
      const State& a = before_[i];
      const State& b = after[i];
      const bool changed =
          !Same(a.bounds, b.bounds) || a.caption != b.caption || !(a.colour == b.colour);
      if (!changed) continue;
      Mark(allowed, a.bounds);
      Mark(allowed, b.bounds);
    }
    for (const widgets::Rect& k : keys_) Mark(allowed, k);
    std::vector<char> drawn(kW * kH, 0);
    for (const widgets::Rect& r : shown) Mark(drawn, r);
    int stray = 0, stray_x = -1, stray_y = -1, missing = 0, missing_x = -1, missing_y = -1;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (drawn[y * kW + x] && !allowed[y * kW + x]) {
          if (stray++ == 0) stray_x = x, stray_y = y;
        }
        if (!drawn[y * kW + x] && !(full_before.At(x, y) == full_after.At(x, y))) {
          if (missing++ == 0) missing_x = x, missing_y = y;
        }
      }
    }
    EXPECT_EQ(stray, 0) << what << ": " << stray << " px repainted outside "
                        << "the changed controls, the first at (" << stray_x << ", " << stray_y
                        << ")";
    EXPECT_EQ(missing, 0) << what << ": " << missing << " px changed and were not repainted, "
                          << "the first at (" << missing_x << ", " << missing_y << ")";
  }

 private:
  static constexpr int kW = window::kClientWidth, kH = window::kClientHeight;
  static bool Same(const widgets::Rect& a, const widgets::Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
  template <class F>
  static void ForEach(const widgets::Rect& r, F f) {
    const long long x0 = std::max<long long>(0, r.left), y0 = std::max<long long>(0, r.top);
    const long long x1 = std::min<long long>(kW, static_cast<long long>(r.left) + r.width);
    const long long y1 = std::min<long long>(kH, static_cast<long long>(r.top) + r.height);
    for (long long y = y0; y < y1; ++y)
      for (long long x = x0; x < x1; ++x) f(static_cast<int>(x), static_cast<int>(y));
  }
  static void Mark(std::vector<char>& mask, const widgets::Rect& r) {
    ForEach(r, [&](int x, int y) { mask[y * kW + x] = 1; });
  }

  window::TForm1& f_;
  std::vector<State> before_;
  std::vector<widgets::Rect> keys_;
};

TEST_P(MainWindow, APressRepaintsOnlyTheControlsItChanged) {
  // Each case: the keys pressed first, then the one whose repaint is read.
  // 7/12 + 9/12 (9/12 _ 7/12): the answer 16 (2) is right.
  using Keys = std::vector<widgets::PushButton * window::TForm1::*>;
  const bool add = GetParam() == Operation::Addition;
  using F = window::TForm1;
  // An answer of 15 digits runs past the board's right edge; at 40 the
  // denominator, centred under the bar, is past it too.
  const Keys past_the_board(15, &F::SpeedButton33);
  const Keys all_past_the_board(40, &F::SpeedButton33);
  Keys past_and_cleared = past_the_board;
  past_and_cleared.push_back(&F::SpeedButton37);
  const struct {
    const char* what;
    Keys before;
    widgets::PushButton* F::*key;
  } cases[] = {
      {"the first digit", {}, &F::SpeedButton33},
      {"a digit that widens the bar", {&F::SpeedButton33, &F::SpeedButton32}, &F::SpeedButton34},
      {"a digit after ten", Keys(10, &F::SpeedButton33), &F::SpeedButton34},
      {"a digit added past the board", past_the_board, &F::SpeedButton34},
      {"a digit added past the board, the denominator too", all_past_the_board, &F::SpeedButton34},
      {"an answer past the board cleared", past_the_board, &F::SpeedButton37},
      {"a digit after an answer past the board was cleared", past_and_cleared, &F::SpeedButton34},
      {"clearing the answer", {&F::SpeedButton33, &F::SpeedButton32}, &F::SpeedButton37},
      {"a right answer checked",
       add ? Keys{&F::SpeedButton33, &F::SpeedButton32} : Keys{&F::SpeedButton34},
       &F::SpeedButton38},
      {"a wrong answer checked", {&F::SpeedButton33}, &F::SpeedButton38},
      {"a refused leading zero", {}, &F::SpeedButton36},
      {"a new task", {&F::SpeedButton33}, &F::Btn_dal},
      {"a new task after a long answer", past_the_board, &F::Btn_dal},
  };
  for (const auto& c : cases) {
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    t.random.Append({0, 1, 0});
    const widgets::PushButton* last = nullptr;
    for (auto key : c.before) {
      Press(f, *(f.*key));
      last = f.*key;
    }
    ShowPending(f);
    const auto full_before = FullDraw(f);
    RepaintWatch watch(f);
    if (last != nullptr) watch.AllowKey(*last);
    watch.AllowKey(*(f.*c.key));
    ScreenRepaints screen(f);
    Press(f, *(f.*c.key));
    ShowPending(f);
    const std::vector<widgets::Rect> shown = screen.Drawn();
    EXPECT_FALSE(shown.empty()) << c.what;
    watch.Check(shown, full_before, FullDraw(f), c.what);
  }
}

// What the window shows is put together from many small repaints: after
// every press it must be what one full draw gives, however the answer grew,
// shrank, ran past the board or came back.
TEST_P(MainWindow, AfterEveryPressTheWindowShowsWhatAFullDrawDoes) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  t.random.Append({0, 1, 0, 2, 3, 4, 1, 2, 5});
  ShowPending(f);
  using F = window::TForm1;
  std::vector<widgets::PushButton * F::*> keys;
  const auto type = [&](widgets::PushButton* F::*key, int times) {
    for (int i = 0; i < times; ++i) keys.push_back(key);
  };
  type(&F::SpeedButton33, 3);   // 111: wider than the denominator
  type(&F::SpeedButton37, 1);   // cleared
  type(&F::SpeedButton32, 1);   // 6: narrower than the denominator
  type(&F::SpeedButton34, 14);  // 6222...: past the board
  type(&F::SpeedButton37, 1);
  type(&F::SpeedButton34, 1);  // 2: checked, wrong
  type(&F::SpeedButton38, 1);
  type(&F::SpeedButton37, 1);
  type(&F::SpeedButton33, 1);
  type(&F::SpeedButton32, 1);   // 16
  type(&F::SpeedButton38, 1);   // checked
  type(&F::SpeedButton1, 1);    // reduced
  type(&F::Btn_dal, 1);         // a new task
  type(&F::SpeedButton35, 12);  // 333...: past the board again
  type(&F::Btn_dal, 1);         // a new task with the long answer shown
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Press(f, *(f.*keys[i]));
    ShowPending(f);
    const auto shows = WhatTheWindowShows(f);
    const auto full = FullDraw(f);
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < window::kClientHeight; ++y) {
      for (int x = 0; x < window::kClientWidth; ++x) {
        if (!(shows.At(x, y) == full.At(x, y)) && differ++ == 0) first_x = x, first_y = y;
      }
    }
    EXPECT_EQ(differ, 0) << "after press " << i + 1 << ": the first at (" << first_x << ", "
                         << first_y << ")";
  }
}

// Mouse only: no key a pupil may press does anything, and no button takes
// the keyboard's focus.
TEST_P(MainWindow, KeysDoNothing) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const std::vector<std::string> before = AllCaptions(f);
  PressEveryKey(f);
  EXPECT_TRUE(f.Shown());
  EXPECT_EQ(AllCaptions(f), before);
  EXPECT_FALSE(KeyFocusOnAControl(f));
}

TEST_P(MainWindow, APressCountsOnlyWhenItBeginsAndEndsOnTheButton) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const widgets::Rect five = OnScreen(*f.SpeedButton31), six = OnScreen(*f.SpeedButton32);
  const int x = five.left + five.width / 2, y = five.top + five.height / 2;
  const int ox = six.left + six.width / 2, oy = six.top + six.height / 2;

  PointerDown(f, x, y);  // press on "5", release on "6"
  PointerMove(f, ox, oy);
  PointerUp(f, ox, oy);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");

  PointerDown(f, 2, 2);  // press outside, release on "5"
  PointerMove(f, x, y);
  PointerUp(f, x, y);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");

  PointerDown(f, x, y);  // leave while held and come back
  PointerMove(f, ox, oy);
  EXPECT_FALSE(f.SpeedButton31->IsDown());
  PointerMove(f, x, y);
  EXPECT_TRUE(f.SpeedButton31->IsDown());
  PointerUp(f, x, y);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "5");

  PointerDown(f, x, y);  // a quick double click enters the digit twice
  PointerUp(f, x, y);
  PointerDown(f, x, y, 1);
  PointerUp(f, x, y);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "555");

  // The keypad's box takes a press on its frame: nothing under it runs.
  const widgets::Rect& pad = f.GB_01->Bounds();
  PointerDown(f, kBoxX + pad.left + 2, kBoxY + pad.top + pad.height - 3);
  PointerUp(f, kBoxX + pad.left + 2, kBoxY + pad.top + pad.height - 3);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "555");
}

// A repaint draws only the controls that meet its rectangle, and a group
// box's title only where they reach it: repaints in small tiles, over a
// window spoiled black, must still leave what one full draw does.
TEST_P(MainWindow, TiledRepaintsAddUpToAFullDraw) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  // Two digits, a check (its verdict shows), one more digit.
  for (const widgets::PushButton* key :
       {f.SpeedButton33, f.SpeedButton32, f.SpeedButton38, f.SpeedButton34}) {
    Press(f, *key);
  }
  ShowPending(f);
  const auto full = FullDraw(f);
  const int w = window::kClientWidth, h = window::kClientHeight;
  SpoilWhatTheWindowShows(f);
  ASSERT_EQ(WhatTheWindowShows(f).Count(0, 0, w, h, {0, 0, 0}), w * h)
      << "the window was not spoiled";
  for (int y = 0; y < h; y += 37) {
    for (int x = 0; x < w; x += 53) {
      RepaintArea(f, {x, y, std::min(53, w - x), std::min(37, h - y)});
    }
  }
  const auto tiled = WhatTheWindowShows(f);
  int differ = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!(tiled.At(x, y) == full.At(x, y)) && differ++ == 0) first_x = x, first_y = y;
    }
  }
  EXPECT_EQ(differ, 0) << "the first at (" << first_x << ", " << first_y << ")";
}

TEST_P(MainWindow, FirstFrameShownWholeInOneRepaint) {
  ScriptedRandom random(WorkedExampleDraws(GetParam()));
  exercise::Exercise drill(GetParam(), random);
  window::TForm1 form(drill, widgets::ScreenTextMetrics());
  const std::unique_ptr<ScreenRepaints> screen = ShowWatched(form);
  // The picture is ready by the time the window can show anything.
  EXPECT_NE(DecodedPicture(*form.Image1), 0u);
  ShowPending(form);
  const std::vector<widgets::Rect> shown = screen->Drawn();
  // The first repaint is the whole client area at once; a window system may
  // repaint parts again as the window appears (Wine, on X's Expose).
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].left, 0);
  EXPECT_EQ(shown[0].top, 0);
  EXPECT_EQ(shown[0].width, window::kClientWidth);
  EXPECT_EQ(shown[0].height, window::kClientHeight);
  form.Close();
}

TEST_P(MainWindow, TooLargeAnswerQuotesTheDigits) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  for (const widgets::PushButton* key :
       {f.SpeedButton34, f.SpeedButton33, f.SpeedButton30, f.SpeedButton27, f.SpeedButton30,
        f.SpeedButton28, f.SpeedButton35, f.SpeedButton32, f.SpeedButton30, f.SpeedButton28}) {
    Press(f, *key);
  }
  ASSERT_EQ(f.Lbl_ch5->model().Caption(), "2147483648");
  ErrorBoxView seen;
  const int boxes = WithErrorBoxes([&] { Press(f, *f.SpeedButton38); },
                                   [&](const ErrorBoxView& box) { seen = box; });
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(seen.text, "'2147483648' is not a valid integer value.");
  EXPECT_EQ(seen.caption, widgets::Application::Instance().Title());
  EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "2147483648");
}

// Answers far longer than the window: a 100,000-digit answer is 2.4 million
// px wide, past what X's 16-bit coordinates and GDI's text extents carry.
class LongAnswer : public ::testing::Test {
 protected:
  void SetUp() override { OpenDisplayOnce(); }

  // The answer grows to `digits` digits ("123456789" over and over), the
  // last one typed by a real press, as the pupil would.
  static void TypeAnswer(TestWindow& t, std::size_t digits) {
    window::TForm1& f = t.form;
    Press(f, *f.SpeedButton37);
    while (t.drill.AnswerNumerator().size() + 1 < digits) {
      t.drill.AppendDigit(static_cast<char>('1' + t.drill.AnswerNumerator().size() % 9));
    }
    window::ShowAnswerAfterDigit(f.Line(), t.drill.AnswerNumerator());
    const widgets::PushButton* keys[] = {f.SpeedButton33, f.SpeedButton34, f.SpeedButton35,
                                         f.SpeedButton30, f.SpeedButton31, f.SpeedButton32,
                                         f.SpeedButton27, f.SpeedButton28, f.SpeedButton29};
    Press(f, *keys[t.drill.AnswerNumerator().size() % 9]);
    ASSERT_EQ(f.Lbl_ch5->model().Caption().size(), digits);
  }
};

TEST_F(LongAnswer, ErrorBoxFitsTheScreenAndCanBeAnswered) {
  const std::string end = "' is not a valid integer value.";
  const std::string ellipsis = "\xE2\x80\xA6";
  // The text without its line breaks and spaces (a break takes a space's
  // place).
  const auto unwrapped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c != '\n' && c != ' ') out += c;
    }
    return out;
  };
  for (std::size_t digits : {11u, 2000u, 100000u}) {
    SCOPED_TRACE(testing::Message() << digits << " digits");
    TestWindow t(Operation::Addition, WorkedExampleDraws(Operation::Addition));
    window::TForm1& f = t.form;
    TypeAnswer(t, digits);
    const std::string message = "'" + f.Lbl_ch5->model().Caption() + end;
    const int boxes = WithErrorBoxes(
        [&] { Press(f, *f.SpeedButton38); },
        [&](const ErrorBoxView& box) {
          const widgets::Rect& b = box.bounds;
          const widgets::Rect& work = box.work_area;
          EXPECT_GE(b.left, work.left);
          EXPECT_GE(b.top, work.top);
          EXPECT_LE(b.right(), work.right());
          EXPECT_LE(b.top + b.height, work.top + work.height);
          const std::string joined = unwrapped(box.text);
          if (digits == 11u) {
            // A message that fits stands as it is, on one line.
            EXPECT_EQ(box.text, message);
          } else {
            // From its beginning to its end, wrapped; its middle
            // left out only where it cannot fit.
            EXPECT_EQ(joined.rfind("'123456789", 0), 0u);
            EXPECT_EQ(box.text.substr(box.text.size() - 14), "integer value.");
            if (joined.find(ellipsis) == std::string::npos) {
              EXPECT_NE(digits, 100000u) << "a message taller than any screen was not shortened";
              EXPECT_EQ(joined, unwrapped(message));
            } else {
              EXPECT_LT(joined.size(), unwrapped(message).size());
            }
          }
        });
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(f.StayOnTop());
    EXPECT_EQ(f.Lbl_osh->model().Caption(), "0");
  }
}

TEST_F(LongAnswer, NumeratorAndBarShowAsForAShortOne) {
  TestWindow t(Operation::Addition, WorkedExampleDraws(Operation::Addition));
  window::TForm1& f = t.form;
  // 15 digits already run past the box's edge: what shows of any longer
  // answer with the same first digits must be the same, to the pixel.
  TypeAnswer(t, 15);
  const Snapshot short_answer(f);
  const int digit = widgets::ScreenTextMetrics().TextWidth({"Times New Roman", 48}, "1");
  for (std::size_t digits : {2000u, 100000u}) {
    SCOPED_TRACE(testing::Message() << digits << " digits");
    TypeAnswer(t, digits);
    const window::ExerciseLine& l = f.Line();
    EXPECT_EQ(l.Lbl_ch5.Width(), static_cast<int>(digits) * digit);
    EXPECT_EQ(l.Shape5.Width(), l.Lbl_ch5.Width());
    EXPECT_EQ(l.Lbl_zn5.Width(), l.Lbl_ch5.Width());
    EXPECT_EQ(l.Lbl_ch5.Left(), l.Shape5.Left());

    const Snapshot shot(f);
    // The numerator's rows (above the denominator's label) and the bar's.
    const int top = kBoxY + l.Lbl_ch5.Top(), bottom = kBoxY + l.Lbl_zn5.Top();
    const int bar = kBoxY + l.Shape5.Top();
    int differing = 0;
    for (int y : {bar, bar + 1})
      for (int x = 0; x < window::kClientWidth; ++x) {
        const Snapshot::Rgb a = shot.At(x, y), b = short_answer.At(x, y);
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < window::kClientWidth; ++x) {
        const Snapshot::Rgb a = shot.At(x, y), b = short_answer.At(x, y);
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differing, 0);
    // And it is there at all: digit ink, and a bar from its left edge on.
    const int left = kBoxX + l.Shape5.Left();
    EXPECT_GT(shot.Count(left, top, 200, bottom - top, {0, 0, 0}), 300);
    EXPECT_EQ(shot.Count(left, bar, 200, 2, {0, 0, 0}), 400);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ScaledWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) { return Name(info.param); });

}  // namespace window_test_cases
