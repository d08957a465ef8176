// Bars and counter frames on Win32.
#include <algorithm>

#include "native.h"
#include "win32_scene.h"

namespace widgets {

Shape::Shape(Container& parent, Rect bounds, ShapeModel::Kind kind) : model_(bounds, kind) {
  impl_ = new Impl(model_, parent.ContainerImpl());
}

Shape::~Shape() {
  delete impl_;
}

Shape::Impl::Impl(ShapeModel& model, Container::Impl& parent) : model(model), parent(parent) {
  parent.Add(this);
  parent.Invalidate(model.Bounds());
  model.SetObserver([this](const Repaint& repaint) {
    for (std::size_t i = 0; i < repaint.count; ++i) this->parent.Invalidate(repaint.areas[i]);
  });
}

Shape::Impl::~Impl() {
  model.SetObserver(nullptr);
  parent.Invalidate(model.Bounds());
  parent.Remove(this);
}

void Shape::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, model.Bounds());
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  const Scale s = parent.form != nullptr ? parent.form->owner.WindowScale() : Scale{};
  const Palette& colours = parent.ColoursAt(model.Bounds());
  if (model.ShapeKind() == ShapeModel::Kind::Bar) {
    // An outline in the text's colour, 1 design px, around a fill of the
    // ground: at 2 design px high, a solid line at every scale.
    const ShapeLines lines = BarLines(rc.bottom - rc.top, s);
    Fill(dc, rc, colours.text);
    const RECT inner{rc.left + lines.line, rc.top + lines.line, rc.right - lines.line,
                     rc.top + lines.line + lines.inner_height};
    if (inner.right > inner.left && inner.bottom > inner.top) Fill(dc, inner, colours.ground);
    return;
  }
  // Counter frame: filled with the ground, outlined, corners rounded by an
  // ellipse a quarter of the shorter side across.
  const int w = model.Width(), h = model.Height();
  DrawRoundFrame(dc, rc.left, rc.top, w, h, std::min(w, h) / 4, LineWidth(s), colours.ground,
                 colours.frame);
}

}  // namespace widgets
