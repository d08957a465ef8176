// The status watch (fractions-a11y-status.so): org.a11y.Status through
// libdbus on a private connection whose descriptors and timers the host's
// loop waits on. It asks once and then follows the answer: the properties
// changing, and org.a11y.Bus going and coming (a launcher started after the
// program). Only the bus daemon and the name's owner are believed. It uses
// no part of the C++ library that is not in its headers: linked in, the
// library's code would be most of the module's pages.
#include "x11_a11y_status.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace widgets {
namespace {

constexpr char kBusName[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kDaemon[] = "org.freedesktop.DBus";

// A few of each: libdbus keeps a read and a write watch on its one socket
// and a timeout for each call waiting for its reply.
constexpr int kMaxWatches = 8;
constexpr int kMaxTimers = 16;

class Watch final : public StatusWatch {
 public:
  static void* operator new(std::size_t size) { return std::malloc(size); }
  static void operator delete(void* p) { std::free(p); }

  Watch(StatusListener* listener, DBusConnection* connection)
      : listener_(listener), connection_(connection) {}

  ~Watch() override {
    if (connection_ == nullptr) return;
    dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < watch_count_; ++i)
      listener_->UnwatchFd(dbus_watch_get_unix_fd(watches_[i]));
    listener_->SetTimer(-1);
    Close();
  }

  bool Begin() {
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    if (!dbus_connection_set_watch_functions(connection_, AddWatch, RemoveWatch, ToggleWatch, this,
                                             nullptr) ||
        !dbus_connection_set_timeout_functions(connection_, AddTimeout, RemoveTimeout,
                                               ToggleTimeout, this, nullptr) ||
        !dbus_connection_add_filter(connection_, Filter, this, nullptr)) {
      return false;
    }
    // The bus takes Hello first, then the rest in order: all of it is
    // queued now and written as the socket takes it.
    Call(kDaemon, "/org/freedesktop/DBus", kDaemon, "Hello", nullptr, nullptr);
    for (const char* rule :
         {"type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
          "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
          "arg0='org.a11y.Status'",
          "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.a11y.Bus'"}) {
      Call(kDaemon, "/org/freedesktop/DBus", kDaemon, "AddMatch", rule, nullptr);
    }
    Ask();
    return true;
  }

  void Dispatch() override {
    if (connection_ == nullptr) return;
    pollfd fds[kMaxWatches];
    DBusWatch* enabled[kMaxWatches];
    int count = 0;
    for (int i = 0; i < watch_count_; ++i) {
      DBusWatch* w = watches_[i];
      if (!dbus_watch_get_enabled(w)) continue;
      const unsigned flags = dbus_watch_get_flags(w);
      fds[count] = {dbus_watch_get_unix_fd(w),
                    static_cast<short>(((flags & DBUS_WATCH_READABLE) != 0 ? POLLIN : 0) |
                                       ((flags & DBUS_WATCH_WRITABLE) != 0 ? POLLOUT : 0)),
                    0};
      enabled[count++] = w;
    }
    if (count > 0) poll(fds, static_cast<nfds_t>(count), 0);
    for (int i = 0; i < count; ++i) {
      unsigned flags = 0;
      if ((fds[i].revents & POLLIN) != 0) flags |= DBUS_WATCH_READABLE;
      if ((fds[i].revents & POLLOUT) != 0) flags |= DBUS_WATCH_WRITABLE;
      if ((fds[i].revents & POLLHUP) != 0) flags |= DBUS_WATCH_HANGUP;
      if ((fds[i].revents & POLLERR) != 0) flags |= DBUS_WATCH_ERROR;
      // A watch handled may remove others: only those still there.
      if (flags != 0 && Has(enabled[i])) dbus_watch_handle(enabled[i], flags);
    }
    const long now = Now();
    for (int i = 0; i < timer_count_; ++i) {
      Timer& t = timers_[i];
      if (dbus_timeout_get_enabled(t.timeout) && t.due <= now) {
        t.due = now + dbus_timeout_get_interval(t.timeout);
        // It may remove timers: start again from the first.
        dbus_timeout_handle(t.timeout);
        i = -1;
      }
    }
    while (connection_ != nullptr &&
           dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    if (connection_ != nullptr && !dbus_connection_get_is_connected(connection_)) Close();
    ArmTimer();
  }

 private:
  // --- The loop's part: descriptors and timers for the host --------------

  bool Has(DBusWatch* w) const {
    return std::find(watches_, watches_ + watch_count_, w) != watches_ + watch_count_;
  }
  static dbus_bool_t AddWatch(DBusWatch* w, void* self) {
    auto& me = *static_cast<Watch*>(self);
    if (me.watch_count_ == kMaxWatches) return FALSE;
    me.watches_[me.watch_count_++] = w;
    me.Rewatch(dbus_watch_get_unix_fd(w));
    return TRUE;
  }
  static void RemoveWatch(DBusWatch* w, void* self) {
    auto& me = *static_cast<Watch*>(self);
    me.watch_count_ =
        static_cast<int>(std::remove(me.watches_, me.watches_ + me.watch_count_, w) - me.watches_);
    me.Rewatch(dbus_watch_get_unix_fd(w));
  }
  static void ToggleWatch(DBusWatch* w, void* self) {
    static_cast<Watch*>(self)->Rewatch(dbus_watch_get_unix_fd(w));
  }
  // libdbus keeps a read and a write watch on the same socket: the host is
  // told what all enabled watches on a descriptor wait for.
  void Rewatch(int fd) {
    bool read = false, write = false;
    for (int i = 0; i < watch_count_; ++i) {
      DBusWatch* w = watches_[i];
      if (dbus_watch_get_unix_fd(w) != fd || !dbus_watch_get_enabled(w)) continue;
      const unsigned flags = dbus_watch_get_flags(w);
      read = read || (flags & DBUS_WATCH_READABLE) != 0;
      write = write || (flags & DBUS_WATCH_WRITABLE) != 0;
    }
    if (read || write) {
      listener_->WatchFd(fd, read, write, false);
    } else {
      listener_->UnwatchFd(fd);
    }
  }

  struct Timer {
    DBusTimeout* timeout;
    long due;
  };
  static long Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
  }
  static dbus_bool_t AddTimeout(DBusTimeout* t, void* self) {
    auto& me = *static_cast<Watch*>(self);
    if (me.timer_count_ == kMaxTimers) return FALSE;
    me.timers_[me.timer_count_++] = {t, Now() + dbus_timeout_get_interval(t)};
    me.ArmTimer();
    return TRUE;
  }
  static void RemoveTimeout(DBusTimeout* t, void* self) {
    auto& me = *static_cast<Watch*>(self);
    me.timer_count_ =
        static_cast<int>(std::remove_if(me.timers_, me.timers_ + me.timer_count_,
                                        [t](const Timer& timer) { return timer.timeout == t; }) -
                         me.timers_);
    me.ArmTimer();
  }
  static void ToggleTimeout(DBusTimeout* t, void* self) {
    auto& me = *static_cast<Watch*>(self);
    for (int i = 0; i < me.timer_count_; ++i) {
      if (me.timers_[i].timeout == t) me.timers_[i].due = Now() + dbus_timeout_get_interval(t);
    }
    me.ArmTimer();
  }
  void ArmTimer() {
    long next = -1;
    const long now = Now();
    for (int i = 0; i < timer_count_; ++i) {
      if (!dbus_timeout_get_enabled(timers_[i].timeout)) continue;
      const long in = std::max(0L, timers_[i].due - now);
      if (next < 0 || in < next) next = in;
    }
    // Messages read but not yet handed out are handled at once.
    if (connection_ != nullptr &&
        dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
      next = 0;
    }
    listener_->SetTimer(static_cast<int>(std::min(next, 1000000L)));
  }

  void Close() {
    if (connection_ == nullptr) return;
    DBusConnection* c = connection_;
    connection_ = nullptr;
    dbus_connection_remove_filter(c, Filter, this);
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }

  // --- The questions and the answers -------------------------------------

  // A method call whose reply, if `on_reply` is given, goes to it. Nothing
  // is started on the bus's behalf for it: no launcher by activation.
  void Call(const char* destination, const char* path, const char* interface, const char* member,
            const char* argument, DBusPendingCallNotifyFunction on_reply) {
    DBusMessage* m = dbus_message_new_method_call(destination, path, interface, member);
    if (m == nullptr) return;
    dbus_message_set_auto_start(m, FALSE);
    if (argument != nullptr) {
      dbus_message_append_args(m, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    }
    if (on_reply == nullptr) {
      dbus_message_set_no_reply(m, TRUE);
      dbus_connection_send(connection_, m, nullptr);
    } else {
      DBusPendingCall* pending = nullptr;
      if (dbus_connection_send_with_reply(connection_, m, &pending, DBUS_TIMEOUT_USE_DEFAULT) &&
          pending != nullptr) {
        dbus_pending_call_set_notify(pending, on_reply, this, nullptr);
        dbus_pending_call_unref(pending);
      }
    }
    dbus_message_unref(m);
  }

  // Who owns org.a11y.Bus, then what it says: only its owner's word counts.
  void Ask() { Call(kDaemon, "/org/freedesktop/DBus", kDaemon, "GetNameOwner", kBusName, OnOwner); }

  static void OnOwner(DBusPendingCall* pending, void* self) {
    auto& me = *static_cast<Watch*>(self);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    if (reply == nullptr) return;
    const char* owner = nullptr;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID)) {
      me.SetOwner(owner);
      me.Call(kBusName, kBusPath, kProperties, "GetAll", kStatus, OnStatus);
    }
    // No owner: no accessibility bus yet; its arrival is signalled.
    dbus_message_unref(reply);
  }

