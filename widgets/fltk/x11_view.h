// Placing, repainting and drawing helpers that the FLTK views of the
// controls share.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>

#include "control_model.h"
#include "scale.h"

namespace widgets {

// Where the parent's top-left corner lies in window coordinates.
void ParentOrigin(const Fl_Widget& widget, int& x, int& y);

// Places a widget at parent-relative bounds, cut to what X can address.
void PlaceInParent(Fl_Widget& widget, const Rect& r);

// Makes a view follow its model: placed now, moved and repainted on change.
void Follow(Fl_Widget& view, ControlModel& model);

// Marks a parent-relative rectangle of the widget's window for repainting.
void DamageArea(Fl_Widget& widget, const Rect& r);

// Marks a widget for repainting, as redraw() does.
void Redraw(Fl_Widget& widget);

// Clips drawing to the widget and its parent group.
void PushClip(const Fl_Widget& w);

// The scale of the window a widget is in: what the line widths, radii and
// gaps the back end adds to the design are scaled by.
Scale ScaleOf(const Fl_Widget& widget);

// The shared rounded frame (round_frame.h), its outline `line` px thick,
// filled (unless `filled` is false: the inside already has the fill's colour)
// and outlined at (x, y).
void DrawRoundFrame(int x, int y, int w, int h, int ellipse, int line, Fl_Color fill,
                    Fl_Color outline, bool filled = true);

}  // namespace widgets
