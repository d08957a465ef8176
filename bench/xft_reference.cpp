// The reference client of the start-up benchmark: one window the size of the
// drill's client area and one text in Times New Roman 48 px through Xft,
// nothing else. It closes on WM_DELETE_WINDOW like the programs measured.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstring>

#include "client_window.h"

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const ClientWindow client = CreateClientWindow(display, "xft_reference", ExposureMask);
  const Window window = client.window;
  const Atom wm_delete = client.wm_delete;

  XftFont* font = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "Times New Roman",
                              XFT_PIXEL_SIZE, XftTypeDouble, 48.0 * BenchScale(), nullptr);
  if (font == nullptr) return 1;
  Visual* visual = DefaultVisual(display, screen);
  const Colormap colormap = DefaultColormap(display, screen);
  XftDraw* draw = XftDrawCreate(display, window, visual, colormap);
  XftColor black;
  XftColorAllocName(display, visual, colormap, "black", &black);
  XMapWindow(display, window);

  const char text[] = "Обыкновенные дроби";
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == Expose && e.xexpose.count == 0) {
      XftDrawStringUtf8(draw, &black, font, 40 * BenchScale(), 100 * BenchScale(),
                        reinterpret_cast<const FcChar8*>(text),
                        static_cast<int>(std::strlen(text)));
      XFlush(display);
    } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete) {
      break;
    }
  }
  XftDrawDestroy(draw);
  XftFontClose(display, font);
  XCloseDisplay(display);
  return 0;
}
