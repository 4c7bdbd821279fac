#include "core/t_nvram.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "core/h_backlight.h"
#include "platform/u_reset.h"

// ---------------------------------------------------------------------------
// Constants

namespace {

constexpr FOURCHARID NO_ID = 0xFFFFFFFFu;

// The system states ("CCST") in which only the save-always list is saved.
constexpr U32 CCST_BURN_IN = 2;
constexpr U32 CCST_POINT_OF_SALE = 6;

// Saved even in the burn-in and point-of-sale states.
constexpr FOURCHARID s_4chSaveAlways[] = {
    DBID_SCUO, DBID_CREV, DBID_SCFO, DBID_SFVR, DBID_SMDL, DBID_SENB, DBID_SENU, DBID_SEDB, DBID_SEDU,
    DBID_SEIB, DBID_SEIU, DBID_SETB, DBID_SLNG, DBID_SIMT, DBID_SCOM, DBID_SCOP, DBID_SNNS, DBID_SFID,
    DBID_SFSR, DBID_STMD, DBID_SDBV, DBID_SDEN, DBID_SNNT, DBID_SMAC, DBID_SNMV,
};

// What a version change keeps: the model and the unit's configuration.
constexpr FOURCHARID s_aVersionChangeKeep[] = {DBID_SMDL, DBID_SCFO};

// What the rebuild of a damaged store keeps when it can read it: the unit
// header, which identifies the unit (model, serial number, configuration);
// without it the next start would take the unit for one fresh from
// production.
constexpr FOURCHARID s_aDamageKeep[] = {DBID_CREV, DBID_SCFO, DBID_SMDL, DBID_SENB, DBID_SENU,
                                        DBID_SEDB, DBID_SEDU, DBID_SEIB, DBID_SEIU, DBID_SETB,
                                        DBID_SCOM, DBID_SSTD, DBID_SMAC};

// ---------------------------------------------------------------------------
// Static data

// The save timer; none before the start and after a shutdown. Written by the
// task only; atomic so that a test may look at it.
std::atomic<CLKBLK*> s_pSaveSettings{nullptr};

// This start rebuilt a damaged store.
std::atomic<bool> s_bStoreRebuilt{false};

// ---------------------------------------------------------------------------
// Static functions

[[noreturn]] void fatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

bool isSaveAlways(FOURCHARID id) {
  return std::find(std::begin(s_4chSaveAlways), std::end(s_4chSaveAlways), id) != std::end(s_4chSaveAlways);
}

BOOLEAN writeEntry(FOURCHARID id, DB_DATA_TYPE data) {
  NVR_ENTRY entry{};
  entry.id = id;
  entry.data = data;
  return H_NVRAM_bWriteFCID(&entry);
}

BOOLEAN writeVersion() {
  DB_DATA_TYPE data{};
  data.u32Val = T_NVRAM_VERSION;
  return writeEntry(DBID_NVER, data);
}

// A stored value goes into the database at P_NORMAL, so that it stands when
// its owner registers the default at P_DEFAULT_SETTING.
void loadIntoDatabase(FOURCHARID id, DB_DATA_TYPE data) {
  if (H_DATABASE_bFetch(id, nullptr, nullptr, nullptr)) {
    (void)H_DATABASE_bUpdateValue(id, data, P_NORMAL);
  } else {
    (void)H_DATABASE_bUpdateEverything(id, data, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
}

void registerHeader(UNIT_HEADER_CONTROL* pRow) {
  if (!H_DATABASE_bRegisterForDataWithConditions(pRow->id, M_NVRAM, TRUE, FALSE, FALSE)) {
    fatal(__LINE__, "Database: problem registering");
  }
}

// Registers for a header entry the store does not hold yet and stores the
// database's value of it, if it has a valid one.
void followNewHeader(UNIT_HEADER_CONTROL* pRow) {
  registerHeader(pRow);
  DB_DATA_TYPE data{};
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetch(pRow->id, &data, &bValid, nullptr) && bValid) {
    if (!writeEntry(pRow->id, data)) {
      fatal(__LINE__, "NVRAM - error writing header");
    }
    H_NVRAM_vFlashWriteBack();
  }
  pRow->bRegistered = TRUE;
}

// A store of another format is erased, keeping the model and the unit's
// configuration, then marked with the current version. The erase works in
// place and writes the version last, so a process stopped at any point of
// it leaves a store that is still "of another format" and still holds the
// kept entries: the next start simply does the erase again.
void rebuildStore(const FOURCHARID* pKeep, U32 u32Keep) {
  for (U32 i = 0; i < u32Keep; ++i) {
    H_NVRAM_vVersionChangeFindAndSave(pKeep[i]);
  }
  if (!H_NVRAM_bEraseKeeping(pKeep, u32Keep)) {
    log_me("[%d]%s: NVRAM - store could not be erased completely", __LINE__, __func__);
  }
  if (H_NVRAM_eInit() == STATE_HARDWARE_FAILURE) {
    fatal(__LINE__, "NVR Hardware Failure");
  }
  if (!writeVersion()) {
    log_me("[%d]%s: NVRAM - version number could not be written", __LINE__, __func__);
  }
  H_NVRAM_vFlashWriteBack();
}

void loadStore() {
  // Header rows: a stored value goes into the database; every header entry
  // is followed, and one the store lacks is stored from the database.
  UNIT_HEADER_CONTROL* pHeader = H_NVRAM_pHeader();
  for (U32 u32Row = 0; u32Row < H_NVRAM_NUM_HEADER_ROWS; ++u32Row) {
    UNIT_HEADER_CONTROL* pRow = &pHeader[u32Row];
    NVR_ENTRY entry{};
    if (H_NVRAM_bReadUnitHeaderEntry(u32Row, &entry) && entry.id != DBID_NVER) {
      loadIntoDatabase(entry.id, entry.data);
      if (!pRow->bRegistered) {
        registerHeader(pRow);
        pRow->bRegistered = TRUE;
      }
    } else if (pRow->id != H_NVRAM_FREE_HEADER_ID && !pRow->bRegistered) {
      followNewHeader(pRow);
    }
  }

  // The special records, then every 'S' record, in record order.
  NVR_ENTRY entry{};
  for (U32 i = 0; H_NVRAM_bReadFEntry(i, &entry) && entry.id != NO_ID; ++i) {
    loadIntoDatabase(entry.id, entry.data);
  }
  for (U32 i = 0; H_NVRAM_bReadSEntry(i, &entry) && entry.id != NO_ID; ++i) {
    loadIntoDatabase(entry.id, entry.data);
  }
}

void handleWriteToHeader(FOURCHARID id) {
  U32 u32Row = T_NVRAM_u32FetchItemNumber(id);
  if (u32Row == NO_ID) {
    return;
  }
  UNIT_HEADER_CONTROL* pRow = &H_NVRAM_pHeader()[u32Row];
  if (!pRow->bRegistered) {
    followNewHeader(pRow);
  }
}

void handleWriteToNvr(FOURCHARID id) {
  const char cFirst = static_cast<char>(id & 0xFFu);
  DB_DATA_TYPE data{};
  if ((cFirst == 'F' || cFirst == 'S') && H_DATABASE_bFetch(id, &data, nullptr, nullptr)) {
    (void)writeEntry(id, data);
    H_NVRAM_vFlashWriteBack();
  }
}

void handleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (CLKBLK* pTimer = s_pSaveSettings.exchange(nullptr)) {
        (void)L_TIMER_Stop(pTimer);
        (void)L_TIMER_Release(pTimer);
      }
      T_NVRAM_vHandleDataSave();
      break;
    case CMD_ID_NEW_DATA: {
      auto* pNew = reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg);
      if (T_NVRAM_u32FetchItemNumber(pNew->FourCharId) != NO_ID) {
        (void)writeEntry(pNew->FourCharId, pNew->dbValue);
        H_NVRAM_vFlashWriteBack();
      }
      break;
    }
    case CMD_ID_RESET_POS: {
      // Restoring the factory defaults keeps the language last saved.
      NVR_ENTRY entry{};
      entry.id = DBID_SLNG;
      if (H_NVRAM_bGetItemByID(&entry)) {
        (void)H_DATABASE_bUpdateValue(DBID_SLNG, entry.data, P_NORMAL);
      }
      break;
    }
    case CMD_ID_WRITE_TO_HEADER:
      handleWriteToHeader(reinterpret_cast<MSG_NVRAM_WRITE_TO_HEADER*>(pMsg)->id);
      break;
    case CMD_ID_WRITE_TO_NVR:
      handleWriteToNvr(reinterpret_cast<MSG_NVRAM_WRITE_TO_NVR*>(pMsg)->id);
      break;
    case CMD_ID_SCRATCH_NVR:
      (void)H_NVRAM_bScratchNVR(H_NVRAM_SCRATCH_CODE1, H_NVRAM_SCRATCH_CODE2);
      break;
    case CMD_ID_READ_SONAR_DATA: {
      auto* pReq = reinterpret_cast<MSG_READ_SONAR_DATA*>(pMsg);
      pReq->bSuccess = pReq->pSonarData != nullptr && H_NVRAM_bReadSonarData(pReq->pSonarData);
      break;
    }
    case CMD_ID_WRITE_SONAR_DATA: {
      auto* pReq = reinterpret_cast<MSG_WRITE_SONAR_DATA*>(pMsg);
      pReq->bSuccess = pReq->pSonarData != nullptr && H_NVRAM_bWriteSonarData(pReq->pSonarData);
      H_NVRAM_vFlashWriteBack();
      break;
    }
    case CMD_ID_READ_PERSONALIZED: {
      auto* pReq = reinterpret_cast<MSG_READ_PERSONALIZED*>(pMsg);
      pReq->bSuccess = pReq->pPersonData != nullptr && H_NVRAM_bReadPersonalizationData(pReq->pPersonData);
      break;
    }
    case CMD_ID_WRITE_PERSONALIZED: {
      auto* pReq = reinterpret_cast<MSG_WRITE_PERSONALIZED*>(pMsg);
      pReq->bSuccess = pReq->pPersonData != nullptr && H_NVRAM_bWritePersonalizationData(pReq->pPersonData);
      H_NVRAM_vFlashWriteBack();
      break;
    }
    default:
      break;  // 47, 48 and anything else: disposed of unhandled
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

void T_NVRAM_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));

  if (H_DATABASE_bUpdateEverythingBoolean(DBID_CNVR, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE)) {
    fatal(__LINE__, "Somebody else registered the NVR status");
  }
  T_NVRAM_vInitHardware();
  loadStore();

  if (H_DATABASE_bUpdateEverythingU32(DBID_TNVR, M_NVRAM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    fatal(__LINE__, "Somebody else registered the NVR Task Maibox");
  }

  // Without a free timer there is no periodic save; saves on request and
  // at shutdown still happen.
  if (CLKBLK* pTimer = L_TIMER_Allocate()) {
    s_pSaveSettings =
        L_TIMER_Start(pTimer, T_NVRAM_SAVE_PERIOD_MS, T_NVRAM_SAVE_PERIOD_MS, SEMA_NVRAM_UPDATE);
  }

  // The back-light level has been loaded by now; the display task follows it.
  H_BACKLIGHT_vSetup(M_DISPLAY);

  static const SEMA s_aWaitList[] = {SEMA_MBOX_NVRAM, SEMA_NVRAM_UPDATE, 0};
  for (;;) {
    SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired == SEMA_NVRAM_UPDATE) {
      T_NVRAM_vHandleDataSave();
    } else if (fired == SEMA_MBOX_NVRAM) {
      MSGHEADER* pMsg;
      while ((pMsg = L_MBOX_Receive(M_NVRAM)) != nullptr) {
        handleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
        H_MEMORY_vDumpMail(pMsg);
      }
    }
  }
}

