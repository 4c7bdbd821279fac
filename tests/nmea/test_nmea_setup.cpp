// Setting up receivers and the heading sensor, with the serial task and
// channel 2 on a pseudo-terminal; the NMEA task runs in the PC-link state,
// so nothing else goes out on the line, and the test calls the set-up
// routines itself: rate sentences by view and receiver kind, probes,
// resets and their limit, the u-blox messages, requests mailed to the task
// and the calibration of the heading sensor.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "nmea_sentences.h"
#include "nmea_task.h"

namespace test_nmea_setup {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();

namespace {

std::string bytes(const U8* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The six u-blox and seven SiRF rate sentences with the periods of one
// column (RMC GGA GSV GSA VTG GLL [7]).
std::string ublox(int gsv, int gsa) {
  std::string s;
  const char* azName[] = {"RMC", "GGA", "GSV", "GSA", "VTG", "GLL"};
  const int anPeriod[] = {1, 1, gsv, gsa, 0, 0};
  for (int i = 0; i < 6; ++i)
    s += nmea("PUBX,40," + std::string(azName[i]) + ",0," + std::to_string(anPeriod[i]) + ",0,0");
  return s;
}
std::string sirf(int gsv, int gsa, int m7) {
  std::string s;
  const int anMessage[] = {4, 0, 3, 2, 5, 1, 7};
  const int anPeriod[] = {1, 1, gsv, gsa, 0, 0, m7};
  for (int i = 0; i < 7; ++i) {
    char ac[32];
    std::snprintf(ac, sizeof ac, "PSRF103,%02d,00,%02d,01", anMessage[i], anPeriod[i]);
    s += nmea(ac);
  }
  return s;
}
const std::string kDiagUblox = ublox(2, 2), kChartUblox = ublox(0, 0);
const std::string kDiagSirf = sirf(2, 2, 1), kChartSirf = sirf(0, 0, 0);

std::string sbasAndInf() {
  U8 au8Sbas[T_NMEA_UBX_CFG_SBAS_SIZE], au8Inf[T_NMEA_UBX_CFG_INF_SIZE];
  T_NMEA_vUbxCfgSbas(au8Sbas);
  T_NMEA_vUbxCfgInf(au8Inf);
  return bytes(au8Sbas, sizeof au8Sbas) + bytes(au8Inf, sizeof au8Inf);
}

class Setup : public NmeaTask {
 protected:
  void SetUp() override {
    NmeaTask::SetUp();
    beforeStart();
    start(STATE_PC_CONNECT);
    m_pPort = T_NMEA_pGetPort(PORT_INDEX_EXTERNAL_GPS);
    ASSERT_NE(m_pPort, nullptr);
  }
  // Settings written before the task registers for their notices.
  virtual void beforeStart() {}
  // Everything the line carries until it has been quiet for 300 ms.
  std::string line() {
    std::string s;
    for (std::string more; !(more = m_line.receive(4096, 300)).empty();) s += more;
    return s;
  }
  NMEA_PORT_INFO* m_pPort = nullptr;
};

TEST(UbxMessages, FramesAndChecksumsAsTheReceiverWantsThem) {
  U8 au8Rst[T_NMEA_UBX_CFG_RST_SIZE], au8Sbas[T_NMEA_UBX_CFG_SBAS_SIZE], au8Inf[T_NMEA_UBX_CFG_INF_SIZE];
  U8 au8Gnss[T_NMEA_UBX_CFG_GNSS_SIZE];
  T_NMEA_vUbxCfgRst(au8Rst);
  T_NMEA_vUbxCfgSbas(au8Sbas);
  T_NMEA_vUbxCfgInf(au8Inf);
  EXPECT_EQ(bytes(au8Rst, sizeof au8Rst),
            std::string("\xB5\x62\x06\x04\x04\x00\xFF\xFF\x02\x00\x0E\x61", 12));
  EXPECT_EQ(bytes(au8Sbas, sizeof au8Sbas),
            std::string("\xB5\x62\x06\x16\x08\x00\x03\x03\x01\x00\x00\x00\x00\x00\x2B\xBD", 16));
  EXPECT_EQ(bytes(au8Inf, sizeof au8Inf),
            std::string("\xB5\x62\x06\x02\x08\x00\x01\x00\x00\x00\x00\x04\x00\x00\x15\xC2", 16));
  T_NMEA_vUbxCfgGnss(TRUE, au8Gnss);
  EXPECT_EQ(au8Gnss[46], 1);
  EXPECT_EQ(au8Gnss[48], 1);
  EXPECT_EQ(bytes(au8Gnss + 50, 2), "\x1C\x75");
}

struct RATE_CASE {
  const char* zName;
  GPS_TYPE eKind;
  bool bOutputOn;  // "SNOE"
  S32 s32First, s32Second;
  const std::string* pFirst;   // sent for the first view
  const std::string* pSecond;  // sent for the second
};
void PrintTo(const RATE_CASE& c, std::ostream* os) { *os << c.zName; }

class Rates : public Setup, public ::testing::WithParamInterface<RATE_CASE> {
 protected:
  // "SNOE" is in place before the task starts: a change would move the
  // receiver's baud rate.
  void beforeStart() override {
    H_DATABASE_bUpdateEverythingBoolean(DBID_SNOE, GetParam().bOutputOn ? TRUE : FALSE, P_NORMAL, D_UNKNOWN,
                                        nullptr, DB_NEVER_STALE);
  }
};

TEST_P(Rates, TheViewChoosesTheRatesAndOnlyAChangeIsSent) {
  const RATE_CASE& c = GetParam();
  m_pPort->eGPSType = c.eKind;
  T_NMEA_vSetupSentences(m_pPort, c.s32First);
  EXPECT_EQ(line(), *c.pFirst);
  T_NMEA_vSetupSentences(m_pPort, c.s32First);
  EXPECT_EQ(line(), "") << "the same view again";
  T_NMEA_vSetupSentences(m_pPort, c.s32Second);
  EXPECT_EQ(line(), *c.pSecond);
}

const std::string kNothing;
INSTANTIATE_TEST_SUITE_P(
    Table, Rates,
    ::testing::Values(RATE_CASE{"ublox", GPS_TYPE_UBLOX, false, SONAR_VIEW_PRIORITY,
                                DIAGNOSTIC_GPS_CARTOGRAPHY, &kChartUblox, &kDiagUblox},
                      RATE_CASE{"sirf", GPS_TYPE_NAVMAN, false, DIAGNOSTIC_GPS_CARTOGRAPHY,
                                SONAR_VIEW_PRIORITY, &kDiagSirf, &kChartSirf},
                      RATE_CASE{"sirfOutputOn", GPS_TYPE_NAVMAN, true, SONAR_VIEW_PRIORITY,
                                DIAGNOSTIC_GPS_CARTOGRAPHY, &kDiagSirf, &kNothing},
                      RATE_CASE{"legacy", GPS_TYPE_LEGACY, false, SONAR_VIEW_PRIORITY,
                                DIAGNOSTIC_GPS_CARTOGRAPHY, &kNothing, &kNothing}),
    [](const ::testing::TestParamInfo<RATE_CASE>& info) { return std::string(info.param.zName); });

TEST_F(Setup, IdentificationProbesBothProtocols) {
  T_NMEA_vIdentifyGPS(m_pPort);
  EXPECT_EQ(line(), kChartUblox + "$PUBX,04*37\r\n$PSRF101,0,0,0,0,0,0,12,1*15\r\n");
}

TEST_F(Setup, RestartsCloserThanASecondActOnce) {
  T_NMEA_vAdvanceClockForTest(0);  // the task's clock stands still until moved
  m_pPort->eGPSType = GPS_TYPE_UBLOX;
  m_pPort->eSentenceRate = NMEA_SENTENCE_RATE_CHART;
  T_NMEA_vInitializeGPS(NMEA_RESET_HOT, m_pPort);
  EXPECT_EQ(line(), sbasAndInf());
  T_NMEA_vAdvanceClockForTest(600);
  T_NMEA_vInitializeGPS(NMEA_RESET_HOT, m_pPort);
  EXPECT_EQ(line(), "");
  T_NMEA_vAdvanceClockForTest(400);
  T_NMEA_vInitializeGPS(NMEA_RESET_COLD, m_pPort);
  U8 au8Rst[T_NMEA_UBX_CFG_RST_SIZE];
  T_NMEA_vUbxCfgRst(au8Rst);
  EXPECT_EQ(line(), bytes(au8Rst, sizeof au8Rst) + sbasAndInf());
  // A SiRF-protocol receiver: its own cold start, then its rates.
  T_NMEA_vAdvanceClockForTest(1000);
  m_pPort->eGPSType = GPS_TYPE_NAVMAN;
  m_pPort->eSentenceRate = NMEA_SENTENCE_RATE_UNKNOWN;
  T_NMEA_vInitializeGPS(NMEA_RESET_COLD, m_pPort);
  EXPECT_EQ(line(), "$PSRF101,0,0,0,0,0,0,12,4*10\r\n" + kChartSirf);
}

TEST_F(Setup, ALostHeadingSensorIsAnnouncedOnce) {
  m_pPort->eGPSType = GPS_TYPE_COMPASS;
  H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 1, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
  T_NMEA_vGPSDetected(m_pPort);
  ASSERT_EQ(u32(DBID_GPSC), 5u);
  T_NMEA_vInitializeGPS(NMEA_RESET_HOT, m_pPort);
  EXPECT_EQ(u32(DBID_GPSC), 0u);
  T_NMEA_vAdvanceClockForTest(1000);
  H_DATABASE_bUpdateValueU32(DBID_GPSC, 5, P_NORMAL);
  T_NMEA_vInitializeGPS(NMEA_RESET_HOT, m_pPort);
  EXPECT_EQ(u32(DBID_GPSC), 5u) << "announced once";
  EXPECT_EQ(line(), "");
}

TEST_F(Setup, RequestsReachTheTaskAndOutOfRangeOnesAreDropped) {
  T_NMEA_vSetCompassMsgRate(HDG_MSG, 0);
  T_NMEA_vSetCompassMsgRate(HDG_MSG, 11);
  T_NMEA_vSetCompassMsgRate(HDG_MSG, 4);
  T_NMEA_vSetCompassMsgRate(PNR_MSG, 10);
  T_NMEA_vSetCompassMsgRate(static_cast<COMPASS_MSG_TYPE>(3), 5);
  T_NMEA_vRunCompassTest(TEST_SEND_CAL_DATA);
  T_NMEA_vSetCompassMode(COMPASS_TEST_MODE);
  EXPECT_EQ(line(), nmea("ZIDI153,4") + nmea("ZIDI154,10") + nmea("ZIDI151,5") + nmea("ZIDI150,1"));
}

TEST_F(Setup, CalibrationStartsAndStopsWhenTheSensorAnswers) {
  T_NMEA_vCompassCalibrationStart();
  EXPECT_EQ(line(), nmea("ZIDI150,1") + nmea("ZIDI151,3"));
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_GOOD), -5) << "the good click";
  L_SEMA_Wait(SEMA_KEYCLICK_GOOD);
  const U16 u16Answer = '$';
  ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u16Answer), 0);
  T_NMEA_vCompassCalibrationStop();
  EXPECT_EQ(line(), nmea("ZIDI151,4") + nmea("ZIDI150,2"));
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_GOOD), -5);
  EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0) << "the answer is taken";
}

