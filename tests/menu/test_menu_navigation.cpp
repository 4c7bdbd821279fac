// Moving through the menus: selection, wrapping, sub-menu levels, EXIT and
// its timer, confirmations, hidden menus and the left/right action.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "support/threads_check.h"

namespace test_menu_navigation {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

LANGUAGE_TEXT_TABLE TabA = {LANG_UNTRANSLATED("Tab A")};
LANGUAGE_TEXT_TABLE I1 = {LANG_UNTRANSLATED("One")};
LANGUAGE_TEXT_TABLE I2 = {LANG_UNTRANSLATED("Two")};
LANGUAGE_TEXT_TABLE I3 = {LANG_UNTRANSLATED("Three")};
LANGUAGE_TEXT_TABLE Open = {LANG_UNTRANSLATED("Open")};
LANGUAGE_TEXT_TABLE S0 = {LANG_UNTRANSLATED("Level")};
LANGUAGE_TEXT_TABLE S1 = {LANG_UNTRANSLATED("Level 1")};
LANGUAGE_TEXT_TABLE S2 = {LANG_UNTRANSLATED("Level 2")};
LANGUAGE_TEXT_TABLE S3 = {LANG_UNTRANSLATED("Level 3")};
LANGUAGE_TEXT_TABLE S4 = {LANG_UNTRANSLATED("Level 4")};
LANGUAGE_TEXT_TABLE Deeper = {LANG_UNTRANSLATED("Deeper")};
LANGUAGE_TEXT_TABLE Leaf = {LANG_UNTRANSLATED("Leaf")};
LANGUAGE_TEXT_TABLE Port = {LANG_UNTRANSLATED("Port")};
LANGUAGE_TEXT_TABLE Lr = {LANG_UNTRANSLATED("Move")};
LANGUAGE_TEXT_TABLE Lt = {LANG_UNTRANSLATED("In")};
LANGUAGE_TEXT_TABLE Rt = {LANG_UNTRANSLATED("Out")};
const LANGUAGE_TEXT Choices[] = {I1, I2, I3};
const U32 PortValues[] = {0, 1, 2, 3};
std::atomic<int> g_nRuns{0};
std::vector<int>* g_pEvents = new std::vector<int>;
void RunAction() { ++g_nRuns; }
void LeftPress() { g_pEvents->push_back(1); }
void LeftRelease() { g_pEvents->push_back(2); }
void RightPress() { g_pEvents->push_back(3); }
void RightRelease() { g_pEvents->push_back(4); }

void Item(LANGUAGE_TEXT p, MENU_PRIORITY e) {
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(p, TabA, e, RunAction, FALSE, M_BASIC));
}

}  // namespace

TEST_F(MenuTask, TheMainMenuReturnsToItsTabRowAndOtherMenusWrap) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  Item(I1, MENU_PRIORITY_0);
  Item(I2, MENU_PRIORITY_1);
  Item(I3, MENU_PRIORITY_2);
  OpenMain();
  EXPECT_FALSE(Menu().bItemSelected) << "the tab row first";
  // From the tab row, up goes to the last item, I3, rather than staying put. The main menu does
  // not wrap item to item: the tab row sits between the last item and the first.
  Cursor(CURSOR_NORTH);  // up from the tab row: the last item
  EXPECT_EQ(Selected(), I3);
  Cursor(CURSOR_SOUTH);  // down from the last: the tab row
  EXPECT_FALSE(Menu().bItemSelected);
  Cursor(CURSOR_SOUTH);
  EXPECT_EQ(Selected(), I1);
  // The bGood reply shows this move was accepted. The click is good even though the selection
  // leaves the items for the tab row.
  EXPECT_TRUE(Cursor(CURSOR_NORTH).bGood);  // up from the first: the tab row
  EXPECT_FALSE(Menu().bItemSelected);
  T_MENU_vRemoveMenus();

  // The same items in an X-press menu wrap.
  for (LANGUAGE_TEXT p : {I1, I2, I3}) {
    // The trailing 29 and 1 give the X-press menu these items go into, so all three land in one
    // list. They share MENU_PRIORITY_0, so the test never assumes their order and compares against
    // whichever item opens selected.
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(p, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC, 29, 1));
  }
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  const LANGUAGE_TEXT pFirst = Selected();
  EXPECT_TRUE(Cursor(CURSOR_NORTH).bGood);
  // iSelected is zero-based, so 2 is the third of three items. Up from the first item goes
  // straight to the last.
  EXPECT_EQ(Menu().iSelected, 2) << "up from the first: the last";
  EXPECT_TRUE(Cursor(CURSOR_SOUTH).bGood);
  EXPECT_EQ(Selected(), pFirst) << "down from the last: the first";
}