void T_NVRAM_vInitHardware(void) {
  NVR_STATE eState = H_NVRAM_eInit();
  if (eState == STATE_HARDWARE_FAILURE) {
    fatal(__LINE__, "NVR Hardware Failure");
  }
  (void)H_DATABASE_bUpdateValueBoolean(DBID_CNVR, TRUE, P_NORMAL);

  if (eState == STATE_VIRGIN) {
    (void)writeVersion();
    H_NVRAM_vFlashWriteBack();
  }

  U32 u32Records = 0;
  const NVR_DAMAGE eDamage = H_NVRAM_eCheckFiles(&u32Records);
  switch (eDamage) {
    case NVR_STATUS_DAMAGED:
      // Loading what such a file lists would fill the database's memory
      // and stop the start; nothing in it tells a written record.
      log_me("[%d]%s: NVRAM - nvr_statbit.dat lists %u records or impossible bits, store rebuilt", __LINE__,
             __func__, u32Records);
      rebuildStore(s_aDamageKeep, std::size(s_aDamageKeep));
      s_bStoreRebuilt = true;
      return;
    case NVR_ENTRIES_CUT:
      log_me(
          "[%d]%s: NVRAM - nvr_entries.dat is cut short: %u records beyond its end given up, the rest kept",
          __LINE__, __func__, u32Records);
      break;
    case NVR_NOTHING_WRITTEN:
      // Nothing of the user's is in it, so nothing is lost and nothing is
      // said on screen: the store is new, as on a first start.
      log_me("[%d]%s: NVRAM - no record written, store started as new", __LINE__, __func__);
      (void)writeVersion();
      H_NVRAM_vFlashWriteBack();
      break;
    case NVR_WHOLE:
      break;
  }

  NVR_ENTRY version{};
  if (!H_NVRAM_bReadUnitHeaderEntry(0, &version)) {
    if (eDamage != NVR_ENTRIES_CUT) {
      // A status file cut short, a cleared version bit or an entries file
      // that ends before every header record: rebuilt, since the unit
      // could otherwise never start again.
      log_me("[%d]%s: NVRAM - no NVR version number, store rebuilt", __LINE__, __func__);
      rebuildStore(s_aDamageKeep, std::size(s_aDamageKeep));
      s_bStoreRebuilt = true;
    } else {
      // Only the version went with the end of a cut entries file: the
      // records that stand are this format's.
      (void)writeVersion();
      H_NVRAM_vFlashWriteBack();
    }
  } else if (version.data.u32Val != T_NVRAM_VERSION) {
    log_me("[%d]%s: NVRAM - version 0x%08x replaced by 0x%08x", __LINE__, __func__, version.data.u32Val,
           T_NVRAM_VERSION);
    rebuildStore(s_aVersionChangeKeep, std::size(s_aVersionChangeKeep));
  }
}

