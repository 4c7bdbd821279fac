/*
 * Wraps host file calls for the unit's own names, mapping each name through H_HOSTPATH_sMap only
 * at the system call. Closing a file just raises the atomic flag s_bSync. The thread started once
 * by LS_sync_vInit takes that flag with an exchange, runs the sync hook and rests, so many closes
 * fold into one sync. FS_Remove and LS_sync_vFlushPending sync at once through the same hook. A
 * listing keeps its state in a heap VARNOTH_DIR whose one VARNOTH_DIRENT each read overwrites, and
 * FS_CloseDir ends it.
 */
#include "core/linux_fs.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/h_memory.h"
#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/h_file.h"

namespace {

constexpr U32 IDLE_LOOK_SECONDS = 1;  // how often an idle thread looks for a request
constexpr U32 PAUSE_SECONDS = 5;      // rest after each sync

// A sync has been asked for and not yet started.
std::atomic<bool> s_bSync{false};
// Lets concurrent or repeated LS_sync_vInit calls start exactly one sync thread.
std::once_flag s_syncStarted;

void systemSync() { H_FILE_vSyncAll(); }

void systemSleep(U32 u32Seconds) { L_CLOCK_Sleep(u32Seconds * 1000); }

// The hooks are atomic so LS_sync_vSetHooks can swap them while the sync thread runs; every use
// loads the current pointer afresh.
std::atomic<LS_SYNC_FUNCTION> s_pfnSync{systemSync};
std::atomic<LS_SLEEP_FUNCTION> s_pfnSleep{systemSleep};

// Negative sizes (the -1 marker for a size stat cannot report) and sizes above 32 bits both give
// all ones, e.g. 5000000000 becomes 0xFFFFFFFF.
U32 clampSize(long long size) {
  return size < 0 || size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<U32>(size);
}

}  // namespace

void LS_sync_vInit() {
  std::call_once(s_syncStarted,
                 [] { (void)L_UTILS_threadCreateSimpleThread("sync", LS_sync_vThread, nullptr); });
}

void* LS_sync_vThread(void* pArg) {
  for (;;) {
    // A request made after the exchange below is served by the next
    // round; any number made before it share this sync.
    while (!s_bSync.exchange(false)) {
      s_pfnSleep.load()(IDLE_LOOK_SECONDS);
    }
    s_pfnSync.load()();
    s_pfnSleep.load()(PAUSE_SECONDS);
  }
  return nullptr;
}

void LS_sync() { s_bSync.store(true); }

void LS_sync_vFlushPending() {
  // Clearing the flag here means the sync thread will not later sync again for the same request.
  if (s_bSync.exchange(false)) {
    s_pfnSync.load()();
  }
}

int LS_fclose(FILE* pFile) {
  int nResult = std::fclose(pFile);
  LS_sync();
  return nResult;
}

int FS_Remove(const char* zFilename) {
  (void)H_FILE_nUnlink(H_HOSTPATH_sMap(zFilename).c_str());
  // Syncs directly rather than raising the flag, so the removal has reached the media when the
  // call returns.
  s_pfnSync.load()();
  return 0;
}

int LS_feof(FILE* pFile) {
  // Reads one character ahead because the stream's end flag is set only after a read has failed;
  // pushing it back keeps the next read unchanged.
  int c = std::fgetc(pFile);
  if (c == EOF) {
    return 1;
  }
  std::ungetc(c, pFile);
  return 0;
}

U32 FS_GetFileSize(FILE* pFile) {
  long lHere = std::ftell(pFile);
  // A stream whose position cannot be read or that cannot seek gives all ones, with its position
  // left as it was.
  if (lHere < 0 || std::fseek(pFile, 0, SEEK_END) != 0) {
    return 0xFFFFFFFFu;
  }
  long lEnd = std::ftell(pFile);
  if (lEnd != lHere) {
    (void)std::fseek(pFile, lHere, SEEK_SET);
  }
  return clampSize(lEnd);
}

