// The sonar simulator: in the simulation and point-of-sale states each ping
// is a record played from a recording of pings, in order, looping at its
// end; the ice models play their own recording.
//
// A recording is two files: an index of 32-bit big-endian offsets, one per
// record in playing order, and the data file of records, each a 23-byte
// big-endian header followed by its samples. The codec below is the one
// reader and writer of that header (the recording generator writes
// through it).
//
// The synthetic scene the simulator once drew is not part of this unit:
// nothing ever asked it for a ping.
#pragma once

#include <span>

#include "sonar/t_n_ping.h"

// The record header: beam, transmit frequency (Hz), longitude and latitude
// (mercator, replaced by the live position), transmit cycles and power, the
// sample count and the sample period (us), then the samples.
struct S_SYNTHSIM_RECORD_HEADER {
  U8 u8Beam;
  U32 u32FrequencyHertz;
  S32 s32Longitude;
  S32 s32Latitude;
  U8 u8TransmitCycles;
  U8 u8TransmitPower;
  U32 u32Samples;
  U32 u32SamplePeriodMicroSeconds;
};
constexpr size_t S_SYNTHSIM_HEADER_BYTES = 23;
constexpr size_t S_SYNTHSIM_INDEX_ENTRY_BYTES = 4;

// Big-endian 32-bit words.
U32 S_SYNTHSIM_u32GetBe32(std::span<const U8, 4> bytes);
void S_SYNTHSIM_vPutBe32(std::span<U8, 4> bytes, U32 u32Value);
// The header in and out of its 23 bytes.
S_SYNTHSIM_RECORD_HEADER S_SYNTHSIM_sGetHeader(std::span<const U8, S_SYNTHSIM_HEADER_BYTES> bytes);
void S_SYNTHSIM_vPutHeader(std::span<U8, S_SYNTHSIM_HEADER_BYTES> bytes,
                           const S_SYNTHSIM_RECORD_HEADER& header);

// The pair played ("/usr/varnoth/SONARSIM/200_83.SON" and ".IDX"; for an
// ice model "2D_ICE.SON" and ".IDX").
const char* S_SYNTHSIM_zDataFile();
const char* S_SYNTHSIM_zIndexFile();

// Fills pPing with the next playable record: beam, frequency, cycles,
// power, samples and period from the record, the position from "ILAT" and
// "ILON" (bPositionValid when both are valid), bSimulated FALSE. Records
// that cannot be played are skipped with a trace line: a beam above 4, more
// than 33,000 samples, a period of 0 or above 255 us, a record cut short or
// lying past the end of the data. One call looks at each index entry at
// most once; when none plays, or the files are missing (a missing index
// closes the data file too, so that both are tried again), the descriptor
// is left as it was. The readings of the analogue inputs are refreshed
// first. A null descriptor does nothing else. The result carries no
// meaning. Only the ping task's thread plays.
float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* pPing);

// Closes the recording, so that the next call opens it afresh (tests).
void S_SYNTHSIM_vClose();

// Records played since the start, and the index entry of the last one
// (test aids; any thread).
U32 S_SYNTHSIM_u32RecordsPlayed();
U32 S_SYNTHSIM_u32LastRecord();
