// The default error box: caption, stop icon, message and one OK button.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "control_model.h"

namespace widgets {

class ButtonView;

class ErrorBox : public Fl_Double_Window {
 public:
  ErrorBox(const std::string& caption, const std::string& text);

  const std::string& Caption() const { return caption_; }
  // The whole message, as it was raised.
  const std::string& Text() const { return text_; }
  // The message as shown: wrapped to the screen, shortened when it cannot fit.
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Shortened() const { return shortened_; }
  // Where the lines are drawn, in the box's own coordinates.
  const Rect& TextArea() const { return text_area_; }
  ButtonView& OkButton() { return *ok_; }

  // Shows the box inside the screen's usable area: where it was placed, moved
  // in as far as needed, or centred when it was not placed at all.
  void show() override;
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  std::string caption_;
  std::string text_;
  std::vector<std::string> lines_;
  bool shortened_ = false;
  Rect text_area_;
  int line_height_ = 0;
  ButtonView* ok_ = nullptr;
};

// How many boxes were shown so far: a press that showed one finds the
// pointer wherever the pupil left it.
unsigned ErrorBoxesShown();

}  // namespace widgets
