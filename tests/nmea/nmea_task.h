// The NMEA task with the serial task, channel 2 on a pseudo-terminal and
// the 500-ms ticks delivered by the test: what the NMEA task tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "support/db_support.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"

// What the start of work tells the receiver at each rate.
inline const std::string kPubx = "$PUBX,41,1,0007,0003,38400,0*20\r\n";
inline const std::string kPsrf = "$PSRF100,1,38400,8,1,0*3D\r\n";

// Returns once the serial task has handled every request mailed before.
inline void syncSerial() {
  auto* pMsg = static_cast<MSG_CAPTURE_CHANNEL*>(H_MEMORY_pvCalloc(1, sizeof(MSG_CAPTURE_CHANNEL)));
  pMsg->header.Cmd = CMD_ID_CAPTURE_CHANNEL;
  pMsg->uart = 9;
  ASSERT_EQ(L_MBOX_SendWait(M_COM1A, &pMsg->header.msghdr, NORMAL_PRIORITY, SEMA_BAUDRATE_CHANGED + 1), 0);
  H_MEMORY_vFree(pMsg);
}

inline void mailNmea(CMD_ID cmd, U32 u32Value = 0) {
  auto* pMsg = static_cast<COMPASS_CMD_MSG*>(H_MEMORY_pvCalloc(1, sizeof(COMPASS_CMD_MSG)));
  pMsg->header.Cmd = cmd;
  pMsg->u32Value = u32Value;
  ASSERT_EQ(L_MBOX_Send(M_NMEA, &pMsg->header.msghdr, NORMAL_PRIORITY, 0), 0);
}

// The tasks run on the test clock, turned on before the kernel's threads:
// the channel's start period, the tasks' time-outs and the test's waits on
// the line take the same steps whatever the machine's load.
class NmeaTask : public ::testing::Test {
 protected:
  static constexpr int kStartWaitMs = 60000;
  void SetUp() override {
    L_TCLOCK_vStart();
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
    L_MBOX_DefineSema(M_NMEA, SEMA_MBOX_NMEA);
    T_NMEA_vSetTestTicks(TRUE);
  }
  // Starts both tasks in the given state; the channel's start period is
  // over when this returns.
  void start(U32 u32State) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_NORMAL);
    ASSERT_EQ(L_TASK_Start(UARTTASK), 0);
    // As in the unit, the serial task is up before the NMEA task makes its
    // claims.
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return U_UART_bSerialTaskRuns() == TRUE; }, kStartWaitMs));
    ASSERT_EQ(L_TASK_Start(NMEATASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_UART_bStartPeriodOver() == TRUE; }, kStartWaitMs));
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] { return H_DATABASE_bFetch(DBID_TNME, nullptr, nullptr, nullptr) == TRUE; }, kStartWaitMs));
  }
  // Sends the release of the system and takes what the start of work
  // sends, each chunk with the line's speed as it arrived.
  std::vector<std::pair<std::string, unsigned>> startWork(const std::vector<size_t>& chunks) {
    mailNmea(CMD_ID_RUN_SYSTEM);
    std::vector<std::pair<std::string, unsigned>> v;
    for (size_t n : chunks) {
      std::string s = m_line.receive(n, 10000);
      v.emplace_back(s, m_line.baud());
    }
    return v;
  }
  // Delivers one 500-ms tick and waits until the task has handled it and
  // the serial task the requests it made.
  void tick() {
    const U32 u32Before = T_NMEA_u32TicksHandled();
    L_SEMA_Signal(SEMA_TIMER_NMEA);
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return T_NMEA_u32TicksHandled() > u32Before; }));
    syncSerial();
  }
  SUPPORT_ScratchRoot m_root;
  SUPPORT_PtyPair m_line{m_root.file("/dev/ttyO3")};
};
