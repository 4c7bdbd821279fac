// The bottom finder: turns one received ping into the echo time of the
// bottom. It builds a detection threshold for every sample, scans the
// gain-corrected samples for echoes that rise above it, tests each echo and
// keeps the strongest in a list ranked by energy.
//
// A tracker per beam remembers the bottom from ping to ping and chooses it
// from that list; the last five results of a beam are averaged by age.
#pragma once

#include <array>

#include "core/u_convert.h"
#include "kernel/l_types.h"
#include "sonar/t_n_ping.h"

// Samples a ping's buffers hold; the threshold array and averaged rows are
// this long.
constexpr U32 S_DEPTH_MAX_SAMPLES = 33000;
// Candidates the finder keeps per ping.
constexpr U32 S_DEPTH_MAX_CANDIDATES = 10;

// One possible echo.
struct TARGETCANDIDATE {
  U32 u32StartIndex;              // first sample whose window mean reached the threshold
  U32 u32StopIndex;               // last sample of the stretch
  U32 u32PeakIndex;               // greatest raw sample (first of equals)
  U8 u8TVGPeak;                   // greatest gain-corrected sample
  U8 u8RawPeak;                   // greatest raw sample
  U32 u32ElongationMicroSeconds;  // length of the stretch
  U64 u64Energy;                  // energy above the threshold
  U64 u64EnergyTotal;             // total energy
};

// Power of a sample value (90 dB over 255 counts, full scale at 255).
extern const std::array<U32, 256> g_pu32AntiLogTable;
// Amplitude of a sample value (2^15 over 255 counts, 16 at 0).
extern const std::array<U32, 256> PU32_ANTI_LOG_TABLE_AMP;

// Round-trip time of the bottom in microseconds, 0 when none. The search
// starts at u32StartSearchMicroSeconds (moved closer in very shallow
// pings); the stop time has no effect, the search runs to the last sample.
// The descriptor is read, never written. Not to be entered by two threads.
U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* pPing, U32 u32StartSearchMicroSeconds,
                         U32 u32StopSearchMicroSeconds);

// Keeps the beam's result (a sample index, 0 for none) with its time stamp
// and returns the mean of the last five, weighted by age; results older
// than 500 ms do not count. A step of the finder.
U32 S_DEPTH_u32SmoothDepthIndex(BEAM Beam, U32 u32Index, U32 u32TimeStampMs);

// TRUE ranks echoes by their energy above the threshold, FALSE by their
// total energy. Called by the processing task only.
void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold);
// The criterion in force.
BOOLEAN S_DEPTH_bEnergyCriteriaFlag();

// --- echo search ----------------------------------------------------------------

// Inserts a copy of the candidate in the list in energy order, highest
// first (ahead of older entries of equal energy); the key is the criterion
// in force. A full list loses its last entry, or the newcomer when it is the
// weakest. Also used by fish detection with its own list.
void S_DEPTH_vAddCandidateToList(TARGETCANDIDATE* pSortedCandidates, U32* pu32CandidatesInList,
                                 const TARGETCANDIDATE* pCandidate, U32 u32SizeOfList);

// Scans the gain-corrected samples from u32StartIndex to the end against the
// threshold (one entry per sample when bPerSampleThreshold, else entry 0
// alone), tests every echo and fills the list of S_DEPTH_MAX_CANDIDATES;
// returns the count. fLowerDepthMetres bounds the threshold-limit test.
U32 S_DEPTH_u32SearchCandidates(const PING_DESCRIPTOR* pPing, U32 u32StartIndex, const U8* pu8Threshold,
                                BOOLEAN bPerSampleThreshold, float fLowerDepthMetres,
                                TARGETCANDIDATE* pCandidates);

// TRUE when the echo is at least as long as its depth band and transmit
// frequency ask.
BOOLEAN S_DEPTH_bElongationTest(const TARGETCANDIDATE* pCandidate, const PING_DESCRIPTOR* pPing);
// TRUE when the echo is not ragged: at most 45 crossings of the threshold
// and at least three samples per crossing.
BOOLEAN S_DEPTH_bNoiseTest(const TARGETCANDIDATE* pCandidate, const U8* pu8Data, const U8* pu8Threshold,
                           BOOLEAN bPerSampleThreshold);

