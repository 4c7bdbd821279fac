// Go-to and route travel run in the test's thread: building the current
// route, the clicks and texts of the go-to actions, route travel forward,
// in reverse and from a point, the moves from leg to leg, skips, reverses,
// cancels, the end of a navigation and a waypoint deleted under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/l_sema.h"
#include "nav/navmath.h"
#include "nav_fixture.h"
#include "ui/t_messagebox.h"

namespace test_nav_route {

using namespace navtest;

namespace {

constexpr S32 kX = -9350309;
constexpr S32 kY = 4030779;
constexpr U16 kNone = 0xFFFF;

const ROUTE& Current() { return *T_NAV_pGetCurrentRoute(); }
std::vector<U16> Entries() {
  return std::vector<U16>(Current().anWaypoint, Current().anWaypoint + Current().nCount);
}

class NavRoute : public NavFixture {
 protected:
  U16 w[4] = {};
  U16 m_route = kNone;

  void SetUp() override {
    NavFixture::SetUp();
    T_NAV_ALARM_vClearForTest();
    PutU32(DBID_IDTM, 2000000);
    Boat(kX, kY);
    w[0] = Waypoint(kX, kY + 3000, "ONE");
    w[1] = Waypoint(kX + 3000, kY + 6000, "TWO");
    w[2] = Waypoint(kX, kY + 9000, "THREE");
    w[3] = Waypoint(kX - 3000, kY + 1000, "FOUR");
    ROUTE r{};
    r.nCount = 3;
    r.anWaypoint[0] = w[0];
    r.anWaypoint[1] = w[1];
    r.anWaypoint[2] = w[2];
    std::strncpy(r.sName, "TRIP", sizeof r.sName);
    m_route = T_NAV_nAddRoute(&r);
    ASSERT_LT(m_route, 50);
    Clicks();
    AlarmMail();
  }
  void TearDown() override {
    T_MESSAGEBOX_vRemoveAllMatching("Save Current Route");
    NavFixture::TearDown();
  }
  static POINT At(U16 slot) {
    POINT pt{};
    T_NAV_vCopyWaypointPoint(slot, &pt);
    return pt;
  }
  static double Bearing(POINT a, POINT b) {
    DOUBLE d = 0;
    nv_RouteAngle(&a, &b, &d);
    return d;
  }
  static const WAYPOINT* Slot(U16 slot) { return T_NAV_pGetWaypoint(slot); }
};

// A go-to from the boat: the start point where the boat is (a temporary
// "START"), the leg's entries, the note; a second go-to adds, the same
// waypoint again only notes; no position, none, or a slot beyond the store
// refuse.
TEST_F(NavRoute, GoToBuildsTheCurrentRoute) {
  T_NAV_vGoToWaypoint(w[0]);
  EXPECT_EQ(Clicks(), "G");
  ASSERT_EQ(Current().nCount, 2u);
  const U16 start = Current().anWaypoint[0];
  ASSERT_NE(start, kNone);
  EXPECT_EQ(Slot(start)->u8Status, T_NAV_SLOT_TEMPORARY);
  EXPECT_STREQ(Slot(start)->sName, "START");
  EXPECT_EQ(Slot(start)->pt.x, kX);
  EXPECT_EQ(u32(DBID_INIP), 1u);
  EXPECT_EQ(u32(DBID_IOWP), start);
  EXPECT_EQ(u32(DBID_IDWP), w[0]);
  EXPECT_EQ(f32(DBID_ITRK), static_cast<float>(Bearing(POINT{kX, kY}, At(w[0]))));
  EXPECT_EQ(Notes(), std::vector<std::string>{"Navigation started toward waypoint ONE"});
  S32 nUsed = 0, nTarget = 0;
  const POINT* pPoints = T_NAV_pGetRoutePoints(&nUsed, &nTarget);
  EXPECT_EQ(nUsed, 2);
  EXPECT_EQ(nTarget, 1);
  EXPECT_EQ(pPoints[1].y, kY + 3000);

  T_NAV_vGoToWaypoint(w[1]);
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(Entries(), (std::vector<U16>{start, w[0], w[1]}));
  EXPECT_EQ(Notes(), std::vector<std::string>{"Waypoint TWO added to the current route"});
  T_NAV_vGoToWaypoint(w[1]);
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(Current().nCount, 3u);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Waypoint TWO already in the current route"});

  for (U32 slot : {U32{kNone}, U32{3000}, U32{60000}}) {
    SCOPED_TRACE(slot);
    T_NAV_vGoToWaypoint(slot);
    EXPECT_EQ(Clicks(), "B");
    EXPECT_EQ(Current().nCount, 3u);
  }
}

TEST_F(NavRoute, GoToWithoutAPosition) {
  H_DATABASE_vDeleteEntry(DBID_ILAT);
  T_NAV_vGoToWaypoint(w[0]);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(LastError(), "GPS Fix required for this operation");
  EXPECT_EQ(Current().nCount, 0u);
  EXPECT_FALSE(exists(DBID_INIP));
}

// Fifty entries: the next go-to is refused with its error.
TEST_F(NavRoute, FiftyEntries) {
  T_NAV_vGoToWaypoint(w[0]);
  for (U32 i = 2; i < 50; ++i) {
    ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(i % 2 == 0 ? w[1] : w[2])) << i;
  }
  ASSERT_EQ(Current().nCount, 50u);
  Clicks();
  T_NAV_vGoToWaypoint(w[3]);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(LastError(), "No more waypoints can be added to the route");
  EXPECT_EQ(Current().nCount, 50u);
}

// The go-to to the cursor position: a waypoint made there becomes the
// cursor's waypoint and the destination; with the store full, the
// out-of-memory error and a bad click.
TEST_F(NavRoute, GoToTheCursorPosition) {
  PutS32(DBID_ICLT, kY + 500);
  PutS32(DBID_ICLN, kX + 500);
  T_NAV_vHandleGoTo_Waypoint(kNone, TRUE);
  EXPECT_EQ(Clicks(), "G");
  const U16 made = static_cast<U16>(u32(DBID_ICWP));
  ASSERT_NE(made, kNone);
  EXPECT_EQ(Slot(made)->u8Status, T_NAV_SLOT_TEMPORARY);
  EXPECT_EQ(u32(DBID_IDWP), made);

  T_NAV_vEndNavigationNow();
  WAYPOINT filler{};
  filler.u8Status = T_NAV_SLOT_TEMPORARY;
  for (int i = 0; i < 3000 && T_NAV_nAddWaypoint(&filler, TRUE) != kNone; ++i) {
  }
  Clicks();
  T_NAV_vHandleGoTo_Waypoint(kNone, TRUE);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(LastError(), "No more waypoints can be saved. Out of waypoint memory.");
  EXPECT_EQ(u32(DBID_INIP), 0u);
}

// The menu's "go to the cursor": the menus closed, then a go-to the
// waypoint under the cursor or, without one, a waypoint made at the cursor.
TEST_F(NavRoute, GoToCursorPositionFromTheMenu) {
  auto menusCleared = [] {
    U32 n = 0;
    while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
      if (reinterpret_cast<const GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_CLEAR_MENU) ++n;
      H_MEMORY_vDumpMail(p);
    }
    return n;
  };
  Drain(M_MENU);
  PutU32(DBID_ICWP, w[1]);
  T_NAV_vHandleGoTo_GoToCursorPosition();
  EXPECT_EQ(menusCleared(), 1u);
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(u32(DBID_IDWP), w[1]);
  EXPECT_EQ(Entries().size(), 2u);

