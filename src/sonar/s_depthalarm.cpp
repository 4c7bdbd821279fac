// Depth alarms.
#include "sonar/s_depthalarm.h"

#include <atomic>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/u_convert.h"
#include "instruments/t_alarm.h"
#include "instruments/t_tone.h"
#include "kernel/l_mbox.h"
#include "lang/lang.h"

namespace {

constexpr TICKS kHoldMs = 5000;

// The alarm task's cancel callback writes the state from its thread while
// the processing task checks it: one atomic word.
std::atomic<DEPTH_ALARM_STATE> s_bAlarmActive{DEPTH_ALARM_CLEARED};
TICKS TimeLastTriggered = 0;  // processing task only

std::atomic<U32 (*)(void)> s_pfnClock{nullptr};

// The alarm task holds a custom burst by reference while it plays.
TONE_BURST g_tDepthAlarmTone = {1, 2, {{{3500, 2500, 1500}, 400, 50}}, 0};
TONE_BURST g_tDepthAlarmReminderTone = {1, 1, {{{3500, 2500, 1500}, 400, 1500}}, 0};

TICKS s_Now() {
  U32 (*pfn)(void) = s_pfnClock.load();
  return pfn != nullptr ? pfn() : H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
}

void vAlarmCancelledCallback() { s_bAlarmActive.store(DEPTH_ALARM_MANUALLY_CANCELLED); }

// Mails the raise (with the text of pAlarmMsg, or "Depth Alarm" when null)
// or the clear of the local depth alarm.
void vPostDepthAlarmMessage(DEPTH_ALARM_STATE AlarmState,
                            const char* const (*pAlarmMsg)[NUMBER_OF_LANGUAGES]) {
  U32 u32Mailbox = 0;
  if (!H_DATABASE_bFetchU32(DBID_TALR, &u32Mailbox, nullptr, nullptr)) return;
  const ALARM_PRIORITY ePriority = DEPTH_ALARM;
  if (AlarmState == DEPTH_ALARM_ACTIVE) {
    auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
    p->header.Cmd = CMD_ID_SET_ALARM;
    p->Priority = ePriority;
    const LANGUAGE_TEXT pTable = pAlarmMsg != nullptr ? *pAlarmMsg : Depth_Alarm;
    const unsigned nLang = nCurrentLanguage();
    p->pMessageString = pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
    p->InitialToneID = TONE_USE_CUSTOM;
    p->pInitialCustomTone = &g_tDepthAlarmTone;
    p->ReminderToneID = TONE_USE_CUSTOM;
    p->pReminderCustomTone = &g_tDepthAlarmReminderTone;
    p->pFunctionAlarmCancel = vAlarmCancelledCallback;
    if (L_MBOX_Send(static_cast<MBOX>(u32Mailbox), &p->header.msghdr, NORMAL_PRIORITY, 0) != 0)
      H_MEMORY_vFree(p);
  } else {
    auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
    p->header.Cmd = CMD_ID_CLEAR_ALARM;
    p->Priority = ePriority;
    if (L_MBOX_Send(static_cast<MBOX>(u32Mailbox), &p->header.msghdr, NORMAL_PRIORITY, 0) != 0)
      H_MEMORY_vFree(p);
  }
}

}  // namespace

void S_DEPTHALARM_vInitDepthAlarms() {}

void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, float fCurrentDepth,
                                                       float fAlarmSetPoint) {
  // Only the unit's own sonar supplies depths.
  if (eDepthSource != DEPTH_SOURCE_LOCAL_DEPTH) return;
  std::atomic<DEPTH_ALARM_STATE>& state = s_bAlarmActive;
  const TICKS now = s_Now();
  if (fAlarmSetPoint == 0.0f) {
    if (state.load() == DEPTH_ALARM_ACTIVE) {
      state.store(DEPTH_ALARM_CLEARED);
      vPostDepthAlarmMessage(DEPTH_ALARM_CLEARED, nullptr);
    }
    return;
  }
  if (fCurrentDepth <= fAlarmSetPoint) {
    TimeLastTriggered = now;
    // Only an armed alarm is raised; the user's cancel holds while shallow.
    DEPTH_ALARM_STATE eArmed = DEPTH_ALARM_CLEARED;
    if (state.compare_exchange_strong(eArmed, DEPTH_ALARM_ACTIVE)) {
      vPostDepthAlarmMessage(DEPTH_ALARM_ACTIVE, nullptr);
    }
    return;
  }
  // Deeper than the set point: a cancelled alarm is armed again.
  DEPTH_ALARM_STATE eCancelled = DEPTH_ALARM_MANUALLY_CANCELLED;
  if (state.compare_exchange_strong(eCancelled, DEPTH_ALARM_CLEARED)) return;
  const double dHysteresis = dConvertToInternal(10.0, D_DEPTH, U_FEET);
  const bool bWellDeeper = fCurrentDepth > fAlarmSetPoint + dHysteresis;
  if (bWellDeeper || H_TICK_u32ElapsedTime(TimeLastTriggered, now) > kHoldMs) {
    DEPTH_ALARM_STATE eActive = DEPTH_ALARM_ACTIVE;
    if (state.compare_exchange_strong(eActive, DEPTH_ALARM_CLEARED)) {
      vPostDepthAlarmMessage(DEPTH_ALARM_CLEARED, nullptr);
    }
  }
}

DEPTH_ALARM_STATE S_DEPTHALARM_eState() { return s_bAlarmActive.load(); }

void S_DEPTHALARM_vSetClockSource(U32 (*pfnMillis)(void)) { s_pfnClock.store(pfnMillis); }
