// Item files: the point-of-sale rule, the scan's clean-up, whole-file
// writes and the file layer's failures.
#include <fcntl.h>
#include <cstring>
#include <vector>

#include "navdata_fixture.h"

namespace test_item_files {

namespace {

// Builds an in-use waypoint slot named "A" whose date is the only thing the tests vary. Later
// checks tell saves apart by it: the whole-file test reads byte 12, which is 8 header bytes plus
// 4, as the date's low byte.
WAYPOINT waypoint(U32 u32Date) {
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u32DateTime = u32Date;
  std::strcpy(wp.sName, "A");
  return wp;
}

// Builds the 8-byte item-file header: the first word in four little-endian bytes, the type byte, a
// fixed byte 3, then the index little-endian. For example, index 3000 (0x0BB8) ends the header
// with 0xB8, 0x0B.
BYTES header(U8 u8Type, U16 u16Index, U32 u32Magic = T_NAV_NVRAM_FS_VERSION) {
  return BYTES{static_cast<U8>(u32Magic),
               static_cast<U8>(u32Magic >> 8),
               static_cast<U8>(u32Magic >> 16),
               static_cast<U8>(u32Magic >> 24),
               u8Type,
               3,
               static_cast<U8>(u16Index),
               static_cast<U8>(u16Index >> 8)};
}

// Builds a file of header plus nRecord bytes, 8 + nRecord in all. For example, itemFile(2, 5, 28)
// is 36 bytes, the size the kill tests expect of every waypoint file.
BYTES itemFile(U8 u8Type, U16 u16Index, size_t nRecord, U8 u8Fill = 0,
               U32 u32Magic = T_NAV_NVRAM_FS_VERSION) {
  const BYTES head = header(u8Type, u16Index, u32Magic);
  // The vector is filled with u8Fill first, and the header then overwrites its first 8 bytes, so
  // only the record carries the fill.
  BYTES ab(head.size() + nRecord, u8Fill);
  std::copy(head.begin(), head.end(), ab.begin());
  return ab;
}

TEST_F(NavData, PointOfSaleAndMissingStateTouchNoFile) {
  const WAYPOINT wp = waypoint(1);
  const ROUTE rt{1, 0, 0, 1, {}, {}};
  // Creates waypoint 3 and route 3, so the deletes below have files to remove.
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
  T_NAV_NVRAM_vSaveRoute(&rt, 3, FALSE);
  struct Case {
    const char* zWhat;
    bool bState;
    U32 u32State;
    BOOLEAN bOverride;
    bool bTouches;
  };
  const Case cases[] = {
      {"point of sale", true, STATE_POINT_OF_SALE, FALSE, false},
      {"point of sale, overridden", true, STATE_POINT_OF_SALE, TRUE, true},
      {"no state", false, 0, FALSE, false},
      {"no state, overridden", false, 0, TRUE, true},
      {"simulation", true, STATE_SIMULATION, FALSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Each case starts in normal run and re-saves both items, because an earlier case may have
    // deleted them.
    setState(STATE_NORMAL_RUN);
    T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
    T_NAV_NVRAM_vSaveRoute(&rt, 3, FALSE);
    // Either switches to the case's state or removes the state entirely, which is the "no state"
    // row.
    c.bState ? setState(c.u32State) : dropState();
    const WAYPOINT wp2 = waypoint(2);
    T_NAV_NVRAM_vSaveWaypoint(&wp2, 4, c.bOverride);
    EXPECT_EQ(exists("/usr/varnoth/wpts/4"), c.bTouches);
    T_NAV_NVRAM_vDeleteWaypoint(3, c.bOverride);
    T_NAV_NVRAM_vDeleteRoute(3, c.bOverride);
    // The delete took effect exactly when the case says the file layer is touched.
    EXPECT_EQ(exists("/usr/varnoth/wpts/3"), !c.bTouches);
    EXPECT_EQ(exists("/usr/varnoth/routes/3"), !c.bTouches);
    // Back in normal run, waypoint 4 is deleted with override so the next case's existence check
    // starts with no file.
    setState(STATE_NORMAL_RUN);
    T_NAV_NVRAM_vDeleteWaypoint(4, TRUE);
  }
}

// A track file's count moves when that file is written or deleted, or
// when a scan or removal may have touched any track file; not when another
// track or a waypoint is written. The count of all item files moves each
// time.
TEST_F(NavData, TrackFileCountsMoveWithTheirOwnFile) {
  // One track object is shared by every case; only the index passed to the save or delete changes.
  auto pTrack = NAV_pNewTrack();
  const WAYPOINT wp = waypoint(1);
  struct Case {
    const char* zWhat;
    void (*pfnChange)(TRACK*, const WAYPOINT*);
    bool bThree, bFour;  // the counts of tracks 3 and 4 move
  };
  const Case cases[] = {
      {"track 3 written", [](TRACK* p, const WAYPOINT*) { T_NAV_NVRAM_vSaveTrack(p, 3, TRUE); }, true, false},
      {"track 4 written", [](TRACK* p, const WAYPOINT*) { T_NAV_NVRAM_vSaveTrack(p, 4, TRUE); }, false, true},
      {"waypoint 3 written", [](TRACK*, const WAYPOINT* w) { T_NAV_NVRAM_vSaveWaypoint(w, 3, TRUE); }, false,
       false},
      {"track 3 deleted", [](TRACK*, const WAYPOINT*) { T_NAV_NVRAM_vDeleteTrack(3, TRUE); }, true, false},
      {"folders scanned",
       [](TRACK*, const WAYPOINT*) {
         // The scan fills caller arrays, so each is sized to its full slot limit.
         std::vector<TRACK_HEADER> headers(T_NAV_MAX_TRACKS);
         std::vector<WAYPOINT> waypoints(T_NAV_MAX_WAYPOINTS);
         std::vector<ROUTE> routes(T_NAV_MAX_ROUTES);
         S32 nUsed = 0;
         T_NAV_NVRAM_vScan(headers.data(), waypoints.data(), &nUsed, routes.data());
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The counts are read just before the change, so each case compares against its own starting
    // values rather than a fixed number.
    const U32 u32All = T_NAV_NVRAM_u32ItemFilesRevision();
    const U32 u32Three = T_NAV_NVRAM_u32TrackFileRevision(3), u32Four = T_NAV_NVRAM_u32TrackFileRevision(4);
    c.pfnChange(pTrack.get(), &wp);
    // Any change at all moves the all-item-files count, including a waypoint write.
    EXPECT_NE(T_NAV_NVRAM_u32ItemFilesRevision(), u32All);
    EXPECT_EQ(T_NAV_NVRAM_u32TrackFileRevision(3) != u32Three, c.bThree);
    EXPECT_EQ(T_NAV_NVRAM_u32TrackFileRevision(4) != u32Four, c.bFour);
  }
}

TEST_F(NavData, IndexesBeyondTheLimitsWriteNothing) {
  const WAYPOINT wp = waypoint(1);
  const ROUTE rt{};
  auto pTrack = NAV_pNewTrack();
  // 3000 is past the waypoint slots, and 50 past the route and track slots; none of these saves
  // may create a file.
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3000, TRUE);
  T_NAV_NVRAM_vSaveRoute(&rt, 50, TRUE);
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), 50, TRUE);
  EXPECT_TRUE(folder(T_NAV_NVRAM_WPTS_DIR).empty());
  EXPECT_TRUE(folder(T_NAV_NVRAM_ROUTES_DIR).empty());
  EXPECT_TRUE(folder(T_NAV_NVRAM_TRACKS_DIR).empty());
}

TEST_F(NavData, ScanRemovesWhatCannotBeAnItemAndLeavesOtherTypes) {
  struct Case {
    const char* zPath;
    BYTES abFile;
    bool bStays;
  };
  // Record sizes decide the outcome: 28 bytes for a waypoint, 128 for a route, 131072 for a track.
  // One byte fewer, a wrong first word, an index past the limits or a ".tmp" name is removed. An
  // unknown type, or a route type inside the waypoint folder, is left in place.
  const Case cases[] = {
      {"/usr/varnoth/wpts/5", itemFile(2, 5, 28, 0x01), true},
      {"/usr/varnoth/wpts/6", itemFile(2, 6, 28, 0, 0x00024211), false},  // bad first word
      {"/usr/varnoth/wpts/7", itemFile(2, 3000, 28), false},              // index beyond the slots
      {"/usr/varnoth/wpts/8", itemFile(2, 8, 27), false},                 // record cut short
      {"/usr/varnoth/wpts/9", BYTES{0x10, 0x42}, false},                  // header cut short
      {"/usr/varnoth/wpts/10.tmp", itemFile(2, 10, 28), false},           // a stopped save
      {"/usr/varnoth/wpts/note", itemFile(9, 1, 4), true},                // another type
      {"/usr/varnoth/wpts/11", itemFile(3, 11, 2), true},                 // a route's type here
      {"/usr/varnoth/routes/60", itemFile(3, 60, 128), false},
      {"/usr/varnoth/routes/x", itemFile(9, 60, 128), true},
      {"/usr/varnoth/routes/4", itemFile(3, 4, 127), false},
      {"/usr/varnoth/tracks/1", itemFile(1, 1, 131071), false},
      {"/usr/varnoth/tracks/2", itemFile(1, 2, 131072, 0x01), true},
      {"/usr/varnoth/tracks/3", itemFile(1, 50, 131072), false},
  };
  for (const Case& c : cases) {
    writeFile(c.zPath, c.abFile);
  }
  scanAfresh();
  for (const Case& c : cases) {
    EXPECT_EQ(exists(c.zPath), c.bStays) << c.zPath;
  }
  // The 0x01 fill puts status 1 in slot 5. Slot 11's file stays on disk but is not loaded, so its
  // status is 0.
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Status, 1);
  EXPECT_EQ(T_NAV_pGetWaypoint(11)->u8Status, 0);
  // Two 0x01 fill bytes read as a 16-bit count give 0x0101.
  EXPECT_EQ(T_NAV_pGetTrackHeader(2)->u16Count, 0x0101);
}

TEST_F(NavData, ScanRaisesTheCountOfSlotsUsed) {
  const WAYPOINT wp = waypoint(1);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 41, FALSE);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 12, FALSE);
  // Clears the in-memory tables so the scan rebuilds them from the two files alone.
  T_NAV_TWR_vResetForTest();
  S32 nUsed = 20;
  T_NAV_NVRAM_vScan(T_NAV_TWR_pTrackHeaderArray(), T_NAV_TWR_pWaypointArray(), &nUsed,
                    T_NAV_TWR_pRouteArray());
  // The count becomes one past the highest slot found, 41 + 1 = 42, above the starting 20.
  EXPECT_EQ(nUsed, 42);
}

