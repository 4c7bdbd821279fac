// The whole unit in the normal running state with a scripted device on
// channel 2 and the NMEA task's 500-ms ticks (and its clock) moved by the
// test: a u-blox receiver made known and set up, following the view, the
// second satellite system and reset requests; a SiRF-protocol receiver
// through its binary hand-over to SBAS; a legacy receiver asked again and
// again; a receiver that falls silent; the heading sensor; the remote's
// receiver; AIS on the GPS port; the GPS diagnostic view on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "accessories/t_btremote.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "nav/t_nav.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_ais.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "graphics/g_box.h"
#include "instruments/t_info.h"
#include "platform/hs_framebuffer.h"
#include "support/png_dump.h"
#include "support/threads_check.h"
#include "graphics/color.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ais_encoder.h"
#include "nmea_sentences.h"
#include "scripted_receiver.h"
#include "support/paths.h"

namespace test_receivers_unit {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

// The unit and the scripted receiver keep the machine's time: each wait is
// for the event itself, and its bound only ends a test whose event never
// comes, however loaded the machine.
constexpr int kWaitMs = 120000;

// The start of work: the SiRF switch to NMEA, then three u-blox and three
// SiRF baud sentences.
constexpr size_t kStartOfWorkItems = 7;

const std::string kUbxProbe = "$PUBX,04*37\r\n";
const std::string kSirfProbe = "$PSRF101,0,0,0,0,0,0,12,1*15\r\n";

// The u-blox and SiRF rate sentences with the periods of GSV and GSA (and
// SiRF's message 7).
std::vector<std::string> ublox(int gsv, int gsa) {
  std::vector<std::string> v;
  const char* azName[] = {"RMC", "GGA", "GSV", "GSA", "VTG", "GLL"};
  const int anPeriod[] = {1, 1, gsv, gsa, 0, 0};
  for (int i = 0; i < 6; ++i)
    v.push_back(nmea("PUBX,40," + std::string(azName[i]) + ",0," + std::to_string(anPeriod[i]) + ",0,0"));
  return v;
}
std::vector<std::string> sirf(int gsv, int gsa, int m7) {
  std::vector<std::string> v;
  const int anMessage[] = {4, 0, 3, 2, 5, 1, 7};
  const int anPeriod[] = {1, 1, gsv, gsa, 0, 0, m7};
  for (int i = 0; i < 7; ++i) {
    char ac[32];
    std::snprintf(ac, sizeof ac, "PSRF103,%02d,00,%02d,01", anMessage[i], anPeriod[i]);
    v.push_back(nmea(ac));
  }
  return v;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::string bytes(const U8* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

void check(bool bOk, const char* zWhat) { SUPPORT_vUnitCheck(bOk, zWhat); }

// Prints both lists when they differ.
void checkItems(const std::vector<std::string>& got, const std::vector<std::string>& want,
                const char* zWhat) {
  if (got == want) return;
  std::printf("%s: got %zu items, wanted %zu\n", zWhat, got.size(), want.size());
  for (const std::string& s : got)
    std::printf("  got  %s", s.back() == '\n' ? s.c_str() : (s + "\n").c_str());
  for (const std::string& s : want)
    std::printf("  want %s", s.back() == '\n' ? s.c_str() : (s + "\n").c_str());
  check(false, zWhat);
}

// A request to the NMEA task, as its senders mail it.
void mail(CMD_ID cmd, U32 u32Value) {
  auto* pMsg = static_cast<COMPASS_CMD_MSG*>(H_MEMORY_pvCalloc(1, sizeof(COMPASS_CMD_MSG)));
  pMsg->header.Cmd = cmd;
  pMsg->u32Value = u32Value;
  L_MBOX_Send(M_NMEA, &pMsg->header.msghdr, NORMAL_PRIORITY, 0);
}

NMEA_PORT_INFO* port() { return T_NMEA_pGetPort(PORT_INDEX_EXTERNAL_GPS); }

bool waitU32(FOURCHARID id, U32 u32Want) {
  return SUPPORT_bWaitUntil([&] { return u32(id) == u32Want; }, kWaitMs);
}

// The unit with its NMEA task on the test's ticks and clock; the device's
// line, and the device once the start of work has gone out.
class Bench {
 public:
  explicit Bench(const SUPPORT_PtyPair& line, DEVICE eDevice) : m_rx(line, eDevice) {
    check(m_rx.waitItems(kStartOfWorkItems).size() == kStartOfWorkItems, "start of work sent");
    m_nSeen = kStartOfWorkItems;
    // The start of work ends by emptying the line's queues: the device
    // talks once the task has come past it.
    checkItems(untilMarker(), {}, "start of work");
  }
  ScriptedReceiver& rx() { return m_rx; }

  // One 500-ms tick, handled.
  void tick() {
    T_NMEA_vAdvanceClockForTest(500);
    const U32 u32Before = T_NMEA_u32TicksHandled();
    L_SEMA_Signal(SEMA_TIMER_NMEA);
    check(SUPPORT_bWaitUntil([&] { return T_NMEA_u32TicksHandled() > u32Before; }, kWaitMs), "tick handled");
  }
  // The next n items the unit sends.
  std::vector<std::string> next(size_t n) {
    const std::vector<std::string> all = m_rx.waitItems(m_nSeen + n, kWaitMs);
    const size_t nEnd = std::min(all.size(), m_nSeen + n);
    std::vector<std::string> v(all.begin() + static_cast<long>(m_nSeen),
                               all.begin() + static_cast<long>(nEnd));
    m_nSeen = nEnd;
    return v;
  }
  // Everything the unit sent before a marker sentence asked for now: the
  // task handles its mail in order and sends through one queue, so what an
  // earlier request or tick sent comes first.
  std::vector<std::string> untilMarker() {
    const std::string sMarker = nmea("ZIDI153,7");
    mail(CMD_ID_COMPASS_HDG_RATE, 7);
    const int nAt = m_rx.waitFor(sMarker, m_nSeen, kWaitMs);
    check(nAt >= 0, "marker");
    if (nAt < 0) return {"no marker"};
    const std::vector<std::string> all = m_rx.items();
    std::vector<std::string> v(all.begin() + static_cast<long>(m_nSeen), all.begin() + nAt);
    m_nSeen = static_cast<size_t>(nAt) + 1;
    return v;
  }

 private:
  ScriptedReceiver m_rx;
  size_t m_nSeen = 0;
};

void FillPicture(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x001F, &anchor, 800, 480);
}

// Runs the body in the whole unit, normal running state, ticks and clock in
// the test's hands (and the tasks of disabledTasks left out).
std::string s_sRoot;  // the scratch root of the unit running

void runUnit(const std::function<void(const SUPPORT_PtyPair&)>& body, std::vector<TASK> disabledTasks = {}) {
  SUPPORT_ScratchRoot root;
  s_sRoot = root.path();
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  // The scripted receiver answers from a thread of its own on the machine's
  // clock, and the test waits for its answers on that clock too.
  SUPPORT_vUnitOnMachineClock();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        // A stand-in sonar view for the view task to settle on, so that the
        // current view changes only when the test changes it.
        U_VIEW_bRegisterLayer(FillPicture, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr,
                              nullptr);
        check(SUPPORT_bWaitUntil([] { return s32(DBID_CVEW) == SONAR_VIEW_PRIORITY; }, kWaitMs), "view 21");
        body(line);
        return SUPPORT_nUnitCheckFailures();
      },
      [&] {
        T_NMEA_vSetTestTicks(TRUE);
        T_NMEA_vAdvanceClockForTest(0);
        for (TASK t : disabledTasks) task_disabled[t - 1] = TRUE;
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The user turns the diagnostic view on and picks it.
void showDiagnosticView() {
  H_DATABASE_bUpdateValueBoolean(DBID_SVGD, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, DIAGNOSTIC_GPS_CARTOGRAPHY, P_NORMAL);
}

// A GPS's first second, answered by identification (the u-blox rates it
// would have by now, then both probes).
void identify(Bench& b) {
  b.rx().second();
  check(waitU32(DBID_GPSE, GPS_TYPE_LEGACY), "a receiver talks");
  b.tick();
  checkItems(b.next(8), ublox(0, 0) + std::vector<std::string>{kUbxProbe, kSirfProbe}, "identification");
}

std::vector<std::string> ubxSbasAndInf() {
  U8 au8Sbas[T_NMEA_UBX_CFG_SBAS_SIZE], au8Inf[T_NMEA_UBX_CFG_INF_SIZE];
  T_NMEA_vUbxCfgSbas(au8Sbas);
  T_NMEA_vUbxCfgInf(au8Inf);
  return {bytes(au8Sbas, sizeof au8Sbas), bytes(au8Inf, sizeof au8Inf)};
}

// Brings a u-blox receiver on line: its answer makes it known, the next
// tick restarts it hot with the chart rates.
void ubloxOnline(Bench& b) {
  identify(b);
  check(waitU32(DBID_GPSE, GPS_TYPE_UBLOX), "GPSE 2");
  b.tick();
  checkItems(b.next(8), ublox(0, 0) + ubxSbasAndInf(), "hot restart with the chart rates");
  check(port()->eState == NMEA_STATE_ONLINE, "online");
}

TEST(ReceiversUnit, UbloxFollowsTheViewAndItsSettings) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::UBLOX);
    ubloxOnline(b);

    showDiagnosticView();
    const std::vector<std::string> diag = b.next(6);
    checkItems(diag, ublox(2, 2), "the diagnostic view's rates");
    check(diag.size() == 6 && diag[2] == "$PUBX,40,GSV,0,2,0,0*5B\r\n", "GSV every 2 s");
    T_NMEA_vConfigureGPS(DIAGNOSTIC_GPS_CARTOGRAPHY);
    checkItems(b.untilMarker(), {}, "the same view again sends nothing");

    H_DATABASE_bUpdateValueBoolean(DBID_SGSC, TRUE, P_NORMAL);
    const std::vector<std::string> gnss = b.next(1);
    check(gnss.size() == 1 && gnss[0].size() == T_NMEA_UBX_CFG_GNSS_SIZE &&
              gnss[0].substr(0, 4) == "\xB5\x62\x06\x3E" && gnss[0].substr(gnss[0].size() - 2) == "\x1C\x75",
          "CFG-GNSS with GLONASS");

    // Two cold-start requests 600 ms apart: the second is dropped.
    T_NMEA_vAdvanceClockForTest(1000);
    T_NMEA_vResetGPS(NMEA_RESET_COLD, ID_EXTERNAL_GPS);
    U8 au8Rst[T_NMEA_UBX_CFG_RST_SIZE];
    T_NMEA_vUbxCfgRst(au8Rst);
    checkItems(b.untilMarker(), std::vector<std::string>{bytes(au8Rst, sizeof au8Rst)} + ubxSbasAndInf(),
               "cold start");
    T_NMEA_vAdvanceClockForTest(600);
    T_NMEA_vResetGPS(NMEA_RESET_COLD, ID_EXTERNAL_GPS);
    checkItems(b.untilMarker(), {}, "a second request 600 ms later");
  });
}

