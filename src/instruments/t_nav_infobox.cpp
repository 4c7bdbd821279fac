// The navigation info boxes: the render functions of the data-box choices
// that show more than one value or need their own layout, the large clock
// of the big-digit views and the bird's-eye view's readout layer. They run
// in the view task and read the settings database, the waypoint names and
// the route being travelled.
#include "instruments/t_nav_infobox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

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
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/astro/astro.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"

// Nothing is drawn unless the time entry is fetched and valid. The time is centred in 100-size
// bold digits, 6 rows from pPoint's y, and the "Time" title goes at the left.
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* pPoint, U32 nLang, U32 u32Width, U32 u32Height) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return;
  if (nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) nLang = 0;
  char acTime[T_INFO_VALUE_BUFFER] = {};
  T_INFO_vFormatTime(static_cast<time_t>(u32Time), FALSE, FALSE, acTime, nullptr, nullptr);
  const COLOR colorText = gCOLOR_pcolColorTable[35];
  const FONT_DEF* pDigits = T_INFO_pBoldFont(100);
  const S32 nWidth = static_cast<S32>(G_STRING_u32GetWidth(pDigits, reinterpret_cast<const U8*>(acTime)));
  // Text wider than the box gives a negative offset and starts left of the box.
  POINT time{pPoint->x + (static_cast<S32>(u32Width) - nWidth) / 2, pPoint->y + 6};
  G_STRING_vPut(pBitmap, colorText, &time, pDigits, reinterpret_cast<const U8*>(acTime));
  // The title's top one row above the box's height.
  const FONT_DEF* pTitleFont = T_INFO_pBoldFont(17);
  POINT title{pPoint->x + 5, pPoint->y + static_cast<S32>(u32Height) + 1 -
                                 static_cast<S32>(G_FONTS_u32GetCoreHeight(pTitleFont))};
  G_STRING_vPut(pBitmap, colorText, &title, pTitleFont, reinterpret_cast<const U8*>(Time[nLang]));
}

// pSuffix must hold 20 bytes. It is cleared first, so it stays empty when no time is given, when
// the clock format is missing, or when the clock format is 4, which is the 24-hour clock.
void IBRF_vAddAmPm(char* pSuffix, const struct tm* pTime) {
  constexpr U32 kSuffixBytes = 20;
  std::memset(pSuffix, 0, kSuffixBytes);
  U32 u32Format = 0;
  if (pTime == nullptr || !H_DATABASE_bFetchU32(DBID_SITF, &u32Format, nullptr, nullptr) || u32Format == 4)
    return;
  const bool bAfternoon = pTime->tm_hour >= 12;
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // A translated text longer than the buffer is cut, ending in a whole
    // zero unit.
    const U32 nLang = nCurrentLanguage() < 27 ? nCurrentLanguage() : 0;
    U_WSTRING_vw_strncpy(pSuffix, (bAfternoon ? Time_pm : Time_am)[nLang], kSuffixBytes - 2, TRUE);
    // The last two bytes are always zero, so a cut translation still ends in a whole zero unit.
    pSuffix[kSuffixBytes - 2] = pSuffix[kSuffixBytes - 1] = 0;
  } else {
    // Only the two letters are copied; the memset above has already provided the terminator.
    std::memcpy(pSuffix, bAfternoon ? "PM" : "AM", 2);
  }
}

namespace {

constexpr U32 kSlotText = 35;
constexpr U32 kSlotRule = 236;
// The box width that bars, rules and centred texts in this file are laid out against.
constexpr S32 kBoxWidth = T_INFO_BOX_WIDTH;  // 158

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
const U8* s_pu8(const char* p) { return reinterpret_cast<const U8*>(p); }
S32 s_nWidth(const FONT_DEF* pFont, const char* pText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(pText)));
}
// An out-of-range language falls back to 0 before it indexes any language table.
U32 s_nLanguage(U32 nLang) { return nLang < static_cast<U32>(NUMBER_OF_LANGUAGES) ? nLang : 0; }

