// The ping task: descriptor pool, ping list, settings, and the single-beam
// down ping through the co-processor (or from the simulator).
#include "sonar/t_n_ping.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "startup/t_startup.h"
#include "core/u_shutdown.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/h_coproc.h"
#include "platform/h_xmitpower.h"
#include "platform/u_reset.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_txcycles.h"
#include "sonar/t_n_process.h"
#include "sonar/u_ping.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"

namespace {

// --- constants ---------------------------------------------------------------------

constexpr const char* MODULE_PATH = "./Working/SOURCE/t_n_ping";

// Six descriptors share each heap block that T_N_PING_vMain allocates.
constexpr U32 DESCRIPTORS_PER_BLOCK = 6;
// The raw samples fill the first T_N_PING_MAX_SAMPLES bytes, and pu8TvgdData points at the second
// half.
constexpr U32 DESCRIPTOR_BYTES = 2 * T_N_PING_MAX_SAMPLES;             // raw, then gain-corrected
constexpr U32 BLOCK_BYTES = DESCRIPTORS_PER_BLOCK * DESCRIPTOR_BYTES;  // 396,000
// Size of each pass's noise array. takeChannel also divides the noise sum by it.
constexpr U32 NOISE_BYTES = S_COPROC_NOISE_SAMPLES;
// Subtracted from the task's priority value once the descriptor pool is set up.
constexpr PRIORITY PRIORITY_STEP = 5;

// Poll interval while waiting for the "TSMG" entry before the main loop starts.
constexpr U32 HISTORY_POLL_US = 5000;
constexpr U32 IDLE_LONGEST_WAIT_MS = 100;
// Pause after a pass that mails nothing, so a failed or empty pass does not spin.
constexpr U32 NO_PING_SLEEP_US = 40000;
// Pause when the ping list is empty; it is taken outside the list lock.
constexpr U32 EMPTY_LIST_SLEEP_US = 100000;

// Lowest depth to ping outside ice mode, and the lowest depth to listen in every mode.
constexpr float FLOOR_METRES = 2.1336f;  // 7 ft
constexpr float ICE_FLOOR_METRES = 1.0f;
// Beam 1's listening depth is capped here before it becomes a sample count.
constexpr float BEAM1_LISTEN_LIMIT_METRES = 350.0f;
// In ice mode this fixed value stands in for both noise levels instead of the measured bytes.
constexpr U8 ICE_NOISE_LEVEL = 20;
constexpr U8 DETECTION_BB_POWER = 236;

// Listen factors. fLocalFindDepthToPing takes one per call in order, wrapping after the sixteenth,
// and multiplies the next depth by it.
constexpr std::array<float, 16> fNewPingDepth = {1.294f, 1.345f, 1.385f, 1.228f, 1.263f, 1.338f,
                                                 1.322f, 1.279f, 1.326f, 1.307f, 1.221f, 1.245f,
                                                 1.398f, 1.251f, 1.273f, 1.306f};

// Entries the task reads or writes.
constexpr FOURCHARID ID_ISEN = H_DBIDS_Id("ISEN");
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSTC = H_DBIDS_Id("SSTC");
constexpr FOURCHARID ID_SSTP = H_DBIDS_Id("SSTP");
constexpr FOURCHARID ID_SSMD = H_DBIDS_Id("SSMD");
constexpr FOURCHARID ID_STVG = H_DBIDS_Id("STVG");
constexpr FOURCHARID ID_SIXK = H_DBIDS_Id("SIXK");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSWA = H_DBIDS_Id("SSWA");
constexpr FOURCHARID ID_SSNF = H_DBIDS_Id("SSNF");
constexpr FOURCHARID ID_SICA = H_DBIDS_Id("SICA");
constexpr FOURCHARID ID_SICR = H_DBIDS_Id("SICR");
constexpr FOURCHARID ID_CSIC = H_DBIDS_Id("CSIC");
constexpr FOURCHARID ID_SFVO = H_DBIDS_Id("SFVO");
constexpr FOURCHARID ID_SFVA = H_DBIDS_Id("SFVA");
constexpr FOURCHARID ID_YFVO = H_DBIDS_Id("YFVO");
constexpr FOURCHARID ID_YFVA = H_DBIDS_Id("YFVA");
constexpr FOURCHARID ID_SLFD = H_DBIDS_Id("SLFD");
constexpr FOURCHARID ID_CSPD = H_DBIDS_Id("CSPD");
constexpr FOURCHARID ID_CSSD = H_DBIDS_Id("CSSD");
constexpr FOURCHARID ID_SSSR = H_DBIDS_Id("SSSR");
constexpr FOURCHARID ID_IDE2 = H_DBIDS_Id("IDE2");
constexpr FOURCHARID ID_IDE8 = H_DBIDS_Id("IDE8");
constexpr FOURCHARID ID_CSF2 = H_DBIDS_Id("CSF2");
constexpr FOURCHARID ID_CSFL = H_DBIDS_Id("CSFL");
constexpr FOURCHARID ID_SSW1 = H_DBIDS_Id("SSW1");
constexpr FOURCHARID ID_SSW2 = H_DBIDS_Id("SSW2");
constexpr FOURCHARID ID_SCFE = H_DBIDS_Id("SCFE");
constexpr FOURCHARID ID_SCIE = H_DBIDS_Id("SCIE");
constexpr FOURCHARID ID_SCJE = H_DBIDS_Id("SCJE");
constexpr FOURCHARID ID_TPNG = H_DBIDS_Id("TPNG");
constexpr FOURCHARID ID_TSMG = H_DBIDS_Id("TSMG");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_CLDC = H_DBIDS_Id("CLDC");
constexpr FOURCHARID ID_SFEF = H_DBIDS_Id("SFEF");
constexpr FOURCHARID ID_CSLD = H_DBIDS_Id("CSLD");
constexpr FOURCHARID ID_TPCC = H_DBIDS_Id("TPCC");

// With either of these views, the dual-beam listen factor applies, and in deep salt water with
// beam 1 selected, deep-water mode is set.
constexpr LAYER_ID VIEW_DUAL_BEAM = static_cast<LAYER_ID>(33);
constexpr LAYER_ID VIEW_DUAL_BEAM_ICE = static_cast<LAYER_ID>(64);

// --- types ----------------------------------------------------------------------------

// What a command was built from; a beam the list never holds (5) is only
// sent again when one of these changed.
struct LAST_COMMAND {
  // The fields below are compared one by one by sameAsLast and multiSameAsLast.
  BEAM beamSelected = BEAM_NONE;
  U32 u32Power = 0;
  U32 u32Cycles = 0;
  float fDepthToPing = -1.0f;
  float fDepthToListen = -1.0f;
  U8 u8Bandwidth200 = 0;
  U8 u8BandwidthLF = 0;
  BOOLEAN bSimulate = FALSE;
  BOOLEAN bBurnIn = FALSE;
  LAYER_ID view = static_cast<LAYER_ID>(-2);
  U32 u32Frequency200 = 0;
  U32 u32FrequencyLF = 0;
  U32 u32Transducer = 0;
  U32 u32NoiseFilter = 0;
  // Until a command has been recorded, nothing can count as the same as the last one.
  bool bValid = false;
};

// A resource lock held for a scope, released on every path.
using ResourceGuard = L_MUTEX_Guard;

// --- static data ------------------------------------------------------------------------

std::array<PING_DESCRIPTOR, T_N_PING_DESCRIPTORS> PingDescriptor{};
// Backing store of the Q_PING queue, which T_N_PING_vMain defines over it.
std::array<PING_DESCRIPTOR*, T_N_PING_DESCRIPTORS> QueueOfAvailableDescriptorPointers{};

// The ping list (RES_PINGLIST). The size is also read without the lock.
std::array<BEAM, T_N_PING_LIST_SIZE> s_PingList = [] {
  // Unused slots hold BEAM_NONE.
  std::array<BEAM, T_N_PING_LIST_SIZE> a{};
  a.fill(BEAM_NONE);
  return a;
}();
// Written only under RES_PINGLIST; it is atomic so that reads without the lock see a whole value.
std::atomic<U8> s_u8PingListSize{0};
// Starting at the list size makes the first non-empty pass take entry 0, whatever the list holds.
U8 s_u8CurrentPingIndex = T_N_PING_LIST_SIZE;

// Only stored; the ping passes do not read it.
std::atomic<BOOLEAN> s_bInStandByMode{FALSE};

// Settings (kept current from notices, in the task's thread).
BOOLEAN s_bSonarEnabled = TRUE;
// Chooses the pass in pingPass and feeds the cycle rules; it is also set under RES_SONAR_SHARE
// from "SSTS" notices.
U32 s_db_TransducerSelect = 0;
// 0 selects the depth rules of S_TXCYCLES_u8CalculateTxCycles; any other value is used as the
// cycle count for every beam.
U32 s_db_u32TransmitCycles = 0;
// A value from TXPOWER_LOW to TXPOWER_HI is used as given; any other value selects power by depth.
U32 s_db_u32TransmitPower = 0;
// 0 means no maximum, and the transducer's maximum range applies instead.
float s_db_MaximumDepthToPing = 0.0f;
UNIT_TYPE s_unitsDepth = U_FEET;
BOOLEAN s_bSelectTvgView = TRUE;
BOOLEAN s_bSelectImagingTvgView = TRUE;
BOOLEAN s_bFlasherICEOn = FALSE;
BOOLEAN s_bAutoDepthRange = TRUE;
U32 s_u32WaterType = WATER_FRESH;
U32 s_u32NoiseFilterValue = 0;
U32 s_eConeAngleSelection = 0;
U32 s_eInterferenceRejection = 1;
// Set from a "CSIC" notice; the main loop then shuts the system down at the top of its next pass.
std::atomic<BOOLEAN> s_bICEModeChanged{FALSE};
U32 s_u32FVOrientation = 0;
BOOLEAN s_bFVBackgroundPinging = TRUE;
// Only stored and written to "SLFD".
U32 s_u32DelayAfterLFBeamMS = 0;
// Cleared when the items are registered and not set again here, which is why writeFrequency200
// always takes the cone's frequency.
struct {
  BOOLEAN b2D;           // 2-D chirp
  BOOLEAN bDownImaging;  // down-looking imaging chirp
  BOOLEAN bSideImaging;  // side-looking imaging chirp
} s_ChirpSettings{};

// Run state.
BOOLEAN s_bSystemPinging = FALSE;
// Starts TRUE, so nothing is sent until the state and the sonar enable allow real pinging.
BOOLEAN s_bSimulateCoprocessor = TRUE;
BOOLEAN s_bBurnInMode = FALSE;

// Single-beam mode.
LAST_COMMAND s_lastCommand;
// A value of 1 stops sameAsLast from matching, so the next pass sends a fresh command.
U8 s_u8LastTxFail = 0;
// Number of sequences in the last command built; 0 means it asked for no receive.
S8 s_s8BeamSequenceSave = 0;
// Passes left before a new command may be built; see the trace in singleBeamPass.
S8 s_s8BeamSequenceCountDown = 0;
// Flips on each ice-mode pass, so the depths are shortened on every other pass.
bool s_bIceAlternate = false;
std::array<U8, NOISE_BYTES> s_au8NoiseData{};
// Scratch area that commandBuffer returns while nothing goes to the co-processor.
std::array<U8, S_COPROC_COMMAND_BYTES> s_au8SimulatedCommand{};  // a command never sent

// What each of the two passes keeps of its own: its last command, the
// transmit-fail byte of its last real receive, its count-down, its ice
// alternation and its noise bytes.
struct MULTI_PASS {
  // Each pass keeps its own copies, so switching between the side and three-channel passes does
  // not make one repeat the other's command.
  LAST_COMMAND last;
  U32 u32SideFrequency = 0;
  U32 u32DownFrequency = 0;
  float fRange = -1.0f;
  BOOLEAN bBackground = FALSE;
  U8 u8LastTxFail = 0;
  S8 s8Save = 0;
  S8 s8CountDown = 0;
  bool bIceAlternate = false;
  // Noise bytes of this pass's last receive, filled by S_DEMULTIPLEX_sExtractChannel.
  std::array<U8, NOISE_BYTES> au8Noise{};
};
MULTI_PASS s_sidePass;
MULTI_PASS s_threePass;

// Depth logic.
int iNewPingIndex = 0;
// Count of consecutive passes without a valid depth.
U32 u32InvalidDepthCnt = 0;
// Grows by one on each pass while the depth reads as 0, pushing the search depth deeper by 5 m a
// step.
U16 s_u16DepthSearchThrottle = 0;

// --- static functions ---------------------------------------------------------------------

[[noreturn]] void fatal(U32 u32Line, const char* zText) {
  // Reports the error and resets; U_RESET_vReset is expected not to return, as [[noreturn]]
  // requires.
  ERROR_error(MODULE_PATH, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// A sleep does not count as the task's running time.
void sleepMicros(U32 u32Micros) {
  // The task is marked inactive around the sleep and active again afterwards.
  L_TASK_Deactivate();
  L_CLOCK_vSleepMicros(u32Micros);
  L_TASK_Activate();
}

// TRUE only when the database fetch succeeds; whether the entry is valid is not checked.
bool fetchU32(FOURCHARID id, U32* pu32Value) {
  return H_DATABASE_bFetchU32(id, pu32Value, nullptr, nullptr) == TRUE;
}

U32 fetchU32Or(FOURCHARID id, U32 u32Default) {
  // The variable starts at u32Default, and whatever a failed fetch leaves in it is returned.
  U32 u32Value = u32Default;
  fetchU32(id, &u32Value);
  return u32Value;
}

// A float entry; a value that is not a finite number counts as missing.
bool fetchFloat(FOURCHARID id, float* pfValue, BOOLEAN* pbValid = nullptr) {
  float fValue = 0.0f;
  BOOLEAN bValid = FALSE;
  // A failed fetch and a NaN or infinite value are treated alike: *pfValue is left alone and
  // *pbValid becomes FALSE.
  if (!H_DATABASE_bFetchFloat(id, &fValue, &bValid, nullptr) || !std::isfinite(fValue)) {
    if (pbValid != nullptr) *pbValid = FALSE;
    return false;
  }
  *pfValue = fValue;
  if (pbValid != nullptr) *pbValid = bValid;
  return true;
}

BOOLEAN fetchBooleanOr(FOURCHARID id, BOOLEAN bDefault) {
  BOOLEAN bValue = bDefault;
  H_DATABASE_bFetchBoolean(id, &bValue, nullptr, nullptr);
  return bValue;
}

// Transducer 27 counts as an ice transducer only while the ice flasher is on.
bool isIceTransducer(U32 u32Transducer) {
  switch (u32Transducer) {
    case 28:
    case 29:
    case 30:
    case 31:
    case 33:
    case 34:
    case 35:
      return true;
    case 27:
      return s_bFlasherICEOn == TRUE;
    default:
      return false;
  }
}

// Non-ice transducers always take 200; for ice transducers the cone selection chooses, and unknown
// selections fall back to 200.
U32 frequency200ForCone(U32 u32Transducer) {
  if (!isIceTransducer(u32Transducer)) {
    return 200;
  }
  switch (s_eConeAngleSelection) {
    case 0:  // Spectrum_15_21
    case 2:  // Spectrum_15
      return 210;
    case 1:  // Spectrum_21
      return 170;
    default:
      return 200;
  }
}

// The maximum depth to ping means none: below 2 ft, 1 m or 1 fathom in the
// display unit.
bool noMaximumDepth(float fMaximum) { return T_N_PING_bAutoDepthRange(fMaximum, s_unitsDepth) == TRUE; }

// With no maximum set (for example 0, which converts to under 2 ft), the transducer's maximum
// range is used.
float maximumDepthToPing() {
  return noMaximumDepth(s_db_MaximumDepthToPing) ? S_TRANSDUCER_fMaximumDepthRangeMetres()
                                                 : s_db_MaximumDepthToPing;
}

// pingPass checks this list before the side-looking and three-channel lists.
bool isSingleBeamTransducer(U32 u32Transducer) {
  switch (u32Transducer) {
    case 1:
    case 4:
    case 11:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 27:
    case 29:
      return true;
    default:
      return false;
  }
}

// --- settings -------------------------------------------------------------------------------

void registerFor(FOURCHARID id) { H_DATABASE_bRegisterForDataWithConditions(id, M_PING, TRUE, FALSE, FALSE); }

void writeSetting(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE type = D_UNKNOWN) {
  // Settings written this way never go stale.
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, type, nullptr, DB_NEVER_STALE);
}

// Applies the system state S (steps under RES_SONAR_SHARE); bNotice: it came
// as a "CCST" notice.
void applySystemState(SYSTEM_STATE eState, bool bNotice) {
  {
    const ResourceGuard lock(RES_SONAR_SHARE);
    // The simulation and point-of-sale states play recordings instead of pinging the hardware.
    const bool bRecorded = eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE;
    // The simulate switch and the stored state change only when the state really changes; the
    // pinging decision below is made on every call.
    if (eState != U_PING_eGetSystemState()) {
      s_bSimulateCoprocessor = bRecorded ? TRUE : FALSE;
      H_COPROC_vSimulate(s_bSimulateCoprocessor);
      if (bRecorded) {
        // A transmit failure of the real mode says nothing of recordings.
        s_u8LastTxFail = 0;
        s_sidePass.u8LastTxFail = 0;
        s_threePass.u8LastTxFail = 0;
        // The two depth entries are reset to 0 when entering a recorded state.
        H_DATABASE_bUpdateEverythingFloat(ID_IDE2, 0.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingFloat(ID_IDE8, 0.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
      }
      U_PING_vSetSystemState(eState);
    }
    BOOLEAN bFef = FALSE;
    BOOLEAN bFefValid = FALSE;
    // Here "SFEF" counts only when the fetch succeeds, the entry is valid and its value is TRUE.
    const bool bFefSet = H_DATABASE_bFetchBoolean(ID_SFEF, &bFef, &bFefValid, nullptr) && bFefValid && bFef;
    // Recorded states always ping. Otherwise, a set "SFEF" without a detected transducer stops
    // pinging, and state 0 and PC connect never ping.
    if (bRecorded) {
      s_bSystemPinging = TRUE;
    } else if (bFefSet && !T_STARTUP_bIsSonarTransducerDetected()) {
      s_bSystemPinging = FALSE;
    } else {
      s_bSystemPinging = (eState == 0 || eState == STATE_PC_CONNECT) ? FALSE : TRUE;
    }
    s_bBurnInMode = eState == STATE_BURN_IN ? TRUE : FALSE;
  }
  // runSystem calls this with bNotice false, so it gets only the locked part above.
  if (!bNotice) {
    return;
  }
  BOOLEAN bFef = FALSE;
  // Unlike the check above, this one ignores the validity flag.
  const bool bFefExists = H_DATABASE_bFetchBoolean(ID_SFEF, &bFef, nullptr, nullptr) == TRUE && bFef;
  if (eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE ||
      (!bFefExists && (eState == STATE_BURN_IN || eState == STATE_NORMAL_RUN))) {
    s_db_TransducerSelect = fetchU32Or(ID_SSTS, s_db_TransducerSelect);
    // Every matching state except normal run writes 1 to "ITXD".
    if (eState != STATE_NORMAL_RUN) {
      writeSetting(DBID_ITXD, 1, P_NORMAL);
    }
  }
}

void writeFrequency200() {
  // The 2-D chirp always takes 200; otherwise the cone rule of the selected transducer decides.
  const U32 u32Frequency = s_ChirpSettings.b2D ? 200 : frequency200ForCone(s_db_TransducerSelect);
  writeSetting(ID_CSF2, u32Frequency, P_NORMAL);
}

// --- one ping ------------------------------------------------------------------------------

void putBack(PING_DESCRIPTOR* pPing) { L_QUEUE_Put(Q_PING, &pPing); }

void mail(PING_DESCRIPTOR* pPing) {
  // On a successful send the process task owns both the message and the descriptor. On failure the
  // message is freed and the descriptor goes back to the pool, so neither is lost.
  auto* pMsg = static_cast<PING_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(PING_MESSAGE)));
  std::memset(pMsg, 0, sizeof *pMsg);
  pMsg->Header.Cmd = CMD_ID_SONAR_PROCESS_PING;
  pMsg->pReturnDescriptor = pPing;
  if (L_MBOX_Send(M_PROCESS, &pMsg->Header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) {
    H_MEMORY_vFree(pMsg);
    putBack(pPing);
  }
}

// While the task idles it has two things to watch: the analogue readings,
// due every 500 ms, and the conditions that end idling (the sonar enable,
// the system state, the transducer), each of which, like a shutdown or an
// ice-mode change, only ever changes through mail to the task. So an idle
// pass waits for mail or for the next reading rather than waking every few
// milliseconds to look: on a loaded machine each wake-up of a sleeping
// thread costs tens of microseconds, and a 2 ms poll alone took 1-2.5 % of
// a core. Mail ends the wait at once, so idling ends sooner than a poll
// would see it. The longest wait bounds the look at the conditions all the
// same.
void idlePass() {
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  // The analogue readings are taken only in normal run and burn-in.
  const bool bReadings = eState == STATE_NORMAL_RUN || eState == STATE_BURN_IN;
  if (bReadings) {
    H_COPROC_vReadAdcInputs();
  }
  PING_DESCRIPTOR* pPing = nullptr;
  // Taking a descriptor and returning it at once checks that the pool is not empty. When it is
  // empty, the pass ends without waiting.
  if (L_QUEUE_Get(Q_PING, &pPing) != lsSUCCESS) {
    return;  // none free: the next put or mail starts the next pass
  }
  putBack(pPing);
  if (s_bICEModeChanged.load()) {
    return;  // the process ends at the top of the next pass
  }
  U32 u32WaitMs = IDLE_LONGEST_WAIT_MS;
  if (bReadings) {
    // The wait lasts until the next reading is due, kept between 1 and 100 ms: a reading due in 0
    // ms waits 1 ms, and one due in 450 ms waits 100 ms.
    u32WaitMs = std::clamp<U32>(H_COPROC_u32MilliSecondsToAdcReading(), 1, IDLE_LONGEST_WAIT_MS);
  }
  // The mail that ends the wait is drained at the top of the next pass,
  // which the descriptor just put back lets through at once.
  L_SEMA_WaitTicks(SEMA_MBOX_PING, static_cast<TICKS>(u32WaitMs));
}

// The command buffer: the driver's transfer block, or a scratch copy while
// nothing is sent.
std::span<U8, S_COPROC_COMMAND_BYTES> commandBuffer() {
  // The driver's block is used only when pinging for real and the driver is initialized.
  if (!s_bSimulateCoprocessor && gpu8NonCachedDataBlock != nullptr) {
    return std::span<U8, S_COPROC_COMMAND_BYTES>(gpu8NonCachedDataBlock, S_COPROC_COMMAND_BYTES);
  }
  return std::span<U8, S_COPROC_COMMAND_BYTES>(s_au8SimulatedCommand);
}

bool sameAsLast(BEAM beam, U8 u8Bw200, U8 u8BwLF, LAYER_ID view, U32 u32F2, U32 u32FL, float fPing,
                float fListen) {
  const LAST_COMMAND& l = s_lastCommand;
  // Only beam 5 can skip a resend, and only after a valid command with no transmit failure of 1.
  if (beam != 5 || !l.bValid || s_u8LastTxFail == 1) {
    return false;
  }
  return l.beamSelected == U_PING_beamGetBeamSelected() && l.u32Power == s_db_u32TransmitPower &&
         l.u32Cycles == s_db_u32TransmitCycles && l.u8Bandwidth200 == u8Bw200 && l.u8BandwidthLF == u8BwLF &&
         l.bSimulate == s_bSimulateCoprocessor && l.bBurnIn == s_bBurnInMode && l.view == view &&
         l.u32Frequency200 == u32F2 && l.u32FrequencyLF == u32FL &&
         l.u32Transducer == s_db_TransducerSelect && l.u32NoiseFilter == s_u32NoiseFilterValue &&
         std::fabs(fPing - l.fDepthToPing) <= 0.05f &&
         (!s_bFlasherICEOn || std::fabs(fListen - l.fDepthToListen) <= 0.5f);
}

// Builds the command of one ping and sends it unless simulating. TRUE when
// a command with a sequence went to the co-processor.
bool buildAndSend(BEAM beam, float fPing, float fListen, U8 u8Bw200, U8 u8BwLF, LAYER_ID view, U32 u32F2,
                  U32 u32FL, float fRange) {
  MULTI_TX cmd{};
  TXPOWER ePower;
  // Burn-in always transmits at medium power. Otherwise a fixed power setting applies, and
  // anything else is chosen by depth.
  if (s_bBurnInMode) {
    ePower = TXPOWER_MED;
  } else if (s_db_u32TransmitPower >= TXPOWER_LOW && s_db_u32TransmitPower <= TXPOWER_HI) {
    ePower = static_cast<TXPOWER>(s_db_u32TransmitPower);
  } else {
    // 0, and any value the co-processor has no power for, is automatic.
    ePower = H_XMITPOWER_eSelectTransmitPower(fPing, s_bFlasherICEOn);
  }
  U8 u8Cycles1;
  U8 u8Cycles0;
  // A fixed cycle setting is used for both down beams; 0 lets the depth rules pick each beam's
  // count.
  if (s_db_u32TransmitCycles != 0) {
    u8Cycles0 = u8Cycles1 = static_cast<U8>(s_db_u32TransmitCycles);
  } else {
    u8Cycles1 = S_TXCYCLES_u8CalculateTxCycles(1, fPing, 0.0f, s_db_TransducerSelect);
    u8Cycles0 = S_TXCYCLES_u8CalculateTxCycles(0, fPing, 0.0f, s_db_TransducerSelect);
  }
  // The depth to ping and the range are published even when nothing is sent.
  H_DATABASE_bUpdateValueFloat(ID_CSPD, fPing, P_NORMAL);
  H_DATABASE_bUpdateEverythingFloat(ID_CSSD, fRange, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  // Beam 0 uses the low frequency; beam 1 uses the 200 frequency, with listening capped at 350 m.
  // For any other beam the command stays zeroed, with no sequences, so nothing counts as sent and
  // the countdown stays at 0.
  if (beam == 0) {
    S_COPROC_vBuildTxSequenceForSingleDown(
        &cmd, u8Cycles0, ePower, u8BwLF, T_N_PING_u32SamplesForDepth(fListen), static_cast<U16>(u32FL), 0,
        s_bSimulateCoprocessor, DETECTION_BB_POWER, static_cast<U16>(u32F2));
  } else if (beam == 1) {
    S_COPROC_vBuildTxSequenceForSingleDown(
        &cmd, u8Cycles1, ePower, u8Bw200,
        T_N_PING_u32SamplesForDepth(std::min(fListen, BEAM1_LISTEN_LIMIT_METRES)), static_cast<U16>(u32F2), 0,
        s_bSimulateCoprocessor, DETECTION_BB_POWER, static_cast<U16>(u32F2));
  }
  // singleBeamPass uses this both to run the countdown and to decide whether to receive.
  s_s8BeamSequenceSave = static_cast<S8>(cmd.u8NumberOfSequences);
  // Real pinging can start without the driver initialized, so it is initialized here before the
  // command buffer is chosen.
  if (!s_bSimulateCoprocessor && gpu8NonCachedDataBlock == nullptr) {
    // Pinging began with a later state change rather than at the release.
    H_COPROC_vInitialize();
  }
  const std::span<U8, S_COPROC_COMMAND_BYTES> out = commandBuffer();
  S_COPROC_vEncodeMultiTx(cmd, out);
  bool bSent = false;
  if (!s_bSimulateCoprocessor) {
    // A command counts as sent only if the transfer moved bytes and the command holds at least one
    // sequence.
    bSent = H_COPROC_s32Transfer(out.data(), S_COPROC_COMMAND_BYTES, SEND_TO_COPROC) > 0 &&
            cmd.u8NumberOfSequences > 0;
  }
  // The command is recorded whether it was sent or only simulated, so the next sameAsLast compares
  // against it either way.
  s_lastCommand = LAST_COMMAND{U_PING_beamGetBeamSelected(),
                               s_db_u32TransmitPower,
                               s_db_u32TransmitCycles,
                               fPing,
                               fListen,
                               u8Bw200,
                               u8BwLF,
                               s_bSimulateCoprocessor,
                               s_bBurnInMode,
                               view,
                               u32F2,
                               u32FL,
                               s_db_TransducerSelect,
                               s_u32NoiseFilterValue,
                               true};
  return bSent;
}

// Reads one receive block into the transfer block: the bytes read, or 0 when
// the read gave none.
size_t receive() {
  const S32 s32Read =
      H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_TRANSFER_BUFFER_SIZE, RECEIVE_FROM_COPROC);
  // Errors and empty reads both give 0, which callers treat as nothing received.
  return s32Read > 0 ? static_cast<size_t>(s32Read) : 0;
}

// Takes the received block apart into the descriptor: FALSE when it holds no
// ping (no sequence, beam 255, no echo sample within the bytes read).
bool fillFromBlock(std::span<const U8> block, PING_DESCRIPTOR* pPing, bool* pbWait) {
  TX_SEQUENCE echoed{};
  TX_SEQUENCE seq{};
  *pbWait = true;
  if (!S_DEMULTIPLEX_bExtractBlock(block, &echoed)) {
    return false;
  }
  S_COPROC_vCopyAndConvertEndianTxSequence(&echoed, &seq);
  vConvertSideScanTxSequenceToPingDescriptor(&seq, pPing);
  // The transmit-fail byte is stored before the beam check, so even a block without a ping updates
  // it for sameAsLast.
  s_u8LastTxFail = seq.bTxFail;
  if (pPing->Beam == BEAM_NONE) {
    *pbWait = false;
    return false;
  }
  // Single-beam blocks carry their ping on channel 0.
  const S_DEMULTIPLEX_CHANNEL taken =
      S_DEMULTIPLEX_sExtractChannel(block, 0, seq.u16NoiseSamples, seq.u16Samples, s_au8NoiseData,
                                    std::span<U8>(pPing->pu8RawSonarData, T_N_PING_MAX_SAMPLES));
  pPing->u32NumberOfSamples = taken.u32Samples;
  if (taken.u32Samples == 0) {
    return false;
  }
  // In ice mode the fixed level replaces the measured noise.
  if (s_bFlasherICEOn) {
    pPing->u8NoiseLevel = ICE_NOISE_LEVEL;
    pPing->u8PeakNoiseLevel = ICE_NOISE_LEVEL;
  } else {
    // Only the noise bytes this block carried; none gives 0.
    U32 u32Sum = 0;
    U8 u8Peak = 0;
    for (U32 k = 0; k < taken.u32Noise; ++k) {
      u32Sum += s_au8NoiseData[k];
      u8Peak = std::max(u8Peak, s_au8NoiseData[k]);
    }
    pPing->u8PeakNoiseLevel = u8Peak;
    // For example, three noise bytes 10, 20 and 30 give a mean of 20 and a peak of 30.
    pPing->u8NoiseLevel = taken.u32Noise != 0 ? static_cast<U8>(u32Sum / taken.u32Noise) : 0;
  }
  pPing->bSimulated = FALSE;
  return true;
}

void singleBeamPass() {
  // A fetched bandwidth of 0 becomes 1 for the 200 beam and 2 for the low beam.
  U8 u8Bw200 = u8FetchBandwidth(1);
  if (u8Bw200 == 0) u8Bw200 = 1;
  U8 u8BwLF = u8FetchBandwidth(0);
  if (u8BwLF == 0) u8BwLF = 2;
  // Transducers 19 and 20 use the low beam's bandwidth for the 200 beam as well.
  if (s_db_TransducerSelect == 19 || s_db_TransducerSelect == 20) {
    u8Bw200 = u8BwLF;
  }

  BEAM beam;
  bool bEmpty;
  {
    const ResourceGuard lock(RES_PINGLIST);
    // Round robin over the list. With list [0, 1], index 0 gives beam 0 and index 1 gives beam 1;
    // at index 2 the list restarts with beam 0 and the index goes to 1. An empty list gives beam 1
    // and resets the index.
    const U8 u8Size = s_u8PingListSize.load();
    bEmpty = u8Size == 0;
    if (bEmpty) {
      beam = 1;
      s_u8CurrentPingIndex = 0;
    } else if (s_u8CurrentPingIndex < u8Size) {
      beam = s_PingList[s_u8CurrentPingIndex];
      ++s_u8CurrentPingIndex;
    } else {
      beam = s_PingList[0];
      s_u8CurrentPingIndex = 1;
    }
  }
  // The sleep happens after the lock is released, so the list can be filled in the meantime.
  if (bEmpty) {
    sleepMicros(EMPTY_LIST_SLEEP_US);
  }

  float fRange = 0.0f;
  fetchFloat(ID_SSSR, &fRange);
  const LAYER_ID view = static_cast<LAYER_ID>(fetchU32Or(DBID_CVEW, 0));
  const U32 u32F2 = fetchU32Or(ID_CSF2, 200);
  const U32 u32FL = fetchU32Or(ID_CSFL, 83);

  PING_DESCRIPTOR* pPing = nullptr;
  // Blocks until a descriptor is free.
  L_QUEUE_GetWait(Q_PING, &pPing);

  float fListen = 0.0f;
  float fPing = fLocalFindDepthToPing(&fListen);
  if (s_bFlasherICEOn) {
    // The depths are shortened on passes where the flag is still false, then the flag flips, so in
    // ice mode this happens every other pass.
    if (!s_bIceAlternate) {
      T_N_PING_vModifyPingDepth(&fPing, &fListen);
    }
    s_bIceAlternate = !s_bIceAlternate;
  }

  bool bSent = false;
  // A command is built only when no countdown is running and the new command would differ from the
  // last one.
  if (s_s8BeamSequenceCountDown == 0 &&
      !sameAsLast(beam, u8Bw200, u8BwLF, view, u32F2, u32FL, fPing, fListen)) {
    bSent = buildAndSend(beam, fPing, fListen, u8Bw200, u8BwLF, view, u32F2, u32FL, fRange);
  }
  // With 3 sequences, pass 1 sends and sets the countdown to 2. Passes 2 and 3 only count down to
  // 0, and pass 4 may send again, so there is one command per three passes.
  if (s_s8BeamSequenceCountDown > 0) {
    --s_s8BeamSequenceCountDown;
  } else if (s_s8BeamSequenceSave > 0) {
    s_s8BeamSequenceCountDown = static_cast<S8>(s_s8BeamSequenceSave - 1);
  }

  S32 s32Lat = 0;
  S32 s32Lon = 0;
  BOOLEAN bLatValid = FALSE;
  BOOLEAN bLonValid = FALSE;
  H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLatValid, nullptr);
  H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLonValid, nullptr);
  // The position is valid only when both latitude and longitude fetches report valid.
  pPing->Location.bPositionValid = (bLatValid && bLonValid) ? TRUE : FALSE;
  pPing->Location.s32LongitudeMM = s32Lon;
  pPing->Location.s32LatitudeMM = s32Lat;
  pPing->u32TimeStampMilliSeconds = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();

  if (s_bSimulateCoprocessor) {
    // A descriptor the simulator leaves unfilled is not sent on stale.
    pPing->u32NumberOfSamples = 0;
    S_SYNTHSIM_fSynthesizeReturn(pPing);
    if (pPing->u32NumberOfSamples == 0) {
      putBack(pPing);
      sleepMicros(NO_PING_SLEEP_US);
      return;
    }
    pPing->u8NoiseLevel = 0;
    pPing->u8PeakNoiseLevel = 0;
    // Listening time is samples x period. For example, 1,000 samples at 26 us give 26,000 us, and
    // the pass sleeps 26 ms, rounded down to whole milliseconds.
    const U32 u32ListenUs = pPing->u32NumberOfSamples * pPing->u32SamplePeriodMicroSeconds;
    mail(pPing);
    sleepMicros((u32ListenUs / 1000) * 1000);
    return;
  }

  // With an empty list, or a command without sequences, there is no ping to read this pass.
  if (bEmpty || s_s8BeamSequenceSave == 0) {
    // A command that went out is answered by a block: read it here so that
    // it can never pass for the next ping's.
    if (bSent) {
      receive();
    }
    putBack(pPing);
    sleepMicros(NO_PING_SLEEP_US);
    return;
  }
  // One receive per pass. A failed read or block returns the descriptor; only a block whose beam
  // is BEAM_NONE skips the pause.
  const size_t nRead = receive();
  bool bWait = true;
  if (nRead == 0 || !fillFromBlock(std::span<const U8>(gpu8NonCachedDataBlock, nRead), pPing, &bWait)) {
    putBack(pPing);
    if (bWait) {
      sleepMicros(NO_PING_SLEEP_US);
    }
    return;
  }
  mail(pPing);
}

// --- side-looking and three-channel passes ------------------------------------------------

constexpr U32 KHZ_455 = 455;

// Transducer 16 counts as side-looking only while a recording plays.
bool isSideLookingTransducer(U32 u32Transducer, bool bRecorded) {
  switch (u32Transducer) {
    case 2:
    case 5:
    case 9:
    case 10:
    case 25:
    case 34:
      return true;
    case 16:
      return bRecorded;
    default:
      return false;
  }
}

// Handled by threeChannelPass, whose real mode mails no pings.
bool isThreeChannelTransducer(U32 u32Transducer) { return u32Transducer == 26 || u32Transducer == 31; }

// The next beam of the ping list (RES_PINGLIST); an empty list gives beam 1
// after 100 ms.
BEAM nextListedBeam(bool* pbEmpty) {
  // The same round robin as singleBeamPass, shared by both multi-channel passes.
  BEAM beam;
  {
    const ResourceGuard lock(RES_PINGLIST);
    const U8 u8Size = s_u8PingListSize.load();
    *pbEmpty = u8Size == 0;
    if (*pbEmpty) {
      beam = 1;
      s_u8CurrentPingIndex = 0;
    } else if (s_u8CurrentPingIndex < u8Size) {
      beam = s_PingList[s_u8CurrentPingIndex];
      ++s_u8CurrentPingIndex;
    } else {
      beam = s_PingList[0];
      s_u8CurrentPingIndex = 1;
    }
  }
  if (*pbEmpty) sleepMicros(EMPTY_LIST_SLEEP_US);
  return beam;
}

// The value of the entry another entry names ("SFVF", "SKWF"): kHz.
U32 namedFrequency(const char (&zName)[5], U32 u32Default) {
  // The named entry holds the ID of another entry. If it is 0 or missing, the default is used, and
  // the second fetch also falls back to it.
  const U32 u32Id = fetchU32Or(H_DBIDS_Id(zName), 0);
  return u32Id != 0 ? fetchU32Or(u32Id, u32Default) : u32Default;
}

// The range to acquire: "CFVR" when above 0, else "SSSR".
float rangeToAcquire() {
  float fRange = 0.0f;
  fetchFloat(ID_SSSR, &fRange);
  float fOverride = 0.0f;
  // Only a finite "CFVR" above 0 replaces the range.
  if (fetchFloat(H_DBIDS_Id("CFVR"), &fOverride) && fOverride > 0.0f) fRange = fOverride;
  return fRange;
}

void stampAll(const std::array<PING_DESCRIPTOR*, 3>& d) {
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  BOOLEAN bLatValid = FALSE;
  BOOLEAN bLonValid = FALSE;
  H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLatValid, nullptr);
  H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLonValid, nullptr);
  // All three descriptors get the same position; each reads the timer separately.
  for (PING_DESCRIPTOR* p : d) {
    p->Location.bPositionValid = (bLatValid && bLonValid) ? TRUE : FALSE;
    p->Location.s32LongitudeMM = s32Lon;
    p->Location.s32LatitudeMM = s32Lat;
    p->u32TimeStampMilliSeconds = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  }
}

