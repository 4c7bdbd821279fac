// Share, lock, hide and show in-process: twins of waypoints linked in two
// groups, a stored twin reused, tracks and routes hidden, a selection
// hidden in place and locked back at the root, the whole tree hidden and
// locked with the man-overboard waypoint kept, and a lock that runs out of
// route room half-way.
#include <cstdio>
#include <string>
#include <vector>

#include "lang/lang.h"
#include "manager_fixture.h"

namespace test_nav_group_share {

using namespace mgrtest;

namespace {

class ManagerShare : public Manager {
 public:
  U16 a, b, w, x, mob, priv;
  void SetUp() override {
    Manager::SetUp();
    w = waypoint("W", 100, 0);
    x = waypoint("X", 200, 0);
    a = groupOf("A", root(), {w, x});
    b = groupOf("B", root(), {w});
    mob = mobInRoot();
    priv = privateGroupInRoot();
    open();
    notes();
  }
  // The one link of the group that is a waypoint named z.
  U16 named(U16 u16Group, const char* z) {
    for (U16 u : links(u16Group)) {
      if (u < 3000 && std::strncmp(wp(u).sName, z, 12) == 0) return u;
    }
    return 0xFFFF;
  }
};

// A waypoint linked in two groups and locked from one: that group takes
// the not-shared twin, the other keeps the shared waypoint, which goes only
// with its last link; sharing back finds the shared twin stored.
TEST_F(ManagerShare, ATwinReplacesTheLinkAndTheOldItemGoesWithItsLastLink) {
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(w, a, TRUE), 1);
  const U16 twin = named(a, "W");
  ASSERT_NE(twin, 0xFFFF);
  EXPECT_NE(twin, w);
  EXPECT_TRUE(wp(twin).bWpNotShared);
  EXPECT_TRUE(T_NAV_bWaypointCompare(&wp(twin), &wp(w)));
  EXPECT_TRUE(holds(b, w));
  EXPECT_EQ(wp(w).u8Status, T_NAV_SLOT_WAYPOINT) << "B still links it";
  EXPECT_EQ(links(a).size(), 2u) << "replaced in its place";
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(w, b, TRUE), 1);
  EXPECT_TRUE(holds(b, twin)) << "the stored twin linked";
  EXPECT_EQ(wp(w).u8Status, T_NAV_SLOT_FREE) << "its last link gone";
  // Back to shared: a shared twin stored meanwhile is used.
  const U16 shared = waypoint("SHARED", 300, 0);
  link(root(), shared);
  WAYPOINT l = wp(shared);
  l.bWpNotShared = TRUE;
  const U16 locked = T_NAV_nAddWaypoint(&l, TRUE);
  link(priv, locked);
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(locked, priv, FALSE), 1);
  EXPECT_TRUE(holds(priv, shared));
  EXPECT_EQ(wp(locked).u8Status, T_NAV_SLOT_FREE);
  // Nothing to do: already in the partition, missing, a track.
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(x, a, FALSE), 1);
  EXPECT_TRUE(holds(a, x));
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(2990, a, TRUE), 1);
}

// Hiding: a track already hidden stays as it is; a route is backed up
// before it is saved hidden; a group and a waypoint in place.
TEST_F(ManagerShare, HidingChangesTheFlagInPlaceAndBacksRoutesUp) {
  const U16 t = track("T", {{0, 0}, {50, 50}});
  const U16 r = route("R", {w, x});
  T_NAV_vSetTrackVisibility(t & 0x3F, FALSE);
  U32 u32Before = 0;
  H_DATABASE_bFetchU32(DBID_SNTV, &u32Before, nullptr, nullptr);
  T_NAV_GROUP_vHideOneItem(t);
  U32 u32After = 0;
  H_DATABASE_bFetchU32(DBID_SNTV, &u32After, nullptr, nullptr);
  EXPECT_EQ(u32After, u32Before);
  T_NAV_GROUP_vShowOneItem(t);
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(t & 0x3F));

  const ROUTE before = rt(r);
  T_NAV_GROUP_vHideOneItem(r);
  EXPECT_TRUE(rt(r).bHide);
  EXPECT_EQ(rt(r).nCount, before.nCount);
  EXPECT_EQ(rt(r).u32DateTime, before.u32DateTime);

  T_NAV_GROUP_vHideOneItem(a);
  T_NAV_GROUP_vHideOneItem(x);
  EXPECT_TRUE(hdr(a).bHide && wp(x).bHide);
  T_NAV_GROUP_vShowOneItem(x);
  EXPECT_FALSE(wp(x).bHide);
  T_NAV_GROUP_vHideOneItem(0xFFFF);  // nothing
}

