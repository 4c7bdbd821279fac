// The fatal-error log of tests that provoke a fatal error: "FATAL.LOG" goes
// to a scratch data directory that death-test children inherit.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Points the data directory ("VARNOTH_CWD", where "FATAL.LOG" goes) at an
// empty scratch directory that death-test children inherit; and takes the
// log written there (removing it).
void SUPPORT_vClearFatalLog();
std::string SUPPORT_sTakeFatalLog();

// A statement that must end the process as a fatal error (status 10) whose
// log line carries zText. Runs it in a child process.
#define SUPPORT_EXPECT_FATAL(statement, zText)                                           \
  do {                                                                                   \
    SUPPORT_vClearFatalLog();                                                            \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(10), "");                           \
    const std::string sLog_ = SUPPORT_sTakeFatalLog();                                   \
    EXPECT_NE(sLog_.find(std::string("error: ") + (zText)), std::string::npos) << sLog_; \
  } while (0)
