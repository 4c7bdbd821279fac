// The navigation task's one-second update: the point-of-sale boat
// simulator, the current track and its log, the readouts of the leg being
// navigated, the conditions of the navigation alarms, the AIS targets'
// alarms and ageing, and the cursor's distance and bearing.
//
// Runs in the navigation task's thread. Everything it computes is
// published in the settings database at P_NORMAL without time-out.
#include <cmath>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/lsvc.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_alarm_ais.h"
#include "nav/t_nav_task.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "nmea/t_nmea_ais.h"
#include "ui/u_keyboard.h"

using namespace nav_task;

namespace {

// --- constants -------------------------------------------------------------------

constexpr double kDegToRad = 0.017453292519943295;
constexpr S32 kMaxTimeToGo = 359939;  // 99 h 58 min 59 s

// One step of the simulator's course: the boat accelerates (or slows) towards
// the speed limit while it steers for the aim point, given relative to the
// start position. A step may also carry waypoints (relative points ended by
// a coordinate 0x7FFFFFFF) that join the current route when it is reached.
struct SIMULATION_STEP {
  float fAcceleration;         // m/s^2
  float fSpeedLimit;           // m/s
  POINT ptAimpoint;            // mercator metres from the start
  const POINT* pWaypointList;  // or null
};

constexpr SIMULATION_STEP s_BoatSimulatorAimPoints[29] = {
    {0.1f, 2.5f, {381, -172}, nullptr},   {-0.05f, 2.0f, {573, -212}, nullptr},
    {0.1f, 2.5f, {1221, -504}, nullptr},  {-0.1f, 2.0f, {1933, -788}, nullptr},
    {0.1f, 2.5f, {2093, -780}, nullptr},  {0.2f, 5.0f, {2277, -548}, nullptr},
    {-0.1f, 1.5f, {2285, -364}, nullptr}, {0.2f, 2.0f, {2485, -664}, nullptr},
    {-0.1f, 1.0f, {2515, -634}, nullptr}, {0.1f, 2.0f, {2315, -334}, nullptr},
    {0.1f, 4.0f, {2345, -304}, nullptr},  {0.1f, 4.0f, {2545, -604}, nullptr},
    {-0.1f, 2.0f, {2575, -574}, nullptr}, {0.2f, 4.0f, {2375, -274}, nullptr},
    {-0.1f, 1.0f, {2405, -244}, nullptr}, {0.1f, 2.0f, {2605, -544}, nullptr},
    {0.1f, 4.0f, {2635, -514}, nullptr},  {-0.2f, 2.0f, {2435, -214}, nullptr},
    {0.1f, 4.0f, {2465, -184}, nullptr},  {-0.2f, 2.0f, {2665, -484}, nullptr},
    {0.2f, 5.0f, {2430, -851}, nullptr},  {-0.2f, 2.0f, {2322, -851}, nullptr},
    {0.2f, 4.0f, {1986, -679}, nullptr},  {-0.2f, 2.0f, {1134, -303}, nullptr},
    {0.2f, 2.5f, {646, 25}, nullptr},     {-0.1f, 2.0f, {426, 26}, nullptr},
    {0.1f, 3.0f, {162, 249}, nullptr},    {-0.1f, 2.0f, {42, 209}, nullptr},
    {0.1f, 2.5f, {-174, 113}, nullptr},
};
constexpr U32 kSimulatorSteps = sizeof s_BoatSimulatorAimPoints / sizeof s_BoatSimulatorAimPoints[0];

// The simulated boat.
struct BOAT_DESCRIPTOR {
  double fHeadingDegrees;                       // [0, 360), clockwise from north
  float fSpeedMetresPerSecond;                  // m/s
  float fSpeedLimitMetresPerSecond;             // the speed aimed at
  float fTurnGain;                              //
  float fRudderAngle;                           // [-20, 20]
  float fAccelerationMetresPerSecondPerSecond;  // negative to slow down
  struct {
    double dX;  // mercator metres, east
    double dY;  // mercator metres, north
  } CurrentPositionDoubleMM;
};

// --- state (the navigation task's thread) -----------------------------------------------

U32 s_nTrackTickCounter = 0;           // seconds since the last track point
BOOLEAN s_bAddPowerOnGapPoint = TRUE;  // the next point starts a segment
U8 s_u8TrackingMemoryWarningTime = 0;  // recordings the warning has been shown
POINT ptPrevBoatMM{};                  // the boat at the previous update
BOAT_DESCRIPTOR s_BoatDescriptor{};
POINT s_ptSimulationStartPoint{};
POINT s_ptAbsoluteAimPoint{};
U32 s_u32IndexInAimpointList = 0;
TICKS s_TimeStamp = 0;
TICKS (*s_pfnSimulatorClock)(void) = nullptr;  // a test's clock, or the kernel's

// --- small helpers ---------------------------------------------------------------------

BOOLEAN s_bFetchValid(FOURCHARID id, DB_DATA_TYPE* pValue) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetch(id, pValue, &bValid, nullptr) && bValid ? TRUE : FALSE;
}

