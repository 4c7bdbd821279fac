// The factory test's limit blocks and the drawers of its screen.
//
// The limit blocks: the limits a test station sends with its
// tests are gathered in one V3 block, which a finished run stores as the
// first 264 bytes of the 508-byte sonar data block in "sonar.dat" (through
// the NVRAM task). Older software kept the same block in two earlier
// layouts, V1 and V2; the loader reads the stored block back and turns
// either into V3.
//
// Every layout is little-endian in the file and is read and written here
// byte by byte at its offsets, never by laying a struct over the bytes.
#pragma once

#include <array>

#include "core/h_nvram.h"
#include "graphics/g_fonts.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"

// --- V3, the layout the unit writes -----------------------------------------

constexpr U32 U_INLINETEST_V3_BYTES = 264;
constexpr U32 U_INLINETEST_V3_BEAM_BYTES = 28;
constexpr U32 U_INLINETEST_NUM_V3_BEAMS = 8;
constexpr U32 U_INLINETEST_V1_BYTES = 304;
constexpr U32 U_INLINETEST_V2_BYTES = 476;
constexpr U32 U_INLINETEST_V1_BEAMS = 5;
constexpr U32 U_INLINETEST_V2_BEAMS = 8;
// "STTP": bit 30 marks a passed run; the loader writes the whole word.
constexpr U32 U_INLINETEST_PASSED_BIT = 0x40000000u;
constexpr U32 U_INLINETEST_LOADED_STTP = 0x40020BF7u;

// The sonar limits of one slot (28 bytes).
struct V3_BEAM_DATA {
  S16 s16TransmitFrequency;  // 0
  S16 s16RecieverNumber;     // 2
  S16 s16Bandwidth;          // 4
  S16 s16MinSignalLevel;     // 6
  S16 s16MaxSignalLevel;     // 8
  S16 s16MinDepth;           // 10
  S16 s16MaxDepth;           // 12
  S16 s16NoiseFloor;         // 14
  S16 as16BeamReserve[6];    // 16-26
};

// The test limits (264 bytes).
struct V3_TEST_PARAMETERS {
  U32 u32Version_X10;                                 // 0: layout version x 10 (30 from the loader)
  S16 s16MaxSpeed;                                    // 4: paddle-wheel speed limits
  S16 s16MinSpeed;                                    // 6
  S16 s16MaxTransducerTemp;                           // 8: transducer water temperature
  S16 s16MinTransducerTemp;                           // 10
  S16 s16MaxPaddleWheelTemp;                          // 12: speed-port water temperature
  S16 s16MinPaddleWheelTemp;                          // 14
  S16 s16MaxVoltage;                                  // 16: supply voltage
  S16 s16MinVoltage;                                  // 18
  S16 s16SatelliteNo;                                 // 20: satellite count limit
  S16 s16MinCNOvalue;                                 // 22: carrier-to-noise limits
  S16 s16MaxCNOvalue;                                 // 24
  U8 u8NumberMMC_Slots;                               // 26
  U8 u8NumberSonarBeams;                              // 27: sonar verdicts sent, or the old beam count
  S16 as16Reserve[6];                                 // 28-38
  V3_BEAM_DATA aBeamData[U_INLINETEST_NUM_V3_BEAMS];  // 40: per-slot sonar limits
};

// --- the two earlier layouts --------------------------------------------------

// The ping settings of one beam (24 bytes).
struct VARNOTH_BEAMS {
  S32 BeamFrequency;                      // 0
  U8 u8LeftOrRight;                       // 4
  U8 u8TransmitCycles;                    // 5
  U8 u8TransmitPower;                     // 6
  U32 u32DelayToFirstSampleMicroSeconds;  // 8
  U32 u32SamplePeriodMicroSeconds;        // 12
  U32 u32NumberOfSamples;                 // 16
  U16 u16MilliSecondsBetweenPings;        // 20
};

// The beam rows of the old layouts: 5 of them in V1 (244 bytes), 8 in V2
// (388 bytes); a V1 block fills rows 0-4 only.
struct V2_BEAM_DATA {
  U32 iNumberOfBeam;
  U32 iTransmittFrequency[U_INLINETEST_V2_BEAMS];
  U32 iSonarMinTestDepth[U_INLINETEST_V2_BEAMS];
  U32 iSonarMaxTestDepth[U_INLINETEST_V2_BEAMS];
  U32 iSonarMinPeakReturn[U_INLINETEST_V2_BEAMS];
  U32 iSonarMaxPeakReturn[U_INLINETEST_V2_BEAMS];
  U32 iSonarMaxTestNoiseFloor[U_INLINETEST_V2_BEAMS];
  VARNOTH_BEAMS VarnothBeam[U_INLINETEST_V2_BEAMS];
};

enum COUNTRY_SPECIFIC_MODEL {
  T_INLINETEST_NORWAY = 1,
  T_INLINETEST_FRANCE = 2,
  T_INLINETEST_SWEDEN = 3,
  T_INLINETEST_USA_BUNDLE = 4
};

