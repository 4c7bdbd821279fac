// The "Waypoints, Routes, Tracks" screen's frame against a memcpy of the
// 768,000-byte frame (a lower bound), each pair timed in the same run, over
// a full store: 100 groups of 25 waypoints (their slots and the groups'
// nearly filling the 3,000), all under one group "ALL" with 50 routes of 50
// points and 50 full saved tracks.
// - a 25-waypoint group highlighted;
// - "ALL", which reaches everything, highlighted;
// each as the screen is redrawn while nothing changes, and as the first
// frame after a change (everything drawn afresh), beside the frame budget
// and the share of a second the frame holds RES_NAV_DATA at ten frames a
// second (as the manager's holds and the preview's count it) beside its
// budget, and the memory of the names' kept layouts beside its bound.
// The search for "ab" by name over that store against std::search with a
// case-folding predicate over the same names.
// Then the store is wiped for one group of 2,700 waypoints of one icon
// (about what the 3,000 slots hold beside its bodies): its listing sorted A
// to Z, and by icon, each against std::sort of the same names by strcmp;
// nearest first against std::sort of the same points by their squared
// distance from the same place.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/t_nav_overlay.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/nav_items.h"
#include "support/png_dump.h"

namespace {

using bench::Pair;

void u32(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void s32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

POINT s_origin{};
POINT at(double dx, double dy) {
  return POINT{s_origin.x + static_cast<S32>(dx), s_origin.y + static_cast<S32>(dy)};
}

// One scratch root, kernel, database, fonts and the full store for the run.
struct World {
  std::string sRoot;
  U16 u16All = 0xFFFF, u16First = 0xFFFF;
  World() {
    sRoot = (std::filesystem::temp_directory_path() / "sh_bench_manager_XXXXXX").string();
    if (mkdtemp(sRoot.data()) == nullptr) std::abort();
    std::filesystem::create_directories(sRoot + "/usr/varnoth");
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_HIGHEST);
    H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
    G_TRUETYPE_bInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
    NAV_PATTERNS_bInit();
    T_CHART_vLoadPalette(PALETTE2);
    const POSITION pos{44.5, -87.5};
    nv_DegrToMeter(&pos, &s_origin);
    u32(DBID_CVEW, CHART_VIEW_PRIORITY);
    u32(DBID_IPFI, 1);
    s32(DBID_ILAT, s_origin.y - 20000);
    s32(DBID_ILON, s_origin.x);
    u32(DBID_SDBO, 0);
    u32(DBID_SDTM, 0);
    u32(DBID_SIPF, 6);
    u32(DBID_IDTM, 5000);
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
    u16All = SUPPORT_NAV_u16Group("ALL", u16Root, 5000);
    U32 u32Seed = 7;
    for (int g = 0; g < 100; ++g) {
      char acGroup[8];
      std::snprintf(acGroup, sizeof acGroup, "G%d", g);
      const U16 u16Group = SUPPORT_NAV_u16Group(acGroup, u16All, 5000);
      if (g == 0) u16First = u16Group;
      for (int k = 0; k < 25; ++k) {
        u32Seed = u32Seed * 1103515245u + 12345u;
        char acName[12];
        std::snprintf(acName, sizeof acName, "W%02d%02d", g, k);
        const POINT pt = at((u32Seed >> 8) % 40000, (u32Seed >> 4) % 30000);
        T_NAV_GROUP_DATA_bAddLink(u16Group,
                                  SUPPORT_NAV_u16Waypoint(acName, pt, static_cast<U8>(k % NUM_NAV_ICONS)));
      }
    }
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      ROUTE route{};
      route.nCount = 50;
      route.u32DateTime = 5000;
      std::snprintf(route.sName, sizeof route.sName, "R%02u", r);
      for (U32 k = 0; k < 50; ++k) route.anWaypoint[k] = static_cast<U16>((r * 53 + k * 7) % 2500);
      const U16 u16Slot = T_NAV_nAddRoute(&route);
      if (u16Slot != 0xFFFF) T_NAV_GROUP_DATA_bAddLink(u16All, static_cast<U16>(0x8800 | u16Slot));
    }
    auto pTrack = std::make_unique<TRACK>();
    for (U32 i = 0; i < T_NAV_MAX_TRACKS; ++i) {
      U_NAV_vClearTrack(&pTrack->sHeader);
      for (U32 n = 0; n < T_NAV_TRACK_MAX_POINTS; ++n) {
        const double a = (n + i * 17) * 0.0021;
        U_NAV_vAddTrackPoint(
            pTrack.get(), at(20000 + 15000 * std::sin(a * 3.1), 15000 + 12000 * std::cos(a * 2.3)), 0, FALSE);
      }
      const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 5000 + i, nullptr, TRUE);
      if (u16Slot != 0xFFFF) {
        T_NAV_vSetTrackVisibility(u16Slot, TRUE);
        T_NAV_GROUP_DATA_bAddLink(u16All,
                                  static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Slot));
      }
    }
  }
  ~World() { std::filesystem::remove_all(sRoot); }
};