S32 s_s32WrapX(S64 s64X) {
  if (s64X > T_NAV_MERCATOR_MAX_X) return static_cast<S32>(s64X - NV_CIRCUMFERENCE_X);
  if (s64X < -T_NAV_MERCATOR_MAX_X) return static_cast<S32>(s64X + NV_CIRCUMFERENCE_X);
  return static_cast<S32>(s64X);
}

double s_dBearing(const POINT& from, const POINT& to) {
  DOUBLE d = 0.0;
  nv_RouteAngle(&from, &to, &d);
  return d;
}

// The rhumb distance in metres along a bearing already known.
double s_dDistanceAlong(const POINT& from, const POINT& to, double dBearing) {
  tag_position a{}, b{};
  nv_MeterToDegr(&from, &a);
  nv_MeterToDegr(&to, &b);
  DOUBLE dNm = 0.0;
  nv_CalcDistance(&a, &b, dBearing, &dNm);
  return dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES);
}

void s_vPublishFloat(FOURCHARID id, double d, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(d), P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}
void s_vPublishS32(FOURCHARID id, S32 s, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingS32(id, s, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}
void s_vPublishU32(FOURCHARID id, U32 u, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingU32(id, u, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
}
void s_vPublishBoolean(FOURCHARID id, BOOLEAN b) {
  H_DATABASE_bUpdateEverythingBoolean(id, b, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// --- the track ------------------------------------------------------------------------

// Shows the track-memory warning the first time the track is nearly full,
// counts the recordings it is shown and takes it down after ten. The caller
// holds RES_NAV_DATA.
void s_vTrackMemoryWarning(S32 s32Interval) {
  const S64 s64Left = S64{s32Interval} * (S64{T_NAV_TRACK_MAX_POINTS} - s_CurrentTrack.sHeader.u16Count);
  if (s64Left >= 600) {
    s_bTrackingMemoryWarning.store(FALSE);
    return;
  }
  if (!s_bTrackingMemoryWarning.load()) {
    U_VIEW_bRegisterLayer(T_NAV_vTrackMemoryWarning, INFO_TRACKING_MEMORY_WARNING_LAYER, USED_BY_ALL, 0, 0,
                          TRUE, nullptr, nullptr, nullptr);
    U_KEYBOARD_bRegisterKeys(M_NAV, KEY_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
    s_bTrackingMemoryWarning.store(TRUE);
    s_bTrackingMemoryWarningDisplayed.store(TRUE);
    s_u8TrackingMemoryWarningTime = 0;
  }
  if (s_bTrackingMemoryWarningDisplayed.load()) {
    ++s_u8TrackingMemoryWarningTime;
    if (s_u8TrackingMemoryWarningTime > 10) s_vTakeDownTrackMemoryWarning();
  }
}

// Step 3 of the update: one track point every "SNTI" seconds once the boat
// has a fix and has moved more than "SNTD" from the last point.
void s_vRecordTrack(const POINT& ptBoat) {
  ++s_nTrackTickCounter;
  S32 s32Interval = 0;
  if (!H_DATABASE_bFetchS32(DBID_SNTI, &s32Interval, nullptr, nullptr) ||
      static_cast<S64>(s_nTrackTickCounter) < s32Interval) {
    return;
  }
  DB_DATA_TYPE fix{};
  if (!s_bFetchValid(DBID_IPFI, &fix) || fix.u32Val == 0) return;  // taken at the first fix

  // A chart frame holds the lock for a whole drawing: the point is dropped
  // rather than the update delayed. The track's count and last point are
  // read under the lock too: a menu action may clear the track meanwhile.
  const ERC erc = L_MUTEX_Lock(RES_NAV_DATA);
  if (erc != 0 && erc != -lsMUTEX_NESTED) {
    s_nTrackTickCounter = 0;
    return;
  }
  s_vTrackMemoryWarning(s32Interval);
  const TRACK_HEADER& h = s_CurrentTrack.sHeader;
  const POINT ptLast = h.u16Count > 0 ? h.ptLast : POINT{0, 0};
  const POINT ptOffset{s_s32WrapX(S64{ptLast.x} - ptBoat.x), static_cast<S32>(S64{ptLast.y} - ptBoat.y)};
  float fMinDistance = 5.0f;
  H_DATABASE_bFetchFloat(DBID_SNTD, &fMinDistance, nullptr, nullptr);
  const double dMetres = dConvertFromInternal(fMinDistance, D_DISTANCE, U_METRES);
  const S32 s32Threshold = static_cast<S32>(std::lrint(dMetres * U_NAV_u16ScalingMMPerKm(ptBoat.y)) / 1024);
  if (U_NAV_bDistanceLessThanOrEqual(ptOffset, s32Threshold)) {
    L_MUTEX_Unlock(RES_NAV_DATA);
    return;
  }
  const BOOLEAN bGap = s_bAddPowerOnGapPoint;
  s_bAddPowerOnGapPoint = FALSE;
  const U16 u16Depth = s_u16DepthCm();
  if (s_bTrackEnable.load()) {
    const BOOLEAN bLog = s_u32FetchU32(DBID_CCST, 0) == STATE_NORMAL_RUN ? TRUE : FALSE;
    T_NAV_vRecordTrackPoint(&s_CurrentTrack, ptBoat, u16Depth, bGap, bLog);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  s_nTrackTickCounter = 0;
}

// --- the readouts ------------------------------------------------------------------------

// The conditions the alarms are given.
struct CONDITIONS {
  BOOLEAN bOffCourse;
  BOOLEAN bPastWaypoint;
  BOOLEAN bArrival;
};

// Seconds to go at a closing speed, or -1 when the boat is not closing or
// the time does not fit the readout (a quotient beyond the integers, or not
// a number, never reaches the rounding).
S32 s_s32TimeToGo(double dDistance, double dClosing) {
  if (!(dClosing > 0.0)) return -1;
  const double dSeconds = dDistance / dClosing;
  if (!std::isfinite(dSeconds) || dSeconds >= kMaxTimeToGo + 0.5) return -1;
  return static_cast<S32>(std::lrint(dSeconds));
}

// Step 6 of the update, when navigating: publishes the readouts of the leg
// and decides the conditions. FALSE when the boat is not navigating.
BOOLEAN s_bNavigationReadouts(const POINT& B, CONDITIONS* pC) {
  U32 u32Inip = 0, u32Dest = 0;
  float fOffCourse = 0.0f, fArrival = 0.0f, fTrack = 0.0f, fSog = 0.0f, fHeading = 0.0f;
  BOOLEAN bSogValid = FALSE, bHdgValid = FALSE, bContinuous = FALSE, bReached = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_INIP, &u32Inip, nullptr, nullptr) || u32Inip == 0 ||
      !H_DATABASE_bFetchFloat(DBID_SNAO, &fOffCourse, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_SNAA, &fArrival, nullptr, nullptr) ||
      !H_DATABASE_bFetchU32(DBID_IDWP, &u32Dest, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ITRK, &fTrack, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_ISOG, &fSog, &bSogValid, nullptr) || !bSogValid ||
      !H_DATABASE_bFetchFloat(DBID_IHDG, &fHeading, &bHdgValid, nullptr) || !bHdgValid ||
      !H_DATABASE_bFetchBoolean(DBID_SNCM, &bContinuous, nullptr, nullptr) ||
      !H_DATABASE_bFetchBoolean(DBID_CCNC, &bReached, nullptr, nullptr)) {
    return FALSE;
  }
  H_DATABASE_bFetchFloat(DBID_IHDC, &fHeading, nullptr, nullptr);
  const double H = fHeading, ITRK = fTrack, ISOG = fSog, SNAO = fOffCourse;

  // The legs as they stand now (the menu task may change the route).
  U16 anLeg[T_NAV_MAX_ROUTE_POINTS];
  U32 u32Count = 0;
  POINT aptLeg[T_NAV_MAX_ROUTE_POINTS];
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    u32Count = s_CurrentRoute.nCount <= T_NAV_MAX_ROUTE_POINTS ? s_CurrentRoute.nCount : 0;
    for (U32 i = 0; i < u32Count; ++i) {
      anLeg[i] = s_CurrentRoute.anWaypoint[i];
      aptLeg[i] = POINT{0, 0};
      if (anLeg[i] < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointPoint(anLeg[i], &aptLeg[i]);
    }
  }
  auto entry = [&](U32 i) -> U16 { return i < u32Count ? anLeg[i] : U16{T_NAV_NO_ID}; };

  POINT W{0, 0};
  if (u32Dest < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointPoint(u32Dest, &W);
  const double BRG = s_dBearing(B, W);
  s_vPublishFloat(DBID_IBRG, BRG, D_HEADING);
  const double DTG = s_dDistanceAlong(B, W, BRG);
  s_vPublishFloat(DBID_IDTG, DTG, D_DISTANCE);
  const double A = std::fmod(ITRK - BRG + 360.0, 360.0);
  const double XTE = std::sin(A * kDegToRad) * DTG;
  s_vPublishFloat(DBID_IXTE, XTE, D_DISTANCE);
  const double DCV = std::cos(std::fmod(H - BRG + 360.0, 360.0) * kDegToRad) * ISOG;
  s_vPublishFloat(DBID_IDCV, DCV, D_SPEED);
  const S32 TTG = s_s32TimeToGo(DTG, DCV);
  s_vPublishS32(DBID_ITTG, TTG, D_TIME);

  BOOLEAN bArrival = fArrival > DTG ? TRUE : FALSE;
  BOOLEAN bPast = A >= 90.0 && A <= 270.0 ? TRUE : FALSE;
  const bool bLastContinuous = bContinuous && u32Count > 0 && u32Inip == u32Count - 1;
  if (bLastContinuous) {
    // The last leg is kept: passing its waypoint latches "CCNC" and raises
    // no alarm.
    bReached = bReached || bArrival || bPast ? TRUE : FALSE;
    bArrival = FALSE;
    bPast = FALSE;
  } else {
    s_vPublishBoolean(DBID_IACE, bArrival);
    s_vPublishBoolean(DBID_IPPD, bPast);
  }
  s_vPublishBoolean(DBID_CCNC, bReached);

  double DTF = DTG;
  for (U32 i = u32Inip; i + 1 < u32Count; ++i) {
    if (entry(i) == T_NAV_NO_ID || entry(i + 1) == T_NAV_NO_ID) continue;
    DTF += T_NAV_fDistanceBetweenPoints(&aptLeg[i], &aptLeg[i + 1]);
  }
  s_vPublishFloat(DBID_IDTF, DTF, D_DISTANCE);
  const S32 TTF = s_s32TimeToGo(DTF, DCV);
  s_vPublishS32(DBID_ITTF, TTF, D_TIME);

  if (entry(u32Inip - 1) != T_NAV_NO_ID) {
    s_vPublishFloat(DBID_ICMG, s_dBearing(aptLeg[u32Inip - 1], B), D_HEADING);
  }
  const double VMG = std::cos(std::fmod(H - ITRK + 360.0, 360.0) * kDegToRad) * ISOG;
  s_vPublishFloat(DBID_IVMG, VMG, D_SPEED);

  const POINT O = s_ptOWT;
  double D = 0.0;
  if (entry(u32Inip) != T_NAV_NO_ID) {
    const double dAngle = std::fmod(s_dBearing(O, aptLeg[u32Inip]) + 360.0 - s_dBearing(O, B), 360.0);
    D = std::cos(dAngle * kDegToRad) * T_NAV_fDistanceBetweenPoints(&O, &B);
  }
  U32 u32Now = 0;
  H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, nullptr, nullptr);
  const U32 T = u32Now - s_u32TimeOWT;
  if (s_u32NavStartTime.load() == 0) s_u32NavStartTime.store(u32Now);
  H_DATABASE_bUpdateValueS32(DBID_IETM, static_cast<S32>(u32Now - s_u32NavStartTime.load()), P_NORMAL);
  if (D > 5.0 && T > 5) {
    s_vPublishFloat(DBID_ISMG, D / T, D_SPEED);
  } else {
    H_DATABASE_vDeleteEntry(DBID_ISMG);
  }
  s_vPublishU32(DBID_IETA, TTG == -1 ? 0xFFFFFFFFu : u32Now + static_cast<U32>(TTG), D_DATETIME);
  s_vPublishU32(DBID_IETF, TTF == -1 ? 0xFFFFFFFFu : u32Now + static_cast<U32>(TTF), D_DATETIME);

  BOOLEAN bOff = FALSE;
  if (SNAO != 0.0) {
    if (XTE < -SNAO || XTE > SNAO) bOff = TRUE;
    if (bLastContinuous && A >= 90.0 && A <= 270.0 && DTG > SNAO) bOff = TRUE;
    U32 u32Origin = 0;
    if (!bOff && H_DATABASE_bFetchU32(DBID_IOWP, &u32Origin, nullptr, nullptr)) {
      // Short of the leg's origin and far from it.
      POINT P{0, 0};
      if (u32Origin < T_NAV_MAX_WAYPOINTS) T_NAV_vCopyWaypointPoint(u32Origin, &P);
      const double dToOrigin = s_dBearing(B, P);
      const double A2 = std::fmod(ITRK - dToOrigin + 360.0, 360.0);
      if ((A2 < 90.0 || A2 > 270.0) && s_dDistanceAlong(B, P, dToOrigin) > SNAO) bOff = TRUE;
    }
  }
  pC->bOffCourse = bOff;
  pC->bPastWaypoint = bPast;
  pC->bArrival = bArrival;
  return TRUE;
}

// Step 5: the boat has drifted farther than "CNDA" from the drift centre.
BOOLEAN s_bDrift(const POINT& B) {
  float fLimit = 0.0f;
  S32 s32Lat = 0, s32Lon = 0;
  if (!H_DATABASE_bFetchFloat(DBID_CNDA, &fLimit, nullptr, nullptr) || !(fLimit > 0.0f) ||
      !H_DATABASE_bFetchS32(DBID_IDLT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_IDLN, &s32Lon, nullptr, nullptr)) {
    return FALSE;
  }
  const POINT centre{s32Lon, s32Lat};
  return s_dDistanceAlong(B, centre, s_dBearing(B, centre)) > fLimit ? TRUE : FALSE;
}

// Step 8: every AIS target's alarm, and the ageing of targets no longer
// heard. The time-out tells the target list itself, which takes
// RES_NAV_EDIT and then RES_AIS_DATA: so the scan holds both, in that order.
void s_vScanAis() {
  BOOLEAN bAis = FALSE;
  if (!H_DATABASE_bFetchBoolean(DBID_SAIS, &bAis, nullptr, nullptr) || !bAis) return;
  L_MUTEX_Guard edit(RES_NAV_EDIT);
  L_MUTEX_Guard ais(RES_AIS_DATA);
  ais_DeviceInfo* pTarget = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &pTarget);) {
    // A removed target's place is taken by the next one: look at i again.
    if (T_NMEA_bAisCheckTimeout(pTarget, static_cast<UINT>(i))) continue;
    T_NAV_vUpdateAisAlarm(T_NMEA_bAisHasAlarm(pTarget), pTarget);
    ++i;
  }
}

// --- the simulator -------------------------------------------------------------------------

// Step 2 of the update in the point-of-sale state: the boat moves on by the
// time since its last step, steering for the aim point of its course.
void s_vSimulatorStep(POINT* pB) {
  float fSog = 0.0f, fHdg = 0.0f;
  U32 u32Now = 0;
  if (!H_DATABASE_bFetchFloat(DBID_ISOG, &fSog, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(DBID_IHDG, &fHdg, nullptr, nullptr) ||
      !H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, nullptr, nullptr)) {
    return;
  }
  BOAT_DESCRIPTOR& boat = s_BoatDescriptor;
  if (T_NAV_fDistanceBetweenPoints(pB, &s_ptAbsoluteAimPoint) < 15.0) {
    s_u32IndexInAimpointList =
        s_u32IndexInAimpointList + 1 >= kSimulatorSteps ? 0 : s_u32IndexInAimpointList + 1;
    const SIMULATION_STEP& step = s_BoatSimulatorAimPoints[s_u32IndexInAimpointList];
    boat.fAccelerationMetresPerSecondPerSecond = step.fAcceleration;
    boat.fSpeedLimitMetresPerSecond = step.fSpeedLimit;
    s_ptAbsoluteAimPoint =
        POINT{s_ptSimulationStartPoint.x + step.ptAimpoint.x, s_ptSimulationStartPoint.y + step.ptAimpoint.y};
    for (const POINT* p = step.pWaypointList; p != nullptr && p->x != 0x7FFFFFFF && p->y != 0x7FFFFFFF; ++p) {
      WAYPOINT wp{};
      wp.u8Status = T_NAV_SLOT_TEMPORARY;
      wp.pt = POINT{s_ptSimulationStartPoint.x + p->x, s_ptSimulationStartPoint.y + p->y};
      T_NAV_bWaypointToCurrentRoute(T_NAV_nAddWaypoint(&wp, FALSE));
    }
  }
  double E = s_dBearing(*pB, s_ptAbsoluteAimPoint) - boat.fHeadingDegrees;
  if (E > 180.0) E -= 360.0;
  if (E < -180.0) E += 360.0;
  if (boat.fSpeedMetresPerSecond == 0.0f) {
    boat.fRudderAngle = 0.0f;
  } else {
    const double dRudder = E / (boat.fSpeedMetresPerSecond * boat.fTurnGain);
    boat.fRudderAngle = static_cast<float>(dRudder < -20.0 ? -20.0 : dRudder > 20.0 ? 20.0 : dRudder);
  }
  TICKS elapsed = 0;
  if (s_pfnSimulatorClock == nullptr) {
    elapsed = L_TIMER_GetElapsed(&s_TimeStamp);
  } else {
    const TICKS now = s_pfnSimulatorClock();
    elapsed = now - s_TimeStamp;
    s_TimeStamp = now;
  }
  const double dt = elapsed * 0.001;
  const double dStep = boat.fSpeedMetresPerSecond * (1.0 / 1024.0) * dt *
                       U_NAV_u16ScalingMMPerKm(static_cast<S32>(std::lrint(boat.CurrentPositionDoubleMM.dY)));
  boat.CurrentPositionDoubleMM.dX += dStep * std::sin(boat.fHeadingDegrees * kDegToRad);
  boat.CurrentPositionDoubleMM.dY += dStep * std::cos(boat.fHeadingDegrees * kDegToRad);
  boat.fHeadingDegrees = static_cast<float>(std::fmod(
      boat.fHeadingDegrees + 360.0 + boat.fSpeedMetresPerSecond * boat.fTurnGain * boat.fRudderAngle, 360.0));
  if (s_bInIceMode.load()) {
    boat.fSpeedMetresPerSecond = 0.0f;
  } else {
    boat.fSpeedMetresPerSecond += static_cast<float>(dt * boat.fAccelerationMetresPerSecondPerSecond);
    if (boat.fAccelerationMetresPerSecondPerSecond > 0.0f) {
      if (boat.fSpeedMetresPerSecond > boat.fSpeedLimitMetresPerSecond)
        boat.fSpeedMetresPerSecond = boat.fSpeedLimitMetresPerSecond;
    } else if (boat.fSpeedMetresPerSecond < boat.fSpeedLimitMetresPerSecond) {
      boat.fSpeedMetresPerSecond = boat.fSpeedLimitMetresPerSecond;
    }
  }
  H_DATABASE_bUpdateValueFloat(DBID_ISOG, boat.fSpeedMetresPerSecond, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(DBID_IHDG, static_cast<float>(boat.fHeadingDegrees), P_NORMAL);
  BOOLEAN bSine = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_SINE, &bSine, nullptr, nullptr) && bSine) {
    H_DATABASE_bUpdateValueS32(DBID_IPMH, static_cast<S32>(boat.fHeadingDegrees * 10), P_NORMAL);
  }
  *pB = POINT{s_s32WrapX(std::lrint(boat.CurrentPositionDoubleMM.dX)),
              static_cast<S32>(std::lrint(boat.CurrentPositionDoubleMM.dY))};
  H_DATABASE_bUpdateValueS32(DBID_ILAT, pB->y, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_ILON, pB->x, P_NORMAL);

  tag_position wgs{};
  nv_MeterToDegr(pB, &wgs);
  H_DATABASE_bUpdateValueFloat(
      DBID_IMGV, static_cast<float>(dMagneticVariation(0.0, wgs.lat, wgs.lon, u32Now)), P_NORMAL);
  const tag_position shown = s_posInUserDatum(wgs);
  H_DATABASE_bUpdateValueFloat(DBID_ILTD, static_cast<float>(shown.lat), P_NORMAL);
  H_DATABASE_bUpdateValueFloat(DBID_ILND, static_cast<float>(shown.lon), P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_IDTM, u32Now + 1, P_NORMAL);

  const LAYER_ID eView = U_VIEW_eCurrentView();
  if (T_NAV_bIsMyChartView(UNKNOWN_VIEW) || eView == BIRDS_EYE_VIEW_PRIORITY ||
      eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
      (eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY &&
       U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW)) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  }
}

}  // namespace

