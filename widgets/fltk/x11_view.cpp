// Placing, repainting and drawing helpers for the FLTK views.
#include "x11_view.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "application.h"
#include "native.h"
#include "native_range.h"
#include "round_frame.h"

namespace widgets {

void ParentOrigin(const Fl_Widget& widget, int& x, int& y) {
  const Fl_Group* parent = widget.parent();
  if (parent == nullptr || parent->type() >= FL_WINDOW) {
    x = 0;
    y = 0;
  } else {
    x = parent->x();
    y = parent->y();
  }
}

namespace {

// Parent-relative bounds in window coordinates, cut to what X can address:
// the model's bounds may be millions of pixels wide (see native_range.h).
void NativeBounds(const Fl_Widget& widget, const Rect& r, int& x, int& y, int& w, int& h) {
  int ox = 0, oy = 0;
  ParentOrigin(widget, ox, oy);
  const NativeSpan across = CutToNativeRange(std::int64_t{ox} + r.left, r.width);
  const NativeSpan down = CutToNativeRange(std::int64_t{oy} + r.top, r.height);
  x = across.start;
  w = across.extent;
  y = down.start;
  h = down.extent;
}

// Marks a rectangle of the widget's window for repainting.
void Mark(Fl_Window& window, int x, int y, int w, int h) {
  if (auto* form = dynamic_cast<Form::Impl*>(&window)) {
    form->Mark(x, y, w, h);
  } else {
    window.damage(FL_DAMAGE_ALL, x, y, w, h);
  }
}

}  // namespace

void Redraw(Fl_Widget& widget) {
  Fl_Window* window = widget.window();
  if (window == nullptr) return;
  Mark(*window, widget.x(), widget.y(), widget.w(), widget.h());
}

void DamageArea(Fl_Widget& widget, const Rect& r) {
  Fl_Window* window = widget.window();
  if (window == nullptr || r.width <= 0 || r.height <= 0) return;
  int x = 0, y = 0, w = 0, h = 0;
  NativeBounds(widget, r, x, y, w, h);
  // A control draws nothing outside its group (see PushClip): a long answer
  // runs far past the board, and the controls beside the board must not be
  // drawn again for it.
  if (const Fl_Group* p = widget.parent(); p != nullptr && p->type() < FL_WINDOW) {
    const int right = std::min(x + w, p->x() + p->w()), bottom = std::min(y + h, p->y() + p->h());
    x = std::max(x, p->x());
    y = std::max(y, p->y());
    w = right - x;
    h = bottom - y;
  }
  if (w <= 0 || h <= 0) return;
  Mark(*window, x, y, w, h);
}

void PushClip(const Fl_Widget& w) {
  int x = w.x(), y = w.y(), r = w.x() + w.w(), b = w.y() + w.h();
  if (const Fl_Group* p = w.parent(); p != nullptr && p->type() < FL_WINDOW) {
    x = std::max(x, p->x());
    y = std::max(y, p->y());
    r = std::min(r, p->x() + p->w());
    b = std::min(b, p->y() + p->h());
  }
  fl_push_clip(x, y, std::max(0, r - x), std::max(0, b - y));
}

Scale ScaleOf(const Fl_Widget& widget) {
  const Fl_Window* window =
      widget.type() >= FL_WINDOW ? static_cast<const Fl_Window*>(&widget) : widget.window();
  while (window != nullptr && window->window() != nullptr) window = window->window();
  if (const auto* form = dynamic_cast<const Form::Impl*>(window)) return form->owner.WindowScale();
  return Application::Instance().DesktopScale();
}

void DrawRoundFrame(int x, int y, int w, int h, int ellipse, int line, Fl_Color fill,
                    Fl_Color outline, bool filled) {
  const RoundFrameRects blocks = RoundFrameBlocks(w, h, ellipse, line);
  const auto draw = [&](const std::vector<PixelRect>& list) {
    for (const PixelRect& r : list) fl_rectf(x + r.x, y + r.y, r.w, r.h);
  };
  if (filled) {
    fl_color(fill);
    draw(blocks.fill);
  }
  fl_color(outline);
  draw(blocks.outline);
}

void PlaceInParent(Fl_Widget& widget, const Rect& r) {
  int x = 0, y = 0, w = 0, h = 0;
  NativeBounds(widget, r, x, y, w, h);
  widget.resize(x, y, w, h);
}

void Follow(Fl_Widget& view, ControlModel& model) {
  view.box(FL_NO_BOX);
  view.clear_visible_focus();
  PlaceInParent(view, model.Bounds());
  // The model says what to repaint: where a transparent label was, what
  // lay under it must show again.
  model.SetObserver([&view, &model](const Repaint& repaint) {
    PlaceInParent(view, model.Bounds());
    for (std::size_t i = 0; i < repaint.count; ++i) DamageArea(view, repaint.areas[i]);
  });
}

}  // namespace widgets
