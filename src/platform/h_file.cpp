#include "platform/h_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// --- static prototypes ----------------------------------------------------------

int sysOpen(const char* zPath, int nFlags, unsigned uMode);
long sysRead(int fd, void* pBuf, unsigned long n);
long sysPread(int fd, void* pBuf, unsigned long n, long nOffset);
long sysWrite(int fd, const void* pBuf, unsigned long n);
long sysPwrite(int fd, const void* pBuf, unsigned long n, long nOffset);
int sysFsync(int fd);
int sysFtruncate(int fd, long nLength);
long sysSeek(int fd, long nOffset, int nWhence);
int sysClose(int fd);
int sysRename(const char* zFrom, const char* zTo);
int sysUnlink(const char* zPath);
int sysMkdir(const char* zPath, unsigned uMode);
int sysRmdir(const char* zPath);
int sysList(const char* zDir, void (*pfnEach)(const char*, void*), void* pContext);
long sysPlainSize(int fd);
int sysSyncDir(const char* zDir);
void sysSyncAll();

// --- static data -------------------------------------------------------------------

constexpr H_FILE_OPS kSystemOps{sysOpen,      sysRead, sysPread,     sysWrite,   sysPwrite, sysFsync,
                                sysFtruncate, sysSeek, sysClose,     sysRename,  sysUnlink, sysMkdir,
                                sysRmdir,     sysList, sysPlainSize, sysSyncDir, sysSyncAll};
H_FILE_OPS s_ops = kSystemOps;

// --- the system's calls --------------------------------------------------------------

// Repeats a call that a signal interrupted.
template <typename F>
auto retried(F f) {
  decltype(f()) nResult;
  do {
    nResult = f();
  } while (nResult < 0 && errno == EINTR);
  return nResult;
}

int sysOpen(const char* zPath, int nFlags, unsigned uMode) {
  return retried([&] { return ::open(zPath, nFlags | O_CLOEXEC, static_cast<mode_t>(uMode)); });
}

long sysRead(int fd, void* pBuf, unsigned long n) {
  unsigned long nDone = 0;
  while (nDone < n) {
    const ssize_t nGot = retried([&] { return ::read(fd, static_cast<char*>(pBuf) + nDone, n - nDone); });
    if (nGot < 0) {
      return nDone > 0 ? static_cast<long>(nDone) : -1;
    }
    if (nGot == 0) {
      break;
    }
    nDone += static_cast<unsigned long>(nGot);
  }
  return static_cast<long>(nDone);
}

long sysPread(int fd, void* pBuf, unsigned long n, long nOffset) {
  return static_cast<long>(retried([&] { return ::pread(fd, pBuf, n, static_cast<off_t>(nOffset)); }));
}

long sysWrite(int fd, const void* pBuf, unsigned long n) {
  return static_cast<long>(retried([&] { return ::write(fd, pBuf, n); }));
}

long sysPwrite(int fd, const void* pBuf, unsigned long n, long nOffset) {
  return static_cast<long>(retried([&] { return ::pwrite(fd, pBuf, n, static_cast<off_t>(nOffset)); }));
}

// SONARHEAD_NO_SYNC=1 in the environment: the data is not flushed to the
// medium (every other effect stays, a bad descriptor still fails). The test
// programs set it: they stop the unit by killing a process, which leaves the
// page cache whole, so a flush changes nothing they can see; and a whole
// sync() waits for every file the machine is writing, a build's beside them.
// The unit and scripts/run flush as always.
bool noSync() {
  static const bool s_bNoSync = [] {
    const char* z = std::getenv("SONARHEAD_NO_SYNC");
    return z != nullptr && std::strcmp(z, "1") == 0;
  }();
  return s_bNoSync;
}

