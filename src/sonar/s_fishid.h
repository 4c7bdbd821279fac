// Fish detection: the fish found in one ping of a down beam, sized small,
// medium or large against the sizing table of the beam, frequency,
// transducer and water; the lists of fish the accumulators gather; the fish
// history of the display columns, which links a fish to the same fish in
// earlier columns so that it shows once, and drops isolated echoes that do
// not meet the strict criteria; the fish alarm of the newest column.
//
// Every list and history is guarded by RES_FISHID.
#pragma once

#include "core/u_convert.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "platform/beam.h"
#include "sonar/water_type.h"

struct PING_DESCRIPTOR;
struct FULL_SCREEN_TSU;

constexpr U32 S_FISHID_MAX_TARGETS = 6;
// Fish one ping may yield before the strongest six are kept.
constexpr U32 S_FISHID_MAX_POTENTIAL_TARGETS = 12;
// Display columns of a fish history.
constexpr U32 S_FISHID_HISTORY_COLUMNS = 820;

// The strict criteria of a fish's ping.
struct FISH_CRITERIA {
  U8 u8MinPeakAmplitude;   // least peak a fish may have
  U8 u8MaxPeakAmplitude;   // largest peak a fish may have
  BOOLEAN bRemovedFish;    // the fish failed the strict test
  U32 u32MinElongationUs;  // shortest echo, microseconds
  U32 u32MaxElongationUs;  // longest echo, microseconds
  U32 u32ElongationUs;     // this echo's length, microseconds
};

// One fish.
struct FISH_TARGET {
  U32 u32DepthInSamples;                  // sample index of the echo's peak
  U8 u8Size;                              // 0 small, 1 medium, 2 large
  U8 u8Peak;                              // peak value of the echo
  BEAM beam;                              // beam of the ping
  BOOLEAN bIgnoreThisFish;                // not drawn: another instance shows it
  BOOLEAN bIdPlusThisFish;                // draw the depth beside the symbol
  FISH_CRITERIA criteria;                 // the strict criteria of its ping
  struct FISH_TARGET* pPreviousInstance;  // the same fish in an earlier column;
                                          // itself when dropped by the strict test
};

// The fish of one ping or one display column.
struct FISH_TARGET_LIST {
  U8 u8NumberOfTargets;                      // at most 6
  BOOLEAN bSimulatedFishList;                // the list came from the simulator
  FISH_TARGET target[S_FISHID_MAX_TARGETS];  // the first u8NumberOfTargets count
};

// The fish of the ping being scanned.
struct POTENTIAL_FISH_TARGET_LIST {
  U8 u8NumberOfTargets;
  BOOLEAN bSimulatedFishList;
  FISH_TARGET target[S_FISHID_MAX_POTENTIAL_TARGETS];
};

// The fish of the display columns of one window, a ring.
struct FISH_TARGET_HISTORY {
  U16 u16IndexToMostRecentTargets;                   // the column written last
  FISH_TARGET_LIST Items[S_FISHID_HISTORY_COLUMNS];  // one list per column
};

// Which new fish sound the alarm.
enum FISH_SIZE_ALARM : U32 {
  FISH_SIZE_ALARM_OFF = 0,
  FISH_SIZE_ALARM_SML = 1,  // any size
  FISH_SIZE_ALARM_ML = 2,   // medium and large
  FISH_SIZE_ALARM_L = 3,    // large only
};

// Peaks above which a fish is small (and a fish at all), medium and large.
struct FISH_SIZE_THRESHOLD {
  U8 u8Small;
  U8 u8Medium;
  U8 u8Large;
};

// The largest peak a fish may have, and a row of thresholds per fish
// sensitivity 0-10.
struct FISH_SIZING_TABLE {
  U8 u8MaxPeak;
  FISH_SIZE_THRESHOLD Table[11];
};

extern const FISH_SIZING_TABLE FishThresholdTable50kHzFresh;
extern const FISH_SIZING_TABLE FishThresholdTable50kHzSalt;
extern const FISH_SIZING_TABLE FishThresholdTable83kHzFresh;
extern const FISH_SIZING_TABLE FishThresholdTable83kHzSalt;
extern const FISH_SIZING_TABLE FishThresholdTable83kHzFreshPSII;
extern const FISH_SIZING_TABLE FishThresholdTable83kHzSaltPSII;
extern const FISH_SIZING_TABLE FishThresholdTable200kHzFresh;
extern const FISH_SIZING_TABLE FishThresholdTable200kHzSalt;
extern const FISH_SIZING_TABLE FishThresholdTable200kHzFreshPSII;
extern const FISH_SIZING_TABLE FishThresholdTable200kHzSaltPSII;

