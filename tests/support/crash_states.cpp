/*
 * Records the medium-changing file calls of one run by swapping a recording table into the file
 * layer, then turns a recording into the images a power cut could leave.
 * SUPPORT_CRASH_vStartRecording installs the table and empties s_calls and s_openPaths, the state
 * every rec* function shares. SUPPORT_CRASH_StopRecording swaps another table in and hands back
 * the calls. For a prefix of the calls, Persisted marks what a later flush makes certain and
 * FatesOf crosses the choices for the rest. Replay then applies each choice to a starting image
 * through vApply.
 */
#include "support/crash_states.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using CALL = SUPPORT_CRASH_CALL;
using FATE = SUPPORT_CRASH_FATE;

// The size at which an unflushed write may be cut. Cuts fall on the file's 4096-byte boundaries,
// not on the write's own.
constexpr size_t kBlock = 4096;

// --- the recording file layer ------------------------------------------------------------------

std::vector<CALL> s_calls;
// Filled by recOpen and emptied by recClose, so descriptor calls are recorded under their unit
// path. A descriptor with no entry gets an empty path through operator[].
std::map<int, std::string> s_openPaths;  // descriptor -> path

// The system's own table. Calls made through it are never recorded, so the rec* functions use it
// both for the real work and for probes.
const H_FILE_OPS& sys() { return *H_FILE_pSystemOps(); }

// The layer is handed the paths the system opens (inside the scratch
// root); the recording keeps the unit's own.
std::string unitPath(const char* zPath) {
  // Only a path that starts with the root string loses that prefix. With the root "/tmp/r",
  // "/tmp/r/a/b" is recorded as "/a/b"; without the variable, paths stay as handed.
  const char* zRoot = std::getenv("SONARHEAD_ROOT");
  const std::string s(zPath);
  return zRoot != nullptr && s.starts_with(zRoot) ? s.substr(std::strlen(zRoot)) : s;
}

