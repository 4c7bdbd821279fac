// Matched filter of one ping.
#include "sonar/s_matchedfilter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Row j is a triangle 2 (j + 1) taps wide (at most 64) whose weights add up
// to about 128, so that the output (the sum >> 7) stays on the samples'
// scale while it smooths over the pulse.
constexpr std::array<std::array<S8, S_MATCHEDFILTER_TAPS>, S_MATCHEDFILTER_ROWS> makeWeights() {
  std::array<std::array<S8, S_MATCHEDFILTER_TAPS>, S_MATCHEDFILTER_ROWS> rows{};
  for (U32 j = 0; j < S_MATCHEDFILTER_ROWS; ++j) {
    const U32 u32Width = std::min<U32>(2 * (j + 1), S_MATCHEDFILTER_TAPS);
    U32 u32Total = 0;
    for (U32 k = 0; k < u32Width; ++k) {
      u32Total += std::min(k + 1, u32Width - k);
    }
    for (U32 k = 0; k < u32Width; ++k) {
      const U32 u32Tri = std::min(k + 1, u32Width - k);
      rows[j][k] = static_cast<S8>((256 * u32Tri + u32Total) / (2 * u32Total));
    }
  }
  return rows;
}

}  // namespace

constexpr std::array<std::array<S8, S_MATCHEDFILTER_TAPS>, S_MATCHEDFILTER_ROWS> as8FilterWeights =
    makeWeights();

void S_MATCHEDFILTER_vFilter(const U8* pu8Input, U8* pu8Output, U32 u32OutLength, U32 u32TxFrequencyHertz,
                             U8 u8TxCycles, U8 u8PulseStretchingFactor) {
  if (pu8Input == nullptr || pu8Output == nullptr) {
    return;
  }
  const U64 f = u32TxFrequencyHertz;
  U64 u64Row = 0;
  if (f != 0) {
    u64Row = (f * 832 + static_cast<U64>(u8TxCycles) * u8PulseStretchingFactor * 1000000) / (f * 1664);
  }
  u64Row = std::min<U64>(u64Row, S_MATCHEDFILTER_ROWS);
  if (u64Row < 2) {
    std::memmove(pu8Output, pu8Input, u32OutLength);
    return;
  }
  const auto& weights = as8FilterWeights[u64Row - 1];
  for (U32 i = 0; i < u32OutLength; ++i) {
    const U32 u32Taps = std::min<U32>(S_MATCHEDFILTER_TAPS, u32OutLength - i);
    S32 s32Sum = 0;
    for (U32 k = 0; k < u32Taps; ++k) {
      s32Sum += static_cast<S32>(pu8Input[i + k]) * weights[k];
    }
    pu8Output[i] = s32Sum >= 32768 ? 255 : s32Sum < 0 ? 0 : static_cast<U8>(s32Sum >> 7);
  }
}
