#!/usr/bin/env python3
"""End-to-end checks of fractadd and fractsub on a real X server and window
manager, worked with real pointer and key events.

    e2e.py CASE PROGRAM ARTIFACT_DIR

The programs print nothing and have no accessibility interface, so the task
is read from the screen: the digits on the board are compared with glyphs the
program itself draws when the keypad types each digit into the answer.
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (SCALE, SCREEN_H, SCREEN_W, Desktop, Failure, Program,  # noqa: E402
                     check, describe_diff, main, wait_for)

TITLE = "Обыкновенные дроби"
CLIENT_W, CLIENT_H = 895, 359

# Client coordinates. The keypad box sits at (445, 180) in the outer box,
# which sits at (8, 8) in the window.
KEYPAD = (8 + 445, 8 + 180)
KEY_CELLS = {"5": (5, 40), "6": (30, 40), "7": (55, 40), "8": (80, 40), "9": (105, 40),
             "0": (5, 61), "1": (30, 61), "2": (55, 61), "3": (80, 61), "4": (105, 61)}
KEYS = {d: (KEYPAD[0] + x + 11, KEYPAD[1] + y + 10) for d, (x, y) in KEY_CELLS.items()}
CLEAR = (KEYPAD[0] + 5 + 24, KEYPAD[1] + 82 + 10)   # "<<<"
CHECK = (KEYPAD[0] + 55 + 36, KEYPAD[1] + 82 + 10)  # "проверка"
NEXT = (8 + 750 + 50, 8 + 189 + 15)                 # "Далее"
CLOSE = (8 + 750 + 50, 8 + 259 + 15)                # "Закрыть"
NEUTRAL = (700, 330)                                # white, no control under it

# The verdict hangs right-aligned from the keypad box's caption line.
VERDICT = (KEYPAD[0] + 5, KEYPAD[1] + 14, 128 - 5 + 4, 26)
GREEN, RED = (0, 128, 0), (255, 0, 0)
HOVER_FACE = (229, 241, 251)  # a button's face with the pointer over it
TASK_COUNTER = (8 + 790, 8 + 38, 57, 36)
ERROR_COUNTER = (8 + 790, 8 + 110, 57, 36)

# The exercise line: numerators hang from y 48 of the outer box, every bar is
# two black rows at y 98..99, digits are 24 px wide, neighbours 10 px apart.
NUM_TOP, NUM_ROWS = 8 + 48, 50
BAR_Y = 8 + 98
FIRST_BAR_X = 8 + 190
BOARD_X = (8 + 136, 8 + 740)
DIGIT_W = 24
GAP = 10
SIGN_W = {"fractadd": 27, "fractsub": 24}
INK = 160          # luminance below this is drawn ink
PAPER = 224        # above this the board's cream counts as plain paper


def _times(value, factor):
    if isinstance(value, int):
        return value * factor
    if isinstance(value, tuple):
        return tuple(_times(v, factor) for v in value)
    return {k: _times(v, factor) for k, v in value.items()}


# On a desktop at 200 % (SCALE 2, see harness.py) the window is the 1x window
# doubled, every place and size with it.
for _name in ("CLIENT_W", "CLIENT_H", "KEYPAD", "KEYS", "CLEAR", "CHECK", "NEXT", "CLOSE",
              "NEUTRAL", "VERDICT", "TASK_COUNTER", "ERROR_COUNTER", "NUM_TOP", "NUM_ROWS",
              "BAR_Y", "FIRST_BAR_X", "BOARD_X", "DIGIT_W", "GAP", "SIGN_W"):
    globals()[_name] = _times(globals()[_name], SCALE)


def operation(program):
    name = os.path.basename(program)
    if name.endswith(".exe"):
        name = name[:-len(".exe")]
    check(name in SIGN_W, "unknown program " + name)
    return name


def under_wine(program):
    """The Windows program, run under Wine: its X properties are Wine's."""
    return program.endswith(".exe")


# -- reading the board -------------------------------------------------------

