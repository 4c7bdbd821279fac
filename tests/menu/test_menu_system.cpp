// The menu task's part in the unit: the user mode, the language set and
// its warning, the readout items, the quick, floating, info and
// single-centred menus, and the direct calls of other tasks.
#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "startup/t_startup.h"
#include "menu_fixture.h"
#include "ui/t_messagebox.h"
#include "support/threads_check.h"

namespace test_menu_system {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

LANGUAGE_TEXT_TABLE I1 = {LANG_UNTRANSLATED("One")};
LANGUAGE_TEXT_TABLE I2 = {LANG_UNTRANSLATED("Two")};
LANGUAGE_TEXT_TABLE I3 = {LANG_UNTRANSLATED("Three")};
LANGUAGE_TEXT_TABLE Float = {LANG_UNTRANSLATED("Float")};
LANGUAGE_TEXT_TABLE InfoName = {LANG_UNTRANSLATED("Info")};
const LANGUAGE_TEXT Choices[] = {I1, I2, I3};
const U32 Values[] = {1, 2, 3};
constexpr FOURCHARID kPick = H_DBIDS_Id("TPCK");
std::atomic<int> g_nGoTo{0};
std::atomic<int> g_nExit{0};
std::atomic<int> g_nRuns{0};
void GoTo() { ++g_nGoTo; }
void ExitHandler() { ++g_nExit; }
void RunAction() { ++g_nRuns; }

void RunSystem() {
  MenuTask::Request<MSG_CLEAR_MENU>(CMD_ID_RUN_SYSTEM, [](MSG_CLEAR_MENU&) {});
  MenuTask::Barrier();  // the task's own "User Mode" registration
}

}  // namespace

TEST_F(MenuTask, RunSystemRestoresTheUserModeTakesMenuAndOffersTheMode) {
  ASSERT_TRUE(U_MENU_bRegisterTab(::Setup, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  const struct {
    SYSTEM_STATE eState;
    bool bStored;
    U32 u32Stored;
    U32 u32Mode;
  } aCases[] = {
      {STATE_NORMAL_RUN, true, 2, 2},
      {STATE_SIMULATION, true, 1, 1},
      {STATE_POINT_OF_SALE, true, 2, 1},
      {STATE_NORMAL_RUN, false, 0, 1},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(testing::Message() << "state " << c.eState << " stored " << c.u32Stored);
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.eState, P_NORMAL);
    if (c.bStored) {
      H_DATABASE_bUpdateEverythingU32(DBID_SUSR, c.u32Stored, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    } else {
      H_DATABASE_vDeleteEntry(DBID_SUSR);
    }
    Drain();
    RunSystem();
    U32 u32Mode = 0;
    H_DATABASE_bFetchU32(DBID_CUSR, &u32Mode, nullptr, nullptr);
    EXPECT_EQ(u32Mode, c.u32Mode);
    bool bMenuKey = false;
    for (const KEY_REQUEST& k : Keys()) {
      if (k.bRegister && k.u32Keys == KEY_MENU && k.usage == REGISTER_EXCLUSIVE) bMenuKey = true;
    }
    EXPECT_TRUE(bMenuKey);
  }
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{User_Mode}));

  // Shutdown saves the mode as 1 or 2 and closes; a reset of the defaults
  // goes back to "Angler".
  H_DATABASE_bUpdateValueU32(DBID_CUSR, 2, P_NORMAL);
  Request<MSG_CLEAR_MENU>(CMD_ID_SHUTDOWN, [](MSG_CLEAR_MENU&) {});
  U32 u32Saved = 0;
  H_DATABASE_bFetchU32(DBID_SUSR, &u32Saved, nullptr, nullptr);
  EXPECT_EQ(u32Saved, 2u);
  EXPECT_EQ(Cmnu(), NO_MENU);
  Request<MSG_CLEAR_MENU>(CMD_ID_RESET_POS, [](MSG_CLEAR_MENU&) {});
  U32 u32Mode = 0;
  H_DATABASE_bFetchU32(DBID_CUSR, &u32Mode, nullptr, nullptr);
  EXPECT_EQ(u32Mode, 1u);
}

