// Sample filters of one ping.
#include "sonar/s_filter.h"

#include <algorithm>
#include <array>

#include "sonar/t_n_ping.h"

namespace {

// One average row per beam; any beam index of 5 or more is rejected.
constexpr U32 BEAMS = 5;

// Persists from ping to ping, and each beam's row is updated only by that beam's pings.
std::array<std::array<U8, T_N_PING_MAX_SAMPLES>, BEAMS> s_u8ExponentialAverageData{};

U32 clampCount(U32 u32Count) { return std::min(u32Count, T_N_PING_MAX_SAMPLES); }

// The 2-of-2 rule: an echo that rises by a quarter or more shows at the
// previous level until it repeats.
U8 twoOfTwo(U8 u8New, U8 u8Previous, BOOLEAN bMinFilter) {
  // Min mode: the lower of the two pings shows, so an echo appears only at the level both pings
  // reached.
  if (bMinFilter) {
    return std::min(u8New, u8Previous);
  }
  // Limit is previous × 5 / 4: with previous 100 the limit is 125, so 124 passes and 125 shows as
  // 100. With previous 0 the limit is 0, so the output is 0 whatever arrives.
  const U32 u32Limit = (static_cast<U32>(u8Previous) * 5) >> 2;
  return u8New < u32Limit ? u8New : u8Previous;
}

}  // namespace

// Clears every beam's running average, so the next pings build up again from 0.
void S_FILTER_vInitExponentialAverageData() {
  for (auto& average : s_u8ExponentialAverageData) {
    average.fill(0);
  }
}

void S_FILTER_vGetExponentialAverageData(U32 u32NumberOfSamples, BEAM Beam, const U8* pu8RawSonarData,
                                         U8* pu8DecayedAverageData, U8 u8AveragingFactor) {
  // A factor of 0 or 1 returns without writing the output buffer.
  if (pu8RawSonarData == nullptr || pu8DecayedAverageData == nullptr || u8AveragingFactor <= 1 ||
      u32NumberOfSamples == 0 || Beam >= BEAMS) {
    return;
  }
  const U32 f = u8AveragingFactor;
  U8* pAverage = s_u8ExponentialAverageData[Beam].data();
  const U32 n = clampCount(u32NumberOfSamples);
  for (U32 i = 0; i < n; ++i) {
    // One truncation of the whole sum: two (average and raw part each) would
    // let a steady echo of 200 settle at 196 instead of 198.
    const U32 u32Average = (pAverage[i] * (f - 1) + pu8RawSonarData[i]) / f;
    // Example with f = 4: average 100 and raw 200 give (300 + 200) / 4 = 125.
    pAverage[i] = static_cast<U8>(u32Average);
    pu8DecayedAverageData[i] = pAverage[i];
  }
}

void S_FILTER_v2of2Filter(U32 u32NumberOfSamples, const U8* pu8Input, U8* pu8PrevInput, U8* pu8Output,
                          BOOLEAN bMinFilter) {
  if (pu8Input == nullptr || pu8PrevInput == nullptr || pu8Output == nullptr) {
    return;
  }
  const U32 n = clampCount(u32NumberOfSamples);
  for (U32 i = 0; i < n; ++i) {
    const U8 u8New = pu8Input[i];
    pu8Output[i] = twoOfTwo(u8New, pu8PrevInput[i], bMinFilter);
    // The previous row takes the raw input, not the filtered output, so the next ping is compared
    // against what actually arrived.
    pu8PrevInput[i] = u8New;
  }
}

void S_FILTER_vNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8NoiseIn, const U8* pu8FilterIn,
                            U8* pu8FilterOut, U8 u8NoiseLevel) {
  if (pu8NoiseIn == nullptr || pu8FilterIn == nullptr || pu8FilterOut == nullptr) {
    return;
  }
  const U32 n = clampCount(u32NumberOfSamples);
  for (U32 i = 0; i < n; ++i) {
    // The noise decision is made on one buffer and the value passed through comes from another, so
    // the two inputs must be sample-aligned.
    pu8FilterOut[i] = pu8NoiseIn[i] < u8NoiseLevel ? 0 : pu8FilterIn[i];
  }
}

void S_FILTER_vFilterAndNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8RawSonarData, U8* pu8FilteredData,
                                     U8* pu8PreviousRawData, BOOLEAN b2Of2FilterActive,
                                     U8 u8BackgroundNoiseLevel) {
  if (pu8RawSonarData == nullptr || pu8FilteredData == nullptr || pu8PreviousRawData == nullptr) {
    return;
  }
  const U32 n = clampCount(u32NumberOfSamples);
  for (U32 i = 0; i < n; ++i) {
    const U8 u8Raw = pu8RawSonarData[i];
    // The previous value is also set to 0, so with the 2-of-2 rule the next ping shows 0 at this
    // sample whatever it receives.
    if (u8Raw < u8BackgroundNoiseLevel) {
      pu8FilteredData[i] = 0;
      pu8PreviousRawData[i] = 0;
    } else {
      pu8FilteredData[i] = b2Of2FilterActive ? twoOfTwo(u8Raw, pu8PreviousRawData[i], FALSE) : u8Raw;
      pu8PreviousRawData[i] = u8Raw;
    }
  }
}
