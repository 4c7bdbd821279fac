// The target list's call that takes a pool entry (the pool's records name a
// BOOL of their own, so this lies apart from the screens' header).
#pragma once

#include "nmea/t_nmea_ais.h"

// Puts the chart cursor on the target (its copy taken under RES_AIS_DATA):
// "ICLT"/"ICLN", "ICHD", "ICTD"/"ICND" in the map datum, bearing and
// distance from the boat, a good click. A bad click without the boat's
// position and heading, or when the target's position is not valid (the
// cursor is made active first all the same).
void T_NAV_vCursorToAisPoint(ais_DeviceInfo* pAisInfo);
