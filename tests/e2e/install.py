#!/usr/bin/env python3
"""Install test of the Debian package, as root on the machine itself:

    install.py PACKAGE.deb ARTIFACT_DIR

apt-get installs the .deb with its dependencies; both programs start from
/usr/bin on a private desktop, show the main window and close with status 0;
the menu entries name the installed commands and the windows' X class; the
icon cache and the manual pages take the new files; a purge then leaves none
of the package's files or folders behind.

Outside CI the test refuses to touch a copy of the package that is already
installed, since it would end by purging it.
"""

import os
import re
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import CLOSE, TITLE, expect_exit_0, start  # noqa: E402
from harness import Desktop, Failure, check  # noqa: E402

APT = ["apt-get", "-o", "DPkg::Lock::Timeout=1200", "-y", "-q", "--no-install-recommends"]
ICON_CACHE = "/usr/share/icons/hicolor/icon-theme.cache"


def run(argv, log, **env):
    """Runs a command with its output kept in `log`; returns (status, output)."""
    r = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=dict(os.environ, **env), timeout=600)
    out = r.stdout.decode("utf-8", "replace")
    with open(log, "w") as f:
        f.write("$ %s\n%s" % (" ".join(argv), out))
    return r.returncode, out


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                          check=True).stdout.strip()


def contents(deb):
    """Paths in the package: (files, folders), both absolute."""
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True).stdout
    files, folders = [], []
    for line in listing.splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0]
        path = "/" + path.lstrip("./")
        if line.startswith("d"):
            if path != "/":
                folders.append(path.rstrip("/"))
        else:
            files.append(path)
    return files, folders


def status(package):
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Status} ${Version}", package],
                       capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else "not known"


def desktop_entry(path):
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def icon_cache_names():
    with open(ICON_CACHE, "rb") as f:
        return f.read()


def check_installed(files, artifacts, apt_output):
    missing = [p for p in files if not os.path.lexists(p)]
    check(not missing, "installed, but missing: %s" % ", ".join(missing))

    for path in files:
        found = re.search(r"/hicolor/(\d+)x(\d+)/apps/", path)
        if found:
            want = (int(found.group(1)), int(found.group(2)))
            check(png_size(path) == want, "%s is %dx%d" % ((path,) + png_size(path)))

    # Debian's own triggers refresh the menus and the icon cache: no script
    # of the package does.
    for owner in ("desktop-file-utils", "hicolor-icon-theme", "man-db"):
        check("Processing triggers for %s" % owner in apt_output,
              "the install did not run the trigger of %s" % owner)
    ids = [os.path.basename(p)[:-len(".desktop")] for p in files if p.endswith(".desktop")]
    cache = icon_cache_names()
    for app_id in ids:
        check(app_id.encode() in cache, "the hicolor icon cache has no %s" % app_id)

    entries = [p for p in files if p.startswith("/usr/share/applications/")]
    check(len(entries) == 2, "menu entries: %s" % entries)
    for path in entries:
        entry = desktop_entry(path)
        program = shutil.which(entry.get("Exec", ""), path="/usr/bin")
        check(program and program.startswith("/usr/bin/") and program in files,
              "%s: Exec=%s is not a command of the package" % (path, entry.get("Exec")))
        check(entry.get("Icon") + ".desktop" == os.path.basename(path),
              "%s: Icon=%s is not the entry's id" % (path, entry.get("Icon")))
        name = os.path.basename(program)
        with Desktop(os.path.join(artifacts, name)) as d:
            app = start(d, program)
            title = d.text_property(app.window, "_NET_WM_NAME")
            check(title == TITLE, "%s: the window is titled %r" % (program, title))
            wm_class = re.findall(r'"([^"]*)"', d.xprop(app.window, "WM_CLASS") or "")
            check(len(wm_class) == 2 and entry.get("StartupWMClass") == wm_class[1],
                  "%s: StartupWMClass=%s, the window's WM_CLASS is %s"
                  % (path, entry.get("StartupWMClass"), wm_class))
            d.screenshot(app.window).save(os.path.join(artifacts, name, "window"))
            app.click(*CLOSE)
            expect_exit_0(app, "Закрыть in the installed " + program)

    for program in sorted(p for p in files if p.startswith("/usr/bin/")):
        name = os.path.basename(program)
        for lang, heading in (("en", "NAME"), ("ru", "ИМЯ")):
            rc, page = run(["man", "-L", lang, "-P", "cat", name],
                           os.path.join(artifacts, "man-%s-%s.txt" % (name, lang)),
                           LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
            check(rc == 0 and re.search(r"^%s\n\s+%s\s+-\s" % (heading, name), page, re.M),
                  "man -L %s %s (status %d) shows no %s section: %r"
                  % (lang, name, rc, heading, page[:300]))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: %s PACKAGE.deb ARTIFACT_DIR\n" % argv[0])
        return 2
    deb, artifacts = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    if os.geteuid() != 0:
        print("SKIP install test: it installs and purges %s, so it runs as root only"
              % os.path.basename(deb))
        return 0
    package, version = field(deb, "Package"), field(deb, "Version")
    before = status(package)
    if before.startswith("install ok installed") and os.environ.get("CI") != "true":
        print("SKIP install test: %s is installed on this machine (%s), and the test would "
              "purge it; 'apt-get purge %s' first to run it" % (package, before, package))
        return 0
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)

    files, folders = contents(deb)
    new_folders = [p for p in folders if not os.path.isdir(p)]
    try:
        rc, out = run(APT + ["install", deb], os.path.join(artifacts, "apt-install.log"),
                      DEBIAN_FRONTEND="noninteractive")
        check(rc == 0, "apt-get install %s failed (%d): %s" % (deb, rc, out[-2000:]))
        now = status(package)
        check(now == "install ok installed " + version, "after the install: %s" % now)
        check_installed(files, artifacts, out)
    except Failure as e:
        print("FAIL install %s: %s" % (package, e))
        print("logs and screenshots: " + artifacts)
        return 1
    finally:
        # Also after a failed or interrupted install: whatever got in goes.
        rc, out = run(APT + ["purge", package], os.path.join(artifacts, "apt-purge.log"),
                      DEBIAN_FRONTEND="noninteractive")
    try:
        check(rc == 0, "apt-get purge %s failed (%d): %s" % (package, rc, out[-2000:]))
        after = status(package)
        check(not after.startswith("install"), "after the purge: %s" % after)
        left = [p for p in files if os.path.lexists(p)]
        left += [p for p in new_folders if os.path.lexists(p)]
        check(not left, "left behind by the purge: %s" % ", ".join(left))
        cache = icon_cache_names()
        stale = [p for p in files if p.endswith(".desktop")
                 and os.path.basename(p)[:-len(".desktop")].encode() in cache]
        check(not stale, "the icon cache still lists %s" % stale)
    except Failure as e:
        print("FAIL purge %s: %s" % (package, e))
        print("logs: " + artifacts)
        return 1
    print("PASS install, run and purge of %s %s (%d files)" % (package, version, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
