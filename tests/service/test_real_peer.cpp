// The real peer's process (real_peer.h) in a process whose other thread
// reaps any ended child, as the unit's display does at every refresh: the
// PC-link tests run their peer inside the unit's process, where a wait of
// the test's own for the peer found it gone now and then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "real_peer.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"

namespace test_real_peer {

SUPPORT_TESTS_START_THREADS();

namespace {

// Reaps every child that ends, without waiting, until it is stopped.
class Reaper {
 public:
  Reaper()
      : m_thread([this] {
          while (!m_bStop.load()) waitpid(-1, nullptr, WNOHANG);
        }) {}
  ~Reaper() {
    m_bStop = true;
    m_thread.join();
  }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

 private:
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

TEST(RealPeer, ExitStatusComesThroughWhateverReapsTheProcessesChildren) {
  const struct {
    const char* zScript;
    bool bKill;
    int nExpected;
  } cases[] = {
      {"exit 0", false, 0},
      {"exit 3", false, 3},
      {"read line", true, -1},  // killed while it waits: no exit status
  };
  SUPPORT_ScratchRoot root;
  const int fdNull = open("/dev/null", O_RDWR);
  ASSERT_GE(fdNull, 0);
  int afdIn[2];
  ASSERT_EQ(pipe(afdIn), 0);
  Reaper reaper;
  // Each case often enough that a stolen status would show.
  for (int nRound = 0; nRound < 20; ++nRound) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.zScript);
      peer::PROCESS p = peer::start({"sh", "-c", c.zScript}, afdIn[0], fdNull, 60, root.path());
      ASSERT_GT(p.pid, 0);
      if (c.bKill) peer::kill(p);
      ASSERT_EQ(peer::finish(p), c.nExpected) << "round " << nRound;
    }
  }
  close(afdIn[0]);
  close(afdIn[1]);
  close(fdNull);
}

}  // namespace

}  // namespace test_real_peer
