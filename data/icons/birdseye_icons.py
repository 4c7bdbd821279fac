#!/usr/bin/env python3
"""Draws the bird's-eye view's own icons as SVG sources (svg/<name>.svg):

    birdseye_icons.py        (writes every source; then render.sh NAME...)

The boat is one amber arrow head, bow up, turned in steps of 10 degrees
clockwise (birdseyearrow_0 ... _350); the view squashes it into the
perspective itself. Track dots shrink from near (1) to far (11): amber for
the current track, pale blue for saved tracks. Waypoint pins stand on their
point with the tip at the bottom middle (odd widths, so that the tip sits on
a whole pixel): a green head for a route's start, a chequered head for its
end, a plain one else; the palette-1 set has dark heads for the white
ground, the other set light heads. The compass posts are slim white posts
with a dark rim, standing on the horizon, the large one with an amber cap.
AIS targets are small hulls seen from behind and above, standing on their
position, in the kind's colour with the same deck colours as the chart's
symbols; grey when not heard for a while, red in collision alarm."""

import os

# The chart's colours, AIS kinds and source writer, so that both views draw
# one fleet.
from chart_icons import (AIS_KINDS, AMBER, GREY_FILL, GREY_RIM, INK, OUT, RED_FILL, RED_RIM, RIM, WHITE,
                         write)

AMBER_TOP = "#FFD878"
PALE_BLUE = "#9FD3F5"
GREEN = "#3FAE4A"

# Sizes: near dots largest, far dots smallest.
DOT_SIZES = [9, 9, 8, 7, 7, 6, 5, 5, 4, 4, 3]
ARROW = 36
PIN_W, PIN_H = 17, 25
AIS_W, AIS_H = 21, 15


def arrow(angle):
    c = ARROW / 2
    d = f"M{c} 3 L{c + 11} 31 L{c} 24.5 L{c - 11} 31 Z"
    return (f'<g transform="rotate({angle} {c} {c})">'
            f'<path d="{d}" fill="{AMBER}" stroke="{RIM}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M{c} 6.5 L{c + 7.5} 26 L{c} 21.5 Z" fill="{AMBER_TOP}"/></g>')


def dot(size, fill):
    r = size / 2
    rim = 0.8 if size <= 4 else 1.1
    return f'<circle cx="{r}" cy="{r}" r="{r - rim / 2}" fill="{fill}" stroke="{INK}" stroke-width="{rim}"/>'


def pin(head, rim, chequered=False):
    cx = PIN_W / 2
    r = 6.2
    cy = 7.6
    d = f"M{cx} {PIN_H - 1.2} L{cx - 3.2} {cy + 4.5} A{r} {r} 0 1 1 {cx + 3.2} {cy + 4.5} Z"
    # A light rim lies on a dark one, so that the pin reads on either ground.
    body = (f'<path d="{d}" fill="{head}" stroke="{INK}" stroke-width="2.4" stroke-linejoin="round"/>'
            if rim == WHITE else "")
    body += f'<path d="{d}" fill="{head}" stroke="{rim}" stroke-width="1.1" stroke-linejoin="round"/>'
    if chequered:
        cells = "".join(f'<rect x="{cx - 4 + 2 * i}" y="{cy - 4 + 2 * j}" width="2" height="2" fill="{INK}"/>'
                        for j in range(4) for i in range(4) if (i + j) % 2 == 0)
        body += (f'<clipPath id="head"><circle cx="{cx}" cy="{cy}" r="{r - 1.2}"/></clipPath>'
                 f'<g clip-path="url(#head)">{cells}</g>')
    else:
        body += f'<circle cx="{cx}" cy="{cy}" r="2.2" fill="{WHITE}" stroke="{rim}" stroke-width="0.8"/>'
    return body


def post(h, cap):
    body = f'<rect x="0.5" y="0.5" width="2" height="{h - 1}" fill="{WHITE}" stroke="{INK}" stroke-width="1"/>'
    if cap:
        body += f'<rect x="0.5" y="0.5" width="2" height="4" fill="{AMBER}" stroke="{INK}" stroke-width="1"/>'
    return body


