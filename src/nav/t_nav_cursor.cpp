// The chart cursor and the marks: the cursor pad on the chart and the
// bird's-eye views, the cursor's readouts, moving the cursor onto a
// waypoint, the navigation views' keys, and every way of storing the boat
// or the cursor position as a new waypoint.
//
// The cursor pad and the key registration run in the navigation task; the
// marks in their caller's thread (menu task, navigation task, remote task).
// The cursor lives in settings entries, which lock themselves; the snap
// state is the navigation task's own.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/grlib/gp_gl.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_task.h"
#include "nav/u_nav_geometry.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "sonarview/t_n_history.h"
#include "ui/t_menu.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

using namespace nav_task;

namespace {

// --- constants ------------------------------------------------------------------

constexpr U32 kNoWaypoint = 0xFFFF;
constexpr S64 kMetresPerUnit = 1 << 20;
// The keys of the navigation views: two keys of the view set, the key bit
// 512 and the cursor pad.
constexpr U32 kViewKeysChange = 32 | 64;
constexpr U32 kViewKeyDown = 512;
constexpr U32 kViewKeys = KEY_CURSOR | kViewKeysChange | kViewKeyDown;

// --- state ------------------------------------------------------------------------

// The snap: 0 while the cursor rests on no waypoint, else the repeat count
// at which it snapped; where it snapped; the direction of the last press.
std::atomic<U32> s_nSnapCount{0};
POINT s_ptLastSnap{};
std::atomic<U16> s_lastKeyDownDirection{0};
std::atomic<BOOLEAN> s_bKeysRegistered{FALSE};
std::atomic<BOOLEAN> s_bMarkMenuShown{FALSE};  // nothing shows the floating "Mark" menu

// --- small helpers ----------------------------------------------------------------

bool s_bFetchS32(FOURCHARID id, S32* ps32) {
  return H_DATABASE_bFetchS32(id, ps32, nullptr, nullptr) != FALSE;
}
bool s_bFetchFloat(FOURCHARID id, float* pf) {
  return H_DATABASE_bFetchFloat(id, pf, nullptr, nullptr) != FALSE;
}
bool s_bCursorActive() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(DBID_ICAC, &b, nullptr, nullptr) && b;
}

