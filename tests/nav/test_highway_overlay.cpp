// The bird's-eye overlay drawn alone onto a cleared screen: rings, drift
// circle and off-course corridor where the test's own double-precision
// projection puts them at the near, middle and far scales; the route at its
// end, the tracks and their dots, waypoint pins and names, AIS targets by
// state, and the boat's arrow by its heading against the cursor's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "highway_fixture.h"
#include "manager/t_nav_edit.h"
#include "nav/t_nav_overlay.h"

namespace test_highway_overlay {

using namespace hwtest;

namespace {

void PutWaypoint(U32 nSlot, POINT pt, const char* zName, U8 u8Status = T_NAV_SLOT_WAYPOINT) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  WAYPOINT* w = T_NAV_pGetWaypoint(nSlot);
  *w = WAYPOINT{};
  w->u8Status = u8Status;
  w->u32DateTime = 1000;
  w->pt = pt;
  std::snprintf(w->sName, sizeof w->sName, "%s", zName);
}

// The relative ground point whose integer projection is the pixel.
POINT GroundForPixel(const NAV_VIEW_INFO& info, const Ref& r, S32 px, S32 py) {
  const double Y = (py - r.cy) * 1048576.0 / r.P;
  const double f0 = -r.E * r.E / (2 * Y) - r.E;
  for (S32 df = 0; df < 4000; ++df) {
    for (S32 sign : {1, -1}) {
      const double f = f0 + sign * df;
      const double l0 = (px - r.cx) * 1048576.0 / r.P * (r.E + f) / r.E;
      for (S32 dl = -4; dl <= 4; ++dl) {
        POINT p{static_cast<S32>(std::lround(l0)) + dl, static_cast<S32>(std::lround(f))};
        POINT q = p;
        U_NAV_vConvertMMToHighwayViewPixel(&q, 0, &info.RotContext, &info.CenterOffset, info.nPixelsPerMMM,
                                           info.nEyeOffsetMM);
        if (q.x == px && q.y == py) return p;
      }
    }
  }
  ADD_FAILURE() << "no ground point for " << px << "," << py;
  return POINT{0, 0};
}

// Counts the sampled points of a circle well inside the field of view and
// how many of them the frame shows in the colour, within a pixel; points
// under the boat's arrow and under a waypoint's pin and name standing on
// (pinX, pinY) are left out.
struct Hits {
  U32 n = 0, nShown = 0;
};
Hits CirclePoints(const Birdseye& c, const Ref& r, double cx, double cy, double R, double a0, double a1,
                  COLOR colour, double pinX = -100, double pinY = -100) {
  Hits h;
  const double m = std::max(4.0, r.E / 64);
  for (double a = a0; a <= a1; a += 2.5) {
    const double x = cx + R * std::sin(a * kRad), y = cy + R * std::cos(a * kRad);
    if (!r.inside(x, y, m)) continue;
    double px = 0, py = 0;
    r.pixel(x, y, &px, &py);
    if (std::hypot(px - 400, py - 103) < 24 || py < 0 || py > 479 || px < 0 || px > 799) continue;
    if (std::fabs(px - pinX) <= 12 && py >= pinY - 2 && py <= pinY + 45) continue;
    // The leg to the pin's point crosses the circle.
    if (pinX > 0 && std::fabs(px - pinX) <= 4) continue;
    ++h.n;
    h.nShown += c.near(px, py, colour, 1) ? 1 : 0;
  }
  return h;
}

// Rings (unit radius the scale-bar row two scales nearer, the first row at
// 9 and 10), the drift circle and the arrival circle with the off-course
// corridor of a go-to, each within a pixel of our projection, at scales
// with and without the high-zoom shift.
TEST(HighwayOverlay, CirclesStandWhereTheProjectionPutsThem) {
  for (S32 s : {9, 14, 19, 23}) {
    SCOPED_TRACE(testing::Message() << "scale " << s);
    Birdseye c;
    Chart::s32(DBID_SNBS, s);
    Chart::u32(DBID_SUDS, U_KM);
    const Ref r = c.ref();
    const double E = r.E;
    const double k = U_NAV_u16ScalingMMPerKm(c.boat.y) / 1024.0;  // metres to mercator metres

    // Rings around a target waypoint 1.5 E ahead.
    PutWaypoint(1, c.where(0, static_cast<S32>(1.5 * E)), "TGT");
    Chart::u32(DBID_ITWP, 1);
    NAV_VIEW_INFO info = c.info();
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    const double u =
        static_cast<double>(static_cast<U32>(U_NAV_u16ScalingMMPerKm(c.boat.y) *
                                             T_NAV_pGetScaleBarLengths(std::max(s - 2, 9))->nMeters) >>
                            10);
    for (int i = 1; i <= 3; ++i) {
      const Hits h = CirclePoints(c, r, 0, std::round(1.5 * E), i * u, 0, 360, palette(23));
      EXPECT_EQ(h.nShown, h.n) << "ring " << i;
      if (i == 1) {
        EXPECT_GT(h.n, 8u);
      }
    }
    Chart::u32(DBID_ITWP, 0xFFFF);
    PutWaypoint(1, POINT{}, "", T_NAV_SLOT_FREE);

    // The drift circle: a third of E around a point half E ahead.
    const float fDrift = static_cast<float>(std::max(1.0, E / 3 / k));
    Chart::f(DBID_CNDA, fDrift);
    const POINT ptDrift = c.where(0, static_cast<S32>(E / 2));
    Chart::s32(DBID_IDLT, ptDrift.y);
    Chart::s32(DBID_IDLN, ptDrift.x);
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    const double Rd = std::floor(k * 1024 * static_cast<S32>(fDrift) / 1024);
    Hits h = CirclePoints(c, r, 0, std::round(E / 2), Rd, 0, 360, palette(20));
    EXPECT_GT(h.n, 8u);
    EXPECT_EQ(h.nShown, h.n) << "drift";
    Chart::f(DBID_CNDA, 0.0f);

    // A go-to from the boat to a waypoint 2.5 E ahead: the arrival circle
    // around it and the corridor's ends and sides.
    PutWaypoint(2, c.where(0, static_cast<S32>(2.5 * E)), "DEST");
    T_NAV_TWR_vHashWaypoints();
    ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(2));
    const float fLimit = static_cast<float>(std::max(1.0, E / 4 / k));
    Chart::f(DBID_SNAA, fLimit);
    Chart::f(DBID_SNAO, fLimit);
    Chart::u32(DBID_CCNC, FALSE);
    Chart::f(DBID_ITRK, 0.0f);
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    const double Rl = std::floor(k * 1024 * static_cast<S32>(fLimit) / 1024);
    const double yEnd = std::round(2.5 * E);
    double pinX = 0, pinY = 0;
    r.pixel(0, yEnd, &pinX, &pinY);
    h = CirclePoints(c, r, 0, yEnd, Rl, 0, 360, palette(20), pinX, pinY);
    EXPECT_GT(h.n, 8u);
    EXPECT_EQ(h.nShown, h.n) << "arrival";
    // The corridor's sides at +-Rl from the leg, from the boat to the end.
    Hits sides;
    for (double t = 0.1; t < 0.95; t += 0.05) {
      for (double side : {-Rl, Rl}) {
        const double x = side, y = t * yEnd;
        if (!r.inside(x, y, std::max(4.0, E / 64))) continue;
        double px = 0, py = 0;
        r.pixel(x, y, &px, &py);
        if (std::hypot(px - 400, py - 103) < 24) continue;
        ++sides.n;
        sides.nShown += c.near(px, py, palette(20), 1) ? 1 : 0;
      }
    }
    EXPECT_GT(sides.n, 4u);
    EXPECT_EQ(sides.nShown, sides.n) << "corridor";
    T_NAV_vEndNavigationNow();
  }
}

