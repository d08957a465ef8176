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

// Every frame is drawn off screen and copied, so that no repaint flickers;
// the first one before the window is mapped.
struct Form::Impl : Fl_Window {
  Impl(Form& owner, int client_width, int client_height);
  int handle(int event) override;
  void flush() override;
  void hide() override;
  // Draws the whole client area into the back buffer; before the window is
  // mapped, so that the first Expose needs only a copy.
  void DrawBeforeMapping();
  // Puts the frame drawn before the map on the window, whole.
  void PaintFirstFrame();
  using Fl_Window::force_position;

  Form& owner;
  Container::Impl container;
  std::string class_name;
  bool painted = false;           // the first frame is on the screen
  bool first_exposure = false;    // more Exposes of the first series to come
  unsigned long back_buffer = 0;  // where later frames are drawn
  // Where set, every rectangle a repaint puts on the window is added to it
  // (the window tests read what a press repaints).
  std::vector<Rect>* repaint_log = nullptr;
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
  // The decoded picture on the server; none until the first paint.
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
