/*
 * Sets up the kernel and database for tests and keeps a test-driven clock that the database reads.
 * It also turns mailbox messages into notices and reads stored values straight from the store
 * files.
 */
#include "support/db_support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "platform/h_memory.h"
#include "core/h_nvram.h"
#include "kernel/l_mbox.h"
#include "kernel/l_utils.h"

namespace {

// Atomic, since the database may read the clock from a kernel thread while the test moves it.
std::atomic<time_t> s_tNow{0};

time_t s_tTestClock() { return s_tNow.load(); }

DB_NOTICE s_Take(MSGHEADER* pHeader) {
  const auto* pMessage = reinterpret_cast<const MESSAGE_NEW_DATA*>(pHeader);
  // The fields are copied out before the message is handed back to memory.
  DB_NOTICE Notice{pMessage->FourCharId, pMessage->dbValue, pMessage->bValid};
  H_MEMORY_vDumpMail(pHeader);
  return Notice;
}

}  // namespace

void DB_SUPPORT_vSetUp(time_t tStart) {
  // Kernel threads run: a death test's child starts afresh.
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The kernel comes up first, and the clock is installed before H_DATABASE_vInit runs.
  L_UTILS_vInitKernel();
  s_tNow.store(tStart);
  H_DATABASE_vSetWallClock(s_tTestClock);
  H_DATABASE_vInit();
}

void DB_SUPPORT_vSetTime(time_t tNow) { s_tNow.store(tNow); }

void DB_SUPPORT_vAdvance(time_t tSeconds) { s_tNow.fetch_add(tSeconds); }

std::vector<DB_NOTICE> DB_SUPPORT_Drain(MBOX Mailbox) {
  std::vector<DB_NOTICE> Notices;
  while (MSGHEADER* pHeader = L_MBOX_Receive(Mailbox)) Notices.push_back(s_Take(pHeader));
  return Notices;
}

bool DB_SUPPORT_bWaitNotice(MBOX Mailbox, U32 u32Milliseconds, DB_NOTICE* pNotice) {
  MSGHEADER* pHeader = L_MBOX_ReceiveWaitTicks(Mailbox, u32Milliseconds);
  if (pHeader == nullptr) return false;
  *pNotice = s_Take(pHeader);
  return true;
}

S64 DB_SUPPORT_s64Stored(const std::string& sDir, FOURCHARID id) {
  const U32 u32Record = H_NVRAM_u32RecordNumber(id);
  U32 u32Word = 0, u32Value = 0;
  const int fdBits = open((sDir + "/nvr_statbit.dat").c_str(), O_RDONLY);
  const int fdValues = open((sDir + "/nvr_entries.dat").c_str(), O_RDONLY);
  const bool bRead = fdBits >= 0 && fdValues >= 0 &&
                     pread(fdBits, &u32Word, 4, off_t(u32Record / 32) * 4) == 4 &&
                     pread(fdValues, &u32Value, 4, off_t(u32Record) * 4) == 4;
  if (fdBits >= 0) close(fdBits);
  if (fdValues >= 0) close(fdValues);
  // A missing file, a short read or a clear bit each give -1.
  if (!bRead || (u32Word >> (u32Record % 32) & 1) == 0) return -1;
  return u32Value;
}
