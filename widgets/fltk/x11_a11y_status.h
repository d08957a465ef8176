// The desktop's accessibility switch: org.a11y.Status on the session bus, as
// Qt follows it, read through libdbus in a module of its own
// (fractions-a11y-status.so, loaded after the first frame), so that a start
// with no reader maps no D-Bus library before the window is up. Nothing in
// it waits on the bus: the connection, the questions and the answers all
// go through the host's loop.
#pragma once

#include "accessible.h"

namespace widgets {

class StatusListener : public AccessibleHost {
 public:
  // A reader is there (org.a11y.Status says IsEnabled or
  // ScreenReaderEnabled), or no longer is; told only when that changes.
  virtual void StatusChanged(bool on) = 0;

 protected:
  ~StatusListener() = default;
};

class StatusWatch {
 public:
  virtual ~StatusWatch() = default;
  // Reads what the bus has sent and answers it.
  virtual void Dispatch() = 0;
};

}  // namespace widgets

// Watches the bus at `address` (a D-Bus address, as in
// DBUS_SESSION_BUS_ADDRESS); nullptr when it cannot be reached at all.
extern "C" widgets::StatusWatch* FractionsStatusWatch(widgets::StatusListener* listener,
                                                      const char* address);
