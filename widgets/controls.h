// The controls the window is built of, as window/ sees them: no toolkit type
// appears here. Each back end (widgets/fltk, widgets/win32) defines every
// nested `Impl` type and every member marked "back end" below, and the build
// links exactly one of them (see README.md). What both share (captions,
// fonts, models, commands) lives in these classes, so the window's code and
// its layout run unchanged on both.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "jpeg.h"
#include "scale.h"

namespace widgets {

class AccessibleTree;

// The metrics of the real screen fonts. Back end.
const TextMetrics& ScreenTextMetrics();

class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

 protected:
  Control() = default;
};

// A form or a group box: controls are created inside it and owned by it.
class Container : public Control {
 public:
  struct Impl;  // back end: where its children's native parts go
  Impl& ContainerImpl() const { return *container_; }

  // Creates a child control as `T(*this, args...)`; the container owns it.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto child = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
  }

 protected:
  Container();            // shared
  ~Container() override;  // shared
  void SetContainerImpl(Impl* impl) { container_ = impl; }
  // Children go before their container's native part does.
  void DestroyChildren();

 private:
  Impl* container_ = nullptr;
  std::vector<std::unique_ptr<Control>> children_;
};

// The keys a form takes while a screen reader runs: a blind pupil's pointer
// is the keyboard. Press is Space or Enter; Digit is one of the ten digit
// keys, of the main row or the numeric keypad.
enum class FormKey { Tab, BackTab, Press, Backspace, Digit };

// The program's one window: fixed client size, dialog frame with a close box
// only, kept above ordinary windows, centred on the desktop by its outer size
// when first shown, and deaf to the keyboard unless a screen reader runs. Its
// size is given in design (96-dpi) pixels; the back end picks the window's
// scale for the screen it is on, and the controls are created at that scale
// (ScaleRect, ScaleFont).
class Form : public Container {
 public:
  struct Impl;                                                            // back end
  Form(int client_width, int client_height, const std::string& caption);  // back end
  ~Form() override;                                                       // back end

  const std::string& Caption() const { return caption_; }
  // The screen-density scale the window is built at.
  Scale WindowScale() const { return scale_; }

  // Shows the window for the first time, with the program's icon. Back end.
  void ShowCentred();
  bool Shown() const;  // back end
  // Gives up or takes back the place above ordinary windows. Back end.
  void SetStayOnTop(bool on);
  bool StayOnTop() const { return stay_on_top_; }
  // The form's ordinary close: never refused, asks nothing. Back end.
  void Close();

  Impl& impl() const { return *impl_; }

  // The tree a screen reader sees (accessibility.h), described the first time
  // a back end asks for it: nothing is built while no reader listens. Shared.
  AccessibleTree& Accessible();
  // Reads the tree's names again if it was built; `clicked` is the button
  // whose command just ran. Shared.
  void AccessibleChanged(const Control* clicked = nullptr);

  // Keyboard operation, on only while the platform says a screen reader
  // runs (the back end follows that and calls this). On, the focus goes to
  // the tree's default; off, it is cleared. Shared.
  void SetKeyboardMode(bool on);
  bool KeyboardMode() const { return keyboard_mode_; }
  // A key pressed in the window, `digit` for FormKey::Digit: moves the focus
  // (Tab, BackTab), presses the focused button (Press), or presses the key
  // the keyboard's key stands for (Digit, Backspace). Returns false, doing
  // nothing, when the keyboard mode is off or an error box is open. Shared.
  bool KeyPressed(FormKey key, char digit = 0);
  // The button with the keyboard focus, or nullptr. Shared.
  const Control* FocusedControl() const;
  // Repaints what shows the focus: it left `from` and is on `to` (either may
  // be nullptr). The focus rectangle is drawn only in the keyboard mode.
  // Back end.
  void ShowFocus(const Control* from, const Control* to);

 protected:
  // Adds the form's nodes, the window first; by default only the window.
  virtual void DescribeAccessible(AccessibleTree& tree);

  // The window has moved to a screen of another density and WindowScale()
  // is the new scale: the form sets every control's place, size and font
  // anew. The back end then repaints everything. The back end calls this.
  virtual void ScaleChanged() {}

