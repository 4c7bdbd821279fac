#!/usr/bin/env python3
"""Draws the ice flasher's icons as SVG sources (svg/<name>.svg):

    ice_flasher_icons.py     (writes every source; then render.sh NAME...)

The dial: Ice_Flasher_Full_Background (800 x 480, centre (400, 240)) and
Ice_Flasher_Half_Background (the 496 x 480 left pane of the split, centre
(247, 240)) are a dark face with circles at radii 115, 178 and 235 (4 thick),
ten tick notches at the depth labels, and the ring from 182 to 235 left
transparent so that the samples drawn before show through.
Ice_Flasher_Zoom_Background (84 x 36) is the plate above the top label that
says the ring is zoomed (a magnifier). Ice_Flasher_Zoom_Ring_0 ... _180
(490 x 490, centred on the ring) mark, just outside the ring, the half-ring
the zoomed section covers, starting z x 18 degrees clockwise from the top.

The readouts: the range mode (24 x 24: automatic, a circling arrow;
manual, a padlock); the battery (56 x 28, its charge as a fill, red at 20 %
and below); interference rejection (full 90 x 28, half 72 x 24: the sweep
over six steps, the first n lit; Off with every step dark); the large (80 x
40) and small (60 x 20) sweep shown in place of the cone angle while
rejection runs; the cone (full 50 x 124, half 28 x 50: a wide, a narrow or
a wide and a narrow beam fanning down from the transducer); the gain (84 x
40: twenty bars along an arc, the first n lit); the palettes (30 x 30: the
palette's echo colours rising from its background, as its menu thumbnail).
"""

import math
import os
import re

import sonar_menu_icons as menu

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#3A2A06"
WHITE = "#FFFFFF"
FACE = "#10161D"
FACE_EDGE = "#1E2833"
DIAL = "#8C99A6"
STEP_OFF = "#4A4F57"
AMBER = menu.AMBER
RED = "#E8332A"


def svg(w, h, comment, body, shadow=False):
    return menu.svg(w, h, comment, body, shadow)


# --- the dial --------------------------------------------------------------------


def dial(w, h, cx, cy):
    """A dark face with a transparent ring between radius 182 and 235."""
    ring = (f"M0 0 H{w} V{h} H0 Z "
            f"M{cx} {cy - 235} A235 235 0 1 0 {cx} {cy + 235} A235 235 0 1 0 {cx} {cy - 235} Z "
            f"M{cx} {cy - 182} A182 182 0 1 1 {cx} {cy + 182} A182 182 0 1 1 {cx} {cy - 182} Z")
    out = (f'<defs><radialGradient id="face" cx="{cx}" cy="{cy}" r="{max(w, h)}" gradientUnits="userSpaceOnUse">'
           f'<stop offset="0" stop-color="{FACE_EDGE}"/><stop offset="1" stop-color="{FACE}"/></radialGradient>'
           '</defs>'
           f'<path d="{ring}" fill="url(#face)" fill-rule="evenodd"/>')
    for r in (115, 178, 235):
        out += f'<circle cx="{cx}" cy="{cy}" r="{r + 2}" fill="none" stroke="{DIAL}" stroke-width="4"/>'
    # A notch at every depth label, outside the ring.
    for i in range(10):
        a = math.radians(i * 36)
        x0, y0 = cx + 240 * math.sin(a), cy - 240 * math.cos(a)
        x1, y1 = cx + 250 * math.sin(a), cy - 250 * math.cos(a)
        out += f'<path d="M{x0:.1f} {y0:.1f} L{x1:.1f} {y1:.1f}" stroke="{WHITE}" stroke-width="3"/>'
    return out


def zoom_plate():
    lens = ('<circle cx="36" cy="16" r="8" fill="#FFFFFF" stroke="url(#amber)" stroke-width="3"/>'
            '<path d="M41.5 21.5 L48 28" stroke="url(#amber)" stroke-width="4" stroke-linecap="round"/>'
            '<path d="M32 16 H40 M36 12 V20" stroke="#3A2A06" stroke-width="2"/>')
    return (f'<rect x="1" y="1" width="82" height="34" rx="8" fill="{FACE}" stroke="{DIAL}" stroke-width="2"/>'
            + lens)


