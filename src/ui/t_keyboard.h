// The keyboard task (task 8, mailbox 10, published as "TKBD"): it owns the
// keys. Every 25 ms it scans the key layer and mails each key event to the
// one registration that owns the key, keeps the per-key registration lists
// that other tasks build with U_KEYBOARD_bRegisterKeys, counts the POWER key
// down to the power-off, shuts the system down (also on request), and sends
// the return to factory defaults to every task. The point-of-sale demo
// player runs inside it.
#pragma once

#include "core/h_database.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// CMD_ID_INITIATE_SHUTDOWN: power-off (bPowerOff alone) or reset (bReset
// alone); both or neither do nothing.
typedef struct {
  GENERIC_MESSAGE header;  // command 40
  BOOLEAN bReset;          // end through the reset
  BOOLEAN bPowerOff;       // power off
} MSG_INITIATE_SHUTDOWN;

// The count-down's phases, as the count-down layer reads them.
typedef enum : S32 {
  FIRST_SHUTDOWN_MESSAGE = 1,   // "Shutdown in 2 seconds"
  SECOND_SHUTDOWN_MESSAGE = 2,  // "Shutdown in 1 seconds"
  LAST_SHUTDOWN_MESSAGE = 3     // "Shutting Down..."
} SHUTDOWN_MESSAGE;

typedef enum : S32 { POWER_DOWN = 1, RESET = 2 } SHUTDOWN_TYPE;

// The POWER key's hold: the count-down layer comes after 1 s, its text
// changes after 2 s, the unit shuts down after 3 s.
constexpr TICKS T_KEYBOARD_POWER_PHASE_MS = 1000;
// The key poll: first after 10 ms, then every 25 ms.
constexpr TICKS T_KEYBOARD_FIRST_POLL_MS = 10;
constexpr TICKS T_KEYBOARD_POLL_MS = 25;
// After the shutdown, how long the task waits for POWER's release.
constexpr TICKS T_KEYBOARD_RELEASE_WAIT_MS = 250;
constexpr int T_KEYBOARD_RELEASE_WAITS = 20;

// The task's entry; never returns.
void T_KEYBOARD_vMain(void);

// The action of the menu item "Restore Defaults": sets the demo balloons on
// and the back-light level (7 in ice mode, else 10), sends every task the
// return to factory defaults, marks the reset for the quick set-up and
// clicks. Runs in the menu task's thread; touches only the database and
// other tasks' mailboxes.
void T_KEYBOARD_vRestoreFactoryDefaults(void);
// Mails CMD_ID_RESET_POS to the mailbox of every 'T' entry but the keyboard
// task's own (10). Any thread.
void T_KEYBOARD_vSendResetMessages(void);
// Sets the key layer up from the heads of the MENU, VIEW, EXIT and CURSOR
// lists where a head changed. Keyboard task's thread only.
void T_KEYBOARD_vReConfigure(void);
// Orderly shutdown: every other task, then the display task, then power-off
// (after POWER is released, 5 s at most) or reset. Never returns.
[[noreturn]] void T_KEYBOARD_vShutdown(SHUTDOWN_TYPE eType);

// The count-down layer's draw callback (SHUTDOWN_LAYER); view task's thread.
void T_KEYBOARD_vDrawShutdownMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// The count-down's text for a phase as the layer draws it, in the current
// language, within the 100 bytes of its buffer (wide texts end in two zero
// bytes). Any thread.
void T_KEYBOARD_vShutdownText(SHUTDOWN_MESSAGE eMessage, char* pOut, U32 u32Size);
constexpr U32 T_KEYBOARD_SHUTDOWN_TEXT_SIZE = 100;
// The count-down text of a template in the current language's text form:
// the digit in place of the braced place-holder ("{#}"), cut to fit the
// u32Size bytes with its end. A template without a place-holder is taken as
// it stands; one whose place-holder is not closed ends at the digit.
void T_KEYBOARD_vFormatCountDown(const char* zTemplate, char cDigit, char* pOut, U32 u32Size);

// --- the point-of-sale demo player -------------------------------------------
// The shop demonstration that the unit plays in the point-of-sale state
// ("CCST" 6): a script for a language that has one (English), else a cycle
// of four sonar views. It runs in the keyboard task's thread; its state is
// guarded by RES_POS_TUTORIAL, which its draw function (POS_MESSAGE_LAYER,
// view task's thread) takes too.

typedef enum : U32 {
  BAD_COMMAND = 1,
  CHAPTER = 2,
  END_CHAPTER = 3,
  CHANGE_VIEW = 4,
  CHANGE_KEY = 5,
  WAIT = 6,
  BALLOON = 7,
  END_BALLOON = 8,
  NO_BALLOON = 9,
  MORE_INFO = 10,
  END_MORE_INFO = 11,
  SET_DB_ITEM = 12,
  PHOTO = 13,
  SPLASH = 14,
  EXIT_MESSAGE_BOX = 15,
  SELECT_CHAPTER = 16,
  SUB_CHAPTER = 17,
} POS_COMMAND;

typedef enum : U32 {
  NO_ERROR = 0,
  ERR_NO_VIEW = 1,
  ERR_BAD_VIEW = 2,
  ERR_NO_CHAPTER = 3,
  ERR_NO_KEY = 4,
  ERR_BAD_KEY = 5,
  ERR_NO_WAIT = 6,
  ERR_NO_BALLOON = 7,
  ERR_BALLOON_PARAMETERS = 8,
  ERR_NO_FCID = 9,
  ERR_NO_FCID_DATA = 10,
  ERR_POINTER_IN_BALLOON = 11,
  ERR_BAD_ANNOTATION = 12,
  ERR_NO_NAME = 13,
  ERR_NO_PHOTO = 14,
} ERROR_CODE;

