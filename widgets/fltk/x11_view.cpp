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

}  // namespace

void DamageArea(Fl_Widget& widget, const Rect& r) {
  Fl_Window* window = widget.window();
  if (window == nullptr || r.width <= 0 || r.height <= 0) return;
  int x = 0, y = 0, w = 0, h = 0;
  NativeBounds(widget, r, x, y, w, h);
  if (w > 0 && h > 0) window->damage(FL_DAMAGE_ALL, x, y, w, h);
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
  const RoundFrameRuns runs = RoundFrame(w, h, ellipse, line);
  // A frame is a line per row: a repaint of a few small rectangles sends
  // only the rows and runs that reach them, not the board's hundreds.
  int cx = 0, cy = 0, cw = 0, ch = 0;
  fl_clip_box(x, y, w, h, cx, cy, cw, ch);
  if (cw <= 0 || ch <= 0) return;
  const auto draw = [&](const std::vector<PixelRun>& list) {
    for (const PixelRun& r : list) {
      const int row = y + r.row, from = x + r.from, to = x + r.to;
      if (row < cy || row >= cy + ch || to < cx || from >= cx + cw) continue;
      // The clip may be several rectangles far apart: a key and the answer.
      if (fl_not_clipped(from, row, to - from + 1, 1) == 0) continue;
      fl_xyline(from, row, to);
    }
  };
  if (filled) {
    fl_color(fill);
    draw(runs.fill);
  }
  fl_color(outline);
  draw(runs.outline);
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
  // Repaint where the control was and where it is now: labels are
  // transparent, so what lay under the old bounds must show again.
  model.SetObserver([&view, &model](const Rect& before) {
    DamageArea(view, before);
    PlaceInParent(view, model.Bounds());
    DamageArea(view, model.Bounds());
  });
}

}  // namespace widgets
