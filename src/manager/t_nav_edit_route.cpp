// The route screens of the edit frame: pick a saved route (with a travel
// direction when asked), edit a route's name and the order of its
// waypoints built from the list of all waypoints, and show a route's legs
// with the leg from the boat to its first waypoint.
//
// A route's count comes from stored or received data: every screen reads
// at most its 50 entries, and a leg whose waypoint is missing shows no
// bearing or distance. Keys and drawing run under RES_NAV_EDIT, the store
// read under RES_NAV_DATA inside it; the confirmation answers run in the
// message-box task and only read the records.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_priv.h"
#include "nav/navmath.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_menu.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

// --- constants -------------------------------------------------------------------------

constexpr U32 kRoutes = 50;
// Entries of a route that are ever read: count() clamps a stored or received nCount to this, so a
// count of 70 is read as 50.
constexpr U32 kRoutePoints = 50;
// Rows each list shows at once; the scrolling keeps the highlight between nTop and nTop + 7.
constexpr U32 kRows = 8;
// The slot value for no waypoint: waypointAt gives null for it, and removeWaypoint writes it into
// the place a removal frees.
constexpr U16 kNone = 0xFFFF;
// The name characters the cursor moves over: right from the fourth leaves the name for the Save
// row.
constexpr U32 kRouteNameChars = 4;
// The route menu is moved left so that it ends no further right than this.
constexpr S32 kScreenWidth = 800;

// --- records ---------------------------------------------------------------------------

struct RTE_SEL {
  // The select list's state. Positions run from -1 (with the direction row) or from 0 up to nCount
  // - 1, and each route position indexes au16SortedIndexes.
  S32 nPosition = 0;  // highlighted entry; -1 the direction row
  S32 nTop = 0;       // entry on the first row
  // Route slots in the order T_NAV_vGetRoutes gave them; all 50 places are copied, but only the
  // first nCount are read.
  U16 au16SortedIndexes[kRoutes] = {};
  U32 nCount = 0;
  U32 nLang = 0;
  // bAskDirection adds the direction row at -1. bReverse is set by right and cleared by left on
  // that row, and it goes to the select callback with the route.
  BOOLEAN bAskDirection = FALSE;
  BOOLEAN bReverse = FALSE;
  // pSelect gets the route slot and the direction. When pConfirmation is not null, a question is
  // queued first and the Yes answer makes the call.
  T_NAV_EDIT_SELECT_ROUTE_FN pSelect = nullptr;
  LANGUAGE_TEXT pConfirmation = nullptr;
};

// The edit screen's focus. NAME and NAME_VALUE are the name label and its characters, WPTS the
// Waypoints label, WPTS_ALL and WPTS_RTE the two lists, the MENU states an item of the menu beside
// a route waypoint, and SAVE the Save row. The drawing tests WPTS_RTE..MENU_DEL and
// MENU_UP..MENU_DEL as ranges, so the order of these values counts.
enum RTE_EDIT_STATE : U32 {
  RTE_EDIT_NONE = 0,
  RTE_EDIT_NAME = 1,
  RTE_EDIT_NAME_VALUE = 2,
  RTE_EDIT_WPTS = 3,
  RTE_EDIT_WPTS_ALL = 4,
  RTE_EDIT_WPTS_RTE = 5,
  RTE_EDIT_MENU_UP = 6,
  RTE_EDIT_MENU_DOWN = 7,
  RTE_EDIT_MENU_DEL = 8,
  RTE_EDIT_SAVE = 9,
};

struct RTE_EDIT {
  S32 nPosition = 0;  // all-waypoints highlight; the name's offset (2-byte steps) while edited
  S32 nTop = 0;
  U16* au16SortedIndexes = nullptr;  // the frame's shared list of slots
  RTE_EDIT_STATE eState = RTE_EDIT_NONE;
  // The number of valid entries in the shared slot list.
  U32 nCount = 0;
  // The all-waypoints list's order, read from DBID_SNWS at set-up.
  NAV_WPT_SORT_ORDER eSortBy = NAV_WPT_SORT_BY_NAME;
  // The highlight and first row of the route's own list; both index Route.anWaypoint.
  S32 nRtePosition = 0;
  S32 nRteTop = 0;
  // The route slot being edited. It goes to T_NAV_bSaveRoute and to pSave or pCancel.
  U32 nIndex = kNone;
  // The working copy: changes reach the store only through saveRoute.
  ROUTE Route{};
  U32 nLang = 0;
  // Each is called with nIndex once the screen closes: through AFTER while a key runs, otherwise
  // directly.
  T_NAV_EDIT_INDEX_FN pSave = nullptr;
  T_NAV_EDIT_INDEX_FN pCancel = nullptr;
  // Set by every change to the list or the name. While it is FALSE, Exit and Save close the screen
  // without a question and without storing.
  BOOLEAN bDirty = FALSE;
  nav_edit::NAME Name{};  // the route's name as working characters
};

struct RTE_INFO {
  S32 nRteTop = -1;  // -1 the present-position row
  U32 nIndex = kNone;
  ROUTE Route{};
  U32 nLang = 0;
  // Units taken at set-up; the legs are shown in these, with their names.
  UNIT_TYPE unitsBRG = U_DEG_TRUE;
  UNIT_TYPE unitsDTG = U_NAUT_MILES;
  // Entry i is the leg from waypoint i to waypoint i + 1, computed once at set-up; it is shown
  // only where abLeg[i] is set.
  FLOAT fBRG[kRoutePoints] = {};
  FLOAT fDTG[kRoutePoints] = {};
  bool abLeg[kRoutePoints] = {};  // leg i has both waypoints
};

// Guarded by RES_NAV_EDIT.
RTE_SEL s_RteSel;
RTE_EDIT s_RteEdit;
RTE_INFO s_RteInfo;
// While a key runs: where its actions leave callbacks for after the
// frame's lock; null in the answers.
thread_local AFTER* s_pAfter = nullptr;

// What the select list's confirmation hands to its answer.
std::atomic<T_NAV_EDIT_SELECT_ROUTE_FN> s_pfnAnswerRoute{nullptr};
// Atomic because the key handler writes these and the confirmation's answer reads them in the
// message-box task.
std::atomic<U32> s_u32AnswerRoute{0};
std::atomic<BOOLEAN> s_bAnswerReverse{FALSE};

// Index 0 is Forward and index 1 Reverse, matching bReverse as the selection box's current value.
const LANGUAGE_TEXT aDirectionChoices[2] = {Forward, Reverse};
constexpr U32 aDirectionValues[2] = {0, 1};

// --- small helpers ------------------------------------------------------------------------

U32 count(const ROUTE& r) { return std::min<U32>(r.nCount, kRoutePoints); }

// The stored waypoint of a slot, or null when the slot holds none.
const WAYPOINT* waypointAt(U16 u16Slot) {
  // kNone and slots past the table give null before the array is indexed.
  if (u16Slot == kNone || u16Slot >= T_NAV_MAX_WAYPOINTS) return nullptr;
  const WAYPOINT* p = &T_NAV_TWR_pWaypointArray()[u16Slot];
  // Only a status from 1 to 3 counts as a stored waypoint; any other slot is treated as empty.
  return (p->u8Status >= 1 && p->u8Status <= 3) ? p : nullptr;
}

