// What every back end's controls share: ownership of children and the
// command a button runs.
#include "controls.h"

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
}

}  // namespace widgets
