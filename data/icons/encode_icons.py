#!/usr/bin/env python3
"""Turns the rendered icon pictures into the compiled-in icon formats.

    encode_icons.py header MANIFEST OUT_H
    encode_icons.py data MANIFEST PNGDIR OUT_CPP

MANIFEST (icons.tsv) names every icon with its kind and size; PNGDIR holds
one 8-bit RGB or RGBA PNG per icon, named after it. "header" writes the
header that declares the icons (from the manifest alone, so that CMake can
make it when it configures and every library sees it before it compiles);
"data" writes the source with one constant ICON per icon.

Kinds:
  image32          32-bit RGBA records, bottom row first (ICON_PNG_IMAGE32).
                   Fully transparent pixels are written as (0, 0, 0, 0), so
                   that no pixel reads as a run record; no run records are
                   written, since the turned puts need one record per pixel.
  image32_runs     as image32, but a row's repeated pixels become one record
                   and a run record (RUN_RED, count low, count high, 0); for
                   large pictures drawn unturned only (the start-up picture).
  rle              4-bit palette indices, nibble-coded (ICON_RLE_BUFFERS),
                   no mask; every pixel opaque.
  rle_transparent  as rle, with transparent index 1
                   (ICON_RLE_TRANSPARENT_COLOR); a pixel of opacity 0 takes
                   index 1, so no opaque pixel may have palette colour 1.

The 4-bit kinds take their colours from the icon palette (colour-table
slots 80-95 as the unit starts); every opaque pixel must be one of those 16
colours exactly (compared in 5-6-5).

Only the standard library is used (zlib for the PNG data). Errors name the
file and end the run with status 1, so the build stops.
"""

import struct
import sys
import zlib

# The icon palette as the unit starts (slots 80-95 of the colour table).
ICON_PALETTE = (0x0000, 0x4208, 0x8410, 0xA510, 0xFFFF, 0xF800, 0xE400, 0xE600,
                0xE708, 0x0300, 0x07E0, 0x0008, 0x2210, 0x0318, 0x6418, 0x8618)
TRANSPARENT_INDEX = 1
RUN_RED = 0x5A

KINDS = {
    'image32': 'ICON_PNG_IMAGE32',
    'image32_runs': 'ICON_PNG_IMAGE32',
    'rle': 'ICON_RLE_BUFFERS',
    'rle_transparent': 'ICON_RLE_TRANSPARENT_COLOR',
}


class IconError(Exception):
    pass


# ---------------------------------------------------------------- PNG reading

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Returns (width, height, rows) with rows top first, each a list of
    (r, g, b, a) tuples. Accepts 8-bit RGB and RGBA, not interlaced."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise IconError(f'{path}: not a PNG file')
    pos = 8
    header = None
    idat = bytearray()
    while True:
        if pos + 8 > len(data):
            raise IconError(f'{path}: ends before IEND')
        length, ctype = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise IconError(f'{path}: chunk {ctype!r} cut short')
        crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(ctype + body) & 0xFFFFFFFF != crc:
            raise IconError(f'{path}: chunk {ctype!r} has a bad CRC')
        pos += 12 + length
        if ctype == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif ctype == b'IDAT':
            idat += body
        elif ctype == b'IEND':
            break
    if header is None:
        raise IconError(f'{path}: no IHDR')
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise IconError(f'{path}: must be 8-bit RGB or RGBA without interlace '
                        f'(depth {depth}, colour type {colour}, interlace {interlace})')
    if width == 0 or height == 0:
        raise IconError(f'{path}: empty picture')
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as e:
        raise IconError(f'{path}: bad image data ({e})')
    if len(raw) != height * (stride + 1):
        raise IconError(f'{path}: image data holds {len(raw)} bytes, expected {height * (stride + 1)}')
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            upleft = prev[i - bpp] if i >= bpp else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = left
            elif kind == 2:
                pred = up
            elif kind == 3:
                pred = (left + up) // 2
            elif kind == 4:
                pred = _paeth(left, up, upleft)
            else:
                raise IconError(f'{path}: row {y} has unknown filter {kind}')
            line[i] = (line[i] + pred) & 0xFF
        prev = line
        if bpp == 4:
            rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        else:
            rows.append([tuple(line[x * 3:x * 3 + 3]) + (255,) for x in range(width)])
    return width, height, rows


