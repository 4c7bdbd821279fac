// The one-second navigation update run in the test's thread: the current
// track and its log, the readouts of the leg navigated and their edges, the
// AIS scan and the point-of-sale simulator.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "kernel/l_mutex.h"
#include "kernel/l_timer.h"
#include "nav/navmath.h"
#include "nav/u_nav.h"
#include "nav_fixture.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea_ais.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_nav_update {

SUPPORT_TESTS_START_THREADS();

using namespace navtest;

namespace {

// A spot off the coast at about 34 degrees north.
constexpr S32 kX = -9350309;
constexpr S32 kY = 4030779;

void Update() { T_NAV_vHandleUpdateTimer(); }
U16 Count() { return T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count; }

// The track's points in order, with the depth and gap flag of each.
struct PT {
  POINT pt;
  U16 depth;
  bool gap;
  bool operator==(const PT& o) const {
    return pt.x == o.pt.x && pt.y == o.pt.y && depth == o.depth && gap == o.gap;
  }
};
std::vector<PT> Points(const TRACK* pTrack) {
  std::vector<PT> v;
  U16 it = 0;
  POINT pt{};
  U16 depth = 0;
  for (TRACKPOINT_TYPE t; (t = U_NAV_eScanTrack(pTrack, &it, &pt, &depth)) != TRACKPOINT_INVALID;) {
    v.push_back(PT{pt, depth, t == TRACKPOINT_GAP});
  }
  return v;
}

class NavUpdate : public NavFixture {};

// Every "SNTI" seconds a point, but only once the boat has left the last
// one by more than "SNTD" (threshold in mercator metres, rounded as the
// unit rounds it) and has a fix; at rest nothing is recorded however long.
TEST_F(NavUpdate, TrackPointsByIntervalDistanceAndFix) {
  PutS32(DBID_SNTI, 5);
  Boat(kX, kY);
  for (int i = 0; i < 4; ++i) Update();
  EXPECT_EQ(Count(), 0) << "the interval has not passed";
  Update();
  ASSERT_EQ(Count(), 1) << "the first point";
  for (int i = 0; i < 30; ++i) Update();
  EXPECT_EQ(Count(), 1) << "at rest";

  const S32 s32Threshold = static_cast<S32>(std::lrint(5.0 * U_NAV_u16ScalingMMPerKm(kY)) / 1024);
  Boat(kX, kY + s32Threshold);
  Update();
  EXPECT_EQ(Count(), 1) << "exactly the threshold away";
  // Without a fix the counter goes on and the point waits for the fix.
  Boat(kX, kY + s32Threshold + 1);
  H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 0, P_NORMAL, D_UNKNOWN, nullptr, 4);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(Count(), 1) << "no fix";
  H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 2, P_NORMAL, D_UNKNOWN, nullptr, 4);
  Update();
  EXPECT_EQ(Count(), 2) << "one metre beyond, with the fix back";
  EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.ptLast.y, kY + s32Threshold + 1);
}

// The depth of a point in centimetres: rounded, kept within the field, 0
// without a valid reading.
TEST_F(NavUpdate, TrackPointDepths) {
  struct Case {
    bool bDepth;
    float fDepth;
    U32 u32TimeOut;
    U16 u16Expected;
  };
  const Case cases[] = {
      {true, 12.345f, DB_NEVER_STALE, static_cast<U16>(std::lrint(12.345f * 100.0))},
      {true, 700.0f, DB_NEVER_STALE, 65535},
      {true, 655.35f, DB_NEVER_STALE, 65535},
      {false, 0.0f, 0, 0},
      {true, 3.0f, 1, 0},  // stale by the time it is read
  };
  Boat(kX, kY);
  Update();
  ASSERT_EQ(Count(), 1);
  S32 y = kY;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fDepth);
    H_DATABASE_vDeleteEntry(DBID_IDEP);
    if (c.bDepth) {
      H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, c.fDepth, P_NORMAL, D_DEPTH, nullptr, c.u32TimeOut);
    }
    if (c.u32TimeOut == 1) DB_SUPPORT_vAdvance(2);
    y += 100;
    Boat(kX, y);
    Update();
    const std::vector<PT> v = Points(T_NAV_pGetCurrentTrackPtr());
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back().depth, c.u16Expected);
  }
}

