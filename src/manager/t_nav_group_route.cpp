// A route looked at and edited in place: the information window with one
// row per waypoint (the leg's length and bearing, the leg from the boat to
// the first waypoint, the count and creation time below), reordering the
// route's waypoints with the cursor pad and removing one from the route.
//
// All of the window's state lives under RES_NAV_DATA, which the menu
// action, the keys and the frame hold: the window takes no lock of its own.
// Route points are read as stored data: at most 50, and a point that names
// no waypoint (received data may hold any number) is a missing waypoint.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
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
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {

namespace {

// --- sizes and colours ---------------------------------------------------------------------

constexpr U16 kInfoRowsMax = 6;
constexpr S32 kInfoWidthMin = 410;
constexpr S32 kRowHeight = 39;
constexpr S32 kArrowStrip = 24;
constexpr S32 kFooterHeight = 102;
constexpr U32 kOutline = 32;
constexpr U32 kText = 35;
constexpr U32 kLight = 236;
constexpr U32 kBody = 237;
constexpr U32 kPanel = 238;
constexpr U32 kInner = 239;
constexpr U32 kAccent = 241;

// --- the window's state ------------------------------------------------------------------------

U16 s_u16CurrentGroupIDForRouteInfo = kNone;
U16 s_u16ListIDsForRouteInfo[kListMax];
U16 s_u16ListCountForRouteInfo = 0;
U16 s_u16FirstShowItemIndexInListForRouteInfo = 0;
U16 s_u16ShowItemsCountForRouteInfo = 0;
U16 s_u16HighlightIndexForRouteInfo = 0;
double s_fBRGArray[T_NAV_MAX_ROUTE_POINTS];
double s_fDTGArray[T_NAV_MAX_ROUTE_POINTS];
// Whether leg k has values: a leg with a missing end shows none (rather
// than another route's values left from before).
bool s_abLegValid[T_NAV_MAX_ROUTE_POINTS];
U32 s_u32RouteInfoWidth = kInfoWidthMin;
POINT ptFooterSize{kInfoWidthMin, kFooterHeight};
POPUP_WINDOW s_RouteInfoWindow{};

U16 u16Rows() { return s_u16ListCountForRouteInfo > 0 ? s_u16ListCountForRouteInfo - 1 : 0; }

bool bUsable(U32 u32Code) { return (u32Code & 0xF0000000u) != 0; }

// A leg from A to B: its rhumb bearing (magnetic when the user shows
// headings so and the variation is known) and its length in internal
// distance units. FALSE when the maths refuse a position.
bool bLeg(const POINT& a, const POINT& b, double* pdBearing, double* pdLength) {
  DOUBLE dBearing = 0.0;
  if (!bUsable(nv_RouteAngle(&a, &b, &dBearing))) return false;
  tag_position pa{}, pb{};
  if (!bUsable(nv_MeterToDegr(&a, &pa)) || !bUsable(nv_MeterToDegr(&b, &pb))) return false;
  DOUBLE dNm = 0.0;
  if (!bUsable(nv_CalcDistance(&pa, &pb, dBearing, &dNm))) return false;
  float fVariation = 0.0f;
  if (H_DATABASE_CurrentUnits(D_HEADING) == U_DEG_MAGNETIC &&
      H_DATABASE_bFetchFloat(DBID_IMGV, &fVariation, nullptr, nullptr)) {
    dBearing = std::fmod(dBearing + 360.0 - fVariation, 360.0);
    if (dBearing < 0.0) dBearing += 360.0;
  }
  *pdBearing = dBearing;
  *pdLength = dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES);
  return true;
}

// Every leg of the route shown, from its waypoints' positions now.
void vComputeLegs() {
  const U16 u16Count = u16Rows();
  for (U32 k = 0; k + 1 < u16Count && k < T_NAV_MAX_ROUTE_POINTS; ++k) {
    const WAYPOINT* pA = pWaypointOf(s_u16ListIDsForRouteInfo[k]);
    const WAYPOINT* pB = pWaypointOf(s_u16ListIDsForRouteInfo[k + 1]);
    s_abLegValid[k] =
        pA != nullptr && pB != nullptr && bLeg(pA->pt, pB->pt, &s_fBRGArray[k], &s_fDTGArray[k]);
  }
}

// The boat's position when it and the datum's degrees are all valid.
bool bBoat(POINT* pBoat) {
  S32 s32Lat = 0, s32Lon = 0;
  float fLat = 0.0f, fLon = 0.0f;
  BOOLEAN bLat = FALSE, bLon = FALSE, bLtd = FALSE, bLnd = FALSE;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLat, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLon, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ILTD, &fLat, &bLtd, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ILND, &fLon, &bLnd, nullptr)) {
    return false;
  }
  if (!bLat || !bLon || !bLtd || !bLnd) return false;
  *pBoat = POINT{s32Lon, s32Lat};
  return true;
}

