#!/usr/bin/python3
"""Runs a table of cases through this machine's menutrave-calc and a cross
build of it, and checks that both give the same standard output, standard
error, exit status and files, byte for byte.

usage: cross-check.py arm64|windows NATIVE CROSS

arm64 runs CROSS under qemu-aarch64 with the ARM64 root of Debian's cross
packages; windows runs it under Wine in a throwaway prefix (or $WINEPREFIX).

Both programs of a case run in the same folder, one after the other, so a
message that names a file names the same one. Only messages that name a
file differ by design on Windows: the path is Wine's form of the same
absolute path (drive Z: for the root, backslashes), and the DXF drawing's
"Cannot create file" gives the system's own text as the reason; those
cases give the message's form and each platform's reason, and the check
builds the expected line from them. The usage text of a build without the
PDF report (cross builds) lacks the --relazione line: that line is left out
of the native text before the usage cases compare.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

ARM64_ROOT = "/usr/aarch64-linux-gnu"
RUN_LIMIT_SECONDS = 300

DEFAULTS = ["4,6", "70,75", "37,31", "129,19"]
DEFAULTS_STOP = ["4.6", "70.75", "37.31", "129.19"]


# The forms of a message that names a file, before the full stop.
CANNOT_CREATE_DXF = 'Cannot create file "%(path)s". %(reason)s'
CANNOT_CREATE = 'Impossibile creare il file "%(path)s": %(reason)s'
SAME_FILE = 'Il file "%(path)s" è indicato per più di un salvataggio: nessun file è stato scritto'
NOT_FOUND = "la cartella o il file non esiste"


def case(name, args, files=("x.dxf", "x.png"), locale="C.UTF-8", setup=None,
         stdout_to=None, reason=None, path=None, only=None, usage=False,
         form=CANNOT_CREATE_DXF):
    """One row of the table.

    args: the arguments after the program name; files: the names the case
    asks to save (--dxf/--png are added for them unless args name them);
    reason: (Linux text, Windows text) of a message of that form whose path
    is `path`, relative to the case's folder; only: the platforms the case is
    meant for; usage: the case prints the usage text.
    """
    return dict(name=name, args=list(args), files=files, locale=locale, setup=setup,
                stdout_to=stdout_to, reason=reason, path=path, only=only, usage=usage,
                form=form)


def with_files(args, dxf="x.dxf", png="x.png"):
    out = []
    if dxf is not None:
        out += ["--dxf", dxf]
    if png is not None:
        out += ["--png", png]
    return out + args


def make_dir(name):
    return lambda folder: os.mkdir(os.path.join(folder, name))


def make_file(name, content):
    def setup(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    return setup


def cases():
    table = []
    add = table.append

    # Default inputs: both separators, from the locale and from --sep.
    add(case("defaults, comma", with_files(["--sep", ","] + DEFAULTS)))
    add(case("defaults, full stop", with_files(["--sep", "."] + DEFAULTS_STOP)))
    add(case("defaults, Italian locale", with_files(DEFAULTS), locale="it_IT.UTF-8"))
    add(case("defaults, C locale: not a number", with_files(DEFAULTS), locale="C"))
    add(case("defaults, full stop in Italian locale", with_files(DEFAULTS_STOP),
             locale="it_IT.UTF-8"))
    add(case("defaults, --sep . with commas", with_files(["--sep", "."] + DEFAULTS)))
    add(case("defaults, separator :", with_files(["--sep", ":", "4:6", "70:75", "37:31", "129:19"])))

    # Spans from 0,01 to 60 m, alternating separators and loads.
    spans = ["0,01", "0,02", "0,03", "0,05", "0,1", "0,25", "0,5", "0,99", "1", "1,5",
             "2", "2,5", "3", "3,33", "4", "5", "6", "7,5", "8", "10", "12,34", "15",
             "20", "25", "30", "40", "50", "60"]
    loads = [("70,75", "37,31", "129,19"), ("10", "0", "25"), ("-12,5", "3,5", "-7,25"),
             ("1,2345", "-0,5", "2")]
    for k, span in enumerate(spans):
        q, ms, ts = loads[k % len(loads)]
        values = [span, q, ms, ts]
        if k % 2:
            values = [v.replace(",", ".") for v in values]
            add(case("span %s m, full stop" % span, with_files(["--sep", "."] + values)))
        else:
            add(case("span %s m, comma" % span, with_files(["--sep", ","] + values)))

    # Long spans.
    add(case("span 250 m", with_files(["--sep", ",", "250", "70,75", "37,31", "129,19"])))
    add(case("span 1000 m", with_files(["--sep", ".", "1000", "3.5", "-1", "1750"])))
    add(case("span 1000 m, typed 1e3", with_files(["--sep", ",", "1e3", "1", "1", "1"],
                                                    png=None), files=("x.dxf",)))

    # Short and negative spans: the interval count's edges.
    add(case("span 0", with_files(["--sep", ",", "0", "70,75", "37,31", "129,19"])))
    add(case("span -0,01", with_files(["--sep", ",", "-0,01", "70,75", "37,31", "129,19"])))
    add(case("span -0,02: TProgressBar", with_files(["--sep", ",", "-0,02", "1", "1", "1"])))
    add(case("span -5: TProgressBar", with_files(["--sep", ".", "-5", "1", "1", "1"])))

    # Each field that is no number, in reading order.
    add(case("bad L", with_files(["--sep", ",", "abc", "70,75", "37,31", "129,19"])))
    add(case("empty Q", with_files(["--sep", ",", "4,6", "", "37,31", "129,19"])))
    add(case("bad Ms", with_files(["--sep", ",", "4,6", "70,75", "1,2,3", "129,19"])))
    add(case("bad Ts", with_files(["--sep", ".", "4.6", "70.75", "37.31", "12 9"])))
    add(case("bad L, not ASCII", with_files(["--sep", ",", "4,6€", "70,75", "37,31", "x"])))

    # The interval count out of range.
    add(case("interval count: integer message",
             with_files(["--sep", ",", "30000000", "1", "0", "0"])))
    add(case("interval count: invalid operation",
             with_files(["--sep", ",", "900000000000000", "1", "0", "0"])))
    add(case("interval count: invalid operation, negative",
             with_files(["--sep", ",", "-900000000000000", "1", "0", "0"])))

    # A pixel out of range at the first sample and in the middle of the run.
    add(case("pixel out of range: huge load", with_files(["--sep", ",", "4,6", "900000000000000", "0", "0"])))
    add(case("pixel out of range: huge Ms", with_files(["--sep", ",", "4,6", "70,75", "900000000000000", "0"])))
    add(case("pixel out of range: huge Ts", with_files(["--sep", ",", "4,6", "70,75", "0", "900000000000000"])))
    add(case("pixel out of range mid-run", with_files(["--sep", ",", "4,6", "1000000000", "0", "0"])))
    add(case("pixel out of range mid-run, negative", with_files(["--sep", ",", "4,6", "-10000000000", "0", "0"])))

    # Usage.
    add(case("usage: no operands", [], files=(), usage=True))
    add(case("usage: --help", ["--help"], files=(), usage=True))
    add(case("usage: --sep twice", ["--sep", ",", "--sep", ","] + DEFAULTS, files=(), usage=True))
    add(case("usage: --sep ;", ["--sep", ";", "4;6", "70;75", "37;31", "129;19"], files=(), usage=True))
    add(case("operands after --", with_files(["--sep", ",", "--", "-0,01", "1", "1", "1"])))

    # Inputs read from a saved file.
    saved = ("# menutrave: dati della trave\nL = 4,6\nQ = 70,75\nMs = 37,31\nMd = 191,59\n"
             "Ts = 129,19\nTd = 196,26\n")
    add(case("inputs from a saved file", with_files(["--sep", ",", "--dati", "trave.trave"]),
             setup=make_file("trave.trave", saved.encode())))
    add(case("inputs from a saved file, CR LF lines",
             with_files(["--sep", ",", "--dati", "perché.trave"]),
             setup=make_file("perché.trave", saved.replace("\n", "\r\n").encode())))
    add(case("saved file missing", with_files(["--sep", ",", "--dati", "manca.trave"]), files=()))

    # Files.
    add(case("existing files replaced",
             with_files(["--sep", ","] + DEFAULTS),
             setup=lambda d: (make_file("x.dxf", b"old")(d), make_file("x.png", b"old")(d))))
    add(case("name not in ASCII", with_files(["--sep", ","] + DEFAULTS, dxf="perché.dxf",
                                             png="diagramma è.png"),
             files=("perché.dxf", "diagramma è.png")))
    add(case("name with no extension", with_files(["--sep", ","] + DEFAULTS, dxf="disegno",
                                                  png=None), files=("disegno",)))
    add(case("file in a subfolder", with_files(["--sep", ","] + DEFAULTS, dxf="sub/x.dxf",
                                               png="sub/x.png"),
             setup=make_dir("sub"), files=("sub/x.dxf", "sub/x.png")))
    add(case("DXF in a missing folder", with_files(["--sep", ","] + DEFAULTS, dxf="manca/x.dxf",
                                                   png=None),
             files=(), reason=("No such file or directory", "Path not found"),
             path="manca/x.dxf"))
    add(case("PNG in a missing folder", with_files(["--sep", ","] + DEFAULTS, dxf=None,
                                                   png="manca/x.png"),
             files=(), reason=(NOT_FOUND, NOT_FOUND), path="manca/x.png", form=CANNOT_CREATE))
    add(case("PNG in a missing folder: no DXF either",
             with_files(["--sep", ","] + DEFAULTS, png="manca/x.png"),
             files=(), reason=(NOT_FOUND, NOT_FOUND), path="manca/x.png", form=CANNOT_CREATE))
    add(case("table in a missing folder",
             ["--sep", ",", "--tabella", "manca/t.csv"] + DEFAULTS,
             files=(), reason=(NOT_FOUND, NOT_FOUND), path="manca/t.csv", form=CANNOT_CREATE))
    add(case("DXF and PNG name one file: neither written",
             with_files(["--sep", ","] + DEFAULTS, dxf="x.out", png="x.out"),
             setup=make_file("x.out", b"old"), files=(), reason=("", ""), path="x.out",
             form=SAME_FILE))
    add(case("DXF names a folder: no PNG either",
             with_files(["--sep", ","] + DEFAULTS, dxf="cartella"),
             setup=make_dir("cartella"), files=(),
             reason=("Is a directory", "Access denied"), path="cartella"))
    add(case("DXF names a folder", with_files(["--sep", ","] + DEFAULTS, dxf="cartella",
                                              png=None),
             setup=make_dir("cartella"), files=(),
             reason=("Is a directory", "Access denied"), path="cartella"))
    add(case("DXF name empty", with_files(["--sep", ","] + DEFAULTS, dxf="", png=None),
             files=(), reason=("No such file or directory", "Path not found"), path=""))
    add(case("failed calculation saves nothing",
             with_files(["--sep", ",", "-0,02", "1", "1", "1"], dxf="manca/x.dxf"), files=()))
    add(case("standard output on a full device", ["--sep", ","] + DEFAULTS, files=(),
             stdout_to="/dev/full"))
    # Wine would take /dev/full for a plain file on drive Z:.
    add(case("DXF on a full device", with_files(["--sep", ","] + DEFAULTS, dxf="/dev/full",
                                                png=None), files=(), only=("arm64",)))
    return table


class Runner:
    """Starts the cross-built program on this machine."""

    def __init__(self, platform, program):
        self.platform = platform
        self.program = os.path.abspath(program)
        self.prefix = None
        self.own_prefix = False

    def __enter__(self):
        if self.platform == "windows":
            self.prefix = os.environ.get("WINEPREFIX")
            if not self.prefix:
                self.prefix = tempfile.mkdtemp(prefix="menutrave-wine.")
                self.own_prefix = True
            env = self.env("C.UTF-8")
            started = time.monotonic()
            # The prefix is made once, before the cases, and the server kept
            # alive between them.
            subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60)
            subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=RUN_LIMIT_SECONDS, check=True)
            print("Wine prefix ready in %.1f s" % (time.monotonic() - started))
        return self

    def __exit__(self, *exc):
        if self.platform == "windows":
            subprocess.run(["wineserver", "-k"], env=self.env("C.UTF-8"), timeout=60)
            if self.own_prefix:
                shutil.rmtree(self.prefix, ignore_errors=True)

    def command(self):
        if self.platform == "arm64":
            return ["qemu-aarch64", "-L", ARM64_ROOT, self.program]
        return ["wine", self.program]

    def env(self, locale):
        env = {"LC_ALL": locale, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        if self.platform == "windows":
            env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                       HOME=os.environ.get("HOME", "/root"))
        return env


def snapshot(folder):
    """Every file under folder, by relative name, with its bytes."""
    found = {}
    for root, _dirs, names in os.walk(folder):
        for name in names:
            full = os.path.join(root, name)
            with open(full, "rb") as f:
                found[os.path.relpath(full, folder)] = f.read()
    return found


def run_once(command, env, row, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if row["setup"]:
        row["setup"](folder)
    before = snapshot(folder)
    out_target = open(row["stdout_to"], "wb") if row["stdout_to"] else subprocess.PIPE
    try:
        done = subprocess.run(command + row["args"], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, stdout=out_target,
                              stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS)
    finally:
        if row["stdout_to"]:
            out_target.close()
    files = {k: v for k, v in snapshot(folder).items() if before.get(k) != v}
    return dict(out=done.stdout or b"", err=done.stderr, status=done.returncode, files=files)


def without_report(text):
    return b"".join(line for line in text.splitlines(keepends=True) if b"--relazione" not in line)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def check(row, native_env, native, runner, folder):
    """Returns a list of differences, empty when the case agrees."""
    a = run_once([native], native_env, row, folder)
    b = run_once(runner.command(), runner.env(row["locale"]), row, folder)
    problems = []
    expected_err = a["err"]
    if row["reason"]:
        linux_reason, windows_reason = row["reason"]
        absolute = os.path.join(folder, row["path"])
        line = row["form"] + ".\n"
        if a["err"] != (line % dict(path=absolute, reason=linux_reason)).encode():
            problems.append("native standard error unexpected: %r" % a["err"])
        if runner.platform == "windows":
            expected_err = (line % dict(path=windows_path(absolute),
                                        reason=windows_reason)).encode()
    if row["usage"]:
        # Cross builds have no PDF report (no cairo for them): their usage
        # text lacks the --relazione line and is otherwise the same.
        a["out"], a["err"] = without_report(a["out"]), without_report(a["err"])
        expected_err = a["err"]
    if a["out"] != b["out"]:
        problems.append("standard output: %r != %r" % (a["out"][:200], b["out"][:200]))
    if expected_err != b["err"]:
        problems.append("standard error: %r != %r" % (expected_err[:300], b["err"][:300]))
    if a["status"] != b["status"]:
        problems.append("exit status: %d != %d" % (a["status"], b["status"]))
    if sorted(a["files"]) != sorted(b["files"]):
        problems.append("files: %s != %s" % (sorted(a["files"]), sorted(b["files"])))
    else:
        for name in sorted(a["files"]):
            if a["files"][name] != b["files"][name]:
                problems.append("%s: %d and %d bytes differ" %
                                (name, len(a["files"][name]), len(b["files"][name])))
    # Every file a successful case asked for is really there (the table's
    # own check).
    for name in row["files"] if a["status"] == 0 else ():
        if name not in a["files"]:
            problems.append("native run wrote no %s" % name)
    return problems, a["status"]


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("arm64", "windows"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    platform, native, cross = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    table = [row for row in cases() if not row["only"] or platform in row["only"]]
    failed = []
    started = time.monotonic()
    with Runner(platform, cross) as runner, tempfile.TemporaryDirectory(
            prefix="menutrave-cross.") as work:
        def one(index):
            row = table[index]
            folder = os.path.join(work, "case%02d" % index)
            env = {"LC_ALL": row["locale"], "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
            return check(row, env, native, runner, folder)

        # Wine keeps the user's regional settings in its registry and rewrites
        # them when a program starts under another locale: the cases that
        # read the locale run alone, after the others.
        plain = [i for i, row in enumerate(table) if row["locale"] == "C.UTF-8"]
        alone = [i for i, row in enumerate(table) if row["locale"] != "C.UTF-8"]
        results = [None] * len(table)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for i, result in zip(plain, pool.map(one, plain)):
                results[i] = result
        for i in alone:
            results[i] = one(i)
    print("%-48s %6s  %s" % ("case (%s against x86-64)" % platform, "status", "result"))
    for row, (problems, status) in zip(table, results):
        print("%-48s %6d  %s" % (row["name"], status, "same" if not problems else "DIFFERENT"))
        for p in problems:
            print("    " + p)
        if problems:
            failed.append(row["name"])
    print("%d cases in %.0f s" % (len(table), time.monotonic() - started))
    print("%s: %d passed, %d failed" % (platform, len(table) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
