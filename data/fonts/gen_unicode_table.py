"""Writes the C++ source of Unicode_Table_Hex from codings.tsv.

usage: gen_unicode_table.py OUTPUT.cpp
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codings  # noqa: E402


def main(out_path):
    rows = codings.rows()
    lines = [
        "// Generated from data/fonts/codings.tsv by data/fonts/gen_unicode_table.py.",
        '#include "graphics/u_unicode_table.h"',
        "",
        "const UNICODE_TABLE_ENTRY Unicode_Table_Hex[UNICODE_TABLE_ROWS] = {",
    ]
    for e in rows:
        c1, c2 = (0 if c is None else c for c in e.codes)
        lines.append("    {0x%04X, {0x%02X, 0x%02X}}," % (e.unit, c1, c2))
    lines.append("};")
    lines.append("static_assert(sizeof(Unicode_Table_Hex) / sizeof(Unicode_Table_Hex[0]) == %d);"
                 % len(rows))
    text = "\n".join(lines) + "\n"
    # Leave an unchanged file alone so that nothing rebuilds needlessly.
    if os.path.exists(out_path) and open(out_path).read() == text:
        return
    with open(out_path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1])
