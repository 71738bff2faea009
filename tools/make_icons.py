#!/usr/bin/env python3
"""Renders the icon files from icons/kestrin.svg.

The outputs are committed, so building the shell never needs a renderer; run this again after
changing the drawing:  python3 tools/make_icons.py  (needs rsvg-convert, Debian's librsvg2-bin).

  icons/32x32.png, 128x128.png, 128x128@2x.png (256 px)   hicolor theme and the window icon
  icons/icon.icns   macOS bundle icon: 16, 32, 128 and 256 px PNG entries
  icons/icon.ico    Windows icon: 16, 32, 48 and 256 px PNG entries
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

PNG_FILES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}

# Entry types that hold PNG data, by pixel size (Apple's icns types since Mac OS X 10.7).
ICNS_TYPES = [(b"icp4", 16), (b"icp5", 32), (b"ic07", 128), (b"ic08", 256)]

ICO_SIZES = [16, 32, 48, 256]


def render(svg, size, scratch):
    out = os.path.join(scratch, f"{size}.png")
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--format", "png", "--output", out, svg], check=True)
    with open(out, "rb") as f:
        return f.read()


def icns(entries):
    """entries: [(type, png bytes)]. Each entry and the file carry their length with the header."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def ico(entries):
    """entries: [(size, png bytes)]. A width or height of 256 is written as 0 in the directory."""
    header = struct.pack("<HHH", 0, 1, len(entries))  # reserved, type 1 = icon, count
    offset = len(header) + 16 * len(entries)
    directory, payload = b"", b""
    for size, data in entries:
        side = 0 if size >= 256 else size
        # width, height, palette colours, reserved, colour planes, bits per pixel, size, offset
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        payload += data
        offset += len(data)
    return header + directory + payload


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print(f"wrote {path} ({len(data)} bytes)")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--icons", default=os.path.join(os.path.dirname(__file__), "..", "icons"),
                        help="the icons folder (default: the repository's)")
    args = parser.parse_args(argv)
    icons = os.path.normpath(args.icons)
    svg = os.path.join(icons, "kestrin.svg")
    with tempfile.TemporaryDirectory() as scratch:
        sizes = sorted(set(PNG_FILES.values()) | {s for _, s in ICNS_TYPES} | set(ICO_SIZES))
        png = {size: render(svg, size, scratch) for size in sizes}
    for name, size in PNG_FILES.items():
        write(os.path.join(icons, name), png[size])
    write(os.path.join(icons, "icon.icns"), icns([(kind, png[size]) for kind, size in ICNS_TYPES]))
    write(os.path.join(icons, "icon.ico"), ico([(size, png[size]) for size in ICO_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
