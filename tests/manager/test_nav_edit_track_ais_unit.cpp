// The track and AIS screens on the running unit, keys only through the
// keypad FIFO, the chart view (52), GGA and RMC on channel 2 and then VDMs
// of three targets (the port then takes no more GGA, so the fix runs out
// and the chart says so once): "Current Track" -> "Appearance" hides the
// recorded track; "Saved Tracks Defaults" makes new tracks thin lines of a
// random colour, and "Save Current Track" stores one so; "AIS" -> "CPA
// Limits" sets 00.50 NM and 01:05, saved past the shutdown; "Target List"
// shows the three targets and puts the cursor on one. The screens are
// written to the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/g_box.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "lang/lang_texts.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_ais.h"
#include "manager/t_nav_edit_track.h"
#include "nav/t_nav_alarm.h"
#include "nav/chart_unit.h"
#include "nmea/ais_encoder.h"
#include "nmea/t_nmea_ais.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "support/unit_start.h"
#include "ui/h_keyboard.h"
#include "ui/t_keyboard.h"
#include "ui/t_messagebox.h"
#include "support/paths.h"

namespace test_nav_edit_track_ais_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace chartunit;

namespace {

// The boat lies at 47°59.460' N 122°21.000' W; the targets north of it.
constexpr double kBoatLat = 47.0 + 59.460 / 60.0;
constexpr double kBoatLon = -(122.0 + 21.0 / 60.0);

struct SHIP {
  U32 u32MMSI;
  int nType;
  const char* zName;
  double dLat, dLon;
};
const SHIP kShips[] = {
    {366000001, 55, "NORTHERN STAR", kBoatLat + 0.010, kBoatLon + 0.010},
    {366000002, 53, "BULKER", kBoatLat + 0.020, kBoatLon - 0.010},
    {366000003, 37, "FERRY", kBoatLat + 0.030, kBoatLon},
};

std::string Vdm(const aistest::Bits& b) {
  int nFill = 0;
  const std::string sPayload = b.Armour(&nFill);
  std::string s;
  for (const std::string& z : aistest::Sentences(sPayload, nFill)) s += "!" + z + "\r\n";
  return s;
}
std::string Reports(const SHIP& ship) {
  aistest::Msg123 m;
  m.mmsi = ship.u32MMSI;
  m.sog = 65;
  m.cog = 450;
  m.lat = std::llround(ship.dLat * 600000.0);
  m.lon = std::llround(ship.dLon * 600000.0);
  aistest::Msg5 s;
  s.mmsi = ship.u32MMSI;
  s.name = ship.zName;
  s.type = ship.nType;
  return Vdm(aistest::Encode(m)) + Vdm(aistest::Encode(s));
}

// A position as the AIS reports carry it: whole ten-thousandths of a
// minute.
double Reported(double dDegrees) { return static_cast<double>(std::llround(dDegrees * 600000.0)) / 600000.0; }

// The navigation mercator of a WGS-84 position: the latitude through the
// ellipsoid's reduced angle, both rounded to the nearest metre, ties to
// even.
POINT OwnMercator(double dLat, double dLon) {
  const double dPsi = std::atan(0.9932811555305968 * std::tan(dLat * 0.017453292519944003));
  const double dY = std::log(std::tan((dPsi + 1.570796327) * 0.5)) * 6378388.0;
  return POINT{static_cast<S32>(std::nearbyint(dLon * 111323.8715697006)),
               static_cast<S32>(std::nearbyint(dY))};
}

NAV_EDIT_STATE State() { return T_NAV_EDIT_eState(); }
T_NAV_EDIT_TRACK_VIEW Trk() { return T_NAV_EDIT_sTrackForTest(); }
COLOR Px(const PNGDUMP_IMAGE& image, S32 x, S32 y) {
  return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
}
COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }
long Count(const PNGDUMP_IMAGE& image, COLOR c) {
  long n = 0;
  for (uint16_t p : image.au16Pixels) n += p == c;
  return n;
}
bool BoolEntry(FOURCHARID id, bool bDefault) {
  BOOLEAN b = bDefault ? TRUE : FALSE;
  H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr);
  return b != FALSE;
}
U16 CurrentTrackPoints() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  return T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count;
}

