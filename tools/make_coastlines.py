#!/usr/bin/env python3
"""Converts the GSHHG low-resolution shorelines into the map view's offline outlines.

Run once by hand (needs the Debian packages gmt and gmt-gshhg-low, which the build does
not) and commit the result:

    tools/make_coastlines.py                       # runs: gmt coast -Rd -Dl -W -M
    tools/make_coastlines.py --input shore.txt     # or reads that command's saved output

Writes resources/coastlines/coastlines.bin and the data's credit and licence beside it.

File format, little-endian:
    "QFCL", u16 version (1), u16 reserved (0), u32 segment count, u32 point count,
    then per segment: u8 level (1 land, 2 lake, 3 island in a lake, 4 pond, 5-6 Antarctic
    ice front and grounding line), u8 reserved, u16 point count, and its points as u16
    pairs: longitude q = round((lon + 180) / 360 * 65535), latitude q = round((lat + 90)
    / 180 * 65535).
Segments are polylines (the data's bin borders cut the polygons), never wrapping across
the 180th meridian.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "resources", "coastlines")
COMMAND = ["gmt", "coast", "-Rd", "-Dl", "-W", "-M"]
MAX_POINTS = 65535

CREDIT = """Offline map outlines: GSHHG, the Global Self-consistent, Hierarchical,
High-resolution Geography Database, version {version}, low-resolution shorelines,
by Paul Wessel and Walter H. F. Smith (Wessel, P., and W. H. F. Smith, A Global
Self-consistent, Hierarchical, High-resolution Shoreline Database, J. Geophys. Res.,
101, 8741-8743, 1996). Copyright The GMT Team.

Distributed under the GNU Lesser General Public License, version 3 or later
(LGPL-3.0-or-later); the licence text is in LGPL-3 beside this file and the GNU General
Public License it builds on in GPL-3.

coastlines.bin is a converted form of that data (coordinates quantised to 16 bits),
made by tools/make_coastlines.py from the output of `{command}`.
"""


def quantise(value, low, span):
    q = round((value - low) / span * 65535)
    return max(0, min(65535, q))


def parse(lines):
    segments = []
    level = 1
    points = []

    def flush():
        # Split at wraps across the 180th meridian and at the count limit.
        run = []
        for p in points:
            if run and abs(p[0] - run[-1][0]) > 180:
                if len(run) > 1:
                    segments.append((level, run))
                run = []
            run.append(p)
            if len(run) == MAX_POINTS:
                segments.append((level, run))
                run = [p]
        if len(run) > 1:
            segments.append((level, run))

    for line in lines:
        line = line.strip()
        if not line:
            continue
        if line.startswith(">"):
            flush()
            points = []
            m = re.search(r"Level\s+(\d+)", line)
            level = int(m.group(1)) if m else 1
            continue
        parts = line.split()
        lon, lat = float(parts[0]), float(parts[1])
        if lon > 180:
            lon -= 360
        points.append((lon, lat))
    flush()
    return segments


def encode(segments):
    total = sum(len(s[1]) for s in segments)
    out = bytearray(b"QFCL")
    out += struct.pack("<HHII", 1, 0, len(segments), total)
    for level, points in segments:
        out += struct.pack("<BBH", level, 0, len(points))
        for lon, lat in points:
            out += struct.pack("<HH", quantise(lon, -180, 360), quantise(lat, -90, 180))
    return bytes(out)


def gshhg_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "gmt-gshhg-low"], capture_output=True,
                             text=True, check=True).stdout
        return out.split("-")[0] or "unknown"
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--input", help="saved output of the gmt command (default: run it)")
    ap.add_argument("--out-dir", default=OUT_DIR)
    args = ap.parse_args()
    if args.input:
        with open(args.input) as f:
            text = f.read()
    else:
        # gmt leaves a history file in its working folder.
        with tempfile.TemporaryDirectory() as work:
            text = subprocess.run(COMMAND, capture_output=True, text=True, check=True, cwd=work).stdout
    segments = parse(text.splitlines())
    data = encode(segments)
    os.makedirs(args.out_dir, exist_ok=True)
    with open(os.path.join(args.out_dir, "coastlines.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(args.out_dir, "CREDIT-GSHHG.txt"), "w") as f:
        f.write(CREDIT.format(version=gshhg_version(), command=" ".join(COMMAND)))
    for name in ("LGPL-3", "GPL-3"):
        src = os.path.join("/usr/share/common-licenses", name)
        if os.path.exists(src):
            shutil.copyfile(src, os.path.join(args.out_dir, name))
    print("%d segments, %d points, %d bytes" % (len(segments), sum(len(s[1]) for s in segments), len(data)))


if __name__ == "__main__":
    sys.exit(main())
