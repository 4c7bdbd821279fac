// The listings' orders: each order over a group of every kind (names in
// both cases, dates, distances from the boat, icons and kinds), the
// comparators as qsort needs them (equal keys 0, both ways opposite), a
// group's distance over its sub-tree ending on a group inside itself, the
// root group never listed, the upper bar's keys, and the wide languages.
#include <string>

#include "graphics/u_wstring.h"
#include "manager_fixture.h"

namespace test_nav_group_sort {

using namespace mgrtest;

namespace {

class ManagerSort : public Manager {
 protected:
  // The boat at the test's point; distances in nautical miles.
  void SetUp() override {
    Manager::SetUp();
    m_chart.setBoat(Mercator(kLat, kLon));
    u32(DBID_SUDS, U_NAUT_MILES);
  }
  // A waypoint dNm nautical miles north of the boat.
  static U16 at(const char* zName, double dNm, U8 u8Icon = 3, U32 u32Date = 1700000000) {
    const U16 w = SUPPORT_NAV_u16Waypoint(zName, Mercator(kLat + dNm / 60.0, kLon), u8Icon);
    wp(w).u32DateTime = u32Date;
    return w;
  }
  static std::vector<std::string> names() {
    std::vector<std::string> v;
    for (U16 u : list()) {
      const char* p = nullptr;
      size_t n = 0;
      switch (T_NAV_GROUP_DATA_eGetLinkKind(u)) {
        case NAV_ID_WAYPOINT:
          p = wp(u).sName, n = 12;
          break;
        case NAV_ID_GROUP:
          p = hdr(u).sName, n = 12;
          break;
        case NAV_ID_ROUTE:
          p = rt(u).sName, n = 20;
          break;
        case NAV_ID_TRACK:
          p = T_NAV_pGetTrackHeader(u & 0x3F)->sName, n = 20;
          break;
        default:
          break;
      }
      v.emplace_back(p == nullptr ? "?" : std::string(p, strnlen(p, n)));
    }
    return v;
  }
  static void sortBy(SORTBY_ORDER e) {
    T_NAV_GROUP_vSetSortForTest(e);
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_GROUP_vSortByOrder(e);
  }
};

using Names = std::vector<std::string>;

// One group of every kind: names differing in case, dates, distances (a
// track 0, a route by its nearest waypoint, a group by its farthest, an
// empty route unknown), icons and kinds.
TEST_F(ManagerSort, EachOrderOverEveryKind) {
  const U16 g = group("G", root());
  const U16 wOne = at("one", 1);
  link(g, at("Zebra", 2, 5, 300));
  link(g, at("apple", 3, 9, 100));
  link(g, at("b", 4, 9, 200));
  const U16 wB = at("B", 5, 1, 400);
  link(g, wB);
  const U16 sub = groupOf("Gsub", g, {at("six", 6)});
  hdr(sub).u32DateTime = 250;
  const U16 r = route("Rt", {wB, wOne});
  rt(r).u32DateTime = 50;
  link(g, r);
  const U16 e = route("Empty", {});
  rt(e).u32DateTime = 500;
  link(g, e);
  const U16 t = track("Trk", {{100000, 0}, {100100, 0}});
  T_NAV_pGetTrackHeader(t & 0x3F)->u32DateTime = 150;
  link(g, t);
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);

