#!/usr/bin/env python3
"""End-to-end checks of how fractadd and fractsub start, on a private Xvfb
with openbox: the files they touch, where many copies started at once land,
the picture with and without shared memory, and the first frame shown in
one piece.

    startup.py CASE PROGRAM ARTIFACT_DIR
"""

import ctypes
import os
import re
import select
import struct
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (SCALE, SCREEN_H, SCREEN_W, Desktop, Failure, Image, Program,  # noqa: E402
                     check, main, wait_for)
from e2e import CLIENT_H, CLIENT_W, TITLE, describe_diff, operation, start  # noqa: E402

# Parts of the illustration (at (8, 24) in the outer box, which sits at
# (8, 8)) that the exercise line's random task never covers: the pupil left
# of the board and the strip under it.
PICTURE_PARTS = ((8 + 8, 8 + 24, 120, 250), (8 + 8, 8 + 24 + 150, 741, 100))


def windows_titled(desktop, pids):
    """Managed main windows of the given processes, framed and mapped."""
    found = {}
    for c in desktop.clients():
        pid = (desktop.numbers(c, "_NET_WM_PID") or [None])[0]
        if pid not in pids or desktop.text_property(c, "_NET_WM_NAME") != TITLE:
            continue
        g = desktop.geometry(c)
        if g and g["mapped"] and desktop.numbers(c, "_NET_FRAME_EXTENTS"):
            found[pid] = c
    return found


def outer_origin(desktop, window):
    g = desktop.geometry(window)
    left, _, top, _ = desktop.numbers(window, "_NET_FRAME_EXTENTS")
    return g["x"] - left, g["y"] - top


