// Group boxes on FLTK: white ground, light frame line, title over the line.
#include <FL/fl_draw.H>

#include "fonts.h"
#include "native.h"
#include "x11_view.h"

namespace widgets {

GroupBox::GroupBox(Container& parent, Rect bounds, FontSpec font, const std::string& title)
    : bounds_(bounds), font_(font), title_(title) {
  impl_ = CreateIn<Impl>(parent, *this);
  SetContainerImpl(&impl_->container);
}

GroupBox::~GroupBox() {
  DestroyChildren();
  delete impl_;
}

void GroupBox::SetGeometry(const Rect& bounds, const FontSpec& font) {
  bounds_ = bounds;
  font_ = font;
  // Children are placed by their own bounds afterwards; the group's resize
  // must not move them on its own.
  impl_->resizable(nullptr);
  PlaceInParent(*impl_, bounds);
  Redraw(*impl_);
}

void GroupBox::PaintAboveSiblings() {
  // A group is drawn in the order of its children: the last one is on top.
  if (Fl_Group* parent = impl_->parent()) parent->add(impl_);
}

GroupBox::Impl::Impl(const GroupBox& owner)
    : Fl_Group(0, 0, owner.Bounds().width, owner.Bounds().height), owner_(owner) {
  end();
  container.group = this;
  PlaceInParent(*this, owner.Bounds());
  box(FL_NO_BOX);
  clear_visible_focus();
}

void GroupBox::Impl::draw() {
  const FontSpec& font = owner_.Font();
  const std::string& title = owner_.Title();
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());

    UseFont(font);
    const int th = fl_height();
    const int line = y() + th / 2;
    // The inside is the white just filled: only the outline is sent.
    const Scale s = ScaleOf(*this);
    DrawRoundFrame(x(), line, w(), h() - (line - y()), ScaleValue(6, s), LineWidth(s), FL_WHITE,
                   fl_rgb_color(213, 223, 229), false);

    const int tw = TextAdvance(title);
    // The title 8 design px in, on a white gap 2 px wider on each side.
    const int tx = x() + ScaleValue(8, s);
    const int pad = ScaleValue(2, s);
    fl_color(FL_WHITE);
    fl_rectf(tx - pad, y(), tw + 2 * pad, th);
    fl_color(FL_BLACK);
    fl_draw(title.c_str(), static_cast<int>(title.size()), tx, y() + Baseline());
  }
  draw_children();
}

}  // namespace widgets
