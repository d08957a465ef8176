// Bars and counter frames on FLTK.
#include <FL/fl_draw.H>

#include <algorithm>

#include "native.h"
#include "x11_view.h"

namespace widgets {

Shape::Shape(Container& parent, Rect bounds, ShapeModel::Kind kind) : model_(bounds, kind) {
  impl_ = CreateIn<Impl>(parent, model_);
}

Shape::~Shape() {
  delete impl_;
}

Shape::Impl::Impl(ShapeModel& model) : Fl_Widget(0, 0, 0, 0), model_(model) {
  Follow(*this, model_);
}

void Shape::Impl::draw() {
  if (w() <= 0 || h() <= 0) return;
  // Cut at the group's edges, as a label is: a long answer's bar must not
  // run out over the board's frame to the window's edge.
  PushClip(*this);
  Draw();
  fl_pop_clip();
}

void Shape::Impl::Draw() {
  const Scale s = ScaleOf(*this);
  if (model_.ShapeKind() == ShapeModel::Kind::Bar) {
    // A black outline, 1 design px, around a white fill: at 2 design px
    // high, a solid line at every scale.
    const ShapeLines lines = BarLines(h(), s);
    fl_color(FL_BLACK);
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_WHITE);
    if (w() > 2 * lines.line && lines.inner_height > 0) {
      fl_rectf(x() + lines.line, y() + lines.line, w() - 2 * lines.line, lines.inner_height);
    }
    return;
  }
  // Counter frame: white fill, grey outline, corners rounded by an ellipse a
  // quarter of the shorter side across.
  DrawRoundFrame(x(), y(), w(), h(), std::min(w(), h()) / 4, LineWidth(s), FL_WHITE,
                 fl_rgb_color(128, 128, 128));
}

}  // namespace widgets