void putBackAll(const std::array<PING_DESCRIPTOR*, 3>& d) {
  for (PING_DESCRIPTOR* p : d) putBack(p);
}

// Power and cycles of a multi-channel command: the burn-in's, the settings'
// for every beam, or by depth for the down beams and high power and the
// side rule for the others.
void powerAndCycles(float fPing, TXPOWER* pDown, TXPOWER* pSide, U8* pu8Cycles1, U8* pu8Cycles0,
                    U8* pu8CyclesSide) {
  // With automatic power the down beams choose by depth, while the side beams always transmit at
  // high power.
  if (s_bBurnInMode) {
    *pDown = *pSide = TXPOWER_MED;
  } else if (s_db_u32TransmitPower >= TXPOWER_LOW && s_db_u32TransmitPower <= TXPOWER_HI) {
    *pDown = *pSide = static_cast<TXPOWER>(s_db_u32TransmitPower);
  } else {
    *pDown = H_XMITPOWER_eSelectTransmitPower(fPing, s_bFlasherICEOn);
    *pSide = TXPOWER_HI;
  }
  // A fixed cycle setting applies to every beam. Otherwise the side beams follow the beam-2 rule
  // of S_TXCYCLES_u8CalculateTxCycles.
  if (s_db_u32TransmitCycles != 0) {
    *pu8Cycles1 = *pu8Cycles0 = *pu8CyclesSide = static_cast<U8>(s_db_u32TransmitCycles);
  } else {
    *pu8Cycles1 = S_TXCYCLES_u8CalculateTxCycles(1, fPing, 0.0f, s_db_TransducerSelect);
    *pu8Cycles0 = S_TXCYCLES_u8CalculateTxCycles(0, fPing, 0.0f, s_db_TransducerSelect);
    *pu8CyclesSide = S_TXCYCLES_u8CalculateTxCycles(2, fPing, 0.0f, s_db_TransducerSelect);
  }
}

