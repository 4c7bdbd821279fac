// The unit's own sentences on channel 2, byte for byte on the
// pseudo-terminal, from the NMEA task in the normal running state with its
// ticks delivered by the test and the live entries and waypoints written by
// the test; the host's time zone is not UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_twr.h"
#include "nmea/t_nmea.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "support/db_support.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "nmea_sentences.h"
#include "nmea_task.h"

namespace test_nmea_output {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();

namespace {

using LINES = std::vector<std::string>;

// The sentence types the unit sends; anything else on the line (the
// receiver's set-up) is not looked at.
bool isOutput(const std::string& s) {
  static const char* const s_azTypes[] = {"DPT", "HDG", "HDT", "GLL", "VTG", "MTW",
                                          "RMC", "GGA", "ZDA", "APB", "BWR", "RMB"};
  if (s.size() < 6 || s[0] != '$' || (s.compare(1, 2, "IN") != 0 && s.compare(1, 2, "GP") != 0)) return false;
  for (const char* z : s_azTypes) {
    if (s.compare(3, 3, z) == 0) return true;
  }
  return false;
}

std::string type(const std::string& s) { return s.substr(3, 3); }

void liveU32(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, nullptr, 60);
}
void liveS32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_UNKNOWN, nullptr, 60);
}
void liveFloat(FOURCHARID id, double v) {
  H_DATABASE_bUpdateEverythingFloat(id, static_cast<float>(v), P_NORMAL, D_UNKNOWN, nullptr, 60);
}
void setting(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void name(U32 u32Slot, const char* zName) {
  WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[u32Slot];
  wp = WAYPOINT{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u32DateTime = 1;
  std::strncpy(wp.sName, zName, sizeof wp.sName);
}

// One second's sentences by rotation step, with the snapshot of the tests.
const LINES kCommon = {"$INDPT,12.0,0.5*71", "$INHDG,350.0,0.0,E,3.1,W*58", "$INHDT,346.9,T*2D"};
const std::string kAPB = "$INAPB,A,A,12.000,L,N,V,V,45.0,T,WP002,45.0,T,45.0,T*35";
const std::string kRMB = "$INRMB,A,9.990,L,WP001,WP002,0000.0000,N,00000.0000,E,999.900,45.0,5.0,V*28";
const std::string kBWR = "$INBWR,081500,0000.0000,N,00000.0000,E,45.0,T,48.1,M,1500.000,N,WP002*03";
const std::string kZDA = "$INZDA,081500,12,03,2026,-04,00*7B";

std::string framed(const std::string& sBody) {
  std::string s = nmea(sBody);
  return s.substr(0, s.size() - 2);
}

class NmeaOutput : public NmeaTask {
 protected:
  static void SetUpTestSuite() {
    // The host's zone must not shift the unit's UTC clock.
    setenv("TZ", "EST5EDT", 1);
    tzset();
  }
  void SetUp() override {
    NmeaTask::SetUp();
    T_NAV_TWR_vResetForTest();
    start(STATE_NORMAL_RUN);
    // The start of work; then the acquisition period, with a fix early on
    // (a silent channel would be given back), and the tick after it: no
    // output yet.
    const size_t nStart = T_NMEA_SIRF_TO_NMEA_SIZE + 3 * kPubx.size() + 3 * kPsrf.size();
    ASSERT_EQ(startWork({nStart})[0].first.size(), nStart);
    for (int i = 0; i < 10; ++i) tick();
    ASSERT_TRUE(m_line.send(kGGA));
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_ILAT, nullptr, nullptr, nullptr) == TRUE; }));
    if (heading()) {
      ASSERT_TRUE(m_line.send(kHDG));
      ASSERT_TRUE(
          SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_IHDC, nullptr, nullptr, nullptr) == TRUE; }));
    }
    for (int i = 10; i < 42; ++i) tick();
  }

  // Whether a heading sensor's HDG sentence (deviation 0.0 E) arrives.
  virtual bool heading() const { return true; }

  // One second of output: two ticks.
  void second() {
    tick();
    tick();
  }

  // The next n output sentences (without their line end), waiting at most
  // 10 s of the unit's time for them.
  LINES next(size_t n) {
    LINES v;
    const U64 u64Limit = L_CLOCK_qwGetTimeInMillis() + 10000;
    while (v.size() < n && L_CLOCK_qwGetTimeInMillis() < u64Limit) {
      const size_t nEnd = m_sPending.find("\r\n");
      if (nEnd == std::string::npos) {
        m_sPending += m_line.receive(1, 100);
        continue;
      }
      std::string s = m_sPending.substr(0, nEnd);
      m_sPending.erase(0, nEnd + 2);
      const size_t nDollar = s.rfind('$');  // a probe's bytes may precede it on the line
      if (nDollar != std::string::npos) s.erase(0, nDollar);
      if (isOutput(s)) v.push_back(s);
    }
    return v;
  }

  // The complete snapshot of the tests.
  void snapshot() {
    setting(DBID_SNOE, TRUE);
    setting(DBID_SNGE, TRUE);
    setting(DBID_SNNE, TRUE);
    liveU32(DBID_IPFI, 1);
    liveS32(DBID_ILAT, 0);
    liveS32(DBID_ILON, 0);
    liveFloat(DBID_IHDG, 90.0);
    liveFloat(DBID_ISPD, dConvertToInternal(10.0, D_SPEED, U_KNOTS));
    liveU32(DBID_IDTM, 1773303300);  // 2026-03-12 08:15:00 UTC
    liveS32(DBID_SLTZ, -300);
    liveU32(DBID_SDST, 1);
    liveFloat(DBID_IDEP, 12.5);
    liveFloat(DBID_SDPO, 0.5);
    liveFloat(DBID_IHDM, 350.0);
    liveFloat(DBID_IMGV, -3.1);
    liveFloat(DBID_IHDC, 346.9);
    liveU32(DBID_ISAN, 8);
    liveFloat(DBID_IHDP, 0.9);
    liveFloat(DBID_IALT, 12.3);
    liveU32(DBID_INIP, 1);
    name(1, "WP001");
    name(2, "WP002");
    liveU32(DBID_IOWP, 1);
    liveU32(DBID_IDWP, 2);
    liveFloat(DBID_ITRK, 45.0);
    liveFloat(DBID_IBRG, 45.0);
    liveFloat(DBID_IXTE, dConvertToInternal(12.0, D_DISTANCE, U_NAUT_MILES));
    liveFloat(DBID_IDTG, dConvertToInternal(1500.0, D_DISTANCE, U_NAUT_MILES));
    liveFloat(DBID_IDCV, dConvertToInternal(5.0, D_SPEED, U_KNOTS));
    H_DATABASE_bUpdateEverythingBoolean(DBID_IACE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, 60);
    H_DATABASE_bUpdateEverythingBoolean(DBID_IPPD, FALSE, P_NORMAL, D_UNKNOWN, nullptr, 60);
  }

  // One second of the whole snapshot: steps 0 and 2 send eight sentences,
  // 1 and 3 five.
  LINES fullSecond() {
    second();
    LINES v = next(4);
    if (v.size() == 4) {
      const LINES rest = next(type(v[3]) == "APB" ? 4 : 1);
      v.insert(v.end(), rest.begin(), rest.end());
    }
    return v;
  }

  // Seconds until the next one is the rotation's first step.
  void toFirstStep() {
    for (int i = 0; i < 8; ++i) {
      const LINES v = fullSecond();
      ASSERT_GE(v.size(), 5u);
      if (v.size() == 8 && type(v[5]) == "GLL") {
        for (int k = 0; k < 3; ++k) ASSERT_GE(fullSecond().size(), 5u);
        return;
      }
    }
    FAIL() << "no rotation step 0";
  }

  // A whole round of four seconds from step 0.
  LINES round(size_t nLines) {
    for (int i = 0; i < 4; ++i) second();
    return next(nLines);
  }

  std::string m_sPending;
};

