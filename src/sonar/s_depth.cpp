// The bottom finder.
#include "sonar/s_depth.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "sonar/t_n_process.h"

namespace {
std::atomic<BOOLEAN> m_bUseEngergyAbvThreshold{TRUE};

// Built once from their formulas; the scan looks energies up instead of
// computing powers per sample.
std::array<U32, 256> buildPowerTable() {
  std::array<U32, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<U32>(std::llround(4294967295.0 * std::pow(10.0, 9.0 * (i - 255) / 255.0)));
  }
  return t;
}

std::array<U32, 256> buildAmplitudeTable() {
  std::array<U32, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<U32>(std::llround(16.0 * std::pow(2.0, i / 17.0)));
  }
  return t;
}

// Transducers whose high band keeps the longer minimum echo.
bool isLongPulseTransducer(U8 u8Transducer) {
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

inline U8 thresholdAt(const U8* pu8Threshold, BOOLEAN bPerSample, U32 i) {
  return bPerSample ? pu8Threshold[i] : pu8Threshold[0];
}

// The sliding window of the scan: 2L samples centred on i, their mean taken
// by a shift. Positions before the first sample read the first sample.
struct SCAN_WINDOW {
  const U8* pu8Data;
  U32 u32Samples;
  U32 u32Half;
  U32 u32Shift;
  U32 u32Sum;
  U32 u32Limit;

  U8 at(S64 pos) const {
    if (pos < 0) return pu8Data[0];
    if (pos >= static_cast<S64>(u32Samples)) return 0;
    return pu8Data[pos];
  }
  // Chooses the half-window for the depth of i and sums the window afresh.
  void restart(const PING_DESCRIPTOR* pPing, U32 i) {
    const float fMetres = S_DEPTH_fMetresOfIndex(pPing, i);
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
    u32Limit = u32Samples > u32Half ? u32Samples - u32Half : 0;
    u32Sum = 0;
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
    c.u64Energy += g_pu32AntiLogTable[u32Mean - u8Thr];
    if (D[i] >= c.u8TVGPeak) c.u8TVGPeak = D[i];
    c.u64EnergyTotal += g_pu32AntiLogTable[D[i]];
    if (R[i] > c.u8RawPeak) {
      c.u8RawPeak = R[i];
      c.u32PeakIndex = i;
    }
    pWindow->slide(i);
    ++i;
  }
  c.u32StopIndex = i - 1;
  c.u32ElongationMicroSeconds = (i - i0) * pPing->u32SamplePeriodMicroSeconds;
  *pCandidate = c;
  *pu32Index = i;
  return TRUE;
}

// Near the surface only a strong echo can be the bottom: ringing and
// surface clutter are weaker.
bool passesShallowStrength(const TARGETCANDIDATE& c, const PING_DESCRIPTOR* pPing, U32 u32Idx4) {
  if (u32Idx4 < c.u32PeakIndex) return true;
  if (c.u8RawPeak > 230) return true;
  return u32Idx4 > c.u32PeakIndex && c.u8RawPeak > 210 && pPing->u32NumberOfSamples <= 1499;
}

// Selection by partitioning in place (the order left is of no use to the
// caller).
U8 kthSmallest(U8* a, S32 n, S32 k) {
  S32 lo = 0;
  S32 hi = n - 1;
  while (lo < hi) {
    const U8 pivot = a[k];
    S32 i = lo;
    S32 j = hi;
    do {
      while (a[i] < pivot) ++i;
      while (pivot < a[j]) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j < k) lo = i;
    if (k < i) hi = j;
  }
  return a[k];
}

inline U8 clampU8(S32 v) { return static_cast<U8>(std::clamp(v, 0, 255)); }

// The 13th smallest of 25 values spaced by s32Step, the first s32Half
// before position p.
U8 medianAt(const U8* pData, S32 s32Samples, S32 p, S32 s32Half, S32 s32Step) {
  std::array<U8, 31> u8Array{};
  const S32 s32First = std::max(p - s32Half, 0);
  S_DEPTH_vMemCopyWithStep(u8Array.data(), pData + s32First, s32Samples - s32First, 25, s32Step);
  return S_DEPTH_u8GetKthSmallest(u8Array.data(), 25, 12);
}

// Fills the samples strictly between two points by a straight line in
// 16.16 fixed point.
void joinPoints(U8* T, S32 s32From, S32 s32To, S32 s32Scale) {
  const S32 s32Gap = s32To - s32From;
  if (s32Gap <= 0) return;
  const S32 s32Slope = ((static_cast<S32>(T[s32To]) - T[s32From]) * 65536) / s32Gap;
  for (S32 k = 1; k < s32Gap; ++k) {
    S32 v = T[s32From] + ((k * s32Slope) >> 16);
    if (s32Scale != 0) v = std::max<S32>(10, static_cast<S32>(static_cast<float>(v) * 0.58823526f));
    T[s32From + k] = clampU8(v);
  }
}

// Raises the threshold by the average amount by which samples exceed it, so
// that echoes stand out from the background and not merely above it.
void raiseByAverageExcess(U8* T, const U8* D, S32 s32Samples, S32 s32Half, S32 s32Length) {
  if (s32Samples - s32Length <= 0) return;
  U64 u64Abs = 0;
  U64 u64Excess = 0;
  U64 u64Count = 0;
  for (S32 i = 120; i < s32Samples - s32Half; ++i) {
    const S32 d = static_cast<S32>(D[i]) - T[i];
    u64Abs += static_cast<U64>(d < 0 ? -d : d);
    if (d > 0) {
      u64Excess += static_cast<U64>(d);
      ++u64Count;
    }
  }
  S64 s64Raise = 0;
  if (u64Count != 0) {
    s64Raise = static_cast<S64>(u64Excess / u64Count);
  } else if (s32Samples - s32Half - 120 > 0) {
    s64Raise = static_cast<S64>(u64Abs) / (s32Samples - s32Half - 120);
  }
  const U8 u8Raise = static_cast<U8>(s64Raise);
  for (S32 i = 0; i < s32Samples; ++i) T[i] = clampU8(T[i] + u8Raise);
}
}  // namespace

