// The NMEA task with the serial task, channel 2 on a pseudo-terminal and
// the 500-ms ticks delivered by the test: the start of work, the baud scan
// and its probes, the release of a silent channel and winning it back, the
// states that leave the channel alone, and the heading-sensor commands.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "support/child_process.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "nmea_sentences.h"
#include "nmea_task.h"

namespace test_nmea_task {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();

namespace {

const std::string kProbe = "$PSMT,0,0,0,2,appver,0*28\r\n";

std::string sirfToNmea() {
  U8 au8[T_NMEA_SIRF_TO_NMEA_SIZE];
  T_NMEA_vSirfSwitchToNmea(au8);
  return std::string(reinterpret_cast<const char*>(au8), sizeof au8);
}

// At the start of work the receiver is switched to NMEA, then told the
// rate in both receivers' languages at each rate it may be listening at.
TEST_F(NmeaTask, StartOfWorkTellsTheReceiverItsRateAtEveryRate) {
  start(STATE_NORMAL_RUN);
  const auto v =
      startWork({32, kPubx.size(), kPubx.size(), kPubx.size(), kPsrf.size(), kPsrf.size(), kPsrf.size()});
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {sirfToNmea(), 38400}, {kPubx, 4800}, {kPubx, 9600}, {kPubx, 38400},
      {kPsrf, 4800},         {kPsrf, 9600}, {kPsrf, 38400}};
  EXPECT_EQ(v, expected);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_UART_bChannelIsOwned(2) == TRUE; }));
  syncSerial();
  EXPECT_EQ(m_line.baud(), 38400u);
}

// While the line is silent the task probes every tick and moves through
// 38400, 9600 and 4800, dwelling 3 to 12 ticks on each.
TEST_F(NmeaTask, ScanDwellsThreeToTwelveTicksAndProbes) {
  start(STATE_NORMAL_RUN);
  startWork({32 + 3 * kPubx.size() + 3 * kPsrf.size()});
  std::vector<unsigned> bauds;
  std::string sSent;
  for (int i = 1; i <= 38; ++i) {
    tick();
    bauds.push_back(m_line.baud());
    sSent += m_line.receive(kProbe.size(), 2000);
  }
  std::string sExpected;
  for (int i = 1; i <= 38; ++i) sExpected += kProbe;
  EXPECT_EQ(sSent, sExpected);
  std::vector<size_t> changes;
  for (size_t i = 1; i < bauds.size(); ++i) {
    if (bauds[i] != bauds[i - 1]) changes.push_back(i);
  }
  ASSERT_GE(changes.size(), 3u) << "38 ticks hold at least three changes";
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], 3u);
    EXPECT_LE(changes[i] - changes[i - 1], 12u);
  }
  const unsigned aCycle[] = {38400, 9600, 4800};
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(bauds[changes[i]], aCycle[(i + 1) % 3]);
}

struct RELEASE_CASE {
  const char* zName;
  std::string sLine;  // sent once the channel is free
  SEMA winner;        // whose claim is told
};
void PrintTo(const RELEASE_CASE& c, std::ostream* os) { *os << c.zName; }

class NmeaRelease : public NmeaTask, public ::testing::WithParamInterface<RELEASE_CASE> {};

