// The AIS target list: eight rows of the pool at a time with each target's
// ship picture, name, MMSI, last message, course, speed and time to the
// closest approach; the highlight follows its target by MMSI while the pool
// moves, and cursor right puts the chart cursor on it.
//
// Locks: RES_NAV_EDIT before RES_AIS_DATA everywhere; the removal notice is
// given by the time-out check while its caller holds both, and takes both
// itself (recursive).
#include "manager/t_nav_edit_ais_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit_ais.h"
#include "manager/t_nav_edit_priv.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

constexpr S32 kRows = 8;
constexpr S32 kWidth = 640;
constexpr S32 kMaxLeft = 160;  // the list stays on the 800-pixel screen
constexpr U32 kNameChars = 10;

struct AIS_LIST {
  S32 nSelIndex = 0;
  U32 nMMSI = 0;  // the followed target; 0 for none
  U32 nLang = 0;
  S32 nStartIndex = 0;
};
// Guarded by RES_NAV_EDIT.
AIS_LIST s_AisList;
S32 s_s32Left = 0;

// The ship-type pictures.
const ICON* shipIcon(U32 u32Type) {
  struct RANGE {
    U32 lo, hi;
    const ICON* p;
  };
  static const RANGE s_aRanges[] = {
      {20, 29, &dredge_boat_0},    {33, 34, &dredge_boat_0},    {38, 39, &dredge_boat_0},
      {54, 59, &dredge_boat_0},    {40, 49, &cargo_boat_0},     {53, 53, &cargo_boat_0},
      {70, 89, &cargo_boat_0},     {30, 30, &passenger_boat_0}, {37, 37, &passenger_boat_0},
      {60, 69, &passenger_boat_0}, {50, 50, &tug_boat_0},       {52, 52, &tug_boat_0},
      {35, 35, &law_boat_0},       {31, 32, &tow_boat_0},       {36, 36, &sail_boat_0},
  };
  for (const RANGE& r : s_aRanges) {
    if (u32Type >= r.lo && u32Type <= r.hi) return r.p;
  }
  return &unknown_boat_0;
}

// Keeps the highlight on its target when the pool moved: the same offset
// in the window where possible.
void T_NAV_vAisSetSelection() {
  AIS_LIST& l = s_AisList;
  if (l.nMMSI == 0) return;
  const int nIndex = T_NMEA_s32GetAisIndex(l.nMMSI);
  if (nIndex == -1 || nIndex == l.nSelIndex) return;
  l.nStartIndex = std::max(nIndex - (l.nSelIndex - l.nStartIndex), 0);
  l.nSelIndex = nIndex;
}

S32 left(const BITMAP*) {
  const S32 T = static_cast<S32>(T_INFO_u32XOrigin());
  return std::min(T + (160 - T) / 2, kMaxLeft);
}

void hline(BITMAP* b, U32 u32Slot, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y};
  const POINT e{x1, y};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}
void vline(BITMAP* b, U32 u32Slot, S32 x, S32 y0, S32 y1) {
  const POINT a{x, y0};
  const POINT e{x, y1};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}

const FONT_DEF* valueFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
}
// A value text drawn in the current language's form.
void value(BITMAP* b, S32 x, S32 y, const char* zNarrow) {
  char ac[96] = {};
  if (U_WSTRING_bIsUnicodeLanguage()) {
    for (U32 i = 0; zNarrow[i] != 0 && 2 * i + 3 < sizeof ac; ++i) ac[2 * i + 1] = zNarrow[i];
  } else {
    std::strncpy(ac, zNarrow, sizeof ac - 1);
  }
  nav_edit::vText(b, colour(35), x, y, valueFont(), ac);
}
// A text already in the current form (the clock's).
void valueForm(BITMAP* b, S32 x, S32 y, const char* z) {
  nav_edit::vText(b, colour(35), x, y, valueFont(), z);
}

// The TCPA column: whole minutes as hours and minutes. A clock time would
// shift a duration by the time zone.
void formatTCPA(double dMinutes, char* z, U32 u32Size) {
  if (!(dMinutes > 0.0)) dMinutes = 0.0;
  const long nMinutes = dMinutes < 6000000.0 ? static_cast<long>(dMinutes) : 5999999L;
  std::snprintf(z, u32Size, "%02ld:%02ld", nMinutes / 60, nMinutes % 60);
}

