// The whole unit travelling a saved route in the normal running state, its
// GPS a pseudo-terminal on channel 2 that sends one fix after each
// one-second update: the readouts against the test's own rhumb lines on the
// International ellipsoid, the arrival alarm and the move to the next leg,
// the off-course alarm with its tones, its clearing and its dismissal, the
// question at the route's end answered No with EXIT; and a second start on
// the same root rebuilding the current track from its log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "gps_fix.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "platform/hs_framebuffer.h"
#include "support/buzzer_record.h"
#include "support/keys.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_nav_travel_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
void check(bool bOk, const std::string& sWhat) {
  if (!bOk) {
    const T_ALARM_STATE a = T_ALARM_State();
    const T_NAV_ALARM_STATE n = T_NAV_ALARM_sState();
    float fXte = 0, fLimit = 0;
    H_DATABASE_bFetchFloat(DBID_IXTE, &fXte, nullptr, nullptr);
    H_DATABASE_bFetchFloat(DBID_SNAO, &fLimit, nullptr, nullptr);
    std::printf("alarms: shown %d, active %u; off course %d cleared %d, XTE %.1f limit %.1f\n",
                static_cast<int>(a.eShown), a.u32ActiveAlarms, n.bOffCourseActive, n.bOffCourseCleared, fXte,
                fLimit);
  }
  SUPPORT_vUnitCheck(bOk, sWhat.c_str());
}

// --- the test's own rhumb lines on the International ellipsoid ----------------------------

constexpr double kA = 6378388.0;
constexpr double kF = 1.0 / 297.0;
constexpr double kE2 = kF * (2.0 - kF);
constexpr double kRad = M_PI / 180.0;

struct GEO {
  double lat, lon;  // degrees
};

double Isometric(double phi) {
  const double e = std::sqrt(kE2), s = std::sin(phi);
  return std::log(std::tan(M_PI / 4 + phi / 2)) - e / 2 * std::log((1 + e * s) / (1 - e * s));
}

// Meridian arc between two latitudes (radians), by Simpson's rule.
double MeridianArc(double phi1, double phi2) {
  constexpr int n = 200;
  const double h = (phi2 - phi1) / n;
  auto g = [](double p) { return std::pow(1 - kE2 * std::sin(p) * std::sin(p), -1.5); };
  double s = g(phi1) + g(phi2);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * g(phi1 + i * h);
  return kA * (1 - kE2) * s * h / 3;
}

struct RHUMB {
  double bearing;  // degrees [0, 360)
  double metres;
};
RHUMB Rhumb(GEO a, GEO b) {
  const double p1 = a.lat * kRad, p2 = b.lat * kRad;
  double dl = (b.lon - a.lon) * kRad;
  if (dl > M_PI) dl -= 2 * M_PI;
  if (dl < -M_PI) dl += 2 * M_PI;
  const double theta = std::atan2(dl, Isometric(p2) - Isometric(p1));
  double brg = std::fmod(theta / kRad + 360.0, 360.0);
  double d;
  if (std::fabs(std::cos(theta)) > 1e-6) {
    d = MeridianArc(p1, p2) / std::cos(theta);
  } else {
    const double pm = (p1 + p2) / 2;
    d = std::fabs(dl) * kA / std::sqrt(1 - kE2 * std::sin(pm) * std::sin(pm)) * std::cos(pm);
  }
  return RHUMB{brg, std::fabs(d)};
}

// A point d metres from a on bearing deg (short distances: flat enough).
GEO Offset(GEO a, double dNorth, double dEast) {
  const double p = a.lat * kRad;
  const double m = kA * (1 - kE2) / std::pow(1 - kE2 * std::sin(p) * std::sin(p), 1.5);
  const double n = kA / std::sqrt(1 - kE2 * std::sin(p) * std::sin(p));
  return GEO{a.lat + dNorth / m / kRad, a.lon + dEast / (n * std::cos(p)) / kRad};
}

