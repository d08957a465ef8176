// The application object on X11 and FLTK: display, event loop, error box.
#include "application.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>

#include "error_box.h"
#include "fonts.h"
#include "native.h"
#include "x11_a11y.h"
#include "x11_atoms.h"
#include "x11_window.h"

namespace widgets {

namespace {

std::string RunningFile() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

void IgnoreWarning(const char*, ...) {}

}  // namespace

bool Application::Initialize(const char* program) {
  program_ = program;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = XDisplayName(nullptr);
    std::fprintf(stderr, "%s: cannot open display \"%s\"\n", program, name != nullptr ? name : "");
    return false;
  }
  // The program takes no keys, so it opens no input method. FLTK 1.3 opens
  // one in fl_open_display whenever XOpenIM succeeds, and Xlib's "none" still
  // means its built-in method (a compose table, a font set and an input
  // context). A modifier naming a server that no one registers makes XOpenIM
  // fail after one look at the root window; FLTK then carries on without one
  // and decodes keys with XLookupString. Its warning about that is no fault.
  XSetLocaleModifiers("@im=_fractions_no_input_method");
  const auto warning = Fl::warning;
  Fl::warning = IgnoreWarning;
  x11::InternToolkitAtoms(display);
#if FL_API_VERSION >= 10400
  // FLTK 1.4 takes a display the program opened through a call of its own.
  fl_x11_use_display(display);
  fl_open_display();
#else
  fl_open_display(display);
#endif
  Fl::warning = warning;
  // The desktop's scaling, as GNOME, KDE and Xfce set it for every program:
  // the Xft.dpi resource on the root window, read once (96 dpi without it).
  desktop_scale_ = ScaleFromDpi(XftDpiFromResources(XResourceManagerString(display)));
  // The title follows the running file; the build's name serves if the file
  // cannot be read.
  title_ = TitleFromFileName(RunningFile());
  if (title_.empty()) title_ = program;
  return true;
}

int Application::Run() {
  Fl::run();
  accessible::Shutdown();
  return 0;
}

void Application::ShowError(const std::string& message) {
  ErrorBox box(title_, WithFullStop(message));
  Form* owner = main_form_;
  const bool was_on_top = owner != nullptr && owner->StayOnTop();
  if (was_on_top) owner->SetStayOnTop(false);
  Fl_Window* main = owner != nullptr && owner->Shown() ? &owner->impl() : nullptr;
  if (main != nullptr) {
    // Where the server has the window now: not every window manager tells
    // the program when it moves it.
    int x = 0, y = 0;
    x11::ClientOrigin(fl_xid(main), x, y);
    box.position(x + (main->w() - box.w()) / 2, y + (main->h() - box.h()) / 2);
  }
  x11::SetProgramIcons(box);
  // As for the main window: the dialog frame, the owner and the place above
  // every other window (another copy's main window too) follow the map in
  // the same batch of requests.
  box.show();
  x11::SetDialogFrame(fl_xid(&box));
  x11::SetInitialAbove(fl_xid(&box));
  if (main != nullptr) x11::SetTransientFor(fl_xid(&box), fl_xid(main));
  XFlush(fl_display);
  accessible::ErrorBoxShown(box);
  while (box.shown()) Fl::wait();
  accessible::ErrorBoxHidden(box);
  if (was_on_top) owner->SetStayOnTop(true);
}

}  // namespace widgets
