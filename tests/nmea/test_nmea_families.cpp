// The sentence families beside position and heading, parsed without the
// tasks: satellites into their entries and the list in use, receivers made
// known, the heading sensor, the remote's receiver (messages to mailbox 71,
// acknowledgements in port 2's transmit queue), AIS, binary frames, and the
// texts of the kind of fix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accessories/t_btremote.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_ais.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "ais_encoder.h"
#include "nmea_sentences.h"

namespace test_nmea_families {

using namespace nmeatest;

namespace {

// A satellite entry as the test packs it.
U32 sat(U32 prn, U32 elevation, U32 azimuth, U32 snr, bool bUsed = false) {
  // Packs one satellite into a U32: the PRN in bits 0-7, the elevation from bit 8, the azimuth
  // from bit 15, the SNR from bit 24 and the in-use flag in bit 31. For example, sat(12, 45, 123,
  // 40) is 12 + 45·256 + 123·32768 + 40·16777216 = 675130636. The upper test values (90°, 359°,
  // SNR 99) fit their fields without overlapping.
  return prn | elevation << 8 | azimuth << 15 | snr << 24 | (bUsed ? 0x80000000u : 0u);
}

U32 entry(int nChannel, bool bGlonass = false) {
  // The sentinel survives when the fetch finds no entry, because the fetch's result is ignored.
  // Tests use it to tell a channel that was never written from one set to zero.
  U32 v = 0xDEADBEEF;
  H_DATABASE_bFetchU32(T_NMEA_fcidSatellite(nChannel, bGlonass ? TRUE : FALSE), &v, nullptr, nullptr);
  return v;
}

// Each test starts from a fresh database and a port in the normal running state. The helpers then
// push text through the parser directly, or byte by byte through UART2's receive queue.
class Families : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
    m_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    // Every test dereferences m_pPort, so the test stops here if the port info could not be made.
    ASSERT_NE(m_pPort, nullptr);
  }
  // One sentence text as the receive routine hands it over (after '$').
  void parse(const std::string& sText) { T_NMEA_vParseSentence(sText.c_str(), m_pPort); }
  // The sentence with its checksum, through the receive queue.
  void feed(const std::string& sBody) {
    for (char c : nmea(sBody)) {
      // The char is cast through unsigned char so that bytes of 0x80 or more become 0x80–0xFF in
      // the U16, not sign-extended values.
      const U16 u16 = static_cast<unsigned char>(c);
      ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u16), 0);
    }
    while (L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_NMEA_vHandleReceive(FALSE, m_pPort);
  }
  // A sentence as it arrives, with its own leading character and checksum.
  void feedRaw(const std::string& s) {
    for (char c : s) {
      // The bytes are queued exactly as given; nmea() adds no framing here, so the caller supplies
      // the leading character and the line end.
      const U16 u16 = static_cast<unsigned char>(c);
      ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u16), 0);
    }
    while (L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_NMEA_vHandleReceive(FALSE, m_pPort);
  }
  // What the parser put in port 2's transmit queue.
  static std::string sent() {
    std::string s;
    U8 b = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &b) == 0) s.push_back(static_cast<char>(b));
    return s;
  }
  std::vector<int> inUse() const {
    std::vector<int> v;
    // The list ends at its first zero, after 24 entries, or at once if the port has no list.
    for (int i = 0; m_pPort->pnSatsInUse != nullptr && i < 24 && m_pPort->pnSatsInUse[i] != 0; ++i)
      v.push_back(m_pPort->pnSatsInUse[i]);
    return v;
  }
  SUPPORT_ScratchRoot m_root;
  NMEA_PORT_INFO* m_pPort = nullptr;
};

// --- satellites ----------------------------------------------------------------

