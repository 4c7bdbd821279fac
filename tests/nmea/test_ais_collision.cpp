// The NMEA task's AIS pool seen from the navigation task: time-out, closest
// approach against the own boat, the collision-alarm test and the
// ship-type texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ais_encoder.h"
#include "ais_support.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "lang/language.h"
#include "nmea/t_nmea_ais.h"
#include "support/db_support.h"

namespace test_ais_collision {

namespace {

// The own boat: position (mercator metres), heading and speed in knots,
// each valid for 4 s as the NMEA task writes them.
void SetOwn(S32 y, S32 x, float fHeading, double dKnots) {
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, y, P_NORMAL, D_POSITION_LAT, nullptr, 4);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, x, P_NORMAL, D_POSITION_LON, nullptr, 4);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("IHDG"), fHeading, P_NORMAL, D_HEADING, nullptr, 4);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("ISOG"),
                                    static_cast<float>(dConvertToInternal(dKnots, D_SPEED, U_KNOTS)),
                                    P_NORMAL, D_SPEED, nullptr, 4);
}

void SetLimits(float fCpaNm, U32 u32TcpaSeconds) {
  H_DATABASE_bUpdateEverythingFloat(DBID_SCPA, fCpaNm, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_STCP, u32TcpaSeconds, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// A class A target on the equator at lonDeg east with course and speed.
void AddTarget(ULONG mmsi, double lonDeg, int cogTenths, int sogTenths, unsigned long nTime = 1000) {
  aistest::Msg123 m;
  m.mmsi = mmsi, m.status = 0, m.rot = 128, m.sog = sogTenths, m.lon = std::lround(lonDeg * 600000),
  m.lat = 0;
  m.cog = cogTenths, m.heading = 511, m.second = 1;
  ASSERT_EQ(AIS_OK, aistest::DecodeAll(*T_NMEA_pAisPool(), aistest::Vdm(m), nTime));
}

const aisTargetINFO& Target(UINT i) { return T_NMEA_pAisPool()->TargetStruct[i].aisInfo; }

void Recompute() {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  T_NMEA_vAisCalculateCollisionValue();
}

BOOLEAN HasAlarm(UINT i) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  return T_NMEA_bAisHasAlarm(&T_NMEA_pAisPool()->TargetStruct[i]);
}

class AisCollision : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_NMEA_vAisInitPool();
  }
};

// Own boat at 0/0 heading east at 10 kn; a target 0.05 degrees (3 nm) east.
TEST_F(AisCollision, ClosestApproach) {
  struct Row {
    const char* what;
    double ownKnots;
    int cog, sog;  // the target's, in tenths
    double tcpa, cpa;
  };
  const Row rows[] = {
      // 3 nm closing at 20 kn is 9 min; the integer steps make it 9.05.
      {"head-on", 10, 2700, 100, 9.0504, 0.0043},
      {"own boat at 0.25 kn", 0.25, 2700, 100, 0, 3.0},
      {"parallel at the same speed", 10, 900, 100, 0, 3.0},
      {"moving away", 10, 900, 200, 0, 3.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    T_NMEA_vAisInitPool();
    AddTarget(7, 0.05, r.cog, r.sog);
    SetOwn(0, 0, 90.0f, r.ownKnots);
    Recompute();
    EXPECT_NEAR(r.tcpa, Target(0).TCPA, 0.0001);
    EXPECT_NEAR(r.cpa, Target(0).CPA, 0.001);
  }
  EXPECT_LT(Target(0).CPA, 3.01);  // nautical miles, not scaled to statute
}

TEST_F(AisCollision, MissingOwnDataChangesNothing) {
  Recompute();  // an empty pool
  EXPECT_EQ(0u, T_NMEA_u32GetAisNumOfTargets());
  ais_DeviceInfo* p = nullptr;
  EXPECT_FALSE(T_NMEA_bScanAisPoints(0, &p));
  EXPECT_EQ(-1, T_NMEA_s32GetAisIndex(7));
  AddTarget(7, 0.05, 2700, 100);
  T_NMEA_pAisPool()->TargetStruct[0].aisInfo.CPA = 42;
  T_NMEA_pAisPool()->TargetStruct[0].aisInfo.TCPA = 43;
  Recompute();  // no own data at all
  EXPECT_EQ(42, Target(0).CPA);
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 0, P_NORMAL, D_POSITION_LAT, nullptr, 4);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, 0, P_NORMAL, D_POSITION_LON, nullptr, 4);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("IHDG"), 90, P_NORMAL, D_HEADING, nullptr, 4);
  Recompute();  // no speed
  EXPECT_EQ(42, Target(0).CPA);
  EXPECT_EQ(43, Target(0).TCPA);
  EXPECT_EQ(0, T_NMEA_s32GetAisIndex(7));
}

// A speed over ground no boat can have (a broken receiver's field read as
// it stands) is no speed: the targets keep their values, as without a speed
// at all.
TEST_F(AisCollision, ImpossibleOwnSpeedIsNoSpeed) {
  const double aKnots[] = {2.28888888888888888e20, -2.28888888888888888e20, 301, HUGE_VAL, NAN};
  for (double dKnots : aKnots) {
    SCOPED_TRACE(dKnots);
    T_NMEA_vAisInitPool();
    AddTarget(7, 0.05, 2700, 100);
    T_NMEA_pAisPool()->TargetStruct[0].aisInfo.CPA = 42;
    T_NMEA_pAisPool()->TargetStruct[0].aisInfo.TCPA = 43;
    SetOwn(0, 0, 90.0f, dKnots);
    Recompute();
    EXPECT_EQ(42, Target(0).CPA);
    EXPECT_EQ(43, Target(0).TCPA);
  }
  // A fast boat is still one.
  T_NMEA_vAisInitPool();
  AddTarget(7, 0.05, 2700, 100);
  SetOwn(0, 0, 90.0f, 299);
  Recompute();
  EXPECT_GT(Target(0).TCPA, 0);
  EXPECT_LT(Target(0).TCPA, 1);
}

