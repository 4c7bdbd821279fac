// Runs the whole unit in a child process: the kernel initialised, Main on a
// thread of its own, until the start-up task has released the system (in
// the simulator's state, or in the state the test chooses); then the test's
// body, whose result is the child's exit status (90: no release within
// 20 s).
#pragma once

#include <functional>
#include <string>

#include "core/state.h"
#include "support/child_process.h"

// sRoot is the scratch root (SONARHEAD_ROOT); the settings directory is its
// /usr/varnoth. beforeMain runs after the kernel initialisation (for
// command-line switches such as task_disabled). A state other than the
// simulator's is written to "CCST" once the start-up task is set up, which
// makes it the state the start-up task releases.
SUPPORT_CHILD_RESULT SUPPORT_runUnit(const std::string& sRoot, const std::function<int()>& body,
                                     const std::function<void()>& beforeMain = {},
                                     SYSTEM_STATE eState = STATE_SIMULATION);

// The checks of a unit test's body (which runs in the child): each failed
// one is written to the child's output and counted; the body returns the
// count as its status.
void SUPPORT_vUnitCheck(bool bOk, const char* zWhat);
int SUPPORT_nUnitCheckFailures();

// The end of what the child wrote (at most 6000 characters), for the
// message of a failed check.
std::string SUPPORT_sOutputTail(const SUPPORT_CHILD_RESULT& result);
