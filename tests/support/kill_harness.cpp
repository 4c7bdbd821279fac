/*
 * Runs a body in a forked child and kills it at a chosen point, so tests can see what an
 * interrupted operation leaves behind. The body calls SUPPORT_KILL_vBeforeCall before each counted
 * step and stops when the count reaches the child's stop number; SUPPORT_KILL_vProgress reports
 * steps instead. The static trio s_fdNotify, s_nStopAt and s_nCalls is set only in a child, so
 * both hooks do nothing in the test process. SUPPORT_KillFrom prepares once in a template process
 * and snapshots the given folders. For each run it restores those folders and has the template
 * fork a run from its prepared memory.
 */
#include "support/kill_harness.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

int s_fdNotify = -1;  // the child's end of the pipe to the parent
int s_nStopAt = -1;   // the call to stop before
int s_nCalls = 0;     // calls counted so far

// Forks a child running body with the pipe's write end for its notices.
pid_t startChild(int fds[2], int nStopAt, const std::function<void()>& body) {
  // Buffered output is flushed first, so the child does not write the parent's pending text a
  // second time.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    s_fdNotify = fds[1];
    s_nStopAt = nStopAt;
    s_nCalls = 0;
    body();
    // _exit skips the exit handlers and stream flushing inherited from the parent.
    _exit(0);
  }
  // The parent closes its write end so that the pipe reports end of file once the child is gone.
  close(fds[1]);
  return pid;
}

// Reads one byte within the time limit: 1 read, 0 end of file, -1 none.
int readByte(int fd, int nMillis) {
  pollfd p{fd, POLLIN, 0};
  // A time-out and a poll error both give -1; a negative limit makes poll wait without end.
  if (poll(&p, 1, nMillis) <= 0) {
    return -1;
  }
  char c = 0;
  const ssize_t n = read(fd, &c, 1);
  return n == 1 ? 1 : (n == 0 ? 0 : -1);
}

bool killAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  // True only when the child died of the SIGKILL sent here.
  return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

void SUPPORT_KILL_vBeforeCall() {
  // Counts every call from 0; the call numbered s_nStopAt never starts.
  if (s_fdNotify < 0 || s_nCalls++ != s_nStopAt) {
    return;
  }
  const char c = 's';
  (void)!write(s_fdNotify, &c, 1);
  for (;;) {
    pause();
  }
}

void SUPPORT_KILL_vProgress() {
  if (s_fdNotify >= 0) {
    const char c = 'p';
    (void)!write(s_fdNotify, &c, 1);
  }
}

SUPPORT_KILL_END SUPPORT_KILL_eRunStoppedAt(int n, const std::function<void()>& body, int nMillis) {
  int fds[2];
  if (pipe(fds) != 0) {
    return SUPPORT_KILL_END::FAILED;
  }
  const pid_t pid = startChild(fds, n, body);
  const int nRead = readByte(fds[0], nMillis);
  close(fds[0]);
  // Any byte from the child ends the wait, and the child is then killed.
  if (nRead == 1) {
    return killAndReap(pid) ? SUPPORT_KILL_END::KILLED : SUPPORT_KILL_END::FAILED;
  }
  // With no byte in time, the child is killed and reaped, and the run counts as failed.
  if (nRead < 0) {
    killAndReap(pid);
    return SUPPORT_KILL_END::FAILED;
  }
  int status = 0;
  // End of file means the child ran past every call; it counts as finished only with exit status
  // 0.
  const bool bClean = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return bClean ? SUPPORT_KILL_END::FINISHED : SUPPORT_KILL_END::FAILED;
}

int SUPPORT_KILL_nRunKilledAfter(int nReports, const std::function<void()>& body, int nMillis) {
  int fds[2];
  if (pipe(fds) != 0) {
    return -1;
  }
  const pid_t pid = startChild(fds, -1, body);
  int nSeen = 0;
  // The loop also stops early when the child closes the pipe or the time limit passes.
  while (nSeen < nReports && readByte(fds[0], nMillis) == 1) {
    ++nSeen;
  }
  kill(pid, SIGKILL);
  // Reports written before the kill still count.
  while (readByte(fds[0], 0) == 1) {
    ++nSeen;
  }
  close(fds[0]);
  int status = 0;
  // Reaped so that no zombie process stays behind.
  waitpid(pid, &status, 0);
  return nSeen;
}

