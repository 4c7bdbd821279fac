// The bird's-eye view drawn in-process: the chart fixture's screen and
// database turned to view 56 at "SNBS" 18, heading 0, without the readout
// column, the store and the AIS pool empty; and the test's own
// double-precision projection to check the picture against.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "chart_fixture.h"
#include "graphics/g_image32.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/t_chart_highway.h"
#include "nav/t_nav.h"
#include "nav/t_nav_highway.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "support/ais_targets.h"
#include "support/scratch_root.h"

namespace hwtest {

constexpr double kRad = 0.017453292519943295;
constexpr COLOR kSky = 0x3B51;

inline COLOR entry(U32 n) { return gCOLOR_pcolColorTable[n]; }
inline COLOR palette(U32 n) { return gCOLOR_pcolColorTable[148 + n]; }

// The picture of the test's own projection: the eye E behind the centre at
// height E / 2, heading h up, P pixels per 2^20 metres.
struct Ref {
  double cx, cy, E, P, h;
  // Rotated into (across, ahead).
  void turn(double x, double y, double* pl, double* pf) const {
    const double s = std::sin(h * kRad), c = std::cos(h * kRad);
    *pl = c * x - s * y;
    *pf = s * x + c * y;
  }
  void pixel(double x, double y, double* px, double* py) const {
    double l = 0, f = 0;
    turn(x, y, &l, &f);
    *px = cx + E * l / (E + f) * P / 1048576.0;
    *py = cy - E * E / 2 / (E + f) * P / 1048576.0;
  }
  // Inside the field of view with a margin of m metres.
  bool inside(double x, double y, double m) const {
    double l = 0, f = 0;
    turn(x, y, &l, &f);
    return 2 * l - f <= E - 3 * m && 2 * l + f >= -E + 3 * m && 2 * f >= -E + 2 * m &&
           std::hypot(x, y) <= 4 * E - m;
  }
};

// Clears the store and the current track; no AIS targets.
inline void ClearStore() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) *T_NAV_pGetWaypoint(i) = WAYPOINT{};
  for (U32 i = 0; i < T_NAV_MAX_ROUTES; ++i) *T_NAV_pGetRoute(i) = ROUTE{};
  U_NAV_vClearTrack(&T_NAV_pGetCurrentTrackPtr()->sHeader);
  T_NAV_TWR_vHashWaypoints();
  AIS_TEST_vSetTargets(nullptr, 0);
}

// The readout column on (X0 160) or off, as the data boxes decide it.
inline void Column(bool bOn) {
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 10.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  T_INFO_vSetDataBoxOptionForTest(bOn ? DATA_BOXES_ON : DATA_BOXES_OFF);
}

struct Birdseye : Chart {
  // The store's folders, for the temporary waypoints a go-to makes.
  SUPPORT_ScratchRoot root;