// --- public ---------------------------------------------------------------------------------

void T_NAV_vRecordTrackPoint(TRACK* pTrack, POINT pt, U16 u16Depth, BOOLEAN bGap, BOOLEAN bLog) {
  constexpr U32 kRing = T_NAV_TRACK_DELTAS;
  const TRACK_HEADER& h = pTrack->sHeader;
  // The ring slot of the first new step: the one after the newest step, a
  // true modulo also for a track without steps.
  U32 S = (U32{h.u16FirstDelta} + h.u16Count + kRing - 1) % kRing;
  U_NAV_vAddTrackPoint(pTrack, pt, u16Depth, bGap);
  if (!bLog) return;
  U32 L = static_cast<U16>(U32{h.u16FirstDelta} + h.u16Count - 2);
  if (L == 0xFFFF) {
    T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack, static_cast<U16>(S), T_NAV_NO_ID, FALSE);
    return;
  }
  if (L > kRing - 1) L -= kRing;
  S32 nSlots = static_cast<S32>(L + 1 < S ? kRing + 1 - S + L : L + 1 - S);
  while (nSlots > 0) {
    const U32 i = S > kRing - 1 ? S - kRing : S;
    const BOOLEAN bGapEntry = U_NAV_bTrackDeltaIsGapPoint(pTrack, static_cast<U16>(i));
    T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack, static_cast<U16>(i), static_cast<U16>(L), bGapEntry);
    S = i + (bGapEntry ? 3 : 1);
    nSlots -= bGapEntry ? 3 : 1;
  }
}