# ------------------------------------------------------------------ encoding

def rgb565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def encode_image32(rows):
    """RGBA records, bottom row first; transparent pixels as zeros."""
    out = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            out += bytes((0, 0, 0, 0)) if a == 0 else bytes((r, g, b, a))
    return bytes(out)


def encode_image32_runs(rows):
    """As encode_image32, each run of equal pixels within a row written as
    its first record and one run record for the rest (at most 65535)."""
    out = bytearray()
    for row in reversed(rows):
        x = 0
        while x < len(row):
            px = (0, 0, 0, 0) if row[x][3] == 0 else row[x]
            n = 1
            while x + n < len(row) and n < 65536:
                nxt = (0, 0, 0, 0) if row[x + n][3] == 0 else row[x + n]
                if nxt != px:
                    break
                n += 1
            out += bytes(px)
            if n > 1:
                out += bytes((RUN_RED, (n - 1) & 0xFF, (n - 1) >> 8, 0))
            x += n
    return bytes(out)


def palette_indices(path, rows, transparent):
    """Palette indices, top row first, rows running on."""
    lookup = {c: i for i, c in reversed(list(enumerate(ICON_PALETTE)))}
    out = []
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            if a == 0 and transparent:
                out.append(TRANSPARENT_INDEX)
                continue
            if a != 255:
                raise IconError(f'{path}: pixel ({x}, {y}) is translucent (opacity {a}); '
                                'the 4-bit kinds draw every pixel opaque or not at all')
            c = rgb565(r, g, b)
            if c not in lookup:
                raise IconError(f'{path}: pixel ({x}, {y}) colour #{r:02X}{g:02X}{b:02X} '
                                'is not one of the icon palette')
            index = lookup[c]
            if transparent and index == TRANSPARENT_INDEX:
                raise IconError(f'{path}: pixel ({x}, {y}) has the colour of the transparent index')
            out.append(index)
    return out


