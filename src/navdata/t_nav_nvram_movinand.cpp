// The navigation data's files and the current-track log.
#include "navdata/t_nav_nvram_movinand.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/linux_fs.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "kernel/h_hostpath.h"
#include "platform/h_file.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr U32 kRing = T_NAV_TRACK_DELTAS;
constexpr const char* kTmpSuffix = ".tmp";
constexpr const char* kBadSuffix = ".bad";
// The folder that holds the four folders and the wipe's mark.
constexpr const char* kDataDir = "/usr/varnoth";
constexpr U32 kPathBytes = 64;
constexpr S16 kMarkFirst = 0x7FFF;
constexpr S16 kMarkSecond = -32768;
// A log offset that makes the next append roll the log over.
constexpr S32 kStartNewFile = T_NAV_NVRAM_LOG_ROLLOVER + 1;
// The most a log file ever holds: the rollover point and the longest append
// (a base with a gap marker and its step) behind it.
constexpr long kLogMaxBytes =
    T_NAV_NVRAM_LOG_ROLLOVER + T_NAV_NVRAM_LOG_BASE_BYTES + 3 * T_NAV_NVRAM_LOG_STEP_BYTES;
// An item name is an index of at most four digits (2999 is the highest).
constexpr size_t kIndexDigits = 4;

// --- types ----------------------------------------------------------------------

// One folder of item files: its path, the type its files carry, the highest
// index and the record size.
struct ITEM_FOLDER {
  const char* zDir;
  U8 u8Type;
  U32 u32Limit;
  U32 u32RecordBytes;
};
constexpr ITEM_FOLDER kWaypoints{T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_TYPE_WAYPOINT, T_NAV_MAX_WAYPOINTS - 1,
                                 T_NAV_WAYPOINT_BYTES};
constexpr ITEM_FOLDER kRoutes{T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TYPE_ROUTE, T_NAV_MAX_ROUTES - 1,
                              T_NAV_ROUTE_BYTES};
constexpr ITEM_FOLDER kTracks{T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_TYPE_TRACK, T_NAV_MAX_TRACKS - 1,
                              T_NAV_TRACK_BYTES};

// One log record: a step, a gap marker half, or the segment start.
struct LOG_STEP {
  S16 x;
  S16 y;
  U16 u16Depth;
};

// What a scan of one folder fills.
struct SCAN_TARGET {
  const ITEM_FOLDER* pFolder;
  TRACK_HEADER* pTrackHeaders;
  WAYPOINT* pWaypoints;
  S32* pnWaypointsUsed;
  ROUTE* pRoutes;
};

// --- static data -------------------------------------------------------------------

// Bytes written to "track.2" since it was started (10 per base, 6 per step).
std::atomic<S32> s_currentTrackOffset{0};

// Counts the changes made to the item files (written, deleted, set aside,
// cut, removed); bumped after each change, so that a reader that took the
// count before reading a file sees a later change as a new count.
// Each track file's own count moves with a change of that file alone; a
// change that may touch any of them (a scan, a file set aside, a folder
// removed) moves the count they all share.
std::atomic<U32> s_u32ItemFilesRevision{0};
std::atomic<U32> s_au32TrackFileRevision[T_NAV_MAX_TRACKS];
std::atomic<U32> s_u32AllTracksRevision{0};
struct REVISION_BUMP {
  const ITEM_FOLDER* pFolder = nullptr;  // the one file changed, when known
  U32 u32Index = 0;
  REVISION_BUMP() = default;
  REVISION_BUMP(const ITEM_FOLDER& folder, U32 u32FileIndex) : pFolder(&folder), u32Index(u32FileIndex) {}
  REVISION_BUMP(const REVISION_BUMP&) = delete;
  REVISION_BUMP& operator=(const REVISION_BUMP&) = delete;
  ~REVISION_BUMP() {
    if (pFolder == nullptr) {
      s_u32AllTracksRevision.fetch_add(1, std::memory_order_release);
    } else if (pFolder->u8Type == T_NAV_NVRAM_TYPE_TRACK && u32Index < T_NAV_MAX_TRACKS) {
      s_au32TrackFileRevision[u32Index].fetch_add(1, std::memory_order_release);
    }
    s_u32ItemFilesRevision.fetch_add(1, std::memory_order_release);
  }
};

// Why this thread's last item save failed.
thread_local NAV_SAVE_RESULT s_eLastSaveFailure = NAV_SAVE_OK;

// --- the store's file calls (the unit's paths mapped here, at the call) ----------

int openFile(const char* zPath, int nFlags, unsigned uMode) {
  return H_FILE_nOpen(H_HOSTPATH_sMap(zPath).c_str(), nFlags, uMode);
}

// Closing asks for the deferred sync, which puts everything but the commit
// points on the medium within seconds.
int closeFile(int fd) {
  const int nResult = H_FILE_nClose(fd);
  LS_sync();
  return nResult;
}

int renameFile(const char* zFrom, const char* zTo) {
  return H_FILE_nRename(H_HOSTPATH_sMap(zFrom).c_str(), H_HOSTPATH_sMap(zTo).c_str());
}

