// The serial line with the serial task and a pseudo-terminal: XMODEM-1K
// with lrzsz as the real peer (rx takes the unit's blocks, sx's blocks reach
// the unit, a block sent again for a lost ACK arrives once), and the PC
// link's rate commands.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "real_peer.h"
#include "scripted_line.h"
#include "service/u_xmodem.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_xmodem_line {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kPeerSeconds = 60;
// The unit and lrzsz keep the machine's time: each wait is for the event
// itself, and its bound only ends a test whose event never comes, however
// loaded the machine.
constexpr int kLineWaitMs = 120000;

// A peer (lrzsz) on a socket pair behind a proxy to the unit's line, the
// proxy in a thread of its own: a byte of either direction is lost when
// that direction's filter says so (each filter keeps its own counts), and
// everything the unit sent is kept.
class ProxiedPeer {
 public:
  typedef std::function<bool(char)> LOSES;  // true: the byte is lost

  ProxiedPeer(const SUPPORT_PtyPair& line, const std::vector<std::string>& argv, const std::string& sDir,
              LOSES losesFromUnit, LOSES losesFromPeer)
      : m_line(line), m_losesFromUnit(std::move(losesFromUnit)), m_losesFromPeer(std::move(losesFromPeer)) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    m_fd = fds[0];
    m_peer = peer::start(argv, fds[1], fds[1], kPeerSeconds, sDir, "peer.log");
    close(fds[1]);
    m_thread = std::thread([this] { run(); });
  }
  ~ProxiedPeer() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) close(m_fd);
  }
  ProxiedPeer(const ProxiedPeer&) = delete;
  ProxiedPeer& operator=(const ProxiedPeer&) = delete;

  // Waits for the peer to end (its time limit bounds the wait): its exit
  // status, -1 when it did not exit.
  int finish() { return peer::finish(m_peer); }
  // Everything the unit has sent so far.
  std::string fromUnit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sFromUnit;
  }
  // Ends the proxy: the line is the test's again.
  void stop() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  static std::string passed(const char* p, ssize_t n, const LOSES& loses) {
    std::string s;
    for (ssize_t i = 0; i < n; ++i) {
      if (!loses(p[i])) s += p[i];
    }
    return s;
  }
  void run() {
    while (!m_bStop.load()) {
      pollfd pfd[2] = {{m_line.fd(), POLLIN, 0}, {m_fd, POLLIN, 0}};
      if (poll(pfd, 2, 50) <= 0) continue;
      char ac[4096];
      if ((pfd[0].revents & POLLIN) != 0) {
        const ssize_t n = read(m_line.fd(), ac, sizeof ac);
        if (n > 0) {
          std::lock_guard<std::mutex> lock(m_mutex);
          m_sFromUnit.append(ac, static_cast<size_t>(n));
        }
        const std::string sOut = passed(ac, n, m_losesFromUnit);
        // The peer may have ended already (an aborted transfer): its end of
        // the pair is closed, which must end the proxy, not the test by
        // SIGPIPE.
        if (!sOut.empty() && send(m_fd, sOut.data(), sOut.size(), MSG_NOSIGNAL) < 0) break;
      }
      if ((pfd[1].revents & (POLLIN | POLLHUP)) != 0) {
        const ssize_t n = read(m_fd, ac, sizeof ac);
        if (n <= 0) break;
        const std::string sOut = passed(ac, n, m_losesFromPeer);
        if (!sOut.empty() && !m_line.send(sOut)) break;
      }
    }
  }

  const SUPPORT_PtyPair& m_line;
  LOSES m_losesFromUnit, m_losesFromPeer;  // used by the proxy's thread alone
  int m_fd = -1;                           // the proxy's end of the socket pair
  peer::PROCESS m_peer;
  std::atomic<bool> m_bStop{false};
  std::mutex m_mutex;       // guards m_sFromUnit
  std::string m_sFromUnit;  // everything the unit sent
  std::thread m_thread;
};

