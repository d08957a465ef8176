// Push buttons on Win32, drawn by their form: the themed push-button face
// under visual styles, the classic frame control without.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <vssym32.h>

#include "fonts.h"
#include "native.h"
#include "win32_scene.h"

namespace widgets {

// Registers each button as an item of its parent container and paints it from the form's press,
// hover and theme state. PushButton holds geometry, font and caption; Impl reads them through its
// owner reference, so the members must be set before Impl is built, which invalidates the button's
// bounds at once. Changes draw nothing themselves: they mark an area, and Paint runs later with
// the container's origin.
PushButton::PushButton(Container& parent, Rect bounds, FontSpec font, const std::string& caption)
    : bounds_(bounds), font_(font), caption_(caption) {
  impl_ = new Impl(*this, parent.ContainerImpl());
}

PushButton::~PushButton() {
  delete impl_;
}

void PushButton::SetGeometry(const Rect& bounds, const FontSpec& font) {
  // Invalidate reads the owner's current bounds, so it runs before the change for the old place
  // and after it for the new one.
  impl_->Invalidate();
  bounds_ = bounds;
  font_ = font;
  impl_->Invalidate();
}

bool PushButton::IsDown() const {
  const Form::Impl* form = impl_->parent.form;
  return form != nullptr && form->tracking == impl_ && form->down;
}

PushButton::Impl::Impl(PushButton& owner, Container::Impl& parent) : owner(owner), parent(parent) {
  parent.Add(this);
  Invalidate();
}

PushButton::Impl::~Impl() {
  // The form keeps raw pointers to the pressed and the hovered button; they are cleared here so
  // that neither outlives this object.
  if (Form::Impl* form = parent.form) {
    if (form->tracking == this) form->tracking = nullptr;
    if (form->hover == this) form->hover = nullptr;
  }
  Invalidate();
  parent.Remove(this);
}

bool PushButton::Impl::Contains(POINT window_point) const {
  const RECT rc = InWindow(parent.Origin(), owner.Bounds());
  return PtInRect(&rc, window_point) != FALSE;
}

void PushButton::Impl::Paint(HDC dc, POINT origin) {
  const Form::Impl* form = parent.form;
  const bool pressed = owner.IsDown();
  const bool hot = form != nullptr && form->hover == this && form->tracking == nullptr;
  RECT rc = InWindow(origin, owner.Bounds());
  const HTHEME theme = form != nullptr ? form->theme : nullptr;
  COLORREF text = GetSysColor(COLOR_BTNTEXT);
  int shift = 0;
  if (theme != nullptr) {
    const int state = pressed ? PBS_PRESSED : hot ? PBS_HOT : PBS_NORMAL;
    parent.form->DrawThemedPart(dc, rc, BP_PUSHBUTTON, state);
    GetThemeColor(theme, BP_PUSHBUTTON, state, TMT_TEXTCOLOR, &text);
  } else {
    RECT face = rc;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    shift = pressed ? 1 : 0;  // the classic caption sinks with the face
  }
  IntersectClipRect(dc, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
  SelectObject(dc, FontFor(owner.Font()));
  const std::wstring caption = Widen(owner.Caption());
  const SIZE size = TextExtent(dc, caption);
  const int th = LineHeight(dc);
  SetTextColor(dc, text);
  TextOutW(dc, rc.left + (rc.right - rc.left - size.cx) / 2 + shift,
           rc.top + (rc.bottom - rc.top - th) / 2 + shift, caption.c_str(),
           static_cast<int>(caption.size()));
  if (form != nullptr && form->owner.KeyboardMode() && form->owner.FocusedControl() == &owner) {
    // The system's dotted focus rectangle, where a button of the system
    // draws it, one dotted line for each pixel a design line takes here.
    const Scale s = form->owner.WindowScale();
    RECT focus = rc;
    InflateRect(&focus, -ScaleValue(3, s), -ScaleValue(3, s));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    for (int line = 0; line < LineWidth(s) && focus.right > focus.left && focus.bottom > focus.top;
         ++line) {
      DrawFocusRect(dc, &focus);
      InflateRect(&focus, -1, -1);
    }
  }
}

}  // namespace widgets