def zoom_ring(z):
    """The half-ring of the zoomed section, from z x 18 degrees clockwise."""
    c, r = 245, 242
    a0 = math.radians(z * 18)
    a1 = a0 + math.pi
    p0 = (c + r * math.sin(a0), c - r * math.cos(a0))
    p1 = (c + r * math.sin(a1), c - r * math.cos(a1))
    arc = f"M{p0[0]:.2f} {p0[1]:.2f} A{r} {r} 0 0 1 {p1[0]:.2f} {p1[1]:.2f}"
    ends = ""
    for a in (a0, a1):
        ends += (f'<path d="M{c + 237 * math.sin(a):.2f} {c - 237 * math.cos(a):.2f} '
                 f'L{c + 245 * math.sin(a):.2f} {c - 245 * math.cos(a):.2f}" stroke="{WHITE}" stroke-width="3" '
                 'stroke-linecap="round"/>')
    return (f'<path d="{arc}" fill="none" stroke="{INK}" stroke-width="7"/>'
            f'<path d="{arc}" fill="none" stroke="#FFC23A" stroke-width="4"/>' + ends)


# --- readouts ----------------------------------------------------------------------


def range_auto():
    arc = "M19 12 A7 7 0 1 1 15.5 5.9"
    return (menu.line(arc, 2.2) + f'<path d="M13 2.5 L18.5 6.5 L12.5 9.5 Z" fill="{WHITE}" stroke="{INK}" '
            'stroke-width="1" stroke-linejoin="round"/>' + '<circle cx="12" cy="12" r="2.5" fill="url(#amber)"/>')


def range_manual():
    shackle = "M8 11 V8 A4 4 0 0 1 16 8 V11"
    return (menu.line(shackle, 2.0, "url(#amber)") +
            f'<rect x="5.5" y="10.5" width="13" height="10" rx="2" fill="{WHITE}" stroke="{INK}" stroke-width="1.2"/>'
            f'<path d="M12 13.5 V17" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>')


def battery(charge):
    fill_w = 44 * charge / 100
    colour = RED if charge <= 20 else "#56DC0A"
    body = (f'<rect x="1.5" y="3.5" width="48" height="21" rx="3" fill="{FACE}" stroke="{WHITE}" stroke-width="2"/>'
            f'<rect x="50" y="9.5" width="4.5" height="9" rx="1" fill="{WHITE}"/>')
    if fill_w > 0:
        body += f'<rect x="3.5" y="5.5" width="{fill_w:.1f}" height="17" rx="1.5" fill="{colour}"/>'
    else:
        body += f'<path d="M20 8 L31 20 M31 8 L20 20" stroke="{RED}" stroke-width="2.4" stroke-linecap="round"/>'
    return body


def sweep(x0, x1, cy, amp):
    x, period, up = float(x0), (x1 - x0) / 3.5, True
    path = f"M{x:.1f} {cy}"
    while x < x1:
        half = period / 2
        path += f" Q{x + half / 2:.2f} {cy - amp if up else cy + amp} {x + half:.2f} {cy}"
        x += half
        up = not up
        period = max(3.0, period * 0.82)
    return (f'<path d="{path}" fill="none" stroke="{INK}" stroke-width="3.2" stroke-linecap="round" '
            'stroke-linejoin="round"/>'
            f'<path d="{path}" fill="none" stroke="{WHITE}" stroke-width="1.6" stroke-linecap="round" '
            'stroke-linejoin="round"/>')


def steps(lit, x0, bottom, step_w, gap, h0, dh):
    out = ""
    for i in range(6):
        h = h0 + dh * i
        fill = "url(#amber)" if i < lit else STEP_OFF
        out += (f'<rect x="{x0 + (step_w + gap) * i:.1f}" y="{bottom - h:.1f}" width="{step_w}" height="{h:.1f}" '
                f'fill="{fill}" stroke="{INK}" stroke-width="0.8"/>')
    return out


def chirp_full(lit):
    return sweep(3, 48, 14, 8) + steps(lit, 53, 25.5, 4, 1.5, 5, 3.2)


def chirp_half(lit):
    return sweep(3, 38, 12, 7) + steps(lit, 42, 21.5, 3, 1.3, 4, 2.8)


def cone(w, h, kinds):
    """Beams fanning down from a transducer at the top centre."""
    cx = w / 2
    out = ""
    for fraction, fill, opacity in kinds:
        spread = fraction * (w / 2 - 1.5)
        out += (f'<path d="M{cx} 6 L{cx - spread:.1f} {h - 2} Q{cx} {h + 3} {cx + spread:.1f} {h - 2} Z" '
                f'fill="{fill}" fill-opacity="{opacity}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>')
    out += f'<rect x="{cx - 5}" y="1.5" width="10" height="6" rx="2" fill="{WHITE}" stroke="{INK}" stroke-width="1.2"/>'
    return out


# The share of the icon's half width each beam fans out to.
WIDE = (1.0, "url(#amber)", 0.9)
NARROW = (0.4, "url(#amber)", 0.95)
DUAL = [(1.0, "#5AB4E6", 0.75), (0.4, "url(#amber)", 0.95)]


