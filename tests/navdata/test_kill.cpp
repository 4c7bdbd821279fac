// Item saves and deletes and log appends stopped at every file call, and
// children killed at random instants while they save and log: what a fresh
// load finds.
#include <cstring>
#include <map>
#include <memory>
#include <random>

#include "nav/u_nav.h"
#include "navdata_fixture.h"
#include "support/kill_harness.h"
#include "support/nav_track.h"
#include "support/threads_check.h"

namespace test_kill {

SUPPORT_TESTS_START_THREADS();

namespace {

WAYPOINT waypoint(U32 u32Generation, U32 u32Slot) {
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u32DateTime = u32Generation * 10000 + u32Slot;
  wp.pt = POINT{static_cast<S32>(u32Slot), static_cast<S32>(u32Generation)};
  std::strcpy(wp.sName, "K");
  return wp;
}

BYTES waypointFile(U32 u32Generation, U32 u32Slot) {
  const WAYPOINT wp = waypoint(u32Generation, u32Slot);
  BYTES ab{0x10, 0x42, 0x02, 0x00, 2, 3, static_cast<U8>(u32Slot), static_cast<U8>(u32Slot >> 8)};
  std::array<U8, T_NAV_WAYPOINT_BYTES> abRecord{};
  T_NAV_vEncodeWaypoint(&wp, abRecord);
  ab.insert(ab.end(), abRecord.begin(), abRecord.end());
  return ab;
}

class NavKill : public NavData {
 protected:
  // The item files as they stand.
  std::map<std::string, BYTES> items() const {
    std::map<std::string, BYTES> all;
    for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
      for (auto& [sName, ab] : folder(zDir)) {
        all[std::string(zDir) + "/" + sName] = ab;
      }
    }
    return all;
  }
};

// Every file call of an item save and of an item delete is a place to stop.
TEST_F(NavKill, ItemSaveOrDeleteStoppedAtEveryCall) {
  enum { SAVE_OVER, SAVE_NEW, DELETE };
  for (int eOp : {SAVE_OVER, SAVE_NEW, DELETE}) {
    int n = 0;
    for (;; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << eOp << " stopped at call " << n);
      for (const auto& [sPath, ab] : items()) {
        std::remove(hostPath(sPath).c_str());
      }
      const WAYPOINT old3 = waypoint(1, 3);
      const WAYPOINT old4 = waypoint(1, 4);
      T_NAV_NVRAM_vSaveWaypoint(&old3, 3, FALSE);
      T_NAV_NVRAM_vSaveWaypoint(&old4, 4, FALSE);
      const auto before = items();
      const SUPPORT_KILL_END eEnd = SUPPORT_KILL_eRunStoppedAt(n, [eOp] {
        H_FILE_vSetOps(NAV_pStoppableFileOps());
        if (eOp == DELETE) {
          T_NAV_NVRAM_vDeleteWaypoint(3, FALSE);
        } else {
          const U32 u32Slot = eOp == SAVE_OVER ? 3 : 5;
          const WAYPOINT wp = waypoint(2, u32Slot);
          T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), FALSE);
        }
      });
      ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);

      scanAfresh();
      const auto after = items();
      const std::string sItem = eOp == SAVE_NEW ? "/usr/varnoth/wpts/5" : "/usr/varnoth/wpts/3";
      const BYTES abNew = eOp == DELETE ? BYTES{} : waypointFile(2, eOp == SAVE_NEW ? 5 : 3);
      const BYTES abOld = eOp == SAVE_NEW ? BYTES{} : waypointFile(1, 3);
      const BYTES abNow = after.count(sItem) != 0 ? after.at(sItem) : BYTES{};
      EXPECT_TRUE(abNow == abOld || abNow == abNew) << "a torn item file of " << abNow.size() << " bytes";
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_EQ(abNow, abNew);
      }
      // No other item file changed, and no temporary file is left.
      for (const auto& [sPath, ab] : after) {
        if (sPath != sItem) {
          EXPECT_TRUE(before.count(sPath) != 0 && before.at(sPath) == ab) << sPath;
        }
      }
      EXPECT_EQ(after.size() + (abNow.empty() ? 1 : 0), before.size() + (abOld.empty() ? 1 : 0));
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        break;
      }
    }
    EXPECT_GE(n, eOp == DELETE ? 1 : 4);
  }
}