const std::array<U32, 256> g_pu32AntiLogTable = buildPowerTable();
const std::array<U32, 256> PU32_ANTI_LOG_TABLE_AMP = buildAmplitudeTable();

U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* /*pPing*/, U32 /*u32StartSearchMicroSeconds*/,
                         U32 /*u32StopSearchMicroSeconds*/) {
  return 0;
}

void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold) {
  m_bUseEngergyAbvThreshold.store(bEngeryAboveThreshold, std::memory_order_relaxed);
}

BOOLEAN S_DEPTH_bEnergyCriteriaFlag() { return m_bUseEngergyAbvThreshold.load(std::memory_order_relaxed); }

// --- echo search ----------------------------------------------------------------

U32 S_DEPTH_u32IndexOfFeet(const PING_DESCRIPTOR* pPing, float fFeet) {
  const U32 c = g_u32SpeedOfSoundInWater;
  const U32 period = pPing->u32SamplePeriodMicroSeconds;
  if (c == 0 || period == 0) return 0;
  const float fMicros = (pPing->fDepthOffsetFeet + fFeet) * 609600.0f / static_cast<float>(c);
  // A depth above the surface or past the clock's range has no sample.
  U32 u32Micros = 0;
  if (fMicros >= 4294967040.0f) {
    u32Micros = 0xFFFFFFFFu - period / 2;
  } else if (fMicros > 0.0f) {
    u32Micros = static_cast<U32>(fMicros);
  }
  return (u32Micros + period / 2) / period;
}

float S_DEPTH_fMetresOfIndex(const PING_DESCRIPTOR* pPing, U32 u32Index) {
  return static_cast<float>(pPing->u32SamplePeriodMicroSeconds) * static_cast<float>(u32Index) *
         static_cast<float>(g_u32SpeedOfSoundInWater) * 5e-7f;
}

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
  if (f <= 99999) {
    column = 0;
  } else if (f >= 100001 && f <= 249999) {
    column = 1;
  } else if (f >= 250001 && f <= 499999) {
    column = isLongPulseTransducer(pPing->u8Transducer) ? 2 : 3;
  } else {
    return TRUE;
  }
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
  if (u32Crossings > 45) return FALSE;
  return pCandidate->u32StopIndex - pCandidate->u32StartIndex < 3 * u32Crossings ? FALSE : TRUE;
}