void drawRow(BITMAP* b, S32 X0, S32 y, const ais_DeviceInfo& d) {
  const aisTargetINFO& t = d.aisInfo;
  const S32 iw = static_cast<S32>(G_ICON_u32GetWidth(&cargo_boat_0));
  const POINT at{X0 - 3, y - 14};
  G_ICON_vPut(b, shipIcon(t.ShipType), &at);
  if (t.validityFlag[NAME_FLAG_INDEX]) {
    char acName[sizeof t.Name + 1] = {};
    std::memcpy(acName, t.Name, sizeof t.Name);
    // Under its heading, clear of the ship picture (which ends at
    // X0 - 3 + iw: a name at X0 + iw - 6 lost its first letter under it).
    const S32 xName = X0 + 1 + iw;
    if (std::strlen(acName) <= kNameChars) {
      value(b, xName, y, acName);
    } else {
      char acFirst[kNameChars + 2] = {};
      std::memcpy(acFirst, acName, kNameChars);
      acFirst[kNameChars] = '-';
      value(b, xName, y + 9, acFirst);
      value(b, xName, y - 10, acName + kNameChars);
    }
  }
  char ac[64];
  std::snprintf(ac, sizeof ac, "%ld", static_cast<long>(t.MMSI));
  value(b, X0 + 169, y, ac);
  char acTime[96] = {};
  char acDate[96] = {};
  T_INFO_vFormatTime(static_cast<time_t>(d.ReceiveLastTime), TRUE, TRUE, acTime, acDate, nullptr);
  valueForm(b, X0 + 285, y, acTime);
  if (t.validityFlag[COG_FLAG_INDEX]) {
    std::snprintf(ac, sizeof ac, "%.0f", t.Cog);
    value(b, X0 + 426, y, ac);
  }
  if (t.validityFlag[SOG_FLAG_INDEX]) {
    // In the user's speed units, with their name: the bare knots of the
    // report read as miles or kilometres an hour on a unit set to those.
    // The column holds the number and the name only one above the other,
    // as the name column holds a long name.
    const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_SPEED);
    const double dSpeed = dConvertFromInternal(dConvertToInternal(t.Sog, D_SPEED, U_KNOTS), D_SPEED, eUnits);
    std::snprintf(ac, sizeof ac, "%3.1f", dSpeed);
    value(b, X0 + 485, y + 9, ac);
    valueForm(b, X0 + 485, y - 10, H_DATABASE_pcUnitsString(eUnits, nCurrentLanguage()));
  }
  formatTCPA(t.TCPA, ac, sizeof ac);
  value(b, X0 + 558, y, ac);
}

void render(BITMAP* b) {
  AIS_LIST& l = s_AisList;
  T_NAV_vAisSetSelection();
  const S32 H = b->pixels_high;
  const S32 X0 = left(b);
  s_s32Left = X0;
  S32 nCount = 0;
  {
    // The pool's count changes under its lock while targets time out.
    L_MUTEX_Guard guard(RES_AIS_DATA);
    nCount = static_cast<S32>(T_NMEA_u32GetAisNumOfTargets());
  }
  const bool bMore = nCount > kRows;
  // Body.
  const S32 yBody = bMore ? H - 480 : H - 456;
  const U32 hBody = bMore ? 440 : 416;
  const POINT body{X0, yBody};
  G_BOX_vDraw(b, colour(32), &body, kWidth, hBody);
  const POINT bodyFill{X0 + 1, yBody + 1};
  G_BOX_vDrawFilled(b, colour(237), &bodyFill, kWidth - 2, hBody - 2);
  // Title bar.
  const POINT bar{X0, H - 40};
  G_BOX_vDraw(b, colour(32), &bar, kWidth, 40);
  const POINT barFill{X0 + 1, H - 39};
  G_BOX_vDrawFilled(b, colour(238), &barFill, kWidth - 2, 38);
  hline(b, 236, X0 + 1, X0 + kWidth - 2, H - 2);
  vline(b, 236, X0 + 1, H - 39, H - 2);
  hline(b, 239, X0 + 2, X0 + kWidth - 2, H - 39);
  vline(b, 239, X0 + kWidth - 2, H - 38, H - 3);
  const FONT_DEF* pTitleFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  const char* zTitle = nav_edit::zText(AIS_List, nCurrentLanguage());
  nav_edit::vText(b, colour(35), X0 + (kWidth - static_cast<S32>(nav_edit::u32Width(pTitleFont, zTitle))) / 2,
                  H - 28, pTitleFont, zTitle);
  hline(b, 236, X0 + 1, X0 + 638, H - 41);
  hline(b, 32, X0 + 1, X0 + 638, H - 79);
  // Headings and separators.
  const FONT_DEF* p14 =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
  const S32 iw = static_cast<S32>(G_ICON_u32GetWidth(&cargo_boat_0));
  const struct {
    S32 x;
    LANGUAGE_TEXT p;
  } aHeadings[] = {{X0 + 1 + iw, Name}, {X0 + 169, MMSI},  {X0 + 285, Last_Message},
                   {X0 + 426, COG},     {X0 + 485, Speed}, {X0 + 558, TCPA}};
  for (const auto& h : aHeadings) T_INFO_vDrawText(b, h.x, H - 65, h.p, p14, l.nLang);
  for (S32 dx : {159, 275, 416, 475, 548}) {
    vline(b, 236, X0 + dx, H - 73, H - 46);
    vline(b, 236, X0 + dx, H - 450, H - 85);
  }
  for (S32 k = 0; k < 7; ++k) hline(b, 236, X0 + 11, X0 + 629, H - 126 - 47 * k);
  // Scroll marks.
  if (bMore) {
    POINT at{X0 + 11, H - 455};
    T_NAV_vDrawScrollTab(b, &at, 618, l.nSelIndex > 0, l.nSelIndex < nCount - 1);
  }
  // Rows.
  L_MUTEX_Guard ais(RES_AIS_DATA);
  ais_DeviceInfo* p = nullptr;
  for (S32 k = 0; k < kRows && T_NMEA_bScanAisPoints(l.nStartIndex + k, &p); ++k) {
    const S32 y = H - 107 - 47 * k;
    drawRow(b, X0, y, *p);
    if (l.nStartIndex + k == l.nSelIndex) {
      const ICON* pArrow = &CV_Tarsel_Action_Arrow;
      const POINT at{X0 + 635 - static_cast<S32>(G_ICON_u32GetWidth(pArrow)), y - 12};
      G_ICON_vPut(b, pArrow, &at);
      T_NAV_EDIT_vDrawBoldBox(b, colour(241), POINT{X0 + 1, y - 19}, 638, 47, 3);
    }
  }
}

