// A momentary push button that never takes focus: its command runs when the
// mouse button is released over it, and only if the press began on it.
#pragma once

#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

#include "control_model.h"

namespace widgets {

class PushButton : public Fl_Widget {
 public:
  PushButton(Rect bounds, FontSpec font, const std::string& caption);

  void SetCommand(std::function<void()> command) { command_ = std::move(command); }
  // Runs the command exactly as a press does.
  void Click();

  const std::string& Caption() const { return caption_; }
  bool IsDown() const { return down_; }

  int handle(int event) override;

 protected:
  void draw() override;

 private:
  bool Inside() const;
  void RefreshHover();

  FontSpec font_;
  std::string caption_;
  std::function<void()> command_;
  bool tracking_ = false;  // a press began here and is not released yet
  bool down_ = false;      // drawn pressed: tracking and the pointer is over it
  bool hover_ = false;
};

}  // namespace widgets