// While another thread holds the store's lock (a chart frame) the point
// due is dropped, not waited for, and the interval starts again.
TEST_F(NavUpdate, TrackPointSkippedWhileTheStoreIsHeld) {
  PutS32(DBID_SNTI, 3);
  Boat(kX, kY);
  for (int i = 0; i < 3; ++i) Update();
  ASSERT_EQ(Count(), 1);
  Boat(kX, kY + 500);
  std::atomic<bool> bHeld{false}, bRelease{false};
  std::thread chart([&] {
    L_MUTEX_LockWait(RES_NAV_DATA);
    bHeld = true;
    while (!bRelease) std::this_thread::yield();
    L_MUTEX_Unlock(RES_NAV_DATA);
  });
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return bHeld.load(); }, 5000));
  for (int i = 0; i < 3; ++i) Update();
  bRelease = true;
  chart.join();
  EXPECT_EQ(Count(), 1) << "skipped";
  Update();
  Update();
  EXPECT_EQ(Count(), 1) << "the interval started again";
  Update();
  EXPECT_EQ(Count(), 2);
}

// In the normal running state every entry an append makes reaches the log:
// the first point begins a segment, a jump beyond a step's reach is split,
// and the log read back gives the track in memory. With recording off
// nothing is appended and nothing is logged.
TEST_F(NavUpdate, LogReadBackEqualsTheTrack) {
  // What an earlier run left: the task reloads it before its first update.
  TRACK* pCurrent = T_NAV_pGetCurrentTrackPtr();
  T_NAV_vRecordTrackPoint(pCurrent, POINT{kX - 500, kY - 500}, 0, FALSE, TRUE);
  T_NAV_vRecordTrackPoint(pCurrent, POINT{kX - 400, kY - 450}, 321, FALSE, TRUE);
  const POINT aPath[] = {{kX, kY},
                         {kX + 40, kY + 30},
                         {kX + 40000, kY - 50000},
                         {kX + 40010, kY - 50000},
                         {kX - 70000, kY + 1},
                         {kX - 69990, kY + 5}};
  for (const POINT& p : aPath) {
    Boat(p.x, p.y);
    Update();
  }
  const TRACK* pTrack = T_NAV_pGetCurrentTrackPtr();
  const std::vector<PT> mem = Points(pTrack);
  ASSERT_GT(mem.size(), std::size(aPath)) << "the long jumps are split";
  EXPECT_EQ(mem.back().pt.x, aPath[std::size(aPath) - 1].x);
  EXPECT_EQ(mem.back().pt.y, aPath[std::size(aPath) - 1].y);
  ASSERT_GE(mem.size(), 3u);
  EXPECT_FALSE(mem[1].gap);
  EXPECT_TRUE(mem[2].gap) << "the first point of this run starts a segment";
  auto pCopy = std::make_unique<TRACK>();
  T_NAV_NVRAM_vScanCurrentTrack(pCopy.get());
  EXPECT_EQ(Points(pCopy.get()), mem);
  EXPECT_EQ(pCopy->sHeader.u16Count, pTrack->sHeader.u16Count);
  EXPECT_EQ(pCopy->sHeader.ptLast.x, pTrack->sHeader.ptLast.x);
  EXPECT_EQ(pCopy->sHeader.ptLowerLeft.y, pTrack->sHeader.ptLowerLeft.y);

  // Recording off: the log stays as it is.
  struct stat before {};
  ASSERT_EQ(stat(m_root.file(T_NAV_NVRAM_TRACK2).c_str(), &before), 0);
  const U16 u16Entries = pTrack->sHeader.u16Count;
  T_NAV_vSetTrackEnableForTest(FALSE);
  for (int i = 0; i < 5; ++i) {
    Boat(kX + 1000 * i, kY);
    Update();
  }
  struct stat after {};
  ASSERT_EQ(stat(m_root.file(T_NAV_NVRAM_TRACK2).c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(pTrack->sHeader.u16Count, u16Entries);
}

// Outside the normal running state the track grows but nothing is logged.
TEST_F(NavUpdate, NoLogOutsideTheNormalRunningState) {
  PutU32(DBID_CCST, STATE_SIMULATION);
  for (int i = 0; i < 3; ++i) {
    Boat(kX + 100 * i, kY);
    Update();
  }
  EXPECT_EQ(Count(), 3);
  struct stat st {};
  EXPECT_NE(stat(m_root.file(T_NAV_NVRAM_TRACK2).c_str(), &st), 0);
}

// Less than ten minutes of recording left: the warning layer and its EXIT
// key come at that recording and go ten recordings later; it comes back
// only after the track has had room again.
TEST_F(NavUpdate, TrackMemoryWarning) {
  TRACK* pTrack = T_NAV_pGetCurrentTrackPtr();
  for (S32 i = 0; i < 21799; ++i) U_NAV_vAddTrackPoint(pTrack, POINT{kX + (i % 2), kY + i}, 0, FALSE);
  ASSERT_EQ(pTrack->sHeader.u16Count, 21799);
  Boat(kX, kY + 21799);  // the last point: nothing is added at rest
  auto layers = [] {
    // Registrations (+1) and removals (-1) of layer 268 since the last look.
    int n = 0;
    while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER &&
          reinterpret_cast<const MSG_REGISTER_LAYER*>(p)->layer == INFO_TRACKING_MEMORY_WARNING_LAYER) {
        ++n;
      }
      if (g->Cmd == CMD_ID_UNREGISTER_LAYER &&
          reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer == INFO_TRACKING_MEMORY_WARNING_LAYER) {
        --n;
      }
      H_MEMORY_vDumpMail(p);
    }
    return n;
  };
  PutS32(DBID_SNTI, 60);  // 60 x 37 points left: room for more than 10 minutes
  for (int i = 0; i < 60; ++i) Update();
  EXPECT_EQ(layers(), 0);
  PutS32(DBID_SNTI, 1);  // 37 s left
  Update();
  EXPECT_EQ(layers(), 1) << "shown at that recording";
  for (int i = 0; i < 9; ++i) Update();
  EXPECT_EQ(layers(), 0) << "still shown";
  Update();
  EXPECT_EQ(layers(), -1) << "taken down ten recordings later";
  for (int i = 0; i < 20; ++i) Update();
  EXPECT_EQ(layers(), 0) << "not shown again while the track stays full";
  PutS32(DBID_SNTI, 60);
  for (int i = 0; i < 60; ++i) Update();
  PutS32(DBID_SNTI, 1);
  Update();
  EXPECT_EQ(layers(), 1) << "room again, then full again";
}

