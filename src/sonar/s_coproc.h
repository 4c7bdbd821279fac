// The sonar co-processor's two wire formats: the 247-byte transmit command
// (MULTI_TX: six 41-byte TX_SEQUENCEs and their count) and the receive block
// (4 bytes, the 41-byte sequence the co-processor ran, then three receive
// channels interleaved byte by byte, noise samples first). Every multi-byte
// field is little-endian and the records are packed; the structures below
// are the in-memory form, moved to and from the wire only by the codecs
// here, never by casting bytes.
//
// The builders fill a command the caller has cleared (the receive block is
// taken apart by s_demultiplex).
#pragma once

#include <span>

#include "kernel/l_types.h"
#include "platform/h_xmitpower.h"  // TXPOWER
#include "platform/beam.h"

// --- wire sizes --------------------------------------------------------------

constexpr U32 S_COPROC_PULSE_BYTES = 7;
constexpr U32 S_COPROC_PULSES = 3;
constexpr U32 S_COPROC_SEQUENCE_BYTES = 41;
constexpr U32 S_COPROC_SEQUENCES = 6;
constexpr U32 S_COPROC_COMMAND_BYTES = 247;  // 6 x 41 + the count
constexpr U32 S_COPROC_BLOCK_HEADER_BYTES = 4;
constexpr U32 S_COPROC_BLOCK_DATA_OFFSET = 45;  // header and echoed sequence
constexpr U32 S_COPROC_CHANNELS = 3;
constexpr U32 S_COPROC_SAMPLE_PERIOD_US = 26;
constexpr U16 S_COPROC_NOISE_SAMPLES = 50;  // what every ping builder asks for

typedef enum : U8 { TXMODE_TIMER = 1, TXMODE_DMA = 2, TXMODE_NONE = 3 } TXMODE;

typedef enum : U8 {
  RXFREQ_UNUSED = 0,
  RXFREQ_50KHZ = 1,
  RXFREQ_83KHZ = 2,
  RXFREQ_200KHZ = 3,
  RXFREQ_260KHZ = 4,
  RXFREQ_455KHZ = 5,
  RXFREQ_800KHZ = 6,
} RXFREQ;

typedef enum : U8 { BOTH = 1, LEFT_SIDE = 2, RIGHT_SIDE = 3 } SIDECHANNELS;

// One pulse (7 bytes on the wire, in this order).
struct TX_PULSE {
  U16 u16TxFreq;   // kHz
  U8 u8TxCycles;   // cycles of the pulse
  U8 eTxMode;      // TXMODE
  U8 u8TxOutput;   // transmit output
  U8 u8DutyCycle;  // percent: 50 or 65
  U8 u8Delay;      // always 0
};

// One transmit-and-receive sequence (41 bytes on the wire, in this order).
struct TX_SEQUENCE {
  TX_PULSE TxPulse[S_COPROC_PULSES];  // pulses sent together
  U32 eTxPower0;                      // TXPOWER of transmitter 0 (4 bytes)
  U32 eTxPower1;                      // TXPOWER of transmitter 1
  U8 u8Tx0Level;                      // transmitter 0 level
  U8 u8Tx1Level;                      // transmitter 1 level
  U8 u8PingRate;                      // ping rate
  U8 u8SampleRate;                    // sample period, microseconds
  U16 u16Samples;                     // echo samples per channel
  U16 u16NoiseSamples;                // noise samples per channel, before the echo
  U8 bRxFrequency;                    // receiver frequency selection
  U8 bBandwidth;                      // bandwidth codes, 2 bits per receiver
  U8 bRxEnable;                       // receiver enable bits
  U8 bTxFail;                         // set in the echoed copy when the transmission failed
};

// The transmit command (247 bytes on the wire).
struct MULTI_TX {
  TX_SEQUENCE MultiSonar[S_COPROC_SEQUENCES];  // sequence n at 41 x n
  U8 u8NumberOfSequences;                      // in use, from the first; 0 to 6
};

// --- codecs ------------------------------------------------------------------

void S_COPROC_vEncodeTxSequence(const TX_SEQUENCE& seq, std::span<U8, S_COPROC_SEQUENCE_BYTES> out);
void S_COPROC_vDecodeTxSequence(std::span<const U8, S_COPROC_SEQUENCE_BYTES> in, TX_SEQUENCE* pSeq);
void S_COPROC_vEncodeMultiTx(const MULTI_TX& cmd, std::span<U8, S_COPROC_COMMAND_BYTES> out);
void S_COPROC_vDecodeMultiTx(std::span<const U8, S_COPROC_COMMAND_BYTES> in, MULTI_TX* pCmd);

// --- builders (the caller clears the command first) ------------------------------

// One down-looking beam in sequence 0: count 1, receivers 0xFD, the
// bandwidth's low 2 bits, receiver frequency 1 at 150 kHz or less, timer
// mode (none when bNoTransmit) at 50 %, 26 us, the low 16 bits of the sample
// count, 50 noise samples. u8Receiver, u8BBTxPower and
// u16TransmitFrequencyEnd200kHz are not used.
void S_COPROC_vBuildTxSequenceForSingleDown(MULTI_TX* pMultiTxLE, U8 u8TxCycles, TXPOWER TxPower,
                                            U8 u8Bandwidth, U32 u32NumberOfSamples, U16 u16TransmitFrequency,
                                            U8 u8Receiver, BOOLEAN bNoTransmit, U8 u8BBTxPower,
                                            U16 u16TransmitFrequencyEnd200kHz);

