// Start-up and press timing of X clients, seen from the X server's side.
//
// Every figure is taken from the DAMAGE extension: one Damage object on the
// root window in raw-rectangle mode. Under Xvfb nothing is composited, every
// mapped window draws straight into the screen pixmap, and a Damage on the
// root reports drawing into the root and all its inferiors. So one object
// sees every window the client (or a window manager) creates, including the
// ones that appear after we start looking, with no round trip per window and
// no race against window creation. Raw rectangles need no DamageSubtract, so
// each event is a plain notice that the server has just rendered something.
//
//   xbench startup [options] PROGRAM...   exec -> first complete frame, VmHWM
//   xbench presses [options] PROGRAM      click -> last damage at answer lengths
//
// The X server is not started here: bench/run.sh starts a private Xvfb.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepMs(double ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
  nanosleep(&ts, nullptr);
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "xbench: %s\n", message.c_str());
  std::exit(1);
}

// The child being measured, so a signal to us does not leave it running.
pid_t g_child = 0;

void KillChild() {
  if (g_child > 0) {
    kill(-g_child, SIGKILL);
    waitpid(g_child, nullptr, 0);
    g_child = 0;
  }
}

void OnSignal(int sig) {
  if (g_child > 0) kill(-g_child, SIGKILL);
  signal(sig, SIG_DFL);
  raise(sig);
}

// CPU time of a whole process (all threads), in ms; -1 once it is gone.
double ProcessCpuMs(pid_t pid) {
  clockid_t clock;
  if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0) return -1;
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return -1;
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// VmHWM of a live process in kB; 0 when the process is gone or a zombie.
long VmHwmKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Proportional set size of a live process in kB (its own pages, and its
// share of those mapped by others too); 0 when it cannot be read.
long PssKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return 0;
}

int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;  // windows of a client that is closing vanish under our feet
}

struct Stats {
  double median = 0, min = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.min = v.front();
  s.max = v.back();
  return s;
}

// Our connection: the root's damage and the top-level windows clients create.
class Observer {
 public:
  Observer() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Fail("cannot open the display (is DISPLAY set?)");
    XSetErrorHandler(IgnoreXErrors);
    root_ = DefaultRootWindow(display_);
    int error_base = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base))
      Fail("the X server has no DAMAGE extension");
    int major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &error_base, &error_base, &major, &minor)) xtest_ = false;
    XSelectInput(display_, root_, SubstructureNotifyMask);
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSync(display_, False);
  }
  ~Observer() {
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }

  Display* display() const { return display_; }
  bool HasXTest() const { return xtest_; }

  // Reads what the server has sent. Returns the number of damage events.
  int Drain() {
    int damages = 0;
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == damage_event_ + XDamageNotify) {
        ++damages;
        if (trace_origin_ >= 0) {
          const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
          std::fprintf(stderr, "  damage %8.3f ms  %dx%d+%d+%d\n", NowMs() - trace_origin_,
                       d.area.width, d.area.height, d.area.x, d.area.y);
        }
      } else if (e.type == CreateNotify) {
        if (e.xcreatewindow.parent == root_ && !e.xcreatewindow.override_redirect)
          windows_.insert(e.xcreatewindow.window);
      } else if (e.type == DestroyNotify) {
        windows_.erase(e.xdestroywindow.window);
      }
    }
    if (damages > 0) {
      last_damage_ = NowMs();
      if (first_damage_ < 0) first_damage_ = last_damage_;
    }
    return damages;
  }

  // Waits up to `ms` for the server to send something; drains it.
  int WaitEvents(double ms) {
    if (XPending(display_) == 0) {
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, std::max(0, static_cast<int>(ms + 0.999)));
    }
    return Drain();
  }

  void ResetDamage() { first_damage_ = last_damage_ = -1; }
  // Prints every damage event from now on, timed from `origin` (ms).
  void Trace(double origin) { trace_origin_ = origin; }
  double FirstDamage() const { return first_damage_; }
  double LastDamage() const { return last_damage_; }

  // Blocks until nothing has been drawn for `quiet_ms` (or `cap_ms` passed).
  void WaitQuiet(double quiet_ms, double cap_ms = 5000) {
    const double start = NowMs();
    double last = start;
    while (NowMs() - last < quiet_ms && NowMs() - start < cap_ms) {
      if (WaitEvents(quiet_ms - (NowMs() - last)) > 0) last = NowMs();
    }
  }

  // Top-level client windows that take WM_DELETE_WINDOW.
  std::vector<Window> ClosableWindows() {
    std::vector<Window> out;
    for (Window w : windows_) {
      Atom* protocols = nullptr;
      int count = 0;
      if (XGetWMProtocols(display_, w, &protocols, &count) != 0) {
        if (std::find(protocols, protocols + count, wm_delete_) != protocols + count)
          out.push_back(w);
        XFree(protocols);
      }
    }
    return out;
  }

  // Whether a window made since the launch that takes WM_DELETE_WINDOW is
  // on screen: under a window manager, the manager's own drawing (a frame,
  // a task bar's entry) may come first, and a pause before the map must not
  // pass for the end of the first frame.
  bool ClientShown() {
    for (Window w : ClosableWindows()) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable) return true;
    }
    return false;
  }

  void SendDelete(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = wm_protocols_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(wm_delete_);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
  }

  void ForgetWindows() { windows_.clear(); }

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  int damage_event_ = 0;
  bool xtest_ = true;
  Damage damage_ = 0;
  Atom wm_protocols_ = 0, wm_delete_ = 0;
  std::set<Window> windows_;
  double first_damage_ = -1, last_damage_ = -1;
  double trace_origin_ = -1;
};

