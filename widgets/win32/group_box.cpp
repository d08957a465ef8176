// Group boxes on Win32: the themed group-box frame under visual styles, the
// etched edge without, the title over the frame's top line.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <vssym32.h>

#include "fonts.h"
#include "native.h"
#include "win32_scene.h"

namespace widgets {

GroupBox::GroupBox(Container& parent, Rect bounds, FontSpec font, const std::string& title)
    : bounds_(bounds), font_(font), title_(title) {
  impl_ = new Impl(*this, parent.ContainerImpl());
  SetContainerImpl(&impl_->container);
}

GroupBox::~GroupBox() {
  DestroyChildren();
  delete impl_;
}

void GroupBox::SetGeometry(const Rect& bounds, const FontSpec& font) {
  impl_->parent.Invalidate(bounds_);
  bounds_ = bounds;
  font_ = font;
  impl_->container.bounds = bounds;
  impl_->parent.Invalidate(bounds_);
}

void GroupBox::PaintAboveSiblings() {
  Container::Impl& parent = impl_->parent;
  parent.Remove(impl_);
  parent.Add(impl_);
  parent.Invalidate(bounds_);
}

GroupBox::Impl::Impl(GroupBox& owner, Container::Impl& parent) : owner(owner), parent(parent) {
  container.form = parent.form;
  container.parent = &parent;
  container.bounds = owner.Bounds();
  parent.Add(this);
  parent.Invalidate(owner.Bounds());
}

GroupBox::Impl::~Impl() {
  parent.Invalidate(owner.Bounds());
  parent.Remove(this);
}

void GroupBox::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, owner.Bounds());
  const Palette& colours = parent.Colours();
  Fill(dc, rc, colours.ground);
  SelectObject(dc, FontFor(owner.Font()));
  const std::wstring title = Widen(owner.Title());
  const int th = LineHeight(dc);
  // The frame's top line runs through the middle of the title.
  RECT frame = rc;
  frame.top += th / 2;
  const HTHEME theme = parent.form != nullptr ? parent.form->theme : nullptr;
  // The design's own pair on its fixed ground: the system's window text
  // may be as light as that ground.
  COLORREF text = colours.text;
  if (theme != nullptr) {
    parent.form->DrawThemedPart(dc, frame, BP_GROUPBOX, GBS_NORMAL);
    GetThemeColor(theme, BP_GROUPBOX, GBS_NORMAL, TMT_TEXTCOLOR, &text);
  } else {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  }
  // The title 8 design px in, on a gap of the ground 2 px wider on each side.
  const Scale s = parent.form != nullptr ? parent.form->owner.WindowScale() : Scale{};
  const int tx = rc.left + ScaleValue(8, s), pad = ScaleValue(2, s);
  const RECT gap{tx - pad, rc.top, tx + TextExtent(dc, title).cx + pad, rc.top + th};
  Fill(dc, gap, colours.ground);
  SetTextColor(dc, text);
  TextOutW(dc, tx, rc.top, title.c_str(), static_cast<int>(title.size()));
  container.PaintChildren(dc);
}

}  // namespace widgets
