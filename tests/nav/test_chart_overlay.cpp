// The chart overlay drawn in-process over the chart view: a scene of
// waypoints, a saved route, the current track with a gap and an AIS target
// in alarm, probed where our own projection puts them; and the faults the
// overlay mends (proximity list, icon numbers, route counts, the
// highlighted route, the preview's declutter room).
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/u_wstring.h"
#include "support/ais_targets.h"
#include "chart_fixture.h"
#include "graphics/icon_data.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "nav/t_nav_overlay.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/paths.h"

namespace test_chart_overlay {

namespace {

constexpr S32 kMMPerPixel = 32;  // scale 17

COLOR entry(U32 n) { return gCOLOR_pcolColorTable[n]; }

// A waypoint slot filled directly, dx, dy pixels from the boat.
void putWaypoint(const Chart& c, U32 nSlot, S32 dx, S32 dy, U8 u8Icon, const char* zName) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  WAYPOINT* w = T_NAV_pGetWaypoint(nSlot);
  *w = WAYPOINT{};
  w->u8Status = T_NAV_SLOT_WAYPOINT;
  w->u8Icon = u8Icon;
  w->u32DateTime = 1000;
  w->pt = POINT{c.boat.x + dx * kMMPerPixel, c.boat.y + dy * kMMPerPixel};
  std::snprintf(w->sName, sizeof w->sName, "%s", zName);
  // As if a visible group held it: the overlay draws only those.
  T_NAV_GROUP_vSetWaypointVisible(static_cast<S32>(nSlot));
}

void clearStore() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) *T_NAV_pGetWaypoint(i) = WAYPOINT{};
  for (U32 i = 0; i < T_NAV_MAX_ROUTES; ++i) *T_NAV_pGetRoute(i) = ROUTE{};
  U_NAV_vClearTrack(&T_NAV_pGetCurrentTrackPtr()->sHeader);
}

// The scene's view info, as the chart view fills it for a full-screen pane.
NAV_VIEW_INFO viewInfo(Chart& c) {
  NAV_VIEW_INFO info{};
  info.pBitmap = &c.bitmap;
  gr_InitGC(&info.GrContext, G_SCREEN_WIDTH, G_SCREEN_HEIGHT, reinterpret_cast<VSCREENPTR>(c.buffer.data()));
  info.ptBoatMM = c.boat;
  info.fBoatHeading = 90.0f;
  info.ptCenterMM = c.boat;
  info.CenterOffset = POINT{400, 240};
  gr_ResetRotationContext(&info.RotContext);
  info.nWindowWidth = G_SCREEN_WIDTH;
  info.nWindowHeight = G_SCREEN_HEIGHT;
  info.nChartScale = 17;
  info.nPixelsPerMMM = 1 << 15;
  return info;
}

bool near(const Chart& c, S32 x, S32 y, COLOR want) {
  for (S32 dy = -1; dy <= 1; ++dy) {
    for (S32 dx = -1; dx <= 1; ++dx) {
      if (c.at(x + dx, y + dy) == want) return true;
    }
  }
  return false;
}

// The scene: the boat at 5 kn on 090 with its standard course line, three
// waypoints, a saved route, the current track with a gap and a cargo vessel
// in alarm.
void buildScene(Chart& c) {
  clearStore();
  Chart::f(DBID_ISOG, static_cast<float>(5 * 0.5144444444444445));  // 5 kn
  Chart::u32(DBID_SCCP, 1);
  Chart::u32(DBID_SAIS, TRUE);
  Chart::s32(DBID_STCL, 0);
  Chart::u32(DBID_SNCP, 3);
  Chart::u32(DBID_SNCC, 9);
  Chart::u32(DBID_SPAL, PALETTE2);
  Chart::u32(DBID_CCRT, 50);
  Chart::u32(DBID_ICWP, 0xFFFF);
  Chart::u32(DBID_IDTM, 5000);
  putWaypoint(c, 0, 120, 150, 3, "WP001");
  putWaypoint(c, 1, 200, -100, 5, "WP002");
  putWaypoint(c, 2, 300, -40, 6, "WP003");
  T_NAV_TWR_vHashWaypoints();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    ROUTE* r = T_NAV_pGetRoute(0);
    r->nCount = 2;
    r->u32DateTime = 1000;
    r->anWaypoint[0] = 1;
    r->anWaypoint[1] = 2;
    // The current track west of the boat, with a gap between 150 and 250.
    TRACK* t = T_NAV_pGetCurrentTrackPtr();
    for (S32 x : {100, 150})
      U_NAV_vAddTrackPoint(t, POINT{c.boat.x - (400 - x) * kMMPerPixel, c.boat.y}, 0, FALSE);
    U_NAV_vAddTrackPoint(t, POINT{c.boat.x - 150 * kMMPerPixel, c.boat.y}, 0, TRUE);
    U_NAV_vAddTrackPoint(t, POINT{c.boat.x - 100 * kMMPerPixel, c.boat.y}, 0, FALSE);
  }
  // A cargo vessel in alarm 150 pixels west and 120 south, heading north-east.
  POINT ptAis{c.boat.x - 150 * kMMPerPixel, c.boat.y - 120 * kMMPerPixel};
  POSITION posAis{};
  nv_MeterToDegr(&ptAis, &posAis);
  const AIS_TEST_TARGET target{366000001, posAis.lat, posAis.lon, 10.0, 45.0, 70, 5.0, true, true, 4990};
  AIS_TEST_vSetTargets(&target, 1);
}

