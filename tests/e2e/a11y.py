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
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SCALE, Desktop, Failure, Program, check, main, wait_for  # noqa: E402

TITLE = "Обыкновенные дроби"
MINUS = "\u2212"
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
    """The nodes a pupil works with: the window, its box and the keypad."""
    frame = app.getChildAtIndex(0)
    box = frame.getChildAtIndex(0)
    keypad = box.getChildAtIndex(2)
    return frame, box, box.getChildAtIndex(1), keypad


def operation(program):
    name = os.path.basename(program)
    check(name in ("fractadd", "fractsub"), "unknown program %s" % name)
    return name == "fractadd"


def tree(program, artifacts):
    """Every object in reading order, with its role and name, and where a key
    is on the screen."""
    add = operation(program)
    with Session(program, artifacts) as s:
        app = s.tree()
        line = s.pump(lambda: parts(app)[2].name)
        found = [(depth, node.getRoleName(), node.name, node.description)
                 for node, depth in walk(app)]
        step = re.fullmatch(r"(\d+)/(\d+) ([+%s]) (\d+)/(\d+) = \((\d+) [+%s] (\d+)\)/(\d+) = …/(\d+)"
                            % (MINUS, MINUS), line)
        check(step, "the exercise line reads %r" % line)
        check(step.group(3) == ("+" if add else MINUS), "the sign reads %r" % step.group(3))
        keys = [(3, "push button", k, "") for k in "5678901234"]
        expected = [
            (0, "application", os.path.basename(program), ""),
            (1, "frame", TITLE, ""),
            (2, "panel", ("Сложение" if add else "Вычитание") +
             " дробей с одинаковыми знаменателями", ""),
            (3, "image", "рисунок", "мальчик пишет на доске большим карандашом"),
            (3, "label", line, ""),
            (3, "panel", "сумма" if add else "разность", ""),
            (4, "notification", "", ""),  # the verdict, spoken as it is set
            *[(depth + 1, role, name, desc) for depth, role, name, desc in keys],
            (4, "push button", "<<<", "стереть ответ"),
            (4, "push button", "проверка", ""),
            (3, "push button", "сократить", ""),
            (3, "label", "задания: 1", ""),
            (3, "label", "ошибки: 0", ""),
            (3, "push button", "Далее", ""),
            (3, "push button", "Сброс", ""),
            (3, "push button", "Закрыть", ""),
        ]
        check(found == expected, "the tree is\n%s\nnot\n%s" % (
            "\n".join(map(repr, found)), "\n".join(map(repr, expected))))

        # The key "1" sits at 30, 61 in the keypad, the keypad at 445, 180 in
        # the box, the box at 8, 8 in the client area: on the screen, from
        # the client area's corner, every edge scaled.
        x, y = s.app.origin()
        one = named(parts(app)[3], "1")
        e = one.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
        want = (x + 483 * SCALE, y + 249 * SCALE, 23 * SCALE, 20 * SCALE)
        check((e.x, e.y, e.width, e.height) == want,
              "the key 1 is at %r on the screen, not %r" % ((e.x, e.y, e.width, e.height), want))
        frame = parts(app)[0].queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
        check((frame.x, frame.y, frame.width, frame.height) == (x, y, 895 * SCALE, 359 * SCALE),
              "the window is at %r" % ((frame.x, frame.y, frame.width, frame.height),))


def numbers_of(line):
    m = re.match(r"(\d+)/(\d+) [+%s] (\d+)/(\d+)" % MINUS, line)
    check(m, "the exercise line reads %r" % line)
    return [int(g) for g in m.groups()]


