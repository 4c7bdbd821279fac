// The menu task (task 15, mailbox 15, published as "TMNU"): the registry of
// every menu of the unit (main-menu tabs, X-press menus per view and pane,
// sub-menus, info, floating, single-centred and quick setup menus), the
// menu that is open with its visible list, the key handling that walks the
// menus and edits values, and the value texts the menu layers show.
//
// Other tasks register items through the client calls of ui/u_menu.h; an
// edited value reaches its owner only as a settings-database write at
// P_NORMAL. Every function here works under RES_MENU (recursive): the menu
// task holds it while it handles a message, the direct calls take it
// themselves, and item callbacks run with it held.
#pragma once

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/lang.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

// The kind of menu that is open, written to "CMNU" at every change.
enum ACTIVE_MENU : U32 {
  NO_MENU = 0,
  QUICK_SETUP_MENU = 1,
  EXPRESS_MENU = 2,  // an X-press menu
  MAIN_MENU = 3,
  EXPRESS_SUB_MENU = 4,
  MAIN_SUB_MENU = 5,
  MAIN_SUB_MENU_1 = 6,
  MAIN_SUB_MENU_2 = 7,
  MAIN_SUB_MENU_3 = 8,
  INFO_MENU = 9,
  FLOATING_MENU = 10,
  SINGLE_CENTERED_MENU = 11,
  INFO_SUB_MENU = 12,
  MAIN_GRP_MENU = 13,  // set only by callers of T_MENU_vUpdateActivateMenu
};

// The step of a variable-step slider, in increments.
enum STEP_LEVEL : U32 { VAR_STEP_1 = 1, VAR_STEP_2 = 5, VAR_STEP_3 = 10 };

// One menu entry as the menu task keeps it (built from a request's
// MENU_DESCRIPTOR; other tasks never see one).
struct MENU_ITEM {
  LANGUAGE_TEXT pMenuTitle;       // name table; the item's identity in its list
  DB_DATA_TYPE value;             // value in internal units; expanded lists: choice
  char value_string[80];          // the value as shown, 8-bit or UTF-16BE
  MENU_CONTROL control;           // kind of control
  CONTROL_PARAMETERS parameters;  // the control's record
  MENU_USER_LEVEL activeLevel;    // user level needed to see it
  MENU_PRIORITY priority;         // place in its list
  MENU_ITEM* pNextMenu;           // next item of its list
  const ICON* pMenuIcon;          // icon shown with it, or null
  UNIT_TYPE units;                // display unit of the value
  DB_DATA_TYPE unitsValue;        // value in display units, what editing steps
  DATA_TYPE DataType;             // kind of the bound entry
  DATA_FORMAT dataFormat;         // how the value words are read
  BOOLEAN bActive;                // offered (info, floating, single-centred)
};

// Rows of a page of the main and sub-menus.
constexpr U8 T_MENU_PAGE_ROWS = 7;
// Entries of the visible list.
constexpr int T_MENU_MAX_VISIBLE = 80;

// --- the task ------------------------------------------------------------------

// The task's entry; never returns.
void T_MENU_vMain(void);

// --- calls from other tasks (in the caller's thread) ------------------------------

