// Fish detection.
#include "sonar/s_fishid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>

#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "sonar/s_depth.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/s_tsu.h"

// Rows whose medium and large lie 8 and 16 above the small threshold.
#define FISH_ROWS_8_16(a, b, c, d, e, f, g, h, i, j, k)                                                     \
  {                                                                                                         \
    {a, a + 8, a + 16}, {b, b + 8, b + 16}, {c, c + 8, c + 16}, {d, d + 8, d + 16}, {e, e + 8, e + 16},     \
        {f, f + 8, f + 16}, {g, g + 8, g + 16}, {h, h + 8, h + 16}, {i, i + 8, i + 16}, {j, j + 8, j + 16}, \
    {                                                                                                       \
      k, k + 8, k + 16                                                                                      \
    }                                                                                                       \
  }

// Peaks are byte samples, and the rows run from sensitivity 0 to 10, with thresholds falling as
// sensitivity rises. For example, sensitivity 4 gives the row {50, 58, 66}: a fish needs a peak
// above 50, is medium above 58 and large above 66, and no fish may reach 175.
const FISH_SIZING_TABLE FishThresholdTable50kHzFresh = {
    175, FISH_ROWS_8_16(72, 66, 61, 55, 50, 45, 39, 34, 28, 23, 18)};
const FISH_SIZING_TABLE FishThresholdTable50kHzSalt = {
    208, FISH_ROWS_8_16(120, 109, 99, 89, 79, 69, 58, 48, 38, 28, 18)};
// The rows are written out because their medium thresholds lie 7 or 8 above the small one rather
// than always 8, while the large ones stay 16 above.
const FISH_SIZING_TABLE FishThresholdTable83kHzFresh = {175,
                                                        {{82, 89, 98},
                                                         {77, 84, 93},
                                                         {72, 79, 88},
                                                         {66, 74, 82},
                                                         {61, 69, 77},
                                                         {55, 63, 71},
                                                         {50, 58, 66},
                                                         {45, 53, 61},
                                                         {39, 47, 55},
                                                         {34, 42, 50},
                                                         {28, 36, 44}}};
const FISH_SIZING_TABLE FishThresholdTable83kHzSalt = {
    208, FISH_ROWS_8_16(130, 120, 109, 99, 89, 79, 69, 58, 48, 38, 28)};
const FISH_SIZING_TABLE FishThresholdTable83kHzFreshPSII = {157,
                                                            {{72, 79, 88},
                                                             {66, 74, 82},
                                                             {61, 69, 77},
                                                             {55, 63, 71},
                                                             {50, 58, 66},
                                                             {45, 53, 61},
                                                             {39, 47, 55},
                                                             {34, 42, 50},
                                                             {28, 36, 44},
                                                             {23, 31, 39},
                                                             {18, 26, 34}}};
// Its last row has a small threshold of 7, so its loose minimum peak in extractFish is 3 × 7 / 4 =
// 5.
const FISH_SIZING_TABLE FishThresholdTable83kHzSaltPSII = {
    178, FISH_ROWS_8_16(109, 99, 89, 79, 69, 58, 48, 38, 28, 17, 7)};
// In the 200 kHz fresh tables, medium and large lie 16 and 32 above the small threshold.
const FISH_SIZING_TABLE FishThresholdTable200kHzFresh = {175,
                                                         {{114, 130, 146},
                                                          {110, 126, 142},
                                                          {106, 122, 138},
                                                          {102, 118, 134},
                                                          {98, 114, 130},
                                                          {90, 106, 122},
                                                          {82, 98, 114},
                                                          {74, 90, 106},
                                                          {66, 82, 98},
                                                          {60, 76, 92},
                                                          {56, 72, 88}}};
// The salt 200 kHz rows have uneven steps, so none of them fits FISH_ROWS_8_16.
const FISH_SIZING_TABLE FishThresholdTable200kHzSalt = {208,
                                                        {{180, 192, 204},
                                                         {176, 188, 200},
                                                         {164, 178, 194},
                                                         {152, 170, 188},
                                                         {140, 158, 178},
                                                         {124, 146, 168},
                                                         {108, 132, 156},
                                                         {92, 118, 144},
                                                         {78, 102, 128},
                                                         {66, 88, 110},
                                                         {56, 76, 94}}};
const FISH_SIZING_TABLE FishThresholdTable200kHzFreshPSII = {166,
                                                             {{106, 122, 138},
                                                              {102, 118, 134},
                                                              {98, 114, 130},
                                                              {90, 106, 122},
                                                              {82, 98, 114},
                                                              {74, 90, 106},
                                                              {66, 82, 98},
                                                              {60, 76, 92},
                                                              {56, 72, 88},
                                                              {50, 66, 82},
                                                              {44, 60, 76}}};
const FISH_SIZING_TABLE FishThresholdTable200kHzSaltPSII = {198,
                                                            {{164, 178, 194},
                                                             {152, 170, 188},
                                                             {140, 158, 178},
                                                             {124, 146, 168},
                                                             {108, 132, 156},
                                                             {92, 118, 144},
                                                             {78, 102, 128},
                                                             {66, 88, 110},
                                                             {56, 76, 94},
                                                             {41, 68, 94},
                                                             {28, 55, 83}}};