int sysFsync(int fd) {
  if (noSync()) return ::fcntl(fd, F_GETFD) < 0 ? -1 : 0;
  return retried([&] { return ::fsync(fd); });
}
int sysFtruncate(int fd, long nLength) {
  return retried([&] { return ::ftruncate(fd, nLength); });
}
long sysSeek(int fd, long nOffset, int nWhence) { return static_cast<long>(::lseek(fd, nOffset, nWhence)); }
// A close is never repeated: the descriptor is gone even when it reports
// an interruption.
int sysClose(int fd) { return ::close(fd); }
int sysRename(const char* zFrom, const char* zTo) { return ::rename(zFrom, zTo); }
int sysUnlink(const char* zPath) { return ::unlink(zPath); }
int sysMkdir(const char* zPath, unsigned uMode) { return ::mkdir(zPath, static_cast<mode_t>(uMode)); }
int sysRmdir(const char* zPath) { return ::rmdir(zPath); }

// The names alone: the stores open every entry they read anyway, so no
// entry is looked up twice (a start lists some 3,100 files).
int sysList(const char* zDir, void (*pfnEach)(const char*, void*), void* pContext) {
  DIR* pDir = ::opendir(zDir);
  if (pDir == nullptr) {
    return -1;
  }
  while (const dirent* pEntry = ::readdir(pDir)) {
    if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0) {
      continue;
    }
    pfnEach(pEntry->d_name, pContext);
  }
  ::closedir(pDir);
  return 0;
}

long sysPlainSize(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return -1;
  }
  return static_cast<long>(st.st_size);
}

int sysSyncDir(const char* zDir) {
  const int fd = sysOpen(zDir, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) {
    return -1;
  }
  const int nResult = sysFsync(fd);
  ::close(fd);
  return nResult;
}

void sysSyncAll() {
  if (!noSync()) ::sync();
}

}  // namespace

// --- public functions ------------------------------------------------------------------

int H_FILE_nOpen(const char* zPath, int nFlags, unsigned uMode) {
  return s_ops.pfnOpen(zPath, nFlags, uMode);
}
long H_FILE_nRead(int fd, void* pBuf, unsigned long n) { return s_ops.pfnRead(fd, pBuf, n); }
long H_FILE_nPread(int fd, void* pBuf, unsigned long n, long nOffset) {
  return s_ops.pfnPread(fd, pBuf, n, nOffset);
}
long H_FILE_nWrite(int fd, const void* pBuf, unsigned long n) { return s_ops.pfnWrite(fd, pBuf, n); }
long H_FILE_nPwrite(int fd, const void* pBuf, unsigned long n, long nOffset) {
  return s_ops.pfnPwrite(fd, pBuf, n, nOffset);
}
int H_FILE_nFsync(int fd) { return s_ops.pfnFsync(fd); }
int H_FILE_nFtruncate(int fd, long nLength) { return s_ops.pfnFtruncate(fd, nLength); }
long H_FILE_nSeek(int fd, long nOffset, int nWhence) { return s_ops.pfnSeek(fd, nOffset, nWhence); }
int H_FILE_nClose(int fd) { return s_ops.pfnClose(fd); }
int H_FILE_nRename(const char* zFrom, const char* zTo) { return s_ops.pfnRename(zFrom, zTo); }
int H_FILE_nUnlink(const char* zPath) { return s_ops.pfnUnlink(zPath); }
int H_FILE_nMkdir(const char* zPath, unsigned uMode) { return s_ops.pfnMkdir(zPath, uMode); }
int H_FILE_nRmdir(const char* zPath) { return s_ops.pfnRmdir(zPath); }
int H_FILE_nList(const char* zDir, void (*pfnEach)(const char*, void*), void* pContext) {
  return s_ops.pfnList(zDir, pfnEach, pContext);
}
long H_FILE_nPlainSize(int fd) { return s_ops.pfnPlainSize(fd); }
int H_FILE_nSyncDir(const char* zDir) { return s_ops.pfnSyncDir(zDir); }
void H_FILE_vSyncAll() { s_ops.pfnSyncAll(); }

void H_FILE_vSetOps(const H_FILE_OPS* pOps) { s_ops = pOps != nullptr ? *pOps : kSystemOps; }

const H_FILE_OPS* H_FILE_pSystemOps() { return &kSystemOps; }
