// The ping task's own steps without its thread: depth to ping and to
// listen, bandwidth codes, samples for a depth, the echoed sequence turned
// into a descriptor, the settings registration and notices, the ping list
// and the shared sonar state. Each test runs in a process of its own, so
// the task's statics start fresh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonar/s_coproc.h"
#include "sonar/t_n_ping.h"
#include "sonar/u_ping.h"
#include "support/db_support.h"

namespace test_ping_depth {

namespace {

constexpr FOURCHARID ID_IDEP = H_DBIDS_Id("IDEP");
constexpr FOURCHARID ID_CSLD = H_DBIDS_Id("CSLD");

class PingSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Death tests run the test afresh in the child: the kernel's threads
    // do not survive a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DB_SUPPORT_vSetUp();
  }

  // The task's handling of a change notice of id.
  static void notice(FOURCHARID id, DB_DATA_TYPE value) {
    MESSAGE_NEW_DATA msg{};
    msg.Header.Cmd = CMD_ID_NEW_DATA;
    msg.FourCharId = id;
    msg.dbValue = value;
    msg.bValid = TRUE;
    T_N_PING_vHandleNewData(&msg);
  }
  static void noticeU32(FOURCHARID id, U32 v) {
    DB_DATA_TYPE value{};
    value.u32Val = v;
    notice(id, value);
  }
  static void noticeFloat(FOURCHARID id, float f) {
    DB_DATA_TYPE value{};
    value.fVal = f;
    notice(id, value);
  }
  static void bottom(float fMetres, BOOLEAN bValid = TRUE) {
    // A valid depth has no time-out; an invalid one ran out a second ago.
    H_DATABASE_bUpdateEverythingFloat(ID_IDEP, fMetres, P_NORMAL, D_DEPTH, nullptr,
                                      bValid ? DB_NEVER_STALE : 1);
    if (!bValid) DB_SUPPORT_vAdvance(2);
  }
  static float depth(float* pfListen) { return fLocalFindDepthToPing(pfListen); }
};

constexpr std::array<float, 16> FACTORS = {1.294f, 1.345f, 1.385f, 1.228f, 1.263f, 1.338f, 1.322f, 1.279f,
                                           1.326f, 1.307f, 1.221f, 1.245f, 1.398f, 1.251f, 1.273f, 1.306f};

TEST_F(PingSteps, WithoutABottomTheSearchDeepensBySixAndAQuarterMetresUpToTheRange) {
  float fListen = 0.0f;
  for (int i = 0; i < 24; ++i) {
    const float fExpected = std::min(75.0f + 6.25f * static_cast<float>(i), 200.0f);
    EXPECT_FLOAT_EQ(depth(&fListen), fExpected) << "call " << i;
    const float fNext = 60.0f + 5.0f * static_cast<float>(i);
    const float f = FACTORS[static_cast<size_t>(i) % 16];
    EXPECT_FLOAT_EQ(fListen, std::min(fNext < 80.0f ? fNext * (1.0f + f) : fNext * f, 200.0f))
        << "call " << i;
  }
  EXPECT_FLOAT_EQ(U_PING_fGetCurrentDepth(), 0.0f);
}

