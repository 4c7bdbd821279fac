#include "core/linux_fs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/threads_check.h"

namespace test_fsutil {

SUPPORT_TESTS_START_THREADS();

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- a sync thread driven by the test ------------------------------------
// The thread's sleeps block until the test lets them end, and its syncs are
// counted, so the order of events is checked without waiting real seconds.

struct SyncProbe {
  std::mutex mutex;
  std::condition_variable cond;
  int nSyncs = 0;
  std::vector<U32> sleeps;  // every sleep begun, in seconds
  int nGranted = 0;         // sleeps allowed to end
};

// Never destroyed: the sync thread still waits on it while the process ends.
SyncProbe& s_probe = *new SyncProbe;

void probeSync() {
  std::lock_guard<std::mutex> lock(s_probe.mutex);
  ++s_probe.nSyncs;
  s_probe.cond.notify_all();
}

void probeSleep(U32 u32Seconds) {
  std::unique_lock<std::mutex> lock(s_probe.mutex);
  s_probe.sleeps.push_back(u32Seconds);
  const int nMine = static_cast<int>(s_probe.sleeps.size());
  s_probe.cond.notify_all();
  s_probe.cond.wait(lock, [&] { return s_probe.nGranted >= nMine; });
}

// Waits (at most 10 s) until the thread has begun its n-th sleep; returns
// that sleep's length.
U32 awaitSleep(int n) {
  std::unique_lock<std::mutex> lock(s_probe.mutex);
  EXPECT_TRUE(s_probe.cond.wait_for(lock, 10s, [&] { return static_cast<int>(s_probe.sleeps.size()) >= n; }))
      << "sleep " << n << " never began";
  return static_cast<int>(s_probe.sleeps.size()) >= n ? s_probe.sleeps[n - 1] : 0;
}

void grantSleep() {
  std::lock_guard<std::mutex> lock(s_probe.mutex);
  ++s_probe.nGranted;
  s_probe.cond.notify_all();
}

int syncs() {
  std::lock_guard<std::mutex> lock(s_probe.mutex);
  return s_probe.nSyncs;
}

std::string tempDir() {
  char zTemplate[] = "/tmp/sh_fsutil_XXXXXX";
  return mkdtemp(zTemplate);
}

TEST(DeferredSync, ManyClosesInOneSecondShareOneSync) {
  LS_sync_vSetHooks(probeSync, probeSleep);
  LS_sync_vInit();
  LS_sync_vInit();               // a second start does nothing
  ASSERT_EQ(awaitSleep(1), 1u);  // idle, looking every second

  std::string dir = tempDir();
  for (int i = 0; i < 10; ++i) {
    FILE* pFile = std::fopen((dir + "/f" + std::to_string(i)).c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    std::fputs("x", pFile);
    EXPECT_EQ(LS_fclose(pFile), 0);
  }
  EXPECT_EQ(syncs(), 0);  // closing never waits for the sync

  grantSleep();                  // the second ends: the requests are seen
  EXPECT_EQ(awaitSleep(2), 5u);  // synced, now pausing
  EXPECT_EQ(syncs(), 1);
  grantSleep();
  EXPECT_EQ(awaitSleep(3), 1u);  // nothing left to do: idle again
  EXPECT_EQ(syncs(), 1);
  fs::remove_all(dir);
}

TEST(DeferredSync, RequestDuringThePauseIsServedWhenItEnds) {
  LS_sync_vSetHooks(probeSync, probeSleep);
  LS_sync_vInit();
  ASSERT_EQ(awaitSleep(1), 1u);
  LS_sync();
  grantSleep();
  ASSERT_EQ(awaitSleep(2), 5u);
  ASSERT_EQ(syncs(), 1);

  // Asked two seconds into the pause: nothing happens until it ends...
  LS_sync();
  LS_sync();
  EXPECT_EQ(syncs(), 1);
  grantSleep();
  // ...and then the sync follows at once, without a further idle second.
  EXPECT_EQ(awaitSleep(3), 5u);
  EXPECT_EQ(syncs(), 2);
}

TEST(DeferredSync, ASwitchOffServesAPendingRequestAtOnce) {
  LS_sync_vSetHooks(probeSync, probeSleep);
  LS_sync_vFlushPending();
  EXPECT_EQ(syncs(), 0) << "nothing pending, nothing done";
  LS_sync();
  LS_sync_vFlushPending();
  EXPECT_EQ(syncs(), 1);
  LS_sync_vFlushPending();
  EXPECT_EQ(syncs(), 1) << "served once";
}

TEST(DeferredSync, RemoveSyncsBeforeReturning) {
  LS_sync_vSetHooks(probeSync, probeSleep);
  std::string dir = tempDir();
  std::ofstream(dir + "/gone") << "x";
  EXPECT_EQ(FS_Remove((dir + "/gone").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir + "/gone"));
  EXPECT_EQ(syncs(), 1);
  // A missing file is not reported; the sync still happens.
  EXPECT_EQ(FS_Remove((dir + "/gone").c_str()), 0);
  EXPECT_EQ(syncs(), 2);
  fs::remove_all(dir);
  LS_sync_vSetHooks(nullptr, nullptr);
}

// --- sizes, attributes, listings -----------------------------------------

TEST(FileUtilities, SizeEndOfFileAndAttributes) {
  std::string dir = tempDir();
  std::ofstream(dir + "/five") << "12345";
  FILE* pFile = std::fopen((dir + "/five").c_str(), "r");
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(std::fgetc(pFile), '1');
  EXPECT_EQ(FS_GetFileSize(pFile), 5u);
  EXPECT_EQ(std::ftell(pFile), 1);  // the position is kept
  EXPECT_EQ(LS_feof(pFile), 0);
  EXPECT_EQ(std::fgetc(pFile), '2');  // nothing was consumed
  std::fseek(pFile, 0, SEEK_END);
  EXPECT_EQ(LS_feof(pFile), 1);
  std::fclose(pFile);

  FILE* pPipe = popen("true", "r");
  ASSERT_NE(pPipe, nullptr);
  EXPECT_EQ(FS_GetFileSize(pPipe), 0xFFFFFFFFu);
  pclose(pPipe);

  EXPECT_EQ(FS_GetFileAttributes((dir + "/five").c_str()), 0);
  EXPECT_EQ(FS_GetFileAttributes(dir.c_str()), FS_ATTR_DIRECTORY);
  EXPECT_EQ(FS_GetFileAttributes((dir + "/missing").c_str()), FS_ATTR_UNKNOWN);
  fs::remove_all(dir);
}

std::map<std::string, std::pair<U32, U8>> listing(const char* zDir) {
  std::map<std::string, std::pair<U32, U8>> seen;
  VARNOTH_DIR* pDir = FS_OpenDir(zDir);
  EXPECT_NE(pDir, nullptr) << zDir;
  if (pDir == nullptr) {
    return seen;
  }
  while (VARNOTH_DIRENT* pEntry = FS_ReadDir(pDir)) {
    char azName[FS_NAME_BYTES];
    FS_DirEnt2Name(pEntry, azName);
    U8 u8Attr = 0xEE;
    FS_DirEnt2Attr(pEntry, &u8Attr);
    EXPECT_EQ(std::string(pEntry->full_name), std::string(zDir) + "/" + azName);
    seen[azName] = {FS_DirEnt2Size(pEntry), u8Attr};
  }
  FS_CloseDir(pDir);
  return seen;
}

TEST(FileUtilities, ListingSkipsOnlyDotAndDotDot) {
  std::string dir = tempDir();
  std::ofstream(dir + "/a") << "abc";
  std::ofstream(dir + "/.b") << "";
  fs::create_directory(dir + "/sub");
  auto seen = listing(dir.c_str());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen["a"], std::make_pair(3u, U8{0}));
  EXPECT_EQ(seen[".b"], std::make_pair(0u, U8{0}));
  EXPECT_EQ(seen["sub"].second, FS_ATTR_DIRECTORY);

  // Rewinding lists the same entries again.
  VARNOTH_DIR* pDir = FS_OpenDir(dir.c_str());
  ASSERT_NE(pDir, nullptr);
  int nFirst = 0;
  while (FS_ReadDir(pDir) != nullptr) {
    ++nFirst;
  }
  FS_RewindDir(pDir);
  int nSecond = 0;
  while (FS_ReadDir(pDir) != nullptr) {
    ++nSecond;
  }
  EXPECT_EQ(nFirst, 3);
  EXPECT_EQ(nSecond, 3);
  FS_CloseDir(pDir);

  // An entry that cannot be examined (a dangling link) ends the listing.
  fs::create_directory(dir + "/broken");
  fs::create_symlink(dir + "/nowhere", dir + "/broken/link");
  VARNOTH_DIR* pBroken = FS_OpenDir((dir + "/broken").c_str());
  ASSERT_NE(pBroken, nullptr);
  EXPECT_EQ(FS_ReadDir(pBroken), nullptr);
  FS_CloseDir(pBroken);

  EXPECT_EQ(FS_OpenDir((dir + "/missing").c_str()), nullptr);
  EXPECT_EQ(FS_ReadDir(nullptr), nullptr);
  FS_CloseDir(nullptr);
  fs::remove_all(dir);
}

TEST(FileUtilities, NamesBeyondTheRecordAreRefused) {
  std::string dir = tempDir();
  // Directory name + "/" + entry name of 256 characters or more.
  std::string longDir = dir + "/" + std::string(200 - dir.size(), 'd');
  fs::create_directory(longDir);
  std::ofstream(longDir + "/" + std::string(60, 'n')) << "x";
  std::ofstream(longDir + "/short") << "xy";
  auto seen = listing(longDir.c_str());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen["short"].first, 2u);

  std::string tooLong(300, 'x');
  EXPECT_EQ(FS_OpenDir(("/" + tooLong).c_str()), nullptr);
  fs::remove_all(dir);
}

TEST(FileUtilities, UnitPathsLeadIntoTheScratchRoot) {
  std::string root = tempDir();
  fs::create_directories(root + "/usr/varnoth/wpts");
  std::ofstream(root + "/usr/varnoth/wpts/w1") << "1234";
  setenv("SONARHEAD_ROOT", root.c_str(), 1);
  auto seen = listing("/usr/varnoth/wpts");  // full names keep the unit's spelling
  EXPECT_EQ(seen["w1"].first, 4u);
  EXPECT_EQ(FS_GetFileAttributes("/usr/varnoth/wpts"), FS_ATTR_DIRECTORY);
  LS_sync_vSetHooks(probeSync, probeSleep);
  EXPECT_EQ(FS_Remove("/usr/varnoth/wpts/w1"), 0);
  EXPECT_FALSE(fs::exists(root + "/usr/varnoth/wpts/w1"));
  LS_sync_vSetHooks(nullptr, nullptr);
  unsetenv("SONARHEAD_ROOT");
  fs::remove_all(root);
}

}  // namespace

}  // namespace test_fsutil
