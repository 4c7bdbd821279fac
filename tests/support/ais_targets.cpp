/*
 * Lets tests set and inspect the NMEA task's AIS target pool directly, each function holding
 * RES_AIS_DATA for its whole body. AIS_TEST_vSetTargets rebuilds the pool, AIS_TEST_vSetDetails
 * adds to one target found through T_NMEA_bScanAisPoints, and AIS_TEST_u32TimeOutScan runs the
 * pool's own time-out check.
 */
#include "support/ais_targets.h"

#include <cstring>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea_ais.h"

void AIS_TEST_vSetTargets(const AIS_TEST_TARGET* pTargets, U32 nCount) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  AISPOOL* pPool = T_NMEA_pAisPool();
  *pPool = AISPOOL{};
  // Targets past AIS_MAX_TARGETS are ignored; the pool was reset just above, so slots beyond
  // nCount are empty.
  for (U32 i = 0; i < nCount && i < AIS_MAX_TARGETS; ++i) {
    ais_DeviceInfo& d = pPool->TargetStruct[i];
    const AIS_TEST_TARGET& t = pTargets[i];
    d.aisInfo.validTarget = 1;
    d.aisInfo.MMSI = t.u32MMSI;
    d.aisInfo.Latitude = t.dLat;
    d.aisInfo.Longitude = t.dLon;
    d.aisInfo.Sog = t.dSog;
    d.aisInfo.Cog = t.dCog;
    d.aisInfo.ShipType = static_cast<UCHAR>(t.u32ShipType);
    d.aisInfo.TCPA = t.dTCPA;
    d.aisInfo.validityFlag[COG_FLAG_INDEX] = t.bCogValid ? 1 : 0;
    d.ReceiveLastTime = t.s32ReceiveTime;
    d.bAisAlarmActive = t.bAlarm ? 1 : 0;
  }
  // Clamped the same way as the loop, so the count always matches the slots written.
  pPool->NumOfTargets = nCount < AIS_MAX_TARGETS ? nCount : AIS_MAX_TARGETS;
}

void AIS_TEST_vSetDetails(U32 nIndex, const char* zName, bool bPositionValid, bool bSpeedValid) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  ais_DeviceInfo* p = nullptr;
  // An index the scan does not reach leaves everything unchanged.
  if (!T_NMEA_bScanAisPoints(static_cast<S32>(nIndex), &p)) return;
  std::memset(p->aisInfo.Name, 0, sizeof p->aisInfo.Name);
  if (zName != nullptr)
    std::strncpy(reinterpret_cast<char*>(p->aisInfo.Name), zName, sizeof p->aisInfo.Name - 1);
  p->aisInfo.validityFlag[NAME_FLAG_INDEX] = zName != nullptr ? 1 : 0;
  p->aisInfo.validityFlag[SHIPPOS_FLAG_INDEX] = bPositionValid ? 1 : 0;
  p->aisInfo.validityFlag[SOG_FLAG_INDEX] = bSpeedValid ? 1 : 0;
}

U32 AIS_TEST_u32TimeOutScan() {
  // Same lock order as the navigation update.
  L_MUTEX_Guard edit(RES_NAV_EDIT);
  L_MUTEX_Guard ais(RES_AIS_DATA);
  U32 n = 0;
  ais_DeviceInfo* p = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p);) {
    // After a removal i is not advanced, because the scan is asked for that index again.
    if (T_NMEA_bAisCheckTimeout(p, static_cast<UINT>(i))) {
      ++n;
      continue;
    }
    ++i;
  }
  return n;
}
