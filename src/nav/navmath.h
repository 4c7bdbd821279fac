// Navigation mathematics: positions in degrees and the system's internal
// coordinates, mercator metres, rhumb-line bearings and distances, and a few
// small helpers around them. Plain functions without state, lock or
// allocation, callable from any task at once; each that can fail returns
// NV_OK, a warning (a usable result) or an error code.
#pragma once

#include "graphics/g_types.h"  // POINT
#include "kernel/l_types.h"

typedef double FLOAT;  // 64-bit here too: ranges and bearings keep full precision

// The x scale of the projection, and one turn of x: 360 degrees of
// longitude at that scale, to the metre (40076594). Longitudes 180 and -180
// (x 20038297 and -20038297) are one meridian only when every wrap of x and
// of an east-west difference goes by this turn; a rounder figure puts a seam
// of metres into everything that crosses the 180-degree meridian.
constexpr DOUBLE NV_METRES_PER_DEGREE_LON = 111323.8715697006;
constexpr S32 NV_CIRCUMFERENCE_X = static_cast<S32>(360.0 * NV_METRES_PER_DEGREE_LON + 0.5);
static_assert(NV_CIRCUMFERENCE_X == 40076594);

// A position in degrees, north and east positive.
typedef struct tag_position {
  DOUBLE lat;  // latitude
  DOUBLE lon;  // longitude
} POSITION;

// A leg from a point: its length and its rhumb bearing.
typedef struct tag_polar {
  FLOAT Range;    // nautical miles
  FLOAT Bearing;  // degrees clockwise from north
} POLAR;

// A position in degrees, minutes and seconds, each part signed.
typedef struct {
  DOUBLE latDeg;  // latitude degrees
  DOUBLE latMin;  // latitude minutes
  DOUBLE latSec;  // latitude seconds
  DOUBLE lonDeg;  // longitude degrees
  DOUBLE lonMin;  // longitude minutes
  DOUBLE lonSec;  // longitude seconds
} NV_GEOGRAPHIC;

// A time to go.
typedef struct {
  S32 hours;   // whole hours
  S8 minutes;  // whole minutes
  S8 seconds;  // whole seconds
} NV_TIME_TO_GO;

// A range and bearing from one point to another.
typedef struct {
  DOUBLE range;    // nautical miles
  DOUBLE bearing;  // degrees
} NV_RANGE_BEARING;

// Result codes; a value with any of its top four bits set is usable.
constexpr U32 NV_OK = 0x80000000u;
constexpr U32 NV_ERR_LATITUDE = 0x2001;         // latitude beyond 80 degrees, y beyond its limit
constexpr U32 NV_ERR_LONGITUDE = 0x2002;        // longitude beyond 180 degrees, x beyond 20038300
constexpr U32 NV_ERR_POINT = 0x2003;            // a mercator point out of range
constexpr U32 NV_ERR_DISTANCE = 0x2004;         // a distance or range negative or beyond 21600
constexpr U32 NV_ERR_ANGLE = 0x2005;            // an angle beyond +-360 degrees, a bad sexagesimal
constexpr U32 NV_ERR_RATING = 0x2006;           // a fuel rating of (nearly) zero
constexpr U32 NV_WARN_SLOW = 0x10002001;        // speed too small
constexpr U32 NV_WARN_FAR = 0x10002002;         // distance beyond 21600: result still delivered
constexpr U32 NV_WARN_SAME_POINT = 0x10002007;  // the two points coincide

// Every input that is not a finite number fails the range check it meets,
// with that check's code (the conversions to whole metres would otherwise
// be undefined).

// --- degrees and mercator metres ---------------------------------------------

// Degrees to mercator metres: y from the latitude on the ellipsoid, x from
// the longitude, each rounded to the nearest metre (ties to even), x kept
// within +-20038300. A latitude beyond +-80 gives NV_ERR_LATITUDE with y 0
// and x untouched; a longitude beyond +-180 NV_ERR_LONGITUDE with x 0 and y
// projected. Latitudes between about 79.9 and 80 convert here but not back.
U32 nv_DegrToMeter(const tag_position* pos, POINT* pt);

// Mercator metres to degrees: y beyond +-15433198 gives NV_ERR_LATITUDE with
// lat 0 (lon untouched); x beyond +-20038300 NV_ERR_LONGITUDE with lon 0.
U32 nv_MeterToDegr(const POINT* pt, tag_position* pos);

// Mercator metres to degrees and whole minutes' fractions (seconds 0); the
// code of nv_MeterToDegr, g untouched on its failure.
U32 nv_MetersToGeographic(const POINT* pt, NV_GEOGRAPHIC* g);

// Degrees, minutes and seconds to mercator metres (output first): minutes
// or seconds of 60 or more give NV_ERR_LATITUDE or NV_ERR_LONGITUDE;
// otherwise the code of nv_DegrToMeter.
U32 nv_GeographicToMeters(POINT* pt, const NV_GEOGRAPHIC* g);

// Whole degrees, minutes and seconds to decimal degrees, negative when any
// part is: |deg| <= 360 (360 only alone), |min|, |sec| <= 59, else out 0 and
// NV_ERR_ANGLE.
U32 nv_SessToDecm(int deg, int min, int sec, DOUBLE* out);

// --- bearing and distance -------------------------------------------------