TEST_F(PingSteps, DepthTable) {
  // clang-format off
  struct Case {
    const char* zWhat;
    float fBottom; float fMaximumSetting; LAYER_ID view;
    float fPing; float fListen;  // with the first listening factor, 1.294
  };
  const Case cases[] = {
      {"bottom 20 m, single-beam view", 20.0f, 0.0f, static_cast<LAYER_ID>(21), 25.0f, 20.0f * 2.294f},
      {"bottom 20 m, dual-beam view listens further", 20.0f, 0.0f, static_cast<LAYER_ID>(33), 25.0f,
       20.0f * (1.294f + 1.55f)},
      {"bottom 100 m", 100.0f, 0.0f, static_cast<LAYER_ID>(21), 125.0f, 129.4f},
      {"bottom 3 m pings at least 10 m", 3.0f, 0.0f, static_cast<LAYER_ID>(21), 12.5f, 22.94f},
      {"maximum 30 m with a bottom at 40 m", 40.0f, 30.0f, static_cast<LAYER_ID>(21), 30.0f, 30.0f},
      {"maximum 0.5 m means none", 40.0f, 0.5f, static_cast<LAYER_ID>(21), 50.0f, 40.0f * 2.294f},
      {"bottom 190 m is limited by the range", 190.0f, 0.0f, static_cast<LAYER_ID>(21), 200.0f, 190.0f * 1.294f},
  };
  // clang-format on
  for (const Case& c : cases) {
    if (::testing::Test::HasFailure()) break;
    EXPECT_EXIT(
        {
          noticeFloat(H_DBIDS_Id("SSMD"), c.fMaximumSetting);
          U_PING_vSetCurrentView(c.view);
          bottom(c.fBottom);
          float fListen = 0.0f;
          const float fPing = depth(&fListen);
          const float fExpectListen =
              std::min(c.fListen, c.fMaximumSetting >= 1.0f ? c.fMaximumSetting : 200.0f);
          std::exit(std::fabs(fPing - c.fPing) < 1e-3f && std::fabs(fListen - fExpectListen) < 1e-3f ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.zWhat;
  }
}

TEST_F(PingSteps, ABottomThatIsNoNumberCountsAsNone) {
  bottom(std::numeric_limits<float>::quiet_NaN());
  H_DATABASE_bUpdateEverythingFloat(ID_CSLD, std::numeric_limits<float>::infinity(), P_NORMAL, D_DEPTH,
                                    nullptr, DB_NEVER_STALE);
  float fListen = 0.0f;
  EXPECT_FLOAT_EQ(depth(&fListen), 75.0f);
  EXPECT_TRUE(std::isfinite(fListen));
}

TEST_F(PingSteps, ALowerDisplayDepthRaisesTheSearch) {
  H_DATABASE_bUpdateEverythingFloat(ID_CSLD, 100.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  float fListen = 0.0f;
  EXPECT_FLOAT_EQ(depth(&fListen), 125.0f);  // max(100, 60) x 1.25
  EXPECT_FLOAT_EQ(fListen, 129.4f);          // beyond 80 m: 100 x 1.294
  // A bottom found resets the search.
  bottom(50.0f);
  EXPECT_FLOAT_EQ(depth(&fListen), 125.0f);  // the display depth still wins
  bottom(0.0f, FALSE);
  EXPECT_FLOAT_EQ(depth(&fListen), 125.0f);  // the throttle starts again at 0
}

TEST_F(PingSteps, DeepSaltWaterListensToTheFullRangeUntilFiveDepthsAreKnown) {
  noticeU32(H_DBIDS_Id("SSWA"), 1);
  EXPECT_TRUE(U_PING_bGetDeepWaterMode());
  bottom(30.0f);
  float fListen = 0.0f;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(depth(&fListen), 200.0f) << i;
    EXPECT_FLOAT_EQ(fListen, 200.0f) << i;
  }
  EXPECT_FLOAT_EQ(depth(&fListen), 37.5f);  // the fifth known depth ends the search
  EXPECT_FALSE(U_PING_bGetDeepWaterMode());
  EXPECT_EQ(U_PING_u32GetDepthKnownCnt(), 5u);
  // Four pings in a row without a depth clear the count.
  bottom(30.0f, FALSE);
  for (int i = 0; i < 4; ++i) depth(&fListen);
  EXPECT_EQ(U_PING_u32GetDepthKnownCnt(), 0u);
}

TEST_F(PingSteps, IceModeFloorsAndTheDisplayedRangeLimit) {
  H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SSTS"), 27, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_N_PING_vRegisterDatabaseItems(FALSE);
  bottom(0.3f);
  float fListen = 0.0f;
  EXPECT_FLOAT_EQ(depth(&fListen), 1.25f);  // next 1.0 (the ice floor) x 1.25
  EXPECT_FLOAT_EQ(fListen, 2.1336f);        // 1.0 x (1.294 + 0.3) is below the listening floor

  // Every second ping the depths keep within the displayed range + 2 m.
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSLD"), 10.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SUDP, U_METRES, P_NORMAL, D_UNITS, nullptr, DB_NEVER_STALE);
  bottom(30.0f);
  float fPing = 40.0f;
  fListen = 50.0f;
  T_N_PING_vModifyPingDepth(&fPing, &fListen);
  EXPECT_FLOAT_EQ(fPing, 12.0f);
  EXPECT_FLOAT_EQ(fListen, 12.0f);
  // No change with an automatic range or without a valid depth.
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSLD"), 0.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  fPing = 40.0f;
  T_N_PING_vModifyPingDepth(&fPing, &fListen);
  EXPECT_FLOAT_EQ(fPing, 40.0f);
}

TEST_F(PingSteps, SamplesForAListeningDepthNeverExceedADescriptor) {
  // clang-format off
  struct Case { float fMetres; U32 u32Samples; };
  const Case cases[] = {
      {137.64f, 7237}, {30.0f, 1577}, {2.1336f, 112}, {627.0f, 32967}, {628.0f, 33000}, {1246.0f, 33000},
      {1300.0f, 33000}, {2000.0f, 33000}, {0.0f, 0}, {-3.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 33000},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(T_N_PING_u32SamplesForDepth(c.fMetres), c.u32Samples) << c.fMetres;
  }
}

TEST_F(PingSteps, BandwidthCodes) {
  const auto u32 = [](const char(&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  };
  u32("CSFL", 83);
  EXPECT_EQ(u8FetchBandwidth(0), 1);  // TVG view on (absent), not ice
  EXPECT_EQ(u8FetchBandwidth(1), 3);
  EXPECT_EQ(u8FetchBandwidth(4), 3);
  u32("SSW1", 2);
  u32("SSW2", 0x102);
  EXPECT_EQ(u8FetchBandwidth(0), 2);  // the overrides win over every rule
  EXPECT_EQ(u8FetchBandwidth(1), 2);
  u32("SSW1", 0x100);  // a low byte of 0 is no override
  u32("SSW2", 0);
  noticeU32(H_DBIDS_Id("STVG"), FALSE);
  EXPECT_EQ(u8FetchBandwidth(0), 1);
  EXPECT_EQ(u8FetchBandwidth(1), 1);
  u32("CSFL", 50);
  EXPECT_EQ(u8FetchBandwidth(0), 3);  // automatic lower range
  noticeFloat(H_DBIDS_Id("SSLD"), 100.0f);
  EXPECT_EQ(u8FetchBandwidth(0), 3);  // no "CSLD"
  H_DATABASE_bUpdateEverythingFloat(ID_CSLD, 400.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(u8FetchBandwidth(0), 2);
}

TEST_F(PingSteps, AutomaticLowerRangeByUnit) {
  // clang-format off
  struct Case { float fMetres; UNIT_TYPE eUnits; BOOLEAN bAuto; };
  const Case cases[] = {
      {0.5f, U_FEET, TRUE}, {0.7f, U_FEET, FALSE}, {0.9f, U_METRES, TRUE}, {1.0f, U_METRES, FALSE},
      {1.5f, U_FATHOMS, TRUE}, {2.0f, U_FATHOMS, FALSE}, {0.1f, U_NONE, FALSE}, {0.0f, U_KM, FALSE},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(T_N_PING_bAutoDepthRange(c.fMetres, c.eUnits), c.bAuto) << c.fMetres << " m, unit " << c.eUnits;
  }
}

TEST_F(PingSteps, EchoedSequenceToDescriptor) {
  // clang-format off
  struct Case {
    U16 u16Freq; U8 u8RxEnable; U32 u32Transducer; U32 u32Orientation; BEAM expected;
  };
  const Case cases[] = {
      {200, 0xFD, 1, 0, 1}, {83, 0xFD, 1, 0, 0}, {455, 0xFB, 1, 0, 2}, {455, 0xFB, 26, 0, 0},
      {455, 0xEF, 1, 0, 3}, {455, 0xEF, 26, 0, 4}, {455, 0xFF, 1, 0, 255}, {455, 0xFB, 1, 1, 3},
      {455, 0xEF, 1, 1, 2}, {83, 0xFD, 1, 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    noticeU32(H_DBIDS_Id("SSTS"), c.u32Transducer);
    noticeU32(H_DBIDS_Id("SFVO"), c.u32Orientation);
    TX_SEQUENCE seq{};
    seq.TxPulse[0].u16TxFreq = c.u16Freq;
    seq.TxPulse[0].u8TxCycles = 9;
    seq.bRxEnable = c.u8RxEnable;
    seq.u16Samples = 40000;
    PING_DESCRIPTOR ping{};
    ping.u32NumberOfSamples = 17;
    vConvertSideScanTxSequenceToPingDescriptor(&seq, &ping);
    EXPECT_EQ(ping.Beam, c.expected) << c.u16Freq << " kHz, " << int(c.u8RxEnable) << ", " << c.u32Transducer;
    if (c.expected == BEAM_NONE) {
      EXPECT_EQ(ping.u32NumberOfSamples, 17u);  // nothing else written
    } else {
      EXPECT_EQ(ping.u32NumberOfSamples, 33000u);
      EXPECT_EQ(ping.u32TransmitFrequencyHertz, c.u16Freq * 1000u);
      EXPECT_EQ(ping.u32SamplePeriodMicroSeconds, 26u);
      EXPECT_EQ(ping.u8TransmitCycles, 9);
      EXPECT_EQ(ping.u8TransmitPower, 1);
      EXPECT_EQ(ping.u8Transducer, c.u32Transducer);
    }
  }
}

// A receive block as the co-processor would send it: header, the sequence
// echoed with the counts given, channels 0-2 with noise n + 1 + channel and
// echo 100 + k.
std::vector<U8> block(U16 u16Noise, U16 u16Samples, size_t nCut = 0) {
  TX_SEQUENCE seq{};
  seq.TxPulse[0].u16TxFreq = 200;
  seq.TxPulse[0].u8TxCycles = 24;
  seq.u16NoiseSamples = u16Noise;
  seq.u16Samples = u16Samples;
  seq.bRxEnable = 0xFD;
  std::vector<U8> bytes(45 + 3 * (size_t{u16Noise} + u16Samples));
  S_COPROC_vEncodeTxSequence(seq, std::span<U8, 41>(bytes.data() + 4, 41));
  for (size_t k = 0; k < u16Noise; ++k) {
    for (size_t c = 0; c < 3; ++c) bytes[45 + 3 * k + c] = static_cast<U8>(k % 7 + 1 + c);
  }
  for (size_t k = 0; k < u16Samples; ++k) {
    for (size_t c = 0; c < 3; ++c) bytes[45 + 3 * u16Noise + 3 * k + c] = static_cast<U8>(100 + k % 100);
  }
  if (nCut != 0) bytes.resize(nCut);
  return bytes;
}

TEST_F(PingSteps, ReceiveBlocksTakenApartWithinTheBytesRead) {
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES + 1, 0xEE);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();
  noticeU32(H_DBIDS_Id("SSTS"), 1);

  // A whole block: noise levels over the 50 noise bytes.
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(50, 10), &ping));
  EXPECT_EQ(ping.Beam, 1);
  EXPECT_EQ(ping.u32NumberOfSamples, 10u);
  EXPECT_EQ(raw[0], 100);
  EXPECT_EQ(raw[9], 109);
  EXPECT_EQ(raw[10], 0xEE);
  EXPECT_EQ(ping.u8PeakNoiseLevel, 7);
  EXPECT_EQ(ping.u8NoiseLevel, 197 / 50);  // 1-7 seven times, then 1

  // Ten noise bytes echoed: only they count, not stale bytes of a block before.
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(10, 5), &ping));
  EXPECT_EQ(ping.u8PeakNoiseLevel, 7);
  EXPECT_EQ(ping.u8NoiseLevel, (1 + 2 + 3 + 4 + 5 + 6 + 7 + 1 + 2 + 3) / 10);
  EXPECT_EQ(ping.u32NumberOfSamples, 5u);

  // None echoed: noise 0.
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(0, 5), &ping));
  EXPECT_EQ(ping.u8NoiseLevel, 0);
  EXPECT_EQ(ping.u8PeakNoiseLevel, 0);

  // More than 50 noise bytes: the echo is found after all of them.
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(80, 4), &ping));
  EXPECT_EQ(ping.u32NumberOfSamples, 4u);
  EXPECT_EQ(raw[0], 100);

  // A block cut in its echo gives the samples that arrived, one cut before
  // its echo or its sequence no ping.
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(50, 100, 45 + 150 + 3 * 20), &ping));
  EXPECT_EQ(ping.u32NumberOfSamples, 20u);
  EXPECT_FALSE(T_N_PING_bTakeReceiveBlock(block(50, 100, 100), &ping));
  EXPECT_FALSE(T_N_PING_bTakeReceiveBlock(block(50, 100, 30), &ping));
  // Echoed counts beyond the block: nothing past the bytes read.
  std::vector<U8> bytes = block(50, 100);
  bytes[4 + 33] = 0xFF;
  bytes[4 + 34] = 0xFF;
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(bytes, &ping));
  EXPECT_EQ(ping.u32NumberOfSamples, 100u);
  bytes[4 + 35] = 0xFF;
  bytes[4 + 36] = 0xFF;
  EXPECT_FALSE(T_N_PING_bTakeReceiveBlock(bytes, &ping));
}

