#!/usr/bin/env python3
"""End-to-end checks of the Windows programs under Wine's own desktop, which
draws the frames and the taskbar as Windows does, where under an X11 window
manager the manager draws them.

    shell.py CASE PROGRAM ARTIFACT_DIR

PROGRAM is fractadd.exe; fractsub.exe is taken from the same folder, and
shell_probe.exe (tests/win32) from $FRACTIONS_SHELL_PROBE. The prefix in
$WINEPREFIX has the shell turned on for a desktop named after each case
(tools/wine-prefix.sh --shell). Programs are started inside the desktop by
the probe, which reports their exit status; the probe also lists the
desktop's windows and the taskbar's entries.
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import CHECK, CLEAR, CLOSE, NEUTRAL, lum  # noqa: E402
from harness import Desktop, check, main, wait_for  # noqa: E402

DESKTOP_W, DESKTOP_H = 1200, 800
TITLE = "Обыкновенные дроби"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineDesktop(Desktop):
    """Xvfb alone: Wine's desktop is the one window on it, and draws every
    frame and the taskbar itself."""

    def __init__(self, artifacts, name):
        super().__init__(artifacts)
        self.name = name
        self.wine = os.environ.get("FRACTIONS_WINE", "wine")
        self.probe_exe = os.environ["FRACTIONS_SHELL_PROBE"]
        self.count = 0

    def _start_wm(self):
        check(wait_for(lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")[0] == 0, 10),
              "the X server on %s takes no clients" % self.display)
        self.tool("xdotool", "key", "shift")  # as in the harness: the first key, spent

    def inside(self, *argv, name):
        """Starts a Windows program inside the desktop."""
        return self.spawn([self.wine, "explorer", "/desktop=%s,%dx%d" % (self.name, DESKTOP_W,
                                                                          DESKTOP_H), *argv], name)

    def start(self, program, name):
        """The program, started by the probe; returns the file its exit
        status will be written to."""
        status = os.path.join(self.artifacts, name + ".status")
        self.inside(self.probe_exe, windows_path(status), "run", windows_path(program), name=name)
        return status

    def windows(self):
        """(windows topmost first, taskbar entries), as the probe lists them."""
        self.count += 1
        out = os.path.join(self.artifacts, "windows-%d.txt" % self.count)
        self.inside(self.probe_exe, windows_path(out), "windows", name="probe-%d" % self.count)
        check(wait_for(lambda: os.path.exists(out), 30), "the probe wrote no list of windows")
        wins, entries = [], []
        with open(out, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split(" ")
                if parts[0] == "window":
                    flags = dict(p.split("=", 1) for p in parts[4:8])
                    x0, y0, x1, y1, cx, cy = map(int, parts[8:14])
                    wins.append({"hwnd": parts[1], "image": parts[2], "class": parts[3],
                                 "topmost": flags["topmost"] == "1",
                                 "iconic": flags["iconic"] == "1",
                                 "enabled": flags["enabled"] == "1", "owner": flags["owner"],
                                 "rect": (x0, y0, x1, y1), "client": (cx, cy),
                                 "text_width": int(parts[14].split("=")[1]),
                                 "text": " ".join(parts[15:])})
                elif parts[0] == "ok":
                    for w in wins:
                        if w["hwnd"] == parts[1]:
                            w["ok"] = tuple(map(int, parts[2:6]))
                elif parts[0] == "entry":
                    entries.append({"hwnd": parts[1], "image": parts[2],
                                    "rect": tuple(map(int, parts[3:7])),
                                    "text": " ".join(parts[7:])})
        return wins, entries


def status_of(path, timeout=15):
    def read():
        if os.path.exists(path):
            with open(path) as f:
                return f.read().strip() or None
        return None
    return wait_for(read, timeout)


def forms(wins, image=None):
    return [w for w in wins if w["class"] == "FractionsForm" and image in (None, w["image"])]


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def click_client(d, form, point, button=1):
    d.tool("xdotool", "mousemove", "--sync", str(form["client"][0] + point[0]),
           str(form["client"][1] + point[1]), "click", str(button))


def taskbar_menu(d, entry, item):
    """Opens the window menu of a taskbar entry with a right click and clicks
    one of its items, "minimize" or "close": Wine's menu there is Restore,
    Minimize, a separator, Close, a separator, About Wine, in rows of one
    height and separators of another (0.29 and 0.6 of its height down)."""
    x, y = centre(entry["rect"])
    d.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "3")
    menu = wait_for(lambda: next((w for w in d.windows()[0] if w["class"] == "#32768"), None), 10)
    check(menu, "no menu opened on the taskbar entry %s" % entry["text"])
    x0, y0, x1, y1 = menu["rect"]
    at = {"minimize": 0.29, "close": 0.6}[item]
    d.screenshot().save(os.path.join(d.artifacts, "%s-menu" % entry["text"]))
    d.tool("xdotool", "mousemove", "--sync", str((x0 + x1) // 2), str(int(y0 + (y1 - y0) * at)),
           "click", "1")


def caption_has_no_icon(shot, form, artifacts, name):
    """The caption's left end, compared with its background: what is drawn
    there from the frame's left edge is the caption's text alone, as wide as
    the text; an icon would come first and widen it by its own width."""
    x0, y0, x1, _ = form["rect"]
    cx, cy = form["client"]
    border = cx - x0
    top, bottom = y0 + border, cy - 1
    band = shot.crop(x0, y0, x1 - x0, cy - y0)
    band.save(os.path.join(artifacts, name + "-caption"))
    row_y = (top + bottom) // 2
    background = shot.pixel(x0 + border + 1, top + 1)
    # The close box stands at the right end: look left of the caption's middle.
    limit = (x0 + x1) // 2
    ink = [x for x in range(x0 + border, limit)
           if any(abs(lum(shot.pixel(x, y)) - lum(background)) > 48 for y in range(top + 1, bottom))]
    check(ink, "%s: no caption text found at y %d..%d" % (name, top, bottom))
    width = ink[-1] - ink[0] + 1
    lead = ink[0] - (x0 + border)
    check(lead < 8, "%s: the caption's left end is blank for %d px before the first ink: room "
          "kept for an icon" % (name, lead))
    check(abs(width - form["text_width"]) <= 3,
          "%s: the caption's ink is %d px wide from x %d, its text %d px: something more than the "
          "text is drawn there (row %d)" % (name, width, ink[0], form["text_width"], row_y))


def taskbar(program, artifacts):
    """Two programs: two taskbar entries with their titles, none for the
    forms; no icon on either title bar; minimised and restored from the
    taskbar; the taskbar's close ends each with status 0."""
    folder = os.path.dirname(program)
    with WineDesktop(artifacts, "taskbar") as d:
        status = {}
        for name in ("fractadd", "fractsub"):
            status[name] = d.start(os.path.join(folder, name + ".exe"), name)
            check(wait_for(lambda: forms(d.windows()[0], name + ".exe"), 30),
                  "%s showed no window in Wine's desktop" % name)
        wins, entries = wait_for(lambda: (lambda w, e: (w, e) if len(e) >= 2 else None)(
            *d.windows()), 10) or d.windows()
        d.screenshot().save(os.path.join(artifacts, "desktop"))
        shown = sorted((e["image"], e["text"]) for e in entries)
        check(shown == [("fractadd.exe", "fractadd"), ("fractsub.exe", "fractsub")],
              "the taskbar shows %s, not one entry per program reading its title" % shown)
        form_handles = {w["hwnd"] for w in forms(wins)}
        check(not form_handles & {e["hwnd"] for e in entries}, "a form has its own taskbar entry")
        for w in forms(wins):
            check(w["text"] == TITLE, "a form is captioned %r" % w["text"])

        # Each title bar in turn, on top.
        for name in ("fractsub", "fractadd"):
            form = forms(wins, name + ".exe")[0]
            if forms(wins)[0]["image"] != name + ".exe":
                click_client(d, form, NEUTRAL)
                wait_for(lambda: forms(d.windows()[0])[0]["image"] == name + ".exe", 10)
                time.sleep(0.3)
            caption_has_no_icon(d.screenshot(), form, artifacts, name)

        # Minimised from the taskbar entry's window menu, the program hides its
        # form; a click on the entry brings the form back on top. (Wine's
        # taskbar minimises on a click only the window that is itself active,
        # never the owner of the active one as Windows' does: the menu it is.)
        entry = next(e for e in d.windows()[1] if e["image"] == "fractsub.exe")
        x, y = centre(entry["rect"])

        def state():
            wins, _ = d.windows()
            app = next(w for w in wins if w["hwnd"] == entry["hwnd"])
            return app, forms(wins, "fractsub.exe")
        minimised = lambda: (lambda app, f: app["iconic"] and not f)(*state())  # noqa: E731
        taskbar_menu(d, entry, "minimize")
        wait_for(minimised, 10)
        check(minimised(), "the taskbar's Minimize left the form shown or the entry not minimised")
        d.screenshot().save(os.path.join(artifacts, "minimised"))
        d.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        check(wait_for(lambda: (lambda app, f: not app["iconic"] and f and f[0]["topmost"])(
            *state()), 10), "a click on the minimised entry did not bring the form back on top")

        # The taskbar entry's window menu, then its Close.
        for name in ("fractsub", "fractadd"):
            entry = next(e for e in d.windows()[1] if e["image"] == name + ".exe")
            taskbar_menu(d, entry, "close")
            got = status_of(status[name])
            check(got is not None, "%s still runs 15 s after the taskbar's close" % name)
            check(got == "exit 0", "the taskbar's close: %s %s" % (name, got))
            check(not forms(d.windows()[0], name + ".exe"), "%s's form is still shown" % name)