// At the route's end only the line from the boat to the last waypoint is
// left: no arrival circle, no corridor, none of the route's colours.
TEST(HighwayOverlay, RouteAtItsEndIsOneLineToItsLastPoint) {
  Birdseye c;
  const Ref r = c.ref();
  PutWaypoint(2, c.where(1500, 10000), "LAST");
  T_NAV_TWR_vHashWaypoints();
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(2));
  Chart::f(DBID_SNAA, 200.0f);
  Chart::f(DBID_SNAO, 200.0f);
  Chart::u32(DBID_CCNC, TRUE);
  NAV_VIEW_INFO info = c.info();
  // A background no colour of the route has (palette 2 draws the active
  // leg black).
  constexpr COLOR kBack = 0x1234;
  c.clear(kBack);
  T_NAV_vDrawHighwayOverlay(&info);
  U32 nOff = 0, nOn = 0, nRoute = 0;
  for (S32 y = 0; y < 480; ++y) {
    for (S32 x = 0; x < 800; ++x) {
      const COLOR p = c.at(x, y);
      // The pins and names of the route's two ends may hold these colours.
      double lx = 0, ly = 0;
      r.pixel(1500, 10000, &lx, &ly);
      const bool bPin = (std::abs(x - 400) < 30 && std::abs(y - 103) < 40) ||
                        (std::fabs(x - lx) < 40 && y >= ly - 3 && y <= ly + 50);
      if (!bPin && (p == palette(7) || p == palette(24) || p == entry(238))) ++nRoute;
      if (p != palette(20)) continue;
      // Distance from the projected segment boat -> last point.
      double ax = 0, ay = 0, bx = 0, by = 0;
      r.pixel(0, 0, &ax, &ay);
      r.pixel(1500, 10000, &bx, &by);
      const double t = std::clamp(
          ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
          0.0, 1.0);
      (std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= 2.0 ? nOn : nOff) += 1;
    }
  }
  EXPECT_GT(nOn, 50u);
  EXPECT_EQ(nOff, 0u);
  EXPECT_EQ(nRoute, 0u);
  // Before the end, the legs of the route in its own colours.
  Chart::u32(DBID_CCNC, FALSE);
  c.clear(kBack);
  T_NAV_vDrawHighwayOverlay(&info);
  U32 nLeg = 0;
  for (S32 y = 0; y < 480; ++y) {
    for (S32 x = 0; x < 800; ++x) nLeg += c.at(x, y) == palette(24) ? 1 : 0;
  }
  EXPECT_GT(nLeg, 50u);
  T_NAV_vEndNavigationNow();
}

