// Group box drawing: white ground, light frame line, title over the line.
#include "group_box.h"

#include <FL/fl_draw.H>

#include "fonts.h"
#include "views.h"

namespace widgets {

GroupBox::GroupBox(Rect bounds, FontSpec font, const std::string& title)
    : Fl_Group(0, 0, bounds.width, bounds.height), font_(font), title_(title) {
  // Adds the parent's origin, which is known only once the base constructor has joined the current
  // group.
  PlaceInParent(*this, bounds);
  box(FL_NO_BOX);
  clear_visible_focus();
}

void GroupBox::draw() {
  // When only children changed, the ground stays as it is; painting it would wipe out children
  // that are not redrawn.
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());

    SelectFont(font_);
    const int th = fl_height();
    const int line = y() + th / 2;
    DrawRoundRect(x(), line, w(), h() - (line - y()), 6, FL_WHITE, fl_rgb_color(213, 223, 229));

    const int tw = static_cast<int>(fl_width(title_.c_str()) + 0.5);
    const int tx = x() + 8;
    fl_color(FL_WHITE);
    // Blanks the frame line behind the title, with 2 px to spare on either side.
    fl_rectf(tx - 2, y(), tw + 4, th);
    fl_color(FL_BLACK);
    fl_draw(title_.c_str(), tx, y() + th - fl_descent());
  }
  draw_children();
}

}  // namespace widgets
