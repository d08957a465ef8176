#!/usr/bin/python3
"""The programs as a screen reader sees them: AT-SPI in a private session.

    dbus-run-session -- a11y.py CASE PROGRAM ARTIFACT_DIR

Each run has its own session bus (dbus-run-session), the accessibility bus
of at-spi2-core on it, Xvfb and openbox. The checks read the tree with
pyatspi and press through it, as GNOME's own test tools do: no pointer and
no key is used. Debian's python3 runs this, which has pyatspi.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (SCALE, Desktop, Failure, Program, Skipped, check, main,  # noqa: E402
                     wait_for)

TITLE = "Обыкновенные дроби"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def set_status(d, prop, on):
    """Sets org.a11y.Status as a desktop's accessibility switch does."""
    d.tool("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
           "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:" + prop,
           "variant:boolean:" + ("true" if on else "false"))


def accessibility_bus(d):
    """Starts the accessibility bus and waits until the session bus has it."""
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no session bus: run under dbus-run-session")
    # The switch it keeps goes to GSettings: in memory, not the user's dconf.
    d.spawn([LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher",
            env=d.env(GSETTINGS_BACKEND="memory"))

    def up():  # asked so as not to start another launcher by activation
        return "boolean true" in d.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")[1]
    check(wait_for(up, 20), "the accessibility bus did not start")
    os.environ["DISPLAY"] = d.display


def registry():
    import pyatspi  # after the bus is up: it connects when imported
    return pyatspi


def find_app(pyatspi, name, timeout=20):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(look, timeout)


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def named(parent, name):
    for i in range(parent.childCount):
        c = parent.getChildAtIndex(i)
        if c.name == name:
            return c
    raise Failure("%s %r has no child named %r; it has %r" % (
        parent.getRoleName(), parent.name, name,
        [parent.getChildAtIndex(i).name for i in range(parent.childCount)]))


class Session:
    """A desktop with the accessibility bus on, and the program in it."""

    def __init__(self, program, artifacts, enabled=True):
        self.program, self.artifacts, self.enabled = program, artifacts, enabled

    def __enter__(self):
        self.desktop = Desktop(self.artifacts).__enter__()
        try:
            accessibility_bus(self.desktop)
            if self.enabled:
                set_status(self.desktop, "IsEnabled", True)
            self.pyatspi = registry()
            self.before()
            self.app = Program(self.desktop, self.program)
            self.app.wait_for_window()
        except BaseException:
            self.desktop.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, *exc):
        return self.desktop.__exit__(*exc)

    def before(self):
        """What starts before the program does."""

    def tree(self):
        name = os.path.basename(self.program)
        app = find_app(self.pyatspi, name)
        check(app is not None, "%s is not in the accessibility tree; stderr: %s"
              % (name, self.app.stderr()))
        return app

    def pump(self, until, timeout=10):
        """Lets pyatspi's events in until `until()` holds."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def step():
            while context.iteration(False):
                pass
            return until()
        return wait_for(step, timeout, interval=0.02)


def press(pyatspi, node):
    action = node.queryAction()
    check(action.nActions == 1 and action.getName(0) == "click",
          "%r has actions %r" % (node.name, [action.getName(i) for i in range(action.nActions)]))
    check(action.doAction(0), "the action of %r failed" % node.name)


def parts(app):
    """The nodes a pupil works with: the window, its box, the task, the
    answer and the keypad."""
    frame = app.getChildAtIndex(0)
    box = frame.getChildAtIndex(0)
    return frame, box, box.getChildAtIndex(1), box.getChildAtIndex(2), box.getChildAtIndex(3)


def operation(program):
    name = os.path.basename(program)
    check(name in ("fractadd", "fractsub"), "unknown program %s" % name)
    return name == "fractadd"


TASK = r"(\d+) дробь (\d+) (плюс|минус) (\d+) дробь (\d+) равно (\d+) (плюс|минус) (\d+), дробь (\d+), равно"


def tree(program, artifacts):
    """Every object in reading order, with its role and name, and where a key
    is on the screen."""
    add = operation(program)
    with Session(program, artifacts) as s:
        app = s.tree()
        task = s.pump(lambda: parts(app)[2].name)
        found = [(depth, node.getRoleName(), node.name, node.description)
                 for node, depth in walk(app)]
        step = re.fullmatch(TASK, task)
        check(step, "the task reads %r" % task)
        check(step.group(3) == ("плюс" if add else "минус"), "the sign reads %r" % step.group(3))
        keys = [(4, "push button", k, "") for k in "5678901234"]
        expected = [
            (0, "application", os.path.basename(program), ""),
            (1, "frame", TITLE, ""),
            (2, "panel", ("Сложение" if add else "Вычитание") +
             " дробей с одинаковыми знаменателями", ""),
            (3, "image", "рисунок", "мальчик пишет на доске большим карандашом"),
            (3, "label", task, ""),
            (3, "label", "ответ: пусто дробь %s" % step.group(2), ""),
            (3, "panel", "сумма" if add else "разность", ""),
            (4, "label", "", ""),  # the verdict
            *keys,
            (4, "push button", "стереть ответ", ""),
            (4, "push button", "проверка", ""),
            (3, "push button", "сократить", ""),
            (3, "label", "задания: 1", ""),
            (3, "label", "ошибки: 0", ""),
            (3, "push button", "Далее", ""),
            (3, "push button", "Сброс", ""),
            (3, "push button", "Закрыть", ""),
            # What is announced, each in its own notification: the task, the
            # answer, the verdict and the error counter, silent until then.
            *[(2, "notification", "", "")] * 4,
        ]
        check(found == expected, "the tree is\n%s\nnot\n%s" % (
            "\n".join(map(repr, found)), "\n".join(map(repr, expected))))
        # The labels' text says its language, for a reader that picks a
        # voice by it.
        text = parts(app)[2].queryText()
        attributes = text.getAttributeRun(0, True)[0]
        check("language:ru" in attributes, "the task's text attributes are %r" % attributes)
        # The keyboard focus is on "проверка" while a reader runs.
        checker = named(parts(app)[4], "проверка")
        states = checker.getState()
        check(states.contains(s.pyatspi.STATE_FOCUSABLE) and states.contains(s.pyatspi.STATE_FOCUSED),
              "проверка is not the focus: %r" % states.getStates())

        # The key "1" sits at 30, 61 in the keypad, the keypad at 445, 180 in
        # the box, the box at 8, 8 in the client area: on the screen, from
        # the client area's corner, every edge scaled.
        x, y = s.app.origin()
        one = named(parts(app)[4], "1")
        e = one.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
        want = (x + 483 * SCALE, y + 249 * SCALE, 23 * SCALE, 20 * SCALE)
        check((e.x, e.y, e.width, e.height) == want,
              "the key 1 is at %r on the screen, not %r" % ((e.x, e.y, e.width, e.height), want))
        frame = parts(app)[0].queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
        check((frame.x, frame.y, frame.width, frame.height) == (x, y, 895 * SCALE, 359 * SCALE),
              "the window is at %r" % ((frame.x, frame.y, frame.width, frame.height),))


def numbers_of(task):
    """(Ch1, denominator, Ch2) of a task as it is read."""
    m = re.search(TASK, task)
    check(m, "the task reads %r" % task)
    return int(m.group(1)), int(m.group(2)), int(m.group(4))


def result(program, task):
    a, _, b = numbers_of(task)
    return a + b if operation(program) else a - b


def task(program, artifacts):
    """A right answer and a wrong one, through the tree alone: the task read
    from it, the answer typed and checked by actions, the verdict and the
    counters read back, and what is announced heard, never empty."""
    with Session(program, artifacts) as s:
        pyatspi = s.pyatspi
        app = s.tree()
        frame, box, task_label, answer, keypad = parts(app)
        heard = []

        def on_name(event):
            if event.source.getApplication().name == app.name:
                heard.append((event.source.getRoleName(), event.source.name))
        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        verdict = keypad.getChildAtIndex(0)
        tasks, errors = named(box, "задания: 1"), named(box, "ошибки: 0")

        def answer_with(digits):
            for digit in digits:
                press(pyatspi, named(keypad, digit))
            n = numbers_of(task_label.name)[1]
            check(s.pump(lambda: answer.name == "ответ: %s дробь %d" % (digits, n)),
                  "after typing %s the answer reads %r" % (digits, answer.name))
            check(s.pump(lambda: ("notification", answer.name) in heard),
                  "the answer was not announced: %r" % heard)
            press(pyatspi, named(keypad, "проверка"))

        answer_with(str(result(program, task_label.name)))
        check(s.pump(lambda: verdict.name == "верно"), "the verdict reads %r" % verdict.name)
        check(s.pump(lambda: ("notification", "верно") in heard),
              "the verdict was not announced: %r" % heard)

        first = task_label.name
        press(pyatspi, named(box, "Далее"))
        check(s.pump(lambda: tasks.name == "задания: 2" and verdict.name == ""),
              "after Далее: %r, verdict %r" % (tasks.name, verdict.name))
        check(s.pump(lambda: task_label.name != first and ("notification", task_label.name) in heard),
              "the new task %r was not announced: %r" % (task_label.name, heard))
        answer_with(str(result(program, task_label.name) + 1))
        check(s.pump(lambda: verdict.name == "ошибка" and errors.name == "ошибки: 1"),
              "after a wrong answer: %r, %r" % (verdict.name, errors.name))
        check(s.pump(lambda: ("notification", "ошибка") in heard
                     and ("notification", "ошибки: 1") in heard),
              "the verdict and the error counter were not announced: %r" % heard)
        # The same verdict again is heard again.
        count = heard.count(("notification", "ошибка"))
        press(pyatspi, named(keypad, "проверка"))
        check(s.pump(lambda: heard.count(("notification", "ошибка")) > count
                     and errors.name == "ошибки: 2"),
              "a second wrong check was not heard: %r, %r" % (heard, errors.name))
        # "стереть ответ" empties the answer.
        press(pyatspi, named(keypad, "стереть ответ"))
        n = numbers_of(task_label.name)[1]
        check(s.pump(lambda: answer.name == "ответ: пусто дробь %d" % n),
              "after стереть ответ the answer reads %r" % answer.name)
        check(("notification", "") not in heard, "an empty announcement: %r" % heard)
        check(s.app.process.poll() is None, "the program ended")


def error_box(program, artifacts):
    """The error box is an alert named with the title, its message readable,
    its OK focused and closing it; under it, the window's buttons do what a
    click does there: nothing."""
    with Session(program, artifacts) as s:
        app = s.tree()
        frame, box, task_label, answer, keypad = parts(app)
        empty = answer.name
        press(s.pyatspi, named(keypad, "проверка"))  # with no answer typed
        check(s.pump(lambda: app.childCount == 2), "no second window in the tree")
        alert = app.getChildAtIndex(1)
        check((alert.getRoleName(), alert.name) == ("alert", os.path.basename(program)),
              "the box is %s %r" % (alert.getRoleName(), alert.name))
        kids = [(alert.getChildAtIndex(i).getRoleName(), alert.getChildAtIndex(i).name)
                for i in range(alert.childCount)]
        check(kids == [("label", "'' is not a valid integer value."), ("push button", "OK")],
              "the box holds %r" % kids)
        check(named(alert, "OK").getState().contains(s.pyatspi.STATE_FOCUSABLE),
              "the box's OK cannot take the focus")
        check(s.pump(lambda: [c for c in s.app.own_clients() if c != s.app.window]),
              "the box is not on the screen")
        # The atk-bridge answers an action before it runs it: what counts is
        # what it did.
        task_name = task_label.name
        for parent, name in ((keypad, "проверка"), (keypad, "7"), (box, "Далее"), (box, "Закрыть")):
            named(parent, name).queryAction().doAction(0)
        s.pump(lambda: False, timeout=1)
        check((app.childCount, answer.name, task_label.name) == (2, empty, task_name),
              "under the box: %d windows, answer %r, task %r"
              % (app.childCount, answer.name, task_label.name))
        check(len(s.app.own_clients()) == 2 and s.app.window in s.app.own_clients(),
              "under the box the program shows %r" % s.app.own_clients())
        press(s.pyatspi, named(alert, "OK"))
        check(s.pump(lambda: app.childCount == 1), "the box is still in the tree")
        check(s.pump(lambda: not [c for c in s.app.own_clients() if c != s.app.window]),
              "the box is still on the screen")
        # The window works on.
        press(s.pyatspi, named(keypad, "7"))
        n = numbers_of(task_label.name)[1]
        check(s.pump(lambda: answer.name == "ответ: 7 дробь %d" % n),
              "after the box the answer reads %r" % answer.name)


def follows_status(program, artifacts):
    """No tree while the desktop says no reader is there; the tree when it
    says one is, and gone again when it says none is."""
    with Session(program, artifacts, enabled=False) as s:
        name = os.path.basename(program)
        # The window is up: a program that would join the tree has asked.
        check(find_app(s.pyatspi, name, timeout=1) is None,
              "%s joined the tree with accessibility off" % name)
        set_status(s.desktop, "IsEnabled", True)
        app = find_app(s.pyatspi, name)
        check(app is not None, "%s did not join the tree when accessibility was turned on" % name)
        check(app.getChildAtIndex(0).name == TITLE, "the window is %r" % app.getChildAtIndex(0).name)
        set_status(s.desktop, "IsEnabled", False)
        check(wait_for(lambda: find_app(s.pyatspi, name, timeout=0) is None, 10),
              "%s stayed in the tree when accessibility was turned off" % name)
        set_status(s.desktop, "ScreenReaderEnabled", True)
        app = find_app(s.pyatspi, name)
        check(app is not None, "%s did not join the tree for a screen reader" % name)
        check(s.pump(lambda: app.childCount == 1 and app.getChildAtIndex(0).name == TITLE),
              "the window is not in the tree again: %d windows" % app.childCount)
        check(s.app.process.poll() is None, "the program ended")


# Orca writes its debug log through a buffered file: this opens it line by
# line, so that what it said is in the log as soon as it says it.
ORCA_LINE_BUFFERED = """
import builtins, sys
_open = builtins.open
log = sys.argv[1]
def _line_buffered(f, mode="r", *a, **k):
    if f == log and "w" in mode:
        return _open(f, mode, buffering=1)
    return _open(f, mode, *a, **k)
