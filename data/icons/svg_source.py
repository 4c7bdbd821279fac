"""What the icon scripts share: the palette's common inks, the amber
gradient, the SVG frame with its drop shadow, and writing the sources."""

import os

INK = "#3A2A06"
WHITE = "#FFFFFF"
DARK = "#15181C"
AMBER = """<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFD878"/><stop offset="1" stop-color="#F29E00"/></linearGradient>"""
SVG_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "svg")


def svg(w, h, comment, body, shadow=True):
    """An icon's source: the body over its own shadow, offset down-right and
    darkened (the amber gradient shadowed in black)."""
    out = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
           f'  <!-- {comment} -->\n  <defs>{AMBER}</defs>\n')
    if shadow:
        out += f'  <g transform="translate(0.8 1)" opacity="0.45">{body.replace("url(#amber)", "#000")}</g>\n'
    return out + f"  {body}\n</svg>\n"


def write_sources(icons, no_shadow=frozenset()):
    """Writes svg/<name>.svg for every entry name: (w, h, comment, body)."""
    for name, (w, h, comment, body) in icons.items():
        with open(os.path.join(SVG_DIR, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg(w, h, comment, body, shadow=name not in no_shadow))