void s_vText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pText) {
  POINT at{x, y};
  G_STRING_vPut(pBitmap, s_color(kSlotText), &at, pFont, s_pu8(pText));
}
// A text wider than its room starts at the room's left end: centred, it
// would begin left of the screen at the column's edge and not be drawn.
void s_vCentred(BITMAP* pBitmap, S32 x, S32 nWidth, S32 y, const FONT_DEF* pFont, const char* pText) {
  s_vText(pBitmap, x + std::max(S32{0}, (nWidth - s_nWidth(pFont, pText)) / 2), y, pFont, pText);
}
void s_vRightAligned(BITMAP* pBitmap, S32 xRight, S32 y, const FONT_DEF* pFont, const char* pText) {
  s_vText(pBitmap, xRight - s_nWidth(pFont, pText), y, pFont, pText);
}
// A text whose top is at row y.
S32 s_nBaselineBelow(S32 y, const FONT_DEF* pFont) {
  // Returns the y at which to draw a text in pFont, which is y less the font's core height.
  return y - static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont));
}

void s_vRule(BITMAP* pBitmap, S32 x0, S32 y, S32 x1) {
  const POINT a{x0, y}, b{x1, y};
  G_LINE_vDraw(pBitmap, s_color(kSlotRule), &a, &b);
}
void s_vFill(BITMAP* pBitmap, S32 x, S32 y, S32 w, S32 h) {
  const POINT p{x, y};
  G_BOX_vDrawFilled(pBitmap, s_color(kSlotRule), &p, static_cast<U32>(w), static_cast<U32>(h));
}

// Draws the semi-transparent bar that covers the whole box from p. Renderers draw it first, then
// their rules and texts over it.
void s_vBar(BITMAP* pBitmap, const POINT* p) {
  T_INFO_vDrawInfoBar(pBitmap, kBoxWidth, T_INFO_BOX_HEIGHT, p->x, p->y,
                      IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR);
}

// The value is drawn in a bold font of size nValue and the units in bold 14, left-justified, with
// no bar of its own.
void s_vValueBox(BITMAP* pBitmap, S32 nMinWidth, S32 nHeight, S32 x, S32 y, FOURCHARID fcid, U32 nValue,
                 U32 nLang) {
  T_INFO_nDrawInfoBox(pBitmap, nMinWidth, nHeight, x, y, fcid, T_INFO_pBoldFont(nValue), T_INFO_pBoldFont(14),
                      IBS_NONE, JUSTIFY_LEFT, nLang);
}

// A time is returned only when the entry is both fetched and marked valid.
bool s_bTime(time_t* pnTime) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return false;
  *pnTime = static_cast<time_t>(u32Time);
  return true;
}

// The unit's zone and daylight saving in seconds, when both settings exist.
S32 s_nLocalOffset(bool* pbKnown) {
  S32 s32Zone = 0, s32Dst = 0;
  const bool bZone = H_DATABASE_bFetchS32(DBID_SLTZ, &s32Zone, nullptr, nullptr) != FALSE;
  const bool bDst = H_DATABASE_bFetchS32(DBID_SDST, &s32Dst, nullptr, nullptr) != FALSE;
  if (pbKnown != nullptr) *pbKnown = bZone && bDst;
  // Without both settings the offset is 0 and *pbKnown is false, so callers fall back to UTC. A
  // zone of 60 minutes with saving on gives 7200 seconds.
  return bZone && bDst ? s32Zone * 60 + (s32Dst != 0 ? 3600 : 0) : 0;
}

// "---" in the current text form.
void s_vNoName(char* pName, size_t nBytes) {
  // Two bytes are held back from the limit so the zero unit always fits.
  U_WSTRING_vAscii2Unicode(pName, "---", static_cast<U32>(nBytes) - 2, FALSE);
}

// A waypoint's name cut to eight characters, with its icon; "---" and icon 0
// for none.
struct NAMED_WAYPOINT {
  // The copy limits are 18 bytes for wide text and 9 for narrow; 24 bytes covers both.
  char acName[24];
  U8 u8Icon;
};

