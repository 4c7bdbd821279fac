// Key layer: polled by the keyboard task every 25 ms, it copies the
// driver's key flags, folds the four cursor keys into one cursor key with a
// direction, and makes press, release and repeat events with the repeat
// timing each key's owner asked for. Each key holds at most one pending
// event; a later change overwrites it. Everything here runs in the keyboard
// task's thread, except H_KEYBOARD_vSetCursorKeyMode (the navigation task's)
// and H_KEYBOARD_bIsPowerPressed (any thread).
#pragma once

#include "kernel/l_types.h"
#include "ui/u_keyboard.h"

// The keys of the key layer, in the order their events are handed out.
enum HKEY_ID : S32 {
  HKEY_POWER = 0,
  HKEY_MENU = 1,
  HKEY_EXIT = 2,
  HKEY_VIEW = 3,
  HKEY_CURSOR = 4,
  HKEY_NUM_KEYS = 5
};

// Repeat timing in milliseconds: the first repeat after a press (the cursor
// key's depends on whether a menu is open), then one every period.
constexpr S32 H_KEYBOARD_FIRST_REPEAT_MS = 500;
constexpr S32 H_KEYBOARD_CURSOR_FIRST_REPEAT_MS = 200;       // no menu open
constexpr S32 H_KEYBOARD_CURSOR_MENU_FIRST_REPEAT_MS = 400;  // a menu open
constexpr S32 H_KEYBOARD_REPEAT_MS = 125;

// Starts the driver and sets the five keys up without repeat (the cursor
// key in CURSOR_4, the others NOT_CURSOR_KEY), then scans once and drops
// what that scan found: a key held during start-up gives only its release.
void H_KEYBOARD_vInit(void);
// One scan: TRUE when any key made an event (a press, a release, a repeat or
// a new cursor direction).
BOOLEAN H_KEYBOARD_bProcessKeys(void);
// Hands out the pending event of the first key, in the order POWER, MENU,
// EXIT, VIEW, CURSOR, that has one: its state, repeat count and cursor
// direction (CURSOR_UP for the other keys). FALSE when none is pending.
BOOLEAN H_KEYBOARD_bFetchKeyEvent(HKEY_ID* phKey, KEY_STATE* pState, U32* pu32RepeatCount,
                                  CURSOR_POSITION* pCursor);
// The key's state as the last scan saw it is KEY_DOWN.
BOOLEAN H_KEYBOARD_bIsDown(HKEY_ID hKey);
// The driver's POWER flag, read directly (no scan needed).
BOOLEAN H_KEYBOARD_bIsPowerPressed(void);
// Stores the owner's wishes for the key and drops its pending event; with
// repeat the repeat is armed as at a press, without it the key's count and
// time stamp are cleared (its events then carry the count 0).
void H_KEYBOARD_vSetupKey(HKEY_ID key, BOOLEAN bRepeat, BOOLEAN bAccelerate, CURSOR_MODE cursor_mode);
// The cursor's repeat context: HKEY_MENU while a menu is open, HKEY_VIEW
// while none is (the first cursor repeat comes sooner).
void H_KEYBOARD_vSetCursorKeyMode(HKEY_ID hKey);
// The millisecond tick the scans read (see DD_KEYBOARD_u64Now).
TICKS H_KEYBOARD_tNow(void);
// The number of scans so far; any thread. Lets a test know that a scan has
// seen a key change it made.
U32 H_KEYBOARD_u32Scans(void);