bool multiSameAsLast(const MULTI_PASS& pass, BEAM beam, U8 u8Bw200, U8 u8BwLF, LAYER_ID view, U32 u32F2,
                     U32 u32FL, float fPing, float fListen, U32 u32Side, U32 u32Down, float fRange,
                     BOOLEAN bBackground) {
  const LAST_COMMAND& l = pass.last;
  // The same preconditions as sameAsLast, but the transmit failure checked is this pass's own.
  if (beam != 5 || !l.bValid || pass.u8LastTxFail == 1) return false;
  return l.beamSelected == U_PING_beamGetBeamSelected() && l.u32Power == s_db_u32TransmitPower &&
         l.u32Cycles == s_db_u32TransmitCycles && l.u8Bandwidth200 == u8Bw200 && l.u8BandwidthLF == u8BwLF &&
         l.bSimulate == s_bSimulateCoprocessor && l.bBurnIn == s_bBurnInMode && l.view == view &&
         l.u32Frequency200 == u32F2 && l.u32FrequencyLF == u32FL &&
         l.u32Transducer == s_db_TransducerSelect && std::fabs(fPing - l.fDepthToPing) <= 0.05f &&
         pass.u32SideFrequency == u32Side && pass.u32DownFrequency == u32Down &&
         std::fabs(fRange - pass.fRange) <= 0.05f && pass.bBackground == bBackground &&
         (!s_bFlasherICEOn || std::fabs(fListen - l.fDepthToListen) <= 0.5f);
}