// One row's content: row 0 is "Current Position" over the first waypoint
// with the leg from the boat; row k the k-th waypoint after it with the leg
// that ends there. bCompute: row 0 with a fix recomputes every leg first.
struct ROW {
  bool bCurrent;  // the "Current Position" row
  char acName[44];
  bool bLeg;
  double dBearing, dLength;
};
bool bRow(U32 u32ListIndex, bool bCompute, ROW* pRow) {
  *pRow = ROW{};
  if (u32ListIndex >= u16Rows() || u32ListIndex >= T_NAV_MAX_ROUTE_POINTS) return false;
  const U16 u16Waypoint = s_u16ListIDsForRouteInfo[u32ListIndex];
  if (const WAYPOINT* p = pWaypointOf(u16Waypoint))
    vCopyName(pRow->acName, sizeof pRow->acName, p->sName, 12);
  if (u32ListIndex == 0) {
    pRow->bCurrent = true;
    POINT ptBoat{};
    const WAYPOINT* p = pWaypointOf(u16Waypoint);
    if (p != nullptr && bBoat(&ptBoat)) {
      if (bCompute) vComputeLegs();
      pRow->bLeg = bLeg(ptBoat, p->pt, &pRow->dBearing, &pRow->dLength);
    }
    return true;
  }
  const U32 k = u32ListIndex - 1;
  pRow->bLeg = s_abLegValid[k];
  pRow->dBearing = s_fBRGArray[k];
  pRow->dLength = s_fDTGArray[k];
  return true;
}

// --- drawing helpers -------------------------------------------------------------------------

COLOR c(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
const FONT_DEF* pRegular() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* pSmall() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}
const FONT_DEF* pBold() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
void line(BITMAP* p, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(p, c(u32Slot), &a, &b);
}
void box(BITMAP* p, U32 u32Slot, S32 x, S32 y, S32 w, S32 h, bool bFilled) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  if (bFilled) {
    G_BOX_vDrawFilled(p, c(u32Slot), &a, static_cast<U32>(w), static_cast<U32>(h));
  } else {
    G_BOX_vDraw(p, c(u32Slot), &a, static_cast<U32>(w), static_cast<U32>(h));
  }
}
S32 textWidth(const FONT_DEF* pFont, const char* z) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z)));
}
void put(BITMAP* p, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT a{x, y};
  G_STRING_vPut(p, c(u32Slot), &a, pFont, reinterpret_cast<const U8*>(z));
}
void putRight(BITMAP* p, U32 u32Slot, S32 xEnd, S32 y, const FONT_DEF* pFont, const char* z) {
  put(p, u32Slot, xEnd - textWidth(pFont, z), y, pFont, z);
}
// A narrow text (numbers) in the current form.
void vNarrow(char* pOut, U32 nOut, const char* zNarrow) {
  vTextCopy(pOut, nOut, kEmptyText);
  vAppendNarrow(pOut, nOut, zNarrow);
}

