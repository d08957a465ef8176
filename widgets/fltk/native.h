// The FLTK side of every control: each `Impl` is the FLTK widget that draws
// the control and takes its events. Tests reach the widgets through these.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"

namespace widgets {

struct Container::Impl {
  Fl_Group* group = nullptr;
};

// Creates an FLTK widget inside the container's group.
template <class T, class... Args>
T* CreateIn(Container& parent, Args&&... args) {
  Fl_Group* const saved = Fl_Group::current();
  Fl_Group::current(parent.ContainerImpl().group);
  T* widget = new T(std::forward<Args>(args)...);
  Fl_Group::current(saved);
  return widget;
}

// A button face that runs `on_click` on release over it, when the press began
// on it. The error box's OK uses it as well as the form's buttons.
class ButtonView : public Fl_Widget {
 public:
  ButtonView(Rect bounds, FontSpec font, const std::string& caption,
             std::function<void()> on_click);

  bool IsDown() const { return down_; }
  void SetFont(const FontSpec& font) { font_ = font; }
  int handle(int event) override;
  // Whether the keyboard focus is drawn on it now; unset: never.
  std::function<bool()> shows_focus;

 protected:
  void draw() override;

 private:
  bool Inside() const;
  void RefreshHover();

  FontSpec font_;
  std::string caption_;
  std::function<void()> on_click_;
  bool tracking_ = false;  // a press began here and is not released yet
  bool down_ = false;      // drawn pressed: tracking and the pointer is over it
  bool hover_ = false;
};

struct PushButton::Impl : ButtonView {
  using ButtonView::ButtonView;
};

// Double-buffered, so that no repaint flickers: drawn into a buffer of its
// own and copied to the screen where it was marked (see flush).
struct Form::Impl : Fl_Double_Window {
  Impl(Form& owner, int client_width, int client_height);
  ~Impl() override;
  int handle(int event) override;
  void draw() override;
  void flush() override;
  void resize(int x, int y, int width, int height) override;
  // Decodes the pictures before the window is mapped, while the window
  // manager works: the first frame then waits for no decoding.
  void DecodeAhead(Fl_Group& group);
  // The window manager has set the frame's extents: the frame is centred,
  // once, unless the pupil has moved the window.
  void FrameKnown();
  // Marks a rectangle of the window (window coordinates) for repainting.
  void Mark(int x, int y, int width, int height);
  using Fl_Window::force_position;

  Form& owner;
  Container::Impl container;
  std::string class_name;
  int design_width, design_height;
  unsigned long frame_probe = 0;   // asks the window manager for the frame
  bool frame_settled = false;      // centred by the frame, or left alone
  int placed_x = 0, placed_y = 0;  // where the client area was put
  bool first_frame_shown = false;
  unsigned long back_buffer = 0;  // what the window shows, drawn off the screen
  std::vector<Rect> marked;       // to be copied to the screen at the next flush
  bool flushing = false;
};

struct GroupBox::Impl : Fl_Group {
  explicit Impl(const GroupBox& owner);

 protected:
  void draw() override;

 private:
  const GroupBox& owner_;

 public:
  Container::Impl container;
};

struct Label::Impl : Fl_Widget {
  explicit Impl(LabelModel& model);

 protected:
  void draw() override;

 private:
  LabelModel& model_;
};

struct Shape::Impl : Fl_Widget {
  explicit Impl(ShapeModel& model);

 protected:
  void draw() override;

 private:
  void Draw();
  ShapeModel& model_;
};

struct JpegImage::Impl : Fl_Widget {
  Impl(JpegImage& owner, const JpegChoice& picture);
  ~Impl() override;
  // Another file or libjpeg scale: decoded at the next paint.
  void Choose(const JpegChoice& picture);
  // Decodes the picture and sends it to the server, once.
  void Decode();
  // The decoded picture on the server; none until it is decoded.
  unsigned long Pixmap() const { return pixmap_; }

 protected:
  void draw() override;

 private:
  JpegImage& owner_;
  JpegChoice picture_;
  bool tried_ = false;
  unsigned long pixmap_ = 0;  // the decoded picture, kept on the X server
};

}  // namespace widgets