TEST(ChartOverlay, SceneStandsWhereTheProjectionPutsIt) {
  Chart c;
  buildScene(c);
  c.draw();
  const COLOR water = entry(100);
  // The boat over its point; the standard course line to x 575 with its dot.
  EXPECT_NE(c.at(400, 240), water);
  EXPECT_TRUE(near(c, 500, 240, entry(39)));
  EXPECT_TRUE(near(c, 575, 240, entry(39)));
  EXPECT_EQ(c.at(590, 240), water);
  // Each waypoint's icon.
  for (auto [x, y] : {std::pair{520, 390}, std::pair{600, 140}, std::pair{700, 200}}) {
    EXPECT_NE(c.at(x, y), water) << x << ", " << y;
  }
  // The saved route's leg between waypoints 1 and 2.
  EXPECT_TRUE(near(c, 650, 170, 0xBDD7));
  // The current track in palette index 9 both sides of the gap, water in it.
  const COLOR track = entry(148 + 9);
  EXPECT_TRUE(near(c, 125, 240, track));
  EXPECT_EQ(c.at(200, 240), water);
  EXPECT_TRUE(near(c, 275, 240, track));
  EXPECT_TRUE(near(c, 350, 240, track));
  // The target: its red image, its closest-approach line to the north-east.
  EXPECT_NE(c.at(250, 120), water);
  EXPECT_TRUE(near(c, 250 + 40, 120 + 40, entry(148 + 9)));
}

// The scene as a picture: a person looked at the committed reference once;
// any change of the drawing shows here and is written beside the build.
TEST(ChartOverlay, SceneMatchesItsReferencePicture) {
  Chart c;
  buildScene(c);
  c.draw();
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/nav/ref/chart_scene.png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/chart_scene_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bitmap, actual.c_str()), 0) << "see " << actual;
}

TEST(ChartOverlay, PreviewStopsTheProximityListAtItsEnd) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SNWP, TRUE);
  Chart::f(DBID_ISPD, 0.0f);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) putWaypoint(c, i, static_cast<S32>(i % 50) * 4, 0, 0, "W");
  std::vector<U16> ids;
  for (int nRound = 0; nRound < 2; ++nRound) {
    for (U16 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) ids.push_back(i);
  }
  ids.push_back(0xFFFF);
  NAV_VIEW_INFO info = viewInfo(c);
  info.nChartScale = 16;  // flags are listed up to scale 16
  info.nPixelsPerMMM = 1 << 16;
  T_NAV_OVERLAY_vClearProximityForTest();
  T_NAV_vDrawChartTwrSelected(&info, ids.data());
  EXPECT_EQ(T_NAV_OVERLAY_u32ProximityCountForTest(), 3000u);
  // The overlay clears it and keeps at most ten.
  T_NAV_vDrawChartOverlay(&info, TRUE, FALSE);
  EXPECT_LE(T_NAV_OVERLAY_u32ProximityCountForTest(), 10u);
}

TEST(ChartOverlay, IconNumbersBeyondTheLargeIconsDrawIconZero) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SNCR, 0);
  auto drawOne = [&](U8 u8Icon) {
    std::fill(c.buffer.begin(), c.buffer.end(), 0u);
    putWaypoint(c, 0, 0, 0, u8Icon, "");
    NAV_VIEW_INFO info = viewInfo(c);
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &info, 0x7FFFFFFF);
    return c.buffer;
  };
  const std::vector<U32> icon0 = drawOne(0);
  EXPECT_NE(icon0, std::vector<U32>(icon0.size(), 0u));
  for (U8 u8Icon : {U8{83}, U8{200}, U8{255}}) EXPECT_EQ(drawOne(u8Icon), icon0) << int(u8Icon);
}

TEST(ChartOverlay, SavedRouteDrawsAtMostFiftyPoints) {
  Chart c;
  clearStore();
  for (U32 i = 0; i < 50; ++i) putWaypoint(c, i, -300 + static_cast<S32>(i) * 12, (i % 2) * 40, 0, "");
  ROUTE route{};
  route.u32DateTime = 1000;
  for (U16 i = 0; i < 50; ++i) route.anWaypoint[i] = i;
  auto drawRoute = [&](U32 nCount) {
    std::fill(c.buffer.begin(), c.buffer.end(), 0u);
    // Received data may claim more points than the route holds; the copy on
    // the heap ends where the record ends, so reading past it is caught.
    std::vector<ROUTE> heap(1, route);
    heap[0].nCount = nCount;
    NAV_VIEW_INFO info = viewInfo(c);
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vRenderSavedRoute(heap.data(), &info, FALSE);
    return c.buffer;
  };
  const std::vector<U32> fifty = drawRoute(50);
  EXPECT_EQ(drawRoute(60), fifty);
  EXPECT_EQ(drawRoute(0x3FFFFFFF), fifty);
}

TEST(ChartOverlay, RouteBeingTravelledIsNotHighlighted) {
  Chart c;
  clearStore();
  putWaypoint(c, 0, -100, 0, 0, "A");
  putWaypoint(c, 1, 100, 0, 0, "B");
  T_NAV_TWR_vHashWaypoints();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    ROUTE* r = T_NAV_pGetRoute(3);
    r->nCount = 2;
    r->u32DateTime = 1000;
    r->anWaypoint[0] = 0;
    r->anWaypoint[1] = 1;
  }
  Chart::u32(DBID_ICWP, 0);
  Chart::u32(DBID_SPAL, PALETTE2);
  const COLOR highlight = entry(36);
  struct Case {
    U32 u32Active;
    bool bHighlighted;
  };
  for (const Case& k : {Case{50, true}, Case{3, false}, Case{7, true}}) {
    SCOPED_TRACE(k.u32Active);
    Chart::u32(DBID_CCRT, k.u32Active);
    T_CHART_vReRenderAll();
    c.draw();
    EXPECT_EQ(c.at(450, 240) == highlight, k.bHighlighted);
  }
}

