#!/usr/bin/python3
"""The page's fonts cut down to the characters it can show, as WOFF2.

  subset_fonts.py OUT_DIR FONT=NAME... -- PAGE_FILE...

Each FONT (a TrueType file) is written to OUT_DIR as NAME.woff2 holding the
glyphs of a fixed set (Latin-1, Latin Extended-A, the Greek letters and the
punctuation and signs of technical Italian) and of every character found in
the PAGE_FILEs (the page as built, with the core's texts written into it).
Characters the font does not have are left to the browser's fallback.

Hinting, kerning and every layout feature are kept, so that the text looks
as it does with the whole font. The family is renamed: a cut-down font is a
modified version under the Open Font License, which may not carry the
original's reserved names. A file is only replaced when its bytes change.
"""

import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FIXED = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1: accented letters, ·, ², °, «, », ×, ±
    (0x0100, 0x017F),  # Latin Extended-A: names typed into the fields
    (0x0391, 0x03A9),  # Greek capitals (Δx)
    (0x03B1, 0x03C9),  # Greek small letters
    (0x2010, 0x2027),  # dashes, quotes, bullet, ellipsis
    (0x2030, 0x2030),  # per mille
    (0x2032, 0x2033),  # prime, double prime
    (0x2039, 0x203A),  # single guillemets
    (0x20AC, 0x20AC),  # euro
    (0x2122, 0x2122),  # trade mark
    (0x2190, 0x2195),  # arrows
    (0x2212, 0x2212),  # minus
    (0x2215, 0x2215),  # division slash
    (0x221E, 0x221E),  # infinity
    (0x2248, 0x2248),  # almost equal
    (0x2260, 0x2260),  # not equal
    (0x2264, 0x2265),  # less or equal, greater or equal
]

# Names that stand for the family in the name table; the rest (copyright,
# licence, version, designer) stays as it is.
FAMILY_NAME_IDS = (1, 3, 4, 6, 16, 17, 18, 21, 22)


def characters(page_files):
    found = set()
    for low, high in FIXED:
        found.update(range(low, high + 1))
    for name in page_files:
        with open(name, encoding="utf-8") as text:
            found.update(ord(c) for c in text.read() if ord(c) >= 0x20)
    return found


def renamed(font, family):
    style = font["name"].getDebugName(2) or "Regular"
    postscript = (family + "-" + style).replace(" ", "")
    names = {1: family, 3: postscript, 4: family + " " + style, 6: postscript, 16: family, 17: style}
    table = font["name"]
    for record in list(table.names):
        if record.nameID in FAMILY_NAME_IDS:
            table.removeNames(nameID=record.nameID)
    for name_id, text in names.items():
        if name_id in (16, 17):
            continue
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)


def subset_font(source, family, codepoints):
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = True
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.glyph_names = False
    options.recalc_timestamp = False
    options.flavor = "woff2"
    # The font tool's own timestamp table goes; the old kerning table goes
    # too, as browsers kern with GPOS where a font has one.
    options.drop_tables = options.drop_tables + ["FFTM"]
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    renamed(font, family)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def main(argv):
    if "--" not in argv or len(argv) < 4:
        sys.exit(__doc__)
    split = argv.index("--")
    out_dir, fonts, page_files = argv[1], argv[2:split], argv[split + 1 :]
    codepoints = characters(page_files)
    for spec in fonts:
        source, _, name = spec.partition("=")
        family = "menutrave serif" if "serif" in name else "menutrave sans"
        data = subset_font(source, family, codepoints)
        target = os.path.join(out_dir, name + ".woff2")
        if os.path.exists(target):
            with open(target, "rb") as old:
                if old.read() == data:
                    continue
        with open(target + ".new", "wb") as new:
            new.write(data)
        os.replace(target + ".new", target)


if __name__ == "__main__":
    main(sys.argv)
