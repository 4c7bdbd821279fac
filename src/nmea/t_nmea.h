// The NMEA task: the unit's link to GPS receivers, the heading sensor, AIS
// receivers and the remote's receiver on serial channel 2. It takes the
// channel at the start of work and gives it back when the line stays silent,
// scans baud rates, turns sentences into live entries of the settings
// database at the port's priority with 4-s time-outs, and announces the
// first working receiver.
#pragma once

#include "core/h_database.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "nav/navmath.h"
#include "ui/t_view.h"

// --- ports ------------------------------------------------------------------

typedef enum {
  NMEA_STATE_OFFLINE = 0,
  NMEA_STATE_SCAN = 1,
  NMEA_STATE_DETECT = 2,  // declared, never entered
  NMEA_STATE_IDENT = 3,
  NMEA_STATE_INIT = 4,   // declared, never entered
  NMEA_STATE_RESET = 5,  // declared, never entered
  NMEA_STATE_BAUDRATE = 6,
  NMEA_STATE_NAVMAN_SBAS_1 = 7,
  NMEA_STATE_NAVMAN_SBAS_2 = 8,
  NMEA_STATE_NAVMAN_SBAS_3 = 9,
  NMEA_STATE_ONLINE = 10,
} NMEA_STATE;

typedef enum {
  GPS_TYPE_DISCONNECTED = 0,
  GPS_TYPE_LEGACY = 1,
  GPS_TYPE_UBLOX = 2,
  GPS_TYPE_NAVMAN = 3,
  GPS_TYPE_TESEOII = 4,
  GPS_TYPE_COMPASS = 5,
} GPS_TYPE;

typedef enum {
  NMEA_PORT_TYPE_SERIAL = 0,
  NMEA_PORT_TYPE_NETWORK = 1,
  NMEA_PORT_TYPE_GATEWAY = 2,
  NMEA_PORT_TYPE_NMEA2K = 3,
} NMEA_PORT_TYPE;

typedef enum {
  NMEA_SENTENCE_RATE_UNKNOWN = 0,
  NMEA_SENTENCE_RATE_DIAG = 1,
  NMEA_SENTENCE_RATE_TEST = 2,
  NMEA_SENTENCE_RATE_CHART = 3,
} NMEA_SENTENCE_RATE;

// The position sources; their numbers are also the write priorities of
// their ports (P_EXTERNAL_GPS is 6 ...).
typedef enum {
  ID_NETWORK_GPS = 4,
  ID_GATEWAY_ATTACHED_GPS = 5,
  ID_EXTERNAL_GPS = 6,
  ID_INTERNAL_GPS = 7,
  ID_REMOTE_EXTERNAL_GPS = 8,
  ID_REMOTE_INTERNAL_GPS = 9,
  ID_DEXEL_GPS = 10,
  ID_NMEA2K_GPS = 11,
  ID_EXTERNAL_AIS = 12,
  ID_EXTERNAL_AIS2 = 13,
  ID_AUTO_SELECT = 14,
} GPS_SOURCE_ID;

// Index of a port in the port table; a source without an index has no port.
typedef enum {
  PORT_INDEX_NETWORK_GPS = 0,
  PORT_INDEX_GATEWAY_ATTACHED_GPS = 1,
  PORT_INDEX_EXTERNAL_GPS = 2,
  PORT_INDEX_INTERNAL_GPS = 3,
  PORT_INDEX_REMOTE_EXTERNAL_GPS = 4,
  PORT_INDEX_REMOTE_INTERNAL_GPS = 5,
  PORT_INDEX_EXTERNAL_AIS = 6,
  PORT_INDEX_EXTERNAL_AIS2 = 7,
  NUMBER_OF_PORTS = 8,
} PORT_INDEX;

typedef enum {
  NMEA_RESET_NONE = 0,
  NMEA_RESET_COLD = 1,
  NMEA_RESET_HOT = 2,
  NMEA_RESET_FACTORY = 3,
} NMEA_RESET;

typedef enum {
  WAITING_DOLLAR = 0,
  WAITING_STAR = 1,
  WAITING_CHECKSUM1 = 2,
  WAITING_CHECKSUM2 = 3,
} NMEA_RECEIVE_STATE;

