// Mailboxes: priority order and first in, first out among equals (also under
// concurrent senders), the bound semaphore firing on the change from empty,
// acknowledged sends, timed receives, disposal and bad numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <map>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_mbox {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr MBOX BOX = M_NAV;
constexpr SEMA BOUND = SEMA_MBOX_NAV;
constexpr SEMA ACK = SEMA_SHUTDOWN_KEYB;
constexpr SEMA READY = CBUGSEMA;
constexpr TICKS LIMIT = 5000;

// A command message with a payload that tells messages apart.
struct TestMessage {
  GENERIC_MESSAGE hdr;
  int nSender;    // which sender posted it
  int nSequence;  // its place among that sender's posts
};

class Mbox : public SUPPORT_KernelTest {};
class MboxOnTestClock : public SUPPORT_KernelTestOnTestClock {};

TestMessage* s_pReceive(MBOX m) { return reinterpret_cast<TestMessage*>(L_MBOX_Receive(m)); }

// A message the sender gives away (cleared, as every request is).
template <typename T>
T* s_pNew() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// What a receiver does with a handled message: acknowledge it, which leaves
// it to its sender, or free it.
void s_vDispose(MSGHEADER* p) {
  if (p->sema != 0) {
    L_MBOX_AckMessage(p);
  } else {
    std::free(p);  // the header opens every message
  }
}

}  // namespace

TEST_F(Mbox, DeliversByPriorityThenInPostingOrder) {
  const PRIORITY aPriorities[] = {3, 3, 1, 3, 2};
  TestMessage aMsgs[5] = {};
  for (int i = 0; i < 5; ++i) {
    aMsgs[i].nSequence = i;
    ASSERT_EQ(L_MBOX_Send(BOX, &aMsgs[i].hdr.msghdr, aPriorities[i], 0), 0);
  }
  const int aExpected[] = {2, 4, 0, 1, 3};
  for (int nExpected : aExpected) {
    TestMessage* p = s_pReceive(BOX);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nSequence, nExpected);
  }
  EXPECT_EQ(L_MBOX_Receive(BOX), nullptr);
}

TEST_F(Mbox, ConcurrentSendersKeepPriorityAndTheirOwnOrder) {
  // Three sender tasks post interleaved urgent and normal messages while the
  // receiver waits; every urgent message comes before every normal one that
  // was queued with it, and each sender's messages of one priority keep
  // their order.
  constexpr int kPerSender = 300;
  static std::atomic<int> s_nDone{0};
  const TASK aSenders[] = {SPEEDTASK, INFOTASK, ALARMTASK};
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(SUPPORT_eStartTask(aSenders[s],
                                 [s] {
                                   for (int i = 0; i < kPerSender; ++i) {
                                     auto* p = s_pNew<TestMessage>();
                                     p->nSender = s;
                                     p->nSequence = i;
                                     L_MBOX_Send(BOX, &p->hdr.msghdr,
                                                 (i % 3 == 0) ? EXTREMELY_HIGH_PRIORITY : NORMAL_PRIORITY, 0);
                                   }
                                   if (++s_nDone == 3) L_SEMA_Signal(READY);
                                 }),
              0);
  }
  ASSERT_EQ(L_SEMA_WaitTicks(READY, 60000), 0);
  std::map<std::pair<int, int>, int> lastSeq;  // (sender, priority) -> last sequence
  int nCount = 0;
  PRIORITY lastPriority = 0;
  while (TestMessage* p = s_pReceive(BOX)) {
    const PRIORITY prio = p->hdr.msghdr.MsgPriority;
    EXPECT_GE(prio, lastPriority);
    lastPriority = prio;
    EXPECT_EQ(p->hdr.msghdr.task, aSenders[p->nSender]);
    const auto key = std::make_pair(p->nSender, static_cast<int>(prio));
    auto it = lastSeq.find(key);
    if (it != lastSeq.end()) {
      EXPECT_GT(p->nSequence, it->second);
    }
    lastSeq[key] = p->nSequence;
    ++nCount;
    s_vDispose(&p->hdr.msghdr);
  }
  EXPECT_EQ(nCount, 3 * kPerSender);
}

