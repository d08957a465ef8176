"""A private X desktop for one end-to-end run: Xvfb on a free display, a window
manager (openbox unless FRACTIONS_E2E_WM names another), the program under
test, and the command-line tools that look at and drive it.

Everything started here dies with the test, also when CTest kills it.
"""

import ctypes
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# FRACTIONS_E2E_SCALE=2 gives a desktop at 200 %: a screen twice the size,
# with the Xft.dpi resource at 192 (a Windows program takes its density from
# the Wine prefix it runs in).
SCALE = int(os.environ.get("FRACTIONS_E2E_SCALE", "1"))
SCREEN_W, SCREEN_H = 1280 * SCALE, 1024 * SCALE
# FRACTIONS_E2E_SCREEN=1920x1080 gives a screen of that size instead.
if os.environ.get("FRACTIONS_E2E_SCREEN"):
    SCREEN_W, SCREEN_H = map(int, os.environ["FRACTIONS_E2E_SCREEN"].split("x"))

# The window managers a desktop can run: the command, and how the manager
# names itself on its check window (_NET_SUPPORTING_WM_CHECK). "quiet" is the
# tests' own (quiet_wm.cpp, its path in FRACTIONS_QUIET_WM): it announces the
# frame extents but never sets them.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], "Openbox"),
    "xfwm4": (["xfwm4", "--compositor=off", "--sm-client-disable"], "Xfwm4"),
    "metacity": (["metacity", "--sm-disable", "--no-composite"], "Metacity"),
    "icewm": (["icewm"], "IceWM"),
    "fluxbox": (["fluxbox"], "Fluxbox"),
    "mutter": (["mutter", "--x11", "--sm-disable"], "Mutter"),
    "quiet": ([os.environ.get("FRACTIONS_QUIET_WM", "quiet_wm")], "quiet"),
    # Wayland's reference compositor in a window on the X server, with
    # XWayland: the programs and the tools run on XWayland's display, and
    # the pointer is moved there through XTest (moved on the X server
    # instead, it lands off by a varying offset in weston's output).
    # The whole screen is weston's window on the X server.
    "weston": (["weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                "--idle-time=0"], ""),
}
WM = os.environ.get("FRACTIONS_E2E_WM", "openbox")

# ImageMagick by full path: another `convert` may come first on PATH.
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"


class Failure(Exception):
    """A test expectation that did not hold; the message says what was seen."""


class Skipped(Exception):
    """The case cannot run here; the message says why."""


# What CTest takes for a skipped test (SKIP_RETURN_CODE).
SKIP_CODE = 77


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(probe, timeout, interval=0.05):
    """Polls `probe` until it returns something truthy; returns that, or the
    last falsy value once `timeout` seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def _die_with_parent():
    # PR_SET_PDEATHSIG: a SIGKILLed test must not leave an X server behind.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL, 0, 0, 0)


class Image:
    """An 8-bit RGB picture read from a binary PPM."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        tokens, pos = [], 0
        while len(tokens) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            tokens.append(data[start:pos])
        pos += 1
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise Failure("screenshot is not an 8-bit PPM: %r" % tokens)
        w, h = int(tokens[1]), int(tokens[2])
        rgb = data[pos:pos + 3 * w * h]
        if len(rgb) != 3 * w * h:
            raise Failure("screenshot truncated")
        return Image(w, h, rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def count(self, colour):
        target = bytes(colour)
        return sum(1 for i in range(0, len(self.rgb), 3) if self.rgb[i:i + 3] == target)

    def diff(self, other):
        """None when equal, else (differing pixels, bounding box x0, y0, x1, y1)."""
        if (self.width, self.height) != (other.width, other.height):
            return (-1, 0, 0, other.width, other.height)
        if self.rgb == other.rgb:
            return None
        n, x0, y0, x1, y1 = 0, self.width, self.height, -1, -1
        for y in range(self.height):
            row = 3 * y * self.width
            a = self.rgb[row:row + 3 * self.width]
            b = other.rgb[row:row + 3 * self.width]
            if a == b:
                continue
            for x in range(self.width):
                if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                    n += 1
                    x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
        return (n, x0, y0, x1, y1)

    def save(self, path):
        ppm = path + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb)
        if os.access(CONVERT, os.X_OK):
            if subprocess.run([CONVERT, ppm, path + ".png"], capture_output=True).returncode == 0:
                os.unlink(ppm)


def describe_diff(d):
    if d is None:
        return "no difference"
    if d[0] < 0:
        return "sizes differ"
    return "%d pixels differ within x %d..%d, y %d..%d" % (d[0], d[1], d[3], d[2], d[4])


class Desktop:
    """Xvfb + a window manager on a display of their own. Use as a context
    manager. `wm` names one of WINDOW_MANAGERS; `wm_args` go to its command."""

    TOOLS = ("Xvfb", "xdotool", "wmctrl", "xprop", "xwininfo")

    def __init__(self, artifacts, server_args=(), wm=None, wm_args=()):
        self.artifacts = artifacts
        self.server_args = list(server_args)  # more Xvfb options
        self.wm = wm or WM
        check(self.wm in WINDOW_MANAGERS, "unknown window manager %r" % self.wm)
        self.wm_argv = WINDOW_MANAGERS[self.wm][0] + list(wm_args)
        # The tests' own manager and weston leave the frame extents unset.
        self.sets_extents = self.wm not in ("quiet", "weston")
        self.screen_display = None  # where the whole screen is shown, when not the display
        self.runtime_dir = None
        os.makedirs(artifacts, exist_ok=True)
        # The manager's settings and cache stay with the run, not in the user's home.
        self.home = os.path.join(artifacts, "home")
        os.makedirs(self.home, exist_ok=True)
        self.processes = []
        self.display = None
        missing = [t for t in self.TOOLS + (self.wm_argv[0],) if shutil.which(t) is None]
        missing += [t for t in (IMPORT, CONVERT) if not os.access(t, os.X_OK)]
        if missing:
            raise Failure("missing tools: " + ", ".join(missing))

    # -- processes ---------------------------------------------------------

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
        env.update(DISPLAY=self.display, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"))
        env.update(extra)
        return env

    def spawn(self, argv, name, env=None, **kwargs):
        out = open(os.path.join(self.artifacts, name + ".out"), "wb")
        err = open(os.path.join(self.artifacts, name + ".err"), "wb")
        with out, err:  # the child keeps its own copies
            p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                 env=env if env is not None else self.env(),
                                 preexec_fn=_die_with_parent, **kwargs)
        p.log_name = name
        self.processes.append(p)
        return p

    def output(self, process, stream):
        with open(os.path.join(self.artifacts, "%s.%s" % (process.log_name, stream)), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def __enter__(self):
        try:
            self._start_x()
            self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.dump()
        self.close()
        return False

    def dump(self):
        """What the desktop looked like when a test failed."""
        try:
            lines = ["display %s, active window 0x%x" % (self.display, self.active_window())]
            for c in self.clients():
                lines.append("%s %r pid %s state %s" % (
                    c, self.text_property(c, "_NET_WM_NAME"), self.numbers(c, "_NET_WM_PID"),
                    self.atoms(c, "_NET_WM_STATE")))
            with open(os.path.join(self.artifacts, "desktop.txt"), "w") as f:
                f.write("\n".join(lines) + "\n")
            self.screenshot().save(os.path.join(self.artifacts, "failure-screen"))
        except Exception as e:  # the report of the failure itself matters more
            sys.stderr.write("could not record the desktop: %s\n" % e)

    def _start_x(self):
        # A display number of our own, away from the usual :0 and xvfb-run's
        # :99 that other clients may try; Xvfb's lock settles any race, and
        # -displayfd tells when the server is ready.
        numbers = random.Random(os.getpid() + time.time_ns()).sample(range(100, 900), 20)
        for number in numbers:
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            r, w = os.pipe()
            # -noreset: a client that comes and goes must not restart the server
            # under the next one.
            self.xvfb = self.spawn(["Xvfb", ":%d" % number, "-displayfd", str(w), "-noreset",
                                    "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H),
                                    "-nolisten", "tcp", *self.server_args],
                                   "xvfb", env=dict(os.environ), pass_fds=(w,))
            os.close(w)
            text = b""
            deadline = time.monotonic() + 30
            while not text.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([r], [], [], 0.5)
                if ready:
                    chunk = os.read(r, 64)
                    if not chunk:
                        break
                    text += chunk
                elif self.xvfb.poll() is not None:
                    break
            os.close(r)
            if text.strip() == str(number).encode():
                self.display = ":%d" % number
                return
            if self.xvfb.poll() is None:
                self.xvfb.kill()
                self.xvfb.wait()
        raise Failure("Xvfb did not start on any of :%s; last status %s: %s"
                      % (", :".join(map(str, numbers)), self.xvfb.poll(),
                         self.output(self.xvfb, "err")[-2000:]))

    def _start_wm(self):
        check(wait_for(lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")[0] == 0, 10),
              "the X server on %s takes no clients (Xvfb status %s): %s"
              % (self.display, self.xvfb.poll(), self.output(self.xvfb, "err")[-2000:]))
        if SCALE != 1:
            # As a desktop's scaling setting does; the server keeps it, as it
            # runs with -noreset.
            xrdb = subprocess.run(["xrdb", "-nocpp", "-merge"], input=b"Xft.dpi: %d\n" % (96 * SCALE),
                                  env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
            check(xrdb.returncode == 0, "xrdb failed: %s" % xrdb.stderr.decode("utf-8", "replace"))
        if self.wm == "fluxbox":
            # Its default style sets the background through fbsetbg, which
            # finds no image tool and opens a message window about it.
            os.makedirs(os.path.join(self.home, ".fluxbox"), exist_ok=True)
            with open(os.path.join(self.home, ".fluxbox", "overlay"), "w") as f:
                f.write("background: none\n")
        if self.wm == "weston":
            self._start_weston()
            return
        # fluxbox and icewm keep their settings in $HOME; xfwm4 reads its
        # own through xfconfd on a session bus, a private one here.
        bus = self._start_bus() if self.wm == "xfwm4" else "disabled:"
        self.wm_process = self.spawn(self.wm_argv, self.wm, env=self.env(
            HOME=self.home, DBUS_SESSION_BUS_ADDRESS=bus, NO_AT_BRIDGE="1",
            GSETTINGS_BACKEND="memory"))
        wm_name = WINDOW_MANAGERS[self.wm][1]

        def wm_up():
            ids = re.findall(r"0x[0-9a-f]+", self.xprop_root("_NET_SUPPORTING_WM_CHECK"))
            return (ids and self.text_property(ids[0], "_NET_WM_NAME").startswith(wm_name)
                    or self.wm_process.poll() is not None)
        wait_for(wm_up, 30)
        check(self.wm_process.poll() is None and wm_up(),
              "%s did not come up on %s (status %s, Xvfb status %s): %s %s"
              % (self.wm, self.display, self.wm_process.poll(), self.xvfb.poll(),
                 self.output(self.wm_process, "out")[-1000:],
                 self.output(self.wm_process, "err")[-1000:]))
        if self.wm == "xfwm4":
            check(wait_for(self._xfwm4_started, 30),
                  "xfwm4 did not finish starting on %s" % self.display)
        # The first synthetic key of a server switches the keyboard the core
        # events come from; the server announces a new keymap and openbox
        # (and other managers) drop and re-take their key grabs, so a
        # shortcut typed right then reaches the focused window instead.
        # Spend that first key now, before any window of the program exists,
        # and wait until the manager has taken its grabs again.
        self.tool("xdotool", "key", "shift")
        check(self.wm_round_trip(), "%s did not answer a frame request on %s"
              % (self.wm, self.display))

    def wm_round_trip(self):
        """Asks the window manager the extents of a frame for a new window and
        waits for its answer: it handles its events in order, so by then it
        has handled every event the server sent it before the question. True
        at once where the manager does not answer it: fluxbox names it in
        _NET_SUPPORTED but answers no window it has not mapped, and the
        quiet manager never answers at all."""
        if (self.wm in ("fluxbox", "quiet")
                or "_NET_REQUEST_FRAME_EXTENTS" not in self.xprop_root("_NET_SUPPORTED")):
            return True
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.display.encode())
        check(display, "cannot open display %s" % self.display)
        try:
            root = x11.XDefaultRootWindow(display)
            probe = x11.XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0)
            event = ClientMessage(type=33, send_event=1, display=display, window=probe, format=32,
                                  message_type=x11.XInternAtom(
                                      display, b"_NET_REQUEST_FRAME_EXTENTS", 0))
            substructure = (1 << 19) | (1 << 20)  # redirect and notify
            x11.XSendEvent(display, root, 0, substructure, ctypes.byref(event))
            x11.XSync(display, 0)
            answered = wait_for(lambda: "=" in self.run(
                "xprop", "-id", "0x%x" % probe, "_NET_FRAME_EXTENTS")[1], 10)
        finally:
            x11.XCloseDisplay(display)
        return answered

    def _xfwm4_started(self):
        """xfwm4 names itself on the check window before it has taken the
        focus and framed the windows already on the screen; a window mapped
        in that gap is framed but never given the focus. It sets the active
        window (to none) as it begins that work, covers the screen with an
        unnamed input-only shield while it frames them, under a server grab
        (which holds up this query too), and takes the shield away at the
        end."""
        if not re.findall(r"0x[0-9a-f]+", self.xprop_root("_NET_ACTIVE_WINDOW")):
            return False
        _, out, _ = self.run("xwininfo", "-root", "-children")
        shield = r"\(has no name\): \(\)\s+%dx%d\+0\+0\s" % (SCREEN_W, SCREEN_H)
        return re.search(shield, out) is None

    def _start_weston(self):
        # A runtime folder of its own for the Wayland socket, short enough
        # for a socket's path.
        self.runtime_dir = tempfile.mkdtemp(prefix="fractions-xdg-")
        log = os.path.join(self.artifacts, "weston.log")
        self.wm_process = self.spawn(
            self.wm_argv + ["--width=%d" % SCREEN_W, "--height=%d" % SCREEN_H,
                            "--socket=wayland-e2e", "--log=" + log], "weston",
            env=self.env(HOME=self.home, XDG_RUNTIME_DIR=self.runtime_dir))

        def xwayland():
            try:
                with open(log) as f:
                    found = re.search(r"xserver listening on display (:\d+)", f.read())
            except OSError:
                found = None
            return found.group(1) if found else self.wm_process.poll() is not None
        number = wait_for(xwayland, 30)
        check(isinstance(number, str), "weston started no XWayland (status %s): %s"
              % (self.wm_process.poll(), open(log).read()[-1500:] if os.path.exists(log) else ""))
        self.screen_display, self.display = self.display, number
        # XWayland starts with its first client; weston's window manager
        # then announces itself on it.
        check(wait_for(lambda: re.findall(r"0x[0-9a-f]+", self.xprop_root(
            "_NET_SUPPORTING_WM_CHECK")), 30),
              "weston's window manager did not come up on XWayland %s: %s"
              % (self.display, open(log).read()[-1500:]))
        self.tool("xdotool", "key", "shift")

    def _start_bus(self):
        """A session bus of the desktop's own; returns its address."""
        r, w = os.pipe()
        self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w], "dbus",
                   env=self.env(HOME=self.home), pass_fds=(w,))
        os.close(w)
        with os.fdopen(r, "rb") as f:
            ready, _, _ = select.select([f], [], [], 10)
            address = f.readline().decode().strip() if ready else ""
        check(address, "the session bus did not start: %s" % self.output(
            self.processes[-1], "err")[-1000:])
        return address

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)

    # -- tools -------------------------------------------------------------

    def run(self, *argv, timeout=20):
        r = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                           env=self.env(LC_ALL="C.UTF-8"), timeout=timeout)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")

    def tool(self, *argv):
        status, out, err = self.run(*argv)
        check(status == 0, "%s failed (%d): %s" % (" ".join(argv), status, err.strip()))
        return out


    def xprop(self, window, prop, fmt=None):
        """The value part of `xprop -notype`, or None when the property is unset."""
        args = ["xprop", "-notype"]
        if fmt:
            args += ["-f", prop, fmt]
        args += ["-root"] if window == "root" else ["-id", window]
        status, out, _ = self.run(*args, prop)
        if status != 0 or "not found" in out or "no such atom" in out:
            return None
        value = out.strip()
        if value.startswith(prop):
            value = value[len(prop):].lstrip()
        if value[:1] in ("=", ":"):
            value = value[1:]
        return value.strip()

    def xprop_root(self, prop):
        return self.xprop("root", prop) or ""

    def numbers(self, window, prop, fmt="32c"):
        value = self.xprop(window, prop, fmt)
        if value is None:
            return None
        return [int(n, 0) for n in re.findall(r"-?(?:0x[0-9a-fA-F]+|\d+)", value)]

    def atoms(self, window, prop):
        value = self.xprop(window, prop)
        if value is None:
            return None
        return [a.strip() for a in value.split(",") if a.strip()]

    def text_property(self, window, prop):
        """A UTF-8 text property decoded from its bytes, whatever the locale."""
        value = self.numbers(window, prop, "8c")
        return bytes(value).decode("utf-8", "replace") if value is not None else ""

    def clients(self):
        if self.wm != "weston":
            return re.findall(r"0x[0-9a-f]+", self.xprop_root("_NET_CLIENT_LIST"))
        # weston keeps no client list: the mapped windows with a class.
        _, tree, _ = self.run("xwininfo", "-root", "-tree")
        named = re.findall(r'(0x[0-9a-f]+) "[^"\n]*": \("[^"\n]+" "[^"\n]+"\)', tree)
        return [w for w in named if (self.geometry(w) or {}).get("mapped")]

    def geometry(self, window):
        """Absolute client origin, size and map state from xwininfo, or None."""
        status, out, _ = self.run("xwininfo", "-id", window)
        if status != 0:
            return None
        field = lambda name: re.search(name + r":\s*(\S+)", out).group(1)
        return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
                "w": int(field("Width")), "h": int(field("Height")),
                "mapped": field("Map State") == "IsViewable"}

    def screenshot(self, window="root"):
        status, out = 1, b""
        for _ in range(5):  # a window being re-mapped can refuse once
            # The whole screen is the one shown: weston's, on the X server.
            display = self.screen_display if window == "root" else None
            r = subprocess.run([IMPORT, "-silent", "-window", window, "-depth", "8", "ppm:-"],
                               stdin=subprocess.DEVNULL, capture_output=True,
                               env=self.env(DISPLAY=display or self.display), timeout=20)
            status, out = r.returncode, r.stdout
            if status == 0 and out:
                return Image.from_ppm(out)
            time.sleep(0.1)
        raise Failure("screenshot of %s failed: %s" % (window, r.stderr.decode(errors="replace")))

    # -- input -------------------------------------------------------------

    def pointer(self):
        found = re.search(r"x:(-?\d+) y:(-?\d+)", self.tool("xdotool", "getmouselocation"))
        return int(found.group(1)), int(found.group(2))

    def move_to(self, x, y):
        # --sync waits for the motion, and for long when there is none to do.
        if self.pointer() != (x, y):
            self.tool("xdotool", "mousemove", "--sync", str(x), str(y))

    def tap_burst(self, x, y, times, then_x, then_y):
        """`times` presses and releases at (x, y), then the pointer moved on
        to (then_x, then_y), at once, as a touch panel's driver sends them:
        the whole burst through XTest in one write, which the X server takes,
        and stamps, as one instant. xdotool writes and flushes each event on
        its own, and on a busy machine the server takes them some
        milliseconds apart; Wine hands the taps after the first the place the
        pointer moves to next, and their times are all a program has to tell
        them from new taps there."""
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                              ctypes.c_ulong]
        display = x11.XOpenDisplay(self.display.encode())
        check(display, "cannot open display %s for XTest" % self.display)
        try:
            xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
            for _ in range(times):
                xtst.XTestFakeButtonEvent(display, 1, 1, 0)
                xtst.XTestFakeButtonEvent(display, 1, 0, 0)
            xtst.XTestFakeMotionEvent(display, -1, then_x, then_y, 0)
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def click_at(self, x, y):
        """Moves there and clicks at once, as a hand does."""
        if self.pointer() == (x, y):
            self.tool("xdotool", "click", "1")
        else:
            self.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def active_window(self):
        ids = re.findall(r"0x[0-9a-f]+", self.xprop_root("_NET_ACTIVE_WINDOW"))
        return int(ids[0], 16) if ids else 0