// The leg's length and bearing, right-aligned at the row's end.
void vDrawLeg(BITMAP* p, const ROW& row, S32 xRight, S32 y) {
  if (!row.bLeg) return;
  UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DISTANCE);
  char acValue[64] = {};
  T_INFO_vFormatDistance(row.dLength, &eUnits, acValue);
  char acLength[96];
  vNarrow(acLength, sizeof acLength, acValue);
  vTextAppend(acLength, sizeof acLength,
              H_DATABASE_pcUnitsString(eUnits, static_cast<U32>(nCurrentLanguage())));
  char acBearing[16];
  std::snprintf(acBearing, sizeof acBearing, "%03.0f", row.dBearing);
  char acText[96];
  vNarrow(acText, sizeof acText, acBearing);
  const UNIT_TYPE eHeading = H_DATABASE_CurrentUnits(D_HEADING);
  vTextAppend(acText, sizeof acText,
              H_DATABASE_pcUnitsString(eHeading, static_cast<U32>(nCurrentLanguage())));
  putRight(p, kAccent, xRight - 23, y, pRegular(), acText);
  // The length ends 80 pixels in, or before a wider bearing (a magnetic
  // unit's text).
  const S32 xBearing = xRight - 23 - textWidth(pRegular(), acText);
  putRight(p, kAccent, std::min(xRight - 80, xBearing - 10), y, pRegular(), acLength);
}

// The footer below the window: the count, "Created:" with the time, and
// the date.
void vDrawFooter(BITMAP* p, const ROUTE& route, S32 x, S32 yTop) {
  const S32 w = ptFooterSize.x;
  const S32 y = yTop - ptFooterSize.y;
  box(p, kPanel, x, y, w, ptFooterSize.y, true);
  box(p, kOutline, x, y, w, ptFooterSize.y, false);
  line(p, kLight, x + 1, yTop - 2, x + w - 2, yTop - 2);
  line(p, kInner, x + 1, y + 1, x + w - 2, y + 1);
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%u ",
                std::min<U32>(route.nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS));
  char acText[128];
  vNarrow(acText, sizeof acText, acCount);
  vTextAppend(acText, sizeof acText, zText(Waypoints));
  put(p, kText, x + 11, y + 76, pRegular(), acText);
  char acTime[48] = {}, acDate[48] = {};
  T_INFO_vFormatTime(static_cast<time_t>(route.u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  vTextCopy(acText, sizeof acText, zText(Created));
  vAppendNarrow(acText, sizeof acText, ": ");
  vTextAppend(acText, sizeof acText, acTime);
  put(p, kText, x + 11, y + 44, pRegular(), acText);
  put(p, kText, x + 11, y + 12, pRegular(), acDate);
}

// Moves the highlight one row (NORTH -1, SOUTH +1), scrolling at the page's
// edges; FALSE at the list's ends.
bool bStep(int nStep) {
  const U16 u16Count = u16Rows();
  U16& h = s_u16HighlightIndexForRouteInfo;
  U16& first = s_u16FirstShowItemIndexInListForRouteInfo;
  U16& shown = s_u16ShowItemsCountForRouteInfo;
  if (nStep < 0) {
    if (h > 0) {
      --h;
    } else if (first > 0) {
      --first;
      shown = static_cast<U16>(std::min<U32>(u16Count - first, kInfoRowsMax));
    } else {
      return false;
    }
    return true;
  }
  if (shown > 0 && h < shown - 1) {
    ++h;
  } else if (U32{first} + shown < u16Count) {
    ++first;
    shown = static_cast<U16>(std::min<U32>(u16Count - first, kInfoRowsMax));
  } else {
    return false;
  }
  return true;
}

}  // namespace

}  // namespace nav_group

using namespace nav_group;

// --- the information window ------------------------------------------------------------------

void T_NAV_GROUP_vRouteInfo(U32) {
  Hold hold;
  const U16 u16Route = u16Highlighted();
  s_u16CurrentGroupIDForRouteInfo = kNone;
  s_u16ListCountForRouteInfo = 0;
  s_u16FirstShowItemIndexInListForRouteInfo = 0;
  s_u16HighlightIndexForRouteInfo = 0;
  s_u16ShowItemsCountForRouteInfo = 0;
  std::fill(std::begin(s_abLegValid), std::end(s_abLegValid), false);
  if (const ROUTE* pRoute = pRouteOf(u16Route)) {
    s_u16CurrentGroupIDForRouteInfo = u16Route;
    const U16 u16Count = static_cast<U16>(std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS));
    std::fill(std::begin(s_u16ListIDsForRouteInfo), std::end(s_u16ListIDsForRouteInfo), kNone);
    std::copy_n(pRoute->anWaypoint, u16Count, s_u16ListIDsForRouteInfo);
    s_u16ListCountForRouteInfo = static_cast<U16>(u16Count + 1);
    s_u16ShowItemsCountForRouteInfo = std::min<U16>(u16Count, kInfoRowsMax);
    vComputeLegs();
  }
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  s_RouteInfoWindow = POPUP_WINDOW{};
  s_RouteInfoWindow.strTitle = Show_Route_Info;
  s_RouteInfoWindow.ptAnchor = POINT{x0 + (800 - kInfoWidthMin - x0) / 2, (480 - 460) / 2};
  s_RouteInfoWindow.nWidth = kInfoWidthMin;
  s_RouteInfoWindow.nHeight = 460;
  s_RouteInfoWindow.pDrawFunc = T_NAV_GROUP_vRouteInfoWindowDraw;
  s_RouteInfoWindow.pKeyHandleFunc = T_NAV_GROUP_vRouteInfoHandleKeys;
  s_RouteInfoWindow.bActive = TRUE;
  s_pPopupWindow = &s_RouteInfoWindow;
  vRedraw();
}

