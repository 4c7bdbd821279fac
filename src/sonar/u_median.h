// Running median filters over byte samples. Nothing in the unit calls them.
#pragma once

#include "kernel/l_types.h"

// A sorted window of seven samples with their positions.
struct MEDIAN7_WINDOW {
  U8 au8Value[7];       // ascending
  S32 as32Position[7];  // position of each value in the data
};

// Running median of u32FilterLength samples centred on each sample: length 7
// through a sorted window (U_MEDIAN_vReplace7), 5 through u32FastMedian5, 3
// directly, any other through a 256-bin histogram (the upper middle for an
// even length). Outside the data the window takes the first sample before
// the start and the last after the end (the histogram: the sample itself
// before the start). The first and the last output copy the first and the
// last input; a length below 2 copies the data.
void U_MEDIAN_vFilter(const U8* pu8Data, U8* pu8Filtered, U32 u32DataLength, U32 u32FilterLength);

// The median of five values.
U32 u32FastMedian5(U32 a, U32 b, U32 c, U32 d, U32 e);

// Takes the entry at s32OldPosition out of the window and puts u8New (at
// s32NewPosition) in its sorted place; the median is au8Value[3].
void U_MEDIAN_vReplace7(MEDIAN7_WINDOW* pWindow, S32 s32OldPosition, U8 u8New, S32 s32NewPosition);
