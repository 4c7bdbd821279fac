// Navigation mathematics.
#include "nav/navmath.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace {

// The earth model, with the values the system has always used (several are
// shortened forms of familiar values and stay so: positions stored on units
// must convert the same).
constexpr double kEarthRadius = 6378388.0;
constexpr double kLatitudeReduction = 0.9932811555305968;
constexpr double kDegreesToRadians = 0.017453292519944003;
constexpr double kQuarterTurn = 1.570796327;
constexpr double kHalfCircumferenceX = 20038300.0;
constexpr double kLatitudeLimit = 80.0;
constexpr double kLongitudeLimit = 180.0;
constexpr double kDegreesPerMetreLon = 8.982799339438115e-06;
constexpr double kReciprocalRadius = 1.5677942451917318e-07;
constexpr double kLatitudeExpansion = 1.0067642927;
constexpr double kRadiansToDegrees = 57.29577951308;
constexpr double kHalfDegreesToRadians = 0.008726646259972002;
constexpr double kHalfTurn = 3.141592654;
constexpr double kFullTurn = 6.283185308;
// Equal to the double machine epsilon; the functions below use it as the threshold for "zero or
// less" and "positive" on angles, longitudes, speeds and ratings.
constexpr double kSmallest = 2.220446049250313e-16;
// The upper bound for a range or half side, in minutes of latitude, in s_u32CheckPointAndRange; in
// nv_CalcTimeToGo and nv_DieselConsumption a distance above it still gets a result, but the code
// returned is NV_WARN_FAR.
constexpr double kDistanceLimit = 21600.0;
constexpr double kMinutesToDegrees = 0.016666666666666666;
constexpr double kSecondsToDegrees = 0.0002777777777777778;
constexpr double kDegreesToQuadrants = 0.011111111111111112;
constexpr S32 kMaxY = 15433199;           // every function but nv_MeterToDegr
constexpr S32 kMaxYToDegrees = 15433198;  // nv_MeterToDegr
constexpr S32 kMaxX = 20038300;

// |v| <= limit, false for not-a-number.
bool s_bWithin(double v, double limit) { return std::fabs(v) <= limit; }

// A code of the success class (top four bits 8), and a usable one (any of
// the top four bits set).
bool s_bSuccess(U32 u32) { return (u32 & 0xF0000000u) == NV_OK; }
bool s_bUsable(U32 u32) { return (u32 & 0xF0000000u) != 0; }

// The rhumb distance in minutes of latitude along course theta (in range).
double s_dRhumbDistance(double dLat1, double dLon1, double dLat2, double dLon2, double dCourse) {
  // |course - 180| is 90 at due east and due west, so this holds for every course more than 5
  // degrees away from them. Example: latitude 10 to 11 on course 0 gives 60 / cos 0 = 60 minutes.
  if (std::fabs(std::fabs(dCourse - 180.0) - 90.0) > 5.0) {
    return std::fabs((dLat2 - dLat1) * 60.0 / std::cos(dCourse * kDegreesToRadians));
  }
  // Near east and west the cosine is too small: go by the longitude.
  double dLon = std::fmod(nv_RoundTo360(dLon2) - nv_RoundTo360(dLon1), 360.0);
  // The fmod of two values in [0, 360) lies in (-360, 360); folding it into [-180, 180] takes the
  // shorter way round. Example: 350 to 10 gives -340, then +20.
  if (dLon > 180.0) {
    dLon -= 360.0;
  } else if (dLon < -180.0) {
    dLon += 360.0;
  }
  // Longitude minutes times the cosine of the mean latitude, over the sine of the course. Example:
  // 1 degree of longitude on course 90 at latitude 60 gives 60 * 0.5 / 1 = 30 minutes.
  return std::fabs(dLon * 60.0 / std::sin(dCourse * kDegreesToRadians) *
                   std::cos((dLat1 + dLat2) * kHalfDegreesToRadians));
}

