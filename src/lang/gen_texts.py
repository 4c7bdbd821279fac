"""Writes the language text tables from the language sources.

usage: gen_texts.py SOURCES_DIR CODINGS_DIR OUTPUT.h OUTPUT.cpp

SOURCES_DIR holds one source per language (LANGUAGE_FILES below). A source
has one text per line:

    Identifier "text"

the identifier (a C++ name), blanks, then the text between the first and the
last double quote of the line, taken as it stands (no escapes: a backslash
followed by "n" stays those two characters, the explicit line break of the
wrapping routine). Lines that are blank or start with '#' are comments.
The English source names every text; another language's source holds only
the texts translated into it, and every text it lacks is filled from the
English one.

Languages 0-21 are encoded in the language's 8-bit coding (codings.py,
FONT_SET_1 or FONT_SET_2), languages 22-26 as UTF-16 big-endian. English
texts hold only Latin-1 characters: the running system widens English by
mapping each byte b to the unit 0x00, b, which shows the right character
only for those. Any error names the source file and line and fails the
build.
"""
import os
import re
import sys

# The 27 languages in LANGUAGE order: source file and 8-bit coding (0 wide).
LANGUAGE_FILES = [
    ("english.txt", 1),
    ("danish.txt", 1),
    ("dutch.txt", 1),
    ("finnish.txt", 1),
    ("french.txt", 1),
    ("german.txt", 1),
    ("greek.txt", 1),
    ("hungarian.txt", 1),
    ("italian.txt", 1),
    ("norwegian.txt", 1),
    ("polish.txt", 1),
    ("portuguese.txt", 1),
    ("spanish.txt", 1),
    ("swedish.txt", 1),
    ("czech.txt", 1),
    ("croatian.txt", 2),
    ("russian.txt", 2),
    ("bulgarian.txt", 2),
    ("estonian.txt", 1),
    ("latvian.txt", 1),
    ("lithuanian.txt", 1),
    ("turkish.txt", 1),
    ("japanese.txt", 0),
    ("korean.txt", 0),
    ("chinese_simplified.txt", 0),
    ("chinese_traditional.txt", 0),
    ("english_unicode.txt", 0),
]

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
LINE = re.compile(r'([^\s"]+)[ \t]+"(.*)"[ \t]*\Z')
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
    "class", "const", "constexpr", "continue", "default", "delete", "do", "double", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
    "operator", "or", "private", "protected", "public", "register", "return", "short",
    "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while", "xor",
}


class SourceError(Exception):
    pass


def parse(path):
    """[(identifier, text, line number)] of one source, in source order."""
    name = path
    try:
        raw = open(path, "rb").read()
    except OSError as e:
        raise SourceError("%s: cannot read: %s" % (path, e.strerror))
    try:
        content = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        line = raw[:e.start].count(b"\n") + 1
        raise SourceError("%s:%d: not UTF-8 text" % (name, line))
    texts = []
    seen = {}
    for n, line in enumerate(content.split("\n"), 1):
        line = line.rstrip("\r")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = LINE.match(line)
        if not m:
            raise SourceError('%s:%d: expected: Identifier "text"' % (name, n))
        ident, text = m.group(1), m.group(2)
        if not IDENTIFIER.match(ident) or ident in CPP_KEYWORDS:
            raise SourceError("%s:%d: %r is not a usable identifier" % (name, n, ident))
        if ident in seen:
            raise SourceError("%s:%d: %s repeats the text of line %d" % (name, n, ident, seen[ident]))
        if text == "":
            raise SourceError("%s:%d: %s has an empty text" % (name, n, ident))
        for ch in text:
            if ord(ch) < 0x20 or ord(ch) == 0x7F:
                raise SourceError("%s:%d: %s holds the control character U+%04X"
                                  % (name, n, ident, ord(ch)))
        seen[ident] = n
        texts.append((ident, text, n))
    return texts


def utf16be(text):
    return text.encode("utf-16-be") + b"\0\0"


def narrow(codings, text, font_set, where):
    try:
        return codings.encode(text, font_set) + b"\0"
    except ValueError:
        for ch in text:
            try:
                codings.encode(ch, font_set)
            except ValueError:
                raise SourceError("%s: %r (U+%04X) has no code in FONT_SET_%d"
                                  % (where, ch, ord(ch), font_set))
        raise