void recordLast(MULTI_PASS* pPass, U8 u8Bw200, U8 u8BwLF, LAYER_ID view, U32 u32F2, U32 u32FL, float fPing,
                float fListen, U32 u32Side, U32 u32Down, float fRange, BOOLEAN bBackground) {
  pPass->last = LAST_COMMAND{U_PING_beamGetBeamSelected(),
                             s_db_u32TransmitPower,
                             s_db_u32TransmitCycles,
                             fPing,
                             fListen,
                             u8Bw200,
                             u8BwLF,
                             s_bSimulateCoprocessor,
                             s_bBurnInMode,
                             view,
                             u32F2,
                             u32FL,
                             s_db_TransducerSelect,
                             s_u32NoiseFilterValue,
                             true};
  // These four values are kept beside the LAST_COMMAND so that multiSameAsLast can compare them on
  // the next pass.
  pPass->u32SideFrequency = u32Side;
  pPass->u32DownFrequency = u32Down;
  pPass->fRange = fRange;
  pPass->bBackground = bBackground;
}

void countDown(MULTI_PASS* pPass) {
  // The same countdown as in singleBeamPass, applied to this pass's own counters.
  if (pPass->s8CountDown > 0) {
    --pPass->s8CountDown;
  } else if (pPass->s8Save > 0) {
    pPass->s8CountDown = static_cast<S8>(pPass->s8Save - 1);
  }
}

