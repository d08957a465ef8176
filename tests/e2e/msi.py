#!/usr/bin/env python3
"""Checks of the Windows Installer package.

    msi.py tables PACKAGE.msi VERSION
    msi.py install PACKAGE.msi REBUILT.msi OLD.msi NEW.msi ARTIFACT_DIR

`tables` reads the package's tables with msiinfo: what an install cannot
show (no code of ours run at install: no custom action but two property
settings; the code page, the properties a policy sets, the rules Windows
Installer's validation checks for a per-machine package, the package code
made from the package's bytes).

`install` works the packages under Wine, in a prefix of its own made for the
run, with a Western code page for programs that are not Unicode: a silent
install of PACKAGE (files, Start-menu shortcuts and their targets, the
uninstall entry, each program started from its Start-menu shortcut), then
REBUILT over it (another build of the same version, the signed one: it
replaces PACKAGE, its programs installed, one uninstall entry), a silent
removal; then OLD (numbered 1.0.0, with desktop shortcuts asked for), NEW
(1.0.1, the same asked for) over it as a major upgrade, the downgrade to OLD
refused (silently, and with its message box), and NEW removed. Each removal
must leave no file, folder, shortcut or registry key of the package behind.
"""

import glob
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import uuid

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import CLOSE, NEUTRAL, TITLE  # noqa: E402
from harness import Desktop, Failure, Program, check, wait_for  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = "Обыкновенные дроби"
# The install folder's name, ASCII: admins' scripts and a Western code page
# read it.
FOLDER = "Fractions Drill"
PUBLISHER = "The fractions drill developers"
UPGRADE_CODE = "{8E2B1F6C-5A3D-4C07-9B1E-2D4F6A8C0E31}"
SHORTCUTS = {"Сложение дробей": "fractadd.exe", "Вычитание дробей": "fractsub.exe"}
FILES = ("fractadd.exe", "fractsub.exe", "README.txt", "LICENSE.txt")
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# The per-machine key whose values keep the shortcut components, one a
# component.
SHORTCUT_KEY = r"Software\fractions-drill"
SHORTCUT_VALUES = {"menu": "StartMenuShortcuts", "desktop": "DesktopShortcuts"}
HKMU = "-1"  # the Registry table's Root: HKLM in a per-machine install
# The only custom actions: property settings (type 51, no code run), each
# giving Programs and Features a folder known once costed.
PROPERTY_SETTINGS = {"SetInstallLocation": ("ARPINSTALLLOCATION", "[INSTALLDIR]"),
                     "SetHelpLink": ("ARPHELPLINK", "[INSTALLDIR]README.txt")}
msidbCustomActionTypeProperty = 51
msidbUpgradeAttributesOnlyDetect = 2
msidbUpgradeAttributesVersionMinInclusive = 256
msidbUpgradeAttributesVersionMaxInclusive = 512
ERROR_INSTALL_FAILURE = 1603


# -- the tables ---------------------------------------------------------------

