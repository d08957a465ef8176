// What a test reads off an open error box, on either back end: each back
// end's window fixture finds the box, fills this in and answers it.
#pragma once

#include <string>

#include "control_model.h"

struct ErrorBoxView {
  std::string caption;
  std::string text;         // as shown: wrapped or shortened where it had to be
  widgets::Rect bounds;     // on the screen, its frame included
  widgets::Rect work_area;  // of the screen, outside the panels
};
