// The transmit command: its codec and its builders.
#include "sonar/s_coproc.h"

#include <algorithm>

namespace {

// --- constants ------------------------------------------------------------------

// Offsets within a sequence on the wire.
constexpr U32 POWER0_OFFSET = 21;
// The two power words are 32 bits each, at 21-24 and 25-28, so the single-byte fields start at 29;
// the pulses fill the bytes before offset 21.
constexpr U32 POWER1_OFFSET = 25;
constexpr U32 TX0_LEVEL_OFFSET = 29;
constexpr U32 TX1_LEVEL_OFFSET = 30;
constexpr U32 PING_RATE_OFFSET = 31;
constexpr U32 SAMPLE_RATE_OFFSET = 32;
constexpr U32 SAMPLES_OFFSET = 33;
constexpr U32 NOISE_OFFSET = 35;
constexpr U32 RX_FREQUENCY_OFFSET = 37;
constexpr U32 BANDWIDTH_OFFSET = 38;
constexpr U32 RX_ENABLE_OFFSET = 39;
constexpr U32 TX_FAIL_OFFSET = 40;
// The sequence count is one byte after all S_COPROC_SEQUENCES sequences, whether or not they are
// in use.
constexpr U32 COUNT_OFFSET = S_COPROC_SEQUENCES * S_COPROC_SEQUENCE_BYTES;  // 246

// Duty cycles in percent, chosen by vSetTxPulse from its bFiftyPercentDutyCycle flag.
constexpr U8 DUTY_FIFTY = 50;
constexpr U8 DUTY_SIXTY_FIVE = 65;

// --- static functions -------------------------------------------------------------

void putLe16(U8* p, U32 v) {
  // Low byte first; bits above 16 are dropped, so 0x12345 is written as 45 23.
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
}

void putLe32(U8* p, U32 v) {
  // Two 16-bit halves, low half first: 0x00010002 becomes 02 00 01 00.
  putLe16(p, v);
  putLe16(p + 2, v >> 16);
}

U16 getLe16(const U8* p) { return static_cast<U16>(p[0] | p[1] << 8); }

// Inverse of putLe32: bytes 02 00 01 00 read back as 0x00010002.
U32 getLe32(const U8* p) { return static_cast<U32>(getLe16(p)) | static_cast<U32>(getLe16(p + 2)) << 16; }

// One pulse: duty 50 % when bFiftyPercentDutyCycle, else 65 %; delay 0. The
// end frequency is not used.
void vSetTxPulse(TX_PULSE* pPulse, U16 u16FrequencykHz, U8 u8TxCycles, TXMODE eTxMode, U8 u8TxOutput,
                 BOOLEAN bFiftyPercentDutyCycle, U16 /*u16EndFrequencykHz*/) {
  pPulse->u16TxFreq = u16FrequencykHz;
  pPulse->u8TxCycles = u8TxCycles;
  pPulse->eTxMode = eTxMode;
  pPulse->u8TxOutput = u8TxOutput;
  // TRUE gives 50, anything else 65; the frequency, cycles, mode and output are stored unchanged.
  pPulse->u8DutyCycle = bFiftyPercentDutyCycle ? DUTY_FIFTY : DUTY_SIXTY_FIVE;
  pPulse->u8Delay = 0;
}

// Pulses 1 and 2 of a one-pulse sequence: nothing sent, 50 %.
void setIdlePulses(TX_SEQUENCE* pSeq) {
  // Starts at 1, so pulse 0 keeps what the caller set; the rest get frequency 0, no cycles,
  // TXMODE_NONE and output 0.
  for (U32 p = 1; p < S_COPROC_PULSES; ++p) {
    vSetTxPulse(&pSeq->TxPulse[p], 0, 0, TXMODE_NONE, 0, TRUE, 0);
  }
}

// The fields every builder of the family writes the same way.
void setReceive(TX_SEQUENCE* pSeq, TXPOWER TxPower, U32 u32Samples, U8 u8RxEnable, U8 u8RxFrequency,
                U8 u8Bandwidth) {
  // Both power words get the same value. The two levels and bTxFail are not written here or by any
  // builder in this file, so they keep whatever the MULTI_TX held before.
  pSeq->eTxPower0 = TxPower;
  pSeq->eTxPower1 = TxPower;
  pSeq->u8PingRate = 0;
  // Sample period and noise-sample count are fixed constants, not parameters of any builder.
  pSeq->u8SampleRate = S_COPROC_SAMPLE_PERIOD_US;
  // The wire holds 16 bits; callers keep within 33,000.
  pSeq->u16Samples = static_cast<U16>(u32Samples);
  pSeq->u16NoiseSamples = S_COPROC_NOISE_SAMPLES;
  pSeq->bRxEnable = u8RxEnable;
  pSeq->bRxFrequency = u8RxFrequency;
  pSeq->bBandwidth = u8Bandwidth;
}

// A one-pulse sequence of the family.
void setOnePulse(TX_SEQUENCE* pSeq, U16 u16Frequency, U8 u8Cycles, TXMODE eMode, BOOLEAN bFifty,
                 TXPOWER TxPower, U32 u32Samples, U8 u8RxEnable, U8 u8RxFrequency, U8 u8Bandwidth) {
  // Pulse 0 always drives output 1 with no delay; the end frequency passed to vSetTxPulse is 0 and
  // unused.
  vSetTxPulse(&pSeq->TxPulse[0], u16Frequency, u8Cycles, eMode, 1, bFifty, 0);
  setIdlePulses(pSeq);
  setReceive(pSeq, TxPower, u32Samples, u8RxEnable, u8RxFrequency, u8Bandwidth);
}

}  // namespace

