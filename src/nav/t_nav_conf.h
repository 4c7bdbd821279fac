// The navigation engine's yes-or-no questions. They go through the message
// box task's confirmation (T_NAV_CONF_vSetup); beside it the module keeps a
// confirmation stack of its own with its layer (306), keys and drawing,
// complete though nothing in the unit puts an entry on it.
#pragma once

#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// Asks through the message box: "Confirm:", the statement, "No" on the
// left (pNo) and "Yes" on the right (pYes), no time-out.
void T_NAV_CONF_vSetup(const char* pStatement, MESSAGEBOX_CHOICE pYes, MESSAGEBOX_CHOICE pNo);

// --- the confirmation stack (guarded by RES_NAV_CONF) ------------------------

// Pushes a confirmation: shown once those before it are answered. The
// statement is wrapped into at most 10 lines of 533 pixels. The first entry
// takes the navigation mailbox's keys and registers layer 306.
void T_NAV_CONF_vShowOptions(const char* pTitle, const ICON* pTitleIcon, const char* pStatement,
                             const char* pLeftChoice, const char* pRightChoice, MESSAGEBOX_CHOICE pLeft,
                             MESSAGEBOX_CHOICE pRight);
// Offers a key to the confirmation shown: EXIT and the cursor left answer
// with the left action, the cursor right with the right one (the
// confirmation is taken off first, then its action runs; none gives a good
// click); up and down a bad click. FALSE with no confirmation or another
// key.
BOOLEAN T_NAV_CONF_bHandleKeys(MSG_KEY_CHANGE* pMsg);
// Removes every confirmation, or those with this statement (the pointer).
// The keys and the layer go with the last.
void T_NAV_CONF_vReset(void);
void T_NAV_CONF_vRemoveAllMatching(const char* pStatement);
// Draw function of layer 306: the confirmation shown, centred right of the
// readout column; nothing when the stack's lock is not had within 100 ms.
void T_NAV_CONF_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Test seam: confirmations on the stack.
U32 T_NAV_CONF_u32Count(void);
