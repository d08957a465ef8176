// The status module against a real dbus-daemon of the test's own: what it
// reports as org.a11y.Status changes, as the accessibility bus's launcher
// comes and goes, as the bus itself goes, and for what a bus or another
// client can send that libdbus lets through. The module is the one the
// programs load, opened as they open it.
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "x11_a11y_status.h"

namespace {

using widgets::StatusListener;
using widgets::StatusWatch;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A session bus of the test's own.
class Daemon {
 public:
  Daemon() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 3);
      // Its own output would keep the test's open after the test.
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
             "--address=unix:tmpdir=/tmp", "--print-address=3", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    char buffer[512];
    std::string line;
    ssize_t n = 0;
    while (line.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
      line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    address_ = line.substr(0, line.find('\n'));
  }
  ~Daemon() { Stop(); }
  // Gone at once, as a crashed bus goes: no last word to anyone.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

// One client of the bus: the accessibility bus's launcher (it owns
// org.a11y.Bus and answers for org.a11y.Status), or another program.
class Client {
 public:
  // What GetAll answers: writes the reply's body, or returns an error name.
  using Answer = std::function<const char*(DBusMessageIter&)>;

  explicit Client(const std::string& address) {
    connection_ = dbus_connection_open_private(address.c_str(), nullptr);
    if (connection_ == nullptr || !dbus_bus_register(connection_, nullptr)) return;
    dbus_connection_add_filter(connection_, Filter, this, nullptr);
  }
  ~Client() {
    if (connection_ == nullptr) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }

  // Takes org.a11y.Bus, answering GetAll with the booleans given.
  void Own(std::map<std::string, bool> status) {
    status_ = std::move(status);
    answer_ = nullptr;
    dbus_bus_request_name(connection_, "org.a11y.Bus", 0, nullptr);
    dbus_connection_flush(connection_);
  }
  // Takes it, answering GetAll as `answer` says.
  void OwnAnswering(Answer answer) {
    answer_ = std::move(answer);
    dbus_bus_request_name(connection_, "org.a11y.Bus", 0, nullptr);
    dbus_connection_flush(connection_);
  }
  void Release() {
    dbus_bus_release_name(connection_, "org.a11y.Bus", nullptr);
    dbus_connection_flush(connection_);
  }

  // PropertiesChanged for `interface` with one property, sent to
  // `destination` (nullptr: to whoever listens), a boolean or a string.
  void Signal(const char* interface, const char* key, bool on, const char* destination = nullptr,
              const char* invalidated = nullptr, bool as_string = false) {
    if (interface == std::string("org.a11y.Status") && !as_string) status_[key] = on;
    DBusMessage* m = dbus_message_new_signal("/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                             "PropertiesChanged");
    if (destination != nullptr) dbus_message_set_destination(m, destination);
    DBusMessageIter args, dict, list;
    dbus_message_iter_init_append(m, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    if (invalidated == nullptr) {
      if (as_string) {
        AppendString(dict, key, on ? "true" : "false");
      } else {
        AppendBool(dict, key, on);
      }
    }
    dbus_message_iter_close_container(&args, &dict);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
    if (invalidated != nullptr)
      dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &invalidated);
    dbus_message_iter_close_container(&args, &list);
    dbus_connection_send(connection_, m, nullptr);
    dbus_message_unref(m);
    dbus_connection_flush(connection_);
  }
  // Sets a value without telling anyone.
  void Quietly(const char* key, bool on) { status_[key] = on; }

  // Every other client's unique name.
  std::vector<std::string> Others() {
    std::vector<std::string> names;
    DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListNames");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, m, 5000, nullptr);
    dbus_message_unref(m);
    if (reply == nullptr) return names;
    char** list = nullptr;
    int count = 0;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, &count,
                              DBUS_TYPE_INVALID)) {
      for (int i = 0; i < count; ++i) {
        if (list[i][0] == ':' && dbus_bus_get_unique_name(connection_) != std::string(list[i])) {
          names.push_back(list[i]);
        }
      }
      dbus_free_string_array(list);
    }
    dbus_message_unref(reply);
    return names;
  }

