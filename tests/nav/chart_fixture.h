// The chart drawn in-process in a test: an 800 x 480 screen and the
// database holding a boat with a fix, north up, scale 17, kilometres, no
// readouts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav_alarm.h"
#include "support/db_support.h"

inline constexpr double kBoatLat = 47.991;  // between two whole minutes
inline constexpr double kBoatLon = -122.35;

// The chart in a test: an 800 x 480 screen, the database holding a boat
// with a fix, north up, scale 17, kilometres, no readouts.
struct Chart {
  std::vector<U32> buffer = std::vector<U32>(G_SCREEN_WIDTH * G_SCREEN_HEIGHT / 2);
  BITMAP bitmap{};
  WINDOW_SPECIFICATION window{};
  POINT boat{};

  Chart() {
    DB_SUPPORT_vSetUp();
    static const bool bFonts = [] {
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE && NAV_PATTERNS_bInit() == TRUE;
    }();
    EXPECT_TRUE(bFonts);
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
    T_CHART_vLoadPalette(PALETTE2);
    T_CHART_vClearForTest();
    T_NAV_ALARM_vClearForTest();
    G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &bitmap, buffer.data());
    window.currentLayer = CHART_VIEW_PRIORITY;
    window.activeWindow = SPLIT_FULL_WINDOW;
    window.drawWindowType = SPLIT_FULL_WINDOW;
    window.drawWindow = WINDOW_LOCATION{0, G_SCREEN_HEIGHT - 1, G_SCREEN_WIDTH - 1, 0};
    POSITION pos{kBoatLat, kBoatLon};
    nv_DegrToMeter(&pos, &boat);
    u32(DBID_CVEW, CHART_VIEW_PRIORITY);
    u32(DBID_IPFI, 1);
    setBoat(boat);
    f(DBID_IHDG, 90.0f);
    u32(DBID_SCUV, FALSE);
    s32(DBID_SNCS, 17);
    u32(DBID_SUDS, U_KM);
    u32(DBID_SDBO, 0);
    u32(DBID_SDTM, 0);
  }
  static void u32(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void s32(FOURCHARID id, S32 v) {
    H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void f(FOURCHARID id, float v) {
    H_DATABASE_bUpdateEverythingFloat(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  void setBoat(POINT p) {
    s32(DBID_ILAT, p.y);
    s32(DBID_ILON, p.x);
  }
  void draw() { T_CHART_vDrawChartView(&bitmap, &window); }
  COLOR at(S32 x, S32 y) const {
    const auto* px = reinterpret_cast<const COLOR*>(buffer.data());
    return px[(G_SCREEN_HEIGHT - 1 - y) * G_SCREEN_WIDTH + x];
  }
};
