// The route information window and the search on the whole unit in the
// normal running state (the boat on channel 2, keys through the keypad, the
// store laid out through its own calls): a route's "Info" from its menu,
// scrolled and checked leg by leg against a rhumb line of the test's own,
// true and magnetic; a name typed into "Search By Name", the results, the
// upper bar refusing in search mode, and "Jump To".
#include <gtest/gtest.h>

#include "manager_unit.h"
#include "rhumb.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_group_route_search_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace mgrunit;

namespace {

// A tap and the state it leads to (the popup's or the info window's).
bool TapUntil(SUPPORT_Keypad& pad, DKEY key, const std::function<bool()>& bDone) {
  return pad.bTap(key) && SUPPORT_bWaitUntil(bDone, kWaitMs);
}
bool PopupUp() { return T_NAV_GROUP_sViewForTest().bPopupActive != FALSE; }

// n taps, each seen by the key layer; the navigation task takes them in
// order, so the state the last leads to is waited for after them.
bool Taps(SUPPORT_Keypad& pad, DKEY key, int n) {
  for (int i = 0; i < n; ++i) {
    if (!pad.bTap(key)) return false;
  }
  return true;
}

}  // namespace

// "Info" on RT001 (eight waypoints near 34 degrees north, one leg at 5
// degrees true): six rows with more below; SOUTH to the last row shown and
// once more scrolls by one (rows above and below); SOUTH on the eighth
// refuses. Every leg within 0.1 degree and 0.5 percent of the rhumb line on
// the International ellipsoid; with magnetic headings and a variation of 10
// each bearing is 10 less, the 5-degree leg 355.
TEST(ManagerRouteUnit, InfoFromTheRouteMenu) {
  SUPPORT_ScratchRoot root;
  RunUnitOn(root, false, [](SUPPORT_Keypad& keypad, const TREE&) {
    const std::vector<mgrtest::DEG> deg = mgrtest::EightWaypoints();
    ROUTE r{};
    r.nCount = static_cast<U32>(deg.size());
    r.u32DateTime = 1700000000;
    std::strcpy(r.sName, "RT001");
    for (size_t i = 0; i < deg.size(); ++i) {
      r.anWaypoint[i] =
          SUPPORT_NAV_u16Waypoint(("P" + std::to_string(i + 1)).c_str(), Mercator(deg[i].dLat, deg[i].dLon));
    }
    const U16 rt = static_cast<U16>(0x8800 | T_NAV_nAddRoute(&r));
    const U16 g = SUPPORT_NAV_u16Group("ROUTES", T_NAV_GROUP_DATA_nGetRootGroup());
    check(T_NAV_GROUP_DATA_bAddLink(g, rt) != FALSE && T_NAV_GROUP_DATA_bSetDefaultGroup(g) != FALSE,
          "RT001 in the default group");
    check(OpenFromTheMenu(keypad), "opened from the Nav tab");
    check(Highlighted(T_NAV_GROUP_sViewForTest()) == rt, "RT001 highlighted");

    auto openInfo = [&] {
      check(TapUntil(keypad, DKEY_CURSOR_RIGHT, PopupUp), "the route's menu");
      check(Taps(keypad, DKEY_CURSOR_DOWN, 8), "down to Info");
      check(TapUntil(keypad, DKEY_CURSOR_RIGHT, [] { return T_NAV_GROUP_sRouteInfoForTest().bOpen; }),
            "Info opens the window");
    };
    openInfo();
    T_NAV_GROUP_ROUTE_INFO v = T_NAV_GROUP_sRouteInfoForTest();
    check(v.u16Route == rt && v.u16Rows == 8 && v.u16Shown == 6 && v.u16First == 0, "six of eight rows");
    Screen("manager_unit_route_info.png");

    // SOUTH to the last row shown, then scrolling.
    for (int i = 0; i < 5; ++i) {
      check(TapUntil(keypad, DKEY_CURSOR_DOWN,
                     [i] { return T_NAV_GROUP_sRouteInfoForTest().u16Highlight == i + 1; }),
            "SOUTH to row " + std::to_string(i + 1));
    }
    DrainClicks();
    check(TapUntil(keypad, DKEY_CURSOR_DOWN, [] { return T_NAV_GROUP_sRouteInfoForTest().u16First == 1; }) &&
              Clicked(SEMA_KEYCLICK_GOOD),
          "SOUTH scrolls by one");
    v = T_NAV_GROUP_sRouteInfoForTest();
    check(v.u16Highlight == 5 && v.u16First > 0 && v.u16First + v.u16Shown < v.u16Rows,
          "rows above and below");
    Screen("manager_unit_route_info_scrolled.png");
    check(TapUntil(keypad, DKEY_CURSOR_DOWN, [] { return T_NAV_GROUP_sRouteInfoForTest().u16First == 2; }),
          "the eighth");
    DrainClicks();
    check(keypad.bTap(DKEY_CURSOR_DOWN) && Clicked(SEMA_KEYCLICK_BAD), "SOUTH on the eighth refuses");
    check(T_NAV_GROUP_sRouteInfoForTest().u16First == 2, "nothing moved");

    // Every leg against the rhumb line.
    v = T_NAV_GROUP_sRouteInfoForTest();
    std::vector<double> trueBearings;
    for (size_t k = 0; k + 1 < deg.size(); ++k) {
      const mgrtest::RHUMB h = mgrtest::Rhumb(deg[k].dLat, deg[k].dLon, deg[k + 1].dLat, deg[k + 1].dLon);
      const T_NAV_GROUP_ROUTE_INFO_ROW& row = v.aRows[k + 1];
      const double dDiff = std::fabs(std::remainder(row.dBearing - h.dBearing, 360.0));
      check(row.bLeg && h.dMetres > 1000 && dDiff < 0.1 &&
                std::fabs(row.dLength - h.dMetres) < h.dMetres * 0.005,
            "leg " + std::to_string(k) + ": " + std::to_string(row.dBearing) + " deg " +
                std::to_string(row.dLength) + " m against " + std::to_string(h.dBearing) + " deg " +
                std::to_string(h.dMetres) + " m");
      trueBearings.push_back(row.dBearing);
    }
    check(std::fabs(trueBearings[1] - 5.0) < 0.1, "the second leg at 5 degrees true");

    // Magnetic headings, variation 10.
    check(TapUntil(keypad, DKEY_EXIT, [] { return !T_NAV_GROUP_sRouteInfoForTest().bOpen; }), "EXIT closes");
    H_DATABASE_bUpdateValueU32(DBID_SUHD, U_DEG_MAGNETIC, P_NORMAL);
    H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    openInfo();
    v = T_NAV_GROUP_sRouteInfoForTest();
    bool bAll = true;
    for (size_t k = 0; k < trueBearings.size(); ++k) {
      bAll = bAll && std::fabs(v.aRows[k + 1].dBearing - std::fmod(trueBearings[k] + 350.0, 360.0)) < 1e-9;
    }
    char ac[16];
    std::snprintf(ac, sizeof ac, "%03.0f", v.aRows[2].dBearing);
    check(bAll && std::string(ac) == "355", std::string("magnetic bearings, the 5-degree leg ") + ac);
    Screen("manager_unit_route_info_magnetic.png");
    check(TapUntil(keypad, DKEY_EXIT, [] { return !T_NAV_GROUP_sRouteInfoForTest().bOpen; }), "EXIT closes");
  });
}