// A removal syncs the file system before it returns.
int removeFile(const char* zPath) { return FS_Remove(zPath); }
int makeDir(const char* zPath, unsigned uMode) {
  return H_FILE_nMkdir(H_HOSTPATH_sMap(zPath).c_str(), uMode);
}
int removeDir(const char* zPath) { return H_FILE_nRmdir(H_HOSTPATH_sMap(zPath).c_str()); }
int listDir(const char* zDir, void (*pfnEach)(const char*, void*), void* pContext) {
  return H_FILE_nList(H_HOSTPATH_sMap(zDir).c_str(), pfnEach, pContext);
}
int syncDir(const char* zDir) { return H_FILE_nSyncDir(H_HOSTPATH_sMap(zDir).c_str()); }

// --- helpers -------------------------------------------------------------------------

bool systemState(U32* pu32State) {
  return H_DATABASE_bFetchU32(DBID_CCST, pu32State, nullptr, nullptr) != FALSE;
}

// Saves and deletes leave the files alone in the point-of-sale state and
// while the state cannot be read, unless the caller overrides.
bool mayTouchItemFiles(BOOLEAN bOverridePointOfSale) {
  if (bOverridePointOfSale) {
    return true;
  }
  U32 u32State = 0;
  return systemState(&u32State) && u32State != STATE_POINT_OF_SALE;
}

bool inNormalRun() {
  U32 u32State = 0;
  return systemState(&u32State) && u32State == STATE_NORMAL_RUN;
}

void itemPath(char* zOut, const char* zDir, U32 u32Index) {
  std::snprintf(zOut, kPathBytes, "%s/%u", zDir, static_cast<unsigned>(u32Index));
}

bool hasTmpSuffix(const char* zName) {
  const size_t n = std::strlen(zName);
  const size_t nSuffix = std::strlen(kTmpSuffix);
  return n >= nSuffix && std::strcmp(zName + n - nSuffix, kTmpSuffix) == 0;
}

bool writeAll(int fd, const U8* p, size_t n) { return H_FILE_nWrite(fd, p, n) == static_cast<long>(n); }

bool readAll(int fd, U8* p, size_t n) { return H_FILE_nRead(fd, p, n) == static_cast<long>(n); }

U32 getLe32(const U8* p) { return U32{p[0]} | U32{p[1]} << 8 | U32{p[2]} << 16 | U32{p[3]} << 24; }

U16 getLe16(const U8* p) { return static_cast<U16>(p[0] | p[1] << 8); }

void putLe16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
}

void putLe32(U8* p, U32 v) {
  putLe16(p, v);
  putLe16(p + 2, v >> 16);
}

NAV_SAVE_RESULT failureOf(int nErrno) {
  switch (nErrno) {
    case ENOSPC:
    case EDQUOT:
      return NAV_SAVE_FULL;
    case EROFS:
    case EACCES:
    case EPERM:
      return NAV_SAVE_READ_ONLY;
    default:
      return NAV_SAVE_FAILED;
  }
}

// Writes an item file whole: header and record to "<name>.tmp" in the
// folder, flushed and closed, then renamed over the item's name, and the
// folder flushed. The file's data is on the medium before the rename can
// reach it, so a power cut at any instant leaves the old file or the whole
// new one (and at most a ".tmp" file that the next scan removes); once the
// folder's flush returns, the new file is the one a start reads.
void writeItemFile(const ITEM_FOLDER& folder, U32 u32Index, const U8* pRecord, BOOLEAN bOverridePointOfSale) {
  const REVISION_BUMP bump{folder, u32Index};
  s_eLastSaveFailure = NAV_SAVE_OK;
  if (!mayTouchItemFiles(bOverridePointOfSale)) {
    return;
  }
  char zPath[kPathBytes];
  itemPath(zPath, folder.zDir, u32Index);
  const std::string sTmp = std::string(zPath) + kTmpSuffix;

  std::vector<U8> abFile(T_NAV_NVRAM_HEADER_BYTES + folder.u32RecordBytes);
  putLe32(&abFile[0], T_NAV_NVRAM_FS_VERSION);
  abFile[4] = folder.u8Type;
  abFile[5] = T_NAV_NVRAM_FILE_VERSION;
  putLe16(&abFile[6], u32Index);
  std::memcpy(&abFile[T_NAV_NVRAM_HEADER_BYTES], pRecord, folder.u32RecordBytes);

  errno = 0;
  const int fd = openFile(sTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    s_eLastSaveFailure = failureOf(errno);
    log_me("navigation data: cannot write %s (%s), it is lost at the next start", zPath,
           std::strerror(errno));
    return;
  }
  bool bOk = writeAll(fd, abFile.data(), abFile.size());
  bOk = bOk && H_FILE_nFsync(fd) == 0;
  int nErrno = errno;
  bOk = closeFile(fd) == 0 && bOk;
  if (bOk && renameFile(sTmp.c_str(), zPath) != 0) {
    nErrno = errno;
    bOk = false;
  }
  if (!bOk) {
    (void)removeFile(sTmp.c_str());
    s_eLastSaveFailure = failureOf(nErrno);
    log_me("navigation data: cannot write %s (%s), it is lost at the next start", zPath,
           std::strerror(nErrno));
    return;
  }
  if (syncDir(folder.zDir) != 0) {
    // The new file is in place; only its entry may not be on the medium.
    log_me("navigation data: %s written, its folder could not be flushed", zPath);
  }
}

