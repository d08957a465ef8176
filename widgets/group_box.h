// A titled frame: the title sits at the top left, on the frame's top line.
// Children are created inside it, with bounds relative to its outer corner.
#pragma once

#include <FL/Fl_Group.H>

#include <string>

#include "control_model.h"

namespace widgets {

class GroupBox : public Fl_Group {
 public:
  GroupBox(Rect bounds, FontSpec font, const std::string& title);

  const std::string& Title() const { return title_; }
  const FontSpec& Font() const { return font_; }

 protected:
  void draw() override;

 private:
  FontSpec font_;
  std::string title_;
};

}  // namespace widgets
