#!/usr/bin/python3
"""The annotated drawing, saved by menutrave-calc, read back by other programs.

  annotated_readback.py ezdxf MENUTRAVE_CALC     ezdxf audits it clean and finds
                                                 the layers, outlines and texts
  annotated_readback.py librecad MENUTRAVE_CALC  LibreCAD prints it to PDF, with
                                                 every layer's colour drawn

Expected figures for the initial inputs (L 4.6, Q 70.75, Ms 37.31, Ts 129.19,
Md 191.59, Td 196.26), from exact fractions: M(L) = -191.571; the maximum
129.19^2/141.5 - 37.31 = 80.6409265 at 12919/7075 = 1.8260071; the zeros of
35.375 x^2 - 129.19 x + 37.31 at 0.3161719 and 3.3358422; V(L) = -196.26.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import zlib

LAYERS = {"0": 7, "TRAVE": 7, "ASSE": 8, "MOMENTO": 1, "TAGLIO": 5, "SEGNI": 3, "QUOTE": 4, "TESTI": 7}

INITIAL_TEXTS = {
    "menutrave - diagrammi del momento e del taglio",
    "Valori esatti: Mmax = 80,6409 kN·m in x = 1,826 m   Mmin = -191,571 kN·m in x = 4,6 m",
    "M = 0 in x = 0,3162 e 3,3358 m",
    "M(0) = -37,31 kN·m   M(L) = -191,571 kN·m   V(0) = 129,19 kN   V(L) = -196,26 kN",
    "Dati: L = 4,6 m   Q = 70,75 kN/m   Ms = 37,31 kN·m   Ts = 129,19 kN   Md = 191,59 kN·m   Td = 196,26 kN",
    "Scala 1:50, testi alti 2,5 mm; unità del disegno: x in cm lungo la trave (1 m = 100)",
    "M: 1 kN·m = 1 unità, positivo in basso; V: 1 kN = 1 unità, positivo in alto",
    "M (kN·m)",
    "V (kN)",
    "M(0) = -37,31 kN·m",
    "M(L) = -191,571 kN·m = Mmin",
    "Mmax = 80,6409 kN·m in x = 1,826 m",
    "M = 0 in x = 0,3162 m",
    "M = 0 in x = 3,3358 m",
    "x = 0,3162 m",
    "x = 3,3358 m",
    "L = 4,6 m",
    "V(0) = 129,19 kN",
    "V(L) = -196,26 kN",
    "V = 0 in x = 1,826 m",
}

THREE_SPANS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "esempi",
                           "tre-campate.csv")
# Load cases whose rows have long names, written beside the drawings.
CASES_FILE = "caso;categoria;Q;Ms;Md;Ts;Td\nG1;;10;20;15;30,83;29,17\nG2;;5;4;6;14,67;15,33\nQ1;B;8;25;2;27,83;20,17\n"

# The drawings whose texts must not overlap: (name, arguments, scale, texts
# that must be there, texts that must not). "@casi" stands for CASES_FILE.
CASES = [
    ("initial", ["--md", "191,59", "--td", "196,26", "4,6", "70,75", "37,31", "129,19"], 50,
     {"M(L) = -191,571 kN·m = Mmin"}, set()),
    ("initial-1-20", ["--scala", "1:20", "4,6", "70,75", "37,31", "129,19"], 20, set(), set()),
    ("initial-1-100", ["--scala", "100", "4,6", "70,75", "37,31", "129,19"], 100, set(), set()),
    # Uplift: the hogging minimum inside the span, both ends zeros.
    ("uplift", ["5", "-10", "0", "-25"], 50,
     {"Mmin = -31,25 kN·m in x = 2,5 m", "M(0) = 0 kN·m (nullo)", "M(L) = 0 kN·m (nullo)",
      "Valori esatti: Mmax: nessun momento positivo   Mmin = -31,25 kN·m in x = 2,5 m"},
     {"M = 0 in x = 0 m", "M = 0 in x = 5 m", "M(0) = 0 kN·m"}),
    # Ms = 0: simply supported, and propped with a zero inside.
    ("simply-supported", ["6", "20", "0", "60"], 50,
     {"M(0) = 0 kN·m (nullo)", "M(L) = 0 kN·m (nullo)", "Mmax = 90 kN·m in x = 3 m"}, {"M = 0 in x = 0 m"}),
    ("propped", ["5", "10", "0", "18,75"], 50,
     {"M(0) = 0 kN·m (nullo)", "M = 0 in x = 3,75 m", "x = 3,75 m", "M(L) = -31,25 kN·m = Mmin"},
     {"M = 0 in x = 0 m"}),
    ("zero-near-end", ["6", "20", "30", "60"], 50, {"M = 0 in x = 5,4495 m", "M = 0 in x = 0,5505 m"}, set()),
    ("short", ["1", "10", "0", "5"], 50, {"Mmax = 1,25 kN·m in x = 0,5 m", "L = 1 m"}, set()),
    ("short-1-200", ["--scala", "200", "1", "10", "0", "5"], 200, set(), set()),
    ("long", ["20", "10", "0", "100"], 50, {"Mmax = 500 kN·m in x = 10 m", "L = 20 m"}, set()),
    # No load, end moments only: M linear, one zero.
    ("no-load", ["4", "0", "10", "5"], 50,
     {"M = 0 in x = 2 m", "Valori esatti: Mmax = 10 kN·m in x = 4 m   Mmin = -10 kN·m in x = 0 m"}, set()),
    ("no-load-hogging", ["3,2", "0", "0", "3,125"], 50, {"M(L) = 10 kN·m = Mmax", "L = 3,2 m"}, set()),
    # Hogging over the whole span: no zero.
    ("all-hogging", ["4", "5", "40", "10"], 50, {"M = 0: in nessun punto della campata"}, set()),
    ("project", ["--opera", "Scuola media, via Roma 3", "--progettista", "Ing. Rossi", "4,6", "70,75", "37,31",
                 "129,19"], 50, {"Opera: Scuola media, via Roma 3", "Progettista: Ing. Rossi"}, set()),
    # The envelope's drawing: its extremes, zeros and rows, its legend.
    ("envelope", ["--combinazioni", THREE_SPANS, "5"], 50,
     {"Mmax = 40,625 kN·m in x = 2,5 m (q sulla campata)", "Mmin = -93,75 kN·m in x = 0 m (q sulle campate 1 e 2)",
      "M massimo = 0 in x = 0,9732 m", "M massimo = 0 in x = 4,0268 m",
      "Vmin = -93,75 kN in x = 5 m (q sulle campate 2 e 3)", "M massimo: layer INVILUPPO_M_MAX (rosso)",
      "V minimo: layer INVILUPPO_V_MIN (blu)"},
     {"M(0) = -68,75 kN·m = Mmin"}),
    ("envelope-1-20", ["--scala", "20", "--opera", "Ponte", "--combinazioni", THREE_SPANS, "5"], 20,
     {"Opera: Ponte", "Inviluppo di 4 combinazioni, L = 5 m"}, set()),
    ("envelope-1-100", ["--scala", "100", "--combinazioni", THREE_SPANS, "5"], 100, set(), set()),
    ("envelope-cases", ["--casi", "@casi", "6"], 50, {"Legenda delle curve dell'inviluppo:"}, set()),
]


def save(calc, folder, name, args):
    path = os.path.join(folder, name)
    if "@casi" in args:
        cases = os.path.join(folder, "casi.csv")
        with open(cases, "w", encoding="utf-8") as f:
            f.write(CASES_FILE)
        args = [cases if a == "@casi" else a for a in args]
    options = [a for a in args if a.startswith("--")]
    at = max([args.index(o) + 2 for o in options], default=0)
    run = subprocess.run(calc + ["--sep", ","] + args[:at] + ["--dxf-quotato", path] + args[at:],
                         capture_output=True, text=True, env={"LC_ALL": "C"}, timeout=60)
    if run.returncode != 0:
        raise AssertionError("menutrave-calc failed: " + run.stderr)
    return path


def segments(entity):
    """The straight pieces of a LINE or a POLYLINE."""
    if entity.dxftype() == "LINE":
        return [((entity.dxf.start.x, entity.dxf.start.y), (entity.dxf.end.x, entity.dxf.end.y))]
    points = [(v.dxf.location.x, v.dxf.location.y) for v in entity.vertices]
    return list(zip(points, points[1:]))


def crosses(segment, box):
    """Whether a segment enters the inside of a box (Liang-Barsky)."""
    (x1, y1), (x2, y2) = segment
    (bx1, by1), (bx2, by2) = box
    t0, t1 = 0.0, 1.0
    dx, dy = x2 - x1, y2 - y1
    for p, q in ((-dx, x1 - bx1), (dx, bx2 - x1), (-dy, y1 - by1), (dy, by2 - y1)):
        if p == 0:
            if q <= 0:
                return False
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
    return t0 < t1


def monospace_ezdxf():
    """ezdxf measuring every text with its own monospace font: each character
    as wide as the text is high. Where Matplotlib is installed ezdxf would
    measure with the fonts Matplotlib finds instead (none for the drawing's
    "txt"), and the boxes, hence the verdicts, would depend on the machine."""
    import ezdxf

    ezdxf.options.use_matplotlib = False
    return ezdxf


def check_layout(calc, folder, expect):
    ezdxf = monospace_ezdxf()
    from ezdxf import bbox

    for name, args, scale, present, absent in CASES:
        doc = ezdxf.readfile(save(calc, folder, name + ".dxf", args))
        auditor = doc.audit()
        expect(not auditor.errors and not auditor.fixes, "%s: audit %r" % (name, [str(e) for e in auditor.errors]))
        expect(doc.dxfversion == "AC1009", "%s: version %s" % (name, doc.dxfversion))
        msp = doc.modelspace()
        texts = [e for e in msp if e.dxftype() == "TEXT"]
        written = {t.dxf.text for t in texts}
        expect(present <= written, "%s: missing %r" % (name, present - written))
        expect(not (absent & written), "%s: should not be there %r" % (name, absent & written))
        # 2,5 mm on paper: 0,25 cm times the scale, the title half as high again.
        height = 0.25 * scale
        heights = {t.dxf.height for t in texts}
        expect(heights == {height, 1.5 * height}, "%s: heights %r at 1:%d" % (name, heights, scale))
        # Units and the user's separator in every text.
        for t in written:
            expect(not re.search(r"KN|metri|\*|\d\.\d", t), "%s: %r" % (name, t))
        # ezdxf's own text boxes, whatever else is installed.
        boxes = []
        for t in texts:
            e = bbox.extents([t])
            boxes.append((t.dxf.text, ((e.extmin.x, e.extmin.y), (e.extmax.x, e.extmax.y))))
        for i, (a, ((ax1, ay1), (ax2, ay2))) in enumerate(boxes):
            for b, ((bx1, by1), (bx2, by2)) in boxes[i + 1:]:
                apart = ax2 <= bx1 or bx2 <= ax1 or ay2 <= by1 or by2 <= ay1
                expect(apart, "%s: %r overlaps %r" % (name, a, b))
        # No line, leader or outline runs through a text.
        for e in msp:
            if e.dxftype() not in ("LINE", "POLYLINE"):
                continue
            for s in segments(e):
                for text, box in boxes:
                    if crosses(s, box):
                        expect(False, "%s: %s on %s crosses %r" % (name, e.dxftype(), e.dxf.layer, text))
                        break
        # The header's extents hold everything, texts included, and no more
        # than the drawing.
        whole = bbox.extents(msp)
        lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
        expect(lo[0] <= whole.extmin.x + 1e-6 and lo[1] <= whole.extmin.y + 1e-6
               and hi[0] >= whole.extmax.x - 1e-6 and hi[1] >= whole.extmax.y - 1e-6,
               "%s: extents %r %r, drawing %r %r" % (name, lo, hi, whole.extmin, whole.extmax))
        expect(hi[0] - lo[0] <= whole.size.x + height and hi[1] - lo[1] <= whole.size.y + height,
               "%s: extents larger than the drawing" % name)
        # The beam and a support at each end; the span dimensioned.
        kinds = collections.Counter(e.dxf.layer for e in msp if e.dxftype() == "LINE")
        expect(kinds["TRAVE"] == 7, "%s: beam lines %r" % (name, kinds))
        expect(any(t.dxf.layer == "QUOTE" and t.dxf.text.startswith("L = ") for t in texts),
               "%s: no dimension of L" % name)


def check_ezdxf(calc, folder):
    ezdxf = monospace_ezdxf()

    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    path = save(calc, folder, "q.dxf", ["--md", "191,59", "--td", "196,26", "4,6", "70,75", "37,31", "129,19"])
    with open(path, "rb") as f:
        raw = f.read()
    expect(raw.endswith(b"0\r\nEOF\r\n"), "not ended by EOF and CR LF")
    # ANSI_1252, declared in the header: the middle dot of kN·m and the à of
    # unità are its only bytes above ASCII.
    expect(b"$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n" in raw, "no code page")
    expect(set(b for b in raw if b >= 128) == {0xB7, 0xE0}, "bytes above ASCII")
    expect(b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""), "a bare line feed")

    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    expect(not auditor.errors and not auditor.fixes,
           "audit: %r %r" % ([str(e) for e in auditor.errors], [str(e) for e in auditor.fixes]))
    expect(doc.dxfversion == "AC1009", "version " + doc.dxfversion)
    layers = {l.dxf.name: l.dxf.color for l in doc.layers if l.dxf.name != "Defpoints"}
    expect(layers == LAYERS, "layers %r" % layers)
    expect(all(l.dxf.linetype == "CONTINUOUS" for l in doc.layers if l.dxf.name in LAYERS), "line types")

    entities = list(doc.modelspace())
    expect(all(e.dxf.color == 256 for e in entities), "an entity not coloured by layer")
    kinds = collections.Counter((e.dxftype(), e.dxf.layer) for e in entities)
    expect(kinds[("POLYLINE", "MOMENTO")] == 1 and kinds[("POLYLINE", "TAGLIO")] == 1,
           "polylines %r" % kinds)
    expect(kinds[("LINE", "ASSE")] == 2, "axes %r" % kinds)
    # A circle at each of the eight annotated points, a leader of two lines to
    # each, and the ordinate of the maximum.
    expect(kinds[("CIRCLE", "SEGNI")] == 8 and kinds[("LINE", "SEGNI")] == 17, "marks %r" % kinds)
    # Three dimension lines, each with two ticks of two strokes.
    expect(kinds[("LINE", "QUOTE")] == 15, "dimension lines %r" % kinds)
    texts = [e for e in entities if e.dxftype() == "TEXT"]
    expect(all(t.dxf.layer in ("TESTI", "QUOTE") for t in texts), "a text off its layer")
    written = {t.dxf.text for t in texts}
    expect(written == INITIAL_TEXTS and len(texts) == len(INITIAL_TEXTS),
           "texts: missing %r, extra %r" % (INITIAL_TEXTS - written, written - INITIAL_TEXTS))

    moment = next(e for e in entities if e.dxftype() == "POLYLINE" and e.dxf.layer == "MOMENTO")
    points = [(v.dxf.location.x, v.dxf.location.y) for v in moment.vertices]
    # (0, 0), then every 0.01 m below L (460 points), L, the exact maximum,
    # and back to the axis at L.
    expect(len(points) == 464, "%d moment vertices" % len(points))
    expect(points[:2] == [(0, 0), (0, 37.31)], "start %r" % points[:2])
    expect(points[-2:] == [(460, 191.571), (460, 0)], "end %r" % points[-2:])
    expect((182.6007, -80.6409) in points, "no vertex at the maximum")
    xs = [p[0] for p in points[1:-1]]
    expect(xs == sorted(xs), "vertices out of order")
    shear = next(e for e in entities if e.dxftype() == "POLYLINE" and e.dxf.layer == "TAGLIO")
    ys = [v.dxf.location.y for v in shear.vertices]
    expect(len(ys) == 4 and abs((ys[1] - ys[0]) - 129.19) < 1e-9 and abs((ys[2] - ys[3]) + 196.26) < 1e-9,
           "shear outline %r" % ys)

    # A long span: the outline is thinned to 10000 segments, the file small.
    path = save(calc, folder, "long.dxf", ["1000", "1", "0", "500"])
    doc = ezdxf.readfile(path)
    expect(not doc.audit().errors, "long span: audit")
    moment = next(e for e in doc.modelspace() if e.dxftype() == "POLYLINE" and e.dxf.layer == "MOMENTO")
    count = len(list(moment.vertices))
    expect(count == 10001 + 2, "long span: %d vertices" % count)
    expect(os.path.getsize(path) < 1_000_000, "long span: %d bytes" % os.path.getsize(path))
    texts = {t.dxf.text for t in doc.modelspace() if t.dxftype() == "TEXT"}
    expect("Mmax = 125000 kN·m in x = 500 m" in texts, "long span texts %r" % texts)

    check_layout(calc, folder, expect)

    for f in failures:
        print(f)
    if failures:
        return 1
    print("ezdxf %s: audit clean, layers and texts as written, no text over another" % ezdxf.__version__)
    return 0


def check_librecad(calc, folder):
    home = os.path.join(folder, "home")
    os.mkdir(home, 0o700)
    env = {"QT_QPA_PLATFORM": "offscreen", "HOME": home, "XDG_RUNTIME_DIR": home, "LC_ALL": "C"}
    wanted = {b"1 0 0": "MOMENTO", b"0 0 1": "TAGLIO", b"0 1 0": "SEGNI", b"0 1 1": "QUOTE", b"0 0 0": "TESTI"}
    # The initial inputs (the moment outline alone has 463 segments) and the
    # uplift, each with its texts drawn too.
    for name, args in (("initial", ["--md", "191,59", "--td", "196,26", "4,6", "70,75", "37,31", "129,19"]),
                       ("uplift", ["5", "-10", "0", "-25"])):
        path = save(calc, folder, name + ".dxf", args)
        pdf = os.path.join(folder, name + ".pdf")
        run = subprocess.run(["librecad", "dxf2pdf", "-a", "-o", pdf, path], capture_output=True, text=True,
                             env=env, timeout=120)
        if run.returncode != 0 or not os.path.exists(pdf):
            print(run.stdout, run.stderr)
            print("LibreCAD did not print the drawing of the %s case" % name)
            return 1
        with open(pdf, "rb") as f:
            data = f.read()
        colours = collections.Counter()
        segments = 0
        for m in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
            try:
                content = zlib.decompress(m.group(1))
            except zlib.error:
                continue
            colours.update(re.findall(rb"([0-9. ]+) SCN", content))
            segments += len(re.findall(rb" l\n", content))
        missing = [layer for colour, layer in wanted.items() if not colours[colour]]
        if missing or not any(c.startswith(b"0.50") for c in colours):
            print("%s: colours drawn: %r; none for %r" % (name, dict(colours), missing))
            return 1
        if segments < 463:
            print("%s: only %d line segments drawn" % (name, segments))
            return 1
        print("LibreCAD drew %d segments of the %s case in the colours of every layer" % (segments, name))
    return 0


def main():
    # The command, after its emulator's words in a cross build.
    mode, calc = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        return check_ezdxf(calc, folder) if mode == "ezdxf" else check_librecad(calc, folder)


if __name__ == "__main__":
    sys.exit(main())
