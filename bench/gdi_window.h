// The one window each small Windows client of the benchmarks shows: the
// drill's client area (895 x 359), white, fixed, closed like the programs
// measured (WM_DELETE_WINDOW from X arrives as SC_CLOSE).
#pragma once

#include <windows.h>

inline HWND CreateGdiWindow(HINSTANCE instance, const wchar_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = name;
  if (RegisterClassW(&wc) == 0) return nullptr;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r{0, 0, 895, 359};
  AdjustWindowRect(&r, style, FALSE);
  return CreateWindowW(name, name, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                       r.bottom - r.top, nullptr, nullptr, instance, nullptr);
}

inline int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