// Dots of the current track: one within 3 pixels in both directions of the
// last one taken is skipped, one 4 pixels away is put; the dot's size by its
// row, the largest near the bottom.
TEST(HighwayOverlay, TrackDotsThinOutAndShrink) {
  Birdseye c;
  Chart::u32(DBID_SNCP, 0);
  const Ref r = c.ref();
  NAV_VIEW_INFO info = c.info();
  const POINT a = GroundForPixel(info, r, 300, 50);
  const POINT b = GroundForPixel(info, r, 302, 53);  // skipped
  const POINT d = GroundForPixel(info, r, 306, 50);  // 4 pixels on: put
  const POINT e = GroundForPixel(info, r, 500, 0);   // row 0
  const POINT g = GroundForPixel(info, r, 600, 455);
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    TRACK* t = T_NAV_pGetCurrentTrackPtr();
    for (POINT p : {a, b, d, e, g}) U_NAV_vAddTrackPoint(t, POINT{c.boat.x + p.x, c.boat.y + p.y}, 0, FALSE);
  }
  c.clear();
  T_NAV_vDrawHighwayOverlay(&info);
  Stamp dots;
  for (auto [x, y] : {std::pair{300, 50}, std::pair{306, 50}, std::pair{500, 0}}) {
    const POINT ll{x - 1, y - 1};
    G_ICON_vPut(&dots.bitmap, &Wpt_Temp1, &ll);
  }
  for (S32 y = 0; y < 70; ++y) {
    for (S32 x = 280; x < 520; ++x) ASSERT_EQ(c.at(x, y), dots.at(x, y)) << x << "," << y;
  }
  // Row 455 with the centre at 551: 11 x 455 / 551 = 9, the tenth dot.
  Stamp far;
  const POINT ll{599, 454};
  G_ICON_vPut(&far.bitmap, &Wpt_Temp10, &ll);
  for (S32 y = 440; y < 470; ++y) {
    for (S32 x = 590; x < 610; ++x) EXPECT_EQ(c.at(x, y), far.at(x, y)) << x << "," << y;
  }
  // Saved-track dots come from the other set.
  c.clear();
  T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), &info, FALSE, 0, 0);
  Stamp saved;
  for (S32 x : {300, 306}) {
    const POINT ll2{x - 1, 49};
    G_ICON_vPut(&saved.bitmap, &Wpt_Save1, &ll2);
  }
  EXPECT_GT(saved.match(c, 290, 320, 40, 60), 0.99);
}

