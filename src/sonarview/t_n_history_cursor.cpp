// The sonar cursor: a cross-hair moved by the cursor pad over the standing
// sonar picture. For the pixel under it the history publishes the depth at
// its row and, from the stored column under it, where that ping was taken,
// its bottom depth and the distance and bearing from the boat. In ice mode
// the pad moves the zoom window of the zoom views instead.
//
// The key handling runs in the history task; the menu's "show cursor"
// action runs the activation in the menu task. The position is two
// atomics; CursorWindow comes from the views under RES_S_INFO; the stored
// column is read under RES_TSU, never together with RES_S_INFO.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

using namespace t_n_history;

namespace {

constexpr FOURCHARID ID_ICLN = H_DBIDS_Id("ICLN");
constexpr FOURCHARID ID_ICLT = H_DBIDS_Id("ICLT");
constexpr S32 READOUT_COLUMN = 160;
constexpr S32 LARGEST_STEP = 200;
constexpr U32 STORE_COLUMNS = S_TSU_FULL_SCREEN_COLUMNS;

// The cursor's pixel (y upwards).
std::atomic<S32> s_s32CursorX{0};
std::atomic<S32> s_s32CursorY{0};
// The cursor is over picture data ("ICCV").
std::atomic<BOOLEAN> bCursorDataValid{TRUE};

void clickGood() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void clickBad() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void publishBoolean(FOURCHARID id, BOOLEAN b) {
  H_DATABASE_bUpdateEverythingBoolean(id, b, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void publishS32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void publishFloat(FOURCHARID id, float f, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, type, nullptr, DB_NEVER_STALE);
}

bool isZoomPairView(S32 s32View) {
  return s32View == SONAR_ZOOM_VIEW_PRIORITY || s32View == SONAR_ZOOM_ICE_VIEW_PRIORITY;
}

bool currentIsCursorView() { return T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE; }

// The dual-beam views' gap between the panes: (G1, G2).
void dualBeamGap(S32* pG1, S32* pG2) {
  const bool bBoxes = s_eDataBoxOption.load() == DATA_BOXES_ON;
  *pG1 = bBoxes ? 477 : 397;
  *pG2 = bBoxes ? 481 : 401;
}

// The column store the cursor reads: that of the main window's beam, for a
// blend the first contributing beam with a store (beam 4 whatever). None
// without a 2-D window.
const FULL_SCREEN_TSU* cursorStore() {
  BEAM beam = T_N_HISTORY_NO_BEAM;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    beam = SonarViewInfo.Window[0].Beam;
    if (beam == 5 || beam == 6) {
      BEAM found = 4;
      for (BEAM b = 0; b < T_N_HISTORY_STORED_BEAMS; ++b) {
        if (s_sBeamInfo[b].beamBlend == beam && s_sBeamInfo[b].pTSUStore != nullptr) {
          found = b;
          break;
        }
      }
      beam = found;
    }
  }
  return beam < T_N_HISTORY_STORED_BEAMS ? &TSUStore[beam] : nullptr;
}

// The zoom views' x right of which the zoom window ends (the full-range
// window and strips beyond), as the cursor's rules count it.
S32 zoomWindowEdge() {
  const ZOOM_WIDTHS zw = zoomWidths(SONAR_ZOOM_VIEW_PRIORITY, 0, 799);
  return 800 - static_cast<S32>(zw.U) - static_cast<S32>(zw.r);
}

// Moves the ice zoom window by the pad; TRUE when the key was taken.
bool iceZoomKey(const MSG_KEY_CHANGE* pKey) {
  switch (pKey->cursor) {
    case CURSOR_NORTH: {
      const L_MUTEX_Guard guard(RES_S_INFO);
      s_bTrackBottomZoom = FALSE;
      if (SonarViewInfo.Window[1].u32UpperDigits > 0) {
        vSetupZoomRange(TRUE, -1);
        clickGood();
      } else {
        clickBad();
      }
      break;
    }
    case CURSOR_SOUTH: {
      const L_MUTEX_Guard guard(RES_S_INFO);
      s_bTrackBottomZoom = FALSE;
      // The zoom window goes at most a quarter beyond the deeper of the
      // bottom and the main range.
      const double D = dConvertFromInternal(s_fCurrentDepth, D_DEPTH, SonarViewInfo.unitsDepth);
      const double L = SonarViewInfo.Window[0].u32LowerDigits;
      const double dLimit = std::floor(1.25 * std::floor(std::max(D, L)));
      if (dLimit < static_cast<double>(SonarViewInfo.Window[1].u32LowerDigits)) {
        clickBad();
      } else {
        vSetupZoomRange(TRUE, +1);
        clickGood();
      }
      break;
    }
    case CURSOR_UP:
      break;
    default:
      clickBad();
      break;
  }
  return true;
}

}  // namespace

