"""Makes the three embedded font faces from Debian's free faces.

usage: build_faces.py OUTDIR

  MyriadPro_Bold_CVcoding.ttf     DejaVu Sans Bold (fonts-dejavu-core)
  MyriadPro_Regular_CVcoding.ttf  DejaVu Sans (fonts-dejavu-core)
  ARIALUNI.ttf                    Droid Sans Fallback (fonts-droid-fallback)
                                  with the Latin, Greek and Cyrillic letters
                                  of DejaVu Sans and the Hangul of
                                  NanumGothic (fonts-nanum) added

The narrow faces keep the characters of codings.tsv and carry three
character maps, in this order (FreeType numbers them as they lie in the file):
  0  FONT_SET_1, an 8-bit map (Macintosh platform, trimmed table, language 0)
  1  FONT_SET_2, an 8-bit map (Macintosh platform, trimmed table, language 1)
  2  Unicode (Windows platform, BMP), which FreeType selects by default
fontTools sorts the maps by platform, encoding and language when it saves;
the language numbers keep the two 8-bit maps in set order ahead of the
Unicode one. Kerning is kept as a legacy 'kern' table, the one FreeType's
FT_Get_Kerning reads. The result is checked after saving.

The wide face needs Latin for the English of language 26 and for the Latin
parts of every wide language's texts, and Hangul for Korean, which Droid
Sans Fallback lacks: the missing characters of codings.tsv are drawn from
DejaVu Sans and the Hangul syllables from NanumGothic, scaled to the
fallback face's em; the Latin kerning pairs are added as a 'kern' table.
"""
import os
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codings  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
NANUM = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"


def narrow_face(src, dst, rows):
    units = sorted(e.unit for e in rows)
    font = TTFont(src)
    opts = subset.Options()
    opts.legacy_kern = True
    opts.layout_features = []
    opts.drop_tables += ["GSUB", "GPOS", "GDEF", "MATH", "FFTM"]
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=units)
    sub.subset(font)

    best = font.getBestCmap()
    missing = [u for u in units if u not in best]
    if missing:
        raise SystemExit("%s lacks %s" % (src, " ".join("U+%04X" % u for u in missing)))

    maps = []
    for language, font_set in ((0, 1), (1, 2)):
        t = CmapSubtable.newSubtable(6)
        t.platformID, t.platEncID, t.language = 1, 0, language
        t.cmap = {code: best[u] for code, u in codings.charmap(font_set, rows).items()}
        maps.append(t)
    uni = CmapSubtable.newSubtable(4)
    uni.platformID, uni.platEncID, uni.language = 3, 1, 0
    uni.cmap = {u: best[u] for u in units}
    maps.append(uni)
    font["cmap"].tables = maps
    save(font, dst)
    check_narrow(dst, rows)


def check_narrow(path, rows):
    font = TTFont(path)
    tables = font["cmap"].tables
    kinds = [(t.platformID, t.platEncID, t.language) for t in tables]
    if kinds != [(1, 0, 0), (1, 0, 1), (3, 1, 0)]:
        raise SystemExit("%s: character maps in the wrong order: %s" % (path, kinds))
    for i, font_set in ((0, 1), (1, 2)):
        for code, u in codings.charmap(font_set, rows).items():
            if tables[i].cmap.get(code) != tables[2].cmap.get(u):
                raise SystemExit("%s: FONT_SET_%d code %02X is not U+%04X" % (path, font_set, code, u))
    if "kern" not in font or not font["kern"].kernTables[0].kernTable:
        raise SystemExit("%s: no kerning pairs" % path)


def add_glyphs(font, order, source, units, prefix):
    """Adds the characters of source that font lacks, scaled to font's em.
    Returns {source glyph name: new glyph name}."""
    scale = font["head"].unitsPerEm / source["head"].unitsPerEm
    have = font.getBestCmap()
    src_cmap = source.getBestCmap()
    src_glyphs = source.getGlyphSet()
    src_hmtx = source["hmtx"]
    glyf, hmtx = font["glyf"], font["hmtx"]
    vmtx = font["vmtx"] if "vmtx" in font else None
    em = font["head"].unitsPerEm
    unicode_maps = [t for t in font["cmap"].tables if t.isUnicode()]
    added = {}
    for unit in units:
        if unit in have:
            continue
        if unit not in src_cmap:
            raise SystemExit("no glyph for U+%04X in any source face" % unit)
        src_name = src_cmap[unit]
        name = added.get(src_name)
        if name is None:
            name = prefix + src_name
            # Accented letters are composites in their source: take them
            # apart, since their parts do not exist in the fallback face.
            outline = DecomposingRecordingPen(src_glyphs)
            src_glyphs[src_name].draw(outline)
            pen = TTGlyphPen(None)
            outline.replay(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
            glyph = pen.glyph()
            glyph.recalcBounds(glyf)
            glyf.glyphs[name] = glyph
            order.append(name)
            hmtx.metrics[name] = (round(src_hmtx[src_name][0] * scale), getattr(glyph, "xMin", 0))
            if vmtx is not None:
                vmtx.metrics[name] = (em, 0)
            added[src_name] = name
        for table in unicode_maps:
            table.cmap[unit] = name
    return added


def wide_face(dst, rows):
    font = TTFont(DROID, lazy=False)
    order = list(font.getGlyphOrder())
    latin = TTFont(DEJAVU + "DejaVuSans.ttf")
    hangul = TTFont(NANUM)
    scale = font["head"].unitsPerEm / latin["head"].unitsPerEm
    added = add_glyphs(font, order, latin, [e.unit for e in rows], "lat_")
    # Droid Sans Fallback holds only a handful of Hangul syllables: Korean
    # takes them all, and the compatibility letters, from NanumGothic.
    add_glyphs(font, order, hangul, list(range(0xAC00, 0xD7A4)) + list(range(0x3131, 0x318F)), "ko_")
    font.setGlyphOrder(order)
    font["glyf"].setGlyphOrder(order)

    pairs = {}
    for (left, right), value in latin["kern"].kernTables[0].kernTable.items():
        if left in added and right in added:
            v = round(value * scale)
            if v:
                pairs[(added[left], added[right])] = v
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.format, sub.coverage, sub.tupleIndex = 0, 0, 1, 0
    sub.kernTable = pairs
    kern.kernTables = [sub]
    font["kern"] = kern
    save(font, dst)


def save(font, dst):
    # The face keeps its source's time stamp: saving would write the time of
    # the build, and the same inputs would make different bytes.
    font.recalcTimestamp = False
    font.save(dst)


def main(out_dir):
    rows = codings.rows()
    os.makedirs(out_dir, exist_ok=True)
    narrow_face(DEJAVU + "DejaVuSans-Bold.ttf", os.path.join(out_dir, "MyriadPro_Bold_CVcoding.ttf"), rows)
    narrow_face(DEJAVU + "DejaVuSans.ttf", os.path.join(out_dir, "MyriadPro_Regular_CVcoding.ttf"), rows)
    wide_face(os.path.join(out_dir, "ARIALUNI.ttf"), rows)


if __name__ == "__main__":
    main(sys.argv[1])
