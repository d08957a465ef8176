#!/usr/bin/env python3
"""Renders the README's pictures of both windows on a private Xvfb desktop:

    screenshots.py BUILD_APP_DIR OUTPUT_DIR LIBFAKETIME

fractadd is shown with a right answer checked (green "верно"), fractsub with
a wrong one (red "ошибка"). The programs seed their tasks from the clock, so
each runs with its wall clock frozen by libfaketime (the monotonic clock runs
on): the same build then draws the same task, and the PNGs, written without
time stamps, come out the same byte for byte.
"""

import os
import struct
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from e2e import (answer_task, check, operation, start, steady_shot,  # noqa: E402
                 verdict_colours, wait_for)
from harness import Desktop  # noqa: E402

# A school morning; any fixed time gives a fixed task.
FROZEN_AT = "2026-09-01 08:30:00"
SHOTS = [("fractadd", True), ("fractsub", False)]


def write_png(image, path):
    """An RGB PNG with no time, text or other optional chunk."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    stride = 3 * image.width
    rows = b"".join(b"\0" + image.rgb[y * stride:(y + 1) * stride] for y in range(image.height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def shoot(program, right, out_dir, libfaketime, work):
    op = operation(program)
    with Desktop(os.path.join(work, op)) as d:
        env = d.env(LD_PRELOAD=libfaketime, FAKETIME=FROZEN_AT, FAKETIME_DONT_FAKE_MONOTONIC="1",
                    FAKETIME_NO_CACHE="1")
        app = start(d, program, env=env)
        ch1, ch2, typed = answer_task(app, op, right)
        check(wait_for(lambda: any(verdict_colours(app.shot())), 10), "no verdict appeared")
        green, red = verdict_colours(steady_shot(app))
        check((green > 0) == right and (red > 0) != right,
              "%s: the verdict shows %d green and %d red pixels" % (op, green, red))
        # The window with its frame and title bar, as a desktop shows it.
        g = d.geometry(app.window)
        left, right_edge, top, bottom = d.numbers(app.window, "_NET_FRAME_EXTENTS")
        screen = d.screenshot()
        framed = screen.crop(g["x"] - left, g["y"] - top, g["w"] + left + right_edge,
                             g["h"] + top + bottom)
        path = os.path.join(out_dir, "%s-%s.png" % (op, "right" if right else "wrong"))
        write_png(framed, path)
        print("%s: task %d %s %d, typed %d -> %s" % (op, ch1, "+" if op == "fractadd" else "-",
                                                      ch2, typed, path))


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: %s BUILD_APP_DIR OUTPUT_DIR LIBFAKETIME\n" % argv[0])
        return 2
    app_dir, out_dir, libfaketime = argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="screenshots-") as work:
        for program, right in SHOTS:
            shoot(os.path.join(os.path.abspath(app_dir), program), right, out_dir, libfaketime,
                  work)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
