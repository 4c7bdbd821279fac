// Kernel memory partitions: creation, lowest-index allocation, exhaustion,
// waiting for a block, crossed and foreign frees, takes and frees from many
// threads at once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_mem.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/kernel_task.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_mem {

SUPPORT_TESTS_START_THREADS();

namespace {
constexpr U32 BLOCK = 32;
constexpr U32 COUNT = 6;
constexpr SEMA DONE = CBUGSEMA;

class Mem : public ::testing::Test {
 protected:
  void SetUp() override {
    L_UTILS_vInitKernel();
    m_map = L_MEM_Create(m_body.data(), BLOCK, COUNT);
    ASSERT_GE(m_map, 1);
  }

  U8* block(U32 i) { return m_body.data() + i * BLOCK; }

  alignas(16) std::array<U8, BLOCK * COUNT> m_body{};
  MAP m_map = 0;
};

// The same with the kernel on the test clock, turned on before its threads.
class MemOnTestClock : public Mem {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();
    Mem::SetUp();
  }
};
}  // namespace

TEST_F(Mem, BlocksComeLowestIndexFirstUntilThePartitionIsExhausted) {
  for (U32 i = 0; i < COUNT; ++i) {
    EXPECT_EQ(L_MEM_Allocate(m_map), block(i)) << i;
  }
  EXPECT_EQ(L_MEM_Allocate(m_map), nullptr);
  EXPECT_EQ(L_MEM_AllocateWaitTicks(m_map, 20), nullptr);
  EXPECT_EQ(L_MEM_Free(m_map, block(4)), 0);
  EXPECT_EQ(L_MEM_Free(m_map, block(2)), 0);
  EXPECT_EQ(L_MEM_Allocate(m_map), block(2));
  EXPECT_EQ(L_MEM_Allocate(m_map), block(4));
  EXPECT_EQ(L_MEM_Allocate(m_map), nullptr);
  EXPECT_EQ(L_MEM_GetBlockSize(m_map), static_cast<S32>(BLOCK));
}