  void Pump() {
    if (connection_ != nullptr) dbus_connection_read_write_dispatch(connection_, 0);
  }
  int Fd() const {
    int fd = -1;
    if (connection_ != nullptr) dbus_connection_get_unix_fd(connection_, &fd);
    return fd;
  }

 private:
  static void AppendBool(DBusMessageIter& dict, const char* key, bool on) {
    DBusMessageIter entry, value;
    const dbus_bool_t b = on ? TRUE : FALSE;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &value);
    dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &b);
    dbus_message_iter_close_container(&entry, &value);
    dbus_message_iter_close_container(&dict, &entry);
  }

 public:
  static void AppendString(DBusMessageIter& dict, const char* key, const char* text) {
    DBusMessageIter entry, value;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
    dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&entry, &value);
    dbus_message_iter_close_container(&dict, &entry);
  }

 private:
  static DBusHandlerResult Filter(DBusConnection* c, DBusMessage* m, void* self) {
    auto& me = *static_cast<Client*>(self);
    if (!dbus_message_is_method_call(m, "org.freedesktop.DBus.Properties", "GetAll")) {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    DBusMessage* reply = dbus_message_new_method_return(m);
    DBusMessageIter args;
    dbus_message_iter_init_append(reply, &args);
    const char* error = nullptr;
    if (me.answer_) {
      error = me.answer_(args);
    } else {
      DBusMessageIter dict;
      dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
      for (const auto& [key, on] : me.status_) AppendBool(dict, key.c_str(), on);
      dbus_message_iter_close_container(&args, &dict);
    }
    if (error != nullptr) {
      dbus_message_unref(reply);
      reply = dbus_message_new_error(m, error, "refused");
    }
    dbus_connection_send(c, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  DBusConnection* connection_ = nullptr;
  std::map<std::string, bool> status_;
  Answer answer_;
};

// The program's side: FLTK's loop, played with poll.
class Host final : public StatusListener {
 public:
  Host() {
    void* module = dlopen(STATUS_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) {
      start_ = reinterpret_cast<decltype(start_)>(dlsym(module, "FractionsStatusWatch"));
    }
  }
  ~Host() { watch_.reset(); }  // it unwatches its descriptors as it goes

  bool Watch(const std::string& address) {
    if (start_ == nullptr) return false;
    watch_.reset(start_(this, address.c_str()));
    return watch_ != nullptr;
  }

  void WatchFd(int fd, bool read, bool write, bool) override {
    fds_[fd] = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
  }
  void UnwatchFd(int fd) override { fds_.erase(fd); }
  void SetTimer(int milliseconds) override {
    due_ = milliseconds < 0 ? -1 : Now() + milliseconds / 1000.0;
  }
  void StatusChanged(bool on) override { said.push_back(on); }

  // Runs the loop for `seconds`, or until `done` holds; the clients on the
  // bus are served meanwhile.
  bool RunUntil(const std::function<bool()>& done, double seconds,
                const std::vector<Client*>& clients = {}) {
    const double end = Now() + seconds;
    while (!done() && Now() < end) {
      std::vector<pollfd> p;
      for (const auto& [fd, events] : fds_) p.push_back({fd, events, 0});
      for (Client* c : clients) {
        if (c->Fd() >= 0) p.push_back({c->Fd(), POLLIN, 0});
      }
      poll(p.data(), p.size(), 10);
      for (Client* c : clients) c->Pump();
      bool ready = due_ >= 0 && Now() >= due_;
      for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i].revents != 0 && fds_.count(p[i].fd) != 0) ready = true;
      }
      if (ready && watch_) watch_->Dispatch();
    }
    return done();
  }
  void Settle(const std::vector<Client*>& clients, double seconds = 0.5) {
    RunUntil([] { return false; }, seconds, clients);
  }
  std::size_t Watched() const { return fds_.size(); }

  std::vector<bool> said;

 private:
  StatusWatch* (*start_)(StatusListener*, const char*) = nullptr;
  std::unique_ptr<StatusWatch> watch_;
  std::map<int, short> fds_;
  double due_ = -1;
};

