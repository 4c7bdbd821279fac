// The shared part's and the spaces' bulk writes stopped at file calls: a
// received set, a replacement, a restore, the rewrite of all files, the
// delete that keeps the slots and a merge. Every file is then the old one
// or the new one, whole; the next start holds a sound tree, and a merge
// loses at most the item it was writing.
#include <functional>
#include <set>

#include "nav/u_nav.h"
#include "navdata/t_nav_group_data_space.h"
#include "navdata/t_nav_twr_space.h"
#include "support/kill_harness.h"
#include "support/threads_check.h"
#include "sync_fixture.h"

namespace test_sync_kill {

SUPPORT_TESTS_START_THREADS();

namespace {

using TREE = std::set<std::string>;

// Fixture that lays a store, runs one bulk write once without a stop to learn the old and new
// files and trees, and then runs it again stopped at one file call after another, checking the
// files and the tree the next start reads.
class NavSyncKill : public NavSync {
 protected:
  // Gives a waypoint as its name, "@" and its date, for example "S@…". A slot past
  // T_NAV_MAX_WAYPOINTS, or one whose status is neither waypoint nor MOB, gives "missing
  // waypoint", which sound() then rejects.
  static std::string wpText(U16 u16Slot) {
    if (u16Slot >= T_NAV_MAX_WAYPOINTS) return "missing waypoint";
    const WAYPOINT& wp = slots()[u16Slot];
    if (wp.u8Status != T_NAV_SLOT_WAYPOINT && wp.u8Status != T_NAV_SLOT_MOB) return "missing waypoint";
    return std::string(wp.sName, strnlen(wp.sName, sizeof wp.sName)) + "@" + std::to_string(wp.u32DateTime);
  }
  // The tree as paths of item contents; a fault shows as a path naming it.
  static void groupText(U16 u16Group, const std::string& sPath, TREE& t, int nDepth) {
    // Counts the bodies walked so that a chain that loops ends as "chain fault" after 3000 bodies;
    // nDepth > 20 likewise bounds the recursion through nested groups.
    int nBodies = 0;
    // Walks the group's body chain from the header's first body until the 0xFFFF end mark.
    for (U16 b = header(u16Group).u16FirstBodyIndex; b != 0xFFFF; b = body(b).u16NextIndex) {
      if (b == 0xCFFF && u16Group != root()) break;
      // A negative index, or a slot that is not a group body, ends this group's walk with one
      // "chain fault" path.
      const S32 s32Slot = T_NAV_s32GetIdIndex(b);
      if (s32Slot < 0 || slots()[s32Slot].u8Status != T_NAV_SLOT_GROUP_BODY || ++nBodies > 3000 ||
          nDepth > 20) {
        t.insert(sPath + " chain fault");
        return;
      }
      // Each item is a link whose kind picks how it is written into the tree.
      for (U16 u : body(b).u16Item) {
        const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u);
        switch (T_NAV_GROUP_DATA_eGetLinkKind(u)) {
          case NAV_ID_WAYPOINT:
            t.insert(sPath + "/" + wpText(static_cast<U16>(s32Index)));
            break;
          case NAV_ID_ROUTE: {
            // A route is written as its date and the text of each of its waypoints, capped at 50;
            // date 0 adds "missing", so a route slot left empty counts as unsound.
            const ROUTE& r = routes()[s32Index];
            std::string s = sPath + "/route " + std::to_string(r.u32DateTime) + ":";
            if (r.u32DateTime == 0) s += " missing";
            for (U32 k = 0; k < std::min<U32>(r.nCount, 50); ++k) s += " " + wpText(r.anWaypoint[k]);
            t.insert(s);
            break;
          }
          case NAV_ID_GROUP: {
            // A group link must point at a group header; if it does, its name joins the path and
            // its contents are walked one level deeper.
            if (header(u).u8Status != T_NAV_SLOT_GROUP_HEADER) {
              t.insert(sPath + "/missing group");
              break;
            }
            const std::string sGroup =
                sPath + "/" + std::string(header(u).sName, strnlen(header(u).sName, 12));
            t.insert(sGroup);
            groupText(u, sGroup, t, nDepth + 1);
            break;
          }
          case NAV_ID_TRACK:
            // A track is written by its link value only; its points are not compared.
            t.insert(sPath + "/track " + std::to_string(u));
            break;
          default:
            // 0xFFFF marks an unused item and is skipped; any other unknown kind counts as
            // unsound.
            if (u != 0xFFFF) t.insert(sPath + "/bad link");
            break;
        }
      }
    }
  }
  static TREE tree() {
    TREE t;
    // 0xFFFF stands for no root; the tree is then the single path "no root", which sound()
    // rejects.
    if (root() == 0xFFFF) return TREE{"no root"};
    groupText(root(), "Home", t, 0);
    return t;
  }
  // A tree is sound when no path carries any of the fault words that wpText, groupText and tree()
  // write.
  static bool sound(const TREE& t) {
    return std::none_of(t.begin(), t.end(), [](const std::string& s) {
      return s.find("missing") != std::string::npos || s.find("fault") != std::string::npos ||
             s.find("no root") != std::string::npos || s.find("bad link") != std::string::npos;
    });
  }