TEST_F(MenuTask, ReadoutItemsAreListedOnlyWhileTheReadoutsAreBoxes) {
  ASSERT_TRUE(U_MENU_bRegisterTab(::Setup, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainActionMenu(Select_Readouts, ::Setup, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(Select_CNavigating_Readouts, ::Setup, MENU_PRIORITY_1, RunAction,
                                             FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, ::Setup, MENU_PRIORITY_2, RunAction, FALSE, M_BASIC));
  const struct {
    U32 u32Boxes;
    U32 u32Mode;
    std::vector<LANGUAGE_TEXT> items;
  } aCases[] = {
      {2, 2, {Select_Readouts, Select_CNavigating_Readouts, I1}},
      {2, 1, {I1}},
      {1, 2, {I1}},
      {1, 1, {I1}},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(testing::Message() << "SDBO " << c.u32Boxes << " mode " << c.u32Mode);
    H_DATABASE_bUpdateEverythingU32(DBID_SDBO, c.u32Boxes, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueU32(DBID_CUSR, c.u32Mode, P_NORMAL);
    Barrier();
    Press(KEY_MENU);
    EXPECT_EQ(Titles(), c.items);
    Press(KEY_MENU);
  }
}

TEST_F(MenuTask, SwitchingToTheOtherLanguageSetAsksFirst) {
  H_DATABASE_bUpdateEverythingU32(DBID_SLNS, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const U32 u32Before = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
  H_DATABASE_bUpdateEverythingU32(DBID_SLNG, LANGUAGE_ENGLISH_UNICODE, P_NORMAL, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  Barrier();
  ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), u32Before + 1) << "one box";
  T_MESSAGEBOX_BOX_VIEW w{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, u32Before, &w));
  EXPECT_EQ(w.eType, MESSAGE_BOX_TYPE_WARN_SPECIAL);
  EXPECT_EQ(w.pTitle, Asian_Mode[LANGUAGE_ENGLISH_UNICODE]);
  // The statement is the box's own copy of the wide text.
  const char* zWarning = Change_Language_Set_Warning[LANGUAGE_ENGLISH_UNICODE];
  size_t nWarning = 0;
  while (zWarning[nWarning] != 0 || zWarning[nWarning + 1] != 0) nWarning += 2;
  EXPECT_EQ(std::string(w.acStatement, nWarning + 2), std::string(zWarning, nWarning + 2));
  EXPECT_EQ(w.u32Timer, 0u);
  // "Yes" on the left confirms, "No" on the right (and EXIT) cancels.
  EXPECT_EQ(w.pNo, &T_MENU_vConfirmLanguageModeChange);
  EXPECT_EQ(w.pYes, &T_MENU_vCancelLanguageModeChange);
  // Another change while it is pending raises no second box.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_ENGLISH_UNICODE, P_NORMAL);
  Barrier();
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), u32Before + 1);
  // "No": the language before the mode entry of the list, and no longer
  // pending.
  w.pYes();
  U32 u32Language = 0;
  H_DATABASE_bFetchU32(DBID_SLNG, &u32Language, nullptr, nullptr);
  EXPECT_EQ(u32Language, 21u);
  Barrier();
  // "Yes" flips the set, asks for the defaults and the navigation wipe.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_ENGLISH_UNICODE, P_NORMAL);
  Barrier();
  L_MBOX_DefineSema(M_NMEA, SEMA_MBOX_NMEA);
  H_DATABASE_bUpdateEverythingU32(DBID_TNAV, M_NMEA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  w.pNo();
  U32 u32Set = 0;
  H_DATABASE_bFetchU32(DBID_SLNS, &u32Set, nullptr, nullptr);
  EXPECT_EQ(u32Set, 1u);
  for (FOURCHARID id : {DBID_SDBV, DBID_SRDF, DBID_SSRD}) {
    U32 u32 = 0;
    H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
    EXPECT_EQ(u32, 1u);
  }
  MSGHEADER* p = L_MBOX_Receive(M_NMEA);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd, CMD_ID_NAV_WIPE_FLASH);
  H_MEMORY_vDumpMail(p);
  // A navigation mailbox that refuses the request: it is freed, not lost.
  H_DATABASE_bUpdateValueU32(DBID_TNAV, 999, P_NORMAL);
  void* pBefore = H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE));
  H_MEMORY_vFree(pBefore);
  T_MENU_vConfirmLanguageModeChange();
  void* pAfter = H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE));
  EXPECT_EQ(pAfter, pBefore);
  H_MEMORY_vFree(pAfter);
}