TEST_F(Families, ThreeSkyMessagesFillTwelveChannelsAndClearTheRest) {
  // The channels beyond twelve are filled with a nonzero value, so the checks below can show that
  // the sky messages cleared them.
  for (int n = 13; n <= 20; ++n) {
    H_DATABASE_bUpdateEverythingU32(T_NMEA_fcidSatellite(n, FALSE), 0x1234, P_EXTERNAL_GPS, D_SAT_DATA,
                                    nullptr, 4);
  }
  // Satellites 04 and 07 are listed as in use, so their entries get bit 31; the fix mode 3 becomes
  // IGSM.
  feed("GPGSA,A,3,04,07,,,,,,,,,,,1.8,1.0,1.5");
  feed("GPGSV,3,1,12,04,40,083,46,07,17,308,41,08,12,057,39,09,90,000,22");
  // The last block's SNR is empty and is stored as 0.
  feed("GPGSV,3,2,12,11,09,258,00,13,31,177,35,16,55,101,44,20,02,021,");
  feed("GPGSV,3,3,12,23,61,225,48,27,25,138,42,30,07,330,31,32,33,279,38");
  const U32 expected[12] = {sat(4, 40, 83, 46, true), sat(7, 17, 308, 41, true), sat(8, 12, 57, 39),
                            sat(9, 90, 0, 22),        sat(11, 9, 258, 0),        sat(13, 31, 177, 35),
                            sat(16, 55, 101, 44),     sat(20, 2, 21, 0),         sat(23, 61, 225, 48),
                            sat(27, 25, 138, 42),     sat(30, 7, 330, 31),       sat(32, 33, 279, 38)};
  // Channels follow the order of the blocks across the three messages: four blocks each, twelve in
  // all.
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(entry(n), expected[n - 1]) << "channel " << n;
  for (int n = 13; n <= 20; ++n) EXPECT_EQ(entry(n), 0u) << "channel " << n;
  EXPECT_EQ(u32(DBID_IGSM), 3u);
  // A GP talker writes no GLONASS entry, so that entry still holds the sentinel.
  EXPECT_EQ(entry(1, true), 0xDEADBEEFu) << "no GLONASS entry written";
}

struct BLOCK_CASE {
  const char* zBlock;  // one satellite's four fields
  U32 u32Expected;     // channel 1's entry
};

// gtest prints the parameter with this when a case fails.
void PrintTo(const BLOCK_CASE& c, std::ostream* os) { *os << c.zBlock; }

class SatelliteBlocks : public Families, public ::testing::WithParamInterface<BLOCK_CASE> {};

TEST_P(SatelliteBlocks, ABlockOutOfRangePublishesZero) {
  // Satellite 05 is in use, so only the "05" row expects the in-use bit.
  feed("GPGSA,A,3,05,,,,,,,,,,,,1.8,1.0,1.5");
  feed(std::string("GPGSV,1,1,01,") + GetParam().zBlock);
  EXPECT_EQ(entry(1), GetParam().u32Expected);
  // With one satellite announced, channel 2 is written as empty.
  EXPECT_EQ(entry(2), 0u) << "the rest of the message and the channels after it are empty";
}

// Each field has its limits: elevation 0–90, azimuth 0–359, SNR 0–99 and PRN 0–99. Any value
// outside them, e.g. 95, 360, 100 or -1, zeroes the whole entry, while an empty SNR gives 0 and
// the upper limits themselves are kept.
INSTANTIATE_TEST_SUITE_P(Table, SatelliteBlocks,
                         ::testing::Values(BLOCK_CASE{"12,45,123,40", sat(12, 45, 123, 40)},
                                           BLOCK_CASE{"05,45,123,40", sat(5, 45, 123, 40, true)},
                                           BLOCK_CASE{"12,95,123,40", 0}, BLOCK_CASE{"12,45,360,40", 0},
                                           BLOCK_CASE{"12,45,123,100", 0}, BLOCK_CASE{"100,45,123,40", 0},
                                           BLOCK_CASE{"12,-1,123,40", 0},
                                           BLOCK_CASE{"12,45,123,", sat(12, 45, 123, 0)},
                                           BLOCK_CASE{"99,90,359,99", sat(99, 90, 359, 99)}));

TEST_F(Families, GlonassSkyGoesToItsOwnEntries) {
  feed("GLGSV,1,1,02,65,30,045,33,72,10,300,28");
  EXPECT_EQ(entry(1, true), sat(65, 30, 45, 33));
  EXPECT_EQ(entry(2, true), sat(72, 10, 300, 28));
  EXPECT_EQ(entry(3, true), 0u);
  // The GPS channel entry stays unwritten.
  EXPECT_EQ(entry(1), 0xDEADBEEFu);
}

