// The co-processor's wire formats: the transmit command as the builders lay
// it out byte by byte, the receive block as the demultiplexer takes it
// apart (within the bytes read), and the transmit cycles for a depth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/h_database.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_txcycles.h"
#include "support/db_support.h"

namespace test_coproc_format {

namespace {

using Command = std::array<U8, S_COPROC_COMMAND_BYTES>;

// Starts from an all-zero command so that any byte the encoder does not write compares as zero
// against the expected arrays.
Command encode(const MULTI_TX& cmd) {
  Command bytes{};
  S_COPROC_vEncodeMultiTx(cmd, bytes);
  return bytes;
}

// The bytes of a one-sequence command: the 41 given, zeros, then count 1.
Command oneSequence(const std::array<U8, S_COPROC_SEQUENCE_BYTES>& seq) {
  Command bytes{};
  std::copy(seq.begin(), seq.end(), bytes.begin());
  // Byte 246 holds the number of sequences; the decode test below reads it back as
  // u8NumberOfSequences.
  bytes[246] = 1;
  return bytes;
}

// Each row gives the 41 bytes of sequence 0. Frequency and samples go out little-endian: 200 is
// 0xC8, 0x00, and 7237 samples is 0x1C45, so bytes 33 and 34 are 0x45, 0x1C. Power HI, MED and LOW
// appear as 3, 2 and 1 at bytes 21 and 25. Bandwidth is byte 38.
TEST(CoprocCommand, SingleDownBeamByteTable) {
  // clang-format off
  struct Case {
    const char* zWhat;
    U8 u8Cycles; TXPOWER ePower; U8 u8Bandwidth; U32 u32Samples; U16 u16Freq; BOOLEAN bNoTransmit;
    std::array<U8, S_COPROC_SEQUENCE_BYTES> expected;
  };
  const Case cases[] = {
      {"200 kHz, 24 cycles, high power", 24, TXPOWER_HI, 3, 7237, 200, FALSE,
       {0xC8, 0x00, 24, 1, 1, 50, 0,   0, 0, 0, 3, 0, 50, 0,   0, 0, 0, 3, 0, 50, 0,
        3, 0, 0, 0,   3, 0, 0, 0,   0, 0, 0, 26,   0x45, 0x1C,   0x32, 0x00,   0, 3, 0xFD, 0}},
      {"83 kHz selects receiver frequency 1", 8, TXPOWER_LOW, 1, 2412, 83, FALSE,
       {0x53, 0x00, 8, 1, 1, 50, 0,   0, 0, 0, 3, 0, 50, 0,   0, 0, 0, 3, 0, 50, 0,
        1, 0, 0, 0,   1, 0, 0, 0,   0, 0, 0, 26,   0x6C, 0x09,   0x32, 0x00,   1, 1, 0xFD, 0}},
      {"no transmission: pulse 0 in mode 3, the rest unchanged", 24, TXPOWER_HI, 3, 7237, 200, TRUE,
       {0xC8, 0x00, 24, 3, 1, 50, 0,   0, 0, 0, 3, 0, 50, 0,   0, 0, 0, 3, 0, 50, 0,
        3, 0, 0, 0,   3, 0, 0, 0,   0, 0, 0, 26,   0x45, 0x1C,   0x32, 0x00,   0, 3, 0xFD, 0}},
      {"70,000 samples go out as their low 16 bits (4,464); bandwidth 7 as 3", 5, TXPOWER_MED, 7, 70000, 150,
       FALSE,
       {0x96, 0x00, 5, 1, 1, 50, 0,   0, 0, 0, 3, 0, 50, 0,   0, 0, 0, 3, 0, 50, 0,
        2, 0, 0, 0,   2, 0, 0, 0,   0, 0, 0, 26,   0x70, 0x11,   0x32, 0x00,   1, 3, 0xFD, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    MULTI_TX cmd{};
    S_COPROC_vBuildTxSequenceForSingleDown(&cmd, c.u8Cycles, c.ePower, c.u8Bandwidth, c.u32Samples, c.u16Freq,
                                           0, c.bNoTransmit, 236, 200);
    // Compares the whole command, so a stray byte after the first sequence or a wrong count fails
    // the row.
    EXPECT_EQ(encode(cmd), oneSequence(c.expected)) << c.zWhat;
  }
}

// Only the bytes that depend on beam, frequency or bandwidth are checked. The bandwidth byte is
// twenty times the bandwidth: 3 gives 60 (0x3C), 1 gives 20 (0x14) and 2 gives 40 (0x28).
TEST(CoprocCommand, SideBeamByteTable) {
  // clang-format off
  struct Case {
    BEAM beam; U16 u16Freq; U8 u8Bandwidth;
    U8 u8Mode0; U8 u8RxFrequency; U8 u8BandwidthByte; U8 u8RxEnable;
  };
  const Case cases[] = {
      {3, 800, 3, 2, 2, 0x3C, 0xEF},  // right beam above 500 kHz
      {2, 800, 1, 2, 0, 0x14, 0xFB},  // the left beam keeps receiver frequency 0
      {3, 455, 2, 2, 0, 0x28, 0xEF},
      {0, 800, 3, 2, 0, 0x3C, 0xFB},
  };
  // clang-format on
  for (const Case& c : cases) {
    MULTI_TX cmd{};
    S_COPROC_vBuildSingleBeamSSPing455kHzLR(&cmd, c.beam, 12, TXPOWER_MED, c.u8Bandwidth, 1577, c.u16Freq,
                                            FALSE);
    const Command bytes = encode(cmd);
    // Shift binds tighter than |, so this reads bytes 0 and 1 as a little-endian U16; 800 is 0x20,
    // 0x03.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, c.u16Freq);
    EXPECT_EQ(bytes[2], 12);
    EXPECT_EQ(bytes[3], c.u8Mode0) << int(c.beam);
    EXPECT_EQ(bytes[5], 65);  // duty cycle
    EXPECT_EQ(bytes[37], c.u8RxFrequency) << int(c.beam);
    EXPECT_EQ(bytes[38], c.u8BandwidthByte) << int(c.beam);
    EXPECT_EQ(bytes[39], c.u8RxEnable) << int(c.beam);
    EXPECT_EQ(bytes[33] | bytes[34] << 8, 1577);
    EXPECT_EQ(bytes[246], 1);
  }
}

// The same command is passed through both builders. The first must leave it all zero, so the
// second builder's output is checked on a clean command.
TEST(CoprocCommand, BuildersThatWriteNothingLeaveTheCommandAsTheCallerPutIt) {
  MULTI_TX cmd{};
  S_COPROC_vBuildTxSequenceForAllBeams(&cmd, 8, 8, 8, 8, 100, 100, 100, 100, 455, 455, 800, 800, TXPOWER_HI,
                                       TXPOWER_HI, TXPOWER_HI, TXPOWER_HI, BOTH, 26, 0, 0);
  EXPECT_EQ(encode(cmd), Command{});
  S_COPROC_vBuildTxSequence200kHzAltLF(&cmd, 8, 9, TXPOWER_LOW, 1, 3, 100, 200, 50, 200, FALSE);
  const Command bytes = encode(cmd);
  EXPECT_EQ(bytes[246], 2);
  EXPECT_EQ(bytes[37], 0);       // the low beam below 60 kHz
  // The second sequence starts at byte 41, so this is its receiver-frequency byte.
  EXPECT_EQ(bytes[41 + 37], 3);  // the 200 kHz beam
  EXPECT_EQ(bytes[41 + 0], 0xC8);
}

TEST(CoprocCommand, DecodingGivesBackWhatWasEncodedLittleEndian) {
  Command bytes{};
  // Byte i holds i*7+1 modulo 256, so every field decodes to a value that can be traced back to
  // its offsets. Bytes 21 to 24 are 148, 155, 162 and 169, which read little-endian give
  // 0xA9A29B94.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<U8>(i * 7 + 1);
  // The count byte is set by hand so that the round trip below covers the sequence count as well.
  bytes[246] = 6;
  MULTI_TX cmd{};
  S_COPROC_vDecodeMultiTx(bytes, &cmd);
  EXPECT_EQ(cmd.MultiSonar[0].TxPulse[0].u16TxFreq, 0x0801);  // bytes 1, 8
  EXPECT_EQ(cmd.MultiSonar[0].eTxPower0, 0xA9A29B94u);        // bytes 21-24
  // Sequence 1 starts at 41, and its samples at 41 + 33 = 74.
  EXPECT_EQ(cmd.MultiSonar[1].u16Samples, (bytes[74] | bytes[75] << 8));
  // Sequence 5 starts at 5 * 41 = 205, so byte 40 of that sequence (bTxFail) is byte 245.
  EXPECT_EQ(cmd.MultiSonar[5].bTxFail, bytes[245]);
  EXPECT_EQ(cmd.u8NumberOfSequences, 6);
  // Encoding the decoded command gives back every byte, so no byte is lost or moved between the
  // two directions.
  EXPECT_EQ(encode(cmd), bytes);
}

TEST(CoprocCommand, ReceiverFrequencyPacking) {
  // clang-format off
  struct Case { RXFREQ r3, r2, r1; U8 expected; };
  const Case cases[] = {
      {RXFREQ_UNUSED, RXFREQ_UNUSED, RXFREQ_50KHZ, 0},
      {RXFREQ_UNUSED, RXFREQ_UNUSED, RXFREQ_83KHZ, 2},
      {RXFREQ_UNUSED, RXFREQ_UNUSED, RXFREQ_200KHZ, 3},
      {RXFREQ_UNUSED, RXFREQ_800KHZ, RXFREQ_200KHZ, 0x0F},
      {RXFREQ_260KHZ, RXFREQ_800KHZ, RXFREQ_200KHZ, 0x03},
      {RXFREQ_UNUSED, RXFREQ_200KHZ, RXFREQ_83KHZ, 0x02},
      {RXFREQ_UNUSED, RXFREQ_UNUSED, RXFREQ_455KHZ, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row fixes the exact packed byte for a set of three receiver frequencies, so a change to
    // the packing shows here.
    EXPECT_EQ(S_COPROC_u8SetRxFrequencies(c.r3, c.r2, c.r1), c.expected)
        << int(c.r3) << int(c.r2) << int(c.r1);
  }
}

// A block of noise and samples per channel whose every byte tells its own
// offset (mod 251), with the echoed counts given.
std::vector<U8> makeBlock(U16 u16Noise, U16 u16Samples, size_t nBytes) {
  std::vector<U8> block(nBytes);
  for (size_t i = 0; i < nBytes; ++i) block[i] = static_cast<U8>(i % 251);
  // The echoed counts sit at bytes 33 to 36 of the sequence, which starts at offset 4: samples
  // first, then noise, each little-endian. A block too short to hold them keeps its offset
  // pattern.
  if (nBytes >= S_COPROC_BLOCK_DATA_OFFSET) {
    block[4 + 33] = static_cast<U8>(u16Samples);
    block[4 + 34] = static_cast<U8>(u16Samples >> 8);
    block[4 + 35] = static_cast<U8>(u16Noise);
    block[4 + 36] = static_cast<U8>(u16Noise >> 8);
  }
  return block;
}

TEST(ReceiveBlock, ChannelTwoOfFiftyNoiseAndFourSamples) {
  // After the 45-byte header the three channels are interleaved. Each channel has 50 noise bytes
  // and 4 samples, so 54 bytes per channel.
  const std::vector<U8> block = makeBlock(50, 4, 45 + 3 * 54);
  TX_SEQUENCE seq{};
  const U8* pStart = nullptr;
  EXPECT_TRUE(S_DEMULTIPLEX_bExtractTxSequence(block.data(), &seq, &pStart));
  EXPECT_EQ(pStart, block.data() + 45);
  EXPECT_EQ(seq.u16NoiseSamples, 50);
  EXPECT_EQ(seq.u16Samples, 4);
  std::array<U8, 50> noise{};
  std::array<U8, 4> samples{};
  // Channel 2 starts at 45 + 2 = 47 with a stride of 3, so noise[49] is 47 + 147 = 194. The
  // samples follow all 150 noise bytes, at 197, 200, 203 and 206.
  S_DEMULTIPLEX_vGetExtractRxData(pStart, 2, 50, 4, noise.data(), samples.data());
  EXPECT_EQ(noise[0], 47);
  EXPECT_EQ(noise[1], 50);
  EXPECT_EQ(noise[49], 194);
  EXPECT_EQ(samples, (std::array<U8, 4>{197, 200, 203, 206}));
}

TEST(ReceiveBlock, ChannelIsTakenOnlyFromTheBytesRead) {
  // clang-format off
  struct Case {
    const char* zWhat;
    size_t nRead; U8 u8Channel; U32 u32Noise; U32 u32Samples; size_t nNoiseRoom; size_t nSampleRoom;
    U32 u32NoiseTaken; U32 u32SamplesTaken; size_t oFirstSample;
  };
  // Worked rows: 150 bytes read leave (150 - 45) / 3 = 35 noise bytes for channel 0. Reading 202
  // bytes gives channel 1 its samples at 196 and 199, but not at 202. With 80 noise bytes and room
  // for 50, channel 2's samples start at 45 + 240 + 2.
  const Case cases[] = {
      {"whole block", 45 + 3 * 54, 0, 50, 4, 50, 33000, 50, 4, 45 + 150},
      {"cut inside the noise", 150, 0, 50, 4, 50, 33000, 35, 0, 0},
      {"cut inside the echo: the samples read", 45 + 150 + 3 * 2 + 1, 1, 50, 4, 50, 33000, 50, 2, 45 + 150 + 1},
      {"echoed counts far above the block", 45 + 3 * 54, 0, 0xFFFF, 0xFFFF, 50, 33000, 50, 0, 0},
      {"more than 50 noise bytes: the echo lies after all of them", 45 + 3 * 84, 2, 80, 4, 50, 33000, 50, 4,
       45 + 240 + 2},
      {"no noise at all", 45 + 3 * 4, 0, 0, 4, 50, 33000, 0, 4, 45},
      {"nothing after the sequence", 45, 0, 50, 4, 50, 33000, 0, 0, 0},
      {"channel 3 does not exist", 45 + 3 * 54, 3, 50, 4, 50, 33000, 0, 0, 0},
      {"samples beyond the room", 45 + 3 * 40000, 0, 0, 40000, 50, 33000, 0, 33000, 45},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::vector<U8> block =
        makeBlock(static_cast<U16>(c.u32Noise), static_cast<U16>(c.u32Samples), c.nRead);
    // Filling with 0xEE shows any write past the bytes reported as taken.
    std::vector<U8> noise(c.nNoiseRoom, 0xEE);
    std::vector<U8> samples(c.nSampleRoom, 0xEE);
    const S_DEMULTIPLEX_CHANNEL taken =
        S_DEMULTIPLEX_sExtractChannel(block, c.u8Channel, c.u32Noise, c.u32Samples, noise, samples);
    EXPECT_EQ(taken.u32Noise, c.u32NoiseTaken) << c.zWhat;
    EXPECT_EQ(taken.u32Samples, c.u32SamplesTaken) << c.zWhat;
    if (taken.u32Samples != 0) {
      EXPECT_EQ(samples[0], static_cast<U8>(c.oFirstSample % 251)) << c.zWhat;
      // The last sample taken must come from inside the bytes read; this is checked at its offset
      // with stride 3.
      const size_t oLast = c.oFirstSample + 3 * (taken.u32Samples - 1);
      EXPECT_LT(oLast, c.nRead) << c.zWhat;
      EXPECT_EQ(samples[taken.u32Samples - 1], static_cast<U8>(oLast % 251)) << c.zWhat;
    }
    if (taken.u32Samples < samples.size()) {
      EXPECT_EQ(samples[taken.u32Samples], 0xEE) << c.zWhat << ": written past the samples taken";
    }
  }
}

TEST(ReceiveBlock, ABlockShorterThanItsSequenceHoldsNone) {
  const std::vector<U8> block = makeBlock(50, 4, 44);
  TX_SEQUENCE seq{};
  EXPECT_FALSE(S_DEMULTIPLEX_bExtractBlock(block, &seq));
  // Exactly 45 bytes, a header and a sequence with nothing after it, is enough to give the echoed
  // counts.
  EXPECT_TRUE(S_DEMULTIPLEX_bExtractBlock(std::span<const U8>(makeBlock(50, 4, 45)), &seq));
  EXPECT_EQ(seq.u16Samples, 4);
}

class TxCycles : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
  // Writes the low-frequency entry in kHz. The cycle count read back depends on it: beam 0 at a
  // huge depth gives 20 cycles at 83 kHz but 50 cycles at 50 kHz.
  void lowFrequency(U32 u32KiloHertz) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("CSFL"), u32KiloHertz, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
  }
};

TEST_F(TxCycles, ByBeamDepthFrequencyAndTransducer) {
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const float fHuge = 1.0e30f;
  // clang-format off
  struct Case { U32 u32LowKHz; BEAM beam; float fDepth; U32 u32Transducer; U8 expected; };
  const Case cases[] = {
      {83, 0, 130.0f, 1, 14}, {83, 0, 60.0f, 1, 8}, {83, 0, 0.0f, 1, 8}, {83, 0, fHuge, 1, 20},
      {50, 0, 15.0f, 1, 2}, {50, 0, 15.5f, 1, 3}, {50, 0, 45.0f, 1, 5}, {50, 0, 60.0f, 1, 7},
      {50, 0, 100.0f, 1, 10}, {50, 0, fHuge, 1, 50},
      {83, 1, 10.0f, 1, 4}, {83, 1, 10.0f, 11, 9}, {83, 1, 100.0f, 1, 32}, {83, 1, 1.52f, 1, 3},
      {83, 1, -5.0f, 1, 3}, {83, 1, fNaN, 1, 3}, {83, 1, fHuge, 1, 50}, {83, 1, fHuge, 11, 55},
      {83, 1, 0.5f, 27, 4}, {83, 1, 2.0f, 27, 5}, {83, 1, 6.0f, 27, 7}, {83, 1, 26.0f, 27, 8},
      {83, 1, 27.0f, 27, 8},
      // The side and imaging beams: 12 to 30 m, one more per 5 m, at most
      // 40; the beam none of the rules knows gets 0.
      {83, 2, 30.0f, 1, 12}, {83, 4, 30.0f, 1, 12}, {83, 3, 45.0f, 1, 15}, {83, 2, 1000.0f, 1, 40},
      {83, 5, 30.0f, 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Set again for every row, because rows with different frequencies are mixed in the one table.
    lowFrequency(c.u32LowKHz);
    EXPECT_EQ(S_TXCYCLES_u8CalculateTxCycles(c.beam, c.fDepth, 0.0f, c.u32Transducer), c.expected)
        << "beam " << int(c.beam) << " at " << c.fDepth << " m, " << c.u32LowKHz << " kHz, transducer "
        << c.u32Transducer;
  }
}

}  // namespace

}  // namespace test_coproc_format
