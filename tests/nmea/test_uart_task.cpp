// The serial task with channel 2 on a pseudo-terminal: the start period,
// the hand-over of a free channel by the first character of a line, the
// owner's baud changes and releases, and the transmit path.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "support/child_process.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_uart_task {

SUPPORT_TESTS_START_THREADS();

namespace {

// Returns once the serial task has handled every request mailed before: a
// request it refuses (channel 9), sent with an acknowledgement.
void sync() {
  auto* pMsg = static_cast<MSG_CAPTURE_CHANNEL*>(H_MEMORY_pvCalloc(1, sizeof(MSG_CAPTURE_CHANNEL)));
  pMsg->header.Cmd = CMD_ID_CAPTURE_CHANNEL;
  pMsg->uart = 9;
  ASSERT_EQ(L_MBOX_SendWait(M_COM1A, &pMsg->header.msghdr, NORMAL_PRIORITY, SEMA_BAUDRATE_CHANGED), 0);
  EXPECT_FALSE(pMsg->flag);
  H_MEMORY_vFree(pMsg);
}

// What channel 2's receive queue holds once it holds n entries (at most 5 s).
std::string received(size_t n) {
  SUPPORT_bWaitUntil([&] { return L_QUEUE_Inquire(Q_RECEIVE_UART2) >= static_cast<S32>(n); });
  std::string s;
  U16 u16Entry = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Entry) == 0) {
    EXPECT_EQ(u16Entry >> 8, 0) << "status bits";
    s += static_cast<char>(u16Entry & 0xFF);
  }
  return s;
}

bool signalled(SEMA s) { return L_SEMA_GetWaitingTaskID(s) == -5; }

class UartTask : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
    ASSERT_EQ(L_TASK_Start(UARTTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return U_UART_bSerialTaskRuns() == TRUE; }));
  }
  void waitStartPeriod() {
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_UART_bStartPeriodOver() == TRUE; }));
  }
  SUPPORT_ScratchRoot m_root;
  SUPPORT_PtyPair m_line{m_root.file("/dev/ttyO3")};
};

// One registered claim: the task that makes it, its character and the
// semaphore it is told on.
struct CLAIM {
  TASK task;
  char c;
  SEMA sema;
};

struct HANDOVER_CASE {
  const char* zName;
  std::vector<CLAIM> claims;  // in registration order
  const char* zInput;         // sent once the start period is over
  SEMA winner;                // the claim that must win
  const char* zQueued;        // what the winner reads
};

const std::vector<CLAIM> kAllClaims = {{NMEATASK, '$', SEMA_NMEA_DETECTED},
                                       {NMEATASK, '!', 106},
                                       {PCCTASK, '#', SEMA_PC_CONNECT},
                                       {INLINETESTTASK, '?', SEMA_TEST_CONNECT}};

void PrintTo(const HANDOVER_CASE& c, std::ostream* os) { *os << c.zName; }

class UartHandOver : public UartTask, public ::testing::WithParamInterface<HANDOVER_CASE> {};

TEST_P(UartHandOver, FirstCharacterOfALineChoosesTheOwner) {
  const HANDOVER_CASE& c = GetParam();
  for (const CLAIM& claim : c.claims) {
    SUPPORT_vRunAsTask(claim.task, [&] { EXPECT_TRUE(U_UART_bRegisterForChannel(2, claim.c, claim.sema)); });
  }
  sync();
  waitStartPeriod();
  ASSERT_TRUE(m_line.send(c.zInput));
  const std::string sExpected = c.zQueued;
  EXPECT_EQ(received(sExpected.size()), sExpected);
  for (const CLAIM& claim : c.claims) {
    EXPECT_EQ(signalled(claim.sema), claim.sema == c.winner) << "semaphore " << claim.sema;
  }
  EXPECT_TRUE(T_UART_bChannelIsOwned(2));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UartHandOver,
    ::testing::Values(
        // Up to the first line end everything is dropped; '#' wins for the PC
        // link, and later '$' lines are simply its input.
        HANDOVER_CASE{"PcLink", kAllClaims, "$GPGGA,1*00\r\n#PC\r\n$GPRMC\r\n", SEMA_PC_CONNECT,
                      "#PC\r\n$GPRMC\r\n"},
        // A line start that matches no claim is dropped up to its line end.
        HANDOVER_CASE{"NoMatchDropped", kAllClaims, "x\nabc,$\r\n?T\r\n", SEMA_TEST_CONNECT, "?T\r\n"},
        // CR LF is one line end: the byte after the LF is offered.
        HANDOVER_CASE{"CrLfOneEnd", kAllClaims, "\r\n\r\n!AIVDM\r\n", 106, "!AIVDM\r\n"},
        // Two claims on one character: the one registered last wins.
        HANDOVER_CASE{"LastClaimWins",
                      {{NMEATASK, '$', SEMA_NMEA_DETECTED}, {PCCTASK, '$', SEMA_PC_CONNECT}},
                      "\n$A\r\n",
                      SEMA_PC_CONNECT,
                      "$A\r\n"}),
    [](const ::testing::TestParamInfo<HANDOVER_CASE>& info) { return std::string(info.param.zName); });

