// The few window-manager requests FLTK 1.3 has no call for (EWMH and Motif
// hints). Kept apart so another back end can replace them.
#pragma once

#include <functional>

typedef struct _XDisplay Display;

namespace widgets {
namespace x11 {

// Whether a window manager has announced itself on the root window.
bool WindowManagerRunning();

// What decides the frame a window manager gives a window.
struct FrameHints {
  int width = 1, height = 1;
  bool dialog_frame = true;
};
// Asks the window manager for the frame it will give a window with these
// hints, before any window is mapped (EWMH _NET_REQUEST_FRAME_EXTENTS), and
// waits up to `timeout_ms` for the answer, running `meanwhile` (if any)
// once the request is on its way. False if the running manager does not
// offer the request or does not answer in time.
bool FrameExtentsBeforeMapping(const FrameHints& hints, int timeout_ms, int& left, int& right,
                               int& top, int& bottom,
                               const std::function<void()>& meanwhile = nullptr);

// The state a window manager reads when it takes the window on.
void SetInitialAbove(unsigned long window);
// The EWMH request for a window that is already managed.
void SetAbove(unsigned long window, bool on);
// A dialog frame: title, border and close box; moving and closing only.
void SetDialogFrame(unsigned long window);
// WM_NAME as UTF-8 too: FLTK writes it as a Latin-1 string, which garbles a
// Russian title for anything that reads only WM_NAME.
void SetUtf8Name(unsigned long window, const char* name);
// Frame extents the window manager has set; false if none (yet).
bool FrameExtents(unsigned long window, int& left, int& right, int& top, int& bottom);
// Moves the window so that its frame's top-left corner is at (x, y).
void MoveFrame(unsigned long window, int x, int y);
// Size of the whole desktop: the root window spans every monitor.
void DesktopSize(int& width, int& height);
// Keeps a window above its owner while both are shown.
void SetTransientFor(unsigned long window, unsigned long owner);

}  // namespace x11
}  // namespace widgets
