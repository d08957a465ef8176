// The main window in process on Win32 with the real fonts (under Wine with
// the Liberation faces in the suite): the frame, layout to the pixel, every
// command, the verdict's colours, the error box as a real window, and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "design_widths.h"
#include "integer_text.h"
#include "resources.h"
#include "window_fixture.h"
#include "window_test_cases.h"

// After the fixture, which brings <windows.h> first.
#include <imm.h>
#include <vssym32.h>

using exercise::Operation;
using widgets::Label;

namespace window_test_cases {

std::vector<int> AllGeometry(window::TForm1& f) {
  std::vector<int> out;
  for (Label* l : {f.Lbl_ch1, f.Lbl_zn1, f.Lbl_ch5, f.Lbl_zn5, f.Nod_ver}) {
    const widgets::Rect& r = l->model().Bounds();
    out.insert(out.end(), {r.left, r.top, r.width, r.height});
  }
  for (widgets::Shape* s : {f.Shape1, f.Shape5}) {
    const widgets::Rect& r = s->model().Bounds();
    out.insert(out.end(), {r.left, r.top, r.width, r.height});
  }
  return out;
}

// The icon a message box shows, from its icon control.
BOOL CALLBACK FindIcon(HWND child, LPARAM out) {
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HICON*>(out) =
        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  }
  return TRUE;
}

}  // namespace window_test_cases

using namespace window_test_cases;

TEST(ScreenTextMetrics, TheFontsMeasureAsOnLinux) {
  for (const DesignWidth& row : DesignWidths()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::ScreenTextMetrics().TextWidth(row.font, row.text), row.width);
  }
  // An empty text measures nothing; the model turns it into one space.
  EXPECT_EQ(widgets::ScreenTextMetrics().TextWidth({"Arial", 19}, ""), 0);
  EXPECT_GT(widgets::ScreenTextMetrics().LineHeight({"Times New Roman", 48}), 48);
}

// With one monitor, the window takes its density from a window of its own:
// the library that tells a monitor's (shcore, and the COM libraries it
// brings) stays unloaded.
TEST_P(MainWindow, OneMonitorsDensityNeedsNoMoreLibraries) {
  if (GetSystemMetrics(SM_CMONITORS) != 1 ||
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow") == nullptr) {
    GTEST_SKIP() << "a system with one monitor and GetDpiForWindow";
  }
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  ASSERT_TRUE(t.form.Shown());
  EXPECT_EQ(GetModuleHandleW(L"shcore.dll"), nullptr);
}

// Nothing in the program takes typed text: with the input method off, no
// window has an IME window, and Wine loads none of the COM libraries it
// brings.
TEST_P(MainWindow, NoInputMethodNorItsLibraries) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  ASSERT_TRUE(t.form.Shown());
  EXPECT_EQ(ImmGetDefaultIMEWnd(Handle(t.form)), nullptr);
  for (const char* library : {"ole32.dll", "combase.dll"}) {
    EXPECT_EQ(GetModuleHandleA(library), nullptr) << library << " is loaded";
  }
}

TEST_P(MainWindow, DialogFrameOnTopCentredByOuterSize) {
  TestWindow t(GetParam(), PlainDraws(GetParam()));
  const HWND hwnd = Handle(t.form);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, window::kClientWidth);
  EXPECT_EQ(client.bottom, window::kClientHeight);

  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const int desktop_w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktop_h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EXPECT_EQ(outer.left, GetSystemMetrics(SM_XVIRTUALSCREEN) +
                            std::max(0L, (desktop_w - (outer.right - outer.left)) / 2));
  EXPECT_EQ(outer.top, GetSystemMetrics(SM_YVIRTUALSCREEN) +
                           std::max(0L, (desktop_h - (outer.bottom - outer.top)) / 2));

  wchar_t caption[64] = {};
  GetWindowTextW(hwnd, caption, 64);
  EXPECT_EQ(widgets::Narrow(caption), "Обыкновенные дроби");
  // Only Move and Close are left on the window menu.
  const HMENU menu = GetSystemMenu(hwnd, FALSE);
  for (UINT command : {SC_SIZE, SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE}) {
    EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), static_cast<UINT>(-1)) << command;
  }
}

