#!/usr/bin/env python3
"""Draws the menu layers' own icons as SVG sources (svg/<name>.svg):

    menu_icons.py            (writes every source; then render.sh NAME...)

The tab icons are one symbol each, white on a transparent field; their
highlighted twins (`_over`) carry the same symbol on an amber pad, the
colour of the menu highlight. The sub-menu title icons of the radar, system
and network views are highlighted twins of the same kind. The waypoint
markers and the route icon follow the amber house style; the two anchor
status icons are a link symbol, green when the paired anchor is reached and
grey when it is not. The mask is the plain dark backdrop behind menus on
the full-screen diagnostic views."""

import os

INK = "#3A2A06"
WHITE = "#FFFFFF"
AMBER = """<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FFD878"/><stop offset="1" stop-color="#F29E00"/></linearGradient>"""

# The tab symbols, drawn in a 34 x 34 box, as SVG shapes filled or stroked
# with {c} (the symbol colour).
SYMBOLS = {
    "acc": '<rect x="9" y="11" width="16" height="12" rx="2" fill="none" stroke="{c}" stroke-width="2.5"/>'
           '<path d="M13 11 V7 M21 11 V7 M17 23 V28" stroke="{c}" stroke-width="2.5" stroke-linecap="round"/>',
    "Alarm": '<path d="M17 6 C11 6 10 12 10 17 L7 23 H27 L24 17 C24 12 23 6 17 6 Z" fill="{c}"/>'
             '<circle cx="17" cy="26" r="2.5" fill="{c}"/>',
    "ChartTab": '<path d="M6 9 L13 6 L21 9 L28 6 V25 L21 28 L13 25 L6 28 Z" fill="none" stroke="{c}" '
                'stroke-width="2.2" stroke-linejoin="round"/><path d="M13 6 V25 M21 9 V28" stroke="{c}" stroke-width="1.5"/>',
    "Corvane_Cartography": '<circle cx="17" cy="17" r="10" fill="none" stroke="{c}" stroke-width="2.2"/>'
                           '<path d="M17 9 L20 17 L17 25 L14 17 Z" fill="{c}"/>',
    "Navtab": '<path d="M17 5 L26 28 L17 22 L8 28 Z" fill="{c}"/>',
    "NetworkTab": '<circle cx="17" cy="8" r="3.5" fill="{c}"/><circle cx="8" cy="26" r="3.5" fill="{c}"/>'
                  '<circle cx="26" cy="26" r="3.5" fill="{c}"/><path d="M17 8 L8 26 L26 26 Z" fill="none" '
                  'stroke="{c}" stroke-width="2"/>',
    "PlatTab": '<path d="M5 21 H29 L25 27 H9 Z" fill="{c}"/><path d="M17 6 V20 M17 7 L25 17 H17" '
               'fill="none" stroke="{c}" stroke-width="2" stroke-linejoin="round"/>',
    "Setup": '<circle cx="17" cy="17" r="6" fill="none" stroke="{c}" stroke-width="3"/>'
             '<path d="M17 5 V10 M17 24 V29 M5 17 H10 M24 17 H29 M8.5 8.5 L12 12 M22 22 L25.5 25.5 '
             'M8.5 25.5 L12 22 M22 12 L25.5 8.5" stroke="{c}" stroke-width="3" stroke-linecap="round"/>',
    "SonarTab": '<path d="M17 7 V12 M17 7 L10 27 M17 7 L24 27" stroke="{c}" stroke-width="2" '
                'stroke-linecap="round"/><path d="M8 27 Q17 22 26 27" fill="none" stroke="{c}" stroke-width="2.5"/>',
    "ViewTab": '<rect x="6" y="8" width="22" height="18" rx="2" fill="none" stroke="{c}" stroke-width="2.2"/>'
               '<path d="M17 8 V26 M6 17 H17" stroke="{c}" stroke-width="2"/>',
    "Radar": '<circle cx="17" cy="17" r="11" fill="none" stroke="{c}" stroke-width="2"/>'
             '<circle cx="17" cy="17" r="5" fill="none" stroke="{c}" stroke-width="1.5"/>'
             '<path d="M17 17 L25 9" stroke="{c}" stroke-width="2.5" stroke-linecap="round"/>',
    "System": '<rect x="7" y="8" width="20" height="14" rx="1.5" fill="none" stroke="{c}" stroke-width="2.2"/>'
              '<path d="M13 27 H21 M17 22 V27" stroke="{c}" stroke-width="2.2"/>',
    "NMEA2K": '<path d="M6 17 H28 M10 17 V10 M17 17 V24 M24 17 V10" stroke="{c}" stroke-width="2.5" '
              'stroke-linecap="round"/><circle cx="10" cy="9" r="2.5" fill="{c}"/>'
              '<circle cx="17" cy="25" r="2.5" fill="{c}"/><circle cx="24" cy="9" r="2.5" fill="{c}"/>',
}