// Row 0 holds the Clr icons and row 1 the plain ones. For beams 2-4 every entry is null, so
// drawFish draws nothing for their fish.
const ICON* const FishIconsHorizontal[5][3] = {{&SmfishClr_icon, &MedfishClr_icon, &LrgfishClr_icon},
                                               {&Smfish_icon, &Medfish_icon, &Lrgfish_icon},
                                               {nullptr, nullptr, nullptr},
                                               {nullptr, nullptr, nullptr},
                                               {nullptr, nullptr, nullptr}};

namespace {

// The number of stored columns, newest first, in which a new fish looks for its earlier instance.
// The search window widens with each step back.
constexpr U32 LOOK_BACK_COLUMNS = 12;
// A fish this many samples deeper than the one it links to is another
// instance of it drawn lower: the earlier one keeps showing.
constexpr U32 DEEPER_INSTANCE_SAMPLES = 16;
// The transducer whose down beams have their own sizing tables.
constexpr U8 PSII_TRANSDUCER = 11;

// The fish of the ping being scanned (RES_FISHID).
POTENTIAL_FISH_TARGET_LIST ListOfPotentialTargets{};

// Half a foot of echo time in samples of 26 us.
U32 mergeWindowSamples() { return (304800 / g_u32SpeedOfSoundInWater + 13) / 26; }

// Clamps a list's count to the size of its target array, so that every loop over a list stops at 6
// even if the stored count is larger.
U8 usedTargets(const FISH_TARGET_LIST* pList) {
  return std::min<U8>(pList->u8NumberOfTargets, S_FISHID_MAX_TARGETS);
}

// Beam 0 uses the 50 kHz tables only at exactly 50,000 Hz, whatever the transducer; any other
// frequency gets the 83 kHz tables. Beam 1 ignores the frequency. For both beams, transducer 11
// picks the PSII variant, and water other than fresh picks salt.
const FISH_SIZING_TABLE* sizingTable(BEAM beam, U32 u32FrequencyHertz, WATER_TYPE eWater, U8 u8Transducer) {
  const bool bFresh = eWater == WATER_FRESH;
  const bool bPsii = u8Transducer == PSII_TRANSDUCER;
  if (beam == 0) {
    if (u32FrequencyHertz == 50000)
      return bFresh ? &FishThresholdTable50kHzFresh : &FishThresholdTable50kHzSalt;
    if (bPsii) return bFresh ? &FishThresholdTable83kHzFreshPSII : &FishThresholdTable83kHzSaltPSII;
    return bFresh ? &FishThresholdTable83kHzFresh : &FishThresholdTable83kHzSalt;
  }
  if (beam == 1) {
    if (bPsii) return bFresh ? &FishThresholdTable200kHzFreshPSII : &FishThresholdTable200kHzSaltPSII;
    return bFresh ? &FishThresholdTable200kHzFresh : &FishThresholdTable200kHzSalt;
  }
  return nullptr;
}

// Tests D[e-7] to D[e], so e must be at least 7. The start loop guarantees this through S + 7, and
// the end loop through E > 7.
bool eightZerosEndingAt(const U8* D, U32 e) {
  for (U32 k = e - 7; k <= e; ++k) {
    if (D[k] != 0) return false;
  }
  return true;
}

// The potential fish of one ping into ListOfPotentialTargets: echoes that
// rise steeply out of the water column with their maximum in their middle,
// between the loose limits of peak and length.
// The transducer and its low frequency are read before RES_FISHID is taken:
// they come from the settings database.
void extractFish(const PING_DESCRIPTOR* pPing, WATER_TYPE eWater, U8 u8Sensitivity, U32 u32LimitUs,
                 U8 u8Transducer, U32 u32LowFrequencyHertz) {
  // The list is emptied before any early return, so a ping that cannot be scanned leaves no fish
  // from an earlier ping.
  POTENTIAL_FISH_TARGET_LIST& out = ListOfPotentialTargets;
  out.u8NumberOfTargets = 0;
  out.bSimulatedFishList = FALSE;
  // A beam without tables (the pipeline passes none) yields no fish.
  const FISH_SIZING_TABLE* pTable =
      sizingTable(pPing->Beam, pPing->u32TransmitFrequencyHertz, eWater, u8Transducer);
  // T turns sample counts into microseconds. A zero period makes the scan return with no fish.
  const U32 T = pPing->u32SamplePeriodMicroSeconds;
  const U8* D = pPing->pu8TvgdData;
  const U32 n = std::min(pPing->u32NumberOfSamples, T_N_PING_MAX_SAMPLES);
  // Fewer than 8 samples can never hold the run of eight zeros that the walk needs.
  if (pTable == nullptr || T == 0 || D == nullptr || n < 8) return;
  // A sensitivity above 10 uses row 10. For example, 15 gives row 10.
  const FISH_SIZE_THRESHOLD& row = pTable->Table[std::min<U8>(u8Sensitivity, 10)];

  // Pulse length and the echo lengths it allows, in microseconds.
  double dPulseUs = 5.0 * pPing->u8TransmitCycles;
  if (pPing->Beam == 0) {
    const U32 u32Lf = u32LowFrequencyHertz;
    // Beam 0 divides the cycles by its low frequency in integer microseconds, truncating. For
    // example, 20 cycles at 50,000 Hz give 20 × 1,000,000 / 50,000 = 400 us. An unknown (zero)
    // frequency gives a pulse of 0.
    dPulseUs = u32Lf != 0 ? static_cast<double>(pPing->u8TransmitCycles * 1000000u / u32Lf) : 0.0;
  }
  // The shortest echo is one sample period less one plus 1.5 pulses. For example, T = 26 and a 400
  // us pulse give 25 + 600 = 625 us.
  const U32 u32MinElongation = static_cast<U32>(T - 1 + 1.5 * dPulseUs);
  // Ten pulses, rounded up to a whole number of sample periods. For example, 4,000 us with T = 26
  // gives 26 × (4,025 / 26) = 26 × 154 = 4,004 us.
  const U32 u32MaxElongation = T * ((T - 1 + static_cast<U32>(10.0 * dPulseUs)) / T);
  // The loose limits let an echo into the candidate list. The strict ones stored in f.criteria are
  // applied later, by meetsStrictCriteria. For example, a small threshold of 50 gives a loose
  // minimum of 37.
  const U8 u8LooseMinPeak = static_cast<U8>(3 * row.u8Small / 4);
  // For example, a maximum peak of 175 allows 218, while 208 would allow 260 and is capped at 255.
  const U32 u32LooseMaxPeak = std::min<U32>(pTable->u8MaxPeak * 5u / 4u, 255);
  // For example, 625 us becomes 468 and 4,004 us becomes 5,005 (5 / 4).
  const U32 u32LooseMinElongation = 3 * u32MinElongation / 4;
  const U32 u32LooseMaxElongation = 5 * u32MaxElongation / 4;

  // The walk ends at the bottom, never past the ping's own samples (the
  // best depth may come from another beam's deeper ping).
  U32 E = std::min<U32>((u32LimitUs + T / 2) / T, n - 1);
  // It starts once the transmit ring-down has ended in eight zeros.
  U32 S = 0;
  while (S + 7 < E && !eightZerosEndingAt(D, S + 7)) ++S;
  // No run of eight zeros ends before the bottom, so the whole column counts as ring-down or
  // bottom, and no fish are found.
  if (S + 7 >= E) return;
  // The bottom echo and whatever joins it above are left out.
  while (E > 7 && !eightZerosEndingAt(D, E)) --E;

  std::array<TARGETCANDIDATE, S_FISHID_MAX_POTENTIAL_TARGETS> candidates{};
  U32 u32Candidates = 0;
  // Starting at 0 forces a slope lookup at the first sample S.
  U32 u32NextChange = 0;
  U8 m = 0;
  U32 i = S;
  while (i < E) {
    // The minimum slope is looked up again once i reaches u32NextChange, which the call receives
    // by pointer.
    if (i >= u32NextChange)
      m = S_DEPTH_u8GetMinimumSlopeValue(&u32NextChange, i, FishSlopeTestValues.data(), T);
    // An echo starts only where the next sample rises by more than the slope m. D[i] + m is
    // computed in int, so it cannot wrap. D[i + 1] at i = E - 1 is still inside the ping, because
    // E is at most n - 1.
    if (D[i + 1] <= D[i] + m) {
      ++i;
      continue;
    }
    // The echo runs from a, its first risen sample, while later samples stay at or above that
    // first value. The peak is the first occurrence of the echo's maximum.
    const U32 a = i + 1;
    const U8 u8Floor = D[a];
    U8 u8Peak = u8Floor;
    U32 p = a;
    U32 j = a + 1;
    while (j < E && D[j] >= u8Floor) {
      if (D[j] > u8Peak) {
        u8Peak = D[j];
        p = j;
      }
      ++j;
    }
    // An echo still running at E touches the bottom region, and nothing past it is scanned.
    if (j >= E) break;  // joins the bottom: not a fish
    // j starts at a + 1, so w is at least 1 and the division below cannot be by zero.
    const U32 w = j - a;
    const U32 u32Elongation = w * T;
    // The peak's position in tenths of the echo, rounded. For example, a = 100, p = 104 and j =
    // 110 give w = 10 and (40 + 5) / 10 = 4, which counts as the middle. Only positions 4 to 6
    // qualify.
    const U32 u32Position = ((p - a) * 10 + 5) / w;
    // The maximum must lie in the middle of the echo.
    const U8 u8Counted = u32Position >= 4 && u32Position <= 6 ? u8Peak : 0;
    // The peak bounds are strict, and the elongation bounds are inclusive.
    if (u8Counted > u8LooseMinPeak && u8Counted < u32LooseMaxPeak && u32Elongation >= u32LooseMinElongation &&
        u32Elongation <= u32LooseMaxElongation) {
      TARGETCANDIDATE cand{};
      cand.u32StartIndex = a;
      cand.u32StopIndex = j - 1;
      cand.u32PeakIndex = p;
      cand.u8TVGPeak = u8Counted;
      cand.u8RawPeak = u8Counted;
      cand.u32ElongationMicroSeconds = u32Elongation;
      // Equal energies: each newcomer goes first, the oldest falls out.
      S_DEPTH_vAddCandidateToList(candidates.data(), &u32Candidates, &cand, S_FISHID_MAX_POTENTIAL_TARGETS);
    }
    // The walk resumes at the first sample below the floor, so two echoes never share samples.
    i = j;
  }

  for (U32 k = 0; k < u32Candidates; ++k) {
    const TARGETCANDIDATE& cand = candidates[k];
    FISH_TARGET& f = out.target[k];
    f = FISH_TARGET{};
    // A fish's depth is the sample index of its peak, not the start of its echo.
    f.u32DepthInSamples = cand.u32PeakIndex;
    const U8 u8Peak = cand.u8TVGPeak;
    // For example, with the row {50, 58, 66}, a peak of 60 is above 58 but not above 66, so it is
    // medium (1). A peak of exactly 58 stays small (0).
    f.u8Size = u8Peak > row.u8Large ? 2 : u8Peak > row.u8Medium ? 1 : 0;
    f.u8Peak = u8Peak;
    f.beam = pPing->Beam;
    f.bIgnoreThisFish = FALSE;
    f.bIdPlusThisFish = TRUE;
    // The strict limits are stored with the fish, so that S_FISHID_vAddFishTargetListToHistory can
    // test a fish that finds no earlier instance.
    f.criteria = FISH_CRITERIA{row.u8Small,      pTable->u8MaxPeak, FALSE,
                               u32MinElongation, u32MaxElongation,  cand.u32ElongationMicroSeconds};
    f.pPreviousInstance = nullptr;
  }
  // u32Candidates never exceeds S_FISHID_MAX_POTENTIAL_TARGETS (12), so the cast keeps every
  // value.
  out.u8NumberOfTargets = static_cast<U8>(u32Candidates);
}

// The peak must lie strictly between the small threshold and the table's maximum, and the
// elongation inclusively between the unloosened limits. For example, a peak of 45 with a small
// threshold of 50 passes the loose test (above 37) but fails here.
bool meetsStrictCriteria(const FISH_TARGET& f) {
  const FISH_CRITERIA& c = f.criteria;
  return f.u8Peak > c.u8MinPeakAmplitude && f.u8Peak < c.u8MaxPeakAmplitude &&
         c.u32ElongationUs >= c.u32MinElongationUs && c.u32ElongationUs <= c.u32MaxElongationUs;
}

// The first modulo keeps an out-of-range stored index inside the ring. For example, 819 wraps to
// 0.
U16 nextColumn(const FISH_TARGET_HISTORY* pHistory) {
  return static_cast<U16>((pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS + 1) %
                          S_FISHID_HISTORY_COLUMNS);
}

}  // namespace