// --- codecs ---------------------------------------------------------------------------

void S_COPROC_vEncodeTxSequence(const TX_SEQUENCE& seq, std::span<U8, S_COPROC_SEQUENCE_BYTES> out) {
  U8* p = out.data();
  // Each pulse starts at i times S_COPROC_PULSE_BYTES: its frequency as two little-endian bytes,
  // then cycles, mode, output, duty and delay as single bytes.
  for (U32 i = 0; i < S_COPROC_PULSES; ++i) {
    const TX_PULSE& pulse = seq.TxPulse[i];
    U8* q = p + i * S_COPROC_PULSE_BYTES;
    putLe16(q, pulse.u16TxFreq);
    q[2] = pulse.u8TxCycles;
    q[3] = pulse.eTxMode;
    q[4] = pulse.u8TxOutput;
    q[5] = pulse.u8DutyCycle;
    q[6] = pulse.u8Delay;
  }
  // The power enums go out as 32-bit little-endian words.
  putLe32(p + POWER0_OFFSET, seq.eTxPower0);
  putLe32(p + POWER1_OFFSET, seq.eTxPower1);
  p[TX0_LEVEL_OFFSET] = seq.u8Tx0Level;
  p[TX1_LEVEL_OFFSET] = seq.u8Tx1Level;
  p[PING_RATE_OFFSET] = seq.u8PingRate;
  p[SAMPLE_RATE_OFFSET] = seq.u8SampleRate;
  putLe16(p + SAMPLES_OFFSET, seq.u16Samples);
  putLe16(p + NOISE_OFFSET, seq.u16NoiseSamples);
  // On the wire the order is receive frequency (37), bandwidth (38), receive enable (39),
  // transmit-fail flag (40).
  p[RX_FREQUENCY_OFFSET] = seq.bRxFrequency;
  p[BANDWIDTH_OFFSET] = seq.bBandwidth;
  p[RX_ENABLE_OFFSET] = seq.bRxEnable;
  p[TX_FAIL_OFFSET] = seq.bTxFail;
}

