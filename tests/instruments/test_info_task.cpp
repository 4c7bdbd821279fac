// The data-box task running as task 10: its defaults against stored values,
// the factory reset and the ice-mode change, the info palette, change
// notices only once the system runs, the menus it registers, and the blink
// clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/color.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/u_menu.h"

namespace test_info_task {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 10000;

U32 Value(FOURCHARID id) {
  U32 v = 0xDEAD;
  H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
  return v;
}
DATA_TYPE Type(FOURCHARID id) {
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetchU32(id, nullptr, nullptr, &a);
  return a.DataType;
}

void Send(CMD_ID cmd) {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
  *pMsg = GENERIC_MESSAGE{};
  pMsg->Cmd = cmd;
  ASSERT_EQ(L_MBOX_Send(M_INFO, &pMsg->msghdr, NORMAL_PRIORITY, 0), lsSUCCESS);
}

class InfoTask : public ::testing::Test {
 protected:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    L_MBOX_DefineSema(M_INFO, SEMA_MBOX_INFO);
  }
  static void Start() {
    ASSERT_EQ(L_TASK_Start(INFOTASK), lsSUCCESS);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_BTAW) == DBID_ITAW; }, kWaitMs));
  }
  // Runs the system and waits until the task has answered a later message
  // too (a reset, which rewrites "SFMT").
  static void Run() {
    Send(CMD_ID_RUN_SYSTEM);
    H_DATABASE_bUpdateValueU32(DBID_SFMT, 9, P_NORMAL);
    Send(CMD_ID_RESET_POS);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_SFMT) == SMALL_TENTHS; }, kWaitMs));
  }
  static std::vector<COLOR> Palette() {
    std::vector<COLOR> v(4);
    COLOR_vFetchColorTableSection(128, 4, v.data());
    return v;
  }
};

TEST_F(InfoTask, StoredSlotsStandAndTheRestTakeTheirDefaults) {
  // As the persistent store loads them: P_NORMAL, without a type.
  H_DATABASE_bUpdateEverythingU32(DBID_SIS2, H_DBIDS_Id("BXYZ"), P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SPAL, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  EXPECT_EQ(Value(DBID_TINF), U32(M_INFO));
  EXPECT_EQ(Type(DBID_TINF), D_MAILBOX);
  const FOURCHARID slots[10] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5,
                                DBID_SC50, DBID_SC51, DBID_SC52, DBID_SC53, DBID_SC54};
  const U32 expected[10] = {DBID_BDEP, H_DBIDS_Id("BXYZ"), DBID_BPOS, DBID_BTMO, DBID_BSPD,
                            DBID_BDEP, DBID_BHDG,          DBID_QBRG, DBID_QCTD, DBID_QTSP};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Value(slots[i]), expected[i]) << i;
    // A stored value takes the slot's type, so that it counts as a choice.
    EXPECT_EQ(Type(slots[i]), D_FCID) << i;
  }
  EXPECT_EQ(Value(DBID_SDBO), U32(DATA_BOXES_ON));
  EXPECT_EQ(Value(DBID_SFMT), U32(SMALL_TENTHS));
  // The task's option follows the stored setting: the column is there.
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_NORMAL);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
  EXPECT_EQ(Palette(), (std::vector<COLOR>{0x0000, 0x5AF5, 0x4208, 0xFFFF}));
  EXPECT_TRUE(T_INFO_bUseInvertedXTEBoatIcon());
  EXPECT_EQ(Value(DBID_ITAW), 0u);
  EXPECT_EQ(Type(DBID_ITAW), D_TIME);
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetchU32(DBID_BTAW, nullptr, nullptr, &a);
  EXPECT_EQ(a.ppcText, Timer);
}

TEST_F(InfoTask, ResetAndIceModeReplaceTheUsersSlots) {
  Start();
  H_DATABASE_bUpdateValueU32(DBID_SIS2, H_DBIDS_Id("BXYZ"), P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
  // Also before the system runs.
  Send(CMD_ID_RESET_POS);
  // The option is written after the slots.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_SDBO) == DATA_BOXES_OVERLAY; }, kWaitMs));
  EXPECT_EQ(Value(DBID_SIS2), DBID_BTMP);
  Run();
  H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return Value(DBID_SIS5) == DBID_BPOS; }, kWaitMs));
  const U32 ice[5] = {DBID_BDEP, DBID_BTMO, DBID_BBAT, DBID_BVLT, DBID_BPOS};
  const FOURCHARID slots[5] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Value(slots[i]), ice[i]) << i;
  // In ice mode the battery is a named choice.
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [] {
        DB_ATTRIBUTES a{};
        return H_DATABASE_bFetchU32(DBID_BBAT, nullptr, nullptr, &a) && a.ppcText == Battery;
      },
      kWaitMs));
  EXPECT_EQ(Value(DBID_BBAT), DBID_IBAT);
}