void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* pReturn,
                           WATER_TYPE eWaterType, U8 u8FishSensitivity) {
  if (pFishTargetList == nullptr) {
    return;
  }
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  const U32 u32LowFrequencyHertz = S_TRANSDUCER_u32LFBeamFrequencyHertz();
  const L_MUTEX_Guard guard(RES_FISHID);
  // The caller's list is cleared under the lock, so a null ping still leaves it empty and not
  // simulated.
  pFishTargetList->u8NumberOfTargets = 0;
  pFishTargetList->bSimulatedFishList = FALSE;
  if (pReturn == nullptr) {
    return;
  }
  // A speed of 0 is raised to 1, so the divisions below cannot be by zero.
  const double c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  // A non-finite or negative depth becomes 0. That gives a limit of 0 and so an end index of 0,
  // and extractFish returns with no fish.
  double d = std::isfinite(pReturn->fDepthMetres) ? std::max(0.0f, pReturn->fDepthMetres) : 0.0;
  if (eWaterType != WATER_FRESH && pReturn->Beam == 0 && d >= 30.0) {
    // In deep salt water the wide beam looks for fish only down to 80 % of
    // the depth.
    d = std::max(0.8 * d, 30.0);
  }
  // Two-way travel time to depth d in microseconds, at a speed in metres per second, clamped to
  // the U32 range. For example, 10 m at 1,500 m/s gives 13,333 us.
  const U32 u32LimitUs = static_cast<U32>(std::min(2000000.0 * d / c, 4294967295.0));
  extractFish(pReturn, eWaterType, u8FishSensitivity, u32LimitUs, u8Transducer, u32LowFrequencyHertz);
  POTENTIAL_FISH_TARGET_LIST& all = ListOfPotentialTargets;
  // The sort is stable, so fish of equal peak keep the order in which extractFish stored them.
  std::stable_sort(all.target, all.target + all.u8NumberOfTargets,
                   [](const FISH_TARGET& a, const FISH_TARGET& b) { return a.u8Peak > b.u8Peak; });
  const U8 u8Kept = std::min<U8>(all.u8NumberOfTargets, S_FISHID_MAX_TARGETS);
  std::copy(all.target, all.target + u8Kept, pFishTargetList->target);
  pFishTargetList->u8NumberOfTargets = u8Kept;
}