// The fields the V1 (304 bytes) and V2 (476 bytes) layouts hold. V1 holds
// only the beam rows 0-4 and the fields up to iTestType; a V1 block read
// into this record leaves the rest zero.
struct V2_TEST_PARAMETERS {
  U32 iNumberOfBeams;
  U32 iNumberOfBeamRelatedParameters;
  V2_BEAM_DATA MyBeamData;
  float fSpeedMinTestSpeed;
  float fSpeedMaxTestSpeed;
  float fWaterTemperatureMinTestWaterTemp;
  float fWaterTemperatureMaxTestWaterTemp;
  float fLcdTemperatureMinTestLcdTemp;
  float fLcdTemperatureMaxTestLcdTemp;
  float fBatteryVoltageMinTestBatteryVoltage;
  float fBatteryVoltageMaxTestBatteryVoltage;
  U8 cUnitType[10];
  U32 UnitMODEL_TYPE;
  U16 iFactoryContrast;
  U16 iTestType;
  U8 maxCNOvalue;  // V2 only from here on
  U8 minCNOvalue;
  U8 satelliteNo;
  U32 u32factoryVcom;
  U8 GPSInternal;
  U32 eCountry;  // COUNTRY_SPECIFIC_MODEL
  float fWaterTempMinTestAuxWaterTemp;
  float fWaterTempMaxTestAuxWaterTemp;
  U8 bandwidth;
};
typedef V2_TEST_PARAMETERS V1_TEST_PARAMETERS;

// --- codecs -----------------------------------------------------------------------

// The V3 block to and from its 264 bytes.
void U_INLINETEST_vEncodeV3(const V3_TEST_PARAMETERS* pParams, U8* pu8Bytes);
void U_INLINETEST_vDecodeV3(const U8* pu8Bytes, V3_TEST_PARAMETERS* pParams);
// A V1 block (its first 304 bytes) or a V2 block (476 bytes) into the record;
// what the layout lacks reads 0.
void U_INLINETEST_vDecodeV1(const U8* pu8Bytes, V1_TEST_PARAMETERS* pParams);
void U_INLINETEST_vDecodeV2(const U8* pu8Bytes, V2_TEST_PARAMETERS* pParams);

// The 508 bytes of a sonar data block, and back.
void U_INLINETEST_vBlockToBytes(const SONAR_DATA_BLOCK* pBlock, U8* pu8Bytes);
void U_INLINETEST_vBytesToBlock(const U8* pu8Bytes, SONAR_DATA_BLOCK* pBlock);

// The block a finished run stores: the V3 block in the first 264 bytes,
// zeros in the rest.
void U_INLINETEST_vBuildSonarBlock(const V3_TEST_PARAMETERS* pParams, SONAR_DATA_BLOCK* pBlock);

// --- the store ----------------------------------------------------------------------

// Stores a 508-byte block through the NVRAM task and waits for it (without
// limit); TRUE when the task wrote and flushed all of it. FALSE at once when
// the task has published no mailbox.
BOOLEAN U_INLINETEST_bWriteSonarData(SONAR_DATA_BLOCK* pSonar);

// Reads the stored block through the NVRAM task; without its mailbox the
// block keeps what it held.
void U_INLINETEST_vReadSonarData(SONAR_DATA_BLOCK* pSonar);

// The old record into the V2 record: the counts, the eight limits, the model,
// contrast and test type, and the beam rows with rows 0 and 1 changing
// places. The fields V1 lacks are 0.
void vCopyV1_Struct_to_V2_Struct(const V1_TEST_PARAMETERS* pV1, V2_TEST_PARAMETERS* pV2);
// The V2 record into the V3 block (version 30); the receiver numbers, the
// slot count and the reserved fields keep what they held.
void vUpdateNVR_to_V3_Struct(const V2_TEST_PARAMETERS* pV2, V3_TEST_PARAMETERS* pV3);

// Reads the stored block and fills *v3TestParams from it. A V3 block is
// taken as it is and nothing is written. A V1 or V2 block is converted, the
// V3 result stored over the start of the block, and "STTP" set to
// 0x40020BF7. A block of zeros holds no record: *v3TestParams becomes all
// zero and nothing is written.
void U_INLINETEST_vLoadTestParametersUserTest(V3_TEST_PARAMETERS* v3TestParams);

// --- the test screen's drawers (the view task's thread) ---------------------------------

// The text as a notice centred on the screen, in the 17-point face of the
// current language.
void U_INLINETEST_vDrawStatusMessage(BITMAP* pBitmap, char* pStatusMessage);

// The keypad walk's screen: the prompt as a notice centred on the screen;
// the last key event's text in a block hanging from (2, 28), and the one
// before it in a second block just above that one.
void U_INLINETEST_vDrawKeyMessage(BITMAP* pBitmap, char* pKeyMessage, char* pLastKeyAction,
                                  char* pPrevKeyAction);

// Line u32DataLine (from 1) of the sonar screen: the text in an outlined
// block at the left edge whose top stands (line - 1) eighths of the screen
// below the top, as wide as the text and 8 pixels more.
void U_INLINETEST_vDrawSonarData(BITMAP* pBitmap, char* pKeyMessage, U32 u32DataLine);

// The face the test screen writes in: the 17-point wide face in a wide-text
// language, else the 17-point bold face.
const FONT_DEF* U_INLINETEST_pFont(void);
