// The bars drawn over the views besides the readouts: the heading tape and
// cross-track bar of the chart-plus-instrument views, the cursor readout
// across the top while a cursor is active, the cursor mark, the destination
// and man-overboard bars along the bottom while navigating, and a debug
// layer of six boxes. Runs in the view task.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "sonarview/t_n_history.h"

namespace {

// Colour-table slots: 35 is the text slot the header's text functions also use, 131 the rule, 236
// the separators, 238 the bar fill and 239 the dark edges.
constexpr U32 kSlotBlack = 32;
constexpr U32 kSlotText = 35;
constexpr U32 kSlotRed = 36;
constexpr U32 kSlotRule = 131;
constexpr U32 kSlotSeparator = 236;
constexpr U32 kSlotBar = 238;
constexpr U32 kSlotEdge = 239;

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
const U8* s_pu8(const char* p) { return reinterpret_cast<const U8*>(p); }
S32 s_nWidth(const FONT_DEF* pFont, const char* pText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(pText)));
}
// The current language as an index into the language tables (MOB_at[nLang] and the like); any
// value of 27 or more falls back to 0.
U32 s_nLang() { return nCurrentLanguage() < 27 ? nCurrentLanguage() : 0; }

void s_vFill(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  // A zero or negative size draws nothing, so the casts to U32 below never turn a negative size
  // into a huge one.
  if (w <= 0 || h <= 0) return;
  const POINT p{x, y};
  G_BOX_vDrawFilled(pBitmap, s_color(u32Slot), &p, static_cast<U32>(w), static_cast<U32>(h));
}

void s_vLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Slot), &a, &b);
}

void s_vText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pText) {
  POINT at{x, y};
  G_STRING_vPut(pBitmap, s_color(kSlotText), &at, pFont, s_pu8(pText));
}

// A float entry that exists, is valid and is a number.
bool s_bFloat(FOURCHARID id, float* pf) {
  BOOLEAN bValid = FALSE;
  // Validity and isfinite are tested only after the fetch succeeded; a NaN or infinite value
  // counts as missing, so callers need not test it again.
  return H_DATABASE_bFetchFloat(id, pf, &bValid, nullptr) && bValid && std::isfinite(*pf);
}

const ICON* s_pLargeIcon(U32 u32Icon) {
  // An icon byte beyond the table shows the plain waypoint.
  return g_NAV_Icons_Large[u32Icon < NUM_NAV_ICONS ? u32Icon : 0];
}

// A null icon measures 0 by 0, so the layout sums that use these stay defined.
S32 s_nIconWidth(const ICON* p) { return p != nullptr ? static_cast<S32>(G_ICON_u32GetWidth(p)) : 0; }
S32 s_nIconHeight(const ICON* p) { return p != nullptr ? static_cast<S32>(G_ICON_u32GetHeight(p)) : 0; }

void s_vIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  if (pIcon == nullptr) return;
  const POINT p{x, y};
  G_ICON_vPut(pBitmap, pIcon, &p);
}

// The destination waypoint ("IDWP"), when there is one.
bool s_bDestination(U32* pu32Slot) {
  U32 u32 = T_NAV_NO_ID;
  // On false *pu32Slot is left untouched, so callers set their slot before asking.
  if (!H_DATABASE_bFetchU32(DBID_IDWP, &u32, nullptr, nullptr) || u32 == T_NAV_NO_ID) return false;
  *pu32Slot = u32;
  return true;
}

// --- the chart-plus-instrument bars ------------------------------------------------------

// Kept between refreshes (view task only): half the degrees the tape spans,
// found for the column width it was found for.
S32 nCompassSpan = 0;
S32 nLastInfoBoxWidth = 0;

// The bars' geometry for a column width (0 or 160).
struct INSTRUMENT_GEOMETRY {
  // x0 is the bars' absolute left edge; a the inset at each end where ticks are cut and the tick
  // loop starts; W the bars' width; nScale the pixels the tape spans, giving p = nScale / (2 *
  // span) pixels per degree; nHalf the width s_nSpan must divide; c the centre relative to x0,
  // used by the needle and the boat.
  S32 x0, a, W, nScale, nHalf, c;
  // These include x0: with the column the marks at 234 and 726 are 159 + 75 and 159 + 567, where
  // the boat's centre stands at an error of minus and plus the alarm distance.
  S32 xLeftMarks, xRightMarks, xCentre, xLeftLabel, xRightLabel;  // absolute
};

