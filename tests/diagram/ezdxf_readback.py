#!/usr/bin/python3
"""Reads the default DXF drawing back with ezdxf.

Runs the DxfReadback test of dxf_test to save the drawing and the unrounded
coordinates of its records, then checks that ezdxf finds every LINE with the
coordinates written in the file's own group codes, and that those lie within
half a ten-thousandth of the computed ones.
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

RECORDS = 463  # 461 samples, the closing line and the axis


def raw_lines(data):
    """The LINE entities as written, parsed from the group codes alone."""
    if data.startswith(b"\xef\xbb\xbf"):
        raise AssertionError("byte-order mark")
    if not data.endswith(b"\r\n"):
        raise AssertionError("last line not ended by CR LF")
    lines = data[:-2].split(b"\r\n")
    if any(b"\r" in l or b"\n" in l for l in lines):
        raise AssertionError("a bare CR or LF")
    text = [l.decode("ascii") for l in lines]
    if len(text) % 2:
        raise AssertionError("odd number of lines")
    pairs = [(int(text[k]), text[k + 1]) for k in range(0, len(text), 2)]
    if pairs[:2] != [(0, "SECTION"), (2, "ENTITIES")] or pairs[-2:] != [(0, "ENDSEC"), (0, "EOF")]:
        raise AssertionError("not one ENTITIES section")
    entities = []
    for code, value in pairs[2:-2]:
        if code == 0:
            if value != "LINE":
                raise AssertionError("entity " + value)
            entities.append({})
        else:
            entities[-1][code] = value
    return entities


def main():
    # The test program, after its emulator's words in a cross build.
    test_command = sys.argv[1:]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, MENUTRAVE_DXF_READBACK_DIR=folder)
        run = subprocess.run(
            test_command + ["--gtest_filter=DxfReadback.DefaultDocumentAndItsCoordinates"],
            env=env, capture_output=True, text=True)
        if run.returncode != 0 or "[  PASSED  ] 1 test" not in run.stdout:
            print(run.stdout, run.stderr)
            print("the writing test did not pass")
            return 1
        path = os.path.join(folder, "default.dxf")
        with open(path, "rb") as f:
            raw = raw_lines(f.read())
        with open(os.path.join(folder, "expected.txt")) as f:
            expected = [[float(v) for v in line.split()] for line in f]

        doc = ezdxf.readfile(path)
        entities = list(doc.modelspace())
        read = [e for e in entities if e.dxftype() == "LINE"]

    if len(entities) != RECORDS or len(read) != RECORDS:
        failures.append("ezdxf found %d entities, %d LINEs" % (len(entities), len(read)))
    if len(raw) != RECORDS or len(expected) != RECORDS:
        failures.append("%d raw records, %d expected" % (len(raw), len(expected)))
    for k, (line, written, want) in enumerate(zip(read, raw, expected)):
        got = [line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y]
        as_written = [float(written[c]) for c in (10, 20, 11, 21)]
        if got != as_written:
            failures.append("record %d: ezdxf %r, file %r" % (k, got, as_written))
        if line.dxf.start.z != 0 or line.dxf.end.z != 0 or written[30] != "0.0" or written[31] != "0.0":
            failures.append("record %d: Z not 0" % k)
        if line.dxf.layer != "0" or written[8] != "0":
            failures.append("record %d: layer %r" % (k, line.dxf.layer))
        for g, w in zip(got, want):
            if abs(g - w) > 0.00005 + 1e-12 * abs(w):
                failures.append("record %d: %r read, %r computed" % (k, got, want))
                break
    for f in failures[:20]:
        print(f)
    if failures:
        print("%d mismatches" % len(failures))
        return 1
    print("ezdxf %s read %d LINE entities, all as written" % (ezdxf.__version__, len(read)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