// --- the readouts ----------------------------------------------------------------------

constexpr double kK = 0.017453292519943295;

double Bearing(POINT a, POINT b) {
  DOUBLE d = 0.0;
  nv_RouteAngle(&a, &b, &d);
  return d;
}

class NavReadouts : public NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    PutU32(DBID_IDTM, 1000000);
    Boat(kX, kY);
    Motion(0.0f, 5.0f);
  }
  // A go-to from the boat to a waypoint north of it.
  U16 GoNorth(S32 s32Metres) {
    const U16 w = Waypoint(kX, kY + s32Metres, "NORTH");
    EXPECT_TRUE(T_NAV_bWaypointToCurrentRoute(w));
    EXPECT_EQ(u32(DBID_INIP), 1u);
    return w;
  }
  static std::vector<ALARM_REQ> Sets(ALARM_PRIORITY e) {
    std::vector<ALARM_REQ> v;
    for (const ALARM_REQ& r : AlarmMail()) {
      if (r.cmd == CMD_ID_SET_ALARM && r.priority == e) v.push_back(r);
    }
    return v;
  }
};

// Bearing, distance and cross-track error of the leg, the closing speed and
// the times, as the readouts publish them.
TEST_F(NavReadouts, LegReadouts) {
  const U16 w = GoNorth(20000);
  const POINT B{kX, kY}, W{kX, kY + 20000};
  Update();
  const double dDtg = T_NAV_fDistanceBetweenPoints(&B, &W);
  EXPECT_EQ(f32(DBID_IDTG), static_cast<float>(dDtg));
  EXPECT_EQ(f32(DBID_IBRG), static_cast<float>(Bearing(B, W)));
  EXPECT_NEAR(f32(DBID_IXTE), 0.0f, 0.01f);
  EXPECT_NEAR(f32(DBID_IDCV), 5.0f, 1e-4f);
  EXPECT_EQ(s32(DBID_ITTG), std::lrint(dDtg / f32(DBID_IDCV)));
  EXPECT_EQ(s32(DBID_ITTF), s32(DBID_ITTG)) << "one leg: to the end is to the waypoint";
  EXPECT_EQ(f32(DBID_IDTF), f32(DBID_IDTG));
  EXPECT_EQ(u32(DBID_IETA), 1000000u + u32(DBID_ITTG));
  EXPECT_EQ(u32(DBID_IACE), FALSE);
  EXPECT_EQ(u32(DBID_IPPD), FALSE);
  EXPECT_NEAR(f32(DBID_IVMG), 5.0f, 1e-4f);
  EXPECT_EQ(u32(DBID_IDWP), w);
  EXPECT_FALSE(exists(DBID_IDST)) << "the first navigating update only starts the count";

  // 300 m on, 150 m east of the leg: the distance travelled, the error to
  // starboard, the off-course alarm (100 m) with its two bursts.
  const S32 s32East = static_cast<S32>(150.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0);
  const S32 s32North = static_cast<S32>(300.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0);
  AlarmMail();
  Boat(kX + s32East, kY + s32North);
  PutU32(DBID_IDTM, 1000060);
  Update();
  const POINT B2{kX + s32East, kY + s32North};
  EXPECT_NEAR(f32(DBID_IDST), T_NAV_fDistanceBetweenPoints(&B, &B2), 0.01);
  EXPECT_NEAR(f32(DBID_IXTE), 150.0f, 1.0f) << "to starboard of the leg";
  EXPECT_EQ(s32(DBID_IETM), 60);
  EXPECT_NEAR(f32(DBID_ISMG), 300.0 / 60.0, 0.05);
  const std::vector<ALARM_REQ> off = Sets(NAV_OFF_COURSE_ALARM);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].text, "Off Course Alarm");
  EXPECT_EQ(off[0].pInitial, &OffCourseTone);
  EXPECT_EQ(off[0].pReminder, &OffCourseReminderTone);
  EXPECT_EQ(OffCourseTone.tone[0].ticksToneDuration, 150u);
  EXPECT_EQ(OffCourseTone.tone[0].ticksSpaceDuration, 50u);
  EXPECT_EQ(OffCourseTone.tone[1].ticksToneDuration, 400u);

  // With the limit at 0 the alarm is off whatever the error.
  PutFloat(DBID_SNAO, 0.0f);
  Update();
  bool bCleared = false;
  for (const ALARM_REQ& r : AlarmMail())
    bCleared = bCleared || (r.cmd == CMD_ID_CLEAR_ALARM && r.priority == NAV_OFF_COURSE_ALARM);
  EXPECT_TRUE(bCleared);
}

