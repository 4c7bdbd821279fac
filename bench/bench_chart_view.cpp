// The chart view against a memcpy of the 768,000-byte frame (a lower
// bound: no other way draws the same chart), each pair timed in the same
// run, each frame beside the frame budget:
// - a full redraw (grid, scale bar and overlay) of a small scene: three
//   waypoints, a saved route, the current track with a gap, one AIS target;
// - a full redraw of a loaded chart: 3,000 waypoints (some 300 on the
//   screen), 50 routes of 50 points, a full current track, 10 visible saved
//   tracks and 150 AIS targets; beside it the share of a second the
//   overlay holds RES_NAV_DATA (for its copies and the few small drawings
//   it does under the lock) at ten frames a second against its budget;
// - an unchanged frame of the boat alone (the saved background copied back).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
#include "manager/t_nav_group.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/t_nav_overlay.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/ais_targets.h"
#include "support/png_dump.h"

namespace {

using bench::Pair;

constexpr S32 kMMPerPixel = 32;  // scale 17
constexpr double kBoatLat = 47.991;
constexpr double kBoatLon = -122.35;

void u32(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void s32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void f(FOURCHARID id, float v) {
  H_DATABASE_bUpdateEverythingFloat(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

POINT s_boat{};

// One scratch root, kernel, database and font set for the whole run.
struct World {
  std::string sRoot;
  World() {
    sRoot = (std::filesystem::temp_directory_path() / "sh_bench_chart_XXXXXX").string();
    if (mkdtemp(sRoot.data()) == nullptr) std::abort();
    std::filesystem::create_directories(sRoot + "/usr/varnoth");
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_HIGHEST);
    H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
    G_TRUETYPE_bInit();
    T_NAV_NVRAM_vInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
    NAV_PATTERNS_bInit();
    T_CHART_vLoadPalette(PALETTE2);
    POSITION pos{kBoatLat, kBoatLon};
    nv_DegrToMeter(&pos, &s_boat);
    u32(DBID_CVEW, CHART_VIEW_PRIORITY);
    u32(DBID_IPFI, 1);
    s32(DBID_ILAT, s_boat.y);
    s32(DBID_ILON, s_boat.x);
    f(DBID_IHDG, 90.0f);
    f(DBID_ISOG, static_cast<float>(5 * 0.5144444444444445));
    u32(DBID_SCUV, FALSE);
    s32(DBID_SNCS, 17);
    u32(DBID_SUDS, U_KM);
    u32(DBID_SDBO, 0);
    u32(DBID_SDTM, 0);
    u32(DBID_SCCP, 1);
    u32(DBID_SAIS, TRUE);
    s32(DBID_STCL, 300);
    u32(DBID_SLBL, TRUE);
    u32(DBID_SNCP, 3);
    u32(DBID_SNCC, 9);
    u32(DBID_SPAL, PALETTE2);
    u32(DBID_CCRT, 50);
    u32(DBID_ICWP, 0xFFFF);
    u32(DBID_IDTM, 5000);
    u32(DBID_SNUP, TRUE);
  }
  ~World() { std::filesystem::remove_all(sRoot); }
};

void world() { static World s_world; }

POINT px(S32 dx, S32 dy) { return POINT{s_boat.x + dx * kMMPerPixel, s_boat.y + dy * kMMPerPixel}; }

void clearStore() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) *T_NAV_pGetWaypoint(i) = WAYPOINT{};
  for (U32 i = 0; i < T_NAV_MAX_ROUTES; ++i) *T_NAV_pGetRoute(i) = ROUTE{};
  U_NAV_vClearTrack(&T_NAV_pGetCurrentTrackPtr()->sHeader);
}

void putWaypoint(U32 nSlot, POINT pt, U8 u8Icon) {
  WAYPOINT* w = T_NAV_pGetWaypoint(nSlot);
  *w = WAYPOINT{};
  w->u8Status = T_NAV_SLOT_WAYPOINT;
  w->u8Icon = u8Icon;
  w->u32DateTime = 1000;
  w->pt = pt;
  std::snprintf(w->sName, sizeof w->sName, "WP%04u", nSlot);
  T_NAV_GROUP_vSetWaypointVisible(static_cast<S32>(nSlot));  // as if in a visible group
}

AIS_TEST_TARGET target(U32 n, POINT pt, bool bAlarm) {
  POSITION pos{};
  nv_MeterToDegr(&pt, &pos);
  return AIS_TEST_TARGET{366000000 + n, pos.lat, pos.lon, 12.0,   double((n * 37) % 360),
                         60 + n % 30,   6.0,     true,    bAlarm, 4990};
}

void smallScene() {
  world();
  clearStore();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    putWaypoint(0, px(120, 150), 3);
    putWaypoint(1, px(200, -100), 5);
    putWaypoint(2, px(300, -40), 6);
    ROUTE* r = T_NAV_pGetRoute(0);
    r->nCount = 2;
    r->u32DateTime = 1000;
    r->anWaypoint[0] = 1;
    r->anWaypoint[1] = 2;
    TRACK* t = T_NAV_pGetCurrentTrackPtr();
    U_NAV_vAddTrackPoint(t, px(-300, 0), 0, FALSE);
    U_NAV_vAddTrackPoint(t, px(-250, 0), 0, FALSE);
    U_NAV_vAddTrackPoint(t, px(-150, 0), 0, TRUE);
    U_NAV_vAddTrackPoint(t, px(-100, 0), 0, FALSE);
  }
  T_NAV_TWR_vHashWaypoints();
  const AIS_TEST_TARGET t = target(1, px(-150, -120), true);
  AIS_TEST_vSetTargets(&t, 1);
}

