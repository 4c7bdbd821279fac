// Settings-database fetch and update throughput with 1, 4 and 16 threads at
// once, each beside a std::unordered_map guarded by a std::mutex doing the
// same lookups in the same run (the fair reference for a guarded store), and
// beside the same map unguarded as a second figure. Counters: system_ns,
// reference_ns (guarded) and unguarded_ns per operation, ratio = system_ns /
// reference_ns and ratio_unguarded = system_ns / unguarded_ns.
//
// The reference does the lookup and the store of the value only; the
// database's update also stamps the entry with the wall clock, applies the
// writers' priorities and walks the entry's registrations (none here).

#include <benchmark/benchmark.h>

#include <barrier>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_utils.h"

namespace {

constexpr int ENTRIES = 64;  // about the number of live values a view follows
// Long enough that all threads of a phase overlap for most of it (they leave
// the phase barrier one by one), so that a phase is really contended.
constexpr int BATCH = 4096;

std::vector<FOURCHARID> s_aIds;
std::unordered_map<FOURCHARID, U32> s_Reference;  // read unguarded, written by nobody
std::unordered_map<FOURCHARID, U32> s_Guarded;    // under s_GuardedMutex
std::mutex s_GuardedMutex;

void SetUpOnce() {
  static std::once_flag s_Once;
  std::call_once(s_Once, [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    for (int i = 0; i < ENTRIES; ++i) {
      const char aName[5] = {'I', 'B', static_cast<char>('A' + i / 26), static_cast<char>('a' + i % 26), 0};
      const FOURCHARID Id = H_DBIDS_Id(aName);
      s_aIds.push_back(Id);
      H_DATABASE_bUpdateEverythingU32(Id, static_cast<U32>(i), P_NORMAL, D_UNKNOWN, nullptr, 4);
      s_Reference.emplace(Id, static_cast<U32>(i));
      s_Guarded.emplace(Id, static_cast<U32>(i));
    }
  });
}

using Clock = std::chrono::steady_clock;

// The threads of one run pass this between the phases, so that every thread
// works on the same side at once. Without it a thread spends longer on the
// slower side, more threads crowd onto that side's lock at any moment, and
// the slower side is measured under more contention than the faster one.
// One per thread count, used again by every run with that many threads.
std::barrier<>& PhaseBarrier(int nThreads) {
  static std::mutex s_Mutex;
  static std::map<int, std::barrier<>> s_Barriers;  // built in place, never moved
  std::lock_guard<std::mutex> Lock(s_Mutex);
  return s_Barriers.try_emplace(nThreads, nThreads).first->second;
}

// Runs BATCH operations of the system, BATCH of the guarded reference and
// BATCH of the unguarded one per iteration, every thread in the same phase
// at once, timing each thread's own batch, and reports them and the ratios.
template <typename SYSTEM, typename REFERENCE, typename UNGUARDED>
void RunPair(benchmark::State& State, SYSTEM System, REFERENCE Reference, UNGUARDED Unguarded) {
  SetUpOnce();
  std::barrier<>& Phase = PhaseBarrier(State.threads());
  double dSystemNs = 0;
  double dReferenceNs = 0;
  double dUnguardedNs = 0;
  long nOps = 0;
  unsigned uNext = static_cast<unsigned>(State.thread_index()) * 7;
  // Each side's batch, timed from the moment every thread has arrived.
  auto Timed = [&](auto& Operation) {
    Phase.arrive_and_wait();
    const auto t0 = Clock::now();
    for (int k = 0; k < BATCH; ++k) Operation(s_aIds[(uNext + k) % ENTRIES], k);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  };
  for (auto _ : State) {
    dSystemNs += Timed(System);
    dReferenceNs += Timed(Reference);
    dUnguardedNs += Timed(Unguarded);
    nOps += BATCH;
    uNext += 13;
  }
  State.SetItemsProcessed(nOps * 3);
  State.counters["system_ns"] = benchmark::Counter(dSystemNs / nOps, benchmark::Counter::kAvgThreads);
  State.counters["reference_ns"] = benchmark::Counter(dReferenceNs / nOps, benchmark::Counter::kAvgThreads);
  State.counters["unguarded_ns"] = benchmark::Counter(dUnguardedNs / nOps, benchmark::Counter::kAvgThreads);
  State.counters["ratio"] = benchmark::Counter(dSystemNs / dReferenceNs, benchmark::Counter::kAvgThreads);
  State.counters["ratio_unguarded"] =
      benchmark::Counter(dSystemNs / dUnguardedNs, benchmark::Counter::kAvgThreads);
}

void BM_Fetch(benchmark::State& State) {
  RunPair(
      State,
      [](FOURCHARID Id, int) {
        U32 u32Value = 0;
        BOOLEAN bValid = FALSE;
        H_DATABASE_bFetchU32(Id, &u32Value, &bValid, nullptr);
        benchmark::DoNotOptimize(u32Value);
      },
      [](FOURCHARID Id, int) {
        std::lock_guard<std::mutex> Lock(s_GuardedMutex);
        const auto it = s_Guarded.find(Id);
        U32 u32Value = it != s_Guarded.end() ? it->second : 0;
        benchmark::DoNotOptimize(u32Value);
      },
      [](FOURCHARID Id, int) {
        const auto it = s_Reference.find(Id);
        U32 u32Value = it != s_Reference.end() ? it->second : 0;
        benchmark::DoNotOptimize(u32Value);
      });
}

void BM_Update(benchmark::State& State) {
  // The unguarded map of each thread is its own: an unguarded shared map
  // cannot be written by several threads. The guarded one is shared, as the
  // database is.
  SetUpOnce();
  std::unordered_map<FOURCHARID, U32> Own(s_Reference.begin(), s_Reference.end());
  RunPair(
      State,
      [](FOURCHARID Id, int k) {
        benchmark::DoNotOptimize(H_DATABASE_bUpdateValueU32(Id, static_cast<U32>(k), P_NORMAL));
      },
      [](FOURCHARID Id, int k) {
        std::lock_guard<std::mutex> Lock(s_GuardedMutex);
        const auto it = s_Guarded.find(Id);
        if (it != s_Guarded.end()) it->second = static_cast<U32>(k);
        benchmark::DoNotOptimize(it);
      },
      [&Own](FOURCHARID Id, int k) {
        const auto it = Own.find(Id);
        if (it != Own.end()) it->second = static_cast<U32>(k);
        benchmark::DoNotOptimize(it);
      });
}

}  // namespace

BENCHMARK(BM_Fetch)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK(BM_Update)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
