#!/usr/bin/env python3
"""Cuts a rectangle out of an X screen dump (XWD, 24/32 bits a pixel, as Xvfb -fbdir keeps
its screen) and writes it as PNG.  xwd-png.py SCREEN.xwd X Y WIDTH HEIGHT OUT.png"""
import struct
import sys
import zlib


def main():
    source, x, y, width, height, out = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
    data = open(source, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, screen_width, screen_height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        sys.exit(f'{source}: {bits_per_pixel} bits a pixel, 32 expected')
    width = min(width, screen_width - x)
    height = min(height, screen_height - y)
    start = header_size + ncolors * 12
    rows = bytearray()
    for row in range(y, y + height):
        line = data[start + row * bytes_per_line + x * 4:start + row * bytes_per_line + (x + width) * 4]
        rows.append(0)
        for i in range(0, len(line), 4):
            b, g, r = (line[i], line[i + 1], line[i + 2]) if byte_order == 0 else (line[i + 3], line[i + 2], line[i + 1])
            rows += bytes((r, g, b))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')
    open(out, 'wb').write(png)


main()