BOOLEAN T_NAV_GROUP_vRouteInfoHandleKeys(POPUP_WINDOW*, MSG_KEY_CHANGE* pMsg) {
  Hold hold;
  if (pMsg == nullptr || pMsg->state == KEY_UP) return TRUE;
  if (pMsg->key == KEY_EXIT) {
    s_InputState.store(STATE_ITEM_LIST);
    s_RouteInfoWindow.bActive = FALSE;
    s_pPopupWindow = nullptr;
    vGoodClick();
    return TRUE;
  }
  if (pMsg->key != KEY_CURSOR) {
    vBadClick();
    return TRUE;
  }
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      if (bStep(pMsg->cursor == CURSOR_NORTH ? -1 : 1)) {
        vGoodClick();
      } else {
        vBadClick();
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      vBadClick();
      break;
    default:
      break;
  }
  return TRUE;
}

void T_NAV_GROUP_vRouteInfoWindowDraw(POPUP_WINDOW*, BITMAP* pBitmap) {
  Hold hold;
  const ROUTE* pRoute = pRouteOf(s_u16CurrentGroupIDForRouteInfo);
  if (pBitmap == nullptr || pRoute == nullptr) return;
  const U16 u16Count = u16Rows();
  const U16 u16First = s_u16FirstShowItemIndexInListForRouteInfo;
  const U16 u16Shown = s_u16ShowItemsCountForRouteInfo;

  // The title decides the width.
  char acName[44];
  vCopyName(acName, sizeof acName, pRoute->sName, sizeof pRoute->sName);
  char acTitle[128];
  vTextCopy(acTitle, sizeof acTitle, zText(Route_Info));
  vAppendNarrow(acTitle, sizeof acTitle, ": ");
  vTextAppend(acTitle, sizeof acTitle, acName);
  const S32 w = std::max(textWidth(pBold(), acTitle) + 25, kInfoWidthMin);
  s_u32RouteInfoWidth = static_cast<U32>(w);
  ptFooterSize = POINT{w, kFooterHeight};
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 x = x0 + (800 - w - x0) / 2 - 1;

  const bool bAbove = u16First > 0;
  const bool bBelow = U32{u16First} + u16Shown < u16Count;
  const S32 h = u16Shown * kRowHeight + 80 + (bAbove || bBelow ? kArrowStrip : 0);
  const S32 yBottom = 480 - h;

  // Frame, body and title bar.
  box(pBitmap, kBody, x, yBottom, w, h, true);
  box(pBitmap, kOutline, x, yBottom, w, h, false);
  box(pBitmap, kPanel, x + 1, 441, w - 2, 38, true);
  line(pBitmap, kLight, x + 1, 478, x + w - 2, 478);
  line(pBitmap, kInner, x + 1, 441, x + w - 2, 441);
  line(pBitmap, kPanel, x + 1, 440, x + w - 2, 440);
  put(pBitmap, kText, x + 10, 452, pBold(), acTitle);

  // The scroll arrows in their strip at the bottom.
  if (bAbove || bBelow) {
    const ICON* pArrow = bAbove && bBelow ? &CV_Tarsel_Footer_Both
                         : bAbove         ? &CV_Tarsel_Footer_Up
                                          : &CV_Tarsel_Footer_Down;
    line(pBitmap, kLight, x + 1, yBottom + kArrowStrip, x + w - 2, yBottom + kArrowStrip);
    const POINT a{x + (w - static_cast<S32>(G_ICON_u32GetWidth(pArrow))) / 2,
                  yBottom + (kArrowStrip - static_cast<S32>(G_ICON_u32GetHeight(pArrow))) / 2};
    G_ICON_vPut(pBitmap, pArrow, &a);
  }

  // The rows from the top.
  for (U16 i = 0; i < kInfoRowsMax && i < u16Shown; ++i) {
    const U32 u32Index = U32{u16First} + i;
    ROW row{};
    if (!bRow(u32Index, true, &row)) break;
    const S32 yTop = 440 - i * kRowHeight;
    const S32 yRow = yTop - kRowHeight;
    if (i == s_u16HighlightIndexForRouteInfo) {
      POINT a{x + 2, yRow};
      T_NAV_GROUP_vDrawBoldBox(pBitmap, c(kAccent), &a, static_cast<U32>(w - 4), kRowHeight, 3);
    } else {
      line(pBitmap, kLight, x + 4, yRow, x + w - 5, yRow);
    }
    if (row.bCurrent) {
      // Two lines in the row: the label small above the name.
      put(pBitmap, kText, x + 11, yTop - 13, pSmall(), zText(Current_Position));
      put(pBitmap, kText, x + 11, yRow + 5, pRegular(), row.acName);
    } else {
      put(pBitmap, kText, x + 11, yRow + 12, pRegular(), row.acName);
    }
    vDrawLeg(pBitmap, row, x + w, yRow + 12);
  }
  vDrawFooter(pBitmap, *pRoute, x, yBottom);
}