  T_NAV_vEndNavigationNow();
  H_DATABASE_vDeleteEntry(DBID_ICWP);
  PutS32(DBID_ICLT, kY - 700);
  PutS32(DBID_ICLN, kX + 400);
  T_NAV_vHandleGoTo_GoToCursorPosition();
  EXPECT_EQ(menusCleared(), 1u);
  EXPECT_EQ(Clicks(), "G");
  const U16 made = static_cast<U16>(u32(DBID_IDWP));
  ASSERT_NE(made, kNone);
  EXPECT_EQ(At(made).x, kX + 400);
  EXPECT_EQ(At(made).y, kY - 700);
  EXPECT_EQ(u32(DBID_ICWP), made) << "it becomes the cursor waypoint";

  // Without a cursor position: the menus still close, a bad click.
  T_NAV_vEndNavigationNow();
  PutU32(DBID_ICWP, kNone);
  H_DATABASE_vDeleteEntry(DBID_ICLT);
  T_NAV_vHandleGoTo_GoToCursorPosition();
  EXPECT_EQ(menusCleared(), 1u);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(u32(DBID_INIP), 0u);
}

// Each go-to action clicks once, by its result.
TEST_F(NavRoute, OneClickByTheResult) {
  PutU32(DBID_ICWP, kNone);
  T_NAV_vGoToCursorWaypoint();
  EXPECT_EQ(Clicks(), "B");
  PutU32(DBID_ICWP, w[0]);
  T_NAV_vGoToCursorWaypoint();
  EXPECT_EQ(Clicks(), "G");
  T_NAV_vEndNavigationNow();
  ST_POINT_TYPE_INDEX p{};
  p.nType = TWR_POINT_TYPE_ROUTE;
  p.nIndex = m_route;
  p.nRouteStartEnd = 2;
  T_NAV_vGoToPoint(&p);
  EXPECT_EQ(Clicks(), "G") << "a route travelled";
  EXPECT_EQ(u32(DBID_IDWP), w[0]) << "forward from its start";
  p.nIndex = 49;  // an empty slot
  T_NAV_vGoToPoint(&p);
  EXPECT_EQ(Clicks(), "B");
  p.nType = 2;
  T_NAV_vGoToPoint(&p);
  EXPECT_EQ(Clicks(), "B");
}

