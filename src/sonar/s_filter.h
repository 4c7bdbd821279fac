// Sample filters of one ping: the running average of each beam, the 2-of-2
// filter against the previous ping, and the noise removal. All work on byte
// samples, at most 33,000 of them, and allocate nothing.
#pragma once

#include "kernel/l_types.h"
#include "platform/beam.h"

// Zeroes the running averages of all five beams.
void S_FILTER_vInitExponentialAverageData();

// Advances the beam's average by one ping, avg = (avg x (F - 1) + raw) / F
// per sample (truncating), and copies it into
// pu8DecayedAverageData. Nothing happens for a missing buffer, F <= 1, no
// samples or a beam above 4; at most 33,000 samples are taken.
void S_FILTER_vGetExponentialAverageData(U32 u32NumberOfSamples, BEAM Beam, const U8* pu8RawSonarData,
                                         U8* pu8DecayedAverageData, U8 u8AveragingFactor);

// Per sample, with p the previous ping's sample: the new sample when it is
// below (p x 5) / 4, else p (bMinFilter: min(new, p)); the new sample then
// replaces p.
void S_FILTER_v2of2Filter(U32 u32NumberOfSamples, const U8* pu8Input, U8* pu8PrevInput, U8* pu8Output,
                          BOOLEAN bMinFilter);

// Output i is 0 where reference sample i is below the level, else input i
// (input and output may be the same buffer).
void S_FILTER_vNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8NoiseIn, const U8* pu8FilterIn,
                            U8* pu8FilterOut, U8 u8NoiseLevel);

// Both in one pass: a raw sample below the level gives 0 and stores 0 as the
// previous sample; otherwise the 2-of-2 rule (when active) or the raw sample.
// Nothing in the unit calls it.
void S_FILTER_vFilterAndNoiseRemoval(U32 u32NumberOfSamples, const U8* pu8RawSonarData, U8* pu8FilteredData,
                                     U8* pu8PreviousRawData, BOOLEAN b2Of2FilterActive,
                                     U8 u8BackgroundNoiseLevel);
