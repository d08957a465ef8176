// Push buttons in a flat desktop look: face, border, hover and pressed states.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "application.h"
#include "error_box.h"
#include "fonts.h"
#include "native.h"
#include "x11_view.h"

namespace widgets {

namespace {

// Where the pointer is in one window, as its motion and crossing events
// report it.
struct PointerTrack {
  Window window = 0;
  int x = 0, y = 0, x_root = 0, y_root = 0;
};
PointerTrack g_pointer;

// A press and a release take the place where the pointer was made to go by
// the motion before them. A window manager that holds the pointer on a press
// (to raise the window it lands on) hands the program the buttons after the
// pointer has already moved on: a tap whose pointer then jumps to another
// key comes with that key's place, though the motion there comes only
// after it. FLTK then dispatches the buttons by the place given here.
int PlaceButtonsWhereMade(void* native, void*) {
  XEvent& e = *static_cast<XEvent*>(native);
  switch (e.type) {
    case MotionNotify:
      g_pointer = {e.xmotion.window, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root};
      break;
    case EnterNotify:
    case LeaveNotify:
      // A grab's crossings report the pointer as it is by then.
      if (e.xcrossing.mode == NotifyNormal) {
        g_pointer = {e.xcrossing.window, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root,
                     e.xcrossing.y_root};
      }
      break;
    case ButtonPress:
    case ButtonRelease:
      if (g_pointer.window == e.xbutton.window) {
        e.xbutton.x = g_pointer.x;
        e.xbutton.y = g_pointer.y;
        e.xbutton.x_root = g_pointer.x_root;
        e.xbutton.y_root = g_pointer.y_root;
      } else {
        g_pointer = {e.xbutton.window, e.xbutton.x, e.xbutton.y, e.xbutton.x_root,
                     e.xbutton.y_root};
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

ButtonView::ButtonView(Rect bounds, FontSpec font, const std::string& caption,
                       std::function<void()> on_click)
    : Fl_Widget(0, 0, bounds.width, bounds.height),
      font_(font),
      caption_(caption),
      on_click_(std::move(on_click)) {
  PlaceInParent(*this, bounds);
  box(FL_NO_BOX);
  clear_visible_focus();
  static const bool placed = (Fl::add_system_handler(PlaceButtonsWhereMade, nullptr), true);
  (void)placed;
}

PushButton::PushButton(Container& parent, Rect bounds, FontSpec font, const std::string& caption)
    : bounds_(bounds), font_(font), caption_(caption) {
  impl_ = CreateIn<Impl>(parent, bounds, font, caption, [this] { Click(); });
  impl_->shows_focus = [this] {
    const Form* form = Application::Instance().MainForm();
    return form != nullptr && form->KeyboardMode() && form->FocusedControl() == this;
  };
}

PushButton::~PushButton() {
  delete impl_;
}

void PushButton::SetGeometry(const Rect& bounds, const FontSpec& font) {
  bounds_ = bounds;
  font_ = font;
  impl_->SetFont(font);
  Redraw(*impl_);
  PlaceInParent(*impl_, bounds);
  Redraw(*impl_);
}

bool PushButton::IsDown() const {
  return impl_->IsDown();
}

void ButtonView::RefreshHover() {
  Fl_Window* win = window();
  bool over = false;
  if (win != nullptr && win->shown()) {
    int mx = 0, my = 0;
    Fl::get_mouse(mx, my);
    mx -= win->x_root();
    my -= win->y_root();
    over = mx >= x() && mx < x() + w() && my >= y() && my < y() + h();
  }
  if (over != hover_) {
    hover_ = over;
    Redraw(*this);
  }
}

bool ButtonView::Inside() const {
  return Fl::event_inside(x(), y(), w(), h()) != 0;
}

int ButtonView::handle(int event) {
  switch (event) {
    // A group hands a leave to its first child that takes it, whichever
    // button the pointer left: only a button that was lit is drawn again.
    case FL_ENTER:
      if (!hover_) {
        hover_ = true;
        Redraw(*this);
      }
      return 1;
    case FL_LEAVE:
      if (hover_) {
        hover_ = false;
        Redraw(*this);
      }
      return 1;
    case FL_PUSH:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      tracking_ = true;
      down_ = true;
      Redraw(*this);
      return 1;
    case FL_DRAG:
      if (tracking_ && down_ != Inside()) {
        down_ = !down_;
        Redraw(*this);
      }
      return 1;
    case FL_RELEASE: {
      if (!tracking_ || Fl::event_button() != FL_LEFT_MOUSE) return 1;
      const bool run = Inside();
      tracking_ = false;
      down_ = false;
      hover_ = run;
      Redraw(*this);
      if (run) {
        const unsigned boxes = ErrorBoxesShown();
        if (on_click_) on_click_();
        // A box the command showed took the pointer while it was open, and
        // this button heard of no pointer leaving: ask where it is now.
        // Otherwise it is still where it was released, over this button;
        // asking the server would cost a round trip on every press.
        if (ErrorBoxesShown() != boxes) RefreshHover();
      }
      return 1;
    }
    default:
      // No focus, no keys, no shortcuts: the drill is worked with the mouse.
      return 0;
  }
}

void ButtonView::draw() {
  Fl_Color face = fl_rgb_color(225, 225, 225);
  Fl_Color edge = fl_rgb_color(173, 173, 173);
  if (down_) {
    face = fl_rgb_color(204, 228, 247);
    edge = fl_rgb_color(0, 84, 153);
  } else if (hover_ && !tracking_) {
    face = fl_rgb_color(229, 241, 251);
    edge = fl_rgb_color(0, 120, 215);
  }
  // The edge is 1 design px.
  const int line = LineWidth(ScaleOf(*this));
  fl_color(edge);
  fl_rectf(x(), y(), w(), h());
  fl_color(face);
  fl_rectf(x() + line, y() + line, w() - 2 * line, h() - 2 * line);

  fl_push_clip(x() + line, y() + line, w() - 2 * line, h() - 2 * line);
  UseFont(font_);
  fl_color(FL_BLACK);
  const int tw = TextAdvance(caption_);
  const int th = fl_height();
  const int tx = x() + (w() - tw) / 2;
  const int ty = y() + (h() - th) / 2 + Baseline();
  fl_draw(caption_.c_str(), static_cast<int>(caption_.size()), tx, ty);
  fl_pop_clip();
  // The keyboard focus, as desktop buttons show it: a dotted frame inside
  // the edge, drawn only while the keyboard works the form.
  if (shows_focus && shows_focus()) {
    const int inset = 3 * line;
    fl_color(FL_BLACK);
    fl_line_style(FL_DOT, line);
    fl_rect(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
    fl_line_style(0);
  }
}

}  // namespace widgets
