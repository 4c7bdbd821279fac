// The unit's shell commands beside the display's reap of ended children: a
// command's exit status stays its own while another thread reaps, as the
// display does at every refresh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "kernel/l_utils.h"
#include "support/threads_check.h"

namespace test_utils {

SUPPORT_TESTS_START_THREADS();

namespace {

TEST(ShellCommands, ExitStatusStaysTheCommandsWhileEndedChildrenAreReaped) {
  const struct {
    const char* zCommand;
    int nExit;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"true", 0}, {"false", 1}};
  std::atomic<bool> bStop{false};
  std::thread reaper([&] {
    while (!bStop.load()) L_UTILS_vReapOneChild();
  });
  // Each case often enough that a status taken by the reap would show.
  for (int nRound = 0; nRound < 20; ++nRound) {
    for (const auto& c : cases) {
      const int nResult = L_UTILS_nSystem(c.zCommand);
      ASSERT_TRUE(nResult != -1 && WIFEXITED(nResult)) << c.zCommand << ", round " << nRound;
      EXPECT_EQ(WEXITSTATUS(nResult), c.nExit) << c.zCommand;
    }
  }
  bStop = true;
  reaper.join();
}

TEST(ShellCommands, AnEndedChildOfNoCommandIsReaped) {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  ASSERT_GT(pid, 0);
  // The child has ended once its state reads as a zombie; one reap takes it.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  L_UTILS_vReapOneChild();
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "the child was reaped";
}

}  // namespace

}  // namespace test_utils
