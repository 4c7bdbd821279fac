// The bottom finder.
#include "sonar/s_depth.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "sonar/t_n_process.h"

namespace {
// Chooses the key that candidates are ranked by: TRUE ranks by u64Energy (energy of the window
// mean above the threshold), FALSE by u64EnergyTotal (energy of every sample in the stretch).
// Relaxed atomic, so a setter on another thread is seen without locking.
std::atomic<BOOLEAN> m_bUseEngergyAbvThreshold{TRUE};

// Every per-beam array below is indexed by BEAM, and the public entry points turn away any beam
// number of 5 or more.
constexpr U32 BEAMS = 5;
// Key of the float that S_DEPTH_u32FindDepth fetches as the lower depth in metres; a failed or
// non-finite fetch leaves it at 0.
constexpr FOURCHARID ID_SSLD = H_DBIDS_Id("SSLD");

// Per-beam state kept from ping to ping; only the processing task's thread
// runs the finder.
std::array<std::array<U8, S_DEPTH_MAX_SAMPLES>, BEAMS> s_u8ExpAveragedData{};
// Samples held in each beam's averaged row; the row past this count is kept at 0.
std::array<U32, BEAMS> s_u32ExpAvSamples{};
// FALSE until the first ping of a beam, which is copied into the row instead of being averaged.
std::array<BOOLEAN, BEAMS> s_bInitialized{};
// Trackers used only by beams 0 and 1, made ready on the first call of S_DEPTH_u32FindDepth.
std::array<BottomTracker2018, BEAMS> bottomTrackerData{};
BOOLEAN s_bBottomTracker2018Initialized = FALSE;
// Trackers of the window test, used by beams 2 to 4.
std::array<BOTTOMTRACKER, BEAMS> BottomTrackerInfo{};
// With a per-sample threshold each entry belongs to its own sample; otherwise only entry 0 is
// used.
std::array<U8, S_DEPTH_MAX_SAMPLES> u8Threshold{};
// Ring of each beam's recent results for the smoother; only the first five entries are ever
// indexed.
U32 u32Depth[BEAMS][50];
U32 u32Timestamp[BEAMS][50];
// Next slot of each beam's ring, counting 0 to 4.
std::array<int, BEAMS> nIndex{};

// Built once from their formulas; the scan looks energies up instead of
// computing powers per sample.
std::array<U32, 256> buildPowerTable() {
  std::array<U32, 256> t{};
  for (int i = 0; i < 256; ++i) {
    // The 255 steps span nine decades, so about 28 steps multiply the energy by ten. Entry 255 is
    // 4294967295 and entry 0 rounds to 4.
    t[i] = static_cast<U32>(std::llround(4294967295.0 * std::pow(10.0, 9.0 * (i - 255) / 255.0)));
  }
  return t;
}

std::array<U32, 256> buildAmplitudeTable() {
  std::array<U32, 256> t{};
  for (int i = 0; i < 256; ++i) {
    // Doubles every 17 steps, from 16 at entry 0 through 32 at entry 17 to 524288 at entry 255.
    t[i] = static_cast<U32>(std::llround(16.0 * std::pow(2.0, i / 17.0)));
  }
  return t;
}

// Transducers whose high band keeps the longer minimum echo.
bool isLongPulseTransducer(U8 u8Transducer) {
  // Only these codes choose column 2 of the 250 to 500 kHz band in the elongation test; every
  // other code uses column 3.
  switch (u8Transducer) {
    case 15:
    case 17:
    case 18:
    case 26:
    case 28:
    case 30:
    case 31:
    case 33:
    case 35:
      return true;
    default:
      return false;
  }
}

U32 saturate32(U64 v) { return static_cast<U32>(std::min<U64>(v, 0xFFFFFFFFu)); }

// Multiplies saturating at the top of 64 bits: energies of long echoes are
// large.
U64 times(U64 a, U64 k) { return a > UINT64_MAX / k ? UINT64_MAX : a * k; }

inline U8 thresholdAt(const U8* pu8Threshold, BOOLEAN bPerSample, U32 i) {
  return bPerSample ? pu8Threshold[i] : pu8Threshold[0];
}

// The sliding window of the scan: 2L samples centred on i, their mean taken
// by a shift. Positions before the first sample read the first sample.
struct SCAN_WINDOW {
  // TVG data of the ping; u32Samples is its length after capping.
  const U8* pu8Data;
  U32 u32Samples;
  // u32Half is half the window, and u32Shift is log2 of the full window, so the shift in mean()
  // divides by 2 x u32Half.
  U32 u32Half;
  U32 u32Shift;
  U32 u32Sum;
  // Last index plus one that the scan visits: the window's far half never reads past the data
  // while i stays below it.
  U32 u32Limit;

