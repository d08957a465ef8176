// The accessibility model without a display: how the tree composes bounds
// and reports changes, and how the exercise line and the counters read.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "designed_line.h"
#include "exercise_line.h"
#include "fixed_metrics.h"
#include "line_design.h"
#include "line_speech.h"

using widgets::AccessibleRole;
using widgets::AccessibleTree;
using widgets::Rect;

namespace widgets {
bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
}  // namespace widgets

namespace {

AccessibleTree::NameSource Named(const std::string* name) {
  return [name] { return *name; };
}
AccessibleTree::BoundsSource At(Rect r) {
  return [r] { return r; };
}

// A window with one panel holding a label and a button, whose names the
// test changes between refreshes; every change the tree reports is logged.
struct SmallTree : ::testing::Test {
  SmallTree() {
    window = tree.Add(AccessibleRole::Window, AccessibleTree::kNone, Named(&window_name),
                      At({300, 200, 895, 359}));
    panel = tree.Add(AccessibleRole::Panel, window, Named(&panel_name), At({8, 8, 880, 345}));
    label = tree.Add(AccessibleRole::Label, panel, Named(&label_name), At({75, 16, 53, 22}));
    button = tree.Add(AccessibleRole::PushButton, panel, Named(&button_name), At({5, 82, 48, 20}),
                      "стереть ответ");
    tree.SetAction(button, [this] { ++clicks; });
    tree.Refresh();
    tree.SetListener(
        [this](AccessibleTree::Node n, AccessibleTree::Change c) { heard.emplace_back(n, c); });
  }

  std::string window_name = "Обыкновенные дроби";
  std::string panel_name = "сумма";
  std::string label_name = "";
  std::string button_name = "<<<";
  AccessibleTree tree;
  AccessibleTree::Node window, panel, label, button;
  int clicks = 0;
  std::vector<std::pair<AccessibleTree::Node, AccessibleTree::Change>> heard;
};

}  // namespace

TEST_F(SmallTree, ChildrenInTheOrderAddedWithNamesRolesAndBounds) {
  EXPECT_EQ(tree.Children(window), std::vector<AccessibleTree::Node>{panel});
  EXPECT_EQ(tree.Children(panel), (std::vector<AccessibleTree::Node>{label, button}));
  EXPECT_EQ(tree.IndexInParent(button), 1);
  EXPECT_EQ(tree.Parent(label), panel);
  EXPECT_EQ(tree.Name(window), "Обыкновенные дроби");
  EXPECT_EQ(tree.Role(button), AccessibleRole::PushButton);
  EXPECT_EQ(tree.Description(button), "стереть ответ");
  // Bounds add up to the root's client area; where the root sits does not
  // count, only its size.
  EXPECT_EQ(tree.Bounds(window), (Rect{0, 0, 895, 359}));
  EXPECT_EQ(tree.Bounds(panel), (Rect{8, 8, 880, 345}));
  EXPECT_EQ(tree.Bounds(button), (Rect{13, 90, 48, 20}));
}

TEST_F(SmallTree, RefreshReportsOnlyTheNamesThatChanged) {
  tree.Refresh();
  EXPECT_TRUE(heard.empty());

  label_name = "верно";
  panel_name = "разность";
  tree.Refresh();
  EXPECT_EQ(heard, (decltype(heard){{panel, AccessibleTree::Change::Name},
                                    {label, AccessibleTree::Change::Name}}));
  EXPECT_EQ(tree.Name(label), "верно");
}

TEST_F(SmallTree, ListenerSeesEveryNameAlreadyRead) {
  // A back end reads the tree from inside its listener.
  std::vector<std::string> seen;
  tree.SetListener([&](AccessibleTree::Node, AccessibleTree::Change) {
    seen.push_back(tree.Name(panel) + "|" + tree.Name(label));
  });
  panel_name = "разность";
  label_name = "ошибка";
  tree.Refresh();
  EXPECT_EQ(seen, (std::vector<std::string>{"разность|ошибка", "разность|ошибка"}));
}

