// The settings database under real kernel tasks writing and reading the same
// entries: priorities, notices, time-outs and the sweep hold while tasks run
// at once, no notice is lost and none reaches an unregistered mailbox.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_sema.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_database_tasks {

SUPPORT_TESTS_START_THREADS();

namespace {

// Tasks of a test take numbers from 30 up, task i being 30 + i; the tests here start at most five,
// numbered 30 to 34.
constexpr TASK FIRST_TASK = 30;
// The done semaphore of task i is 200 + i; WaitDone pairs with the signal that Start adds after
// each body.
constexpr SEMA FIRST_DONE_SEMA = 200;  // one per task, signalled when it ends
constexpr U32 WAIT_MS = 20000;         // bound of every wait; never reached when all is well
// Writes per writer task; the shared-entry encoding keeps this count in the low 16 bits, so it
// must stay below 65536.
constexpr int WRITES = 400;

FOURCHARID IdOf(char cFirst, int i) {
  // Builds a four-character name such as IdOf('I', 2) giving "ITS2"; the digit is '0' + i, so i
  // must stay within 0..9 to give a digit.
  const char aName[5] = {cFirst, 'T', 'S', static_cast<char>('0' + i), 0};
  return H_DBIDS_Id(aName);
}

class DatabaseTasks : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }

  // Starts task i of the test with body; its done semaphore fires when the
  // body returns.
  static void Start(int i, std::function<void()> Body) {
    const SEMA Done = FIRST_DONE_SEMA + i;
    // The wrapper signals Done only after Body returns, so a signalled semaphore means every write
    // of that task has been made.
    ASSERT_EQ(SUPPORT_eStartTask(FIRST_TASK + i,
                                 [Body, Done] {
                                   Body();
                                   L_SEMA_Signal(Done);
                                 }),
              0);
  }
  // A zero result means the task signalled within WAIT_MS; anything else fails the test instead of
  // hanging it.
  static void WaitDone(int i) { ASSERT_EQ(L_SEMA_WaitTicks(FIRST_DONE_SEMA + i, WAIT_MS), 0); }

  // Receives notices until nCount have come; fails when they stop coming.
  static std::vector<DB_NOTICE> Receive(MBOX Mailbox, std::size_t nCount) {
    std::vector<DB_NOTICE> Notices;
    DB_NOTICE Notice{};
    // The loop ends early when a wait runs out, and the size check then reports the shortfall.
    while (Notices.size() < nCount && DB_SUPPORT_bWaitNotice(Mailbox, WAIT_MS, &Notice)) {
      Notices.push_back(Notice);
    }
    EXPECT_EQ(Notices.size(), nCount);
    return Notices;
  }
};

TEST_F(DatabaseTasks, EveryChangeOfConcurrentWritersIsNotifiedInOrder) {
  constexpr int WRITERS = 4;
  constexpr MBOX MB_OWN = 20;     // changes of each writer's own entry
  constexpr MBOX MB_SHARED = 21;  // every write to the shared entry
  const FOURCHARID Shared = H_DBIDS_Id("ISHR");
  for (int w = 0; w < WRITERS; ++w) {
    // As the mailboxes of these tests are used, the first flag asks for changes, the second for
    // the entry going stale and the third for every write.
    H_DATABASE_bRegisterForDataWithConditions(IdOf('I', w), MB_OWN, TRUE, FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(Shared, MB_SHARED, FALSE, FALSE, TRUE);

  std::atomic<int> nTorn{0};
  for (int w = 0; w < WRITERS; ++w) {
    Start(w, [w, Shared, &nTorn] {
      for (U32 i = 1; i <= WRITES; ++i) {
        H_DATABASE_bUpdateValueU32(IdOf('I', w), i, P_NORMAL);
        // Packs the writer into the high half and the write count into the low half, e.g. writer 2
        // at write 5 gives 0x20005, so each shared notice names its writer and its place.
        H_DATABASE_bUpdateValueU32(Shared, static_cast<U32>(w) << 16 | i, P_NORMAL);
        U32 u32Seen = 0;
        // A read of the shared entry must decode to a writer below 4 and a count of at most 400;
        // anything else is a value mixed from two writes.
        if (H_DATABASE_bFetchU32(Shared, &u32Seen, nullptr, nullptr) &&
            ((u32Seen >> 16) >= WRITERS || (u32Seen & 0xFFFF) > WRITES)) {
          ++nTorn;
        }
      }
    });
  }

  // Each mailbox must deliver 4 × 400 = 1600 notices; the tasks may still be running while these
  // are read, so the waits for the done semaphores come after.
  const auto Own = Receive(MB_OWN, WRITERS * WRITES);
  const auto SharedNotices = Receive(MB_SHARED, WRITERS * WRITES);
  for (int w = 0; w < WRITERS; ++w) WaitDone(w);

  std::map<FOURCHARID, U32> Last;
  for (const DB_NOTICE& n : Own) {
    // Last starts at zero for each entry, so the first notice of an entry must carry 1 and each
    // later one its predecessor plus one.
    EXPECT_EQ(n.Value.u32Val, Last[n.Id] + 1) << "notices of one entry come in write order";
    Last[n.Id] = n.Value.u32Val;
    EXPECT_TRUE(n.bValid);
  }
  // Each own entry's last notice must carry 400, the final write.
  for (int w = 0; w < WRITERS; ++w) EXPECT_EQ(Last[IdOf('I', w)], U32{WRITES});
  std::map<U32, U32> LastShared;
  for (const DB_NOTICE& n : SharedNotices) {
    const U32 u32Writer = n.Value.u32Val >> 16;
    // Notices of different writers interleave freely; only each writer's own counts must rise by
    // one.
    EXPECT_EQ(n.Value.u32Val & 0xFFFF, LastShared[u32Writer] + 1);
    LastShared[u32Writer] = n.Value.u32Val & 0xFFFF;
  }
  EXPECT_EQ(nTorn.load(), 0);
  // Nothing beyond the counted notices may arrive.
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_OWN).empty());
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_SHARED).empty());
}