  struct ROW {
    SORTBY_ORDER e;
    Names names;
  };
  const ROW rows[] = {
      {SORTBY_A_TO_Z, {"B", "Empty", "Gsub", "Rt", "Trk", "Zebra", "apple", "b"}},
      {SORTBY_Z_TO_A, {"Zebra", "Trk", "Rt", "Gsub", "Empty", "b", "B", "apple"}},
      {SORTBY_NEWEST, {"Empty", "B", "Zebra", "Gsub", "b", "Trk", "apple", "Rt"}},
      {SORTBY_OLDEST, {"Rt", "apple", "Trk", "b", "Gsub", "Zebra", "B", "Empty"}},
      {SORTBY_DISTANCE, {"Trk", "Rt", "Zebra", "apple", "b", "B", "Gsub", "Empty"}},
      {SORTBY_ICON, {"Trk", "Empty", "Rt", "Gsub", "apple", "b", "Zebra", "B"}},
  };
  for (const ROW& row : rows) {
    sortBy(row.e);
    EXPECT_EQ(names(), row.names) << "order " << row.e;
    // The listing sorts with the order in force.
    T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
    EXPECT_EQ(names(), row.names) << "listed in order " << row.e;
  }
}

// qsort may step outside its array when a comparator answers "lower" both
// ways: equal keys compare 0 and every pair is opposite both ways.
TEST_F(ManagerSort, ComparatorsAreOrders) {
  typedef int CMP(const void*, const void*);
  char az[] = "Zebra", aa[] = "apple", ab[] = "b", aB[] = "B", aa2[] = "apple", abc[] = "bc";
  auto name = [](char* p) {
    CMP_DATA d{};
    d.puff.pBuff = p;
    return d;
  };
  auto u32 = [](U32 u) {
    CMP_DATA d{};
    d.puff.u32Buff = u;
    return d;
  };
  auto f = [](float x) {
    CMP_DATA d{};
    d.puff.fBuff = x;
    return d;
  };
  auto icon = [](U8 u) {
    CMP_DATA d{};
    d.puff.u8Buff = u;
    return d;
  };
  struct ROW {
    const char* zWhat;
    CMP* pfn;
    CMP_DATA x, y;
    int nExpected;  // x against y
  };
  const ROW rows[] = {
      {"A-Z equal", T_NAV_GROUP_iCmpA2Z, name(aa), name(aa2), 0},
      {"A-Z upper first", T_NAV_GROUP_iCmpA2Z, name(az), name(aa), -1},
      {"Z-A equal", T_NAV_GROUP_iiCmpZ2A, name(aa), name(aa2), 0},
      {"Z-A case ignored", T_NAV_GROUP_iiCmpZ2A, name(az), name(aa), -1},
      {"Z-A b before B", T_NAV_GROUP_iiCmpZ2A, name(ab), name(aB), -1},
      {"Z-A longer first", T_NAV_GROUP_iiCmpZ2A, name(abc), name(ab), -1},
      {"newest equal", T_NAV_GROUP_iCmpNewest, u32(7), u32(7), 0},
      {"newest", T_NAV_GROUP_iCmpNewest, u32(8), u32(7), -1},
      {"oldest equal", T_NAV_GROUP_iCmpOldest, u32(7), u32(7), 0},
      {"oldest", T_NAV_GROUP_iCmpOldest, u32(7), u32(8), -1},
      {"distance equal", T_NAV_GROUP_iCmpDistance, f(2.5f), f(2.5f), 0},
      {"distance", T_NAV_GROUP_iCmpDistance, f(1.0f), f(2.0f), -1},
      {"icon equal", T_NAV_GROUP_iCmpIcon, icon(9), icon(9), 0},
      {"icon", T_NAV_GROUP_iCmpIcon, icon(200), icon(9), -1},
  };
  for (const ROW& r : rows) {
    EXPECT_EQ(r.pfn(&r.x, &r.y), r.nExpected) << r.zWhat;
    EXPECT_EQ(r.pfn(&r.y, &r.x), -r.nExpected) << r.zWhat << ", swapped";
  }
}

// Equal names in a list: every order keeps them all, side by side.
TEST_F(ManagerSort, EqualKeysStayInTheList) {
  const U16 g = group("G", root());
  for (int i = 0; i < 40; ++i) {
    const U16 w = at("same", 1 + (i % 3), 3, 1000);
    wp(w).u16Depth = static_cast<U16>(i);  // one waypoint each, all keys but distance equal
    link(g, w);
  }
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  for (SORTBY_ORDER e :
       {SORTBY_A_TO_Z, SORTBY_Z_TO_A, SORTBY_NEWEST, SORTBY_OLDEST, SORTBY_DISTANCE, SORTBY_ICON}) {
    sortBy(e);
    std::vector<U16> v = list();
    EXPECT_EQ(v.size(), 40u) << e;
    std::sort(v.begin(), v.end());
    EXPECT_EQ(std::unique(v.begin(), v.end()), v.end()) << e;
  }
}

// A group counts as far as the farthest waypoint of its sub-tree, its
// routes' included; a group inside itself and a looped chain end the walk;
// a route point beyond the waypoints counts as missing.
TEST_F(ManagerSort, GroupDistanceOverItsSubTree) {
  const U16 g = groupOf("G", root(), {at("near", 2)});
  const U16 sub = groupOf("S", g, {at("mid", 6)});
  const U16 far = at("far", 7);
  ROUTE bad{};
  bad.nCount = 3;
  bad.u32DateTime = 1;
  std::memcpy(bad.sName, "R", 1);
  bad.anWaypoint[0] = far;
  bad.anWaypoint[1] = 3500;  // received data: no such waypoint
  bad.anWaypoint[2] = 0x3FFF;
  const U16 r = static_cast<U16>(0x8800 | T_NAV_nAddRoute(&bad));
  link(sub, r);
  // The sub-group holds its parent: a ring of groups.
  GROUP_BODY& body = slot(hdr(sub).u16FirstBodyIndex).sBody;
  body.u16Item[11] = g;
  const U16 empty = group("E", root());

  double d = -1;
  T_NAV_GROUP_vCalGroupDistance(g, &d);
  EXPECT_NEAR(d, 7.0, 0.01);
  T_NAV_GROUP_vCalGroupDistance(sub, &d);
  EXPECT_NEAR(d, 7.0, 0.01);
  T_NAV_GROUP_vCalGroupDistance(empty, &d);
  EXPECT_EQ(d, 0.0);
  d = -1;
  T_NAV_GROUP_vCalGroupDistance(0xC000 | 2998, &d);  // no group there
  EXPECT_EQ(d, -1);
  // A chain that comes back on itself ends too.
  slot(hdr(g).u16FirstBodyIndex).sBody.u16NextIndex = hdr(g).u16FirstBodyIndex;
  T_NAV_GROUP_vCalGroupDistance(g, &d);
  EXPECT_NEAR(d, 7.0, 0.01);

  // In the user's unit: statute miles and kilometres.
  u32(DBID_SUDS, U_STAT_MILES);
  T_NAV_GROUP_vCalGroupDistance(g, &d);
  EXPECT_NEAR(d, 7.0 * 1.15078, 0.02);
  u32(DBID_SUDS, U_KM);
  T_NAV_GROUP_vCalDistance(wp(far).pt, &d);
  EXPECT_NEAR(d, 7.0 * 1.852, 0.02);
  // A point the maths refuse is far, never unset.
  T_NAV_GROUP_vCalDistance(POINT{0, 16000000}, &d);
  EXPECT_EQ(d, 40075004.0);
}

// The root group is never a row, even linked into a group by damaged data.
TEST_F(ManagerSort, NeverTheRootGroup) {
  const U16 g = groupOf("G", root(), {at("x", 1), at("y", 2)});
  GROUP_BODY& body = slot(hdr(g).u16FirstBodyIndex).sBody;
  body.u16Item[10] = root();
  open();
  for (SORTBY_ORDER e : {SORTBY_A_TO_Z, SORTBY_DISTANCE, SORTBY_ICON}) {
    T_NAV_GROUP_vSetSortForTest(e);
    T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
    const std::vector<U16> v = list();
    EXPECT_EQ(v.size(), 2u) << e;
    EXPECT_EQ(std::count(v.begin(), v.end(), root()), 0) << e;
  }
}

// The upper bar: EAST and WEST step through the six orders and sort the
// listing again; the ends and search mode refuse.
TEST_F(ManagerSort, UpperBarStepsTheOrder) {
  const U16 g = groupOf("G", root(), {at("apple", 3, 9, 100), at("Zebra", 2, 5, 300)});
  T_NAV_GROUP_DATA_bSetDefaultGroup(g);
  open();
  T_NAV_GROUP_vSetStateForTest(STATE_SORTBY_MENU, MODE_BROWSE);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(Clicks(), kBad);
  const Names kAfter[] = {{"Zebra", "apple"},   // Z to A
                          {"Zebra", "apple"},   // newest
                          {"apple", "Zebra"},   // oldest
                          {"Zebra", "apple"},   // nearest
                          {"apple", "Zebra"}};  // icon
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(pad(CURSOR_EAST));
    EXPECT_EQ(Clicks(), kGood) << i;
    EXPECT_EQ(view().s16SortBy, i + 1);
    EXPECT_EQ(names(), kAfter[i]) << i;
  }
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(view().s16SortBy, SORTBY_ICON);
  EXPECT_TRUE(pad(CURSOR_WEST));
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(view().s16SortBy, SORTBY_DISTANCE);

