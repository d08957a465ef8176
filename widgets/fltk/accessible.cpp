// The program's side of accessibility on X11: it asks the session bus
// whether a screen reader is there (org.a11y.Status, as Qt does) and follows
// the answer, loading the ATK module while one is. The question is asked on
// the bus's own socket, with the few messages it takes written here: linked
// in, libdbus and the libraries it pulls in would be loaded and relocated by
// every start, reader or not, past the memory budget. Nothing here waits on
// the bus: all of it runs from FLTK's loop as the replies come.
#include "accessible.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "controls.h"
#include "error_box.h"
#include "native.h"

namespace widgets {

namespace {

// --- The few D-Bus messages the status watch needs (little-endian) -------

class Marshal {
 public:
  void Align(std::size_t n) {
    while (bytes.size() % n != 0) bytes.push_back('\0');
  }
  void Byte(char b) { bytes.push_back(b); }
  void U32(std::uint32_t v) {
    Align(4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  }
  void String(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    bytes += s;
    bytes.push_back('\0');
  }
  void Signature(const std::string& s) {
    Byte(static_cast<char>(s.size()));
    bytes += s;
    bytes.push_back('\0');
  }
  std::string bytes;
};

constexpr char kMethodCall = 1, kMethodReturn = 2, kError = 3, kSignal = 4;
constexpr char kNoReplyExpected = 1, kNoAutoStart = 2;

std::string MethodCall(std::uint32_t serial, char flags, const char* destination, const char* path,
                       const char* interface, const char* member, const std::string& argument) {
  Marshal body;
  if (!argument.empty()) body.String(argument);
  Marshal m;
  m.Byte('l');
  m.Byte(kMethodCall);
  m.Byte(flags);
  m.Byte(1);
  m.U32(static_cast<std::uint32_t>(body.bytes.size()));
  m.U32(serial);
  Marshal fields;  // a(yv), laid out from offset 16 of the message
  const auto field = [&fields](char code, const char* type, const std::string& value) {
    fields.Align(8);
    fields.Byte(code);
    fields.Signature(type);
    if (type[0] == 'g') {
      fields.Signature(value);
    } else {
      fields.String(value);
    }
  };
  field(1, "o", path);
  field(2, "s", interface);
  field(3, "s", member);
  field(6, "s", destination);
  if (!argument.empty()) field(8, "g", "s");
  m.U32(static_cast<std::uint32_t>(fields.bytes.size()));
  m.bytes += fields.bytes;
  m.Align(8);
  return m.bytes + body.bytes;
}

// Reads one message's header and body; what the watch does not use is
// skipped.
class Unmarshal {
 public:
  Unmarshal(const std::string& bytes, bool big_endian) : b_(bytes), big_(big_endian) {}
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  void Seek(std::size_t p) { pos_ = p; }
  void Align(std::size_t n) { pos_ = (pos_ + n - 1) / n * n; }
  std::uint32_t U32() {
    Align(4);
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(b_[pos_ + (big_ ? i : 3 - i)]);
      v = (v << 8) | byte;
    }
    pos_ += 4;
    return v;
  }
  char Byte() { return Need(1) ? b_[pos_++] : '\0'; }
  std::string String() {
    const std::uint32_t n = U32();
    if (!Need(std::size_t{n} + 1)) return {};
    std::string s = b_.substr(pos_, n);
    pos_ += n + 1;
    return s;
  }
  std::string Signature() {
    const auto n = static_cast<unsigned char>(Byte());
    if (!Need(std::size_t{n} + 1)) return {};
    std::string s = b_.substr(pos_, n);
    pos_ += n + 1;
    return s;
  }

 private:
  bool Need(std::size_t n) {
    if (pos_ + n > b_.size()) ok_ = false;
    return ok_;
  }
  const std::string& b_;
  bool big_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

struct Message {
  char type = 0;
  std::uint32_t reply_serial = 0;
  std::string member;
  std::size_t body = 0;  // where the body starts
};

// The booleans of an a{sv} of org.a11y.Status; any other value ends it.
void ReadStatus(Unmarshal& in, std::map<std::string, bool>& into) {
  const std::uint32_t length = in.U32();
  in.Align(8);
  const std::size_t end = in.pos() + length;
  while (in.ok() && in.pos() < end) {
    in.Align(8);
    const std::string key = in.String();
    if (in.Signature() != "b") return;
    into[key] = in.U32() != 0;
  }
}

// --- The watch and the bridge ---------------------------------------------

class Accessibility final : public AccessibleHost {
 public:
  static Accessibility& Instance() {
    static Accessibility* instance = new Accessibility;  // lives to the end
    return *instance;
  }

