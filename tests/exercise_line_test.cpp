// The exercise line's layout with the widths of the form's fonts fixed, so
// every left edge and width is known to the pixel without a display.
#include "exercise_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "designed_line.h"
#include "fixed_metrics.h"

using exercise::Task;
using widgets::LabelModel;
using widgets::ShapeModel;

namespace {

const FixedMetrics kMetrics;
// The line as the form designs it, measured with the fixed widths.
struct Line : DesignedLineModels {
  explicit Line(const char* sign)
      : DesignedLineModels(kMetrics, std::string(sign) == "+" ? exercise::Operation::Addition
                                                              : exercise::Operation::Subtraction) {}
};

void ExpectAt(const widgets::ControlModel& c, int left, int width, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(c.Left(), left);
  EXPECT_EQ(c.Width(), width);
}

}  // namespace

TEST(ShowTask, WorkedExampleOfAddition) {
  Line l("+");
  window::ShowTask(l.line, Task{7, 12, 9, 12}, "+");
  ExpectAt(l.bar1, 190, 48, "Shape1");
  ExpectAt(l.ch1, 190, 48, "Lbl_ch1");
  ExpectAt(l.zn1, 190, 48, "Lbl_zn1");
  EXPECT_EQ(l.pl1.Left(), 248);
  ExpectAt(l.bar2, 285, 48, "Shape2");
  ExpectAt(l.ch2, 285, 48, "Lbl_ch2");
  ExpectAt(l.zn2, 285, 48, "Lbl_zn2");
  EXPECT_EQ(l.r1.Left(), 343);
  ExpectAt(l.ch3, 390, 24, "Lbl_ch3");
  ExpectAt(l.pl2, 424, 27, "Lbl_pl2");
  ExpectAt(l.ch4, 461, 24, "Lbl_ch4");
  ExpectAt(l.bar3, 390, 95, "Shape3");
  ExpectAt(l.zn3, 390, 95, "Lbl_zn3");
  ExpectAt(l.r2, 495, 27, "Lbl_r2");
  ExpectAt(l.bar5, 532, 48, "Shape5");
  ExpectAt(l.zn5, 532, 48, "Lbl_zn5");
  EXPECT_EQ(l.ch5.Left(), 532);

  EXPECT_EQ(l.ch3.Caption(), "7");
  EXPECT_EQ(l.pl2.Caption(), "+");
  EXPECT_EQ(l.ch4.Caption(), "9");
  EXPECT_EQ(l.zn3.Caption(), "12");
  EXPECT_EQ(l.r2.Caption(), "=");
  EXPECT_EQ(l.ch5.Caption(), "");
  EXPECT_EQ(l.zn5.Caption(), "12");
  // The task fractions end with both labels fixed.
  EXPECT_FALSE(l.ch1.AutoSize());
  EXPECT_FALSE(l.zn1.AutoSize());
  EXPECT_FALSE(l.ch2.AutoSize());
  EXPECT_FALSE(l.zn2.AutoSize());
}

TEST(ShowTask, WorkedExampleOfSubtraction) {
  Line l("_");
  window::ShowTask(l.line, Task{9, 12, 7, 12}, "_");
  EXPECT_EQ(l.pl1.Left(), 248);
  EXPECT_EQ(l.pl1.Width(), 24);
  ExpectAt(l.bar2, 282, 48, "Shape2");
  EXPECT_EQ(l.r1.Left(), 340);
  ExpectAt(l.pl2, 424, 24, "Lbl_pl2");
  ExpectAt(l.ch4, 458, 24, "Lbl_ch4");
  ExpectAt(l.bar3, 390, 92, "Shape3");
  ExpectAt(l.r2, 492, 27, "Lbl_r2");
  ExpectAt(l.bar5, 529, 48, "Shape5");
  EXPECT_EQ(l.pl2.Caption(), "_");
}

