// EWMH and Motif window-manager hints over Xlib.
#include "x11_window.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "resources.h"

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
  kNetWmStateMaximizedVert,
  kNetWmStateMaximizedHorz,
  kNetWmStateFullscreen,
  // This entry sizes kAtomNames and g_atoms, so it stays last. A new id goes above it, with its
  // name at the same position in kAtomNames; a missing name would leave a null pointer at the
  // table's end.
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
                                      "_NET_SUPPORTED",
                                      "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ",
                                      "_NET_WM_STATE_FULLSCREEN"};

// Indexed by AtomId. None, the zero these start with, means not interned yet.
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
  // Appending keeps states already in the property, where replacing would drop them. Format 32
  // means an array of C longs to Xlib, even where long has 64 bits, so an Atom can be passed as it
  // is.
  XChangeProperty(fl_display, window, Intern(kNetWmState), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&above), 1);
}

static void SendState(unsigned long window, long action, Atom first, Atom second) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern(kNetWmState);
  e.xclient.format = 32;
  e.xclient.data.l[0] = action;  // _NET_WM_STATE_REMOVE 0, _ADD 1
  e.xclient.data.l[1] = static_cast<long>(first);
  e.xclient.data.l[2] = static_cast<long>(second);
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
}

void SetAbove(unsigned long window, bool on) {
  if (fl_display == nullptr || window == 0) return;
  SendState(window, on ? 1 : 0, Intern(kNetWmStateAbove), None);
}

void RefuseSizeStates(unsigned long window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, window, Intern(kNetWmState), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &rest, &data) != Success) {
    return;
  }
  bool maximised = false, full_screen = false;
  if (type == XA_ATOM && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      const Atom a = static_cast<Atom>(v[i]);
      maximised = maximised || a == Intern(kNetWmStateMaximizedVert) ||
                  a == Intern(kNetWmStateMaximizedHorz);
      full_screen = full_screen || a == Intern(kNetWmStateFullscreen);
    }
  }
  if (data != nullptr) XFree(data);
  if (maximised) {
    SendState(window, 0, Intern(kNetWmStateMaximizedVert), Intern(kNetWmStateMaximizedHorz));
  }
  if (full_screen) SendState(window, 0, Intern(kNetWmStateFullscreen), None);
}

void SetDialogFrame(unsigned long window) {
  if (fl_display == nullptr || window == 0) return;
  // Motif hints: flags, functions, decorations, input mode, status.
  constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
  constexpr long kFuncMove = 1L << 2, kFuncClose = 1L << 5;
  constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;
  // The first value says which of the others count: 1 | 2 = 3, functions and decorations.
  // Functions are 4 | 32 = 36, move and close, so resizing, minimising and maximising are left
  // out; decorations are 2 | 8 | 16 = 26.
  long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  const Atom motif = Intern(kMotifWmHints);
  // The property's type is the same atom as its name, as Motif defines it.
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
  // Replacing changes the type along with the text, so this has to come after FLTK has written the
  // title, and again whenever FLTK rewrites it.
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
  // Offset and length count 32-bit units, so 4 covers the whole property.
  const int status = XGetWindowProperty(fl_display, window, Intern(kNetFrameExtents), 0, 4, False,
                                        XA_CARDINAL, &type, &format, &count, &rest, &data);
  // A window without the property still gives Success, but with type None, so the status alone
  // proves nothing.
  const bool ok = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
  if (ok) {
    // Xlib hands out format 32 data as longs, in the order left, right, top, bottom; reading it as
    // int would go wrong where long has 64 bits.
    const long* v = reinterpret_cast<const long*>(data);
    left = static_cast<int>(v[0]);
    right = static_cast<int>(v[1]);
    top = static_cast<int>(v[2]);
    bottom = static_cast<int>(v[3]);
  }
  if (data != nullptr) XFree(data);
  return ok;
}

void ClientOrigin(unsigned long window, int& x, int& y) {
  Window child = 0;
  XTranslateCoordinates(fl_display, window, RootWindow(fl_display, fl_screen), 0, 0, &x, &y,
                        &child);
}