// Rhumb bearing from one mercator point to another in [0, 360), clockwise
// from north, the shorter way round in longitude. NV_ERR_POINT (angle 0)
// for a point beyond y +-15433199 or x +-20038300; NV_WARN_SAME_POINT
// (angle 0) when the points coincide.
U32 nv_RouteAngle(const POINT* from, const POINT* to, DOUBLE* angle);

// The bearing between two positions in degrees: both converted with
// nv_DegrToMeter (its first failure returned, angle 0), then nv_RouteAngle.
U32 nv_GeoRouteAngle(const tag_position* from, const tag_position* to, DOUBLE* angle);

// Rhumb-line distance in nautical miles (minutes of latitude) between two
// positions along the given course (as nv_RouteAngle gives it): from the
// latitude difference, or within 5 degrees of east and west from the
// longitude difference. NV_ERR_LATITUDE, NV_ERR_LONGITUDE or NV_ERR_ANGLE
// (beyond +-360) with distance 0.
U32 nv_CalcDistance(const tag_position* from, const tag_position* to, DOUBLE course, DOUBLE* distance);

// Range and bearing between two mercator points, the bearing corrected by
// a variation (|variation| <= 360, else NV_ERR_ANGLE, out untouched). The
// failure of nv_RouteAngle or nv_MeterToDegr, else the code of the second
// conversion.
U32 nv_CalcRngBrg(const POINT* from, const POINT* to, DOUBLE variation, NV_RANGE_BEARING* out);

// --- positions derived from others --------------------------------------------

// The point reached from origin by sailing polar.Range nautical miles on the
// rhumb bearing polar.Bearing (any bearing within +-360, reduced to
// [0, 360) first). Checks in order: origin y, origin x, bearing, range
// (0-21600), then the origin's conversion; dest comes from nv_DegrToMeter,
// whose code is returned (NV_ERR_LATITUDE beyond 80 degrees).
U32 nv_PolarToGeographic(POINT origin, tag_polar polar, POINT* dest);

// The corners of a square of halfSide nautical miles (as degrees, the same
// in latitude and longitude) around centre: south-west in corner1,
// north-east in corner2 (only when corner1 succeeded). Checks as
// nv_PolarToGeographic; the last code.
U32 nv_CenteredSquare(POINT centre, DOUBLE halfSide, POINT* corner1, POINT* corner2);

// The mid-point of two positions, across the 180-degree meridian when that
// is the nearer way. NV_ERR_LATITUDE, NV_ERR_LONGITUDE with mid untouched.
U32 nv_MiddlePosition(const tag_position* a, const tag_position* b, tag_position* mid);

// The same for mercator points; the first failing code, else the last.
U32 nv_MiddleMMPosition(const POINT* a, const POINT* b, POINT* mid);

// --- angles -------------------------------------------------------------------

// An angle brought into [0, 360).
DOUBLE nv_RoundTo360(DOUBLE a);
// An angle brought into [-180, 180].
DOUBLE nv_Coangle(DOUBLE a);
// Magnetic heading of a true one, and true of a magnetic one, in [0, 360).
DOUBLE nv_MagHead(DOUBLE trueHeading, DOUBLE variation);
DOUBLE nv_TrueHead(DOUBLE magneticHeading, DOUBLE variation);
// A mercator x brought into [0, 40076594], one turn of x.
S32 nv_AllAround(S32 x);

// --- time, fuel and units ---------------------------------------------------

// The time to sail a distance (nautical miles) at a speed (knots): out is
// zeroed first; NV_WARN_SLOW below 0.1 knots, NV_ERR_DISTANCE for a negative
// distance, NV_WARN_FAR beyond 21600 with the time delivered. Hours
// saturate at the largest S32; seconds do not carry into hours.
U32 nv_CalcTimeToGo(const DOUBLE* distance, DOUBLE speed, NV_TIME_TO_GO* out);

// A diesel engine's consumption over a distance at a speed for a rating.
U32 nv_DieselConsumption(DOUBLE distance, DOUBLE speed, DOUBLE rating, DOUBLE* out);

// The nearest whole binary logarithm of x (0 below 1). Always NV_OK.
U32 nv_ExpOfTwo(S32 x, S32* out);

// The distance correction of a latitude: KlatTable's entry of the nearest
// whole degree; beyond +-80 out 0 and NV_ERR_LATITUDE.
U32 nv_DistCorrection(DOUBLE lat, DOUBLE* out);
extern const DOUBLE KlatTable[88];  // entry i for latitude i degrees

// Unit factors: x times the factor of the flag's direction.
DOUBLE nv_FeetMeters(DOUBLE x, S32 flag);
DOUBLE nv_FathomsMeters(DOUBLE x, S32 flag);
DOUBLE nv_NMilesKilometers(DOUBLE x, S32 flag);
DOUBLE nv_NMilesTMiles(DOUBLE x, S32 flag);
DOUBLE nv_LitersGallons(DOUBLE x, S32 flag);

// --- apparent wind --------------------------------------------------------------

// The true wind (angle relative to the bow, speed) composed with the wind
// of the boat's own motion: apparent speed, angle relative to the bow in
// whole degrees (-180, 180] (the composed vector's full arctangent,
// truncated toward zero) and direction. Always NV_OK.
U32 nv_CalcAppWind(DOUBLE trueAngle, DOUBLE trueSpeed, DOUBLE heading, DOUBLE boatSpeed, DOUBLE* appSpeed,
                   DOUBLE* appAngle, DOUBLE* appDirection);

// --- string -------------------------------------------------------------------------

// Copies src with its terminating zero into dst; returns dst.
char* ut_strcpy(char* dst, const char* src);