def lum(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000


def bar_run(img, x):
    """Length of the two-row black bar starting exactly at x (0 if none)."""
    n = 0
    while (x + n < img.width and img.pixel(x + n, BAR_Y) == (0, 0, 0)
           and img.pixel(x + n, BAR_Y + 1) == (0, 0, 0)):
        n += 1
    return n


def answer_bar(img):
    """The answer's bar: the rightmost bar on the board."""
    x, found = BOARD_X[0], None
    while x < BOARD_X[1]:
        n = bar_run(img, x)
        if n >= DIGIT_W:
            found = (x, n)
        x += max(n, 1)
    check(found, "no fraction bar found on the board")
    return found


def ink_columns(img, x0, width):
    return [x for x in range(x0, x0 + width)
            if any(lum(img.pixel(x, y)) < INK for y in range(NUM_TOP, NUM_TOP + NUM_ROWS))]


def digit_cells(img, bar):
    """Left edges of the digit cells of the numerator over `bar`: the text is
    centred over the bar, so its extent fixes the number of digits."""
    x0, width = bar
    ink = ink_columns(img, x0, width)
    if not ink:
        return []
    n = -(-(ink[-1] - ink[0] + 1) // DIGIT_W)
    left = x0 + (width - n * DIGIT_W) // 2
    check(left <= ink[0] and ink[-1] < left + n * DIGIT_W,
          "numerator over the bar at x %d (%d px) is not centred: ink at x %d..%d, "
          "%d digit(s) expected at x %d..%d" % (x0, width, ink[0], ink[-1], n, left,
                                                left + n * DIGIT_W - 1))
    return [left + i * DIGIT_W for i in range(n)]


def cell(img, x):
    return [min(lum(img.pixel(x + i, y)), PAPER)
            for y in range(NUM_TOP, NUM_TOP + NUM_ROWS) for i in range(DIGIT_W)]


def distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


class Glyphs:
    """Reference digit cells taken from the program's own answer numerator."""

    def __init__(self):
        self.refs = {}

    def classify(self, c, x):
        ranked = sorted((distance(c, ref), d) for d, ref in self.refs.items())
        (best, digit), (second, other) = ranked[0], ranked[1]
        check(best * 3 < second,
              "cannot tell the digit at x %d: %s differs by %d, %s by %d"
              % (x, digit, best, other, second))
        return digit

    def read(self, img, bar):
        return "".join(self.classify(cell(img, x), x) for x in digit_cells(img, bar))


def calibrate(app):
    """Types every digit on the keypad and keeps the glyph the answer shows."""
    glyphs = Glyphs()

    def answer_with(n):
        def probe():
            img = app.shot()
            return img if len(digit_cells(img, answer_bar(img))) == n else None
        img = wait_for(probe, 10)
        check(img, "the answer numerator did not show %d digit(s)" % n)
        return img

    def clear():
        app.click(*CLEAR)
        answer_with(0)

    for d in "123456789":
        app.click(*KEYS[d])
        img = answer_with(1)
        glyphs.refs[d] = cell(img, digit_cells(img, answer_bar(img))[0])
        clear()
    # A leading zero is refused, so 0 is taken as the second digit of 10.
    app.click(*KEYS["1"])
    answer_with(1)
    app.click(*KEYS["0"])
    img = answer_with(2)
    one, zero = digit_cells(img, answer_bar(img))
    glyphs.refs["0"] = cell(img, zero)
    check(glyphs.classify(cell(img, one), one) == "1",
          "keypad 1 drew a different glyph before a 0 than alone")
    clear()

    # Two keys drawing the same glyph would make every reading ambiguous.
    digits = sorted(glyphs.refs)
    for i, a in enumerate(digits):
        for b in digits[i + 1:]:
            check(distance(glyphs.refs[a], glyphs.refs[b]) > 20 * 255,
                  "keys %s and %s put the same glyph in the answer" % (a, b))
    return glyphs


def read_task(img, glyphs, program):
    """(Ch1, Ch2) read from the two task fractions."""
    w1 = bar_run(img, FIRST_BAR_X)
    check(w1 >= DIGIT_W, "no bar under the first fraction at x %d" % FIRST_BAR_X)
    x2 = FIRST_BAR_X + w1 + GAP + SIGN_W[program] + GAP
    w2 = bar_run(img, x2)
    check(w2 >= DIGIT_W, "no bar under the second fraction at x %d (first bar %d px)" % (x2, w1))
    ch1, ch2 = glyphs.read(img, (FIRST_BAR_X, w1)), glyphs.read(img, (x2, w2))
    check(ch1 and ch2, "task numerators not found: %r, %r" % (ch1, ch2))
    return int(ch1), int(ch2)


def type_answer(app, glyphs, text):
    """Clicks the digits of `text`, each time waiting until the answer shows
    the digits typed so far."""
    for i, d in enumerate(text):
        app.click(*KEYS[d])
        shown = [None]

        def probe():
            img = app.shot()
            shown[0] = glyphs.read(img, answer_bar(img))
            return shown[0] == text[:i + 1]
        check(wait_for(probe, 10), "after clicking %s the answer shows %r, not %r"
              % (" ".join(text[:i + 1]), shown[0], text[:i + 1]))


def answer_task(app, op, right):
    """Reads the task off the screen, types its answer (or one more than it,
    for a wrong answer) and checks it; returns (ch1, ch2, typed)."""
    glyphs = calibrate(app)
    ch1, ch2 = read_task(app.shot(), glyphs, op)
    expected = ch1 + ch2 if op == "fractadd" else ch1 - ch2
    typed = expected if right else expected + 1
    type_answer(app, glyphs, str(typed))
    app.click(*CHECK)
    app.move(*NEUTRAL)
    return ch1, ch2, typed


# -- helpers for the window as a whole ---------------------------------------

def start(desktop, program, args=(), env=None):
    app = Program(desktop, program, args, env=env)
    app.wait_for_window()
    app.move(*NEUTRAL)
    painted = wait_for(lambda: (lambda img: img if bar_run(img, FIRST_BAR_X) else None)(app.shot()),
                       10)
    check(painted, "the exercise line was never drawn")
    return app


def steady_shot(app):
    """A screenshot that two consecutive captures agree on."""
    last = [app.shot()]

    def probe():
        img = app.shot()
        same = img.rgb == last[0].rgb
        last[0] = img
        return img if same else None
    img = wait_for(probe, 10)
    check(img, "the window kept changing")
    return img


# Where things are, to name what a difference touches.
CONTROLS = {
    "проверка": (KEYPAD[0] + 55, KEYPAD[1] + 82, 73, 20),
    "<<<": (KEYPAD[0] + 5, KEYPAD[1] + 82, 48, 20),
    "digit keys": (KEYPAD[0] + 5, KEYPAD[1] + 40, 123, 41),
    "verdict": VERDICT,
    "task counter": TASK_COUNTER,
    "error counter": ERROR_COUNTER,
    "Далее": (8 + 750, 8 + 189, 100, 30),
    "Сброс": (8 + 750, 8 + 224, 100, 30),
    "Закрыть": (8 + 750, 8 + 259, 100, 30),
    "сократить": (8 + 623, 8 + 218, 80, 20),
    "exercise line": (BOARD_X[0], 8 + 35, BOARD_X[1] - BOARD_X[0], 126),
}


def where(before, after):
    """What differs between two screenshots: the area, the controls it
    touches and one pixel's colours."""
    d = after.diff(before)
    text = describe_diff(d)
    if d and d[0] > 0:
        _, x0, y0, x1, y1 = d
        hit = [name for name, (x, y, w, h) in CONTROLS.items()
               if x0 < x + w and x <= x1 and y0 < y + h and y <= y1]
        text += " (%s)" % (", ".join(hit) if hit else "no control there")
        x, y = next((x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                    if after.pixel(x, y) != before.pixel(x, y))
        text += "; at (%d, %d) %s was %s" % (x, y, after.pixel(x, y), before.pixel(x, y))
    return text


def region(img, box):
    return img.crop(*box)


def verdict_colours(img):
    area = region(img, VERDICT)
    return area.count(GREEN), area.count(RED)


def has_above(desktop, window):
    return "_NET_WM_STATE_ABOVE" in (desktop.atoms(window, "_NET_WM_STATE") or [])


def below_its_box(desktop, program, window, box):
    """The main window has given up its place on top to its error box. Under
    Wine the box is kept above every window, and Wine then marks its owner
    above too and stacks it right under the box, whatever the program asks:
    there the box must stand above the main window, both in the top layer."""
    if not has_above(desktop, window):
        return True
    if not under_wine(program) or not has_above(desktop, box):
        return False
    order = re.findall(r"0x[0-9a-f]+", desktop.xprop_root("_NET_CLIENT_LIST_STACKING"))
    ids = [int(w, 16) for w in order]
    return (int(window, 16) in ids and int(box, 16) in ids
            and ids.index(int(box, 16)) > ids.index(int(window, 16)))


def focus(desktop, app):
    # openbox gives a new window the focus: wait for that instead of clicking,
    # so that no click is still being handled when the keys come.
    active = lambda: desktop.active_window() == int(app.window, 16)  # noqa: E731
    for _ in range(3) if under_wine(app.path) else ():
        if wait_for(active, 5):
            break
        # Wine maps its windows without a user time, which openbox may take
        # as a window not to focus, and under load Wine may answer openbox's
        # focus offer late: a click on the bare form, then a request.
        app.click(*NEUTRAL)
        hover_barrier(app)
        if not wait_for(active, 2):
            desktop.run("xdotool", "windowactivate", app.window)
    check(wait_for(active, 10),
          "the main window did not get the focus (active window 0x%x)" % desktop.active_window())


def hover_barrier(app):
    """Waits until the program has handled every event sent so far: hovering
    a button repaints it, and events are handled in order."""
    x, y = NEXT[0] - 38, NEXT[1] - 8  # the button's face, clear of its caption
    if under_wine(app.path):
        x = NEXT[0] - 50  # the desktop style lights the button's edge, not its face
    normal = app.shot().pixel(x, y)
    app.move(*NEXT)
    lit = wait_for(lambda: app.shot().pixel(x, y) != normal, 10 if not under_wine(app.path) else 3)
    for step in (1, 2) if under_wine(app.path) and not lit else ():
        # Wine now and then drops a pointer move that comes right after
        # synthetic keys; the next move over the button is taken.
        app.move(NEXT[0] + step, NEXT[1])
        lit = wait_for(lambda: app.shot().pixel(x, y) != normal, 3)
        if lit:
            break
    check(lit, "hovering over Далее did not repaint it")
    app.move(*NEUTRAL)
    check(wait_for(lambda: app.shot().pixel(x, y) == normal, 10),
          "Далее stayed highlighted after the pointer left")


def expect_exit_0(app, how):
    status = app.wait_exit(10)
    check(status is not None, "%s: %s still runs 10 s later" % (how, app.name))
    check(status == 0, "%s: %s ended with status %s; stderr: %s"
          % (how, app.name, status, app.stderr()))


# -- cases -------------------------------------------------------------------

def answer_case(right):
    def case(program, artifacts):
        op = operation(program)
        with Desktop(artifacts) as d:
            app = start(d, program)
            before = steady_shot(app)
            ch1, ch2, typed = answer_task(app, op, right)
            img = wait_for(lambda: (lambda i: i if any(verdict_colours(i)) else None)(app.shot()),
                           10)
            sign = "+" if op == "fractadd" else "-"
            task = "task %d %s %d, typed %d" % (ch1, sign, ch2, typed)
            check(img, "%s: no verdict appeared after проверка" % task)
            img.save(os.path.join(artifacts, "verdict"))
            green, red = verdict_colours(img)
            counter = region(img, ERROR_COUNTER).diff(region(before, ERROR_COUNTER))
            if right:
                check(green > 0 and red == 0, "%s: verdict shows %d green and %d red pixels, "
                      "expected green only" % (task, green, red))
                check(counter is None, "%s: the error counter changed on a right answer (%s)"
                      % (task, describe_diff(counter)))
            else:
                check(red > 0 and green == 0, "%s: verdict shows %d green and %d red pixels, "
                      "expected red only" % (task, green, red))
                check(counter is not None, "%s: the error counter still shows what it showed "
                      "at the start" % task)
            tasks = region(img, TASK_COUNTER).diff(region(before, TASK_COUNTER))
            check(tasks is None, "%s: the task counter changed on a check (%s)"
                  % (task, describe_diff(tasks)))
    return case


def click_ok(d, program, box):
    """Answers an error box with a click on its OK button."""
    g = d.geometry(box)
    if under_wine(program):
        # The system's box: its one button is centred at the bottom;
        # once the box is painted (its light button band is there),
        # find the button's dark lower edge up the middle column.
        x = g["w"] // 2

        def painted():
            shot = d.screenshot(box)
            band = [lum(shot.pixel(x, y)) for y in range(g["h"] // 2, g["h"])]
            return shot if any(200 < v < 250 for v in band) else None
        shot = wait_for(painted, 10)
        check(shot, "the error box was never painted")
        edge = next((y for y in range(g["h"] - 1, g["h"] // 2, -1)
                     if lum(shot.pixel(x, y)) < 100), None)
        check(edge, "no button found at the bottom of the error box")
        # A click that comes while Wine is still taking the focus
        # over from openbox can be lost: click again if the box stays.
        for _ in range(3):
            d.click_at(g["x"] + x, g["y"] + edge - 8)
            if wait_for(lambda: box not in d.clients(), 3):
                break
        return
    d.click_at(g["x"] + g["w"] // 2, g["y"] + g["h"] - 12 - 23 // 2)


def error_box(program, artifacts):
    name = operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        check(wait_for(lambda: has_above(d, app.window), 10), "the main window is not above")

        def by_click(box):
            click_ok(d, program, box)

        def by_return(box):
            check(wait_for(lambda: d.active_window() == int(box, 16), 10),
                  "the error box did not get the focus")
            d.tool("xdotool", "key", "Return")

        # The box is answered either way, and more than once: each time the
        # window must come back exactly as it was.
        rounds = [("OK button", by_click), ("Return key", by_return)] * 2
        rounds.append(("OK button", by_click))
        if under_wine(program):
            # Under openbox, Wine does not always take over the keyboard focus
            # of a box that openbox made active: keys may never reach it.
            rounds = [("OK button", by_click)] * 3
        for number, (how, answer) in enumerate(rounds, 1):
            how = "%s (round %d)" % (how, number)
            before = steady_shot(app)
            app.click(*CHECK)
            boxes = wait_for(lambda: [c for c in app.own_clients() if c != app.window], 10)
            check(boxes, "%s: no error box appeared after an empty проверка" % how)
            check(len(boxes) == 1, "%s: %d new windows appeared" % (how, len(boxes)))
            box = boxes[0]
            d.screenshot().save(os.path.join(artifacts, "box-%d" % number))
            title = d.text_property(box, "_NET_WM_NAME")
            check(title == name, "%s: the error box is titled %r, not %r"
                  % (how, title, name))
            check(wait_for(lambda: below_its_box(d, program, app.window, box), 10),
                  "%s: the main window stayed above while the error box was open "
                  "(_NET_WM_STATE %s)" % (how, d.atoms(app.window, "_NET_WM_STATE")))
            answer(box)
            check(wait_for(lambda: box not in d.clients(), 10),
                  "%s: the error box is still open" % how)
            check(app.process.poll() is None,
                  "%s: the program ended (status %s)" % (how, app.process.poll()))
            check(wait_for(lambda: has_above(d, app.window), 10),
                  "%s: the main window did not go back above (_NET_WM_STATE %s)"
                  % (how, d.atoms(app.window, "_NET_WM_STATE")))
            app.move(*NEUTRAL)
            after = wait_for(lambda: (lambda i: i if i.rgb == before.rgb else None)(app.shot()), 5)
            if not after:
                seen = app.shot()
                before.save(os.path.join(artifacts, "before-%d" % number))
                seen.save(os.path.join(artifacts, "after-%d" % number))
                raise Failure("%s: with the pointer back at %s, the main window looks different "
                              "after the error box: %s" % (how, NEUTRAL, where(before, seen)))


def keys(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        focus(d, app)
        before = steady_shot(app)
        keys = ["Escape", "Return", "KP_Enter", "space", "BackSpace", "Tab",
                "1", "2", "5", "0", "KP_3", "plus", "minus"]
        d.tool("xdotool", "key", "--window", app.window, "--delay", "20", *keys)
        check(d.active_window() == int(app.window, 16), "the main window lost the focus")
        d.tool("xdotool", "key", "--delay", "20", *keys)
        hover_barrier(app)
        check(app.process.poll() is None,
              "the program ended on a key (status %s)" % app.process.poll())
        g = d.geometry(app.window)
        check(g and g["mapped"] and app.window in d.clients(), "the main window is gone")
        after = steady_shot(app)
        if after.rgb != before.rgb:
            before.save(os.path.join(artifacts, "before"))
            after.save(os.path.join(artifacts, "after"))
            raise Failure("keys changed the window: " + where(before, after))


def hover_at_start(program, artifacts):
    """A window that comes up under the pointer shows the button under it
    lit, as when the pointer moves in: the first frame, drawn before the
    window was mapped, is not the last word."""
    operation(program)
    face = (NEXT[0] - 38, NEXT[1] - 8)  # Далее's face, clear of its caption
    with Desktop(artifacts) as d:
        # Every copy is centred: a first one shows where the window goes.
        first = start(d, program)
        ox, oy = first.origin()
        normal = first.shot().pixel(*face)
        first.click(*CLOSE)
        expect_exit_0(first, "Закрыть in the first copy")
        d.move_to(ox + NEXT[0], oy + NEXT[1])
        app = Program(d, program, name="second")
        app.wait_for_window()
        check(app.origin() == (ox, oy), "the second copy is at %s, the first was at %s"
              % (app.origin(), (ox, oy)))
        lit = wait_for(lambda: app.shot().pixel(*face) == HOVER_FACE, 10)
        if not lit:
            app.shot().save(os.path.join(artifacts, "not-lit"))
        check(lit, "Далее under the pointer at the start shows %s (%s unlit), not %s"
              % (app.shot().pixel(*face), normal, HOVER_FACE))
        app.move(*NEUTRAL)
        check(wait_for(lambda: app.shot().pixel(*face) == normal, 10),
              "Далее stayed lit after the pointer left")
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


def properties(program, artifacts):
    name = operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        w = app.window
        problems = []

        def expect(ok, what):
            if not ok:
                problems.append(what)

        expect(wait_for(lambda: has_above(d, w), 10),
               "_NET_WM_STATE lacks _NET_WM_STATE_ABOVE: %s" % d.atoms(w, "_NET_WM_STATE"))

        hints = d.xprop(w, "WM_NORMAL_HINTS") or ""
        sizes = dict(re.findall(r"(minimum|maximum) size: (\d+ by \d+)", hints))
        expect(sizes.get("minimum") == sizes.get("maximum") == "%d by %d" % (CLIENT_W, CLIENT_H),
               "WM_NORMAL_HINTS sizes are %s" % (sizes or hints))

        motif = d.numbers(w, "_MOTIF_WM_HINTS") or []
        expect(len(motif) >= 2 and motif[0] & 0x1, "_MOTIF_WM_HINTS gives no functions: %s" % motif)
        if len(motif) >= 2:
            for bit, what in ((0x1, "all"), (0x8, "minimise"), (0x10, "maximise")):
                expect(not motif[1] & bit, "_MOTIF_WM_HINTS functions 0x%x allow %s"
                       % (motif[1], what))
            expect(motif[1] & 0x20, "_MOTIF_WM_HINTS functions 0x%x lack close" % motif[1])

        allowed = d.atoms(w, "_NET_WM_ALLOWED_ACTIONS") or []
        for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                       "_NET_WM_ACTION_RESIZE"):
            expect(action not in allowed, "_NET_WM_ALLOWED_ACTIONS has %s" % action)
        expect("_NET_WM_ACTION_CLOSE" in allowed, "_NET_WM_ALLOWED_ACTIONS lacks close: %s"
               % allowed)

        icon = d.numbers(w, "_NET_WM_ICON") or []
        icons, i = [], 0
        while i + 2 <= len(icon):
            icons.append((icon[i], icon[i + 1]))
            i += 2 + icon[i] * icon[i + 1]
        expect(i == len(icon) and (32, 32) in icons,
               "_NET_WM_ICON holds %s (%d values), no 32x32 icon" % (icons, len(icon)))

        wm_class = re.findall(r'"([^"]*)"', d.xprop(w, "WM_CLASS") or "")
        # Wine names the class after the program file.
        want_class = name + ".exe" if under_wine(program) else name
        expect(len(wm_class) == 2 and wm_class[0] == want_class and
               wm_class[1].lower() == want_class, "WM_CLASS is %s" % wm_class)
        title = d.text_property(w, "_NET_WM_NAME")
        expect(title == TITLE, "_NET_WM_NAME is %r" % title)
        if not under_wine(program):
            # Wine writes WM_NAME and the icon name itself (compound text, and
            # the caption): only the X11 program is held to these.
            # Read only WM_NAME, a title bar must show the Russian title too:
            # the bytes must be the title and their type must say UTF-8.
            legacy = d.text_property(w, "WM_NAME")
            expect(legacy == TITLE, "WM_NAME is %r" % legacy)
            _, typed, _ = d.run("xprop", "-id", w, "WM_NAME")
            expect("(UTF8_STRING)" in typed, "WM_NAME is typed %r" % typed.strip())
            # A taskbar entry labelled by icon name shows the application title.
            for prop in ("WM_ICON_NAME", "_NET_WM_ICON_NAME"):
                icon_name = d.text_property(w, prop)
                expect(icon_name == name, "%s is %r" % (prop, icon_name))

        g = d.geometry(w)
        expect((g["w"], g["h"]) == (CLIENT_W, CLIENT_H), "client size %dx%d" % (g["w"], g["h"]))

        ext = d.numbers(w, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        left, right, top, bottom = ext
        outer_w, outer_h = g["w"] + left + right, g["h"] + top + bottom
        want = ((SCREEN_W - outer_w) // 2, (SCREEN_H - outer_h) // 2)

        def outer():
            gg = d.geometry(w)
            return (gg["x"] - left, gg["y"] - top)
        wait_for(lambda: outer() == want, 10)
        expect(outer() == want, "frame %dx%d (extents %s) is at %s, centred would be %s"
               % (outer_w, outer_h, ext, outer(), want))
        check(not problems, "; ".join(problems))


def close_button(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


def close_box(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        g = d.geometry(app.window)
        left, right, top, _ = d.numbers(app.window, "_NET_FRAME_EXTENTS")
        # The close box is the rightmost button of the title bar: find its
        # dark square outline on the bar's middle row.
        screen = d.screenshot()
        y = g["y"] - top + top // 2
        x_end = g["x"] + g["w"] + right - 1  # the frame's right border
        row = [lum(screen.pixel(x, y)) for x in range(x_end - 60, x_end)]
        paper = sorted(row)[len(row) // 2]
        dark = [x for x in range(x_end - 60, x_end) if lum(screen.pixel(x, y)) < paper - 40]
        check(dark, "no button found on the title bar at y %d" % y)
        edge = dark[-1]
        y0 = y1 = y
        while y0 > g["y"] - top and lum(screen.pixel(edge, y0 - 1)) < paper - 40:
            y0 -= 1
        while y1 < g["y"] - 1 and lum(screen.pixel(edge, y1 + 1)) < paper - 40:
            y1 += 1
        size = y1 - y0 + 1
        screen.save(os.path.join(artifacts, "screen"))
        check(6 <= size < top and lum(screen.pixel(edge - size + 1, y)) < paper - 40,
              "the title bar's rightmost button at x %d is not a square box (%d px high)"
              % (edge, size))
        d.click_at(edge - (size - 1) // 2, (y0 + y1) // 2)
        expect_exit_0(app, "the title bar's close box")


def close_alt_f4(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        focus(d, app)
        d.tool("xdotool", "key", "alt+F4")
        expect_exit_0(app, "Alt+F4")


def close_wm(program, artifacts):
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        d.tool("wmctrl", "-i", "-c", app.window)
        expect_exit_0(app, "the window manager's close command")


def arguments(program, artifacts):
    name = operation(program)
    with Desktop(artifacts) as d:
        other = ":999" if d.display != ":999" else ":998"
        app = start(d, program, ["-display", other, "--help", "-geometry", "10x10"])
        g = d.geometry(app.window)
        check((g["w"], g["h"]) == (CLIENT_W, CLIENT_H),
              "with arguments the window is %dx%d" % (g["w"], g["h"]))
        title = d.text_property(app.window, "_NET_WM_NAME")
        check(title == TITLE, "with arguments the title is %r" % title)
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть after starting with arguments")
        out = d.output(app.process, "out") + d.output(app.process, "err")
        check(out == "", "%s printed with arguments: %r" % (name, out[:500]))


def no_display(program, artifacts):
    number = 987
    while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock"
                                                                           % number):
        number += 1
    env = {k: v for k, v in os.environ.items() if k != "XAUTHORITY"}
    env["DISPLAY"] = ":%d" % number
    try:
        r = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("still running 30 s after failing to open :%d" % number)
    err = r.stderr.decode("utf-8", "replace")
    with open(os.path.join(artifacts, "stderr"), "w") as f:
        f.write(err)
    check(r.returncode != 0, "exit status 0 without a display")
    check(0 < r.returncode < 128, "exit status %d: killed by a signal" % r.returncode)
    lines = err.splitlines()
    check(len(lines) == 1 and lines[0].strip() and err.endswith("\n"),
          "expected one line on stderr, got %d: %r" % (len(lines), err[:500]))


def two_copies(program, artifacts):
    """Two copies at once, each with its own task: the second covers the
    first, works, and closes, and the first then shows what it showed."""
    op = operation(program)
    with Desktop(artifacts) as d:
        first = start(d, program)
        glyphs = calibrate(first)
        first.move(*NEUTRAL)
        hover_barrier(first)
        before = steady_shot(first)
        task1 = read_task(before, glyphs, op)
        second = Program(d, program, name="second")
        second.wait_for_window()
        check(second.window != first.window, "the second copy has no window of its own")
        second.move(*NEUTRAL)
        check(wait_for(lambda: bar_run(second.shot(), FIRST_BAR_X), 10),
              "the second copy never drew its exercise line")
        top = steady_shot(second)
        top.save(os.path.join(artifacts, "second"))
        task2 = read_task(top, glyphs, op)
        # Its own counters: a new task there counts there only.
        second.click(*NEXT)
        second.move(*NEUTRAL)
        check(wait_for(lambda: region(second.shot(), TASK_COUNTER).diff(
            region(top, TASK_COUNTER)) is not None, 10),
              "Далее in the second copy did not raise its task counter")
        check(first.process.poll() is None and second.process.poll() is None,
              "a copy ended: statuses %s, %s" % (first.process.poll(), second.process.poll()))
        second.click(*CLOSE)
        expect_exit_0(second, "Закрыть in the second copy")
        first.move(*NEUTRAL)
        after = wait_for(lambda: (lambda i: i if i.rgb == before.rgb else None)(first.shot()), 10)
        if not after:
            seen = first.shot()
            seen.save(os.path.join(artifacts, "first-after"))
            raise Failure("the first copy changed while the second ran: " + where(before, seen))
        check(first.process.poll() is None, "the first copy ended with the second")
        # Tasks are drawn at random: the same task in both is possible but
        # rare, and then the counters above still tell the copies apart.
        print("tasks: first %s, second %s" % (task1, task2))
        first.click(*CLOSE)
        expect_exit_0(first, "Закрыть in the first copy")


def error_box_two_copies_case(focus_on_a):
    """Copy B's error box stands above copy A's window, which stays on top,
    and is centred on B; answered, B is back on top. With focus_on_a, A holds
    the focus when B's box opens: the press on B's "проверка" reaches B
    without passing through the window manager, as an assistive tool's or a
    remote desktop's may, or A took the focus meanwhile."""
    def case(program, artifacts):
        error_box_two_copies(program, artifacts, focus_on_a)
    return case


def error_box_two_copies(program, artifacts, focus_on_a):
    operation(program)
    with Desktop(artifacts) as d:
        a = start(d, program)
        b = Program(d, program, name="second")
        b.wait_for_window()
        check(wait_for(lambda: has_above(d, a.window) and has_above(d, b.window), 10),
              "the copies are not both above")
        # B away from A, still over it in part: its window moved down and right.
        x, y = b.origin()
        d.tool("xdotool", "windowmove", "--sync", b.window, str(x + 150), str(y + 150))
        check(wait_for(lambda: b.origin() != (x, y), 10), "copy B did not move")
        b.wait_for_window()
        b.move(*NEUTRAL)
        check(wait_for(lambda: bar_run(b.shot(), FIRST_BAR_X), 10), "copy B is not drawn")
        b.click(*CLEAR)
        if focus_on_a:
            d.tool("xdotool", "windowactivate", "--sync", a.window)
            check(wait_for(lambda: d.active_window() == int(a.window, 16), 10),
                  "copy A did not get the focus")
            b.move(*CHECK)
            d.tool("xdotool", "click", "--window", b.window, "1")
        else:
            b.click(*CHECK)
        boxes = wait_for(lambda: [c for c in b.own_clients() if c != b.window], 10)
        check(boxes and len(boxes) == 1, "copy B opened %s new windows" % len(boxes or []))
        box = boxes[0]
        check(wait_for(lambda: has_above(d, box), 10),
              "copy B's box is not above (_NET_WM_STATE %s)" % d.atoms(box, "_NET_WM_STATE"))

        def stacked_over_a():
            order = re.findall(r"0x[0-9a-f]+", d.xprop_root("_NET_CLIENT_LIST_STACKING"))
            return box in order and a.window in order and order.index(box) > order.index(a.window)
        check(wait_for(stacked_over_a, 10), "copy B's box is stacked under copy A's window: %s"
              % d.xprop_root("_NET_CLIENT_LIST_STACKING"))
        d.screenshot().save(os.path.join(artifacts, "box"))
        g, gb = d.geometry(box), d.geometry(b.window)
        dx = (g["x"] + g["w"] // 2) - (gb["x"] + gb["w"] // 2)
        dy = (g["y"] + g["h"] // 2) - (gb["y"] + gb["h"] // 2)
        # Centred on B as each box centres itself: the frames may differ.
        # Wine places its box by its own idea of the frame, which openbox
        # then replaces: there the centring is held by the tests in Wine's
        # own desktop and in process.
        check(under_wine(program) or (abs(dx) <= 40 and abs(dy) <= 40),
              "copy B's box is %d, %d px off the middle of its window" % (dx, dy))
        click_ok(d, program, box)
        check(wait_for(lambda: box not in d.clients(), 10), "copy B's box is still open")
        check(wait_for(lambda: has_above(d, b.window), 10), "copy B did not go back above")
        for app, name in ((b, "B"), (a, "A")):
            app.click(*CLOSE)
            expect_exit_0(app, "Закрыть in copy " + name)


# -- under any window manager -------------------------------------------------

FORM = (255, 255, 255)  # the form's colour, around every control


def icon_sizes(desktop, window):
    """The sizes in a window's _NET_WM_ICON, or None when it is malformed."""
    icon = desktop.numbers(window, "_NET_WM_ICON") or []
    icons, i = [], 0
    while i + 2 <= len(icon):
        icons.append((icon[i], icon[i + 1]))
        i += 2 + icon[i] * icon[i + 1]
    return icons if i == len(icon) else None


def extents(desktop, window):
    return desktop.numbers(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]


def outer_box(desktop, window):
    """(x, y, w, h) of a window with its frame."""
    g = desktop.geometry(window)
    check(g is not None, "window 0x%x is gone" % int(window, 16))
    left, right, top, bottom = extents(desktop, window)
    return g["x"] - left, g["y"] - top, g["w"] + left + right, g["h"] + top + bottom


def centred_problem(desktop, window):
    """None when the window is centred on the screen by its outer size."""
    def off():
        x, y, w, h = outer_box(desktop, window)
        want = ((SCREEN_W - w) // 2, (SCREEN_H - h) // 2)
        return None if (x, y) == want else "frame %dx%d (extents %s) is at %s, centred is %s" % (
            w, h, extents(desktop, window), (x, y), want)
    return None if wait_for(lambda: off() is None, 10) else off()


def settle(desktop, window):
    """Waits until the window's place and size stop changing; returns them."""
    last = [None, 0]

    def steady():
        g = desktop.geometry(window)
        now = (g["x"], g["y"], g["w"], g["h"]) if g else None
        last[1] = last[1] + 1 if now == last[0] else 0
        last[0] = now
        return last[1] >= 5
    wait_for(steady, 10)
    return last[0]


def painted_problem(app, design):
    """None when the whole client area, whatever size it has now, shows the
    design (at the top left or centred) and the form's colour around it."""
    app.move(*NEUTRAL)
    img = steady_shot(app)
    if (img.width, img.height) == (design.width, design.height):
        return None if img.rgb == design.rgb else "the window changed: " + where(design, img)
    if img.width < design.width or img.height < design.height:
        return "the client area is %dx%d, smaller than the design" % (img.width, img.height)
    places = [(0, 0), ((img.width - design.width) // 2, (img.height - design.height) // 2)]
    at = next((p for p in places if img.crop(*p, design.width, design.height).rgb == design.rgb),
              None)
    if at is None:
        return "in a client area of %dx%d the design is neither at the top left nor centred: %s" % (
            img.width, img.height, where(design, img.crop(0, 0, design.width, design.height)))
    x0, y0 = at
    stray = [(x, y) for y in range(img.height) for x in range(img.width)
             if not (x0 <= x < x0 + design.width and y0 <= y < y0 + design.height)
             and img.pixel(x, y) != FORM]
    if stray:
        x, y = stray[0]
        return ("in a client area of %dx%d, %d pixels around the design are not the form's "
                "colour %s: at (%d, %d) %s" % (img.width, img.height, len(stray), FORM, x, y,
                                               img.pixel(x, y)))
    return None


def supports_above(desktop):
    """weston, for one, ignores "above" and says so."""
    return "_NET_WM_STATE_ABOVE" in (desktop.atoms("root", "_NET_SUPPORTED") or [])


def wm_window(program, artifacts):
    """Under the desktop's window manager: centred by its outer size, on top,
    and after each resize, maximise and fullscreen command back at its design
    size with every pixel of the client area painted."""
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        w = app.window
        problems = []
        if not wait_for(lambda: has_above(d, w), 10):
            problems.append("not above: _NET_WM_STATE %s" % d.atoms(w, "_NET_WM_STATE"))
        off = centred_problem(d, w)
        if off:
            problems.append(off)
        first = steady_shot(app)
        design = first.crop(0, 0, CLIENT_W, CLIENT_H)
        design.save(os.path.join(artifacts, "design"))
        if (first.width, first.height) != (CLIENT_W, CLIENT_H):
            problems.append("the client area is %dx%d at the start" % (first.width, first.height))
            paint = painted_problem(app, design)
            if paint:
                problems.append("at the start: " + paint)
        wmctrl = ["wmctrl", "-i", "-r", w]
        maximise = "maximized_vert,maximized_horz"
        commands = [
            ("a resize to 1200x700 (xdotool windowsize)",
             ["xdotool", "windowsize", w, "1200", "700"], None),
            ("a resize to 1100x650 (wmctrl -e)", wmctrl + ["-e", "0,-1,-1,1100,650"], None),
            ("maximise", wmctrl + ["-b", "add," + maximise], wmctrl + ["-b", "remove," + maximise]),
            ("fullscreen", wmctrl + ["-b", "add,fullscreen"], wmctrl + ["-b", "remove,fullscreen"]),
        ]
        for number, (what, command, undo) in enumerate(commands, 1):
            for step, argv in ((what, command), ("%s undone" % what, undo)):
                if argv is None:
                    continue
                d.tool(*argv)
                settle(d, w)
                d.screenshot().save(os.path.join(artifacts, "screen-%d%s" % (
                    number, "-undone" if argv is undo else "")))
                paint = painted_problem(app, design)
                if paint:
                    problems.append("after %s: %s" % (step, paint))
                size = lambda: (lambda g: (g["w"], g["h"]))(d.geometry(w))  # noqa: E731
                if not wait_for(lambda: size() == (CLIENT_W, CLIENT_H), 5):
                    problems.append("after %s the client area stays %dx%d" % ((step,) + size()))
        check(app.process.poll() is None, "the program ended (status %s); problems: %s"
              % (app.process.poll(), "; ".join(problems) or "none"))
        check(not problems, "; ".join(problems))
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


def wm_error_box(program, artifacts):
    """The error box under the desktop's window manager: centred on the main
    window, with the programs' icon, above the window, and answered."""
    operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        app.click(*CHECK)
        boxes = wait_for(lambda: [c for c in app.own_clients() if c != app.window], 10)
        check(boxes and len(boxes) == 1, "an empty проверка opened %d windows" % len(boxes or []))
        box = boxes[0]
        check(wait_for(lambda: (d.geometry(box) or {}).get("mapped") and
                       (not d.sets_extents or d.numbers(box, "_NET_FRAME_EXTENTS")), 10),
              "the error box was never mapped in a frame")
        settle(d, box)
        d.screenshot().save(os.path.join(artifacts, "box"))
        problems = []
        # Centred on the window: by the frames, or by the client areas where
        # the box's frame differs from the window's.
        wx, wy, ww, wh = outer_box(d, app.window)
        bx, by, bw, bh = outer_box(d, box)
        g, gb = d.geometry(app.window), d.geometry(box)
        outer_off = ((bx + bw // 2) - (wx + ww // 2), (by + bh // 2) - (wy + wh // 2))
        client_off = ((gb["x"] + gb["w"] // 2) - (g["x"] + g["w"] // 2),
                      (gb["y"] + gb["h"] // 2) - (g["y"] + g["h"] // 2))
        if max(map(abs, outer_off)) > 2 and max(map(abs, client_off)) > 2:
            problems.append("the box is off the window's middle by %s (frames) and %s (client "
                            "areas)" % (outer_off, client_off))
        sizes = icon_sizes(d, box)
        if not sizes or (32, 32) not in sizes:
            problems.append("the box's _NET_WM_ICON holds %s, no 32x32 icon" % sizes)
        def stacked_over_window():
            order = re.findall(r"0x[0-9a-f]+", d.xprop_root("_NET_CLIENT_LIST_STACKING"))
            return box in order and app.window in order and order.index(box) > order.index(
                app.window)
        # A manager that keeps no stacking list (weston) leaves the order to
        # the box being transient for the window.
        if d.xprop_root("_NET_CLIENT_LIST_STACKING") and not wait_for(stacked_over_window, 10):
            problems.append("the box is stacked under the window: %s"
                            % d.xprop_root("_NET_CLIENT_LIST_STACKING"))
        click_ok(d, program, box)
        check(wait_for(lambda: box not in d.clients(), 10), "the error box is still open; %s"
              % ("; ".join(problems) or "no other problem"))
        if supports_above(d) and not wait_for(lambda: has_above(d, app.window), 10):
            problems.append("the main window did not go back above")
        check(not problems, "; ".join(problems))
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


# -- under a window manager that never sets the frame extents ----------------

def quiet_log(desktop):
    """The tests' own manager's log: (step, window) pairs in order."""
    return re.findall(r"^(\w+) (0x[0-9a-f]+)$", desktop.output(desktop.wm_process, "out"), re.M)


def close_at_any_moment(program, artifacts):
    """A close box pressed 0, 50, 200 or 1,000 ms after the window is mapped,
    under a manager that never answers the request for the frame extents
    nor sets them: the program always ends with status 0."""
    operation(program)
    problems = []
    for delay in ("0", "50", "200", "1000"):
        moment = "%s ms after the map" % delay
        with Desktop(os.path.join(artifacts, "after-%s-ms" % delay), wm="quiet",
                     wm_args=["--close-after", delay]) as d:
            app = Program(d, program)
            status = app.wait_exit(15)
            log = quiet_log(d)
            closes = [w for step, w in log if step == "close"]
            if not closes:
                problems.append("%s: the manager never closed a window (log %s, status %s)"
                                % (moment, log, status))
            elif ("map", closes[0]) not in log:
                problems.append("%s: the window closed was never mapped (log %s)" % (moment, log))
            elif status is None:
                problems.append("%s: still running 15 s after the close" % moment)
                app.process.kill()
            elif status != 0:
                problems.append("%s: status %s, stderr %r" % (moment, status,
                                                              app.stderr().splitlines()[0]))
    check(not problems, "; ".join(problems))


def unanswered_start(program, artifacts):
    """Under a manager that never answers the request for the frame extents,
    the window is mapped and drawn all the same (the program waits on no
    answer), its client area centred, and it works and closes with status 0."""
    operation(program)
    with Desktop(artifacts, wm="quiet") as d:
        app = start(d, program)
        log = quiet_log(d)
        print("the manager saw: %s" % ", ".join(step for step, _ in log))
        check(not d.numbers(app.window, "_NET_FRAME_EXTENTS"),
              "_NET_FRAME_EXTENTS is set, by whom? %s" % d.xprop(app.window, "_NET_FRAME_EXTENTS"))
        want = ((SCREEN_W - CLIENT_W) // 2, (SCREEN_H - CLIENT_H) // 2)
        check(wait_for(lambda: app.origin() == want, 5),
              "with no frame known the client area is at %s, centred is %s" % (app.origin(), want))
        glyphs = calibrate(app)
        type_answer(app, glyphs, "12")
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


# -- instant taps -----------------------------------------------------------

def tap(desktop, app, at, times, then):
    """`times` taps at client point `at`, each press and release back to
    back, and the pointer moved on to `then` at once, as a touch panel
    sends them."""
    ox, oy = app.origin()
    desktop.move_to(ox + at[0], oy + at[1])
    desktop.tap_burst(ox + at[0], oy + at[1], times, ox + then[0], oy + then[1])


def pointer_barrier(app, unlit):
    """hover_barrier, from wherever the taps left the pointer: first off
    Далее until it shows unlit as in `unlit`, a shot taken with the pointer
    away."""
    face = (NEXT[0] - 38, NEXT[1] - 8)
    app.move(*NEUTRAL)
    check(wait_for(lambda: app.shot().pixel(*face) == unlit.pixel(*face), 10),
          "Далее stayed lit with the pointer away")
    hover_barrier(app)


def instant_taps(program, artifacts):
    """Taps whose release comes at once, the pointer moving on: each click
    belongs to the key pressed and released, whatever the pointer does next,
    and a right answer typed so passes."""
    op = operation(program)
    with Desktop(artifacts) as d:
        app = start(d, program)
        glyphs = calibrate(app)
        app.move(*NEUTRAL)
        before = steady_shot(app)
        task = read_task(before, glyphs, op)
        rows = [
            ("five taps on 1, then a jump to Далее", KEYS["1"], 5, NEXT, "11111"),
            ("one tap on 7, then a move to 2", KEYS["7"], 1, KEYS["2"], "7"),
            ("three taps on 1, then a move to Далее", KEYS["1"], 3, NEXT, "111"),
            ("one tap on 4, then a move off the keypad", KEYS["4"], 1, NEUTRAL, "4"),
        ]
        problems = []
        for name, key, times, then, want in rows:
            app.click(*CLEAR)
            check(wait_for(lambda: not digit_cells(app.shot(), answer_bar(app.shot())), 10),
                  "%s: <<< did not clear the answer" % name)
            tap(d, app, key, times, then)
            pointer_barrier(app, before)
            shown = [None]

            def typed():
                img = app.shot()
                shown[0] = glyphs.read(img, answer_bar(img))
                return shown[0] == want
            if not wait_for(typed, 3):
                problems.append("%s: the answer shows %r, not %r" % (name, shown[0], want))
            img = steady_shot(app)
            counter = region(img, TASK_COUNTER).diff(region(before, TASK_COUNTER))
            if counter is not None or read_task(img, glyphs, op) != task:
                problems.append("%s: a new task was drawn (task %s, was %s)"
                                % (name, read_task(img, glyphs, op), task))
                before, task = img, read_task(img, glyphs, op)
        # The right answer to the task on the board, every key tapped so.
        app.click(*CLEAR)
        check(wait_for(lambda: not digit_cells(app.shot(), answer_bar(app.shot())), 10),
              "<<< did not clear the answer")
        expected = str(task[0] + task[1] if op == "fractadd" else task[0] - task[1])
        for digit in expected:
            tap(d, app, KEYS[digit], 1, NEUTRAL)
        pointer_barrier(app, before)
        shown = glyphs.read(app.shot(), answer_bar(app.shot()))
        if shown != expected:
            problems.append("the right answer %s tapped shows %r" % (expected, shown))
        else:
            tap(d, app, CHECK, 1, NEUTRAL)
            img = wait_for(lambda: (lambda i: i if any(verdict_colours(i)) else None)(app.shot()),
                           10)
            if not img:
                problems.append("no verdict after a tap on проверка for %s" % expected)
            else:
                green, red = verdict_colours(img)
                if not (green and not red):
                    problems.append("the verdict for %s shows %d green and %d red pixels"
                                    % (expected, green, red))
                if region(img, ERROR_COUNTER).diff(region(before, ERROR_COUNTER)) is not None:
                    problems.append("the error counter changed on the right answer %s" % expected)
        check(not problems, "; ".join(problems))
        app.click(*CLOSE)
        expect_exit_0(app, "Закрыть")


CASES = {
    "right_answer": answer_case(right=True),
    "wrong_answer": answer_case(right=False),
    "error_box": error_box,
    "keys": keys,
    "hover_at_start": hover_at_start,
    "properties": properties,
    "close_button": close_button,
    "close_box": close_box,
    "close_alt_f4": close_alt_f4,
    "close_wm": close_wm,
    "arguments": arguments,
    "no_display": no_display,
    "two_copies": two_copies,
    "error_box_two_copies": error_box_two_copies_case(focus_on_a=False),
    "error_box_two_copies_focus_elsewhere": error_box_two_copies_case(focus_on_a=True),
    "wm_window": wm_window,
    "wm_error_box": wm_error_box,
    "close_at_any_moment": close_at_any_moment,
    "unanswered_start": unanswered_start,
    "instant_taps": instant_taps,
}

if __name__ == "__main__":
    sys.exit(main(CASES, sys.argv))