// A track of n points wandering around the boat within +- r pixels.
void fillTrack(TRACK* t, U32 n, S32 r, U32 seed) {
  U_NAV_vClearTrack(&t->sHeader);
  for (U32 i = 0; i < n; ++i) {
    const double a = (i + seed * 17) * 0.0021;
    U_NAV_vAddTrackPoint(t,
                         px(static_cast<S32>(r * std::sin(a * 3.1)), static_cast<S32>(r * std::cos(a * 2.3))),
                         0, (i % 997) == 0 ? TRUE : FALSE);
  }
}

void loadedScene() {
  world();
  clearStore();
  static bool s_bTracksSaved = false;
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    // 3000 waypoints over a square of 10 x 10 screens: some 300 on screen.
    U32 seed = 7;
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      seed = seed * 1103515245u + 12345u;
      const S32 x = static_cast<S32>((seed >> 8) % 2530) - 1265;
      seed = seed * 1103515245u + 12345u;
      const S32 y = static_cast<S32>((seed >> 8) % 1518) - 759;
      putWaypoint(i, px(x, y), static_cast<U8>(i % NUM_NAV_ICONS));
    }
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      ROUTE* route = T_NAV_pGetRoute(r);
      route->nCount = 50;
      route->u32DateTime = 1000;
      for (U32 k = 0; k < 50; ++k)
        route->anWaypoint[k] = static_cast<U16>((r * 53 + k * 7) % T_NAV_MAX_WAYPOINTS);
    }
    fillTrack(T_NAV_pGetCurrentTrackPtr(), T_NAV_TRACK_MAX_POINTS, 350, 0);
  }
  T_NAV_TWR_vHashWaypoints();
  if (!s_bTracksSaved) {
    auto pTrack = std::make_unique<TRACK>();
    for (U32 i = 0; i < 10; ++i) {
      fillTrack(pTrack.get(), 3000, 300 - 20 * static_cast<S32>(i), i + 1);
      const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 1000 + i, nullptr, TRUE);
      if (u16Slot != 0xFFFF) T_NAV_vSetTrackVisibility(u16Slot, TRUE);
    }
    s_bTracksSaved = true;
  }
  std::vector<AIS_TEST_TARGET> targets;
  for (U32 n = 0; n < 150; ++n) {
    targets.push_back(target(
        n, px(static_cast<S32>(n * 37 % 760) - 380, static_cast<S32>(n * 53 % 440) - 220), n % 10 == 0));
  }
  AIS_TEST_vSetTargets(targets.data(), static_cast<U32>(targets.size()));
}