  // The form whose first frame showed last is the one in the tree.
  void Start(Form& form) {
    if (form_ != &form) {
      if (form_ != nullptr) FormGone(*form_);
      form_ = &form;
      if (bridge_) AttachForm();
    }
    if (started_) return;
    started_ = true;
    // GTK's switch for a program that must not join the tree.
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off != nullptr && std::strcmp(off, "1") == 0) return;
    Connect();
  }

  void WindowShown(AccessibleTree& tree, AccessibleBridge::Origin origin,
                   std::function<bool()> active) {
    windows_.push_back({&tree, std::move(origin), std::move(active)});
    if (bridge_) Attach(windows_.back());
  }
  void WindowGone(AccessibleTree& tree) {
    if (bridge_) bridge_->RemoveWindow(tree);
    tree.SetListener(nullptr);
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](const Window& w) { return w.tree == &tree; }),
                   windows_.end());
  }
  void FormGone(Form& form) {
    if (form_ != &form) return;
    if (form_tree_ != nullptr) WindowGone(*form_tree_);
    form_tree_ = nullptr;
    form_ = nullptr;
  }
  void Stop() { SetEnabled(false); }

  void WatchFd(int fd, bool read, bool write, bool except) override {
    Fl::remove_fd(fd);
    const int events = (read ? FL_READ : 0) | (write ? FL_WRITE : 0) | (except ? FL_EXCEPT : 0);
    if (events != 0) Fl::add_fd(fd, events, OnGlibFd, this);
  }
  void UnwatchFd(int fd) override { Fl::remove_fd(fd); }

 private:
  struct Window {
    AccessibleTree* tree;
    AccessibleBridge::Origin origin;
    std::function<bool()> active;
  };

  void Connect() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) return;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    socklen_t length = 0;
    // unix:path=... or unix:abstract=..., up to the first ',' or ';'.
    std::string a = address;
    a = a.substr(0, a.find(';'));
    const auto value = [&a](const std::string& key) -> std::string {
      const std::size_t at = a.find(key + "=");
      if (a.compare(0, 5, "unix:") != 0 || at == std::string::npos) return {};
      const std::size_t from = at + key.size() + 1;
      return a.substr(from, a.find(',', from) - from);
    };
    const std::string path = value("path"), abstract = value("abstract");
    const std::string& name = path.empty() ? abstract : path;
    if (name.empty() || name.size() + 1 >= sizeof sa.sun_path) return;
    const std::size_t offset = path.empty() ? 1 : 0;  // an abstract name starts with '\0'
    std::memcpy(sa.sun_path + offset, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                    (path.empty() ? 0 : 1));
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return;
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&sa), length) != 0 && errno != EINPROGRESS &&
        errno != EAGAIN) {
      Disconnect();
      return;
    }
    // EXTERNAL authentication: the user id in hex of its decimal digits.
    std::string uid = std::to_string(getuid()), hex;
    for (char c : uid) {
      static const char* digits = "0123456789abcdef";
      hex += digits[(c >> 4) & 15];
      hex += digits[c & 15];
    }
    Send(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n");
    Fl::add_fd(fd_, FL_READ, OnBus, this);
  }

  void Disconnect() {
    if (fd_ < 0) return;
    Fl::remove_fd(fd_);
    close(fd_);
    fd_ = -1;
  }

  // The messages are a few hundred bytes on a fresh socket: a write that
  // does not take them whole means the bus is not usable.
  void Send(const std::string& bytes) {
    if (fd_ < 0) return;
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n != static_cast<ssize_t>(bytes.size())) Disconnect();
  }

  static void OnBus(int, void* self) { static_cast<Accessibility*>(self)->Read(); }

  void Read() {
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      Disconnect();  // the session ended; the bridge, if running, has its own bus
      return;
    }
    in_.append(buffer, static_cast<std::size_t>(n));
    if (!authenticated_) {
      const std::size_t eol = in_.find("\r\n");
      if (eol == std::string::npos) return;
      if (in_.compare(0, 3, "OK ") != 0) {
        Disconnect();
        return;
      }
      in_.erase(0, eol + 2);
      authenticated_ = true;
      const std::string rule =
          "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
          "path='/org/a11y/bus',arg0='org.a11y.Status'";
      // Nothing is started for the question: no bus launcher, no reader.
      status_serial_ = 3;
      Send("BEGIN\r\n" +
           MethodCall(1, 0, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "Hello", "") +
           MethodCall(2, kNoReplyExpected, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus", "AddMatch", rule) +
           MethodCall(status_serial_, kNoAutoStart, "org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties", "GetAll", "org.a11y.Status"));
    }
    while (fd_ >= 0 && TakeMessage()) {
    }
  }

  // Handles one whole message from the front of in_; false when none is.
  bool TakeMessage() {
    if (in_.size() < 16) return false;
    const bool big = in_[0] == 'B';
    Unmarshal head(in_, big);
    head.Seek(4);
    const std::uint32_t body_length = head.U32();
    head.U32();  // serial
    const std::uint32_t fields_length = head.U32();
    const std::size_t header = (16 + std::size_t{fields_length} + 7) / 8 * 8;
    const std::size_t total = header + body_length;
    if (fields_length > (1u << 26) || body_length > (1u << 26)) {
      Disconnect();
      return false;
    }
    if (in_.size() < total) return false;
    const std::string bytes = in_.substr(0, total);
    in_.erase(0, total);

    Unmarshal m(bytes, big);
    Message msg;
    msg.type = bytes[1];
    m.Seek(16);
    while (m.ok() && m.pos() < 16 + fields_length) {
      m.Align(8);
      const char code = m.Byte();
      const std::string type = m.Signature();
      if (type == "u") {
        const std::uint32_t v = m.U32();
        if (code == 5) msg.reply_serial = v;
      } else if (type == "s" || type == "o") {
        const std::string v = m.String();
        if (code == 3) msg.member = v;
      } else if (type == "g") {
        m.Signature();
      } else {
        break;  // no other field type is defined
      }
    }
    m.Seek(header);
    std::map<std::string, bool> status;
    if (msg.type == kMethodReturn && msg.reply_serial == status_serial_) {
      ReadStatus(m, status);
    } else if (msg.type == kSignal && msg.member == "PropertiesChanged") {
      if (m.String() != "org.a11y.Status") return true;
      ReadStatus(m, status);
    } else if (msg.type == kError && msg.reply_serial == status_serial_) {
      // No accessibility bus now; a launcher started later says so by signal.
      return true;
    } else {
      return true;
    }
    if (!m.ok()) return true;
    for (const auto& [key, on] : status) {
      if (key == "IsEnabled") is_enabled_ = on;
      if (key == "ScreenReaderEnabled") screen_reader_ = on;
    }
    SetEnabled(is_enabled_ || screen_reader_);
    return true;
  }

  void SetEnabled(bool on) {
    if (on == (bridge_ != nullptr)) return;
    if (!on) {
      Fl::remove_check(OnCheck, this);
      for (Window& w : windows_) w.tree->SetListener(nullptr);
      bridge_.reset();
      return;
    }
    using Start = AccessibleBridge* (*)(AccessibleHost*, const char*);
    const auto start = reinterpret_cast<Start>(ModuleSymbol("FractionsAtkStart"));
    if (start == nullptr) return;
    bridge_.reset(start(this, Application::Instance().Title().c_str()));
    if (!bridge_) return;
    // The bridge's own messages wait in GLib until the loop lets it run.
    Fl::add_check(OnCheck, this);
    for (Window& w : windows_) Attach(w);
    AttachForm();
    bridge_->Dispatch();
  }

  // The form first, before any error box: the reader's first window.
  void AttachForm() {
    if (form_ == nullptr || form_tree_ != nullptr) return;
    form_tree_ = &form_->Accessible();
    Form* form = form_;
    windows_.insert(windows_.begin(), {form_tree_,
                                       [form](int& x, int& y) {
                                         x = form->impl().x();
                                         y = form->impl().y();
                                       },
                                       [form] { return form->Shown(); }});
    Attach(windows_.front());
  }

  void Attach(Window& w) {
    AccessibleTree* tree = w.tree;
    tree->SetListener([this, tree](AccessibleTree::Node node, AccessibleTree::Change change) {
      if (bridge_) bridge_->Changed(*tree, node, change);
    });
    bridge_->AddWindow(*tree, w.origin, w.active);
  }

  void* ModuleSymbol(const char* name) {
    if (module_ == nullptr) {
      char exe[PATH_MAX];
      const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
      if (n <= 0) return nullptr;
      std::string dir(exe, static_cast<std::size_t>(n));
      dir = dir.substr(0, dir.rfind('/') + 1);
      for (const std::string& path :
           {dir + "fractions-atk.so", dir + "../lib/fractions-drill/modules/fractions-atk.so"}) {
        module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module_ != nullptr) break;
      }
      if (module_ == nullptr) return nullptr;
    }
    return dlsym(module_, name);
  }

  static void OnGlibFd(int, void* self) {
    Accessibility& a = *static_cast<Accessibility*>(self);
    if (a.bridge_) a.bridge_->Dispatch();
  }
  static void OnCheck(void* self) {
    Accessibility& a = *static_cast<Accessibility*>(self);
    if (a.bridge_) a.bridge_->Dispatch();
  }

  bool started_ = false;
  Form* form_ = nullptr;
  AccessibleTree* form_tree_ = nullptr;
  std::vector<Window> windows_;
  int fd_ = -1;
  std::string in_;
  bool authenticated_ = false;
  std::uint32_t status_serial_ = 0;
  bool is_enabled_ = false;
  bool screen_reader_ = false;
  void* module_ = nullptr;  // kept loaded once loaded: GLib's types stay registered
  std::unique_ptr<AccessibleBridge> bridge_;
};

