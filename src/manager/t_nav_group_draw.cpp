// The manager's drawing: the frame (title, bars, item list with its scroll
// bar and path, information pane, instruction area), the chart preview of
// the highlighted item with its scale, and the notes and popups over it.
// Coordinates run upwards (y = 0 is the bottom row). The frame is drawn
// under RES_NAV_DATA but for the preview, which copies what it draws.
#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "ui/layer_id.h"

namespace nav_group {

// The preview list: the ids whose positions the chart and its scale use.
// T_NAV_GROUP_vComputeChartScale clears it to kNone and refills it for each highlighted route or
// group, and bAppendPreview caps it at kPreviewMax.
U16 s_u16ShowGroupListIDs[kListMax];
U16 s_u16ShowGroupListCount = 0;
// Centre of the preview chart: a waypoint's position, a track's first point, or the middle of the
// preview box for a route or group; other kinds leave it as it was.
POINT positionChartCenter{0, 0};
// Set while drawing: the highlighted row's right end, or only its x when the options menu is open;
// read for the right-click menu's place.
POINT s_PtItemListRightClickMenu{0, 0};
// Copied from GEOMETRY.off on each frame: 2 when the screen's origin is at x 0, else 0.
U32 s_u32XOriginOffset = 2;

namespace {

// --- colours and fonts -------------------------------------------------------------------

constexpr U32 kDark = 32;           // outer edges, chart frame
constexpr U32 kText = 35;           // texts
constexpr U32 kLight = 236;         // light edges, separators
constexpr U32 kPane = 237;          // left column
constexpr U32 kPanel = 238;         // title, right column, path bar, instructions
constexpr U32 kInner = 239;         // inner edges, scroll track
constexpr U32 kThumbEdge = 240;     // scroll thumb outline
constexpr U32 kAccent = 241;        // frames, thumb, values
constexpr U32 kThumbEnd = 242;      // thumb end lines
constexpr U32 kNameWidthMax = 232;  // a longer name shows 9 characters and "..."

// The colour constants above are slots of gCOLOR_pcolColorTable; every helper below takes a slot
// and looks its colour up here.
COLOR c(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

const FONT_DEF* pRegular() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
// In a wide language both weights use the same unicode font, so bold texts there are not drawn
// bold.
const FONT_DEF* pBold() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

// --- drawing helpers ----------------------------------------------------------------------

void hline(BITMAP* p, U32 u32Slot, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y}, b{x1, y};
  G_LINE_vDraw(p, c(u32Slot), &a, &b);
}
void vline(BITMAP* p, U32 u32Slot, S32 x, S32 y0, S32 y1) {
  const POINT a{x, y0}, b{x, y1};
  G_LINE_vDraw(p, c(u32Slot), &a, &b);
}
void fill(BITMAP* p, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  // Empty or negative sizes are dropped before the unsigned casts, where a width of -1 would
  // become a huge box.
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawFilled(p, c(u32Slot), &a, static_cast<U32>(w), static_cast<U32>(h));
}
U32 width(const FONT_DEF* pFont, const char* z) {
  return G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z));
}
// Draws at (x, y); the x after the text.
S32 put(BITMAP* p, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT a{x, y};
  G_STRING_vPut(p, c(u32Slot), &a, pFont, reinterpret_cast<const U8*>(z));
  // G_STRING_vPut moves the anchor past the text it draws, so the returned x lets callers chain
  // texts, as vDrawPathBar does with its entries.
  return a.x;
}
void putRight(BITMAP* p, U32 u32Slot, S32 xEnd, S32 y, const FONT_DEF* pFont, const char* z) {
  // The text ends at xEnd: a 60 px value with xEnd 385 starts at 325.
  put(p, u32Slot, xEnd - static_cast<S32>(width(pFont, z)), y, pFont, z);
}
void putCentred(BITMAP* p, U32 u32Slot, S32 x, S32 w, S32 y, const FONT_DEF* pFont, const char* z) {
  // Halved in integers: w 399 and a 100 px text start the text at x + 149.
  put(p, u32Slot, x + (w - static_cast<S32>(width(pFont, z))) / 2, y, pFont, z);
}
void icon(BITMAP* p, const ICON* pIcon, S32 x, S32 y) {
  // A null icon draws nothing, so a waypoint whose icon number is out of range still shows its
  // name.
  if (pIcon == nullptr) return;
  const POINT a{x, y};
  G_ICON_vPut(p, pIcon, &a);
}

// A narrow text in the current language's form (wide in a wide language).
void vNarrow(char* pOut, U32 nOut, const char* zNarrow) {
  // The output is first emptied so it holds an ended text even when nothing is converted into it.
  // The wide conversion is given nOut - 2, two bytes short of the buffer.
  vTextCopy(pOut, nOut, kEmptyText);
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    vTextCopy(pOut, nOut, zNarrow);
  } else {
    U_WSTRING_vAscii2Unicode(pOut, zNarrow, nOut - 2, TRUE);
  }
}

// The name as a row shows it: whole below 232 px, else its first nine
// characters and "...".
void vShortName(char* pOut, U32 nOut, const FONT_DEF* pFont) {
  // E.g. narrow: the end is written at byte 9 and "..." appended, 12 characters plus the end,
  // which needs nOut above 13; wide needs above 26. Rows and name rows pass 48 bytes.
  if (width(pFont, pOut) < kNameWidthMax) return;
  const U32 u32Unit = U_WSTRING_bIsUnicodeLanguage() ? 2 : 1;
  // Nine units, three dots and the end must fit; a smaller buffer keeps the name whole, however
  // wide.
  if (nOut > 9 * u32Unit + 3 * u32Unit + u32Unit) {
    std::memset(pOut + 9 * u32Unit, 0, u32Unit);
    char acDots[8];
    vNarrow(acDots, sizeof acDots, "...");
    vTextAppend(pOut, nOut, acDots);
  }
}

