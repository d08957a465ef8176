// The one window each small client of the benchmarks shows: the drill's
// client size, white, closed by WM_DELETE_WINDOW like the programs measured.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

// The scale the benchmark runs at (bench/run.sh --scale): the clients draw
// what the drill draws at that scale, a window and text that many times the
// size.
inline int BenchScale() {
  const char* s = std::getenv("FRACTIONS_BENCH_SCALE");
  const int n = s != nullptr ? std::atoi(s) : 1;
  return n >= 1 && n <= 4 ? n : 1;
}

struct ClientWindow {
  Window window;
  Atom wm_delete;
};

// Creates the window with its name and event mask; it is not mapped yet.
inline ClientWindow CreateClientWindow(Display* display, const char* name, long events) {
  const int screen = DefaultScreen(display);
  const unsigned scale = static_cast<unsigned>(BenchScale());
  ClientWindow c{
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 895 * scale, 359 * scale, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen)),
      XInternAtom(display, "WM_DELETE_WINDOW", False)};
  XSetWMProtocols(display, c.window, &c.wm_delete, 1);
  if (name != nullptr) XStoreName(display, c.window, name);
  XSelectInput(display, c.window, events);
  return c;
}
