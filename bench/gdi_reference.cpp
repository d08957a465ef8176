// The start-up reference for the Windows programs: the least a GDI program
// with the drill's window does, one "12" in Times New Roman at 48 px, as the
// drill's task line starts.
#include <windows.h>

#include "gdi_window.h"

namespace {

HFONT g_font = nullptr;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      HGDIOBJ old = SelectObject(dc, g_font);
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, 24, 24, L"12", 2);
      SelectObject(dc, old);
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
  g_font = CreateFontW(-48, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
  HWND window = CreateGdiWindow(instance, L"gdi_reference", Proc);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  const int rc = RunMessageLoop();
  DeleteObject(g_font);
  return rc;
}
