// The factory test's limit blocks: codecs of the three layouts, the store
// requests to the NVRAM task and the loader of an older block; the drawers
// of the test screen.
#include "service/u_inlinetest.h"

#include <cmath>
#include <cstring>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/t_nvram.h"
#include "core/u_request.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "ui/u_dialog.h"

namespace {

// The loader's working block; used by the loader alone.
SONAR_DATA_BLOCK SDBSonar;

// --- little-endian fields -------------------------------------------------------------

U16 getU16(const U8* p) { return static_cast<U16>(p[0] | p[1] << 8); }
// The two bytes are read as one unsigned word and then given the sign of bit 15, so FF FF reads as
// -1 and 00 80 as -32768.
S16 getS16(const U8* p) { return static_cast<S16>(getU16(p)); }
U32 getU32(const U8* p) {
  return static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8 | static_cast<U32>(p[2]) << 16 |
         static_cast<U32>(p[3]) << 24;
}
// memcpy carries the four bytes' bit pattern into the float without a type-punned pointer; with
// IEEE single precision, 00 00 80 3F reads as 1.0.
float getFloat(const U8* p) {
  const U32 u32 = getU32(p);
  float f;
  std::memcpy(&f, &u32, sizeof f);
  return f;
}
void putU16(U8* p, U16 u16) {
  p[0] = static_cast<U8>(u16);
  p[1] = static_cast<U8>(u16 >> 8);
}
void putS16(U8* p, S16 s16) { putU16(p, static_cast<U16>(s16)); }
// Least significant byte first: 0x12345678 is written as 78 56 34 12.
void putU32(U8* p, U32 u32) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<U8>(u32 >> (8 * i));
}

// A stored limit as a 16-bit number: truncated toward zero, then its low 16
// bits. The block comes from a file, so a value no integer holds (not a
// number, or beyond 32 bits) reads as 0 rather than as whatever the
// conversion would make of it.
S16 floatToS16(float f) {
  // NaN, infinities and values outside the 32-bit range give 0 before the S32 conversion, because
  // that conversion has no defined result for them.
  if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f) return 0;
  // Truncation goes toward zero, and only the low 16 bits are kept: -3.9f gives -3, and 40000.7f
  // gives 40000 = 0x9C40, which reads as -25536.
  return static_cast<S16>(static_cast<U16>(static_cast<U32>(static_cast<S32>(f))));
}

// --- the old layouts' shared parts --------------------------------------------------

// The beam rows at p: the count, six arrays of nRows words, nRows ping
// settings.
void decodeBeams(const U8* p, U32 nRows, V2_BEAM_DATA* pBeams) {
  pBeams->iNumberOfBeam = getU32(p);
  U32* apArrays[] = {pBeams->iTransmittFrequency, pBeams->iSonarMinTestDepth,
                     pBeams->iSonarMaxTestDepth,  pBeams->iSonarMinPeakReturn,
                     pBeams->iSonarMaxPeakReturn, pBeams->iSonarMaxTestNoiseFloor};
  // Layout after the count: six arrays one after another, each nRows words long, then one 24-byte
  // ping record per row. Each row costs 48 bytes, so five rows take 4 + 240 = 244 bytes, and the
  // V1 limits start right after them at 8 + 244 = 252.
  U32 u32At = 4;
  for (U32* pArray : apArrays) {
    for (U32 i = 0; i < nRows; ++i, u32At += 4) pArray[i] = getU32(p + u32At);
  }
  // Ping record: the frequency at 0, side, cycles and power at 4-6, the delay, sample period and
  // sample count at 8, 12 and 16, and the interval at 20; bytes 7, 22 and 23 are not read.
  for (U32 i = 0; i < nRows; ++i, u32At += 24) {
    const U8* pBeam = p + u32At;
    VARNOTH_BEAMS& beam = pBeams->VarnothBeam[i];
    beam.BeamFrequency = static_cast<S32>(getU32(pBeam));
    beam.u8LeftOrRight = pBeam[4];
    beam.u8TransmitCycles = pBeam[5];
    beam.u8TransmitPower = pBeam[6];
    beam.u32DelayToFirstSampleMicroSeconds = getU32(pBeam + 8);
    beam.u32SamplePeriodMicroSeconds = getU32(pBeam + 12);
    beam.u32NumberOfSamples = getU32(pBeam + 16);
    beam.u16MilliSecondsBetweenPings = getU16(pBeam + 20);
  }
}

