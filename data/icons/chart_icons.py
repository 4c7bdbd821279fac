#!/usr/bin/env python3
"""Draws the chart view's own icons as SVG sources (svg/<name>.svg):

    chart_icons.py           (writes every source; then render.sh NAME...)

The own boat is a hull seen from above, bow up, white with a dark rim and
an amber console (pale ice blue for the ice-fishing models), in three sizes
for the chart scales; standing still it is a ringed dot, without a fix a
grey hull crossed out. AIS targets are slim pointed hulls, bow up, one
colour and deck mark per kind of vessel; the grey set marks targets not
heard for a while, the red set targets in collision alarm. The proximity
flag is built of pieces: a pointer with the flag's start, middle strips and
rounded end caps, all in the label white with a dark rim. Every icon drawn
centred on a point has even sides, so that it centres exactly."""

import os

INK = "#15181C"
RIM = "#3A2A06"
WHITE = "#FFFFFF"
AMBER = "#F2A100"
ICE = "#9FD3F5"
GREY_FILL = "#A9ADB3"
GREY_RIM = "#5A5D62"
RED_FILL = "#E8321E"
RED_RIM = "#5C0A02"

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "svg")


def write(name, w, h, comment, body, shadow=True):
    out = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
           f"  <!-- {comment} -->\n")
    if shadow:
        out += f'  <g transform="translate(0.6 0.8)" opacity="0.4" fill="#000" stroke="#000">{body}</g>\n'
    out += f"  {body}\n</svg>\n"
    with open(os.path.join(OUT, f"{name}.svg"), "w") as f:
        f.write(out)


# --- the own boat -----------------------------------------------------------------

def hull(w, h, fill, rim, deck):
    """A hull filling a w x h box less a pixel of margin, bow up."""
    m = 1.2
    cx = w / 2
    top, bottom = m, h - m
    shoulder = top + (bottom - top) * 0.38
    left, right = m + 0.3, w - m - 0.3
    d = (f"M{cx} {top} C{cx + (right - cx) * 0.8} {top + (shoulder - top) * 0.4} {right} {shoulder - 2} {right} {shoulder} "
         f"V{bottom - 1.5} Q{right} {bottom} {right - 1.5} {bottom} H{left + 1.5} Q{left} {bottom} {left} {bottom - 1.5} "
         f"V{shoulder} C{left} {shoulder - 2} {cx - (cx - left) * 0.8} {top + (shoulder - top) * 0.4} {cx} {top} Z")
    cw = (right - left) * 0.5
    ch = (bottom - top) * 0.22
    console = (f'<rect x="{cx - cw / 2}" y="{shoulder + 1}" width="{cw}" height="{ch}" rx="1.2" '
               f'fill="{deck}" stroke="{rim}" stroke-width="0.8"/>')
    return (f'<path d="{d}" fill="{fill}" stroke="{rim}" stroke-width="1.2" stroke-linejoin="round"/>' + console)


BOATS = {
    "boat_icon_0": (22, 36, WHITE, INK, AMBER, "the own boat at the near scales"),
    "boat_icon_0_medium": (16, 28, WHITE, INK, AMBER, "the own boat at the middle scales"),
    "boat_icon_0_small": (12, 20, WHITE, INK, AMBER, "the own boat at the far scales"),
    "boat_icon_ice_0": (22, 36, WHITE, INK, ICE, "the own boat of an ice-fishing unit, near scales"),
    "boat_icon_ice_0_medium": (16, 28, WHITE, INK, ICE, "the own boat of an ice-fishing unit, middle scales"),
    "boat_icon_ice_0_small": (12, 20, WHITE, INK, ICE, "the own boat of an ice-fishing unit, far scales"),
}


def stationary(deck):
    return (f'<circle cx="10" cy="10" r="8" fill="none" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="10" cy="10" r="8" fill="none" stroke="{WHITE}" stroke-width="1.4"/>'
            f'<circle cx="10" cy="10" r="3.6" fill="{deck}" stroke="{INK}" stroke-width="1"/>')


def no_gps():
    return (hull(22, 36, GREY_FILL, GREY_RIM, "#D5D8DC") +
            f'<path d="M3 31 L19 5" stroke="{RED_RIM}" stroke-width="4" stroke-linecap="round"/>'
            f'<path d="M3 31 L19 5" stroke="{RED_FILL}" stroke-width="2.2" stroke-linecap="round"/>')


