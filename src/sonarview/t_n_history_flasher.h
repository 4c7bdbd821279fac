// The ice units' circular flasher (view 60 and the left panes of 58, 59 and
// 66): the newest ping of the real-time beam as a ring of 1024 positions,
// the shallowest depth at the top and depth growing clockwise, with depth
// labels, an optional zoomed section, a cursor and the readouts around the
// dial (depth, range, battery, cone, gain, palette, frequency, time).
//
// The history task sets the geometry up on every change of view or fishing
// mode and moves the cursor and zoom; the view task draws. The geometry is
// read and written under RES_S_INFO; the flasher's state is atomic.
#pragma once

#include <cstddef>

#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "ui/t_view.h"

constexpr U32 FLASHER_RING_POSITIONS = 1024;
// The zoom positions 0 .. 10: the zoomed section starts z x 18 degrees
// clockwise from the top.
constexpr U32 FLASHER_ZOOM_LAST = 10;

enum TICK_STYLE : U32 { MAJOR_TICK_WITH_LABEL = 0, MINOR_TICK_WITH_LABEL = 1, TINY_TICK = 2 };
enum TICK_JUSTIFICATION : U32 {
  JUST_TOP_LEFT = 0,
  JUST_TOP_CENTER = 1,
  JUST_TOP_RIGHT = 2,
  JUST_RIGHT_CENTER = 3,
  JUST_BOTTOM_RIGHT = 4,
  JUST_BOTTOM_CENTER = 5,
  JUST_BOTTOM_LEFT = 6,
  JUST_LEFT_CENTER = 7,
  JUST_CENTER_CENTER = 8,
};

// One depth label around the ring.
struct TICKMARK {
  POINT Start;        // the label's reference point
  POINT Finish;       // the tick's end (the same point: no tick line is drawn)
  U32 Style;          // TICK_STYLE; any other value is fatal
  U32 Justification;  // TICK_JUSTIFICATION; any other value is fatal
};

struct CIRCULAR_FLASHER_DESCRIPTOR {
  PIXEL CenterX;           // x of the ring centre
  PIXEL CenterY;           // y of the ring centre
  TICKMARK TickMark[10];   // the labels, clockwise from the top
  U32 au32CircleRadii[3];  // the dial's circles; the ring lies between the last two
  U8 au8LineThickness[3];  // their thickness
};

// The radial span one ring position shows in the colour A-scope style.
struct FLASHER_ASCOPE_POSITION {
  U16 u16Inside;
  U16 u16Outside;
};

// Sets the geometry for the current view: centre x 400 in view 60, else
// 247 (ice) or 236; the labels' points (152 further left in the splits);
// radii 115, 178, 235, each 4 thick. Takes RES_S_INFO.
void T_N_HISTORY_vCircularFlasherSetup(BOOLEAN bIceMode);
// The layer's draw callback; nothing outside ice mode.
void T_N_HISTORY_vDrawCircularFlasher(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// A copy of the geometry.
CIRCULAR_FLASHER_DESCRIPTOR T_N_HISTORY_sFlasherDescriptor();

// --- the arithmetic behind the drawing, open to tests and benchmarks -------------------

// cot(k x pi / 512) x 65536 for k 1..127 (entry 0 0x7FFFFFFF): a pixel's
// ring position is the angle from the nearest vertical in these steps.
const S32* T_N_HISTORY_ps32TangentTable();
// The zoomed ring's 1024 samples out of 2048 of the range: every third
// before the section, all 512 of the section (from (z x 768 / 5) rounded
// down to even), every third after it.
void T_N_HISTORY_vZoomRingSamples(const U8* pu8All, U32 z, U8* pu8Ring);
// The 20 half-tick depths of the zoomed ring: 0.075 R a half-tick outside
// the section, 0.025 R inside it.
void T_N_HISTORY_vZoomDepthLabels(U32 U, U32 D, U32 z, float* pfTable);

// The A-scope span of every position: the whole ring for the cursor's
// colour, else centred and as long as the position's colour category
// allows (nothing for category 0).
void T_N_HISTORY_vFlasherSpans(const COLOR* pColors, const S32* ps32Categories, U32 rin, U32 w,
                               FLASHER_ASCOPE_POSITION* pSpans);
// The ring about (cx, cy) from radius rin, w wide, position i in
// pColors[i]; with spans, each pixel only within its position's span.
// Nothing unless the whole square round the ring lies inside the clip.
void T_N_HISTORY_vDrawFlasherRing(const BITMAP* pBitmap, S32 cx, S32 cy, U32 rin, U32 w, const COLOR* pColors,
                                  const FLASHER_ASCOPE_POSITION* pSpans);

// The cone readout: its angle (0: none) and icons for the transducer,
// interference rejection ("SICR"), cone selection ("SICA") and beams
// ("SSSV").
struct FLASHER_CONE {
  U32 u32Degrees;
  const ICON* pFull;
  const ICON* pHalf;
};
FLASHER_CONE T_N_HISTORY_sFlasherCone(U32 u32Transducer, U32 u32Rejection, U32 u32ConeSelection,
                                      U32 u32Beams);
// The cone's diameter on the bottom at the depth, "%.0f" in feet ("SUDS" 2
// or 32) or metres, and its unit's text.
void T_N_HISTORY_vConeFootprint(float fDepthMetres, U32 u32Degrees, U32 u32SmallDistanceUnit, char* pText,
                                size_t nBytes, LANGUAGE_TEXT* ppUnit);

// One draw's step of a held cursor direction (1 north, 5 south).
struct T_N_HISTORY_CURSOR_STEP {
  U16 u16Position;
  U8 u8Counter;
};
T_N_HISTORY_CURSOR_STEP T_N_HISTORY_sFlasherCursorStep(U16 u16Position, U8 u8Counter, U8 u8Pressed);
// The depth at a cursor position of the ring showing U .. D (zoomed at z).
float T_N_HISTORY_fFlasherCursorDepth(U16 u16Position, U32 U, U32 D, bool bZoom, U32 z);
// The palette readout's icon for a "SSPL" value.
const ICON* T_N_HISTORY_pFlasherPaletteIcon(U32 u32Palette);

// The time and date readouts for "IDTM" seconds with the unit's time zone,
// daylight saving, time and date formats.
struct FLASHER_CLOCK {
  char aTime[40];
  char aDate[40];
  LANGUAGE_TEXT pAmPm;  // AM_Caps or PM_Caps with the 12-hour format, else none
};
FLASHER_CLOCK T_N_HISTORY_sFlasherClock(U32 u32Seconds);