TEST_F(MenuTask, ASelectionSurvivesTheRemovalOfAnItemAboveIt) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  Item(I1, MENU_PRIORITY_0);
  Item(I2, MENU_PRIORITY_1);
  Item(I3, MENU_PRIORITY_2);
  OpenMain();
  // Three downs walk from the tab row to I1, then I2, then I3.
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  ASSERT_EQ(Selected(), I3);
  // Removing I1 shifts I3 from index 2 to index 1. The selection keeps I3 by title, and its index
  // is updated to the new position.
  ASSERT_TRUE(U_MENU_bUnregisterMainMenuItem(I1, TabA));
  // The removal is a request to the menu task, so Barrier waits for it to be handled before the
  // state is read.
  Barrier();
  EXPECT_EQ(Selected(), I3);
  EXPECT_EQ(Menu().iSelected, 1);
}

TEST_F(MenuTask, SubMenusOpenLevelByLevelAndExitReturnsToTheCallingItem) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  Item(I1, MENU_PRIORITY_0);
  // A chain of single-choice sub-menus five deep, each holding the next.
  const LANGUAGE_TEXT aLevels[] = {S0, S1, S2, S3, S4};
  // Row i names only level i. Each row serves as both array arguments of the registration with a
  // count of 1, so each level offers exactly one sub-menu.
  static const LANGUAGE_TEXT s_aNames[5][1] = {{S0}, {S1}, {S2}, {S3}, {S4}};
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_1, s_aNames[0], s_aNames[0], nullptr, 1,
                                          M_BASIC));
  // With i from 0 to 3, a Deeper item is placed in S0 to S3, each opening the next level. Together
  // with Open leading into S0, this makes five levels, with Leaf at the bottom in S4.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterSubMenuSubMenu(Deeper, aLevels[i], nullptr, MENU_PRIORITY_0, s_aNames[i + 1],
                                               s_aNames[i + 1], nullptr, 1, M_BASIC));
  }
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(Leaf, S4, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  OpenMain();
  // Two downs go from the tab row to I1, then to Open, which was registered at the next priority.
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  ASSERT_EQ(Selected(), Open);
  // Because each item has a single choice, one right opens the next level directly. Four rights
  // walk from the main menu through these four kinds in turn.
  const U32 aKinds[] = {MAIN_SUB_MENU, MAIN_SUB_MENU_1, MAIN_SUB_MENU_2, MAIN_SUB_MENU_3};
  for (U32 u32Kind : aKinds) {
    EXPECT_TRUE(Side(CURSOR_EAST).bGood);
    Release(CURSOR_EAST);
    EXPECT_EQ(Cmnu(), u32Kind);
  }
  // A fifth level has no room: refused with a bad click, nothing changes.
  EXPECT_TRUE(Side(CURSOR_EAST).bBad);
  // The release after the refused right must also leave the menu kind and the level count of 4
  // unchanged.
  Release(CURSOR_EAST);
  EXPECT_EQ(Cmnu(), MAIN_SUB_MENU_3);
  EXPECT_EQ(Menu().s32MenuLevel, 4);
  // Each EXIT steps back exactly one level, so four presses are needed to get from level 4 back to
  // the main menu.
  for (U32 u32Kind : {MAIN_SUB_MENU_2, MAIN_SUB_MENU_1, MAIN_SUB_MENU, MAIN_MENU}) {
    EXPECT_TRUE(Press(KEY_EXIT).bGood);
    EXPECT_EQ(Cmnu(), u32Kind);
  }
  EXPECT_EQ(Selected(), Open) << "the item that opened the sub-menu";
  EXPECT_TRUE(Menu().bItemSelected);
}

