// The "Waypoints, Routes, Tracks" screen on the whole unit in the normal
// running state, readouts off, the boat (GPS on channel 2) 20 km south of
// the marks: opened from the main menu's "Nav" tab with the keypad, walked
// with the cursor pad, its preview scale stepped, closed with EXIT; the
// screen read back from the frame buffer's pictures. The keys the keypad
// does not have (the scale keys, mark, go-to) reach the navigation task's
// mailbox as the keyboard task delivers them. The test takes the click
// semaphores itself, the tone task kept out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/h_memory.h"
#include "core/state.h"
#include "graphics/color.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "nav/gps_fix.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/nav_items.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr double kLat = 44.50, kLon = -87.50;

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

POINT Mercator(double dLat, double dLon) {
  const POSITION pos{dLat, dLon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The boat 20 km south of the marks, a GGA and an RMC.
std::string BoatFix() {
  const double dLat = kLat - 0.18, dLon = std::fabs(kLon);
  char ac[160];
  std::snprintf(ac, sizeof ac, "%02d%07.4f,N,%03d%07.4f,W", int(dLat), (dLat - int(dLat)) * 60.0, int(dLon),
                (dLon - int(dLon)) * 60.0);
  return NAV_TEST_sSentence(std::string("GPGGA,120000,") + ac + ",1,08,0.9,10.0,M,46.9,M,,") +
         NAV_TEST_sSentence(std::string("GPRMC,120000,A,") + ac + ",0.0,0.0,130626,,,A");
}

// --- the store of the test ------------------------------------------------------------------

struct TREE {
  U16 lake = 0xFFFF, bay = 0xFFFF;
  std::vector<U16> rootItems, lakeItems;
};

U16 StoreWaypoint(const char* zName, double dNorth, double dEast) {
  return SUPPORT_NAV_u16Waypoint(zName,
                                 Mercator(kLat + dNorth / 111000.0, kLon + dEast / (111000.0 * 0.7133)));
}

// In the root: BAY (empty), DOCK ... JETTY, LAKE (four waypoints), MARINA,
// NOOK, POINT, route R1 (DOCK, EDDY, FUEL), track T1, linked in A-to-Z
// order; "SNDG" names LAKE.
TREE Store() {
  TREE t;
  const U16 root = T_NAV_GROUP_DATA_nGetRootGroup();
  auto link = [&](U16 g, U16 item) { check(T_NAV_GROUP_DATA_bAddLink(g, item) != FALSE, "linked"); };
  t.bay = SUPPORT_NAV_u16Group("BAY", root);
  t.rootItems.push_back(t.bay);
  const char* azBefore[] = {"DOCK", "EDDY", "FUEL", "HUMP", "INLET", "JETTY"};
  for (int i = 0; i < 6; ++i) {
    const U16 w = StoreWaypoint(azBefore[i], 150.0 * i, -300);
    link(root, w);
    t.rootItems.push_back(w);
  }
  t.lake = SUPPORT_NAV_u16Group("LAKE", root);
  for (int i = 0; i < 4; ++i) {
    const U16 w = StoreWaypoint(("LK" + std::to_string(i)).c_str(), 600.0 * (i / 2), 900.0 * (i % 2));
    link(t.lake, w);
    t.lakeItems.push_back(w);
  }
  t.rootItems.push_back(t.lake);
  for (const char* z : {"MARINA", "NOOK", "POINT"}) {
    const U16 w = StoreWaypoint(z, -400, 200);
    link(root, w);
    t.rootItems.push_back(w);
  }
  ROUTE r{};
  r.nCount = 3;
  r.u32DateTime = 1700000000;
  std::strcpy(r.sName, "R1");
  std::copy_n(t.rootItems.begin() + 1, 3, r.anWaypoint);
  const U16 r1 = static_cast<U16>(0x8800 | T_NAV_nAddRoute(&r));
  link(root, r1);
  t.rootItems.push_back(r1);
  static TRACK s_track;
  U_NAV_vClearTrack(&s_track.sHeader);
  U_NAV_vAddTrackPoint(&s_track, Mercator(kLat, kLon), 0, FALSE);
  U_NAV_vAddTrackPoint(&s_track, Mercator(kLat + 0.004, kLon + 0.004), 0, FALSE);
  const U16 t1 = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() |
                                  T_NAV_nAddTrack(&s_track, 1700000000, "T1", FALSE));
  link(root, t1);
  t.rootItems.push_back(t1);
  check(T_NAV_GROUP_DATA_bSetDefaultGroup(t.lake) != FALSE, "LAKE the default group");
  return t;
}

// --- the screen ---------------------------------------------------------------------------------

// The screen after the view task has drawn at least two frames since now.
PNGDUMP_IMAGE Screen(const char* zName) {
  T_VIEW_s32RefreshesSinceLastRequest();
  S32 n = 0;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return (n += T_VIEW_s32RefreshesSinceLastRequest()) >= 2;
      },
      kWaitMs);
  const std::string sPath = std::string(SH_BINARY_DIR) + "/" + zName;
  PNGDUMP_IMAGE image;
  check(HS_FRAMEBUFFER_bSnapshot(sPath.c_str()) && PNGDUMP_bRead(sPath.c_str(), &image), sPath);
  std::printf("picture: %s\n", sPath.c_str());
  return image;
}
// The colour at (x, y), y upwards.
U16 At(const PNGDUMP_IMAGE& img, int x, int y) {
  return img.au16Pixels[static_cast<size_t>((479 - y) * img.nWidth + x)];
}
bool Is(const PNGDUMP_IMAGE& img, int x, int y, U32 u32Slot) {
  return At(img, x, y) == static_cast<U16>(gCOLOR_pcolColorTable[u32Slot]);
}
// The first and last x of the slot's colour in the box.
std::pair<int, int> Span(const PNGDUMP_IMAGE& img, U32 u32Slot, int x0, int x1, int y0, int y1) {
  int lo = 9999, hi = -1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (Is(img, x, y, u32Slot)) lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

// --- keys and clicks ----------------------------------------------------------------------------

void DrainClicks() {
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS) {
  }
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS) {
  }
}
bool Clicked(SEMA sema) { return L_SEMA_WaitTicks(sema, kWaitMs) == lsSUCCESS; }