// The checks nv_PolarToGeographic and nv_CenteredSquare make of their point
// and distance, and the point in degrees.
U32 s_u32CheckPointAndRange(const POINT& pt, double dRange, tag_position* pPos) {
  // The checks run in this order and stop at the first failure; the negated range test also
  // rejects a NaN range.
  if (pt.y < -kMaxY || pt.y > kMaxY) return NV_ERR_LATITUDE;
  if (pt.x < -kMaxX || pt.x > kMaxX) return NV_ERR_LONGITUDE;
  if (!(dRange >= 0.0 && dRange <= kDistanceLimit)) return NV_ERR_DISTANCE;
  const U32 u32 = nv_MeterToDegr(&pt, pPos);
  // A warning from the conversion counts as success here, so callers only see NV_OK or an unusable
  // code.
  return s_bUsable(u32) ? NV_OK : u32;
}

// Degrees, minutes and seconds to degrees.
double s_dSexagesimal(double dDeg, double dMin, double dSec) {
  return dDeg + dMin * kMinutesToDegrees + dSec * kSecondsToDegrees;
}

// A value in degrees split into whole degrees and signed minutes.
void s_vSplitDegrees(double dValue, double* pDeg, double* pMin, double* pSec) {
  double dDeg = 0;
  // modf gives both parts the sign of the value, so -12.5 splits into -12 degrees and -30 minutes.
  double dMin = std::modf(dValue, &dDeg) * 60.0;
  // A fraction just below one can multiply out to exactly 60.0; it is carried into the degrees.
  if (dMin >= 60.0) {
    dMin = 0;
    dDeg += 1;
  } else if (dMin <= -60.0) {
    dMin = 0;
    dDeg -= 1;
  }
  *pDeg = dDeg;
  *pMin = dMin;
  *pSec = 0;
}

}  // namespace

// Indexed by whole degrees of latitude through nv_DistCorrection. Its ±80 limit keeps the index at
// 80 or less.
const DOUBLE KlatTable[88] = {
    1.0015, 1.0013, 1.0008, 0.9999, 0.9988, 0.9974, 0.9957, 0.9936, 0.9913, 0.9886, 0.9857, 0.9824, 0.9789,
    0.975,  0.9709, 0.9664, 0.9617, 0.9567, 0.9513, 0.9457, 0.9398, 0.9336, 0.9271, 0.9204, 0.9133, 0.906,
    0.8984, 0.8905, 0.8824, 0.8739, 0.8653, 0.8563, 0.8471, 0.8376, 0.8279, 0.8179, 0.8077, 0.7973, 0.7866,
    0.7756, 0.7644, 0.753,  0.7414, 0.7295, 0.7174, 0.7051, 0.6926, 0.6799, 0.6669, 0.6538, 0.6405, 0.6269,
    0.6132, 0.5993, 0.5852, 0.571,  0.5565, 0.542,  0.5272, 0.5123, 0.4972, 0.482,  0.4666, 0.4511, 0.4355,
    0.4197, 0.4038, 0.3878, 0.3716, 0.3554, 0.339,  0.3226, 0.306,  0.2894, 0.2726, 0.2558, 0.2389, 0.222,
    0.2049, 0.1878, 0.1707, 0.1535, 0.1362, 0.1189, 0.1016, 0.0842, 0.0668, 0.0493,
};

U32 nv_DegrToMeter(const tag_position* pos, POINT* pt) {
  // The latitude is checked first; on failure only y is zeroed and x keeps whatever it held.
  if (!s_bWithin(pos->lat, kLatitudeLimit)) {
    pt->y = 0;
    return NV_ERR_LATITUDE;
  }
  const double dPsi = std::atan(kLatitudeReduction * std::tan(pos->lat * kDegreesToRadians));
  // The Mercator ordinate R * ln(tan((psi + quarter turn) / 2)), rounded to the nearest metre; the
  // earlier atan(k * tan) step adjusts the latitude first.
  pt->y = static_cast<S32>(std::nearbyint(std::log(std::tan((dPsi + kQuarterTurn) * 0.5)) * kEarthRadius));
  // On a bad longitude y has already been written and x is zeroed, so the caller gets a
  // half-filled point.
  if (!s_bWithin(pos->lon, kLongitudeLimit)) {
    pt->x = 0;
    return NV_ERR_LONGITUDE;
  }
  double dX = std::nearbyint(pos->lon * NV_METRES_PER_DEGREE_LON);
  // The clamp keeps ±180 degrees on the half circumference, inside the kMaxX bound the inverse
  // accepts.
  if (dX > kHalfCircumferenceX) dX = kHalfCircumferenceX;
  if (dX < -kHalfCircumferenceX) dX = -kHalfCircumferenceX;
  pt->x = static_cast<S32>(dX);
  return NV_OK;
}

