// The main window in process, with the real fonts: layout to the pixel, the
// start state, every command, the verdict's colours and the error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "integer_text.h"
#include "window_fixture.h"
#include "window_test_cases.h"

using exercise::Operation;
using widgets::Label;

namespace window_test_cases {

// Flattens x, y, width and height of seven drawn widgets into one list of 28 numbers, so that
// comparing two lists catches a move as well as a resize. The numbers come from the FLTK widgets,
// not from the controls' models.
std::vector<int> AllGeometry(window::TForm1& f) {
  std::vector<int> out;
  for (Fl_Widget* w :
       std::vector<Fl_Widget*>{View(f.Lbl_ch1), View(f.Lbl_zn1), View(f.Shape1), View(f.Lbl_ch5),
                               View(f.Lbl_zn5), View(f.Shape5), View(f.Nod_ver)}) {
    out.insert(out.end(), {w->x(), w->y(), w->w(), w->h()});
  }
  return out;
}

}  // namespace window_test_cases

using namespace window_test_cases;

// Runs once for each of the two commands that read the answer, with a fresh window each time.
// Captions and geometry are taken after the three preparing presses, so the comparison at the end
// covers only what the refused command and its box did.
TEST_P(MainWindow, ErrorBoxThenNothingChanged) {
  const std::string title = widgets::Application::Instance().Title();
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "сократить" : "проверка");
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    Press(f, *f.SpeedButton29);
    Press(f, *f.SpeedButton38);  // an earlier wrong verdict must survive
    Press(f, *f.SpeedButton37);
    const std::vector<std::string> captions = AllCaptions(f);
    const std::vector<int> geometry = AllGeometry(f);

    // The checks on the box run inside its own modal loop, while the pressed command has not yet
    // returned. That is why StayOnTop must be false in there and true again once the helper is
    // back.
    const int boxes =
        WithNativeErrorBoxes([&] { Press(f, reduce ? *f.SpeedButton1 : *f.SpeedButton38); },
                             [&](widgets::ErrorBox& box) {
                               EXPECT_EQ(box.Caption(), title);
                               // The quotes are empty because the answer is empty here. The
                               // closing full stop belongs to the box: the text StrToInt gives
                               // ends without one.
                               EXPECT_EQ(box.Text(), "'' is not a valid integer value.");
                               EXPECT_TRUE(box.shown());
                               EXPECT_TRUE(box.modal());
                               EXPECT_FALSE(f.StayOnTop());  // the box shows above the window
                               Press(box, box.OkButton());
                             });
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(f.StayOnTop());
    EXPECT_EQ(AllCaptions(f), captions);
    EXPECT_EQ(AllGeometry(f), geometry);
    EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clRed);
    // The one error is the wrong verdict from the preparing presses; a refused answer must not
    // count as a second.
    EXPECT_EQ(t.drill.ErrorCount(), 1);
  }
}

// The label is a plain char pointer, so the title is compared by content with EXPECT_STREQ.
TEST_P(MainWindow, TitleAndClientSize) {
  TestWindow t(GetParam(), PlainDraws(GetParam()));
  EXPECT_STREQ(View(t.form).label(), "Обыкновенные дроби");
  EXPECT_EQ(View(t.form).w(), window::kClientWidth);
  EXPECT_EQ(View(t.form).h(), window::kClientHeight);
}

// The first check makes sure that the window was open, so that the press is what closed it. The
// fixture's destructor calls Close again on the form afterwards.
TEST_P(MainWindow, CloseButtonClosesTheWindow) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  ASSERT_TRUE(t.form.Shown());
  Press(t.form, *t.form.SpeedButton3);
  EXPECT_FALSE(t.form.Shown());
}