// Starts `path` in a process group of its own; it dies with us.
pid_t Launch(const std::string& path) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "xbench: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    _exit(127);
  }
  setpgid(pid, pid);
  g_child = pid;
  return pid;
}

bool Exited(pid_t pid, int* status) {
  return waitpid(pid, status, WNOHANG) == pid;
}

struct Frame {
  bool ok = false;
  double first_ms = 0;     // exec -> first damage
  double complete_ms = 0;  // exec -> last damage before the quiet period
  std::string error;
};

// After Launch at `start`: the first complete frame, or why there was none.
Frame WaitFirstFrame(Observer& obs, pid_t pid, double start, double quiet_ms, double cap_ms) {
  Frame f;
  for (;;) {
    const double now = NowMs();
    if (obs.LastDamage() >= 0 && now - obs.LastDamage() >= quiet_ms && obs.ClientShown()) break;
    if (now - start > cap_ms) {
      f.error = "no complete frame within " + std::to_string(static_cast<int>(cap_ms)) + " ms";
      return f;
    }
    int status = 0;
    if (Exited(pid, &status)) {
      g_child = 0;
      f.error = "the program exited before its first frame (status " + std::to_string(status) + ")";
      return f;
    }
    const double wait = obs.LastDamage() >= 0 ? quiet_ms - (now - obs.LastDamage()) : 50;
    obs.WaitEvents(std::min(wait, 50.0));
  }
  f.ok = true;
  f.first_ms = obs.FirstDamage() - start;
  f.complete_ms = obs.LastDamage() - start;
  return f;
}

struct Memory {
  long hwm_kb = 0;  // the highest VmHWM seen until the process went away
  long pss_kb = 0;  // PSS with the first frame shown
};

// Asks the client to close (WM_DELETE_WINDOW), then kills what is left.
Memory Close(Observer& obs, pid_t pid, bool* killed) {
  Memory m;
  m.pss_kb = PssKb(pid);
  long hwm = VmHwmKb(pid);
  for (Window w : obs.ClosableWindows()) obs.SendDelete(w);
  const double start = NowMs();
  int status = 0;
  *killed = false;
  while (!Exited(pid, &status)) {
    hwm = std::max(hwm, VmHwmKb(pid));
    if (NowMs() - start > 3000) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      *killed = true;
      break;
    }
    obs.Drain();
    SleepMs(1);
  }
  // Anything the program left in its group goes too.
  kill(-pid, SIGKILL);
  g_child = 0;
  obs.ForgetWindows();
  m.hwm_kb = hwm;
  return m;
}

