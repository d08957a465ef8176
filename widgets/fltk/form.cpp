// The main form on X11: size hints, frame and stacking requests, centring by
// the outer size the window manager tells, as its answers come.
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "application.h"
#include "native.h"
#include "x11_a11y.h"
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

// The window manager's news about a shown form: the frame it gave, and a
// state that would size the window anew. A form already gone is not asked
// about: FLTK no longer knows its window.
int FollowTheWindowManager(void* native, void*) {
  const XEvent& e = *static_cast<const XEvent*>(native);
  if (e.type != PropertyNotify) return 0;
  auto* form = dynamic_cast<Form::Impl*>(fl_find(e.xproperty.window));
  if (form == nullptr || !form->shown()) return 0;
  if (e.xproperty.atom == x11::FrameExtentsAtom()) form->FrameKnown();
  if (e.xproperty.atom == x11::WindowStateAtom()) x11::RefuseSizeStates(e.xproperty.window);
  return 0;
}

}  // namespace

Form::Form(int client_width, int client_height, const std::string& caption)
    : caption_(caption),
      scale_(FormScale(client_width, client_height)),
      impl_(std::make_unique<Impl>(*this, ScaleValue(client_width, scale_),
                                   ScaleValue(client_height, scale_))) {
  SetContainerImpl(&impl_->container);
  // The frame the window manager will give is asked for now, so that its
  // answer is in by the time the window is shown.
  if (x11::WindowManagerRunning()) {
    impl_->frame_probe = x11::RequestFrameExtents(impl_->w(), impl_->h());
  }
}

Form::~Form() {
  accessible::FormClosing(*this);
  if (impl_->shown()) impl_->hide();
  x11::DestroyWindow(impl_->frame_probe);
  DestroyChildren();
}

Form::Impl::Impl(Form& owner, int client_width, int client_height)
    : Fl_Double_Window(client_width, client_height),
      owner(owner),
      design_width(client_width),
      design_height(client_height) {
  end();
  // The controls keep their design places whatever size the window is given.
  resizable(nullptr);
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
  x11::SetProgramIcons(win);
  // Taskbars that label an entry by its icon name show the application title.
  win.iconlabel(Application::Instance().Title().c_str());
  static const bool follow = (Fl::add_system_handler(FollowTheWindowManager, nullptr), true);
  (void)follow;

  win.DecodeAhead(win);
  // Centred by its outer size where the window manager has told the frame
  // by now; otherwise the client area is centred and the frame moved once
  // the manager sets it (FrameKnown), or never, if it never does.
  int l = 0, r = 0, t = 0, b = 0;
  const bool known = win.frame_probe != 0 && x11::FrameExtents(win.frame_probe, l, r, t, b);
  x11::DestroyWindow(win.frame_probe);
  win.frame_probe = 0;
  win.frame_settled = known || !x11::WindowManagerRunning();
  int desktop_w = 0, desktop_h = 0;
  x11::DesktopSize(desktop_w, desktop_h);
  // The window's gravity is static: the position is the client area's.
  win.placed_x = Centre(desktop_w, win.w() + l + r) + l;
  win.placed_y = Centre(desktop_h, win.h() + t + b) + t;
  win.position(win.placed_x, win.placed_y);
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
}

void Form::Impl::FrameKnown() {
  if (frame_settled) return;
  int l = 0, r = 0, t = 0, b = 0;
  const Window xid = fl_xid(this);
  if (!x11::FrameExtents(xid, l, r, t, b)) return;
  frame_settled = true;
  // Left where it is if the pupil has moved it meanwhile: framing it moves
  // the client area by less than the frame's size.
  int cx = 0, cy = 0;
  x11::ClientOrigin(xid, cx, cy);
  if (std::abs(cx - placed_x) > l + r || std::abs(cy - placed_y) > t + b) return;
  int desktop_w = 0, desktop_h = 0;
  x11::DesktopSize(desktop_w, desktop_h);
  x11::MoveFrame(xid, Centre(desktop_w, w() + l + r), Centre(desktop_h, h() + t + b), w(), h());
}

Form::Impl::~Impl() {
  if (back_buffer != 0) fl_delete_offscreen(back_buffer);
}

