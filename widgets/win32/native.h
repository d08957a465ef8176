// The Win32 side of every control: each `Impl` is an item of the form's
// scene (win32_scene.h), drawn by the form, the one native window, into its
// back buffer. Tests reach the window through these.
#pragma once

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on
#include <uxtheme.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "controls.h"
#include "win32_palette.h"
#include "win32_scene.h"

namespace widgets {

// What a container holds: its children in creation order, drawn by the form.
class Item {
 public:
  virtual ~Item() = default;
  // Draws the control; `origin` is its parent's top-left in window pixels.
  virtual void Paint(HDC dc, POINT origin) = 0;
  // Group boxes: stacked above the plain controls of their parent.
  virtual bool Windowed() const { return false; }
  virtual Rect Bounds() const = 0;
};

struct Container::Impl {
  Form::Impl* form = nullptr;
  Container::Impl* parent = nullptr;
  Rect bounds;  // in the parent's coordinates; the form's is its client area
  std::vector<Item*> items;

  POINT Origin() const;
  void Add(Item* item) { items.push_back(item); }
  void Remove(Item* item);
  // Marks a rectangle in this container's coordinates for repainting.
  void Invalidate(const Rect& r) const;
  // Draws the children: plain controls, then group boxes, each clipped to
  // this container.
  void PaintChildren(HDC dc) const;
  // The button under a point in window pixels, if any.
  PushButton::Impl* ButtonAt(POINT p) const;
  // The colours of the form it is in; for a control at `r` on the picture,
  // which keeps its own colours, the design's.
  const Palette& Colours() const;
  const Palette& ColoursAt(const Rect& r) const;
};

struct PushButton::Impl : Item {
  Impl(PushButton& owner, Container::Impl& parent);
  ~Impl() override;
  void Paint(HDC dc, POINT origin) override;
  Rect Bounds() const override { return owner.Bounds(); }
  bool Contains(POINT window_point) const;
  void Invalidate() const { parent.Invalidate(owner.Bounds()); }

  PushButton& owner;
  Container::Impl& parent;
};

class FormAccessible;  // accessible.cpp

struct Form::Impl {
  // The client size in design pixels; the window is made at the form's scale.
  Impl(Form& owner, int design_width, int design_height);
  ~Impl();

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void OnPaint();
  void OnLButtonDown(POINT p);
  void OnMouseMove(POINT p);
  void OnLButtonUp(POINT p);
  void OnMouseLeave();
  void OnCaptureChanged(HWND gaining);
  void OnThemeChanged();
  void OnColoursChanged();
  // MSAA (accessible.cpp): the client area's IAccessible, made at the first
  // request for it; a default action it was asked for, run from the queue.
  LRESULT OnGetObject(WPARAM wparam, LPARAM lparam);
  void OnAccessibleAction(int node);
  void ReleaseAccessible();
  static constexpr UINT kAccessibleAction = WM_APP + 16;
  FormAccessible* accessible = nullptr;
  // Keyboard operation while the system says a screen reader runs: read
  // when the form is shown and at every setting change.
  void FollowScreenReader();
  void OnKeyDown(WPARAM key, LPARAM flags);
  // Tells readers which button has the focus, as the window gains it
  // (accessible.cpp).
  void ReportFocus();
  static constexpr UINT kReportFocus = WM_APP + 17;
  void OnDpiChanged(int dpi, const RECT& suggested);
  void FitClientArea();

  // Draws the whole client area into `dc` (the back buffer, or a DC of
  // WM_PRINTCLIENT).
  void PaintAll(HDC dc);
  void SetHover(PushButton::Impl* button);
  // Asks where the pointer is now (after a modal box, which hides moves).
  void RefreshHover();
  // Asks for WM_MOUSELEAVE when the pointer leaves the form.
  void WatchLeave();

  bool Themed() const { return theme != nullptr; }
  // Draws a themed part on white at `rc`, copied from a drawing of it kept
  // for that size and state.
  void DrawThemedPart(HDC dc, const RECT& rc, int part, int state);
  void DropThemedParts();

