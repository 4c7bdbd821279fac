// The ping task running against the simulated co-processor, with the sonar
// history's ping list and a stand-in for the processing task that records
// each mailed descriptor and puts it straight back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <atomic>
#include <fstream>
#include <mutex>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/hs_coproc.h"
#include "sonar/t_n_ping.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_ping_task {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr int kWaitMs = 20000;    // bound of every wait for pings
constexpr MBOX kWatcher = M_ADC;  // no ADC task runs here: the test's mailbox
constexpr FOURCHARID ID_CSPD = H_DBIDS_Id("CSPD");

using Command = std::array<unsigned char, 247>;

// What the processing stand-in saw of one descriptor.
struct SEEN {
  BEAM beam;
  U32 u32Samples;
  U32 u32FrequencyHz;
  U32 u32PeriodUs;
  U8 u8Noise;
  U8 u8PeakNoise;
  U8 u8Power;
  U8 u8Transducer;
  U64 u64Sum;  // of the samples
};

// Kept past the end of the test: the tasks still run while the process
// ends, so these are never destroyed.
std::mutex& s_seenLock = *new std::mutex;
std::vector<SEEN>& s_seen = *new std::vector<SEEN>;

size_t seenCount() {
  const std::lock_guard<std::mutex> guard(s_seenLock);
  return s_seen.size();
}

std::vector<SEEN> seen() {
  const std::lock_guard<std::mutex> guard(s_seenLock);
  return s_seen;
}

// The processing task's place: record, put back, dispose.
void processingStandIn() {
  for (;;) {
    MSGHEADER* pMsg = L_MBOX_ReceiveWait(M_PROCESS);
    const auto* pPing = reinterpret_cast<const PING_MESSAGE*>(pMsg);
    if (pPing->Header.Cmd == CMD_ID_SONAR_PROCESS_PING) {
      PING_DESCRIPTOR* p = pPing->pReturnDescriptor;
      {
        const std::lock_guard<std::mutex> guard(s_seenLock);
        s_seen.push_back(
            {p->Beam, p->u32NumberOfSamples, p->u32TransmitFrequencyHertz, p->u32SamplePeriodMicroSeconds,
             p->u8NoiseLevel, p->u8PeakNoiseLevel, p->u8TransmitPower, p->u8Transducer,
             std::accumulate(p->pu8RawSonarData, p->pu8RawSonarData + p->u32NumberOfSamples, U64{0})});
      }
      L_QUEUE_Put(Q_PING, &p);
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

class PingTask : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    opt_noadc = FALSE;
    L_MBOX_DefineSema(M_PING, SEMA_MBOX_PING);
    L_MBOX_DefineSema(M_HISTORY, SEMA_MBOX_HISTORY);
    L_MBOX_DefineSema(M_PROCESS, SEMA_MBOX_PROCESS);
    H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
    // The history task begins its work once the view and processing tasks
    // have published their mailboxes.
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("TVUE"), M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("TSNR"), M_PROCESS, P_NORMAL, D_MAILBOX, nullptr,
                                    DB_NEVER_STALE);
  }

  static void setting(const char (&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }

  // Starts the history, the processing stand-in and the ping task, and
  // releases the system.
  static void start() {
    ASSERT_EQ(SUPPORT_eStartTask(PROCESSTASK, processingStandIn), lsSUCCESS);
    ASSERT_EQ(L_TASK_Start(HISTORYTASK), lsSUCCESS);
    ASSERT_EQ(L_TASK_Start(PINGTASK), lsSUCCESS);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return entry("TPNG") == M_PING; }, kWaitMs));
    // The history has listed its beams: the first pass finds them.
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_TNHIST_WAIT, kWaitMs), lsSUCCESS);
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
    *pMsg = GENERIC_MESSAGE{};
    pMsg->Cmd = CMD_ID_RUN_SYSTEM;
    ASSERT_EQ(L_MBOX_Send(M_PING, &pMsg->msghdr, NORMAL_PRIORITY, 0), lsSUCCESS);
  }

  static U32 entry(const char (&z)[5]) {
    U32 v = 0xDEADu;
    H_DATABASE_bFetchU32(H_DBIDS_Id(z), &v, nullptr, nullptr);
    return v;
  }

  // The first command written, caught before its ping's block is in.
  static Command firstCommand() {
    Command command{};
    EXPECT_TRUE(SUPPORT_bWaitUntil([] { return HS_COPROC_nCommandsWritten() >= 1; }, kWaitMs));
    EXPECT_TRUE(HS_COPROC_bLastCommand(command.data()));
    return command;
  }

  static bool waitSeen(size_t n) {
    return SUPPORT_bWaitUntil([n] { return seenCount() >= n; }, kWaitMs);
  }

  void water(const std::string& sSettings) { std::ofstream(m_root.file("/dev/sonar0")) << sSettings; }

  SUPPORT_ScratchRoot m_root;
};