TEST(ShowTask, FractionWidths) {
  struct Row {
    const char* name;
    Task task;
    int bar1, ch1, zn1;  // widths of the first fraction
    int pl1;             // left edge of the sign after it
    int bar3, r2, bar5;
  };
  const Row rows[] = {
      {"one digit over two", {7, 12, 9, 12}, 48, 48, 48, 248, 95, 495, 48},
      {"two digits over one", {12, 5, 3, 5}, 48, 48, 48, 248, 119, 519, 24},
      {"equal widths, two digits", {13, 12, 11, 12}, 48, 48, 48, 248, 143, 543, 48},
      {"equal widths, one digit", {5, 7, 3, 7}, 24, 24, 24, 224, 95, 495, 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Line l("+");
    window::ShowTask(l.line, row.task, "+");
    EXPECT_EQ(l.bar1.Width(), row.bar1);
    EXPECT_EQ(l.ch1.Width(), row.ch1);
    EXPECT_EQ(l.zn1.Width(), row.zn1);
    EXPECT_EQ(l.pl1.Left(), row.pl1);
    // The worked step always starts at its anchor, whatever came before.
    EXPECT_EQ(l.ch3.Left(), 390);
    EXPECT_EQ(l.bar3.Left(), 390);
    EXPECT_EQ(l.bar3.Width(), l.ch4.Left() + l.ch4.Width() - l.ch3.Left());
    EXPECT_EQ(l.bar3.Width(), row.bar3);
    EXPECT_EQ(l.r2.Left(), row.r2);
    EXPECT_EQ(l.bar5.Width(), row.bar5);
    EXPECT_EQ(l.bar5.Width(), l.zn5.Width());
  }
}

TEST(ShowTask, SameCaptionsAgainStillEndWithNaturalWidths) {
  Line l("+");
  window::ShowTask(l.line, Task{7, 12, 9, 12}, "+");
  window::ShowTask(l.line, Task{7, 12, 9, 12}, "+");
  ExpectAt(l.ch1, 190, 48, "Lbl_ch1");
  ExpectAt(l.ch3, 390, 24, "Lbl_ch3");
  ExpectAt(l.bar3, 390, 95, "Shape3");
  // A one-digit task after a two-digit one shrinks back.
  window::ShowTask(l.line, Task{5, 7, 3, 7}, "+");
  ExpectAt(l.ch1, 190, 24, "Lbl_ch1 after shrinking");
  ExpectAt(l.zn3, 390, 95, "Lbl_zn3 after shrinking");
  ExpectAt(l.bar2, 261, 24, "Shape2 after shrinking");
}

TEST(AnswerFraction, DigitsClearAndReduction) {
  // Steps on the answer of 7/12 + 9/12, answer fraction at 532 over "12".
  struct Step {
    const char* name;
    char action;  // 'd' digit text, 'c' clear, 'r' reduce to (num, den)
    const char* num;
    const char* den;
    int bar, ch5, zn5;
    bool ch5_auto, zn5_auto;
  };
  const Step steps[] = {
      {"one digit: narrower, stretched to the bar", 'd', "1", "12", 48, 48, 48, false, true},
      {"equal widths: denominator fixed", 'd', "16", "12", 48, 48, 48, true, false},
      {"wider numerator widens bar and denominator", 'd', "163", "12", 72, 72, 72, true, false},
      {"clear leaves the bar wide", 'c', "", "12", 72, 12, 72, true, false},
      {"digit after clear refits", 'd', "8", "12", 48, 48, 48, false, true},
      {"reduction to one digit over one: numerator fixed", 'r', "2", "3", 24, 24, 24, false, true},
      {"digit after reduction appends", 'd', "23", "3", 48, 48, 48, true, false},
      {"reduction with a wider numerator", 'r', "23", "3", 48, 48, 48, true, false},
      {"reduction with a wider denominator", 'r', "1", "12", 48, 48, 48, false, true},
  };
  Line l("+");
  window::ShowTask(l.line, Task{7, 12, 9, 12}, "+");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.action == 'd') window::ShowAnswerAfterDigit(l.line, s.num);
    if (s.action == 'c') window::ShowAnswerCleared(l.line);
    if (s.action == 'r') window::ShowAnswerAfterReduction(l.line, s.num, s.den);
    EXPECT_EQ(l.ch5.Caption(), s.num);
    EXPECT_EQ(l.zn5.Caption(), s.den);
    EXPECT_EQ(l.bar5.Width(), s.bar);
    EXPECT_EQ(l.ch5.Width(), s.ch5);
    EXPECT_EQ(l.zn5.Width(), s.zn5);
    EXPECT_EQ(l.ch5.AutoSize(), s.ch5_auto);
    EXPECT_EQ(l.zn5.AutoSize(), s.zn5_auto);
    // The fraction never moves: it grows to the right.
    EXPECT_EQ(l.bar5.Left(), 532);
    EXPECT_EQ(l.ch5.Left(), 532);
    EXPECT_EQ(l.zn5.Left(), 532);
  }
}

