// A real main window in process, under the test's display: built with exact
// draws, pressed through FLTK's own event dispatch, read back as pixels.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <X11/extensions/Xdamage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "error_box.h"
#include "error_box_view.h"
#include "exercise.h"
#include "fonts.h"
#include "form1.h"
#include "native.h"
#include "scripted_random.h"

// How many random presses the random-press test makes: every path many
// times over, at about 0.1 ms a press.
constexpr int kRandomPresses = 100000;

// Opens the display once per test binary. The pointer is put in the
// screen's corner, away from the centred window: its events would
// contradict the scripted ones.
inline void OpenDisplayOnce() {
  static const bool open = [] {
    if (!widgets::Application::Instance().Initialize("window_test")) return false;
    XWarpPointer(fl_display, None, RootWindow(fl_display, fl_screen), 0, 0, 0, 0, 0, 0);
    XSync(fl_display, False);
    return true;
  }();
  ASSERT_TRUE(open) << "these tests need an X display";
}

// The tests share one screen: the server keeps what a window shows even
// where another test's window lies over it, so that it can be read back.
inline void KeepContents(widgets::Form& form) {
  XSetWindowAttributes attributes{};
  attributes.backing_store = Always;
  XChangeWindowAttributes(fl_display, fl_xid(&form.impl()), CWBackingStore, &attributes);
}

struct TestWindow {
  TestWindow(exercise::Operation op, std::vector<int> draws)
      : random(std::move(draws)), drill(op, random), form(drill, metrics) {
    widgets::Application::Instance().SetMainForm(&form);
    form.ShowMain();
    KeepContents(form);
    // As a pupil first sees it: the window mapped and its first frame drawn
    // (the picture is decoded then), before any test looks at it.
    for (int i = 0; i < 200 && form.Image1->impl().Pixmap() == 0; ++i) Fl::wait(0.01);
    Fl::flush();
  }
  ~TestWindow() {
    widgets::Application::Instance().SetMainForm(nullptr);
    form.Close();
    Fl::flush();
  }

  ScriptedRandom random;
  exercise::Exercise drill;
  widgets::ScreenFontMetrics metrics;
  window::TForm1 form;
};

// The decoded illustration (its server pixmap); 0 until it is first painted.
inline std::uintptr_t DecodedPicture(const widgets::JpegImage& image) {
  return image.impl().Pixmap();
}

// The FLTK widget that draws a control, and the form's window.
template <class Control>
Fl_Widget* View(const Control* control) {
  return &control->impl();
}
inline Fl_Window& View(const widgets::Form& form) {
  return form.impl();
}

// Where the back end put a control, in window coordinates.
template <class Control>
widgets::Rect OnScreen(const Control& control) {
  const Fl_Widget& w = *View(&control);
  return {w.x(), w.y(), w.w(), w.h()};
}

// The client area, in window coordinates.
inline widgets::Rect ClientArea(const widgets::Form& form) {
  return {0, 0, View(form).w(), View(form).h()};
}

// Has the whole client area painted again, as an uncovered window is.
inline void RepaintAll(widgets::Form& form) {
  View(form).redraw();
  Fl::flush();
}

// Puts every pending repaint on the window now. FLTK holds a new window's
// drawing until its first Expose.
inline void ShowPending(widgets::Form& form) {
  form.impl().wait_for_expose();
  Fl::flush();
}

// What the X server draws into the form's window from now on, as it reports
// it to a client of its own (the DAMAGE extension, one rectangle for each
// drawing request): what reaches a pupil's screen, however it was drawn.
class ScreenRepaints {
 public:
  explicit ScreenRepaints(const widgets::Form& form)
      : display_(XOpenDisplay(DisplayString(fl_display))) {
    int error_base = 0;
    if (display_ == nullptr || !XDamageQueryExtension(display_, &event_base_, &error_base)) {
      ADD_FAILURE() << "no DAMAGE extension on the display";
      return;
    }
    damage_ = XDamageCreate(display_, fl_xid(&form.impl()), XDamageReportRawRectangles);
    // The server reports the whole window as the watch begins: not drawn.
    Drawn();
    drawn_.clear();
  }
  ~ScreenRepaints() {
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ScreenRepaints(const ScreenRepaints&) = delete;
  ScreenRepaints& operator=(const ScreenRepaints&) = delete;

  // Every rectangle drawn so far, in window coordinates, in order.
  const std::vector<widgets::Rect>& Drawn() {
    XSync(fl_display, False);  // all the program sent is drawn, and reported
    XSync(display_, False);    // every report is in
    while (damage_ != 0 && XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type != event_base_ + XDamageNotify) continue;
      const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
      drawn_.push_back(widgets::Rect{r.x, r.y, r.width, r.height});
    }
    return drawn_;
  }

