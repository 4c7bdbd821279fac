// The search over the whole tree: each kind (name, date, distance, icon,
// category) with its edges, every result with its parent and grandparent,
// a waypoint found twice through a route; walks that end on damaged data;
// jumping to a result, the refused and the done deletion of a result, and
// leaving.
#include <string>
#include <tuple>

#include "instruments/t_info.h"
#include "manager_fixture.h"

namespace test_nav_group_search {

using namespace mgrtest;

namespace {

class ManagerSearch : public Manager {
 protected:
  // root: Pots {CRAB POT 2nm icon 3, Abbey 3nm icon 9, Bay 4nm, A B, Dock
  //             icon 16, Inner {Deep 6nm icon 32}}, route Lobster {Abbey,
  //             Reef}, Reef 1nm, track Trk.
  U16 pots = 0, inner = 0, crab = 0, abbey = 0, bay = 0, ab = 0, dock = 0, deep = 0, reef = 0, lobster = 0,
      trk = 0;
  void SetUp() override {
    Manager::SetUp();
    m_chart.setBoat(Mercator(kLat, kLon));
    crab = at("CRAB POT", 2.05, 3);
    abbey = at("Abbey", 3, 9);
    bay = at("Bay", 4, 3);
    ab = at("A B", 5, 3);
    dock = at("Dock", 0.5, 16);
    deep = at("Deep", 6, 32);
    reef = at("Reef", 1, 3);
    pots = groupOf("Pots", root(), {crab, abbey, bay, ab, dock});
    inner = groupOf("Inner", pots, {deep});
    lobster = route("Lobster", {abbey, reef});
    link(root(), lobster);
    link(root(), reef);
    trk = track("Trk", {{0, 0}, {100, 0}});
    link(root(), trk);
    open();
  }
  static U16 at(const char* zName, double dNm, U8 u8Icon) {
    return SUPPORT_NAV_u16Waypoint(zName, Mercator(kLat + dNm / 60.0, kLon), u8Icon);
  }
  struct RESULT {
    U16 u16Id, u16Parent, u16GrandParent;
    bool operator==(const RESULT&) const = default;
  };
  static std::vector<RESULT> results() {
    std::vector<U16> ids(3100), parents(3100), grand(3100);
    const U32 n = T_NAV_GROUP_u32SearchResultsForTest(ids.data(), parents.data(), grand.data(), 3100);
    std::vector<RESULT> v;
    for (U32 i = 0; i < n; ++i) v.push_back(RESULT{ids[i], parents[i], grand[i]});
    return v;
  }
  static std::vector<U16> sorted(std::vector<U16> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<U16> found() {
    std::vector<U16> v;
    for (const RESULT& r : results()) v.push_back(r.u16Id);
    return sorted(v);
  }
  static void search(SEARCHBY_MENU_MODE e, const SEARCHBYMODE& rec) {
    SEARCHBYMODE r = rec;
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_GROUP_vSearchData(&r, static_cast<U16>(e));
  }
  static void byName(const char* z) {
    SEARCHBYMODE r{};
    std::strncpy(r.sName, z, sizeof r.sName - 1);
    search(SEARCHBY_NAME, r);
  }
  std::vector<U16> everything() const {
    // Every item, the route's two waypoints again under it.
    return sorted({pots, inner, crab, abbey, bay, ab, dock, deep, reef, lobster, trk, abbey, reef});
  }
};

// The name: a fragment inside the name, letter case ignored, the name's
// end never a space; an empty fragment and one of 13 bytes match all.
TEST_F(ManagerSearch, ByName) {
  byName("AB");
  EXPECT_EQ(found(), sorted({crab, abbey, abbey}));
  byName("ab");
  EXPECT_EQ(found(), sorted({crab, abbey, abbey}));
  byName("t ");  // no name's end is a space: not "CRAB POT"
  EXPECT_EQ(found(), std::vector<U16>{});
  byName("");
  EXPECT_EQ(found(), everything());
  byName("ABCDEFGHIJKLM");
  EXPECT_EQ(found(), everything());
  byName("ABCDEFGHIJKL");
  EXPECT_EQ(found(), std::vector<U16>{});

  // The screen shows them: search mode, the list's focus, "Done" and
  // "Search Results".
  byName("AB");
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.eMode, MODE_SEARCH);
  EXPECT_EQ(v.eState, STATE_ITEM_LIST);
  EXPECT_EQ(v.u16HighlightIndex, 0);
  EXPECT_STREQ(v.acLowBar, "Done");
  EXPECT_STREQ(v.acInstruction, "Search Results");
  EXPECT_EQ(v.u16ListCount, 3);
}

// Each result with the group or route that holds it and that one's parent;
// a waypoint in a route is found twice: under its group and the route.
TEST_F(ManagerSearch, ParentsAndGrandparentsInTreeOrder) {
  byName("e");
  // Depth first in the groups' order: Pots (Abbey), Inner and its Deep,
  // then the route and its waypoints, Reef.
  const std::vector<RESULT> expected{
      {abbey, pots, root()},    {inner, pots, root()},   {deep, inner, pots},    {lobster, root(), 0xFFFF},
      {abbey, lobster, root()}, {reef, lobster, root()}, {reef, root(), 0xFFFF},
  };
  EXPECT_EQ(results(), expected);
}

// Distance, icon, category and date, each with its edges.
TEST_F(ManagerSearch, ByDistanceIconCategoryAndDate) {
  struct ROW {
    const char* zWhat;
    SEARCHBY_MENU_MODE e;
    SEARCHBYMODE rec;
    std::vector<U16> found;
  };
  auto dist = [](double dMin, double dMax) {
    SEARCHBYMODE r{};
    r.fDistanceMin = dMin;
    r.fDistanceMax = dMax;
    return r;
  };
  auto icon = [](U8 u8) {
    SEARCHBYMODE r{};
    r.u8Icon = u8;  // its place in the "All" list: the icon itself below 71
    return r;
  };
  auto category = [](U8 u8) {
    SEARCHBYMODE r{};
    r.u8IconCategory = u8;
    return r;
  };
  const ROW rows[] = {
      {"2 to 4 nm", SEARCHBY_DISTANCE, dist(1.9, 4.1), {crab, abbey, bay}},
      // min above max: at least min, the route's waypoints counting as far
      {"min 2 max 1", SEARCHBY_DISTANCE, dist(2, 1), {crab, abbey, bay, ab, deep, abbey, reef}},
      {"icon 9", SEARCHBY_ICON, icon(9), {abbey, abbey}},
      {"icon 16", SEARCHBY_ICON, icon(16), {dock}},
      {"All", SEARCHBY_ICON_CATEGORY, category(ICONCATEGORY_ALL), everything()},
      {"Fish", SEARCHBY_ICON_CATEGORY, category(ICONCATEGORY_FISH), {crab, bay, ab, deep, reef, reef}},
      {"Alerts", SEARCHBY_ICON_CATEGORY, category(ICONCATEGORY_ALERTS), {abbey, abbey}},
      {"Supplies", SEARCHBY_ICON_CATEGORY, category(ICONCATEGORY_SUPPLIES), {dock}},
      {"Geometry", SEARCHBY_ICON_CATEGORY, category(ICONCATEGORY_GEOMETRY), {}},
      {"no such category", SEARCHBY_ICON_CATEGORY, category(9), {}},
  };
  for (const ROW& r : rows) {
    search(r.e, r.rec);
    EXPECT_EQ(found(), sorted(r.found)) << r.zWhat;
  }
  // Every category but "All" finds waypoints only.
  for (U8 u8 = ICONCATEGORY_ENVIRONMENT; u8 < ICONCATEGORY_COUNT; ++u8) {
    search(SEARCHBY_ICON_CATEGORY, category(u8));
    for (U16 u : found()) EXPECT_LT(u, 3000) << int{u8};
  }

  // The date as the user's format writes it: only the items of that day.
  u32(DBID_SIDF, 0);  // mm/dd/yy
  wp(dock).u32DateTime = 1600000000;
  SEARCHBYMODE d{};
  char acTime[48] = {};
  T_INFO_vFormatTime(1600000000, FALSE, FALSE, acTime, d.sDateTime, nullptr);
  ASSERT_EQ(std::string(d.sDateTime), "09/13/20");
  search(SEARCHBY_DATE, d);
  EXPECT_EQ(found(), std::vector<U16>{dock});
}

// Damaged data: a group inside itself is walked once, a chain coming back
// on itself ends, a route point beyond the waypoints is passed over.
TEST_F(ManagerSearch, WalksEndOnDamagedData) {
  GROUP_BODY& body = slot(hdr(inner).u16FirstBodyIndex).sBody;
  body.u16Item[5] = inner;  // Inner holds itself
  body.u16Item[6] = pots;   // and its parent
  body.u16NextIndex = hdr(inner).u16FirstBodyIndex;
  rt(lobster).anWaypoint[2] = 3500;
  rt(lobster).anWaypoint[3] = 0x3FFF;
  rt(lobster).nCount = 4;
  byName("");
  // Inner and Pots are each compared where they are linked, walked once.
  std::vector<U16> v = everything();
  v.push_back(inner);
  v.push_back(pots);
  EXPECT_EQ(found(), sorted(v));
}

// The list ends at 3100 results, those found kept.
TEST_F(ManagerSearch, AFullListEndsTheSearch) {
  // Each visit of a route counts: routes of 50 visits of Reef while there
  // is room, then waypoints enough for more than 3100.
  U32 nRoutes = 1;
  for (int i = 0; i < 49; ++i) {
    ROUTE r{};
    r.nCount = 50;
    r.u32DateTime = 1700000000;
    std::snprintf(r.sName, sizeof r.sName, "R%02d", i);
    std::fill(r.anWaypoint, r.anWaypoint + 50, reef);
    const U16 u = T_NAV_nAddRoute(&r);
    if (u == 0xFFFF) break;
    link(pots, static_cast<U16>(0x8800 | u));
    ++nRoutes;
  }
  const U16 many = group("Many", root());
  for (U32 n = 14 + 51 * (nRoutes - 1); n < 3150; ++n) {
    char ac[12];
    std::snprintf(ac, sizeof ac, "M%04u", n);
    link(many, at(ac, 1 + n * 0.001, 3));
  }
  byName("");
  EXPECT_EQ(results().size(), 3100u);
  EXPECT_EQ(view().u16ListCount, 3100);
}

// Jumping: the result's directory, the result highlighted, browsing.
TEST_F(ManagerSearch, JumpToTheResultsPlace) {
  struct ROW {
    U16 u16Id, u16Parent;
    U32 u32Index;  // among the results of "e"
  };
  const ROW rows[] = {{deep, inner, 2}, {reef, lobster, 5}, {abbey, pots, 0}};
  for (const ROW& r : rows) {
    byName("e");
    for (U32 i = 0; i < r.u32Index; ++i) ASSERT_TRUE(pad(CURSOR_SOUTH));
    ASSERT_EQ(highlighted(), r.u16Id);
    run(T_NAV_GROUP_vSearchJumpTo);
    const T_NAV_GROUP_VIEW v = view();
    EXPECT_EQ(v.eMode, MODE_BROWSE) << r.u16Id;
    EXPECT_EQ(v.eState, STATE_ITEM_LIST);
    EXPECT_EQ(v.u16CurrentGroupID, r.u16Parent);
    EXPECT_EQ(highlighted(), r.u16Id);
  }
}

// Deleting results: a waypoint of the travelled route, listed under its
// group, is refused with the error yet leaves the list; under the route
// it leaves the route; another leaves its group.
TEST_F(ManagerSearch, DeleteResults) {
  showAt(root(), lobster);
  run(T_NAV_GROUP_vTravelRouteForward);
  ASSERT_TRUE(T_NAV_bIsRouteActive(lobster & 0x3F));
  open();
  notes();
  byName("AB");  // CRAB POT, Abbey (Pots), Abbey (Lobster)
  ASSERT_TRUE(pad(CURSOR_SOUTH));
  ASSERT_EQ(highlighted(), abbey);
  Clicks();
  run(T_NAV_GROUP_vSearchDelete);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(notes(), std::vector<std::string>{"Waypoint cannot be deleted because it is used in a route"});
  EXPECT_TRUE(holds(pots, abbey));
  EXPECT_EQ(results(), (std::vector<RESULT>{{crab, pots, root()}, {abbey, lobster, root()}}));
  EXPECT_EQ(view().u16HighlightIndex, 0);
  T_NAV_vEndNavigationNow();

  ASSERT_TRUE(pad(CURSOR_SOUTH));
  Clicks();
  run(T_NAV_GROUP_vSearchDelete);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(rt(lobster).nCount, 1u);
  EXPECT_EQ(rt(lobster).anWaypoint[0], reef);
  run(T_NAV_GROUP_vSearchDelete);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_FALSE(holds(pots, crab));
  EXPECT_TRUE(results().empty());
  EXPECT_EQ(view().au16ShowItemIDs[0], 0xFFFF);
  EXPECT_EQ(view().eMode, MODE_SEARCH);
}

// Leaving: browsing the root group with nothing highlighted; the keys in
// search mode: WEST refuses, the lower bar's EAST and EXIT leave.
TEST_F(ManagerSearch, LeavingTheSearch) {
  for (int k = 0; k < 2; ++k) {
    byName("AB");
    Clicks();
    EXPECT_TRUE(pad(CURSOR_WEST));
    EXPECT_EQ(Clicks(), kBad);
    T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_SEARCH);
    if (k == 0) {
      EXPECT_TRUE(pad(CURSOR_EAST));
    } else {
      EXPECT_TRUE(press(KEY_EXIT));
    }
    Clicks();
    const T_NAV_GROUP_VIEW v = view();
    EXPECT_EQ(v.eMode, MODE_BROWSE) << k;
    EXPECT_EQ(v.eState, STATE_ITEM_LIST);
    EXPECT_EQ(v.u16CurrentGroupID, root());
    EXPECT_EQ(v.u16HighlightIndex, 0xFFFF);
    EXPECT_EQ(v.u16PathDepth, 1);
  }
}

}  // namespace

}  // namespace test_nav_group_search