TEST_F(Families, TheSatelliteListOfACombinedReportIsRefilledByTheNextReport) {
  // One report: a GNGSA per system; the first sets the fix mode.
  feed("GNGSA,A,3,01,02,,,,,,,,,,,1.8,1.0,1.5");
  // The second system's GSA appends its satellites, but the fix mode stays 3 from the first GSA.
  feed("GNGSA,A,2,65,66,,,,,,,,,,,1.8,1.0,1.5");
  EXPECT_EQ(inUse(), (std::vector<int>{1, 2, 65, 66}));
  EXPECT_EQ(u32(DBID_IGSM), 3u);
  // Any other sentence ends the report; the next begins the list afresh.
  feed("GPGSV,1,1,01,01,45,123,40");
  // After the GSV ended the report, this GSA starts a new list and sets the mode to 2.
  feed("GNGSA,A,2,07,,,,,,,,,,,,1.8,1.0,1.5");
  EXPECT_EQ(inUse(), (std::vector<int>{7}));
  EXPECT_EQ(u32(DBID_IGSM), 2u);
  // A full list takes no more numbers (and nothing runs past its end).
  feed("GPRMC,081500,V,,,,,,,120326,,");
  feed("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.8,1.0,1.5");
  feed("GNGSA,A,3,13,14,15,16,17,18,19,20,21,22,23,24,1.8,1.0,1.5");
  feed("GNGSA,A,3,25,26,,,,,,,,,,,1.8,1.0,1.5");
  // The list stops at twelve numbers: 1–12 are kept, and 13–26 are dropped.
  EXPECT_EQ(inUse().size(), 12u);
  EXPECT_EQ(inUse().back(), 12);
}

TEST_F(Families, AWorseSourceIsIgnoredOnlyWhileABetterOneReports) {
  const std::string kSky = "GPGSV,1,1,01,12,45,123,40";
  // The write priority of the sentence's source, compared by the parser's filter against the
  // source that holds it.
  m_pPort->GPSWritePriority = P_EXTERNAL_GPS;
  feed(kSky);
  EXPECT_EQ(entry(1), sat(12, 45, 123, 40));
  // After a pause the first sentence's source holds the filter ...
  T_NMEA_vAdvanceClockForTest(3001);
  m_pPort->GPSWritePriority = P_SELECTED_GPS_OVERRIDE;
  feed("GPGSV,1,1,01,13,45,123,40");
  EXPECT_EQ(entry(1), sat(13, 45, 123, 40));
  // ... so a worse one is ignored for the next 3 s.
  m_pPort->GPSWritePriority = P_EXTERNAL_GPS;
  feed(kSky);
  // The entry still shows PRN 13; the lower-priority sky was dropped within the window.
  EXPECT_EQ(entry(1), sat(13, 45, 123, 40));
  // Once the better source has been silent for more than 3 s, the worse one is accepted again.
  T_NMEA_vAdvanceClockForTest(3001);
  feed(kSky);
  EXPECT_EQ(entry(1), sat(12, 45, 123, 40));
}

// --- receivers -----------------------------------------------------------------------

struct RECEIVER_CASE {
  const char* zBody;
  GPS_TYPE eBefore;
  NMEA_STATE eState;
  GPS_TYPE eAfter;
  int nNewBaud;
};

void PrintTo(const RECEIVER_CASE& c, std::ostream* os) { *os << c.zBody << " kind " << c.eBefore; }

class Receivers : public Families, public ::testing::WithParamInterface<RECEIVER_CASE> {};

TEST_P(Receivers, AnAnswerMakesTheReceiverKnown) {
  const RECEIVER_CASE& c = GetParam();
  // Both the receiver kind and the port state are set before the answer, because together they
  // decide whether the kind changes.
  m_pPort->eGPSType = c.eBefore;
  m_pPort->eState = c.eState;
  feed(c.zBody);
  EXPECT_EQ(m_pPort->eGPSType, c.eAfter);
  // Every row expects the new baud rate of 38400.
  EXPECT_EQ(m_pPort->pSerialInfo->nNewBaudRate, c.nNewBaud);
  // DBID_GPSE is expected to hold the resulting receiver kind.
  EXPECT_EQ(u32(DBID_GPSE), static_cast<U32>(c.eAfter)) << "the announcement follows";
}

