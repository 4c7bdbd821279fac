// Queues: lazy buffers, the ring's order and bounds, condition semaphores,
// caller buffers, waiting and timed puts and gets, purge and bad numbers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_queue {

// Exercises the kernel queue calls on the numbered queues: puts and gets, the ring's order and
// bounds, caller-supplied buffers, purge, and waiting or timed puts and gets. Conditions (QNE,
// QNF, QF, QE) are bound to semaphores by L_QUEUE_DefineSema. Each condition is observed by a
// zero-tick wait that also consumes the signal. The waiting tests start a kernel task that puts or
// gets alongside the test body and hand off through DONE. The test-clock fixture is used where a
// wait's length is compared with an exact number of milliseconds.
SUPPORT_TESTS_START_THREADS();

namespace {
class Queue : public SUPPORT_KernelTest {};
class QueueOnTestClock : public SUPPORT_KernelTestOnTestClock {};

// Existing semaphore numbers are borrowed for the four conditions. Each alias names the condition
// that bindAll ties to it, so NOT_EMPTY is the one bound to QNE.
constexpr SEMA NOT_EMPTY = SEMA_QUEUE_TX0;
constexpr SEMA NOT_FULL = SEMA_QUEUE_RX0;
constexpr SEMA FULL = SEMA_QUEUE_TX1;
constexpr SEMA EMPTY = SEMA_QUEUE_RX1;
constexpr SEMA DONE = CBUGSEMA;

// A condition semaphore fired (and is consumed by the check).
bool fired(SEMA sema) { return L_SEMA_WaitTicks(sema, 0) == 0; }

// Binds all four conditions of q. An ASSERT failure here returns only from this helper, so the
// calling test carries on and its later checks report the consequences.
void bindAll(QUEUE q) {
  ASSERT_EQ(L_QUEUE_DefineSema(q, NOT_EMPTY, QNE), 0);
  ASSERT_EQ(L_QUEUE_DefineSema(q, NOT_FULL, QNF), 0);
  ASSERT_EQ(L_QUEUE_DefineSema(q, FULL, QF), 0);
  ASSERT_EQ(L_QUEUE_DefineSema(q, EMPTY, QE), 0);
}
}  // namespace

TEST_F(Queue, FirstPutGivesTheQueueItsBuffer) {
  EXPECT_EQ(L_QUEUE_Inquire(Q_TRANSMIT_UART0), 0);
  U8 byte = 0x5A;
  EXPECT_EQ(L_QUEUE_Put(Q_TRANSMIT_UART0, &byte), 0);
  EXPECT_EQ(L_QUEUE_Inquire(Q_TRANSMIT_UART0), 1);
  U8 out = 0;
  EXPECT_EQ(L_QUEUE_Get(Q_TRANSMIT_UART0, &out), 0);
  EXPECT_EQ(out, 0x5A);
  EXPECT_EQ(L_QUEUE_Get(Q_TRANSMIT_UART0, &out), -lsQUEUE_EMPTY);
}