// The longest sentence text kept: everything after '$' or '!' with '*' and
// both checksum characters, plus its terminating zero.
constexpr int NMEA_SENTENCE_SIZE = 150;

// The receive state of one port.
typedef struct {
  NMEA_RECEIVE_STATE eReceiveState;    // where the sentence in progress stands
  int nCharCount;                      // characters stored in sSentence
  char sSentence[NMEA_SENTENCE_SIZE];  // the text after the leading character
  U8 cGivenChecksum;                   // checksum received
  U8 cRunningChecksum;                 // XOR of the characters before '*'
  U8 u8LastByte;                       // the byte before, to find a binary frame's A0 A2
} RX_PARSE_INFO;

// The serial side of a port.
typedef struct {
  U8 u8Port;              // serial channel
  U8 u8BaudRateIndex;     // next entry of the scan list
  U8 u8BaudShiftCounter;  // scan ticks left at the current rate
  int nBaudRate;          // rate set now
  int nNewBaudRate;       // rate wanted
  QUEUE RxDataQueue;      // receive queue
  QUEUE TxDataQueue;      // transmit queue (0: none)
} NMEA_SERIAL_INFO;

typedef struct {
  NMEA_STATE eState;                 // state of the port
  GPS_TYPE eGPSType;                 // kind of receiver found
  NMEA_PORT_TYPE ePortType;          // serial, network, gateway, NMEA 2000
  NMEA_SENTENCE_RATE eSentenceRate;  // sentence set asked of the receiver
  GPS_SOURCE_ID eSourceID;           // the position source of the port
  ITEM_PRIORITY GPSWritePriority;    // priority of the port's database writes
  BOOLEAN bDataReceived;             // bytes have been read from the port
  BOOLEAN bSentenceReceived;         // a sentence was accepted since last cleared
  BOOLEAN bBinaryMsgReceived;        // a receiver's binary reply was recognised
  BOOLEAN bConfiguredNavmanSBAS;     // the SBAS set-up of a Navman receiver is done
  BOOLEAN bChannelIsAIS;             // the port carries AIS sentences
  BOOLEAN bCalculateCOG;             // course worked out from positions ("SCCG")
  BOOLEAN bReceivedVELNED;           // the receiver sent its velocity message
  float fLastCOG;                    // last course worked out
  FOURCHARID fcidGPSStatus;          // entry of the receiver kind, 0 for none
  int nDataTimeout;                  // ticks since the last accepted sentence
  int nStateTimeout;                 // ticks in the current state
  int nWarmStarts;                   // restarts since data were last seen
  U32 u32PFI;                        // last position-fix indicator
  float fPositionError;              // estimated position error
  int* pnSatsInUse;                  // satellites in use, 24 entries (heap), or null
  NMEA_SERIAL_INFO* pSerialInfo;     // serial side (serial ports only)
  RX_PARSE_INFO* pRxParseInfo;       // receive state
  double RMC_Lat, RMC_Lon;           // last RMC position, degrees
  double RMC_pre_Lat, RMC_pre_Lon;   // the one before
} NMEA_PORT_INFO;

// CMD_ID_NMEA_GPS_DETECT: a source announces a receiver.
typedef struct {
  GENERIC_MESSAGE header;
  GPS_SOURCE_ID eSourceID;
} GPS_DETECT_MSG;

// CMD_ID_NMEA_GPS_RESET: restart the receiver of a source.
typedef struct {
  GENERIC_MESSAGE header;
  GPS_SOURCE_ID eSourceID;
  NMEA_RESET eNMEAReset;
} GPS_RESET_MSG;

// CMD_ID_NMEA_GPS_RATE: the sentence set for a view (-3: the current one).
typedef struct {
  GENERIC_MESSAGE header;
  S32 s32View;
} GPS_RATE_MSG;

// CMD_ID_COMPASS_*: one value for the heading sensor.
typedef struct {
  GENERIC_MESSAGE header;
  U32 u32Value;
} COMPASS_CMD_MSG;

// --- the task ---------------------------------------------------------------

// Task 20, mailbox 19 published as "TNME"; never returns. Fatal errors:
// "TNME" already taken, no timer.
void T_NMEA_vMain(void);