using Said = std::vector<bool>;

TEST(StatusWatch, FollowsTheSwitch) {
  Daemon bus;
  ASSERT_FALSE(bus.address().empty());
  Client launcher(bus.address());
  launcher.Own({{"IsEnabled", false}, {"ScreenReaderEnabled", false}});
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  host.Settle({&launcher});
  EXPECT_EQ(host.said, Said{}) << "nothing is on yet";
  launcher.Signal("org.a11y.Status", "IsEnabled", true);
  EXPECT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher}));
  // ScreenReaderEnabled as well: still on, and not told again.
  launcher.Signal("org.a11y.Status", "ScreenReaderEnabled", true);
  launcher.Signal("org.a11y.Status", "IsEnabled", false);
  host.Settle({&launcher});
  EXPECT_EQ(host.said, Said{true});
  launcher.Signal("org.a11y.Status", "ScreenReaderEnabled", false);
  EXPECT_TRUE(host.RunUntil([&] { return host.said == (Said{true, false}); }, 5, {&launcher}));
}

TEST(StatusWatch, OnFromTheStart) {
  Daemon bus;
  Client launcher(bus.address());
  launcher.Own({{"IsEnabled", true}});
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  EXPECT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher}));
}

TEST(StatusWatch, LauncherAfterTheProgramAndGoneAgain) {
  Daemon bus;
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  host.Settle({});
  EXPECT_EQ(host.said, Said{});
  {
    Client launcher(bus.address());
    launcher.Own({{"IsEnabled", true}});
    EXPECT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher}))
        << "a launcher started after the program is followed";
    launcher.Release();
    EXPECT_TRUE(host.RunUntil(
        [&] {
          return host.said == (Said{true, false});
        },
        5, {&launcher}))
        << "a launcher that gives up its name takes the switch with it";
  }
  // One that starts again is asked again.
  Client again(bus.address());
  again.Own({{"ScreenReaderEnabled", true}});
  EXPECT_TRUE(host.RunUntil([&] { return host.said == (Said{true, false, true}); }, 5, {&again}));
}

TEST(StatusWatch, InvalidatedPropertyIsAskedFor) {
  Daemon bus;
  Client launcher(bus.address());
  launcher.Own({{"IsEnabled", false}});
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  host.Settle({&launcher});
  launcher.Quietly("IsEnabled", true);
  launcher.Signal("org.a11y.Status", "IsEnabled", true, nullptr, "IsEnabled");
  EXPECT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher}));
}

TEST(StatusWatch, TheBusGoing) {
  Daemon bus;
  Client launcher(bus.address());
  launcher.Own({{"IsEnabled", true}});
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  ASSERT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher}));
  bus.Stop();
  // The connection is closed and nothing more is watched; the switch stays
  // as it was (the bridge, if running, has a bus of its own).
  EXPECT_TRUE(host.RunUntil([&] { return host.Watched() == 0; }, 5));
  EXPECT_EQ(host.said, Said{true});
}

TEST(StatusWatch, NoBusAtAll) {
  Host host;
  EXPECT_FALSE(host.Watch("unix:path=/nonexistent/bus"));
  EXPECT_FALSE(host.Watch("not an address"));
}

