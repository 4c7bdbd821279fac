// What the chart benchmarks may share: one scratch root, kernel, settings
// database, font set and chart palette for the whole run, the boat at
// 47.991 N 122.35 W with a fix, and the store emptied between scenes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"

namespace bench {

inline void u32(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
inline void s32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
inline void f(FOURCHARID id, float v) {
  H_DATABASE_bUpdateEverythingFloat(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// Made once by the first scene of a run (a function-local static), removed
// with its root at the end.
struct ChartWorld {
  std::string sRoot;
  POINT boat{};
  explicit ChartWorld(const char* zName) {
    sRoot = (std::filesystem::temp_directory_path() / (std::string(zName) + "_XXXXXX")).string();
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
    POSITION pos{47.991, -122.35};
    nv_DegrToMeter(&pos, &boat);
    u32(DBID_IPFI, 1);
    s32(DBID_ILAT, boat.y);
    s32(DBID_ILON, boat.x);
    f(DBID_ISOG, static_cast<float>(5 * 0.5144444444444445));
    u32(DBID_SDBO, 0);
    u32(DBID_SDTM, 0);
    u32(DBID_SPAL, PALETTE2);
  }
  ~ChartWorld() { std::filesystem::remove_all(sRoot); }
  ChartWorld(const ChartWorld&) = delete;
  ChartWorld& operator=(const ChartWorld&) = delete;
};

inline void ClearStore() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) *T_NAV_pGetWaypoint(i) = WAYPOINT{};
  for (U32 i = 0; i < T_NAV_MAX_ROUTES; ++i) *T_NAV_pGetRoute(i) = ROUTE{};
  U_NAV_vClearTrack(&T_NAV_pGetCurrentTrackPtr()->sHeader);
}

// A waypoint named after its slot (the caller holds RES_NAV_DATA); a
// temporary one is drawn whatever the groups' visibility says.
inline void PutWaypoint(U32 nSlot, POINT pt, U8 u8Icon, U8 u8Status = T_NAV_SLOT_WAYPOINT) {
  WAYPOINT* w = T_NAV_pGetWaypoint(nSlot);
  *w = WAYPOINT{};
  w->u8Status = u8Status;
  w->u8Icon = u8Icon;
  w->u32DateTime = 1000;
  w->pt = pt;
  std::snprintf(w->sName, sizeof w->sName, "WP%04u", nSlot);
}

// A whole-screen pane of a layer with its draw function.
struct PaneView {
  Screen screen;
  WINDOW_SPECIFICATION window{};
  void (*pfnDraw)(BITMAP*, WINDOW_SPECIFICATION_POINTER);
  PaneView(LAYER_ID eLayer, void (*pfn)(BITMAP*, WINDOW_SPECIFICATION_POINTER)) : pfnDraw(pfn) {
    window.currentLayer = eLayer;
    window.activeWindow = SPLIT_FULL_WINDOW;
    window.drawWindowType = SPLIT_FULL_WINDOW;
    window.drawWindow = WINDOW_LOCATION{0, kH - 1, kW - 1, 0};
  }
  void draw() { pfnDraw(&screen.bmp, &window); }
};

// The reference: a copy of the 768,000-byte frame.
struct FrameCopy {
  Screen a, b;
  void operator()() { std::memcpy(b.words.data(), a.words.data(), a.words.size() * sizeof(U32)); }
};

}  // namespace bench
