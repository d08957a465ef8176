// EWMH and Motif window-manager hints over Xlib.
#include "x11_window.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace widgets {
namespace x11 {

namespace {

Atom Intern(const char* name) {
  return XInternAtom(fl_display, name, False);
}

}  // namespace

void SetInitialAbove(unsigned long window) {
  if (fl_display == nullptr || window == 0) return;
  const Atom above = Intern("_NET_WM_STATE_ABOVE");
  XChangeProperty(fl_display, window, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&above), 1);
}

void SetAbove(unsigned long window, bool on) {
  if (fl_display == nullptr || window == 0) return;
  const Atom state = Intern("_NET_WM_STATE");
  const Atom above = Intern("_NET_WM_STATE_ABOVE");
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  e.xclient.data.l[1] = static_cast<long>(above);
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
}

void SetDialogFrame(unsigned long window) {
  if (fl_display == nullptr || window == 0) return;
  // Motif hints: flags, functions, decorations, input mode, status.
  constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
  constexpr long kFuncMove = 1L << 2, kFuncClose = 1L << 5;
  constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;
  long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  const Atom motif = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(fl_display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  // Window managers that let Motif hints keep the minimise command honour
  // the dialog type instead.
  const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(fl_display, window, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
}

void SetUtf8Name(unsigned long window, const char* name) {
  if (fl_display == nullptr || window == 0 || name == nullptr) return;
  XChangeProperty(fl_display, window, XA_WM_NAME, Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name),
                  static_cast<int>(std::strlen(name)));
}

bool FrameExtents(unsigned long window, int& left, int& right, int& top, int& bottom) {
  left = right = top = bottom = 0;
  if (fl_display == nullptr || window == 0) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(fl_display, window, Intern("_NET_FRAME_EXTENTS"), 0, 4,
                                        False, XA_CARDINAL, &type, &format, &count, &rest, &data);
  const bool ok = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data);
    left = static_cast<int>(v[0]);
    right = static_cast<int>(v[1]);
    top = static_cast<int>(v[2]);
    bottom = static_cast<int>(v[3]);
  }
  if (data != nullptr) XFree(data);
  return ok;
}

void MoveFrame(unsigned long window, int x, int y) {
  if (fl_display == nullptr || window == 0) return;
  // North-west gravity names the frame's corner, whatever gravity the
  // window's own hints carry.
  constexpr long kNorthWest = 1, kSetX = 1L << 8, kSetY = 1L << 9, kFromApplication = 1L << 12;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern("_NET_MOVERESIZE_WINDOW");
  e.xclient.format = 32;
  e.xclient.data.l[0] = kNorthWest | kSetX | kSetY | kFromApplication;
  e.xclient.data.l[1] = x;
  e.xclient.data.l[2] = y;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
}

void DesktopSize(int& width, int& height) {
  width = DisplayWidth(fl_display, fl_screen);
  height = DisplayHeight(fl_display, fl_screen);
}

void SetTransientFor(unsigned long window, unsigned long owner) {
  if (fl_display == nullptr || window == 0 || owner == 0) return;
  XSetTransientForHint(fl_display, window, owner);
}

}  // namespace x11
}  // namespace widgets
