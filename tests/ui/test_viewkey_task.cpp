// The view-key task as a real kernel task beside the real view task, with
// stand-ins for the keyboard task (its mailbox collects the key
// registration) and the menu task: the first view at the system's start,
// VIEW and EXIT stepping through the views with their clicks, the long press
// opening the view menu, "SVEW" saved at the shutdown, and the default view
// on a return to factory defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "support/child_process.h"
#include "support/threads_check.h"
#include "test_view_fixture.h"
#include "ui/t_viewkey.h"
#include "ui/u_keyboard.h"

namespace test_viewkey_task {

SUPPORT_TESTS_START_THREADS();

namespace {

using viewtest::kWaitMs;

constexpr SEMA kAck = SEMA_VORREL_FIRST_RX_TIMEOUT;  // of a task that never runs here

S32 s32Fetch(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

bool bViewBecomes(S32 view) {
  return SUPPORT_bWaitUntil([&] { return s32Fetch(DBID_CVEW) == view; }, kWaitMs);
}

class ViewKeyTask : public viewtest::ViewTask {
 protected:
  void SetUp() override {
    viewtest::ViewTask::SetUp();
    L_MBOX_DefineSema(M_VIEWKEY, SEMA_MBOX_VIEWKEY);
    L_MBOX_DefineSema(M_KEYB, SEMA_MBOX_KEYB);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, 1, P_NORMAL);
  }

  // The keyboard task's stand-in: its mailbox takes the key registration.
  static void vPublishKeyboard() {
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }

  static void vStart() {
    ASSERT_EQ(L_TASK_Start(VIEWKEYTASK), lsSUCCESS);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] {
      U32 u = 0;
      return H_DATABASE_bFetchU32(DBID_TVKY, &u, nullptr, nullptr) == TRUE;
    }));
  }

  // Mails a bare command, or a key event, and waits until the task has
  // handled it (it acknowledges by disposing of it).
  static void vCommand(CMD_ID cmd) {
    GENERIC_MESSAGE msg{};
    msg.Cmd = cmd;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_VIEWKEY, &msg.msghdr, NORMAL_PRIORITY, kAck, kWaitMs), lsSUCCESS);
  }
  static void vKey(U32 key, KEY_STATE state) {
    MSG_KEY_CHANGE msg{};
    msg.header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = key;
    msg.state = state;
    msg.cursor = CURSOR_UP;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_VIEWKEY, &msg.header.msghdr, EXTREMELY_HIGH_PRIORITY, kAck, kWaitMs),
              lsSUCCESS);
  }

  // The key registration the keyboard stand-in received.
  static void vExpectKeysRegistered() {
    MSGHEADER* p = nullptr;
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return (p = L_MBOX_Receive(M_KEYB)) != nullptr; }, kWaitMs));
    const auto* pReq = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
    EXPECT_EQ(pReq->header.Cmd, CMD_ID_REGISTER_FOR_KEYS);
    EXPECT_EQ(pReq->keys, KEY_VIEW | KEY_EXIT);
    EXPECT_EQ(pReq->mailbox, M_VIEWKEY);
    EXPECT_EQ(pReq->state, KEY_CHANGE);
    EXPECT_EQ(pReq->usage, REGISTER_EXCLUSIVE);
    EXPECT_EQ(pReq->cursor_mode, NOT_CURSOR_KEY);
    EXPECT_FALSE(pReq->repeat);
    EXPECT_FALSE(pReq->accelerate);
    H_MEMORY_vDumpMail(p);
  }

  // Selectable views in list order, each on or off through its display
  // entry.
  static void vViews(const std::vector<std::pair<S32, bool>>& views) {
    static const FOURCHARID kEntries[] = {DBID_SVSO, DBID_SVSZ, DBID_SVSS, DBID_SVBD, DBID_SV10};
    size_t i = 0;
    for (const auto& [view, bOn] : views) {
      H_DATABASE_bUpdateValueU32(kEntries[i], bOn ? TRUE : FALSE, P_NORMAL);
      ASSERT_TRUE(Register(viewtest::Fill, static_cast<LAYER_ID>(view), USED_BY_NONE, 0x1234, kEntries[i++]));
    }
  }

  // The hot-menu openings the menu stand-in received.
  static std::vector<U32> vHotMenusOpened() {
    std::vector<U32> views;
    while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
      if (reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_ACTIVATE_HOT_MENU) {
        views.push_back(reinterpret_cast<const MSG_ACTIVATE_HOT_MENU*>(p)->u32view);
      }
      H_MEMORY_vDumpMail(p);
    }
    return views;
  }
};

// --- the first view ----------------------------------------------------------

struct FIRST_VIEW_CASE {
  const char* zName;
  S32 s32State;  // -1: "CCST" missing
  S32 s32Saved;  // -1: "SVEW" missing
  S32 s32First;  // the view set; 1 (as before) when none is
};