TEST_F(UartTask, BytesOfTheStartPeriodNeverReachAQueue) {
  SUPPORT_vRunAsTask(NMEATASK, [] { U_UART_bRegisterForChannel(2, 0, -1); });
  sync();
  ASSERT_FALSE(T_UART_bStartPeriodOver()) << "the machine was too slow to test the start period";
  ASSERT_TRUE(m_line.send("early\r\n"));
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return DD_UART_u32RxCount(2) == 0; }));
  waitStartPeriod();
  ASSERT_TRUE(m_line.send("late\r\n"));
  EXPECT_EQ(received(6), "late\r\n");
}

// The owner's requests are obeyed, anybody else's change nothing; a free
// channel takes any baud change.
TEST_F(UartTask, OwnerAloneChangesRateAndReleases) {
  waitStartPeriod();
  EXPECT_EQ(m_line.baud(), 38400u);
  SUPPORT_vRunAsTask(NMEATASK, [] { EXPECT_TRUE(U_UART_bRegisterForChannel(2, 0, -1)); });
  SUPPORT_vRunAsTask(NMEATASK, [] { EXPECT_TRUE(U_UART_bChangeBaudRate(2, 9600)); });
  SUPPORT_vRunAsTask(PCCTASK, [] {
    EXPECT_TRUE(U_UART_bChangeBaudRate(2, 4800));
    EXPECT_TRUE(U_UART_bReleaseChannel(2, TRUE));
  });
  sync();
  EXPECT_EQ(m_line.baud(), 9600u);
  EXPECT_TRUE(T_UART_bChannelIsOwned(2));

  SUPPORT_vRunAsTask(NMEATASK, [] { EXPECT_TRUE(U_UART_bReleaseChannel(2, FALSE)); });
  sync();
  EXPECT_FALSE(T_UART_bChannelIsOwned(2));
  EXPECT_EQ(m_line.baud(), 38400u);  // the channel's initial rate

  SUPPORT_vRunAsTask(PCCTASK, [] { EXPECT_TRUE(U_UART_bChangeBaudRate(2, 19200)); });
  sync();
  EXPECT_EQ(m_line.baud(), 19200u);

  // Taking a free channel with 0 works; its owner may take it again only
  // while nobody has a claim on it.
  SUPPORT_vRunAsTask(PCCTASK, [] { EXPECT_TRUE(U_UART_bAllocateChannel(2)); });
  SUPPORT_vRunAsTask(PCCTASK, [] { EXPECT_TRUE(U_UART_bReleaseChannel(2, TRUE)); });
  sync();
  EXPECT_FALSE(T_UART_bChannelIsOwned(2));
  EXPECT_EQ(m_line.baud(), 4800u);
  SUPPORT_vRunAsTask(PCCTASK, [] { EXPECT_TRUE(U_UART_bAllocateChannel(2)); });
  SUPPORT_vRunAsTask(NMEATASK, [] { EXPECT_TRUE(U_UART_bRegisterForChannel(2, '$', SEMA_NMEA_DETECTED)); });
  SUPPORT_vRunAsTask(NMEATASK,
                     [] { EXPECT_TRUE(U_UART_bAllocateChannel(2)); });  // refused: owned by the PC link
  SUPPORT_vRunAsTask(PCCTASK, [] { U_UART_bChangeBaudRate(2, 9600); });
  sync();
  EXPECT_EQ(m_line.baud(), 9600u) << "the PC link still owns the channel";
}