// A slot's name drawn (under RES_NAV_DATA), from a copy of its field.
void drawWaypointName(BITMAP* b, U16 u16Slot, S32 x, S32 y, const FONT_DEF* pFont) {
  const WAYPOINT* p = waypointAt(u16Slot);
  if (p == nullptr) return;
  // Two zero bytes more than the field, so the name ends even when it fills the field in either
  // string form.
  U8 ab[sizeof p->sName + 2] = {};
  std::memcpy(ab, p->sName, sizeof p->sName);
  POINT at{x, y};
  T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, ab);
}

void rounded(BITMAP* b, U32 u32Slot, S32 x, S32 y, U32 w, U32 h, U32 r) {
  const POINT at{x, y};
  G_BOX_vDrawRounded(b, colour(u32Slot), &at, w, h, r);
}
void roundedFilled(BITMAP* b, U32 u32Slot, S32 x, S32 y, U32 w, U32 h, U32 r) {
  const POINT at{x, y};
  G_BOX_vDrawRoundedFilled(b, colour(u32Slot), &at, w, h, r);
}
// The right-pointing arrow that marks a highlighted row as having a next step.
void arrow(BITMAP* b, S32 x, S32 y) { U_MENU_vDrawArrowRight(b, POINT{x, y}, 23, colour(131)); }

// In the wide languages the wide font is used, which has no bold face here.
const FONT_DEF* bold14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}

// A narrow text (sprintf) in the current string form.
void widen(char* z) { U_WSTRING_vReplaceNarrowWithWide(z); }

// Bearing (degrees) and distance (metres) of a leg from p1 to p2, with the
// degrees of both ends; the bearing magnetic when asked and known.
void leg(const POINT& p1, const POSITION& pos1, const POINT& p2, UNIT_TYPE unitsBRG, FLOAT* pfBRG,
         FLOAT* pfDTG) {
  // The bearing comes from the metre points. The distance comes from the degrees of both ends,
  // along that bearing.
  DOUBLE b = 0;
  nv_RouteAngle(&p1, &p2, &b);
  POSITION pos2{};
  nv_MeterToDegr(&p2, &pos2);
  DOUBLE d = 0;
  nv_CalcDistance(&pos1, &pos2, b, &d);
  float fVariation = 0;
  BOOLEAN bValid = FALSE;
  // Variation is applied only for magnetic units with a fetched, valid value. Example: true
  // bearing 10 with variation 15 gives fmod(10 + 360 - 15, 360) = 355.
  if (unitsBRG == U_DEG_MAGNETIC && H_DATABASE_bFetchFloat(DBID_IMGV, &fVariation, &bValid, nullptr) &&
      bValid) {
    b = static_cast<float>(std::fmod(b + 360.0 - fVariation, 360.0));
  }
  *pfBRG = b;
  *pfDTG = dConvertToInternal(d, D_DISTANCE, U_NAUT_MILES);
}

// The distance right-aligned to end at x 595 and the bearing at x 665.
void drawLeg(BITMAP* b, const RTE_INFO& r, FLOAT fBRG, FLOAT fDTG, S32 y, const FONT_DEF* pFont) {
  // units goes in by address and is read again for the unit name, so the name follows whatever
  // unit the formatter leaves in it.
  UNIT_TYPE units = r.unitsDTG;
  char acValue[96] = {};
  T_INFO_vFormatDistance(fDTG, &units, acValue);
  char acText[192] = {};
  U_WSTRING_vw_strncat(acText, acValue, 0, FALSE);
  U_WSTRING_vw_strncat(acText, H_DATABASE_pcUnitsString(units, r.nLang), 0, FALSE);
  // Right-aligned: the text starts at 595 minus its width.
  nav_edit::vText(b, colour(131), 595 - static_cast<S32>(nav_edit::u32Width(pFont, acText)), y, pFont,
                  acText);
  char acBearing[96] = {};
  // Three digits with leading zeros: a bearing of 7.4 prints as "007".
  std::snprintf(acBearing, 48, "%03.0f", fBRG);
  widen(acBearing);
  U_WSTRING_vw_strncat(acBearing, H_DATABASE_pcUnitsString(r.unitsBRG, r.nLang), 0, FALSE);
  nav_edit::vText(b, colour(131), 665 - static_cast<S32>(nav_edit::u32Width(pFont, acBearing)), y, pFont,
                  acBearing);
}

// The "Created" line of a route (with or without seconds) and its date.
void createdLine(U32 u32Time, U32 nLang, BOOLEAN bSeconds, char* pLine, U32 u32Size, char* pDate) {
  // Builds "Created: <time> " in the current string form into pLine and the date into pDate, which
  // must hold 96 bytes.
  char acTime[96] = {};
  std::memset(pDate, 0, 96);
  T_INFO_vFormatTime(static_cast<time_t>(u32Time), bSeconds, TRUE, acTime, pDate, nullptr);
  std::memset(pLine, 0, u32Size);
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  U_WSTRING_vw_strncat(pLine, nav_edit::zText(Created, nLang), 0, FALSE);
  // In the wide form each character is a zero byte followed by the narrow one, and a zero pair
  // ends the text.
  U_WSTRING_vw_strncat(pLine, bWide ? "\0:\0\0" : ": ", 0, FALSE);
  U_WSTRING_vw_strncat(pLine, acTime, 0, FALSE);
  U_WSTRING_vw_strncat(pLine, bWide ? "\0 \0\0" : " ", 0, FALSE);
}

// The information panel under the route lists: creation and waypoints.
void drawRoutePanel(BITMAP* b, const ROUTE& r, U32 nLang, bool bDateRight, const FONT_DEF* pFont) {
  roundedFilled(b, 128, 289, 7, 382, 78, 6);
  rounded(b, 131, 290, 8, 380, 76, 5);
  rounded(b, 131, 291, 9, 378, 74, 3);
  char acLine[256];
  char acDate[96];
  createdLine(r.u32DateTime, nLang, TRUE, acLine, sizeof acLine, acDate);
  // With the date on the right, a line and date wider than 348 pixels together are built again
  // without seconds.
  if (bDateRight && nav_edit::u32Width(pFont, acLine) + nav_edit::u32Width(pFont, acDate) > 348)
    createdLine(r.u32DateTime, nLang, FALSE, acLine, sizeof acLine, acDate);
  nav_edit::vText(b, colour(131), 310, 22, pFont, acLine);
  const S32 wLine = static_cast<S32>(nav_edit::u32Width(pFont, acLine));
  const S32 wDate = static_cast<S32>(nav_edit::u32Width(pFont, acDate));
  // The date is either right-aligned to 654 or centred in the space between the line's end and
  // 670. Example: wLine 200 and wDate 100 give 510 + (670 - 510 - 100) / 2 = 540.
  const S32 xDate = bDateRight ? 654 - wDate : 310 + wLine + (670 - (310 + wLine) - wDate) / 2;
  nav_edit::vText(b, colour(131), xDate, 22, pFont, acDate);
  char acCount[96] = {};
  std::snprintf(acCount, 48, "%d ", static_cast<int>(count(r)));
  widen(acCount);
  U_WSTRING_vw_strncat(acCount, nav_edit::zText(Waypoints, nLang), 0, FALSE);
  nav_edit::vText(b, colour(131), 310, 52, pFont, acCount);
}

