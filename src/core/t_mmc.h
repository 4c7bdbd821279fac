// Card task: loads 800 x 480 images (PNG, or a 24-bit BMP of the same name)
// into 16-bit bitmaps on request, in its own thread, and reads the
// update-information text of a re-flash.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"

// CMD_ID_LOAD_BMP: load pFileName into pBitmap. The requester sets
// u32RequestID to its counter after incrementing it; a request whose
// number is no longer the counter's is skipped.
typedef struct {
  GENERIC_MESSAGE Header;    // Cmd = CMD_ID_LOAD_BMP
  BITMAP* pBitmap;           // destination (its full-screen size and buffer)
  char* pFileName;           // heap copy of the path, freed by the loader
  U32 u32RequestID;          // the number of this request
  U32* pu32LatestRequestID;  // the requester's counter of the newest request
} MSG_LOAD_BITMAP;

typedef enum {
  SUCCESS = 1,
  FAILURE = 2,
  BUSY = 3,
  NO_MMC = 4,
  DELETING = 5,
  DELETED = 6,
  NAVIONICS_WRITE_DISABLE = 7
} SAVE_STATUS;

// The model names as update-information files spell them.
typedef struct {
  U32 u32ModelNumber;  // model number of the model table
  const char* pName;   // its name in update information
} LINUX_MODEL_NAMES;

// The task (task 29): publishes "TMMC" and serves load requests for ever.
void T_MMC_vMain(void);
// Loads pFileName into pFileBitmap unless the request is stale; frees
// pFileName. The bitmap first takes the background colour (slot 34), which
// stays wherever the image could not be read.
void T_MMC_vReadBMP16(char* pFileName, BITMAP* pFileBitmap, U32 u32RequestID, U32* pu32LatestRequestID);
// The outcome of the last load (BUSY while loading, then SUCCESS or FAILURE).
SAVE_STATUS T_MMC_eLoadStatus(void);
// TRUE when the update information (NUL-ended lines, an empty line last)
// names this unit's model ("SMDL") or "all" in its first model line.
BOOLEAN T_MMC_bVerifyNewCodeModel(const char* pBuffer);
// The decimal version of the first version line, 0 when none.
U32 T_MMC_u32FetchNewCodeVersion(const char* pcBuffer);
// Row iRow (0 to MODEL_TABLE_ROWS - 1) of the model-name table.
const LINUX_MODEL_NAMES& T_MMC_ModelName(int iRow);
