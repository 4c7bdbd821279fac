// The date and time editor: a dialog "Enter Time and Date" on its own layer
// (DATETIME_MENU_LAYER 350) with a time row (hours, minutes, seconds), a
// date row (month, day, two-digit year) and "Save", worked with the cursor
// pad and EXIT; saving sets the system clock. Its keys are registered for
// mailbox 62 (M_SYSTIME_EDIT), whose events the caller hands to
// U_DATETIME_bHandleKeys. Nothing in the unit opens it.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// The focused item.
typedef enum : U32 {
  EDIT_SAVE = 0,
  EDIT_DATE = 1,
  EDIT_TIME = 2,
  EDIT_HOURS = 3,
  EDIT_MINUTES = 4,
  EDIT_SECONDS = 5,
  EDIT_MONTH = 6,
  EDIT_DAY = 7,
  EDIT_YEAR = 8,
} DATE_TIME_MENU_STATE;

typedef struct {
  DATE_TIME_MENU_STATE eMenuState;  // the focused item
  BOOLEAN bConfirm;                 // the "Save Changes?" question is up
  BOOLEAN bDateTimeChanged;         // a field was changed
} DATE_TIME_MENU_CTRL;

// The editor's fields and state as a test or tool reads them.
typedef struct {
  DATE_TIME_MENU_CTRL ctrl;  // focus and flags
  U32 u32Hours;              // 0-23
  U32 u32Minutes;            // 0-59
  U32 u32Seconds;            // 0-59
  U32 u32Month;              // 1-12 (0 until changed)
  U32 u32Day;                // 1-31 (0 until changed)
  U32 u32Year;               // 0-38: the year 2000 plus this
  BOOLEAN bOpen;             // the layer and keys are registered
} U_DATETIME_STATE;

// Opens the editor on the time row with every field 0: registers the layer
// over every view and the keys of mailbox 62 (every key but the cursor pad
// without repeat, and the cursor pad with repeat and acceleration).
void U_DATETIME_vDateTimeSetup(void);
// One key event (on its press): TRUE when the key was taken (good click),
// FALSE when refused (bad click).
BOOLEAN U_DATETIME_bHandleKeys(MSG_KEY_CHANGE* pMsg);
// The layer's draw function.
void U_DATETIME_vDrawDateTimeMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
// A copy of the editor's state.
U_DATETIME_STATE U_DATETIME_State(void);
