// Screen density on Windows, from XP to 11: the calls that tell a window's
// or a monitor's dpi exist only on newer systems, so they are looked up when
// first needed and the system's dpi stands in where they are missing.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

namespace widgets {

// The system's dpi: the primary screen's LOGPIXELSY where nothing newer is
// there.
int SystemDpi();
// The dpi of the monitor that holds a point (GetDpiForMonitor, Windows 8.1).
// `on_it`, when given, is a window of this program known to be on that
// monitor if there is only one: its dpi (GetDpiForWindow, Windows 10 1607)
// is asked instead.
int DpiAtPoint(POINT p, HWND on_it = nullptr);
// The usable area of the monitor that holds a point.
RECT WorkAreaAt(POINT p);
// The outer size of a window whose client area is w x h at the given dpi
// (AdjustWindowRectExForDpi where it exists: the frame follows the dpi).
SIZE OuterSize(int w, int h, DWORD style, DWORD ex_style, int dpi);

}  // namespace widgets