 private:
  Display* display_;
  int event_base_ = 0;
  Damage damage_ = 0;
  std::vector<widgets::Rect> drawn_;
};

// Shows the main form with what is drawn on it watched from before its
// first frame: FLTK draws a new window at its first Expose, not in show().
inline std::unique_ptr<ScreenRepaints> ShowWatched(window::TForm1& form) {
  form.ShowMain();
  return std::make_unique<ScreenRepaints>(form);
}

// Window coordinates of a widget's centre.
inline void Centre(const Fl_Widget& w, int& x, int& y) {
  x = w.x() + w.w() / 2;
  y = w.y() + w.h() / 2;
}
template <class Control>
void Centre(const Control& control, int& x, int& y) {
  Centre(*View(&control), x, y);
}

// A pointer event at window coordinates (x, y), sent through FLTK.
inline void SendMouse(Fl_Window& window, int event, int x, int y, int clicks = 0) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = window.x() + x;
  Fl::e_y_root = window.y() + y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_clicks = clicks;
  Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
  Fl::handle(event, &window);
}

// A press and release over a control, as a pupil's click.
inline void Press(Fl_Window& window, const Fl_Widget& target) {
  int x = 0, y = 0;
  Centre(target, x, y);
  SendMouse(window, FL_MOVE, x, y);
  SendMouse(window, FL_PUSH, x, y);
  SendMouse(window, FL_RELEASE, x, y);
}

inline void SendKey(Fl_Window& window, int key, const char* text) {
  Fl::e_keysym = key;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::string(text).size());
  Fl::handle(FL_KEYBOARD, &window);
  Fl::handle(FL_KEYUP, &window);
}

// A pupil's pointer at window coordinates (x, y): the left button pressed,
// moved (dragged while held), released. `clicks` counts the quick presses
// just before at the same place, as FLTK reports a double click.
inline void PointerDown(widgets::Form& form, int x, int y, int clicks = 0) {
  SendMouse(View(form), FL_PUSH, x, y, clicks);
}
inline void PointerMove(widgets::Form& form, int x, int y) {
  SendMouse(View(form), Fl::pushed() != nullptr ? FL_DRAG : FL_MOVE, x, y);
}
inline void PointerUp(widgets::Form& form, int x, int y) {
  SendMouse(View(form), FL_RELEASE, x, y);
}

// Every key a pupil might try: Escape, Enter, Space, a digit, a keypad
// digit, Backspace, each pressed and released.
inline void PressEveryKey(widgets::Form& form) {
  Fl_Window& w = View(form);
  SendKey(w, FL_Escape, "\033");
  SendKey(w, FL_Enter, "\r");
  SendKey(w, ' ', " ");
  SendKey(w, '5', "5");
  SendKey(w, FL_KP + '7', "7");
  SendKey(w, FL_BackSpace, "\b");
}

// Whether one of the form's buttons holds the keyboard's focus.
inline bool KeyFocusOnAControl(const widgets::Form&) {
  return dynamic_cast<widgets::ButtonView*>(Fl::focus()) != nullptr;
}

// The same, addressed to the form and its controls.
inline void SendMouse(widgets::Form& form, int event, int x, int y, int clicks = 0) {
  SendMouse(View(form), event, x, y, clicks);
}
template <class Control>
void Press(widgets::Form& form, const Control& target) {
  Press(View(form), *View(&target));
}
inline void SendKey(widgets::Form& form, int key, const char* text) {
  SendKey(View(form), key, text);
}