TEST_F(PingTask, NormalRunPingsTheTwoHundredKilohertzBeamOneCommandPerPing) {
  H_DATABASE_bRegisterForDataWithConditions(ID_CSPD, kWatcher, TRUE, FALSE, FALSE);
  start();
  const Command command = firstCommand();
  // clang-format off
  const std::array<std::pair<size_t, unsigned char>, 14> bytes = {{
      {0, 0xC8}, {1, 0x00}, {2, 24}, {3, 1}, {32, 26}, {33, 0x45}, {34, 0x1C}, {35, 0x32}, {36, 0x00},
      {37, 0}, {38, 3}, {39, 0xFD}, {40, 0}, {246, 1}}};
  // clang-format on
  for (const auto& [i, b] : bytes) EXPECT_EQ(command[i], b) << "byte " << i;
  for (size_t i = 41; i < 246; ++i) ASSERT_EQ(command[i], 0) << "byte " << i;

  EXPECT_EQ(entry("TPNG"), static_cast<U32>(M_PING));
  EXPECT_EQ(entry("ISEN"), 1u);
  // The search deepens ping by ping up to the transducer's range.
  std::vector<float> depths;
  const bool bDeep = SUPPORT_bWaitUntil(
      [&] {
        for (const DB_NOTICE& n : DB_SUPPORT_Drain(kWatcher)) depths.push_back(n.Value.fVal);
        return !depths.empty() && depths.back() == 200.0f;
      },
      60000);
  ASSERT_TRUE(bDeep) << depths.size();
  // The registration's 0 first, then one value per ping.
  while (!depths.empty() && depths.front() == 0.0f) depths.erase(depths.begin());
  ASSERT_EQ(depths.size(), 21u);
  for (size_t i = 0; i < depths.size(); ++i) {
    EXPECT_FLOAT_EQ(depths[i], 75.0f + 6.25f * static_cast<float>(i)) << i;
  }

  ASSERT_TRUE(waitSeen(3));
  const std::vector<SEEN> pings = seen();
  EXPECT_EQ(pings[0].u32Samples, 7237u);  // ((137.64 m x 2,000,000 / 1463) + 13) / 26
  for (const SEEN& s : pings) {
    EXPECT_EQ(s.beam, 1);
    EXPECT_EQ(s.u32PeriodUs, 26u);
    EXPECT_EQ(s.u32FrequencyHz, 200000u);
    EXPECT_EQ(s.u8Power, 1);
    EXPECT_EQ(s.u8Transducer, 1);
    EXPECT_GE(s.u8Noise, 3);  // the stand-in's noise lies between 3 and 12
    EXPECT_LE(s.u8PeakNoise, 12);
  }
  // Every command is answered by one block, and every block is a ping.
  const size_t nMailed = seenCount();
  const size_t nCommands = HS_COPROC_nCommandsWritten();
  EXPECT_GE(nCommands, nMailed);
  EXPECT_LE(nCommands, nMailed + 1);
  EXPECT_NE(entry("AD05"), 0xDEADu);
  EXPECT_NE(entry("AD02"), 0xDEADu);
  EXPECT_NE(entry("AD00"), 0xDEADu);
}