TEST_F(Mbox, BoundSemaphoreFiresOnlyWhenTheMailboxBecomesNonEmpty) {
  ASSERT_EQ(L_MBOX_DefineSema(BOX, BOUND), 0);
  GENERIC_MESSAGE aMsgs[3] = {};
  for (GENERIC_MESSAGE& m : aMsgs) ASSERT_EQ(L_MBOX_Send(BOX, &m.msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(BOUND, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(BOUND, 20), -lsTIMEOUT);
  int nDrained = 0;
  while (L_MBOX_Receive(BOX) != nullptr) ++nDrained;
  EXPECT_EQ(nDrained, 3);
  ASSERT_EQ(L_MBOX_Send(BOX, &aMsgs[0].msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(BOUND, 0), 0);
  EXPECT_EQ(L_MBOX_Receive(BOX), &aMsgs[0].msghdr);

  // Unbound: a post to the empty mailbox signals nothing.
  ASSERT_EQ(L_MBOX_DefineSema(BOX, 0), 0);
  ASSERT_EQ(L_MBOX_Send(BOX, &aMsgs[1].msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(BOUND), -lsSEMA_PENDING);
}

TEST_F(Mbox, ATaskLoopWakesOnItsSemaphoreAndDrainsTheMailbox) {
  ASSERT_EQ(L_MBOX_DefineSema(BOX, BOUND), 0);
  static std::atomic<int> s_nTaken{0};
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [] {
                                 const SEMA aList[] = {BOUND, 0};
                                 while (s_nTaken < 5) {
                                   if (L_SEMA_WaitMultiple(aList) != BOUND) return;
                                   while (MSGHEADER* p = L_MBOX_Receive(BOX)) {
                                     ++s_nTaken;
                                     s_vDispose(p);
                                   }
                                 }
                                 L_SEMA_Signal(READY);
                               }),
            0);
  for (int i = 0; i < 5; ++i) {
    auto* p = s_pNew<GENERIC_MESSAGE>();
    p->Cmd = CMD_ID_NEW_DATA;
    ASSERT_EQ(L_MBOX_Send(BOX, &p->msghdr, NORMAL_PRIORITY, 0), 0);
  }
  ASSERT_EQ(L_SEMA_WaitTicks(READY, LIMIT), 0);
  EXPECT_EQ(s_nTaken.load(), 5);
}

TEST_F(Mbox, AcknowledgedSendBlocksUntilTheReceiverHasFinished) {
  static std::atomic<bool> s_bHandled{false};
  ASSERT_EQ(SUPPORT_eStartTask(NVRTASK,
                               [] {
                                 MSGHEADER* p = L_MBOX_ReceiveWait(M_NVRAM);
                                 if (p == nullptr) return;
                                 s_bHandled = true;     // the work the sender waits for
                                 L_MBOX_AckMessage(p);  // the message stays the sender's
                               }),
            0);
  GENERIC_MESSAGE msg{};
  msg.Cmd = CMD_ID_SHUTDOWN;
  L_SEMA_Signal(ACK);  // an old acknowledgement must not be taken for this one
  EXPECT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, &msg.msghdr, NORMAL_PRIORITY, ACK, LIMIT), 0);
  EXPECT_TRUE(s_bHandled.load());
  EXPECT_EQ(msg.msghdr.sema, ACK);
  EXPECT_EQ(msg.Cmd, CMD_ID_SHUTDOWN);
}

// The shutdown asks one task after another with the same message and takes
// the tracked mark as the answer; the acknowledging task must not touch the
// message once it is marked, or it reads the next ask's fields while the
// sender writes them.
TEST_F(Mbox, ATrackedAcknowledgementLeavesTheMessageToTheSenderAtOnce) {
  constexpr int ROUNDS = 200;
  ASSERT_EQ(SUPPORT_eStartTask(NVRTASK,
                               [] {
                                 for (int i = 0; i < ROUNDS; ++i) {
                                   MSGHEADER* p = L_MBOX_ReceiveWait(M_NVRAM);
                                   if (p == nullptr) return;
                                   s_vDispose(p);
                                 }
                               }),
            0);
  GENERIC_MESSAGE msg{};
  for (int i = 0; i < ROUNDS; ++i) {
    ASSERT_EQ(L_MBOX_bTrackAck(&msg.msghdr), TRUE);
    L_SEMA_SetPending(ACK);
    ASSERT_EQ(L_MBOX_Send(M_NVRAM, &msg.msghdr, NORMAL_PRIORITY, ACK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return L_MBOX_bAcked(&msg.msghdr) == TRUE; }));
    L_MBOX_vUntrackAck(&msg.msghdr);
  }
}

TEST_F(MboxOnTestClock, AcknowledgedSendTimesOutAndLeavesTheMessagePosted) {
  GENERIC_MESSAGE msg{};
  const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_MBOX_SendWaitTicks(BOX, &msg.msghdr, NORMAL_PRIORITY, ACK, 100), -lsTIMEOUT);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 100U);
  EXPECT_EQ(L_MBOX_Receive(BOX), &msg.msghdr);
  EXPECT_EQ(L_MBOX_SendWaitSeconds(82, &msg.msghdr, NORMAL_PRIORITY, ACK, 1), -lsMBOX_INVALID);
  EXPECT_EQ(L_MBOX_SendWait(0, &msg.msghdr, NORMAL_PRIORITY, ACK), -lsMBOX_INVALID);
}

