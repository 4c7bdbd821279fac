// The track ring against a plain list of absolute points: long steps split,
// the meridian crossed, gaps marked, the oldest points dropped when full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "nav/u_nav.h"

namespace test_u_nav_track {

namespace {

constexpr S64 kMaxX = T_NAV_MERCATOR_MAX_X;
constexpr S64 kWrapX = NV_CIRCUMFERENCE_X;
constexpr S64 kMaxY = 15433198;
constexpr U32 kRing = 21835;

std::unique_ptr<TRACK> newTrack() {
  auto p = std::make_unique<TRACK>();
  // Stale slots full of marker halves catch a reader that looks past the
  // track's own steps.
  for (U32 i = 0; i < kRing; ++i)
    p->aDelta[i] =
        i % 2 ? TRACK_DELTA_DEPTH_TRIPLE{-32768, -32768, 9} : TRACK_DELTA_DEPTH_TRIPLE{0x7FFF, 0x7FFF, 9};
  U_NAV_vClearTrack(&p->sHeader);
  return p;
}

S64 wrapX(S64 x) {
  while (x > kMaxX) x -= kWrapX;
  while (x < -kMaxX) x += kWrapX;
  return x;
}
S64 clampY(S64 y) { return std::clamp(y, -kMaxY, kMaxY); }

struct ModelPoint {
  POINT pt;
  U16 u16Depth;
  bool bGap;
};

// The plain model: every point the ring should hold, with the ring's slot
// cost (a point 1, a gap 2 more) deciding which old points it dropped.
struct Model {
  std::deque<ModelPoint> points;
  U32 u32Slots = 0;
  POINT ptLowerLeft{}, ptUpperRight{};

  void dropOldest() {
    points.pop_front();
    if (points.front().bGap) {
      points.front().bGap = false;
      u32Slots -= 3;
    } else {
      u32Slots -= 1;
    }
  }

  void grow(POINT pt) {
    ptLowerLeft = POINT{std::min(ptLowerLeft.x, pt.x), std::min(ptLowerLeft.y, pt.y)};
    ptUpperRight = POINT{std::max(ptUpperRight.x, pt.x), std::max(ptUpperRight.y, pt.y)};
  }

