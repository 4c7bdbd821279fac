#!/usr/bin/env python3
"""Draws the edit windows' own icons as SVG sources (svg/<name>.svg):

    track_edit_icons.py      (writes every source; then render.sh NAME...)

The text editor's cursor cell is an amber key cap the character stands on;
its check key is the same cap with a white tick. The track colour row shows
a dark tray with a swatch of the colour laid into it; the style row a
sample of the track as it is drawn on the chart (large dots, small dots, a
thin line, a wide line), white with the house outline."""

import os

INK = "#3A2A06"
AMBER = """<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFD878"/><stop offset="1" stop-color="#F29E00"/></linearGradient>"""
SHADOW = 'fill="#000" fill-opacity="0.45"'

# The 17 track colours in the order of their values.
COLORS = [
    ("Black", "#000000"), ("Dark_Red", "#8B0000"), ("Light_Green", "#90EE90"), ("Beige", "#F5F5DC"),
    ("Navy", "#000080"), ("Maroon", "#800000"), ("Light_Blue", "#ADD8E6"), ("Gray", "#808080"),
    ("Dark_Gray", "#404040"), ("Red", "#FF0000"), ("Lime", "#00FF00"), ("Yellow", "#FFFF00"),
    ("Bright_Blue", "#0080FF"), ("Magenta", "#FF00FF"), ("Teal", "#008080"), ("White", "#FFFFFF"),
    ("Orange", "#FF8C00"),
]


def svg(w, h, comment, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'  <!-- {comment} -->\n  <defs>{AMBER}</defs>\n{body}</svg>\n')


def cap(w, h, inner=""):
    return (f'  <rect x="2.3" y="2.5" width="{w - 4}" height="{h - 4}" rx="4" {SHADOW}/>\n'
            f'  <rect x="1.5" y="1.5" width="{w - 4}" height="{h - 4}" rx="4" fill="url(#amber)" '
            f'stroke="{INK}" stroke-width="1.2"/>\n{inner}')


def sources():
    out = {}
    out["CV_Tarsel_Text_Editor_Highlight"] = svg(
        26, 50, "Text editor: the cell of the character under the cursor, an amber key cap.", cap(26, 50))
    tick = (f'  <path d="M12 13.5 L17 18.5 L28 7.5" fill="none" stroke="#FFFFFF" stroke-width="3" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n'
            f'  <path d="M12 13.5 L17 18.5 L28 7.5" fill="none" stroke="{INK}" stroke-width="0.8" '
            f'stroke-linecap="round" stroke-linejoin="round" stroke-opacity="0.6"/>\n')
    out["CV_Tarsel_Text_Editor_CheckKey"] = svg(
        40, 26, "Text editor: the key that confirms the text, a key cap with a tick.", cap(40, 26, tick))
    out["CV_Tarsel_Track_Color_Tray"] = svg(
        244, 36, "Track colour row: the dark tray the swatch lies in.",
        f'  <rect x="1.5" y="1.5" width="241" height="33" rx="6" fill="#2A2A2A" stroke="{INK}" stroke-width="1.2"/>\n'
        f'  <rect x="3" y="3" width="238" height="30" rx="5" fill="none" stroke="#8A8A8A" stroke-width="1"/>\n')
    for name, colour in COLORS:
        out[f"CV_Tarsel_Track_Color_{name}"] = svg(
            220, 18, f"Track colour {name.replace('_', ' ').lower()}: a swatch for the tray.",
            f'  <rect x="0.5" y="0.5" width="219" height="17" rx="3" fill="{colour}" stroke="#C8C8C8" '
            f'stroke-width="1"/>\n')
    def dots(r, step):
        body = ""
        for x in range(12, 190, step):
            body += (f'  <circle cx="{x + 0.8}" cy="{13}" r="{r}" {SHADOW}/>\n'
                     f'  <circle cx="{x}" cy="12" r="{r}" fill="#FFFFFF" stroke="{INK}" stroke-width="1.2"/>\n')
        return body
    def bar(hgt):
        y = 12 - hgt / 2
        return (f'  <rect x="8.8" y="{y + 1}" width="183" height="{hgt}" rx="{hgt / 2}" {SHADOW}/>\n'
                f'  <rect x="8" y="{y}" width="183" height="{hgt}" rx="{hgt / 2}" fill="#FFFFFF" '
                f'stroke="{INK}" stroke-width="1.2"/>\n')
    out["CV_Tarsel_Track_Style_Dot_Large"] = svg(200, 24, "Track style: breadcrumbs, large dots.", dots(5, 22))
    out["CV_Tarsel_Track_Style_Dot_Small"] = svg(200, 24, "Track style: short dashes, small dots.", dots(2.5, 12))
    out["CV_Tarsel_Track_Style_Line_Small"] = svg(200, 24, "Track style: a thin line.", bar(3))
    out["CV_Tarsel_Track_Style_Line_Large"] = svg(200, 24, "Track style: a wide line.", bar(8))
    return out


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in sources().items():
        with open(os.path.join(here, "svg", name + ".svg"), "w") as f:
            f.write(text)
