// Program entry, command line, the trace and its debugging exits, the kernel
// dump, name lookups, the data directory and plain threads.
//
// Signals: SIGINT and SIGTERM are turned into a byte on a pipe by their
// handler and acted upon by the thread "signals", since the dump and the
// exit write through stdio and take locks, which a handler must not do (it
// may have interrupted the very thread that holds them).
#include "kernel/l_utils.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mem.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/l_timer.h"
#include "kernel/lsvc.h"
#include "kernel/h_clock.h"
#include "kernel/h_hostpath.h"

U64 quit_seconds = 0;
U32 debug_seconds = 0;
U32 opt_fakekey = static_cast<U32>(-1);
U64 opt_sleeper = 1000;
BOOLEAN opt_fake_transducer = FALSE;
BOOLEAN opt_nolog = FALSE;
BOOLEAN opt_noadc = FALSE;
BOOLEAN opt_fsync = FALSE;
BOOLEAN opt_nodisclaimer = FALSE;
BOOLEAN opt_notone = FALSE;

namespace {

// The option words that only switch a flag on.
struct FLAG_WORD {
  const char* zWord;  // the word on the command line
  BOOLEAN* pbFlag;    // set TRUE by it
};
const FLAG_WORD s_aFlagWords[] = {
    {"fake_transducer", &opt_fake_transducer},
    {"no_log", &opt_nolog},
    {"no_adc", &opt_noadc},
    {"fsync", &opt_fsync},
    {"nodisclaimer", &opt_nodisclaimer},
    {"notone", &opt_notone},
};

// The flag a word switches on, or none.
BOOLEAN* s_pbFlagOf(const char* zWord) {
  for (const FLAG_WORD& f : s_aFlagWords) {
    if (std::strcmp(zWord, f.zWord) == 0) return f.pbFlag;
  }
  return nullptr;
}

constexpr const char* kModelString = "TARSEL5_SONAR_b";
constexpr size_t kTextBytes = 256;      // trace text buffer; longer texts are cut to 255
constexpr U32 kSimpleStackMin = 24576;  // least stack of a plain thread
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr U32 kSimpleStackHost = 2u * 1024u * 1024u;
#else
constexpr U32 kSimpleStackHost = 512u * 1024u;
#endif

std::atomic<FILE*> s_pOutput{nullptr};  // none, stdout, or stderr once a dump began
std::atomic<S64> s_s64LastTime{0};      // monotonic ms of the latest trace line
std::atomic<U32> s_u32DebugTaskNo{0};   // task that began a kernel dump
std::atomic<bool> s_bWatchdogStarted{false};
std::mutex s_outputLock;             // one line at a time
std::atomic<pid_t> s_signalsPid{0};  // process in which the handlers were installed
int s_anSignalPipe[2] = {-1, -1};    // handler -> thread "signals"

void s_vWriteLine(FILE* pOut, const char* zText) {
  std::lock_guard<std::mutex> lock(s_outputLock);
  const S64 s64Now = lm_gettime(nullptr);
  const S64 s64Delta = s64Now - s_s64LastTime.load();
  const TASK task = L_TASK_GetID(pthread_t{});
  char zLine[kTextBytes + 128];
  const int n = std::snprintf(zLine, sizeof zLine, "%5d.%03d %5d.%03d %2d %s %s\r\n",
                              static_cast<int>(s64Delta / 1000), static_cast<int>(s64Delta % 1000),
                              static_cast<int>(s64Now / 1000), static_cast<int>(s64Now % 1000),
                              static_cast<int>(task), get_task_name(static_cast<U32>(task)), zText);
  s_s64LastTime.store(s64Now);
  if (n > 0) std::fwrite(zLine, 1, std::min<size_t>(static_cast<size_t>(n), sizeof zLine - 1), pOut);
  std::fflush(pOut);
  if (opt_fsync) fsync(fileno(pOut));
}

void s_vFormat(char (&zText)[kTextBytes], const char* zFormat, va_list args) {
  std::vsnprintf(zText, sizeof zText, zFormat, args);
}

// Begins a kernel dump on standard error by the calling task.
void s_vDumpToStderr() {
  s_pOutput.store(stderr);
  s_u32DebugTaskNo.store(static_cast<U32>(L_TASK_GetID(pthread_t{})));
  L_UTILS_vKernelDump();
}

void s_vSignalHandler(int nSignal) {
  const int nSaved = errno;
  const unsigned char u8 = static_cast<unsigned char>(nSignal);
  if (write(s_anSignalPipe[1], &u8, 1) < 0) {
    // Nothing can be reported from a handler.
  }
  errno = nSaved;
}

void* s_pvSignalThread(void*) {
  pthread_detach(pthread_self());
  for (;;) {
    unsigned char u8 = 0;
    const ssize_t n = read(s_anSignalPipe[0], &u8, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    if (u8 == SIGINT) s_vDumpToStderr();
    lm_exit(__FILE__, __LINE__, 2);
  }
}

// Installs the SIGINT and SIGTERM handling once per process (again in a
// child made by fork, which has no copy of the thread).
void s_vInstallSignals() {
  const pid_t pid = getpid();
  if (s_signalsPid.load() == pid) return;
  static std::mutex s_installLock;
  std::lock_guard<std::mutex> lock(s_installLock);
  if (s_signalsPid.load() == pid) return;
  if (s_anSignalPipe[0] >= 0) {
    close(s_anSignalPipe[0]);
    close(s_anSignalPipe[1]);
  }
  if (pipe2(s_anSignalPipe, O_CLOEXEC) != 0) return;
  pthread_t t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSimpleStackHost);
  const int nResult = pthread_create(&t, &attr, s_pvSignalThread, nullptr);
  pthread_attr_destroy(&attr);
  if (nResult != 0) return;
  pthread_setname_np(t, "signals");
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = s_vSignalHandler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  s_signalsPid.store(pid);
}

void* s_pvWatchdog(void*) {
  L_UTILS_bSetRealtimePriority("debug");
  pthread_detach(pthread_self());
  S64 s64Previous = s_s64LastTime.load();
  int nCount = 0;
  for (;;) {
    unsigned int uRemaining = debug_seconds;
    while (uRemaining > 0) {
      const unsigned int uGiven = uRemaining;
      uRemaining = sleep(uGiven);
      if (uRemaining != uGiven && uRemaining != 0) {
        std::fprintf(stderr, "%d: after sleep %d remaining (last=%d prev=%d)\n", nCount++,
                     static_cast<int>(uRemaining), static_cast<int>(s_s64LastTime.load()),
                     static_cast<int>(s64Previous));
      }
    }
    const S64 s64Last = s_s64LastTime.load();
    if (s64Last == s64Previous) {
      s_vDumpToStderr();
      lm_exit(__FILE__, __LINE__, 3);
    }
    s64Previous = s64Last;
  }
}

// Reads a number in base 10 without a range check; a non-numeric word is 0.
long s_nNumber(const char* z) { return std::strtol(z, nullptr, 10); }

void s_vTaskList(const char* zList, BOOLEAN bDisabled) {
  const char* p = zList;
  while (*p != '\0') {
    const long n = std::strtol(p, nullptr, 10);
    if (n >= 1 && n <= static_cast<long>(ntasks)) task_disabled[n - 1] = bDisabled;
    const char* pComma = std::strchr(p, ',');
    if (pComma == nullptr) break;
    p = pComma + 1;
  }
}

}  // namespace

