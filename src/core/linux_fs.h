// File-system utilities of the host: closing files with a deferred sync of
// the whole file system, removing files with an immediate sync, file sizes
// and attributes, and a directory listing with sizes and a directory flag.
//
// The unit keeps its files on flash and memory cards that must survive a
// sudden power loss, yet a full sync after every write would stall the
// tasks. LS_fclose therefore only asks for a sync, and the thread "sync"
// performs at most one every five seconds, about a second after a request.
//
// Names given to these calls are the unit's own; the host mapping to a
// scratch root is applied only where the system is called.
#pragma once

#include <cstdio>
#include <dirent.h>

#include "kernel/l_types.h"

// Longest name (directory, "/", entry) a listing handles, with its ending
// zero; longer names are refused, never cut or overrun.
constexpr U32 FS_NAME_BYTES = 256;
// Attribute of a directory; 0 for any other file.
constexpr U8 FS_ATTR_DIRECTORY = 16;
// Attribute of a name that cannot be examined.
constexpr U8 FS_ATTR_UNKNOWN = 255;

// One entry as a listing returns it; overwritten by the next read.
typedef struct tagVARNOTH_DIRENT {
  char full_name[FS_NAME_BYTES];  // directory name, "/", entry name
  struct dirent* pDirent;         // the system's entry
  U32 size;                       // file size in bytes (all ones beyond 32 bits)
  U8 attr;                        // FS_ATTR_DIRECTORY or 0
} VARNOTH_DIRENT;

// An open listing, from the message heap; FS_CloseDir frees it.
typedef struct tagVARNOTH_DIR {
  char name[FS_NAME_BYTES];  // the directory name given to FS_OpenDir
  DIR* pDir;                 // the system's directory stream
  VARNOTH_DIRENT mdirent;    // the entry last returned
} VARNOTH_DIR;

// Starts the thread "sync" once; later calls do nothing.
void LS_sync_vInit();
// The sync thread's body: waits for a request (looking every second),
// syncs the file system, pauses five seconds, and again. Never returns.
void* LS_sync_vThread(void* pArg);
// Asks for a sync; returns at once.
void LS_sync();
// Serves a sync that was asked for and not yet done, at once, before the
// caller goes on (the orderly switch-off: the deferred sync would come too
// late once the power is gone). Nothing when none is pending.
void LS_sync_vFlushPending();
// Closes the file and asks for a sync: the close's result.
int LS_fclose(FILE* pFile);
// Removes the file and syncs the file system before returning; always 0.
int FS_Remove(const char* zFilename);

// 1 at the end of the file, else 0 (reads one character and puts it back).
int LS_feof(FILE* pFile);
// The file's size in bytes; all ones when the stream cannot seek.
U32 FS_GetFileSize(FILE* pFile);
// FS_ATTR_DIRECTORY, 0 for any other file, FS_ATTR_UNKNOWN when the name
// cannot be examined.
U8 FS_GetFileAttributes(const char* zFilename);

// Opens a listing; none when the directory cannot be opened or its name is
// too long.
VARNOTH_DIR* FS_OpenDir(const char* zDirname);
// The next entry, skipping "." and ".." only; none at the end, and none
// (ending the listing early) when an entry cannot be examined. An entry
// whose full name would be too long is passed over.
VARNOTH_DIRENT* FS_ReadDir(VARNOTH_DIR* pDir);
// Restarts the listing.
void FS_RewindDir(VARNOTH_DIR* pDir);
// Closes the listing and frees its record; none is accepted.
void FS_CloseDir(VARNOTH_DIR* pDir);
// Copies the entry's own name (without its directory) into a buffer of at
// least FS_NAME_BYTES.
void FS_DirEnt2Name(const VARNOTH_DIRENT* pEntry, char* pBuffer);
void FS_DirEnt2Attr(const VARNOTH_DIRENT* pEntry, U8* pu8Attr);
U32 FS_DirEnt2Size(const VARNOTH_DIRENT* pEntry);

// --- test seam ---------------------------------------------------------
// The file-system sync and the sync thread's sleep (whole seconds). Tests
// replace them to count syncs and to drive the thread's pauses; null
// restores the system's own.
typedef void (*LS_SYNC_FUNCTION)();
typedef void (*LS_SLEEP_FUNCTION)(U32 u32Seconds);
void LS_sync_vSetHooks(LS_SYNC_FUNCTION pfnSync, LS_SLEEP_FUNCTION pfnSleep);