// Silence after the last sentence: ten ticks pass quietly; the eleventh
// restarts the receiver hot; the twelfth asks for a second hot restart,
// which comes within a second of the first and is dropped; the thirteenth
// gives the receiver up, and the port scans for one again, probing.
TEST(ReceiversUnit, ASilentReceiverIsRestartedThenSearchedFor) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::UBLOX);
    ubloxOnline(b);
    // The last sentences: a fix and a new time, the time written last.
    b.rx().send(kGGA + kRMC2);
    check(SUPPORT_bWaitUntil([] { return u32(DBID_IDTM) == 1773303301u; }, kWaitMs), "last sentence read");
    check(T_NMEA_u32GetExternalDataTimeout() == 0, "fresh data");
    for (int i = 1; i <= 10; ++i) b.tick();
    checkItems(b.untilMarker(), {}, "ten quiet ticks");
    b.tick();
    checkItems(b.untilMarker(), ubxSbasAndInf(), "first hot restart");
    b.tick();
    checkItems(b.untilMarker(), {}, "the second restart within a second");
    check(port()->eState == NMEA_STATE_ONLINE, "still online");
    b.tick();
    checkItems(b.untilMarker(), {}, "given up");
    check(port()->eState == NMEA_STATE_OFFLINE && port()->eGPSType == GPS_TYPE_DISCONNECTED, "port reset");
    b.tick();
    checkItems(b.untilMarker(), {"$PSMT,0,0,0,2,appver,0*28\r\n"}, "probe");
    check(port()->eState == NMEA_STATE_SCAN, "scanning");
  });
}

