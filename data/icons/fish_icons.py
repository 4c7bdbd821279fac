#!/usr/bin/env python3
"""Draws the six fish symbols of the sonar views as SVG sources.

A fish faces left: an oval body, a forked tail, an eye. The 200 kHz beam's
fish are amber (the house accent), the wide low-frequency beam's pale ice
blue, so that a user tells the beams apart; small, medium and large grow in
both directions. Run from data/icons, then render.sh with the names.
"""
import os

SIZES = {"Sm": (16, 10), "Med": (20, 13), "Lrg": (26, 16)}
SETS = {
    # name suffix: (top colour, bottom colour)
    "": ("#FFD878", "#F29E00"),
    "Clr": ("#D8F2FF", "#5AB4E6"),
}


def fish_svg(w, h, top, bottom, gid):
    # Body: an oval over 70 % of the width, tail the rest; kept on half
    # pixels inside a 1 px margin for the outline and shadow.
    bx0, bx1 = 1.5, 1.5 + 0.68 * (w - 3)
    cy = (h - 1) / 2.0
    ry = (h - 3) / 2.0
    rx = (bx1 - bx0) / 2.0
    cx = bx0 + rx
    tx0 = bx1 - 1.0
    tx1 = w - 1.5
    ty0, ty1 = 1.5, h - 2.5
    eye_r = max(1.0, h / 9.0)
    ex, ey = bx0 + rx * 0.45, cy - ry * 0.25
    tail = (f"M{tx0:.1f},{cy:.1f} L{tx1:.1f},{ty0:.1f} L{tx1 - (tx1 - tx0) * 0.35:.1f},{cy:.1f} "
            f"L{tx1:.1f},{ty1:.1f} Z")
    body = f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}"/>'
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <defs>
    <linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <g transform="translate(0.8,1)" fill="#000000" fill-opacity="0.45">
    <path d="{tail}"/>
    {body}
  </g>
  <g fill="url(#{gid})" stroke="#3A2A06" stroke-width="1.2" stroke-linejoin="round">
    <path d="{tail}"/>
    {body}
  </g>
  <circle cx="{ex:.2f}" cy="{ey:.2f}" r="{eye_r:.2f}" fill="#3A2A06"/>
</svg>
'''


def main():
    os.makedirs("svg", exist_ok=True)
    for size, (w, h) in SIZES.items():
        for suffix, (top, bottom) in SETS.items():
            name = f"{size}fish{suffix}_icon"
            with open(os.path.join("svg", name + ".svg"), "w") as f:
                f.write(fish_svg(w, h, top, bottom, "g" + name))
            print(name, f"{w}x{h}")


if __name__ == "__main__":
    main()
