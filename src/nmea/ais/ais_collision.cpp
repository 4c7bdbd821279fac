// The decoder's own closest-approach computation from the relative motion
// of each target, kept beside the pool; the NMEA task's pass
// (T_NMEA_vAisCalculateCollisionValue) is the one the unit runs.
#include <cmath>

#include "nav/navmath.h"
#include "nmea/ais/ais_manager.h"

UINT ais_Calculate_CollisionValue(DOUBLE ownCourse, DOUBLE ownSpeed, const tag_position* ownPosition,
                                  AISPOOL* pool) {
  UINT r = NV_OK;
  for (UINT i = 0; i < pool->NumOfTargets && i < AIS_MAX_TARGETS; ++i) {
    aisTargetINFO& t = pool->TargetStruct[i].aisInfo;
    if (!t.validTarget) {
      break;
    }
    // The target's reversed course relative to the own course, as a true
    // wind: composed with the own motion it gives the relative motion.
    double dRelative = t.Cog - 180.0 - ownCourse;
    while (dRelative < 0) dRelative += 360.0;
    while (dRelative >= 360.0) dRelative -= 360.0;
    double dSpeed = 0, dAngle = 0, dDirection = 0;
    r = nv_CalcAppWind(dRelative, t.Sog, ownCourse, ownSpeed, &dSpeed, &dAngle, &dDirection);
    if (r != NV_OK) {
      continue;
    }
    const tag_position target{t.Latitude, t.Longitude};
    double dBearing = 0, dDistance = 0;
    r = nv_GeoRouteAngle(ownPosition, &target, &dBearing);
    r = nv_CalcDistance(ownPosition, &target, dBearing, &dDistance);
    const double dDelta = (dDirection - dBearing) * 0.017453292519944003;
    const double dAlong = std::cos(dDelta) * dDistance;
    if (dAlong < 0) {
      t.TCPA = 0;
      t.CPA = dDistance;
    } else {
      t.TCPA = dSpeed >= 0.1 ? dAlong / dSpeed * 60.0 : 0;
      t.CPA = std::fabs(std::sin(dDelta) * dDistance);
    }
  }
  return r;
}
