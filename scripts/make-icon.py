#!/usr/bin/env python3
"""Draws the program's icon, src/app/ui/icon/vuraru.png (256 x 256, RGBA):
a blue rounded square with a ledger of three rising bars over a base line.
Only the standard library is used; run it again after changing the drawing."""
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


BARS = [(64, 150, 100, 196), (110, 112, 146, 196), (156, 68, 192, 196)]  # x0, y0, x1, y1
BASE = (52, 204, 204, 214)


def colour(x, y):
    """Colour of a point, or None outside the icon."""
    if not inside_rounded(x, y, 8, 8, 248, 248, 44):
        return None
    for x0, y0, x1, y1 in BARS:
        if inside_rounded(x, y, x0, y0, x1, y1, 6):
            return (255, 255, 255)
    if BASE[0] <= x <= BASE[2] and BASE[1] <= y <= BASE[3]:
        return (255, 214, 90)
    t = y / SIZE  # a top-to-bottom gradient
    return (int(24 + 10 * t), int(96 - 40 * t), int(196 - 60 * t))


def pixel(px, py):
    r = g = b = a = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if c:
                r += c[0]
                g += c[1]
                b += c[2]
                a += 1
    if a == 0:
        return (0, 0, 0, 0)
    return (r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "ui", "icon", "vuraru.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