def nibble_code(values):
    """Nibble run-length coding of 4-bit values: the least frequent value
    (the lowest among equals) is the marker and the first nibble; a run of
    4 to 128 is marker, count - 1 (one nibble up to 7, else 8 + count / 16
    and count % 16), value; the marker itself is marker, run - 1. Unlike the
    unit's checker this never gives up when the code is not shorter: the
    icon's kind is fixed."""
    counts = [0] * 16
    for v in values:
        counts[v] += 1
    marker = min(range(16), key=lambda v: (counts[v], v))
    nibbles = [marker]
    i = 0
    while i < len(values):
        v = values[i]
        run = 1
        while i + run < len(values) and values[i + run] == v and run < 128:
            run += 1
        if run >= 4:
            count = run - 1
            nibbles.append(marker)
            if count <= 7:
                nibbles.append(count)
            else:
                nibbles += [8 + count // 16, count % 16]
            nibbles.append(v)
        elif v == marker:
            nibbles += [marker, run - 1]
        else:
            nibbles += [v] * run
        i += run
    if len(nibbles) % 2:
        nibbles.append(0)
    return bytes(nibbles[k] << 4 | nibbles[k + 1] for k in range(0, len(nibbles), 2))


def nibble_decode(data, count):
    """The unit's decoder, used to check every coded icon."""
    def nibbles():
        for byte in data:
            yield byte >> 4
            yield byte & 15
    it = nibbles()
    marker = next(it)
    out = []
    while len(out) < count:
        v = next(it)
        if v != marker:
            out.append(v)
            continue
        c = next(it)
        n = (c - 8) * 16 + next(it) if c >= 8 else c
        if n < 3:
            out += [marker] * (n + 1)
        else:
            out += [next(it)] * (n + 1)
    return out


# ------------------------------------------------------------------ manifest

def read_manifest(path):
    icons = []
    seen = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 3:
                raise IconError(f'{path}:{number}: expected "name kind WIDTHxHEIGHT"')
            name, kind, size = fields
            if not name.isidentifier():
                raise IconError(f'{path}:{number}: "{name}" is not a C++ name')
            if name in seen:
                raise IconError(f'{path}:{number}: "{name}" listed twice')
            if kind not in KINDS:
                raise IconError(f'{path}:{number}: unknown kind "{kind}" ({", ".join(KINDS)})')
            try:
                w, h = (int(v) for v in size.lower().split('x'))
            except ValueError:
                raise IconError(f'{path}:{number}: size "{size}" is not WIDTHxHEIGHT')
            seen.add(name)
            icons.append((name, kind, w, h))
    return icons


def c_bytes(data):
    lines = []
    for k in range(0, len(data), 16):
        lines.append('    ' + ', '.join(f'0x{b:02X}' for b in data[k:k + 16]) + ',')
    return '\n'.join(lines)


def write_lines(path, lines, keep_unchanged):
    """The header is written only when it changes, so that configuring again
    rebuilds nothing; the data file is a build output and always written."""
    text = '\n'.join(lines)
    if keep_unchanged:
        try:
            with open(path, encoding='utf-8') as f:
                if f.read() == text:
                    return
        except OSError:
            pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def write_header(manifest, out_h):
    hdr = ['// Generated by data/icons/encode_icons.py from data/icons/icons.tsv; do not edit.',
           '// The compiled-in icons, drawn with G_ICON_vPut (see data/icons/README.md).',
           '#pragma once', '', '#include "graphics/g_icon.h"', '',
           '// Every icon by its name, in the order of the manifest (for tests and tools).',
           'typedef struct {', '  const char* zName;  // the icon\'s name',
           '  const ICON* pIcon;  // the icon', '} ICON_DATA_ENTRY;', '',
           'extern const ICON_DATA_ENTRY ICON_DATA_aRegistry[];',
           'extern const U32 ICON_DATA_u32Count;', '']
    for name, kind, w, h in read_manifest(manifest):
        hdr.append(f'extern const ICON {name};  // {w} x {h}, {kind}')
    hdr.append('')
    write_lines(out_h, hdr, True)


def write_data(manifest, pngdir, out_cpp):
    arrays = []
    objects = []
    for name, kind, w, h in read_manifest(manifest):
        path = f'{pngdir}/{name}.png'
        try:
            pw, ph, rows = read_png(path)
        except OSError as e:
            raise IconError(f'{path}: {e.strerror}')
        if (pw, ph) != (w, h):
            raise IconError(f'{path}: {pw} x {ph} pixels, the manifest fixes {w} x {h}')
        if kind == 'image32':
            data = encode_image32(rows)
            mask = 'nullptr'
        elif kind == 'image32_runs':
            data = encode_image32_runs(rows)
            mask = 'nullptr'
        else:
            values = palette_indices(path, rows, kind == 'rle_transparent')
            data = nibble_code(values)
            if nibble_decode(data, len(values)) != values:
                raise IconError(f'{path}: the coded data does not decode to the picture')
            mask = '&s_u8TransparentIndex' if kind == 'rle_transparent' else 'nullptr'
        arrays.append(f'// {name}: {w} x {h}, {kind}\n'
                      f'alignas(4) const U8 s_au8_{name}[] = {{\n{c_bytes(data)}\n}};\n')
        objects.append((name, kind, w, h, mask))

    cpp = ['// Generated by data/icons/encode_icons.py from data/icons; do not edit.',
           '#include "graphics/icon_data.h"', '', 'namespace {', '']
    # The transparent index only when an icon points at it: an unused
    # constant is a warning.
    if any(kind == 'rle_transparent' for _, kind, *_ in objects):
        cpp += [f'const U8 s_u8TransparentIndex = {TRANSPARENT_INDEX};', '']
    cpp += arrays
    cpp.append('}  // namespace\n')
    for name, kind, w, h, mask in objects:
        cpp.append(f'const ICON {name} = {{s_au8_{name}, {mask}, {w}, {h}, {KINDS[kind]}}};')
    cpp.append('')
    cpp.append('const ICON_DATA_ENTRY ICON_DATA_aRegistry[] = {')
    for name, *_ in objects:
        cpp.append(f'    {{"{name}", &{name}}},')
    cpp.append('};')
    cpp.append(f'const U32 ICON_DATA_u32Count = {len(objects)};')
    cpp.append('')
    write_lines(out_cpp, cpp, False)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == 'header':
            write_header(argv[2], argv[3])
        elif len(argv) == 5 and argv[1] == 'data':
            write_data(argv[2], argv[3], argv[4])
        else:
            sys.stderr.write(__doc__)
            return 2
    except IconError as e:
        sys.stderr.write(f'encode_icons: {e}\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