  Birdseye() {
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    window.currentLayer = BIRDS_EYE_VIEW_PRIORITY;
    u32(DBID_CVEW, BIRDS_EYE_VIEW_PRIORITY);
    s32(DBID_SNBS, 18);
    f(DBID_IHDG, 0.0f);
    u32(DBID_SUHD, U_DEG_TRUE);
    u32(DBID_ICAC, FALSE);
    u32(DBID_IDTM, 100000);
    Column(false);
    T_CHART_HIGHWAY_vClearForTest();
    ClearStore();
  }
  void draw() { T_CHART_vDrawHighwayView(&bitmap, &window); }
  void clear(COLOR c = 0) { std::fill(buffer.begin(), buffer.end(), U32{c} | U32{c} << 16); }
  Ref ref(double h = 0.0) const {
    const bool bColumn = T_INFO_u32XOrigin() != 0;
    S32 s = 18;
    H_DATABASE_bFetchS32(DBID_SNBS, &s, nullptr, nullptr);
    return Ref{bColumn ? 496.0 : 400.0, bColumn ? 455.0 : 551.0, std::ldexp(1.0, s - 6),
               (bColumn ? 11.0 : 14.0) * std::ldexp(1.0, 32 - s), h};
  }
  // The frame's drawing context as the view fills it (centred on the boat),
  // for drawing the overlay alone onto the cleared screen.
  NAV_VIEW_INFO info(float fHeading = 0.0f) {
    NAV_VIEW_INFO i{};
    i.pBitmap = &bitmap;
    gr_InitGC(&i.GrContext, G_SCREEN_WIDTH, G_SCREEN_HEIGHT, reinterpret_cast<VSCREENPTR>(buffer.data()));
    i.ptBoatMM = boat;
    i.fBoatHeading = fHeading;
    i.ptCenterMM = boat;
    i.fHeading = fHeading;
    gr_ResetRotationContext(&i.RotContext);
    gr_SetRotationAngle(&i.RotContext, fHeading);
    i.nWindowWidth = G_SCREEN_WIDTH;
    i.nWindowHeight = G_SCREEN_HEIGHT;
    S32 s = 18;
    H_DATABASE_bFetchS32(DBID_SNBS, &s, nullptr, nullptr);
    i.nChartScale = s;
    T_CHART_vCalculateHighwayParameters(&i, 0, G_SCREEN_WIDTH - 1, BIRDS_EYE_VIEW_PRIORITY);
    return i;
  }
  // The absolute position of a point (x across, y along north) in metres
  // from the boat.
  POINT where(S32 dx, S32 dy) const { return POINT{boat.x + dx, boat.y + dy}; }
  bool near(double x, double y, COLOR c, S32 r = 1) const {
    const S32 ix = static_cast<S32>(std::lround(x));
    const S32 iy = static_cast<S32>(std::lround(y));
    for (S32 dy = -r; dy <= r; ++dy) {
      for (S32 dx = -r; dx <= r; ++dx) {
        const S32 px = ix + dx, py = iy + dy;
        if (px >= 0 && px < G_SCREEN_WIDTH && py >= 0 && py < G_SCREEN_HEIGHT && at(px, py) == c) return true;
      }
    }
    return false;
  }
};

// A picture of one icon put at a lower-left corner on a cleared screen, to
// compare with the frame pixel by pixel where the icon is opaque.
struct Stamp {
  std::vector<U32> buffer = std::vector<U32>(G_SCREEN_WIDTH * G_SCREEN_HEIGHT / 2);
  BITMAP bitmap{};
  Stamp() { G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &bitmap, buffer.data()); }
  COLOR at(S32 x, S32 y) const {
    const auto* px = reinterpret_cast<const COLOR*>(buffer.data());
    return px[(G_SCREEN_HEIGHT - 1 - y) * G_SCREEN_WIDTH + x];
  }
  // The share of the pixels the stamp set (not 0) within the box that the
  // frame has the same; soft edges blend with what lies under them.
  template <typename F>
  double match(const F& frame, S32 x0, S32 x1, S32 y0, S32 y1) const {
    U32 n = 0, nSame = 0;
    for (S32 y = std::max(y0, 0); y < std::min(y1, G_SCREEN_HEIGHT); ++y) {
      for (S32 x = std::max(x0, 0); x < std::min(x1, G_SCREEN_WIDTH); ++x) {
        if (at(x, y) == 0) continue;
        ++n;
        nSame += frame.at(x, y) == at(x, y) ? 1 : 0;
      }
    }
    return n == 0 ? 0.0 : static_cast<double>(nSame) / n;
  }
};

// The boat's arrow squashed as the view squashes it, put on a stamp.
inline void SquashedArrow(Stamp* pStamp, const ICON* pArrow, POINT centre) {
  const auto* pImage = reinterpret_cast<const IMAGE32*>(pArrow);
  const S32 w = pImage->s32Width, h = pImage->s32Height;
  POINT ll{centre.x - w / 2, centre.y - static_cast<S32>((h / 2) * 0.7071067657322372)};
  const double f = ll.y <= 240 ? 0.70710677 : 0.42261824;
  std::vector<U32> rows(static_cast<size_t>(w * h), 0u);
  const auto* src = static_cast<const U32*>(pImage->data);
  for (S32 r = 0; r < h; ++r) {
    std::memcpy(&rows[static_cast<size_t>(static_cast<S32>(r * f) * w)], src + r * w,
                static_cast<size_t>(w) * 4);
  }
  const IMAGE32 squashed{rows.data(), nullptr, w, h, ICON_PNG_IMAGE32};
  G_IMAGE32_vPut(&pStamp->bitmap, &squashed, &ll);
}

}  // namespace hwtest
