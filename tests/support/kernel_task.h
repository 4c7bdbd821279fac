// Runs test code as real kernel tasks: the body becomes the entry of a task
// of the table (through the kernel's test hook) and is started with
// L_TASK_Start, so that it has its own task number, thread and wait list.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "kernel/l_tclock.h"
#include "kernel/l_types.h"
#include "kernel/l_utils.h"

// Starts task n (1-71) with body as its entry; returns L_TASK_Start's result
// once the task runs. The task ends when body returns.
ERC SUPPORT_eStartTask(TASK n, std::function<void()> body);

// Runs fn as task n (a gtest failure when the task cannot start) and
// returns once fn has returned (5 s at most): what fn asks of other tasks
// comes from task n.
void SUPPORT_vRunAsTask(TASK n, const std::function<void()>& fn);

// The fixture of tests that use the kernel's objects: every test begins with
// them initialised (each test case runs in a process of its own).
class SUPPORT_KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { L_UTILS_vInitKernel(); }
};

// The same on the test clock (kernel/l_tclock.h), turned on before the
// kernel starts its threads: the kernel's durations are measured on it
// exactly, whatever the machine's load.
class SUPPORT_KernelTestOnTestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();
    L_UTILS_vInitKernel();
  }
};