// A saved route travelled forward, in reverse, from a point of it.
TEST_F(NavRoute, TravelSavedRoute) {
  struct Case {
    U32 u32StartAt;
    BOOLEAN bReverse;
    std::vector<U16> travel;  // the destinations in order
    U16 target;
    const char* zNote;
  };
  const Case cases[] = {
      {0, FALSE, {w[0], w[1], w[2]}, w[0], "Navigation begun along route TRIP"},
      {0, TRUE, {w[2], w[1], w[0]}, w[2], "Navigation begun along route TRIP in reverse"},
      {1, FALSE, {w[0], w[1], w[2]}, w[1], "Navigation begun along route TRIP"},
      {1, TRUE, {w[2], w[1], w[0]}, w[1], "Navigation begun along route TRIP in reverse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u32StartAt << (c.bReverse ? " reverse" : " forward"));
    T_NAV_vTravelSavedRoute(m_route, c.u32StartAt, c.bReverse);
    EXPECT_EQ(Clicks(), "G");
    ASSERT_EQ(Current().nCount, 4u);
    EXPECT_EQ(std::vector<U16>(Current().anWaypoint + 1, Current().anWaypoint + 4), c.travel);
    EXPECT_EQ(u32(DBID_IDWP), c.target);
    EXPECT_EQ(s32(DBID_CCRT), static_cast<S32>(m_route));
    EXPECT_EQ(T_NAV_pGetTravelledRoute(), T_NAV_pGetRoute(m_route));
    const std::vector<std::string> notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), c.zNote);
  }
  // An empty slot or none: a bad click and no navigation.
  for (U32 u32Index : {49u, 50u, 0xFFFFFFFFu}) {
    T_NAV_vTravelSavedRoute(u32Index, 0, FALSE);
    EXPECT_EQ(Clicks(), "B");
    EXPECT_EQ(u32(DBID_INIP), 0u);
    EXPECT_EQ(s32(DBID_CCRT), -1);
  }
}