// The eight limits, the unit type, model, contrast and test type, from the
// first limit on.
void decodeLimits(const U8* p, V2_TEST_PARAMETERS* pParams) {
  float* apLimits[] = {&pParams->fSpeedMinTestSpeed,
                       &pParams->fSpeedMaxTestSpeed,
                       &pParams->fWaterTemperatureMinTestWaterTemp,
                       &pParams->fWaterTemperatureMaxTestWaterTemp,
                       &pParams->fLcdTemperatureMinTestLcdTemp,
                       &pParams->fLcdTemperatureMaxTestLcdTemp,
                       &pParams->fBatteryVoltageMinTestBatteryVoltage,
                       &pParams->fBatteryVoltageMaxTestBatteryVoltage};
  // The eight limits are floats at offsets 0-28 in the order listed. The unit-type text starts at
  // 32, the model at 44, the contrast at 48 and the test type at 50, so the block runs to 52
  // bytes.
  for (U32 i = 0; i < 8; ++i) *apLimits[i] = getFloat(p + 4 * i);
  std::memcpy(pParams->cUnitType, p + 32, sizeof pParams->cUnitType);
  pParams->UnitMODEL_TYPE = getU32(p + 44);
  pParams->iFactoryContrast = getU16(p + 48);
  pParams->iTestType = getU16(p + 50);
}

// A request for the sonar block to the NVRAM task, waited for without limit.
// FALSE when the task has no mailbox or did not read or write all of it.
BOOLEAN askNvram(CMD_ID cmd, SONAR_DATA_BLOCK* pSonar) {
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TNVR);
  // With no mailbox published, nothing is allocated and nothing is sent.
  if (mbox == 0) return FALSE;
  // calloc zeroes the message, so bSuccess stays FALSE unless the NVRAM task sets it.
  auto* pMsg = static_cast<MSG_WRITE_SONAR_DATA*>(H_MEMORY_pvCalloc(1, sizeof(MSG_WRITE_SONAR_DATA)));
  pMsg->Header.Cmd = cmd;
  pMsg->pSonarData = pSonar;
  BOOLEAN bSuccess = FALSE;
  // The message is freed only after the wait returns, because the NVRAM task writes bSuccess into
  // it; any status other than lsSUCCESS gives FALSE.
  if (L_MBOX_SendWait(mbox, &pMsg->Header.msghdr, NORMAL_PRIORITY, SEMA_TEST_PARAMS) == lsSUCCESS) {
    bSuccess = pMsg->bSuccess;
  }
  H_MEMORY_vFree(pMsg);
  return bSuccess;
}

}  // namespace

// --- codecs -----------------------------------------------------------------------

void U_INLINETEST_vEncodeV3(const V3_TEST_PARAMETERS* pParams, U8* pu8Bytes) {
  // Zeroing first leaves every byte the layout does not name at zero. The layout is: version at 0,
  // eleven signed words at 4-25, the slot and beam counts at 26 and 27, six reserve words at
  // 28-39, then the beams from 40.
  std::memset(pu8Bytes, 0, U_INLINETEST_V3_BYTES);
  putU32(pu8Bytes, pParams->u32Version_X10);
  const S16 as16Head[] = {
      pParams->s16MaxSpeed,          pParams->s16MinSpeed,           pParams->s16MaxTransducerTemp,
      pParams->s16MinTransducerTemp, pParams->s16MaxPaddleWheelTemp, pParams->s16MinPaddleWheelTemp,
      pParams->s16MaxVoltage,        pParams->s16MinVoltage,         pParams->s16SatelliteNo,
      pParams->s16MinCNOvalue,       pParams->s16MaxCNOvalue};
  for (U32 i = 0; i < 11; ++i) putS16(pu8Bytes + 4 + 2 * i, as16Head[i]);
  pu8Bytes[26] = pParams->u8NumberMMC_Slots;
  pu8Bytes[27] = pParams->u8NumberSonarBeams;
  for (U32 i = 0; i < 6; ++i) putS16(pu8Bytes + 28 + 2 * i, pParams->as16Reserve[i]);
  for (U32 b = 0; b < U_INLINETEST_NUM_V3_BEAMS; ++b) {
    const V3_BEAM_DATA& beam = pParams->aBeamData[b];
    // In each beam, the eight named words take bytes 0-15 and the six reserve words bytes 16-27.
    U8* p = pu8Bytes + 40 + U_INLINETEST_V3_BEAM_BYTES * b;
    const S16 as16Beam[] = {beam.s16TransmitFrequency, beam.s16RecieverNumber, beam.s16Bandwidth,
                            beam.s16MinSignalLevel,    beam.s16MaxSignalLevel, beam.s16MinDepth,
                            beam.s16MaxDepth,          beam.s16NoiseFloor};
    for (U32 i = 0; i < 8; ++i) putS16(p + 2 * i, as16Beam[i]);
    for (U32 i = 0; i < 6; ++i) putS16(p + 16 + 2 * i, beam.as16BeamReserve[i]);
  }
}