// --- the frame's parts ----------------------------------------------------------------------

struct GEOMETRY {
  // X0 is the screen's origin, W the width up to x 800, H2 half of it, S the x where the right
  // column starts, off 2 only when X0 is 0, L the left edge of the content.
  S32 X0, W, H2, S, L, off;
};
GEOMETRY geometry() {
  // E.g. X0 0 gives W 800, H2 400, S 400, off 2, L 2; X0 100 gives W 700, H2 350, S 450, off 0, L
  // 100.
  GEOMETRY g{};
  g.X0 = static_cast<S32>(T_INFO_u32XOrigin());
  g.W = 800 - g.X0;
  g.H2 = g.W / 2;
  g.S = g.X0 + g.H2;
  g.off = g.X0 == 0 ? 2 : 0;
  g.L = g.X0 + g.off;
  return g;
}

void vDrawTitleBar(BITMAP* p, const GEOMETRY& g) {
  // The title bar fills the 39 rows from y 439 up, framed by dark and inner lines at 440 and 441
  // and by light and dark lines at 478 and 479.
  fill(p, kPanel, g.L, 439, g.W, 39);
  putCentred(p, kText, g.X0, g.W, 452, pBold(), zText(Waypoints_Routes_Tracks));
  hline(p, kDark, g.L - 1, 800, 479);
  hline(p, kDark, g.L - 1, 798, 440);
  hline(p, kLight, g.L, 798, 478);
  hline(p, kInner, g.L, 798, 441);
  vline(p, kDark, 799, 440, 480);
  vline(p, kInner, 798, 441, 477);
}

const char* const* sortName(S16 s16) {
  // Indexed by the selection; a value below 0 or above SORTBY_ICON shows the first name.
  static constexpr const char* const* kNames[] = {A_To_Z, Z_To_A, Newest, Oldest, Distance, Icon};
  return s16 >= 0 && s16 <= SORTBY_ICON ? kNames[s16] : kNames[0];
}

void vDrawHighSelectionBar(BITMAP* p, const GEOMETRY& g) {
  hline(p, kLight, g.L, g.L + g.H2 - 2, 439);
  put(p, kText, g.L + 9, 417, pRegular(), s_strHighSelectionBarText);
  const char* zLabel = zText(sortName(s_s16SortByMenuSelection));
  // Outside the sort menu the bar shows a separator and the chosen order right-aligned; in it, a
  // bold box and either the action arrow or the centred choice with its arrows.
  if (s_InputState.load() != STATE_SORTBY_MENU) {
    hline(p, kLight, g.L + 10, g.L + g.H2 - 14, 385);
    putRight(p, kText, g.L + g.H2 - 14, 393, pBold(), zLabel);
    return;
  }
  POINT a{g.L, 385};
  T_NAV_GROUP_vDrawBoldBox(p, c(kAccent), &a, static_cast<U32>(g.H2 - g.off - 1), 54, 3);
  // T_NAV_GROUP_bEnterRoute puts the Reverse text in this bar, so in an open route the menu shows
  // only the action arrow and no sort choices.
  if (U_WSTRING_s32w_strncmp(s_strHighSelectionBarText, zText(Reverse), sizeof s_strHighSelectionBarText) ==
      0) {
    icon(p, &CV_Tarsel_Action_Arrow, g.L + g.H2 - CV_Tarsel_Action_Arrow.nWidth, 392);
    return;
  }
  const S32 w = static_cast<S32>(width(pBold(), zLabel));
  const S32 x = g.L + (g.H2 - w) / 2;
  put(p, kText, x, 393, pBold(), zLabel);
  if (s_GroupMgrMode == MODE_SEARCH) return;
  // An arrow shows only where there is another choice that way: none to the right of SORTBY_ICON,
  // none to the left of the first.
  if (s_s16SortByMenuSelection < SORTBY_ICON) icon(p, &CV_Tarsel_Selection_Arrow_Right, x + w + 13, 387);
  if (s_s16SortByMenuSelection >= 1 && s_s16SortByMenuSelection <= SORTBY_ICON) {
    icon(p, &CV_Tarsel_Selection_Arrow_Left, x - 13 - CV_Tarsel_Selection_Arrow_Left.nWidth, 387);
  }
}

void vDrawRightColumn(BITMAP* p, const GEOMETRY& g) {
  fill(p, kPanel, g.S, 0, g.H2, 439);
  vline(p, kDark, g.S + g.H2 - 1, 0, 439);
  vline(p, kInner, g.S + g.H2 - 2, 0, 438);
  hline(p, kLight, g.S, g.S + g.H2 - 2, 439);
  vline(p, kLight, g.S, 82, 439);
  vline(p, kDark, g.S - 1, 83, 439);
}

