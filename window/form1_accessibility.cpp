// What a screen reader finds in the main window: the drill's objects, their
// names and their reading order. The back end builds this only when a
// reader asks for it.
#include <string>

#include "accessibility.h"
#include "form1.h"
#include "line_speech.h"

namespace window {

using widgets::AccessibleRole;
using widgets::AccessibleTree;
using widgets::Rect;

namespace {

// Where the control table puts the illustration in GroupBox1, in design
// pixels: the picture's control keeps no bounds of its own.
constexpr Rect kImage1Design{8, 24, 741, 250};

// A push button named by its caption, or by `name` where the caption is a
// symbol that a synthesizer would drop.
AccessibleTree::Node AddButton(AccessibleTree& tree, AccessibleTree::Node parent,
                               widgets::PushButton* button, std::string name = {}) {
  const AccessibleTree::Node node = tree.Add(
      AccessibleRole::PushButton, parent,
      [button, name] { return name.empty() ? button->Caption() : name; },
      [button] { return button->Bounds(); });
  tree.SetAction(node, [button] { button->Click(); });
  tree.SetControl(node, button);
  return node;
}

AccessibleTree::Node AddPanel(AccessibleTree& tree, AccessibleTree::Node parent,
                              widgets::GroupBox* box) {
  const AccessibleTree::Node node = tree.Add(
      AccessibleRole::Panel, parent, [box] { return box->Title(); },
      [box] { return box->Bounds(); });
  tree.SetControl(node, box);
  return node;
}

// A counter: its caption and its number in the rounded frame, heard as one.
AccessibleTree::Node AddCounter(AccessibleTree& tree, AccessibleTree::Node parent,
                                widgets::Label* caption, widgets::Label* value,
                                widgets::Shape* frame) {
  return tree.Add(
      AccessibleRole::Label, parent,
      [caption, value] { return CounterName(caption->model(), value->model()); },
      [caption, frame] {
        return widgets::Union(caption->model().Bounds(), frame->model().Bounds());
      });
}

}  // namespace

void TForm1::DescribeAccessible(AccessibleTree& tree) {
  const widgets::Scale s = WindowScale();
  tree.SetLanguage("ru");
  const AccessibleTree::Node form = tree.Add(
      AccessibleRole::Window, AccessibleTree::kNone, [this] { return Caption(); },
      [s] {
        return Rect{0, 0, widgets::ScaleValue(kClientWidth, s),
                    widgets::ScaleValue(kClientHeight, s)};
      });
  const AccessibleTree::Node box = AddPanel(tree, form, GroupBox1);
  tree.Add(
      AccessibleRole::Image, box, [] { return std::string("рисунок"); },
      [this] { return widgets::ScaleRect(kImage1Design, WindowScale()); },
      "мальчик пишет на доске большим карандашом");
  const AccessibleTree::Node task = tree.Add(
      AccessibleRole::Label, box, [this] { return SpokenTask(*line_); },
      [this] { return TaskBounds(*line_); });
  const AccessibleTree::Node answer = tree.Add(
      AccessibleRole::Label, box, [this] { return SpokenAnswer(*line_); },
      [this] { return AnswerBounds(*line_); });

  const AccessibleTree::Node keypad = AddPanel(tree, box, GB_01);
  const AccessibleTree::Node verdict = tree.Add(
      AccessibleRole::Label, keypad, [this] { return Nod_ver->model().Caption(); },
      [this] { return Nod_ver->model().Bounds(); });
  // The keys row by row, left to right, as they stand; the keyboard's digit
  // keys press them, and each says the answer it leaves.
  for (widgets::PushButton* key :
       {SpeedButton31, SpeedButton32, SpeedButton27, SpeedButton28, SpeedButton29, SpeedButton36,
        SpeedButton33, SpeedButton34, SpeedButton35, SpeedButton30}) {
    const AccessibleTree::Node node = AddButton(tree, keypad, key);
    tree.SetKey(node, key->Caption().at(0));
    tree.AnnounceAfter(node, answer, AccessibleTree::When::IfChanged);
  }
  const AccessibleTree::Node clear = AddButton(tree, keypad, SpeedButton37, "стереть ответ");
  tree.SetKey(clear, '\b');
  tree.AnnounceAfter(clear, answer, AccessibleTree::When::IfChanged);
  // After a check the pupil hears the verdict, even when it is the same as
  // the last one, and the error counter where it went up.
  const AccessibleTree::Node check = AddButton(tree, keypad, SpeedButton38);
  tree.AnnounceAfter(check, verdict);
  tree.SetUrgent(verdict);
  tree.SetDefaultFocus(check);

  const AccessibleTree::Node reduce = AddButton(tree, box, SpeedButton1);
  tree.AnnounceAfter(reduce, answer);
  AddCounter(tree, box, Label1, Lbl_zad, Shape6);
  const AccessibleTree::Node errors = AddCounter(tree, box, Label6, Lbl_osh, Shape4);
  tree.AnnounceAfter(check, errors, AccessibleTree::When::IfChanged);
  // A new task is read out as it comes.
  for (widgets::PushButton* button : {Btn_dal, SpeedButton2}) {
    tree.AnnounceAfter(AddButton(tree, box, button), task);
  }
  AddButton(tree, box, SpeedButton3);
}

}  // namespace window