builtins.open = _line_buffered
sys.argv = ["/usr/bin/orca", "--debug", "--debug-file=" + log, "--disable=braille"]
exec(compile(_open(sys.argv[0]).read(), sys.argv[0], "exec"))
"""


def other_orcas():
    """Orca's own test for another Orca of this user, in any session."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True).stdout.split()
    return [int(p) for p in found]


class OrcaSession(Session):
    """Orca, headless, started before the program, as on a desktop where the
    reader runs first: speech-dispatcher's dummy module takes the speech,
    Orca's log tells what it said. Orca refuses to start beside another Orca
    of the same user, in any session (and its --replace would kill that
    one): with the user's own reader running, the case is skipped, and
    these runs go one at a time."""

    def before(self):
        d = self.desktop
        others = other_orcas()
        if others:
            raise Skipped("another screen reader runs for this user (orca, pid %s); it is not "
                          "replaced" % ", ".join(map(str, others)))
        home = os.path.join(self.artifacts, "orca-home")
        os.makedirs(home, exist_ok=True)
        run = self.runtime
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        conf = os.path.join(home, "speech-dispatcher")
        subprocess.run(["cp", "-a", "/etc/speech-dispatcher", conf], check=True)
        with open(os.path.join(conf, "speechd.conf"), "a") as f:
            f.write('\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                    'AudioOutputMethod "libao"\n')
        env = d.env(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_DATA_HOME=os.path.join(home, "data"), GSETTINGS_BACKEND="memory")
        d.spawn(["speech-dispatcher", "-s", "-t", "0", "-C", conf, "-L", home], "speechd", env=env)
        # Orca's speech client would start a dispatcher of its own otherwise.
        check(wait_for(lambda: os.path.exists(os.path.join(run, "speech-dispatcher",
                                                           "speechd.sock")), 20),
              "speech-dispatcher did not start")
        self.log = os.path.join(self.artifacts, "orca.log")
        self.orca = d.spawn(["/usr/bin/python3", "-c", ORCA_LINE_BUFFERED, self.log], "orca",
                            env=env)
        started = wait_for(lambda: "Screen reader on." in self.said()
                           or self.orca.poll() is not None, 30)
        out = d.output(self.orca, "out")
        if self.orca.poll() is not None and "already running" in out:
            raise Skipped("another screen reader runs for this user: " + out.strip())
        check(started and self.orca.poll() is None,
              "Orca did not start: %r; %s" % (self.said(), out))
        self.heard = 0

    def __enter__(self):
        # Short: speech-dispatcher's socket goes in it, and a socket's path
        # holds at most 107 bytes.
        self.runtime = tempfile.mkdtemp(prefix="a11y-")
        try:
            return super().__enter__()
        except BaseException:
            shutil.rmtree(self.runtime, ignore_errors=True)
            raise

    def __exit__(self, *exc):
        try:
            return super().__exit__(*exc)
        finally:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def spoken(self):
        """(time, words) of everything Orca said, in order."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return re.findall(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*"
                                  r"(?:\[?\{'established'.*)?$", f.read(), re.M)
        except (AttributeError, FileNotFoundError):
            return []

    def said(self):
        return [words for _, words in self.spoken()]

    def key(self, *keys):
        """Keys through the X server, as a keyboard sends them; what Orca
        says from now on is what they made it say."""
        self.heard = len(self.said())
        self.desktop.tool("xdotool", "key", *keys)

    def hear(self, pattern, what, timeout=10):
        """The first thing said since the last key that matches `pattern`."""
        def found():
            return next((x for x in self.said()[self.heard:] if re.search(pattern, x)), None)
        line = wait_for(found, timeout)
        check(line, "Orca did not say %s; it said %r" % (what, self.said()[self.heard:]))
        return line


def orca(program, artifacts):
    """A whole task with Orca and the keys alone, as a blind pupil does it:
    what Orca says is the proof; the screen only shows the verdict's colour."""
    import e2e
    with OrcaSession(program, artifacts) as s:
        # The window's title and the task, as it opens.
        s.hear(TITLE, "the window's title", timeout=20)
        task = s.hear(TASK, "the task")
        n = numbers_of(task)[1]
        s.key("KP_Enter")  # where am I
        s.hear(r"^проверка push button", "the focused button")

        # Flat review, from the focus three lines up to the keys 5 to 9, and
        # Orca's click on the reviewed key, the first of the line. Orca
        # waits 3 s on the registry for the click (its log says so) before
        # it hears what the click did. Done before any keypad digit: xdotool
        # leaves NumLock on after one, and the keypad then types digits.
        s.key("KP_Home", "KP_Home", "KP_Home")
        s.key("KP_Up")  # the current line
        s.hear(r"^5 6 7 8 9 ", "the line of the keys 5 to 9")
        s.key("KP_Divide")
        s.hear(r"^notification ответ: 5 дробь %d\.$" % n, "the key clicked", timeout=15)
        s.key("BackSpace")
        s.hear("ответ: пусто дробь %d" % n, "the answer emptied")

        right = result(program, task)
        s.key(*str(right))
        s.hear("ответ: %d дробь %d" % (right, n), "the answer typed")
        s.key("space")
        s.hear("^notification верно", "the verdict")
        green, red = e2e.verdict_colours(s.app.shot())
        check(green > 0 and red == 0, "the verdict shows %d green and %d red pixels" % (green, red))

        s.key("Tab")
        s.hear("^сократить push button", "the focus on сократить")
        s.key("Tab")
        s.hear("^Далее push button", "the focus on Далее")
        s.key("space")
        task = s.hear(TASK, "the new task")
        n = numbers_of(task)[1]

        # Back to проверка, both ways Shift+Tab comes; a wrong answer typed
        # on the keypad (xdotool turns NumLock on for its digits) and
        # checked with Enter.
        s.key("shift+Tab")
        s.hear("^сократить push button", "the focus back on сократить")
        s.key("ISO_Left_Tab")
        s.hear("^проверка push button", "the focus back on проверка")
        wrong = result(program, task) + 1
        s.key(*["KP_" + d for d in str(wrong)])
        s.hear("ответ: %d дробь %d" % (wrong, n), "the answer typed on the keypad")
        s.key("Return")
        s.hear("^notification ошибка", "the wrong verdict")
        s.hear("^notification ошибки: 1", "the error counter")

        # An empty check: the box is read, and Return closes it.
        s.key(*["BackSpace"] * len(str(wrong)))
        s.hear("ответ: пусто дробь %d" % n, "the answer emptied")
        s.key("space")
        s.hear("^alert", "the error box")
        s.hear("is not a valid integer value", "the box's message")
        s.hear("^OK push button", "the box's focused OK")
        s.key("Return")
        check(wait_for(lambda: not [c for c in s.app.own_clients() if c != s.app.window], 10),
              "Return did not close the box")
        s.hear(TITLE, "the window again")

        check(s.app.process.poll() is None, "the program ended")
        with open(os.path.join(artifacts, "speech.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join("%s %s" % line for line in s.spoken()) + "\n")


def bad_module(program, artifacts):
    """A cut ATK module: the drill goes on without a reader's tree and says
    why once, however often the switch goes on."""
    import e2e
    work = os.path.join(artifacts, "program")
    os.makedirs(work)
    here = os.path.dirname(program)
    for name in (os.path.basename(program), "fractions-a11y-status.so"):
        shutil.copy2(os.path.join(here, name), work)
    with open(os.path.join(here, "fractions-atk.so"), "rb") as f:
        whole = f.read()
    # Cut inside what is loaded (a build with debugging information has
    # its sections after that).
    loaded = 0
    phoff, = struct.unpack_from("<Q", whole, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", whole, 0x36)
    for i in range(phnum):
        kind, _, offset, _, _, size = struct.unpack_from("<IIQQQQ", whole, phoff + i * phentsize)
        if kind == 1:  # PT_LOAD
            loaded = max(loaded, offset + size)
    with open(os.path.join(work, "fractions-atk.so"), "wb") as f:
        f.write(whole[:loaded // 2])
    copy = os.path.join(work, os.path.basename(program))
    with Session(copy, artifacts) as s:
        for on in (False, True, False, True):
            set_status(s.desktop, "IsEnabled", on)
        check(wait_for(lambda: "cut short" in s.app.stderr(), 10),
              "nothing said about the cut module: %s" % s.app.stderr())
        s.pump(lambda: False, timeout=1)
        check(s.app.process.poll() is None, "the program ended: %s" % s.app.stderr())
        lines = s.app.stderr().splitlines()
        check(len(lines) == 1 and lines[0].endswith("fractions-atk.so: cut short"),
              "standard error holds %r" % lines)
        check(find_app(s.pyatspi, os.path.basename(program), timeout=1) is None,
              "the program joined the tree")
        # It still works: Закрыть closes it, with success.
        s.app.click(*e2e.CLOSE)
        check(s.app.wait_exit() == 0, "Закрыть did not end the program with 0")


# An accessibility bus launcher that says a reader is there and then never
# answers where its bus is ("silent": the atk-bridge's start waits on it),
# or answers with an error ("refuse": the start fails).
SILENT_LAUNCHER = r"""
import sys
from gi.repository import Gio, GLib
XML = ("<node><interface name='org.a11y.Bus'><method name='GetAddress'>"
       "<arg type='s' direction='out'/></method></interface>"
       "<interface name='org.a11y.Status'>"
       "<property name='IsEnabled' type='b' access='read'/>"
       "<property name='ScreenReaderEnabled' type='b' access='read'/></interface></node>")
held = []
def call(connection, sender, path, interface, method, args, invocation):
    if sys.argv[1] == "refuse":
        invocation.return_dbus_error("org.a11y.Bus.Error.Refused", "no bus here")
    else:
        held.append(invocation)  # never answered
def get(connection, sender, path, interface, name):
    return GLib.Variant('b', name == 'IsEnabled')
def acquired(connection, name):
    for i in Gio.DBusNodeInfo.new_for_xml(XML).interfaces:
        connection.register_object('/org/a11y/bus', i, call, get, None)
Gio.bus_own_name(Gio.BusType.SESSION, 'org.a11y.Bus', 0, acquired, None, None)
GLib.MainLoop().run()
"""


def broken_launcher(program, artifacts, mode):
    """The program under a launcher that says a reader is there and then
    does not answer, or refuses, where its bus is: the drill answers
    meanwhile; a start that fails is said once."""
    import e2e
    with Desktop(artifacts) as d:
        check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no session bus: run under dbus-run-session")
        d.spawn(["/usr/bin/python3", "-c", SILENT_LAUNCHER, mode], "launcher")

        def up():
            return "boolean true" in d.run(
                "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                "string:org.a11y.Bus")[1]
        check(wait_for(up, 20), "the launcher did not start")
        app = Program(d, program)
        app.wait_for_window()
        # Every key of the keypad typed and read off the screen, then
        # Закрыть, all while the bridge waits or after it gave up.
        e2e.calibrate(app)
        if mode == "refuse":
            check(wait_for(lambda: "cannot be reached" in app.stderr(), 10),
                  "nothing said about the bus: %s" % app.stderr())
        app.click(*e2e.CLOSE)
        check(app.wait_exit(timeout=5) == 0, "Закрыть did not end the program: %s" % app.stderr())
        ours = [x for x in app.stderr().splitlines() if "no screen reader support" in x]
        check(len(ours) == (1 if mode == "refuse" else 0), "standard error holds %r" % ours)


def silent_bus(program, artifacts):
    broken_launcher(program, artifacts, "silent")


def refused_bus(program, artifacts):
    broken_launcher(program, artifacts, "refuse")


CASES = {
    "tree": tree,
    "task": task,
    "error_box": error_box,
    "follows_status": follows_status,
    "orca": orca,
    "bad_module": bad_module,
    "silent_bus": silent_bus,
    "refused_bus": refused_bus,
}

if __name__ == "__main__":
    sys.exit(main(CASES, sys.argv))
