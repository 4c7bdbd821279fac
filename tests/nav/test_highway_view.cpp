// The bird's-eye view drawn in-process: its perspective model and published
// values, the visible intervals of grid lines against the field-of-view
// test, the ground, sky and compass where the test's own projection puts
// them, the saved background and when it may serve, and the faults the view
// mends (a grid line beyond the horizon, a change of view reusing another
// view's band, a scale outside 9-23, a compass edge left by another
// layout).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "highway_fixture.h"
#include "lang/lang.h"

namespace test_highway_view {

using namespace hwtest;

namespace {

S32 fetched(FOURCHARID id) {
  S32 v = -1;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

TEST(HighwayView, ModelOfEachScaleAndLayout) {
  struct Case {
    S32 s;
    bool bColumn;
    LAYER_ID eView;
    S32 nLeft, nRight;
    S32 E, P, cx, cy;
  };
  constexpr LAYER_ID k56 = BIRDS_EYE_VIEW_PRIORITY;
  constexpr LAYER_ID k54 = CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY;
  const Case cases[] = {
      {9, false, k56, 0, 799, 8, 14 << 23, 400, 551},
      {18, false, k56, 0, 799, 4096, 229376, 400, 551},
      {23, false, k56, 0, 799, 131072, 14 << 9, 400, 551},
      {9, true, k56, 0, 799, 8, 11 << 23, 496, 455},
      {18, true, k56, 0, 799, 4096, 180224, 496, 455},
      {23, true, k56, 0, 799, 131072, 11 << 9, 496, 455},
      // The left pane of a split: its middle, right of the readout column.
      {18, false, k54, 0, 399, 4096, 229376, 199, 551},
      {18, true, k54, 0, 399, 4096, 180224, 279, 455},
  };
  Birdseye c;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << k.s << " column " << k.bColumn << " view " << k.eView);
    Column(k.bColumn);
    ASSERT_EQ(T_INFO_u32XOrigin(), k.bColumn ? 160u : 0u);
    EXPECT_EQ(T_CHART_nCalculateHighwayEyeOffsetMM(k.s), k.E);
    EXPECT_EQ(T_CHART_nCalculateHighwayPixelsPerMMM(k.s), k.P);
    NAV_VIEW_INFO info{};
    info.nChartScale = k.s;
    T_CHART_vCalculateHighwayParameters(&info, k.nLeft, k.nRight, k.eView);
    EXPECT_EQ(info.nEyeOffsetMM, k.E);
    EXPECT_EQ(info.nPixelsPerMMM, k.P);
    EXPECT_EQ(info.CenterOffset.x, k.cx);
    EXPECT_EQ(info.CenterOffset.y, k.cy);
    EXPECT_EQ(fetched(DBID_IBCX), k.cx);
    EXPECT_EQ(fetched(DBID_IBCY), k.cy);
    EXPECT_EQ(fetched(DBID_IBEO), k.E);
    EXPECT_EQ(fetched(DBID_IBPM), k.P);
    EXPECT_EQ(fetched(DBID_IBCR), k.nRight);
  }
}

// Every interval against the field-of-view test itself, sampled along the
// line, for headings of every quadrant and lines near and far.
TEST(HighwayView, GridIntervalsAreWhatTheFieldOfViewShows) {
  constexpr S32 E = 4096;
  for (double h : {0.0, 30.0, 90.0, 135.0, 200.0, 270.0, 333.0}) {
    GP_ROTCONTEXT rc{};
    gr_ResetRotationContext(&rc);
    gr_SetRotationAngle(&rc, h);
    for (S32 c : {-3 * E, -E, -E / 4, 0, E / 3, 2 * E, 3 * E + E / 2}) {
      for (bool bHorizontal : {true, false}) {
        SCOPED_TRACE(testing::Message() << "heading " << h << (bHorizontal ? " y = " : " x = ") << c);
        S32 lo = 0, hi = 0;
        const BOOLEAN b = bHorizontal ? T_CHART_bPerspectiveLimitsX(c, &lo, &hi, &rc, E)
                                      : T_CHART_bPerspectiveLimitsY(c, &lo, &hi, &rc, E);
        // Sampled: the first and last visible point of the line.
        S32 first = 0, last = 0;
        bool bAny = false;
        for (S32 t = -5 * E; t <= 5 * E; t += 8) {
          const BOOLEAN v =
              bHorizontal ? T_CHART_bHighwayVisible(&rc, t, c, E) : T_CHART_bHighwayVisible(&rc, c, t, E);
          if (!v) continue;
          if (!bAny) first = t;
          last = t;
          bAny = true;
        }
        if (!bAny) {
          EXPECT_FALSE(b && hi - lo > 32);
          continue;
        }
        ASSERT_TRUE(b);
        EXPECT_NEAR(lo, first, 24);
        EXPECT_NEAR(hi, last, 24);
      }
    }
  }
}

TEST(HighwayView, GridIntervalEdges) {
  constexpr S32 E = 4096;
  GP_ROTCONTEXT rc{};
  gr_ResetRotationContext(&rc);
  S32 lo = 7, hi = 7;
  // Heading 0: the line through the eye meets both sides in one point.
  EXPECT_FALSE(T_CHART_bPerspectiveLimitsX(-E, &lo, &hi, &rc, E));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  // Beyond the horizon circle the chord has no length: no interval, and no
  // root of a negative turned into an integer (the sanitizer would say so).
  for (S32 d : {4 * E + 1, 5 * E, -7 * E, 0x7FFFFFFF}) {
    EXPECT_FALSE(T_CHART_bPerspectiveLimitsX(d, &lo, &hi, &rc, E)) << d;
    EXPECT_FALSE(T_CHART_bPerspectiveLimitsY(d, &lo, &hi, &rc, E)) << d;
  }
  // Heading 90: the cosine is 0 and the near line runs along x = const.
  gr_SetRotationAngle(&rc, 90.0);
  ASSERT_EQ(rc.IntCosAngle, 0);
  ASSERT_TRUE(T_CHART_bPerspectiveLimitsY(0, &lo, &hi, &rc, E));
  EXPECT_EQ(lo, -E / 2);
  EXPECT_EQ(hi, E / 2);
}

TEST(HighwayView, WithoutScaleOrFixOnlyWater) {
  for (FOURCHARID missing : {DBID_SNBS, DBID_IPFI}) {
    Birdseye c;
    H_DATABASE_vDeleteEntry(missing);
    c.draw();
    for (S32 y : {0, 103, 240, 384, 479}) {
      for (S32 x : {0, 400, 799}) EXPECT_EQ(c.at(x, y), entry(100)) << x << "," << y;
    }
    EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 0u);
  }
}

