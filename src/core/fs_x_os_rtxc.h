// Operating-system glue of a file-system layer that nothing in the system
// uses: one lock (RES_FS_FOP) for every lock index, and no date or time.
#pragma once

void FS_X_OS_Lock(unsigned LockIndex);
void FS_X_OS_Unlock(unsigned LockIndex);
// Both 0.
int FS_X_OS_GetDate();
int FS_X_OS_GetTime();
// Both 0.
int FS_X_OS_Init();
int FS_X_OS_Exit();
