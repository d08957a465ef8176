// What every back end's controls share: ownership of children and the
// command a button runs.
#include "controls.h"

#include "accessibility.h"
#include "application.h"

namespace widgets {

Container::Container() = default;

Container::~Container() {
  DestroyChildren();
}

void Container::DestroyChildren() {
  // Last created first, as a toolkit tears down a window.
  while (!children_.empty()) children_.pop_back();
}

void PushButton::Click() {
  const bool done = !command_ || RunCommand(command_);
  // A screen reader hears what the command changed; after an error, the
  // box has said what happened, and a verdict left from before is no news.
  if (Form* form = Application::Instance().MainForm())
    form->AccessibleChanged(done ? this : nullptr);
}

AccessibleTree& Form::Accessible() {
  if (!accessible_) {
    accessible_ = std::make_shared<AccessibleTree>();
    DescribeAccessible(*accessible_);
    // While the error box is open, a reader's action on the window does what
    // a click does then: nothing.
    accessible_->HoldActionsWhile([] { return Application::Instance().ErrorBoxOpen(); });
    accessible_->Refresh();
  }
  return *accessible_;
}

void Form::SetKeyboardMode(bool on) {
  if (on == keyboard_mode_) return;
  keyboard_mode_ = on;
  AccessibleTree& tree = Accessible();
  const Control* from = FocusedControl();
  tree.SetFocus(on ? tree.DefaultFocus() : AccessibleTree::kNone);
  ShowFocus(from, FocusedControl());
}

const Control* Form::FocusedControl() const {
  if (!accessible_ || accessible_->Focus() == AccessibleTree::kNone) return nullptr;
  return accessible_->ControlOf(accessible_->Focus());
}

bool Form::KeyPressed(FormKey key, char digit) {
  if (!keyboard_mode_ || Application::Instance().ErrorBoxOpen()) return false;
  AccessibleTree& tree = Accessible();
  switch (key) {
    case FormKey::Tab:
    case FormKey::BackTab: {
      const Control* from = FocusedControl();
      tree.SetFocus(tree.NextFocus(tree.Focus(), key == FormKey::BackTab));
      ShowFocus(from, FocusedControl());
      return true;
    }
    case FormKey::Press:
      return tree.Focus() != AccessibleTree::kNone && tree.DoAction(tree.Focus());
    case FormKey::Backspace:
      digit = '\b';
      break;
    case FormKey::Digit:
      if (digit < '0' || digit > '9') return false;
      break;
  }
  const AccessibleTree::Node node = tree.NodeForKey(digit);
  return node != AccessibleTree::kNone && tree.DoAction(node);
}

void Form::AccessibleChanged(const Control* clicked) {
  if (accessible_) accessible_->Refresh(accessible_->NodeOf(clicked));
}

void Form::DescribeAccessible(AccessibleTree& tree) {
  tree.Add(
      AccessibleRole::Window, AccessibleTree::kNone, [this] { return Caption(); },
      [] { return Rect{}; });
}

}  // namespace widgets