TEST_F(Queue, FullAndEmptyConditionsFireOnTheirTransitions) {
  bindAll(Q_TRANSMIT_UART0);
  // All 128 puts succeed and the 129th below is refused, which pins this queue's depth at 128.
  for (U32 i = 0; i < 128; ++i) {
    U8 byte = static_cast<U8>(i);
    ASSERT_EQ(L_QUEUE_Put(Q_TRANSMIT_UART0, &byte), 0) << i;
    EXPECT_TRUE(fired(NOT_EMPTY)) << "QNE fires on every put, " << i;
    // QF fires only on the put that brings the count to 128, when i == 127. Because fired()
    // consumes what it sees, each round checks only that round's put.
    EXPECT_EQ(fired(FULL), i == 127) << i;
  }
  U8 byte = 0xFF;
  EXPECT_EQ(L_QUEUE_Put(Q_TRANSMIT_UART0, &byte), -lsQUEUE_FULL);
  EXPECT_EQ(L_QUEUE_Inquire(Q_TRANSMIT_UART0), 128);
  // The refused put signals nothing, not even QNE.
  EXPECT_FALSE(fired(NOT_EMPTY));

  U8 out = 0;
  ASSERT_EQ(L_QUEUE_Get(Q_TRANSMIT_UART0, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(fired(NOT_FULL));
  ASSERT_EQ(L_QUEUE_Get(Q_TRANSMIT_UART0, &out), 0);
  EXPECT_FALSE(fired(NOT_FULL)) << "only the get from a full queue fires QNF";
  // Two elements are already out, so the rest run from 2 to 127, and QE fires only on the get that
  // empties the queue.
  for (U32 i = 2; i < 128; ++i) {
    ASSERT_EQ(L_QUEUE_Get(Q_TRANSMIT_UART0, &out), 0);
    EXPECT_EQ(out, static_cast<U8>(i));
    EXPECT_EQ(fired(EMPTY), i == 127) << i;
  }
}

TEST_F(Queue, RingKeepsFirstInFirstOutAcrossItsWrap) {
  // Queue 8 holds 128 elements of 2 bytes; run well past its end.
  U16 next = 0;
  U16 expected = 0;
  // 40 rounds of 7 puts and then 7 gets move 280 elements through 128 slots. Both cursors
  // therefore wrap twice while the count never passes 7, and a slot mixed up at a wrap shows as an
  // out-of-order value.
  for (U32 round = 0; round < 40; ++round) {
    for (U32 i = 0; i < 7; ++i, ++next) {
      ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART3, &next), 0);
    }
    for (U32 i = 0; i < 7; ++i, ++expected) {
      U16 out = 0;
      ASSERT_EQ(L_QUEUE_Get(Q_RECEIVE_UART3, &out), 0);
      ASSERT_EQ(out, expected);
    }
  }
}

TEST_F(Queue, PurgeEmptiesTheQueue) {
  bindAll(Q_RECEIVE_UART2);
  EXPECT_EQ(L_QUEUE_Purge(Q_RECEIVE_UART2), 0);
  EXPECT_FALSE(fired(EMPTY)) << "an empty queue's purge signals nothing";
  U16 value = 7;
  // All 256 puts succeed, so the purge below drops 256 elements and fires both QE and QNF, unlike
  // the purge of the empty queue above.
  for (U32 i = 0; i < 256; ++i) {
    ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &value), 0);
  }
  EXPECT_EQ(L_QUEUE_Purge(Q_RECEIVE_UART2), 0);
  EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0);
  EXPECT_TRUE(fired(EMPTY));
  EXPECT_TRUE(fired(NOT_FULL));
  U16 out = 0;
  EXPECT_EQ(L_QUEUE_Get(Q_RECEIVE_UART2, &out), -lsQUEUE_EMPTY);
  value = 9;
  ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &value), 0);
  ASSERT_EQ(L_QUEUE_Get(Q_RECEIVE_UART2, &out), 0);
  EXPECT_EQ(out, 9);
}

