// The processing task: per-ping pipeline, return accumulators and the
// display hand-over.
#include "sonar/t_n_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "sonar/s_depth.h"
#include "sonar/s_depthalarm.h"
#include "sonar/s_filter.h"
#include "sonar/s_tvg.h"
#include "sonarview/s_fresample.h"
#include "sonarview/s_transducer.h"
#include "sonarview/s_tsu.h"
#include "sonarview/t_n_history.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

// Speed of sound in metres per second, read by every depth and sample conversion below as c in
// metres × 2,000,000 / c = echo microseconds; atomic so a new value can be stored from another
// thread while pings are processed.
std::atomic<U32> g_u32SpeedOfSoundInWater{1463};

namespace {

// --- constants ---------------------------------------------------------------------

constexpr const char* MODULE_PATH = "./Working/SOURCE/t_n_process";

// The descriptor's sample capacity (33,000); every buffer below has this size, and every count
// taken from a descriptor or accumulator is clamped to it before it is used as a length.
constexpr U32 MAX_SAMPLES = T_N_PING_MAX_SAMPLES;
constexpr U32 BEAMS = T_N_PROCESS_BEAMS;

// Four-character database ids the task reads, writes or registers for, each formed at compile time
// by H_DBIDS_Id.
constexpr FOURCHARID ID_SSDA = H_DBIDS_Id("SSDA");
constexpr FOURCHARID ID_SSCL = H_DBIDS_Id("SSCL");
constexpr FOURCHARID ID_SSNF = H_DBIDS_Id("SSNF");
constexpr FOURCHARID ID_SDPO = H_DBIDS_Id("SDPO");
constexpr FOURCHARID ID_SSZC = H_DBIDS_Id("SSZC");
constexpr FOURCHARID ID_SSWA = H_DBIDS_Id("SSWA");
constexpr FOURCHARID ID_SSFS = H_DBIDS_Id("SSFS");
constexpr FOURCHARID ID_SSN8 = H_DBIDS_Id("SSN8");
constexpr FOURCHARID ID_SSN5 = H_DBIDS_Id("SSN5");
constexpr FOURCHARID ID_SSN2 = H_DBIDS_Id("SSN2");
constexpr FOURCHARID ID_CSRB = H_DBIDS_Id("CSRB");
constexpr FOURCHARID ID_BDEP = H_DBIDS_Id("BDEP");
constexpr FOURCHARID ID_SSDB = H_DBIDS_Id("SSDB");
constexpr FOURCHARID ID_SSSD = H_DBIDS_Id("SSSD");
constexpr FOURCHARID ID_SSMB = H_DBIDS_Id("SSMB");
constexpr FOURCHARID ID_TSNR = H_DBIDS_Id("TSNR");
constexpr FOURCHARID ID_STVG = H_DBIDS_Id("STVG");
constexpr FOURCHARID ID_SIXK = H_DBIDS_Id("SIXK");
constexpr FOURCHARID ID_SEAS = H_DBIDS_Id("SEAS");
constexpr FOURCHARID ID_SEAF = H_DBIDS_Id("SEAF");
constexpr FOURCHARID ID_SDDS = H_DBIDS_Id("SDDS");
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
constexpr FOURCHARID ID_SSSV = H_DBIDS_Id("SSSV");
constexpr FOURCHARID ID_SKWF = H_DBIDS_Id("SKWF");
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");
constexpr FOURCHARID ID_SSSP = H_DBIDS_Id("SSSP");
constexpr FOURCHARID ID_SSF3 = H_DBIDS_Id("SSF3");
constexpr FOURCHARID ID_SSF4 = H_DBIDS_Id("SSF4");
constexpr FOURCHARID ID_SSF5 = H_DBIDS_Id("SSF5");
constexpr FOURCHARID ID_IDE2 = H_DBIDS_Id("IDE2");
constexpr FOURCHARID ID_IDE4 = H_DBIDS_Id("IDE4");
constexpr FOURCHARID ID_IDE8 = H_DBIDS_Id("IDE8");
constexpr FOURCHARID ID_CSPT = H_DBIDS_Id("CSPT");

// Timeout handed to the per-beam depth entries (IDE2, IDE4, IDE8) when findDepth writes them.
constexpr U32 DEPTH_ENTRY_TIMEOUT_S = 2;
// The live depth lapses when no bottom has been published for 6 s.
constexpr U32 IDEP_TIMEOUT_S = 6;
// Suppression level used when "SSCL" is missing; the value actually used is clamped to 1-10 per
// ping.
constexpr U32 DEFAULT_SUPPRESSION_LEVEL = 5;
// Chart speed "SSSP" is clamped to 1-10 and yields speed / 5 display columns per ping of a beam,
// so 5 gives one column per ping and 10 gives two.
constexpr U32 DEFAULT_CHART_SPEED = 5;
constexpr U32 LEAST_CHART_SPEED = 1;
constexpr U32 MOST_CHART_SPEED = 10;
// Deep-water counter of beams 0 and 1: it climbs by one per ping deeper than 50 m up to 13, and
// the averaged samples feed the display only while it is above 5.
constexpr U32 DEEP_WATER_PINGS = 13;
constexpr U32 DEEP_WATER_AVERAGE_AFTER = 5;
constexpr float DEEP_WATER_METRES = 50.0f;
// Scale arguments handed to the display gain pass of beam 0 and beam 1 when the TVG view "STVG" is
// off.
constexpr U32 SCALE_MAX_VIEW_LF = 308;
constexpr U32 SCALE_MAX_VIEW_200 = 1;
// Offsets within ±0.03 m leave the samples in place, although the offset in feet is still
// recorded.
constexpr float OFFSET_DEADBAND_METRES = 0.03f;
constexpr double METRES_TO_FEET = 3.2808333290409095;
// With "SSF5" as the KW frequency, a beam-4 depth beyond this is dropped and not written.
constexpr float KW_SHALLOW_ONLY_METRES = 6.0f;
// In ice mode the filter value is lowered by this much; see takeNoiseFilter.
constexpr U32 ICE_NOISE_FILTER_STEP = 25;
// A noise filter of exactly this value switches the energy criterion of the bottom finder off.
constexpr U32 NOISE_FILTER_NO_ENERGY = 75;
// A ping whose mean noise exceeds 164 is filtered with at least value 100, whatever "SSNF" says.
constexpr U32 NOISY_PING = 164;
constexpr U32 NOISY_PING_FILTER = 100;
// Bits of the model's supported-beam mask; a KW frequency whose bit is clear is refused when
// "SKWF" changes.
constexpr U32 BKW_MASK_SSF3 = 0x1000;
constexpr U32 BKW_MASK_SSF5 = 0x800;
// Length of the period ring; 64 lets the average be taken as sum >> 6.
constexpr U32 PERIOD_RING = 64;
// Marks a beam not seen in a pass of the ping sequence.
constexpr U8 NO_BEAM_IN_SEQUENCE = 255;

// Layer ids of the two split views; while one is shown, a 200 kHz depth beyond 150 m is not
// counted as valid.
constexpr LAYER_ID VIEW_DUAL_BEAM = static_cast<LAYER_ID>(33);
constexpr LAYER_ID VIEW_DUAL_BEAM_ICE = static_cast<LAYER_ID>(64);

// One lock per beam, indexed by beam; every access to Accumulator[b] holds ACCUMULATOR_LOCKS[b].
constexpr std::array<RESOURCE, BEAMS> ACCUMULATOR_LOCKS = {RES_ACC_83, RES_ACC_200, RES_ACC_455_L,
                                                           RES_ACC_455_R, RES_ACC_SHORT_TRANMIT};
// Noise levels at which a beam's noise counts as too high (+ 25) and as
// normal again.
constexpr std::array<U32, BEAMS> NOISE_THRESHOLDS = {145, 255, 255, 255, 255};

using ResourceGuard = L_MUTEX_Guard;
using Samples = std::array<U8, MAX_SAMPLES>;

// --- types --------------------------------------------------------------------------

// The accumulated display data of one beam.
struct RETURN_ACCUMULATOR {
  std::array<Samples, 2> pu8Data;         // double buffer: [u8Use] fills, the other was handed over
  std::array<U32, 2> u32NumberOfSamples;  // valid samples of each; 0 holds nothing
  std::array<BOOLEAN, 2> bNoiseTooHigh;   // noise mark of each
  SONAR_PING_LOCATION Location;           // position of the newest ping
  float fDepthMetres;                     // best depth of the newest ping
  U32 u32DepthInSamples;                  // the same at 26 us per sample
  U32 u32SmoothedDepthInSamples;          // smoothed bottom index
  // Normally 0 or 1; accumulate clamps it to 1, and the hand-over treats a larger value as "fill
  // 1, hand over 0" and reports its noise as too high.
  U8 u8Use;                               // the buffer being filled
  Samples pu8RtsData;                     // the newest ping alone
  U32 u32RtsSamples;                      // its valid samples
  FISH_TARGET_LIST FishTargetList;        // fish since the display last took the data
  U32 u32TimeStamp;                       // first ping in the current buffer, ms; 0 none
  RESOURCE Resource;                      // the lock of this accumulator
};

// Which beam's depth is trusted (the best-depth choice keeps it).
struct BEAM_DEPTH_HISTORY {
  // Set to 1 at start; the choice below reads only the counters.
  BEAM LastChosenBeam;
  // Each valid/invalid pair counts consecutive pings: one grows while the other is held at 0 (see
  // count); the choice compares them with 5 and 7.
  U32 u32HFBeamValidCnt;
  U32 u32HFBeamInValidCnt;
  U32 u32LFBeamValidCnt;
  U32 u32LFBeamInValidCnt;
  U32 u32ShortTxBeamValidCnt;
  U32 u32ShortTxBeamInValidCnt;
  U32 u32UnknownDepth;
};

// How far the depth offset moved this ping's samples (n, with its sign).
struct OFFSET_SHIFT {
  U32 u32Samples;  // samples moved
  bool bDeeper;    // moved towards the end
};

// --- static data ----------------------------------------------------------------------

std::array<RETURN_ACCUMULATOR, BEAMS> Accumulator{};

// Work buffers of the current ping.
Samples s_u8TemporaryStore{};
// Exponential average of beams 0 and 1, refreshed every ping of those beams whether or not it is
// selected.
Samples s_u8ExpAveragedData{};
// Each beam's previous filtered input, which the 2-of-2 filter compares against; when the filter
// is off it is refreshed with the raw ping.
std::array<Samples, BEAMS> s_u8PreviousRawData{};
// The samples that go to the display and to the accumulator; they are shifted by the depth offset
// together with the descriptor's buffers.
Samples s_u8TmpTvgData{};
// Running noise cut-off per beam; it steps towards a target each ping and is reset to 0 while
// filtering is off.
std::array<float, BEAMS> s_fPreviousNoiseCutoff{};
// Deep-water counters, one per beam.
std::array<U32, BEAMS> s_u32ThresholdCntForExpAvg{};
// Fish of the ping being processed; emptied at the start of each fish step.
FISH_TARGET_LIST FishTargetList{};

// Column bookkeeping.
std::array<U32, BEAMS> su32PingCnt{};
// Columns already added for a beam since its counters were last reset; with su32PingCnt it spreads
// speed / 5 columns over the pings.
std::array<U32, BEAMS> su32ColumnCnt{};
// Last chart speed used; any change resets the ping and column counters, and 0 after a clear makes
// the first ping reset them.
U32 s_u32ChartSpeed = 0;
constexpr std::array<U16, BEAMS> NO_SEQUENCE = {NO_BEAM_IN_SEQUENCE, NO_BEAM_IN_SEQUENCE, NO_BEAM_IN_SEQUENCE,
                                                NO_BEAM_IN_SEQUENCE, NO_BEAM_IN_SEQUENCE};
// Beams seen in the first and second pass of the ping sequence, indexed by beam and holding the
// beam number or 255.
std::array<U16, BEAMS> bBeamSeq1 = NO_SEQUENCE;
std::array<U16, BEAMS> bBeamSeq2 = NO_SEQUENCE;
// The beam that began the sequence; each time it comes round again a new pass starts.
U8 u8SeqStartBeam = 0;
U8 u8SequenceCnt = 0;
// TRUE until the first ping after a clear, which picks the start beam.
BOOLEAN bFirst = TRUE;

// The ping period ring of "CSPT".
std::array<U32, PERIOD_RING> s_au32LastPeriod{};
// Sum of the 64 ring entries, kept in step with the ring so the average needs no loop.
U32 s_u32PeriodSum = 0;
// Clock reading of the previous beam-1 depth ping.
U32 s_u32LastPeriodStamp = 0;
U8 s_u8PeriodIndex = 0;

// Settings copies (the task's thread).
BOOLEAN s_bSonarEnabled = TRUE;
// Taken from the ice setting only at registration; it sets the 2-of-2 filter's minimum mode and
// the noise filter step.
BOOLEAN s_bIceModeOn = FALSE;
BOOLEAN bMinFilter = FALSE;
U32 s_u32SystemState = 0;
// "SSNF" after the ice-mode step; the filter and the energy criterion read this copy.
U32 s_u32NoiseFilterValue = 0;
U32 db_u32WaterType = WATER_FRESH;
U32 db_u32FishSensitivity = 5;
U8 u8FishIDCutOffThreshold83kHz = 100;
U8 u8FishIDCutOffThreshold50kHz = 80;
U8 u8FishIDCutOffThreshold200kHz = 160;
// Follows "SEAS", but filterSonarData also sets it: TRUE whenever a beam-0 or beam-1 ping is
// filtered, FALSE whenever the filter is off.
BOOLEAN s_bExpAverageSelect = TRUE;
U32 s_u32ExpAverageFactor = 3;
U32 s_u32Selected2DTransducer = 1;
BOOLEAN s_bUseEngergyAboveThreshold = TRUE;
BOOLEAN s_bSelectTvgView = TRUE;
BOOLEAN s_bSelectImagingTvgView = TRUE;
// At 0, a KW transducer's beam 4 carries a depth and beam 0 writes "IDE4" instead of "IDE8".
U32 s_u32DigitalDepthSource = 1;
// Which beam's depth entries the best-depth choice may use (0, 1, 5, 15, 16 are told apart there).
BEAM s_BeamSelected = 1;
// View id from "CVEW", read by the choice under s_BestDepthLock.
LAYER_ID s_CurrentView = static_cast<LAYER_ID>(-2);
FOURCHARID s_fcidKWFreq = ID_SSF4;
// Lower display depth "SSLD" in metres; non-finite values become 0.
float s_fLowerDepth = 0.0f;
float db_fDepthAlarm = 0.0f;
// Supported-beam bits of the transducer model, read once at start.
U32 s_u32SupportedBeams = 0;
// Last published depth in metres, read by the deep-water counter.
float s_fCurrentDepth = 0.0f;
BEAM_DEPTH_HISTORY BeamDepthHistory{};
// Serialises the best-depth choice of the processing task and the view task
// (the counters above and the settings it reads).
std::mutex s_BestDepthLock;

// Noise-too-high flags (set only by the uncalled flag operation) and the
// state of the two uncalled noise operations.
std::array<std::atomic<BOOLEAN>, BEAMS> s_abNoiseTooHigh{};
// Damped noise measure per beam and the clock of its last update, used by
// T_N_PROCESS_vUpdateNoiseTooHighFlags.
std::array<U32, BEAMS> s_au32DampedNoise{};
std::array<U32, BEAMS> s_au32NoiseStamp{};
// Last five noise levels of beams 0 and 1, each a ring with its own write index.
std::array<std::array<U8, 5>, 2> s_au8NoiseHistory{};
std::array<U8, 2> s_au8NoiseHistoryIndex{};
// Consecutive beam-1 pings whose five-ping mean noise was above and not above 50.
U32 s_u32NoisyPings = 0;
U32 s_u32QuietPings = 0;

// --- static functions ---------------------------------------------------------------------

[[noreturn]] void fatal(U32 u32Line, const char* zText) {
  // Reports the line and text, then resets the unit; declared [[noreturn]], so callers treat it as
  // ending the run.
  ERROR_error(MODULE_PATH, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// Transducer ids handled as KW and as FV models; 26 and 31 appear in both tables, so those ids
// meet both tests.
constexpr std::array<U32, 9> KW_TRANSDUCERS = {15, 17, 18, 26, 28, 30, 31, 33, 35};
constexpr std::array<U32, 8> FV_TRANSDUCERS = {5, 9, 10, 16, 25, 26, 31, 34};

bool isKwTransducer(U32 u32Id) {
  return std::find(KW_TRANSDUCERS.begin(), KW_TRANSDUCERS.end(), u32Id) != KW_TRANSDUCERS.end();
}

bool isFvTransducer(U32 u32Id) {
  return std::find(FV_TRANSDUCERS.begin(), FV_TRANSDUCERS.end(), u32Id) != FV_TRANSDUCERS.end();
}

// Starts from the default and ignores the fetch's result, so the default comes back whenever the
// fetch leaves the variable untouched.
U32 fetchU32Or(FOURCHARID id, U32 u32Default) {
  U32 u32Value = u32Default;
  H_DATABASE_bFetchU32(id, &u32Value, nullptr, nullptr);
  return u32Value;
}

// A float entry; a missing entry or one that is not a finite number gives
// the default.
float fetchFloatOr(FOURCHARID id, float fDefault) {
  float fValue = fDefault;
  if (!H_DATABASE_bFetchFloat(id, &fValue, nullptr, nullptr) || !std::isfinite(fValue)) {
    return fDefault;
  }
  return fValue;
}

float finiteOr(float fValue, float fDefault) { return std::isfinite(fValue) ? fValue : fDefault; }

// A non-negative number brought into 32 bits: negatives and NaN give 0,
// anything beyond the range its top.
U32 saturateU32(double dValue) {
  // Written as !(d > 0) so that NaN takes this branch too.
  if (!(dValue > 0.0)) return 0;
  if (dValue >= static_cast<double>(std::numeric_limits<U32>::max())) return std::numeric_limits<U32>::max();
  return static_cast<U32>(dValue);
}

// Clamps to the signed 32-bit range; NaN gives 0.
S32 saturateS32(double dValue) {
  if (std::isnan(dValue)) return 0;
  if (dValue >= static_cast<double>(std::numeric_limits<S32>::max())) return std::numeric_limits<S32>::max();
  if (dValue <= static_cast<double>(std::numeric_limits<S32>::min())) return std::numeric_limits<S32>::min();
  return static_cast<S32>(dValue);
}

// The echo time of a depth in whole microseconds (negatives: 0).
U32 echoMicros(double dMetres) { return saturateU32(dMetres * 2000000.0 / g_u32SpeedOfSoundInWater); }

// A depth as a sample index at the fixed 26 us sample period.
U32 depthInSamples(float fMetres) {
  // Rounds to the nearest sample: at 1463 m/s, 1 m gives 1367 us and (1367 + 13) / 26 = 53. The
  // 64-bit sum keeps a saturated echo time from wrapping.
  return static_cast<U32>((static_cast<U64>(echoMicros(fMetres)) + 13) / 26);
}

// Every processed or rejected descriptor goes back through here; the ping task fills pings only
// from free descriptors, so failing to queue one is fatal.
void returnDescriptor(PING_DESCRIPTOR* pPing) {
  if (L_QUEUE_Put(Q_PING, &pPing) != lsSUCCESS) {
    fatal(__LINE__, "Couldn't return descriptor to queue");
  }
}

// Writes at the given priority and marks the entry as never going stale.
void writeU32(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE type = D_UNKNOWN,
              LANGUAGE_TEXT ppcText = nullptr) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, type, ppcText, DB_NEVER_STALE);
}

void writeFloat(FOURCHARID id, float fValue, U32 u32Priority, DATA_TYPE type,
                LANGUAGE_TEXT ppcText = nullptr) {
  H_DATABASE_bUpdateEverythingFloat(id, fValue, u32Priority, type, ppcText, DB_NEVER_STALE);
}

// Asks for notices of id to be mailed to M_PROCESS, which the main loop hands to
// T_N_PROCESS_vHandleNewData.
void registerFor(FOURCHARID id) {
  H_DATABASE_bRegisterForDataWithConditions(id, M_PROCESS, TRUE, FALSE, FALSE);
}

// "SSNF" as the filter uses it: 25 less in ice mode (not below 0).
void takeNoiseFilter(U32 u32Raw) {
  // Example in ice mode: raw 100 gives 75, raw 25 gives 0 because 25 is not above the step, and
  // raw 0 stays 0.
  s_u32NoiseFilterValue = u32Raw;
  if (s_bIceModeOn && u32Raw != 0) {
    s_u32NoiseFilterValue = u32Raw > ICE_NOISE_FILTER_STEP ? u32Raw - ICE_NOISE_FILTER_STEP : 0;
  }
}

// FALSE exactly when the filter value is 75 or the transducer is 15; the "SSTS" branch of the
// notice handler keeps the same rule.
BOOLEAN energyCriterion(U32 u32Transducer) {
  return (s_u32NoiseFilterValue == NOISE_FILTER_NO_ENERGY || u32Transducer == 15) ? FALSE : TRUE;
}

// Hands the current criterion to the bottom finder; callers call it after every change of
// s_bUseEngergyAboveThreshold.
void passEnergyCriterion() { S_DEPTH_vSetEnergyCriteriaFlag(s_bUseEngergyAboveThreshold); }

// --- accumulators ---------------------------------------------------------------------

// What a clear empties: counts, marks, position, depths, fish, time stamp
// (the lock held).
void emptyAccumulator(RETURN_ACCUMULATOR& a) {
  // Leaves u8Use, the sample bytes and the real-time copy alone: with both counts 0 the next ping
  // copies over the stale bytes.
  a.u32NumberOfSamples = {0, 0};
  a.bNoiseTooHigh = {FALSE, FALSE};
  a.Location = SONAR_PING_LOCATION{};
  a.fDepthMetres = 0.0f;
  a.u32DepthInSamples = 0;
  a.u32SmoothedDepthInSamples = 0;
  a.FishTargetList = FISH_TARGET_LIST{};
  a.u32TimeStamp = 0;
}

// Runs before the main loop takes any mail, so no ping can reach an accumulator before its fields
// are set.
void initAccumulators() {
  for (U32 b = 0; b < BEAMS; ++b) {
    RETURN_ACCUMULATOR& a = Accumulator[b];
    const ResourceGuard lock(ACCUMULATOR_LOCKS[b]);
    emptyAccumulator(a);
    a.u8Use = 0;
    a.u32RtsSamples = 0;
    a.Resource = ACCUMULATOR_LOCKS[b];
  }
}

// Folds the ping's display samples (s_u8TmpTvgData) into its beam's
// accumulator: the first ping after a hand-over is copied, later ones keep
// the sample-wise maximum.
void accumulate(BEAM b, const PING_DESCRIPTOR* pPing, const FISH_TARGET_LIST* pFish) {
  // Holds the beam's lock for the whole fold, so a hand-over never sees half a ping.
  RETURN_ACCUMULATOR& a = Accumulator[b];
  const ResourceGuard lock(ACCUMULATOR_LOCKS[b]);
  // An out-of-range u8Use is treated as buffer 1, the same buffer the hand-over reads in that
  // case.
  const U32 u = std::min<U32>(a.u8Use, 1);
  const U32 n = std::min(pPing->u32NumberOfSamples, MAX_SAMPLES);
  // Only the samples both the buffer and the ping have are merged; the ping's longer tail is
  // copied below.
  const U32 m = std::min(a.u32NumberOfSamples[u], n);
  U8* pData = a.pu8Data[u].data();
  for (U32 i = 0; i < m; ++i) {
    pData[i] = std::max(pData[i], s_u8TmpTvgData[i]);
  }
  // Example: a buffer of 100 samples and a ping of 150 take the maximum over 0-99 and copy
  // 100-149, leaving 150; a ping of 80 merges 0-79 and the count stays 100.
  std::memcpy(pData + m, s_u8TmpTvgData.data() + m, n - m);
  // The real-time copy always holds this ping alone, however many pings the buffer has merged.
  std::memcpy(a.pu8RtsData.data(), s_u8TmpTvgData.data(), n);
  a.u32NumberOfSamples[u] = std::max(a.u32NumberOfSamples[u], n);
  a.u32RtsSamples = n;
  a.Location = pPing->Location;
  a.fDepthMetres = pPing->fDepthMetres;
  a.u32DepthInSamples = depthInSamples(pPing->fDepthMetres);
  // A simulated ping or a first depth sets the smoothed index outright; otherwise it moves one
  // eighth of the way, e.g. old 800 and new 880 give (880 + 5600) >> 3 = 810.
  if (pPing->bSimulated || a.u32SmoothedDepthInSamples == 0) {
    a.u32SmoothedDepthInSamples = a.u32DepthInSamples;
  } else if (a.u32DepthInSamples != 0) {
    a.u32SmoothedDepthInSamples = static_cast<U32>(
        (static_cast<U64>(a.u32DepthInSamples) + 7 * static_cast<U64>(a.u32SmoothedDepthInSamples)) >> 3);
  }
  // The mark sticks to the buffer until the hand-over clears it, so one noisy ping marks the whole
  // column.
  if (s_abNoiseTooHigh[b].load(std::memory_order_relaxed)) {
    a.bNoiseTooHigh[u] = TRUE;
  }
  S_FISHID_vMergeFishTargetLists(&a.FishTargetList, pFish);
  // Keeps the time of the first ping merged since the last hand-over.
  if (a.u32TimeStamp == 0) {
    a.u32TimeStamp = pPing->u32TimeStampMilliSeconds;
  }
}

// Hands buffer x over (the accumulator's lock held).
void handOver(RETURN_ACCUMULATOR& a, U32 x, TSU_STORE_COLUMN* pTsuStore, U8* pu8DisplayDestination,
              U32 u32InputOffset, U32 u32InputSamplesToUse, U8* pu8ZoomDestination, U32 u32ZoomInputOffset,
              U32 u32ZoomInputSamplesToUse, FISH_TARGET_LIST* pFishTargetList,
              U32 u32SizeOfDisplayDestination, U32 u32SizeOfZoomDestination) {
  // s is the buffer's full-resolution count; the store gets a decimated copy, the zoom the full
  // data.
  const U32 s = std::min(a.u32NumberOfSamples[x], MAX_SAMPLES);
  const U8* pSource = a.pu8Data[x].data();
  if (pTsuStore != nullptr) {
    // The store never takes more than it holds; a store without room keeps
    // no sample (and the factor stays a byte however small it is).
    const U32 u32Capacity = pTsuStore->au8Data == nullptr ? 0 : pTsuStore->u32TSUDataLength;
    U32 u32Factor = 1;
    U32 u32Stored = 0;
    if (u32Capacity > 0) {
      // Rounds up so the decimated copy fits: 33,000 samples into a store of 1,000 gives factor 33
      // and 1,000 stored; 500 samples give factor 1 and 500 stored.
      u32Factor = std::max<U32>(1, (s + u32Capacity - 1) / u32Capacity);
      u32Stored = s / u32Factor;
      S_FRESAMPLE_vFastResample(pSource, s, s, pTsuStore->au8Data, u32Stored);
    }
    // Only the recorded factor is clamped to a byte; the decimation itself uses the full factor.
    pTsuStore->u8SampleFactor = static_cast<U8>(std::min<U32>(u32Factor, 255));
    pTsuStore->u32SamplesInStore = u32Stored;
    pTsuStore->Location = a.Location;
    pTsuStore->fDepthMetres = a.fDepthMetres;
    pTsuStore->u32SmoothedDepthInSamples = a.u32SmoothedDepthInSamples;
    pTsuStore->bNoiseTooHighForBlend = a.bNoiseTooHigh[x];
    pTsuStore->u32TimeStamp = a.u32TimeStamp;
    if (pu8DisplayDestination != nullptr) {
      // The display is cut from the decimated store, so the offset and length are divided by the
      // factor: offset 3,300 at factor 33 starts at stored sample 100.
      const U32 u32Start = std::min(u32InputOffset / u32Factor, u32Stored);
      S_FRESAMPLE_vFastResample(pTsuStore->au8Data == nullptr ? nullptr : pTsuStore->au8Data + u32Start,
                                u32InputSamplesToUse / u32Factor, u32Stored - u32Start, pu8DisplayDestination,
                                u32SizeOfDisplayDestination);
    }
  }
  if (pu8ZoomDestination != nullptr) {
    // The zoom reads the full-resolution buffer; an offset beyond the data leaves zero samples to
    // read.
    const U32 u32Start = std::min(u32ZoomInputOffset, s);
    S_FRESAMPLE_vFastResample(pSource + u32Start, u32ZoomInputSamplesToUse, s - u32Start, pu8ZoomDestination,
                              u32SizeOfZoomDestination);
  }
  if (pFishTargetList != nullptr) {
    // Copies the accumulated fish; the caller empties the accumulator's list after the hand-over.
    S_FISHID_vCopyFishTargetList(pFishTargetList, &a.FishTargetList);
  }
}

// --- pipeline ------------------------------------------------------------------------------

// Filter stage: s_u8TemporaryStore, the running average of beams 0 and 1,
// and the ping's noise cut-off.
U32 filterSonarData(PING_DESCRIPTOR* pPing) {
  const BEAM b = pPing->Beam;
  const U32 n = pPing->u32NumberOfSamples;
  U32 f = s_u32NoiseFilterValue;
  // The unadjusted setting, read from the database each ping; with the ice-adjusted copy f it
  // decides whether the 2-of-2 filter runs.
  const U32 u32NoiseFilterRaw = fetchU32Or(ID_SSNF, 25);
  const U32 u32LeastCutoff = fetchU32Or(ID_SSZC, 0);
  const U32 u32Noise = pPing->u8NoiseLevel;
  const U32 u32Peak = pPing->u8PeakNoiseLevel;
  if (u32Noise > NOISY_PING) {
    f = std::max(f, NOISY_PING_FILTER);
  }
  U32 u32Cutoff;
  // No filter: the running cut-off restarts from 0 and only the "SSZC" floor applies.
  if (f == 0) {
    s_fPreviousNoiseCutoff[b] = 0.0f;
    u32Cutoff = u32LeastCutoff;
  } else {
    // The difference is taken as an unsigned number; a peak below the mean
    // (which a received ping never has) saturates rather than overflows.
    const U32 u32Target = saturateU32(u32Noise + static_cast<double>(u32Peak - u32Noise) * 0.02 * f);
    const S32 s32Diff = saturateS32(static_cast<double>(u32Target) - s_fPreviousNoiseCutoff[b]);
    // A rise is taken at most 20 at a time; a fall is taken whole, then scaled by the factor
    // below.
    const S32 s32Step = std::min(s32Diff, 20);
    double dFactor;
    // Falls move slowly (0.04); rises move 0.15 when the peak stands more than 20 above the mean,
    // else 0.6, or 0.9 at filter 125. Example: previous 0, target 65, spread 50 give step 20 x
    // 0.15 = 3.
    if (s32Diff <= 0) {
      dFactor = 0.04;
    } else if (static_cast<S32>(u32Peak) - static_cast<S32>(u32Noise) > 20) {
      dFactor = 0.15;
    } else {
      dFactor = f == 125 ? 0.9 : 0.6;
    }
    s_fPreviousNoiseCutoff[b] = static_cast<float>(s_fPreviousNoiseCutoff[b] + s32Step * dFactor);
    // The cut-off never goes below the "SSZC" floor.
    u32Cutoff = std::max(saturateU32(s_fPreviousNoiseCutoff[b]), u32LeastCutoff);
  }
  // Runs the filter when either value is nonzero, so an ice step that lowers the copy to 0 still
  // leaves the filter on.
  if (f != 0 || u32NoiseFilterRaw != 0) {
    // Filtering a beam-0 or beam-1 ping turns the averaged source back on whatever "SEAS" last
    // set.
    if (b <= 1) {
      s_bExpAverageSelect = TRUE;
    }
    S_FILTER_v2of2Filter(n, pPing->pu8RawSonarData, s_u8PreviousRawData[b].data(), s_u8TemporaryStore.data(),
                         bMinFilter);
  } else {
    // Without the filter, the raw ping also becomes the previous data, so the next filtered ping
    // compares with this one.
    s_bExpAverageSelect = FALSE;
    std::memcpy(s_u8TemporaryStore.data(), pPing->pu8RawSonarData, n);
    std::memcpy(s_u8PreviousRawData[b].data(), pPing->pu8RawSonarData, n);
  }
  // The average is refreshed every beam-0/1 ping so it is current whenever the source switches to
  // it.
  if (b <= 1) {
    S_FILTER_vGetExponentialAverageData(n, b, s_u8TemporaryStore.data(), s_u8ExpAveragedData.data(),
                                        static_cast<U8>(std::min<U32>(s_u32ExpAverageFactor, 255)));
  }
  return u32Cutoff;
}

// Moves the three sample buffers by the depth offset.
OFFSET_SHIFT applyDepthOffset(PING_DESCRIPTOR* pPing, float fOffset) {
  // A positive offset moves the picture deeper; a negative one moves it shallower.
  OFFSET_SHIFT shift{0, fOffset > 0.0f};
  // Only a positive offset is recorded in feet; a negative one records 0.
  pPing->fDepthOffsetFeet = fOffset > 0.0f ? static_cast<float>(fOffset * METRES_TO_FEET) : 0.0f;
  if (std::fabs(fOffset) <= OFFSET_DEADBAND_METRES) {
    return shift;
  }
  const U64 u64Period = pPing->u32SamplePeriodMicroSeconds;
  // The shift rounds to the ping's own sample period: 1 m at 1463 m/s is 1367 us, (1367 + 13) / 26
  // = 53 samples.
  const U64 u64Moved = (static_cast<U64>(echoMicros(std::fabs(fOffset))) + u64Period / 2) / u64Period;
  shift.u32Samples = static_cast<U32>(std::min<U64>(u64Moved, MAX_SAMPLES));
  // Raw, gain-corrected and display samples move together so that depth, fish and picture stay
  // aligned.
  std::array<U8*, 3> buffers = {pPing->pu8RawSonarData, pPing->pu8TvgdData, s_u8TmpTvgData.data()};
  const U32 n = pPing->u32NumberOfSamples;
  const U32 k = shift.u32Samples;
  // A shift of 33,000 or more clears everything: a deeper shift reports a full buffer of zeros, a
  // shallower one no samples.
  if (u64Moved > MAX_SAMPLES - 1) {
    for (U8* p : buffers) std::memset(p, 0, MAX_SAMPLES);
    pPing->u32NumberOfSamples = shift.bDeeper ? MAX_SAMPLES : 0;
  } else if (shift.bDeeper) {
    // Samples that would move past the end of the buffer are dropped, so nothing is written beyond
    // 33,000.
    const U32 u32Kept = std::min(n, MAX_SAMPLES - k);
    for (U8* p : buffers) {
      std::memmove(p + k, p, u32Kept);
      std::memset(p, 0, k);
    }
    pPing->u32NumberOfSamples = std::min(n + k, MAX_SAMPLES);
  } else if (k >= n) {
    for (U8* p : buffers) std::memset(p, 0, n);
    pPing->u32NumberOfSamples = 0;
  } else {
    // A shallower shift drops the first k samples and zeroes the vacated tail.
    for (U8* p : buffers) {
      std::memmove(p, p + k, n - k);
      std::memset(p + n - k, 0, k);
    }
    pPing->u32NumberOfSamples = n - k;
  }
  return shift;
}

// The ping period "CSPT" of beam 1: the average of the last 64, restarted
// at a period far from it.
void measurePingPeriod() {
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  // Time since the previous beam-1 depth ping, from the free-running clock.
  const U32 u32Period = H_TICK_u32ElapsedTime(s_u32LastPeriodStamp, u32Now);
  s_u32LastPeriodStamp = u32Now;
  // Subtracts the slot about to be overwritten so the sum always covers exactly the ring.
  s_u32PeriodSum = s_u32PeriodSum - s_au32LastPeriod[s_u8PeriodIndex] + u32Period;
  s_au32LastPeriod[s_u8PeriodIndex] = u32Period;
  const U32 u32Average = s_u32PeriodSum >> 6;
  U32 u32Published = u32Average;
  // Restarts the ring when a period exceeds 1.5 times the average or falls below half of it (sum
  // >> 7): with an average of 200, 310 and 90 both restart. The first ping after start always
  // restarts, since the average is 0.
  if (u32Period > ((u32Average * 3) >> 1) || u32Period < (s_u32PeriodSum >> 7)) {
    s_au32LastPeriod.fill(u32Period);
    s_u32PeriodSum = u32Period * PERIOD_RING;
    u32Published = u32Period;
  }
  H_DATABASE_bUpdateEverythingU32(ID_CSPT, u32Published, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // The index wraps at 64, after the write.
  s_u8PeriodIndex = static_cast<U8>((s_u8PeriodIndex + 1) % PERIOD_RING);
}

// The depth of a ping that carries one, its beam's entry, the best depth.
void findDepth(PING_DESCRIPTOR* pPing, float fOffset) {
  const BEAM b = pPing->Beam;
  const bool bKwPing = isKwTransducer(pPing->u8Transducer);
  // Beams 0 and 1 always carry a depth, beam 4 only with a KW transducer and digital source 0;
  // other pings take the best depth of the entries already published.
  const bool bCarriesDepth = b <= 1 || (b == 4 && bKwPing && s_u32DigitalDepthSource == 0);
  if (!bCarriesDepth) {
    pPing->fDepthMetres = fSelectBestDepth();
    return;
  }
  // Beam 1 writes "IDE2", beam 4 "IDE4", beam 0 "IDE8", or "IDE4" with a KW transducer and source
  // 0.
  FOURCHARID entry = ID_IDE4;
  if (b == 1) {
    entry = ID_IDE2;
  } else if (b == 0) {
    entry = (bKwPing && s_u32DigitalDepthSource == 0) ? ID_IDE4 : ID_IDE8;
  }
  const U32 c = g_u32SpeedOfSoundInWater;
  float fDepth;
  // A simulated ping carries its own depth, so the offset is added here; a real ping's samples
  // were already shifted by it.
  if (pPing->bSimulated) {
    // A recorded depth moved above the surface by the offset is no depth.
    fDepth = std::max(0.0f, finiteOr(pPing->fDepthMetres, 0.0f) + fOffset);
  } else {
    // The search window runs in echo microseconds up to the end of the sampled data.
    const U32 u32Stop =
        saturateU32(static_cast<double>(pPing->u32NumberOfSamples) * pPing->u32SamplePeriodMicroSeconds);
    // Default start 1219200 / c, which is 833 us at 1463 m/s.
    U32 u32Start = 1219200 / c;
    if (db_u32WaterType == WATER_SALT_DEEP) {
      if (s_fLowerDepth > 0.0f) {
        // Deep salt water with a lower depth starts at 5% of it, capped at 22 m: 100 m gives 5 m,
        // 6,835 us at 1463 m/s.
        u32Start = saturateU32(std::min(0.05 * s_fLowerDepth, 22.0) * 2000000.0 / c);
      } else {
        // Without a lower depth, a window reaching beyond 121920000 / c (83,336 us at 1463 m/s)
        // starts at 6096000 / c = 4,166 us.
        u32Start = u32Stop > 121920000 / c ? 6096000 / c : 1219200 / c;
      }
    }
    // c x 5e-7 turns a microsecond echo time into metres (one way), so the finder's result is read
    // as microseconds.
    fDepth = static_cast<float>((c * 5e-7) * S_DEPTH_u32FindDepth(pPing, u32Start, u32Stop));
  }
  // The ping's depth is set to 0 and no entry, best depth or publication follows.
  if (b == 4 && s_fcidKWFreq == ID_SSF5 && fDepth > KW_SHALLOW_ONLY_METRES) {
    pPing->fDepthMetres = 0.0f;
    return;
  }
  // The entry lapses 2 s after the last write, so a beam that stops finding bottom drops out of
  // the choice.
  H_DATABASE_bUpdateEverythingFloat(entry, fDepth, P_NORMAL, D_DEPTH, nullptr, DEPTH_ENTRY_TIMEOUT_S);
  // The best depth is chosen across all entries after this one is written, then published at most
  // every 251 ms.
  pPing->fDepthMetres = fSelectBestDepth();
  T_N_PROCESS_vUpdateDepthInDatabase(pPing->fDepthMetres);
  // Only beam-1 pings that reach here time the period, so the period spans successive beam-1 depth
  // pings.
  if (b == 1) {
    measurePingPeriod();
  }
}

// The sequence check: learns the ping sequence and adds columns for a beam
// that one pass of it had and the next did not, so that its picture keeps
// pace with the others.
void vDuplicatePingSequence(U8 Beam, int iNewColumns) {
  // Out-of-range beams are ignored so they cannot index the sequence arrays.
  if (Beam >= BEAMS) {
    return;
  }
  // Returning to the start beam begins a new pass; before the first return, seeing a beam already
  // in pass 1 also counts as the second pass, and in pass 2 a repeated beam ends it.
  if (bFirst) {
    u8SeqStartBeam = Beam;
  } else if (Beam == u8SeqStartBeam) {
    ++u8SequenceCnt;
  } else if (u8SequenceCnt == 0) {
    if (bBeamSeq1[Beam] != NO_BEAM_IN_SEQUENCE) u8SequenceCnt = 1;
  } else if (bBeamSeq2[Beam] != NO_BEAM_IN_SEQUENCE) {
    ++u8SequenceCnt;
  }
  // Trace: start 0, pings 0,1,4 fill pass 1, then 0,1 fill pass 2; the next 0 ends pass 2 and beam
  // 4, missing from pass 2, gets this ping's column count.
  if (u8SequenceCnt == 0) {
    bBeamSeq1[Beam] = Beam;
  } else if (u8SequenceCnt == 1) {
    bBeamSeq2[Beam] = Beam;
  } else if (u8SequenceCnt == 2) {
    for (U8 other = 0; other < BEAMS; ++other) {
      if (bBeamSeq1[other] != bBeamSeq2[other]) {
        // A negative count adds no columns.
        T_N_HISTORY_vAddColumns(static_cast<U32>(std::max(iNewColumns, 0)), other);
      }
    }
    // Both passes restart, and the ping that ended them opens the new first pass.
    bBeamSeq1.fill(NO_BEAM_IN_SEQUENCE);
    bBeamSeq2.fill(NO_BEAM_IN_SEQUENCE);
    u8SequenceCnt = 0;
    bBeamSeq1[Beam] = Beam;
  }
  bFirst = FALSE;
}

// Display columns: on average "SSSP" / 5 per ping of a beam.
void addDisplayColumns(BEAM b) {
  // Read each ping so a speed change takes effect at once; values outside 1-10 are clamped.
  const U32 u32Speed =
      std::clamp(fetchU32Or(ID_SSSP, DEFAULT_CHART_SPEED), LEAST_CHART_SPEED, MOST_CHART_SPEED);
  // A new speed restarts the counts so columns already added at the old speed do not offset the
  // new rate.
  if (u32Speed != s_u32ChartSpeed) {
    s_u32ChartSpeed = u32Speed;
    su32PingCnt.fill(0);
    su32ColumnCnt.fill(0);
  }
  ++su32PingCnt[b];
  const U32 u32Total = su32PingCnt[b] * u32Speed;
  // Columns due minus columns given, cut towards zero. Speed 3: pings 1-5 give 0,1,0,1,1, three
  // columns over five pings; at the fifth ping 15 % 5 == 0 resets both counts.
  const S32 k = static_cast<S32>(
      static_cast<float>(static_cast<double>(static_cast<float>(u32Total)) * 0.2 - su32ColumnCnt[b]));
  if (k > 0) {
    // The counts return to 0 whenever the total is a multiple of 5, so they stay small.
    if (u32Total % 5 == 0) {
      su32PingCnt[b] = 0;
      su32ColumnCnt[b] = 0;
    } else {
      su32ColumnCnt[b] += static_cast<U32>(k);
    }
    T_N_HISTORY_vAddColumns(static_cast<U32>(k), b);
  }
  // Runs every ping, including those that added no column, so the sequence check sees every beam.
  vDuplicatePingSequence(b, k);
}

void clearColumnBookkeeping() {
  su32PingCnt.fill(0);
  su32ColumnCnt.fill(0);
  // Speed 0 never survives the clamp, so the first ping after a clear resets the counts itself.
  s_u32ChartSpeed = 0;
  bBeamSeq1.fill(NO_BEAM_IN_SEQUENCE);
  bBeamSeq2.fill(NO_BEAM_IN_SEQUENCE);
  u8SeqStartBeam = 0;
  u8SequenceCnt = 0;
  bFirst = TRUE;
}

// After a shutdown: descriptors go back unprocessed, everything is disposed of.
[[noreturn]] void drainAfterShutdown() {
  for (;;) {
    // Pings are still answered so the ping task keeps getting its descriptors back; nothing else
    // is acted on.
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_PROCESS);
    if (pMsg == nullptr) {
      continue;
    }
    const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
    if (pGeneric->Cmd == CMD_ID_SONAR_PROCESS_PING) {
      PING_DESCRIPTOR* pPing = reinterpret_cast<const PING_MESSAGE*>(pMsg)->pReturnDescriptor;
      if (pPing != nullptr) {
        returnDescriptor(pPing);
      }
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

}  // namespace

// --- public functions ------------------------------------------------------------------------

void T_N_PROCESS_vMain(void) {
  // Column and sequence state start fresh before any ping arrives.
  clearColumnBookkeeping();
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  // Registration comes first: it sets the ice mode, the filter value and the energy criterion the
  // first ping uses.
  T_N_PROCESS_vRegisterDatabaseItems(FALSE);
  initAccumulators();
  s_u32ThresholdCntForExpAvg.fill(0);
  S_DEPTHALARM_vInitDepthAlarms();
  // Read before the loop, so the "SKWF" notices mailed by the registration are checked against the
  // model's bits.
  s_u32SupportedBeams = S_TRANSDUCER_u32GetBeamsSupportedByModel();
  {
    // The view task may already run the best-depth choice, so the counters are reset under its
    // lock.
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    BeamDepthHistory = BEAM_DEPTH_HISTORY{};
    BeamDepthHistory.LastChosenBeam = 1;
  }
  // Mail is not taken until this semaphore is signalled.
  L_SEMA_Wait(SEMA_TNHIST_WAIT);
  for (;;) {
    // Blocks for mail; a null receive is skipped.
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_PROCESS);
    if (pMsg == nullptr) {
      continue;
    }
    const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pMsg);
    switch (pGeneric->Cmd) {
      case CMD_ID_SONAR_PROCESS_PING: {
        PING_DESCRIPTOR* pPing = reinterpret_cast<const PING_MESSAGE*>(pMsg)->pReturnDescriptor;
        // A ping message without a descriptor is only disposed of.
        if (pPing != nullptr) {
          T_N_PROCESS_vProcessPing(pPing);
        }
        break;
      }
      case CMD_ID_NEW_DATA:
        T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
        break;
      case CMD_ID_RESET_POS:
        // A reset rewrites every default at normal priority and reapplies the settings.
        T_N_PROCESS_vRegisterDatabaseItems(TRUE);
        break;
      case CMD_ID_SHUTDOWN:
        // The shutdown mail is disposed of here because the drain never returns to the disposal
        // below.
        H_MEMORY_vDumpMail(pMsg);
        drainAfterShutdown();
      default:
        break;
    }
    // Each mail is disposed of exactly once, after its handler; handlers must not keep a pointer
    // into it.
    H_MEMORY_vDumpMail(pMsg);
  }
}

void T_N_PROCESS_vProcessPing(PING_DESCRIPTOR* pPing) {
  // Disabled sonar or a ping without transmit cycles goes back untouched.
  if (!s_bSonarEnabled || pPing->u8TransmitCycles == 0) {
    returnDescriptor(pPing);
    return;
  }
  const BEAM b = pPing->Beam;
  // Guards every per-beam array and the period division below; such a ping is logged and returned.
  if (b >= BEAMS || pPing->u32NumberOfSamples > MAX_SAMPLES || pPing->u32SamplePeriodMicroSeconds == 0) {
    log_me("[%d]%s: ping of beam %u with %u samples of %u us returned unprocessed", __LINE__,
           "T_N_PROCESS_vMain", static_cast<unsigned>(b), static_cast<unsigned>(pPing->u32NumberOfSamples),
           static_cast<unsigned>(pPing->u32SamplePeriodMicroSeconds));
    returnDescriptor(pPing);
    return;
  }
  // A level outside the menu's 1-10 would index beside the slope table.
  const U8 u8Suppression =
      static_cast<U8>(std::clamp<U32>(fetchU32Or(ID_SSCL, DEFAULT_SUPPRESSION_LEVEL), 1, 10));
  // Fills s_u8TemporaryStore and the average and yields the cut-off applied after the gain.
  const U32 u32Cutoff = filterSonarData(pPing);

  // Gain. The average is only a source while it is kept (a factor of 0 or
  // 1 leaves it untouched, stale).
  const WATER_TYPE eWater = static_cast<WATER_TYPE>(db_u32WaterType);
  const U8 u8Current = S_TRANSDUCER_u8CurrentTransducer();
  // Beams 2 and 3 with an FV transducer and beam 4 with a KW transducer display their own
  // gain-corrected samples; all other pings get a separate display gain pass.
  const bool bOwnGain =
      ((b == 2 || b == 3) && isFvTransducer(u8Current)) || (b == 4 && isKwTransducer(u8Current));
  // The average is used only when selected, for beams 0 and 1, and with a factor above 1.
  const bool bAveraged = s_bExpAverageSelect && b <= 1 && s_u32ExpAverageFactor > 1;
  U8* pSource = bAveraged ? s_u8ExpAveragedData.data() : s_u8TemporaryStore.data();
  // Suppression is asked for on beams 0 and 1 only.
  const BOOLEAN bSuppress = b <= 1 ? TRUE : FALSE;
  // The descriptor's gain-corrected samples come from the averaged or filtered data, with no
  // display scale.
  S_TVG_TvgRawSonar(pPing, pSource, pPing->pu8TvgdData, u8Suppression, bSuppress, eWater, 0);
  if (bOwnGain) {
    // The display takes this ping's own gain-corrected samples, not those
    // left over from another ping.
    std::memcpy(s_u8TmpTvgData.data(), pPing->pu8TvgdData, pPing->u32NumberOfSamples);
  } else {
    // Example: after 13 deep pings, shallow pings take it 12, 11 … 6; the next gives 5 and the one
    // after 0, so the averaged display stops after eight shallow pings.
    U32& u32Deep = s_u32ThresholdCntForExpAvg[b];
    if (s_fCurrentDepth > DEEP_WATER_METRES) {
      u32Deep = std::min(u32Deep + 1, DEEP_WATER_PINGS);
    } else {
      u32Deep = u32Deep > DEEP_WATER_AVERAGE_AFTER ? u32Deep - 1 : 0;
    }
    U8* pDisplaySource = (bAveraged && u32Deep > DEEP_WATER_AVERAGE_AFTER) ? s_u8ExpAveragedData.data()
                                                                           : s_u8TemporaryStore.data();
    // A scale is passed only with the TVG view off, and only for beams 0 and 1.
    U32 u32Scale = 0;
    if (!s_bSelectTvgView && b == 0) u32Scale = SCALE_MAX_VIEW_LF;
    if (!s_bSelectTvgView && b == 1) u32Scale = SCALE_MAX_VIEW_200;
    S_TVG_TvgRawSonar(pPing, pDisplaySource, s_u8TmpTvgData.data(), u8Suppression, bSuppress, eWater,
                      u32Scale);
  }

  // Offset in metres; a missing or non-finite "SDPO" gives 0.
  const float fOffset = fetchFloatOr(ID_SDPO, 0.0f);
  // Shifts after both gain passes so that all three buffers move; the depth search and fish below
  // see the shifted data.
  const OFFSET_SHIFT shift = applyDepthOffset(pPing, fOffset);
  // A zero cut-off skips the removal; the value is clamped to a byte.
  if (u32Cutoff != 0) {
    S_FILTER_vNoiseRemoval(pPing->u32NumberOfSamples, pPing->pu8RawSonarData, s_u8TmpTvgData.data(),
                           s_u8TmpTvgData.data(), static_cast<U8>(std::min<U32>(u32Cutoff, 255)));
  }
  findDepth(pPing, fOffset);

  // Fish.
  FishTargetList = FISH_TARGET_LIST{};
  if (pPing->bSimulated) {
    S_FISHID_vCopyFishTargetList(&FishTargetList, &pPing->SimulatedFishList);
    // Simulated fish move with the samples: deeper adds the shift (capped at the 32-bit top),
    // shallower subtracts it (not below 0).
    for (U8 i = 0; i < FishTargetList.u8NumberOfTargets; ++i) {
      U32& u32Depth = FishTargetList.target[i].u32DepthInSamples;
      if (shift.bDeeper) {
        u32Depth = static_cast<U32>(std::min<U64>(static_cast<U64>(u32Depth) + shift.u32Samples, UINT32_MAX));
      } else {
        u32Depth = u32Depth > shift.u32Samples ? u32Depth - shift.u32Samples : 0;
      }
    }
  } else if (!bOwnGain && b <= 1) {
    // Beams 2-4 are never scanned: the fish tables know only beams 0 and 1.
    U8 u8Cutoff = u8FishIDCutOffThreshold200kHz;
    if (b == 0) {
      u8Cutoff = pPing->u32TransmitFrequencyHertz == 50000 ? u8FishIDCutOffThreshold50kHz
                                                           : u8FishIDCutOffThreshold83kHz;
    }
    // Pings whose peak noise reaches the threshold are not scanned.
    if (pPing->u8PeakNoiseLevel < u8Cutoff) {
      S_FISHID_vScanForFish(&FishTargetList, pPing, eWater,
                            static_cast<U8>(std::min<U32>(db_u32FishSensitivity, 255)));
    }
  }

  accumulate(b, pPing, &FishTargetList);
  U32 u32RealTimeBeam = 0;
  // The real-time semaphore is signalled only when "CSRB" names this beam; its registered value
  // 255 names none.
  if (H_DATABASE_bFetchU32(ID_CSRB, &u32RealTimeBeam, nullptr, nullptr) && u32RealTimeBeam == b) {
    L_SEMA_Signal(SEMA_RTS);
  }
  // Nothing after the return touches the descriptor: the ping task may
  // refill it while the columns are drawn.
  returnDescriptor(pPing);
  // Columns are added after the descriptor has gone back, using only the beam number.
  addDisplayColumns(b);
}

void T_N_PROCESS_vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  // A reset writes the defaults at P_NORMAL, the start-up at P_DEFAULT_SETTING.
  const U32 p = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  writeFloat(ID_SSDA, 0.0f, p, D_DEPTH, Depth_Alarm);
  registerFor(ID_SSDA);
  writeU32(ID_SSCL, DEFAULT_SUPPRESSION_LEVEL, p);
  writeU32(ID_SSNF, 25, p);
  registerFor(ID_SSNF);
  writeFloat(ID_SDPO, 0.0f, p, D_DEPTH, Depth_Offset);
  writeU32(ID_SSZC, 0, p);
  writeU32(ID_SSWA, WATER_FRESH, p, D_UNKNOWN, Water_Type);
  registerFor(ID_SSWA);
  writeU32(ID_SSFS, 5, p, D_UNKNOWN, Fish_ID_Sensitivity);
  registerFor(ID_SSFS);
  writeU32(ID_SSN8, 100, p);
  registerFor(ID_SSN8);
  writeU32(ID_SSN5, 80, p);
  registerFor(ID_SSN5);
  writeU32(ID_SSN2, 160, p);
  registerFor(ID_SSN2);
  // 255 names no beam, so no real-time signal is given until another task writes a beam.
  writeU32(ID_CSRB, 255, P_UNOWNED);
  // Names "IDEP" as the depth entry, the one T_N_PROCESS_vUpdateDepthInDatabase publishes.
  writeU32(ID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, Depth);
  H_DATABASE_bUpdateEverythingS32(ID_SSDB, 1637, p, D_SIGNED32, nullptr, DB_NEVER_STALE);
  writeFloat(ID_SSSD, static_cast<float>(dConvertToInternal(1.0, D_DEPTH, U_FEET)), p, D_DEPTH);
  H_DATABASE_bUpdateEverythingS32(ID_SSMB, 3, p, D_SIGNED32, nullptr, DB_NEVER_STALE);
  // Publishes this task's mailbox id.
  writeU32(ID_TSNR, M_PROCESS, P_NORMAL, D_MAILBOX);
  H_DATABASE_bUpdateEverythingBoolean(ID_STVG, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  registerFor(ID_STVG);
  H_DATABASE_bUpdateEverythingBoolean(ID_SIXK, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  registerFor(ID_SIXK);
  H_DATABASE_bUpdateEverythingBoolean(ID_SEAS, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  registerFor(ID_SEAS);
  writeU32(ID_SEAF, 3, p);
  registerFor(ID_SEAF);
  writeU32(ID_SDDS, 1, p);
  registerFor(ID_SDDS);

  // The ice setting is read here only and not registered for; it changes the filter's minimum
  // mode, the TVG ice mode and the noise filter step.
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  s_bIceModeOn = bIce != 0 ? TRUE : FALSE;
  bMinFilter = s_bIceModeOn;
  S_TVG_vSetIceMode(s_bIceModeOn);
  s_u32Selected2DTransducer = fetchU32Or(ID_SSTS, s_u32Selected2DTransducer);
  s_u32SystemState = fetchU32Or(DBID_CCST, s_u32SystemState);
  // Taken after the ice mode is set, so the ice step applies to the registered value.
  takeNoiseFilter(fetchU32Or(ID_SSNF, 25));
  s_bUseEngergyAboveThreshold = energyCriterion(s_u32Selected2DTransducer);
  passEnergyCriterion();
  // The system state is followed, not only read here: the start-up writes
  // it after this registration.
  for (FOURCHARID id :
       std::array<FOURCHARID, 7>{ID_SSTS, DBID_SSEN, ID_SSSV, ID_SKWF, ID_SSLD, DBID_CVEW, DBID_CCST}) {
    registerFor(id);
  }
  // The notices this produces are handled by T_N_PROCESS_vHandleNewData in the main loop.
  H_DATABASE_vSendMailboxAllRegisteredItems(M_PROCESS);
}

void T_N_PROCESS_vHandleNewData(const MESSAGE_NEW_DATA* pNotice) {
  const FOURCHARID id = pNotice->FourCharId;
  // Both views of the value are read up front; each branch uses the one its entry holds.
  const U32 v = pNotice->dbValue.u32Val;
  const float f = pNotice->dbValue.fVal;
  // A new filter value recomputes the criterion against the transducer selected now.
  if (id == ID_SSNF) {
    takeNoiseFilter(v);
    s_bUseEngergyAboveThreshold = energyCriterion(s_u32Selected2DTransducer);
    // The bottom finder follows the criterion at once, not at the next
    // transducer change.
    passEnergyCriterion();
  } else if (id == ID_SSWA) {
    // Under the choice's lock, since the best-depth choice reads the water type.
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    db_u32WaterType = v;
  } else if (id == ID_SSFS) {
    db_u32FishSensitivity = v;
  } else if (id == ID_SSN8) {
    // The thresholds keep only the low byte of the value.
    u8FishIDCutOffThreshold83kHz = static_cast<U8>(v);
  } else if (id == ID_SSN5) {
    u8FishIDCutOffThreshold50kHz = static_cast<U8>(v);
  } else if (id == ID_SSN2) {
    u8FishIDCutOffThreshold200kHz = static_cast<U8>(v);
  } else if (id == ID_SSDA) {
    // A non-finite alarm depth becomes 0.
    db_fDepthAlarm = finiteOr(f, 0.0f);
  } else if (id == ID_SSLD) {
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    s_fLowerDepth = finiteOr(f, 0.0f);
  } else if (id == ID_SEAF) {
    // Stored as given; the filter clamps it to 255 when it uses it.
    s_u32ExpAverageFactor = v;
  } else if (id == ID_SEAS) {
    s_bExpAverageSelect = v != 0 ? TRUE : FALSE;
    // Turning the average on restarts it so stale averaged data is not shown.
    if (s_bExpAverageSelect) {
      S_FILTER_vInitExponentialAverageData();
    }
  } else if (id == ID_SKWF) {
    // A frequency whose model bit is clear is ignored and the previous one stays.
    const bool bRefused = (v == ID_SSF3 && (s_u32SupportedBeams & BKW_MASK_SSF3) == 0) ||
                          (v == ID_SSF5 && (s_u32SupportedBeams & BKW_MASK_SSF5) == 0);
    if (!bRefused) {
      s_fcidKWFreq = v;
    }
  } else if (id == ID_SDDS) {
    s_u32DigitalDepthSource = v;
  } else if (id == ID_STVG) {
    s_bSelectTvgView = v != 0 ? TRUE : FALSE;
    S_TVG_TvgRawSonarSet2DMode(s_bSelectTvgView);
  } else if (id == ID_SIXK) {
    s_bSelectImagingTvgView = v != 0 ? TRUE : FALSE;
    S_TVG_TvgRawSonarSetImagingMode(s_bSelectImagingTvgView);
  } else if (id == DBID_SSEN) {
    s_bSonarEnabled = v != 0 ? TRUE : FALSE;
    // Disabling the sonar removes the live depth at once instead of waiting for it to lapse.
    if (!s_bSonarEnabled) {
      H_DATABASE_vDeleteEntry(DBID_IDEP);
    }
  } else if (id == ID_SSTS) {
    s_u32Selected2DTransducer = v;
    // Transducer 15 always drops the criterion; another turns it on unless the filter value is 75,
    // the same rule as energyCriterion.
    if (v == 15) {
      s_bUseEngergyAboveThreshold = FALSE;
    } else if (s_u32NoiseFilterValue != NOISE_FILTER_NO_ENERGY) {
      s_bUseEngergyAboveThreshold = TRUE;
    }
    passEnergyCriterion();
  } else if (id == ID_SSSV) {
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    s_BeamSelected = static_cast<BEAM>(v);
    // Selecting beam 0 clears the 200 kHz run and gives the LF counter a head start of 6 valid
    // pings.
    if (v == 0) {
      BeamDepthHistory.u32HFBeamValidCnt = 0;
      BeamDepthHistory.u32LFBeamValidCnt = 6;
    }
  } else if (id == DBID_CVEW) {
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    // Stored as the signed view id for the choice.
    s_CurrentView = static_cast<LAYER_ID>(static_cast<S32>(v));
  } else if (id == DBID_CCST) {
    s_u32SystemState = v;
  }
}

BOOLEAN T_N_PROCESS_bNoiseTooHigh(BEAM Beam) {
  // Out-of-range beams report no noise.
  return Beam < BEAMS ? s_abNoiseTooHigh[Beam].load(std::memory_order_relaxed) : FALSE;
}

// --- accumulators and hand-over ----------------------------------------------------------

ACCUMULATOR_STATUS T_N_PROCESS_eGetDataForDisplay(
    BEAM Beam, TSU_STORE_COLUMN* pTsuStore, U8* pu8DisplayDestination, U32 u32InputOffset,
    U32 u32InputSamplesToUse, U8* pu8ZoomDestination, U32 u32ZoomInputOffset, U32 u32ZoomInputSamplesToUse,
    FISH_TARGET_LIST* pFishTargetList, U32 u32SizeOfDisplayDestination, U32 u32SizeOfZoomDestination,
    BOOLEAN bForceResample, BOOLEAN* pbNoiseTooHigh) {
  if (Beam >= BEAMS) {
    return ACCUMULATOR_HAD_NO_DATA;
  }
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  const ResourceGuard lock(ACCUMULATOR_LOCKS[Beam]);
  // u is the buffer being filled and o the one last handed over; u above 1 is read as "fill 1,
  // other 0".
  const U32 u = a.u8Use;
  const U32 o = u > 1 ? 0 : 1 - u;
  const U32 uIn = std::min<U32>(u, 1);
  ACCUMULATOR_STATUS eStatus;
  BOOLEAN bNoise;
  // Nothing merged since the last hand-over: only a forced resample redraws the previous buffer;
  // otherwise the status tells whether that buffer holds any data.
  if (a.u32NumberOfSamples[uIn] == 0) {
    bNoise = a.bNoiseTooHigh[o];
    if (bForceResample) {
      handOver(a, o, pTsuStore, pu8DisplayDestination, u32InputOffset, u32InputSamplesToUse,
               pu8ZoomDestination, u32ZoomInputOffset, u32ZoomInputSamplesToUse, pFishTargetList,
               u32SizeOfDisplayDestination, u32SizeOfZoomDestination);
      eStatus = ACCUMULATOR_HAD_NEW_DATA;
    } else {
      eStatus = a.u32NumberOfSamples[o] != 0 ? ACCUMULATOR_HAD_NO_NEW_DATA : ACCUMULATOR_HAD_NO_DATA;
    }
  } else {
    // The filling buffer is handed over and the roles swap: it keeps its samples for a later
    // forced resample while the other restarts empty and unmarked, so the next ping is copied into
    // it.
    bNoise = u > 1 ? TRUE : a.bNoiseTooHigh[uIn];
    handOver(a, uIn, pTsuStore, pu8DisplayDestination, u32InputOffset, u32InputSamplesToUse,
             pu8ZoomDestination, u32ZoomInputOffset, u32ZoomInputSamplesToUse, pFishTargetList,
             u32SizeOfDisplayDestination, u32SizeOfZoomDestination);
    eStatus = ACCUMULATOR_HAD_NEW_DATA;
    a.u8Use = static_cast<U8>(o);
    a.u32NumberOfSamples[o] = 0;
    a.bNoiseTooHigh[o] = FALSE;
  }
  if (pbNoiseTooHigh != nullptr) {
    *pbNoiseTooHigh = bNoise;
  }
  // Fish and time stamp are reset on every call, including ones that hand nothing over.
  a.FishTargetList.u8NumberOfTargets = 0;
  a.FishTargetList.bSimulatedFishList = FALSE;
  a.u32TimeStamp = 0;
  return eStatus;
}

void T_N_PROCESS_vGetRtsDataForDisplay(BEAM Beam, U8* pu8DisplayDestination, U32 u32InputOffset,
                                       U32 u32InputSamplesToUse, U32 u32SizeOfDestination) {
  if (pu8DisplayDestination == nullptr || Beam >= BEAMS) {
    return;
  }
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  const ResourceGuard lock(ACCUMULATOR_LOCKS[Beam]);
  // An offset beyond the real-time samples leaves zero samples to read.
  const U32 u32Samples = std::min(a.u32RtsSamples, MAX_SAMPLES);
  const U32 u32Start = std::min(u32InputOffset, u32Samples);
  S_FRESAMPLE_vFastResample(a.pu8RtsData.data() + u32Start, u32InputSamplesToUse, u32Samples - u32Start,
                            pu8DisplayDestination, u32SizeOfDestination);
}

void T_N_PROCESS_vClearAllAccumulators() {
  for (U32 b = 0; b < BEAMS; ++b) {
    const ResourceGuard lock(ACCUMULATOR_LOCKS[b]);
    // Each accumulator is emptied under its own lock; a ping between two beams' clears is kept for
    // the beams cleared earlier.
    emptyAccumulator(Accumulator[b]);
  }
}

U32 T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM Beam) {
  if (Beam >= BEAMS) {
    return 0;
  }
  // Read under the lock so a value half-written by accumulate is never returned.
  const ResourceGuard lock(ACCUMULATOR_LOCKS[Beam]);
  return Accumulator[Beam].u32SmoothedDepthInSamples;
}

// --- best depth ------------------------------------------------------------------------

namespace {

// The beam counters (BeamDepthHistory) and the settings the choice reads
// are advanced by the processing task and, through the choice in samples,
// by the view task: every access from either runs under s_BestDepthLock.
U8 u8Invalid455kHzCnt = 0;
// Time of the last publication (or of a skipped non-positive depth outside playback); with
// s_bPublishedOnce it rate-limits "IDEP".
TICKS s_TimeStamp = 0;
bool s_bPublishedOnce = false;

// Short-transmit depth entry, read by the choice alongside "IDE2" and "IDE8".
constexpr FOURCHARID ID_IDES = H_DBIDS_Id("IDES");

bool isSplitView(LAYER_ID v) { return v == VIEW_DUAL_BEAM || v == VIEW_DUAL_BEAM_ICE; }

// A counter pair follows one beam's validity: the valid count runs while it
// is valid, the invalid count while not.
void count(bool bValid, U32* pu32Valid, U32* pu32Invalid) {
  // Each call advances exactly one of the pair and zeroes the other, so the counts are run
  // lengths.
  if (bValid) {
    ++*pu32Valid;
    *pu32Invalid = 0;
  } else {
    *pu32Valid = 0;
    ++*pu32Invalid;
  }
}

// A depth entry: its value (0 when missing) and whether it is a live depth.
float fetchDepth(FOURCHARID id, bool* pbValid) {
  // A missing or non-finite entry gives 0 and invalid.
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) || !std::isfinite(f)) {
    *pbValid = false;
    return 0.0f;
  }
  *pbValid = bValid != FALSE && f > 0.0f;
  return f;
}

// The 200 kHz / KW pair: the KW depth in shallow fresh water, the 200 kHz
// one where both agree in deep salt water.
float combineKw(float d200, bool b200, float d455, bool b455) {
  // Example in deep salt water: 40 m at 200 kHz and 42 m on KW differ by 2, under 4, so 40 is
  // kept; in fresh water a KW depth under 30 m wins.
  const bool bHf = b200 && d200 > 0.0f;
  const bool bKw = b455 && d455 > 0.0f;
  if (bHf && bKw) {
    if (db_u32WaterType == WATER_SALT_DEEP) {
      if (std::fabs(d200 - d455) < 0.1f * d200) return d200;
      return s_fLowerDepth > 350.0f ? d455 : d200;
    }
    return d455 < 30.0f ? d455 : d200;
  }
  if (bHf) return d200;
  if (bKw) return d455;
  return 0.0f;
}

float selectBestDepthInMetersLocked(float f200, float fLF, float fST) {
  BEAM_DEPTH_HISTORY& h = BeamDepthHistory;
  // A short-transmit depth counts as valid in (0, 6] m.
  count(fST > 0.0f && fST <= 6.0f, &h.u32ShortTxBeamValidCnt, &h.u32ShortTxBeamInValidCnt);
  if (f200 > 0.0f && f200 <= 150.0f) {
    count(true, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  } else if (f200 > 150.0f) {
    if (s_BeamSelected == 1 && !isSplitView(s_CurrentView))
      count(true, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  } else {
    count(false, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  }
  // The LF depth counts as valid only beyond 150 m.
  count(fLF > 150.0f, &h.u32LFBeamValidCnt, &h.u32LFBeamInValidCnt);

  const bool bSTp = fST > 0.0f;
  const bool bLFp = fLF > 0.0f;
  const bool bHFp = f200 > 0.0f;
  bool bST = false;
  bool bLF = false;
  bool bHF = false;
  // The first rule that matches decides which depths stay candidates: a long short-transmit miss,
  // then a short-transmit run, then the 200 kHz and LF runs, with every present depth as the
  // fallback.
  if (h.u32ShortTxBeamInValidCnt > 7) {
    bLF = bLFp;
    bHF = bHFp;
  } else if (h.u32ShortTxBeamValidCnt > 5) {
    bST = true;
  } else if (h.u32HFBeamInValidCnt > 7) {
    bST = bSTp;
    bLF = bLFp;
  } else if (h.u32HFBeamValidCnt > 5) {
    bHF = f200 >= 0.0f;
  } else if (h.u32LFBeamInValidCnt > 7) {
    bST = bSTp;
    bHF = bHFp;
  } else if (h.u32LFBeamValidCnt <= 5) {
    bST = bSTp;
    bLF = bLFp;
    bHF = bHFp;
  } else {
    bLF = bLFp;
  }
  const bool bSalt = db_u32WaterType == WATER_SALT_DEEP;
  // A kept short-transmit depth within 6 m wins over both others.
  if (bST && fST <= 6.0f) return fST;
  if (bLF && bHF) {
    if (bSalt) {
      // Both kept in deep salt water: LF when the lower depth exceeds 350 or 200 kHz is beyond
      // 150, 200 kHz when they agree within 10%, else the shallower rule.
      if (s_fLowerDepth > 350.0f || f200 > 150.0f) return fLF;
      if (std::fabs(f200 - fLF) <= 0.1f * f200) return f200;
      return fLF < 150.0f ? f200 : fLF;
    }
    // Both kept in other water: LF when the lower depth exceeds 350 m or 200 kHz is beyond 175 m.
    return (s_fLowerDepth > 350.0f || f200 > 175.0f) ? fLF : f200;
  }
  if (bHF) return f200;
  // LF alone counts outside deep salt water only beyond 150 m. Example from zero counters: 20 m at
  // 200 kHz and no other depth falls to the last rule and returns 20.
  if (bLF) return bSalt ? fLF : (fLF > 150.0f ? fLF : 0.0f);
  return 0.0f;
}

}  // namespace

float T_N_PROCESS_fSelectBestDepthInMeters(float f200depth, float fLFdepth, float fShortTxDepth) {
  // Serialises the counters with the view task's calls.
  const std::lock_guard<std::mutex> lock(s_BestDepthLock);
  return selectBestDepthInMetersLocked(f200depth, fLFdepth, fShortTxDepth);
}

float fSelectBestDepth() {
  bool b200 = false;
  bool bLF = false;
  bool bST = false;
  float f200 = fetchDepth(ID_IDE2, &b200);
  float fLF = fetchDepth(ID_IDE8, &bLF);
  const float fST = fetchDepth(ID_IDES, &bST);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  // Transducers 19 and 20 return the LF entry as fetched, without touching the counters.
  if (u8Transducer == 19 || u8Transducer == 20) return fLF;
  // The view comes from the view module here, not from the "CVEW" copy the counters use.
  const LAYER_ID view = U_VIEW_eCurrentView();
  // The selected beam marks entries as usable even when their flags are not; entries not marked
  // keep the validity the fetch reported.
  if (s_BeamSelected == 5 || s_BeamSelected == 15 || s_BeamSelected == 16 || isSplitView(view)) {
    b200 = true;
    bLF = true;
  } else if (s_BeamSelected == 0) {
    bLF = true;
  } else if (s_BeamSelected == 1) {
    b200 = true;
  }
  // Without the KW path the counter choice runs with unusable depths passed as 0.
  if (s_u32DigitalDepthSource != 0 || !isKwTransducer(u8Transducer)) {
    return T_N_PROCESS_fSelectBestDepthInMeters(b200 ? f200 : 0.0f, bLF ? fLF : 0.0f, bST ? fST : 0.0f);
  }
  bool b455 = false;
  float d455 = fetchDepth(ID_IDE4, &b455);
  // The 455 kHz miss counter and the settings combineKw reads are shared with the view task.
  const std::lock_guard<std::mutex> lock(s_BestDepthLock);
  // Shallow KW rule: under 5 m on 455 kHz, no usable 200 kHz depth within 5 m and at most 5 misses
  // in a row make 455 kHz the only source, except in simulation and point of sale.
  if (d455 < 5.0f && (!b200 || f200 < 5.0f) && u8Invalid455kHzCnt <= 5) {
    // Counts consecutive invalid or zero 455 kHz depths and resets on a real one; after more than
    // 5 the rule lapses and the count restarts.
    u8Invalid455kHzCnt = (!b455 || d455 == 0.0f) ? static_cast<U8>(u8Invalid455kHzCnt + 1) : 0;
    if (s_u32SystemState != STATE_SIMULATION && s_u32SystemState != STATE_POINT_OF_SALE) {
      b455 = true;
      b200 = false;
    }
  } else {
    u8Invalid455kHzCnt = 0;
  }
  return combineKw(f200, b200, d455, b455);
}

U32 T_N_PROCESS_u32SelectBestDepthInSamples(U32 u32DepthSamples200, U32 u32DepthSamplesLF) {
  const U32 c = g_u32SpeedOfSoundInWater;
  // Sample indices are turned into metres at 26 us per sample: 53 samples are 1,378 us, about
  // 1.008 m at 1463 m/s.
  const float f200 =
      static_cast<float>(static_cast<U64>(u32DepthSamples200) * 26) * static_cast<float>(c * 5e-7);
  const float fLF =
      static_cast<float>(static_cast<U64>(u32DepthSamplesLF) * 26) * static_cast<float>(c * 5e-7);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  float m;
  if (u8Transducer == 19 || u8Transducer == 20) {
    m = fLF;
  } else if (isKwTransducer(u8Transducer) && u8Transducer != 26) {
    const std::lock_guard<std::mutex> lock(s_BestDepthLock);
    m = combineKw(f200, true, fLF, true);
  } else {
    m = T_N_PROCESS_fSelectBestDepthInMeters(f200, fLF, 0.0f);
  }
  const double dMicros = static_cast<double>(m) * 2000000.0 / c;
  // The echo time is clamped into 32 bits before it is turned back into a sample index.
  const U32 u32Micros = dMicros >= 4294967000.0 ? 4294967000u : static_cast<U32>(std::max(dMicros, 0.0));
  return (u32Micros + 13) / 26;
}

float T_N_PROCESS_fSelectBestDepthInMetersKWModels(float f200depth, float f455depth) {
  // Both present: deep salt water keeps 200 kHz when they agree within 10% or the lower depth is
  // at most 350 m; other water keeps 200 kHz from 30 m on 455 kHz.
  if (f200depth > 0.0f && f455depth > 0.0f) {
    if (db_u32WaterType == WATER_SALT_DEEP) {
      return (std::fabs(f200depth - f455depth) < 0.1f * f200depth || s_fLowerDepth <= 350.0f) ? f200depth
                                                                                              : f455depth;
    }
    return f455depth >= 30.0f ? f200depth : f455depth;
  }
  if (f200depth > 0.0f) return f200depth;
  if (f455depth > 0.0f) return f455depth;
  return 0.0f;
}

void T_N_PROCESS_vUpdateDepthInDatabase(float fDepthInMetres) {
  const TICKS now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  // At most every 251 ms: a wrap-safe difference of the free-running clock.
  if (s_bPublishedOnce && H_TICK_u32ElapsedTime(s_TimeStamp, now) <= 250) return;
  const bool bPlayback = s_u32SystemState == STATE_PLAYBACK;
  const double dDepth = dConvertToInternal(fDepthInMetres, D_DEPTH, U_METRES);
  // A non-positive or NaN depth is not published; outside playback it still restarts the 251 ms
  // wait, in playback the next ping tries again.
  if (!(dDepth > 0.0)) {
    if (!bPlayback) {
      s_TimeStamp = now;
      s_bPublishedOnce = true;
    }
    return;
  }
  s_TimeStamp = now;
  s_bPublishedOnce = true;
  // In playback the depth never lapses; live, it lapses 6 s after the last publication.
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, static_cast<float>(dDepth), P_NORMAL, D_DEPTH, Depth,
                                    bPlayback ? DB_NEVER_STALE : IDEP_TIMEOUT_S);
  // Metres, as the deep-water counter compares them with 50 m.
  s_fCurrentDepth = fDepthInMetres;
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, static_cast<float>(dDepth),
                                                    db_fDepthAlarm);
}

// --- operations nothing calls ----------------------------------------------------------------

BOOLEAN bCheckAddColumns(BEAM Beam, U8 u8TransmitCycles, U8 /*u8Transducer*/) {
  // TRUE for a valid beam with transmit cycles; the transducer argument plays no part.
  return (Beam < BEAMS && u8TransmitCycles != 0) ? TRUE : FALSE;
}

void T_N_PROCESS_vUpdateNoiseTooHighFlags(BEAM Beam, U8 u8NoiseMeasure) {
  if (Beam >= BEAMS) {
    return;
  }
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  const U32 u32Elapsed = H_TICK_u32ElapsedTime(s_au32NoiseStamp[Beam], u32Now);
  s_au32NoiseStamp[Beam] = u32Now;
  U32& u32Value = s_au32DampedNoise[Beam];
  // The measure rises at once and decays by k / (k + 1) with k = 500 / elapsed ms: 100 ms gives 5
  // / 6 per call, over 500 ms drops it to 0.
  if (u8NoiseMeasure > u32Value) {
    u32Value = u8NoiseMeasure;
  } else {
    const U32 k = u32Elapsed == 0 ? 5 : 500 / u32Elapsed;
    u32Value = u32Value * k / (k + 1);
  }
  // Hysteresis: beam 0 is marked at 170 (145 + 25) and cleared only at 145 or below; values
  // between keep the flag.
  if (u32Value >= NOISE_THRESHOLDS[Beam] + 25) {
    s_abNoiseTooHigh[Beam].store(TRUE, std::memory_order_relaxed);
  } else if (u32Value <= NOISE_THRESHOLDS[Beam]) {
    s_abNoiseTooHigh[Beam].store(FALSE, std::memory_order_relaxed);
  }
}

void vAddToNoiseHistory(PING_DESCRIPTOR* pReturn) {
  // Only beams 0 and 1 keep a history.
  if (pReturn == nullptr || pReturn->Beam > 1) {
    return;
  }
  auto& history = s_au8NoiseHistory[pReturn->Beam];
  U8& u8Index = s_au8NoiseHistoryIndex[pReturn->Beam];
  history[u8Index] = pReturn->u8NoiseLevel;
  u8Index = static_cast<U8>((u8Index + 1) % history.size());
  if (pReturn->Beam == 0) {
    return;  // only beam 1's noise switches the criterion
  }
  U32 u32Sum = 0;
  for (U8 u8Level : history) u32Sum += u8Level;
  // The mean of the last five beam-1 levels decides: six noisy pings in a row turn the criterion
  // on, six quiet ones turn it off, and each further ping repeats the call.
  if (u32Sum / history.size() > 50) {
    s_u32QuietPings = 0;
    if (++s_u32NoisyPings >= 6) {
      s_bUseEngergyAboveThreshold = TRUE;
      passEnergyCriterion();
    }
  } else {
    s_u32NoisyPings = 0;
    if (++s_u32QuietPings >= 6) {
      s_bUseEngergyAboveThreshold = FALSE;
      passEnergyCriterion();
    }
  }
}
