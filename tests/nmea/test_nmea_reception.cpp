// NMEA reception without the tasks: receive-queue entries of port 2 through
// the receive state machine and the parser into the settings database.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "nav/navmath.h"
#include "nmea/t_nmea.h"
#include "kernel/h_clock.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "nmea_sentences.h"

namespace test_nmea_reception {

using namespace nmeatest;

namespace {

std::vector<U16> entries(const std::string& s) {
  std::vector<U16> v;
  for (char c : s) v.push_back(static_cast<unsigned char>(c));
  return v;
}

// The mercator metres of degrees, by the projection's own formula.
S32 mercatorY(double dLat) {
  const double dPsi = std::atan(0.9932811555305968 * std::tan(dLat * 0.017453292519944003));
  return static_cast<S32>(std::nearbyint(std::log(std::tan((dPsi + 1.570796327) * 0.5)) * 6378388.0));
}
S32 mercatorX(double dLon) { return static_cast<S32>(std::nearbyint(dLon * 111323.8715697006)); }

bool has(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }

class Reception : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
    m_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    ASSERT_NE(m_pPort, nullptr);
  }
  // Puts the entries into port 2's queue, nChunk at a time, and lets the
  // receive routine take each chunk.
  void feed(const std::vector<U16>& v, size_t nChunk = 200) {
    for (size_t i = 0; i < v.size(); i += nChunk) {
      for (size_t j = i; j < v.size() && j < i + nChunk; ++j)
        ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &v[j]), 0);
      while (L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_NMEA_vHandleReceive(FALSE, m_pPort);
    }
  }
  void feed(const std::string& s, size_t nChunk = 200) { feed(entries(s), nChunk); }
  std::string clockRecord() const {
    std::ifstream in(m_root.file(H_CLOCK_RECORD));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  SUPPORT_ScratchRoot m_root;
  NMEA_PORT_INFO* m_pPort = nullptr;
};

// The known fix, as the projection gives it.
const S32 kLatY = mercatorY(48 + 7.038 / 60);
const S32 kLonX = mercatorX(11 + 31.0 / 60);

struct RECEIVE_CASE {
  const char* zName;
  std::vector<U16> input;
  U32 u32State;    // system state of the task
  bool bParsed;    // the fix reached the database
  bool bReceived;  // the port counts a sentence
};
void PrintTo(const RECEIVE_CASE& c, std::ostream* os) { *os << c.zName; }