// --- the select list's answers ---------------------------------------------------------------

void selectNow(U32 u32Route, BOOLEAN bReverse, T_NAV_EDIT_SELECT_ROUTE_FN pfn) {
  // The screen is closed first. Then: no callback means a good click; inside a key the call is
  // left in AFTER to run after the frame's lock; in an answer it runs at once.
  T_NAV_EDIT_vResetState();
  if (pfn == nullptr) {
    nav_edit::vGood();
  } else if (s_pAfter != nullptr) {
    s_pAfter->pfnRoute = pfn;
    s_pAfter->u32Route = u32Route;
    s_pAfter->bReverse = bReverse;
  } else {
    pfn(u32Route, bReverse);
  }
}

// --- the edit screen's work --------------------------------------------------------------------

bool isLast() { return static_cast<U32>(s_RteEdit.nRtePosition) + 1 >= count(s_RteEdit.Route); }

// Writes the count directly; callers keep it at 50 or below.
void setCount(ROUTE* p, U32 n) { p->nCount = n; }

// Stores the working copy (reads the record only: the answers run without
// RES_NAV_EDIT). FALSE when the store refused it.
bool saveRoute() {
  // A copy, so the name can be written into its field in the store's form without touching the
  // working copy.
  const RTE_EDIT& e = s_RteEdit;
  ROUTE r = e.Route;
  nav_edit::vNameToStore(e.Name, e.nLang, r.sName, sizeof r.sName);
  // When the store refuses, the screen stays open with its changes and gives a bad click.
  if (!T_NAV_bSaveRoute(e.nIndex, &r, FALSE)) {
    nav_edit::vBad();
    return false;
  }
  T_NAV_EDIT_vResetState();
  if (e.pSave != nullptr) {
    if (s_pAfter != nullptr) {
      s_pAfter->pfnWaypoint = e.pSave;
      s_pAfter->u32Slot = e.nIndex;
    } else {
      e.pSave(e.nIndex);
    }
  }
  nav_edit::vGood();
  return true;
}

void cancelRoute() {
  // Nothing is stored: closing the screen drops the working copy.
  const RTE_EDIT& e = s_RteEdit;
  T_NAV_EDIT_vResetState();
  if (e.pCancel != nullptr) {
    if (s_pAfter != nullptr) {
      s_pAfter->pfnWaypoint = e.pCancel;
      s_pAfter->u32Slot = e.nIndex;
    } else {
      e.pCancel(e.nIndex);
    }
  }
  nav_edit::vGood();
}

// Both lists go back to their first entry, highlighted and on the first row.
void listsToTop() {
  RTE_EDIT& e = s_RteEdit;
  e.nPosition = e.nTop = e.nRtePosition = e.nRteTop = 0;
}

// Adds the highlighted all-waypoints entry at the end of the route.
void append() {
  RTE_EDIT& e = s_RteEdit;
  const U32 n = count(e.Route);
  // A bad click for an empty list, a highlight outside it, or a route that already holds 50
  // waypoints.
  if (e.nCount == 0 || e.nPosition < 0 || static_cast<U32>(e.nPosition) >= e.nCount || n >= kRoutePoints) {
    nav_edit::vBad();
    return;
  }
  const U16 u16Slot = e.au16SortedIndexes[e.nPosition];
  // A waypoint never follows itself.
  if (n > 0 && e.Route.anWaypoint[n - 1] == u16Slot) {
    nav_edit::vBad();
    return;
  }
  e.Route.anWaypoint[n] = u16Slot;
  setCount(&e.Route, n + 1);
  // The highlight goes to the new entry, with the window scrolled so that it is on the last row.
  // Example: the tenth entry (n = 9) gives nRteTop = 10 - 8 = 2.
  e.nRtePosition = static_cast<S32>(n);
  e.nRteTop = n + 1 > kRows ? static_cast<S32>(n + 1 - kRows) : 0;
  // The focus moves to the route list, where the new entry is highlighted.
  e.eState = RTE_EDIT_WPTS_RTE;
  e.bDirty = TRUE;
  nav_edit::vGood();
}

void moveUp() {
  RTE_EDIT& e = s_RteEdit;
  const S32 p = e.nRtePosition;
  // The first entry cannot move up.
  if (p <= 0 || static_cast<U32>(p) >= count(e.Route)) {
    nav_edit::vBad();
    return;
  }
  std::swap(e.Route.anWaypoint[p - 1], e.Route.anWaypoint[p]);
  e.nRtePosition = p - 1;
  // Keeps the moved entry inside the window when it rises above the top row.
  e.nRteTop = std::min(e.nRteTop, e.nRtePosition);
  // At the top there is no Up item, so the focus goes to Down.
  if (e.nRtePosition == 0) e.eState = RTE_EDIT_MENU_DOWN;
  e.bDirty = TRUE;
  nav_edit::vGood();
}

void moveDown() {
  RTE_EDIT& e = s_RteEdit;
  const S32 p = e.nRtePosition;
  // The last entry cannot move down.
  if (p < 0 || static_cast<U32>(p) + 1 >= count(e.Route)) {
    nav_edit::vBad();
    return;
  }
  std::swap(e.Route.anWaypoint[p], e.Route.anWaypoint[p + 1]);
  e.nRtePosition = p + 1;
  if (e.nRtePosition > e.nRteTop + static_cast<S32>(kRows) - 1) ++e.nRteTop;
  // At the end there is no Down item, so the focus goes to Up.
  if (isLast()) e.eState = RTE_EDIT_MENU_UP;
  e.bDirty = TRUE;
  nav_edit::vGood();
}

void removeWaypoint() {
  RTE_EDIT& e = s_RteEdit;
  const U32 n = count(e.Route);
  const S32 p = e.nRtePosition;
  if (p < 0 || static_cast<U32>(p) >= n) {
    nav_edit::vBad();
    return;
  }
  // The later entries shift left by one. Example: with n = 5 and p = 1, entries 2..4 move to 1..3,
  // place 4 becomes kNone and the count becomes 4.
  std::copy(e.Route.anWaypoint + p + 1, e.Route.anWaypoint + n, e.Route.anWaypoint + p);
  e.Route.anWaypoint[n - 1] = kNone;
  setCount(&e.Route, n - 1);
  e.bDirty = TRUE;
  // With the route empty, its menu and list have nothing left, so the focus returns to the
  // all-waypoints list.
  if (n - 1 == 0) {
    e.eState = RTE_EDIT_WPTS_ALL;
    e.nRtePosition = e.nRteTop = 0;
  } else {
    // The highlight stays at the same index, or moves to the new last entry when the last was
    // removed: p = 4 and n = 5 give 3.
    e.nRtePosition = std::min<S32>(p, static_cast<S32>(n - 2));
    // The top is clamped so that the highlight stays visible and the window does not run past the
    // end. Example: 10 entries left give nMaxTop 2, and position 3 gives the range 0..2.
    const S32 nMaxTop = std::max<S32>(0, static_cast<S32>(n - 1) - static_cast<S32>(kRows));
    e.nRteTop = std::clamp(e.nRteTop, std::max(0, e.nRtePosition - static_cast<S32>(kRows) + 1),
                           std::min(e.nRtePosition, nMaxTop));
  }
  nav_edit::vGood();
}

