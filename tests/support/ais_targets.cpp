#include "support/ais_targets.h"

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea_ais.h"

void AIS_TEST_vSetTargets(const AIS_TEST_TARGET* pTargets, U32 nCount) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  AISPOOL* pPool = T_NMEA_pAisPool();
  *pPool = AISPOOL{};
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
  pPool->NumOfTargets = nCount < AIS_MAX_TARGETS ? nCount : AIS_MAX_TARGETS;
}