// --- reordering and removing -------------------------------------------------------------------

void T_NAV_GROUP_vRouteEditReorder(U32) {
  Hold hold;
  const U16 u16Route = s_u16CurrentGroupID;
  if (eKind(u16Route) == NAV_ID_ROUTE && T_NAV_bIsRouteActive(u32Index(u16Route))) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    return;
  }
  s_u16CurrentEditGroupID = u16Route;
  const ROUTE* pRoute = pRouteOf(u16Route);
  if (pRoute == nullptr) return;
  if ((pRoute->nCount & 0x3FFFFFFF) <= 1) {
    vGoodClick();
    return;
  }
  // Started from a waypoint's menu while browsing, nothing has kept the
  // route as it was: keep it now, so that "Exit and Discard?" can put it
  // back as after "Add/Remove".
  if (s_GroupMgrMode != MODE_EDIT_ROUTE || s_u16RouteIndexBackupForEdit != u16Route) {
    s_RouteBackupForEdit = *pRoute;
    s_u16RouteIndexBackupForEdit = u16Route;
  }
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Route_Edit_Recoder_Note));
  s_GroupMgrMode = MODE_REORDER_WAYPOINT_IN_ROUTE;
}

void T_NAV_GROUP_vRouteEditChangeWaypointOrder(S32 Index, BOOLEAN IsUp) {
  Hold hold;
  const U16 u16Route = s_u16CurrentGroupID;
  ROUTE* pRoute = pRouteOf(u16Route);
  if (pRoute == nullptr) return;
  const S32 nCount = static_cast<S32>(std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS));
  if (nCount <= 1 || Index < 0 || Index >= nCount) return;
  if (IsUp && Index > 0) {
    std::swap(pRoute->anWaypoint[Index - 1], pRoute->anWaypoint[Index]);
  } else if (!IsUp && Index < nCount - 1) {
    std::swap(pRoute->anWaypoint[Index], pRoute->anWaypoint[Index + 1]);
  }
  T_NAV_GROUP_bRefreshRoute();
}

