// The toolkit-free model of the controls the window is made of: captions,
// edges, widths, auto-size, alignment and fonts. A back end (FLTK here) draws
// the model and is told of every change; the exercise-line layout works on the
// model alone, so it can be tested with fixed metrics and no display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

struct FontSpec {
  const char* face;  // the design's face name, e.g. "Times New Roman"
  int pixels;        // character (em) height in pixels
};

enum class Align { Left, Center, Right };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
};

struct Rgb {
  unsigned char r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Measures text the way a label draws it: one line in the given font.
// Widths add up: the width of a + b is the width of a plus that of b (no
// kerning across characters), which lets a label that only ever grows at its
// end measure just what was added. A width that does not fit in an int is
// reported as the largest int.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int TextWidth(const FontSpec& font, const std::string& text) const = 0;
  virtual int LineHeight(const FontSpec& font) const = 0;
};

// Base of every control model: bounds relative to the parent and a hook the
// back end uses to repaint what changed.
class ControlModel {
 public:
  explicit ControlModel(Rect bounds) : bounds_(bounds) {}
  virtual ~ControlModel() = default;

  const Rect& Bounds() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }

  void SetLeft(int left);
  void SetWidth(int width);
  void SetBounds(const Rect& bounds) { Change(bounds); }

  // Called after each visible change with the bounds before it.
  void SetObserver(std::function<void(const Rect& before)> observer) {
    observer_ = std::move(observer);
  }

 protected:
  void Change(const Rect& bounds);
  void Notify(const Rect& before) const {
    if (observer_) observer_(before);
  }

 private:
  Rect bounds_;
  std::function<void(const Rect&)> observer_;
};

// A label: caption, font, alignment, auto-size. While auto-size is on its
// size follows the caption (an empty caption measures as one space); a
// right-aligned label keeps its right edge, the others their left edge.
class LabelModel : public ControlModel {
 public:
  LabelModel(const TextMetrics& metrics, Rect bounds, FontSpec font, Align align, bool auto_size,
             bool transparent, std::string caption);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);

  const FontSpec& Font() const { return font_; }
  // New bounds and font (the window moved to a screen of another density):
  // measured anew, and sized to the caption again while auto-size is on.
  void Rescale(const Rect& bounds, const FontSpec& font);
  Align Alignment() const { return align_; }
  bool Transparent() const { return transparent_; }

  const Rgb& FontColor() const { return color_; }
  void SetFontColor(Rgb color);

  // The width the caption has on one line in the label's font (an empty
  // caption measures as one space), at most the largest int.
  int NaturalWidth() const;
  // The same, exact in 64 bits: a back end places the text from it.
  std::int64_t ExactNaturalWidth() const;

 private:
  void Measure();

  const TextMetrics& metrics_;
  FontSpec font_;
  Align align_;
  bool auto_size_;
  bool transparent_;
  std::string caption_;
  Rgb color_;
  // The caption's width, kept as it changes. An answer grows a digit at a
  // time, so a caption that extends the old one is measured only by what was
  // added, and one cut back to a prefix only from the last mark before its
  // end: constant work per key, whatever the length. Marks fall on character
  // boundaries about every kMarkStep bytes; any other change measures anew.
  struct WidthMark {
    std::size_t bytes;
    std::int64_t width;  // of caption_[0, bytes)
  };
  static constexpr std::size_t kMarkStep = 128;
  void MeasureOnto(const std::string& text, std::size_t from) const;
  mutable bool measured_ = false;
  mutable std::vector<WidthMark> marks_;
  mutable std::int64_t tail_width_ = 0;  // from the last mark to the end
};

// A bar or a frame: only its left edge and width ever change.
class ShapeModel : public ControlModel {
 public:
  enum class Kind { Bar, RoundFrame };
  ShapeModel(Rect bounds, Kind kind) : ControlModel(bounds), kind_(kind) {}
  Kind ShapeKind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace widgets