// Mirror of the encoder at the same offsets, so encoding and then decoding gives back every field
// the encoder writes.
void U_INLINETEST_vDecodeV3(const U8* pu8Bytes, V3_TEST_PARAMETERS* pParams) {
  pParams->u32Version_X10 = getU32(pu8Bytes);
  S16* aps16Head[] = {
      &pParams->s16MaxSpeed,          &pParams->s16MinSpeed,           &pParams->s16MaxTransducerTemp,
      &pParams->s16MinTransducerTemp, &pParams->s16MaxPaddleWheelTemp, &pParams->s16MinPaddleWheelTemp,
      &pParams->s16MaxVoltage,        &pParams->s16MinVoltage,         &pParams->s16SatelliteNo,
      &pParams->s16MinCNOvalue,       &pParams->s16MaxCNOvalue};
  for (U32 i = 0; i < 11; ++i) *aps16Head[i] = getS16(pu8Bytes + 4 + 2 * i);
  pParams->u8NumberMMC_Slots = pu8Bytes[26];
  pParams->u8NumberSonarBeams = pu8Bytes[27];
  for (U32 i = 0; i < 6; ++i) pParams->as16Reserve[i] = getS16(pu8Bytes + 28 + 2 * i);
  for (U32 b = 0; b < U_INLINETEST_NUM_V3_BEAMS; ++b) {
    V3_BEAM_DATA& beam = pParams->aBeamData[b];
    const U8* p = pu8Bytes + 40 + U_INLINETEST_V3_BEAM_BYTES * b;
    S16* aps16Beam[] = {&beam.s16TransmitFrequency, &beam.s16RecieverNumber, &beam.s16Bandwidth,
                        &beam.s16MinSignalLevel,    &beam.s16MaxSignalLevel, &beam.s16MinDepth,
                        &beam.s16MaxDepth,          &beam.s16NoiseFloor};
    for (U32 i = 0; i < 8; ++i) *aps16Beam[i] = getS16(p + 2 * i);
    for (U32 i = 0; i < 6; ++i) beam.as16BeamReserve[i] = getS16(p + 16 + 2 * i);
  }
}

void U_INLINETEST_vDecodeV1(const U8* pu8Bytes, V1_TEST_PARAMETERS* pParams) {
  // Cleared first, so every field V1 does not hold reads 0.
  std::memset(static_cast<void*>(pParams), 0, sizeof *pParams);
  pParams->iNumberOfBeams = getU32(pu8Bytes);
  pParams->iNumberOfBeamRelatedParameters = getU32(pu8Bytes + 4);
  decodeBeams(pu8Bytes + 8, U_INLINETEST_V1_BEAMS, &pParams->MyBeamData);
  decodeLimits(pu8Bytes + 252, pParams);
}

void U_INLINETEST_vDecodeV2(const U8* pu8Bytes, V2_TEST_PARAMETERS* pParams) {
  std::memset(static_cast<void*>(pParams), 0, sizeof *pParams);
  pParams->iNumberOfBeams = getU32(pu8Bytes);
  pParams->iNumberOfBeamRelatedParameters = getU32(pu8Bytes + 4);
  decodeBeams(pu8Bytes + 8, U_INLINETEST_V2_BEAMS, &pParams->MyBeamData);
  // The V2 limits start at 396, and the extra fields follow from 448. Byte 451 and the bytes
  // between the single-byte fields and the next word are skipped, so each word starts on a
  // multiple of 4.
  decodeLimits(pu8Bytes + 396, pParams);
  pParams->maxCNOvalue = pu8Bytes[448];
  pParams->minCNOvalue = pu8Bytes[449];
  pParams->satelliteNo = pu8Bytes[450];
  pParams->u32factoryVcom = getU32(pu8Bytes + 452);
  pParams->GPSInternal = pu8Bytes[456];
  pParams->eCountry = getU32(pu8Bytes + 460);
  pParams->fWaterTempMinTestAuxWaterTemp = getFloat(pu8Bytes + 464);
  pParams->fWaterTempMaxTestAuxWaterTemp = getFloat(pu8Bytes + 468);
  pParams->bandwidth = pu8Bytes[472];
}