TEST_P(MainWindow, ErrorBoxIsARealOwnedBoxAboveTheWindow) {
  const std::string title = widgets::Application::Instance().Title();
  EXPECT_EQ(title, "window_test");
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "сократить" : "проверка");
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    const HWND main = Handle(f);
    Press(f, *f.SpeedButton29);
    Press(f, *f.SpeedButton38);  // an earlier wrong verdict must survive
    Press(f, *f.SpeedButton37);
    const std::vector<std::string> captions = AllCaptions(f);
    const std::vector<int> geometry = AllGeometry(f);

    struct Seen {
      HWND owner = nullptr;
      bool main_enabled = true, main_topmost = true, ok = false, cancel = false;
      bool box_topmost = false;
      RECT box{}, main{};
      std::string text;
      HICON icon = nullptr;
    } seen;
    MessageBoxWatch watch(widgets::Widen(title), [&](HWND box) {
      seen.owner = GetWindow(box, GW_OWNER);
      seen.box_topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      GetWindowRect(box, &seen.box);
      GetWindowRect(main, &seen.main);
      seen.main_enabled = IsWindowEnabled(main) != FALSE;
      seen.main_topmost = (GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      wchar_t text[256] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 256);
      seen.text = widgets::Narrow(text);
      seen.ok = GetDlgItem(box, IDOK) != nullptr;
      seen.cancel = GetDlgItem(box, IDCANCEL) != nullptr;
      EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&seen.icon));
      // Answered as a pupil would: a press of its OK button.
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    Press(f, reduce ? *f.SpeedButton1 : *f.SpeedButton38);
    EXPECT_EQ(seen.owner, main);
    EXPECT_FALSE(seen.main_enabled);  // modal to the window
    EXPECT_FALSE(seen.main_topmost);  // the box shows above it
    // Above every window, another copy's topmost form too, and centred on
    // its own form.
    EXPECT_TRUE(seen.box_topmost);
    EXPECT_NEAR(seen.box.left + seen.box.right, seen.main.left + seen.main.right, 1);
    EXPECT_NEAR(seen.box.top + seen.box.bottom, seen.main.top + seen.main.bottom, 1);
    EXPECT_EQ(seen.text, "'' is not a valid integer value.");
    EXPECT_TRUE(seen.ok);
    EXPECT_FALSE(seen.cancel);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)));
    EXPECT_EQ(watch.Seen(), 1);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(f.StayOnTop());
    EXPECT_EQ(AllCaptions(f), captions);
    EXPECT_EQ(AllGeometry(f), geometry);
    EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clRed);
    EXPECT_EQ(t.drill.ErrorCount(), 1);
  }
}

// A quick second press is a press of its own: the window class asks for no
// double-click messages.
TEST_P(MainWindow, TheWindowClassAsksForNoDoubleClicks) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  EXPECT_FALSE(GetClassLongW(Handle(t.form), GCL_STYLE) & CS_DBLCLKS);
}

// Taps whose press and release come in the same instant, the pointer moving
// on at once (touch panels, whiteboards, remote desktops): each click is the
// key's where its press and release were made, whatever the pointer does
// after. The messages are queued back to back, as such a tap leaves them.
TEST_P(MainWindow, InstantTapsClickWhereTheyWereMade) {
  using F = window::TForm1;
  const struct {
    const char* name;
    int taps;
    widgets::PushButton* F::*then;  // where the pointer goes at once; null: off every key
    const char* answer;
  } rows[] = {
      {"one tap, then off every key", 1, nullptr, "1"},
      {"five taps, then onto Далее", 5, &F::Btn_dal, "11111"},
      {"three taps, then onto another key", 3, &F::SpeedButton34, "111"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    const HWND hwnd = Handle(f);
    const std::string tasks = f.Lbl_zad->model().Caption();
    const RECT one = InWindow(f, *f.SpeedButton33);
    const LPARAM at = MAKELPARAM((one.left + one.right) / 2, (one.top + one.bottom) / 2);
    LPARAM next = MAKELPARAM(2, 2);
    if (row.then != nullptr) {
      const RECT r = InWindow(f, *(f.*row.then));
      next = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    for (int i = 0; i < row.taps; ++i) {
      PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    }
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, next);
    Pump();
    EXPECT_EQ(f.Lbl_ch5->model().Caption(), row.answer);
    EXPECT_EQ(f.Lbl_zad->model().Caption(), tasks) << "another key was clicked";
    EXPECT_FALSE(f.SpeedButton33->IsDown());
  }
}

TEST_P(MainWindow, PressedButtonIsDrawnSunkenAndRedrawnAfterRelease) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const RECT r = InWindow(f, *f.Btn_dal);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Hover(f, 2, 2);
  const Snapshot up(f);
  SendMouse(f, WM_LBUTTONDOWN, x, y);
  const Snapshot down(f);
  SendMouse(f, WM_MOUSEMOVE, 2, 2);  // dragged off: drawn up again, nothing runs
  const Snapshot off(f);
  SendMouse(f, WM_LBUTTONUP, 2, 2);
  EXPECT_FALSE(up.SameAs(down));
  EXPECT_TRUE(up.SameAs(off));
  EXPECT_EQ(f.Lbl_zad->model().Caption(), "1");
}

