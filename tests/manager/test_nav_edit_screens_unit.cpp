// The waypoint edit screen on the running unit: nothing in the unit opens
// it, so the test calls its set-up in the menu task's place; every key
// then comes through the keypad FIFO, the keyboard task and the navigation
// task, and the screen is read from the frame-buffer's PNG.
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

using namespace chartunit;

namespace {

std::atomic<int> s_nSaves{0};
std::atomic<U32> s_u32SavedSlot{0xFFFF};
std::atomic<int> s_nCancels{0};
void Saved(U32 u32Slot) {
  s_u32SavedSlot = u32Slot;
  ++s_nSaves;
}
void Cancelled(U32) { ++s_nCancels; }

COLOR Px(const PNGDUMP_IMAGE& image, S32 x, S32 y) {
  return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
}
COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }
U32 Sub() { return T_NAV_EDIT_sWaypointForTest().eState; }

TEST(NavEditScreensUnit, AWaypointsHemisphereTurnedAndSavedByKeys) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.u8Icon = 3;
    w.u32DateTime = 1700000000;
    const POSITION pos{47.5, -122.25};
    nv_DegrToMeter(&pos, &w.pt);
    std::memcpy(w.sName, "DOCK", 4);
    T_NAV_vSaveWaypoint(0, &w, TRUE, FALSE);
    const POINT pt0 = T_NAV_pGetWaypoint(0)->pt;

    T_NAV_EDIT_vEditWaypointSetup(0, Saved, Cancelled, Edit_Waypoint);
    check(T_NAV_EDIT_eState() == NAV_EDIT_WAYPOINT && Sub() == 1, "open on the name row");
    PNGDUMP_IMAGE image;
    check(c.Picture("nav_edit_waypoint_name_unit.png", NAV_EDIT_LAYER, &image), "picture");
    check(Px(image, 600, 300) == Slot(129), "the panel");
    check(Px(image, 297, 340) == Slot(128), "the name row focused, left of its label");
    check(Px(image, 297, 287) == Slot(129), "the latitude row not");

    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 3; }), "down: latitude");
    check(c.Picture("nav_edit_waypoint_lat_unit.png", NAV_EDIT_LAYER, &image), "picture");
    check(Px(image, 297, 287) == Slot(128), "the latitude row focused");
    check(Px(image, 297, 340) == Slot(129), "the name row not");

    check(c.tap(DKEY_CURSOR_RIGHT, [] { return Sub() == 4; }), "right: its value");
    check(c.tap(DKEY_CURSOR_UP, [] { return T_NAV_EDIT_sWaypointForTest().bLatDirty != FALSE; }),
          "up: N to S");
    check(c.tap(DKEY_CURSOR_LEFT, [] { return Sub() == 3; }), "left: the row");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 5; }), "down: longitude");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 7; }), "down: icon");
    check(c.tap(DKEY_CURSOR_DOWN, [] { return Sub() == 9; }), "down: save");
    check(c.tap(DKEY_CURSOR_RIGHT, [] { return s_nSaves.load() == 1; }), "right: saved");
    check(T_NAV_EDIT_eState() == NAV_EDIT_NONE, "the screen gone");
    check(s_u32SavedSlot.load() == 0 && s_nCancels.load() == 0, "pSave(0)");
    const POINT pt = T_NAV_pGetWaypoint(0)->pt;
    check(pt.x == pt0.x, "x unchanged");
    check(std::abs(pt.y + pt0.y) <= 2,
          "y turned south: " + std::to_string(pt.y) + " for " + std::to_string(pt0.y));
    check(std::strcmp(T_NAV_pGetWaypoint(0)->sName, "DOCK") == 0, "the name kept");
  });
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace
