// The kernel object tables: the compiled tables read back against their one
// source, known rows of every kind, and the name lookups at their ends.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/paths.h"

namespace test_tables {

namespace {

// Checks the kernel object tables against fixed expectations and against lsvc.def, the source they
// are compiled from. Name arrays are indexed by object number with entry 0 empty, while TaskParams
// and QueueParams are indexed by number minus one. NamedObject rows pair a kind, a number and a
// name, and s_zLookup sends each kind to its name lookup. The source check parses every row with
// regular expressions, compares it field by field, then compares the row counts with the count
// constants.
struct NamedObject {
  const char* zKind;
  U32 u32Number;
  const char* zName;
};

// Rows the rest of the system relies on by number, and the odd spellings
// the dumps print as they stand.
const NamedObject s_aKnown[] = {
    {"task", 1, "RTXCBUG"},
    {"task", 2, "UARTTASK"},
    {"task", 8, "KBDTASK"},
    {"task", 18, "STARTTASK"},
    {"task", 71, "VORRELNETWORKTASK"},
    {"task", 72, "MAINTHREAD"},
    {"mbox", 1, "M_CBUG"},
    {"mbox", 10, "M_KEYB"},
    {"mbox", 28, "M_ACC_REPLY"},
    {"mbox", 81, "M_VORREL_NETWORKING"},
    {"sema", 1, "CBUGSEMA"},
    {"sema", 103, "SEMA_SHUTDOWN_KEYB"},
    {"sema", 104, "SEMA_VIEW_UPDATE"},
    {"sema", 144, "SEMS_FUSION_8"},
    {"sema", 242, "SEMA_TIMER_SIDE_POSTION_LOCK"},
    {"sema", 317, "SEMA_TIMER_UNPAUSE_PING"},
    {"res", 1, "RES_DATABASE"},
    {"res", 8, "RES_MENU"},
    {"res", 92, "RES_ACC_SHORT_TRANMIT"},
    {"res", 106, "RES_TRUETYPE_FONT"},
    {"res", 117, "RES_DEVICE_LIST"},
    {"queue", 1, "Q_TRANSMIT_UART0"},
    {"queue", 9, "Q_PING"},
    {"queue", 13, "Q_JSON_MSG"},
};

// Any kind other than the first four, "queue" or a misspelling alike, falls through to the queue
// lookup; "res" rows are looked up as mutex names.
const char* s_zLookup(const std::string& sKind, U32 n) {
  if (sKind == "task") return get_task_name(n);
  if (sKind == "mbox") return get_mailbox_name(n);
  if (sKind == "sema") return get_semaphore_name(n);
  if (sKind == "res") return get_mutex_name(n);
  return get_queue_name(n);
}

}  // namespace

TEST(Tables, CountsMatchTheSystem) {
  EXPECT_EQ(ntasks, 71u);
  EXPECT_EQ(nmboxes, 81u);
  EXPECT_EQ(nsemas, 317u);
  EXPECT_EQ(nres, 117u);
  EXPECT_EQ(ntmrs, 75u);
  EXPECT_EQ(nqueues, 13u);
  EXPECT_EQ(nmaps, 0u);
  EXPECT_EQ(dnmaps, 8u);
}

TEST(Tables, KnownRowsHaveTheirNumbersAndNames) {
  for (const NamedObject& o : s_aKnown) {
    EXPECT_STREQ(s_zLookup(o.zKind, o.u32Number), o.zName) << o.zKind << " " << o.u32Number;
  }
  EXPECT_EQ(SEMA_VIEW_UPDATE, 104);
  EXPECT_EQ(RES_NAV_DATA, 9);
  EXPECT_EQ(M_KEYB, 10);
  EXPECT_EQ(Q_PING, 9);
  EXPECT_EQ(MENUTASK, 15);
}

// Reads lsvc.def itself and checks every row against the compiled tables,
// so that the tables cannot drift from their source.
TEST(Tables, CompiledTablesEqualTheirSource) {
  std::ifstream in(std::string(SUPPORT_zSourceDir()) + "/src/kernel/lsvc.def");
  ASSERT_TRUE(in.is_open());
  // The patterns are anchored at line start, so an indented or commented-out row is not counted.
  // The task pattern's fifth capture is never compared.
  const std::regex task(R"(^LSVC_TASK\(\s*(\d+),\s*(\w+),\s*(\d+),\s*(\d+),\s*(\w+)\))");
  const std::regex other(R"(^LSVC_(MBOX|SEMA|RES)\(\s*(\d+),\s*(\w+)\))");
  const std::regex queue(R"(^LSVC_QUEUE\(\s*(\d+),\s*(\w+),\s*(\d+),\s*(\d+)\))");
  std::map<std::string, int> rows;
  std::string sLine;
  std::smatch m;
  while (std::getline(in, sLine)) {
    if (std::regex_search(sLine, m, task)) {
      const U32 n = std::stoul(m[1]);
      ASSERT_GE(n, 1u);
      ASSERT_LE(n, ntasks);
      EXPECT_STREQ(str_tasks[n], m[2].str().c_str());
      // Names are indexed by n and parameters by n - 1; for example, task 2 is str_tasks[2] and
      // TaskParams[1].
      EXPECT_EQ(TaskParams[n - 1].TParamStackSize, std::stoul(m[3]));
      EXPECT_EQ(TaskParams[n - 1].TParamPriority, std::stoul(m[4]));
      ++rows["task"];
    } else if (std::regex_search(sLine, m, other)) {
      const U32 n = std::stoul(m[2]);
      const std::string sKind = m[1] == "MBOX" ? "mbox" : m[1] == "SEMA" ? "sema" : "res";
      EXPECT_STREQ(s_zLookup(sKind, n), m[3].str().c_str());
      ++rows[sKind];
    } else if (std::regex_search(sLine, m, queue)) {
      const U32 n = std::stoul(m[1]);
      ASSERT_LE(n, nqueues);
      EXPECT_STREQ(str_queues[n], m[2].str().c_str());
      EXPECT_EQ(QueueParams[n - 1].QParamWidth, std::stoul(m[3]));
      EXPECT_EQ(QueueParams[n - 1].QParamDepth, std::stoul(m[4]));
      ++rows["queue"];
    }
  }
  // Each total must equal the matching count constant, so a row the patterns fail to read shows up
  // here as a shortfall.
  EXPECT_EQ(rows["task"], 71);
  EXPECT_EQ(rows["mbox"], 81);
  EXPECT_EQ(rows["sema"], 317);
  EXPECT_EQ(rows["res"], 117);
  EXPECT_EQ(rows["queue"], 13);
}

// The entries are the program's (tests/app checks its table of them).
TEST(Tables, StartedTasksHaveTheirStacksAndPriorities) {
  struct Row {
    TASK n;
    U16 u16Stack;
    PRIORITY priority;
  };
  const Row aRows[] = {
      {UARTTASK, 1024, 70},    {VIEWTASK, 8192, 100}, {VIEWKEYTASK, 512, 98},   {PROCESSTASK, 2048, 81},
      {CHARTTASK, 20480, 100}, {MENUTASK, 4098, 98},  {NAVTASK, 16384, 98},     {BTNCTASK, 32768, 100},
      {STARTTASK, 2048, 95},   {NMEATASK, 4096, 70},  {BTREMOTETASK, 2048, 90}, {VORRELNETWORKTASK, 1024, 85},
  };
  for (const Row& r : aRows) {
    const TASK_PARAM& p = TaskParams[r.n - 1];
    EXPECT_EQ(p.TParamStackSize, r.u16Stack) << r.n;
    EXPECT_EQ(p.TParamPriority, r.priority) << r.n;
  }
  // The rows never started still carry values in their stated ranges.
  for (const TASK_PARAM& p : TaskParams) {
    EXPECT_GE(p.TParamStackSize, 512);
    EXPECT_LE(p.TParamStackSize, 32768);
  }
}

TEST(Tables, NamesAreDistinctAndEntryZeroIsEmpty) {
  // Entry 0 must be the empty string. Entries 1 to nCount must be non-empty and, since the set's
  // size must equal nCount, all different.
  auto check = [](const char* const* azNames, U32 nCount) {
    EXPECT_STREQ(azNames[0], "");
    std::set<std::string> names;
    for (U32 i = 1; i <= nCount; ++i) {
      EXPECT_GT(std::strlen(azNames[i]), 0u);
      names.insert(azNames[i]);
    }
    EXPECT_EQ(names.size(), nCount);
  };
  // Task names run one past ntasks, to 72, the MAINTHREAD row above, so the check spans ntasks + 1
  // entries.
  check(str_tasks, ntasks + 1);
  check(str_mailboxes, nmboxes);
  check(str_semaphores, nsemas);
  check(str_mutexes, nres);
  check(str_queues, nqueues);
  // Only entry 0 is checked here, in line with nmaps being 0.
  EXPECT_STREQ(str_memblocks[0], "");
}

TEST(Tables, LookupsBeyondTheEndGiveInvalid) {
  EXPECT_STREQ(get_task_name(73), "INVALID");
  EXPECT_STREQ(get_mailbox_name(82), "INVALID");
  EXPECT_STREQ(get_semaphore_name(318), "INVALID");
  // The all-ones value, -1 cast, is named RC_TIMEOUT, while -2 gets INVALID like every other
  // number past the end.
  EXPECT_STREQ(get_semaphore_name(static_cast<U32>(-1)), "RC_TIMEOUT");
  EXPECT_STREQ(get_semaphore_name(static_cast<U32>(-2)), "INVALID");
  EXPECT_STREQ(get_mutex_name(118), "INVALID");
  EXPECT_STREQ(get_queue_name(14), "INVALID");
  EXPECT_STREQ(get_memory_name(0), "");
  // With no memory maps, 0 gives the empty entry and 1 is already past the end.
  EXPECT_STREQ(get_memory_name(1), "INVALID");
  EXPECT_STREQ(get_task_name(0xFFFFFFFFu), "INVALID");
}

}  // namespace test_tables
