// Matched filter of one ping against a template of the transmit pulse's
// length. Nothing in the unit calls it.
#pragma once

#include <array>

#include "kernel/l_types.h"

constexpr U32 S_MATCHEDFILTER_ROWS = 127;
constexpr U32 S_MATCHEDFILTER_TAPS = 64;

// The templates: row r - 1 for a pulse of about r x 64 samples of 26 us.
extern const std::array<std::array<S8, S_MATCHEDFILTER_TAPS>, S_MATCHEDFILTER_ROWS> as8FilterWeights;

// Template row r = min(127, (f x 832 + cycles x stretch x 1,000,000) /
// (f x 1664)); r < 2 (or f = 0) copies the input. Otherwise output i is the
// sum over k < min(64, u32OutLength - i) of input i + k x weight k of row
// r - 1: 32,768 or more gives 255, a negative sum 0, others the sum >> 7.
// The input must hold u32OutLength samples.
void S_MATCHEDFILTER_vFilter(const U8* pu8Input, U8* pu8Output, U32 u32OutLength, U32 u32TxFrequencyHertz,
                             U8 u8TxCycles, U8 u8PulseStretchingFactor);