class Program:
    """The program under test, started on the desktop; `window` is its main
    window once `wait_for_window` has found it."""

    def __init__(self, desktop, path, args=(), name="program", env=None):
        self.desktop = desktop
        self.path = path
        self.name = os.path.basename(path)
        # A Windows program runs under Wine (the suite's prefix comes with
        # the environment).
        wine = [os.environ.get("FRACTIONS_WINE", "wine")] if path.endswith(".exe") else []
        self.process = desktop.spawn([*wine, path, *args], name, env=env)
        self.window = None

    def own_clients(self):
        """Managed windows whose _NET_WM_PID is this program's."""
        return [c for c in self.desktop.clients()
                if (self.desktop.numbers(c, "_NET_WM_PID") or [None])[0] == self.process.pid]

    def wait_for_window(self, timeout=30):
        d = self.desktop

        def framed():
            if self.process.poll() is not None:
                return None
            for c in self.own_clients():
                g = d.geometry(c)
                if g and g["mapped"] and (not d.sets_extents
                                          or d.numbers(c, "_NET_FRAME_EXTENTS")):
                    return c
            return None
        self.window = wait_for(framed, timeout)
        check(self.window, "no framed window of %s appeared (status %s); stderr: %s"
              % (self.name, self.process.poll(), self.stderr()))
        # The program moves its frame once it knows the frame's size: let the
        # position settle before anything is clicked.
        last = [None, 0]

        def settled():
            g = d.geometry(self.window)
            pos = (g["x"], g["y"]) if g else None
            last[1] = last[1] + 1 if pos == last[0] else 0
            last[0] = pos
            return last[1] >= 4
        wait_for(settled, 10)
        return self.window

    def origin(self):
        g = self.desktop.geometry(self.window)
        check(g is not None, "main window 0x%x is gone" % int(self.window, 16))
        return g["x"], g["y"]

    def click(self, x, y):
        """A real click at client coordinates."""
        ox, oy = self.origin()
        self.desktop.click_at(ox + x, oy + y)

    def move(self, x, y):
        ox, oy = self.origin()
        self.desktop.move_to(ox + x, oy + y)

    def shot(self):
        return self.desktop.screenshot(self.window)

    def stderr(self):
        return self.desktop.output(self.process, "err").strip() or "(empty)"

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None


def main(cases, argv):
    """e2e.py CASE PROGRAM ARTIFACT_DIR: runs one case against one program,
    keeping logs and screenshots in ARTIFACT_DIR."""
    def interrupted(number, _frame):
        raise Failure("stopped by signal %d from outside the test" % number)
    signal.signal(signal.SIGTERM, interrupted)
    if len(argv) != 4 or argv[1] not in cases:
        sys.stderr.write("usage: %s {%s} PROGRAM ARTIFACT_DIR\n" % (argv[0], "|".join(cases)))
        return 2
    case, program, artifacts = argv[1], os.path.abspath(argv[2]), argv[3]
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    try:
        cases[case](program, artifacts)
    except Failure as e:
        print("FAIL %s %s: %s" % (case, os.path.basename(program), e))
        print("logs and screenshots: " + artifacts)
        return 1
    except Skipped as e:
        print("SKIP %s %s: %s" % (case, os.path.basename(program), e))
        return SKIP_CODE
    print("PASS %s %s" % (case, os.path.basename(program)))
    return 0
