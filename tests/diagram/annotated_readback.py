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

LAYERS = {"0": 7, "ASSE": 8, "MOMENTO": 1, "TAGLIO": 5, "SEGNI": 3, "TESTI": 7}

INITIAL_TEXTS = {
    "menutrave - diagrammi del momento e del taglio",
    "L = 4.6 m   Q = 70.75 KN/m   Ms = 37.31 KN*m   Ts = 129.19 KN   Md = 191.59 KN*m   Td = 196.26 KN",
    "Scale: x 1 m = 100; M 1 KN*m = 1 (positivo in basso); V 1 KN = 1 (positivo in alto)",
    "M (KN*m)",
    "V (KN)",
    "M(0) = -37.31 KN*m",
    "M(L) = -191.571 KN*m",
    "Mmax = 80.6409 KN*m in x = 1.826 m",
    "M = 0 in x = 0.3162 m",
    "M = 0 in x = 3.3358 m",
    "V(0) = 129.19 KN",
    "V(L) = -196.26 KN",
    "V = 0 in x = 1.826 m",
}


def save(calc, folder, name, args):
    path = os.path.join(folder, name)
    run = subprocess.run(calc + ["--sep", ","] + args[:-4] + ["--dxf-quotato", path] + args[-4:],
                         capture_output=True, text=True, env={"LC_ALL": "C"}, timeout=60)
    if run.returncode != 0:
        raise AssertionError("menutrave-calc failed: " + run.stderr)
    return path


def check_ezdxf(calc, folder):
    import ezdxf

    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    path = save(calc, folder, "q.dxf", ["--md", "191,59", "--td", "196,26", "4,6", "70,75", "37,31", "129,19"])
    with open(path, "rb") as f:
        raw = f.read()
    expect(raw.endswith(b"0\r\nEOF\r\n"), "not ended by EOF and CR LF")
    expect(all(b < 128 for b in raw), "a byte that is not ASCII")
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
    # A circle at the maximum, two zeros and the zero of the shear; one line
    # from the axis to the maximum.
    expect(kinds[("CIRCLE", "SEGNI")] == 4 and kinds[("LINE", "SEGNI")] == 1, "marks %r" % kinds)
    texts = [e for e in entities if e.dxftype() == "TEXT"]
    expect(all(t.dxf.layer == "TESTI" for t in texts), "a text off its layer")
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
    expect("Mmax = 125000 KN*m in x = 500 m" in texts, "long span texts %r" % texts)

    # No load: no maximum, the one zero Ms/Ts = 2 past mid-span.
    path = save(calc, folder, "q0.dxf", ["4", "0", "10", "5"])
    doc = ezdxf.readfile(path)
    expect(not doc.audit().errors, "Q = 0: audit")
    texts = {t.dxf.text for t in doc.modelspace() if t.dxftype() == "TEXT"}
    expect("M = 0 in x = 2 m" in texts and not any(t.startswith("Mmax") for t in texts),
           "Q = 0 texts %r" % texts)

    for f in failures:
        print(f)
    if failures:
        return 1
    print("ezdxf %s: audit clean, layers and texts as written" % ezdxf.__version__)
    return 0


def check_librecad(calc, folder):
    path = save(calc, folder, "q.dxf", ["--md", "191,59", "--td", "196,26", "4,6", "70,75", "37,31", "129,19"])
    pdf = os.path.join(folder, "q.pdf")
    home = os.path.join(folder, "home")
    os.mkdir(home, 0o700)
    env = {"QT_QPA_PLATFORM": "offscreen", "HOME": home, "XDG_RUNTIME_DIR": home, "LC_ALL": "C"}
    run = subprocess.run(["librecad", "dxf2pdf", "-a", "-o", pdf, path], capture_output=True, text=True,
                         env=env, timeout=120)
    if run.returncode != 0 or not os.path.exists(pdf):
        print(run.stdout, run.stderr)
        print("LibreCAD did not print the drawing")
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
    wanted = {b"1 0 0": "MOMENTO", b"0 0 1": "TAGLIO", b"0 1 0": "SEGNI", b"0 0 0": "TESTI"}
    missing = [layer for colour, layer in wanted.items() if not colours[colour]]
    if missing or not any(c.startswith(b"0.50") for c in colours):
        print("colours drawn: %r; none for %r" % (dict(colours), missing))
        return 1
    # The moment outline alone has 463 segments; the texts are drawn too.
    if segments < 463:
        print("only %d line segments drawn" % segments)
        return 1
    print("LibreCAD drew %d segments in the colours of every layer" % segments)
    return 0


def main():
    # The command, after its emulator's words in a cross build.
    mode, calc = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        return check_ezdxf(calc, folder) if mode == "ezdxf" else check_librecad(calc, folder)


if __name__ == "__main__":
    sys.exit(main())
