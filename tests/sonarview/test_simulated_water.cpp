// The simulated co-processor's water as the unit draws it: blocks of the
// stand-in, stepped ping by ping on its model clock, go through the
// processing pipeline into the history as the ping task would send them.
// A fish the boat passes over draws an arch, and the bottom is a band of
// some thickness at every range, not a line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/h_coproc.h"
#include "platform/h_xmitpower.h"
#include "platform/hs_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_txcycles.h"
#include "sonarview/sonar_fixture.h"

namespace test_simulated_water {

namespace {

class SimulatedWater : public SonarPicture {
 protected:
  void SetUp() override {
    SonarPicture::SetUp();
    // The unit's own settings: the noise filter, the surface-clutter
    // suppression and the Clear view's gain curve.
    setU32("SSNF", 25);
    setU32("SSCL", 5);
    notice("STVG", TRUE);
    char acPath[] = "/tmp/simulated-water-XXXXXX";
    m_fd = mkstemp(acPath);
    ASSERT_GE(m_fd, 0);
    unlink(acPath);
    HS_COPROC_vAttach(m_fd);
  }
  void TearDown() override { close(m_fd); }

  // One ping of beam 1 at model time t over the water, processed; returns
  // the seconds it listened. The unit's live depth is the water's.
  double pingWater(const std::string& sWater, double dDepth, double t) {
    EXPECT_EQ(ftruncate(m_fd, 0), 0);
    EXPECT_EQ(pwrite(m_fd, sWater.data(), sWater.size(), 0), static_cast<ssize_t>(sWater.size()));
    HS_COPROC_vStepModelClock(t);
    noticeFloat("IDEP", static_cast<float>(dDepth));
    float fListen = 0.0f;
    const float fPing = fLocalFindDepthToPing(&fListen);
    const U8 u8Cycles = S_TXCYCLES_u8CalculateTxCycles(1, fPing, 0.0f, 1);
    MULTI_TX cmd{};
    S_COPROC_vBuildTxSequenceForSingleDown(&cmd, u8Cycles, H_XMITPOWER_eSelectTransmitPower(fPing, FALSE), 3,
                                           T_N_PING_u32SamplesForDepth(std::min(fListen, 350.0f)), 200, 0,
                                           FALSE, 0, 200);
    std::array<U8, S_COPROC_COMMAND_BYTES> command{};
    S_COPROC_vEncodeMultiTx(cmd, command);
    EXPECT_EQ(HS_COPROC_nWrite(m_fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    std::vector<U8> block(H_COPROC_TRANSFER_BUFFER_SIZE);
    const ssize_t nRead = HS_COPROC_nRead(m_fd, block.data(), block.size());
    EXPECT_GT(nRead, 0);
    const std::span<const U8> bytes(block.data(), static_cast<size_t>(std::max<ssize_t>(nRead, 0)));
    TX_SEQUENCE seq{};
    EXPECT_TRUE(S_DEMULTIPLEX_bExtractBlock(bytes, &seq));
    std::array<U8, 50> noise{};
    PING_DESCRIPTOR& p = ping(1, 0, 0);
    const S_DEMULTIPLEX_CHANNEL taken =
        S_DEMULTIPLEX_sExtractChannel(bytes, 0, seq.u16NoiseSamples, seq.u16Samples, noise, m_raw);
    p.bSimulated = FALSE;
    p.u8TransmitCycles = u8Cycles;
    p.u32NumberOfSamples = taken.u32Samples;
    p.u32TimeStampMilliSeconds = static_cast<U32>(t * 1000.0);
    U32 u32Sum = 0;
    for (U8 v : std::span(noise).first(taken.u32Noise)) {
      u32Sum += v;
      p.u8PeakNoiseLevel = std::max(p.u8PeakNoiseLevel, v);
    }
    p.u8NoiseLevel = static_cast<U8>(taken.u32Noise == 0 ? 0 : u32Sum / taken.u32Noise);
    process(p);
    return static_cast<double>(taken.u32Samples + taken.u32Noise) * 26e-6 + 0.0005;
  }

  // The history's row of a depth in the main window.
  static U32 rowOf(double dMetres) {
    const SONAR_WINDOW& w = SonarViewInfo.Window[0];
    return 480 * (sampleOf(dMetres) - w.u32UpperSample) / (w.u32LowerSample - w.u32UpperSample);
  }

  // The colours the picture gives a sample of 40 or more, without the
  // empty water's.
  static std::set<COLOR> echoColours() {
    std::set<COLOR> echo;
    for (int v = 40; v < 256; ++v) echo.insert(colourOf(static_cast<U8>(v)));
    echo.erase(colourOf(0));
    return echo;
  }

  int m_fd = -1;
};

// The bottom's band in the newest column, at depths over the 200 kHz
// beam's range: rows from the bottom's row down that show an echo, each a
// colour of a sample of at least 40.
TEST_F(SimulatedWater, BottomIsABandAtEveryRange) {
  const std::set<COLOR> echo = echoColours();
  for (const double dDepth : {1.5, 4.0, 12.0, 40.0, 100.0, 180.0}) {
    char acWater[80];
    std::snprintf(acWater, sizeof acWater, "depth %.1f\ndrift 0\nfish 0\n", dDepth);
    double t = 0.0;
    for (int i = 0; i < 12; ++i) t += pingWater(acWater, dDepth, t);
    const U32 x = newestRing(0);
    // The band starts at the bottom's row, give or take the rounding.
    U32 r0 = rowOf(dDepth) - 2;
    while (r0 < rowOf(dDepth) + 3 && echo.count(pixel(0, x, r0)) == 0) ++r0;
    U32 r = r0;
    while (r < 480 && echo.count(pixel(0, x, r)) != 0) ++r;
    EXPECT_GE(r - r0, 4u) << "band at " << dDepth << " m from row " << r0;
  }
}

// The first fish passes under the boat once in its 13-second cycle, at
// 0.55 of the bottom's depth: the rows of its echo, column by column, rise
// to a top in the middle of the passage and sink again at both ends.
TEST_F(SimulatedWater, FishPassageDrawsAnArch) {
  const std::set<COLOR> echo = echoColours();
  const double dDepth = 20.0;
  const std::string sWater = "depth 20\ndrift 0\nfish 1\n";
  noticeFloat("SSLD", 24.384f);  // 80 ft
  // The passage lies within the cycle's first 13 seconds.
  double t = 0.0;
  for (int i = 0; i < 5; ++i) t += pingWater(sWater, dDepth, t);
  // Rows between the clutter and the bottom where the fish swims.
  const U32 rTop = rowOf(0.4 * dDepth);
  const U32 rBottom = rowOf(0.75 * dDepth);
  std::vector<U32> fishRows;
  while (t < 13.0) {
    t += pingWater(sWater, dDepth, t);
    const U32 x = newestRing(0);
    U32 r = rTop;
    while (r < rBottom && echo.count(pixel(0, x, r)) == 0) ++r;
    if (r < rBottom) fishRows.push_back(r);
  }
  ASSERT_GE(fishRows.size(), 10u) << "columns of the passage";
  const auto top = std::min_element(fishRows.begin(), fishRows.end());
  EXPECT_LT(*top + 2, fishRows.front()) << "the arch's start lies deeper than its top";
  EXPECT_LT(*top + 2, fishRows.back()) << "the arch's end lies deeper than its top";
}

}  // namespace

}  // namespace test_simulated_water