// A key the keypad lacks, as the keyboard task mails it to its owner.
bool MailKey(U32 u32Key) {
  auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  p->header.Cmd = CMD_ID_KEY_CHANGE;
  p->key = u32Key;
  p->state = KEY_DOWN;
  p->count = 1;
  p->cursor = CURSOR_UP;
  if (L_MBOX_Send(M_NAV, &p->header.msghdr, EXTREMELY_HIGH_PRIORITY, 0) != lsSUCCESS) {
    H_MEMORY_vFree(p);
    return false;
  }
  return true;
}

S32 Incn() {
  S32 s = -1;
  H_DATABASE_bFetchS32(DBID_INCN, &s, nullptr, nullptr);
  return s;
}

// A tap of the pad and the state it leads to.
bool Tap(SUPPORT_Keypad& pad, DKEY key, const std::function<bool(const T_NAV_GROUP_VIEW&)>& bDone) {
  return pad.bTap(key) && SUPPORT_bWaitUntil([&] { return bDone(T_NAV_GROUP_sViewForTest()); }, kWaitMs);
}

U16 Highlighted(const T_NAV_GROUP_VIEW& v) {
  return v.u16HighlightIndex < 6 ? v.au16ShowItemIDs[v.u16HighlightIndex] : 0xFFFF;
}

// The test's own preview scale over the waypoints' box.
S32 ScaleOver(const std::vector<U16>& ids) {
  POINT min = T_NAV_pGetWaypoint(ids[0])->pt, max = min;
  for (U16 id : ids) {
    const POINT p = T_NAV_pGetWaypoint(id)->pt;
    min.x = std::min(min.x, p.x), min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x), max.y = std::max(max.y, p.y);
  }
  auto bits = [](U32 v) { return v == 0 ? 0 : 32 - __builtin_clz(v); };
  const U32 dx = static_cast<U32>(max.x - min.x), dy = static_cast<U32>(max.y - min.y);
  const int nx = bits(dx == 0 ? 163053568u : 326107136u / dx / 2);
  const int ny = bits(dy == 0 ? 96468992u : 192937984u / dy / 2);
  return std::clamp(std::max(32 - nx, 32 - ny), 9, 23);
}