  // Marks a rectangle of the client area for repainting.
  void Invalidate(const RECT& rc);

  Form& owner;
  const int design_width, design_height;
  HWND hwnd = nullptr;
  Container::Impl container;
  HTHEME theme = nullptr;
  // The theme draws its parts pixel by pixel, and every press draws its key
  // and the frames around it again: each part is drawn once on white and
  // kept, the keypad's twelve keys sharing one.
  struct KeptPart {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ saved = nullptr;
  };
  std::map<std::tuple<int, int, int, int>, KeptPart> themed_parts;
  // What it draws in; the tests set a high-contrast one, which Wine cannot report.
  Palette palette;
  // The repaints' off-screen buffer, at least `width` x `height`, kept
  // between repaints while it is small; nullptr when there is no memory.
  HDC BackBuffer(HDC target, int width, int height);
  void ReleaseBackBuffer();
  HDC back_dc = nullptr;
  HBITMAP back_bitmap = nullptr;
  HGDIOBJ back_saved = nullptr;
  SIZE back_size{};
  // Where and when the last press was made, and whether the system queued
  // it (a message sent straight to the window has no time of its own).
  POINT press_point{};
  LONG press_time = 0;
  bool press_queued = false;
  bool SameInstantAsPress(POINT p) const;
  PushButton::Impl* tracking = nullptr;  // a press began here, not released yet
  bool down = false;                     // tracking and the pointer is over it
  PushButton::Impl* hover = nullptr;
  bool leave_requested = false;
};

struct GroupBox::Impl : Item {
  Impl(GroupBox& owner, Container::Impl& parent);
  ~Impl() override;
  void Paint(HDC dc, POINT origin) override;
  bool Windowed() const override { return true; }
  Rect Bounds() const override { return owner.Bounds(); }

  GroupBox& owner;
  Container::Impl& parent;
  Container::Impl container;
};

struct Label::Impl : Item {
  Impl(LabelModel& model, Container::Impl& parent);
  ~Impl() override;
  void Paint(HDC dc, POINT origin) override;
  Rect Bounds() const override { return model.Bounds(); }

  LabelModel& model;
  Container::Impl& parent;
};

struct Shape::Impl : Item {
  Impl(ShapeModel& model, Container::Impl& parent);
  ~Impl() override;
  void Paint(HDC dc, POINT origin) override;
  Rect Bounds() const override { return model.Bounds(); }

  ShapeModel& model;
  Container::Impl& parent;
};

struct JpegImage::Impl : Item {
  Impl(JpegImage& owner, Container::Impl& parent, Rect bounds, const JpegChoice& picture);
  ~Impl() override;
  // Drops the decoded picture: the next paint decodes it again.
  void Release();
  // Decodes the picture into `image`, in the format of the screen; false if
  // the data is damaged or no bitmap can be had.
  bool Decode(HDC dc);
  void Paint(HDC dc, POINT origin) override;
  Rect Bounds() const override { return bounds; }

  JpegImage& owner;
  Container::Impl& parent;
  Rect bounds;
  JpegChoice picture;  // which file, at which libjpeg scale
  bool tried = false;
  HDC image_dc = nullptr;  // holds the decoded picture in the screen's format
  HBITMAP image = nullptr;
  HGDIOBJ image_saved = nullptr;
};

// The window class of the form, registered once.
const wchar_t* FormClassName();

// The application window: a captioned top-level window of no size, made
// first, that owns the form and is the program's taskbar entry (its caption
// the title, its icons MAINICON). Minimising it hides the main form, and
// restoring it brings the form back on top.
struct ApplicationWindow {
  // Shows the taskbar entry, with the program's icons.
  void ShowEntry();
  void Minimize();
  void Restore();
  void HideForm();
  // Hands activation on to the form, or to the error box while one is open.
  void ActivateForm();

  HWND hwnd = nullptr;
  bool form_hidden = false;  // the form is hidden because the program is minimised
  bool icons_given = false;
};
ApplicationWindow& TheApplicationWindow();

}  // namespace widgets