// With "SCTV" off nothing of the current track is drawn, whatever its
// style; a saved track is drawn all the same. Palette 2 turns colour 12
// into 15.
TEST(HighwayOverlay, CurrentTrackShownOnlyWhenAsked) {
  Birdseye c;
  Chart::u32(DBID_SPAL, PALETTE2);
  NAV_VIEW_INFO info = c.info();
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    TRACK* t = T_NAV_pGetCurrentTrackPtr();
    for (S32 y = 500; y <= 8000; y += 500) U_NAV_vAddTrackPoint(t, c.where(-800, y), 0, FALSE);
  }
  auto count = [&](COLOR colour) {
    U32 n = 0;
    for (S32 y = 0; y < 480; ++y) {
      for (S32 x = 0; x < 800; ++x) n += c.at(x, y) == colour ? 1 : 0;
    }
    return n;
  };
  for (U32 u32Style : {0u, 1u, 2u, 3u}) {
    Chart::u32(DBID_SCTV, FALSE);
    c.clear();
    T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), &info, TRUE, u32Style, 12);
    EXPECT_EQ(std::count_if(c.buffer.begin(), c.buffer.end(), [](U32 v) { return v != 0; }), 0) << u32Style;
  }
  c.clear();
  T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), &info, FALSE, 2, 12);
  EXPECT_GT(count(palette(15)), 100u);
  Chart::u32(DBID_SCTV, TRUE);
  c.clear();
  T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), &info, TRUE, 2, 12);
  EXPECT_GT(count(palette(15)), 100u);
  EXPECT_EQ(count(palette(12)), 0u);
}

// A waypoint stands on its pin with its name's first ten bytes under it;
// the stored name stays whole. A route's first and last waypoints take the
// start and end pins of the palette.
TEST(HighwayOverlay, WaypointPinsAndNames) {
  struct Case {
    U32 u32Palette;
    const ICON* pStart;
    const ICON* pEnd;
    const ICON* pOther;
    U32 u32Label;
  };
  for (const Case& k : {Case{1, &Wpt_pin_start_icon, &Wpt_pin_end_icon, &Wpt_pin_blk_icon, 32},
                        Case{PALETTE2, &Wpt_pin_start_wht_icon, &Wpt_pin_end_wht_icon, &Wpt_pin_icon, 35}}) {
    SCOPED_TRACE(k.u32Palette);
    Birdseye c;
    Chart::u32(DBID_SPAL, k.u32Palette);
    const Ref r = c.ref();
    NAV_VIEW_INFO info = c.info();
    const POINT pA = GroundForPixel(info, r, 250, 200);
    const POINT pB = GroundForPixel(info, r, 550, 250);
    // Temporary waypoints: shown whatever the groups' visibility says.
    PutWaypoint(3, POINT{c.boat.x + pA.x, c.boat.y + pA.y}, "ABCDEFGHIJK", T_NAV_SLOT_TEMPORARY);
    PutWaypoint(4, POINT{c.boat.x + pB.x, c.boat.y + pB.y}, "END", T_NAV_SLOT_TEMPORARY);
    T_NAV_TWR_vHashWaypoints();
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    auto stampOf = [&](const ICON* pIcon, S32 x, S32 y, const char* zName) {
      auto s = std::make_unique<Stamp>();
      const POINT ll{x - static_cast<S32>((G_ICON_u32GetWidth(pIcon) - 1) / 2), y};
      G_ICON_vPut(&s->bitmap, pIcon, &ll);
      char sName[64] = {};
      std::snprintf(sName, sizeof sName, "%s", zName);
      const FONT_DEF* pFont = myriad_pro_bold_size14_font_def_ptr;
      const S32 nw =
          static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, reinterpret_cast<U8*>(sName)));
      POINT anchor{x + 1 - nw / 2, y + static_cast<S32>(G_ICON_u32GetHeight(pIcon)) + 1};
      T_NAV_EDIT_vRenderWyptRteTrkName(&s->bitmap, entry(k.u32Label), &anchor, pFont,
                                       reinterpret_cast<U8*>(sName));
      return s;
    };
    auto region = [&](const Stamp& s, S32 x0, S32 x1, S32 y0, S32 y1) {
      for (S32 y = y0; y < y1; ++y) {
        for (S32 x = x0; x < x1; ++x) {
          if (c.at(x, y) != s.at(x, y)) return false;
        }
      }
      return true;
    };
    EXPECT_TRUE(region(*stampOf(k.pOther, 250, 200, "ABCDEFGHIJ"), 180, 320, 190, 260));
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      EXPECT_STREQ(T_NAV_pGetWaypoint(3)->sName, "ABCDEFGHIJK");
    }
    // The route travelled from waypoint 3 to 4: start and end pins.
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      ROUTE* pRoute = T_NAV_pGetCurrentRoute();
      pRoute->nCount = 2;
      pRoute->anWaypoint[0] = 3;
      pRoute->anWaypoint[1] = 4;
    }
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    EXPECT_TRUE(region(*stampOf(k.pStart, 250, 200, "ABCDEFGHIJ"), 180, 320, 190, 260));
    EXPECT_TRUE(region(*stampOf(k.pEnd, 550, 250, "END"), 500, 600, 240, 300));
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_pGetCurrentRoute()->nCount = 0;
    }
  }
}

