// Runs the whole unit in a child process: the kernel initialised, Main on a
// thread of its own, until the start-up task has released the system; then
// the test's body, whose result is the child's exit status (90: no release
// in time).
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/h_dbids.h"
#include "core/state.h"
#include "support/child_process.h"
#include "support/wait_until.h"

// A test file whose tests start the whole unit (SUPPORT_runUnit, or the
// sonarhead program) declares it once, at namespace scope:
//
//     SUPPORT_TESTS_START_WHOLE_UNIT();
//
// The build reads the declaration: such a file's suites carry the label
// "whole_unit", which the cross test's default run leaves out (under the
// processor emulator a whole unit is the slowest thing a test does).
// SUPPORT_runUnit, and the tests that start the program, call
// SUPPORT_vStartingWholeUnit first: it fails a test whose file does not
// declare it, so that no whole-unit test escapes the label.
bool SUPPORT_bTestsStartWholeUnit(const char* zFile);
void SUPPORT_vStartingWholeUnit();
// The static's name is made unique in its translation unit, which may hold
// several test files (the test programs' batched builds).
#define SUPPORT_WHOLE_UNIT_JOIN_(a, b) a##b
#define SUPPORT_WHOLE_UNIT_JOIN(a, b) SUPPORT_WHOLE_UNIT_JOIN_(a, b)
#define SUPPORT_TESTS_START_WHOLE_UNIT()                                                                   \
  [[maybe_unused]] static const bool SUPPORT_WHOLE_UNIT_JOIN(s_bSupportTestsStartWholeUnit, __COUNTER__) = \
      SUPPORT_bTestsStartWholeUnit(__FILE__)

// sRoot is the scratch root (SONARHEAD_ROOT); the settings directory is its
// /usr/varnoth. beforeMain runs after the kernel initialisation (for
// command-line switches such as task_disabled, or a store laid out with
// SUPPORT_vWriteStore).
//
// eState is the state the test needs: it is written to "CCST" once the
// start-up task is set up, before the release, as the service link may, and
// the start-up task releases the system in it at once. A root without a
// store then first gets the store of a unit past its first start (a serial
// number, the quick set-up done), so that neither the factory reset, the
// quick set-up nor the burn-in banner comes in the test's way.
// STATE_STARTUP leaves the state to the unit: nothing is written, and the
// body runs after the release whatever state was chosen.
SUPPORT_CHILD_RESULT SUPPORT_runUnit(const std::string& sRoot, const std::function<int()>& body,
                                     const std::function<void()>& beforeMain = {},
                                     SYSTEM_STATE eState = STATE_SIMULATION);

// The units that SUPPORT_runUnit starts run on the test clock (see
// kernel/l_tclock.h): the unit's time-outs and periods pass as soon as every
// thread of the unit waits, and SUPPORT_bWaitUntil's limits are the unit's
// time. A test whose unit talks to a peer outside the process that keeps the
// machine's time (a transfer program on a pseudo-terminal) asks for the
// machine's clock instead, for the units it starts after the call.
void SUPPORT_vUnitOnMachineClock(bool bMachineClock = true);

// SUPPORT_unitThread (a test's thread that counts as one of the unit's) is
// in support/wait_until.h.

// Calls fn every nMillis of the unit's time on such a thread until it is
// destroyed (a receiver that sends its fix twice a second).
class SUPPORT_Every {
 public:
  SUPPORT_Every(int nMillis, std::function<void()> fn);
  ~SUPPORT_Every();
  SUPPORT_Every(const SUPPORT_Every&) = delete;
  SUPPORT_Every& operator=(const SUPPORT_Every&) = delete;

 private:
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bEnded{false};
  std::thread m_thread;
};

// The checks of a unit test's body (which runs in the child): each failed
// one is written to the child's output and counted; the body returns the
// count as its status.
void SUPPORT_vUnitCheck(bool bOk, const char* zWhat);
int SUPPORT_nUnitCheckFailures();

// The end of what the child wrote (at most 6000 characters), for the
// message of a failed check.
std::string SUPPORT_sOutputTail(const SUPPORT_CHILD_RESULT& result);

// The store of a unit past its first start, as SUPPORT_runUnit lays it out
// for a root without one: a serial number and the quick set-up done ("SQCD"
// TRUE, as the unit records it once the quick set-up is closed). Only the
// presence of "SQCD" keeps the first start's factory reset and quick set-up
// away; its value opens the contrast menu on POWER. extra entries are
// written with it (an ice unit, a stored setting). Call it in the child
// before Main.
void SUPPORT_vWriteStartedStore(const std::vector<std::pair<FOURCHARID, U32>>& extra = {});

// Writes entries into the persistent store of the settings directory the
// process uses ("VARNOTH_CWD"), marked with the store's current version, as
// nvpoke would with the unit stopped. Call it in the child before Main.
void SUPPORT_vWriteStore(std::initializer_list<std::pair<FOURCHARID, U32>> entries);

// How long the start-up task takes to release the system in a test.
constexpr int SUPPORT_RELEASE_WAIT_MS = 30000;