// The row's name and icon by the item's kind; FALSE for an item that
// cannot be fetched.
bool bRowLook(U16 u16Id, char* pName, U32 nName, const ICON** ppIcon) {
  // bItemName fails when the item's record cannot be fetched; the row then gets its box and arrow
  // but no icon or name.
  if (!bItemName(u16Id, pName, nName)) return false;
  switch (eKind(u16Id)) {
    case NAV_ID_GROUP:
      *ppIcon = &wpt_mngmnt_group_icon;
      break;
    case NAV_ID_ROUTE:
      *ppIcon = &wpt_mngmnt_route_icon;
      break;
    case NAV_ID_TRACK:
      *ppIcon = &wpt_mngmnt_track_icon;
      break;
    default: {
      // Any kind but group, route or track gets a waypoint icon by u8Icon; a number past
      // NUM_NAV_ICONS gives no icon.
      const U8 u8Icon = T_NAV_pGetWaypoint(u16Id)->u8Icon;
      *ppIcon = u8Icon < NUM_NAV_ICONS ? g_NAV_Icons_Large[u8Icon] : nullptr;
      break;
    }
  }
  return true;
}

void vDrawScrollBar(BITMAP* p, const GEOMETRY& g, S32 x, S32 y, S32 w) {
  // The track is 41 px per row plus 3 and starts 41 px above y, over the path bar: six rows give
  // 249.
  const S32 T = s_u16MaxShowItems * 41 + 3;
  fill(p, kInner, x + w - g.off, y + 41, 6, T);
  const U32 N = s_u16ListCount, F = std::min<U32>(s_u16FirstShowItemIndexInList, N), K = s_u16ShowItemsCount;
  if (K == 0 || N == 0 || s_u16ShowItemIDs[0] == kNone) return;
  // The thumb's share of the track is the page's share of the list, at least 5 px: T 249, K 6, N
  // 30 give 49.
  const S32 h = std::max<S32>(5, static_cast<S32>(U32(T) * K / N));
  // y runs upwards, so the thumb's foot is set by the items below the page: N 30, F 0, K 6 give
  // 249 * 24 / 30 = 199, the top of the track; F 24 gives 0, its foot. The min keeps N - (F + K)
  // from wrapping.
  S32 b = y + 41 + static_cast<S32>(U32(T) * (N - std::min(N, F + K)) / N);
  // A thumb that would pass the track's top is moved down to end on it.
  if (b + h > y + 41 + T - 1) b = y + 41 + T - 1 - h;
  // With X0 0 the thumb moves 2 px left, as the track does by off.
  const S32 tx = g.X0 > 0 ? x + w : x + w - 2;
  const POINT a{tx, b};
  G_BOX_vDraw(p, c(kThumbEdge), &a, 6, static_cast<U32>(h));
  fill(p, kAccent, tx + 1, b + 1, 4, h - 2);
  hline(p, kThumbEnd, tx + 1, tx + 5, b);
  hline(p, kThumbEnd, tx + 1, tx + 5, b + h - 2);
}

void vDrawRows(BITMAP* p, const GEOMETRY& g, S32 x, S32 y, S32 w) {
  const bool bMarks = s_GroupMgrMode == MODE_MULTI_SELECT || s_GroupMgrMode == MODE_PASTE;
  // Never more rows than a page holds, whatever the shown count says.
  const U32 K = std::min<U32>(s_u16ShowItemsCount, kRowsPerPage);
  for (U32 i = 0; i < K; ++i) {
    const U16 u16Id = s_u16ShowItemIDs[i];
    if (u16Id == kNone) break;
    // Rows run downwards from the anchor: row i spans r + 248 to r + 289, so with y 42 row 0
    // starts at 290 and row 5 at 85.
    const S32 r = y - 41 * static_cast<S32>(i);
    char acName[48];
    const ICON* pIcon = nullptr;
    const bool bShown = bRowLook(u16Id, acName, sizeof acName, &pIcon);
    if (bShown) icon(p, pIcon, x, r + 247);
    // A separator lies at the foot of each of the first five rows only, none under the sixth.
    if (i < 5) hline(p, kLight, x + 10, x + w - 13, r + 248);
    const bool bHighlighted = i == s_u16HighlightIndex;
    // The bold box marks the highlight and, in multi-select or paste mode, each selected item.
    if (bHighlighted || (bMarks && T_NAV_GROUP_bItemSelected(u16Id))) {
      POINT a{x, r + 248};
      T_NAV_GROUP_vDrawBoldBox(p, c(kAccent), &a, static_cast<U32>(w - g.off), 41, 3);
    }
    if (bHighlighted) {
      icon(p, &CV_Tarsel_Action_Arrow, x + w - g.off - 33, r + 253);
      // The right-click menu opens from the highlighted row's top right corner.
      s_PtItemListRightClickMenu = POINT{x + w - 3, r + 289};
    }
    if (!bShown) continue;
    vShortName(acName, sizeof acName, pRegular());
    put(p, kText, x + 64, r + 262, pRegular(), acName);
  }
}

void vDrawPathBar(BITMAP* p, const GEOMETRY& g, S32 x, S32 y, S32 w) {
  fill(p, kPanel, x, y - 1, w + 8, 42);
  hline(p, kDark, x - 1, x + w - g.off + 6, y + 42);
  hline(p, kLight, x - 1, x + w - g.off + 6, y + 41);
  // Capped so that a damaged depth never reads past s_strGroupPath.
  const U32 u32Depth = std::min<U32>(s_u16CurrentGroupPathDepth, kPathDepthMax);
  S32 px = x + 10;
  for (U32 k = 0; k < u32Depth; ++k) {
    if (k > 0) {
      icon(p, &CV_Tarsel_Action_Arrow_Left, px, y + 5);
      px += 30;
    }
    // A zeroed copy two bytes longer than the entry: an entry that fills its field without an end,
    // narrow or wide, still ends before it is drawn.
    char acEntry[kPathNameBytes + 2] = {};
    std::memcpy(acEntry, s_strGroupPath[k], kPathNameBytes);
    px = put(p, kText, px, y + 13, pBold(), acEntry);
  }
  hline(p, kDark, x - 1, 798, y - 3);
  hline(p, kInner, x, 798, y - 2);
}