// A PUBX,04 answer found during identification means a u-blox receiver; PSRF150 means a Navman. A
// compass port that is already online keeps its kind, but one still in identification is
// re-identified.
INSTANTIATE_TEST_SUITE_P(
    Table, Receivers,
    ::testing::Values(
        RECEIVER_CASE{"PUBX,04,081500.00,120326,29700.00,1880,18,0,0,", GPS_TYPE_DISCONNECTED,
                      NMEA_STATE_IDENT, GPS_TYPE_UBLOX, 38400},
        RECEIVER_CASE{"PSRF150,1", GPS_TYPE_LEGACY, NMEA_STATE_IDENT, GPS_TYPE_NAVMAN, 38400},
        RECEIVER_CASE{"PSRF150,1", GPS_TYPE_COMPASS, NMEA_STATE_ONLINE, GPS_TYPE_COMPASS, 38400},
        RECEIVER_CASE{"PSRF150,1", GPS_TYPE_COMPASS, NMEA_STATE_IDENT, GPS_TYPE_NAVMAN, 38400}));

TEST_F(Families, ABinaryFrameIsNoticed) {
  const U16 au16[] = {'$', 0xA0, 0x41, 0xA2, 0xB0, 0xB3};
  for (U16 u : au16) ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u), 0);
  T_NMEA_vHandleReceive(FALSE, m_pPort);
  // A0 and A2 arrive with 0x41 between them, so they do not form a frame start.
  EXPECT_FALSE(m_pPort->bBinaryMsgReceived) << "A0 and A2 apart";
  const U16 au16Frame[] = {0xA0, 0xA2, 0x00, 0x02, 0x29, 0x00};
  // Here A0 is followed directly by A2, which the parser takes as a binary frame.
  for (U16 u : au16Frame) ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u), 0);
  T_NMEA_vHandleReceive(FALSE, m_pPort);
  EXPECT_TRUE(m_pPort->bBinaryMsgReceived);
}

// --- heading sensor --------------------------------------------------------------------

TEST_F(Families, PitchAndRollAndTheSensorsFirstReport) {
  // A ZIDI160 report carries pitch then roll. The first one also marks the port as a heading
  // sensor and sends the ZIDI153 rate request.
  parse("ZIDI160,-5,12*32");
  EXPECT_EQ(s32(DBID_IPTH), -5);
  EXPECT_EQ(s32(DBID_IROL), 12);
  EXPECT_EQ(m_pPort->eGPSType, GPS_TYPE_COMPASS);
  EXPECT_EQ(sent(), "$ZIDI153,5*30\r\n");
  // Parsed directly, a sentence with a wrong checksum value ("*00") is still read.
  parse("ZIDI160,3,-7*00");
  EXPECT_EQ(s32(DBID_IPTH), 3);
  EXPECT_EQ(s32(DBID_IROL), -7);
  // sent() drained the earlier request, so an empty string means nothing new was queued.
  EXPECT_EQ(sent(), "") << "the rate is asked for once";
}

TEST_F(Families, CalibrationReportsKeepTheirEntriesTimeOuts) {
  // The entry is created with a 30 s timeout so the check below can show that the report keeps it.
  H_DATABASE_bUpdateEverythingS32(DBID_JCSV, 0, P_EXTERNAL_GPS, D_SIGNED32, nullptr, 30);
  parse("ZIDI151,1,-12,34,56*00");
  EXPECT_EQ(s32(DBID_JCSV), -12);
  EXPECT_EQ(s32(DBID_JCHV), 34);
  EXPECT_EQ(u32(DBID_JCCB), 56u);
  DB_ATTRIBUTES attributes{};
  ASSERT_TRUE(H_DATABASE_bFetch(DBID_JCSV, nullptr, nullptr, &attributes));
  EXPECT_EQ(attributes.u32TimeOut, 30u);
  // In a type-5 report the five integers go to JCZX … JCHY in order, and the two reals to JCSX and
  // JCSY.
  parse("ZIDI151,5,1,2,3,4,5,1.5,2.25*00");
  EXPECT_EQ(s32(DBID_JCZX), 1);
  EXPECT_EQ(s32(DBID_JCHY), 5);
  EXPECT_FLOAT_EQ(f32(DBID_JCSX), 1.5f);
  EXPECT_FLOAT_EQ(f32(DBID_JCSY), 2.25f);
  // A short report writes what it carries.
  parse("ZIDI151,5,9,8*00");
  EXPECT_EQ(s32(DBID_JCZX), 9);
  EXPECT_EQ(s32(DBID_JCZY), 8);
  // JCZZ was not carried by the short report, so it keeps 3 from the previous report.
  EXPECT_EQ(s32(DBID_JCZZ), 3);
}