NAMED_WAYPOINT s_waypoint(U32 u32Slot) {
  NAMED_WAYPOINT w{};
  if (u32Slot == T_NAV_NO_ID) {
    s_vNoName(w.acName, sizeof w.acName);
    return w;
  }
  // This reads the name and icon only for a real waypoint; T_NAV_NO_ID was handled above.
  T_NAV_vCopyWaypointName(u32Slot, w.acName, U_WSTRING_bIsUnicodeLanguage() ? 18 : 9);
  w.u8Icon = T_NAV_u8GetWaypointIcon(u32Slot);
  return w;
}

// The destination while navigating, else none.
U32 s_u32Next() {
  U32 u32Slot = T_NAV_NO_ID;
  // There is no destination unless navigation is on and the waypoint entry can be fetched.
  if (!T_INFO_bFCIDNonZero(DBID_INIP) || !H_DATABASE_bFetchU32(DBID_IDWP, &u32Slot, nullptr, nullptr)) {
    return T_NAV_NO_ID;
  }
  return u32Slot;
}

// The last waypoint of the route being travelled while navigating, else
// none. An empty route, or a count beyond the list, has none.
U32 s_u32Final() {
  if (!T_INFO_bFCIDNonZero(DBID_INIP)) return T_NAV_NO_ID;
  // The route is shared navigation data, so the lock is held while it is read. The guard releases
  // the lock on every return.
  const L_MUTEX_Guard lock(RES_NAV_DATA);
  const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
  // nCount is checked against both zero and the array size before nCount - 1 is used as an index.
  if (pRoute == nullptr || pRoute->nCount == 0 || pRoute->nCount > T_NAV_MAX_ROUTE_POINTS) return T_NAV_NO_ID;
  return pRoute->anWaypoint[pRoute->nCount - 1];
}

// An icon number outside the table uses icon 0.
const ICON* s_pLargeIcon(U32 u32Icon) { return g_NAV_Icons_Large[u32Icon < NUM_NAV_ICONS ? u32Icon : 0]; }

// The AM/PM suffix of a time shifted into the unit's zone.
void s_vSuffix(char* pSuffix, time_t nTime) {
  std::memset(pSuffix, 0, 20);
  bool bKnown = false;
  // The time is shifted by the unit's offset and then split by UTC, so the hour is local. If
  // gmtime_r fails, the suffix stays empty.
  const time_t nLocal = nTime + s_nLocalOffset(&bKnown);
  std::tm local{};
  if (gmtime_r(&nLocal, &local) != nullptr) IBRF_vAddAmPm(pSuffix, &local);
}

// The position and local date the sun and moon boxes ask about.
struct ALMANAC_QUERY {
  double dLat, dLon;
  U32 u32Year, u32Month, u32Day;
  std::tm date;
};

// Fails unless latitude, longitude and a valid time are all available. The date handed to the
// almanac is the local date after the zone shift.
bool s_bAlmanacQuery(ALMANAC_QUERY* pQuery) {
  float fLat = 0.0f, fLon = 0.0f;
  time_t nTime = 0;
  if (!H_DATABASE_bFetchFloat(DBID_ILTD, &fLat, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ILND, &fLon, nullptr, nullptr) || !s_bTime(&nTime)) {
    return false;
  }
  const time_t nLocal = nTime + s_nLocalOffset(nullptr);
  if (gmtime_r(&nLocal, &pQuery->date) == nullptr) return false;
  pQuery->dLat = fLat, pQuery->dLon = fLon;
  pQuery->u32Year = static_cast<U32>(pQuery->date.tm_year + 1900);
  pQuery->u32Month = static_cast<U32>(pQuery->date.tm_mon + 1);
  pQuery->u32Day = static_cast<U32>(pQuery->date.tm_mday);
  return true;
}

}  // namespace

// --- shared layouts ------------------------------------------------------------------------------