std::vector<U16> operator+(std::vector<U16> a, const std::vector<U16>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string withoutChecksum() { return kGGA.substr(0, kGGA.find('*')) + "\r"; }
// A fix whose text before '*' is exactly n characters long (padding in the
// station field, which reads as a number).
std::string ggaOfLength(size_t n) {
  std::string s = "GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
  s += std::string(n - s.size(), '0');
  return nmea(s);
}
std::string lowerChecksum() {
  std::string s = kRMC2;
  s[s.find('*') + 2] = 'f';
  return s;
}
std::vector<U16> garbage() {
  std::vector<U16> v;
  for (int i = 0; i < 300; ++i) v.push_back(static_cast<U16>((i * 151 + 7) % 256));
  return v;
}

class ReceptionTable : public Reception, public ::testing::WithParamInterface<RECEIVE_CASE> {};

TEST_P(ReceptionTable, OnlyWholeCheckedSentencesArePublished) {
  const RECEIVE_CASE& c = GetParam();
  T_NMEA_vSetSystemState(c.u32State);
  feed(c.input);
  EXPECT_EQ(m_pPort->bSentenceReceived == TRUE, c.bReceived);
  EXPECT_EQ(has(DBID_ILAT), c.bParsed);
  if (c.bParsed) {
    EXPECT_EQ(s32(DBID_ILAT), kLatY);
    EXPECT_EQ(s32(DBID_ILON), kLonX);
  }
  EXPECT_TRUE(m_pPort->bDataReceived);
}

std::vector<U16> flagged(std::vector<U16> v, size_t nAt) {
  v[nAt] |= 0x0200;
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReceptionTable,
    ::testing::Values(
        RECEIVE_CASE{"Good", entries(kGGA), STATE_NORMAL_RUN, true, true},
        RECEIVE_CASE{"WrongChecksum", entries(kGGA.substr(0, kGGA.size() - 3) + "7\r\n"), STATE_NORMAL_RUN,
                     false, false},
        RECEIVE_CASE{"NoChecksumEndedByCr", entries(withoutChecksum()), STATE_NORMAL_RUN, true, true},
        RECEIVE_CASE{"NoChecksumInSimulation", entries(withoutChecksum()), STATE_SIMULATION, false, true},
        RECEIVE_CASE{"NoChecksumAtPointOfSale", entries(withoutChecksum()), STATE_POINT_OF_SALE, false, true},
        RECEIVE_CASE{"ChecksumAtPointOfSale", entries(kGGA), STATE_POINT_OF_SALE, true, true},
        RECEIVE_CASE{"ChecksumInSimulation", entries(kGGA), STATE_SIMULATION, false, true},
        RECEIVE_CASE{"SecondDollarRestarts", entries("$GPGGA,0815" + kGGA), STATE_NORMAL_RUN, true, true},
        RECEIVE_CASE{"LfInsideDrops", entries("$GPGGA,0815\n" + kGGA.substr(11)), STATE_NORMAL_RUN, false,
                     false},
        RECEIVE_CASE{"LongestFits", entries(ggaOfLength(146)), STATE_NORMAL_RUN, true, true},
        RECEIVE_CASE{"OneTooLong", entries(ggaOfLength(147)), STATE_NORMAL_RUN, false, false},
        RECEIVE_CASE{"GarbageThenGood", garbage() + entries("\r\n" + kGGA), STATE_NORMAL_RUN, true, true},
        RECEIVE_CASE{"GarbageAlone", garbage(), STATE_NORMAL_RUN, false, false},
        RECEIVE_CASE{"StatusFlagDrops", flagged(entries(kGGA), 20), STATE_NORMAL_RUN, false, false},
        RECEIVE_CASE{"StatusFlagThenGood", flagged(entries(kGGA), 20) + entries(kGGA), STATE_NORMAL_RUN, true,
                     true},
        RECEIVE_CASE{"BadChecksumDigit", entries(kGGA.substr(0, kGGA.size() - 3) + "G\r\n"), STATE_NORMAL_RUN,
                     false, false}),
    [](const ::testing::TestParamInfo<RECEIVE_CASE>& info) { return std::string(info.param.zName); });

TEST_F(Reception, LowerCaseChecksumDigitsAreAccepted) {
  feed(lowerChecksum());
  EXPECT_TRUE(m_pPort->bSentenceReceived);
  EXPECT_EQ(s32(DBID_ILAT), mercatorY(48 + 7.040 / 60));
}

TEST_F(Reception, ASentenceSplitOverManyReadsIsWhole) {
  feed(kGGA, 1);
  EXPECT_EQ(s32(DBID_ILAT), kLatY);
  EXPECT_EQ(s32(DBID_ILON), kLonX);
}

// Twelve checksummed sentences per call: the thirteenth waits in the queue
// for the next call.
TEST_F(Reception, ThirteenMergedSentencesTakeTwoCalls) {
  std::string s;
  for (int i = 1; i <= 13; ++i) s += nmea("GPHDT," + std::to_string(i) + ",T");
  for (char c : s) {
    const U16 u16 = static_cast<unsigned char>(c);
    ASSERT_EQ(L_QUEUE_Put(Q_RECEIVE_UART2, &u16), 0);
  }
  T_NMEA_vHandleReceive(FALSE, m_pPort);
  EXPECT_EQ(f32(DBID_IHDT), 12.0f);
  EXPECT_GT(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0);
  T_NMEA_vHandleReceive(FALSE, m_pPort);
  EXPECT_EQ(f32(DBID_IHDT), 13.0f);
  EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0);
}

TEST_F(Reception, IgnoredInputIsDroppedUnlessSimulating) {
  const std::vector<U16> v = entries(kGGA);
  for (U16 u : v) L_QUEUE_Put(Q_RECEIVE_UART2, &u);
  T_NMEA_vHandleReceive(TRUE, m_pPort);
  EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0);
  EXPECT_FALSE(m_pPort->bSentenceReceived);
  T_NMEA_vSetSystemState(STATE_SIMULATION);
  for (U16 u : v) L_QUEUE_Put(Q_RECEIVE_UART2, &u);
  T_NMEA_vHandleReceive(TRUE, m_pPort);
  EXPECT_TRUE(m_pPort->bSentenceReceived);
  EXPECT_FALSE(has(DBID_ILAT));
}

