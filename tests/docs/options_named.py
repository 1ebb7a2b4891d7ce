#!/usr/bin/env python3
"""Every option a program offers in its --help is named in its manual page,
in the README and in the guide.

    options_named.py SOURCE_DIR PROGRAM MANUAL_PAGE [PROGRAM MANUAL_PAGE ...]

Each PROGRAM is a command line with its words joined by "|" (an emulator may
come first); MANUAL_PAGE is its page's path in the source tree. A manual
page's roff escapes are read as the text they print.
"""
import os
import re
import subprocess
import sys

SHARED_DOCUMENTS = ["README.md", "docs/guida.md"]

# An option line of a --help text: indented, an optional short form, then the
# long name.
OPTION_LINE = re.compile(r"^\s+(?:-\w,\s+)?(--[a-z][a-z0-9-]*)")


def offered_options(command):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C")
    run = subprocess.run(command + ["--help"], capture_output=True, env=env, timeout=120)
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)} --help exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
    options = []
    for line in run.stdout.decode().splitlines():
        match = OPTION_LINE.match(line)
        if match:
            options.append(match.group(1))
    if not options:
        sys.exit(f"{' '.join(command)} --help lists no option:\n{run.stdout.decode(errors='replace')}")
    return options


def printed_text(path, text):
    if not path.endswith(".1"):
        return text
    text = re.sub(r"\\f(?:\[[^\]]*\]|\(..|.)", "", text)  # font changes
    text = text.replace("\\-", "-").replace("\\(hy", "-").replace("\\(en", "-")
    return text.replace("\\&", "")


def names(text, option):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def main():
    pairs = sys.argv[2:]
    if len(sys.argv) < 4 or len(pairs) % 2 != 0:
        sys.exit(__doc__)
    source = sys.argv[1]
    missing = []
    for program, page in zip(pairs[0::2], pairs[1::2]):
        command = program.split("|")
        name = os.path.basename(command[-1])
        options = offered_options(command)
        for document in [page] + SHARED_DOCUMENTS:
            with open(os.path.join(source, document), encoding="utf-8") as f:
                text = printed_text(document, f.read())
            missing += [f"{document} does not name {option} of {name}" for option in options
                        if not names(text, option)]
        print(f"{name}: {' '.join(options)}")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
