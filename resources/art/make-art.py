#!/usr/bin/env python3
"""Draws the wizard picture and the three icons of the setup program.

The outputs are committed beside this script, so the build needs no image tools; run it again
only to change the art:  python3 resources/art/make-art.py
Everything is drawn from code (no image input), deterministically.

  wizard.bmp   90x90, 8 bits per pixel (256-colour palette): night sky, crescent moon, and a
               woven band at the bottom, the "tapestry"
  main.ico     16x16 and 32x32, 8 bpp: the crescent moon (program and wizard icon)
  folder.ico   16x16, 8 bpp: a folder (browse for the destination folder)
  group.ico    16x16, 8 bpp: a folder with program tiles (browse for the Start group)
The two browse icons are only ever loaded at 16x16 (they sit on small buttons), so they carry
no larger image: it would be some 2 KB each of setup.exe that nothing shows.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp8(v):
    return max(0, min(255, int(round(v))))


# ---------------------------------------------------------------------------------------------
# Colour reduction: median cut to at most 256 colours, then nearest-colour mapping.


def median_cut(colours, count):
    boxes = [list(set(colours))]
    while len(boxes) < count:
        # Split the box with the widest channel range.
        best, best_range, best_channel = None, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for c in range(3):
                lo = min(p[c] for p in box)
                hi = max(p[c] for p in box)
                if hi - lo > best_range:
                    best, best_range, best_channel = i, hi - lo, c
        if best is None or best_range <= 0:
            break
        box = sorted(boxes.pop(best), key=lambda p: p[best_channel])
        half = len(box) // 2
        boxes += [box[:half], box[half:]]
    palette = []
    for box in boxes:
        n = len(box)
        palette.append(tuple(clamp8(sum(p[c] for p in box) / n) for c in range(3)))
    return palette


def quantize(pixels, count=256):
    rounded = [tuple(clamp8(v) for v in p) for p in pixels]
    palette = median_cut(rounded, count)
    cache = {}

    def nearest(p):
        if p not in cache:
            cache[p] = min(range(len(palette)),
                           key=lambda i: sum((palette[i][c] - p[c]) ** 2 for c in range(3)))
        return cache[p]

    indices = [nearest(p) for p in rounded]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette, indices


# ---------------------------------------------------------------------------------------------
# File writers (bottom-up rows, each padded to 4 bytes, BGR0 palette entries).


def rows_bottom_up(indices, width, height):
    stride = (width + 3) & ~3
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytes(indices[y * width:(y + 1) * width])
        out += row + b"\0" * (stride - width)
    return bytes(out)


def palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)


def write_bmp(path, width, height, palette, indices):
    pixels = rows_bottom_up(indices, width, height)
    header_size = 14 + 40 + 1024
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835,
                       256, 256)
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    with open(path, "wb") as f:
        f.write(file_header + info + palette_bytes(palette) + pixels)


def and_mask(opaque, size):
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(stride)
        for x in range(size):
            if not opaque[y * size + x]:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def write_ico(path, images):
    """images: list of (size, rgb list, opaque list)."""
    blobs = []
    for size, rgb, opaque in images:
        # Transparent pixels are black in the colour part, as the icon format expects.
        rgb = [p if o else (0, 0, 0) for p, o in zip(rgb, opaque)]
        palette, indices = quantize(rgb)
        xor = rows_bottom_up(indices, size, size)
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
        blobs.append((size, info + palette_bytes(palette) + xor + and_mask(opaque, size)))
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blob for _, blob in blobs))


# ---------------------------------------------------------------------------------------------
# Drawing helpers on a supersampled canvas of RGB floats.


def coverage(size, inside, samples=4):
    """Fraction of each pixel covered by the shape inside(x, y) (coordinates 0..1)."""
    cov = []
    for y in range(size):
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size
                    v = (y + (sy + 0.5) / samples) / size
                    hits += inside(u, v)
            cov.append(hits / (samples * samples))
    return cov


def crescent(u, v, cx, cy, r, shift):
    in_moon = (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    in_shadow = (u - cx - shift) ** 2 + (v - cy + shift * 0.45) ** 2 <= (r * 0.9) ** 2
    return in_moon and not in_shadow


def draw_wizard_picture(size=90):
    night_top, night_low = (10, 14, 52), (66, 36, 112)
    pixels = []
    for y in range(size):
        for x in range(size):
            pixels.append(mix(night_top, night_low, y / (size - 1)))

    # Faint glow around the moon, then the moon itself.
    cx, cy, r = 0.66, 0.3, 0.17
    for y in range(size):
        for x in range(size):
            d = math.hypot((x + 0.5) / size - cx, (y + 0.5) / size - cy)
            glow = max(0.0, 1.0 - d / 0.42) ** 2 * 0.45
            pixels[y * size + x] = mix(pixels[y * size + x], (150, 140, 200), glow)
    moon = coverage(size, lambda u, v: crescent(u, v, cx, cy, r, 0.075))
    for i, c in enumerate(moon):
        y = i // size
        shade = mix((255, 244, 196), (236, 204, 120), (y / size) / 0.5)
        pixels[i] = mix(pixels[i], shade, c)

    # Stars: fixed places, two sizes.
    stars = [(8, 9, 1), (20, 25, 0), (33, 7, 1), (45, 20, 0), (14, 42, 0), (27, 37, 1),
             (80, 52, 0), (85, 14, 0), (40, 47, 0), (6, 28, 0), (52, 6, 0), (70, 58, 0)]
    for sx, sy, big in stars:
        pixels[sy * size + sx] = (255, 255, 235)
        if big:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                i = (sy + dy) * size + sx + dx
                pixels[i] = mix(pixels[i], (255, 255, 235), 0.55)

    # The tapestry: a woven band of warp and weft threads over the bottom third.
    top = 62
    warp = [(196, 58, 74), (226, 168, 62), (64, 142, 150), (120, 82, 170)]
    weft = [(238, 222, 188), (90, 52, 120)]
    for y in range(top, size):
        for x in range(size):
            col, row = x // 4, (y - top) // 4
            over = (col + row) % 2 == 0  # plain weave: the warp is on top every other crossing
            inner_x, inner_y = x % 4, (y - top) % 4
            if over:
                base = warp[col % len(warp)]
                edge = inner_x in (0, 3)
            else:
                base = weft[row % len(weft)]
                edge = inner_y in (0, 3)
            colour = mix(base, (20, 12, 30), 0.35 if edge else 0.0)
            # The band fades in where it meets the sky.
            fade = min(1.0, (y - top + 1) / 5)
            pixels[y * size + x] = mix(pixels[y * size + x], colour, fade)
    return pixels


def draw_moon_icon(size):
    inside = coverage(size, lambda u, v: crescent(u, v, 0.47, 0.5, 0.42, 0.2))
    rgb, opaque = [], []
    for i, c in enumerate(inside):
        y = i // size
        rgb.append(mix((255, 240, 170), (224, 176, 64), y / size))
        opaque.append(c >= 0.5)
    return rgb, opaque


def draw_folder_icon(size, tiles):
    rgb = [(0, 0, 0)] * (size * size)
    opaque = [False] * (size * size)
    s = size / 16.0

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                rgb[y * size + x] = colour
                opaque[y * size + x] = True

    rect(1, 3, 7, 5, (168, 120, 24))      # the tab
    rect(1, 4, 15, 14, (168, 120, 24))    # the back and outline
    rect(2, 5, 14, 13, (248, 212, 96))    # the front
    rect(2, 5, 14, 6, (255, 236, 160))    # a lighter top edge
    if tiles:
        rect(4, 7, 7, 9, (56, 96, 200))
        rect(9, 7, 12, 9, (200, 64, 72))
        rect(4, 10, 7, 12, (64, 160, 96))
        rect(9, 10, 12, 12, (120, 82, 170))
    return rgb, opaque


def main():
    pixels = draw_wizard_picture()
    palette, indices = quantize(pixels)
    write_bmp(os.path.join(HERE, "wizard.bmp"), 90, 90, palette, indices)
    write_ico(os.path.join(HERE, "main.ico"),
              [(n,) + draw_moon_icon(n) for n in (16, 32)])
    write_ico(os.path.join(HERE, "folder.ico"), [(16,) + draw_folder_icon(16, False)])
    write_ico(os.path.join(HERE, "group.ico"), [(16,) + draw_folder_icon(16, True)])


if __name__ == "__main__":
    main()