TEST_F(PingTask, ListOfBothBeamsAlternates) {
  setting("SSSV", 5);
  start();
  const Command command = firstCommand();
  EXPECT_EQ(command[0], 0x53);  // beam 0 first, at 83 kHz
  EXPECT_EQ(command[1], 0x00);
  EXPECT_EQ(command[37], 1);
  EXPECT_EQ(command[38], 1);
  ASSERT_TRUE(waitSeen(4));
  const std::vector<SEEN> pings = seen();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pings[i].beam, i % 2) << i;
    EXPECT_EQ(pings[i].u32FrequencyHz, i % 2 == 0 ? 83000u : 200000u) << i;
  }
}

TEST_F(PingTask, EachFaultyBlockHasOneOutcomeAndPingingGoesOn) {
  // A maximum of 5 m: every ping listens 5 m, 263 samples.
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSMD"), 5.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  constexpr U32 kFull = 263;
  start();
  ASSERT_TRUE(waitSeen(1));
  const size_t nBefore = seenCount();
  const size_t nReads = HS_COPROC_nReadsServed();
  HS_COPROC_vQueueFaults({HS_COPROC_FAULT_NO_BYTES, HS_COPROC_FAULT_READ_ERROR, HS_COPROC_FAULT_COUNTS,
                          HS_COPROC_FAULT_CUT, HS_COPROC_FAULT_TX_FAIL, HS_COPROC_FAULT_RANDOM});
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return HS_COPROC_nReadsServed() >= nReads + 10; }, kWaitMs));
  const std::vector<SEEN> all = seen();
  const std::vector<SEEN> pings(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
  // No bytes, a failed read and counts beyond the block are no pings; the
  // cut block gives the samples that arrived; the failed transmission is
  // still a ping; the random block is judged within its bytes.
  size_t iCut = pings.size();
  for (size_t i = 0; i < pings.size(); ++i) {
    EXPECT_LE(pings[i].u32Samples, T_N_PING_MAX_SAMPLES);
    if (pings[i].u32Samples > 0 && pings[i].u32Samples < kFull && iCut == pings.size()) iCut = i;
  }
  ASSERT_LT(iCut + 1, pings.size());
  EXPECT_EQ(pings[iCut].beam, 1);
  EXPECT_EQ(pings[iCut + 1].u32Samples, kFull);  // the failed transmission
  EXPECT_EQ(pings[iCut + 1].beam, 1);
  EXPECT_LE(pings.size(), iCut + 1 + 1 + 1 + 4);  // at most the random one and those after it
  EXPECT_EQ(pings.back().u32Samples, kFull);      // pinging goes on
}

TEST_F(PingTask, AnEmptyListSendsTheCommandAndReadsItsBlockWithoutMailing) {
  setting("SSTS", 19);  // no 200 kHz beam on this transducer
  setting("SSSV", 1);   // and no low-frequency beam selected
  start();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return HS_COPROC_nReadsServed() >= 2; }, kWaitMs));
  // Each command written was answered by its own read.
  EXPECT_LE(HS_COPROC_nCommandsWritten(), HS_COPROC_nReadsServed() + 1);
  EXPECT_EQ(seenCount(), 0u);
  Command command{};
  ASSERT_TRUE(HS_COPROC_bLastCommand(command.data()));
  EXPECT_EQ(command[0], 0xC8);  // beam 1 when nothing is listed
  // Listing the low beam: its pings follow.
  setting("SSSV", 0);
  ASSERT_TRUE(waitSeen(2));
  for (const SEEN& s : seen()) EXPECT_EQ(s.beam, 0);
}

TEST_F(PingTask, SonarOffOnlyIdles) {
  setting("SSEN", FALSE);
  start();
  // The idle passes keep the readings current, and nothing is sent.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return entry("AD05") != 0xDEADu; }, kWaitMs));
  // Not just the first: idling waits for mail, yet still wakes for each
  // reading when none comes.
  std::ofstream(m_root.file("/dev/ainput0")) << "1234\n";
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return entry("AD05") == 1234u * 16; }, kWaitMs));
  // An idle pass holds a descriptor only for a moment.
  EXPECT_GE(static_cast<U32>(L_QUEUE_Inquire(Q_PING)), T_N_PING_DESCRIPTORS - 1);
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 0u);
  // Sonar on again: pinging starts.
  setting("SSEN", TRUE);
  ASSERT_TRUE(waitSeen(1));
}

