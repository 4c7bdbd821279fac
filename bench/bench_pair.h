// What the benchmarks share: a full-screen bitmap of their own, and the
// timing of a system call and its reference alternately in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <string>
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

// The budgets of the unit's screens on this machine (docs/nav.md,
// "Frame budgets"): one frame of any view or screen, and the share of the
// time a screen may hold RES_NAV_DATA at its refresh rate of ten frames a
// second.
constexpr double kFrameBudgetMs = 10.0;
constexpr double kNavDataShareBudget = 0.10;
constexpr double kFramesPerSecond = 10.0;

// Reports a figure beside its budget: <name>, <name>_budget and
// <name>_of_budget (the share of the budget used; above 1 is over it).
inline void Budget(benchmark::State& state, const std::string& sName, double dValue, double dBudget) {
  state.counters[sName] = dValue;
  state.counters[sName + "_budget"] = dBudget;
  state.counters[sName + "_of_budget"] = dValue / dBudget;
}

// A frame's time in milliseconds against the frame budget.
inline void FrameBudget(benchmark::State& state, double dFrameSeconds) {
  Budget(state, "frame_ms", dFrameSeconds * 1e3, kFrameBudgetMs);
}

// The share of a second RES_NAV_DATA is held at ten frames a second, from
// the time it is held in one frame, against its budget.
inline void NavDataBudget(benchmark::State& state, double dHeldSecondsPerFrame) {
  Budget(state, "nav_data_share", dHeldSecondsPerFrame * kFramesPerSecond, kNavDataShareBudget);
}

// Times the system and the reference in turn on every iteration and reports
// both and their ratio; returns the system's mean time in seconds.
template <typename SYS, typename REF>
double Pair(benchmark::State& state, SYS system, REF reference) {
  double tSystem = 0, tReference = 0;
  for (auto _ : state) {
    tSystem += Seconds(system);
    tReference += Seconds(reference);
  }
  const double n = double(state.iterations());
  state.counters["system_us"] = tSystem / n * 1e6;
  state.counters["reference_us"] = tReference / n * 1e6;
  state.counters["ratio"] = tSystem / tReference;
  return tSystem / n;
}

// The label of a reference that is only a lower bound of the work (no
// other way of doing the same work exists to compare with): its ratio says
// little, the budget says whether the time is fit.
inline void LowerBound(benchmark::State& state, const char* zWhat) {
  state.SetLabel(std::string("reference is a lower bound: ") + zWhat);
}

}  // namespace bench
