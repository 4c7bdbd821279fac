// The message-box task (task 64, mailbox 72, published as "TMBX"): boxes that
// any task puts up without owning a layer or keys. A caller queues a box in
// its own thread; the task's two layers draw the head of each queue over
// every view, the keys go to mailbox 72 while a box that expects an answer
// is shown, and the task answers the box from the key events, removing it
// and calling the caller's callback for the chosen side. A box with a
// time-out goes by itself, without callback.
//
// Three queues, first in first out, only the head of each shown:
// confirmation boxes and notifications, drawn centred on the whole screen
// on MESSAGEBOX_LAYER 307, and local boxes, drawn inside one pane on
// SWEEP_NOTE_LAYER 274 below the menus. RES_MESSAGEBOX_CONF (recursive)
// guards the queues and the key flags. Texts are copied at queueing;
// titles, labels, icons and callbacks are kept as pointers and must live
// until the box is gone.
#pragma once

#include "core/h_dbids.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"

// An answer of a message box; runs in the message-box task's thread with
// RES_MESSAGEBOX_CONF held (it may queue a new box).
typedef void (*MESSAGEBOX_CHOICE)(void);

typedef enum : U32 {
  MESSAGE_BOX_TYPE_BASIC = 0,                     // text only, takes no keys
  MESSAGE_BOX_TYPE_CONF = 1,                      // "Confirm:" whatever the box holds
  MESSAGE_BOX_TYPE_CONF_CUSTOM = 2,               // the box's own title
  MESSAGE_BOX_TYPE_WARN = 3,                      // "Warning"
  MESSAGE_BOX_TYPE_WARN_SPECIAL = 4,              // own title; EXIT answers with the right-hand action
  MESSAGE_BOX_TYPE_CANCEL_ONLY = 5,               // cursor right refused
  MESSAGE_BOX_TYPE_BT_MSG_POPUP = 6,              // takes no keys
  MESSAGE_BOX_TYPE_BT_SCAN = 7,                   //
  MESSAGE_BOX_TYPE_UPDATE_BASE_MAP = 8,           // takes no keys; answered through "IBMU"
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE = 9,  // lines and image, centred
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED = 10,              // text left-aligned
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE = 11,  // box centred on the screen
} MESSAGE_BOX_TYPE;

// A box holds at most this many lines (types 9-11), each at most this many
// bytes with its end; longer ones are cut at a whole character.
constexpr U32 T_MESSAGEBOX_MAX_LINES = 5;
constexpr U32 T_MESSAGEBOX_LINE_BYTES = 512;
// The draw functions wait this long for RES_MESSAGEBOX_CONF, then draw
// nothing in that refresh.
constexpr TICKS T_MESSAGEBOX_LOCK_WAIT_MS = 100;
// The keys a confirmation box takes besides the cursor pad.
constexpr U32 T_MESSAGEBOX_CONF_KEYS = 0xFF6F;

// The task's entry; never returns. At every CMD_ID_RUN_SYSTEM it publishes
// "TMBX" (taken by another: fatal error) and registers both layers over
// every view; at CMD_ID_SHUTDOWN it removes them.
void T_MESSAGEBOX_vMain(void);

// --- queueing (any thread) ---------------------------------------------------
// Labels are the language tables' texts in the language current at the
// call. A null callback means no action for that side.

// Confirmation, "Confirm:" stored as the title; "No" on the left (only when
// bLeftChoiceAllowed) runs pNo, "Yes" on the right runs pYes.
void T_MESSAGEBOX_vSetupConfMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                             MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer);
// The same without a stored title ("Confirm:" is drawn all the same).
void T_MESSAGEBOX_vSetupConfMessageNoTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                           MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed, U32 u32Timer);
// "Cancel" on the left running pCancel; cursor right is refused.
void T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(const char* pStatement, MESSAGEBOX_CHOICE pCancel,
                                                     U32 u32Timer);
// "Warning" title, otherwise as T_MESSAGEBOX_vSetupConfMessageWithTitle.
void T_MESSAGEBOX_vSetupWarnMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                             MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer);
// The warning of a language-set change: the caller's title, "Yes" on the
// left (only when allowed) running pYes, "No" on the right running pNo;
// EXIT answers with pNo.
void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(const char* pTitle, const char* pStatement,
                                                               MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                                               BOOLEAN bLeftChoiceAllowed, U32 u32Timer);
// A text without title or answers; takes no keys.
void T_MESSAGEBOX_vSetupBasicMessage(const char* pStatement, U32 u32Timer);
// Up to five lines (more are dropped) with an image: type 9 when
// bTextCentered, else 10 when bBoxCentered, else 11.
void T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(const char* pTitle, const char** pStatement,
                                                          U32 u32NumberOfInputLines, const char* pLeftText,
                                                          const char* pRightText, MESSAGEBOX_CHOICE pNo,
                                                          MESSAGEBOX_CHOICE pYes, ICON* pIcon, U32 u32Timer,
                                                          BOOLEAN bTextCentered, BOOLEAN bBoxCentered);
