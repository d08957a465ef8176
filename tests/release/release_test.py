#!/usr/bin/env python3
"""Checks of the Windows release as an admin's tools see it.

    release_test.py sign BUILD OUT SCRATCH
    release_test.py icon PROGRAM.exe SCRATCH
    release_test.py version PROGRAM.exe PACKAGE.msi
    release_test.py image PROGRAM.exe

`sign` signs BUILD (a Windows build folder) with tools/sign.sh and
throwaway self-signed certificates made here, as a PEM pair and as PKCS#12,
once with a time stamp from an RFC 3161 server of the test's own on
127.0.0.1 (`openssl ts -reply`), once without (--no-timestamp):
osslsigncode, trusting only those certificates, accepts both exes with
their page hashes and the package with its MsiDigitalSignatureEx, and the
time stamp where one was asked for; the package holds the signed exes; each
exe with its signature removed is the unsigned one byte for byte; no tool
sign.sh runs sees the passphrase in its environment. Refused, with the
reason and before any file is written: a wrong passphrase (not printed), an
expired certificate, one not yet valid, one not for code signing, no time
stamp asked for nor --no-timestamp, and signatures that do not verify
against the CA file given. The last signed set is left in OUT for the
end-to-end runs and the package's install test.

`icon` reads the program's icon group (wrestool, icotool): a 32 x 32 picture
in 32-bit colour, the SVG's own rendering, and the design's 16-colour one.

`version` reads the program's version resources: the publisher and the
copyright notice are the licence's, the product name is the package's, and
every resource is in the version block's language.

`image` reads the program's PE header: the loader's and the validators'
flags (DEP, ASLR, no SEH handlers, terminal-server aware).
"""

import glob
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # keep the source folder clean

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = ("fractadd.exe", "fractsub.exe")


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


def run(*argv, env=None, cwd=None):
    return subprocess.run(argv, capture_output=True, env=env, cwd=cwd, stdin=subprocess.DEVNULL)


def must(*argv, **kw):
    r = run(*argv, **kw)
    check(r.returncode == 0, "%s failed (%d): %s" % (" ".join(argv), r.returncode,
                                                    (r.stdout + r.stderr).decode(errors="replace")))
    return r.stdout


# -- signing ------------------------------------------------------------------

PASSPHRASE = "correct horse 7 \"battery\" staple"

# How a publisher hands over the certificate: each form signs the same way.
CREDENTIALS = [
    # name, key file form, how the passphrase is given, with a time stamp
    ("PEM certificate and key, passphrase in the environment, --no-timestamp", "pem",
     "environment", False),
    ("PKCS#12 file, passphrase in a file, time-stamped", "pkcs12", "file", True),
]

# What sign.sh refuses, and the reason it gives. `cert` is how the
# certificate is made: (days its clock is shifted by, extended key usage).
REFUSED = [
    # name, certificate, time stamp ("tsa", None or "--no-timestamp"), CA file, reason, one line
    ("expired", (-10, "codeSigning"), "tsa", "own", "expired on", True),
    ("not yet valid", (10, "codeSigning"), "tsa", "own", "is not valid before", True),
    ("for TLS servers, not code signing", (0, "serverAuth"), "tsa", "own",
     "is not for code signing (extended key usage: TLS Web Server Authentication)", True),
    ("without an extended key usage", (0, None), "tsa", "own",
     "is not for code signing (extended key usage: none)", True),
    ("no time stamp asked for, nor --no-timestamp", (0, "codeSigning"), None, "own",
     "no time-stamp server", True),
    # Signed, but refused at the check after signing.
    ("a CA file the certificate does not chain to", (0, "codeSigning"), "--no-timestamp", "other",
     "does not verify", False),
]

# The tools sign.sh runs, each watched for the passphrase in its environment.
WATCHED_TOOLS = ("osslsigncode", "openssl", "cmake", "msiinfo", "msibuild")

TSA_CONFIG = """[tsa]
default_tsa = tsa_section
[tsa_section]
serial = %(dir)s/serial
signer_cert = %(dir)s/tsa.pem
signer_key = %(dir)s/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
"""