// Reads exactly the offsets the encoder writes, so an encode followed by a decode gives back every
// field the encoder stores.
void S_COPROC_vDecodeTxSequence(std::span<const U8, S_COPROC_SEQUENCE_BYTES> in, TX_SEQUENCE* pSeq) {
  const U8* p = in.data();
  for (U32 i = 0; i < S_COPROC_PULSES; ++i) {
    TX_PULSE& pulse = pSeq->TxPulse[i];
    const U8* q = p + i * S_COPROC_PULSE_BYTES;
    pulse.u16TxFreq = getLe16(q);
    pulse.u8TxCycles = q[2];
    pulse.eTxMode = q[3];
    pulse.u8TxOutput = q[4];
    pulse.u8DutyCycle = q[5];
    pulse.u8Delay = q[6];
  }
  pSeq->eTxPower0 = getLe32(p + POWER0_OFFSET);
  pSeq->eTxPower1 = getLe32(p + POWER1_OFFSET);
  pSeq->u8Tx0Level = p[TX0_LEVEL_OFFSET];
  pSeq->u8Tx1Level = p[TX1_LEVEL_OFFSET];
  pSeq->u8PingRate = p[PING_RATE_OFFSET];
  pSeq->u8SampleRate = p[SAMPLE_RATE_OFFSET];
  pSeq->u16Samples = getLe16(p + SAMPLES_OFFSET);
  pSeq->u16NoiseSamples = getLe16(p + NOISE_OFFSET);
  pSeq->bRxFrequency = p[RX_FREQUENCY_OFFSET];
  pSeq->bBandwidth = p[BANDWIDTH_OFFSET];
  pSeq->bRxEnable = p[RX_ENABLE_OFFSET];
  pSeq->bTxFail = p[TX_FAIL_OFFSET];
}

void S_COPROC_vEncodeMultiTx(const MULTI_TX& cmd, std::span<U8, S_COPROC_COMMAND_BYTES> out) {
  // Every slot is encoded, used or not, each into its own slice at n times
  // S_COPROC_SEQUENCE_BYTES; slots beyond u8NumberOfSequences carry whatever the struct held.
  for (U32 n = 0; n < S_COPROC_SEQUENCES; ++n) {
    S_COPROC_vEncodeTxSequence(cmd.MultiSonar[n],
                               out.subspan(n * S_COPROC_SEQUENCE_BYTES).first<S_COPROC_SEQUENCE_BYTES>());
  }
  out[COUNT_OFFSET] = cmd.u8NumberOfSequences;
}

void S_COPROC_vDecodeMultiTx(std::span<const U8, S_COPROC_COMMAND_BYTES> in, MULTI_TX* pCmd) {
  for (U32 n = 0; n < S_COPROC_SEQUENCES; ++n) {
    S_COPROC_vDecodeTxSequence(in.subspan(n * S_COPROC_SEQUENCE_BYTES).first<S_COPROC_SEQUENCE_BYTES>(),
                               &pCmd->MultiSonar[n]);
  }
  pCmd->u8NumberOfSequences = in[COUNT_OFFSET];
}

// --- builders ----------------------------------------------------------------------