// X 0 gives the full 800-pixel width; any other origin gets the layout that starts at x 159.
INSTRUMENT_GEOMETRY s_geometry(U32 X) {
  if (X == 0) return {0, 0, 800, 800, 400, 400, 75, 725, 398, 101, 751};
  return {159, 2, 642, 638, 319, 321, 234, 726, 478, 260, 752};
}

// The largest span of 100 down to 35 degrees that divides the half width,
// else 34.
S32 s_nSpan(S32 nHalf) {
  // Full width: 400 divides by 100, so the span is 100 and p = 800 / 200 = 4. Column: 319 is 11 x
  // 29 with no divisor from 35 to 100, so the span is 34 and p = 638 / 68 = 9 after integer
  // division.
  for (S32 n = 100; n >= 35; --n) {
    if (nHalf % n == 0) return n;
  }
  return 34;
}

void s_vTick(BITMAP* pBitmap, const INSTRUMENT_GEOMETRY& g, S32 x, S32 d, U32 X, U32 nLang) {
  // A plain 5-degree tick is 4 x 21. The tests run from 90 down because a multiple of 90 is also
  // one of 30 and 10; cardinal ticks stay 21 high, ending at row 420 below the letter at 428.
  S32 w = 4, h = 21, start = x - 2;
  if (d % 90 == 0) {
    w = 6, h = 21, start = x - 3;
  } else if (d % 30 == 0) {
    w = 6, h = 45, start = x - 3;
  } else if (d % 10 == 0) {
    w = 4, h = 41, start = x - 2;
  }
  // Cut to the tape.
  S32 left = g.x0 + start, right = left + w;
  // start is relative to x0; the tick is cut to x0 + a .. x0 + W - a and skipped when nothing is
  // left.
  left = std::max(left, g.x0 + g.a);
  right = std::min(right, g.x0 + g.W - g.a);
  if (right > left) T_INFO_vDrawInfoBar(pBitmap, right - left, h, left, 399, IBS_ALWAYS_WHITE_BAR);
  if (d % 30 != 0) return;

  const FONT_DEF* pFont = T_INFO_pBoldFont(17);
  auto centred = [&](const char* pText, S32 y) {
    const S32 nLeft = g.x0 + x - s_nWidth(pFont, pText) / 2;
    // A label whose left edge would fall left of the X origin is left out.
    if (nLeft < static_cast<S32>(X)) return;
    s_vText(pBitmap, nLeft, y, pFont, pText);
  };
  char acDegrees[12] = {};
  // Three digits with leading zeros: 30 becomes 030.
  std::snprintf(acDegrees, sizeof acDegrees, "%03d", static_cast<int>(d));
  char acText[16] = {};
  U_WSTRING_vAscii2Unicode(acText, acDegrees, 14, FALSE);
  centred(acText, 453);
  if (d % 90 != 0) return;
  // d is below 360 here, so d / 90 picks N, E, S or W at 0, 90, 180 and 270.
  static constexpr LANGUAGE_TEXT kLetters[4] = {Direction_N, Direction_E, Direction_S, Direction_W};
  // At most four characters of the language's letter.
  char acLetter[12] = {};
  U_WSTRING_vw_strncpy(acLetter, kLetters[d / 90][nLang], U_WSTRING_bIsUnicodeLanguage() ? 8 : 4, FALSE);
  centred(acLetter, 428);
}