void PrintTo(const FIRST_VIEW_CASE& c, std::ostream* os) { *os << c.zName; }

const FIRST_VIEW_CASE kFirstViews[] = {
    {"NoStateTheDefault", -1, 32, SONAR_VIEW_PRIORITY},
    {"NormalTheSavedView", STATE_NORMAL_RUN, 32, 32},
    {"SimulationTheSavedView", STATE_SIMULATION, 33, 33},
    {"NormalWithoutSavedViewTheDefault", STATE_NORMAL_RUN, -1, SONAR_VIEW_PRIORITY},
    {"PointOfSaleAlwaysTheDefault", STATE_POINT_OF_SALE, 32, SONAR_VIEW_PRIORITY},
    {"InlineTestNoView", STATE_INLINE_TEST, 32, 1},
    {"DiagnosticNoView", STATE_DIAGNOSTIC, 32, 1},
};

class FirstView : public ViewKeyTask, public ::testing::WithParamInterface<FIRST_VIEW_CASE> {};

TEST_P(FirstView, ChosenAtTheFirstSystemStartOnly) {
  const FIRST_VIEW_CASE& c = GetParam();
  // Every view the case names is registered, so the view task keeps them.
  vViews({{1, true}, {21, true}, {32, true}, {33, true}});
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 1, P_NORMAL);
  if (c.s32State >= 0) H_DATABASE_bUpdateValueU32(DBID_CCST, U32(c.s32State), P_NORMAL);
  if (c.s32Saved >= 0) H_DATABASE_bUpdateValueS32(DBID_SVEW, c.s32Saved, P_NORMAL);
  vPublishKeyboard();
  vStart();
  vCommand(CMD_ID_RUN_SYSTEM);
  vExpectKeysRegistered();  // after the first view
  EXPECT_EQ(s32Fetch(DBID_CVEW), c.s32First);
  // A second system start chooses nothing and registers nothing.
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 33, P_NORMAL);
  vCommand(CMD_ID_RUN_SYSTEM);
  EXPECT_EQ(s32Fetch(DBID_CVEW), 33);
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, FirstView, ::testing::ValuesIn(kFirstViews),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(ViewKeyTask, KeysAreRegisteredOnceTheKeyboardTaskIsThere) {
  vViews({{SONAR_VIEW_PRIORITY, true}});  // so that the view task keeps it
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  vStart();
  GENERIC_MESSAGE msg{};
  msg.Cmd = CMD_ID_RUN_SYSTEM;
  ASSERT_EQ(L_MBOX_Send(M_VIEWKEY, &msg.msghdr, NORMAL_PRIORITY, kAck), lsSUCCESS);
  ASSERT_TRUE(bViewBecomes(SONAR_VIEW_PRIORITY));
  EXPECT_EQ(L_SEMA_WaitTicks(kAck, 0), -lsTIMEOUT) << "done before the keys were registered";
  vPublishKeyboard();
  vExpectKeysRegistered();
  EXPECT_EQ(L_SEMA_WaitTicks(kAck, kWaitMs), lsSUCCESS);
}

// --- VIEW and EXIT ---------------------------------------------------------------

struct STEP_CASE {
  const char* zName;
  std::vector<std::pair<S32, bool>> views;  // list order, on or off
  S32 s32Current;
  U32 key;  // pressed (EXIT) or pressed and released (VIEW)
  S32 s32Expected;
};

void PrintTo(const STEP_CASE& c, std::ostream* os) { *os << c.zName; }

const STEP_CASE kSteps[] = {
    {"ViewStepsOn", {{21, true}, {32, true}, {33, true}}, 21, KEY_VIEW, 32},
    {"ViewPassesOverAViewSwitchedOff", {{21, true}, {32, false}, {33, true}}, 21, KEY_VIEW, 33},
    {"ViewFromTheLastWrapsToTheFirst", {{21, true}, {32, true}, {33, true}}, 33, KEY_VIEW, 21},
    {"ExitStepsBack", {{21, true}, {32, true}, {33, true}}, 33, KEY_EXIT, 32},
    {"ExitPassesOverAViewSwitchedOff", {{21, true}, {32, false}, {33, true}}, 33, KEY_EXIT, 21},
    {"ExitFromTheFirstWrapsToTheLast", {{21, true}, {32, true}, {33, false}}, 21, KEY_EXIT, 32},
    {"ExitWithASingleViewReselectsIt", {{21, true}}, 21, KEY_EXIT, 21},
    {"ExitFromAViewNotInTheListTakesTheLast", {{21, true}, {32, true}}, 99, KEY_EXIT, 32},
    {"ExitWithEveryViewOffGivesNone", {{21, false}, {32, false}}, 21, KEY_EXIT, NO_VIEW_PRIORITY},
};

