// EWMH and Motif window-manager hints over Xlib.
#include "x11_window.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace widgets {
namespace x11 {

namespace {

// Every atom this back end uses.
enum AtomId {
  kNetWmState,
  kNetWmStateAbove,
  kMotifWmHints,
  kNetWmWindowType,
  kNetWmWindowTypeDialog,
  kUtf8String,
  kNetFrameExtents,
  kNetRequestFrameExtents,
  kNetMoveResizeWindow,
  kNetSupportingWmCheck,
  kNetSupported,
  kAtomCount
};
const char* kAtomNames[kAtomCount] = {"_NET_WM_STATE",
                                      "_NET_WM_STATE_ABOVE",
                                      "_MOTIF_WM_HINTS",
                                      "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_DIALOG",
                                      "UTF8_STRING",
                                      "_NET_FRAME_EXTENTS",
                                      "_NET_REQUEST_FRAME_EXTENTS",
                                      "_NET_MOVERESIZE_WINDOW",
                                      "_NET_SUPPORTING_WM_CHECK",
                                      "_NET_SUPPORTED"};

Atom g_atoms[kAtomCount];

// All of them in one request at the first use: a request that needs an
// answer between the map and the hints would send the map on ahead.
Atom Intern(AtomId id) {
  static bool interned = false;
  if (!interned) {
    interned = true;
    XInternAtoms(fl_display, const_cast<char**>(kAtomNames), kAtomCount, False, g_atoms);
  }
  return g_atoms[id];
}

}  // namespace

void SetInitialAbove(unsigned long window) {
  if (fl_display == nullptr || window == 0) return;
  const Atom above = Intern(kNetWmStateAbove);
  XChangeProperty(fl_display, window, Intern(kNetWmState), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&above), 1);
}

void SetAbove(unsigned long window, bool on) {
  if (fl_display == nullptr || window == 0) return;
  const Atom state = Intern(kNetWmState);
  const Atom above = Intern(kNetWmStateAbove);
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
  const Atom motif = Intern(kMotifWmHints);
  XChangeProperty(fl_display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  // Window managers that let Motif hints keep the minimise command honour
  // the dialog type instead.
  const Atom dialog = Intern(kNetWmWindowTypeDialog);
  XChangeProperty(fl_display, window, Intern(kNetWmWindowType), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
}

void SetUtf8Name(unsigned long window, const char* name) {
  if (fl_display == nullptr || window == 0 || name == nullptr) return;
  XChangeProperty(fl_display, window, XA_WM_NAME, Intern(kUtf8String), 8, PropModeReplace,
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
  const int status = XGetWindowProperty(fl_display, window, Intern(kNetFrameExtents), 0, 4, False,
                                        XA_CARDINAL, &type, &format, &count, &rest, &data);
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
  e.xclient.message_type = Intern(kNetMoveResizeWindow);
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

namespace widgets {
namespace x11 {

namespace {

// A property of the root window as a list of 32-bit values.
bool RootLongs(Atom property, Atom type, std::vector<long>& out) {
  out.clear();
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0,
                                        4096, False, type, &actual, &format, &count, &rest, &data);
  const bool ok = status == Success && actual == type && format == 32;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data);
    out.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return ok;
}

struct PropertyOf {
  Window window;
  Atom property;
};

Bool IsPropertyNotify(Display*, XEvent* e, XPointer arg) {
  const auto* want = reinterpret_cast<const PropertyOf*>(arg);
  return e->type == PropertyNotify && e->xproperty.window == want->window &&
         e->xproperty.atom == want->property;
}

}  // namespace

bool WindowManagerRunning() {
  if (fl_display == nullptr) return false;
  std::vector<long> check;
  return RootLongs(Intern(kNetSupportingWmCheck), XA_WINDOW, check) && check.size() == 1;
}

bool FrameExtentsBeforeMapping(const FrameHints& hints, int timeout_ms, int& left, int& right,
                               int& top, int& bottom, const std::function<void()>& meanwhile) {
  left = right = top = bottom = 0;
  if (fl_display == nullptr) return false;
  std::vector<long> supported;
  if (!RootLongs(Intern(kNetSupported), XA_ATOM, supported)) {
    return false;
  }
  const Atom request = Intern(kNetRequestFrameExtents);
  bool answers = false;
  for (long a : supported) answers = answers || static_cast<Atom>(a) == request;
  if (!answers) return false;

  // The frame depends on the decorations and the window type only, so an
  // unmapped stand-in with the same hints gets the frame the window will get.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window probe =
      XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), 0, 0,
                    static_cast<unsigned>(hints.width), static_cast<unsigned>(hints.height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
  if (hints.dialog_frame) SetDialogFrame(probe);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
  // The manager answers in a few milliseconds: time the program can use.
  if (meanwhile) meanwhile();

  PropertyOf want{probe, Intern(kNetFrameExtents)};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool got = false;
  for (;;) {
    XEvent event;
    if (XCheckIfEvent(fl_display, &event, IsPropertyNotify, reinterpret_cast<XPointer>(&want))) {
      got = FrameExtents(probe, left, right, top, bottom);
      if (got) break;
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    pollfd fd{ConnectionNumber(fl_display), POLLIN, 0};
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    poll(&fd, 1, static_cast<int>(rest.count()) + 1);
  }
  XDestroyWindow(fl_display, probe);
  return got;
}

}  // namespace x11
}  // namespace widgets
