// Transmit commands for the sonar co-processor, built byte by byte as the
// wire format lays them out (little-endian, sequence n at 41 x n, the
// sequence count at byte 246), for the driver's and the stand-in's tests.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

struct SUPPORT_TX_SEQUENCE {
  uint16_t u16Samples = 0;    // echo samples per channel
  uint16_t u16Noise = 0;      // noise samples per channel
  uint16_t u16FreqKHz = 200;  // pulse 0
  uint8_t u8Cycles = 8;       // pulse 0
  uint8_t u8Mode = 1;         // pulse 0: 1 timer, 2 DMA, 3 no transmission
  uint32_t u32Power = 3;      // both transmitters: 1 low, 2 medium, 3 high
  uint8_t u8PeriodUs = 26;    // sample period
};

using SUPPORT_TX_COMMAND = std::array<uint8_t, 247>;

// A command with the sequences given (the first 6) and the count u8Count,
// which may differ from the number of sequences.
SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences,
                                         uint8_t u8Count);
// The same with the count of sequences given.
SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences);
