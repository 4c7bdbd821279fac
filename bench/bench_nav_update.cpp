// The navigation task's one-second update while it travels a route of 50
// entries with 150 AIS targets in the pool, against the plain arithmetic of
// the same tick: 50 double-precision rhumb distances on a sphere and a walk
// over the targets' distances. The update must stay well under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea_ais.h"

namespace {

// Radius of the sphere in metres; Rhumb scales its angular distance by it.
constexpr double kRadius = 6378388.0;
constexpr double kDeg = M_PI / 180.0;

// A rhumb-line distance in metres on the sphere, in plain doubles.
double Rhumb(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDeg, p2 = lat2 * kDeg;
  const double dp = p2 - p1;
  const double dq = std::log(std::tan(M_PI / 4 + p2 / 2) / std::tan(M_PI / 4 + p1 / 2));
  // dq is the difference in stretched latitude; when it is near zero (an east-west leg), q falls
  // back to cos(p1) so nothing divides by zero. Example: lat1 = lat2 = 52 gives q ≈ 0.616, so one
  // degree of longitude is about 0.616 × 0.01745 × 6378388 ≈ 68.5 km.
  const double q = std::fabs(dq) > 1e-12 ? dp / dq : std::cos(p1);
  const double dl = (lon2 - lon1) * kDeg;
  return std::sqrt(dp * dp + q * q * dl * dl) * kRadius;
}

void Put(FOURCHARID id, U32 u) {
  // Each value is stored at normal priority and never goes stale, so it holds through every timed
  // tick.
  H_DATABASE_bUpdateEverythingU32(id, u, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void PutFloat(FOURCHARID id, float f) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void BM_NavUpdateTick(benchmark::State& state) {
  opt_nolog = TRUE;
  // The kernel and the database must be up before any value is stored.
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  Put(DBID_CCST, STATE_SIMULATION);
  Put(DBID_IDTM, 100000);
  H_DATABASE_bUpdateEverythingS32(DBID_SNTI, 1, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  PutFloat(DBID_SNTD, 5.0f);
  PutFloat(DBID_SNAO, 100.0f);
  PutFloat(DBID_SNAA, 50.0f);
  Put(DBID_SNCM, FALSE);
  Put(DBID_CCNC, FALSE);
  Put(DBID_SAIS, TRUE);
  PutFloat(DBID_SCPA, 0.5f);
  Put(DBID_STCP, 600);
  Put(DBID_IPFI, 1);
  const tag_position own{52.0, 4.5};
  POINT ptOwn{};
  // The own position, 52°N 4.5°E, is converted to metre coordinates before it is stored as
  // latitude and longitude.
  nv_DegrToMeter(&own, &ptOwn);
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, ptOwn.y, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, ptOwn.x, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
  PutFloat(DBID_IHDG, 30.0f);
  PutFloat(DBID_ISOG, 4.0f);
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vInitTracksWaypointsRoutes();
  }
  // 49 destinations zig-zagging north-east from the boat.
  std::vector<tag_position> legs{own};
  for (int i = 0; i < 49; ++i) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_TEMPORARY;
    // Destination i moves 0.01° north per step, while its longitude goes +0.02·(i+1) for even i
    // and −0.01·(i+1) for odd i. For example, i=0 gives (52.01, 4.52) and i=1 gives (52.02, 4.48).
    const tag_position pos{own.lat + 0.01 * (i + 1), own.lon + (i % 2 == 0 ? 0.02 : -0.01) * (i + 1)};
    nv_DegrToMeter(&pos, &wp.pt);
    T_NAV_bWaypointToCurrentRoute(T_NAV_nAddWaypoint(&wp, TRUE));
    legs.push_back(pos);
  }
  T_NAV_vHandleUpdateTimer();
  // 150 targets within some 10 nm, heard just now.
  std::vector<tag_position> targets;
  {
    L_MUTEX_Guard guard(RES_AIS_DATA);
    T_NMEA_vAisInitPool();
    for (ULONG i = 0; i < AIS_MAX_TARGETS; ++i) {
      aisTargetINFO t{};
      t.validTarget = TRUE;
      t.MMSI = 200000000 + i;
      // Offsets run −20..20 × 0.005° in latitude and −21..21 × 0.008° in longitude. For example,
      // i=1 gives +0.085° and −0.088°.
      t.Latitude = own.lat + ((i * 37) % 41 - 20) * 0.005;
      t.Longitude = own.lon + ((i * 53) % 43 - 21) * 0.008;
      t.validityFlag[MMSI_FLAG_INDEX] = TRUE;
      // The heard time equals the IDTM value stored above.
      ais_InsertTarget(T_NMEA_pAisPool(), &t, 100000);
      targets.push_back({t.Latitude, t.Longitude});
    }
  }
  const U32 u32Route = T_NAV_pGetCurrentRoute()->nCount;
  double dSum = 0;
  bench::Pair(
      state, [] { T_NAV_vHandleUpdateTimer(); },
      [&] {
        // legs holds the own position plus 49 destinations, so this gives 49 rhumbs, and the line
        // below makes 50.
        for (size_t i = 0; i + 1 < legs.size(); ++i) {
          dSum += Rhumb(legs[i].lat, legs[i].lon, legs[i + 1].lat, legs[i + 1].lon);
        }
        dSum += Rhumb(own.lat, own.lon, legs[1].lat, legs[1].lon);
        // 926 m is half of a 1852 m nautical mile; targets inside it each add one.
        for (const tag_position& t : targets) dSum += Rhumb(own.lat, own.lon, t.lat, t.lon) < 926.0 ? 1 : 0;
        benchmark::DoNotOptimize(dSum);
      });
  state.counters["route_entries"] = u32Route;
  state.counters["targets"] = T_NMEA_u32GetAisNumOfTargets();
}
BENCHMARK(BM_NavUpdateTick)->Unit(benchmark::kMicrosecond);

}  // namespace
