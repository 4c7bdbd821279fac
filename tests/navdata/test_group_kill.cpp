// Group operations stopped at every file call, and a child killed while it
// converts flat data: the next start (load, passes, set-up) holds the tree
// from before the operation or after it, every item that tree reaches, and
// no chain naming a slot that holds no body.
#include <algorithm>
#include <set>
#include <string>

#include "groups_fixture.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "support/kill_harness.h"
#include "support/threads_check.h"

namespace test_group_kill {

SUPPORT_TESTS_START_THREADS();

namespace {

using TREE = std::set<std::string>;

class GroupKill : public NavGroups {
 protected:
  static std::string itemText(U16 u16Link, const std::string& sPath, TREE& tree, int nDepth);

  // The tree as paths of item contents (slot numbers left out, so that a
  // merge or a move keeps the text); an item that is missing, or a chain
  // naming a slot that holds no body, shows as a fault.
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
    return std::string(wp.sName, strnlen(wp.sName, 12)) + "@" + std::to_string(wp.u32DateTime) +
           (wp.bWpNotShared ? "L" : "S");
  }
};

std::string GroupKill::itemText(U16 u16Link, const std::string& sPath, TREE& t, int nDepth) {
  const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Link);
  switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Link)) {
    case NAV_ID_WAYPOINT:
      return sPath + "/" + wpText(static_cast<U16>(s32Index));
    case NAV_ID_ROUTE: {
      const ROUTE& r = T_NAV_TWR_pRouteArray()[s32Index];
      if (r.u32DateTime == 0) return sPath + "/missing route";
      std::string s = sPath + "/route " + std::to_string(r.u32DateTime) + ":";
      for (U32 k = 0; k < std::min<U32>(r.nCount, 50); ++k) s += " " + wpText(r.anWaypoint[k]);
      return s;
    }
    case NAV_ID_GROUP: {
      if (header(u16Link).u8Status != T_NAV_SLOT_GROUP_HEADER) return sPath + "/missing group";
      const std::string sGroup =
          sPath + "/" + std::string(header(u16Link).sName, strnlen(header(u16Link).sName, 12));
      groupText(u16Link, sGroup, t, nDepth + 1);
      return sGroup;
    }
    case NAV_ID_TRACK:
      if ((u16Link & T_NAV_TRACK_UNIT_MASK) != T_NAV_GROUP_DATA_u16Getu7UnitID())
        return sPath + "/foreign track";
      return sPath + "/track " +
             std::to_string(T_NAV_pGetTrackHeader(static_cast<U32>(s32Index))->u32DateTime);
    default:
      return sPath + "/bad link";
  }
}

// The tree laid before each operation: a root whose shared part is full
// (12 waypoints), a not-shared waypoint, a group "G" of 13 waypoints (two
// bodies), a route of two points, and loose waypoints to link.
struct LAID {
  U16 g;
  U16 r;
  U16 aLoose[20];
  U16 local;
  U16 lastOfG;
};

LAID s_laid;

}  // namespace