TEST_F(PingSteps, IceModeReportsFixedNoise) {
  H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_N_PING_vRegisterDatabaseItems(FALSE);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();
  EXPECT_TRUE(T_N_PING_bTakeReceiveBlock(block(50, 10), &ping));
  EXPECT_EQ(ping.u8NoiseLevel, 20);
  EXPECT_EQ(ping.u8PeakNoiseLevel, 20);
}

U32 entryU32(const char (&z)[5], U32 u32Missing = 0xDEAD) {
  U32 v = u32Missing;
  H_DATABASE_bFetchU32(H_DBIDS_Id(z), &v, nullptr, nullptr);
  return v;
}

TEST_F(PingSteps, RegistrationDefaultsYieldToStoredValuesUnlessFactoryDefaultsAreForced) {
  // Values loaded from the store stand against the start's defaults.
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SSTC"), 7, P_NVR, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_N_PING_vRegisterDatabaseItems(FALSE);
  EXPECT_EQ(entryU32("SSTC"), 7u);
  EXPECT_EQ(entryU32("SUDP"), static_cast<U32>(U_FEET));
  EXPECT_EQ(entryU32("CSFL"), 83u);
  EXPECT_EQ(entryU32("CSF2"), 200u);
  EXPECT_EQ(entryU32("TPNG"), static_cast<U32>(M_PING));
  EXPECT_EQ(entryU32("SSEN"), 1u);
  EXPECT_EQ(entryU32("ISEN"), 1u);
  EXPECT_EQ(entryU32("CSIC"), 0u);
  // "SUDP" is anyone's: even a default replaces it.
  H_DATABASE_bUpdateEverythingU32(DBID_SUDP, U_METRES, P_DEFAULT_SETTING, D_UNITS, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(entryU32("SUDP"), static_cast<U32>(U_METRES));
  // Factory defaults replace the loaded values.
  T_N_PING_vRegisterDatabaseItems(TRUE);
  EXPECT_EQ(entryU32("SSTC"), 0u);
}

TEST_F(PingSteps, TwoHundredKilohertzFrequencyFollowsTheConeAngleOnIceTransducers) {
  // clang-format off
  struct Case { U32 u32Transducer; BOOLEAN bIce; U32 u32Cone; U32 u32Expected; };
  const Case cases[] = {
      {29, FALSE, 1, 170}, {29, FALSE, 0, 210}, {29, FALSE, 2, 210}, {29, FALSE, 7, 200},
      {27, TRUE, 1, 170}, {27, FALSE, 1, 200}, {1, TRUE, 1, 200},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SSTS"), c.u32Transducer, P_NORMAL, D_UNKNOWN, nullptr,
                                          DB_NEVER_STALE);
          H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, c.bIce, P_NORMAL, D_UNKNOWN, nullptr,
                                              DB_NEVER_STALE);
          H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SICA"), c.u32Cone, P_NORMAL, D_UNKNOWN, nullptr,
                                          DB_NEVER_STALE);
          T_N_PING_vRegisterDatabaseItems(FALSE);
          const bool bAtStart = entryU32("CSF2") == c.u32Expected;
          noticeU32(H_DBIDS_Id("SICA"), c.u32Cone);  // a notice of the angle writes the same
          std::exit(bAtStart && entryU32("CSF2") == c.u32Expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.u32Transducer << " cone " << c.u32Cone;
  }
}