U32 S_DEPTH_u32SearchCandidates(const PING_DESCRIPTOR* pPing, U32 u32StartIndex, const U8* pu8Threshold,
                                BOOLEAN bPerSampleThreshold, float fLowerDepthMetres,
                                TARGETCANDIDATE* pCandidates) {
  U32 u32Count = 0;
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
      const double dLimit = 255.0 / (1.0 + 0.0001 * c.u32PeakIndex);
      if (pu8Threshold[c.u32PeakIndex] > dLimit &&
          S_DEPTH_fMetresOfIndex(pPing, c.u32PeakIndex) > fLowerDepthMetres) {
        bKeep = false;
      }
    }
    if (bKeep) S_DEPTH_vAddCandidateToList(pCandidates, &u32Count, &c, S_DEPTH_MAX_CANDIDATES);
    window.restart(pPing, i);
  }
  return u32Count;
}

// --- detection threshold ----------------------------------------------------------

void S_DEPTH_vMemCopyWithStep(U8* pu8Out, const U8* pu8In, S32 s32InLength, S32 s32OutLength, S32 s32Step) {
  S32 s32In = 0;
  for (S32 k = 0; k < s32OutLength; ++k, s32In += s32Step) {
    pu8Out[k] = s32In < s32InLength ? pu8In[s32In] : 0;
  }
}

U8 S_DEPTH_u8GetKthSmallest(U8* u8Array, U32 u32Length, U32 k) {
  if (u32Length == 0) return 0;
  const U32 n = std::min<U32>(u32Length, 0x7FFFFFFF);
  return kthSmallest(u8Array, static_cast<S32>(n), static_cast<S32>(std::min(k, n - 1)));
}

void S_DEPTH_vMedianThresholdDepthDep2018b(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData) {
  U8* T = pu8Threshold;
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES));
  if (N <= 0) return;
  S32 s32Step = 10;
  S32 s32Half = 120;
  S32 s32Length = 250;
  S32 s32Spacing = 20;
  S32 s32Prev = 120;
  S32 s32Next = 140;
  const U8 u8Start = std::max<U8>(10, medianAt(pData, N, 0, 0, 10));
  std::fill(T, T + std::min(N, 122), u8Start);
  U8 u8Last = u8Start;
  while (s32Next < N - s32Half) {
    u8Last = std::max<U8>(10, medianAt(pData, N, s32Next, s32Half, s32Step));
    T[s32Next] = u8Last;
    joinPoints(T, s32Prev, s32Next, 0);
    if (s32Next < N / 2) {
      const S32 P = s32Next;
      if (s32Spacing != 50) s32Spacing = std::min(50, (30 * P - 4200) / 360 + 20);
      if (P <= 500) {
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
  for (S32 i = s32Prev + 1; i < N; ++i) T[i] = u8Last;
  raiseByAverageExcess(T, pData, N, s32Half, s32Length);
  // Towards the surface the threshold ramps down, further when the surface
  // rings at full scale, so that the bottom of shallow water is not lost in
  // the transmit ring-down's threshold.
  const S32 M = std::min(N, 200);
  S32 s32Saturated = 0;
  for (S32 i = 30; i < M; ++i) s32Saturated += pPing->pu8RawSonarData[i] == 255 ? 1 : 0;
  S32 s32Begin;
  if (M > 30 && s32Saturated > 10) {
    s32Begin = T[0] < 31 ? 0 : T[0] - 30;
  } else {
    s32Begin = T[0] < 16 ? 0 : T[0] - 15;
  }
  const S32 s32End = N > 200 ? T[200] : T[N - 1];
  const S32 s32Slope = ((s32End - s32Begin) * 65536) / 200;
  for (S32 i = 0; i < std::min(N, 150); ++i) T[i] = clampU8(s32Begin + ((i * s32Slope) >> 16));
}

void S_DEPTH_vMedianThreshold(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData) {
  U8* T = pu8Threshold;
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, S_DEPTH_MAX_SAMPLES));
  if (N <= 0) return;
  const S32 s32Step = N <= 850 ? 10 : 30;
  const S32 s32Half = 12 * s32Step;
  const S32 s32Length = 25 * s32Step;
  const S32 s32Spacing = 2 * s32Step;
  const S32 s32Scale = pPing->u8Transducer == 8 ? 1 : 0;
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
