// Labels and shapes on FLTK, drawn as the form's controls look.
#include "views.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "fonts.h"
#include "native.h"
#include "native_range.h"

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

// Advances of single characters in the current font; those of digits and
// the other ASCII characters are asked of the font once per face and size.
class Advances {
 public:
  Advances() {
    static std::map<std::pair<Fl_Font, Fl_Fontsize>, std::array<int, 128>> cache;
    auto [it, added] = cache.try_emplace({fl_font(), fl_size()});
    if (added) it->second.fill(-1);
    ascii_ = &it->second;
  }
  int operator()(const std::string& text, std::size_t i, std::size_t n) const {
    const auto c = static_cast<unsigned char>(text[i]);
    if (n != 1 || c >= 128) return Measure(text.data() + i, n);
    int& a = (*ascii_)[c];
    if (a < 0) a = Measure(text.data() + i, 1);
    return a;
  }

 private:
  static int Measure(const char* s, std::size_t n) {
    return static_cast<int>(fl_width(s, static_cast<int>(n)) + 0.5);
  }
  std::array<int, 128>* ascii_;
};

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
    // The text is placed from the model's exact geometry, not from the
    // widget's bounds, which may be cut (see native_range.h).
    int ox = 0, oy = 0;
    ParentOrigin(*this, ox, oy);
    const std::int64_t tw = model_.ExactNaturalWidth();
    const std::int64_t lw = model_.Width();
    std::int64_t tx = std::int64_t{ox} + model_.Left();
    if (model_.Alignment() == Align::Center) tx += (lw - tw) / 2;
    if (model_.Alignment() == Align::Right) tx += lw - tw;
    // Only the characters that can show are sent: a glyph's ink may stray
    // past its cell, so the run reaches one em beyond the clip on each side.
    int cx = 0, cy = 0, cw = 0, ch = 0;
    fl_clip_box(x(), y(), w(), h(), cx, cy, cw, ch);
    const int em = model_.Font().pixels;
    const Advances advance;
    const TextRun run =
        VisibleRun(text, tx, tw, std::int64_t{cx} - em, std::int64_t{cx} + cw + em,
                   [&](std::size_t i, std::size_t n) { return advance(text, i, n); });
    // Text hangs from the label's top edge, as the form draws it.
    if (cw > 0 && ch > 0 && !run.empty()) {
      fl_draw(text.c_str() + run.begin, static_cast<int>(run.end - run.begin),
              static_cast<int>(run.x), y() + fl_height() - fl_descent());
    }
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