// The time to go at the edges of its range: rounded below 99:58:59.5,
// -1 from there on, for a quotient beyond the integers and when the boat
// is not closing; the arrival times follow.
TEST_F(NavReadouts, TimeToGoEdges) {
  GoNorth(20000);
  const POINT B{kX, kY}, W{kX, kY + 20000};
  const double dDtg = T_NAV_fDistanceBetweenPoints(&B, &W);
  const float fHeading = static_cast<float>(Bearing(B, W));
  struct Case {
    double dSeconds;  // the quotient aimed at (0: away from the waypoint)
    S32 s32Expected;
  };
  const Case cases[] = {{359939.0, 359939}, {359939.4, 359939}, {359939.6, -1}, {359940.0, -1},
                        {1e35, -1},         {0.0, -1},          {100.4, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dSeconds);
    if (c.dSeconds == 0.0) {
      Motion(fHeading + 180.0f, 5.0f);
    } else {
      Motion(fHeading, static_cast<float>(dDtg / c.dSeconds));
    }
    Update();
    EXPECT_EQ(s32(DBID_ITTG), c.s32Expected);
    EXPECT_EQ(s32(DBID_ITTF), c.s32Expected);
    EXPECT_EQ(u32(DBID_IETA), c.s32Expected == -1 ? 0xFFFFFFFFu : 1000000u + U32(c.s32Expected));
    EXPECT_EQ(u32(DBID_IETF), u32(DBID_IETA));
  }
}