  // A started store: the root holding shared waypoints S0-S5, a group "G"
  // with two waypoints and a route over them, a not-shared waypoint, a
  // track; files for all.
  void layStore() {
    // Removes every file the store holds so that the start below begins empty.
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vDropBackupForTest();
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    // Each add must succeed, or the test stops here with the store half laid.
    for (U32 i = 0; i < 6; ++i)
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), addWaypoint(100 + i, false, "S")));
    const U16 g = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    const U16 a = addWaypoint(200, false, "A");
    const U16 b = addWaypoint(201, false, "B");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, a));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, b));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, addRoute(40, {a, b})));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), addWaypoint(300, true, "L")));
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{4, 2}, 0, FALSE);
    // The track is linked at the root by a link value built from the unit id and the track number.
    const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
    ASSERT_TRUE(
        T_NAV_GROUP_DATA_bAddLink(root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t)));
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }

  // One stopped operation: lay sets up the store and any globals the operation reads, and op is
  // the bulk write under test.
  struct Case {
    const char* zWhat;
    std::function<void()> lay;
    std::function<void()> op;
    // A merge writes a body more than once on its way (each link), so its
    // files are whole but need not be the first or the last version; its
    // tree after a stop lies between the two.
    bool bMerge;
  };
  std::vector<Case> cases();
  void run(const Case& c) {
    SCOPED_TRACE(c.zWhat);
    c.lay();
    // The old files are taken before restart(), so they are exactly what the lay wrote.
    const auto oldFiles = items();
    restart();
    const TREE before = tree();
    // Lays again so the operation starts from the same store whose files were taken as old.
    c.lay();
    c.op();
    const auto newFiles = items();
    restart();
    const TREE after = tree();
    ASSERT_TRUE(sound(after));
    int nRuns = 0;
    // The harness lays the store and then runs the operation stopped at a given file call.
    SUPPORT_KillFrom laid(
        c.lay,
        [&c] {
          // The stoppable file layer is set right before the operation.
          H_FILE_vSetOps(NAV_pStoppableFileOps());
          c.op();
        },
        storeFolders());
    ASSERT_TRUE(laid.bPrepared());
    // Stops at calls 0 through 40 one by one, then every 173rd call: 0, 1, …, 40, 213, 386, and so
    // on, until a run finishes.
    for (int n = 0;; n += n < 40 ? 1 : 173) {
      SCOPED_TRACE(testing::Message() << "stopped at call " << n);
      const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
      // FAILED means the harness could not run this stop at all, so the loop ends.
      ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
      ++nRuns;
      const auto now = items();
      for (const auto& [sPath, ab] : now) {
        // A write under way leaves its temporary file; the next start
        // removes it.
        if (sPath.ends_with(".tmp")) continue;
        // Each file must have its whole size: 36 bytes under the waypoint directory, 136 under the
        // route directory, and the track size for anything else.
        const size_t nWhole = sPath.starts_with(T_NAV_NVRAM_WPTS_DIR)     ? 36
                              : sPath.starts_with(T_NAV_NVRAM_ROUTES_DIR) ? 136
                                                                          : 8 + T_NAV_TRACK_BYTES;
        EXPECT_EQ(ab.size(), nWhole) << sPath;
        if (c.bMerge) continue;
        const auto itOld = oldFiles.find(sPath);
        const auto itNew = newFiles.find(sPath);
        // Every file other than a merge's must match, byte for byte, either its old or its new
        // version.
        EXPECT_TRUE((itOld != oldFiles.end() && itOld->second == ab) ||
                    (itNew != newFiles.end() && itNew->second == ab))
            << sPath << " is neither the old file nor the new one";
      }
      // Restarting reads the files back as the next start would, temporary files removed, before
      // the tree is checked.
      restart();
      const TREE t = tree();
      EXPECT_TRUE(sound(t));
      // A merge's tree may hold only paths seen before or after it, or paths NAV_bGivenBack
      // accepts; a path present both before and after must never be lost.
      if (c.bMerge) {
        for (const std::string& s : t) {
          EXPECT_TRUE(before.count(s) != 0 || after.count(s) != 0 || NAV_bGivenBack(s, before, after)) << s;
        }
        for (const std::string& s : before) {
          if (after.count(s) != 0) {
            EXPECT_TRUE(t.count(s) != 0) << "lost: " << s;
          }
        }
      }
      // A run that finished must leave exactly the files of the unstopped run.
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_TRUE(now == newFiles);
        break;
      }
      // Ends at the first failing stop rather than repeating its failures.
      if (HasFailure()) break;
    }
    // At least two runs means the run stopped at call 0 did not finish, so the operation makes at
    // least one file call.
    EXPECT_GE(nRuns, 2);
  }
};