void deleteItemFile(const ITEM_FOLDER& folder, U32 u32Index, BOOLEAN bOverridePointOfSale) {
  const REVISION_BUMP bump{folder, u32Index};
  if (u32Index > folder.u32Limit || !mayTouchItemFiles(bOverridePointOfSale)) {
    return;
  }
  char zPath[kPathBytes];
  itemPath(zPath, folder.zDir, u32Index);
  (void)removeFile(zPath);
}

// The index an item file's name gives, as "%u" writes it; -1 for any other
// name (the store's own ".tmp" and ".bad" files among them).
S32 nameIndex(const char* zName) {
  const size_t n = std::strlen(zName);
  if (n == 0 || n > kIndexDigits || (zName[0] == '0' && n > 1)) {
    return -1;
  }
  S32 s32Index = 0;
  for (size_t i = 0; i < n; ++i) {
    if (zName[i] < '0' || zName[i] > '9') {
      return -1;
    }
    s32Index = s32Index * 10 + (zName[i] - '0');
  }
  return s32Index;
}

// Moves a damaged entry out of the way as "<path>.bad", so that the item's
// name is free for the next save and nothing is destroyed that someone may
// still want to look at.
void setAside(const char* zPath, const char* zWhy) {
  const REVISION_BUMP bump;
  const std::string sBad = std::string(zPath) + kBadSuffix;
  if (renameFile(zPath, sBad.c_str()) == 0) {
    log_me("navigation data: %s %s, set aside as %s", zPath, zWhy, sBad.c_str());
  } else {
    log_me("navigation data: %s %s and cannot be set aside (%s)", zPath, zWhy, std::strerror(errno));
  }
}

void removeDamaged(const char* zPath, const char* zWhy) {
  (void)removeFile(zPath);
  log_me("navigation data: %s %s, removed", zPath, zWhy);
}

