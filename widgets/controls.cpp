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
  if (command_) RunCommand(command_);
  // A screen reader hears what the command changed.
  if (Form* form = Application::Instance().MainForm()) form->AccessibleChanged(this);
}

AccessibleTree& Form::Accessible() {
  if (!accessible_) {
    accessible_ = std::make_shared<AccessibleTree>();
    DescribeAccessible(*accessible_);
    accessible_->Refresh();
  }
  return *accessible_;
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