// The whole snapshot: four seconds give the table's rotation, each
// sentence byte for byte.
TEST_F(NmeaOutput, SnapshotGivesTheRotation) {
  snapshot();
  toFirstStep();
  const std::string sGLL = framed("INGLL,0000.0000,N,00000.0000,E,081500,A");
  const std::string sVTG = framed("INVTG,90.0,T,93.1,M,10.0,N,18.5,K");
  const std::string sMTW = framed("INMTW,,");
  const std::string sRMC = framed("INRMC,081500,A,0000.0000,N,00000.0000,E,10.0,90.0,120326,3.1,W");
  const std::string sGGA = framed("INGGA,081500,0000.0000,N,00000.0000,E,1,08,0.9,12.3,M,,,,");
  LINES expected;
  const LINES steps[4] = {
      {kAPB, kBWR, sGLL, sVTG, sMTW}, {kRMB, sRMC}, {kAPB, kBWR, sGGA, kZDA, sMTW}, {kRMB, sRMC}};
  for (const LINES& step : steps) {
    expected.insert(expected.end(), kCommon.begin(), kCommon.end());
    expected.insert(expected.end(), step.begin(), step.end());
  }
  EXPECT_EQ(round(expected.size()), expected);
}

// Before any HDG sentence the deviation has no side.
class NmeaOutputWithoutSensor : public NmeaOutput {
 protected:
  bool heading() const override { return false; }
};

