// The message heap: partition choice by size, borrowing from larger
// partitions, waiting when all are exhausted, alignment, resizing, freeing
// and message disposal, and the fatal request above the largest block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/h_memory.h"
#include "kernel/l_mem.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "kernel/message.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_memory {

SUPPORT_TESTS_START_THREADS();

namespace {
class Memory : public ::testing::Test {
 protected:
  void SetUp() override { L_UTILS_vInitKernel(); }
};

// The waiting task signals this when its allocation returns.
constexpr SEMA DONE = CBUGSEMA;

// The partition a block came from, as the heap records it before the
// caller's memory.
U32 partitionOf(const void* p) {
  // The four bytes before the block hold the partition number, least significant first: bytes 02
  // 00 00 00 read as 2.
  const U8* pHeader = static_cast<const U8*>(p) - 4;
  return static_cast<U32>(pHeader[0]) | static_cast<U32>(pHeader[1]) << 8 |
         static_cast<U32>(pHeader[2]) << 16 | static_cast<U32>(pHeader[3]) << 24;
}

// Takes every block of the partitions that serve size (that one and all
// larger ones are exhausted afterwards only for the largest).
std::vector<void*> exhaust(U32 u32Size, U32 u32Count) {
  // Uses the waiting malloc, so u32Count must not exceed what the fitting partitions hold, or the
  // call blocks.
  std::vector<void*> blocks;
  for (U32 i = 0; i < u32Count; ++i) {
    blocks.push_back(H_MEMORY_pvMalloc(u32Size));
  }
  return blocks;
}
}  // namespace

TEST_F(Memory, EachSizeTakesTheSmallestPartitionThatFits) {
  struct Case {
    U32 size;
    U32 partition;
  };
  // Pairs sit at each boundary: the usable sizes are 60, 340, 1024, 4096, 8796, 16384, 131076 and
  // 409696, so 60 goes to partition 1 and 61 to partition 2; size 0 takes partition 1.
  const Case cases[] = {
      {0, 1},     {1, 1},     {60, 1},     {61, 2},     {340, 2},    {341, 3},
      {1024, 3},  {1025, 4},  {4096, 4},   {4097, 5},   {8796, 5},   {8797, 6},
      {16384, 6}, {16385, 7}, {131076, 7}, {131077, 8}, {409696, 8},
  };
  for (const Case& c : cases) {
    void* p = H_MEMORY_pvMalloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(partitionOf(p), c.partition) << c.size;
    // Every block is aligned for any scalar type.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0U) << c.size;
    // The whole usable size belongs to the caller.
    std::memset(p, 0xA5, c.size);
    H_MEMORY_vFree(p);
  }
}

TEST_F(Memory, ExhaustedPartitionBorrowsFromTheNextLarger) {
  // Partition 1 holds 4050 blocks: all of these come from it, and the next request must borrow.
  std::vector<void*> small = exhaust(20, 4050);
  for (void* p : small) {
    ASSERT_EQ(partitionOf(p), 1U);
  }
  void* pBorrowed = H_MEMORY_pvMalloc(20);
  EXPECT_EQ(partitionOf(pBorrowed), 2U);
  // A freed small block is used again before borrowing.
  H_MEMORY_vFree(small[17]);
  // A 60-byte request still fits partition 1, so freed block 17 comes back before any borrowing.
  EXPECT_EQ(H_MEMORY_pvMalloc(60), small[17]);
}

TEST_F(Memory, AllocationWaitsWhenEveryFittingPartitionIsExhausted) {
  // Ten blocks fill partition 7 and eight fill partition 8, so a 200000-byte request, which only
  // partition 8 fits, finds none.
  std::vector<void*> p7 = exhaust(131076, 10);
  std::vector<void*> p8 = exhaust(409696, 8);
  EXPECT_EQ(H_MEMORY_pvMallocNoWait(200000), nullptr);
  void* pGot = nullptr;
  // The task's malloc blocks; DONE shows when it returns.
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&pGot] {
                                 pGot = H_MEMORY_pvMalloc(200000);
                                 L_SEMA_Signal(DONE);
                               }),
            0);
  // A result of -1 after 50 ticks means the task is still waiting.
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 50), -1) << "did not wait for a block";
  // A block of a smaller partition does not serve the waiter.
  H_MEMORY_vFree(p7[0]);
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 50), -1);
  // The freed partition-8 block goes straight to the waiter.
  H_MEMORY_vFree(p8[5]);
  ASSERT_EQ(L_SEMA_WaitTicks(DONE, 5000), 0);
  EXPECT_EQ(pGot, p8[5]);
}