World& world() {
  static World s_world;
  return s_world;
}

// The name of an item as the store holds it (within its field).
std::string Name(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The names the search compares over the full store: every waypoint,
// group, route and route visit, and track of the tree.
std::vector<std::string> SearchNames() {
  std::vector<std::string> v;
  const WAYPOINT* pW = T_NAV_TWR_pWaypointArray();
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const U8 u8Status = pW[i].u8Status & 0x3F;
    if (u8Status >= T_NAV_SLOT_WAYPOINT && u8Status <= T_NAV_SLOT_MOB) v.push_back(Name(pW[i].sName, 12));
    if (u8Status == T_NAV_SLOT_GROUP_HEADER) {
      v.push_back(Name(reinterpret_cast<const GROUP_SLOT*>(&pW[i])->sHeader.sName, 12));
    }
  }
  const ROUTE* pR = T_NAV_TWR_pRouteArray();
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    if (pR[r].nCount == 0) continue;
    v.push_back(Name(pR[r].sName, 20));
    for (U32 k = 0; k < std::min<U32>(pR[r].nCount, 50); ++k)
      v.push_back(Name(pW[pR[r].anWaypoint[k]].sName, 12));
  }
  for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
    if (const TRACK_HEADER* p = T_NAV_pGetTrackHeader(t); p != nullptr && p->u16Count != 0) {
      v.push_back(Name(p->sName, 20));
    }
  }
  return v;
}

// The store wiped for one group of 2,700 waypoints of one icon, named by a
// shuffle of mixed-case letters; the group's id and its ids in chain order.
struct SortWorld {
  U16 u16Group = 0xFFFF;
  std::vector<U16> ids;
  std::vector<std::string> names;
  SortWorld() {
    world();
    T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
    u16Group = SUPPORT_NAV_u16Group("SORT", T_NAV_GROUP_DATA_nGetRootGroup(), 5000);
    U32 u32Seed = 11;
    for (int i = 0; i < 2700; ++i) {
      char acName[12] = {};
      const int n = 5 + static_cast<int>(i % 7);
      for (int k = 0; k < n; ++k) {
        u32Seed = u32Seed * 1103515245u + 12345u;
        const int c = static_cast<int>((u32Seed >> 16) % 52);
        acName[k] = static_cast<char>(c < 26 ? 'A' + c : 'a' + c - 26);
      }
      u32Seed = u32Seed * 1103515245u + 12345u;
      const U16 u16Wp =
          SUPPORT_NAV_u16Waypoint(acName, at((u32Seed >> 8) % 40000, (u32Seed >> 4) % 30000), 7);
      if (u16Wp == 0xFFFF || !T_NAV_GROUP_DATA_bAddLink(u16Group, u16Wp)) break;
      ids.push_back(u16Wp);
      names.emplace_back(acName);
    }
  }
};

SortWorld& sortWorld() {
  static SortWorld s_sortWorld;
  return s_sortWorld;
}

struct Frame {
  bench::Screen screen;
  WINDOW_SPECIFICATION window{};
  Frame() {
    window.currentLayer = CHART_VIEW_PRIORITY;
    window.activeWindow = SPLIT_FULL_WINDOW;
    window.drawWindowType = SPLIT_FULL_WINDOW;
    window.drawWindow = WINDOW_LOCATION{0, bench::kH - 1, bench::kW - 1, 0};
  }
  // bAfresh: the frame after a change, everything drawn anew.
  void draw(bool bAfresh) {
    if (bAfresh) T_CHART_vReRenderAll();
    T_NAV_GROUP_vRender(&screen.bmp, &window);
  }
};