TEST_F(GroupKill, OperationsStoppedAtEveryCall) {
  auto lay = [this] {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    // The root's shared body full: "D", ten more and the group.
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), addWaypoint(600, false, "D")));
    for (U32 i = 0; i < 10; ++i)
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), addWaypoint(100 + i, false, "R")));
    s_laid.g = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.g));
    for (U32 i = 0; i < 13; ++i) {
      s_laid.lastOfG = addWaypoint(200 + i, false, "G");
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.lastOfG));
    }
    s_laid.local = addWaypoint(300, true, "L");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), s_laid.local));
    const U16 a = addWaypoint(400, false, "P");
    const U16 b = addWaypoint(401, false, "Q");
    s_laid.r = addRoute(40, {a, b});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s_laid.g, s_laid.r));
    // Unreached waypoints (one equal to "D") for the collection to delete.
    for (U32 i = 0; i < 20; ++i) s_laid.aLoose[i] = addWaypoint(500 + i, false, "X");
    (void)addWaypoint(600, false, "D");
  };
  struct Case {
    const char* zWhat;
    void (*op)();
  };
  const Case cases[] = {
      {"a link that opens a body", [] { (void)T_NAV_GROUP_DATA_bAddLink(root(), s_laid.aLoose[0]); }},
      {"several links",
       [] {
         U16 a[20];
         std::copy(std::begin(s_laid.aLoose), std::end(s_laid.aLoose), a);
         (void)T_NAV_GROUP_DATA_bAddLinks(root(), a, 20);
       }},
      {"an unlink that empties a body", [] { (void)T_NAV_GROUP_DATA_bRemoveLink(s_laid.g, s_laid.lastOfG); }},
      {"a new group",
       [] {
         GROUP_HEADER h = groupHeader(9, false, "N");
         const U16 n = T_NAV_GROUP_DATA_nNewGroup(&h);
         (void)T_NAV_GROUP_DATA_bAddLink(s_laid.g, n);
         (void)T_NAV_GROUP_DATA_bAddLink(n, s_laid.aLoose[1]);
       }},
      {"a route append of the other partition",
       [] { (void)T_NAV_GROUP_DATA_bRouteAddLink(s_laid.r, s_laid.local); }},
      {"a route removal",
       [] {
         (void)T_NAV_GROUP_DATA_bRouteRemoveLink(s_laid.r,
                                                 T_NAV_TWR_pRouteArray()[s_laid.r & 0x7FF].anWaypoint[0]);
       }},
      {"a collection", [] { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root()); }},
  };
  auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The trees before and after, each as the next start finds it.
    lay();
    restart();
    const TREE before = tree();
    lay();
    c.op();
    restart();
    const TREE after = tree();
    for (const std::string& s : after) {
      ASSERT_EQ(s.find("missing"), std::string::npos) << s;
      ASSERT_EQ(s.find("chain"), std::string::npos) << s;
    }
    const int nFailuresBefore = failures();
    SUPPORT_KillFrom laid(
        lay,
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
      // Between the two: all both hold, nothing neither holds.
      for (const std::string& s : now) {
        EXPECT_TRUE(before.count(s) != 0 || after.count(s) != 0 || NAV_bGivenBack(s, before, after))
            << "a path of neither tree: " << s;
      }
      for (const std::string& s : before) {
        if (after.count(s) != 0) {
          EXPECT_TRUE(now.count(s) != 0) << "lost: " << s;
        }
      }
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_EQ(now, after);
      }
      if (failures() > nFailuresBefore || eEnd == SUPPORT_KILL_END::FINISHED) break;
    }
    EXPECT_GE(n, 1);
  }
}

// A conversion of flat data killed at random instants: the next start
// converts again, and every item is linked once.
TEST_F(GroupKill, ConversionKilledAtRandomCalls) {
  auto lay = [this] {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    for (U32 i = 0; i < 40; ++i) {
      pSlots[i] = waypoint(100 + i, false, "S");
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    }
    for (U32 i = 2980; i < 3000; ++i) {
      pSlots[i] = waypoint(100 + i, true, "L");
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    }
    ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    pRoutes[0] = ROUTE{2, FALSE, FALSE, 10, "A", {0, 1}};
    T_NAV_NVRAM_vSaveRoute(&pRoutes[0], 0, FALSE);
    T_NAV_TWR_vHashWaypoints();
  };
  lay();
  start();
  const TREE converted = tree();
  EXPECT_EQ(converted.size(), 61u);  // 60 waypoints and the route
  // Every stop of the first 150 calls, then further ones until the start
  // ends unstopped.
  SUPPORT_KillFrom laid(
      lay,
      [] {
        H_FILE_vSetOps(NAV_pStoppableFileOps());
        start();
      },
      storeFolders());
  ASSERT_TRUE(laid.bPrepared());
  for (int n = 0;; n += n < 150 ? 1 : 7) {
    SCOPED_TRACE(testing::Message() << "stopped at call " << n);
    const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
    ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
    restart();
    ASSERT_EQ(tree(), converted);
    if (eEnd == SUPPORT_KILL_END::FINISHED) break;
  }
}