// The error boxes open now, with their trees.
struct BoxTree {
  ErrorBox* box;
  std::unique_ptr<AccessibleTree> tree;
};
std::vector<BoxTree>& Boxes() {
  static std::vector<BoxTree> boxes;
  return boxes;
}

}  // namespace

namespace accessible {

void FirstFrameShown(Form& form) {
  Accessibility::Instance().Start(form);
}

void ErrorBoxShown(ErrorBox& box) {
  auto tree = std::make_unique<AccessibleTree>();
  ErrorBox* b = &box;
  const AccessibleTree::Node alert = tree->Add(
      AccessibleRole::Alert, AccessibleTree::kNone, [b] { return b->Caption(); },
      [b] {
        return Rect{0, 0, b->w(), b->h()};
      });
  tree->Add(
      AccessibleRole::Label, alert, [b] { return b->Text(); }, [b] { return b->TextArea(); });
  const AccessibleTree::Node ok = tree->Add(
      AccessibleRole::PushButton, alert, [] { return std::string("OK"); },
      [b] {
        const Fl_Widget& w = b->OkButton();
        return Rect{w.x(), w.y(), w.w(), w.h()};
      });
  tree->SetAction(ok, [b] { b->hide(); });
  tree->Refresh();
  Accessibility::Instance().WindowShown(
      *tree,
      [b](int& x, int& y) {
        x = b->x();
        y = b->y();
      },
      [b] { return b->shown() != 0; });
  Boxes().push_back({&box, std::move(tree)});
}

void ErrorBoxHidden(ErrorBox& box) {
  std::vector<BoxTree>& boxes = Boxes();
  for (auto it = boxes.begin(); it != boxes.end(); ++it) {
    if (it->box != &box) continue;
    Accessibility::Instance().WindowGone(*it->tree);
    boxes.erase(it);
    return;
  }
}

void FormClosing(Form& form) {
  Accessibility::Instance().FormGone(form);
}

void Shutdown() {
  Accessibility::Instance().Stop();
}

}  // namespace accessible

}  // namespace widgets