TEST_F(NavData, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
  WAYPOINT wp = waypoint(1);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
  wp.u32DateTime = 2;
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
  const auto files = folder(T_NAV_NVRAM_WPTS_DIR);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "3");
  // Exactly one file, named "3", holds the second save's date.
  EXPECT_EQ(files[0].second.at(12), 2);
}

// The file layer refuses chosen calls.
int s_nFailOpenForWrite = 0;
// A negative value passes writes through whole; a value of zero or more caps the byte count of
// each write.
long s_nShortWrite = -1;
// Only opens that include O_WRONLY are refused while the flag is set, failing with ENOSPC; every
// other call goes to the system operations.
int refusingOpen(const char* zPath, int nFlags, unsigned uMode) {
  if ((nFlags & O_WRONLY) != 0 && s_nFailOpenForWrite != 0) {
    errno = ENOSPC;
    return -1;
  }
  return H_FILE_pSystemOps()->pfnOpen(zPath, nFlags, uMode);
}
long shortWrite(int fd, const void* p, unsigned long n) {
  // With a cap of 20, a 36-byte write puts only 20 bytes.
  const unsigned long nPut = s_nShortWrite >= 0 ? std::min<unsigned long>(n, s_nShortWrite) : n;
  return H_FILE_pSystemOps()->pfnWrite(fd, p, nPut);
}

