#!/usr/bin/env python3
"""Draws the program's icon and writes it as packaging/windows/testpn420.ico.

    python3 packaging/windows/make-icon.py [out.ico]

A blue tile with a white chip and a green tick: the unit under test, passed. Each size
(16, 32, 48 and 256 pixels) is drawn from the same shapes, 4x4 samples per pixel, so
the small ones stay sharp without a hand-made copy. The small sizes are stored as
32-bit bitmaps (every Windows reads them), the 256-pixel one as PNG, as Windows keeps
its large icons. Python's standard library only; the output is the same on every run.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 256)
SAMPLES = 4

BLUE_TOP = (0x2a, 0x5f, 0xa8)
BLUE_BOTTOM = (0x16, 0x3a, 0x6b)
WHITE = (0xff, 0xff, 0xff)
PIN = (0xc8, 0xd3, 0xe3)
CHIP_LINE = (0x9a, 0xaa, 0xc0)
GREEN = (0x2e, 0xa0, 0x43)


def rounded_rect(x, y, left, top, right, bottom, radius):
    """True inside the rectangle with corners rounded by radius (unit coordinates)."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2


def colour_at(x, y):
    """The icon's colour at a point of the unit square, or None where it is transparent."""
    # The tick's badge lies over everything else.
    bx, by, br = 0.70, 0.70, 0.25
    d2 = (x - bx) ** 2 + (y - by) ** 2
    if d2 <= br ** 2:
        if d2 >= (br - 0.045) ** 2:
            return WHITE
        if near_segment(x, y, 0.585, 0.705, 0.665, 0.785, 0.045) or \
           near_segment(x, y, 0.665, 0.785, 0.815, 0.615, 0.045):
            return WHITE
        return GREEN
    # The chip: a white body with three pins on each side and a notch.
    if rounded_rect(x, y, 0.28, 0.18, 0.64, 0.70, 0.04):
        if (x - 0.46) ** 2 + (y - 0.18) ** 2 <= 0.06 ** 2:
            return CHIP_LINE
        return WHITE
    for row in range(3):
        top = 0.26 + row * 0.14
        if rounded_rect(x, y, 0.17, top, 0.30, top + 0.07, 0.015) or \
           rounded_rect(x, y, 0.62, top, 0.75, top + 0.07, 0.015):
            return PIN
    if rounded_rect(x, y, 0.04, 0.04, 0.96, 0.96, 0.18):
        t = (y - 0.04) / 0.92
        return tuple(round(a + (b - a) * t) for a, b in zip(BLUE_TOP, BLUE_BOTTOM))
    return None


def draw(size):
    """RGBA rows, top row first."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px * SAMPLES + sx + 0.5) * step, (py * SAMPLES + sy + 0.5) * step)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bitmap(size, rows):
    """An icon's DIB: the header says twice the height (colour and mask), bottom row first."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(b for i in range(0, len(row), 4)
                            for b in (row[i + 2], row[i + 1], row[i], row[i + 3]))
                      for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("testpn420.ico")
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png(size, rows) if size >= 256 else bitmap(size, rows)))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(image for _, image in images)
    out.write_bytes(data)
    print(f"{out}: {', '.join(str(s) for s in SIZES)} px, {len(data)} bytes")


if __name__ == "__main__":
    main()
