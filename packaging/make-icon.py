#!/usr/bin/env python3
"""Draws the converter's icon, packaging/kavri.ico: two catalogue cards, the
old one behind and the new one in front, and an arrow from the old to the
new, on a dark blue rounded square. Sizes 16, 24, 32, 48 (bitmaps) and 256
(PNG), as Explorer, the taskbar and the Start menu ask for them at 100% to
300% scaling. Deterministic: the same file on every machine.

    packaging/make-icon.py [OUT.ico]
"""
import struct
import sys
import zlib

BACKGROUND = (0x1F, 0x4E, 0x79)
OLD_CARD = (0xC9, 0xD6, 0xE3)
NEW_CARD = (0xFF, 0xFF, 0xFF)
LINES = (0x7F, 0x9C, 0xB8)
ARROW = (0xF2, 0x8C, 0x28)


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(x, y):
    """The icon on a unit square: a colour, or None where it is transparent."""
    colour = None
    if inside_rounded(x, y, 0.02, 0.02, 0.98, 0.98, 0.18):
        colour = BACKGROUND
    if inside_rounded(x, y, 0.14, 0.14, 0.62, 0.56, 0.04):
        colour = OLD_CARD
    if inside_rounded(x, y, 0.34, 0.40, 0.86, 0.86, 0.04):
        colour = NEW_CARD
        for top in (0.52, 0.62, 0.72):
            if 0.42 <= x <= 0.78 and top <= y <= top + 0.045:
                colour = LINES
    # The arrow from the old card down to the new one.
    if 0.20 <= x <= 0.29 and 0.44 <= y <= 0.66:
        colour = ARROW
    if 0.20 <= x <= 0.36 and 0.60 <= y <= 0.69:
        colour = ARROW
    if inside_triangle(x, y, (0.34, 0.52), (0.34, 0.77), (0.47, 0.645)):
        colour = ARROW
    return colour


def render(size, samples=4):
    """Rows of (r, g, b, a), top row first, each pixel averaged over samples^2 points."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            row.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap(rows):
    """A 32-bit DIB as icons hold it: the header, the colours bottom row first, the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "packaging/kavri.ico"
    images = [(s, bitmap(render(s))) for s in (16, 24, 32, 48)] + [(256, png(render(256, 2)))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    with open(out, "wb") as f:
        f.write(directory + data)


if __name__ == "__main__":
    main()
