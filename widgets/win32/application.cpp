// The application object on Win32: the title from the program file, the
// application window that is the program's taskbar entry and owns the form,
// the message loop, and the error box as the system's own message box.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include "application.h"

#include <imm.h>

#include "error_box.h"
#include "fonts.h"
#include "native.h"
#include "win32_dpi.h"

namespace widgets {

namespace {

std::string RunningFileBaseName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

ApplicationWindow g_application;

constexpr UINT kActivateForm = WM_APP + 1;

// The window has no client area and so never paints; its messages are the
// taskbar's and Alt+Tab's commands for the program as a whole.
LRESULT CALLBACK ApplicationWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_SIZE:
        case SC_MAXIMIZE:
        case SC_MOVE:
          return 0;
        case SC_MINIMIZE:
          g_application.Minimize();
          return 0;
        case SC_RESTORE:
          g_application.Restore();
          return 0;
        default:
          break;
      }
      break;
    case WM_SIZE:
      // Minimised or restored by a direct call (the shell's "minimise all",
      // Alt+Tab, another program) rather than by a command: the form follows.
      if (wparam == SIZE_MINIMIZED) g_application.HideForm();
      if (wparam == SIZE_RESTORED && g_application.form_hidden) g_application.Restore();
      return 0;
    case WM_SETFOCUS:
      // Activated through its taskbar entry, or as the window left when
      // another closes: the form, or its open box, takes the focus once the
      // change that brought it here is over.
      PostMessageW(hwnd, kActivateForm, 0, 0);
      return 0;
    case kActivateForm:
      if (GetActiveWindow() == hwnd) g_application.ActivateForm();
      return 0;
    case WM_CLOSE:
      // The taskbar's close: the main form's ordinary close, which ends the
      // program.
      if (Form* form = Application::Instance().MainForm()) form->Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND CreateApplicationWindow(const std::string& title) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ApplicationWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"FractionsApplication";
  RegisterClassExW(&wc);
  // A captioned top-level window of no size: the taskbar and Alt+Tab list it
  // by its caption and icons. It stands just off the desktop's top-left
  // corner, so that a window system that frames each window itself (Wine
  // under an X11 window manager) gives it no frame of its own to show.
  const HWND hwnd = CreateWindowExW(
      0, wc.lpszClassName, Widen(title).c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
      GetSystemMetrics(SM_XVIRTUALSCREEN) - 1, GetSystemMetrics(SM_YVIRTUALSCREEN) - 1, 0, 0,
      nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) return nullptr;
  // Its window menu, the taskbar entry's: Restore, Minimize and Close.
  if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MOVE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
  }
  return hwnd;
}

HWND MainFormWindow() {
  Form* form = Application::Instance().MainForm();
  return form != nullptr ? form->impl().hwnd : nullptr;
}

}  // namespace

ApplicationWindow& TheApplicationWindow() {
  return g_application;
}

void ApplicationWindow::Minimize() {
  HideForm();
  if (hwnd != nullptr && !IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
}

void ApplicationWindow::ShowEntry() {
  if (hwnd == nullptr) return;
  // Its icons are given only now: nothing shows them while it is hidden,
  // and loading them would hold up the form's first frame.
  if (!icons_given) {
    icons_given = true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto& size :
         {std::make_pair(ICON_BIG, SM_CXICON), std::make_pair(ICON_SMALL, SM_CXSMICON)}) {
      const int pixels = GetSystemMetrics(size.second);
      const HANDLE icon =
          LoadImageW(instance, L"MAINICON", IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR);
      if (icon != nullptr) {
        SendMessageW(hwnd, WM_SETICON, size.first, reinterpret_cast<LPARAM>(icon));
      }
    }
  }
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

void ApplicationWindow::HideForm() {
  const HWND form = MainFormWindow();
  if (form == nullptr || !IsWindowVisible(form)) return;
  form_hidden = true;
  // An open error box goes with the form and comes back with it.
  ShowOwnedPopups(form, FALSE);
  ShowWindow(form, SW_HIDE);
}

void ApplicationWindow::Restore() {
  if (hwnd != nullptr && IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  const HWND form = MainFormWindow();
  if (form == nullptr) return;
  // Minimised on its own by a direct call, the form is restored as well: it
  // has no taskbar entry to come back from.
  const bool iconic = IsIconic(form) != FALSE;
  if (!form_hidden && !iconic) return;
  form_hidden = false;
  if (iconic) ShowWindow(form, SW_RESTORE);
  // Back where it was, on top again unless its error box holds that place.
  SetWindowPos(form, Application::Instance().MainForm()->StayOnTop() ? HWND_TOPMOST : HWND_TOP, 0,
               0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowOwnedPopups(form, TRUE);
  ActivateForm();
}

void ApplicationWindow::ActivateForm() {
  const HWND form = MainFormWindow();
  if (form == nullptr || !IsWindowVisible(form)) return;
  // While the error box is open the form is disabled: the box is the window
  // to work with.
  const HWND target = IsWindowEnabled(form) ? form : GetLastActivePopup(form);
  if (IsWindowVisible(target)) SetForegroundWindow(target);
}

bool Application::Initialize(const char* program) {
  program_ = program;
  FormClassName();
  title_ = TitleFromFileName(RunningFileBaseName());
  if (title_.empty()) title_ = program;
  // The density the user chose for the whole desktop; the form then takes
  // its own monitor's.
  desktop_scale_ = ScaleFromDpi(SystemDpi());
  // No key types text anywhere in the program: without an input method no
  // window gets an IME window of its own, and Wine then loads none of the
  // COM libraries for it.
  ImmDisableIME(static_cast<DWORD>(-1));
  // Created first, so that every form has it as its owner.
  if (g_application.hwnd == nullptr) g_application.hwnd = CreateApplicationWindow(title_);
  return true;
}

int Application::Run() {
  // Without a window (no display to create it on) there is nothing to wait for.
  if (main_form_ == nullptr || !main_form_->Shown()) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

void Application::ShowError(const std::string& message) {
  Form* owner = main_form_;
  const HWND hwnd = owner != nullptr && owner->Shown() ? owner->impl().hwnd : nullptr;
  const bool was_on_top = owner != nullptr && owner->StayOnTop();
  // The box is owned by the main window, which it disables while it is open;
  // the window gives up its place on top so that the box shows above it.
  if (was_on_top) owner->SetStayOnTop(false);
  ShowErrorBox(hwnd, title_, WithFullStop(message));
  if (was_on_top) owner->SetStayOnTop(true);
  // The box hid the pointer's moves: the lit key is the one under it now.
  if (hwnd != nullptr) owner->impl().RefreshHover();
}

}  // namespace widgets