bool existsNow(const char* zPath) {
  // The probe opens through the system table, so the probe itself leaves no CREATE in the
  // recording.
  const int fd = sys().pfnOpen(zPath, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return false;
  sys().pfnClose(fd);
  return true;
}

int recOpen(const char* zPath, int nFlags, unsigned uMode) {
  // Existence is checked before the open, because afterwards an O_CREAT open would always find the
  // file.
  const bool bExisted = existsNow(zPath);
  const int fd = sys().pfnOpen(zPath, nFlags, uMode);
  if (fd >= 0) {
    const std::string sPath = unitPath(zPath);
    s_openPaths[fd] = sPath;
    // A CREATE is recorded only for a file this open brought into being. A TRUNCATE (length 0 in
    // nOffset) is recorded only when O_TRUNC emptied a file that was already there. A failed open
    // records nothing.
    if ((nFlags & O_CREAT) != 0 && !bExisted) s_calls.push_back(CALL{CALL::CREATE, sPath, "", 0, {}});
    if ((nFlags & O_TRUNC) != 0 && bExisted) s_calls.push_back(CALL{CALL::TRUNCATE, sPath, "", 0, {}});
  }
  return fd;
}
long recWrite(int fd, const void* p, unsigned long n) {
  const long nPut = sys().pfnWrite(fd, p, n);
  if (nPut > 0) {
    // The offset is where the write began: the position after it, less the bytes written. A
    // position of 150 after 50 bytes gives offset 100. Only the bytes actually written are kept.
    const long nEnd = ::lseek(fd, 0, SEEK_CUR);
    const U8* pb = static_cast<const U8*>(p);
    s_calls.push_back(CALL{CALL::WRITE, s_openPaths[fd], "", nEnd - nPut, std::vector<U8>(pb, pb + nPut)});
  }
  return nPut;
}
long recPwrite(int fd, const void* p, unsigned long n, long nOffset) {
  const long nPut = sys().pfnPwrite(fd, p, n, nOffset);
  if (nPut > 0) {
    const U8* pb = static_cast<const U8*>(p);
    s_calls.push_back(CALL{CALL::WRITE, s_openPaths[fd], "", nOffset, std::vector<U8>(pb, pb + nPut)});
  }
  return nPut;
}
int recFsync(int fd) {
  // The flush is recorded but not performed; the recording table never flushes the disk.
  s_calls.push_back(CALL{CALL::FSYNC, s_openPaths[fd], "", 0, {}});
  return 0;
}
int recFtruncate(int fd, long n) {
  // Recorded before the system call and whatever its result, with the new length in nOffset.
  s_calls.push_back(CALL{CALL::TRUNCATE, s_openPaths[fd], "", n, {}});
  return sys().pfnFtruncate(fd, n);
}
int recClose(int fd) {
  // Dropped so that a later open getting the same descriptor number maps it to its own path.
  s_openPaths.erase(fd);
  return sys().pfnClose(fd);
}
int recRename(const char* a, const char* b) {
  const int n = sys().pfnRename(a, b);
  // rename, mkdir and rmdir are recorded only when they succeed; both names of a rename are stored
  // as unit paths.
  if (n == 0) s_calls.push_back(CALL{CALL::RENAME, unitPath(a), unitPath(b), 0, {}});
  return n;
}
int recUnlink(const char* z) {
  // An unlink is recorded when the file existed beforehand, whatever the call returns.
  const bool bExisted = existsNow(z);
  const int n = sys().pfnUnlink(z);
  if (bExisted) s_calls.push_back(CALL{CALL::UNLINK, unitPath(z), "", 0, {}});
  return n;
}
int recMkdir(const char* z, unsigned m) {
  const int n = sys().pfnMkdir(z, m);
  if (n == 0) s_calls.push_back(CALL{CALL::MKDIR, unitPath(z), "", 0, {}});
  return n;
}
int recRmdir(const char* z) {
  const int n = sys().pfnRmdir(z);
  if (n == 0) s_calls.push_back(CALL{CALL::RMDIR, unitPath(z), "", 0, {}});
  return n;
}
int recSyncDir(const char* z) {
  s_calls.push_back(CALL{CALL::SYNCDIR, unitPath(z), "", 0, {}});
  return 0;
}
void recSyncAll() { s_calls.push_back(CALL{CALL::SYNCALL, "", "", 0, {}}); }

int noFsync(int) { return 0; }
int noSyncDir(const char*) { return 0; }
void noSyncAll() {}

// Copies the system table and stubs out the three flush entries, each of which reports success.
H_FILE_OPS unflushedOps() {
  H_FILE_OPS ops = sys();
  ops.pfnFsync = noFsync;
  ops.pfnSyncDir = noSyncDir;
  ops.pfnSyncAll = noSyncAll;
  return ops;
}

H_FILE_OPS recordingOps() {
  H_FILE_OPS ops = sys();
  ops.pfnOpen = recOpen;
  ops.pfnWrite = recWrite;
  ops.pfnPwrite = recPwrite;
  ops.pfnFsync = recFsync;
  ops.pfnFtruncate = recFtruncate;
  ops.pfnClose = recClose;
  ops.pfnRename = recRename;
  ops.pfnUnlink = recUnlink;
  ops.pfnMkdir = recMkdir;
  ops.pfnRmdir = recRmdir;
  ops.pfnSyncDir = recSyncDir;
  ops.pfnSyncAll = recSyncAll;
  return ops;
}

}  // namespace

void SUPPORT_CRASH_vStartRecording() {
  // Built once on first use and kept static, so the pointer passed to H_FILE_vSetOps stays valid
  // after this returns.
  static const H_FILE_OPS s_recording = recordingOps();
  s_calls.clear();
  s_openPaths.clear();
  H_FILE_vSetOps(&s_recording);
}

std::vector<SUPPORT_CRASH_CALL> SUPPORT_CRASH_StopRecording(const H_FILE_OPS* pAfter) {
  // The recording is returned by copy, and s_calls keeps it until the next start.
  H_FILE_vSetOps(pAfter);
  return s_calls;
}

const H_FILE_OPS* SUPPORT_CRASH_pUnflushedOps() {
  static const H_FILE_OPS s_unflushed = unflushedOps();
  return &s_unflushed;
}

// --- building the states -------------------------------------------------------------------------

std::string SUPPORT_CRASH_sParentOf(const std::string& sPath) { return sPath.substr(0, sPath.rfind('/')); }

bool SUPPORT_CRASH_bIsDirOp(CALL::KIND e) {
  // These five kinds change a folder's entries and are settled by a flush of that folder. WRITE
  // and TRUNCATE are settled by a flush of the file.
  return e == CALL::CREATE || e == CALL::RENAME || e == CALL::UNLINK || e == CALL::MKDIR || e == CALL::RMDIR;
}

