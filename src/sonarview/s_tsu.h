// The sonar column store: per beam a ring of stored display columns, each a
// whole ping resampled to at most 2,048 samples with its position, depth,
// noise flag and time stamp. It is the picture's source of truth: a view
// re-renders its history from it after a change of range, palette or gain,
// and the cursor reads position and depth from it. RES_TSU guards every
// store.
#pragma once

#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"  // SONAR_PING_LOCATION

constexpr U32 S_TSU_COLUMN_SAMPLES = 2048;

// One stored column; the processing side's hand-over fills all but
// au8Data and u32TSUDataLength, which belong to the store.
struct TSU_STORE_COLUMN {
  U8 u8SampleFactor;              // raw samples per stored sample (1 or more)
  U32 u32SamplesInStore;          // stored samples; 0: the column holds no ping
  U8* au8Data;                    // the column's sample buffer (fixed)
  SONAR_PING_LOCATION Location;   // the boat's position at the ping
  float fDepthMetres;             // bottom depth of the ping, 0 none
  U32 u32SmoothedDepthInSamples;  // smoothed bottom depth in raw samples
  BOOLEAN bNoiseTooHighForBlend;  // the beam's noise was too high
  U32 u32TimeStamp;               // ping time, milliseconds
  U32 u32TSUDataLength;           // size of au8Data
};

// Display columns of a full screen's store.
constexpr U32 S_TSU_FULL_SCREEN_COLUMNS = 820;

// A beam's ring of stored columns. The newest column is the one before
// u32NextFreeColumn (wrapping 0 -> 819).
struct FULL_SCREEN_TSU {
  U32 u32NextFreeColumn;                                  // the column the next ping fills
  TSU_STORE_COLUMN aTsuStore[S_TSU_FULL_SCREEN_COLUMNS];  // the ring
};

// Empties a column: no samples, factor 1, no depth, position or time, noise
// flag clear; the buffer (when there is one) all zero. The buffer and its
// length stay.
void S_TSU_vResetColumn(TSU_STORE_COLUMN* pTsuColumn);

// Copies every field of the source into the destination but keeps the
// destination's own buffer, into which it copies the source's
// u32TSUDataLength samples (at most the destination's length; a missing
// buffer on either side copies no sample).
void S_TSU_vCopyTsuColumn(TSU_STORE_COLUMN* DestColumn, const TSU_STORE_COLUMN* SrcColumn);
