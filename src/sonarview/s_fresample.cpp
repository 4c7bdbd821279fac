// Column resampling.
#include "sonarview/s_fresample.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr U32 FRACTION_BITS = 15;
// The input-to-output ratio is kept with 15 fraction bits: 10 inputs to 4 outputs give 10 × 32768
// / 4 = 81920, that is 2.5.
constexpr U64 ONE = 1U << FRACTION_BITS;  // 32,768
constexpr U64 FRACTION_MASK = ONE - 1;

void zero(U8* pu8Out, U32 u32From, U32 u32To) {
  if (u32From < u32To) std::memset(pu8Out + u32From, 0, u32To - u32From);
}

// Used when the input is shorter: output i lies at i × ratio and blends its two neighbours by the
// fraction. For 2 inputs to 4 outputs (ratio 0.5), out[1] averages in[0] and in[1], and out[2] and
// out[3] are in[1], since at() clamps p + 1.
void stretch(const U8* in, U32 u32In, U32 u32Extent, U8* out, U32 u32Out) {
  // The last sample that holds data; none: 0 stands in for it.
  const U32 u32Valid = std::min(u32In, u32Extent);
  auto at = [&](U64 p) -> U64 { return u32Valid == 0 ? 0 : in[std::min<U64>(p, u32Valid - 1)]; };
  out[0] = static_cast<U8>(at(0));
  U32 u32Next = 1;
  if (u32In != 0 && u32Out != 1 && u32Extent != 0) {
    const U64 u64Ratio = (static_cast<U64>(u32In) * ONE) / u32Out;
    for (U32 i = 1;; ++i) {
      const U64 x = i * u64Ratio;
      const U64 p = x >> FRACTION_BITS;
      const U64 w = x & FRACTION_MASK;
      out[i] = static_cast<U8>(((ONE - w) * at(p) + w * at(p + 1)) >> FRACTION_BITS);
      if (!(p < u32In && i + 1 < u32Out && p < u32Extent)) {
        u32Next = i + 1;
        break;
      }
    }
  }
  // When the span ends early, one more output repeats its last sample and the rest are zero.
  if (u32Next < u32Out) {
    out[u32Next] = static_cast<U8>(at(u32Valid == 0 ? 0 : u32Valid - 1));
    zero(out, u32Next + 1, u32Out);
  }
}

// Used when the input is longer: each output is the average, rounded down, of a run ending at
// floor((i + 1) × ratio). For 10 inputs to 4 outputs the runs are 0-2, 3-5, 6-7 and 8-9.
void shrink(const U8* in, U32 u32In, U32 u32Extent, U8* out, U32 u32Out) {
  if (u32In == 0 || u32Out == 0 || u32Extent == 0) {
    zero(out, 0, u32Out);
    return;
  }
  const U64 u64Ratio = (static_cast<U64>(u32In) * ONE) / u32Out;
  U64 u64Lower = 0;
  U32 i = 0;
  for (;; ++i) {
    // Clamping to the span's last sample shortens the final run; after that the remaining outputs
    // are zeroed.
    const U64 u64Upper = std::min<U64>(((i + 1) * u64Ratio) >> FRACTION_BITS, u32Extent - 1);
    U32 u32Sum = 0;
    for (U64 k = u64Lower; k <= u64Upper; ++k) u32Sum += in[k];
    out[i] = static_cast<U8>(u32Sum / (u64Upper - u64Lower + 1));
    u64Lower = u64Upper + 1;
    if (!(u64Lower < u32In && i + 1 < u32Out && u64Lower < u32Extent)) break;
  }
  zero(out, i + 1, u32Out);
}

}  // namespace

void S_FRESAMPLE_vFastResample(const U8* pu8InData, U32 u32InputLength, U32 u32ExtentOfInputData,
                               U8* pu8OutData, U32 u32OutputLength) {
  if (pu8OutData == nullptr || u32OutputLength == 0) return;
  // Samples past the span are not the span's data.
  const U32 u32Extent = pu8InData == nullptr ? 0 : std::min(u32ExtentOfInputData, u32InputLength);
  // Equal lengths copy the span and zero what follows; a null input gives an all-zero column in
  // every branch.
  if (u32InputLength == u32OutputLength) {
    const U32 u32Copy = std::min(u32Extent, u32OutputLength);
    if (u32Copy > 0) std::memmove(pu8OutData, pu8InData, u32Copy);
    zero(pu8OutData, u32Copy, u32OutputLength);
  } else if (u32InputLength < u32OutputLength) {
    stretch(pu8InData, u32InputLength, u32Extent, pu8OutData, u32OutputLength);
  } else {
    shrink(pu8InData, u32InputLength, u32Extent, pu8OutData, u32OutputLength);
  }
}

// Both pointers are inclusive; a null or reversed pair gives 0.
U8 S_FRESAMPLE_u8FindMax(const U8* pu8FirstElement, const U8* pu8LastElement) {
  if (pu8FirstElement == nullptr || pu8LastElement == nullptr || pu8LastElement < pu8FirstElement) return 0;
  return *std::max_element(pu8FirstElement, pu8LastElement + 1);
}

U8 S_FRESAMPLE_u8FindAvg(const U8* pu8FirstElement, const U8* pu8LastElement) {
  if (pu8FirstElement == nullptr || pu8LastElement == nullptr || pu8LastElement < pu8FirstElement) return 0;
  // A sum of the whole run over its whole count: a 16-bit sum and an 8-bit
  // count would give nonsense for runs of 256 bytes or more.
  U64 u64Sum = 0;
  for (const U8* p = pu8FirstElement; p <= pu8LastElement; ++p) u64Sum += *p;
  return static_cast<U8>(u64Sum / static_cast<U64>(pu8LastElement - pu8FirstElement + 1));
}
