// The waypoint edit and route screens on the running unit: nothing in the
// unit opens them, so the test calls their set-ups in the menu task's
// place; every key then comes through the keypad FIFO, the keyboard task
// and the navigation task, and the screen is read from the frame-buffer's
// PNG.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "lang/lang_texts.h"
#include "manager/t_nav_edit.h"
#include "nav/chart_unit.h"
#include "nav/navmath.h"
#include "navdata/t_nav_twr.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_edit_screens_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace chartunit;

namespace {

// Counters and last values from the waypoint screen's callbacks. They are atomics because the
// callbacks run on the navigation task, not on the test's thread. 0xFFFF marks a slot that no save
// has reported yet.
std::atomic<int> s_nSaves{0};
std::atomic<U32> s_u32SavedSlot{0xFFFF};
std::atomic<int> s_nCancels{0};
// The slot is stored before the count goes up. A test that waits for the count to reach 1
// therefore always reads the slot that this save reported.
void Saved(U32 u32Slot) {
  s_u32SavedSlot = u32Slot;
  ++s_nSaves;
}
// Only counts. The slot handed to a cancel is not checked.
void Cancelled(U32) { ++s_nCancels; }

// The dump holds 800 by 480 pixels with its top row first, while these coordinates count y up from
// the bottom. Row 479 - y is read, so y 0 is the last row stored and y 479 is the first.
COLOR Px(const PNGDUMP_IMAGE& image, S32 x, S32 y) {
  return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
}
// Turns a colour-table index into its colour, so pixels are compared with palette slots such as
// 128 and 129.
COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }
// The sub-state numbers used below come from the walk in this test: 1 the name row, 3 latitude, 4
// its value, 5 longitude, 7 the icon and 9 Save. Rows are odd and a row's value is the next even
// number.
U32 Sub() { return T_NAV_EDIT_sWaypointForTest().eState; }

TEST(NavEditScreensUnit, AWaypointsHemisphereTurnedAndSavedByKeys) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    // Zero-initialised, so the four name bytes copied below stay terminated for the strcmp at the
    // end.
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.u8Icon = 3;
    w.u32DateTime = 1700000000;
    const POSITION pos{47.5, -122.25};
    nv_DegrToMeter(&pos, &w.pt);
    std::memcpy(w.sName, "DOCK", 4);
    T_NAV_vSaveWaypoint(0, &w, TRUE, FALSE);
    // Read back after the save, so the result is compared with the stored metres and not with a
    // fresh conversion.
    const POINT pt0 = T_NAV_pGetWaypoint(0)->pt;

    T_NAV_EDIT_vEditWaypointSetup(0, Saved, Cancelled, Edit_Waypoint);
    check(T_NAV_EDIT_eState() == NAV_EDIT_WAYPOINT && Sub() == 1, "open on the name row");
    PNGDUMP_IMAGE image;
    check(c.Picture("nav_edit_waypoint_name_unit.png", NAV_EDIT_LAYER, &image), "picture");
    // x 600, y 300 lies inside the panel. x 297 is left of the row labels, where the focused row
    // shows slot 128 and the others show slot 129. y 340 is the name row and y 287 is the latitude
    // row.
    check(Px(image, 600, 300) == Slot(129), "the panel");
    check(Px(image, 297, 340) == Slot(128), "the name row focused, left of its label");
    check(Px(image, 297, 287) == Slot(129), "the latitude row not");

    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 3; }), "down: latitude");
    check(c.Picture("nav_edit_waypoint_lat_unit.png", NAV_EDIT_LAYER, &image), "picture");
    check(Px(image, 297, 287) == Slot(128), "the latitude row focused");
    check(Px(image, 297, 340) == Slot(129), "the name row not");

    check(c.tap(DKEY_CURSOR_RIGHT, [] { return Sub() == 4; }), "right: its value");
    // The sub-state stays at 4 when the value changes, so the wait is on the latitude's dirty flag
    // instead.
    check(c.tap(DKEY_CURSOR_UP, [] { return T_NAV_EDIT_sWaypointForTest().bLatDirty != FALSE; }),
          "up: N to S");
    // Left from a value returns to its row. Each down after that steps two sub-states, from row to
    // row: 3, 5, 7, 9.
    check(c.tap(DKEY_CURSOR_LEFT, [] { return Sub() == 3; }), "left: the row");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 5; }), "down: longitude");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 7; }), "down: icon");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 9; }), "down: save");
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return s_nSaves.load() == 1; }), "right: saved");
    check(T_NAV_EDIT_eState() == NAV_EDIT_NONE, "the screen gone");
    check(s_u32SavedSlot.load() == 0 && s_nCancels.load() == 0, "pSave(0)");
    const POINT pt = T_NAV_pGetWaypoint(0)->pt;
    check(pt.x == pt0.x, "x unchanged");
    // Turning the hemisphere negates the north metres within two for rounding. If pt0.y is about
    // 6,000,000, pt.y is about -6,000,000 and their sum is at most 2 in size.
    check(std::abs(pt.y + pt0.y) <= 2,
          "y turned south: " + std::to_string(pt.y) + " for " + std::to_string(pt0.y));
    // The name row was passed over without entering it, so the stored name stays as it was.
    check(std::strcmp(T_NAV_pGetWaypoint(0)->sName, "DOCK") == 0, "the name kept");
  });
  // The body runs in a child process; it must exit, and with status 0. On failure the child's last
  // output is printed.
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// --- the route screens --------------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;

