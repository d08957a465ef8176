// Layout and drawing of the error box, sized to its message.
#include "error_box.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "fonts.h"
#include "native.h"

namespace widgets {

namespace {

constexpr FontSpec kTextFont{"Arial", 13};
constexpr int kIcon = 32;
constexpr int kMargin = 16;
constexpr int kButtonW = 75, kButtonH = 23;

int TextWidth(const std::string& text) {
  SelectFont(kTextFont);
  return static_cast<int>(fl_width(text.c_str()) + 0.5);
}

}  // namespace

ErrorBox::ErrorBox(const std::string& caption, const std::string& text)
    : Fl_Double_Window(100, 100), caption_(caption), text_(text) {
  // As wide as the message, up to the screen; a longer one is cut.
  const int text_w = std::min(Fl::w() - 2 * kMargin - kIcon - 40, TextWidth(text_));
  const int width = std::max(kMargin + kIcon + 12 + text_w + kMargin + 8, 200);
  const int height = kMargin + kIcon + 14 + kButtonH + 12;
  size(width, height);
  text_x_ = kMargin + kIcon + 12;
  text_y_ = kMargin + kIcon / 2;

  label(caption_.c_str());
  color(FL_WHITE);
  ok_ = new ButtonView({(width - kButtonW) / 2, height - kButtonH - 12, kButtonW, kButtonH},
                       {"Arial", 13}, "OK", [this] { hide(); });
  end();
  size_range(width, height, width, height);
  set_modal();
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

  fl_push_clip(text_x_, 0, w() - text_x_ - 8, h());
  SelectFont(kTextFont);
  fl_color(FL_BLACK);
  fl_draw(text_.c_str(), text_x_, text_y_ + (fl_height() / 2) - fl_descent());
  fl_pop_clip();
  draw_children();
}

}  // namespace widgets
