// The simulated co-processor behind the driver's calls: block layout, the
// bottom at the depth set, fish, silence without transmission, pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/l_clock.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "platform/h_coproc.h"
#include "support/coproc_command.h"
#include "support/scratch_root.h"

namespace test_coproc_standin {

namespace {

constexpr double SOUND_SPEED = 1463.0;
constexpr size_t DATA = 45;  // the channels start here

// The raw sample of a depth, as the unit's sonar code computes it.
size_t sampleOf(double dMetres) {
  return (static_cast<size_t>(dMetres * 2'000'000.0 / SOUND_SPEED) + 13) / 26;
}

class CoprocStandIn : public ::testing::Test {
 protected:
  void SetUp() override { L_UTILS_vInitKernel(); }

  void water(const std::string& sSettings) { std::ofstream(m_root.file("/dev/sonar0")) << sSettings; }

  S32 send(const SUPPORT_TX_COMMAND& command) {
    std::copy(command.begin(), command.end(), gpu8NonCachedDataBlock);
    return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 247, SEND_TO_COPROC);
  }
  S32 receive() { return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, 99251, RECEIVE_FROM_COPROC); }

  // Echo sample k of channel c in the last block.
  U8 echo(size_t nNoise, size_t c, size_t k) const {
    return gpu8NonCachedDataBlock[DATA + 3 * nNoise + c + 3 * k];
  }
  U8 noise(size_t c, size_t k) const { return gpu8NonCachedDataBlock[DATA + c + 3 * k]; }

  // The first echo sample of channel c from sample k0 on that reaches
  // u8Level; nSamples when there is none.
  size_t firstAbove(size_t nNoise, size_t nSamples, size_t c, size_t k0, U8 u8Level) const {
    for (size_t k = k0; k < nSamples; ++k) {
      if (echo(nNoise, c, k) >= u8Level) {
        return k;
      }
    }
    return nSamples;
  }

  // The first echo sample of channel c from sample k0 on that stands 80
  // counts above the mean of the 16 before it: the leading edge of an echo
  // over the water's own speckled return; nSamples when there is none.
  size_t firstEdge(size_t nNoise, size_t nSamples, size_t c, size_t k0) const {
    for (size_t k = std::max<size_t>(k0, 16); k < nSamples; ++k) {
      U32 u32Sum = 0;
      for (size_t j = k - 16; j < k; ++j) u32Sum += echo(nNoise, c, j);
      if (echo(nNoise, c, k) >= u32Sum / 16 + 80) {
        return k;
      }
    }
    return nSamples;
  }

  SUPPORT_ScratchRoot m_root;
};

TEST_F(CoprocStandIn, BlockEchoesTheSequenceBeforeThreeInterleavedChannels) {
  water("depth 20\ndrift 0\nfish 0\n");
  H_COPROC_vInitialize();
  ASSERT_TRUE(H_COPROC_bCoprocessorReady());
  const SUPPORT_TX_COMMAND command = SUPPORT_makeTxCommand({{.u16Samples = 1400, .u16Noise = 50}});
  ASSERT_EQ(send(command), 247);

  ASSERT_EQ(receive(), static_cast<S32>(45 + 3 * (50 + 1400)));
  const U8* p = gpu8NonCachedDataBlock;
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 1) << "header: the ping's number";
  EXPECT_EQ(std::memcmp(p + 4, command.data(), 41), 0) << "the sequence run, echoed";
  EXPECT_EQ(p[44], 0) << "transmission did not fail";

  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    for (size_t k = 0; k < 50; ++k) {
      ASSERT_LT(noise(c, k), 20) << "noise sample " << k;
    }
    // Each channel has its own bottom: the strongest echo below the
    // transducer's ring-down and the surface clutter lies in the bottom's
    // leading pulse.
    size_t kMax = sampleOf(3.0);
    for (size_t k = kMax; k < 1400; ++k) {
      if (echo(50, c, k) > echo(50, c, kMax)) {
        kMax = k;
      }
    }
    EXPECT_GE(kMax, sampleOf(20.0));
    EXPECT_LE(kMax, sampleOf(20.0) + 2);
  }
}

TEST_F(CoprocStandIn, BottomEchoLiesAtTheDepthSet) {
  struct Case {
    const char* zWater;
    double dLow, dHigh;  // where the bottom may lie, metres
    SUPPORT_TX_SEQUENCE seq;
  };
  const Case cases[] = {
      {"depth 5\ndrift 0\nfish 0\n", 5.0, 5.0, {.u16Samples = 400, .u16Noise = 50}},
      {"depth 20\ndrift 0\nfish 0\n", 20.0, 20.0, {.u16Samples = 1400, .u16Noise = 50}},
      {"depth 37.5\ndrift 0\nfish 0\n",
       37.5,
       37.5,
       {.u16Samples = 2200, .u16Noise = 50, .u16FreqKHz = 83, .u8Cycles = 20}},
      {"depth 100\ndrift 0\nfish 0\n", 100.0, 100.0, {.u16Samples = 6000, .u16Noise = 50, .u32Power = 1}},
      {"# a wandering bottom\ndepth 30\ndrift 3\nfish 0\n", 27.0, 33.0, {.u16Samples = 2000, .u16Noise = 50}},
      {"depth -5\ndepth x\ndrift 0\nfish 0\n", 12.0, 12.0, {.u16Samples = 1000, .u16Noise = 50}},  // default
  };
  H_COPROC_vInitialize();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.zWater);
    water(t.zWater);
    ASSERT_EQ(send(SUPPORT_makeTxCommand({t.seq})), 247);
    const size_t nSamples = t.seq.u16Samples;
    ASSERT_EQ(receive(), static_cast<S32>(45 + 3 * (50 + nSamples)));
    const size_t kBottom = firstEdge(50, nSamples, 0, sampleOf(2.0));
    EXPECT_GE(kBottom, sampleOf(t.dLow));
    EXPECT_LE(kBottom, sampleOf(t.dHigh));
  }
}