// A selection hidden stays in its directory; one locked goes back to the
// root in browse mode with its twins in place.
TEST_F(ManagerShare, SelectionsHideInPlaceAndLockBackAtTheRoot) {
  run(T_NAV_GROUP_vSelectMultipleAndHide);
  showAt(a, x);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_MULTI_SELECT);
  EXPECT_TRUE(pad(CURSOR_EAST));
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_MULTI_SELECT);
  EXPECT_TRUE(pad(CURSOR_EAST));
  EXPECT_TRUE(wp(x).bHide);
  EXPECT_FALSE(wp(w).bHide);
  EXPECT_EQ(view().u16CurrentGroupID, a) << "the directory stays";
  EXPECT_EQ(view().eMode, MODE_BROWSE);
  EXPECT_TRUE(selection().empty());

  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(root(), 0xFFFF));
  run(T_NAV_GROUP_vSelectMultipleAndLock);
  showAt(root(), b);
  run(T_NAV_GROUP_vSelectItem);
  ASSERT_EQ(selection().size(), 1u);
  showAt(root(), priv);  // already not shared: nothing to do
  run(T_NAV_GROUP_vSelectItem);
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(a, 0xFFFF));
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_MULTI_SELECT);
  EXPECT_TRUE(pad(CURSOR_EAST));
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.u16CurrentGroupID, root());
  EXPECT_EQ(v.eMode, MODE_BROWSE);
  EXPECT_FALSE(holds(root(), b));
  U16 bCopy = 0xFFFF;
  for (U16 u : links(root())) {
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_GROUP && std::strncmp(hdr(u).sName, "B", 12) == 0)
      bCopy = u;
  }
  ASSERT_NE(bCopy, 0xFFFF);
  EXPECT_TRUE(hdr(bCopy).bWpNotShared);
  ASSERT_NE(named(bCopy, "W"), 0xFFFF);
  EXPECT_TRUE(wp(named(bCopy, "W")).bWpNotShared);
  EXPECT_TRUE(holds(a, w)) << "A keeps the shared W";
  EXPECT_TRUE(holds(root(), priv));
}

// The whole tree hidden, shown and locked: every root item changes, the
// man-overboard waypoint is skipped with one bad click each time.
TEST_F(ManagerShare, TheWholeTreeKeepsTheManOverboardWaypoint) {
  Clicks();
  run(T_NAV_GROUP_vSelectAllAndHide);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(hdr(a).bHide && hdr(b).bHide && hdr(priv).bHide);
  EXPECT_FALSE(wp(mob).bHide);
  EXPECT_FALSE(wp(w).bHide) << "inside a group: hidden with the group";
  run(T_NAV_GROUP_vSelectAllAndShow);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_FALSE(hdr(a).bHide || hdr(b).bHide);

  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(a, 0xFFFF));
  run(T_NAV_GROUP_vSelectAllAndLock);
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(wp(mob).u8Status, T_NAV_SLOT_MOB);
  EXPECT_FALSE(wp(mob).bWpNotShared);
  EXPECT_TRUE(holds(root(), mob));
  for (U16 u : links(root())) {
    if (u == mob) continue;
    ASSERT_EQ(T_NAV_GROUP_DATA_eGetLinkKind(u), NAV_ID_GROUP);
    EXPECT_TRUE(hdr(u).bWpNotShared) << hdr(u).sName;
    for (U16 v : links(u)) EXPECT_TRUE(wp(v).bWpNotShared) << hdr(u).sName << " " << wp(v).sName;
  }
  EXPECT_EQ(wp(w).u8Status, T_NAV_SLOT_FREE) << "the shared items collected";
  EXPECT_EQ(view().u16CurrentGroupID, root());
  EXPECT_EQ(view().eMode, MODE_BROWSE);
}

// A lock of the whole tree that finds no route slot half-way keeps what it
// converted, stops, and says so.
TEST_F(ManagerShare, ALockThatRunsOutOfRoomStopsHalfWayAndSaysSo) {
  const U16 ra = route("RA", {x});
  const U16 rb = route("RB", {x});
  link(root(), ra);
  link(root(), rb);
  // Every other route slot but one in use, all kept by groups, so that no
  // slot comes free while the lock runs.
  const U16 keep = groupOf("KEEP", root(), {ra, rb});
  T_NAV_TWR_bDisableShareLockSeperator(TRUE);  // the gap between the partitions filled too
  for (int i = 0;; ++i) {
    ROUTE f{};
    f.nCount = 1;
    f.u32DateTime = 1700000000;
    std::snprintf(f.sName, sizeof f.sName, "F%d", i);
    f.anWaypoint[0] = x;
    const U16 u16Slot = T_NAV_nAddRoute(&f);
    if (u16Slot == 0xFFFF) break;
    link(keep, static_cast<U16>(0x8800 | u16Slot));
  }
  T_NAV_TWR_bDisableShareLockSeperator(FALSE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  const U16 last = links(keep).back();
  ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(keep, last));
  ASSERT_TRUE(T_NAV_bDeleteRoute(last & 0x3F, FALSE));
  int nFree = 0;
  for (U32 i = 0; i < 50; ++i) nFree += T_NAV_TWR_pRouteArray()[i].u32DateTime == 0 ? 1 : 0;
  ASSERT_EQ(nFree, 1);
  run(T_NAV_GROUP_vSelectAllAndLock);
  const std::vector<std::string> n = notes();
  EXPECT_NE(std::find(n.begin(), n.end(), "Out of waypoint/route memory."), n.end());
  U16 raTwin = 0xFFFF;
  for (U16 u : links(root())) {
    if (T_NAV_GROUP_DATA_eGetLinkKind(u) == NAV_ID_ROUTE && std::strncmp(rt(u).sName, "RA", 2) == 0)
      raTwin = u;
  }
  ASSERT_NE(raTwin, 0xFFFF);
  EXPECT_TRUE(rt(raTwin).bRtNotShared) << "RA converted";
  EXPECT_TRUE(wp(rt(raTwin).anWaypoint[0]).bWpNotShared);
  EXPECT_TRUE(holds(root(), rb)) << "RB left as it was";
  EXPECT_FALSE(rt(rb).bRtNotShared);
  EXPECT_TRUE(holds(root(), keep));
  EXPECT_FALSE(hdr(keep).bWpNotShared) << "the walk stopped before KEEP";
  EXPECT_EQ(view().u16CurrentGroupID, root());
  EXPECT_EQ(view().eMode, MODE_BROWSE);
}

}  // namespace

}  // namespace test_nav_group_share
