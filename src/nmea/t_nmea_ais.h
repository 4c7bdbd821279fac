// The NMEA task's AIS target pool: the vessels heard on the AIS receiver, at
// most 150 in MMSI order (nmea/ais/ais_types.h), with their closest approach
// to the own boat; access for the navigation task and the chart, the
// time-out of targets no longer heard and the collision-alarm test.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "nmea/ais/ais_types.h"

// RES_AIS_DATA guards the pool: every call below expects its caller to hold it, except T_NMEA_vAisInitPool,
// T_NMEA_s32GetAisIndex (which takes it) and T_NMEA_vGetShipTypeStr and
// T_NMEA_vCalFuturePos (which do not touch it). Where another lock is held
// with it, RES_NAV_EDIT and RES_NAV_DATA come first.

// The pool, for the parser's AIS entry (ais_DecodeVDM) and tests.
AISPOOL* T_NMEA_pAisPool();
// Empties the pool (the NMEA task's start).
void T_NMEA_vAisInitPool();
// TRUE and entry nIndex while 0 <= nIndex < count; the address is good
// while the lock is held and until the next insertion or removal.
BOOLEAN T_NMEA_bScanAisPoints(S32 nIndex, ais_DeviceInfo** ppAisInfo);
U32 T_NMEA_u32GetAisNumOfTargets();
// Index of the target with that MMSI, -1 when none.
int T_NMEA_s32GetAisIndex(ULONG nMMSI);
// Removes the target (entry index) when "IDTM" is 960 s or more past its
// receive time (a receive time after "IDTM" counts as long ago) and tells
// the target list: TRUE. The caller holds RES_NAV_EDIT before RES_AIS_DATA.
BOOLEAN T_NMEA_bAisCheckTimeout(ais_DeviceInfo* pAisInfo, UINT index);
// Recomputes CPA (nautical miles) and TCPA (minutes) of every target
// against the own boat ("ISOG", "IHDG" or "IHDC", "ILAT", "ILON"); nothing
// changes while one of them is missing.
void T_NMEA_vAisCalculateCollisionValue();
// TRUE when the target is within "SCPA" nautical miles now, or its closest
// approach lies within "SCPA" and "STCP" seconds, or it will be within
// "SCPA" after "STCP" seconds on both courses. FALSE without a valid own
// position.
BOOLEAN T_NMEA_bAisHasAlarm(ais_DeviceInfo* pAisInfo);
// The point reached from a mercator point after timeMin minutes at speed
// knots on course cog degrees (whole degrees, integer sine and cosine).
void T_NMEA_vCalFuturePos(POINT* ptCurPointMM, double speed, double cog, double timeMin,
                          POINT* ptFuturePointMM);
// The ship-type text in language nLang (" " for types without one).
void T_NMEA_vGetShipTypeStr(ULONG nShipType, U32 nLang, char* pShipTypeStr);
