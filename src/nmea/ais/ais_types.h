// The AIS target pool's records: one target per MMSI with a validity flag
// per field, the pool of at most 150 targets in ascending MMSI order, and
// the decoder's result codes.
#pragma once

#include "kernel/l_types.h"

typedef S32 BOOL;  // FALSE 0, TRUE 1, 32 bits wide
typedef U32 ULONG;
typedef U32 UINT;

// A calendar date as day x 10000 + month x 100, a time of day as
// hour x 10000 + minute x 100 (+ second).
typedef U32 UT_DATE;
typedef U32 UT_TIME;
typedef struct {
  UT_DATE Date;
  UT_TIME Time;
} UT_DATETIME;
// Seconds of the date-and-time entry "IDTM".
typedef S32 UT_TIMEOFS;

// Result codes of the decoder.
constexpr U32 AIS_OK = 0x80000000u;
constexpr U32 AIS_ERR_NO_SENTENCE = 0x801;          // none given, or no payload for the formatter
constexpr U32 AIS_ERR_NOT_AIS = 0x10000804;         // not an AIS sentence / unknown message
constexpr U32 AIS_ERR_CHECKSUM = 0x10000805;        // checksum wrong or not hexadecimal
constexpr U32 AIS_ERR_NO_CHECKSUM = 0x10000806;     // the sentence carries no checksum
constexpr U32 AIS_ERR_BAD_FIELD = 0x10000830;       // a bad VDM field or assembly
constexpr U32 AIS_ERR_NOTHING_MERGED = 0x10000801;  // no field of the merged groups is valid

constexpr U32 AIS_MAX_TARGETS = 150;

typedef enum {
  MMSI_FLAG_INDEX = 0,
  LASTMSG_FLAG_INDEX = 1,
  NAVSTATUS_FLAG_INDEX = 2,
  ROT_FLAG_INDEX = 3,
  SOG_FLAG_INDEX = 4,
  COG_FLAG_INDEX = 5,
  POSACC_FLAG_INDEX = 6,
  SHIPPOS_FLAG_INDEX = 7,
  SHIPTYPE_FLAG_INDEX = 8,
  SHIPDIM_FLAG_INDEX = 9,
  TRUEHEAD_FLAG_INDEX = 10,
  UTCSEC_FLAG_INDEX = 11,
  ALTITUDE_FLAG_INDEX = 12,
  NAME_FLAG_INDEX = 13,
  IMO_FLAG_INDEX = 14,
  DEST_FLAG_INDEX = 15,
  ETA_FLAG_INDEX = 16,
  CALLSIGN_FLAG_INDEX = 17,
  DRAUGHT_FLAG_INDEX = 18,
  LAST_VALFLAG_INDEX = 19  // the number of flags
} enValFlagIndex;

typedef enum {
  UNDER_WAY_USING_ENGINE = 0,
  AT_ANCHOR = 1,
  NOT_UNDER_COMMAND = 2,
  RESTRICTED_MAN = 3,
  CONSTRAINED_BY_DRAUGHT = 4,
  MOORED = 5,
  AGROUND = 6,
  ENGAGED_IN_FISHING = 7,
  UNDER_WAY_SAILING = 8,
  FOR_FUTURE_HSC = 9,
  FOR_FUTURE_WIG = 10,
  FOR_FUTURE_11 = 11,
  FOR_FUTURE_12 = 12,
  FOR_FUTURE_13 = 13,
  FOR_FUTURE_14 = 14,
  NAV_STATUS_NOT_DEFINED = 15
} enNavStatus;

typedef enum { GREATER_TEN_METERS = 0, LOWER_TEN_METERS = 1 } enPosAccuracy;

// Ship and cargo type, 1-99 (only the raw number is kept).
typedef S32 enShipType;

typedef struct {
  double Value;  // rate of turn as the decoder scales it
  BOOL Right;    // turning to starboard
} strRot;

typedef struct {
  UINT DimBow_A;        // metres from the position reference to the bow
  UINT DimStern_B;      // ... to the stern
  UINT DimPort_C;       // ... to port
  UINT DimStarboard_D;  // ... to starboard
} strDimRefPos;

// One AIS target. A field whose flag is FALSE keeps whatever it last held.
typedef struct {
  BOOL validTarget;                       // the record holds a target
  ULONG MMSI;                             // 30-bit user identity
  UCHAR LastMsg;                          // type of the last message merged in
  enNavStatus NavStatus;                  // navigational status
  strRot Rot;                             // rate of turn
  double Sog;                             // speed over ground, knots
  enPosAccuracy PosAccuracy;              // position accuracy
  double Latitude;                        // degrees, north positive
  double Longitude;                       // degrees, east positive
  double Cog;                             // course over ground, degrees
  UINT TrueHeading;                       // whole degrees 0-359
  UCHAR TimeStamp_UTCsec;                 // UTC second of the report, 0-59
  UINT Altitude;                          // metres (search-and-rescue aircraft)
  UCHAR Name[21];                         // vessel name, NUL-terminated
  UCHAR ShipType;                         // ship and cargo type, 1-99
  strDimRefPos ShipDimension;             // position reference to the hull's ends
  ULONG IMO;                              // IMO number
  UCHAR CallSign[8];                      // call sign, NUL-terminated
  UT_DATETIME Eta;                        // estimated time of arrival
  UCHAR Destination[21];                  // destination, NUL-terminated
  double Draught;                         // maximum present static draught, metres
  DOUBLE CPA;                             // closest-approach distance, nautical miles
  DOUBLE TCPA;                            // minutes to the closest approach, 0 when now or past
  BOOL validityFlag[LAST_VALFLAG_INDEX];  // one per enValFlagIndex
} aisTargetINFO;

// One pool entry.
typedef struct {
  aisTargetINFO aisInfo;       // the target
  UT_TIMEOFS ReceiveLastTime;  // "IDTM" when a message of it was last decoded
  BOOL bAisAlarmActive;        // the collision alarm is raised for it
  BOOL bAisAlarmCleared;       // the user acknowledged that alarm
  char sAlarmString[64];       // the alarm's text: the longest language's and a 10-digit MMSI
} ais_DeviceInfo;

// The pool: entries 0 .. NumOfTargets - 1 hold targets in ascending MMSI
// order, each MMSI once; every later entry has validTarget FALSE.
typedef struct {
  ais_DeviceInfo TargetStruct[AIS_MAX_TARGETS];
  UINT NumOfTargets;
} AISPOOL;
