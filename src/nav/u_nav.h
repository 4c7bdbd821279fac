// The track ring: a start point and a ring of small steps with a depth each,
// gaps marked by a marker pair. The navigation task records the current
// track with these; the data store rebuilds it from its log with them.
#pragma once

#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"

// Empties a track: count and first ring index 0, nothing else changes.
void U_NAV_vClearTrack(TRACK_HEADER* pTrackHeader);

// Appends a point (mercator metres) with its depth. A step longer than
// 32767 m in x or y is split into halves first; with bGapPoint a gap marker
// pair goes before every step written; the oldest point is dropped when the
// ring lacks room. ptLast and the bounding box follow every point. The
// caller holds the lock of the track (RES_NAV_DATA for the current track).
void U_NAV_vAddTrackPoint(TRACK* pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint);

// TRUE when ring entry nDeltaIndex and the next one hold a gap marker pair
// and both lie before the track's newest step.
BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK* pTrack, U16 nDeltaIndex);
