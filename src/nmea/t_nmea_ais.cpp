// The NMEA task's AIS target pool: access for the navigation task and the
// chart, the time-out of targets no longer heard, the closest approach of
// every target to the own boat and the collision-alarm test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "kernel/h_tick.h"
#include "core/u_convert.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "nav/navmath.h"
#include "nav/u_nav.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea_ais.h"

namespace {

// The pool: written by the NMEA task (decoding, closest approach), thinned
// and flagged by the navigation task, read by the chart; RES_AIS_DATA
// guards it all.
AISPOOL s_aAisDB;

constexpr double kMetresPerMinutePerKnot = 30.866666666666667;
// The same per 1024 ground metres, the scale of U_NAV_u16ScalingMMPerKm.
constexpr double kVelocityFactor = 0.030143229166666667;
constexpr float kStillSpeed = 0.25f;  // knots; at most this the own boat counts as still
// Knots; a speed over ground beyond this (the fastest boats have made about
// 275) is a broken reading, no speed: it would also overflow the integer
// velocity of the closest approach.
constexpr float kNoBoatSpeed = 300.0f;
constexpr U32 kTimeoutSeconds = 960;

// The own boat's heading: the heading sensor's when there is one.
bool s_bFetchHeading(float* pfHeading) {
  float f = 0;
  if (H_DATABASE_bFetchFloat(DBID_IHDC, &f, nullptr, nullptr)) {
    *pfHeading = f;
    return true;
  }
  return H_DATABASE_bFetchFloat(DBID_IHDG, pfHeading, nullptr, nullptr) != FALSE;
}

float s_fKnots(float fSpeed) { return static_cast<float>(dConvertFromInternal(fSpeed, D_SPEED, U_KNOTS)); }

// The own boat's speed over ground in knots; false without one, or with one
// no boat can have (not a number, or beyond any boat's either way).
bool s_bFetchOwnKnots(float* pfKnots) {
  float fSpeed = 0;
  if (!H_DATABASE_bFetchFloat(DBID_ISOG, &fSpeed, nullptr, nullptr)) return false;
  const float fKnots = s_fKnots(fSpeed);
  if (!(std::fabs(fKnots) <= kNoBoatSpeed)) return false;
  *pfKnots = fKnots;
  return true;
}

S32 s_s32Round(double d) { return static_cast<S32>(std::lround(std::fmod(d, 360.0))); }

POINT s_ptTarget(const aisTargetINFO& t) {
  const tag_position pos{t.Latitude, t.Longitude};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The rhumb distance in nautical miles between two mercator points, the
// unit of the CPA limit; a conversion that fails leaves its 0.
double s_dDistance(const POINT& ptOwn, const POINT& ptTarget) {
  tag_position own{}, target{};
  nv_MeterToDegr(&ptOwn, &own);
  nv_MeterToDegr(&ptTarget, &target);
  double dBearing = 0;
  nv_RouteAngle(&ptOwn, &ptTarget, &dBearing);
  double dDistance = 0;
  nv_CalcDistance(&own, &target, dBearing, &dDistance);
  return dDistance;
}

// A velocity component: the factor times the integer sine or cosine,
// truncated, then in whole mercator metres per minute.
S64 s_s64Component(float fFactor, S32 nTrig) {
  return static_cast<S64>(static_cast<double>(fFactor) * nTrig) >> 16;
}

}  // namespace

AISPOOL* T_NMEA_pAisPool() { return &s_aAisDB; }

void T_NMEA_vAisInitPool() { ais_InitStruct(&s_aAisDB); }

BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo) {
  if (nIndex < 0 || static_cast<U32>(nIndex) >= s_aAisDB.NumOfTargets) {
    return FALSE;
  }
  *ppAisInfo = &s_aAisDB.TargetStruct[nIndex];
  return TRUE;
}

U32 T_NMEA_u32GetAisNumOfTargets() { return s_aAisDB.NumOfTargets; }

