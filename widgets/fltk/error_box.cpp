// Layout and drawing of the error box, sized to its message and kept inside
// the screen.
#include "error_box.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "application.h"
#include "fonts.h"
#include "message_fit.h"
#include "native.h"

namespace widgets {

namespace {

// The box's design sizes (96 dpi), scaled as the main window is.
struct BoxMetrics {
  explicit BoxMetrics(Scale s)
      : text_font(ScaleFont({"Arial", 13}, s)),
        icon(ScaleValue(32, s)),
        margin(ScaleValue(16, s)),
        button_w(ScaleValue(75, s)),
        button_h(ScaleValue(23, s)),
        text_left(margin + icon + ScaleValue(12, s)),
        text_right(margin + ScaleValue(8, s)),
        below_text(ScaleValue(14, s) + button_h + ScaleValue(12, s)),
        min_width(ScaleValue(200, s)),
        band(button_h + ScaleValue(24, s)),
        cross_inset(ScaleValue(10, s)),
        cross_width(ScaleValue(4, s)),
        clip_right(ScaleValue(8, s)) {}
  FontSpec text_font;
  int icon, margin, button_w, button_h, text_left;
  int text_right;  // from the text's right end to the box's edge
  int below_text, min_width, band, cross_inset, cross_width, clip_right;
};

// The scale of the program's window, which the box goes with.
Scale BoxScale() {
  const Form* main = Application::Instance().MainForm();
  return main != nullptr ? main->WindowScale() : Application::Instance().DesktopScale();
}

// The window manager's frame is unknown until the box is mapped: room for a
// border on every side and a title bar on top.
constexpr int kBorder = 8;
constexpr int kTitleBar = 40;

void UsableArea(int& x, int& y, int& w, int& h) {
  Fl::screen_work_area(x, y, w, h);
}

unsigned g_boxes_shown = 0;

}  // namespace

unsigned ErrorBoxesShown() {
  return g_boxes_shown;
}

ErrorBox::ErrorBox(const std::string& caption, const std::string& text)
    : Fl_Double_Window(100, 100), caption_(caption), text_(text) {
  const BoxMetrics m(BoxScale());
  int sx = 0, sy = 0, sw = 0, sh = 0;
  UsableArea(sx, sy, sw, sh);
  const TextMetrics& metrics = ScreenTextMetrics();
  line_height_ = metrics.LineHeight(m.text_font);
  // As wide as the message, up to the screen; a longer one is wrapped, and
  // one that would not fit in the screen's height loses its middle.
  const int max_text_w = std::max(1, sw - 2 * kBorder - m.text_left - m.text_right);
  const int max_lines =
      std::max(1, (sh - kTitleBar - 2 * kBorder - m.margin - m.below_text) / line_height_);
  FittedMessage fitted = FitMessage(metrics, m.text_font, text_, max_text_w, max_lines);
  lines_ = std::move(fitted.lines);
  shortened_ = fitted.shortened;

  const int block_h = static_cast<int>(lines_.size()) * line_height_;
  const int width = std::max(m.text_left + fitted.width + m.text_right, m.min_width);
  const int height = m.margin + std::max(m.icon, block_h) + m.below_text;
  size(width, height);
  // A single line sits level with the icon's middle.
  text_area_ = {m.text_left, m.margin + std::max(0, (m.icon - block_h) / 2), fitted.width, block_h};

  label(caption_.c_str());
  color(FL_WHITE);
  ok_ = new ButtonView({(width - m.button_w) / 2, height - m.button_h - ScaleValue(12, BoxScale()),
                        m.button_w, m.button_h},
                       m.text_font, "OK", [this] { hide(); });
  // Its OK has the focus: shown as the form's buttons show it.
  ok_->shows_focus = [] {
    const Form* main = Application::Instance().MainForm();
    return main != nullptr && main->KeyboardMode();
  };
  end();
  size_range(width, height, width, height);
  set_modal();
}

void ErrorBox::show() {
  ++g_boxes_shown;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  UsableArea(sx, sy, sw, sh);
  int nx = sx + (sw - w()) / 2, ny = sy + (sh - h()) / 2;
  if (force_position()) {
    const int right = sx + sw - kBorder - w(), bottom = sy + sh - kBorder - h();
    nx = std::max(sx + kBorder, std::min(x(), right));
    ny = std::max(sy + kTitleBar + kBorder, std::min(y(), bottom));
  }
  if (!shown()) position(nx, ny);
  Fl_Double_Window::show();
}

int ErrorBox::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    // As any message box: Enter, Space and Escape answer it.
    const int key = Fl::event_key();
    if (key == FL_Enter || key == FL_KP_Enter || key == ' ' || key == FL_Escape) {
      hide();
      return 1;
    }
    return 1;
  }
  return Fl_Double_Window::handle(event);
}

void ErrorBox::draw() {
  const BoxMetrics m(BoxScale());
  fl_color(FL_WHITE);
  fl_rectf(0, 0, w(), h());
  // A light band behind the button, as message boxes have.
  fl_color(fl_rgb_color(240, 240, 240));
  fl_rectf(0, h() - m.band, w(), m.band);

  // Stop icon: a red disc with a white cross.
  const int ix = m.margin, iy = m.margin, c = m.cross_inset;
  fl_color(fl_rgb_color(200, 30, 30));
  fl_pie(ix, iy, m.icon, m.icon, 0, 360);
  fl_color(fl_rgb_color(150, 10, 10));
  fl_arc(ix, iy, m.icon, m.icon, 0, 360);
  fl_color(FL_WHITE);
  fl_line_style(FL_SOLID | FL_CAP_ROUND, m.cross_width);
  fl_line(ix + c, iy + c, ix + m.icon - c, iy + m.icon - c);
  fl_line(ix + m.icon - c, iy + c, ix + c, iy + m.icon - c);
  fl_line_style(0);

  fl_push_clip(text_area_.left, 0, w() - text_area_.left - m.clip_right, h());
  UseFont(m.text_font);
  fl_color(FL_BLACK);
  int baseline = text_area_.top + Baseline();
  for (const std::string& line : lines_) {
    fl_draw(line.c_str(), static_cast<int>(line.size()), text_area_.left, baseline);
    baseline += line_height_;
  }
  fl_pop_clip();
  draw_children();
}

}  // namespace widgets