// A route travelled from a given point: the current route starts there
// (not at the boat) and the leg's course is taken from it; without a point
// it starts at the boat; "CCRT" names the route unless none is given.
TEST_F(NavRoute, TravelRouteFromAGivenPoint) {
  ROUTE* pRoute = T_NAV_pGetRoute(m_route);
  POINT from{kX + 1500, kY - 1500};
  T_NAV_vTravelRoute(pRoute, m_route, 0, FALSE, &from);
  EXPECT_EQ(Clicks(), "G");
  ASSERT_EQ(Current().nCount, 4u);
  EXPECT_EQ(At(Current().anWaypoint[0]).x, from.x);
  EXPECT_EQ(At(Current().anWaypoint[0]).y, from.y);
  EXPECT_EQ(std::vector<U16>(Current().anWaypoint + 1, Current().anWaypoint + 4),
            (std::vector<U16>{w[0], w[1], w[2]}));
  EXPECT_EQ(u32(DBID_INIP), 1u);
  EXPECT_EQ(u32(DBID_IOWP), Current().anWaypoint[0]);
  EXPECT_EQ(u32(DBID_IDWP), w[0]);
  EXPECT_NEAR(f32(DBID_ITRK), Bearing(from, At(w[0])), 1e-3);
  EXPECT_EQ(s32(DBID_CCRT), static_cast<S32>(m_route));

  struct Case {
    POINT* pFrom;
    U16 u16Index;
    U16 u16StartAt;
    BOOLEAN bReverse;
    U16 target;
    S32 ccrt;
  };
  POINT zero{0, 0};
  const Case cases[] = {
      {nullptr, m_route, 0, TRUE, w[2], static_cast<S32>(m_route)},
      {&zero, kNone, 1, FALSE, w[1], -1},
  };
  for (const Case& c : cases) {
    T_NAV_vTravelRoute(pRoute, c.u16Index, c.u16StartAt, c.bReverse, c.pFrom);
    EXPECT_EQ(Clicks(), "G");
    ASSERT_EQ(Current().nCount, 4u);
    EXPECT_EQ(At(Current().anWaypoint[0]).x, kX) << "from the boat";
    EXPECT_EQ(At(Current().anWaypoint[0]).y, kY);
    EXPECT_EQ(u32(DBID_IDWP), c.target);
    EXPECT_EQ(s32(DBID_CCRT), c.ccrt);
  }

  ROUTE empty{};
  for (ROUTE* p : {static_cast<ROUTE*>(nullptr), &empty}) {
    T_NAV_vTravelRoute(p, m_route, 0, FALSE, &from);
    EXPECT_EQ(Clicks(), "B");
    EXPECT_EQ(u32(DBID_INIP), 0u);
  }
}

