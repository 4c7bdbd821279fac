// The display task (task 4, mailbox 4, published as "TDSP"): brings the
// screen up, follows the system state ("CCST") with the colour palette and
// the back-light level, shows a ready-made page on request and clears the
// screen at shutdown.
#pragma once

#include "graphics/g_types.h"
#include "kernel/message.h"
#include "ui/t_view.h"

// CMD_ID_DISPLAY_SCREEN: show a full-screen bitmap whose pixels are a
// display page; the task frees the bitmap header afterwards.
typedef struct {
  GENERIC_MESSAGE header;  // command 9
  BITMAP* pBitmap;         // full-screen bitmap header over a display page
} MSG_DISPLAY_SCREEN;

// The task's entry: brings the screen up, publishes "TDSP", registers the
// POWER key and the "CCST" changes (retried every 100 ms while the keyboard
// task or the database is not ready), publishes "DSFB", registers its
// defaults ("SPAL", "CZLV", "SICE") and "CSBM", and signals semaphore 170
// last. Then serves its mailbox. Never returns.
void T_DISPLAY_vMain(void);

// Enters (TRUE) or leaves (FALSE) standby: the POWER key's menu closes, the
// back-light goes off and every key but POWER is captured (and back), the
// ping task is told, and "CSBM" is written. Runs in the caller's thread
// (this task, or the alarm task before it sounds an alarm).
void T_DISPLAY_vStandbyMode(BOOLEAN bOn);
// The draw function of the POWER key's menu (layer 342), run by the view
// task: the four rows hanging from the top with the highlighted row's
// control, and the notice to hold POWER to turn the unit off.
void T_DISPLAY_vDrawLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
