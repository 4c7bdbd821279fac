// The PC-link task on the kernel with the test in the serial task's place:
// the test puts the PC's characters into channel 2's receive queue (6) and
// takes the replies from its transmit queue (5).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "service/t_pcc.h"
#include "support/db_support.h"
#include "support/wait_until.h"

inline U32 fetchU32(FOURCHARID id, U32 u32Default = 0xDEADBEEF) {
  U32 u = u32Default;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}

class PcLink : public ::testing::Test {
 protected:
  static constexpr const char* kTestReply = "#1234567890\r\n";

  void SetUp() override {
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_PCCOM, SEMA_MBOX_PCC);
    L_QUEUE_DefineSema(Q_RECEIVE_UART2, SEMA_QUEUE_RX2, QNE);
  }
  // Starts the task in the given state and lets a "#" line take the channel,
  // as the serial task does. sBurst is queued before: the task meets it
  // whole at its first look at the queue.
  void start(U32 u32State = STATE_NORMAL_RUN, const std::string& sBurst = "") {
    H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_NORMAL);
    ASSERT_EQ(L_TASK_Start(PCCTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TPCC, nullptr, nullptr, nullptr); },
                                   SUPPORT_EVENT_WAIT_MS));
    send(sBurst);
    L_SEMA_Signal(SEMA_PC_CONNECT);
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([] { return fetchU32(DBID_CVEW) == PC_CONNECT_VIEW; }, SUPPORT_EVENT_WAIT_MS));
  }
  // The PC's characters, into the receive queue in order.
  static void send(const std::string& s) {
    for (char c : s) {
      const U16 u16 = static_cast<U8>(c);
      ASSERT_EQ(L_QUEUE_PutWaitTicks(Q_RECEIVE_UART2, &u16, SUPPORT_EVENT_WAIT_MS), 0);
    }
  }
  // What the unit sends until its output ends with sEnd (each byte within
  // the generous bound).
  static std::string receiveUntil(const std::string& sEnd) {
    std::string s;
    U8 u8 = 0;
    while (s.size() < sEnd.size() || s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) != 0) {
      if (L_QUEUE_GetWaitTicks(Q_TRANSMIT_UART2, &u8, SUPPORT_EVENT_WAIT_MS) != 0) break;
      s += static_cast<char>(u8);
    }
    return s;
  }
  // The replies to the PC's characters: a "#T" line follows them, and what
  // comes before its answer is theirs.
  static std::string exchange(const std::string& sIn) {
    send(sIn + "#T\r");
    const std::string s = receiveUntil(kTestReply);
    EXPECT_GE(s.size(), strlen(kTestReply)) << "no answer to the #T after " << sIn;
    return s.size() >= strlen(kTestReply) ? s.substr(0, s.size() - strlen(kTestReply)) : s;
  }
};