TEST(ReceiversUnit, SirfGoesThroughItsBinaryProtocolToSbas) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::SIRF);
    identify(b);
    check(waitU32(DBID_GPSE, GPS_TYPE_NAVMAN), "GPSE 3");
    b.tick();
    checkItems(b.next(7), sirf(0, 0, 0), "hot restart with the chart rates");
    b.tick();
    checkItems(b.next(1), {"$PSRF100,0,38400,8,1,0*3C\r\n"}, "to binary");
    check(port()->eState == NMEA_STATE_NAVMAN_SBAS_1, "waiting for binary");
    check(SUPPORT_bWaitUntil([&] { return b.rx().binary(); }, kWaitMs), "binary");
    b.tick();
    checkItems(b.untilMarker(), {}, "nothing before the first frame");
    b.rx().second();
    check(SUPPORT_bWaitUntil([] { return port()->bBinaryMsgReceived == TRUE; }, kWaitMs), "frame noticed");
    b.tick();
    U8 au8Sbas[T_NMEA_SIRF_SBAS_SIZE], au8Nmea[T_NMEA_SIRF_TO_NMEA_SIZE];
    T_NMEA_vSirfSelectSbas(au8Sbas);
    T_NMEA_vSirfSwitchToNmea(au8Nmea);
    checkItems(b.next(1), {bytes(au8Sbas, sizeof au8Sbas)}, "SBAS as the correction source");
    b.tick();
    checkItems(b.next(1), {bytes(au8Nmea, sizeof au8Nmea)}, "back to NMEA");
    check(SUPPORT_bWaitUntil([&] { return !b.rx().binary(); }, kWaitMs), "NMEA again");
    b.rx().second();
    check(SUPPORT_bWaitUntil([] { return port()->bSentenceReceived == TRUE; }, kWaitMs), "a sentence");
    b.tick();
    checkItems(b.next(7), sirf(0, 0, 0), "rates again");
    check(port()->eState == NMEA_STATE_ONLINE && port()->bConfiguredNavmanSBAS, "online with SBAS");
    b.rx().second();
    b.tick();
    checkItems(b.untilMarker(), {}, "stays online");

    showDiagnosticView();
    const std::vector<std::string> diag = b.next(7);
    checkItems(diag, sirf(2, 2, 1), "the diagnostic view's rates");
    check(diag.size() == 7 && diag[2] == "$PSRF103,03,00,02,01*25\r\n", "GSV every 2 s");
    H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
    const std::vector<std::string> chart = b.next(7);
    checkItems(chart, sirf(0, 0, 0), "leaving it");
    check(chart.size() == 7 && chart[2] == "$PSRF103,03,00,00,01*27\r\n", "GSV off");
  });
}

