// The alarm task: the list of pending alarms by kind, the shown one with its
// tones and keys, and the count-down timer.
//
// The list, its count and the shown slot are guarded by RES_ALARMLIST (the
// alarm task and the view task's drawing). The count-down's state is
// written from four threads (menu task, data-box task, view task, alarm
// task) and is guarded by a lock of its own, s_timerLock, which is never
// held while waiting for another task and never together with
// RES_ALARMLIST.
#include "instruments/t_alarm.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"
#include "ui/t_display.h"
#include "ui/t_menu.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

// Every key but POWER; the setup dialog's keys but the cursor pad.
constexpr U32 kAlarmKeys = 1022;
// Registered for KEY_DOWN by T_ALARM_vInitTimer. The cursor pad is registered on its own for
// KEY_CHANGE, so its releases also arrive (as CURSOR_UP), which lets s_vSetupKey stop the held-key
// repeat.
constexpr U32 kTimerOtherKeys = 1006;

// --- alarm list (RES_ALARMLIST) --------------------------------------------------------------

std::array<ALARM_SET_MESSAGE*, NUMBER_OF_SUPPORTED_ALARMS> pAlarmSetMessageList{};
// Number of non-null slots. s_vHandleSetAlarm registers the alarm layer and keys when this goes
// from 0 to 1, and s_vRemove unregisters them through s_vListEmptied when it comes back to 0.
U32 s_u32ActiveAlarmsInList = 0;
// Index of the slot on screen, or NO_ALARM_SHOWN. The key, reminder and drawing paths pass it
// through s_bValidKind before using it as an index.
ALARM_PRIORITY s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;

// --- alarm task only -------------------------------------------------------------------------

CLKBLK* s_pReminderToneTimer = nullptr;
// Set once at startup from DBID_TTON, before any mail is handled; s_vPlayTone sends every tone
// request here.
MBOX s_ToneMailbox = 0;
// Cleared by shutdown. After that, set, clear, key and reminder events are only disposed of, while
// reset and clear-all still run.
bool s_bRunning = true;

// --- count-down timer (s_timerLock) ----------------------------------------------------------

typedef enum : U8 {
  // The rows in screen order from top to bottom: NORTH moves the highlight to a lower value and
  // SOUTH to a higher one. Items 0-2 are the value rows and also index kTimerLimits; the other two
  // are action rows.
  ITEM_HOURS = 0,
  ITEM_MINUTES = 1,
  ITEM_SECONDS = 2,
  ITEM_SAVE_AND_START = 3,
  ITEM_SAVE_AND_CLOSE = 4,
  ITEM_NUM_OF_ITEMS = 5
} TIMER_ITEM;

// A std::mutex is not recursive, so the helpers marked "s_timerLock held" must never lock it
// again.
std::mutex s_timerLock;
// Total count-down in seconds. s_vJoinTime and s_vSplitTime keep it equal to hours * 3600 +
// minutes * 60 + seconds.
U32 s_u32TimerValue = 0;
U32 s_u32TimerValueHours = 0;
U32 s_u32TimerValueMinutes = 0;
U32 s_u32TimerValueSeconds = 0;
// The value when the setup dialog opened. On exit it decides whether the save question is asked,
// and "No" restores it.
U32 s_u32TimerValueOld = 0;
// Millisecond reading at start. Expiry is judged from the time elapsed since this reading, so the
// check keeps working when the counter wraps.
U32 s_u32StartTimer = 0;
// Start plus the value in milliseconds. It may wrap; the remaining time is taken as an unsigned
// difference from it.
U32 s_u32ExceedTimer = 0;
// Launched means counting down; displayed means the setup dialog is open; to-confirm means the
// expiry dialog is open.
bool s_bTimerLaunched = false;
bool s_bTimerDisplayed = false;
bool s_bTimerToConfirm = false;
// Counts T_ALARM_vCheckTimer calls while the expiry dialog is unanswered. It is reset to 0 at
// expiry and rises to 30, and the next call after that closes the dialog.
U8 ConfirmTimer = 0;
// The save question shown over the setup dialog. While it is up, only EAST ("Yes") and WEST ("No")
// do anything.
bool s_bExitWarning = false;
TIMER_ITEM s_u8TimerHighlightItem = ITEM_HOURS;
// Set by a pad press and cleared by its release. The setup drawing reads both this flag and the
// direction for the held-key repeat.
bool s_bCursorPressed = false;
CURSOR_POSITION s_cpCursorPosition = CURSOR_ILLEGAL;
// Redraws counted while a side key is held on a value row; reset to 0 on any other redraw.
U8 u8steps = 0;

// Atomic so that T_ALARM_vSetClockSource may be called from any thread. Null means the
// free-running millisecond timer is used.
std::atomic<U32 (*)(void)> s_pfnClock{nullptr};

// Upper limits of hours, minutes and seconds, indexed by the item. The longest count-down is
// therefore 23:59:59, which is 86399 s, the cap applied at startup.
constexpr U32 kTimerLimits[3] = {23, 59, 59};

// --- helpers ---------------------------------------------------------------------------------

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  // Reports the given line of this file with the text, then asks for a reset.
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// The injected clock when one is set, otherwise the free-running millisecond timer.
U32 s_u32Now() {
  U32 (*pfn)(void) = s_pfnClock.load();
  return pfn != nullptr ? pfn() : H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
}

// A tone exists unless it is TONE_USE_CUSTOM with no burst. vGetHighestPriorityAlarm uses exactly
// that pair to mark a first tone as already played.
bool s_bHasTone(TONE_SEQUENCE eTone, const TONE_BURST* pBurst) { return eTone != TONE_USE_CUSTOM || pBurst; }