// Opens an entry for reading without waiting on a FIFO or a device: its
// plain size, or -1 (and nothing open) when it is no plain file.
int openPlain(const char* zPath, int nFlags, long* pnSize) {
  const int fd = openFile(zPath, nFlags | O_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  *pnSize = H_FILE_nPlainSize(fd);
  if (*pnSize < 0) {
    (void)closeFile(fd);
    setAside(zPath, "is no plain file");
    return -1;
  }
  return fd;
}

// A track body of which only the first nBodyBytes were read: the points
// whose steps all lie in those bytes stay, the rest go (a gap marker whose
// step is lost goes with it), and the newest point and the box follow.
// TRUE when points were dropped.
bool keepWholePoints(TRACK* pTrack, size_t nBodyBytes) {
  TRACK_HEADER& h = pTrack->sHeader;
  if (h.u16Count > T_NAV_TRACK_MAX_POINTS || h.u16FirstDelta >= kRing) {
    U_NAV_vClearTrack(&h);
    return true;
  }
  const size_t nWholeSteps = nBodyBytes < T_NAV_TRACK_HEADER_BYTES
                                 ? 0
                                 : (nBodyBytes - T_NAV_TRACK_HEADER_BYTES) / sizeof(TRACK_DELTA_DEPTH_TRIPLE);
  U32 u32Count = h.u16Count;
  for (U32 k = 1; k < h.u16Count; ++k) {
    if ((U32{h.u16FirstDelta} + k - 1) % kRing >= nWholeSteps) {
      u32Count = k;
      break;
    }
  }
  if (u32Count == h.u16Count) {
    return false;
  }
  // A marker pair needs the step behind it.
  while (u32Count >= 2) {
    const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[(U32{h.u16FirstDelta} + u32Count - 2) % kRing];
    if ((e.x == kMarkSecond && e.y == kMarkSecond) || (e.x == kMarkFirst && e.y == kMarkFirst)) {
      --u32Count;
    } else {
      break;
    }
  }
  h.u16Count = static_cast<U16>(u32Count);
  h.ptLast = h.ptFirst;
  U_NAV_vRecomputeTrackBox(pTrack, &h.ptLast);
  return true;
}

// Reads a track file of nSize bytes whose body is cut short, keeps its
// whole points and writes it back whole. Its header, or none.
bool repairCutTrack(int fd, const char* zPath, U32 u32Index, long nSize, TRACK_HEADER* pHeader) {
  const REVISION_BUMP bump;
  std::vector<U8> abFile(T_NAV_NVRAM_HEADER_BYTES + T_NAV_TRACK_BYTES, 0);
  if (H_FILE_nSeek(fd, 0, SEEK_SET) != 0 || !readAll(fd, abFile.data(), static_cast<size_t>(nSize))) {
    return false;
  }
  auto pTrack = std::make_unique<TRACK>();
  T_NAV_vDecodeTrack(
      std::span<const U8, T_NAV_TRACK_BYTES>(&abFile[T_NAV_NVRAM_HEADER_BYTES], T_NAV_TRACK_BYTES),
      pTrack.get());
  const U16 u16Before = pTrack->sHeader.u16Count;
  (void)keepWholePoints(pTrack.get(), static_cast<size_t>(nSize) - T_NAV_NVRAM_HEADER_BYTES);
  if (pTrack->sHeader.u16Count == 0) {
    return false;
  }
  log_me("navigation data: %s cut short at %ld bytes, %u of its %u points kept", zPath, nSize,
         static_cast<unsigned>(pTrack->sHeader.u16Count), static_cast<unsigned>(u16Before));
  T_NAV_NVRAM_vSaveTrack(pTrack.get(), static_cast<U16>(u32Index), TRUE);
  *pHeader = pTrack->sHeader;
  return true;
}

// One entry of a folder scan.
void scanEntry(const char* zName, void* pContext) {
  const SCAN_TARGET& target = *static_cast<const SCAN_TARGET*>(pContext);
  const ITEM_FOLDER& folder = *target.pFolder;
  const std::string sPath = std::string(folder.zDir) + "/" + zName;
  if (hasTmpSuffix(zName)) {
    // A save stopped before its rename: the item's own file holds the
    // last whole version.
    (void)removeFile(sPath.c_str());
    return;
  }
  const S32 s32Name = nameIndex(zName);
  if (s32Name < 0) {
    return;  // not a name the store writes
  }
  long nSize = 0;
  const int fd = openPlain(sPath.c_str(), O_RDONLY, &nSize);
  if (fd < 0) {
    return;
  }
  // Header and record in one read: the start reads thousands of these. Of
  // a track only its header is read; its length tells a whole body.
  const bool bTrack = folder.u8Type == T_NAV_NVRAM_TYPE_TRACK;
  U8 abFile[T_NAV_NVRAM_HEADER_BYTES + T_NAV_ROUTE_BYTES];
  static_assert(T_NAV_TRACK_HEADER_BYTES <= T_NAV_ROUTE_BYTES && T_NAV_WAYPOINT_BYTES <= T_NAV_ROUTE_BYTES);
  const size_t nWanted =
      T_NAV_NVRAM_HEADER_BYTES + (bTrack ? T_NAV_TRACK_HEADER_BYTES : folder.u32RecordBytes);
  const long nGot = H_FILE_nRead(fd, abFile, nWanted);
  const U8* abHeader = abFile;
  const U8* pRecord = abFile + T_NAV_NVRAM_HEADER_BYTES;
  if (nGot < static_cast<long>(T_NAV_NVRAM_HEADER_BYTES) || getLe32(abHeader) != T_NAV_NVRAM_FS_VERSION) {
    (void)closeFile(fd);
    removeDamaged(sPath.c_str(), "holds no item");
    return;
  }
  const U8 u8Type = abHeader[4];
  const U8 u8Version = abHeader[5];
  const U32 u32Index = getLe16(&abHeader[6]);
  if (u8Type != folder.u8Type) {
    (void)closeFile(fd);
    return;
  }
  // Own type: an index beyond the limit or a record cut short is removed;
  // a header that names another slot than the name is a damaged file, and
  // never overwrites the item that slot holds.
  if (u32Index > folder.u32Limit) {
    (void)closeFile(fd);
    removeDamaged(sPath.c_str(), "names a slot beyond the store");
    return;
  }
  if (u32Index != static_cast<U32>(s32Name)) {
    (void)closeFile(fd);
    setAside(sPath.c_str(), "names another slot in its header");
    return;
  }
  if (nGot != static_cast<long>(nWanted)) {
    (void)closeFile(fd);
    removeDamaged(sPath.c_str(), "is cut short");
    return;
  }
  if (bTrack && nSize < static_cast<long>(T_NAV_NVRAM_HEADER_BYTES + T_NAV_TRACK_BYTES)) {
    TRACK_HEADER header{};
    const bool bKept = repairCutTrack(fd, sPath.c_str(), u32Index, nSize, &header);
    (void)closeFile(fd);
    if (bKept) {
      target.pTrackHeaders[u32Index] = header;
    } else {
      removeDamaged(sPath.c_str(), "is cut short and holds no whole point");
    }
    return;
  }
  (void)closeFile(fd);
  if (u8Type == T_NAV_NVRAM_TYPE_WAYPOINT) {
    T_NAV_vDecodeWaypoint(std::span<const U8, T_NAV_WAYPOINT_BYTES>(pRecord, T_NAV_WAYPOINT_BYTES),
                          &target.pWaypoints[u32Index]);
    if (target.pnWaypointsUsed != nullptr && *target.pnWaypointsUsed < static_cast<S32>(u32Index + 1)) {
      *target.pnWaypointsUsed = static_cast<S32>(u32Index + 1);
    }
    T_NAV_DATA_vFixBadStaymarkIcon(static_cast<U16>(u32Index), u8Version, &target.pWaypoints[u32Index]);
  } else if (u8Type == T_NAV_NVRAM_TYPE_ROUTE) {
    T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES>(pRecord, T_NAV_ROUTE_BYTES),
                       &target.pRoutes[u32Index]);
  } else {
    T_NAV_vDecodeTrackHeader(std::span<const U8, T_NAV_TRACK_HEADER_BYTES>(pRecord, T_NAV_TRACK_HEADER_BYTES),
                             &target.pTrackHeaders[u32Index]);
  }
}