void U_INLINETEST_vBlockToBytes(const SONAR_DATA_BLOCK* pBlock, U8* pu8Bytes) {
  // Each 16-bit word of the block becomes two bytes, low byte first: 0x1234 is written as 34 12.
  for (U32 i = 0; i < H_NVRAM_SONAR_BYTES / 2; ++i) putU16(pu8Bytes + 2 * i, pBlock->data[i]);
}

void U_INLINETEST_vBytesToBlock(const U8* pu8Bytes, SONAR_DATA_BLOCK* pBlock) {
  for (U32 i = 0; i < H_NVRAM_SONAR_BYTES / 2; ++i) pBlock->data[i] = getU16(pu8Bytes + 2 * i);
}

void U_INLINETEST_vBuildSonarBlock(const V3_TEST_PARAMETERS* pParams, SONAR_DATA_BLOCK* pBlock) {
  // Starts zeroed, so any bytes past the V3 layout are stored as 0.
  U8 au8Bytes[H_NVRAM_SONAR_BYTES] = {};
  U_INLINETEST_vEncodeV3(pParams, au8Bytes);
  U_INLINETEST_vBytesToBlock(au8Bytes, pBlock);
}

// --- the store ----------------------------------------------------------------------

BOOLEAN U_INLINETEST_bWriteSonarData(SONAR_DATA_BLOCK* pSonar) {
  return askNvram(CMD_ID_WRITE_SONAR_DATA, pSonar);
}

// The result is dropped: on failure, pSonar keeps whatever the caller left in it.
void U_INLINETEST_vReadSonarData(SONAR_DATA_BLOCK* pSonar) { (void)askNvram(CMD_ID_READ_SONAR_DATA, pSonar); }

void vCopyV1_Struct_to_V2_Struct(const V1_TEST_PARAMETERS* pV1, V2_TEST_PARAMETERS* pV2) {
  // Whatever V1 does not hold reads 0, never what the record held before.
  std::memset(static_cast<void*>(pV2), 0, sizeof *pV2);
  pV2->iNumberOfBeams = pV1->iNumberOfBeams;
  pV2->iNumberOfBeamRelatedParameters = pV1->iNumberOfBeamRelatedParameters;
  // Only the beam count is copied here; the ping settings are not carried over at all.
  pV2->MyBeamData.iNumberOfBeam = pV1->MyBeamData.iNumberOfBeam;
  pV2->fSpeedMinTestSpeed = pV1->fSpeedMinTestSpeed;
  pV2->fSpeedMaxTestSpeed = pV1->fSpeedMaxTestSpeed;
  pV2->fWaterTemperatureMinTestWaterTemp = pV1->fWaterTemperatureMinTestWaterTemp;
  pV2->fWaterTemperatureMaxTestWaterTemp = pV1->fWaterTemperatureMaxTestWaterTemp;
  pV2->fLcdTemperatureMinTestLcdTemp = pV1->fLcdTemperatureMinTestLcdTemp;
  pV2->fLcdTemperatureMaxTestLcdTemp = pV1->fLcdTemperatureMaxTestLcdTemp;
  pV2->fBatteryVoltageMinTestBatteryVoltage = pV1->fBatteryVoltageMinTestBatteryVoltage;
  pV2->fBatteryVoltageMaxTestBatteryVoltage = pV1->fBatteryVoltageMaxTestBatteryVoltage;
  pV2->UnitMODEL_TYPE = pV1->UnitMODEL_TYPE;
  pV2->iFactoryContrast = pV1->iFactoryContrast;
  pV2->iTestType = pV1->iTestType;
  // The old layout kept its first two beams the other way round.
  constexpr U32 au32From[U_INLINETEST_V1_BEAMS] = {1, 0, 2, 3, 4};
  const V2_BEAM_DATA& from = pV1->MyBeamData;
  V2_BEAM_DATA& to = pV2->MyBeamData;
  for (U32 i = 0; i < U_INLINETEST_V1_BEAMS; ++i) {
    const U32 j = au32From[i];
    to.iTransmittFrequency[i] = from.iTransmittFrequency[j];
    to.iSonarMinTestDepth[i] = from.iSonarMinTestDepth[j];
    to.iSonarMaxTestDepth[i] = from.iSonarMaxTestDepth[j];
    to.iSonarMinPeakReturn[i] = from.iSonarMinPeakReturn[j];
    to.iSonarMaxPeakReturn[i] = from.iSonarMaxPeakReturn[j];
    to.iSonarMaxTestNoiseFloor[i] = from.iSonarMaxTestNoiseFloor[j];
  }
}

