// A window manager for the end-to-end tests that announces the frame-extents
// protocol (EWMH _NET_REQUEST_FRAME_EXTENTS, _NET_FRAME_EXTENTS) but never
// sets the extents and never answers the request, as weston's XWayland and
// some thin-client managers do. It maps windows where they ask, draws no
// frames, and can close a window as its close box would, at a chosen moment:
//
//   quiet_wm [--close-after MS]
//
// --close-after MS  sends WM_DELETE_WINDOW MS ms after a window is mapped
//
// Each step goes to stdout as one line ("request", "map", "close", with the
// window id), so the test can tell that the close it expects was sent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool g_other_wm = false;

int OnStartError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_other_wm = true;
  return 0;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;  // a client's window may be gone before we act on it
}

struct Pending {
  Window window;
  double due_ms;
};

class QuietWm {
 public:
  QuietWm(Display* d, double close_after_ms)
      : d_(d), root_(DefaultRootWindow(d)), close_after_ms_(close_after_ms) {
    Atom* atoms[] = {&supported_, &check_, &client_list_, &request_extents_, &extents_,
                     &wm_name_,   &utf8_,  &protocols_,   &delete_,          &close_window_};
    const char* names[] = {"_NET_SUPPORTED",     "_NET_SUPPORTING_WM_CHECK",
                           "_NET_CLIENT_LIST",   "_NET_REQUEST_FRAME_EXTENTS",
                           "_NET_FRAME_EXTENTS", "_NET_WM_NAME",
                           "UTF8_STRING",        "WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",   "_NET_CLOSE_WINDOW"};
    for (size_t i = 0; i < sizeof atoms / sizeof atoms[0]; ++i)
      *atoms[i] = XInternAtom(d_, names[i], False);
  }

  bool Start() {
    XSetErrorHandler(OnStartError);
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d_, False);
    if (g_other_wm) return false;
    XSetErrorHandler(IgnoreErrors);
    // Announced last, once we manage the screen: tests wait for the check.
    Window check = XCreateSimpleWindow(d_, root_, -10, -10, 1, 1, 0, 0, 0);
    const char name[] = "quiet";
    XChangeProperty(d_, check, wm_name_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    XChangeProperty(d_, check, check_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    Atom supported[] = {supported_,       check_,   client_list_,
                        request_extents_, extents_, close_window_};
    XChangeProperty(d_, root_, supported_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported),
                    sizeof supported / sizeof supported[0]);
    PublishClients();
    XChangeProperty(d_, root_, check_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    XSync(d_, False);
    return true;
  }

  void Run() {
    for (;;) {
      while (XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        Handle(e);
      }
      SendDue();
      int timeout = -1;
      if (!pending_.empty()) {
        double due = pending_.front().due_ms;
        for (const Pending& p : pending_) due = std::min(due, p.due_ms);
        timeout = std::max(0, static_cast<int>(due - NowMs() + 0.999));
      }
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, timeout);
    }
  }

 private:
  void Handle(const XEvent& e) {
    switch (e.type) {
      case MapRequest: {
        const Window w = e.xmaprequest.window;
        XSelectInput(d_, w, StructureNotifyMask);
        XMapWindow(d_, w);
        if (std::find(clients_.begin(), clients_.end(), w) == clients_.end()) {
          clients_.push_back(w);
          PublishClients();
        }
        break;
      }
      case MapNotify:
        if (e.xmap.event != root_ || e.xmap.override_redirect) break;
        if (std::find(clients_.begin(), clients_.end(), e.xmap.window) == clients_.end()) break;
        Log("map", e.xmap.window);
        XSetInputFocus(d_, e.xmap.window, RevertToPointerRoot, CurrentTime);
        if (close_after_ms_ >= 0) pending_.push_back({e.xmap.window, NowMs() + close_after_ms_});
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        c.sibling = r.above;
        c.stack_mode = r.detail;
        XConfigureWindow(d_, r.window, static_cast<unsigned>(r.value_mask), &c);
        break;
      }
      case ClientMessage:
        if (e.xclient.message_type == request_extents_) {
          // Never answered: no _NET_FRAME_EXTENTS is ever set.
          Log("request", e.xclient.window);
        } else if (e.xclient.message_type == close_window_) {
          Close(e.xclient.window);
        }
        break;
      case UnmapNotify:
      case DestroyNotify: {
        const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
        const auto it = std::find(clients_.begin(), clients_.end(), w);
        if (it != clients_.end()) {
          clients_.erase(it);
          PublishClients();
        }
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [w](const Pending& p) { return p.window == w; }),
                       pending_.end());
        break;
      }
      default:
        break;
    }
  }

  void SendDue() {
    const double now = NowMs();
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->due_ms <= now) {
        due.push_back(*it);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (const Pending& p : due) Close(p.window);
  }

  // What a close box sends.
  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(delete_);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d_, w, False, NoEventMask, &e);
    XFlush(d_);
    Log("close", w);
  }

  void PublishClients() {
    XChangeProperty(d_, root_, client_list_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(clients_.data()),
                    static_cast<int>(clients_.size()));
    XFlush(d_);
  }

  static void Log(const char* what, Window w) {
    std::printf("%s 0x%lx\n", what, w);
    std::fflush(stdout);
  }

  Display* d_;
  Window root_;
  double close_after_ms_;
  Atom supported_, check_, client_list_, request_extents_, extents_, wm_name_, utf8_, protocols_,
      delete_, close_window_;
  std::vector<Window> clients_;
  std::vector<Pending> pending_;
};

}  // namespace

int main(int argc, char** argv) {
  double close_after_ms = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) {
      close_after_ms = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--close-after MS]\n", argv[0]);
      return 2;
    }
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "quiet_wm: cannot open the display\n");
    return 1;
  }
  QuietWm wm(d, close_after_ms);
  if (!wm.Start()) {
    std::fprintf(stderr, "quiet_wm: another window manager runs\n");
    return 1;
  }
  wm.Run();
}
