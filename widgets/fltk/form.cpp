// The main form on X11: size hints, frame and stacking requests, centring by
// the outer size the window manager tells before the window is mapped.
// Fl_X, FLTK's record of a shown window, carries the exposed region that a
// window's own flush() must take over.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xregion.h>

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

// The first Expose of a form drawn before it was mapped puts the frame on the
// window at once, before FLTK handles the events around it: it asks the
// server where the window went on the MapNotify, looks for an input method
// on the EnterNotify and reads the window's state on a PropertyNotify, four
// round trips that would hold up the frame. An Expose already queued behind
// the MapNotify is taken first. The rest of that Expose series names parts
// of what is already there.
int CopyFirstFrameOnExpose(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  if (e.type != Expose && e.type != MapNotify) return 0;
  auto* form = dynamic_cast<Form::Impl*>(fl_find(e.xany.window));
  if (form == nullptr || form->back_buffer == 0) return 0;
  if (e.type == MapNotify) {
    XEvent expose;
    if (!form->painted &&
        XCheckTypedWindowEvent(fl_display, e.xmap.window, Expose, &expose) != False) {
      form->PaintFirstFrame();
      form->first_exposure = expose.xexpose.count != 0;
    }
    return 0;  // FLTK still takes the map
  }
  if (!form->painted) {
    form->PaintFirstFrame();
    form->first_exposure = true;
  }
  if (!form->first_exposure) return 0;
  if (e.xexpose.count == 0) form->first_exposure = false;
  return 1;
}

// Every copy the form makes comes from a pixmap of its own, which has no
// hidden part to report: without this the server sends a NoExpose event for
// each copy, and the program wakes to read them on every press.
void NoGraphicsExposures() {
  if (fl_gc != nullptr) XSetGraphicsExposures(fl_display, fl_gc, False);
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
    : Fl_Window(client_width, client_height), owner(owner) {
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
  static const bool expose_handler =
      (Fl::add_system_handler(CopyFirstFrameOnExpose, nullptr), true);
  (void)expose_handler;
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
  // The whole first frame is drawn off screen before the window exists, while
  // the window manager works out the frame: the picture decoded and sent,
  // every font opened. The first Expose then shows it in one copy.
  const auto prepare = [&win] { win.DrawBeforeMapping(); };
  const bool known = managed && x11::FrameExtentsBeforeMapping(hints, 1000, l, r, t, b, prepare);
  prepare();
  // The window's gravity is static: the position is the client area's.
  win.position(Centre(desktop_w, win.w() + l + r) + l, Centre(desktop_h, win.h() + t + b) + t);
  win.force_position(1);

  // Hold the window manager off while the window is created and mapped, so
  // it takes the window on with the frame and stacking asked for here.
  XGrabServer(fl_display);
  // Without a box FLTK gives the window no background: the server would
  // fill the client area white at the map, and the first thing on the
  // screen would be that blank before the frame's copy.
  win.box(FL_NO_BOX);
  win.show();
  win.box(FL_FLAT_BOX);
  // FLTK asks for the whole window at the map; the frame drawn before it is
  // that already, and only its copy is wanted.
  win.clear_damage(FL_DAMAGE_EXPOSE);
  const Window xid = fl_xid(&win);
  x11::SetDialogFrame(xid);
  x11::SetInitialAbove(xid);
  x11::SetUtf8Name(xid, caption_.c_str());
  XUngrabServer(fl_display);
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
      return Fl_Window::handle(event);
  }
}

void Form::Impl::DrawBeforeMapping() {
  if (back_buffer != 0) return;
  back_buffer = fl_create_offscreen(w(), h());
  fl_begin_offscreen(back_buffer);
  NoGraphicsExposures();
  clear_damage(FL_DAMAGE_ALL);  // sets it: the window is not shown yet
  draw();
  clear_damage();
  fl_end_offscreen();
}

void Form::Impl::PaintFirstFrame() {
  // The complete frame in one copy, whatever part of it the first Expose
  // named. What was damaged since it was drawn (a key the pointer came in
  // over) is repainted after it.
  painted = true;
  make_current();
  NoGraphicsExposures();
  Fl_X* x = Fl_X::i(this);
  if (x->region != nullptr) XDestroyRegion(x->region);
  x->region = nullptr;
  x->wait_for_expose = 0;
  fl_clip_region(nullptr);
  fl_copy_offscreen(0, 0, w(), h(), back_buffer, 0, 0);
  clear_damage(damage() & ~FL_DAMAGE_EXPOSE);
  XFlush(fl_display);
  if (repaint_log != nullptr) repaint_log->push_back(Rect{0, 0, w(), h()});
  accessible::FirstFrameShown(owner);
}

void Form::Impl::flush() {
  if (!painted && back_buffer != 0) {
    PaintFirstFrame();
    return;
  }
  if (!painted) {
    // Creating a back buffer would hold up the first frame for nothing:
    // nothing was on the window before it to flicker.
    Fl_Window::flush();
    painted = true;
    if (repaint_log != nullptr) repaint_log->push_back(Rect{0, 0, w(), h()});
    accessible::FirstFrameShown(owner);
    return;
  }
  make_current();
  NoGraphicsExposures();
  Fl_X* x = Fl_X::i(this);
  // Only the damaged rectangles go to the window, one copy each: their
  // bounding box would span from a key to the answer across the board.
  std::vector<Rect> rects;
  if (x->region != nullptr) {
    const BOX* box = x->region->rects;
    for (long i = 0; i < x->region->numRects; ++i, ++box) {
      rects.push_back(Rect{box->x1, box->y1, box->x2 - box->x1, box->y2 - box->y1});
    }
  } else {
    rects.push_back(Rect{0, 0, w(), h()});
  }
  if (back_buffer == 0) {
    back_buffer = fl_create_offscreen(w(), h());
    // The new buffer holds nothing yet: draw it whole; the window still
    // needs only what is damaged.
    if (x->region != nullptr) XDestroyRegion(x->region);
    x->region = nullptr;
    damage(FL_DAMAGE_ALL);
  }
  Fl_Region region = x->region;
  x->region = nullptr;
  if (damage() & ~FL_DAMAGE_EXPOSE) {
    fl_begin_offscreen(back_buffer);
    // Clipped inside the offscreen, which starts with no clip: the controls
    // outside the damage are then not drawn at all.
    fl_clip_region(region);
    draw();
    fl_end_offscreen();
  } else if (region != nullptr) {
    XDestroyRegion(region);
  }
  fl_clip_region(nullptr);
  for (const Rect& r : rects) {
    int cx = 0, cy = 0, cw = 0, ch = 0;
    fl_clip_box(r.left, r.top, r.width, r.height, cx, cy, cw, ch);
    if (cw <= 0 || ch <= 0) continue;
    fl_copy_offscreen(cx, cy, cw, ch, back_buffer, cx, cy);
    if (repaint_log != nullptr) repaint_log->push_back(Rect{cx, cy, cw, ch});
  }
}

void Form::Impl::hide() {
  if (back_buffer != 0) fl_delete_offscreen(back_buffer);
  back_buffer = 0;
  painted = false;
  Fl_Window::hide();
}

}  // namespace widgets
