// Time-varied gain of one ping: the attenuation of the transmit frequency's
// curve, falling with echo time, is taken off every sample, with the
// surface-clutter slope added over the first 8,192 us; and its inverse,
// which turns stored display samples back into raw ones.
#pragma once

#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"
#include "sonar/water_type.h"

// One step of a gain curve: the attenuation taken off each sample, and how
// long after the previous step it lasts.
struct ATT_DEPTH_PAIR {
  U8 u8Attenuation;              // subtracted from each sample
  U32 u32RunLengthMicroSeconds;  // length of the step
};

// A gain curve.
struct RLE_TVG_DESCRIPTOR {
  U32 u32TableLength;                    // number of pairs
  const ATT_DEPTH_PAIR* pAttDepthTable;  // the first pair
};

constexpr U32 S_TVG_CURVE_STEPS = 198;
constexpr U32 S_TVG_SUPPRESSION_US = 8192;  // the surface-clutter slope fades out by then

// The curves in use; the 200 kHz table shares the 83 kHz curve.
extern const RLE_TVG_DESCRIPTOR* const pTvg50kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg83kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg83kHzTableIceMode;
extern const RLE_TVG_DESCRIPTOR* const pTvg200kHzTable;
extern const RLE_TVG_DESCRIPTOR* const pTvg200kHzTableIceMode;

// The surface-clutter slope by water (row 1 WATER_SALT_DEEP, row 0 the
// others) and suppression level 1-10 (column level - 1).
extern const S16 s16SuppressionSlopes[2][10];

// The curve a transmit frequency takes: up to 59,999 Hz the 50 kHz curve, up
// to 99,999 Hz the 83 kHz one, above the 200 kHz one (the ice variants in
// ice mode).
const RLE_TVG_DESCRIPTOR* S_TVG_pSelectCurve(U32 u32TransmitFrequencyHertz);

// Gain of one ping from pu8RawData into pu8TvgdData over the ping's sample
// count (at most 33,000) at its sample period: raw - attenuation, or 0 when
// raw is not above it. With bUseSuppression the slope of the water and
// level (clamped to 1-10) adds s x (8192 - t) / 8192 while t < 8192 us; a
// total above 255 gives 0, a negative one counts as 0. A scale other than 0
// takes (attenuation x scale) >> 10 instead of the attenuation.
void S_TVG_TvgRawSonar(PING_DESCRIPTOR* pPing, U8* pu8RawData, U8* pu8TvgdData, U8 u8SuppressionLevel,
                       BOOLEAN bUseSuppression, WATER_TYPE eWaterType, U32 u32TvgScale);

// The inverse: 0 stays 0, any other sample becomes min(sample + attenuation,
// 255); no scale, no suppression.
void S_TVG_ReverseTvgSonar(const PING_DESCRIPTOR* pPing, const U8* pu8TvgdData, U8* pu8RawData);

// Store the Clear (TRUE) / Max (FALSE) choices of the 2-D and imaging beams;
// the gain does not consult them (the caller passes a scale instead).
void S_TVG_TvgRawSonarSet2DMode(BOOLEAN b2DTvgOn);
void S_TVG_TvgRawSonarSetImagingMode(BOOLEAN bImagingTvgOn);
BOOLEAN S_TVG_b2DMode();
BOOLEAN S_TVG_bImagingMode();

// Selects the ice curves.
void S_TVG_vSetIceMode(BOOLEAN bIceMode);
