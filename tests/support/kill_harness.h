// Stops a child process at a chosen file call of a store and kills it
// there, as a power cut or a crash at that instant would: the file layer
// under test calls SUPPORT_KILL_vBeforeCall before each of its calls; at the
// n-th the child tells the parent and waits, and the parent sends SIGKILL.
// A test then loads what is left and checks it, for n from 0 until the
// operation ends unstopped. Use it before the test starts any thread: the
// child is a plain fork.
#pragma once

#include <functional>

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
