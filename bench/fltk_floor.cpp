// The toolkit's floor in the start-up benchmark: a bare FLTK 1.3 program of
// the drill's size that does what any program on the toolkit must to show
// the drill's first frame. FLTK's own boxes in the design's seven faces and
// sizes (Fl::set_font, FLTK's font calls), the same picture through
// Fl_JPEG_Image, the input method avoided and FLTK's atoms asked for in one
// request as the programs do; no drill, no controls of the programs. The
// default callback hides the window on WM_DELETE_WINDOW, which ends the run.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/x.H>

#include "client_window.h"
#include "resources.h"
#include "x11_atoms.h"

namespace {

void IgnoreWarning(const char*, ...) {}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XSetLocaleModifiers("@im=_fltk_floor_no_input_method");
  Fl::warning = IgnoreWarning;
  widgets::x11::InternToolkitAtoms(display);
  fl_open_display(display);
  const int s = BenchScale();

  // The leading space asks for the regular style, as the programs do.
  const Fl_Font times = FL_FREE_FONT, arial = FL_FREE_FONT + 1, sans = FL_FREE_FONT + 2;
  Fl::set_font(times, " Times New Roman");
  Fl::set_font(arial, " Arial");
  Fl::set_font(sans, " MS Sans Serif");
  const struct {
    Fl_Font font;
    int size, x, y, w, h;
    const char* text;
  } texts[] = {
      {times, 48, 24, 290, 300, 56, "12/12"},      {times, 32, 790, 38, 57, 36, "1,2"},
      {arial, 19, 620, 290, 120, 30, "Проверить"}, {arial, 16, 460, 200, 140, 24, "Ответ"},
      {arial, 15, 460, 230, 140, 24, "Сократить"}, {arial, 13, 460, 260, 140, 24, "Задание"},
      {sans, 16, 760, 300, 120, 24, "Новое"},
  };

  Fl_Double_Window window(895 * s, 359 * s, "fltk_floor");
  window.color(FL_WHITE);
  Fl_JPEG_Image picture("illustration", s == 1 ? kIllustrationJpeg : kIllustration2xJpeg);
  (new Fl_Box(16 * s, 32 * s, 741 * s, 250 * s))->image(picture);
  for (const auto& t : texts) {
    auto* box = new Fl_Box(t.x * s, t.y * s, t.w * s, t.h * s, t.text);
    box->labelfont(t.font);
    box->labelsize(t.size * s);
  }
  window.end();
  window.show();
  return Fl::run();
}