void T_NAV_INFOBOX_vRenderDualInfoBox2(BITMAP* pBitmap, POINT* pPoint, U32 nLang, FOURCHARID fcidUpper,
                                       FOURCHARID fcidLower) {
  // Nothing is drawn, not even the bar, unless navigation is on.
  if (!T_INFO_bFCIDNonZero(DBID_INIP)) return;
  nLang = s_nLanguage(nLang);
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  // A two-row rule at rows 48 and 49 separates the upper value box, which starts at y + 50, from
  // the lower one, which starts at y - 1.
  s_vRule(pBitmap, x + 4, y + 48, x + 155);
  s_vRule(pBitmap, x + 4, y + 49, x + 155);
  s_vValueBox(pBitmap, kBoxWidth, 44, x, y + 50, fcidUpper, 26, nLang);
  s_vValueBox(pBitmap, kBoxWidth, 49, x, y - 1, fcidLower, 26, nLang);
}

void IBRF_vRender3RowWaypointInfoBox955(BITMAP* pBitmap, POINT* pPoint, U32 nLang, LANGUAGE_TEXT pLabel,
                                        const char* pName, FOURCHARID fcidTop, FOURCHARID fcidBottom,
                                        U8 u8Icon) {
  // The box has three rows: a top value box from y + 64, a middle band with the icon, label and
  // name, and a bottom value box from y - 1. Two-row fills at y + 62 and y + 30 separate the rows.
  nLang = s_nLanguage(nLang);
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  s_vFill(pBitmap, x + 2, y + 62, 154, 2);
  s_vFill(pBitmap, x + 2, y + 30, 154, 2);
  s_vValueBox(pBitmap, kBoxWidth, 30, x + 2, y + 64, fcidTop, 26, nLang);
  const ICON* pIcon = s_pLargeIcon(u8Icon);
  if (pIcon != nullptr) {
    // The icon is centred on row y + 47, the middle of the band between the two fills.
    const POINT corner{x + 2, y + 47 - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
    G_ICON_vPut(pBitmap, pIcon, &corner);
  }
  const FONT_DEF* p9 = T_INFO_pBoldFont(9);
  // The label and name are right-aligned to x + 156. The label sits just below the top fill, and
  // the name starts at y + 36.
  if (pLabel != nullptr) s_vRightAligned(pBitmap, x + 156, s_nBaselineBelow(y + 64, p9), p9, pLabel[nLang]);
  if (pName != nullptr) s_vRightAligned(pBitmap, x + 156, y + 36, T_INFO_pBoldFont(14), pName);
  s_vValueBox(pBitmap, kBoxWidth, 31, x + 2, y - 1, fcidBottom, 26, nLang);
}

// --- the renderers ------------------------------------------------------------------------------

void IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION,
                                                        U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, pPoint, nLang, DBID_ICMG, DBID_ISMG);
}
void IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION,
                                                       U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, pPoint, nLang, DBID_ITRK, DBID_ICMG);
}
void IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION,
                                                        U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, pPoint, nLang, DBID_IXTE, DBID_IDTG);
}
void IBRF_vRenderTimeToGoOverSpeedInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, pPoint, nLang, DBID_ITTG, DBID_ISPD);
}

void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION,
                                                             U32 nLang) {
  // These two boxes show the next waypoint under "NEXT". The two below show the route's last
  // waypoint under "END".
  const NAMED_WAYPOINT w = s_waypoint(s_u32Next());
  IBRF_vRender3RowWaypointInfoBox955(pBitmap, pPoint, nLang, NEXT, w.acName, DBID_IETA, DBID_IDTG, w.u8Icon);
}
void IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32 nLang) {
  const NAMED_WAYPOINT w = s_waypoint(s_u32Next());
  IBRF_vRender3RowWaypointInfoBox955(pBitmap, pPoint, nLang, NEXT, w.acName, DBID_ITTG, DBID_IDTG, w.u8Icon);
}
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                                  VIB_DIRECTION, U32 nLang) {
  const NAMED_WAYPOINT w = s_waypoint(s_u32Final());
  IBRF_vRender3RowWaypointInfoBox955(pBitmap, pPoint, nLang, END, w.acName, DBID_IETF, DBID_IDTF, w.u8Icon);
}
void IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION,
                                                      U32 nLang) {
  const NAMED_WAYPOINT w = s_waypoint(s_u32Final());
  IBRF_vRender3RowWaypointInfoBox955(pBitmap, pPoint, nLang, END, w.acName, DBID_ITTF, DBID_IDTF, w.u8Icon);
}