// The heading tape; FALSE when the magnetic variation is needed and missing,
// which leaves the cross-track bar out too.
bool s_bHeadingTape(BITMAP* pBitmap, const INSTRUMENT_GEOMETRY& g, U32 X, U32 nLang) {
  float fHeading = 0.0f;
  // No heading draws no tape but still returns true, so the cross-track bar is drawn.
  if (!s_bFloat(DBID_IHDG, &fHeading)) return true;
  float fVariation = 0.0f;
  U32 u32Units = U_DEG_TRUE;
  H_DATABASE_bFetchU32(DBID_SUHD, &u32Units, nullptr, nullptr);
  if (u32Units == U_DEG_MAGNETIC) {
    // The only false return: magnetic units with no variation entry.
    if (!H_DATABASE_bFetchFloat(DBID_IMGV, &fVariation, nullptr, nullptr)) return false;
    // A variation that is not a number makes the heading meaningless.
    if (!std::isfinite(fVariation)) return true;
  }
  // Adding 360 before fmod keeps most results positive; the next line covers heading minus
  // variation below -360. Example: heading 10.4 and variation 15 give 355.4, rounded to H 355.
  // With true units fVariation stays 0.
  double h = std::fmod(static_cast<double>(fHeading) + 360.0 - fVariation, 360.0);
  if (h < 0.0) h += 360.0;
  const S32 H = static_cast<S32>(h + 0.5);
  const S32 n = nCompassSpan, p = g.nScale / (2 * n);

  // D0 is the degree at the tape's left end; the first tick moves right to the next multiple of 5.
  // Example, full width: H 47, span 100, p 4 give D0 307, so the first tick is 310 at x 12, then
  // one every 20 pixels while x < W - a.
  S32 D0 = H - n;
  if (D0 < 0) D0 += 360;
  S32 x = g.a, d = D0;
  if (D0 % 5 != 0) {
    x += p * (5 - D0 % 5);
    d = D0 + (5 - D0 % 5);
  }
  // D0 from 356 to 359 rounds up to 360, which is shown as 0.
  if (d >= 360) d -= 360;
  while (x < g.W - g.a) {
    s_vTick(pBitmap, g, x, d, X, nLang);
    x += 5 * p;
    d += 5;
    if (d >= 360) d = 0;
  }

  float fBearing = 0.0f;
  // The needle needs navigation (INIP non-zero) and a valid bearing; the bearing is corrected by
  // the same variation and its offset from H wrapped into -180..180 before scaling by p.
  if (T_INFO_bFCIDNonZero(DBID_INIP) && s_bFloat(DBID_IBRG, &fBearing)) {
    const S32 b = static_cast<S32>(static_cast<double>(fBearing) + 0.5 - fVariation);
    S32 delta = b - H;
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    const S32 px = g.c + delta * p;
    const S32 w = s_nIconWidth(&Bearing_needle_icon);
    // Drawn only when px lies more than one icon width inside both ends; the icon is centred on
    // px.
    if (px > w && px < g.W - w) s_vIcon(pBitmap, &Bearing_needle_icon, g.x0 + px - w / 2, 398);
  }
  // The red lubber line at the centre is drawn last, over ticks and needle.
  T_INFO_vDrawInfoBar(pBitmap, 4, 41, g.x0 + (g.W - 4) / 2, 399, IBS_RED_BAR);
  return true;
}