TEST(ChartOverlay, PreviewWaypointHasRoomForItsWholeName) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SNWD, 1);  // decluttering on
  Chart::u32(DBID_SPAL, PALETTE2);
  putWaypoint(c, 0, 0, 0, 0, "LONGNAME1");
  auto nameWidth = [&](S32 s32Room) {
    std::fill(c.buffer.begin(), c.buffer.end(), 0u);
    NAV_VIEW_INFO info = viewInfo(c);
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &info, s32Room);
    }
    S32 nRight = 0;
    for (S32 y = 200; y < 280; ++y) {
      for (S32 x = 420; x < 600; ++x) {
        if (c.at(x, y) != 0) nRight = std::max(nRight, x);
      }
    }
    return nRight;
  };
  const S32 nWhole = nameWidth(0x7FFFFFFF);
  EXPECT_GT(nWhole, 460) << "a lone waypoint's room is ample";
  EXPECT_EQ(nameWidth(0x32000000), nWhole);
  // A room of 60 pixels (in mercator metres) shortens the name.
  EXPECT_LT(nameWidth(60 * kMMPerPixel), nWhole);
  EXPECT_EQ(nameWidth(-1), 0) << "a decluttered waypoint has no name";
  // The preview passes the ample room.
  std::fill(c.buffer.begin(), c.buffer.end(), 0u);
  U16 ids[] = {0, 0xFFFF};
  NAV_VIEW_INFO info = viewInfo(c);
  T_NAV_vDrawChartTwrSelected(&info, ids);
  S32 nRight = 0;
  for (S32 y = 200; y < 280; ++y) {
    for (S32 x = 420; x < 600; ++x) {
      if (c.at(x, y) != 0) nRight = std::max(nRight, x);
    }
  }
  EXPECT_EQ(nRight, nWhole);
}

// The AIS cases: each target alone 150 pixels west of the boat, drawn by
// the whole overlay.
// In a wide language the store widens a fetched waypoint's name in place
// (its first byte then 0): the overlay still draws the name beside the icon,
// whole, and cut with its dots where decluttering leaves less room.
TEST(ChartOverlay, AWaypointsNameShowsInAWideLanguage) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SPAL, PALETTE2);
  auto rightmost = [&](const char* zName, S32 s32Room = 0x7FFFFFFF) {
    Chart::u32(DBID_SNWD, s32Room == 0x7FFFFFFF ? 0 : 1);
    putWaypoint(c, 0, 0, 0, 0, zName);
    std::fill(c.buffer.begin(), c.buffer.end(), 0u);
    NAV_VIEW_INFO info = viewInfo(c);
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &info, s32Room);
    }
    S32 nRight = 0;
    for (S32 y = 200; y < 280; ++y) {
      for (S32 x = 380; x < 600; ++x) {
        if (c.at(x, y) != 0) nRight = std::max(nRight, x);
      }
    }
    return nRight;
  };
  const S32 nIcon = rightmost("");
  for (U32 u32Language : {0u, 22u, 23u, 24u}) {
    Chart::u32(DBID_SLNG, u32Language);
    U_WSTRING_vUpdateCurrentLanguage();
    EXPECT_GT(rightmost("LK0"), nIcon + 10) << "language " << u32Language;
    const S32 nWhole = rightmost("LONGNAME1");
    const S32 nCut = rightmost("LONGNAME1", 60 * kMMPerPixel);
    EXPECT_LT(nCut, nWhole) << "language " << u32Language;
    EXPECT_GT(nCut, nIcon + 10) << "language " << u32Language;
  }
  Chart::u32(DBID_SNWD, 0);
  Chart::u32(DBID_SLNG, 0);
  U_WSTRING_vUpdateCurrentLanguage();
}

// The chart of the AIS tests: an empty store, the clock at 100000, no north
// arrow, the boat lying still.
void AisChart() {
  clearStore();
  Chart::u32(DBID_IDTM, 100000);
  Chart::u32(DBID_SNUP, FALSE);
  Chart::f(DBID_ISOG, 0.0f);
}

