#!/usr/bin/env python3
"""Renders the demonstration photos: each svg/NAME.svg becomes png/NAME.PNG,
800 x 480, 8-bit RGB (transparent parts over black), every row stored with
filter 0 or 1 (whichever is smaller), as the unit's image loader reads them.

    data/posphoto/render.py [NAME...]     (all photos without names)

Needs rsvg-convert (Debian package librsvg2-bin). The build does not run
this: run it after editing a source and commit both files."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'icons'))
from encode_icons import read_png  # noqa: E402

WIDTH, HEIGHT = 800, 480


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


def encode(rows):
    raw = bytearray()
    for row in rows:
        line = bytearray()
        for r, g, b, a in row:
            line += bytes((r * a // 255, g * a // 255, b * a // 255))
        sub = bytearray(len(line))
        for i in range(len(line)):
            sub[i] = (line[i] - (line[i - 3] if i >= 3 else 0)) & 0xFF
        cost = lambda data: sum(v if v < 128 else 256 - v for v in data)
        if cost(sub) < cost(line):
            raw += b'\x01' + sub
        else:
            raw += b'\x00' + line
    header = struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            chunk(b'IEND', b''))


def main(argv):
    names = argv[1:] or sorted(f[:-4] for f in os.listdir(os.path.join(HERE, 'svg')) if f.endswith('.svg'))
    os.makedirs(os.path.join(HERE, 'png'), exist_ok=True)
    for name in names:
        with tempfile.TemporaryDirectory() as tmp:
            drawn = os.path.join(tmp, 'drawn.png')
            subprocess.run(['rsvg-convert', '-w', str(WIDTH), '-h', str(HEIGHT),
                            os.path.join(HERE, 'svg', name + '.svg'), '-o', drawn], check=True)
            width, height, rows = read_png(drawn)
        if (width, height) != (WIDTH, HEIGHT):
            raise SystemExit('%s: drawn %d x %d' % (name, width, height))
        out = os.path.join(HERE, 'png', name.upper() + '.PNG')
        with open(out, 'wb') as f:
            f.write(encode(rows))
        print(out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