def table(msi, name):
    """Rows of one table as dicts, read with msiinfo (which gives UTF-8)."""
    r = subprocess.run(["msiinfo", "export", msi, name], capture_output=True)
    check(r.returncode == 0, "msiinfo export %s failed: %s" % (name, r.stderr.decode()))
    lines = r.stdout.decode("utf-8").split("\r\n") if b"\r\n" in r.stdout else \
        r.stdout.decode("utf-8").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def summary(msi):
    out = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True,
                         check=True).stdout
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def tables(msi, version):
    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    names = subprocess.run(["msiinfo", "tables", msi], capture_output=True, text=True,
                           check=True).stdout.split()
    # No code of ours runs at install: no custom action but the property
    # settings, no DLL or program stored in the package, nothing but the
    # cabinet and the icon as streams.
    custom = {row["Action"]: (int(row["Type"]), row["Source"], row["Target"])
              for row in table(msi, "CustomAction")}
    expect(custom == {a: (msidbCustomActionTypeProperty,) + v for a, v in PROPERTY_SETTINGS.items()},
           "custom actions: %s" % custom)
    expect(table(msi, "Binary") == [], "Binary table: %s" % table(msi, "Binary"))
    streams = subprocess.run(["msiinfo", "streams", msi], capture_output=True, text=True,
                             check=True).stdout.split()
    expect(sorted(s.lstrip("\x05") for s in streams) ==
           ["Icon.fractions.ico", "SummaryInformation", "fractions.cab"],
           "streams: %s" % streams)
    for sequence in ("InstallExecuteSequence", "InstallUISequence", "AdminExecuteSequence"):
        if sequence in names:
            own = [row["Action"] for row in table(msi, sequence)
                   if row["Action"] not in STANDARD_ACTIONS | set(PROPERTY_SETTINGS)]
            expect(not own, "%s has actions of its own: %s" % (sequence, own))
    for name in ("ServiceInstall", "ServiceControl"):
        expect(name not in names or table(msi, name) == [],
               "%s: %s" % (name, table(msi, name)))

    codepage = subprocess.run(["msiinfo", "export", msi, "_ForceCodepage"], capture_output=True,
                              check=True).stdout.split()
    expect(codepage[:1] == [b"1251"], "database code page: %r" % codepage)

    props = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    want = {"ALLUSERS": "1", "ARPNOMODIFY": "1", "ARPPRODUCTICON": "fractions.ico",
            "ProductName": NAME, "ProductVersion": version, "Manufacturer": PUBLISHER,
            "ProductLanguage": "1049", "UpgradeCode": UPGRADE_CODE}
    for key, value in want.items():
        expect(props.get(key, "").upper() == value.upper() if key == "UpgradeCode"
               else props.get(key) == value, "property %s is %r, not %r"
               % (key, props.get(key), value))
    secure = props.get("SecureCustomProperties", "").split(";")
    expect("DESKTOP_SHORTCUTS" in secure and "WIX_UPGRADE_DETECTED" in secure,
           "SecureCustomProperties: %s" % secure)
    expect("DESKTOP_SHORTCUTS" not in props, "DESKTOP_SHORTCUTS has a default value")
    expect(re.fullmatch(r"\{[0-9A-F-]{36}\}", props.get("ProductCode", "")),
           "ProductCode %r" % props.get("ProductCode"))

    components = {row["Component"]: row for row in table(msi, "Component")}
    expect(components.get("desktop", {}).get("Condition") ==
           'DESKTOP_SHORTCUTS = 1 OR REMOVE ~= "ALL"',
           "desktop shortcuts' condition: %r" % components.get("desktop"))
    conditional = [c for c, row in components.items() if row["Condition"] and c != "desktop"]
    expect(not conditional, "other conditional components: %s" % conditional)

    # Every component has a key path, a file or a registry value of its own
    # (an empty one would be its folder): what Windows Installer checks to
    # tell whether the component is installed.
    files = {row["File"]: row for row in table(msi, "File")}
    registry = {row["Registry"]: row for row in table(msi, "Registry")}
    msidbComponentAttributesRegistryKeyPath = 4
    for name, row in components.items():
        key = row["KeyPath"]
        in_registry = int(row["Attributes"]) & msidbComponentAttributesRegistryKeyPath
        owner = (registry if in_registry else files).get(key, {}).get("Component_")
        expect(key and owner == name, "component %s has the key path %r (%s)"
               % (name, key, "registry" if in_registry else "file"))
    # A shortcut cannot be one: each shortcut component is kept by a value of
    # its own under HKMU, and the registry holds nothing else of ours. No
    # value of a per-machine package goes to the installing user's hive
    # (ICE57): installed as SYSTEM, no pupil would have it.
    with_shortcuts = {row["Component_"] for row in table(msi, "Shortcut")}
    expect(with_shortcuts == set(SHORTCUT_VALUES), "shortcut components: %s" % with_shortcuts)
    want = {(HKMU, SHORTCUT_KEY, value, "#1", c) for c, value in SHORTCUT_VALUES.items()}
    got = {(row["Root"], row["Key"], row["Name"], row["Value"], row["Component_"])
           for row in registry.values()}
    expect(got == want, "registry values: %s, expected %s" % (sorted(got), sorted(want)))
    for c in SHORTCUT_VALUES:
        key = components.get(c, {}).get("KeyPath")
        expect(registry.get(key, {}).get("Component_") == c,
               "component %s is not kept by its registry value: %r" % (c, key))

    # The install folder in ASCII, the Start-menu folder in Russian.
    dirs = {row["Directory"]: row for row in table(msi, "Directory")}
    for key, parent, name in (("INSTALLDIR", "ProgramFilesFolder", FOLDER),
                              ("MenuDir", "ProgramMenuFolder", NAME)):
        row = dirs.get(key, {})
        expect(row.get("Directory_Parent") == parent and
               row.get("DefaultDir", "").split("|")[-1] == name,
               "folder %s: %s, expected %r" % (key, row, name))
    expect(all(ord(c) < 0x80 for c in dirs.get("INSTALLDIR", {}).get("DefaultDir", "?")),
           "the install folder's name is not ASCII: %r" % dirs.get("INSTALLDIR"))
    # A folder of ours in the user's profile folders has a private
    # (mixed-case) property, which no command line sets (ICE90).
    profile = {"ProgramMenuFolder", "DesktopFolder", "StartMenuFolder", "AppDataFolder"}

    def in_profile(d):
        parent = dirs.get(d, {}).get("Directory_Parent")
        return bool(parent) and (parent in profile or in_profile(parent))
    public = [d for d in dirs if in_profile(d) and d == d.upper()]
    expect(not public, "folders under the Start menu or the desktop with public properties: %s"
           % public)

    shortcuts = table(msi, "Shortcut")
    for place in ("MenuDir", "DesktopFolder"):
        got = {row["Name"].split("|")[-1]: row["Target"] for row in shortcuts
               if row["Directory_"] == place}
        expect(got == {n: "[INSTALLDIR]" + exe for n, exe in SHORTCUTS.items()},
               "shortcuts in %s: %s" % (place, got))
    expect(all(row["Description"] and row["Icon_"] == "fractions.ico" for row in shortcuts),
           "shortcuts without a description or the icon: %s" % shortcuts)

    files = {row["FileName"].split("|")[-1]: row for row in table(msi, "File")}
    expect(sorted(files) == sorted(FILES), "files: %s" % sorted(files))
    for exe in ("fractadd.exe", "fractsub.exe"):
        expect(re.fullmatch(r"\d+\.\d+\.\d+\.0", files.get(exe, {}).get("Version", "")),
               "%s has no file version: %s" % (exe, files.get(exe)))
    # A versioned file names its language, that of its version resources.
    expect(all(row["Language"] == "1049" for row in files.values() if row["Version"]),
           "versioned files without the language 1049: %s"
           % [row for row in files.values() if row["Version"] and row["Language"] != "1049"])
    # File hashes are for unversioned files alone; those have theirs.
    hashed = {row["File_"] for row in table(msi, "MsiFileHash")}
    versioned = {row["File"] for row in files.values() if row["Version"]}
    expect(not hashed & versioned, "MsiFileHash rows for versioned files: %s"
           % sorted(hashed & versioned))
    expect(hashed == {row["File"] for row in files.values()} - versioned,
           "MsiFileHash rows: %s" % sorted(hashed))

    # A major upgrade: older versions and other builds of this one found and
    # removed, newer ones refuse us.
    upgrades = {row["ActionProperty"]: row for row in table(msi, "Upgrade")}
    expect(all(row["UpgradeCode"].upper() == UPGRADE_CODE for row in upgrades.values()) and
           set(upgrades) == {"WIX_UPGRADE_DETECTED", "WIX_DOWNGRADE_DETECTED"},
           "Upgrade table: %s" % upgrades)
    older = upgrades.get("WIX_UPGRADE_DETECTED", {})
    attributes = int(older.get("Attributes") or 0)
    expect(older.get("VersionMax") == version and attributes & msidbUpgradeAttributesVersionMaxInclusive
           and not attributes & msidbUpgradeAttributesOnlyDetect,
           "the upgrade does not take version %s itself in: %s" % (version, older))
    newer = upgrades.get("WIX_DOWNGRADE_DETECTED", {})
    attributes = int(newer.get("Attributes") or 0)
    expect(newer.get("VersionMin") == version and attributes & msidbUpgradeAttributesOnlyDetect
           and not attributes & msidbUpgradeAttributesVersionMinInclusive,
           "the refusal is not of newer versions alone: %s" % newer)
    launch = {row["Condition"]: row["Description"] for row in table(msi, "LaunchCondition")}
    message = launch.get("NOT WIX_DOWNGRADE_DETECTED", "")
    expect("более новая версия" in message and "newer version" in message,
           "downgrade message: %r" % message)
    sequence = {row["Action"]: int(row["Sequence"]) for row in table(msi, "InstallExecuteSequence")}
    expect("RemoveExistingProducts" in sequence, "no RemoveExistingProducts in the sequence")
    # The folders are known after CostFinalize; RegisterProduct writes them.
    for action in PROPERTY_SETTINGS:
        expect(sequence.get("CostFinalize", 0) < sequence.get(action, 0) <
               sequence.get("RegisterProduct", 0),
               "%s is not between CostFinalize and RegisterProduct: %s" % (action, sequence))

    info = summary(msi)
    expect(info.get("Template") == "Intel;1049", "summary template %r" % info.get("Template"))
    code = info.get("Revision number (UUID)", "")
    expect(re.fullmatch(r"\{[0-9A-F-]{36}\}", code) and code != "{%s}" % uuid.UUID(int=0),
           "package code %r" % code)
    check(not problems, "; ".join(problems))
    return code