TEST_F(PingTask, AnIceModeChangeEndsTheProcessWithStatus25) {
  // The child runs the test afresh: no thread of this process goes with it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setting("SSEN", FALSE);
        start();
        if (!SUPPORT_bWaitUntil([] { return entry("AD05") != 0xDEADu; }, kWaitMs)) std::_Exit(3);
        setting("CSIC", TRUE);
        SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(25), "");
}

TEST_F(PingTask, MaximumDepthOfTwoKilometresNeverAsksMoreThanADescriptorHolds) {
  setting("SSSV", 0);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSMD"), 2000.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("IDEP"), 1900.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  start();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return HS_COPROC_nCommandsWritten() >= 1; }, kWaitMs));
  Command command{};
  ASSERT_TRUE(HS_COPROC_bLastCommand(command.data()));
  EXPECT_EQ(command[0], 0x53);
  EXPECT_EQ(command[33] | command[34] << 8, 33000);
  ASSERT_TRUE(waitSeen(1));
  EXPECT_EQ(seen()[0].u32Samples, 33000u);
}

}  // namespace

namespace {

TEST_F(PingTask, CyclesAndPowerSettingsShapeTheCommandAndAnUnknownPowerIsAutomatic) {
  setting("SSTC", 7);
  setting("SSTP", 9);  // no such power: automatic, high for the 75 m searched first
  start();
  const Command command = firstCommand();
  EXPECT_EQ(command[2], 7);
  EXPECT_EQ(command[21], 3);
  EXPECT_EQ(command[25], 3);
}

TEST_F(PingTask, RecordedPingsThatTheSimulatorLeavesEmptyAreNotSentOn) {
  // Without the recording's index the simulator fills nothing.
  std::remove(m_root.file("/usr/varnoth/SONARSIM/200_83.IDX").c_str());
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_SIMULATION, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(ID_CSPD, kWatcher, TRUE, FALSE, FALSE);
  start();
  // Every pass aims its ping ("CSPD" deepens) but nothing reaches the
  // co-processor, and the empty descriptors go back unmailed.
  size_t nPasses = 0;
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [&] {
        nPasses += DB_SUPPORT_Drain(kWatcher).size();
        return nPasses >= 5;
      },
      kWaitMs));
  EXPECT_EQ(seenCount(), 0u);
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 0u);
  EXPECT_EQ(entry("ISEN"), 1u);
  EXPECT_GE(static_cast<U32>(L_QUEUE_Inquire(Q_PING)), T_N_PING_DESCRIPTORS - 1);
}

// --- side-looking and three-channel passes ---------------------------------------------------

// Beam 3 alone in the ping list, as the side-looking views would list it.
void listBeamThree() {
  T_N_PING_vClearPingList(FALSE);
  T_N_PING_bAddBeamToPingList(3, FALSE);
}

// Side-looking transducers: 455 kHz on beam 3 over a 30 m range, each
// receive mailed as three descriptors from the three channels.
class SideLooking : public PingTask, public ::testing::WithParamInterface<U32> {};

TEST_P(SideLooking, EachReceiveIsMailedAsThreeChannels) {
  setting("SSTS", GetParam());
  setting("SFVF", H_DBIDS_Id("SFV4"));  // the entry holding the side frequency
  setting("SFV4", 455);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSSR"), 30.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  water("depth 12\ndrift 0\nfish 0\n");
  start();
  // A command of beam 3: 455 kHz, ((30 x 2,000,000 / 1463) + 13) / 26 =
  // 1,577 samples. The history may list its own beams once more as the
  // settings' first notices reach it: the list is set until beam 3 pings.
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [] {
        Command c{};
        if (HS_COPROC_bLastCommand(c.data()) && c[0] == 0xC7 && c[1] == 0x01) return true;
        listBeamThree();
        return false;
      },
      kWaitMs));
  Command command{};
  HS_COPROC_bLastCommand(command.data());
  EXPECT_EQ(command[33] | command[34] << 8, 1577);
  // Whole receives: three descriptors each, D1 the main channel, D2 the
  // weakest (channel 2), D3 channel 1 between them.
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return seenCount() >= 9; }, kWaitMs));
  std::vector<SEEN> pings = seen();
  size_t k = 0;
  while (k < pings.size() && pings[k].beam != 3) ++k;  // pings of beam 1 before the list changed
  ASSERT_LE(k + 3, pings.size());
  for (size_t i = k; i < k + 3; ++i) {
    EXPECT_EQ(pings[i].beam, 3) << i;
    EXPECT_EQ(pings[i].u32Samples, 1577u) << i;
    EXPECT_EQ(pings[i].u32FrequencyHz, 455000u) << i;
  }
  EXPECT_GT(pings[k].u64Sum, pings[k + 2].u64Sum);
  EXPECT_GT(pings[k + 2].u64Sum, pings[k + 1].u64Sum);
}

