// Stops a child process at a chosen file call of a store and kills it
// there, as a power cut or a crash at that instant would: the file layer
// under test calls SUPPORT_KILL_vBeforeCall before each of its calls; at the
// n-th the child tells the parent and waits, and the parent sends SIGKILL.
// A test then loads what is left and checks it, for n from 0 until the
// operation ends unstopped. Use it before the test starts any thread: the
// child is a plain fork.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// In the child: counts the call and stops before the chosen one (returns at
// once outside a stopped run).
void SUPPORT_KILL_vBeforeCall();

// How a run ended.
enum class SUPPORT_KILL_END {
  KILLED,    // stopped before call n and killed there
  FINISHED,  // the body returned before call n
  FAILED,    // the child ended otherwise (crash, time-out)
};

// Runs body in a child whose file call n (from 0) is stopped; the parent
// kills it there. Waits at most nMillis for either end.
SUPPORT_KILL_END SUPPORT_KILL_eRunStoppedAt(int n, const std::function<void()>& body, int nMillis = 60000);

// A child that reports progress: body calls SUPPORT_KILL_vProgress after
// each operation that returned. The parent waits until nReports reports
// have come (at most nMillis) and kills the child at once, wherever it is.
// Returns the number of reports read before the kill (the child may have
// completed one more operation that it had not reported yet).
void SUPPORT_KILL_vProgress();
int SUPPORT_KILL_nRunKilledAfter(int nReports, const std::function<void()>& body, int nMillis = 60000);

// Many stopped runs of one operation from one prepared state, for state that
// is dear to lay out: prepare runs once, in a child that stays (the
// template), and each run is a fork of the template running body, stopped as
// SUPPORT_KILL_eRunStoppedAt stops it. The files of the given folders (host
// paths) are saved as prepare left them and put back before each run, so a
// run starts from the same memory and the same files as the first. prepare
// and body run in the children: what they use must exist when the object is
// made, and a failed check inside prepare makes bPrepared false.
class SUPPORT_KillFrom {
 public:
  SUPPORT_KillFrom(const std::function<void()>& prepare, const std::function<void()>& body,
                   std::vector<std::string> folders);
  ~SUPPORT_KillFrom();
  SUPPORT_KillFrom(const SUPPORT_KillFrom&) = delete;
  SUPPORT_KillFrom& operator=(const SUPPORT_KillFrom&) = delete;

  // Whether prepare ran through without a failed check.
  bool bPrepared() const { return m_bPrepared; }
  // A run whose file call n (from 0) is stopped; waits at most nMillis.
  SUPPORT_KILL_END eRunStoppedAt(int n, int nMillis = 60000);

 private:
  struct SAVED_FILE {
    std::string sPath;         // host path
    std::vector<char> abData;  // its bytes as prepare left them
  };
  void vPutBack() const;

  pid_t m_pidTemplate = -1;
  int m_fdCommand = -1;  // stop numbers to the template
  int m_fdReport = -1;   // from the template: readiness, each run's pid and status
  int m_fdNotify = -1;   // from each run: the stop notice
  bool m_bPrepared = false;
  std::vector<std::string> m_folders;  // host paths of the saved folders
  std::vector<std::string> m_present;  // those of them that prepare left
  std::vector<SAVED_FILE> m_files;
};
