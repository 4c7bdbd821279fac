// The menu registry: where requests put items, in which order, what replaces
// and removes them, and the lists' limits.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "support/threads_check.h"

namespace test_menu_registry {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

LANGUAGE_TEXT_TABLE TabA = {LANG_UNTRANSLATED("Tab A")};
LANGUAGE_TEXT_TABLE TabB = {LANG_UNTRANSLATED("Tab B")};
LANGUAGE_TEXT_TABLE I1 = {LANG_UNTRANSLATED("One")};
LANGUAGE_TEXT_TABLE I2 = {LANG_UNTRANSLATED("Two")};
LANGUAGE_TEXT_TABLE I3 = {LANG_UNTRANSLATED("Three")};
LANGUAGE_TEXT_TABLE I4 = {LANG_UNTRANSLATED("Four")};
LANGUAGE_TEXT_TABLE I5 = {LANG_UNTRANSLATED("Five")};
LANGUAGE_TEXT_TABLE SubX = {LANG_UNTRANSLATED("Sub X")};
LANGUAGE_TEXT_TABLE SubY = {LANG_UNTRANSLATED("Sub Y")};
const LANGUAGE_TEXT Choices[] = {I1, I2};
const U32 Values[] = {1, 2};
constexpr FOURCHARID kEntry = H_DBIDS_Id("TSEL");
int g_nActions = 0;
void CountAction() { ++g_nActions; }

// An action item, the simplest item, into a main-menu tab.
void MainItem(LANGUAGE_TEXT pName, LANGUAGE_TEXT pTab, MENU_PRIORITY ePriority,
              MENU_USER_LEVEL eLevel = M_BASIC) {
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(pName, pTab, ePriority, CountAction, FALSE, eLevel));
}

}  // namespace

TEST_F(MenuTask, ItemsAreOrderedByPriorityAndReplacedInPlace) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  // Arrival order and priorities, and the list each leaves: equal
  // priorities go before the earlier items, never before the head;
  // NO_PRIORITY goes last in arrival order.
  MainItem(I1, TabA, MENU_PRIORITY_5);
  MainItem(I2, TabA, NO_PRIORITY);
  MainItem(I3, TabA, MENU_PRIORITY_5);  // equal to the head: second
  MainItem(I4, TabA, MENU_PRIORITY_1);  // smaller than the head: new head
  MainItem(I5, TabA, MENU_PRIORITY_5);  // equal to a later item (I1): before it
  OpenMain();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I4, I5, I1, I3, I2}));

  // The same title again replaces its contents where it stands, even with
  // another priority; the count stays.
  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(I5, TabA, NO_PRIORITY, kEntry, 2, Choices, Values, M_BASIC));
  Barrier();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I4, I5, I1, I3, I2}));
  EXPECT_EQ(Menu().aItems[1].control, M_SELECTION_BOX);

  // A removal takes the first item of that title.
  ASSERT_TRUE(U_MENU_bUnregisterMainMenuItem(I1, TabA));
  Barrier();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I4, I5, I3, I2}));
}

TEST_F(MenuTask, RequestsForListsThatDoNotExistAreDropped) {
  // No tab, no sub-menu, an unregistered info menu: nothing is created.
  MainItem(I1, TabA, MENU_PRIORITY_0);
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I2, SubX, nullptr, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterInfoActionMenu(I3, SubY, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC));
  // A tab slot outside the fourteen is refused, not written past the table.
  auto* p = static_cast<MSG_ADD_MENU_TAB*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_MENU_TAB)));
  p->header.Cmd = CMD_ID_REGISTER_MENU_TAB;
  p->pTabName = TabB;
  p->priority = static_cast<TAB_PRIORITY>(14);
  ASSERT_EQ(L_MBOX_Send(M_MENU, &p->header.msghdr, NORMAL_PRIORITY, 0), 0);
  MainItem(I4, TabB, MENU_PRIORITY_0);
  // The tab registered later does not get the dropped item back.
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  MainItem(I5, TabA, MENU_PRIORITY_0);
  OpenMain();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I5}));
}

TEST_F(MenuTask, ARemovedTabKeepsItsItemsForTheNextTabInItsSlot) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  MainItem(I1, TabA, MENU_PRIORITY_0);
  ASSERT_TRUE(U_MENU_bUnregisterTab(TabA));
  MainItem(I2, TabA, MENU_PRIORITY_1);  // dropped: no such tab now
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  OpenMain();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1}));
}

