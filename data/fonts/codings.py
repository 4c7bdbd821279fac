"""The system's two 8-bit codings, read from codings.tsv beside this file.

Used by the font build step (the narrow faces' 8-bit character maps), by the
generator of Unicode_Table_Hex and by whatever encodes the language texts:

    import codings
    codings.encode("Tiefe", 1)      # bytes in FONT_SET_1
    codings.encode("Глубина", 2)    # bytes in FONT_SET_2
"""
import os

TSV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "codings.tsv")


class Entry:
    __slots__ = ("unit", "codes", "kind")

    def __init__(self, unit, codes, kind):
        self.unit = unit      # UTF-16 unit
        self.codes = codes    # (FONT_SET_1 code or None, FONT_SET_2 code or None)
        self.kind = kind      # "row" or "alias"


def load(path=TSV):
    entries = []
    seen = set()
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        if not line.strip() or line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        if len(f) < 4 or f[3] not in ("row", "alias"):
            raise ValueError("%s:%d: bad line" % (path, n))
        unit = int(f[0], 16)
        if unit in seen or not 0 < unit < 0x10000:
            raise ValueError("%s:%d: unit %04X repeated or out of range" % (path, n, unit))
        seen.add(unit)
        codes = tuple(None if c == "-" else int(c, 16) for c in f[1:3])
        for c in codes:
            if c is not None and (c in (0, 0x09, 0x0A, 0x0D) or c > 0xFF):
                raise ValueError("%s:%d: code %02X not allowed" % (path, n, c))
        entries.append(Entry(unit, codes, f[3]))
    rows = [e for e in entries if e.kind == "row"]
    for s in (0, 1):
        used = {}
        for e in rows:
            c = e.codes[s]
            if c is not None and c in used:
                raise ValueError("FONT_SET_%d code %02X given to %04X and %04X"
                                 % (s + 1, c, used[c], e.unit))
            if c is not None:
                used[c] = e.unit
    return entries


def rows(entries=None):
    return [e for e in (entries or load()) if e.kind == "row"]


def charmap(font_set, entries=None):
    """code -> UTF-16 unit of the character that code shows in the set (1 or 2)."""
    return {e.codes[font_set - 1]: e.unit for e in rows(entries)
            if e.codes[font_set - 1] is not None}


# The tables of the codings in codings.tsv, made on first use: the text
# generator encodes every text of every language, and reading the file for
# each would be most of its time.
_tables = {}


def encode(text, font_set, entries=None):
    """A text in the given set (1 or 2) as bytes, without the ending zero."""
    if entries:
        table = {e.unit: e.codes[font_set - 1] for e in entries}
    else:
        table = _tables.get(font_set)
        if table is None:
            table = _tables[font_set] = {e.unit: e.codes[font_set - 1] for e in load()}
    out = bytearray()
    for ch in text:
        code = table.get(ord(ch))
        if code is None:
            raise ValueError("%r (U+%04X) has no code in FONT_SET_%d" % (ch, ord(ch), font_set))
        out.append(code)
    return bytes(out)