void s_vCrossTrackBar(BITMAP* pBitmap, const INSTRUMENT_GEOMETRY& g, U32 X, U32 nLang) {
  const FONT_DEF* pFont = T_INFO_pBoldFont(17);
  U32 u32Format = SMALL_TENTHS;
  H_DATABASE_bFetchU32(DBID_SFMT, &u32Format, nullptr, nullptr);
  char acValue[T_INFO_VALUE_BUFFER] = {};
  const char* pUnits = nullptr;
  BOOLEAN bValid = FALSE;
  // Only the width of the SNAO text is wanted: one pixel more becomes the labels' minimum width m,
  // or 0 when SNAO does not exist.
  const S32 w = T_INFO_nInfoStrings(acValue, &pUnits, &bValid, 0, DBID_SNAO, pFont, pFont, pFont,
                                    static_cast<DIGITS_FORMAT>(u32Format), nLang, T_INFO_VALUE_BUFFER,
                                    nullptr, nullptr);
  const S32 m = w != 0 ? w + 1 : 0;

  // The bar covers rows 0-80 at the bottom; the 3-row rule at 78 is its top edge, and with the
  // column a dark edge at x 159 divides it from the readouts.
  T_INFO_vDrawInfoBar(pBitmap, g.W, 81, g.x0, 0, IBS_TARSEL_DARK_GRAY_BAR);
  s_vFill(pBitmap, kSlotRule, g.x0, 78, g.W, 3);
  if (X != 0) s_vFill(pBitmap, kSlotEdge, 159, 0, 1, 81);

  const S32 R = s_nIconWidth(&XTE_boat_red_icon);
  float e = 0.0f, L = 0.0f;
  // The boat needs both the error and the alarm distance, and numbers.
  if (T_INFO_bFCIDNonZero(DBID_INIP) && s_bFloat(DBID_IXTE, &e) &&
      H_DATABASE_bFetchFloat(DBID_SNAO, &L, nullptr, nullptr) && std::isfinite(L)) {
    // The distance is taken unsigned; the error keeps its sign to place the boat left or right.
    L = std::fabs(L);
    const S32 wBoat = s_nIconWidth(&XTE_boat_icon);
    const S32 y = (80 - s_nIconHeight(&XTE_boat_icon)) / 2;
    bool bOff = true;
    S32 x = 0;
    if (e < -L) {
      x = 0;
    } else if (e > L) {
      x = 800;
    } else {
      bOff = false;
      // Within the limits with a zero distance the error is zero too: the
      // boat stands in the middle.
      const float fShift = L > 0.0f ? static_cast<float>(g.c - 75) * e / L : 0.0f;
      // The shift scales the error to c - 75 pixels: at full width c is 400, so e = L centres the
      // boat at 725 and e = -L at 75, the yellow marks.
      x = static_cast<S32>(lrintf(fShift)) + g.c - wBoat / 2;
    }
    if (!bOff) {
      s_vIcon(pBitmap, T_INFO_bUseInvertedXTEBoatIcon() ? &XTE_boat_inverted_icon : &XTE_boat_icon, g.x0 + x,
              y);
    } else {
      // Past the left limit the red boat is centred at 37; past the right one x is 800, so the min
      // gives (2W - 75) / 2 - R / 2, e.g. 762 - R / 2 for W 800.
      const S32 xLeft = 37 - R / 2;
      const S32 xRed = x <= xLeft ? xLeft : std::min(x, (2 * g.W - 75) / 2 - R / 2);
      s_vIcon(pBitmap, &XTE_boat_red_icon, g.x0 + xRed, y);
    }
  }

  auto marks = [&](S32 xMark) {
    T_INFO_vDrawInfoBar(pBitmap, 4, 20, xMark, 55, IBS_TARSEL_CORVANE_YELLOW_BAR);
    T_INFO_vDrawInfoBar(pBitmap, 4, 20, xMark, 5, IBS_TARSEL_CORVANE_YELLOW_BAR);
  };
  auto label = [&](S32 xCentre) {
    // Each label sets alpha 0x33 for its semi-transparent bar; it is reset to 0 before the centre
    // dashes, and the second label leaves 0x33 set on return.
    T_INFO_vSetAlpha(0x33);
    // Width m, height 26 at row 27, centred on xCentre and moved left by half the red boat's
    // width.
    T_INFO_nDrawDigitsInfoBox(pBitmap, m, 26, xCentre - m / 2 - R / 2, 27, DBID_SNAO, pFont, pFont, pFont,
                              DONT_FORCE, IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR, JUSTIFY_RIGHT, nLang);
  };
  marks(g.xLeftMarks);
  label(g.xLeftLabel);
  T_INFO_vSetAlpha(0);
  for (S32 y : {5, 25, 45, 65}) T_INFO_vDrawInfoBar(pBitmap, 4, 10, g.xCentre, y, IBS_TARSEL_LIGHT_GRAY_BAR);
  marks(g.xRightMarks);
  label(g.xRightLabel);
}

// --- cursor readout --------------------------------------------------------------------------

// One column of a cursor bar at x: label, box and the separator left of it.
void s_vCursorColumn(BITMAP* pBitmap, S32 x, S32 y0, S32 cw, LANGUAGE_TEXT pLabel, FOURCHARID fcid, bool bBox,
                     U32 nLang) {
  // The label's top sits at row y0 + 58 (y upwards) whatever the font height; the box fills rows
  // y0 + 1 to y0 + 56 over cw columns right of x.
  const FONT_DEF* p14 = T_INFO_pBoldFont(14);
  if (pLabel != nullptr) {
    s_vText(pBitmap, x + 5, y0 + 58 - static_cast<S32>(G_FONTS_u32GetCoreHeight(p14)), p14, pLabel[nLang]);
  }
  if (bBox) {
    const FONT_DEF* p32 = T_INFO_pBoldFont(32);
    T_INFO_nDrawDigitsInfoBox(pBitmap, cw, 56, x, y0 + 1, fcid, p32, p14, p32, DONT_FORCE, IBS_NONE,
                              JUSTIFY_RIGHT, nLang);
  }
  // The 2 x 52 separator stands in the 2 pixels left of x, which is why each column step moves
  // left by cw + 2.
  const POINT sep{x - 2, y0 + 3};
  G_BOX_vDraw(pBitmap, s_color(kSlotSeparator), &sep, 2, 52);
}

