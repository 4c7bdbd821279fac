/*
 * Maps every lock index onto the one RES_FS_FOP mutex; date, time, init and exit return 0.
 */
#include "core/fs_x_os_rtxc.h"

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"

void FS_X_OS_Lock(unsigned LockIndex) { (void)L_MUTEX_LockWait(RES_FS_FOP); }

void FS_X_OS_Unlock(unsigned LockIndex) { (void)L_MUTEX_Unlock(RES_FS_FOP); }

int FS_X_OS_GetDate() { return 0; }

int FS_X_OS_GetTime() { return 0; }

int FS_X_OS_Init() { return 0; }

int FS_X_OS_Exit() { return 0; }