TEST_F(Queue, CallerBufferStartsWithItsElements) {
  std::array<U32, 18> buffer{};
  for (U32 i = 0; i < buffer.size(); ++i) {
    buffer[i] = 1000 + i;
  }
  // Width 4 matches the U32 elements and depth 18 matches the array. The last argument, 18, says
  // all those slots already hold elements, so the queue starts full without any put.
  ASSERT_EQ(L_QUEUE_Define(Q_PING, 4, 18, reinterpret_cast<U8*>(buffer.data()), 18), 0);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 18);
  U32 extra = 1;
  EXPECT_EQ(L_QUEUE_Put(Q_PING, &extra), -lsQUEUE_FULL);
  for (U32 i = 0; i < 18; ++i) {
    U32 out = 0;
    ASSERT_EQ(L_QUEUE_Get(Q_PING, &out), 0);
    EXPECT_EQ(out, 1000 + i);
  }
  U32 out = 0;
  EXPECT_EQ(L_QUEUE_Get(Q_PING, &out), -lsQUEUE_EMPTY);
  // The elements circulate through the caller's own memory.
  ASSERT_EQ(L_QUEUE_Put(Q_PING, &extra), 0);
  EXPECT_EQ(buffer[0], 1U);

  // A count beyond the depth would place the ring's cursors outside it.
  EXPECT_EQ(L_QUEUE_Define(Q_PING, 4, 18, reinterpret_cast<U8*>(buffer.data()), 19), -lsQUEUE_INVALID);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 1);
  // Without a buffer the kernel allocates one and the queue starts empty.
  ASSERT_EQ(L_QUEUE_Define(Q_PING, 2, 64, nullptr, 5), 0);
  // The count is 0 although 5 was passed, so that argument counts only when the caller brings the
  // buffer.
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 0);
}

TEST_F(Queue, BadNumbersAndConditionsAreRefused) {
  U32 element = 0;
  // Queues are numbered 1 to 13, so 0 and 14 sit just outside each end. Every call, the waiting
  // ones included, returns -lsQUEUE_INVALID rather than blocking.
  for (QUEUE q : {0, 14, -1}) {
    EXPECT_EQ(L_QUEUE_Define(q, 1, 1, nullptr, 0), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_DefineSema(q, 1, QNE), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_Put(q, &element), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_PutWait(q, &element), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_PutWaitTicks(q, &element, 1), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_Get(q, &element), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_GetWait(q, &element), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_GetWaitSeconds(q, &element, 1), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_Purge(q), -lsQUEUE_INVALID);
    EXPECT_EQ(L_QUEUE_Inquire(q), -lsQUEUE_INVALID);
  }
  // Queue 1 and semaphore 15 are valid here, so the refusal comes from the condition value 4.
  EXPECT_EQ(L_QUEUE_DefineSema(1, 15, static_cast<QUEUE_CONDITION>(4)), -lsQCOND_INVALID);
  // Semaphores end at 317, so 318 is the first bad number, while semaphore 0 is accepted for a
  // condition.
  EXPECT_EQ(L_QUEUE_DefineSema(1, 318, QNE), -lsSEMA_INVALID);
  EXPECT_EQ(L_QUEUE_DefineSema(1, 0, QNE), 0);
}

// On the test clock the time-out is measured exactly, and the element comes
// at a set instant inside the second wait.
TEST_F(QueueOnTestClock, TimedGetRunsOutOrTakesAnElementPutMeanwhile) {
  constexpr TICKS kPutAfter = 50;
  U32 out = 0;
  // On this clock a tick is a millisecond: the 100-tick wait takes exactly 100 ms and the 50-tick
  // sleep exactly 50 ms.
  U64 u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_QUEUE_GetWaitTicks(Q_JSON_MSG, &out, 100), -lsQUEUE_EMPTY);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, 100U);

  // The task holds at DONE so that its sleep starts at the signal below. The 10000-tick get then
  // ends at the put, 50 ms in, far short of its limit.
  ASSERT_EQ(SUPPORT_eStartTask(NMEATASK,
                               [] {
                                 L_SEMA_Wait(DONE);
                                 L_CLOCK_Sleep(kPutAfter);
                                 U32 value = 0xC0FFEE;
                                 EXPECT_EQ(L_QUEUE_Put(Q_JSON_MSG, &value), 0);
                               }),
            0);
  L_SEMA_Signal(DONE);
  u64Start = L_CLOCK_qwGetTimeInMillis();
  EXPECT_EQ(L_QUEUE_GetWaitTicks(Q_JSON_MSG, &out, 10000), 0);
  EXPECT_EQ(L_CLOCK_qwGetTimeInMillis() - u64Start, kPutAfter);
  EXPECT_EQ(out, 0xC0FFEEU);
}