// One side-looking or imaging beam in sequence 0: receivers 0xFB for beams 0
// and 2, else 0xEF; bandwidth (b << 4) | (b << 2); receiver frequency 2 above
// 500 kHz on a beam other than 0 and 2; DMA mode (none when bNoTransmit) at
// 65 %.
void S_COPROC_vBuildSingleBeamSSPing455kHzLR(MULTI_TX* pMultiTxLE, BEAM Beam, U8 u8TxCycles, TXPOWER TxPower,
                                             U8 u8Bandwidth, U32 u32NumberOfSamples, U16 u16Frequency,
                                             BOOLEAN bNoTransmit);

// Writes nothing: the command keeps what the caller put there.
void S_COPROC_vBuildTxSequenceForAllBeams(MULTI_TX* pMultiTxLE, U8 u8TxCycles200, U8 u8TxCyclesLF,
                                          U8 u8TxCyclesSide, U8 u8TxCyclesDown, U32 u32Samples200,
                                          U32 u32SamplesLF, U32 u32SamplesSide, U32 u32SamplesDown,
                                          U16 u16StartFrequencySide, U16 u16EndFrequencySide,
                                          U16 u16StartFrequencyDown, U16 u16EndFrequencyDown,
                                          TXPOWER TxPower200, TXPOWER TxPowerLF, TXPOWER TxPowerSide,
                                          TXPOWER TxPowerDown, SIDECHANNELS eSides, U8 u8Transducer,
                                          U8 u8MaxDownImagingMode, U32 u32NoiseFilter);

// The other members of the family; nothing in the unit sends them. Each
// fills the sequences it names and the count, and clears nothing.
// 200 kHz alternating with the low frequency: sequence 0 the low beam
// (0xFD, receiver frequency 0 below 60 kHz else 2), sequence 1 200 kHz
// (0xFD, 3); timer mode, 50 %.
void S_COPROC_vBuildTxSequence200kHzAltLF(MULTI_TX* pMultiTxLE, U8 u8CyclesLF, U8 u8Cycles200,
                                          TXPOWER TxPower, U8 u8BandwidthLF, U8 u8Bandwidth200,
                                          U32 u32SamplesLF, U32 u32Samples200, U16 u16FrequencyLF,
                                          U16 u16Frequency200, BOOLEAN bNoTransmit);
// One beam on receiver 0, 1 or 2 (0xF5, 0xF9 or 0xED); timer mode at 50 %
// up to 200 kHz, DMA at 65 % above; the output from the caller.
void S_COPROC_vBuildTxSequenceForKWSonarTest(MULTI_TX* pMultiTxLE, U8 u8Receiver, U8 u8TxCycles,
                                             TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples,
                                             U16 u16Frequency, U8 u8TxOutput);
// Count 0: empty.
void S_COPROC_vBuildTxSequenceForAllBeamsSingleTx(MULTI_TX* pMultiTxLE);
// 200 kHz and the low frequency together (0x20), the larger sample count.
void S_COPROC_vBuildTxSequence200kHzParLF(MULTI_TX* pMultiTxLE, U8 u8Cycles200, U8 u8CyclesLF,
                                          TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples200,
                                          U32 u32SamplesLF, U16 u16Frequency200, U16 u16FrequencyLF);
// Down-looking imaging with 200 kHz (0xED, 3), then with 455 kHz (0xED).
void S_COPROC_vBuildTxSequence200kHzAlt455kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles,
                                                            TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples,
                                                            U16 u16FrequencyKW);
// Down-looking imaging with 200 kHz (0xED, 3), then with the low frequency
// (0xF5).
void S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles,
                                                                TXPOWER TxPower, U8 u8Bandwidth,
                                                                U32 u32Samples, U16 u16FrequencyKW,
                                                                U16 u16FrequencyLF);
// 200 kHz (0xFD, 3), then 455 kHz (0xF5).
void S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                       U8 u8Bandwidth, U32 u32Samples);
// Down-looking imaging with 200 kHz (0xED, 3).
void S_COPROC_vBuildTxSequence200kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                   U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyKW);
// The imaging beam alone (0xEF, receiver frequency 0), DMA mode, 65 %.
void S_COPROC_vBuildSingleBeamKWPing(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower, U8 u8Bandwidth,
                                     U32 u32Samples, U16 u16FrequencyKW);
// 200 kHz alone (0xFD, 3).
void S_COPROC_vBuildTxSequence200kHz(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower, U8 u8Bandwidth,
                                     U32 u32Samples);
// 200 kHz with a high imaging frequency (0xE9).
void S_COPROC_vBuildTxSequence200kHzParHighFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                     U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyHigh);
// 200 kHz with the high frequency (0xE9), then the low frequency with it.
void S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                          U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyLF,
                                                          U16 u16FrequencyHigh);
// One side beam (0xEB; receiver frequency 0, or 12 from 700 kHz).
void S_COPROC_vBuildSingleBeamMSSPing455kHzLR(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                              U8 u8Bandwidth, U32 u32Samples, U16 u16Frequency);

// Receiver 1's frequency in bits 0-1 (50 kHz 0, 83 kHz 2, 200 kHz 3, else
// 0); bit 3 cleared for receiver 2 at 200 kHz, bits 2-3 set for it at
// 800 kHz, both cleared when receiver 2 or 3 is at 260 kHz.
U8 S_COPROC_u8SetRxFrequencies(RXFREQ eR3Freq, RXFREQ eR2Freq, RXFREQ eR1Freq);

// Copies the sequence unless both name the same one; the wire order is the
// machine's once decoded, so nothing is swapped.
void S_COPROC_vCopyAndConvertEndianTxSequence(const TX_SEQUENCE* pSrc, TX_SEQUENCE* pDest);

// Always 0.
U32 S_COPROC_u32GetLastSetDepth();