// The box's own layout: the OK button inside it, the lines inside its text
// area, each no wider than the area and one line height apart.
TEST_F(LongAnswer, ErrorBoxLinesFitItsTextArea) {
  const std::string end = "' is not a valid integer value.";
  for (std::size_t digits : {11u, 2000u, 100000u}) {
    SCOPED_TRACE(testing::Message() << digits << " digits");
    TestWindow t(Operation::Addition, WorkedExampleDraws(Operation::Addition));
    window::TForm1& f = t.form;
    TypeAnswer(t, digits);
    const std::string message = "'" + f.Lbl_ch5->model().Caption() + end;
    const int boxes = WithNativeErrorBoxes(
        [&] { Press(f, *f.SpeedButton38); },
        [&](widgets::ErrorBox& box) {
          const Fl_Widget& ok = box.OkButton();
          EXPECT_GE(ok.x(), 0);
          EXPECT_GE(ok.y(), 0);
          EXPECT_LE(ok.x() + ok.w(), box.w());
          EXPECT_LE(ok.y() + ok.h(), box.h());

          const widgets::Rect& text = box.TextArea();
          const widgets::FontSpec font{"Arial", 13};
          const int line_h = t.metrics.LineHeight(font);
          ASSERT_FALSE(box.Lines().empty());
          EXPECT_GE(text.left, 0);
          EXPECT_GE(text.top, 0);
          EXPECT_LE(text.right(), box.w());
          EXPECT_EQ(text.height, static_cast<int>(box.Lines().size()) * line_h);
          EXPECT_LE(text.top + text.height, ok.y());
          for (const std::string& line : box.Lines()) {
            EXPECT_LE(t.metrics.TextWidth(font, line), text.width) << line;
          }
          if (digits == 11) {
            EXPECT_EQ(box.Lines(), std::vector<std::string>{message});
          } else {
            EXPECT_GT(box.Lines().size(), 1u);
          }
          EXPECT_EQ(box.Shortened(), digits == 100000);
          Press(box, box.OkButton());
          EXPECT_FALSE(box.shown());
        });
    EXPECT_EQ(boxes, 1);
  }
}

// Pointer events as the X server hands them to the program.
XEvent PointerEvent(int type, const widgets::Form& form, int x, int y, unsigned state, Time time) {
  const Fl_Window& window = View(form);
  XEvent e{};
  e.type = type;
  e.xbutton.display = fl_display;
  e.xbutton.window = fl_xid(&window);
  e.xbutton.root = RootWindow(fl_display, fl_screen);
  e.xbutton.time = time;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.x_root = window.x() + x;
  e.xbutton.y_root = window.y() + y;
  e.xbutton.state = state;
  e.xbutton.button = Button1;
  e.xbutton.same_screen = True;
  return e;
}

// A window manager that holds the pointer on a press (openbox raises the
// window it lands on) hands a tap's buttons on after the pointer has moved
// on: at the new place, with the motion there after them. The taps still
// belong to the key where they were made; a press on one key and a release
// on another after a motion there is still no click.
TEST_P(MainWindow, ATapBelongsToTheKeyWhereItWasMade) {
  struct Row {
    const char* name;
    int taps;
    bool dragged;  // pressed on "1", moved to "2" and released there
    const char* caption;
  };
  const Row rows[] = {
      {"one tap, then a jump to Далее", 1, false, "1"},
      {"three taps, then a jump to Далее", 3, false, "111"},
      {"a press on 1 released on 2", 1, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    ShowPending(f);
    int kx = 0, ky = 0, ox = 0, oy = 0, nx = 0, ny = 0;
    Centre(*f.SpeedButton33, kx, ky);  // "1"
    Centre(*f.SpeedButton34, ox, oy);  // "2"
    Centre(*f.Btn_dal, nx, ny);
    std::vector<XEvent> events;
    Time time = 1000;
    events.push_back(PointerEvent(MotionNotify, f, kx, ky, 0, ++time));
    if (row.dragged) {
      events.push_back(PointerEvent(ButtonPress, f, kx, ky, 0, ++time));
      events.push_back(PointerEvent(MotionNotify, f, ox, oy, Button1Mask, ++time));
      events.push_back(PointerEvent(ButtonRelease, f, ox, oy, Button1Mask, ++time));
    } else {
      for (int i = 0; i < row.taps; ++i) {
        // Far apart in time: no double clicks.
        time += 1000;
        events.push_back(PointerEvent(ButtonPress, f, nx, ny, 0, time));
        events.push_back(PointerEvent(ButtonRelease, f, nx, ny, Button1Mask, time));
      }
      events.push_back(PointerEvent(MotionNotify, f, nx, ny, 0, ++time));
    }
    // Put back in front of the queue, so last first.
    for (auto e = events.rbegin(); e != events.rend(); ++e) XPutBackEvent(fl_display, &*e);
    const int boxes = WithNativeErrorBoxes(
        [] {
          for (int i = 0; i < 100 && XQLength(fl_display) > 0; ++i) Fl::wait(0);
        },
        [](widgets::ErrorBox&) {});
    EXPECT_EQ(XQLength(fl_display), 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(f.Lbl_ch5->model().Caption(), row.caption);
    EXPECT_EQ(t.drill.TaskCount(), 1);  // "Далее" was not pressed
  }
}

// Where the server has a window's client area.
void ServerOrigin(const Fl_Window& window, int& x, int& y) {
  Window child = 0;
  XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), 0, 0, &x,
                        &y, &child);
}