TEST_F(MboxOnTestClock, TimedReceiveReturnsNoneAtTheDeadlineOrTheMessageAtOnce) {
  U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_MBOX_ReceiveWaitTicks(BOX, 100), nullptr);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 100U);

  static GENERIC_MESSAGE s_msg{};
  ASSERT_EQ(SUPPORT_eStartTask(ADCTASK,
                               [] {
                                 L_SEMA_Wait(READY);
                                 L_MBOX_Send(BOX, &s_msg.msghdr, NORMAL_PRIORITY, 0);
                               }),
            0);
  L_SEMA_Signal(READY);
  u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_MBOX_ReceiveWaitSeconds(BOX, 30), &s_msg.msghdr);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 0U);
  EXPECT_EQ(s_msg.msghdr.task, ADCTASK);
}

TEST_F(Mbox, SenderFromAPlainThreadIs72) {
  GENERIC_MESSAGE msg{};
  ASSERT_EQ(L_MBOX_Send(BOX, &msg.msghdr, LOW_PRIORITY, 7), 0);
  EXPECT_EQ(msg.msghdr.task, MAINTHREAD_TASK);
  EXPECT_EQ(msg.msghdr.MsgPriority, LOW_PRIORITY);
  EXPECT_EQ(msg.msghdr.sema, 7);
  EXPECT_EQ(L_MBOX_ReceiveWait(BOX), &msg.msghdr);
}

TEST_F(Mbox, AnAcknowledgedMessageSignalsItsSenderAndStaysItsOwn) {
  // The heap's disposal frees the other messages (tests/core); here the
  // sender's message must survive its acknowledgement untouched, which the
  // address sanitizer's use checks would catch.
  auto* pAcked = s_pNew<GENERIC_MESSAGE>();
  pAcked->Cmd = CMD_ID_NEW_DATA;
  ASSERT_EQ(L_MBOX_Send(BOX, &pAcked->msghdr, NORMAL_PRIORITY, ACK), 0);
  MSGHEADER* pGot = L_MBOX_Receive(BOX);
  ASSERT_EQ(pGot, &pAcked->msghdr);
  L_MBOX_AckMessage(pGot);
  EXPECT_EQ(L_SEMA_WaitTicks(ACK, 0), 0);
  EXPECT_EQ(pAcked->Cmd, CMD_ID_NEW_DATA);
  pAcked->Cmd = CMD_ID_RUN_SYSTEM;  // still the sender's
  std::free(pAcked);
}

TEST_F(Mbox, BadNumbersChangeNothing) {
  GENERIC_MESSAGE msg{};
  EXPECT_EQ(L_MBOX_DefineSema(82, 1), -lsMBOX_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(0, 1), -lsMBOX_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(5, 318), -lsSEMA_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(5, -1), -lsSEMA_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(5, 0), 0);
  for (MBOX m : {0, -1, 82, 1000}) {
    EXPECT_EQ(L_MBOX_Send(m, &msg.msghdr, NORMAL_PRIORITY, 0), -lsMBOX_INVALID) << m;
    EXPECT_EQ(L_MBOX_Receive(m), nullptr) << m;
    EXPECT_EQ(L_MBOX_ReceiveWait(m), nullptr) << m;
    EXPECT_EQ(L_MBOX_ReceiveWaitTicks(m, 10), nullptr) << m;
  }
  EXPECT_EQ(L_MBOX_Send(BOX, nullptr, NORMAL_PRIORITY, 0), -lsMBOX_INVALID);
  EXPECT_EQ(L_MBOX_Receive(BOX), nullptr);
  L_MBOX_AckMessage(nullptr);
}

TEST_F(Mbox, DumpListsBindingsAndQueuedMessages) {
  ASSERT_EQ(L_MBOX_DefineSema(BOX, BOUND), 0);
  GENERIC_MESSAGE aMsgs[2] = {};
  L_MBOX_Send(BOX, &aMsgs[0].msghdr, NORMAL_PRIORITY, ACK);
  L_MBOX_Send(BOX, &aMsgs[1].msghdr, HIGH_PRIORITY, 0);
  testing::internal::CaptureStdout();
  L_MBOX_Debug();
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(sOut.find("mbox information (81 total)"), std::string::npos);
  EXPECT_NE(sOut.find("  16 M_NAV: sema #44 (SEMA_MBOX_NAV) mutex.lock 0"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("    msg #1: sema 0 () priority 2 task 72 (MAINTHREAD)"), std::string::npos);
  EXPECT_NE(sOut.find("    msg #2: sema 103 (SEMA_SHUTDOWN_KEYB) priority 3 task 72 (MAINTHREAD)"),
            std::string::npos);
}

}  // namespace test_mbox