def error_box_two_copies(program, artifacts):
    """Copy B's error box, opened while copy A stays topmost, stands above A
    and can be answered."""
    with WineDesktop(artifacts, "errorbox") as d:
        status = [d.start(program, "first")]
        check(wait_for(lambda: len(forms(d.windows()[0])) == 1, 30), "copy A showed no window")
        status.append(d.start(program, "second"))
        check(wait_for(lambda: len(forms(d.windows()[0])) == 2, 30), "copy B showed no window")
        wins, _ = d.windows()
        b, a = forms(wins)[0], forms(wins)[1]  # B was shown last: it is on top
        # B is dragged away by its title bar, down and to the right.
        x, y = b["rect"][0] + 60, (b["rect"][1] + b["client"][1]) // 2
        d.tool("xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1")
        for step in range(1, 6):
            d.tool("xdotool", "mousemove", "--sync", str(x + 30 * step), str(y + 30 * step))
        d.tool("xdotool", "mouseup", "1")
        b = wait_for(lambda: next((w for w in forms(d.windows()[0]) if w["hwnd"] == b["hwnd"] and
                                   w["rect"] != b["rect"]), None), 10)
        check(b, "copy B did not move")
        click_client(d, b, CLEAR)
        click_client(d, b, CHECK)

        def box_of_b():
            wins, _ = d.windows()
            return next(((wins, w) for w in wins if w["class"] == "#32770" and
                         w["image"] == b["image"] and w["owner"] == b["hwnd"]), None)
        found = wait_for(box_of_b, 15)
        check(found, "copy B's error box did not appear")
        wins, box = found
        d.screenshot().save(os.path.join(artifacts, "box"))
        order = [w["hwnd"] for w in wins]
        check(order.index(box["hwnd"]) < order.index(a["hwnd"]),
              "copy B's box is under copy A's topmost form: windows topmost first %s"
              % [(w["image"], w["class"]) for w in wins])
        check(box["topmost"], "copy B's box is not topmost")
        bx, by = centre(box["rect"])
        fx, fy = centre(next(w for w in wins if w["hwnd"] == b["hwnd"])["rect"])
        check(abs(bx - fx) <= 1 and abs(by - fy) <= 1,
              "copy B's box is centred at %s, its form at %s" % ((bx, by), (fx, fy)))
        # Answered as a pupil would: a click on its OK button.
        d.tool("xdotool", "mousemove", "--sync", *map(str, centre(box["ok"])), "click", "1")
        check(wait_for(lambda: not box_of_b(), 10), "copy B's box did not close on OK")
        wins, _ = d.windows()
        now_b = next(w for w in wins if w["hwnd"] == b["hwnd"])
        check(now_b["topmost"] and now_b["enabled"], "copy B's form is not back on top")
        for form, path in ((now_b, status[1]), (a, status[0])):
            click_client(d, form, CLOSE)
            check(status_of(path) == "exit 0", "Закрыть: %s" % status_of(path))


CASES = {
    "taskbar": taskbar,
    "error_box_two_copies": error_box_two_copies,
}

if __name__ == "__main__":
    sys.exit(main(CASES, sys.argv))