std::string Basename(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Options {
  int rounds = 21;
  int warmup = 1;
  double quiet_ms = 200;
  double cap_ms = 10000;
  std::string reference;  // program whose median is the ratio's 1.00
  std::string raw;        // optional file for every round's figures
  std::string lengths = "1,1000,10000,100000";
  int presses = 50;
  pid_t server_pid = 0;
  pid_t wineserver_pid = 0;  // under Wine, its server's CPU is the program's too
  bool trace = false;
  std::string shots;  // folder for a screenshot after each answer length
  std::vector<std::string> programs;
};

Options ParseOptions(int argc, char** argv, int first) {
  Options o;
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + a);
      return argv[++i];
    };
    if (a == "--rounds")
      o.rounds = std::stoi(value());
    else if (a == "--warmup")
      o.warmup = std::stoi(value());
    else if (a == "--quiet-ms")
      o.quiet_ms = std::stod(value());
    else if (a == "--cap-ms")
      o.cap_ms = std::stod(value());
    else if (a == "--reference")
      o.reference = value();
    else if (a == "--raw")
      o.raw = value();
    else if (a == "--lengths")
      o.lengths = value();
    else if (a == "--presses")
      o.presses = std::stoi(value());
    else if (a == "--server-pid")
      o.server_pid = std::stoi(value());
    else if (a == "--wineserver-pid")
      o.wineserver_pid = std::stoi(value());
    else if (a == "--trace")
      o.trace = true;
    else if (a == "--shots")
      o.shots = value();
    else if (a.rfind("--", 0) == 0)
      Fail("unknown option " + a);
    else
      o.programs.push_back(a);
  }
  if (o.programs.empty()) Fail("no program given");
  return o;
}

int Startup(const Options& o) {
  Observer obs;
  struct Series {
    std::vector<double> first, complete, hwm_mb, pss_mb;
    int failures = 0, kills = 0;
  };
  std::map<std::string, Series> series;
  std::FILE* raw = o.raw.empty() ? nullptr : std::fopen(o.raw.c_str(), "w");
  if (raw != nullptr)
    std::fprintf(raw, "round\tprogram\tfirst_ms\tcomplete_ms\tvmhwm_kb\tpss_kb\n");

  const int n = static_cast<int>(o.programs.size());
  for (int round = -o.warmup; round < o.rounds; ++round) {
    // Alternate, and rotate who goes first, so drift hits every program alike.
    for (int k = 0; k < n; ++k) {
      const std::string& path = o.programs[(k + std::max(round, 0)) % n];
      obs.WaitQuiet(o.quiet_ms);
      obs.ResetDamage();
      obs.ForgetWindows();
      const double start = NowMs();
      if (o.trace) {
        std::fprintf(stderr, "%s, round %d:\n", path.c_str(), round + 1);
        obs.Trace(start);
      }
      const pid_t pid = Launch(path);
      const Frame f = WaitFirstFrame(obs, pid, start, o.quiet_ms, o.cap_ms);
      if (o.trace) std::fprintf(stderr, "  complete at %.3f ms\n", f.complete_ms);
      bool killed = false;
      Memory memory;
      if (g_child != 0) memory = Close(obs, pid, &killed);
      if (round < 0) continue;
      Series& s = series[path];
      if (!f.ok) {
        ++s.failures;
        std::fprintf(stderr, "xbench: %s, round %d: %s\n", path.c_str(), round + 1,
                     f.error.c_str());
        continue;
      }
      if (killed) ++s.kills;
      s.first.push_back(f.first_ms);
      s.complete.push_back(f.complete_ms);
      s.hwm_mb.push_back(memory.hwm_kb / 1024.0);
      s.pss_mb.push_back(memory.pss_kb / 1024.0);
      if (raw != nullptr)
        std::fprintf(raw, "%d\t%s\t%.3f\t%.3f\t%ld\t%ld\n", round + 1, path.c_str(), f.first_ms,
                     f.complete_ms, memory.hwm_kb, memory.pss_kb);
    }
  }
  if (raw != nullptr) std::fclose(raw);

  const std::string reference = o.reference.empty() ? o.programs.front() : o.reference;
  const double ref = Summarise(series[reference].complete).median;
  std::printf(
      "Start-up: exec -> first complete frame (last damage before %.0f ms of quiet), "
      "%d rounds\n\n",
      o.quiet_ms, o.rounds);
  std::printf(
      "| program | complete frame, median | min | max | ratio to %s | first damage, "
      "median | VmHWM, median | PSS, median |\n",
      Basename(reference).c_str());
  std::printf("|---|---|---|---|---|---|---|---|\n");
  int bad = 0;
  for (const std::string& path : o.programs) {
    const Series& s = series[path];
    const Stats c = Summarise(s.complete);
    const Stats f = Summarise(s.first);
    const Stats m = Summarise(s.hwm_mb);
    const Stats p = Summarise(s.pss_mb);
    std::printf("| %s | %.1f ms | %.1f | %.1f | %.2f | %.1f ms | %.1f MB | %.1f MB |",
                Basename(path).c_str(), c.median, c.min, c.max, ref > 0 ? c.median / ref : 0.0,
                f.median, m.median, p.median);
    if (s.failures > 0) std::printf(" %d failed", s.failures);
    if (s.kills > 0) std::printf(" %d killed", s.kills);
    std::printf("\n");
    bad += s.failures;
  }
  return bad == 0 ? 0 : 1;
}

