// The manager's directories and walks: paging and highlighting, routes
// listed in order, parents, the path, the table of waypoints in visible
// groups; and stored data that loops or overflows: chains coming back on
// themselves, a group inside itself, a ring of parents, route counts beyond
// 50, names without their end or widened past a path entry.
#include <cstring>
#include <string>

#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager_fixture.h"

namespace test_nav_group_dir {

using namespace mgrtest;

namespace {

class ManagerDir : public Manager {
 protected:
  // n waypoints named W00, W01 ... (listed in that order) linked into the
  // group.
  static std::vector<U16> fillGroup(U16 u16Group, int n) {
    std::vector<U16> v;
    for (int i = 0; i < n; ++i) {
      char acName[12];
      std::snprintf(acName, sizeof acName, "W%02d", i);
      const U16 w = waypoint(acName, 10.0 * i, 0);
      link(u16Group, w);
      v.push_back(w);
    }
    return v;
  }
  // The group's body slots in chain order (at most 100).
  static std::vector<U16> bodies(U16 u16Group) {
    std::vector<U16> v;
    for (U16 u = slot(u16Group).sHeader.u16FirstBodyIndex; u != 0xFFFF && v.size() < 100;
         u = slot(u).sBody.u16NextIndex) {
      v.push_back(u);
    }
    return v;
  }
  static void setLanguage(U32 u32Language) {
    H_DATABASE_bUpdateEverythingU32(DBID_SLNG, u32Language, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
  }
};

TEST_F(ManagerDir, PagesOfSixAndTheHighlightedChild) {
  const U16 g = group("G", root());
  const std::vector<U16> w = fillGroup(g, 13);
  open();
  struct ROW {
    U16 u16Child;
    U16 u16First, u16Highlight;
  };
  for (const ROW& r :
       {ROW{w[7], 6, 1}, ROW{w[12], 12, 0}, ROW{w[5], 0, 5}, ROW{0x0ABC, 0, 0}, ROW{0xFFFF, 0, 0}}) {
    T_NAV_GROUP_bEnterGroup(g, r.u16Child);
    const T_NAV_GROUP_VIEW v = view();
    EXPECT_EQ(v.u16FirstShowItemIndexInList, r.u16First) << r.u16Child;
    EXPECT_EQ(v.u16HighlightIndex, r.u16Highlight) << r.u16Child;
    EXPECT_EQ(v.u16ShowItemsCount, std::min(6, 13 - r.u16First));
  }
}

TEST_F(ManagerDir, RoutesListInOrderWithTheirParents) {
  const U16 a = waypoint("A", 0, 0), b = waypoint("B", 10, 0);
  const U16 r = route("R", {a, b, a});
  const U16 r2 = route("R2", {b});
  const U16 g = groupOf("G", root(), {r, r2});
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  T_NAV_GROUP_bEnterRoute(r, a);
  EXPECT_EQ(list(), (std::vector<U16>{a, b, a})) << "the same waypoint twice";
  EXPECT_EQ(view().u16HighlightIndex, 0) << "its first occurrence";
  EXPECT_EQ(view().u16ParentGroupID, g);
  EXPECT_STREQ(view().acHighBar, "Reverse");
  T_NAV_GROUP_bEnterRoute(r2, 0xFFFF);
  EXPECT_EQ(view().u16ParentGroupID, g) << "a route entered from a route keeps the parent";
  // A route id that names no route leaves the listing as it was.
  T_NAV_GROUP_bEnterRoute(0x8800 | 49, 0xFFFF);
  EXPECT_EQ(view().u16CurrentGroupID, r2);
}

TEST_F(ManagerDir, AGroupLinkedTwiceIsListedOnceAndReported) {
  const U16 g = group("G", root());
  const U16 w = waypoint("W", 0, 0);
  link(g, w);
  // A second link put into the body by hand, as a damaged file may hold it.
  GROUP_BODY& body = slot(slot(g).sHeader.u16FirstBodyIndex).sBody;
  body.u16Item[5] = w;
  U32 u32Line = 0;
  const U32 u32Errors = T_NAV_GROUP_DATA_u32ErrorsForTest(&u32Line);
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  EXPECT_EQ(list(), std::vector<U16>{w});
  EXPECT_EQ(T_NAV_GROUP_DATA_u32ErrorsForTest(&u32Line), u32Errors + 1);
}

TEST_F(ManagerDir, ThePathKeepsTheSixteenLowestNames) {
  U16 parent = root();
  std::vector<U16> chain;
  for (int i = 0; i < 18; ++i) {
    parent = group(("G" + std::to_string(i)).c_str(), parent);
    chain.push_back(parent);
  }
  open();
  T_NAV_GROUP_vGenerateGroupPath(chain.back());
  const T_NAV_GROUP_VIEW v = view();
  ASSERT_EQ(v.u16PathDepth, 16);
  EXPECT_STREQ(v.aacPath[0], "G2");
  EXPECT_STREQ(v.aacPath[15], "G17");
  T_NAV_GROUP_vGenerateGroupPath(0xFFFF);
  EXPECT_EQ(view().u16PathDepth, 0);
}

// Visible groups and routes make their waypoints visible; a hidden group
// hides its own; a visible route shows its points wherever they are.
TEST_F(ManagerDir, TheVisibilityTable) {
  const U16 shown = waypoint("SHOWN", 0, 0), hiddenWp = waypoint("HIDDENWP", 10, 0);
  const U16 inHidden = waypoint("INHIDDEN", 20, 0), viaRoute = waypoint("VIAROUTE", 30, 0);
  const U16 viaHiddenRoute = waypoint("VIAHR", 40, 0), loose = waypoint("LOOSE", 50, 0);
  T_NAV_TWR_pWaypointArray()[hiddenWp].bHide = TRUE;
  const U16 visible = groupOf("VIS", root(), {shown, hiddenWp});
  const U16 hidden = groupOf("HID", root(), {inHidden, viaRoute});
  slot(hidden).sHeader.bHide = TRUE;
  const U16 r = route("R", {viaRoute});
  const U16 rh = route("RH", {viaHiddenRoute});
  T_NAV_TWR_pRouteArray()[rh & 0x3F].bHide = TRUE;
  link(visible, r);
  link(visible, rh);
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  struct ROW {
    U32 u32Index;
    bool bVisible;
  };
  for (const ROW& row :
       {ROW{shown, true}, ROW{hiddenWp, false}, ROW{inHidden, false}, ROW{viaRoute, true},
        ROW{viaHiddenRoute, false}, ROW{loose, false}, ROW{3000, false}, ROW{0xFFFFFFFF, false}}) {
    EXPECT_EQ(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(row.u32Index) != FALSE, row.bVisible)
        << row.u32Index;
  }
  T_NAV_GROUP_vSetWaypointVisible(loose);
  T_NAV_GROUP_vSetWaypointVisible(3000);
  EXPECT_TRUE(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(loose));
  // A new scan starts afresh.
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_FALSE(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(loose));
  (void)visible;
}

// A chain of 21 bodies whose last comes back to the first: the listing,
// the preview and the visibility scan each end; every waypoint is listed
// once; the preview cuts the chain and stores the cut.
TEST_F(ManagerDir, AChainOfTwentyOneBodiesComingBackIsWalkedOnceAndCut) {
  const U16 g = group("LOOP", root());
  const std::vector<U16> w = fillGroup(g, 12 * 20 + 3);
  std::vector<U16> chain = bodies(g);
  ASSERT_EQ(chain.size(), 21u);
  slot(chain.back()).sBody.u16NextIndex = chain.front();
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  EXPECT_EQ(list().size(), w.size());
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_TRUE(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(w.back()));
  // The group highlighted at the root: its preview walk.
  T_NAV_GROUP_bEnterGroup(root(), g);
  EXPECT_EQ(view().u16ShowGroupListCount, w.size());
  EXPECT_EQ(slot(chain.back()).sBody.u16NextIndex, 0xFFFF) << "the cut is stored";
  EXPECT_EQ(bodies(g).size(), 21u);
}

// A group linked inside itself, directly and through a child: every walk
// ends and walks it once.
TEST_F(ManagerDir, AGroupInsideItselfIsWalkedOnce) {
  const U16 g = group("SELF", root());
  const U16 child = group("CHILD", g);
  const std::vector<U16> w = fillGroup(child, 3);
  // The child links its parent, the parent itself: as damaged data may.
  GROUP_BODY& own = slot(slot(g).sHeader.u16FirstBodyIndex).sBody;
  own.u16Item[11] = g;
  GROUP_BODY& childBody = slot(slot(child).sHeader.u16FirstBodyIndex).sBody;
  childBody.u16Item[11] = g;
  open();
  T_NAV_GROUP_bEnterGroup(root(), g);
  EXPECT_EQ(view().u16ShowGroupListCount, 3) << "the child's waypoints once";
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  EXPECT_TRUE(T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(w[2]));
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  EXPECT_EQ(list(), (std::vector<U16>{child, g}));
}

// Parents in a ring never reach the root: the frame falls back to the
// default group, or to the root, which becomes the default; the default
// group's check ends too.
TEST_F(ManagerDir, ARingOfParentsFallsBackToTheRoot) {
  const U16 a = group("A", root());
  const U16 b = group("B", a);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(b));
  open();
  ASSERT_EQ(view().u16CurrentGroupID, b);
  slot(a).sHeader.u16ParentIndex = b;  // a ring: a -> b -> a
  T_NAV_GROUP_vRender(&m_bitmap, &m_window);
  EXPECT_EQ(view().u16CurrentGroupID, root());
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
  EXPECT_STREQ(view().aacPath[0], "Home");
  // The default group's own check ends on a ring as well.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(b));
  T_NAV_GROUP_vUpdateDefaultGroup();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
  T_NAV_GROUP_vGenerateGroupPath(b);
  EXPECT_EQ(view().u16PathDepth, 16);
}

// Received data read within its bounds: a route count above 50, a name
// filling its field without an end, a name widened past a path entry.
TEST_F(ManagerDir, ReceivedCountsAndNamesAreReadWithinTheirBounds) {
  const U16 a = waypoint("A", 0, 0);
  const U16 r = route("R", {a, a});
  const U16 g = groupOf("FULLNAMEXYZW", root(), {r});
  T_NAV_TWR_pRouteArray()[r & 0x3F].nCount = 60;
  std::memcpy(slot(g).sHeader.sName, "FULLNAMEXYZW", 12);  // no end
  open();
  T_NAV_GROUP_bEnterGroup(g, 0xFFFF);
  EXPECT_STREQ(view().aacPath[1], "FULLNAMEXYZW");
  EXPECT_TRUE(list().empty()) << "a route claiming 60 points is not listed";
  std::memcpy(T_NAV_TWR_pRouteArray()[r & 0x3F].sName, "ROUTENAMEOFTWENTYCHR", 20);
  T_NAV_GROUP_bEnterRoute(r, 0xFFFF);  // the route's own name goes where the group's was
  EXPECT_EQ(list().size(), 50u) << "at most 50 points";
  EXPECT_EQ(std::string(view().aacPath[1], 19), "ROUTENAMEOFTWENTYCH") << "cut with its end inside 20 bytes";
  EXPECT_EQ(view().aacPath[1][19], 0);
  // Widened in a wide language: 12 characters are 24 bytes, the entry holds
  // nine and the end.
  setLanguage(22);
  T_NAV_GROUP_vGenerateGroupPath(g);
  const T_NAV_GROUP_VIEW v = view();
  const char* p = v.aacPath[1];
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 'F');
  EXPECT_EQ(p[17], 'X');
  EXPECT_EQ(p[18], 0);
  EXPECT_EQ(p[19], 0);
  setLanguage(0);
}

}  // namespace

namespace {

// The root group made in a wide language carries that language's Home
// text in wide form; the path and the header show it as it stands, whatever
// script its first character is of (the already-wide test knows katakana but
// not Hangul or Han).
TEST_F(ManagerDir, TheRootsWideHomeIsShownAsItStandsInEveryWideLanguage) {
  for (U32 n = FIRST_WIDE_LANGUAGE; n < NUMBER_OF_LANGUAGES; ++n) {
    setLanguage(n);
    char* pName = slot(root()).sHeader.sName;
    std::memset(pName, 0, 12);
    U_WSTRING_vw_strncpy(pName, Home[n], 12, TRUE);  // as the store names a new root
    T_NAV_GROUP_vGenerateGroupPath(root());
    const T_NAV_GROUP_VIEW v = view();
    const U32 u32Bytes = U_WSTRING_u32w_strlen(Home[n], TRUE);
    EXPECT_EQ(std::string(v.aacPath[0], u32Bytes + 2), std::string(Home[n], u32Bytes + 2))
        << "language " << n;
  }
  setLanguage(0);
}

}  // namespace

}  // namespace test_nav_group_dir