  U8 at(S64 pos) const {
    if (pos < 0) return pu8Data[0];
    // Reads past the end as 0, so a window there sums less instead of reading outside the data.
    if (pos >= static_cast<S64>(u32Samples)) return 0;
    return pu8Data[pos];
  }
  // Chooses the half-window for the depth of i and sums the window afresh.
  void restart(const PING_DESCRIPTOR* pPing, U32 i) {
    const float fMetres = S_DEPTH_fMetresOfIndex(pPing, i);
    // Deeper echoes are longer, so the window widens with depth. At 300 m it is L = 8: 16 samples,
    // mean = sum >> 4. Up to 250 m it is 8 samples, and past 750 m it is 64.
    if (fMetres > 750.0f) {
      u32Half = 32;
      u32Shift = 6;
    } else if (fMetres > 500.0f) {
      u32Half = 16;
      u32Shift = 5;
    } else if (fMetres > 250.0f) {
      u32Half = 8;
      u32Shift = 4;
    } else {
      u32Half = 4;
      u32Shift = 3;
    }
    // A ping no longer than the half-window gets limit 0, and the scan finds nothing.
    u32Limit = u32Samples > u32Half ? u32Samples - u32Half : 0;
    u32Sum = 0;
    // Sums the samples i - L to i + L - 1. slide() keeps this exact: it adds i + L and drops i -
    // L, so the window covers i + 1 - L to i + L.
    for (S64 k = -static_cast<S64>(u32Half); k < static_cast<S64>(u32Half); ++k) u32Sum += at(i + k);
  }
  U32 mean() const { return u32Sum >> u32Shift; }
  void slide(U32 i) {
    u32Sum += at(static_cast<S64>(i) + u32Half);
    u32Sum -= at(static_cast<S64>(i) - u32Half);
  }
};

// Finds the next stretch from *pu32Index on whose window mean reaches the
// threshold; FALSE when the scan reached its limit first. On return
// *pu32Index is the index after the stretch.
BOOLEAN S_DEPTH_bFindNextTargetNew(const PING_DESCRIPTOR* pPing, SCAN_WINDOW* pWindow, U32* pu32Index,
                                   const U8* pu8Threshold, BOOLEAN bPerSample, TARGETCANDIDATE* pCandidate) {
  const U8* D = pPing->pu8TvgdData;
  const U8* R = pPing->pu8RawSonarData;
  U32 i = *pu32Index;
  // Skips samples whose window mean stays below the threshold at their own index.
  while (i < pWindow->u32Limit && pWindow->mean() < thresholdAt(pu8Threshold, bPerSample, i)) {
    pWindow->slide(i);
    ++i;
  }
  if (i >= pWindow->u32Limit) {
    *pu32Index = i;
    return FALSE;
  }
  const U32 i0 = i;
  TARGETCANDIDATE c{};
  c.u32StartIndex = i0;
  c.u32PeakIndex = i0;
  c.u8TVGPeak = D[i0];
  c.u8RawPeak = R[i0];
  while (i < pWindow->u32Limit) {
    const U32 u32Mean = pWindow->mean();
    const U8 u8Thr = thresholdAt(pu8Threshold, bPerSample, i);
    if (u32Mean < u8Thr) break;
    // A mean equal to the threshold adds the energy of entry 0, so every sample of the stretch
    // adds something.
    c.u64Energy += g_pu32AntiLogTable[u32Mean - u8Thr];
    if (D[i] >= c.u8TVGPeak) c.u8TVGPeak = D[i];
    c.u64EnergyTotal += g_pu32AntiLogTable[D[i]];
    // Strict comparison: among equal raw maxima the first one keeps the peak index.
    if (R[i] > c.u8RawPeak) {
      c.u8RawPeak = R[i];
      c.u32PeakIndex = i;
    }
    pWindow->slide(i);
    ++i;
  }
  // The stretch holds at least sample i0, so the stop index never falls below the start. Twenty
  // samples at a period of 26 us give an elongation of 520 us.
  c.u32StopIndex = i - 1;
  c.u32ElongationMicroSeconds = (i - i0) * pPing->u32SamplePeriodMicroSeconds;
  *pCandidate = c;
  *pu32Index = i;
  return TRUE;
}

// Near the surface only a strong echo can be the bottom: ringing and
// surface clutter are weaker.
bool passesShallowStrength(const TARGETCANDIDATE& c, const PING_DESCRIPTOR* pPing, U32 u32Idx4) {
  // A peak deeper than 4 ft always passes. At or above that depth it needs a raw peak over 230. A
  // peak strictly shallower than 4 ft also passes with over 210, in pings of at most 1499 samples.
  if (u32Idx4 < c.u32PeakIndex) return true;
  if (c.u8RawPeak > 230) return true;
  return u32Idx4 > c.u32PeakIndex && c.u8RawPeak > 210 && pPing->u32NumberOfSamples <= 1499;
}

// Selection of bytes by counting, first on the high four bits, then on the
// low four within the bin found: a fixed number of steps whatever the
// values, with no comparison whose outcome depends on them. Partitioning
// (quickselect) costs mispredicted branches on every step with noisy
// samples; the threshold takes hundreds of medians per ping.
U8 kthSmallest(const U8* a, U32 n, U32 k) {
  // k counts from 0 and must be below n; S_DEPTH_u8GetKthSmallest clamps it. For {3, 20, 17} and k
  // = 1: bin 1 holds 20 and 17, and one value lies below that bin. The low nibbles of bin 1 are
  // then 4 and 1, and the value found is 0x11 = 17.
  std::array<U32, 16> u32High{};
  for (U32 i = 0; i < n; ++i) ++u32High[a[i] >> 4];
  U32 u32Bin = 0;
  U32 u32Below = 0;
  while (u32Below + u32High[u32Bin] <= k) u32Below += u32High[u32Bin++];
  std::array<U32, 16> u32Low{};
  // The comparison adds 0 or 1, so the loop counts only the values in the chosen high bin without
  // branching on them.
  for (U32 i = 0; i < n; ++i) u32Low[a[i] & 15] += (a[i] >> 4) == u32Bin ? 1 : 0;
  U32 u32Value = 0;
  while (u32Below + u32Low[u32Value] <= k) u32Below += u32Low[u32Value++];
  return static_cast<U8>((u32Bin << 4) | u32Value);
}

inline U8 clampU8(S32 v) { return static_cast<U8>(std::clamp(v, 0, 255)); }

// The 13th smallest of 25 values spaced by s32Step, the first s32Half
// before position p.
U8 medianAt(const U8* pData, S32 s32Samples, S32 p, S32 s32Half, S32 s32Step) {
  std::array<U8, 31> u8Array{};
  // Near the start the window is shifted to begin at sample 0 instead of being shortened.
  // Positions past the end are copied as 0 and enter the median. For p = 140, half 120, step 10
  // the samples are 20, 30, ..., 260.
  const S32 s32First = std::max(p - s32Half, 0);
  S_DEPTH_vMemCopyWithStep(u8Array.data(), pData + s32First, s32Samples - s32First, 25, s32Step);
  return S_DEPTH_u8GetKthSmallest(u8Array.data(), 25, 12);
}

// Fills the samples strictly between two points by a straight line in
// 16.16 fixed point.
void joinPoints(U8* T, S32 s32From, S32 s32To, S32 s32Scale) {
  const S32 s32Gap = s32To - s32From;
  if (s32Gap <= 0) return;
  // The slope is in 16.16 fixed point. Endpoints 40 at 100 and 60 at 120 give a slope of 65536,
  // one per sample, so sample 105 becomes 45. Both endpoints are left unchanged.
  const S32 s32Slope = ((static_cast<S32>(T[s32To]) - T[s32From]) * 65536) / s32Gap;
  for (S32 k = 1; k < s32Gap; ++k) {
    S32 v = T[s32From] + ((k * s32Slope) >> 16);
    // With s32Scale set, the filled points are scaled by 0.588 with a floor of 10; the endpoints
    // are not.
    if (s32Scale != 0) v = std::max<S32>(10, static_cast<S32>(static_cast<float>(v) * 0.58823526f));
    T[s32From + k] = clampU8(v);
  }
}

// Raises the threshold by the average amount by which samples exceed it, so
// that echoes stand out from the background and not merely above it.
void raiseByAverageExcess(U8* T, const U8* D, S32 s32Samples, S32 s32Half, S32 s32Length) {
  // Pings no longer than the median window keep the threshold as it is.
  if (s32Samples - s32Length <= 0) return;
  // Branch-free sums (at most 33,000 x 255, within 32 bits): the sign of a
  // noisy sample against its threshold is a coin toss for the predictor.
  // Arithmetic only: d + |d| is twice the excess, and the sign bit of -d
  // counts the samples above.
  U32 u32Abs = 0;
  U32 u32TwiceExcess = 0;
  U32 u32Count = 0;
  // The first 120 samples, which hold the transmit ring-down, and the last half-window are left
  // out of the sums.
  for (S32 i = 120; i < s32Samples - s32Half; ++i) {
    const S32 d = static_cast<S32>(D[i]) - T[i];
    // a is |d|, taken without a branch: d >> 31 is 0 or -1.
    const S32 a = (d ^ (d >> 31)) - (d >> 31);
    u32Abs += static_cast<U32>(a);
    u32TwiceExcess += static_cast<U32>(d + a);
    u32Count += static_cast<U32>(-d) >> 31;
  }
  U32 u32Raise = 0;
  if (u32Count != 0) {
    // Mean excess over the samples above the threshold. With none above, the mean distance below
    // over the whole counted range is used instead.
    u32Raise = u32TwiceExcess / 2 / u32Count;
  } else if (s32Samples - s32Half - 120 > 0) {
    u32Raise = u32Abs / static_cast<U32>(s32Samples - s32Half - 120);
  }
  // A mean of byte differences, so it is never more than 255.
  const U32 u8Raise = static_cast<U8>(u32Raise);
  // The addition saturates at 255 instead of wrapping.
  for (S32 i = 0; i < s32Samples; ++i) T[i] = static_cast<U8>(std::min<U32>(T[i] + u8Raise, 255));
}
}  // namespace

// Both tables are filled once, during static initialisation, before any ping is processed.
const std::array<U32, 256> g_pu32AntiLogTable = buildPowerTable();
const std::array<U32, 256> PU32_ANTI_LOG_TABLE_AMP = buildAmplitudeTable();

void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold) {
  m_bUseEngergyAbvThreshold.store(bEngeryAboveThreshold, std::memory_order_relaxed);
}

BOOLEAN S_DEPTH_bEnergyCriteriaFlag() { return m_bUseEngergyAbvThreshold.load(std::memory_order_relaxed); }

// --- echo search ----------------------------------------------------------------

U32 S_DEPTH_u32IndexOfFeet(const PING_DESCRIPTOR* pPing, float fFeet) {
  // Speed of sound in m/s: 609600 is twice 0.3048 m per foot times a million, so fMicros is the
  // two-way time in microseconds. At 1500 m/s and 26 us, 10 ft is 4064 us and rounds to sample
  // 156.
  const U32 c = g_u32SpeedOfSoundInWater;
  const U32 period = pPing->u32SamplePeriodMicroSeconds;
  if (c == 0 || period == 0) return 0;
  const float fMicros = (pPing->fDepthOffsetFeet + fFeet) * 609600.0f / static_cast<float>(c);
  // A depth above the surface or past the clock's range has no sample.
  U32 u32Micros = 0;
  // The top is held period / 2 below 2^32, so the rounding addition below cannot wrap to a shallow
  // index.
  if (fMicros >= 4294967040.0f) {
    u32Micros = 0xFFFFFFFFu - period / 2;
  } else if (fMicros > 0.0f) {
    u32Micros = static_cast<U32>(fMicros);
  }
  return (u32Micros + period / 2) / period;
}

float S_DEPTH_fMetresOfIndex(const PING_DESCRIPTOR* pPing, U32 u32Index) {
  // Half the two-way time (5e-7 is 0.5 x 1e-6) times the speed gives metres. Sample 156 at 26 us
  // and 1500 m/s is 3.04 m.
  return static_cast<float>(pPing->u32SamplePeriodMicroSeconds) * static_cast<float>(u32Index) *
         static_cast<float>(g_u32SpeedOfSoundInWater) * 5e-7f;
}