TEST(ChartOverlay, AisTargets) {
  Chart c;
  AisChart();
  Chart::u32(DBID_SLBL, FALSE);
  POINT pt{c.boat.x - 150 * kMMPerPixel, c.boat.y};
  POSITION pos{};
  nv_MeterToDegr(&pt, &pos);
  const COLOR water = entry(100);
  auto drawTarget = [&](const AIS_TEST_TARGET& t, bool bOn) {
    Chart::u32(DBID_SAIS, bOn ? TRUE : FALSE);
    AIS_TEST_vSetTargets(&t, 1);
    T_CHART_vReRenderAll();
    c.draw();
  };
  // Off: nothing drawn where the target is.
  AIS_TEST_TARGET t{366000001, pos.lat, pos.lon, 10.0, 90.0, 70, 0.0, true, false, 100000};
  drawTarget(t, false);
  EXPECT_EQ(c.at(250, 240), water);
  // On, heard now: the normal image; heard eleven minutes ago: the grey one;
  // in alarm it is red even then.
  auto centre = [&] { return c.at(250, 238); };
  drawTarget(t, true);
  const COLOR normal = centre();
  EXPECT_NE(normal, water);
  t.s32ReceiveTime = 100000 - 11 * 60;
  drawTarget(t, true);
  const COLOR grey = centre();
  EXPECT_NE(grey, normal);
  t.bAlarm = true;
  drawTarget(t, true);
  EXPECT_NE(centre(), grey);
  EXPECT_NE(centre(), normal);
  // "STCL" 0: the course line's ring sits on the target's own point; a
  // course line of 60 s at 10 kn (309 m, about 14 pixels) moves it east.
  t.bAlarm = false;
  t.s32ReceiveTime = 100000;
  Chart::s32(DBID_STCL, 0);
  drawTarget(t, true);
  EXPECT_EQ(c.at(250 + 30, 240), water);
  Chart::s32(DBID_STCL, 600);
  drawTarget(t, true);
  EXPECT_NE(c.at(250 + 60, 240), water) << "ten minutes at 10 kn: about 140 pixels of course line";
  // A course line whose length overflows 32 bits is capped: it runs to the
  // edge of the screen and no further.
  t.dSog = 102.2;
  Chart::s32(DBID_STCL, 0x7FFFFFFF);
  drawTarget(t, true);
  EXPECT_NE(c.at(700, 240), water);
  // No valid course: unrotated, no course line.
  t.dSog = 10.0;
  t.bCogValid = false;
  Chart::s32(DBID_STCL, 600);
  drawTarget(t, true);
  EXPECT_NE(c.at(250, 240), water);
  EXPECT_EQ(c.at(250 + 60, 240), water);
}

// Labels give way: a label that would cover the own boat, another target's
// symbol or another label goes to another side of its symbol. The label
// pixels are those the labels setting changes.
TEST(ChartOverlay, AisLabelsKeepClearOfTheBoatTheSymbolsAndEachOther) {
  Chart c;
  AisChart();
  Chart::u32(DBID_SAIS, TRUE);
  Chart::s32(DBID_STCL, 0);
  // Pixel offsets from the boat (at 400, 240): one just west of the boat,
  // two side by side further off.
  const POINT aOffsets[] = {{-40, 0}, {-150, 100}, {-125, 100}};
  std::vector<AIS_TEST_TARGET> targets;
  for (U32 i = 0; i < 3; ++i) {
    POINT pt{c.boat.x + aOffsets[i].x * kMMPerPixel, c.boat.y + aOffsets[i].y * kMMPerPixel};
    POSITION pos{};
    nv_MeterToDegr(&pt, &pos);
    targets.push_back(
        AIS_TEST_TARGET{366000001 + i, pos.lat, pos.lon, 0.0, 90.0, 70, 0.0, false, false, 100000});
  }
  auto draw = [&](const std::vector<AIS_TEST_TARGET>& v, bool bLabels) {
    Chart::u32(DBID_SLBL, bLabels ? TRUE : FALSE);
    AIS_TEST_vSetTargets(v.data(), static_cast<U32>(v.size()));
    T_CHART_vReRenderAll();
    c.draw();
    return c.buffer;
  };
  auto labelPixels = [&](const std::vector<AIS_TEST_TARGET>& v) {
    const std::vector<U32> off = draw(v, false);
    const std::vector<U32> on = draw(v, true);
    std::vector<bool> ink(800 * 480);
    const auto* a = reinterpret_cast<const COLOR*>(off.data());
    const auto* b = reinterpret_cast<const COLOR*>(on.data());
    for (size_t k = 0; k < ink.size(); ++k) ink[k] = a[k] != b[k];
    return ink;  // rows top first
  };
  const std::vector<bool> all = labelPixels(targets);
  auto inkIn = [&](const std::vector<bool>& ink, S32 cx, S32 cy, S32 half) {
    int n = 0;
    for (S32 y = cy - half; y <= cy + half; ++y)
      for (S32 x = cx - half; x <= cx + half; ++x) n += ink[size_t((479 - y) * 800 + x)];
    return n;
  };
  EXPECT_EQ(inkIn(all, 400, 240, 18), 0) << "nothing over the boat";
  EXPECT_EQ(inkIn(all, 400 - 125, 240 + 100, 9), 0) << "nothing over the eastern symbol of the pair";
  // Each label whole: the labels together ink as many pixels as each alone.
  int nAlone = 0;
  for (const AIS_TEST_TARGET& t : targets) {
    const std::vector<bool> one = labelPixels({t});
    nAlone += int(std::count(one.begin(), one.end(), true));
  }
  EXPECT_GT(nAlone, 0);
  EXPECT_EQ(int(std::count(all.begin(), all.end(), true)), nAlone) << "no label over another";
  Chart::u32(DBID_SLBL, FALSE);
  Chart::u32(DBID_SAIS, FALSE);
}

TEST(ChartOverlay, HiddenAndTravelledRoutesAreLeftToTheirPasses) {
  Chart c;
  clearStore();
  putWaypoint(c, 0, -100, 60, 0, "");
  putWaypoint(c, 1, 100, 60, 0, "");
  T_NAV_TWR_vHashWaypoints();
  Chart::u32(DBID_SPAL, PALETTE2);
  Chart::u32(DBID_ICWP, 0xFFFF);
  struct Case {
    bool bHide;
    U32 u32Active;
    bool bDrawn;
  };
  for (const Case& k : {Case{false, 50, true}, Case{true, 50, false}, Case{false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << k.bHide << " " << k.u32Active);
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      ROUTE* r = T_NAV_pGetRoute(0);
      *r = ROUTE{};
      r->nCount = 2;
      r->u32DateTime = 1000;
      r->bHide = k.bHide ? TRUE : FALSE;
      r->anWaypoint[1] = 1;
    }
    Chart::u32(DBID_CCRT, k.u32Active);
    T_CHART_vReRenderAll();
    c.draw();
    EXPECT_EQ(near(c, 400, 300, 0xBDD7), k.bDrawn);
  }
}

