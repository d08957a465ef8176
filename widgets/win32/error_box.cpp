// The error box on Win32: the message wrapped and, when it cannot fit,
// shortened by the same rules as on Linux, then shown by MessageBoxW, topmost
// and centred on the window that owns it.
#include "error_box.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "fonts.h"
#include "message_fit.h"
#include "native.h"
#include "win32_library.h"

namespace widgets {

namespace {

// The message as the system's box can show it on this screen: as it stands
// when it fits on one line; else in the lines the box's own font gives, and
// with the middle of its quoted part left out when even those would not fit,
// as on Linux.
std::wstring FittedForMessageBox(const std::string& message) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::string face = "Arial";
  int pixels = 13;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    face = Narrow(ncm.lfMessageFont.lfFaceName);
    if (ncm.lfMessageFont.lfHeight != 0) pixels = std::abs(ncm.lfMessageFont.lfHeight);
  }
  const FontSpec font{face.c_str(), pixels};
  const TextMetrics& metrics = ScreenTextMetrics();
  // The system's box wraps its text to a part of the screen's width but
  // never breaks a long word: the lines are made here, three eighths of the
  // work area wide, which every system's box takes as they are. The text
  // may take half the height, at twice the font's line height: some boxes
  // (Wine's) space their lines so.
  const int max_width = std::max(1, static_cast<int>(work.right - work.left) * 3 / 8);
  const int max_lines =
      std::max(1, static_cast<int>(work.bottom - work.top) / 2 / (2 * metrics.LineHeight(font)));
  const FittedMessage fitted = FitMessage(metrics, font, message, max_width, max_lines);
  if (!fitted.shortened && fitted.lines.size() <= 1) return Widen(message);
  std::string text;
  for (const std::string& line : fitted.lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return Widen(text);
}

// The box, once it has laid itself out and before it is shown, moves to the
// centre of the window that owns it, kept inside that window's work area,
// and to the top of the topmost windows. Placed while still hidden, it
// appears there at once: a box moved as it is activated is already on the
// screen, and a window manager placing it meanwhile may undo the move.
HHOOK g_centre_hook = nullptr;
HWND g_centre_on = nullptr;
HWND g_placed_box = nullptr;  // placed, not yet on the screen

LRESULT CALLBACK CentreOnOwner(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
  const HWND box = call->hwnd;
  if (code == HC_ACTION && call->message == WM_INITDIALOG && g_centre_on != nullptr &&
      GetWindow(box, GW_OWNER) == g_centre_on) {
    RECT owner{}, r{};
    GetWindowRect(g_centre_on, &owner);
    GetWindowRect(box, &r);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(g_centre_on, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = (owner.left + owner.right - w) / 2, y = (owner.top + owner.bottom - h) / 2;
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - w));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - h));
    // Topmost here too: not every system's box takes MB_TOPMOST (Wine's
    // does not).
    SetWindowPos(box, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    g_centre_on = nullptr;  // once: the box is placed
    g_placed_box = box;
  } else if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGED && box == g_placed_box &&
             (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW) != 0) {
    // On the screen, it takes the top once more, by leaving the topmost
    // band and coming back: under an X11 window manager, Wine maps the box
    // and the manager stacks it, under the window that has the focus if the
    // box does not get it (its form lost the focus meanwhile), another
    // copy's form too. Asked for the place it already has, Wine asks the
    // manager for nothing; a real change of place it passes on.
    g_placed_box = nullptr;
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(box, HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, kFlags);
  }
  return CallNextHookEx(g_centre_hook, code, wparam, lparam);
}

// Common controls 6, which the manifest asks for, give the box's button the
// desktop's visual style; nothing else uses them, so they are loaded when
// the first box opens, not at every start (XP wants them initialised before
// a box of theirs is made).
void LoadCommonControls() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = LibraryFunction<InitFn>(L"comctl32.dll", "InitCommonControlsEx");
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  if (init != nullptr) init(&classes);
}

}  // namespace

void ShowErrorBox(HWND owner, const std::string& caption, const std::string& message) {
  const std::wstring text = FittedForMessageBox(message);
  LoadCommonControls();
  g_centre_on = owner;
  g_centre_hook = owner != nullptr ? SetWindowsHookExW(WH_CALLWNDPROCRET, CentreOnOwner, nullptr,
                                                       GetCurrentThreadId())
                                   : nullptr;
  // Topmost: above every other window, another copy's topmost form too, so
  // that the box can never be hidden while it holds the program.
  MessageBoxW(owner, text.c_str(), Widen(caption).c_str(), MB_ICONSTOP | MB_OK | MB_TOPMOST);
  if (g_centre_hook != nullptr) UnhookWindowsHookEx(g_centre_hook);
  g_centre_hook = nullptr;
  g_centre_on = nullptr;
  g_placed_box = nullptr;
}

}  // namespace widgets