// Right on the Save row, and EXIT on the rows.
void saveKey() {
  // Unchanged, the screen closes as cancelled. A route of fewer than two waypoints gets a note and
  // is not stored.
  RTE_EDIT& e = s_RteEdit;
  if (!e.bDirty) {
    cancelRoute();
  } else if (count(e.Route) >= 2) {
    saveRoute();
  } else {
    T_NAV_vSetNavUINote(Cant_Save_Incomplete_Route, nullptr, FALSE);
    nav_edit::vBad();
  }
}

// Unchanged, it closes at once. Otherwise a question is queued: with two waypoints or more, Yes
// saves and No discards; when incomplete, Yes discards and No keeps editing.
void exitOnRow(AFTER* pAfter) {
  RTE_EDIT& e = s_RteEdit;
  if (!e.bDirty) {
    cancelRoute();
    return;
  }
  if (count(e.Route) >= 2) {
    pAfter->pConfirm = Save_Changes;
    pAfter->pfnNo = T_NAV_vERCancel;
    pAfter->pfnYes = T_NAV_vERSave;
  } else {
    pAfter->pConfirm = Discard_Incomplete_Route;
    pAfter->pfnNo = T_NAV_vERKeep;
    pAfter->pfnYes = T_NAV_vERCancel;
  }
  nav_edit::vGood();
}

// The menu beside a route waypoint: its first item.
RTE_EDIT_STATE firstMenuItem() {
  // The first item shown: Up unless on the first entry, then Down unless that entry is also the
  // last (a one-waypoint route), then Delete.
  if (s_RteEdit.nRtePosition > 0) return RTE_EDIT_MENU_UP;
  return isLast() ? RTE_EDIT_MENU_DEL : RTE_EDIT_MENU_DOWN;
}

// Exit steps back one level of focus. From the top-level rows it closes the screen or asks first.
BOOLEAN editExit(AFTER* pAfter) {
  RTE_EDIT& e = s_RteEdit;
  switch (e.eState) {
    case RTE_EDIT_NAME_VALUE:
      // Leaving the characters trims trailing blanks and puts the cursor back on the first
      // character.
      nav_edit::vNameTrim(&e.Name);
      e.eState = RTE_EDIT_NAME;
      e.nPosition = 0;
      nav_edit::vGood();
      break;
    case RTE_EDIT_WPTS_ALL:
    case RTE_EDIT_WPTS_RTE:
      e.eState = RTE_EDIT_WPTS;
      listsToTop();
      nav_edit::vGood();
      break;
    case RTE_EDIT_MENU_UP:
    case RTE_EDIT_MENU_DOWN:
    case RTE_EDIT_MENU_DEL:
      e.eState = RTE_EDIT_WPTS_RTE;
      nav_edit::vGood();
      break;
    case RTE_EDIT_NAME:
    case RTE_EDIT_WPTS:
    case RTE_EDIT_SAVE:
      exitOnRow(pAfter);
      break;
    // With no edit state the screen simply closes.
    default:
      T_NAV_EDIT_vResetState();
      break;
  }
  return TRUE;
}

// Moves the focus with a good click.
void to(RTE_EDIT_STATE eState) {
  s_RteEdit.eState = eState;
  nav_edit::vGood();
}

void editCursor(const MSG_KEY_CHANGE* pKey) {
  RTE_EDIT& e = s_RteEdit;
  const bool bUp = pKey->cursor == CURSOR_NORTH;
  const bool bDown = pKey->cursor == CURSOR_SOUTH;
  const bool bRight = pKey->cursor == CURSOR_EAST;
  const bool bLeft = pKey->cursor == CURSOR_WEST;
  switch (e.eState) {
    case RTE_EDIT_NAME:
      if (bRight) {
        e.eState = RTE_EDIT_NAME_VALUE;
        e.nPosition = 0;
        nav_edit::vGood();
      } else if (bDown) {
        to(RTE_EDIT_WPTS);
      } else {
        nav_edit::vBad();  // nothing above the name or left of it
      }
      break;
    case RTE_EDIT_NAME_VALUE:
      // Each direction edits the name. The click comes from vMoveClick, so a held key clicks only
      // on its first event.
      if (bUp) T_NAV_vERNameUp();
      if (bRight) T_NAV_vERNameRight();
      if (bDown) T_NAV_vERNameDown();
      if (bLeft) T_NAV_vERNameLeft();
      if (bUp || bRight || bDown || bLeft) nav_edit::vMoveClick(pKey);
      break;
    case RTE_EDIT_WPTS:
      if (bUp || bLeft) {
        to(RTE_EDIT_NAME);
      } else if (bDown) {
        to(RTE_EDIT_SAVE);
      } else if (bRight) {
        listsToTop();
        // Right goes into the route list when it has entries, otherwise into the all-waypoints
        // list.
        to(count(e.Route) > 0 ? RTE_EDIT_WPTS_RTE : RTE_EDIT_WPTS_ALL);
      }
      break;
    case RTE_EDIT_WPTS_ALL:
      if (bUp || bDown) {
        // bListStep keeps the highlight in 0..nCount-1, scrolls the rows and gives the click.
        nav_edit::bListStep(&e.nPosition, &e.nTop, 0, e.nCount, static_cast<S32>(kRows), bUp, pKey);
      } else if (bRight) {
        // Right adds the highlighted waypoint to the route.
        append();
      } else if (bLeft) {
        listsToTop();
        to(RTE_EDIT_WPTS);
      }
      break;
    case RTE_EDIT_WPTS_RTE:
      if (bUp || bDown) {
        nav_edit::bListStep(&e.nRtePosition, &e.nRteTop, 0, count(e.Route), static_cast<S32>(kRows), bUp,
                            pKey);
      } else if (bRight) {
        // An empty route has no menu to open.
        if (count(e.Route) == 0) {
          nav_edit::vBad();
        } else {
          to(firstMenuItem());
        }
      } else if (bLeft) {
        to(RTE_EDIT_WPTS_ALL);
      }
      break;
    case RTE_EDIT_MENU_UP:
      if (bUp) {
        nav_edit::vBad();
      } else if (bRight) {
        moveUp();
      } else if (bDown) {
        // Down from Up goes to Down, or to Delete when there is no Down item.
        to(isLast() ? RTE_EDIT_MENU_DEL : RTE_EDIT_MENU_DOWN);
      } else if (bLeft) {
        to(RTE_EDIT_WPTS_RTE);
      }
      break;
    case RTE_EDIT_MENU_DOWN:
      if (bUp) {
        if (e.nRtePosition > 0) {
          to(RTE_EDIT_MENU_UP);
        } else {
          nav_edit::vBad();
        }
      } else if (bRight) {
        moveDown();
      } else if (bDown) {
        to(RTE_EDIT_MENU_DEL);
      } else if (bLeft) {
        to(RTE_EDIT_WPTS_RTE);
      }
      break;
    case RTE_EDIT_MENU_DEL:
      if (bUp) {
        // Up from Delete goes to Down if that item exists, else to Up. A route of one entry has
        // only Delete, so this gives a bad click.
        if (!isLast()) {
          to(RTE_EDIT_MENU_DOWN);
        } else if (e.nRtePosition > 0) {
          to(RTE_EDIT_MENU_UP);
        } else {
          nav_edit::vBad();
        }
      } else if (bRight) {
        removeWaypoint();
      } else if (bDown) {
        nav_edit::vBad();
      } else if (bLeft) {
        to(RTE_EDIT_WPTS_RTE);
      }
      break;
    case RTE_EDIT_SAVE:
      if (bUp || bLeft) {
        to(RTE_EDIT_WPTS);
      } else if (bRight) {
        saveKey();
      } else if (bDown) {
        // Down on the last row clicks good and stays there.
        nav_edit::vGood();
      }
      break;
    default:
      break;
  }
}

}  // namespace

