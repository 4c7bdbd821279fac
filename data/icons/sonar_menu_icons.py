#!/usr/bin/env python3
"""Draws the sonar menus' icons as SVG sources (svg/<name>.svg):

    sonar_menu_icons.py      (writes every source; then render.sh NAME...)

The X-press items of the sonar views (30 x 30): Sens_icon, a white echo
fan spreading from an amber transducer; CSpd_icon, amber columns scrolling
left under a white arrow; sonarcolorpalette_icon, an amber painter's
palette with three paint dots; Bottomlock_icon, the amber bottom contour
under a white padlock; UpDepthRange_icon and LDepRange_icon, a white arrow
up to the surface line or down to the amber bottom.

The fish alarm's choices (64 x 24): Off_icon, a fish crossed out;
LRMSfish_icon, LRMfish_icon and LRfish_icon, the fish sizes that sound the
alarm (large, medium, small), largest first.

The palette choices (64 x 24): TwoD_Palette_Thumbnail_k shows, in the
palette of the k-th choice, a small sonar picture (the no-echo background,
a fish arch and the bottom, strongest at its top edge);
Flasher_Palette_Thumbnail_1 to _3 show an arc of the flasher ring in the
three bands of each flasher palette on black. The palettes are read from
the sonar history's source, so a changed palette only needs a new render.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "src", "sonarview", "t_n_history_beams.cpp")

INK = "#3A2A06"
WHITE = "#FFFFFF"
AMBER = """<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFD878"/><stop offset="1" stop-color="#F29E00"/></linearGradient>"""

# The value each 2-D palette choice stores ("SSPL"), by choice.
TWO_D_VALUES = [1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 7, 14, 6, 13, 15, 16, 17, 18, 19]
FLASHER_VALUES = [20, 21, 22]


def svg(w, h, comment, body, shadow=True):
    out = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
           f'  <!-- {comment} -->\n  <defs>{AMBER}</defs>\n')
    if shadow:
        dark = re.sub(r'(fill|stroke)="(?!none)[^"]*"', r'\1="#000"', body)
        out += f'  <g transform="translate(0.8 1)" opacity="0.45">{dark}</g>\n'
    return out + f"  {body}\n</svg>\n"


def rgb(c565):
    r = (c565 >> 11) & 0x1F
    g = (c565 >> 5) & 0x3F
    b = c565 & 0x1F
    return f"#{(r * 255 + 15) // 31:02X}{(g * 255 + 31) // 63:02X}{(b * 255 + 15) // 31:02X}"


