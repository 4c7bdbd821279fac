// The sonar history task.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/s_depth.h"
#include "sonar/s_fishid.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/s_tsu.h"

namespace {

constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_SSSP = H_DBIDS_Id("SSSP");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_TSMG = H_DBIDS_Id("TSMG");

constexpr U32 DEFAULT_TRANSDUCER = 1;
constexpr U32 DEFAULT_BEAM_SELECTION = 1;
constexpr U32 DEFAULT_CHART_SPEED = 5;

// The column the hand-over fills (RES_TSU), and the columns counted per beam.
std::array<U8, S_TSU_COLUMN_SAMPLES> s_au8ColumnData{};
TSU_STORE_COLUMN s_column{1, 0, s_au8ColumnData.data(), {}, 0.0f, 0, FALSE, 0, S_TSU_COLUMN_SAMPLES};
FISH_TARGET_LIST s_columnFish{};
// The fish of every column added, per beam (RES_FISHID).
std::array<FISH_TARGET_HISTORY, T_N_PROCESS_BEAMS> s_FishHistory{};
std::array<std::atomic<U32>, T_N_PROCESS_BEAMS> s_au32Columns{};

// A setting kept when stored, else written with its default.
void registerDefault(FOURCHARID id, DB_DATA_TYPE value, DATA_TYPE type) {
  DB_ATTRIBUTES attributes{type, nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(id, &value, P_DEFAULT_SETTING, &attributes);
}

void registerDatabaseItems() {
  DB_DATA_TYPE value{};
  value.u32Val = DEFAULT_TRANSDUCER;
  registerDefault(ID_SSTS, value, D_UNKNOWN);
  value.u32Val = DEFAULT_BEAM_SELECTION;
  registerDefault(ID_SSSV, value, D_UNKNOWN);
  value.u32Val = DEFAULT_CHART_SPEED;
  registerDefault(ID_SSSP, value, D_UNKNOWN);
  value = DB_DATA_TYPE{};
  value.fVal = 0.0f;
  registerDefault(ID_SSLD, value, D_DEPTH);
  for (FOURCHARID id : std::array<FOURCHARID, 3>{ID_SSTS, ID_SSSV, DBID_SSEN}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_HISTORY, TRUE, FALSE, FALSE);
  }
}

// The automatic range hugs the bottom when fishing through ice. Read at the
// start and on a restore of factory defaults; any other change of the
// fishing mode restarts the unit.
void takeFishingMode() {
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  S_DEPTH_vSetIceMode(bIce != FALSE ? TRUE : FALSE);
}

U32 fetchU32(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}

void handleNotice(const MESSAGE_NEW_DATA* pNotice) {
  if (pNotice->FourCharId == ID_SSTS) {
    S_TRANSDUCER_vEnable(static_cast<U8>(pNotice->dbValue.u32Val));
  } else if (pNotice->FourCharId == DBID_SSEN) {
    // The sonar off leaves no transducer; on again, the selected one.
    S_TRANSDUCER_vEnable(pNotice->dbValue.u32Val != 0 ? static_cast<U8>(fetchU32(ID_SSTS, 0)) : 0);
  } else if (pNotice->FourCharId != ID_SSSV) {
    return;
  }
  T_N_HISTORY_vSelectPingMode();
}

}  // namespace

void T_N_HISTORY_vSelectPingMode() {
  const U32 u32Selection = fetchU32(ID_SSSV, DEFAULT_BEAM_SELECTION);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  const L_MUTEX_Guard guard(RES_PINGLIST);
  T_N_PING_vClearPingList(FALSE);
  if (u32Selection == 0 || u32Selection == 5) {
    T_N_PING_bAddBeamToPingList(0, FALSE);
  }
  if (u8Transducer != 19 && u8Transducer != 20) {
    T_N_PING_bAddBeamToPingList(1, FALSE);
  }
}