# --- AIS targets --------------------------------------------------------------------

AIS_W, AIS_H = 18, 30


def ais_hull(fill, rim):
    cx = AIS_W / 2
    d = (f"M{cx} 1.2 L{AIS_W - 2.2} 11 V26.5 Q{AIS_W - 2.2} 28.8 {AIS_W - 4.5} 28.8 H4.5 Q2.2 28.8 2.2 26.5 "
         f"V11 Z")
    return f'<path d="{d}" fill="{fill}" stroke="{rim}" stroke-width="1.2" stroke-linejoin="round"/>'


def ais_mark(kind, ink):
    """The deck mark of each kind of vessel, drawn in ink."""
    if kind == "dredge":  # a crane boom over a hopper
        return (f'<rect x="5.5" y="19" width="7" height="6" fill="none" stroke="{ink}" stroke-width="1.3"/>'
                f'<path d="M6 19 L12.5 12" stroke="{ink}" stroke-width="1.4" stroke-linecap="round"/>')
    if kind == "cargo":  # stacked containers
        return "".join(f'<rect x="5.5" y="{y}" width="7" height="3.4" fill="{ink}"/>' for y in (13, 17.5, 22))
    if kind == "passenger":  # rows of windows
        return "".join(f'<circle cx="{x}" cy="{y}" r="1.2" fill="{ink}"/>'
                       for y in (15, 19.5, 24) for x in (6.8, 11.2))
    if kind == "tug":  # a towing bitt and fenders
        return (f'<rect x="6" y="17" width="6" height="6" rx="1" fill="{ink}"/>'
                f'<path d="M4.5 26.5 H13.5" stroke="{ink}" stroke-width="1.6"/>')
    if kind == "law":  # a star
        return (f'<path d="M9 13 L10.4 17.2 L14.8 17.2 L11.3 19.8 L12.6 24 L9 21.4 L5.4 24 L6.7 19.8 L3.2 17.2 '
                f'L7.6 17.2 Z" fill="{ink}"/>')
    if kind == "tow":  # a tow line with its hook
        return (f'<path d="M9 13 V24" stroke="{ink}" stroke-width="1.5"/>'
                f'<path d="M6 24 Q9 28 12 24" fill="none" stroke="{ink}" stroke-width="1.5"/>')
    if kind == "sail":  # a sail
        return f'<path d="M9.5 11.5 V25 H4.5 Z" fill="{ink}"/><path d="M10.5 14 V25 H13.5 Z" fill="{ink}"/>'
    return (f'<circle cx="9" cy="19" r="3.3" fill="none" stroke="{ink}" stroke-width="1.5"/>'
            f'<circle cx="9" cy="19" r="0.9" fill="{ink}"/>')