INSTANTIATE_TEST_SUITE_P(Transducers, SideLooking, ::testing::Values(2u, 5u, 9u, 10u, 25u, 34u));

// Three-channel transducers in the real mode: the command for all beams
// has no sequence, so no receive is read and nothing is mailed.
class ThreeChannel : public PingTask, public ::testing::WithParamInterface<U32> {};

TEST_P(ThreeChannel, RealModeNeverMails) {
  setting("SSTS", GetParam());
  H_DATABASE_bRegisterForDataWithConditions(ID_CSPD, kWatcher, TRUE, FALSE, FALSE);
  start();
  size_t nPasses = 0;
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [&] {
        nPasses += DB_SUPPORT_Drain(kWatcher).size();
        return nPasses >= 5;
      },
      kWaitMs));
  EXPECT_EQ(seenCount(), 0u);
  EXPECT_EQ(HS_COPROC_nReadsServed(), 0u);
  EXPECT_GE(static_cast<U32>(L_QUEUE_Inquire(Q_PING)), T_N_PING_DESCRIPTORS - 3);
}

INSTANTIATE_TEST_SUITE_P(Transducers, ThreeChannel, ::testing::Values(26u, 31u));

// Recorded pings through the multi-channel passes in the simulation state:
// a recording of beams 4, 2 and 1 in turn.
struct RECORDED_CASE {
  U32 u32Transducer;
  U32 u32Orientation;          // "SFVO"
  std::vector<BEAM> expected;  // the beams mailed, in order, from the start
};

void PrintTo(const RECORDED_CASE& c, std::ostream* os) {
  *os << "transducer " << c.u32Transducer << ", orientation " << c.u32Orientation;
}

class RecordedMultiChannel : public PingTask, public ::testing::WithParamInterface<RECORDED_CASE> {};

void be32(std::vector<U8>& b, U32 v) {
  for (int k = 3; k >= 0; --k) b.push_back(static_cast<U8>(v >> (8 * k)));
}