// Sample index of a depth of (depth offset + fFeet) feet in this ping.
U32 S_DEPTH_u32IndexOfFeet(const PING_DESCRIPTOR* pPing, float fFeet);
// Depth in metres of a sample index in this ping.
float S_DEPTH_fMetresOfIndex(const PING_DESCRIPTOR* pPing, U32 u32Index);

// --- detection threshold ----------------------------------------------------------

// Fills pu8Threshold[0 … samples − 1] with a threshold that follows the
// background of pData (the gain-corrected samples) down the water column,
// ramped towards the surface; the raw samples tell a saturated surface.
void S_DEPTH_vMedianThresholdDepthDep2018b(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData);
// The older variant with medians at fixed spacing; nothing calls it.
void S_DEPTH_vMedianThreshold(PING_DESCRIPTOR* pPing, U8* pu8Threshold, const U8* pData);
// Copies every s32Step-th input byte into s32OutLength output bytes, 0 once
// the input position reaches s32InLength.
void S_DEPTH_vMemCopyWithStep(U8* pu8Out, const U8* pu8In, S32 s32InLength, S32 s32OutLength, S32 s32Step);
// The (k + 1)-th smallest value of the array (the last for k past it); the
// array is left as it is.
U8 S_DEPTH_u8GetKthSmallest(U8* u8Array, U32 u32Length, U32 k);

// --- tracker of the down-looking 2D beams (0 and 1) -----------------------------------

// Remembers the bottom of one beam: the last 11 chosen peaks, the lock and
// the watches on multiple echoes and on a stronger echo shallower than it.
struct BottomTracker2018 {
  U32 u32PeakHist[11];            // last 11 chosen peak indices
  U32 u32PeakHistTemp[11];        // work copy for the median
  U32 u32PeakHistIndex;           // next position; above 10 the history is empty
  U32 u32LockCount;               // 0-20; 16 and above is locked
  U32 u32LastPeakIndex;           // tracked bottom
  U32 u32PatternInLockCount;      // pings a multiple-echo pattern pointed elsewhere
  U32 u32PatternInLockPeakIndex;  // that pattern's echo at its last sighting
  U32 u32ReverseHoldCount;        // pings held without a candidate near the bottom
  U32 u32EnergyTrackedPeak;       // smoothed energy of the tracked echo
  U32 u32EnergyPeakZero;          // smoothed energy of the strongest other echo
  U32 u32PeakZeroPeakIndex;       // where that echo was last seen
  U32 u32PeakZeroPeakCnt;         // pings it stayed put, 0-5
};

// Chooses the bottom among the candidates (at least one) and moves their
// peaks to the leading edges of their echoes: the candidate's index, or 0xFF.
U8 S_DEPTH_u8DepthAlgorithmsWindowTest2018(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing,
                                           U32 u32Candidates, BottomTracker2018* pbottomTrackerData);
// Filters a chosen peak through the history: the index to report plus one
// (1: nothing to report while the lock builds).
U32 S_DEPTH_u32MedianFilt(U32 u32NewPeakIndex, BottomTracker2018* pbottomTrackerData);
// Median of the 11 history entries.
U32 S_DEPTH_u32MedianFind(BottomTracker2018* pbottomTrackerData);
// Leading edge of one candidate's echo on the beam's averaged samples.
U32 S_DEPTH_u32RefinePeakLocation(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing,
                                  U8 u8SelectedCandidateIndex);
// The first echo of a multiple-echo pattern the reference candidate belongs
// to (the reference being a later return of it), or -1.
S32 S_DEPTH_s32FindMultiReturnPattern(TARGETCANDIDATE* pCandidates, U32 u32Candidates, S32 s32RefIndex,
                                      U32 u32LastPeakIndex);