class TimeStampServer:
    """An RFC 3161 time-stamp server on 127.0.0.1: each request answered by
    `openssl ts -reply` with a throwaway TSA certificate (self.cert)."""

    def __init__(self, folder):
        os.makedirs(folder)
        self.cert = os.path.join(folder, "tsa.pem")
        config = os.path.join(folder, "tsa.cnf")
        with open(config, "w") as f:
            f.write(TSA_CONFIG % {"dir": folder})
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("01\n")
        must("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-keyout", os.path.join(folder, "tsa.key"), "-out", self.cert,
             "-subj", "/CN=Throwaway time-stamp authority",
             "-addext", "extendedKeyUsage=critical,timeStamping",
             "-addext", "keyUsage=critical,digitalSignature")
        self.requests = 0
        server = self

        class Reply(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                with tempfile.TemporaryDirectory() as d:
                    with open(os.path.join(d, "query"), "wb") as f:
                        f.write(query)
                    r = run("openssl", "ts", "-reply", "-config", config, "-queryfile",
                            os.path.join(d, "query"), "-out", os.path.join(d, "reply"))
                    body = b""
                    if r.returncode == 0:
                        with open(os.path.join(d, "reply"), "rb") as f:
                            body = f.read()
                server.requests += 1
                self.send_response(200 if body else 500)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Reply)
        self.url = "http://127.0.0.1:%d/" % self.http.server_address[1]
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def close(self):
        self.http.shutdown()
        self.http.server_close()


def faketime_library():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    raise Failure("libfaketime not found (Debian package libfaketime)")


def make_certificate(folder, shift_days=0, usage="codeSigning"):
    """A self-signed certificate, for code signing unless `usage` says
    otherwise (None: no extended key usage at all), made with the clock
    shifted by `shift_days`, valid for two days from then; its key under
    PASSPHRASE, as a PEM pair and as a PKCS#12 file."""
    os.makedirs(folder)
    pass_file = os.path.join(folder, "pass")
    with open(pass_file, "w") as f:
        f.write(PASSPHRASE + "\n")
    cert, key, p12 = (os.path.join(folder, n) for n in ("cert.pem", "key.pem", "cert.p12"))
    env = dict(os.environ, TEST_PASS=PASSPHRASE)
    if shift_days:
        env.update(LD_PRELOAD=faketime_library(), FAKETIME="%+dd" % shift_days)
    usage_ext = ["-addext", "extendedKeyUsage=" + usage] if usage else []
    must("openssl", "req", "-x509", "-newkey", "rsa:2048", "-keyout", key, "-out", cert,
         "-days", "2", "-subj", "/CN=Throwaway test publisher", "-passout", "env:TEST_PASS",
         *usage_ext, "-addext", "keyUsage=digitalSignature", env=env)
    must("openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-out", p12,
         "-passin", "env:TEST_PASS", "-passout", "env:TEST_PASS", env=env)
    return {"cert": cert, "key": key, "pkcs12": p12, "pass": pass_file}


def sign_command(cred, form, how, build, out, timestamp=None, ca_file=None):
    """sign.sh's command line and environment; `timestamp` a server's URL,
    "--no-timestamp", or None for neither."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("FRACTIONS_SIGN_")}
    argv = ["bash", os.path.join(ROOT, "tools", "sign.sh")]
    argv += ["--pkcs12", cred["pkcs12"]] if form == "pkcs12" else \
        ["--cert", cred["cert"], "--key", cred["key"]]
    if how == "file":
        argv += ["--pass-file", cred["pass"]]
    else:
        env["FRACTIONS_SIGN_PASS"] = PASSPHRASE
    if timestamp == "--no-timestamp":
        argv += [timestamp]
    elif timestamp:
        argv += ["--timestamp", timestamp]
    if ca_file:
        argv += ["--ca-file", ca_file]
    return argv + [build, out], env


def watch_environments(folder, env):
    """Puts a stand-in for each of WATCHED_TOOLS first on env's PATH: it
    writes its environment to a log, then runs the real tool. Returns the
    log's path."""
    os.makedirs(folder)
    log = os.path.join(folder, "environments")
    for tool in WATCHED_TOOLS:
        real = shutil.which(tool)
        check(real, "%s not found" % tool)
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write('#!/bin/sh\nenv >>"%s"\nexec "%s" "$@"\n' % (log, real))
        os.chmod(path, 0o755)
    env["PATH"] = folder + os.pathsep + env.get("PATH", "")
    return log


def bundle(folder, *certificates):
    """One PEM file of the given certificates: the CA file sign.sh trusts."""
    path = os.path.join(folder, "ca-bundle.pem")
    with open(path, "w") as out:
        for cert in certificates:
            with open(cert) as f:
                out.write(f.read())
    return path