void log_me(const char* format, ...) {
  const U32 u32Dumper = s_u32DebugTaskNo.load();
  if (u32Dumper != 0 && u32Dumper != static_cast<U32>(L_TASK_GetID(pthread_t{}))) {
    sleep(60);  // keep the dump whole
  }
  s_vInstallSignals();
  FILE* pNone = nullptr;
  s_pOutput.compare_exchange_strong(pNone, stdout);

  if (opt_nolog) {
    s_s64LastTime.store(lm_gettime(nullptr));
  } else {
    char zText[kTextBytes];
    va_list args;
    va_start(args, format);
    s_vFormat(zText, format, args);
    va_end(args);
    s_vWriteLine(s_pOutput.load(), zText);
  }

  if (quit_seconds != 0 && static_cast<U64>(s_s64LastTime.load()) >= quit_seconds) {
    FILE* pStdout = stdout;
    if (s_pOutput.compare_exchange_strong(pStdout, stderr)) {
      s_u32DebugTaskNo.store(static_cast<U32>(L_TASK_GetID(pthread_t{})));
      L_UTILS_vKernelDump();
      log_me("quit seconds expired");
      lm_exit(__FILE__, __LINE__, 4);
    }
  }

  if (debug_seconds != 0 && !s_bWatchdogStarted.exchange(true)) {
    pthread_t t;
    if (pthread_create(&t, nullptr, s_pvWatchdog, nullptr) != 0) s_bWatchdogStarted.store(false);
  }
}