// The base-map update question (type 8), answered through "IBMU"; nothing
// while "IBMU" is not 0 or the head box is of type 6.
void T_MESSAGEBOX_vSetupUpdateBaseMapDialog(U32 u32CurrentVersion, U32 u32NewVersion, U32 u32MinorVersion);
// Notifications, drawn over the confirmation box.
void T_MESSAGEBOX_vSetupInfoMessage(const char* pStatement, U32 u32Timer);
void T_MESSAGEBOX_vSetupInfoMessageWithIcon(const char* pStatement, INFO_ICON_TYPE eIcon, U32 u32Timer);
// Local boxes in the pane eSplit of the view whose split position u32Fcid
// holds (0: the area right of the readout column). Only type 1 takes keys.
void T_MESSAGEBOX_vSetupLocalBasicMessage(const char* pStatement, U32 u32Timer, U32 u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit);
void T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                                  MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                                  U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit);
void T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                                MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                                U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit);
// A statement (may be null: the statement icon stands in) and labels with
// icons of their own.
void T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels(
    const char* pTitle, const char* pStatement, ICON* pStatementIcon, const char* pLeftLabel, ICON* pLeftIcon,
    MESSAGEBOX_CHOICE pNo, const char* pRightLabel, ICON* pRightIcon, MESSAGEBOX_CHOICE pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit);

// The queueing functions the set-up functions share.
void T_MESSAGEBOX_vAddMessageBox(const char* pTitle, const char* pStatement, const char* pLeftChoice,
                                 const char* pRightChoice, MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                 U32 u32Timer, MESSAGE_BOX_TYPE eType);
void T_MESSAGEBOX_vAddMessageBoxWithIcon(const char* pTitle, const char** pStatement,
                                         U32 u32NumberOfInputLines, const char* pLeftChoice,
                                         const char* pRightChoice, MESSAGEBOX_CHOICE pNo,
                                         MESSAGEBOX_CHOICE pYes, ICON* pIcon, U32 u32Timer,
                                         MESSAGE_BOX_TYPE eType);
void T_MESSAGEBOX_vAddLocalConfMessageBox(const char* pTitle, const char* pStatement, const char* pLeftChoice,
                                          const char* pRightChoice, MESSAGEBOX_CHOICE pNo,
                                          MESSAGEBOX_CHOICE pYes, U32 u32Timer, MESSAGE_BOX_TYPE eType,
                                          U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit, ICON* pStatementIcon,
                                          ICON* pLeftIcon, ICON* pRightIcon);
void T_MESSAGEBOX_vAddInfo(const char* pStatement, U32 u32Timer, INFO_ICON_TYPE eIcon);

// --- removal (any thread; no callback runs) ---------------------------------

// Every confirmation and local box whose text equals pStatement; then the
// keys go to the local box left, or are given up when none is.
void T_MESSAGEBOX_vRemoveAllMatching(const char* pStatement);
// Every notification whose text equals pStatement.
void T_MESSAGEBOX_vRemoveAllMatchingInfo(const char* pStatement);
// Every local box whose statement icon is pIcon; keys as after the removal
// by text.
void T_MESSAGEBOX_vRemoveAllMatchingIcon(ICON* pIcon);
// Every confirmation box of type 8.
void T_MESSAGEBOX_vRemoveBaseMapUpdate(void);
// The head confirmation box, its keys given up.
void T_MESSAGEBOX_vResetConfState(void);

// --- the layers and the answer (view task's and message-box task's threads) -

void T_MESSAGEBOX_vDrawMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_MESSAGEBOX_vDrawLocalMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
// Answers the box shown from one key event (the task's CMD_ID_KEY_CHANGE).
void T_MESSAGEBOX_vHandleKey(const MSG_KEY_CHANGE* pKey);

// --- what tests and tools read ----------------------------------------------

// Which queue a look goes to.
typedef enum : U32 {
  T_MESSAGEBOX_QUEUE_CONF = 0,
  T_MESSAGEBOX_QUEUE_INFO = 1,
  T_MESSAGEBOX_QUEUE_LOCAL = 2,
} T_MESSAGEBOX_QUEUE;

// A copy of a queued box's fields (those a queue does not have stay null).
typedef struct {
  MESSAGE_BOX_TYPE eType;        // the box's type (notifications: 0)
  const char* pTitle;            // title pointer as stored
  const char* pLeftChoice;       // left label pointer
  const char* pRightChoice;      // right label pointer
  MESSAGEBOX_CHOICE pNo;         // left action
  MESSAGEBOX_CHOICE pYes;        // right action
  U32 u32Timer;                  // time-out in seconds
  BOOLEAN bExpirySet;            // the box has been drawn since it was queued
  U32 u32NumberOfInputLines;     // lines of types 9-11, else 1
  INFO_ICON_TYPE eIcon;          // a notification's icon
  SPLIT_WINDOW_TYPE eViewSplit;  // a local box's pane
  char acStatement[T_MESSAGEBOX_LINE_BYTES +
                   2];  // the box's copy of its text, its first 512 bytes (empty: none)
} T_MESSAGEBOX_BOX_VIEW;

// Number of boxes in the queue.
U32 T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE eQueue);
// The i-th box of the queue (0 the head); FALSE when there is none.
BOOLEAN T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE eQueue, U32 u32Index, T_MESSAGEBOX_BOX_VIEW* pView);
// Whether mailbox 72 holds keys, and whether they are the local box's.
BOOLEAN T_MESSAGEBOX_bKeysRegistered(void);
BOOLEAN T_MESSAGEBOX_bLocalKeysRegistered(void);