TEST(AnswerFraction, NewTaskAfterAWideAnswerFitsTheDenominatorAgain) {
  Line l("+");
  window::ShowTask(l.line, Task{7, 12, 9, 12}, "+");
  window::ShowAnswerAfterDigit(l.line, "12345");
  window::ShowTask(l.line, Task{5, 7, 3, 7}, "+");
  EXPECT_EQ(l.zn5.Caption(), "7");
  EXPECT_EQ(l.bar5.Width(), 24);
  EXPECT_EQ(l.zn5.Width(), 24);
  EXPECT_EQ(l.ch5.Caption(), "");
  EXPECT_EQ(l.ch5.Left(), l.bar5.Left());
}

TEST(FitFractionBar, TieGoesToTheNamedLabel) {
  for (bool fix_numerator : {false, true}) {
    SCOPED_TRACE(fix_numerator ? "numerator named" : "denominator named");
    const widgets::FontSpec font{"Times New Roman", 48};
    LabelModel num(kMetrics, {0, 48, 48, 55}, font, widgets::Align::Center, true, true, "12");
    LabelModel den(kMetrics, {0, 96, 48, 55}, font, widgets::Align::Center, true, true, "12");
    ShapeModel bar({0, 98, 0, 2}, ShapeModel::Kind::Bar);
    window::FitFractionBar(num, den, bar, fix_numerator ? num : den);
    EXPECT_EQ(bar.Width(), 48);
    EXPECT_EQ(num.AutoSize(), !fix_numerator);
    EXPECT_EQ(den.AutoSize(), fix_numerator);
  }
}

namespace {

// The worked example's metrics, growing linearly with the font's height (48
// px in the design): what a scaled font measures, to the nearest pixel.
class ScalingMetrics : public widgets::TextMetrics {
 public:
  int TextWidth(const widgets::FontSpec& font, const std::string& text) const override {
    const widgets::FontSpec design{font.face, 48};
    return (fixed_.TextWidth(design, text) * font.pixels + 24) / 48;
  }
  int LineHeight(const widgets::FontSpec& font) const override {
    return (55 * font.pixels + 24) / 48;
  }