// Continuous navigation keeps the last leg: passing its waypoint latches
// "CCNC" and raises no arrival; once the waypoint lies farther behind than
// the off-course limit, the off-course alarm comes.
TEST_F(NavReadouts, ContinuousNavigationOnTheLastLeg) {
  PutU32(DBID_SNCM, TRUE);
  GoNorth(1000);
  Update();
  EXPECT_EQ(u32(DBID_CCNC), FALSE);
  EXPECT_FALSE(exists(DBID_IACE));
  AlarmMail();
  const S32 s32Past = 1000 + static_cast<S32>(60.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0);
  Boat(kX, kY + s32Past);
  Update();
  EXPECT_EQ(u32(DBID_CCNC), TRUE);
  EXPECT_FALSE(exists(DBID_IACE));
  EXPECT_FALSE(exists(DBID_IPPD));
  EXPECT_TRUE(Sets(NAV_PAST_WAYPOINT_ALARM).empty());
  EXPECT_TRUE(Sets(NAV_ARRIVAL_ALARM).empty());
  EXPECT_TRUE(Sets(NAV_OFF_COURSE_ALARM).empty()) << "60 m behind";
  Boat(kX, kY + 1000 + static_cast<S32>(120.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0));
  Update();
  EXPECT_EQ(u32(DBID_CCNC), TRUE) << "stays latched";
  EXPECT_EQ(Sets(NAV_OFF_COURSE_ALARM).size(), 1u) << "120 m behind";
}

// On the course line but short of the leg's origin, farther than the limit
// from it: off course; nearer: not.
TEST_F(NavReadouts, ShortOfTheLegsOrigin) {
  GoNorth(5000);
  AlarmMail();
  Boat(kX, kY - static_cast<S32>(80.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0));
  Update();
  EXPECT_TRUE(Sets(NAV_OFF_COURSE_ALARM).empty());
  Boat(kX, kY - static_cast<S32>(130.0 * U_NAV_u16ScalingMMPerKm(kY) / 1024.0));
  Update();
  EXPECT_EQ(Sets(NAV_OFF_COURSE_ALARM).size(), 1u);
}

// Not navigating: no readouts; without a position nothing at all runs.
TEST_F(NavReadouts, NothingWithoutANavigationOrAPosition) {
  Update();
  EXPECT_FALSE(exists(DBID_IBRG));
  EXPECT_FALSE(exists(DBID_IDTG));
  GoNorth(20000);
  H_DATABASE_vDeleteEntry(DBID_ILAT);
  const U32 u32Before = T_NAV_sGetActions().u32UpdateTimer;
  Update();
  EXPECT_EQ(T_NAV_sGetActions().u32UpdateTimer, u32Before + 1);
  EXPECT_FALSE(exists(DBID_IBRG));
}

// --- AIS ------------------------------------------------------------------------------------