// Fills the list with the fish of one ping of beam 0 or 1, the strongest
// six, not simulated; any other beam gives none. The walk ends at the
// ping's best depth (fDepthMetres; in deep salt water the low-frequency
// beam looks only down to 80 % of it) and never past its samples. The
// sensitivity picks the row of the sizing table (above 10: 10). Takes
// RES_FISHID.
void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* pReturn,
                           WATER_TYPE eWaterType, U8 u8FishSensitivity);

// Merges new fish into a list, under RES_FISHID: a new fish that is not
// ignored is absorbed by the first existing one, not ignored, less than half
// a foot of samples away (the larger size and beam number stay); any other
// is appended while the list holds fewer than 6. A simulated new list makes
// the existing one simulated.
void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish);

// Copies the count (at most 6), the simulated flag and the used targets.
// Takes no lock: the caller holds what guards the lists.
void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource);

// Empties every column; the index goes to 0. Takes RES_FISHID.
void S_FISHID_vInitialiseHistory(FISH_TARGET_HISTORY* pHistory);
// Stores a new column after the newest. The fish of a list that is not
// simulated are first linked to the same fish in the newest 12 columns;
// one left unlinked must meet its ping's strict criteria, else it is kept
// ignored and marked removed, pointing to itself. Takes RES_FISHID.
void S_FISHID_vAddFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory, FISH_TARGET_LIST* pList);
// Repeats the newest column: each copy points to its original, and the
// originals are ignored, so the fish show once. Takes RES_FISHID.
void S_FISHID_vDuplicateFishTargetListInHistory(FISH_TARGET_HISTORY* pHistory);
// Adds a column without fish. Takes RES_FISHID.
void S_FISHID_vAddEmptyFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory);
// The fish alarm of the newest column: signals exactly one semaphore, for
// the largest new fish (shown, without a previous instance) the alarm
// size admits. Takes RES_FISHID.
void S_FISHID_vCheckAlarm(const FISH_TARGET_HISTORY* pHistory, FISH_SIZE_ALARM FishAlarmSize);

// The fish symbols by beam (0 the low-frequency beam, 1 the 200 kHz beam;
// beams 2-4 have none) and size.
extern const ICON* const FishIconsHorizontal[5][3];

// Draws the fish of a window: the history from its newest column at
// NewestColumn leftwards to OldestColumn, one screen column per history
// column, between the rows BottomPixel and TopPixel (y upwards) for the
// samples strictly between u32UpperSamples and u32LowerSamples; bSlanted
// draws each older column one row lower. Each shown fish's symbol is
// centred on its column, and its depth in DepthUnits ("%.1f" below 9.95,
// else "%.0f") stands above it on a translucent box when it carries its
// number. Takes RES_FISHID.
void S_FISHID_vDrawStandardFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pHistory, PIXEL OldestColumn,
                                       PIXEL NewestColumn, PIXEL BottomPixel, PIXEL TopPixel,
                                       U32 u32UpperSamples, U32 u32LowerSamples, UNIT_TYPE DepthUnits,
                                       COLOR NumberColor, BOOLEAN bSlanted);
// Draws the fish of the bottom-lock window in the top u32DisplayHeight rows
// between the two edges: each history column from the right edge leftwards
// is paired with the store's stored column (newest first) and drawn
// relative to its smoothed bottom, u32UpperSamples above it to
// u32LowerSamples below; the number is the fish's height above the bottom.
// Takes RES_FISHID.
void S_FISHID_vDrawBottomLockFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pHistory,
                                         const FULL_SCREEN_TSU* pTSUStore, PIXEL LeftHandEdgePixel,
                                         PIXEL RightHandEdgePixel, U32 u32DisplayHeight, U32 u32UpperSamples,
                                         U32 u32LowerSamples, UNIT_TYPE DepthUnits, COLOR NumberColor);
