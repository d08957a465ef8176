// The real main window in process on Win32 (under Wine in the suite): built
// with exact draws, pressed through the window's own messages, read back as
// pixels copied from the window's DC.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "controls.h"
#include "error_box_view.h"
#include "exercise.h"
#include "fonts.h"
#include "form1.h"
#include "native.h"
#include "scripted_random.h"

// How many random presses the random-press test makes: under Wine a press
// costs some 5 ms and an error box some 75 ms, so fewer than on X11, still
// every path many times over.
constexpr int kRandomPresses = 5000;

inline void OpenDisplayOnce() {
  static const bool ok = widgets::Application::Instance().Initialize("window_test");
  ASSERT_TRUE(ok);
}

// Hands every queued message to its window, as the event loop would.
inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // a closed main form asks the loop to end
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline HWND Handle(const widgets::Form& form) {
  return form.impl().hwnd;
}

struct TestWindow {
  TestWindow(exercise::Operation op, std::vector<int> draws)
      : random(std::move(draws)), drill(op, random), form(drill, widgets::ScreenTextMetrics()) {
    widgets::Application::Instance().SetMainForm(&form);
    form.ShowMain();
    Pump();
  }
  ~TestWindow() {
    form.Close();
    widgets::Application::Instance().SetMainForm(nullptr);
    Pump();
  }

  ScriptedRandom random;
  exercise::Exercise drill;
  window::TForm1 form;
};

// Window (client) coordinates of a control's bounds.
inline RECT InWindow(const widgets::Form& form, const widgets::PushButton& button) {
  (void)form;
  const POINT o = button.impl().parent.Origin();
  const widgets::Rect& r = button.Bounds();
  return RECT{o.x + r.left, o.y + r.top, o.x + r.right(), o.y + r.top + r.height};
}
inline RECT InWindow(const widgets::Label& label) {
  const POINT o = label.impl().parent.Origin();
  const widgets::Rect& r = label.model().Bounds();
  return RECT{o.x + r.left, o.y + r.top, o.x + r.right(), o.y + r.top + r.height};
}

// Where the back end put a control, in window coordinates.
inline widgets::Rect OnScreen(const widgets::Label& label) {
  const RECT r = InWindow(label);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
inline widgets::Rect OnScreen(const widgets::JpegImage& image) {
  const POINT o = image.impl().parent.Origin();
  const widgets::Rect& r = image.impl().bounds;
  return {o.x + r.left, o.y + r.top, r.width, r.height};
}

inline widgets::Rect OnScreen(const widgets::PushButton& button) {
  const POINT o = button.impl().parent.Origin();
  const widgets::Rect& r = button.Bounds();
  return {o.x + r.left, o.y + r.top, r.width, r.height};
}

// The decoded illustration (its bitmap); 0 until it is first painted.
inline std::uintptr_t DecodedPicture(const widgets::JpegImage& image) {
  return reinterpret_cast<std::uintptr_t>(image.impl().image);
}

// The client area, in window coordinates.
inline widgets::Rect ClientArea(const widgets::Form& form) {
  RECT r{};
  GetClientRect(Handle(form), &r);
  return {0, 0, r.right, r.bottom};
}

// Has the whole client area painted again, as an uncovered window is.
inline void RepaintAll(widgets::Form& form) {
  InvalidateRect(Handle(form), nullptr, FALSE);
  UpdateWindow(Handle(form));
}

// Puts every pending repaint on the window.
inline void ShowPending(widgets::Form& form) {
  UpdateWindow(Handle(form));
  Pump();
}

// What the system asks the form's window to paint from now on: the update
// region of every WM_PAINT, read by a window procedure put in front of the
// form's own, before its BeginPaint empties the region. The back end clips
// its drawing and its one copy to that region.
class ScreenRepaints {
 public:
  explicit ScreenRepaints(const widgets::Form& form) : hwnd_(Handle(form)) {
    current_ = this;
    own_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch)));
  }
  ~ScreenRepaints() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own_));
    current_ = nullptr;
  }
  ScreenRepaints(const ScreenRepaints&) = delete;
  ScreenRepaints& operator=(const ScreenRepaints&) = delete;

  // Every rectangle painted so far, in window coordinates, in order.
  const std::vector<widgets::Rect>& Drawn() const { return drawn_; }

 private:
  static LRESULT CALLBACK Watch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ScreenRepaints& self = *current_;
    if (message == WM_PAINT) self.Note();
    return CallWindowProcW(self.own_, hwnd, message, wparam, lparam);
  }
  void Note() {
    const HRGN update = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(hwnd_, update, FALSE) > NULLREGION) {
      const DWORD bytes = GetRegionData(update, 0, nullptr);
      std::vector<unsigned char> data(bytes);
      auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
      if (bytes > 0 && GetRegionData(update, bytes, rgn) == bytes) {
        const auto* rc = reinterpret_cast<const RECT*>(rgn->Buffer);
        for (DWORD i = 0; i < rgn->rdh.nCount; ++i) {
          drawn_.push_back(widgets::Rect{rc[i].left, rc[i].top, rc[i].right - rc[i].left,
                                         rc[i].bottom - rc[i].top});
        }
      }
    }
    DeleteObject(update);
  }

  static inline ScreenRepaints* current_ = nullptr;
  HWND hwnd_;
  WNDPROC own_ = nullptr;
  std::vector<widgets::Rect> drawn_;
};

