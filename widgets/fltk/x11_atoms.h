// The atoms FLTK 1.3 interns as it opens the display, asked for ahead in
// one request. Header-only, so that the benchmark's bare FLTK program does
// exactly what the programs do.
#pragma once

#include <X11/Xlib.h>

namespace widgets {
namespace x11 {

// fl_open_display interns each of these with a round trip of its own; one
// XInternAtoms on the display before it is handed to FLTK fills Xlib's atom
// cache, and FLTK's calls are then answered without the server (the first
// frame's figures are in bench/README.md).
inline void InternToolkitAtoms(Display* display) {
  const char* names[] = {"WM_DELETE_WINDOW",
                         "WM_PROTOCOLS",
                         "_MOTIF_WM_HINTS",
                         "TARGETS",
                         "CLIPBOARD",
                         "TIMESTAMP",
                         "PRIMARY_TIMESTAMP",
                         "CLIPBOARD_TIMESTAMP",
                         "XdndAware",
                         "XdndSelection",
                         "XdndEnter",
                         "XdndTypeList",
                         "XdndPosition",
                         "XdndLeave",
                         "XdndDrop",
                         "XdndStatus",
                         "XdndActionCopy",
                         "XdndFinished",
                         "text/uri-list",
                         "text/plain;charset=UTF-8",
                         "text/plain;charset=utf-8",
                         "text/plain",
                         "TEXT",
                         "COMPOUND_TEXT",
                         "UTF8_STRING",
                         "image/bmp",
                         "image/png",
                         "INCR",
                         "_NET_WM_PID",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON_NAME",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN",
                         "_NET_WM_FULLSCREEN_MONITORS",
                         "_NET_WORKAREA",
                         "_NET_WM_ICON",
                         "_NET_ACTIVE_WINDOW"};
  constexpr int kCount = sizeof names / sizeof names[0];
  Atom atoms[kCount];
  XInternAtoms(display, const_cast<char**>(names), kCount, False, atoms);
}

}  // namespace x11
}  // namespace widgets