TEST(ChartOverlay, FifteenListedWaypointsGiveTenFlagsNearestOnTop) {
  Chart c;
  clearStore();
  Chart::s32(DBID_SNCS, 16);
  Chart::u32(DBID_SNWP, TRUE);
  Chart::f(DBID_ISPD, 0.0f);
  Chart::u32(DBID_SNUP, FALSE);
  for (U32 i = 0; i < 15; ++i) putWaypoint(c, i, -380 + static_cast<S32>(i) * 50, -150, 0, "");
  T_NAV_TWR_vHashWaypoints();
  c.draw();
  EXPECT_EQ(T_NAV_OVERLAY_u32ProximityCountForTest(), 10u);
}

TEST(ChartOverlay, TrackStylesGapsAndTheHiddenCurrentTrack) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SNUP, FALSE);
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    TRACK* t = T_NAV_pGetCurrentTrackPtr();
    // Points one pixel apart along y 100, from x 100 to 300.
    for (S32 x = 100; x <= 300; ++x)
      U_NAV_vAddTrackPoint(t, POINT{c.boat.x + (x - 400) * kMMPerPixel, c.boat.y - 140 * kMMPerPixel}, 0,
                           FALSE);
  }
  Chart::u32(DBID_SNCC, 9);
  const COLOR water = entry(100);
  // Columns of x 100-300 with anything but water about the track's row
  // (five grid lines cross it).
  auto columns = [&] {
    int n = 0;
    for (S32 x = 100; x <= 300; ++x) {
      bool bAny = false;
      for (S32 y = 95; y <= 105; ++y) bAny = bAny || c.at(x, y) != water;
      n += bAny;
    }
    return n;
  };
  auto drawStyle = [&](U32 u32Style) {
    Chart::u32(DBID_SNCP, u32Style);
    T_CHART_vReRenderAll();
    c.draw();
    return columns();
  };
  EXPECT_EQ(drawStyle(2), 201) << "solid: the whole stretch";
  EXPECT_EQ(drawStyle(3), 201) << "wide";
  // Points: a print of three columns at most every fourth pixel.
  const int nPoints = drawStyle(0);
  EXPECT_GT(nPoints, 120);
  EXPECT_LE(nPoints, 51 * 3 + 5);
  // A hidden current track is not drawn; only the grid crosses the row.
  Chart::u32(DBID_SCTV, FALSE);
  EXPECT_LE(drawStyle(2), 5);
}

// Saved tracks drawn from the pixels kept of their drawing look as drawn
// from their files, in every style, over a busy picture, two of them
// crossing over a waypoint: on the frame that keeps them, on the next ones
// (which read no file), after one track's file changed (that one is read
// again) and after the scale changed and came back (each projection is
// kept on its own).
TEST(ChartOverlay, SavedTracksKeptAsTheirPixelsDrawAsFromTheirFiles) {
  SUPPORT_ScratchRoot root;
  Chart c;
  clearStore();
  Chart::u32(DBID_SNCR, 0);
  T_NAV_NVRAM_vInit();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vInitTracksWaypointsRoutes();
  }
  putWaypoint(c, 0, 40, 10, 3, "UNDER");
  // A loop many points to the pixel, a gap, and a stretch off the screen.
  auto makeTrack = [&](double dPhase, S32 nRadius) {
    auto pTrack = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pTrack->sHeader);
    for (int i = 0; i <= 600; ++i) {
      const double a = dPhase + i * 0.0125;
      const POINT pt{c.boat.x + static_cast<S32>(std::lround(nRadius * kMMPerPixel * std::cos(a) * 1.5)),
                     c.boat.y + static_cast<S32>(std::lround(nRadius * kMMPerPixel * std::sin(2 * a)))};
      U_NAV_vAddTrackPoint(pTrack.get(), pt, 0, i == 300 ? TRUE : FALSE);
    }
    for (int i = 0; i < 20; ++i)
      U_NAV_vAddTrackPoint(pTrack.get(), POINT{c.boat.x + (300 + 30 * i) * kMMPerPixel, c.boat.y}, 0, FALSE);
    return pTrack;
  };
  U16 aSlot[2] = {};
  for (int t = 0; t < 2; ++t) {
    auto pTrack = makeTrack(t * 0.7, 120 + 40 * t);
    aSlot[t] = T_NAV_nAddTrack(pTrack.get(), 1000 + t, nullptr, TRUE);
    ASSERT_NE(aSlot[t], 0xFFFF);
    T_NAV_bSetTrackColor(aSlot[t], 3 + 5 * t);
  }
  const U16 u16Unit = T_NAV_GROUP_DATA_u16Getu7UnitID();
  std::vector<U16> ids = {0, static_cast<U16>(0x8000 | u16Unit | aSlot[0]),
                          static_cast<U16>(0x8000 | u16Unit | aSlot[1]), 0xFFFF};
  auto busy = [&] {
    for (size_t i = 0; i < c.buffer.size(); ++i) c.buffer[i] = static_cast<U32>(i * 2654435761u);
  };
  // The picture with every track read from its file and drawn.
  auto fromFiles = [&](NAV_VIEW_INFO info) {
    busy();
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vRenderBoat(&info);
    T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &info, 0x7FFFFFFF);
    for (U16 u16Slot : aSlot) {
      TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(u16Slot);
      T_NAV_vRenderTrack(pTrack, &info, FALSE, T_NAV_nGetTrackStyle(u16Slot), T_NAV_nGetTrackColor(u16Slot));
      T_NAV_NVRAM_vReleaseTrack();
    }
    return c.buffer;
  };
  // The preview's picture and how many track files it read.
  auto preview = [&](NAV_VIEW_INFO info, U32* pnRead) {
    busy();
    const U32 n = T_NAV_OVERLAY_u32SavedTracksDrawnForTest();
    T_NAV_vDrawChartTwrSelected(&info, ids.data());
    *pnRead = T_NAV_OVERLAY_u32SavedTracksDrawnForTest() - n;
    return c.buffer;
  };
  NAV_VIEW_INFO near = viewInfo(c), far = viewInfo(c);
  // The track points' picture as the chart view's context prints it.
  for (NAV_VIEW_INFO* p : {&near, &far}) {
    gr_SetBitmapZoom(&p->GrContext, 1, 1);
    gr_SetBitmapDirection(&p->GrContext, 0);
    gr_SetTranspAttr(&p->GrContext, 0, 15);
  }
  far.nChartScale = 18;
  far.nPixelsPerMMM = 1 << 14;
  // Pixels where two pictures differ (a count, not a dump of both).
  auto differing = [](const std::vector<U32>& a, const std::vector<U32>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  for (U32 u32Style : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(u32Style);
    for (U16 u16Slot : aSlot) T_NAV_bSetTrackStyle(u16Slot, u32Style);
    U32 nRead = 0;
    // The tracks' own pixels: the picture without them.
    {
      NAV_VIEW_INFO info = near;
      busy();
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vRenderBoat(&info);
      T_NAV_vRenderWaypoint(0, T_NAV_pGetWaypoint(0), &info, 0x7FFFFFFF);
    }
    const std::vector<U32> without = c.buffer;
    const std::vector<U32> want = fromFiles(near);
    EXPECT_GT(differing(want, without), 1000u);
    EXPECT_EQ(differing(preview(near, &nRead), want), 0u);
    EXPECT_EQ(differing(preview(near, &nRead), want), 0u);
    EXPECT_EQ(nRead, 0u);
    // Another loop in the first track's file.
    auto pOther = makeTrack(2.0, 90 + static_cast<S32>(u32Style));
    T_NAV_NVRAM_vSaveTrack(pOther.get(), aSlot[0], TRUE);
    const std::vector<U32> changed = fromFiles(near);
    EXPECT_GT(differing(changed, want), 100u);
    EXPECT_EQ(differing(preview(near, &nRead), changed), 0u);
    EXPECT_EQ(nRead, 1u);
    const std::vector<U32> farWant = fromFiles(far);
    EXPECT_EQ(differing(preview(far, &nRead), farWant), 0u);
    EXPECT_EQ(nRead, 2u);
    EXPECT_EQ(differing(preview(near, &nRead), changed), 0u);
    EXPECT_EQ(nRead, 0u);
  }
}