// Weakens the lock of the ping's beam: by 1 above 16 when graceful, else by
// 3, to 0 below 4.
void S_DEPTH_vDecraseLockCount(PING_DESCRIPTOR* pPing, BOOLEAN bGraceful);
// The beam's tracker (beam 0-4), for inspection.
BottomTracker2018* S_DEPTH_pBottomTracker2018(BEAM Beam);

// --- window tracker of the side and imaging beams (2-4) ----------------------------------

// Keeps the last locked depth of one beam and accepts echoes only in a
// window around it.
struct BOTTOMTRACKER {
  U8 u8LockedCounter;                   // above 3 is locked; stays at 255
  U8 u8TallestLockedCounter;            // only ever 0
  U32 u32DepthWindowSizeDividedBy2;     // half-width of the last window, µs
  U32 u32PrevTallestDepthMicroseconds;  // previous ping's strongest echo, µs
  U32 u32LastLockedDepthMicroseconds;   // locked depth, µs
  U32 u32LastLockTimeMs;                // last ping with a selection
  U64 u64LockedEnergy;                  // energy of the locked echo
  U64 u64TallestEnergy;                 // only ever 0
};

// Chooses the candidate inside the window around the locked depth: its
// index, or 0xFF. bUsePeak measures by peak (else by start),
// bUseEnenergyAboveThreshold records the energy above the threshold (else
// the total).
U8 S_DEPTHALGORITHMS_u8WindowTest(TARGETCANDIDATE* pCandidates, U32 u32Candidates,
                                  U32 u32SamplePeriodMicroseconds, BOTTOMTRACKER* pBottomTrackerInfo,
                                  BOOLEAN bUsePeak, U32 u32TimeStampMs, BOOLEAN bUseEnenergyAboveThreshold);
// Half-width of the window in µs: grows with the depth and with the time
// since the last selection.
U32 S_DEPTHALGORITHMS_u32WindowSize(U32 u32PrevDepthMicroSecs, U32 u32TimeSinceLockMs);
// Prefers the shallowest echo whose double-depth echo is strong: its index,
// or 0xFF; the chosen depth becomes the locked depth.
U8 S_DEPTHALGORITHMS_u8SecondReturnTest(TARGETCANDIDATE* pCandidates, U32 u32Candidates,
                                        U32 u32SamplePeriodMicroseconds, BOTTOMTRACKER* pBottomTrackerInfo,
                                        BOOLEAN bUseModifiedSecondReturnTest, BOOLEAN bUsePeak);
// The beam's window tracker (beam 0-4), for inspection.
BOTTOMTRACKER* S_DEPTH_pBottomTrackerInfo(BEAM Beam);

// --- depth ranges, ice mode and slope table ------------------------------------------

// The lower range of the sonar picture for a depth: the next standard range
// above the depth with 15 % headroom, in the depth's own unit (feet, metres
// or fathoms; any other unit gives 11). In ice mode the range hugs the depth.
U16 S_DEPTH_u16SelectDepthRange(U16 u16DepthInAnyUnits, UNIT_TYPE uUnits);
// Switches the ranges to the ice-fishing form; the sonar history task sets
// it from the fishing mode at its start and on a restore of factory defaults.
void S_DEPTH_vSetIceMode(BOOLEAN bIceMode);

// A minimum slope valid up to a sample position (samples of 26 µs).
struct SLOPETESTVALUE {
  U8 u8MinimumSlope;
  U32 u32ValidUntilSample;
};
// The bottom's slope table (nothing uses it) and fish detection's.
extern const std::array<SLOPETESTVALUE, 4> g_BottomSlopeTestValues;
extern const std::array<SLOPETESTVALUE, 4> FishSlopeTestValues;
// The minimum slope at a sample position of a ping of the given period;
// *pu32NextSlopeChangeIndex takes the ping's first sample of the next entry.
U8 S_DEPTH_u8GetMinimumSlopeValue(U32* pu32NextSlopeChangeIndex, U32 u32SamplesSinceTransmit,
                                  const SLOPETESTVALUE* pSlopeTable, U32 u32SamplePeriodMicroseconds);