TEST_F(SmallTree, AnnouncedAfterItsTriggerEvenWhenUnchanged) {
  EXPECT_FALSE(tree.Announced(label));
  tree.AnnounceAfter(button, label);
  EXPECT_TRUE(tree.Announced(label));
  EXPECT_FALSE(tree.Announced(button));
  label_name = "ошибка";
  tree.Refresh(button);
  EXPECT_EQ(heard, (decltype(heard){{label, AccessibleTree::Change::Name},
                                    {label, AccessibleTree::Change::Announce}}));
  heard.clear();
  tree.Refresh(button);  // the same verdict again
  EXPECT_EQ(heard, (decltype(heard){{label, AccessibleTree::Change::Announce}}));
  heard.clear();
  tree.Refresh(panel);  // not its trigger
  tree.Refresh();
  EXPECT_TRUE(heard.empty());
}

TEST_F(SmallTree, ActionsOnlyWhereSet) {
  EXPECT_TRUE(tree.HasAction(button));
  EXPECT_TRUE(tree.DoAction(button));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(tree.HasAction(label));
  EXPECT_FALSE(tree.DoAction(label));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SmallTree, AnnouncedOnlyWhenChangedWhereSoAsked) {
  tree.AnnounceAfter(button, label, AccessibleTree::When::IfChanged);
  label_name = "ошибки: 1";
  tree.Refresh(button);
  EXPECT_EQ(heard, (decltype(heard){{label, AccessibleTree::Change::Name},
                                    {label, AccessibleTree::Change::Announce}}));
  heard.clear();
  tree.Refresh(button);  // a right check: the counter stays
  EXPECT_TRUE(heard.empty());
}

TEST_F(SmallTree, AnEmptyNameIsNeverAnnounced) {
  tree.AnnounceAfter(button, label);
  label_name = "верно";
  tree.Refresh();
  heard.clear();
  // A check that failed (the error box) leaves the verdict emptied by the
  // last new task: nothing is said.
  label_name = "";
  tree.Refresh(button);
  EXPECT_EQ(heard, (decltype(heard){{label, AccessibleTree::Change::Name}}));
  heard.clear();
  tree.Refresh(button);
  EXPECT_TRUE(heard.empty());
}

TEST_F(SmallTree, HeldActionsDoNothing) {
  bool box_open = true;
  tree.HoldActionsWhile([&] { return box_open; });
  EXPECT_FALSE(tree.DoAction(button));
  EXPECT_EQ(clicks, 0);
  box_open = false;
  EXPECT_TRUE(tree.DoAction(button));
  EXPECT_EQ(clicks, 1);
}

namespace {

// Three buttons with a label between: the focus skips what has no action.
struct FocusTree : ::testing::Test {
  FocusTree() {
    const auto none = [] { return std::string("x"); };
    const auto nowhere = [] { return Rect{}; };
    root = tree.Add(AccessibleRole::Window, AccessibleTree::kNone, none, nowhere);
    for (int i = 0; i < 3; ++i) {
      if (i == 1) label = tree.Add(AccessibleRole::Label, root, none, nowhere);
      buttons.push_back(tree.Add(AccessibleRole::PushButton, root, none, nowhere));
      tree.SetAction(buttons.back(), [this, i] { pressed.push_back(i); });
    }
    tree.Refresh();
    tree.SetListener([this](AccessibleTree::Node n, AccessibleTree::Change c) {
      if (c == AccessibleTree::Change::Focus) focus_news.push_back(n);
    });
  }
  AccessibleTree tree;
  AccessibleTree::Node root = 0, label = 0;
  std::vector<AccessibleTree::Node> buttons, focus_news;
  std::vector<int> pressed;
};

}  // namespace