void vUpdateNVR_to_V3_Struct(const V2_TEST_PARAMETERS* pV2, V3_TEST_PARAMETERS* pV3) {
  // 30 is above 9, so the loader decodes a block carrying it as V3 and does not convert it again.
  pV3->u32Version_X10 = 30;
  // The cast keeps only the low 8 bits of the beam count.
  pV3->u8NumberSonarBeams = static_cast<U8>(pV2->iNumberOfBeams);
  pV3->s16MaxSpeed = floatToS16(pV2->fSpeedMaxTestSpeed);
  pV3->s16MinSpeed = floatToS16(pV2->fSpeedMinTestSpeed);
  pV3->s16MaxTransducerTemp = floatToS16(pV2->fWaterTemperatureMaxTestWaterTemp);
  pV3->s16MinTransducerTemp = floatToS16(pV2->fWaterTemperatureMinTestWaterTemp);
  pV3->s16MaxPaddleWheelTemp = floatToS16(pV2->fWaterTempMaxTestAuxWaterTemp);
  pV3->s16MinPaddleWheelTemp = floatToS16(pV2->fWaterTempMinTestAuxWaterTemp);
  pV3->s16MaxVoltage = floatToS16(pV2->fBatteryVoltageMaxTestBatteryVoltage);
  pV3->s16MinVoltage = floatToS16(pV2->fBatteryVoltageMinTestBatteryVoltage);
  pV3->s16SatelliteNo = pV2->satelliteNo;
  pV3->s16MinCNOvalue = pV2->minCNOvalue;
  pV3->s16MaxCNOvalue = pV2->maxCNOvalue;
  const V2_BEAM_DATA& from = pV2->MyBeamData;
  // pV3 is not cleared here: the receiver number, the reserve words and the slot count keep
  // whatever the caller's record held.
  for (U32 i = 0; i < U_INLINETEST_NUM_V3_BEAMS; ++i) {
    V3_BEAM_DATA& beam = pV3->aBeamData[i];
    // Each cast keeps the low 16 bits: 50000 becomes -15536.
    beam.s16TransmitFrequency = static_cast<S16>(from.iTransmittFrequency[i]);
    beam.s16MinSignalLevel = static_cast<S16>(from.iSonarMinPeakReturn[i]);
    beam.s16MaxSignalLevel = static_cast<S16>(from.iSonarMaxPeakReturn[i]);
    beam.s16MinDepth = static_cast<S16>(from.iSonarMinTestDepth[i]);
    beam.s16MaxDepth = static_cast<S16>(from.iSonarMaxTestDepth[i]);
    beam.s16NoiseFloor = static_cast<S16>(from.iSonarMaxTestNoiseFloor[i]);
    // Every V3 beam gets the single V2 bandwidth byte.
    beam.s16Bandwidth = pV2->bandwidth;
  }
}

void U_INLINETEST_vLoadTestParametersUserTest(V3_TEST_PARAMETERS* v3TestParams) {
  U_INLINETEST_vReadSonarData(&SDBSonar);
  U8 au8Bytes[H_NVRAM_SONAR_BYTES];
  U_INLINETEST_vBlockToBytes(&SDBSonar, au8Bytes);
  // The first word is taken as the version. Above 9, the block is already V3: it is decoded and
  // nothing is written back.
  if (getU32(au8Bytes) > 9) {
    U_INLINETEST_vDecodeV3(au8Bytes, v3TestParams);
    return;
  }
  // After this trim, u32Last is one past the last non-zero byte of the block.
  U32 u32Last = H_NVRAM_SONAR_BYTES;
  while (u32Last > 0 && au8Bytes[u32Last - 1] == 0) --u32Last;
  if (u32Last == 0) {
    // Nothing was ever stored: there is no record to convert or to mark.
    std::memset(static_cast<void*>(v3TestParams), 0, sizeof *v3TestParams);
    return;
  }
  V2_TEST_PARAMETERS v2{};
  // The position of the last non-zero byte picks the old layout. For example, a block ending with
  // a V2 bandwidth byte at 472 has u32Last - 1 = 472 and decodes as V2, while one ending with the
  // V1 contrast at 300 decodes as V1.
  if (u32Last - 1 <= 300) {
    V1_TEST_PARAMETERS v1{};
    U_INLINETEST_vDecodeV1(au8Bytes, &v1);
    vCopyV1_Struct_to_V2_Struct(&v1, &v2);
  } else {
    U_INLINETEST_vDecodeV2(au8Bytes, &v2);
  }
  // The converted record is written back in V3 form, so the next load takes the direct path at the
  // version check, and the database entry is marked.
  vUpdateNVR_to_V3_Struct(&v2, v3TestParams);
  U_INLINETEST_vEncodeV3(v3TestParams, au8Bytes);
  U_INLINETEST_vBytesToBlock(au8Bytes, &SDBSonar);
  (void)U_INLINETEST_bWriteSonarData(&SDBSonar);
  (void)H_DATABASE_bUpdateEverythingU32(DBID_STTP, U_INLINETEST_LOADED_STTP, P_TESTMODE, D_UNKNOWN, nullptr,
                                        DB_NEVER_STALE);
}

