// Control models: the auto-size rules of labels and the geometry of shapes.
#include "control_model.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "utf8.h"

namespace widgets {

namespace {

// The batches alive (they nest) and the models changed inside them, in the
// order they first changed.
int batch_depth = 0;
std::vector<ControlModel*>& Held() {
  static std::vector<ControlModel*> held;
  return held;
}

// The rectangle [from, to) x [top, top + height), cut to [clip_from, clip_to);
// coordinates past an int's range are cut first.
Rect Span(std::int64_t from, std::int64_t to, std::int64_t clip_from, std::int64_t clip_to, int top,
          int height) {
  from = std::max(from, clip_from);
  to = std::min(to, clip_to);
  if (to <= from) return Rect{};
  return Rect{static_cast<int>(from), top, static_cast<int>(to - from), height};
}

}  // namespace

CharAdvances::CharAdvances(const TextMetrics& metrics, const FontSpec& font)
    : metrics_(metrics), face_(font.face), pixels_(font.pixels) {
  ascii_.fill(-1);
}

int CharAdvances::Of(const std::string& text, std::size_t i, std::size_t n) const {
  const auto lead = static_cast<unsigned char>(text[i]);
  const FontSpec font{face_.c_str(), pixels_};
  if (n == 1 && lead < 128) {
    int& a = ascii_[lead];
    if (a < 0) a = metrics_.TextWidth(font, text.substr(i, 1));
    return a;
  }
  std::uint32_t key = 0;
  for (std::size_t k = 0; k < n; ++k) key = (key << 8) | static_cast<unsigned char>(text[i + k]);
  auto [it, added] = other_.try_emplace(key, 0);
  if (added) it->second = metrics_.TextWidth(font, text.substr(i, n));
  return it->second;
}

std::int64_t CharAdvances::Sum(const std::string& text, std::size_t from, std::size_t to) const {
  std::int64_t width = 0;
  for (std::size_t i = from; i < to;) {
    const std::size_t n = Utf8CharLength(text, i);
    width += Of(text, i, n);
    i += n;
  }
  return width;
}

const CharAdvances& TextMetrics::Advances(const FontSpec& font) const {
  return advances_.try_emplace({std::string(font.face), font.pixels}, *this, font).first->second;
}

ChangeBatch::ChangeBatch() {
  ++batch_depth;
}

ChangeBatch::~ChangeBatch() {
  if (--batch_depth > 0) return;
  // A report may change other controls (an observer never does today);
  // those are reported at once, as outside a batch.
  std::vector<ControlModel*> held;
  held.swap(Held());
  for (ControlModel* model : held) {
    model->pending_ = false;
    model->Report();
  }
}

bool ChangeBatch::Active() {
  return batch_depth > 0;
}

void ChangeBatch::Hold(ControlModel* model) {
  Held().push_back(model);
}

void ChangeBatch::Drop(ControlModel* model) {
  std::vector<ControlModel*>& held = Held();
  held.erase(std::remove(held.begin(), held.end(), model), held.end());
}

ControlModel::~ControlModel() {
  if (pending_) ChangeBatch::Drop(this);
}

void ControlModel::SetLeft(int left) {
  Rect r = bounds_;
  r.left = left;
  Change(r);
}

void ControlModel::SetWidth(int width) {
  Rect r = bounds_;
  r.width = width;
  Change(r);
}

void ControlModel::Change(const Rect& bounds) {
  if (bounds.left == bounds_.left && bounds.top == bounds_.top && bounds.width == bounds_.width &&
      bounds.height == bounds_.height) {
    return;
  }
  bounds_ = bounds;
  Changed();
}

void ControlModel::Changed() {
  if (ChangeBatch::Active()) {
    if (!pending_) {
      pending_ = true;
      ChangeBatch::Hold(this);
    }
    return;
  }
  Report();
}

void ControlModel::Report() {
  const Repaint repaint = RepaintSinceShown();
  MarkShown();
  if (observer_) observer_(repaint);
}

Repaint ControlModel::RepaintSinceShown() const {
  Repaint r;
  r.Add(shown_);
  r.Add(bounds_);
  return r;
}

Repaint ShapeModel::RepaintSinceShown() const {
  const Rect& was = ShownBounds();
  const Rect& now = Bounds();
  if (kind_ != Kind::Bar || was.left != now.left || was.top != now.top ||
      was.height != now.height) {
    return ControlModel::RepaintSinceShown();
  }
  // The right end's outline moved: from one bar height short of the nearer
  // end (the outline is thinner than the bar) to the farther one.
  const std::int64_t near_end = std::int64_t{now.left} + std::min(was.width, now.width);
  const std::int64_t far_end = std::int64_t{now.left} + std::max(was.width, now.width);
  Repaint r;
  if (near_end != far_end) {
    r.Add(Span(near_end - now.height, far_end, now.left, far_end, now.top, now.height));
  }
  return r;
}

std::int64_t PenX(Align align, std::int64_t left, std::int64_t label_width,
                  std::int64_t text_width) {
  switch (align) {
    case Align::Center:
      return left + (label_width - text_width) / 2;
    case Align::Right:
      return left + label_width - text_width;
    case Align::Left:
      break;
  }
  return left;
}

LabelModel::LabelModel(const TextMetrics& metrics, Rect bounds, FontSpec font, Align align,
                       bool auto_size, bool transparent, std::string caption)
    : ControlModel(bounds),
      metrics_(metrics),
      font_(font),
      align_(align),
      auto_size_(auto_size),
      transparent_(transparent),
      caption_(std::move(caption)) {
  if (auto_size_) Measure();
}

void LabelModel::SetCaption(const std::string& caption) {
  // The common part, found with one memcmp when one caption extends or cuts
  // back the other, as an answer does on every key.
  const std::size_t common = std::min(caption_.size(), caption.size());
  std::size_t same = common;
  if (caption_.compare(0, common, caption, 0, common) != 0) {
    same = static_cast<std::size_t>(
        std::mismatch(caption_.begin(), caption_.begin() + common, caption.begin()).first -
        caption_.begin());
  }
  if (same == caption_.size() && same == caption.size()) return;
  same = Utf8BoundaryBefore(caption_, same);
  if (measured_) {
    const CharAdvances& advances = metrics_.Advances(font_);
    width_ +=
        advances.Sum(caption, same, caption.size()) - advances.Sum(caption_, same, caption_.size());
  }
  caption_ = caption;
  if (auto_size_) {
    const Rect before = Bounds();
    Measure();
    // Measuring may leave the size as it was; the text still changed.
    if (before.left == Left() && before.width == Width() && before.height == Height()) {
      Changed();
    }
  } else {
    Changed();
  }
}

void LabelModel::Rescale(const Rect& bounds, const FontSpec& font) {
  font_ = font;
  measured_ = false;
  const Rect before = Bounds();
  Change(bounds);
  if (auto_size_) Measure();
  if (before.left == Left() && before.top == Top() && before.width == Width() &&
      before.height == Height()) {
    Changed();  // the text is drawn in another font all the same
  }
}

void LabelModel::SetAutoSize(bool on) {
  if (on == auto_size_) return;
  auto_size_ = on;
  if (on) Measure();
}

void LabelModel::SetFontColor(Rgb color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

std::int64_t LabelModel::Pen() const {
  return PenX(align_, Left(), Width(), ExactNaturalWidth());
}

Rect LabelModel::InkArea(const Rect& bounds, std::int64_t pen, std::int64_t ink) const {
  if (ink <= 0) return Rect{};
  const int em = font_.pixels;
  return Span(pen - em, pen + ink + em, bounds.left, std::int64_t{bounds.left} + bounds.width,
              bounds.top, bounds.height);
}

Repaint LabelModel::RepaintSinceShown() const {
  const bool same_look = shown_known_ && shown_font_.face == font_.face &&
                         shown_font_.pixels == font_.pixels && shown_color_ == color_;
  if (!same_look || !transparent_) return ControlModel::RepaintSinceShown();
  const Rect& was = ShownBounds();
  const Rect& now = Bounds();
  const std::int64_t pen = Pen();
  if (was.left == now.left && was.top == now.top && was.width == now.width &&
      was.height == now.height && pen == shown_pen_ && caption_ == shown_caption_) {
    return Repaint{};  // changed in a batch and back
  }
  Repaint r;
  r.Add(InkArea(was, shown_pen_, shown_ink_));
  r.Add(InkArea(now, pen, InkWidth()));
  return r;
}

void LabelModel::MarkShown() {
  ControlModel::MarkShown();
  shown_known_ = true;
  shown_caption_ = caption_;
  shown_pen_ = Pen();
  shown_ink_ = InkWidth();
  shown_font_ = font_;
  shown_color_ = color_;
}

std::int64_t LabelModel::ExactNaturalWidth() const {
  const CharAdvances& advances = metrics_.Advances(font_);
  if (caption_.empty()) return advances.Of(" ", 0, 1);
  if (!measured_) {
    width_ = advances.Sum(caption_, 0, caption_.size());
    measured_ = true;
  }
  return width_;
}

int LabelModel::NaturalWidth() const {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  const std::int64_t width = ExactNaturalWidth();
  return static_cast<int>(width < kMax ? width : kMax);
}

void LabelModel::Measure() {
  Rect r = Bounds();
  const int width = NaturalWidth();
  if (align_ == Align::Right) r.left = r.right() - width;
  r.width = width;
  r.height = metrics_.LineHeight(font_);
  Change(r);
}

}  // namespace widgets
