// The tests that start threads (the kernel's tasks, a whole unit in a child,
// threads of their own) declare it once in their file, at namespace scope:
//
//     SUPPORT_TESTS_START_THREADS();
//
// The build reads the declaration: such a file's tests carry the label
// "unit_tasks" and are the ones built and run again under ThreadSanitizer,
// which finds nothing in a single-threaded test. The test programs' main
// counts every thread a test creates, also in a child it forks, and fails a
// test of an undeclared file that created one, so that no threaded test
// escapes the ThreadSanitizer run unnoticed.
#pragma once

// Records zFile (the declaring file's __FILE__) as one whose tests start
// threads; TRUE, for the static it initialises.
bool SUPPORT_bTestsStartThreads(const char* zFile);

// The static's name is made unique in its translation unit, which may hold
// several test files (the test programs' batched builds).
#define SUPPORT_THREADS_JOIN_(a, b) a##b
#define SUPPORT_THREADS_JOIN(a, b) SUPPORT_THREADS_JOIN_(a, b)
#define SUPPORT_TESTS_START_THREADS()                                                                 \
  [[maybe_unused]] static const bool SUPPORT_THREADS_JOIN(s_bSupportTestsStartThreads, __COUNTER__) = \
      SUPPORT_bTestsStartThreads(__FILE__)
