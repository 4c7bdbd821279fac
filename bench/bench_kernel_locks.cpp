// Resource locks against std::mutex, measured alternately in the same run:
// an uncontended take and release, and a nested take and release by the
// holder. Each side runs 1000 takes and releases per iteration, so the
// counters system_us and reference_us read as nanoseconds per take and
// release; ratio = system / reference.
#include <benchmark/benchmark.h>

#include <mutex>

#include "bench_pair.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
constexpr int OPS = 1000;

void kernelOnce() {
  static std::once_flag s_once;
  std::call_once(s_once, [] { L_UTILS_vInitKernel(); });
}

void timeTakesAgainstStdMutex(benchmark::State& state) {
  std::mutex mutex;
  bench::Pair(
      state,
      [] {
        for (int i = 0; i < OPS; ++i) {
          benchmark::DoNotOptimize(L_MUTEX_LockWait(RES_DATABASE));
          benchmark::DoNotOptimize(L_MUTEX_Unlock(RES_DATABASE));
        }
      },
      [&mutex] {
        for (int i = 0; i < OPS; ++i) {
          mutex.lock();
          benchmark::ClobberMemory();
          mutex.unlock();
          benchmark::ClobberMemory();
        }
      });
}

void BM_ResourceLockVsStdMutex(benchmark::State& state) {
  kernelOnce();
  timeTakesAgainstStdMutex(state);
}
BENCHMARK(BM_ResourceLockVsStdMutex);

// The database and the menu code take their resource again in nested
// functions: a nested take must cost no more than a first one.
void BM_NestedResourceLockVsStdMutex(benchmark::State& state) {
  kernelOnce();
  L_MUTEX_LockWait(RES_DATABASE);
  timeTakesAgainstStdMutex(state);
  L_MUTEX_Unlock(RES_DATABASE);
}
BENCHMARK(BM_NestedResourceLockVsStdMutex);
}  // namespace