class XmodemLine : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
    ASSERT_EQ(L_TASK_Start(UARTTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return U_UART_bSerialTaskRuns() == TRUE; }, kLineWaitMs));
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_UART_bStartPeriodOver() == TRUE; }, kLineWaitMs));
  }
  // Runs the transfer in a task that owns channel 2; returns once it is
  // over (or the time ran out).
  void transfer(std::function<BOOLEAN()> body) {
    ASSERT_EQ(SUPPORT_eStartTask(PCCTASK,
                                 [this, body] {
                                   U_UART_bRegisterForChannel(2, 0, -1);
                                   while (!T_UART_bChannelIsOwned(2)) sched_yield();
                                   m_bResult = body();
                                   m_bDone = true;
                                 }),
              0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([this] { return m_bDone.load(); }, kPeerSeconds * 1000));
  }
  std::string file(const char* zName) const { return m_root.path() + "/" + zName; }

  SUPPORT_ScratchRoot m_root;
  SUPPORT_PtyPair m_line{m_root.file("/dev/ttyO3")};
  std::atomic<bool> m_bDone{false};
  std::atomic<BOOLEAN> m_bResult{FALSE};
};

TEST_F(XmodemLine, RxTakesTheUnitsBlocks) {
  const std::string sData = scripted::pattern(3000, 9);
  peer::PROCESS peerRun =
      peer::start({"rx", "-c", "got.bin"}, m_line.fd(), m_line.fd(), kPeerSeconds, m_root.path(), "rx.log");
  std::string sBuffer = sData;
  transfer(
      [&] { return U_XMODEM_bTransmit(2, reinterpret_cast<BYTE*>(sBuffer.data()), 3000, nullptr, nullptr); });
  // The receiving side judges: on a pseudo-terminal rx's last ACK may be
  // lost as it restores the line on leaving.
  EXPECT_EQ(peer::finish(peerRun), 0) << peer::readFile(file("rx.log"));
  const std::string sGot = peer::readFile(file("got.bin"));
  EXPECT_EQ(sGot.size(), 3072u);
  EXPECT_TRUE(sGot == sData + std::string(72, '\x1A'));
}

TEST_F(XmodemLine, SxBlocksReachTheUnit) {
  const std::string sData = scripted::pattern(2500, 3);
  peer::writeFile(file("send.bin"), sData);
  peer::PROCESS peerRun =
      peer::start({"sx", "-k", "send.bin"}, m_line.fd(), m_line.fd(), kPeerSeconds, m_root.path());
  std::vector<BYTE> buffer(4096, 0);
  S32 s32Size = 4096;
  transfer([&] { return U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr); });
  EXPECT_TRUE(m_bResult.load());
  EXPECT_EQ(peer::finish(peerRun), 0);
  // Two long blocks, then the rest in short ones, the last filled.
  ASSERT_EQ(s32Size, 2560);
  EXPECT_TRUE(std::string(buffer.begin(), buffer.begin() + 2500) == sData);
  EXPECT_EQ(std::string(buffer.begin() + 2500, buffer.begin() + 2560), std::string(60, '\x1A'));
}

// sx on a socket pair behind a proxy that loses the unit's second ACK: sx
// (2-s time-out) sends the block again, within the unit's 5-s wait; the
// unit acknowledges the repeat and stores it once.
TEST_F(XmodemLine, BlockSentAgainForALostAckArrivesOnce) {
  const std::string sData = scripted::pattern(5000, 5);
  peer::writeFile(file("send.bin"), sData);
  int nAcks = 0;
  ProxiedPeer sx(
      m_line, {"sx", "-k", "-t", "20", "send.bin"}, m_root.path(),
      [&nAcks](char c) { return c == '\x06' && ++nAcks == 2; }, [](char) { return false; });
  std::vector<BYTE> buffer(8192, 0);
  S32 s32Size = 8192;
  transfer([&] { return U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr); });
  const int nExit = sx.finish();
  sx.stop();
  EXPECT_GE(nAcks, 2) << "the second ACK lost";
  EXPECT_TRUE(m_bResult.load());
  EXPECT_EQ(nExit, 0) << peer::readFile(file("peer.log"));
  ASSERT_EQ(s32Size, 5120);
  EXPECT_TRUE(std::string(buffer.begin(), buffer.begin() + 5000) == sData);
}