void nav_task::s_vTakeDownTrackMemoryWarning() {
  U_VIEW_bUnRegisterLayer(INFO_TRACKING_MEMORY_WARNING_LAYER);
  s_bTrackingMemoryWarningDisplayed.store(FALSE);
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEY_EXIT);
}

void T_NAV_vHandleUpdateTimer(void) {
  s_vCountAction(&T_NAV_ACTIONS::u32UpdateTimer);
  struct DONE {
    ~DONE() { s_vCountAction(&T_NAV_ACTIONS::u32UpdateTimerDone); }
  } done;
  DB_DATA_TYPE lat{}, lon{};
  if (!s_bFetchValid(DBID_ILAT, &lat) || !s_bFetchValid(DBID_ILON, &lon) || lat.s32Val == 0 ||
      lon.s32Val == 0) {
    return;
  }
  POINT B{lon.s32Val, lat.s32Val};
  if (s_u32FetchU32(DBID_CCST, 0) == STATE_POINT_OF_SALE) s_vSimulatorStep(&B);
  s_vRecordTrack(B);

  U32 u32Inip = 0;
  if (H_DATABASE_bFetchU32(DBID_INIP, &u32Inip, nullptr, nullptr) && u32Inip != 0) {
    if (s_fDistTraveled.load() == -1.0f) {
      s_fDistTraveled.store(0.0f);
    } else {
      const float fSum =
          static_cast<float>(s_fDistTraveled.load() + T_NAV_fDistanceBetweenPoints(&ptPrevBoatMM, &B));
      s_fDistTraveled.store(fSum);
      H_DATABASE_bUpdateValueFloat(DBID_IDST, fSum, P_NORMAL);
    }
    ptPrevBoatMM = B;
  } else {
    s_fDistTraveled.store(-1.0f);
  }

  const BOOLEAN bDrift = s_bDrift(B);
  CONDITIONS c{FALSE, FALSE, FALSE};
  s_bNavigationReadouts(B, &c);
  T_NAV_vUpdateAlarms(c.bOffCourse, bDrift, c.bPastWaypoint, c.bArrival, T_NAV_vOnArrival);
  s_vScanAis();

  BOOLEAN bCursor = FALSE;
  S32 s32CursorLat = 0, s32CursorLon = 0;
  if (H_DATABASE_bFetchBoolean(DBID_ICAC, &bCursor, nullptr, nullptr) && bCursor &&
      H_DATABASE_bFetchS32(DBID_ICLT, &s32CursorLat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(DBID_ICLN, &s32CursorLon, nullptr, nullptr)) {
    POINT cursor{s32CursorLon, s32CursorLat};
    T_NAV_vUpdateCursorDistAndBearing(&B, &cursor);
  }
}

void T_NAV_vSetSimulatorClockForTest(TICKS (*pfnNow)(void)) {
  s_pfnSimulatorClock = pfnNow;
  s_TimeStamp = 0;
}

void T_NAV_vSetIceModeForTest(BOOLEAN bIce) { s_bInIceMode.store(bIce); }

void T_NAV_vStartSimulator(void) {
  s_vCountAction(&T_NAV_ACTIONS::u32SimulatorStart);
  U32 u32Now = 0;
  H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, nullptr, nullptr);
  tag_position start{34.325, -83.95833333333333};
  S32 s32X = 0, s32Y = 0;
  if (H_DATABASE_bFetchS32(DBID_SNLN, &s32X, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(DBID_SNLT, &s32Y, nullptr, nullptr)) {
    s_ptSimulationStartPoint = POINT{s32X, s32Y};
    nv_MeterToDegr(&s_ptSimulationStartPoint, &start);
  } else {
    nv_DegrToMeter(&start, &s_ptSimulationStartPoint);
  }
  s_BoatDescriptor = BOAT_DESCRIPTOR{};
  s_BoatDescriptor.fHeadingDegrees = 90.0;
  s_BoatDescriptor.fSpeedLimitMetresPerSecond = 2.5f;
  s_BoatDescriptor.fTurnGain = 0.2f;
  s_BoatDescriptor.fAccelerationMetresPerSecondPerSecond = 0.1f;
  s_BoatDescriptor.CurrentPositionDoubleMM.dX = s_ptSimulationStartPoint.x;
  s_BoatDescriptor.CurrentPositionDoubleMM.dY = s_ptSimulationStartPoint.y;
  s_ptAbsoluteAimPoint = POINT{s_ptSimulationStartPoint.x + 381, s_ptSimulationStartPoint.y - 172};
  s_u32IndexInAimpointList = 0;
  const tag_position shown = s_posInUserDatum(start);

  s_vPublishU32(DBID_IPFI, 2, D_UNKNOWN);
  constexpr U32 au32Satellites[9] = {0xA67B4804, 0xA60DBF07, 0xA6472B1C, 0xA873A618, 0xA51B1814,
                                     0x23911609, 0x9F9E8805, 0x2B0A02,   0xA89F3B08};
  constexpr FOURCHARID aSatelliteIds[9] = {DBID_ISA1, DBID_ISA2, DBID_ISA3, DBID_ISA4, DBID_ISA5,
                                           DBID_ISA6, DBID_ISA7, DBID_ISA8, DBID_ISA9};
  for (U32 i = 0; i < 9; ++i) s_vPublishU32(aSatelliteIds[i], au32Satellites[i], D_SAT_DATA);
  s_vPublishU32(DBID_IGSM, 3, D_UNKNOWN);
  s_vPublishFloat(DBID_IHDP, 1.0, D_FLOAT);
  s_vPublishFloat(DBID_IEPE, 5.3, D_DISTANCE);
  s_vPublishFloat(DBID_IALT, 330.0, D_DEPTH);
  s_vPublishS32(DBID_ILAT, s_ptSimulationStartPoint.y, D_POSITION_LAT_MM);
  s_vPublishS32(DBID_ILON, s_ptSimulationStartPoint.x, D_POSITION_LON_MM);
  s_vPublishU32(DBID_CGPS, 6, D_UNKNOWN);
  s_vPublishFloat(DBID_ILTD, shown.lat, D_POSITION_LAT);
  s_vPublishFloat(DBID_ILND, shown.lon, D_POSITION_LON);
  s_vPublishS32(DBID_ICLT, s_ptSimulationStartPoint.y, D_POSITION_LAT_MM);
  s_vPublishS32(DBID_ICLN, s_ptSimulationStartPoint.x, D_POSITION_LON_MM);
  s_vPublishFloat(DBID_ICTD, shown.lat, D_POSITION_LAT);
  s_vPublishFloat(DBID_ICND, shown.lon, D_POSITION_LON);
  s_vPublishFloat(DBID_IHDG, 0.0, D_HEADING);
  s_vPublishFloat(DBID_ISOG, 0.0, D_SPEED);
  s_vPublishFloat(DBID_IMGV, dMagneticVariation(0.0, start.lat, start.lon, u32Now), D_UNKNOWN);
  s_vPublishU32(DBID_IDTM, 1213461000, D_DATETIME);
}