// Creates or resets the port of a source (NULL for a source without a port
// row or index). Re-initialising keeps the record and its serial side and
// frees its satellite list.
NMEA_PORT_INFO* T_NMEA_pInitPortInfo(GPS_SOURCE_ID eSourceID);
// Writes the task's settings, at P_NORMAL when forced, else at
// P_DEFAULT_SETTING.
void T_NMEA_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);
// One scan step: after nMinShift to nMaxShift - 1 calls at one rate the port
// moves on to the next of 38400, 9600, 4800. Nothing in the states 6, 8, 9
// or on a locked channel.
void T_NMEA_vHandleScanBaudRate(NMEA_PORT_INFO* pNMEAPortInfo, int nMinShift, int nMaxShift);
// Moves the port's receiver (by its kind) and channel to nBaudRate: the
// receiver's baud sentence at 4800, 9600 and 38400, then the channel to the
// rate. Does nothing but trace when the serial task has no valid "TURT".
void T_NMEA_vChangeBaudRate(int nBaudRate, NMEA_PORT_INFO* pNMEAPortInfo);
// Announces a working receiver: the first time registers the GPS diagnostic
// view and signals 109; always re-writes "IPFI" and "CGPS", the port's kind
// and status entry; locks the external port's scan.
void T_NMEA_vGPSDetected(NMEA_PORT_INFO* pNMEAPortInfo);

// Read-outs (nothing in the system calls them).
U32 T_NMEA_u32GetInternalIPFI(void);
U32 T_NMEA_u32GetExternalIPFI(void);
U32 T_NMEA_u32GetGPSType(BOOLEAN ext_flag);
int T_NMEA_u32GetExternalDataTimeout(void);
LANGUAGE_TEXT T_NMEA_pGPSSource(void);

// --- reception and parsing (NMEA task's thread) ------------------------------