// The list is kept sorted by falling key, and the last entry drops out when it is full. With keys
// 9, 7, 5 in a list of three, a key of 6 goes to position 2 and 5 is lost, giving 9, 7, 6.
void S_DEPTH_vAddCandidateToList(TARGETCANDIDATE* pSortedCandidates, U32* pu32CandidatesInList,
                                 const TARGETCANDIDATE* pCandidate, U32 u32SizeOfList) {
  const bool bAbove = S_DEPTH_bEnergyCriteriaFlag() != FALSE;
  const auto key = [bAbove](const TARGETCANDIDATE& c) { return bAbove ? c.u64Energy : c.u64EnergyTotal; };
  const U32 u32Count = std::min(*pu32CandidatesInList, u32SizeOfList);
  const U64 u64Key = key(*pCandidate);
  U32 u32Pos = 0;
  while (u32Pos < u32Count && key(pSortedCandidates[u32Pos]) > u64Key) ++u32Pos;
  if (u32Pos >= u32SizeOfList) return;
  const U32 u32Kept = std::min(u32Count, u32SizeOfList - 1);
  for (U32 k = u32Kept; k > u32Pos; --k) pSortedCandidates[k] = pSortedCandidates[k - 1];
  pSortedCandidates[u32Pos] = *pCandidate;
  *pu32CandidatesInList = std::min(u32Count + 1, u32SizeOfList);
}

BOOLEAN S_DEPTH_bElongationTest(const TARGETCANDIDATE* pCandidate, const PING_DESCRIPTOR* pPing) {
  static constexpr U32 au32Minimum[3][4] = {{300, 200, 200, 100}, {600, 400, 400, 200}, {800, 600, 600, 300}};
  const U32 f = pPing->u32TransmitFrequencyHertz;
  int column;
  // Columns by transmit frequency: up to 99999 Hz, 100001 to 249999 Hz, and 250001 to 499999 Hz,
  // the last split by transducer. Other frequencies pass without a test.
  if (f <= 99999) {
    column = 0;
  } else if (f >= 100001 && f <= 249999) {
    column = 1;
  } else if (f >= 250001 && f <= 499999) {
    column = isLongPulseTransducer(pPing->u8Transducer) ? 2 : 3;
  } else {
    return TRUE;
  }
  // Bands by peak depth: shallower than 10 ft, shallower than 20 ft, then deeper. A 200 kHz peak
  // at 15 ft needs 400 us, 16 samples at 26 us.
  int band = 2;
  if (pCandidate->u32PeakIndex < S_DEPTH_u32IndexOfFeet(pPing, 10.0f)) {
    band = 0;
  } else if (pCandidate->u32PeakIndex < S_DEPTH_u32IndexOfFeet(pPing, 20.0f)) {
    band = 1;
  }
  return pCandidate->u32ElongationMicroSeconds >= au32Minimum[band][column] ? TRUE : FALSE;
}

BOOLEAN S_DEPTH_bNoiseTest(const TARGETCANDIDATE* pCandidate, const U8* pu8Data, const U8* pu8Threshold,
                           BOOLEAN bPerSampleThreshold) {
  U32 u32Crossings = 0;
  bool bAbove = false;
  // Counts every crossing of the threshold, starting from below. A ragged stretch crosses often.
  for (U32 i = pCandidate->u32StartIndex; i <= pCandidate->u32StopIndex; ++i) {
    const U8 u8Thr = thresholdAt(pu8Threshold, bPerSampleThreshold, i);
    if (!bAbove && pu8Data[i] > u8Thr) {
      ++u32Crossings;
      bAbove = true;
    } else if (bAbove && pu8Data[i] < u8Thr) {
      ++u32Crossings;
      bAbove = false;
    }
  }
  // Rejects more than 45 crossings, or fewer than three samples per crossing. A stretch spanning
  // 29 with 10 crossings fails, since 29 < 30.
  if (u32Crossings > 45) return FALSE;
  return pCandidate->u32StopIndex - pCandidate->u32StartIndex < 3 * u32Crossings ? FALSE : TRUE;
}

U32 S_DEPTH_u32SearchCandidates(const PING_DESCRIPTOR* pPing, U32 u32StartIndex, const U8* pu8Threshold,
                                BOOLEAN bPerSampleThreshold, float fLowerDepthMetres,
                                TARGETCANDIDATE* pCandidates) {
  U32 u32Count = 0;
  // Samples past S_DEPTH_MAX_SAMPLES are never scanned; a ping without data or samples finds
  // nothing.
  const U32 n = std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES);
  if (n == 0 || pPing->pu8TvgdData == nullptr || pPing->pu8RawSonarData == nullptr) return 0;
  const U32 u32Idx4 = S_DEPTH_u32IndexOfFeet(pPing, 4.0f);
  SCAN_WINDOW window{pPing->pu8TvgdData, n, 0, 0, 0, 0};
  U32 i = u32StartIndex;
  window.restart(pPing, i);
  TARGETCANDIDATE c{};
  while (S_DEPTH_bFindNextTargetNew(pPing, &window, &i, pu8Threshold, bPerSampleThreshold, &c)) {
    if (!passesShallowStrength(c, pPing, u32Idx4)) continue;  // same window, from the stretch's end
    bool bKeep = S_DEPTH_bElongationTest(&c, pPing) &&
                 S_DEPTH_bNoiseTest(&c, pPing->pu8TvgdData, pu8Threshold, bPerSampleThreshold);
    if (bKeep && bPerSampleThreshold) {
      // The limit falls with depth, 255 at index 0 and 127.5 at index 10000. A threshold above it
      // marks the peak as lying in strong background, which only counts deeper than the lower
      // depth fetched by the caller.
      const double dLimit = 255.0 / (1.0 + 0.0001 * c.u32PeakIndex);
      if (pu8Threshold[c.u32PeakIndex] > dLimit &&
          S_DEPTH_fMetresOfIndex(pPing, c.u32PeakIndex) > fLowerDepthMetres) {
        bKeep = false;
      }
    }
    if (bKeep) S_DEPTH_vAddCandidateToList(pCandidates, &u32Count, &c, S_DEPTH_MAX_CANDIDATES);
    // The window restarts after every stretch that reaches the tests, since the next stretch may
    // lie in another depth band and need another window size.
    window.restart(pPing, i);
  }
  return u32Count;
}

// --- detection threshold ----------------------------------------------------------

void S_DEPTH_vMemCopyWithStep(U8* pu8Out, const U8* pu8In, S32 s32InLength, S32 s32OutLength, S32 s32Step) {
  S32 s32In = 0;
  for (S32 k = 0; k < s32OutLength; ++k, s32In += s32Step) {
    // Positions past the input are written as 0, so the output always holds s32OutLength bytes.
    pu8Out[k] = s32In < s32InLength ? pu8In[s32In] : 0;
  }
}

U8 S_DEPTH_u8GetKthSmallest(U8* u8Array, U32 u32Length, U32 k) {
  // k is clamped to the last position, so a k past the end gives the largest value.
  if (u32Length == 0) return 0;
  return kthSmallest(u8Array, u32Length, std::min(k, u32Length - 1));
}

void S_DEPTH_vMedianThresholdDepthDep2018b(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData) {
  U8* T = pu8Threshold;
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES));
  if (N <= 0) return;
  // The first median uses samples 0 to 240. The fill below covers T[0] to T[121], so the first
  // join, from 120 to 140, has a starting value.
  S32 s32Step = 10;
  S32 s32Half = 120;
  S32 s32Length = 250;
  S32 s32Spacing = 20;
  S32 s32Prev = 120;
  S32 s32Next = 140;
  // 10 is the lowest threshold any median gives, here and below.
  const U8 u8Start = std::max<U8>(10, medianAt(pData, N, 0, 0, 10));
  std::fill(T, T + std::min(N, 122), u8Start);
  U8 u8Last = u8Start;
  while (s32Next < N - s32Half) {
    u8Last = std::max<U8>(10, medianAt(pData, N, s32Next, s32Half, s32Step));
    T[s32Next] = u8Last;
    joinPoints(T, s32Prev, s32Next, 0);
    // The window and spacing change only while the medians lie in the first half of the ping, and
    // keep their last values beyond it.
    if (s32Next < N / 2) {
      const S32 P = s32Next;
      // The spacing grows with depth: 20 at P = 140, and 50 at P = 500 and beyond. Once it reaches
      // 50 it is no longer recomputed.
      if (s32Spacing != 50) s32Spacing = std::min(50, (30 * P - 4200) / 360 + 20);
      if (P <= 500) {
        // The step grows from 10 at P = 140 to 30 at P = 500, then by one per 25 samples to 69 at
        // P = 1499. The median always spans 25 points, and the window is 25 steps.
        s32Step = (20 * P - 2800) / 360 + 10;
      } else if (P <= 1499) {
        s32Step = (P - 500) / 25 + 30;
      }
      s32Half = 12 * s32Step;
      s32Length = 25 * s32Step;
    }
    s32Prev = s32Next;
    s32Next += s32Spacing;
  }
  // Samples past the last median take its value.
  for (S32 i = s32Prev + 1; i < N; ++i) T[i] = u8Last;
  raiseByAverageExcess(T, pData, N, s32Half, s32Length);
  // Towards the surface the threshold ramps down, further when the surface
  // rings at full scale, so that the bottom of shallow water is not lost in
  // the transmit ring-down's threshold.
  const S32 M = std::min(N, 200);
  S32 s32Saturated = 0;
  // Counts raw samples at full scale among samples 30 to 199.
  for (S32 i = 30; i < M; ++i) s32Saturated += pPing->pu8RawSonarData[i] == 255 ? 1 : 0;
  S32 s32Begin;
  if (M > 30 && s32Saturated > 10) {
    s32Begin = T[0] < 31 ? 0 : T[0] - 30;
  } else {
    s32Begin = T[0] < 16 ? 0 : T[0] - 15;
  }
  // The ramp runs from s32Begin towards the threshold at sample 200, or at the last sample of a
  // shorter ping, but it is applied only to the first 150 samples. With T[0] = 60, T[200] = 80 and
  // no ringing, the ramp starts at 45 and sample 100 gets 62.
  const S32 s32End = N > 200 ? T[200] : T[N - 1];
  const S32 s32Slope = ((s32End - s32Begin) * 65536) / 200;
  for (S32 i = 0; i < std::min(N, 150); ++i) T[i] = clampU8(s32Begin + ((i * s32Slope) >> 16));
}