// Heading 0 at "SNBS" 18 without the column: the sky's band and box, the
// ground under them, the boat's arrow at (400, 103), the large post of north
// at (399, 382) with its "N".
TEST(HighwayView, SkyGroundPostsAndBoat) {
  Birdseye c;
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 1u);
  // Row 375: sky to x 72 and from x 727; row 384 leaves 365-434 (away from
  // the posts, whose feet reach into these rows at the sides).
  const Ref r = c.ref();
  for (S32 x = 0; x < 800; ++x) {
    bool bPost = false;
    for (S32 b = -30; b <= 35; b += 5) {
      double px = 0, py = 0;
      r.pixel(4 * r.E * std::sin(b * kRad), 4 * r.E * std::cos(b * kRad), &px, &py);
      bPost = bPost || std::fabs(px - x) <= 3;
    }
    if (bPost) continue;
    const bool bSky375 = x <= 72 || x >= 727;
    EXPECT_EQ(c.at(x, 375) == kSky, bSky375) << x;
    const bool bSky384 = x <= 364 || x >= 435;
    EXPECT_EQ(c.at(x, 384) == kSky, bSky384) << x;
  }
  // Rows 385-479 are sky but where posts and labels stand (rows 382-420).
  for (S32 y = 421; y <= 479; ++y) {
    for (S32 x = 0; x < 800; x += 7) ASSERT_EQ(c.at(x, y), kSky) << x << "," << y;
  }
  // Below the horizon the ground, its grid lines the only other colour.
  U32 nGround = 0;
  for (S32 x = 0; x < 800; ++x) nGround += c.at(x, 200) == entry(96) ? 1 : 0;
  EXPECT_GT(nGround, 700u);

  // North's post and label.
  Stamp post;
  const POINT ll{399, 382};
  G_ICON_vPut(&post.bitmap, &PostLrg_icon, &ll);
  for (S32 y = 382; y < 382 + 16; ++y) {
    for (S32 x = 399; x < 402; ++x) {
      // The post's opaque core; its soft rim blends into the sky.
      if (post.at(x, y) == 0xFFFF) {
        EXPECT_EQ(c.at(x, y), 0xFFFF) << x << "," << y;
      }
    }
  }
  char sN[8] = {};
  U_WSTRING_vw_strncpy(sN, Direction_N[0], 4, FALSE);
  const auto* pz = reinterpret_cast<const uint8_t*>(sN);
  const S32 lw = static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, pz));
  Stamp label;
  POINT anchor{399 - lw / 2 + 5, 382 + 16 + 4};
  G_STRING_vPut(&label.bitmap, entry(35), &anchor, myriad_pro_bold_size14_font_def_ptr, pz);
  U32 nText = 0, nSame = 0;
  for (S32 y = 395; y < 430; ++y) {
    for (S32 x = 380; x < 420; ++x) {
      if (label.at(x, y) != entry(35)) continue;
      ++nText;
      nSame += c.at(x, y) == entry(35) ? 1 : 0;
    }
  }
  EXPECT_GT(nText, 10u);
  EXPECT_EQ(nSame, nText);

  // The boat's arrow, squashed by 0.7071 about (400, 103): its opaque
  // pixels as the stamp has them, nothing of it above its squashed height.
  Stamp arrow;
  SquashedArrow(&arrow, &birdseyearrow_0, POINT{400, 103});
  EXPECT_GT(arrow.match(c, 360, 440, 60, 140), 0.6);
  for (S32 y = 117; y < 140; ++y) {
    for (S32 x = 380; x < 420; ++x) EXPECT_NE(c.at(x, y), 0xF500) << x << "," << y;
  }
}

