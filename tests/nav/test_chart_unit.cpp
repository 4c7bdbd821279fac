// The chart view on the running unit: a GPS on channel 2 puts the boat
// still at 47.991 N 122.35 W, 5 kn on 090; the store holds three waypoints,
// a saved route, a saved track and a current-track log with a gap; an AIS
// target is decoded into the pool. The screen, taken as a PNG, shows each
// where our own projection puts it (32 mercator metres a pixel, the boat at
// the screen's middle).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/ais_encoder.h"
#include "nmea/t_nmea_ais.h"
#include "platform/hs_framebuffer.h"
#include "support/nav_track.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_chart_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr S32 kMMPerPixel = 32;  // scale 17
// 47 59.460 N, 122 21.000 W.
const std::string kGGA = "$GPGGA,081500,4759.460,N,12221.000,W,1,08,0.9,5.4,M,46.9,M,,";
const std::string kRMC = "$GPRMC,081500,A,4759.460,N,12221.000,W,005.0,090.0,120326,,";

std::string sentence(const std::string& sBody) {
  unsigned char c = 0;
  for (size_t i = 1; i < sBody.size(); ++i) c ^= static_cast<unsigned char>(sBody[i]);
  char sTail[8];
  std::snprintf(sTail, sizeof sTail, "*%02X\r\n", c);
  return sBody + sTail;
}

void check(bool bOk, const char* zWhat) { SUPPORT_vUnitCheck(bOk, zWhat); }

std::string s_sRoot;
struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; }
  bool Near(S32 x, S32 y, COLOR c) const {
    for (S32 dy = -1; dy <= 1; ++dy) {
      for (S32 dx = -1; dx <= 1; ++dx) {
        if (At(x + dx, y + dy) == c) return true;
      }
    }
    return false;
  }
};
// The screen as a PNG in the build tree, read back; a person can look at
// the last one taken under each name.
bool shot(SCREEN* pScreen, const char* zName = "chart_unit.png") {
  const std::string sPng = std::string(SUPPORT_zBinaryDir()) + "/" + zName;
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &pScreen->image) &&
         pScreen->image.nWidth == 800 && pScreen->image.nHeight == 480;
}

POINT s_boat{};
POINT px(S32 dx, S32 dy) { return POINT{s_boat.x + dx * kMMPerPixel, s_boat.y + dy * kMMPerPixel}; }

U16 addWaypoint(S32 dx, S32 dy, U8 u8Icon, const char* zName) {
  WAYPOINT w{};
  w.u8Status = T_NAV_SLOT_WAYPOINT;
  w.u8Icon = u8Icon;
  w.u32DateTime = 1000;
  w.pt = px(dx, dy);
  std::snprintf(w.sName, sizeof w.sName, "%s", zName);
  return T_NAV_nAddWaypoint(&w, FALSE);
}

// A type-1 position report of a cargo vessel (type set apart) at a point.
std::string vdm(U32 u32MMSI, POINT pt, double dSog, double dCog) {
  POSITION pos{};
  nv_MeterToDegr(&pt, &pos);
  aistest::Bits b;
  b.Put(1, 6).Put(0, 2).Put(u32MMSI, 30).Put(0, 4).Put(0, 8).Put(std::lround(dSog * 10), 10).Put(0, 1);
  b.Put(std::lround(pos.lon * 600000.0), 28).Put(std::lround(pos.lat * 600000.0), 27);
  b.Put(std::lround(dCog * 10), 12).Put(511, 9).Put(30, 6).Put(0, 2).Put(0, 3).Put(0, 1).Put(0, 19);
  int nFill = 0;
  const std::string sPayload = b.Armour(&nFill);
  return sentence("!AIVDM,1,1,,A," + sPayload + "," + std::to_string(nFill));
}

// A scratch root for the unit with the GPS line on channel 2, and the
// boat's point.
struct UNIT_LINE {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line{root.file("/dev/ttyO3")};
  UNIT_LINE() {
    s_sRoot = root.path();
    POSITION pos{47.991, -122.35};
    nv_DegrToMeter(&pos, &s_boat);
  }
};

const std::string sGGA = sentence(kGGA);
const std::string sRMC = sentence(kRMC);

// Plays the fix until the unit has detected its GPS and runs at 5 kn.
void startGps(SUPPORT_PtyPair& line) {
  check(SUPPORT_bWaitUntil(
            [&] {
              line.send(sGGA);
              line.send(sRMC);
              float f = 0.0f;
              return T_NAV_bGPSDetected() && H_DATABASE_bFetchFloat(DBID_ISOG, &f, nullptr, nullptr) &&
                     f > 2.5f;
            },
            kWaitMs),
        "the GPS detected, 5 kn");
}