void vDrawLowSelectionBar(BITMAP* p, const GEOMETRY& g) {
  // With the options menu open the lower bar is boxed with an arrow and the right-click point
  // moves to the bar's right end; otherwise a dark line closes it.
  if (s_InputState.load() == STATE_OPTIONS_MENU) {
    s_PtItemListRightClickMenu.x = g.L + g.H2;
    POINT a{g.L, 331};
    T_NAV_GROUP_vDrawBoldBox(p, c(kAccent), &a, static_cast<U32>(g.H2 - g.off - 1), 54, 3);
    icon(p, &CV_Tarsel_Action_Arrow, g.X0 + g.H2 - 34, 332);
  } else {
    hline(p, kDark, g.L, g.X0 + g.H2 - 1, 331);
  }
  put(p, kText, g.L + 10, 363, pRegular(), s_strLowSelectionBarText);
}

// The kNone-ended id list handed to the chart; one longer than the list so a full list keeps its
// end.
U16 s_u16ItemsToDisplayOnChart[kListMax + 1];

void vDrawEmbeddedChart(BITMAP* p, WINDOW_SPECIFICATION_POINTER ps, const GEOMETRY& g) {
  const U16 u16Id = u16Highlighted();
  const NAV_ID_KIND e = eKind(u16Id);
  if (const WAYPOINT* pWp = pWaypointOf(u16Id)) positionChartCenter = pWp->pt;
  // The chart's window is written into the caller's spec; a copy on the manager's main layer is
  // what the chart draws with.
  const WINDOW_LOCATION rect{g.S + 21, 418, g.S + g.H2 - 22, 278};
  ps->drawWindow = rect;
  WINDOW_SPECIFICATION copy = *ps;
  copy.currentLayer = NAV_GROUP_MAIN_LAYER;
  POINT a{g.S + 19, 276};
  T_NAV_GROUP_vDrawBoldBox(p, c(kDark), &a, static_cast<U32>(rect.s32ClipRight - rect.s32ClipLeft + 5), 145,
                           2);
  bool bDraw = true;
  switch (e) {
    case NAV_ID_WAYPOINT:
    case NAV_ID_ROUTE:
      s_u16ItemsToDisplayOnChart[0] = u16Id;
      s_u16ItemsToDisplayOnChart[1] = kNone;
      // The route's centre comes from the preview list, which T_NAV_GROUP_vComputeChartScale
      // filled with the route's waypoints; with no position among them the centre stays as it was.
      if (e == NAV_ID_ROUTE) T_NAV_GROUP_vComputeCenterPosition(&positionChartCenter, nullptr, nullptr);
      break;
    case NAV_ID_GROUP: {
      // A group shows up to kPreviewMax ids of its preview walk, ended by kNone.
      const U32 n = std::min<U32>(s_u16ShowGroupListCount, kPreviewMax);
      std::copy_n(s_u16ShowGroupListIDs, n, s_u16ItemsToDisplayOnChart);
      s_u16ItemsToDisplayOnChart[n] = kNone;
      T_NAV_GROUP_vComputeCenterPosition(&positionChartCenter, nullptr, nullptr);
      break;
    }
    case NAV_ID_TRACK:
      s_u16ItemsToDisplayOnChart[0] = u16Id;
      s_u16ItemsToDisplayOnChart[1] = kNone;
      if (const TRACK_HEADER* pTrack = pTrackOf(u16Id)) positionChartCenter = pTrack->ptFirst;
      break;
    default:
      bDraw = false;
      break;
  }
  if (bDraw) {
    // The preview copies what it draws under a hold of its own: the
    // manager's is given up meanwhile, so that the drawing of a full store
    // keeps no other task waiting.
    POINT centre = positionChartCenter;
    // The centre is handed over from a local, so the chart never reads positionChartCenter while
    // the hold is given up.
    Unhold unhold;
    T_CHART_vDrawChartInPopupWindow(p, &copy, &centre, s_u16ItemsToDisplayOnChart);
  }
  const S32 S = g.S, H2 = g.H2;
  // A bevel round the chart: inner lines on the top and left, light lines on the foot and right.
  hline(p, kInner, S + 17, S + H2 - 19, 421);
  hline(p, kInner, S + 17, S + H2 - 18, 422);
  vline(p, kInner, S + 17, 422, 274);
  vline(p, kInner, S + 18, 422, 275);
  hline(p, kLight, S + 19, S + H2 - 20, 275);
  hline(p, kLight, S + 18, S + H2 - 20, 274);
  vline(p, kLight, S + H2 - 19, 274, 420);
  vline(p, kLight, S + H2 - 18, 274, 421);
}

// One row of the information pane: the label with ": " and the value.
void vInfoRow(BITMAP* p, const GEOMETRY& g, S32 y, const char* const* pLabel, const char* zValue) {
  // The label gets ": " in the language's form and stands at the left; the value is right-aligned
  // 15 px from the column's edge, in the accent colour.
  if (pLabel != nullptr) {
    char acLabel[96];
    vTextCopy(acLabel, sizeof acLabel, zText(pLabel));
    char acColon[8];
    vNarrow(acColon, sizeof acColon, ": ");
    vTextAppend(acLabel, sizeof acLabel, acColon);
    put(p, kText, g.S + 16, y, pRegular(), acLabel);
  }
  if (zValue != nullptr) putRight(p, kAccent, g.S + g.H2 - 15, y, pRegular(), zValue);
}