void SUPPORT_CRASH_vApply(SUPPORT_CRASH_IMAGE& image, const CALL& c, const FATE& f) {
  // A lost call changes nothing. FSYNC, SYNCDIR and SYNCALL change nothing either, through the
  // default case.
  if (!f.bKeep) return;
  switch (c.eKind) {
    case CALL::CREATE:
      // A file appears only inside a folder the image already has, and an existing file keeps its
      // bytes.
      if (image.dirs.count(SUPPORT_CRASH_sParentOf(c.sPath)) != 0 && image.files.count(c.sPath) == 0)
        image.files[c.sPath] = {};
      break;
    case CALL::TRUNCATE:
      // The resize pads with zero bytes when the new length is past the end.
      if (image.files.count(c.sPath) != 0) image.files[c.sPath].resize(static_cast<size_t>(c.nOffset));
      break;
    case CALL::WRITE: {
      auto it = image.files.find(c.sPath);
      if (it == image.files.end()) break;  // its file never reached the medium
      // An nKeep of -1 keeps the whole write; any other value keeps only the write's first nKeep
      // bytes.
      const size_t n = f.nKeep < 0 ? c.ab.size() : static_cast<size_t>(f.nKeep);
      std::vector<U8>& ab = it->second;
      // The file grows to the end of the kept bytes, with zeros in any gap. A 10-byte file taking
      // 5 bytes at offset 20 becomes 25 bytes long, with bytes 10 to 19 zero.
      if (ab.size() < static_cast<size_t>(c.nOffset) + n) ab.resize(static_cast<size_t>(c.nOffset) + n);
      std::copy(c.ab.begin(), c.ab.begin() + static_cast<long>(n), ab.begin() + c.nOffset);
      break;
    }
    case CALL::RENAME: {
      auto it = image.files.find(c.sPath);
      // The move happens only when the source exists and the target's folder does. An existing
      // target is replaced.
      if (it == image.files.end() || image.dirs.count(SUPPORT_CRASH_sParentOf(c.sPath2)) == 0) break;
      std::vector<U8> ab = it->second;
      image.files.erase(it);
      image.files[c.sPath2] = ab;
      break;
    }
    case CALL::UNLINK:
      image.files.erase(c.sPath);
      break;
    case CALL::MKDIR:
      image.dirs.insert(c.sPath);
      break;
    case CALL::RMDIR: {
      bool bEmpty = true;
      // The folder is removed only when no file's parent is exactly this folder.
      for (const auto& [sPath, ab] : image.files)
        bEmpty = bEmpty && SUPPORT_CRASH_sParentOf(sPath) != c.sPath;
      if (bEmpty) image.dirs.erase(c.sPath);
      break;
    }
    default:
      break;
  }
}

std::vector<bool> SUPPORT_CRASH_Persisted(const std::vector<CALL>& calls, size_t nPrefix) {
  // For each call, scans only the later calls of the prefix and stops at the first one that
  // settles it. A flush beyond the prefix never counts, since the cut came first.
  std::vector<bool> ab(nPrefix, false);
  for (size_t i = 0; i < nPrefix; ++i) {
    const CALL& c = calls[i];
    for (size_t j = i + 1; j < nPrefix && !ab[i]; ++j) {
      const CALL& d = calls[j];
      // A whole-system sync settles every earlier call, of any kind.
      if (d.eKind == CALL::SYNCALL) ab[i] = true;
      if ((c.eKind == CALL::WRITE || c.eKind == CALL::TRUNCATE) && d.eKind == CALL::FSYNC &&
          d.sPath == c.sPath) {
        ab[i] = true;
      }
      // A folder change needs a flush of the folder that holds its path. A rename needs both of
      // its names to lie in that one folder, so a rename between folders is settled only by a
      // whole-system sync.
      if (SUPPORT_CRASH_bIsDirOp(c.eKind) && d.eKind == CALL::SYNCDIR &&
          (d.sPath == SUPPORT_CRASH_sParentOf(c.sPath) &&
           (c.eKind != CALL::RENAME || SUPPORT_CRASH_sParentOf(c.sPath2) == d.sPath))) {
        ab[i] = true;
      }
    }
    // Flushes and syncs themselves leave nothing to lose.
    if (c.eKind == CALL::FSYNC || c.eKind == CALL::SYNCDIR || c.eKind == CALL::SYNCALL) ab[i] = true;
  }
  return ab;
}