U32 nv_MeterToDegr(const POINT* pt, tag_position* pos) {
  if (pt->y < -kMaxYToDegrees || pt->y > kMaxYToDegrees) {
    pos->lat = 0.0;
    return NV_ERR_LATITUDE;
  }
  // y = 0 takes a shortcut to an exact 0 instead of a rounding residue from the inverse chain.
  if (pt->y == 0) {
    pos->lat = 0.0;
  } else {
    // The inverse of nv_DegrToMeter: the Gudermannian of y / R, then the tangent scaled by
    // kLatitudeExpansion, back to degrees.
    pos->lat = std::atan(std::tan(2 * std::atan(std::exp(pt->y * kReciprocalRadius)) - kQuarterTurn) *
                         kLatitudeExpansion) *
               kRadiansToDegrees;
  }
  if (pt->x < -kMaxX || pt->x > kMaxX) {
    pos->lon = 0.0;
    return NV_ERR_LONGITUDE;
  }
  double dLon = pt->x * kDegreesPerMetreLon;
  if (dLon > kLongitudeLimit) dLon = kLongitudeLimit;
  if (dLon < -kLongitudeLimit) dLon = -kLongitudeLimit;
  pos->lon = dLon;
  return NV_OK;
}

// A warning still fills g; only an unusable code leaves g untouched. Seconds always come back 0
// and the minutes carry the fraction.
U32 nv_MetersToGeographic(const POINT* pt, NV_GEOGRAPHIC* g) {
  tag_position pos{};
  const U32 u32 = nv_MeterToDegr(pt, &pos);
  if (!s_bUsable(u32)) return u32;
  s_vSplitDegrees(pos.lat, &g->latDeg, &g->latMin, &g->latSec);
  s_vSplitDegrees(pos.lon, &g->lonDeg, &g->lonMin, &g->lonSec);
  return u32;
}

U32 nv_GeographicToMeters(POINT* pt, const NV_GEOGRAPHIC* g) {
  // Minutes and seconds must be below 60 in magnitude, and NaN fails. Degrees are not checked
  // here; nv_DegrToMeter limits them. The parts are added with their signs, so a southern or
  // western position needs all three negative.
  if (!(std::fabs(g->latMin) < 60.0) || !(std::fabs(g->latSec) < 60.0)) return NV_ERR_LATITUDE;
  if (!(std::fabs(g->lonMin) < 60.0) || !(std::fabs(g->lonSec) < 60.0)) return NV_ERR_LONGITUDE;
  const tag_position pos{s_dSexagesimal(g->latDeg, g->latMin, g->latSec),
                         s_dSexagesimal(g->lonDeg, g->lonMin, g->lonSec)};
  return nv_DegrToMeter(&pos, pt);
}

U32 nv_SessToDecm(int deg, int min, int sec, DOUBLE* out) {
  // Magnitudes in 64 bits: the most negative int has none in int.
  const S64 s64Deg = std::llabs(S64{deg}), s64Min = std::llabs(S64{min}), s64Sec = std::llabs(S64{sec});
  // One negative part makes the whole result negative; the magnitudes are what get added. Example:
  // (-10, 30, 0) gives -10.5. 360 is accepted only with zero minutes and seconds.
  const bool bNegative = deg < 0 || min < 0 || sec < 0;
  if (s64Deg > 360 || s64Min > 59 || s64Sec > 59 || (s64Deg == 360 && (s64Min != 0 || s64Sec != 0))) {
    *out = 0;
    return NV_ERR_ANGLE;
  }
  const double d = s_dSexagesimal(double(s64Deg), double(s64Min), double(s64Sec));
  *out = bNegative ? -d : d;
  return NV_OK;
}