def build(sources_dir, codings):
    """{identifier: [27 byte strings]} in English order, or SourceError."""
    sources = [parse(os.path.join(sources_dir, f)) for f, _ in LANGUAGE_FILES]
    english = sources[0]
    paths = [os.path.join(sources_dir, f) for f, _ in LANGUAGE_FILES]
    english_file = paths[0]
    tables = {}
    for ident, text, n in english:
        where = "%s:%d" % (english_file, n)
        for ch in text:
            if ord(ch) > 0xFF:
                raise SourceError("%s: %r (U+%04X) is not a Latin-1 character; English "
                                  "texts are widened byte by byte" % (where, ch, ord(ch)))
        entries = []
        codes = {}
        for language, (_, font_set) in enumerate(LANGUAGE_FILES):
            if font_set:
                if font_set not in codes:
                    # A character the coding lacks is an error only where the
                    # language's own source gives no text of its own.
                    try:
                        codes[font_set] = narrow(codings, text, font_set, where)
                    except SourceError as e:
                        codes[font_set] = e
                entries.append(codes[font_set])
            else:
                one = narrow(codings, text, 1, where)[:-1]
                entries.append(b"".join(b"\0" + bytes([b]) for b in one) + b"\0\0")
        tables[ident] = entries
    for language, (_, font_set) in enumerate(LANGUAGE_FILES[1:], 1):
        for ident, text, n in sources[language]:
            where = "%s:%d" % (paths[language], n)
            if ident not in tables:
                raise SourceError("%s: %s is not a text of %s" % (where, ident, english_file))
            if font_set:
                tables[ident][language] = narrow(codings, text, font_set, where)
            else:
                if any(0xD800 <= ord(ch) < 0xE000 for ch in text):
                    raise SourceError("%s: %s holds a lone surrogate" % (where, ident))
                tables[ident][language] = utf16be(text)
    for ident, entries in tables.items():
        for entry in entries:
            if isinstance(entry, SourceError):
                raise entry
    return tables


def c_literal(data):
    """A C++ string literal of the bytes (its own ending zero not included)."""
    out = []
    for b in data:
        if b in (0x22, 0x5C, 0x3F):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def write_if_changed(path, text):
    # Leave an unchanged file alone so that nothing rebuilds needlessly.
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def header(tables):
    lines = [
        "// Generated from src/lang/texts/*.txt by src/lang/gen_texts.py.",
        "#pragma once",
        "",
        "#include <cstddef>",
        "",
        '#include "lang/language.h"',
        "",
    ]
    lines += ["extern LANGUAGE_TEXT_TABLE %s;" % ident for ident in tables]
    lines += [
        "",
        "// Every table with its identifier, in the English source's order.",
        "struct LANG_TEXT_ENTRY {",
        "  const char* zIdentifier;  // the table's name",
        "  LANGUAGE_TEXT pTable;     // the table",
        "};",
        "constexpr std::size_t LANG_TEXT_COUNT = %d;" % len(tables),
        "extern const LANG_TEXT_ENTRY LANG_TEXT_aAll[LANG_TEXT_COUNT];",
        "// The 8-bit coding of each language's texts: 1 or 2 (FONT_SET_1,",
        "// FONT_SET_2), 0 for the UTF-16 languages.",
        "extern const unsigned char LANG_TEXT_aFontSet[NUMBER_OF_LANGUAGES];",
        "",
    ]
    return "\n".join(lines)


def source(tables):
    lines = [
        "// Generated from src/lang/texts/*.txt by src/lang/gen_texts.py.",
        '#include "lang/lang_texts.h"',
        "",
        "namespace {",
    ]
    names = {}
    for i, (ident, entries) in enumerate(tables.items()):
        for data in dict.fromkeys(entries):
            name = "s_zText%d_%d" % (i, len(names))
            names[(ident, data)] = name
            lines.append("constexpr char %s[] = %s;" % (name, c_literal(data[:-1])))
    lines += ["}  // namespace", ""]
    for ident, entries in tables.items():
        lines.append("LANGUAGE_TEXT_TABLE %s = {%s};"
                     % (ident, ", ".join(names[(ident, d)] for d in entries)))
    lines += ["", "const LANG_TEXT_ENTRY LANG_TEXT_aAll[LANG_TEXT_COUNT] = {"]
    lines += ['    {"%s", %s},' % (ident, ident) for ident in tables]
    lines += ["};", "", "const unsigned char LANG_TEXT_aFontSet[NUMBER_OF_LANGUAGES] = {"]
    lines.append("    " + ", ".join(str(s) for _, s in LANGUAGE_FILES) + ",")
    lines += ["};", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    sources_dir, codings_dir, out_h, out_cpp = argv[1:]
    sys.path.insert(0, codings_dir)
    import codings  # noqa: E402
    try:
        tables = build(sources_dir, codings)
    except SourceError as e:
        sys.stderr.write("gen_texts: %s\n" % e)
        return 1
    write_if_changed(out_h, header(tables))
    write_if_changed(out_cpp, source(tables))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