// This is the only renderer here that moves pPoint. When laid out to the right, it advances x by
// one box width for the next box.
void IBRF_vRenderWayPointOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection,
                                             U32 nLang) {
  nLang = s_nLanguage(nLang);
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  const NAMED_WAYPOINT w = s_waypoint(s_u32Next());
  const FONT_DEF* p14 = T_INFO_pBoldFont(14);
  s_vRightAligned(pBitmap, x + 156, y + 98 - static_cast<S32>(G_FONTS_u32GetHeight(p14)), p14, w.acName);
  // Icon 0 is always shown, whatever the waypoint's own icon is.
  const ICON* pIcon = s_pLargeIcon(0);
  if (pIcon != nullptr) {
    const POINT corner{x + 2, y + 71 - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2};
    G_ICON_vPut(pBitmap, pIcon, &corner);
  }
  s_vRule(pBitmap, x + 4, y + 48, x + 155);
  s_vRule(pBitmap, x + 4, y + 49, x + 155);
  s_vValueBox(pBitmap, 156, 49, x, y - 1, DBID_ITTG, 32, nLang);
  if (eDirection == VIBD_RIGHT) pPoint->x += kBoxWidth;
}

void IBRF_vRenderPositionInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32 nLang) {
  nLang = s_nLanguage(nLang);
  float fLat = 0.0f;
  BOOLEAN bLatValid = FALSE;
  // If latitude cannot be fetched, nothing is drawn, not even the bar.
  if (!H_DATABASE_bFetchFloat(DBID_ILTD, &fLat, &bLatValid, nullptr)) return;
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  U32 u32Format = F_DD_MM_MMM;
  // If the format setting is missing, F_DD_MM_MMM is kept, because the fetch result is not
  // checked.
  H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr);
  const FONT_DEF* p16 = T_INFO_pBoldFont(16);
  // An invalid position flashes with the blink clock.
  const bool bBlinkOn = T_INFO_bBlinkState() != FALSE;
  // When the blink state is off, an invalid position leaves the bar empty. This makes an invalid
  // reading flash each blink cycle.
  if (!bLatValid && !bBlinkOn) return;
  char acText[48] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, fLat, acText, static_cast<NAV_FORMAT_ENUM>(u32Format), nLang,
                        IPS_SPACE);
  s_vCentred(pBitmap, x, kBoxWidth, y + 55, p16, acText);
  float fLon = 0.0f;
  BOOLEAN bLonValid = FALSE;
  // Longitude follows the same rule on its own: it is drawn only if fetched, and when invalid only
  // while the blink state is on.
  if (!H_DATABASE_bFetchFloat(DBID_ILND, &fLon, &bLonValid, nullptr) || (!bLonValid && !bBlinkOn)) return;
  std::memset(acText, 0, sizeof acText);
  U_NAV_vFormatPosition(D_POSITION_LON, fLon, acText, static_cast<NAV_FORMAT_ENUM>(u32Format), nLang,
                        IPS_SPACE);
  s_vCentred(pBitmap, x, kBoxWidth, y + 47 - static_cast<S32>(G_FONTS_u32GetHeight(p16)), p16, acText);
}

void IBRF_vRenderTimeDateInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32) {
  time_t nTime = 0;
  if (!s_bTime(&nTime)) return;
  char acTime[T_INFO_VALUE_BUFFER] = {}, acDate[T_INFO_VALUE_BUFFER] = {};
  // The time is formatted with seconds and AM/PM and drawn above the fill at y + 46; the date is
  // drawn below it.
  T_INFO_vFormatTime(nTime, TRUE, TRUE, acTime, acDate, nullptr);
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  s_vFill(pBitmap, x + 18, y + 46, 120, 2);
  const FONT_DEF* p17 = T_INFO_pBoldFont(17);
  s_vCentred(pBitmap, x, kBoxWidth, y + 63, p17, acTime);
  s_vCentred(pBitmap, x, kBoxWidth, y + 15, p17, acDate);
}

