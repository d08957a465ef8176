// Labels and shapes on FLTK, drawn as the form's controls look.
#include "views.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "fonts.h"
#include "native.h"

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

void DamageArea(Fl_Widget& widget, const Rect& r) {
  Fl_Window* window = widget.window();
  if (window == nullptr || r.width <= 0 || r.height <= 0) return;
  int ox = 0, oy = 0;
  ParentOrigin(widget, ox, oy);
  window->damage(FL_DAMAGE_ALL, ox + r.left, oy + r.top, r.width, r.height);
}

namespace {

// Text is cut at the label's edges and at its parent's.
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

}  // namespace

void DrawRoundRect(int x, int y, int w, int h, int ellipse, Fl_Color fill, Fl_Color outline) {
  if (w <= 0 || h <= 0) return;
  const double r = ellipse / 2.0;
  // How far row `i` is indented at the corners.
  const auto inset = [&](int i) {
    const double dy = std::min(i, h - 1 - i) + 0.5;
    if (dy >= r) return 0;
    const double d = r - std::sqrt(r * r - (r - dy) * (r - dy));
    return static_cast<int>(d + 0.5);
  };
  fl_color(fill);
  for (int i = 0; i < h; ++i) fl_xyline(x + inset(i), y + i, x + w - 1 - inset(i));
  fl_color(outline);
  for (int i = 0; i < h; ++i) {
    const int in = inset(i);
    if (i == 0 || i == h - 1) {
      fl_xyline(x + in, y + i, x + w - 1 - in);
      continue;
    }
    // Join to the neighbour row nearer the edge so the outline has no gaps.
    const int outer = i < h / 2 ? inset(i - 1) : inset(i + 1);
    const int from = std::min(in, outer), to = std::max(in, outer);
    fl_xyline(x + from, y + i, x + std::max(from, to - 1));
    fl_xyline(x + w - 1 - std::max(from, to - 1), y + i, x + w - 1 - from);
  }
}

void PlaceInParent(Fl_Widget& widget, const Rect& r) {
  int ox = 0, oy = 0;
  ParentOrigin(widget, ox, oy);
  widget.resize(ox + r.left, oy + r.top, r.width, r.height);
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

Label::Label(Container& parent, const TextMetrics& metrics, Rect bounds, FontSpec font, Align align,
             bool auto_size, bool transparent, const std::string& caption)
    : model_(metrics, bounds, font, align, auto_size, transparent, caption) {
  impl_ = CreateIn<Impl>(parent, model_);
}

Label::~Label() {
  delete impl_;
}

Label::Impl::Impl(LabelModel& model) : Fl_Widget(0, 0, 0, 0), model_(model) {
  Follow(*this, model_);
}

void Label::Impl::draw() {
  PushClip(*this);
  if (!model_.Transparent()) {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
  }
  const std::string& text = model_.Caption();
  if (!text.empty()) {
    SelectFont(model_.Font());
    const Rgb c = model_.FontColor();
    fl_color(fl_rgb_color(c.r, c.g, c.b));
    const int tw = static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
    int tx = x();
    if (model_.Alignment() == Align::Center) tx += (w() - tw) / 2;
    if (model_.Alignment() == Align::Right) tx += w() - tw;
    // Text hangs from the label's top edge, as the form draws it.
    fl_draw(text.c_str(), static_cast<int>(text.size()), tx, y() + fl_height() - fl_descent());
  }
  fl_pop_clip();
}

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
  DrawRoundRect(x(), y(), w(), h(), std::min(w(), h()) / 4, FL_WHITE, fl_rgb_color(128, 128, 128));
}

}  // namespace widgets