void sendCommand(const MULTI_TX& cmd) {
  // No result is returned. When simulating, the command is encoded into the scratch area and not
  // transferred.
  if (!s_bSimulateCoprocessor && gpu8NonCachedDataBlock == nullptr) H_COPROC_vInitialize();
  const std::span<U8, S_COPROC_COMMAND_BYTES> out = commandBuffer();
  S_COPROC_vEncodeMultiTx(cmd, out);
  if (!s_bSimulateCoprocessor) H_COPROC_s32Transfer(out.data(), S_COPROC_COMMAND_BYTES, SEND_TO_COPROC);
}

// Recorded pings into the three descriptors: each after the "sleeper"
// pause, with beams 2 and 3 swapped for the other orientation; an unfilled
// descriptor, and a beam-4 ping when bDropImaging, go back. Then the last
// ping's listening time, or 40 ms when nothing was mailed.
void playRecorded(MULTI_PASS* pPass, const std::array<PING_DESCRIPTOR*, 3>& d, bool bDropImaging) {
  // After a transmit failure recorded by this pass, nothing is played: the descriptors go back and
  // the pass pauses 40 ms. Entering a recorded state clears the flag.
  if (pPass->u8LastTxFail != 0) {
    putBackAll(d);
    sleepMicros(NO_PING_SLEEP_US);
    return;
  }
  U32 u32ListenUs = 0;
  bool bMailed = false;
  for (PING_DESCRIPTOR* p : d) {
    // Only the low 32 bits of opt_sleeper are used, and 0 means no pause before each record.
    const U32 u32Sleeper = static_cast<U32>(opt_sleeper & 0xFFFFFFFFu);
    if (u32Sleeper != 0) sleepMicros(u32Sleeper);
    p->u32NumberOfSamples = 0;
    S_SYNTHSIM_fSynthesizeReturn(p);
    // The simulator sets a sample count only when it plays a record, so 0 means the descriptor
    // stayed unfilled.
    if (p->u32NumberOfSamples == 0) {
      putBack(p);
      continue;
    }
    // With orientation 1, beams 2 and 3 swap places.
    if (s_u32FVOrientation == 1 && (p->Beam == 2 || p->Beam == 3)) p->Beam = p->Beam == 2 ? 3 : 2;
    if (bDropImaging && p->Beam == 4) {
      putBack(p);
      continue;
    }
    p->u8NoiseLevel = 0;
    p->u8PeakNoiseLevel = 0;
    // Only the last mailed ping's listening time sets the closing sleep.
    u32ListenUs = p->u32NumberOfSamples * p->u32SamplePeriodMicroSeconds;
    mail(p);
    bMailed = true;
  }
  sleepMicros(bMailed ? (u32ListenUs / 1000) * 1000 : NO_PING_SLEEP_US);
}

// One channel of the receive block into a descriptor converted from the
// echoed sequence: FALSE when it holds no sample.
bool takeChannel(std::span<const U8> block, const TX_SEQUENCE& seq, U8 u8Channel, MULTI_PASS* pPass,
                 PING_DESCRIPTOR* p) {
  vConvertSideScanTxSequenceToPingDescriptor(&seq, p);
  // A block whose beam decodes as BEAM_NONE fills nothing.
  if (p->Beam == BEAM_NONE) return false;
  const S_DEMULTIPLEX_CHANNEL taken =
      S_DEMULTIPLEX_sExtractChannel(block, u8Channel, seq.u16NoiseSamples, seq.u16Samples, pPass->au8Noise,
                                    std::span<U8>(p->pu8RawSonarData, T_N_PING_MAX_SAMPLES));
  p->u32NumberOfSamples = taken.u32Samples;
  if (taken.u32Samples == 0) return false;
  U32 u32Sum = 0;
  U8 u8Peak = 0;
  for (U32 k = 0; k < taken.u32Noise; ++k) {
    u32Sum += pPass->au8Noise[k];
    u8Peak = std::max(u8Peak, pPass->au8Noise[k]);
  }
  p->u8PeakNoiseLevel = u8Peak;
  // The sum is divided by NOISE_BYTES whatever count taken.u32Noise gives.
  p->u8NoiseLevel = static_cast<U8>(u32Sum / NOISE_BYTES);
  p->bSimulated = FALSE;
  return true;
}

// What both multi-channel passes read before they transmit: the down
// beams' bandwidths, the next listed beam, range, view and frequencies,
// three descriptors, and the depths to ping and listen (every other ping
// shortened while the ice flasher is on).
struct MULTI_START {
  // These defaults are what a pass sees until multiStart overwrites them.
  U8 u8Bw200 = 1;
  U8 u8BwLF = 2;
  bool bEmpty = false;
  BEAM beam = 0;
  float fRange = 0.0f;
  LAYER_ID view{};
  U32 u32F2 = 200;
  U32 u32FL = 83;
  std::array<PING_DESCRIPTOR*, 3> d{};
  float fListen = 0.0f;
  float fPing = 0.0f;
};

// Bandwidths, beam, range, view and frequencies are read first, then three descriptors are taken,
// and only then are the depths computed.
MULTI_START multiStart(MULTI_PASS* pPass) {
  MULTI_START m;
  m.u8Bw200 = u8FetchBandwidth(1);
  if (m.u8Bw200 == 0) m.u8Bw200 = 1;
  m.u8BwLF = u8FetchBandwidth(0);
  if (m.u8BwLF == 0) m.u8BwLF = 2;
  m.beam = nextListedBeam(&m.bEmpty);
  m.fRange = rangeToAcquire();
  m.view = static_cast<LAYER_ID>(fetchU32Or(DBID_CVEW, 0));
  m.u32F2 = fetchU32Or(ID_CSF2, 200);
  m.u32FL = fetchU32Or(ID_CSFL, 83);
  // Blocks until three descriptors are free.
  for (PING_DESCRIPTOR*& p : m.d) L_QUEUE_GetWait(Q_PING, &p);
  m.fPing = fLocalFindDepthToPing(&m.fListen);
  if (s_bFlasherICEOn) {
    if (!pPass->bIceAlternate) T_N_PING_vModifyPingDepth(&m.fPing, &m.fListen);
    pPass->bIceAlternate = !pPass->bIceAlternate;
  }
  return m;
}

void vPerformSideScanPing() {
  MULTI_PASS& pass = s_sidePass;
  // A side bandwidth of 0 becomes 2.
  U8 u8BwSide = u8FetchBandwidth(3);
  if (u8BwSide == 0) u8BwSide = 2;
  const U32 u32Side = namedFrequency("SFVF", KHZ_455);
  // The names follow MULTI_START's member order, which the structured binding depends on.
  auto [u8Bw200, u8BwLF, bEmpty, beam, fRange, view, u32F2, u32FL, d, fListen, fPing] = multiStart(&pass);

  // The side pass records a down frequency of 0 and no background pinging, so only its own values
  // take part in the comparison.
  if (pass.s8CountDown == 0 && !multiSameAsLast(pass, beam, u8Bw200, u8BwLF, view, u32F2, u32FL, fPing,
                                                fListen, u32Side, 0, fRange, FALSE)) {
    MULTI_TX cmd{};
    TXPOWER eDown = TXPOWER_HI;
    TXPOWER eSide = TXPOWER_HI;
    U8 u8Cycles1 = 0;
    U8 u8Cycles0 = 0;
    U8 u8CyclesSide = 0;
    powerAndCycles(fPing, &eDown, &eSide, &u8Cycles1, &u8Cycles0, &u8CyclesSide);
    H_DATABASE_bUpdateValueFloat(ID_CSPD, fPing, P_NORMAL);
    H_DATABASE_bUpdateEverythingFloat(ID_CSSD, fRange, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
    if (beam == 0) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &cmd, u8Cycles0, eDown, u8BwLF, T_N_PING_u32SamplesForDepth(fListen), static_cast<U16>(u32FL), 0,
          s_bSimulateCoprocessor, DETECTION_BB_POWER, static_cast<U16>(u32F2));
    } else if (beam == 1) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &cmd, u8Cycles1, eDown, u8Bw200,
          T_N_PING_u32SamplesForDepth(std::min(fListen, BEAM1_LISTEN_LIMIT_METRES)), static_cast<U16>(u32F2),
          0, s_bSimulateCoprocessor, DETECTION_BB_POWER, static_cast<U16>(u32F2));
    } else if (beam <= 4) {
      // Round-trip time of the range. With a range of 30 and a sound speed of 1,500 this gives 30
      // x 2,000,000 / 1,500 = 40,000 us. A speed of 0 is treated as 1, and the time is capped at
      // 4e9 so that it fits in a U32.
      const double dMicros = static_cast<double>(std::max(fRange, 0.0f)) * 2000000.0 /
                             std::max<U32>(g_u32SpeedOfSoundInWater, 1);
      // (40,000 + 13) / S_COPROC_SAMPLE_PERIOD_US samples, at most T_N_PING_MAX_SAMPLES.
      const U32 u32Samples =
          std::min<U32>(static_cast<U32>((std::min(dMicros, 4.0e9) + 13.0) / S_COPROC_SAMPLE_PERIOD_US),
                        T_N_PING_MAX_SAMPLES);
      S_COPROC_vBuildSingleBeamSSPing455kHzLR(&cmd, beam, u8CyclesSide, eSide, u8BwSide, u32Samples,
                                              static_cast<U16>(u32Side), s_bSimulateCoprocessor);
    }
    // The pass receives only while this is above 0.
    pass.s8Save = static_cast<S8>(cmd.u8NumberOfSequences);
    sendCommand(cmd);
    recordLast(&pass, u8Bw200, u8BwLF, view, u32F2, u32FL, fPing, fListen, u32Side, 0, fRange, FALSE);
  }
  countDown(&pass);
  stampAll(d);

  if (s_bSimulateCoprocessor) {
    playRecorded(&pass, d, true);
    return;
  }
  // With an empty list or no sequences, nothing is read, and the pass falls through to returning
  // the descriptors.
  const size_t nRead = (bEmpty || pass.s8Save == 0) ? 0 : receive();
  TX_SEQUENCE echoed{};
  const std::span<const U8> block(gpu8NonCachedDataBlock, nRead);
  if (nRead == 0 || !S_DEMULTIPLEX_bExtractBlock(block, &echoed)) {
    putBackAll(d);
    sleepMicros(NO_PING_SLEEP_US);
    return;
  }
  TX_SEQUENCE seq{};
  S_COPROC_vCopyAndConvertEndianTxSequence(&echoed, &seq);
  pass.u8LastTxFail = seq.bTxFail;
  // D1 the main channel, D2 channel 2, D3 channel 1 (the one left; never a
  // position past the block).
  const std::array<U8, 3> au8Channels = {0, 2, 1};
  bool bMailed = false;
  for (size_t k = 0; k < d.size(); ++k) {
    // A transmit failure returns all three descriptors; otherwise each channel that holds samples
    // is mailed on its own.
    if (seq.bTxFail != 0 || !takeChannel(block, seq, au8Channels[k], &pass, d[k])) {
      putBack(d[k]);
      continue;
    }
    mail(d[k]);
    bMailed = true;
  }
  // The 40 ms pause applies only when no channel was mailed.
  if (!bMailed) sleepMicros(NO_PING_SLEEP_US);
}

