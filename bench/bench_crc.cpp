// The table CRCs against a bit-at-a-time reference over the same data: one
// XMODEM-1K block for the 16-bit CRC, 256 words for the word CRC.
#include "core/u_crc16.h"
#include "core/u_crcst.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

std::array<U8, 1024 + 2> makeBlock() {
  std::array<U8, 1024 + 2> block{};
  U32 seed = 1;
  for (size_t i = 0; i < 1024; ++i) {
    seed = seed * 1103515245U + 12345U;
    block[i] = static_cast<U8>(seed >> 16);
  }
  return block;  // the last two bytes stay zero: the augmented form
}

std::array<U32, 256> makeWords() {
  std::array<U32, 256> words{};
  U32 seed = 7;
  for (auto& w : words) {
    seed = seed * 1664525U + 1013904223U;
    w = seed;
  }
  return words;
}

void BM_Crc16_System(benchmark::State& state) {
  const auto block = makeBlock();
  for (auto _ : state) {
    U16 crc = 0;
    U_CRC16_vCrc16(&crc, block.data(), static_cast<U16>(block.size()), TRUE);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

void BM_Crc16_BitwiseReference(benchmark::State& state) {
  const auto block = makeBlock();
  for (auto _ : state) {
    U16 reg = 0;
    for (size_t i = 0; i < 1024; ++i) {
      reg ^= static_cast<U16>(block[i] << 8);
      for (int bit = 0; bit < 8; ++bit) {
        reg = (reg & 0x8000U) != 0 ? static_cast<U16>((reg << 1) ^ 0x1021U) : static_cast<U16>(reg << 1);
      }
    }
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

void BM_WordCrc_System(benchmark::State& state) {
  const auto words = makeWords();
  for (auto _ : state) {
    benchmark::DoNotOptimize(U_CRCST_u32Calc(0xFFFFFFFFU, words.data(), 256));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

void BM_WordCrc_BitwiseReference(benchmark::State& state) {
  const auto words = makeWords();
  for (auto _ : state) {
    U32 reg = 0xFFFFFFFFU;
    for (U32 word : words) {
      for (int shift = 24; shift >= 0; shift -= 8) {
        reg ^= ((word >> shift) & 0xFFU) << 24;
        for (int bit = 0; bit < 8; ++bit) {
          reg = (reg & 0x80000000U) != 0 ? (reg << 1) ^ 0x04C11DB7U : reg << 1;
        }
      }
    }
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

}  // namespace

BENCHMARK(BM_Crc16_System);
BENCHMARK(BM_Crc16_BitwiseReference);
BENCHMARK(BM_WordCrc_System);
BENCHMARK(BM_WordCrc_BitwiseReference);