// The icon as the unit draws it over a fill of slot u32Fill, compared with
// the screen at (x, y).
// Only its columns 4-14: the body's frame and the name lie over the rest.
bool ShowsIcon(const PNGDUMP_IMAGE& image, const ICON& icon, S32 x, S32 y, U32 u32Fill) {
  static std::vector<U32> s_buffer(800 * 480);
  BITMAP b{};
  G_BUFFERS_pCreateBitmap(800, 480, &b, s_buffer.data());
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&icon));
  const S32 h = static_cast<S32>(G_ICON_u32GetHeight(&icon));
  const POINT a{x, y};
  G_BOX_vDrawFilled(&b, Slot(u32Fill), &a, static_cast<U32>(w), static_cast<U32>(h));
  G_ICON_vPut(&b, &icon, &a);
  const auto* px = reinterpret_cast<const COLOR*>(s_buffer.data());
  for (S32 j = 0; j < h; ++j) {
    for (S32 i = 4; i <= 14 && i < w; ++i) {
      if (px[size_t(479 - (y + j)) * 800 + size_t(x + i)] != Px(image, x + i, y + j)) return false;
    }
  }
  return true;
}

// The settings viewer's lines for the store the unit left.
std::string Peek(const std::string& sRoot, const std::string& sArgs) {
  const std::string sCommand =
      "VARNOTH_CWD='" + sRoot + "/usr/varnoth' '" + SUPPORT_zProgram("nvpeek") + "' " + sArgs + " 2>&1";
  std::string sOut;
  if (FILE* p = popen(sCommand.c_str(), "r")) {
    char ac[256];
    for (size_t n; (n = std::fread(ac, 1, sizeof ac, p)) > 0;) sOut.append(ac, n);
    pclose(p);
  }
  return sOut;
}

