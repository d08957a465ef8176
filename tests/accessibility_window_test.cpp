// The real main window's accessibility tree, in process: what a screen
// reader finds, in which order, where, and a task done through it alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "window_fixture.h"

using exercise::Operation;
using widgets::AccessibleRole;
using widgets::AccessibleTree;

namespace {

// The layout's worked example: 7/12 + 9/12, and 9/12 - 7/12.
std::vector<int> WorkedExampleDraws(Operation op) {
  return op == Operation::Addition ? std::vector<int>{5, 10, 7} : std::vector<int>{7, 5, 10};
}

class AccessibleWindow : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override { OpenDisplayOnce(); }
};

// The node named `name` among `parent`'s children.
AccessibleTree::Node Child(const AccessibleTree& tree, AccessibleTree::Node parent,
                           const std::string& name) {
  for (AccessibleTree::Node n : tree.Children(parent)) {
    if (tree.Name(n) == name) return n;
  }
  ADD_FAILURE() << "no child named " << name;
  return AccessibleTree::kNone;
}

struct Nodes {
  explicit Nodes(const AccessibleTree& t)
      : box(t.Children(0).at(0)),
        task(t.Children(box).at(1)),
        answer(t.Children(box).at(2)),
        keypad(t.Children(box).at(3)) {}
  AccessibleTree::Node box, task, answer, keypad;
};

std::string TaskSpoken(Operation op) {
  return op == Operation::Addition ? "7 дробь 12 плюс 9 дробь 12 равно 7 плюс 9, дробь 12, равно"
                                   : "9 дробь 12 минус 7 дробь 12 равно 9 минус 7, дробь 12, равно";
}

}  // namespace

TEST_P(AccessibleWindow, EveryObjectInReadingOrder) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  const AccessibleTree& tree = t.form.Accessible();
  struct Row {
    AccessibleRole role;
    int depth;  // 0: the window
    std::string name;
    std::string description;
  };
  const std::vector<Row> expected = {
      {AccessibleRole::Window, 0, "Обыкновенные дроби", ""},
      {AccessibleRole::Panel, 1,
       add ? "Сложение дробей с одинаковыми знаменателями"
           : "Вычитание дробей с одинаковыми знаменателями",
       ""},
      {AccessibleRole::Image, 2, "рисунок", "мальчик пишет на доске большим карандашом"},
      {AccessibleRole::Label, 2, TaskSpoken(GetParam()), ""},
      {AccessibleRole::Label, 2, "ответ: пусто дробь 12", ""},
      {AccessibleRole::Panel, 2, add ? "сумма" : "разность", ""},
      {AccessibleRole::Label, 3, "", ""},  // the verdict, empty until a check
      {AccessibleRole::PushButton, 3, "5", ""},
      {AccessibleRole::PushButton, 3, "6", ""},
      {AccessibleRole::PushButton, 3, "7", ""},
      {AccessibleRole::PushButton, 3, "8", ""},
      {AccessibleRole::PushButton, 3, "9", ""},
      {AccessibleRole::PushButton, 3, "0", ""},
      {AccessibleRole::PushButton, 3, "1", ""},
      {AccessibleRole::PushButton, 3, "2", ""},
      {AccessibleRole::PushButton, 3, "3", ""},
      {AccessibleRole::PushButton, 3, "4", ""},
      {AccessibleRole::PushButton, 3, "стереть ответ", ""},
      {AccessibleRole::PushButton, 3, "проверка", ""},
      {AccessibleRole::PushButton, 2, "сократить", ""},
      {AccessibleRole::Label, 2, "задания: 1", ""},
      {AccessibleRole::Label, 2, "ошибки: 0", ""},
      {AccessibleRole::PushButton, 2, "Далее", ""},
      {AccessibleRole::PushButton, 2, "Сброс", ""},
      {AccessibleRole::PushButton, 2, "Закрыть", ""},
  };
  // Depth first, children in order: the order a reader's review cursor takes.
  std::vector<std::pair<AccessibleTree::Node, int>> walk;
  std::vector<std::pair<AccessibleTree::Node, int>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    walk.emplace_back(node, depth);
    const std::vector<AccessibleTree::Node>& kids = tree.Children(node);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
  ASSERT_EQ(walk.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const AccessibleTree::Node n = walk[i].first;
    EXPECT_EQ(tree.Role(n), expected[i].role);
    EXPECT_EQ(walk[i].second, expected[i].depth);
    EXPECT_EQ(tree.Name(n), expected[i].name);
    EXPECT_EQ(tree.Description(n), expected[i].description);
    // Push buttons, and only they, can be pressed.
    EXPECT_EQ(tree.HasAction(n), expected[i].role == AccessibleRole::PushButton);
  }
  EXPECT_EQ(tree.Language(), "ru");
}