// A receiver that answers neither probe is asked again every 11 ticks.
TEST(ReceiversUnit, ALegacyReceiverIsAskedAgainAndAgain) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::LEGACY);
    identify(b);
    for (int nRound = 0; nRound < 2; ++nRound) {
      for (int i = 1; i <= 10; ++i) {
        b.rx().second();
        b.tick();
      }
      checkItems(b.untilMarker(), {}, "ten ticks without a probe");
      b.tick();
      checkItems(b.next(8), ublox(0, 0) + std::vector<std::string>{kUbxProbe, kSirfProbe}, "asked again");
      check(port()->eState == NMEA_STATE_IDENT, "still identifying");
      check(u32(DBID_GPSE) == GPS_TYPE_LEGACY, "GPSE 1");
    }
  });
}

TEST(ReceiversUnit, HeadingSensorReportsPitchAndRoll) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::COMPASS);
    b.rx().second();
    checkItems(b.next(1), {"$ZIDI153,5*30\r\n"}, "heading rate asked for");
    check(SUPPORT_bWaitUntil([] { return s32(DBID_IPTH) == -5 && s32(DBID_IROL) == 12; }, kWaitMs),
          "IPTH IROL");
    check(waitU32(DBID_GPSE, GPS_TYPE_COMPASS), "GPSE 5");
    b.rx().second();
    b.tick();
    checkItems(b.untilMarker(), {}, "asked once, and a sensor is not identified");
    check(port()->eState == NMEA_STATE_ONLINE, "online");
    mail(CMD_ID_COMPASS_HDG_RATE, 0);
    mail(CMD_ID_COMPASS_HDG_RATE, 11);
    checkItems(b.untilMarker(), {}, "rates 0 and 11 refused");
  });
}