// --- the remote's receiver -------------------------------------------------------------

struct REMOTE_CASE {
  const char* zText;    // after '$'
  U32 eType;            // message to the remote task, 0 for none
  U32 au32Fields[2];    // key and state, status type, or value
  const char* zStatus;  // the status bytes (eight)
  const char* zAnswer;  // what goes out on port 2
};

void PrintTo(const REMOTE_CASE& c, std::ostream* os) { *os << c.zText; }

class Remote : public Families, public ::testing::WithParamInterface<REMOTE_CASE> {};

TEST_P(Remote, SentencesBecomeMessagesToTheRemoteTask) {
  const REMOTE_CASE& c = GetParam();
  parse(c.zText);
  // Remote sentences do not count as received position data.
  EXPECT_FALSE(m_pPort->bSentenceReceived) << "no position data";
  EXPECT_EQ(sent(), c.zAnswer);
  MSGHEADER* pHeader = L_MBOX_Receive(M_BT_REMOTE);
  if (c.eType == 0) {
    EXPECT_EQ(pHeader, nullptr);
    // An unexpected message is freed so that it cannot leak or reach a later test.
    if (pHeader != nullptr) H_MEMORY_vFree(pHeader);
    return;
  }
  ASSERT_NE(pHeader, nullptr);
  // The header begins a message whose Cmd field tells the remote task what it holds.
  const auto* pGeneric = reinterpret_cast<const GENERIC_MESSAGE*>(pHeader);
  EXPECT_EQ(pGeneric->Cmd, CMD_ID_BLUETOOTH_REMOTE_RX);
  const U32 eType = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pHeader)->eMsgtype;
  EXPECT_EQ(eType, c.eType);
  if (eType == BLUETOOTH_TYPE_BUTTON) {
    const auto* p = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_BUTTON*>(pHeader);
    EXPECT_EQ(p->eRemoteKey, c.au32Fields[0]);
    EXPECT_EQ(p->eRemoteKeyState, c.au32Fields[1]);
  } else if (eType == BLUETOOTH_TYPE_STATUS) {
    const auto* p = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_STATUS*>(pHeader);
    EXPECT_EQ(p->eStatusType, c.au32Fields[0]);
    EXPECT_EQ(std::memcmp(p->au8Status, c.zStatus, 8), 0);
  } else {
    EXPECT_EQ(reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pHeader)->u8Value, c.au32Fields[0]);
  }
  H_MEMORY_vFree(pHeader);
  // Each sentence posts at most one message.
  EXPECT_EQ(L_MBOX_Receive(M_BT_REMOTE), nullptr) << "one message";
}