// fmod keeps the sign of a, so -10 stays -10 and becomes 350; the result is in [0, 360).
DOUBLE nv_RoundTo360(DOUBLE a) {
  const double r = std::fmod(a, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// The result is in [-180, 180]: 190 gives -170 and -190 gives 170, while exactly ±180 is returned
// unchanged.
DOUBLE nv_Coangle(DOUBLE a) {
  const double r = std::fmod(a, 360.0);
  if (r > 180.0) return r - 360.0;
  if (r < -180.0) return r + 360.0;
  return r;
}

// Variation is subtracted, east positive. Example: true 5 with variation 10 gives -5, which
// becomes 355.
DOUBLE nv_MagHead(DOUBLE trueHeading, DOUBLE variation) {
  const double r = std::fmod(trueHeading - variation, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// The reverse of nv_MagHead: magnetic 355 with variation 10 gives 365, which becomes 5.
DOUBLE nv_TrueHead(DOUBLE magneticHeading, DOUBLE variation) {
  const double r = std::fmod(variation + magneticHeading, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Wraps x into [0, C], where C is NV_CIRCUMFERENCE_X. The magnitude is first reduced to [0, C -
// 1], and a negative x is measured back from C. Examples: -1 gives C - 1, and -C gives C.
S32 nv_AllAround(S32 x) {
  // The magnitude in 64 bits: the most negative x has none in 32.
  S64 m = std::llabs(S64{x});
  if (m > NV_CIRCUMFERENCE_X - 1) {
    m = m <= 2 * NV_CIRCUMFERENCE_X - 1 ? m - NV_CIRCUMFERENCE_X : m % NV_CIRCUMFERENCE_X;
  }
  return static_cast<S32>(x < 0 ? NV_CIRCUMFERENCE_X - m : m);
}

U32 nv_RouteAngle(const POINT* from, const POINT* to, DOUBLE* angle) {
  // Both points are bounds-checked before anything is computed; on failure the angle is 0.
  for (const POINT* p : {from, to}) {
    if (p->y < -kMaxY || p->y > kMaxY || p->x < -kMaxX || p->x > kMaxX) {
      *angle = 0;
      return NV_ERR_POINT;
    }
  }
  // Differences in 64 bits: two x values of opposite signs span up to twice
  // the half circumference. Beyond half a turn the other way round is the
  // shorter one.
  S64 s64Dx = S64{to->x} - from->x;
  // When twice the difference exceeds one circumference, subtracting or adding a circumference
  // gives the short way round, with the opposite sign.
  if (2 * s64Dx > NV_CIRCUMFERENCE_X || 2 * s64Dx < -NV_CIRCUMFERENCE_X) {
    s64Dx = s64Dx < 0 ? s64Dx + NV_CIRCUMFERENCE_X : s64Dx - NV_CIRCUMFERENCE_X;
  }
  const S64 s64Dy = S64{to->y} - from->y;
  // A due east or due west leg is handled here, because the arctangent below divides by dy.
  if (s64Dy == 0) {
    if (s64Dx == 0) {
      *angle = 0;
      return NV_WARN_SAME_POINT;
    }
    *angle = s64Dx > 0 ? 90.0 : 270.0;
    return NV_OK;
  }
  // The arctangent gives (-90, 90) degrees. A southward leg adds a half turn, and a northward leg
  // with a negative angle adds a full turn. Example: dx = -1, dy = 1 gives -45, then 315. Due
  // north gives 360, which becomes 0.
  double a = std::atan(static_cast<double>(s64Dx) / static_cast<double>(s64Dy));
  if (s64Dy < 0) {
    a += kHalfTurn;
  } else if (a < kSmallest) {
    a += kFullTurn;
  }
  *angle = nv_RoundTo360(a * kRadiansToDegrees);
  return NV_OK;
}

U32 nv_GeoRouteAngle(const tag_position* from, const tag_position* to, DOUBLE* angle) {
  POINT ptFrom{}, ptTo{};
  U32 u32 = nv_DegrToMeter(from, &ptFrom);
  // Any code other than NV_OK from either conversion ends the call with the angle at 0.
  if (u32 == NV_OK) {
    u32 = nv_DegrToMeter(to, &ptTo);
  }
  if (u32 != NV_OK) {
    *angle = 0;
    return u32;
  }
  return nv_RouteAngle(&ptFrom, &ptTo, angle);
}

U32 nv_CalcDistance(const tag_position* from, const tag_position* to, DOUBLE course, DOUBLE* distance) {
  U32 u32 = NV_OK;
  // Latitudes, then longitudes, then the course are checked; the course may be negative down to
  // -360.
  if (!s_bWithin(from->lat, kLatitudeLimit) || !s_bWithin(to->lat, kLatitudeLimit)) {
    u32 = NV_ERR_LATITUDE;
  } else if (!s_bWithin(from->lon, kLongitudeLimit) || !s_bWithin(to->lon, kLongitudeLimit)) {
    u32 = NV_ERR_LONGITUDE;
  } else if (!s_bWithin(course, 360.0)) {
    u32 = NV_ERR_ANGLE;
  }
  if (u32 != NV_OK) {
    *distance = 0;
    return u32;
  }
  *distance = s_dRhumbDistance(from->lat, from->lon, to->lat, to->lon, course);
  return NV_OK;
}

U32 nv_CalcRngBrg(const POINT* from, const POINT* to, DOUBLE variation, NV_RANGE_BEARING* out) {
  if (!s_bWithin(variation, 360.0)) return NV_ERR_ANGLE;
  // The true course is computed into out->bearing first. If a later conversion fails, out->bearing
  // keeps that course and out->range is left as it was.
  U32 u32 = nv_RouteAngle(from, to, &out->bearing);
  if (!s_bUsable(u32)) return u32;
  const double dCourse = out->bearing;
  tag_position posFrom{}, posTo{};
  u32 = nv_MeterToDegr(from, &posFrom);
  if (!s_bUsable(u32)) return u32;
  u32 = nv_MeterToDegr(to, &posTo);
  if (!s_bUsable(u32)) return u32;
  out->range = s_dRhumbDistance(posFrom.lat, posFrom.lon, posTo.lat, posTo.lon, dCourse);
  double dBearing = std::fmod(dCourse - variation, 360.0);
  if (dBearing < 0) dBearing += 360.0;
  out->bearing = dBearing;
  // The code returned is that of the second conversion, so a warning can come back with full
  // results.
  return u32;
}

U32 nv_PolarToGeographic(POINT origin, tag_polar polar, POINT* dest) {
  if (origin.y < -kMaxY || origin.y > kMaxY) return NV_ERR_LATITUDE;
  if (origin.x < -kMaxX || origin.x > kMaxX) return NV_ERR_LONGITUDE;
  // Unlike nv_CenteredSquare, the bearing is checked here before the range.
  if (!s_bWithin(polar.Bearing, 360.0)) return NV_ERR_ANGLE;
  tag_position pos{};
  const U32 u32 = s_u32CheckPointAndRange(origin, polar.Range, &pos);
  if (u32 != NV_OK) return u32;
  // The quadrant rule covers [0, 360): a bearing of -10 sails as 350, one of
  // 360 as 0.
  const double dBearing = nv_RoundTo360(polar.Bearing);
  const double d = polar.Range * kMinutesToDegrees;
  // Quadrant 0 covers [0, 90), 1 covers [90, 180), 2 covers [180, 270) and 3 covers [270, 360);
  // the clamp holds rounding at 360 to 3.
  int q = static_cast<int>(std::fabs(dBearing * kDegreesToQuadrants));
  if (q > 3) q = 3;
  // dA is the angle from the east-west line. Quadrants 0 and 3 go north, and 0 and 1 go east.
  // Example: bearing 30 with range 60 gives d = 1, dLat = +0.866 and dLon = 0.5 / cos(mean
  // latitude) to the east.
  const double dA = std::fabs(std::fabs(dBearing - 180.0) - 90.0) * kDegreesToRadians;
  const double dLat = pos.lat + (q == 0 || q == 3 ? 1.0 : -1.0) * std::sin(dA) * d;
  const double dLon = std::cos(dA) * d / std::cos((dLat + pos.lat) * kHalfDegreesToRadians);
  const tag_position posDest{dLat, nv_Coangle(q <= 1 ? pos.lon + dLon : pos.lon - dLon)};
  return nv_DegrToMeter(&posDest, dest);
}

U32 nv_CenteredSquare(POINT centre, DOUBLE halfSide, POINT* corner1, POINT* corner2) {
  tag_position pos{};
  // corner1 is the south-west corner and corner2 the north-east one; both are offset by the same
  // number of degrees in latitude and longitude.
  U32 u32 = s_u32CheckPointAndRange(centre, halfSide, &pos);
  if (u32 != NV_OK) return u32;
  const double h = halfSide * kMinutesToDegrees;
  const tag_position pos1{pos.lat - h, nv_Coangle(pos.lon - h)};
  u32 = nv_DegrToMeter(&pos1, corner1);
  // corner2 is computed only after a full success for corner1; otherwise the first code comes back
  // and corner2 is untouched.
  if (s_bSuccess(u32)) {
    const tag_position pos2{pos.lat + h, nv_Coangle(pos.lon + h)};
    u32 = nv_DegrToMeter(&pos2, corner2);
  }
  return u32;
}

U32 nv_MiddlePosition(const tag_position* a, const tag_position* b, tag_position* mid) {
  if (!s_bWithin(a->lat, kLatitudeLimit) || !s_bWithin(b->lat, kLatitudeLimit)) return NV_ERR_LATITUDE;
  if (!s_bWithin(a->lon, kLongitudeLimit) || !s_bWithin(b->lon, kLongitudeLimit)) return NV_ERR_LONGITUDE;
  mid->lat = (a->lat + b->lat) * 0.5;
  // A plain average is used when both longitudes are on the same side (a zero counts with the
  // negatives) or their spans add to at most 180. Otherwise the average is taken in [0, 360).
  // Example: 170 and -170 become 170 and 190, giving 180.
  if ((a->lon > kSmallest && b->lon > kSmallest) || (a->lon < kSmallest && b->lon < kSmallest) ||
      std::fabs(a->lon) + std::fabs(b->lon) <= 180.0) {
    mid->lon = (a->lon + b->lon) * 0.5;
  } else {
    mid->lon = nv_Coangle((nv_RoundTo360(a->lon) + nv_RoundTo360(b->lon)) * 0.5);
  }
  return NV_OK;
}

U32 nv_MiddleMMPosition(const POINT* a, const POINT* b, POINT* mid) {
  tag_position posA{}, posB{}, posMid{};
  U32 u32 = nv_MeterToDegr(a, &posA);
  if (!s_bUsable(u32)) return u32;
  u32 = nv_MeterToDegr(b, &posB);
  if (!s_bUsable(u32)) return u32;
  u32 = nv_MiddlePosition(&posA, &posB, &posMid);
  if (!s_bUsable(u32)) return u32;
  return nv_DegrToMeter(&posMid, mid);
}

U32 nv_CalcTimeToGo(const DOUBLE* distance, DOUBLE speed, NV_TIME_TO_GO* out) {
  *out = NV_TIME_TO_GO{};
  const double dSpeed = std::fabs(speed);
  if (!(dSpeed >= 0.1) || !std::isfinite(dSpeed)) return NV_WARN_SLOW;
  const double dDistance = *distance;
  if (!(dDistance >= 0.0) || !std::isfinite(dDistance)) return NV_ERR_DISTANCE;
  if (dDistance <= kSmallest) return NV_OK;
  // Time is in hours. Example: 15 at speed 4 gives 3.75 hours, which is 3 h 45 min 0 s.
  const double t = dDistance / dSpeed;
  double dHours = 0;
  const double dMinutes = std::modf(t, &dHours) * 60.0;
  // A far distance at a crawl overflows the hours: they saturate.
  if (dHours >= double(std::numeric_limits<S32>::max())) {
    out->hours = std::numeric_limits<S32>::max();
  } else {
    double dWholeMinutes = 0;
    const double dSeconds = std::modf(dMinutes, &dWholeMinutes) * 60.0;
    out->hours = static_cast<S32>(dHours);
    out->minutes = static_cast<S8>(dWholeMinutes);
    out->seconds = static_cast<S8>(dSeconds);
    // The seconds fraction can round up to 60.0; it is carried into the minutes.
    if (out->seconds > 59) {
      out->seconds = 0;
      out->minutes = static_cast<S8>(out->minutes + 1);
    }
  }
  return dDistance > kDistanceLimit ? NV_WARN_FAR : NV_OK;
}

U32 nv_DieselConsumption(DOUBLE distance, DOUBLE speed, DOUBLE rating, DOUBLE* out) {
  if (!(distance >= 0.0) || !std::isfinite(distance)) {
    *out = 0;
    return NV_ERR_DISTANCE;
  }
  const double dSpeed = std::fabs(speed);
  // Without a speed the result is 0; the warning tells a far distance apart from a slow one.
  if (!(dSpeed >= kSmallest) || !std::isfinite(dSpeed)) {
    // No estimate without a speed; the caller is warned.
    *out = 0;
    return distance > kDistanceLimit ? NV_WARN_FAR : NV_WARN_SLOW;
  }
  if (!(rating >= kSmallest) || !std::isfinite(rating)) {
    *out = 0;
    return NV_ERR_RATING;
  }
  *out = std::floor(0.5 + rating * 0.19 * distance / dSpeed);
  return distance > kDistanceLimit ? NV_WARN_FAR : NV_OK;
}

U32 nv_ExpOfTwo(S32 x, S32* out) {
  *out = x < 1 ? 0 : static_cast<S32>(std::floor(0.5 + std::log(double(x)) * 1.4426950420544162));
  return NV_OK;
}

U32 nv_DistCorrection(DOUBLE lat, DOUBLE* out) {
  if (!s_bWithin(lat, kLatitudeLimit)) {
    *out = 0;
    return NV_ERR_LATITUDE;
  }
  *out = KlatTable[static_cast<U16>(std::fabs(lat) + 0.5)];
  return NV_OK;
}

// A non-zero flag picks the first factor and a zero flag the second, here and in the four lines
// below.
DOUBLE nv_FeetMeters(DOUBLE x, S32 flag) { return x * (flag != 0 ? 0.3048000000012192 : 3.280839895); }
DOUBLE nv_FathomsMeters(DOUBLE x, S32 flag) { return x * (flag != 0 ? 1.8280867578532185 : 0.54701999); }
DOUBLE nv_NMilesKilometers(DOUBLE x, S32 flag) { return x * (flag != 0 ? 0.5398780945933315 : 1.8522700032); }
DOUBLE nv_NMilesTMiles(DOUBLE x, S32 flag) { return x * (flag != 0 ? 0.8686663045037588 : 1.1511900425); }
DOUBLE nv_LitersGallons(DOUBLE x, S32 flag) { return x * (flag != 0 ? 0.26420009458363386 : 3.78501); }

U32 nv_CalcAppWind(DOUBLE trueAngle, DOUBLE trueSpeed, DOUBLE heading, DOUBLE boatSpeed, DOUBLE* appSpeed,
                   DOUBLE* appAngle, DOUBLE* appDirection) {
  // Truncated to whole degrees; anything above 180 is taken as negative, so 270 becomes -90.
  double e = std::trunc(trueAngle);
  if (e > 180.0) {
    e -= 360.0;
  }
  // With no true wind, the apparent wind is the boat's own motion, from dead ahead.
  if (trueSpeed < kSmallest) {
    *appSpeed = boatSpeed;
    *appAngle = 0;
    *appDirection = heading;
    return NV_OK;
  }
  if (boatSpeed <= kSmallest) {
    *appSpeed = trueSpeed;
    *appAngle = e;
    *appDirection = std::fmod(heading + 360.0 + e, 360.0);
    return NV_OK;
  }
  // The vector sum in the boat's frame. Example: boat 6 and true 8 at 90 give 6 ahead and 8
  // athwart, so speed 10 and angle 53.
  const double dAhead = boatSpeed + trueSpeed * std::cos(e * kDegreesToRadians);
  const double dAthwart = trueSpeed * std::sin(e * kDegreesToRadians);
  *appSpeed = std::sqrt(dAhead * dAhead + dAthwart * dAthwart);
  // The composed vector's angle from the bow in whole degrees, truncated
  // towards zero: from abaft too (the arctangent of both components), and
  // dead astern counts as +180.
  double dAngle = std::trunc(std::atan2(dAthwart, dAhead) * kRadiansToDegrees);
  if (dAngle <= -180.0) {
    dAngle = 180.0;
  }
  *appAngle = dAngle;
  *appDirection = std::fmod(heading + 360.0 + dAngle, 360.0);
  return NV_OK;
}

char* ut_strcpy(char* dst, const char* src) {
  // Copies up to and including the terminator and returns dst.
  char* p = dst;
  while ((*p++ = *src++) != '\0') {
  }
  return dst;
}