TEST_F(InfoTask, NoticesCountOnlyOnceTheSystemRuns) {
  H_DATABASE_bUpdateEverythingU32(DBID_SPAL, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Start();
  EXPECT_EQ(Palette(), (std::vector<COLOR>{0xFFFF, 0xA510, 0x4208, 0x0000}));
  EXPECT_FALSE(T_INFO_bUseInvertedXTEBoatIcon());
  H_DATABASE_bUpdateValueU32(DBID_SPAL, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_NORMAL);
  Run();
  // The notices that came before the start of work changed nothing.
  EXPECT_EQ(Palette(), (std::vector<COLOR>{0xFFFF, 0xA510, 0x4208, 0x0000}));
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  for (U32 u32Palette : {4u, 2u, 0u}) {
    H_DATABASE_bUpdateValueU32(DBID_SPAL, u32Palette, P_NORMAL);
    const std::vector<COLOR> want = u32Palette == 2 ? std::vector<COLOR>{0x2815, 0x7BFF, 0x8410, 0xFFFF}
                                                    : std::vector<COLOR>{0xFFFF, 0xA510, 0x4208, 0x0000};
    EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return Palette() == want; }, kWaitMs)) << u32Palette;
  }
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_OFF, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 160u; }, kWaitMs));
  // The blink clock ticks once the system runs.
  const BOOLEAN bFirst = T_INFO_bBlinkState();
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return T_INFO_bBlinkState() != bFirst; }, kWaitMs));
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return T_INFO_bBlinkState() == bFirst; }, kWaitMs));
}

// A phase a test holds stays through the clock's ticks, either way, and the
// clock takes over again once it is released.
TEST_F(InfoTask, AHeldBlinkPhaseOutlastsTheClock) {
  Start();
  Run();
  for (BOOLEAN bHeld : {TRUE, FALSE}) {
    T_INFO_vHoldBlinkStateForTest(bHeld);
    // Each tick of the clock ends with a redraw request; the test's own
    // ticks come on top of the task's timer.
    for (int i = 0; i < 3; ++i) {
      L_SEMA_Signal(SEMA_TIMER_INFO);
      ASSERT_EQ(L_SEMA_WaitSeconds(SEMA_VIEW_UPDATE, 10), 0);
      EXPECT_EQ(T_INFO_bBlinkState(), bHeld) << "tick " << i;
    }
  }
  T_INFO_vReleaseBlinkStateForTest();
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return T_INFO_bBlinkState() == TRUE; }, kWaitMs));
}

// The menu task's place: what the data-box task registers.
TEST_F(InfoTask, TheReadoutMenusAreRegisteredAtTheStartOfWork) {
  L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
  H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, Depth, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_QBRG, DBID_IDEP, P_NORMAL, D_FCID, Bearing, DB_NEVER_STALE);
  Start();
  Run();
  struct Item {
    LANGUAGE_TEXT pName;
    LANGUAGE_TEXT pWhere;
    MENU_USER_LEVEL level;
  };
  std::vector<Item> items;
  while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
    const auto* pMsg = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (pMsg->Cmd == CMD_ID_REGISTER_MENU_ITEM) {
      const auto* pItem = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p);
      items.push_back({pItem->descriptor.pMenuName, pItem->pTabName ? pItem->pTabName : pItem->pSubMenuName,
                       pItem->descriptor.menuUserLevel});
    }
    H_MEMORY_vDumpMail(p);
  }
  auto find = [&](LANGUAGE_TEXT pName) -> const Item* {
    for (const Item& i : items) {
      if (i.pName == pName) return &i;
    }
    return nullptr;
  };
  const struct {
    LANGUAGE_TEXT pName, pWhere;
    MENU_USER_LEVEL level;
  } expected[] = {
      {Digits_Format, ::Setup, M_ADVANCED},
      {Units_Depth, ::Setup, M_BASIC},
      {Digital_Readouts, ::Setup, M_ADVANCED},
      // The column is off: the slot menus are for super users.
      {Select_Readouts, ::Setup, M_SUPER_USER},
      {Select_CNavigating_Readouts, ::Setup, M_SUPER_USER},
      {Readout_1, Select_Readouts, M_BASIC},
      {Readout_5, Select_Readouts, M_BASIC},
      {Nav_Readout_1, Select_CNavigating_Readouts, M_BASIC},
      {Nav_Readout_5, Select_CNavigating_Readouts, M_BASIC},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.pName[0]);
    const Item* p = find(e.pName);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pWhere, e.pWhere);
    EXPECT_EQ(p->level, e.level);
  }
  // Both sub-menus' lists hold "Off" and their choices.
  EXPECT_EQ(T_INFO_u32ChoiceCountForTest(FALSE), 3u);  // Off, Depth, Timer
  EXPECT_EQ(T_INFO_u32ChoiceCountForTest(TRUE), 4u);   // and Bearing
}

TEST_F(InfoTask, ATakenMailboxEntryIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  H_DATABASE_bUpdateEverythingU32(DBID_TINF, 99, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
  SUPPORT_EXPECT_FATAL(
      {
        L_TASK_Start(INFOTASK);
        for (;;) pause();
      },
      "Somebody else registered the Info Task Maibox");
}

}  // namespace

}  // namespace test_info_task
