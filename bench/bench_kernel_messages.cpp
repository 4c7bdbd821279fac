// Mailbox round trip and semaphore wake-up between two kernel tasks, each
// against a bare pthread condition-variable ping-pong between two threads,
// measured in the same run. Each benchmark reports the system's time per
// round trip, the reference's, and their ratio (system / reference).
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr SEMA GO_MBOX = CBUGSEMA;
constexpr SEMA DONE_MBOX = CBUGSEMA2;
constexpr SEMA GO_SEMA = SEMA_USER_TEST;
constexpr SEMA DONE_SEMA = SEMA_TEST_PARAMS;
constexpr SEMA PING = SEMA_FISH_ALARM_LARGE;
constexpr SEMA PONG = SEMA_FISH_ALARM_MEDIUM;

std::atomic<int> s_nRounds{0};  // round trips the driver task makes per run

// Mailbox pair: the driver posts to the echo task's mailbox and waits for
// the message to come back in its own.
void s_vMboxDriver() {
  GENERIC_MESSAGE msg{};
  for (;;) {
    L_SEMA_Wait(GO_MBOX);
    const int n = s_nRounds.load();
    for (int i = 0; i < n; ++i) {
      L_MBOX_Send(M_PROCESS, &msg.msghdr, NORMAL_PRIORITY, 0);
      L_MBOX_ReceiveWait(M_PING);
    }
    L_SEMA_Signal(DONE_MBOX);
  }
}

void s_vMboxEcho() {
  for (;;) {
    MSGHEADER* p = L_MBOX_ReceiveWait(M_PROCESS);
    L_MBOX_Send(M_PING, p, NORMAL_PRIORITY, 0);
  }
}

// Semaphore pair: each side wakes the other with a signal.
void s_vSemaDriver() {
  for (;;) {
    L_SEMA_Wait(GO_SEMA);
    const int n = s_nRounds.load();
    for (int i = 0; i < n; ++i) {
      L_SEMA_Signal(PING);
      L_SEMA_Wait(PONG);
    }
    L_SEMA_Signal(DONE_SEMA);
  }
}

void s_vSemaEcho() {
  for (;;) {
    L_SEMA_Wait(PING);
    L_SEMA_Signal(PONG);
  }
}

void s_vKernelOnce() {
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    L_UTILS_vInitKernel();
    L_TASK_vSetTestEntry(PINGTASK, s_vMboxDriver);
    L_TASK_vSetTestEntry(PROCESSTASK, s_vMboxEcho);
    L_TASK_vSetTestEntry(NAVTASK, s_vSemaDriver);
    L_TASK_vSetTestEntry(CHARTTASK, s_vSemaEcho);
    L_TASK_Start(PROCESSTASK);
    L_TASK_Start(PINGTASK);
    L_TASK_Start(CHARTTASK);
    L_TASK_Start(NAVTASK);
  });
}

// The reference: two threads hand a turn back and forth under one mutex and
// two condition variables; the echo thread lives as long as the reference,
// as the echo task does.
class CondPingPong {
 public:
  CondPingPong() : m_echo([this] { vEcho(); }) {}
  ~CondPingPong() {
    pthread_mutex_lock(&m_mutex);
    m_bStop = true;
    pthread_cond_signal(&m_toEcho);
    pthread_mutex_unlock(&m_mutex);
    m_echo.join();
  }

  void vRun(int nRounds) {
    pthread_mutex_lock(&m_mutex);
    for (int i = 0; i < nRounds; ++i) {
      m_bEchoTurn = true;
      pthread_cond_signal(&m_toEcho);
      while (m_bEchoTurn) pthread_cond_wait(&m_toDriver, &m_mutex);
    }
    pthread_mutex_unlock(&m_mutex);
  }

 private:
  void vEcho() {
    pthread_mutex_lock(&m_mutex);
    for (;;) {
      while (!m_bEchoTurn && !m_bStop) pthread_cond_wait(&m_toEcho, &m_mutex);
      if (m_bStop) break;
      m_bEchoTurn = false;
      pthread_cond_signal(&m_toDriver);
    }
    pthread_mutex_unlock(&m_mutex);
  }

  pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;   // guards the turn
  pthread_cond_t m_toEcho = PTHREAD_COND_INITIALIZER;    // the echo's turn came
  pthread_cond_t m_toDriver = PTHREAD_COND_INITIALIZER;  // the driver's turn came
  bool m_bEchoTurn = false;                              // whose turn it is
  bool m_bStop = false;                                  // the echo thread ends
  std::thread m_echo;                                    // the echo side
};

template <typename System>
void s_vCompare(benchmark::State& state, System system) {
  s_vKernelOnce();
  const int nRounds = static_cast<int>(state.range(0));
  double dSystemNs = 0;
  double dReferenceNs = 0;
  CondPingPong reference;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    system(nRounds);
    const Clock::time_point t1 = Clock::now();
    reference.vRun(nRounds);
    const Clock::time_point t2 = Clock::now();
    dSystemNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    dReferenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double dRounds = static_cast<double>(state.iterations()) * nRounds;
  state.counters["system_ns"] = dSystemNs / dRounds;
  state.counters["reference_ns"] = dReferenceNs / dRounds;
  state.counters["ratio"] = dReferenceNs > 0 ? dSystemNs / dReferenceNs : 0;
}

void BM_MailboxRoundTripVsCondPingPong(benchmark::State& state) {
  s_vCompare(state, [](int nRounds) {
    s_nRounds = nRounds;
    L_SEMA_Signal(GO_MBOX);
    L_SEMA_Wait(DONE_MBOX);
  });
}

void BM_SemaphoreWakeUpVsCondPingPong(benchmark::State& state) {
  s_vCompare(state, [](int nRounds) {
    s_nRounds = nRounds;
    L_SEMA_Signal(GO_SEMA);
    L_SEMA_Wait(DONE_SEMA);
  });
}

}  // namespace

BENCHMARK(BM_MailboxRoundTripVsCondPingPong)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SemaphoreWakeUpVsCondPingPong)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
