// The speed and trip-log task: the paddle wheel's speed through water, the
// boat speed the readouts show, and the trip log kept across power cycles.
#pragma once

#include "graphics/g_types.h"
#include "instruments/t_info.h"
#include "kernel/l_types.h"

// Task entry (task 9, mailbox 11 published as "TSPD"); never returns.
void T_SPEED_vMain(void);
// One poll of the sensor, run each second by the task once the system runs.
void T_SPEED_vPollSensor(void);
// Menu action "Triplog Reset" (menu task): trip distance and time 0, then
// the good click. Never interleaves with a poll.
void T_SPEED_vResetTripLog(void);
// The trip-log readout box ("BTLX", view task): trip time across the top
// beside the trip mark, trip distance and average speed side by side below;
// nothing before the run's first speed ("ISPD" missing). Reads only the
// database.
void IBRF_vRenderTripLogInfoBox(BITMAP* pBitmap, POINT* pPosition, VIB_DIRECTION eDirection, U32 nLang);

// Test aid: the next poll after the first speed counts u32Millis as the
// time since the previous one instead of reading the clock.
void T_SPEED_vForceElapsed(U32 u32Millis);