  T_NAV_GROUP_vSetStateForTest(STATE_SORTBY_MENU, MODE_SEARCH);
  for (CURSOR_POSITION c : {CURSOR_EAST, CURSOR_WEST}) {
    EXPECT_TRUE(pad(c));
    EXPECT_EQ(Clicks(), kBad);
    EXPECT_EQ(view().s16SortBy, SORTBY_DISTANCE);
  }
}

// Thousands of one icon: the names within it ascend.
TEST_F(ManagerSort, OneIconOrderedByName) {
  const U16 g = group("G", root());
  for (int i = 0; i < 300; ++i) {
    char ac[12];
    std::snprintf(ac, sizeof ac, "N%03d", (i * 37) % 300);
    link(g, at(ac, 1, 4));
  }
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  sortBy(SORTBY_ICON);
  const Names v = names();
  ASSERT_EQ(v.size(), 300u);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

// In a wide language the names are wide text: the same orders.
TEST_F(ManagerSort, WideLanguageOrders) {
  const U16 wApple = at("apple", 3), wZebra = at("Zebra", 2), wb = at("b", 4), wB = at("B", 5);
  const U16 g = groupOf("G", root(), {wApple, wZebra, wb, wB});
  H_DATABASE_bUpdateEverythingU32(DBID_SLNG, 22, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_WSTRING_vUpdateCurrentLanguage();
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  sortBy(SORTBY_Z_TO_A);
  EXPECT_EQ(list(), (std::vector<U16>{wZebra, wb, wB, wApple}));
  sortBy(SORTBY_A_TO_Z);
  EXPECT_EQ(list(), (std::vector<U16>{wB, wZebra, wApple, wb}));
}

}  // namespace

}  // namespace test_nav_group_sort