// Closes every menu unless the quick setup menu is open (with a floating menu
// open the navigation task's go-to menu flag is cleared first).
void T_MENU_vRemoveMenus(void);
// Forces the kind of open menu: any kind but NO_MENU first closes the menus'
// layers and keys; "CMNU" is written.
void T_MENU_vUpdateActivateMenu(ACTIVE_MENU activeMenu);
// Opens the start-up quick setup menu.
void T_MENU_vActivateQuickMenu(void);
// Closes the single-centred menu (and every menu layer) at once.
void T_MENU_vDoRemoveSingleCenteredMenu(void);
// While the single-centred menu shows the item pMenuTitle: an icon selector
// gives its choice index; any other item writes its value text to
// pSelection (80 bytes) and gives 0xFFFFFFFF. Otherwise 0xFFFFFFFF.
U32 T_MENU_u32GetSelection(LANGUAGE_TEXT pMenuTitle, char* pSelection);
// The view (LAYER_ID) of the X-press menu open or last opened; 351 for the
// view-selection menu. Any thread.
U32 T_MENU_u32GetHotMenuView(void);
// The selected index less the top row.
S32 T_MENU_s32GetMenuIndex(void);
// The title of the open menu: null for an X-press menu, the tab's for the
// main menu, the info, floating or single-centred menu's name, else the open
// sub-menu's name.
LANGUAGE_TEXT T_MENU_aGetActiveMenuTitle(void);
// The open floating menu's go-to handler, or null.
MENU_ACTION_FUNCTION T_MENU_pGetFloatingMenuGoToKeyHandler(void);
// Closes the menus when an X-press menu shows only its item pMenuTitle.
void T_MENU_vRemoveHotMenuListIfActive(LANGUAGE_TEXT pMenuTitle);
// Once armed (T_MENU_vSetJumpReady), opens the main menu straight into the
// sub-menu pMenuName (with bKeyRegister also taking the keys) and disarms;
// a name no sub-menu has leaves the jump armed.
void T_MENU_vJumpIntoSubMenu(LANGUAGE_TEXT pMenuName, BOOLEAN bKeyRegister);
void T_MENU_vSetJumpReady(BOOLEAN bReady);
// Selects the visible item titled pMenuName (the index stays when none is).
void T_MENU_vSetSubMenuFocus(LANGUAGE_TEXT pMenuName);
// Kept for callers of the interface; do nothing.
void T_MENU_vActiveSubMenuByMenuName(LANGUAGE_TEXT pMenuName);
void T_MENU_tmpFileLogMe(const char* zText);

// The answers of the language-set warning box (run in the message-box code's
// thread): yes flips the language set, asks for defaults and the navigation
// data's wipe; no takes the language back to the last of its set.
void T_MENU_vConfirmLanguageModeChange(void);
void T_MENU_vCancelLanguageModeChange(void);

// --- the open menu -------------------------------------------------------------

// Rebuilds the visible list of the open menu, keeping the selection.
void T_MENU_vUpdateActiveMenuList(void);
// MENU with no menu open: the X-press menu of the view and pane, or the main
// menu when it has no items.
void T_MENU_vActivateHotMenu(void);
void T_MENU_vActivateMainMenu(void);
// Opens one more sub-menu level on the slot subMenuID; an empty, unknown or
// fifth level is refused with a bad click.
void T_MENU_vActivateSubMenu(S32 subMenuID);
// Closes the menus' layers and keys, and with FALSE also the open kind.
void T_MENU_vDoRemoveMenus(BOOLEAN bWillPopNewMenu);

// --- keys and values ---------------------------------------------------------------

// One key event (CMD_ID_KEY_CHANGE) with a menu open or MENU pressed.
void T_MENU_vHandleKeys(MSG_KEY_CHANGE* pMsg);
// Moves the selection by one row with u8MaxMenuItems rows a page; TRUE when
// it moved (up from the first main-menu item: back to the tab row).
BOOLEAN T_MENU_bMoveUpMenuList(U8 u8MaxMenuItems);
BOOLEAN T_MENU_bMoveDownMenuList(U8 u8MaxMenuItems);
// Steps *unitsValue (display units, in dataFormat) by u32Count steps towards
// the limit and stores the result, converted to internal units, in *value.
// FALSE, with the value at the limit, when it already stood there; a step of
// 0 refuses. Integer steps saturate at the limits.
BOOLEAN T_MENU_bIncrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* maxValue,
                               DB_DATA_TYPE* stepValue, U32 u32Count);
BOOLEAN T_MENU_bDecrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* minValue,
                               DB_DATA_TYPE* maxValue, DB_DATA_TYPE* stepValue, U32 u32Count);
