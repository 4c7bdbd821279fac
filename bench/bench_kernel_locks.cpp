// Resource locks against std::mutex, measured in the same run: an
// uncontended take and release, and a nested take and release by the
// holder. Each benchmark reports the system's time per take and release,
// the reference's, and their ratio (system / reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int OPS = 1000;

void kernelOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { L_UTILS_vInitKernel(); });
}

template <typename System, typename Reference>
void compare(benchmark::State& state, System system, Reference reference)
{
    kernelOnce();
    double dSystemNs = 0;
    double dReferenceNs = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        system();
        const Clock::time_point t1 = Clock::now();
        reference();
        const Clock::time_point t2 = Clock::now();
        dSystemNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        dReferenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double dOps = static_cast<double>(state.iterations()) * OPS;
    state.counters["system_ns"] = dSystemNs / dOps;
    state.counters["reference_ns"] = dReferenceNs / dOps;
    state.counters["ratio"] = dReferenceNs > 0 ? dSystemNs / dReferenceNs : 0;
}

void BM_ResourceLockVsStdMutex(benchmark::State& state)
{
    std::mutex mutex;
    compare(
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
BENCHMARK(BM_ResourceLockVsStdMutex);

// The database and the menu code take their resource again in nested
// functions: a nested take must cost less than a first one.
void BM_NestedResourceLockVsStdMutex(benchmark::State& state)
{
    std::mutex mutex;
    kernelOnce();
    L_MUTEX_LockWait(RES_DATABASE);
    compare(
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
    L_MUTEX_Unlock(RES_DATABASE);
}
BENCHMARK(BM_NestedResourceLockVsStdMutex);
} // namespace
