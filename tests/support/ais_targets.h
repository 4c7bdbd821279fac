// Puts AIS targets into the NMEA task's pool for the chart tests and
// benchmarks, which cannot include the pool's records beside the chart
// library (both name a BOOL).
#pragma once

#include "kernel/l_types.h"

struct AIS_TEST_TARGET {
  U32 u32MMSI;
  double dLat, dLon;  // degrees
  double dSog, dCog;  // knots, degrees
  U32 u32ShipType;
  double dTCPA;  // minutes
  bool bCogValid;
  bool bAlarm;
  S32 s32ReceiveTime;  // "IDTM" of its last message
};

// Empties the pool and fills it with the targets in order.
void AIS_TEST_vSetTargets(const AIS_TEST_TARGET* pTargets, U32 nCount);

// Sets what AIS_TEST_vSetTargets leaves out of target nIndex: its name
// (valid when given), whether its position and speed are valid.
void AIS_TEST_vSetDetails(U32 nIndex, const char* zName, bool bPositionValid, bool bSpeedValid);
// The navigation task's time-out scan as its update runs it: under
// RES_NAV_EDIT and then RES_AIS_DATA, each target checked against "IDTM"
// (a removed one's place looked at again). The number of targets removed.
U32 AIS_TEST_u32TimeOutScan();