void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish) {
  if (pExistingFish == nullptr || pNewFish == nullptr) {
    return;
  }
  const L_MUTEX_Guard guard(RES_FISHID);
  const U32 u32Window = mergeWindowSamples();
  // The existing count is clamped first, so appends below start at a valid index.
  pExistingFish->u8NumberOfTargets = usedTargets(pExistingFish);
  const U8 u8New = usedTargets(pNewFish);
  for (U8 n = 0; n < u8New; ++n) {
    const FISH_TARGET& fresh = pNewFish->target[n];
    bool bAbsorbed = false;
    // An ignored new fish is never absorbed. It is appended while there is room.
    if (!fresh.bIgnoreThisFish) {
      for (U8 e = 0; e < pExistingFish->u8NumberOfTargets && !bAbsorbed; ++e) {
        FISH_TARGET& known = pExistingFish->target[e];
        // The absolute distance in samples, computed without unsigned wrap-around.
        const U32 u32Apart = known.u32DepthInSamples > fresh.u32DepthInSamples
                                 ? known.u32DepthInSamples - fresh.u32DepthInSamples
                                 : fresh.u32DepthInSamples - known.u32DepthInSamples;
        // The first match absorbs the new fish, and later existing fish are not tried. For
        // example, at 1,500 m/s the window is (203 + 13) / 26 = 8 samples.
        if (!known.bIgnoreThisFish && u32Apart < u32Window) {
          known.u8Size = std::max(known.u8Size, fresh.u8Size);
          known.beam = std::max(known.beam, fresh.beam);
          bAbsorbed = true;
        }
      }
    }
    // When the list is full, a new fish that was not absorbed is dropped.
    if (!bAbsorbed && pExistingFish->u8NumberOfTargets < S_FISHID_MAX_TARGETS) {
      pExistingFish->target[pExistingFish->u8NumberOfTargets++] = fresh;
    }
  }
  // The simulated flag is only ever set here, never cleared. Once any merged list was simulated,
  // the result stays simulated.
  if (pNewFish->bSimulatedFishList) {
    pExistingFish->bSimulatedFishList = TRUE;
  }
}

