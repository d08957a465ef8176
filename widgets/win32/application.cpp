// The application object on Win32: the title from the program file, the
// message loop, and the error box as the system's own message box.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include "application.h"

#include <commctrl.h>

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

}  // namespace

bool Application::Initialize(const char* program) {
  program_ = program;
  // Loads common controls 6, which the manifest asks for, before any window.
  InitCommonControls();
  FormClassName();
  title_ = TitleFromFileName(RunningFileBaseName());
  if (title_.empty()) title_ = program;
  // The density the user chose for the whole desktop; the form then takes
  // its own monitor's.
  desktop_scale_ = ScaleFromDpi(SystemDpi());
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
}

}  // namespace widgets
