#!/usr/bin/env python3
"""Draws the large waypoint icons as SVG sources (svg/nav_large_*.svg):

    nav_large_icons.py            (writes every source; then render.sh)

Every waypoint icon is a round badge with a shadow and the house outline,
holding one symbol: amber for most, pale ice blue for the ice-fishing
family, red for warnings and the man-overboard mark. The symbols are drawn
here from a few shared parts (fish, hole, slash) so that the family stays
consistent; edit a symbol below, run this script and render.sh, and commit
the script, the sources and the pictures."""

import os

SIZE = 32
CX, CY, R = 15.5, 15.0, 13.0
INK = "#3A2A06"      # outline and symbols on amber
ICE_INK = "#0B2F52"  # symbols on the ice badge
WHITE = "#FFFFFF"

BADGES = {
    "amber": ("#FFD878", "#F29E00", INK),
    "ice": ("#F2FAFF", "#8CC6EE", ICE_INK),
    "red": ("#FF8A7A", "#D42A1A", INK),
}


def svg(name, badge, body, comment):
    top, bottom, _ = BADGES[badge]
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <!-- {comment} -->
  <defs>
    <linearGradient id="badge" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <circle cx="{CX}" cy="{CY}" r="{R}" transform="translate(0.8 1)" fill="#000" fill-opacity="0.45"/>
  <circle cx="{CX}" cy="{CY}" r="{R}" fill="url(#badge)" stroke="{INK}" stroke-width="1.2"/>
{body}
</svg>
"""


def stroke(d, ink, w=1.8, fill="none", cap="round"):
    return (f'  <path d="{d}" fill="{fill}" stroke="{ink}" stroke-width="{w}" '
            f'stroke-linecap="{cap}" stroke-linejoin="round"/>')


def fill(d, ink, outline=None, w=1.0):
    extra = f' stroke="{outline}" stroke-width="{w}" stroke-linejoin="round"' if outline else ""
    return f'  <path d="{d}" fill="{ink}"{extra}/>'


def circle(cx, cy, r, ink, sw=None, paint="none"):
    if sw is None:
        return f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{ink}"/>'
    return f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{paint}" stroke="{ink}" stroke-width="{sw}"/>'


# --- shared parts ------------------------------------------------------------

def fish(ink, body="plain", length=17.0, height=8.0, y=15.5):
    """A fish facing left: body, tail, eye; body variants add marks."""
    x0 = CX - length / 2 + 0.5
    x1 = x0 + length * 0.78
    h = height / 2
    parts = [
        fill(f"M{x0} {y} C{x0 + 3} {y - h - 1} {x1 - 3} {y - h} {x1} {y} "
             f"C{x1 - 3} {y + h} {x0 + 3} {y + h + 1} {x0} {y} Z", ink),
        fill(f"M{x1 - 0.5} {y} L{x0 + length} {y - h} L{x0 + length - 1} {y} "
             f"L{x0 + length} {y + h} Z", ink),
        circle(x0 + 2.6, y - 0.9, 0.9, WHITE),
    ]
    if body == "stripes":
        for k in range(3):
            sx = x0 + 5.5 + k * 2.6
            parts.append(stroke(f"M{sx} {y - h + 1.2} L{sx - 0.6} {y + h - 1.2}", WHITE, 0.9))
    elif body == "spots":
        for dx, dy in ((5.5, -1.2), (8.5, 0.8), (10.5, -1.0), (7.0, 2.0)):
            parts.append(circle(x0 + dx, y + dy, 0.7, WHITE))
    elif body == "mouth":
        parts.append(stroke(f"M{x0} {y + 0.3} L{x0 + 2.6} {y + 1.0}", WHITE, 0.9))
    elif body == "sail":
        parts.append(fill(f"M{x0 + 4} {y - h + 0.5} C{x0 + 5} {y - h - 6} {x0 + 10} {y - h - 6} "
                          f"{x0 + 12} {y - h + 0.5} Z", ink))
    elif body == "spot":
        parts.append(circle(x1 - 1.8, y - 0.5, 1.1, WHITE))
    elif body == "bar":
        parts.append(stroke(f"M{x0 + 5} {y} L{x1 - 1.5} {y}", WHITE, 0.9))
    return "\n".join(parts)


def hole(ink, y=19.0):
    return "\n".join([
        f'  <ellipse cx="{CX}" cy="{y}" rx="7" ry="3" fill="{ink}"/>',
        f'  <ellipse cx="{CX}" cy="{y - 0.6}" rx="5.2" ry="1.8" fill="#1E5E94"/>',
    ])


def slash(ink="#D42A1A"):
    return "\n".join([
        circle(CX, CY, 9.2, ink, 2.0),
        stroke(f"M{CX - 6.5} {CY - 6.5} L{CX + 6.5} {CY + 6.5}", ink, 2.0),
    ])


def anchor(ink):
    return "\n".join([
        circle(CX, 8.5, 1.8, ink, 1.6),
        stroke(f"M{CX} 10.3 L{CX} 22.5 M{CX - 4} 13.2 L{CX + 4} 13.2", ink),
        stroke(f"M{CX - 6.5} 17.5 C{CX - 6} 21.5 {CX - 3} 22.8 {CX} 22.8 "
               f"C{CX + 3} 22.8 {CX + 6} 21.5 {CX + 6.5} 17.5", ink),
        stroke(f"M{CX - 8} 18.8 L{CX - 6.5} 17.2 L{CX - 5} 18.8 M{CX + 5} 18.8 L{CX + 6.5} 17.2 L{CX + 8} 18.8", ink, 1.4),
    ])


def waypoint_mark(ink):
    return "\n".join([
        circle(CX, CY, 6.2, ink, 1.8, WHITE),
        circle(CX, CY, 2.6, ink),
    ])


def rocks(ink, y=20.5):
    return "\n".join([
        fill(f"M6.5 {y} L8.5 {y - 5} L11.5 {y - 6.5} L14 {y - 4} L14.5 {y} Z", ink),
        fill(f"M13 {y} L15.5 {y - 8} L19 {y - 9} L21.5 {y - 5.5} L22 {y} Z", ink),
        fill(f"M20.5 {y} L22.5 {y - 3.5} L24.5 {y - 3} L25.5 {y} Z", ink),
        stroke(f"M5 {y + 1.5} L26 {y + 1.5}", ink, 1.4),
    ])


def snowflake(ink):
    arms = []
    for a in (0, 60, 120):
        arms.append(f'  <g transform="rotate({a} {CX} {CY})">' +
                    stroke(f"M{CX} {CY - 8.5} L{CX} {CY + 8.5} M{CX - 2.5} {CY - 7} L{CX} {CY - 5} "
                           f"L{CX + 2.5} {CY - 7} M{CX - 2.5} {CY + 7} L{CX} {CY + 5} L{CX + 2.5} {CY + 7}",
                           ink, 1.5).strip() + "</g>")
    return "\n".join(arms)


def check(ink, x=20.5, y=9.5):
    return stroke(f"M{x - 3} {y} L{x - 1} {y + 2.2} L{x + 3} {y - 2.5}", ink, 1.8)


def cross(ink, x=20.5, y=9.5):
    return stroke(f"M{x - 2.5} {y - 2.5} L{x + 2.5} {y + 2.5} M{x + 2.5} {y - 2.5} L{x - 2.5} {y + 2.5}", ink, 1.8)


# --- the icons, in icon-number order ---------------------------------------------
# (enum name, badge, comment, body)

def icons():
    A, I, D = INK, ICE_INK, INK
    return [
        ("WAYPOINT1", "amber", "Waypoint: a white ring with a dark centre on amber.", waypoint_mark(A)),
        ("HOME1", "amber", "Home: a house.",
         fill("M7 15.5 L15.5 7.5 L24 15.5 L21.5 15.5 L21.5 23 L17.5 23 L17.5 18.5 L13.5 18.5 L13.5 23 "
              "L9.5 23 L9.5 15.5 Z", A)),
        ("CROSS1", "amber", "Cross: a bold diagonal cross.",
         stroke("M9.5 9 L21.5 21 M21.5 9 L9.5 21", A, 3.2)),
        ("FISH1", "amber", "Fish.", fish(A)),
        ("DUCK1", "amber", "Duck: a swimming duck.",
         "\n".join([fill("M8 17.5 C8 13.5 12 13 15 14.5 L17.5 15.5 C19 12 21.5 10.5 22.5 12.5 "
                         "C23 14 22 15.5 21 16 C23 17 23.5 19 21.5 21 L10.5 21 C9 20.5 8 19.5 8 17.5 Z", A),
                    fill("M22.3 12.2 L25.5 12.8 L22.6 13.8 Z", A),
                    circle(21.3, 12.6, 0.7, WHITE),
                    stroke("M6 23.5 C8 22.5 10 24.5 12 23.5 C14 22.5 16 24.5 18 23.5 C20 22.5 22 24.5 24.5 23.5",
                           A, 1.2)])),
        ("BUOY1", "amber", "Buoy: a striped can buoy on the water.",
         "\n".join([fill("M12 21 L13.5 9 L17.5 9 L19 21 Z", A),
                    fill("M13.1 12.5 L17.9 12.5 L18.3 15.5 L12.7 15.5 Z", WHITE),
                    stroke("M15.5 9 L15.5 6.5", A, 1.4),
                    stroke("M7 23 C9 21.8 11 24.2 13 23 C15 21.8 17 24.2 19 23 C21 21.8 23 24.2 24.5 23", A, 1.4)])),
        ("ANCHOR1", "amber", "Anchor.", anchor(A)),
        ("AIRPORT1", "amber", "Airport: an aeroplane seen from above.",
         fill("M15.5 6 C16.5 6 17 7 17 8.5 L17 13 L24.5 17 L24.5 19 L17 16.8 L17 21.5 L19.5 23.5 L19.5 24.8 "
              "L15.5 23.8 L11.5 24.8 L11.5 23.5 L14 21.5 L14 16.8 L6.5 19 L6.5 17 L14 13 L14 8.5 C14 7 14.5 6 15.5 6 Z",
              A)),
        ("CAMP1", "amber", "Camp: a tent.",
         "\n".join([fill("M6 22.5 L15.5 7.5 L25 22.5 Z", A),
                    fill("M15.5 13 L19 22.5 L12 22.5 Z", WHITE)])),
        ("DANGER1", "red", "Danger: an exclamation mark in a white triangle.",
         "\n".join([fill("M15.5 6.5 L24.5 22.5 L6.5 22.5 Z", WHITE, D, 1.2),
                    stroke("M15.5 11.5 L15.5 17", D, 2.2),
                    circle(15.5, 20, 1.2, D)])),
        ("GAS1", "amber", "Fuel: a fuel pump with its hose.",
         "\n".join([fill("M9 23.5 L9 8.5 C9 7.5 9.5 7 10.5 7 L16.5 7 C17.5 7 18 7.5 18 8.5 L18 23.5 Z", A),
                    fill("M10.8 9 L16.2 9 L16.2 13.5 L10.8 13.5 Z", WHITE),
                    stroke("M18 11 L21 13 L21 20 C21 21.5 23.5 21.5 23.5 20 L23.5 12 L21.5 9.5", A, 1.5)])),
        ("ROCKS1", "amber", "Rocks: boulders breaking the water.", rocks(A)),
        ("WEED1", "amber", "Weed: strands of water weed.",
         "\n".join([stroke("M10 24 C8 20 12 17 10 13 C9 11 10.5 9 11.5 8", A, 1.8),
                    stroke("M15.5 24 C14 19 17.5 16 15.5 11 C15 9.5 15.5 7.5 16.5 6.5", A, 1.8),
                    stroke("M21 24 C19.5 20.5 23 18.5 21.5 15 C21 13.5 21.5 12 22.5 11", A, 1.8)])),
        ("WRECK1", "amber", "Wreck: a sunken hull with its mast.",
         "\n".join([fill("M6.5 16.5 L24.5 19.5 L22 23.5 L8.5 22 Z", A),
                    stroke("M14.5 17.5 L18.5 7.5 M15.5 10.5 L20.5 12", A, 1.6),
                    stroke("M5.5 14 C7.5 13 9.5 15 11.5 14 M19.5 15.5 C21.5 14.5 23.5 16.5 25.5 15.5", A, 1.2)])),
        ("PHONE1", "amber", "Telephone: a handset.",
         fill("M9.5 8 L13 7.5 L14.5 11.5 L12.3 13 C13.3 15.5 15.5 17.7 18 18.7 L19.5 16.5 L23.5 18 L23 21.5 "
              "C22.5 23 21 23.5 19.5 23 C13.5 21.5 9.5 17.5 8 11.5 C7.5 10 8 8.5 9.5 8 Z", A)),
        ("RESTAURANT1", "amber", "Restaurant: fork and knife.",
         "\n".join([stroke("M11 7.5 L11 12.5 C11 14 12.5 15 13 15 C13.5 15 15 14 15 12.5 L15 7.5 M13 7.5 L13 23.5",
                           A, 1.6),
                    fill("M19 23.5 L19 7.5 C21.5 8.5 22.5 11.5 22.5 15 L20.5 15.5 L20.5 23.5 Z", A)])),
        ("BEVERAGE1", "amber", "Drinks: a cup with steam.",
         "\n".join([fill("M8.5 13 L20.5 13 L19.5 22 C19.3 23 18.5 23.5 17.5 23.5 L11.5 23.5 C10.5 23.5 9.7 23 9.5 22 Z",
                         A),
                    stroke("M20.3 15 C23.5 14.5 24 19 20 19.5", A, 1.5),
                    stroke("M12 11 C11 9.5 13 8.5 12 7 M15.5 11 C14.5 9.5 16.5 8.5 15.5 7", A, 1.2)])),
        ("MOOR1", "amber", "Mooring: a bollard with a rope loop.",
         "\n".join([fill("M11.5 23.5 L11.5 14 C11.5 12 12 11.5 13 11.5 L18 11.5 C19 11.5 19.5 12 19.5 14 L19.5 23.5 Z",
                         A),
                    fill("M10 11.5 C10 9 12.5 8 15.5 8 C18.5 8 21 9 21 11.5 Z", A),
                    f'  <ellipse cx="{CX}" cy="17" rx="7.5" ry="2.6" fill="none" stroke="{WHITE}" stroke-width="1.4"/>'])),
        ("PIER1", "amber", "Pier: a deck on its piles.",
         "\n".join([fill("M6 11.5 L25 11.5 L25 14.5 L6 14.5 Z", A),
                    stroke("M8.5 14.5 L8.5 22 M13 14.5 L13 22 M18 14.5 L18 22 M22.5 14.5 L22.5 22", A, 1.8),
                    stroke("M5.5 19 C7.5 18 9.5 20 11.5 19 C13.5 18 15.5 20 17.5 19 C19.5 18 21.5 20 25.5 19",
                           WHITE, 1.1)])),
        ("SLIP1", "amber", "Slip: a berth between two fingers.",
         "\n".join([stroke("M8.5 7.5 L8.5 23.5 L22.5 23.5 L22.5 7.5", A, 2.4),
                    fill("M15.5 9.5 C17.5 11 18 13.5 18 16 L18 20.5 L13 20.5 L13 16 C13 13.5 13.5 11 15.5 9.5 Z",
                         WHITE, A, 1.0)])),
        ("BOATRAMP1", "amber", "Boat ramp: a trailer slope into the water.",
         "\n".join([fill("M5.5 21 L25.5 12 L25.5 21 Z", A),
                    fill("M10 14.5 L20 10 L19.5 8 L15.5 8.5 L10.5 11.5 Z", A),
                    stroke("M5 23.5 C7 22.5 9 24.5 11 23.5 C13 22.5 15 24.5 17 23.5", A, 1.2)])),
        ("CIRCLE", "amber", "Circle: a white ring.", circle(CX, CY, 6.5, A, 2.6, "none") + "\n" +
         circle(CX, CY, 6.5, WHITE, 1.2, "none")),
        ("DIAMOND", "amber", "Diamond: a white diamond.",
         fill("M15.5 6.5 L23.5 15 L15.5 23.5 L7.5 15 Z", WHITE, A, 1.4)),
        ("FLAG", "amber", "Flag on its pole.",
         "\n".join([stroke("M10 24 L10 6.5", A, 1.8),
                    fill("M10.5 7 C14 5.5 16.5 9 22.5 7.5 L22.5 15.5 C16.5 17 14 13.5 10.5 15 Z", A)])),
        ("PATTERN", "amber", "Search pattern: a square spiral.",
         stroke("M15.5 15 L17.5 15 L17.5 17.5 L13 17.5 L13 12.5 L20 12.5 L20 20 L10.5 20 L10.5 10 L22.5 10 L22.5 22.5",
                A, 1.5, cap="square")),
        ("SHOWER", "amber", "Showers: a shower head and drops.",
         "\n".join([stroke("M9 23 L9 10 C9 7.5 11 6.5 13 6.5 C15 6.5 16.5 7.5 16.5 9.5", A, 1.6),
                    fill("M12.5 12 C12.5 9.5 14.5 9 16.5 9 C18.5 9 20.5 9.5 20.5 12 Z", A),
                    circle(14, 15, 0.9, A), circle(16.5, 16.5, 0.9, A), circle(19, 15, 0.9, A),
                    circle(15, 19, 0.9, A), circle(18, 19.5, 0.9, A), circle(20.5, 18, 0.9, A)])),
        ("WATER", "amber", "Drinking water: a drop.",
         "\n".join([fill("M15.5 6 C18 10.5 21.5 13.5 21.5 17.5 C21.5 21 18.8 23.5 15.5 23.5 C12.2 23.5 9.5 21 9.5 17.5 "
                         "C9.5 13.5 13 10.5 15.5 6 Z", A),
                    stroke("M12.5 17.5 C12.5 19.5 13.5 20.5 15 21", WHITE, 1.2)])),
        ("TIMBER", "amber", "Timber: stacked logs.",
         "\n".join([circle(11, 20, 3.2, A, 1.4, WHITE), circle(20, 20, 3.2, A, 1.4, WHITE),
                    circle(15.5, 12.5, 3.2, A, 1.4, WHITE),
                    circle(11, 20, 1.1, A), circle(20, 20, 1.1, A), circle(15.5, 12.5, 1.1, A)])),
        ("WAYPOINT_RECORDING", "amber", "Waypoint with a recording: the waypoint mark and a red record dot.",
         "\n".join([circle(13.5, 16.5, 5.5, A, 1.6, WHITE), circle(13.5, 16.5, 2.2, A),
                    circle(21, 9.5, 3.4, "#D42A1A"), circle(21, 9.5, 3.4, A, 1.0)])),
        ("WAYPOINT_SNAPSHOT", "amber", "Waypoint with a snapshot: a camera.",
         "\n".join([fill("M7 11.5 L11 11.5 L12.5 9 L18.5 9 L20 11.5 L24 11.5 C24.8 11.5 25 12 25 12.8 L25 21 "
                         "C25 21.8 24.8 22 24 22 L7 22 C6.2 22 6 21.8 6 21 L6 12.8 C6 12 6.2 11.5 7 11.5 Z", A),
                    circle(15.5, 16.5, 3.8, WHITE), circle(15.5, 16.5, 2, A)])),
        ("MOB", "red", "Man overboard: a life ring, red and white.",
         "\n".join([circle(CX, CY, 7.5, WHITE, 4.0),
                    stroke(f"M{CX} {CY - 9.5} L{CX} {CY - 5.5} M{CX} {CY + 5.5} L{CX} {CY + 9.5} "
                           f"M{CX - 9.5} {CY} L{CX - 5.5} {CY} M{CX + 5.5} {CY} L{CX + 9.5} {CY}", "#D42A1A", 2.6,
                           cap="butt"),
                    circle(CX, CY, 9.5, INK, 1.0), circle(CX, CY, 5.5, INK, 1.0)])),
        ("BAD_ICE_HOLE", "ice", "Bad ice hole: a hole with a red cross.",
         hole(I) + "\n" + cross("#D42A1A", 15.5, 10.5)),
        ("BASS", "amber", "Bass: a fish with a wide mouth.", fish(A, "mouth", 18, 9)),
        ("BEACH", "amber", "Beach: a sunshade on the sand.",
         "\n".join([fill("M7 14 C8 8.5 12 6.5 15.5 6.5 C19 6.5 23 8.5 24 14 Z", A),
                    stroke("M15.5 14 L15.5 22.5", A, 1.6),
                    stroke("M11.5 8 L10.5 14 M19.5 8 L20.5 14", WHITE, 1.0),
                    stroke("M7 23 L24 23", A, 1.6)])),
        ("BEACON", "amber", "Beacon: a light tower sending its light.",
         "\n".join([fill("M13 24 L14 11 L17 11 L18 24 Z", A),
                    fill("M13.2 8.5 L17.8 8.5 L17.8 11 L13.2 11 Z", WHITE, A, 1.0),
                    fill("M13 8.5 L15.5 6.5 L18 8.5 Z", A),
                    stroke("M10.5 7.5 L7.5 6 M10.5 10 L7 10.5 M20.5 7.5 L23.5 6 M20.5 10 L24 10.5", A, 1.3),
                    stroke("M13.6 16 L17.4 16 M13.3 20 L17.7 20", WHITE, 1.0)])),
        ("CAR", "amber", "Car park: a car.",
         "\n".join([fill("M7 19.5 L7 16 L9.5 11.5 C10 10.5 10.8 10 12 10 L19 10 C20.2 10 21 10.5 21.5 11.5 L24 16 "
                         "L24 19.5 Z", A),
                    fill("M10.8 15.5 L12 12 L19 12 L20.2 15.5 Z", WHITE),
                    circle(10.5, 20.5, 2.2, A), circle(20.5, 20.5, 2.2, A)])),
        ("COAST_GUARD", "amber", "Coast guard: a shield with a cross.",
         "\n".join([fill("M15.5 6.5 L23 9 C23 16 20 21 15.5 23.5 C11 21 8 16 8 9 Z", A),
                    stroke("M15.5 10 L15.5 19.5 M11.5 14 L19.5 14", WHITE, 2.0, cap="butt")])),
        ("CRACK_IN_ICE", "ice", "Crack in the ice: a jagged crack across the sheet.",
         "\n".join([stroke("M5.5 15 L10 13.5 L12.5 17 L16 12 L19 16.5 L22 13 L25.5 15", I, 1.8),
                    stroke("M12.5 17 L11.5 21 M19 16.5 L20.5 20", I, 1.2)])),
        ("DAM", "amber", "Dam: a wall holding back the water.",
         "\n".join([fill("M14 7.5 L18.5 7.5 L22 23.5 L14 23.5 Z", A),
                    stroke("M5.5 11 C7.5 10 9.5 12 11.5 11 M5.5 15 C7.5 14 9.5 16 11.5 15 M5.5 19 C7.5 18 9.5 20 11.5 19",
                           A, 1.3),
                    stroke("M15 12 L18.5 12 M15 16.5 L19.8 16.5 M15 21 L20.8 21", WHITE, 1.0)])),
        ("DROP_OFF", "amber", "Drop-off: the bottom stepping down.",
         "\n".join([fill("M5.5 11 L13.5 11 L17.5 20.5 L25.5 20.5 L25.5 24 L5.5 24 Z", A),
                    stroke("M17 8.5 L17 15 M14.8 12.8 L17 15 L19.2 12.8", A, 1.5)])),
        ("FINE_CROSS", "amber", "Fine cross: a thin cross-hair.",
         "\n".join([stroke("M15.5 5.5 L15.5 24.5 M6 15 L25 15", A, 1.2, cap="butt"),
                    circle(CX, CY, 3.5, A, 1.0)])),
        ("GOOD_CATCH", "amber", "Good catch: a fish and a star.",
         fish(A, "plain", 14, 7, 18) + "\n" +
         fill("M21.5 5.5 L22.7 8.4 L25.8 8.6 L23.4 10.6 L24.2 13.6 L21.5 12 L18.8 13.6 L19.6 10.6 L17.2 8.6 "
              "L20.3 8.4 Z", WHITE, A, 0.9)),
        ("GOOD_ICE_HOLE", "ice", "Good ice hole: a hole with a green tick.",
         hole(I) + "\n" + check("#1B8A2E", 15.5, 10.5)),
        ("GRASS", "amber", "Grass: tufts of grass.",
         stroke("M8 23 L6.5 15 M9.5 23 L10 13 M11 23 L13.5 16 M17 23 L15.5 11 M18.5 23 L19 9.5 M20 23 L23 13 "
                "M22 23 L25 18", A, 1.5)),
        ("GRAVEL", "amber", "Gravel: a bed of small stones.",
         "\n".join([circle(x, y, r, A) for x, y, r in
                    ((9, 19.5, 1.6), (13, 21, 1.4), (17, 19.5, 1.7), (21.5, 21, 1.4), (11, 16, 1.3),
                     (15, 16.5, 1.2), (19.5, 16, 1.4), (23, 17.5, 1.1), (8, 22.5, 1.0), (15.5, 23, 1.1),
                     (13, 12.5, 1.0), (18, 12.8, 1.1))])),
        ("GROUSE", "amber", "Grouse: a game bird.",
         "\n".join([fill("M7 19 C7 14.5 10.5 12.5 14.5 13.5 C15.5 10.5 17.5 8.5 20 9 C22 9.5 22.5 11.5 21.5 13 "
                         "C23.5 14.5 24.5 17.5 23 20.5 C21.5 22.5 17 23 13 22.5 C10 22 8 21 7 19 Z", A),
                    fill("M21.8 10.5 L24.5 11.2 L21.8 12 Z", A),
                    circle(20.3, 10.9, 0.7, WHITE),
                    stroke("M10.5 18 C13 19.5 16 19.5 18.5 18", WHITE, 1.0),
                    stroke("M14 22.5 L13 25 M18 22.5 L18.5 25", A, 1.3)])),
        ("ICE", "ice", "Ice: a block of ice.",
         "\n".join([fill("M8.5 12 L15.5 8.5 L22.5 12 L22.5 20 L15.5 23.5 L8.5 20 Z", WHITE, I, 1.4),
                    stroke("M8.5 12 L15.5 15.5 L22.5 12 M15.5 15.5 L15.5 23.5", I, 1.2)])),
        ("INFORMATION", "amber", "Information: the letter i on a white disc.",
         "\n".join([circle(CX, CY, 8, WHITE), circle(CX, CY, 8, A, 1.0),
                    circle(15.5, 10.8, 1.4, A), stroke("M15.5 14 L15.5 20.5", A, 2.4, cap="butt")])),
        ("LOBSTER", "amber", "Lobster: claws and tail.",
         "\n".join([fill("M15.5 10 C17.5 10 18 12 18 14 L18 19 L17 21.5 L18.5 24 L12.5 24 L14 21.5 L13 19 L13 14 "
                         "C13 12 13.5 10 15.5 10 Z", A),
                    stroke("M13.5 11.5 L10 9 M17.5 11.5 L21 9", A, 1.4),
                    fill("M10.5 9.5 C7 9.5 6.5 5.5 8 4.5 C8.5 6 10 6.5 11 6 C11.5 7.5 11.5 8.5 10.5 9.5 Z", A),
                    fill("M20.5 9.5 C24 9.5 24.5 5.5 23 4.5 C22.5 6 21 6.5 20 6 C19.5 7.5 19.5 8.5 20.5 9.5 Z", A),
                    stroke("M13 15 L9.5 16.5 M13 17 L9.5 19 M18 15 L21.5 16.5 M18 17 L21.5 19", A, 1.0)])),
        ("MACKERAL", "amber", "Mackerel: a slim fish with wavy bars.",
         fish(A, "stripes", 19, 6.5)),
        ("MUD", "amber", "Mud: a soft, lumpy bottom.",
         "\n".join([fill("M5.5 24 L5.5 19 C7.5 16.5 10 18.5 12 16.5 C14 14.5 16.5 17 18.5 15.5 C21 14 23.5 16.5 25.5 "
                         "16.5 L25.5 24 Z", "#7A4A12", A, 1.2),
                    circle(11, 20.5, 1.0, "#C89048"), circle(17, 19.5, 1.2, "#C89048"),
                    circle(21.5, 21.5, 0.9, "#C89048")])),
        ("NO_ANCHOR", "amber", "No anchoring: an anchor struck through.", anchor(A) + "\n" + slash()),
        ("NO_HORN", "amber", "No horn: a horn struck through.",
         "\n".join([fill("M9 13 L12 13 L19.5 8 L19.5 22 L12 17 L9 17 Z", A), slash()])),
        ("PANFISH", "amber", "Panfish: a deep, round fish.", fish(A, "spot", 15, 11)),
        ("PICNIC", "amber", "Picnic: a picnic table.",
         "\n".join([stroke("M7 12 L24 12", A, 2.2), stroke("M8 17 L23 17", A, 1.8),
                    stroke("M11 12 L8.5 23 M20 12 L22.5 23", A, 1.8)])),
        ("PLAYGROUND", "amber", "Playground: a swing.",
         "\n".join([stroke("M7 23.5 L11 7.5 L20 7.5 L24 23.5", A, 1.8),
                    stroke("M14 7.5 L14 18 M18 7.5 L18 18", A, 1.2),
                    stroke("M13 18.5 L19 18.5", A, 2.2)])),
        ("REDFISH", "amber", "Redfish: a copper fish with a tail spot.", fish("#A8320A", "spot", 18, 8)),
        ("REEF_ICON", "amber", "Reef: branching coral.",
         "\n".join([stroke("M15.5 24 L15.5 14 M15.5 18 L11 14 L11 9.5 M15.5 14 L19.5 10 L19.5 7 M11 12 L8 10 "
                           "M19.5 12.5 L23 11.5 M15.5 14 L15.5 8", A, 1.8),
                    stroke("M7 24 L24 24", A, 1.6)])),
        ("RESTRICTED_AREA", "red", "Restricted area: a white bar across a no-entry disc.",
         fill("M8 12.5 L23 12.5 L23 17.5 L8 17.5 Z", WHITE, INK, 1.0)),
        ("ROCK_PILE", "amber", "Rock pile: rocks heaped up.",
         "\n".join([fill("M7 23 L9 18.5 L13 18 L14 23 Z", A), fill("M14.5 23 L15.5 18 L20 17.5 L22.5 23 Z", A),
                    fill("M10.5 17.5 L12 13 L16 12 L17.5 17 Z", A), fill("M14 11.5 L15.5 8 L18.5 8.5 L19 12 Z", A),
                    fill("M18 17 L19 13 L22.5 13.5 L23.5 17.5 Z", A)])),
        ("SAILFISH", "amber", "Sailfish: a fish with a tall sail and a bill.",
         fish(A, "sail", 17, 6, 18) + "\n" + stroke("M7.2 18 L3.8 18.5", A, 1.3)),
        ("SAND", "amber", "Sand: a sandy bottom.",
         "\n".join([fill("M5.5 24 L5.5 18 C10 15.5 20 15.5 25.5 18 L25.5 24 Z", "#F8E6B0", A, 1.2)] +
                   [circle(x, y, 0.7, A) for x, y in ((9, 20), (12, 22), (15, 19.5), (18, 21.5), (21, 20),
                                                       (23, 22.5), (10.5, 23), (16.5, 23.3))])),
        ("SAND_BAR", "amber", "Sand bar: a long bank just under the water.",
         "\n".join([fill("M5 21 C9 15.5 22 15.5 26 21 Z", "#F8E6B0", A, 1.2),
                    stroke("M5 12.5 C7 11.5 9 13.5 11 12.5 C13 11.5 15 13.5 17 12.5 C19 11.5 21 13.5 23 12.5 L25.5 12.5",
                           A, 1.3),
                    stroke("M5 23.5 L26 23.5", A, 1.3)])),
        ("STRIPER", "amber", "Striped bass: a fish with long stripes.",
         "\n".join([fish(A, "plain", 18, 8.5)] +
                   [stroke(f"M{10 + 0} {y} L{19.5} {y}", WHITE, 0.8) for y in (13.8, 15.5, 17.2)])),
        ("STUMP", "amber", "Stump: a tree stump with roots.",
         "\n".join([fill("M11.5 10 L19.5 10 L19.5 19 L23 23 L8 23 L11.5 19 Z", A),
                    f'  <ellipse cx="15.5" cy="10" rx="4" ry="1.6" fill="{WHITE}" stroke="{A}" stroke-width="1"/>',
                    stroke("M17.5 14 L17.5 18", WHITE, 0.9)])),
        ("SWIM_AREA", "amber", "Swimming area: a swimmer in the waves.",
         "\n".join([circle(20.5, 10, 2.2, A),
                    stroke("M8 16 L13 12.5 L17.5 15 L22 13", A, 2.0),
                    stroke("M5.5 19.5 C7.5 18.3 9.5 20.7 11.5 19.5 C13.5 18.3 15.5 20.7 17.5 19.5 C19.5 18.3 21.5 20.7 "
                           "25.5 19.5", A, 1.5),
                    stroke("M5.5 23 C7.5 21.8 9.5 24.2 11.5 23 C13.5 21.8 15.5 24.2 17.5 23 C19.5 21.8 21.5 24.2 25.5 23",
                           A, 1.5)])),
        ("THIN_ICE", "ice", "Thin ice: a thin sheet with a warning mark.",
         "\n".join([stroke("M5.5 18 L25.5 18", I, 1.2), stroke("M5.5 20.5 L25.5 20.5", I, 1.2),
                    stroke("M12 18 L13.5 20.5 M19 18 L17.5 20.5", I, 1.0),
                    fill("M15.5 5.5 L21 15 L10 15 Z", "#FFD54A", I, 1.0),
                    stroke("M15.5 8.8 L15.5 11.8", I, 1.5), circle(15.5, 13.4, 0.8, I)])),
        ("TROUT", "amber", "Trout: a spotted fish.", fish(A, "spots", 18, 8)),
        ("TURKEY", "amber", "Turkey: the fanned tail and head.",
         "\n".join([fill("M15.5 21 C9 21 6 16 7 10 C9 12 10 9 12 10 C13 7 14.5 6.5 15.5 6.5 C16.5 6.5 18 7 19 10 "
                         "C21 9 22 12 24 10 C25 16 22 21 15.5 21 Z", A),
                    fill("M15.5 21 C12.5 21 12 17 15.5 15.5 C19 17 18.5 21 15.5 21 Z", WHITE, A, 0.8),
                    circle(15.5, 13.5, 1.8, "#D42A1A"),
                    stroke("M14 21 L13.5 24.5 M17 21 L17.5 24.5", A, 1.3)])),
        ("WATER_SKI", "amber", "Water skiing: a skier behind the line.",
         "\n".join([circle(16.5, 8.5, 2.0, A),
                    stroke("M16.5 10.5 L15 16 L18.5 19.5 M15 16 L12 20 M16 12.5 L21.5 11 L25 9.5", A, 1.8),
                    stroke("M8.5 21.5 L21 21.5", A, 1.8),
                    stroke("M5.5 24 C7.5 23 9.5 25 11.5 24 C13.5 23 15.5 25 17.5 24", A, 1.2)])),
        ("BRIDGE_ICON", "amber", "Bridge: an arch over the water.",
         "\n".join([fill("M5.5 11 L25.5 11 L25.5 20.5 L22 20.5 C22 16.5 19 14 15.5 14 C12 14 9 16.5 9 20.5 L5.5 20.5 Z",
                         A),
                    stroke("M5.5 23 C7.5 22 9.5 24 11.5 23 C13.5 22 15.5 24 17.5 23 C19.5 22 21.5 24 25.5 23", A, 1.2)])),
        None,  # 71: the position-hold mark shows the waypoint picture
        ("ICE_WALLEYE", "ice", "Walleye through the ice: a fish with a large eye.",
         fish(I, "bar", 18, 7.5) + "\n" + circle(9.6, 14.5, 1.4, WHITE)),
        ("ICE_PIKE", "ice", "Pike through the ice: a long, lean fish.", fish(I, "spots", 21, 5.5)),
        ("ICE_PERCH", "ice", "Perch through the ice: a fish with dark bars.", fish(I, "stripes", 16, 9)),
        ("ICE_TROUT", "ice", "Trout through the ice: a spotted fish.", fish(I, "spots", 18, 8)),
        ("ICE_CRAPPIE", "ice", "Crappie through the ice: a deep, round fish.", fish(I, "spot", 14, 11)),
        ("ICE_FISHING", "ice", "Ice fishing: a line and hook into a hole.",
         hole(I, 20.5) + "\n" + stroke("M9 6.5 L15.5 9 L15.5 18.5 C15.5 20.5 18 20.5 18 18.7", I, 1.4)),
        ("SNOWFLAKE", "ice", "Snowflake.", snowflake(I)),
        ("ICE_SHACK", "ice", "Ice shack: a hut on the ice.",
         "\n".join([fill("M8.5 22 L8.5 13 L15.5 7 L22.5 13 L22.5 22 Z", I),
                    fill("M13.5 16 L17.5 16 L17.5 22 L13.5 22 Z", WHITE),
                    stroke("M19.5 10 L19.5 6.5", I, 1.8),
                    stroke("M5.5 23.5 L25.5 23.5", I, 1.4)])),
        ("SNOWMOBILE", "ice", "Snowmobile.",
         "\n".join([fill("M7 17.5 L11 13.5 L15 13.5 L17 11 L20.5 11 L19.5 13.5 L24 15 L24.5 18 Z", I),
                    stroke("M5.5 21.5 L22 21.5 C24 21.5 25.5 20.5 25.5 19 M9 18 L9 21.5 M19 18 L19 21.5", I, 1.5)])),
        ("ATV", "ice", "ATV: a four-wheeler.",
         "\n".join([fill("M8.5 15 L12 12 L19 12 L23 15 L23 17 L8.5 17 Z", I),
                    stroke("M15 12 L16 9 L19 9", I, 1.4),
                    circle(10, 20, 2.9, I), circle(21.5, 20, 2.9, I),
                    circle(10, 20, 1.1, WHITE), circle(21.5, 20, 1.1, WHITE)])),
        ("WAYPOINT_ICE", "ice", "Waypoint on the ice.", waypoint_mark(I)),
    ]


def icon_name(enum_name):
    return "nav_large_" + enum_name.lower()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    table = icons()
    assert len(table) == 83, len(table)
    for entry in table:
        if entry is None:
            continue
        enum_name, badge, comment, body = entry
        with open(os.path.join(here, "svg", icon_name(enum_name) + ".svg"), "w") as f:
            f.write(svg(icon_name(enum_name), badge, body, comment))


if __name__ == "__main__":
    main()