void S_DEPTH_vMedianThreshold(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData) {
  U8* T = pu8Threshold;
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES));
  if (N <= 0) return;
  // Pings over 850 samples take a step of 30. The window is 25 steps and the medians lie two steps
  // apart. With 600 samples, medians fall at 120, 140, ..., 460.
  const S32 s32Step = N <= 850 ? 10 : 30;
  const S32 s32Half = 12 * s32Step;
  const S32 s32Length = 25 * s32Step;
  const S32 s32Spacing = 2 * s32Step;
  // Only transducer 8 takes the scaling of joined points in joinPoints.
  const S32 s32Scale = pPing->u8Transducer == 8 ? 1 : 0;
  // The first median is centred on s32Half, so its window starts at sample 0.
  U8 u8Last = std::max<U8>(10, medianAt(pData, N, s32Half, s32Half, s32Step));
  std::fill(T, T + std::min(N, s32Half + 1), u8Last);
  S32 s32Prev = s32Half;
  for (S32 p = s32Half + s32Spacing; p < N - s32Half; p += s32Spacing) {
    u8Last = std::max<U8>(10, medianAt(pData, N, p, s32Half, s32Step));
    T[p] = u8Last;
    joinPoints(T, s32Prev, p, s32Scale);
    s32Prev = p;
  }
  for (S32 i = s32Prev + 1; i < N; ++i) T[i] = u8Last;
  raiseByAverageExcess(T, pData, N, s32Half, s32Length);
}

// --- the finder ------------------------------------------------------------------

namespace {

// Averages the raw samples over successive pings, so that the leading edge
// of the bottom is found on a steadier picture than one ping gives.
void preAverage(const PING_DESCRIPTOR* pPing, U32 n) {
  const BEAM b = pPing->Beam;
  // Each beam's row belongs to that beam alone, and the ping's Beam must be below 5;
  // S_DEPTH_u32FindDepth checks this first.
  U8* row = s_u8ExpAveragedData[b].data();
  const U8* raw = pPing->pu8RawSonarData;
  if (!s_bInitialized[b]) {
    std::copy(raw, raw + n, row);
    std::fill(row + n, row + S_DEPTH_MAX_SAMPLES, 0);
    s_u32ExpAvSamples[b] = n;
    s_bInitialized[b] = TRUE;
    return;
  }
  const U32 m = s_u32ExpAvSamples[b];
  const U32 u32Both = std::min(n, m);
  // Each ping weighs half and everything before it the other half, so a ping's weight halves with
  // each later ping.
  for (U32 i = 0; i < u32Both; ++i) row[i] = static_cast<U8>((raw[i] + row[i]) / 2);
  // The row takes this ping's length: a shorter ping zeroes the old tail, and a longer one copies
  // its extra samples unaveraged.
  if (n <= m) {
    std::fill(row + n, row + m, 0);
  } else {
    std::copy(raw + m, raw + n, row + m);
  }
  s_u32ExpAvSamples[b] = n;
}

// Beams 2-4: the window tracker, a held depth while locked, and the second
// return test for shallow strong bottoms.
U32 chooseWithWindowTracker(PING_DESCRIPTOR* pPing, TARGETCANDIDATE* pList, U32 u32Count, U8* pu8Selected) {
  const BEAM b = pPing->Beam;
  const U32 period = pPing->u32SamplePeriodMicroSeconds;
  BOTTOMTRACKER* t = &BottomTrackerInfo[b];
  // 0xFF means no candidate lay in the window. 0xFE, used only inside this function and its
  // caller, means that no candidate was chosen but the lock held for over three pings, so the held
  // depth is reported.
  U8 sel = S_DEPTHALGORITHMS_u8WindowTest(pList, u32Count, period, t, TRUE, pPing->u32TimeStampMilliSeconds,
                                          S_DEPTH_bEnergyCriteriaFlag());
  if (sel == 0xFF && t->u8LockedCounter > 3) sel = 0xFE;
  U32 u32Shallowest = 0;
  for (U32 k = 1; k < u32Count; ++k) {
    if (pList[k].u32StartIndex < pList[u32Shallowest].u32StartIndex) u32Shallowest = k;
  }
  // A first candidate starting within 10400 us whose shallowest candidate is near full scale is
  // tested as a possible strong shallow bottom. A second-return match there overrides the window
  // test.
  if (static_cast<U64>(pList[0].u32StartIndex) * period < 10400 && pList[u32Shallowest].u8RawPeak > 229) {
    const U8 u8Second = S_DEPTHALGORITHMS_u8SecondReturnTest(pList, u32Count, period, t, FALSE, TRUE);
    if (u8Second != 0xFF) sel = u8Second;
  }
  *pu8Selected = sel;
  // The held depth is converted back to a sample index, rounding down.
  if (sel == 0xFE) return t->u32LastLockedDepthMicroseconds / period;
  if (sel == 0xFF) return 0;
  // Beam 4 reports 7 samples before the peak instead of the start of the stretch.
  if (b == 4) return pList[sel].u32PeakIndex >= 7 ? pList[sel].u32PeakIndex - 7 : 0;
  return pList[sel].u32StartIndex;
}

}  // namespace

// The time-weighted mean of the beam's last five results: results fade out
// over half a second.
U32 S_DEPTH_u32SmoothDepthIndex(BEAM b, U32 u32IndexNow, U32 u32Now) {
  if (b >= BEAMS) return u32IndexNow;
  // The oldest of the five results is overwritten.
  u32Depth[b][nIndex[b]] = u32IndexNow;
  u32Timestamp[b][nIndex[b]] = u32Now;
  nIndex[b] = (nIndex[b] + 1) % 5;
  U32 u32MaxAge = 0;
  // Slots never written have timestamp 0, so their age is the current time, and they drop out
  // below by age or by depth 0.
  for (int k = 0; k < 5; ++k) u32MaxAge = std::max(u32MaxAge, u32Now - u32Timestamp[b][k]);
  // The weight is w minus the age, with w 1.25 times the oldest age and capped at 500. Ages 0,
  // 100, 200, 300 and 400 give w = 500 and weights 500, 400, 300, 200 and 100.
  U32 w = u32MaxAge + u32MaxAge / 4;
  if (u32MaxAge > 499 || w > 499) w = 500;
  U32 u32SumWeights = 0;
  U32 u32SumProducts = 0;
  for (int k = 0; k < 5; ++k) {
    const U32 u32Age = u32Now - u32Timestamp[b][k];
    // Zero results, meaning no depth, and results half a second old or older do not count.
    if (u32Depth[b][k] == 0 || u32Age >= 500) continue;
    const U32 u32Weight = w - u32Age;
    u32SumWeights += u32Weight;
    u32SumProducts += u32Depth[b][k] * u32Weight;
  }
  // Five results within this very millisecond all weigh 0: the mean is
  // this ping's own result then, as when none counts.
  if (u32SumWeights == 0) return u32IndexNow;
  return (u32SumProducts + u32SumWeights / 2) / u32SumWeights;
}