struct View {
  bench::Screen screen;
  WINDOW_SPECIFICATION window{};
  View() {
    window.currentLayer = CHART_VIEW_PRIORITY;
    window.activeWindow = SPLIT_FULL_WINDOW;
    window.drawWindowType = SPLIT_FULL_WINDOW;
    window.drawWindow = WINDOW_LOCATION{0, bench::kH - 1, bench::kW - 1, 0};
  }
  void draw() { T_CHART_vDrawChartView(&screen.bmp, &window); }
};

struct Copy {
  bench::Screen a, b;
  void operator()() { std::memcpy(b.words.data(), a.words.data(), a.words.size() * sizeof(U32)); }
};

// The first full redraw (saved tracks read from their files) and the next
// (from their kept pixels) must be the same pixels; with SH_BENCH_PNG_DIR
// set the frame is written there for a person to look at, or to compare
// with another build's.
bool bRedrawIsTheFrame(View& v, const char* zName) {
  T_CHART_vReRenderAll();
  v.draw();
  const std::vector<U32> first = v.screen.words;
  T_CHART_vReRenderAll();
  v.draw();
  if (const char* zDir = std::getenv("SH_BENCH_PNG_DIR")) {
    PNGDUMP_bWriteBitmap((std::string(zDir) + "/" + zName + ".png").c_str(), &v.screen.bmp);
  }
  return v.screen.words == first;
}

void BM_FullRedrawSmallScene(benchmark::State& state) {
  smallScene();
  View v;
  Copy copy;
  if (!bRedrawIsTheFrame(v, "BM_FullRedrawSmallScene")) {
    state.SkipWithError("the frame drawn again differs from the frame drawn first");
    return;
  }
  const double t = Pair(
      state,
      [&] {
        T_CHART_vReRenderAll();
        v.draw();
      },
      std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
}
BENCHMARK(BM_FullRedrawSmallScene)->Unit(benchmark::kMicrosecond);

void BM_FullRedrawLoadedChart(benchmark::State& state) {
  loadedScene();
  View v;
  Copy copy;
  if (!bRedrawIsTheFrame(v, "BM_FullRedrawLoadedChart")) {
    state.SkipWithError("the frame drawn again differs from the frame drawn first");
    return;
  }
  const U64 u64HeldBefore = T_NAV_OVERLAY_u64NavDataHeldNsForTest();
  const double t = Pair(
      state,
      [&] {
        T_CHART_vReRenderAll();
        v.draw();
      },
      std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
  // The overlay's hold of the navigation data in each of those frames.
  const double dHeld = double(T_NAV_OVERLAY_u64NavDataHeldNsForTest() - u64HeldBefore) * 1e-9;
  bench::NavDataBudget(state, state.iterations() > 0 ? dHeld / double(state.iterations()) : 0.0);
}
BENCHMARK(BM_FullRedrawLoadedChart)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrameBoatAlone(benchmark::State& state) {
  world();
  clearStore();
  AIS_TEST_vSetTargets(nullptr, 0);
  for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) T_NAV_vSetTrackVisibility(i, FALSE);
  T_NAV_TWR_vHashWaypoints();
  T_CHART_vClearForTest();
  View v;
  T_CHART_vReRenderAll();
  v.draw();
  Copy copy;
  const double t = Pair(
      state, [&] { v.draw(); }, std::ref(copy));
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
  // The frames after the first reuse the background.
  state.counters["full_renders"] = T_CHART_u32FullRendersForTest();
}
BENCHMARK(BM_UnchangedFrameBoatAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