U8 FS_GetFileAttributes(const char* zFilename) {
  struct stat st {};
  // A null name and a failed stat both answer FS_ATTR_UNKNOWN.
  if (zFilename == nullptr || ::stat(H_HOSTPATH_sMap(zFilename).c_str(), &st) != 0) {
    return FS_ATTR_UNKNOWN;
  }
  return S_ISDIR(st.st_mode) ? FS_ATTR_DIRECTORY : 0;
}

VARNOTH_DIR* FS_OpenDir(const char* zDirname) {
  // Refusing names of FS_NAME_BYTES characters or more guarantees the strcpy below fits: at most
  // 255 characters plus the ending zero.
  if (zDirname == nullptr || std::strlen(zDirname) >= FS_NAME_BYTES) {
    return nullptr;
  }
  DIR* pSystemDir = ::opendir(H_HOSTPATH_sMap(zDirname).c_str());
  if (pSystemDir == nullptr) {
    return nullptr;
  }
  auto* pDir = static_cast<VARNOTH_DIR*>(H_MEMORY_pvMalloc(sizeof(VARNOTH_DIR)));
  std::memset(pDir, 0, sizeof *pDir);
  std::strcpy(pDir->name, zDirname);
  pDir->pDir = pSystemDir;
  return pDir;
}

VARNOTH_DIRENT* FS_ReadDir(VARNOTH_DIR* pDir) {
  if (pDir == nullptr) {
    return nullptr;
  }
  for (;;) {
    struct dirent* pEntry = ::readdir(pDir->pDir);
    if (pEntry == nullptr) {
      return nullptr;
    }
    if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0) {
      continue;
    }
    VARNOTH_DIRENT* pOut = &pDir->mdirent;
    // For directory "/a" and entry "b" this gives "/a/b"; snprintf returns the length it needed,
    // so a value of the buffer size or more means the name would be cut.
    int nLength = std::snprintf(pOut->full_name, sizeof pOut->full_name, "%s/%s", pDir->name, pEntry->d_name);
    if (nLength < 0 || static_cast<U32>(nLength) >= sizeof pOut->full_name) {
      continue;  // too long for the record: refused, not cut
    }
    struct stat st {};
    if (::stat(H_HOSTPATH_sMap(pOut->full_name).c_str(), &st) != 0) {
      // EOVERFLOW means the file exists but its size does not fit in st_size; any other failure
      // ends the listing.
      if (errno != EOVERFLOW) {
        return nullptr;
      }
      st.st_size = -1;  // too large to report
    }
    pOut->pDirent = pEntry;
    pOut->attr = S_ISDIR(st.st_mode) ? FS_ATTR_DIRECTORY : 0;
    pOut->size = clampSize(st.st_size);
    return pOut;
  }
}

void FS_RewindDir(VARNOTH_DIR* pDir) {
  if (pDir != nullptr) {
    ::rewinddir(pDir->pDir);
  }
}

void FS_CloseDir(VARNOTH_DIR* pDir) {
  if (pDir == nullptr) {
    return;
  }
  ::closedir(pDir->pDir);
  H_MEMORY_vFree(pDir);
}

void FS_DirEnt2Name(const VARNOTH_DIRENT* pEntry, char* pBuffer) {
  // Takes the text after the last slash, so for "/a/b" the buffer receives "b".
  const char* zSlash = std::strrchr(pEntry->full_name, '/');
  std::strcpy(pBuffer, zSlash != nullptr ? zSlash + 1 : pEntry->full_name);
}

void FS_DirEnt2Attr(const VARNOTH_DIRENT* pEntry, U8* pu8Attr) { *pu8Attr = pEntry->attr; }

U32 FS_DirEnt2Size(const VARNOTH_DIRENT* pEntry) { return pEntry->size; }

void LS_sync_vSetHooks(LS_SYNC_FUNCTION pfnSync, LS_SLEEP_FUNCTION pfnSleep) {
  // A null hook restores the system's own sync or sleep.
  s_pfnSync.store(pfnSync != nullptr ? pfnSync : systemSync);
  s_pfnSleep.store(pfnSleep != nullptr ? pfnSleep : systemSleep);
}
