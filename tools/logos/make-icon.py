#!/usr/bin/env python3
"""Draws Cadora's program icon (the Windows setup program, its uninstaller and the
"Apps & features" entry): the window's pitch dial on its dark card, an amber ring with
violet ticks and an amber pointer; and the picture beside the setup program's first and
last pages, the same dial on the window's background. Plain Python with zlib, so the
committed files can be remade anywhere:

    tools/logos/make-icon.py resources/cadora.ico resources/setup-side.bmp

The .ico holds 16, 24, 32, 48 and 64 pixel images as 32-bit bitmaps (what every Windows
version and NSIS read) and the 256 pixel one as PNG (as Windows Vista and later store it).
The side picture is a 164 x 314 24-bit bitmap, the size NSIS's Modern UI shows."""
import math
import struct
import sys
import zlib
from pathlib import Path

SUB = 4  # supersamples per axis
SIZES = (16, 24, 32, 48, 64, 256)

CARD = (25, 20, 30)  # the window's background
BORDER = (155, 117, 248)  # violet
AMBER = (246, 200, 74)
VIOLET = (155, 117, 248)


def rounded_square(size, radius):
    def inside(x, y):
        qx = max(radius - x, 0.0, x - (size - radius))
        qy = max(radius - y, 0.0, y - (size - radius))
        return qx * qx + qy * qy <= radius * radius and 0 <= x <= size and 0 <= y <= size
    return inside


def ring(cx, cy, inner, outer):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def segment(ax, ay, bx, by, half_width):
    """A thick line from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half_width * half_width
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def layers(n):
    """The icon at n pixels as (colour, shape) layers, bottom first; shapes in pixels.
    Small sizes keep only what stays legible: the ring and the pointer."""
    s = float(n)
    c = s / 2
    card = rounded_square(s, s * 0.22)
    border = ring(c, c, s * 0.5, s)  # only drawn inside the card, see render
    dial_outer, dial_inner = s * 0.38, s * (0.30 if n >= 32 else 0.27)
    out = [(CARD, card)]
    if n >= 48:
        out.append((BORDER, lambda x, y: card(x, y) and not rounded_square(s - 2 * s / 64, s * 0.2)(
            x - s / 64, y - s / 64)))
    out.append((AMBER, ring(c, c, dial_inner, dial_outer)))
    if n >= 32:
        # Eleven ticks, -5 ... +5 semitones, 22 degrees apart around the top.
        ticks = []
        for k in range(-5, 6):
            a = math.radians(-90 + 22 * k)
            r0, r1 = dial_inner * 0.62, dial_inner * 0.84
            ticks.append(segment(c + r0 * math.cos(a), c + r0 * math.sin(a),
                                 c + r1 * math.cos(a), c + r1 * math.sin(a), max(0.6, s / 90)))
        out.append((VIOLET, union(*ticks)))
    # The pointer at +2 semitones, from the hub outwards.
    a = math.radians(-90 + 44)
    tip = dial_inner * (0.80 if n >= 32 else 0.95)
    out.append((AMBER, segment(c, c, c + tip * math.cos(a), c + tip * math.sin(a), max(0.9, s / 26))))
    out.append((AMBER, lambda x, y: (x - c) ** 2 + (y - c) ** 2 <= (max(1.2, s / 14)) ** 2))
    return card, out


def render(n):
    """RGBA rows of the icon at n x n pixels."""
    card, stack = layers(n)
    rows = []
    for py in range(n):
        row = bytearray()
        for px in range(n):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    if not card(x, y):
                        continue
                    covered += 1
                    colour = CARD
                    for c, shape in stack:
                        if shape(x, y):
                            colour = c
                    for i in range(3):
                        acc[i] += colour[i]
            if covered == 0:
                row += bytes(4)
                continue
            row += bytes([round(v / covered) for v in acc] + [round(255 * covered / (SUB * SUB))])
        rows.append(bytes(row))
    return rows


def png(n, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(n, rows):
    """A 32-bit icon bitmap: header (height doubled for the mask), BGRA rows bottom up,
    then the 1-bit AND mask (all zero: the alpha channel decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((n + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_stride * n)


def ico(images):
    """images: list of (size, data). Directory entries then the data, in order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for n, data in images:
        dim = 0 if n >= 256 else n
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def side_picture(width=164, height=314):
    """The dial (as in the 256 pixel icon, without its card) on the window's background,
    in the upper third, as a bottom-up 24-bit BMP."""
    n = 144
    _, stack = layers(256)
    scale = 256 / n
    left, top = (width - n) / 2, 56
    pixels = bytearray()
    for py in reversed(range(height)):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB - left) * scale
                    y = (py + (sy + 0.5) / SUB - top) * scale
                    colour = CARD
                    if 0 <= x < 256 and 0 <= y < 256:
                        for c, shape in stack[2:]:  # the dial, not the card or its border
                            if shape(x, y):
                                colour = c
                    for i in range(3):
                        acc[i] += colour[i]
            r, g, b = [round(v / (SUB * SUB)) for v in acc]
            row += bytes((b, g, r))
        row += bytes((-len(row)) % 4)
        pixels += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + bytes(pixels)


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else "cadora.ico")
    images = []
    for n in SIZES:
        rows = render(n)
        images.append((n, png(n, rows) if n >= 256 else dib(n, rows)))
    target.write_bytes(ico(images))
    print(target)
    if len(sys.argv) > 2:
        Path(sys.argv[2]).write_bytes(side_picture())
        print(sys.argv[2])


if __name__ == "__main__":
    main()
