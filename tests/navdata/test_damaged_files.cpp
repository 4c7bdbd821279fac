// Damaged entries in the store's folders: each gives a clear outcome at the
// start, keeps every good record and names the file in one trace line.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "nav/u_nav.h"
#include "navdata_fixture.h"

namespace test_damaged_files {

namespace {

// Builds a record for a used waypoint slot. Because wp{} zeroes every byte first, a name shorter
// than sName ends in zeros when strncpy copies it.
WAYPOINT waypoint(U32 u32Date, const char* zName) {
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u32DateTime = u32Date;
  std::strncpy(wp.sName, zName, sizeof wp.sName);
  return wp;
}

// A track of n points, each step 10 m east and 5 m north.
std::unique_ptr<TRACK> straightTrack(U32 n) {
  auto pTrack = NAV_pNewTrack();
  for (U32 k = 0; k < n; ++k) {
    // Point k lies at (10k, 5k), so the last of n points is at (10(n-1), 5(n-1)). The cut-track
    // tests check this position against the header.
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{static_cast<S32>(10 * k), static_cast<S32>(5 * k)}, 0, FALSE);
  }
  return pTrack;
}

// Counts the trace lines that name the path.
int linesNaming(const std::string& sTrace, const std::string& sPath) {
  int n = 0;
  // After each hit the search jumps to the end of that line, so a line that names the path twice
  // counts once. For "a /p x /p\nb /p" the result is 2.
  for (size_t i = sTrace.find(sPath); i != std::string::npos; i = sTrace.find(sPath, i + 1)) {
    ++n;
    i = sTrace.find('\n', i);
    // There is no newline after the last hit, so nothing more on that line can be counted.
    if (i == std::string::npos) break;
  }
  return n;
}

class NavDamaged : public NavData {
 protected:
  // Whatever the fresh scan prints to stdout comes back as the trace that the tests search for the
  // damaged path.
  std::string scanWithTrace() {
    testing::internal::CaptureStdout();
    scanAfresh();
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(NavDamaged, AHeaderNamingAnotherSlotIsSetAsideAndThatSlotKeepsItsOwn) {
  const WAYPOINT own = waypoint(5, "MINE");
  const WAYPOINT other = waypoint(6, "OTHER");
  T_NAV_NVRAM_vSaveWaypoint(&own, 5, FALSE);
  // After this save, the file of slot 6 holds a header for slot 6 and the name "OTHER".
  T_NAV_NVRAM_vSaveWaypoint(&other, 6, FALSE);
  // The file of slot 6 renamed as slot 9's: its header still says 6.
  std::filesystem::rename(hostPath("/usr/varnoth/wpts/6"), hostPath("/usr/varnoth/wpts/9"));
  // Slot 6 gets a new file, so the scan meets a real slot 6 file as well as a "9" file whose
  // header claims slot 6.
  T_NAV_NVRAM_vSaveWaypoint(&own, 6, FALSE);
  const std::string sTrace = scanWithTrace();
  EXPECT_STREQ(T_NAV_pGetWaypoint(6)->sName, "MINE");
  // The record in file "9" names another slot, so it fills neither slot 9 nor slot 6.
  EXPECT_EQ(T_NAV_pGetWaypoint(9)->u8Status, T_NAV_SLOT_FREE);
  EXPECT_FALSE(exists("/usr/varnoth/wpts/9"));
  EXPECT_TRUE(exists("/usr/varnoth/wpts/9.bad"));
  EXPECT_EQ(linesNaming(sTrace, "/usr/varnoth/wpts/9"), 1) << sTrace;
  // The file set aside is no item: a second start leaves it and says nothing.
  EXPECT_EQ(scanWithTrace(), "");
  EXPECT_TRUE(exists("/usr/varnoth/wpts/9.bad"));
}

TEST_F(NavDamaged, NamesTheStoreDoesNotWriteAreLeftAlone) {
  const WAYPOINT wp = waypoint(5, "A");
  T_NAV_NVRAM_vSaveWaypoint(&wp, 5, FALSE);
  const BYTES ab = readFile("/usr/varnoth/wpts/5");
  // Each of these files holds a valid slot 5 record, but none has a name the store writes for a
  // slot. The scan skips them in silence rather than setting them aside.
  for (const char* zName : {"05", "5a", "12345", "x"}) {
    writeFile(std::string("/usr/varnoth/wpts/") + zName, ab);
  }
  const std::string sTrace = scanWithTrace();
  EXPECT_EQ(sTrace, "");
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    EXPECT_EQ(T_NAV_pGetWaypoint(i)->u8Status, i == 5 ? T_NAV_SLOT_WAYPOINT : T_NAV_SLOT_FREE) << i;
  }
  for (const char* zName : {"05", "5a", "12345", "x"}) {
    EXPECT_TRUE(exists(std::string("/usr/varnoth/wpts/") + zName)) << zName;
  }
}

TEST_F(NavDamaged, NoPlainFileInAnItemsPlaceIsSetAsideAndTheItemCanBeSavedAgain) {
  const WAYPOINT wp = waypoint(5, "A");
  T_NAV_NVRAM_vSaveWaypoint(&wp, 4, FALSE);
  // Each folder gets an entry that is not a plain file: a directory for a waypoint, a FIFO for a
  // route and a directory for a track.
  std::filesystem::create_directory(hostPath("/usr/varnoth/wpts/5"));
  ASSERT_EQ(mkfifo(hostPath("/usr/varnoth/routes/3").c_str(), 0600), 0);
  std::filesystem::create_directory(hostPath("/usr/varnoth/tracks/2"));
  const std::string sTrace = scanWithTrace();
  EXPECT_EQ(T_NAV_pGetWaypoint(4)->u8Status, T_NAV_SLOT_WAYPOINT) << "the good record stays";
  for (const char* zPath : {"/usr/varnoth/wpts/5", "/usr/varnoth/routes/3", "/usr/varnoth/tracks/2"}) {
    SCOPED_TRACE(zPath);
    EXPECT_EQ(linesNaming(sTrace, zPath), 1) << sTrace;
    EXPECT_TRUE(exists(std::string(zPath) + ".bad"));
  }
  // Clearing the last failure first means the check below sees only the outcome of this one save.
  T_NAV_NVRAM_vClearSaveFailure();
  T_NAV_NVRAM_vSaveWaypoint(&wp, 5, FALSE);
  EXPECT_EQ(T_NAV_NVRAM_eLastSaveFailure(), NAV_SAVE_OK);
  // A plain file now stands where the directory was set aside.
  EXPECT_EQ(readFile("/usr/varnoth/wpts/5").size(), 36u);
  TRACK* pBody = T_NAV_NVRAM_pLoadTrack(2);
  // The track slot whose directory was set aside now has no file, so loading it gives an empty
  // body.
  EXPECT_EQ(pBody->sHeader.u16Count, 0);
  T_NAV_NVRAM_vReleaseTrack();
}

TEST_F(NavDamaged, AFolderThatIsAFileIsSetAsideAtInit) {
  T_NAV_NVRAM_vRemoveDir(T_NAV_NVRAM_ROUTES_DIR);
  // A plain file now sits where the routes folder belongs.
  writeFile(T_NAV_NVRAM_ROUTES_DIR, BYTES{1, 2, 3});
  testing::internal::CaptureStdout();
  T_NAV_NVRAM_vInit();
  const std::string sTrace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesNaming(sTrace, T_NAV_NVRAM_ROUTES_DIR), 1) << sTrace;
  // The file is renamed, not deleted, so its three bytes survive under ".bad". Init then makes the
  // folder again, which is why the route save below works.
  EXPECT_EQ(readFile(std::string(T_NAV_NVRAM_ROUTES_DIR) + ".bad"), (BYTES{1, 2, 3}));
  ROUTE r{};
  r.nCount = 1;
  r.u32DateTime = 7;
  T_NAV_NVRAM_vSaveRoute(&r, 2, FALSE);
  EXPECT_TRUE(exists("/usr/varnoth/routes/2"));
}

TEST_F(NavDamaged, ACutTrackKeepsItsWholePoints) {
  auto pTrack = straightTrack(100);
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), 3, FALSE);
  const BYTES abWhole = readFile("/usr/varnoth/tracks/3");
  ASSERT_EQ(abWhole.size(), 131080u);
  struct Case {
    const char* zWhat;
    size_t nBytes;    // what is left of the file
    U16 u16Expected;  // points kept
  };
  // Step k (into point k) lies at byte 8 + 60 + 6 (k - 1).
  const Case cases[] = {
      {"only the last byte lost", 131079, 100},
      {"cut after step 40", 8 + 60 + 6 * 40, 41},
      {"cut inside step 40", 8 + 60 + 6 * 40 - 1, 40},
      {"header alone", 8 + 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Every case starts from a copy of the whole file, so no case depends on what the repair in
    // the case before it wrote.
    writeFile("/usr/varnoth/tracks/3", BYTES(abWhole.begin(), abWhole.begin() + static_cast<long>(c.nBytes)));
    const std::string sTrace = scanWithTrace();
    EXPECT_EQ(linesNaming(sTrace, "/usr/varnoth/tracks/3"), 1) << sTrace;
    const TRACK_HEADER& h = *T_NAV_pGetTrackHeader(3);
    EXPECT_EQ(h.u16Count, c.u16Expected);
    const S32 nLast = c.u16Expected - 1;
    EXPECT_EQ(h.ptLast.x, 10 * nLast);
    EXPECT_EQ(h.ptLast.y, 5 * nLast);
    // Points only move up and right, so the upper-right x equals the x of the last point that was
    // kept.
    EXPECT_EQ(h.ptUpperRight.x, 10 * nLast);
    // The file is whole again and loads the same points.
    EXPECT_EQ(readFile("/usr/varnoth/tracks/3").size(), 131080u);
    TRACK* pBody = T_NAV_NVRAM_pLoadTrack(3);
    EXPECT_EQ(pBody->sHeader.u16Count, c.u16Expected);
    T_NAV_NVRAM_vReleaseTrack();
  }
}