// Shows the main form with what is painted on it watched from before its
// first frame: the window exists before it is shown, and ShowMain paints it.
inline std::unique_ptr<ScreenRepaints> ShowWatched(window::TForm1& form) {
  auto screen = std::make_unique<ScreenRepaints>(form);
  form.ShowMain();
  return screen;
}

inline void SendMouse(widgets::Form& form, UINT message, int x, int y) {
  const WPARAM buttons = message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE ? MK_LBUTTON : 0;
  SendMessageW(Handle(form), message, message == WM_LBUTTONUP ? 0 : buttons, MAKELPARAM(x, y));
}
inline void Hover(widgets::Form& form, int x, int y) {
  SendMessageW(Handle(form), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

// A pupil's pointer at window coordinates (x, y): the left button pressed,
// moved while held, released. The window class asks for no double-click
// messages, so a quick second press is a press like any other.
inline void PointerDown(widgets::Form& form, int x, int y, int /*clicks*/ = 0) {
  SendMouse(form, WM_LBUTTONDOWN, x, y);
}
inline void PointerMove(widgets::Form& form, int x, int y) {
  SendMouse(form, WM_MOUSEMOVE, x, y);
}
inline void PointerUp(widgets::Form& form, int x, int y) {
  SendMouse(form, WM_LBUTTONUP, x, y);
}

// Every key a pupil might try: Escape, Enter, Space, a digit, a keypad
// digit, Backspace, each pressed and released.
inline void PressEveryKey(widgets::Form& form) {
  const HWND hwnd = Handle(form);
  struct Key {
    WPARAM vk;
    wchar_t ch;
  };
  for (const Key k : {Key{VK_ESCAPE, 27}, Key{VK_RETURN, L'\r'}, Key{VK_SPACE, L' '},
                      Key{'5', L'5'}, Key{VK_NUMPAD7, L'7'}, Key{VK_BACK, 8}}) {
    SendMessageW(hwnd, WM_KEYDOWN, k.vk, 1);
    SendMessageW(hwnd, WM_CHAR, k.ch, 1);
    SendMessageW(hwnd, WM_KEYUP, k.vk, 0xC0000001);
    Pump();
  }
}

// Whether a control could hold the keyboard's focus: the buttons are drawn
// by the form, so there is no child window to focus.
inline bool KeyFocusOnAControl(const widgets::Form& form) {
  return GetWindow(Handle(form), GW_CHILD) != nullptr;
}

// A press and release over a button's centre, as a pupil's click.
inline void Press(widgets::Form& form, const widgets::PushButton& button) {
  const RECT r = InWindow(form, button);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Hover(form, x, y);
  SendMouse(form, WM_LBUTTONDOWN, x, y);
  SendMouse(form, WM_LBUTTONUP, x, y);
  Pump();
}

// The client area as drawn on the screen: copied from the window's DC.
class Snapshot {
 public:
  explicit Snapshot(const widgets::Form& form) {
    const HWND hwnd = Handle(form);
    UpdateWindow(hwnd);
    GdiFlush();
    RECT client{};
    GetClientRect(hwnd, &client);
    w_ = client.right;
    h_ = client.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w_;
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    const HDC window_dc = GetDC(hwnd);
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(window_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC mem = CreateCompatibleDC(window_dc);
    const HGDIOBJ saved = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w_, h_, window_dc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits);
    pixels_.assign(p, p + static_cast<std::size_t>(w_) * h_ * 4);
    // The fourth byte of a 32-bit BI_RGB pixel is unused: the theme leaves
    // values there that no screen shows, and a part it draws straight away
    // leaves other ones than the same part copied from what was kept.
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0;
    SelectObject(mem, saved);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(hwnd, window_dc);
  }
  struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  };
  int Width() const { return w_; }
  int Height() const { return h_; }
  Rgb At(int x, int y) const {
    const unsigned char* q = &pixels_[(static_cast<std::size_t>(y) * w_ + x) * 4];
    return {q[2], q[1], q[0]};
  }
  // How many pixels of the rectangle have exactly this colour.
  int Count(int x, int y, int w, int h, Rgb c) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (At(i, j) == c) ++n;
    return n;
  }
  int Count(const widgets::Rect& r, Rgb c) const {
    return Count(r.left, r.top, r.width, r.height, c);
  }
  int Count(const RECT& r, Rgb c) const {
    return Count(r.left, r.top, r.right - r.left, r.bottom - r.top, c);
  }
  bool SameAs(const Snapshot& o) const { return pixels_ == o.pixels_; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> pixels_;
};

// Blackens what the window shows, so that only what is drawn again shows.
inline void SpoilWhatTheWindowShows(widgets::Form& form) {
  const HWND hwnd = Handle(form);
  RECT all{};
  GetClientRect(hwnd, &all);
  const HDC window_dc = GetDC(hwnd);
  FillRect(window_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(hwnd, window_dc);
}

// Has the rectangle painted again at once, as a window uncovered there is.
inline void RepaintArea(widgets::Form& form, const widgets::Rect& r) {
  const RECT rc{r.left, r.top, r.right(), r.top + r.height};
  InvalidateRect(Handle(form), &rc, FALSE);
  UpdateWindow(Handle(form));
}

// What the window shows now, repaint by repaint, and what one full repaint
// of it gives.
inline Snapshot WhatTheWindowShows(widgets::Form& form) {
  return Snapshot(form);
}
inline Snapshot FullDraw(widgets::Form& form) {
  RepaintAll(form);
  return Snapshot(form);
}

// Runs `answer` on the first message box of this thread with the given
// caption, from a timer that fires inside the box's own modal loop.
class MessageBoxWatch {
 public:
  using Answer = std::function<void(HWND box)>;
  MessageBoxWatch(std::wstring caption, Answer answer)
      : caption_(std::move(caption)), answer_(std::move(answer)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, Tick);
  }
  ~MessageBoxWatch() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  int Seen() const { return seen_; }

 private:
  static BOOL CALLBACK Find(HWND hwnd, LPARAM out) {
    wchar_t cls[16] = {}, text[256] = {};
    GetClassNameW(hwnd, cls, 16);
    GetWindowTextW(hwnd, text, 256);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd) && current_->caption_ == text) {
      *reinterpret_cast<HWND*>(out) = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ == nullptr || current_->busy_) return;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr || box == current_->answered_) return;  // gone, or going
    current_->answered_ = box;
    current_->busy_ = true;
    ++current_->seen_;
    current_->answer_(box);
    current_->busy_ = false;
  }

  static inline MessageBoxWatch* current_ = nullptr;
  std::wstring caption_;
  Answer answer_;
  UINT_PTR timer_ = 0;
  int seen_ = 0;
  bool busy_ = false;
  HWND answered_ = nullptr;
};