void vDateRows(BITMAP* p, const GEOMETRY& g, S32 yTime, U32 u32DateTime) {
  char acTime[48] = {}, acDate[48] = {};
  // The time stands on the Created row and the date 27 px below it without a label; rows in the
  // pane are 27 px apart.
  T_INFO_vFormatTime(static_cast<time_t>(u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  vInfoRow(p, g, yTime, Created, acTime);
  vInfoRow(p, g, yTime - 27, nullptr, acDate);
}

const char* zVisibility(BOOLEAN bHide) { return zText(bHide ? Hidden : Visible); }

// The "Name" row: the stored name, shortened as a list row when asked.
void vNameRow(BITMAP* p, const GEOMETRY& g, const char* pName, U32 nNameBytes, bool bShorten) {
  char acName[48];
  vCopyName(acName, sizeof acName, pName, nNameBytes);
  if (bShorten) vShortName(acName, sizeof acName, pRegular());
  vInfoRow(p, g, 244, Name, acName);
}

void vDrawItemInfoWaypoint(BITMAP* p, const GEOMETRY& g, U16 u16Id) {
  const WAYPOINT* pWp = pWaypointOf(u16Id);
  if (pWp == nullptr) return;
  vNameRow(p, g, pWp->sName, sizeof pWp->sName, false);
  // The Icon row has no value text: the icon itself stands at the right, lifted by a quarter of
  // its height.
  vInfoRow(p, g, 217, Icon, nullptr);
  if (pWp->u8Icon < NUM_NAV_ICONS && g_NAV_Icons_Large[pWp->u8Icon] != nullptr) {
    const ICON* pIcon = g_NAV_Icons_Large[pWp->u8Icon];
    icon(p, pIcon, g.S + g.H2 - 15 - pIcon->nWidth, 215 - pIcon->nHeight / 4);
  }
  vInfoRow(p, g, 190, Icon_Category,
           zText(s_StringListIconCategory[T_NAV_GROUP_u32IconCategoryOf(pWp->u8Icon)]));
  vInfoRow(p, g, 163, Visibility, zVisibility(pWp->bHide));
  POSITION pos{};
  // The stored position is turned to degrees and written in the format read from DBID_SIPF;
  // u32Format holds F_DD_MM_MMM before the fetch.
  nv_MeterToDegr(&pWp->pt, &pos);
  U32 u32Format = F_DD_MM_MMM;
  H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr);
  char acLat[64] = {}, acLon[64] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acLat, static_cast<NAV_FORMAT_ENUM>(u32Format),
                        nCurrentLanguage(), IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acLon, static_cast<NAV_FORMAT_ENUM>(u32Format),
                        nCurrentLanguage(), IPS_SPACE);
  vInfoRow(p, g, 136, Latitude, acLat);
  vInfoRow(p, g, 109, Longitude, acLon);
  vDateRows(p, g, 82, pWp->u32DateTime);
}

void vDrawItemInfoRoute(BITMAP* p, const GEOMETRY& g, U16 u16Id) {
  const ROUTE* pRoute = pRouteOf(u16Id);
  if (pRoute == nullptr) return;
  // Route and track names are shortened as a list row shows them; waypoint and group names stand
  // whole.
  vNameRow(p, g, pRoute->sName, sizeof pRoute->sName, true);
  vInfoRow(p, g, 217, Visibility, zVisibility(pRoute->bHide));
  vDateRows(p, g, 190, pRoute->u32DateTime);
}

void vDrawItemInfoGroup(BITMAP* p, const GEOMETRY& g, U16 u16Id) {
  const GROUP_HEADER* pGroup = pHeader(u16Id);
  if (pGroup == nullptr) return;
  vNameRow(p, g, pGroup->sName, sizeof pGroup->sName, false);
  vInfoRow(p, g, 217, Visibility, zVisibility(pGroup->bHide));
  vDateRows(p, g, 190, pGroup->u32DateTime);
}

void vDrawItemInfoTrack(BITMAP* p, const GEOMETRY& g, U16 u16Id) {
  const TRACK_HEADER* pTrack = pTrackOf(u16Id);
  if (pTrack == nullptr) return;
  vNameRow(p, g, pTrack->sName, sizeof pTrack->sName, true);
  vDateRows(p, g, 217, pTrack->u32DateTime);
}

void vDrawItemInfo(BITMAP* p, const GEOMETRY& g) {
  // Outside the item list the pane shows only a two-line prompt, whatever is highlighted.
  if (s_InputState.load() != STATE_ITEM_LIST) {
    putCentred(p, kText, g.S, g.H2, 164, pRegular(), zText(Select_Item_To));
    putCentred(p, kText, g.S, g.H2, 120, pRegular(), zText(View_Info));
    return;
  }
  const U16 u16Id = u16Highlighted();
  switch (eKind(u16Id)) {
    case NAV_ID_WAYPOINT:
      vDrawItemInfoWaypoint(p, g, u16Id);
      break;
    case NAV_ID_ROUTE:
      vDrawItemInfoRoute(p, g, u16Id);
      break;
    case NAV_ID_GROUP:
      vDrawItemInfoGroup(p, g, u16Id);
      break;
    case NAV_ID_TRACK:
      vDrawItemInfoTrack(p, g, u16Id);
      break;
    default:
      break;
  }
}