// After a click the lit key is the one under the pointer: the key it was
// released on, or, once the click has shown the error box, whatever the
// pointer is over when the box is answered (here nothing of the form's).
TEST_P(MainWindow, AfterAClickTheLitKeyIsTheOneUnderThePointer) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const widgets::Form::Impl& native = f.impl();
  // The real pointer is off the form while the box is answered, and then
  // on the key the next click's messages are for.
  ASSERT_TRUE(SetCursorPos(0, 0));
  ASSERT_NE(WindowFromPoint(POINT{0, 0}), Handle(f));
  MessageBoxWatch watch(widgets::Widen(widgets::Application::Instance().Title()),
                        [](HWND box) { SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); });
  Press(f, *f.SpeedButton38);  // "проверка" with no answer: the error box
  ASSERT_EQ(watch.Seen(), 1);
  EXPECT_EQ(native.hover, nullptr);
  const RECT key = InWindow(f, *f.SpeedButton33);  // "1"
  POINT centre{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
  ClientToScreen(Handle(f), &centre);
  ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
  Press(f, *f.SpeedButton33);
  EXPECT_EQ(native.hover, &f.SpeedButton33->impl());
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "1");
}

TEST_P(MainWindow, ThemedLookWithVisualStylesClassicWithout) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const HWND hwnd = Handle(f);
  const RECT r = InWindow(f, *f.Btn_dal);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const auto colour = [](COLORREF c) {
    return Snapshot::Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
  };

  // The suite's Wine prefix has its desktop style on: normal, hot and
  // pressed faces all differ.
  ASSERT_TRUE(IsThemeActive() && IsAppThemed()) << "the test prefix has no visual style";
  Hover(f, 2, 2);
  const Snapshot normal(f);
  Hover(f, x, y);
  const Snapshot hot(f);
  SendMouse(f, WM_LBUTTONDOWN, x, y);
  const Snapshot pressed(f);
  SendMouse(f, WM_LBUTTONUP, 2, 2);
  EXPECT_FALSE(normal.SameAs(hot));
  EXPECT_FALSE(hot.SameAs(pressed));

  // Without visual styles (as the form finds itself on a desktop with none):
  // the classic raised 3-D edge, no highlight under the pointer, sunken while
  // held.
  widgets::Form::Impl& native = f.impl();
  CloseThemeData(native.theme);
  native.theme = nullptr;
  InvalidateRect(hwnd, nullptr, FALSE);
  Hover(f, 2, 2);
  const Snapshot classic(f);
  EXPECT_TRUE(classic.At(r.left, r.top) == colour(GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_TRUE(classic.At(r.right - 1, r.bottom - 1) == colour(GetSysColor(COLOR_3DDKSHADOW)));
  EXPECT_TRUE(classic.At(r.left + 4, r.top + 4) == colour(GetSysColor(COLOR_BTNFACE)));
  Hover(f, x, y);
  EXPECT_TRUE(Snapshot(f).SameAs(classic));
  SendMouse(f, WM_LBUTTONDOWN, x, y);
  const Snapshot sunken(f);
  SendMouse(f, WM_LBUTTONUP, 2, 2);
  EXPECT_FALSE(sunken.At(r.left, r.top) == colour(GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(f.Lbl_zad->model().Caption(), "1");  // released off the button
  SendMessageW(hwnd, WM_THEMECHANGED, 0, 0);     // the desktop's style again
  EXPECT_TRUE(native.Themed());
}

TEST_P(MainWindow, EveryClosePathClosesTheWindow) {
  enum class Path { kButton, kCloseBox, kTaskbar, kTaskbarWhileMinimised };
  const struct {
    const char* name;
    Path path;
  } paths[] = {{"Закрыть", Path::kButton},
               {"close box", Path::kCloseBox},
               {"the taskbar entry's close", Path::kTaskbar},
               {"the taskbar entry's close while minimised", Path::kTaskbarWhileMinimised}};
  for (const auto& c : paths) {
    SCOPED_TRACE(c.name);
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    ASSERT_TRUE(t.form.Shown());
    const HWND application = widgets::TheApplicationWindow().hwnd;
    ASSERT_TRUE(IsWindowVisible(application));
    switch (c.path) {
      case Path::kCloseBox:
        SendMessageW(Handle(t.form), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Path::kButton: {
        // Pressed without pumping: the loop's quit message must stay queued.
        const RECT r = InWindow(t.form, *t.form.SpeedButton3);
        SendMouse(t.form, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMouse(t.form, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        break;
      }
      case Path::kTaskbarWhileMinimised:
        SendMessageW(application, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_FALSE(t.form.Shown());
        [[fallthrough]];
      case Path::kTaskbar:
        SendMessageW(application, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    EXPECT_FALSE(t.form.Shown());
    EXPECT_FALSE(IsWindowVisible(application));  // its taskbar entry goes with it
    // The main form's close ends the loop: it has asked the loop to quit.
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
  }
}

// On a dense screen the window takes the largest quarter step at which it
// fits: the client area exactly the design scaled, and the whole window,
// frame included, inside the work area, on the screen.
TEST_P(ScaledWindow, WholeWindowInsideTheWorkArea) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  const HWND hwnd = Handle(t.form);
  const widgets::Scale s = t.form.WindowScale();
  RECT client{}, outer{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(client.right, widgets::ScaleValue(window::kClientWidth, s));
  EXPECT_EQ(client.bottom, widgets::ScaleValue(window::kClientHeight, s));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  // The next quarter step would not have fitted.
  if (s < widgets::Application::Instance().DesktopScale()) {
    const widgets::Scale next = widgets::Scale::FromQuarters(s.Quarters() + 1);
    const int frame_w = (outer.right - outer.left) - client.right;
    const int frame_h = (outer.bottom - outer.top) - client.bottom;
    EXPECT_TRUE(widgets::ScaleValue(window::kClientWidth, next) + frame_w >
                    work.right - work.left ||
                widgets::ScaleValue(window::kClientHeight, next) + frame_h > work.bottom - work.top)
        << "at " << s.Quarters() << " quarters, " << next.Quarters() << " would fit";
  }
  // The bottom right corner of the client area is on the screen, inside
  // the window: its border is drawn there.
  POINT corner{client.right - 1, client.bottom - 1};
  ClientToScreen(hwnd, &corner);
  EXPECT_TRUE(PtInRect(&work, corner)) << "at " << corner.x << ", " << corner.y;
  EXPECT_TRUE(PtInRect(&outer, corner)) << "at " << corner.x << ", " << corner.y;
}

// Dragged to a monitor of another density, the window rebuilds at its scale
// and takes the place the system suggests; what the pupil typed stays.
TEST_P(ScaledWindow, DpiChangeRebuildsAtTheNewScale) {
  // The window at 2x needs the dense runs' own screen, with no window
  // manager to hold its new size back.
  if (std::getenv("FRACTIONS_TEST_SCALE_QUARTERS") == nullptr) {
    GTEST_SKIP() << "run on the 150 % and 200 % screens";
  }
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  Press(f, *f.SpeedButton33);  // "1"
  Press(f, *f.SpeedButton29);  // "9"
  Press(f, *f.SpeedButton38);  // a wrong answer in both programs
  ASSERT_EQ(f.Nod_ver->model().Caption(), "ошибка");
  const int dpi = f.WindowScale() == widgets::Scale::FromQuarters(8) ? 144 : 192;
  const widgets::Scale s = widgets::ScaleFromDpi(dpi);
  RECT suggested{40, 30, 40 + 1000, 30 + 500};
  SendMessageW(Handle(f), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  Pump();
  EXPECT_EQ(f.WindowScale(), s);
  const widgets::Rect client = ClientArea(f);
  EXPECT_EQ(client.width, widgets::ScaleValue(window::kClientWidth, s));
  EXPECT_EQ(client.height, widgets::ScaleValue(window::kClientHeight, s));
  RECT outer{};
  GetWindowRect(Handle(f), &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  // Controls and fonts where the design puts them at the new scale.
  const widgets::Rect& next = f.Btn_dal->Bounds();
  EXPECT_EQ(next.left, widgets::ScaleValue(750, s));
  EXPECT_EQ(next.width, widgets::ScaleValue(100, s));
  EXPECT_EQ(f.Btn_dal->Font().pixels, widgets::ScaleValue(19, s));
  EXPECT_EQ(f.Lbl_ch1->model().Font().pixels, widgets::ScaleValue(48, s));
  EXPECT_EQ(f.Lbl_ch1->model().Left(), widgets::ScaleValue(190, s));
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "19");
  EXPECT_EQ(f.Nod_ver->model().Caption(), "ошибка");
  EXPECT_EQ(f.Nod_ver->model().Bounds().right(),
            widgets::ScaleValue(75, s) + widgets::ScaleValue(53, s));
  const window::ExerciseLine& l = f.Line();
  EXPECT_EQ(l.gap, widgets::ScaleValue(window::kGap, s));
  EXPECT_EQ(l.Shape5.Width(), std::max(l.Lbl_ch5.Width(), l.Lbl_zn5.Width()));
  EXPECT_EQ(l.Shape5.Left(), l.Lbl_r2.Left() + l.Lbl_r2.Width() + l.gap);
  // On the screen: the picture again, at its new size, and the verdict.
  Snapshot shot(f);
  const widgets::Rect picture = OnScreen(*f.Image1);
  EXPECT_EQ(picture.width, widgets::ScaleValue(741, s));
  const Snapshot::Rgb cream = shot.At(picture.left + widgets::ScaleValue(700, s),
                                      picture.top + widgets::ScaleValue(130, s));
  EXPECT_GE(cream.r, 235);
  EXPECT_FALSE(cream.r == 255 && cream.g == 255 && cream.b == 255);
  EXPECT_GT(shot.Count(OnScreen(*f.Nod_ver), {255, 0, 0}), 20);
  // And it still works: a press lands on the key at its new place.
  Press(f, *f.SpeedButton37);
  EXPECT_EQ(f.Lbl_ch5->model().Caption(), "");
}

// The window menu's and everyone else's commands: the fixed frame is never
// sized or maximised, whoever asks.
TEST_P(MainWindow, SizeAndMaximiseChangeNothing) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  const HWND hwnd = Handle(t.form);
  RECT before{};
  GetWindowRect(hwnd, &before);
  const auto key = [hwnd](WPARAM vk) {
    PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
  };
  const struct {
    const char* name;
    std::function<void()> ask;
  } asks[] = {
      {"SC_MAXIMIZE", [&] { SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
      {"SC_MAXIMIZE from the caption",
       [&] { SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE | 2, 0); }},
      {"a double click on the caption",
       [&] {
         SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION,
                      MAKELPARAM(before.left + 40, before.top + 5));
       }},
      {"ShowWindow maximised", [&] { ShowWindow(hwnd, SW_MAXIMIZE); }},
      // Sizing by keys, as the window menu's Size starts it: arrows move an
      // edge and Return keeps the size; refused, the keys do nothing. (Wine's
      // own sizing loop does not size a frame without a sizing border either:
      // this row holds the outcome, whoever refuses.)
      {"SC_SIZE",
       [&] {
         PostMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE, 0);
         for (WPARAM vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}) key(vk);
       }},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.name);
    a.ask();
    Pump();
    Pump();
    RECT after{};
    GetWindowRect(hwnd, &after);
    EXPECT_FALSE(IsZoomed(hwnd));
    // The size is the program's to keep; where the frame stands is the
    // window manager's, which may place it once more after it is shown.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_TRUE(t.form.Shown());
  }
}

// A minimise, from wherever it comes, is the program's: the form hides and
// the application window, its taskbar entry, is minimised. A restore, from
// wherever it comes, brings the form back on top; it is never left minimised.
TEST_P(MainWindow, MinimiseAndRestoreAreTheProgramsAsAWhole) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  const HWND form = Handle(t.form);
  const HWND application = widgets::TheApplicationWindow().hwnd;
  RECT placed{};
  GetWindowRect(form, &placed);
  const struct {
    const char* name;
    std::function<void()> act;
  } minimise[] =
      {
          {"the form's SC_MINIMIZE", [&] { SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
          {"the taskbar entry's SC_MINIMIZE",
           [&] { SendMessageW(application, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
          {"the form minimised directly", [&] { ShowWindow(form, SW_MINIMIZE); }},
          {"the taskbar entry minimised directly", [&] { ShowWindow(application, SW_MINIMIZE); }},
      },
    restore[] = {
        {"the taskbar entry's SC_RESTORE",
         [&] { SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"the form's SC_RESTORE", [&] { SendMessageW(form, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"the taskbar entry restored directly", [&] { ShowWindow(application, SW_RESTORE); }},
    };
  for (const auto& down : minimise) {
    for (const auto& up : restore) {
      SCOPED_TRACE(std::string(down.name) + ", then " + up.name);
      down.act();
      Pump();
      EXPECT_FALSE(IsWindowVisible(form));
      EXPECT_TRUE(IsIconic(application));
      up.act();
      Pump();
      EXPECT_TRUE(IsWindowVisible(form));
      EXPECT_FALSE(IsIconic(form));
      EXPECT_FALSE(IsIconic(application));
      EXPECT_TRUE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST);
      RECT now{};
      GetWindowRect(form, &now);
      EXPECT_TRUE(EqualRect(&placed, &now)) << "at " << now.left << ", " << now.top << ", was at "
                                            << placed.left << ", " << placed.top;
      // Which window has the focus is the X11 window manager's to say, here
      // with other tests' windows on the same display: not checked.
    }
  }
}

// The picture is decoded at the first paint, a band at a time: a damaged one
// leaves the control white, with no rows of it drawn; a control dropped
// before any paint goes cleanly.
TEST(Illustration, DamagedIsWhiteAndUnpaintedGoesCleanly) {
  OpenDisplayOnce();
  const widgets::JpegPair whole{kIllustrationJpeg, kIllustrationJpeg_size, kIllustration2xJpeg,
                                kIllustration2xJpeg_size};
  for (int i = 0; i < 10; ++i) {
    widgets::Form dropped(100, 100, "dropped");
    dropped.Add<widgets::JpegImage>(widgets::Rect{0, 0, 741, 250}, whole, dropped.WindowScale());
  }
  // Cut after a third: the header reads, the rows do not.
  const std::vector<unsigned char> cut(kIllustrationJpeg,
                                       kIllustrationJpeg + kIllustrationJpeg_size / 3);
  const widgets::JpegPair damaged{cut.data(), cut.size(), cut.data(), cut.size()};
  widgets::Form form(761, 270, "damaged");
  const widgets::Scale s = form.WindowScale();
  const widgets::Rect r = widgets::ScaleRect({10, 10, 741, 250}, s);
  const widgets::JpegImage* image = form.Add<widgets::JpegImage>(r, damaged, s);
  form.ShowCentred();
  ShowPending(form);
  EXPECT_TRUE(image->impl().tried);  // painted, found damaged
  const Snapshot shot(form);
  EXPECT_EQ(shot.Count(r, {255, 255, 255}), r.width * r.height);
}

// A hidden form asks for no repaints (it is painted whole when shown), so
// what changes while the program is minimised must all be there, and only
// that, once it is restored: the same pixels as a full repaint.
TEST_P(MainWindow, ChangesWhileMinimisedShowOnRestore) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  const HWND form = Handle(f);
  const Snapshot before(f);
  SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  ASSERT_FALSE(IsWindowVisible(form));
  // Two digits and a check: the answer, its verdict and the error counter.
  for (const widgets::PushButton* key : {f.SpeedButton33, f.SpeedButton32, f.SpeedButton38}) {
    Press(f, *key);
  }
  SendMessageW(form, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  ASSERT_TRUE(IsWindowVisible(form));
  const Snapshot restored(f);
  EXPECT_FALSE(restored.SameAs(before)) << "the presses changed nothing";
  RepaintAll(f);
  EXPECT_TRUE(restored.SameAs(Snapshot(f)))
      << "the restored window is not what a full repaint draws";
}

// While a screen reader runs (the system's flag, read again at a setting
// change) the focused button shows the system's focus rectangle, and Tab
// takes it on; without one, not a pixel differs from the design's window.
// The flag is the Wine server's: run only where the server is the case's own.
TEST_P(MainWindow, FocusRectangleOnlyWhileAScreenReaderRuns) {
  const char* own = std::getenv("FRACTIONS_OWN_WINE_SERVER");
  if (own == nullptr || std::string(own) != "1") {
    GTEST_SKIP() << "the screen-reader flag would reach every program of this Wine server";
  }
  const auto reader = [](bool on) {
    SystemParametersInfoW(SPI_SETSCREENREADER, on ? TRUE : FALSE, nullptr, 0);
  };
  reader(false);
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  widgets::Form& f = t.form;
  const HWND hwnd = Handle(f);
  const auto setting_changed = [hwnd] {
    SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETSCREENREADER, 0);
    Pump();
  };
  ASSERT_FALSE(f.KeyboardMode());
  const Snapshot before(f);

  reader(true);
  setting_changed();
  ASSERT_TRUE(f.KeyboardMode());
  EXPECT_EQ(f.FocusedControl(), t.form.SpeedButton38);
  const Snapshot focused(f);
  // Only inside "проверка", on a dotted line 3 px in from its edge.
  const widgets::Rect check = OnScreen(*t.form.SpeedButton38);
  int changed_inside = 0, changed_outside = 0;
  for (int y = 0; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      if (before.At(x, y) == focused.At(x, y)) continue;
      const bool inside =
          x >= check.left && x < check.right() && y >= check.top && y < check.top + check.height;
      ++(inside ? changed_inside : changed_outside);
    }
  }
  EXPECT_EQ(changed_outside, 0);
  EXPECT_GT(changed_inside, 0);
  // The dotted line: of two pixels one above the other, one is a dot.
  const auto dotted = [&before](const Snapshot& now, const widgets::Rect& r, int in) {
    const int x = r.left + in, y = r.top + r.height / 2;
    return !(now.At(x, y) == before.At(x, y)) || !(now.At(x, y + 1) == before.At(x, y + 1));
  };
  EXPECT_TRUE(dotted(focused, check, 3));
  EXPECT_FALSE(dotted(focused, check, 1));

  // Tab: the rectangle moves on to "сократить", and "проверка" is as before.
  SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 1);
  Pump();
  EXPECT_EQ(f.FocusedControl(), t.form.SpeedButton1);
  const Snapshot moved(f);
  const widgets::Rect reduce = OnScreen(*t.form.SpeedButton1);
  EXPECT_FALSE(dotted(moved, check, 3));
  EXPECT_TRUE(dotted(moved, reduce, 3));

  // The reader stops: the focus goes, and so does every pixel of it.
  reader(false);
  setting_changed();
  EXPECT_FALSE(f.KeyboardMode());
  EXPECT_EQ(f.FocusedControl(), nullptr);
  EXPECT_TRUE(Snapshot(f).SameAs(before));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MainWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) { return Name(info.param); });

// The application window, as the taskbar and Alt+Tab see the program, and
// the form's title bar, which shows no icon.
class ApplicationWindow : public ::testing::Test {
 protected:
  void SetUp() override { OpenDisplayOnce(); }

  // An icon's size and colour pixels.
  struct IconImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
  };
  static IconImage ImageOf(HICON icon) {
    IconImage out;
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return out;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.width;
    bi.bmiHeader.biHeight = -out.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    const HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, out.height, out.pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
  }
};

TEST_F(ApplicationWindow, IsTheTaskbarEntryAndOwnsTheForm) {
  TestWindow t(Operation::Addition, PlainDraws(Operation::Addition));
  const HWND form = Handle(t.form);
  const HWND application = widgets::TheApplicationWindow().hwnd;
  ASSERT_NE(application, nullptr);
  // A top-level window of no size, shown, that owns the form: the taskbar
  // lists it and not the form.
  EXPECT_EQ(GetWindow(form, GW_OWNER), application);
  EXPECT_EQ(GetAncestor(application, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowVisible(application));
  EXPECT_FALSE(GetWindowLongW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT r{};
  GetWindowRect(application, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  EXPECT_TRUE(GetWindowLongW(application, GWL_STYLE) & WS_SYSMENU);

  // Its caption is the title from the running file's name.
  const char* expected = std::getenv("FRACTIONS_EXPECTED_TITLE");
  const std::string title = expected != nullptr ? expected : "window_test";
  EXPECT_EQ(widgets::Application::Instance().Title(), title);
  wchar_t caption[64] = {};
  GetWindowTextW(application, caption, 64);
  EXPECT_EQ(widgets::Narrow(caption), title);

  // Its icons are MAINICON at the system's big and small sizes.
  const struct {
    WPARAM which;
    int metric;
  } sizes[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.which == ICON_BIG ? "big" : "small");
    const int pixels = GetSystemMetrics(size.metric);
    const auto shown =
        reinterpret_cast<HICON>(SendMessageW(application, WM_GETICON, size.which, 0));
    const IconImage got = ImageOf(shown);
    const auto main_icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, pixels, pixels, 0));
    ASSERT_NE(main_icon, nullptr);
    const IconImage want = ImageOf(main_icon);
    DestroyIcon(main_icon);
    EXPECT_EQ(got.width, pixels);
    EXPECT_EQ(got.height, pixels);
    EXPECT_TRUE(got.pixels == want.pixels) << "not MAINICON";
  }

  // The form and its class carry no icon, so its title bar shows none.
  EXPECT_EQ(GetClassLongPtrW(form, GCLP_HICON), 0);
  EXPECT_EQ(GetClassLongPtrW(form, GCLP_HICONSM), 0);
  for (WPARAM which : {ICON_BIG, ICON_SMALL, ICON_SMALL2}) {
    EXPECT_EQ(SendMessageW(form, WM_GETICON, which, 0), 0) << which;
  }
  EXPECT_TRUE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
}

// Every face the window uses can write Russian, also where the code page for
// non-Unicode programs is not Cyrillic. There MS Sans Serif is a bitmap font
// of that code page, without one Russian letter, and group-box titles in it
// come out as "?". The suite's prefix is such a Windows: an English or German
// locale, with the Western MS Sans Serif installed.
TEST(RussianFaces, EveryFaceOfTheWindowWritesRussian) {
  OpenDisplayOnce();
  ASSERT_NE(GetACP(), 1251u) << "the test needs a code page that is not Cyrillic";
  const std::wstring alphabet =
      L"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  const HDC dc = CreateCompatibleDC(nullptr);
  const auto missing = [&](HFONT font) {
    const HGDIOBJ saved = SelectObject(dc, font);
    std::vector<WORD> glyphs(alphabet.size());
    GetGlyphIndicesW(dc, alphabet.c_str(), static_cast<int>(alphabet.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, saved);
    return std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF});
  };
  // The fault is there to be avoided: MS Sans Serif, asked for as it is,
  // has no Russian letter here.
  const HFONT as_asked = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     0, 0, 0, 0, L"MS Sans Serif");
  ASSERT_EQ(missing(as_asked), static_cast<std::ptrdiff_t>(alphabet.size()))
      << "this prefix's MS Sans Serif writes Russian: nothing is tested";
  DeleteObject(as_asked);

  const widgets::FontSpec faces[] = {
      {"MS Sans Serif", 16}, {"Arial", 19}, {"Arial", 13}, {"Times New Roman", 48}};
  for (const widgets::FontSpec& face : faces) {
    SCOPED_TRACE(testing::Message() << face.face << " " << face.pixels);
    EXPECT_EQ(missing(widgets::FontFor(face)), 0);
  }
  DeleteDC(dc);
  // Faces that can write Russian are kept; the one that cannot is replaced.
  EXPECT_NE(widgets::RussianFaceName("MS Sans Serif"), L"MS Sans Serif");
  EXPECT_EQ(widgets::RussianFaceName("Arial"), L"Arial");
  EXPECT_EQ(widgets::RussianFaceName("Times New Roman"), L"Times New Roman");
}
