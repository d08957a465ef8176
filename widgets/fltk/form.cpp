// The main form on X11: size hints, frame and stacking requests, centring by
// the outer size the window manager tells before the window is mapped.
#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "accessible.h"
#include "application.h"
#include "native.h"
#include "resources.h"
#include "x11_window.h"

namespace widgets {

namespace {

int Centre(int desktop, int outer) {
  return std::max(0, (desktop - outer) / 2);
}

// The desktop's scale, or the largest quarter step below it at which the
// window still fits the screen's usable area with a frame around it (the
// window manager's frame is not known yet: room for a border on every side
// and a title bar).
Scale FormScale(int client_width, int client_height) {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h);
  return FitScale(Application::Instance().DesktopScale(), client_width, client_height, w, h,
                  [](Scale) {
                    return FrameSize{2 * 8, 40 + 8};
                  });
}

// FLTK copies the pictures it is given.
void SetIcons(Fl_Window& win) {
  const IconList list = WindowIcons();
  std::vector<std::vector<unsigned char>> rgba(list.count);
  std::vector<std::unique_ptr<Fl_RGB_Image>> images;
  std::vector<const Fl_RGB_Image*> pointers;
  for (std::size_t i = 0; i < list.count; ++i) {
    const IconPicture& p = list.pictures[i];
    for (int k = 0; k < p.size * p.size; ++k) {
      const std::uint32_t argb = p.argb[k];
      rgba[i].insert(rgba[i].end(),
                     {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                      static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)});
    }
    images.push_back(std::make_unique<Fl_RGB_Image>(rgba[i].data(), p.size, p.size, 4));
    pointers.push_back(images.back().get());
  }
  win.icons(pointers.data(), static_cast<int>(pointers.size()));
}

}  // namespace

Form::Form(int client_width, int client_height, const std::string& caption)
    : caption_(caption),
      scale_(FormScale(client_width, client_height)),
      impl_(std::make_unique<Impl>(*this, ScaleValue(client_width, scale_),
                                   ScaleValue(client_height, scale_))) {
  SetContainerImpl(&impl_->container);
}

Form::~Form() {
  accessible::FormClosing(*this);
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

void Form::ShowCentred() {
  Impl& win = *impl_;
  // The class is the program's name, as the menu entry's StartupWMClass
  // says; the icon is the one the program carries, at every size it has
  // (_NET_WM_ICON), so that a panel at any density picks a sharp one.
  win.class_name = Application::Instance().ProgramName();
  win.xclass(win.class_name.c_str());
  SetIcons(win);
  // Taskbars that label an entry by its icon name show the application title.
  win.iconlabel(Application::Instance().Title().c_str());

  int desktop_w = 0, desktop_h = 0;
  x11::DesktopSize(desktop_w, desktop_h);
  // The window goes on the screen already centred by its outer size: the
  // window manager tells the frame it will give before the window is mapped.
  // A manager that cannot tell gets the client area centred first and the
  // frame moved once it is known.
  int l = 0, r = 0, t = 0, b = 0;
  x11::FrameHints hints;
  hints.width = win.w();
  hints.height = win.h();
  const bool managed = x11::WindowManagerRunning();
  const auto prepare = [&win] { win.DrawAhead(); };
  const bool known = managed && x11::FrameExtentsBeforeMapping(hints, 1000, l, r, t, b, prepare);
  prepare();
  // The window's gravity is static: the position is the client area's.
  win.position(Centre(desktop_w, win.w() + l + r) + l, Centre(desktop_h, win.h() + t + b) + t);
  win.force_position(1);

  // A double window has no background for the server to fill at the map:
  // the first thing in it is the whole first frame. The frame and stacking
  // requests follow the map in the same batch of requests, so the window
  // manager finds them when it takes the window on.
  win.show();
  const Window xid = fl_xid(&win);
  x11::SetDialogFrame(xid);
  x11::SetInitialAbove(xid);
  x11::SetUtf8Name(xid, caption_.c_str());
  XFlush(fl_display);

  if (known || !managed) return;
  // The window manager sets the extents once it has framed the window; the
  // loop keeps painting meanwhile, so the first frame is not held up. No
  // extents in time: the client area stays centred rather than guessing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  bool framed = false;
  while (!(framed = x11::FrameExtents(xid, l, r, t, b)) &&
         std::chrono::steady_clock::now() < deadline) {
    Fl::wait(0.005);
  }
  if (!framed) return;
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

void Form::Impl::DrawAhead() {
  if (drawn_ahead) return;
  drawn_ahead = true;
  const Fl_Offscreen frame = fl_create_offscreen(w(), h());
  fl_begin_offscreen(frame);
  clear_damage(FL_DAMAGE_ALL);  // sets it: the window is not shown yet
  draw();
  clear_damage();
  fl_end_offscreen();
  fl_delete_offscreen(frame);
}

void Form::Impl::draw() {
  // No clip: the whole client area (the first frame, an uncovered window).
  if (repaint_log != nullptr && shown() && fl_clip_region() == nullptr &&
      Fl_Surface_Device::surface() == Fl_Display_Device::display_device()) {
    repaint_log->push_back(Rect{0, 0, w(), h()});
  }
  Fl_Double_Window::draw();
}

void Form::Impl::flush() {
  Fl_Double_Window::flush();
  // Screen readers are served once the pupil has the window.
  if (!first_frame_shown) {
    first_frame_shown = true;
    accessible::FirstFrameShown(owner);
  }
}

}  // namespace widgets
