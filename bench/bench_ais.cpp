// The closest-approach pass over a full pool of 150 targets, as the NMEA
// task runs it after every AIS sentence, against a plain floating-point
// closest approach of the same targets on a flat local grid. The pass must
// stay well under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea_ais.h"

namespace {

struct Plain {
  double x, y, vx, vy;  // nautical miles east and north of the own boat, knots
  double cpa, tcpa;
};

void BM_AisClosestApproach(benchmark::State& state) {
  opt_nolog = TRUE;
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 6800000, P_NORMAL, D_POSITION_LAT, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, 500000, P_NORMAL, D_POSITION_LON, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("IHDG"), 45.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("ISOG"),
                                    static_cast<float>(dConvertToInternal(8.0, D_SPEED, U_KNOTS)), P_NORMAL,
                                    D_SPEED, nullptr, DB_NEVER_STALE);
  T_NMEA_vAisInitPool();
  // 150 targets spread over some 20 nm around 52 N 4.5 E, every course.
  std::vector<Plain> plain;
  L_MUTEX_Guard guard(RES_AIS_DATA);
  for (ULONG i = 0; i < AIS_MAX_TARGETS; ++i) {
    aisTargetINFO t{};
    t.validTarget = TRUE;
    t.MMSI = 200000000 + i;
    t.Latitude = 52.0 + ((i * 37) % 41 - 20) * 0.01;
    t.Longitude = 4.5 + ((i * 53) % 43 - 21) * 0.015;
    t.Cog = (i * 47) % 360;
    t.Sog = (i % 25) * 0.8;
    t.validityFlag[MMSI_FLAG_INDEX] = TRUE;
    ais_InsertTarget(T_NMEA_pAisPool(), &t, 0);
  }
  const double dOwnLat = 52.0, dOwnLon = 4.5;
  for (UINT i = 0; i < AIS_MAX_TARGETS; ++i) {
    const aisTargetINFO& t = T_NMEA_pAisPool()->TargetStruct[i].aisInfo;
    const double c = t.Cog * M_PI / 180;
    plain.push_back({(t.Longitude - dOwnLon) * 60 * std::cos(dOwnLat * M_PI / 180),
                     (t.Latitude - dOwnLat) * 60, t.Sog * std::sin(c), t.Sog * std::cos(c), 0, 0});
  }
  const double vx0 = 8 * std::sin(M_PI / 4), vy0 = 8 * std::cos(M_PI / 4);
  bench::Pair(
      state, [] { T_NMEA_vAisCalculateCollisionValue(); },
      [&] {
        for (Plain& p : plain) {
          const double dvx = p.vx - vx0, dvy = p.vy - vy0, b = dvx * dvx + dvy * dvy;
          const double t = b > 1e-9 ? -(p.x * dvx + p.y * dvy) / b : 0;
          const double tt = t > 0 ? t : 0;
          p.cpa = std::hypot(p.x + dvx * tt, p.y + dvy * tt);
          p.tcpa = tt * 60;
        }
        benchmark::DoNotOptimize(plain.data());
      });
}
BENCHMARK(BM_AisClosestApproach)->Unit(benchmark::kMicrosecond);

}  // namespace