void vDrawInstructionArea(BITMAP* p, const GEOMETRY& g) {
  // The instruction area fills the 39 rows at the foot of the screen.
  fill(p, kPanel, g.L, 0, g.W, 39);
  hline(p, kLight, g.L - 1, g.L + g.W - 2, 38);
  hline(p, kDark, g.L - 1, g.L + g.W - 1, 0);
  hline(p, kInner, g.L, g.L + g.W - 1, 1);
  vline(p, kDark, g.X0 + g.W - 1, 0, 39);
  vline(p, kInner, g.X0 + g.W - 2, 1, 37);
  put(p, kText, g.L + 10, 13, pBold(), s_strInstructionText);
}

// --- the preview list ---------------------------------------------------------------------

// The group walk keeps its place in each group's chain on a stack of its
// own: a deep tree must not run the view task's stack out, and each group
// is walked once, so the stack never holds more than the slots.
struct WALK_FRAME {
  U16 u16Body;   // the body walked, 0xFFFF when the chain ended
  U8 u8Item;     // the next of its 12 places
  U32 u32Stamp;  // the chain's stamp
};
// One frame more than there are slots; pushGroup also checks the room before each push.
WALK_FRAME s_aFrames[T_NAV_MAX_WAYPOINTS + 1];
// Indexed by u32Index of a group, so each group is pushed at most once per walk.
std::bitset<T_NAV_MAX_WAYPOINTS> s_groupWalked;

bool bAppendPreview(U16 u16Id) {
  // FALSE once the list is full, this id included: at kPreviewMax - 1 the id is added and FALSE
  // comes back, so the walks stop.
  if (s_u16ShowGroupListCount >= kPreviewMax) return false;
  s_u16ShowGroupListIDs[s_u16ShowGroupListCount++] = u16Id;
  return s_u16ShowGroupListCount < kPreviewMax;
}

// Adds the position to the box; FALSE when there is none.
void vBox(const POINT& pt, bool& bAny, POINT& min, POINT& max) {
  // The first position sets both corners; later ones widen them.
  if (!bAny) {
    min = max = pt;
    bAny = true;
    return;
  }
  min.x = std::min(min.x, pt.x);
  min.y = std::min(min.y, pt.y);
  max.x = std::max(max.x, pt.x);
  max.y = std::max(max.y, pt.y);
}

bool bWaypointPoint(U16 u16Slot, POINT* pPt) {
  const WAYPOINT* p = pWaypointOf(u16Slot);
  if (p == nullptr) return false;
  *pPt = p->pt;
  return true;
}

// The bits a value needs: 5 gives 3, 0 gives 0.
U32 u32Bits(U32 v) { return static_cast<U32>(std::bit_width(v)); }

// The box of the preview list's positions: a waypoint by its position, a
// route by its waypoints', a track by its box's corners. FALSE when no id
// of the list has a position.
bool bPreviewBox(POINT& min, POINT& max) {
  bool bAny = false;
  for (U32 i = 0; i < s_u16ShowGroupListCount; ++i) {
    const U16 u16Id = s_u16ShowGroupListIDs[i];
    POINT pt{};
    switch (eKind(u16Id)) {
      case NAV_ID_WAYPOINT:
        if (bWaypointPoint(u16Id, &pt)) vBox(pt, bAny, min, max);
        break;
      case NAV_ID_ROUTE:
        // A route counts by its waypoints' positions.
        if (const ROUTE* pRoute = pRouteOf(u16Id)) {
          // The top two bits are masked off and the count capped at the route's places, as in
          // T_NAV_GROUP_bEnterRoute.
          const U32 n = std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
          for (U32 k = 0; k < n; ++k) {
            if (bWaypointPoint(pRoute->anWaypoint[k], &pt)) vBox(pt, bAny, min, max);
          }
        }
        break;
      case NAV_ID_TRACK:
        // A track by the corners of its box.
        if (const TRACK_HEADER* pTrack = pTrackOf(u16Id)) {
          vBox(pTrack->ptLowerLeft, bAny, min, max);
          vBox(pTrack->ptUpperRight, bAny, min, max);
        }
        break;
      default:
        break;
    }
  }
  return bAny;
}

}  // namespace
}  // namespace nav_group

using namespace nav_group;

// --- drawing ----------------------------------------------------------------------------------

void T_NAV_GROUP_vDrawBoldBox(BITMAP* pDest, COLOR color, POINT* pAnchor, U32 u32Width, U32 u32Height,
                              U32 u32LineWidth) {
  if (pDest == nullptr || pAnchor == nullptr) return;
  // Nested outlines, each 1 px further in and 2 px smaller, stopping before one would vanish: 41
  // by 41 with width 3 draws 41, 39 and 37.
  for (U32 i = 0; i < u32LineWidth && 2 * i < u32Width && 2 * i < u32Height; ++i) {
    const POINT a{pAnchor->x + static_cast<S32>(i), pAnchor->y + static_cast<S32>(i)};
    G_BOX_vDraw(pDest, color, &a, u32Width - 2 * i, u32Height - 2 * i);
  }
}

