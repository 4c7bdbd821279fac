// What the benchmarks share: a full-screen bitmap of their own, and the
// timing of a system call and its reference alternately in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "graphics/g_types.h"

namespace bench {

constexpr int kW = 800, kH = 480;

// An 800 x 480 16-bit bitmap over its own words.
struct Screen {
  std::vector<uint32_t> words = std::vector<uint32_t>(kW * kH / 2);
  BITMAP bmp{};
  Screen() {
    bmp.pBuffer = words.data();
    bmp.pixels_wide = bmp.pixels_wide_full_screen = kW;
    bmp.pixels_high = bmp.pixels_high_full_screen = kH;
    bmp.s32ClipRight = bmp.s32ClipRight_full_screen = kW - 1;
    bmp.s32ClipTop = bmp.s32ClipTop_full_screen = kH - 1;
    bmp.__u32PixelWidthOfBuffer = kW;
    bmp.__u32PixelHeightOfBuffer = kH;
  }
};

// Waits (10 s at most) for a state another thread reaches.
inline bool WaitFor(bool (*bCondition)()) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!bCondition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    sched_yield();
  }
  return true;
}

template <typename F>
double Seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times the system and the reference in turn on every iteration and reports
// both and their ratio.
template <typename SYS, typename REF>
void Pair(benchmark::State& state, SYS system, REF reference) {
  double tSystem = 0, tReference = 0;
  for (auto _ : state) {
    tSystem += Seconds(system);
    tReference += Seconds(reference);
  }
  const double n = double(state.iterations());
  state.counters["system_us"] = tSystem / n * 1e6;
  state.counters["reference_us"] = tReference / n * 1e6;
  state.counters["ratio"] = tSystem / tReference;
}

}  // namespace bench
