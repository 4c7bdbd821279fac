// The water-temperature task. All its state belongs to its own thread but
// the sensors' found flags, which `T_TEMP_bIsSensorPresent` reads (atomic
// words).
#include "instruments/t_temp.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "instruments/t_alarm.h"
#include "instruments/t_info.h"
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

// The paddle wheel's analogue reading arrives under "AD00" and the transducer's under "AD02";
// `s_vHandleMessage` routes each to its own sensor record.
constexpr FOURCHARID ID_AD00 = H_DBIDS_Id("AD00");
constexpr FOURCHARID ID_AD02 = H_DBIDS_Id("AD02");

// One degrees-C value per step of 64 counts. `T_TEMP_fConvert` indexes it with counts / 64, held
// to the last step, so counts 38400 read step 600.
constexpr std::array<float, 1024> s_fWaterTempLookup = {
#include "instruments/t_temp_table.inc"
};

// Readings converting to a temperature outside these bounds (bounds excluded) are dropped by
// `s_vReading` before anything is stored or published.
constexpr float kPublishAbove = -20.0f;  // degrees C, exclusive
constexpr float kPublishBelow = 80.0f;
// The comparison differs between its two users. `s_vSetPoint` enables the alarm at 0.1 or more,
// while `T_TEMP_vMain` at start-up enables it only above 0.1.
constexpr float kAlarmOn = 0.1f;  // a set point below this is off
// For this long after `T_TEMP_vMain` records `s_StartTimeStamp`, `s_vAlarmCheck` returns without
// touching any sensor's alarm state.
constexpr TICKS kStartDelayMs = 5000;

// States of the per-sensor alarm machine in `s_vAlarmCheck`. Any other value is put back to
// `INITIAL_STATE` there.
typedef enum : U32 {
  INITIAL_STATE = 0,
  WAITING_TO_EXCEED_SP = 1,
  WAITING_TO_DROP_BELOW_SP = 2,
  WAITING_TO_EXCEED_SP_PLUS_HYST = 3,
  WAITING_TO_DROP_BELOW_SP_LESS_HYST = 4
} TEMP_ALARM_STATE;

typedef struct {
  U32 u32Source;                      // SENSOR_TRANSDUCER or SENSOR_PADDLEWHEEL
  std::atomic<BOOLEAN> bSensorFound;  // a valid reading has been seen
  BOOLEAN bMenusUp;                   // the first reading's set-up has run
  BOOLEAN bAlarmEnabled;              // the set point is 0.1 or more
  U8 u8SensorType;                    // 0 or 1
  U32 u32RawCounts;                   // the last reading
  UNIT_TYPE eUnits;                   // U_CELSIUS or U_FAHRENHEIT
  FOURCHARID fcidInfoItem;            // "ITMT" or "ITMS"
  FOURCHARID fcidAlarmItem;           // "SATM"
  FOURCHARID fcidCalibrationItem;     // "SCAT"
  float fTemperature;                 // degrees C
  float fAlarmSetpoint;               // degrees C
  float fCalibration;                 // offset in the display units
  float fAlarmHysteresis;             // degrees C
  float fAlarmWindow;                 // degrees C
  LANGUAGE_TEXT pName;                // of the published entries
  U32 u32AdcTimeOut;                  // of the sensor's reading, seconds
  U16 u16SimPosition;                 // in the simulated cycle
  TEMP_ALARM_STATE eTempAlarmState;
} TEMP_SENSOR_CONTROL;

// Indexed by `SENSOR_TRANSDUCER` and `SENSOR_PADDLEWHEEL`. Only `bSensorFound` is read from other
// threads.
std::array<TEMP_SENSOR_CONTROL, 2> s_sTempControl{};

// True in the simulation and point-of-sale states. Readings are then generated by `s_vReading`,
// not taken from the sensor.
bool s_bPOS_mode = false;
bool s_bStartDelayComplete = false;
TICKS s_StartTimeStamp = 0;
MBOX s_u32AlarmMailbox = 0;
bool s_bSlidersUp = false;  // the two sliders and "BTMP", once a run
bool s_bShutDown = false;

// Null means the kernel's free-running millisecond timer. `T_TEMP_vSetClockSource` may set it from
// another thread, hence the atomic.
std::atomic<U32 (*)(void)> s_pfnClock{nullptr};