namespace t_n_history {

BOOLEAN s_bCursorKeyRegistered = FALSE;

void vRegisterCursorPad(S32 s32View, S32 s32Split) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  if (s_bFlasherICEOn.load() != FALSE && isFlasherPane(s32View, s32Split)) return;
  const BOOLEAN bCursorView =
      T_N_HISTORY_bIsMyCursorView(static_cast<LAYER_ID>(s32View), static_cast<SPLIT_WINDOW_TYPE>(s32Split));
  if (bCursorView != FALSE && s_bCursorKeyRegistered == FALSE) {
    U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
    s_bCursorKeyRegistered = TRUE;
  } else if (bCursorView == FALSE && s_bCursorKeyRegistered != FALSE) {
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_CURSOR);
    s_bCursorKeyRegistered = FALSE;
  }
}

void vDeactivateCursor() {
  if (s_bCursorActive.exchange(FALSE) != FALSE) {
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_EXIT);
    publishBoolean(DBID_ICAC, FALSE);
  }
}

void vHandleCursorKey(const MSG_KEY_CHANGE* pKey) {
  const S32 s32View = U_VIEW_eCurrentView();
  const S32 s32Split = U_VIEW_eCurrentSplit();
  bool bBottomLock = false;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    bBottomLock = SonarViewInfo.bBottomLockZoom != FALSE;
  }
  const bool bIceZoomPane = isZoomPairView(s32View) || (s32View == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY &&
                                                        s32Split == SPLIT_RIGHT_WINDOW);
  if (s_bFlasherICEOn.load() != FALSE && bIceZoomPane && s_bShowCursor.load() == FALSE && !bBottomLock) {
    iceZoomKey(pKey);
    return;
  }
  if (pKey->cursor == CURSOR_UP || pKey->cursor == CURSOR_ILLEGAL) return;
  if (s_bCursorActive.load() == FALSE) {
    T_N_HISTORY_vSetCursorActive();
    if (pKey->count <= 1) clickGood();
    return;
  }
  const S32 step = pKey->count < 2 ? 1 : std::min<S32>(2 * static_cast<S32>(pKey->count), LARGEST_STEP);
  S32 x = s_s32CursorX.load();
  S32 y = s_s32CursorY.load();
  const CURSOR_POSITION c = pKey->cursor;
  if (c == CURSOR_NORTH || c == CURSOR_NORTH_EAST || c == CURSOR_NORTH_WEST) y += step;
  if (c == CURSOR_SOUTH_EAST || c == CURSOR_SOUTH || c == CURSOR_SOUTH_WEST) y -= step;
  S32 G1 = 0;
  S32 G2 = 0;
  dualBeamGap(&G1, &G2);
  const bool bDual = isDualBeamView(s32View);
  if (c == CURSOR_NORTH_EAST || c == CURSOR_EAST || c == CURSOR_SOUTH_EAST) {
    x += step;
    // The gap between the panes is jumped.
    if (isZoomPairView(s32View)) {
      const S32 W = static_cast<S32>(zoomWidths(s32View, 0, 799).U);
      if (796 - W < x && x < 800 - W) x = 800 - W;
    } else if (bDual && G1 < x && x < G2) {
      x = G2;
    }
  }
  if (c == CURSOR_SOUTH_WEST || c == CURSOR_WEST || c == CURSOR_NORTH_WEST) {
    x -= step;
    if (bDual && G1 < x && x < G2) x = G1;
  }
  const WINDOW_LOCATION cw = T_N_HISTORY_sCursorWindow();
  x = std::clamp(x, std::min(cw.s32ClipLeft, cw.s32ClipRight), std::max(cw.s32ClipLeft, cw.s32ClipRight));
  y = std::clamp(y, std::min(cw.s32ClipBottom, cw.s32ClipTop), std::max(cw.s32ClipBottom, cw.s32ClipTop));
  s_s32CursorX.store(x);
  s_s32CursorY.store(y);
  if (currentIsCursorView()) vUpdateSonarCursorPositionHorizScroll(cw.s32ClipRight);
  if (pKey->count == 1) clickGood();
}