void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource) {
  // Copying a list onto itself is skipped. Targets, including their pPreviousInstance pointers,
  // are copied as they stand.
  if (pDestination == nullptr || pSource == nullptr || pDestination == pSource) {
    return;
  }
  const U8 u8Count = usedTargets(pSource);
  pDestination->u8NumberOfTargets = u8Count;
  pDestination->bSimulatedFishList = pSource->bSimulatedFishList;
  std::copy(pSource->target, pSource->target + u8Count, pDestination->target);
}

void S_FISHID_vInitialiseHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  // Only the counts and flags are reset. The old targets remain, but no loop reads past a zero
  // count.
  pHistory->u16IndexToMostRecentTargets = 0;
  for (FISH_TARGET_LIST& column : pHistory->Items) {
    column.u8NumberOfTargets = 0;
    column.bSimulatedFishList = FALSE;
  }
}

void S_FISHID_vAddFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory, FISH_TARGET_LIST* pList) {
  if (pHistory == nullptr || pList == nullptr) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  const U16 u16Newest = pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS;
  // The new column is the one after the newest. u16Newest still names the previous column during
  // linking, because the index moves only at the end.
  const U16 u16Next = nextColumn(pHistory);
  // Linked in place in the new column, so that links point into the history.
  FISH_TARGET_LIST& column = pHistory->Items[u16Next];
  S_FISHID_vCopyFishTargetList(&column, pList);
  // Simulated lists are stored as they are, without linking and without the strict test.
  if (!column.bSimulatedFishList) {
    const U32 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
    // h is half a foot and w a foot and a half, both in samples of 26 us. For example, at 1,500
    // m/s, h = (203 + 13) / 26 = 8 and w = (609 + 13) / 26 = 23.
    const U32 h = (304800 / c + 13) / 26;
    const U32 w = (914400 / c + 13) / 26;
    for (U32 step = 1; step <= LOOK_BACK_COLUMNS; ++step) {
      FISH_TARGET_LIST& stored =
          pHistory->Items[(u16Newest + S_FISHID_HISTORY_COLUMNS - (step - 1)) % S_FISHID_HISTORY_COLUMNS];
      // For example, with h = 8 and w = 23, the windows are 8, 16, then 23 from step 3 on. An
      // earlier column may lie further away.
      const U32 u32Window = std::min(step * h, w);
      for (U8 n = 0; n < column.u8NumberOfTargets; ++n) {
        FISH_TARGET& fresh = column.target[n];
        // Once a column has given a link, older columns are not searched for this fish.
        if (fresh.pPreviousInstance != nullptr || fresh.bIgnoreThisFish) continue;
        for (U8 k = 0; k < usedTargets(&stored); ++k) {
          FISH_TARGET& old = stored.target[k];
          // A fish removed by the strict test never serves as an earlier instance.
          if (old.criteria.bRemovedFish) continue;
          const U32 u32Apart = old.u32DepthInSamples > fresh.u32DepthInSamples
                                   ? old.u32DepthInSamples - fresh.u32DepthInSamples
                                   : fresh.u32DepthInSamples - old.u32DepthInSamples;
          if (u32Apart >= u32Window) continue;
          // An ignored old fish links only a new fish strictly deeper than it.
          if (old.bIgnoreThisFish && old.u32DepthInSamples >= fresh.u32DepthInSamples) continue;
          fresh.pPreviousInstance = &old;
          // A link to a beam-1 fish gives the new fish beam 1 and so beam 1's icon.
          if (old.beam == 1) fresh.beam = 1;
          // An ignored old fish means its chain is already shown elsewhere, so the new one stays
          // hidden too.
          if (old.bIgnoreThisFish) {
            fresh.bIgnoreThisFish = TRUE;
          } else if (fresh.u32DepthInSamples > old.u32DepthInSamples + DEEPER_INSTANCE_SAMPLES) {
            fresh.bIgnoreThisFish = TRUE;
            old.u8Size = std::max(old.u8Size, fresh.u8Size);
          } else {
            old.bIgnoreThisFish = TRUE;
            fresh.u8Size = std::max(fresh.u8Size, old.u8Size);
          }
        }
      }
    }
    // An isolated echo must meet the strict criteria of its ping.
    for (U8 n = 0; n < column.u8NumberOfTargets; ++n) {
      FISH_TARGET& fresh = column.target[n];
      // A fish without a link that passes the strict test stays visible, and unlinked, so the
      // alarm sees it as new.
      if (fresh.pPreviousInstance != nullptr || fresh.bIgnoreThisFish || meetsStrictCriteria(fresh)) continue;
      fresh.bIgnoreThisFish = TRUE;
      fresh.criteria.bRemovedFish = TRUE;
      // Pointing to itself gives the removed fish a previous instance, so no later pass treats it
      // as unlinked.
      fresh.pPreviousInstance = &fresh;
    }
  }
  // The index is advanced only after the column is fully linked, so readers see the new column
  // complete.
  pHistory->u16IndexToMostRecentTargets = u16Next;
}

