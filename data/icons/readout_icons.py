#!/usr/bin/env python3
"""Draws the readouts' own icons as SVG sources (svg/<name>.svg):

    readout_icons.py         (writes every source; then render.sh NAME...)

The cursor marks are crosshairs, white with a dark outline so that they
read on the sonar and on the chart. The bearing needle is an amber arrow
pointing down at the heading tape's scale; the cross-track boats are a hull
seen from above, bow up, white on the dark bar (dark with a white rim for
the blue and black palettes, red when off course). The sun icons show the
sun on the horizon with the arrow of its rise or set; the moon icons the
lit part of the moon at the four main phases, drawn with a double rim (dark
and light) so that they stand on any picture. Every icon whose position is
given by its centre has an even width, so that it centres exactly."""

from svg_source import DARK, INK, WHITE, svg, write_sources

MOON_LIT = "#F3EFD9"
MOON_DARK = "#2B303A"


def crosshair(c, ring, inner, outer):
    """Ring and four arms around the pixel centre (c, c), white over dark."""
    arms = (f"M{c} {c - outer} V{c - inner} M{c} {c + inner} V{c + outer} "
            f"M{c - outer} {c} H{c - inner} M{c + inner} {c} H{c + outer}")
    return (f'<g fill="none" stroke-linecap="square">'
            f'<circle cx="{c}" cy="{c}" r="{ring}" stroke="{DARK}" stroke-width="3"/>'
            f'<path d="{arms}" stroke="{DARK}" stroke-width="3"/>'
            f'<circle cx="{c}" cy="{c}" r="{ring}" stroke="{WHITE}" stroke-width="1.2"/>'
            f'<path d="{arms}" stroke="{WHITE}" stroke-width="1"/></g>')


def needle():
    return (f'<path d="M9 29 L2 11.5 H6.5 V1.5 H11.5 V11.5 H16 Z" fill="url(#amber)" stroke="{INK}" '
            'stroke-width="1.2" stroke-linejoin="round"/>')


HULL = "M14 2 C20 8 25 16 25 26 V53 H3 V26 C3 16 8 8 14 2 Z"


def boat(fill, rim, console):
    return (f'<path d="{HULL}" fill="{fill}" stroke="{rim}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<rect x="9" y="24" width="10" height="12" rx="2" fill="{console}"/>'
            f'<path d="M8 44 H20" stroke="{console}" stroke-width="2"/>')


def sun_on_horizon(cx, horizon, r, sun_rim, line, line_rim):
    """A half sun on a horizon line (the caller adds the arrow)."""
    return (f'<path d="M{cx - r} {horizon} A{r} {r} 0 0 1 {cx + r} {horizon} Z" fill="url(#amber)" '
            f'stroke="{sun_rim}" stroke-width="1.2" stroke-linejoin="round"/>'
            f'<path d="M{cx - r - 7} {horizon + 1.5} H{cx + r + 7}" stroke="{line_rim}" stroke-width="4.5" '
            'stroke-linecap="round"/>'
            f'<path d="M{cx - r - 7} {horizon + 1.5} H{cx + r + 7}" stroke="{line}" stroke-width="2" '
            'stroke-linecap="round"/>')


def arrow(x, y0, y1, colour, rim):
    """A vertical arrow from y0 to its head at y1."""
    d = 1 if y1 > y0 else -1
    head = f"M{x - 4.5} {y1 - 4.5 * d} L{x} {y1} L{x + 4.5} {y1 - 4.5 * d}"
    return (f'<path d="M{x} {y0} V{y1} {head}" fill="none" stroke="{rim}" stroke-width="4.2" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M{x} {y0} V{y1} {head}" fill="none" stroke="{colour}" stroke-width="2" '
            'stroke-linecap="round" stroke-linejoin="round"/>')


def sun_pair():
    """The data box's icon: sunrise above (the sunrise row), sunset below."""
    rise = sun_on_horizon(22, 36, 10, INK, WHITE, DARK) + arrow(22, 22, 5, WHITE, DARK)
    sett = sun_on_horizon(22, 78, 10, INK, WHITE, DARK) + arrow(22, 46, 63, WHITE, DARK)
    return rise + sett


def sun_small(line, rim):
    return (sun_on_horizon(22, 26, 9, rim, line, rim) + arrow(10, 19, 5, line, rim) +
            arrow(34, 5, 19, line, rim))