void s_vWriteS32(FOURCHARID id, S32 s, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingS32(id, s, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}
void s_vWriteFloat(FOURCHARID id, double d, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(d), P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}

// Turns the cursor on (EXIT then belongs to the navigation task) unless it
// is on already.
void s_vActivate() {
  if (s_bCursorActive()) return;
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEY_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
}

// The boat's position as fetched ("ILAT", "ILON", valid or not) and its
// heading ("IHDC" from a heading sensor when present, else "IHDG"); FALSE
// when one of the three cannot be fetched.
bool s_bBoatAndHeading(POINT* pptBoat, float* pfHeading) {
  S32 s32Lat = 0, s32Lon = 0;
  float fCourse = 0.0f;
  if (!s_bFetchS32(DBID_ILAT, &s32Lat) || !s_bFetchS32(DBID_ILON, &s32Lon) ||
      !s_bFetchFloat(DBID_IHDG, &fCourse))
    return false;
  *pptBoat = POINT{s32Lon, s32Lat};
  float fHeading = 0.0f;
  *pfHeading = s_bFetchFloat(DBID_IHDC, &fHeading) ? fHeading : fCourse;
  return true;
}

// x round the globe, twice at most; y held in the band. FALSE when y had
// to be held.
bool s_bWrapAndClamp(S64 x, S64 y, POINT* ppt) {
  if (x > T_NAV_MERCATOR_MAX_X) {
    x -= NV_CIRCUMFERENCE_X;
    if (x > T_NAV_MERCATOR_MAX_X) x -= NV_CIRCUMFERENCE_X;
  } else if (x < -T_NAV_MERCATOR_MAX_X) {
    x += NV_CIRCUMFERENCE_X;
    if (x < -T_NAV_MERCATOR_MAX_X) x += NV_CIRCUMFERENCE_X;
  }
  const bool bInside = y >= -T_NAV_MERCATOR_MAX_Y && y <= T_NAV_MERCATOR_MAX_Y;
  ppt->x = static_cast<S32>(x);
  ppt->y = static_cast<S32>(std::clamp<S64>(y, -T_NAV_MERCATOR_MAX_Y, T_NAV_MERCATOR_MAX_Y));
  return bInside;
}

U16 s_u16Direction(CURSOR_POSITION e) {
  switch (e) {
    case CURSOR_NORTH_EAST:
      return 45;
    case CURSOR_EAST:
      return 90;
    case CURSOR_SOUTH_EAST:
      return 135;
    case CURSOR_SOUTH:
      return 180;
    case CURSOR_SOUTH_WEST:
      return 225;
    case CURSOR_WEST:
      return 270;
    case CURSOR_NORTH_WEST:
      return 315;
    default:
      return 0;
  }
}

// The cursor's position and readouts after a chart move: its mercator
// metres, degrees in the user's datum, bearing and distance from the boat.
void s_vReadouts(const POINT& ptBoat, POINT ptCursor) {
  s_vWriteS32(DBID_ICLT, ptCursor.y, D_POSITION_LAT_MM);
  s_vWriteS32(DBID_ICLN, ptCursor.x, D_POSITION_LON_MM);
  tag_position wgs{};
  nv_MeterToDegr(&ptCursor, &wgs);
  const tag_position shown = s_posInUserDatum(wgs);
  s_vWriteFloat(DBID_ICTD, shown.lat, D_POSITION_LAT);
  s_vWriteFloat(DBID_ICND, shown.lon, D_POSITION_LON);
  POINT ptFrom = ptBoat;
  T_NAV_vUpdateCursorDistAndBearing(&ptFrom, &ptCursor);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// The step of a chart move in pixels for the event's repeat count.
S64 s_s64StepPixels(S32 nCount, S32 nPixelsPerMMM) {
  S64 step = nCount;
  if (nCount > 10) {
    step = 2 * S64{nCount} + 35;
  } else if (nCount > 1) {
    step = 6 * S64{nCount} - 5;
  }
  // More than a pixel per metre: at least a metre per step.
  if (nPixelsPerMMM > kMetresPerUnit)
    step = std::max<S64>(step, (nPixelsPerMMM + kMetresPerUnit - 1) / kMetresPerUnit);
  return step;
}

void s_vChartCursor(CURSOR_POSITION eCursor, S32 nCount, KEY_STATE eState, const POINT& ptBoat) {
  S32 nPixelsPerMMM = 0;
  if (!s_bFetchS32(DBID_ICPM, &nPixelsPerMMM) || nPixelsPerMMM <= 0) {
    // No chart scale yet: nothing to turn the step into metres with.
    s_vClick(FALSE);
    return;
  }
  if (eCursor == CURSOR_ILLEGAL) return;

  POINT ptCursor{};
  float fCursorHeading = 0.0f;
  if (!(s_bCursorActive() && s_bFetchS32(DBID_ICLT, &ptCursor.y) && s_bFetchS32(DBID_ICLN, &ptCursor.x) &&
        s_bFetchFloat(DBID_ICHD, &fCursorHeading))) {
    float fChartHeading = 0.0f;
    s_bFetchFloat(DBID_ICHH, &fChartHeading);
    s_vActivate();
    ptCursor = ptBoat;
    fCursorHeading = fChartHeading;
    s_vWriteFloat(DBID_ICHD, fCursorHeading, D_HEADING);
  }
  BOOLEAN bCourseUp = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SCUV, &bCourseUp, nullptr, nullptr);

  // While the cursor rests on a waypoint it sits out the first four
  // repeats, then moves on as if freshly pressed.
  S32 n = nCount;
  if (n == 1) {
    s_nSnapCount.store(0);
  } else {
    n -= static_cast<S32>(s_nSnapCount.load());
    if (s_nSnapCount.load() != 0 && s_u32FetchU32(DBID_ICWP, kNoWaypoint) != kNoWaypoint) {
      if (n < 5) return;
      s_nSnapCount.fetch_add(static_cast<U32>(n - 1));
      n = 1;
    }
  }

  const U16 u16Direction = s_u16Direction(eCursor);
  if (eState == KEY_DOWN) s_lastKeyDownDirection.store(u16Direction);

  U16 u16Found = static_cast<U16>(kNoWaypoint);
  if (eState == KEY_UP) {
    const S32 nWidth = std::max<S32>(5, 10485760 / nPixelsPerMMM);
    const S32 nLength = nWidth + n / nPixelsPerMMM;
    u16Found = T_NAV_nFindNearbyWaypoint(ptCursor, nWidth, nLength, s_lastKeyDownDirection.load());
  }

  bool bSnap = false;
  if (s_nSnapCount.load() == 0) {
    T_NAV_vUpdateCursorWaypoint(u16Found);
    bSnap = u16Found != kNoWaypoint;
  } else if (u16Found != kNoWaypoint) {
    POINT ptFound{};
    T_NAV_vCopyWaypointPoint(u16Found, &ptFound);
    const double dPixels = static_cast<double>(T_NAV_fDistanceBetweenPoints(&ptFound, &s_ptLastSnap)) *
                           nPixelsPerMMM / kMetresPerUnit;
    if (dPixels > 6.0) {
      T_NAV_vUpdateCursorWaypoint(u16Found);
      bSnap = true;
    } else {
      T_NAV_vUpdateCursorWaypoint(kNoWaypoint);
    }
  } else {
    T_NAV_vUpdateCursorWaypoint(kNoWaypoint);
  }

  bool bInside = true;
  if (bSnap) {
    s_nSnapCount.fetch_add(static_cast<U32>(n));
    T_NAV_vCopyWaypointPoint(u16Found, &ptCursor);
    s_ptLastSnap = ptCursor;
  } else if (eState == KEY_DOWN) {
    const S64 step = s_s64StepPixels(n, nPixelsPerMMM);
    S64 dx = 0, dy = 0;
    switch (eCursor) {
      case CURSOR_NORTH_EAST:
        dx = step, dy = step;
        break;
      case CURSOR_SOUTH_EAST:
        dx = step, dy = -step;
        break;
      case CURSOR_SOUTH:
        dy = -step;
        break;
      case CURSOR_NORTH:
        dy = step;
        break;
      case CURSOR_SOUTH_WEST:
        dx = -step, dy = -step;
        break;
      case CURSOR_WEST:
        dx = -step;
        break;
      case CURSOR_EAST:
        dx = step;
        break;
      case CURSOR_NORTH_WEST:
        dx = -step, dy = step;
        break;
      default:
        break;
    }
    dx *= 1024;
    dy *= 1024;
    if (bCourseUp) {
      GP_ROTCONTEXT rotation{};
      gr_ResetRotationContext(&rotation);
      gr_SetRotationAngle(&rotation, fCursorHeading);
      SINT xRotated = 0, yRotated = 0;
      gr_PutStraightPoint(&rotation, static_cast<SINT>(dx), static_cast<SINT>(dy), &xRotated, &yRotated);
      dx = xRotated;
      dy = yRotated;
    }
    bInside = s_bWrapAndClamp(ptCursor.x + dx * 1024 / nPixelsPerMMM, ptCursor.y + dy * 1024 / nPixelsPerMMM,
                              &ptCursor);
  }

  s_vReadouts(ptBoat, ptCursor);
  if (eState == KEY_DOWN && nCount == 1) {
    s_vClick(bInside ? TRUE : FALSE);
  } else if (!bInside) {
    s_vClick(FALSE);
  }
}

void s_vBirdsEyeCursor(CURSOR_POSITION eCursor, S32 nCount, KEY_STATE eState, const POINT& ptBoat,
                       float fBoatHeading) {
  S32 nPixelsPerMMM = 0;
  if (!s_bFetchS32(DBID_IBPM, &nPixelsPerMMM) || nPixelsPerMMM <= 0) {
    s_vClick(FALSE);
    return;
  }
  bool bActive = s_bCursorActive();
  POINT ptCursor{};
  float fHeading = 0.0f;
  if (!(bActive && s_bFetchS32(DBID_ICLT, &ptCursor.y) && s_bFetchS32(DBID_ICLN, &ptCursor.x) &&
        s_bFetchFloat(DBID_ICHD, &fHeading))) {
    ptCursor = ptBoat;
    fHeading = fBoatHeading;
  }
  if (eState == KEY_DOWN) {
    S32 nSign = 0;
    if (eCursor == CURSOR_NORTH || eCursor == CURSOR_NORTH_EAST || eCursor == CURSOR_NORTH_WEST) nSign = 1;
    if (eCursor == CURSOR_SOUTH_EAST || eCursor == CURSOR_SOUTH || eCursor == CURSOR_SOUTH_WEST) nSign = -1;
    if (nSign != 0) {
      const S64 d = std::clamp<S64>(8388608 / nPixelsPerMMM, 1, 32767);
      const S32 h = static_cast<S32>(std::lround(fHeading));
      const S64 dx = (d * U_NAV_nIntSin(h) + 32768) >> 16;
      const S64 dy = (d * U_NAV_nIntCos(h) + 32768) >> 16;
      s_bWrapAndClamp(ptCursor.x + nSign * dx, ptCursor.y + nSign * dy, &ptCursor);
    }
    if (eCursor == CURSOR_NORTH_EAST || eCursor == CURSOR_EAST || eCursor == CURSOR_SOUTH_EAST) {
      fHeading = std::fmod(fHeading + 3.0f, 360.0f);
    } else if (eCursor == CURSOR_SOUTH_WEST || eCursor == CURSOR_WEST || eCursor == CURSOR_NORTH_WEST) {
      fHeading = std::fmod(fHeading + 357.0f, 360.0f);
    }
    bActive = true;
  }
  if (!bActive) return;
  s_vActivate();
  s_vWriteS32(DBID_ICLT, ptCursor.y, D_POSITION_LAT_MM);
  s_vWriteS32(DBID_ICLN, ptCursor.x, D_POSITION_LON_MM);
  s_vWriteFloat(DBID_ICHD, fHeading, D_HEADING);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  if (nCount == 1) s_vClick(TRUE);
}

// --- marks ------------------------------------------------------------------------

// Where a mark takes its position.
enum class MARK_AT {
  CURSOR_OR_BOAT,  // the active cursor of a chart or sonar pane, else the boat
  BOAT,            // the boat, whatever the cursor
  GIVEN,           // the caller's point
};

// The position and depth of a mark; FALSE, after its message and click,
// when there is none.
bool s_bMarkPosition(MARK_AT eAt, POINT* ppt, U16* pu16Depth) {
  const bool bActive = s_bCursorActive();
  if (eAt == MARK_AT::GIVEN) {
    *pu16Depth = bActive ? 0 : s_u16DepthCm();
    return true;
  }
  if (eAt == MARK_AT::CURSOR_OR_BOAT && bActive) {
    BOOLEAN bSonarValid = FALSE;
    float fDepth = 0.0f;
    if (T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
      if (s_bFetchS32(DBID_ICLT, &ppt->y) && s_bFetchS32(DBID_ICLN, &ppt->x)) {
        *pu16Depth = 0;
        return true;
      }
    } else if (T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) &&
               H_DATABASE_bFetchBoolean(DBID_ICLV, &bSonarValid, nullptr, nullptr) && bSonarValid &&
               s_bFetchS32(DBID_ICLT, &ppt->y) && s_bFetchS32(DBID_ICLN, &ppt->x) &&
               s_bFetchFloat(DBID_ICDP, &fDepth)) {
      const double dCm = std::lrint(std::clamp(static_cast<double>(fDepth), 0.0, 655.35) * 100.0);
      *pu16Depth = static_cast<U16>(dCm);
      return true;
    }
    s_vClick(FALSE);
    return false;
  }
  if (!s_bBoatPosition(ppt)) {
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    s_vClick(FALSE);
    return false;
  }
  *pu16Depth = eAt == MARK_AT::BOAT && bActive ? 0 : s_u16DepthCm();
  return true;
}

