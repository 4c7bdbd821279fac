// The navigation alarms and the navigation engine's errors and notes.
//
// The one-second update hands its conditions here; this module turns them
// into requests to the alarm task (the mailbox published as "TALR"): the
// off-course, drift, past-waypoint, arrival and AIS collision alarms, and
// the short messages of the navigation screens at priority 13 (an error
// stays until dismissed or replaced, a note goes after a few seconds).
// Requests are mail: nothing here waits for the alarm task, and when "TALR"
// cannot be fetched nothing is sent while the flags change as if it were.
//
// The update functions run in the navigation task, the cancel callbacks in
// the alarm task (RES_ALARMLIST held), the error and note calls in any
// task. One-word flags are atomic; the note state is under a lock of the
// module's own, never held while waiting for another task.
#pragma once

#include "navdata/t_nav_nvram_movinand.h"

#include "instruments/t_alarm.h"
#include "kernel/l_types.h"
#include "lang/language.h"

// Called once at the navigation task's start; nothing to prepare.
void T_NAV_ALARM_vInit(void);

// Sends the raise of a navigation alarm: 7 off course, 9 past waypoint, 10
// arrival, 12 drift (their texts in the current language, their tones and
// cancel callbacks), 15 AIS with pMessageString copied into the request.
// Any other priority sends nothing.
void T_NAV_vSetAlarm(ALARM_PRIORITY AlarmPriority, const char* pMessageString);

// What the arrival handler is given, and the handler itself: it calls the
// completion once it has moved to the next leg or ended the navigation
// (maybe later, after a question).
typedef void T_NAV_COMPLETE_FUNCTION(void);
typedef void T_NAV_ARRIVAL_FUNCTION(T_NAV_COMPLETE_FUNCTION* pComplete);

// Once a second from the update: raises and takes down the off-course,
// drift, past-waypoint and arrival alarms, runs the arrival handler when a
// past-waypoint or arrival alarm has been shown for 5 s, and counts the
// shown note down.
void T_NAV_vUpdateAlarms(BOOLEAN bOffCourse, BOOLEAN bDrift, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         T_NAV_ARRIVAL_FUNCTION* pArrivalFunction);

// The AIS collision alarm of each target: nav/t_nav_alarm_ais.h (apart, so
// that drawing code may include this header beside the chart library,
// whose BOOL clashes with the AIS records').

// Shows an error (a language table) until dismissed or replaced; stops a
// note's count-down, so the error is not taken down with the note.
void T_NAV_vSetNavUIError(LANGUAGE_TEXT pMessageText);
// Takes a shown error or note down.
void T_NAV_vClearNavUIError(void);

// Shows a note for 5 s, or for nUINoteCountdown seconds. sParam, when given,
// takes the place of the text's "{XXX}"; bParamWyptName says it is a name as
// the store keeps it (wide in the wide-text languages) rather than 8-bit
// text. The note is composed within 255 bytes.
void T_NAV_vSetNavUINote(LANGUAGE_TEXT pMessageText, const char* sParam, BOOLEAN bParamWyptName);
void T_NAV_vSetNavUINoteWithTimeout(LANGUAGE_TEXT pMessageText, const char* sParam, int nUINoteCountdown,
                                    BOOLEAN bParamWyptName);
// Tells the user that an item's file could not be saved (the result of
// T_NAV_NVRAM_eLastSaveFailure, read right after the save): the note
// pNotSaved, or the one of a full storage, with the item's name.
void T_NAV_vTellSaveFailure(NAV_SAVE_RESULT eResult, LANGUAGE_TEXT pNotSaved, const char* sName,
                            BOOLEAN bParamWyptName);
// A ready-made text as a note (5 s, or the given seconds).
void T_NAV_ALARM_vSetNavUIRawNote(const char* pString);
void T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(const char* pString, int nUINoteCountdown);

// Cancel callbacks given to the alarm task (its thread, RES_ALARMLIST held).
void T_NAV_vOffCourseAlarmCancelled(void);
void T_NAV_vDriftAlarmCancelled(void);
void T_NAV_vPastWaypointAlarmCancelled(void);
void T_NAV_vArrivalAlarmCancelled(void);
void T_NAV_vUIErrorCancelled(void);
void T_NAV_vUINoteCancelled(void);
void T_NAV_vAisAlarmCancelled(void);
// Completions given to the arrival handler.
void T_NAV_vPastWaypointAlarmCancelledComplete(void);
void T_NAV_vArrivalAlarmCancelledComplete(void);

// The two bursts of the off-course and drift alarms (the tone task holds
// them by reference while they play).
extern TONE_BURST OffCourseTone;
extern TONE_BURST OffCourseReminderTone;

// --- test seam ---------------------------------------------------------
// The last error text shown (null: none) and how many were shown.
const char* T_NAV_ALARM_pLastError(U32* pu32Count);
void T_NAV_ALARM_vClearForTest(void);
// The module's state as tests see it.
struct T_NAV_ALARM_STATE {
  BOOLEAN bOffCourseActive, bOffCourseCleared;
  BOOLEAN bDriftActive, bDriftCleared;
  BOOLEAN bPastWaypointActive, bArrivalActive, bArrivalFunctionCalled;
  BOOLEAN bUIErrorActive;
  S32 nUINoteCount, nUINoteCountdown;
  char sResult[256];  // the latest note
};
T_NAV_ALARM_STATE T_NAV_ALARM_sState(void);
