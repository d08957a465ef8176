// The window's screen-density scale, for every back end: one factor s in
// quarter steps, found from the desktop's dpi, applied to every design pixel
// by one rounding rule, and lowered where the scaled window would not fit on
// the screen. The control table keeps its 96-dpi values; these turn them into
// device pixels.
#pragma once

#include <functional>

#include "control_model.h"

namespace widgets {

// s = Quarters() / 4, never below 1: Windows and GNOME offer only quarter
// steps, so every s a desktop asks for is exact here.
class Scale {
 public:
  constexpr Scale() = default;  // s = 1
  // Below 4 quarters gives s = 1.
  static constexpr Scale FromQuarters(int quarters) { return Scale(quarters); }

  constexpr int Quarters() const { return quarters_; }
  constexpr bool IsOne() const { return quarters_ == kOne; }
  constexpr double Factor() const { return quarters_ / 4.0; }

  constexpr bool operator==(Scale o) const { return quarters_ == o.quarters_; }
  constexpr bool operator!=(Scale o) const { return quarters_ != o.quarters_; }
  constexpr bool operator<(Scale o) const { return quarters_ < o.quarters_; }
  constexpr bool operator<=(Scale o) const { return quarters_ <= o.quarters_; }

 private:
  static constexpr int kOne = 4;
  constexpr explicit Scale(int quarters) : quarters_(quarters < kOne ? kOne : quarters) {}
  int quarters_ = kOne;
};

// dpi / 96 to the nearest quarter, never below 1: 96 -> 1, 120 -> 1.25,
// 144 -> 1.5, 168 -> 1.75, 192 -> 2. A dpi halfway between two steps (108,
// 132, ...) takes the larger one: the same half-up rule as ScaleValue, and
// the larger text is the safer side for a pupil; FitScale still keeps the
// window on the screen.
Scale ScaleFromDpi(int dpi);

// A design (96-dpi) value in device pixels at s: value * s rounded to the
// nearest pixel, halves away from zero (negative values too), as Win32's
// MulDiv(value, quarters, 4) does. Results beyond an int are clamped to it.
int ScaleValue(int design_px, Scale s);

// A design rectangle or font in device pixels at s, each value rounded on
// its own by ScaleValue.
Rect ScaleRect(const Rect& design, Scale s);
FontSpec ScaleFont(const FontSpec& design, Scale s);

// The thickness of the lines the back ends draw (outlines, frames, a
// button's edge), 1 px in the design: never thinner than 1 px.
int LineWidth(Scale s);

// A bar `height` device px high at s: its outline (1 design px) and the
// height of the white inside it. The inside is the design's inside scaled,
// so a bar 2 design px high, all outline, stays solid at every scale.
struct ShapeLines {
  int line;
  int inner_height;
};
ShapeLines BarLines(int height, Scale s);

// The Xft.dpi resource from the text of the X root window's RESOURCE_MANAGER
// property (as xrdb writes it: one "name:\tvalue" per line), rounded to the
// nearest whole dpi; 96 when the text is null, has no Xft.dpi line, or its
// value is not a plain positive number up to kMaxXftDpi. Only the fully
// bound name counts: "*dpi" or "Xft*dpi" are other programs' settings. When
// the name appears more than once the last line wins, as in Xlib's own
// resource database.
int XftDpiFromResources(const char* resource_manager);
constexpr int kMaxXftDpi = 960;  // 10 x; no screen sold comes near it

// The thickness a window frame adds to the client area at scale s: left plus
// right border, and title bar plus top and bottom border, never negative.
// Where the frame
// follows the window's scale (Win32 per-monitor windows) it depends on s;
// an X11 window manager draws the same frame whatever s.
struct FrameSize {
  int width = 0;
  int height = 0;
};
using FrameAtScale = std::function<FrameSize(Scale)>;

// The largest quarter step at most `wanted` at which the window fits the work
// area: ScaleValue of the 1x client size plus frame(s), in each direction, no
// larger than work_w x work_h. Never below 1, even when the 1x window does not
// fit either. An empty `frame` means no frame; a work area of zero or less in
// either direction is taken as unknown and leaves `wanted` as it is.
Scale FitScale(Scale wanted, int client_w_at_1x, int client_h_at_1x, int work_w, int work_h,
               const FrameAtScale& frame = {});

}  // namespace widgets
