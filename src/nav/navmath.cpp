// Navigation mathematics.
#include "nav/navmath.h"

#include <cmath>
#include <initializer_list>

namespace {

// The earth model, with the values the system has always used (several are
// shortened forms of familiar values and stay so: positions stored on units
// must convert the same).
constexpr double kEarthRadius = 6378388.0;
constexpr double kMetresPerDegreeLon = 111323.8715697006;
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
constexpr double kSmallest = 2.220446049250313e-16;
constexpr S32 kMaxY = 15433199;           // every function but nv_MeterToDegr
constexpr S32 kMaxYToDegrees = 15433198;  // nv_MeterToDegr
constexpr S32 kMaxX = 20038300;
constexpr S64 kCircumferenceX = 40076600;

S32 s_s32Nearest(double d) { return static_cast<S32>(std::nearbyint(d)); }

}  // namespace

U32 nv_DegrToMeter(const tag_position* pos, POINT* pt) {
  // Not-a-number counts as out of range: its conversion would be undefined.
  if (!(std::fabs(pos->lat) <= kLatitudeLimit)) {
    pt->y = 0;
    return NV_ERR_LATITUDE;
  }
  const double dPsi = std::atan(kLatitudeReduction * std::tan(pos->lat * kDegreesToRadians));
  pt->y = s_s32Nearest(std::log(std::tan((dPsi + kQuarterTurn) * 0.5)) * kEarthRadius);
  if (!(std::fabs(pos->lon) <= kLongitudeLimit)) {
    pt->x = 0;
    return NV_ERR_LONGITUDE;
  }
  double dX = std::nearbyint(pos->lon * kMetresPerDegreeLon);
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
  if (pt->y == 0) {
    pos->lat = 0.0;
  } else {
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

DOUBLE nv_RoundTo360(DOUBLE a) {
  const double r = std::fmod(a, 360.0);
  return r < 0 ? r + 360.0 : r;
}

U32 nv_RouteAngle(const POINT* from, const POINT* to, DOUBLE* angle) {
  for (const POINT* p : {from, to}) {
    if (p->y < -kMaxY || p->y > kMaxY || p->x < -kMaxX || p->x > kMaxX) {
      *angle = 0;
      return NV_ERR_POINT;
    }
  }
  // Differences in 64 bits: two x values of opposite signs span up to twice
  // the half circumference.
  S64 s64Dx = S64{to->x} - from->x;
  if (s64Dx > kMaxX || s64Dx < -kMaxX) {
    s64Dx = s64Dx < 0 ? s64Dx + kCircumferenceX : s64Dx - kCircumferenceX;
  }
  const S64 s64Dy = S64{to->y} - from->y;
  if (s64Dy == 0) {
    if (s64Dx == 0) {
      *angle = 0;
      return NV_WARN_SAME_POINT;
    }
    *angle = s64Dx > 0 ? 90.0 : 270.0;
    return NV_OK;
  }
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
  // Not-a-number fails the range tests like a value out of range.
  U32 u32 = NV_OK;
  if (!(std::fabs(from->lat) <= kLatitudeLimit) || !(std::fabs(to->lat) <= kLatitudeLimit)) {
    u32 = NV_ERR_LATITUDE;
  } else if (!(std::fabs(from->lon) <= kLongitudeLimit) || !(std::fabs(to->lon) <= kLongitudeLimit)) {
    u32 = NV_ERR_LONGITUDE;
  } else if (!(std::fabs(course) <= 360.0)) {
    u32 = NV_ERR_ANGLE;
  }
  if (u32 != NV_OK) {
    *distance = 0;
    return u32;
  }
  if (std::fabs(std::fabs(course - 180.0) - 90.0) > 5.0) {
    *distance = std::fabs((to->lat - from->lat) * 60.0 / std::cos(course * kDegreesToRadians));
  } else {
    // Near east and west the cosine is too small: go by the longitude.
    double dLon = std::fmod(nv_RoundTo360(to->lon) - nv_RoundTo360(from->lon), 360.0);
    if (dLon > 180.0) {
      dLon -= 360.0;
    } else if (dLon < -180.0) {
      dLon += 360.0;
    }
    *distance = std::fabs(dLon * 60.0 / std::sin(course * kDegreesToRadians) *
                          std::cos((from->lat + to->lat) * kHalfDegreesToRadians));
  }
  return NV_OK;
}

U32 nv_CalcAppWind(DOUBLE trueAngle, DOUBLE trueSpeed, DOUBLE heading, DOUBLE boatSpeed, DOUBLE* appSpeed,
                   DOUBLE* appAngle, DOUBLE* appDirection) {
  double e = std::trunc(trueAngle);
  if (e > 180.0) {
    e -= 360.0;
  }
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
