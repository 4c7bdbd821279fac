// The sort orders on the whole unit in the normal running state (the boat
// on channel 2, keys through the keypad): the upper bar stepped by the pad
// over a group of every kind, the listing read back after each step.
#include <gtest/gtest.h>

#include "manager_unit.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_group_sort_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace mgrunit;

namespace {

// The names of the listing, in order.
std::vector<std::string> ListedNames() {
  std::vector<U16> ids(3100);
  ids.resize(T_NAV_GROUP_u32ListForTest(ids.data(), 3100));
  std::vector<std::string> v;
  for (U16 u : ids) {
    const char* p = "?";
    size_t n = 1;
    if (u < 3000) {
      p = T_NAV_TWR_pWaypointArray()[u].sName, n = 12;
    } else if ((u & 0xC800) == 0x8800) {
      p = T_NAV_TWR_pRouteArray()[u & 0x3F].sName, n = 20;
    } else if ((u & 0xC800) == 0x8000) {
      p = T_NAV_pGetTrackHeader(u & 0x3F)->sName, n = 20;
    }
    v.emplace_back(p, strnlen(p, n));
  }
  return v;
}

}  // namespace

// A to Z and Z to A put Zebra before apple, Z to A b before B; three more
// EASTs to nearest first: the track, the route whose nearest waypoint is 1
// nm off, the waypoint 2 nm off, ... the empty route last; never the root.
TEST(ManagerSortUnit, TheUpperBarOrdersTheListing) {
  SUPPORT_ScratchRoot root;
  RunUnitOn(root, false, [](SUPPORT_Keypad& keypad, const TREE&) {
    // Nautical miles north of the boat.
    const double dBoatLat = kLat - 0.18;
    auto at = [&](const char* z, double dNm) {
      return SUPPORT_NAV_u16Waypoint(z, Mercator(dBoatLat + dNm / 60.0, kLon));
    };
    const U16 home = T_NAV_GROUP_DATA_nGetRootGroup();
    const U16 g = SUPPORT_NAV_u16Group("SORT", home);
    for (auto [z, d] : {std::pair{"Zebra", 2.0}, {"apple", 3.0}, {"b", 4.0}, {"B", 5.0}}) {
      check(T_NAV_GROUP_DATA_bAddLink(g, at(z, d)) != FALSE, z);
    }
    ROUTE r{};
    r.nCount = 2;
    r.u32DateTime = 1700000000;
    std::strcpy(r.sName, "Near");
    r.anWaypoint[0] = at("one", 1.0);
    r.anWaypoint[1] = at("six", 6.0);
    check(T_NAV_GROUP_DATA_bAddLink(g, static_cast<U16>(0x8800 | T_NAV_nAddRoute(&r))) != FALSE, "Near");
    ROUTE e{};
    e.u32DateTime = 1700000000;
    std::strcpy(e.sName, "Empty");
    check(T_NAV_GROUP_DATA_bAddLink(g, static_cast<U16>(0x8800 | T_NAV_nAddRoute(&e))) != FALSE, "Empty");
    static TRACK s_track;
    U_NAV_vClearTrack(&s_track.sHeader);
    U_NAV_vAddTrackPoint(&s_track, Mercator(kLat + 1.0, kLon), 0, FALSE);
    U_NAV_vAddTrackPoint(&s_track, Mercator(kLat + 1.01, kLon), 0, FALSE);
    const U16 t1 = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() |
                                    T_NAV_nAddTrack(&s_track, 1700000000, "Trk", FALSE));
    check(T_NAV_GROUP_DATA_bAddLink(g, t1) != FALSE, "Trk");
    check(T_NAV_GROUP_DATA_bSetDefaultGroup(g) != FALSE, "SORT the default group");

    check(OpenFromTheMenu(keypad), "opened from the Nav tab");
    using Names = std::vector<std::string>;
    check(ListedNames() == Names{"B", "Empty", "Near", "Trk", "Zebra", "apple", "b"}, "A to Z");
    // Up to the upper bar.
    for (int i = 0; i < 2; ++i) {
      const GROUP_MGR_INPUT_STATE eBefore = T_NAV_GROUP_sViewForTest().eState;
      check(Tap(keypad, DKEY_CURSOR_UP, [&](const T_NAV_GROUP_VIEW& w) { return w.eState != eBefore; }),
            "NORTH");
    }
    check(T_NAV_GROUP_sViewForTest().eState == STATE_SORTBY_MENU, "the upper bar in focus");
    DrainClicks();
    check(Tap(keypad, DKEY_CURSOR_RIGHT,
              [](const T_NAV_GROUP_VIEW& w) { return w.s16SortBy == SORTBY_Z_TO_A; }) &&
              Clicked(SEMA_KEYCLICK_GOOD),
          "EAST to Z to A");
    check(ListedNames() == Names{"Zebra", "Trk", "Near", "Empty", "b", "B", "apple"}, "Z to A");
    for (S16 s = SORTBY_NEWEST; s <= SORTBY_DISTANCE; ++s) {
      check(Tap(keypad, DKEY_CURSOR_RIGHT, [&](const T_NAV_GROUP_VIEW& w) { return w.s16SortBy == s; }),
            "EAST to " + std::to_string(s));
    }
    const Names nearest = ListedNames();
    check(nearest == Names{"Trk", "Near", "Zebra", "apple", "b", "B", "Empty"}, "nearest first");
    std::vector<U16> ids(3100);
    ids.resize(T_NAV_GROUP_u32ListForTest(ids.data(), 3100));
    check(std::find(ids.begin(), ids.end(), home) == ids.end(), "never the root group");
    Screen("manager_unit_nearest.png");
    check(keypad.bTap(DKEY_EXIT) && keypad.bTap(DKEY_EXIT) &&
              SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs),
          "closed");
  });
}

}  // namespace test_nav_group_sort_unit