 private:
  FixedMetrics fixed_;
};

std::vector<widgets::Rect> Rects(const DesignedLineModels& l) {
  std::vector<widgets::Rect> out;
  for (const widgets::ControlModel* c : std::initializer_list<const widgets::ControlModel*>{
           &l.ch1, &l.zn1, &l.bar1, &l.pl1, &l.ch2, &l.zn2, &l.bar2, &l.r1, &l.ch3, &l.pl2, &l.ch4,
           &l.bar3, &l.zn3, &l.r2, &l.ch5, &l.bar5, &l.zn5}) {
    out.push_back(c->Bounds());
  }
  return out;
}

// The line through a task, an answer typed, cleared, typed again and reduced.
std::vector<std::vector<widgets::Rect>> Walk(exercise::Operation op, widgets::Scale s) {
  const ScalingMetrics metrics;
  DesignedLineModels l(metrics, op, s);
  const bool add = op == exercise::Operation::Addition;
  const std::string sign = add ? "+" : "_";
  std::vector<std::vector<widgets::Rect>> states;
  window::ShowTask(l.line, add ? Task{7, 12, 9, 12} : Task{9, 12, 7, 12}, sign);
  states.push_back(Rects(l));
  window::ShowAnswerAfterDigit(l.line, "1");
  states.push_back(Rects(l));
  window::ShowAnswerAfterDigit(l.line, add ? "16" : "2");
  states.push_back(Rects(l));
  window::ShowAnswerAfterDigit(l.line, add ? "160" : "20");
  states.push_back(Rects(l));
  window::ShowAnswerCleared(l.line);
  states.push_back(Rects(l));
  window::ShowAnswerAfterReduction(l.line, add ? "4" : "1", add ? "3" : "6");
  states.push_back(Rects(l));
  window::ShowTask(l.line, Task{13, 14, 1, 14}, sign);
  states.push_back(Rects(l));
  // The line's own rules hold at every scale: each bar as wide as the wider
  // of its labels, both labels on it, the signs one gap after what precedes.
  EXPECT_EQ(l.bar1.Width(), std::max(l.ch1.Width(), l.zn1.Width()));
  EXPECT_EQ(l.ch1.Left(), l.bar1.Left());
  EXPECT_EQ(l.pl1.Left(), l.bar1.Left() + l.bar1.Width() + l.line.gap);
  EXPECT_EQ(l.bar2.Left(), l.pl1.Left() + l.pl1.Width() + l.line.gap);
  EXPECT_EQ(l.r1.Left(), l.bar2.Left() + l.bar2.Width() + l.line.gap);
  EXPECT_EQ(l.bar3.Width(), l.ch4.Left() + l.ch4.Width() - l.ch3.Left());
  EXPECT_EQ(l.r2.Left(), l.bar3.Left() + l.bar3.Width() + l.line.gap);
  EXPECT_EQ(l.bar5.Left(), l.r2.Left() + l.r2.Width() + l.line.gap);
  EXPECT_EQ(l.bar5.Width(), l.zn5.Width());
  return states;
}

}  // namespace

TEST(ScaledLine, TheDesignLineScaled) {
  struct Row {
    const char* name;
    int quarters;
    int slack;  // px off s times the 1x value at most
  };
  // At 2 every value doubles exactly. At 1.25 and 1.5 every value is rounded
  // on its own, gaps included, and a control's left edge adds up the roundings
  // of the widths and gaps before it on the line: the answer fraction, after
  // four gaps and four texts, lands up to 3 px from s times its 1x place.
  const Row rows[] = {{"1.25", 5, 3}, {"1.5", 6, 3}, {"2", 8, 0}};
  for (exercise::Operation op : {exercise::Operation::Addition, exercise::Operation::Subtraction}) {
    const auto one = Walk(op, widgets::Scale{});
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message()
                   << row.name << (op == exercise::Operation::Addition ? " +" : " -"));
      const auto scaled = Walk(op, widgets::Scale::FromQuarters(row.quarters));
      ASSERT_EQ(scaled.size(), one.size());
      for (std::size_t state = 0; state < one.size(); ++state) {
        for (std::size_t c = 0; c < one[state].size(); ++c) {
          SCOPED_TRACE(testing::Message() << "state " << state << ", control " << c);
          const widgets::Rect& a = one[state][c];
          const widgets::Rect& b = scaled[state][c];
          const auto near = [&](int at_one, int at_s) {
            EXPECT_LE(std::abs(at_s * 4 - at_one * row.quarters), 4 * row.slack)
                << at_one << " at 1x, " << at_s << " at " << row.name;
          };
          near(a.left, b.left);
          near(a.top, b.top);
          near(a.width, b.width);
          near(a.height, b.height);
        }
      }
    }
  }
}