U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* pPing, U32 u32StartSearchMicroSeconds,
                         U32 /*u32StopSearchMicroSeconds*/) {
  if (pPing == nullptr || pPing->Beam >= BEAMS || pPing->pu8RawSonarData == nullptr ||
      pPing->pu8TvgdData == nullptr || pPing->u32SamplePeriodMicroSeconds == 0) {
    return 0;
  }
  // History index 22, past the 11-slot ring, makes the first S_DEPTH_u32MedianFilt of each tracker
  // restart its history from that ping's peak.
  if (!s_bBottomTracker2018Initialized) {
    for (BottomTracker2018& t : bottomTrackerData) {
      t.u32PeakHistIndex = 22;
      t.u32LockCount = 0;
    }
    s_bBottomTracker2018Initialized = TRUE;
  }
  const BEAM b = pPing->Beam;
  const U32 n = std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES);
  const U32 period = pPing->u32SamplePeriodMicroSeconds;
  if (b <= 2) preAverage(pPing, n);
  float fLowerDepth = 0.0f;
  if (!H_DATABASE_bFetchFloat(ID_SSLD, &fLowerDepth, nullptr, nullptr) || !std::isfinite(fLowerDepth)) {
    fLowerDepth = 0.0f;
  }
  const U8* D = pPing->pu8TvgdData;
  // Beams 0, 1 and 4 with over 300 samples get a threshold per sample. Every other ping gets one
  // threshold, the mean of its nonzero TVG samples rounded up: samples 10 and 11 give 11.
  const BOOLEAN bPerSample = (b == 0 || b == 1 || b == 4) && n > 300 ? TRUE : FALSE;
  if (bPerSample) {
    S_DEPTH_vMedianThresholdDepthDep2018b(pPing, u8Threshold.data(), D);
  } else {
    U64 u64Sum = 0;
    U64 u64Count = 0;
    for (U32 i = 0; i < n; ++i) {
      if (D[i] == 0) continue;
      u64Sum += D[i];
      ++u64Count;
    }
    // A ping whose TVG samples are all 0 gives no depth and leaves the trackers as they are.
    if (u64Count == 0) return 0;
    u8Threshold[0] = static_cast<U8>((u64Sum - 1 + u64Count) / u64Count);
  }
  // A start within 32 samples is halved unless raw samples 5 to 14 show ringing over 240. Without
  // ringing, a shallow bottom near the transducer can still be found.
  U32 u32Start = u32StartSearchMicroSeconds / period;
  if (u32Start <= 32) {
    bool bRinging = false;
    for (U32 i = 5; i < 15 && i < n; ++i) bRinging = bRinging || pPing->pu8RawSonarData[i] > 240;
    if (!bRinging) u32Start /= 2;
  }
  std::array<TARGETCANDIDATE, S_DEPTH_MAX_CANDIDATES> list{};
  // The working copy carries the capped sample count, so every later routine sees at most
  // S_DEPTH_MAX_SAMPLES.
  PING_DESCRIPTOR ping = *pPing;
  ping.u32NumberOfSamples = n;
  const U32 u32Count =
      S_DEPTH_u32SearchCandidates(&ping, u32Start, u8Threshold.data(), bPerSample, fLowerDepth, list.data());
  if (u32Count == 0) {
    // No candidate loosens the lock of beams 0 and 1 gently, as one missed ping.
    S_DEPTH_vDecraseLockCount(pPing, TRUE);
    return 0;
  }
  U32 u32Index = 0;
  U8 sel = 0xFF;
  if (b <= 1) {
    sel = S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &ping, u32Count, &bottomTrackerData[b]);
    // S_DEPTH_u32MedianFilt returns 1 while the track is not yet held, so subtracting 1 reports 0,
    // no depth. A held track reports the sample before the filtered peak.
    if (sel != 0xFF) u32Index = S_DEPTH_u32MedianFilt(list[sel].u32PeakIndex, &bottomTrackerData[b]) - 1;
  } else {
    u32Index = chooseWithWindowTracker(&ping, list.data(), u32Count, &sel);
  }
  // A result shallower than 4 ft stands only on a strong raw peak: 230 for pings over 1499
  // samples, 210 for others.
  if (sel < S_DEPTH_MAX_CANDIDATES && S_DEPTH_u32IndexOfFeet(&ping, 4.0f) > u32Index) {
    const U8 u8Needed = n > 1499 ? 230 : 210;
    if (list[sel].u8RawPeak < u8Needed) u32Index = 0;
  }
  const U64 u64Micros =
      static_cast<U64>(S_DEPTH_u32SmoothDepthIndex(b, u32Index, pPing->u32TimeStampMilliSeconds)) * period;
  // The product of index and period is formed in 64 bits and saturates at the top of 32 bits.
  return static_cast<U32>(std::min<U64>(u64Micros, 0xFFFFFFFFu));
}

// --- tracker of the down-looking 2D beams ---------------------------------------------