// The remote task is left out, so its mail stays for the test to read.
TEST(ReceiversUnit, RemoteSentencesBecomeMail) {
  runUnit(
      [](const SUPPORT_PtyPair& line) {
        Bench b(line, DEVICE::REMOTE);
        b.rx().send("$ZIDI100,3B,01,00*73\r\n");
        b.rx().send("$ZIDI100,3B,01*5F\r\n");
        b.rx().send("$ZIDI102,049*3C\r\n");
        checkItems(b.next(1), {"$ZIDI125,3C*74\r\n"}, "the hello acknowledged");
        checkItems(b.untilMarker(), {}, "the key not");
        // The start of work's own mail to the task lies there too.
        std::vector<MSGHEADER*> mails;
        SUPPORT_bWaitUntil(
            [&] {
              for (MSGHEADER* p; (p = L_MBOX_Receive(M_BT_REMOTE)) != nullptr;) {
                if (reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd == CMD_ID_BLUETOOTH_REMOTE_RX)
                  mails.push_back(p);
                else
                  H_MEMORY_vDumpMail(p);
              }
              return mails.size() >= 2;
            },
            kWaitMs);
        check(mails.size() == 2, "two messages");
        if (mails.size() == 2) {
          const auto* pKey = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_BUTTON*>(mails[0]);
          check(pKey->header.Cmd == CMD_ID_BLUETOOTH_REMOTE_RX && pKey->eMsgtype == BLUETOOTH_TYPE_BUTTON &&
                    pKey->eRemoteKey == 1 && pKey->eRemoteKeyState == 1,
                "key 1 down");
          const auto* pHello = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(mails[1]);
          check(pHello->eMsgtype == BLUETOOTH_TYPE_HELLO, "hello");
        }
        for (MSGHEADER* p : mails) H_MEMORY_vFree(p);
      },
      {BTREMOTETASK});
}

