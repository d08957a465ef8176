// The main form on X11: size hints, frame and stacking requests, centring by
// the outer size once the window manager has framed the window.
#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>

#include "application.h"
#include "native.h"
#include "x11_window.h"

namespace widgets {

namespace {

bool WindowManagerRunning() {
  const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1,
                                        False, XA_WINDOW, &type, &format, &count, &rest, &data);
  const bool running = status == Success && count == 1;
  if (data != nullptr) XFree(data);
  return running;
}

int Centre(int desktop, int outer) {
  return std::max(0, (desktop - outer) / 2);
}

}  // namespace

Form::Form(int client_width, int client_height, const std::string& caption)
    : caption_(caption), impl_(std::make_unique<Impl>(*this, client_width, client_height)) {
  SetContainerImpl(&impl_->container);
}

Form::~Form() {
  if (impl_->shown()) impl_->hide();
  DestroyChildren();
}

Form::Impl::Impl(Form& owner, int client_width, int client_height)
    : Fl_Double_Window(client_width, client_height), owner(owner) {
  end();
  container.group = this;
  label(owner.Caption().c_str());
  color(FL_WHITE);
  box(FL_FLAT_BOX);
  size_range(client_width, client_height, client_width, client_height);
  callback([](Fl_Widget* w, void*) {
    // Escape must not close the window; the close box and Alt+F4 do.
    if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) &&
        Fl::event_key() == FL_Escape) {
      return;
    }
    static_cast<Impl*>(w)->owner.Close();
  });
}

void Form::ShowCentred(const char* class_name, const char* const* icon_xpm) {
  Impl& win = *impl_;
  win.class_name = class_name;
  win.xclass(win.class_name.c_str());
  if (icon_xpm != nullptr && !win.icon_image) {
    Fl_Pixmap pixmap(icon_xpm);
    win.icon_image = std::make_unique<Fl_RGB_Image>(&pixmap);
    win.icon(win.icon_image.get());
  }
  // Taskbars that label an entry by its icon name show the application title.
  win.iconlabel(Application::Instance().Title().c_str());

  int desktop_w = 0, desktop_h = 0;
  x11::DesktopSize(desktop_w, desktop_h);
  // Without a frame yet, centre the client area; corrected below once the
  // window manager tells the frame's size.
  win.position(Centre(desktop_w, win.w()), Centre(desktop_h, win.h()));
  win.force_position(1);

  // Hold the window manager off while the window is created and mapped, so
  // it takes the window on with the frame and stacking asked for here.
  XGrabServer(fl_display);
  win.show();
  const Window xid = fl_xid(&win);
  x11::SetDialogFrame(xid);
  x11::SetInitialAbove(xid);
  x11::SetUtf8Name(xid, caption_.c_str());
  XUngrabServer(fl_display);
  XFlush(fl_display);

  if (!WindowManagerRunning()) return;
  int l = 0, r = 0, t = 0, b = 0;
  // The window manager sets the extents once it has framed the window; the
  // loop keeps painting meanwhile, so the first frame is not held up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!x11::FrameExtents(xid, l, r, t, b) && std::chrono::steady_clock::now() < deadline) {
    Fl::wait(0.005);
  }
  const int frame_x = Centre(desktop_w, win.w() + l + r);
  const int frame_y = Centre(desktop_h, win.h() + t + b);
  x11::MoveFrame(xid, frame_x, frame_y);
}

bool Form::Shown() const {
  return impl_->shown() != 0;
}

void Form::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  if (Shown()) x11::SetAbove(fl_xid(impl_.get()), on);
}

void Form::Close() {
  impl_->hide();
}

int Form::Impl::handle(int event) {
  switch (event) {
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT:
      return 1;  // no key does anything here
    default:
      return Fl_Double_Window::handle(event);
  }
}

}  // namespace widgets