// The message goes to the tone mailbox; a nonzero send result means it was not taken, and it is
// freed here.
void s_vPlayTone(TONE_SEQUENCE eTone, TONE_BURST* pBurst) {
  auto* pMsg = static_cast<MSG_PLAY_TONE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_PLAY_TONE)));
  pMsg->header.Cmd = CMD_ID_PLAY_TONE;
  pMsg->u32Priority = 0;
  pMsg->StandardToneID = eTone;
  pMsg->pCustomTone = pBurst;
  pMsg->bAlarmTone = TRUE;
  if (L_MBOX_Send(s_ToneMailbox, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
}

// Every alarm key, on KEY_DOWN, is delivered to this task's mailbox.
void s_vRegisterAlarmKeys() {
  U_KEYBOARD_bRegisterKeys(M_ALARM, kAlarmKeys, KEY_DOWN, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
}

// Nothing left to show: the dialog and the keys go.
void s_vListEmptied() {
  // Also zeroes the count, because vGetHighestPriorityAlarm reaches this when it finds every slot
  // empty.
  s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;
  s_u32ActiveAlarmsInList = 0;
  U_VIEW_bUnRegisterLayer(ALARM_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  L_TIMER_Stop(s_pReminderToneTimer);
}

// Shows the most important pending alarm; a newly shown one plays its
// first tone (once per request) and arms its reminder. RES_ALARMLIST held.
void vGetHighestPriorityAlarm() {
  // A lower slot index is more important: the lowest non-null slot is shown. For example, with
  // slots 2 and 5 filled, slot 2 is shown.
  S32 iFirst = 0;
  while (iFirst < NUMBER_OF_SUPPORTED_ALARMS && pAlarmSetMessageList[iFirst] == nullptr) ++iFirst;
  if (iFirst == NUMBER_OF_SUPPORTED_ALARMS) {
    s_vListEmptied();
    return;
  }
  // The same slot is already shown, so nothing is replayed. Re-setting that slot still replays,
  // because s_vHandleSetAlarm removes the earlier request first, and that removal leaves nothing
  // shown.
  if (iFirst == s_CurrentAlarmMessageBeingDisplayed) return;
  s_CurrentAlarmMessageBeingDisplayed = static_cast<ALARM_PRIORITY>(iFirst);
  // The previous alarm's reminder timer must not fire for the new one.
  L_TIMER_Stop(s_pReminderToneTimer);
  ALARM_SET_MESSAGE* pR = pAlarmSetMessageList[iFirst];
  const bool bReminder = s_bHasTone(pR->ReminderToneID, pR->pReminderCustomTone);
  if (s_bHasTone(pR->InitialToneID, pR->pInitialCustomTone)) {
    s_vPlayTone(pR->InitialToneID, pR->pInitialCustomTone);
    if (bReminder) {
      // The timer's own reminders follow its short first tone at once.
      const TICKS first =
          iFirst == TIMER_ALARM
              ? T_TONE_u32CalculateToneLength(pR->ReminderToneID, pR->pReminderCustomTone)
              : T_TONE_u32CalculateToneLength(pR->InitialToneID, pR->pInitialCustomTone) + 1000;
      // A one-shot timer (period 0) that signals SEMA_TIMER_ALARM. s_vHandleReminder rearms it
      // after each reminder. Other alarms wait for their first tone's length plus 1000.
      L_TIMER_Start(s_pReminderToneTimer, first, 0, SEMA_TIMER_ALARM);
    }
    // Marks the first tone as spent. If a more important alarm later leaves and this one is shown
    // again, it gets only reminders, through the branch below.
    pR->InitialToneID = TONE_USE_CUSTOM;
    pR->pInitialCustomTone = nullptr;
  } else if (bReminder) {
    // With no first tone, reminders start after 1000.
    L_TIMER_Start(s_pReminderToneTimer, 1000, 0, SEMA_TIMER_ALARM);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Only indices inside the list pass; requests and clears with any other Priority are dropped or
// ignored.
bool s_bValidKind(S32 s32Priority) { return s32Priority >= 0 && s32Priority < NUMBER_OF_SUPPORTED_ALARMS; }

// Removes slot ePriority. Removing the shown slot leaves none shown; with
// bChoose the shown alarm is chosen anew at once, else the caller chooses
// once its whole change is done, so that no alarm is shown (and its first
// tone spent) for an instant between two removals. RES_ALARMLIST held.
void s_vRemove(S32 s32Priority, bool bChoose) {
  // An empty or unknown slot is ignored, so a clear repeated for the same kind does nothing.
  if (!s_bValidKind(s32Priority) || pAlarmSetMessageList[s32Priority] == nullptr) return;
  // The list owned the request since s_vHandleSetAlarm; it is handed back to the memory pool here.
  H_MEMORY_vDumpMail(&pAlarmSetMessageList[s32Priority]->header.msghdr);
  pAlarmSetMessageList[s32Priority] = nullptr;
  if (s32Priority == s_CurrentAlarmMessageBeingDisplayed) {
    L_TIMER_Stop(s_pReminderToneTimer);
    s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;
  }
  // Kept from wrapping below 0.
  if (s_u32ActiveAlarmsInList > 0) --s_u32ActiveAlarmsInList;
  if (s_u32ActiveAlarmsInList == 0) {
    s_vListEmptied();
  } else if (bChoose) {
    vGetHighestPriorityAlarm();
  }
  // Written after every removal that actually took place, but not when the slot was empty or
  // invalid.
  H_DATABASE_bUpdateEverythingU32(DBID_HACH, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void s_vHandleSetAlarm(ALARM_SET_MESSAGE* pReq) {
  U32 u32State = 0;
  // A request is rejected, and its mail disposed of, when the state cannot be fetched or its
  // Priority is out of range; it is not listed.
  if (!H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) || !s_bValidKind(pReq->Priority)) {
    H_MEMORY_vDumpMail(&pReq->header.msghdr);
    return;
  }
  L_MUTEX_Guard guard(RES_ALARMLIST);
  // During STATE_INLINE_TEST the request is cancelled at once through its own callback, and
  // nothing is listed.
  if (u32State == STATE_INLINE_TEST) {
    if (pReq->pFunctionAlarmCancel != nullptr) pReq->pFunctionAlarmCancel();
    H_MEMORY_vDumpMail(&pReq->header.msghdr);
    return;
  }
  const S32 iSlot = pReq->Priority;
  // One request per slot. The earlier one is cancelled and removed without choosing, so the new
  // one is chosen only once it is in place and plays its first tone. If that removal empties the
  // list, the layer and keys are registered again below.
  if (ALARM_SET_MESSAGE* pEarlier = pAlarmSetMessageList[iSlot]; pEarlier != nullptr) {
    if (pEarlier->pFunctionAlarmCancel != nullptr) pEarlier->pFunctionAlarmCancel();
    s_vRemove(iSlot, false);
  }
  // The kind of request is taken from the command, not from the sender's field.
  pReq->bExtended = pReq->header.Cmd == CMD_ID_SET_EXT_ALARM ? TRUE : FALSE;
  // Plain alarms lose any choice texts and side callbacks, so the key and drawing paths cannot use
  // them.
  if (!pReq->bExtended) {
    pReq->pLeftChoice = nullptr;
    pReq->pRightChoice = nullptr;
    pReq->pFunctionCbLeftKeyAction = nullptr;
    pReq->pFunctionCbRightKeyAction = nullptr;
  }
  // From here the list owns the request until s_vRemove or shutdown disposes of it.
  pAlarmSetMessageList[iSlot] = pReq;
  if (s_u32ActiveAlarmsInList == 0) {
    U_VIEW_bRegisterLayer(vDrawCurrentAlarm, ALARM_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
    s_vRegisterAlarmKeys();
  }
  ++s_u32ActiveAlarmsInList;
  // Chooses the shown alarm after the count is updated, so an empty list is never assumed.
  vGetHighestPriorityAlarm();
}

// --- count-down timer: helpers, s_timerLock held ----------------------------------------------

void s_vSplitTime() {
  // Example: 3725 s gives 1 h, 2 min and 5 s.
  s_u32TimerValueHours = s_u32TimerValue / 3600;
  s_u32TimerValueMinutes = s_u32TimerValue / 60 % 60;
  s_u32TimerValueSeconds = s_u32TimerValue % 60;
}

void s_vJoinTime() {
  s_u32TimerValue = s_u32TimerValueHours * 3600 + s_u32TimerValueMinutes * 60 + s_u32TimerValueSeconds;
}

// Null for the two action rows.
U32* s_pu32Row(TIMER_ITEM eItem) {
  switch (eItem) {
    case ITEM_HOURS:
      return &s_u32TimerValueHours;
    case ITEM_MINUTES:
      return &s_u32TimerValueMinutes;
    case ITEM_SECONDS:
      return &s_u32TimerValueSeconds;
    default:
      return nullptr;
  }
}

// One step of the highlighted value row; false at its limit.
bool s_bStep(bool bUp) {
  // Action rows never step. A step up stops at 23, 59 or 59 and a step down stops at 0; false then
  // gives the caller a bad click, for example EAST on minutes that already read 59.
  U32* pu32 = s_pu32Row(s_u8TimerHighlightItem);
  if (pu32 == nullptr) return false;
  if (bUp ? *pu32 >= kTimerLimits[s_u8TimerHighlightItem] : *pu32 == 0) return false;
  *pu32 = bUp ? *pu32 + 1 : *pu32 - 1;
  s_vJoinTime();
  return true;
}

// Remaining count-down in seconds.
void s_vWriteRemaining(S32 s32Seconds) {
  H_DATABASE_bUpdateEverythingS32(DBID_ITAW, s32Seconds, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
}

// The set value. Startup reads it back from DBID_STAW into s_u32TimerValue.
void s_vWriteSetTime() {
  H_DATABASE_bUpdateEverythingU32(DBID_STAW, s_u32TimerValue, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
}

// Start and Stop share the menu id MENU_ALARM_TIMER_START under Alarms; only one of them is
// registered at a time, and Stop runs the clear.
void s_vMenuItem(bool bCounting) {
  if (bCounting) {
    U_MENU_bUnregisterMainMenuItem(Start_Timer, Alarms);
    U_MENU_bRegisterMainActionMenu(Stop_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vClearTimer, FALSE,
                                   M_BASIC);
  } else {
    U_MENU_bUnregisterMainMenuItem(Stop_Timer, Alarms);
    U_MENU_bRegisterMainActionMenu(Start_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vStartTimer, FALSE,
                                   M_BASIC);
  }
}

// The mailbox registered under DBID_TALR, which startup sets to this task's own M_ALARM; 0 when
// the fetch fails or the value is not valid.
MBOX s_AlarmMailbox() {
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(DBID_TALR, &u32, &bValid, nullptr) && bValid ? static_cast<MBOX>(u32) : 0;
}

// The timer alarm enters the alarm list only by mail. This keeps RES_ALARMLIST from being taken
// while s_timerLock is held, whichever thread runs this.
void s_vMailTimerAlarm(bool bSet) {
  const MBOX mbox = s_AlarmMailbox();
  if (mbox == 0) return;
  if (bSet) {
    // The zeroed request has no message text and no callbacks, so vDrawCurrentAlarm draws nothing
    // for it; the expiry layer draws the dialog instead.
    auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
    p->header.Cmd = CMD_ID_SET_ALARM;
    p->Priority = TIMER_ALARM;
    p->InitialToneID = TONE_ALARM_ALERT;
    p->ReminderToneID = TONE_ALARM_ALERT;
    // A send that is refused frees the request here; one that is taken belongs to the receiver.
    if (L_MBOX_Send(mbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
  } else {
    auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
    p->header.Cmd = CMD_ID_CLEAR_ALARM;
    p->Priority = TIMER_ALARM;
    if (L_MBOX_Send(mbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
  }
}

void s_vCloseExpiryLayerAndKeys() {
  U_VIEW_bUnRegisterLayer(ALARM_TIMER_WARNING_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
}

void s_vCloseSetup() {
  s_bTimerDisplayed = false;
  s_bExitWarning = false;
  U_VIEW_bUnRegisterLayer(ALARM_TIMER_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
}

// A zero value is refused with a bad click and changes nothing. Otherwise the end time is fixed
// from now; 86399 * 1000 still fits in U32.
void s_vStartTimerLocked() {
  if (s_u32TimerValue == 0) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  s_u32StartTimer = s_u32Now();
  s_u32ExceedTimer = s_u32StartTimer + s_u32TimerValue * 1000;
  // The menu now offers Stop.
  s_vMenuItem(true);
  s_bTimerLaunched = true;
}

// The remaining time shows the full value again. The expiry dialog closes, and a pending timer
// alarm is cleared by mail.
void s_vClearTimerLocked() {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  s_vWriteRemaining(static_cast<S32>(s_u32TimerValue));
  s_vCloseExpiryLayerAndKeys();
  s_vMenuItem(false);
  if (s_bTimerToConfirm) s_vMailTimerAlarm(false);
  s_bTimerToConfirm = false;
  s_bTimerLaunched = false;
}

// The expiry dialog's keys.
void s_vExpiryKey(const MSG_KEY_CHANGE* pKey) {
  // EAST ("Repeat") closes the dialog, clears the alarm and restarts with the same value. WEST
  // ("Clear") ends the count-down. A pad release and EXIT are ignored without a click; other keys
  // give a bad click.
  if (pKey->key == KEY_CURSOR) {
    switch (pKey->cursor) {
      case CURSOR_EAST:  // "Repeat"
        s_vCloseExpiryLayerAndKeys();
        s_vMailTimerAlarm(false);
        s_vStartTimerLocked();
        s_bTimerToConfirm = false;
        return;
      case CURSOR_WEST:  // "Clear"
        s_vClearTimerLocked();
        return;
      case CURSOR_UP:
        return;
      default:
        L_SEMA_Signal(SEMA_KEYCLICK_BAD);
        return;
    }
  }
  if (pKey->key != KEY_EXIT) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

// Pad presses and EXIT drive the setup dialog. Each press ends in one click, good or bad, except
// the Save-and-start path, which clicks by itself.
void s_vSetupKey(const MSG_KEY_CHANGE* pKey) {
  bool bGood = false;
  if (pKey->key == KEY_CURSOR) {
    // Pad released: the held-key repeat in T_ALARM_vDrawTimer stops, and no click is given.
    if (pKey->cursor == CURSOR_UP) {
      s_cpCursorPosition = CURSOR_ILLEGAL;
      s_bCursorPressed = false;
      return;
    }
    const CURSOR_POSITION eDir = pKey->cursor;
    // Only the four main directions are kept for the repeat; diagonals are stored as
    // CURSOR_ILLEGAL and do nothing below.
    s_cpCursorPosition =
        eDir == CURSOR_NORTH || eDir == CURSOR_EAST || eDir == CURSOR_SOUTH || eDir == CURSOR_WEST
            ? eDir
            : CURSOR_ILLEGAL;
    s_bCursorPressed = true;
    const bool bValueRow = s_u8TimerHighlightItem <= ITEM_SECONDS;
    // While the save question is up, "Yes" saves and closes and "No" restores the old value and
    // closes. Other directions, and EXIT, give a bad click.
    if (s_bExitWarning) {
      if (eDir == CURSOR_EAST) {  // "Yes"
        s_vCloseSetup();
        s_vWriteRemaining(static_cast<S32>(s_u32TimerValue));
        s_vWriteSetTime();
        bGood = true;
      } else if (eDir == CURSOR_WEST) {  // "No"
        // Value and rows are restored together, so the split stays consistent with the total.
        s_u32TimerValue = s_u32TimerValueOld;
        s_vSplitTime();
        s_vCloseSetup();
        bGood = true;
      }
    } else if (eDir == CURSOR_NORTH) {
      // The highlight stops at the top and bottom rows; pressing past them gives a bad click.
      if (s_u8TimerHighlightItem != ITEM_HOURS) {
        s_u8TimerHighlightItem = static_cast<TIMER_ITEM>(s_u8TimerHighlightItem - 1);
        bGood = true;
      }
    } else if (eDir == CURSOR_SOUTH) {
      if (s_u8TimerHighlightItem != ITEM_SAVE_AND_CLOSE) {
        s_u8TimerHighlightItem = static_cast<TIMER_ITEM>(s_u8TimerHighlightItem + 1);
        bGood = true;
      }
    } else if (eDir == CURSOR_EAST || eDir == CURSOR_WEST) {
      if (bValueRow) {
        bGood = s_bStep(eDir == CURSOR_EAST);
      } else if (eDir == CURSOR_EAST && s_u8TimerHighlightItem == ITEM_SAVE_AND_START) {
        // With a zero value nothing happens, and bGood stays false, giving a bad click.
        if (s_u32TimerValue != 0) {
          s_vCloseSetup();
          s_vStartTimerLocked();  // gives its own click
          s_vWriteSetTime();
          return;
        }
      } else if (eDir == CURSOR_EAST) {  // ITEM_SAVE_AND_CLOSE
        // Save and close: the remaining time and the set value both become the edited value.
        s_vCloseSetup();
        s_vWriteRemaining(static_cast<S32>(s_u32TimerValue));
        s_vWriteSetTime();
        bGood = true;
      }
    }
  } else if (pKey->key == KEY_EXIT && !s_bExitWarning) {
    // EXIT closes at once when the value is unchanged; otherwise it raises the save question.
    bGood = true;
    if (s_u32TimerValue != s_u32TimerValueOld) {
      s_bExitWarning = true;
    } else {
      s_vCloseSetup();
    }
  }
  L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
}

// The expiry dialog takes precedence over setup. With neither open, the key is dropped silently.
// The redraw is signalled after the lock is released.
void s_vTimerKey(const MSG_KEY_CHANGE* pKey) {
  {
    std::lock_guard<std::mutex> lock(s_timerLock);
    if (s_bTimerToConfirm) {
      s_vExpiryKey(pKey);
    } else if (s_bTimerDisplayed) {
      s_vSetupKey(pKey);
    }
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

bool s_bTimerDialogOpen() {
  std::lock_guard<std::mutex> lock(s_timerLock);
  return s_bTimerDisplayed || s_bTimerToConfirm;
}

// Keys go to the timer when the timer alarm is shown, or when nothing is shown and a timer dialog
// is open.
void s_vHandleKey(const MSG_KEY_CHANGE* pKey) {
  // The shown slot is read under RES_ALARMLIST, and that lock is released before s_timerLock is
  // taken, because the two are never held together.
  ALARM_PRIORITY eShown;
  {
    L_MUTEX_Guard guard(RES_ALARMLIST);
    eShown = s_CurrentAlarmMessageBeingDisplayed;
  }
  if (eShown == TIMER_ALARM || (eShown == NO_ALARM_SHOWN && s_bTimerDialogOpen())) {
    s_vTimerKey(pKey);
    return;
  }
  // Taken again and the shown slot read again, since the earlier snapshot was made without this
  // lock still held.
  L_MUTEX_Guard guard(RES_ALARMLIST);
  const S32 iShown = s_CurrentAlarmMessageBeingDisplayed;
  ALARM_SET_MESSAGE* pR = s_bValidKind(iShown) ? pAlarmSetMessageList[iShown] : nullptr;
  // Nothing shown: a good click and nothing else.
  if (pR == nullptr) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    return;
  }
  // An extended alarm answers only EAST and WEST; any other key gives a bad click and leaves it
  // up.
  const bool bSide = pKey->key == KEY_CURSOR && (pKey->cursor == CURSOR_EAST || pKey->cursor == CURSOR_WEST);
  if (pR->bExtended && !bSide) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  // WEST runs the left callback and EAST the right one. The alarm is removed even when that side
  // has no callback.
  if (pR->bExtended) {
    ALARM_CALLBACK* pfn =
        pKey->cursor == CURSOR_WEST ? pR->pFunctionCbLeftKeyAction : pR->pFunctionCbRightKeyAction;
    if (pfn != nullptr) pfn();
  } else if (pR->pFunctionAlarmCancel != nullptr) {
    // A plain alarm is acknowledged by any of its keys, and its cancel callback runs.
    pR->pFunctionAlarmCancel();
  }
  // Removed with bChoose set, so the next most important alarm comes up at once.
  s_vRemove(s_CurrentAlarmMessageBeingDisplayed, true);
}

// Runs when the reminder timer fires. With nothing shown or no reminder tone it returns and leaves
// the timer stopped.
void s_vHandleReminder() {
  L_MUTEX_Guard guard(RES_ALARMLIST);
  const S32 iShown = s_CurrentAlarmMessageBeingDisplayed;
  ALARM_SET_MESSAGE* pR = s_bValidKind(iShown) ? pAlarmSetMessageList[iShown] : nullptr;
  if (pR == nullptr || !s_bHasTone(pR->ReminderToneID, pR->pReminderCustomTone)) return;
  // A display in standby is woken before the tone plays.
  BOOLEAN bStandby = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_CSBM, &bStandby, nullptr, nullptr) && bStandby)
    T_DISPLAY_vStandbyMode(FALSE);
  s_vPlayTone(pR->ReminderToneID, pR->pReminderCustomTone);
  // Rearmed for the tone's own length, so reminders follow one another until the alarm goes.
  L_TIMER_Start(s_pReminderToneTimer,
                T_TONE_u32CalculateToneLength(pR->ReminderToneID, pR->pReminderCustomTone), 0,
                SEMA_TIMER_ALARM);
}

// Removes every slot without choosing in between; the removal that empties the list closes the
// dialog. Startup sets this event pending, so the first wait clears the list.
void s_vClearAll() {
  {
    L_MUTEX_Guard guard(RES_ALARMLIST);
    for (S32 i = 0; i < NUMBER_OF_SUPPORTED_ALARMS; ++i) s_vRemove(i, false);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Requests are disposed of without their cancel callbacks, and no layer or keys are unregistered.
void s_vShutdown() {
  L_MUTEX_Guard guard(RES_ALARMLIST);
  for (ALARM_SET_MESSAGE*& pSlot : pAlarmSetMessageList) {
    if (pSlot == nullptr) continue;
    H_MEMORY_vDumpMail(&pSlot->header.msghdr);
    pSlot = nullptr;
  }
  s_u32ActiveAlarmsInList = 0;
  // The layer stays registered: it must find nothing to draw.
  s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;
  L_TIMER_Stop(s_pReminderToneTimer);
  s_bRunning = false;
}

// Writes 0 to DBID_STAW and reads it back. The rest of the reset runs only when the read gives 0,
// and u32Stored starting at 1 also stops it if the fetch leaves the value untouched.
void s_vResetTimer() {
  std::lock_guard<std::mutex> lock(s_timerLock);
  H_DATABASE_bUpdateEverythingU32(DBID_STAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  U32 u32Stored = 1;
  H_DATABASE_bFetchU32(DBID_STAW, &u32Stored, nullptr, nullptr);
  if (u32Stored != 0) return;
  s_vWriteRemaining(static_cast<S32>(s_u32TimerValue));
  s_vCloseExpiryLayerAndKeys();
  s_vMenuItem(false);
  if (s_bTimerToConfirm) s_vMailTimerAlarm(false);
  s_bTimerToConfirm = false;
  s_bTimerLaunched = false;
  s_u32TimerValue = 0;
  s_u32TimerValueHours = s_u32TimerValueMinutes = s_u32TimerValueSeconds = 0;
  s_u32TimerValueOld = 0;
  s_u32StartTimer = s_u32ExceedTimer = 0;
}

// Resets the count-down, then writes fixed defaults to a set of database entries.
void s_vResetDefaults() {
  s_vResetTimer();
  for (FOURCHARID id : {DBID_SDA1, DBID_SDA2}) {
    H_DATABASE_bUpdateEverythingFloat(id, 0.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  }
  H_DATABASE_bUpdateEverythingFloat(DBID_SATP, -41.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_SWTP, 0.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_SAI1, 0.0f, P_NORMAL, D_PERCENT, nullptr, DB_NEVER_STALE);
  for (FOURCHARID id :
       {DBID_SAI2, DBID_SAI4, DBID_SAI5, DBID_SAI6, DBID_SAI7, DBID_SAI8, DBID_SAI9, DBID_SAIA, DBID_SAIC}) {
    H_DATABASE_bUpdateEverythingU32(id, 0, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  }
}

// Every message is disposed of at the end, except a set request taken while running:
// s_vHandleSetAlarm either lists it or disposes of it itself.
void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SET_ALARM:
    case CMD_ID_SET_EXT_ALARM:
      // A listed request stays the list's; the others are disposed of there.
      if (s_bRunning) {
        s_vHandleSetAlarm(reinterpret_cast<ALARM_SET_MESSAGE*>(pMsg));
        return;
      }
      break;
    case CMD_ID_CLEAR_ALARM:
      if (s_bRunning) {
        L_MUTEX_Guard guard(RES_ALARMLIST);
        s_vRemove(reinterpret_cast<const ALARM_CLEAR_MESSAGE*>(pMsg)->Priority, true);
      }
      break;
    case CMD_ID_KEY_CHANGE:
      if (s_bRunning) s_vHandleKey(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      s_vResetDefaults();
      break;
    case CMD_ID_SHUTDOWN:
      s_vShutdown();
      break;
    default:
      break;
  }
  H_MEMORY_vDumpMail(&pMsg->msghdr);
}

// A wide language uses the wide font for every text, whichever narrow font was asked for.
const FONT_DEF* s_pFont(const FONT_DEF* pNarrow) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : pNarrow;
}

// A language index out of range falls back to the table's first entry.
const char* s_zText(LANGUAGE_TEXT pTable) {
  const U32 nLang = nCurrentLanguage();
  return pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
}

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

void s_vLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0};
  const POINT b{x1, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Slot), &a, &b);
}

void s_vText(BITMAP* pBitmap, const char* zText, S32 x, S32 y, U32 u32Slot, const FONT_DEF* pFont) {
  POINT anchor{x, y};
  G_TRUETYPE_M_vPut(pBitmap, zText, &anchor, s_color(u32Slot), pFont);
}

void s_vIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  const POINT anchor{x, y};
  G_ICON_vPut(pBitmap, pIcon, &anchor);
}

}  // namespace

// --- the task ----------------------------------------------------------------------------------

void T_ALARM_vMain(void) {
  // Logs the task's kernel thread id.
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_ALARM_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // A TRUE result from registering M_ALARM under DBID_TALR is treated as another task holding that
  // entry, and ends in a fatal reset.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Alarm Task Maibox");
  }
  H_DATABASE_bUpdateEverythingU32(DBID_HACH, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U32 u32Tone = 0;
  // Waits until the tone task's mailbox is published, sleeping 1000 µs between tries with the task
  // deactivated.
  while (!H_DATABASE_bFetchU32(DBID_TTON, &u32Tone, nullptr, nullptr)) {
    L_TASK_Deactivate();
    L_CLOCK_vSleepMicros(1000);
    L_TASK_Activate();
  }
  s_ToneMailbox = static_cast<MBOX>(u32Tone);
  U_MENU_bRegisterMainActionMenu(Timer_Setup, Alarms, MENU_ALARM_TIMER_SETUP, T_ALARM_vInitTimer, FALSE,
                                 M_BASIC);
  U_MENU_bRegisterMainActionMenu(Start_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vStartTimer, FALSE,
                                 M_BASIC);
  // A failed allocation is fatal, since every alarm's reminder uses this timer.
  s_pReminderToneTimer = L_TIMER_Allocate();
  if (s_pReminderToneTimer == nullptr) s_vFatal(__LINE__, "Unable to allocate an Alarm Timer");
  L_SEMA_SetPending(SEMA_CLEAR_ALARMS);
  {
    std::lock_guard<std::mutex> lock(s_timerLock);
    U32 u32Set = 0;
    H_DATABASE_bFetchU32(DBID_STAW, &u32Set, nullptr, nullptr);
    // A stored value past the longest count-down is held to it.
    s_u32TimerValue = u32Set < 86400 ? u32Set : 86399;
    s_vSplitTime();
  }

  // The list is ended by 0.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_ALARM, SEMA_TIMER_ALARM, SEMA_CLEAR_ALARMS, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(aWaitList)) {
      case SEMA_MBOX_ALARM: {
        MSGHEADER* pHeader;
        // Every mail queued is handled on each wake-up, not just one.
        while ((pHeader = L_MBOX_Receive(M_ALARM)) != nullptr) {
          s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pHeader));
        }
        break;
      }
      case SEMA_TIMER_ALARM:
        if (s_bRunning) s_vHandleReminder();
        break;
      case SEMA_CLEAR_ALARMS:
        s_vClearAll();
        break;
      default:
        // Any event outside the wait list is fatal.
        s_vFatal(__LINE__, "Invalid event");
    }
  }
}

// Runs on the view task under RES_ALARMLIST. An alarm without message text draws nothing, the
// timer alarm included.
void vDrawCurrentAlarm(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  L_MUTEX_Guard guard(RES_ALARMLIST);
  const S32 iShown = s_CurrentAlarmMessageBeingDisplayed;
  const ALARM_SET_MESSAGE* pR = s_bValidKind(iShown) ? pAlarmSetMessageList[iShown] : nullptr;
  if (pR == nullptr || pR->pMessageString == nullptr) return;
  if (pR->bExtended) {
    // Each side's choice is drawn as active only where that side has a callback.
    U_DIALOG_vDrawDialogWithConfirm(
        pBitmap, s_zText(Confirm_Colon), pR->pMessageString,
        const_cast<FONT_DEF*>(s_pFont(myriad_pro_size17_font_def_ptr)), pR->pLeftChoice, pR->pRightChoice,
        JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, pR->pFunctionCbLeftKeyAction != nullptr ? TRUE : FALSE,
        pR->pFunctionCbRightKeyAction != nullptr ? TRUE : FALSE, FALSE, 0);
  } else {
    U_DIALOG_vDrawDialogAlarm(pBitmap, const_cast<char*>(pR->pMessageString));
  }
}

// --- count-down timer ----------------------------------------------------------------------------

void T_ALARM_vInitTimer(void) {
  // Opens the setup dialog with hours highlighted and remembers the value for the exit check. The
  // layer and keys are registered after the lock is released.
  U_MENU_vClearMenus();
  {
    std::lock_guard<std::mutex> lock(s_timerLock);
    s_u8TimerHighlightItem = ITEM_HOURS;
    s_bTimerDisplayed = true;
    s_bExitWarning = false;
    s_u32TimerValueOld = s_u32TimerValue;
  }
  U_VIEW_bRegisterLayer(T_ALARM_vDrawTimer, ALARM_TIMER_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  U_KEYBOARD_bRegisterKeys(M_ALARM, kTimerOtherKeys, KEY_DOWN, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
  U_KEYBOARD_bRegisterKeys(M_ALARM, KEY_CURSOR, KEY_CHANGE, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
}

void T_ALARM_vStartTimer(void) {
  std::lock_guard<std::mutex> lock(s_timerLock);
  s_vStartTimerLocked();
}

void T_ALARM_vClearTimer(void) {
  std::lock_guard<std::mutex> lock(s_timerLock);
  s_vClearTimerLocked();
}

// Each call either updates the remaining time, detects expiry, or counts the unanswered expiry
// dialog towards its self-close.
void T_ALARM_vCheckTimer(void) {
  std::lock_guard<std::mutex> lock(s_timerLock);
  const U32 u32Now = s_u32Now();
  // Example of the wrap-safe check: a 90 s count-down started at 4294967000 ms gives an elapsed
  // 296 + now after the wrap, so it expires at now = 89705, where elapsed is 90001.
  if (s_bTimerLaunched) {
    // A wrap-safe difference: a count-down started shortly before the
    // millisecond counter wraps still runs out on time.
    if (u32Now - s_u32StartTimer > s_u32TimerValue * 1000) {
      // Expiry opens the warning layer and registers the alarm keys, then mails the timer alarm so
      // that its tones play.
      s_bTimerLaunched = false;
      ConfirmTimer = 0;
      U_VIEW_bRegisterLayer(T_ALARM_vDrawTimerWarning, ALARM_TIMER_WARNING_LAYER, USED_BY_ALL, 0, 0, TRUE,
                            nullptr, nullptr, nullptr);
      s_vRegisterAlarmKeys();
      s_bTimerToConfirm = true;
      s_vMailTimerAlarm(true);
    } else {
      // Truncated seconds: for example, 90 s with 1500 ms gone gives 88500 / 1000 = 88.
      s_vWriteRemaining(static_cast<S32>((s_u32ExceedTimer - u32Now) / 1000));
    }
  } else if (s_bTimerToConfirm) {
    // Counts 30 calls; the 31st after expiry closes the dialog.
    if (ConfirmTimer <= 29) {
      ++ConfirmTimer;
    } else {
      // Nobody answered: the dialog goes by itself.
      s_vWriteRemaining(static_cast<S32>(s_u32TimerValue));
      // The timer alarm is cleared here as well, so its reminders stop with the dialog.
      s_vCloseExpiryLayerAndKeys();
      s_vMenuItem(false);
      s_vMailTimerAlarm(false);
      s_bTimerToConfirm = false;
      s_bTimerLaunched = false;
      ConfirmTimer = 0;
    }
  }
}

// Draws the setup dialog on the view task under s_timerLock. It also applies the held-key steps,
// so the value can change during a redraw.
void T_ALARM_vDrawTimer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  std::lock_guard<std::mutex> lock(s_timerLock);
  // Held-key repeat: the press gave the first step, the redraws while the
  // pad stays held give more, faster the longer it is held.
  if (s_bCursorPressed && (s_cpCursorPosition == CURSOR_EAST || s_cpCursorPosition == CURSOR_WEST) &&
      s_u8TimerHighlightItem <= ITEM_SECONDS) {
    // No steps for the first three redraws. From the fourth on, each redraw gives u8steps / 5 + 1
    // steps: 1 at 4, 2 from 5 to 9, 3 at 10. The U8 counter wraps after 255, which starts the ramp
    // again.
    ++u8steps;
    if (u8steps > 3) {
      // s_bStep stops at the row's limits, so extra steps there do nothing.
      for (U32 i = 0; i < static_cast<U32>(u8steps / 5 + 1); ++i) s_bStep(s_cpCursorPosition == CURSOR_EAST);
    }
  } else {
    u8steps = 0;
  }

  T_MENU_vDrawMaskBackground(pBitmap);
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  // The dialog's left edge is midway between the info origin and 390.
  const S32 x0 = X + (390 - X) / 2;
  const POINT frame{x0, 170};
  G_BOX_vDraw(pBitmap, s_color(32), &frame, 410, 310);
  const POINT fill{x0 + 1, 171};
  G_BOX_vDrawFilled(pBitmap, s_color(237), &fill, 408, 308);
  const POINT bar{x0 + 1, 440};
  G_BOX_vDrawFilled(pBitmap, s_color(238), &bar, 408, 38);
  s_vLine(pBitmap, 236, x0 + 1, 440, x0 + 1, 478);
  s_vLine(pBitmap, 236, x0 + 1, 478, x0 + 408, 478);
  s_vLine(pBitmap, 239, x0 + 408, 478, x0 + 408, 440);
  s_vLine(pBitmap, 239, x0 + 2, 441, x0 + 407, 441);
  s_vLine(pBitmap, 32, x0 + 1, 440, x0 + 408, 440);
  s_vLine(pBitmap, 236, x0 + 1, 439, x0 + 408, 439);
  s_vLine(pBitmap, 239, x0 + 1, 171, x0 + 408, 171);

  const FONT_DEF* pBold = s_pFont(myriad_pro_bold_size17_font_def_ptr);
  const FONT_DEF* pRegular = s_pFont(myriad_pro_size17_font_def_ptr);
  const S32 h = static_cast<S32>(G_STRING_u32GetHeight(pBold));
  s_vText(pBitmap, s_zText(Timer_Setup), x0 + 11, 452, 35, pBold);

  // Rows are 54 pixels apart, with hours at the top; each label sits so that its top is at yBottom
  // + 55 - h.
  constexpr S32 kRowBottom[ITEM_NUM_OF_ITEMS] = {386, 332, 278, 224, 170};
  const LANGUAGE_TEXT apLabels[ITEM_NUM_OF_ITEMS] = {Timer_Hours, Timer_Minutes, Timer_Seconds, Timer_Start,
                                                     Save_Item};
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() == TRUE;
  for (S32 i = 0; i < ITEM_NUM_OF_ITEMS; ++i) {
    const S32 yBottom = kRowBottom[i];
    s_vText(pBitmap, s_zText(apLabels[i]), x0 + 11, yBottom + 54 + 1 - h, 35, pRegular);
    if (i < ITEM_SAVE_AND_START) {
      s_vLine(pBitmap, 236, x0 + 11, yBottom, x0 + 399, yBottom);
    } else if (i == ITEM_SAVE_AND_START) {
      s_vLine(pBitmap, 236, x0 + 10, yBottom, x0 + 398, yBottom);
    }
    // Only the three value rows draw a number.
    if (i > ITEM_SECONDS) continue;
    const U32 u32Value = *s_pu32Row(static_cast<TIMER_ITEM>(i));
    char acNarrow[12];
    std::snprintf(acNarrow, sizeof acNarrow, "%u", static_cast<unsigned>(u32Value));
    char acText[32];
    const char* zValue = acNarrow;
    if (bWide) {
      // The limit 15 allows at most 7 wide characters, more than the two digits a row can hold.
      U_WSTRING_vAscii2Unicode(acText, acNarrow, sizeof acText / 2 - 1, TRUE);
      zValue = acText;
    }
    const S32 w = static_cast<S32>(G_TRUETYPE_M_u32GetWidth(zValue, pBold));
    // The highlighted value is centred between arrows. The right arrow shows only below the row's
    // limit and the left only above 0, the same bounds as s_bStep.
    if (i == s_u8TimerHighlightItem) {
      const S32 xText = x0 + 399 - (w + 390) / 2;
      s_vText(pBitmap, zValue, xText, yBottom + 10, 35, pBold);
      if (u32Value < kTimerLimits[i])
        s_vIcon(pBitmap, &CV_Tarsel_Selection_Arrow_Right, xText + w + 5, yBottom + 3);
      if (u32Value > 0) {
        const S32 wIcon = static_cast<S32>(G_ICON_u32GetWidth(&CV_Tarsel_Selection_Arrow_Left));
        s_vIcon(pBitmap, &CV_Tarsel_Selection_Arrow_Left, x0 - 5 - wIcon + (410 - w) / 2, yBottom + 3);
      }
    } else {
      // Values that are not highlighted are right-aligned at x0 + 399.
      s_vText(pBitmap, zValue, x0 + 399 - w, yBottom + 8, 241, pBold);
    }
  }
  // An action arrow marks the highlighted action row.
  if (s_u8TimerHighlightItem == ITEM_SAVE_AND_START || s_u8TimerHighlightItem == ITEM_SAVE_AND_CLOSE) {
    const S32 wIcon = static_cast<S32>(G_ICON_u32GetWidth(&CV_Tarsel_Action_Arrow));
    s_vIcon(pBitmap, &CV_Tarsel_Action_Arrow, x0 + 408 - wIcon,
            s_u8TimerHighlightItem == ITEM_SAVE_AND_START ? 228 : 174);
  }
  // Three outlines, each one pixel inside the last, frame the highlighted row.
  if (s_u8TimerHighlightItem < ITEM_NUM_OF_ITEMS) {
    const S32 yBottom = kRowBottom[s_u8TimerHighlightItem];
    for (S32 k = 0; k < 3; ++k) {
      const POINT outline{x0 + 1 + k, yBottom + k};
      G_BOX_vDraw(pBitmap, s_color(241), &outline, static_cast<U32>(408 - 2 * k),
                  static_cast<U32>(54 - 2 * k));
    }
  }
  // The save question is drawn last, over the setup dialog.
  if (s_bExitWarning) {
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_zText(Confirm_Colon), s_zText(Save_Changes),
                                    const_cast<FONT_DEF*>(pRegular), s_zText(No), s_zText(Yes),
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  }
}

// Drawn while the expiry dialog is open; WEST is "Clear" and EAST is "Repeat", as in s_vExpiryKey.
void T_ALARM_vDrawTimerWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_zText(Confirm_Colon), s_zText(Timer_Alarm),
                                  const_cast<FONT_DEF*>(s_pFont(myriad_pro_size17_font_def_ptr)),
                                  s_zText(Clear_Choice), s_zText(Repeat_Choice), JUSTIFICATION_CENTER,
                                  JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
}

// A null pointer returns to the free-running timer.
void T_ALARM_vSetClockSource(U32 (*pfnMillis)(void)) { s_pfnClock.store(pfnMillis); }

// The two locks are taken one after the other, never together, so the timer fields and the
// alarm-list fields may come from different moments.
T_ALARM_STATE T_ALARM_State(void) {
  T_ALARM_STATE s{};
  {
    std::lock_guard<std::mutex> lock(s_timerLock);
    s.u32TimerValue = s_u32TimerValue;
    s.u32Hours = s_u32TimerValueHours;
    s.u32Minutes = s_u32TimerValueMinutes;
    s.u32Seconds = s_u32TimerValueSeconds;
    s.bLaunched = s_bTimerLaunched ? TRUE : FALSE;
    s.bSetupOpen = s_bTimerDisplayed ? TRUE : FALSE;
    s.bExpiryOpen = s_bTimerToConfirm ? TRUE : FALSE;
    s.bExitWarning = s_bExitWarning ? TRUE : FALSE;
    s.u32HighlightItem = s_u8TimerHighlightItem;
  }
  L_MUTEX_Guard guard(RES_ALARMLIST);
  s.eShown = s_CurrentAlarmMessageBeingDisplayed;
  s.u32ActiveAlarms = s_u32ActiveAlarmsInList;
  return s;
}