// AIS targets: red in alarm whatever their age, grey when not heard for
// more than 10 minutes, else the normal symbol of the ship type's class;
// the MMSI under the symbol.
TEST(HighwayOverlay, AisTargetsByState) {
  Birdseye c;
  Chart::u32(DBID_SAIS, TRUE);
  const U32 u32Now = 100000;
  Chart::u32(DBID_IDTM, u32Now);
  const Ref r = c.ref();
  NAV_VIEW_INFO info = c.info();
  struct Case {
    S32 px, py;
    U32 u32Type;
    bool bAlarm;
    U32 u32Age;  // seconds
    const ICON* pWant;
  };
  const Case cases[] = {
      {200, 250, 70, true, 11 * 60, &cargo_boat_birds_eye_red},  // red over grey
      {400, 300, 36, false, 11 * 60, &sail_boat_birds_eye_grey},
      {600, 250, 35, false, 10 * 60, &law_boat_birds_eye},  // 10 minutes: not yet grey
      {300, 150, 99, false, 0, &unknown_boat_birds_eye},
  };
  std::vector<AIS_TEST_TARGET> targets;
  U32 mmsi = 366000001;
  for (const Case& k : cases) {
    const POINT p = GroundForPixel(info, r, k.px, k.py);
    POINT abs{c.boat.x + p.x, c.boat.y + p.y};
    POSITION pos{};
    nv_MeterToDegr(&abs, &pos);
    // The target's own position round trip may move it a metre: aim again.
    targets.push_back(AIS_TEST_TARGET{mmsi++, pos.lat, pos.lon, 5.0, 0.0, k.u32Type, 0.0, false, k.bAlarm,
                                      static_cast<S32>(u32Now - k.u32Age)});
  }
  AIS_TEST_vSetTargets(targets.data(), static_cast<U32>(targets.size()));
  c.clear();
  T_NAV_vDrawHighwayOverlay(&info);
  mmsi = 366000001;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.px << "," << k.py);
    // Where the round trip through degrees put it: the symbol's pixel.
    POSITION pos{targets[mmsi - 366000001].dLat, targets[mmsi - 366000001].dLon};
    POINT mm{};
    nv_DegrToMeter(&pos, &mm);
    POINT q{mm.x - c.boat.x, mm.y - c.boat.y};
    U_NAV_vConvertMMToHighwayViewPixel(&q, 0, &info.RotContext, &info.CenterOffset, info.nPixelsPerMMM,
                                       info.nEyeOffsetMM);
    Stamp s;
    const POINT ll{q.x - static_cast<S32>((G_ICON_u32GetWidth(k.pWant) - 1) / 2), q.y};
    G_ICON_vPut(&s.bitmap, k.pWant, &ll);
    char sText[64] = {};
    U_WSTRING_vAscii2Unicode(sText, std::to_string(mmsi).c_str(), 30, FALSE);
    const auto* pz = reinterpret_cast<const uint8_t*>(sText);
    const S32 tw = static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, pz));
    POINT anchor{q.x + 1 - tw / 2, q.y + static_cast<S32>(G_ICON_u32GetHeight(k.pWant)) + 1};
    G_STRING_vPut(&s.bitmap, entry(101), &anchor, myriad_pro_bold_size14_font_def_ptr, pz);
    EXPECT_GT(s.match(c, q.x - 60, q.x + 60, q.y - 5, q.y + 40), 0.99);
    ++mmsi;
  }
  // Off, none is drawn.
  Chart::u32(DBID_SAIS, FALSE);
  c.clear();
  T_NAV_vDrawHighwayOverlay(&info);
  EXPECT_EQ(c.at(200, 255), 0);
}