class ViewSteps : public ViewKeyTask, public ::testing::WithParamInterface<STEP_CASE> {};

TEST_P(ViewSteps, KeyMakesTheViewCurrentWithAGoodClick) {
  const STEP_CASE& c = GetParam();
  vViews(c.views);
  Barrier();
  H_DATABASE_bUpdateValueS32(DBID_CVEW, c.s32Current, P_NORMAL);
  vStart();
  Barrier();  // the view task has taken the current view
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  vKey(c.key, KEY_DOWN);
  if (c.key == KEY_VIEW) {
    EXPECT_EQ(s32Fetch(DBID_CVEW), c.s32Current) << "VIEW acts on its release";
    vKey(KEY_VIEW, KEY_UP);
  }
  EXPECT_EQ(s32Fetch(DBID_CVEW), c.s32Expected);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0), lsSUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewSteps, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(ViewKeyTask, OtherKeysPressesClickBadAndReleasesNothing) {
  vViews({{21, true}, {32, true}});
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_NORMAL);
  vStart();
  struct ROW {
    U32 key;
    KEY_STATE state;
    bool bBadClick;
  };
  for (const ROW& r : {ROW{KEY_MENU, KEY_DOWN, true}, ROW{KEY_CURSOR, KEY_DOWN, true},
                       ROW{KEY_MENU, KEY_UP, false}, ROW{KEY_EXIT, KEY_UP, false}}) {
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    vKey(r.key, r.state);
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS, r.bBadClick) << r.key << " " << r.state;
    EXPECT_NE(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0), lsSUCCESS);
    EXPECT_EQ(s32Fetch(DBID_CVEW), 21);
  }
}

// --- the long press ----------------------------------------------------------

struct LONG_PRESS_CASE {
  const char* zName;
  U32 u32State;
  BOOLEAN bClicks;  // "CKCK": a shopper pressed a key in the demo
  bool bOpens;
};

void PrintTo(const LONG_PRESS_CASE& c, std::ostream* os) { *os << c.zName; }

const LONG_PRESS_CASE kLongPresses[] = {
    {"Normal", STATE_NORMAL_RUN, FALSE, true},
    {"PointOfSaleAfterAKeyPress", STATE_POINT_OF_SALE, TRUE, true},
    {"PointOfSaleBeforeAnyKeyPress", STATE_POINT_OF_SALE, FALSE, false},
};

class LongPress : public ViewKeyTask, public ::testing::WithParamInterface<LONG_PRESS_CASE> {};

TEST_P(LongPress, ViewHeldASecondOpensTheViewMenuAndItsReleaseStillStepsOn) {
  const LONG_PRESS_CASE& c = GetParam();
  vViews({{21, true}, {32, true}});
  H_DATABASE_bUpdateValueU32(DBID_CCST, c.u32State, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CKCK, c.bClicks, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_NORMAL);
  vStart();
  Barrier();
  vHotMenusOpened();  // what the view task asked of the menu so far
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  vKey(KEY_VIEW, KEY_DOWN);
  if (c.bOpens) {
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, kWaitMs), lsSUCCESS);
    std::vector<U32> opened;
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] {
      for (U32 v : vHotMenusOpened()) opened.push_back(v);
      return !opened.empty();
    }));
    EXPECT_EQ(opened, std::vector<U32>{VIRTUAL_DISPLAY_VIEW_LAYER});
  } else {
    // Nothing may come: give the long press its second and more.
    EXPECT_NE(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, T_VIEWKEY_LONG_PRESS_MS + 1000), lsSUCCESS);
    EXPECT_TRUE(vHotMenusOpened().empty());
  }
  vKey(KEY_VIEW, KEY_UP);
  EXPECT_EQ(s32Fetch(DBID_CVEW), 32);
}

INSTANTIATE_TEST_SUITE_P(Table, LongPress, ::testing::ValuesIn(kLongPresses),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(ViewKeyTask, ViewReleasedBeforeASecondOpensNoMenu) {
  vViews({{21, true}, {32, true}});
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_NORMAL);
  vStart();
  Barrier();
  vHotMenusOpened();
  vKey(KEY_VIEW, KEY_DOWN);
  vKey(KEY_VIEW, KEY_UP);
  ASSERT_EQ(s32Fetch(DBID_CVEW), 32);
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  EXPECT_NE(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, T_VIEWKEY_LONG_PRESS_MS + 1000), lsSUCCESS);
  EXPECT_TRUE(vHotMenusOpened().empty());
}

// --- shutdown and factory defaults ------------------------------------------------

struct SAVE_CASE {
  const char* zName;
  U32 u32State;
  S32 s32Current;
  bool bSaved;
};