TEST_P(AccessibleWindow, BoundsAreWhereTheControlsAre) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  const widgets::Scale s = f.WindowScale();
  // The run on a dense screen says which scale the window must take there.
  if (const char* quarters = std::getenv("FRACTIONS_TEST_SCALE_QUARTERS")) {
    EXPECT_EQ(s.Quarters(), std::atoi(quarters));
  }
  const auto same = [](const widgets::Rect& a, const widgets::Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  };
  const widgets::Rect client = ClientArea(f);
  EXPECT_TRUE(same(tree.Bounds(0), client));
  EXPECT_TRUE(same(tree.Bounds(tree.Children(n.box).at(0)), OnScreen(*f.Image1)));
  EXPECT_TRUE(same(tree.Bounds(tree.Children(n.keypad).at(0)), OnScreen(*f.Nod_ver)));
  // The key "1": at 30, 61 in the keypad, which is at 445, 180 in the outer
  // box at 8, 8; every edge doubled at 200 %.
  const widgets::Rect one = tree.Bounds(Child(tree, n.keypad, "1"));
  if (s.IsOne()) {
    EXPECT_TRUE(same(one, {483, 249, 23, 20}));
  } else if (s.Quarters() == 8) {
    EXPECT_TRUE(same(one, {966, 498, 46, 40}));
  } else {
    EXPECT_TRUE(same(one, widgets::ScaleRect({483, 249, 23, 20}, s)));
  }
  // The task spans the first fraction to the second equals sign, the
  // answer its own fraction.
  const widgets::Rect task = tree.Bounds(n.task), answer = tree.Bounds(n.answer);
  const widgets::Rect first = OnScreen(*f.Lbl_ch1);
  EXPECT_EQ(task.left, first.left);
  EXPECT_EQ(task.right(), OnScreen(*f.Lbl_r2).right());
  EXPECT_LE(task.top, first.top);
  EXPECT_EQ(answer.left, OnScreen(*f.Lbl_zn5).left);
  EXPECT_EQ(answer.right(), OnScreen(*f.Lbl_zn5).right());
  EXPECT_LE(answer.top, OnScreen(*f.Lbl_zn5).top);
  EXPECT_GE(answer.top + answer.height, OnScreen(*f.Lbl_zn5).top + OnScreen(*f.Lbl_zn5).height);
}

