// The default error box: caption, stop icon, message and one OK button.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

namespace widgets {

class ButtonView;

class ErrorBox : public Fl_Double_Window {
 public:
  ErrorBox(const std::string& caption, const std::string& text);

  const std::string& Caption() const { return caption_; }
  const std::string& Text() const { return text_; }
  ButtonView& OkButton() { return *ok_; }

  int handle(int event) override;

 protected:
  void draw() override;

 private:
  std::string caption_;
  std::string text_;
  ButtonView* ok_ = nullptr;
  int text_x_ = 0, text_y_ = 0;
};

}  // namespace widgets