// --- set-ups --------------------------------------------------------------------------------------

BOOLEAN T_NAV_EDIT_bSelectRouteSetup(BOOLEAN bAskDirection, T_NAV_EDIT_SELECT_ROUTE_FN pSelect,
                                     LANGUAGE_TEXT pConfirmation, LANGUAGE_TEXT pTitle) {
  // The routes are read under the frame's lock. With none, nothing opens and FALSE is returned.
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  U16 au16[kRoutes] = {};
  U32 nCount = 0;
  T_NAV_vGetRoutes(&nCount, au16);
  if (nCount == 0) return FALSE;
  RTE_SEL& s = s_RteSel;
  // Clamped to the 50 places that were copied.
  s.nCount = std::min(nCount, kRoutes);
  std::copy(au16, au16 + kRoutes, s.au16SortedIndexes);
  s.bReverse = FALSE;
  // Opens on the direction row when a direction is asked for, otherwise on the first route.
  s.nPosition = s.nTop = bAskDirection ? -1 : 0;
  s.bAskDirection = bAskDirection;
  s.pSelect = pSelect;
  s.pConfirmation = pConfirmation;
  s.nLang = nCurrentLanguage();
  nav_edit::vOpen(NAV_EDIT_SELECT_ROUTE, pTitle);
  return TRUE;
}

void T_NAV_EDIT_vEditRouteSetup(U32 nIndex, T_NAV_EDIT_INDEX_FN pSave, T_NAV_EDIT_INDEX_FN pCancel,
                                LANGUAGE_TEXT pTitle) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  RTE_EDIT& e = s_RteEdit;
  // The whole record is reset, so no state from an earlier edit remains.
  e = RTE_EDIT{};
  e.eState = RTE_EDIT_NAME;
  U32 u32Sort = NAV_WPT_SORT_BY_NAME;
  // The sort order falls back to by-name when the fetch fails; larger values are clamped to the
  // last order.
  if (!H_DATABASE_bFetchU32(DBID_SNWS, &u32Sort, nullptr, nullptr)) u32Sort = NAV_WPT_SORT_BY_NAME;
  e.eSortBy = static_cast<NAV_WPT_SORT_ORDER>(std::min<U32>(u32Sort, NAV_WPT_SORT_BY_WAYPOINTS));
  e.au16SortedIndexes = nav_edit::pSortedIndexes();
  // Fills the frame's shared list of slots, which the select-waypoint list also uses.
  T_NAV_vGetSortedWaypoints(e.eSortBy, &e.nCount, e.au16SortedIndexes, FALSE, TRUE);
  e.nIndex = nIndex;
  e.nLang = nCurrentLanguage();
  T_NAV_vCopyRoute(nIndex, &e.Route);
  // The copy's own count is clamped too, so a save never writes more than 50 entries.
  setCount(&e.Route, count(e.Route));
  // The stored name becomes working characters for the language in use at set-up.
  nav_edit::vNameFromStore(&e.Name, e.Route.sName, sizeof e.Route.sName, e.nLang);
  e.pSave = pSave;
  e.pCancel = pCancel;
  nav_edit::vOpen(NAV_EDIT_ROUTE, pTitle);
}

void T_NAV_EDIT_vRouteInfoSetup(U32 nIndex, LANGUAGE_TEXT pTitle) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  RTE_INFO& r = s_RteInfo;
  r = RTE_INFO{};
  // The list starts on the present-position row.
  r.nRteTop = -1;
  r.nIndex = nIndex;
  r.nLang = nCurrentLanguage();
  T_NAV_vCopyRoute(nIndex, &r.Route);
  r.unitsBRG = H_DATABASE_CurrentUnits(D_HEADING);
  r.unitsDTG = H_DATABASE_CurrentUnits(D_DISTANCE);
  {
    // n entries give n - 1 legs, each computed once under RES_NAV_DATA. A leg left out stays zero
    // and has abLeg[i] FALSE.
    L_MUTEX_Guard data(RES_NAV_DATA);
    const U32 n = count(r.Route);
    for (U32 i = 0; i + 1 < n; ++i) {
      const WAYPOINT* p1 = waypointAt(r.Route.anWaypoint[i]);
      const WAYPOINT* p2 = waypointAt(r.Route.anWaypoint[i + 1]);
      // A leg with a missing end shows nothing rather than an old leg.
      if (p1 == nullptr || p2 == nullptr) continue;
      POSITION pos1{};
      nv_MeterToDegr(&p1->pt, &pos1);
      leg(p1->pt, pos1, p2->pt, r.unitsBRG, &r.fBRG[i], &r.fDTG[i]);
      r.abLeg[i] = true;
    }
  }
  nav_edit::vOpen(NAV_EDIT_ROUTE_INFO, pTitle);
}

// --- answers (message-box task; RES_NAV_EDIT not taken) ------------------------------------------

void T_NAV_vSRSelect(void) {
  // Reads the route, direction and callback that the key handler stored before queuing the
  // question.
  selectNow(s_u32AnswerRoute.load(), s_bAnswerReverse.load(), s_pfnAnswerRoute.load());
}

void T_NAV_vSRCancel(void) {
  T_NAV_EDIT_vResetState();
  nav_edit::vGood();
}

void T_NAV_vERSave(void) { saveRoute(); }

void T_NAV_vERCancel(void) { cancelRoute(); }

// "No" to discarding an incomplete route: the screen stays as it is.
void T_NAV_vERKeep(void) {}

// --- the route name (under RES_NAV_EDIT) -------------------------------------------------------------

void T_NAV_vERNameUp(void) {
  RTE_EDIT& e = s_RteEdit;
  // nPosition counts bytes in steps of 2, so /2 is the character index.
  nav_edit::vNameStep(&e.Name, e.nPosition / 2, e.nLang, true, false);
  e.bDirty = TRUE;
}

void T_NAV_vERNameDown(void) {
  RTE_EDIT& e = s_RteEdit;
  nav_edit::vNameStep(&e.Name, e.nPosition / 2, e.nLang, false, false);
  e.bDirty = TRUE;
}

void T_NAV_vERNameRight(void) {
  RTE_EDIT& e = s_RteEdit;
  // No fifth character: right from the fourth goes on to Save.
  if (nav_edit::bNameCursorRight(&e.Name, &e.nPosition, kRouteNameChars)) return;
  nav_edit::vNameTrim(&e.Name);
  e.eState = RTE_EDIT_SAVE;
}