// The three-channel pass: one command for all beams, which the co-processor
// answers with no receive, so the real mode mails nothing.
void threeChannelPass() {
  MULTI_PASS& pass = s_threePass;
  // The chirp flags are cleared by the settings: the plain frequencies go.
  const U32 u32Side = namedFrequency("SFVF", KHZ_455);
  const U32 u32Down = namedFrequency("SKWF", KHZ_455);
  auto [u8Bw200, u8BwLF, bEmpty, beam, fRange, view, u32F2, u32FL, d, fListen, fPing] = multiStart(&pass);
  if (pass.s8CountDown == 0 && !multiSameAsLast(pass, beam, u8Bw200, u8BwLF, view, u32F2, u32FL, fPing,
                                                fListen, u32Side, u32Down, fRange, s_bFVBackgroundPinging)) {
    MULTI_TX cmd{};
    TXPOWER eDown = TXPOWER_HI;
    TXPOWER eSide = TXPOWER_HI;
    U8 u8Cycles1 = 0;
    U8 u8Cycles0 = 0;
    U8 u8CyclesSide = 0;
    powerAndCycles(fPing, &eDown, &eSide, &u8Cycles1, &u8Cycles0, &u8CyclesSide);
    H_DATABASE_bUpdateValueFloat(ID_CSPD, fPing, P_NORMAL);
    H_DATABASE_bUpdateEverythingFloat(ID_CSSD, fRange, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
    // The side frequency serves both side channels and the down frequency both down channels, all
    // in one command.
    S_COPROC_vBuildTxSequenceForAllBeams(
        &cmd, u8Cycles1, u8Cycles0, u8CyclesSide, u8CyclesSide, 0, 0, 0, 0, static_cast<U16>(u32Side),
        static_cast<U16>(u32Side), static_cast<U16>(u32Down), static_cast<U16>(u32Down), eDown, eDown, eSide,
        eSide, BOTH, static_cast<U8>(s_db_TransducerSelect), 0, s_u32NoiseFilterValue);
    pass.s8Save = static_cast<S8>(cmd.u8NumberOfSequences);
    sendCommand(cmd);
    recordLast(&pass, u8Bw200, u8BwLF, view, u32F2, u32FL, fPing, fListen, u32Side, u32Down, fRange,
               s_bFVBackgroundPinging);
  }
  countDown(&pass);
  stampAll(d);
  if (s_bSimulateCoprocessor) {
    playRecorded(&pass, d, false);
    return;
  }
  // Real mode never receives here, so the descriptors go back and the pass pauses 40 ms.
  putBackAll(d);
  sleepMicros(NO_PING_SLEEP_US);
}

void pingPass() {
  // Without the pinging flag and the sonar enable, the task only idles.
  if (!s_bSystemPinging || !s_bSonarEnabled) {
    idlePass();
    return;
  }
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  // Normal run also needs a detected transducer; the recorded states and burn-in do not.
  const bool bAllowed = (eState == STATE_NORMAL_RUN && T_STARTUP_bIsSonarTransducerDetected()) ||
                        eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE ||
                        eState == STATE_BURN_IN;
  if (!bAllowed) {
    idlePass();
    return;
  }
  // The single-beam list is checked first, so a transducer in both lists is treated as
  // single-beam.
  if (isSingleBeamTransducer(s_db_TransducerSelect)) {
    singleBeamPass();
  } else if (isSideLookingTransducer(s_db_TransducerSelect,
                                     eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE)) {
    vPerformSideScanPing();
  } else if (isThreeChannelTransducer(s_db_TransducerSelect)) {
    threeChannelPass();
  } else {
    idlePass();
  }
}

void runSystem() {
  U32 u32State = 0;
  // The current state is applied without the notice-only steps.
  if (fetchU32(DBID_CCST, &u32State)) {
    applySystemState(static_cast<SYSTEM_STATE>(u32State), false);
  }
  if (s_bSystemPinging) {
    // The driver is initialized, the command area zeroed, and one block read before registering,
    // so a block left over from before is not taken for the first ping's.
    H_COPROC_vInitialize();
    if (gpu8NonCachedDataBlock != nullptr) {
      std::memset(gpu8NonCachedDataBlock, 0, S_COPROC_COMMAND_BYTES);
      H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_TRANSFER_BUFFER_SIZE, RECEIVE_FROM_COPROC);
    }
  }
  // Registered last, so later state changes arrive as "CCST" notices.
  registerFor(DBID_CCST);
}

// Drains M_PING; TRUE when a shutdown was among the messages.
bool drainMail() {
  bool bShutdown = false;
  MSGHEADER* pMsg;
  while ((pMsg = L_MBOX_Receive(M_PING)) != nullptr) {
    const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
    // Once a shutdown has been seen, the remaining messages are only freed; every message is freed
    // either way.
    if (!bShutdown) {
      switch (pGeneric->Cmd) {
        case CMD_ID_SHUTDOWN:
          bShutdown = true;
          break;
        case CMD_ID_NEW_DATA:
          T_N_PING_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
          break;
        case CMD_ID_RESET_POS:
          T_N_PING_vRegisterDatabaseItems(TRUE);
          break;
        case CMD_ID_RUN_SYSTEM:
          runSystem();
          break;
        default:
          break;
      }
    }
    H_MEMORY_vDumpMail(pMsg);
  }
  return bShutdown;
}

}  // namespace

// --- public functions ------------------------------------------------------------------------

void T_N_PING_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  // The settings are registered before the pool exists, so their notices wait in the mailbox until
  // the main loop drains it.
  T_N_PING_vRegisterDatabaseItems(FALSE);

  if (L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                     reinterpret_cast<U8*>(QueueOfAvailableDescriptorPointers.data()), 0) != lsSUCCESS) {
    fatal(__LINE__, "Couldn't define queue");
  }
  L_QUEUE_DefineSema(Q_PING, SEMA_PING_QNE, QNE);
  U8* pu8Block = nullptr;
  for (U32 i = 0; i < T_N_PING_DESCRIPTORS; ++i) {
    // Descriptor i uses block i / 6 at offset (i % 6) x DESCRIPTOR_BYTES. For example, descriptor
    // 7 sits in the second block at one descriptor's offset.
    if (i % DESCRIPTORS_PER_BLOCK == 0) {
      // Kept for the whole run.
      pu8Block = static_cast<U8*>(H_MEMORY_pvMalloc(BLOCK_BYTES));
    }
    PING_DESCRIPTOR* pPing = &PingDescriptor[i];
    U8* pu8Own = pu8Block + (i % DESCRIPTORS_PER_BLOCK) * DESCRIPTOR_BYTES;
    pPing->pu8RawSonarData = pu8Own;
    pPing->pu8TvgdData = pu8Own + T_N_PING_MAX_SAMPLES;
    pPing->u16MilliSecondsBetweenPings = 0;
    pPing->u16MilliSecondsBeforeNextPing = 0;
    // Every descriptor starts in the queue, which makes SEMA_PING_QNE available.
    if (L_QUEUE_Put(Q_PING, &pPing) != lsSUCCESS) {
      fatal(__LINE__, "Queue initialization failure");
    }
  }
  L_TASK_SetPriority(0, static_cast<PRIORITY>(L_TASK_GetPriority(0) - PRIORITY_STEP));
  for (;;) {
    // The main loop does not start until "TSMG" can be fetched; until then it checks every 5 ms.
    DB_DATA_TYPE value{};
    if (H_DATABASE_bFetch(ID_TSMG, &value, nullptr, nullptr)) {
      break;
    }
    sleepMicros(HISTORY_POLL_US);
  }

  // Zero-terminated list of the two semaphores the loop waits on.
  static const SEMA s_aWaitList[] = {SEMA_MBOX_PING, SEMA_PING_QNE, 0};
  for (;;) {
    if (s_bICEModeChanged.load()) {
      // These IDs are passed to the shutdown, after which the process exits with code 25.
      FOURCHARID aSpare[] = {ID_TPCC, DBID_TVUE, DBID_TDSP, 0};
      U_SHUTDOWN_vShutdown(aSpare);
      lm_exit(__FILE__, __LINE__, 25);
    }
    {
      const ResourceGuard lock(RES_SONAR_SHARE);
      const SYSTEM_STATE eState = U_PING_eGetSystemState();
      const bool bRecorded = eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE;
      // A disabled sonar simulates just as a recorded state does, so nothing goes to the
      // co-processor.
      s_bSimulateCoprocessor = (s_bSonarEnabled && !bRecorded) ? FALSE : TRUE;
      H_COPROC_vSimulate(s_bSimulateCoprocessor);
      if (bRecorded) {
        H_DATABASE_bUpdateEverythingBoolean(ID_ISEN, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      }
    }
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (fired != SEMA_MBOX_PING && fired != SEMA_PING_QNE) {
      fatal(__LINE__, "RTXC Fault");
    }
    // Mail is handled before a ping, so settings changes apply to the pass that follows.
    if (drainMail()) {
      break;
    }
    // A ping pass runs only when a free descriptor was signalled.
    if (fired == SEMA_PING_QNE) {
      pingPass();
    }
  }
  // After a shutdown, the task only frees incoming mail.
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_PING);
    if (pMsg != nullptr) {
      H_MEMORY_vDumpMail(pMsg);
    }
  }
}