// Every file call of log appends (continuing, beginning a new file, the
// rollover) is a place to stop; the fresh reload must hold every point
// whose append returned, and later appends continue the track.
TEST_F(NavKill, LogAppendStoppedAtEveryCall) {
  struct Case {
    const char* zWhat;
    int nPointsBefore;  // recorded before the stopped one
    bool bRollover;     // the stopped point rolls the log over
    BOOLEAN bGap;
    S32 s32Jump;  // x of the stopped point's step (long: several entries)
  };
  const Case cases[] = {
      {"first point", 0, false, FALSE, 10}, {"a step", 5, false, FALSE, 10},
      {"a gap", 5, false, TRUE, 10},        {"a split step", 5, false, FALSE, 100000},
      {"a rollover", 5, true, FALSE, 10},   {"a rollover at a gapped split step", 5, true, TRUE, 100000},
  };
  for (const Case& c : cases) {
    // The track before the stopped point, recorded and logged.
    for (const char* z : {T_NAV_NVRAM_TRACK1, T_NAV_NVRAM_TRACK2}) {
      std::remove(hostPath(z).c_str());
    }
    T_NAV_NVRAM_vForget();
    auto pBefore = NAV_pNewTrack();
    POINT pt{5000, 6000};
    for (int i = 0; i < c.nPointsBefore; ++i) {
      pt.x += 7;
      SUPPORT_NAV_vRecordPoint(pBefore.get(), pt, static_cast<U16>(i), i == 2);
    }
    while (c.bRollover && T_NAV_NVRAM_s32CurrentTrackOffset() <= T_NAV_NVRAM_LOG_ROLLOVER) {
      pt.y += 1;
      SUPPORT_NAV_vRecordPoint(pBefore.get(), pt, 1, FALSE);
    }
    const BYTES abLog1 = exists(T_NAV_NVRAM_TRACK1) ? readFile(T_NAV_NVRAM_TRACK1) : BYTES{};
    const BYTES abLog2 = exists(T_NAV_NVRAM_TRACK2) ? readFile(T_NAV_NVRAM_TRACK2) : BYTES{};
    auto pAfter = std::make_unique<TRACK>(*pBefore);
    const POINT ptNew{pt.x + c.s32Jump, pt.y};
    U_NAV_vAddTrackPoint(pAfter.get(), ptNew, 77, c.bGap);

    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << c.zWhat << ", stopped at call " << n);
      writeFile(T_NAV_NVRAM_TRACK2, abLog2);
      if (abLog1.empty()) {
        std::remove(hostPath(T_NAV_NVRAM_TRACK1).c_str());
      } else {
        writeFile(T_NAV_NVRAM_TRACK1, abLog1);
      }
      if (abLog2.empty()) {
        std::remove(hostPath(T_NAV_NVRAM_TRACK2).c_str());
      }
      auto pLive = NAV_pNewTrack();
      T_NAV_NVRAM_vScanCurrentTrack(pLive.get());  // the child's start
      const SUPPORT_KILL_END eEnd = SUPPORT_KILL_eRunStoppedAt(n, [&] {
        H_FILE_vSetOps(NAV_pStoppableFileOps());
        SUPPORT_NAV_vRecordPoint(pLive.get(), ptNew, 77, c.bGap);
      });
      ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);

      auto pBack = NAV_pNewTrack();
      T_NAV_NVRAM_vForget();
      T_NAV_NVRAM_vScanCurrentTrack(pBack.get());
      const TRACK_HEADER& h = pBack->sHeader;
      // Every point that was there before; the one in flight at most
      // partly (a split step's entries are appended one by one).
      EXPECT_GE(h.u16Count, std::min<U16>(pBefore->sHeader.u16Count, T_NAV_TRACK_MAX_POINTS - 3));
      EXPECT_LE(h.u16Count, pAfter->sHeader.u16Count + 0);
      if (eEnd == SUPPORT_KILL_END::FINISHED) {
        EXPECT_EQ(h.u16Count, pAfter->sHeader.u16Count);
        EXPECT_EQ(h.ptLast.x, ptNew.x);
      }
      // Later appends continue the track from where the reload left it.
      const POINT ptLater{h.ptLast.x + 3, h.ptLast.y + 4};
      SUPPORT_NAV_vRecordPoint(pBack.get(), ptLater, 5, FALSE);
      auto pAgain = NAV_pNewTrack();
      T_NAV_NVRAM_vForget();
      T_NAV_NVRAM_vScanCurrentTrack(pAgain.get());
      EXPECT_EQ(pAgain->sHeader.u16Count, pBack->sHeader.u16Count);
      EXPECT_EQ(pAgain->sHeader.ptLast.x, ptLater.x);
      EXPECT_EQ(pAgain->sHeader.ptLast.y, ptLater.y);
      if (eEnd == SUPPORT_KILL_END::FINISHED || HasFailure()) {
        break;
      }
    }
  }
}