TEST_F(NavData, AFailedSaveKeepsTheOldFileAndNamesTheItem) {
  WAYPOINT wp = waypoint(1);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
  const BYTES abOld = readFile("/usr/varnoth/wpts/3");
  // Copies the system operations and swaps in the two wrappers, which forward to the originals.
  H_FILE_OPS ops = *H_FILE_pSystemOps();
  ops.pfnOpen = refusingOpen;
  ops.pfnWrite = shortWrite;
  H_FILE_vSetOps(&ops);
  wp.u32DateTime = 2;
  // Case 0 fails the open for writing; case 1 lets it open but cuts each write to 20 bytes.
  for (int nCase = 0; nCase < 2; ++nCase) {
    s_nFailOpenForWrite = nCase == 0;
    s_nShortWrite = nCase == 1 ? 20 : -1;
    // Stdout is captured so the trace can be checked for the item's path.
    testing::internal::CaptureStdout();
    T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
    const std::string sTrace = testing::internal::GetCapturedStdout();
    EXPECT_NE(sTrace.find("/usr/varnoth/wpts/3"), std::string::npos) << sTrace;
    EXPECT_EQ(readFile("/usr/varnoth/wpts/3"), abOld);
    EXPECT_FALSE(exists("/usr/varnoth/wpts/3.tmp"));
  }
}