// Key codes 3B and 3A give keys 1 and 0, and 39 gives 255. A missing field or a missing '*' sends
// nothing. A HELLO or STATUS sentence is answered with ZIDI125 carrying its own checksum text.
// Status text is zero-padded or cut to eight bytes, and hex values are read in either case.
INSTANTIATE_TEST_SUITE_P(
    Table, Remote,
    ::testing::Values(
        REMOTE_CASE{"ZIDI100,3B,01,00*73", BLUETOOTH_TYPE_BUTTON, {1, 1}, "", ""},
        REMOTE_CASE{"ZIDI100,3A,00,00*73", BLUETOOTH_TYPE_BUTTON, {0, 0}, "", ""},
        REMOTE_CASE{"ZIDI100,39,01,00*73", BLUETOOTH_TYPE_BUTTON, {255, 1}, "", ""},
        REMOTE_CASE{"ZIDI100,3B,01*5F", 0, {0, 0}, "", ""},
        REMOTE_CASE{"ZIDI100,3B,01,00", 0, {0, 0}, "", ""},
        REMOTE_CASE{"ZIDI102,049*3C", BLUETOOTH_TYPE_HELLO, {0, 0}, "", "$ZIDI125,3C*74\r\n"},
        REMOTE_CASE{"ZIDI102,049", 0, {0, 0}, "", ""},
        REMOTE_CASE{
            "ZIDI101,04,V1.2*6A", BLUETOOTH_TYPE_STATUS, {4, 0}, "V1.2\0\0\0\0", "$ZIDI125,6A*73\r\n"},
        REMOTE_CASE{
            "ZIDI101,06,123456789*1B", BLUETOOTH_TYPE_STATUS, {6, 0}, "12345678", "$ZIDI125,1B*77\r\n"},
        REMOTE_CASE{"ZIDI101,04V1.2*6A", 0, {0, 0}, "", ""},
        REMOTE_CASE{"ZIDI103,1a*00", BLUETOOTH_TYPE_HB, {0x1A, 0}, "", ""},
        REMOTE_CASE{"ZIDI103,FF*00", BLUETOOTH_TYPE_HB, {0xFF, 0}, "", ""},
        REMOTE_CASE{"ZIDI103,1", 0, {0, 0}, "", ""},
        REMOTE_CASE{"ZIDI125,3c*00", BLUETOOTH_TYPE_ACK, {0x3C, 0}, "", ""}));

// --- AIS ----------------------------------------------------------------------------------

std::string vdm(int64_t mmsi) {
  aistest::Msg123 m;
  m.mmsi = mmsi;
  // AIS latitude is in 1/10000 minute, so this is 48°, and the longitude is 11°. The speed of 100
  // is 10.0 kn and the course of 900 is 90.0°.
  m.lat = 600 * 48 * 10000;
  m.lon = 600 * 11 * 10000;
  m.sog = 100;
  m.cog = 900;
  // Only the first encoded sentence is used, framed with '!' and CRLF for feedRaw.
  return "!" + aistest::Vdm(m)[0] + "\r\n";
}

TEST_F(Families, TheFirstAisSentenceTurnsThePortToAis) {
  T_NAV_vClearStoreCalls();
  feedRaw(vdm(211000001));
  // The AIS menu is set up on the first AIS sentence and not on the second.
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32SetupAisMenu, 1u);
  EXPECT_TRUE(m_pPort->bChannelIsAIS);
  // With tracking (SAIS) unset, reports are not stored as targets.
  EXPECT_EQ(T_NMEA_u32GetAisNumOfTargets(), 0u) << "\"SAIS\" is off";
  feedRaw(vdm(211000002));
  EXPECT_EQ(T_NAV_sGetStoreCalls().u32SetupAisMenu, 1u);
}

