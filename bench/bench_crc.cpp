// The table CRCs against the same CRCs done the obvious fast way, a
// byte-at-a-time table lookup of our own, over the same data and timed in
// the same run: one XMODEM-1K block for the 16-bit CRC, 256 words for the
// word CRC. Each reference must give the system's result.
#include "core/u_crc16.h"
#include "core/u_crcst.h"

#include <benchmark/benchmark.h>

#include <array>

#include "bench_pair.h"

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

// The remainder of every byte under a polynomial of nBits bits, shifted to
// the register's top, most significant bit first.
template <typename T>
std::array<T, 256> makeTable(T polynomial) {
  constexpr int nBits = 8 * sizeof(T);
  std::array<T, 256> table{};
  for (U32 b = 0; b < 256; ++b) {
    T reg = static_cast<T>(b << (nBits - 8));
    for (int bit = 0; bit < 8; ++bit) {
      const bool bTop = (reg >> (nBits - 1)) != 0;
      reg = static_cast<T>(reg << 1);
      if (bTop) reg = static_cast<T>(reg ^ polynomial);
    }
    table[b] = reg;
  }
  return table;
}

void BM_Crc16AgainstTableReference(benchmark::State& state) {
  const auto block = makeBlock();
  const auto table = makeTable<U16>(0x1021);
  U16 crc = 0, reg = 0;
  bench::Pair(
      state,
      [&] {
        crc = 0;
        U_CRC16_vCrc16(&crc, block.data(), static_cast<U16>(block.size()), TRUE);
        benchmark::DoNotOptimize(crc);
      },
      [&] {
        // The direct form over the data equals the augmented form over the
        // data and its two zero bytes.
        reg = 0;
        for (size_t i = 0; i < 1024; ++i) reg = static_cast<U16>((reg << 8) ^ table[(reg >> 8) ^ block[i]]);
        benchmark::DoNotOptimize(reg);
      });
  if (crc != reg) state.SkipWithError("the reference computes another CRC");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Crc16AgainstTableReference);

void BM_WordCrcAgainstTableReference(benchmark::State& state) {
  const auto words = makeWords();
  const auto table = makeTable<U32>(0x04C11DB7U);
  U32 crc = 0, reg = 0;
  bench::Pair(
      state,
      [&] {
        crc = U_CRCST_u32Calc(0xFFFFFFFFU, words.data(), 256);
        benchmark::DoNotOptimize(crc);
      },
      [&] {
        reg = 0xFFFFFFFFU;
        for (U32 word : words) {
          for (int shift = 24; shift >= 0; shift -= 8) {
            reg = (reg << 8) ^ table[(reg >> 24) ^ ((word >> shift) & 0xFFU)];
          }
        }
        benchmark::DoNotOptimize(reg);
      });
  if (crc != reg) state.SkipWithError("the reference computes another CRC");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_WordCrcAgainstTableReference);

}  // namespace