// The dark frame and the bar: left edge, bar, bottom row, right edge.
void s_vCursorFrame(BITMAP* pBitmap, S32 x0, S32 y0, S32 nBar, S32 nEdges, S32 xRightEdge) {
  // nEdges is the height of the side edges; the right edge's x is passed apart so the short sonar
  // bar can set it r pixels beyond the bar.
  s_vFill(pBitmap, kSlotEdge, x0, y0, 1, nEdges);
  T_INFO_vDrawInfoBar(pBitmap, nBar, 56, x0 + 1, y0 + 1, IBS_TARSEL_DARK_GRAY_BAR);
  s_vFill(pBitmap, kSlotEdge, x0, y0, nBar + 1, 1);
  s_vFill(pBitmap, kSlotEdge, xRightEdge, y0, 1, nEdges);
}

void s_vWhiteCursor(BITMAP* pBitmap, S32 x, S32 y0) {
  // Centres the icon on row y0 + 29, the middle of the 56-row bar.
  s_vIcon(pBitmap, &WhiteCursor_icon, x, y0 + 1 + 28 - s_nIconHeight(&WhiteCursor_icon) / 2);
}

void s_vSonarCursorBar(BITMAP* pBitmap, S32 x0, S32 y0, U32 nLang) {
  const S32 W = s_nIconWidth(&WhiteCursor_icon);
  // Four columns share the width between the icon and x 781; r widens the bar so it still ends
  // there. E.g. x0 159 and a 20-pixel icon: 602 / 4 gives cw 150, r 2.
  const S32 cw = (781 - x0 - W) / 4, r = (781 - x0 - W) % 4;
  // Without a non-zero depth that column keeps its label and separator but draws no box.
  const bool bDepth = T_INFO_bFCIDNonZero(DBID_ICDP) != FALSE;
  S32 xLast = 0;
  if (T_INFO_bFCIDNonZero(DBID_ICLV)) {
    const S32 nBar = W + 19 + 4 * cw + r;
    s_vCursorFrame(pBitmap, x0, y0, nBar, 57, x0 + 1 + nBar);
    // Columns go from the right: bearing, distance, depth, cursor; xLast is the leftmost
    // separator, and the white cursor sits 4 pixels left of it.
    S32 x = x0 + 1 + W + 19 + 3 * cw;
    s_vCursorColumn(pBitmap, x, y0, cw, Bearing, DBID_ICBH, true, nLang);
    x -= 2 + cw;
    s_vCursorColumn(pBitmap, x, y0, cw, Distance, DBID_ICBD, true, nLang);
    x -= 2 + cw;
    s_vCursorColumn(pBitmap, x, y0, cw, Depth, DBID_ICDP, bDepth, nLang);
    x -= 2 + cw;
    s_vCursorColumn(pBitmap, x, y0, cw, Cursor, DBID_ICCD, true, nLang);
    xLast = x - 2;
  } else {
    const S32 nBar = W + 2 * cw + 15;
    s_vCursorFrame(pBitmap, x0, y0, nBar, 57, x0 + 1 + nBar + r);
    S32 x = x0 + 1 + W + cw + 15;
    s_vCursorColumn(pBitmap, x, y0, cw, Depth, DBID_ICDP, bDepth, nLang);
    x -= 2 + cw;
    s_vCursorColumn(pBitmap, x, y0, cw, Cursor, DBID_ICCD, true, nLang);
    xLast = x - 2;
  }
  s_vWhiteCursor(pBitmap, xLast - W - 4, y0);
}

// A position box of the chart bar, centred in its column.
void s_vPositionBox(BITMAP* pBitmap, S32 x, S32 cw, S32 y, FOURCHARID fcid, DATA_TYPE eType, U32 nLang) {
  // The text is formatted only to measure it: its width is the box's minimum width and centres it
  // in the column of width cw, while the box formats the entry itself.
  float f = 0.0f;
  H_DATABASE_bFetchFloat(fcid, &f, nullptr, nullptr);
  U32 u32Format = F_DD_MM_MMM;
  H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr);
  char acText[48] = {};
  U_NAV_vFormatPosition(eType, f, acText, static_cast<NAV_FORMAT_ENUM>(u32Format), nLang, IPS_SPACE);
  const FONT_DEF* p17 = T_INFO_pBoldFont(17);
  const S32 w = s_nWidth(p17, acText);
  T_INFO_nDrawDigitsInfoBox(pBitmap, w, 28, x + (cw - w) / 2, y, fcid, p17, T_INFO_pBoldFont(14), p17,
                            DONT_FORCE, IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
}