// A target aged out at index 0 of three: the scan looks at the new index 0
// and reaches both others, whose alarms go up with their own texts.
TEST_F(NavReadouts, AisScanAfterATargetAgedOut) {
  PutU32(DBID_SAIS, TRUE);
  PutFloat(DBID_SCPA, 1.0f);
  PutU32(DBID_STCP, 600);
  PutU32(DBID_IDTM, 5000);
  tag_position own{};
  const POINT B{kX, kY};
  nv_MeterToDegr(&B, &own);
  {
    L_MUTEX_Guard guard(RES_AIS_DATA);
    T_NMEA_vAisInitPool();
    for (auto [mmsi, t] :
         {std::pair{111111111UL, 1000UL}, std::pair{222222222UL, 4900UL}, std::pair{333333333UL, 4950UL}}) {
      aisTargetINFO info{};
      info.MMSI = mmsi;
      info.validTarget = TRUE;
      info.Latitude = own.lat + 0.003;
      info.Longitude = own.lon;
      ais_InsertTarget(T_NMEA_pAisPool(), &info, t);
    }
  }
  Update();
  L_MUTEX_Guard guard(RES_AIS_DATA);
  ASSERT_EQ(T_NMEA_u32GetAisNumOfTargets(), 2u);
  EXPECT_TRUE(T_NMEA_pAisPool()->TargetStruct[0].bAisAlarmActive);
  EXPECT_TRUE(T_NMEA_pAisPool()->TargetStruct[1].bAisAlarmActive);
  const std::vector<ALARM_REQ> ais = Sets(AIS_CPA_ALARM);
  ASSERT_EQ(ais.size(), 2u);
  EXPECT_EQ(ais[0].text, "AIS Alarm for <222222222>");
  EXPECT_EQ(ais[1].text, "AIS Alarm for <333333333>");
}

// --- the simulator -------------------------------------------------------------------------

// The start publishes the simulated receiver; the first step from rest
// moves nothing, turns nothing and speeds the boat up; the clock advances.
TEST_F(NavUpdate, SimulatorStartAndFirstStep) {
  PutU32(DBID_CCST, STATE_POINT_OF_SALE);
  T_NAV_vStartSimulator();
  tag_position start{34.325, -83.95833333333333};
  POINT ptStart{};
  nv_DegrToMeter(&start, &ptStart);
  EXPECT_EQ(s32(DBID_ILAT), ptStart.y);
  EXPECT_EQ(s32(DBID_ILON), ptStart.x);
  EXPECT_EQ(s32(DBID_ICLT), ptStart.y);
  EXPECT_EQ(u32(DBID_IPFI), 2u);
  EXPECT_EQ(u32(DBID_ISA8), 0x2B0A02u);
  EXPECT_EQ(u32(DBID_IDTM), 1213461000u);
  EXPECT_EQ(f32(DBID_ISOG), 0.0f);
  Update();
  EXPECT_EQ(s32(DBID_ILAT), ptStart.y);
  EXPECT_EQ(s32(DBID_ILON), ptStart.x);
  EXPECT_EQ(f32(DBID_IHDG), 90.0f);
  EXPECT_GT(f32(DBID_ISOG), 0.0f);
  EXPECT_LE(f32(DBID_ISOG), 2.5f);
  EXPECT_EQ(u32(DBID_IDTM), 1213461001u);
}

// The simulator timed by the test's own clock, a second a step.
struct SimulatorClock {
  static TICKS s_now;
  static TICKS Now() { return s_now; }
  SimulatorClock() {
    s_now = 0;
    T_NAV_vSetSimulatorClockForTest(&Now);
  }
  ~SimulatorClock() {
    T_NAV_vSetSimulatorClockForTest(nullptr);
    T_NAV_vSetIceModeForTest(FALSE);
  }
  static void Step(TICKS ms = 1000) {
    s_now += ms;
    Update();
  }
};
TICKS SimulatorClock::s_now = 0;

// Ground metres between two mercator points on the sphere of 6378388 m.
double GroundMetres(POINT a, POINT b) {
  const double lat = 2.0 * std::atan(std::exp((a.y + b.y) / 2.0 / 6378388.0)) - M_PI / 2.0;
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y) * std::cos(lat);
}

POINT SimulatedBoat() { return POINT{s32(DBID_ILON), s32(DBID_ILAT)}; }

