// Puts AIS targets into the NMEA task's pool for the chart tests, which
// cannot include the pool's records beside the chart library (both name a
// BOOL).
#pragma once

#include "kernel/l_types.h"

struct CHART_TEST_TARGET {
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
void CHART_TEST_vSetAisTargets(const CHART_TEST_TARGET* pTargets, U32 nCount);