void scanFolder(const SCAN_TARGET& target) {
  const REVISION_BUMP bump;
  (void)listDir(target.pFolder->zDir, scanEntry, const_cast<SCAN_TARGET*>(&target));
}

void removeEntry(const char* zName, void* pContext) {
  const std::string sPath = std::string(static_cast<const char*>(pContext)) + "/" + zName;
  (void)removeFile(sPath.c_str());
}

// --- the log ---------------------------------------------------------------------

bool isMarkFirst(const LOG_STEP& s) { return s.x == kMarkFirst && s.y == kMarkFirst; }
bool isMarkSecond(const LOG_STEP& s) { return s.x == kMarkSecond && s.y == kMarkSecond; }

void putStep(std::vector<U8>& ab, S32 x, S32 y, U16 u16Depth) {
  U8 a[6];
  putLe16(&a[0], static_cast<U32>(x));
  putLe16(&a[2], static_cast<U32>(y));
  putLe16(&a[4], u16Depth);
  ab.insert(ab.end(), a, a + 6);
}

void putEntry(std::vector<U8>& ab, const TRACK* pTrack, U32 u32Index) {
  const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[u32Index % kRing];
  putStep(ab, e.x, e.y, e.u16Depth);
}

LOG_STEP stepAt(const U8* p) {
  return LOG_STEP{static_cast<S16>(getLe16(p)), static_cast<S16>(getLe16(p + 2)), getLe16(p + 4)};
}

// The point ring entry u32Entry leads to: ptLast with the later entries up
// to the newest taken back off; a gap marker pair moves nothing.
POINT pointAfterEntry(const TRACK* pTrack, U32 u32Entry, U32 u32Newest) {
  POINT pt = pTrack->sHeader.ptLast;
  U32 u32Count = (u32Newest + kRing - u32Entry) % kRing;
  U32 u32Index = u32Newest % kRing;
  bool bInPair = false;
  for (; u32Count > 0; --u32Count, u32Index = (u32Index + kRing - 1) % kRing) {
    const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[u32Index];
    if (e.x == kMarkSecond && e.y == kMarkSecond) {
      bInPair = true;  // a real step is never this
      continue;
    }
    if (bInPair && e.x == kMarkFirst && e.y == kMarkFirst) {
      bInPair = false;
      continue;
    }
    bInPair = false;
    pt = POINT{T_NAV_s32NormaliseX(S64{pt.x} - e.x), T_NAV_s32ClampY(S64{pt.y} - e.y)};
  }
  return pt;
}

inline void addPoint(TRACK* pTrack, S64 s64X, S64 s64Y, U16 u16Depth, bool bGap) {
  const POINT pt{T_NAV_s32NormaliseX(s64X), T_NAV_s32ClampY(s64Y)};
  U_NAV_vAddTrackPoint(pTrack, pt, u16Depth, bGap ? TRUE : FALSE);
}

inline void applyStep(TRACK* pTrack, const LOG_STEP& s, bool bGap) {
  const POINT& ptLast = pTrack->sHeader.ptLast;
  addPoint(pTrack, S64{ptLast.x} + s.x, S64{ptLast.y} + s.y, s.u16Depth, bGap);
}

}  // namespace

// --- item files --------------------------------------------------------------------------

void T_NAV_NVRAM_vSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (u16Index > kWaypoints.u32Limit) {
    return;
  }
  std::array<U8, T_NAV_WAYPOINT_BYTES> abRecord{};
  T_NAV_vEncodeWaypoint(pWaypoint, abRecord);
  writeItemFile(kWaypoints, u16Index, abRecord.data(), bOverridePointOfSale);
}

void T_NAV_NVRAM_vSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (u16Index > kRoutes.u32Limit) {
    return;
  }
  std::array<U8, T_NAV_ROUTE_BYTES> abRecord{};
  T_NAV_vEncodeRoute(pRoute, abRecord);
  writeItemFile(kRoutes, u16Index, abRecord.data(), bOverridePointOfSale);
}

