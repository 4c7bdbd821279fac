// The chart's GPS error test: the boat's position and heading for each
// frame, and the receiver and fix messages after nine bad frames in a row.
// Apart from the view's drawing, since the navigation alarms' header names
// the AIS records' BOOL.
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "lang/lang.h"
#include "nav/t_chart.h"
#include "nav/t_nav_alarm.h"

namespace {

// The GPS error test's states.
typedef enum : U32 {
  GPS_STATE_NONE = 0,
  GPS_STATE_NO_RECEIVER = 1,
  GPS_STATE_NO_FIX = 2,
  GPS_STATE_FIX = 3,
} GPS_STATE;
// Bad frames in a row before a message: the counter must exceed this.
constexpr U8 kBadFrameLimit = 7;

// The test's state (view task only).
GPS_STATE s_GPSState = GPS_STATE_NONE;
U8 s_u8ErrorCnt = 0;

// One bad frame of the receiver or fix kind: counts, and raises the
// message after nine in a row. Only a good frame resets the counter.
void badFrame(GPS_STATE eKind, const char* const* pTable) {
  if (s_GPSState == eKind) return;
  if (s_u8ErrorCnt > kBadFrameLimit) {
    T_NAV_vSetNavUIError(pTable);
    s_GPSState = eKind;
  } else {
    ++s_u8ErrorCnt;
  }
}

}  // namespace

// --- the GPS error test ------------------------------------------------------------

BOOLEAN T_CHART_bCheckErrorConditions(S32* pnBoatLat, S32* pnBoatLon, float* pfBoatHeading) {
  U32 u32Fix = 0;
  BOOLEAN bFixValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_IPFI, &u32Fix, &bFixValid, nullptr)) {
    badFrame(GPS_STATE_NO_RECEIVER, No_GPS_Receiver_Connected);
    return FALSE;
  }
  BOOLEAN bLatValid = FALSE;
  BOOLEAN bLonValid = FALSE;
  BOOLEAN bHdgValid = FALSE;
  const BOOLEAN bLat = H_DATABASE_bFetchS32(DBID_ILAT, pnBoatLat, &bLatValid, nullptr);
  const BOOLEAN bLon = H_DATABASE_bFetchS32(DBID_ILON, pnBoatLon, &bLonValid, nullptr);
  if (bLat && bLon) H_DATABASE_bFetchFloat(DBID_IHDG, pfBoatHeading, &bHdgValid, nullptr);
  if (!bFixValid) {
    badFrame(GPS_STATE_NO_RECEIVER, No_GPS_Receiver_Connected);
  } else if (u32Fix != 0 && bLatValid && bLonValid && bHdgValid) {
    if (s_GPSState != GPS_STATE_FIX) {
      T_NAV_vClearNavUIError();
      s_GPSState = GPS_STATE_FIX;
    }
    s_u8ErrorCnt = 0;
  } else {
    badFrame(GPS_STATE_NO_FIX, No_GPS_Position_Fix);
  }
  return TRUE;
}

BOOLEAN T_CHART_bGPSNoFix(void) {
  U32 u32Fix = 0;
  BOOLEAN bFix = FALSE;
  BOOLEAN bLat = FALSE;
  BOOLEAN bLon = FALSE;
  BOOLEAN bHdg = FALSE;
  S32 s = 0;
  float f = 0.0f;
  H_DATABASE_bFetchU32(DBID_IPFI, &u32Fix, &bFix, nullptr);
  H_DATABASE_bFetchS32(DBID_ILAT, &s, &bLat, nullptr);
  H_DATABASE_bFetchS32(DBID_ILON, &s, &bLon, nullptr);
  H_DATABASE_bFetchFloat(DBID_IHDG, &f, &bHdg, nullptr);
  if (!bFix) return FALSE;
  return u32Fix == 0 || !bLat || !bLon || !bHdg ? TRUE : FALSE;
}

void T_CHART_vResetGpsStateForTest(void) {
  s_GPSState = GPS_STATE_NONE;
  s_u8ErrorCnt = 0;
}
