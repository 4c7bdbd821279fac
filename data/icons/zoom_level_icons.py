#!/usr/bin/env python3
"""Draws the zoom-level marks of the ice units' zoom-and-flasher view as SVG
sources (svg/<name>.svg):

    zoom_level_icons.py     (writes every source; then render.sh NAME...)

Ice_Flasher_Zoom_Icon_2x, _4x, _6x and _8x stand at the top of the zoomed
sonar pane, just right of its upper depth label: the amber magnifying glass
of the zoom quick item followed by the zoom factor, white numerals with a
dark rim and a multiplication cross, drawn as strokes (no font), so that
they read the same in every language and on every palette."""

import os

INK = "#3A2A06"
WHITE = "#FFFFFF"
AMBER = """<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFD878"/><stop offset="1" stop-color="#F29E00"/></linearGradient>"""
WIDTH, HEIGHT = 50, 30

# Numerals in a 10 x 16 box (y down), as stroke paths and circles.
DIGITS = {
    "2": ('<path d="M1.6 4.6 A3.7 3.7 0 1 1 8.2 7 L1.6 15 H8.8"/>', ""),
    "4": ('<path d="M7 15 V1.2 L1.2 10.8 H9.2"/>', ""),
    "6": ('<path d="M7.8 1.6 Q2.2 3.6 1.9 11"/>', '<circle cx="5.4" cy="11.2" r="3.6"/>'),
    "8": ("", '<circle cx="5.2" cy="4.6" r="3.2"/><circle cx="5.2" cy="11.6" r="3.6"/>'),
}
CROSS = '<path d="M0.8 7.5 L6.6 13.3 M6.6 7.5 L0.8 13.3"/>'


def magnifier():
    return ('<path d="M16.2 17.8 L21.6 23.2 Q22.5 24.1 23.4 23.2 L23.6 23 Q24.5 22.1 23.6 21.2 L18.2 15.8 Z" '
            f'fill="url(#amber)" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
            f'<circle cx="11" cy="11" r="7.5" fill="url(#amber)" stroke="{INK}" stroke-width="1.2"/>'
            f'<circle cx="11" cy="11" r="5" fill="{WHITE}" stroke="{INK}" stroke-width="1.2"/>')


def strokes(shape, colour, width):
    return (f'<g fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round">{shape}</g>')


def factor(digit):
    path, circles = DIGITS[digit]
    numeral = f'<g transform="translate(26 7)">{path}{circles}</g>'
    cross = f'<g transform="translate(38.5 7)">{CROSS}</g>'
    shape = numeral + cross
    return strokes(shape, INK, 4.2) + strokes(shape, WHITE, 2.2)


def source(digit):
    shadow_shape = (f'<g transform="translate(26 7)">{"".join(DIGITS[digit])}</g>'
                    f'<g transform="translate(38.5 7)">{CROSS}</g>')
    shadow = (f'<g transform="translate(0.8 1)" opacity="0.45"><circle cx="11" cy="11" r="8.1" fill="#000"/>'
              f'<path d="M16.2 17.8 L22.6 24.2 L24.6 22.2 L18.2 15.8 Z" fill="#000"/>'
              f'{strokes(shadow_shape, "#000", 4.2)}</g>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
            f'viewBox="0 0 {WIDTH} {HEIGHT}">\n'
            f'  <!-- zoom {digit} times: the magnifying glass and the factor {digit}x -->\n'
            f'  <defs>{AMBER}</defs>\n  {shadow}\n  {magnifier()}\n  {factor(digit)}\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for digit in DIGITS:
        with open(os.path.join(here, "svg", f"Ice_Flasher_Zoom_Icon_{digit}x.svg"), "w") as f:
            f.write(source(digit))


if __name__ == "__main__":
    main()
