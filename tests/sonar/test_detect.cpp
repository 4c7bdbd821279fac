// Transducer detection against the simulated co-processor: the setting, the
// thermistor, the test pings' echo against their noise, and blocks that
// fail or arrive cut.
#include "sonar/s_detect.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "platform/h_coproc.h"
#include "platform/hs_coproc.h"
#include "support/db_support.h"
#include "support/scratch_root.h"

namespace test_detect {

namespace {

constexpr FOURCHARID ID_AD02 = H_DBIDS_Id("AD02");
constexpr FOURCHARID ID_SDET = H_DBIDS_Id("SDET");
constexpr std::array<FOURCHARID, 5> DET = {H_DBIDS_Id("DET1"), H_DBIDS_Id("DET2"), H_DBIDS_Id("DET3"),
                                           H_DBIDS_Id("DET4"), H_DBIDS_Id("DET5")};

class Detect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Death tests run the test afresh in the child: the kernel's threads
    // do not survive a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DB_SUPPORT_vSetUp();
    // The readings stay off: each case writes the thermistor's entry itself.
    opt_noadc = TRUE;
    opt_fake_transducer = FALSE;
    thermistor(64768);
  }
  static void thermistor(U32 u32Reading) {
    H_DATABASE_bUpdateEverythingU32(ID_AD02, u32Reading, P_NORMAL, D_UNKNOWN, nullptr, 4000);
  }
  void water(const std::string& sSettings) { std::ofstream(m_root.file("/dev/sonar0")) << sSettings; }
  static S32 entry(FOURCHARID id) {
    S32 v = -999;
    H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
    return v;
  }

  SUPPORT_ScratchRoot m_root;
};

TEST_F(Detect, FakeTransducerOptionAnswersNoWithoutATransfer) {
  opt_fake_transducer = TRUE;
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 0u);
  EXPECT_EQ(entry(DET[0]), -999);
}

TEST_F(Detect, ATransducerOtherThanTheDefaultCountsAsConnected) {
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SSTS"), 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 0u);
  // The default given by "SSTD" is no other transducer.
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SSTD"), 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  water("transducer 0\n");
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
}

TEST_F(Detect, AThermistorReadingAnswersAtTheFirstAttempt) {
  struct Case {
    U32 u32Reading;
    bool bConnected;
    size_t nReads;  // served by the co-processor: the one after the command, then the attempts
  };
  const Case cases[] = {{64767, true, 2}, {0, true, 2}, {64768, false, 11}};
  water("transducer 0\n");
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          thermistor(c.u32Reading);
          const bool bConnected = S_DETECT_bTransducerConnected() == TRUE;
          std::exit(bConnected == c.bConnected && HS_COPROC_nReadsServed() == c.nReads ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.u32Reading;
  }
}

TEST_F(Detect, TheTestPingIsOneClearedCommand) {
  water("transducer 0\n");
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  std::array<unsigned char, 247> command{};
  ASSERT_TRUE(HS_COPROC_bLastCommand(command.data()));
  // clang-format off
  const std::array<unsigned char, 41> sequence = {
      0xC8, 0x00, 10, 2, 1, 50, 0,   0, 0, 0, 3, 0, 50, 0,   0, 0, 0, 3, 0, 50, 0,
      1, 0, 0, 0,   1, 0, 0, 0,   0, 0, 0, 26,   32, 0,   0x00, 0x01,   0, 1, 245, 0};
  // clang-format on
  std::array<unsigned char, 247> expected{};
  std::copy(sequence.begin(), sequence.end(), expected.begin());
  expected[246] = 1;
  EXPECT_EQ(command, expected);
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 1u);
}

TEST_F(Detect, ConnectedAtTheSixthHitDisconnectedAfterTen) {
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(HS_COPROC_nReadsServed(), 1u + 6u);
  for (FOURCHARID id : DET) {
    EXPECT_GE(entry(id), 32) << "an echo at least 91 above the noise";
  }
  EXPECT_EQ(entry(ID_SDET), 32);  // missing: repaired

  water("transducer 0\n");
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(HS_COPROC_nReadsServed(), 7u + 12u);  // the emptying read now runs the last command
  for (FOURCHARID id : DET) {
    EXPECT_LT(entry(id), 32);
    EXPECT_GT(entry(id), -32);
  }
}

TEST_F(Detect, AMarginOfNoneIsRepairedAndALargerOneIsKept) {
  H_DATABASE_bUpdateEverythingU32(ID_SDET, 0x300, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(entry(ID_SDET), 32);
  // A margin above what the ringing gives: no hit at all.
  H_DATABASE_bUpdateEverythingU32(ID_SDET, 250, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(entry(ID_SDET), 250);
}

TEST_F(Detect, FailedAndCutBlocksAreNoHitsAndRecordZero) {
  // The block after the command is good; then four attempts fail, each in
  // its own way. Judged on the good block still in the buffer they would be
  // hits; they are not, so the answer comes only at the tenth attempt.
  HS_COPROC_vQueueFaults({HS_COPROC_FAULT_NONE, HS_COPROC_FAULT_NO_BYTES, HS_COPROC_FAULT_READ_ERROR,
                          HS_COPROC_FAULT_COUNTS, HS_COPROC_FAULT_CUT});
  EXPECT_TRUE(S_DETECT_bTransducerConnected());
  EXPECT_EQ(HS_COPROC_nReadsServed(), 11u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entry(DET[i]), 0) << i;
  EXPECT_GE(entry(DET[4]), 32);
}

}  // namespace

}  // namespace test_detect