// Some window managers move a window without telling the program (weston's
// XWayland sends no ConfigureNotify for it): the box goes where the server
// has the window, and carries the program's icon.
TEST_P(MainWindow, ErrorBoxIsCentredOnWhereTheServerHasTheWindow) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  ShowPending(f);
  XMoveWindow(fl_display, fl_xid(&View(f)), 40, 70);
  XSync(fl_display, False);  // the program hears of the move only later
  const int boxes = WithNativeErrorBoxes(
      [&] { Press(f, *f.SpeedButton38); },
      [&](widgets::ErrorBox& box) {
        XSync(fl_display, False);
        int mx = 0, my = 0, bx = 0, by = 0;
        ServerOrigin(View(f), mx, my);
        ServerOrigin(box, bx, by);
        EXPECT_EQ(mx, 40);
        EXPECT_EQ(my, 70);
        EXPECT_EQ(bx, mx + (View(f).w() - box.w()) / 2);
        EXPECT_EQ(by, my + (View(f).h() - box.h()) / 2);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, rest = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(fl_display, fl_xid(&box), XInternAtom(fl_display, "_NET_WM_ICON", False),
                           0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &rest, &data);
        EXPECT_EQ(format, 32);
        EXPECT_GT(count, 16u * 16u);  // at least the smallest picture
        if (data != nullptr) XFree(data);
      });
  EXPECT_EQ(boxes, 1);
}

// A window manager may size the window anew (icewm obeys another client's
// request): the window asks for its design size back, and the controls keep
// their places meanwhile.
TEST_P(MainWindow, AWindowSizedAnewGoesBackToItsDesignSize) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  ShowPending(f);
  const widgets::Rect key = OnScreen(*f.SpeedButton33);
  XResizeWindow(fl_display, fl_xid(&View(f)), 1000, 500);
  XSync(fl_display, False);
  bool grown = false;
  for (int i = 0; i < 100; ++i) {
    Fl::wait(0.01);
    grown = grown || View(f).w() == 1000;
    if (grown && View(f).w() == window::kClientWidth) break;
  }
  EXPECT_TRUE(grown) << "the window never took the new size";
  EXPECT_EQ(View(f).w(), window::kClientWidth);
  EXPECT_EQ(View(f).h(), window::kClientHeight);
  XWindowAttributes a{};
  XGetWindowAttributes(fl_display, fl_xid(&View(f)), &a);
  EXPECT_EQ(a.width, window::kClientWidth);
  EXPECT_EQ(a.height, window::kClientHeight);
  const widgets::Rect after = OnScreen(*f.SpeedButton33);
  EXPECT_EQ(after.left, key.left);
  EXPECT_EQ(after.top, key.top);
}

// Runs the MainWindow tests once per operation; LongAnswer is a plain fixture and uses addition
// only.
INSTANTIATE_TEST_SUITE_P(BothPrograms, MainWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) { return Name(info.param); });

// Where two pictures of the window differ, as the smallest rectangle
// holding every differing pixel (empty when none does).
widgets::Rect Difference(const Snapshot& a, const Snapshot& b, const widgets::Form& form) {
  int x0 = View(form).w(), y0 = View(form).h(), x1 = -1, y1 = -1;
  for (int y = 0; y < View(form).h(); ++y) {
    for (int x = 0; x < View(form).w(); ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  return x1 < 0 ? widgets::Rect{} : widgets::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Inside(const widgets::Rect& r, const Fl_Widget& w) {
  return r.left >= w.x() && r.top >= w.y() && r.left + r.width <= w.x() + w.w() &&
         r.top + r.height <= w.y() + w.h();
}

// The keyboard's focus shows only while a screen reader works the window: a
// frame inside the focused button and nowhere else, drawn again where the
// focus goes, gone to the pixel when the reader stops.
TEST_P(MainWindow, FocusFrameOnlyInKeyboardMode) {
  using widgets::FormKey;
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  window::TForm1& f = t.form;
  ShowPending(f);
  const Snapshot plain = WhatTheWindowShows(f);

  f.SetKeyboardMode(true);
  ShowPending(f);
  const Snapshot on_check = WhatTheWindowShows(f);
  const widgets::Rect check = Difference(plain, on_check, f);
  EXPECT_GT(check.width, 0) << "no focus frame on проверка";
  EXPECT_TRUE(Inside(check, *View(f.SpeedButton38)));
  EXPECT_TRUE(on_check.SameAs(FullDraw(f)));

  ASSERT_TRUE(f.KeyPressed(FormKey::Tab));
  ShowPending(f);
  const widgets::Rect reduce = Difference(plain, WhatTheWindowShows(f), f);
  EXPECT_GT(reduce.width, 0) << "no focus frame on сократить";
  EXPECT_TRUE(Inside(reduce, *View(f.SpeedButton1)));

  f.SetKeyboardMode(false);
  ShowPending(f);
  EXPECT_TRUE(WhatTheWindowShows(f).SameAs(plain));
  EXPECT_TRUE(FullDraw(f).SameAs(plain));
}