// A position in degrees, kept apart from the unit's metre points.
struct DEG {
  double dLat, dLon;
};
// The test's own rhumb line on a sphere, 60 nm to the degree: bearing in
// degrees true, length in metres.
std::pair<double, double> Rhumb(DEG a, DEG b) {
  // Mercator's isometric latitude, ln tan(pi/4 + phi/2). d * pi / 360 is half the latitude in
  // radians.
  auto psi = [](double d) { return std::log(std::tan(kPi / 4 + d * kPi / 360.0)); };
  const double dLambda = (b.dLon - a.dLon) * kPi / 180.0;
  // atan2 of the longitude change over the isometric change gives the course. A negative result is
  // folded into 0 to 360.
  double dBearing = std::atan2(dLambda, psi(b.dLat) - psi(a.dLat)) * 180.0 / kPi;
  if (dBearing < 0) dBearing += 360.0;
  // The distance is the latitude change in minutes over cos(bearing). On an east-west line that
  // divides by about zero, so the longitude minutes times cos(latitude) are used instead. For 0.06
  // degrees north on 5 degrees: 3.6 / 0.99619 = 3.614 nm, or about 6693 m.
  const double dNm = std::fabs(b.dLat - a.dLat) > 1e-9
                         ? std::fabs((b.dLat - a.dLat) * 60.0 / std::cos(dBearing * kPi / 180.0))
                         : std::fabs(b.dLon - a.dLon) * 60.0 * std::cos(a.dLat * kPi / 180.0);
  return {dBearing, dNm * 1852.0};
}
// The longitude of the point at dLat on a rhumb line of that bearing.
double RhumbLon(DEG a, double dLat, double dBearing) {
  auto psi = [](double d) { return std::log(std::tan(kPi / 4 + d * kPi / 360.0)); };
  // The inverse of Rhumb's course: the longitude change is tan(bearing) times the isometric
  // change, turned back into degrees. It places BRAVO exactly 5 degrees true from ALFA.
  return a.dLon + std::tan(dBearing * kPi / 180.0) * (psi(dLat) - psi(a.dLat)) * 180.0 / kPi;
}