def msi_name(build):
    found = [n for n in os.listdir(os.path.join(build, "packaging", "msi"))
             if re.fullmatch(r"fractions-drill-[0-9.]+\.msi", n)]
    check(len(found) == 1, "the build's package: %s" % found)
    return found[0]


def sign(build, out, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    cred = make_certificate(os.path.join(scratch, "certificate"))
    tsa = TimeStampServer(os.path.join(scratch, "tsa"))
    try:
        sign_each(build, scratch, cred, tsa)
        refuse_each(build, scratch, cred, tsa)
    finally:
        tsa.close()

    # A wrong passphrase signs nothing, and is not printed either.
    print("-- a wrong passphrase")
    wrong = os.path.join(scratch, "wrong")
    argv, env = sign_command(cred, "pem", "environment", build, wrong, "--no-timestamp")
    env["FRACTIONS_SIGN_PASS"] = "not " + PASSPHRASE
    r = run(*argv, env=env)
    output = (r.stdout + r.stderr).decode(errors="replace")
    check(r.returncode != 0, "sign.sh with a wrong passphrase ended with 0")
    check(PASSPHRASE not in output, "sign.sh printed the wrong passphrase: %s" % output)
    check("wrong passphrase" in output, "a wrong passphrase, not said so: %s" % output)
    check(not os.path.exists(wrong), "a wrong passphrase wrote %s" % wrong)

    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(os.path.join(scratch, CREDENTIALS[-1][1]), out)
    print("PASS signed with a PEM pair and with PKCS#12, time-stamped; verified; "
          "signatures come off; %d refusals" % (len(REFUSED) + 1))


def refuse_each(build, scratch, good, tsa):
    for name, (shift, usage), stamp, ca, reason, one_line in REFUSED:
        print("-- refused:", name)
        folder = os.path.join(scratch, "refused-" + re.sub(r"\W+", "-", name))
        os.makedirs(folder)
        cred = good if (shift, usage) == (0, "codeSigning") else \
            make_certificate(os.path.join(folder, "certificate"), shift, usage)
        # Trusted, so that only what the row names is wrong with it; or
        # another CA alone.
        ca_file = bundle(folder, cred["cert"], tsa.cert) if ca == "own" else tsa.cert
        out = os.path.join(folder, "out")
        before = tsa.requests
        argv, env = sign_command(cred, "pem", "file", build, out,
                                 tsa.url if stamp == "tsa" else stamp, ca_file)
        r = run(*argv, env=env)
        stderr = r.stderr.decode(errors="replace")
        check(r.returncode != 0, "%s: sign.sh ended with 0: %s" % (name, r.stdout.decode()))
        check(reason in stderr, "%s: the reason %r is not given: %s" % (name, reason, stderr))
        lines = [line for line in stderr.splitlines() if line.strip()]
        check(not one_line or len(lines) == 1, "%s: not one line but %d: %s"
              % (name, len(lines), stderr))
        check(not os.path.exists(out), "%s: sign.sh wrote %s: %s"
              % (name, out, os.listdir(out) if os.path.isdir(out) else "a file"))
        if one_line:
            check(tsa.requests == before, "%s: refused after %d time-stamp requests"
                  % (name, tsa.requests - before))


def sign_each(build, scratch, cred, tsa):
    package = msi_name(build)
    ca_file = bundle(scratch, cred["cert"], tsa.cert)
    for name, form, how, stamped in CREDENTIALS:
        print("--", name)
        signed = os.path.join(scratch, form)
        before = tsa.requests
        argv, env = sign_command(cred, form, how, build, signed,
                                 tsa.url if stamped else "--no-timestamp", ca_file)
        environments = watch_environments(os.path.join(scratch, form + "-tools"), env)
        r = run(*argv, env=env)
        output = (r.stdout + r.stderr).decode(errors="replace")
        check(r.returncode == 0, "%s: sign.sh failed (%d): %s" % (name, r.returncode, output))
        check(PASSPHRASE not in output, "%s: sign.sh printed the passphrase" % name)
        with open(environments, encoding="utf-8", errors="replace") as f:
            seen = f.read()
        check("PATH=" in seen, "%s: no watched tool ran" % name)
        check(PASSPHRASE not in seen, "%s: a tool sign.sh runs had the passphrase in its "
              "environment" % name)
        # One time stamp for each of the three signatures, or none.
        asked = tsa.requests - before
        check(asked == (3 if stamped else 0), "%s: %d time-stamp requests" % (name, asked))
        for artefact in PROGRAMS + (package,):
            path = os.path.join(signed, artefact)
            check(os.path.isfile(path), "%s: no signed %s" % (name, artefact))
            v = run("osslsigncode", "verify", "-CAfile", cred["cert"], "-TSA-CAfile", tsa.cert,
                    "-in", path)
            report = v.stdout.decode(errors="replace")
            check(v.returncode == 0 and "Signature verification: ok" in report,
                  "%s: %s does not verify: %s" % (name, artefact, report))
            check(("Timestamp Server Signature verification: ok" in report) == stamped,
                  "%s: %s is %stime-stamped: %s"
                  % (name, artefact, "not " if stamped else "", report))
            # Page hashes in the exes, MsiDigitalSignatureEx in the package.
            own = r"Current page hash|Page hash +:" if artefact.endswith(".exe") else \
                r"Current MsiDigitalSignatureEx"
            check(re.search(own, report), "%s: %s has no %s: %s"
                  % (name, artefact, "page hashes" if artefact.endswith(".exe")
                     else "MsiDigitalSignatureEx", report))
        # The package carries the signed programs, not the build's unsigned ones.
        extracted = os.path.join(scratch, form + "-extracted")
        # msiextract puts the package's icons into the current folder, whatever -C says.
        os.makedirs(extracted)
        must("msiextract", "-C", extracted, os.path.join(signed, package), cwd=extracted)
        for exe in PROGRAMS:
            inside = [os.path.join(d, exe) for d, _, names in os.walk(extracted) if exe in names]
            check(len(inside) == 1, "%s: the package holds %d copies of %s" % (name, len(inside), exe))
            check(same_bytes(inside[0], os.path.join(signed, exe)),
                  "%s: the package's %s is not the signed one" % (name, exe))
            stripped = os.path.join(scratch, form + "-unsigned-" + exe)
            must("osslsigncode", "remove-signature", "-in", os.path.join(signed, exe),
                 "-out", stripped)
            check(same_bytes(stripped, os.path.join(build, "app", exe)),
                  "%s: %s with its signature removed is not the unsigned program" % (name, exe))
            check(not same_bytes(os.path.join(signed, exe), os.path.join(build, "app", exe)),
                  "%s: the signed %s is the unsigned one" % (name, exe))


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


# -- the icon -----------------------------------------------------------------

def icon(exe, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    must("wrestool", "-x", "-t", "14", "-o", scratch, exe)
    groups = [os.path.join(scratch, n) for n in os.listdir(scratch) if n.endswith(".ico")]
    check(len(groups) == 1, "icon groups in %s: %s" % (exe, groups))
    entries = []
    for line in must("icotool", "-l", groups[0]).decode().splitlines():
        fields = dict(re.findall(r"--([a-z-]+)=(\d+)", line))
        entries.append({k: int(v) for k, v in fields.items()})
    at32 = {e["bit-depth"]: e for e in entries if e["width"] == 32 and e["height"] == 32}
    check(sorted(at32) == [4, 32], "32 x 32 pictures at bit depths %s: %s" % (sorted(at32), entries))
    check(at32[4].get("palette-size") == 16, "the 16-colour picture: %s" % at32[4])

    # Each is the picture it stands for: the deep one the SVG rendered at
    # 32 px, the 16-colour one the design's XPM.
    wants = {32: ("svg", os.path.join(ROOT, "art", "mainicon.svg")),
             4: ("xpm", os.path.join(ROOT, "art", "mainicon.xpm"))}
    for depth, (kind, source) in wants.items():
        got = os.path.join(scratch, "got-%d.png" % depth)
        want = os.path.join(scratch, "want-%d.png" % depth)
        must("icotool", "-x", "-i", str(at32[depth]["index"]), "-o", got, groups[0])
        if kind == "svg":
            must("rsvg-convert", "-w", "32", "-h", "32", "-o", want, source)
        else:
            must("convert", source, "png32:" + want)
        # Transparent pixels compare as transparent, whatever colour they keep.
        r = run("compare", "-metric", "AE", got, want, "null:")
        differing = r.stderr.decode().split()[0] if r.stderr else "?"
        check(r.returncode == 0 and differing == "0",
              "the %d-bit 32 px picture is not %s: %s pixels differ" % (depth, source, differing))
    print("PASS %s: 32 x 32 in 32-bit colour from the SVG and in 16 colours from the XPM"
          % os.path.basename(exe))


# -- the version resources ----------------------------------------------------

def version_strings(exe):
    """The StringFileInfo values of the program's version resource."""
    data = must("wrestool", "-x", "--raw", "-t", "16", exe)
    strings = {}

    def node(pos):
        length, value_length, kind = struct.unpack_from("<HHH", data, pos)
        end = pos + length
        key_end = pos + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[pos + 6:key_end].decode("utf-16-le")
        at = (key_end + 2 + 3) & ~3
        value = b""
        if value_length:
            size = value_length * 2 if kind == 1 else value_length
            value = data[at:at + size]
            at = (at + size + 3) & ~3
        children = []
        while at < end:
            children.append(node(at))
            at = (at + children[-1][2] + 3) & ~3
        return key, value, length, children, kind

    def walk(n, path):
        key, value, _, children, kind = n
        if len(path) == 3 and path[1] == "StringFileInfo":
            strings[key] = value.decode("utf-16-le").rstrip("\0")
        for c in children:
            walk(c, path + [key])

    walk(node(0), [])
    return strings


def msi_properties(msi):
    out = must("msiinfo", "export", msi, "Property").decode("utf-8")
    return dict(line.split("\t", 1) for line in out.replace("\r\n", "\n").split("\n")[3:] if line)


def version(exe, msi):
    strings = version_strings(exe)
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        notice = next(line.strip() for line in f if line.startswith("Copyright "))
    holder = re.sub(r"^Copyright \(c\) [0-9, -]+ ", "", notice)
    props = msi_properties(msi)
    want = {"CompanyName": holder, "LegalCopyright": notice,
            "ProductName": props.get("ProductName")}
    problems = ["%s is %r, not %r" % (k, strings.get(k), v) for k, v in want.items()
                if strings.get(k) != v]
    check(props.get("Manufacturer") == holder,
          "the package's Manufacturer %r is not the licence's %r" % (props.get("Manufacturer"), holder))
    # The resource directory names the version block's language (0419),
    # for every resource.
    languages = set(re.findall(r"--language=(\d+)", must("wrestool", "-l", exe).decode()))
    if languages != {"1049"}:
        problems.append("the resources' languages are %s, not 1049 alone" % sorted(languages))
    check(not problems, "; ".join(problems))
    print("PASS %s: %s, resources in 1049" % (os.path.basename(exe),
                                              ", ".join("%s %r" % i for i in want.items())))


# -- the image's flags --------------------------------------------------------

# IMAGE_DLLCHARACTERISTICS_*: what Windows, the App Certification Kit and
# BinSkim read in the optional header.
IMAGE_FLAGS = [
    ("DYNAMIC_BASE (ASLR)", 0x0040),
    ("NX_COMPAT (DEP)", 0x0100),
    ("NO_SEH (no structured exception handlers, in place of a SafeSEH table)", 0x0400),
    ("TERMINAL_SERVER_AWARE (no Remote Desktop compatibility shims)", 0x8000),
]


def image(exe):
    with open(exe, "rb") as f:
        data = f.read()
    check(data[:2] == b"MZ", "%s is not a program" % exe)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "%s has no PE header" % exe)
    optional = pe + 4 + 20
    # The same offset in PE32 and PE32+ headers.
    flags = struct.unpack_from("<H", data, optional + 70)[0]
    missing = [name for name, bit in IMAGE_FLAGS if not flags & bit]
    check(not missing, "%s: DllCharacteristics 0x%04x lacks %s"
          % (os.path.basename(exe), flags, ", ".join(missing)))
    print("PASS %s: DllCharacteristics 0x%04x: %s" % (os.path.basename(exe), flags,
                                                      ", ".join(n for n, _ in IMAGE_FLAGS)))


def main(argv):
    try:
        if len(argv) == 5 and argv[1] == "sign":
            sign(*(os.path.abspath(a) for a in argv[2:5]))
            return 0
        if len(argv) == 4 and argv[1] == "icon":
            icon(os.path.abspath(argv[2]), os.path.abspath(argv[3]))
            return 0
        if len(argv) == 4 and argv[1] == "version":
            version(os.path.abspath(argv[2]), os.path.abspath(argv[3]))
            return 0
        if len(argv) == 3 and argv[1] == "image":
            image(os.path.abspath(argv[2]))
            return 0
    except Failure as e:
        print("FAIL %s: %s" % (argv[1], e))
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