TEST_P(AccessibleWindow, ATaskDoneThroughTheTreeAlone) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  const AccessibleTree::Node verdict = tree.Children(n.keypad).at(0);
  EXPECT_TRUE(tree.Announced(verdict));
  const AccessibleTree::Node errors = Child(tree, n.box, "ошибки: 0");
  std::vector<std::pair<AccessibleTree::Node, AccessibleTree::Change>> heard;
  tree.SetListener(
      [&](AccessibleTree::Node node, AccessibleTree::Change c) { heard.emplace_back(node, c); });
  const auto press = [&](AccessibleTree::Node parent, const std::string& name) {
    ASSERT_TRUE(tree.DoAction(Child(tree, parent, name)));
  };
  using C = AccessibleTree::Change;

  // The right answer, typed key by key: 16 for 7 + 9, 2 for 9 - 7; each key
  // says the answer it leaves.
  for (const char* key : add ? std::vector<const char*>{"1", "6"} : std::vector<const char*>{"2"}) {
    press(n.keypad, key);
  }
  EXPECT_EQ(tree.Name(n.answer), add ? "ответ: 16 дробь 12" : "ответ: 2 дробь 12");
  EXPECT_EQ(heard.back(), std::make_pair(n.answer, C::Announce));
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(verdict), "верно");
  EXPECT_EQ(heard, (decltype(heard){{verdict, C::Name}, {verdict, C::Announce}}));

  // A reduction is heard.
  heard.clear();
  press(n.box, "сократить");
  EXPECT_EQ(tree.Name(n.answer), add ? "ответ: 4 дробь 3" : "ответ: 1 дробь 6");
  EXPECT_EQ(heard, (decltype(heard){{n.answer, C::Name}, {n.answer, C::Announce}}));

  // The next task is read out, then a wrong answer: the verdict and the
  // error counter.
  t.random.Append({1, 2, 3});
  heard.clear();
  press(n.box, "Далее");
  EXPECT_EQ(tree.Name(verdict), "");
  EXPECT_EQ(tree.Name(Child(tree, n.box, "задания: 2")), "задания: 2");
  EXPECT_EQ(heard.back(), std::make_pair(n.task, C::Announce));
  press(n.keypad, "9");
  press(n.keypad, "9");
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(verdict), "ошибка");
  EXPECT_EQ(tree.Name(errors), "ошибки: 1");
  EXPECT_EQ(
      heard,
      (decltype(heard){
          {verdict, C::Name}, {errors, C::Name}, {verdict, C::Announce}, {errors, C::Announce}}));
  // The same verdict again is heard again, with the new count.
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(errors), "ошибки: 2");
  EXPECT_EQ(heard,
            (decltype(heard){{errors, C::Name}, {verdict, C::Announce}, {errors, C::Announce}}));
  // "стереть ответ" empties the answer.
  press(n.keypad, "стереть ответ");
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
  // "Сброс" reads the new task out too.
  heard.clear();
  t.random.Append({1, 2, 3});
  press(n.box, "Сброс");
  EXPECT_EQ(heard.back(), std::make_pair(n.task, C::Announce));
}

TEST_P(AccessibleWindow, AMouseClickIsHeardAsAnActionIs) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  std::vector<std::pair<AccessibleTree::Node, AccessibleTree::Change>> heard;
  tree.SetListener(
      [&](AccessibleTree::Node node, AccessibleTree::Change c) { heard.emplace_back(node, c); });
  Press(f, *f.SpeedButton29);
  EXPECT_EQ(heard, (decltype(heard){{n.answer, AccessibleTree::Change::Name},
                                    {n.answer, AccessibleTree::Change::Announce}}));
  EXPECT_EQ(tree.Name(n.answer), "ответ: 9 дробь 12");
}

// The keyboard while a screen reader runs: a whole task from the keys.
TEST_P(AccessibleWindow, KeyboardModeWorksTheKeypadFromTheKeys) {
  using widgets::FormKey;
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);

  // No reader: every key does nothing.
  for (FormKey key : {FormKey::Tab, FormKey::BackTab, FormKey::Press, FormKey::Backspace}) {
    EXPECT_FALSE(f.KeyPressed(key));
  }
  EXPECT_FALSE(f.KeyPressed(FormKey::Digit, '1'));
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
  EXPECT_EQ(f.FocusedControl(), nullptr);

  f.SetKeyboardMode(true);
  EXPECT_EQ(f.FocusedControl(), f.SpeedButton38);  // "проверка" first
  for (char digit : std::string(add ? "16" : "2")) EXPECT_TRUE(f.KeyPressed(FormKey::Digit, digit));
  EXPECT_FALSE(f.KeyPressed(FormKey::Digit, 'x'));
  EXPECT_EQ(t.drill.AnswerNumerator(), add ? "16" : "2");
  EXPECT_TRUE(f.KeyPressed(FormKey::Press));
  EXPECT_EQ(f.Nod_ver->model().Caption(), "верно");
  // Tab in reading order: "сократить", then past the counters "Далее".
  EXPECT_TRUE(f.KeyPressed(FormKey::Tab));
  EXPECT_EQ(f.FocusedControl(), f.SpeedButton1);
  EXPECT_TRUE(f.KeyPressed(FormKey::Tab));
  EXPECT_EQ(f.FocusedControl(), f.Btn_dal);
  t.random.Append({1, 2, 3});
  EXPECT_TRUE(f.KeyPressed(FormKey::Press));
  EXPECT_EQ(t.drill.TaskCount(), 2);
  EXPECT_TRUE(f.KeyPressed(FormKey::BackTab));
  EXPECT_TRUE(f.KeyPressed(FormKey::BackTab));
  EXPECT_EQ(f.FocusedControl(), f.SpeedButton38);
  // Backspace is "<<<".
  EXPECT_TRUE(f.KeyPressed(FormKey::Digit, '7'));
  EXPECT_TRUE(f.KeyPressed(FormKey::Backspace));
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
  EXPECT_EQ(tree.Name(n.answer).rfind("ответ: пусто дробь ", 0), 0u) << tree.Name(n.answer);

  // The focus is the tree's: a reader follows it.
  EXPECT_EQ(tree.ControlOf(tree.Focus()), f.SpeedButton38);
  f.SetKeyboardMode(false);
  EXPECT_EQ(tree.Focus(), AccessibleTree::kNone);
  EXPECT_FALSE(f.KeyPressed(FormKey::Digit, '1'));
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
}