TEST_F(MenuTask, FloatingInfoAndSingleCentredMenus) {
  // A floating menu named "Go To" takes its first action as its handler.
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(GoTo_, nullptr, ExitHandler, FALSE, nullptr));
  ASSERT_TRUE(U_MENU_bRegisterFloatingActionMenu(GoTo_, I1, nullptr, MENU_PRIORITY_0, GoTo, FALSE, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterFloatingActionMenu(GoTo_, I2, nullptr, MENU_PRIORITY_1, RunAction, FALSE, M_BASIC));
  U_MENU_ActivateFloatingMenu(GoTo_);
  Barrier();
  ASSERT_EQ(Cmnu(), FLOATING_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1, I2}));
  g_nGoTo = 0;
  Press(128);
  EXPECT_EQ(g_nGoTo, 1);
  // Registration and a second opening wait while it is open.
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(GoTo_, nullptr, nullptr, FALSE, nullptr));
  Barrier();
  EXPECT_EQ(Menu().nItems, 2);
  g_nExit = 0;
  Press(KEY_EXIT);
  EXPECT_EQ(Cmnu(), NO_MENU);
  EXPECT_EQ(g_nExit, 1);
  // Registered again once closed, it loses its items; nothing listed last
  // is reached by the keys or closes that follow.
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(GoTo_, nullptr, nullptr, FALSE, nullptr));
  Cursor(CURSOR_EAST);
  T_MENU_vRemoveMenus();
  EXPECT_EQ(Menu().nItems, 0);

  // An info menu lists only the items named, in list order; one the task
  // does not hold opens nothing.
  ASSERT_TRUE(U_MENU_bRegisterInfoMenu(InfoName));
  for (LANGUAGE_TEXT p : {I1, I2, I3}) {
    ASSERT_TRUE(U_MENU_bRegisterInfoActionMenu(p, InfoName, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  }
  static const LANGUAGE_TEXT s_aShown[] = {I3, I1};
  U_MENU_ActivateInfoMenu(Float, s_aShown, 2, FALSE, nullptr);
  Barrier();
  EXPECT_EQ(Cmnu(), NO_MENU);
  U_MENU_ActivateInfoMenu(InfoName, s_aShown, 2, TRUE, "Waypoint 12");
  Barrier();
  ASSERT_EQ(Cmnu(), INFO_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1, I3}));
  EXPECT_TRUE(Press(512).bGood);
  EXPECT_EQ(Cmnu(), NO_MENU);

  // The single-centred menu holds one item and wraps its choices on right
  // only when it loops.
  H_DATABASE_bUpdateEverythingU32(kPick, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterSingleCenteredMenuSelectorMenu(I1, kPick, 3, Choices, Values, TRUE, TRUE));
  Barrier();
  ASSERT_EQ(Cmnu(), SINGLE_CENTERED_MENU);
  char aText[80] = {};
  EXPECT_EQ(T_MENU_u32GetSelection(I1, aText), 0xFFFFFFFFu);
  EXPECT_STREQ(aText, "Three");
  Watch(kPick);
  EXPECT_TRUE(SideAndRelease(CURSOR_EAST).bGood);
  EXPECT_EQ(Written(), (std::vector<U32>{1}));
  EXPECT_TRUE(SideAndRelease(CURSOR_WEST).bBad) << "left never wraps";
  T_MENU_vDoRemoveSingleCenteredMenu();
  EXPECT_EQ(Cmnu(), NO_MENU);
}

TEST_F(MenuTask, TheQuickMenuClosesOnlyThroughTheStartUp) {
  H_DATABASE_bUpdateEverythingU32(kPick, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterQuickSelectorMenu(I1, MENU_PRIORITY_0, kPick, 3, Choices, Values, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterQuickSelectorMenu(I2, MENU_PRIORITY_1, kPick, 3, Choices, Values, M_BASIC));
  Barrier();
  Drain();
  T_STARTUP_vOpenQuickConfigMenu();
  EXPECT_EQ(Cmnu(), QUICK_SETUP_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1, I2}));
  T_MENU_vRemoveMenus();
  U_MENU_vClearMenus();
  Barrier();
  EXPECT_EQ(Cmnu(), QUICK_SETUP_MENU) << "other tasks cannot close it";
  Drain();
  EXPECT_TRUE(Press(KEY_EXIT).bGood);
  EXPECT_EQ(Cmnu(), NO_MENU);
  bool bLayerOff = false;
  for (const LAYER_REQUEST& l : Layers()) bLayerOff |= !l.bRegister && l.layer == QUICK_CONFIGURE_LAYER;
  EXPECT_TRUE(bLayerOff);
  bool bKeysBack = false;
  for (const KEY_REQUEST& k : Keys()) bKeysBack |= !k.bRegister && k.u32Keys == 0xFFFE;
  EXPECT_TRUE(bKeysBack);
  U32 u32Done = 0;
  H_DATABASE_bFetchU32(DBID_SQCD, &u32Done, nullptr, nullptr);
  EXPECT_EQ(u32Done, 1u);
}