// The background is reused while scale, centre and heading stay; a heading
// beyond 0.0001 degree, a request to render afresh and a change of view
// each render it again. After the chart view filled the saved buffer with
// its water, the bird's-eye view must not take that band as its ground.
TEST(HighwayView, SavedBackgroundAndWhenItServes) {
  Birdseye c;
  c.draw();
  ASSERT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 1u);
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 1u);
  Chart::f(DBID_IHDG, 0.00005f);
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 1u);
  Chart::f(DBID_IHDG, 0.01f);
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 2u);
  T_CHART_vReRenderAll();
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 3u);
  EXPECT_EQ(T_CHART_pSavedState()->eSavedBitmapState, SBS_NONE);

  // The chart view over the whole screen saves its band; back in the
  // bird's-eye view the same centre must render afresh.
  c.window.currentLayer = CHART_VIEW_PRIORITY;
  Chart::u32(DBID_CVEW, CHART_VIEW_PRIORITY);
  c.Chart::draw();
  c.window.currentLayer = BIRDS_EYE_VIEW_PRIORITY;
  Chart::u32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY);
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 4u);
  EXPECT_EQ(c.at(400, 300), entry(96));
  EXPECT_EQ(T_CHART_pSavedState()->eSavedBitmapState, SBS_NONE);
  c.draw();
  EXPECT_EQ(T_CHART_HIGHWAY_u32RendersForTest(), 4u);
  EXPECT_EQ(c.at(400, 300), entry(96));
}

// A scale beyond the menus' range is brought into 9-23 before it reaches
// the shifts and tables.
TEST(HighwayView, ScaleOutsideItsRangeIsBroughtIn) {
  struct Case {
    S32 nStored, E;
  };
  for (const Case& k : {Case{40, 131072}, Case{24, 131072}, Case{8, 8}, Case{-5, 8}}) {
    Birdseye c;
    Chart::s32(DBID_SNBS, k.nStored);
    Chart::u32(DBID_ITWP, 0);
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      WAYPOINT* w = T_NAV_pGetWaypoint(0);
      w->u8Status = T_NAV_SLOT_WAYPOINT;
      w->pt = c.where(0, 2 * k.E);
    }
    c.draw();
    EXPECT_EQ(fetched(DBID_IBEO), k.E) << k.nStored;
  }
}