BOOLEAN T_N_PING_bAddBeamToPingList(BEAM Beam, BOOLEAN /*bFromNetwork*/) {
  const ResourceGuard lock(RES_PINGLIST);
  const U8 u8Size = s_u8PingListSize.load();
  // Appends at the end; a full list refuses the beam with FALSE.
  if (u8Size >= T_N_PING_LIST_SIZE) {
    return FALSE;
  }
  s_PingList[u8Size] = Beam;
  s_u8PingListSize.store(static_cast<U8>(u8Size + 1));
  return TRUE;
}

U32 T_N_PING_u32CopyPingList(BEAM* pBeams, U32 u32Room) {
  const ResourceGuard lock(RES_PINGLIST);
  // Copies at most u32Room beams but returns the full size, so with 5 listed and room for 3, three
  // are copied and 5 is returned.
  const U32 u32Size = std::min<U32>(s_u8PingListSize.load(), T_N_PING_LIST_SIZE);
  std::copy_n(s_PingList.begin(), std::min(u32Size, u32Room), pBeams);
  return u32Size;
}

void T_N_PING_vClearPingList(BOOLEAN /*bFromNetwork*/) {
  const ResourceGuard lock(RES_PINGLIST);
  const U8 u8Size = std::min<U8>(s_u8PingListSize.load(), T_N_PING_LIST_SIZE);
  // Only the used slots are reset to BEAM_NONE, then the size becomes 0.
  std::fill(s_PingList.begin(), s_PingList.begin() + u8Size, BEAM_NONE);
  s_u8PingListSize.store(0);
}