U8 s_u8DefaultIcon() {
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, &bValid, nullptr) && bValid ? static_cast<U8>(u32Icon) : 0;
}

// Stores the mark as a new waypoint, unless one stands there already; with
// bAnnounce the new waypoint is also the last created ("CLWC").
void s_vMark(MARK_AT eAt, const char* zName, bool bNarrowName, U8 u8Icon, POINT* ptMark, BOOLEAN* pbMarkValid,
             bool bAnnounce = false) {
  POINT ptLocal{};
  POINT* ppt = ptMark != nullptr ? ptMark : &ptLocal;
  if (pbMarkValid != nullptr) *pbMarkValid = FALSE;
  U16 u16Depth = 0;
  if (eAt == MARK_AT::GIVEN && ptMark == nullptr) {
    // A mark at a point nobody gave would store a point nobody chose.
    s_vClick(FALSE);
    return;
  }
  if (eAt == MARK_AT::GIVEN && pbMarkValid != nullptr) *pbMarkValid = TRUE;
  if (!s_bMarkPosition(eAt, ppt, &u16Depth)) return;
  if (pbMarkValid != nullptr) *pbMarkValid = TRUE;

  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.bHide = FALSE;
  wp.bWpNotShared = T_NAV_bIsNotSharedLinkEX(nullptr, T_NAV_GROUP_DATA_nGetDefaultGroup());
  wp.u8Icon = u8Icon;
  wp.u16Depth = u16Depth;
  wp.u32DateTime = 0;
  wp.pt = *ppt;
  if (zName != nullptr) {
    std::strncpy(wp.sName, zName, 11);
    wp.sName[11] = '\0';
    if (!bNarrowName && U_WSTRING_bIsUnicodeLanguage()) wp.sName[10] = '\0';
  }
  U16 u16There = static_cast<U16>(kNoWaypoint);
  U16 u16Index = static_cast<U16>(kNoWaypoint);
  {
    // The look for a waypoint on the spot, the add and the store's "CLWC"
    // switch share one hold of the store: two marks on one spot make one
    // waypoint, and no other thread's add is announced as this mark.
    L_MUTEX_Guard guard(RES_NAV_DATA);
    u16There = T_NAV_nFindWaypointAtPosition(*ppt, FALSE);
    if (u16There != kNoWaypoint) {
      T_NAV_vSetNavUINote(Waypoint_Already_Exists, s_waypointName(u16There).ac, TRUE);
    } else {
      if (bAnnounce) T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
      T_NAV_NVRAM_vClearSaveFailure();
      u16Index = T_NAV_nAddWaypoint(&wp, FALSE);
      if (bAnnounce) T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
    }
  }
  if (u16There != kNoWaypoint) {
    s_vClick(TRUE);
    return;
  }
  if (u16Index >= T_NAV_MAX_WAYPOINTS) {
    // A full store gives no index: the manager's visibility table has
    // none to mark.
    T_NAV_vSetNavUIError(Out_Of_Waypoint_Memory);
    s_vClick(FALSE);
    return;
  }
  // Read before the group's save below, which is an item save of its own.
  const NAV_SAVE_RESULT eSaved = T_NAV_NVRAM_eLastSaveFailure();
  T_NAV_GROUP_vSetWaypointVisible(u16Index);
  T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16Index);
  T_NAV_GROUP_vSetCurrentHighlight(u16Index);
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // A waypoint whose file could not be written stays in memory for this
    // run; the user is told that it will not be there after a restart.
    if (eSaved != NAV_SAVE_OK) {
      T_NAV_vTellSaveFailure(eSaved, Waypoint_Not_Saved, s_waypointName(u16Index).ac, TRUE);
    } else {
      T_NAV_vSetNavUINote(Waypoint_Created, s_waypointName(u16Index).ac, TRUE);
    }
  }
  if (s_bCursorActive()) T_NAV_vUpdateCursorWaypoint(u16Index);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_vClick(TRUE);
}

