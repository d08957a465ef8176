// The floor of the start-up benchmark: one plain Xlib window of the drill's
// client size, a filled rectangle, no fonts. It closes on WM_DELETE_WINDOW.
#include <X11/Xlib.h>

#include "client_window.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const ClientWindow client = CreateClientWindow(display, "xlib_reference", ExposureMask);
  const Window window = client.window;
  const Atom wm_delete = client.wm_delete;
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XMapWindow(display, window);

  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose && e.xexpose.count == 0) {
      XFillRectangle(display, window, gc, 40, 60, 200, 48);
      XFlush(display);
    } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete) {
      break;
    }
  }
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return 0;
}
