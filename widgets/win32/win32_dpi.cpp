// Screen density on Windows.
#include "win32_dpi.h"

#include "win32_library.h"

namespace widgets {

namespace {

using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// A window's dpi from user32, or 0 where the system cannot tell it.
int AskWindowDpi(HWND hwnd) {
  static const auto get = LibraryFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  return get != nullptr && hwnd != nullptr ? static_cast<int>(get(hwnd)) : 0;
}

}  // namespace

int SystemDpi() {
  static const auto get = LibraryFunction<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem");
  if (get != nullptr) return static_cast<int>(get());
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int DpiAtPoint(POINT p, HWND on_it) {
  // With one monitor, a window's dpi is that monitor's: asking user32 spares
  // loading shcore and the COM libraries it brings.
  if (GetSystemMetrics(SM_CMONITORS) == 1) {
    if (const int dpi = AskWindowDpi(on_it); dpi > 0) return dpi;
  }
  static const auto get = LibraryFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  if (get != nullptr) {
    UINT x = 0, y = 0;
    // MDT_EFFECTIVE_DPI: the density the user chose for that monitor.
    if (SUCCEEDED(get(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) && y > 0) {
      return static_cast<int>(y);
    }
  }
  return SystemDpi();
}

RECT WorkAreaAt(POINT p) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

SIZE OuterSize(int w, int h, DWORD style, DWORD ex_style, int dpi) {
  static const auto adjust =
      LibraryFunction<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT outer{0, 0, w, h};
  if (adjust == nullptr || !adjust(&outer, style, FALSE, ex_style, static_cast<UINT>(dpi))) {
    outer = RECT{0, 0, w, h};
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  }
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace widgets