void s_vAskIconOrMark(MARK_AT eAt, void (*pfnAskIcon)()) {
  T_NAV_vRemoveMarkMenu();
  BOOLEAN bAsk = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_STOS, &bAsk, nullptr, nullptr) && bAsk) {
    pfnAskIcon();
    return;
  }
  s_vMark(eAt, nullptr, false, s_u8DefaultIcon(), nullptr, nullptr);
}

}  // namespace

// --- the cursor pad ---------------------------------------------------------------------

void T_NAV_vHandleCursor(CURSOR_POSITION eCursor, U32 u32Count, KEY_STATE eState) {
  s_vAct([&](T_NAV_ACTIONS& a) {
    ++a.u32HandleCursor;
    a.eCursor = eCursor;
    a.u32CursorCount = u32Count;
    a.eCursorState = eState;
  });
  POINT ptBoat{};
  float fBoatHeading = 0.0f;
  if (!T_NAV_bIsMyView(UNKNOWN_VIEW, UNKNOWN_SPLIT) || !s_bBoatAndHeading(&ptBoat, &fBoatHeading)) {
    s_vClick(FALSE);
    return;
  }
  const S32 nCount = static_cast<S32>(u32Count);
  if (T_NAV_bIsMyBirdsEyeCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
    s_vBirdsEyeCursor(eCursor, nCount, eState, ptBoat, fBoatHeading);
  } else {
    s_vChartCursor(eCursor, nCount, eState, ptBoat);
  }
}