TEST_F(MenuTask, EachChoiceOpensTheSubMenuOfItsOwnName) {
  // X was taken by an earlier item: the second item's choices are not in
  // consecutive slots.
  static const LANGUAGE_TEXT s_aFirst[] = {S1};
  // Choice i of this item opens sub-menu s_aSecond[i]. The leaf registered below makes the opened
  // list show whether the right sub-menu was reached. S1 also belongs to I1's own choice list.
  static const LANGUAGE_TEXT s_aSecond[] = {S0, S1, S2};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainSubMenu(I1, TabA, MENU_PRIORITY_0, s_aFirst, s_aFirst, nullptr, 1, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_1, s_aSecond, s_aSecond, nullptr, 3, M_BASIC));
  const LANGUAGE_TEXT aLeaves[] = {I1, I2, I3};
  // The leaves pair up by index: I1 goes into S0, I2 into S1 and I3 into S2.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterSubMenuActionMenu(aLeaves[i], s_aSecond[i], nullptr, MENU_PRIORITY_0,
                                                  RunAction, FALSE, M_BASIC));
  }
  OpenMain();
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  ASSERT_EQ(Selected(), Open);
  // With three choices, the first right only expands the item. k downs then pick choice k, and the
  // second right opens it. For example, k = 1 moves down once, opens S1 and must show only I2.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    SideAndRelease(CURSOR_EAST);  // expands
    for (int i = 0; i < k; ++i) Cursor(CURSOR_SOUTH);
    SideAndRelease(CURSOR_EAST);  // opens choice k
    ASSERT_EQ(Cmnu(), MAIN_SUB_MENU);
    EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{aLeaves[k]}));
    // Two EXITs per round leave the menu collapsed on Open again, so the next round starts from
    // the same state.
    Press(KEY_EXIT);  // back in the main menu, the item still expanded
    Press(KEY_EXIT);  // collapsed
  }
}

TEST_F(MenuTask, AConfirmingActionNeedsTwoRightsAndALeftCancelsIt) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  // TRUE is the flag that makes this action ask for confirmation before RunAction is called.
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, TabA, MENU_PRIORITY_0, RunAction, TRUE, M_BASIC));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  // Recorded requests are drained before the rights. This way the layer requests read at the end
  // begin with those caused by the confirmation.
  Drain();
  g_nRuns = 0;
  SideAndRelease(CURSOR_EAST);
  EXPECT_TRUE(Menu().bConfirmShown);
  EXPECT_EQ(g_nRuns, 0);
  // A left while the confirmation shows dismisses it without running the action, so g_nRuns stays
  // at 0.
  SideAndRelease(CURSOR_WEST);  // cancelled
  EXPECT_FALSE(Menu().bConfirmShown);
  SideAndRelease(CURSOR_EAST);
  SideAndRelease(CURSOR_EAST);  // confirmed
  EXPECT_FALSE(Menu().bConfirmShown);
  EXPECT_EQ(g_nRuns, 1);
  // The first layer request after the drain must be the registration of the confirmation layer. It
  // came from the first right of the test.
  const std::vector<LAYER_REQUEST> layers = Layers();
  ASSERT_FALSE(layers.empty());
  EXPECT_EQ(layers.front().layer, CONFIRM_MENU_LAYER);
  EXPECT_TRUE(layers.front().bRegister);
}