POINT T_N_HISTORY_sCursorPosition() { return POINT{s_s32CursorX.load(), s_s32CursorY.load()}; }

}  // namespace t_n_history

void T_N_HISTORY_vSetCursorActive() {
  const WINDOW_LOCATION cw = T_N_HISTORY_sCursorWindow();
  s_s32CursorY.store((cw.s32ClipTop + cw.s32ClipBottom) / 2);
  // With the readout column shown, the middle of the part right of it.
  const bool bColumn = s_eDataBoxOption.load() == DATA_BOXES_ON && cw.s32ClipLeft < READOUT_COLUMN;
  s_s32CursorX.store(bColumn ? (READOUT_COLUMN + cw.s32ClipRight) / 2
                             : (cw.s32ClipLeft + cw.s32ClipRight) / 2);
  if (currentIsCursorView()) vUpdateSonarCursorPositionHorizScroll(cw.s32ClipRight);
  U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_EXIT, KEY_DOWN, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
  s_bCursorActive.store(TRUE);
  publishBoolean(DBID_ICAC, TRUE);
}

void vUpdateSonarCursorPositionHorizScroll(S32 s32RightPixel) {
  const S32 x = s_s32CursorX.load();
  const S32 y = s_s32CursorY.load();
  const S32 s32View = U_VIEW_eCurrentView();
  S32 R = s32RightPixel;
  if (isZoomPairView(s32View)) {
    const S32 E = zoomWindowEdge();
    const S32 s32Strip = static_cast<S32>(zoomWidths(s32View, 0, 799).r);
    if (x <= E - 4) R = E - 4;
    if (E - s32Strip < x && x < E) {
      // Over the zoomed window's strip: no stored column lies under it.
      publishS32(DBID_ICPX, x);
      publishS32(DBID_ICPY, y);
      if (bCursorDataValid.exchange(FALSE) != FALSE) {
        publishBoolean(DBID_ICCV, FALSE);
        publishBoolean(DBID_ICLV, FALSE);
      }
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      return;
    }
    if (bCursorDataValid.exchange(TRUE) == FALSE) publishBoolean(DBID_ICCV, TRUE);
  } else if (s32View == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
    const WINDOW_LOCATION cw = T_N_HISTORY_sCursorWindow();
    R = 800 - static_cast<S32>(zoomWidths(s32View, cw.s32ClipLeft, 799).r);
  } else if (isDualBeamView(s32View)) {
    // The left pane's newest column stands at its right edge.
    S32 G1 = 0;
    S32 G2 = 0;
    dualBeamGap(&G1, &G2);
    if (x <= G1) R = G1;
  }
  // Without a 2-D window there is no column to read.
  const FULL_SCREEN_TSU* pStore = cursorStore();
  if (pStore == nullptr) return;
  publishS32(DBID_ICPX, x);
  publishS32(DBID_ICPY, y);
  SONAR_PING_LOCATION location{};
  float fDepth = 0.0f;
  bool bHoldsPing = false;
  {
    const L_MUTEX_Guard guard(RES_TSU);
    const S64 k = (static_cast<S64>(pStore->u32NextFreeColumn) + x - R - 1) % static_cast<S64>(STORE_COLUMNS);
    const TSU_STORE_COLUMN& column = pStore->aTsuStore[k < 0 ? k + STORE_COLUMNS : k];
    location = column.Location;
    fDepth = column.fDepthMetres;
    bHoldsPing = column.u32SamplesInStore > 0;
  }
  vUpdateCursorDepthHorizScroll();
  publishS32(ID_ICLN, location.s32LongitudeMM);
  publishS32(ID_ICLT, location.s32LatitudeMM);
  // A column pinged without a position, or holding no ping, has no place
  // to show: no degrees, distance or bearing.
  const bool bPosition = bHoldsPing && location.bPositionValid != FALSE;
  if (bPosition) {
    S32 s32BoatLat = 0;
    S32 s32BoatLon = 0;
    POINT cursor{location.s32LongitudeMM, location.s32LatitudeMM};
    if (H_DATABASE_bFetchS32(DBID_ILAT, &s32BoatLat, nullptr, nullptr) &&
        H_DATABASE_bFetchS32(DBID_ILON, &s32BoatLon, nullptr, nullptr)) {
      POINT boat{s32BoatLon, s32BoatLat};
      T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
    }
    tag_position degrees{};
    nv_MeterToDegr(&cursor, &degrees);
    U32 u32Datum = 0;
    if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
      double dLat = degrees.lat;
      double dLon = degrees.lon;
      WGS84_2_Datum(degrees.lat, degrees.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
      degrees.lat = dLat;
      degrees.lon = dLon;
    }
    publishFloat(DBID_ICTD, static_cast<float>(degrees.lat), D_POSITION_LAT);
    publishFloat(DBID_ICND, static_cast<float>(degrees.lon), D_POSITION_LON);
  }
  publishBoolean(DBID_ICLV, bPosition ? TRUE : FALSE);
  publishFloat(DBID_ICDP, fDepth, D_DEPTH);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void vUpdateCursorDepthHorizScroll() {
  const S32 s32View = U_VIEW_eCurrentView();
  S32 x = 0;
  const bool bHasX = H_DATABASE_bFetchS32(DBID_ICPX, &x, nullptr, nullptr) != FALSE;
  bool bZoom = false;
  if (isZoomPairView(s32View)) {
    // In open water the zoom view has no zoomed strip to leave out.
    const S32 s32Strip =
        s_bFlasherICEOn.load() != FALSE ? static_cast<S32>(zoomWidths(s32View, 0, 799).r) : 0;
    bZoom = bHasX && x <= 796 - static_cast<S32>(zoomWidths(s32View, 0, 799).U) - s32Strip;
  } else if (s32View == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
    bZoom = U_VIEW_eCurrentSplit() == SPLIT_RIGHT_WINDOW;
  }
  S32 y = 0;
  if (H_DATABASE_bFetchS32(DBID_ICPY, &y, nullptr, nullptr) == FALSE) return;
  const WINDOW_LOCATION cw = T_N_HISTORY_sCursorWindow();
  const S32 s32Height = cw.s32ClipTop - cw.s32ClipBottom;
  // Before a view has set the cursor's pane it has no height to divide by.
  if (s32Height == 0) return;
  float fUpper = 0.0f;
  float fLower = 0.0f;
  bool bLock = false;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    const SONAR_WINDOW& w = SonarViewInfo.Window[bZoom ? 1 : 0];
    fUpper = w.fUpperDisplayedMetres;
    fLower = w.fLowerDisplayedMetres;
    bLock = bZoom && SonarViewInfo.bBottomLockZoom != FALSE;
  }
  const double dShare = static_cast<double>(y - cw.s32ClipBottom) / s32Height;
  // In the bottom lock the height above the bottom.
  const double dDepth = bLock ? dShare * (static_cast<double>(fLower) + fUpper) - fLower
                              : dShare * (static_cast<double>(fUpper) - fLower) + fLower;
  publishFloat(DBID_ICCD, static_cast<float>(dDepth), D_DEPTH);
}