def gain(lit):
    out = ""
    for i in range(20):
        a = math.radians(-70 + i * 140 / 19)
        cx, cy = 42 + 34 * math.sin(a), 40 - 30 * math.cos(a)
        h = 5 + i * 0.35
        fill = "url(#amber)" if i < lit else STEP_OFF
        out += (f'<rect x="-1.6" y="{-h / 2:.2f}" width="3.2" height="{h:.2f}" fill="{fill}" stroke="{INK}" '
                f'stroke-width="0.6" transform="translate({cx:.2f} {cy:.2f}) rotate({math.degrees(a):.1f})"/>')
    return out


def palette_swatch(p, uid):
    stops = "".join(f'<stop offset="{o}" stop-color="{menu.rgb(p[i])}"/>'
                    for o, i in ((0, 31), (0.25, 24), (0.5, 16), (0.75, 8), (1, 2)))
    return (f'<defs><linearGradient id="s{uid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient></defs>'
            f'<rect x="1.5" y="1.5" width="27" height="27" rx="4" fill="{menu.rgb(p[0])}" stroke="{INK}" '
            'stroke-width="1.2"/>'
            f'<rect x="8.5" y="4.5" width="13" height="21" rx="2" fill="url(#s{uid})" stroke="{WHITE}" '
            'stroke-opacity="0.6" stroke-width="0.8"/>')


def main():
    pal = menu.palettes()
    sources = {
        "Ice_Flasher_Full_Background": svg(800, 480, "the full flasher's dial", dial(800, 480, 400, 240)),
        "Ice_Flasher_Half_Background": svg(496, 480, "the split flasher's dial", dial(496, 480, 247, 240)),
        "Ice_Flasher_Zoom_Background": svg(84, 36, "the zoomed ring's plate", zoom_plate()),
        "Ice_Flasher_Range_Mode_Auto": svg(24, 24, "automatic range", range_auto(), True),
        "Ice_Flasher_Range_Mode_Manual": svg(24, 24, "manual range", range_manual(), True),
        "Ice_Flasher_CHIRP_Icon_Full_Off": svg(90, 28, "interference rejection off", chirp_full(0)),
        "Ice_Flasher_CHIRP_Icon_Half_Off": svg(72, 24, "interference rejection off", chirp_half(0)),
        "Ice_Flasher_CHIRP_Icon_Full_Large": svg(80, 40, "the broadband sweep", sweep(4, 76, 20, 13)),
        "Ice_Flasher_CHIRP_Icon_Half_Small": svg(60, 20, "the broadband sweep", sweep(3, 57, 10, 6)),
        "Ice_Flasher_Cone_Angle_Wide": svg(50, 124, "a wide cone", cone(50, 124, [WIDE])),
        "Ice_Flasher_Cone_Angle_Narrow": svg(50, 124, "a narrow cone", cone(50, 124, [NARROW])),
        "Ice_Flasher_Cone_Angle_Dual": svg(50, 124, "a wide and a narrow cone", cone(50, 124, DUAL)),
        "Ice_Flasher_Half_Cone_Angle_Wide": svg(28, 50, "a wide cone", cone(28, 50, [WIDE])),
        "Ice_Flasher_Half_Cone_Angle_Narrow": svg(28, 50, "a narrow cone", cone(28, 50, [NARROW])),
        "Ice_Flasher_Half_Cone_Angle_Dual": svg(28, 50, "a wide and a narrow cone", cone(28, 50, DUAL)),
    }
    for z in range(11):
        sources[f"Ice_Flasher_Zoom_Ring_{z * 18}"] = svg(490, 490, f"the zoomed half-ring from {z * 18} degrees",
                                                         zoom_ring(z))
    for charge in (0, 5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100):
        sources[f"Ice_Flasher_Battery_{charge}"] = svg(56, 28, f"a battery {charge} % full", battery(charge))
    for n in range(1, 7):
        sources[f"Ice_Flasher_CHIRP_Icon_Full_{n}"] = svg(90, 28, f"interference rejection {n}", chirp_full(n))
        sources[f"Ice_Flasher_CHIRP_Icon_Half_{n}"] = svg(72, 24, f"interference rejection {n}", chirp_half(n))
    for n in range(1, 21):
        sources[f"Ice_Flasher_Gain_{n}"] = svg(84, 40, f"gain {n} of 20", gain(n))
    for k, value in enumerate(menu.TWO_D_VALUES, start=1):
        sources[f"Ice_Flasher_Color_Palette_{k}"] = svg(30, 30, f"sonar palette {value}",
                                                        palette_swatch(pal[value], k))
    for k, value in enumerate(menu.FLASHER_VALUES, start=1):
        sources[f"Ice_Flasher_Color_Palette_F{k}"] = svg(30, 30, f"flasher palette {value}",
                                                         palette_swatch(pal[value], f"F{k}"))
    menu.write_sources(sources)


if __name__ == "__main__":
    main()
