// The press reference for the Windows programs, and a check of the press
// benchmark's method under Wine: a window that counts the clicks it gets,
// repaints a small square on each, as a key of the drill does, and writes
// the count to its standard output when closed, so a run can show that no
// synthetic click was lost on the way.
#include <windows.h>

#include <cstdio>

#include "gdi_window.h"

namespace {

long g_presses = 0, g_releases = 0;
const RECT kSquare{0, 0, 16, 16};

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_LBUTTONDOWN:
      ++g_presses;
      return 0;
    case WM_LBUTTONUP:
      ++g_releases;
      InvalidateRect(window, &kSquare, FALSE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      FillRect(dc, &kSquare,
               static_cast<HBRUSH>(GetStockObject(g_releases % 2 ? BLACK_BRUSH : WHITE_BRUSH)));
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  HWND window = CreateGdiWindow(instance, L"gdi_counter", Proc);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  const int rc = RunMessageLoop();
  char line[64];
  const int n = std::snprintf(line, sizeof line, "gdi_counter: %ld presses, %ld releases\n",
                              g_presses, g_releases);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
  return rc;
}
