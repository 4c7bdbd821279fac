// The keyboard task (task 8, mailbox 10, published as "TKBD"): it owns the
// keys. Every 25 ms it scans the key layer and mails each key event to the
// one registration that owns the key, keeps the per-key registration lists
// that other tasks build with U_KEYBOARD_bRegisterKeys, counts the POWER key
// down to the power-off, shuts the system down (also on request), and sends
// the return to factory defaults to every task. The point-of-sale demo
// player runs inside it.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "ui/t_view.h"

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