TEST_F(MenuTask, ItemsOfAHiddenHigherTabAreNotLost) {
  // Tab 12 needs "Custom"; in "Angler" a main-menu build shows only up to
  // tab 8, and an item for tab 12 must still find it.
  H_DATABASE_bUpdateValueU32(DBID_CUSR, 1, P_NORMAL);
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, DATA_TAB_PRIORITY, nullptr, M_ADVANCED));
  MainItem(I1, TabA, MENU_PRIORITY_0);
  OpenMain();
  MainItem(I2, TabB, MENU_PRIORITY_0);
  Press(KEY_MENU);  // closed
  H_DATABASE_bUpdateValueU32(DBID_CUSR, 2, P_NORMAL);
  OpenMain();
  Side(CURSOR_EAST);  // tab row: the next shown tab
  EXPECT_EQ(Menu().s32ActiveTab, DATA_TAB_PRIORITY);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I2}));
}

TEST_F(MenuTask, ExpressItemsReachTheMenusOfTheirViewAndPane) {
  // One view and pane: its menu is made for it. The view's other pane has
  // no menu, so its item is dropped, unless that menu was made first.
  ASSERT_TRUE(
      U_MENU_bRegisterHotActionMenu(I1, nullptr, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC, 29, 2));
  ASSERT_TRUE(
      U_MENU_bRegisterHotActionMenu(I2, nullptr, MENU_PRIORITY_1, CountAction, FALSE, M_BASIC, 29, 3));
  // Every view: only the menus that exist, and each one made later.
  ASSERT_TRUE(
      U_MENU_bRegisterHotActionMenu(I3, nullptr, MENU_PRIORITY_2, CountAction, FALSE, M_BASIC, -1, 1));
  ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, 3));
  ASSERT_TRUE(
      U_MENU_bRegisterHotActionMenu(I2, nullptr, MENU_PRIORITY_1, CountAction, FALSE, M_BASIC, 29, 3));
  ASSERT_TRUE(
      U_MENU_bRegisterHotActionMenu(I4, nullptr, MENU_PRIORITY_3, CountAction, FALSE, M_BASIC, 30, 1));

  const struct {
    S32 view;
    S32 pane;
    std::vector<LANGUAGE_TEXT> items;
  } aCases[] = {
      {29, 2, {I1, I3}},
      {29, 3, {I2, I3}},
      {30, 1, {I3, I4}},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.pane);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.pane, P_NORMAL);
    Press(KEY_MENU);
    EXPECT_EQ(Cmnu(), EXPRESS_MENU);
    EXPECT_EQ(Titles(), c.items);
    EXPECT_EQ(T_MENU_u32GetHotMenuView(), static_cast<U32>(c.view));
    Press(KEY_EXIT);
    EXPECT_EQ(Cmnu(), NO_MENU);
  }

  // An every-view removal leaves the others; a pane-1 removal matches every
  // pane of the view.
  ASSERT_TRUE(U_MENU_bUnregisterQuickMenuItem(I3));
  ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(I2, 29, SPLIT_FULL_WINDOW));
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 29, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVAS, 3, P_NORMAL);
  Press(KEY_MENU);
  EXPECT_EQ(Cmnu(), MAIN_MENU) << "an empty X-press menu opens the main menu";
}

TEST_F(MenuTask, TheVisibleListFollowsTheUserModeAndHoldsEighty) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  MainItem(I1, TabA, MENU_PRIORITY_0, M_BASIC);
  MainItem(I2, TabA, MENU_PRIORITY_1, M_ADVANCED);
  MainItem(I3, TabA, MENU_PRIORITY_2, M_SUPER_USER);
  MainItem(I4, TabA, MENU_PRIORITY_3, M_EXCLUSIVE_BASIC);
  const struct {
    U32 u32Mode;
    std::vector<LANGUAGE_TEXT> items;
  } aCases[] = {{1, {I1, I4}}, {2, {I1, I2}}};
  for (const auto& c : aCases) {
    H_DATABASE_bUpdateValueU32(DBID_CUSR, c.u32Mode, P_NORMAL);
    OpenMain();
    EXPECT_EQ(Titles(), c.items) << "mode " << c.u32Mode;
    Press(KEY_MENU);
  }
}

TEST_F(MenuTask, AListOfAHundredItemsShowsItsFirstEighty) {
  static const char* s_apText[100][NUMBER_OF_LANGUAGES];
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  for (int i = 0; i < 100; ++i) {
    for (const char*& z : s_apText[i]) z = "x";
    MainItem(s_apText[i], TabB, static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i));
  }
  OpenMain();
  EXPECT_EQ(Menu().nItems, 80);
  EXPECT_EQ(Menu().aItems[0].pMenuTitle, s_apText[0]);
  EXPECT_EQ(Menu().aItems[79].pMenuTitle, s_apText[79]);
}