std::atomic<int> s_nRouteSelects{0};
std::atomic<U32> s_u32Route{0xFFFF};
std::atomic<BOOLEAN> s_bReverse{FALSE};
// The index and direction are stored before the count goes up, so a wait on the count sees both.
void RouteChosen(U32 u32Index, BOOLEAN bReverse) {
  s_u32Route = u32Index;
  s_bReverse = bReverse;
  ++s_nRouteSelects;
}

TEST(NavEditScreensUnit, RouteLegsDirectionAndAnAppendedWaypoint) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    const DEG a{47.50, -122.30};
    const DEG b{47.56, RhumbLon(a, 47.56, 5.0)};  // a true 5 degree leg
    // DELTA and ECHO are placed freely. Only the ALFA to BRAVO leg has a set bearing.
    const DEG d{47.52, -122.18};
    const DEG e{47.45, -122.24};
    const DEG aWp[] = {a, b, d, e};
    const char* azNames[] = {"ALFA", "BRAVO", "DELTA", "ECHO"};
    for (U32 i = 0; i < 4; ++i) {
      WAYPOINT w{};
      w.u8Status = T_NAV_SLOT_WAYPOINT;
      w.u8Icon = 3;
      // Each waypoint gets its own time. The names are copied without a terminator into the zeroed
      // record.
      w.u32DateTime = 1700000000 + i;
      const POSITION pos{aWp[i].dLat, aWp[i].dLon};
      nv_DegrToMeter(&pos, &w.pt);
      std::memcpy(w.sName, azNames[i], std::strlen(azNames[i]));
      T_NAV_vSaveWaypoint(i, &w, TRUE, FALSE);
    }
    // R1 runs ALFA, BRAVO, DELTA (slots 0, 1, 2). ECHO stays outside the route so it can be
    // appended later.
    ROUTE r{};
    r.nCount = 3;
    r.u32DateTime = 1700000000;
    std::memcpy(r.sName, "R1", 2);
    r.anWaypoint[0] = 0;
    r.anWaypoint[1] = 1;
    r.anWaypoint[2] = 2;
    check(T_NAV_bSaveRoute(0, &r, TRUE) != FALSE, "route 0 stored");

    // The legs against the test's own rhumb lines.
    T_NAV_EDIT_vRouteInfoSetup(0, Route_Info);
    // A copy of the screen's route view, taken while the screen is open.
    T_NAV_EDIT_ROUTE_VIEW v = T_NAV_EDIT_sRouteForTest();
    // Three waypoints give two legs. Each bearing must be within 0.3 degrees and each length
    // within 1 percent of the test's own rhumb line.
    for (U32 i = 0; i < 2; ++i) {
      const auto [dBearing, dMetres] = Rhumb(aWp[i], aWp[i + 1]);
      check(v.abLeg[i] && std::fabs(v.afBRG[i] - dBearing) <= 0.3 &&
                std::fabs(v.afDTG[i] - dMetres) <= 0.01 * dMetres,
            "leg " + std::to_string(i) + ": " + std::to_string(v.afBRG[i]) + " / " +
                std::to_string(dBearing) + ", " + std::to_string(v.afDTG[i]) + " / " +
                std::to_string(dMetres));
    }
    PNGDUMP_IMAGE image;
    check(c.Picture("nav_edit_route_info_unit.png", NAV_EDIT_LAYER, &image), "picture");
    check(Px(image, 300, 200) == Slot(129), "the list panel");
    check(c.tap(DKEY_EXIT, [] { return T_NAV_EDIT_eState() == NAV_EDIT_NONE; }), "EXIT closes");

    // Magnetic degrees with a variation of 10: the 5 degree leg reads 355.
    H_DATABASE_bUpdateValueU32(DBID_SUHD, U_DEG_MAGNETIC, P_NORMAL);
    // The variation is subtracted from true and the result wrapped: 5 - 10 = -5, which reads 355.
    H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // The screen is opened again after the unit change, and its view is read afresh.
    T_NAV_EDIT_vRouteInfoSetup(0, Route_Info);
    v = T_NAV_EDIT_sRouteForTest();
    check(std::fabs(v.afBRG[0] - 355.0) <= 0.3, "magnetic: " + std::to_string(v.afBRG[0]));
    check(c.Picture("nav_edit_route_info_magnetic_unit.png", NAV_EDIT_LAYER, &image), "picture");
    check(c.tap(DKEY_EXIT, [] { return T_NAV_EDIT_eState() == NAV_EDIT_NONE; }), "EXIT closes");

    // The select list with its direction row: right, down, right.
    check(T_NAV_EDIT_bSelectRouteSetup(TRUE, RouteChosen, nullptr, Route_Info) != FALSE, "the select list");
    check(c.Picture("nav_edit_select_route_unit.png", NAV_EDIT_LAYER, &image), "picture");
    // The list opens on its direction row. Right turns it to Reverse; down then moves onto R1 at
    // position 0, and right hands over (0, TRUE) and closes the list.
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return T_NAV_EDIT_sRouteForTest().bReverse != FALSE; }), "Reverse");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return T_NAV_EDIT_sRouteForTest().nSelPosition == 0; }), "R1");
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return s_nRouteSelects.load() == 1; }), "chosen");
    check(s_u32Route.load() == 0 && s_bReverse.load() != FALSE, "pSelect(0, TRUE)");
    check(T_NAV_EDIT_eState() == NAV_EDIT_NONE, "the list closed");

    // Edit: ECHO appended to the route and saved.
    T_NAV_EDIT_vEditRouteSetup(0, Saved, Cancelled, Edit_Route);
    // Sub-states of the route edit screen met below: 3 the waypoints row, 5 the route's own list,
    // 4 the list of all waypoints, 9 Save.
    auto sub = [] { return T_NAV_EDIT_sRouteForTest().eEditState; };
    check(c.tap(DKEY_CURSOR_DOWN, [&] { return sub() == 3; }), "the waypoints row");
    check(c.tap(DKEY_CURSOR_RIGHT, [&] { return sub() == 5; }), "the route's list");
    check(c.tap(DKEY_CURSOR_LEFT, [&] { return sub() == 4; }), "the list of all");
    // By name: ALFA, BRAVO, DELTA, ECHO.
    for (S32 i = 1; i <= 3; ++i)
      check(c.tap(DKEY_CURSOR_DOWN, [&] { return T_NAV_EDIT_sRouteForTest().nPosition == i; }), "down");
    // Three downs from ALFA at position 0 put the highlight on ECHO at position 3.
    check(c.Picture("nav_edit_route_edit_unit.png", NAV_EDIT_LAYER, &image), "picture");
    // The fourth row of the list of all (y 206) highlighted, right of its name.
    check(Px(image, 390, 215) == Slot(128), "ECHO highlighted");
    // The rows are 28 apart. ECHO's row starts at y 206 and ALFA's, three rows above it, at 206 +
    // 84 = 290, so y 215 and y 299 sit at the same height within their rows.
    check(Px(image, 390, 299) == Slot(129), "ALFA not");
    // Right appends the highlighted waypoint, taking the route from three entries to four.
    check(c.tap(DKEY_CURSOR_RIGHT, [&] { return T_NAV_EDIT_sRouteForTest().Route.nCount == 4; }), "appended");
    check(c.tap(DKEY_EXIT, [&] { return sub() == 3; }), "back to the row");
    check(c.tap(DKEY_CURSOR_DOWN, [&] { return sub() == 9; }), "Save");
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return s_nSaves.load() == 1; }), "saved");
    const ROUTE* p = T_NAV_pGetRoute(0);
    // Slot 3 is ECHO's, so the stored route now ends at ECHO.
    check(p->nCount == 4 && p->anWaypoint[3] == 3, "ECHO the stored route's fourth");
  });
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_edit_screens_unit