// The known fix, time and heading sentences, read under a time zone far
// from UTC: nothing may depend on it.
TEST_F(Reception, PositionTimeSpeedAndHeadingReachTheirEntries) {
  setenv("TZ", "America/Santiago", 1);
  tzset();
  L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
  H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  feed(kGGA);
  EXPECT_EQ(s32(DBID_ILAT), 6094667);
  EXPECT_EQ(s32(DBID_ILON), 1282080);
  EXPECT_EQ(s32(DBID_ILAT), kLatY);
  EXPECT_EQ(s32(DBID_ILON), kLonX);
  EXPECT_EQ(s32(DBID_SLAT), 6094667);
  EXPECT_EQ(s32(DBID_SLON), 1282080);
  EXPECT_EQ(u32(DBID_IPFI), 1u);
  EXPECT_EQ(u32(DBID_ISAN), 8u);
  EXPECT_FLOAT_EQ(f32(DBID_IHDP), 0.9f);
  EXPECT_FLOAT_EQ(f32(DBID_IALT), 545.4f);
  EXPECT_EQ(u32(DBID_CGPS), 6u);
  EXPECT_EQ(u32(DBID_GPSE), 1u);
  EXPECT_FALSE(has(DBID_IEPE)) << "the receiver's kind is known only after its first sentence";
  // The first sentence announced the receiver: semaphore 109 once, and the
  // diagnostic view with its readout layer registered.
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_GPS_DETECTED), -5);
  L_SEMA_SetPending(SEMA_GPS_DETECTED);
  std::vector<LAYER_ID> layers;
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_VIEW)) {
    const auto* pRegister = reinterpret_cast<const MSG_REGISTER_LAYER*>(pMsg);
    if (pRegister->header.Cmd == CMD_ID_REGISTER_LAYER) layers.push_back(pRegister->layer);
    H_MEMORY_vFree(pMsg);
  }
  EXPECT_EQ(layers, (std::vector<LAYER_ID>{DIAGNOSTIC_GPS_CARTOGRAPHY, INFO_GPS_DIAGNOSTIC_LAYER}));
  feed(kGGA);
  EXPECT_NEAR(f32(DBID_IEPE), 4.77, 1e-5);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_GPS_DETECTED), -4) << "109 is signalled once";
  EXPECT_EQ(L_MBOX_Receive(M_VIEW), nullptr);

  feed(kRMC1);
  EXPECT_EQ(u32(DBID_IDTM), 1773303300u);
  EXPECT_EQ(u32(DBID_ITME), 1773303300u);
  EXPECT_EQ(u32(DBID_STDB), 1213461000u);
  EXPECT_FLOAT_EQ(f32(DBID_IHDG), 84.4f);
  feed(kRMC2);
  EXPECT_NEAR(f32(DBID_ISOG), 2 * 22.4 * 1852.0 / 3600.0 / 10, 1e-4);
  EXPECT_EQ(clockRecord(), "settimeofday 1773303300 2026-03-12 08:15:00\n");

  feed(kHDG);
  EXPECT_FLOAT_EQ(f32(DBID_IHDM), 350.0f);
  EXPECT_FLOAT_EQ(f32(DBID_IHDC), 5.0f);
}

