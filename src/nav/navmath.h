// Navigation mathematics: positions in degrees and the system's internal
// coordinates, mercator metres. Plain functions without state, callable from
// any task; each that can fail returns NV_OK or an error code.
#pragma once

#include "graphics/g_types.h"  // POINT
#include "kernel/l_types.h"

typedef double DOUBLE;

// A position in degrees, north and east positive.
typedef struct tag_position {
  DOUBLE lat;  // latitude
  DOUBLE lon;  // longitude
} POSITION;

// Result codes; a value with any of its top four bits set is usable.
constexpr U32 NV_OK = 0x80000000u;
constexpr U32 NV_ERR_LATITUDE = 0x2001;         // latitude beyond 80 degrees
constexpr U32 NV_ERR_LONGITUDE = 0x2002;        // longitude beyond 180 degrees
constexpr U32 NV_ERR_POINT = 0x2003;            // a mercator point out of range
constexpr U32 NV_ERR_ANGLE = 0x2005;            // an angle beyond +-360 degrees
constexpr U32 NV_WARN_SAME_POINT = 0x10002007;  // the two points coincide

// Degrees to mercator metres: y from the latitude on the ellipsoid, x from
// the longitude, each rounded to the nearest metre (ties to even), x kept
// within +-20038300. A latitude beyond +-80 gives NV_ERR_LATITUDE with y 0
// and x untouched; a longitude beyond +-180 NV_ERR_LONGITUDE with x 0.
U32 nv_DegrToMeter(const tag_position* pos, POINT* pt);

// Mercator metres to degrees: y beyond +-15433198 gives NV_ERR_LATITUDE with
// lat 0 (lon untouched); x beyond +-20038300 NV_ERR_LONGITUDE with lon 0.
U32 nv_MeterToDegr(const POINT* pt, tag_position* pos);

// Rhumb bearing from one mercator point to another in [0, 360), clockwise
// from north, the shorter way round in longitude. NV_ERR_POINT (angle 0)
// for a point beyond y +-15433199 or x +-20038300; NV_WARN_SAME_POINT
// (angle 0) when the points coincide.
U32 nv_RouteAngle(const POINT* from, const POINT* to, DOUBLE* angle);

// The bearing between two positions in degrees: both converted with
// nv_DegrToMeter (its first failure returned, angle 0), then nv_RouteAngle.
U32 nv_GeoRouteAngle(const tag_position* from, const tag_position* to, DOUBLE* angle);

// Rhumb-line distance in nautical miles between two positions along the
// given course (as nv_RouteAngle gives it): from the latitude difference,
// or within 5 degrees of east and west from the longitude difference.
// NV_ERR_LATITUDE, NV_ERR_LONGITUDE or NV_ERR_ANGLE (beyond +-360) with
// distance 0.
U32 nv_CalcDistance(const tag_position* from, const tag_position* to, DOUBLE course, DOUBLE* distance);

// The true wind (angle relative to the bow, speed) composed with the wind
// of the boat's own motion: apparent speed, angle relative to the bow in
// whole degrees (-180, 180] and direction. Always NV_OK.
U32 nv_CalcAppWind(DOUBLE trueAngle, DOUBLE trueSpeed, DOUBLE heading, DOUBLE boatSpeed, DOUBLE* appSpeed,
                   DOUBLE* appAngle, DOUBLE* appDirection);

// An angle brought into [0, 360).
DOUBLE nv_RoundTo360(DOUBLE a);
