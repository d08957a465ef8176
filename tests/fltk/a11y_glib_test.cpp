// The ATK module's share of FLTK's loop, as the programs load it: GLib's
// timeouts come when GLib asks for them, not with the next X event, and
// what is ready is run without a cap on how much.
#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "accessible.h"

namespace {

using widgets::AccessibleBridge;
using widgets::AccessibleHost;

class Host final : public AccessibleHost {
 public:
  void WatchFd(int fd, bool read, bool write, bool) override { fds[fd] = read || write; }
  void UnwatchFd(int fd) override { fds.erase(fd); }
  void SetTimer(int milliseconds) override { timer = milliseconds; }
  std::map<int, bool> fds;
  int timer = -2;  // never set
};

std::unique_ptr<AccessibleBridge> Bridge(Host& host) {
  void* module = dlopen(ATK_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  const auto make = reinterpret_cast<AccessibleBridge* (*)(AccessibleHost*, const char*)>(
      dlsym(module, "FractionsAtkBridge"));
  return std::unique_ptr<AccessibleBridge>(make != nullptr ? make(&host, "test") : nullptr);
}

TEST(AtkModuleLoop, TheTimerIsGlibsNextTimeout) {
  Host host;
  std::unique_ptr<AccessibleBridge> bridge = Bridge(host);
  ASSERT_NE(bridge, nullptr);
  bool fired = false;
  const guint id = g_timeout_add(
      300,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  bridge->Dispatch();
  EXPECT_FALSE(fired);
  EXPECT_GT(host.timer, 0);
  EXPECT_LE(host.timer, 300);
  // When the host's timer comes, so does GLib's timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(host.timer + 5));
  bridge->Dispatch();
  EXPECT_TRUE(fired);
  EXPECT_EQ(host.timer, -1) << "nothing more to wait for";
  if (!fired) g_source_remove(id);
}

TEST(AtkModuleLoop, WhatIsReadyRunsWithoutACap) {
  Host host;
  std::unique_ptr<AccessibleBridge> bridge = Bridge(host);
  ASSERT_NE(bridge, nullptr);
  constexpr int kSources = 5000;
  int ran = 0;
  for (int i = 0; i < kSources; ++i) {
    g_idle_add(
        [](gpointer data) -> gboolean {
          ++*static_cast<int*>(data);
          return G_SOURCE_REMOVE;
        },
        &ran);
  }
  // One that comes back each time: the loop is asked to come back at once,
  // and the program's own events go between the rounds.
  int again = 0;
  const guint repeating = g_idle_add(
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
      },
      &again);
  bridge->Dispatch();
  EXPECT_EQ(ran, kSources);
  EXPECT_EQ(host.timer, 0);
  bridge->Dispatch();
  EXPECT_EQ(again, 2);
  g_source_remove(repeating);
  bridge->Dispatch();
  EXPECT_EQ(host.timer, -1);
}

}  // namespace