TEST_F(UartTask, TransmitQueuesEveryByteInOrder) {
  waitStartPeriod();
  EXPECT_TRUE(U_UART_bTransmitData(2, "x", 0));
  EXPECT_EQ(L_QUEUE_Inquire(Q_TRANSMIT_UART2), 0);
  EXPECT_FALSE(U_UART_bTransmitData(3, "x", 1));
  // Far more than the 128-byte queue: the writer waits for room.
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>('A' + i % 26);
  EXPECT_TRUE(U_UART_bTransmitData(2, s.data(), static_cast<S32>(s.size())));
  EXPECT_EQ(m_line.receive(s.size(), 10000), s);
}

// A burst far larger than the owner's 256-entry queue, which the owner reads
// only once it has all come: nothing is lost, the line waits meanwhile.
TEST_F(UartTask, FullReceiveQueueHoldsTheLineBackInsteadOfDropping) {
  waitStartPeriod();
  SUPPORT_vRunAsTask(PCCTASK, [] { EXPECT_TRUE(U_UART_bRegisterForChannel(2, 0, -1)); });
  sync();
  std::string s;
  for (int i = 0; i < 3000; ++i) s += static_cast<char>((i * 7 + i / 256) & 0xFF);
  ASSERT_TRUE(m_line.send(s));
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return L_QUEUE_Inquire(Q_RECEIVE_UART2) == 256; }));
  std::string sGot;
  U16 u16Entry = 0;
  while (sGot.size() < s.size() && L_QUEUE_GetWaitTicks(Q_RECEIVE_UART2, &u16Entry, 5000) == 0) {
    sGot += static_cast<char>(u16Entry & 0xFF);
  }
  EXPECT_EQ(sGot.size(), s.size());
  EXPECT_TRUE(sGot == s);
}

TEST(UartClient, RequestsForAMissingChannelOrTaskAreRefused) {
  DB_SUPPORT_vSetUp();
  // No serial task: nothing is mailed, and a full transmit queue gives up
  // instead of waiting for ever.
  EXPECT_FALSE(U_UART_bRegisterForChannel(2, '$', SEMA_NMEA_DETECTED));
  EXPECT_FALSE(U_UART_bChangeBaudRate(2, 4800));
  EXPECT_FALSE(U_UART_bReleaseChannel(2, TRUE));
  const std::string s(200, 'x');
  EXPECT_FALSE(U_UART_bTransmitData(2, s.data(), static_cast<S32>(s.size())));
  EXPECT_EQ(L_QUEUE_Inquire(Q_TRANSMIT_UART2), 128);
  // A channel above 2 is refused before the task is looked up.
  H_DATABASE_bUpdateEverythingU32(DBID_TURT, M_COM1A, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(U_UART_bRegisterForChannel(3, '!', SEMA_NMEA_DETECTED));
  EXPECT_FALSE(U_UART_bChangeBaudRate(3, 4800));
  EXPECT_FALSE(U_UART_bReleaseChannel(3, TRUE));
  EXPECT_EQ(L_MBOX_Receive(M_COM1A), nullptr);
  EXPECT_TRUE(U_UART_bAllocateChannel(2));
  MSGHEADER* pMsg = L_MBOX_Receive(M_COM1A);
  ASSERT_NE(pMsg, nullptr);
  EXPECT_EQ(reinterpret_cast<MSG_CAPTURE_CHANNEL*>(pMsg)->semaphore, 0);
  H_MEMORY_vFree(pMsg);
}

TEST(UartFatal, SecondSerialTaskMailboxIsFatal) {
  const SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(DBID_TURT, 7, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
    T_UART_vMain();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  EXPECT_NE(result.sOutput.find("Somebody else registered the UART Task Mailbox"), std::string::npos);
}

}  // namespace

}  // namespace test_uart_task
