#!/usr/bin/env python3
"""Draws the sonar views' label icons as SVG sources (svg/<name>.svg):

    sonar_label_icons.py     (writes every source; then render.sh NAME...)

manual_icon stands left of the lower depth label while the user has fixed
the depth range: a small padlock, white with a dark rim, its shackle amber,
so that it reads on every palette. Ice_Flasher_CHIRP_Icon_2D_1 to _6 take
the frequency label's place on the ice units while interference rejection
runs: a white sweep whose waves tighten left to right (the broadband
transmission) over six level steps, the first n of them amber for setting
n, the others dark."""

import os

from svg_source import DARK, INK, WHITE, svg

STEP_OFF = "#4A4F57"


def padlock():
    shackle = "M5.5 11 V7.5 A4 4 0 0 1 13.5 7.5 V11"
    return (f'<path d="{shackle}" fill="none" stroke="{DARK}" stroke-width="4" stroke-linecap="round"/>'
            f'<path d="{shackle}" fill="none" stroke="url(#amber)" stroke-width="2" stroke-linecap="round"/>'
            f'<rect x="2.5" y="10.5" width="14" height="11" rx="2" fill="{WHITE}" stroke="{DARK}" '
            'stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M9.5 14 V18" stroke="{DARK}" stroke-width="2" stroke-linecap="round"/>')


def sweep():
    """A wave whose period shrinks from left to right, from x 3 to x 41."""
    points = []
    x, period, up = 3.0, 11.0, True
    path = f"M{x:.1f} 11"
    while x < 41:
        half = period / 2
        y = 4.5 if up else 17.5
        path += f" Q{x + half / 2:.2f} {y} {x + half:.2f} 11"
        x += half
        up = not up
        period = max(4.0, period * 0.82)
    return (f'<path d="{path}" fill="none" stroke="{DARK}" stroke-width="3.4" stroke-linecap="round" '
            'stroke-linejoin="round"/>'
            f'<path d="{path}" fill="none" stroke="{WHITE}" stroke-width="1.6" stroke-linecap="round" '
            'stroke-linejoin="round"/>')


def steps(lit):
    out = ""
    for i in range(6):
        h = 4 + 2.5 * i
        x = 46.5 + 4 * i
        fill = "url(#amber)" if i < lit else STEP_OFF
        out += (f'<rect x="{x}" y="{22.5 - h}" width="3" height="{h}" fill="{fill}" stroke="{INK}" '
                'stroke-width="0.8"/>')
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sources = {"manual_icon": svg(20, 24, "a fixed depth range: a padlock with an amber shackle", padlock())}
    for n in range(1, 7):
        sources[f"Ice_Flasher_CHIRP_Icon_2D_{n}"] = svg(
            72, 24, f"interference rejection {n}: a tightening sweep over {n} of six lit steps",
            sweep() + steps(n))
    for name, text in sources.items():
        with open(os.path.join(here, "svg", f"{name}.svg"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