BOOLEAN T_N_PING_bAutoDepthRange(float fLowerDepthSetting, UNIT_TYPE DepthUnits) {
  // The internal depth is converted to the display unit first. For example, 0.5 in metres gives
  // TRUE, and an unknown unit always gives FALSE.
  const double dShown = dConvertFromInternal(fLowerDepthSetting, D_DEPTH, DepthUnits);
  switch (DepthUnits) {
    case U_FEET:
      return dShown < 2.0 ? TRUE : FALSE;
    case U_METRES:
    case U_FATHOMS:
      return dShown < 1.0 ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

void T_N_PING_vSonarStandbyMode(BOOLEAN bOn) { s_bInStandByMode.store(bOn, std::memory_order_relaxed); }

void T_N_PING_vSendString(U8* pu8String) {
  // Sends one byte at a time, waiting for room in the queue; a null pointer sends nothing.
  for (U8* p = pu8String; p != nullptr && *p != 0; ++p) {
    L_QUEUE_PutWait(Q_TRANSMIT_UART1, p);
  }
}

void T_N_PING_vSetSideBeamRange(float /*fSideBeamRange*/) {}

void T_N_PING_vRecordPlayback() {}

float fLocalFindDepthToPing(float* pfDepthToListen) {
  const bool bIce = s_bFlasherICEOn == TRUE;
  float d = 0.0f;
  BOOLEAN bValid = FALSE;
  float fDepth = 0.0f;
  // A valid depth resets the invalid count and adds to the known count. After more than 3 passes
  // in a row without one, the known count goes back to 0.
  if (fetchFloat(DBID_IDEP, &fDepth, &bValid) && bValid) {
    d = fDepth;
    u32InvalidDepthCnt = 0;
    U_PING_vIncrementDepthKnownCnt(1);
  } else {
    d = 0.0f;
    if (++u32InvalidDepthCnt > 3) {
      U_PING_vSetDepthKnownCnt(0);
    }
  }
  U_PING_vSetCurrentDepth(d);
  // More than 4 known depths in a row end deep-water mode.
  if (U_PING_u32GetDepthKnownCnt() > 4) {
    U_PING_vSetDeepWaterMode(FALSE);
  }
  const float fFloor = bIce ? ICE_FLOOR_METRES : FLOOR_METRES;
  const float fRange = S_TRANSDUCER_fMaximumDepthRangeMetres();
  // In deep-water mode, the pass listens to the transducer's full range and pings that deep, but
  // never shallower than the floor.
  if (U_PING_u32GetDepthKnownCnt() <= 4 && U_PING_bGetDeepWaterMode()) {
    *pfDepthToListen = fRange;
    return fRange > fFloor ? fRange : fFloor;
  }
  // Example, not in ice mode: depth 20, "CSLD" missing so c = 10, a normal view and factor 1.294.
  // fNext = 20, so listening goes to 20 x 2.294 = 45.88. Ping depth is 20 x 1.25 = 25, both then
  // capped by the maximum.
  float fNext = bIce ? std::max(d, 1.0f) : (d > 10.0f ? d : 10.0f);
  float c = bIce ? 1.0f : 10.0f;
  fetchFloat(ID_CSLD, &c);
  if (fNext < c) {
    fNext = c;
  }
  // While the depth reads as 0, the search deepens: on the third such pass, with c = 10, it is
  // max(10, 60) + 5 x 2 = 70.
  if (std::fabs(d) < 0.05f) {
    const U16 t = s_u16DepthSearchThrottle++;
    fNext = std::max(fNext, std::max(c, 60.0f) + 5.0f * static_cast<float>(t));
  } else {
    s_u16DepthSearchThrottle = 0;
  }
  const float f = fNewPingDepth[static_cast<size_t>(iNewPingIndex)];
  float fListen;
  // Ice transducer 27 uses a factor 0.3 above the table's. Below 80, the dual-beam views add 1.55
  // and other views add 1; from 80 up, the table's factor is used alone.
  if (bIce && s_db_TransducerSelect == 27) {
    fListen = fNext * (f + 0.3f);
  } else if (fNext < 80.0f) {
    const LAYER_ID view = U_PING_layeridGetCurrentView();
    fListen = fNext * ((view == VIEW_DUAL_BEAM || view == VIEW_DUAL_BEAM_ICE) ? f + 1.55f : 1.0f + f);
  } else {
    fListen = fNext * f;
  }
  iNewPingIndex = (iNewPingIndex + 1) % static_cast<int>(fNewPingDepth.size());
  fNext *= 1.25f;
  const float fMaximum = maximumDepthToPing();
  fListen = std::min(fListen, fMaximum);
  // The negated comparison also replaces a NaN listening depth with the floor.
  if (!(fListen > FLOOR_METRES)) {
    fListen = FLOOR_METRES;
  }
  *pfDepthToListen = fListen;
  // The ping depth is capped by the maximum before the floor is applied, so the floor wins when
  // the maximum is below it.
  fNext = std::min(fNext, fMaximum);
  return fNext > fFloor ? fNext : fFloor;
}

void T_N_PING_vModifyPingDepth(float* fDepthToPing, float* fDepthToListen) {
  const float r = T_N_HISTORY_fGetLowerRangeForDisplay();
  float fDepth = 0.0f;
  BOOLEAN bValid = FALSE;
  const bool bDepth = fetchFloat(DBID_IDEP, &fDepth, &bValid) && bValid;
  // Nothing changes without a positive display range and a valid positive depth.
  if (!(r > 0.0f) || !bDepth || !(fDepth > 0.0f)) {
    return;
  }
  // Both depths are capped at 2 m past the display's lower range, when no maximum is set or the
  // display range lies more than 2 m above the maximum.
  if (noMaximumDepth(s_db_MaximumDepthToPing) || r < s_db_MaximumDepthToPing - 2.0f) {
    const float fLimit = r + 2.0f;
    *fDepthToPing = std::min(*fDepthToPing, fLimit);
    *fDepthToListen = std::min(*fDepthToListen, fLimit);
  }
}

U8 u8FetchBandwidth(BEAM beam) {
  U32 u32Override = 0;
  if (beam == 0) {
    // An override with a nonzero low byte wins, and that byte is returned.
    if (fetchU32(ID_SSW1, &u32Override) && (u32Override & 0xFF) != 0) {
      return static_cast<U8>(u32Override);
    }
    U32 u32LowKHz = 0;
    // When the low frequency is above 60, the TVG view and ice mode decide; otherwise auto range,
    // or a lower depth above 350, decides.
    if (fetchU32(ID_CSFL, &u32LowKHz) && u32LowKHz > 60) {
      if (!s_bSelectTvgView) {
        return 1;
      }
      return s_bFlasherICEOn ? 2 : 1;
    }
    if (s_bAutoDepthRange) {
      return 3;
    }
    float fLower = 0.0f;
    return (fetchFloat(ID_CSLD, &fLower) && fLower > 350.0f) ? 2 : 3;
  }
  if (beam == 1) {
    if (fetchU32(ID_SSW2, &u32Override) && (u32Override & 0xFF) != 0) {
      return static_cast<U8>(u32Override);
    }
    return s_bSelectTvgView ? 3 : 1;
  }
  // Every beam other than 0 and 1 gets 3.
  return 3;
}

U32 T_N_PING_u32SamplesForDepth(float fListenMetres) {
  // Zero, negative and NaN depths give no samples.
  if (!(fListenMetres > 0.0f)) {
    return 0;
  }
  // The time is whole microseconds; beyond 627 m it would ask for more
  // samples than a descriptor holds, and 16 bits would wrap past 1,246 m.
  const double dMicros = static_cast<double>(fListenMetres) * 2000000.0 / g_u32SpeedOfSoundInWater;
  if (dMicros >= static_cast<double>(T_N_PING_MAX_SAMPLES) * S_COPROC_SAMPLE_PERIOD_US) {
    return T_N_PING_MAX_SAMPLES;
  }
  // For example, 10 m at a speed of 1,500 gives 13,333 us, and then (13,333 + 13) /
  // S_COPROC_SAMPLE_PERIOD_US samples.
  const U32 u32Samples = (static_cast<U32>(dMicros) + 13) / S_COPROC_SAMPLE_PERIOD_US;
  return std::min(u32Samples, T_N_PING_MAX_SAMPLES);
}

void vConvertSideScanTxSequenceToPingDescriptor(const TX_SEQUENCE* pSeq, PING_DESCRIPTOR* pPing) {
  const U32 f = pSeq->TxPulse[0].u16TxFreq;
  const U32 f2 = fetchU32Or(ID_CSF2, 200);
  const U32 t = s_db_TransducerSelect;
  const bool bImagingFamily =
      t == 15 || t == 17 || t == 18 || t == 26 || t == 28 || t == 30 || t == 31 || t == 33 || t == 35;
  BEAM beam;
  // The beam comes from the transmit frequency compared with the "CSF2" frequency: equal is beam 1
  // and lower is beam 0. Higher frequencies are told apart by the receive-enable bits, and the
  // imaging transducers map to beams 0 and 4 instead of 2 and 3.
  if (f == f2) {
    beam = 1;
  } else if (f < f2) {
    beam = 0;
  } else if ((pSeq->bRxEnable & 0x04) == 0) {
    beam = bImagingFamily ? 0 : 2;
  } else if ((pSeq->bRxEnable & 0x10) != 0) {
    beam = BEAM_NONE;
  } else {
    beam = bImagingFamily ? 4 : 3;
  }
  // With orientation 1, beams 2 and 3 swap, as in playRecorded.
  if (s_u32FVOrientation == 1 && (beam == 2 || beam == 3)) {
    beam = beam == 2 ? 3 : 2;
  }
  pPing->Beam = beam;
  // A BEAM_NONE sequence leaves every other descriptor field as it was.
  if (beam == BEAM_NONE) {
    return;
  }
  pPing->u32SamplePeriodMicroSeconds = S_COPROC_SAMPLE_PERIOD_US;
  // The sequence frequency is taken as kHz and stored as Hz.
  pPing->u32TransmitFrequencyHertz = f * 1000;
  pPing->u32NumberOfSamples = std::min<U32>(pSeq->u16Samples, T_N_PING_MAX_SAMPLES);
  pPing->u8TransmitCycles = pSeq->TxPulse[0].u8TxCycles;
  pPing->u8TransmitPower = 1;
  pPing->u8Transducer = static_cast<U8>(t);
}

BOOLEAN T_N_PING_bTakeReceiveBlock(std::span<const U8> block, PING_DESCRIPTOR* pPing) {
  bool bWait = true;
  // The pause hint of fillFromBlock is dropped here.
  return fillFromBlock(block, pPing, &bWait) ? TRUE : FALSE;
}

void T_N_PING_vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  // A forced reset writes at normal priority so that it overrides stored values; otherwise the
  // values are written as defaults.
  const U32 p = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  writeSetting(ID_CSFL, 83, p);
  writeSetting(ID_CSF2, 200, p);
  writeSetting(ID_SSW1, 0, p);
  writeSetting(ID_SSW2, 0, p);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SSEN, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(ID_ISEN, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_bSonarEnabled = fetchBooleanOr(DBID_SSEN, TRUE);
  registerFor(DBID_SSEN);

  s_db_MaximumDepthToPing = 0.0f;
  H_DATABASE_bUpdateEverythingFloat(ID_SSMD, 0.0f, p, D_DEPTH, nullptr, DB_NEVER_STALE);
  registerFor(ID_SSMD);
  s_db_u32TransmitCycles = 0;
  writeSetting(ID_SSTC, 0, p);
  registerFor(ID_SSTC);
  s_db_u32TransmitPower = 0;
  writeSetting(ID_SSTP, 0, p);
  registerFor(ID_SSTP);
  s_unitsDepth = U_FEET;
  writeSetting(DBID_SUDP, U_FEET, P_UNOWNED, D_UNITS);
  registerFor(DBID_SUDP);
  s_db_TransducerSelect = fetchU32Or(ID_SSTS, s_db_TransducerSelect);
  registerFor(ID_SSTS);
  H_DATABASE_bUpdateEverythingFloat(ID_CSPD, 0.0f, P_NORMAL, D_DEPTH, Ping_Depth, DB_NEVER_STALE);

  s_bSelectTvgView = fetchBooleanOr(ID_STVG, TRUE);
  registerFor(ID_STVG);
  s_bSelectImagingTvgView = fetchBooleanOr(ID_SIXK, TRUE);
  registerFor(ID_SIXK);
  s_bFlasherICEOn = fetchBooleanOr(DBID_SICE, FALSE);
  s_eInterferenceRejection = fetchU32Or(ID_SICR, s_eInterferenceRejection);
  s_eConeAngleSelection = fetchU32Or(ID_SICA, s_eConeAngleSelection);
  registerFor(ID_SICA);

  // Right after the default of 200, "CSF2" is overwritten with the cone's frequency for the
  // selected transducer.
  writeSetting(ID_CSF2, frequency200ForCone(s_db_TransducerSelect), P_NORMAL);

  H_DATABASE_bUpdateEverythingBoolean(ID_SCFE, FALSE, P_NORMAL, D_UNKNOWN, Chirp_Mode, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(ID_SCIE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(ID_SCJE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_ChirpSettings = {FALSE, FALSE, FALSE};

  H_DATABASE_bUpdateEverythingBoolean(ID_SFVA, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(ID_YFVA, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_bFVBackgroundPinging = fetchBooleanOr(ID_SFVA, TRUE);
  registerFor(ID_SFVA);
  writeSetting(ID_YFVO, 0, p);
  writeSetting(ID_SFVO, 0, p);
  s_u32FVOrientation = fetchU32Or(ID_SFVO, 0);
  registerFor(ID_SFVO);

  writeSetting(ID_SLFD, s_u32DelayAfterLFBeamMS, P_NORMAL);
  registerFor(ID_SLFD);
  H_DATABASE_bUpdateEverythingBoolean(ID_CSIC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  registerFor(ID_CSIC);
  s_u32NoiseFilterValue = fetchU32Or(ID_SSNF, s_u32NoiseFilterValue);
  registerFor(ID_SSNF);

  for (FOURCHARID id : std::array<FOURCHARID, 6>{DBID_CVEW, ID_SSSV, DBID_CCST, ID_SSWA, ID_SSLD, ID_CLDC}) {
    registerFor(id);
  }
  // "ITXD" notices are registered only if the ice flasher was on at registration.
  if (s_bFlasherICEOn) {
    registerFor(DBID_ITXD);
  }
  // The task's mailbox number is published as "TPNG".
  H_DATABASE_bUpdateEverythingU32(ID_TPNG, M_PING, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_vSendMailboxAllRegisteredItems(M_PING);
}

void T_N_PING_vHandleNewData(const MESSAGE_NEW_DATA* pNotice) {
  // Integer settings read u32Val; the depth settings below read fVal.
  const U32 v = pNotice->dbValue.u32Val;
  const FOURCHARID id = pNotice->FourCharId;
  if (id == DBID_SSEN) {
    s_bSonarEnabled = v != 0 ? TRUE : FALSE;
  } else if (id == ID_SSTS) {
    const ResourceGuard lock(RES_SONAR_SHARE);
    s_db_TransducerSelect = v;
    S_TRANSDUCER_vEnable(static_cast<U8>(v & 0xFF));
  } else if (id == DBID_ITXD) {
    const ResourceGuard lock(RES_SONAR_SHARE);
    if (s_bFlasherICEOn) {
      S_TRANSDUCER_vEnable(S_TRANSDUCER_u8CurrentTransducer());
    }
  } else if (id == ID_SSTC) {
    s_db_u32TransmitCycles = v;
  } else if (id == ID_SSTP) {
    s_db_u32TransmitPower = v;
  } else if (id == ID_SSMD) {
    const float f = pNotice->dbValue.fVal;
    // A value that is not a number means no maximum.
    const bool bNone = !std::isfinite(f) || f < static_cast<float>(dConvertToInternal(2.0, D_DEPTH, U_FEET));
    s_db_MaximumDepthToPing = bNone ? 0.0f : f;
  } else if (id == ID_SSLD) {
    const float f = pNotice->dbValue.fVal;
    // Any depth that T_N_PING_bAutoDepthRange counts as none in the current unit also turns auto
    // range on.
    s_bAutoDepthRange = (!std::isfinite(f) || T_N_PING_bAutoDepthRange(f, s_unitsDepth)) ? TRUE : FALSE;
  } else if (id == DBID_SUDP) {
    s_unitsDepth = static_cast<UNIT_TYPE>(v);
  } else if (id == ID_STVG) {
    s_bSelectTvgView = v != 0 ? TRUE : FALSE;
  } else if (id == ID_SIXK) {
    s_bSelectImagingTvgView = v != 0 ? TRUE : FALSE;
  } else if (id == ID_SSNF) {
    s_u32NoiseFilterValue = v;
  } else if (id == ID_SFVO) {
    s_u32FVOrientation = v;
  } else if (id == ID_SFVA) {
    s_bFVBackgroundPinging = v != 0 ? TRUE : FALSE;
  } else if (id == ID_SLFD) {
    s_u32DelayAfterLFBeamMS = v;
  } else if (id == ID_CSIC) {
    // Only the low byte decides, and the main loop acts on it at the top of its next pass.
    s_bICEModeChanged.store(static_cast<BOOLEAN>(v & 0xFF));
  } else if (id == DBID_CCST) {
    applySystemState(static_cast<SYSTEM_STATE>(v), true);
  } else if (id == ID_SSWA) {
    // Only the low 16 bits are kept. Deep salt water forces deep-water mode and restarts the count
    // of known depths.
    s_u32WaterType = v & 0xFFFF;
    if (s_u32WaterType == WATER_SALT_DEEP) {
      U_PING_vSetDeepWaterMode(TRUE);
      U_PING_vSetDepthKnownCnt(0);
    }
  } else if (id == ID_SSSV) {
    const ResourceGuard lock(RES_SONAR_SHARE);
    U_PING_vSetBeamSelected(static_cast<BEAM>(v));
    if (s_u32WaterType == WATER_SALT_DEEP) {
      U_PING_vSetDeepWaterMode(TRUE);
      U_PING_vSetDepthKnownCnt(0);
    }
  } else if (id == DBID_CVEW) {
    const ResourceGuard lock(RES_SONAR_SHARE);
    const LAYER_ID view = static_cast<LAYER_ID>(v);
    U_PING_vSetCurrentView(view);
    if (s_u32WaterType == WATER_SALT_DEEP && (view == VIEW_DUAL_BEAM || view == VIEW_DUAL_BEAM_ICE) &&
        U_PING_beamGetBeamSelected() == 1) {
      U_PING_vSetDeepWaterMode(TRUE);
      U_PING_vSetDepthKnownCnt(0);
    }
  } else if (id == ID_SICA) {
    log_me("[%d]%s: Cone Angle = %d", __LINE__, "vHandleNewData", static_cast<int>(v));
    s_eConeAngleSelection = v;
    // A new cone angle rewrites "CSF2" at once.
    writeFrequency200();
  } else if (id == ID_SICR) {
    log_me("[%d]%s: Interference Rejection = %d", __LINE__, "vHandleNewData", static_cast<int>(v));
    s_eInterferenceRejection = v;
  } else if (id == ID_CLDC) {
    // Each "CLDC" notice sets the entry back to FALSE.
    H_DATABASE_bUpdateValueBoolean(ID_CLDC, FALSE, P_NORMAL);
  }
}