TEST_F(NmeaOutputWithoutSensor, DeviationSideIsEmpty) {
  snapshot();
  const LINES v = fullSecond();
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[1], framed("INHDG,350.0,0.0,,3.1,W"));
}

// Edge cases, each a round of four seconds from step 0 with one change to
// the snapshot.
TEST_F(NmeaOutput, EdgeCases) {
  snapshot();
  toFirstStep();
  const LINES kEmptyNav = {framed("INAPB,A,V,,,,V,V,,,,,,,"), framed("INBWR,,,,,,,,,,,,"),
                           framed("INRMB,V,,,,,,,,,,,,V")};
  struct Case {
    const char* zWhat;
    void (*change)();
    LINES expected;  // the round's sentences of the kinds listed (all when none)
    std::vector<std::string> kinds;
  };
  const std::string sHdg = framed("INHDG,,0.0,E,,");
  const std::string sHdt = framed("INHDT,,T");
  const std::string sBwr = framed("INBWR,081500,0000.0000,N,00000.0000,E,45.0,T,,M,1500.000,N,WP002");
  const std::string sRmbNoOrigin =
      framed("INRMB,A,9.990,L,,WP002,0000.0000,N,00000.0000,E,999.900,45.0,5.0,V");
  const std::string sApbName = framed("INAPB,A,A,12.000,L,N,V,V,45.0,T,N_1________,45.0,T,45.0,T");
  const std::string sApbNan = framed("INAPB,A,A,12.000,L,N,V,V,45.0,T,WP002,,T,,T");
  const Case cases[] = {
      {"no position: empty variants",
       [] { H_DATABASE_vDeleteEntry(DBID_ILAT); },
       {framed("INDPT,12.0,0.5"),
        framed("INHDG,,,V,,V"),
        framed("INHDT,,T"),
        kEmptyNav[0],
        kEmptyNav[1],
        framed("INGLL,,,,,,V"),
        framed("INVTG,,T,,M,,N,,K"),
        framed("INMTW,,"),
        framed("INDPT,12.0,0.5"),
        framed("INHDG,,,V,,V"),
        framed("INHDT,,T"),
        kEmptyNav[2],
        framed("INRMC,,V,,,,,,,,,"),
        framed("INDPT,12.0,0.5"),
        framed("INHDG,,,V,,V"),
        framed("INHDT,,T"),
        kEmptyNav[0],
        kEmptyNav[1],
        framed("INGGA,,,,,,0,,,,,,,,"),
        framed("INZDA,,,,,,"),
        framed("INMTW,,"),
        framed("INDPT,12.0,0.5"),
        framed("INHDG,,,V,,V"),
        framed("INHDT,,T"),
        kEmptyNav[2],
        framed("INRMC,,V,,,,,,,,,")},
       {}},
      {"GPS sentences off: depth, temperature and the empty navigation",
       [] { setting(DBID_SNGE, FALSE); },
       {framed("INDPT,12.0,0.5"), kEmptyNav[0], kEmptyNav[1], framed("INMTW,,"), framed("INDPT,12.0,0.5"),
        kEmptyNav[2], framed("INDPT,12.0,0.5"), kEmptyNav[0], kEmptyNav[1], framed("INMTW,,"),
        framed("INDPT,12.0,0.5"), kEmptyNav[2]},
       {}},
      {"zone +330 without daylight saving",
       [] {
         liveS32(DBID_SLTZ, 330);
         liveU32(DBID_SDST, 0);
       },
       {framed("INZDA,081500,12,03,2026,05,30")},
       {"ZDA"}},
      {"no origin waypoint", [] { liveU32(DBID_IOWP, 0xFFFF); }, {sRmbNoOrigin, sRmbNoOrigin}, {"RMB"}},
      {"reserved and foreign characters in a name",
       [] { name(2, "N,1*$!\\^~\x01\xE9"); },
       {sApbName, sApbName},
       {"APB"}},
      {"never-written sensor values",
       [] {
         for (FOURCHARID id : {DBID_IHDM, DBID_IHDC, DBID_IMGV, DBID_ISAN, DBID_IHDP, DBID_IALT}) {
           H_DATABASE_vDeleteEntry(id);
         }
       },
       {sHdg, sHdt, sBwr, framed("INVTG,90.0,T,,M,10.0,N,18.5,K"), sHdg, sHdt,
        framed("INRMC,081500,A,0000.0000,N,00000.0000,E,10.0,90.0,120326,,"), sHdg, sHdt, sBwr,
        framed("INGGA,081500,0000.0000,N,00000.0000,E,1,,,,M,,,,"), sHdg, sHdt,
        framed("INRMC,081500,A,0000.0000,N,00000.0000,E,10.0,90.0,120326,,")},
       {"HDG", "HDT", "BWR", "VTG", "GGA", "RMC"}},
      {"a bearing that is not a number",
       [] { liveFloat(DBID_IBRG, std::nan("")); },
       {sApbNan, sApbNan},
       {"APB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    c.change();
    // With a position a round sends 26 sentences.
    LINES v = round(c.kinds.empty() ? c.expected.size() : 26);
    if (!c.kinds.empty()) {
      LINES kept;
      for (const std::string& s : v) {
        if (std::find(c.kinds.begin(), c.kinds.end(), type(s)) != c.kinds.end()) kept.push_back(s);
      }
      v = kept;
    }
    EXPECT_EQ(v, c.expected);
    snapshot();
  }
}

// Output off: nothing is sent while the rotation goes on; the states of
// the point of sale, the PC link and the in-line test send nothing and
// leave the rotation where it is.
TEST_F(NmeaOutput, SilenceAndTheRotation) {
  snapshot();
  toFirstStep();
  setting(DBID_SNOE, FALSE);
  for (int i = 0; i < 3; ++i) second();
  setting(DBID_SNOE, TRUE);
  second();
  // Three silent seconds moved the rotation to step 3.
  LINES v = next(5);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(type(v[0]), "DPT");
  EXPECT_EQ(type(v[3]), "RMB");
  second();  // step 0
  v = next(8);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(type(v[5]), "GLL");
  for (U32 u32State : {STATE_POINT_OF_SALE, STATE_PC_CONNECT, STATE_INLINE_TEST}) {
    SCOPED_TRACE(u32State);
    T_NMEA_vSetSystemState(u32State);
    second();
    T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
  }
  // Step 1 comes next: nothing was sent and the rotation stood still.
  second();
  v = next(5);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(type(v[0]), "DPT");
  EXPECT_EQ(type(v[3]), "RMB");
  second();
  v = next(8);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(type(v[5]), "GGA");
}

TEST(NmeaPosition, DegreesAndMinutes) {
  struct Case {
    double dLat;
    double dLon;
    const char* zText;
  };
  const Case cases[] = {
      {-33.5, 5.25, "3330.0000,S,00515.0000,E,"},
      {0.0, -0.0, "0000.0000,N,00000.0000,E,"},
      {48.999999999, -11.9999999999, "4900.0000,N,01200.0000,W,"},  // minutes rounding to 60 carry
      {89.5, -179.25, "8930.0000,N,17915.0000,W,"},
  };
  for (const Case& c : cases) {
    char ac[26];
    T_NMEA_vFormatPosition(c.dLat, c.dLon, ac);
    EXPECT_STREQ(ac, c.zText) << c.dLat << " " << c.dLon;
  }
}

}  // namespace

}  // namespace test_nmea_output