// --- the test screen's drawers ----------------------------------------------------------

namespace {

// Indices into gCOLOR_pcolColorTable for the key and data blocks' background and text colours.
constexpr U32 kBackgroundSlot = 35;
constexpr U32 kTextSlot = 32;
constexpr POINT kKeyAnchor = {2, 28};
constexpr U32 kKeyBlockWidth = 800;

}  // namespace

const FONT_DEF* U_INLINETEST_pFont(void) {
  // Picks the first font while U_WSTRING_bIsUnicodeLanguage holds, and the size-17 bold one
  // otherwise.
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

void U_INLINETEST_vDrawStatusMessage(BITMAP* pBitmap, char* pStatusMessage) {
  U_DIALOG_vDrawDialog(pBitmap, pStatusMessage, U_INLINETEST_pFont(), nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_SCREEN_CENTER);
}

void U_INLINETEST_vDrawKeyMessage(BITMAP* pBitmap, char* pKeyMessage, char* pLastKeyAction,
                                  char* pPrevKeyAction) {
  const FONT_DEF* pFont = U_INLINETEST_pFont();
  U_DIALOG_vDrawDialog(pBitmap, pKeyMessage, pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_SCREEN_CENTER);
  POINT anchor = kKeyAnchor;
  // The first block's returned height moves the anchor down, so the previous action is drawn
  // directly under the last one.
  anchor.y += static_cast<S32>(U_DIALOG_u32DrawMessageBlock(
      pBitmap, pLastKeyAction, pFont, 0, JUSTIFICATION_LEFT, JUSTIFICATION_TOP, &anchor, kKeyBlockWidth,
      gCOLOR_pcolColorTable[kBackgroundSlot], gCOLOR_pcolColorTable[kTextSlot]));
  (void)U_DIALOG_u32DrawMessageBlock(pBitmap, pPrevKeyAction, pFont, 0, JUSTIFICATION_LEFT, JUSTIFICATION_TOP,
                                     &anchor, kKeyBlockWidth, gCOLOR_pcolColorTable[kBackgroundSlot],
                                     gCOLOR_pcolColorTable[kTextSlot]);
}

void U_INLINETEST_vDrawSonarData(BITMAP* pBitmap, char* pKeyMessage, U32 u32DataLine) {
  const FONT_DEF* pFont = U_INLINETEST_pFont();
  const S32 s32High = static_cast<S32>(pBitmap->pixels_high);
  POINT anchor = {0, pBitmap->s32ClipTop - 2 - s32High * (static_cast<S32>(u32DataLine) - 1) / 8};
  U32 u32Width = G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pKeyMessage)) + 8;
  // The block is the text width plus 8, but no wider than the bitmap less 2, or 0 when the bitmap
  // is 2 pixels wide or narrower.
  const U32 u32Most = pBitmap->pixels_wide > 2 ? static_cast<U32>(pBitmap->pixels_wide) - 2 : 0;
  if (u32Width > u32Most) u32Width = u32Most;
  U_DIALOG_vDrawMessageBlockOutlined(pBitmap, pKeyMessage, pFont, 0, JUSTIFICATION_CENTER, JUSTIFICATION_TOP,
                                     &anchor, u32Width, gCOLOR_pcolColorTable[kBackgroundSlot],
                                     gCOLOR_pcolColorTable[kTextSlot], gCOLOR_pcolColorTable[kTextSlot]);
}
