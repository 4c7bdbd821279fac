// The select-point list ("Go To" -> "Nav Data") drawn over a full store of
// 3,000 waypoints against the same list over 6 (its "Staymarks" order,
// which lists the six position-hold marks among them), each pair timed in
// the same run. Each side opens its list once and draws it 200 times: the
// rows are built when the list opens or its order changes, never while it
// is drawn, so the two must stay within 1.2x of each other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "nav/navmath.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"

namespace {

using bench::Pair;

constexpr int kDraws = 200;
constexpr U32 kStaymarks = 6;

void u32(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// One scratch root, kernel, database, fonts and 3,000 waypoints for the run.
struct World {
  std::string sRoot;
  World() {
    sRoot = (std::filesystem::temp_directory_path() / "sh_bench_nav_edit_XXXXXX").string();
    if (mkdtemp(sRoot.data()) == nullptr) std::abort();
    std::filesystem::create_directories(sRoot + "/usr/varnoth");
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_HIGHEST);
    H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
    G_TRUETYPE_bInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    POINT origin{};
    const POSITION pos{44.5, -87.5};
    nv_DegrToMeter(&pos, &origin);
    H_DATABASE_bUpdateEverythingS32(DBID_ILAT, origin.y, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_ILON, origin.x, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    u32(DBID_SDBO, 0);
    u32(DBID_SIPF, 6);
    u32(DBID_IDTM, 1700000000);
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    U32 u32Seed = 11;
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      u32Seed = u32Seed * 1103515245u + 12345u;
      WAYPOINT wp{};
      wp.u8Status = T_NAV_SLOT_WAYPOINT;
      wp.bWpNotShared = i % 2;  // both partitions of the slots filled
      wp.u8Icon = i % (T_NAV_MAX_WAYPOINTS / kStaymarks) == 1 ? DEXEL_STAYMARK_ICON : 3;
      wp.u32DateTime = 1600000000 + (u32Seed >> 8);
      wp.pt = POINT{origin.x + static_cast<S32>(i % 60) * 500, origin.y + static_cast<S32>(i / 60) * 500};
      std::snprintf(wp.sName, sizeof wp.sName, "W%04u", (i * 7919u) % 10000u);
      T_NAV_nAddWaypoint(&wp, TRUE);
    }
  }
  ~World() { std::filesystem::remove_all(sRoot); }
};

World& world() {
  static World s_world;
  return s_world;
}

// The list opened in an order, a row highlighted as the user would, then
// drawn kDraws times.
struct List {
  bench::Screen screen;
  WINDOW_SPECIFICATION window{};
  NAV_WPT_SORT_ORDER eOrder;
  explicit List(NAV_WPT_SORT_ORDER e) : eOrder(e) {
    window.drawWindow = WINDOW_LOCATION{0, bench::kH - 1, bench::kW - 1, 0};
  }
  void operator()() {
    H_DATABASE_bUpdateValueU32(DBID_SNWS, eOrder, P_NORMAL);
    T_NAV_EDIT_bSelectTWRPointSetup(nullptr, nullptr, Select_Point_To_Go_To, TRUE, TRUE, TRUE);
    MSG_KEY_CHANGE key{};
    key.key = KEY_CURSOR;
    key.state = KEY_DOWN;
    key.count = 1;
    key.cursor = CURSOR_SOUTH;
    T_NAV_EDIT_bHandleKeys(&key);
    for (int i = 0; i < kDraws; ++i) T_NAV_EDIT_vRender(&screen.bmp, &window);
  }
};

void BM_SelectPointListOver3000AgainstOver6(benchmark::State& state) {
  world();
  List full(NAV_WPT_SORT_BY_NAME);
  List six(NAV_WPT_SORT_BY_STAYMARKS);
  Pair(state, std::ref(full), std::ref(six));
  full();
  state.counters["listed_full"] = T_NAV_EDIT_sListForTest(TRUE).nCount;
  six();
  state.counters["listed_six"] = T_NAV_EDIT_sListForTest(TRUE).nCount;
  T_NAV_EDIT_vResetState();
}
BENCHMARK(BM_SelectPointListOver3000AgainstOver6)->Unit(benchmark::kMillisecond);

}  // namespace