// The PC link's re-flash receive from sx on a socket pair behind a proxy
// that loses the first sending of the second block: the unit stops waiting
// for it after 5 s, before sx's 10-s time-out, cancels and lets the line
// fall quiet; sx gives up at the cancel. Nothing of the transfer reaches
// the link's commands (each line of the image would be refused "#NAK"):
// the next line the link answers is the PC's.
TEST_F(XmodemLine, AbortedReceiveLeavesNoBlockToTheCommands) {
  L_MBOX_DefineSema(M_PCCOM, SEMA_MBOX_PCC);
  H_DATABASE_bUpdateValueU32(DBID_CCST, 3, P_NORMAL);
  ASSERT_EQ(L_TASK_Start(PCCTASK), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TPCC, nullptr, nullptr, nullptr); },
                                 kLineWaitMs));
  std::string sImage;
  while (sImage.size() < 8192) sImage += "#Z\r";
  peer::writeFile(file("image.bin"), sImage);
  const std::string sAck = "#ACK\n\r";
  ASSERT_TRUE(m_line.send("\r#B\r"));
  ASSERT_EQ(m_line.receive(sAck.size(), kLineWaitMs), sAck);

  // sx's bytes: block 1 passes, the first sending of block 2 is lost.
  constexpr size_t kBlockOnWire = 1029;
  size_t nFromPeer = 0;
  ProxiedPeer sx(
      m_line, {"sx", "-k", "-t", "100", "image.bin"}, m_root.path(), [](char) { return false; },
      [&nFromPeer](char) {
        const size_t n = nFromPeer++;
        return n >= kBlockOnWire && n < 2 * kBlockOnWire;
      });
  const int nExit = sx.finish();
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return L_MUTEX_GetOwnerTaskID(RES_XMODEM) == 0; }, kPeerSeconds * 1000))
      << "the transfer has given up";
  sx.stop();
  EXPECT_NE(nExit, 0) << "sx was cancelled: " << peer::readFile(file("peer.log"));
  const std::string sTest = "#1234567890\r\n";
  ASSERT_TRUE(m_line.send("#T\r"));
  std::string sAfter = m_line.receive(sTest.size(), kLineWaitMs);
  // The end of the cancel may reach the line after sx has gone and its
  // proxy no longer takes the unit's bytes: it then comes before the answer.
  size_t nLateCancel = 0;
  while (nLateCancel < sAfter.size() && sAfter[nLateCancel] == '\x18') ++nLateCancel;
  if (nLateCancel > 0) sAfter = sAfter.substr(nLateCancel) + m_line.receive(nLateCancel, kLineWaitMs);
  const std::string sFromUnit = sx.fromUnit() + std::string(nLateCancel, '\x18');
  EXPECT_EQ(sFromUnit.find('#'), std::string::npos) << "no reply during the transfer";
  EXPECT_NE(sFromUnit.find(std::string(8, '\x18')), std::string::npos) << "the cancel";
  EXPECT_EQ(sAfter, sTest) << "the PC's line is the next one answered";
}

}  // namespace

namespace {

// The PC link on the line: a "#" line takes the channel; 'b' answers at the
// new rate, 'n' at the old one before it changes.
TEST_F(XmodemLine, RateCommandsAnswerOnTheRightSideOfTheChange) {
  L_MBOX_DefineSema(M_PCCOM, SEMA_MBOX_PCC);
  H_DATABASE_bUpdateValueU32(DBID_CCST, 3, P_NORMAL);
  ASSERT_EQ(L_TASK_Start(PCCTASK), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TPCC, nullptr, nullptr, nullptr); },
                                 kLineWaitMs));
  const std::string sAck = "#ACK\n\r";
  ASSERT_TRUE(m_line.send("\r#b\r"));
  EXPECT_EQ(m_line.receive(sAck.size(), kLineWaitMs), sAck);
  EXPECT_EQ(m_line.baud(), 115200u);
  ASSERT_TRUE(m_line.send("#n\r"));
  EXPECT_EQ(m_line.receive(sAck.size(), kLineWaitMs), sAck);
  EXPECT_EQ(m_line.baud(), 115200u) << "answered before the change";
  EXPECT_TRUE(SUPPORT_bWaitUntil([this] { return m_line.baud() == 38400u; }, kLineWaitMs));
}

}  // namespace

}  // namespace test_xmodem_line
