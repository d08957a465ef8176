// Bars and counter frames on FLTK.
#include <FL/fl_draw.H>

#include <algorithm>

#include "fltk_view.h"
#include "native.h"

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
  if (model_.ShapeKind() == ShapeModel::Kind::Bar) {
    // A 1-px black outline around a white fill: at 2 px high, a solid line.
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
    return;
  }
  // Counter frame: white fill, grey outline, corners rounded by an ellipse a
  // quarter of the shorter side across.
  DrawRoundFrame(x(), y(), w(), h(), std::min(w(), h()) / 4, FL_WHITE, fl_rgb_color(128, 128, 128));
}

}  // namespace widgets
