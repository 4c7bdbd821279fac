#include "support/kill_harness.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int s_fdNotify = -1;  // the child's end of the pipe to the parent
int s_nStopAt = -1;   // the call to stop before
int s_nCalls = 0;     // calls counted so far

// Forks a child running body with the pipe's write end for its notices.
pid_t startChild(int fds[2], int nStopAt, const std::function<void()>& body) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    s_fdNotify = fds[1];
    s_nStopAt = nStopAt;
    s_nCalls = 0;
    body();
    _exit(0);
  }
  close(fds[1]);
  return pid;
}

// Reads one byte within the time limit: 1 read, 0 end of file, -1 none.
int readByte(int fd, int nMillis) {
  pollfd p{fd, POLLIN, 0};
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
  return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

void SUPPORT_KILL_vBeforeCall() {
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
  if (nRead == 1) {
    return killAndReap(pid) ? SUPPORT_KILL_END::KILLED : SUPPORT_KILL_END::FAILED;
  }
  if (nRead < 0) {
    killAndReap(pid);
    return SUPPORT_KILL_END::FAILED;
  }
  int status = 0;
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
  waitpid(pid, &status, 0);
  return nSeen;
}
