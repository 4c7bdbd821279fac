// The real menu task driven by the keypad as a user drives it, for whole-unit
// tests: the main menu opened, its tab row walked, a tab's list walked down
// row by row, the menus closed, each step waited for through the menu's
// snapshot and mailbox barriers rather than for time.
#pragma once

#include <functional>
#include <vector>

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/lang.h"
#include "support/keys.h"
#include "ui/t_menu.h"

// Call before Main (in SUPPORT_runUnit's beforeMain): the menu's tick clock
// becomes the test's, which moves on by itself before each tap past the
// 500 ms that right and left wait after a menu opened or moved.
void SUPPORT_MENU_vHoldClock();
// Moves the held clock on.
void SUPPORT_MENU_vAdvanceClock(U64 u64Millis);

// The open menu as the layers see it.
const T_MENU_SNAPSHOT& SUPPORT_MENU_Menu();
// "CMNU" holds this kind of menu.
bool SUPPORT_MENU_bMenuIs(U32 u32Kind);
// Everything mailed to the menu, display and keyboard tasks before has been
// handled.
bool SUPPORT_MENU_bSettled();
// Everything mailed to the task's mailbox before has been handled (and, for
// the view task, the refresh it was drawing is over).
bool SUPPORT_MENU_bBarrier(MBOX mbox);

// The colour of the plain view below, which no box uses.
constexpr COLOR SUPPORT_MENU_PLAIN_VIEW_COLOUR = 0x1A6B;
// A plain view at the full-screen sonar view's layer made current, data boxes
// off, so that the screen holds still under the menus.
bool SUPPORT_MENU_bShowPlainView();
// The menu task holds MENU and every key owner has settled.
bool SUPPORT_MENU_bKeysReady();

// The view-key task has registered VIEW and EXIT with the keyboard task and
// the keyboard task has taken the registration: a VIEW pressed before has
// no owner. The first view is in "CVEW" before that.
bool SUPPORT_MENU_bViewKeysReady();

// A key tapped, what it does waited for, the key owners settled.
bool SUPPORT_MENU_bTap(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bDone);
// The main menu opened (through the X-press menu when the view has one).
bool SUPPORT_MENU_bOpenMainMenu(SUPPORT_Keypad& keypad);
// EXIT until no menu is open.
bool SUPPORT_MENU_bCloseMenus(SUPPORT_Keypad& keypad);

// The main menu opened and its tab row walked leftwards once round: the tab
// slots in the order they came up, each once unless the row repeats one.
// The menus are closed again. FALSE when a key did not work.
bool SUPPORT_MENU_bTabRow(SUPPORT_Keypad& keypad, std::vector<S32>* pTabs);

// The main menu opened and the tab slot s32Tab brought up on the tab row,
// the menu left open there. FALSE when a key did not work or the tab never
// came up.
bool SUPPORT_MENU_bOpenTab(SUPPORT_Keypad& keypad, S32 s32Tab);
// Down the open list until the item titled pTitle is selected; FALSE when a
// key did not work or the list ended first.
bool SUPPORT_MENU_bDownTo(SUPPORT_Keypad& keypad, LANGUAGE_TEXT pTitle);

// One row of a tab's list as the walk saw it selected.
struct SUPPORT_MENU_ROW {
  S32 s32Tab;      // the tab slot
  S32 iIndex;      // its place in the list
  bool bOnScreen;  // between the top and bottom rows shown
  MENU_ITEM item;  // the menu's copy of the entry
};
// The main menu opened, the tab slot s32Tab brought up on the tab row, its
// list walked down from the first row to the last, each selected row added
// to pRows; the menus closed again. FALSE when a key did not work or the tab
// never came up.
bool SUPPORT_MENU_bWalkTab(SUPPORT_Keypad& keypad, S32 s32Tab, std::vector<SUPPORT_MENU_ROW>* pRows);