void s_vChartCursorBar(BITMAP* pBitmap, S32 x0, S32 y0, U32 nLang) {
  const S32 W = s_nIconWidth(&WhiteCursor_icon);
  // Three columns share the width up to x 783, the remainder going to the bar.
  const S32 cw = (783 - x0 - W) / 3, r = (783 - x0 - W) % 3;
  const S32 nBar = W + 17 + 3 * cw + r;
  s_vCursorFrame(pBitmap, x0, y0, nBar, 58, x0 + 1 + nBar);
  S32 x = x0 + 1 + W + 17 + 2 * cw;
  s_vCursorColumn(pBitmap, x, y0, cw, Bearing, DBID_ICBH, true, nLang);
  x -= 2 + cw;
  s_vCursorColumn(pBitmap, x, y0, cw, Distance, DBID_ICBD, true, nLang);
  x -= 2 + cw;
  // Longitude at y0 + 5 sits under latitude at y0 + 29 (y upwards); s_vCursorColumn then adds only
  // this column's separator, with no label or box.
  s_vPositionBox(pBitmap, x, cw, y0 + 5, DBID_ICND, D_POSITION_LON, nLang);
  s_vPositionBox(pBitmap, x, cw, y0 + 29, DBID_ICTD, D_POSITION_LAT, nLang);
  s_vCursorColumn(pBitmap, x, y0, cw, nullptr, 0, false, nLang);
  s_vWhiteCursor(pBitmap, x - 2 - W - 5, y0);
  // The chart bar draws the cursor mark after itself; the sonar path draws it before its bar.
  T_INFO_vDrawCursor(pBitmap, nLang, FALSE);
}

}  // namespace

// --- public ----------------------------------------------------------------------------------

void T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(BITMAP* pBitmap,
                                                               WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // The language comes from SLNG here, 27 or more becoming 0.
  U32 nLang = 0;
  H_DATABASE_bFetchU32(DBID_SLNG, &nLang, nullptr, nullptr);
  if (nLang >= 27) nLang = 0;
  const U32 u32User = psWindowSpec != nullptr ? psWindowSpec->u32User : 0;
  // The layer's alpha arrives in the registration's user word, 0 without a specification.
  T_INFO_vSetAlpha(u32User);
  const U32 X = T_INFO_u32XOrigin();
  const INSTRUMENT_GEOMETRY g = s_geometry(X);

  // The tape's bar fills rows 396-479 along the top, with a 3-row rule from row 395 over its lower
  // edge; with the column a dark edge at 159 divides it.
  T_INFO_vDrawInfoBar(pBitmap, g.W, 84, g.x0, 396, IBS_TARSEL_DARK_GRAY_BAR);
  s_vFill(pBitmap, kSlotRule, g.x0, 395, g.W, 3);
  if (X != 0) s_vFill(pBitmap, kSlotEdge, 159, 395, 1, 85);

  // The span depends only on the column width.
  const S32 nWidth = static_cast<S32>(X);
  // The first call (span 0) or a change of X origin recomputes the span; otherwise the stored one
  // is reused.
  if (nCompassSpan == 0 || nWidth != nLastInfoBoxWidth) {
    nCompassSpan = s_nSpan(g.nHalf);
    nLastInfoBoxWidth = nWidth;
  }

  // A missing magnetic variation leaves out both tape and cross-track bar, though the two
  // background bars stay drawn.
  if (s_bHeadingTape(pBitmap, g, X, nLang)) s_vCrossTrackBar(pBitmap, g, X, nLang);

  // The common layer with the set in use (it takes the alpha back from the
  // user word).
  T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(pBitmap, psWindowSpec);
}

// Nothing is drawn unless both ICPX and ICPY exist.
void T_INFO_vDrawCursor(BITMAP* pBitmap, U32, BOOLEAN) {
  S32 x = 0, y = 0;
  if (!H_DATABASE_bFetchS32(DBID_ICPX, &x, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ICPY, &y, nullptr, nullptr)) {
    return;
  }
  const S32 w = s_nIconWidth(&Cursor_icon), h = s_nIconHeight(&Cursor_icon);
  const S32 xLeft = x + 1 - w / 2, yLow = y - h / 2;
  s_vIcon(pBitmap, &Cursor_icon, xLeft, yLow);
  if (U_VIEW_eCurrentView() == FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY &&
      U_VIEW_eCurrentSplit() == SPLIT_RIGHT_WINDOW) {
    // The twin sits 400 pixels left, less half the X origin: with X 160, 320 pixels left.
    s_vIcon(pBitmap, &Cursor_icon, xLeft - 400 + static_cast<S32>(T_INFO_u32XOrigin()) / 2, yLow);
  }
}