TEST_F(DatabaseTasks, AStrongerFreshWriterStandsAgainstAWeakerTask) {
  constexpr MBOX MB_INVALID = 22;
  const FOURCHARID Lat = H_DBIDS_Id("ILAT");
  // The strong source writes first with a last argument of 4; advancing the clock by the same 4
  // later lets this value run out.
  H_DATABASE_bUpdateEverythingU32(Lat, 1, P_EXTERNAL_GPS, D_POSITION_LAT_MM, nullptr, 4);
  H_DATABASE_bRegisterForDataWithConditions(Lat, MB_INVALID, FALSE, TRUE, FALSE);

  std::atomic<int> nStrongRefused{0};
  std::atomic<int> nWeakAccepted{0};
  Start(0, [&] {
    for (U32 i = 2; i <= WRITES; ++i) {
      // The counters read a TRUE return as a refused write, so the zero expectations below mean
      // every strong write stood and every weak one was turned away.
      if (H_DATABASE_bUpdateValueU32(Lat, i, P_EXTERNAL_GPS)) ++nStrongRefused;
    }
  });
  Start(1, [&] {
    for (U32 i = 1; i <= WRITES; ++i) {
      if (!H_DATABASE_bUpdateValueU32(Lat, 100000 + i, P_INTERNAL_GPS)) ++nWeakAccepted;
    }
  });
  WaitDone(0);
  WaitDone(1);
  EXPECT_EQ(nStrongRefused.load(), 0);
  EXPECT_EQ(nWeakAccepted.load(), 0);
  U32 u32Value = 0;
  H_DATABASE_bFetchU32(Lat, &u32Value, nullptr, nullptr);
  // The last strong write, 400, remains; none of the weaker 100001 and up values got in.
  EXPECT_EQ(u32Value, U32{WRITES});
  // Fresh strong writes keep the entry from going stale, so no invalid notice may be posted.
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_INVALID).empty());

  // Once the strong writer's value ran out, the sweep reports it once and
  // the weaker task's next write stands.
  DB_SUPPORT_vAdvance(4);
  // Two sweeps running at once must still report the stale entry only once.
  Start(2, [] { H_DATABASE_vSendAllInvalidData(); });
  Start(3, [] { H_DATABASE_vSendAllInvalidData(); });
  WaitDone(2);
  WaitDone(3);
  const auto Invalid = DB_SUPPORT_Drain(MB_INVALID);
  ASSERT_EQ(Invalid.size(), 1u);
  EXPECT_FALSE(Invalid[0].bValid);
  Start(4, [&] { H_DATABASE_bUpdateValueU32(Lat, 7, P_INTERNAL_GPS); });
  WaitDone(4);
  H_DATABASE_bFetchU32(Lat, &u32Value, nullptr, nullptr);
  // With the strong value run out, the weaker source's write of 7 is taken.
  EXPECT_EQ(u32Value, 7u);
}

TEST_F(DatabaseTasks, SweepAndWritersTogetherReportEachStaleSpellOnce) {
  constexpr int WRITERS = 3;
  constexpr MBOX MB_WATCH = 23;
  for (int w = 0; w < WRITERS; ++w) {
    H_DATABASE_bRegisterForDataWithConditions(IdOf('I', w), MB_WATCH, TRUE, TRUE, FALSE);
  }
  // Counts writers still running; the sweep task loops until it reaches zero.
  std::atomic<int> nRunning{WRITERS};
  for (int w = 0; w < WRITERS; ++w) {
    Start(w, [w, &nRunning] {
      for (U32 i = 1; i <= WRITES; ++i) {
        // Each write gives the entry a last argument of 2 while the sweep task advances the clock
        // one step per round, so an entry may go stale between two writes and turn valid again
        // with the next.
        H_DATABASE_bUpdateEverythingU32(IdOf('I', w), i, P_NORMAL, D_UNKNOWN, nullptr, 2);
      }
      --nRunning;
    });
  }
  // The clock runs and the sweep runs while the writers write.
  Start(WRITERS, [&nRunning] {
    while (nRunning.load() > 0) {
      DB_SUPPORT_vAdvance(1);
      H_DATABASE_vSendAllInvalidData();
    }
  });
  // Index WRITERS is the sweep task, so this also waits for it.
  for (int w = 0; w <= WRITERS; ++w) WaitDone(w);
  // Advancing 10 steps passes the 2 of the last writes, so every entry is stale and each list must
  // end with an invalid notice.
  DB_SUPPORT_vAdvance(10);
  H_DATABASE_vSendAllInvalidData();

  std::map<FOURCHARID, std::vector<DB_NOTICE>> ByEntry;
  for (const DB_NOTICE& n : DB_SUPPORT_Drain(MB_WATCH)) ByEntry[n.Id].push_back(n);
  ASSERT_EQ(ByEntry.size(), std::size_t{WRITERS});
  for (const auto& [Id, Notices] : ByEntry) {
    int nValid = 0;
    U32 u32Last = 0;
    for (std::size_t i = 0; i < Notices.size(); ++i) {
      if (Notices[i].bValid) {
        ++nValid;
        EXPECT_EQ(Notices[i].Value.u32Val, u32Last + 1);
        u32Last = Notices[i].Value.u32Val;
      } else {
        // u32Last holds the value of the latest valid notice, 0 before any.
        EXPECT_EQ(Notices[i].Value.u32Val, u32Last) << "a stale notice carries the last value";
        if (i > 0) {
          EXPECT_TRUE(Notices[i - 1].bValid) << "stale reported once";
        }
      }
    }
    // All 400 writes of each entry must be notified, with stale notices in between.
    EXPECT_EQ(nValid, WRITES);
    EXPECT_FALSE(Notices.back().bValid);
  }
}

TEST_F(DatabaseTasks, NoNoticeReachesAMailboxOnceUnregistered) {
  constexpr MBOX MB_LEAVING = 24;
  constexpr MBOX MB_STAYING = 25;
  const FOURCHARID Id = H_DBIDS_Id("IUNR");
  // The entry holds 0 before the writer task starts counting from 1.
  H_DATABASE_bUpdateValueU32(Id, 0, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(Id, MB_STAYING, TRUE, FALSE, FALSE);
  std::atomic<bool> bStop{false};
  Start(0, [&bStop, Id] {
    for (U32 i = 1; !bStop.load(); ++i) H_DATABASE_bUpdateValueU32(Id, i, P_NORMAL);
  });

  // Registered while the writer runs, so registration and posting overlap.
  H_DATABASE_bRegisterForDataWithConditions(Id, MB_LEAVING, TRUE, FALSE, FALSE);
  // Ten notices show the mailbox was live before it is unregistered.
  Receive(MB_LEAVING, 10);
  H_DATABASE_vUnregisterMailbox(Id, MB_LEAVING);
  DB_SUPPORT_Drain(MB_LEAVING);  // what was posted before the unregistration
  // Clearing the staying mailbox makes the next 200 notices all come from writes after the
  // unregistration.
  DB_SUPPORT_Drain(MB_STAYING);
  Receive(MB_STAYING, 200);  // the writer keeps writing
  bStop.store(true);
  WaitDone(0);
  // Those 200 writes happened with the leaving mailbox unregistered; none of them may reach it.
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_LEAVING).empty());
}

}  // namespace

}  // namespace test_database_tasks