POINT Mercator(GEO g) {
  const tag_position pos{g.lat, g.lon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

double AngleDiff(double a, double b) {
  double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return std::fabs(d);
}

// --- the GPS ---------------------------------------------------------------------------------

std::string Angle(double deg, int nDegDigits) {
  const double a = std::fabs(deg);
  const int d = static_cast<int>(a);
  char ac[32];
  std::snprintf(ac, sizeof ac, "%0*d%07.4f", nDegDigits, d, (a - d) * 60.0);
  return ac;
}

// GGA and RMC of a fix at g, moving at 5 knots on the course.
std::string Fix(GEO g, double dCourse, int nSecond) {
  char acTime[16];
  std::snprintf(acTime, sizeof acTime, "12%02d%02d", (nSecond / 60) % 60, nSecond % 60);
  const std::string sLat = Angle(g.lat, 2) + (g.lat >= 0 ? ",N" : ",S");
  const std::string sLon = Angle(g.lon, 3) + (g.lon >= 0 ? ",E" : ",W");
  char acCourse[16];
  std::snprintf(acCourse, sizeof acCourse, "%.1f", dCourse);
  return NAV_TEST_sSentence(std::string("GPGGA,") + acTime + "," + sLat + "," + sLon +
                            ",1,08,0.9,10.0,M,46.9,M,,") +
         NAV_TEST_sSentence(std::string("GPRMC,") + acTime + ",A," + sLat + "," + sLon + ",5.0," + acCourse +
                            ",130626,,,A");
}

U32 u32(FOURCHARID id) {
  U32 u = 0xDEADBEEF;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}
float f32(FOURCHARID id) {
  float f = -12345.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

// The boat: each fix is sent once the update after the last one has run.
struct VOYAGE {
  SUPPORT_PtyPair& line;
  int nSecond = 0;
  GEO here{};
  // Sends the fix and waits until an update has seen it.
  bool Sail(GEO g, double dCourse) {
    here = g;
    const POINT pt = Mercator(g);
    if (!line.send(Fix(g, dCourse, ++nSecond))) return false;
    // The sentence carries minutes to four places: the position parsed lies
    // within a metre of the one meant.
    if (!SUPPORT_bWaitUntil(
            [&] {
              return std::abs(static_cast<S32>(u32(DBID_ILAT)) - pt.y) <= 1 &&
                     std::abs(static_cast<S32>(u32(DBID_ILON)) - pt.x) <= 1;
            },
            kWaitMs)) {
      return false;
    }
    // The next update to begin has seen the position; its readouts stand
    // once it has ended.
    const U32 u32Next = T_NAV_sGetActions().u32UpdateTimer + 1;
    return SUPPORT_bWaitUntil([&] { return T_NAV_sGetActions().u32UpdateTimerDone >= u32Next; }, kWaitMs);
  }
  // The same fix again for n updates.
  bool Stay(int n, double dCourse) {
    for (int i = 0; i < n; ++i) {
      if (!Sail(here, dCourse)) return false;
    }
    return true;
  }
};

// The readouts against the test's own line from here to the destination,
// the leg's course running from origin.
void CheckReadouts(GEO here, GEO origin, GEO dest, const std::string& sWhere) {
  const RHUMB toDest = Rhumb(here, dest);
  const RHUMB leg = Rhumb(origin, dest);
  const double dXte = std::sin((leg.bearing - toDest.bearing) * kRad) * toDest.metres;
  if (toDest.metres > 1000.0) {
    check(AngleDiff(f32(DBID_IBRG), toDest.bearing) <= 0.1,
          sWhere + ": bearing " + std::to_string(f32(DBID_IBRG)) + " vs " + std::to_string(toDest.bearing));
  }
  check(std::fabs(f32(DBID_IDTG) - toDest.metres) <= 0.006 * toDest.metres + 1.0,
        sWhere + ": distance " + std::to_string(f32(DBID_IDTG)) + " vs " + std::to_string(toDest.metres));
  check(std::fabs(f32(DBID_IXTE) - dXte) <= 0.005 * toDest.metres + 2.0,
        sWhere + ": cross-track " + std::to_string(f32(DBID_IXTE)) + " vs " + std::to_string(dXte));
}

// The screen as a picture in the build tree, for a person to look at, once
// the view task has drawn it anew.
void Picture(const char* zName) {
  T_VIEW_s32RefreshesSinceLastRequest();
  S32 n = 0;
  SUPPORT_bWaitUntil([&] { return (n += T_VIEW_s32RefreshesSinceLastRequest()) >= 2; }, kWaitMs);
  const std::string sPath = std::string(SUPPORT_zBinaryDir()) + "/" + zName;
  check(HS_FRAMEBUFFER_bSnapshot(sPath.c_str()) != FALSE, sPath);
  std::printf("picture: %s\n", sPath.c_str());
}

// What the unit keeps of its current track, for the second start.
struct TRACK_SUMMARY {
  U16 u16Count;
  POINT first, last, lowerLeft, upperRight;
};
TRACK_SUMMARY Summary() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const TRACK_HEADER& h = T_NAV_pGetCurrentTrackPtr()->sHeader;
  return TRACK_SUMMARY{h.u16Count, h.ptFirst, h.ptLast, h.ptLowerLeft, h.ptUpperRight};
}
bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

const GEO kStart{47.80, 11.20};

}  // namespace

TEST(NavTravelUnit, SavedRouteAlarmsQuestionAndTrackAfterARestart) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const std::string sSummary = root.file("/tmp/track_summary.bin");
  {
    SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
    const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
        sRoot,
        [&] {
          VOYAGE v{line};
          // The receiver is detected, the update runs.
          check(SUPPORT_bWaitUntil(
                    [&] {
                      line.send(Fix(kStart, 0.0, 0));
                      return T_NAV_bGPSDetected() && T_NAV_sGetActions().u32UpdateTimer >= 1;
                    },
                    kWaitMs),
                "GPS detected");
          check(v.Sail(kStart, 0.0), "first fix");
          // Three waypoints and a route, through the store's calls.
          const GEO w1 = Offset(kStart, 1600, 200), w2 = Offset(w1, 100, 700), w3 = Offset(w2, -300, 0);
          U16 aw[3];
          const GEO ag[3] = {w1, w2, w3};
          for (int i = 0; i < 3; ++i) {
            WAYPOINT wp{};
            wp.u8Status = T_NAV_SLOT_WAYPOINT;
            wp.pt = Mercator(ag[i]);
            std::snprintf(wp.sName, sizeof wp.sName, "LEG%d", i + 1);
            aw[i] = T_NAV_nAddWaypoint(&wp, TRUE);
          }
          ROUTE r{};
          r.nCount = 3;
          std::memcpy(r.anWaypoint, aw, sizeof aw);
          std::strncpy(r.sName, "HARBOUR", sizeof r.sName);
          const U16 u16Route = T_NAV_nAddRoute(&r);
          check(u16Route < 50, "route stored");
          T_NAV_vTravelSavedRoute(u16Route, 0, FALSE);
          check(
              u32(DBID_INIP) == 1 && u32(DBID_IDWP) == aw[0] && static_cast<S32>(u32(DBID_CCRT)) == u16Route,
              "travelling");
          const U16 u16Start = static_cast<U16>(u32(DBID_IOWP));

          // Leg 1, 1.6 km north-north-east, checked every second.
          const RHUMB leg1 = Rhumb(kStart, w1);
          for (double d = 150; d <= leg1.metres - 60; d += 150) {
            const GEO g =
                Offset(kStart, d * std::cos(leg1.bearing * kRad), d * std::sin(leg1.bearing * kRad));
            check(v.Sail(g, leg1.bearing), "sail");
            CheckReadouts(g, kStart, w1, "leg 1 at " + std::to_string(int(d)));
          }
          // Within the 50 m of the arrival limit.
          const GEO nearW1 = Offset(w1, -30, 0);
          check(v.Sail(nearW1, leg1.bearing), "near the first waypoint");
          check(SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown == NAV_ARRIVAL_ALARM; }, kWaitMs),
                "Arrival Alarm listed");
          Picture("nav_arrival_banner.png");
          check(v.Stay(6, leg1.bearing), "waiting out the alarm");
          check(u32(DBID_INIP) == 2, "INIP 2");
          check(u32(DBID_IOWP) == aw[0], "IOWP the first waypoint");
          check(u32(DBID_IDWP) == aw[1], "IDWP the second waypoint");
          const RHUMB leg2 = Rhumb(w1, w2);
          check(AngleDiff(f32(DBID_ITRK), leg2.bearing) <= 0.1, "ITRK the second leg's course");

          // Leg 2: 150 m off to port, back, off again and the alarm
          // dismissed by a key.
          auto onLeg2 = [&](double d, double dOff) {
            const double b = leg2.bearing * kRad;
            return Offset(w1, d * std::cos(b) - dOff * std::sin(b), d * std::sin(b) + dOff * std::cos(b));
          };
          check(v.Sail(onLeg2(150, 0), leg2.bearing), "on leg 2");
          CheckReadouts(v.here, w1, w2, "leg 2");
          const std::string sBuzzer = root.file("/dev/buzzer0");
          const size_t nTones = SUPPORT_buzzerTones(sBuzzer).size();
          check(v.Sail(onLeg2(250, -150), leg2.bearing), "150 m off");
          CheckReadouts(v.here, w1, w2, "off the leg");
          check(SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown == NAV_OFF_COURSE_ALARM; }, kWaitMs),
                "Off Course Alarm");
          std::vector<SUPPORT_TONE> tones;
          SUPPORT_bWaitUntil(
              [&] {
                tones = SUPPORT_buzzerTones(sBuzzer);
                return tones.size() >= nTones + 2 && tones[nTones + 1].nEndMs >= 0;
              },
              kWaitMs);
          const std::string sDiffer = SUPPORT_sTonesDiffer(tones, nTones, {{2600, 150, 50}, {2600, 400, -1}});
          check(sDiffer.empty(), "off-course tones: " + sDiffer);
          check(v.Sail(onLeg2(350, 0), leg2.bearing), "back on the leg");
          check(SUPPORT_bWaitUntil([] { return T_ALARM_State().u32ActiveAlarms == 0; }, kWaitMs),
                "cleared on the leg");
          check(v.Sail(onLeg2(400, -150), leg2.bearing), "off again");
          check(SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown == NAV_OFF_COURSE_ALARM; }, kWaitMs),
                "raised again");
          SUPPORT_Keypad pad(sRoot);
          check(pad.bOpen() && pad.bTap(DKEY_MENU), "a key");
          check(SUPPORT_bWaitUntil([] { return T_ALARM_State().u32ActiveAlarms == 0; }, kWaitMs),
                "dismissed");
          for (int i = 0; i < 3; ++i) {
            check(v.Sail(onLeg2(420 + 10 * i, -150), leg2.bearing), "still off");
            check(T_ALARM_State().u32ActiveAlarms == 0, "stays down while off");
          }
          check(v.Sail(onLeg2(leg2.metres - 30, 0), leg2.bearing), "near the second waypoint");
          check(v.Stay(7, leg2.bearing), "arrival");
          check(u32(DBID_INIP) == 3 && u32(DBID_IDWP) == aw[2], "the last leg");

          // Leg 3 to the last waypoint: the question, answered No with EXIT.
          const RHUMB leg3 = Rhumb(w2, w3);
          check(v.Sail(Offset(w3, 30, 0), leg3.bearing), "near the last waypoint");
          check(SUPPORT_bWaitUntil(
                    [&] {
                      v.Stay(1, leg3.bearing);
                      return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) == 1;
                    },
                    kWaitMs),
                "Save Current Route asked");
          T_MESSAGEBOX_BOX_VIEW box{};
          check(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &box) &&
                    std::strcmp(box.acStatement, "Save Current Route") == 0,
                "its statement");
          check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(MESSAGEBOX_LAYER) != FALSE; }, kWaitMs),
                "the question's layer");
          Picture("nav_save_question.png");
          check(pad.bTap(DKEY_EXIT), "EXIT answers");
          check(SUPPORT_bWaitUntil([] { return u32(DBID_INIP) == 0; }, kWaitMs), "INIP 0");
          check(static_cast<S32>(u32(DBID_CCRT)) == -1, "CCRT -1");
          {
            L_MUTEX_Guard guard(RES_NAV_DATA);
            check(T_NAV_pGetWaypoint(u16Start)->u8Status == T_NAV_SLOT_FREE, "START deleted");
          }
          const TRACK_SUMMARY s = Summary();
          check(s.u16Count > 10, "a track recorded");
          std::ofstream(sSummary, std::ios::binary).write(reinterpret_cast<const char*>(&s), sizeof s);
          return SUPPORT_nUnitCheckFailures();
        },
        {}, STATE_NORMAL_RUN);
    EXPECT_TRUE(result.bExited);
    EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
  }
  // The second start: the same track from the log, and its next point
  // starts a segment.
  TRACK_SUMMARY first{};
  std::ifstream(sSummary, std::ios::binary).read(reinterpret_cast<char*>(&first), sizeof first);
  ASSERT_GT(first.u16Count, 10);
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        // The reload runs when the navigation task takes the release.
        SUPPORT_bWaitUntil([&] { return Summary().u16Count == first.u16Count; }, kWaitMs);
        const TRACK_SUMMARY s = Summary();
        check(s.u16Count == first.u16Count, "count " + std::to_string(s.u16Count));
        check(s.first == first.first && s.last == first.last, "first and last points");
        check(s.lowerLeft == first.lowerLeft && s.upperRight == first.upperRight, "box");
        const GEO there = Offset(kStart, 500, -500);
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(Fix(there, 0.0, 0));
                    return T_NAV_bGPSDetected() && Summary().u16Count > first.u16Count;
                  },
                  kWaitMs),
              "the next point");
        L_MUTEX_Guard guard(RES_NAV_DATA);
        U16 it = 0, depth = 0;
        POINT pt{};
        TRACKPOINT_TYPE last = TRACKPOINT_INVALID;
        for (TRACKPOINT_TYPE t;
             (t = U_NAV_eScanTrack(T_NAV_pGetCurrentTrackPtr(), &it, &pt, &depth)) != TRACKPOINT_INVALID;) {
          last = t;
        }
        check(last == TRACKPOINT_GAP, "it starts a segment");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace test_nav_travel_unit
