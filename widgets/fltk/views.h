// Placing, repainting and drawing helpers for the FLTK views of the controls.
#pragma once

#include <FL/Fl_Widget.H>

#include "control_model.h"

namespace widgets {

// Where the parent's top-left corner lies in window coordinates.
void ParentOrigin(const Fl_Widget& widget, int& x, int& y);

// Places a widget at parent-relative bounds.
void PlaceInParent(Fl_Widget& widget, const Rect& r);

// Makes a view follow its model: placed now, moved and repainted on change.
void Follow(Fl_Widget& view, ControlModel& model);

// Marks a parent-relative rectangle of the widget's window for repainting.
void DamageArea(Fl_Widget& widget, const Rect& r);

// A rounded rectangle with a 1-px outline, corners cut by an ellipse of the
// given diameter (FLTK 1.3 has no rounded rectangle of this kind).
void DrawRoundRect(int x, int y, int w, int h, int ellipse, Fl_Color fill, Fl_Color outline);

}  // namespace widgets