void S_COPROC_vBuildTxSequenceForSingleDown(MULTI_TX* pMultiTxLE, U8 u8TxCycles, TXPOWER TxPower,
                                            U8 u8Bandwidth, U32 u32NumberOfSamples, U16 u16TransmitFrequency,
                                            U8 /*u8Receiver*/, BOOLEAN bNoTransmit, U8 /*u8BBTxPower*/,
                                            U16 /*u16TransmitFrequencyEnd200kHz*/) {
  // Only sequence 0 is written; the other slots keep what they held. Timer mode and 50 % duty
  // unless bNoTransmit, receive enable 0xFD, bandwidth masked to two bits. The receive-frequency
  // code is 1 at 150 kHz and below, 0 above: 83 gives 1, 200 gives 0.
  pMultiTxLE->u8NumberOfSequences = 1;
  TX_SEQUENCE* pSeq = &pMultiTxLE->MultiSonar[0];
  setOnePulse(pSeq, u16TransmitFrequency, u8TxCycles, bNoTransmit ? TXMODE_NONE : TXMODE_TIMER, TRUE, TxPower,
              u32NumberOfSamples, 0xFD, u16TransmitFrequency <= 150 ? 1 : 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildSingleBeamSSPing455kHzLR(MULTI_TX* pMultiTxLE, BEAM Beam, U8 u8TxCycles, TXPOWER TxPower,
                                             U8 u8Bandwidth, U32 u32NumberOfSamples, U16 u16Frequency,
                                             BOOLEAN bNoTransmit) {
  pMultiTxLE->u8NumberOfSequences = 1;
  // Beams 0 and 2 get enable 0xFB and receive frequency 0; any other beam gets 0xEF, and frequency
  // code 2 when the frequency is above 500. The two bandwidth bits are copied into bits 2-3 and
  // 4-5: a bandwidth of 6 gives b = 2 and 0x28.
  const bool bLeftOrLow = Beam == 0 || Beam == 2;
  const U8 b = u8Bandwidth & 3;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16Frequency, u8TxCycles, bNoTransmit ? TXMODE_NONE : TXMODE_DMA,
              FALSE, TxPower, u32NumberOfSamples, bLeftOrLow ? 0xFB : 0xEF,
              (u16Frequency > 500 && !bLeftOrLow) ? 2 : 0, static_cast<U8>(b << 4 | b << 2));
}

// Takes its arguments and writes nothing, not even the sequence count.
void S_COPROC_vBuildTxSequenceForAllBeams(MULTI_TX* /*pMultiTxLE*/, U8, U8, U8, U8, U32, U32, U32, U32, U16,
                                          U16, U16, U16, TXPOWER, TXPOWER, TXPOWER, TXPOWER, SIDECHANNELS, U8,
                                          U8, U32) {}

void S_COPROC_vBuildTxSequence200kHzAltLF(MULTI_TX* pMultiTxLE, U8 u8CyclesLF, U8 u8Cycles200,
                                          TXPOWER TxPower, U8 u8BandwidthLF, U8 u8Bandwidth200,
                                          U32 u32SamplesLF, U32 u32Samples200, U16 u16FrequencyLF,
                                          U16 u16Frequency200, BOOLEAN bNoTransmit) {
  const TXMODE eMode = bNoTransmit ? TXMODE_NONE : TXMODE_TIMER;
  // Two sequences alternate, both timer mode at 50 %: the low one with frequency code 0 below 60
  // kHz and 2 otherwise (50 gives 0, 83 gives 2), the 200 kHz one with code 3.
  pMultiTxLE->u8NumberOfSequences = 2;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16FrequencyLF, u8CyclesLF, eMode, TRUE, TxPower, u32SamplesLF,
              0xFD, u16FrequencyLF < 60 ? 0 : 2, u8BandwidthLF & 3);
  setOnePulse(&pMultiTxLE->MultiSonar[1], u16Frequency200, u8Cycles200, eMode, TRUE, TxPower, u32Samples200,
              0xFD, 3, u8Bandwidth200 & 3);
}