TEST_F(NavDamaged, ACutTrackBodyLoadsItsWholePointsEvenWhenNotRepaired) {
  auto pTrack = straightTrack(30);
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), 4, FALSE);
  BYTES ab = readFile("/usr/varnoth/tracks/4");
  // The file keeps 8 + 60 + 60 + 3 = 131 bytes: the first point, ten whole steps and three bytes
  // of step 11. The load keeps 11 points, the last at x = 10 × 10 = 100.
  ab.resize(8 + 60 + 6 * 10 + 3);
  writeFile("/usr/varnoth/tracks/4", ab);
  TRACK* pBody = T_NAV_NVRAM_pLoadTrack(4);
  EXPECT_EQ(pBody->sHeader.u16Count, 11);
  EXPECT_EQ(pBody->sHeader.ptLast.x, 100);
  T_NAV_NVRAM_vReleaseTrack();
}

TEST_F(NavDamaged, ADirectoryAsTheTrackLogIsSetAsideAndTheLogStartsAgain) {
  std::filesystem::create_directories(hostPath(T_NAV_NVRAM_TRACK2) + "/inner");
  auto pTrack = NAV_pNewTrack();
  testing::internal::CaptureStdout();
  T_NAV_NVRAM_vScanCurrentTrack(pTrack.get());
  const std::string sTrace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pTrack->sHeader.u16Count, 0);
  EXPECT_EQ(linesNaming(sTrace, T_NAV_NVRAM_TRACK2), 1) << sTrace;
  // The whole directory is set aside together with its contents, so "inner" moves under the ".bad"
  // name.
  EXPECT_TRUE(std::filesystem::is_directory(hostPath(T_NAV_NVRAM_TRACK2) + ".bad/inner"));
  // The log works again: two points appended come back.
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{0, 0}, 0, FALSE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack.get(), 0, 0xFFFF, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{30, 40}, 0, FALSE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack.get(), 0, 0, FALSE);
  auto pBack = NAV_pNewTrack();
  T_NAV_NVRAM_vForget();
  // Scanning into a fresh track shows that both appended points reached the log file.
  T_NAV_NVRAM_vScanCurrentTrack(pBack.get());
  EXPECT_EQ(pBack->sHeader.u16Count, 2);
  EXPECT_EQ(pBack->sHeader.ptLast.x, 30);
}

TEST_F(NavDamaged, ATrackLogLongerThanTheLogGrowsIsReadToItsBound) {
  BYTES ab(10, 0);
  // The file is 10 + 240,000 bytes, longer than the log would ever grow by appending.
  ab.resize(10 + 6 * 40000, 0);  // a base at 0,0 and 40,000 zero steps
  writeFile(T_NAV_NVRAM_TRACK2, ab);
  auto pTrack = NAV_pNewTrack();
  testing::internal::CaptureStdout();
  T_NAV_NVRAM_vScanCurrentTrack(pTrack.get());
  const std::string sTrace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesNaming(sTrace, T_NAV_NVRAM_TRACK2), 1) << sTrace;
  // The scan cuts the log down to no more than the rollover length plus 28 bytes. It names the
  // file once in the trace.
  EXPECT_LE(readFile(T_NAV_NVRAM_TRACK2).size(), static_cast<size_t>(T_NAV_NVRAM_LOG_ROLLOVER + 28));
}

}  // namespace test_damaged_files