def task(program, artifacts):
    """A right answer and a wrong one, through the tree alone: the task read
    from it, the answer typed and checked by actions, the verdict and the
    counters read back, and the events a reader listens to heard."""
    add = operation(program)
    with Session(program, artifacts) as s:
        pyatspi = s.pyatspi
        app = s.tree()
        frame, box, line, keypad = parts(app)
        heard = []

        def on_name(event):
            if event.source.getApplication().name == app.name:
                heard.append((event.source.getRoleName(), event.source.name))
        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        verdict = keypad.getChildAtIndex(0)
        tasks, errors = named(box, "задания: 1"), named(box, "ошибки: 0")

        def answer(digits):
            for digit in digits:
                press(pyatspi, named(keypad, digit))
            check(s.pump(lambda: line.name.endswith("= %s/%s" % (digits, numbers_of(line.name)[1]))),
                  "after typing %s the line reads %r" % (digits, line.name))
            press(pyatspi, named(keypad, "проверка"))

        a, n, b, _ = numbers_of(line.name)
        answer(str(a + b if add else a - b))
        check(s.pump(lambda: verdict.name == "верно"), "the verdict reads %r" % verdict.name)
        check(s.pump(lambda: ("notification", "верно") in heard),
              "no name change of the verdict was heard: %r" % heard)

        press(pyatspi, named(box, "Далее"))
        check(s.pump(lambda: tasks.name == "задания: 2" and verdict.name == ""),
              "after Далее: %r, verdict %r" % (tasks.name, verdict.name))
        check(s.pump(lambda: ("label", "задания: 2") in heard),
              "no name change of the task counter was heard: %r" % heard)
        a, n, b, _ = numbers_of(line.name)
        answer(str((a + b if add else a - b) + 1))
        check(s.pump(lambda: verdict.name == "ошибка" and errors.name == "ошибки: 1"),
              "after a wrong answer: %r, %r" % (verdict.name, errors.name))
        check(s.pump(lambda: ("notification", "ошибка") in heard and ("label", "ошибки: 1") in heard),
              "the verdict and the error counter were not heard: %r" % heard)
        # The same verdict again is heard again.
        count = heard.count(("notification", "ошибка"))
        press(pyatspi, named(keypad, "проверка"))
        check(s.pump(lambda: heard.count(("notification", "ошибка")) > count and errors.name == "ошибки: 2"),
              "a second wrong check was not heard: %r, %r" % (heard, errors.name))
        # "<<<" empties the answer.
        press(pyatspi, named(keypad, "<<<"))
        check(s.pump(lambda: line.name.endswith("= …/%d" % numbers_of(line.name)[1])),
              "after <<< the line reads %r" % line.name)
        check(s.app.process.poll() is None, "the program ended")


def error_box(program, artifacts):
    """The error box is an alert named with the title, its message readable,
    and its OK closes it."""
    with Session(program, artifacts) as s:
        app = s.tree()
        frame, box, line, keypad = parts(app)
        press(s.pyatspi, named(keypad, "проверка"))  # with no answer typed
        check(s.pump(lambda: app.childCount == 2), "no second window in the tree")
        alert = app.getChildAtIndex(1)
        check((alert.getRoleName(), alert.name) == ("alert", os.path.basename(program)),
              "the box is %s %r" % (alert.getRoleName(), alert.name))
        kids = [(alert.getChildAtIndex(i).getRoleName(), alert.getChildAtIndex(i).name)
                for i in range(alert.childCount)]
        check(kids == [("label", "'' is not a valid integer value."), ("push button", "OK")],
              "the box holds %r" % kids)
        check(s.pump(lambda: [c for c in s.app.own_clients() if c != s.app.window]),
              "the box is not on the screen")
        press(s.pyatspi, named(alert, "OK"))
        check(s.pump(lambda: app.childCount == 1), "the box is still in the tree")
        check(s.pump(lambda: not [c for c in s.app.own_clients() if c != s.app.window]),
              "the box is still on the screen")
        # The window works on.
        press(s.pyatspi, named(keypad, "7"))
        check(s.pump(lambda: line.name.endswith("= 7/%d" % numbers_of(line.name)[1])),
              "after the box the line reads %r" % line.name)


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
        check(find_app(s.pyatspi, name) is not None,
              "%s did not join the tree for a screen reader" % name)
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


class OrcaSession(Session):
    """Orca, headless, started before the program, as on a desktop where the
    reader runs first: speech-dispatcher's dummy module takes the speech,
    Orca's log tells what it said. Orca refuses to start beside another Orca
    of the same user, in any session (and its --replace would kill that
    one): these runs go one at a time."""

    def before(self):
        d = self.desktop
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
        d.spawn(["/usr/bin/python3", "-c", ORCA_LINE_BUFFERED, self.log], "orca", env=env)
        check(wait_for(lambda: "Screen reader on." in self.said(), 30),
              "Orca did not start: %r" % self.said())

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

    def said(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return re.findall(r"SPEECH OUTPUT: '([^']*)'", f.read())
        except FileNotFoundError:
            return []


def orca(program, artifacts):
    """Orca says the verdict after a check pressed through the tree, a right
    one and a wrong one."""
    with OrcaSession(program, artifacts) as s:
        app = s.tree()
        frame, box, line, keypad = parts(app)
        s.pump(lambda: line.name)
        a, n, b, _ = numbers_of(line.name)
        for digit in str(a + b if operation(program) else a - b):
            press(s.pyatspi, named(keypad, digit))
        press(s.pyatspi, named(keypad, "проверка"))
        check(wait_for(lambda: any("верно" in x for x in s.said()), 10),
              "Orca did not say the verdict; it said %r" % s.said())
        press(s.pyatspi, named(keypad, "0"))
        press(s.pyatspi, named(keypad, "проверка"))
        check(wait_for(lambda: any("ошибка" in x for x in s.said()), 10),
              "Orca did not say the wrong verdict; it said %r" % s.said())


CASES = {
    "tree": tree,
    "task": task,
    "error_box": error_box,
    "follows_status": follows_status,
    "orca": orca,
}

if __name__ == "__main__":
    sys.exit(main(CASES, sys.argv))