void IBRF_vRenderTimeOnlyInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32 nLang) {
  nLang = s_nLanguage(nLang);
  time_t nTime = 0;
  if (!s_bTime(&nTime)) return;
  char acTime[T_INFO_VALUE_BUFFER] = {};
  // A time without seconds or suffix, centred in bold 44, with the "Time" title at the left.
  T_INFO_vFormatTime(nTime, FALSE, FALSE, acTime, nullptr, nullptr);
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  s_vCentred(pBitmap, x, kBoxWidth, y + 4, T_INFO_pBoldFont(44), acTime);
  const FONT_DEF* p17 = T_INFO_pBoldFont(17);
  s_vText(pBitmap, x + 5, s_nBaselineBelow(y + 97, p17), p17, Time[nLang]);
}

void IBRF_vRenderSunriseSunsetInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32) {
  ALMANAC_QUERY q{};
  U32 u32RiseHr = 0, u32RiseMin = 0, u32SetHr = 0, u32SetMin = 0, u32NextHr = 0, u32NextMin = 0;
  // Nothing is drawn unless the almanac query and the sunrise/sunset calculation both succeed.
  if (!s_bAlmanacQuery(&q) ||
      !ASTRO_bGetSunriseSunsetTimes(q.dLat, q.dLon, q.u32Year, q.u32Month, q.u32Day, 0.0, &u32RiseHr,
                                    &u32RiseMin, &u32SetHr, &u32SetMin, &u32NextHr, &u32NextMin)) {
    return;
  }
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  const S32 nIconWidth = static_cast<S32>(G_ICON_u32GetWidth(&CV_Sunrise_Sunset_Icon));
  const POINT corner{
      x + 4, y + (T_INFO_BOX_HEIGHT - static_cast<S32>(G_ICON_u32GetHeight(&CV_Sunrise_Sunset_Icon))) / 2};
  G_ICON_vPut(pBitmap, &CV_Sunrise_Sunset_Icon, &corner);
  s_vRule(pBitmap, x + nIconWidth + 8, y + 48, x + 155);
  s_vRule(pBitmap, x + nIconWidth + 8, y + 49, x + 155);
  const FONT_DEF* p26 = T_INFO_pBoldFont(26);
  const FONT_DEF* p16 = T_INFO_pBoldFont(16);
  // Sunrise goes in the upper row at y + 54 and sunset in the lower row at y + 4.
  for (auto [u32Hour, u32Minute, yLine] :
       {std::tuple{u32RiseHr, u32RiseMin, y + 54}, {u32SetHr, u32SetMin, y + 4}}) {
    std::tm t{};
    t.tm_year = q.date.tm_year, t.tm_mon = q.date.tm_mon, t.tm_mday = q.date.tm_mday;
    t.tm_hour = static_cast<int>(u32Hour), t.tm_min = static_cast<int>(u32Minute);
    // The event hour and minute are combined with the local date into a time_t with timegm, so the
    // shared time formatter and suffix helper can be used.
    const time_t nEvent = timegm(&t);
    char acTime[T_INFO_VALUE_BUFFER] = {}, acSuffix[20] = {};
    T_INFO_vFormatTime(nEvent, FALSE, FALSE, acTime, nullptr, nullptr);
    s_vSuffix(acSuffix, nEvent);
    // The time and suffix widths are summed so the pair ends at x + 155.
    const S32 nWidth = s_nWidth(p26, acTime) + s_nWidth(p16, acSuffix);
    POINT at{x + 155 - nWidth, yLine};
    G_STRING_vPut(pBitmap, s_color(kSlotText), &at, p26, s_pu8(acTime));
    G_STRING_vPut(pBitmap, s_color(kSlotText), &at, p16, s_pu8(acSuffix));
  }
}