// The heading sensor's heading replaces the course over ground.
TEST_F(AisCollision, HeadingSensorWins) {
  AddTarget(7, 0.05, 2700, 100);
  SetOwn(0, 0, 270.0f, 10);  // going away from the target
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("IHDC"), 90, P_NORMAL, D_HEADING, nullptr, 4);
  Recompute();
  EXPECT_NEAR(9.0504, Target(0).TCPA, 0.0001);
}

TEST_F(AisCollision, AlarmTest) {
  struct Row {
    const char* what;
    double lonDeg;
    U32 stcp;
    double cpa, tcpa;  // as the pass left them, or stale values (< 0: recompute)
    BOOLEAN alarm;
  };
  const Row rows[] = {
      {"closest approach within 10 min", 0.05, 600, -1, -1, TRUE},
      {"0.35 nm after 8 min", 0.05, 480, -1, -1, TRUE},
      {"1.35 nm after 5 min", 0.05, 300, -1, -1, FALSE},
      {"inside the limit now, stale values", 0.005, 300, 5.0, 0, TRUE},
      {"closest approach past", 0.05, 600, 0.1, 0, FALSE},
      {"closest approach beyond the limit", 0.05, 600, 0.6, 3.5, FALSE},
      {"3.5 min against 5 min", 0.05, 300, 0.2, 3.5, TRUE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    T_NMEA_vAisInitPool();
    AddTarget(7, r.lonDeg, 2700, 100);
    SetOwn(0, 0, 90.0f, 10);
    SetLimits(0.5f, r.stcp);
    Recompute();
    if (r.cpa >= 0) {
      T_NMEA_pAisPool()->TargetStruct[0].aisInfo.CPA = r.cpa;
      T_NMEA_pAisPool()->TargetStruct[0].aisInfo.TCPA = r.tcpa;
    }
    EXPECT_EQ(r.alarm, HasAlarm(0));
  }
  // Without a valid own position there is no alarm, however close.
  DB_SUPPORT_vAdvance(5);
  EXPECT_FALSE(HasAlarm(0));
}

// The navigation task's walk: RES_NAV_EDIT, then RES_AIS_DATA; a target
// that times out is removed and the same index looked at again.
TEST_F(AisCollision, TimeOut) {
  struct Row {
    const char* what;
    unsigned long received;
    bool stays;
  };
  const Row rows[] = {
      {"heard 959 s ago", 10000 - 959, true},
      {"heard 960 s ago", 10000 - 960, false},
      {"heard after IDTM", 10001, false},
      {"heard just now", 10000, true},
  };
  for (UINT i = 0; i < 4; ++i) {
    AddTarget(100 + i, 0.01 * (i + 1), 0, 0, rows[i].received);
  }
  T_NMEA_pAisPool()->TargetStruct[3].bAisAlarmActive = TRUE;
  {
    L_MUTEX_Guard edit(RES_NAV_EDIT);
    L_MUTEX_Guard ais(RES_AIS_DATA);
    ais_DeviceInfo* p = nullptr;
    EXPECT_FALSE(T_NMEA_bAisCheckTimeout(&T_NMEA_pAisPool()->TargetStruct[1], 1));  // no "IDTM" yet
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("IDTM"), 10000, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p);) {
      if (!T_NMEA_bAisCheckTimeout(p, static_cast<UINT>(i))) {
        ++i;
      }
    }
  }
  ASSERT_EQ(2u, T_NMEA_u32GetAisNumOfTargets());
  EXPECT_EQ(100u, Target(0).MMSI);
  EXPECT_EQ(103u, Target(1).MMSI);
  EXPECT_EQ(10000, T_NMEA_pAisPool()->TargetStruct[1].ReceiveLastTime);
  EXPECT_TRUE(T_NMEA_pAisPool()->TargetStruct[1].bAisAlarmActive);
  EXPECT_FALSE(Target(2).validTarget);
}

TEST(AisShipTypes, Texts) {
  struct Row {
    ULONG type;
    const char* text;
  };
  const Row rows[] = {{19, " "},
                      {20, "Wing in ground"},
                      {30, "Fishing"},
                      {35, "Millitary"},
                      {37, "Passenger"},
                      {51, " "},
                      {52, "Tugs"},
                      {65, "Passenger"},
                      {59, "RR resolution N18"},
                      {99, "Unknown"},
                      {100, " "},
                      {0, " "}};
  for (const Row& r : rows) {
    char az[64] = {};
    T_NMEA_vGetShipTypeStr(r.type, 0, az);
    EXPECT_STREQ(r.text, az) << r.type;
  }
  // A wide language: " " as one UTF-16 unit.
  char az[8] = {1, 1, 1, 1, 1, 1};
  T_NMEA_vGetShipTypeStr(51, LANGUAGE_JAPANESE, az);
  EXPECT_EQ(0, std::memcmp(az, "\0 \0\0", 4));
}

}  // namespace

}  // namespace test_ais_collision
