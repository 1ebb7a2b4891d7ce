#!/usr/bin/env python3
"""The README, the guide and menutrave(1) list every entry of each menu of the
window's menu bar, in the menu's order.

    menus_named.py SOURCE_DIR

The menus and their entries are read from the one table the window and the
page build their menu bars from, src/command/menu.h. A document's list of a
menu is a list item that starts with the menu's title ("- File:",
"- **File** (Alt+F):", ".B File") and runs to the next item.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
from options_named import printed_text  # noqa: E402

TABLE = "src/command/menu.h"
DOCUMENTS = ["README.md", "docs/guida.md", "docs/man/menutrave.1"]
ITEM_END = re.compile(r"^(?:- |\.TP|\.PP|\.SH|\s*$)")


def caption(text):
    """A caption as the user reads it: no mnemonic mark, "…" as three dots."""
    text = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)
    text = re.sub(r"&(.)", r"\1", text)
    return text.replace("\u2026", "...")


def menus(source):
    with open(os.path.join(source, TABLE), encoding="utf-8") as f:
        table = f.read()
    titles = [caption(t) for t in re.findall(r'\{"menu\w+", "([^"]+)"\}', table)]
    entries = [[] for _ in titles]
    for menu, text in re.findall(r'\{(\d+), "azione\w+", "([^"]+)"', table):
        entries[int(menu)].append(caption(text))
    if not titles or not all(entries):
        sys.exit("no menus read from " + TABLE)
    return list(zip(titles, entries))


def items(text, title):
    """The list items of a document that start with a menu's title."""
    head = re.compile(r"^(?:- |\.B )\**" + re.escape(title) + r"\**(?=[ :]|$)")
    lines = text.splitlines()
    found = []
    for i, line in enumerate(lines):
        if head.match(line):
            item = [line]
            for following in lines[i + 1:]:
                if ITEM_END.match(following):
                    break
                item.append(following)
            found.append(re.sub(r"\s+", " ", " ".join(item)).replace("\u2026", "..."))
    return found


def names_in_order(item, entries):
    at = 0
    for entry in entries:
        at = item.find(entry, at)
        if at < 0:
            return False
        at += len(entry)
    return True


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source = sys.argv[1]
    problems = []
    for document in DOCUMENTS:
        with open(os.path.join(source, document), encoding="utf-8") as f:
            text = printed_text(document, f.read())
        for title, entries in menus(source):
            lists = items(text, title)
            if not any(names_in_order(item, entries) for item in lists):
                problems.append("%s: no list of the menu %s naming %s in this order; found %r" %
                                (document, title, ", ".join(entries), lists))
    for problem in problems:
        print(problem)
    if not problems:
        print("every menu's entries listed in " + ", ".join(DOCUMENTS))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