struct Copy {
  bench::Screen a, b;
  void operator()() { std::memcpy(b.words.data(), a.words.data(), a.words.size() * sizeof(U32)); }
};

// The screen opened on the group and the item highlighted.
void show(U16 u16Group, U16 u16Item) {
  T_NAV_GROUP_vShutdown();
  T_NAV_GROUP_DATA_bSetDefaultGroup(u16Group);
  T_NAV_GROUP_vSetup();
  T_NAV_GROUP_bEnterGroup(u16Group, u16Item);
}

// The frame as drawn afresh and as drawn again with nothing changed must be
// the same pixels; with SH_BENCH_PNG_DIR set both are written there for a
// person to look at.
bool bKeptFrameIsTheFrame(Frame& frame, const char* zName) {
  frame.draw(true);
  const std::vector<U32> afresh = frame.screen.words;
  frame.draw(false);
  if (const char* zDir = std::getenv("SH_BENCH_PNG_DIR")) {
    const std::string sName = std::string(zDir) + "/" + zName;
    Frame shown;
    std::copy(afresh.begin(), afresh.end(), shown.screen.words.begin());
    PNGDUMP_bWriteBitmap((sName + "_afresh.png").c_str(), &shown.screen.bmp);
    PNGDUMP_bWriteBitmap((sName + "_kept.png").c_str(), &frame.screen.bmp);
  }
  return frame.screen.words == afresh;
}

void run(benchmark::State& state, bool bAfresh, const char* zName) {
  Frame frame;
  Copy copy;
  if (!bKeptFrameIsTheFrame(frame, zName)) {
    state.SkipWithError("the frame drawn again differs from the frame drawn afresh");
    return;
  }
  const U32 u32TracksRead = T_NAV_OVERLAY_u32SavedTracksDrawnForTest();
  const U64 u64HeldNs = T_NAV_GROUP_u64NavDataHeldNsForTest() + T_NAV_OVERLAY_u64NavDataHeldNsForTest();
  const double t = Pair(
      state, [&] { frame.draw(bAfresh); }, std::ref(copy));
  const U64 u64Held =
      T_NAV_GROUP_u64NavDataHeldNsForTest() + T_NAV_OVERLAY_u64NavDataHeldNsForTest() - u64HeldNs;
  // Saved tracks read from their files and drawn a frame (not from their
  // kept pixels).
  state.counters["tracks_read"] =
      double(T_NAV_OVERLAY_u32SavedTracksDrawnForTest() - u32TracksRead) / double(state.iterations());
  bench::LowerBound(state, "a copy of the frame");
  bench::FrameBudget(state, t);
  // The frame holds RES_NAV_DATA but for the preview's drawing, which
  // holds it for its copies: the manager's holds and the preview's.
  bench::NavDataBudget(state, double(u64Held) * 1e-9 / double(state.iterations()));
  state.counters["preview_ids"] = T_NAV_GROUP_sViewForTest().u16ShowGroupListCount;
  // The names' layouts kept between frames, against their bound.
  U32 u32KeptNameBytes = 0;
  T_NAV_EDIT_vNamesKeptForTest(nullptr, &u32KeptNameBytes);
  state.counters["kept_name_kib"] = u32KeptNameBytes / 1024.0;
  state.counters["kept_name_kib_limit"] = T_NAV_EDIT_u32KeptNameBytesLimitForTest() / 1024.0;
}

void BM_FrameGroupOf25Highlighted(benchmark::State& state) {
  World& w = world();
  show(w.u16All, w.u16First);
  run(state, false, "BM_FrameGroupOf25Highlighted");
}
BENCHMARK(BM_FrameGroupOf25Highlighted)->Unit(benchmark::kMillisecond);

void BM_FrameGroupOf25HighlightedAfterAChange(benchmark::State& state) {
  World& w = world();
  show(w.u16All, w.u16First);
  run(state, true, "BM_FrameGroupOf25HighlightedAfterAChange");
}
BENCHMARK(BM_FrameGroupOf25HighlightedAfterAChange)->Unit(benchmark::kMillisecond);

void BM_FrameGroupReachingEverythingHighlighted(benchmark::State& state) {
  World& w = world();
  show(T_NAV_GROUP_DATA_nGetRootGroup(), w.u16All);
  run(state, false, "BM_FrameGroupReachingEverythingHighlighted");
}
BENCHMARK(BM_FrameGroupReachingEverythingHighlighted)->Unit(benchmark::kMillisecond);

