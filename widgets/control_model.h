// The toolkit-free model of the controls the window is made of: captions,
// edges, widths, auto-size, alignment and fonts. A back end (FLTK here) draws
// the model and is told of every change; the exercise-line layout works on the
// model alone, so it can be tested with fixed metrics and no display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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

class TextMetrics;

// The advances of single characters in one face and size, each measured
// once for the life of the metrics they come from. Widths add up (see
// TextMetrics), so a text's width is the sum of its characters' advances.
class CharAdvances {
 public:
  CharAdvances(const TextMetrics& metrics, const FontSpec& font);
  // The advance of the character at text[i, i + n).
  int Of(const std::string& text, std::size_t i, std::size_t n) const;
  // The width of text[from, to), both character boundaries.
  std::int64_t Sum(const std::string& text, std::size_t from, std::size_t to) const;

 private:
  const TextMetrics& metrics_;
  std::string face_;
  int pixels_;
  mutable std::array<int, 128> ascii_;
  mutable std::unordered_map<std::uint32_t, int> other_;
};

// Measures text the way a label draws it: one line in the given font.
// Widths add up: the width of a + b is the width of a plus that of b (no
// kerning across characters). A width that does not fit in an int is
// reported as the largest int.
class TextMetrics {
 public:
  TextMetrics() = default;
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;
  virtual ~TextMetrics() = default;
  virtual int TextWidth(const FontSpec& font, const std::string& text) const = 0;
  virtual int LineHeight(const FontSpec& font) const = 0;
  // The cached advances of `font`'s characters, as TextWidth measures them.
  const CharAdvances& Advances(const FontSpec& font) const;

 private:
  mutable std::map<std::pair<std::string, int>, CharAdvances> advances_;
};

// What one change asks the back end to repaint: at most two rectangles in
// the parent's coordinates, none when nothing that shows has changed. The
// back end places the control anew on every change all the same.
struct Repaint {
  std::array<Rect, 2> areas{};
  std::size_t count = 0;
  void Add(const Rect& r) {
    if (r.width > 0 && r.height > 0 && count < areas.size()) areas[count++] = r;
  }
};

// Base of every control model: bounds relative to the parent and a hook the
// back end uses to repaint what changed. Each model remembers how it looked
// when it last reported, and reports only what differs from that.
class ControlModel {
 public:
  explicit ControlModel(Rect bounds) : bounds_(bounds), shown_(bounds) {}
  virtual ~ControlModel();
  ControlModel(const ControlModel&) = delete;
  ControlModel& operator=(const ControlModel&) = delete;

  const Rect& Bounds() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }

  void SetLeft(int left);
  void SetWidth(int width);
  void SetBounds(const Rect& bounds) { Change(bounds); }

  // Called after each visible change (or, inside a ChangeBatch, once when
  // the batch ends) with what to repaint.
  void SetObserver(std::function<void(const Repaint&)> observer) {
    observer_ = std::move(observer);
  }

 protected:
  void Change(const Rect& bounds);
  // Something that shows changed: reported now, or when the batch ends.
  void Changed();
  // The bounds as last reported.
  const Rect& ShownBounds() const { return shown_; }
  // What differs from the last report: by default the old and new bounds.
  virtual Repaint RepaintSinceShown() const;
  // Takes the present look as the one shown.
  virtual void MarkShown() { shown_ = bounds_; }

 private:
  friend class ChangeBatch;
  void Report();

  Rect bounds_;
  Rect shown_;
  bool pending_ = false;  // changed inside a batch, not reported yet
  std::function<void(const Repaint&)> observer_;
};

// While one is alive, the controls' changes are held back; when the last
// one ends, each changed control reports once, from how it was shown to how
// it ends up. A layout that passes its labels through in-between sizes and
// places then repaints only what differs in the end.
class ChangeBatch {
 public:
  ChangeBatch();
  ~ChangeBatch();
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;
  static bool Active();

 private:
  friend class ControlModel;
  static void Hold(ControlModel* model);
  static void Drop(ControlModel* model);
};

// Where a text `text_width` wide starts in a label `label_width` wide whose
// left edge is at `left`.
std::int64_t PenX(Align align, std::int64_t left, std::int64_t label_width,
                  std::int64_t text_width);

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
  // Where the text starts, in the parent's coordinates.
  std::int64_t Pen() const;
  const TextMetrics& Metrics() const { return metrics_; }

 protected:
  // A label draws only inside its bounds, and a transparent one only its
  // text: a white label repaints its old and new bounds, a transparent one
  // its text's old and new places.
  Repaint RepaintSinceShown() const override;
  void MarkShown() override;

 private:
  void Measure();
  // The width the drawn text has: none for an empty caption.
  std::int64_t InkWidth() const { return caption_.empty() ? 0 : ExactNaturalWidth(); }
  // The part of the label a text at `pen`, `ink` wide, can mark in a label
  // at `bounds`: a glyph may stray one em past its cell.
  Rect InkArea(const Rect& bounds, std::int64_t pen, std::int64_t ink) const;

  const TextMetrics& metrics_;
  FontSpec font_;
  Align align_;
  bool auto_size_;
  bool transparent_;
  std::string caption_;
  Rgb color_;
  // The caption's width, kept as it changes: an answer grows a digit at a
  // time, and is measured only by what changed, so a key costs the same
  // whatever the answer's length.
  mutable bool measured_ = false;
  mutable std::int64_t width_ = 0;

  // How the label looked when it last reported.
  bool shown_known_ = false;
  std::string shown_caption_;
  std::int64_t shown_pen_ = 0;
  std::int64_t shown_ink_ = 0;
  FontSpec shown_font_{};
  Rgb shown_color_;
};

// A bar or a frame: only its left edge and width ever change.
class ShapeModel : public ControlModel {
 public:
  enum class Kind { Bar, RoundFrame };
  ShapeModel(Rect bounds, Kind kind) : ControlModel(bounds), kind_(kind) {}
  Kind ShapeKind() const { return kind_; }

 protected:
  // A bar that only grew or shrank at its right end repaints that end.
  Repaint RepaintSinceShown() const override;

 private:
  Kind kind_;
};

}  // namespace widgets