TEST_F(PingSteps, EnteringSimulationClearsTheBeamDepthsOnce) {
  const FOURCHARID ID_IDE2 = H_DBIDS_Id("IDE2");
  H_DATABASE_bUpdateEverythingFloat(ID_IDE2, 12.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(U_PING_eGetSystemState(), 0u);  // before any state is applied
  noticeU32(DBID_CCST, STATE_SIMULATION);
  float f = -1.0f;
  H_DATABASE_bFetchFloat(ID_IDE2, &f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(f, 0.0f);
  EXPECT_EQ(U_PING_eGetSystemState(), STATE_SIMULATION);
  EXPECT_EQ(entryU32("ITXD"), 1u);
  H_DATABASE_bUpdateEverythingFloat(ID_IDE2, 12.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  noticeU32(DBID_CCST, STATE_SIMULATION);
  H_DATABASE_bFetchFloat(ID_IDE2, &f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(f, 12.0f);
}

TEST_F(PingSteps, PingListHoldsTenBeams) {
  {
    const L_MUTEX_Guard guard(RES_PINGLIST);
    T_N_PING_vClearPingList(FALSE);
    for (BEAM b = 0; b < 10; ++b) EXPECT_TRUE(T_N_PING_bAddBeamToPingList(b % 2, FALSE)) << int(b);
    EXPECT_FALSE(T_N_PING_bAddBeamToPingList(4, FALSE));
  }
  T_N_PING_vClearPingList(FALSE);
  EXPECT_TRUE(T_N_PING_bAddBeamToPingList(1, FALSE));
}

TEST(SonarShare, ServerTableRefusesIndexesBeyondItsFourEntries) {
  U_PING_vInitServerAddress();
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(0), 0);  // the zeroed table
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(77), -1);
  U_PING_vSetServerMonitorHandle(77, 2);
  U_PING_vSetServerMonitorHandle(77, 3);
  U_PING_vSetServerMonitorHandle(99, 4);  // refused
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(77), 2);
  EXPECT_EQ(U_PING_s32GetServerMonitorHandle(4), 0);
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(99), -1);

  GMSG_ADDRESS address{};
  address.MsgAddressType = GMSG_ADDRESS_QUEUE;
  address.Address.u32Queue = 9;
  U_PING_vSetServerAddress(address, 1);
  U_PING_vSetServerAddress(address, 400);  // refused
  GMSG_ADDRESS out{};
  out.Address.u32Queue = 123;
  U_PING_vGetServerAddress(&out, 4);  // refused: out as it was
  EXPECT_EQ(out.Address.u32Queue, 123u);
  U_PING_vGetServerAddress(&out, 1);
  EXPECT_EQ(out.MsgAddressType, GMSG_ADDRESS_QUEUE);
  EXPECT_EQ(out.Address.u32Queue, 9u);
  EXPECT_EQ(sizeof(GMSG_ADDRESS), 20u);
}

}  // namespace

}  // namespace test_ping_depth
