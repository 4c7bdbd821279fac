// Test support for code that uses the settings database: the kernel and an
// empty database set up once per test process, a wall clock the test drives,
// and the change notices a mailbox received.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "support/fatal_log.h"  // the fatal paths of the settings' users

// Initialises the kernel objects, points the data directory
// ("VARNOTH_CWD", where "FATAL.LOG" goes) at a scratch directory shared with
// the test's death-test children and the empty database, and puts the
// database's time stamps on the test's clock (starting at tStart).
void DB_SUPPORT_vSetUp(time_t tStart = 1000000);

// The test's wall clock: read by the database, set or advanced by the test.
void DB_SUPPORT_vSetTime(time_t tNow);
void DB_SUPPORT_vAdvance(time_t tSeconds);

// One change notice as the mailbox received it.
struct DB_NOTICE {
  FOURCHARID Id;
  DB_DATA_TYPE Value;
  BOOLEAN bValid;
};

// Takes every notice waiting in the mailbox, in delivery order, and
// disposes of each message.
std::vector<DB_NOTICE> DB_SUPPORT_Drain(MBOX Mailbox);
// Waits at most u32Milliseconds for the next notice; FALSE on time-out.
bool DB_SUPPORT_bWaitNotice(MBOX Mailbox, U32 u32Milliseconds, DB_NOTICE* pNotice);

// The value of an 'S' entry in the store files of the settings directory
// sDir, or -1 when never written.
S64 DB_SUPPORT_s64Stored(const std::string& sDir, FOURCHARID id);