// GPS dates past 19 January 2038 (the end of a signed 32-bit time) are
// dates like any other: the date entries and the clock setting carry the
// seconds as unsigned 32-bit values up to the last date of the two-digit
// year, 31 December 2099. The unit's processor runs with 64-bit time, so
// its calendar conversions agree with the host's.
TEST_F(Reception, DatesPast2038AreSetAndRecorded) {
  struct DATE_CASE {
    const char* zTime;
    const char* zDate;
    U32 u32Seconds;
    const char* zRecord;
  };
  const DATE_CASE aCases[] = {
      {"031407", "190138", 2147483647u, "settimeofday 2147483647 2038-01-19 03:14:07\n"},
      {"041408", "190138", 2147487248u, "settimeofday 2147487248 2038-01-19 04:14:08\n"},
      {"000000", "010140", 2208988800u, "settimeofday 2208988800 2040-01-01 00:00:00\n"},
      {"235959", "311299", 4102444799u, "settimeofday 4102444799 2099-12-31 23:59:59\n"},
  };
  std::string sRecord;
  for (const DATE_CASE& c : aCases) {
    SCOPED_TRACE(c.zRecord);
    feed(nmea(std::string("GPRMC,") + c.zTime + ",A,4807.038,N,01131.000,E,000.0,084.4," + c.zDate +
              ",003.1,W"));
    EXPECT_EQ(u32(DBID_IDTM), c.u32Seconds);
    EXPECT_EQ(u32(DBID_ITME), c.u32Seconds);
    sRecord += c.zRecord;
    EXPECT_EQ(clockRecord(), sRecord);
  }
}

// Fields that cannot be what they claim: the sentence gives up there and
// writes nothing from them.
struct FIELD_CASE {
  const char* zName;
  std::string sSentence;
  FOURCHARID idAbsent;  // an entry that must not be written
};
void PrintTo(const FIELD_CASE& c, std::ostream* os) { *os << c.zName; }

class FieldFaults : public Reception, public ::testing::WithParamInterface<FIELD_CASE> {};