TEST_F(Memory, ReallocStaysMovesAndCopies) {
  // 300 bytes take partition 2, whose usable size is 340, so all 340 bytes may be written.
  auto* p = static_cast<U8*>(H_MEMORY_pvMalloc(300));
  ASSERT_EQ(partitionOf(p), 2U);
  for (U32 i = 0; i < 340; ++i) {
    p[i] = static_cast<U8>(i);
  }
  // Sizes that still need partition 2, 300 and 61, keep the block in place.
  EXPECT_EQ(H_MEMORY_pvRealloc(p, 300), p);
  EXPECT_EQ(H_MEMORY_pvRealloc(p, 61), p);
  // Shrinking moves the first 60 bytes into a partition-1 block.
  auto* pSmall = static_cast<U8*>(H_MEMORY_pvRealloc(p, 30));
  ASSERT_NE(pSmall, p);
  EXPECT_EQ(partitionOf(pSmall), 1U);
  for (U32 i = 0; i < 60; ++i) {
    ASSERT_EQ(pSmall[i], static_cast<U8>(i));
  }
  // The old block was freed: the next partition-2 request gets it back.
  EXPECT_EQ(H_MEMORY_pvMalloc(100), p);
  // Growing keeps what the smaller block held.
  auto* pLarge = static_cast<U8*>(H_MEMORY_pvRealloc(pSmall, 5000));
  // 5000 lies within 4097..8796, the range of partition 5.
  EXPECT_EQ(partitionOf(pLarge), 5U);
  for (U32 i = 0; i < 60; ++i) {
    ASSERT_EQ(pLarge[i], static_cast<U8>(i));
  }
  // A null block makes realloc a plain allocation.
  void* pFresh = H_MEMORY_pvRealloc(nullptr, 10);
  EXPECT_EQ(partitionOf(pFresh), 1U);
}

TEST_F(Memory, CallocClearsTheBlock) {
  auto* p = static_cast<U8*>(H_MEMORY_pvMalloc(1000));
  std::memset(p, 0xFF, 1000);
  H_MEMORY_vFree(p);
  // 250 × 4 = 1000 bytes needs partition 3, so the block just freed and filled with 0xFF comes
  // back, and every byte must read zero.
  auto* pZero = static_cast<U8*>(H_MEMORY_pvCalloc(250, 4));
  ASSERT_EQ(pZero, p);
  for (U32 i = 0; i < 1000; ++i) {
    ASSERT_EQ(pZero[i], 0) << i;
  }
}

TEST_F(Memory, FreeIgnoresWhatIsNoBlockOfTheHeap) {
  void* p = H_MEMORY_pvMalloc(40);
  U8 onStack[64];
  H_MEMORY_vFree(nullptr);
  // None of these frees anything: not null, not a stack address, not a pointer into the middle of
  // a block.
  H_MEMORY_vFree(onStack + 16);
  H_MEMORY_vFree(static_cast<U8*>(p) + 8);  // inside the block: not freed
  void* pNext = H_MEMORY_pvMalloc(40);
  // p is still taken, so a new 40-byte request gets another block.
  EXPECT_NE(pNext, p);
  H_MEMORY_vFree(p);
  EXPECT_EQ(H_MEMORY_pvMalloc(40), p);
}

TEST_F(Memory, DisposalAcknowledgesOrFrees) {
  auto* pAck = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
  std::memset(pAck, 0, sizeof *pAck);
  // A nonzero sema marks a message to acknowledge: disposal signals it and keeps the block.
  pAck->msghdr.sema = SEMA_SHUTDOWN_KEYB;
  H_MEMORY_vDumpMail(&pAck->msghdr);
  // With zero ticks, the semaphore must already be signalled.
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_SHUTDOWN_KEYB, 0), 0);
  // The acknowledged message stays the sender's.
  void* pOther = H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE));
  EXPECT_NE(pOther, pAck);

  auto* pPlain = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
  std::memset(pPlain, 0, sizeof *pPlain);
  // With sema left at zero by the memset, disposal frees the block, and the next request of the
  // same size gets it.
  H_MEMORY_vDumpMail(&pPlain->msghdr);
  EXPECT_EQ(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)), pPlain);
  H_MEMORY_vDumpMail(nullptr);
}

TEST_F(Memory, StrdupCopiesIntoTheHeap) {
  char* z = U_UTILS_strdup("TNAV");
  EXPECT_STREQ(z, "TNAV");
  // "TNAV" plus its terminator is 5 bytes, within partition 1.
  EXPECT_EQ(partitionOf(z), 1U);
}

