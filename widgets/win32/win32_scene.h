// The drawing scene of the Win32 back end: the form is the one native
// window, and every control is an item its container draws into the form's
// back buffer, stacked as a VCL form stacks them (plain controls of a
// container first, then its group boxes, which have windows of their own
// there). Helpers the controls' painting shares.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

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

}  // namespace widgets