// An AIS transponder's line: its AIS messages mixed with its own GPS's
// sentences. On the port the first AIS sentence has marked, position and
// heading are read as on any port (and announce the receiver); the other
// families stay unread there.
TEST_F(Families, PositionAndHeadingOnAnAisLineAreRead) {
  feedRaw(vdm(211000001));
  ASSERT_TRUE(m_pPort->bChannelIsAIS);
  struct Row {
    const char* zBody;
    FOURCHARID id;  // an entry the sentence writes where it is read
    bool bRead;
  };
  const Row rows[] = {
      {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", DBID_IGSM, false},
      {"GPGSV,1,1,01,07,79,048,42", T_NMEA_fcidSatellite(1, FALSE), false},
      {"ZIDI160,-5,12", DBID_IPTH, false},
      {"GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", DBID_IALT, true},
      {"GPRMC,081500,A,4807.038,N,01131.000,E,022.4,084.4,120326,003.1,W", DBID_IDTM, true},
      {"HEHDT,123.4,T", DBID_IHDT, true},
      {"HCHDM,120.0,M", DBID_IHDM, true},
      {"TIROT,3.5,A", DBID_IROT, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zBody);
    feed(r.zBody);
    // An entry exists only if the row's sentence was read on the AIS-marked port.
    EXPECT_EQ(H_DATABASE_bFetch(r.id, nullptr, nullptr, nullptr) == TRUE, r.bRead);
    // The receiver is announced by the first sentence read (the rows read
    // come last), none before.
    EXPECT_EQ(H_DATABASE_bFetch(DBID_GPSE, nullptr, nullptr, nullptr) == TRUE, r.bRead);
  }
  EXPECT_TRUE(m_pPort->bChannelIsAIS);
  // The port's kind comes from the GGA fix it read and is GPS_TYPE_LEGACY, not one of the kinds
  // named by receiver sentences.
  EXPECT_EQ(m_pPort->eGPSType, GPS_TYPE_LEGACY) << "known by its fix, not by a receiver's own sentences";
}

TEST_F(Families, WithTrackingOnAReportLandsInThePool) {
  // Turning tracking on makes each report stored in the target pool.
  H_DATABASE_bUpdateEverythingBoolean(DBID_SAIS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  feedRaw(vdm(211000001));
  feedRaw(vdm(211000002));
  // The pool is read while RES_AIS_DATA is held.
  L_MUTEX_Guard guard(RES_AIS_DATA);
  ASSERT_EQ(T_NMEA_u32GetAisNumOfTargets(), 2u);
  ais_DeviceInfo* pInfo = nullptr;
  ASSERT_TRUE(T_NMEA_bScanAisPoints(1, &pInfo));
  // Index 1 holds the second report's MMSI, matching the order of arrival.
  EXPECT_EQ(pInfo->aisInfo.MMSI, 211000002u);
}

// --- the kind of fix ---------------------------------------------------------------------

struct FIX_CASE {
  // A value of -1 leaves that entry unwritten.
  int nMode, nFix, nCompass;  // entries: -1 missing, else the value
  bool bModeValid, bFixValid;
  LANGUAGE_TEXT pExpected;
};

void PrintTo(const FIX_CASE& c, std::ostream* os) {
  *os << c.nMode << (c.bModeValid ? "" : "?") << "/" << c.nFix << (c.bFixValid ? "" : "?") << "/"
      << c.nCompass;
}

class FixType : public Families, public ::testing::WithParamInterface<FIX_CASE> {};

TEST_P(FixType, TheTextFollowsTheEntries) {
  const FIX_CASE& c = GetParam();
  if (c.nMode >= 0)
    H_DATABASE_bUpdateEverythingU32(DBID_IGSM, U32(c.nMode), P_NORMAL, D_UNKNOWN, nullptr,
                                    c.bModeValid ? 4 : 0);
  if (c.nFix >= 0)
    H_DATABASE_bUpdateEverythingU32(DBID_IPFI, U32(c.nFix), P_NORMAL, D_UNKNOWN, nullptr,
                                    c.bFixValid ? 4 : 0);
  if (c.nCompass >= 0)
    H_DATABASE_bUpdateEverythingU32(DBID_GPSC, U32(c.nCompass), P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // On failure the first character of the returned text is printed.
  EXPECT_EQ(T_NMEA_pFixType(), c.pExpected) << T_NMEA_pFixType()[0];
}

// With valid entries, mode 3 gives 3D and mode 2 gives 2D, while mode 1 gives Unknown. Fix quality
// 2 gives Enhanced, and quality 0 or an invalid fix gives No_Fix. With no mode entry, fix 2 with
// GPSC 6 gives Enhanced, fix 1 gives Unknown, and without GPSC the result is No_Fix.
INSTANTIATE_TEST_SUITE_P(
    Table, FixType,
    ::testing::Values(FIX_CASE{3, 1, -1, true, true, Fix_3D}, FIX_CASE{2, 1, -1, true, true, Fix_2D},
                      FIX_CASE{1, 1, -1, true, true, Unknown}, FIX_CASE{3, 2, -1, true, true, Enhanced},
                      FIX_CASE{3, 0, -1, true, true, No_Fix}, FIX_CASE{3, 1, -1, true, false, No_Fix},
                      // Without a valid fix mode: the fix and "GPSC" decide.
                      FIX_CASE{3, 1, 6, false, true, Fix_3D}, FIX_CASE{-1, 2, 6, true, true, Enhanced},
                      FIX_CASE{-1, 1, 6, true, true, Unknown}, FIX_CASE{-1, 1, -1, true, true, No_Fix}));

}  // namespace

}  // namespace test_nmea_families