void MoveFrame(unsigned long window, int x, int y, int width, int height) {
  if (fl_display == nullptr || window == 0) return;
  // North-west gravity names the frame's corner, whatever gravity the
  // window's own hints carry. The size goes with it: a manager that is
  // given only the corner may size the frame anew around the client.
  constexpr long kNorthWest = 1, kSetX = 1L << 8, kSetY = 1L << 9, kSetWidth = 1L << 10,
                 kSetHeight = 1L << 11, kFromApplication = 1L << 12;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern(kNetMoveResizeWindow);
  e.xclient.format = 32;
  e.xclient.data.l[0] = kNorthWest | kSetX | kSetY | kSetWidth | kSetHeight | kFromApplication;
  e.xclient.data.l[1] = x;
  e.xclient.data.l[2] = y;
  e.xclient.data.l[3] = width;
  e.xclient.data.l[4] = height;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
}

// Unlike its neighbours this has no null check: the display must be open.
void DesktopSize(int& width, int& height) {
  width = DisplayWidth(fl_display, fl_screen);
  height = DisplayHeight(fl_display, fl_screen);
}

void SetTransientFor(unsigned long window, unsigned long owner) {
  if (fl_display == nullptr || window == 0 || owner == 0) return;
  XSetTransientForHint(fl_display, window, owner);
}

namespace {

// A property of the root window as a list of 32-bit values.
bool RootLongs(Atom property, Atom type, std::vector<long>& out) {
  out.clear();
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  // Reads at most 4096 values; whatever a longer list holds beyond them is not fetched.
  const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0,
                                        4096, False, type, &actual, &format, &count, &rest, &data);
  const bool ok = status == Success && actual == type && format == 32;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data);
    // Copied before XFree releases the buffer. A property that exists but is empty gives true and
    // an empty list.
    out.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return ok;
}

}  // namespace

bool WindowManagerRunning() {
  if (fl_display == nullptr) return false;
  std::vector<long> check;
  return RootLongs(Intern(kNetSupportingWmCheck), XA_WINDOW, check) && check.size() == 1;
}

unsigned long RequestFrameExtents(int width, int height) {
  if (fl_display == nullptr) return 0;
  std::vector<long> supported;
  if (!RootLongs(Intern(kNetSupported), XA_ATOM, supported)) return 0;
  const Atom request = Intern(kNetRequestFrameExtents);
  bool answers = false;
  for (long a : supported) answers = answers || static_cast<Atom>(a) == request;
  if (!answers) return 0;
  // The frame depends on the decorations and the window type only, so an
  // unmapped stand-in with the same hints gets the frame the window will get.
  const Window probe = XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), 0, 0,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, 0, nullptr);
  SetDialogFrame(probe);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
  return probe;
}

void DestroyWindow(unsigned long window) {
  if (fl_display != nullptr && window != 0) XDestroyWindow(fl_display, window);
}

unsigned long FrameExtentsAtom() {
  return Intern(kNetFrameExtents);
}

unsigned long WindowStateAtom() {
  return Intern(kNetWmState);
}

// FLTK copies the pictures it is given.
void SetProgramIcons(Fl_Window& window) {
  const IconList list = WindowIcons();
  std::vector<std::vector<unsigned char>> rgba(list.count);
  std::vector<std::unique_ptr<Fl_RGB_Image>> images;
  std::vector<const Fl_RGB_Image*> pointers;
  for (std::size_t i = 0; i < list.count; ++i) {
    const IconPicture& p = list.pictures[i];
    for (int k = 0; k < p.size * p.size; ++k) {
      const std::uint32_t argb = p.argb[k];
      rgba[i].insert(rgba[i].end(),
                     {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                      static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)});
    }
    images.push_back(std::make_unique<Fl_RGB_Image>(rgba[i].data(), p.size, p.size, 4));
    pointers.push_back(images.back().get());
  }
  window.icons(pointers.data(), static_cast<int>(pointers.size()));
}

}  // namespace x11
}  // namespace widgets