TEST_F(Mem, CrossedAndForeignFreesLeaveThePartitionIntact) {
  for (U32 i = 0; i < COUNT; ++i) {
    ASSERT_EQ(L_MEM_Allocate(m_map), block(i));
  }
  U8 onStack[BLOCK];
  struct Case {
    void* p;
    ERC expected;
  };
  const Case cases[] = {
      {block(1) + 1, -lsMAP_CROSSED},
      {block(3) + BLOCK / 2, -lsMAP_CROSSED},
      {m_body.data() + BLOCK * COUNT, -lsMAP_CROSSED},
      {m_body.data() - BLOCK, -lsMAP_CROSSED},
      {onStack, -lsMAP_CROSSED},
      {nullptr, -lsMAP_CROSSED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(L_MEM_Free(m_map, c.p), c.expected);
  }
  EXPECT_EQ(L_MEM_Free(0, block(0)), -lsMAP_INVALID);
  EXPECT_EQ(L_MEM_Free(9, block(0)), -lsMAP_INVALID);
  EXPECT_EQ(L_MEM_Free(m_map + 1, block(0)), -lsMAP_INVALID) << "a free slot is no partition";
  // Nothing was freed by the refused calls.
  EXPECT_EQ(L_MEM_Allocate(m_map), nullptr);
  // Freeing twice frees once.
  EXPECT_EQ(L_MEM_Free(m_map, block(5)), 0);
  EXPECT_EQ(L_MEM_Free(m_map, block(5)), 0);
  EXPECT_EQ(L_MEM_Allocate(m_map), block(5));
  EXPECT_EQ(L_MEM_Allocate(m_map), nullptr);
}

TEST_F(Mem, WaiterProceedsWhenAnotherTaskFreesABlock) {
  std::vector<void*> taken;
  for (U32 i = 0; i < COUNT; ++i) {
    taken.push_back(L_MEM_Allocate(m_map));
  }
  void* pGot = nullptr;
  MAP map = m_map;
  ASSERT_EQ(SUPPORT_eStartTask(NAVTASK,
                               [&pGot, map] {
                                 pGot = L_MEM_AllocateWait(map);
                                 L_SEMA_Signal(DONE);
                               }),
            0);
  EXPECT_EQ(L_SEMA_WaitTicks(DONE, 50), -1) << "allocation from an exhausted partition did not wait";
  ASSERT_EQ(L_MEM_Free(m_map, taken[3]), 0);
  ASSERT_EQ(L_SEMA_WaitTicks(DONE, 5000), 0);
  EXPECT_EQ(pGot, taken[3]);
}

// Blocks are taken without a guard: threads taking and freeing at once from
// one word of the free-block map must never be handed the same block (the
// marks would be overwritten, and the thread sanitizer sees the sharing).
TEST_F(Mem, BlocksTakenByManyThreadsAtOnceAreNeverShared) {
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 3000;
  MAP map = m_map;
  std::atomic<int> nShared{0};
  std::atomic<int> nTaken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < ROUNDS; ++i) {
        auto* p = static_cast<U8*>(L_MEM_Allocate(map));
        if (p == nullptr) {
          continue;
        }
        nTaken.fetch_add(1);
        for (U32 k = 0; k < BLOCK; ++k) {
          p[k] = static_cast<U8>(t + 1);
        }
        for (U32 k = 0; k < BLOCK; ++k) {
          if (p[k] != static_cast<U8>(t + 1)) {
            nShared.fetch_add(1);
            break;
          }
        }
        L_MEM_Free(map, p);
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_EQ(nShared.load(), 0);
  EXPECT_GT(nTaken.load(), 0);
  // Every block came back.
  for (U32 i = 0; i < COUNT; ++i) {
    EXPECT_EQ(L_MEM_Allocate(m_map), block(i)) << i;
  }
}

// Frees that race with takers going to sleep on an exhausted partition:
// each free must reach a sleeper or be seen by a taker before it sleeps, so
// every waiter gets a block before its limit. The threads race on the
// machine's cores; their waits run on the test clock, which stands still
// while any of them runs, so a woken waiter takes its block at the instant
// of the free and only a lost wake-up lets the clock reach the limit.
TEST_F(MemOnTestClock, EveryWaiterGetsABlockFreedWhileItGoesToSleep) {
  constexpr int WAITERS = 3;
  constexpr int ROUNDS = 40;
  constexpr TICKS kLimit = 10000;
  MAP map = m_map;
  std::vector<void*> taken;
  for (U32 i = 0; i < COUNT; ++i) {
    taken.push_back(L_MEM_Allocate(m_map));
  }
  for (int round = 0; round < ROUNDS; ++round) {
    // A lost wake-up would leave a waiter asleep until its limit, where
    // its last look finds the block.
    std::array<void*, WAITERS> got{};
    std::array<U64, WAITERS> au64Slept{};
    std::atomic<int> nEnded{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < WAITERS; ++w) {
      waiters.push_back(SUPPORT_unitThread([&got, &au64Slept, &nEnded, map, w] {
        const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
        got[w] = L_MEM_AllocateWaitTicks(map, kLimit);
        au64Slept[w] = L_CLOCK_qwGetTimeInMillis() - u64Start;
        nEnded.fetch_add(1);
      }));
    }
    for (int w = 0; w < WAITERS; ++w) {
      ASSERT_EQ(L_MEM_Free(m_map, taken[w]), 0);
    }
    // A wait on the kernel's clock, so that a sleeper's limit can come.
    ASSERT_TRUE(SUPPORT_bWaitUntil([&nEnded] { return nEnded.load() == WAITERS; }, 2 * kLimit));
    for (std::thread& t : waiters) {
      t.join();
    }
    for (int w = 0; w < WAITERS; ++w) {
      ASSERT_NE(got[w], nullptr) << "round " << round << " waiter " << w;
      ASSERT_LT(au64Slept[w], kLimit) << "round " << round << " waiter " << w << " slept through the free";
      taken[w] = got[w];
    }
    EXPECT_NE(got[0], got[1]);
    EXPECT_NE(got[1], got[2]);
    EXPECT_NE(got[0], got[2]);
  }
}

TEST_F(Mem, CreationChecksItsArgumentsAndSlots) {
  U8 body[64];
  EXPECT_EQ(L_MEM_Create(nullptr, 8, 8), -lsMAP_INVALID);
  EXPECT_EQ(L_MEM_Create(body, 0, 8), -lsMAP_INVALID);
  EXPECT_EQ(L_MEM_Create(body, 8, 0), -lsMAP_INVALID);
  for (U32 i = 1; i < L_MEM_SLOTS; ++i) {
    EXPECT_GE(L_MEM_Create(body, 8, 8), 1);
  }
  EXPECT_EQ(L_MEM_Create(body, 8, 8), -lsMAP_NONE_AVAIL);
  EXPECT_EQ(L_MEM_Allocate(0), nullptr);
  EXPECT_EQ(L_MEM_AllocateWait(9), nullptr);
  EXPECT_EQ(L_MEM_GetBlockSize(-3), -lsMAP_INVALID);
}

TEST_F(Mem, DumpListsPartitionsAndOwnedBlocks) {
  L_MEM_Allocate(m_map);
  L_MEM_Allocate(m_map);
  testing::internal::CaptureStdout();
  L_MEM_Debug();
  std::string sDump = testing::internal::GetCapturedStdout();
  EXPECT_NE(sDump.find("memory block information (0 static 8 dynamic)"), std::string::npos) << sDump;
  EXPECT_NE(sDump.find(" 01 INVALID: available 4 size 32 max 6 mutex.lock 0"), std::string::npos) << sDump;
  EXPECT_NE(sDump.find("    blk #2 owned by task #72 (MAINTHREAD)"), std::string::npos) << sDump;
}

// While another thread takes and gives back blocks, every dump shows one
// moment: the free count and the listed owners add up to the block count
// (the thread sanitizer also sees any unguarded read).
TEST_F(Mem, DumpIsOneMomentWhileAnotherThreadTakesAndFreesBlocks) {
  std::atomic<bool> bStop{false};
  std::atomic<int> nRounds{0};
  std::thread churn([&] {
    while (!bStop.load()) {
      std::vector<void*> taken;
      for (void* p = L_MEM_Allocate(m_map); p != nullptr; p = L_MEM_Allocate(m_map)) {
        taken.push_back(p);
      }
      for (void* p : taken) {
        L_MEM_Free(m_map, p);
      }
      nRounds.fetch_add(1);
    }
  });
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return nRounds.load() > 0; }));  // the churn is under way
  const std::regex header(R"( 01 INVALID: available (\d+) size 32 max 6 mutex\.lock [01]\r?\n)");
  const std::regex owner(R"(    blk #[1-6] owned by task #72 \(MAINTHREAD\))");
  for (int i = 0; i < 20; ++i) {
    testing::internal::CaptureStdout();
    L_MEM_Debug();
    const std::string sDump = testing::internal::GetCapturedStdout();
    // Partition 1's lines run up to partition 2's header.
    const std::string sFirst = sDump.substr(0, sDump.find(" 02 INVALID:"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sFirst, m, header)) << sDump;
    const auto nOwned =
        std::distance(std::sregex_iterator(sFirst.begin(), sFirst.end(), owner), std::sregex_iterator());
    EXPECT_EQ(std::stol(m[1]) + nOwned, static_cast<long>(COUNT)) << sFirst;
  }
  bStop.store(true);
  churn.join();
}

TEST(MemUninitialised, CreationNeedsTheSlots) {
  U8 body[64];
  EXPECT_EQ(L_MEM_Create(body, 8, 8), -lsMAP_NO_MEMORY);
}

}  // namespace test_mem