  void add(POINT ptIn, U16 u16Depth, bool bGap) {
    const POINT pt{static_cast<S32>(wrapX(ptIn.x)), static_cast<S32>(clampY(ptIn.y))};
    if (points.empty()) {
      points.push_back({pt, 0, false});
      u32Slots = 1;
      ptLowerLeft = ptUpperRight = pt;
      return;
    }
    for (;;) {
      const POINT last = points.back().pt;
      S64 x = pt.x;
      if (std::llabs(x - last.x) > kMaxX) x += x > last.x ? -kWrapX : kWrapX;
      if (std::llabs(x - last.x) <= 32767 && std::llabs(S64{pt.y} - last.y) <= 32767) break;
      add(POINT{static_cast<S32>(wrapX((x + last.x) / 2)),
                static_cast<S32>(clampY((S64{pt.y} + last.y) / 2))},
          u16Depth, bGap);
    }
    if (bGap) {
      while (u32Slots > 21833) dropOldest();
      u32Slots += 3;
    } else {
      if (u32Slots == 21836) dropOldest();
      u32Slots += 1;
    }
    points.push_back({pt, u16Depth, bGap});
    grow(pt);
  }
};

// The ring's points, types and depths as iteration yields them.
std::vector<ModelPoint> scan(const TRACK* pTrack) {
  std::vector<ModelPoint> out;
  U16 u16It = 0;
  POINT pt{0x1234, 0x5678};
  U16 u16Depth = 0xFFFF;
  for (;;) {
    const TRACKPOINT_TYPE e = U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth);
    if (e == TRACKPOINT_INVALID) break;
    out.push_back({pt, u16Depth, e == TRACKPOINT_GAP});
    if (out.size() > 30000) break;
  }
  return out;
}

void expectRingMatches(const TRACK* pTrack, const Model& m) {
  const TRACK_HEADER& h = pTrack->sHeader;
  ASSERT_EQ(h.u16Count, m.u32Slots);
  const std::vector<ModelPoint> got = scan(pTrack);
  ASSERT_EQ(got.size(), m.points.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    EXPECT_EQ(got[i].pt.x, m.points[i].pt.x);
    EXPECT_EQ(got[i].pt.y, m.points[i].pt.y);
    EXPECT_EQ(got[i].bGap, m.points[i].bGap);
    EXPECT_EQ(got[i].u16Depth, i == 0 ? 0 : m.points[i].u16Depth);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(h.ptFirst.x, m.points.front().pt.x);
  EXPECT_EQ(h.ptLast.x, m.points.back().pt.x);
  EXPECT_EQ(h.ptLast.y, m.points.back().pt.y);
  EXPECT_EQ(h.ptLowerLeft.x, m.ptLowerLeft.x);
  EXPECT_EQ(h.ptLowerLeft.y, m.ptLowerLeft.y);
  EXPECT_EQ(h.ptUpperRight.x, m.ptUpperRight.x);
  EXPECT_EQ(h.ptUpperRight.y, m.ptUpperRight.y);
  // The gap predicate holds exactly at the first slot of each marker pair.
  std::vector<bool> abPair(kRing, false);
  U32 u32Offset = 0;
  for (size_t i = 1; i < m.points.size(); ++i) {
    if (m.points[i].bGap) {
      abPair[(h.u16FirstDelta + u32Offset) % kRing] = true;
      u32Offset += 3;
    } else {
      u32Offset += 1;
    }
  }
  for (U32 s = 0; s < kRing; ++s) {
    ASSERT_EQ(U_NAV_bTrackDeltaIsGapPoint(pTrack, static_cast<U16>(s)) != FALSE, abPair[s]) << "slot " << s;
  }
}

TEST(TrackRing, RandomWalksMatchThePlainModel) {
  for (U32 seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pTrack = newTrack();
    Model m;
    S64 x = 20000000, y = 0;
    const auto uniform = [&](S64 lo, S64 hi) { return std::uniform_int_distribution<S64>(lo, hi)(rng); };
    for (int i = 0; i < 24000; ++i) {
      if (uniform(0, 400) == 0) {
        // A long jump: splits into a run of points.
        x += uniform(-25000000, 25000000);
        y += uniform(-3000000, 3000000);
      } else {
        x += uniform(-30000, 30000);
        y += uniform(-30000, 30000);
      }
      x = wrapX(x);
      y = clampY(y);
      const bool bGap = uniform(0, 40) == 0;
      const U16 u16Depth = static_cast<U16>(uniform(0, 65535));
      U_NAV_vAddTrackPoint(pTrack.get(), POINT{static_cast<S32>(x), static_cast<S32>(y)}, u16Depth,
                           bGap ? TRUE : FALSE);
      m.add(POINT{static_cast<S32>(x), static_cast<S32>(y)}, u16Depth, bGap);
      if (i % 6000 == 5999) {
        expectRingMatches(pTrack.get(), m);
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(pTrack->sHeader.u16Count, 21830);
  }
}

TEST(TrackRing, EdgeRows) {
  // One point: no step, depth 0, then the end.
  auto p = newTrack();
  U_NAV_vAddTrackPoint(p.get(), POINT{7, -9}, 500, FALSE);
  EXPECT_EQ(p->sHeader.u16Count, 1);
  EXPECT_EQ(p->sHeader.ptFirst.x, 7);
  EXPECT_EQ(p->sHeader.ptLast.y, -9);
  U16 it = 0, depth = 1;
  POINT pt{};
  EXPECT_EQ(U_NAV_eScanTrack(p.get(), &it, &pt, &depth), TRACKPOINT_NORMAL);
  EXPECT_EQ(pt.x, 7);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(U_NAV_eScanTrack(p.get(), &it, &pt, &depth), TRACKPOINT_INVALID);
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(p.get(), 0));

  // Steps: the longest single step, one a metre longer, and the meridian.
  struct Row {
    POINT from, to;
    U16 count;
    S16 firstStepX;
    S32 lastX;
  };
  const Row rows[] = {
      {{0, 0}, {32767, 0}, 2, 32767, 32767},
      {{0, 0}, {32768, 0}, 3, 16384, 32768},
      {{20038000, 0}, {-20038000, 0}, 2, 594, -20038000},  // 297 m each side of the meridian
      {{-50, 0}, {50, 0}, 2, 100, 50},
      {{0, 0}, {0, -32768}, 3, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.from.x << " to " << r.to.x);
    auto q = newTrack();
    U_NAV_vAddTrackPoint(q.get(), r.from, 0, FALSE);
    U_NAV_vAddTrackPoint(q.get(), r.to, 0, FALSE);
    EXPECT_EQ(q->sHeader.u16Count, r.count);
    EXPECT_EQ(q->aDelta[0].x, r.firstStepX);
    EXPECT_EQ(q->sHeader.ptLast.x, r.lastX);
  }

  // A gap: the new point is a gap point and the iterator moves by three.
  auto g = newTrack();
  U_NAV_vAddTrackPoint(g.get(), POINT{0, 0}, 0, FALSE);
  U_NAV_vAddTrackPoint(g.get(), POINT{10, 0}, 3, FALSE);
  U_NAV_vAddTrackPoint(g.get(), POINT{500, 40}, 4, TRUE);
  it = 2;
  pt = POINT{10, 0};
  EXPECT_EQ(U_NAV_eScanTrack(g.get(), &it, &pt, &depth), TRACKPOINT_GAP);
  EXPECT_EQ(it, 5);
  EXPECT_EQ(pt.x, 500);
  EXPECT_EQ(depth, 4);
  EXPECT_TRUE(U_NAV_bTrackDeltaIsGapPoint(g.get(), 1));
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(g.get(), 2));
}

// A copy of the steps in use reads back as the track, over a destination
// full of stale markers: empty, short with a gap, and rings that wrapped
// round past their end with gaps on both sides of it.
TEST(TrackRing, CopyOfTheStepsInUseReadsAsTheTrack) {
  struct Case {
    const char* zWhat;
    U32 nPoints;
    U32 nGapEvery;  // 0: none
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"one point", 1, 0},
      {"short with a gap", 40, 7},
      {"full, wrapped", 30000, 0},
      {"wrapped with gaps", 25000, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    auto from = newTrack();
    std::mt19937 rng(5);
    std::uniform_int_distribution<S32> step(-900, 900);
    POINT pt{1000, -2000};
    for (U32 i = 0; i < c.nPoints; ++i) {
      pt = POINT{pt.x + step(rng), pt.y + step(rng)};
      U_NAV_vAddTrackPoint(from.get(), pt, static_cast<U16>(i), c.nGapEvery != 0 && i % c.nGapEvery == 3);
    }
    auto to = newTrack();
    to->sHeader.u16FirstDelta = 17;
    U_NAV_vCopyTrackInUse(from.get(), to.get());
    EXPECT_EQ(0, std::memcmp(&to->sHeader, &from->sHeader, sizeof(TRACK_HEADER)));
    const std::vector<ModelPoint> want = scan(from.get()), got = scan(to.get());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].pt.x, want[i].pt.x) << i;
      ASSERT_EQ(got[i].pt.y, want[i].pt.y) << i;
      ASSERT_EQ(got[i].bGap, want[i].bGap) << i;
      ASSERT_EQ(got[i].u16Depth, want[i].u16Depth) << i;
    }
  }
}

