// The message-box task (task 51, published as "TMSG"): the boxes other tasks
// queue. This much serves the menu task until the task itself is built.
#pragma once

#include "kernel/l_types.h"

// An answer of a message box, run by the message-box code.
typedef void (*MESSAGEBOX_CHOICE)(void);

// Queues the warning box of a language-set change: the title and statement
// (texts of the current language), "Yes" on the left running pYes (no left
// choice without bLeftChoiceAllowed), "No" on the right running pNo, and a
// time-out of u32Timer (0: none). Any thread.
void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(const char* pTitle, const char* pStatement,
                                                               MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                                               BOOLEAN bLeftChoiceAllowed, U32 u32Timer);

// The last language-set warning queued, and how many were (for tests).
struct T_MESSAGEBOX_LANGUAGE_WARNING {
  const char* pTitle;          // title text
  const char* pStatement;      // statement text
  MESSAGEBOX_CHOICE pNo;       // right choice
  MESSAGEBOX_CHOICE pYes;      // left choice
  BOOLEAN bLeftChoiceAllowed;  // the left choice is offered
  U32 u32Timer;                // time-out, 0 none
  U32 u32Count;                // warnings queued so far
};
T_MESSAGEBOX_LANGUAGE_WARNING T_MESSAGEBOX_LastLanguageWarning(void);