void IBRF_vRenderMoonPhaseInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION, U32) {
  ALMANAC_QUERY q{};
  U32 a[6] = {};
  // Nothing is drawn unless the sunrise/sunset calculation succeeds for the query.
  if (!s_bAlmanacQuery(&q) || !ASTRO_bGetSunriseSunsetTimes(q.dLat, q.dLon, q.u32Year, q.u32Month, q.u32Day,
                                                            0.0, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5])) {
    return;
  }
  const S32 x = pPoint->x, y = pPoint->y;
  s_vBar(pBitmap, pPoint);
  s_vRule(pBitmap, x + 4, y + 46, x + 155);
  s_vRule(pBitmap, x + 4, y + 47, x + 155);
  // The double vertical line at x + 78 and x + 79 splits the box into two columns 79 pixels wide.
  const POINT v0{x + 78, y + 2}, v1{x + 78, y + 90}, w0{x + 79, y + 2}, w1{x + 79, y + 90};
  G_LINE_vDraw(pBitmap, s_color(kSlotRule), &v0, &v1);
  G_LINE_vDraw(pBitmap, s_color(kSlotRule), &w0, &w1);
  U32 u32NewMonth = 0, u32NewDay = 0, u32FullMonth = 0, u32FullDay = 0, u32FirstMonth = 0, u32FirstDay = 0,
      u32ThirdMonth = 0, u32ThirdDay = 0;
  // If the phase dates fail, the bar and dividing lines have already been drawn and stay empty.
  if (!ASTRO_bGetMoonPhaseDates(q.dLat, q.dLon, q.u32Year, q.u32Month, q.u32Day, 0.0, &u32NewMonth,
                                &u32NewDay, &u32FullMonth, &u32FullDay, &u32FirstMonth, &u32FirstDay,
                                &u32ThirdMonth, &u32ThirdDay)) {
    return;
  }
  struct CELL {
    const ICON* pIcon;
    U32 u32Month, u32Day;
    S32 x, yTop, yDate;
  };
  // New moon and first quarter fill the upper row, with icons ending at y + 91. Full moon and
  // third quarter fill the lower row, with icons ending at y + 43.
  const CELL cells[4] = {
      {&CV_Tarsel_9_Moon_Phase_Databox_New, u32NewMonth, u32NewDay, x, y + 91, y + 51},
      {&CV_Tarsel_9_Moon_Phase_Databox_First, u32FirstMonth, u32FirstDay, x + 79, y + 91, y + 51},
      {&CV_Tarsel_9_Moon_Phase_Databox_Full, u32FullMonth, u32FullDay, x, y + 43, y + 2},
      {&CV_Tarsel_9_Moon_Phase_Databox_Third, u32ThirdMonth, u32ThirdDay, x + 79, y + 43, y + 2},
  };
  constexpr S32 kCell = 79;
  const FONT_DEF* p16 = T_INFO_pBoldFont(16);
  for (const CELL& c : cells) {
    const S32 w = static_cast<S32>(G_ICON_u32GetWidth(c.pIcon)),
              h = static_cast<S32>(G_ICON_u32GetHeight(c.pIcon));
    // Each icon is centred across its 79-pixel cell, and its h rows end at yTop.
    const POINT corner{c.x + (kCell - w) / 2, c.yTop - h};
    G_ICON_vPut(pBitmap, c.pIcon, &corner);
    char acNarrow[16] = {}, acDate[32] = {};
    // Taking each number modulo 100 keeps it to two digits, so a date such as "03/07" always fits
    // the 16-byte buffer.
    std::snprintf(acNarrow, sizeof acNarrow, "%02u/%02u", c.u32Month % 100, c.u32Day % 100);
    U_WSTRING_vAscii2Unicode(acDate, acNarrow, sizeof acDate - 2, FALSE);
    const S32 nWidth = s_nWidth(p16, acDate);
    // Dates are centred in their cell. A date as wide as the cell or wider starts at the cell's
    // left edge.
    s_vText(pBitmap, nWidth < kCell ? c.x + (kCell - nWidth) / 2 : c.x, c.yDate, p16, acDate);
  }
}

void T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews(BITMAP* pBitmap,
                                                                 WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // The big-digit views draw the same readout layer as the track chart view.
  T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(pBitmap, psWindowSpec);
}
