// Accessibility on X11: the program watches the session bus's
// org.a11y.Status and, while it says a reader is there, loads its ATK module
// (fractions-atk.so, next to the program or in ../lib/fractions-drill/modules),
// which puts the windows' AccessibleTrees on AT-SPI through the atk-bridge. The
// module brings ATK, GLib and libdbus along; the program alone loads none of
// them. The interfaces between the two are all virtual, so the module needs
// no symbol of the program.
#pragma once

#include <functional>

#include "accessibility.h"

namespace widgets {

class ErrorBox;
class Form;

namespace accessible {

// The form's first frame is on the screen: the status watch starts (once).
void FirstFrameShown(Form& form);
// The program's own error box, while it is open, is a window of the tree.
void ErrorBoxShown(ErrorBox& box);
void ErrorBoxHidden(ErrorBox& box);
// A form going away leaves the tree; at exit the bridge is stopped first.
void FormClosing(Form& form);
void Shutdown();

}  // namespace accessible

// What the program gives the module: where to watch GLib's descriptors
// (FLTK's own loop waits on them).
class AccessibleHost {
 public:
  virtual void WatchFd(int fd, bool read, bool write, bool except) = 0;
  virtual void UnwatchFd(int fd) = 0;

 protected:
  ~AccessibleHost() = default;
};

// The module's side: one application object holding the windows' trees.
class AccessibleBridge {
 public:
  virtual ~AccessibleBridge() = default;
  // Where a window's client area is on the screen, in device pixels.
  using Origin = std::function<void(int& x, int& y)>;
  // `active` tells whether the window has the keyboard focus of the desktop.
  virtual void AddWindow(AccessibleTree& tree, Origin origin, std::function<bool()> active) = 0;
  virtual void RemoveWindow(AccessibleTree& tree) = 0;
  virtual void Changed(AccessibleTree& tree, AccessibleTree::Node node,
                       AccessibleTree::Change change) = 0;
  // Runs what GLib has pending and watches the descriptors it waits on.
  virtual void Dispatch() = 0;
};

}  // namespace widgets

// The module's one entry point: starts the atk-bridge for an application
// named `name`; nullptr when it cannot.
extern "C" widgets::AccessibleBridge* FractionsAtkStart(widgets::AccessibleHost* host,
                                                        const char* name);