def ais(kind, fill, rim, ink):
    """A hull seen from behind and above: the transom below a deck, a
    superstructure (or a sail) in the middle."""
    hull = (f'<path d="M1.2 7.5 H19.8 L16.5 13.8 H4.5 Z" fill="{fill}" stroke="{rim}" stroke-width="1.1" '
            f'stroke-linejoin="round"/>')
    if kind == "sail":
        top = (f'<path d="M10.5 0.8 V7 H4.5 Z" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<path d="M11.5 2.5 V7 H15.5 Z" fill="{fill}" stroke="{rim}" stroke-width="1"/>')
    elif kind == "cargo":
        top = "".join(f'<rect x="{x}" y="3.5" width="3.6" height="4" fill="{ink}"/>' for x in (4.5, 8.7, 12.9))
    elif kind == "tow":
        top = (f'<rect x="7" y="3.2" width="7" height="4.3" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<path d="M10.5 13.8 V15" stroke="{ink}" stroke-width="1.2"/>')
    elif kind == "dredge":
        top = (f'<rect x="4" y="4" width="6" height="3.5" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<path d="M11 7.5 L16.5 1.2" stroke="{ink}" stroke-width="1.3" stroke-linecap="round"/>')
    elif kind == "law":
        top = (f'<rect x="6" y="3" width="9" height="4.5" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<circle cx="10.5" cy="5.2" r="1.3" fill="{ink}"/>')
    elif kind == "passenger":
        top = (f'<rect x="4.5" y="2.5" width="12" height="5" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               + "".join(f'<circle cx="{x}" cy="5" r="0.9" fill="{ink}"/>' for x in (7, 10.5, 14)))
    elif kind == "tug":
        top = (f'<rect x="7.5" y="2.5" width="6" height="5" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<path d="M10.5 2.5 V0.8" stroke="{ink}" stroke-width="1.4"/>')
    else:
        top = (f'<rect x="6.5" y="3.5" width="8" height="4" fill="{fill}" stroke="{rim}" stroke-width="1"/>'
               f'<circle cx="10.5" cy="10.5" r="1.4" fill="none" stroke="{ink}" stroke-width="1"/>')
    return top + hull


def main():
    os.makedirs(OUT, exist_ok=True)
    for angle in range(0, 360, 10):
        write(f"birdseyearrow_{angle}", ARROW, ARROW,
              f"the own boat in the bird's-eye view, turned {angle} degrees clockwise", arrow(angle))
    for i, size in enumerate(DOT_SIZES, start=1):
        write(f"Wpt_Temp{i}", size, size, f"a current-track dot in the bird's-eye view, {i} of 11 (far last)",
              dot(size, AMBER), shadow=False)
        write(f"Wpt_Save{i}", size, size, f"a saved-track dot in the bird's-eye view, {i} of 11 (far last)",
              dot(size, PALE_BLUE), shadow=False)
    pins = {
        "Wpt_pin_start_icon": (GREEN, INK, False, "a route's first waypoint on the white ground"),
        "Wpt_pin_end_icon": (WHITE, INK, True, "a route's last waypoint on the white ground"),
        "Wpt_pin_blk_icon": ("#2B303A", INK, False, "a waypoint on the white ground"),
        "Wpt_pin_start_wht_icon": (GREEN, WHITE, False, "a route's first waypoint on a dark ground"),
        "Wpt_pin_end_wht_icon": (WHITE, WHITE, True, "a route's last waypoint on a dark ground"),
        "Wpt_pin_icon": (AMBER, WHITE, False, "a waypoint on a dark ground"),
    }
    for name, (head, rim, chequered, comment) in pins.items():
        write(name, PIN_W, PIN_H, f"bird's-eye view: {comment}, a pin standing on its point",
              pin(head, rim, chequered))
    write("PostSm_icon", 3, 9, "a compass post every 5 degrees on the bird's-eye horizon", post(9, False),
          shadow=False)
    write("PostLrg_icon", 3, 16, "a compass post every 15 degrees, under its label", post(16, True),
          shadow=False)
    for kind, (colour, comment) in AIS_KINDS.items():
        ink = INK if kind != "law" else WHITE
        write(f"{kind}_boat_birds_eye", AIS_W, AIS_H, f"AIS target in the bird's-eye view: {comment}",
              ais(kind, colour, INK, ink))
        write(f"{kind}_boat_birds_eye_grey", AIS_W, AIS_H,
              f"AIS target not heard for a while, bird's-eye view: {comment}",
              ais(kind, GREY_FILL, GREY_RIM, GREY_RIM))
        write(f"{kind}_boat_birds_eye_red", AIS_W, AIS_H,
              f"AIS target in collision alarm, bird's-eye view: {comment}", ais(kind, RED_FILL, RED_RIM, WHITE))


if __name__ == "__main__":
    main()