// --- presses -------------------------------------------------------------

// Positions in the client area, from the form's control table: GroupBox1 at
// (8,8), the keypad box GB_01 at (445,180) inside it, then the key's own box.
constexpr int kKeypadX = 8 + 445, kKeypadY = 8 + 180;
constexpr int kKey1X = kKeypadX + 30 + 23 / 2, kKey1Y = kKeypadY + 61 + 20 / 2;
constexpr int kClientWidth = 895, kClientHeight = 359;
// Synthetic events wait in the server's input queue, which drops what does
// not fit (512 events): clicks go in batches well below that.
constexpr long kBatch = 150;

// The app and the server are both idle: neither has used CPU for `ms`.
void WaitIdle(Observer& obs, pid_t app, pid_t server, double ms, double cap_ms = 600000) {
  const double start = NowMs();
  double a = ProcessCpuMs(app), s = ProcessCpuMs(server);
  double since = NowMs();
  while (NowMs() - start < cap_ms) {
    obs.WaitEvents(ms / 4);
    const double a2 = ProcessCpuMs(app), s2 = ProcessCpuMs(server);
    if (a2 != a || s2 != s) {
      a = a2;
      s = s2;
      since = NowMs();
    } else if (NowMs() - since >= ms) {
      return;
    }
  }
  Fail("the program did not go idle");
}

// Stops the program and waits until it is stopped.
void Pause(pid_t pid) {
  kill(pid, SIGSTOP);
  for (int i = 0; i < 1000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T') return;
    SleepMs(0.2);
  }
  Fail("the program did not stop");
}

void Click(Display* d) {
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
}