void lm_exit(const char* file, int line, int status) {
  log_me("exit from file %s line #%d status %d", file, line, status);
  // Threads keep running until the process ends; static destructors must
  // not run under them, so the process ends without them, after flushing.
  std::fflush(nullptr);
  _exit(status);
}

void bail_out(const char* format, ...) {
  char zText[kTextBytes];
  va_list args;
  va_start(args, format);
  s_vFormat(zText, format, args);
  va_end(args);
  FILE* pNone = nullptr;
  s_pOutput.compare_exchange_strong(pNone, stdout);
  s_vWriteLine(s_pOutput.load(), zText);
  lm_exit(__FILE__, __LINE__, 1);
}

void L_UTILS_vKernelDump(void) {
  L_TASK_Debug();
  L_TIMER_Debug();
  L_SEMA_Debug();
  L_QUEUE_Debug();
  L_MUTEX_Debug();
  L_MBOX_Debug();
  L_MEM_Debug();
}

void L_UTILS_vInitKernel(void) {
  MUTEX_Init();
  SEMA_Init();
  MEM_Init();
  TIMER_Init();
  MBOX_Init();
  QUEUE_Init();
  TASK_Init();
}

int L_UTILS_main(int argc, char** argv, void (*pvMain)(void)) {
  signal(SIGPIPE, SIG_IGN);
  log_me("%s start", kModelString);
  for (int i = 1; i < argc; ++i) {
    const char* zWord = argv[i];
    auto zArgument = [&]() -> const char* {
      if (i + 1 >= argc) bail_out("specifier required for argument %s", zWord);
      return argv[++i];
    };
    if (std::strcmp(zWord, "task_flush") == 0) {
      for (BOOLEAN& b : task_disabled) b = TRUE;
    } else if (std::strcmp(zWord, "task_add") == 0) {
      s_vTaskList(zArgument(), FALSE);
    } else if (std::strcmp(zWord, "task_rem") == 0) {
      s_vTaskList(zArgument(), TRUE);
    } else if (std::strcmp(zWord, "quit_sec") == 0) {
      quit_seconds = static_cast<U64>(s_nNumber(zArgument())) * 1000u;
    } else if (std::strcmp(zWord, "debug_sec") == 0) {
      debug_seconds = static_cast<U32>(s_nNumber(zArgument()));
    } else if (std::strcmp(zWord, "fake_key") == 0) {
      opt_fakekey = static_cast<U32>(s_nNumber(zArgument()));
    } else if (std::strcmp(zWord, "sleeper") == 0) {
      opt_sleeper = static_cast<U64>(s_nNumber(zArgument())) * 1000u;
    } else if (BOOLEAN* pbFlag = s_pbFlagOf(zWord)) {
      *pbFlag = TRUE;
    } else {
      bail_out("invalid argument %s", zWord);
    }
  }

  if (const TASK n = L_TASK_nMissingEntry()) bail_out("task %d %s has no entry function", n, str_tasks[n]);
  L_UTILS_vInitKernel();
  pvMain();
  log_me("main exited");
  return 0;
}