// These globals carry what a case's lay builds into its op, since the op lambdas capture nothing.
std::vector<U8> s_abSlots;
std::vector<U8> s_abRoutes;
std::vector<WAYPOINT> s_aSpaceSlots;
std::vector<ROUTE> s_aSpaceRoutes;

}  // namespace

std::vector<NavSyncKill::Case> NavSyncKill::cases() {
  // What another unit sends: the unit's own slots 0-2 (root and its
  // bodies, as they are) and two new waypoints, one route.
  auto received = [this] {
    layStore();
    s_abSlots.clear();
    for (U32 i = 0; i < 5; ++i) {
      // Slots 0–2 are sent as the store holds them; entries 3 and 4 are new waypoints with dates
      // 503 and 504.
      const WAYPOINT wp = i < 3 ? slots()[i] : waypoint(500 + i, false, "N");
      const BYTES ab = wire(wp);
      s_abSlots.insert(s_abSlots.end(), ab.begin(), ab.end());
    }
    s_abRoutes = wire(route(600, {3, 4}));
  };
  return {
      {"a received set", received,
       [] { T_NAV_vStoreAllSyncedGroupNavDataReceived(s_abSlots.data(), 5, s_abRoutes.data(), 1); }, false},
      {"a replacement",
       [this] {
         layStore();
         // The replacement space holds the first six slots, with slot 5 turned into a new waypoint
         // Q, and the first route.
         s_aSpaceSlots.assign(slots(), slots() + 6);
         s_aSpaceSlots[5] = waypoint(700, false, "Q");
         s_aSpaceRoutes.assign(routes(), routes() + 1);
       },
       [] {
         NAV_DATA_SPACE space{s_aSpaceSlots.data(), s_aSpaceRoutes.data(), nullptr, 6, 1, 0};
         (void)T_NAV_bReplaceSharedNavDataSpace(&space);
       },
       false},
      {"a restore",
       [this] {
         layStore();
         // The backup holds the laid store; the changes below are then stored, so the restore has
         // something to write back.
         ASSERT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
         for (U32 i = 3; i < 9; ++i) {
           if (slots()[i].u8Status == T_NAV_SLOT_WAYPOINT) slots()[i].u16Depth = 9;
           T_NAV_vSolidStoreAllWaypointsRoutes();
         }
         routes()[0].u32DateTime = 41;
         T_NAV_vSolidStoreAllWaypointsRoutes();
       },
       [] { (void)T_NAV_bRestoreAllWaypointsRoutes(); }, false},
      {"the rewrite of all files",
       [this] {
         layStore();
         // Every waypoint gets a new depth so that the rewrite changes each waypoint file.
         for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
           if (slots()[i].u8Status == T_NAV_SLOT_WAYPOINT) slots()[i].u16Depth = 5;
         }
       },
       [] { T_NAV_vSolidStoreAllWaypointsRoutes(); }, false},
      {"the delete that keeps the slots", [this] { layStore(); },
       [] { T_NAV_vDeleteAllTracksWaypointsRoutesForKeepDataOnNetwork(FALSE); }, false},
      {"a merge",
       [this] {
         layStore();
         // A space holding root -> "M" -> [c, d, route c-d] and "G" with a.
         s_aSpaceSlots.assign(T_NAV_MAX_WAYPOINTS, WAYPOINT{});
         s_aSpaceRoutes.assign(T_NAV_MAX_ROUTES, ROUTE{});
         // Group headers and bodies share the waypoint slot array, so they are copied in bytewise.
         auto put = [](U32 u32Slot, const GROUP_SLOT& g) {
           std::memcpy(static_cast<void*>(&s_aSpaceSlots[u32Slot]), &g, sizeof g);
         };
         GROUP_SLOT h{};
         h.sHeader = groupHeader(0, false, "Home");
         h.sHeader.u16FirstBodyIndex = 0xC001;
         put(0, h);
         GROUP_SLOT b{};
         b.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
         b.sBody.u16NextIndex = 0xFFFF;
         std::fill(std::begin(b.sBody.u16Item), std::end(b.sBody.u16Item), 0xFFFF);
         b.sBody.u16Item[0] = 0xC002;
         b.sBody.u16Item[1] = 0xC004;
         put(1, b);
         h.sHeader = groupHeader(8, false, "M");
         h.sHeader.u16FirstBodyIndex = 0xC003;
         put(2, h);
         // b is reused from the root's body; items 3 onward keep the 0xFFFF set by std::fill.
         b.sBody.u16Item[0] = 10;
         b.sBody.u16Item[1] = 11;
         b.sBody.u16Item[2] = 0x8802;
         put(3, b);
         h.sHeader = groupHeader(7, false, "G");
         h.sHeader.u16FirstBodyIndex = 0xC005;
         put(4, h);
         b.sBody.u16Item[0] = 12;
         // The slots left over from M's body are cleared, so G's body holds only item 0.
         b.sBody.u16Item[1] = 0xFFFF;
         b.sBody.u16Item[2] = 0xFFFF;
         put(5, b);
         s_aSpaceSlots[10] = waypoint(800, false, "C");
         s_aSpaceSlots[11] = waypoint(801, false, "D");
         // Slot 12 is built with the same values as the local waypoint A in group G.
         s_aSpaceSlots[12] = waypoint(200, false, "A");
         s_aSpaceRoutes[2] = route(802, {10, 11});
       },
       [] {
         NAV_DATA_SPACE space{s_aSpaceSlots.data(), s_aSpaceRoutes.data(), nullptr,
                              T_NAV_MAX_WAYPOINTS,  T_NAV_MAX_ROUTES,      0};
         GROUP_SLOT home{};
         // The merge takes the space's root header by pointer, so slot 0 is copied out as a group
         // slot to reach it.
         std::memcpy(&home, static_cast<const void*>(&s_aSpaceSlots[0]), sizeof home);
         (void)T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(&space, &home.sHeader, root());
       },
       true},
  };
}

// Each test runs one case by its index, so the order of cases() must stay as these tests expect.
TEST_F(NavSyncKill, ReceivedSetStopped) { run(cases()[0]); }
TEST_F(NavSyncKill, ReplacementStopped) { run(cases()[1]); }
TEST_F(NavSyncKill, RestoreStopped) { run(cases()[2]); }
TEST_F(NavSyncKill, RewriteOfAllFilesStopped) { run(cases()[3]); }
TEST_F(NavSyncKill, DeleteKeepingTheSlotsStopped) { run(cases()[4]); }
TEST_F(NavSyncKill, MergeStopped) { run(cases()[5]); }

}  // namespace test_sync_kill