void PrintTo(const SAVE_CASE& c, std::ostream* os) { *os << c.zName; }

const SAVE_CASE kSaves[] = {
    {"Normal", STATE_NORMAL_RUN, 32, true},
    {"Playback", STATE_PLAYBACK, 33, true},
    {"Simulation", STATE_SIMULATION, 32, true},
    {"Diagnostic", STATE_DIAGNOSTIC, 32, false},
    {"PointOfSale", STATE_POINT_OF_SALE, 32, false},
    {"NoViewIsNeverSaved", STATE_NORMAL_RUN, NO_VIEW_PRIORITY, false},
};

class SaveView : public ViewKeyTask, public ::testing::WithParamInterface<SAVE_CASE> {};

TEST_P(SaveView, ShutdownSavesTheCurrentViewInTheUsersStates) {
  const SAVE_CASE& c = GetParam();
  // The view task keeps a registered current view; with none registered
  // it keeps none (-2).
  if (c.s32Current != NO_VIEW_PRIORITY) vViews({{32, true}, {33, true}});
  // Each registration makes the view task refresh the current view; let
  // those refreshes finish before "CVEW" is written, or a late one can move
  // it from 33 to the first view.
  Barrier();
  H_DATABASE_bUpdateValueS32(DBID_SVEW, 64, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CCST, c.u32State, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, c.s32Current, P_NORMAL);
  vStart();
  vCommand(CMD_ID_SHUTDOWN);
  EXPECT_EQ(s32Fetch(DBID_SVEW), c.bSaved ? c.s32Current : 64);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveView, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(ViewKeyTask, FactoryDefaultsShowTheSonarViewExceptInTheInlineTest) {
  // Both views registered: a view task's refresh without a registered
  // current view would move "CVEW" on behind the test's back.
  vViews({{SONAR_VIEW_PRIORITY, true}, {33, true}});
  vStart();
  for (U32 u32State : {STATE_NORMAL_RUN, STATE_POINT_OF_SALE, STATE_INLINE_TEST}) {
    H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, 33, P_NORMAL);
    vCommand(CMD_ID_RESET_POS);
    EXPECT_EQ(s32Fetch(DBID_CVEW), u32State == STATE_INLINE_TEST ? 33 : SONAR_VIEW_PRIORITY) << u32State;
  }
}

// --- fatal errors ----------------------------------------------------------------

struct FATAL_CASE {
  const char* zName;
  int nSetUp;  // 0: "TVKY" taken; 1: "CVEW" missing; 2: "CVEW" invalid
  CMD_ID cmd;  // what the task is given then
  const char* zError;
};

TEST(ViewKeyFatal, EachEndsTheProcessWithItsError) {
  const FATAL_CASE rows[] = {
      {"MailboxTaken", 0, CMD_ID_INVALID_ID, "Somebody else registered the View Key Task Maibox"},
      {"NoCurrentViewAtShutdown", 1, CMD_ID_SHUTDOWN, "T_VIEW, no CVEW item"},
      {"InvalidCurrentViewAtShutdown", 2, CMD_ID_SHUTDOWN, "T_VIEW, CVEW invalid"},
      {"NoCurrentViewAtExit", 1, CMD_ID_KEY_CHANGE, "T_VIEW, no CVEW item"},
  };
  for (const FATAL_CASE& r : rows) {
    SCOPED_TRACE(r.zName);
    SUPPORT_ScratchRoot root;
    const SUPPORT_CHILD_RESULT res = SUPPORT_runChild([&] {
      DB_SUPPORT_vSetUp();
      L_MBOX_DefineSema(M_VIEWKEY, SEMA_MBOX_VIEWKEY);
      H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
      if (r.nSetUp == 0)
        H_DATABASE_bUpdateEverythingU32(DBID_TVKY, 44, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
      if (r.nSetUp == 2) {
        H_DATABASE_bUpdateEverythingS32(DBID_CVEW, 21, P_NORMAL, D_UNKNOWN, nullptr, 1);
        DB_SUPPORT_vAdvance(5);
        H_DATABASE_vSendAllInvalidData();
      }
      L_TASK_Start(VIEWKEYTASK);
      MSG_KEY_CHANGE msg{};
      msg.header.Cmd = r.cmd;
      msg.key = KEY_EXIT;
      msg.state = KEY_DOWN;
      L_MBOX_SendWaitTicks(M_VIEWKEY, &msg.header.msghdr, NORMAL_PRIORITY, kAck, 20000);
    });
    ASSERT_TRUE(res.bExited) << res.sOutput;
    EXPECT_EQ(res.nStatus, 10) << res.sOutput;
    EXPECT_NE(res.sOutput.find(r.zError), std::string::npos) << res.sOutput;
  }
}

}  // namespace

}  // namespace test_viewkey_task