TEST_F(NavData, TrackBodyLoadGivesTheEmptyTrackForNoWholeBody) {
  TRACK* pBody = T_NAV_TWR_pStaticTrack();
  struct Case {
    const char* zWhat;
    BYTES abFile;  // empty: no file
  };
  // A full-size track 7 file of zeros is then edited in its record. Record bytes 2–3, set to 0x4B
  // and 0x55, form 0x554B, the ring index 21835 named in the comment.
  BYTES abBadRing = itemFile(1, 7, 131072, 0);
  abBadRing[8 + 2] = 0x4B;  // first ring index 21835
  abBadRing[8 + 3] = 0x55;
  abBadRing[8] = 2;
  const Case cases[] = {
      {"no file", BYTES{}},
      {"header cut short", itemFile(1, 7, 59, 0x01)},
      {"ring index outside the ring", abBadRing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // A body loaded before stays in the buffer, under the old header.
    pBody->sHeader.u16Count = 9;
    pBody->sHeader.u16FirstDelta = 4;
    // Removes any file left by the previous case, so the "no file" case really has none.
    std::remove(hostPath("/usr/varnoth/tracks/7").c_str());
    if (!c.abFile.empty()) {
      writeFile("/usr/varnoth/tracks/7", c.abFile);
    }
    TRACK* pLoaded = T_NAV_NVRAM_pLoadTrack(7);
    // The load returns the one static body buffer, reset to an empty header.
    EXPECT_EQ(pLoaded, pBody);
    EXPECT_EQ(pLoaded->sHeader.u16Count, 0);
    EXPECT_EQ(pLoaded->sHeader.u16FirstDelta, 0);
    // The body is released before the next case loads it again.
    T_NAV_NVRAM_vReleaseTrack();
  }
}

TEST_F(NavData, EraseAndInitStartTheFoldersAgain) {
  const WAYPOINT wp = waypoint(1);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 3, FALSE);
  writeFile("/usr/varnoth/cr_track/track.2", BYTES(10, 0));
  // Erase removes all four folders, the current-track folder included, and sets the current track
  // offset to 0.
  T_NAV_NVRAM_vErase();
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    EXPECT_FALSE(exists(zDir)) << zDir;
  }
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 0);
  // Init creates all four folders again.
  T_NAV_NVRAM_vInit();
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    EXPECT_TRUE(exists(zDir)) << zDir;
  }
}

}  // namespace

}  // namespace test_item_files
