// The application object: opens the display, knows the application title,
// runs the event loop, and shows the default error box for any error that
// escapes a command, after which the program goes on. The title rule, the
// full-stop rule and RunCommand are shared; the rest is the back end's.
#pragma once

#include <functional>
#include <string>

#include "scale.h"

namespace widgets {

class Form;

// The title rule: the file name without its folder, cut at the first ".",
// with every character after the first in lower case (UTF-8 aware).
std::string TitleFromFileName(const std::string& path);

// The error box's rule: a full stop is appended when the message's last
// character sorts after '.' (so a message already ending in "." keeps one).
std::string WithFullStop(const std::string& message);

class Application {
 public:
  static Application& Instance();

  // Opens the display (back end). `program` is the build's name of the
  // program: the title when the running file's name cannot be read, and on
  // X11 the window class. On failure prints one line on standard error and
  // returns false.
  bool Initialize(const char* program);

  const std::string& Title() const { return title_; }
  const std::string& ProgramName() const { return program_; }
  // The scale the desktop asks for, read once when the display is opened
  // (X11: the Xft.dpi resource; Windows: the system's dpi). A form takes it,
  // or its monitor's where the platform has one per monitor, lowered where
  // the scaled window would not fit the screen.
  Scale DesktopScale() const { return desktop_scale_; }
  void SetMainForm(Form* form) { main_form_ = form; }
  Form* MainForm() const { return main_form_; }

  // Runs until the main window is closed; returns the exit status (back end).
  int Run();

  // The modal error box (back end): the message with its full stop, a stop
  // icon and one OK button, captioned with the title. The main window gives
  // up its place on top while the box is open.
  void ShowError(const std::string& message);
  // Whether an error box that RunCommand showed is open now (shared).
  bool ErrorBoxOpen() const { return error_boxes_open_ > 0; }

 private:
  friend bool RunCommand(const std::function<void()>& command);
  int error_boxes_open_ = 0;
  std::string program_;
  std::string title_;
  Scale desktop_scale_;
  Form* main_form_ = nullptr;
};

// Runs a command as the event loop does: an error that escapes it is shown in
// the error box and the program goes on. False when that happened.
bool RunCommand(const std::function<void()>& command);

}  // namespace widgets