void T_NAV_vERNameLeft(void) {
  RTE_EDIT& e = s_RteEdit;
  // Left from the first character returns the focus to the name label.
  if (!nav_edit::bNameCursorLeft(&e.Name, &e.nPosition)) e.eState = RTE_EDIT_NAME;
}

// --- drawing and keys (under RES_NAV_EDIT) ----------------------------------------------------------

namespace nav_edit {

// Rows run from nTop, with row k at y = 340 - 32k; row -1 is the direction row.
void vSelectRouteRender(BITMAP* b) {
  const RTE_SEL& s = s_RteSel;
  const FONT_DEF* pFont = pBold17();
  T_NAV_vDrawTitleBox(b, pTitle(), s.nLang);
  rounded(b, 128, 328, 109, 304, 263, 4);
  rounded(b, 131, 328, 109, 302, 261, 4);
  rounded(b, 131, 329, 110, 300, 259, 2);
  roundedFilled(b, 129, 330, 111, 298, 257, 2);
  // Held for the rest of the drawing, so route records are read under the data lock.
  L_MUTEX_Guard data(RES_NAV_DATA);
  for (S32 k = 0; k < static_cast<S32>(kRows); ++k) {
    const S32 i = s.nTop + k;
    if (i >= static_cast<S32>(s.nCount)) break;
    const S32 y = 340 - 32 * k;
    const bool bLit = i == s.nPosition;
    if (i == -1) {
      vText(b, colour(131), 341, y, pFont, zText(Direction, s.nLang));
      if (bLit) {
        // The highlighted direction row shows a selection box open on the current choice;
        // otherwise a plain box with the choice centred in it.
        const M_SELECTION_BOX_PARAMETERS params{
            0, aDirectionChoices, nullptr, aDirectionValues, static_cast<U8>(s.bReverse ? 1 : 0), 2};
        U_MENU_vDrawControlSelectionBox(b, POINT{494, y - 2}, static_cast<U8>(s.bReverse ? 1 : 0), &params,
                                        110, 26, colour(129));
      } else {
        rounded(b, 130, 494, y - 3, 111, 26, 2);
        const char* z = zText(s.bReverse ? Reverse : Forward, s.nLang);
        const S32 w = static_cast<S32>(u32Width(bold14(), z));
        vText(b, colour(131), 494 + (111 - w) / 2, y + 3, bold14(), z);
      }
      continue;
    }
    if (bLit) {
      rounded(b, 130, 335, y - 3, 290, 29, 2);
      roundedFilled(b, 128, 336, y - 2, 288, 27, 2);
      arrow(b, 607, y - 1);
    }
    // A slot without a route leaves its row blank apart from the highlight.
    const ROUTE* p = T_NAV_pGetRoute(s.au16SortedIndexes[i]);
    if (p == nullptr) continue;
    U8 ab[sizeof p->sName + 2] = {};
    std::memcpy(ab, p->sName, sizeof p->sName);
    POINT at{341, y - 3};
    T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, ab);
  }
  POINT tab{630, 110};
  const S32 nFirst = s.bAskDirection ? -1 : 0;
  // The up mark shows while rows lie above the window, including the direction row; the down mark
  // shows while routes lie below.
  T_NAV_vDrawScrollTab(b, &tab, 40, s.nTop > nFirst ? TRUE : FALSE,
                       s.nTop + static_cast<S32>(kRows) < static_cast<S32>(s.nCount) ? TRUE : FALSE);
  // The information panel appears only for a highlighted route, never for the direction row.
  if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
    const ROUTE* p = T_NAV_pGetRoute(s.au16SortedIndexes[s.nPosition]);
    if (p != nullptr) drawRoutePanel(b, *p, s.nLang, true, pFont);
  }
}

BOOLEAN bSelectRouteHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  RTE_SEL& s = s_RteSel;
  const LIST_KEY eKey = eListKey(pKey);
  // A key that closed the screen counts as taken. A key that is not the pad's returns FALSE, so
  // the frame can pass it on.
  if (eKey != LIST_KEY::PAD) return eKey == LIST_KEY::CLOSED ? TRUE : FALSE;
  const S32 nFirst = s.bAskDirection ? -1 : 0;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      bListStep(&s.nPosition, &s.nTop, nFirst, s.nCount, static_cast<S32>(kRows),
                pKey->cursor == CURSOR_NORTH, pKey);
      break;
    case CURSOR_EAST:
      // Right on the direction row chooses Reverse; a second right gives a bad click.
      if (s.nPosition == -1) {
        if (s.bReverse) {
          vBad();
        } else {
          s.bReverse = TRUE;
          vGood();
        }
      } else if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
        const U32 u32Route = s.au16SortedIndexes[s.nPosition];
        // With a confirmation, the choice is kept in the atomics and a question is queued. The
        // screen stays open until an answer resets it.
        if (s.pConfirmation != nullptr) {
          s_u32AnswerRoute.store(u32Route);
          s_bAnswerReverse.store(s.bReverse);
          s_pfnAnswerRoute.store(s.pSelect);
          pAfter->pConfirm = s.pConfirmation;
          pAfter->pfnNo = T_NAV_vSRCancel;
          pAfter->pfnYes = T_NAV_vSRSelect;
          vGood();
        } else {
          // s_pAfter is set only for this call, so selectNow leaves the callback for after the
          // frame's lock; once cleared, answers call directly.
          s_pAfter = pAfter;
          selectNow(u32Route, s.bReverse, s.pSelect);
          s_pAfter = nullptr;
        }
      }
      break;
    case CURSOR_WEST:
      // Left only undoes Reverse on the direction row.
      if (s.nPosition == -1 && s.bReverse) {
        s.bReverse = FALSE;
        vGood();
      } else {
        vBad();
      }
      break;
    default:
      break;
  }
  return TRUE;
}