def palettes():
    """Every palette of the source by its "SSPL" value."""
    text = open(SOURCE).read()
    tables = {}
    for m in re.finditer(r"constexpr PALETTE (\w+) = \{([^}]*)\};", text):
        tables[m.group(1)] = [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", m.group(2))]
    for m in re.finditer(r"constexpr PALETTE (\w+) = onBlack\((\w+)\);", text):
        tables[m.group(1)] = [0] + tables[m.group(2)][1:]
    order = re.search(r"s_apPalettes\[\] = \{(.*?)\};", text, re.S).group(1)
    return [tables[n] for n in re.findall(r"&(\w+)", order)]


# --- X-press item icons (30 x 30) ------------------------------------------------


def line(d, width=2.0, colour=WHITE, rim=INK):
    return (f'<path d="{d}" fill="none" stroke="{rim}" stroke-width="{width + 2}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


def bottom_contour(y):
    return (f'<path d="M2.5 {y + 3} Q8 {y - 2} 14 {y + 1} T27.5 {y - 1} V27.5 H2.5 Z" fill="url(#amber)" '
            f'stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>')


def sensitivity():
    fan = ""
    for r in (7, 12, 17):
        fan += line(f"M{15 - r * 0.7:.1f} {6 + r * 0.75:.1f} A{r} {r} 0 0 0 {15 + r * 0.7:.1f} {6 + r * 0.75:.1f}",
                    1.6)
    return (f'<rect x="10.5" y="2.5" width="9" height="5" rx="1.5" fill="url(#amber)" stroke="{INK}" '
            f'stroke-width="1.2"/>' + fan)


def chart_speed():
    cols = ""
    for i, h in enumerate((6, 10, 8, 13, 9)):
        cols += (f'<rect x="{3.5 + i * 5}" y="{27.5 - h}" width="3.5" height="{h}" fill="url(#amber)" '
                 f'stroke="{INK}" stroke-width="1"/>')
    return cols + line("M25 8.5 H6 M11 4 L6 8.5 L11 13", 2.0)


def palette_icon():
    blob = ("M15 3.5 C22.5 3.5 27.5 8 27.5 14 C27.5 18.5 24 19 21.5 18.5 C18.5 18 17.5 20 18.5 22.5 "
            "C19.5 25.5 17.5 27 14.5 27 C7.5 27 2.5 21.5 2.5 15 C2.5 8.5 8 3.5 15 3.5 Z")
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="2.6" fill="{c}" stroke="{INK}" stroke-width="1"/>'
                   for x, y, c in ((9, 11, "#E8332A"), (15.5, 8.5, "#2F9BE8"), (21.5, 11, "#3CC24A")))
    return (f'<path d="{blob}" fill="url(#amber)" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
            f'<circle cx="9.5" cy="19.5" r="2.6" fill="{INK}"/>' + dots)


def bottom_lock():
    shackle = "M11.5 11 V8 A3.5 3.5 0 0 1 18.5 8 V11"
    return (bottom_contour(22) + line(shackle, 1.8) +
            f'<rect x="9.5" y="10.5" width="11" height="9" rx="1.8" fill="{WHITE}" stroke="{INK}" '
            f'stroke-width="1.2"/><path d="M15 13.5 V16.5" stroke="{INK}" stroke-width="1.8" '
            'stroke-linecap="round"/>')


def upper_range():
    return (line("M3 5 H27", 1.6, "url(#amber)") + line("M15 26 V8.5 M10 13.5 L15 8.5 L20 13.5", 2.2))


def lower_range():
    return (bottom_contour(22) + line("M15 3.5 V17 M10 12 L15 17 L20 12", 2.2))


# --- fish alarm choices (64 x 24) ------------------------------------------------


def fish(x, cy, length, height):
    """A fish facing left with its nose at x, centred on cy."""
    body_len = length * 0.7
    rx, ry = body_len / 2, height / 2
    cx = x + rx
    tx0 = x + body_len - 1
    tx1 = x + length
    tail = (f"M{tx0:.1f},{cy:.1f} L{tx1:.1f},{cy - ry:.1f} L{tx1 - (tx1 - tx0) * 0.35:.1f},{cy:.1f} "
            f"L{tx1:.1f},{cy + ry:.1f} Z")
    return (f'<g fill="url(#amber)" stroke="{INK}" stroke-width="1.1" stroke-linejoin="round">'
            f'<path d="{tail}"/><ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}"/></g>'
            f'<circle cx="{x + rx * 0.5:.2f}" cy="{cy - ry * 0.25:.2f}" r="{max(0.9, height / 9):.2f}" '
            f'fill="{INK}"/>')


FISH_SIZES = {"L": (24, 14), "M": (17, 10), "S": (11, 7)}


def fish_row(sizes):
    out, x = "", 3.0
    for s in sizes:
        length, height = FISH_SIZES[s]
        out += fish(x, 12, length, height)
        x += length + 3
    return out


def fish_off():
    return fish(19.5, 12, 24, 14) + line("M17 21.5 L46 2.5", 2.0, "#F03C28")


# --- palette choices (64 x 24) ---------------------------------------------------


def two_d_thumbnail(p, uid):
    """A small sonar picture in palette p (32 colours, entry 0 no echo)."""
    stops = "".join(f'<stop offset="{o}" stop-color="{rgb(p[i])}"/>'
                    for o, i in ((0, 31), (0.18, 26), (0.45, 20), (0.75, 14), (1, 9)))
    arch = ("M22 10.5 Q27 5.5 32 10.5")
    bottom = "M2 15 Q12 11.5 22 14 T42 13.5 T62 12 V22 H2 Z"
    return (f'<defs><linearGradient id="b{uid}" x1="0" y1="0.45" x2="0" y2="1">{stops}</linearGradient></defs>'
            f'<rect x="1.5" y="1.5" width="61" height="21" rx="2" fill="{rgb(p[0])}"/>'
            f'<path d="M6 6.5 H58" stroke="{rgb(p[6])}" stroke-width="1" stroke-dasharray="2 5"/>'
            f'<path d="{arch}" fill="none" stroke="{rgb(p[16])}" stroke-width="2.4" stroke-linecap="round"/>'
            f'<path d="{arch}" fill="none" stroke="{rgb(p[27])}" stroke-width="1" stroke-linecap="round"/>'
            f'<path d="{bottom}" fill="url(#b{uid})"/>'
            f'<rect x="1.5" y="1.5" width="61" height="21" rx="2" fill="none" stroke="{INK}" stroke-width="1.2"/>'
            f'<rect x="2.5" y="2.5" width="59" height="19" rx="1.5" fill="none" stroke="{WHITE}" '
            'stroke-opacity="0.55" stroke-width="0.8"/>')


def flasher_thumbnail(p):
    """An arc of the flasher ring: weak, middle and strong bands."""
    bands = [(p[5], 4, 26), (p[15], 26, 40), (p[28], 40, 52)]
    out = (f'<rect x="1.5" y="1.5" width="61" height="21" rx="2" fill="#000000"/>'
           f'<path d="M6 20 Q32 -2 58 20" fill="none" stroke="#2A2A2A" stroke-width="7"/>')
    for colour, x0, x1 in bands:
        out += (f'<rect x="{x0}" y="4" width="{x1 - x0}" height="16" fill="{rgb(colour)}" '
                f'clip-path="url(#ring)"/>')
    out = ('<defs><clipPath id="ring"><path d="M6 20 Q32 -2 58 20 L52 20 Q32 5 12 20 Z"/></clipPath></defs>' +
           out)
    return out + (f'<rect x="1.5" y="1.5" width="61" height="21" rx="2" fill="none" stroke="{INK}" '
                  f'stroke-width="1.2"/><rect x="2.5" y="2.5" width="59" height="19" rx="1.5" fill="none" '
                  f'stroke="{WHITE}" stroke-opacity="0.55" stroke-width="0.8"/>')


def write_sources(sources):
    """Writes each source as svg/<name>.svg and prints its name."""
    for name, text in sources.items():
        with open(os.path.join(HERE, "svg", f"{name}.svg"), "w") as f:
            f.write(text)
        print(name)


def main():
    pal = palettes()
    sources = {
        "Sens_icon": svg(30, 30, "sensitivity: an echo fan from the transducer", sensitivity()),
        "CSpd_icon": svg(30, 30, "chart speed: columns scrolling left", chart_speed()),
        "sonarcolorpalette_icon": svg(30, 30, "sonar colours: a painter's palette", palette_icon()),
        "Bottomlock_icon": svg(30, 30, "bottom lock: a padlock over the bottom", bottom_lock()),
        "UpDepthRange_icon": svg(30, 30, "upper range: an arrow up to the surface", upper_range()),
        "LDepRange_icon": svg(30, 30, "lower range: an arrow down to the bottom", lower_range()),
        "Off_icon": svg(64, 24, "fish alarm off: a fish crossed out", fish_off()),
        "LRMSfish_icon": svg(64, 24, "fish alarm for large, medium and small fish", fish_row("LMS")),
        "LRMfish_icon": svg(64, 24, "fish alarm for large and medium fish", fish_row("LM")),
        "LRfish_icon": svg(64, 24, "fish alarm for large fish", fish_row("L")),
    }
    for k, value in enumerate(TWO_D_VALUES, start=1):
        sources[f"TwoD_Palette_Thumbnail_{k}"] = svg(
            64, 24, f"sonar palette {value} on a small sonar picture", two_d_thumbnail(pal[value], k), False)
    for k, value in enumerate(FLASHER_VALUES, start=1):
        sources[f"Flasher_Palette_Thumbnail_{k}"] = svg(
            64, 24, f"flasher palette {value} on an arc of the ring", flasher_thumbnail(pal[value]), False)
    write_sources(sources)


if __name__ == "__main__":
    main()
