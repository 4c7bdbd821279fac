/*
 * Implements the navigation data fixture and its free helpers. A table of file calls announces
 * each call to the kill harness and then forwards it to the system's calls, so a child process can
 * be stopped before any file call. Set-up resets the settings database, the sync hooks, the system
 * state, the file layer and the store, in that order. The remaining methods reach the store's
 * files under the scratch root through their unit paths, reload the store from disk, make emptied
 * tracks and turn hexadecimal text into bytes.
 */
#include "navdata_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/linux_fs.h"
#include "nav/u_nav.h"
#include "support/kill_harness.h"
#include "support/threads_check.h"

SUPPORT_TESTS_START_THREADS();

namespace {
// The whole-file-system sync after a removal is the unit's affair; here it
// would only slow the kill loops down.
void noSync() {}

// The system's file calls, each announced to the kill harness first.
const H_FILE_OPS& sys() { return *H_FILE_pSystemOps(); }
// Every wrapper below calls SUPPORT_KILL_vBeforeCall first, so a stop lands before the system call
// runs and never midway through it.
int kOpen(const char* z, int f, unsigned m) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnOpen(z, f, m);
}
long kRead(int fd, void* p, unsigned long n) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnRead(fd, p, n);
}
long kPread(int fd, void* p, unsigned long n, long o) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnPread(fd, p, n, o);
}
long kWrite(int fd, const void* p, unsigned long n) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnWrite(fd, p, n);
}
long kPwrite(int fd, const void* p, unsigned long n, long o) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnPwrite(fd, p, n, o);
}
// A kill keeps what the process wrote (the page cache): the flushes are
// stop points like any call, but only a power cut needs them done, and the
// crash-state explorer models that. Skipping them keeps the kill loops fast.
int kFsync(int) {
  SUPPORT_KILL_vBeforeCall();
  return 0;
}
int kFtruncate(int fd, long n) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnFtruncate(fd, n);
}
long kSeek(int fd, long o, int w) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnSeek(fd, o, w);
}
int kClose(int fd) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnClose(fd);
}
int kRename(const char* a, const char* b) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnRename(a, b);
}
int kUnlink(const char* z) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnUnlink(z);
}
int kMkdir(const char* z, unsigned m) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnMkdir(z, m);
}
int kRmdir(const char* z) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnRmdir(z);
}
int kList(const char* z, void (*f)(const char*, void*), void* c) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnList(z, f, c);
}
long kPlainSize(int fd) {
  SUPPORT_KILL_vBeforeCall();
  return sys().pfnPlainSize(fd);
}
// Like kFsync, a folder flush is a stop point but is reported as done without being performed.
int kSyncDir(const char*) {
  SUPPORT_KILL_vBeforeCall();
  return 0;
}
void kSyncAll() { SUPPORT_KILL_vBeforeCall(); }
// The initializer is positional, so this order must follow the member order of H_FILE_OPS.
constexpr H_FILE_OPS kStoppable{kOpen,      kRead, kPread,     kWrite,   kPwrite, kFsync,
                                kFtruncate, kSeek, kClose,     kRename,  kUnlink, kMkdir,
                                kRmdir,     kList, kPlainSize, kSyncDir, kSyncAll};
}  // namespace

// The table is a namespace-scope constant, so the returned pointer stays valid for the whole run.
const H_FILE_OPS* NAV_pStoppableFileOps() { return &kStoppable; }

void NavData::SetUp() {
  DB_SUPPORT_vSetUp();
  LS_sync_vSetHooks(noSync, nullptr);
  setState(STATE_NORMAL_RUN);
  // The file layer is also reset in TearDown, so ops installed by one test, such as the stoppable
  // or recording ones, do not reach the next.
  H_FILE_vSetOps(nullptr);
  T_NAV_NVRAM_vInit();
  T_NAV_NVRAM_vForget();
  T_NAV_TWR_vResetForTest();
}

void NavData::TearDown() { H_FILE_vSetOps(nullptr); }

void NavData::setState(U32 u32State) { H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_HIGHEST); }

void NavData::dropState() { H_DATABASE_vDeleteEntry(DBID_CCST); }

bool NavData::exists(const std::string& sUnitPath) const {
  return std::filesystem::exists(hostPath(sUnitPath));
}

BYTES NavData::readFile(const std::string& sUnitPath) const {
  // In one read: the kill loops read every file of the store after each run,
  // tracks of 128 KB among them.
  std::ifstream in(hostPath(sUnitPath), std::ios::binary | std::ios::ate);
  if (!in) return {};
  // tellg gives -1 on failure, and the clamp turns that into an empty buffer.
  BYTES ab(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
  // Shrinks to the bytes actually read, so a short read never returns trailing zeros.
  ab.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return ab;
}

// If the file cannot be opened, the temporary stream fails silently and nothing is written.
void NavData::writeFile(const std::string& sUnitPath, const BYTES& ab) const {
  std::ofstream(hostPath(sUnitPath), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
}

std::vector<std::pair<std::string, BYTES>> NavData::folder(const char* zDir) const {
  std::vector<std::pair<std::string, BYTES>> files;
  // directory_iterator throws std::filesystem::filesystem_error when the folder is missing.
  for (const auto& entry : std::filesystem::directory_iterator(hostPath(zDir))) {
    const std::string sName = entry.path().filename().string();
    files.emplace_back(sName, readFile(std::string(zDir) + "/" + sName));
  }
  // Sorts by name as text, so "10" comes before "2", giving the same order on every host.
  std::sort(files.begin(), files.end());
  return files;
}

// Unlike items(), this list also includes the current-track folder.
std::vector<std::string> NavData::storeFolders() const {
  std::vector<std::string> folders;
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    folders.push_back(hostPath(zDir));
  }
  return folders;
}

void NavData::scanAfresh() {
  T_NAV_TWR_vResetForTest();
  S32 nUsed = 0;
  // The used count that the scan reports is discarded.
  T_NAV_NVRAM_vScan(T_NAV_TWR_pTrackHeaderArray(), T_NAV_TWR_pWaypointArray(), &nUsed,
                    T_NAV_TWR_pRouteArray());
}

std::unique_ptr<TRACK> NAV_pNewTrack() {
  auto pTrack = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pTrack->sHeader);
  return pTrack;
}

BYTES NAV_hex(const char* zHex) {
  BYTES ab;
  std::string s;
  for (const char* p = zHex; *p != 0; ++p) {
    // The '|' separators are dropped along with spaces.
    if (*p != ' ' && *p != '|') {
      s += *p;
    }
  }
  // Pairs are read two digits at a time, and an odd last digit is ignored, so "AB C" gives 0xAB
  // only. std::stoul throws on a pair that is not hexadecimal.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    ab.push_back(static_cast<U8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  }
  return ab;
}