void BM_FrameGroupReachingEverythingHighlightedAfterAChange(benchmark::State& state) {
  World& w = world();
  show(T_NAV_GROUP_DATA_nGetRootGroup(), w.u16All);
  run(state, true, "BM_FrameGroupReachingEverythingHighlightedAfterAChange");
}
BENCHMARK(BM_FrameGroupReachingEverythingHighlightedAfterAChange)->Unit(benchmark::kMillisecond);

// The search by name for "ab" over the whole store, its list and page
// filled, against a case-folding std::search over the same names.
void BM_SearchByNameOverTheFullStore(benchmark::State& state) {
  World& w = world();
  show(w.u16All, w.u16First);
  const std::vector<std::string> names = SearchNames();
  SEARCHBYMODE rec{};
  std::strcpy(rec.sName, "ab");
  size_t nFound = 0;
  auto fold = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  Pair(
      state,
      [&] {
        L_MUTEX_Guard guard(RES_NAV_DATA);
        T_NAV_GROUP_vSearchData(&rec, SEARCHBY_NAME);
      },
      [&] {
        static const std::string kAb = "ab";
        nFound = 0;
        for (const std::string& n : names) {
          if (std::search(n.begin(), n.end(), kAb.begin(), kAb.end(), fold) != n.end()) ++nFound;
        }
        benchmark::DoNotOptimize(nFound);
      });
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["found"] = T_NAV_GROUP_sViewForTest().u16ListCount;
  T_NAV_GROUP_vExitSearch();
}
BENCHMARK(BM_SearchByNameOverTheFullStore)->Unit(benchmark::kMicrosecond);

// One order over the 2,700 waypoints from their chain order, against
// std::sort of the same keys: the names by strcmp (A to Z, and by icon, all
// of one icon), or the points by their distance from the boat computed as
// the order computes it (course, both positions in degrees, the distance
// along that course; nearest first).
void sortPair(benchmark::State& state, SORTBY_ORDER eOrder) {
  SortWorld& w = sortWorld();
  std::vector<const char*> ref(w.names.size());
  std::vector<POINT> points;
  for (U16 u16Id : w.ids) points.push_back(T_NAV_pGetWaypoint(u16Id)->pt);
  std::vector<std::pair<double, size_t>> keys(points.size());
  const POINT boat{s_origin.x, s_origin.y - 20000};
  auto far = [&](const POINT& p) {
    DOUBLE dCourse = 0.0, dNm = 0.0;
    POSITION a{}, b{};
    nv_RouteAngle(&boat, &p, &dCourse);
    nv_MeterToDegr(&boat, &a);
    nv_MeterToDegr(&p, &b);
    nv_CalcDistance(&a, &b, dCourse, &dNm);
    return dNm;
  };
  Pair(
      state,
      [&] {
        L_MUTEX_Guard guard(RES_NAV_DATA);
        T_NAV_GROUP_vSetListForTest(w.ids.data(), static_cast<U32>(w.ids.size()));
        T_NAV_GROUP_vSortByOrder(eOrder);
      },
      [&] {
        if (eOrder == SORTBY_DISTANCE) {
          for (size_t i = 0; i < points.size(); ++i) keys[i] = {far(points[i]), i};
          std::sort(keys.begin(), keys.end());
          benchmark::DoNotOptimize(keys.data());
          return;
        }
        for (size_t i = 0; i < ref.size(); ++i) ref[i] = w.names[i].c_str();
        std::sort(ref.begin(), ref.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        benchmark::DoNotOptimize(ref.data());
      });
  state.counters["items"] = static_cast<double>(w.ids.size());
}

void BM_SortGroupOf2700AToZ(benchmark::State& state) { sortPair(state, SORTBY_A_TO_Z); }
BENCHMARK(BM_SortGroupOf2700AToZ)->Unit(benchmark::kMicrosecond);

void BM_SortGroupOf2700OneIcon(benchmark::State& state) { sortPair(state, SORTBY_ICON); }
BENCHMARK(BM_SortGroupOf2700OneIcon)->Unit(benchmark::kMicrosecond);

void BM_SortGroupOf2700NearestFirst(benchmark::State& state) { sortPair(state, SORTBY_DISTANCE); }
BENCHMARK(BM_SortGroupOf2700NearestFirst)->Unit(benchmark::kMicrosecond);

}  // namespace