TEST_F(MenuTask, ExitKeepsItsKeyForTheExitTimeAndHiddenMenusOnlyTakeExit) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  Item(I1, MENU_PRIORITY_0);
  OpenMain();
  Drain();
  // EXIT on the tab row closes every menu at once instead of stepping back.
  Press(KEY_EXIT);  // the tab row: everything closes
  EXPECT_EQ(Cmnu(), NO_MENU);
  std::vector<KEY_REQUEST> keys = Keys();
  // EXIT must not be released in the same step that closes the menus. It stays held until the exit
  // timer ends.
  for (const KEY_REQUEST& k : keys)
    EXPECT_FALSE(!k.bRegister && (k.u32Keys & KEY_EXIT)) << "EXIT given back at once";
  // A second EXIT while the timer runs goes nowhere; the timer's end gives
  // EXIT back.
  EXPECT_FALSE(Press(KEY_EXIT).bGood);
  // The timer's end is simulated by signalling its semaphore. The wait then succeeds only once an
  // unregistration of EXIT alone is recorded, within kWaitMs.
  L_SEMA_Signal(SEMA_TIMER_EXIT_KEY);
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [&] {
        for (const KEY_REQUEST& k : Keys()) {
          if (!k.bRegister && k.u32Keys == KEY_EXIT) return true;
        }
        return false;
      },
      kWaitMs));

  // Hidden: cursor and MENU do nothing, EXIT goes back one step and shows
  // the menus again.
  OpenMain();
  Cursor(CURSOR_SOUTH);
  // The hide command carries no data, so the message filler leaves it as allocated.
  Request<MSG_CLEAR_MENU>(CMD_ID_HIDE_MENU, [](MSG_CLEAR_MENU&) {});
  // A cursor move is refused while hidden, and the selection stays on I1.
  EXPECT_FALSE(Cursor(CURSOR_NORTH).bGood);
  EXPECT_TRUE(Menu().bItemSelected);
  EXPECT_FALSE(Press(KEY_MENU).bGood);
  EXPECT_EQ(Cmnu(), MAIN_MENU);
  EXPECT_TRUE(Press(KEY_EXIT).bGood);
  EXPECT_FALSE(Menu().bHidden);
  EXPECT_FALSE(Menu().bItemSelected) << "one step: back to the tab row";
  EXPECT_EQ(Cmnu(), MAIN_MENU);
}

// The start-up may open the quick setup while a close's exit timer still
// runs: the quick setup keeps EXIT when the timer ends, and its EXIT closes
// it instead of going nowhere.
TEST_F(MenuTask, TheQuickSetupOpenedInTheExitTimeKeepsItsExit) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  Item(I1, MENU_PRIORITY_0);
  // This quick selector has three choices, so it uses the first three of PortValues.
  ASSERT_TRUE(U_MENU_bRegisterQuickSelectorMenu(I2, MENU_PRIORITY_0, H_DBIDS_Id("TQCK"), 3, Choices,
                                                PortValues, M_BASIC));
  OpenMain();
  Press(KEY_EXIT);  // closes: the exit timer runs
  ASSERT_EQ(Cmnu(), NO_MENU);
  // The quick setup is opened while the timer from the earlier close is still running.
  T_MENU_vActivateQuickMenu();
  ASSERT_EQ(Cmnu(), QUICK_SETUP_MENU);
  Drain();
  // The close's timer ends while the quick setup is open. EXIT must stay held, and the EXIT
  // pressed afterwards is then handled by the quick setup.
  L_SEMA_Signal(SEMA_TIMER_EXIT_KEY);  // the close's timer ends now
  Barrier();
  for (const KEY_REQUEST& k : Keys())
    EXPECT_FALSE(!k.bRegister && (k.u32Keys & KEY_EXIT)) << "EXIT given away under the quick setup";
  EXPECT_TRUE(Press(KEY_EXIT).bGood);
  EXPECT_EQ(Cmnu(), NO_MENU);
}

