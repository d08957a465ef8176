// What the end-to-end cases under Wine's own desktop cannot see from X11:
// run inside the desktop, it starts a program and reports its exit status,
// or lists the desktop's windows and the taskbar's entries.
//
//   shell_probe OUT run PROGRAM   waits for PROGRAM, then writes "exit N"
//   shell_probe OUT windows       one line per top-level window, topmost first,
//                                 and per taskbar entry
//
// OUT is a file, there once complete: a program started in Wine's desktop
// has no standard output the test could read, and the command that starts
// it returns at once.
// Vista's calls (QueryFullProcessImageNameW), which Wine has; the programs
// themselves are built for XP.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

std::string TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return Utf8(text);
}

// The base name of the file a window's process runs.
std::string ImageOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  std::string name = "?";
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
      std::wstring p(path, size);
      name = Utf8(p.substr(p.find_last_of(L"\\/") + 1));
    }
    CloseHandle(process);
  }
  return name;
}

// The width of a caption's text in the system's caption font.
int CaptionTextWidth(HWND hwnd) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  const HFONT font = CreateFontIndirectW(&ncm.lfCaptionFont);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ saved = SelectObject(dc, font);
  wchar_t text[256] = {};
  const int n = GetWindowTextW(hwnd, text, 256);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, n, &size);
  SelectObject(dc, saved);
  DeleteDC(dc);
  DeleteObject(font);
  return size.cx;
}

void Windows(FILE* out) {
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    RECT r{};
    GetWindowRect(w, &r);
    POINT client{0, 0};
    ClientToScreen(w, &client);
    const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    std::fprintf(out,
                 "window %lu %s %s topmost=%d iconic=%d enabled=%d owner=%lu %ld %ld %ld %ld %ld "
                 "%ld caption_text=%d %s\n",
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w)), ImageOf(w).c_str(),
                 Utf8(cls).c_str(), (ex & WS_EX_TOPMOST) != 0, IsIconic(w) != FALSE,
                 IsWindowEnabled(w) != FALSE,
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetWindow(w, GW_OWNER))),
                 r.left, r.top, r.right, r.bottom, client.x, client.y, CaptionTextWidth(w),
                 TextOf(w).c_str());
    if (std::wstring(cls) == L"#32770") {
      RECT ok{};
      if (HWND button = GetDlgItem(w, IDOK)) GetWindowRect(button, &ok);
      std::fprintf(out, "ok %lu %ld %ld %ld %ld\n",
                   static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w)), ok.left, ok.top,
                   ok.right, ok.bottom);
    }
  }
  // Wine's taskbar: a button per entry, its control number the window it
  // stands for.
  const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  for (HWND b = tray ? GetWindow(tray, GW_CHILD) : nullptr; b != nullptr;
       b = GetWindow(b, GW_HWNDNEXT)) {
    const auto entry = reinterpret_cast<HWND>(GetWindowLongPtrW(b, GWLP_ID));
    if (!IsWindowVisible(b) || entry == nullptr || !IsWindow(entry)) continue;
    RECT r{};
    GetWindowRect(b, &r);
    std::fprintf(out, "entry %lu %s %ld %ld %ld %ld %s\n",
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(entry)),
                 ImageOf(entry).c_str(), r.left, r.top, r.right, r.bottom, TextOf(entry).c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  // Written aside and renamed when complete: the test waits for the name.
  const std::wstring done = argv[1], writing = done + L".part";
  FILE* out = _wfopen(writing.c_str(), L"w");
  if (out == nullptr) return 2;
  const std::wstring command = argv[2];
  int status = 0;
  if (command == L"run" && argc == 4) {
    std::wstring line = L"\"" + std::wstring(argv[3]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      std::fprintf(out, "cannot start: error %lu\n", GetLastError());
      status = 1;
    } else {
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      std::fprintf(out, "exit %lu\n", code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  } else if (command == L"windows") {
    Windows(out);
  } else {
    status = 2;
  }
  std::fclose(out);
  MoveFileExW(writing.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
  return status;
}
