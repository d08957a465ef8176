// The program's one window: fixed size, dialog frame with a close box only,
// kept above ordinary windows, centred on the whole desktop when first shown,
// and deaf to the keyboard.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

class Fl_RGB_Image;

namespace widgets {

class Form : public Fl_Double_Window {
 public:
  Form(int client_width, int client_height, const std::string& caption);

  // Shows the window for the first time with its class name and icon.
  void ShowCentred(const char* class_name, const Fl_RGB_Image* icon);
  // Gives up or takes back the place above ordinary windows.
  void SetStayOnTop(bool on);
  bool StayOnTop() const { return stay_on_top_; }
  // The form's ordinary close: never refused, asks nothing.
  void Close();

  int handle(int event) override;

 private:
  std::string caption_;
  std::string class_name_;
  bool stay_on_top_ = true;
};

}  // namespace widgets
