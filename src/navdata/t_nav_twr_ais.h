// The store's look-up of AIS targets, kept apart from navdata/t_nav_twr.h:
// the AIS records and the chart primitive library both name a BOOL.
#pragma once

#include "navdata/t_nav_twr.h"
#include "nmea/ais/ais_types.h"

// The nearest AIS target with a position within fMaxDistNM nautical miles
// of the point (any distance when 0 or less), while "SAIS" is on. The
// caller holds RES_AIS_DATA.
BOOLEAN T_NAV_bFindNearbyAisTarget(const POINT* pPoint, float fMaxDistNM, ais_DeviceInfo** ppAisInfo);