// While the error box is open, neither a reader's action nor a key reaches
// the window: a click there does nothing then either.
TEST_P(AccessibleWindow, NothingReachesTheWindowUnderTheErrorBox) {
  using widgets::FormKey;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  f.SetKeyboardMode(true);
  const std::string task_before = tree.Name(n.task);
  int inner_boxes = 0;
  const int boxes =
      WithErrorBoxes([&] { f.KeyPressed(FormKey::Press); },  // an empty check
                     [&](const ErrorBoxView&) {
                       inner_boxes += WithErrorBoxes(
                           [&] {
                             EXPECT_FALSE(tree.DoAction(Child(tree, n.keypad, "проверка")));
                             EXPECT_FALSE(tree.DoAction(Child(tree, n.keypad, "1")));
                             EXPECT_FALSE(tree.DoAction(Child(tree, n.box, "Далее")));
                             EXPECT_FALSE(f.KeyPressed(FormKey::Digit, '1'));
                             EXPECT_FALSE(f.KeyPressed(FormKey::Press));
                           },
                           [](const ErrorBoxView&) {});
                       EXPECT_TRUE(f.Shown());
                     });
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(inner_boxes, 0);
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
  EXPECT_EQ(tree.Name(n.task), task_before);
  EXPECT_EQ(t.drill.TaskCount(), 1);
  // Closed, the window answers again.
  EXPECT_TRUE(tree.DoAction(Child(tree, n.keypad, "1")));
  EXPECT_EQ(t.drill.AnswerNumerator(), "1");
}

// A check that ends in the error box announces nothing after it: the
// verdict still showing is the last check's, not news.
TEST_P(AccessibleWindow, ACheckThatFailsAnnouncesNothing) {
  using widgets::FormKey;
  using C = AccessibleTree::Change;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  std::vector<std::pair<AccessibleTree::Node, C>> heard;
  tree.SetListener([&](AccessibleTree::Node node, C change) { heard.emplace_back(node, change); });
  f.SetKeyboardMode(true);
  ASSERT_TRUE(f.KeyPressed(FormKey::Digit, '1'));  // no answer of the worked example
  ASSERT_TRUE(f.KeyPressed(FormKey::Press));
  ASSERT_EQ(tree.Name(tree.Children(n.keypad).front()), "ошибка");
  ASSERT_TRUE(f.KeyPressed(FormKey::Backspace));
  heard.clear();
  EXPECT_EQ(WithErrorBoxes([&] { f.KeyPressed(FormKey::Press); }, [](const ErrorBoxView&) {}), 1);
  for (const auto& [node, change] : heard) {
    EXPECT_NE(change, C::Announce) << tree.Name(node);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, AccessibleWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           return info.param == Operation::Addition ? "fractadd" : "fractsub";
                         });