namespace {

// Strictly within ±20 % of x.
bool isNear(U32 v, U32 x) { return v > x - x / 5 && static_cast<U64>(v) < static_cast<U64>(x) + x / 5; }

U32 median3(U32 a, U32 b, U32 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Lets go of the bottom when a much stronger echo stood shallower for
// several pings; the history restarts with the strongest echo.
U8 peakZeroWatch(const TARGETCANDIDATE* pCandidates, U32 u32Samples, BottomTracker2018* t, U8 u8Selected) {
  // Watches the strongest candidate, entry 0 of the list, from ping to ping: its energy is
  // averaged while its peak stays within 20 % of the last ping's peak.
  const U64 e0 = pCandidates[0].u64Energy;
  const U32 p0 = pCandidates[0].u32PeakIndex;
  if (!isNear(p0, t->u32PeakZeroPeakIndex)) {
    // A moved peak restarts the watch at a fifth of the energy, the same scale that
    // S_DEPTH_u8DepthAlgorithmsWindowTest2018 gives the tracked peak when it restarts.
    t->u32EnergyPeakZero = saturate32(e0 / 5);
    t->u32PeakZeroPeakCnt = 0;
    t->u32PeakZeroPeakIndex = p0;
    return u8Selected;
  }
  // New energy counts 3/10 and the running value 7/10. times() keeps the product from wrapping.
  t->u32EnergyPeakZero = saturate32((times(e0, 3) + 7ull * t->u32EnergyPeakZero) / 10);
  const U32 u32Before = t->u32PeakZeroPeakCnt;
  if (t->u32PeakZeroPeakCnt < 5) ++t->u32PeakZeroPeakCnt;
  t->u32PeakZeroPeakIndex = p0;
  // The comparison runs only once the count was already 5 before this ping, from the sixth near
  // ping in a row onwards.
  if (u32Before != 5) return u8Selected;
  const U64 last = t->u32LastPeakIndex;
  const U64 ez = t->u32EnergyPeakZero;
  const U64 et = t->u32EnergyTrackedPeak;
  bool bDrop = false;
  // Between 40 % and 100 % of the tracked depth, the strongest echo must exceed the tracked one 14
  // times past sample 500, or 20 times from 251 to 500. Shallower than 40 %, it must exceed it 100
  // times, and only in pings of over 2000 samples.
  if (p0 > 4 * last / 10 && p0 < last) {
    bDrop = (p0 > 500 && ez > times(et, 14)) || (p0 > 250 && p0 <= 500 && ez > times(et, 20));
  } else if (p0 <= 4 * last / 10) {
    bDrop = u32Samples > 2000 && ez > times(et, 100);
  }
  if (!bDrop) return u8Selected;
  // Index 22 makes the next S_DEPTH_u32MedianFilt restart the history. Lock count 14 sends the
  // next ping through the unlocked path of the window test.
  t->u32PeakHistIndex = 22;
  t->u32LockCount = 14;
  return 0;
}

}  // namespace

U32 S_DEPTH_u32RefinePeakLocation(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing,
                                  U8 u8SelectedCandidateIndex) {
  const TARGETCANDIDATE& c = pCandidates[u8SelectedCandidateIndex];
  const U32 s = c.u32StartIndex;
  const U32 p = c.u32PeakIndex;
  // A start past the peak, or a beam without a row, keeps the start.
  if (pPing->Beam >= BEAMS || s > p) return s;
  const U8* x = s_u8ExpAveragedData[pPing->Beam].data();
  // Past the averaged row (the edge window reaches 40 samples beyond the
  // peak) reads as the row's unused tail does: 0, never another beam's row.
  const auto at = [x](S64 i) -> U32 {
    return i < 0 || i >= static_cast<S64>(S_DEPTH_MAX_SAMPLES) ? 0 : x[i];
  };
  // The edge windows widen with depth: 10 samples before sample 30, 16 up to 300, 28 up to 600,
  // and 40 beyond.
  S64 L = 40;
  if (s < 30) {
    L = 10;
  } else if (s <= 300) {
    L = 16;
  } else if (s <= 600) {
    L = 28;
  }
  // B sums the L averaged samples before s, and A the L samples from s on.
  U32 B = 0;
  U32 A = 0;
  for (S64 k = 0; k < L; ++k) {
    B += at(static_cast<S64>(s) - L + k);
    A += at(static_cast<S64>(s) + k);
  }
  U32 u32Best = 0;
  U32 u32Result = s;
  for (U32 i = s; i <= p; ++i) {
    // Only a rise scores. The score is the difference of the two means in amplitude, taken from
    // the table, and the index of the largest rise wins. A stretch with no rise keeps its start.
    if (B < A) {
      const U32 u32Score = PU32_ANTI_LOG_TABLE_AMP[A / L] - PU32_ANTI_LOG_TABLE_AMP[B / L];
      if (u32Score > u32Best) {
        u32Best = u32Score;
        u32Result = i;
      }
    }
    // The unsigned sums wrap and unwrap, so the result stays exact. B moves to i - L + 1 to i, and
    // A to i + 1 to i + L.
    B += at(i) - at(static_cast<S64>(i) - L);
    A += at(static_cast<S64>(i) + L) - at(i);
  }
  return u32Result;
}

S32 S_DEPTH_s32FindMultiReturnPattern(TARGETCANDIDATE* pCandidates, U32 u32Candidates, S32 s32RefIndex,
                                      U32 u32LastPeakIndex) {
  // Returns the index of a candidate at about half the reference's depth, where a first return
  // would lie if the reference were its second. Returns -1 when none fits or when the energy test
  // fails.
  if (u32Candidates < 2 || s32RefIndex < 0 || static_cast<U32>(s32RefIndex) >= u32Candidates) return -1;
  const TARGETCANDIDATE& ref = pCandidates[s32RefIndex];
  const S64 P = ref.u32PeakIndex;
  S32 taken = -1;
  const auto takeByEnergy = [&](S32 k) {
    if (taken <= 0 || pCandidates[k].u64Energy > pCandidates[taken].u64Energy) taken = k;
  };
  U32 u32Shallower = 0;
  for (U32 k = 0; k < u32Candidates; ++k) {
    if (static_cast<S32>(k) == s32RefIndex || pCandidates[k].u32PeakIndex >= P) continue;
    ++u32Shallower;
    // Accepts peaks from 29 samples shallower to 4 deeper than half the reference peak: for P =
    // 400, peaks 171 to 204. The strongest of these is taken, except that a taken entry 0 yields
    // to any later match.
    const S64 d = P / 2 - static_cast<S64>(pCandidates[k].u32PeakIndex);
    if (d >= -4 && d <= 29) takeByEnergy(static_cast<S32>(k));
  }
  if (taken < 0) {
    // Without a match by peaks, the stretches' midpoints are compared instead. Entry 0 is not
    // considered in this pass.
    const S64 mref = (static_cast<S64>(ref.u32StartIndex) + ref.u32StopIndex) / 2;
    for (U32 k = 1; k < u32Candidates; ++k) {
      if (pCandidates[k].u32PeakIndex >= P) continue;
      const S64 d =
          (mref - (static_cast<S64>(pCandidates[k].u32StartIndex) + pCandidates[k].u32StopIndex)) / 2;
      if (d >= -4 && d <= 29) takeByEnergy(static_cast<S32>(k));
    }
  }
  // With two or more shallower candidates, a pair in which one lies at about half the other
  // overrides both passes above. The shallower member of the pair is taken, and the shallowest
  // such member wins.
  if (u32Shallower >= 2) {
    const auto takeByPeak = [&](U32 k) {
      if (taken <= 0 || pCandidates[k].u32PeakIndex < pCandidates[taken].u32PeakIndex)
        taken = static_cast<S32>(k);
    };
    for (U32 a = 0; a < u32Candidates; ++a) {
      for (U32 b = a + 1; b < u32Candidates; ++b) {
        const S64 ka = pCandidates[a].u32PeakIndex;
        const S64 kb = pCandidates[b].u32PeakIndex;
        if (ka >= P || kb >= P) continue;
        if (kb < ka) {
          if (ka / 2 - kb >= -7 && ka / 2 - kb <= 29) takeByPeak(b);
        } else if (kb / 2 - ka >= -7 && kb / 2 - ka <= 29) {
          takeByPeak(a);
        }
      }
    }
  }
  if (taken < 0) return -1;
  const U64 e = pCandidates[taken].u64Energy;
  const U64 eref = ref.u64Energy;
  const U32 pk = pCandidates[taken].u32PeakIndex;
  // The half-depth echo must carry a set fraction of the reference's energy, and a shallower one
  // may be weaker. A peak at 100 needs 1/12 of it, one past 499 the full amount.
  const U64 u64Factor = pk <= 74 ? 16 : pk <= 124 ? 12 : pk <= 249 ? 8 : pk <= 499 ? 2 : 1;
  if (times(e, u64Factor) < eref) return -1;
  // A reference other than entry 0 must also pass the factor set by the last tracked depth.
  if (s32RefIndex > 0) {
    const U32 l = u32LastPeakIndex;
    const U64 u64LastFactor = l <= 149 ? 16 : l <= 249 ? 12 : l <= 499 ? 8 : l <= 999 ? 2 : 1;
    if (times(e, u64LastFactor) < eref) return -1;
  }
  return taken;
}

U8 S_DEPTH_u8DepthAlgorithmsWindowTest2018(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing,
                                           U32 u32Candidates, BottomTracker2018* t) {
  u32Candidates = std::min(u32Candidates, S_DEPTH_MAX_CANDIDATES);
  if (u32Candidates == 0) return 0xFF;
  for (U32 k = 0; k < u32Candidates; ++k) {
    // Peaks of candidates starting beyond sample 16 are moved to the leading edge found in the
    // averaged row. Every later step of the tracker uses the moved index.
    if (pCandidates[k].u32StartIndex > 16) {
      pCandidates[k].u32PeakIndex = S_DEPTH_u32RefinePeakLocation(pCandidates, pPing, static_cast<U8>(k));
    }
  }
  // Lock counts up to 15 mean no track is held. The strongest candidate is taken, or its
  // half-depth echo, and both hold counters restart.
  if (t->u32LockCount <= 15) {
    const S32 r = S_DEPTH_s32FindMultiReturnPattern(pCandidates, u32Candidates, 0, t->u32LastPeakIndex);
    t->u32PatternInLockCount = 0;
    t->u32ReverseHoldCount = 0;
    return r < 0 ? 0 : static_cast<U8>(r);
  }
  S32 k = -1;
  for (U32 j = 0; j < u32Candidates; ++j) {
    // While locked, the strongest candidate within 20 % of the last tracked peak is kept.
    // Candidates of zero energy are skipped.
    if (pCandidates[j].u64Energy == 0 || !isNear(pCandidates[j].u32PeakIndex, t->u32LastPeakIndex)) continue;
    if (k < 0 || pCandidates[j].u64Energy > pCandidates[k].u64Energy) k = static_cast<S32>(j);
  }
  S32 sel = -1;
  if (k < 0) {
    const U64 p0 = pCandidates[0].u32PeakIndex;
    // With no candidate near, a track of at most 150 samples lets go at once.
    if (t->u32LastPeakIndex <= 150) {
      if (t->u32ReverseHoldCount > 0) --t->u32ReverseHoldCount;
      sel = 0;
    } else if (p0 > 74 && static_cast<S64>(p0) <= static_cast<S64>(pPing->u32NumberOfSamples) - 100 &&
               p0 <= 5ull * t->u32LastPeakIndex / 2) {
      sel = 0;
    } else {
      // Otherwise the track is held for up to 50 such pings: the tracked peak becomes the median
      // of the history, and no candidate is selected. From the fiftieth ping on, the strongest
      // echo is taken.
      const bool bWasAbove = t->u32ReverseHoldCount > 49;
      if (!bWasAbove) ++t->u32ReverseHoldCount;
      if (bWasAbove || t->u32ReverseHoldCount == 50) {
        sel = 0;
      } else {
        t->u32LastPeakIndex = S_DEPTH_u32MedianFind(t);
        return peakZeroWatch(pCandidates, pPing->u32NumberOfSamples, t, 0xFF);
      }
    }
  } else {
    const S32 r = S_DEPTH_s32FindMultiReturnPattern(pCandidates, u32Candidates, k, t->u32LastPeakIndex);
    sel = k;
    if (r < 0 || r == k) {
      if (t->u32PatternInLockCount > 0) --t->u32PatternInLockCount;
    } else if (t->u32PatternInLockCount == 0) {
      t->u32PatternInLockCount = 1;
      t->u32PatternInLockPeakIndex = pCandidates[r].u32PeakIndex;
    } else if (isNear(pCandidates[r].u32PeakIndex, t->u32PatternInLockPeakIndex)) {
      t->u32PatternInLockCount = std::min<U32>(t->u32PatternInLockCount + 1, 20);
      t->u32PatternInLockPeakIndex = pCandidates[r].u32PeakIndex;
      if (t->u32PatternInLockCount == 20) {
        t->u32LockCount = 15;
        sel = r;
      }
    } else {
      t->u32PatternInLockCount = 1;
      t->u32PatternInLockPeakIndex = pCandidates[r].u32PeakIndex;
    }
  }
  // Choosing the strongest echo resets the peak-zero watch, since the watch then follows the track
  // itself.
  if (sel == 0) {
    t->u32EnergyPeakZero = 0;
    t->u32PeakZeroPeakIndex = 0;
    t->u32PeakZeroPeakCnt = 0;
    return 0;
  }
  const U64 e = pCandidates[sel].u64Energy;
  // A well-held track, past a lock count of 17, averages the tracked energy. Otherwise the tracked
  // energy restarts at a fifth of the selected candidate's energy.
  t->u32EnergyTrackedPeak =
      saturate32(t->u32LockCount > 17 ? (times(e, 3) + 7ull * t->u32EnergyTrackedPeak) / 10 : e / 5);
  return peakZeroWatch(pCandidates, pPing->u32NumberOfSamples, t, static_cast<U8>(sel));
}

U32 S_DEPTH_u32MedianFind(BottomTracker2018* t) {
  // The history is copied, so finding the median does not disturb the ring's order. Entry 5 of the
  // 11 is the median.
  std::copy(std::begin(t->u32PeakHist), std::end(t->u32PeakHist), std::begin(t->u32PeakHistTemp));
  std::nth_element(std::begin(t->u32PeakHistTemp), std::begin(t->u32PeakHistTemp) + 5,
                   std::end(t->u32PeakHistTemp));
  return t->u32PeakHistTemp[5];
}

U32 S_DEPTH_u32MedianFilt(U32 n, BottomTracker2018* t) {
  // An index past the ring restarts it: every slot takes n, the lock drops to 0, and n is returned
  // as it is.
  if (t->u32PeakHistIndex > 10) {
    std::fill(std::begin(t->u32PeakHist), std::end(t->u32PeakHist), n);
    t->u32PeakHistIndex = 0;
    t->u32LastPeakIndex = n;
    t->u32LockCount = 0;
    return n;
  }
  const U32 pos = t->u32PeakHistIndex;
  t->u32PeakHist[pos] = n;
  t->u32PeakHistIndex = (pos + 1) % 11;
  const U32 c = t->u32LockCount;
  // At full lock (20), n is judged against the median of the three entries before it. Otherwise it
  // is judged against the median of all 11, n included.
  const U32 m = c == 20 ? median3(t->u32PeakHist[(pos + 10) % 11], t->u32PeakHist[(pos + 9) % 11],
                                  t->u32PeakHist[(pos + 8) % 11])
                        : S_DEPTH_u32MedianFind(t);
  // A result within 20 % of the median counts up the lock, to at most 20. The value 1 is returned
  // while the lock is at 4 or less; S_DEPTH_u32FindDepth turns it into no depth.
  if (isNear(n, m)) {
    t->u32LastPeakIndex = n;
    if (c > 19) return n;
    t->u32LockCount = c + 1;
    return t->u32LockCount <= 4 ? 1 : n;
  }
  // A miss at a lock over 16 costs one count and repeats the last tracked peak. Lower locks lose
  // three counts, reporting the median once the lock stays above 4. From lock 10, a miss leaves 7
  // and reports the median.
  if (c > 16) {
    t->u32LockCount = c - 1;
    return t->u32LastPeakIndex;
  }
  if (c <= 3) {
    t->u32LockCount = 0;
    return 1;
  }
  t->u32LockCount = c - 3;
  return t->u32LockCount <= 4 ? 1 : m;
}

void S_DEPTH_vDecraseLockCount(PING_DESCRIPTOR* pPing, BOOLEAN bGraceful) {
  if (pPing == nullptr || pPing->Beam >= BEAMS) return;
  U32& c = bottomTrackerData[pPing->Beam].u32LockCount;
  // Mirrors the miss of S_DEPTH_u32MedianFilt. A non-graceful decrease takes three counts even
  // from a strong lock.
  if (bGraceful && c > 16) {
    --c;
  } else if (c < 4) {
    c = 0;
  } else {
    c -= 3;
  }
}

BottomTracker2018* S_DEPTH_pBottomTracker2018(BEAM Beam) {
  return Beam < BEAMS ? &bottomTrackerData[Beam] : nullptr;
}

// --- window tracker of the side and imaging beams ----------------------------------------

U32 S_DEPTHALGORITHMS_u32WindowSize(U32 u32PrevDepthMicroSecs, U32 u32TimeSinceLockMs) {
  const U64 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  U64 base;
  // Depth limits of 5, 10 and 20 ft in two-way microseconds, with 609600 / c microseconds per
  // foot. The base half-window is 1.5, 2.5, 5 or 10 ft.
  if (u32PrevDepthMicroSecs < 3048000 / c) {
    base = static_cast<U64>(914400.0 / static_cast<double>(c));
  } else if (u32PrevDepthMicroSecs < 6096000 / c) {
    base = static_cast<U64>(1524000.0 / static_cast<double>(c));
  } else if (u32PrevDepthMicroSecs < 12192000 / c) {
    base = 3048000 / c;
  } else {
    base = 6096000 / c;
  }
  // In 64 bits: a tracker left without a selection for minutes must not
  // wrap its window back to a narrow one.
  const U64 u64Time = static_cast<U64>(u32TimeSinceLockMs / 100) * 609600 / c;
  // The window adds 2 % of the depth and 1 ft per 100 ms since the last lock. At 1500 m/s a depth
  // of 1000 us with a fresh lock gives 609 + 20 = 629 us.
  return saturate32(base + u32PrevDepthMicroSecs / 50 + u64Time);
}

U8 S_DEPTHALGORITHMS_u8WindowTest(TARGETCANDIDATE* pCandidates, U32 u32Candidates, U32 period,
                                  BOTTOMTRACKER* t, BOOLEAN bUsePeak, U32 u32TimeStampMs,
                                  BOOLEAN bUseEnenergyAboveThreshold) {
  u32Candidates = std::min(u32Candidates, S_DEPTH_MAX_CANDIDATES);
  if (u32Candidates == 0 || period == 0) return 0xFF;
  const U64 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  const auto index = [bUsePeak](const TARGETCANDIDATE& k) -> U64 {
    return bUsePeak ? k.u32PeakIndex : k.u32StartIndex;
  };
  const auto energy = [bUseEnenergyAboveThreshold](const TARGETCANDIDATE& k) {
    return bUseEnenergyAboveThreshold ? k.u64Energy : k.u64EnergyTotal;
  };
  // A held lock, past three pings, centres the window on the locked depth. Otherwise it centres on
  // the strongest echo of the last ping.
  const U32 u32Ref =
      t->u8LockedCounter > 3 ? t->u32LastLockedDepthMicroseconds : t->u32PrevTallestDepthMicroseconds;
  const U64 u64RefIndex = u32Ref / period;
  const U32 u32Elapsed = u32TimeStampMs - t->u32LastLockTimeMs;
  t->u32DepthWindowSizeDividedBy2 = S_DEPTHALGORITHMS_u32WindowSize(u32Ref, u32Elapsed);
  const U64 h = t->u32DepthWindowSizeDividedBy2 / period;
  const U64 u64Low = h >= u64RefIndex ? 0 : u64RefIndex - h;
  const U64 u64High = u64RefIndex + h;
  // Both bounds are exclusive.
  const auto inside = [&](const TARGETCANDIDATE& k) { return index(k) > u64Low && index(k) < u64High; };
  const auto grow = [t] {
    if (t->u8LockedCounter < 255) ++t->u8LockedCounter;
  };
  if (t->u8LockedCounter <= 3) t->u64LockedEnergy = 0;
  S32 sel = -1;
  if (inside(pCandidates[0])) {
    grow();
    t->u64LockedEnergy = energy(pCandidates[0]);
    t->u8TallestLockedCounter = 0;
    t->u64TallestEnergy = 0;
    sel = 0;
  } else {
    for (U32 k = 1; k < u32Candidates; ++k) {
      if (!inside(pCandidates[k])) continue;
      grow();
      t->u64LockedEnergy = energy(pCandidates[k]);
      sel = static_cast<S32>(k);
      break;
    }
    // A much stronger echo that stays where the strongest was last ping
    // takes over, with the lock nearly rebuilt.
    const U64 P = t->u32PrevTallestDepthMicroseconds / period;
    const U64 H = (6096000 / c) / period;
    const U64 u64PLow = H >= P ? 0 : P - H;
    const U64 i0 = index(pCandidates[0]);
    // Only a candidate within 10 ft of the last ping's strongest echo can take over. Its energy
    // must exceed 100 and be ten times the locked energy. The 100 is compared against u64Energy
    // whichever key the flag selects.
    if (t->u8LockedCounter > 3 && pCandidates[0].u64Energy > 100 &&
        energy(pCandidates[0]) > times(t->u64LockedEnergy, 10) && i0 > u64PLow && i0 < P + H) {
      t->u8LockedCounter = 3;
      t->u8TallestLockedCounter = 0;
      t->u64LockedEnergy = pCandidates[0].u64Energy;
      sel = 0;
    }
  }
  if (sel < 0) {
    const float fMetres =
        static_cast<float>(t->u32LastLockedDepthMicroseconds) * static_cast<float>(c) * 5e-7f;
    // Without a selection the lock is lost after 2.5 s, or after 5 s when the locked depth is past
    // 600 m.
    if (u32Elapsed > (fMetres > 600.0f ? 5000u : 2500u)) t->u8LockedCounter = 0;
  } else {
    t->u32LastLockTimeMs = u32TimeStampMs;
    const U64 u64New = index(pCandidates[sel]) * period;
    // A count of 3, reached by the third lock in a row or by a takeover, sets the locked depth
    // directly. Later locks move it by at most 10 ft per second.
    if (t->u8LockedCounter == 3) {
      t->u32LastLockedDepthMicroseconds = saturate32(u64New);
    } else if (t->u8LockedCounter > 3) {
      // The locked depth moves at most 10 ft per second.
      const U64 d = (6096000 / c) * u32Elapsed / 1000;
      const U64 u64Locked = t->u32LastLockedDepthMicroseconds;
      U64 u64Moved = u64New;
      if (u64New > u64Locked + d) {
        u64Moved = u64Locked + d;
      } else if (u64New + d < u64Locked) {
        u64Moved = u64Locked - d;
      }
      t->u32LastLockedDepthMicroseconds = saturate32(u64Moved);
    }
  }
  // Updated on every call, selected or not, for the next ping's takeover test and window centre.
  t->u32PrevTallestDepthMicroseconds = saturate32(index(pCandidates[0]) * period);
  return sel < 0 ? 0xFF : static_cast<U8>(sel);
}

U8 S_DEPTHALGORITHMS_u8SecondReturnTest(TARGETCANDIDATE* pCandidates, U32 u32Candidates, U32 period,
                                        BOTTOMTRACKER* t, BOOLEAN bUseModifiedSecondReturnTest,
                                        BOOLEAN bUsePeak) {
  u32Candidates = std::min(u32Candidates, S_DEPTH_MAX_CANDIDATES);
  if (u32Candidates == 0 || period == 0) return 0xFF;
  const auto index = [bUsePeak](const TARGETCANDIDATE& k) -> S64 {
    return bUsePeak ? k.u32PeakIndex : k.u32StartIndex;
  };
  if (bUseModifiedSecondReturnTest) {
    // 624 us of tolerance, 24 samples at 26 us. The modified test looks for a candidate at half
    // the strongest echo's peak with a third echo at three times its depth, and leaves the tracker
    // unchanged.
    const S64 tol = 624 / period;
    U32 u32Strongest = 0;
    for (U32 k = 1; k < u32Candidates; ++k) {
      if (pCandidates[k].u64Energy > pCandidates[u32Strongest].u64Energy) u32Strongest = k;
    }
    const S64 s2 = pCandidates[u32Strongest].u32PeakIndex;
    for (U32 j = 0; j < u32Candidates; ++j) {
      const S64 pj = pCandidates[j].u32PeakIndex;
      if (std::llabs(2 * pj - s2) >= tol) continue;
      for (U32 k = 0; k < u32Candidates; ++k) {
        if (std::llabs(3 * pj - static_cast<S64>(pCandidates[k].u32PeakIndex)) < tol)
          return static_cast<U8>(j);
      }
    }
    return 0xFF;
  }
  S32 chosen = -1;
  for (U32 m = 0; m < u32Candidates; ++m) {
    const S64 im = index(pCandidates[m]);
    // The tolerance is 7.5 % of the index, kept between 12 and 48 samples. An echo at 200 needs a
    // near-full-scale echo (raw peak over 229) strictly between 385 and 415.
    const S64 w = std::clamp<S64>(static_cast<S64>(static_cast<double>(im) * 0.075), 12, 48);
    bool bQualifies = false;
    for (U32 k = 0; k < u32Candidates && !bQualifies; ++k) {
      const S64 ik = index(pCandidates[k]);
      bQualifies = pCandidates[k].u8RawPeak > 229 && ik > 2 * im - w && ik < 2 * im + w;
    }
    if (bQualifies && (chosen < 0 || im < index(pCandidates[chosen]))) chosen = static_cast<S32>(m);
  }
  if (chosen < 0) return 0xFF;
  // The shallowest candidate with such a second echo becomes the locked depth directly.
  t->u32LastLockedDepthMicroseconds = saturate32(static_cast<U64>(index(pCandidates[chosen])) * period);
  return static_cast<U8>(chosen);
}

BOTTOMTRACKER* S_DEPTH_pBottomTrackerInfo(BEAM Beam) {
  return Beam < BEAMS ? &BottomTrackerInfo[Beam] : nullptr;
}

// --- depth ranges, ice mode and slope table ------------------------------------------

namespace {
// Set by the sonar history task; atomic so that any other reader sees a
// whole value.
std::atomic<BOOLEAN> s_bIceMode{FALSE};

// Display ranges in each unit, rising; S_DEPTH_u16SelectDepthRange picks the first one above the
// scaled depth.
constexpr U16 u16StandardDepthRangesFeet[] = {6,   10,  16,  20,  30,  40,  60,  80,   100,  120, 160,
                                              200, 240, 320, 400, 480, 600, 800, 1000, 1200, 1500};
constexpr U16 u16StandardDepthRangesMetres[] = {2,  4,  6,   8,   10,  12,  16,  20,  24,  30,  40, 50,
                                                60, 80, 100, 120, 160, 200, 240, 280, 300, 400, 500};
constexpr U16 u16StandardDepthRangesFathoms[] = {2,  3,  5,  8,  10,  15,  20,  25,  30, 35,
                                                 40, 60, 70, 90, 100, 120, 160, 200, 250};

template <size_t N>
U16 u16SearchDepthTable(U16 u16Depth, const U16 (&table)[N]) {
  // 15 % headroom; a depth whose scaled value passes 16 bits takes the
  // deepest range instead of wrapping to a shallow one.
  const float fScaled = static_cast<float>(u16Depth) * 1.1764706f;
  // A depth of 50 ft scales to 58 and takes the 60 ft range.
  const U16 s = fScaled >= 65535.0f ? 65535 : static_cast<U16>(fScaled);
  // In ice mode the range is the scaled depth itself, or one more when scaling left it unchanged,
  // and not a table entry. A depth of 0 still uses the table.
  if (s_bIceMode.load(std::memory_order_relaxed) && s != 0)
    return s == u16Depth ? static_cast<U16>(s + 1) : s;
  for (const U16 u16Range : table) {
    if (u16Range > s) return u16Range;
  }
  return table[N - 1];
}
}  // namespace

const std::array<SLOPETESTVALUE, 4> g_BottomSlopeTestValues = {
    {{5, 240}, {4, 800}, {3, 2240}, {2, 4294967295u}}};
const std::array<SLOPETESTVALUE, 4> FishSlopeTestValues = {{{5, 240}, {4, 800}, {3, 2240}, {2, 4294967295u}}};

U16 S_DEPTH_u16SelectDepthRange(U16 u16DepthInAnyUnits, UNIT_TYPE uUnits) {
  switch (uUnits) {
    case U_FEET:
      return u16SearchDepthTable(u16DepthInAnyUnits, u16StandardDepthRangesFeet);
    case U_METRES:
      return u16SearchDepthTable(u16DepthInAnyUnits, u16StandardDepthRangesMetres);
    case U_FATHOMS:
      return u16SearchDepthTable(u16DepthInAnyUnits, u16StandardDepthRangesFathoms);
    default:
      // Units outside the three tables give a range of 11.
      return 11;
  }
}

void S_DEPTH_vSetIceMode(BOOLEAN bIceMode) { s_bIceMode.store(bIceMode, std::memory_order_relaxed); }

U8 S_DEPTH_u8GetMinimumSlopeValue(U32* pu32NextSlopeChangeIndex, U32 u32SamplesSinceTransmit,
                                  const SLOPETESTVALUE* pSlopeTable, U32 period) {
  // Positions are counted in 26 us samples, the period the slope tables are written for, so other
  // periods are scaled to it first.
  const U64 u64Position = period == 26 || period == 0
                              ? u32SamplesSinceTransmit
                              : static_cast<U64>(u32SamplesSinceTransmit) * period / 26;
  const SLOPETESTVALUE* e = pSlopeTable;
  while (e->u32ValidUntilSample < u64Position) ++e;
  U64 u64Next;
  if (period == 26 || period == 0) {
    u64Next = static_cast<U64>(e->u32ValidUntilSample) + 1;
  } else {
    // The next change is the first of the caller's samples past the entry's end. At 52 us and
    // sample 200 (position 400), the entry ending at 800 gives next index 401.
    u64Next = (static_cast<U64>(e->u32ValidUntilSample) * 26 + period - 1) / period + 1;
  }
  if (pu32NextSlopeChangeIndex != nullptr) *pu32NextSlopeChangeIndex = saturate32(u64Next);
  return e->u8MinimumSlope;
}
