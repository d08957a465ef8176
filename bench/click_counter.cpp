// A check of the press benchmark's own method: a window where the keypad is,
// which counts the clicks it receives and prints the count when closed, so a
// run can show that no synthetic click was dropped on the way.
#include <X11/Xlib.h>

#include <cstdio>

#include "client_window.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const ClientWindow client =
      CreateClientWindow(display, nullptr, ExposureMask | ButtonPressMask | ButtonReleaseMask);
  const Window window = client.window;
  const Atom wm_delete = client.wm_delete;
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);

  long presses = 0, releases = 0;
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == ButtonPress) {
      ++presses;
    } else if (e.type == ButtonRelease) {
      ++releases;
      // Something to repaint, as a key of the drill does.
      XSetForeground(display, gc,
                     releases % 2 ? BlackPixel(display, screen) : WhitePixel(display, screen));
      XFillRectangle(display, window, gc, 0, 0, 16, 16);
    } else if (e.type == Expose && e.xexpose.count == 0) {
      XFillRectangle(display, window, gc, 0, 0, 16, 16);
    } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete) {
      break;
    }
  }
  std::printf("click_counter: %ld presses, %ld releases\n", presses, releases);
  XCloseDisplay(display);
  return 0;
}
