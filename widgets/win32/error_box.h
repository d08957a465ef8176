// The error box on Win32: the system's own message box, owned by the main
// window, with the message fitted to the screen as on Linux.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <string>

namespace widgets {

// Shows the box and returns once it is answered.
void ShowErrorBox(HWND owner, const std::string& caption, const std::string& message);

}  // namespace widgets
