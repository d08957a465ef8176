// Random presses of the window's buttons, checked after every press against
// an independent account of what the drill must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "integer_text.h"
#include "window_fixture.h"

using exercise::Operation;

namespace {

// The drill's own tasks, from a fixed seed so a failure can be replayed.
class SeededRandom : public exercise::RandomSource {
 public:
  explicit SeededRandom(unsigned seed) : engine_(seed) {}
  void Seed() override {}
  int Draw() override { return std::uniform_int_distribution<int>(0, 23)(engine_); }

 private:
  std::mt19937 engine_;
};

struct Expected {
  std::int64_t tasks = 1;
  std::int64_t errors = 0;
};

int Wider(const widgets::LabelModel& a, const widgets::LabelModel& b) {
  return std::max(a.Width(), b.Width());
}

class RandomPresses : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override { OpenDisplayOnce(); }
};

}  // namespace

TEST_P(RandomPresses, KeepEveryRule) {
  const Operation op = GetParam();
  const unsigned seed = op == Operation::Addition ? 20261221u : 1221u;
  SCOPED_TRACE(testing::Message() << "seed " << seed);

  SeededRandom tasks(seed);
  exercise::Exercise drill(op, tasks);
  window::TForm1 f(drill, widgets::ScreenTextMetrics());
  widgets::Application::Instance().SetMainForm(&f);
  f.ShowMain();

  int boxes = 0;
  std::string box_text;

  // Digits weighted up, so long answers and every fit case come up often.
  std::vector<widgets::PushButton*> keys = {
      f.Btn_dal,       f.SpeedButton2,  f.SpeedButton37, f.SpeedButton38, f.SpeedButton1,
      f.SpeedButton27, f.SpeedButton28, f.SpeedButton29, f.SpeedButton30, f.SpeedButton31,
      f.SpeedButton32, f.SpeedButton33, f.SpeedButton34, f.SpeedButton35, f.SpeedButton36};
  std::vector<double> weights = {1, 0.2, 1, 2, 1.5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3};
  std::mt19937 presses(seed + 1);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

  Expected want;
  const window::ExerciseLine& l = f.Line();
  for (int i = 0; i < kRandomPresses; ++i) {
    widgets::PushButton* key = keys[pick(presses)];

    // What the press must do to the counters, worked out before it runs.
    const std::string typed = f.Lbl_ch5->model().Caption();
    const std::string shown = f.Lbl_zn5->model().Caption();
    bool expect_box = false;
    if (key == f.Btn_dal) ++want.tasks;
    if (key == f.SpeedButton2) want = Expected{};
    if (key == f.SpeedButton38 || key == f.SpeedButton1) {
      const auto n = exercise::StrToInt(typed);
      expect_box = !n.ok();
      if (key == f.SpeedButton38 && n.ok()) {
        const exercise::Task& t = drill.task();
        const std::int64_t e = op == Operation::Addition ? t.Ch1 + t.Ch2 : t.Ch1 - t.Ch2;
        if (std::int64_t{*n.value} * t.Zn1 != e * std::stoll(shown)) ++want.errors;
      }
    }

    const int seen = WithErrorBoxes([&] { Press(f, *key); },
                                    [&](const ErrorBoxView& box) { box_text = box.text; });
    boxes += seen;

    ASSERT_EQ(seen, expect_box ? 1 : 0) << "press " << i;
    if (expect_box && typed.size() <= 20) {
      // A long answer's message is wrapped or shortened to fit the screen.
      ASSERT_EQ(box_text, "'" + typed + "' is not a valid integer value.");
    }
    const std::string& answer = f.Lbl_ch5->model().Caption();
    ASSERT_TRUE(answer.empty() || answer[0] != '0') << "press " << i << ": " << answer;
    ASSERT_EQ(answer, drill.AnswerNumerator()) << "press " << i;
    ASSERT_EQ(f.Lbl_zad->model().Caption(), exercise::IntToStr(want.tasks)) << "press " << i;
    ASSERT_EQ(f.Lbl_osh->model().Caption(), exercise::IntToStr(want.errors)) << "press " << i;

    // Every bar is exactly as wide as the wider of its labels; an empty
    // answer numerator shows nothing and does not count.
    ASSERT_EQ(l.Shape1.Width(), Wider(l.Lbl_ch1, l.Lbl_zn1)) << "press " << i;
    ASSERT_EQ(l.Lbl_ch1.Width(), l.Lbl_zn1.Width()) << "press " << i;
    ASSERT_EQ(l.Shape2.Width(), Wider(l.Lbl_ch2, l.Lbl_zn2)) << "press " << i;
    ASSERT_EQ(l.Lbl_ch2.Width(), l.Lbl_zn2.Width()) << "press " << i;
    ASSERT_EQ(l.Shape3.Width(), l.Lbl_zn3.Width()) << "press " << i;
    ASSERT_EQ(l.Shape3.Width(), l.Lbl_ch4.Left() + l.Lbl_ch4.Width() - l.Lbl_ch3.Left());
    const int numerator = answer.empty() ? 0 : l.Lbl_ch5.Width();
    ASSERT_EQ(l.Shape5.Width(), std::max(numerator, l.Lbl_zn5.Width())) << "press " << i;
    ASSERT_EQ(l.Lbl_ch5.Left(), l.Shape5.Left()) << "press " << i;
    ASSERT_EQ(l.Lbl_zn5.Left(), l.Shape5.Left()) << "press " << i;
    ASSERT_EQ(l.Lbl_ch1.Left(), 190);
    ASSERT_EQ(l.Lbl_ch3.Left(), 390);
  }
  widgets::Application::Instance().SetMainForm(nullptr);
  f.Close();
  EXPECT_GT(boxes, 0);  // the error path was exercised too
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RandomPresses,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) {
                           return info.param == Operation::Addition ? "addition" : "subtraction";
                         });
