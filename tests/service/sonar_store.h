// A stand-in NVRAM task for the factory test's limit blocks: "sonar.dat" as
// 508 bytes in memory, read and written through the NVRAM task's mailbox as
// the unit's task serves the requests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/t_nvram.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "service/u_inlinetest.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"

inline std::array<U8, 508> s_sonarFile{};
inline std::atomic<int> s_nSonarWrites{0};

inline void SONAR_STORE_vServe() {
  H_DATABASE_bUpdateEverythingU32(DBID_TNVR, M_NVRAM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_NVRAM);
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_NVRAM)) != nullptr) {
      auto* pMsg = reinterpret_cast<MSG_WRITE_SONAR_DATA*>(pHeader);
      if (pMsg->Header.Cmd == CMD_ID_WRITE_SONAR_DATA) {
        U_INLINETEST_vBlockToBytes(pMsg->pSonarData, s_sonarFile.data());
        ++s_nSonarWrites;
      } else if (pMsg->Header.Cmd == CMD_ID_READ_SONAR_DATA) {
        U_INLINETEST_vBytesToBlock(s_sonarFile.data(), pMsg->pSonarData);
      }
      pMsg->bSuccess = TRUE;
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}

// Starts the stand-in as the NVRAM task and waits until it has published
// its mailbox.
inline void SONAR_STORE_vStart() {
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  ASSERT_EQ(SUPPORT_eStartTask(NVRTASK, SONAR_STORE_vServe), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TNVR, nullptr, nullptr, nullptr); },
                                 SUPPORT_EVENT_WAIT_MS));
}
