// Fish detection: the fish found in one ping and the strict criteria they
// were judged by.
#pragma once

#include "kernel/l_types.h"
#include "sonar/beam.h"

constexpr U32 S_FISHID_MAX_TARGETS = 6;

// The strict criteria of a fish's ping.
struct FISH_CRITERIA {
  U8 u8MinPeakAmplitude;   // least peak a fish may have
  U8 u8MaxPeakAmplitude;   // largest peak a fish may have
  BOOLEAN bRemovedFish;    // the fish failed the strict test
  U32 u32MinElongationUs;  // shortest echo, microseconds
  U32 u32MaxElongationUs;  // longest echo, microseconds
  U32 u32ElongationUs;     // this echo's length, microseconds
};

// One fish.
struct FISH_TARGET {
  U32 u32DepthInSamples;                  // sample index of the echo's peak
  U8 u8Size;                              // 0 small, 1 medium, 2 large
  U8 u8Peak;                              // peak value of the echo
  BEAM beam;                              // beam of the ping
  BOOLEAN bIgnoreThisFish;                // not drawn: another instance shows it
  BOOLEAN bIdPlusThisFish;                // draw the depth beside the symbol
  FISH_CRITERIA criteria;                 // the strict criteria of its ping
  struct FISH_TARGET* pPreviousInstance;  // the same fish in an earlier column;
                                          // itself when dropped by the strict test
};

// The fish of one ping or one display column.
struct FISH_TARGET_LIST {
  U8 u8NumberOfTargets;                      // at most 6
  BOOLEAN bSimulatedFishList;                // the list came from the simulator
  FISH_TARGET target[S_FISHID_MAX_TARGETS];  // the first u8NumberOfTargets count
};