constexpr LANGUAGE_TEXT s_apTempUnits[2] = {Degrees_C, Degrees_F};
constexpr U32 s_au32TempUnits[2] = {U_CELSIUS, U_FAHRENHEIT};
constexpr MENU_LIMITS s_sTempOffsetLimits[1] = {{U_NONE, -10.0f, 10.0f, 0.5f}};
constexpr MENU_LIMITS s_sTempLimits[3] = {
    {U_FAHRENHEIT, 32.0f, 120.0f, 1.0f}, {U_CELSIUS, 0.0f, 50.0f, 1.0f}, {U_NONE, 0.0f, 50.0f, 1.0f}};

// Logs the error, then resets the unit. The reset is expected not to return, as `[[noreturn]]`
// requires.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

TICKS s_Now() {
  U32 (*pfn)(void) = s_pfnClock.load();
  return pfn != nullptr ? pfn() : H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
}

// The task is marked inactive for the duration of the sleep, then reactivated. The argument is in
// microseconds, so 10000 is 10 ms.
void s_vSleep(useconds_t us) {
  L_TASK_Deactivate();
  L_CLOCK_vSleepMicros(us);
  L_TASK_Activate();
}

// An out-of-range current language falls back to entry 0 of the text table.
const char* s_zText(LANGUAGE_TEXT pTable) {
  const unsigned nLang = nCurrentLanguage();
  return pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
}

// Staleness period for published temperatures. 0 becomes 1, `DB_NEVER_STALE` is kept, and anything
// else is doubled, e.g. a 5-second reading gives 10.
U32 s_u32TimeOut(const TEMP_SENSOR_CONTROL& s) {
  if (s.u32AdcTimeOut == 0) return 1;
  return s.u32AdcTimeOut == DB_NEVER_STALE ? DB_NEVER_STALE : 2 * s.u32AdcTimeOut;
}

// Which sensor is "the" water temperature.
U32 s_u32Primary() {
  // The transducer wins whenever it has been found. The paddle wheel is primary only when it alone
  // has been found, and with neither found the transducer is named anyway.
  if (s_sTempControl[SENSOR_TRANSDUCER].bSensorFound.load()) return SENSOR_TRANSDUCER;
  if (s_sTempControl[SENSOR_PADDLEWHEEL].bSensorFound.load()) return SENSOR_PADDLEWHEEL;
  return SENSOR_TRANSDUCER;
}

void s_vWindowAndHysteresis() {
  for (TEMP_SENSOR_CONTROL& s : s_sTempControl) {
    // The record keeps degrees C. In Fahrenheit units the window and hysteresis are 0.5 F, which
    // is 0.2777778 C (0.5 / 1.8); in Celsius they are 0.5 C.
    const float f = s.eUnits == U_FAHRENHEIT ? 0.2777778f : 0.5f;
    s.fAlarmWindow = f;
    s.fAlarmHysteresis = f;
  }
}