// The next waypoint of a route: within the route the target leaves the
// current route (kept in the store) and the leg is taken anew from the
// boat; on the last waypoint the route turns round from the boat.
TEST_F(NavRoute, UnifiedNextRouteWaypoint) {
  T_NAV_vUnifiedNextRouteWaypoint(m_route);
  EXPECT_EQ(u32(DBID_INIP, 0), 0u) << "nothing without a navigation";
  EXPECT_EQ(Current().nCount, 0u);

  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  Boat(kX + 200, kY + 1000);
  T_NAV_vUnifiedNextRouteWaypoint(m_route);
  EXPECT_EQ(std::vector<U16>(Current().anWaypoint + 1, Current().anWaypoint + Current().nCount),
            (std::vector<U16>{w[1], w[2]}));
  EXPECT_EQ(u32(DBID_INIP), 1u);
  EXPECT_EQ(u32(DBID_IDWP), w[1]);
  EXPECT_NE(Slot(w[0]), nullptr) << "the skipped waypoint stays in the store";
  EXPECT_NEAR(f32(DBID_ITRK), Bearing(POINT{kX + 200, kY + 1000}, At(w[1])), 1e-3);

  // On the last waypoint of a forward pass: in reverse from the boat.
  PutU32(DBID_INIP, 2);
  Boat(kX + 50, kY + 8900);
  T_NAV_vUnifiedNextRouteWaypoint(m_route);
  ASSERT_EQ(Current().nCount, 4u);
  EXPECT_EQ(std::vector<U16>(Current().anWaypoint + 1, Current().anWaypoint + 4),
            (std::vector<U16>{w[2], w[1], w[0]}));
  EXPECT_EQ(At(Current().anWaypoint[0]).x, kX + 50);
  EXPECT_EQ(At(Current().anWaypoint[0]).y, kY + 8900);
  EXPECT_TRUE(T_NAV_bCurrentRouteIsInReverse());
  EXPECT_EQ(s32(DBID_CCRT), static_cast<S32>(m_route));

  // On the last waypoint of that reverse pass: forward again.
  PutU32(DBID_INIP, 3);
  Boat(kX - 20, kY + 3010);
  T_NAV_vUnifiedNextRouteWaypoint(m_route);
  ASSERT_EQ(Current().nCount, 4u);
  EXPECT_EQ(std::vector<U16>(Current().anWaypoint + 1, Current().anWaypoint + 4),
            (std::vector<U16>{w[0], w[1], w[2]}));
  EXPECT_EQ(At(Current().anWaypoint[0]).x, kX - 20);
  EXPECT_FALSE(T_NAV_bCurrentRouteIsInReverse());
}

// Data from outside is read within the array: a count above 50 gives at
// most 50 points, a point beyond the store stops the travel there.
TEST_F(NavRoute, RouteDataFromOutside) {
  ROUTE* pRoute = T_NAV_pGetRoute(m_route);
  pRoute->nCount = 0x3FFFFFFF;
  for (U32 i = 3; i < 50; ++i) pRoute->anWaypoint[i] = w[i % 2];
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  EXPECT_EQ(Clicks(), "B") << "the 50th point finds no room";
  EXPECT_EQ(Current().nCount, 50u);
  pRoute->nCount = 3;
  pRoute->anWaypoint[1] = 3000;
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(Entries().size(), 2u) << "travelled up to the bad point";
  EXPECT_EQ(u32(DBID_IDWP), w[0]);
}

// Arrivals along a route of three: each moves the leg on from the boat's
// position of the moment; at the last the question "Save Current Route",
// answered No, ends the navigation and removes its start point.
TEST_F(NavRoute, ArrivalsAlongARoute) {
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  const U16 start = Current().anWaypoint[0];
  static int s_nCompleted = 0;
  auto complete = [] { ++s_nCompleted; };
  Boat(kX + 10, kY + 2990);
  PutU32(DBID_IDTM, 2000100);
  T_NAV_vOnArrival(complete);
  EXPECT_EQ(u32(DBID_INIP), 2u);
  EXPECT_EQ(u32(DBID_IOWP), w[0]);
  EXPECT_EQ(u32(DBID_IDWP), w[1]);
  EXPECT_EQ(f32(DBID_ITRK), static_cast<float>(Bearing(At(w[0]), At(w[1]))));
  EXPECT_EQ(s_nCompleted, 1);
  S32 nUsed = 0, nTarget = 0;
  T_NAV_pGetRoutePoints(&nUsed, &nTarget);
  EXPECT_EQ(nTarget, 2);
  T_NAV_vOnArrival(complete);
  EXPECT_EQ(u32(DBID_INIP), 3u);
  EXPECT_EQ(u32(DBID_IDWP), w[2]);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
  T_NAV_vOnArrival(complete);
  ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u) << "the question";
  T_MESSAGEBOX_BOX_VIEW box{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &box));
  EXPECT_STREQ(box.acStatement, "Save Current Route");
  EXPECT_EQ(box.pNo, T_NAV_vEndNavigationOnly);
  EXPECT_EQ(box.pYes, T_NAV_vSaveRouteAndEndNavigation);
  EXPECT_EQ(u32(DBID_INIP), 3u) << "navigating until answered";
  EXPECT_EQ(s_nCompleted, 2);
  box.pNo();  // the message-box task runs the answer
  EXPECT_EQ(s_nCompleted, 3) << "the completion runs at the end";
  EXPECT_EQ(u32(DBID_INIP), 0u);
  EXPECT_EQ(s32(DBID_CCRT), -1);
  EXPECT_EQ(Current().nCount, 0u);
  EXPECT_EQ(Slot(start)->u8Status, T_NAV_SLOT_FREE) << "START deleted";
  EXPECT_EQ(Slot(w[0])->u8Status, T_NAV_SLOT_WAYPOINT);
  EXPECT_EQ(T_NAV_pGetTravelledRoute(), nullptr);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u) << "the question withdrawn";
}

