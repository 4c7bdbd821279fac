// XMODEM-1K through the serial task and a pseudo-terminal, 1 MiB each way:
// the unit's send into lrzsz's `rx -c` and its receive from `sx -k`, each
// timed beside `sx -k` sending into `rx -c` over a pseudo-terminal of their
// own in the same run. The counters give both rates in bytes a second; each
// direction of the unit should pass 115,200 bytes/s (ten times a
// 115200-baud line) on one core (run it under `taskset -c 0`).
//
// rx flushes its terminal's queues as it leaves, both ways: its last answer
// (the ACK of the EOT) is lost whenever the sender has not read it yet,
// which on one core is nearly always. sx then waits a minute for it and
// sends the EOT again to nobody, until its time limit; the unit waits a
// second and fails the send. Each run where rx receives therefore ends when
// rx has left with the whole stream: the bench then hands the sender the ACK
// that rx sent and flushed, so that both senders end at once and the system
// and its reference are timed to the same event.
//
// Each of the unit's runs starts on an empty line: what an earlier run left
// (that ACK where the unit had read rx's own; the eight CAN of a receive
// that ended after its sender had left) would otherwise reach the next run:
// a byte before the first header makes the receiver ask again at once, so
// that sx meets two 'C's, and two CAN cancel sx at its start.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench_pair.h"
#include "core/h_database.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "service/u_xmodem.h"
#include "support/kernel_task.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"

namespace {

constexpr size_t kBytes = 1 << 20;

pid_t spawn(const std::vector<std::string>& argv, int fdIn, int fdOut, const std::string& sDir) {
  std::vector<std::string> words = {"timeout", "120"};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& s : words) args.push_back(s.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(sDir.c_str()) != 0) _exit(126);
    const int fdNull = open("/dev/null", O_WRONLY);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdNull, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int finish(pid_t pid) {
  int n = 0;
  return waitpid(pid, &n, 0) == pid && WIFEXITED(n) ? WEXITSTATUS(n) : -1;
}

constexpr char kAck = '\x06';

// Waits for rx; once it has left with the whole stream, hands its sender
// (reading at the far end of fdToSender) the ACK that rx flushed as it left.
// A sender that read it already never reads the second.
void finishReceiver(pid_t pidRx, int fdToSender) {
  if (finish(pidRx) == 0 && write(fdToSender, &kAck, 1) != 1) std::abort();
}

// The unit: serial task, channel 2 on a pseudo-terminal, and a task owning
// the channel that runs one transfer at a time.
struct Unit {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line{root.file("/dev/ttyO3")};
  std::string sData;
  std::vector<BYTE> received = std::vector<BYTE>(kBytes + 2048);
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> job;  // the next transfer, run by the owner
  bool bBusy = false;

  Unit() {
    std::mt19937 random(3);
    for (size_t i = 0; i < kBytes; ++i) sData += static_cast<char>(random() & 0xFF);
    std::ofstream(root.path() + "/data.bin", std::ios::binary) << sData;
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
    L_TASK_Start(UARTTASK);
    bench::WaitFor([] { return U_UART_bSerialTaskRuns() == TRUE && T_UART_bStartPeriodOver() == TRUE; });
    SUPPORT_eStartTask(PCCTASK, [this] {
      U_UART_bRegisterForChannel(2, 0, -1);
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return bBusy; });
        for (U16 u16; L_QUEUE_Get(Q_RECEIVE_UART2, &u16) == lsSUCCESS;) {
        }
        job();
        bBusy = false;
        changed.notify_all();
      }
    });
    bench::WaitFor([] { return T_UART_bChannelIsOwned(2) == TRUE; });
  }
  // Runs the transfer in the owning task and the peer beside it; waits for
  // both (for rx as the receiver, see above).
  void run(std::function<void()> transfer, const std::vector<std::string>& peer) {
    tcflush(line.fd(), TCIOFLUSH);
    const pid_t pid = spawn(peer, line.fd(), line.fd(), root.path());
    std::unique_lock<std::mutex> lock(mutex);
    job = std::move(transfer);
    bBusy = true;
    changed.notify_all();
    if (peer.front() == "rx") {
      lock.unlock();
      finishReceiver(pid, line.fd());
      lock.lock();
    }
    changed.wait(lock, [this] { return !bBusy; });
    lock.unlock();
    if (peer.front() != "rx") finish(pid);
  }
};

Unit& unit() {
  static Unit* s_pUnit = new Unit;
  return *s_pUnit;
}

// The reference: sx sending the same file into rx over a pseudo-terminal.
void sxIntoRx() {
  Unit& u = unit();
  SUPPORT_PtyPair pair;
  const int fdSlave = open(ptsname(pair.fd()), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const pid_t rx = spawn({"rx", "-c", "ref.bin"}, fdSlave, fdSlave, u.root.path());
  const pid_t sx = spawn({"sx", "-k", "data.bin"}, pair.fd(), pair.fd(), u.root.path());
  finishReceiver(rx, fdSlave);
  finish(sx);
  close(fdSlave);
}

void report(benchmark::State& state) {
  const double dSystem = state.counters["system_us"];
  const double dReference = state.counters["reference_us"];
  state.counters["system_bytes_per_s"] = double(kBytes) / (dSystem / 1e6);
  state.counters["reference_bytes_per_s"] = double(kBytes) / (dReference / 1e6);
}

void BM_UnitSendsIntoRx(benchmark::State& state) {
  Unit& u = unit();
  bench::Pair(
      state,
      [&] {
        u.run(
            [&] {
              U_XMODEM_bTransmit(2, reinterpret_cast<BYTE*>(u.sData.data()), static_cast<S32>(kBytes),
                                 nullptr, nullptr);
            },
            {"rx", "-c", "got.bin"});
      },
      sxIntoRx);
  report(state);
}
BENCHMARK(BM_UnitSendsIntoRx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UnitReceivesFromSx(benchmark::State& state) {
  Unit& u = unit();
  bench::Pair(
      state,
      [&] {
        u.run(
            [&] {
              S32 s32Size = static_cast<S32>(u.received.size());
              U_XMODEM_bReceive(2, u.received.data(), &s32Size, nullptr, nullptr);
            },
            {"sx", "-k", "data.bin"});
      },
      sxIntoRx);
  report(state);
}
BENCHMARK(BM_UnitReceivesFromSx)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
