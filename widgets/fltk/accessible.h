// Between the program and its ATK module (fractions-atk.so, accessible.cpp),
// which puts the windows' AccessibleTrees on AT-SPI through the atk-bridge.
// The program loads it only while the desktop says a reader is there
// (x11_a11y.cpp); ATK, GLib and libdbus come with it. Every call between the
// two goes through these virtual interfaces, so the module needs no symbol
// of the program and the program links none of those libraries.
#pragma once

#include <functional>
#include <string>

#include "accessibility.h"

namespace widgets {

// What the program gives a module that runs a loop of its own (GLib's, or
// libdbus's): FLTK's loop waits on the descriptors and the timer for it, and
// calls the module's Dispatch when one is ready.
class AccessibleHost {
 public:
  virtual void WatchFd(int fd, bool read, bool write, bool except) = 0;
  virtual void UnwatchFd(int fd) = 0;
  // Dispatch is called in `milliseconds` (0: as soon as the loop runs); a
  // negative time cancels it. Each call replaces the one before.
  virtual void SetTimer(int milliseconds) = 0;

 protected:
  ~AccessibleHost() = default;
};

// A key as the X server sent it, for a screen reader's key listeners.
struct AccessibleKey {
  bool press = true;  // else a release
  unsigned state = 0;
  unsigned keyval = 0;  // the keysym the key gives in that state
  unsigned keycode = 0;
  std::string text;  // what it types, else the keysym's name, as GTK gives
  unsigned long time = 0;
};

// The module's side: one application object holding the windows' trees.
class AccessibleBridge {
 public:
  virtual ~AccessibleBridge() = default;
  // Where a window's client area is on the screen, in device pixels.
  using Origin = std::function<void(int& x, int& y)>;
  // Publishes the atk-bridge on the accessibility bus. It blocks on the
  // buses as long as they take to answer, so the program calls it on a
  // thread of its own, and calls nothing else until it has returned.
  virtual bool Start() = 0;
  // `active`: whether the window has the X focus now.
  virtual void AddWindow(AccessibleTree& tree, Origin origin, bool active) = 0;
  virtual void RemoveWindow(AccessibleTree& tree) = 0;
  // The window gained or lost the X focus.
  virtual void SetActive(AccessibleTree& tree, bool active) = 0;
  virtual void Changed(AccessibleTree& tree, AccessibleTree::Node node,
                       AccessibleTree::Change change) = 0;
  // Hands a key to the reader's listeners first; true when one took it.
  virtual bool Key(const AccessibleKey& key) = 0;
  // Runs what GLib has pending and tells the host what to wait on next.
  virtual void Dispatch() = 0;
};

}  // namespace widgets

// The module's one entry point: the bridge for an application named `name`,
// not yet started; nullptr when ATK cannot make it.
extern "C" widgets::AccessibleBridge* FractionsAtkBridge(widgets::AccessibleHost* host,
                                                         const char* name);
