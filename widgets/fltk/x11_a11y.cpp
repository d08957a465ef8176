// The program's side of accessibility on X11. Once the first frame is up it
// loads the status module and follows what it says; while a reader is there
// it works the form from the keyboard and loads the ATK module, whose start
// (blocking libdbus and GDBus calls, up to their 25 s timeouts on a bus that
// does not answer) runs on a thread of its own while the window goes on
// answering. Every key and focus change of the program's windows passes
// here first, from the X events themselves.
#include "x11_a11y.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accessible.h"
#include "application.h"
#include "controls.h"
#include "error_box.h"
#include "native.h"
#include "utf8.h"
#include "x11_a11y_status.h"

namespace widgets {

namespace {

// --- Modules --------------------------------------------------------------

// Why the module at `path` cannot be opened, or empty when it can. dlopen
// maps a module's segments where its headers say, and touching a part that
// lies past the end of a cut file is a SIGBUS: every segment must lie inside
// the file.
std::string CheckModule(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  ElfW(Ehdr) header{};
  std::string why;
  if (fstat(fd, &st) != 0 || pread(fd, &header, sizeof header, 0) != sizeof header ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    why = "not a shared library of this system";
  }
  const auto size = static_cast<unsigned long long>(st.st_size);
  const auto within = [size](unsigned long long offset, unsigned long long length) {
    return offset <= size && length <= size - offset;
  };
  if (why.empty() && !within(header.e_phoff, 1ull * header.e_phnum * sizeof(ElfW(Phdr)))) {
    why = "cut short";
  }
  for (unsigned i = 0; why.empty() && i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    if (pread(fd, &segment, sizeof segment,
              static_cast<off_t>(header.e_phoff + i * sizeof segment)) != sizeof segment ||
        ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) &&
         !within(segment.p_offset, segment.p_filesz))) {
      why = "cut short";
    }
  }
  close(fd);
  return why;
}

// A module next to the program, or where the package installs it; nullptr,
// and a line on standard error once, when none can be opened. The program
// goes on without it.
void* OpenModule(const char* file) {
  static std::set<std::string> reported;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
  dir = dir.substr(0, dir.rfind('/') + 1);
  std::string why = "not found";
  std::string where = file;
  for (const std::string& path :
       {dir + file, dir + "../lib/fractions-drill/modules/" + std::string(file)}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    where = path;
    why = CheckModule(path);
    if (!why.empty()) break;
    // Kept loaded once loaded: GLib's types stay registered.
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* error = dlerror();
    why = error != nullptr ? error : "cannot be loaded";
    break;
  }
  if (reported.insert(file).second) {
    std::fprintf(stderr, "%s: no screen reader support: %s: %s\n",
                 Application::Instance().ProgramName().c_str(), where.c_str(), why.c_str());
  }
  return nullptr;
}

// FLTK's loop waiting for a module: its descriptors, its timer, and the
// module's Dispatch when one is ready.
class Loop final : public AccessibleHost {
 public:
  explicit Loop(std::function<void()> dispatch) : dispatch_(std::move(dispatch)) {}
  ~Loop() { Fl::remove_timeout(OnTimer, this); }

  void WatchFd(int fd, bool read, bool write, bool except) override {
    Fl::remove_fd(fd);
    const int events = (read ? FL_READ : 0) | (write ? FL_WRITE : 0) | (except ? FL_EXCEPT : 0);
    if (events != 0) Fl::add_fd(fd, events, OnFd, this);
  }
  void UnwatchFd(int fd) override { Fl::remove_fd(fd); }
  void SetTimer(int milliseconds) override {
    Fl::remove_timeout(OnTimer, this);
    if (milliseconds >= 0) Fl::add_timeout(milliseconds / 1000.0, OnTimer, this);
  }
  void Dispatch() { dispatch_(); }

 private:
  static void OnFd(int, void* self) { static_cast<Loop*>(self)->dispatch_(); }
  static void OnTimer(void* self) { static_cast<Loop*>(self)->dispatch_(); }
  std::function<void()> dispatch_;
};

