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
      : box(t.Children(0).at(0)), line(t.Children(box).at(1)), keypad(t.Children(box).at(2)) {}
  AccessibleTree::Node box, line, keypad;
};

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
  const std::string step = add ? "7/12 + 9/12 = (7 + 9)/12 = \u2026/12"
                               : "9/12 \u2212 7/12 = (9 \u2212 7)/12 = \u2026/12";
  const std::vector<Row> expected = {
      {AccessibleRole::Window, 0, "Обыкновенные дроби", ""},
      {AccessibleRole::Panel, 1,
       add ? "Сложение дробей с одинаковыми знаменателями"
           : "Вычитание дробей с одинаковыми знаменателями",
       ""},
      {AccessibleRole::Image, 2, "рисунок", "мальчик пишет на доске большим карандашом"},
      {AccessibleRole::Label, 2, step, ""},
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
      {AccessibleRole::PushButton, 3, "<<<", "стереть ответ"},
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
  // The line spans the first fraction to the answer's bar.
  const widgets::Rect line = tree.Bounds(n.line);
  const widgets::Rect first = OnScreen(*f.Lbl_ch1);
  const widgets::Rect answer = OnScreen(*f.Lbl_zn5);
  EXPECT_EQ(line.left, first.left);
  EXPECT_EQ(line.right(), answer.right());
  EXPECT_LE(line.top, first.top);
  EXPECT_GE(line.top + line.height, answer.top + answer.height);
}

TEST_P(AccessibleWindow, ATaskDoneThroughTheTreeAlone) {
  const bool add = GetParam() == Operation::Addition;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  AccessibleTree& tree = f.Accessible();
  const Nodes n(tree);
  const AccessibleTree::Node verdict = tree.Children(n.keypad).at(0);
  const AccessibleTree::Node errors = Child(tree, n.box, "ошибки: 0");
  std::vector<std::pair<AccessibleTree::Node, AccessibleTree::Change>> heard;
  tree.SetListener(
      [&](AccessibleTree::Node node, AccessibleTree::Change c) { heard.emplace_back(node, c); });
  const auto press = [&](AccessibleTree::Node parent, const std::string& name) {
    ASSERT_TRUE(tree.DoAction(Child(tree, parent, name)));
  };

  // The right answer, typed key by key: 16 for 7 + 9, 2 for 9 - 7.
  for (const char* key : add ? std::vector<const char*>{"1", "6"} : std::vector<const char*>{"2"}) {
    press(n.keypad, key);
  }
  const std::string answered =
      add ? "7/12 + 9/12 = (7 + 9)/12 = 16/12" : "9/12 \u2212 7/12 = (9 \u2212 7)/12 = 2/12";
  EXPECT_EQ(tree.Name(n.line), answered);
  EXPECT_EQ(heard.back(), std::make_pair(n.line, AccessibleTree::Change::Name));
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(verdict), "верно");
  EXPECT_EQ(heard, (decltype(heard){{verdict, AccessibleTree::Change::Name},
                                    {verdict, AccessibleTree::Change::Announce}}));

  // A reduction is heard in the line.
  press(n.box, "сократить");
  EXPECT_EQ(tree.Name(n.line),
            add ? "7/12 + 9/12 = (7 + 9)/12 = 4/3" : "9/12 \u2212 7/12 = (9 \u2212 7)/12 = 1/6");

  // The next task, then a wrong answer: the verdict and the error counter.
  t.random.Append({1, 2, 3});
  press(n.box, "Далее");
  EXPECT_EQ(tree.Name(verdict), "");
  EXPECT_EQ(tree.Name(Child(tree, n.box, "задания: 2")), "задания: 2");
  press(n.keypad, "9");
  press(n.keypad, "9");
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(verdict), "ошибка");
  EXPECT_EQ(tree.Name(errors), "ошибки: 1");
  EXPECT_EQ(heard, (decltype(heard){{verdict, AccessibleTree::Change::Name},
                                    {errors, AccessibleTree::Change::Name},
                                    {verdict, AccessibleTree::Change::Announce}}));
  // The same verdict again is heard again, with the new count.
  heard.clear();
  press(n.keypad, "проверка");
  EXPECT_EQ(tree.Name(errors), "ошибки: 2");
  EXPECT_EQ(heard, (decltype(heard){{errors, AccessibleTree::Change::Name},
                                    {verdict, AccessibleTree::Change::Announce}}));
  // "<<<" empties the answer.
  press(n.keypad, "<<<");
  EXPECT_EQ(t.drill.AnswerNumerator(), "");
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
  EXPECT_EQ(heard, (decltype(heard){{n.line, AccessibleTree::Change::Name}}));
  EXPECT_NE(tree.Name(n.line).find("= 9/12"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, AccessibleWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           return info.param == Operation::Addition ? "fractadd" : "fractsub";
                         });
