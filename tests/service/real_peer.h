// The real XMODEM peer (lrzsz's sx and rx) on the far end of a serial
// channel's pseudo-terminal: started by the test that needs it, always
// under `timeout`, its line on given descriptors.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace peer {

// Starts `timeout nSeconds argv...` in the folder sDir (rx writes only
// below its working folder) with standard input fdIn and output fdOut, its
// messages to standard error in sDir/sLog; the process id, or -1.
inline pid_t start(const std::vector<std::string>& argv, int fdIn, int fdOut, int nSeconds,
                   const std::string& sDir, const std::string& sLog = "peer.log") {
  std::vector<std::string> words = {"timeout", std::to_string(nSeconds)};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& s : words) args.push_back(s.data());
  args.push_back(nullptr);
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
  return pid;
}

// Ends the peer at once (no chance to cancel the transfer): the whole group.
inline void kill(pid_t pid) {
  if (pid > 0) ::kill(-pid, SIGKILL);
}

// Waits for it (its `timeout` bounds the wait); its exit status, -1 when it
// did not exit.
inline int finish(pid_t pid) {
  int nStatus = 0;
  if (pid <= 0 || waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus)) return -1;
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