TEST(TrackRing, AFullRingDropsItsOldestPoints) {
  // The 21836th point fills the ring; the next drops the oldest.
  auto p = newTrack();
  for (S32 i = 0; i < 21836; ++i) U_NAV_vAddTrackPoint(p.get(), POINT{i, -i}, 1, FALSE);
  EXPECT_EQ(p->sHeader.u16Count, 21836);
  U_NAV_vAddTrackPoint(p.get(), POINT{21836, 0}, 1, FALSE);
  EXPECT_EQ(p->sHeader.u16Count, 21836);
  EXPECT_EQ(p->sHeader.ptFirst.x, 1);
  EXPECT_EQ(p->sHeader.ptLowerLeft.x, 0);  // the box keeps the dropped point
  EXPECT_EQ(p->sHeader.ptLowerLeft.y, -21835);

  // With a gap: points go until three slots are free.
  U_NAV_vAddTrackPoint(p.get(), POINT{22000, 0}, 1, TRUE);
  EXPECT_EQ(p->sHeader.u16Count, 21836);
  EXPECT_EQ(p->sHeader.ptFirst.x, 4);

  // When the oldest slot starts a marker pair, the pair goes with its step.
  auto q = newTrack();
  U_NAV_vAddTrackPoint(q.get(), POINT{0, 0}, 1, FALSE);
  U_NAV_vAddTrackPoint(q.get(), POINT{5, 5}, 1, TRUE);
  for (S32 i = 0; i < 21832; ++i) U_NAV_vAddTrackPoint(q.get(), POINT{10 + i, 5}, 1, FALSE);
  EXPECT_EQ(q->sHeader.u16Count, 21836);
  U_NAV_vAddTrackPoint(q.get(), POINT{30000, 5}, 1, FALSE);
  EXPECT_EQ(q->sHeader.u16Count, 21834);
  EXPECT_EQ(q->sHeader.ptFirst.x, 5);
  EXPECT_EQ(q->sHeader.u16FirstDelta, 3);
}