void Form::Impl::resize(int x, int y, int width, int height) {
  const bool new_size = width != w() || height != h();
  Fl_Double_Window::resize(x, y, width, height);
  if (new_size && back_buffer != 0) {
    fl_delete_offscreen(back_buffer);
    back_buffer = 0;
  }
  // A window manager that forced another size is asked for the design
  // size back; one that refuses keeps the window as it is, painted whole.
  if (shown() && new_size && (width != design_width || height != design_height)) {
    XResizeWindow(fl_display, fl_xid(this), static_cast<unsigned>(design_width),
                  static_cast<unsigned>(design_height));
  }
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

void Form::ShowFocus(const Control* from, const Control* to) {
  for (const Control* c : {from, to}) {
    if (const auto* button = dynamic_cast<const PushButton*>(c)) button->impl().redraw();
  }
}

namespace {

// The form's key for an FLTK key, if it is one. FLTK gives the keypad's
// digits as FL_KP + digit whether NumLock is on or not.
bool FormKeyOf(int key, int state, FormKey& form_key, char& digit) {
  constexpr int kIsoLeftTab = 0xfe20;  // Shift+Tab on most layouts
  if (key == FL_Tab) {
    form_key = (state & FL_SHIFT) != 0 ? FormKey::BackTab : FormKey::Tab;
  } else if (key == kIsoLeftTab) {
    form_key = FormKey::BackTab;
  } else if (key == ' ' || key == FL_Enter || key == FL_KP_Enter) {
    form_key = FormKey::Press;
  } else if (key == FL_BackSpace) {
    form_key = FormKey::Backspace;
  } else if ((key >= '0' && key <= '9') || (key >= FL_KP + '0' && key <= FL_KP + '9')) {
    form_key = FormKey::Digit;
    digit = static_cast<char>('0' + (key - (key >= FL_KP ? FL_KP + '0' : '0')));
  } else {
    return false;
  }
  // A key held with Control or Alt is another key.
  return (state & (FL_CTRL | FL_ALT | FL_META)) == 0;
}

}  // namespace

int Form::Impl::handle(int event) {
  switch (event) {
    case FL_KEYBOARD: {
      // Keys work the form only while a screen reader runs; otherwise no
      // key does anything here.
      FormKey key = FormKey::Tab;
      char digit = 0;
      if (owner.KeyboardMode() && FormKeyOf(Fl::event_key(), Fl::event_state(), key, digit)) {
        owner.KeyPressed(key, digit);
      }
      return 1;
    }
    case FL_KEYUP:
    case FL_SHORTCUT:
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

void Form::Impl::DecodeAhead(Fl_Group& group) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    if (auto* picture = dynamic_cast<JpegImage::Impl*>(child)) picture->Decode();
    if (Fl_Group* inner = child->as_group()) DecodeAhead(*inner);
  }
}

void Form::Impl::Mark(int x, int y, int width, int height) {
  if (shown()) {
    // A rectangle inside one marked already is copied with it: a label's
    // old and new text, a key pressed and released in one turn of the loop.
    const Rect r{x, y, width, height};
    const auto inside = [](const Rect& a, const Rect& b) {
      return a.left >= b.left && a.top >= b.top && a.left + a.width <= b.left + b.width &&
             a.top + a.height <= b.top + b.height;
    };
    if (std::none_of(marked.begin(), marked.end(), [&](const Rect& m) { return inside(r, m); })) {
      marked.erase(
          std::remove_if(marked.begin(), marked.end(), [&](const Rect& m) { return inside(m, r); }),
          marked.end());
      marked.push_back(r);
    }
  }
  damage(FL_DAMAGE_ALL, x, y, width, height);
}

void Form::Impl::draw() {
  if (!flushing) {  // drawn onto another surface, or straight onto the window
    Fl_Double_Window::draw();
    return;
  }
  // The damaged area is the clip; none: the whole window.
  const Fl_Region damaged = fl_clip_region();
  const bool fresh = back_buffer == 0;
  if (fresh) back_buffer = fl_create_offscreen(w(), h());
  if (fresh || (damage() & ~FL_DAMAGE_EXPOSE) != 0) {
    Fl_Region clip = nullptr;
    if (!fresh && damaged != nullptr) {
      clip = XCreateRegion();
      XUnionRegion(damaged, clip, clip);
    }
    if (fresh) clear_damage(FL_DAMAGE_ALL);
    fl_begin_offscreen(back_buffer);
    fl_clip_region(clip);  // owned by the clip stack from here
    Fl_Double_Window::draw();
    fl_end_offscreen();
  }
  // Only what was marked goes to the screen: a press changes a key and the
  // answer, far apart, and the box around both is most of the window.
  // Whatever else came (an exposure, a redraw of it all) takes the box of
  // the damage, clipped to it by the server.
  if (!fresh && damaged != nullptr && damage() == FL_DAMAGE_ALL && !marked.empty()) {
    // Each copy from a buffer that is wholly there: no exposure events.
    XSetGraphicsExposures(fl_display, fl_gc, False);
    for (const Rect& r : marked) {
      fl_copy_offscreen(r.left, r.top, r.width, r.height, back_buffer, r.left, r.top);
    }
    XSetGraphicsExposures(fl_display, fl_gc, True);
  } else {
    int x = 0, y = 0, width = 0, height = 0;
    fl_clip_box(0, 0, w(), h(), x, y, width, height);
    fl_copy_offscreen(x, y, width, height, back_buffer, x, y);
  }
}

void Form::Impl::flush() {
  // FLTK 1.3's double window copies, at every flush, the whole window where
  // the server has the DOUBLE-BUFFER extension (as Xvfb and Xorg do), and
  // the box around all the damage where not. This one keeps its buffer
  // itself and copies only what was marked: X server time a press is in
  // bench/README.md.
  flushing = true;
  Fl_Window::flush();  // the damaged area as the clip, then draw()
  flushing = false;
  marked.clear();
  // Screen readers are served once the pupil has the window.
  if (!first_frame_shown) {
    first_frame_shown = true;
    accessible::FirstFrameShown(owner);
  }
}

}  // namespace widgets
