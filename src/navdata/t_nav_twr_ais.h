// The store's look-up of AIS targets, kept apart from navdata/t_nav_twr.h
// so that the drawing code that includes that header need not see the AIS
// records.
#pragma once

#include "navdata/t_nav_twr.h"
#include "nmea/ais/ais_types.h"

// The nearest AIS target with a position within fMaxDistNM nautical miles
// of the point (any distance when 0 or less), while "SAIS" is on. The
// caller holds RES_AIS_DATA.
BOOLEAN T_NAV_bFindNearbyAisTarget(const POINT* pPoint, float fMaxDistNM, ais_DeviceInfo** ppAisInfo);