typedef enum : U32 { BLANK_LINE = 1, COMMENT_LINE = 2, VALID_LINE = 3 } SCRIPT_LINE;

// A script line holds at most this many characters (the buffer's size less
// its end).
constexpr U32 T_KEYBOARD_POS_LINE_BYTES = 100;

// The error's text as the player shows it ("" for NO_ERROR).
const char* T_KEYBOARD_pcPOSErrorText(ERROR_CODE eError);

// One script step (keyboard task's thread, RES_POS_TUTORIAL held).
void T_KEYBOARD_vProcessPOSScript(void);
// Reads the next line of the script into scriptLine (at least
// T_KEYBOARD_POS_LINE_BYTES bytes), from *gotoOffset when given (which also
// becomes the read position); *lineOffset, when asked, gets the line's start.
// Longer lines are cut at 99 characters; the rest of such a line is passed
// over. At the end of the script reading starts again at its beginning.
SCRIPT_LINE T_KEYBOARD_eGetScriptLine(char* scriptLine, U32* lineOffset, U32* gotoOffset);
// The command of a line, its first word in any letter case.
POS_COMMAND T_KEYBOARD_eGetCommand(char* scriptLine);
// Cuts a "//" comment and the white space before it, in place.
char* T_KEYBOARD_psTrim(char* psIn);
// The KEY command: a press and release of the named key for its first owner
// other than the keyboard task itself.
void T_KEYBOARD_vHandlePOSKeyChange(char* scriptLine);
// Sets the script player back to its start; the next demo tick sets the
// script up again.
void T_KEYBOARD_vRestartTutorial(void);
// The draw callback of POS_MESSAGE_LAYER (view task's thread).
void T_KEYBOARD_vDrawPOSMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// What the player does outside its own state, replaceable by tests so that
// a script can be stepped without a running unit: the demo timer (the
// unit's own: a one-shot timer on semaphore 74), the view lookup, the key
// press of the KEY command, the reset broadcast and the photo load (which
// fills *ppBitmap and returns TRUE once the photo is there).
typedef struct {
  void (*pfnStartTimer)(TICKS tMs);
  LAYER_ID (*pfnFindView)(char* zUpperName);
  void (*pfnPressKey)(U32 u32Key, CURSOR_POSITION cursor);
  void (*pfnResetBroadcast)(void);
  BOOLEAN (*pfnLoadPhoto)(BITMAP** ppBitmap, char* zPathWithoutExtension);
} T_KEYBOARD_POS_HOOKS;
// Null puts the unit's own back.
void T_KEYBOARD_vSetPOSHooks(const T_KEYBOARD_POS_HOOKS* pHooks);
// The unit's own, for a substitute that replaces only some of them.
const T_KEYBOARD_POS_HOOKS* T_KEYBOARD_pUnitPOSHooks(void);
// The unit's own timer start (keyboard task's thread), for a test hook that
// shortens what the script asks for.
void T_KEYBOARD_vStartPOSTimer(TICKS tMs);
// The script a language plays: the built-in one, or, for tests, bytes that
// take its place (null: the built-in scripts again). The bytes must outlive
// their use.
void T_KEYBOARD_vSetPOSScript(const U8* pData, U32 u32Size);
// The built-in English script.
const U8* T_KEYBOARD_pu8EnglishScript(U32* pu32Size);
// The player's entry points in the keyboard task (its thread).
void T_KEYBOARD_vPOSSystemStart(void);
void T_KEYBOARD_vPOSNotice(const MESSAGE_NEW_DATA* pNew);
void T_KEYBOARD_vPOSTick(void);
void T_KEYBOARD_vPOSPauseCheck(void);
void T_KEYBOARD_vPOSKeyEvent(const MSG_KEY_CHANGE* pKey);
// Sends a press and a release of the key bit, each with count 1 and the
// cursor given, to the key's first registration that is not the keyboard
// task's own; nothing when there is none. Keyboard task's thread.
void T_KEYBOARD_vSendKeyToFirstOther(U32 u32Key, CURSOR_POSITION cursor);

// What the player holds, for tests and diagnostics (taken under its lock).
typedef struct {
  BOOLEAN bPOSMode, bTutorialStarted, bInTutorial, bUseDefaultPOS, bKeyPressDetected;
  U32 u32POSScriptIndex;  // next default-cycle step
  U32 u32PreambleCount;   // VIEW presses still to come
  ERROR_CODE eError;      // first script error
  U32 u32CurOffset;       // next line's offset
  S32 s32StackTop, s32ActiveChapter;
  char acChapterName[5][30];
  U32 au32ChapterStart[5], au32ChapterResume[5];
  char acBalloonTitle[40];
  char acBalloonText[500];
  S32 s32BalloonX, s32BalloonY, s32PointerX, s32PointerY;
  U32 u32BalloonWidth;
  U32 u32BalloonLines;
  BOOLEAN bBalloonActive, bMoreInfo;
  POINT exitBoxAnchor;
  BOOLEAN bShowImage;
  U32 au32ChapterAssignment[3];
  U32 u32ChapterSelection;
} T_KEYBOARD_POS_STATE;
T_KEYBOARD_POS_STATE T_KEYBOARD_sPOSState(void);