BOOLEAN T_NAV_GROUP_bRefreshRoute(void) {
  Hold hold;
  const ROUTE* pRoute = pRouteOf(s_u16CurrentGroupID);
  if (pRoute == nullptr) return FALSE;
  const U16 u16Entry = s_u16CurrentGroupPathDepth > 0 ? s_u16CurrentGroupPathDepth - 1 : 0;
  if (u16Entry < kPathDepthMax) vCopyName(s_strGroupPath[u16Entry], kPathNameBytes, pRoute->sName, 20);
  std::fill(std::begin(s_u16ListIDs), std::end(s_u16ListIDs), kNone);
  s_u16ListCount = static_cast<U16>(std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS));
  std::copy_n(pRoute->anWaypoint, s_u16ListCount, s_u16ListIDs);
  s_u16FirstShowItemIndexInList = std::min(s_u16FirstShowItemIndexInList, s_u16ListCount);
  vRefillPage();
  vTextCopy(s_strHighSelectionBarText, sizeof s_strHighSelectionBarText, zText(Reverse));
  return TRUE;
}

void T_NAV_GROUP_vRouteEditDelete(U32) {
  Hold hold;
  const U16 u16Route = s_u16CurrentGroupID;
  const ROUTE* pRoute = pRouteOf(u16Route);
  const U16 u16Item = u16Highlighted();
  if (pRoute == nullptr || u16Item == kNone) return;
  const U32 u32Row = U32{s_u16FirstShowItemIndexInList} + s_u16HighlightIndex;
  const U32 u32Count = std::min<U32>(pRoute->nCount & 0x3FFFFFFF, T_NAV_MAX_ROUTE_POINTS);
  // The point on the highlighted row goes, not the first visit of its
  // waypoint: a route may pass one waypoint twice.
  if (u32Row < u32Count && pRoute->anWaypoint[u32Row] == u16Item) {
    ROUTE route = *pRoute;
    std::copy(route.anWaypoint + u32Row + 1, route.anWaypoint + u32Count, route.anWaypoint + u32Row);
    route.anWaypoint[u32Count - 1] = 0;
    route.nCount = u32Count - 1;
    T_NAV_bStoreOldRoute(u32Index(u16Route));
    T_NAV_bSaveRoute(u32Index(u16Route), &route, FALSE);
  } else {
    T_NAV_GROUP_DATA_bRouteRemoveLink(u16Route, u16Item);
  }
  // The row that held the waypoint stays highlighted: the new last row
  // when it was the last, none when the route is empty.
  const U16 u16First = s_u16FirstShowItemIndexInList;
  T_NAV_GROUP_bEnterRoute(u16Route, kNone);
  if (s_u16ListCount == 0) return;
  const U16 u16Rows = std::max<U16>(s_u16MaxShowItems, 1);
  const U16 u16Row = static_cast<U16>(std::min<U32>(u32Row, s_u16ListCount - 1u));
  U16 u16NewFirst = std::min<U16>(u16First, static_cast<U16>(std::max(0, s_u16ListCount - u16Rows)));
  if (u16Row < u16NewFirst) u16NewFirst = u16Row;
  s_u16FirstShowItemIndexInList = u16NewFirst;
  vRefillPage();
  s_u16HighlightIndex = static_cast<U16>(u16Row - u16NewFirst);
  T_NAV_GROUP_vComputeChartScale();
}

// --- test seam ----------------------------------------------------------------------------------

T_NAV_GROUP_ROUTE_INFO T_NAV_GROUP_sRouteInfoForTest(void) {
  Hold hold;
  T_NAV_GROUP_ROUTE_INFO v{};
  v.u16Route = s_u16CurrentGroupIDForRouteInfo;
  v.u16Rows = u16Rows();
  v.u16First = s_u16FirstShowItemIndexInListForRouteInfo;
  v.u16Shown = s_u16ShowItemsCountForRouteInfo;
  v.u16Highlight = s_u16HighlightIndexForRouteInfo;
  v.u32Width = s_u32RouteInfoWidth;
  v.bOpen = s_pPopupWindow == &s_RouteInfoWindow && s_RouteInfoWindow.bActive;
  for (U32 i = 0; i < v.u16Rows && i < T_NAV_MAX_ROUTE_POINTS; ++i) {
    ROW row{};
    bRow(i, false, &row);
    T_NAV_GROUP_ROUTE_INFO_ROW& r = v.aRows[i];
    r.bCurrentPosition = row.bCurrent;
    std::memcpy(r.acName, row.acName, sizeof r.acName);
    r.bLeg = row.bLeg;
    r.dBearing = row.dBearing;
    r.dLength = row.dLength;
  }
  return v;
}
