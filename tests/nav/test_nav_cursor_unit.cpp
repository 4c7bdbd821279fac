// The chart cursor on the running unit: with a GPS on channel 2 and the
// chart view at scale 17 (32 mercator metres a pixel), the cursor pad puts
// the cursor a pixel east of the boat and takes EXIT; held, each repeat
// steps further, the readouts following; released five pixels from a
// waypoint the cursor snaps onto it, a short press moves it off by a pixel
// and the snap brings it back; EXIT puts it away. A mark then stores the
// boat's position as the first default waypoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "chart_unit.h"
#include "nav/navmath.h"
#include "ui/h_keyboard.h"
#include "support/threads_check.h"
#include "support/unit_start.h"

namespace test_nav_cursor_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace chartunit;

namespace {

TEST(NavCursorUnit, PadSnapExitAndMarkOnTheChart) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    const POINT boat = c.boat;
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.u32DateTime = 1000;
    w.pt = POINT{boat.x + 6 * kPixel, boat.y};
    std::snprintf(w.sName, sizeof w.sName, "SNAP");
    const U16 u16Snap = T_NAV_nAddWaypoint(&w, TRUE);
    check(u16Snap != 0xFFFF, "a waypoint 6 pixels east of the boat");
    SUPPORT_Keypad& keypad = c.pad();

    check(keypad.bSet(DKEY_CURSOR_RIGHT, true), "east pressed");
    check(c.until([&] { return active() && s32(DBID_ICLN) == boat.x + kPixel; }),
          "the cursor on, a pixel east of the boat");
    check(s32(DBID_ICLT) == boat.y, "on the boat's latitude");
    check(keypad.bSet(DKEY_CURSOR_RIGHT, false), "east released");
    check(c.until([&] { return s32(DBID_ICLN) == boat.x + 6 * kPixel; }), "snapped onto the waypoint");
    check(u32(DBID_ICWP) == u16Snap, "the waypoint under the cursor");

    check(keypad.bSet(DKEY_CURSOR_RIGHT, true), "east pressed again");
    check(c.until([&] { return s32(DBID_ICLN) == boat.x + 7 * kPixel; }), "a pixel off the waypoint");
    check(keypad.bSet(DKEY_CURSOR_RIGHT, false), "released again");
    check(c.until([&] { return s32(DBID_ICLN) == boat.x + 6 * kPixel; }), "back on the waypoint");

    check(keypad.bTap(DKEY_EXIT), "EXIT");
    check(c.until([] { return !active(); }), "EXIT put the cursor away");

    T_NAV_vHandleMark();
    U32 u32Last = 0xFFFF;
    check(c.until([&] {
      return H_DATABASE_bFetchU32(DBID_CLWC, &u32Last, nullptr, nullptr) && u32Last != u16Snap;
    }),
          "a new last waypoint");
    L_MUTEX_Guard guard(RES_NAV_DATA);
    const WAYPOINT* p = T_NAV_pGetWaypoint(u32Last);
    check(p != nullptr && std::string(p->sName) == "WP001", "named WP001");
    check(p != nullptr && p->pt.x == boat.x && p->pt.y == boat.y, "at the boat");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// EAST held with the key clock standing still: each repeat the clock is
// moved on by comes as one event, and the cursor steps 1, then 7, 13 ... 55
// and from the eleventh event 57, 59 pixels; the position, bearing and
// distance from the boat follow every step.
TEST(NavCursorUnit, HeldPadStepsFurtherEachRepeatWithItsReadouts) {
  const SUPPORT_CHILD_RESULT result = RunOnChart([](CHART& c) {
    const POINT boat = c.boat;
    DD_KEYBOARD_vAdvanceClock(0);
    SUPPORT_Keypad& keypad = c.pad();
    check(keypad.bSet(DKEY_CURSOR_RIGHT, true), "east pressed");
    check(c.until([&] { return active() && s32(DBID_ICLN) == boat.x + kPixel; }), "a pixel east at once");
    tag_position posBoat{};
    nv_MeterToDegr(&boat, &posBoat);
    S32 nPixels = 1;
    for (U32 u32Event = 2; u32Event <= 12 && SUPPORT_nUnitCheckFailures() == 0; ++u32Event) {
      const S32 nStep =
          u32Event <= 10 ? 6 * static_cast<S32>(u32Event) - 5 : 55 + 2 * static_cast<S32>(u32Event - 10);
      const std::string sEvent =
          "event " + std::to_string(u32Event) + ", " + std::to_string(nStep) + " pixels";
      // The last event was taken in a scan that may not have counted itself
      // yet: the clock moves once two more scans have been counted.
      const U32 u32Scans = H_KEYBOARD_u32Scans();
      check(SUPPORT_bWaitUntil([&] { return H_KEYBOARD_u32Scans() - u32Scans >= 2; }, kWaitMs), "scans");
      DD_KEYBOARD_vAdvanceClock(u32Event == 2 ? H_KEYBOARD_CURSOR_FIRST_REPEAT_MS : H_KEYBOARD_REPEAT_MS);
      nPixels += nStep;
      const POINT want{boat.x + nPixels * kPixel, boat.y};
      check(c.until([&] { return s32(DBID_ICLN) == want.x; }), sEvent);
      check(s32(DBID_ICLT) == boat.y, sEvent + ": on the boat's latitude");
      tag_position pos{};
      nv_MeterToDegr(&want, &pos);
      check(c.until([&] {
        return std::fabs(f32(DBID_ICTD) - pos.lat) < 1e-4 && std::fabs(f32(DBID_ICND) - pos.lon) < 1e-4;
      }),
            sEvent + ": its degrees");
      check(std::fabs(f32(DBID_ICBH) - 90.0f) < 0.1f, sEvent + ": due east of the boat");
      // A mercator metre east is cos(latitude) metres on the ground.
      const double dMetres = nPixels * kPixel * std::cos(posBoat.lat * M_PI / 180.0);
      check(std::fabs(f32(DBID_ICBD) - dMetres) < 0.005 * dMetres, sEvent + ": its distance");
    }
    check(keypad.bSet(DKEY_CURSOR_RIGHT, false), "east released");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_cursor_unit