TEST(ChartOverlay, PreviewWithAnEmptyListDrawsOnlyTheBoat) {
  Chart c;
  clearStore();
  putWaypoint(c, 0, 100, 0, 0, "WP");
  NAV_VIEW_INFO info = viewInfo(c);
  U16 ids[] = {0xFFFF};
  T_NAV_vDrawChartTwrSelected(&info, ids);
  EXPECT_NE(c.at(400, 240), 0);
  EXPECT_EQ(c.at(500, 240), 0);
  EXPECT_EQ(c.at(520, 240), 0);
}

TEST(ChartOverlay, ProximityDistanceTexts) {
  struct Case {
    double m;
    U32 units;
    const char* text;
  };
  const Case cases[] = {
      {100.0, U_STAT_MILES, "328ft"},
      {400.0, U_STAT_MILES, "0.25sm"},
      {999.0, U_KM, "999m"},
      {1500.0, U_KM, "1.50km"},
      {500.0, U_NAUT_MILES_M, "500m"},
      {1852.0, U_NAUT_MILES_M, "1.00nm"},
      // The threshold of nautical miles with feet keeps its own factor:
      // 265 m is 869 ft, but counts as 1000 or more.
      {250.0, U_NAUT_MILES_FT, "820ft"},
      {265.0, U_NAUT_MILES_FT, "0.14nm"},
      {2000.0, U_KNOTS, "2.00km"},
  };
  for (const Case& k : cases) {
    char s[32];
    T_NAV_vFormatProximityDistance(k.m, k.units, s);
    EXPECT_STREQ(s, k.text) << k.m << " " << k.units;
  }
}

// Metres east of the boat as pixels at scale 17, on the International
// ellipsoid: a rhumb line due east keeps the latitude.
double pixelsEast(double dMetres) {
  const double a = 6378388.0, f = 1.0 / 297.0, e2 = f * (2 - f);
  const double phi = kBoatLat * M_PI / 180.0;
  const double N = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  const double dLonDeg = dMetres / (N * std::cos(phi)) * 180.0 / M_PI;
  return dLonDeg * 111323.8715697006 / kMMPerPixel;
}

// A colour within (x0..x1, y0..y1).
bool anyIn(const Chart& c, S32 x0, S32 x1, S32 y0, S32 y1, COLOR want) {
  for (S32 y = y0; y <= y1; ++y) {
    for (S32 x = x0; x <= x1; ++x) {
      if (x >= 0 && x < G_SCREEN_WIDTH && y >= 0 && y < G_SCREEN_HEIGHT && c.at(x, y) == want) return true;
    }
  }
  return false;
}

