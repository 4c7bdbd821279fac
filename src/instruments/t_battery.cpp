// The battery task. All its state belongs to its own thread; it reaches the
// alarm and keyboard tasks only by mail.
#include "instruments/t_battery.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "instruments/t_alarm.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "ui/u_menu.h"

namespace {

// The analogue reading's id, both subscribed to in T_BATTERY_vMain and matched in
// T_BATTERY_vHandleNewData.
constexpr FOURCHARID ID_AD05 = H_DBIDS_Id("AD05");

// The upper bounds of the ten 10 % steps; the first starts at 10.5 V.
constexpr float kFirstStepFrom = 10.5f;
// Step i runs from the previous bound (10.5 V for i = 0) up to kStepTo[i] and covers 10 × i to 10
// × (i + 1) percent.
constexpr std::array<float, 10> kStepTo = {11.6f,  11.65f, 11.75f, 11.85f, 11.95f,
                                           12.05f, 12.1f,  12.2f,  12.25f, 12.35f};
constexpr float kAlarmOff = 8.0f;       // a set point at or below this is off
constexpr float kShutdownBelow = 8.0f;  // smoothed volts
constexpr float kHighVoltage = 18.0f;

// The slider's lowest value, 8.0 V, equals kAlarmOff, so putting the slider at its bottom turns
// the alarm off.
constexpr MENU_LIMITS alowBattLimits[1] = {{U_NONE, 8.0f, 13.5f, 0.5f}};

U32 s_u32AdcTimeOut = 1;  // of "IVLT" and "IBAT", seconds
float s_fLowVoltageAlarmSetpoint = 8.0f;
bool s_bBatAlarmActive = false;  // raised and not yet re-armed
bool s_bHighVoltageWarningActive = false;
bool s_bWaitingForShutdown = false;
MBOX s_u32AlarmMailbox = 0;
// Starts as if the supply had been at 13 V (13 × 13). Each reading adds its volts to twelve
// thirteenths of the register, so a steady v settles at 13v. For example, 12 V gives 12 + 156 =
// 168, a smoothed 12.92 V.
float fRegister = 169.0f;  // 13 x the smoothed volts
// The -1 is the "none shown" value that T_BATTERY_s32DisplayedPercent expects.
S32 s_s32Displayed = -1;   // none shown yet

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

void s_vSleep1ms() {
  L_TASK_Deactivate();
  L_CLOCK_vSleepMicros(1000);
  L_TASK_Activate();
}

// Falls back to entry 0 when the current language index is out of range.
const char* s_zText(LANGUAGE_TEXT pTable) {
  const unsigned nLang = nCurrentLanguage();
  return pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
}

// The zeroed message leaves the answers, choices and callbacks null, so the alarm is a plain
// banner. If the send fails, the message is freed here; otherwise the alarm task keeps it.
void s_vRaise(ALARM_PRIORITY ePriority, LANGUAGE_TEXT pText, TONE_SEQUENCE eFirst) {
  auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  p->header.Cmd = CMD_ID_SET_ALARM;
  p->Priority = ePriority;
  p->pMessageString = s_zText(pText);
  p->InitialToneID = eFirst;
  p->ReminderToneID = TONE_USE_CUSTOM;
  if (L_MBOX_Send(s_u32AlarmMailbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
}

void s_vClear(ALARM_PRIORITY ePriority) {
  auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
  p->header.Cmd = CMD_ID_CLEAR_ALARM;
  p->Priority = ePriority;
  if (L_MBOX_Send(s_u32AlarmMailbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
}

// Sets the waiting flag only after the keyboard mailbox is published and the request is sent.
// After any failure, the next low smoothed reading asks again.
void s_vAskForShutdown() {
  U32 u32Keyboard = 0;
  if (!H_DATABASE_bFetchU32(DBID_TKBD, &u32Keyboard, nullptr, nullptr)) return;
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_SHUTDOWN;
  if (L_MBOX_Send(static_cast<MBOX>(u32Keyboard), &p->msghdr, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vFree(p);
    return;
  }
  s_bWaitingForShutdown = true;
}

// Only the shutdown check uses the smoothed volts; both alarms react to the single reading. The
// high warning is mailed once per crossing of 18 V in each direction.
void T_BATTERY_vHandleReading(U32 u32Counts) {
  const float fVolts = T_BATTERY_fVoltage(u32Counts);
  fRegister = fVolts + fRegister * 12.0f / 13.0f;
  const float fSmoothed = fRegister / 13.0f;
  if (fSmoothed < kShutdownBelow) s_vAskForShutdown();

  if (fVolts >= kHighVoltage && !s_bHighVoltageWarningActive) {
    s_vRaise(VOLTAGE_HIGH_WARNING, Input_Voltage_High, TONE_USE_CUSTOM);
    s_bHighVoltageWarningActive = true;
  } else if (fVolts < kHighVoltage && s_bHighVoltageWarningActive) {
    s_vClear(VOLTAGE_HIGH_WARNING);
    s_bHighVoltageWarningActive = false;
  }
  if (s_fLowVoltageAlarmSetpoint > kAlarmOff) {
    // A rise above the set point only re-arms the alarm and sends no clear, so a raised alarm
    // stays listed.
    if (fVolts <= s_fLowVoltageAlarmSetpoint && !s_bBatAlarmActive) {
      s_vRaise(LOW_BATTERY_ALARM, Low_Voltage, TONE_GENERAL_ALERT);
      s_bBatAlarmActive = true;
    } else if (fVolts > s_fLowVoltageAlarmSetpoint) {
      // Armed again: the next fall raises it anew.
      s_bBatAlarmActive = false;
    }
  }
  // Both readouts use the time-out worked out in T_BATTERY_vMain.
  H_DATABASE_bUpdateEverythingFloat(DBID_IVLT, fVolts, P_NORMAL, D_VOLTAGE, Voltage, s_u32AdcTimeOut);
  s_s32Displayed = T_BATTERY_s32DisplayedPercent(s_s32Displayed, T_BATTERY_s32ChargePercent(fVolts));
  H_DATABASE_bUpdateEverythingS32(DBID_IBAT, s_s32Displayed, P_NORMAL, D_PERCENT, Battery, s_u32AdcTimeOut);
}

void T_BATTERY_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (pMsg->FourCharId == ID_AD05) {
    // An invalid reading is skipped and does not touch the smoothing register or the readouts.
    if (!pMsg->bValid) {
      log_me("[%d]%s: BATTERY_VOLTAGE_ADC data lost\n", __LINE__, "T_BATTERY_vHandleNewData");
      return;
    }
    T_BATTERY_vHandleReading(pMsg->dbValue.u32Val);
  } else if (pMsg->FourCharId == DBID_SLBV) {
    s_fLowVoltageAlarmSetpoint = pMsg->dbValue.fVal;
    // A new set point re-arms the alarm. Setting it to off also takes back a pending alarm.
    s_bBatAlarmActive = false;
    if (s_fLowVoltageAlarmSetpoint <= kAlarmOff) s_vClear(LOW_BATTERY_ALARM);
  }
}

void s_vHandleMessage(const GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA:
      T_BATTERY_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      // Puts the set point back to off.
      H_DATABASE_bUpdateEverythingFloat(DBID_SLBV, kAlarmOff, P_NORMAL, D_VOLTAGE, Low_Voltage,
                                        DB_NEVER_STALE);
      break;
    case CMD_ID_RUN_SYSTEM:
      U_MENU_bRegisterMainSliderMenu(Low_Battery_Alarm, Alarms, MENU_LOW_BATT_ALARM, DBID_SLBV,
                                     alowBattLimits, Off, nullptr, V, M_BASIC);
      break;
    default:
      break;
  }
}

// Takes value by copy and passes the copy's address to the database.
void s_vDefault(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority, DATA_TYPE eType, LANGUAGE_TEXT pName) {
  const DB_ATTRIBUTES attributes{eType, pName, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(id, &value, u32Priority, &attributes);
}

}  // namespace

// For example, 40000 counts: 40000 / 64 = 625, 625 × 227 + 7147 = 149022, /100 = 1490, giving
// 14.90 V.
float T_BATTERY_fVoltage(U32 u32Counts) {
  const U32 u32Hundredths = ((u32Counts / 64) * 227 + 7147) / 100;
  return static_cast<float>(u32Hundredths) * 0.01f;
}

// For example, 11.0 V lands in step 0: 10 × (0.5 / 1.1) = 4.5, cut to 4.
S32 T_BATTERY_s32ChargePercent(float fVolts) {
  if (fVolts > kStepTo.back()) return 100;
  if (fVolts < kFirstStepFrom) return 0;
  for (size_t i = 0; i < kStepTo.size(); ++i) {
    if (kStepTo[i] > fVolts) {
      const float fFrom = i == 0 ? kFirstStepFrom : kStepTo[i - 1];
      const float fPercent = 10.0f * (static_cast<float>(i) + (fVolts - fFrom) / (kStepTo[i] - fFrom));
      return static_cast<S32>(fPercent);
    }
  }
  // Exactly at the last bound.
  return 100;
}

// With 50 shown, a new 52 stays at 50, a new 53 shows 53, and a new 49 shows 49 at once.
S32 T_BATTERY_s32DisplayedPercent(S32 s32Shown, S32 s32New) {
  if (s32Shown == -1 || s32New == 100 || s32New < s32Shown || (s32Shown == 100 && s32New <= 98) ||
      s32New > s32Shown + 2) {
    return s32New;
  }
  return s32Shown;
}

void T_BATTERY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_BATTERY_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // A true result from publishing the mailbox is treated as fatal.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TBAT, M_BATTERY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Battery Task Maibox");
  }
  H_DATABASE_bRegisterForDataWithConditions(ID_AD05, M_BATTERY, FALSE, TRUE, TRUE);
  DB_ATTRIBUTES adc{};
  while (!H_DATABASE_bFetchU32(ID_AD05, nullptr, nullptr, &adc)) s_vSleep1ms();
  // Twice the reading's own time-out, so that one late refresh does not
  // blank the readouts.
  if (adc.u32TimeOut == 0) {
    s_u32AdcTimeOut = 1;
  } else {
    // For example, a time-out of 3 s gives 6 s; a time-out of 0 gives 1 s; never-stale stays
    // never-stale.
    s_u32AdcTimeOut = adc.u32TimeOut == DB_NEVER_STALE ? DB_NEVER_STALE : 2 * adc.u32TimeOut;
  }

  DB_DATA_TYPE value{};
  value.fVal = kAlarmOff;
  s_vDefault(DBID_SLBV, value, P_NORMAL, D_VOLTAGE, Low_Voltage);
  s_fLowVoltageAlarmSetpoint = value.fVal;
  value = DB_DATA_TYPE{};
  value.u32Val = DBID_IVLT;
  s_vDefault(DBID_BVLT, value, P_NORMAL, D_FCID, Voltage);
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  value.u32Val = DBID_IBAT;
  s_vDefault(DBID_BBAT, value, P_NORMAL, D_FCID, bIce ? Battery : nullptr);
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SLBV, M_BATTERY, FALSE, FALSE, TRUE);
  U32 u32Alarm = 0;
  while (!H_DATABASE_bFetchU32(DBID_TALR, &u32Alarm, nullptr, nullptr)) s_vSleep1ms();
  s_u32AlarmMailbox = static_cast<MBOX>(u32Alarm);

  // The wait list ends with a 0.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_BATT, 0};
  while (!s_bWaitingForShutdown) {
    L_SEMA_WaitMultiple(aWaitList);
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_BATTERY)) != nullptr) {
      // Once a handled message sets the shutdown flag, the rest of the batch is disposed of
      // without being handled.
      if (!s_bWaitingForShutdown) s_vHandleMessage(reinterpret_cast<const GENERIC_MESSAGE*>(pHeader));
      H_MEMORY_vDumpMail(pHeader);
    }
  }
  // Waiting for the shutdown: every message is only disposed of, which
  // acknowledges the keyboard task's request.
  for (;;) H_MEMORY_vDumpMail(L_MBOX_ReceiveWait(M_BATTERY));
}
