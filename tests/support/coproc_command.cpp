#include "support/coproc_command.h"

#include <cstddef>

namespace {
void putLe(SUPPORT_TX_COMMAND& a, size_t i, uint32_t v, size_t nBytes) {
  for (size_t k = 0; k < nBytes; ++k) {
    a[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}
}  // namespace

SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences,
                                         uint8_t u8Count) {
  SUPPORT_TX_COMMAND a{};
  size_t o = 0;
  for (const SUPPORT_TX_SEQUENCE& s : sequences) {
    if (o + 41 > 246) {
      break;
    }
    putLe(a, o + 0, s.u16FreqKHz, 2);
    a[o + 2] = s.u8Cycles;
    a[o + 3] = s.u8Mode;
    a[o + 4] = 1;   // output
    a[o + 5] = 50;  // duty cycle
    for (size_t p = 1; p < 3; ++p) {
      a[o + 7 * p + 3] = 3;  // the other pulses send nothing
      a[o + 7 * p + 5] = 50;
    }
    putLe(a, o + 21, s.u32Power, 4);
    putLe(a, o + 25, s.u32Power, 4);
    a[o + 32] = s.u8PeriodUs;
    putLe(a, o + 33, s.u16Samples, 2);
    putLe(a, o + 35, s.u16Noise, 2);
    a[o + 39] = 0xFD;  // receivers enabled
    o += 41;
  }
  a[246] = u8Count;
  return a;
}

SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences) {
  return SUPPORT_makeTxCommand(sequences, static_cast<uint8_t>(sequences.size()));
}