std::string vdm(int64_t mmsi, int cogTenths, int sogTenths) {
  aistest::Msg123 m;
  m.mmsi = mmsi;
  m.lat = 0;
  m.lon = std::lround(0.05 * 600000);
  m.sog = sogTenths;
  m.cog = cogTenths;
  m.heading = 511;
  return "!" + aistest::Vdm(m)[0] + "\r\n";
}

// The own boat at 0/0 heading east at 10 knots, as another source would
// publish it.
void ownBoat() {
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 0, P_NORMAL, D_POSITION_LAT, nullptr, 30);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, 0, P_NORMAL, D_POSITION_LON, nullptr, 30);
  H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, 90.0f, P_NORMAL, D_HEADING, nullptr, 30);
  H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, static_cast<float>(dConvertToInternal(10.0, D_SPEED, U_KNOTS)),
                                    P_NORMAL, D_SPEED, nullptr, 30);
}

TEST(ReceiversUnit, AisOnTheGpsPort) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::LEGACY);
    T_NAV_vClearStoreCalls();
    b.rx().send(vdm(211000001, 2700, 100));
    check(SUPPORT_bWaitUntil([] { return T_NAV_sGetStoreCalls().u32SetupAisMenu == 1; }, kWaitMs),
          "AIS menus set up");
    check(SUPPORT_bWaitUntil([] { return port()->bChannelIsAIS == TRUE; }, kWaitMs), "an AIS port");
    H_DATABASE_bUpdateValueBoolean(DBID_SAIS, TRUE, P_NORMAL);
    // A transponder sends its own GPS's fix on the line of its AIS
    // messages: the unit takes it as from any receiver.
    b.rx().send(kGGA + kRMC1);
    check(waitU32(DBID_GPSE, GPS_TYPE_LEGACY), "the transponder's GPS is detected");
    float fAltitude = 0;
    check(H_DATABASE_bFetchFloat(DBID_IALT, &fAltitude, nullptr, nullptr) &&
              std::fabs(fAltitude - 545.4f) < 0.01f && s32(DBID_ILAT) != 0,
          "the fix of the AIS line");
    check(port()->bChannelIsAIS == TRUE, "still an AIS port");
    // The own boat of the closest approach below, from a better source.
    ownBoat();
    b.rx().send(vdm(211000002, 2700, 100));
    check(SUPPORT_bWaitUntil([] { return T_NMEA_u32GetAisNumOfTargets() == 1; }, kWaitMs), "a target");
    check(T_NAV_sGetStoreCalls().u32SetupAisMenu == 1, "set up once");
    L_MUTEX_Guard guard(RES_AIS_DATA);
    ais_DeviceInfo* pInfo = nullptr;
    check(T_NMEA_bScanAisPoints(0, &pInfo) && pInfo->aisInfo.MMSI == 211000002u, "the second report");
    // Head-on, 3 nm apart, closing at 20 knots: about 9 minutes.
    check(pInfo != nullptr && std::fabs(pInfo->aisInfo.TCPA - 9.05) < 0.01 && pInfo->aisInfo.CPA < 0.01,
          "closest approach");
  });
}

// --- the diagnostic view on the screen ------------------------------------------------------

// The screen shown now (RGB 5-6-5, top row first) and a pixel of it, y
// upwards as the view draws.
struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const {
    return x < 0 || x > 799 || y < 0 || y > 479 ? COLOR(0x0BAD)
                                                : image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
  }
};
bool shot(SCREEN* pScreen) {
  const std::string sPng = s_sRoot + "/tmp/gps_diagnostic.png";
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &pScreen->image) &&
         pScreen->image.nWidth == 800 && pScreen->image.nHeight == 480;
}
long differences(const SCREEN& a, const PNGDUMP_IMAGE& b) {
  if (a.image.au16Pixels.size() != b.au16Pixels.size()) return -1;
  long n = 0;
  for (size_t i = 0; i < b.au16Pixels.size(); ++i) n += a.image.au16Pixels[i] != b.au16Pixels[i];
  return n;
}

