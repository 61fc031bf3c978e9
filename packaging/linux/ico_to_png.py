#!/usr/bin/env python3
"""Writes the largest 32-bit picture of an .ico file as a PNG (the icon of the
Linux desktop entry, made from the program's one icon file).
    ico_to_png.py <icon.ico> <output.png>"""
import struct
import sys
import zlib


def largest_picture(ico):
    _, kind, count = struct.unpack_from('<HHH', ico, 0)
    if kind != 1:
        raise ValueError('not an icon file')
    best = None
    for i in range(count):
        size, offset = struct.unpack_from('<II', ico, 6 + 16 * i + 8)
        header, width, height2, _, bits, compression = struct.unpack_from('<IiiHHI', ico, offset)
        height = height2 // 2  # the colour rows, then the AND mask's
        if bits != 32 or compression != 0 or width <= 0 or height <= 0:
            continue
        if best is None or width * height > best[0] * best[1]:
            best = (width, height, offset + header)
    if best is None:
        raise ValueError('no 32-bit picture in the icon file')
    return best


def main():
    source, output = sys.argv[1:3]
    ico = open(source, 'rb').read()
    width, height, pixels = largest_picture(ico)
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray(b'\0')  # filter: none
        start = pixels + y * width * 4
        for x in range(width):
            b, g, r, a = ico[start + 4 * x:start + 4 * x + 4]
            row += bytes((r, g, b, a))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9))
    png += chunk(b'IEND', b'')
    open(output, 'wb').write(png)


if __name__ == '__main__':
    main()