BOOLEAN T_NVRAM_bStoreRebuilt(void) { return s_bStoreRebuilt.load() ? TRUE : FALSE; }

void T_NVRAM_vHandleDataSave(void) {
  U32 u32State = 0;
  if (!H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
    return;
  }
  const bool bRestricted = u32State == CCST_BURN_IN || u32State == CCST_POINT_OF_SALE;

  for (char cMatch : {'F', 'S'}) {
    MULTI_FETCH_CONTROL_STRUCTURE control{};
    control.cMatch = cMatch;
    while (H_DATABASE_bFetchNextBeginningWith(&control)) {
      if (bRestricted && !isSaveAlways(control.id)) {
        continue;
      }
      if (T_NVRAM_u32FetchItemNumber(control.id) == NO_ID) {
        // Only what differs from the store is written, to spare the flash.
        NVR_ENTRY stored{};
        stored.id = control.id;
        if (H_NVRAM_bGetItemByID(&stored) && stored.data.u32Val == control.data.u32Val) {
          continue;
        }
      }
      (void)writeEntry(control.id, control.data);
    }
  }
  H_NVRAM_vFlashWriteBack();
}

U32 T_NVRAM_u32FetchItemNumber(FOURCHARID id) {
  const UNIT_HEADER_CONTROL* pHeader = H_NVRAM_pHeader();
  for (U32 u32Row = 0; u32Row < H_NVRAM_NUM_HEADER_ROWS; ++u32Row) {
    if (pHeader[u32Row].id != H_NVRAM_FREE_HEADER_ID && pHeader[u32Row].id == id) {
      return u32Row;
    }
  }
  return NO_ID;
}

const CLKBLK* T_NVRAM_pSaveTimer(void) { return s_pSaveSettings.load(); }