// What a receiver says in one second: the fix of the view's reference
// picture (48 deg 07.038' N, 11 deg 31.002' E, HDOP 0.9), its time, course
// and speed (4.2 knots), and the sky of ScriptedReceiver.
std::string referenceSecond() {
  return nmea("GPGGA,081500,4807.038,N,01131.002,E,1,08,0.9,545.4,M,46.9,M,,") +
         nmea("GPRMC,081500,A,4807.038,N,01131.002,E,004.2,084.4,120326,003.1,W") +
         nmea(ScriptedReceiver::kSkyGsa) + nmea(ScriptedReceiver::kSkyGsv[0]) +
         nmea(ScriptedReceiver::kSkyGsv[1]);
}

// Each satellite where the test's own arithmetic puts it: the dot at
// (90 - elevation) along the azimuth in steps of two pixels, the label box
// beside the point 131 pixels out along the label's angle, the bar as long
// as the ratio allows; used satellites in one set of colours, the others in
// another.
void checkSky(const SCREEN& s, S32 x0) {
  SAT_INFO a[T_NMEA_MAX_SATELLITES];
  U32 u32Top4 = 0, u32Average = 0;
  const int n = T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average);
  check(n == 6, "six satellites");
  T_NMEA_vPlaceLabels(a, n);
  const S32 cx = x0 + 211, cy = 297;
  for (int i = 0; i < n; ++i) {
    const double dEl = 90.0 - a[i].nElevation, dAz = a[i].nAzimuth * M_PI / 180.0;
    const S32 x = cx + S32(std::lround(dEl * std::sin(dAz) / 2)) * 2;
    const S32 y = cy + S32(std::lround(dEl * std::cos(dAz) / 2)) * 2;
    const COLOR fill = gCOLOR_pcolColorTable[a[i].bUsed ? 241 : 236];
    check(s.At(x, y) == fill, "dot");
    const double dLabel = a[i].nAngle * M_PI / 180.0;
    const S32 lx = cx + S32(std::lround(64 * std::sin(dLabel))) * 41 / 20;
    const S32 ly = cy + S32(std::lround(64 * std::cos(dLabel))) * 41 / 20;
    const bool bFlat = std::abs(lx - x) > std::abs(ly - y);
    const S32 bx = lx - (bFlat ? 43 : 44), by = ly - (bFlat ? 13 : 12);
    check(s.At(bx + 60, by + 24) == gCOLOR_pcolColorTable[a[i].bUsed ? 240 : 243], "label box");
    const S32 nBar = S32(a[i].nSNR) * 46 / 100;
    check(s.At(bx + 38, by + 12) == fill && s.At(bx + 38 + nBar - 1, by + 12) == fill &&
              s.At(bx + 38 + nBar, by + 12) != fill,
          "bar");
  }
  // The rings of 60 and 30 degrees and the horizon: sampled round each
  // ring, most of it in the ring colour (dots, lines and boxes, the
  // compass letters at the horizon, cross it); halfway between the rings
  // hardly any.
  const auto share = [&](double dRadius) {
    int nOn = 0;
    for (int a = 0; a < 360; ++a) {
      const double d = a * M_PI / 180.0;
      nOn += s.At(cx + S32(std::lround(dRadius * std::sin(d))),
                  cy + S32(std::lround(dRadius * std::cos(d)))) == gCOLOR_pcolColorTable[236];
    }
    return nOn;
  };
  for (double dRing : {29.75, 59.75, 89.75}) check(share(dRing) > 250, "ring");
  for (double dGap : {45.0, 75.0}) check(share(dGap) < 20, "between the rings");
}