// What libdbus itself lets through: well-formed messages with the wrong
// meaning. None of them may turn the switch on.
TEST(StatusWatch, WhatIsNotBelieved) {
  struct Row {
    const char* name;
    Client::Answer answer;
  };
  const Row rows[] = {
      {"IsEnabled as a string",
       [](DBusMessageIter& args) -> const char* {
         DBusMessageIter dict;
         dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
         Client::AppendString(dict, "IsEnabled", "true");
         dbus_message_iter_close_container(&args, &dict);
         return nullptr;
       }},
      {"IsEnabled as a number",
       [](DBusMessageIter& args) -> const char* {
         DBusMessageIter dict, entry, value;
         const char* key = "IsEnabled";
         const dbus_uint32_t one = 1;
         dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
         dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &value);
         dbus_message_iter_append_basic(&value, DBUS_TYPE_UINT32, &one);
         dbus_message_iter_close_container(&entry, &value);
         dbus_message_iter_close_container(&dict, &entry);
         dbus_message_iter_close_container(&args, &dict);
         return nullptr;
       }},
      {"a string instead of the dictionary",
       [](DBusMessageIter& args) -> const char* {
         const char* text = "IsEnabled";
         dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
         return nullptr;
       }},
      {"an empty reply", [](DBusMessageIter&) -> const char* { return nullptr; }},
      {"an error", [](DBusMessageIter&) -> const char* { return "org.example.Refused"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Daemon bus;
    Client launcher(bus.address());
    launcher.OwnAnswering(row.answer);
    Host host;
    ASSERT_TRUE(host.Watch(bus.address()));
    host.Settle({&launcher});
    EXPECT_EQ(host.said, Said{});
  }
}

TEST(StatusWatch, OnlyTheLauncherIsBelieved) {
  Daemon bus;
  Client launcher(bus.address());
  launcher.Own({{"IsEnabled", false}});
  Client other(bus.address());
  Host host;
  ASSERT_TRUE(host.Watch(bus.address()));
  host.Settle({&launcher, &other});
  // Another client says it, to everyone and to each client by name.
  other.Signal("org.a11y.Status", "IsEnabled", true);
  for (const std::string& name : other.Others()) {
    other.Signal("org.a11y.Status", "IsEnabled", true, name.c_str());
  }
  // The launcher itself, about another interface, or with a string.
  launcher.Signal("org.example.Other", "IsEnabled", true);
  launcher.Signal("org.a11y.Status", "IsEnabled", true, nullptr, nullptr, /*as_string=*/true);
  host.Settle({&launcher, &other});
  EXPECT_EQ(host.said, Said{});
  launcher.Signal("org.a11y.Status", "IsEnabled", true);
  EXPECT_TRUE(host.RunUntil([&] { return host.said == Said{true}; }, 5, {&launcher, &other}));
}

// A "bus" that sends bytes without end and never a line: the watch keeps
// answering, its memory does not grow with what is sent, and it gives the
// connection up.
TEST(StatusWatch, EndlessBytesBeforeAuthentication) {
  char dir[] = "/tmp/fake-bus-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/socket";
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(server, 1), 0);
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::thread flood([&] {
    const int c = accept(server, nullptr, nullptr);
    if (c < 0) return;
    const std::string junk(65536, 'x');
    while (!stop) {
      const ssize_t n = send(c, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += n;
      if (n < 0 && errno != EAGAIN) break;
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(c);
  });
  const auto resident = [] {
    long pages = 0, rss = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
      if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
      std::fclose(f);
    }
    return rss * sysconf(_SC_PAGESIZE);
  };
  Host host;
  const long before = resident();
  ASSERT_TRUE(host.Watch("unix:path=" + path));
  // Each round of the loop returns, so the test's loop goes on.
  const double end = Now() + 3;
  bool gave_up = false;
  while (Now() < end && !gave_up) {
    host.RunUntil([] { return false; }, 0.05);
    gave_up = host.Watched() == 0;
  }
  stop = true;
  flood.join();
  close(server);
  unlink(path.c_str());
  rmdir(dir);
  EXPECT_TRUE(gave_up) << "still reading after " << sent << " bytes";
  EXPECT_LT(resident() - before, 16L << 20) << sent << " bytes sent";
  EXPECT_EQ(host.said, Said{});
}

}  // namespace