// --- many runs from one prepared state -------------------------------------------

namespace {

// Reads exactly nBytes, each wait at most nMillis (negative: no limit).
bool readExactly(int fd, void* p, size_t nBytes, int nMillis) {
  char* pc = static_cast<char*>(p);
  while (nBytes > 0) {
    pollfd pfd{fd, POLLIN, 0};
    const int nReady = poll(&pfd, 1, nMillis);
    // EINTR from poll or read is retried and does not count against the byte total.
    if (nReady < 0 && errno == EINTR) continue;
    if (nReady <= 0) return false;
    const ssize_t n = read(fd, pc, nBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pc += n;
    nBytes -= static_cast<size_t>(n);
  }
  return true;
}

bool writeExactly(int fd, const void* p, size_t nBytes) {
  const char* pc = static_cast<const char*>(p);
  while (nBytes > 0) {
    const ssize_t n = write(fd, pc, nBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pc += n;
    nBytes -= static_cast<size_t>(n);
  }
  return true;
}

// Counts the failed parts of the current test; gives 0 outside a test.
int failedChecks() {
  const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
  if (pInfo == nullptr) return 0;
  int nFailed = 0;
  for (int i = 0; i < pInfo->result()->total_part_count(); ++i) {
    if (pInfo->result()->GetTestPartResult(i).failed()) ++nFailed;
  }
  return nFailed;
}

// How a run of the template ended, as the template saw it.
struct RUN_END {
  int bReaped;  // the template reaped the run
  int nStatus;  // its wait status
};

// The template: prepares, says whether that went through, then forks one
// stopped run per stop number until the parent closes the command pipe.
[[noreturn]] void runTemplate(int fdCommand, int fdReport, int fdNotify, const std::function<void()>& prepare,
                              const std::function<void()>& body) {
  // Failures that prepare records stay inside this forked process, so the result is sent to the
  // parent as 'r' or 'f'.
  const int nFailedBefore = failedChecks();
  prepare();
  const char cReady = failedChecks() == nFailedBefore ? 'r' : 'f';
  (void)writeExactly(fdReport, &cReady, 1);
  int nStopAt = 0;
  // The read returns 0 when the parent closes the command pipe, which ends the loop and the
  // template exits.
  while (readExactly(fdCommand, &nStopAt, sizeof nStopAt, -1)) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    // The run gets a fresh count and stop number, and keeps only the write end of the notify pipe.
    if (pid == 0) {
      close(fdCommand);
      close(fdReport);
      s_fdNotify = fdNotify;
      s_nStopAt = nStopAt;
      s_nCalls = 0;
      body();
      _exit(0);
    }
    RUN_END end{0, 0};
    (void)writeExactly(fdReport, &pid, sizeof pid);
    if (pid > 0 && waitpid(pid, &end.nStatus, 0) == pid) end.bReaped = 1;
    (void)writeExactly(fdReport, &end, sizeof end);
  }
  _exit(0);
}

}  // namespace

SUPPORT_KillFrom::SUPPORT_KillFrom(const std::function<void()>& prepare, const std::function<void()>& body,
                                   std::vector<std::string> folders)
    : m_folders(std::move(folders)) {
  int fdsCommand[2], fdsReport[2], fdsNotify[2];
  // Each failed pipe closes the ones already made. m_bPrepared then stays false, and every run
  // fails.
  if (pipe(fdsCommand) != 0) return;
  if (pipe(fdsReport) != 0) {
    close(fdsCommand[0]), close(fdsCommand[1]);
    return;
  }
  if (pipe(fdsNotify) != 0) {
    close(fdsCommand[0]), close(fdsCommand[1]), close(fdsReport[0]), close(fdsReport[1]);
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  m_pidTemplate = fork();
  if (m_pidTemplate == 0) {
    close(fdsCommand[1]);
    close(fdsReport[0]);
    close(fdsNotify[0]);
    // This call never returns; runTemplate ends the template with _exit.
    runTemplate(fdsCommand[0], fdsReport[1], fdsNotify[1], prepare, body);
  }
  close(fdsCommand[0]);
  close(fdsReport[1]);
  close(fdsNotify[1]);
  m_fdCommand = fdsCommand[1];
  m_fdReport = fdsReport[0];
  m_fdNotify = fdsNotify[0];
  char cReady = 0;
  // Waits up to 300 s for prepare to report.
  m_bPrepared = m_pidTemplate > 0 && readExactly(m_fdReport, &cReady, 1, 300000) && cReady == 'r';
  if (!m_bPrepared) return;
  namespace fs = std::filesystem;
  // The snapshot is taken after prepare has run in the template, so it holds the prepared files.
  // Folders that are absent now are not recreated later.
  for (const std::string& sFolder : m_folders) {
    std::error_code ec;
    if (!fs::is_directory(sFolder, ec)) continue;
    m_present.push_back(sFolder);
    for (const auto& entry : fs::recursive_directory_iterator(sFolder, ec)) {
      if (!entry.is_regular_file()) continue;
      std::vector<char> abData(static_cast<size_t>(entry.file_size(ec)));
      std::ifstream(entry.path(), std::ios::binary)
          .read(abData.data(), static_cast<std::streamsize>(abData.size()));
      m_files.push_back({entry.path().string(), std::move(abData)});
    }
  }
}

SUPPORT_KillFrom::~SUPPORT_KillFrom() {
  // The command pipe is closed first so the template's read sees end of file and exits, letting
  // the wait below end.
  for (int fd : {m_fdCommand, m_fdReport, m_fdNotify}) {
    if (fd >= 0) close(fd);
  }
  if (m_pidTemplate > 0) {
    int status = 0;
    (void)waitpid(m_pidTemplate, &status, 0);
  }
}

void SUPPORT_KillFrom::vPutBack() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Everything a run changed is wiped, including files it added, before the saved files are
  // written back.
  for (const std::string& sFolder : m_folders) fs::remove_all(sFolder, ec);
  for (const std::string& sFolder : m_present) fs::create_directories(sFolder, ec);
  for (const SAVED_FILE& file : m_files) {
    fs::create_directories(fs::path(file.sPath).parent_path(), ec);
    std::ofstream(file.sPath, std::ios::binary | std::ios::trunc)
        .write(file.abData.data(), static_cast<std::streamsize>(file.abData.size()));
  }
}

SUPPORT_KILL_END SUPPORT_KillFrom::eRunStoppedAt(int n, int nMillis) {
  if (!m_bPrepared) return SUPPORT_KILL_END::FAILED;
  // The folders are restored before each run, so every run starts from the same prepared files.
  vPutBack();
  pid_t pid = -1;
  if (!writeExactly(m_fdCommand, &n, sizeof n) || !readExactly(m_fdReport, &pid, sizeof pid, nMillis) ||
      pid <= 0) {
    return SUPPORT_KILL_END::FAILED;
  }
  // The stop notice, or the run's end reported by the template.
  pollfd aWait[2] = {{m_fdNotify, POLLIN, 0}, {m_fdReport, POLLIN, 0}};
  int nReady = 0;
  do {
    nReady = poll(aWait, 2, nMillis);
  } while (nReady < 0 && errno == EINTR);
  bool bStopped = false;
  if (nReady > 0 && (aWait[0].revents & POLLIN) != 0) {
    char c = 0;
    bStopped = read(m_fdNotify, &c, 1) == 1;
  }
  // A stopped run stays paused for good, and a run past the time limit may be, so both are killed.
  // Only then can the template reap the run and report.
  if (bStopped || nReady <= 0) kill(pid, SIGKILL);
  RUN_END end{0, 0};
  // A time-out counts as failed even after the kill, once the template has reported the reaped
  // run.
  if (!readExactly(m_fdReport, &end, sizeof end, nMillis) || end.bReaped == 0 || nReady <= 0) {
    return SUPPORT_KILL_END::FAILED;
  }
  if (bStopped) {
    return WIFSIGNALED(end.nStatus) && WTERMSIG(end.nStatus) == SIGKILL ? SUPPORT_KILL_END::KILLED
                                                                        : SUPPORT_KILL_END::FAILED;
  }
  // Without a stop notice the run ended on its own, and it counts as finished only with exit
  // status 0.
  return WIFEXITED(end.nStatus) && WEXITSTATUS(end.nStatus) == 0 ? SUPPORT_KILL_END::FINISHED
                                                                 : SUPPORT_KILL_END::FAILED;
}