 private:
  std::string caption_;
  Scale scale_;
  bool stay_on_top_ = true;
  bool keyboard_mode_ = false;
  std::unique_ptr<Impl> impl_;
  // shared_ptr: the back end's destructor need not see the type.
  std::shared_ptr<AccessibleTree> accessible_;
};

// A titled frame: the title sits at the top left, on the frame's top line.
// Children's bounds are relative to its outer corner.
class GroupBox : public Container {
 public:
  struct Impl;                                                                        // back end
  GroupBox(Container& parent, Rect bounds, FontSpec font, const std::string& title);  // back end
  ~GroupBox() override;                                                               // back end

  const std::string& Title() const { return title_; }
  const FontSpec& Font() const { return font_; }
  const Rect& Bounds() const { return bounds_; }
  // New bounds and title font, at a new scale. Back end.
  void SetGeometry(const Rect& bounds, const FontSpec& font);

  // Paints over every plain control of its parent, as a control with a
  // window of its own does, whatever the creation order. Back end.
  void PaintAboveSiblings();

  Impl& impl() const { return *impl_; }

 private:
  Rect bounds_;
  FontSpec font_;
  std::string title_;
  Impl* impl_ = nullptr;
};

// A momentary push button that never takes focus: its command runs when the
// mouse button is released over it, and only if the press began on it.
class PushButton : public Control {
 public:
  struct Impl;  // back end
  PushButton(Container& parent, Rect bounds, FontSpec font,
             const std::string& caption);  // back end
  ~PushButton() override;                  // back end

  void SetCommand(std::function<void()> command) { command_ = std::move(command); }
  // Runs the command exactly as a press does. Shared.
  void Click();

  const std::string& Caption() const { return caption_; }
  const FontSpec& Font() const { return font_; }
  const Rect& Bounds() const { return bounds_; }
  // New bounds and caption font, at a new scale. Back end.
  void SetGeometry(const Rect& bounds, const FontSpec& font);
  // Drawn pressed: a press began here and the pointer is over it. Back end.
  bool IsDown() const;

  Impl& impl() const { return *impl_; }

 private:
  Rect bounds_;
  FontSpec font_;
  std::string caption_;
  std::function<void()> command_;
  Impl* impl_ = nullptr;
};

// A label drawn from its model; the model tells the back end what to repaint.
class Label : public Control {
 public:
  struct Impl;  // back end
  Label(Container& parent, const TextMetrics& metrics, Rect bounds, FontSpec font, Align align,
        bool auto_size, bool transparent, const std::string& caption);  // back end
  ~Label() override;                                                    // back end

  LabelModel& model() { return model_; }
  const LabelModel& model() const { return model_; }
  Impl& impl() const { return *impl_; }

 private:
  LabelModel model_;
  Impl* impl_ = nullptr;
};

// A 2-px bar or a rounded counter frame.
class Shape : public Control {
 public:
  struct Impl;                                                   // back end
  Shape(Container& parent, Rect bounds, ShapeModel::Kind kind);  // back end
  ~Shape() override;                                             // back end

  ShapeModel& model() { return model_; }
  const ShapeModel& model() const { return model_; }
  Impl& impl() const { return *impl_; }

 private:
  ShapeModel model_;
  Impl* impl_ = nullptr;
};

// The illustration: a JPEG carried inside the program at 1x and 2x. Building
// the control reads only the header of the file the window's scale takes
// (ChooseScaledJpeg); the pixels are decoded at the first paint, at that
// scale, and kept for every later one.
class JpegImage : public Control {
 public:
  struct Impl;  // back end
  // At `bounds` of its parent, the picture cut to them. Back end.
  JpegImage(Container& parent, Rect bounds, const JpegPair& picture, Scale s);
  ~JpegImage() override;  // back end

  // New bounds at a new scale: the picture is decoded again, at the file
  // and libjpeg scale that scale takes. Back end.
  void SetGeometry(const Rect& bounds, Scale s);

  Impl& impl() const { return *impl_; }

 private:
  JpegPair picture_;
  Impl* impl_ = nullptr;
};

}  // namespace widgets