// What a key gives a reader: its text where it types one, else the name
// of its keysym, as GTK hands keys to the atk-bridge.
AccessibleKey KeyOf(const XKeyEvent& e) {
  AccessibleKey key;
  key.press = e.type == KeyPress;
  key.state = e.state;
  key.keycode = e.keycode;
  key.time = e.time;
  XKeyEvent copy = e;
  char buffer[32];
  KeySym keysym = NoSymbol;
  const int n = XLookupString(&copy, buffer, sizeof buffer, &keysym, nullptr);
  key.keyval = static_cast<unsigned>(keysym);
  const auto first = n > 0 ? static_cast<unsigned char>(buffer[0]) : 0;
  if (n == 1 && first >= 0x20 && first < 0x7f) {
    key.text.assign(buffer, 1);
  } else if (keysym >= 0x1000100 && keysym <= 0x110ffff) {
    Utf8Append(static_cast<char32_t>(keysym - 0x1000000), key.text);
  } else if (keysym >= 0xa0 && keysym <= 0xff) {
    Utf8Append(static_cast<char32_t>(keysym), key.text);
  } else if (const char* name = XKeysymToString(keysym)) {
    key.text = name;
  }
  return key;
}

// --- The windows, the watch and the bridge --------------------------------

class Accessibility final : public StatusListener {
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
      if (enabled_) form.SetKeyboardMode(true);
      if (running_) AddForm(true);
    }
    if (started_) return;
    started_ = true;
    // GTK's switch for a program that must not join the tree.
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off != nullptr && std::strcmp(off, "1") == 0) return;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return;
    // The first frame's requests go to the server before the module is
    // loaded: FLTK would send them only when it next waits.
    XFlush(fl_display);
    Fl::add_system_handler(OnXEvent, this);
    void* module = OpenModule("fractions-a11y-status.so");
    using Make = StatusWatch* (*)(StatusListener*, const char*);
    const auto make =
        module != nullptr ? reinterpret_cast<Make>(dlsym(module, "FractionsStatusWatch")) : nullptr;
    if (make != nullptr) status_.reset(make(this, address));
  }

  void WindowShown(AccessibleTree& tree, Fl_Window& native) {
    windows_.push_back({&tree, &native, false});
    if (running_) Attach(windows_.back(), ActiveWindow());
  }
  void WindowGone(AccessibleTree& tree) {
    if (running_) bridge_->RemoveWindow(tree);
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
  void Stop() {
    status_.reset();
    enabled_ = false;
    if (starting_) {
      // Still waiting on a bus: the thread is left to it, and the bridge
      // it uses with it.
      starter_.detach();
      (void)bridge_.release();
      return;
    }
    StopBridge();
  }

  // The status module's loop.
  void WatchFd(int fd, bool read, bool write, bool except) override {
    status_loop_.WatchFd(fd, read, write, except);
  }
  void UnwatchFd(int fd) override { status_loop_.UnwatchFd(fd); }
  void SetTimer(int milliseconds) override { status_loop_.SetTimer(milliseconds); }

  void StatusChanged(bool on) override {
    enabled_ = on;
    if (form_ != nullptr) form_->SetKeyboardMode(on);
    if (!on) {
      if (!starting_) StopBridge();
      return;
    }
    if (!bridge_) StartBridge();
  }

 private:
  struct Window {
    AccessibleTree* tree;
    Fl_Window* native;
    bool active;  // has the X focus
  };

  Accessibility()
      : status_loop_([this] {
          if (status_) status_->Dispatch();
        }),
        glib_loop_([this] {
          if (running_) bridge_->Dispatch();
        }) {}

  void StartBridge() {
    if (atk_module_ == nullptr) atk_module_ = OpenModule("fractions-atk.so");
    using Make = AccessibleBridge* (*)(AccessibleHost*, const char*);
    const auto make = atk_module_ != nullptr
                          ? reinterpret_cast<Make>(dlsym(atk_module_, "FractionsAtkBridge"))
                          : nullptr;
    if (make == nullptr || pipe2(wake_, O_CLOEXEC) != 0) return;
    bridge_.reset(make(&glib_loop_, Application::Instance().Title().c_str()));
    if (!bridge_) {
      close(wake_[0]);
      close(wake_[1]);
      return;
    }
    starting_ = true;
    AccessibleBridge* bridge = bridge_.get();
    const int done = wake_[1];
    std::atomic<bool>* ok = &start_ok_;
    starter_ = std::thread([bridge, done, ok] {
      ok->store(bridge->Start());
      const char byte = 1;
      (void)!write(done, &byte, 1);
    });
    Fl::add_fd(wake_[0], FL_READ, OnStarted, this);
  }

  static void OnStarted(int, void* self) { static_cast<Accessibility*>(self)->Started(); }

  void Started() {
    Fl::remove_fd(wake_[0]);
    starter_.join();
    close(wake_[0]);
    close(wake_[1]);
    starting_ = false;
    if (!start_ok_) {
      if (!start_failed_) {
        std::fprintf(stderr,
                     "%s: no screen reader support: the accessibility bus cannot be reached\n",
                     Application::Instance().ProgramName().c_str());
      }
      start_failed_ = true;
      bridge_.reset();
      return;
    }
    if (!enabled_) {
      bridge_.reset();  // switched off meanwhile
      return;
    }
    running_ = true;
    // What the program's own calls leave pending in GLib runs before the
    // loop waits again.
    Fl::add_check(OnCheck, this);
    AddForm(false);
    const ::Window focus = ActiveWindow();
    for (Window& w : windows_) Attach(w, focus);
    bridge_->Dispatch();
  }

  void StopBridge() {
    if (!bridge_) return;
    Fl::remove_check(OnCheck, this);
    for (Window& w : windows_) w.tree->SetListener(nullptr);
    running_ = false;
    bridge_.reset();
  }

  static void OnCheck(void* self) {
    auto& a = *static_cast<Accessibility*>(self);
    if (a.running_) a.bridge_->Dispatch();
  }

  // The form first, before any error box: the reader's first window. Its
  // tree is built only now, with a reader there.
  void AddForm(bool attach) {
    if (form_ == nullptr || form_tree_ != nullptr) return;
    form_tree_ = &form_->Accessible();
    windows_.insert(windows_.begin(), {form_tree_, &form_->impl(), false});
    if (attach) Attach(windows_.front(), ActiveWindow());
  }

  // Where the X focus is: asked once as the bridge takes the windows on,
  // followed by the focus events after.
  static ::Window ActiveWindow() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    return focus;
  }

  void Attach(Window& w, ::Window focus) {
    AccessibleTree* tree = w.tree;
    Fl_Window* native = w.native;
    w.active = native->shown() && fl_xid(native) == focus;
    tree->SetListener([this, tree](AccessibleTree::Node node, AccessibleTree::Change change) {
      if (running_) bridge_->Changed(*tree, node, change);
    });
    bridge_->AddWindow(
        *tree,
        [native](int& x, int& y) {
          x = native->x();
          y = native->y();
        },
        w.active);
  }

  Window* Find(::Window xid) {
    for (Window& w : windows_) {
      if (w.native->shown() && fl_xid(w.native) == xid) return &w;
    }
    return nullptr;
  }

  static int OnXEvent(void* native, void* self) {
    auto& a = *static_cast<Accessibility*>(self);
    const XEvent& e = *static_cast<const XEvent*>(native);
    if (!a.running_) return 0;
    if (e.type == KeyPress || e.type == KeyRelease) {
      // A key the reader takes goes no further.
      return a.Find(e.xkey.window) != nullptr && a.bridge_->Key(KeyOf(e.xkey)) ? 1 : 0;
    }
    if (e.type == FocusIn || e.type == FocusOut) {
      // The pointer's and a grab's comings and goings are no change of the
      // window that has the keyboard.
      const XFocusChangeEvent& f = e.xfocus;
      if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyInferior ||
          f.detail == NotifyPointer) {
        return 0;
      }
      Window* w = a.Find(f.window);
      const bool in = e.type == FocusIn;
      if (w != nullptr && w->active != in) {
        w->active = in;
        a.bridge_->SetActive(*w->tree, in);
      }
    }
    return 0;
  }

  bool started_ = false;
  bool enabled_ = false;  // the status says a reader is there
  Form* form_ = nullptr;
  AccessibleTree* form_tree_ = nullptr;
  std::vector<Window> windows_;
  Loop status_loop_;
  Loop glib_loop_;
  std::unique_ptr<StatusWatch> status_;
  void* atk_module_ = nullptr;
  std::unique_ptr<AccessibleBridge> bridge_;
  bool starting_ = false;  // the bridge's start runs on starter_
  bool running_ = false;   // started, and the windows handed to it
  bool start_failed_ = false;
  std::atomic<bool> start_ok_{false};
  std::thread starter_;
  int wake_[2] = {-1, -1};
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
  // Return, Space and Escape answer the box: its OK has the focus.
  tree->SetFocus(ok);
  tree->Refresh();
  Accessibility::Instance().WindowShown(*tree, box);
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