void T_INFO_vDrawInfoLayer_ActiveCursor(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                        POINT pt) {
  const LAYER_ID eView = psWindowSpec != nullptr ? psWindowSpec->currentLayer : UNKNOWN_VIEW;
  const SPLIT_WINDOW_TYPE ePane = psWindowSpec != nullptr ? psWindowSpec->activeWindow : UNKNOWN_SPLIT;
  // Nothing unless a cursor is active (ICAC) and the view is not a bird's-eye cursor view.
  if (!T_INFO_bFCIDNonZero(DBID_ICAC) || T_NAV_bIsMyBirdsEyeCursorView(eView, ePane)) return;
  const U32 nLang = s_nLang();

  BOOLEAN bColumnOverSide = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SIRO, &bColumnOverSide, nullptr, nullptr);
  // The bar starts right of the column when the column is on, except in the side view without
  // SIRO; with pt.x of -2 that gives x 159 or 0.
  const bool bRightOfColumn =
      T_INFO_eDataBoxOption() == DATA_BOXES_ON && !(eView == SONAR_SIDEVIEW && !bColumnOverSide);
  const S32 x0 = pt.x + (bRightOfColumn ? 161 : 2);
  S32 s32Drop = 0;
  H_DATABASE_bFetchS32(DBID_HACH, &s32Drop, nullptr, nullptr);
  // The bar's bottom row is 423 less HACH; instrument views move it 86 lower, so its 57 rows end
  // below the heading tape's rule at 395.
  S32 y0 = 423 - s32Drop;
  if (T_NAV_bIsMyInstrumentView(eView)) y0 -= 86;

  if (T_N_HISTORY_bIsMyCursorView(eView, ePane)) {
    // The mark is drawn even when a zoom view without ICCV then skips the bar.
    T_INFO_vDrawCursor(pBitmap, nLang, FALSE);
    const bool bZoom = eView == SONAR_ZOOM_VIEW_PRIORITY || eView == SONAR_ZOOM_ICE_VIEW_PRIORITY;
    if (bZoom && !T_INFO_bFCIDNonZero(DBID_ICCV)) return;
    s_vSonarCursorBar(pBitmap, x0, y0, nLang);
  } else if (T_NAV_bIsMyChartCursorView(eView, ePane)) {
    s_vChartCursorBar(pBitmap, x0, y0, nLang);
  }
}

void T_INFO_vDrawInfoLayer_WaypointIndicatorBar(BITMAP* pBitmap, POINT* ppt) {
  if (T_INFO_eDataBoxOption() != DATA_BOXES_ON || ppt == nullptr) return;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // Without a destination the bar shows the plain symbol and no name.
  char acName[32] = {};
  U32 u32Icon = 0, u32Slot = 0;
  if (s_bDestination(&u32Slot)) {
    // The name is cut at 26 bytes in the wide languages and 13 otherwise.
    T_NAV_vCopyWaypointName(u32Slot, acName, bWide ? 26 : 13);
    u32Icon = T_NAV_u8GetWaypointIcon(u32Slot);
  }
  const ICON* pIcon = s_pLargeIcon(u32Icon);
  const S32 Wi = s_nIconWidth(pIcon), Hi = s_nIconHeight(pIcon);
  const FONT_DEF* p17 = T_INFO_pBoldFont(17);
  // B is at least 47 and 3 more than the icon; K is the icon, the name and 29 pixels of margins.
  const S32 B = std::max(Hi + 3, S32{47});
  const S32 K = Wi + 29 + s_nWidth(p17, acName);
  const S32 x = ppt->x;
  // Where T_NAV_bIsMyInstrumentView holds, the bar rises 81 rows, the cross-track bar's height.
  const S32 y = ppt->y + (T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW) ? 81 : 0);

  POINT p{x, y};
  // Two nested black outlines, then the fill inside them; the lines below end 3 pixels short of K
  // and B.
  G_BOX_vDraw(pBitmap, s_color(kSlotBlack), &p, static_cast<U32>(K), static_cast<U32>(B));
  p = POINT{x + 1, y + 1};
  G_BOX_vDraw(pBitmap, s_color(kSlotBlack), &p, static_cast<U32>(K - 2), static_cast<U32>(B - 2));
  s_vFill(pBitmap, kSlotBar, x + 2, y + 2, K - 4, B - 4);
  s_vIcon(pBitmap, pIcon, x + 5, y + (B - Hi) / 2);
  s_vText(pBitmap, x + 10 + Wi, y + (B - 23) / 2 + 2, p17, acName);
  s_vLine(pBitmap, kSlotBar, x, y, x, y + B - 3);
  s_vLine(pBitmap, kSlotBar, x + 1, y, x + 1, y + B - 3);
  s_vLine(pBitmap, kSlotSeparator, x, y + B - 3, x + K - 3, y + B - 3);
  s_vLine(pBitmap, kSlotBar, x, y, x + K - 3, y);
  s_vLine(pBitmap, kSlotBar, x, y + 1, x + K - 3, y + 1);
  s_vLine(pBitmap, kSlotEdge, x + K - 3, y, x + K - 3, y + B - 4);
}