// The step of a variable-step slider at display value val (floats) between
// the thresholds; crossing one sets *increment to 1 and the selected item's
// value to the threshold.
STEP_LEVEL T_MENU_eGetStepLevel(DB_DATA_TYPE val, DB_DATA_TYPE lowerStep, DB_DATA_TYPE upperStep,
                                U32* increment, BOOLEAN bUp);
// Registers the cursor key to suit the selected item.
void T_MENU_vRegisterCursorKeyleftRightAction(void);

// --- value texts ---------------------------------------------------------------------

// Refreshes value, units, unitsValue, value_string and the limits of one
// item from its entry; bForceUpdate fetches a slider's entry even while a
// held key edits it.
void T_MENU_vUpdateDisplayStrings(MENU_ITEM* currentItem, BOOLEAN bForceUpdate);

// --- widths -----------------------------------------------------------------------------

// Refreshes the texts of the first numMenuItems visible items and returns
// the open menu's width (also kept for the layers); sets the highlighted
// selection box's width and copies the navigation records some rows name.
// An action list bound to an entry it cannot name is a fatal error.
U32 T_MENU_u32FindMinMenuWidths(S16 numMenuItems);
// The width of a numeric entry's box: its digits as "0"s in the bold 14 face + 6.
U32 T_MENU_u32FindNumericEntryBoxWidth(M_NUMERIC_ENTRY_PARAMETERS* parameters, DATA_FORMAT dataFormat);
// The open menu's width + 1, for pop-ups placed beside it.
U32 T_MENU_u32GetMinMenuWidth(void);
// The left x of a menu of the current width: centred right of the readout
// column, or on the screen when it does not fit there.
S32 T_MENU_s32FindLeftMenuAnchor(void);

// --- layers (drawn by the view task under RES_MENU) ------------------------------------

// The highlighted row with its control, over what the list left at its
// anchor; the caller holds RES_MENU.
void T_MENU_vDrawMenuActiveItem(BITMAP* pBitmap);
// The backdrop behind menus on the full-screen diagnostic and review views;
// takes no lock.
void T_MENU_vDrawMaskBackground(BITMAP* pBitmap);
// The footer arrows centred in a band 24 pixels high at *pAnchor; nothing
// when neither flag is set. Takes no lock.
void T_MENU_vDrawMoreDownTab(BITMAP* pBitmap, POINT* pAnchor, U32 width, BOOLEAN bUp, BOOLEAN bDown,
                             BOOLEAN bHotMenu, BOOLEAN bNetworkSetup);

void T_MENU_vDrawHotMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_MENU_vDrawMainMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_MENU_vDrawSubMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_MENU_vDrawQuickMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
void T_MENU_vDrawConfirmMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// --- test aids -------------------------------------------------------------------------

// The open menu as the layers see it, copied under RES_MENU.
struct T_MENU_SNAPSHOT {
  ACTIVE_MENU eActiveMenu;               // kind open
  S32 nItems;                            // visible entries
  S32 iSelected;                         // selected index
  BOOLEAN bItemSelected;                 // main menu: an item, not the tab row
  S32 s32Top, s32Bottom;                 // rows shown (main and X-press lists)
  S32 s32ActiveTab;                      // tab slot shown
  S32 s32MenuLevel;                      // sub-menu depth
  BOOLEAN bConfirmShown;                 // confirmation up
  BOOLEAN bShowList;                     // X-press list shown
  BOOLEAN bHidden;                       // hidden by CMD 35
  BOOLEAN bAltTitle;                     // the open info or floating menu shows aAltTitle
  char aAltTitle[80];                    // that title, widened in the wide languages
  MENU_ITEM aItems[T_MENU_MAX_VISIBLE];  // copies of the visible entries
};
void T_MENU_vSnapshot(T_MENU_SNAPSHOT* pSnapshot);
// The tick clock the 500 ms cursor rule reads (null: the kernel's).
void T_MENU_vSetTickSource(U64 (*pfnTicks)(void));