TEST_F(MenuTask, PortSelectionsKeepTheStoredBitsTwoToFour) {
  constexpr FOURCHARID kPort = H_DBIDS_Id("SO05");
  // 0x1F sets bits 0 to 4, and no choice has that value. Through bits 2 to 4 it also serves to
  // show which stored bits survive a write.
  H_DATABASE_bUpdateEverythingU32(kPort, 0x1F, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  static const LANGUAGE_TEXT s_aChoices[] = {I1, I2, I3, Open};
  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(Port, TabA, MENU_PRIORITY_0, kPort, 4, s_aChoices, PortValues,
                                               M_BASIC));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  // The stored word 0x1F is no choice: the first is shown; two rights make
  // the choice 2.
  Watch(kPort);
  SideAndRelease(CURSOR_EAST);
  // Two rights step from choice 0 to choice 2, whose value is 2. Bits 2 to 4 of 0x1F give 0x1C,
  // and 0x1C with 2 added in the low bits gives the expected 0x1E.
  SideAndRelease(CURSOR_EAST);
  U32 u32 = 0;
  H_DATABASE_bFetchU32(kPort, &u32, nullptr, nullptr);
  EXPECT_EQ(u32, 0x1Eu);
}

TEST_F(MenuTask, ALeftRightActionTakesTheCursorWithoutRepeatAndPairsPressAndRelease) {
  static const LANGUAGE_TEXT s_aSub[] = {S0};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_0, s_aSub, s_aSub, nullptr, 1, M_BASIC));
  // The Lt and Rt texts pair with the left and right callbacks. Registered at priority 0, this
  // item comes before I1 in S0 and is selected on entry.
  ASSERT_TRUE(U_MENU_bRegisterSubMenuLeftRightActionMenu(Lr, S0, nullptr, Lt, LeftPress, LeftRelease, Rt,
                                                         RightPress, RightRelease, MENU_PRIORITY_0, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterSubMenuActionMenu(I1, S0, nullptr, MENU_PRIORITY_1, RunAction, FALSE, M_BASIC));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  Drain();
  SideAndRelease(CURSOR_EAST);  // into the sub-menu: the left/right item is selected
  ASSERT_EQ(Selected(), Lr);
  bool bNoRepeat = false;
  // Only the last cursor registration recorded counts, because each match overwrites bNoRepeat. It
  // must ask for no repeat while the left/right item is selected.
  for (const KEY_REQUEST& k : Keys()) {
    if (k.bRegister && k.u32Keys == KEY_CURSOR) bNoRepeat = k.bRepeat == FALSE;
  }
  EXPECT_TRUE(bNoRepeat);
  g_pEvents->clear();
  SideAndRelease(CURSOR_EAST);
  SideAndRelease(CURSOR_WEST);
  // One right then one left yields right press 3, right release 4, left press 1, left release 2.
  // Each press is paired with its release, in order.
  EXPECT_EQ(*g_pEvents, (std::vector<int>{3, 4, 1, 2}));
  // Moving to I1 leaves the left/right item. The last cursor registration must then ask for repeat
  // again.
  Cursor(CURSOR_SOUTH);  // another item: the cursor repeats again
  bool bRepeat = false;
  for (const KEY_REQUEST& k : Keys()) {
    if (k.bRegister && k.u32Keys == KEY_CURSOR) bRepeat = k.bRepeat == TRUE;
  }
  EXPECT_TRUE(bRepeat);
}

TEST_F(MenuTask, AnArmedJumpOpensTheMainMenuInsideANamedSubMenu) {
  static const LANGUAGE_TEXT s_aSub[] = {S0};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_0, s_aSub, s_aSub, nullptr, 1, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(Leaf, S0, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  // Barrier lets the registrations be handled before the jump calls read the menus.
  Barrier();
  T_MENU_vJumpIntoSubMenu(S0, FALSE);  // not armed: nothing
  EXPECT_EQ(Cmnu(), NO_MENU);
  T_MENU_vSetJumpReady(TRUE);
  // S4 names no registered sub-menu here. The jump then opens only the main menu, and the next
  // call still finds the jump armed.
  T_MENU_vJumpIntoSubMenu(S4, FALSE);  // no such sub-menu: the main menu, still armed
  EXPECT_EQ(Cmnu(), MAIN_MENU);
  T_MENU_vJumpIntoSubMenu(S0, TRUE);
  EXPECT_EQ(Cmnu(), MAIN_SUB_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{Leaf}));
  // After the jump, S0 is both the active title and the list holding Leaf.
  EXPECT_EQ(T_MENU_aGetActiveMenuTitle(), S0);
  T_MENU_vRemoveMenus();
  // After the successful jump, a new jump with the menus removed opens nothing, so that jump
  // cleared the arming.
  T_MENU_vJumpIntoSubMenu(S0, FALSE);  // disarmed by the jump
  EXPECT_EQ(Cmnu(), NO_MENU);
}