TEST_F(Queue, WaitingPutProceedsWhenAGetMakesRoom) {
  U16 value = 0;
  for (U32 i = 0; i < 16; ++i, ++value) {
    ASSERT_EQ(L_QUEUE_Put(Q_SOUND, &value), 0);
  }
  EXPECT_EQ(L_QUEUE_PutWaitTicks(Q_SOUND, &value, 20), -lsQUEUE_FULL);
  ASSERT_EQ(SUPPORT_eStartTask(NMEATASK,
                               [] {
                                 U16 blocked = 16;
                                 EXPECT_EQ(L_QUEUE_PutWait(Q_SOUND, &blocked), 0);
                                 L_SEMA_Signal(DONE);
                               }),
            0);
  // DONE still unsignalled after 50 ticks shows the task is held inside its put.
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 50), -1) << "put into a full queue did not wait";
  U16 out = 0;
  ASSERT_EQ(L_QUEUE_Get(Q_SOUND, &out), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 5000), 0);
  // The get removed 0 and the task's 16 went in behind 15, so the queue yields 1 to 16 in order.
  for (U16 expected = 1; expected <= 16; ++expected) {
    ASSERT_EQ(L_QUEUE_GetWait(Q_SOUND, &out), 0);
    EXPECT_EQ(out, expected);
  }
}

TEST_F(Queue, ConcurrentProducersKeepTheirOwnOrder) {
  constexpr U32 PER_PRODUCER = 2000;
  constexpr TASK producers[] = {NMEATASK, PCCTASK, UARTTASK};
  for (U32 p = 0; p < 3; ++p) {
    ASSERT_EQ(SUPPORT_eStartTask(producers[p],
                                 [p] {
                                   for (U32 i = 0; i < PER_PRODUCER; ++i) {
                                     // The producer number goes in the high 16 bits and the
                                     // sequence in the low. 2000 fits below 65536, so the halves
                                     // never mix; for example, producer 2's item 5 is 0x20005.
                                     U32 value = (p << 16) | i;
                                     L_QUEUE_PutWait(Q_ETHERNET_TX, &value);
                                   }
                                 }),
              0);
  }
  std::array<U32, 3> next{};
  for (U32 n = 0; n < 3 * PER_PRODUCER; ++n) {
    U32 value = 0;
    // Producers may interleave freely; only each producer's own sequence must arrive unbroken, as
    // next[p] tracks. The 30-second limit keeps a lost element from hanging the test.
    ASSERT_EQ(L_QUEUE_GetWaitSeconds(Q_ETHERNET_TX, &value, 30), 0);
    U32 p = value >> 16;
    ASSERT_LT(p, 3U);
    ASSERT_EQ(value & 0xFFFFU, next[p]) << "producer " << p;
    ++next[p];
  }
  EXPECT_EQ(L_QUEUE_Inquire(Q_ETHERNET_TX), 0);
}

TEST_F(Queue, DumpShowsGeometryCountAndConditions) {
  bindAll(Q_TRANSMIT_UART1);
  U8 byte = 1;
  L_QUEUE_Put(Q_TRANSMIT_UART1, &byte);
  testing::internal::CaptureStdout();
  L_QUEUE_Debug();
  std::string sDump = testing::internal::GetCapturedStdout();
  // The expected lines require 13 queues and Q_TRANSMIT_UART1 as queue 3 with width 1 and depth
  // 256. They also require the single put's count and the four aliases as semaphores 15 to 18.
  EXPECT_NE(sDump.find("queue information (13 total)"), std::string::npos) << sDump;
  EXPECT_NE(
      sDump.find(" 03 Q_TRANSMIT_UART1: width 1 depth 256 count 1 QNE 15 QNF 16 QF 17 QE 18 mutex.lock 0"),
      std::string::npos)
      << sDump;
}

}  // namespace test_queue
