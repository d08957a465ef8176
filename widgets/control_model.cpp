// Control models: the auto-size rules of labels and the geometry of shapes.
#include "control_model.h"

#include <algorithm>
#include <limits>
#include <vector>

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
  // One pass over both captions tells whether the new one equals, extends
  // or cuts back the old: an answer is compared on every key, whatever its
  // length.
  const std::size_t common = std::min(caption_.size(), caption.size());
  // Most often one is a prefix of the other: one memcmp says so. Only a
  // caption replaced by another is searched byte by byte.
  std::size_t raw = common;
  if (caption_.compare(0, common, caption, 0, common) != 0) {
    raw = static_cast<std::size_t>(
        std::mismatch(caption_.begin(), caption_.begin() + common, caption.begin()).first -
        caption_.begin());
  }
  if (raw == caption_.size() && raw == caption.size()) return;
  const bool extends = raw == caption_.size();
  const bool cut_back = raw == caption.size();
  // What stays of the caption shown: its first bytes up to the first that
  // differs, cut back to a character boundary. A cut-back caption is that
  // part itself, measured below anyway; otherwise it is measured on the old
  // caption's marks, before they follow the new one.
  std::size_t same = raw;
  while (same > 0 && same < caption_.size() &&
         (static_cast<unsigned char>(caption_[same]) & 0xC0) == 0x80) {
    --same;
  }
  if (same < kept_bytes_ && !cut_back) {
    kept_width_ = PrefixWidth(same);
    kept_bytes_ = same;
  }
  text_changed_ = true;
  if (measured_ && !caption_.empty() && !caption.empty()) {
    if (extends) {
      MeasureOnto(caption, caption_.size());
    } else if (cut_back) {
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
  if (same < kept_bytes_ && cut_back) {
    kept_width_ = same == caption_.size() ? ExactNaturalWidth() : PrefixWidth(same);
    kept_bytes_ = same;
  }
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

std::int64_t LabelModel::PrefixWidth(std::size_t bytes) const {
  if (bytes == 0) return 0;
  ExactNaturalWidth();  // the marks, if not kept yet
  // The last mark at or before `bytes`, then what lies between.
  auto mark = std::upper_bound(marks_.begin(), marks_.end(), bytes,
                               [](std::size_t b, const WidthMark& m) { return b < m.bytes; });
  --mark;
  if (mark->bytes == bytes) return mark->width;
  return mark->width + metrics_.TextWidth(font_, caption_.substr(mark->bytes, bytes - mark->bytes));
}

Rect LabelModel::InkArea(const Rect& bounds, std::int64_t pen, std::int64_t ink) const {
  if (ink <= 0) return Rect{};
  const int em = font_.pixels;
  return Span(pen - em, pen + ink + em, bounds.left, std::int64_t{bounds.left} + bounds.width,
              bounds.top, bounds.height);
}

Repaint LabelModel::RepaintSinceShown() const {
  const Rect& was = ShownBounds();
  const Rect& now = Bounds();
  const bool same_look = shown_known_ && shown_font_.face == font_.face &&
                         shown_font_.pixels == font_.pixels && shown_color_ == color_;
  if (!same_look) return ControlModel::RepaintSinceShown();
  const std::int64_t pen = Pen();
  const std::int64_t ink = InkWidth();
  if (was.left != now.left || was.top != now.top || was.height != now.height || pen != shown_pen_) {
    // Moved: a white label repaints both its places, a transparent one only
    // the text in each.
    if (!transparent_) return ControlModel::RepaintSinceShown();
    Repaint r;
    r.Add(InkArea(was, shown_pen_, shown_ink_));
    r.Add(InkArea(now, pen, ink));
    return r;
  }
  // In place: what follows the characters that stayed, from one em before
  // the first that changed (its glyph may reach back) to one em past the
  // longer text; and, where the label's right edge moved, what lies between
  // its old and new edge (a white label's fill, or text it cut before).
  const std::int64_t left = now.left;
  const std::int64_t was_right = left + was.width, right = left + now.width;
  std::int64_t from = std::numeric_limits<std::int64_t>::max();
  std::int64_t to = std::numeric_limits<std::int64_t>::min();
  const bool text_changed = text_changed_ && !(shown_caption_kept_ && shown_caption_ == caption_);
  if (text_changed) {
    from = pen + kept_width_ - font_.pixels;
    to = pen + std::max(shown_ink_, ink) + font_.pixels;
  }
  if (was_right != right) {
    from = std::min(from, std::min(was_right, right));
    to = std::max(to, std::max(was_right, right));
  }
  Repaint r;
  r.Add(Span(from, to, left, std::max(was_right, right), now.top, now.height));
  return r;
}

void LabelModel::MarkShown() {
  ControlModel::MarkShown();
  shown_known_ = true;
  shown_pen_ = Pen();
  shown_ink_ = InkWidth();
  shown_font_ = font_;
  shown_color_ = color_;
  kept_bytes_ = caption_.size();
  kept_width_ = shown_ink_;
  text_changed_ = false;
  shown_caption_kept_ = caption_.size() <= kKeptCaption;
  if (shown_caption_kept_) {
    shown_caption_ = caption_;
  } else {
    shown_caption_.clear();
  }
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