void S_FISHID_vDuplicateFishTargetListInHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  FISH_TARGET_LIST& newest =
      pHistory->Items[pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS];
  const U16 u16Next = nextColumn(pHistory);
  FISH_TARGET_LIST& copy = pHistory->Items[u16Next];
  // The copy is made before the originals are marked, so each copy keeps the ignore flag its
  // original had.
  S_FISHID_vCopyFishTargetList(&copy, &newest);
  for (U8 k = 0; k < copy.u8NumberOfTargets; ++k) {
    // Each copy links to its original and so never counts as a new fish for the alarm.
    copy.target[k].pPreviousInstance = &newest.target[k];
    newest.target[k].bIgnoreThisFish = TRUE;
  }
  pHistory->u16IndexToMostRecentTargets = u16Next;
}

void S_FISHID_vAddEmptyFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  const U16 u16Next = nextColumn(pHistory);
  // Only the count and the flag are reset. The old targets in that column stay unread.
  pHistory->Items[u16Next].u8NumberOfTargets = 0;
  pHistory->Items[u16Next].bSimulatedFishList = FALSE;
  pHistory->u16IndexToMostRecentTargets = u16Next;
}

void S_FISHID_vCheckAlarm(const FISH_TARGET_HISTORY* pHistory, FISH_SIZE_ALARM FishAlarmSize) {
  if (pHistory == nullptr || FishAlarmSize == FISH_SIZE_ALARM_OFF) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  const FISH_TARGET_LIST& newest =
      pHistory->Items[pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS];
  // Which sizes occur among the new fish. Sizes above 2 count as large.
  bool abNew[3] = {false, false, false};
  for (U8 k = 0; k < usedTargets(&newest); ++k) {
    const FISH_TARGET& f = newest.target[k];
    // Only shown fish without a previous instance, that is, fish first seen in this column, can
    // sound the alarm.
    if (!f.bIgnoreThisFish && f.pPreviousInstance == nullptr) abNew[std::min<U8>(f.u8Size, 2)] = true;
  }
  // A large new fish always signals, for any setting other than off. Medium signals unless only
  // large is asked for, and small signals only for SML. For example, ML with only a new small fish
  // signals nothing.
  if (abNew[2]) {
    L_SEMA_Signal(SEMA_FISH_ALARM_LARGE);
  } else if (FishAlarmSize != FISH_SIZE_ALARM_L && abNew[1]) {
    L_SEMA_Signal(SEMA_FISH_ALARM_MEDIUM);
  } else if (FishAlarmSize == FISH_SIZE_ALARM_SML && abNew[0]) {
    L_SEMA_Signal(SEMA_FISH_ALARM_SMALL);
  }
}

// --- drawing ----------------------------------------------------------------------------