void T_NAV_GROUP_vDrawItemList(BITMAP* pBitmap, POINT* pptAnchor, U32 nWidth) {
  const GEOMETRY g = geometry();
  const S32 x = pptAnchor->x, y = pptAnchor->y, w = static_cast<S32>(nWidth);
  // The empty-directory notice shows only outside the item list with no row on the page, and names
  // the open directory's kind.
  if (s_InputState.load() != STATE_ITEM_LIST && (s_u16ShowItemsCount == 0 || s_u16ShowItemIDs[0] == kNone)) {
    const NAV_ID_KIND e = eKind(s_u16CurrentGroupID);
    if (e == NAV_ID_GROUP || e == NAV_ID_ROUTE) {
      putCentred(pBitmap, kText, x, w, y + 169, pRegular(),
                 zText(e == NAV_ID_GROUP ? Empty_Group : Empty_Route));
    }
  }
  vDrawScrollBar(pBitmap, g, x, y, w);
  vDrawRows(pBitmap, g, x, y, w);
  // Later paging by vPage and vRefillPage uses this many rows; the scroll bar above used the value
  // set on earlier frames.
  s_u16MaxShowItems = kRowsPerPage;
  vDrawPathBar(pBitmap, g, x, y, w);
}

void T_NAV_GROUP_vDrawMainFrame(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  const GEOMETRY g = geometry();
  s_u32XOriginOffset = static_cast<U32>(g.off);
  fill(pBitmap, kPane, g.X0, 0, g.W, 480);
  if (g.X0 == 0) {
    vline(pBitmap, kDark, 0, 0, 479);
    vline(pBitmap, kLight, 1, 0, 479);
  } else {
    vline(pBitmap, kLight, g.X0 - 1, 1, 478);
    vline(pBitmap, kDark, g.X0 - 2, 1, 479);
  }
  vDrawTitleBar(pBitmap, g);
  vDrawHighSelectionBar(pBitmap, g);
  vDrawRightColumn(pBitmap, g);
  POINT anchor{g.L, 42};
  // The list is anchored 42 px up, over the instruction area, and is 7 px narrower than the left
  // column.
  T_NAV_GROUP_vDrawItemList(pBitmap, &anchor, static_cast<U32>(g.H2 - 7));
  vDrawLowSelectionBar(pBitmap, g);
  vDrawEmbeddedChart(pBitmap, psWindowSpec, g);
  // The screen may have closed while the preview drew without the hold.
  if (s_InputState.load() == STATE_SLEEP) return;
  vDrawItemInfo(pBitmap, g);
  vDrawInstructionArea(pBitmap, g);
}

void T_NAV_GROUP_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // Checked before taking the hold and again after it, since the screen may go to sleep while the
  // hold is awaited.
  if (s_InputState.load() == STATE_SLEEP || pBitmap == nullptr || psWindowSpec == nullptr) return;
  Hold hold;
  if (s_InputState.load() == STATE_SLEEP) return;
  // A current group deleted or cut off from the root gives way to the
  // default group, or to the root group, which then becomes the default.
  if (eKind(s_u16CurrentGroupID) == NAV_ID_GROUP && !bReachesRoot(s_u16CurrentGroupID)) {
    U16 u16Enter = T_NAV_GROUP_DATA_nGetDefaultGroup();
    const NAV_ID_KIND eDefault = eKind(u16Enter);
    const bool bStands = (eDefault == NAV_ID_GROUP && bReachesRoot(u16Enter)) ||
                         (eDefault == NAV_ID_ROUTE && pRouteOf(u16Enter) != nullptr);
    if (!bStands) {
      u16Enter = T_NAV_GROUP_DATA_nGetRootGroup();
      // The root becomes the default, so the next render finds a default that stands.
      T_NAV_GROUP_DATA_bSetDefaultGroup(u16Enter);
    }
    T_NAV_GROUP_bEnterDirectory(u16Enter, kNone);
    // Only a group's path is rebuilt; entering a route keeps the path as it is.
    if (eKind(u16Enter) == NAV_ID_GROUP) T_NAV_GROUP_vGenerateGroupPath(u16Enter);
    if (s_InputState.load() != STATE_ITEM_LIST) s_u16HighlightIndex = kNone;
  }
  T_NAV_GROUP_vDrawMainFrame(pBitmap, psWindowSpec);
  if (s_InputState.load() == STATE_SLEEP) return;
  // The alarm popup draws first, so the other popup lies over it.
  if (s_pPopupAlarmWindow != nullptr && s_pPopupAlarmWindow->base.bActive &&
      s_pPopupAlarmWindow->base.pDrawFunc != nullptr) {
    s_pPopupAlarmWindow->base.pDrawFunc(&s_pPopupAlarmWindow->base, pBitmap);
  }
  if (s_pPopupWindow != nullptr && s_pPopupWindow->bActive && s_pPopupWindow->pDrawFunc != nullptr) {
    s_pPopupWindow->pDrawFunc(s_pPopupWindow, pBitmap);
  }
}

// --- the preview ------------------------------------------------------------------------------