// The target at an index as the cursor needs it, copied under the pool's
// lock (the pool moves as soon as the lock goes).
void cursorToIndex(U32 u32Index) {
  ais_DeviceInfo copy{};
  {
    L_MUTEX_Guard ais(RES_AIS_DATA);
    ais_DeviceInfo* p = nullptr;
    if (!T_NMEA_bScanAisPoints(static_cast<S32>(u32Index), &p)) return;
    copy = *p;
  }
  T_NAV_vCursorToAisPoint(&copy);
}

}  // namespace

// --- set-up ----------------------------------------------------------------------------------

BOOLEAN T_NAV_vAisTargetListSetup(void) {
  BOOLEAN bAis = FALSE;
  if (!H_DATABASE_bFetchBoolean(DBID_SAIS, &bAis, nullptr, nullptr) || !bAis) return FALSE;
  {
    L_MUTEX_Guard edit(RES_NAV_EDIT);
    AIS_LIST& l = s_AisList;
    l.nSelIndex = 0;
    l.nStartIndex = 0;
    l.nMMSI = 0;
    {
      L_MUTEX_Guard ais(RES_AIS_DATA);
      ais_DeviceInfo* p = nullptr;
      if (!T_NMEA_bScanAisPoints(0, &p)) return FALSE;
      l.nMMSI = static_cast<U32>(p->aisInfo.MMSI);
    }
    l.nLang = nCurrentLanguage();
    nav_edit::vOpen(NAV_AIS_LIST, nullptr, T_NAV_vAisRenderTargetList);
  }
  nav_edit::vNoteCall(&T_NAV_EDIT_CALLS::u32AisTargetList);
  return TRUE;
}

void T_NAV_vAisRenderTargetList(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (pBitmap == nullptr) return;
  L_MUTEX_Guard edit(RES_NAV_EDIT);
  // Registered for this state only; a late drawing after a close draws
  // nothing.
  if (T_NAV_EDIT_eState() != NAV_AIS_LIST) return;
  render(pBitmap);
}

// --- the removal notice ---------------------------------------------------------------------

void T_NAV_vDeleteTargetListIndex(U32 nMMSI, U32 nIndex) {
  // Looked at under the lock: the notice comes from the navigation task's
  // update while keys and drawing change the list.
  L_MUTEX_Guard edit(RES_NAV_EDIT);
  AIS_LIST& l = s_AisList;
  if (T_NAV_EDIT_eState() != NAV_AIS_LIST || nMMSI != l.nMMSI) return;
  L_MUTEX_Guard ais(RES_AIS_DATA);
  const U32 nCount = T_NMEA_u32GetAisNumOfTargets();
  S32 nLook = static_cast<S32>(nIndex);
  if (nIndex == 0 || nIndex + 1 > nCount) {
    l.nMMSI = 0;
    nLook = static_cast<S32>(nIndex) - 1;
  }
  ais_DeviceInfo* p = nullptr;
  if (T_NMEA_bScanAisPoints(nLook, &p)) l.nMMSI = static_cast<U32>(p->aisInfo.MMSI);
}