int T_NMEA_s32GetAisIndex(ULONG nMMSI) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  for (UINT i = 0; i < s_aAisDB.NumOfTargets; ++i) {
    if (s_aAisDB.TargetStruct[i].aisInfo.MMSI == nMMSI) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, UINT index) {
  U32 u32Now = 0;
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, nullptr, nullptr)) {
    return FALSE;
  }
  // A receive time after "IDTM" (the clock stepped back) counts as long ago.
  if (H_TICK_u32ElapsedTime(static_cast<U32>(pAisInfo->ReceiveLastTime), u32Now) < kTimeoutSeconds) {
    return FALSE;
  }
  const ULONG nMMSI = pAisInfo->aisInfo.MMSI;
  ais_RemoveTarget(&s_aAisDB, index);
  T_NAV_vDeleteTargetListIndex(nMMSI, index);
  return TRUE;
}

void T_NMEA_vCalFuturePos(POINT* ptCurPointMM, double speed, double cog, double timeMin,
                          POINT* ptFuturePointMM) {
  const S32 nHeading = s_s32Round(cog);
  // Saturated: a distance beyond 32 bits would be undefined to convert.
  double dMetres = std::trunc(speed * kMetresPerMinutePerKnot * timeMin);
  if (!(std::fabs(dMetres) < 2147483647.0)) {
    dMetres = std::isnan(dMetres) ? 0 : std::copysign(2147483647.0, dMetres);
  }
  const S64 s64Scaled = static_cast<S64>(dMetres) * U_NAV_u16ScalingMMPerKm(ptCurPointMM->y) / 1024;
  const S64 s64X = ptCurPointMM->x + ((U_NAV_nIntSin(nHeading) * s64Scaled) >> 16);
  const S64 s64Y = ptCurPointMM->y + ((s64Scaled * U_NAV_nIntCos(nHeading)) >> 16);
  ptFuturePointMM->x = static_cast<S32>(std::clamp<S64>(s64X, INT32_MIN, INT32_MAX));
  ptFuturePointMM->y = static_cast<S32>(std::clamp<S64>(s64Y, INT32_MIN, INT32_MAX));
}

void T_NMEA_vAisCalculateCollisionValue() {
  float fKnots = 0, fHeading = 0;
  S32 s32Lat = 0, s32Lon = 0;
  if (!s_bFetchOwnKnots(&fKnots) || !s_bFetchHeading(&fHeading) ||
      !H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr)) {
    return;
  }
  const POINT ptOwn{s32Lon, s32Lat};
  const float fV0 = fKnots <= kStillSpeed
                        ? 0.0f
                        : static_cast<float>(fKnots * kVelocityFactor * U_NAV_u16ScalingMMPerKm(ptOwn.y));
  const S32 nH = s_s32Round(fHeading);
  for (UINT i = 0; i < AIS_MAX_TARGETS && s_aAisDB.TargetStruct[i].aisInfo.validTarget; ++i) {
    aisTargetINFO& t = s_aAisDB.TargetStruct[i].aisInfo;
    const POINT ptTarget = s_ptTarget(t);
    const float fVt = static_cast<float>(t.Sog * kVelocityFactor * U_NAV_u16ScalingMMPerKm(ptTarget.y));
    const S32 nC = s_s32Round(t.Cog);
    const S64 s64Dvy = s_s64Component(fVt, U_NAV_nIntCos(nC)) - s_s64Component(fV0, U_NAV_nIntCos(nH));
    const S64 s64Dvx = s_s64Component(fVt, U_NAV_nIntSin(nC)) - s_s64Component(fV0, U_NAV_nIntSin(nH));
    const double dB = static_cast<double>(s64Dvx) * s64Dvx + static_cast<double>(s64Dvy) * s64Dvy;
    double dT = 0;
    if (dB > 0.0001 && fV0 != 0.0f) {
      dT = (static_cast<double>(s64Dvy) * (S64{ptOwn.y} - ptTarget.y) +
            static_cast<double>(s64Dvx) * (S64{ptOwn.x} - ptTarget.x)) /
           dB;
    }
    if (!(dT > 0)) {
      // Parallel, still or moving apart: the closest approach is now.
      t.TCPA = 0;
      t.CPA = s_dDistance(ptOwn, ptTarget);
      continue;
    }
    t.TCPA = dT;
    POINT ptOwnNow = ptOwn, ptTargetNow = ptTarget;
    POINT ptOwnThen{}, ptTargetThen{};
    T_NMEA_vCalFuturePos(&ptOwnNow, fKnots, fHeading, dT, &ptOwnThen);
    T_NMEA_vCalFuturePos(&ptTargetNow, t.Sog, t.Cog, dT, &ptTargetThen);
    t.CPA = s_dDistance(ptOwnThen, ptTargetThen);
  }
}

BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo) {
  const aisTargetINFO& t = pAisInfo->aisInfo;
  POINT ptTarget = s_ptTarget(t);
  float fHeading = 0, fLimit = 0;
  const bool bHeading = s_bFetchHeading(&fHeading);
  const bool bLimit = H_DATABASE_bFetchFloat(DBID_SCPA, &fLimit, nullptr, nullptr) != FALSE;
  U32 u32TimeLimit = 0;
  const bool bTimeLimit = H_DATABASE_bFetchU32(DBID_STCP, &u32TimeLimit, nullptr, nullptr) != FALSE;
  S32 s32Lat = 0, s32Lon = 0;
  BOOLEAN bLatValid = FALSE, bLonValid = FALSE;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLatValid, nullptr) ||
      !H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLonValid, nullptr) || !bLatValid || !bLonValid || !bLimit) {
    return FALSE;
  }
  POINT ptOwn{s32Lon, s32Lat};
  const double dLimit = fLimit;
  const double d0 = s_dDistance(ptOwn, ptTarget);
  if (d0 > 0 && d0 <= dLimit) {
    return TRUE;
  }
  if (t.CPA > dLimit || t.TCPA <= 0 || !bTimeLimit) {
    return FALSE;
  }
  // The time limit is set in seconds; the closest approach counts minutes.
  const double dMinutes = u32TimeLimit / 60.0;
  if (t.TCPA <= dMinutes) {
    return TRUE;
  }
  float fKnots = 0;
  if (!bHeading || !s_bFetchOwnKnots(&fKnots)) {
    return FALSE;
  }
  POINT ptOwnThen{}, ptTargetThen{};
  T_NMEA_vCalFuturePos(&ptOwn, fKnots, fHeading, dMinutes, &ptOwnThen);
  T_NMEA_vCalFuturePos(&ptTarget, t.Sog, t.Cog, dMinutes, &ptTargetThen);
  const double d1 = s_dDistance(ptOwnThen, ptTargetThen);
  return (d1 > 0 && d1 <= dLimit) ? TRUE : FALSE;
}

void T_NMEA_vGetShipTypeStr(ULONG nShipType, U32 nLang, char* pShipTypeStr) {
  struct Range {
    ULONG nLow, nHigh;
    const LANGUAGE_TEXT_TABLE* pText;
  };
  static const Range s_aRanges[] = {
      {20, 29, &Wing_In_Ground},
      {30, 30, &Fishing},
      {31, 32, &Towing},
      {33, 33, &Dredger},
      {34, 34, &Dive_Vessel},
      {35, 35, &Millitary},
      {36, 36, &Sailing},
      {37, 37, &Passenger},
      {38, 39, &Reserved},
      {40, 49, &High_Speed_Craft},
      {50, 50, &Pilot_Vessel},
      {52, 52, &Tugs},
      {53, 53, &Port_Tenders},
      {54, 54, &Vessel_With_Antipollution},
      {55, 55, &Law_Enforcement},
      {56, 57, &Spare_For_Assignment},
      {58, 58, &Medical_Transport},
      {59, 59, &RR_Resolution_N18},
      {60, 69, &Passenger},
      {70, 79, &Cargo},
      {80, 89, &Tanker},
      {90, 99, &Unknown},
  };
  const LANGUAGE_TEXT_TABLE* pText = &Ship_Type_None;
  for (const Range& r : s_aRanges) {
    if (nShipType >= r.nLow && nShipType <= r.nHigh) {
      pText = r.pText;
      break;
    }
  }
  const U32 nLanguage = nLang < static_cast<U32>(NUMBER_OF_LANGUAGES) ? nLang : 0;
  U_WSTRING_vw_strncpy(pShipTypeStr, (*pText)[nLanguage], 0,
                       nLanguage >= static_cast<U32>(FIRST_WIDE_LANGUAGE) ? TRUE : FALSE);
}
