// The real XMODEM peer (lrzsz's sx and rx) on the far end of a serial
// channel's pseudo-terminal: started by the test that needs it, always
// under `timeout`, its line on given descriptors.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace peer {

// A peer under way. Its exit status comes through a pipe from a watcher
// process whose only child it is: the peer runs inside the unit's process
// in the whole-unit tests, and the unit's display reaps any child that has
// ended (so that shell commands leave no zombies), so a wait of the test's
// own for the peer could find it gone.
struct PROCESS {
  pid_t pidWatcher = -1;  // waits for the peer and writes its wait status
  pid_t pid = -1;         // `timeout`, the peer's parent, leading the peer's process group
  int fdStatus = -1;      // read end of the watcher's pipe
};

// Starts `timeout nSeconds argv...` in the folder sDir (rx writes only
// below its working folder) with standard input fdIn and output fdOut, its
// messages to standard error in sDir/sLog; pid -1 when it could not start.
inline PROCESS start(const std::vector<std::string>& argv, int fdIn, int fdOut, int nSeconds,
                     const std::string& sDir, const std::string& sLog = "peer.log") {
  std::vector<std::string> words = {"timeout", std::to_string(nSeconds)};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& s : words) args.push_back(s.data());
  args.push_back(nullptr);
  int afd[2];
  if (pipe2(afd, O_CLOEXEC) != 0) return {};
  PROCESS p;
  p.pidWatcher = fork();
  if (p.pidWatcher == 0) {
    // The watcher: a single thread, so nothing but its own wait reaps the peer.
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // a group of its own: kill() takes `timeout` and the peer
      if (chdir(sDir.c_str()) != 0) _exit(126);
      const int fdLog = open(sLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fdIn, 0);
      dup2(fdOut, 1);
      if (fdLog >= 0) dup2(fdLog, 2);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (pid < 0) _exit(1);
    setpgid(pid, pid);  // before the test learns the pid, whichever runs first
    int nStatus = 0;
    if (write(afd[1], &pid, sizeof pid) != sizeof pid) _exit(1);
    while (waitpid(pid, &nStatus, 0) < 0) {
      if (errno != EINTR) _exit(1);
    }
    _exit(write(afd[1], &nStatus, sizeof nStatus) == sizeof nStatus ? 0 : 1);
  }
  close(afd[1]);
  if (p.pidWatcher < 0 || read(afd[0], &p.pid, sizeof p.pid) != sizeof p.pid) {
    close(afd[0]);
    return {};
  }
  p.fdStatus = afd[0];
  return p;
}

// Ends the peer at once (no chance to cancel the transfer): the whole group.
inline void kill(const PROCESS& p) {
  if (p.pid > 0) ::kill(-p.pid, SIGKILL);
}

// Waits for it (its `timeout` bounds the wait); its exit status, -1 when it
// did not exit.
inline int finish(PROCESS& p) {
  if (p.fdStatus < 0) return -1;
  int nStatus = 0;
  ssize_t n;
  while ((n = read(p.fdStatus, &nStatus, sizeof nStatus)) < 0 && errno == EINTR) {
  }
  close(p.fdStatus);
  p.fdStatus = -1;
  // The watcher has ended or is ending; the display may have reaped it.
  while (waitpid(p.pidWatcher, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (n != static_cast<ssize_t>(sizeof nStatus) || !WIFEXITED(nStatus)) return -1;
  return WEXITSTATUS(nStatus);
}

inline std::string readFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void writeFile(const std::string& sPath, const std::string& s) {
  std::ofstream(sPath, std::ios::binary) << s;
}

}  // namespace peer