TEST_P(RecordedMultiChannel, RecordedBeamsPassAsTheModeAllows) {
  const RECORDED_CASE& c = GetParam();
  std::vector<U8> data;
  std::vector<U8> index;
  for (BEAM beam : {4, 2, 1}) {
    be32(index, static_cast<U32>(data.size()));
    data.push_back(beam);
    be32(data, beam == 1 ? 200000 : 455000);
    be32(data, 0);
    be32(data, 0);
    data.push_back(7);
    data.push_back(3);
    be32(data, 200);
    be32(data, 26);
    data.insert(data.end(), 200, 40);
  }
  std::ofstream(m_root.file("/usr/varnoth/SONARSIM/200_83.SON"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  std::ofstream(m_root.file("/usr/varnoth/SONARSIM/200_83.IDX"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, STATE_SIMULATION, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  setting("SSTS", c.u32Transducer);
  setting("SFVO", c.u32Orientation);
  start();
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return seenCount() >= c.expected.size(); }, kWaitMs));
  const std::vector<SEEN> pings = seen();
  for (size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(pings[i].beam, c.expected[i]) << i;
    EXPECT_EQ(pings[i].u32Samples, 200u) << i;
    EXPECT_EQ(pings[i].u8Noise, 0) << i;
  }
  EXPECT_EQ(HS_COPROC_nCommandsWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordedMultiChannel,
                         ::testing::Values(
                             // Side-looking: beam-4 pings stay out.
                             RECORDED_CASE{2, 0, {2, 1, 2, 1}},
                             // Transducer 16 takes the side-looking pass when playing.
                             RECORDED_CASE{16, 0, {2, 1, 2, 1}},
                             // The other orientation swaps the side beams.
                             RECORDED_CASE{2, 1, {3, 1, 3, 1}},
                             // Three-channel: every recorded beam.
                             RECORDED_CASE{26, 0, {4, 2, 1, 4, 2, 1}}),
                         [](const ::testing::TestParamInfo<RECORDED_CASE>& info) {
                           return "Transducer" + std::to_string(info.param.u32Transducer) + "Orientation" +
                                  std::to_string(info.param.u32Orientation);
                         });

// Passes that the mode or the files leave without a ping: each aims its
// ping ("CSPD" is written), mails nothing and keeps its descriptors.
struct IDLE_CASE {
  const char* zName;
  U32 u32Transducer;
  SYSTEM_STATE eState;
  bool bRecording;
};

void PrintTo(const IDLE_CASE& c, std::ostream* os) { *os << c.zName; }

class PassesWithoutPings : public PingTask, public ::testing::WithParamInterface<IDLE_CASE> {};

TEST_P(PassesWithoutPings, MailNothingAndKeepTheirDescriptors) {
  const IDLE_CASE& c = GetParam();
  if (!c.bRecording) std::remove(m_root.file("/usr/varnoth/SONARSIM/200_83.IDX").c_str());
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, c.eState, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  setting("SSTS", c.u32Transducer);
  H_DATABASE_bRegisterForDataWithConditions(ID_CSPD, kWatcher, TRUE, FALSE, FALSE);
  // Every reading of the supply, which each pass (the idle one too) takes
  // every half second.
  H_DATABASE_bRegisterForDataWithConditions(H_DBIDS_Id("AD05"), kWatcher, FALSE, FALSE, TRUE);
  start();
  size_t nNotices = 0;
  ASSERT_TRUE(SUPPORT_bWaitUntil(
      [&] {
        nNotices += DB_SUPPORT_Drain(kWatcher).size();
        return nNotices >= 8;
      },
      kWaitMs));
  EXPECT_EQ(seenCount(), 0u);
  EXPECT_EQ(HS_COPROC_nReadsServed(), 0u);
  EXPECT_GE(static_cast<U32>(L_QUEUE_Inquire(Q_PING)), T_N_PING_DESCRIPTORS - 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassesWithoutPings,
                         ::testing::Values(
                             // 16 is side-looking only while recordings play: in the normal run
                             // it idles.
                             IDLE_CASE{"SixteenInNormalRun", 16, STATE_NORMAL_RUN, true},
                             // No recording: the side-looking pass puts its three back.
                             IDLE_CASE{"SideLookingWithoutRecording", 2, STATE_SIMULATION, false},
                             IDLE_CASE{"ThreeChannelWithoutRecording", 26, STATE_POINT_OF_SALE, false}),
                         [](const ::testing::TestParamInfo<IDLE_CASE>& info) {
                           return std::string(info.param.zName);
                         });

TEST_F(PingTask, RecordingsPlayAfterARealTransmitFailure) {
  // Every real receive of the side-looking pass reports a failed
  // transmission; the simulation state plays its recording all the same.
  setting("SSTS", 2);
  water("depth 12\ndrift 0\nfish 0\nfault txfail\n");
  start();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return HS_COPROC_nReadsServed() >= 2; }, kWaitMs));
  EXPECT_EQ(seenCount(), 0u);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_SIMULATION, P_NORMAL);
  ASSERT_TRUE(waitSeen(3));
  for (const SEEN& s : seen()) {
    EXPECT_LE(s.beam, 1);  // the open-water recording's beams
    EXPECT_EQ(s.u8Noise, 0);
  }
}

}  // namespace

}  // namespace test_ping_task
