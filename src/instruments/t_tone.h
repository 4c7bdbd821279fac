// The tone task: the one owner of the buzzer. Every sound of the unit (the
// start-up tone, key clicks, fish and alarm tones) is a burst of up to five
// pulses played through it, in the user's pitch ("STON") and sound mode
// ("STMD"), with key clicks switched by "CKCK".
#pragma once

#include "kernel/l_types.h"
#include "kernel/message.h"

// The three frequencies (Hz) of one pulse; the pitch setting picks one.
typedef struct {
  float fHigh;    // PITCH_HIGH
  float fNormal;  // PITCH_NORMAL
  float fLow;     // PITCH_LOW
} TONE_FREQUENCY;

typedef struct {
  TONE_FREQUENCY sFreq;      // frequency by pitch
  TICKS ticksToneDuration;   // sound, ms
  TICKS ticksSpaceDuration;  // silence after the pulse, ms (0 plays as 1 ms)
} TONE_PULSE;

constexpr U32 TONE_MAX_PULSES = 5;

// A pattern of pulses played s32RepeatCount times. A custom burst is held by
// reference while it plays: its sender keeps it in static storage. A repeat
// count never reached (such as -1) repeats until another burst replaces it.
typedef struct {
  U32 u32NumPulses;                      // 1-5
  S32 s32RepeatCount;                    // times the burst is played
  TONE_PULSE tone[TONE_MAX_PULSES];      // the pulses
  TICKS ticksSpaceBetweenBurstDuration;  // silence between two repetitions, ms
} TONE_BURST;

typedef enum : U32 {
  TONE_USE_CUSTOM = 0,
  TONE_TEST = 1,
  TONE_START = 2,
  TONE_KEYCLICK_GOOD = 3,
  TONE_KEYCLICK_BAD = 4,
  TONE_LARGE_FISH = 5,
  TONE_MEDIUM_FISH = 6,
  TONE_SMALL_FISH = 7,
  TONE_GENERAL_ALERT = 8,
  TONE_ALARM_ALERT = 9,
  NUM_STANDARD_TONES = 10
} TONE_SEQUENCE;

// "STON".
typedef enum : U32 { PITCH_HIGH = 1, PITCH_NORMAL = 2, PITCH_LOW = 3 } TONE_PITCH;
// "STMD".
typedef enum : U32 { TONE_MODE_SILENT = 0, TONE_MODE_ALARMS_ONLY = 1, TONE_MODE_ALL = 2 } TONE_MODE;

// CMD_ID_PLAY_TONE, mailed to "TTON" at NORMAL_PRIORITY; the tone task
// disposes of it.
typedef struct {
  GENERIC_MESSAGE header;        // command 51
  U32 u32Priority;               // carried, not used
  TONE_SEQUENCE StandardToneID;  // 1-9 a standard burst, else pCustomTone
  TONE_BURST* pCustomTone;       // the sender's own burst (static storage), or null
  BOOLEAN bAlarmTone;            // TRUE: also sounds in the alarms-only mode
} MSG_PLAY_TONE;

// Task entry (task 19, mailbox 18 published as "TTON"); never returns.
void T_TONE_vMain(void);

// The length in ms of a standard burst (1-9) or else of pBurst, 0 with
// neither: repeats x (sound + silence of every pulse + the gap between
// bursts). Reads only constant tables and the caller's burst; any thread.
U32 T_TONE_u32CalculateToneLength(TONE_SEQUENCE eTone, const TONE_BURST* pBurst);

// Test aid: TRUE while a burst plays (its last pulse's silence included).
BOOLEAN T_TONE_bSounding(void);
