#!/usr/bin/env python3
"""Writes a sheet of icons for a person to look at:

    preview.py OUT.png [NAME...]        (all icons of the manifest without names)

Each icon is shown enlarged 6 times on the menus' dark grey (slot 237), on
black and on white, blended in 5-6-5 as the unit draws it."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from encode_icons import read_manifest, read_png  # noqa: E402

SCALE = 6
BACKGROUNDS = ((0x5A, 0x59, 0x5A), (0, 0, 0), (255, 255, 255))


def blend(px, bg):
    r, g, b, a = px
    out = []
    for s, d, bits in ((r, bg[0], 5), (g, bg[1], 6), (b, bg[2], 5)):
        s5, d5 = s >> (8 - bits), d >> (8 - bits)
        v = (a * s5 + (255 - a) * d5) // 255
        out.append((v << (8 - bits)) | (v >> (2 * bits - 8)))
    return tuple(out)


def write_png(path, width, height, rows):
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    names = argv[2:] or [n for n, *_ in read_manifest(os.path.join(here, 'icons.tsv'))]
    pictures = [read_png(os.path.join(here, 'png', n + '.png')) for n in names]
    gap = 8
    cell_w = max(w for w, _, _ in pictures) * SCALE + gap
    width = cell_w * len(BACKGROUNDS) + gap
    height = sum(h * SCALE + gap for _, h, _ in pictures) + gap
    sheet = [[(128, 128, 128)] * width for _ in range(height)]
    y0 = gap
    for w, h, rows in pictures:
        for k, bg in enumerate(BACKGROUNDS):
            x0 = gap + k * cell_w
            for y in range(h):
                for x in range(w):
                    c = blend(rows[y][x], bg)
                    for dy in range(SCALE):
                        line = sheet[y0 + y * SCALE + dy]
                        for dx in range(SCALE):
                            line[x0 + x * SCALE + dx] = c
        y0 += h * SCALE + gap
    write_png(argv[1], width, height, sheet)
    return 0


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv))
