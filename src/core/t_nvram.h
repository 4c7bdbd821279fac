// The NVRAM task (task 14, mailbox 14, published as "TNVR"): owns the
// persistent store while the system runs. At start it opens the store,
// checks its format version and loads every stored entry into the settings
// database at P_NORMAL; it then saves changed 'F' and 'S' entries every ten
// minutes, when semaphore 102 (SEMA_NVRAM_UPDATE) is signalled and at
// shutdown, saves the unit-header entries as soon as they change, and serves
// the requests below.
//
// Requests are mailed to the mailbox in "TNVR". Every message is disposed of
// with H_MEMORY_vDumpMail after its action: a sender that passed an
// acknowledge semaphore is signalled and frees the message itself (the block
// requests always pass one and read bSuccess after the signal); any other
// message is freed by the task.
#pragma once

#include "core/h_nvram.h"
#include "kernel/l_timer.h"
#include "kernel/l_types.h"
#include "kernel/message.h"

// The store's format version, kept in "NVER".
constexpr U32 T_NVRAM_VERSION = 0xFFFFFFF8u;  // -8
// Period of the save timer.
constexpr U32 T_NVRAM_SAVE_PERIOD_MS = 600000;

// CMD_ID_WRITE_TO_HEADER: follow a header entry and store its value now.
struct MSG_NVRAM_WRITE_TO_HEADER {
  GENERIC_MESSAGE Header;  // Cmd = CMD_ID_WRITE_TO_HEADER
  FOURCHARID id;           // the header entry
};

// CMD_ID_WRITE_TO_NVR: store one 'F' or 'S' entry now.
struct MSG_NVRAM_WRITE_TO_NVR {
  GENERIC_MESSAGE Header;  // Cmd = CMD_ID_WRITE_TO_NVR
  FOURCHARID id;           // the entry
};

// CMD_ID_READ_SONAR_DATA and CMD_ID_WRITE_SONAR_DATA: "sonar.dat".
struct MSG_READ_SONAR_DATA {
  GENERIC_MESSAGE Header;        // Cmd = CMD_ID_READ_SONAR_DATA or _WRITE_
  SONAR_DATA_BLOCK* pSonarData;  // the caller's block
  BOOLEAN bSuccess;              // set by the task
};
typedef MSG_READ_SONAR_DATA MSG_WRITE_SONAR_DATA;

// CMD_ID_READ_PERSONALIZED and CMD_ID_WRITE_PERSONALIZED: "personal.dat".
struct MSG_READ_PERSONALIZED {
  GENERIC_MESSAGE Header;                   // Cmd = CMD_ID_READ_PERSONALIZED or _WRITE_
  PERSONALIZATION_DATA_BLOCK* pPersonData;  // the caller's block
  BOOLEAN bSuccess;                         // set by the task
};
typedef MSG_READ_PERSONALIZED MSG_WRITE_PERSONALIZED;

// The task's entry; never returns.
void T_NVRAM_vMain(void);

// Opens and checks the store: writes "CNVR" = TRUE, marks a fresh store with
// the current version, and erases a store of another format keeping "SMDL"
// and "SCFO". A damaged store is mended: records beyond the end of a cut
// entries file are given up and the rest kept; a store whose status file
// cannot be trusted, or whose version cannot be read, is rebuilt keeping
// the unit header's records that can be read (model and serial number among
// them), and T_NVRAM_bStoreRebuilt says so. A store directory that cannot be
// used is the fatal error "NVR Hardware Failure". Also called by the factory
// test after it erases the store.
void T_NVRAM_vInitHardware(void);

// TRUE once this start has had to rebuild a damaged store (the start-up
// tells the user).
BOOLEAN T_NVRAM_bStoreRebuilt(void);

// Saves the changed 'F' and 'S' entries (header entries always; only the
// save-always list in the burn-in and point-of-sale states) and flushes the
// two settings files. Does nothing while "CCST" does not exist.
void T_NVRAM_vHandleDataSave(void);

// The row of the id in the unit header, 0xFFFFFFFF for any other id.
U32 T_NVRAM_u32FetchItemNumber(FOURCHARID id);

// The save timer while it runs, none otherwise (for tests).
const CLKBLK* T_NVRAM_pSaveTimer(void);