// The view as the user sees it in the running unit, fed by a receiver on
// the line: the committed picture of the view (the position rows, source
// and kind of fix, sky, course, the speed task's boat speed, which is the
// receiver's speed over ground while it has one, signal figures, error and
// HDOP), then the same beside the readout column. The test writes "SDTM",
// the chart datum, as the chart settings, not in the unit yet, would.
TEST(ReceiversUnit, TheDiagnosticViewOnTheScreen) {
  runUnit([](const SUPPORT_PtyPair& line) {
    Bench b(line, DEVICE::LEGACY);
    H_DATABASE_bUpdateEverythingU32(DBID_SDTM, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    for (auto [id, v] : {std::pair{DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUDS, U32(U_NAUT_MILES)},
                         {DBID_SUHD, U32(U_DEG_TRUE)},
                         {DBID_SITF, 3u},
                         {DBID_SIDF, 1u},
                         {DBID_SIPF, 6u},
                         {DBID_SLTZ, 0u},  // the picture's time is UTC
                         {DBID_SDST, 0u}})
      H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    const auto live = [&] { b.rx().send(referenceSecond()); };
    live();
    // Two fixes give the error estimate; the last satellite is read last.
    live();
    check(SUPPORT_bWaitUntil([] { return std::fabs(f32(DBID_IEPE) - 4.77f) < 1e-5f; }, kWaitMs), "IEPE");
    check(SUPPORT_bWaitUntil([] { return u32(T_NMEA_fcidSatellite(6, FALSE)) != 12345u; }, kWaitMs), "sky");
    check(SUPPORT_bWaitUntil(
              [&] {
                live();
                return std::fabs(f32(DBID_ISPD) - f32(DBID_ISOG)) < 1e-6f &&
                       std::fabs(f32(DBID_ISOG) - 2.1607f) < 1e-3f;
              },
              kWaitMs),
          "the speed task's boat speed");
    // No readouts chosen, once the speed has taken the box the speed task
    // asked for: the view has the whole screen.
    check(SUPPORT_bWaitUntil(
              [] {
                for (FOURCHARID id : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5})
                  if (u32(id) == DBID_BSPD) return true;
                return false;
              },
              kWaitMs),
          "the speed in a box");
    for (FOURCHARID id : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5, DBID_SC50, DBID_SC51,
                          DBID_SC52, DBID_SC53, DBID_SC54})
      H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
    T_INFO_vHoldBlinkStateForTest(TRUE);
    showDiagnosticView();
    check(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 0; }, kWaitMs), "no readout column");

    PNGDUMP_IMAGE ref;
    check(PNGDUMP_bRead((std::string(SUPPORT_zSourceDir()) + "/tests/nmea/ref/gps_diagnostic.png").c_str(),
                        &ref),
          "reference");
    SCREEN s;
    long nDiff = -2;
    const bool bSame = SUPPORT_bWaitUntil(
        [&] {
          live();
          return shot(&s) && (nDiff = differences(s, ref)) == 0;
        },
        kWaitMs);
    if (!bSame) {
      std::printf("%ld pixels differ from the reference\n", nDiff);
      PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/gps_diagnostic_unit.png").c_str(), 800, 480,
                     s.image.au16Pixels.data(), 800, false);
    }
    check(bSame, "the view as its picture");
    checkSky(s, 0);

    // The speed back in the first box.
    H_DATABASE_bUpdateValueU32(DBID_SIS1, DBID_BSPD, P_NORMAL);
    check(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 160; }, kWaitMs), "readout column");
    check(SUPPORT_bWaitUntil(
              [&] {
                live();
                return shot(&s) && s.At(159, 200) == gCOLOR_pcolColorTable[233] &&
                       s.At(159 + 211 + 28, 297 + 10) == gCOLOR_pcolColorTable[236];
              },
              kWaitMs),
          "the plot moved right of the column");
    checkSky(s, 159);
    if (SUPPORT_nUnitCheckFailures() > 0)
      PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/gps_diagnostic_column_unit.png").c_str(), 800,
                     480, s.image.au16Pixels.data(), 800, false);
  });
}

}  // namespace

}  // namespace test_receivers_unit
