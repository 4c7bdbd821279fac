// Column resampling: turns a run of 8-bit samples into a run of another
// length, averaging when it shrinks and interpolating linearly (15-bit fixed
// point) when it stretches; output beyond the valid input is 0 (no echo).
#pragma once

#include "kernel/l_types.h"

// Writes exactly u32OutputLength samples from u32InputLength input samples,
// of which the first u32ExtentOfInputData hold data (more than the input
// length counts as the input length). Reads no input sample at or past the
// extent: a stretch that would interpolate with one takes the last valid
// sample instead. A shrinking run averages its own samples in 32 bits,
// however long.
void S_FRESAMPLE_vFastResample(const U8* pu8InData, U32 u32InputLength, U32 u32ExtentOfInputData,
                               U8* pu8OutData, U32 u32OutputLength);

// Largest of the bytes from pu8FirstElement to pu8LastElement inclusive; 0
// when the last lies before the first. Nothing in the unit calls it.
U8 S_FRESAMPLE_u8FindMax(const U8* pu8FirstElement, const U8* pu8LastElement);

// Mean of the bytes from pu8FirstElement to pu8LastElement inclusive; 0 when
// the last lies before the first. Nothing in the unit calls it.
U8 S_FRESAMPLE_u8FindAvg(const U8* pu8FirstElement, const U8* pu8LastElement);