TEST_F(MenuTask, TheExpressMenuFollowsTheViewAndPane) {
  // Each pane of view 29 gets its own X-press menu with one item: I1 in pane 2 and I2 in pane 3.
  for (S32 pane : {2, 3}) {
    ASSERT_TRUE(U_MENU_bRegisterExpressMenu(29, pane));
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(pane == 2 ? I1 : I2, nullptr, MENU_PRIORITY_0, RunAction, FALSE,
                                              M_BASIC, 29, pane));
  }
  H_DATABASE_bUpdateValueS32(DBID_CVAS, 2, P_NORMAL);
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I1}));
  // The pane changes while the menu is open. The open menu swaps to the new pane's item without
  // closing.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, 3, P_NORMAL);
  Barrier();
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{I2}));
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
}

TEST_F(MenuTask, AnImmediateSliderWritesAtEachPress) {
  constexpr FOURCHARID kLevel = H_DBIDS_Id("TLVL");
  static const MENU_LIMITS s_aLimits[] = {{U_NONE, 0, 10, 1}};
  H_DATABASE_bUpdateEverythingU32(kLevel, 4, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterHotImmediateSliderMenu(I1, nullptr, MENU_PRIORITY_0, kLevel, s_aLimits, nullptr,
                                                     nullptr, nullptr, M_BASIC, 29, 1));
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  Watch(kLevel);
  // From the stored 4 each step adds one. The side press shows 5 but writes nothing yet.
  Side(CURSOR_EAST);       // 5
  // With the second cursor event, 5 is written and the value steps to 6. The written list shows 5
  // only.
  Cursor(CURSOR_EAST, 2);  // the repeat writes 5, steps to 6
  EXPECT_EQ(Written(), (std::vector<U32>{5}));
  // The release writes 6. The test expects to see only that write now, not 5 again.
  Release(CURSOR_EAST);  // 6
  EXPECT_EQ(Written(), (std::vector<U32>{6}));
}

TEST_F(MenuTask, ASingleCentredMenuCopiesAnItemFromItsTab) {
  constexpr FOURCHARID kLevel = H_DBIDS_Id("TLVL");
  static const LANGUAGE_TEXT s_aChoices[] = {I1, I2, I3};
  static const U32 s_aValues[] = {1, 2, 3};
  H_DATABASE_bUpdateEverythingU32(kLevel, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSelectorMenu(Port, TabA, MENU_PRIORITY_0, kLevel, 3, s_aChoices, s_aValues,
                                               M_BASIC));
  U_MENU_vActivateSingleCenteredMenu(Port, 29, TRUE, FALSE, TabA);
  Barrier();
  ASSERT_EQ(Cmnu(), SINGLE_CENTERED_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{Port}));
  // The selection text is copied into aText. A buffer of 80 bytes, zeroed first, holds "Two",
  // which is the text for the stored 2, since value 2 is index 1 of s_aValues.
  char aText[80] = {};
  T_MENU_u32GetSelection(Port, aText);
  EXPECT_STREQ(aText, "Two");
  // Not at the last choice and no loop: right steps, then stops.
  Watch(kLevel);
  EXPECT_TRUE(SideAndRelease(CURSOR_EAST).bGood);
  // At the last choice, 3, a further right is refused with a bad click and writes nothing. Only
  // the one write of 3 is seen.
  EXPECT_TRUE(SideAndRelease(CURSOR_EAST).bBad);
  EXPECT_EQ(Written(), (std::vector<U32>{3}));
  // Its unregistration changes nothing while it is open.
  ASSERT_TRUE(U_MENU_bUnregisterSingleCenteredMenu(Port));
  Barrier();
  EXPECT_EQ(Cmnu(), SINGLE_CENTERED_MENU);
  EXPECT_EQ(Menu().nItems, 1);
}

