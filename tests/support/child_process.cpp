/*
 * Forks the caller, runs the body in the child with its stdout and stderr sent into a pipe, and
 * reads that pipe until EOF before reaping the child.
 */
#include "support/child_process.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

SUPPORT_CHILD_RESULT SUPPORT_runChild(const std::function<void()>& body) {
  SUPPORT_CHILD_RESULT result;
  int fds[2];
  // If the pipe fails, the default result is returned: not exited, status -1, no output.
  if (pipe(fds) != 0) {
    return result;
  }
  // Flushed before the fork so buffered output is not written twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  // Reading until EOF before waitpid keeps a child that fills the pipe from blocking.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    result.sOutput.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.bExited = true;
    result.nStatus = WEXITSTATUS(status);
  }
  return result;
}
