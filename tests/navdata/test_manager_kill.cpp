// The waypoint manager's operations stopped at every file call of the
// store: a selection's deletion with its collection, a paste moving three
// items into the not-shared partition, a selection's lock and the lock of
// the whole tree. The next start (load, passes, set-up) finds every file
// whole, no chain naming a slot that holds no body, every item of the
// operation where it stood before, where it stands after, or both (never
// neither), nothing that is in neither tree, and the man-overboard
// waypoint untouched.
#include <algorithm>
#include <set>
#include <string>

#include "groups_fixture.h"
#include "nav/t_nav.h"
#include "support/kill_harness.h"
#include "support/threads_check.h"

namespace test_manager_kill {

SUPPORT_TESTS_START_THREADS();

namespace {

using TREE = std::set<std::string>;

class ManagerKill : public NavGroups {
 protected:
  void SetUp() override {
    NavGroups::SetUp();
    T_NAV_vSetBusyPauseForTest([] {});
    T_NAV_GROUP_vSetItemPauseForTest(0);
  }
  void TearDown() override {
    T_NAV_vSetBusyPauseForTest(nullptr);
    NavGroups::TearDown();
  }

  // The tree as paths of item contents: names, dates and partitions, so
  // that a twin in another slot reads the same; faults read as such.
  static TREE tree() {
    TREE t;
    if (root() == 0xFFFF) {
      t.insert("no root");
      return t;
    }
    groupText(root(), "Home", t, 0);
    return t;
  }
  static void groupText(U16 u16Group, const std::string& sPath, TREE& t, int nDepth) {
    if (nDepth > 20) {
      t.insert(sPath + " too deep");
      return;
    }
    int nBodies = 0;
    for (U16 b = header(u16Group).u16FirstBodyIndex; b != 0xFFFF; b = body(b).u16NextIndex) {
      if (b == 0xCFFF && u16Group != root()) break;
      const S32 s32Slot = T_NAV_s32GetIdIndex(b);
      if (s32Slot < 0 || T_NAV_TWR_pWaypointArray()[s32Slot].u8Status != T_NAV_SLOT_GROUP_BODY) {
        t.insert(sPath + " chain names a slot without body");
        return;
      }
      if (++nBodies > 3000) {
        t.insert(sPath + " chain loops");
        return;
      }
      for (U16 u : body(b).u16Item) {
        if (u != 0xFFFF) t.insert(itemText(u, sPath, t, nDepth));
      }
    }
  }
  static std::string wpText(U16 u16Slot) {
    if (u16Slot >= 3000) return "missing waypoint";
    const WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[u16Slot];
    if (wp.u8Status != T_NAV_SLOT_WAYPOINT && wp.u8Status != T_NAV_SLOT_MOB) return "missing waypoint";
    return std::string(wp.sName, strnlen(wp.sName, 12)) + (wp.u8Status == T_NAV_SLOT_MOB ? "!" : "") +
           (wp.bWpNotShared ? "L" : "S");
  }
  static std::string itemText(U16 u16Link, const std::string& sPath, TREE& t, int nDepth) {
    const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link);
    switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Link)) {
      case NAV_ID_WAYPOINT:
        return sPath + "/" + wpText(static_cast<U16>(s32Index));
      case NAV_ID_ROUTE: {
        const ROUTE& r = T_NAV_TWR_pRouteArray()[s32Index];
        if (r.u32DateTime == 0) return sPath + "/missing route";
        std::string s = sPath + "/route " + std::string(r.sName, strnlen(r.sName, 20)) +
                        (r.bRtNotShared ? "L" : "S") + ":";
        for (U32 k = 0; k < std::min<U32>(r.nCount, 50); ++k) s += " " + wpText(r.anWaypoint[k]);
        return s;
      }
      case NAV_ID_GROUP: {
        const GROUP_HEADER& h = header(u16Link);
        if (h.u8Status != T_NAV_SLOT_GROUP_HEADER) return sPath + "/missing group";
        const std::string sGroup =
            sPath + "/" + std::string(h.sName, strnlen(h.sName, 12)) + (h.bWpNotShared ? "L" : "S");
        groupText(u16Link, sGroup, t, nDepth + 1);
        return sGroup;
      }
      default:
        return sPath + "/bad link";
    }
  }
  // The last name of a path ("Home/G S/W1S" gives "W1S"), without its
  // partition letter: the item a path ends in.
  static std::string itemOf(const std::string& sPath) {
    std::string s = sPath.substr(sPath.rfind('/') + 1);
    if (s.rfind("route ", 0) == 0) s = s.substr(0, s.find(':'));
    return s.substr(0, s.size() - 1);
  }
};

// The small tree of every case: in the root W1, W2, W3, the man-overboard
// waypoint, group G (G1, G2), route R (W1, W2) and the not-shared group
// PRIVATE (P1).
struct LAID {
  U16 w1, w2, w3, mob, g, r, priv;
};
LAID s_laid;

// The manager listing the directory with the item highlighted, in the
// multi-select of the set-up, the items selected as the user does.
void selectIn(void (*pfnSetUp)(U32), std::initializer_list<std::pair<U16, U16>> items) {
  T_NAV_GROUP_vResetForTest();
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_BROWSE);
  T_NAV_GROUP_bEnterDirectory(T_NAV_GROUP_DATA_nGetRootGroup(), 0xFFFF);
  T_NAV_GROUP_vRunMenuActionForTest(pfnSetUp);
  for (auto [dir, item] : items) {
    T_NAV_GROUP_bEnterDirectory(dir, item);
    T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vSelectItem);
  }
}

}  // namespace

