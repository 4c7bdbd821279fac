// The store's start-up, the walk over visible tracks and the wipe of all
// navigation data.
#include <algorithm>

#include "core/h_database.h"
#include "groups_fixture.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"

namespace test_store_start {

namespace {

// Adds one helper to the group fixture: a track with exactly two points, each at depth 0.
class NavStart : public NavGroups {
 protected:
  // Returns the track slot that T_NAV_nAddTrack hands out. Tests turn it into a group link by
  // OR-ing in 0x8000 and the unit ID.
  static U16 addTrack(POINT ptFrom, POINT ptTo, U32 u32Date) {
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), ptFrom, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), ptTo, 0, FALSE);
    return T_NAV_nAddTrack(pTrack.get(), u32Date, "T", FALSE);
  }
};

}  // namespace

TEST_F(NavStart, StartUpOfEmptyFolders) {
  // The counter is set above its cap before the start, so the last check can see it clamped to
  // 99999.
  H_DATABASE_bUpdateValueS32(DBID_SWID, 150000, P_NORMAL);
  T_NAV_vInitTracksWaypointsRoutes();
  // 0xC000 names header slot 0. In the same way, 0xC005 names header slot 5 in the stream tests.
  EXPECT_EQ(root(), 0xC000);
  // The root's header and its two bodies are all the store holds.
  EXPECT_EQ(T_NAV_TWR_s32MaxUsedWaypointIndex(), 2);
  std::vector<std::string> names;
  for (const auto& [sName, ab] : folder(T_NAV_NVRAM_WPTS_DIR)) names.push_back(sName);
  // File names are slot numbers: the header and shared body at the bottom, the not-shared body in
  // slot 2999. The folder lists them in string order.
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2999"}));
  EXPECT_TRUE(folder(T_NAV_NVRAM_ROUTES_DIR).empty());
  EXPECT_TRUE(folder(T_NAV_NVRAM_TRACKS_DIR).empty());
  S32 s32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchS32(DBID_SWID, &s32, nullptr, nullptr));
  EXPECT_EQ(s32, 99999) << "the counter is capped";
}

TEST_F(NavStart, StartUpLoadsWhatWasSaved) {
  T_NAV_vInitTracksWaypointsRoutes();
  const U16 w = addWaypoint(100, false, "WP012");
  const U16 r = addRoute(50, {w});
  const U16 t = addTrack(POINT{0, 0}, POINT{50, 50}, 77);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
  ASSERT_TRUE(
      T_NAV_GROUP_DATA_bAddLink(root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | t)));
  // A new process: the arrays still hold what the last one had.
  T_NAV_GROUP_DATA_vResetForTest();
  // Slot 40 is written only in memory and has no file, so the start must clear it rather than
  // trust the array.
  T_NAV_TWR_pWaypointArray()[40] = waypoint(5, false, "stale");
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[40].u8Status, T_NAV_SLOT_FREE);
  EXPECT_EQ(T_NAV_TWR_pWaypointArray()[w].u32DateTime, 100u);
  // Route handles can carry bits above the low 11. Masking with 0x7FF gives the array index.
  EXPECT_EQ(T_NAV_TWR_pRouteArray()[r & 0x7FF].nCount, 1u);
  EXPECT_EQ(T_NAV_pGetTrackHeader(t)->u16Count, 2);
  // The start rebuilds the hash table from the loaded slots, so each entry must match a fresh hash
  // of its waypoint.
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[w], T_NAV_TWR_u16HashWaypoint(&T_NAV_TWR_pWaypointArray()[w]));
  S32 s32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchS32(DBID_SWID, &s32, nullptr, nullptr));
  EXPECT_EQ(s32, 12);
}

