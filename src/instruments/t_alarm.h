// The alarm task and the count-down timer. Any task raises or takes back
// an alarm by mailing a request to the mailbox published as "TALR"; the
// alarm task keeps at most one pending request per kind, shows the most
// important one over every view, sounds it through the tone task and hands
// the user's answer back through the request's callbacks. The count-down
// timer lives here too: its menu actions run in the menu task, its check in
// the data-box task's one-second tick, its drawing in the view task and its
// keys in the alarm task.
#pragma once

#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "instruments/t_tone.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "ui/t_view.h"

// The kind of an alarm, which is also its rank (0 most serious) and its slot
// in the alarm list.
typedef enum : S32 {
  NO_ALARM_SHOWN = -1,  // the shown slot when none is shown
  MOST_SERIOUS_ALARM = 0,
  HARDWARE_FAULT_ALARM = 1,
  SOFTWARE_FAULT_ALARM = 2,
  DEPTH_ALARM = 3,
  REMOTE_DEPTH_ALARM = 4,
  LOW_BATTERY_ALARM = 5,
  DOWNRIGGER_DEPTH_ALARM = 6,
  NAV_OFF_COURSE_ALARM = 7,
  NAV_DEXEL_OFFCOURSE_ALARM = 8,
  NAV_PAST_WAYPOINT_ALARM = 9,
  NAV_ARRIVAL_ALARM = 10,
  NAV_DEXEL_ARRIVAL_ALARM = 11,
  NAV_DRIFT_ALARM = 12,
  NAV_UI_ALARM = 13,
  GATEWAY_UI_ALARM = 14,
  AIS_CPA_ALARM = 15,
  BAROMETER_FAILURE_ALARM = 16,
  ATMOSPHERIC_PRESSURE_RISING_ALARM = 17,
  ATMOSPHERIC_PRESSURE_FALLING_ALARM = 18,
  WEATHER_LINK_ALARM_HARDWARE_FAILURE = 19,
  WEATHER_LINK_ALARM_CHECK_ANTENNA = 20,
  WEATHER_LINK_ALARM_NVN_CLEAR_SUCCESS = 21,
  WEATHER_LINK_ALARM_NVN_CLEAR_FAILURE = 22,
  BAROMETER_BATTERY_LOW_ALARM = 23,
  AUX_WATER_TEMPERATURE_ALARM = 24,
  WATER_TEMPERATURE_ALARM = 25,
  REMOTE_AUX_WATER_TEMPERATURE_ALARM = 26,
  REMOTE_WATER_TEMPERATURE_ALARM = 27,
  HEADING_LOST_ALARM = 28,
  WATER_TEMP_LOST = 29,
  ACCESSORY_LOST_ALARM = 30,
  TIMER_ALARM = 31,
  VOLTAGE_LOW_WARNING = 32,
  VOLTAGE_HIGH_WARNING = 33,
  LEAST_IMPORTANT_ALARM = 34,
  NUMBER_OF_SUPPORTED_ALARMS = 35  // the count of kinds, not a kind
} ALARM_PRIORITY;

// A raiser's answer or cancel callback; runs in the alarm task's thread with
// RES_ALARMLIST held, so it must not wait for the alarm task nor take a lock
// whose holder may wait for RES_ALARMLIST.
typedef void ALARM_CALLBACK(void);

// CMD_ID_SET_ALARM (60) or CMD_ID_SET_EXT_ALARM (61, two answers). Allocated
// from the message heap and zeroed by the sender; the alarm task keeps it
// while the alarm is listed and frees it afterwards.
typedef struct {
  GENERIC_MESSAGE header;                     // command 60 or 61
  ALARM_PRIORITY Priority;                    // the kind, 0-34
  BOOLEAN bExtended;                          // set by the alarm task: TRUE for 61
  const ICON* pLeftIcon;                      // carried, never drawn (null)
  const ICON* pRightIcon;                     // carried, never drawn (null)
  const char* pMessageString;                 // alarm text in the current language; null: no dialog
  const char* pLeftChoice;                    // left answer's label (61 only)
  const char* pRightChoice;                   // right answer's label (61 only)
  ALARM_CALLBACK* pFunctionCbLeftKeyAction;   // left answer (61 only), or null
  ALARM_CALLBACK* pFunctionCbRightKeyAction;  // right answer (61 only), or null
  TONE_SEQUENCE InitialToneID;                // played once when first shown
  TONE_BURST* pInitialCustomTone;             // or this burst (static storage)
  TONE_SEQUENCE ReminderToneID;               // repeated while shown
  TONE_BURST* pReminderCustomTone;            // or this burst (static storage)
  ALARM_CALLBACK* pFunctionAlarmCancel;       // dismissed, replaced, or refused in the in-line test
} ALARM_SET_MESSAGE;

// CMD_ID_CLEAR_ALARM (62): takes the alarm of Priority back, no callback.
typedef struct {
  GENERIC_MESSAGE header;  // command 62
  ALARM_PRIORITY Priority;
} ALARM_CLEAR_MESSAGE;

// Task entry (task 21, mailbox 20 published as "TALR"); never returns.
void T_ALARM_vMain(void);

// Draw callback of ALARM_LAYER (view task): the shown alarm's banner, or its
// confirmation dialog when it offers two answers.
void vDrawCurrentAlarm(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// --- count-down timer -------------------------------------------------------

// Menu action "Timer Setup": opens the setup dialog.
void T_ALARM_vInitTimer(void);
// Menu action "Start Timer": counts the set time down (bad click when 0).
void T_ALARM_vStartTimer(void);
// Menu action "Stop Timer", and the expiry dialog's "Clear".
void T_ALARM_vClearTimer(void);
// The once-a-second check, run by the data-box task's tick.
void T_ALARM_vCheckTimer(void);
// Draw callbacks: the setup dialog (with the held-key repeat) and the
// expiry dialog.
void T_ALARM_vDrawTimer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_ALARM_vDrawTimerWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Test aids.
// The free-running millisecond clock the count-down reads (null: the
// kernel's).
void T_ALARM_vSetClockSource(U32 (*pfnMillis)(void));
// The count-down's state as the tests see it.
typedef struct {
  U32 u32TimerValue;      // the set time, seconds
  U32 u32Hours;           // the set time split
  U32 u32Minutes;         //
  U32 u32Seconds;         //
  BOOLEAN bLaunched;      // counting down
  BOOLEAN bSetupOpen;     // the setup dialog is open
  BOOLEAN bExpiryOpen;    // the expiry dialog is open
  BOOLEAN bExitWarning;   // the setup dialog asks "Save Changes?"
  U32 u32HighlightItem;   // the setup dialog's highlighted row (0-4)
  ALARM_PRIORITY eShown;  // the alarm list's shown slot
  U32 u32ActiveAlarms;    // pending alarms
} T_ALARM_STATE;
T_ALARM_STATE T_ALARM_State(void);
