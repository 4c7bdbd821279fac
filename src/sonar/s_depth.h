// The bottom finder: turns one received ping into the echo time of the
// bottom. It builds a detection threshold for every sample, scans the
// gain-corrected samples for echoes that rise above it, tests each echo and
// keeps the strongest in a list ranked by energy.
//
// What stands here until the trackers come: the search runs, but no bottom
// is chosen from the list yet, so the depth is always 0.
#pragma once

#include <array>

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

// Round-trip time of the bottom in microseconds, 0 when none (for now
// always 0). The descriptor is read, never written.
U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* pPing, U32 u32StartSearchMicroSeconds,
                         U32 u32StopSearchMicroSeconds);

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
// The (k + 1)-th smallest value of the array; reorders the array.
U8 S_DEPTH_u8GetKthSmallest(U8* u8Array, U32 u32Length, U32 k);
