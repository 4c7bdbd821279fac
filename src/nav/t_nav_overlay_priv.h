// What the chart overlay takes from the AIS pool: the targets copied out
// (in a file of their own, since the pool's records and the chart library
// both name a BOOL).
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// The pool's size: the most targets one frame draws.
constexpr U32 AIS_TARGETS_MAX_FOR_OVERLAY = 150;

// One AIS target as the overlay draws it.
typedef struct {
  U32 u32MMSI;
  double dSog;        // knots
  double dLatitude;   // degrees
  double dLongitude;  // degrees
  double dCog;        // degrees
  U32 u32ShipType;
  char sCallSign[8];  // as received, not always ended by a zero
  double dTCPA;       // minutes
  BOOLEAN bCogValid;  // the course is valid
  U32 u32ReceiveLastTime;
  BOOLEAN bAlarmActive;
} T_NAV_OVERLAY_AIS_TARGET;

// Takes RES_AIS_DATA (the caller holds RES_NAV_DATA), copies at most nMax
// targets in pool order, releases it; the number copied. The lock is taken
// and released whether or not bCopy asks for the targets.
U32 T_NAV_OVERLAY_u32CollectAisTargets(T_NAV_OVERLAY_AIS_TARGET* pTargets, U32 nMax, BOOLEAN bCopy);