TEST_P(FieldFaults, NothingIsReadPastOrBesideAField) {
  feed(GetParam().sSentence);
  EXPECT_TRUE(m_pPort->bSentenceReceived);
  EXPECT_FALSE(has(GetParam().idAbsent));
  EXPECT_EQ(clockRecord(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, FieldFaults,
    ::testing::Values(
        FIELD_CASE{"LatitudeShorterThanDegrees", nmea("GPGGA,081500,4,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ILAT},
        FIELD_CASE{"LongitudeShorterThanDegrees", nmea("GPGGA,081500,4807.0,N,01,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ILAT},
        FIELD_CASE{"NonDigitDegrees", nmea("GPGGA,081500,4a07.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ILAT},
        FIELD_CASE{"NotANumberMinutes", nmea("GPGGA,081500,48nan,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ISAN},
        FIELD_CASE{"BadHemisphere", nmea("GPGGA,081500,4807.038,X,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ILAT},
        FIELD_CASE{"BeyondTheChart", nmea("GPGGA,081500,8507.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                   DBID_ILAT},
        FIELD_CASE{"RmcTimeNotDigits",
                   nmea("GPRMC,08x500,A,4807.038,N,01131.000,E,022.4,084.4,120326,003.1,W"), DBID_IDTM},
        FIELD_CASE{"RmcDateNotDigits",
                   nmea("GPRMC,081500,A,4807.038,N,01131.000,E,022.4,084.4,12a326,003.1,W"), DBID_IDTM},
        FIELD_CASE{"RmcDateShort", nmea("GPRMC,081500,A,4807.038,N,01131.000,E,022.4,084.4,1203,003.1,W"),
                   DBID_ITME},
        FIELD_CASE{"RmcVoid", nmea("GPRMC,081500,V,4807.038,N,01131.000,E,022.4,084.4,120326,003.1,W"),
                   DBID_ILAT}),
    [](const ::testing::TestParamInfo<FIELD_CASE>& info) { return std::string(info.param.zName); });

// A fix lost: the last known position stays shown and the fix reads 0.
TEST_F(Reception, LostFixKeepsTheLastPosition) {
  feed(kGGA);
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 5, P_HIGHEST, D_POSITION_LAT_MM, nullptr, 1);
  DB_SUPPORT_vAdvance(2);  // the forced entry goes stale
  feed(nmea("GPGGA,081501,,,,,0,00,,,M,,M,,"));
  EXPECT_EQ(u32(DBID_IPFI), 0u);
  EXPECT_EQ(s32(DBID_ILAT), 6094667);
}

TEST_F(Reception, HeadingWithoutChecksumStillGivesTheTrueHeading) {
  feed("$HCHDG,350.0,0.0,E,15.0,E\r");
  EXPECT_FLOAT_EQ(f32(DBID_IHDC), 5.0f);
  feed(nmea("HCHDG,10.0,0.0,E,15.0,W,"));  // the letter is not the last field: no true heading
  EXPECT_FLOAT_EQ(f32(DBID_IHDM), 10.0f);
  EXPECT_FLOAT_EQ(f32(DBID_IHDC), 5.0f);
}

float angleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

// Headings either side of north average to north, also when the smoothing
// starts there and while a turn goes round several times.
TEST_F(Reception, TrueHeadingSmoothsAcrossNorth) {
  for (int i = 0; i < 12; ++i) {
    feed(nmea(std::string("HCHDG,") + (i % 2 == 0 ? "358.0" : "2.0") + ",0.0,E,0.0,E"));
    EXPECT_LT(angleBetween(f32(DBID_IHDC), 0.0f), 2.5f) << "sample " << i;
  }
  float fHeading = 0.0f;
  for (int i = 0; i < 200; ++i) {  // two and a half turns, 5 degrees a sample
    fHeading = std::fmod(fHeading + 5.0f, 360.0f);
    char ac[64];
    std::snprintf(ac, sizeof ac, "HCHDG,%.1f,0.0,E,0.0,E", fHeading);
    feed(nmea(ac));
    const float fShown = f32(DBID_IHDC);
    EXPECT_GE(fShown, 0.0f);
    EXPECT_LT(fShown, 360.0f);
    // The mean lags two samples, and it is written every second sample.
    EXPECT_LT(angleBetween(fShown, fHeading), 15.5f) << "sample " << i;
  }
}

// Numbers beyond single precision read 0: no entry becomes infinite.
TEST_F(Reception, HugeNumbersNeverBecomeInfiniteEntries) {
  feed(nmea("GPRMC,081500,A,4807.038,N,01131.000,E,1e300,1e39,120326,,"));
  EXPECT_EQ(f32(DBID_IHDG), 0.0f);
  feed(nmea("HCHDG,3e38,0.0,E,3e38,E"));
  EXPECT_EQ(f32(DBID_IHDM), 3e38f);
  EXPECT_EQ(f32(DBID_IHDC), 0.0f);
  feed(nmea("GPGGA,081500,4807.038,N,01131.000,E,1,08,1e40,-1e300,M,46.9,M,1e39,"));
  EXPECT_EQ(f32(DBID_IHDP), 0.0f);
  EXPECT_EQ(f32(DBID_IALT), 0.0f);
  EXPECT_EQ(f32(DBID_IDGA), 0.0f);
}

TEST_F(Reception, RateOfTurnNeedsItsValidStatus) {
  feed(nmea("TIROT,-3.5,V"));
  EXPECT_FALSE(has(DBID_IROT));
  feed(nmea("TIROT,-3.5,A"));
  EXPECT_FLOAT_EQ(f32(DBID_IROT), -3.5f);
  feed(nmea("GPHDM,123.5,M"));
  EXPECT_FLOAT_EQ(f32(DBID_IHDM), 123.5f);
}

// A boat lying still: the same position twice at a crawl gives no speed
// and keeps the course it had.
TEST_F(Reception, StillBoatKeepsItsCourse) {
  const double dSpeedKn = 0.05 * 3600.0 / 1852.0;
  char ac[128];
  std::snprintf(ac, sizeof ac, "GPRMC,081500,A,4807.038,N,01131.000,E,%.4f,084.4,120326,,", dSpeedKn);
  feed(nmea(ac));
  std::snprintf(ac, sizeof ac, "GPRMC,081501,A,4807.038,N,01131.000,E,%.4f,200.0,120326,,", dSpeedKn);
  feed(nmea(ac));
  EXPECT_NEAR(f32(DBID_ISOG), 0.05 / 10, 1e-5);  // the first sample alone, the second counts 0
  EXPECT_FLOAT_EQ(f32(DBID_IHDG), 84.4f) << "slower than 0.09 m/s: the heading stays";
}

// A receiver lost and found again many times: each re-initialisation of its
// port gives the satellite list back, so the heap never runs dry.
TEST_F(Reception, ReinitialisingAPortFreesItsSatelliteList) {
  for (int i = 0; i < 20000; ++i) {
    m_pPort->pnSatsInUse = static_cast<int*>(H_MEMORY_pvMallocNoWait(24 * sizeof(int)));
    ASSERT_NE(m_pPort->pnSatsInUse, nullptr) << "heap exhausted after " << i << " re-initialisations";
    ASSERT_EQ(T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS), m_pPort);
    ASSERT_EQ(m_pPort->pnSatsInUse, nullptr);
  }
}

TEST(NavMath, DegreesToMercatorAtTheEdges) {
  struct {
    double dLat, dLon;
    U32 u32Result;
    S32 x, y;  // x stays 77 where it is not written
  } const aCases[] = {
      {0.0, 0.0, NV_OK, 0, 0},
      {48 + 7.038 / 60, 11 + 31.0 / 60, NV_OK, 1282080, 6094667},
      {80.0, 180.0, NV_OK, 20038297, 15496980},
      {-80.0, -180.0, NV_OK, -20038297, -15496980},
      {80.000001, 10.0, NV_ERR_LATITUDE, 77, 0},
      {std::nan(""), 10.0, NV_ERR_LATITUDE, 77, 0},
      {10.0, 180.000001, NV_ERR_LONGITUDE, 0, mercatorY(10.0)},
      {10.0, -std::numeric_limits<double>::infinity(), NV_ERR_LONGITUDE, 0, mercatorY(10.0)},
  };
  for (const auto& c : aCases) {
    const POSITION pos{c.dLat, c.dLon};
    POINT pt{77, 77};
    EXPECT_EQ(nv_DegrToMeter(&pos, &pt), c.u32Result) << c.dLat << " " << c.dLon;
    EXPECT_EQ(pt.x, c.x) << c.dLat << " " << c.dLon;
    EXPECT_EQ(pt.y, c.y) << c.dLat << " " << c.dLon;
  }
}

TEST(Sentences, CompletionAndReceiverMessages) {
  char ac[64] = "$PUBX,41,1,0007,0003,38400,0*";
  EXPECT_EQ(T_NMEA_nCompleteSentence(ac, sizeof ac), 33);
  EXPECT_STREQ(ac, "$PUBX,41,1,0007,0003,38400,0*20\r\n");
  char acNoStar[16] = "$GPXYZ,1";
  EXPECT_EQ(T_NMEA_nCompleteSentence(acNoStar, sizeof acNoStar), 0);
  char acTight[9] = "$AB,1*";  // no room for CR, LF and the zero
  EXPECT_EQ(T_NMEA_nCompleteSentence(acTight, sizeof acTight), 0);

  U8 au8Nmea[T_NMEA_SIRF_TO_NMEA_SIZE];
  T_NMEA_vSirfSwitchToNmea(au8Nmea);
  const U8 au8NmeaExpected[] = {0xA0, 0xA2, 0x00, 0x18, 0x81, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01,
                                0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01,
                                0x00, 0x01, 0x00, 0x00, 0x96, 0x00, 0x01, 0x27, 0xB0, 0xB3};
  EXPECT_EQ(std::vector<U8>(au8Nmea, au8Nmea + 32), std::vector<U8>(au8NmeaExpected, au8NmeaExpected + 32));
  U8 au8Sbas[T_NMEA_SIRF_SBAS_SIZE];
  T_NMEA_vSirfSelectSbas(au8Sbas);
  const U8 au8SbasExpected[] = {0xA0, 0xA2, 0x00, 0x07, 0x85, 0x01, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x86, 0xB0, 0xB3};
  EXPECT_EQ(std::vector<U8>(au8Sbas, au8Sbas + 15), std::vector<U8>(au8SbasExpected, au8SbasExpected + 15));
  for (BOOLEAN bGlonass : {FALSE, TRUE}) {
    U8 au8[T_NMEA_UBX_CFG_GNSS_SIZE];
    T_NMEA_vUbxCfgGnss(bGlonass, au8);
    EXPECT_EQ(au8[0], 0xB5);
    EXPECT_EQ(au8[5], 0x00);
    EXPECT_EQ(au8[48], bGlonass);  // the GLONASS block's two flag bytes
    EXPECT_EQ(au8[46], bGlonass);
    EXPECT_EQ(au8[50], bGlonass ? 0x1C : 0x1A);
    EXPECT_EQ(au8[51], bGlonass ? 0x75 : 0x6F);
  }
}

}  // namespace

}  // namespace test_nmea_reception
