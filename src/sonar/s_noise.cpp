// Noise measure of one ping.
#include "sonar/s_noise.h"

#include <algorithm>

namespace {
constexpr U32 RING_DOWN_US = 832;
}  // namespace

U8 S_NOISE_u8Measure(PING_DESCRIPTOR* pPing, U8* pu8Max) {
  U8 u8Max = 0;
  U8 u8Mean = 255;
  if (pPing != nullptr && pPing->pu8RawSonarData != nullptr) {
    const U32 n = std::min(pPing->u32NumberOfSamples, T_N_PING_MAX_SAMPLES);
    const U32 u32Period = pPing->u32SamplePeriodMicroSeconds;
    // A period of 0 skips all but the last sample rather than dividing by it.
    const U32 u32RingDown = u32Period == 0 ? UINT32_MAX : RING_DOWN_US / u32Period;
    const U32 u32Skip = n == 0 ? 0 : std::min(n - 1, u32RingDown);
    if (n > u32Skip) {
      U32 u32Sum = 0;
      for (U32 i = u32Skip; i < n; ++i) {
        u32Sum += pPing->pu8RawSonarData[i];
        u8Max = std::max(u8Max, pPing->pu8RawSonarData[i]);
      }
      u8Mean = static_cast<U8>(std::min<U32>(u32Sum / (n - u32Skip), 255));
    }
  }
  if (pu8Max != nullptr) {
    *pu8Max = u8Max;
  }
  return u8Mean;
}