TEST_F(CoprocStandIn, SettingsTakeEffectAtTheNextPing) {
  water("depth 20\ndrift 0\nfish 0\n");
  H_COPROC_vInitialize();
  ASSERT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 2200, .u16Noise = 50}})), 247);
  ASSERT_GT(receive(), 0);
  EXPECT_EQ(firstEdge(50, 2200, 0, sampleOf(2.0)), sampleOf(20.0));
  water("depth 35\ndrift 0\nfish 0\n");
  ASSERT_GT(receive(), 0);
  EXPECT_EQ(firstEdge(50, 2200, 0, sampleOf(2.0)), sampleOf(35.0));
}

TEST_F(CoprocStandIn, FishShowBetweenSurfaceAndBottom) {
  H_COPROC_vInitialize();
  ASSERT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 3000, .u16Noise = 50}})), 247);
  const size_t kFrom = sampleOf(2.0);
  const size_t kTo = sampleOf(39.0);

  water("depth 40\ndrift 0\nfish 0\n");
  ASSERT_GT(receive(), 0);
  EXPECT_EQ(firstEdge(50, kTo, 0, kFrom), kTo) << "clear water without fish";

  water("depth 40\ndrift 0\nfish 8\n");
  ASSERT_GT(receive(), 0);
  EXPECT_LT(firstEdge(50, kTo, 0, kFrom), kTo) << "no fish in the beam";
  EXPECT_EQ(firstEdge(50, 3000, 0, kTo), sampleOf(40.0)) << "the bottom stays where it is";
}

TEST_F(CoprocStandIn, NoTransmissionGivesOnlyNoise) {
  water("depth 10\ndrift 0\nfish 8\n");
  H_COPROC_vInitialize();
  ASSERT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 1000, .u16Noise = 50, .u8Mode = 3}})), 247);
  ASSERT_GT(receive(), 0);
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(firstAbove(50, 1000, c, 0, 20), 1000u) << "channel " << c;
  }
}

TEST_F(CoprocStandIn, SequencesRunInTurnAndNothingStaleIsServed) {
  H_COPROC_vInitialize();
  // The first read of a run, before any command, is answered at once.
  EXPECT_EQ(receive(), 0);

  const SUPPORT_TX_SEQUENCE first = {.u16Samples = 300, .u16Noise = 50};
  const SUPPORT_TX_SEQUENCE second = {.u16Samples = 600, .u16Noise = 50, .u16FreqKHz = 83};
  const SUPPORT_TX_COMMAND command = SUPPORT_makeTxCommand({first, second});
  ASSERT_EQ(send(command), 247);
  // Every read is a new ping, the command's sequences in turn, also
  // without a new command between them.
  const struct {
    U32 u32Ping;
    size_t iSequence;
    S32 s32Bytes;
  } expected[] = {{1, 0, 45 + 3 * 350}, {2, 1, 45 + 3 * 650}, {3, 0, 45 + 3 * 350}};
  for (const auto& e : expected) {
    SCOPED_TRACE("ping " + std::to_string(e.u32Ping));
    ASSERT_EQ(receive(), e.s32Bytes);
    const U8* p = gpu8NonCachedDataBlock;
    EXPECT_EQ(static_cast<U32>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24), e.u32Ping);
    EXPECT_EQ(std::memcmp(p + 4, command.data() + 41 * e.iSequence, 40), 0);
  }

  // A command with no sequence stops the pinging: no block of the old
  // command comes back.
  ASSERT_EQ(send(SUPPORT_makeTxCommand({})), 247);
  std::memset(gpu8NonCachedDataBlock, 0xAA, 64);
  EXPECT_EQ(receive(), 0);
  EXPECT_EQ(gpu8NonCachedDataBlock[4], 0xAA);
}

// On the test clock, so that the pings' lengths are measured exactly.
class CoprocStandInOnTestClock : public CoprocStandIn {
  void SetUp() override {
    L_TCLOCK_vStart();
    CoprocStandIn::SetUp();
  }
};

TEST_F(CoprocStandInOnTestClock, ReadWaitsForTheEchoOfTheLastSample) {
  water("depth 10\ndrift 0\nfish 0\n");
  H_COPROC_vInitialize();
  // 2050 samples of 26 us: each ping listens 53.3 ms; pings follow each
  // other, so two reads take at least twice that.
  ASSERT_EQ(send(SUPPORT_makeTxCommand({{.u16Samples = 2000, .u16Noise = 50}})), 247);
  const U64 u64Start = L_CLOCK_qwGetTimeInMicros();
  ASSERT_GT(receive(), 0);
  const U64 u64First = L_CLOCK_qwGetTimeInMicros();
  ASSERT_GT(receive(), 0);
  const U64 u64Second = L_CLOCK_qwGetTimeInMicros();
  EXPECT_GE(u64First - u64Start, 2050U * 26U);
  EXPECT_GE(u64Second - u64Start, 2U * 2050U * 26U);
}

}  // namespace

}  // namespace test_coproc_standin