char* itoa(int value, char* out, int radix) {
  if (out == nullptr) return out;
  if (radix < 2 || radix > 36) {
    out[0] = '\0';
    return out;
  }
  char* p = out;
  unsigned int u = static_cast<unsigned int>(value);
  if (value < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  char acDigits[15];
  int n = 0;
  do {
    const unsigned int d = u % static_cast<unsigned int>(radix);
    acDigits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    u /= static_cast<unsigned int>(radix);
  } while (u != 0 && n < 15);
  while (n > 0) *p++ = acDigits[--n];
  *p = '\0';
  return out;
}

long atoh(const char* text) {
  unsigned long u = 0;
  if (text == nullptr) return 0;
  for (const char* p = text;; ++p) {
    unsigned int d;
    if (*p >= '0' && *p <= '9') {
      d = static_cast<unsigned int>(*p - '0');
    } else if (*p >= 'A' && *p <= 'Z') {
      d = static_cast<unsigned int>(*p - 'A' + 10);
    } else if (*p >= 'a' && *p <= 'z') {
      d = static_cast<unsigned int>(*p - 'a' + 10);
    } else {
      break;
    }
    u = u * 16u + d;
  }
  return static_cast<long>(u);
}

void show_linux_priority(const char* name) {
  static std::atomic<bool> s_bShown{false};
  if (!s_bShown.exchange(true)) {
    log_me("sched priorities min %d max %d", sched_get_priority_min(SCHED_FIFO),
           sched_get_priority_max(SCHED_FIFO));
  }
  int nPolicy = 0;
  struct sched_param sp;
  if (pthread_getschedparam(pthread_self(), &nPolicy, &sp) == 0) {
    log_me("priority for \"%s\" is %d policy %d", name, sp.sched_priority, nPolicy);
  } else {
    log_me("could not get priority for \"%s\"", name);
  }
}

BOOLEAN L_UTILS_bSetRealtimePriority(const char* name) {
  struct sched_param sp;
  std::memset(&sp, 0, sizeof sp);
  sp.sched_priority = 98;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0) return TRUE;
  static std::atomic<bool> s_bReported{false};
  if (!s_bReported.exchange(true)) {
    log_me("[%d]%s: real-time priority refused for \"%s\"; it runs at the ordinary level", __LINE__, __func__,
           name);
  }
  return FALSE;
}

const char* get_task_name(U32 n) { return n < ntasks + 2 ? str_tasks[n] : "INVALID"; }
const char* get_mailbox_name(U32 n) { return n < nmboxes + 1 ? str_mailboxes[n] : "INVALID"; }
const char* get_semaphore_name(U32 n) {
  if (n == static_cast<U32>(-1)) return "RC_TIMEOUT";
  return n < nsemas + 1 ? str_semaphores[n] : "INVALID";
}
const char* get_mutex_name(U32 n) { return n < nres + 1 ? str_mutexes[n] : "INVALID"; }
const char* get_queue_name(U32 n) { return n < nqueues + 1 ? str_queues[n] : "INVALID"; }
const char* get_memory_name(U32 n) { return n < 1 ? str_memblocks[n] : "INVALID"; }

const char* L_UTILS_cpGetPathnamePtr(void) {
  static const std::string s_sPath = [] {
    const char* z = std::getenv("VARNOTH_CWD");
    return std::string(z != nullptr ? z : "/usr/varnoth");
  }();
  return s_sPath.c_str();
}

namespace {

// The shell commands under way: the reap of ended children waits for none
// of them, and takes none while one runs (it could take the command's shell
// before the command's own wait does, which would then fail).
std::mutex s_childrenGuard;
int s_nCommandsRunning = 0;  // under s_childrenGuard

}  // namespace

int L_UTILS_nSystem(const char* zCommand) {
  {
    std::lock_guard<std::mutex> guard(s_childrenGuard);
    ++s_nCommandsRunning;
  }
  const int nResult = std::system(zCommand);
  std::lock_guard<std::mutex> guard(s_childrenGuard);
  --s_nCommandsRunning;
  return nResult;
}

void L_UTILS_vReapOneChild() {
  std::lock_guard<std::mutex> guard(s_childrenGuard);
  if (s_nCommandsRunning == 0) waitpid(-1, nullptr, WNOHANG);
}

namespace {

// The standard runner: the shell on the unit; under a scratch root a line of
// the clock record instead, so that nothing sets the host's clock.
int s_nRunCommand(const char* zCommand) {
  if (!H_HOSTPATH_bScratchRoot()) return L_UTILS_nSystem(zCommand);
  FILE* pFile = std::fopen(H_HOSTPATH_sMap(H_CLOCK_RECORD).c_str(), "a");
  if (pFile == nullptr) return -1;
  std::fprintf(pFile, "%s\n", zCommand);
  return std::fclose(pFile) == 0 ? 0 : -1;
}

std::atomic<L_UTILS_COMMAND_RUNNER> s_pRunner{s_nRunCommand};

}  // namespace

void L_UTILS_vSetCommandRunner(L_UTILS_COMMAND_RUNNER pRunner) {
  s_pRunner.store(pRunner != nullptr ? pRunner : s_nRunCommand);
}

int L_UTILS_nRunCommand(const char* zCommand) {
  if (zCommand == nullptr) return -1;
  return s_pRunner.load()(zCommand);
}

void L_UTILS_vSetSysDate(U32 seconds) {
  static std::atomic<U32> s_u32LastTime{0};
  const U32 u32Last = s_u32LastTime.load();
  const U32 u32Diff = seconds > u32Last ? seconds - u32Last : u32Last - seconds;
  if (u32Diff < 3600) return;
  s_u32LastTime.store(seconds);
  const time_t t = static_cast<time_t>(seconds);
  struct tm tmUtc;
  gmtime_r(&t, &tmUtc);
  char zCommand[96];
  std::snprintf(zCommand, sizeof zCommand, "date -u -s %4d.%02d.%02d-%02d:%02d:%02d > /dev/null",
                tmUtc.tm_year + 1900, tmUtc.tm_mon + 1, tmUtc.tm_mday, tmUtc.tm_hour, tmUtc.tm_min,
                tmUtc.tm_sec);
  if (s_pRunner.load()(zCommand) != 0) log_me("[%d]%s: \"%s\" failed", __LINE__, __func__, zCommand);
}

namespace {

// What a plain thread runs first: its name is set by the thread itself, since
// a thread that detaches itself may be gone before its creator could name it.
struct SimpleStart {
  char zName[16];          // thread name, cut to the system's 15 characters
  void* (*pStart)(void*);  // the thread's function
  void* pArg;              // its argument
};

// A plain thread counts as one of the unit's for the test clock until it
// leaves, by its return or by pthread_exit.
struct SimpleEnd {
  ~SimpleEnd() { L_TCLOCK_vThreadLeaving(); }
};

void* s_pvSimpleTrampoline(void* p) {
  L_TCLOCK_vThreadJoined();
  SimpleEnd end;
  const SimpleStart start = *static_cast<SimpleStart*>(p);
  delete static_cast<SimpleStart*>(p);
  pthread_setname_np(pthread_self(), start.zName);
  return start.pStart(start.pArg);
}

}  // namespace

pthread_t L_UTILS_threadCreateSimpleThread(const char* name, void* (*pStart)(void*), void* pArg) {
  const char* zName = name != nullptr ? name : "";
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int nResult = pthread_attr_setstacksize(&attr, std::max(kSimpleStackMin, kSimpleStackHost));
  if (nResult != 0) {
    log_me("pthread_attr_setstack result = %d, %d, %s", nResult, errno, std::strerror(nResult));
    pthread_attr_destroy(&attr);
    return pthread_t{};
  }
  SimpleStart* pStartInfo = new SimpleStart{{}, pStart, pArg};
  std::snprintf(pStartInfo->zName, sizeof pStartInfo->zName, "%s", zName);
  pthread_t t{};
  L_TCLOCK_vThreadComing();
  nResult = pthread_create(&t, &attr, s_pvSimpleTrampoline, pStartInfo);
  pthread_attr_destroy(&attr);
  if (nResult != 0) {
    L_TCLOCK_vThreadNotCreated();
    delete pStartInfo;
    log_me("pthread_create result = %d, %d, %s", nResult, errno, std::strerror(nResult));
    return pthread_t{};
  }
  log_me("pthread_create (%s): %lu", zName, static_cast<unsigned long>(t));
  return t;
}

void rtxcbug(void) {}