// "SCCP" 3 at 5 kn on 090, scale 17: a mark every 2 statute miles across
// the course in entry 39, the time to it above and the range below in the
// label colour; below the projection's least speed nothing.
TEST(ChartOverlay, RangeMarksAlongTheCourse) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SCCP, 3);
  Chart::u32(DBID_SPAL, PALETTE2);
  Chart::f(DBID_ISOG, static_cast<float>(5 * 0.5144444444444445));
  c.draw();
  const COLOR mark = entry(39), label = entry(35), water = entry(100);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const S32 x = static_cast<S32>(std::lround(400 + pixelsEast(i * 2 * 1609.344)));
    EXPECT_TRUE(anyIn(c, x - 1, x + 1, 228, 232, mark)) << "the mark above the course at " << x;
    EXPECT_TRUE(anyIn(c, x - 1, x + 1, 248, 252, mark)) << "and below";
    EXPECT_EQ(c.at(x - 6, 230), water);
    EXPECT_EQ(c.at(x + 6, 250), water) << "a mark, not a band";
    EXPECT_TRUE(anyIn(c, x + 2, x + 30, 211, 228, label)) << "its time";
    EXPECT_TRUE(anyIn(c, x - 30, x - 2, 247, 264, label)) << "its range";
  }
  EXPECT_TRUE(anyIn(c, 600, 780, 239, 241, mark)) << "the projection line to four times the first mark";

  Chart slow;
  clearStore();
  Chart::u32(DBID_SCCP, 3);
  Chart::f(DBID_ISOG, 0.2f);
  slow.draw();
  const S32 x1 = static_cast<S32>(std::lround(400 + pixelsEast(2 * 1609.344)));
  EXPECT_FALSE(anyIn(slow, x1 - 1, x1 + 1, 225, 235, mark)) << "no marks below 0.25 m/s";
}

// A boat off the screen whose course points into it still shows the marks
// that fall on the screen.
TEST(ChartOverlay, RangeMarksOfABoatOffTheScreen) {
  Chart c;
  clearStore();
  Chart::u32(DBID_SCCP, 3);
  Chart::f(DBID_ISOG, static_cast<float>(5 * 0.5144444444444445));
  NAV_VIEW_INFO info = viewInfo(c);
  // The view centred 600 pixels east of the boat; the boat heads east.
  info.ptCenterMM = POINT{c.boat.x + 600 * kMMPerPixel, c.boat.y};
  info.bCursorActive = TRUE;
  T_NAV_vDrawChartOverlay(&info, TRUE, FALSE);
  const COLOR mark = entry(39);
  for (int i = 2; i <= 4; ++i) {
    const S32 x = static_cast<S32>(std::lround(-200 + pixelsEast(i * 2 * 1609.344)));
    EXPECT_TRUE(anyIn(c, x - 2, x + 2, 226, 234, mark)) << "mark " << i << " near " << x;
  }
}

// Mercator metres per metre on the ground at the boat's latitude, on the
// International ellipsoid.
double mmPerMetre() {
  const double f = 1.0 / 297.0, e2 = f * (2 - f);
  const double phi = kBoatLat * M_PI / 180.0;
  return std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)) / std::cos(phi);
}

// The drift circle around its centre; the arrival circle round the leg's
// end and the off-course corridor (half circles at both ends, the two
// sides) along it; none of the leg's while continuous navigation holds the
// last leg or a man overboard is under way.
TEST(ChartOverlay, DriftArrivalCirclesAndTheOffCourseCorridor) {
  auto px = [](double dMetres) { return dMetres * mmPerMetre() / kMMPerPixel; };
  struct Case {
    const char* what;
    bool bContinuous, bMob;
    bool bLeg;  // arrival circle and corridor drawn
  };
  for (const Case& k : {Case{"navigating", false, false, true}, Case{"continuous", true, false, false},
                        Case{"man overboard", false, true, false}}) {
    SCOPED_TRACE(k.what);
    Chart c;
    clearStore();
    putWaypoint(c, 0, -100, -100, 3, "FROM");
    putWaypoint(c, 1, 100, -100, 3, "TO");
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      ROUTE* r = T_NAV_pGetCurrentRoute();
      r->nCount = 2;
      r->anWaypoint[0] = 0;
      r->anWaypoint[1] = 1;
    }
    Chart::u32(DBID_INIP, 1);
    Chart::f(DBID_ITRK, 90.0f);
    Chart::f(DBID_SNAA, 300.0f);
    Chart::f(DBID_SNAO, 150.0f);
    Chart::u32(DBID_CCNC, k.bContinuous);
    T_NAV_vSetMOBWaypointForTest(k.bMob ? 0 : 0xFFFF);
    Chart::f(DBID_CNDA, 500.0f);
    Chart::s32(DBID_IDLT, c.boat.y + 100 * kMMPerPixel);
    Chart::s32(DBID_IDLN, c.boat.x);
    c.draw();

    const COLOR ring = entry(148 + 20);
    const double rDrift = px(500), rArrive = px(300), w = px(150);
    EXPECT_TRUE(near(c, static_cast<S32>(std::lround(400 + rDrift)), 340, ring)) << "drift circle east";
    EXPECT_TRUE(near(c, 400, static_cast<S32>(std::lround(340 + rDrift)), ring)) << "drift circle north";
    EXPECT_EQ(c.at(410, 345), entry(100)) << "water in its middle";

    const bool bArrive = near(c, 500, static_cast<S32>(std::lround(140 + rArrive)), ring) &&
                         near(c, 500, static_cast<S32>(std::lround(140 - rArrive)), ring);
    const bool bSides = near(c, 400, static_cast<S32>(std::lround(140 + w)), ring) &&
                        near(c, 400, static_cast<S32>(std::lround(140 - w)), ring);
    const bool bEnds = near(c, static_cast<S32>(std::lround(500 + w)), 140, ring) &&
                       near(c, static_cast<S32>(std::lround(300 - w)), 140, ring);
    EXPECT_EQ(bArrive, k.bLeg) << "arrival circle round the leg's end";
    EXPECT_EQ(bSides, k.bLeg) << "the corridor's sides";
    EXPECT_EQ(bEnds, k.bLeg) << "its half circles";
    EXPECT_EQ(c.at(420, static_cast<S32>(std::lround(140 + w + 4))), entry(100)) << "water outside";
    T_NAV_vSetMOBWaypointForTest(0xFFFF);
  }
}