// Forty silent ticks give channel 2 back at 4800 baud; the next line start
// decides who has it then.
TEST_P(NmeaRelease, SilentChannelIsGivenBackAfterFortyTicks) {
  start(STATE_NORMAL_RUN);
  std::atomic<bool> bClaimed{false};
  ASSERT_EQ(SUPPORT_eStartTask(PCCTASK,
                               [&] {
                                 U_UART_bRegisterForChannel(2, '#', SEMA_PC_CONNECT);
                                 bClaimed = true;
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return bClaimed.load(); }));
  startWork({32 + 3 * kPubx.size() + 3 * kPsrf.size()});
  for (int i = 1; i < 40; ++i) tick();
  EXPECT_TRUE(T_UART_bChannelIsOwned(2));
  tick();
  EXPECT_FALSE(T_UART_bChannelIsOwned(2));
  EXPECT_EQ(m_line.baud(), 4800u);
  for (int i = 0; i < 5; ++i) tick();  // the scan no longer moves the given-back line
  EXPECT_EQ(m_line.baud(), 4800u);

  ASSERT_TRUE(m_line.send("\r\n" + GetParam().sLine));
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return T_UART_bChannelIsOwned(2) == TRUE; }));
  if (GetParam().winner == SEMA_PC_CONNECT) {
    EXPECT_TRUE(SUPPORT_bWaitUntil([] { return L_SEMA_GetWaitingTaskID(SEMA_PC_CONNECT) == -5; }));
    U16 u16First = 0;
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0; }));
    L_QUEUE_Get(Q_RECEIVE_UART2, &u16First);
    EXPECT_EQ(u16First, '#');
  } else {
    // The task reads the channel again: the fix arrives.
    EXPECT_TRUE(
        SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_ILAT, nullptr, nullptr, nullptr) == TRUE; }));
    EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_PC_CONNECT), -4);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, NmeaRelease,
                         ::testing::Values(RELEASE_CASE{"PcLink", "#PC\r\n", SEMA_PC_CONNECT},
                                           RELEASE_CASE{"Receiver", kGGA, SEMA_NMEA_DETECTED}),
                         [](const ::testing::TestParamInfo<RELEASE_CASE>& info) {
                           return std::string(info.param.zName);
                         });

TEST_F(NmeaTask, SentenceBeforeTheFortiethTickKeepsTheChannel) {
  start(STATE_NORMAL_RUN);
  startWork({32 + 3 * kPubx.size() + 3 * kPsrf.size()});
  for (int i = 1; i <= 10; ++i) tick();
  ASSERT_TRUE(m_line.send(kGGA));
  ASSERT_TRUE(
      SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_ILAT, nullptr, nullptr, nullptr) == TRUE; }));
  for (int i = 11; i <= 45; ++i) tick();
  EXPECT_TRUE(T_UART_bChannelIsOwned(2));
}

struct STATE_CASE {
  U32 u32State;
  unsigned uBaud;  // the point of sale sets every channel to 4800
};

class NmeaStates : public NmeaTask, public ::testing::WithParamInterface<STATE_CASE> {};

// Point of sale, PC connection and in-line test leave channel 2 to others:
// the task neither takes it nor scans nor probes.
TEST_P(NmeaStates, ChannelIsLeftAlone) {
  start(GetParam().u32State);
  mailNmea(CMD_ID_RUN_SYSTEM);
  for (int i = 0; i < 15; ++i) tick();
  EXPECT_FALSE(T_UART_bChannelIsOwned(2));
  EXPECT_EQ(m_line.baud(), GetParam().uBaud);
  EXPECT_EQ(m_line.receive(1, 300), "");
  // Only the point of sale shows its diagnostic view at once.
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_GPS_DETECTED) == -5, GetParam().u32State == STATE_POINT_OF_SALE);
}

INSTANTIATE_TEST_SUITE_P(States, NmeaStates,
                         ::testing::Values(STATE_CASE{STATE_POINT_OF_SALE, 4800},
                                           STATE_CASE{STATE_PC_CONNECT, 38400},
                                           STATE_CASE{STATE_INLINE_TEST, 38400}),
                         [](const ::testing::TestParamInfo<STATE_CASE>& info) {
                           return "State" + std::to_string(info.param.u32State);
                         });