TEST_F(ManagerKill, OperationsStoppedAtEveryCall) {
  auto lay = [this] {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    s_laid.w1 = addWaypoint(101, false, "W1");
    s_laid.w2 = addWaypoint(102, false, "W2");
    s_laid.w3 = addWaypoint(103, false, "W3");
    for (U16 w : {s_laid.w1, s_laid.w2, s_laid.w3}) ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w));
    WAYPOINT m = waypoint(104, false, "MOB");
    m.u8Status = T_NAV_SLOT_MOB;
    m.u8Icon = 30;
    s_laid.mob = T_NAV_nAddWaypoint(&m, TRUE);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.mob));
    s_laid.g = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.g));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, addWaypoint(201, false, "G1")));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, addWaypoint(202, false, "G2")));
    s_laid.r = addRoute(40, {s_laid.w1, s_laid.w2});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.r));
    s_laid.priv = newGroup(8, true, "PRIVATE");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.priv));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.priv, addWaypoint(301, true, "P1")));
  };
  struct Case {
    const char* zWhat;
    void (*prepare)();  // the manager's state, before the stop is armed
    void (*op)();
    std::set<std::string> items;  // the items of the operation
  };
  const Case cases[] = {
      {"a selection deleted and collected",
       [] {
         selectIn(T_NAV_GROUP_vSelectMultipleAndDelete,
                  {{root(), s_laid.w3}, {root(), s_laid.g}, {root(), s_laid.r}});
       },
       [] { T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vDeleteSelectedItemsEx); },
       {"W3", "G", "route R"}},
      {"three items moved into the not-shared partition",
       [] {
         selectIn(T_NAV_GROUP_vSelectMultipleAndMove,
                  {{root(), s_laid.w3}, {root(), s_laid.g}, {root(), s_laid.r}});
         T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vCutSelectedItems);
         T_NAV_GROUP_bEnterDirectory(s_laid.priv, 0xFFFF);
       },
       [] { T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vPasteSelectedItems); },
       {"W3", "G", "route R", "G1", "G2"}},
      {"a selection locked",
       [] {
         selectIn(T_NAV_GROUP_vSelectMultipleAndLock, {{root(), s_laid.w2}, {root(), s_laid.g}});
       },
       [] { T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vNoShareSelectedItems); },
       {"W2", "G", "G1", "G2"}},
      {"the whole tree locked",
       [] {
         T_NAV_GROUP_vResetForTest();
         T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_BROWSE);
         T_NAV_GROUP_bEnterDirectory(root(), 0xFFFF);
       },
       [] { T_NAV_GROUP_vRunMenuActionForTest(T_NAV_GROUP_vSelectAllAndLock); },
       {"W1", "W2", "W3", "G", "G1", "G2", "route R", "PRIVATE"}},
  };
  auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  // The items a tree reaches, by name.
  auto reached = [](const TREE& t) {
    std::set<std::string> s;
    for (const std::string& sPath : t) s.insert(itemOf(sPath));
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    lay();
    restart();
    const TREE before = tree();
    lay();
    c.prepare();
    c.op();
    restart();
    const TREE after = tree();
    ASSERT_NE(before, after) << "the operation changed the tree";
    for (const std::string& s : after) {
      ASSERT_EQ(s.find("missing"), std::string::npos) << s;
      ASSERT_EQ(s.find("chain"), std::string::npos) << s;
    }
    ASSERT_EQ(after.count("Home/MOB!S"), 1u) << "the MOB kept";
    const std::set<std::string> reachedBefore = reached(before), reachedAfter = reached(after);
    const int nFailuresBefore = failures();
    SUPPORT_KillFrom laid(
        [&lay, &c] {
          lay();
          c.prepare();
        },
        [&c] {
          H_FILE_vSetOps(NAV_pStoppableFileOps());
          c.op();
        },
        storeFolders());
    ASSERT_TRUE(laid.bPrepared());
    int n = 0;
    for (;; ++n) {
      SCOPED_TRACE(testing::Message() << "stopped at call " << n);
      const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
      ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
      restart();
      const TREE now = tree();
      for (const std::string& s : now) {
        EXPECT_TRUE(before.count(s) != 0 || after.count(s) != 0 || NAV_bGivenBack(s, before, after))
            << "a path of neither tree: " << s;
      }
      for (const std::string& s : before) {
        if (after.count(s) != 0) {
          EXPECT_TRUE(now.count(s) != 0) << "lost: " << s;
        }
      }
      // Each item of the operation as before, as after, or both.
      const std::set<std::string> reachedNow = reached(now);
      for (const std::string& sItem : c.items) {
        const bool bBefore = reachedBefore.count(sItem) != 0, bAfter = reachedAfter.count(sItem) != 0;
        if (bBefore && bAfter) {
          EXPECT_TRUE(reachedNow.count(sItem) != 0) << "neither place: " << sItem;
        }
      }
      EXPECT_EQ(now.count("Home/MOB!S"), 1u) << "the MOB untouched";
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_EQ(now, after);
      }
      if (failures() > nFailuresBefore || eEnd == SUPPORT_KILL_END::FINISHED) break;
    }
    EXPECT_GE(n, 1);
  }
}

}  // namespace test_manager_kill