def centred_origin(desktop, window):
    g = desktop.geometry(window)
    left, right, top, bottom = desktop.numbers(window, "_NET_FRAME_EXTENTS")
    return ((SCREEN_W - (g["w"] + left + right)) // 2, (SCREEN_H - (g["h"] + top + bottom)) // 2)


# -- files ---------------------------------------------------------------------

# Calls that change the file system, whatever their flags.
CHANGING_CALLS = {"creat", "mkdir", "mkdirat", "rmdir", "rename", "renameat", "renameat2",
                  "link", "linkat", "symlink", "symlinkat", "unlink", "unlinkat", "truncate",
                  "chmod", "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes",
                  "utimensat", "futimesat", "mknod", "mknodat"}
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")
CALL = re.compile(r"^(?:\[pid\s+\d+\]\s+|\d+\s+)?(\w+)\((.*)$")


def file_problems(log):
    """What a strace -e trace=%file log shows the program writing or reading
    of FLTK's preferences."""
    problems = []
    for line in log.splitlines():
        found = CALL.match(line)
        if not found:
            continue
        call, rest = found.groups()
        if call in CHANGING_CALLS:
            problems.append("changes a file: " + line.strip())
        elif call in ("open", "openat", "openat2") and WRITE_FLAGS.search(rest):
            problems.append("opens for writing: " + line.strip())
        if "fltk.prefs" in rest or "/.fltk" in rest or "/etc/fltk" in rest:
            problems.append("looks for FLTK's preferences: " + line.strip())
    return problems


def files(program, artifacts):
    operation(program)
    check(subprocess.run(["which", "strace"], capture_output=True).returncode == 0,
          "strace is not installed")
    with Desktop(artifacts) as d:
        # A first start brings font caches up to date if a font package was
        # just installed (fontconfig rewrites a stale cache, as fc-cache
        # would); the traced start after it must touch nothing.
        first = d.spawn([program], "warm-up")
        check(wait_for(lambda: windows_titled(d, {first.pid}), 30), "the first start showed no window")
        d.tool("wmctrl", "-i", "-c", windows_titled(d, {first.pid})[first.pid])
        first.wait(timeout=10)

        log = os.path.join(artifacts, "strace.log")
        # LeakSanitizer cannot run under ptrace; the other tests check leaks.
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = d.env(ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        traced = d.spawn(["strace", "-f", "-qq", "-e", "trace=%file", "-o", log, program],
                         "traced", env=env)
        # strace runs the program as its child: find its window by title.
        def window():
            for c in d.clients():
                if d.text_property(c, "_NET_WM_NAME") == TITLE:
                    g = d.geometry(c)
                    if g and g["mapped"]:
                        return c
            return None
        shown = wait_for(window, 30)
        check(shown, "no window appeared under strace (status %s): %s"
              % (traced.poll(), d.output(traced, "err")[-1000:]))
        d.tool("wmctrl", "-i", "-c", shown)
        try:
            status = traced.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the close command")
        check(status == 0, "the traced program ended with status %s: %s"
              % (status, d.output(traced, "err")[-1000:]))
        with open(log) as f:
            text = f.read()
        check("execve(" in text, "strace recorded nothing: %r" % text[:500])
        problems = file_problems(text)
        check(not problems, "%d file operations that must not happen (log: %s):\n  %s"
              % (len(problems), log, "\n  ".join(problems[:20])))


# -- many copies at once -------------------------------------------------------

COPIES = 20


def many_copies(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        copies = [d.spawn([program], "copy-%02d" % i) for i in range(COPIES)]
        pids = {p.pid for p in copies}
        # Where each copy was first seen framed: a copy must be mapped where
        # it belongs, not moved there afterwards.
        first_seen = {}

        def all_framed():
            framed = windows_titled(d, pids)
            for pid, w in framed.items():
                if pid not in first_seen:
                    first_seen[pid] = (outer_origin(d, w), centred_origin(d, w))
            return framed if len(framed) == COPIES else None
        framed = wait_for(all_framed, 60, interval=0.02)
        check(framed, "only %d of %d copies showed a framed window (exited: %s)"
              % (len(windows_titled(d, pids)), COPIES,
                 [p.poll() for p in copies if p.poll() is not None]))
        moved = ["pid %d first at %s, centred would be %s" % (pid, seen, want)
                 for pid, (seen, want) in sorted(first_seen.items()) if seen != want]

        def off_centre():
            wrong = []
            for pid, w in sorted(framed.items()):
                g = d.geometry(w)
                if (g["w"], g["h"]) != (CLIENT_W, CLIENT_H):
                    wrong.append("pid %d: client %dx%d" % (pid, g["w"], g["h"]))
                elif outer_origin(d, w) != centred_origin(d, w):
                    wrong.append("pid %d: frame at %s, centred would be %s"
                                 % (pid, outer_origin(d, w), centred_origin(d, w)))
            return wrong
        # A late move of any copy still gets a few seconds before it counts.
        wait_for(lambda: not off_centre(), 5, interval=0.2)
        wrong = off_centre()
        if wrong or moved:
            d.screenshot().save(os.path.join(artifacts, "screen"))
        check(not wrong, "%d of %d copies are not centred by their outer size: %s"
              % (len(wrong), COPIES, "; ".join(wrong)))
        check(not moved, "%d of %d copies were mapped off-centre and moved later: %s"
              % (len(moved), COPIES, "; ".join(moved)))


# -- the picture with and without shared memory ---------------------------------

def picture(desktop, program):
    app = start(desktop, program)
    shot = app.shot()
    parts = [shot.crop(*part) for part in PICTURE_PARTS]
    app.process.terminate()
    app.wait_exit()
    # One picture of the parts side by side.
    height = max(p.height for p in parts)
    rows = []
    for y in range(height):
        row = b""
        for p in parts:
            row += p.rgb[3 * y * p.width:3 * (y + 1) * p.width] if y < p.height else \
                b"\0" * (3 * p.width)
        rows.append(row)
    return Image(sum(p.width for p in parts), height, b"".join(rows))


def no_shared_memory(program, artifacts):
    operation(program)
    shots = {}
    for name, args in (("shared", ()), ("plain", ("-extension", "MIT-SHM"))):
        with Desktop(os.path.join(artifacts, name), server_args=args) as d:
            _, info, _ = d.run("xdpyinfo", "-queryExtensions")
            check(("MIT-SHM" in info) == (name == "shared"),
                  "the %s server %s MIT-SHM" % (name, "lacks" if name == "shared" else "offers"))
            shots[name] = picture(d, program)
            shots[name].save(os.path.join(artifacts, name + "-picture"))
    shared, plain = shots["shared"], shots["plain"]
    # Some of the picture is white paper; a failed upload is white all over.
    white = shared.count((255, 255, 255))
    check(white < shared.width * shared.height * 2 // 3,
          "the picture is %d of %d pixels white: it was not drawn"
          % (white, shared.width * shared.height))
    diff = plain.diff(shared)
    check(diff is None, "the picture differs without shared memory: " + describe_diff(diff))


# -- the first frame -------------------------------------------------------

class DamageLog:
    """Every rectangle the X server draws, as it reports them: one Damage
    object on the root window in raw-rectangle mode. Under Xvfb nothing is
    composited and every window draws straight into the screen, so the root's
    damage is every window's, from the first request of a window created
    after it on. Read on a thread of its own, stamped as it arrives."""

    EVENT_SIZE = 192  # sizeof(XEvent)

    def __init__(self, display):
        x11 = ctypes.CDLL("libX11.so.6")
        damage = ctypes.CDLL("libXdamage.so.1")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow",):
            getattr(x11, name).restype = ctypes.c_ulong
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        for name in ("XPending", "XConnectionNumber", "XCloseDisplay"):
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageQueryVersion.argtypes = damage.XDamageQueryExtension.argtypes
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open display %s" % display)
        base, error, major, minor = (ctypes.c_int() for _ in range(4))
        check(damage.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)),
              "the X server has no DAMAGE extension")
        damage.XDamageQueryVersion(self.dpy, ctypes.byref(major), ctypes.byref(minor))
        self.notify = base.value  # XDamageNotify is the extension's first event
        damage.XDamageCreate(self.dpy, x11.XDefaultRootWindow(self.dpy), 0)  # raw rectangles
        x11.XSync(self.dpy, 0)
        self.rects = []  # (monotonic seconds, x, y, w, h)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        fd = self.x11.XConnectionNumber(self.dpy)
        event = ctypes.create_string_buffer(self.EVENT_SIZE)
        while not self._stop.is_set():
            if self.x11.XPending(self.dpy) == 0:
                select.select([fd], [], [], 0.05)
                continue
            self.x11.XNextEvent(self.dpy, event)
            now = time.monotonic()
            if struct.unpack_from("i", event.raw)[0] != self.notify:
                continue
            # XDamageNotifyEvent on LP64: the area after type, serial,
            # send_event, display, drawable, damage, level, more, timestamp.
            x, y, w, h = struct.unpack_from("hhHH", event.raw, 64)
            self.rects.append((now, x, y, w, h))

    def quiet_for(self, seconds, timeout):
        """Waits until nothing has been drawn for `seconds`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            last = self.rects[-1][0] if self.rects else 0
            if time.monotonic() - last >= seconds:
                return True
            time.sleep(0.05)
        return False

    def close(self):
        self._stop.set()
        self._thread.join()
        self.x11.XCloseDisplay(self.dpy)


def first_frame(program, artifacts):
    """The window's first frame is drawn before it is shown and comes in one
    piece: the first thing the server draws in the client area is all of it,
    in one rectangle, and nothing redraws it whole afterwards, a pupil sees
    no frame being built up."""
    operation(program)
    with Desktop(artifacts) as d:
        # The pointer away from where the window opens: no key lights up.
        d.move_to(SCREEN_W - 1, SCREEN_H - 1)
        log = DamageLog(d.display)
        try:
            check(log.quiet_for(0.5, 20), "the screen never came to rest before the start")
            launched = time.monotonic()
            app = Program(d, program)
            window = app.wait_for_window()
            check(log.quiet_for(0.5, 20), "the screen never came to rest")
            g = d.geometry(window)
            rects = [r for r in log.rects if r[0] >= launched]
        finally:
            log.close()
        client = (g["x"], g["y"], g["w"], g["h"])
        check((g["w"], g["h"]) == (CLIENT_W * SCALE, CLIENT_H * SCALE),
              "the client area is %dx%d" % (g["w"], g["h"]))

        # Drawing in the window is clipped to it: what reaches past the client
        # area is another window's, the root's or the frame's.
        def within(r):
            return (client[0] <= r[1] and r[1] + r[3] <= client[0] + client[2]
                    and client[1] <= r[2] and r[2] + r[4] <= client[1] + client[3])
        inside = [r for r in rects if within(r)]
        with open(os.path.join(artifacts, "damage.txt"), "w") as f:
            f.write("client area %d,%d %dx%d\n" % client)
            for t, x, y, w, h in rects:
                f.write("%8.2f ms  %d,%d %dx%d%s\n" % ((t - launched) * 1000, x, y, w, h,
                                                     "  in the client area" if within((t, x, y, w, h))
                                                     else ""))
        check(inside, "nothing was drawn in the client area")
        first = inside[0][1:]
        check(first == client, "the first drawing in the client area was %dx%d at (%d, %d), "
              "not the whole %dx%d area at (%d, %d): the frame was built up on the screen "
              "(%d rectangles in all, see damage.txt)"
              % (first[2], first[3], first[0], first[1], client[2], client[3], client[0],
                 client[1], len(inside)))
        whole_again = [r for r in inside[1:] if r[1:] == client]
        check(not whole_again, "the whole client area was drawn %d more times after the first "
              "frame (see damage.txt)" % len(whole_again))
        app.process.terminate()
        app.wait_exit()


CASES = {
    "files": files,
    "many_copies": many_copies,
    "no_shared_memory": no_shared_memory,
    "first_frame": first_frame,
}

if __name__ == "__main__":
    sys.exit(main(CASES, sys.argv))