TEST_F(MenuTask, HotSubMenusAndHotActionsActAtOnceAndExitReturnsToTheirItem) {
  static const LANGUAGE_TEXT s_aNames[] = {S0, S1};
  ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(I1, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC, 29, 1));
  ASSERT_TRUE(U_MENU_bRegisterHotSubMenuWithNoArrow(Open, nullptr, MENU_PRIORITY_1, s_aNames, s_aNames,
                                                    nullptr, 2, M_BASIC, 29, 1));
  ASSERT_TRUE(
      U_MENU_bRegisterHotSubMenuActionMenu(Leaf, S1, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  Cursor(CURSOR_SOUTH);
  ASSERT_EQ(Selected(), Open);
  // No wait after the move: these items act on the first right.
  EXPECT_TRUE(Cursor(CURSOR_EAST).bGood);  // expands
  Release(CURSOR_EAST);
  // Moving down picks the second name, S1, which is the sub-menu holding Leaf.
  Cursor(CURSOR_SOUTH);  // the second choice
  Cursor(CURSOR_EAST);   // opens it
  Release(CURSOR_EAST);
  ASSERT_EQ(Cmnu(), EXPRESS_SUB_MENU);
  EXPECT_EQ(Titles(), (std::vector<LANGUAGE_TEXT>{Leaf}));
  g_nRuns = 0;
  // A right on the hot action runs RunAction once while the list stays shown. The following left
  // leaves the count at 1.
  Cursor(CURSOR_EAST);
  EXPECT_EQ(g_nRuns, 1) << "a hot action runs while the list is shown";
  Cursor(CURSOR_WEST);
  EXPECT_EQ(g_nRuns, 1) << "left does nothing";
  // EXIT from the hot sub-menu returns to the X-press list with Open, the item that opened it,
  // still selected.
  Press(KEY_EXIT);
  EXPECT_EQ(Cmnu(), EXPRESS_MENU);
  EXPECT_EQ(Selected(), Open);
}

TEST_F(MenuTask, GoToKeysInAnInfoMenuAndTheClearRequest) {
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("ICWP"), 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterInfoMenu(S0));
  ASSERT_TRUE(U_MENU_bRegisterInfoActionMenu(I1, S0, MENU_GO_TO_WAYPOINT, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterInfoActionMenu(I2, S0, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  static const LANGUAGE_TEXT s_aShown[] = {I1, I2};
  U_MENU_ActivateInfoMenu(S0, s_aShown, 2, FALSE, nullptr);
  Barrier();
  ASSERT_EQ(Cmnu(), INFO_MENU);
  // The menu opens on I2 even though I1 comes first in the shown list.
  ASSERT_EQ(Selected(), I2);
  // 256 is refused here because I2 was registered at MENU_PRIORITY_0, not MENU_GO_TO_WAYPOINT.
  EXPECT_TRUE(Press(256).bBad) << "not a go-to item";
  EXPECT_TRUE(Press(128).bBad) << "no floating menu";
  // One down moves the selection from I2 to I1, the go-to item, so 256 is accepted next.
  Cursor(CURSOR_SOUTH);
  ASSERT_EQ(Selected(), I1);
  Press(256);  // goes to the waypoint under the cursor and clears the menus
  Barrier();
  EXPECT_EQ(Cmnu(), NO_MENU);
  // A clear request closes an open menu; it leaves the quick menu alone.
  U_MENU_ActivateInfoMenu(S0, s_aShown, 2, FALSE, nullptr);
  Barrier();
  ASSERT_EQ(Cmnu(), INFO_MENU);
  // The clear request is handled by the menu task, so Barrier is needed before checking that the
  // info menu is gone.
  U_MENU_vClearMenus();
  Barrier();
  EXPECT_EQ(Cmnu(), NO_MENU);
}

}  // namespace test_menu_navigation