// The ground the bird's-eye pane shows, outlined on the chart in views 54
// and 55 while "SPVO" is on: its near edge across the heading, its sides
// out to the horizon; turned with the heading.
TEST(ChartOverlay, FieldOfViewOutline) {
  Chart palette;  // loads the chart's palette
  const COLOR outline = entry(148 + 32);
  ASSERT_NE(outline, 0);
  // A bird's-eye pane whose right edge is x 399, centre (200, 240), eye
  // 2000 mercator metres behind the boat: its near edge lies 1000 behind,
  // its sides meet the horizon (8000) some 49 degrees off the heading.
  auto drawWith = [&](Chart& c, S32 nView, BOOLEAN bOn, float fHeading) {
    clearStore();
    Chart::s32(DBID_CVEW, nView);
    Chart::u32(DBID_SPVO, bOn);
    Chart::s32(DBID_IBCR, 399);
    Chart::s32(DBID_IBCX, 200);
    Chart::s32(DBID_IBCY, 240);
    Chart::s32(DBID_IBEO, 2000);
    Chart::s32(DBID_IBPM, 125829);
    NAV_VIEW_INFO info = viewInfo(c);
    info.fBoatHeading = fHeading;
    T_NAV_vDrawChartOverlay(&info, TRUE, FALSE);
  };
  auto count = [&](const Chart& c) {
    U32 n = 0;
    for (S32 y = 0; y < G_SCREEN_HEIGHT; ++y)
      for (S32 x = 0; x < G_SCREEN_WIDTH; ++x) n += c.at(x, y) == outline ? 1 : 0;
    return n;
  };
  {
    Chart c;
    drawWith(c, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, TRUE, 0.0f);
    EXPECT_TRUE(anyIn(c, 398, 402, 207, 211, outline)) << "the near edge behind the boat";
    EXPECT_TRUE(anyIn(c, 505, 510, 304, 309, outline)) << "the right side towards the horizon";
    EXPECT_TRUE(anyIn(c, 290, 295, 304, 309, outline)) << "the left side";
    EXPECT_EQ(c.at(400, 300), 0) << "nothing inside";
  }
  {
    Chart c;
    drawWith(c, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, TRUE, 90.0f);
    EXPECT_TRUE(anyIn(c, 367, 371, 238, 242, outline)) << "heading east, the near edge west of the boat";
    EXPECT_FALSE(anyIn(c, 398, 402, 207, 211, outline));
  }
  for (auto [nView, bOn] : {std::pair{S32{CHART_VIEW_PRIORITY}, TRUE},
                            std::pair{S32{CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY}, FALSE}}) {
    Chart c;
    drawWith(c, nView, bOn, 0.0f);
    EXPECT_EQ(count(c), 0u) << "view " << nView << (bOn ? " on" : " off");
  }
}

// A proximity flag points up and right where it has room; with the cursor
// active the top 59 rows are the cursor bar's, so a flag that would reach
// past row 421 turns downward; at the right edge it turns left.
TEST(ChartOverlay, ProximityFlagTurnsAwayFromTheEdges) {
  struct Case {
    const char* what;
    BOOLEAN bCursor;
    POINT pt;
    bool bUp, bRight;
  };
  const Case cases[] = {
      {"room", FALSE, {300, 400}, true, true},
      {"cursor bar above", TRUE, {300, 400}, false, true},
      {"right edge", FALSE, {780, 200}, true, false},
      {"both", TRUE, {780, 410}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chart c;
    Chart::u32(DBID_ICAC, k.bCursor);
    NAV_VIEW_INFO info = viewInfo(c);
    POINT pt = k.pt;
    T_NAV_vDrawProximityFlag(&info, &pt, 1000.0f);
    auto inked = [&](S32 x0, S32 x1, S32 y0, S32 y1) {
      for (S32 y = std::max(y0, 0); y <= std::min(y1, G_SCREEN_HEIGHT - 1); ++y)
        for (S32 x = std::max(x0, 0); x <= std::min(x1, G_SCREEN_WIDTH - 1); ++x)
          if (c.at(x, y) != 0) return true;
      return false;
    };
    const S32 x0 = k.bRight ? k.pt.x + 2 : k.pt.x - 20, x1 = k.bRight ? k.pt.x + 20 : k.pt.x - 2;
    EXPECT_EQ(inked(x0, x1, k.pt.y + 4, k.pt.y + 20), k.bUp) << "above the point";
    EXPECT_EQ(inked(x0, x1, k.pt.y - 20, k.pt.y - 4), !k.bUp) << "below it";
    EXPECT_FALSE(inked(0, G_SCREEN_WIDTH - 1, 422, G_SCREEN_HEIGHT - 1) && k.bCursor)
        << "clear of the cursor bar";
  }
}

}  // namespace

}  // namespace test_chart_overlay