// The boat model step by step: a second at 0.1 m/s moves it that far on
// its heading, the rudder hard over towards the aim point; a long first
// step sets the speed straight to the limit.
TEST_F(NavUpdate, SimulatorStepsByTheElapsedTime) {
  PutU32(DBID_CCST, STATE_POINT_OF_SALE);
  SimulatorClock clock;
  T_NAV_vStartSimulator();
  const POINT start = SimulatedBoat();
  SimulatorClock::Step();
  EXPECT_EQ(SimulatedBoat().x, start.x) << "no speed yet";
  EXPECT_FLOAT_EQ(f32(DBID_ISOG), 0.1f);
  SimulatorClock::Step();
  const double dStep = 0.1 / 1024.0 * U_NAV_u16ScalingMMPerKm(start.y);
  EXPECT_EQ(SimulatedBoat().x, static_cast<S32>(std::lrint(start.x + dStep)));
  EXPECT_EQ(SimulatedBoat().y, start.y);
  // The first aim point lies south-east: 0.1 m/s x 0.2 x a rudder of 20.
  EXPECT_NEAR(f32(DBID_IHDG), 90.4, 1e-4);
  EXPECT_FLOAT_EQ(f32(DBID_ISOG), 0.2f);

  T_NAV_vStartSimulator();
  SimulatorClock::Step(100000);
  EXPECT_FLOAT_EQ(f32(DBID_ISOG), 2.5f) << "a long step reaches the limit at once";
}

// Sailed a second at a time, the boat steers to each aim point of its
// course in turn and starts the course again after the last.
TEST_F(NavUpdate, SimulatorSailsItsCourseAndStartsAgain) {
  // The course's aim points, relative to the start (mercator metres).
  constexpr POINT kAim[29] = {{381, -172},  {573, -212},  {1221, -504}, {1933, -788}, {2093, -780},
                              {2277, -548}, {2285, -364}, {2485, -664}, {2515, -634}, {2315, -334},
                              {2345, -304}, {2545, -604}, {2575, -574}, {2375, -274}, {2405, -244},
                              {2605, -544}, {2635, -514}, {2435, -214}, {2465, -184}, {2665, -484},
                              {2430, -851}, {2322, -851}, {1986, -679}, {1134, -303}, {646, 25},
                              {426, 26},    {162, 249},   {42, 209},    {-174, 113}};
  PutU32(DBID_CCST, STATE_POINT_OF_SALE);
  SimulatorClock clock;
  T_NAV_vStartSimulator();
  const POINT start = SimulatedBoat();
  size_t nReached = 0;  // aim points passed within 20 m, in course order
  constexpr size_t kWanted = 29 + 2;
  int nSteps = 0;
  for (; nSteps < 20000 && nReached < kWanted; ++nSteps) {
    SimulatorClock::Step();
    const POINT& aim = kAim[nReached % 29];
    if (GroundMetres(SimulatedBoat(), POINT{start.x + aim.x, start.y + aim.y}) < 20.0) ++nReached;
    const float fSpeed = f32(DBID_ISOG);
    const float fHeading = f32(DBID_IHDG);
    ASSERT_TRUE(fSpeed >= 0.0f && fSpeed <= 5.0f) << fSpeed;
    ASSERT_TRUE(fHeading >= 0.0f && fHeading < 360.0f) << fHeading;
  }
  EXPECT_EQ(nReached, kWanted) << "after " << nSteps << " s";
}

// In ice-fishing mode the simulated boat stays where it is, and a moving
// one stops.
TEST_F(NavUpdate, SimulatorInIceModeStaysPut) {
  PutU32(DBID_CCST, STATE_POINT_OF_SALE);
  SimulatorClock clock;
  T_NAV_vSetIceModeForTest(TRUE);
  T_NAV_vStartSimulator();
  const POINT start = SimulatedBoat();
  for (int i = 0; i < 5; ++i) SimulatorClock::Step();
  EXPECT_EQ(SimulatedBoat().x, start.x);
  EXPECT_EQ(SimulatedBoat().y, start.y);
  EXPECT_EQ(f32(DBID_ISOG), 0.0f);

  T_NAV_vSetIceModeForTest(FALSE);
  for (int i = 0; i < 30; ++i) SimulatorClock::Step();
  ASSERT_GT(f32(DBID_ISOG), 1.0f);
  T_NAV_vSetIceModeForTest(TRUE);
  SimulatorClock::Step();
  EXPECT_EQ(f32(DBID_ISOG), 0.0f);
  const POINT stopped = SimulatedBoat();
  for (int i = 0; i < 5; ++i) SimulatorClock::Step();
  EXPECT_EQ(SimulatedBoat().x, stopped.x);
  EXPECT_EQ(SimulatedBoat().y, stopped.y);
}

}  // namespace

}  // namespace test_nav_update
