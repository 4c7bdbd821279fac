/*
 * Opens a pseudo-terminal pair for a test. The test keeps the master end, and the terminal end is
 * held open in raw mode and can be reached through a symlink. send writes until every byte is out.
 * Under the test clock it switches the master to non-blocking and waits for room through
 * L_CLOCK_nPoll, restoring the old flags on every return. receive collects bytes until it has
 * nBytes or the deadline passes, measured on the test clock or on steady_clock. The destructor
 * removes the link before closing both ends.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "kernel/l_clock.h"

SUPPORT_PtyPair::SUPPORT_PtyPair(const std::string& sLink) : m_sLink(sLink) {
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  m_fdMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The test fails, but the object still stands, and the destructor closes whatever was opened.
  if (m_fdMaster < 0 || grantpt(m_fdMaster) != 0 || unlockpt(m_fdMaster) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  const char* zSlave = ptsname(m_fdMaster);
  m_fdHold = open(zSlave, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (m_fdHold < 0 || tcgetattr(m_fdHold, &tio) != 0) {
    ADD_FAILURE() << "pseudo-terminal not usable";
    return;
  }
  // Raw mode passes bytes through with no echo, line editing or translation; VMIN 1 with VTIME 0
  // makes a read wait for at least one byte, with no time limit.
  cfmakeraw(&tio);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  tcsetattr(m_fdHold, TCSANOW, &tio);
  if (!m_sLink.empty()) {
    // Removes anything already at the path first, since symlink fails when the name exists.
    unlink(m_sLink.c_str());
    EXPECT_EQ(symlink(zSlave, m_sLink.c_str()), 0) << m_sLink;
  }
}

SUPPORT_PtyPair::~SUPPORT_PtyPair() {
  if (!m_sLink.empty()) {
    unlink(m_sLink.c_str());
  }
  if (m_fdHold >= 0) {
    close(m_fdHold);
  }
  if (m_fdMaster >= 0) {
    close(m_fdMaster);
  }
}

bool SUPPORT_PtyPair::send(const std::string& s) const {
  // On the test clock a full line is waited for as the unit's input is: the
  // clock may move while the unit's tasks sleep, and the bytes go as room
  // comes.
  const bool bTestClock = L_CLOCK_bTestClock();
  // The old flags are fetched only under the test clock, and only then put back.
  const int nFlags = bTestClock ? fcntl(m_fdMaster, F_GETFL) : 0;
  if (bTestClock) fcntl(m_fdMaster, F_SETFL, nFlags | O_NONBLOCK);
  // Restores the flags on every return, including the early false.
  struct RestoreFlags {
    int fd, nFlags;
    bool bOn;
    ~RestoreFlags() {
      if (bOn) fcntl(fd, F_SETFL, nFlags);
    }
  } restore{m_fdMaster, nFlags, bTestClock};
  size_t nDone = 0;
  while (nDone < s.size()) {
    ssize_t n = write(m_fdMaster, s.data() + nDone, s.size() - nDone);
    // A write interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && bTestClock && errno == EAGAIN) {
      pollfd pfd{m_fdMaster, POLLOUT, 0};
      // A timeout of -1 waits as long as it takes for room.
      L_CLOCK_nPoll(&pfd, 1, -1);
      continue;
    }
    // A zero write or any other error ends with false; bytes already written stay sent.
    if (n <= 0) {
      return false;
    }
    nDone += static_cast<size_t>(n);
  }
  return true;
}

std::string SUPPORT_PtyPair::receive(size_t nBytes, int nMillis) const {
  std::string s;
  if (L_CLOCK_bTestClock()) {
    // The unit's time: the wait lets the test clock move, and ends after
    // nMillis of it.
    const U64 u64Limit = L_CLOCK_qwGetTimeInMillis() + static_cast<U64>(nMillis);
    while (s.size() < nBytes) {
      const U64 u64Now = L_CLOCK_qwGetTimeInMillis();
      if (u64Now >= u64Limit) break;
      pollfd pfd{m_fdMaster, POLLIN, 0};
      // The timeout is the time left; a timeout or an error only sends the loop back to check the
      // clock again.
      if (L_CLOCK_nPoll(&pfd, 1, static_cast<int>(u64Limit - u64Now)) <= 0) continue;
      char ac[256];
      // Asks for no more than the bytes still wanted, at most 256 at once, so the result never
      // exceeds nBytes.
      const ssize_t n = read(m_fdMaster, ac, std::min(sizeof ac, nBytes - s.size()));
      if (n > 0) s.append(ac, static_cast<size_t>(n));
    }
    return s;
  }
  // steady_clock does not move when the wall clock is set.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
  while (s.size() < nBytes) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A zero or negative nMillis returns at once, empty.
    if (left.count() <= 0) {
      break;
    }
    pollfd pfd{m_fdMaster, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char ac[256];
    ssize_t n = read(m_fdMaster, ac, std::min(sizeof ac, nBytes - s.size()));
    if (n > 0) {
      s.append(ac, static_cast<size_t>(n));
    }
  }
  return s;
}

unsigned SUPPORT_PtyPair::baud() const {
  termios tio{};
  // Returns 0 when the terminal end is not open or its settings cannot be read.
  if (m_fdHold < 0 || tcgetattr(m_fdHold, &tio) != 0) return 0;
  switch (cfgetospeed(&tio)) {
    case B300:
      return 300;
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}