// The boat's arrow turns with the boat's heading against the cursor's in
// the bird's-eye view and its pane: heading 45 with the cursor at 10 is the
// arrow of 40; a cursor heading of 0.0, or the chart's pane active, the
// arrow of 0.
TEST(HighwayOverlay, BoatArrowByHeadingAgainstTheCursor) {
  struct Case {
    LAYER_ID eView;
    SPLIT_WINDOW_TYPE eSplit;
    float fCursor;
    const ICON* pWant;
  };
  const Case cases[] = {{BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 10.0f, &birdseyearrow_40},
                        {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 0.0f, &birdseyearrow_0},
                        {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, 10.0f, &birdseyearrow_40},
                        {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, 10.0f, &birdseyearrow_0},
                        {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, 300.0f, &birdseyearrow_110}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.eView << " pane " << k.eSplit << " cursor " << k.fCursor);
    Birdseye c;
    Chart::u32(DBID_CVEW, k.eView);
    Chart::s32(DBID_CVAS, k.eSplit);
    Chart::f(DBID_ICHD, k.fCursor);
    NAV_VIEW_INFO info = c.info(45.0f);
    c.clear();
    T_NAV_vDrawHighwayOverlay(&info);
    Stamp want;
    SquashedArrow(&want, k.pWant, POINT{400, 103});
    EXPECT_GT(want.match(c, 370, 430, 80, 130), 0.99);
  }
}

// Track colours by palette: 15 turns 0 on palette 1, 12 turns 15 on
// palette 2, 0 turns 15 on palette 3; any other stays.
TEST(HighwayOverlay, TrackColoursByPalette) {
  struct Case {
    U32 u32Palette, u32Colour;
    S32 nWant;
  };
  const Case cases[] = {{1, 15, 0}, {1, 12, 12}, {2, 12, 15}, {2, 15, 15}, {2, 0, 0},
                        {3, 0, 15}, {3, 12, 12}, {4, 0, 0},   {4, 15, 15}};
  Birdseye c;
  for (const Case& k : cases) {
    Chart::u32(DBID_SPAL, k.u32Palette);
    EXPECT_EQ(T_NAV_s32TrackColour(k.u32Colour), k.nWant) << k.u32Palette << " " << k.u32Colour;
  }
}

// Limits far beyond the menus' range at the nearest scale: the circles keep
// a shift of 0 (never a negative count) and, wholly out of sight, draw
// nothing.
TEST(HighwayOverlay, LimitsBeyondTheMenusDrawNothingOutOfSight) {
  Birdseye c;
  Chart::s32(DBID_SNBS, 9);
  Chart::f(DBID_CNDA, 3.0e6f);
  Chart::s32(DBID_IDLT, c.boat.y);
  Chart::s32(DBID_IDLN, c.boat.x);
  PutWaypoint(2, c.where(0, 20), "DEST");
  T_NAV_TWR_vHashWaypoints();
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(2));
  Chart::f(DBID_SNAA, 3.0e6f);
  Chart::f(DBID_SNAO, 3.0e6f);
  Chart::u32(DBID_CCNC, FALSE);
  NAV_VIEW_INFO info = c.info();
  c.clear();
  T_NAV_vDrawHighwayOverlay(&info);
  U32 n = 0;
  for (S32 y = 0; y < 480; ++y) {
    for (S32 x = 0; x < 800; ++x) n += c.at(x, y) == palette(20) ? 1 : 0;
  }
  EXPECT_EQ(n, 0u);
  T_NAV_vEndNavigationNow();
}

}  // namespace

}  // namespace test_highway_overlay
