// Message heap and kernel queues against their standard-library
// counterparts, measured in the same run. Each benchmark reports the
// system's time per operation, the reference's, and their ratio
// (system / reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/h_memory.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
using Clock = std::chrono::steady_clock;

void kernelOnce() {
  static std::once_flag s_once;
  std::call_once(s_once, [] { L_UTILS_vInitKernel(); });
}

// Runs both sides of one comparison for each benchmark iteration and
// reports them side by side.
template <typename System, typename Reference>
void compare(benchmark::State& state, int nOps, System system, Reference reference) {
  double dSystemNs = 0;
  double dReferenceNs = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    system(nOps);
    Clock::time_point t1 = Clock::now();
    reference(nOps);
    Clock::time_point t2 = Clock::now();
    dSystemNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    dReferenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  double dOps = static_cast<double>(state.iterations()) * nOps;
  state.counters["system_ns"] = dSystemNs / dOps;
  state.counters["reference_ns"] = dReferenceNs / dOps;
  state.counters["ratio"] = dReferenceNs > 0 ? dSystemNs / dReferenceNs : 0;
}

// Allocate and free one block of each size class in turn, holding a few
// blocks so that the partition scan is not always at index 0.
void BM_HeapAllocFreeVsMalloc(benchmark::State& state) {
  kernelOnce();
  const U32 u32Size = static_cast<U32>(state.range(0));
  constexpr int HELD = 16;
  compare(
      state, 1000,
      [u32Size](int nOps) {
        void* held[HELD];
        for (int i = 0; i < nOps; i += HELD) {
          for (void*& p : held) {
            p = H_MEMORY_pvMalloc(u32Size);
            benchmark::DoNotOptimize(p);
          }
          for (void* p : held) {
            H_MEMORY_vFree(p);
          }
        }
      },
      [u32Size](int nOps) {
        void* held[HELD];
        for (int i = 0; i < nOps; i += HELD) {
          for (void*& p : held) {
            p = std::malloc(u32Size);
            benchmark::DoNotOptimize(p);
          }
          for (void* p : held) {
            std::free(p);
          }
        }
      });
}
BENCHMARK(BM_HeapAllocFreeVsMalloc)->Arg(48)->Arg(300)->Arg(4000);

// One element in, one out, through a kernel queue of 4-byte elements and
// through a std::deque guarded by a mutex.
void BM_QueuePutGetVsDeque(benchmark::State& state) {
  kernelOnce();
  std::deque<U32> deque;
  std::mutex mutex;
  compare(
      state, 1000,
      [](int nOps) {
        for (int i = 0; i < nOps; ++i) {
          U32 in = static_cast<U32>(i);
          U32 out = 0;
          L_QUEUE_Put(Q_JSON_MSG, &in);
          L_QUEUE_Get(Q_JSON_MSG, &out);
          benchmark::DoNotOptimize(out);
        }
      },
      [&deque, &mutex](int nOps) {
        for (int i = 0; i < nOps; ++i) {
          U32 out = 0;
          {
            std::lock_guard<std::mutex> lock(mutex);
            deque.push_back(static_cast<U32>(i));
          }
          {
            std::lock_guard<std::mutex> lock(mutex);
            out = deque.front();
            deque.pop_front();
          }
          benchmark::DoNotOptimize(out);
        }
      });
}
BENCHMARK(BM_QueuePutGetVsDeque);
}  // namespace
