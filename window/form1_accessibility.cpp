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

AccessibleTree::Node AddButton(AccessibleTree& tree, AccessibleTree::Node parent,
                               widgets::PushButton* button, std::string description = {}) {
  const AccessibleTree::Node node = tree.Add(
      AccessibleRole::PushButton, parent, [button] { return button->Caption(); },
      [button] { return button->Bounds(); }, std::move(description));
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
void AddCounter(AccessibleTree& tree, AccessibleTree::Node parent, widgets::Label* caption,
                widgets::Label* value, widgets::Shape* frame) {
  tree.Add(
      AccessibleRole::Label, parent,
      [caption, value] { return CounterName(caption->model(), value->model()); },
      [caption, frame] {
        return widgets::Union(caption->model().Bounds(), frame->model().Bounds());
      });
}

}  // namespace

void TForm1::DescribeAccessible(AccessibleTree& tree) {
  const widgets::Scale s = WindowScale();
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
  tree.Add(
      AccessibleRole::Label, box, [this] { return SpokenLine(*line_); },
      [this] { return LineBounds(*line_); });

  const AccessibleTree::Node keypad = AddPanel(tree, box, GB_01);
  const AccessibleTree::Node verdict = tree.Add(
      AccessibleRole::Label, keypad, [this] { return Nod_ver->model().Caption(); },
      [this] { return Nod_ver->model().Bounds(); });
  // The keys row by row, left to right, as they stand.
  for (widgets::PushButton* key :
       {SpeedButton31, SpeedButton32, SpeedButton27, SpeedButton28, SpeedButton29, SpeedButton36,
        SpeedButton33, SpeedButton34, SpeedButton35, SpeedButton30}) {
    AddButton(tree, keypad, key);
  }
  AddButton(tree, keypad, SpeedButton37, "стереть ответ");
  // A check is heard even when it gives the same verdict as the last one.
  tree.AnnounceAfter(AddButton(tree, keypad, SpeedButton38), verdict);

  AddButton(tree, box, SpeedButton1);
  AddCounter(tree, box, Label1, Lbl_zad, Shape6);
  AddCounter(tree, box, Label6, Lbl_osh, Shape4);
  AddButton(tree, box, Btn_dal);
  AddButton(tree, box, SpeedButton2);
  AddButton(tree, box, SpeedButton3);
}

}  // namespace window
