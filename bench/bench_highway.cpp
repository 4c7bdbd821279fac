// The bird's-eye view against a memcpy of the 768,000-byte frame, each pair
// timed in the same run:
// - the empty sea, the saved band copied back (a cache hit; it should stay
//   within five copies) and drawn afresh (a miss);
// - a loaded view at "SNBS" 9, 16 and 23, drawn afresh: 3,000 waypoints and
//   10 visible saved tracks over a square of side 16E around the boat, a
//   full current track, 100 AIS targets and a route of 50 points
//   travelled.
// Each frame beside the frame budget; the copy is a lower bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_chart_world.h"
#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_chart_highway.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/ais_targets.h"

namespace {

using bench::Pair;

using bench::f;
using bench::s32;
using bench::u32;

POINT s_boat{};

// The run's world with the bird's-eye view's settings.
struct World : bench::ChartWorld {
  World() : bench::ChartWorld("sh_bench_highway") {
    s_boat = boat;
    u32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY);
    f(DBID_IHDG, 30.0f);
    s32(DBID_SNBS, 18);
    u32(DBID_SUHD, U_DEG_TRUE);
    u32(DBID_SUDS, U_KM);
    u32(DBID_SAIS, TRUE);
    u32(DBID_SNCP, 3);
    u32(DBID_SNCC, 9);
    u32(DBID_IDTM, 5000);
    u32(DBID_ICAC, FALSE);
  }
};

void world() { static World s_world; }

// A point of the square of side 16E around the boat, u and v in -1 .. 1.
POINT inSquare(S32 E, double u, double v) {
  return POINT{s_boat.x + static_cast<S32>(8.0 * E * u), s_boat.y + static_cast<S32>(8.0 * E * v)};
}

// A track of n points wandering over the square.
void fillTrack(TRACK* t, U32 n, S32 E, U32 seed) {
  U_NAV_vClearTrack(&t->sHeader);
  for (U32 i = 0; i < n; ++i) {
    const double a = (i + seed * 17) * 0.0021;
    U_NAV_vAddTrackPoint(t, inSquare(E, std::sin(a * 3.1), std::cos(a * 2.3)), 0,
                         (i % 997) == 0 ? TRUE : FALSE);
  }
}

void emptySea() {
  world();
  bench::ClearStore();
  AIS_TEST_vSetTargets(nullptr, 0);
  for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) T_NAV_vSetTrackVisibility(i, FALSE);
  T_NAV_TWR_vHashWaypoints();
  s32(DBID_SNBS, 18);
}

void loadedScene(S32 nScale) {
  world();
  bench::ClearStore();
  s32(DBID_SNBS, nScale);
  const S32 E = T_CHART_nCalculateHighwayEyeOffsetMM(nScale);
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    U32 seed = 7;
    auto unit = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<double>((seed >> 8) % 20001) / 10000.0 - 1.0;
    };
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const double u = unit();
      bench::PutWaypoint(i, inSquare(E, u, unit()), 0, T_NAV_SLOT_TEMPORARY);
    }
    fillTrack(T_NAV_pGetCurrentTrackPtr(), T_NAV_TRACK_MAX_POINTS, E, 0);
    // A route of 50 points zigzagging ahead, travelled from its first.
    ROUTE* r = T_NAV_pGetRoute(0);
    r->nCount = 50;
    r->u32DateTime = 1000;
    for (U16 k = 0; k < 50; ++k) r->anWaypoint[k] = k;
    T_NAV_vTravelMemoryRoute(r, 0, FALSE);
  }
  T_NAV_TWR_vHashWaypoints();
  // The ten saved tracks of this scale, those of other scales hidden.
  for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) T_NAV_vSetTrackVisibility(i, FALSE);
  auto pTrack = std::make_unique<TRACK>();
  for (U32 i = 0; i < 10; ++i) {
    fillTrack(pTrack.get(), 3000, E, i + 1);
    const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 1000 + i, nullptr, TRUE);
    if (u16Slot != 0xFFFF) T_NAV_vSetTrackVisibility(u16Slot, TRUE);
  }
  std::vector<AIS_TEST_TARGET> targets;
  for (U32 n = 0; n < 100; ++n) {
    POINT pt = inSquare(E, (n * 37 % 200) / 100.0 - 1.0, (n * 53 % 200) / 100.0 - 1.0);
    POSITION pos{};
    nv_MeterToDegr(&pt, &pos);
    targets.push_back(AIS_TEST_TARGET{366000000 + n, pos.lat, pos.lon, 12.0, double((n * 37) % 360),
                                      60 + n % 30, 6.0, true, n % 10 == 0, 4990});
  }
  AIS_TEST_vSetTargets(targets.data(), static_cast<U32>(targets.size()));
}

struct View : bench::PaneView {
  View() : bench::PaneView(BIRDS_EYE_VIEW_PRIORITY, T_CHART_vDrawHighwayView) {}
  void drawAfresh() {
    T_CHART_vReRenderAll();
    draw();
  }
};

using Copy = bench::FrameCopy;

void BM_EmptySeaCacheHit(benchmark::State& state) {
  emptySea();
  T_CHART_HIGHWAY_vClearForTest();
  View v;
  v.drawAfresh();
  Copy copy;
  const double t = Pair(
      state, [&] { v.draw(); }, std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
  // Every frame after the first copied the band back.
  state.counters["renders"] = T_CHART_HIGHWAY_u32RendersForTest();
}
BENCHMARK(BM_EmptySeaCacheHit)->Unit(benchmark::kMicrosecond);

void BM_EmptySeaCacheMiss(benchmark::State& state) {
  emptySea();
  View v;
  Copy copy;
  const double t = Pair(
      state, [&] { v.drawAfresh(); }, std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_EmptySeaCacheMiss)->Unit(benchmark::kMicrosecond);

void BM_LoadedView(benchmark::State& state) {
  loadedScene(static_cast<S32>(state.range(0)));
  View v;
  Copy copy;
  double tWorst = 0;
  const double t = Pair(
      state, [&] { tWorst = std::max(tWorst, bench::Seconds([&] { v.drawAfresh(); })); }, std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
  state.counters["worst_frame_ms"] = tWorst * 1e3;
  T_NAV_vEndNavigationNow();
}
BENCHMARK(BM_LoadedView)->Arg(9)->Arg(16)->Arg(23)->Unit(benchmark::kMillisecond);

}  // namespace
