// Transmit cycles of the down beams.
#include "sonar/s_txcycles.h"

#include <algorithm>
#include <cmath>

#include "sonarview/s_transducer.h"

namespace {

constexpr U32 LOW_FREQUENCY_SPLIT_HZ = 83000;

// A non-negative count from a growing rule, at most u8Most; a depth that is
// not a number counts as no depth, a huge one gives the most.
U8 truncatedAtMost(double dValue, U8 u8Most) {
  if (!(dValue > 0.0)) {
    return 0;
  }
  return dValue >= u8Most ? u8Most : static_cast<U8>(dValue);
}

}  // namespace

U8 S_TXCYCLES_u8CalculateTxCycles(BEAM Beam, float fDepthInMetres, float /*fSpeedInMPH*/, U32 u32Transducer) {
  const double d = std::isnan(fDepthInMetres) ? 0.0 : static_cast<double>(fDepthInMetres);
  if (Beam == 0) {
    if (S_TRANSDUCER_u32LFBeamFrequencyHertz() >= LOW_FREQUENCY_SPLIT_HZ) {
      return d <= 60.0 ? 8 : truncatedAtMost(8.0 + (d - 60.0) * 0.08571429, 20);
    }
    static constexpr struct {
      double dUpTo;
      U8 u8Cycles;
    } SHALLOW[] = {{15.0, 2}, {25.0, 3}, {35.0, 4}, {45.0, 5}, {55.0, 6}, {60.0, 7}};
    for (const auto& row : SHALLOW) {
      if (d <= row.dUpTo) {
        return row.u8Cycles;
      }
    }
    return truncatedAtMost(7.0 + (d - 60.0) * 0.09772727, 50);
  }
  if (Beam == 1) {
    if (u32Transducer == 27 && d <= 26.0) {
      return d <= 1.0 ? 4 : d <= 3.0 ? 5 : d <= 5.0 ? 6 : d <= 7.0 ? 7 : 8;
    }
    U8 u8Cycles;
    if (d <= 1.52) {
      u8Cycles = 3;
    } else if (d <= 17.0) {
      u8Cycles = truncatedAtMost(3.0 + (d - 1.52) * 0.12919897, 50);
    } else {
      u8Cycles = truncatedAtMost(5.0 + (d - 17.0) * 0.33234861, 50);
    }
    return u32Transducer == 11 ? static_cast<U8>(u8Cycles + 5) : u8Cycles;
  }
  if (Beam >= 2 && Beam <= 4) {
    // The side-looking and imaging beams: 12 cycles (26 us at 455 kHz)
    // down to 30 m, one more per 5 m beyond, at most 40; a ping of 0
    // cycles would be dropped.
    return d <= 30.0 ? 12 : truncatedAtMost(12.0 + (d - 30.0) / 5.0, 40);
  }
  return 0;
}