// Children saving waypoints or logging points, killed at a random instant.
TEST_F(NavKill, KilledAtRandomInstants) {
  std::mt19937 rng(4242);
  for (int nRound = 0; nRound < 6; ++nRound) {
    SCOPED_TRACE(testing::Message() << "round " << nRound);
    // Saves: slot i gets generation g in turn; each save reported.
    for (const auto& [sPath, ab] : items()) {
      std::remove(hostPath(sPath).c_str());
    }
    const int nWanted = static_cast<int>(rng() % 200);
    const int nSeen = SUPPORT_KILL_nRunKilledAfter(nWanted, [] {
      for (U32 k = 0;; ++k) {
        const WAYPOINT wp = waypoint(1 + k / 20, k % 20);
        T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(k % 20), FALSE);
        SUPPORT_KILL_vProgress();
      }
    });
    scanAfresh();
    for (U32 k = 0; k < static_cast<U32>(nSeen); ++k) {
      // Every returned save is there, or a later one of its slot.
      const WAYPOINT* pWp = T_NAV_pGetWaypoint(k % 20);
      EXPECT_EQ(pWp->u8Status, T_NAV_SLOT_WAYPOINT);
      EXPECT_GE(pWp->u32DateTime, waypoint(1 + k / 20, k % 20).u32DateTime) << "save " << k;
    }
    for (const auto& [sPath, ab] : items()) {
      EXPECT_EQ(ab.size(), 36u) << sPath;
    }

    // Log: each recorded point reported.
    for (const char* z : {T_NAV_NVRAM_TRACK1, T_NAV_NVRAM_TRACK2}) {
      std::remove(hostPath(z).c_str());
    }
    T_NAV_NVRAM_vForget();
    const int nPoints = static_cast<int>(rng() % 3000);
    auto recordAll = [](TRACK* pTrack, int nMax, bool bLog) {
      std::mt19937 steps(7);
      POINT pt{0, 0};
      for (int i = 0; i < nMax; ++i) {
        pt.x += static_cast<S32>(steps() % 50000);  // some split
        pt.y += static_cast<S32>(steps() % 21) - 10;
        const BOOLEAN bGap = (steps() % 10) == 0 ? TRUE : FALSE;
        if (bLog) {
          SUPPORT_NAV_vRecordPoint(pTrack, pt, static_cast<U16>(i), bGap);
          SUPPORT_KILL_vProgress();
        } else {
          U_NAV_vAddTrackPoint(pTrack, pt, static_cast<U16>(i), bGap);
        }
      }
    };
    const int nLogged = SUPPORT_KILL_nRunKilledAfter(nPoints, [&] {
      auto pTrack = NAV_pNewTrack();
      recordAll(pTrack.get(), 1000000, true);
    });
    auto pBack = NAV_pNewTrack();
    T_NAV_NVRAM_vForget();
    T_NAV_NVRAM_vScanCurrentTrack(pBack.get());
    auto pReturned = NAV_pNewTrack();
    recordAll(pReturned.get(), nLogged, false);
    auto pOneMore = NAV_pNewTrack();
    recordAll(pOneMore.get(), nLogged + 1, false);
    // Between the points whose appends returned and one more.
    EXPECT_GE(pBack->sHeader.u16Count, pReturned->sHeader.u16Count);
    EXPECT_LE(pBack->sHeader.u16Count, pOneMore->sHeader.u16Count);
    if (pBack->sHeader.u16Count == pReturned->sHeader.u16Count && nLogged > 0) {
      EXPECT_EQ(pBack->sHeader.ptLast.x, pReturned->sHeader.ptLast.x);
    }
  }
}

}  // namespace