// The unit released with a fix, the store laid out, the menu and keypad
// ready; then the body.
void RunUnit(const std::function<void(SUPPORT_Keypad&, const TREE&)>& body) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(BoatFix());
                    return T_NAV_sGetActions().u32GpsRegistrations >= 1;
                  },
                  kWaitMs),
              "the receiver detected");
        check(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        const TREE t = Store();
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");
        if (SUPPORT_nUnitCheckFailures() == 0) body(keypad, t);
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        task_disabled[TONETASK - 1] = TRUE;
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// Opened from the main menu's "Nav" tab: "Waypoints, Routes, Tracks" and
// cursor right.
bool OpenFromTheMenu(SUPPORT_Keypad& keypad) {
  if (!SUPPORT_MENU_bOpenTab(keypad, NAV_TAB_PRIORITY) ||
      !SUPPORT_MENU_bDownTo(keypad, Waypoints_Routes_Tracks)) {
    return false;
  }
  DrainClicks();
  SUPPORT_MENU_vAdvanceClock(501);
  return keypad.bTap(DKEY_CURSOR_RIGHT) &&
         SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() != FALSE; }, kWaitMs) &&
         SUPPORT_MENU_bSettled();
}

}  // namespace

TEST(ManagerUnit, OpenedFromTheMenuWalkedByTheKeypadAndClosed) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    check(OpenFromTheMenu(keypad), "opened from the Nav tab");
    check(Clicked(SEMA_KEYCLICK_GOOD), "the good click");
    T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    check(v.u16CurrentGroupID == t.lake && v.eState == STATE_ITEM_LIST, "LAKE open, the list in focus");
    check(Highlighted(v) == t.lakeItems[0], "row 0 a waypoint");
    check(Incn() == 16, "INCN 16, not " + std::to_string(Incn()));
    check(v.u16PathDepth == 2 && std::string(v.aacPath[0]) == "Home" && std::string(v.aacPath[1]) == "LAKE",
          "the path Home / LAKE");
    check(SUPPORT_MENU_bMenuIs(MAIN_GRP_MENU), "the menus make way");

    PNGDUMP_IMAGE img = Screen("manager_unit_open.png");
    // Eight rows: labels from x 416 in slot 35, values right-aligned to 785 in 241.
    int nLabels = 0, nValues = 0;
    for (int y : {244, 217, 190, 163, 136, 109, 82}) {
      const int lo = Span(img, 35, 400, 560, y, y + 12).first;
      nLabels += lo >= 416 && lo <= 419;
    }
    for (int y : {244, 190, 163, 136, 109, 82, 55}) {
      const int hi = Span(img, 241, 600, 799, y, y + 12).second;
      nValues += hi >= 781 && hi <= 785;
    }
    check(nLabels == 7, "seven labels from x 416: " + std::to_string(nLabels));
    check(nValues == 7, "seven values ending at x 785: " + std::to_string(nValues));
    check(Is(img, 419, 276, 32) && Is(img, 420, 277, 32) && Is(img, 419, 420, 32), "the preview's frame");
    check(Is(img, 417, 300, 239) && Is(img, 782, 300, 236), "its bevel");
    const int cx = (421 + 778) / 2, cy = (278 + 418) / 2;
    int nWater = 0;
    for (auto [dx, dy] : {std::pair{-50, 40}, {50, 40}, {-50, -40}, {50, -40}})
      nWater += Is(img, cx + dx, cy + dy, 100);
    check(!Is(img, cx, cy, 100) && nWater >= 3, "the waypoint at the centre, on water");

    // The scale keys: one step each way, refused at 9 and 23.
    DrainClicks();
    check(MailKey(32) && Clicked(SEMA_KEYCLICK_GOOD) && Incn() == 15, "key 32 steps down");
    check(MailKey(64) && Clicked(SEMA_KEYCLICK_GOOD) && Incn() == 16, "key 64 steps up");
    H_DATABASE_bUpdateValueS32(DBID_INCN, 9, P_NORMAL);
    check(MailKey(32) && Clicked(SEMA_KEYCLICK_BAD) && Incn() == 9, "the bad click at 9");
    H_DATABASE_bUpdateValueS32(DBID_INCN, 23, P_NORMAL);
    check(MailKey(64) && Clicked(SEMA_KEYCLICK_BAD) && Incn() == 23, "the bad click at 23");

    // WEST: the root from list index 6, LAKE on row 1.
    check(Tap(keypad, DKEY_CURSOR_LEFT,
              [&](const T_NAV_GROUP_VIEW& w) { return w.u16CurrentGroupID != t.lake; }),
          "WEST");
    v = T_NAV_GROUP_sViewForTest();
    check(v.u16FirstShowItemIndexInList == 6 && v.u16HighlightIndex == 1 && Highlighted(v) == t.lake,
          "the root from index 6, LAKE on row 1");
    check(Incn() == ScaleOver(t.lakeItems), "INCN over LAKE's box: " + std::to_string(Incn()));
    img = Screen("manager_unit_root.png");
    bool bFrame = true;
    for (int y : {249, 250, 251, 287, 288, 289}) bFrame = bFrame && Is(img, 10, y, 241);
    check(bFrame && !Is(img, 10, 252, 241), "LAKE's row framed at 249-251 and 287-289");
    check(Is(img, 393, 102, 240) && Is(img, 393, 215, 240) && Is(img, 395, 101, 239) &&
              Is(img, 395, 216, 239) && Is(img, 395, 150, 241),
          "the thumb 114 px from y 102 at x 393-398");

    // SOUTH to T1.
    for (int i = 0; i < 5; ++i) {
      const U16 u16Before = Highlighted(T_NAV_GROUP_sViewForTest());
      check(Tap(keypad, DKEY_CURSOR_DOWN,
                [&](const T_NAV_GROUP_VIEW& w) { return Highlighted(w) != u16Before; }),
            "SOUTH");
    }
    check(Highlighted(T_NAV_GROUP_sViewForTest()) == t.rootItems.back() && Incn() == 15, "T1: INCN 15");

    // NORTH past the first row: the lower bar; again: the upper bar.
    while (T_NAV_GROUP_sViewForTest().eState == STATE_ITEM_LIST) {
      const T_NAV_GROUP_VIEW b = T_NAV_GROUP_sViewForTest();
      if (!Tap(keypad, DKEY_CURSOR_UP, [&](const T_NAV_GROUP_VIEW& w) {
            return w.u16HighlightIndex != b.u16HighlightIndex ||
                   w.u16FirstShowItemIndexInList != b.u16FirstShowItemIndexInList || w.eState != b.eState;
          })) {
        check(false, "NORTH");
        return;
      }
    }
    v = T_NAV_GROUP_sViewForTest();
    check(v.eState == STATE_OPTIONS_MENU && v.u16HighlightIndex == 0xFFFF, "the lower bar, no highlight");
    img = Screen("manager_unit_lower_bar.png");
    check(Is(img, 2, 331, 241) && Is(img, 2, 384, 241) && Span(img, 241, 2, 390, 100, 330).first == 9999,
          "the lower bar framed, no row");
    check(
        Tap(keypad, DKEY_CURSOR_UP, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SORTBY_MENU; }),
        "NORTH again");
    img = Screen("manager_unit_upper_bar.png");
    check(Is(img, 2, 385, 241) && Is(img, 2, 438, 241), "the upper bar framed");
    check(Span(img, 35, 100, 300, 393, 405).first != 9999, "round \"A to Z\"");

    // A waypoint stored meanwhile and linked nowhere goes when EXIT closes.
    const U16 loose = StoreWaypoint("LOOSE", 50, 50);
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SLEEP; }), "EXIT");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs), "closed");
    check(SUPPORT_bWaitUntil([&] { return T_NAV_pGetWaypoint(loose)->u8Status == T_NAV_SLOT_FREE; }, kWaitMs),
          "the unlinked waypoint collected");
    check(SUPPORT_bWaitUntil([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }, kWaitMs), "no menu");
  });
}