// The compass: posts every 5 degrees from 30 left of the heading, large
// every 15 with the bearing's label; magnetic bearings with the heading
// unit magnetic, standing where the true bearing lies.
TEST(HighwayView, CompassPostsAndLabels) {
  struct Case {
    float fHeading;
    U32 u32Units;
    float fVariation;
    S32 nLabel;  // a labelled post the frame shows
    double dTrue;
  };
  const Case cases[] = {{0.0f, U_DEG_TRUE, 0.0f, 0, 0.0},       {0.0f, U_DEG_TRUE, 0.0f, 15, 15.0},
                        {80.0f, U_DEG_TRUE, 0.0f, 75, 75.0},    {80.0f, U_DEG_TRUE, 0.0f, 90, 90.0},
                        {0.0f, U_DEG_MAGNETIC, 10.0f, 0, 10.0}, {352.0f, U_DEG_MAGNETIC, -12.0f, 0, 348.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << k.fHeading << " label " << k.nLabel);
    Birdseye c;
    Chart::f(DBID_IHDG, k.fHeading);
    Chart::u32(DBID_SUHD, k.u32Units);
    Chart::f(DBID_IMGV, k.fVariation);
    c.draw();
    const Ref r = c.ref(k.fHeading);
    const double R = 4 * r.E;
    double px = 0, py = 0;
    r.pixel(R * std::sin(k.dTrue * kRad), R * std::cos(k.dTrue * kRad), &px, &py);
    const S32 x = static_cast<S32>(std::lround(px));
    const S32 y = static_cast<S32>(std::floor(py)) - 79;
    char sText[16] = {};
    if (k.nLabel % 90 == 0) {
      const LANGUAGE_TEXT t[4] = {Direction_N, Direction_E, Direction_S, Direction_W};
      U_WSTRING_vw_strncpy(sText, t[k.nLabel / 90][0], 8, FALSE);
    } else {
      char sNarrow[8];
      std::snprintf(sNarrow, sizeof sNarrow, "%03d", k.nLabel);
      U_WSTRING_vAscii2Unicode(sText, sNarrow, 8, FALSE);
    }
    // The label stamped where the post stands (a pixel of rounding either
    // way), every text pixel found in the frame.
    const auto* pz = reinterpret_cast<const uint8_t*>(sText);
    const S32 lw = static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, pz));
    bool bFound = false;
    for (S32 dx = -1; dx <= 1 && !bFound; ++dx) {
      for (S32 dy = -1; dy <= 1 && !bFound; ++dy) {
        Stamp label;
        POINT anchor{x + dx - 1 - lw / 2 + 5, y + dy + 16 + 4};
        G_STRING_vPut(&label.bitmap, entry(35), &anchor, myriad_pro_bold_size14_font_def_ptr, pz);
        // The text's solid pixels (its soft edges blend with the sky).
        U32 nText = 0, nSame = 0;
        for (S32 ty = anchor.y - 6; ty < anchor.y + 20; ++ty) {
          for (S32 tx = anchor.x - 4; tx < anchor.x + lw + 4; ++tx) {
            if (tx < 0 || tx >= G_SCREEN_WIDTH || ty < 0 || ty >= G_SCREEN_HEIGHT) continue;
            if (label.at(tx, ty) != entry(35)) continue;
            ++nText;
            nSame += c.at(tx, ty) == entry(35) ? 1 : 0;
          }
        }
        bFound = nText > 5 && nSame == nText;
      }
    }
    EXPECT_TRUE(bFound);
  }
  // At heading 80 the post of 80 is a small one: sky right above its top.
  Birdseye c;
  Chart::f(DBID_IHDG, 80.0f);
  c.draw();
  EXPECT_NE(c.at(400, 384), kSky);
  EXPECT_EQ(c.at(400, 382 + 9 + 2), kSky);
}

// The compass edge the boat is tested against is this frame's: beside the
// readout column the posts stand near row 377, without it near row 451.
// A boat in the dome of ground under the sky band (the cursor well behind
// it) is shown whatever layout the frame before had.
TEST(HighwayView, BoatAgainstThisFramesHorizon) {
  Birdseye c;
  Column(false);
  c.draw();
  const U32 u32Without = T_NAV_HIGHWAY_u32BirdeyeEdgeForTest();
  EXPECT_NEAR(u32Without, 451.0, 4.0);
  Column(true);
  c.draw();
  EXPECT_NEAR(T_NAV_HIGHWAY_u32BirdeyeEdgeForTest(), 377.0, 4.0);
  Column(false);
  // The boat ahead of the cursor by d, its arrow's lower edge at row 379.
  const Ref r = c.ref();
  S32 d = 4096;
  double px = 0, py = 0;
  for (; d < 4 * 4096; ++d) {
    r.pixel(0, d, &px, &py);
    if (std::floor(py) - 12 >= 379) break;
  }
  Chart::u32(DBID_ICAC, TRUE);
  Chart::f(DBID_ICHD, 0.0f);
  const POINT cursor = c.where(0, -d);
  Chart::s32(DBID_ICLT, cursor.y);
  Chart::s32(DBID_ICLN, cursor.x);
  c.draw();
  EXPECT_EQ(T_NAV_HIGHWAY_u32BirdeyeEdgeForTest(), u32Without);
  Stamp arrow;
  SquashedArrow(&arrow, &birdseyearrow_0, POINT{400, static_cast<S32>(std::floor(py))});
  U32 nAmber = 0;
  for (S32 y = 375; y <= 384; ++y) {
    for (S32 x = 380; x < 420; ++x) nAmber += arrow.at(x, y) == 0xF500 && c.at(x, y) == 0xF500 ? 1 : 0;
  }
  EXPECT_GT(nAmber, 2u);
}

}  // namespace

}  // namespace test_highway_view