// A wipe stopped at every file call: the next start holds a sound tree
// (every item it reaches whole, no chain into a slot without body).
TEST_F(GroupKill, WipeStoppedAtEveryCall) {
  auto lay = [this] {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    const U16 g = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    for (U32 i = 0; i < 14; ++i)
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, addWaypoint(100 + i, i % 3 == 0, "W")));
    const U16 r = addRoute(40, {addWaypoint(200, false, "P")});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, r));
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
    const U16 t = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
    ASSERT_TRUE(
        T_NAV_GROUP_DATA_bAddLink(root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t)));
  };
  lay();
  restart();
  const TREE before = tree();
  SUPPORT_KillFrom laid(
      lay,
      [] {
        H_FILE_vSetOps(NAV_pStoppableFileOps());
        T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
      },
      storeFolders());
  ASSERT_TRUE(laid.bPrepared());
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "stopped at call " << n);
    const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
    ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
    restart();
    EXPECT_TRUE(tree() == before || tree().empty()) << "the whole store or nothing";
    for (const std::string& s : tree()) {
      EXPECT_EQ(s.find("missing"), std::string::npos) << s;
      EXPECT_EQ(s.find("chain"), std::string::npos) << s;
      EXPECT_EQ(s.find("no root"), std::string::npos) << s;
    }
    for (const auto& [sPath, ab] : items()) {
      EXPECT_GE(ab.size(), 36u) << sPath;
    }
    if (eEnd == SUPPORT_KILL_END::FINISHED) {
      EXPECT_EQ(tree(), TREE{}) << "an empty tree after the whole wipe";
      break;
    }
    if (HasFailure()) break;
  }
}

namespace {

// A whole receive in the link's order: 1024-byte blocks, then the end.
void receiveStream(const BYTES& stream) {
  T_NAV_DATA_vSaveBufferInit();
  for (size_t at = 0; at < stream.size(); at += 1024) {
    BYTES block(1024, 0x1A);
    std::copy(stream.begin() + static_cast<long>(at),
              stream.begin() + static_cast<long>(std::min(stream.size(), at + 1024)), block.begin());
    T_NAV_DATA_vSaveBufferSegment(1024, block.data(), nullptr);
  }
  T_NAV_DATA_vSaveBufferSegment(0, nullptr, nullptr);
  T_NAV_DATA_vSaveBufferFree();
}

BYTES sendStream() {
  BYTES stream;
  U8 ab[1024];
  T_NAV_DATA_vFillBufferInit();
  for (U32 u32 = T_NAV_DATA_u32FillBufferSegment(ab, nullptr); u32 != 0;
       u32 = T_NAV_DATA_u32FillBufferSegment(ab, nullptr)) {
    stream.insert(stream.end(), ab, ab + u32);
  }
  T_NAV_DATA_vFillBufferFree();
  return stream;
}

}  // namespace