// Runs `action`; each error box it opens is handed to `look` and then
// answered with its OK button. Returns how many boxes were seen. The box is
// caught by a hook as the system activates it, before any message of its
// own loop, so answering costs no timer's wait.
class ErrorBoxHook {
 public:
  using Look = std::function<void(const ErrorBoxView& box)>;
  explicit ErrorBoxHook(const Look& look) : look_(look) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
  }
  ~ErrorBoxHook() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  ErrorBoxHook(const ErrorBoxHook&) = delete;
  ErrorBoxHook& operator=(const ErrorBoxHook&) = delete;
  int Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK OnCbt(int code, WPARAM wparam, LPARAM lparam) {
    const auto box = reinterpret_cast<HWND>(wparam);
    wchar_t cls[16] = {};
    // A box activated again (the window manager handing the focus back to
    // it after another window took it) is the same box, answered already.
    if (code == HCBT_ACTIVATE && current_ != nullptr && box != current_->last_ &&
        GetClassNameW(box, cls, 16) > 0 && std::wstring(cls) == L"#32770") {
      current_->last_ = box;
      wchar_t caption[256] = {}, text[4096] = {};
      GetWindowTextW(box, caption, 256);
      // The message box's text is its static control number 0xFFFF.
      GetDlgItemTextW(box, 0xFFFF, text, 4096);
      ++current_->seen_;
      RECT r{}, work{};
      GetWindowRect(box, &r);
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      current_->look_(
          ErrorBoxView{widgets::Narrow(caption),
                       widgets::Narrow(text),
                       {r.left, r.top, r.right - r.left, r.bottom - r.top},
                       {work.left, work.top, work.right - work.left, work.bottom - work.top}});
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static inline ErrorBoxHook* current_ = nullptr;
  const Look& look_;
  HHOOK hook_ = nullptr;
  int seen_ = 0;
  HWND last_ = nullptr;
};

inline int WithErrorBoxes(const std::function<void()>& action, const ErrorBoxHook::Look& look) {
  ErrorBoxHook hook(look);
  action();
  return hook.Seen();
}