TEST_F(NavStart, VisibleTracks) {
  T_NAV_vInitTracksWaypointsRoutes();
  // Puts the next track just west of the largest Mercator x. A centre near the western edge can
  // reach it only if the distance wraps across the date line.
  const S32 kEast = T_NAV_MERCATOR_MAX_X - 100;
  const U16 near = addTrack(POINT{1000, 1000}, POINT{1200, 1300}, 1);
  const U16 hidden = addTrack(POINT{1000, 1000}, POINT{1200, 1300}, 2);
  const U16 far = addTrack(POINT{900000, 1000}, POINT{900100, 1300}, 3);
  const U16 across = addTrack(POINT{kEast - 50, 0}, POINT{kEast, 10}, 4);
  // Shares its box with the near track, so only the visibility setting can keep it out of the near
  // case.
  T_NAV_vSetTrackVisibility(hidden, FALSE);
  struct Case {
    const char* zWhat;
    POINT ptCentre;
    S32 nLimit;
    std::vector<U16> aExpected;
  };
  // Each case scans all track headers from the start and compares every hit, in slot order, with
  // the expected list.
  const Case cases[] = {
      {"near", POINT{5000, 5000}, 4500, {near}},
      {"far east", POINT{900050, 0}, 2000, {far}},
      {"across the date line", POINT{-T_NAV_MERCATOR_MAX_X + 100, 0}, 1000, {across}},
      {"nowhere", POINT{0, 5000000}, 10, {}},
      // A free header's box is the origin: it is not skipped.
      {"at the origin", POINT{0, 0}, 10,
       [] {
         std::vector<U16> v;
         // Slots 0 to 3 hold the four added tracks. Every header from 4 to 49 is free, its box
         // lies at the origin, and so it falls within 10 of (0, 0).
         for (U16 i = 4; i < 50; ++i) v.push_back(i);
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    std::vector<U16> found;
    S32 n = -1;
    TRACK_HEADER* pHeader = nullptr;
    // Each call moves n past the last hit to the next match and sets pHeader to it. It returns
    // false once the slots run out.
    while (T_NAV_bScanVisibleTracks(&c.ptCentre, c.nLimit, &n, &pHeader)) {
      found.push_back(static_cast<U16>(n));
      EXPECT_EQ(pHeader, T_NAV_pGetTrackHeader(static_cast<U32>(n)));
    }
    // After a failed scan n rests on the last header slot, whatever the number of hits.
    EXPECT_EQ(n, 49);
    EXPECT_EQ(found, c.aExpected);
  }
  // Without a visibility entry a track counts as visible.
  H_DATABASE_vDeleteEntry(DBID_SNTV);
  S32 n = -1;
  TRACK_HEADER* pHeader = nullptr;
  const POINT ptNear{5000, 5000};
  // Successive calls continue from n, so the second call finds the next visible track, not the
  // first one again.
  ASSERT_TRUE(T_NAV_bScanVisibleTracks(&ptNear, 4500, &n, &pHeader));
  EXPECT_EQ(n, near);
  ASSERT_TRUE(T_NAV_bScanVisibleTracks(&ptNear, 4500, &n, &pHeader));
  EXPECT_EQ(n, hidden);
}

TEST_F(NavStart, WipeLeavesAFreshRoot) {
  struct Case {
    const char* zWhat;
    bool bWaypoints;
  };
  const Case cases[] = {{"with waypoints", true}, {"with a route and a track only", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Each case resets the group data and starts again, so the first case's root and slots cannot
    // leak into the second.
    T_NAV_GROUP_DATA_vResetForTest();
    T_NAV_vInitTracksWaypointsRoutes();
    const U16 g = newGroup(7);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
    U16 w = 0xFFFF;
    if (c.bWaypoints) {
      w = addWaypoint(100);
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, w));
      // Both entries name the waypoint. The wipe makes one cursor-waypoint call and one
      // remove-target call only in this case.
      H_DATABASE_bUpdateValueU32(DBID_ICWP, w, P_NORMAL);
      H_DATABASE_bUpdateValueU32(DBID_ITWP, w, P_NORMAL);
    }
    const U16 r = addRoute(50, {});
    ASSERT_NE(r, 0xFFFF);
    (void)addTrack(POINT{0, 0}, POINT{5, 5}, 9);
    // A current-track log file that the wipe is expected to delete.
    writeFile(T_NAV_NVRAM_TRACK1, BYTES(20, 1));
    // Clears the counters, so the checks below count only the wipe's calls.
    T_NAV_vClearStoreCalls();
    const U32 u32Refreshes = T_NAV_GROUP_u32RefreshesForTest();

    // The wipe leaves one new empty root in slot 0, and that root also becomes the default group.
    T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
    EXPECT_EQ(root(), 0xC000);
    EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), 0xC000);
    EXPECT_TRUE(links(root()).empty());
    std::vector<std::string> names;
    for (const auto& [sName, ab] : folder(T_NAV_NVRAM_WPTS_DIR)) names.push_back(sName);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2999"}));
    EXPECT_TRUE(folder(T_NAV_NVRAM_ROUTES_DIR).empty());
    EXPECT_TRUE(folder(T_NAV_NVRAM_TRACKS_DIR).empty());
    EXPECT_FALSE(exists(T_NAV_NVRAM_TRACK1)) << "the current-track log goes too";
    // The route slot is emptied too, so its date reads zero.
    EXPECT_EQ(T_NAV_TWR_pRouteArray()[r & 0x7FF].u32DateTime, 0u);
    const T_NAV_STORE_CALLS calls = T_NAV_sGetStoreCalls();
    EXPECT_EQ(calls.u32CursorWaypoint, c.bWaypoints ? 1u : 0u);
    EXPECT_EQ(calls.u32RemoveTarget, c.bWaypoints ? 1u : 0u);
    // Unlike the two calls above, this call is made whether or not waypoints were present.
    EXPECT_EQ(calls.u32LastRouteMenu, 1u);
    EXPECT_EQ(T_NAV_GROUP_u32RefreshesForTest(), u32Refreshes) << "the manager keeps its state";
    // The next start finds the new root and nothing else.
    T_NAV_GROUP_DATA_vResetForTest();
    T_NAV_vInitTracksWaypointsRoutes();
    EXPECT_EQ(root(), 0xC000);
    EXPECT_EQ(links(root()).size(), 0u);
  }
}