// A sensor that never answers is given up on after 10 s (on the task's
// clock), with the bad click.
TEST_F(Setup, CalibrationStopGivesUpOnASilentSensor) {
  T_NMEA_vAdvanceClockForTest(0);  // the task's clock stands still until moved
  // The menu task's call, on a thread of the unit: its pauses and its waits
  // for the answer are the kernel's.
  std::atomic<bool> bStopped{false};
  std::thread stop = SUPPORT_unitThread([&bStopped] {
    T_NMEA_vCompassCalibrationStop();
    bStopped.store(true);
  });
  const std::string sNormal = nmea("ZIDI150,2");
  std::string s = m_line.receive(nmea("ZIDI151,4").size() + 2 * sNormal.size(), 10000);
  EXPECT_EQ(s.substr(0, nmea("ZIDI151,4").size() + sNormal.size()), nmea("ZIDI151,4") + sNormal);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_BAD), -4) << "still trying";
  T_NMEA_vAdvanceClockForTest(10000);
  // Waited for on the kernel's clock, which the call's own waits need.
  if (!SUPPORT_bWaitUntil([&bStopped] { return bStopped.load(); }, 60000)) {
    ADD_FAILURE() << "the stop never gave up";
    stop.detach();
    return;
  }
  stop.join();
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_BAD), -5);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_KEYCLICK_GOOD), -4);
}

}  // namespace

}  // namespace test_nmea_setup