// Drains the port's receive queue into sentences; with bIgnoreInput (and not
// simulating) the entries are dropped. At most twelve checksummed sentences
// per call.
void T_NMEA_vHandleReceive(BOOLEAN bIgnoreInput, NMEA_PORT_INFO* pNMEAPortInfo);
// Parses one accepted sentence (its text after '$' or '!').
void T_NMEA_vParseSentence(const char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// Parses latitude, N/S, longitude, E/W at *ppSentence, advancing it; stores
// the degrees where asked and publishes the position. FALSE on a missing or
// malformed field or a position outside the chart.
BOOLEAN T_NMEA_bParseLatLon(const char** ppSentence, ITEM_PRIORITY GPSSourceWritePriority,
                            double* pf_ParsedLat, double* pf_ParsedLon);
// Publishes a position in degrees: "ILAT"/"ILON" (4 s), "SLAT"/"SLON", the
// variation and the datum position. FALSE when it lies outside the chart.
BOOLEAN T_NMEA_bUpdateLatLon(const POSITION* pNewPos, U32 TimeOfPos, ITEM_PRIORITY DBWritePriority);
// Writes "IHDG" = the course when valid at speed 0.25 or more, else keeps
// the current heading; returns the heading chosen.
float T_NMEA_fUpdateHeading(BOOLEAN bCOGValid, float fCourseOvrGnd, float fSpeedOvrGnd,
                            ITEM_PRIORITY GPSSourceWritePriority);

// --- satellites, receivers, heading sensor, remote and AIS -------------------

// One satellite block of a GSV sentence (number, elevation, azimuth, SNR)
// at *ppSentence, advancing it: writes channel nChannel (1-20) of the
// family ("ISA…", or "ISB…" for GLONASS) as D_SAT_DATA, 0 when a value is
// out of range.
void T_NMEA_vParseSatelliteDetails(const char** ppSentence, int nChannel, NMEA_PORT_INFO* pNMEAPortInfo,
                                   BOOLEAN bGlonass);
// The satellite entry of a channel (1-20) and family.
FOURCHARID T_NMEA_fcidSatellite(int nChannel, BOOLEAN bGlonass);
// The text of the current kind of fix ("IGSM", "IPFI", "GPSC"): No Fix,
// 2D Fix, 3D Fix, Enhanced or Unknown.
LANGUAGE_TEXT T_NMEA_pFixType(void);
// The kind of fix as a number and its text (nothing in the system calls
// them).
U32 T_NMEA_pFixTypeEnum(void);
LANGUAGE_TEXT T_NMEA_pFixTypeFromEnum(U32 fixEnum);

// --- receiver and heading-sensor set-up ---------------------------------------

typedef enum {
  COMPASS_TEST_MODE = 1,
  COMPASS_NORMAL_MODE = 2,
  COMPASS_DIAG_MODE = 3,
  COMPASS_ALL_MSG_MODE = 4,
} COMPASS_MODE;
typedef enum {
  TEST_SEND_VERSION = 1,
  TEST_RUN_ZERO_TILT_CAL = 2,
  TEST_RUN_HARD_IRON_CAL = 3,
  TEST_STOP_HARD_IRON_CAL = 4,
  TEST_SEND_CAL_DATA = 5,
} COMPASS_TEST;
typedef enum {
  COMPASS_BAUD_4800 = 4800,
  COMPASS_BAUD_9600 = 9600,
  COMPASS_BAUD_38400 = 38400,
} COMPASS_BAUD;
typedef enum { HDG_MSG = 1, PNR_MSG = 2 } COMPASS_MSG_TYPE;

// Applies the sentence rates that suit the view (UNKNOWN_VIEW: the current
// one) when they differ from the port's; nothing for a disconnected or
// legacy receiver.
void T_NMEA_vSetupSentences(NMEA_PORT_INFO* pNMEAPortInfo, S32 s32View);
// The rate sentences of a SiRF-protocol and of a u-blox receiver: seven
// "$PSRF103" and six "$PUBX,40", 10 ms apart.
void T_NMEA_vSetupNavmanSentences(NMEA_SENTENCE_RATE eRate, const NMEA_SERIAL_INFO* pSerialInfo);
void T_NMEA_vSetupUBloxSentences(NMEA_SENTENCE_RATE eRate, const NMEA_SERIAL_INFO* pSerialInfo);
// The identification probes of a serial port: the u-blox rates, the u-blox
// time request and the SiRF restart.
void T_NMEA_vIdentifyGPS(NMEA_PORT_INFO* pNMEAPortInfo);
// Resets or re-initialises the receiver of a serial port; a request less
// than 1000 ms after the last accepted one is ignored.
void T_NMEA_vInitializeGPS(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vTransmitUBloxInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vTransmitNavmanInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
// Switches a SiRF-protocol receiver to its binary protocol at 38400 baud.
void T_NMEA_vNavmanSwitchToBinary(const NMEA_SERIAL_INFO* pSerialInfo, QUEUE TxDataQueue);
// The calibration item's actions (menu task's thread).
void T_NMEA_vCompassCalibrationStart(void);
void T_NMEA_vCompassCalibrationStop(void);
// Registers or removes the heading menu items and data-box choices.
void T_NMEA_vUpdateNavCompassMenus(void);
// Requests to the NMEA task's mailbox.
void T_NMEA_vGPSDetectedByID(GPS_SOURCE_ID eSourceID);
void T_NMEA_vConfigureGPS(S32 s32View);
void T_NMEA_vResetGPS(NMEA_RESET eNMEAReset, GPS_SOURCE_ID eSourceID);
void T_NMEA_vSetCompassMode(COMPASS_MODE eMode);
void T_NMEA_vSetCompassBaudRate(COMPASS_BAUD eBaud);
void T_NMEA_vSetCompassMsgRate(COMPASS_MSG_TYPE eType, S8 rateInHz);
void T_NMEA_vRunCompassTest(COMPASS_TEST eTest);

// The u-blox messages with their Fletcher checksums: CFG-RST (cold start),
// CFG-SBAS, CFG-INF.
constexpr size_t T_NMEA_UBX_CFG_RST_SIZE = 12;
constexpr size_t T_NMEA_UBX_CFG_SBAS_SIZE = 16;
constexpr size_t T_NMEA_UBX_CFG_INF_SIZE = 16;
void T_NMEA_vUbxCfgRst(U8 (&au8Out)[T_NMEA_UBX_CFG_RST_SIZE]);
void T_NMEA_vUbxCfgSbas(U8 (&au8Out)[T_NMEA_UBX_CFG_SBAS_SIZE]);
void T_NMEA_vUbxCfgInf(U8 (&au8Out)[T_NMEA_UBX_CFG_INF_SIZE]);

// --- the GPS diagnostic view (view task's thread) ----------------------------

// One satellite of the view's list.
constexpr int T_NMEA_MAX_SATELLITES = 20;
typedef struct {
  U8 nSatNum;     // satellite number
  U8 nElevation;  // degrees
  U16 nAzimuth;   // degrees
  U8 nSNR;        // signal-to-noise ratio, dB-Hz
  BOOLEAN bUsed;  // used in the fix
  U16 nAngle;     // its label's angle round the sky plot, clockwise from north
} SAT_INFO;

void T_NMEA_vDrawDiagnosticView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
// The two position rows (the view's left edge from the readout column).
void T_NMEA_vDrawDiagnosticLatLon(BITMAP* pBitmap, BOOLEAN bBlinkStateOn, U32 nLang);

// The view's parts, for its tests.
// The satellites of the valid entries, GPS then GLONASS, in azimuth order
// (at most 20: more are left out); Top 4 and the average of the counted
// ratios. Returns the count.
int T_NMEA_nBuildSatelliteList(SAT_INFO* pList, U32* pu32Top4, U32* pu32Average);
// Spreads the labels evenly (i x 360 / n) and, above four, draws them
// towards their satellites without overlapping.
void T_NMEA_vPlaceLabels(SAT_INFO* pList, int n);
// The label tables: per angle the nearest angle counter-clockwise (lower)
// and clockwise (upper) at which a second label does not overlap.
void T_NMEA_vGetLabelLimits(const S16** ppLower, const S16** ppUpper);
// A satellite's dot in the sky plot round its centre.
POINT T_NMEA_ptSatelliteDot(POINT centre, S32 nElevation, S32 nAzimuth);
// Pixels of a signal bar: ratio x 46 / 100, at most 46.
S32 T_NMEA_nSignalBarLength(S32 nSNR);
// The course value ("%03.0f", or "---" when shown magnetic without a
// variation) and its unit text (null for none); FALSE without a course.
BOOLEAN T_NMEA_bCourseText(char (&acValue)[40], const char** pzUnit, U32 nLang);

// --- the unit's own sentences (channel 2, once a second) --------------------

// The talker put after '$' in every standard sentence ("SNTP").
enum NMEA_TALKER_ID_TYPE : U32 { NMEA_TALKER_ID_IN = 0, NMEA_TALKER_ID_GP = 1 };

// What one second's output is built from, gathered before anything is
// formatted. A value the settings database never had is marked absent and
// goes out as an empty field.
struct NMEA_OUT_DATA {
  BOOLEAN bNMEAOutEnabled;   // "SNOE"
  BOOLEAN bGPSOutEnabled;    // and "SNGE"
  BOOLEAN bGPSValid;         // the GPS group below is complete
  char sPosition[26];        // "ddmm.mmmm,N,dddmm.mmmm,E,"
  char sTime[8];             // "hhmmss,"
  char sDate[8];             // "ddmmyy,"
  U32 nFixIndicator;         // "IPFI"
  float fHeading;            // "IHDG", course over ground, degrees true
  float fMagneticVariation;  // "IMGV", east positive
  BOOLEAN bHaveMagneticVariation;
  float fSpeed;            // "ISPD", internal speed unit
  S32 nLocalTimeZone;      // "SLTZ" minutes, plus 60 with "SDST"
  BOOLEAN bNavOutEnabled;  // "SNOE", "SNNE" and "INIP" non-zero
  BOOLEAN bNavValid;       // the navigation group below is complete
  BOOLEAN bACE;            // "IACE", arrival circle entered
  BOOLEAN bPPD;            // "IPPD", perpendicular passed
  char sOrigName[12];      // "IOWP"'s name, 8-bit
  char sDestName[12];      // "IDWP"'s name
  char sDestPosition[26];  // as sPosition
  float fTRK;              // "ITRK", origin to destination, degrees true
  float fBRG;              // "IBRG", to the destination, degrees true
  float fXTE;              // "IXTE", signed, internal distance unit
  float fDTG;              // "IDTG", internal distance unit
  float fDCV;              // "IDCV", internal speed unit
  BOOLEAN bDepthValid;     // "IDEP" valid and "SDPO"
  float fDepth;            // "IDEP", internal depth unit
  float fDepthOffset;      // "SDPO"
  BOOLEAN bTempValid;      // "ITMP" valid
  float fTemp;             // "ITMP", internal temperature unit
  float fHeadingTrue;      // "IHDC", heading sensor, true
  BOOLEAN bHaveHeadingTrue;
  float fMagneticSensorHeading;  // "IHDM", heading sensor, magnetic
  BOOLEAN bHaveMagneticSensorHeading;
};

// Once a second (the task's every second tick after the acquisition
// period, outside the point-of-sale, PC-link and in-line-test states):
// DPT, HDG and HDT, then by a four-step rotation APB, BWR, GLL, VTG, MTW /
// RMB, RMC / APB, BWR, GGA, ZDA, MTW / RMB, RMC. A value that cannot be
// had sends its sentence's empty form; the rotation moves on every call,
// output on or off.
void T_NMEA_vHandleTransmit(void);
// The navigation sentences from a snapshot; nothing unless bNavOutEnabled.
void T_NMEA_vTransmitAPB(NMEA_OUT_DATA* pData);
void T_NMEA_vTransmitBWR(NMEA_OUT_DATA* pData);
void T_NMEA_vTransmitRMB(NMEA_OUT_DATA* pData);
// Fills a position text "ddmm.mmmm,N,dddmm.mmmm,E," (26 bytes with its
// end); minutes that round to 60 carry into the degrees.
void T_NMEA_vFormatPosition(double dLat, double dLon, char (&sOut)[26]);
// The talker ("IN" or "GP") and the deviation of the last HDG sentence
// (direction 0 before any).
const char* T_NMEA_pTalker(void);
void T_NMEA_vGetMagDeviation(float* pfDeviation, char* pcDirection);

// --- sentences and messages the task sends ----------------------------------

// Completes a sentence in place: the XOR of the characters between '$' and
// '*' as two upper-case hexadecimal digits after the '*', then CR LF and a
// terminating zero. The text must hold the '*' and room for four more
// characters and the zero. Returns the sentence's length (without the zero),
// or 0 when it has no '*'.
int T_NMEA_nCompleteSentence(char* zSentence, size_t nSize);
// The SiRF binary messages of the start of work and the Navman set-up, with
// their checksums computed (the 15-bit sum of the payload).
constexpr size_t T_NMEA_SIRF_TO_NMEA_SIZE = 32;
constexpr size_t T_NMEA_SIRF_SBAS_SIZE = 15;
void T_NMEA_vSirfSwitchToNmea(U8 (&au8Out)[T_NMEA_SIRF_TO_NMEA_SIZE]);
void T_NMEA_vSirfSelectSbas(U8 (&au8Out)[T_NMEA_SIRF_SBAS_SIZE]);
// The UBX-CFG-GNSS message, GLONASS on or off, with its Fletcher checksum.
constexpr size_t T_NMEA_UBX_CFG_GNSS_SIZE = 52;
void T_NMEA_vUbxCfgGnss(BOOLEAN bGlonass, U8 (&au8Out)[T_NMEA_UBX_CFG_GNSS_SIZE]);

// --- test hooks -------------------------------------------------------------

// The task's copy of "CCST", and setting it (parsing tests run without the
// task).
U32 T_NMEA_u32SystemState(void);
void T_NMEA_vSetSystemState(U32 u32State);
// Forgets what reception and parsing carry from one sentence to the next:
// speed and heading smoothing, the last clock setting, the GNGSA report, the
// satellite filters, the AIS fragments and the AIS menus set up. Parsing
// then goes on as after start (for fuzz targets and tests that must replay
// an input alone).
void T_NMEA_vResetReception(void);
// With TRUE before the start of work, no 500-ms timer is started: the test
// delivers each tick by signalling semaphore 81 itself.
void T_NMEA_vSetTestTicks(BOOLEAN bTestTicks);
// Stops the task's clock (restarts, satellite filter, calibration) and
// moves it on by u32Ms; from the first call on it moves only so.
void T_NMEA_vAdvanceClockForTest(U32 u32Ms);
// The number of 500-ms ticks the task has handled.
U32 T_NMEA_u32TicksHandled(void);
// The number of whole sentences (checksum right, or none) the task has
// taken off its ports.
U32 T_NMEA_u32SentencesTaken(void);
// The port of an index, or null.
NMEA_PORT_INFO* T_NMEA_pGetPort(PORT_INDEX ePort);
