#!/usr/bin/env python3
"""Draws the wireless remote's icons as SVG sources (svg/<name>.svg):

    remote_icons.py         (writes both sources; then render.sh NAME...)

The sync picture shows the handheld remote from the front, its seven
buttons in place (the two arrow keys side by side at the top, PLUS and
MINUS below them, then MENU, the data key and the amber MARK key), with
radio waves rising from its tip, so that the dialog's two steps point at
keys the user can find. The battery symbol is the rim of a battery with its
terminal, white over a dark outline and open inside: the gauge's level
column shows through it."""

from svg_source import DARK, INK, WHITE, svg, write_sources

BODY = "#2B303A"
KEY = "#4A5261"


def key(x, y, w, h, glyph, fill=KEY):
    """A rounded key with its white glyph (a path in key coordinates)."""
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="5" fill="{fill}" stroke="{DARK}" '
            f'stroke-width="1.2"/>'
            f'<path transform="translate({x} {y})" d="{glyph}" fill="none" stroke="{WHITE}" '
            'stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>')


def remote():
    waves = "".join(
        f'<path d="M{60 - r} {34 - r * 0.55} A{r} {r} 0 0 1 {60 + r} {34 - r * 0.55}" fill="none" '
        f'stroke="{DARK}" stroke-width="4" stroke-linecap="round"/>'
        f'<path d="M{60 - r} {34 - r * 0.55} A{r} {r} 0 0 1 {60 + r} {34 - r * 0.55}" fill="none" '
        f'stroke="url(#amber)" stroke-width="2" stroke-linecap="round"/>'
        for r in (10, 17, 24))
    body = (f'<rect x="30.5" y="36.5" width="59" height="178" rx="22" fill="{BODY}" stroke="{INK}" '
            'stroke-width="1.2"/>'
            f'<rect x="34.5" y="40.5" width="51" height="170" rx="18" fill="none" stroke="#5D6676" '
            'stroke-width="1"/>')
    keys = (key(37.5, 52.5, 21, 21, "M13 5 L7 10.5 L13 16") +            # left arrow (VIEW1)
            key(61.5, 52.5, 21, 21, "M8 5 L14 10.5 L8 16") +              # right arrow (VIEW2)
            key(37.5, 82.5, 21, 21, "M5 10.5 H16 M10.5 5 V16") +          # PLUS
            key(61.5, 82.5, 21, 21, "M5 10.5 H16") +                      # MINUS
            key(37.5, 112.5, 45, 19, "M14 6 H31 M14 9.5 H31 M14 13 H31") +  # MENU
            key(37.5, 139.5, 45, 19, "M15 5 H30 V14 H15 Z M22.5 5 V14") +   # data page
            key(40.5, 170.5, 39, 30, "M19.5 25 C15 19 13.5 16 13.5 12.5 A6 6 0 0 1 25.5 12.5 "
                "C25.5 16 24 19 19.5 25 Z M19.5 12.5 h0.01", fill="url(#amber)"))  # MARK: a waypoint pin
    return waves + body + keys


def battery():
    rim = "M3 9.5 H31 V52 H3 Z M11.5 9.5 V3.5 H22.5 V9.5"
    return (f'<path d="{rim}" fill="none" stroke="{DARK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="{rim}" fill="none" stroke="{WHITE}" stroke-width="1.8" stroke-linejoin="round"/>')


ICONS = {
    "Remote_Sync_Graphic": (120, 220, "the handheld remote with its seven keys, radio waves above", remote()),
    "Remote_Battery_Symbol": (34, 54, "a battery's rim and terminal, open inside", battery()),
}
NO_SHADOW = {"Remote_Battery_Symbol"}


def main():
    write_sources(ICONS, NO_SHADOW)


if __name__ == "__main__":
    main()