void vEditRouteRender(BITMAP* b) {
  const RTE_EDIT& e = s_RteEdit;
  const FONT_DEF* pFont = pBold17();
  const POINT bg{160, 3};
  G_BOX_vDrawFilled(b, colour(129), &bg, 640, 480);
  rounded(b, 131, 160, 430, 640, 50, 5);
  rounded(b, 131, 161, 431, 638, 48, 3);
  roundedFilled(b, 128, 162, 432, 636, 46, 3);
  const char* zTitle = zText(pTitle(), e.nLang);
  vText(b, colour(131), 160 + (640 - static_cast<S32>(u32Width(pFont, zTitle))) / 2, 450, pFont, zTitle);

  // Name row.
  const char* zName = zText(Name, e.nLang);
  const S32 wName = static_cast<S32>(u32Width(pFont, zName));
  if (e.eState == RTE_EDIT_NAME) {
    rounded(b, 131, 170, 384, static_cast<U32>(wName + 9), 33, 3);
    roundedFilled(b, 128, 171, 385, static_cast<U32>(wName + 7), 31, 3);
  }
  vText(b, colour(131), 175, 389, pFont, zName);
  const S32 xValue = 175 + wName + 15;
  // The value box reaches x 795, and is never narrower than 10 pixels.
  const U32 wValue = static_cast<U32>(std::max(795 - xValue, 10));
  if (e.eState == RTE_EDIT_NAME_VALUE) {
    roundedFilled(b, 128, xValue, 384, wValue, 33, 3);
    rounded(b, 130, xValue, 384, wValue, 33, 3);
    // The characters are drawn with the cursor frame on character nPosition / 2.
    vDrawEditChars(b, xValue + 5, 389, e.Name.au16, nNameLength(e.Name), e.nPosition / 2, false, pFont);
  } else {
    rounded(b, 130, xValue, 384, wValue, 33, 3);
    char acName[2 * T_NAV_EDIT_NAME_CHARS + 4] = {};
    // Outside editing, the name is drawn in the store's form, as it would be saved.
    vNameToStore(e.Name, e.nLang, acName, sizeof e.Route.sName);
    POINT at{xValue + 5, 386};
    T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, reinterpret_cast<const U8*>(acName));
  }

  // The waypoints panel and its two lists.
  rounded(b, 131, 160, 78, 638, 288, 4);
  rounded(b, 131, 161, 79, 636, 286, 2);
  const char* zWaypoints = zText(Waypoints, e.nLang);
  const S32 wWaypoints = static_cast<S32>(u32Width(pFont, zWaypoints));
  if (e.eState == RTE_EDIT_WPTS) {
    rounded(b, 131, 170, 349, static_cast<U32>(wWaypoints + 31), 33, 3);
    roundedFilled(b, 128, 171, 350, static_cast<U32>(wWaypoints + 29), 31, 3);
    arrow(b, 178 + wWaypoints, 353);
  }
  vText(b, colour(131), 175, 354, pFont, zWaypoints);
  for (S32 x : {174, 464}) {
    rounded(b, 131, x, 88, 248, 238, 4);
    rounded(b, 131, x + 1, 89, 246, 236, 2);
  }
  const char* zAll = zText(All, e.nLang);
  const char* zIn = zText(In_Route, e.nLang);
  vText(b, colour(131), 420 - static_cast<S32>(u32Width(bold14(), zAll)), 328, bold14(), zAll);
  vText(b, colour(131), 710 - static_cast<S32>(u32Width(bold14(), zIn)), 328, bold14(), zIn);
  // Only the list with the focus shows its highlight. The route list keeps its highlight while the
  // menu beside it is open.
  const bool bAll = e.eState == RTE_EDIT_WPTS_ALL;
  const bool bRte = e.eState >= RTE_EDIT_WPTS_RTE && e.eState <= RTE_EDIT_MENU_DEL;
  const U32 nRte = count(e.Route);
  {
    L_MUTEX_Guard data(RES_NAV_DATA);
    for (S32 k = 0; k < static_cast<S32>(kRows); ++k) {
      // Both lists share rows 28 pixels apart, with row k at y = 290 - 28k.
      const S32 y = 290 - 28 * k;
      const S32 i = e.nTop + k;
      if (i >= 0 && static_cast<U32>(i) < e.nCount) {
        if (bAll && i == e.nPosition) {
          rounded(b, 130, 177, y - 3, 242, 29, 2);
          roundedFilled(b, 128, 178, y - 2, 240, 27, 2);
          arrow(b, 400, y - 1);
        }
        drawWaypointName(b, e.au16SortedIndexes[i], 180, y - 3, pFont);
      }
      const S32 j = e.nRteTop + k;
      if (j >= 0 && static_cast<U32>(j) < nRte) {
        if (bRte && j == e.nRtePosition) {
          rounded(b, 130, 467, y - 3, 242, 29, 2);
          roundedFilled(b, 128, 468, y - 2, 240, 27, 2);
          arrow(b, 690, y - 1);
        }
        drawWaypointName(b, e.Route.anWaypoint[j], 470, y - 3, pFont);
      }
    }
  }

  // The menu beside a route waypoint.
  if (e.eState >= RTE_EDIT_MENU_UP && e.eState <= RTE_EDIT_MENU_DEL) {
    // Items follow the position: Up except on the first entry, Down except on the last, and Delete
    // always. aeItems pairs each item with the state that highlights it.
    LANGUAGE_TEXT apItems[3];
    RTE_EDIT_STATE aeItems[3];
    U32 n = 0;
    if (e.nRtePosition > 0) {
      apItems[n] = Up;
      aeItems[n++] = RTE_EDIT_MENU_UP;
    }
    if (!isLast()) {
      apItems[n] = Down;
      aeItems[n++] = RTE_EDIT_MENU_DOWN;
    }
    apItems[n] = Delete;
    aeItems[n++] = RTE_EDIT_MENU_DEL;
    // As wide as its widest item: "Delete" in English, but "Up" or "Down"
    // is the wider word in some languages and must not run out of the box.
    S32 wText = 0;
    for (U32 i = 0; i < n; ++i)
      wText = std::max(wText, static_cast<S32>(u32Width(bold14(), zText(apItems[i], e.nLang))));
    const S32 w = wText + 24;
    const S32 h = 28 * static_cast<S32>(n) + 3;
    // At x 706 when the text ends left of 730 + wText < 800; otherwise it is pushed left to end at
    // the screen edge. Example: wText 100 gives 800 - 124 = 676.
    const S32 x = 730 + wText < kScreenWidth ? 706 : kScreenWidth - w;
    // Centred on the highlighted row (row k's centre is 301 - 28k) and clamped into the panel
    // between 90 and 324. Example: three items give h = 87, and row 0 gives 258, clamped to 237.
    S32 y = 301 - 28 * (e.nRtePosition - e.nRteTop) - h / 2;
    y = std::clamp(y, 90, std::max(90, 324 - h));
    rounded(b, 128, x - 1, y - 1, static_cast<U32>(w + 2), static_cast<U32>(h + 2), 3);
    rounded(b, 131, x, y, static_cast<U32>(w), static_cast<U32>(h), 3);
    roundedFilled(b, 129, x + 1, y + 1, static_cast<U32>(w - 2), static_cast<U32>(h - 2), 2);
    for (U32 i = 0; i < n; ++i) {
      // Item 0 is drawn at the top, each next item 28 pixels lower.
      const S32 yItem = y + h - 2 - 28 * static_cast<S32>(i + 1);
      if (aeItems[i] == e.eState) {
        const POINT at{x + 2, yItem + 1};
        G_BOX_vDrawFilled(b, colour(128), &at, static_cast<U32>(w - 4), 26);
        arrow(b, x + w - 14, yItem + 3);
      }
      vText(b, colour(131), x + 8, yItem + 8, bold14(), zText(apItems[i], e.nLang));
      if (i + 1 < n) {
        const POINT a{x + 2, yItem};
        const POINT z{x + w - 3, yItem};
        G_LINE_vDraw(b, colour(131), &a, &z);
      }
    }
  }

  // Save row.
  const char* zSave = zText(Save, e.nLang);
  const S32 wSave = static_cast<S32>(u32Width(pFont, zSave));
  if (e.eState == RTE_EDIT_SAVE) {
    roundedFilled(b, 128, 170, 5, static_cast<U32>(wSave + 21), 31, 3);
    arrow(b, 177 + wSave, 8);
  }
  // The Save box's outline is in slot 131 while Save has the focus, otherwise in slot 130.
  rounded(b, e.eState == RTE_EDIT_SAVE ? 131 : 130, 170, 4, static_cast<U32>(wSave + 23), 33, 3);
  vText(b, colour(131), 175, 9, pFont, zSave);
}