// The arrival at a go-to's only waypoint ends it at once, without a
// question, its start point deleted.
TEST_F(NavRoute, ArrivalAtAGoTosWaypoint) {
  T_NAV_vGoToWaypoint(w[0]);
  const U16 start = Current().anWaypoint[0];
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
  EXPECT_EQ(u32(DBID_INIP), 0u);
  EXPECT_EQ(Slot(start)->u8Status, T_NAV_SLOT_FREE);
}

// Skipping the target: a temporary target goes, the next becomes the
// target at the same index with the leg restarted from the boat; skipping
// the last of a go-to ends it.
TEST_F(NavRoute, Skip) {
  PutS32(DBID_ICLT, kY + 500);
  PutS32(DBID_ICLN, kX + 500);
  T_NAV_vHandleGoTo_Waypoint(kNone, TRUE);
  const U16 made = static_cast<U16>(u32(DBID_IDWP));
  T_NAV_vGoToWaypoint(w[1]);
  Boat(kX + 100, kY + 100);
  Clicks();
  T_NAV_vSkipNextWaypoint();
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(u32(DBID_INIP), 1u);
  EXPECT_EQ(u32(DBID_IDWP), w[1]);
  EXPECT_EQ(Slot(made)->u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(u32(DBID_ICWP), kNone) << "it was the cursor's waypoint";
  EXPECT_EQ(f32(DBID_ITRK), static_cast<float>(Bearing(POINT{kX + 100, kY + 100}, At(w[1]))));
  POINT origin{};
  EXPECT_TRUE(T_NAV_bGetRecalculateOrigin(&origin));
  EXPECT_EQ(origin.x, kX + 100);
  T_NAV_vSkipNextWaypoint();
  EXPECT_EQ(u32(DBID_INIP), 0u) << "the last of a go-to";
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
  Clicks();
  T_NAV_vSkipNextWaypoint();
  EXPECT_EQ(Clicks(), "B") << "nothing to skip";
}

// Reverse: on the first leg it ends the navigation; later the route turns
// at the waypoint passed last; a second reverse leaves one "BEGIN".
TEST_F(NavRoute, Reverse) {
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  T_NAV_vReverseRoute();
  EXPECT_EQ(u32(DBID_INIP), 0u) << "on the first leg";

  auto begins = [] {
    int n = 0;
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT* p = T_NAV_pGetWaypoint(i);
      n += p->u8Status == T_NAV_SLOT_TEMPORARY && std::strncmp(p->sName, "BEGIN", 5) == 0;
    }
    return n;
  };
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  T_NAV_vOnArrival(nullptr);
  T_NAV_vOnArrival(nullptr);
  ASSERT_EQ(u32(DBID_IDWP), w[2]);
  Boat(kX + 2900, kY + 6100);  // past the second waypoint
  T_NAV_vReverseRoute();
  EXPECT_TRUE(T_NAV_bCurrentRouteIsInReverse());
  EXPECT_EQ(u32(DBID_IDWP), w[1]) << "back to the waypoint passed last";
  EXPECT_EQ(begins(), 1);
  T_NAV_vOnArrival(nullptr);
  ASSERT_EQ(u32(DBID_IDWP), w[0]);
  Boat(kX + 2800, kY + 5900);
  T_NAV_vReverseRoute();
  EXPECT_FALSE(T_NAV_bCurrentRouteIsInReverse());
  EXPECT_EQ(u32(DBID_IDWP), w[1]);
  EXPECT_EQ(begins(), 1) << "the earlier BEGIN went";
}