// The stored settings of the chart tests: scale 17, the white palette, no
// readouts, kilometres, AIS on.
void writeChartSettings() {
  SUPPORT_vWriteStore({{DBID_SENU, 1234},
                       {DBID_SQCD, TRUE},
                       {DBID_SNCS, 17},
                       {DBID_SPAL, PALETTE2},
                       {DBID_SDBO, 0},
                       {DBID_SUDS, U_KM},
                       {DBID_SAIS, TRUE}});
}

// Runs the unit in the normal running state on the chart settings, its
// GPS detected before the body runs; before() prepares the root first.
SUPPORT_CHILD_RESULT runWithGps(UNIT_LINE& u, const std::function<int()>& body,
                                const std::function<void()>& before) {
  return SUPPORT_runUnit(
      u.root.path(),
      [&] {
        startGps(u.line);
        return body();
      },
      [&] {
        if (before) before();
        writeChartSettings();
      },
      STATE_NORMAL_RUN);
}

TEST(ChartUnit, ChartViewOfTheRunningUnit) {
  UNIT_LINE u;
  SUPPORT_PtyPair& line = u.line;
  const SUPPORT_CHILD_RESULT result = runWithGps(
      u,
      [&] {
        {
          L_MUTEX_Guard guard(RES_NAV_DATA);
          const U16 a = addWaypoint(120, 150, 3, "WP001");
          const U16 b = addWaypoint(200, -100, 5, "WP002");
          const U16 c = addWaypoint(300, -40, 6, "WP003");
          ROUTE r{};
          r.nCount = 2;
          r.u32DateTime = 1000;
          r.anWaypoint[0] = b;
          r.anWaypoint[1] = c;
          check(a != 0xFFFF && b != 0xFFFF && c != 0xFFFF && T_NAV_nAddRoute(&r) != 0xFFFF, "stored");
          // The chart shows the waypoints of visible groups: the root holds them.
          for (U16 w : {a, b, c}) {
            check(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetRootGroup(), w) != FALSE, "linked");
          }
          T_NAV_vActivateUpdateHideStatus();
          auto pTrack = std::make_unique<TRACK>();
          U_NAV_vClearTrack(&pTrack->sHeader);
          for (S32 x = -200; x <= -100; x += 10) U_NAV_vAddTrackPoint(pTrack.get(), px(x, -200), 0, FALSE);
          const U16 t = T_NAV_nAddTrack(pTrack.get(), 1000, nullptr, TRUE);
          check(t != 0xFFFF, "track saved");
          T_NAV_vSetTrackVisibility(t, TRUE);
        }
        {
          L_MUTEX_Guard guard(RES_AIS_DATA);
          std::string s = vdm(366000001, px(-150, -120), 10.0, 45.0);
          unsigned count = 0, number = 0;
          // Heard now, so that the one-second update's time-out keeps it.
          U32 u32Now = 0;
          H_DATABASE_bFetchU32(DBID_IDTM, &u32Now, nullptr, nullptr);
          unsigned long ulNow = u32Now;
          ais_DecodeVDM(T_NMEA_pAisPool(), &count, &number, s.data() + 1, &ulNow);
          check(T_NMEA_u32GetAisNumOfTargets() == 1, "the target in the pool");
        }
        H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
        const COLOR course = gCOLOR_pcolColorTable[39];
        SCREEN s;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(sGGA);
                    line.send(sRMC);
                    return shot(&s) && s.Near(575, 240, course) &&
                           s.At(520, 390) != gCOLOR_pcolColorTable[100];
                  },
                  kWaitMs),
              "the chart with the boat's course line and the waypoints");
        const COLOR water = gCOLOR_pcolColorTable[100];
        check(s.At(400, 240) != water, "the boat");
        check(s.Near(500, 240, course), "the course line along y 240");
        check(s.At(520, 390) != water && s.At(600, 140) != water && s.At(700, 200) != water, "the waypoints");
        check(s.Near(650, 170, 0xBDD7), "the saved route's leg");
        const COLOR track = gCOLOR_pcolColorTable[148 + 9];
        check(s.Near(125, 240, track) && s.Near(275, 240, track), "the current track both sides of its gap");
        check(s.At(200, 240) == water, "water in the gap");
        check(s.At(250, 40) != water, "a saved-track point");
        check(s.At(250, 120) != water, "the target");
        // A whole minute of latitude, 47 59' N, 0.46' (852 m on the ground,
        // some 1273 mercator metres, 40 pixels) south of the boat.
        const COLOR minute = gCOLOR_pcolColorTable[148 + 17];
        check(s.Near(600, 200, minute) && s.At(600, 190) == water, "a minute line, water beside");
        check(s.At(2, 240) == gCOLOR_pcolColorTable[104] && s.At(3, 240) == gCOLOR_pcolColorTable[105],
              "the scale bar's strokes");
        check(s.At(7, 240) == gCOLOR_pcolColorTable[238], "its label box");
        shot(&s, "chart_unit_final.png");
        return SUPPORT_nUnitCheckFailures();
      },
      [&] {
        T_NAV_NVRAM_vInit();
        // The current-track log: a stretch 300 to 250 pixels west of the
        // boat, a gap, and a stretch from 150 pixels west on.
        auto pTrack = std::make_unique<TRACK>();
        U_NAV_vClearTrack(&pTrack->sHeader);
        U16 u16Depth = 0;
        for (S32 x = -300; x <= -250; x += 10)
          SUPPORT_NAV_vRecordPoint(pTrack.get(), px(x, 0), ++u16Depth, FALSE);
        SUPPORT_NAV_vRecordPoint(pTrack.get(), px(-150, 0), ++u16Depth, TRUE);
        for (S32 x = -140; x <= -100; x += 10)
          SUPPORT_NAV_vRecordPoint(pTrack.get(), px(x, 0), ++u16Depth, FALSE);
      });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// Pixels in the box x0..x1, y0..y1 (y up from the bottom) that are neither
