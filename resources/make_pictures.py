#!/usr/bin/env python3
"""Makes the program icon and the two pictures: vantrel.ico, background.bmp and close.bmp.

Run `python3 make_pictures.py` to rewrite them, `python3 make_pictures.py --check` to confirm that
the committed files are what this script makes (a CTest test does so).
"""
import math
import struct

from gen_support import Rng, run


def bmp_rows(width, height, pixel):
    """24-bit rows, bottom row first, each padded to four bytes; pixel(x, y) gives (r, g, b)."""
    pad = b"\0" * ((4 - width * 3 % 4) % 4)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + pad)
    return b"".join(rows)


def bmp_file(width, height, pixel):
    data = bmp_rows(width, height, pixel)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background_pixel(x, y, rng):
    # Calm steel-blue gradient; faint ripples grow towards the edges so the area under the main
    # window's controls (its first 643 x 381 pixels) stays quiet.
    t = (0.75 * y / 533.0) + (0.25 * x / 799.0)
    base = mix((226, 236, 246), (132, 164, 196), t)
    dx, dy = (x - 321.5) / 321.5, (y - 190.5) / 190.5
    edge = max(0.0, min(1.0, (math.hypot(dx, dy) - 0.8) / 0.8))
    ripple = math.sin(math.hypot(x - 780, y - 560) / 9.0) * (1.0 + 8.0 * edge * edge)
    stripe = math.sin((x + y) / 23.0) * 1.5
    grain = rng.uniform() * 1.2
    return tuple(clamp8(c + ripple + stripe + grain) for c in base)


def make_background():
    rng = Rng(0x5EED0001)
    return bmp_file(800, 534, lambda x, y: background_pixel(x, y, rng))


def close_pixel(x, y):
    # A white disc with a red cross on the dark green of the approved-site window, smoothed by
    # 4 x 4 samples per pixel.
    green, white, red, rim = (0, 128, 0), (255, 255, 255), (196, 16, 16), (0, 80, 0)
    acc = [0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4 - 12.5, y + (sy + 0.5) / 4 - 12.5
            r = math.hypot(px, py)
            if r > 11.5:
                c = green
            elif r > 10.3:
                c = rim
            elif min(abs(px - py), abs(px + py)) < 1.9 and max(abs(px), abs(py)) < 6.2:
                c = red
            else:
                c = white
            for i in range(3):
                acc[i] += c[i] / 16.0
    return tuple(clamp8(v) for v in acc)


def make_close():
    return bmp_file(25, 25, close_pixel)


# The 16 colours of the icon: the classic VGA palette, as (r, g, b).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
MAROON, NAVY, SILVER, GREY, RED, WHITE, BLACK = 1, 4, 7, 8, 9, 15, 0


def icon_index(x, y, size):
    """Palette index of pixel (x, y), or None where the icon is transparent: a red stop sign with
    a white bar over a browser window. The window's frame is placed in whole pixels so that it
    keeps a one-pixel outline at 16 x 16 too."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    du, dv = abs(u - 0.66), abs(v - 0.66)
    octa, apo = max(du, dv, (du + dv) / math.sqrt(2)), 0.32
    if octa <= apo:
        if octa > apo - 0.04:
            return MAROON
        if octa > apo - 0.09:
            return WHITE
        return WHITE if dv < 0.065 and du < 0.17 else RED
    left, right = round(0.03 * size), round(0.80 * size) - 1
    top, bottom = round(0.06 * size), round(0.76 * size) - 1
    if not (left <= x <= right and top <= y <= bottom):
        return None
    if x in (left, right) or y in (top, bottom):
        return BLACK
    if y <= top + round(0.16 * size):
        return WHITE if u > 0.62 and 0.12 < v < 0.20 else NAVY
    if 0.12 < u < 0.5 and any(abs(v - row) < 0.025 for row in (0.34, 0.44, 0.54)):
        return GREY
    return WHITE


def icon_image(size):
    idx = [[icon_index(x, y, size) for x in range(size)]
           for y in range(size)]
    xor, mask = bytearray(), bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row = idx[y]
        for x in range(0, size, 2):
            hi, lo = row[x] or 0, row[x + 1] or 0
            xor.append(hi << 4 | lo)
        xor += b"\0" * ((4 - (size // 2) % 4) % 4)
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                       16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return info + palette + bytes(xor) + bytes(mask)


def make_icon():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, img in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    return out + b"".join(images)



if __name__ == "__main__":
    run({
        "vantrel.ico": make_icon,
        "background.bmp": make_background,
        "close.bmp": make_close,
    })