TEST_F(MenuTask, TheViewSelectionMenuListsTheMainViewsAndNmea2000Entries) {
  LANGUAGE_TEXT_TABLE static s_Nmea = {LANG_UNTRANSLATED("NMEA 2000 Gauges")};
  LANGUAGE_TEXT_TABLE static s_Nmea2 = {LANG_UNTRANSLATED("NMEA 200")};
  constexpr S32 kViewSelection = VIRTUAL_DISPLAY_VIEW_LAYER;
  for (LANGUAGE_TEXT p : {View_Sonar, I1, View_Chart, s_Nmea, s_Nmea2, View_System}) {
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(p, nullptr, NO_PRIORITY, CountAction, FALSE, M_BASIC,
                                              kViewSelection, 1));
  }
  Barrier();
  Drain();
  U_MENU_vActivateSpecifiedHotMenu(kViewSelection);
  Barrier();
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
  EXPECT_EQ(T_MENU_u32GetHotMenuView(), static_cast<U32>(kViewSelection));
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{View_Sonar, View_Chart, s_Nmea, View_System}));
  // A view without a menu: the menu keys are taken, nothing opens.
  Press(KEY_EXIT);
  Drain();
  U_MENU_vActivateSpecifiedHotMenu(31);
  Barrier();
  EXPECT_EQ(Cmnu(), NO_MENU);
  bool bKeys = false;
  for (const KEY_REQUEST& k : Keys()) bKeys |= k.bRegister && k.u32Keys == KEY_CURSOR;
  EXPECT_TRUE(bKeys);
}

TEST_F(MenuTask, TheWaitingRemovalReturnsWithTheItemGone) {
  static const LANGUAGE_TEXT s_aSub[] = {SubX};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(I1, TabA, MENU_PRIORITY_0, s_aSub, s_aSub, nullptr, 1, M_BASIC));
  for (LANGUAGE_TEXT p : {I2, I3}) {
    ASSERT_TRUE(
        U_MENU_bRegisterSubMenuActionMenu(p, SubX, nullptr, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC));
  }
  EXPECT_TRUE(U_MENU_bUnregisterSubMenuItemWait(SubX, I2, kAckSema));
  // No barrier: the call itself returned after the removal.
  T_MENU_vSetJumpReady(TRUE);
  T_MENU_vJumpIntoSubMenu(SubX, FALSE);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I3}));
}

TEST_F(MenuTask, AShownTabThatBecomesHiddenGivesWayToSetup) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, DATA_TAB_PRIORITY, nullptr, M_ADVANCED));
  MainItem(I1, TabA, MENU_PRIORITY_0);
  MainItem(I2, TabB, MENU_PRIORITY_0);
  // The release of the system has the task follow the user mode.
  Request<MSG_CLEAR_MENU>(CMD_ID_RUN_SYSTEM, [](MSG_CLEAR_MENU&) {});
  H_DATABASE_bUpdateValueU32(DBID_CUSR, 2, P_NORMAL);
  OpenMain();
  Side(CURSOR_EAST);
  ASSERT_EQ(Menu().s32ActiveTab, DATA_TAB_PRIORITY);
  H_DATABASE_bUpdateValueU32(DBID_CUSR, 1, P_NORMAL);  // "Angler": tab 12 is hidden
  Barrier();
  EXPECT_EQ(Menu().s32ActiveTab, SETUP_TAB_PRIORITY);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1}));
}

TEST_F(MenuTask, FloatingMenusAreOnlyRemovedWhileOneIsOpen) {
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(TabA, nullptr, nullptr, FALSE, nullptr));
  ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(TabB, nullptr, nullptr, FALSE, nullptr));
  ASSERT_TRUE(
      U_MENU_bRegisterFloatingActionMenu(TabA, I1, nullptr, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterFloatingActionMenu(TabB, I2, nullptr, MENU_PRIORITY_0, CountAction, FALSE, M_BASIC));
  // None open: the removals are dropped.
  ASSERT_TRUE(U_MENU_bUnregisterFloatingMenuItem(TabA, I1));
  ASSERT_TRUE(U_MENU_bUnregisterFloatingMenu(TabB));
  U_MENU_ActivateFloatingMenu(TabB);
  Barrier();
  ASSERT_EQ(Cmnu(), FLOATING_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I2}));
  // One open: the other menu and the open menu's item go; the open menu
  // itself stays.
  ASSERT_TRUE(U_MENU_bUnregisterFloatingMenu(TabA));
  ASSERT_TRUE(U_MENU_bUnregisterFloatingMenu(TabB));
  ASSERT_TRUE(U_MENU_bUnregisterFloatingMenuItem(TabB, I2));
  Barrier();
  EXPECT_EQ(Menu().nItems, 0);
  Press(KEY_EXIT);
  U_MENU_ActivateFloatingMenu(TabA);
  Barrier();
  EXPECT_EQ(Cmnu(), NO_MENU) << "TabA was removed";
}

}  // namespace test_menu_registry