int Presses(const Options& o) {
  Observer obs;
  if (!obs.HasXTest()) Fail("the X server has no XTEST extension");
  if (o.server_pid <= 0) Fail("--server-pid is needed for the server's CPU time");
  Display* d = obs.display();
  std::vector<long> lengths;
  {
    std::stringstream in(o.lengths);
    std::string item;
    while (std::getline(in, item, ',')) lengths.push_back(std::stol(item));
  }
  std::sort(lengths.begin(), lengths.end());

  std::printf(
      "Presses: XTest click on the key \"1\" -> last damage (%.0f ms of quiet), "
      "%d presses per length\n\n",
      o.quiet_ms, o.presses);
  const bool wine = o.wineserver_pid > 0;
  std::printf(
      "| program | digits | press -> repaint, median | min | max | app CPU/press | "
      "X server CPU/press |%s typing up to here |\n",
      wine ? " Wine server CPU/press |" : "");
  std::printf("|---|---|---|---|---|---|---|%s---|\n", wine ? "---|" : "");
  std::fflush(stdout);

  for (const std::string& path : o.programs) {
    obs.WaitQuiet(o.quiet_ms);
    obs.ResetDamage();
    obs.ForgetWindows();
    const double start = NowMs();
    const pid_t pid = Launch(path);
    const Frame f = WaitFirstFrame(obs, pid, start, o.quiet_ms, o.cap_ms);
    if (!f.ok) Fail(path + ": " + f.error);
    // A window manager may still move the window once it has framed it.
    WaitIdle(obs, pid, o.server_pid, 50);
    obs.WaitQuiet(o.quiet_ms);
    // The one window shown: a Windows program may also own hidden ones (its
    // taskbar entry), which Wine gives X windows too.
    std::vector<Window> windows;
    for (Window w : obs.ClosableWindows()) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable) windows.push_back(w);
    }
    if (windows.size() != 1) Fail(path + ": expected one top-level window shown");
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, windows[0], DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, windows[0], &attributes);
    if (attributes.width != kClientWidth || attributes.height != kClientHeight)
      std::fprintf(stderr, "xbench: %s: client area %dx%d, not %dx%d; key positions may be off\n",
                   path.c_str(), attributes.width, attributes.height, kClientWidth, kClientHeight);
    XTestFakeMotionEvent(d, -1, x + kKey1X, y + kKey1Y, CurrentTime);
    XFlush(d);
    WaitIdle(obs, pid, o.server_pid, 50);
    obs.WaitQuiet(o.quiet_ms);

    long digits = 0;
    for (long target : lengths) {
      // Type up to one short of the length as fast as the program takes it.
      // The server turns to other clients after every synthetic event, so the
      // program would handle each click alone and repaint after each one:
      // O(n^2) in the server. Stopped while a batch is sent, it finds the
      // whole batch queued when it goes on, handles it in one pass of its
      // event loop and repaints once. A wait until both processes are idle
      // keeps the queue bounded.
      const double fill_start = NowMs();
      if (o.trace) obs.Trace(fill_start);
      while (digits < target - 1) {
        const long batch = std::min<long>(kBatch, target - 1 - digits);
        Pause(pid);
        for (long i = 0; i < batch; ++i) Click(d);
        XSync(d, False);
        const double sent = NowMs();
        kill(pid, SIGCONT);
        digits += batch;
        const double a0 = ProcessCpuMs(pid), s0 = ProcessCpuMs(o.server_pid);
        WaitIdle(obs, pid, o.server_pid, 20);
        if (o.trace)
          std::fprintf(
              stderr,
              "  batch of %ld: sent in %.1f ms, idle after %.1f ms; cpu app %.1f server %.1f\n",
              batch, sent - fill_start, NowMs() - sent, ProcessCpuMs(pid) - a0,
              ProcessCpuMs(o.server_pid) - s0);
      }
      obs.WaitQuiet(o.quiet_ms);
      const double fill_s = (NowMs() - fill_start) / 1000;

      std::vector<double> latencies;
      const double app0 = ProcessCpuMs(pid), server0 = ProcessCpuMs(o.server_pid);
      const double wine0 = wine ? ProcessCpuMs(o.wineserver_pid) : 0;
      for (int i = 0; i < o.presses; ++i) {
        obs.ResetDamage();
        const double t0 = NowMs();
        if (o.trace) {
          std::fprintf(stderr, "%s, press %d at %ld digits:\n", path.c_str(), i + 1, digits + 1);
          obs.Trace(t0);
        }
        Click(d);
        XFlush(d);
        ++digits;
        // The repaint is complete once nothing more is drawn for the quiet
        // period and the program has gone idle.
        for (;;) {
          obs.WaitEvents(10);
          if (obs.LastDamage() >= 0 && NowMs() - obs.LastDamage() >= o.quiet_ms) {
            const double last = obs.LastDamage();
            WaitIdle(obs, pid, o.server_pid, 10);
            if (obs.LastDamage() == last) break;
          }
          if (NowMs() - t0 > o.cap_ms) Fail(path + ": a press drew nothing");
        }
        latencies.push_back(obs.LastDamage() - t0);
      }
      const double app_cpu = (ProcessCpuMs(pid) - app0) / o.presses;
      const double server_cpu = (ProcessCpuMs(o.server_pid) - server0) / o.presses;
      const double wine_cpu = wine ? (ProcessCpuMs(o.wineserver_pid) - wine0) / o.presses : 0;
      obs.Trace(-1);
      if (!o.shots.empty()) {
        // What the pupil would see at this length, for checking the run.
        const std::string command = "import -window root '" + o.shots + "/" + Basename(path) + "-" +
                                    std::to_string(target) + ".png'";
        if (std::system(command.c_str()) != 0)
          std::fprintf(stderr, "xbench: %s failed\n", command.c_str());
      }
      const Stats s = Summarise(latencies);
      char wine_column[32] = "";
      if (wine) std::snprintf(wine_column, sizeof wine_column, " %.2f ms |", wine_cpu);
      std::printf("| %s | %ld | %.2f ms | %.2f | %.2f | %.2f ms | %.2f ms |%s %.1f s |\n",
                  Basename(path).c_str(), target, s.median, s.min, s.max, app_cpu, server_cpu,
                  wine_column, fill_s);
      std::fflush(stdout);
    }
    bool killed = false;
    Close(obs, pid, &killed);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGHUP, OnSignal);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: xbench startup [--rounds N] [--warmup N] [--quiet-ms MS] "
                 "[--reference PROGRAM] [--raw FILE] [--trace] PROGRAM...\n"
                 "       xbench presses --server-pid PID [--wineserver-pid PID] "
                 "[--lengths 1,1000,...] [--presses N] [--shots DIR] [--trace] PROGRAM...\n");
    return 2;
  }
  const std::string mode = argv[1];
  const Options o = ParseOptions(argc, argv, 2);
  int rc = 2;
  if (mode == "startup")
    rc = Startup(o);
  else if (mode == "presses")
    rc = Presses(o);
  else
    Fail("unknown mode " + mode);
  KillChild();
  return rc;
}
