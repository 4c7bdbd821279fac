// Fish detection: the fish found in one ping and the strict criteria they
// were judged by, and the lists of fish that the accumulators gather.
//
// What stands here until fish detection comes: the scan finds no fish; the
// merge and copy are whole.
#pragma once

#include "kernel/l_types.h"
#include "sonar/beam.h"
#include "sonar/water_type.h"

struct PING_DESCRIPTOR;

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

// Fills the list with the fish of one ping of beam 0 or 1 (for now: none,
// not simulated). Takes RES_FISHID.
void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* pReturn,
                           WATER_TYPE eWaterType, U8 u8FishSensitivity);

// Merges new fish into a list, under RES_FISHID: a new fish that is not
// ignored is absorbed by the first existing one, not ignored, less than half
// a foot of samples away (the larger size and beam number stay); any other
// is appended while the list holds fewer than 6. A simulated new list makes
// the existing one simulated.
void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish);

// Copies the count (at most 6), the simulated flag and the used targets.
// Takes no lock: the caller holds what guards the lists.
void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource);