// A receive stopped at file calls all through its wipe, its item saves and
// its group set-up: the next start holds a sound tree of whole files, with
// some or none of what was sent, and the old data only while the wipe had
// not ended; a receive that ran to its end holds exactly what was sent.
TEST_F(GroupKill, ReceiveStoppedAtFileCalls) {
  auto layStore = [this](U32 u32Base, const char* zName) {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
    const U16 g = newGroup(u32Base, false, zName);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    for (U32 i = 0; i < 5; ++i)
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, addWaypoint(u32Base + 1 + i, i == 4, zName)));
    const U16 r = addRoute(u32Base + 10, {addWaypoint(u32Base + 11, false, zName)});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{5, 9}, 0, FALSE);
    const U16 t = T_NAV_nAddTrack(pTrack.get(), u32Base + 20, zName, FALSE);
    ASSERT_TRUE(
        T_NAV_GROUP_DATA_bAddLink(root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t)));
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
  };
  layStore(500, "NEW");
  const BYTES stream = sendStream();
  const TREE sent = tree();
  layStore(100, "OLD");
  const TREE old = tree();
  ASSERT_EQ(sent.size(), old.size());
  // Every stop of the first 150 calls, then further ones until the receive
  // ends unstopped.
  SUPPORT_KillFrom laid([&layStore] { layStore(100, "OLD"); },
                        [&stream] {
                          H_FILE_vSetOps(NAV_pStoppableFileOps());
                          receiveStream(stream);
                        },
                        storeFolders());
  ASSERT_TRUE(laid.bPrepared());
  for (int n = 0;; n += n < 150 ? 1 : 5) {
    SCOPED_TRACE(testing::Message() << "stopped at call " << n);
    const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
    ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
    restart();
    for (const std::string& s : tree()) {
      EXPECT_EQ(s.find("missing"), std::string::npos) << s;
      EXPECT_EQ(s.find("chain"), std::string::npos) << s;
      // A stop inside the wipe may leave a link to a track whose file the
      // wipe had removed (an empty track), as a wipe stopped there does.
      const bool bEmptiedTrack = s.size() >= 8 && s.compare(s.size() - 8, 8, "/track 0") == 0;
      EXPECT_TRUE(sent.count(s) != 0 || old.count(s) != 0 || bEmptiedTrack || NAV_bGivenBack(s, sent, old))
          << s;
    }
    for (const auto& [sPath, ab] : items()) {
      const size_t nWhole = sPath.find("/wpts/") != std::string::npos     ? 36u
                            : sPath.find("/routes/") != std::string::npos ? 136u
                                                                          : 131080u;
      EXPECT_EQ(ab.size(), nWhole) << sPath;
    }
    if (eEnd == SUPPORT_KILL_END::FINISHED) {
      EXPECT_EQ(tree(), sent);
      break;
    }
    if (HasFailure()) break;
  }
}

// The start's rewrite of old waypoint files stopped at every file call:
// each file is whole, of the old version or the new, and holds its record.
TEST_F(GroupKill, StartRewriteStoppedAtEveryCall) {
  auto lay = [this] {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    for (U16 i = 3; i < 8; ++i) {
      const WAYPOINT wp = waypoint(300 + i, false, "V");
      std::array<U8, T_NAV_WAYPOINT_BYTES> abRecord{};
      T_NAV_vEncodeWaypoint(&wp, abRecord);
      BYTES ab{0x10, 0x42, 0x02, 0x00, 2, static_cast<U8>(1 + i % 2), static_cast<U8>(i), 0};
      ab.insert(ab.end(), abRecord.begin(), abRecord.end());
      writeFile("/usr/varnoth/wpts/" + std::to_string(i), ab);
    }
  };
  SUPPORT_KillFrom laid(
      lay,
      [] {
        H_FILE_vSetOps(NAV_pStoppableFileOps());
        T_NAV_vInitTracksWaypointsRoutes();
      },
      storeFolders());
  ASSERT_TRUE(laid.bPrepared());
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "stopped at call " << n);
    const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
    ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
    for (U16 i = 3; i < 8; ++i) {
      const BYTES ab = readFile("/usr/varnoth/wpts/" + std::to_string(i));
      ASSERT_EQ(ab.size(), 36u) << i;
      EXPECT_TRUE(ab[5] == 3 || ab[5] == 1 + i % 2) << i;
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_EQ(ab[5], 3) << i;
      }
      EXPECT_EQ(ab[8 + 4] | ab[8 + 5] << 8, 300 + i) << i;
    }
    if (eEnd == SUPPORT_KILL_END::FINISHED || HasFailure()) break;
  }
}

}  // namespace test_group_kill