void s_vClear(ALARM_PRIORITY ePriority) {
  // Ownership of the message passes to the mailbox on a successful send. On failure (non-zero) it
  // is freed here.
  auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
  p->header.Cmd = CMD_ID_CLEAR_ALARM;
  p->Priority = ePriority;
  if (L_MBOX_Send(s_u32AlarmMailbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
}

void s_vRaise() {
  // Only the water-temperature priority is ever raised, whichever sensor triggered. Freed here if
  // the send fails, as in `s_vClear`.
  auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  p->header.Cmd = CMD_ID_SET_ALARM;
  p->Priority = WATER_TEMPERATURE_ALARM;
  p->pMessageString = s_zText(Temp_Alarm);
  p->InitialToneID = TONE_GENERAL_ALERT;
  p->ReminderToneID = TONE_USE_CUSTOM;
  if (L_MBOX_Send(s_u32AlarmMailbox, &p->header.msghdr, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(p);
}

// Forced: writes every setting at `P_NORMAL`, overwriting the stored values (point of sale,
// simulation, `CMD_ID_RESET_POS`). Otherwise it only fills in missing ones at `P_DEFAULT_SETTING`.
void s_vDefaults(bool bForced) {
  U32 u32Set = 0;
  H_DATABASE_bFetchU32(DBID_SLNS, &u32Set, nullptr, nullptr);
  const U32 u32Priority = bForced ? P_NORMAL : P_DEFAULT_SETTING;
  auto put = [&](FOURCHARID id, DB_DATA_TYPE value, DATA_TYPE eType, LANGUAGE_TEXT pName) {
    if (bForced) {
      H_DATABASE_bUpdateEverything(id, value, u32Priority, eType, pName, DB_NEVER_STALE);
    } else {
      const DB_ATTRIBUTES attributes{eType, pName, DB_NEVER_STALE};
      H_DATABASE_vReadOrSetDefault(id, &value, u32Priority, &attributes);
    }
  };
  DB_DATA_TYPE value{};
  // A "SLNS" value of 1 selects Celsius; any other value, or a failed fetch leaving 0, selects
  // Fahrenheit.
  value.u32Val = u32Set == 1 ? U_CELSIUS : U_FAHRENHEIT;
  put(DBID_SUTE, value, D_UNITS, nullptr);
  value = DB_DATA_TYPE{};
  value.fVal = 0.0f;
  // Set points and calibrations all default to 0, which leaves the alarm off (below `kAlarmOn`).
  put(DBID_SATM, value, D_TEMPERATURE, Temp_Alarm);
  put(DBID_SCAT, value, D_FLOAT, nullptr);
  put(DBID_SATX, value, D_TEMPERATURE, Temp_Alarm);
  put(DBID_SCAX, value, D_FLOAT, nullptr);
  value = DB_DATA_TYPE{};
  value.u32Val = FALSE;
  // The infobox-placed flag and both found flags start FALSE.
  put(DBID_SFTM, value, D_UNKNOWN, nullptr);
  put(DBID_IFTS, value, D_UNKNOWN, nullptr);
  put(DBID_IFTA, value, D_UNKNOWN, nullptr);
}

// The first reading of a sensor (or a simulated one): its menus once.
void s_vMenusUp(TEMP_SENSOR_CONTROL& s) {
  s.bMenusUp = TRUE;
  // The sliders and the "BTMP" entry are set up once per run, by whichever sensor reads first.
  // Signalling `SEMA_INFOBOX_UPDATE` lets the info boxes see "BTMP".
  if (!s_bSlidersUp) {
    s_bSlidersUp = true;
    U_MENU_bRegisterMainSliderMenu(Temp_Offset, Setup, MENU_TEMP_OFFSET, DBID_SCAT, s_sTempOffsetLimits,
                                   nullptr, nullptr, Degrees, M_ADVANCED);
    U_MENU_bRegisterMainSliderMenu(Temp_Alarm, Alarms, MENU_TEMPERATURE_ALARM, DBID_SATM, s_sTempLimits, Off,
                                   nullptr, nullptr, M_BASIC);
    H_DATABASE_bUpdateEverythingU32(DBID_BTMP, DBID_ITMP, P_NORMAL, D_FCID, Temperature, DB_NEVER_STALE);
    L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  }
  BOOLEAN bPlaced = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SFTM, &bPlaced, nullptr, nullptr);
  // Placement is tried until it succeeds once, as recorded in "SFTM". In point-of-sale or
  // simulation it is tried on every first reading.
  if (!bPlaced || s_bPOS_mode) {
    if (U_INFO_bDisplayInInfoBox(DBID_BTMP, 1)) H_DATABASE_bUpdateValueBoolean(DBID_SFTM, TRUE, P_NORMAL);
  }
}

void s_vAlarmCheck(U32 u32Sensor) {
  // Only after the start delay has passed does the check run; from then on the delay is never
  // tested again.
  if (!s_bStartDelayComplete) {
    if (H_TICK_u32ElapsedTime(s_StartTimeStamp, s_Now()) < kStartDelayMs) return;
    s_bStartDelayComplete = true;
  }
  TEMP_SENSOR_CONTROL& s = s_sTempControl[u32Sensor];
  if (!s.bAlarmEnabled) return;
  const float T = s.fTemperature;
  const float SP = s.fAlarmSetpoint;
  const float W = s.fAlarmWindow;
  const float H = s.fAlarmHysteresis;
  const bool bPrimary = u32Sensor == s_u32Primary();
  switch (s.eTempAlarmState) {
    case INITIAL_STATE:
      // The first check after enabling or a set-point change only picks the side the water is on,
      // so a temperature already past the set point raises nothing.
      s.eTempAlarmState = T > SP ? WAITING_TO_DROP_BELOW_SP : WAITING_TO_EXCEED_SP;
      break;
    case WAITING_TO_EXCEED_SP:
      // Approaching from below, the alarm fires within the window of the set point: SP 20 C, W 0.5
      // gives 19.5 C or more.
      if (T >= SP - W) {
        // Only the primary sensor sounds. The other one's state still advances, so it keeps
        // tracking the temperature silently.
        if (bPrimary) s_vRaise();
        s.eTempAlarmState = WAITING_TO_EXCEED_SP_PLUS_HYST;
      }
      break;
    case WAITING_TO_DROP_BELOW_SP:
      if (T < SP + W) {
        if (bPrimary) s_vRaise();
        s.eTempAlarmState = WAITING_TO_DROP_BELOW_SP_LESS_HYST;
      }
      break;
    case WAITING_TO_EXCEED_SP_PLUS_HYST:
      // Re-arming needs the water to leave the band SP ± (W + H). With SP 20, W 0.5, H 0.5, that
      // is above 21 (re-arm from above) or at most 19 (re-arm from below).
      if (T > SP + W + H) {
        s.eTempAlarmState = WAITING_TO_DROP_BELOW_SP;
      } else if (T <= SP - (W + H)) {
        s.eTempAlarmState = WAITING_TO_EXCEED_SP;
      }
      break;
    case WAITING_TO_DROP_BELOW_SP_LESS_HYST:
      // Mirror of the case above: below 19 or at least 21 in the same example.
      if (T < SP - (W + H)) {
        s.eTempAlarmState = WAITING_TO_EXCEED_SP;
      } else if (T >= SP + W + H) {
        s.eTempAlarmState = WAITING_TO_DROP_BELOW_SP;
      }
      break;
    default:
      s.eTempAlarmState = INITIAL_STATE;
      break;
  }
}

void s_vWriteTemperatures(U32 u32Sensor) {
  TEMP_SENSOR_CONTROL& s = s_sTempControl[u32Sensor];
  // Each sensor always publishes its own entry; the primary one also publishes the shared "ITMP".
  H_DATABASE_bUpdateEverythingFloat(s.fcidInfoItem, s.fTemperature, P_NORMAL, D_TEMPERATURE, s.pName,
                                    s_u32TimeOut(s));
  if (u32Sensor == s_u32Primary()) {
    H_DATABASE_bUpdateEverythingFloat(DBID_ITMP, s.fTemperature, P_NORMAL, D_TEMPERATURE, s.pName,
                                      s_u32TimeOut(s));
  }
}

void s_vReading(U32 u32Sensor, U32 u32Counts, BOOLEAN bValid) {
  TEMP_SENSOR_CONTROL& s = s_sTempControl[u32Sensor];
  // Simulation ignores both the incoming counts and their validity flag.
  if (s_bPOS_mode) {
    const U32 p = s.u16SimPosition;
    // A triangle wave of 480 steps. From 41600 counts at p 0 down to 35227 at p 239, then from
    // 35200 at p 240 back up to 41573 at p 479, after which p wraps to 0.
    const U32 u32Simulated = p < 240 ? 41600 - p * 6400 / 240 : 35200 + (p - 240) * 6400 / 240;
    s.u16SimPosition = static_cast<U16>((p + 1) % 480);
    s.u32RawCounts = u32Simulated;
    s.fTemperature = T_TEMP_fConvert(u32Simulated, s.fCalibration, s.eUnits);
    // A simulated sensor gets its menus, but not its found flag or its "IFTS"/"IFTA" entry.
    if (!s.bMenusUp) s_vMenusUp(s);
    s_vWriteTemperatures(u32Sensor);
    s_vAlarmCheck(u32Sensor);
    return;
  }
  if (!bValid) return;
  s.u32RawCounts = u32Counts;
  const float fTemperature = T_TEMP_fConvert(u32Counts, s.fCalibration, s.eUnits);
  // Written as a negated range test so that a NaN result is dropped as well.
  if (!(fTemperature > kPublishAbove && fTemperature < kPublishBelow)) return;
  s.fTemperature = fTemperature;
  if (!s.bMenusUp) {
    // The found flag is set before the menus, so `s_u32Primary` inside `s_vWriteTemperatures`
    // already counts this sensor.
    s.bSensorFound.store(TRUE);
    H_DATABASE_bUpdateEverythingBoolean(u32Sensor == SENSOR_TRANSDUCER ? DBID_IFTS : DBID_IFTA, TRUE,
                                        P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    s_vMenusUp(s);
  }
  s_vWriteTemperatures(u32Sensor);
  s_vAlarmCheck(u32Sensor);
}

void s_vSetPoint(float fSetPoint) {
  const bool bTransducer = s_sTempControl[SENSOR_TRANSDUCER].bSensorFound.load();
  const bool bPaddle = s_sTempControl[SENSOR_PADDLEWHEEL].bSensorFound.load();
  // The paddle wheel's kind is the auxiliary one unless it alone was found.
  const ALARM_PRIORITY ePaddle =
      bPaddle && !bTransducer ? WATER_TEMPERATURE_ALARM : AUX_WATER_TEMPERATURE_ALARM;
  const ALARM_PRIORITY eTransducer =
      ePaddle == WATER_TEMPERATURE_ALARM ? AUX_WATER_TEMPERATURE_ALARM : WATER_TEMPERATURE_ALARM;
  for (U32 u32Sensor : {U32(SENSOR_PADDLEWHEEL), U32(SENSOR_TRANSDUCER)}) {
    TEMP_SENSOR_CONTROL& s = s_sTempControl[u32Sensor];
    // Restarting from `INITIAL_STATE` makes the next check re-pick the side against the new set
    // point, without raising.
    s.eTempAlarmState = INITIAL_STATE;
    s.fAlarmSetpoint = fSetPoint;
    s.bAlarmEnabled = fSetPoint >= kAlarmOn ? TRUE : FALSE;
    // Turning the alarm off clears any alarm already standing for the sensor's priority.
    if (!s.bAlarmEnabled) s_vClear(u32Sensor == SENSOR_PADDLEWHEEL ? ePaddle : eTransducer);
  }
}

void s_vUnits(UNIT_TYPE eNew) {
  for (TEMP_SENSOR_CONTROL& s : s_sTempControl) {
    if (s.eUnits == eNew) continue;
    if (s.eUnits == U_CELSIUS) {
      // Celsius to Fahrenheit scales the offset by 1.8 and holds it to the slider's ±10, e.g. 6 C
      // becomes 10.8 then 10.
      s.fCalibration *= 1.8f;
      if (s.fCalibration > 10.0f) s.fCalibration = 10.0f;
      if (s.fCalibration < -10.0f) s.fCalibration = -10.0f;
    } else {
      // Fahrenheit to Celsius scales by 5/9; the result is always within ±10, so no clamp is
      // needed.
      s.fCalibration *= 0.5555556f;
    }
  }
  // Units are compared before the loop below changes them, so rescaled calibrations are written
  // back only on a real change.
  if (s_sTempControl[SENSOR_TRANSDUCER].eUnits != eNew) {
    H_DATABASE_bUpdateValueFloat(DBID_SCAX, s_sTempControl[SENSOR_PADDLEWHEEL].fCalibration, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(DBID_SCAT, s_sTempControl[SENSOR_TRANSDUCER].fCalibration, P_NORMAL);
  }
  for (TEMP_SENSOR_CONTROL& s : s_sTempControl) s.eUnits = eNew;
  s_vWindowAndHysteresis();
}

void s_vSystemState(U32 u32State) {
  // Entering either state also forces every setting back to its default.
  s_bPOS_mode = u32State == STATE_SIMULATION || u32State == STATE_POINT_OF_SALE;
  if (s_bPOS_mode) s_vDefaults(true);
}

void s_vHandleMessage(const GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA: {
      const auto* pData = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      const FOURCHARID id = pData->FourCharId;
      if (id == ID_AD02) {
        s_vReading(SENSOR_TRANSDUCER, pData->dbValue.u32Val, pData->bValid);
      } else if (id == ID_AD00) {
        s_vReading(SENSOR_PADDLEWHEEL, pData->dbValue.u32Val, pData->bValid);
      } else if (id == DBID_SUTE) {
        // An invalid units notice is ignored; set-point and calibration notices are applied
        // whatever their validity.
        if (pData->bValid) s_vUnits(static_cast<UNIT_TYPE>(pData->dbValue.u32Val));
      } else if (id == DBID_SATM) {
        s_vSetPoint(pData->dbValue.fVal);
      } else if (id == DBID_SCAT) {
        // One calibration ("SCAT") serves both sensors.
        for (TEMP_SENSOR_CONTROL& s : s_sTempControl) s.fCalibration = pData->dbValue.fVal;
      } else if (id == DBID_CCST) {
        s_vSystemState(pData->dbValue.u32Val);
      }
      break;
    }
    case CMD_ID_RESET_POS:
      s_vDefaults(true);
      break;
    case CMD_ID_RUN_SYSTEM: {
      U32 u32State = 0;
      // The system state is applied, and its changes subscribed to, only if "CCST" can be read
      // now.
      if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
        s_vSystemState(u32State);
        H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_WTEMP, TRUE, FALSE, FALSE);
      }
      break;
    }
    case CMD_ID_SHUTDOWN:
      // After this, messages are still drained and freed by `T_TEMP_vMain` but no longer handled.
      s_bShutDown = true;
      break;
    default:
      break;
  }
}

// bKeepUnits keeps the units, window and hysteresis the record was given.
void s_vInitRecord(U32 u32Sensor, bool bKeepUnits) {
  TEMP_SENSOR_CONTROL& s = s_sTempControl[u32Sensor];
  // The units, hysteresis and window are saved before the record is rewritten, so `bKeepUnits` can
  // restore them.
  const UNIT_TYPE eUnits = s.eUnits;
  const float fHysteresis = s.fAlarmHysteresis;
  const float fWindow = s.fAlarmWindow;
  s.u32Source = u32Sensor;
  s.bSensorFound.store(FALSE);
  s.bMenusUp = FALSE;
  s.bAlarmEnabled = FALSE;
  s.u8SensorType = static_cast<U8>(u32Sensor);
  s.u32RawCounts = 0;
  s.fcidInfoItem = u32Sensor == SENSOR_TRANSDUCER ? DBID_ITMT : DBID_ITMS;
  s.fcidAlarmItem = DBID_SATM;
  s.fcidCalibrationItem = DBID_SCAT;
  s.fTemperature = 0.0f;
  s.fAlarmSetpoint = 0.0f;
  s.fCalibration = 0.0f;
  s.pName = Temperature;
  s.u32AdcTimeOut = 0;
  // Starting 34 steps into the simulated cycle keeps the transducer's simulated temperature out of
  // step with the paddle wheel's.
  s.u16SimPosition = u32Sensor == SENSOR_TRANSDUCER ? 34 : 0;
  s.eTempAlarmState = INITIAL_STATE;
  s.eUnits = bKeepUnits ? eUnits : U_CELSIUS;
  s.fAlarmHysteresis = bKeepUnits ? fHysteresis : 0.5f;
  s.fAlarmWindow = bKeepUnits ? fWindow : 0.5f;
}

}  // namespace

float T_TEMP_fConvert(U32 u32Counts, float fCalibration, UNIT_TYPE eUnits) {
  // A reading above 4095 x 16 would index past the table's end.
  U32 u32Step = u32Counts / 64;
  // For example, counts 70000 give step 1093, held to 1023.
  if (u32Step > 1023) u32Step = 1023;
  // The calibration is in display units; a Fahrenheit offset is turned into Celsius first, e.g.
  // 1.8 F adds 1.0 C.
  const float fOffset = eUnits == U_FAHRENHEIT ? fCalibration * 0.5555556f : fCalibration;
  return s_fWaterTempLookup[u32Step] + fOffset;
}

// Steps 1024 and above give 0.
float T_TEMP_fTableEntry(U32 u32Step) { return u32Step < 1024 ? s_fWaterTempLookup[u32Step] : 0.0f; }

BOOLEAN T_TEMP_bIsSensorPresent(int nSensor) {
  // Any index other than the two sensors' gives FALSE rather than reading outside
  // `s_sTempControl`.
  if (nSensor != SENSOR_TRANSDUCER && nSensor != SENSOR_PADDLEWHEEL) return FALSE;
  return s_sTempControl[static_cast<size_t>(nSensor)].bSensorFound.load();
}

void T_TEMP_vSetClockSource(U32 (*pfnMillis)(void)) { s_pfnClock.store(pfnMillis); }

void T_TEMP_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_TEMP_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // This time stamp starts the alarm's start delay, so it must be taken before any reading is
  // handled.
  s_StartTimeStamp = s_Now();
  // A TRUE result when publishing the mailbox id is treated as fatal and resets the unit.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TTEM, M_WTEMP, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Water Temperature Task Maibox");
  }
  s_vDefaults(false);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SUTE, M_WTEMP, TRUE, TRUE, TRUE);

  // The transducer's record must be initialised before its first reading is handled just below.
  s_vInitRecord(SENSOR_TRANSDUCER, false);
  U32 u32Counts = 0;
  DB_ATTRIBUTES adc{};
  BOOLEAN bValid = FALSE;
  while (!H_DATABASE_bFetchU32(ID_AD02, &u32Counts, &bValid, &adc)) s_vSleep(10000);
  s_sTempControl[SENSOR_TRANSDUCER].u32AdcTimeOut = adc.u32TimeOut;
  s_vReading(SENSOR_TRANSDUCER, u32Counts, bValid);

  H_DATABASE_bRegisterForDataWithConditions(ID_AD02, M_WTEMP, TRUE, TRUE, TRUE);
  float fValue = 0.0f;
  H_DATABASE_bFetchFloat(DBID_SATM, &fValue, nullptr, nullptr);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SATM, M_WTEMP, TRUE, FALSE, FALSE);
  const float fSetPoint = fValue;
  fValue = 0.0f;
  H_DATABASE_bFetchFloat(DBID_SCAT, &fValue, nullptr, nullptr);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SCAT, M_WTEMP, TRUE, FALSE, FALSE);
  const float fCalibration = fValue;
  U32 u32Units = U_FAHRENHEIT;
  H_DATABASE_bFetchU32(DBID_SUTE, &u32Units, nullptr, nullptr);
  // Both records take the stored units, falling back to Fahrenheit if the fetch fails.
  for (TEMP_SENSOR_CONTROL& s : s_sTempControl) s.eUnits = static_cast<UNIT_TYPE>(u32Units);
  s_vWindowAndHysteresis();

  // The paddle wheel's record keeps the units, window and hysteresis just
  // given to both.
  s_vInitRecord(SENSOR_PADDLEWHEEL, true);
  // Both sensors take the stored set point and calibration, so that a unit
  // with only a paddle-wheel sensor sounds its alarm after a restart too.
  for (TEMP_SENSOR_CONTROL& s : s_sTempControl) {
    s.fAlarmSetpoint = fSetPoint;
    s.bAlarmEnabled = fSetPoint > kAlarmOn ? TRUE : FALSE;
    s.fCalibration = fCalibration;
  }
  H_DATABASE_bRegisterForDataWithConditions(ID_AD00, M_WTEMP, TRUE, TRUE, TRUE);
  U_MENU_bRegisterMainSelectorMenu(Units_Temp, Setup, MENU_UNITS_TEMP, DBID_SUTE, 2, s_apTempUnits,
                                   s_au32TempUnits, M_BASIC);
  U32 u32Alarm = 0;
  while (!H_DATABASE_bFetchU32(DBID_TALR, &u32Alarm, nullptr, nullptr)) s_vSleep(1000);
  s_u32AlarmMailbox = static_cast<MBOX>(u32Alarm);
  // Signalled only once every subscription, menu and the alarm mailbox are in place.
  L_SEMA_Signal(SEMA_TEMP_INIT);

  static constexpr SEMA aWaitList[] = {SEMA_MBOX_WTEMP, 0};
  for (;;) {
    L_SEMA_WaitMultiple(aWaitList);
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_WTEMP)) != nullptr) {
      // Each message is freed after it is read, whether handled or not.
      if (!s_bShutDown) s_vHandleMessage(reinterpret_cast<const GENERIC_MESSAGE*>(pHeader));
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}