// The store's operations stopped at every file call: a fresh load finds
// every item whole in its old slot, its new one or both, and no route
// point or group link naming a slot or route whose file is gone.
class StoreKill : public NavKill {
 protected:
  // Shared waypoints 0-20, not-shared 25-30, each with its file; routes 0
  // (shared: 3, 5) and 49 (not shared: 25, 27 and the shared 4); a group
  // body in 2990 linking 26 and route 49.
  void lay() {
    for (const auto& [sPath, ab] : items()) std::remove(hostPath(sPath).c_str());
    T_NAV_TWR_vResetForTest();
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    for (U32 i = 0; i <= 30; ++i) {
      if (i > 20 && i < 25) continue;
      pSlots[i] = waypoint(5, i);
      pSlots[i].bWpNotShared = i >= 25 ? TRUE : FALSE;
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    }
    ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    pRoutes[0] = ROUTE{2, FALSE, FALSE, 100, "SHARED", {3, 5}};
    pRoutes[49] = ROUTE{3, FALSE, TRUE, 149, "LOCKED", {25, 27, 4}};
    for (U16 r : {U16{0}, U16{49}}) T_NAV_NVRAM_vSaveRoute(&pRoutes[r], r, FALSE);
    GROUP_SLOT g{};
    g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
    g.sBody.bWpNotShared = TRUE;
    g.sBody.u16NextIndex = 0xFFFF;
    std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), 0xFFFF);
    g.sBody.u16Item[0] = 26;
    g.sBody.u16Item[1] = 0x8800 | 49;
    std::memcpy(&pSlots[2990], &g, sizeof g);
    T_NAV_NVRAM_vSaveWaypoint(&pSlots[2990], 2990, FALSE);
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }

  // What a load finds: every laid waypoint but bGone (and every route but
  // rGone) somewhere whole; every link names what is there.
  void check(U32 u32Gone, U32 u32RouteGone) {
    scanAfresh();
    const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    const ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    auto wholeSomewhere = [&](const WAYPOINT& wp) {
      for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
        if (pSlots[i].u8Status == T_NAV_SLOT_WAYPOINT && T_NAV_bWaypointCompare(&pSlots[i], &wp)) return true;
      }
      return false;
    };
    for (U32 i = 0; i <= 30; ++i) {
      if ((i > 20 && i < 25) || i == u32Gone) continue;
      EXPECT_TRUE(wholeSomewhere(waypoint(5, i))) << "waypoint of slot " << i;
    }
    for (U32 u32Date : {100u, 149u}) {
      if ((u32Date == 100 ? 0u : 49u) == u32RouteGone) continue;
      EXPECT_TRUE(std::any_of(
          pRoutes, pRoutes + T_NAV_MAX_ROUTES,
          [&](const ROUTE& r) { return r.u32DateTime == u32Date && r.nCount == (u32Date == 100 ? 2u : 3u); }))
          << "route of " << u32Date;
    }
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      for (U32 k = 0; k < std::min<U32>(pRoutes[r].nCount, 50); ++k) {
        const U16 u16Point = pRoutes[r].anWaypoint[k];
        EXPECT_NE(pSlots[u16Point].u8Status, T_NAV_SLOT_FREE)
            << "route " << r << " names the empty slot " << u16Point;
      }
    }
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      if (pSlots[i].u8Status != T_NAV_SLOT_GROUP_BODY) continue;
      GROUP_SLOT g{};
      std::memcpy(&g, &pSlots[i], sizeof g);
      for (U16 u16Item : g.sBody.u16Item) {
        if (u16Item < T_NAV_MAX_WAYPOINTS) {
          EXPECT_NE(pSlots[u16Item].u8Status, T_NAV_SLOT_FREE) << "group links the empty slot " << u16Item;
        } else if ((u16Item & 0xF800) == 0x8800) {
          const ROUTE& r = pRoutes[u16Item & 0x07FF];
          EXPECT_TRUE(r.nCount != 0 || r.u32DateTime != 0)
              << "group links the missing route " << (u16Item & 0x07FF);
        }
      }
    }
  }
};