TEST(TrackRing, CuttingBack) {
  // Points (0,0) (100,0) (100,100), a gap, (500,500) (600,500).
  const auto build = [] {
    auto p = newTrack();
    U_NAV_vAddTrackPoint(p.get(), POINT{0, 0}, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), POINT{100, 0}, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), POINT{100, 100}, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), POINT{500, 500}, 0, TRUE);
    U_NAV_vAddTrackPoint(p.get(), POINT{600, 500}, 0, FALSE);
    return p;
  };
  struct Row {
    POINT pt;
    bool found;
    U16 count;
    POINT last;
    POINT upperRight;
  };
  const Row rows[] = {
      {{550, 500}, true, 6, {500, 500}, {500, 500}},   // on the newest segment
      {{100, 50}, true, 2, {100, 0}, {100, 0}},        // on the second segment
      {{50, 0}, true, 1, {0, 0}, {0, 0}},              // on the first segment
      {{300, 300}, false, 7, {600, 500}, {600, 500}},  // on the jump across the gap: no segment
      {{0, 0}, true, 0, {600, 500}, {600, 500}},       // the first point
      {{70000, 0}, false, 7, {600, 500}, {600, 500}},  // far away
      // 65536 m east of the newest segment: its difference cut to 16 bits
      // would put it on the segment.
      {{66086, 500}, false, 7, {600, 500}, {600, 500}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.pt.x << "," << r.pt.y);
    auto p = build();
    EXPECT_EQ(U_NAV_bRemoveTrackPoint(p.get(), r.pt) != FALSE, r.found);
    EXPECT_EQ(p->sHeader.u16Count, r.count);
    EXPECT_EQ(p->sHeader.ptLast.x, r.last.x);
    EXPECT_EQ(p->sHeader.ptLast.y, r.last.y);
    EXPECT_EQ(p->sHeader.ptUpperRight.x, r.upperRight.x);
    EXPECT_EQ(p->sHeader.ptUpperRight.y, r.upperRight.y);
  }
  auto one = newTrack();
  EXPECT_FALSE(U_NAV_bRemoveTrackPoint(one.get(), POINT{1, 1}));
  U_NAV_vAddTrackPoint(one.get(), POINT{1, 1}, 0, FALSE);
  EXPECT_FALSE(U_NAV_bRemoveTrackPoint(one.get(), POINT{1, 2}));
  EXPECT_TRUE(U_NAV_bRemoveTrackPoint(one.get(), POINT{1, 1}));
  EXPECT_EQ(one->sHeader.u16Count, 0);
}

}  // namespace

}  // namespace test_u_nav_track
