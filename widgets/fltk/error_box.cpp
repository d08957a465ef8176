// Layout and drawing of the error box, sized to its message and kept inside
// the screen.
#include "error_box.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "fonts.h"
#include "message_fit.h"
#include "native.h"

namespace widgets {

namespace {

constexpr FontSpec kTextFont{"Arial", 13};
constexpr int kIcon = 32;
constexpr int kMargin = 16;
constexpr int kButtonW = 75, kButtonH = 23;
constexpr int kTextLeft = kMargin + kIcon + 12;
constexpr int kTextRight = kMargin + 8;  // from the text's right end to the box's edge
constexpr int kBelowText = 14 + kButtonH + 12;
constexpr int kMinWidth = 200;
// The window manager's frame is unknown until the box is mapped: room for a
// border on every side and a title bar on top.
constexpr int kBorder = 8;
constexpr int kTitleBar = 40;

void UsableArea(int& x, int& y, int& w, int& h) {
  Fl::screen_work_area(x, y, w, h);
}

}  // namespace

ErrorBox::ErrorBox(const std::string& caption, const std::string& text)
    : Fl_Double_Window(100, 100), caption_(caption), text_(text) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  UsableArea(sx, sy, sw, sh);
  const TextMetrics& metrics = ScreenTextMetrics();
  line_height_ = metrics.LineHeight(kTextFont);
  // As wide as the message, up to the screen; a longer one is wrapped, and
  // one that would not fit in the screen's height loses its middle.
  const int max_text_w = std::max(1, sw - 2 * kBorder - kTextLeft - kTextRight);
  const int max_lines =
      std::max(1, (sh - kTitleBar - 2 * kBorder - kMargin - kBelowText) / line_height_);
  FittedMessage fitted = FitMessage(metrics, kTextFont, text_, max_text_w, max_lines);
  lines_ = std::move(fitted.lines);
  shortened_ = fitted.shortened;

  const int block_h = static_cast<int>(lines_.size()) * line_height_;
  const int width = std::max(kTextLeft + fitted.width + kTextRight, kMinWidth);
  const int height = kMargin + std::max(kIcon, block_h) + kBelowText;
  size(width, height);
  // A single line sits level with the icon's middle.
  text_area_ = {kTextLeft, kMargin + std::max(0, (kIcon - block_h) / 2), fitted.width, block_h};

  label(caption_.c_str());
  color(FL_WHITE);
  ok_ = new ButtonView({(width - kButtonW) / 2, height - kButtonH - 12, kButtonW, kButtonH},
                       {"Arial", 13}, "OK", [this] { hide(); });
  end();
  size_range(width, height, width, height);
  set_modal();
}

void ErrorBox::show() {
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
  fl_color(FL_WHITE);
  fl_rectf(0, 0, w(), h());
  // A light band behind the button, as message boxes have.
  fl_color(fl_rgb_color(240, 240, 240));
  fl_rectf(0, h() - kButtonH - 24, w(), kButtonH + 24);

  // Stop icon: a red disc with a white cross.
  const int ix = kMargin, iy = kMargin;
  fl_color(fl_rgb_color(200, 30, 30));
  fl_pie(ix, iy, kIcon, kIcon, 0, 360);
  fl_color(fl_rgb_color(150, 10, 10));
  fl_arc(ix, iy, kIcon, kIcon, 0, 360);
  fl_color(FL_WHITE);
  fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
  fl_line(ix + 10, iy + 10, ix + kIcon - 10, iy + kIcon - 10);
  fl_line(ix + kIcon - 10, iy + 10, ix + 10, iy + kIcon - 10);
  fl_line_style(0);

  fl_push_clip(text_area_.left, 0, w() - text_area_.left - 8, h());
  SelectFont(kTextFont);
  fl_color(FL_BLACK);
  int baseline = text_area_.top + line_height_ - fl_descent();
  for (const std::string& line : lines_) {
    fl_draw(line.c_str(), static_cast<int>(line.size()), text_area_.left, baseline);
    baseline += line_height_;
  }
  fl_pop_clip();
  draw_children();
}

}  // namespace widgets