// A waypoint deleted from the store while in the current route.
TEST_F(NavRoute, WaypointDeletedUnderTheNavigation) {
  // On the leg from w0 to w1 of [start, w0, w1, w2]: the waypoint deleted,
  // the target's index and waypoint after.
  struct Case {
    int iDeleted;
    U32 u32Inip;
    int iTarget;
  };
  const Case cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 2, 1}, {3, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iDeleted);
    T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
    T_NAV_vOnArrival(nullptr);
    ASSERT_EQ(u32(DBID_INIP), 2u);
    const U16 gone = w[c.iDeleted];
    const U32 u32Calls = T_NAV_sGetStoreCalls().u32CurrentRouteArray;
    T_NAV_vUpdateCurrentRouteArray(gone);
    EXPECT_EQ(T_NAV_sGetStoreCalls().u32CurrentRouteArray, u32Calls + 1);
    EXPECT_EQ(T_NAV_sGetStoreCalls().u16LastRouteArraySlot, gone);
    EXPECT_EQ(u32(DBID_INIP), c.u32Inip);
    EXPECT_EQ(u32(DBID_IDWP), w[c.iTarget]);
    EXPECT_EQ(Current().anWaypoint[c.u32Inip], w[c.iTarget]);
    for (U16 e : Entries()) EXPECT_NE(e, gone);
    if (c.iDeleted == 0) {
      EXPECT_EQ(u32(DBID_IOWP), Current().anWaypoint[0]) << "the origin gave way";
    }
  }
  // The last target removed: nothing is left to navigate to.
  T_NAV_vEndNavigationNow();
  T_NAV_vGoToWaypoint(w[0]);
  T_NAV_vUpdateCurrentRouteArray(w[0]);
  EXPECT_EQ(u32(DBID_INIP), 0u);
  // The start entry is never removed.
  T_NAV_vGoToWaypoint(w[0]);
  const U16 start = Current().anWaypoint[0];
  T_NAV_vUpdateCurrentRouteArray(start);
  EXPECT_EQ(Current().nCount, 2u);
}

TEST_F(NavRoute, RouteActive) {
  ROUTE empty{};
  empty.u32DateTime = 5;
  const U16 emptyRoute = T_NAV_nAddRoute(&empty);
  EXPECT_FALSE(T_NAV_bIsRouteActive(m_route));
  T_NAV_vGoToWaypoint(w[1]);
  EXPECT_TRUE(T_NAV_bIsRouteActive(m_route));
  ASSERT_LT(emptyRoute, 50);
  EXPECT_FALSE(T_NAV_bIsRouteActive(emptyRoute));
  EXPECT_FALSE(T_NAV_bIsRouteActive(50));
}

// Cancel: a go-to ends at once; a route asks whether to save it first.
TEST_F(NavRoute, Cancel) {
  T_NAV_vGoToWaypoint(w[0]);
  Clicks();
  T_NAV_vCancelNavigation();
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(u32(DBID_INIP), 0u);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
  T_NAV_vTravelSavedRoute(m_route, 0, FALSE);
  T_NAV_vCancelNavigation();
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u);
  T_MESSAGEBOX_BOX_VIEW box{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &box));
  const U32 u32Saves = T_NAV_u32SaveCurrentRouteCalls();
  box.pYes();
  EXPECT_EQ(T_NAV_u32SaveCurrentRouteCalls(), u32Saves + 1);
  EXPECT_EQ(u32(DBID_INIP), 0u);
}

}  // namespace

}  // namespace test_nav_route