void T_INFO_vDrawManOverboardBar(BITMAP* pBitmap, S32 nX0) {
  const U32 nLang = s_nLang();
  // The bar runs from nX0 to x 800 over the bottom 48 rows, with dark edges on its left column and
  // top row and red dividers at nX0 + 46 and nX0 + 356.
  const S32 nWidth = 800 - nX0;
  s_vFill(pBitmap, kSlotBar, nX0, 0, nWidth, 48);
  s_vFill(pBitmap, kSlotEdge, nX0, 0, 1, 48);
  s_vFill(pBitmap, kSlotEdge, nX0, 47, nWidth, 1);
  s_vFill(pBitmap, kSlotRed, nX0 + 46, 2, 2, 43);
  s_vFill(pBitmap, kSlotRed, nX0 + 356, 2, 2, 43);

  const FONT_DEF* p14 = T_INFO_pBoldFont(14);
  const FONT_DEF* p17 = T_INFO_pBoldFont(17);
  // Both position boxes start after the label width L and keep 304 - L as minimum width, so they
  // reach nX0 + 352, just left of the second divider.
  const S32 L = s_nWidth(p17, MOB_at[nLang]);
  for (auto [fcid, y] : {std::pair{DBID_MOBX, 24}, {DBID_MOBY, 0}}) {
    T_INFO_nDrawDigitsInfoBox(pBitmap, 304 - L, 24, nX0 + 48 + L, y, fcid, p17, p17, p17, DONT_FORCE,
                              IBS_NONE, JUSTIFY_RIGHT, nLang);
  }
  s_vText(pBitmap, nX0 + 50, 28, p14, MOB_at[nLang]);
  const FONT_DEF* p32 = T_INFO_pBoldFont(32);
  // The elapsed-time box runs from nX0 + 360 to 6 pixels short of the bitmap's right edge.
  T_INFO_nDrawDigitsInfoBox(pBitmap, pBitmap->pixels_wide - 6 - nX0 - 360, 48, nX0 + 360, 2, DBID_MOBT, p32,
                            T_INFO_pBoldFont(21), p32, DONT_FORCE, IBS_NONE, JUSTIFY_RIGHT, nLang);
  s_vText(pBitmap, nX0 + 360, 28, p14, Elapsed_Time[nLang]);

  // The destination's symbol, from a zeroed record when there is none.
  WAYPOINT waypoint{};
  U32 u32Slot = 0;
  if (s_bDestination(&u32Slot)) T_NAV_vCopyWaypoint(u32Slot, &waypoint);
  // Icon byte 0 from the zeroed record selects the plain waypoint; the icon is centred in the 48
  // rows.
  const ICON* pIcon = s_pLargeIcon(waypoint.u8Icon);
  s_vIcon(pBitmap, pIcon, nX0 + 4, (48 - s_nIconHeight(pIcon)) / 2);
}

void T_INFO_vDrawInfoLayer_Debug(BITMAP* pBitmap, INFO_JUSTIFICATION eJustify, U32 nLang) {
  static constexpr FOURCHARID kBoxes[6] = {DBID_DDB1, DBID_DDB2, DBID_DDB3, DBID_DDB4, DBID_DDB5, DBID_DDB6};
  const FONT_DEF* p14 = T_INFO_pBoldFont(14);
  // Negative y counts from the top, so box i fills the 24 rows ending 24 * i below it: DDB1 is
  // topmost, each at least 20 pixels wide.
  for (S32 i = 0; i < 6; ++i) {
    T_INFO_nDrawDigitsInfoBox(pBitmap, 20, 24, 0, -24 * (i + 1), kBoxes[i], p14, p14, p14, DONT_FORCE,
                              IBS_WHITE_BAR, eJustify, nLang);
  }
}