TEST_F(Memory, FirstUseFromManyThreadsSetsTheHeapUpOnce) {
  std::vector<std::thread> threads;
  std::vector<void*> got(8);
  for (size_t i = 0; i < got.size(); ++i) {
    // Eight threads make the heap's first allocation at once; each must get its own partition-2
    // block.
    threads.emplace_back([&got, i] { got[i] = H_MEMORY_pvMalloc(100); });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(partitionOf(got[i]), 2U);
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(got[i], got[j]);
    }
  }
  EXPECT_EQ(L_MEM_Create(reinterpret_cast<U8*>(got[0]), 8, 8), -lsMAP_NONE_AVAIL)
      << "the heap uses all eight partition slots";
}

TEST(MemoryFatal, RequestAboveTheLargestBlockEndsTheProcess) {
  char zTemplate[] = "/tmp/sh_memory_XXXXXX";
  ASSERT_NE(mkdtemp(zTemplate), nullptr);
  setenv("VARNOTH_CWD", zTemplate, 1);
  struct Case {
    const char* name;
    void (*request)();
  };
  // 409697 is one byte above the largest usable size, 409696.
  const Case cases[] = {
      {"malloc", [] { H_MEMORY_pvMalloc(409697); }},
      {"realloc", [] { H_MEMORY_pvRealloc(nullptr, 409697); }},
      {"nowait", [] { H_MEMORY_pvMallocNoWait(0xFFFFFFFFU); }},
      // 65536 x 65537 wraps to 65536 in 32 bits: still far too large.
      {"calloc", [] { H_MEMORY_pvCalloc(0x10000U, 0x10001U); }},
  };
  for (const Case& c : cases) {
    // Each request runs in a child, since the fatal error ends the process with status 10.
    SUPPORT_CHILD_RESULT result = SUPPORT_runChild(c.request);
    EXPECT_TRUE(result.bExited) << c.name;
    EXPECT_EQ(result.nStatus, 10) << c.name;
    EXPECT_NE(result.sOutput.find("error: Requesting a partition that is too large in "), std::string::npos)
        << c.name << ": " << result.sOutput;
  }
  // All children wrote into the same VARNOTH_CWD, so this log must hold the message.
  std::ifstream in(std::string(zTemplate) + "/FATAL.LOG");
  std::ostringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("error: Requesting a partition that is too large in "), std::string::npos)
      << log.str();
}

TEST(MemoryFatal, AnExhaustedWaitAtStartEndsInAFatalErrorAfterItsLimit) {
  char zTemplate[] = "/tmp/sh_memory_XXXXXX";
  ASSERT_NE(mkdtemp(zTemplate), nullptr);
  setenv("VARNOTH_CWD", zTemplate, 1);
  SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    L_UTILS_vInitKernel();
    // With a wait limit of 1, the ninth request, blocked for good, gives up and ends the process.
    H_MEMORY_vSetWaitLimit(1);
    // Eight blocks of 409696 exhaust partition 8, the only one that fits this size.
    for (int i = 0; i < 8; ++i) (void)H_MEMORY_pvMalloc(409696);
    (void)H_MEMORY_pvMalloc(409696);  // none is ever freed
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  EXPECT_NE(result.sOutput.find("error: Out of memory at start"), std::string::npos) << result.sOutput;
}

TEST_F(Memory, FreeingTwiceFreesOnce) {
  void* p = H_MEMORY_pvMalloc(200);
  H_MEMORY_vFree(p);
  // The second free is ignored, so the block is handed out once, not twice.
  H_MEMORY_vFree(p);
  EXPECT_EQ(H_MEMORY_pvMalloc(200), p);
  EXPECT_NE(H_MEMORY_pvMalloc(200), p);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(Memory, SanitizerReportsWritesPastABlockOrIntoAFreedOne) {
  // The threadsafe style re-executes the binary for each check instead of forking a process with
  // threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Byte 60 lies just past partition 1's usable 60 bytes; the heap poisons it, so the write dies
  // as use-after-poison.
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile U8*>(H_MEMORY_pvMalloc(60));
        p[60] = 1;
      },
      "use-after-poison");
  // A freed block is poisoned as well, so writing into it dies the same way.
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile U8*>(H_MEMORY_pvMalloc(100));
        H_MEMORY_vFree(const_cast<U8*>(p));
        p[0] = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace test_memory