BOOLEAN bEditRouteHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  // Keys other than Exit and the pad are not taken, so the frame can handle them.
  if (pKey->key != KEY_EXIT && pKey->key != KEY_CURSOR) return FALSE;
  s_pAfter = pAfter;
  if (pKey->key == KEY_EXIT) {
    editExit(pAfter);
  } else {
    editCursor(pKey);
  }
  s_pAfter = nullptr;
  return TRUE;
}

void vRouteInfoRender(BITMAP* b) {
  const RTE_INFO& r = s_RteInfo;
  const FONT_DEF* pFont = pBold17();
  // The title: the screen's title, a separator and the route's name.
  char acTitle[160] = {};
  // The title is built in the current string form. The name is copied into a buffer two bytes
  // larger, so it ends, and is converted with U_WSTRING_vAscii2Unicode before it is appended.
  U_WSTRING_vw_strncat(acTitle, zText(pTitle(), r.nLang), 0, FALSE);
  U_WSTRING_vw_strncat(acTitle, U_WSTRING_bIsUnicodeLanguage() ? "\0:\0\0" : ": ", 0, FALSE);
  char acName[sizeof r.Route.sName + 2] = {};
  std::memcpy(acName, r.Route.sName, sizeof r.Route.sName);
  char acWide[2 * sizeof acName + 2] = {};
  U_WSTRING_vAscii2Unicode(acWide, acName, 2 * sizeof r.Route.sName, FALSE);
  U_WSTRING_vw_strncat(acTitle, acWide, 0, FALSE);
  T_NAV_vDrawTitleBoxString(b, reinterpret_cast<const U8*>(acTitle));

  rounded(b, 128, 289, 109, 382, 263, 4);
  rounded(b, 131, 289, 109, 380, 261, 4);
  rounded(b, 131, 290, 110, 378, 259, 2);
  roundedFilled(b, 129, 291, 111, 376, 257, 2);
  const S32 n = static_cast<S32>(count(r.Route));
  L_MUTEX_Guard data(RES_NAV_DATA);
  for (S32 k = 0; k < static_cast<S32>(kRows); ++k) {
    const S32 i = r.nRteTop + k;
    if (i >= n) break;
    const S32 y = 340 - 32 * k;
    // The present-position row computes the leg from the boat to the first waypoint on each
    // drawing. It needs that waypoint and all four position values fetched and valid; otherwise
    // only the label shows.
    if (i == -1) {
      vText(b, colour(131), 296, y, pFont, zText(Current_Position, r.nLang));
      S32 s32Lat = 0;
      S32 s32Lon = 0;
      float fLat = 0;
      float fLon = 0;
      BOOLEAN abValid[4] = {};
      const WAYPOINT* p1 = n > 0 ? waypointAt(r.Route.anWaypoint[0]) : nullptr;
      if (p1 != nullptr && H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &abValid[0], nullptr) &&
          H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &abValid[1], nullptr) &&
          H_DATABASE_bFetchFloat(DBID_ILTD, &fLat, &abValid[2], nullptr) &&
          H_DATABASE_bFetchFloat(DBID_ILND, &fLon, &abValid[3], nullptr) && abValid[0] && abValid[1] &&
          abValid[2] && abValid[3]) {
        const POINT boat{s32Lon, s32Lat};
        const POSITION pos{fLat, fLon};
        FLOAT fBRG = 0;
        FLOAT fDTG = 0;
        leg(boat, pos, p1->pt, r.unitsBRG, &fBRG, &fDTG);
        // Drawn 16 pixels below the row, half a row's spacing, between the row and the next.
        drawLeg(b, r, fBRG, fDTG, y - 16, pFont);
      }
      continue;
    }
    drawWaypointName(b, r.Route.anWaypoint[i], 296, y - 3, pFont);
    // Leg i is drawn under waypoint i only when a next row fits in the window and the leg was
    // computed, so the window's last row shows no leg.
    if (k + 1 < static_cast<S32>(kRows) && i + 1 < n && r.abLeg[i])
      drawLeg(b, r, r.fBRG[i], r.fDTG[i], y - 16, pFont);
  }
  POINT tab{669, 110};
  // The up mark shows while the present-position row is scrolled off; the down mark shows while
  // waypoints lie below.
  T_NAV_vDrawScrollTab(b, &tab, 40, r.nRteTop > -1 ? TRUE : FALSE,
                       r.nRteTop + static_cast<S32>(kRows) < n ? TRUE : FALSE);
  drawRoutePanel(b, r.Route, r.nLang, false, pFont);
}

// A list that only scrolls: north reaches -1, the present-position row, and east or west give a
// bad click.
BOOLEAN bRouteInfoHandleKeys(MSG_KEY_CHANGE* pKey, AFTER*) {
  RTE_INFO& r = s_RteInfo;
  const LIST_KEY eKey = eListKey(pKey);
  if (eKey != LIST_KEY::PAD) return eKey == LIST_KEY::CLOSED ? TRUE : FALSE;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      if (r.nRteTop <= -1) {
        vBad();
      } else {
        --r.nRteTop;
        vMoveClick(pKey);
      }
      break;
    case CURSOR_SOUTH:
      // South scrolls only while entries remain below the window.
      if (r.nRteTop + static_cast<S32>(kRows) < static_cast<S32>(count(r.Route))) {
        ++r.nRteTop;
        vMoveClick(pKey);
      } else {
        vBad();
      }
      break;
    case CURSOR_EAST:
    case CURSOR_WEST:
      vBad();
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace nav_edit

// --- for tests ---------------------------------------------------------------------------------------

T_NAV_EDIT_ROUTE_VIEW T_NAV_EDIT_sRouteForTest(void) {
  // A snapshot of all three records under the frame's lock. The working name is written into the
  // copy's field in the store's form.
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  T_NAV_EDIT_ROUTE_VIEW v{};
  const RTE_SEL& s = s_RteSel;
  v.nSelPosition = s.nPosition;
  v.nSelTop = s.nTop;
  v.nSelCount = s.nCount;
  v.bReverse = s.bReverse;
  const RTE_EDIT& e = s_RteEdit;
  v.eEditState = e.eState;
  v.nPosition = e.nPosition;
  v.nTop = e.nTop;
  v.nCount = e.nCount;
  v.nRtePosition = e.nRtePosition;
  v.nRteTop = e.nRteTop;
  v.Route = e.Route;
  nav_edit::vNameToStore(e.Name, e.nLang, v.Route.sName, sizeof v.Route.sName);
  v.bDirty = e.bDirty;
  const RTE_INFO& r = s_RteInfo;
  v.nInfoTop = r.nRteTop;
  v.InfoRoute = r.Route;
  for (U32 i = 0; i < kRoutePoints; ++i) {
    v.afBRG[i] = r.fBRG[i];
    v.afDTG[i] = r.fDTG[i];
    // bool becomes the BOOLEAN values of the view.
    v.abLeg[i] = r.abLeg[i] ? TRUE : FALSE;
  }
  return v;
}
