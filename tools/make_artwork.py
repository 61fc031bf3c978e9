#!/usr/bin/env python3
"""Generates the program's own picture assets (checked in; run again after a
change here):

  app/images/icon_tip_logo.png                  the service screen's logo
  app/images/icon_common_dialog_background.png  the pages' quiet background
  host/windows/resources/app_icon.ico           the window and file icon

The mark: a rounded square in the brand blue with white barcode bars above
a row of key caps -- barcode in, keys out. Pure Python, no dependencies.
"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BRAND = (0x3C, 0x82, 0xFE)


def rounded_rect_coverage(px, py, x0, y0, x1, y1, r):
    """1 inside the rounded rectangle, 0 outside (point sample)."""
    if px < x0 or px >= x1 or py < y0 or py >= y1:
        return 0.0
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return 1.0 if (px - cx) ** 2 + (py - cy) ** 2 <= r * r else 0.0


def mark_shapes():
    """The mark in a unit square: (shape, colour) pairs, painted in order."""
    shapes = [(("rrect", 0.0, 0.0, 1.0, 1.0, 0.22), BRAND + (255,))]
    # Barcode bars of varying widths.
    x = 0.2
    for w in [0.035, 0.02, 0.05, 0.02, 0.035, 0.05, 0.02, 0.035, 0.02, 0.05, 0.035]:
        shapes.append((("rect", x, 0.2, x + w, 0.52), (255, 255, 255, 255)))
        x += w + 0.022
    # Key caps.
    for k in range(4):
        kx = 0.2 + k * 0.155
        shapes.append((("rrect", kx, 0.62, kx + 0.13, 0.78, 0.03), (255, 255, 255, 235)))
    return shapes


def render_mark(size, supersample=4):
    shapes = mark_shapes()
    pixels = bytearray(size * size * 4)
    n = supersample
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(n):
                for sx in range(n):
                    u = (x + (sx + 0.5) / n) / size
                    v = (y + (sy + 0.5) / n) / size
                    r = g = b = a = 0.0
                    for shape, colour in shapes:
                        if shape[0] == "rect":
                            cov = 1.0 if shape[1] <= u < shape[3] and shape[2] <= v < shape[4] else 0.0
                        else:
                            cov = rounded_rect_coverage(u, v, *shape[1:])
                        if cov:
                            ca = colour[3] / 255.0 * cov
                            r = colour[0] * ca + r * (1 - ca)
                            g = colour[1] * ca + g * (1 - ca)
                            b = colour[2] * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            a = acc[3] / (n * n)
            i = (y * size + x) * 4
            if a > 0:
                pixels[i:i + 4] = bytes([round(acc[0] / (n * n) / a), round(acc[1] / (n * n) / a),
                                         round(acc[2] / (n * n) / a), round(a * 255)])
    return pixels


def render_background(width, height):
    """A very light vertical wash with two soft blue circles in the corners."""
    pixels = bytearray(width * height * 4)
    for y in range(height):
        t = y / (height - 1)
        base = (248 - 6 * t, 250 - 4 * t, 255)
        for x in range(width):
            r, g, b = base
            for cx, cy, rad, strength in ((0.0, 0.0, 0.45, 0.10), (1.0, 1.0, 0.5, 0.08)):
                dx = x / width - cx
                dy = (y / height - cy) * height / width
                d = (dx * dx + dy * dy) ** 0.5
                if d < rad:
                    k = strength * (1 - d / rad) ** 2
                    r = r * (1 - k) + BRAND[0] * k
                    g = g * (1 - k) + BRAND[1] * k
                    b = b * (1 - k) + BRAND[2] * k
            i = (y * width + x) * 4
            pixels[i:i + 4] = bytes([round(r), round(g), round(b), 255])
    return pixels


def write_png(path, width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_ico(path, size, rgba):
    """One 32-bit image stored as a DIB with its AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            row += bytes([b, g, r, a])
        rows.append(bytes(row))
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = b"".join(
        bytes(
            sum((1 << (7 - bit)) for bit in range(8)
                if x * 8 + bit < size and rgba[(y * size + x * 8 + bit) * 4 + 3] == 0)
            for x in range(mask_row_bytes))
        for y in range(size - 1, -1, -1))
    image = header + b"".join(rows) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", 0 if size >= 256 else size, 0 if size >= 256 else size, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)
    return len(image)


def main():
    logo = 272
    write_png(os.path.join(ROOT, "app/images/icon_tip_logo.png"), logo, logo, render_mark(logo))
    bw, bh = 729, 540
    write_png(os.path.join(ROOT, "app/images/icon_common_dialog_background.png"), bw, bh, render_background(bw, bh))
    icon = 128
    size = write_ico(os.path.join(ROOT, "host/windows/resources/app_icon.ico"), icon, render_mark(icon))
    print(f"icon image: {size} bytes")


if __name__ == "__main__":
    main()