// Options, "Search By", "Name"; "AB" typed with the character editor and
// "Enter": "CRAB POT" and "Abbey" found, not "Bay", "A B" or "Dock"; the
// upper bar refuses in search mode; "Jump To" opens the result's group with
// it highlighted.
TEST(ManagerSearchUnit, ByNameTypedAndJumpTo) {
  SUPPORT_ScratchRoot root;
  RunUnitOn(root, false, [](SUPPORT_Keypad& keypad, const TREE&) {
    const U16 g = SUPPORT_NAV_u16Group("POTS", T_NAV_GROUP_DATA_nGetRootGroup());
    std::vector<U16> w;
    for (const char* z : {"CRAB POT", "Abbey", "Bay", "A B", "Dock"}) {
      w.push_back(StoreWaypoint(z, 100.0 * static_cast<double>(w.size()), 0));
      check(T_NAV_GROUP_DATA_bAddLink(g, w.back()) != FALSE, z);
    }
    check(T_NAV_GROUP_DATA_bSetDefaultGroup(g) != FALSE, "POTS the default group");
    check(OpenFromTheMenu(keypad), "opened from the Nav tab");

    // Up to the lower bar and its options: "Search By", "Name".
    check(
        Tap(keypad, DKEY_CURSOR_UP, [](const T_NAV_GROUP_VIEW& v) { return v.eState == STATE_OPTIONS_MENU; }),
        "the bar");
    check(TapUntil(keypad, DKEY_CURSOR_RIGHT, PopupUp), "the options menu");
    check(Taps(keypad, DKEY_CURSOR_DOWN, 2), "down to Search By");
    check(Taps(keypad, DKEY_CURSOR_RIGHT, 1), "Search By opens");
    auto titled = [](const char* z) {
      return [z] {
        const POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
        return p != nullptr && p->bActive && p->strTitle != nullptr && std::string(p->strTitle[0]) == z;
      };
    };
    check(TapUntil(keypad, DKEY_CURSOR_RIGHT, titled("Search By Name")), "the Search By Name window");

    // The character editor: the first place, the blank stepped on to 'A',
    // the second to 'B'; EXIT confirms.
    check(TapUntil(keypad, DKEY_CURSOR_RIGHT, [] { return T_NAV_GROUP_bTextEntryForTest() != FALSE; }),
          "text entry");
    check(Taps(keypad, DKEY_CURSOR_UP, 4) && Taps(keypad, DKEY_CURSOR_RIGHT, 1) &&
              Taps(keypad, DKEY_CURSOR_UP, 5),
          "A and B");
    Screen("manager_unit_search_typed.png");
    check(TapUntil(keypad, DKEY_EXIT, [] { return T_NAV_GROUP_bTextEntryForTest() == FALSE; }), "confirmed");
    check(Taps(keypad, DKEY_CURSOR_DOWN, 1), "down to Enter");
    check(TapUntil(keypad, DKEY_CURSOR_RIGHT,
                   [] { return T_NAV_GROUP_sViewForTest().eMode == MODE_SEARCH && !PopupUp(); }),
          "Enter searches");
    std::vector<U16> ids(3100);
    ids.resize(T_NAV_GROUP_u32ListForTest(ids.data(), 3100));
    std::sort(ids.begin(), ids.end());
    check(ids == std::vector<U16>{std::min(w[0], w[1]), std::max(w[0], w[1])}, "CRAB POT and Abbey only");
    Screen("manager_unit_search_results.png");

    // The upper bar in search mode: EAST refuses.
    check(Tap(keypad, DKEY_CURSOR_UP,
              [](const T_NAV_GROUP_VIEW& v) { return v.eState == STATE_OPTIONS_MENU; }) &&
              Tap(keypad, DKEY_CURSOR_UP,
                  [](const T_NAV_GROUP_VIEW& v) { return v.eState == STATE_SORTBY_MENU; }),
          "the upper bar");
    const S16 s16Sort = T_NAV_GROUP_sViewForTest().s16SortBy;
    DrainClicks();
    check(keypad.bTap(DKEY_CURSOR_RIGHT) && Clicked(SEMA_KEYCLICK_BAD), "no order change in search mode");
    check(T_NAV_GROUP_sViewForTest().s16SortBy == s16Sort, "the order kept");
    check(Tap(keypad, DKEY_CURSOR_DOWN,
              [](const T_NAV_GROUP_VIEW& v) { return v.eState == STATE_OPTIONS_MENU; }) &&
              Tap(keypad, DKEY_CURSOR_DOWN,
                  [](const T_NAV_GROUP_VIEW& v) { return v.eState == STATE_ITEM_LIST; }),
          "back to the results");

    // "Jump To" on the first result.
    const U16 u16First = Highlighted(T_NAV_GROUP_sViewForTest());
    check(TapUntil(keypad, DKEY_CURSOR_RIGHT, PopupUp), "the result's menu");
    check(Tap(keypad, DKEY_CURSOR_RIGHT, [](const T_NAV_GROUP_VIEW& v) { return v.eMode == MODE_BROWSE; }),
          "Jump To");
    const T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    check(v.u16CurrentGroupID == g && Highlighted(v) == u16First, "POTS open, the result highlighted");
  });
}

}  // namespace test_nav_group_route_search_unit