// --- the cursor --------------------------------------------------------------------------------

void T_NAV_vCursorToAisPoint(ais_DeviceInfo* pAisInfo) {
  if (pAisInfo == nullptr) return;
  S32 s32Lat = 0, s32Lon = 0;
  float fHeading = 0.0f;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_IHDG, &fHeading, nullptr, nullptr)) {
    nav_edit::vBad();
    return;
  }
  H_DATABASE_bFetchFloat(DBID_IHDC, &fHeading, nullptr, nullptr);
  BOOLEAN bActive = FALSE;
  if (!H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) || !bActive) T_NAV_vMakeCursorActive();
  bool bValid = false;
  POSITION pos{};
  {
    L_MUTEX_Guard ais(RES_AIS_DATA);
    bValid = pAisInfo->aisInfo.validityFlag[SHIPPOS_FLAG_INDEX] != 0;
    pos.lat = pAisInfo->aisInfo.Latitude;
    pos.lon = pAisInfo->aisInfo.Longitude;
  }
  if (!bValid) {
    nav_edit::vBad();
    return;
  }
  POINT ptCursor{};
  nv_DegrToMeter(&pos, &ptCursor);
  H_DATABASE_bUpdateEverythingS32(DBID_ICLT, ptCursor.y, P_NORMAL, D_POSITION_LAT_MM, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_ICLN, ptCursor.x, P_NORMAL, D_POSITION_LON_MM, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_ICHD, fHeading, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  double dLat = pos.lat;
  double dLon = pos.lon;
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
  }
  H_DATABASE_bUpdateEverythingFloat(DBID_ICTD, static_cast<float>(dLat), P_NORMAL, D_POSITION_LAT, nullptr,
                                    DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_ICND, static_cast<float>(dLon), P_NORMAL, D_POSITION_LON, nullptr,
                                    DB_NEVER_STALE);
  POINT ptBoat{s32Lon, s32Lat};
  T_NAV_vUpdateCursorDistAndBearing(&ptBoat, &ptCursor);
  nav_edit::vGood();
}

// --- the frame's calls ---------------------------------------------------------------------

namespace nav_edit {

BOOLEAN bEditAisListHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  AIS_LIST& l = s_AisList;
  if (pKey->key == KEY_EXIT) {
    T_NAV_EDIT_vResetState();
    vGood();
    return TRUE;
  }
  if (pKey->key != KEY_CURSOR) {
    vBad();
    return TRUE;
  }
  bool bGood = true;
  {
    L_MUTEX_Guard ais(RES_AIS_DATA);
    ais_DeviceInfo* p = nullptr;
    switch (pKey->cursor) {
      case CURSOR_NORTH:
        if (l.nSelIndex - 1 < 0) {
          l.nSelIndex = 0;
          bGood = false;
          break;
        }
        --l.nSelIndex;
        if (l.nSelIndex < l.nStartIndex) --l.nStartIndex;
        if (T_NMEA_bScanAisPoints(l.nSelIndex, &p)) l.nMMSI = static_cast<U32>(p->aisInfo.MMSI);
        break;
      case CURSOR_SOUTH:
        if (static_cast<S64>(l.nSelIndex) + 1 >= static_cast<S64>(T_NMEA_u32GetAisNumOfTargets())) {
          bGood = false;
          break;
        }
        ++l.nSelIndex;
        if (l.nSelIndex > l.nStartIndex + kRows - 1) ++l.nStartIndex;
        if (T_NMEA_bScanAisPoints(l.nSelIndex, &p)) l.nMMSI = static_cast<U32>(p->aisInfo.MMSI);
        break;
      case CURSOR_EAST:
        // Closed here; the menus close and the cursor moves once the
        // frame's lock is released, then the good click.
        T_NAV_EDIT_vResetState();
        pAfter->bRemoveMenus = true;
        if (T_NMEA_bScanAisPoints(l.nSelIndex, &p)) {
          pAfter->pfnWaypoint = cursorToIndex;
          pAfter->u32Slot = static_cast<U32>(l.nSelIndex);
        }
        pAfter->bGoodClick = true;
        return TRUE;
      default:
        bGood = false;
        break;
    }
  }
  bGood ? vGood() : vBad();
  return TRUE;
}

}  // namespace nav_edit

T_NAV_EDIT_AIS_LIST_VIEW T_NAV_EDIT_sAisListForTest(void) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  return T_NAV_EDIT_AIS_LIST_VIEW{s_AisList.nSelIndex, s_AisList.nMMSI, s_AisList.nLang,
                                  s_AisList.nStartIndex, s_s32Left};
}