AIS_KINDS = {
    "dredge": ("#F08A24", "dredgers, divers and vessels at special work"),
    "cargo": ("#3FAE4A", "cargo vessels and tankers"),
    "passenger": ("#2F7FD8", "passenger vessels"),
    "tug": ("#1FB5B0", "tugs and port tenders"),
    "law": ("#24358C", "law enforcement"),
    "tow": ("#E2C21E", "vessels towing"),
    "sail": ("#F4F4F4", "sailing vessels"),
    "unknown": ("#C9CED6", "vessels of any other kind"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, fill, rim, deck, comment) in BOATS.items():
        write(name, w, h, comment + ": a hull seen from above, bow up", hull(w, h, fill, rim, deck))
    write("boat_icon_stationary", 20, 20, "the own boat standing still: a ringed dot", stationary(AMBER))
    write("Ice_icon_stationary", 20, 20, "the own boat of an ice-fishing unit standing still", stationary(ICE))
    write("boat_icon_no_gps", 22, 36, "the own boat without a position fix: a grey hull crossed out", no_gps())
    for kind, (colour, comment) in AIS_KINDS.items():
        ink = INK if kind != "law" else WHITE
        write(f"{kind}_boat_0", AIS_W, AIS_H, f"AIS target: {comment}", ais_hull(colour, INK) + ais_mark(kind, ink))
        write(f"{kind}_boat_grey0", AIS_W, AIS_H, f"AIS target not heard for a while: {comment}",
              ais_hull(GREY_FILL, GREY_RIM) + ais_mark(kind, GREY_RIM))
        write(f"{kind}_boat_red0", AIS_W, AIS_H, f"AIS target in collision alarm: {comment}",
              ais_hull(RED_FILL, RED_RIM) + ais_mark(kind, WHITE))
    write("AIS_circle", 10, 10, "the end of an AIS target's course line",
          f'<circle cx="5" cy="5" r="3.6" fill="none" stroke="{INK}" stroke-width="2.4"/>'
          f'<circle cx="5" cy="5" r="3.6" fill="none" stroke="{WHITE}" stroke-width="1.1"/>', shadow=False)
    write("red_x_icon", 12, 12, "the closest point of approach: a red cross",
          f'<path d="M2.5 2.5 L9.5 9.5 M9.5 2.5 L2.5 9.5" stroke="{RED_RIM}" stroke-width="3.6" stroke-linecap="round"/>'
          f'<path d="M2.5 2.5 L9.5 9.5 M9.5 2.5 L2.5 9.5" stroke="{RED_FILL}" stroke-width="2" stroke-linecap="round"/>',
          shadow=False)
    write("Waypoint_dctr_icon", 10, 10, "a waypoint whose icon would overlap another: a small amber dot",
          f'<circle cx="5" cy="5" r="3.4" fill="{AMBER}" stroke="{RIM}" stroke-width="1.2"/>')
    write("WaypointStart_icon", 32, 32, "the first waypoint of the route travelled: a chequered start flag",
          f'<circle cx="15.5" cy="15" r="13" fill="#3FAE4A" stroke="{RIM}" stroke-width="1.2"/>'
          f'<path d="M10.5 24 V7" stroke="{WHITE}" stroke-width="1.8" stroke-linecap="round"/>'
          f'<rect x="11.5" y="7.5" width="10" height="8" fill="{WHITE}" stroke="{INK}" stroke-width="0.8"/>'
          + "".join(f'<rect x="{11.5 + 2.5 * i}" y="{7.5 + 4 * j}" width="2.5" height="4" fill="{INK}"/>'
                    for j in range(2) for i in range(4) if (i + j) % 2 == 0))
    # The proximity flag: band of 22 rows at the top of the 28-row pointer.
    band = f'fill="{WHITE}" stroke="{INK}" stroke-width="1.2"'
    write("PBox_R", 22, 28, "proximity flag, start with the pointer at its lower left",
          f'<path d="M0.8 27.4 L7 21.5 V1 H21.6 V21.5 H9.5 Z" {band} stroke-linejoin="round"/>', shadow=False)
    write("PBox_L", 22, 28, "proximity flag, start with the pointer at its lower right",
          f'<path d="M21.2 27.4 L15 21.5 V1 H0.4 V21.5 H12.5 Z" {band} stroke-linejoin="round"/>', shadow=False)
    write("PBox_Middle", 4, 22, "proximity flag, a middle strip",
          f'<rect x="0" y="0" width="4" height="22" fill="{WHITE}"/>'
          f'<path d="M0 0.6 H4 M0 21.4 H4" stroke="{INK}" stroke-width="1.2"/>', shadow=False)
    write("PBox_End_R", 8, 22, "proximity flag, the rounded end on the right",
          f'<path d="M0 0.6 H3.5 Q7.4 0.6 7.4 4.5 V17.5 Q7.4 21.4 3.5 21.4 H0" {band}/>', shadow=False)
    write("PBox_End_L", 8, 22, "proximity flag, the rounded end on the left",
          f'<path d="M8 0.6 H4.5 Q0.6 0.6 0.6 4.5 V17.5 Q0.6 21.4 4.5 21.4 H8" {band}/>', shadow=False)
    write("NupBox", 116, 24, "the north arrow's box, for the orientation label",
          f'<rect x="0.6" y="0.6" width="114.8" height="22.8" rx="4" fill="#2B303A" fill-opacity="0.85" '
          f'stroke="{WHITE}" stroke-width="1.2"/>', shadow=False)
    write("NupArrow", 22, 22, "the north arrow: an amber point to the north in a white ring",
          f'<circle cx="11" cy="11" r="10" fill="#2B303A" stroke="{WHITE}" stroke-width="1.2"/>'
          f'<path d="M11 2.5 L15.5 16 L11 13 L6.5 16 Z" fill="{AMBER}" stroke="{RIM}" stroke-width="1" '
          f'stroke-linejoin="round"/><path d="M11 19.5 V16.5" stroke="{WHITE}" stroke-width="1.4"/>', shadow=False)


if __name__ == "__main__":
    main()