TEST_F(FocusTree, MovesThroughActionsInReadingOrderRoundTheEnds) {
  struct Row {
    const char* name;
    int from;  // an index in buttons, or -1 for no focus
    bool backwards;
    int to;
  } rows[] = {
      {"from nowhere forwards: the first", -1, false, 0},
      {"from nowhere backwards: the last", -1, true, 2},
      {"over the label", 0, false, 1},
      {"back over the label", 1, true, 0},
      {"past the last: the first", 2, false, 0},
      {"before the first: the last", 0, true, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AccessibleTree::Node from = row.from < 0 ? AccessibleTree::kNone : buttons[row.from];
    EXPECT_EQ(tree.NextFocus(from, row.backwards), buttons[row.to]);
  }
  EXPECT_FALSE(tree.Focusable(label));
  EXPECT_FALSE(tree.Focusable(root));
}

TEST_F(FocusTree, EachMoveIsReportedForTheOldAndTheNewFocus) {
  EXPECT_EQ(tree.DefaultFocus(), buttons[0]);
  tree.SetDefaultFocus(buttons[2]);
  EXPECT_EQ(tree.DefaultFocus(), buttons[2]);
  tree.SetDefaultFocus(label);  // cannot take the focus
  EXPECT_EQ(tree.DefaultFocus(), buttons[0]);

  tree.SetFocus(buttons[1]);
  tree.SetFocus(buttons[1]);  // no move, no news
  tree.SetFocus(buttons[2]);
  tree.SetFocus(AccessibleTree::kNone);
  EXPECT_EQ(focus_news,
            (std::vector<AccessibleTree::Node>{buttons[1], buttons[1], buttons[2], buttons[2]}));
  EXPECT_EQ(tree.Focus(), AccessibleTree::kNone);
  EXPECT_THROW(tree.SetFocus(99), std::out_of_range);
}

TEST_F(FocusTree, KeysRunTheirNodesOnly) {
  tree.SetKey(buttons[0], '7');
  tree.SetKey(buttons[2], '\b');
  EXPECT_EQ(tree.NodeForKey('7'), buttons[0]);
  EXPECT_EQ(tree.NodeForKey('\b'), buttons[2]);
  EXPECT_EQ(tree.NodeForKey('8'), AccessibleTree::kNone);
  EXPECT_EQ(tree.NodeForKey('\0'), AccessibleTree::kNone);
}

TEST(AccessibleTreeShape, RefusesASecondRootOrAParentNotYetAdded) {
  AccessibleTree tree;
  EXPECT_THROW(tree.Add(AccessibleRole::Label, 0, {}, {}), std::logic_error);
  const AccessibleTree::Node root = tree.Add(AccessibleRole::Window, AccessibleTree::kNone, {}, {});
  EXPECT_THROW(tree.Add(AccessibleRole::Window, AccessibleTree::kNone, {}, {}), std::logic_error);
  EXPECT_THROW(tree.Add(AccessibleRole::Label, root + 1, {}, {}), std::logic_error);
  EXPECT_THROW(tree.AnnounceAfter(root, root + 5), std::out_of_range);
}

TEST(AccessibleUnion, EmptyRectanglesAddNothing) {
  EXPECT_EQ(widgets::Union({}, {5, 6, 7, 8}), (Rect{5, 6, 7, 8}));
  EXPECT_EQ(widgets::Union({5, 6, 0, 8}, {1, 1, 2, 2}), (Rect{1, 1, 2, 2}));
  EXPECT_EQ(widgets::Union({0, 10, 10, 10}, {20, 0, 5, 5}), (Rect{0, 0, 25, 20}));
}

namespace {

// Widths and heights that follow the font's size, as real fonts do: the
// design's 24 px digits at 48 px, twice that at twice the size.
class ScalingMetrics : public widgets::TextMetrics {
 public:
  int TextWidth(const widgets::FontSpec& f, const std::string& text) const override {
    return fixed_.TextWidth(f, text) * f.pixels / 48;
  }
  int LineHeight(const widgets::FontSpec& f) const override { return 55 * f.pixels / 48; }

 private:
  FixedMetrics fixed_;
};
const ScalingMetrics kMetrics;

struct Line : DesignedLineModels {
  Line(exercise::Operation op, int quarters = 4)
      : DesignedLineModels(kMetrics, op, widgets::Scale::FromQuarters(quarters)) {}
};

}  // namespace

TEST(SpokenLine, TaskStepAndAnswerInWordsInReadingOrder) {
  struct Row {
    const char* name;
    exercise::Operation op;
    exercise::Task task;
    const char* typed;  // digits typed, then
    bool reduce_to_3_4;
    const char* task_spoken;
    const char* answer_spoken;
  } rows[] = {
      {"addition, nothing typed",
       exercise::Operation::Addition,
       {7, 12, 9, 12},
       "",
       false,
       "7 дробь 12 плюс 9 дробь 12 равно 7 плюс 9, дробь 12, равно",
       "ответ: пусто дробь 12"},
      {"subtraction reads a minus",
       exercise::Operation::Subtraction,
       {19, 11, 10, 11},
       "",
       false,
       "19 дробь 11 минус 10 дробь 11 равно 19 минус 10, дробь 11, равно",
       "ответ: пусто дробь 11"},
      {"after digits",
       exercise::Operation::Subtraction,
       {19, 11, 10, 11},
       "90",
       false,
       "19 дробь 11 минус 10 дробь 11 равно 19 минус 10, дробь 11, равно",
       "ответ: 90 дробь 11"},
      {"after a reduction",
       exercise::Operation::Addition,
       {7, 16, 5, 16},
       "12",
       true,
       "7 дробь 16 плюс 5 дробь 16 равно 7 плюс 5, дробь 16, равно",
       "ответ: 3 дробь 4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Line l(row.op);
    window::ShowTask(l.line, row.task, row.op == exercise::Operation::Addition ? "+" : "_");
    if (*row.typed != '\0') window::ShowAnswerAfterDigit(l.line, row.typed);
    if (row.reduce_to_3_4) window::ShowAnswerAfterReduction(l.line, "3", "4");
    const std::string task = window::SpokenTask(l.line), answer = window::SpokenAnswer(l.line);
    EXPECT_EQ(task, row.task_spoken);
    EXPECT_EQ(answer, row.answer_spoken);
    // Nothing a synthesizer drops or reads in another language.
    for (const char* symbol : {"/", "\u2212", "\u2026", "(", ")", "_", "+", "="}) {
      EXPECT_EQ((task + answer).find(symbol), std::string::npos) << symbol;
    }
  }
}

TEST(SpokenLine, ClearedAnswerReadsAsNotTypedYet) {
  Line l(exercise::Operation::Addition);
  window::ShowTask(l.line, {1, 5, 2, 5}, "+");
  window::ShowAnswerAfterDigit(l.line, "3");
  window::ShowAnswerCleared(l.line);
  EXPECT_EQ(window::SpokenAnswer(l.line), "ответ: пусто дробь 5");
}

TEST(LineBounds, TaskThenAnswerFromTheFirstFractionToTheAnswerAtOneAndTwoTimes) {
  for (exercise::Operation op : {exercise::Operation::Addition, exercise::Operation::Subtraction}) {
    SCOPED_TRACE(op == exercise::Operation::Addition ? "addition" : "subtraction");
    Line one(op), two(op, 8);
    for (Line* l : {&one, &two}) {
      window::ShowTask(l->line, {7, 12, 9, 12}, op == exercise::Operation::Addition ? "+" : "_");
      window::ShowAnswerAfterDigit(l->line, "16");
    }
    const Rect task = window::TaskBounds(one.line), answer = window::AnswerBounds(one.line);
    // The layout's worked example: the line starts with the first fraction
    // at 190 and ends with the answer's bar, 48 px wide at 532 (at 529 where
    // the step's "_" is 3 px narrower than "+").
    const bool add = op == exercise::Operation::Addition;
    EXPECT_EQ(task.left, 190);
    EXPECT_EQ(answer.left, add ? 532 : 529);
    EXPECT_EQ(answer.right(), add ? 580 : 577);
    EXPECT_LE(task.right(), answer.left);
    // Subtraction's minus sits higher than any number.
    EXPECT_EQ(task.top, add ? 48 : 24);
    for (const widgets::ControlModel* c :
         std::initializer_list<const widgets::ControlModel*>{&one.zn1, &one.zn2}) {
      EXPECT_GE(task.top + task.height, c->Top() + c->Height());
    }
    for (const widgets::ControlModel* c :
         std::initializer_list<const widgets::ControlModel*>{&one.zn5, &one.ch5}) {
      EXPECT_GE(answer.top + answer.height, c->Top() + c->Height());
      EXPECT_LE(answer.top, c->Top());
    }
    // At 200 % it is the same line, every edge doubled.
    for (const auto& [a, b] : {std::make_pair(task, window::TaskBounds(two.line)),
                               std::make_pair(answer, window::AnswerBounds(two.line))}) {
      EXPECT_EQ(b, (Rect{2 * a.left, 2 * a.top, 2 * a.width, 2 * a.height}));
    }
  }
}

TEST(CounterName, CaptionThenValue) {
  const FixedMetrics m;
  const widgets::LabelModel caption(m, {780, 78, 70, 22}, {"Arial", 19}, widgets::Align::Left, true,
                                    false, "задания");
  const widgets::LabelModel value(m, {790, 38, 57, 36}, {"Times New Roman", 32},
                                  widgets::Align::Center, false, true, "4");
  EXPECT_EQ(window::CounterName(caption, value), "задания: 4");
}