void S_COPROC_vBuildTxSequenceForKWSonarTest(MULTI_TX* pMultiTxLE, U8 u8Receiver, U8 u8TxCycles,
                                             TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples,
                                             U16 u16Frequency, U8 u8TxOutput) {
  // Indexed by the receiver, clamped to 2: receiver 0 gives 0xF5, 1 gives 0xF9, 2 or more 0xED.
  static constexpr U8 ENABLE_BY_RECEIVER[3] = {0xF5, 0xF9, 0xED};
  // At 200 kHz and below the pulse is timer-driven at 50 %, above that DMA-driven at 65 %; the
  // output is the caller's, not the fixed 1 of setOnePulse.
  const bool bLow = u16Frequency <= 200;
  pMultiTxLE->u8NumberOfSequences = 1;
  TX_SEQUENCE* pSeq = &pMultiTxLE->MultiSonar[0];
  vSetTxPulse(&pSeq->TxPulse[0], u16Frequency, u8TxCycles, bLow ? TXMODE_TIMER : TXMODE_DMA, u8TxOutput,
              bLow ? TRUE : FALSE, 0);
  setIdlePulses(pSeq);
  setReceive(pSeq, TxPower, u32Samples, ENABLE_BY_RECEIVER[std::min<U8>(u8Receiver, 2)], 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequenceForAllBeamsSingleTx(MULTI_TX* pMultiTxLE) {
  // Only the count is cleared; the sequences keep their contents.
  pMultiTxLE->u8NumberOfSequences = 0;
}

void S_COPROC_vBuildTxSequence200kHzParLF(MULTI_TX* pMultiTxLE, U8 u8Cycles200, U8 u8CyclesLF,
                                          TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples200,
                                          U32 u32SamplesLF, U16 u16Frequency200, U16 u16FrequencyLF) {
  // One sequence with two pulses sent together, both timer mode at 50 %; the third pulse is idle.
  // The receive window uses the larger sample count, so 2000 and 3000 give 3000.
  pMultiTxLE->u8NumberOfSequences = 1;
  TX_SEQUENCE* pSeq = &pMultiTxLE->MultiSonar[0];
  vSetTxPulse(&pSeq->TxPulse[0], u16Frequency200, u8Cycles200, TXMODE_TIMER, 1, TRUE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], u16FrequencyLF, u8CyclesLF, TXMODE_TIMER, 1, TRUE, 0);
  vSetTxPulse(&pSeq->TxPulse[2], 0, 0, TXMODE_NONE, 0, TRUE, 0);
  setReceive(pSeq, TxPower, std::max(u32Samples200, u32SamplesLF), 0x20, 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzAlt455kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles,
                                                            TXPOWER TxPower, U8 u8Bandwidth, U32 u32Samples,
                                                            U16 u16FrequencyKW) {
  // Two DMA sequences at 65 % with enable 0xED: the caller's frequency with code 3, then a fixed
  // 455 with code 0.
  pMultiTxLE->u8NumberOfSequences = 2;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16FrequencyKW, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples,
              0xED, 3, u8Bandwidth & 3);
  setOnePulse(&pMultiTxLE->MultiSonar[1], 455, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples, 0xED, 0,
              u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles,
                                                                TXPOWER TxPower, U8 u8Bandwidth,
                                                                U32 u32Samples, U16 u16FrequencyKW,
                                                                U16 u16FrequencyLF) {
  // The second sequence is timer-driven at 50 % on the low frequency, with enable 0xF5 and code 0.
  pMultiTxLE->u8NumberOfSequences = 2;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16FrequencyKW, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples,
              0xED, 3, u8Bandwidth & 3);
  setOnePulse(&pMultiTxLE->MultiSonar[1], u16FrequencyLF, u8Cycles, TXMODE_TIMER, TRUE, TxPower, u32Samples,
              0xF5, 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                       U8 u8Bandwidth, U32 u32Samples) {
  // Fixed 200 (timer, 50 %, enable 0xFD, code 3), then fixed 455 (DMA, 65 %, enable 0xF5, code 0).
  pMultiTxLE->u8NumberOfSequences = 2;
  setOnePulse(&pMultiTxLE->MultiSonar[0], 200, u8Cycles, TXMODE_TIMER, TRUE, TxPower, u32Samples, 0xFD, 3,
              u8Bandwidth & 3);
  setOnePulse(&pMultiTxLE->MultiSonar[1], 455, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples, 0xF5, 0,
              u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzParKWFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                   U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyKW) {
  // The first sequence of the alternating KW builders on its own, count 1.
  pMultiTxLE->u8NumberOfSequences = 1;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16FrequencyKW, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples,
              0xED, 3, u8Bandwidth & 3);
}

void S_COPROC_vBuildSingleBeamKWPing(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower, U8 u8Bandwidth,
                                     U32 u32Samples, U16 u16FrequencyKW) {
  // Like the line above but with enable 0xEF and receive-frequency code 0.
  pMultiTxLE->u8NumberOfSequences = 1;
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16FrequencyKW, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples,
              0xEF, 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHz(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower, U8 u8Bandwidth,
                                     U32 u32Samples) {
  pMultiTxLE->u8NumberOfSequences = 1;
  setOnePulse(&pMultiTxLE->MultiSonar[0], 200, u8Cycles, TXMODE_TIMER, TRUE, TxPower, u32Samples, 0xFD, 3,
              u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzParHighFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                     U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyHigh) {
  // One sequence sending a 200 kHz timer pulse at 50 % and a DMA pulse at 65 % on the high
  // frequency; enable 0xE9, code 0.
  pMultiTxLE->u8NumberOfSequences = 1;
  TX_SEQUENCE* pSeq = &pMultiTxLE->MultiSonar[0];
  vSetTxPulse(&pSeq->TxPulse[0], 200, u8Cycles, TXMODE_TIMER, 1, TRUE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], u16FrequencyHigh, u8Cycles, TXMODE_DMA, 1, FALSE, 0);
  vSetTxPulse(&pSeq->TxPulse[2], 0, 0, TXMODE_NONE, 0, TRUE, 0);
  setReceive(pSeq, TxPower, u32Samples, 0xE9, 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                                          U8 u8Bandwidth, U32 u32Samples, U16 u16FrequencyLF,
                                                          U16 u16FrequencyHigh) {
  // The call sets the count to 1, so the count of 2 has to be written after it; sequence 1 then
  // repeats sequence 0 with the low frequency in place of 200.
  S_COPROC_vBuildTxSequence200kHzParHighFrequency(pMultiTxLE, u8Cycles, TxPower, u8Bandwidth, u32Samples,
                                                  u16FrequencyHigh);
  pMultiTxLE->u8NumberOfSequences = 2;
  TX_SEQUENCE* pSeq = &pMultiTxLE->MultiSonar[1];
  vSetTxPulse(&pSeq->TxPulse[0], u16FrequencyLF, u8Cycles, TXMODE_TIMER, 1, TRUE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], u16FrequencyHigh, u8Cycles, TXMODE_DMA, 1, FALSE, 0);
  vSetTxPulse(&pSeq->TxPulse[2], 0, 0, TXMODE_NONE, 0, TRUE, 0);
  setReceive(pSeq, TxPower, u32Samples, 0xE9, 0, u8Bandwidth & 3);
}

void S_COPROC_vBuildSingleBeamMSSPing455kHzLR(MULTI_TX* pMultiTxLE, U8 u8Cycles, TXPOWER TxPower,
                                              U8 u8Bandwidth, U32 u32Samples, U16 u16Frequency) {
  pMultiTxLE->u8NumberOfSequences = 1;
  // The receive-frequency code is 12 (0x0C) at 700 and above, else 0; enable 0xEB.
  setOnePulse(&pMultiTxLE->MultiSonar[0], u16Frequency, u8Cycles, TXMODE_DMA, FALSE, TxPower, u32Samples,
              0xEB, u16Frequency >= 700 ? 12 : 0, u8Bandwidth & 3);
}

U8 S_COPROC_u8SetRxFrequencies(RXFREQ eR3Freq, RXFREQ eR2Freq, RXFREQ eR1Freq) {
  U8 u8Bits = 0;
  // Receiver 1 fills the low two bits: 83 kHz gives 2, 200 kHz gives 3, anything else 0.
  if (eR1Freq == RXFREQ_83KHZ) {
    u8Bits = 2;
  } else if (eR1Freq == RXFREQ_200KHZ) {
    u8Bits = 3;
  }
  if (eR2Freq == RXFREQ_200KHZ) {
    u8Bits &= static_cast<U8>(~0x08);
  } else if (eR2Freq == RXFREQ_800KHZ) {
    // An 800 kHz receiver 2 sets bits 2-3; a 260 kHz on receiver 2 or 3 then clears them. R1 200
    // with R2 800 gives 0x0F; adding R3 260 gives 0x03.
    u8Bits |= 0x0C;
  }
  if (eR2Freq == RXFREQ_260KHZ || eR3Freq == RXFREQ_260KHZ) {
    u8Bits &= static_cast<U8>(~0x0C);
  }
  return u8Bits;
}

void S_COPROC_vCopyAndConvertEndianTxSequence(const TX_SEQUENCE* pSrc, TX_SEQUENCE* pDest) {
  // Copies the whole sequence when the two pointers differ; with the same pointer nothing is done.
  // Field values are copied as they are.
  if (pSrc != pDest) {
    *pDest = *pSrc;
  }
}

// Always returns 0.
U32 S_COPROC_u32GetLastSetDepth() { return 0; }
