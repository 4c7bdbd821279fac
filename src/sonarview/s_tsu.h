// The sonar column store: per beam a ring of stored display columns, each a
// whole ping resampled to at most 2,048 samples with its position, depth,
// noise flag and time stamp.
#pragma once

#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"  // SONAR_PING_LOCATION

constexpr U32 S_TSU_COLUMN_SAMPLES = 2048;

// One stored column; the processing side's hand-over fills all but
// u32TSUDataLength, which the owner of the buffer sets.
struct TSU_STORE_COLUMN {
  U8 u8SampleFactor;              // raw samples per stored sample (1 or more)
  U32 u32SamplesInStore;          // stored samples; 0: the column holds no ping
  U8* au8Data;                    // the column's sample buffer
  SONAR_PING_LOCATION Location;   // the boat's position at the ping
  float fDepthMetres;             // bottom depth of the ping, 0 none
  U32 u32SmoothedDepthInSamples;  // smoothed bottom depth in raw samples
  BOOLEAN bNoiseTooHighForBlend;  // the beam's noise was too high
  U32 u32TimeStamp;               // ping time, milliseconds
  U32 u32TSUDataLength;           // size of au8Data
};

// Display columns of a full screen's store.
constexpr U32 S_TSU_FULL_SCREEN_COLUMNS = 820;

// A beam's ring of stored display columns headed by the index of the next
// column to be written; the bottom-lock fish drawing reads the smoothed
// bottom of the stored columns, newest first.
struct FULL_SCREEN_TSU {
  U32 u32NextIndex;
  TSU_STORE_COLUMN Column[S_TSU_FULL_SCREEN_COLUMNS];
};