def moon(size, phase):
    """The moon at a main phase: the lit part pale, the rest dark."""
    c = size / 2
    r = c - 2.5
    disc = f'<circle cx="{c}" cy="{c}" r="{r}" fill="{MOON_DARK if phase != "Full" else MOON_LIT}"/>'
    lit = ""
    if phase == "First":  # the right half lit, as seen in the northern sky
        lit = f'<path d="M{c} {c - r} A{r} {r} 0 0 1 {c} {c + r} Z" fill="{MOON_LIT}"/>'
    elif phase == "Third":
        lit = f'<path d="M{c} {c - r} A{r} {r} 0 0 0 {c} {c + r} Z" fill="{MOON_LIT}"/>'
    rims = (f'<circle cx="{c}" cy="{c}" r="{r + 0.9}" fill="none" stroke="{DARK}" stroke-width="1.6"/>'
            f'<circle cx="{c}" cy="{c}" r="{r - 0.2}" fill="none" stroke="#BFC6D2" stroke-width="1"/>')
    return disc + lit + rims


def trip():
    """The trip log's mark: a dashed wake from a start ring to an amber flag."""
    wake = "M5.5 22.5 C5.5 13.5 16 20.5 16 10.5"
    return (f'<path d="{wake}" fill="none" stroke="{DARK}" stroke-width="3.6" stroke-linecap="round"/>'
            f'<path d="{wake}" fill="none" stroke="{WHITE}" stroke-width="1.6" stroke-dasharray="2.6 1.8"/>'
            f'<circle cx="5.5" cy="22.5" r="2.6" fill="{WHITE}" stroke="{DARK}" stroke-width="1.2"/>'
            f'<path d="M19.5 25.5 V2.5" stroke="{DARK}" stroke-width="3.4" stroke-linecap="round"/>'
            f'<path d="M19.5 25.5 V2.5" stroke="{WHITE}" stroke-width="1.4" stroke-linecap="round"/>'
            f'<path d="M20.2 3 L27 7.5 L20.2 12 Z" fill="url(#amber)" stroke="{INK}" stroke-width="1.2" '
            'stroke-linejoin="round"/>')


ICONS = {
    "Cursor_icon": (32, 32, "the cursor mark: a white crosshair with a dark outline", crosshair(15.5, 8, 4, 14)),
    "WhiteCursor_icon": (20, 20, "the cursor bar's end: a small white crosshair", crosshair(9.5, 5, 2.5, 9)),
    "Bearing_needle_icon": (18, 30, "the bearing needle: an amber arrow pointing down", needle()),
    "XTE_boat_icon": (28, 56, "the cross-track boat: a white hull, bow up", boat(WHITE, DARK, "#7D8590")),
    "XTE_boat_inverted_icon": (28, 56, "the cross-track boat for the dark palettes: a dark hull, white rim",
                               boat(DARK, WHITE, "#9AA3AE")),
    "XTE_boat_red_icon": (28, 56, "the cross-track boat off course: a red hull", boat("#E3261C", DARK, WHITE)),
    "CV_Sunrise_Sunset_Icon": (44, 86, "sunrise above, sunset below", sun_pair()),
    "CV_Sunrise_Sunset_Icon_Tarsel_9": (44, 34, "the sun on the horizon, white lines with a dark rim",
                                        sun_small(WHITE, DARK)),
    "CV_Sunrise_Sunset_Icon_Tarsel_9_White": (44, 34, "the sun on the horizon, dark lines with a white rim",
                                              sun_small(DARK, WHITE)),
    "triplog_icon": (28, 28, "the trip log: a dashed wake from a start ring to an amber flag", trip()),
}
for _phase in ("New", "First", "Full", "Third"):
    ICONS[f"CV_Moon_Phase_{_phase}"] = (30, 30, f"the moon: {_phase.lower()}", moon(30, _phase))
    ICONS[f"CV_Tarsel_9_Moon_Phase_Databox_{_phase}"] = (26, 26, f"the moon in the data box: {_phase.lower()}",
                                                         moon(26, _phase))

# The marks drawn over busy pictures carry their own rims instead of a
# shadow.
NO_SHADOW = {"Cursor_icon", "WhiteCursor_icon"} | {n for n in ICONS if "Moon" in n}


def main():
    write_sources(ICONS, NO_SHADOW)


if __name__ == "__main__":
    main()