def package_code_from_contents(msi, scratch):
    """The package code is the one the build derives from the package's
    bytes with the code at zero: a copy with the code put back to zero must
    hash to it."""
    code = summary(msi)["Revision number (UUID)"]
    copy = os.path.join(scratch, "zero.msi")
    shutil.copyfile(msi, copy)
    info = summary(msi)
    subprocess.run(["msibuild", copy, "-s", info["Subject"], info["Author"], info["Template"],
                    "{%s}" % uuid.UUID(int=0)], check=True, capture_output=True)
    with open(copy, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    want = "{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), "Package " + digest)).upper()
    check(code == want, "package code %s is not the one of its contents (%s)" % (code, want))


# The actions Windows Installer itself knows; anything else would be ours.
STANDARD_ACTIONS = set("""
AllocateRegistrySpace AppSearch BindImage CCPSearch CostFinalize CostInitialize CreateFolders
CreateShortcuts DeleteServices DisableRollback DuplicateFiles ExecuteAction FileCost
FindRelatedProducts ForceReboot InstallAdminPackage InstallExecute InstallExecuteAgain
InstallFiles InstallFinalize InstallInitialize InstallODBC InstallServices InstallSFPCatalogFile
InstallValidate IsolateComponents LaunchConditions MigrateFeatureStates MoveFiles
MsiPublishAssemblies MsiUnpublishAssemblies PatchFiles ProcessComponents PublishComponents
PublishFeatures PublishProduct RegisterClassInfo RegisterComPlus RegisterExtensionInfo
RegisterFonts RegisterMIMEInfo RegisterProduct RegisterProgIdInfo RegisterTypeLibraries
RegisterUser RemoveDuplicateFiles RemoveEnvironmentStrings RemoveExistingProducts RemoveFiles
RemoveFolders RemoveIniValues RemoveODBC RemoveRegistryValues RemoveShortcuts ResolveSource
RMCCPSearch ScheduleReboot SelfRegModules SelfUnregModules SetODBCFolders StartServices
StopServices UnpublishComponents UnpublishFeatures UnregisterClassInfo UnregisterComPlus
UnregisterExtensionInfo UnregisterFonts UnregisterMIMEInfo UnregisterProgIdInfo
UnregisterTypeLibraries ValidateProductID WriteEnvironmentStrings WriteIniValues
WriteRegistryValues ExecuteAction ExitDialog FatalError UserExit
""".split())


# -- shortcuts ----------------------------------------------------------------

def read_lnk(path):
    """Target path, description and working folder of a shell link, read from
    its ID list (one name per item) and its Unicode string data."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"L\0\0\0", "%s is not a shell link" % path)
    flags = struct.unpack_from("<I", data, 20)[0]
    pos = 76
    names = []
    if flags & 0x1:  # HasLinkTargetIDList
        size = struct.unpack_from("<H", data, pos)[0]
        end, pos = pos + 2 + size, pos + 2
        while pos < end:
            item = struct.unpack_from("<H", data, pos)[0]
            if item == 0:
                break
            names.append(id_name(data[pos + 2:pos + item]))
            pos += item
        pos = end
    if flags & 0x2:  # HasLinkInfo
        pos += struct.unpack_from("<I", data, pos)[0]
    unicode = flags & 0x80
    strings = {}
    for bit, key in ((0x4, "description"), (0x8, "relative"), (0x10, "workdir"),
                     (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            n = struct.unpack_from("<H", data, pos)[0]
            width = 2 if unicode else 1
            raw = data[pos + 2:pos + 2 + n * width]
            # Wine counts the terminating NUL in.
            strings[key] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            pos += 2 + n * width
    parts = [n for n in names if n]
    target = "\\".join(p.rstrip("\\") for p in parts) if parts else ""
    strings["target"] = target
    return strings


def id_name(item):
    """The name an ID list item stands for: a drive ("C:\\"), or a file or
    folder's long name, which follows the short one as UTF-16."""
    kind = item[0] & 0x70
    if kind == 0x20:  # a drive
        return item[1:item.index(b"\0", 1)].decode("ascii")
    if kind != 0x30:  # the computer, or other shell items
        return ""
    short_end = item.index(b"\0", 12)
    short = item[12:short_end].decode("latin-1")
    ext = item[short_end + 1 + ((short_end + 1) % 2):]
    best, run, runs = "", [], []
    for i in range(0, len(ext) - 1, 2):
        unit = struct.unpack_from("<H", ext, i)[0]
        if unit == 0:
            runs.append("".join(run))
            run = []
        elif unit >= 0x20 and not 0xD800 <= unit < 0xE000:
            run.append(chr(unit))
        else:
            run = []
    for text in runs:
        if len(text) > len(best):
            best = text
    return best or short


# -- Wine ---------------------------------------------------------------------

class Wine:
    """A Wine prefix of the run's own, with its own server."""

    def __init__(self, desktop, artifacts):
        self.desktop = desktop
        self.prefix = os.path.join(artifacts, "wine")
        # The user's folders (Desktop among them) are links into this home.
        self.home = os.path.join(artifacts, "wine-home")
        os.makedirs(self.home, exist_ok=True)
        self.env = desktop.env(WINEPREFIX=self.prefix, WINEARCH="win32", WINEDEBUG="-all",
                               # No menu entries for the desktop this runs on.
                               WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d",
                               HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"))
        self.log_dir = artifacts
        # Wine's background processes outlive the command that started them:
        # the output goes to files, never to a pipe that would stay open.
        self.output = open(os.path.join(artifacts, "wine.log"), "ab")
        r = subprocess.run([os.path.join(ROOT, "tools", "wine-prefix.sh"), self.prefix],
                           env=self.env, stdin=subprocess.DEVNULL, stdout=self.output,
                           stderr=subprocess.STDOUT, timeout=600)
        check(r.returncode == 0, "making the Wine prefix failed (%d): see wine.log" % r.returncode)
        subprocess.run(["wineserver", "--persistent"], env=self.env, check=True)
        self.drive = os.path.join(self.prefix, "drive_c")

    def close(self):
        subprocess.run(["wineserver", "--kill"], env=self.env, capture_output=True)
        self.output.close()

    def run(self, *argv, timeout=300):
        self.output.write(("$ wine %s\n" % " ".join(argv)).encode())
        self.output.flush()
        r = subprocess.run([os.environ.get("FRACTIONS_WINE", "wine"), *argv], env=self.env,
                           stdin=subprocess.DEVNULL, stdout=self.output,
                           stderr=subprocess.STDOUT, timeout=timeout)
        return r.returncode

    def msiexec(self, action, msi, log, *properties):
        """msiexec /i or /x, silent, with a verbose log; returns (status, log text)."""
        log_path = os.path.join(self.log_dir, log)
        status = self.run("msiexec", action, msi, "/qn", "/l*v", log_path, *properties)
        text = ""
        if os.path.exists(log_path):
            with open(log_path, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-16" if raw[:2] == b"\xff\xfe" else "utf-8", "replace")
        return status, text

    def unix(self, windows_path):
        """The file a C: path names in this prefix."""
        check(windows_path[:3].upper() == "C:\\", "not on drive C: %r" % windows_path)
        return os.path.join(self.drive, *windows_path[3:].split("\\"))

    def uninstall_entries(self):
        """Every entry under the uninstall key: {key name: {value: data}}."""
        out = os.path.join(self.log_dir, "uninstall.reg")
        if os.path.exists(out):
            os.unlink(out)
        check(self.run("reg", "export", UNINSTALL, out, "/y") == 0, "reg export failed")
        with open(out, "rb") as f:
            text = f.read().decode("utf-16")
        entries, current = {}, None
        for line in text.splitlines():
            key = re.fullmatch(r"\[.*\\Uninstall\\([^\\\]]+)\]", line)
            if key:
                current = entries.setdefault(key.group(1), {})
            elif current is not None:
                value = re.fullmatch(r'"([^"]+)"=(?:"(.*)"|dword:([0-9a-f]+)|.*)', line)
                if value:
                    current[value.group(1)] = (value.group(2) if value.group(2) is not None
                                               else int(value.group(3), 16) if value.group(3)
                                               else None)
        return entries

    def registry_text(self, names=("system.reg", "user.reg", "userdef.reg")):
        """The prefix's registry files (HKLM's is system.reg, the user's
        user.reg), once the server has written them."""
        subprocess.run(["wineserver", "--kill"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "--wait"], env=self.env, capture_output=True)
        text = ""
        for name in names:
            with open(os.path.join(self.prefix, name), encoding="utf-8", errors="replace") as f:
                text += f.read()
        subprocess.run(["wineserver", "--persistent"], env=self.env, check=True)
        return text


def packed(guid):
    """A GUID as Windows Installer writes it in its registry keys."""
    g = guid.strip("{}").replace("-", "").upper()
    swap = lambda s: "".join(s[i + 1] + s[i] for i in range(0, len(s), 2))  # noqa: E731
    return g[7::-1] + g[11:7:-1] + g[15:11:-1] + swap(g[16:])


def wine_escaped(text):
    """A string as Wine's registry files write it."""
    return "".join(c if ord(c) < 0x80 else "\\x%x" % ord(c) for c in text)


def menu_folders(wine):
    """The Start-menu folders a per-machine install may use: the common one,
    and the user's, which Wine 8 takes for ProgramMenuFolder even with
    ALLUSERS=1."""
    return [os.path.join(wine.drive, "ProgramData", "Microsoft", "Windows", "Start Menu",
                         "Programs", NAME)] + \
        glob.glob(os.path.join(wine.drive, "users", "*", "AppData", "Roaming", "Microsoft",
                               "Windows", "Start Menu", "Programs", NAME))


def desktop_folders(wine):
    return glob.glob(os.path.join(wine.drive, "users", "*", "Desktop")) + \
        glob.glob(os.path.join(wine.drive, "users", "Public", "Desktop"))


def find_program_folder(wine):
    found = glob.glob(os.path.join(wine.drive, "Program Files*", FOLDER))
    check(len(found) == 1, "the program folder %r: found %s" % (FOLDER, found))
    return found[0]


class FromShortcut(Program):
    """A program started as Explorer starts a shortcut: `start` opens the
    .lnk and ends (it cannot wait for a program a link starts). The window
    is the new one titled as the program's; the process, the one that owns
    it."""

    def __init__(self, desktop, link, env):
        self.desktop = desktop
        self.path = link
        self.name = os.path.basename(link)
        before = set(desktop.clients())
        opener = desktop.spawn([os.environ.get("FRACTIONS_WINE", "wine"), "start", "/unix", link],
                               "shortcut", env=env)
        try:
            status = opener.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("start %s still runs a minute later" % self.name)
        check(status == 0, "start %s ended with %d: %s" % (self.name, status,
                                                          desktop.output(opener, "err")))

        def framed():
            for c in desktop.clients():
                g = desktop.geometry(c)
                if c not in before and desktop.text_property(c, "_NET_WM_NAME") == TITLE and \
                        g and g["mapped"] and (not desktop.sets_extents or
                                               desktop.numbers(c, "_NET_FRAME_EXTENTS")):
                    return c
            return None
        self.window = wait_for(framed, 30)
        check(self.window, "no window titled %r appeared from %s; start said: %s"
              % (TITLE, self.name, desktop.output(opener, "err") or "nothing"))
        self.pid = (desktop.numbers(self.window, "_NET_WM_PID") or [None])[0]
        check(self.pid, "the window from %s names no process" % self.name)
        # Placed once its frame is known: let it settle before a click.
        last = [None, 0]

        def settled():
            now = self.origin()
            last[1] = last[1] + 1 if now == last[0] else 0
            last[0] = now
            return last[1] >= 4
        wait_for(settled, 10)

    def ended(self, timeout=10):
        def gone():
            try:
                os.kill(self.pid, 0)
            except ProcessLookupError:
                return True
            return False
        return wait_for(gone, timeout)


def ansi_code_page(wine):
    found = re.search(r'^"ACP"="(\d+)"$', wine.registry_text(("system.reg",)), re.M)
    return found.group(1) if found else None


def product_code(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}["ProductCode"]


def check_installed(wine, msi, version, desktop_shortcuts, artifacts, start_programs=False):
    folder = find_program_folder(wine)
    present = sorted(os.listdir(folder))
    check(present == sorted(FILES), "%s holds %s" % (folder, present))
    with open(os.path.join(folder, "README.txt"), encoding="utf-8-sig") as f:
        readme = f.read()
    check(("Обыкновенные дроби %s" % version) in readme and "Ordinary fractions %s" % version
          in readme, "README.txt is not the one of %s: %r" % (version, readme[:200]))
    for exe in ("fractadd.exe", "fractsub.exe"):
        with open(os.path.join(folder, exe), "rb") as f:
            check(f.read(2) == b"MZ", "%s is not a program" % exe)

    menus = [m for m in menu_folders(wine) if os.path.isdir(m)]
    check(len(menus) == 1, "Start-menu folders %r: %s" % (NAME, menus))
    links = sorted(os.listdir(menus[0]))
    check(links == sorted(n + ".lnk" for n in SHORTCUTS), "the Start-menu folder holds %s" % links)
    for name, exe in SHORTCUTS.items():
        link = read_lnk(os.path.join(menus[0], name + ".lnk"))
        target = wine.unix(link["target"])
        check(os.path.samefile(target, os.path.join(folder, exe)),
              "%s.lnk points at %r, not at the installed %s" % (name, link["target"], exe))
        check(link.get("description", "").startswith(name),
              "%s.lnk has the description %r" % (name, link.get("description")))
        check(link.get("icon", "").lower().endswith("fractions.ico") and
              os.path.isfile(wine.unix(link["icon"])),
              "%s.lnk has the icon %r" % (name, link.get("icon")))
        if start_programs:
            # The installed program, started from its shortcut.
            app = FromShortcut(wine.desktop, os.path.join(menus[0], name + ".lnk"), wine.env)
            with open("/proc/%d/cmdline" % app.pid, "rb") as f:
                command = f.read().decode("utf-8", "replace").split("\0")
            check(any(os.path.basename(c.replace("\\", "/")) == exe and FOLDER in c
                      for c in command),
                  "%s.lnk started %s, not the installed %s" % (name, command, exe))
            app.move(*NEUTRAL)
            wine.desktop.screenshot(app.window).save(os.path.join(artifacts, "installed-" + exe))
            app.click(*CLOSE)
            check(app.ended(), "Закрыть in %s started from %s.lnk: still running 10 s later"
                  % (exe, name))

    on_desktop = sorted(f for d in desktop_folders(wine) for f in os.listdir(d)
                        if f[:-4] in SHORTCUTS)
    want = sorted(n + ".lnk" for n in SHORTCUTS) if desktop_shortcuts else []
    check(on_desktop == want, "desktop shortcuts: %s, expected %s" % (on_desktop, want))

    code = product_code(msi)
    entries = {k: v for k, v in wine.uninstall_entries().items()
               if v.get("DisplayName") == NAME}
    check(list(entries) == [code], "uninstall entries named %r: %s (expected %s only)"
          % (NAME, sorted(entries), code))
    entry = entries[code]
    # The install folder with its closing backslash, as reg export escapes it.
    location = "C:\\%s\\" % os.path.relpath(folder, wine.drive).replace("/", "\\")
    for key, value in (("DisplayVersion", version), ("Publisher", PUBLISHER), ("NoModify", 1),
                       ("InstallLocation", location), ("HelpLink", location + "README.txt")):
        value = value.replace("\\", "\\\\") if isinstance(value, str) else value
        check(entry.get(key) == value, "the uninstall entry's %s is %r, not %r"
              % (key, entry.get(key), value))
    # The entry's icon is the product's, kept by Windows Installer itself.
    registry = wine.registry_text()
    # The machine's values that keep the shortcut components; none in the
    # installing user's hive.
    key = r"^\[%s\][^\[]*" % re.escape(SHORTCUT_KEY.replace("\\", "\\\\"))
    values = re.search(key, wine.registry_text(("system.reg",)), re.M)
    kept = set(re.findall(r'^"(\w+)"=dword:00000001$', values.group(0), re.M)) if values else set()
    want = {SHORTCUT_VALUES["menu"]} | ({SHORTCUT_VALUES["desktop"]} if desktop_shortcuts else set())
    check(kept == want, "HKLM\\%s holds %s, expected %s" % (SHORTCUT_KEY, sorted(kept), sorted(want)))
    check(not re.search(key, wine.registry_text(("user.reg",)), re.M),
          "the installing user's hive has HKCU\\%s" % SHORTCUT_KEY)
    product = re.search(r"\[Software\\\\Classes\\\\Installer\\\\Products\\\\%s\][^\[]*"
                        % packed(code), registry)
    icon = re.search(r'^"ProductIcon"="(.*)"$', product.group(0) if product else "", re.M)
    check(icon and os.path.isfile(wine.unix(icon.group(1).replace("\\\\", "\\"))),
          "the product's icon is %r" % (icon.group(1) if icon else None))


def check_removed(wine, codes, what):
    left = glob.glob(os.path.join(wine.drive, "Program Files*", FOLDER))
    left += [m for m in menu_folders(wine) if os.path.exists(m)]
    left += [os.path.join(d, f) for d in desktop_folders(wine) for f in os.listdir(d)
             if f[:-4] in SHORTCUTS]
    check(not left, "%s left behind: %s" % (what, left))
    registry = wine.registry_text()
    marks = [wine_escaped(NAME)] + [m for c in codes for m in (c.strip("{}"), packed(c))]
    marks.append(packed(UPGRADE_CODE))
    marks.append("[%s]" % SHORTCUT_KEY.replace("\\", "\\\\"))
    found = [m for m in marks if m.upper() in registry.upper()]
    check(not found, "%s left registry keys or values naming %s" % (what, found))


def refusal_box(wine, old, artifacts):
    """With a user interface (msiexec /qb) the refused downgrade shows a
    message box (its text, the launch condition's, is read by the tables
    test; the screenshot is kept); closing it ends msiexec with 1603."""
    d = wine.desktop
    before = set(d.clients())
    p = d.spawn([os.environ.get("FRACTIONS_WINE", "wine"), "msiexec", "/i", old, "/qb"],
                "downgrade-ui", env=wine.env)
    boxes = wait_for(lambda: [c for c in d.clients() if c not in before], 30)
    check(len(boxes) == 1, "the refused downgrade with a user interface showed %d windows "
          "(msiexec status %s)" % (len(boxes), p.poll()))
    g = d.geometry(boxes[0])
    d.screenshot().save(os.path.join(artifacts, "downgrade-box"))
    check(g and g["w"] < 800 and g["h"] < 400, "the refusal's window is not a box: %s" % g)
    d.tool("wmctrl", "-i", "-c", boxes[0])
    try:
        status = p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("msiexec /qb still runs a minute after its box was closed")
    check(status == ERROR_INSTALL_FAILURE & 0xFF, "msiexec /qb of the downgrade ended with %d, "
          "not %d" % (status, ERROR_INSTALL_FAILURE & 0xFF))


def install(msi, rebuilt, old, new, artifacts):
    for package in (msi, rebuilt, old, new):
        check(os.path.isfile(package), "no package %s" % package)
    with Desktop(artifacts) as d:
        wine = Wine(d, artifacts)
        try:
            # As on a Windows set up for a Western language.
            check(ansi_code_page(wine) == "1252",
                  "the prefix's code page is %s, not 1252" % ansi_code_page(wine))
            version = summary(msi)["Subject"].split()[-1]
            status, _ = wine.msiexec("/i", msi, "install.log")
            # 0, not 3010: no reboot needed either.
            check(status == 0, "msiexec /i %s /qn ended with %d" % (os.path.basename(msi), status))
            check_installed(wine, msi, version, False, artifacts, start_programs=True)

            # Another build of the same version (a signed release over a test
            # build) replaces it: its own product, its programs, one entry.
            check(summary(rebuilt)["Subject"] == summary(msi)["Subject"],
                  "the rebuilt package is of another version: %s" % summary(rebuilt)["Subject"])
            check(product_code(rebuilt) != product_code(msi),
                  "two builds of other content have one product code")
            status, _ = wine.msiexec("/i", rebuilt, "install-rebuilt.log")
            check(status == 0, "installing the rebuilt %s over the first ended with %d"
                  % (os.path.basename(rebuilt), status))
            check_installed(wine, rebuilt, version, False, artifacts)
            folder = find_program_folder(wine)
            for exe in ("fractadd.exe", "fractsub.exe"):
                with open(os.path.join(folder, exe), "rb") as f, \
                        open(os.path.join(os.path.dirname(rebuilt), exe), "rb") as g:
                    check(f.read() == g.read(), "the installed %s is not the rebuilt one" % exe)
            registry = wine.registry_text().upper()
            first = product_code(msi)
            check(not [m for m in (first.strip("{}"), packed(first)) if m.upper() in registry],
                  "after the rebuilt package the registry still names the first's product code")
            status, _ = wine.msiexec("/x", rebuilt, "remove.log")
            check(status == 0, "msiexec /x /qn ended with %d" % status)
            check_removed(wine, [product_code(msi), product_code(rebuilt)], "the removal")

            # 1.0.0 with desktop shortcuts, then 1.0.1 over it, asked for the
            # same: one entry, the new files, and no trace of the old product.
            status, _ = wine.msiexec("/i", old, "install-old.log", "DESKTOP_SHORTCUTS=1")
            check(status == 0, "installing %s ended with %d" % (os.path.basename(old), status))
            check_installed(wine, old, "1.0.0", True, artifacts)
            status, _ = wine.msiexec("/i", new, "upgrade.log", "DESKTOP_SHORTCUTS=1")
            check(status == 0, "the upgrade to %s ended with %d" % (os.path.basename(new), status))
            check(product_code(old) != product_code(new), "both versions have one product code")
            check_installed(wine, new, "1.0.1", True, artifacts)
            registry = wine.registry_text().upper()
            old_code = product_code(old)
            found = [m for m in (old_code.strip("{}"), packed(old_code)) if m.upper() in registry]
            check(not found, "after the upgrade the registry still names 1.0.0's product code")

            # Refused by the launch condition whose message the tables test
            # reads (Wine shows it only with a user interface, and does not
            # log it). Wine hands msiexec's status on cut to 8 bits.
            status, log = wine.msiexec("/i", old, "downgrade.log")
            check(status == ERROR_INSTALL_FAILURE & 0xFF,
                  "installing 1.0.0 over 1.0.1 ended with %d, not %d (1603, refused)"
                  % (status, ERROR_INSTALL_FAILURE & 0xFF))
            check(re.search(r"WIX_DOWNGRADE_DETECTED = \{", log),
                  "the refused downgrade did not find the newer version")
            check_installed(wine, new, "1.0.1", True, artifacts)
            refusal_box(wine, old, artifacts)

            status, _ = wine.msiexec("/x", new, "remove-new.log")
            check(status == 0, "msiexec /x %s /qn ended with %d" % (os.path.basename(new), status))
            check_removed(wine, [product_code(old), product_code(new)], "removing 1.0.1")
        finally:
            wine.close()


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "tables":
            scratch = os.path.join(os.path.dirname(os.path.abspath(argv[2])), "tables-test")
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            code = tables(argv[2], argv[3])
            package_code_from_contents(argv[2], scratch)
            print("PASS tables of %s (package code %s)" % (os.path.basename(argv[2]), code))
            return 0
        if len(argv) == 7 and argv[1] == "install":
            artifacts = os.path.abspath(argv[6])
            shutil.rmtree(artifacts, ignore_errors=True)
            os.makedirs(artifacts)
            install(*(os.path.abspath(a) for a in argv[2:6]), artifacts)
            print("PASS install, start from the Start menu, the same version rebuilt over it, "
                  "upgrade, refused downgrade and removal of %s" % os.path.basename(argv[2]))
            return 0
    except Failure as e:
        print("FAIL %s: %s" % (argv[1], e))
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
