// The whole unit, the real sonarhead, on a scratch root: with every
// stand-in laid out it runs to its timed end with no fatal error, and with
// any one device missing each driver takes its own missing-device path
// while the unit still runs (the pulse counter's missing device is a fatal
// error once the speed task opens it); a collapsed supply shuts it down in
// order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/h_dbids.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "support/paths.h"

// The process's environment, a global of the C library.
extern char** environ;

namespace test_unit_devices {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {
namespace fs = std::filesystem;

// One run of the unit on its own scratch root, its trace and standard
// error in a file of that root.
struct UNIT_RUN {
  std::unique_ptr<SUPPORT_ScratchRoot> pRoot = std::make_unique<SUPPORT_ScratchRoot>(false);
  pid_t pid = -1;
  int nStatus = -1;  // exit status, -1 when it did not exit
  std::string sOutput;

  std::string logPath() const { return pRoot->path() + "/unit.out"; }
  std::string fatalLog() const {
    std::ifstream in(pRoot->file("/usr/varnoth/FATAL.LOG"));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

// Starts the unit with "quit_sec" seconds of run time (and an option word
// when given); the environment is
// the test's, with SONARHEAD_ROOT naming the run's root and no VARNOTH_CWD,
// so that the settings and the fatal-error log go to its /usr/varnoth.
void start(UNIT_RUN& run, const char* zQuitSeconds, const char* zOption = nullptr) {
  SUPPORT_vStartingWholeUnit();
  std::vector<std::string> env;
  for (char** p = environ; *p != nullptr; ++p) {
    std::string s(*p);
    if (s.rfind("SONARHEAD_ROOT=", 0) != 0 && s.rfind("VARNOTH_CWD=", 0) != 0) {
      env.push_back(s);
    }
  }
  env.push_back("SONARHEAD_ROOT=" + run.pRoot->path());
  std::vector<char*> envp;
  for (std::string& s : env) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.logPath().c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string sProgram = SUPPORT_zProgram("sonarhead");
  char zQuit[] = "quit_sec";
  std::string sSeconds = zQuitSeconds;
  std::string sOption = zOption != nullptr ? zOption : "";
  char* argv[] = {sProgram.data(), zQuit, sSeconds.data(), zOption != nullptr ? sOption.data() : nullptr,
                  nullptr};
  if (posix_spawn(&run.pid, sProgram.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
    run.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Waits for the unit's own end ("quit_sec" bounds it) and reads its output.
void finish(UNIT_RUN& run) {
  int nWait = 0;
  if (run.pid > 0 && waitpid(run.pid, &nWait, 0) == run.pid && WIFEXITED(nWait)) {
    run.nStatus = WEXITSTATUS(nWait);
  }
  std::ifstream in(run.logPath());
  std::ostringstream out;
  out << in.rdbuf();
  run.sOutput = out.str();
}

struct MISSING_DEVICE {
  const char* zUnitPath;  // what is taken out of the scratch root ("" none)
  const char* zSign;      // what the unit reports for it ("" nothing)
};

TEST(UnitOnScratchRoot, RunsWithAnyOneStandInMissing) {
  const MISSING_DEVICE rows[] = {
      {"", ""},
      {"/dev/fb0", ""},
      {"/dev/input/event6", ""},
      {"/dev/buzzer0", ""},
      {"/dev/sonar0", ""},
      {"/dev/ainput0", ""},
      {"/dev/ainput1", ""},
      {"/dev/ainput2", ""},
      {"/sys/class/backlight/pwm-backlight/brightness", ""},
      {"/sys/class/pwm/ehrpwm.2:0/run", ""},
      {"/usr/varnoth/SONARSIM", ""},
  };
  // All runs at once: each ends by its own timer.
  std::vector<UNIT_RUN> runs(std::size(rows));
  for (size_t i = 0; i < runs.size(); ++i) {
    if (rows[i].zUnitPath[0] != '\0') {
      std::error_code ec;
      fs::remove_all(runs[i].pRoot->file(rows[i].zUnitPath), ec);
    }
    start(runs[i], "3");
    ASSERT_GT(runs[i].pid, 0) << rows[i].zUnitPath;
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    finish(runs[i]);
    const std::string sRow =
        std::string("missing: ") + (rows[i].zUnitPath[0] ? rows[i].zUnitPath : "nothing");
    EXPECT_EQ(runs[i].nStatus, 4) << sRow << "\n" << runs[i].sOutput.substr(0, 4000);
    EXPECT_NE(runs[i].sOutput.find("quit seconds expired"), std::string::npos) << sRow;
    EXPECT_EQ(runs[i].fatalLog(), "") << sRow;
    EXPECT_EQ(runs[i].sOutput.find("error: "), std::string::npos) << sRow;
    EXPECT_NE(runs[i].sOutput.find(rows[i].zSign), std::string::npos) << sRow;
  }
  // Once the display task sets the screen up, the stand-in grows to its
  // four pages; without the device the surface reports the failed open
  // and the display stays dark while the unit runs on.
  EXPECT_EQ(runs[0].sOutput.find("omapfb_open"), std::string::npos);
  if (fs::file_size(runs[0].pRoot->file("/dev/fb0")) == 800u * 480u * 2u * 4u) {
    EXPECT_NE(runs[1].sOutput.find("omapfb_open: No such file or directory"), std::string::npos);
  }
}

// TRUE once the process catches SIGHUP (its "SigCgt" mask in /proc holds
// the signal): the trigger is installed.
bool catchesHangup(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string sLine;
  while (std::getline(in, sLine)) {
    if (sLine.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(sLine.substr(7), nullptr, 16) >> (SIGHUP - 1) & 1) != 0;
    }
  }
  return false;
}

bool stillRunning(pid_t pid) {
  int nWait = 0;
  return waitpid(pid, &nWait, WNOHANG) == 0;
}

// TRUE when the picture is, pixel for pixel, one of the four pages of the
// frame-buffer stand-in as it holds them now.
bool isAPage(const PNGDUMP_IMAGE& image, const std::string& sFrameBuffer) {
  constexpr size_t kPagePixels = 800 * 480;
  std::ifstream in(sFrameBuffer, std::ios::binary);
  std::vector<uint16_t> pixels(4 * kPagePixels);
  if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 2))) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (PNGDUMP_nCompare(image, 800, 480, pixels.data() + i * kPagePixels, 800, false) == 0) return true;
  }
  return false;
}

// A person's screenshot of the running unit: SIGHUP gives tmp/screen.png of
// the scratch root, an 800 x 480 picture of the page shown, and the unit runs
// on to its timed end.
TEST(UnitOnScratchRoot, HangupWritesTheShownPageAndTheUnitRunsOn) {
  UNIT_RUN run;
  start(run, "12");
  ASSERT_GT(run.pid, 0);
  const std::string sShot = run.pRoot->file("/tmp/screen.png");
  // The display task maps the frame buffer early in the start-up.
  const bool bInstalled = SUPPORT_bWaitUntil([&] { return catchesHangup(run.pid); }, 10000);
  bool bWritten = false;
  bool bRunning = false;
  bool bAPage = false;
  PNGDUMP_IMAGE image;
  // The unit goes on drawing: a page shown at the shot may be drawn over
  // before it is compared, so a mismatch asks again, a few times at most.
  for (int i = 0; bInstalled && !bAPage && i < 5; ++i) {
    std::error_code ec;
    fs::remove(sShot, ec);
    ASSERT_EQ(kill(run.pid, SIGHUP), 0);
    bWritten = SUPPORT_bWaitUntil([&] { return access(sShot.c_str(), F_OK) == 0; }, 10000);
    bRunning = stillRunning(run.pid);
    if (!bWritten || !bRunning) break;
    ASSERT_TRUE(PNGDUMP_bRead(sShot.c_str(), &image));
    bAPage = isAPage(image, run.pRoot->file("/dev/fb0"));
  }
  finish(run);
  ASSERT_TRUE(bInstalled) << "no screenshot trigger\n" << run.sOutput.substr(0, 4000);
  EXPECT_TRUE(bWritten);
  EXPECT_TRUE(bRunning) << "a screenshot must not end the unit";
  EXPECT_EQ(image.nWidth, 800);
  EXPECT_EQ(image.nHeight, 480);
  EXPECT_TRUE(bAPage) << "the picture is none of the pages";
  EXPECT_FALSE(fs::exists(sShot + ".part"));
  EXPECT_EQ(run.nStatus, 4) << run.sOutput.substr(0, 4000);
  EXPECT_EQ(run.fatalLog(), "");
}

TEST(UnitOnScratchRoot, MissingPulseCounterEndsTheUnitAtTheSpeedTasksStart) {
  UNIT_RUN run;
  fs::remove(run.pRoot->file("/dev/paddlewheel"));
  // The fatal error ends the unit; the quit time only bounds a unit that
  // runs on, and must not come first on a slow machine (the processor
  // emulator takes over 3 s to the font set-up alone).
  start(run, "30");
  ASSERT_GT(run.pid, 0);
  finish(run);
  EXPECT_EQ(run.nStatus, 10) << run.sOutput.substr(0, 4000);
  EXPECT_NE(
      run.fatalLog().find("error: DD_SPEED_vInit open? in ./Working/SOURCE/Platform/AM335X/dd_speed at 71"),
      std::string::npos);
}

std::string fileText(const std::string& sPath) {
  std::ifstream in(sPath);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// With the analogue readings switched off the battery and temperature tasks
// wait for their first reading without end, never reaching their mail
// loops, and the unit runs to its timed end.
TEST(UnitOnScratchRoot, WithoutAnalogueReadingsTheUnitRunsAndEndsCleanly) {
  UNIT_RUN run;
  start(run, "4", "no_adc");
  ASSERT_GT(run.pid, 0);
  finish(run);
  EXPECT_EQ(run.nStatus, 4) << run.sOutput.substr(0, 4000);
  EXPECT_NE(run.sOutput.find("quit seconds expired"), std::string::npos);
  EXPECT_EQ(run.fatalLog(), "");
  // The closing list of semaphores: nobody waits on the two mailboxes.
  for (const char* zSema : {"SEMA_MBOX_BATT: pending task #0", "SEMA_MBOX_WTEMP: pending task #0"}) {
    EXPECT_NE(run.sOutput.find(zSema), std::string::npos) << zSema;
  }
}

// The supply falls to 0.71 V (the analogue stand-in reads 0) on a unit in
// the normal running state (serial number and quick set-up in its store):
// the battery task asks the keyboard task for the shutdown, which asks every
// task in turn, the NVRAM task last, and powers off (status 10). Settings
// the tasks wrote while running, which only the shutdown's save stores,
// are in the store afterwards.
TEST(UnitOnScratchRoot, ACollapsedSupplyShutsTheUnitDownInOrder) {
  UNIT_RUN run;
  const std::string sStore = run.pRoot->file("/usr/varnoth");
  setenv("VARNOTH_CWD", sStore.c_str(), 1);
  SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, 1}});
  unsetenv("VARNOTH_CWD");
  ASSERT_EQ(DB_SUPPORT_s64Stored(sStore, DBID_SFTM), -1);
  start(run, "60");
  ASSERT_GT(run.pid, 0);
  const bool bRunning = SUPPORT_bWaitUntil(
      [&] { return fileText(run.logPath()).find("s_vStartSystem: system state 3") != std::string::npos; },
      30000);
  std::ofstream(run.pRoot->file("/dev/ainput0")) << "0\n";
  finish(run);
  ASSERT_TRUE(bRunning) << run.sOutput.substr(0, 4000);
  EXPECT_EQ(run.nStatus, 10) << run.sOutput.substr(0, 4000);
  const size_t iDown = run.sOutput.find("T_KEYBOARD_vShutdown: power down");
  ASSERT_NE(iDown, std::string::npos) << run.sOutput.substr(0, 4000);
  const std::string sAfter = run.sOutput.substr(iDown);
  const size_t iStartup = sAfter.find("s_vShutdown: shut down");
  EXPECT_NE(iStartup, std::string::npos) << "the start-up task asked\n" << sAfter;
  EXPECT_GT(sAfter.find("T_KEYBOARD_vShutdown: power off"), iStartup) << sAfter;
  EXPECT_EQ(sAfter.find("did not acknowledge"), std::string::npos) << sAfter;
  EXPECT_EQ(sAfter.find("refused"), std::string::npos) << sAfter;
  EXPECT_EQ(run.fatalLog(), "");
  // The temperature task marked its readout placed while running; the
  // low-battery set point holds its default, 8.0 V.
  EXPECT_EQ(DB_SUPPORT_s64Stored(sStore, DBID_SFTM), 1);
  EXPECT_EQ(DB_SUPPORT_s64Stored(sStore, DBID_SLBV), 0x41000000);
}
}  // namespace

}  // namespace test_unit_devices