void T_NAV_vCheckKeyRegistration(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  s_vAct([&](T_NAV_ACTIONS& a) {
    ++a.u32KeyRegistration;
    a.eKeyView = eView;
    a.eKeySplit = eSplit;
  });
  if (T_NAV_bIsMyView(eView, eSplit)) {
    if (!s_bKeysRegistered.exchange(TRUE)) {
      U_KEYBOARD_bRegisterKeys(M_NAV, kViewKeysChange, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY,
                               REGISTER_VIEW);
      U_KEYBOARD_bRegisterKeys(M_NAV, kViewKeyDown, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
      U_KEYBOARD_bRegisterKeys(M_NAV, KEY_CURSOR, KEY_CHANGE, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
    }
  } else if (s_bKeysRegistered.exchange(FALSE)) {
    U_KEYBOARD_bUnregisterKeys(M_NAV, kViewKeys);
  }
}

// --- the cursor -------------------------------------------------------------------------

void T_NAV_vMakeCursorActive(void) { s_vActivate(); }

void T_NAV_vMakeCursorInactive(void) {
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEY_EXIT);
  T_NAV_vUpdateCursorWaypoint(kNoWaypoint);
}

void T_NAV_vCursorToWaypoint(U32 nIndex) {
  POINT ptWaypoint{};
  if (nIndex < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointPoint(nIndex, &ptWaypoint);
  POINT ptBoat{};
  float fBoatHeading = 0.0f;
  if (!s_bBoatAndHeading(&ptBoat, &fBoatHeading)) {
    s_vClick(FALSE);
  } else {
    s_vActivate();
    s_vWriteFloat(DBID_ICHD, fBoatHeading, D_HEADING);
    s_vReadouts(ptBoat, ptWaypoint);
    s_vClick(TRUE);
  }
  T_NAV_vUpdateCursorWaypoint(nIndex);
}

void T_NAV_vSelectWaypointToCursorTo(void) {
  if (T_NAV_EDIT_bSelectWaypointSetup(T_NAV_vCursorToWaypoint, nullptr, Select_Waypoint_To_Move_Cursor_To,
                                      TRUE)) {
    s_vClick(TRUE);
  } else {
    T_NAV_vSetNavUIError(No_Saved_Waypoints_Available);
    s_vClick(FALSE);
  }
}

float T_NAV_vGetTargetBearing(U32 Navigation_target) {
  POINT ptBoat{};
  if (!s_bBoatPosition(&ptBoat)) return 0.0f;
  POINT ptTarget{};
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
    if (pRoute->nCount == 0 || Navigation_target >= pRoute->nCount ||
        Navigation_target >= T_NAV_MAX_ROUTE_POINTS)
      return 0.0f;
    const U16 u16Waypoint = pRoute->anWaypoint[Navigation_target];
    const WAYPOINT* pWaypoint = u16Waypoint < T_NAV_MAX_WAYPOINTS ? T_NAV_pGetWaypoint(u16Waypoint) : nullptr;
    if (pWaypoint == nullptr || pWaypoint->u8Status == 0) return 0.0f;
    ptTarget = pWaypoint->pt;
  }
  DOUBLE dBearing = 0.0;
  nv_RouteAngle(&ptBoat, &ptTarget, &dBearing);
  return static_cast<float>(dBearing);
}

// --- marks ---------------------------------------------------------------------------------

BOOLEAN T_NAV_vGetPosBeforeMark(POINT* ptMark, BOOLEAN bVesselPosition) {
  if (ptMark == nullptr) return FALSE;
  U16 u16Depth = 0;
  return s_bMarkPosition(bVesselPosition ? MARK_AT::BOAT : MARK_AT::CURSOR_OR_BOAT, ptMark, &u16Depth)
             ? TRUE
             : FALSE;
}

void T_NAV_vHandleMark(void) {
  s_vMark(MARK_AT::CURSOR_OR_BOAT, nullptr, false, s_u8DefaultIcon(), nullptr, nullptr, true);
}

void T_NAV_vHandleMarkPreCheck(void) {
  s_vAskIconOrMark(MARK_AT::CURSOR_OR_BOAT, T_NAV_GROUP_vSelectWaypointIconForMark);
}

void T_NAV_vHandleMarkAtPosition(void) {
  s_vAskIconOrMark(MARK_AT::BOAT, T_NAV_GROUP_vSelectWaypointIconForVesselMark);
}

void T_NAV_vHandleMarkKey(void) {
  for (LANGUAGE_TEXT pItem : {Waypoint, At_Vessel, Staymark, Record_Pathel, Stop_Recording_Pathel}) {
    U_MENU_bUnregisterFloatingMenuItem(Mark, pItem);
  }
  U_MENU_bUnregisterFloatingMenu(Mark);
  T_NAV_vHandleMarkPreCheck();
}

void T_NAV_vRemoveMarkMenu(void) {
  if (s_bMarkMenuShown.exchange(FALSE)) {
    T_MENU_vRemoveMenus();
    U_MENU_bUnregisterFloatingMenu(Mark);
  }
}

void T_NAV_vHandleNamedMark(const char* sWaypointName) {
  s_vMark(MARK_AT::CURSOR_OR_BOAT, sWaypointName, false, 0, nullptr, nullptr);
}

void T_NAV_vHandleNamedMarkWithIcon(const char* sWaypointName, U8 u8Icon, POINT* ptMark,
                                    BOOLEAN* bMarkValid) {
  s_vMark(MARK_AT::CURSOR_OR_BOAT, sWaypointName, false, u8Icon, ptMark, bMarkValid);
}

void T_NAV_vHandleNamedMarkWithoutUpdatingPos(const char* sWaypointName, U8 u8Icon, POINT* ptMark,
                                              BOOLEAN* bMarkValid) {
  s_vMark(MARK_AT::GIVEN, sWaypointName, true, u8Icon, ptMark, bMarkValid);
}
