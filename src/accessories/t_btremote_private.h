// What the wireless-remote task (t_btremote.cpp) and its menus, confirmations
// and drawings (t_btremote_ui.cpp) share. Everything here runs in the remote
// task's thread unless it says otherwise.
#pragma once

#include <atomic>

#include "accessories/t_btremote.h"
#include "ui/u_keyboard.h"

namespace btremote {

// The confirmation box: its title (the hidden centred menu's name too) and
// the text of the setting's current value, 47 characters and an end.
struct CONF_MSG_BOX {
  LANGUAGE_TEXT pTitle;
  char cStatement[48];
  const ICON* pTitleIcon;  // not drawn
  int nLines;              // not used
};

// --- the task's state shared with the drawings and the menu task -------------------

// The last key accepted; the confirmation's clearing resets it.
extern std::atomic<S32> s_eLastKey;
// The last request sent, type in bits 8-15 and value in bits 0-7, so that the
// menu task's sync action and the remote task never see half of one.
extern std::atomic<U32> s_u32LastRequest;
// The remote's battery level from its heartbeat (read by the data page).
extern std::atomic<U32> s_u32BatteryStatus;

// Sends the last request to the NMEA task (any thread).
void vSendLastRequest();
// The timers by their semaphore (remote task).
void vStartTimer(SEMA sema);
void vCancelTimer(SEMA sema);

// --- t_btremote_ui.cpp -------------------------------------------------------------

// The "Wireless Remote" item with the "Sonar (2D)" and "Options" branches,
// once.
void vRegisterMenus();
BOOLEAN bMenusRegistered();
// Marks the box of the setting's group at that position (position 0 when
// the group has none) and writes the setting with it; returns the position.
U32 u32SelectMenuEntry(FOURCHARID fcid, U32 u32Position);
// The rebuilds on "SIUF", "YMSS" and "IPEN"; the held values read at start.
void vReadMenuSettings();
void vHandleMenuNotice(FOURCHARID fcid, U32 u32Value);

// The confirmations: a visible centred menu, and a box over a hidden one.
void vOpenMenuConfirmation(const REMOTE_KEY_ACTION* pAction, BOOLEAN bLoopValues);
void vOpenBoxConfirmation(const REMOTE_KEY_ACTION* pAction, BOOLEAN bLoopValues);
LANGUAGE_TEXT pMenuString();
BOOLEAN bMenuActive();
LANGUAGE_TEXT pMessageBoxString();
void vRememberMenuString(LANGUAGE_TEXT p);
void vRememberMessageBoxString(LANGUAGE_TEXT p);
BOOLEAN bMessageBoxExists();
void vClearVisualConfirmation();

// The sync dialog and its completion note.
BOOLEAN bSyncMessageUp();
void vCompleteSync();

// The data page.
BOOLEAN bDataPageUp();
void vToggleDataPage();
void vHideDataPage();
void vSwitchDataPage();

// The unit keys the task takes while the data page or the sync dialog is up,
// and a key event of them.
void vTakeUnitKeys();
void vReleaseUnitKeys();
void vHandleUnitKey(const MSG_KEY_CHANGE* pKey);

// The box's text after the menu answered T_MENU_u32GetSelection with
// u32Index and the text zSelection (empty: nothing written).
void vUpdateStatement(CONF_MSG_BOX* pBox, U32 u32Index, const char* zSelection);

// Parts of the test snapshot kept by the menus and confirmations.
void vFillStateForTest(T_BTREMOTE_STATE* pState);

}  // namespace btremote
