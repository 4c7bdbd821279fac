// The navigation alarms' AIS collision alarm, kept apart from
// nav/t_nav_alarm.h: the AIS records and the chart primitive library both
// name a BOOL.
#pragma once

#include "nav/t_nav_alarm.h"
#include "nmea/ais/ais_types.h"

// For each AIS target once a second, RES_AIS_DATA held by the caller: raises
// its collision alarm when bAisAlarm comes, takes it down when it goes
// (unless the user dismissed it).
void T_NAV_vUpdateAisAlarm(BOOLEAN bAisAlarm, ais_DeviceInfo* pAisInfo);
