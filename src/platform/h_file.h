// The stores' file layer: every call by which the navigation data, the
// current-track log and the settings store reach the medium (open, read,
// write, flush, rename, folder flush, remove, whole sync) goes through one
// table of operations. Tests replace the table to watch each call, to fail
// or shorten one (a full card, a read-only folder), to stop the process
// before one, or to record a whole operation and build the states a power
// cut could leave.
//
// Paths are handed to the system as they are given: the caller maps the
// unit's fixed paths into a scratch root (H_HOSTPATH_sMap) at the call and
// passes a directory named by "VARNOTH_CWD" as it stands. The layer itself
// never maps, so a test sees the very file the system is asked for.
//
// Each call behaves as its POSIX namesake and sets errno the same way;
// interrupted calls are repeated. None of them blocks beyond the system
// call itself.
#pragma once

struct H_FILE_OPS {
  int (*pfnOpen)(const char* zPath, int nFlags, unsigned uMode);
  // Reads until n bytes, the end of the file or an error: the bytes read,
  // -1 when an error came before any.
  long (*pfnRead)(int fd, void* pBuf, unsigned long n);
  long (*pfnPread)(int fd, void* pBuf, unsigned long n, long nOffset);  // one call
  long (*pfnWrite)(int fd, const void* pBuf, unsigned long n);          // one call
  long (*pfnPwrite)(int fd, const void* pBuf, unsigned long n, long nOffset);
  int (*pfnFsync)(int fd);  // the file's data on the medium
  int (*pfnFtruncate)(int fd, long nLength);
  long (*pfnSeek)(int fd, long nOffset, int nWhence);
  int (*pfnClose)(int fd);
  int (*pfnRename)(const char* zFrom, const char* zTo);
  int (*pfnUnlink)(const char* zPath);
  int (*pfnMkdir)(const char* zPath, unsigned uMode);
  int (*pfnRmdir)(const char* zPath);
  // Calls pfnEach with every entry name of the folder but "." and "..";
  // -1 when the folder cannot be opened.
  int (*pfnList)(const char* zDir, void (*pfnEach)(const char* zName, void* pContext), void* pContext);
  // The open file's size when it is a plain file; -1 for a directory, a
  // device, a FIFO or a socket.
  long (*pfnPlainSize)(int fd);
  // Flushes the folder's entries (creations, renames, removals).
  int (*pfnSyncDir)(const char* zDir);
  // Flushes the whole file system.
  void (*pfnSyncAll)();
};

// The calls, through the table in force.
int H_FILE_nOpen(const char* zPath, int nFlags, unsigned uMode);
long H_FILE_nRead(int fd, void* pBuf, unsigned long n);
long H_FILE_nPread(int fd, void* pBuf, unsigned long n, long nOffset);
long H_FILE_nWrite(int fd, const void* pBuf, unsigned long n);
long H_FILE_nPwrite(int fd, const void* pBuf, unsigned long n, long nOffset);
int H_FILE_nFsync(int fd);
int H_FILE_nFtruncate(int fd, long nLength);
long H_FILE_nSeek(int fd, long nOffset, int nWhence);
int H_FILE_nClose(int fd);
int H_FILE_nRename(const char* zFrom, const char* zTo);
int H_FILE_nUnlink(const char* zPath);
int H_FILE_nMkdir(const char* zPath, unsigned uMode);
int H_FILE_nRmdir(const char* zPath);
int H_FILE_nList(const char* zDir, void (*pfnEach)(const char* zName, void* pContext), void* pContext);
long H_FILE_nPlainSize(int fd);
int H_FILE_nSyncDir(const char* zDir);
void H_FILE_vSyncAll();

// --- test seam ---------------------------------------------------------
// Replaces the table (copied); null restores the system's own. Set it while
// no other thread is inside the layer.
void H_FILE_vSetOps(const H_FILE_OPS* pOps);
// The system's own calls, for a table that replaces only some of them.
const H_FILE_OPS* H_FILE_pSystemOps();
