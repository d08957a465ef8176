// The application object on Win32: the title from the program file, the
// message loop, and the error box as the system's own message box.
#include "native.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "application.h"
#include "message_fit.h"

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
  const int max_lines = std::max(
      1, static_cast<int>(work.bottom - work.top) / 2 / (2 * metrics.LineHeight(font)));
  const FittedMessage fitted = FitMessage(metrics, font, message, max_width, max_lines);
  if (!fitted.shortened && fitted.lines.size() <= 1) return Widen(message);
  std::string text;
  for (const std::string& line : fitted.lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return Widen(text);
}

// While the error box is open: tells the test hook of it once it is there.
struct PendingBox {
  std::wstring caption;
  const Application::ErrorBoxHook* hook = nullptr;
  bool told = false;
};
PendingBox* g_pending = nullptr;

BOOL CALLBACK FindBox(HWND hwnd, LPARAM found) {
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  wchar_t caption[256] = {};
  GetWindowTextW(hwnd, caption, 256);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd) &&
      g_pending->caption == caption) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK TellHook(HWND, UINT, UINT_PTR, DWORD) {
  if (g_pending == nullptr || g_pending->told) return;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  g_pending->told = true;
  ErrorBox view(box);
  (*g_pending->hook)(view);
}

}  // namespace

std::string ErrorBox::Caption() const {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd_, text, 256);
  return Narrow(text);
}

std::string ErrorBox::Text() const {
  // The message box's text is its static control number 0xFFFF.
  wchar_t text[1024] = {};
  GetDlgItemTextW(hwnd_, 0xFFFF, text, 1024);
  return Narrow(text);
}

void ErrorBox::Answer() const {
  PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool Application::Initialize(const char* fallback_title) {
  // Loads common controls 6, which the manifest asks for, before any window.
  InitCommonControls();
  FormClassName();
  title_ = TitleFromFileName(RunningFileBaseName());
  if (title_.empty()) title_ = fallback_title;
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
  PendingBox pending{Widen(title_), &hook_, false};
  UINT_PTR timer = 0;
  if (hook_) {
    g_pending = &pending;
    timer = SetTimer(nullptr, 0, 10, TellHook);
  }
  MessageBoxW(hwnd, FittedForMessageBox(WithFullStop(message)).c_str(), pending.caption.c_str(),
              MB_ICONSTOP | MB_OK);
  if (timer != 0) KillTimer(nullptr, timer);
  g_pending = nullptr;
  if (was_on_top) owner->SetStayOnTop(true);
}

}  // namespace widgets
