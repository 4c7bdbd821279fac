// Fatal errors: the "FATAL.LOG" entry, its trace line, and the reset and
// power-off paths that end the process with status 10.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "platform/error.h"
#include "platform/dd_power.h"
#include "platform/h_shutdown.h"
#include "platform/u_reset.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"

namespace test_error {

SUPPORT_TESTS_START_THREADS();

namespace {
// A scratch directory that goes when the test process ends, also after a
// child process wrote into it.
std::string makeTempDir() {
  // The roots live in a function-local static, so each directory stays until the process ends and
  // whatever a child wrote into it is still there to read.
  static std::vector<std::unique_ptr<SUPPORT_ScratchRoot>> s_roots;
  s_roots.push_back(std::make_unique<SUPPORT_ScratchRoot>(false));
  return s_roots.back()->path();
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The time line as ctime writes it, e.g. "Sat Dec 12 05:29:06 2026\n".
const std::regex s_ctimeLine(
    R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n)");
}  // namespace

TEST(FatalError, AppendsATimeLineAndAnErrorLineToTheLog) {
  std::string sDir = makeTempDir();
  ASSERT_FALSE(sDir.empty());
  // ERROR_error writes FATAL.LOG into the directory named by VARNOTH_CWD, as the reads below show.
  setenv("VARNOTH_CWD", sDir.c_str(), 1);
  // Only the first error's standard output is captured; its trace line must appear there too.
  testing::internal::CaptureStdout();
  ERROR_error("src/ui/t_keyboard.cpp", 42, "Somebody else registered the Keyboard Task Mailbox");
  std::string sTrace = testing::internal::GetCapturedStdout();
  ERROR_error("src/x.cpp", 7, "second");

  std::string sLog = readFile(sDir + "/FATAL.LOG");
  // The regex must match the whole log, two time-and-error pairs in call order, so the second
  // error is appended after the first.
  std::regex entry(
      "(" + std::string(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n)") +
      ")error: Somebody else registered the Keyboard Task Mailbox in src/ui/t_keyboard.cpp at 42\n"
      "(" +
      R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n)" +
      ")error: second in src/x.cpp at 7\n");
  EXPECT_TRUE(std::regex_match(sLog, entry)) << sLog;
  EXPECT_NE(sTrace.find(
                "error: Somebody else registered the Keyboard Task Mailbox in src/ui/t_keyboard.cpp at 42\n"),
            std::string::npos)
      << sTrace;
}

TEST(FatalError, LongErrorLineIsCutTo127Characters) {
  std::string sDir = makeTempDir();
  setenv("VARNOTH_CWD", sDir.c_str(), 1);
  std::string sText(200, 'x');
  ERROR_error("f.cpp", 1, sText.c_str());
  std::string sLog = readFile(sDir + "/FATAL.LOG");
  // The position just past the first newline: the length of the time line, where the error line
  // starts.
  size_t nTimeLine = sLog.find('\n') + 1;
  std::string sErrorLine = sLog.substr(nTimeLine);
  EXPECT_TRUE(std::regex_match(sLog.substr(0, nTimeLine), s_ctimeLine)) << sLog;
  // With 200 characters of text the error line is cut to 127 characters, still beginning with the
  // error prefix.
  EXPECT_EQ(sErrorLine.size(), 127U);
  EXPECT_EQ(sErrorLine.substr(0, 12), "error: xxxxx");
}

TEST(FatalError, MissingLogDirectoryIsReportedAndTheResetStillEndsTheProcess) {
  // A subdirectory that is never created, so opening the log fails.
  std::string sDir = makeTempDir() + "/missing";
  setenv("VARNOTH_CWD", sDir.c_str(), 1);
  // Runs in a child because the reset ends the process; the parent reads the child's exit status
  // and output.
  SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    ERROR_error("src/core/h_memory.cpp", 99, "Out of messages in shutdown");
    U_RESET_vReset(FALSE, FALSE);
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  // The failed open is reported with result -1 and errno 2, and the error line is still printed
  // afterwards.
  EXPECT_NE(result.sOutput.find(" Error opening " + sDir +
                                "/FATAL.LOG, Result = -1, error 2, No such file or directory"),
            std::string::npos)
      << result.sOutput;
  EXPECT_NE(result.sOutput.find("error: Out of messages in shutdown in src/core/h_memory.cpp at 99\n"),
            std::string::npos)
      << result.sOutput;
  EXPECT_NE(result.sOutput.find("status 10"), std::string::npos) << result.sOutput;
  struct stat st;
  EXPECT_NE(stat(sDir.c_str(), &st), 0) << "the directory must not be created";
}

TEST(FatalError, EveryResetAndPowerOffPathEndsWithStatusTen) {
  // Two reset variants, the shutdown handler and the power driver's shutdown; each runs in its own
  // child.
  void (*const paths[])() = {
      [] { U_RESET_vReset(FALSE, FALSE); },
      [] { U_RESET_vReset(TRUE, TRUE); },
      [] { H_SHUTDOWN_vShutdown(); },
      [] { DD_POWER_vShutdown(); },
  };
  for (auto path : paths) {
    SUPPORT_CHILD_RESULT result = SUPPORT_runChild(path);
    EXPECT_TRUE(result.bExited);
    EXPECT_EQ(result.nStatus, 10);
    // The exit line names the power driver's source.
    std::regex exitLine(R"(exit from file [^ ]*dd_power\.cpp line #[0-9]+ status 10)");
    EXPECT_TRUE(std::regex_search(result.sOutput, exitLine)) << result.sOutput;
  }
  DD_POWER_vSetupPins();
}

TEST(FatalError, RtRaiseRecordsItsOwnSourceAndLine) {
  std::string sDir = makeTempDir();
  setenv("VARNOTH_CWD", sDir.c_str(), 1);
  SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] { __rt_raise(); });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  std::string sLog = readFile(sDir + "/FATAL.LOG");
  // The line must end the log and name error.cpp at 514, the raise's own place rather than a
  // caller's.
  std::regex line(R"(error: rt_raise in [^ ]*error\.cpp at 514\n$)");
  EXPECT_TRUE(std::regex_search(sLog, line)) << sLog;
}

TEST(FatalError, DefaultDirectoryLiesUnderTheScratchRoot) {
  // With VARNOTH_CWD unset, the log goes to usr/varnoth under SONARHEAD_ROOT.
  unsetenv("VARNOTH_CWD");
  std::string sRoot = makeTempDir();
  setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
  struct stat st {};
  ASSERT_EQ(stat((sRoot + "/usr/varnoth").c_str(), &st), 0);  // laid out with the root
  ERROR_error("a.cpp", 3, "text");
  std::string sLog = readFile(sRoot + "/usr/varnoth/FATAL.LOG");
  EXPECT_NE(sLog.find("error: text in a.cpp at 3\n"), std::string::npos) << sLog;
}

}  // namespace test_error