TEST_F(StoreKill, OperationsStoppedAtEveryCall) {
  struct Case {
    const char* zWhat;
    void (*op)();
    U32 u32Gone;       // a waypoint slot the operation may remove
    U32 u32RouteGone;  // likewise a route slot
  };
  const Case cases[] = {
      {"waypoint add",
       [] {
         T_NAV_TWR_vSetWaypointBoundsForTest(20, 25, -1);
         WAYPOINT wp = waypoint(6, 40);
         (void)T_NAV_nAddWaypoint(&wp, FALSE);
       },
       99999, 99},
      {"waypoint save",
       [] {
         WAYPOINT wp = waypoint(6, 3);
         T_NAV_vSaveWaypoint(7, &wp, FALSE, FALSE);
       },
       7, 99},
      {"waypoint delete", [] { (void)T_NAV_bDeleteWaypoint(9, FALSE); }, 9, 99},
      {"route add",
       [] {
         ROUTE r{2, FALSE, FALSE, 200, "NEW", {1, 2}};
         (void)T_NAV_nAddRoute(&r);
       },
       99999, 99},
      {"route save",
       [] {
         ROUTE r{1, FALSE, FALSE, 300, "SAVED", {8}};
         (void)T_NAV_bSaveRoute(0, &r, FALSE);
       },
       99999, 0},
      {"route delete", [] { (void)T_NAV_bDeleteRoute(0, FALSE); }, 99999, 0},
      // The route's shared waypoint gets a not-shared copy: the waypoint
      // separator is off so that the copy finds room.
      {"route move",
       [] {
         T_NAV_TWR_vSetWaypointBoundsForTest(20, 25, -1);
         (void)T_NAV_u16MoveRoute(49);
       },
       99999, 99},
      {"route pass",
       [] {
         T_NAV_TWR_vSetWaypointBoundsForTest(20, 25, -1);
         T_NAV_TWR_vStatisticRouteStore(FALSE);
       },
       4, 99},
      {"group slot fill",
       [] {
         GROUP_SLOT g{};
         g.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
         g.sBody.u16NextIndex = 0xFFFF;
         std::fill(std::begin(g.sBody.u16Item), std::end(g.sBody.u16Item), 0xFFFF);
         g.sBody.u16Item[0] = 12;
         (void)T_NAV_bSetGroupSlot(0xC000 | 2990, &g);
       },
       99999, 99},
      {"compacting add",
       [] {
         // The separator on the shared bound makes the add compact first.
         T_NAV_TWR_vSetWaypointBoundsForTest(20, 25, 20);
         WAYPOINT wp = waypoint(6, 41);
         wp.u8Status = T_NAV_SLOT_MOB;
         (void)T_NAV_nAddWaypoint(&wp, FALSE);
       },
       99999, 99},
  };
  auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  for (const Case& c : cases) {
    int n = 0;
    const int nFailuresBefore = failures();
    SUPPORT_KillFrom laid([this] { lay(); },
                          [&c] {
                            H_FILE_vSetOps(NAV_pStoppableFileOps());
                            c.op();
                          },
                          storeFolders());
    ASSERT_TRUE(laid.bPrepared()) << c.zWhat;
    for (;; ++n) {
      SCOPED_TRACE(testing::Message() << c.zWhat << " stopped at call " << n);
      const SUPPORT_KILL_END eEnd = laid.eRunStoppedAt(n);
      ASSERT_NE(eEnd, SUPPORT_KILL_END::FAILED);
      check(c.u32Gone, c.u32RouteGone);
      if (failures() > nFailuresBefore || eEnd == SUPPORT_KILL_END::FINISHED) break;
    }
    EXPECT_GE(n, 1) << c.zWhat;
  }
}

}  // namespace test_kill
