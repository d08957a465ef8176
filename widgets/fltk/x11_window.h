// The few window-manager requests FLTK 1.3 has no call for (EWMH and Motif
// hints). Kept apart so another back end can replace them.
#pragma once

typedef struct _XDisplay Display;
class Fl_Window;

namespace widgets {
namespace x11 {

// Whether a window manager has announced itself on the root window.
bool WindowManagerRunning();

// An unmapped stand-in with a dialog frame's hints, for which the window
// manager is asked the frame it will give (EWMH _NET_REQUEST_FRAME_EXTENTS);
// the answer is not waited for. 0 if the manager offers no such request.
unsigned long RequestFrameExtents(int width, int height);
void DestroyWindow(unsigned long window);

// The atoms of the properties the form follows.
unsigned long FrameExtentsAtom();
unsigned long WindowStateAtom();

// The state a window manager reads when it takes the window on.
void SetInitialAbove(unsigned long window);
// The EWMH request for a window that is already managed.
void SetAbove(unsigned long window, bool on);
// Asks the window manager to take back a maximised or full-screen state.
void RefuseSizeStates(unsigned long window);
// A dialog frame: title, border and close box; moving and closing only.
void SetDialogFrame(unsigned long window);
// WM_NAME as UTF-8 too: FLTK writes it as a Latin-1 string, which garbles a
// Russian title for anything that reads only WM_NAME.
void SetUtf8Name(unsigned long window, const char* name);
// The program's icon at every size it has (_NET_WM_ICON).
void SetProgramIcons(Fl_Window& window);
// Frame extents the window manager has set; false if none (yet).
bool FrameExtents(unsigned long window, int& left, int& right, int& top, int& bottom);
// Where the window's client area is on the screen, as the server has it.
void ClientOrigin(unsigned long window, int& x, int& y);
// Moves the window so that its frame's top-left corner is at (x, y), its
// client area keeping this size.
void MoveFrame(unsigned long window, int x, int y, int width, int height);
// Size of the whole desktop: the root window spans every monitor.
void DesktopSize(int& width, int& height);
// Keeps a window above its owner while both are shown.
void SetTransientFor(unsigned long window, unsigned long owner);

}  // namespace x11
}  // namespace widgets