TEST(NavEditTrackAisUnit, TrackAndAisScreensByKeys) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        CHART c(line, sRoot);
        c.showChart();
        // A current track long enough to see beside the boat: 185 m north a
        // look.
        for (int i = 1; i <= 4; ++i) {
          const U16 u16Before = CurrentTrackPoints();
          c.Move(0.1 * i);
          check(c.until([&] { return CurrentTrackPoints() > u16Before; }), "a track point");
        }
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        PNGDUMP_IMAGE image;
        check(c.Picture("nav_edit_track_shown_unit.png", CHART_VIEW_PRIORITY, &image), "picture");
        const COLOR red = Slot(148 + 9);
        check(Count(image, red) > 0, "the current track drawn in red");

        // "Current Track" -> "Appearance": hidden and saved.
        check(SUPPORT_MENU_bOpenTab(c.pad(), NAV_TAB_PRIORITY) &&
                  SUPPORT_MENU_bDownTo(c.pad(), Current_Track) &&
                  c.tap(DKEY_CURSOR_RIGHT,
                        [] {
                          const MENU_ITEM* p = Entry(Current_Track);
                          return p != nullptr && p->parameters.actionList.bIsActive;
                        }),
              "\"Current Track\" opened");
        for (int k = 0; k < 4 && Entry(Current_Track) != nullptr && Entry(Current_Track)->value.u32Val != 2;
             ++k) {
          const U32 u32Before = Entry(Current_Track)->value.u32Val;
          check(c.tap(DKEY_CURSOR_DOWN,
                      [&] {
                        return Entry(Current_Track) != nullptr &&
                               Entry(Current_Track)->value.u32Val != u32Before;
                      }),
                "down the actions");
        }
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_CURRENT_TRACK_APPEARANCE; }),
              "\"Appearance\" opened");
        check(Trk().eState == 3 && Trk().bVisible, "the visibility row, visible");
        check(c.Picture("nav_edit_track_appearance_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(Trk().s32Left == 195, "x0 195");
        check(Px(image, 195, 130) == Slot(32) && Px(image, 195 + 409, 348) == Slot(32),
              "the body 130 to 348");
        check(Px(image, 195 + 300, 380) == Slot(239), "the title bar");
        check(Px(image, 195 + 200, 294) == Slot(241), "the visibility row focused");
        check(Px(image, 195 + 300, 164 - 20) == Slot(238), "the Save row");
        check(c.tap(DKEY_CURSOR_LEFT, [] { return !Trk().bVisible; }), "hidden");
        check(c.Picture("nav_edit_track_hidden_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(Px(image, 195, 238) == Slot(32) && Px(image, 195 + 300, 250) == Slot(238),
              "the body 238 to 348");
        check(Px(image, 195 + 300, 200) != Slot(238), "nothing below it");
        check(c.tap(DKEY_CURSOR_DOWN, [] { return Trk().eState == 9; }), "Save");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }), "saved");
        check(!BoolEntry(DBID_SCTV, true), "\"SCTV\" FALSE");
        check(u32(DBID_SNCP) == 3 && u32(DBID_SNCC) == 9, "style and colour as they were");
        check(c.closeMenus(), "menus closed");
        check(c.Picture("nav_edit_track_hidden_chart_unit.png", CHART_VIEW_PRIORITY, &image), "picture");
        check(Count(image, red) == 0, "the current track gone from the chart");

        // "Saved Tracks Defaults": thin lines, a random colour.
        check(SUPPORT_MENU_bOpenTab(c.pad(), NAV_TAB_PRIORITY) &&
                  SUPPORT_MENU_bDownTo(c.pad(), Saved_Tracks_Defaults) &&
                  c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_TRACK_DEFAULT; }),
              "\"Saved Tracks Defaults\" opened");
        check(c.tap(DKEY_CURSOR_DOWN, [] { return Trk().eState == 5; }), "the style row");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return Trk().u32Style == 1; }) &&
                  c.tap(DKEY_CURSOR_RIGHT, [] { return Trk().u32Style == 2; }),
              "style 2");
        check(c.tap(DKEY_CURSOR_DOWN, [] { return Trk().eState == 7; }), "the colour row");
        for (U32 k = 1; k <= 16; ++k) {
          check(c.tap(DKEY_CURSOR_LEFT, [k] { return Trk().u32ColorSetting == k; }), "colour up");
        }
        check(Trk().bUseRandomColor && Trk().u32ActualColor < 15, "Random");
        check(c.Picture("nav_edit_track_defaults_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(Px(image, 195, 130) == Slot(32), "three rows and Save");
        check(Px(image, 195 + 200, 130 + 56) == Slot(241), "the colour row focused");
        check(c.tap(DKEY_CURSOR_DOWN, [] { return Trk().eState == 9; }) &&
                  c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }),
              "saved");
        check(u32(DBID_SNDS) == 2 && u32(DBID_SNRC) == 16 && u32(DBID_SNDC) <= 14, "\"SNDS\" 2, \"SNRC\" 16");
        check(u32(DBID_SNDV) == 0xFFFFFFFFu, "\"SNDV\" as it was");
        check(c.closeMenus(), "menus closed");
        // "Save Current Track": a track of style 2 and a colour 0-14.
        check(SUPPORT_MENU_bOpenTab(c.pad(), NAV_TAB_PRIORITY) &&
                  SUPPORT_MENU_bDownTo(c.pad(), Current_Track) &&
                  c.tap(DKEY_CURSOR_RIGHT,
                        [] {
                          const MENU_ITEM* p = Entry(Current_Track);
                          return p != nullptr && p->parameters.actionList.bIsActive;
                        }),
              "\"Current Track\" opened again");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return SUPPORT_MENU_Menu().bConfirmShown != FALSE; }), "asked");
        check(c.tap(DKEY_CURSOR_RIGHT,
                    [] {
                      L_MUTEX_Guard guard(RES_NAV_DATA);
                      const TRACK_HEADER* p = T_NAV_pGetTrackHeader(0);
                      return p != nullptr && p->u16Count != 0;
                    }),
              "a track saved");
        check(T_NAV_nGetTrackStyle(0) == 2 && T_NAV_nGetTrackColor(0) <= 14,
              "style " + std::to_string(T_NAV_nGetTrackStyle(0)) + " colour " +
                  std::to_string(T_NAV_nGetTrackColor(0)));
        // The unit notes the saved track for a few of its one-second updates
        // (which run while the fix is fresh) and then takes the note away.
        check(c.until([] { return std::strstr(T_NAV_ALARM_sState().sResult, "Saved") != nullptr; }),
              "the saved track noted");
        check(c.until([] {
          return T_NAV_ALARM_sState().nUINoteCount == 0 && T_ALARM_State().u32ActiveAlarms == 0;
        }),
              "the note gone by itself");
        check(c.closeMenus(), "menus closed");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();

        // The targets: VDMs on the same line from here.
        for (const SHIP& s : kShips) line.send(Reports(s));
        // The pool's count under the pool's lock: the NMEA task writes it.
        check(SUPPORT_bWaitUntil(
                  [] {
                    L_MUTEX_Guard guard(RES_AIS_DATA);
                    return T_NMEA_u32GetAisNumOfTargets() == 3;
                  },
                  kWaitMs),
              "three targets");
        // The line carries AIS now and the port takes no more fixes: the
        // fix runs out and the chart says so, once; EXIT takes it away.
        check(SUPPORT_bWaitUntil(
                  [] {
                    const char* z = T_NAV_ALARM_pLastError(nullptr);
                    return z != nullptr && std::strcmp(z, No_GPS_Receiver_Connected[0]) == 0 &&
                           T_ALARM_State().eShown == NAV_UI_ALARM;
                  },
                  kWaitMs),
              "\"No GPS Receiver Connected\" shown");
        // The alarm task takes the keys by a request to the keyboard task:
        // EXIT once that request was handled.
        check(SUPPORT_MENU_bSettled() && c.tap(DKEY_EXIT,
                                               [] {
                                                 return T_ALARM_State().u32ActiveAlarms == 0 &&
                                                        !T_NAV_ALARM_sState().bUIErrorActive;
                                               }),
              "the GPS note taken away by EXIT");
        check(s32(DBID_CVEW) == CHART_VIEW_PRIORITY, "the chart still shown");

        // "AIS" -> "CPA Limits": 00.50 NM and 01:05.
        // Without a fix the chart raises its note again after a while, and the
        // note takes the keys: EXIT takes it away before each walk.
        auto clearNote = [&] {
          if (T_ALARM_State().u32ActiveAlarms == 0) return true;
          return SUPPORT_MENU_bSettled() &&
                 c.tap(DKEY_EXIT, [] { return T_ALARM_State().u32ActiveAlarms == 0; });
        };
        // A note that comes back during the walk takes its key: the walk
        // starts again from the chart, a few times at most.
        auto openAis = [&](LANGUAGE_TEXT pItem, NAV_EDIT_STATE eState) {
          for (int nTry = 0; nTry < 4; ++nTry) {
            if (clearNote() && SUPPORT_MENU_bOpenTab(c.pad(), ACCESSORY_TAB_PRIORITY) &&
                SUPPORT_MENU_bDownTo(c.pad(), AIS_Menu) &&
                c.tap(DKEY_CURSOR_RIGHT, [] { return Entry(CPA_Limits) != nullptr; }) &&
                SUPPORT_MENU_bDownTo(c.pad(), pItem) &&
                c.tap(DKEY_CURSOR_RIGHT, [eState] { return State() == eState; })) {
              return true;
            }
            clearNote();
            c.closeMenus();
          }
          return false;
        };
        check(openAis(CPA_Limits, NAV_EDIT_AIS_CPA_LIMIT), "\"CPA Limits\" opened");
        check(std::string(T_NAV_EDIT_sAisLimitsForTest().sCPA) == "00.00NM" &&
                  std::string(T_NAV_EDIT_sAisLimitsForTest().sTCPA) == "00:00",
              "00.00NM and 00:00");
        check(c.Picture("nav_edit_cpa_limits_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(Px(image, 195, 75) == Slot(32) && Px(image, 195 + 200, 185) == Slot(241),
              "the CPA row focused");
        auto limits = [] { return T_NAV_EDIT_sAisLimitsForTest(); };
        auto step = [&](DKEY key, const std::function<bool(const T_NAV_EDIT_AIS_VIEW&)>& f) {
          return c.tap(key, [&] { return f(limits()); });
        };
        check(step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.eState == 2; }), "the CPA window");
        check(step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 1; }) &&
                  step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 3; }),
              "over the point");
        for (char c5 = '1'; c5 <= '5'; ++c5) {
          check(step(DKEY_CURSOR_UP, [c5](const auto& v) { return v.sCPA[3] == c5; }), "up");
        }
        check(c.Picture("nav_edit_cpa_value_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 4; }) &&
                  step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.eState == 3; }),
              "to the TCPA row");
        check(step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.eState == 4; }) &&
                  step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 1; }) &&
                  step(DKEY_CURSOR_UP, [](const auto& v) { return v.sTCPA[1] == '1'; }) &&
                  step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 3; }) &&
                  step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.nPosition == 4; }),
              "the TCPA seconds");
        for (char c5 = '1'; c5 <= '5'; ++c5) {
          check(step(DKEY_CURSOR_UP, [c5](const auto& v) { return v.sTCPA[4] == c5; }), "up");
        }
        check(std::string(limits().sCPA) == "00.50NM" && std::string(limits().sTCPA) == "01:05",
              std::string("00.50NM and 01:05: ") + limits().sCPA + " " + limits().sTCPA);
        check(step(DKEY_CURSOR_RIGHT, [](const auto& v) { return v.eState == 5; }), "the Save row");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) > 0; }),
              "\"Save Changes?\" asked");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }), "Yes");
        check(std::fabs(f32(DBID_SCPA) - 0.5f) < 1e-6f && u32(DBID_STCP) == 65, "both written");
        check(c.closeMenus(), "menus closed");

        // "Target List": three rows; DOWN, RIGHT puts the cursor on BULKER.
        check(openAis(Target_List, NAV_AIS_LIST), "\"Target List\" opened");
        check(c.Picture("nav_edit_ais_list_unit.png", NAV_EDIT_LAYER, &image), "picture");
        const S32 X0 = T_NAV_EDIT_sAisListForTest().s32Left;
        check(X0 == 80, "X0 80");
        check(Px(image, X0, 24) == Slot(32), "the body of eight rows");
        check(ShowsIcon(image, cargo_boat_0, X0 - 3, 480 - 107 - 47 - 14, 237), "the cargo ship");
        check(ShowsIcon(image, passenger_boat_0, X0 - 3, 480 - 107 - 94 - 14, 237), "the ferry");
        check(Px(image, X0 + 300, 480 - 107 - 19) == Slot(241), "the first row highlighted");
        check(c.tap(DKEY_CURSOR_DOWN, [] { return T_NAV_EDIT_sAisListForTest().nSelIndex == 1; }), "down");
        check(c.Picture("nav_edit_ais_list_down_unit.png", NAV_EDIT_LAYER, &image), "picture");
        check(ShowsIcon(image, dredge_boat_0, X0 - 3, 480 - 107 - 14, 237), "the dredger");
        auto ink = [&](S32 y0, S32 y1) {
          for (S32 y = y0; y <= y1; ++y) {
            for (S32 x = X0 + 12; x < X0 + 150; ++x) {
              if (Px(image, x, y) == Slot(35)) return true;
            }
          }
          return false;
        };
        check(ink(373 + 9, 373 + 18) && ink(373 - 10, 373 - 3), "\"NORTHERN S-\" over \"TAR\"");
        check(c.tap(DKEY_CURSOR_RIGHT, [] { return State() == NAV_EDIT_NONE; }), "the list closed");
        check(c.until([] { return active(); }), "the cursor on");
        const double dLat = Reported(kShips[1].dLat), dLon = Reported(kShips[1].dLon);
        const POINT pt = OwnMercator(dLat, dLon);
        check(c.until([&] { return s32(DBID_ICLT) == pt.y && s32(DBID_ICLN) == pt.x; }),
              "the cursor at BULKER: " + std::to_string(s32(DBID_ICLT)) + "/" + std::to_string(pt.y) + " " +
                  std::to_string(s32(DBID_ICLN)) + "/" + std::to_string(pt.x));
        check(f32(DBID_ICTD) == static_cast<float>(dLat) && f32(DBID_ICND) == static_cast<float>(dLon),
              "its degrees");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();

        // POWER held until the unit ends (status 10), saving its settings.
        c.closeMenus();
        if (const int n = c.holdPowerUntil(
                [&] { return DB_SUPPORT_s64Stored(sRoot + "/usr/varnoth", DBID_STCP) == 65; });
            n != 0)
          return n;
        c.pad().bRelease(DKEY_POWER);
        L_SEMA_WaitTicks(SEMA_VORREL_FIRST_RX, kWaitMs);  // the unit ends the process meanwhile
        return 99;
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        SUPPORT_vWriteStore(
            {{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNCS, 17}, {DBID_SDBO, 0}, {DBID_SAIS, TRUE}});
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 10) << SUPPORT_sOutputTail(result);
  // What the unit saved, as the settings tool shows it.
  EXPECT_NE(Peek(sRoot, "-f SCPA").find("0.500000"), std::string::npos) << Peek(sRoot, "-f SCPA");
  EXPECT_NE(Peek(sRoot, "STCP").find(" 65"), std::string::npos) << Peek(sRoot, "STCP");
}

}  // namespace

}  // namespace test_nav_edit_track_ais_unit