// water nor the latitude and longitude lines: what a label draws there.
int labelPixels(const SCREEN& s, S32 x0, S32 y0, S32 x1, S32 y1) {
  const COLOR water = gCOLOR_pcolColorTable[100];
  // A meridian met low on the screen, a parallel met at the right edge.
  COLOR meridian = water, parallel = water;
  for (S32 x = x0; x <= x1 && meridian == water; ++x) meridian = s.At(x, 20);
  for (S32 y = y0; y <= y1 && parallel == water; ++y) parallel = s.At(790, y);
  int n = 0;
  for (S32 y = y0; y <= y1; ++y) {
    for (S32 x = x0; x <= x1; ++x) {
      const COLOR c = s.At(x, y);
      n += c != water && c != meridian && c != parallel;
    }
  }
  return n;
}

// Two waypoints 256 mercator metres apart, entered at scale 17 where their
// icons overlap (8 pixels), stand 256 pixels apart (96 north of the boat) once the chart is zoomed
// in to scale 12 (a metre a pixel) by writing the scale alone: both are
// drawn with their names, not as declutter marks.
TEST(ChartUnit, WaypointNamesShowOnceZoomedIn) {
  UNIT_LINE u;
  SUPPORT_PtyPair& line = u.line;
  const SUPPORT_CHILD_RESULT result = runWithGps(
      u,
      [&] {
        {
          L_MUTEX_Guard guard(RES_NAV_DATA);
          const U16 a = addWaypoint(-3, 3, 0, "WEST");
          const U16 b = addWaypoint(5, 3, 0, "EAST");
          check(a != 0xFFFF && b != 0xFFFF, "stored");
          for (U16 id : {a, b}) {
            check(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetRootGroup(), id) != FALSE, "linked");
          }
          T_NAV_vActivateUpdateHideStatus();
        }
        // Decluttering on, as the factory defaults have it.
        H_DATABASE_bUpdateEverythingBoolean(DBID_SNWD, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateValueS32(DBID_SNCS, 12, P_NORMAL);
        H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
        const COLOR water = gCOLOR_pcolColorTable[100];
        SCREEN s;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(sGGA);
                    line.send(sRMC);
                    S32 n = 0;
                    H_DATABASE_bFetchS32(DBID_ICPM, &n, nullptr, nullptr);
                    // The names follow the icons by a frame or more once
                    // the declutter table has caught up with the scale.
                    return n == (1 << 20) && shot(&s, "chart_unit_names.png") && s.At(304, 336) != water &&
                           s.At(560, 336) != water && labelPixels(s, 322, 324, 392, 352) > 20 &&
                           labelPixels(s, 578, 324, 648, 352) > 20;
                  },
                  kWaitMs),
              "both waypoints drawn at scale 12 with their names");
        check(labelPixels(s, 322, 324, 392, 352) > 20, "the west waypoint's name");
        check(labelPixels(s, 578, 324, 648, 352) > 20, "the east waypoint's name");
        return SUPPORT_nUnitCheckFailures();
      },
      [] { T_NAV_NVRAM_vInit(); });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// A strongly red pixel within 4 of (x, y): the image of a target in alarm.
bool redNear(const SCREEN& s, S32 x, S32 y) {
  for (S32 dy = -4; dy <= 4; ++dy) {
    for (S32 dx = -4; dx <= 4; ++dx) {
      const COLOR c = s.At(x + dx, y + dy);
      if ((c >> 11) >= 20 && ((c >> 5) & 0x3F) <= 24 && (c & 0x1F) <= 12) return true;
    }
  }
  return false;
}

