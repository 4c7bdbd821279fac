// The AIS targets as the chart overlay draws them, copied out of the pool
// under its lock. This file sees the pool's records and never the chart
// library (both name a BOOL).
#include <cstring>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/t_nav_overlay_priv.h"
#include "nmea/t_nmea_ais.h"

U32 T_NAV_OVERLAY_u32CollectAisTargets(T_NAV_OVERLAY_AIS_TARGET* pTargets, U32 nMax, BOOLEAN bCopy) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  if (!bCopy || pTargets == nullptr) return 0;
  U32 n = 0;
  ais_DeviceInfo* p = nullptr;
  while (n < nMax && T_NMEA_bScanAisPoints(static_cast<S32>(n), &p)) {
    T_NAV_OVERLAY_AIS_TARGET& t = pTargets[n];
    const aisTargetINFO& a = p->aisInfo;
    t.u32MMSI = static_cast<U32>(a.MMSI);
    t.dSog = a.Sog;
    t.dLatitude = a.Latitude;
    t.dLongitude = a.Longitude;
    t.dCog = a.Cog;
    t.u32ShipType = a.ShipType;
    std::memcpy(t.sCallSign, a.CallSign, sizeof t.sCallSign);
    t.dTCPA = a.TCPA;
    t.bCogValid = a.validityFlag[COG_FLAG_INDEX] ? TRUE : FALSE;
    t.u32ReceiveLastTime = static_cast<U32>(p->ReceiveLastTime);
    t.bAlarmActive = p->bAisAlarmActive ? TRUE : FALSE;
    ++n;
  }
  return n;
}