void T_NAV_GROUP_vShowGroupList(U16 indexGroup) {
  Hold hold;
  s_groupWalked.reset();
  // Every chain in this walk gets a stamp from this one onwards, so a body whose former stamp is
  // at least this (and not 0) was reached earlier in the same walk.
  const U32 u32WalkStart = u32NewChainStamp();
  U32 nFrames = 0;
  auto pushGroup = [&](U16 u16Group) {
    const GROUP_HEADER* pGroup = pHeader(u16Group);
    if (pGroup == nullptr || s_groupWalked.test(u32Index(u16Group))) return;
    s_groupWalked.set(u32Index(u16Group));
    // The first group uses the walk's starting stamp, each group after it a new one.
    const U32 u32Stamp = nFrames == 0 ? u32WalkStart : u32NewChainStamp();
    U16 u16First = pGroup->u16FirstBodyIndex;
    // A first body that another chain of this walk reached is not walked
    // again.
    if (u16First != kNone) {
      const U32 u32Was = u32StampBody(u16First, u32Stamp);
      // A first body already reached leaves the frame with kNone, so it is popped on the next pass
      // without listing anything.
      if (u32Was >= u32WalkStart && u32Was != 0) u16First = kNone;
    }
    if (nFrames < std::size(s_aFrames)) s_aFrames[nFrames++] = WALK_FRAME{u16First, 0, u32Stamp};
  };
  pushGroup(indexGroup);
  while (nFrames != 0) {
    // The top frame is taken afresh each pass: a group found below pushes a frame and is walked
    // before the rest of this body, depth first.
    WALK_FRAME& f = s_aFrames[nFrames - 1];
    GROUP_BODY* pB = pBody(f.u16Body);
    if (pB == nullptr) {
      --nFrames;
      continue;
    }
    // A body has 12 places, read one per pass so that a group met on the way can be walked first.
    if (f.u8Item < 12) {
      const U16 u16Item = pB->u16Item[f.u8Item++];
      switch (eKind(u16Item)) {
        case NAV_ID_GROUP:
          pushGroup(u16Item);
          break;
        case NAV_ID_WAYPOINT:
        case NAV_ID_ROUTE:
        case NAV_ID_TRACK:
          // A full preview ends the whole walk.
          if (!bAppendPreview(u16Item)) return;
          break;
        default:
          break;
      }
      continue;
    }
    const U16 u16Next = pB->u16NextIndex;
    // Stamping the next body returns its former stamp: this chain's own stamp means the chain
    // loops back; one from earlier in this walk means another chain got there first.
    const U32 u32Was = u16Next == kNone ? 0 : u32StampBody(u16Next, f.u32Stamp);
    if (u16Next != kNone && u32Was == f.u32Stamp) {
      // The chain comes back to one of its own bodies: cut it there, and
      // store the cut so that the next walk is sound.
      GROUP_SLOT cut;
      // The body's slot is written back with its next set to kNone through T_NAV_bSetGroupSlot.
      std::memcpy(&cut, pB, sizeof cut);
      cut.sBody.u16NextIndex = kNone;
      T_NAV_bSetGroupSlot(f.u16Body, &cut);
      --nFrames;
      continue;
    }
    // The chain ends here at its end, at a body that cannot be fetched, or where another chain of
    // this walk went before.
    if (u16Next == kNone || pBody(u16Next) == nullptr || (u32Was >= u32WalkStart && u32Was != 0)) {
      --nFrames;
      continue;
    }
    f.u16Body = u16Next;
    f.u8Item = 0;
  }
}

void T_NAV_GROUP_vComputeCenterPosition(POINT* pPosition, POINT* pPositionMin, POINT* pPositionMax) {
  Hold hold;
  POINT min{}, max{};
  if (!bPreviewBox(min, max)) return;
  if (pPosition != nullptr) {
    *pPosition =
        POINT{static_cast<S32>((S64{min.x} + max.x) / 2), static_cast<S32>((S64{min.y} + max.y) / 2)};
  }
  if (pPositionMin != nullptr) *pPositionMin = min;
  if (pPositionMax != nullptr) *pPositionMax = max;
}

void T_NAV_GROUP_vComputeChartScale(void) {
  Hold hold;
  // Rebuilt for each highlight; a waypoint or track leaves it empty.
  std::fill(std::begin(s_u16ShowGroupListIDs), std::end(s_u16ShowGroupListIDs), kNone);
  s_u16ShowGroupListCount = 0;
  const U16 u16Id = u16Highlighted();
  switch (eKind(u16Id)) {
    case NAV_ID_ROUTE:
      if (const ROUTE* pRoute = pRouteOf(u16Id)) {
        const U32 n = std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
        for (U32 k = 0; k < n; ++k) {
          // The route's waypoints are added in order, skipping entries that are not waypoints;
          // bAppendPreview drops those past kPreviewMax.
          if (eKind(pRoute->anWaypoint[k]) == NAV_ID_WAYPOINT) bAppendPreview(pRoute->anWaypoint[k]);
        }
      }
      break;
    case NAV_ID_GROUP:
      T_NAV_GROUP_vShowGroupList(u16Id);
      break;
    case NAV_ID_WAYPOINT:
      // A waypoint or a track sets a fixed scale and skips the box.
      H_DATABASE_bUpdateValueS32(DBID_INCN, 16, P_NORMAL);
      return;
    case NAV_ID_TRACK:
      H_DATABASE_bUpdateValueS32(DBID_INCN, 15, P_NORMAL);
      return;
    default:
      break;
  }
  if (s_u16ShowGroupListCount == 0) return;
  // Ids without a position leave the scale as it was.
  POINT min{}, max{};
  if (!bPreviewBox(min, max)) return;
  // max is never below min, so the spans are not negative.
  const U32 dx = static_cast<U32>(S64{max.x} - min.x);
  const U32 dy = static_cast<U32>(S64{max.y} - min.y);
  // A larger span gives a smaller v, fewer bits and so a larger scale; a zero span uses a fixed v.
  // The larger of the two scales is kept, clamped to 9..23: dx 1000 gives 163053, 18 bits, 14; dy
  // 1000 gives 96468, 17 bits, 15; so 15.
  const U32 vx = dx == 0 ? 163053568u : 326107136u / dx / 2;
  const U32 vy = dy == 0 ? 96468992u : 192937984u / dy / 2;
  const S32 nScale =
      std::clamp(std::max(32 - static_cast<S32>(u32Bits(vx)), 32 - static_cast<S32>(u32Bits(vy))), 9, 23);
  H_DATABASE_bUpdateValueS32(DBID_INCN, nScale, P_NORMAL);
}
