// The chart cursor on the running unit: with a GPS on channel 2 and the
// chart view at scale 17 (32 mercator metres a pixel), the cursor pad puts
// the cursor a pixel east of the boat and takes EXIT; released five pixels
// from a waypoint the cursor snaps onto it, a short press moves it off by a
// pixel and the snap brings it back; EXIT puts it away. A mark then stores
// the boat's position as the first default waypoint.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "support/keys.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/dd_keyboard.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr S32 kPixel = 32;

std::string sentence(const std::string& sBody) {
  unsigned char c = 0;
  for (size_t i = 1; i < sBody.size(); ++i) c ^= static_cast<unsigned char>(sBody[i]);
  char sTail[8];
  std::snprintf(sTail, sizeof sTail, "*%02X\r\n", c);
  return sBody + sTail;
}

void check(bool bOk, const char* zWhat) { SUPPORT_vUnitCheck(bOk, zWhat); }

S32 s32(FOURCHARID id) {
  S32 s = 0;
  H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
  return s;
}
bool active() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(DBID_ICAC, &b, nullptr, nullptr) && b;
}

TEST(NavCursorUnit, PadSnapExitAndMarkOnTheChart) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        const std::string sGGA = sentence("$GPGGA,081500,4759.460,N,12221.000,W,1,08,0.9,5.4,M,46.9,M,,");
        const std::string sRMC = sentence("$GPRMC,081500,A,4759.460,N,12221.000,W,000.0,000.0,120326,,");
        // Every wait keeps the fix fresh.
        auto until = [&](const std::function<bool()>& f) {
          return SUPPORT_bWaitUntil(
              [&] {
                line.send(sGGA);
                line.send(sRMC);
                return f();
              },
              kWaitMs);
        };
        check(until([] { return T_NAV_bGPSDetected(); }), "the GPS detected");
        H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
        check(until([] { return s32(DBID_ICPM) == 32768; }), "the chart drawn at scale 17");
        const POINT boat{s32(DBID_ILON), s32(DBID_ILAT)};
        WAYPOINT w{};
        w.u8Status = T_NAV_SLOT_WAYPOINT;
        w.u32DateTime = 1000;
        w.pt = POINT{boat.x + 6 * kPixel, boat.y};
        std::snprintf(w.sName, sizeof w.sName, "SNAP");
        const U16 u16Snap = T_NAV_nAddWaypoint(&w, TRUE);
        check(u16Snap != 0xFFFF, "a waypoint 6 pixels east of the boat");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");

        check(keypad.bSet(DKEY_CURSOR_RIGHT, true), "east pressed");
        check(until([&] { return active() && s32(DBID_ICLN) == boat.x + kPixel; }),
              "the cursor on, a pixel east of the boat");
        check(s32(DBID_ICLT) == boat.y, "on the boat's latitude");
        check(keypad.bSet(DKEY_CURSOR_RIGHT, false), "east released");
        check(until([&] { return s32(DBID_ICLN) == boat.x + 6 * kPixel; }), "snapped onto the waypoint");
        U32 u32Cursor = 0xFFFF;
        H_DATABASE_bFetchU32(DBID_ICWP, &u32Cursor, nullptr, nullptr);
        check(u32Cursor == u16Snap, "the waypoint under the cursor");

        check(keypad.bSet(DKEY_CURSOR_RIGHT, true), "east pressed again");
        check(until([&] { return s32(DBID_ICLN) == boat.x + 7 * kPixel; }), "a pixel off the waypoint");
        check(keypad.bSet(DKEY_CURSOR_RIGHT, false), "released again");
        check(until([&] { return s32(DBID_ICLN) == boat.x + 6 * kPixel; }), "back on the waypoint");

        check(keypad.bTap(DKEY_EXIT), "EXIT");
        check(until([] { return !active(); }), "EXIT put the cursor away");

        T_NAV_vHandleMark();
        U32 u32Last = 0xFFFF;
        check(until([&] {
                return H_DATABASE_bFetchU32(DBID_CLWC, &u32Last, nullptr, nullptr) && u32Last != u16Snap;
              }),
              "a new last waypoint");
        {
          L_MUTEX_Guard guard(RES_NAV_DATA);
          const WAYPOINT* p = T_NAV_pGetWaypoint(u32Last);
          check(p != nullptr && std::string(p->sName) == "WP001", "named WP001");
          check(p != nullptr && p->pt.x == boat.x && p->pt.y == boat.y, "at the boat");
        }
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNCS, 17}, {DBID_SDBO, 0}});
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace
