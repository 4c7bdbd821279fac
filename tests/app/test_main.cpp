// Program entry and trace: the command line and its errors, the trace line,
// "quit_sec", "no_log", the task switches, the "debug_sec" watchdog, the
// interrupt and terminate signals, the exit line and the small utilities.
// Paths that end the process run in a child process.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/h_main.h"
#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"

namespace test_main {

SUPPORT_TESTS_START_THREADS();

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr unsigned kChildLimitSeconds = 60;  // a child that hangs is ended by its alarm

// Runs sonarhead's entry with the given words in a child process, under a
// scratch root so that the boot clock starts with the program; it reads
// u64BootMs when the entry begins (a board that booted that long before).
// pSerialTask, when given, runs as the first task Main starts. The child
// runs on the test clock, so "quit_sec" and the tasks' periods pass as soon
// as every thread waits, whatever the machine's load.
SUPPORT_CHILD_RESULT s_runMain(std::vector<std::string> words, U64 u64BootMs = 0,
                               TASK_ENTRY pSerialTask = nullptr) {
  SUPPORT_ScratchRoot root;  // removed here once the child has ended
  return SUPPORT_runChild([&] {
    alarm(kChildLimitSeconds);
    L_TCLOCK_vStart();
    if (pSerialTask != nullptr) L_TASK_vSetTestEntry(UARTTASK, pSerialTask);
    // The NVRAM task needs the settings directory the unit always has.
    setenv("VARNOTH_CWD", root.file("/usr/varnoth").c_str(), 1);
    // The clock counts from this test program's start, which lies before
    // the child's by as long as the machine took to get here: the boot
    // clock is set to read u64BootMs now.
    L_CLOCK_vSetBootClockNow(u64BootMs);
    std::vector<char*> argv;
    static char zProgram[] = "sonarhead";
    argv.push_back(zProgram);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    L_UTILS_main(static_cast<int>(argv.size() - 1), argv.data(), Main);
  });
}

// Runs body in a child with the kernel initialised under a scratch root.
SUPPORT_CHILD_RESULT s_runKernel(const std::function<void()>& body) {
  SUPPORT_ScratchRoot root;  // removed here once the child has ended
  return SUPPORT_runChild([&] {
    alarm(kChildLimitSeconds);
    L_UTILS_vInitKernel();
    body();
  });
}

std::vector<std::string> s_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The monotonic-clock column of the first trace line holding zText, in ms.
long s_nClockOf(const std::string& sOutput, const std::string& sText) {
  const std::regex line(R"(^ *-?\d+\.\d{3} +(\d+)\.(\d{3}) +\d+ \S+ (.*)\r$)");
  for (const std::string& l : s_lines(sOutput)) {
    std::smatch m;
    if (std::regex_match(l, m, line) && m[3].str().find(sText) != std::string::npos) {
      return std::stol(m[1]) * 1000 + std::stol(m[2]);
    }
  }
  return -1;
}

}  // namespace

TEST(MainCommandLine, BadWordsEndWithStatus1AndTheirLine) {
  struct Case {
    std::vector<std::string> words;
    const char* zLine;
  };
  const Case aCases[] = {
      {{"quit_sec"}, "specifier required for argument quit_sec"},
      {{"debug_sec"}, "specifier required for argument debug_sec"},
      {{"task_add"}, "specifier required for argument task_add"},
      {{"notone", "task_rem"}, "specifier required for argument task_rem"},
      {{"fake_key"}, "specifier required for argument fake_key"},
      {{"sleeper"}, "specifier required for argument sleeper"},
      {{"bogus"}, "invalid argument bogus"},
      {{"quit_sec", "500", "-h"}, "invalid argument -h"},
      {{"no_log", "Quit_sec"}, "invalid argument Quit_sec"},  // written even with no_log
  };
  for (const Case& c : aCases) {
    const SUPPORT_CHILD_RESULT r = s_runMain(c.words);
    EXPECT_TRUE(r.bExited) << c.zLine;
    EXPECT_EQ(r.nStatus, 1) << c.zLine;
    EXPECT_THAT(r.sOutput, ContainsRegex(std::string(" 72 MAINTHREAD ") + c.zLine + "\r\n")) << r.sOutput;
    EXPECT_THAT(r.sOutput, HasSubstr("TARSEL5_SONAR_b start"));
    EXPECT_THAT(r.sOutput, Not(HasSubstr("not built yet")));  // nothing else started
  }
}

// As the first task: shows the six flag words' flags and ends the run.
void s_vShowFlags() {
  std::printf("flags %d%d%d%d%d%d\n", int(opt_fake_transducer), int(opt_nolog), int(opt_noadc),
              int(opt_fsync), int(opt_nodisclaimer), int(opt_notone));
  std::fflush(stdout);
  _exit(0);
}

TEST(MainCommandLine, EachFlagWordSetsItsOwnFlag) {
  struct Case {
    std::vector<std::string> words;
    const char* zFlags;
  };
  const Case aCases[] = {
      {{}, "flags 000000"},
      {{"fake_transducer"}, "flags 100000"},
      {{"no_log"}, "flags 010000"},
      {{"no_adc"}, "flags 001000"},
      {{"fsync"}, "flags 000100"},
      {{"nodisclaimer"}, "flags 000010"},
      {{"notone", "no_adc", "notone"}, "flags 001001"},
  };
  for (const Case& c : aCases) {
    const SUPPORT_CHILD_RESULT r = s_runMain(c.words, 0, s_vShowFlags);
    EXPECT_TRUE(r.bExited && r.nStatus == 0) << r.sOutput;
    EXPECT_THAT(r.sOutput, HasSubstr(c.zFlags)) << c.zFlags;
  }
}

TEST(MainQuit, EndsWithStatus4AtTheFirstLineAtOrAfterTheTime) {
  // The board booted 2 s before the program: "quit_sec" 12 comes 10 s after
  // the start, the time the task tests below give every task of the table
  // to start.
  const SUPPORT_CHILD_RESULT r = s_runMain({"quit_sec", "12"}, 2000);
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 4);
  const long nStart = s_nClockOf(r.sOutput, "TARSEL5_SONAR_b start");
  EXPECT_GE(nStart, 2000);
  EXPECT_LT(nStart, 12000);
  // The first line at or after the time ends the run: the dump and the
  // quit line follow it at once, at its time on the test clock (which
  // stands still while the unit's threads run).
  const long nQuit = s_nClockOf(r.sOutput, "quit seconds expired");
  EXPECT_GE(nQuit, 12000);
  const std::regex clock(R"(^ *-?\d+\.\d{3} +(\d+)\.(\d{3}) )");
  long nFirstAtOrAfter = -1;
  for (const std::string& l : s_lines(r.sOutput)) {
    std::smatch m;
    if (std::regex_search(l, m, clock) && std::stol(m[1]) * 1000 + std::stol(m[2]) >= 12000) {
      nFirstAtOrAfter = std::stol(m[1]) * 1000 + std::stol(m[2]);
      break;
    }
  }
  EXPECT_EQ(nQuit, nFirstAtOrAfter);
  EXPECT_THAT(r.sOutput, HasSubstr("task information (72 total)"));
  EXPECT_THAT(r.sOutput, HasSubstr("semaphore information (317 total)"));
  EXPECT_THAT(r.sOutput, HasSubstr("mbox information (81 total)"));
  EXPECT_THAT(r.sOutput, ContainsRegex("exit from file \\S+l_utils.cpp line #[0-9]+ status 4\r\n"));
  // The task table ran: the serial and start-up tasks, then the rest.
  EXPECT_THAT(r.sOutput, ContainsRegex(" 2 UARTTASK \\[[0-9]+\\]T_UART_vMain: "));
  // The last task Main starts ends at once without a line of its own.
  EXPECT_THAT(r.sOutput, HasSubstr("Main: start 71 VORRELNETWORKTASK"));
}

TEST(MainQuit, NoLogWritesOnlyTheStartLineAndStillQuits) {
  const SUPPORT_CHILD_RESULT r = s_runMain({"no_log", "quit_sec", "1"});
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 4);
  const std::vector<std::string> lines = s_lines(r.sOutput);
  ASSERT_EQ(lines.size(), 1u) << r.sOutput;
  EXPECT_THAT(
      lines[0],
      ContainsRegex("^ +[0-9]+\\.[0-9]{3} +[0-9]+\\.[0-9]{3} 72 MAINTHREAD TARSEL5_SONAR_b start\r$"));
}

// The task tests give the start ten seconds of the test clock, which moves
// only while every thread waits: every task of the table is started by then
// whatever the machine's load.
TEST(MainTasks, FlushThenAddStartsOnlyTheListedTasks) {
  const SUPPORT_CHILD_RESULT r = s_runMain({"task_flush", "task_add", "2,18", "quit_sec", "10"});
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 4);
  // Only the two listed tasks trace (the start-up task goes on without the
  // tasks it would start).
  int nStarted = 0;
  for (const std::string& l : s_lines(r.sOutput)) {
    if (l.find(" 72 MAINTHREAD ") != std::string::npos) continue;
    ++nStarted;
    EXPECT_THAT(l, ContainsRegex(" (2 UARTTASK|18 STARTTASK) "));
  }
  EXPECT_GE(nStarted, 2);
  EXPECT_THAT(r.sOutput, HasSubstr("T_UART_vMain"));
  EXPECT_THAT(r.sOutput, HasSubstr("T_STARTUP_vMain"));
}

}  // namespace test_main

// The tasks' entries as their modules define them, at global scope.
#define LSVC_TASK(number, name, stack, priority, entry) void entry(void);
#include "kernel/lsvc.def"

namespace test_main {

// The kernel names no task's code: the program's table gives every row its
// entry, and the program hands it over before main runs.
TEST(MainTasks, TheProgramHandsTheKernelEveryTasksEntry) {
  struct Row {
    TASK n;
    TASK_ENTRY pEntry;
  };
  const Row aRows[] = {
      {RTXCBUG, rtxcbug},
      {UARTTASK, T_UART_vMain},
      {VIEWTASK, T_VIEW_vMain},
      {VIEWKEYTASK, T_VIEWKEY_vMain},
      {PROCESSTASK, T_N_PROCESS_vMain},
      {CHARTTASK, T_CHART_vMain},
      {MENUTASK, T_MENU_vMain},
      {NAVTASK, T_NAV_vMain},
      {BTNCTASK, T_BTNC_vMain},
      {STARTTASK, T_STARTUP_vMain},
      {NMEATASK, T_NMEA_vMain},
      {RADARTASK, T_RADAR_vMain},
      {BTREMOTETASK, T_BTREMOTE_vMain},
      {MESSAGEBOXTASK, T_MESSAGEBOX_vMain},
      {VORRELNETWORKTASK, T_VORREL_NETWORKING_vMain},
  };
  for (const Row& r : aRows) EXPECT_EQ(H_MAIN_apTaskEntries[r.n - 1], r.pEntry) << str_tasks[r.n];
  EXPECT_EQ(L_TASK_nMissingEntry(), 0);
}

TEST(MainTasks, RemovedTasksAndNumbersOutsideTheTable) {
  // 0, 72 and 500 are ignored; removing the start-up task does not hold up
  // the later tasks.
  const SUPPORT_CHILD_RESULT r = s_runMain({"task_rem", "0,18,72,500,16", "quit_sec", "10"});
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 4);
  EXPECT_THAT(r.sOutput, Not(HasSubstr("T_STARTUP_vMain")));
  EXPECT_THAT(r.sOutput, Not(HasSubstr("T_NAV_vMain")));
  EXPECT_THAT(r.sOutput, HasSubstr("T_UART_vMain"));
  EXPECT_THAT(r.sOutput, HasSubstr("T_CHART_vMain"));
}

TEST(MainSignals, InterruptDumpsAndEndsWithStatus2) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    log_me("up");
    raise(SIGINT);
    L_SEMA_Wait(CBUGSEMA);  // nobody signals it
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 2);
  EXPECT_THAT(r.sOutput, HasSubstr("task information (72 total)"));
  EXPECT_THAT(r.sOutput, ContainsRegex("exit from file \\S+ line #[0-9]+ status 2\r\n"));
}

TEST(MainSignals, TerminateEndsWithStatus2WithoutADump) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    log_me("up");
    raise(SIGTERM);
    L_SEMA_Wait(CBUGSEMA);
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 2);
  EXPECT_THAT(r.sOutput, Not(HasSubstr("task information")));
  EXPECT_THAT(r.sOutput, ContainsRegex("exit from file \\S+ line #[0-9]+ status 2\r\n"));
}

TEST(MainSignals, BrokenPipeDoesNotEndTheProcess) {
  // The trace goes into a pipe that nobody reads: its writes fail, and the
  // process still ends through the command-line error with its own status.
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    alarm(kChildLimitSeconds);
    int fds[2];
    if (pipe(fds) != 0) _exit(98);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    signal(SIGPIPE, SIG_DFL);
    char* argv[] = {const_cast<char*>("sonarhead"), const_cast<char*>("bogus"), nullptr};
    L_UTILS_main(2, argv, Main);
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 1);
}

TEST(MainWatchdog, SilenceForAWholePeriodEndsWithStatus3) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    debug_seconds = 1;
    log_me("up");           // starts the watchdog
    L_SEMA_Wait(CBUGSEMA);  // and stays silent
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 3);
  EXPECT_THAT(r.sOutput, HasSubstr("task information (72 total)"));
  const long nUp = s_nClockOf(r.sOutput, "up");
  const long nExit = s_nClockOf(r.sOutput, "exit from file");
  EXPECT_GE(nExit - nUp, 1000);
  EXPECT_LT(nExit - nUp, 5000);
}

TEST(MainWatchdog, ATraceLineInEveryPeriodKeepsTheProcessAlive) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    debug_seconds = 1;
    for (int i = 0; i < 12; ++i) {
      log_me("tick %d", i);
      L_SEMA_WaitTicks(CBUGSEMA, 250);  // nobody signals it: a 250 ms pause
    }
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
  EXPECT_THAT(r.sOutput, HasSubstr("tick 11"));
}

TEST(MainTrace, LineFormatAndTheCutAt255Characters) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    log_me("short %d", 42);
    const std::string sLong(400, 'x');
    log_me("%s", sLong.c_str());
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(r.bExited);
  std::vector<std::string> lines;
  for (const std::string& l : s_lines(r.sOutput)) {
    if (l.find("short") != std::string::npos || l.find("xxx") != std::string::npos) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 2u) << r.sOutput;
  // "%5d.%03d %5d.%03d %2d %s %s\r\n"
  EXPECT_THAT(lines[0],
              ContainsRegex("^[ 0-9]{5}\\.[0-9]{3} [ 0-9]{5}\\.[0-9]{3} 72 MAINTHREAD short 42\r$"));
  const std::string sCut = " 72 MAINTHREAD " + std::string(255, 'x') + "\r";
  ASSERT_GE(lines[1].size(), sCut.size());
  EXPECT_EQ(lines[1].substr(lines[1].size() - sCut.size()), sCut);
}

TEST(MainTrace, ExitLineNamesTheSourceLineAndStatus) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] { lm_exit("power/dd_power.cpp", 12, 10); });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 10);
  EXPECT_THAT(r.sOutput,
              HasSubstr(" 72 MAINTHREAD exit from file power/dd_power.cpp line #12 status 10\r\n"));
}

TEST(MainTrace, RealtimePriorityIsTakenOrRefusedWithOneLine) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    const BOOLEAN b1 = L_UTILS_bSetRealtimePriority("first");
    const BOOLEAN b2 = L_UTILS_bSetRealtimePriority("second");
    log_me("results %d %d", b1, b2);
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(r.bExited);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.sOutput, m, std::regex("results ([01]) ([01])")));
  size_t nRefusals = 0;
  for (const std::string& l : s_lines(r.sOutput))
    nRefusals += l.find("real-time priority refused") != std::string::npos;
  EXPECT_EQ(nRefusals, m[1] == "1" ? 0u : 1u);
}

TEST(MainTrace, SchedulingReportAndPlainThreadCreation) {
  const SUPPORT_CHILD_RESULT r = s_runKernel([] {
    show_linux_priority("keypad");
    show_linux_priority("keypad");
    const pthread_t t = L_UTILS_threadCreateSimpleThread(
        "a-rather-long-thread-name",
        [](void*) -> void* {
          char zName[16] = {};
          pthread_getname_np(pthread_self(), zName, sizeof zName);
          log_me("named %s", zName);
          return nullptr;
        },
        nullptr);
    if (t != pthread_t{}) pthread_join(t, nullptr);
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(r.bExited);
  size_t nRange = 0;
  size_t nPriority = 0;
  for (const std::string& l : s_lines(r.sOutput)) {
    nRange += l.find("sched priorities min 1 max 99") != std::string::npos;
    nPriority += std::regex_search(l, std::regex(R"(priority for "keypad" is [0-9]+ policy [0-9]+\r$)"));
  }
  EXPECT_EQ(nRange, 1u) << r.sOutput;
  EXPECT_EQ(nPriority, 2u);
  EXPECT_THAT(r.sOutput, ContainsRegex("pthread_create \\(a-rather-long-thread-name\\): [0-9]+\r\n"));
  EXPECT_THAT(r.sOutput, HasSubstr("72 MAINTHREAD named a-rather-long-t\r\n"));
}

TEST(MainUtils, DataDirectoryComesFromTheEnvironmentOrTheDefault) {
  const SUPPORT_CHILD_RESULT r1 = SUPPORT_runChild([] {
    setenv("VARNOTH_CWD", "/tmp/elsewhere", 1);
    std::printf("[%s]", L_UTILS_cpGetPathnamePtr());
    setenv("VARNOTH_CWD", "/tmp/changed", 1);  // looked up once and kept
    std::printf("[%s]", L_UTILS_cpGetPathnamePtr());
  });
  EXPECT_EQ(r1.sOutput, "[/tmp/elsewhere][/tmp/elsewhere]");
  const SUPPORT_CHILD_RESULT r2 = SUPPORT_runChild([] {
    unsetenv("VARNOTH_CWD");
    std::printf("[%s]", L_UTILS_cpGetPathnamePtr());
  });
  EXPECT_EQ(r2.sOutput, "[/usr/varnoth]");
}

TEST(MainUtils, NumberTexts) {
  struct Case {
    int nValue;
    int nRadix;
    const char* zText;
  };
  const Case aCases[] = {
      {0, 10, "0"},
      {255, 16, "FF"},
      {-255, 16, "-FF"},
      {35, 36, "Z"},
      {-2147483647 - 1, 10, "-2147483648"},
      {5, 2, "101"},
      {123456789, 10, "123456789"},
  };
  char zOut[40];
  for (const Case& c : aCases) {
    EXPECT_STREQ(itoa(c.nValue, zOut, c.nRadix), c.zText) << c.nValue;
  }
  struct Hex {
    const char* zText;
    long nValue;
  };
  const Hex aHex[] = {{"1F", 31}, {"ff", 255}, {"10 x", 16}, {"g", 16}, {"", 0}, {"-1", 0}};
  for (const Hex& h : aHex) EXPECT_EQ(atoh(h.zText), h.nValue) << h.zText;
}

namespace {

std::vector<std::string>& g_dateCommands = *new std::vector<std::string>;
int RecordDateCommand(const char* zCommand) {
  g_dateCommands.emplace_back(zCommand);
  return 0;
}

}  // namespace

TEST(MainSystemDate, SetOnlyWhenAnHourOrMoreFromTheLastSettingInUtc) {
  L_UTILS_vSetCommandRunner(RecordDateCommand);
  struct STEP {
    U32 u32Seconds;        // the time given
    const char* zCommand;  // the command run, or null for none
  } const kSteps[] = {
      {1000, nullptr},                                              // within an hour of 0, the start value
      {3600, "date -u -s 1970.01.01-01:00:00 > /dev/null"},         // an hour on
      {7199, nullptr},                                              // 3599 s later
      {7200, "date -u -s 1970.01.01-02:00:00 > /dev/null"},         // 3600 s later
      {3600, "date -u -s 1970.01.01-01:00:00 > /dev/null"},         // an hour back
      {1677848400, "date -u -s 2023.03.03-13:00:00 > /dev/null"},   // the host's zone plays no part
      {4102444799u, "date -u -s 2099.12.31-23:59:59 > /dev/null"},  // past 2038
  };
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  for (const STEP& s : kSteps) {
    SCOPED_TRACE(s.u32Seconds);
    g_dateCommands.clear();
    L_UTILS_vSetSysDate(s.u32Seconds);
    EXPECT_EQ(g_dateCommands,
              s.zCommand == nullptr ? std::vector<std::string>{} : std::vector<std::string>{s.zCommand});
  }
  unsetenv("TZ");
  tzset();
  L_UTILS_vSetCommandRunner(nullptr);
}

TEST(MainSystemDate, UnderAScratchRootTheCommandIsRecordedNotRun) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([&] {
    setenv("SONARHEAD_ROOT", root.path().c_str(), 1);
    L_UTILS_vSetSysDate(1677848400);
    L_UTILS_vSetSysDate(1677848400 + 7200);
  });
  ASSERT_TRUE(r.bExited);
  std::ifstream in(root.file("/tmp/system-clock"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(),
            "date -u -s 2023.03.03-13:00:00 > /dev/null\n"
            "date -u -s 2023.03.03-15:00:00 > /dev/null\n");
}

}  // namespace test_main