// Reopened: go-to on the highlighted waypoint starts the navigation to it
// and closes the screen.
TEST(ManagerUnit, ReopenedGoToNavigatesToTheHighlightedWaypointAndCloses) {
  RunUnit([](SUPPORT_Keypad& keypad, const TREE& t) {
    check(OpenFromTheMenu(keypad), "opened");
    check(Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_OPTIONS_MENU; }) &&
              Tap(keypad, DKEY_EXIT, [](const T_NAV_GROUP_VIEW& w) { return w.eState == STATE_SLEEP; }),
          "closed with EXIT twice");
    check(SUPPORT_bWaitUntil([] { return SUPPORT_MENU_bMenuIs(NO_MENU); }, kWaitMs), "no menu");
    check(OpenFromTheMenu(keypad), "reopened");
    check(Highlighted(T_NAV_GROUP_sViewForTest()) == t.lakeItems[0], "LAKE's first waypoint highlighted");
    DrainClicks();
    check(MailKey(256), "key 256");
    check(SUPPORT_bWaitUntil(
              [&] {
                U32 u = 0;
                return H_DATABASE_bFetchU32(DBID_IDWP, &u, nullptr, nullptr) && u == t.lakeItems[0];
              },
              kWaitMs),
          "navigating to it");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_bIsWPMWindowUp() == FALSE; }, kWaitMs),
          "the screen closed");
    check(Clicked(SEMA_KEYCLICK_GOOD), "the good click");
  });
}