// A channel the PC link has taken carries the link's bytes alone: the
// receiver's set-up that switching the NMEA output asks for, the heading
// sensor's commands and the purges of a baud change all leave it alone.
// Once the link gives the channel back the task's sentences go out again.
TEST_F(NmeaTask, ChannelThePcLinkOwnsCarriesNothingOfTheTask) {
  start(STATE_PC_CONNECT);
  SUPPORT_vRunAsTask(PCCTASK, [] { U_UART_bRegisterForChannel(2, 0, -1); });
  syncSerial();
  const std::string sCommand = "#T\r";  // the PC's line, not yet read by the link
  m_line.send(sCommand);
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return L_QUEUE_Inquire(Q_RECEIVE_UART2) == S32(sCommand.size()); }));

  H_DATABASE_bUpdateValueBoolean(DBID_SNOE, TRUE, P_NORMAL);
  mailNmea(CMD_ID_COMPASS_HDG_RATE, 5);
  mailNmea(CMD_ID_COMPASS_MODE_CMD, 2);  // would also take a byte of the answer
  mailNmea(CMD_ID_RUN_SYSTEM);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(m_line.receive(1, 300), "");
  EXPECT_EQ(m_line.baud(), 38400u);
  EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), S32(sCommand.size())) << "the link's input is kept";

  SUPPORT_vRunAsTask(PCCTASK, [] { U_UART_bReleaseChannel(2, TRUE); });
  syncSerial();
  mailNmea(CMD_ID_COMPASS_HDG_RATE, 5);
  EXPECT_EQ(m_line.receive(nmea("ZIDI153,5").size(), 5000), nmea("ZIDI153,5"));
}

// The heading sensor's commands go out on port 2's channel when their value
// is in range; anything else is ignored.
TEST_F(NmeaTask, HeadingSensorCommandsInRangeAreSent) {
  start(STATE_PC_CONNECT);  // nothing else on the line
  struct {
    CMD_ID cmd;
    U32 u32Value;
    const char* zSent;  // null: nothing
  } const aCases[] = {
      {CMD_ID_COMPASS_HDG_RATE, 5, "ZIDI153,5"},   {CMD_ID_COMPASS_HDG_RATE, 11, nullptr},
      {CMD_ID_COMPASS_PNR_RATE, 10, "ZIDI154,10"}, {CMD_ID_COMPASS_PNR_RATE, 0, nullptr},
      {CMD_ID_COMPASS_TEST_CMD, 5, "ZIDI151,5"},   {CMD_ID_COMPASS_TEST_CMD, 6, nullptr},
      {CMD_ID_COMPASS_MODE_CMD, 1, "ZIDI150,1"},   {CMD_ID_COMPASS_MODE_CMD, 5, nullptr},
      {CMD_ID_COMPASS_BAUD_RATE, 19200, nullptr},  {CMD_ID_COMPASS_BAUD_RATE, 9600, "ZIDI152,9600"},
  };
  std::string sExpected;
  for (const auto& c : aCases) {
    mailNmea(c.cmd, c.u32Value);
    if (c.zSent != nullptr) sExpected += nmea(c.zSent);
  }
  EXPECT_EQ(m_line.receive(sExpected.size(), 5000), sExpected);
  syncSerial();
  EXPECT_EQ(m_line.baud(), 9600u) << "the baud-rate command moves the channel too";
}

// Without a serial task the start of work gives up its baud changes and
// transmit waits instead of waiting for ever: the ticks run.
TEST_F(NmeaTask, StartOfWorkWithoutSerialTaskDoesNotHang) {
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  ASSERT_EQ(L_TASK_Start(NMEATASK), 0);
  ASSERT_TRUE(
      SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TNME, nullptr, nullptr, nullptr) == TRUE; }));
  mailNmea(CMD_ID_RUN_SYSTEM);
  L_SEMA_Signal(SEMA_TIMER_NMEA);
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return T_NMEA_u32TicksHandled() == 1; }, 10000));
}

TEST(NmeaFatal, SecondNmeaTaskMailboxIsFatal) {
  const SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(DBID_TNME, 7, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
    T_NMEA_vMain();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  EXPECT_NE(result.sOutput.find("Somebody else registered the NMEA Task Mailbox"), std::string::npos);
}

}  // namespace

}  // namespace test_nmea_task