// The AIS collision alarm on the running unit: a vessel 75 pixels east and
// 120 north of the boat (5 kn on 090) steering 180 at 8 kn meets it in some
// ten minutes. Its report arrives as AIVDM on the GPS's own line; the
// banner comes up, a key through the keypad FIFO dismisses it, and the
// vessel stays red with its closest-approach line down to the boat's track.
TEST(ChartUnit, AisCollisionAlarmOnTheRunningUnit) {
  UNIT_LINE u;
  SUPPORT_PtyPair& line = u.line;
  const SUPPORT_CHILD_RESULT result = runWithGps(
      u,
      [&] {
        // A line that has carried AIS takes no more GGA: from here the fix
        // is held as a second receiver would hold it.
        S32 s32Lat = 0, s32Lon = 0;
        float fSog = 0.0f, fHdg = 0.0f;
        H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr);
        H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, nullptr, nullptr);
        H_DATABASE_bFetchFloat(DBID_ISOG, &fSog, nullptr, nullptr);
        H_DATABASE_bFetchFloat(DBID_IHDG, &fHdg, nullptr, nullptr);
        H_DATABASE_bUpdateEverythingS32(DBID_ILAT, s32Lat, P_HIGHEST, D_POSITION_LAT_MM, nullptr,
                                        DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingS32(DBID_ILON, s32Lon, P_HIGHEST, D_POSITION_LON_MM, nullptr,
                                        DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 1, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, fSog, P_HIGHEST, D_SPEED, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, fHdg, P_HIGHEST, D_HEADING, nullptr, DB_NEVER_STALE);
        // Alarm within 300 m and 15 minutes.
        H_DATABASE_bUpdateEverythingFloat(DBID_SCPA, 300.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_STCP, 900, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);

        const std::string sVDM = vdm(366000002, px(75, 120), 8.0, 180.0);
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(sVDM);
                    return T_ALARM_State().eShown == AIS_CPA_ALARM;
                  },
                  kWaitMs),
              "the AIS alarm shown");
        {
          L_MUTEX_Guard guard(RES_AIS_DATA);
          const ais_DeviceInfo& t = T_NMEA_pAisPool()->TargetStruct[0];
          check(T_NMEA_u32GetAisNumOfTargets() == 1 && t.aisInfo.MMSI == 366000002, "the vessel in the pool");
          check(std::strcmp(t.sAlarmString, "AIS Alarm for <366000002>") == 0, "the banner's text");
          check(t.aisInfo.TCPA > 8.0 && t.aisInfo.TCPA < 13.0 && t.aisInfo.CPA < 300.0,
                "closest approach within the limits");
        }
        check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(ALARM_LAYER) != FALSE; }, kWaitMs),
              "the banner's layer");
        SCREEN s;
        SUPPORT_bWaitUntil([&] { return shot(&s, "ais_alarm_banner.png") && redNear(s, 475, 360); }, kWaitMs);

        SUPPORT_Keypad pad(s_sRoot);
        check(pad.bOpen() && pad.bTap(DKEY_EXIT), "a key");
        check(SUPPORT_bWaitUntil([] { return T_ALARM_State().u32ActiveAlarms == 0; }, kWaitMs), "dismissed");
        // Acknowledged: it stays down while the vessel stays in alarm.
        const U32 u32Updates = T_NAV_sGetActions().u32UpdateTimerDone;
        check(SUPPORT_bWaitUntil([&] { return T_NAV_sGetActions().u32UpdateTimerDone >= u32Updates + 3; },
                                 kWaitMs),
              "three more updates");
        check(T_ALARM_State().u32ActiveAlarms == 0, "stays down");
        {
          L_MUTEX_Guard guard(RES_AIS_DATA);
          const ais_DeviceInfo& t = T_NMEA_pAisPool()->TargetStruct[0];
          check(t.bAisAlarmActive && t.bAisAlarmCleared, "still in alarm, acknowledged");
        }
        const COLOR cpa = gCOLOR_pcolColorTable[148 + 9];
        check(SUPPORT_bWaitUntil(
                  [&] {
                    return shot(&s, "ais_alarm_chart.png") && redNear(s, 475, 360) && s.Near(475, 300, cpa);
                  },
                  kWaitMs),
              "the red vessel and its closest-approach line");
        check(s.Near(475, 280, cpa) && s.Near(475, 320, cpa), "the line runs south along x 475");
        check(redNear(s, 475, 240), "the closest-approach cross where the vessel meets the boat's track");
        check(!redNear(s, 475, 420) && !redNear(s, 600, 360), "nothing red elsewhere");
        return SUPPORT_nUnitCheckFailures();
      },
      {});
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_chart_unit