void T_N_HISTORY_vAddColumns(U32 u32NumColumns, U8 Beam, U8 /*u8Transducer*/) {
  if (u32NumColumns == 0 || Beam >= T_N_PROCESS_BEAMS) {
    return;
  }
  const L_MUTEX_Guard tsu(RES_TSU);
  const L_MUTEX_Guard history(RES_HISTORY);
  for (U32 i = 0; i < u32NumColumns; ++i) {
    BOOLEAN bNoiseTooHigh = FALSE;
    const ACCUMULATOR_STATUS eStatus = T_N_PROCESS_eGetDataForDisplay(
        Beam, &s_column, nullptr, 0, 0, nullptr, 0, 0, &s_columnFish, 0, 0, FALSE, &bNoiseTooHigh);
    s_column.u32SmoothedDepthInSamples = T_N_PROCESS_u32GetSmoothedDepthInSamples(Beam);
    // A column without a new ping repeats the fish of the last, shown once.
    if (eStatus == ACCUMULATOR_HAD_NEW_DATA) {
      S_FISHID_vAddFishTargetListToHistory(&s_FishHistory[Beam], &s_columnFish);
    } else if (eStatus == ACCUMULATOR_HAD_NO_NEW_DATA) {
      S_FISHID_vDuplicateFishTargetListInHistory(&s_FishHistory[Beam]);
    } else {
      S_FISHID_vAddEmptyFishTargetListToHistory(&s_FishHistory[Beam]);
    }
    s_au32Columns[Beam].fetch_add(1, std::memory_order_relaxed);
  }
}

const FISH_TARGET_HISTORY* T_N_HISTORY_pFishHistory(U8 Beam) {
  return Beam < T_N_PROCESS_BEAMS ? &s_FishHistory[Beam] : nullptr;
}

U32 T_N_HISTORY_u32ColumnsAdded(U8 Beam) {
  return Beam < T_N_PROCESS_BEAMS ? s_au32Columns[Beam].load(std::memory_order_relaxed) : 0;
}

BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID eView, SPLIT_WINDOW_TYPE eSplit) {
  S32 s32View = eView;
  if (eView == UNKNOWN_VIEW) {
    s32View = NO_VIEW_PRIORITY;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  }
  S32 s32Split = eSplit;
  if (eSplit == UNKNOWN_SPLIT) {
    s32Split = NO_SPLIT_WINDOW;
    H_DATABASE_bFetchS32(DBID_CVAS, &s32Split, nullptr, nullptr);
  }
  switch (s32View) {
    case 21:
    case 30:
    case 32:
    case 33:
    case 38:
    case 39:
    case 61:
    case 62:
    case 64:
      return TRUE;
    case 29:
    case 42:
    case 50:
    case 67:
      return s32Split == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    case 40:
    case 58:
    case 59:
      return s32Split == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

float T_N_HISTORY_fGetLowerRangeForDisplay() {
  float fLower = 0.0f;
  H_DATABASE_bFetchFloat(ID_SSLD, &fLower, nullptr, nullptr);
  const UNIT_TYPE eUnits = static_cast<UNIT_TYPE>(fetchU32(DBID_SUDP, U_FEET));
  if (!std::isfinite(fLower) || T_N_PING_bAutoDepthRange(fLower, eUnits)) {
    return 0.0f;
  }
  return fLower;
}

void T_N_HISTORY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  registerDatabaseItems();
  takeFishingMode();
  for (FISH_TARGET_HISTORY& history : s_FishHistory) S_FISHID_vInitialiseHistory(&history);
  S_TRANSDUCER_vEnable(static_cast<U8>(fetchU32(ID_SSTS, DEFAULT_TRANSDUCER)));
  // The list is there before the mailbox is published, so that the ping
  // task's first pass finds it.
  T_N_HISTORY_vSelectPingMode();
  H_DATABASE_bUpdateEverythingU32(ID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_HISTORY);
    if (pMsg == nullptr) {
      continue;
    }
    const CMD_ID eCmd = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg)->Cmd;
    if (eCmd == CMD_ID_NEW_DATA) {
      handleNotice(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
    } else if (eCmd == CMD_ID_RESET_POS) {
      takeFishingMode();
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}