void T_NAV_NVRAM_vSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (u16Index > kTracks.u32Limit) {
    return;
  }
  std::vector<U8> abRecord(T_NAV_TRACK_BYTES);
  T_NAV_vEncodeTrack(pTrack, std::span<U8, T_NAV_TRACK_BYTES>(abRecord.data(), T_NAV_TRACK_BYTES));
  writeItemFile(kTracks, u16Index, abRecord.data(), bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteWaypoint(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  deleteItemFile(kWaypoints, u16Index, bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  deleteItemFile(kRoutes, u16Index, bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  deleteItemFile(kTracks, u16Index, bOverridePointOfSale);
}

TRACK* T_NAV_NVRAM_pLoadTrack(S32 nIndex) {
  L_MUTEX_LockWait(RES_STATIC_TRACK);
  TRACK* pTrack = T_NAV_TWR_pStaticTrack();
  bool bLoaded = false;
  if (nIndex >= 0 && static_cast<U32>(nIndex) <= kTracks.u32Limit) {
    char zPath[kPathBytes];
    itemPath(zPath, kTracks.zDir, static_cast<U32>(nIndex));
    long nSize = 0;
    const int fd = openPlain(zPath, O_RDONLY, &nSize);
    if (fd >= 0) {
      std::vector<U8> abFile(T_NAV_NVRAM_HEADER_BYTES + T_NAV_TRACK_BYTES, 0);
      const long nGot = H_FILE_nRead(fd, abFile.data(), abFile.size());
      if (nGot >= static_cast<long>(T_NAV_NVRAM_HEADER_BYTES + T_NAV_TRACK_HEADER_BYTES)) {
        T_NAV_vDecodeTrack(
            std::span<const U8, T_NAV_TRACK_BYTES>(&abFile[T_NAV_NVRAM_HEADER_BYTES], T_NAV_TRACK_BYTES),
            pTrack);
        (void)keepWholePoints(pTrack, static_cast<size_t>(nGot) - T_NAV_NVRAM_HEADER_BYTES);
        bLoaded = true;
      }
      (void)closeFile(fd);
    }
  }
  // A body whose ring indexes lie outside the ring cannot be walked: it
  // reads as no body, as a missing file does.
  if (!bLoaded || pTrack->sHeader.u16Count > T_NAV_TRACK_MAX_POINTS ||
      pTrack->sHeader.u16FirstDelta >= kRing) {
    U_NAV_vClearTrack(&pTrack->sHeader);
  }
  return pTrack;
}

void T_NAV_NVRAM_vReleaseTrack() { L_MUTEX_Unlock(RES_STATIC_TRACK); }

U32 T_NAV_NVRAM_u32ItemFilesRevision() { return s_u32ItemFilesRevision.load(std::memory_order_acquire); }

U32 T_NAV_NVRAM_u32TrackFileRevision(U32 u32Index) {
  // Both counts only grow, so their sum moves with either.
  const U32 u32All = s_u32AllTracksRevision.load(std::memory_order_acquire);
  return u32Index < T_NAV_MAX_TRACKS
             ? u32All + s_au32TrackFileRevision[u32Index].load(std::memory_order_acquire)
             : u32All;
}

void T_NAV_NVRAM_vScan(TRACK_HEADER* pTrackHeaders, WAYPOINT* pWaypoints, S32* pnWaypointsUsed,
                       ROUTE* pRoutes) {
  scanFolder(SCAN_TARGET{&kWaypoints, pTrackHeaders, pWaypoints, pnWaypointsUsed, pRoutes});
  scanFolder(SCAN_TARGET{&kRoutes, pTrackHeaders, pWaypoints, pnWaypointsUsed, pRoutes});
  scanFolder(SCAN_TARGET{&kTracks, pTrackHeaders, pWaypoints, pnWaypointsUsed, pRoutes});
}

void T_NAV_NVRAM_vInit() {
  const int fdMark = openFile(T_NAV_NVRAM_WIPE_MARK, O_RDONLY | O_NONBLOCK, 0);
  if (fdMark >= 0) {
    (void)closeFile(fdMark);
    log_me("navigation data: a wipe was stopped before its end, it is finished now");
    T_NAV_NVRAM_vErase();
  }
  bool bMade = false;
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    if (makeDir(zDir, 0777) == 0) {
      bMade = true;
      continue;
    }
    if (errno != EEXIST) {
      continue;
    }
    // Something stands in the folder's place: a plain file or a device
    // would make every save of its items fail.
    const int fd = openFile(zDir, O_RDONLY | O_DIRECTORY | O_NONBLOCK, 0);
    if (fd >= 0) {
      (void)closeFile(fd);
    } else {
      setAside(zDir, "is no folder");
      bMade = makeDir(zDir, 0777) == 0 || bMade;
    }
  }
  // A save flushes its item's folder, not the folder above it: a folder
  // made here (after a wipe, on a new card) is put on the medium before
  // anything is saved into it, or a power cut could take the folder with
  // every save that had completed in it.
  if (bMade && syncDir(kDataDir) != 0) {
    log_me("navigation data: the folders were made, %s could not be flushed", kDataDir);
  }
}

void T_NAV_NVRAM_vRemoveDir(const char* zDir) {
  const REVISION_BUMP bump;
  (void)listDir(zDir, removeEntry, const_cast<char*>(zDir));
  (void)removeDir(zDir);
}

void T_NAV_NVRAM_vMarkWipe() {
  const int fdMark = openFile(T_NAV_NVRAM_WIPE_MARK, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fdMark >= 0) {
    (void)H_FILE_nFsync(fdMark);
    (void)closeFile(fdMark);
    (void)syncDir(kDataDir);
  }
}

void T_NAV_NVRAM_vErase() {
  T_NAV_NVRAM_vMarkWipe();
  for (const char* zDir :
       {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR, T_NAV_NVRAM_CR_TRACK_DIR}) {
    T_NAV_NVRAM_vRemoveDir(zDir);
  }
  s_currentTrackOffset = 0;
  (void)removeFile(T_NAV_NVRAM_WIPE_MARK);
}

// --- current-track log ----------------------------------------------------------------------

void T_NAV_NVRAM_vAddCurrentTrackPoint(const TRACK* pTrack, U16 nDeltaIndex, const U16 nLastDeltaIndex,
                                       BOOLEAN bGapPoint) {
  if (nLastDeltaIndex == T_NAV_NO_ID) {
    // The track holds only its first point: whatever the log holds
    // belongs to no track in memory, so the log starts again here.
    (void)removeFile(T_NAV_NVRAM_TRACK1);
    (void)removeFile(T_NAV_NVRAM_TRACK2);
    s_currentTrackOffset = 0;
  } else if (nDeltaIndex >= kRing || nLastDeltaIndex >= kRing) {
    return;
  }
  if (s_currentTrackOffset > T_NAV_NVRAM_LOG_ROLLOVER) {
    (void)removeFile(T_NAV_NVRAM_TRACK1);
    (void)renameFile(T_NAV_NVRAM_TRACK2, T_NAV_NVRAM_TRACK1);
    s_currentTrackOffset = 0;
  }

  const S32 s32Offset = s_currentTrackOffset;
  const bool bNewFile = s32Offset == 0;
  // A new file starts empty: a base must be its first record.
  const int fd = openFile(T_NAV_NVRAM_TRACK2, O_WRONLY | O_CREAT | O_APPEND | (bNewFile ? O_TRUNC : 0), 0666);
  if (fd < 0) {
    s_currentTrackOffset = bNewFile ? 0 : kStartNewFile;  // as for a lost append, below
    return;
  }

  // Every append is one write, so that a stop leaves whole appends only
  // (a torn tail is dropped by the reload).
  std::vector<U8> abAppend;
  if (!bNewFile) {
    U32 u32Entry = nDeltaIndex;
    if (bGapPoint) {
      putEntry(abAppend, pTrack, u32Entry);
      putEntry(abAppend, pTrack, u32Entry + 1);
      u32Entry += 2;
    }
    putEntry(abAppend, pTrack, u32Entry);
  } else {
    POINT ptBase = pTrack->sHeader.ptLast;
    U16 u16Depth = 0;
    if (nLastDeltaIndex != T_NAV_NO_ID) {
      const U32 u32Entry = (nDeltaIndex + (bGapPoint ? 2u : 0u)) % kRing;
      ptBase = pointAfterEntry(pTrack, u32Entry, nLastDeltaIndex);
      u16Depth = pTrack->aDelta[u32Entry].u16Depth;
    }
    U8 abBase[T_NAV_NVRAM_LOG_BASE_BYTES];
    putLe32(&abBase[0], static_cast<U32>(ptBase.x));
    putLe32(&abBase[4], static_cast<U32>(ptBase.y));
    putLe16(&abBase[8], u16Depth);
    abAppend.assign(abBase, abBase + sizeof abBase);
    if (bGapPoint) {
      putStep(abAppend, kMarkFirst, kMarkFirst, u16Depth);
      putStep(abAppend, kMarkSecond, kMarkSecond, u16Depth);
      putStep(abAppend, 1, 1, u16Depth);
    }
  }
  const long nPut = H_FILE_nWrite(fd, abAppend.data(), abAppend.size());
  if (nPut == static_cast<long>(abAppend.size())) {
    s_currentTrackOffset = s32Offset + static_cast<S32>(nPut);
    if (bNewFile) {
      (void)H_FILE_nFsync(fd);
    }
  } else {
    // Take back a part-written append, so that later appends stay
    // aligned. The steps after a lost entry no longer lead on from what
    // the file holds: the next append begins a new file with a base.
    if (nPut > 0) {
      (void)H_FILE_nFtruncate(fd, s32Offset);
    }
    s_currentTrackOffset = bNewFile ? 0 : kStartNewFile;
  }
  (void)closeFile(fd);
}

S32 T_NAV_NVRAM_vScanCurrentTrackFile(TRACK* pTrack, const char* zPath) {
  // Opened for writing too, to cut a torn tail off; a file that cannot be
  // written is still replayed. Anything but a plain file in the log's place
  // is set aside, so that the appends can begin a new file there.
  long nPlain = 0;
  int fd = openPlain(zPath, O_RDWR, &nPlain);
  if (fd < 0) {
    fd = openPlain(zPath, O_RDONLY, &nPlain);
  }
  if (fd < 0) {
    return 0;
  }
  long nSize = H_FILE_nSeek(fd, 0, SEEK_END);
  if (nSize <= 0 || H_FILE_nSeek(fd, 0, SEEK_SET) != 0) {
    (void)closeFile(fd);
    return 0;
  }
  if (nSize > kLogMaxBytes) {
    // Longer than the log ever grows: not all of it can be the log's.
    log_me("navigation data: %s holds %ld bytes, only the first %ld are kept", zPath, nSize, kLogMaxBytes);
    nSize = kLogMaxBytes;
  }
  std::vector<U8> abFile(static_cast<size_t>(nSize));
  const long nGot = H_FILE_nRead(fd, abFile.data(), abFile.size());
  const size_t nBytes = nGot > 0 ? static_cast<size_t>(nGot) : 0;

  // The base: a file too short for it, one that begins with a gap marker,
  // or one whose position lies outside the mercator bounds is removed.
  bool bRemove = nBytes < T_NAV_NVRAM_LOG_BASE_BYTES;
  S32 s32BaseX = 0;
  S32 s32BaseY = 0;
  U16 u16BaseDepth = 0;
  if (!bRemove) {
    s32BaseX = static_cast<S32>(getLe32(&abFile[0]));
    s32BaseY = static_cast<S32>(getLe32(&abFile[4]));
    u16BaseDepth = getLe16(&abFile[8]);
    const LOG_STEP first = stepAt(&abFile[0]);
    const bool bOnlyMarker = isMarkFirst(first) && static_cast<S16>(getLe16(&abFile[6])) == kMarkSecond &&
                             static_cast<S16>(getLe16(&abFile[8])) == kMarkSecond;
    bRemove = bOnlyMarker || s32BaseX > T_NAV_MERCATOR_MAX_X || s32BaseX < -T_NAV_MERCATOR_MAX_X ||
              s32BaseY > T_NAV_MERCATOR_MAX_Y || s32BaseY < -T_NAV_MERCATOR_MAX_Y;
  }
  if (bRemove) {
    (void)closeFile(fd);
    (void)removeFile(zPath);
    return 0;
  }

  // Whole records only; a gap marker at the end lost the step it goes
  // with. Either tail is the append in flight at a stop: cut it off.
  size_t nSteps = (nBytes - T_NAV_NVRAM_LOG_BASE_BYTES) / T_NAV_NVRAM_LOG_STEP_BYTES;
  const U8* pSteps = &abFile[T_NAV_NVRAM_LOG_BASE_BYTES];
  if (nSteps >= 2 && isMarkFirst(stepAt(pSteps + 6 * (nSteps - 2))) &&
      isMarkSecond(stepAt(pSteps + 6 * (nSteps - 1)))) {
    nSteps -= 2;
  }
  const size_t nValid = T_NAV_NVRAM_LOG_BASE_BYTES + T_NAV_NVRAM_LOG_STEP_BYTES * nSteps;
  if (nValid != static_cast<size_t>(nSize)) {
    (void)H_FILE_nFtruncate(fd, static_cast<long>(nValid));
  }
  (void)closeFile(fd);

  bool bBasePending = true;
  size_t i = 0;
  while (i < nSteps) {
    LOG_STEP step = stepAt(pSteps + 6 * i++);
    bool bGap = false;
    if (isMarkFirst(step) && i < nSteps) {
      const LOG_STEP partner = stepAt(pSteps + 6 * i++);
      if (isMarkSecond(partner) && i < nSteps) {
        step = stepAt(pSteps + 6 * i++);
        bGap = true;
      } else {
        if (bBasePending) {
          addPoint(pTrack, s32BaseX, s32BaseY, 0, false);
          bBasePending = false;
        }
        applyStep(pTrack, LOG_STEP{kMarkFirst, kMarkFirst, 0}, false);
        step = partner;
      }
    }
    if (bBasePending) {
      bBasePending = false;
      if (bGap && step.x == 1 && step.y == 1) {
        // The base itself begins a segment after a break.
        addPoint(pTrack, s32BaseX, s32BaseY, step.u16Depth, true);
        continue;
      }
      addPoint(pTrack, s32BaseX, s32BaseY, step.u16Depth, false);
    }
    applyStep(pTrack, step, bGap);
  }
  if (bBasePending) {
    // A file of a base alone holds the point appended with it.
    addPoint(pTrack, s32BaseX, s32BaseY, u16BaseDepth, false);
  }
  return static_cast<S32>(nValid);
}

void T_NAV_NVRAM_vScanCurrentTrack(TRACK* pTrack) {
  if (!inNormalRun()) {
    return;
  }
  U_NAV_vClearTrack(&pTrack->sHeader);
  (void)T_NAV_NVRAM_vScanCurrentTrackFile(pTrack, T_NAV_NVRAM_TRACK1);
  s_currentTrackOffset = T_NAV_NVRAM_vScanCurrentTrackFile(pTrack, T_NAV_NVRAM_TRACK2);
}

void T_NAV_NVRAM_vEraseCurrentTrack() {
  if (!inNormalRun()) {
    return;
  }
  (void)removeFile(T_NAV_NVRAM_TRACK1);
  (void)removeFile(T_NAV_NVRAM_TRACK2);
  s_currentTrackOffset = 0;
}

// --- the file layer -------------------------------------------------------------------------

NAV_SAVE_RESULT T_NAV_NVRAM_eLastSaveFailure() { return s_eLastSaveFailure; }

void T_NAV_NVRAM_vClearSaveFailure() { s_eLastSaveFailure = NAV_SAVE_OK; }

S32 T_NAV_NVRAM_s32CurrentTrackOffset() { return s_currentTrackOffset; }

void T_NAV_NVRAM_vForget() { s_currentTrackOffset = 0; }