  static void OnStatus(DBusPendingCall* pending, void* self) {
    auto& me = *static_cast<Watch*>(self);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    if (reply == nullptr) return;
    DBusMessageIter args;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && me.FromOwner(reply) &&
        dbus_message_iter_init(reply, &args)) {
      me.ReadProperties(args);
    }
    dbus_message_unref(reply);
    me.Report();
  }

  bool FromOwner(DBusMessage* m) const {
    const char* sender = dbus_message_get_sender(m);
    return sender != nullptr && owner_[0] != '\0' && std::strcmp(owner_, sender) == 0;
  }

  // A unique name is at most 255 bytes; a longer one is nobody's.
  void SetOwner(const char* owner) {
    const std::size_t n = std::strlen(owner);
    if (n >= sizeof owner_) {
      owner_[0] = '\0';
      return;
    }
    std::memcpy(owner_, owner, n + 1);
  }

  // The booleans of an a{sv}; a value of any other type is left out.
  void ReadProperties(DBusMessageIter& args) {
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&args) != DBUS_TYPE_DICT_ENTRY) {
      return;
    }
    DBusMessageIter entries;
    dbus_message_iter_recurse(&args, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entries)) {
      DBusMessageIter entry, value;
      dbus_message_iter_recurse(&entries, &entry);
      if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
      const char* key = nullptr;
      dbus_message_iter_get_basic(&entry, &key);
      if (!dbus_message_iter_next(&entry) ||
          dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) {
        continue;
      }
      dbus_message_iter_recurse(&entry, &value);
      if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
      dbus_bool_t on = FALSE;
      dbus_message_iter_get_basic(&value, &on);
      if (std::strcmp(key, "IsEnabled") == 0) is_enabled_ = on != 0;
      if (std::strcmp(key, "ScreenReaderEnabled") == 0) screen_reader_ = on != 0;
    }
  }

  void Report() {
    const bool on = is_enabled_ || screen_reader_;
    if (on == reported_) return;
    reported_ = on;
    listener_->StatusChanged(on);
  }

  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* m, void* self) {
    auto& me = *static_cast<Watch*>(self);
    if (dbus_message_is_signal(m, kDaemon, "NameOwnerChanged")) {
      const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
      const char* sender = dbus_message_get_sender(m);
      if (sender != nullptr && std::strcmp(sender, kDaemon) == 0 &&
          dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
                                DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
          std::strcmp(name, kBusName) == 0) {
        me.SetOwner(new_owner);
        // Gone: no reader can reach the program. Come: asked anew.
        me.is_enabled_ = me.screen_reader_ = false;
        if (me.owner_[0] != '\0') {
          me.Call(kBusName, kBusPath, kProperties, "GetAll", kStatus, OnStatus);
        }
        me.Report();
      }
    } else if (dbus_message_is_signal(m, kProperties, "PropertiesChanged") &&
               dbus_message_has_path(m, kBusPath) && me.FromOwner(m)) {
      DBusMessageIter args;
      const char* interface = nullptr;
      if (dbus_message_iter_init(m, &args) &&
          dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&args, &interface);
        if (std::strcmp(interface, kStatus) == 0 && dbus_message_iter_next(&args)) {
          me.ReadProperties(args);
          // Properties said to have changed without their values: asked.
          if (dbus_message_iter_next(&args) &&
              dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY &&
              dbus_message_iter_get_element_type(&args) == DBUS_TYPE_STRING) {
            DBusMessageIter names;
            dbus_message_iter_recurse(&args, &names);
            if (dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
              me.Call(kBusName, kBusPath, kProperties, "GetAll", kStatus, OnStatus);
            }
          }
          me.Report();
        }
      }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  StatusListener* listener_;
  DBusConnection* connection_;
  DBusWatch* watches_[kMaxWatches] = {};
  int watch_count_ = 0;
  Timer timers_[kMaxTimers] = {};
  int timer_count_ = 0;
  char owner_[256] = {};  // org.a11y.Bus's unique name; empty while none
  bool is_enabled_ = false;
  bool screen_reader_ = false;
  bool reported_ = false;
};

}  // namespace
}  // namespace widgets

extern "C" __attribute__((visibility("default"))) widgets::StatusWatch* FractionsStatusWatch(
    widgets::StatusListener* listener, const char* address) {
  DBusError error;
  dbus_error_init(&error);
  // Connecting to a local socket does not wait on the daemon: the
  // authentication and every reply come through the loop.
  DBusConnection* connection = dbus_connection_open_private(address, &error);
  dbus_error_free(&error);
  if (connection == nullptr) return nullptr;
  auto* watch = new widgets::Watch(listener, connection);
  if (!watch->Begin()) {
    delete watch;
    return nullptr;
  }
  watch->Dispatch();
  return watch;
}
