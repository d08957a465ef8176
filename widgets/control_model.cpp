// Control models: the auto-size rules of labels and the geometry of shapes.
#include "control_model.h"

#include <limits>

namespace widgets {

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
  const Rect before = bounds_;
  bounds_ = bounds;
  Notify(before);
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
  if (caption == caption_) return;
  if (measured_ && !caption_.empty() && !caption.empty()) {
    if (caption.size() > caption_.size() && caption.compare(0, caption_.size(), caption_) == 0) {
      MeasureOnto(caption, caption_.size());
    } else if (caption.size() < caption_.size() &&
               caption_.compare(0, caption.size(), caption) == 0) {
      while (marks_.back().bytes > caption.size()) marks_.pop_back();
      tail_width_ = 0;
      MeasureOnto(caption, marks_.back().bytes);
    } else {
      measured_ = false;
    }
  } else {
    measured_ = false;
  }
  caption_ = caption;
  if (auto_size_) {
    const Rect before = Bounds();
    Measure();
    // Measuring may leave the size as it was; the text still changed.
    if (before.left == Left() && before.width == Width() && before.height == Height()) {
      Notify(before);
    }
  } else {
    Notify(Bounds());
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
    Notify(before);  // the text is drawn in another font all the same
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
  Notify(Bounds());
}

void LabelModel::MeasureOnto(const std::string& text, std::size_t from) const {
  std::size_t i = from;
  while (i < text.size()) {
    const std::size_t since_mark = i - marks_.back().bytes;
    std::size_t end = i + (since_mark < kMarkStep ? kMarkStep - since_mark : 1);
    end = end < text.size() ? end : text.size();
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    tail_width_ += metrics_.TextWidth(font_, text.substr(i, end - i));
    i = end;
    if (i - marks_.back().bytes >= kMarkStep) {
      marks_.push_back({i, marks_.back().width + tail_width_});
      tail_width_ = 0;
    }
  }
}

std::int64_t LabelModel::ExactNaturalWidth() const {
  if (caption_.empty()) return metrics_.TextWidth(font_, " ");
  if (!measured_) {
    marks_.assign(1, WidthMark{0, 0});
    tail_width_ = 0;
    MeasureOnto(caption_, 0);
    measured_ = true;
  }
  return marks_.back().width + tail_width_;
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
