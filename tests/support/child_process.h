// Runs code in a child process and reports how it ended and what
// it wrote, for the paths that end the process (fatal errors, resets).
// Use it before the test starts any thread: the child is a plain fork.
#pragma once

#include <functional>
#include <string>

struct SUPPORT_CHILD_RESULT {
  bool bExited = false;  // the child ended through exit (not a signal)
  int nStatus = -1;      // its exit status
  std::string sOutput;   // what it wrote to standard output and error
};

// Forks, runs body in the child (which exits with 0 should body return) and
// waits for it.
SUPPORT_CHILD_RESULT SUPPORT_runChild(const std::function<void()>& body);