// A stop between an item's save and the save of the group body that lists
// it leaves the item whole and in no group; a stop between a body's save
// and an item's removal leaves a link to nothing.
TEST_F(NavStart, AnItemInNoGroupGoesBackToTheDefaultGroupAndLinksToMissingItemsGo) {
  T_NAV_vInitTracksWaypointsRoutes();
  const U16 group = newGroup(9, false, "FISH");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), group));
  // Orphans found at the start go to the default group, which is the FISH group here, not the
  // root.
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(group));
  const U16 linked = addWaypoint(100, false, "IN");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(group, linked));
  const U16 gone = addWaypoint(101, false, "GONE");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(group, gone));
  const U16 goneTrack =
      static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | addTrack(POINT{0, 0}, POINT{9, 9}, 5));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(group, goneTrack));
  // Saved, never linked: what the start must give back.
  const U16 orphan = addWaypoint(102, false, "WP030");
  // The true argument makes this waypoint not shared, so it cannot join the default group's shared
  // part.
  const U16 orphanNotShared = addWaypoint(103, true, "LOCKED");
  // Used only by the route. It stays out of the group afterwards, since the expected links leave
  // it out.
  const U16 pointOnly = addWaypoint(104, false, "PT");
  const U16 route = addRoute(50, {pointOnly});
  const U16 track = addTrack(POINT{5, 5}, POINT{50, 50}, 6);
  // Deleting these files leaves the group linking to a waypoint and a track that no longer exist.
  // The start must drop both links.
  std::remove(hostPath("/usr/varnoth/wpts/" + std::to_string(gone)).c_str());
  // The low six bits of the track link give the track's slot, and so its file name.
  std::remove(hostPath("/usr/varnoth/tracks/" + std::to_string(goneTrack & 0x3F)).c_str());

  // Stdout is captured so the start's trace can be searched for the no-group message and printed
  // on failure.
  testing::internal::CaptureStdout();
  restart();
  const std::string sTrace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), group);
  const std::vector<U16> inGroup = links(group);
  const U16 ownTrack = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | track);
  // The two dangling links are gone. The unlinked route, orphan waypoint and track are appended
  // after the link that survived.
  EXPECT_EQ(inGroup, (std::vector<U16>{linked, route, orphan, ownTrack})) << sTrace;
  const std::vector<U16> inRoot = links(root());
  EXPECT_NE(std::find(inRoot.begin(), inRoot.end(), orphanNotShared), inRoot.end())
      << "the default group holds no item of the other partition; the root does";
  for (U16 w : {linked, orphan, orphanNotShared, pointOnly}) {
    EXPECT_EQ(T_NAV_pGetWaypoint(w)->u8Status, T_NAV_SLOT_WAYPOINT) << w;
    EXPECT_TRUE(exists("/usr/varnoth/wpts/" + std::to_string(w))) << w;
  }
  EXPECT_NE(sTrace.find("waypoint " + std::to_string(orphan) + " was in no group"), std::string::npos)
      << sTrace;
  // The start after leaves everything where it is.
  const auto before = items();
  restart();
  EXPECT_EQ(items(), before);
  EXPECT_EQ(links(group), inGroup);
}

}  // namespace test_store_start
