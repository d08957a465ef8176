// The one window each small client of the benchmarks shows: the drill's
// client size, white, closed by WM_DELETE_WINDOW like the programs measured.
#pragma once

#include <X11/Xlib.h>

struct ClientWindow {
  Window window;
  Atom wm_delete;
};

// Creates the window with its name and event mask; it is not mapped yet.
inline ClientWindow CreateClientWindow(Display* display, const char* name, long events) {
  const int screen = DefaultScreen(display);
  ClientWindow c{XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 895, 359, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen)),
                 XInternAtom(display, "WM_DELETE_WINDOW", False)};
  XSetWMProtocols(display, c.window, &c.wm_delete, 1);
  if (name != nullptr) XStoreName(display, c.window, name);
  XSelectInput(display, c.window, events);
  return c;
}