// The window as drawn, independent of what else is on the screen.
class Snapshot {
 public:
  explicit Snapshot(const widgets::Form& form) : Snapshot(View(form)) {}
  explicit Snapshot(Fl_Window& window) : w_(window.w()), h_(window.h()) {
    Fl_Image_Surface surface(w_, h_);
    surface.set_current();
    surface.draw(&window);
    image_.reset(surface.image());
    Fl_Display_Device::display_device()->set_current();
  }
  // The pixels of a drawable, as the server has them.
  Snapshot(unsigned long drawable, int w, int h) : w_(w), h_(h) {
    XImage* image = XGetImage(fl_display, drawable, 0, 0, w, h, AllPlanes, ZPixmap);
    auto* rgb = new unsigned char[static_cast<std::size_t>(w) * h * 3];
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned long p = image != nullptr ? XGetPixel(image, x, y) : 0;
        unsigned char* q = rgb + (static_cast<std::size_t>(y) * w + x) * 3;
        q[0] = (p >> 16) & 0xff;
        q[1] = (p >> 8) & 0xff;
        q[2] = p & 0xff;
      }
    }
    if (image != nullptr) XDestroyImage(image);
    image_ = std::make_unique<Fl_RGB_Image>(rgb, w, h, 3);
    image_->alloc_array = 1;
  }
  struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  };
  Rgb At(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(image_->data()[0]);
    const int d = image_->d();
    const unsigned char* q = p + (y * w_ + x) * d;
    return {q[0], q[1], q[2]};
  }
  // How many pixels of the rectangle have exactly this colour.
  int Count(int x, int y, int w, int h, Rgb c) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const Rgb p = At(i, j);
        if (p.r == c.r && p.g == c.g && p.b == c.b) ++n;
      }
    return n;
  }
  int Count(const widgets::Rect& r, Rgb c) const {
    return Count(r.left, r.top, r.width, r.height, c);
  }
  bool SameAs(const Snapshot& o) const {
    for (int j = 0; j < h_; ++j)
      for (int i = 0; i < w_; ++i) {
        const Rgb a = At(i, j), b = o.At(i, j);
        if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
      }
    return true;
  }

 private:
  int w_, h_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

// What the window shows now, read back from the server, put together repaint
// by repaint. And what one full draw of the window gives.
inline Snapshot WhatTheWindowShows(widgets::Form& form) {
  XSync(fl_display, False);
  return Snapshot(fl_xid(&View(form)), View(form).w(), View(form).h());
}
inline Snapshot FullDraw(widgets::Form& form) {
  return Snapshot(form);
}

// Blackens what the window shows, so that only what is drawn again shows.
inline void SpoilWhatTheWindowShows(widgets::Form& form) {
  const Window xid = fl_xid(&View(form));
  GC gc = XCreateGC(fl_display, xid, 0, nullptr);
  XSetForeground(fl_display, gc, BlackPixel(fl_display, fl_screen));
  XFillRectangle(fl_display, xid, gc, 0, 0, View(form).w(), View(form).h());
  XFreeGC(fl_display, gc);
  XSync(fl_display, False);
}

// Draws the rectangle anew straight onto the window, clipped to it: the
// double window's own buffer would hand back what it drew before, so the
// controls' clipped drawing is what shows.
inline void RepaintArea(widgets::Form& form, const widgets::Rect& r) {
  Fl_Window& window = View(form);
  window.make_current();
  fl_push_clip(r.left, r.top, r.width, r.height);
  window.damage(FL_DAMAGE_ALL);
  static_cast<Fl_Widget&>(window).draw();
  window.clear_damage();
  fl_pop_clip();
  XSync(fl_display, False);
}

// Runs `action`; each error box it opens is handed to `look` and then
// answered with its OK button, unless `look` answered it. Returns how many
// boxes were seen. The box is found among the shown windows by a check that
// the event loop runs at every turn, here inside the box's own modal loop.
inline int WithNativeErrorBoxes(const std::function<void()>& action,
                                const std::function<void(widgets::ErrorBox& box)>& look) {
  struct Watch {
    const std::function<void(widgets::ErrorBox&)>* look;
    widgets::ErrorBox* answered = nullptr;
    int seen = 0;
    static void Check(void* data) {
      auto* self = static_cast<Watch*>(data);
      for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        auto* box = dynamic_cast<widgets::ErrorBox*>(w);
        if (box == nullptr || !box->shown() || box == self->answered) continue;
        self->answered = box;
        ++self->seen;
        (*self->look)(*box);
        if (box->shown()) Press(*box, box->OkButton());
        // The loop is about to wait for an event: one that ends the wait at
        // once lets the box's loop see that the box has gone.
        Fl::awake();
        break;
      }
    }
  } watch{&look};
  Fl::add_check(Watch::Check, &watch);
  action();
  Fl::remove_check(Watch::Check, &watch);
  return watch.seen;
}

inline int WithErrorBoxes(const std::function<void()>& action,
                          const std::function<void(const ErrorBoxView& box)>& look) {
  return WithNativeErrorBoxes(action, [&](widgets::ErrorBox& box) {
    std::string shown;
    for (const std::string& line : box.Lines()) {
      if (!shown.empty()) shown += '\n';
      shown += line;
    }
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh);
    look(
        ErrorBoxView{box.Caption(), shown, {box.x(), box.y(), box.w(), box.h()}, {sx, sy, sw, sh}});
  });
}