namespace {

// The depth number's box: this colour, this translucency.
constexpr COLOR NUMBER_BOX_COLOUR = 0x3A08;
// The translucency passed to G_BOX_vDrawFilledAlpha for the number box.
constexpr U8 NUMBER_BOX_ALPHA = 0x33;

// A Unicode language uses arialuni at size 14, and any other language myriad_pro at size 14.
const FONT_DEF* numberFont() {
  return U_WSTRING_bIsUnicodeLanguage() == TRUE ? arialuni_size14_font_def_ptr
                                                : myriad_pro_size14_font_def_ptr;
}

// Metres of a sample index at 26 us in the display unit.
double depthInUnits(double dSamples, UNIT_TYPE eUnits) {
  // The echo's two-way time, halved. For example, 385 samples at 1,500 m/s give 385 × 26 × 1,500 /
  // 2,000,000 = 7.51 m.
  const double dMetres = dSamples * 26.0 * static_cast<double>(g_u32SpeedOfSoundInWater) / 2000000.0;
  return dConvertFromInternal(dMetres, D_DEPTH, eUnits);
}

// One fish: its icon centred on (x, y), its number above it on a
// translucent box when asked for.
void drawFish(BITMAP* pBmp, const FISH_TARGET& f, PIXEL x, PIXEL y, double dNumber, bool bNumber,
              COLOR NumberColor) {
  // A beam of 5 or more, or a beam without an icon, draws nothing, and neither does its number.
  const ICON* pIcon = f.beam < 5 ? FishIconsHorizontal[f.beam][std::min<U8>(f.u8Size, 2)] : nullptr;
  if (pIcon == nullptr) return;
  // Half the icon's width and height back from the centre gives the corner that G_ICON_vPut takes.
  const POINT lowerLeft{x - pIcon->nWidth / 2, y - pIcon->nHeight / 2};
  G_ICON_vPut(pBmp, pIcon, &lowerLeft);
  if (!bNumber) return;
  char acText[32];
  // Clamping keeps the printed number short for the 32-byte buffer, and a non-finite value shows
  // as 0.
  const double dShown = std::isfinite(dNumber) ? std::clamp(dNumber, -99999.0, 99999.0) : 0.0;
  // The cut at 9.95 matches where "%.1f" would print 10.0. For example, 9.96 shows as "10" and
  // 9.94 as "9.9".
  std::snprintf(acText, sizeof acText, dShown < 9.95 ? "%.1f" : "%.0f", dShown);
  // Sized at twice the ASCII buffer to hold the converted text.
  char acWide[2 * sizeof acText];
  U_WSTRING_vAscii2Unicode(acWide, acText, sizeof acText, FALSE);
  const FONT_DEF* pFont = numberFont();
  const auto* pu8Text = reinterpret_cast<const U8*>(acWide);
  const U32 u32TextWidth = G_STRING_u32GetWidth(pFont, pu8Text);
  const U32 u32Ascender = G_FONTS_u32GetAscenderHeight(pFont);
  const U32 u32BoxWidth = u32TextWidth + 5;
  // The box height is 23 rows less the font's ascender, but at least 1 row.
  const U32 u32BoxHeight = u32Ascender < 23 ? 23 - u32Ascender : 1;
  const PIXEL iconTop = lowerLeft.y + pIcon->nHeight - 1;
  // With y upwards, the box begins on the row just above the icon's top row and is centred on the
  // icon's column.
  const POINT box{x - static_cast<PIXEL>(u32BoxWidth / 2), iconTop + 1};
  G_BOX_vDrawFilledAlpha(pBmp, NUMBER_BOX_COLOUR, &box, u32BoxWidth, u32BoxHeight, NUMBER_BOX_ALPHA);
  // The text sits 3 pixels in from the box's left and bottom edges.
  POINT text{box.x + 3, box.y + 3};
  G_STRING_vPut(pBmp, NumberColor, &text, pFont, pu8Text);
}

}  // namespace

void S_FISHID_vDrawStandardFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pHistory, PIXEL OldestColumn,
                                       PIXEL NewestColumn, PIXEL BottomPixel, PIXEL TopPixel,
                                       U32 u32UpperSamples, U32 u32LowerSamples, UNIT_TYPE DepthUnits,
                                       COLOR NumberColor, BOOLEAN bSlanted) {
  // Empty or reversed column, row or sample ranges draw nothing. u32LowerSamples > u32UpperSamples
  // keeps the range divisor above 0.
  if (pBmp == nullptr || pHistory == nullptr || NewestColumn < OldestColumn || TopPixel < BottomPixel ||
      u32LowerSamples <= u32UpperSamples) {
    return;
  }
  const S32 s32Columns = NewestColumn - OldestColumn + 1;
  // Drawn on a copy clipped to the window, so that icons and numbers near
  // its edges are cut there.
  BITMAP clipped = *pBmp;
  clipped.s32ClipLeft = std::max(pBmp->s32ClipLeft, OldestColumn);
  clipped.s32ClipRight = std::min(pBmp->s32ClipRight, NewestColumn);
  clipped.s32ClipTop = std::min(pBmp->s32ClipTop, TopPixel);
  // Slanted columns sink one row per column, so the clip's bottom is lowered by the column count.
  clipped.s32ClipBottom = std::max(pBmp->s32ClipBottom, bSlanted ? BottomPixel - s32Columns : BottomPixel);
  // When the window lies wholly outside the bitmap's clip, nothing is drawn and the lock is not
  // taken.
  if (clipped.s32ClipLeft > clipped.s32ClipRight || clipped.s32ClipBottom > clipped.s32ClipTop) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  const S64 s64Range = static_cast<S64>(u32LowerSamples) - u32UpperSamples;
  // Draws at most as many columns as the history holds, and s = 0 is the newest column.
  for (S32 s = 0; s < std::min<S32>(s32Columns, S_FISHID_HISTORY_COLUMNS); ++s) {
    const FISH_TARGET_LIST& column =
        pHistory->Items[(pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS +
                         S_FISHID_HISTORY_COLUMNS - static_cast<U32>(s)) %
                        S_FISHID_HISTORY_COLUMNS];
    const PIXEL x = NewestColumn - s;
    const PIXEL top = bSlanted ? TopPixel - s : TopPixel;
    const PIXEL bottom = bSlanted ? BottomPixel - s : BottomPixel;
    for (U8 k = 0; k < usedTargets(&column); ++k) {
      const FISH_TARGET& f = column.target[k];
      // Fish exactly at either sample bound are not drawn.
      if (f.bIgnoreThisFish || f.u32DepthInSamples <= u32UpperSamples ||
          f.u32DepthInSamples >= u32LowerSamples) {
        continue;
      }
      // Maps the sample range linearly onto the rows, deeper being lower. For example, with upper
      // 0, lower 400, top 299 and bottom 100, depth 200 gives 300 - 200 × 200 / 400 = 200, passed
      // as centre 201.
      const S64 s64Y =
          top + 1 - (static_cast<S64>(f.u32DepthInSamples) - u32UpperSamples) * (top - bottom + 1) / s64Range;
      drawFish(&clipped, f, x, static_cast<PIXEL>(s64Y) + 1, depthInUnits(f.u32DepthInSamples, DepthUnits),
               f.bIdPlusThisFish != FALSE, NumberColor);
    }
  }
}