TABS = ["acc", "Alarm", "ChartTab", "Corvane_Cartography", "Navtab", "NetworkTab", "PlatTab", "Setup",
        "SonarTab", "ViewTab"]
OVER_ONLY = ["Radar", "System", "NMEA2K"]


def head(w, h, comment):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'  <!-- {comment} -->\n  <defs>{AMBER}</defs>\n')


def plain(sym):
    body = SYMBOLS[sym].format(c=WHITE)
    shadow = SYMBOLS[sym].format(c="#000")
    return (head(34, 34, f"tab symbol {sym}, white") +
            f'  <g transform="translate(0.8 1)" opacity="0.45">{shadow}</g>\n  {body}\n</svg>\n')


def over(sym):
    body = SYMBOLS[sym].format(c=INK)
    return (head(34, 34, f"tab symbol {sym}, highlighted: dark on an amber pad") +
            '  <rect x="2.5" y="2.5" width="29" height="29" rx="5" transform="translate(0.8 1)" fill="#000" '
            'fill-opacity="0.45"/>\n'
            '  <rect x="2.5" y="2.5" width="29" height="29" rx="5" fill="url(#amber)" stroke="#3A2A06" '
            f'stroke-width="1.2"/>\n  {body}\n</svg>\n')


def marker(name, filled):
    # A flag on a pole: filled amber for the last saved point, hollow for
    # the point under the cursor.
    fill = 'url(#amber)' if filled else 'none'
    return (head(32, 30, f"waypoint marker ({'last saved' if filled else 'under the cursor'})") +
            '  <path d="M8 27 V4 M8 5 L25 10 L8 16" fill="none" stroke="#000" stroke-opacity="0.45" '
            'stroke-width="3" transform="translate(0.8 1)"/>\n'
            f'  <path d="M8 5 L25 10 L8 16 Z" fill="{fill}" stroke="{"#FFD878" if not filled else INK}" '
            'stroke-width="1.6" stroke-linejoin="round"/>\n'
            f'  <path d="M8 27.5 V4" stroke="{WHITE}" stroke-width="2" stroke-linecap="round"/>\n</svg>\n')


def route():
    return (head(44, 44, "route: three points joined by legs") +
            '  <path d="M9 34 L20 14 L35 26" fill="none" stroke="#000" stroke-opacity="0.45" stroke-width="4" '
            'transform="translate(0.8 1)"/>\n'
            '  <path d="M9 34 L20 14 L35 26" fill="none" stroke="#FFFFFF" stroke-width="2.5" '
            'stroke-linejoin="round"/>\n' +
            "".join(f'  <circle cx="{x}" cy="{y}" r="5" fill="url(#amber)" stroke="{INK}" stroke-width="1.2"/>\n'
                    for x, y in ((9, 34), (20, 14), (35, 26))) + '</svg>\n')


def link(connected):
    c = "#3CC83C" if connected else "#8C8C8C"
    return (head(30, 30, f"paired anchor, {'reached' if connected else 'not reached'}") +
            f'  <circle cx="15" cy="15" r="12" fill="{c}" stroke="{INK}" stroke-width="1.2"/>\n'
            '  <path d="M10 10 L20 20 L15 25 V5 L20 10 L10 20" fill="none" stroke="#FFFFFF" stroke-width="2" '
            'stroke-linejoin="round"/>\n</svg>\n')


def mask():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="800" height="480" viewBox="0 0 800 480">\n'
            '  <!-- the dark backdrop behind menus on full-screen diagnostic views -->\n'
            '  <rect width="800" height="480" fill="#424142"/>\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = {}
    for t in TABS:
        out[f"{t}_icon"] = plain(t)
        out[f"{t}_icon_over"] = over(t)
    for t in OVER_ONLY:
        out[f"{t}_icon_over"] = over(t)
    out["route_icon_menu"] = route()
    out["CV_Tarsel_Cursor_Wpt"] = marker("cursor", False)
    out["CV_Tarsel_Last_Saved_Wpt"] = marker("saved", True)
    out["CV_Tbt_Icon_devicelist_Icon_paired_connected"] = link(True)
    out["CV_Tbt_Icon_devicelist_paired_notconnected"] = link(False)
    out["CV_Tarsel_9_Mask"] = mask()
    for name, text in out.items():
        with open(os.path.join(here, "svg", name + ".svg"), "w") as f:
            f.write(text)
    print(" ".join(out))


if __name__ == "__main__":
    main()
