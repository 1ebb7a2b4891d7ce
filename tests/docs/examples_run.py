#!/usr/bin/env python3
"""Every example of menutrave-calc in the guide and the README runs as shown,
against the example files the project ships, and the guide's usage block is
the one --help prints.

    examples_run.py SOURCE_DIR PROGRAM

PROGRAM is a command line with its words joined by "|" (an emulator may come
first). An example is a "$ " line of a fenced block (with its "\\"
continuations) and the lines under it: what the terminal shows, standard
error included, "..." standing for any lines (none: not shown); "$ echo $?"
under it gives its exit status, 0 otherwise. Each runs in a folder of its own holding a copy of
docs/esempi as esempi/, with /tmp/ standing for that folder; every file an
output option names must be there after a run that succeeded.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DOCUMENTS = ["docs/guida.md", "README.md"]
OUTPUT_OPTIONS = {"--dxf", "--png", "--dxf-quotato", "--tabella", "--relazione"}
GUIDE_USAGE_SECTION = "## 10. "


def fenced_blocks(text):
    """(first line number, lines) of each ``` block."""
    blocks, block, start = [], None, 0
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            if block is None:
                block, start = [], number + 1
            else:
                blocks.append((start, block))
                block = None
        elif block is not None:
            block.append(line)
    return blocks


def examples(document, text):
    """Each example: where, the command, the lines shown, the exit status."""
    found = []
    for start, lines in fenced_blocks(text):
        i = 0
        while i < len(lines):
            if not lines[i].startswith("$ "):
                i += 1
                continue
            where = "%s:%d" % (document, start + i)
            command = lines[i][2:]
            while command.endswith("\\") and i + 1 < len(lines):
                i += 1
                command = command[:-1] + " " + lines[i].strip()
            i += 1
            shown = []
            while i < len(lines) and not lines[i].startswith("$ "):
                shown.append(lines[i])
                i += 1
            status = 0
            if i < len(lines) and lines[i] == "$ echo $?":
                status = int(lines[i + 1])
                i += 2
            if "menutrave-calc" in command:
                found.append((where, command, shown, status))
    return found


def matches(shown, printed):
    """Whether the printed lines are the shown ones, "..." standing for any."""
    if not shown:
        return not printed
    if shown[0] == "...":
        return any(matches(shown[1:], printed[k:]) for k in range(len(printed) + 1))
    return bool(printed) and printed[0] == shown[0] and matches(shown[1:], printed[1:])


def wrapper(folder, program):
    bin_folder = os.path.join(folder, "bin")
    os.mkdir(bin_folder)
    path = os.path.join(bin_folder, "menutrave-calc")
    with open(path, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(shlex.quote(word) for word in program))
    os.chmod(path, 0o755)
    return bin_folder


def run_example(source, program, example):
    where, command, shown, status = example
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        bin_folder = wrapper(folder, program)
        shutil.copytree(os.path.join(source, "docs", "esempi"), os.path.join(folder, "esempi"))
        here = folder + "/"
        command = command.replace("build/src/cli/menutrave-calc", "menutrave-calc").replace("/tmp/", here)
        shown = [line.replace("/tmp/", here) for line in shown]
        env = {"PATH": bin_folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder,
               "XDG_CACHE_HOME": os.path.join(folder, "cache")}
        run = subprocess.run(["/bin/bash", "-c", command], cwd=folder, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=300)
        printed = run.stdout.decode("utf-8", errors="replace").splitlines()
        if run.returncode != status:
            problems.append("%s: exit status %d, shown %d" % (where, run.returncode, status))
        if shown and not matches(shown, printed):
            problems.append("%s: printed\n%s\nshown\n%s" % (where, "\n".join(printed), "\n".join(shown)))
        words = shlex.split(command)
        if run.returncode == 0:
            for option, name in zip(words, words[1:]):
                if option in OUTPUT_OPTIONS and not os.path.isfile(os.path.join(folder, name)):
                    problems.append("%s: %s %s wrote no file" % (where, option, name))
    return problems


def help_text(program):
    run = subprocess.run(program + ["--help"], capture_output=True, env=dict(os.environ, LC_ALL="C"), timeout=120)
    if run.returncode != 0:
        sys.exit("%s --help exited with %d" % (" ".join(program), run.returncode))
    return run.stdout.decode("utf-8")


def usage_forms(help):
    """The command's forms at the head of its --help, without the "uso:"."""
    forms = []
    for line in help.splitlines():
        form = re.sub(r"^\w+:\s+", "", line) if not forms else line.strip()
        if not form.startswith("menutrave-calc "):
            break
        forms.append(form)
    return forms


def guide_usage_problems(text, forms):
    section = text[text.index(GUIDE_USAGE_SECTION):]
    section = section[:section.index("\n## ", 1)]
    for _, lines in fenced_blocks(section):
        if lines and lines[0].startswith("menutrave-calc "):
            if [line.strip() for line in lines] == forms:
                return []
            return ["docs/guida.md section 10 gives the forms\n%s\n--help gives\n%s" %
                    ("\n".join(lines), "\n".join(forms))]
    return ["docs/guida.md section 10 has no usage block"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, program = sys.argv[1], sys.argv[2].split("|")
    help = help_text(program)
    with_report = re.search(r"^\s+--relazione\b", help, re.M) is not None
    problems, count = [], 0
    for document in DOCUMENTS:
        with open(os.path.join(source, document), encoding="utf-8") as f:
            text = f.read()
        if document == "docs/guida.md":
            problems += guide_usage_problems(text, usage_forms(help))
        for example in examples(document, text):
            if "--relazione" in example[1] and not with_report:
                continue  # a build without the report
            problems += run_example(source, program, example)
            count += 1
    for problem in problems:
        print(problem)
    if not problems:
        print("%d examples run as shown" % count)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