void S_FISHID_vDrawBottomLockFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pHistory,
                                         const FULL_SCREEN_TSU* pTSUStore, PIXEL LeftHandEdgePixel,
                                         PIXEL RightHandEdgePixel, U32 u32DisplayHeight, U32 u32UpperSamples,
                                         U32 u32LowerSamples, UNIT_TYPE DepthUnits, COLOR NumberColor) {
  // A span of zero samples would divide by zero below. The sum is taken in 64 bits, so it cannot
  // wrap.
  if (pBmp == nullptr || pHistory == nullptr || pTSUStore == nullptr ||
      RightHandEdgePixel < LeftHandEdgePixel || u32UpperSamples + static_cast<U64>(u32LowerSamples) == 0) {
    return;
  }
  // The screen holds 480 rows. The window fills rows 479 down to 480 - u32Height.
  const U32 u32Height = std::min<U32>(u32DisplayHeight, 480);
  BITMAP clipped = *pBmp;
  clipped.s32ClipLeft = std::max(pBmp->s32ClipLeft, LeftHandEdgePixel);
  clipped.s32ClipRight = std::min(pBmp->s32ClipRight, RightHandEdgePixel);
  clipped.s32ClipTop = std::min<PIXEL>(pBmp->s32ClipTop, 479);
  clipped.s32ClipBottom = std::max<PIXEL>(pBmp->s32ClipBottom, static_cast<PIXEL>(480 - u32Height));
  if (clipped.s32ClipLeft > clipped.s32ClipRight || clipped.s32ClipBottom > clipped.s32ClipTop) return;
  const L_MUTEX_Guard guard(RES_FISHID);
  const U64 u64Span = static_cast<U64>(u32UpperSamples) + u32LowerSamples;
  const S32 s32Columns = RightHandEdgePixel - LeftHandEdgePixel + 1;
  for (S32 s = 0; s < std::min<S32>(s32Columns, S_FISHID_HISTORY_COLUMNS); ++s) {
    const FISH_TARGET_LIST& column =
        pHistory->Items[(pHistory->u16IndexToMostRecentTargets % S_FISHID_HISTORY_COLUMNS +
                         S_FISHID_HISTORY_COLUMNS - static_cast<U32>(s)) %
                        S_FISHID_HISTORY_COLUMNS];
    // s = 0 pairs with the stored column just before u32NextFreeColumn. The 2 ×
    // S_TSU_FULL_SCREEN_COLUMNS term keeps the unsigned sum from going below zero for s up to
    // twice the store's width less one.
    const U32 u32Store = (pTSUStore->u32NextFreeColumn % S_TSU_FULL_SCREEN_COLUMNS +
                          2 * S_TSU_FULL_SCREEN_COLUMNS - 1 - static_cast<U32>(s)) %
                         S_TSU_FULL_SCREEN_COLUMNS;
    const S64 b = pTSUStore->aTsuStore[u32Store].u32SmoothedDepthInSamples;
    const PIXEL x = RightHandEdgePixel - s;
    for (U8 k = 0; k < usedTargets(&column); ++k) {
      const FISH_TARGET& f = column.target[k];
      const S64 d = f.u32DepthInSamples;
      // Only fish strictly between u32UpperSamples above and u32LowerSamples below the smoothed
      // bottom are drawn. The arithmetic is S64, so b - u32UpperSamples may be negative.
      if (f.bIgnoreThisFish || d <= b - u32UpperSamples || d >= b + u32LowerSamples) continue;
      const S64 s64Y =
          480 - static_cast<S64>(u32Height) * (d + u32UpperSamples - b) / static_cast<S64>(u64Span);
      // b - d is positive for a fish above the bottom.
      drawFish(&clipped, f, x, static_cast<PIXEL>(s64Y), depthInUnits(static_cast<double>(b - d), DepthUnits),
               f.bIdPlusThisFish != FALSE, NumberColor);
    }
  }
}
