// The drawing scene of the Win32 back end: the form is the one native
// window, and every control is an item its container draws into the form's
// back buffer, stacked as a VCL form stacks them (plain controls of a
// container first, then its group boxes, which have windows of their own
// there). Helpers the controls' painting shares.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <uxtheme.h>

#include "control_model.h"

namespace widgets {

// Parent-relative bounds in window pixels, cut to what GDI can address: a
// label's model may be millions of pixels wide (see native_range.h).
RECT InWindow(POINT origin, const Rect& r);

// Fills a rectangle with a solid colour.
void Fill(HDC dc, const RECT& rc, COLORREF colour);

// The line height of the font selected into the DC.
int LineHeight(HDC dc);

// The shared rounded frame (round_frame.h), filled and outlined at (x, y),
// its outline `line` px thick.
void DrawRoundFrame(HDC dc, int x, int y, int w, int h, int ellipse, int line, COLORREF fill,
                    COLORREF outline);

// Keeps a DC's clip and selections for the span of one control's drawing.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDc() { RestoreDC(dc_, saved_); }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A themed part drawn on white once per size and theme and kept in the
// screen's format: the theme draws pixel by pixel, and every press would
// draw the board's frames and the pressed key again. A part with nothing
// inside its edges (a group box's frame) is kept as its four edge bands
// only; one that fills its middle (a button's face) is kept whole.
class KeptThemedPart {
 public:
  KeptThemedPart() = default;
  ~KeptThemedPart() { Drop(); }
  KeptThemedPart(const KeptThemedPart&) = delete;
  KeptThemedPart& operator=(const KeptThemedPart&) = delete;

  // Draws the part in its state at `rc`, which the caller has filled white;
  // what is kept is drawn anew when any of them changes. `generation`
  // changes whenever the form's theme does. The first time, the theme draws
  // it straight away and nothing is kept yet, so that a first frame is not
  // held up drawing each part twice: true then, and Keep (or the next Draw)
  // keeps it.
  bool Draw(HDC dc, const RECT& rc, HTHEME theme, int part, int state, unsigned generation);
  // Keeps what the last Draw left to keep, in the format of `dc`'s bitmaps.
  void Keep(HDC dc, HTHEME theme);

 private:
  void Build(HDC dc, HTHEME theme, int part, int state);
  void Drop();

  int width_ = -1, height_ = -1, part_ = -1, state_ = -1;
  unsigned generation_ = 0;
  bool direct_ = false;  // nothing could be kept: drawn each time
  bool unkept_ = false;  // drawn once by the theme, not kept yet
  bool whole_ = false;   // kept whole, in rows_
  int band_ = 0;         // how far in from every edge the part draws
  // Top and bottom bands stacked (width x 2 band), left and right side by
  // side (2 band x the height between them); or the whole part in rows_.
  HDC rows_dc_ = nullptr, columns_dc_ = nullptr;
  HBITMAP rows_ = nullptr, columns_ = nullptr;
  HGDIOBJ rows_saved_ = nullptr, columns_saved_ = nullptr;
};

}  // namespace widgets
