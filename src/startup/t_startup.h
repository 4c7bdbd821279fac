// The start-up task (task 18, mailbox 17, published as "TTAR"): starts the
// display, view, analogue-input, view-key, NVRAM, keyboard and menu tasks
// and waits for those others depend on; writes the unit's identity entries,
// registers the model, settles the language and builds the first menus;
// restores the factory defaults on a first start; detects the transducer and
// chooses the system state; shows the splash and, on MENU, the start-up menu;
// then writes the chosen state to "CCST" and releases the system with
// CMD_ID_RUN_SYSTEM. Afterwards it keeps house every 2 s (the database's
// time-out sweep, the operating time, the transducer warning), follows
// "CCST", "SMDL" and "SDBO", and serves the keys of the system-status views.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/state.h"
#include "kernel/l_types.h"
#include "ui/t_view.h"

// Delay from the start of initialisation to the release of the system.
constexpr U32 T_STARTUP_RELEASE_MS = 8000;
// The start-up menu starts its line this long after the last key.
constexpr U32 T_STARTUP_MENU_IDLE_MS = 5000;
// EXIT outside the normal running state waits until the kernel's clock
// reads this, but never longer than T_STARTUP_EXIT_WAIT_MAX_MS.
constexpr U32 T_STARTUP_EXIT_CLOCK_MS = 6000;
constexpr U32 T_STARTUP_EXIT_WAIT_MAX_MS = 3000;
// After the release a first start waits this long before the quick set-up.
constexpr U32 T_STARTUP_QUICK_SETUP_DELAY_MS = 1000;

// The 25 mailboxes that receive CMD_ID_RUN_SYSTEM, in sending order.
constexpr MBOX T_STARTUP_aRunMailboxes[25] = {4,  10, 15, 14, 6,  5,  2, 26, 18, 12, 23, 11, 13,
                                              16, 19, 20, 21, 24, 25, 8, 9,  31, 62, 72, 71};

// The cursor-pad presses, in the system-status state, that switch the
// super-user flag "SMSU" on or off: up, up, down, down, left, right.
constexpr size_t T_STARTUP_SUPER_USER_STEPS = 6;
extern const S32 T_STARTUP_aSuperUserSequence[T_STARTUP_SUPER_USER_STEPS];

// The task's entry; never returns.
void T_STARTUP_vMain(void);

// Set by the start-up task once its own group of tasks runs; Main starts the
// remaining tasks only after it.
extern std::atomic<BOOLEAN> bStartupTaskInitialized;

// TRUE in the burn-in state, else whether a transducer was detected.
BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void);

// TRUE once the system has been released: the state written to "CCST",
// CMD_ID_RUN_SYSTEM sent to every released task (so that a request mailed to
// one of them afterwards is queued behind its release) and every step of the
// release done. Any thread may ask.
BOOLEAN T_STARTUP_bSystemStarted(void);

// Opens the quick set-up (the menu task's quick menu) and notes it shown.
void T_STARTUP_vOpenQuickConfigMenu(void);
// Takes the quick set-up down when the menu task closes it (EXIT): the menu
// task's keys and the quick menu's layer go, its items are unregistered, and
// the quick set-up is recorded as done ("SQCD" TRUE, "SRDF" FALSE). Does
// nothing while the quick set-up is not shown. Any thread.
void T_STARTUP_vRemoveQuickConfigMenu(void);

// Registers the splash layer (1) again, as the keyboard task does to show it
// once more; after the release it shows the picture and the model without
// the hint and the owner's text.
void T_STARTUP_vRegisterSplashScreen(void);
// Removes the splash layer, and with it the hint and the owner's text.
void T_STARTUP_vUnRegisterSplashScreen(void);

// --- the screens (draw functions, view task's thread) -----------------------
void T_STARTUP_vDisplaySplashScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_STARTUP_vDisplayStartupMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_STARTUP_vDrawTransducerNotDetected(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_STARTUP_vDrawSelfTestView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// --- parts of the task that tests drive directly ---------------------------

// The owner's text ("personal.dat", 252 bytes, outside input): up to four
// lines separated by the byte 3, two in a row an empty line, a zero byte or
// the end of the block ending the text. Each line is cut to fit its slot
// with its terminator; lines after the fourth are dropped.
constexpr size_t T_STARTUP_OWNER_BYTES = 252;
constexpr size_t T_STARTUP_OWNER_LINES = 4;
constexpr size_t T_STARTUP_OWNER_LINE_BYTES = 121;  // a line of up to 120 bytes and its terminator
struct T_STARTUP_OWNER_TEXT {
  U32 u32Lines;                                                     // lines in use, 0-4
  char aacLine[T_STARTUP_OWNER_LINES][T_STARTUP_OWNER_LINE_BYTES];  // each zero-terminated
};
T_STARTUP_OWNER_TEXT T_STARTUP_ownerSplit(const U8* pu8Text, size_t nBytes);
// Hands the owner's text read from the store (at most 252 bytes are taken)
// to the splash: copied whole, then published. The start-up task calls it
// once, before the text is drawn.
void T_STARTUP_vSetOwnerText(const U8* pu8Text, size_t nBytes);

// The language to write after the start's language rules, from "SLNG"
// (bHaveLanguage FALSE when missing), the language set S (0 or 1) and the
// model; u32Language itself when it stands.
U32 T_STARTUP_u32SettleLanguage(BOOLEAN bHaveLanguage, U32 u32Language, U32 u32Set, BOOLEAN bDomestic);

// The burn-in banner's time " hh:mm:ss " of the seconds since the burn-in
// began, held at 99:59:59.
void T_STARTUP_vFormatBurnInTime(U32 u32Seconds, char* pOut, size_t nSize);

// The start-up menu's selected line (0-2) and whether it is open.
S32 T_STARTUP_s32MenuLine(void);
BOOLEAN T_STARTUP_bMenuOpen(void);