TEST_F(MenuTask, AlternativeTitlesKeepAllTheirCharactersWidened) {
  const std::string s39(39, 'w');
  ASSERT_TRUE(U_MENU_bRegisterInfoMenu(InfoName));
  ASSERT_TRUE(U_MENU_bRegisterInfoActionMenu(I1, InfoName, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_NORMAL);  // a wide language
  Barrier();
  static const LANGUAGE_TEXT s_aShown[] = {I1};
  U_MENU_ActivateInfoMenu(InfoName, s_aShown, 1, TRUE, s39.c_str());
  Barrier();
  ASSERT_EQ(Cmnu(), INFO_MENU);
  const T_MENU_SNAPSHOT& m = Menu();
  ASSERT_TRUE(m.bAltTitle);
  for (int i = 0; i < 39; ++i) {
    EXPECT_EQ(m.aAltTitle[2 * i], 0) << i;
    EXPECT_EQ(m.aAltTitle[2 * i + 1], 'w') << i;
  }
  EXPECT_EQ(m.aAltTitle[78], 0);
  EXPECT_EQ(m.aAltTitle[79], 0);
}

TEST_F(MenuTask, BrokenItemsAreRefusedNotFollowed) {
  static const LANGUAGE_TEXT s_aChoices[] = {I1, I2};
  static const MENU_ACTION_FUNCTION s_apActions[] = {RunAction, nullptr};
  ASSERT_TRUE(U_MENU_bRegisterTab(::Setup, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  // A selector without values, and a sub-menu's action list (no
  // confirmation array) with a missing callback.
  ASSERT_TRUE(
      U_MENU_bRegisterMainSelectorMenu(I1, ::Setup, MENU_PRIORITY_0, kPick, 2, s_aChoices, nullptr, M_BASIC));
  static const LANGUAGE_TEXT s_aSub[] = {I3};
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(I2, ::Setup, MENU_PRIORITY_1, s_aSub, s_aSub, nullptr, 1, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterSubMenuActionListMenu(Float, I3, nullptr, MENU_PRIORITY_0, s_aChoices,
                                                    s_apActions, 2, M_BASIC, 0));
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), MAIN_MENU);
  Cursor(CURSOR_SOUTH);
  EXPECT_TRUE(SideAndRelease(CURSOR_EAST).bBad) << "a selector without values";
  Cursor(CURSOR_SOUTH);
  SideAndRelease(CURSOR_EAST);
  ASSERT_EQ(Cmnu(), MAIN_SUB_MENU);
  g_nRuns = 0;
  SideAndRelease(CURSOR_EAST);  // expands
  SideAndRelease(CURSOR_EAST);  // choice 0: runs at once, no confirmation
  EXPECT_EQ(g_nRuns, 1);
  EXPECT_FALSE(Menu().bConfirmShown);
  Cursor(CURSOR_SOUTH);
  SideAndRelease(CURSOR_EAST);  // choice 1 has no callback: skipped
  EXPECT_EQ(g_nRuns, 1);

  // A sub-menu kind forced with no level open lists nothing.
  T_MENU_vUpdateActivateMenu(MAIN_SUB_MENU);
  EXPECT_EQ(Cmnu(), MAIN_SUB_MENU);
  T_MENU_vUpdateActiveMenuList();
  EXPECT_EQ(Menu().nItems, 0);
}

TEST(MenuTaskStart, AnotherOwnerOfTheMailboxEntryIsFatal) {
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateEverythingU32(DBID_TMNU, 40, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
  SUPPORT_EXPECT_FATAL(T_MENU_vMain(), "Somebody else registered the Menu Task Maibox");
}

}  // namespace test_menu_system