std::vector<std::vector<FATE>> SUPPORT_CRASH_FatesOf(const std::vector<CALL>& calls, size_t nPrefix) {
  const std::vector<bool> abSure = SUPPORT_CRASH_Persisted(calls, nPrefix);
  std::vector<size_t> dirOps;
  for (size_t i = 0; i < nPrefix; ++i) {
    // Only unsettled folder changes get a choice; settled ones keep the default fate.
    if (!abSure[i] && SUPPORT_CRASH_bIsDirOp(calls[i].eKind)) dirOps.push_back(i);
  }
  std::vector<std::vector<bool>> dirChoices;  // kept or not, per entry of dirOps
  // Up to six changes give every subset, at most 64 choices. More changes give all, none, each one
  // lost alone and each one kept alone; seven give 2 + 2*7 = 16 choices.
  if (dirOps.size() <= 6) {
    for (U32 m = 0; m < (1u << dirOps.size()); ++m) {
      std::vector<bool> ab(dirOps.size());
      for (size_t k = 0; k < dirOps.size(); ++k) ab[k] = (m >> k & 1u) != 0;
      dirChoices.push_back(ab);
    }
  } else {
    dirChoices.push_back(std::vector<bool>(dirOps.size(), true));
    dirChoices.push_back(std::vector<bool>(dirOps.size(), false));
    for (size_t k = 0; k < dirOps.size(); ++k) {
      std::vector<bool> ab(dirOps.size(), true);
      ab[k] = false;
      dirChoices.push_back(ab);
      std::vector<bool> abOnly(dirOps.size(), false);
      abOnly[k] = true;
      dirChoices.push_back(abOnly);
    }
  }
  // The ways of the writes: per call, a fate (writes only).
  std::vector<std::vector<FATE>> writeChoices;
  // Default-constructed fates keep every call whole, so this is the all-kept choice.
  const std::vector<FATE> kept(nPrefix);
  writeChoices.push_back(kept);
  std::vector<FATE> none(nPrefix);
  std::set<std::string> files;
  for (size_t i = 0; i < nPrefix; ++i) {
    // The all-lost choice drops every unsettled write and truncation, across all files.
    if (!abSure[i] && (calls[i].eKind == CALL::WRITE || calls[i].eKind == CALL::TRUNCATE)) {
      none[i].bKeep = false;
      files.insert(calls[i].sPath);
    }
  }
  for (const std::string& sFile : files) {
    std::vector<size_t> writes;
    for (size_t i = 0; i < nPrefix; ++i) {
      if (!abSure[i] && calls[i].eKind == CALL::WRITE && calls[i].sPath == sFile) writes.push_back(i);
    }
    for (size_t k = 0; k < writes.size(); ++k) {
      const CALL& w = calls[writes[k]];
      std::vector<long> cuts{0};
      // The cut points within a write are 0 and each place where it crosses a block boundary of
      // the file. A write of 10000 bytes at offset 1000 gives cuts 0, 3096 and 7192.
      for (size_t b = kBlock - static_cast<size_t>(w.nOffset) % kBlock; b < w.ab.size(); b += kBlock) {
        cuts.push_back(static_cast<long>(b));
      }
      for (long nCut : cuts) {
        std::vector<FATE> f = kept;
        f[writes[k]].nKeep = nCut;
        // The write cut at nCut is the last one kept for this file. Its later unsettled writes are
        // lost; earlier writes and other files' calls stay whole.
        for (size_t m = k + 1; m < writes.size(); ++m) f[writes[m]].bKeep = false;
        writeChoices.push_back(f);
      }
    }
  }
  // The all-lost choice is added only when something could be lost, so it always differs from the
  // all-kept choice.
  if (!files.empty()) writeChoices.push_back(none);
  std::vector<std::vector<FATE>> all;
  for (const std::vector<bool>& dirs : dirChoices) {
    for (std::vector<FATE> f : writeChoices) {
      // Each folder choice overrides the folder calls' fates in a copy of each write choice. Two
      // unsettled folder changes and one file with a single 5000-byte write at offset 0 give 4 × 4
      // = 16 choices (all kept, cuts at 0 and 4096, none).
      for (size_t k = 0; k < dirOps.size(); ++k) f[dirOps[k]].bKeep = dirs[k];
      all.push_back(f);
    }
  }
  return all;
}

SUPPORT_CRASH_IMAGE SUPPORT_CRASH_Replay(const SUPPORT_CRASH_IMAGE& before, const std::vector<CALL>& calls,
                                         size_t nPrefix, const std::vector<FATE>& fates) {
  // Works on a copy and applies the first nPrefix calls in recorded order; fates needs an entry
  // for each of them.
  SUPPORT_CRASH_IMAGE image = before;
  for (size_t i = 0; i < nPrefix; ++i) SUPPORT_CRASH_vApply(image, calls[i], fates[i]);
  return image;
}
