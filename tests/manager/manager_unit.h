// The manager's whole-unit tests share this: the unit in the normal
// running state, readouts off, the boat (GPS on channel 2) 20 km south of
// the marks; the store of the test; the screen's pictures, the keys and the
// clicks. The test takes the click semaphores itself, the tone task kept
// out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "core/h_database.h"
#include "core/u_shutdown.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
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
#include "navdata/t_nav_nvram_movinand.h"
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
#include "support/paths.h"

namespace mgrunit {

inline constexpr int kWaitMs = 20000;
inline constexpr double kLat = 44.50, kLon = -87.50;

inline void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

inline POINT Mercator(double dLat, double dLon) {
  const POSITION pos{dLat, dLon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The boat 20 km south of the marks, a GGA and an RMC.
inline std::string BoatFix() {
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

inline U16 StoreWaypoint(const char* zName, double dNorth, double dEast) {
  return SUPPORT_NAV_u16Waypoint(zName,
                                 Mercator(kLat + dNorth / 111000.0, kLon + dEast / (111000.0 * 0.7133)));
}

// In the root: BAY (empty), DOCK ... JETTY, LAKE (four waypoints), MARINA,
// NOOK, POINT, route R1 (DOCK, EDDY, FUEL), track T1, linked in A-to-Z
// order; "SNDG" names LAKE.
inline TREE Store() {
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
inline PNGDUMP_IMAGE Screen(const char* zName) {
  T_VIEW_s32RefreshesSinceLastRequest();
  S32 n = 0;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return (n += T_VIEW_s32RefreshesSinceLastRequest()) >= 2;
      },
      kWaitMs);
  const std::string sPath = std::string(SUPPORT_zBinaryDir()) + "/" + zName;
  PNGDUMP_IMAGE image;
  check(HS_FRAMEBUFFER_bSnapshot(sPath.c_str()) && PNGDUMP_bRead(sPath.c_str(), &image), sPath);
  std::printf("picture: %s\n", sPath.c_str());
  return image;
}
// The colour at (x, y), y upwards.
inline U16 At(const PNGDUMP_IMAGE& img, int x, int y) {
  return img.au16Pixels[static_cast<size_t>((479 - y) * img.nWidth + x)];
}
inline bool Is(const PNGDUMP_IMAGE& img, int x, int y, U32 u32Slot) {
  return At(img, x, y) == static_cast<U16>(gCOLOR_pcolColorTable[u32Slot]);
}
// The first and last x of the slot's colour in the box.
inline std::pair<int, int> Span(const PNGDUMP_IMAGE& img, U32 u32Slot, int x0, int x1, int y0, int y1) {
  int lo = 9999, hi = -1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (Is(img, x, y, u32Slot)) lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

// --- keys and clicks ----------------------------------------------------------------------------

inline void DrainClicks() {
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS) {
  }
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS) {
  }
}
inline bool Clicked(SEMA sema) { return L_SEMA_WaitTicks(sema, kWaitMs) == lsSUCCESS; }

// A key the keypad lacks, as the keyboard task mails it to its owner.
inline bool MailKey(U32 u32Key) {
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

inline S32 Incn() {
  S32 s = -1;
  H_DATABASE_bFetchS32(DBID_INCN, &s, nullptr, nullptr);
  return s;
}

// A tap of the pad and the state it leads to.
inline bool Tap(SUPPORT_Keypad& pad, DKEY key, const std::function<bool(const T_NAV_GROUP_VIEW&)>& bDone) {
  return pad.bTap(key) && SUPPORT_bWaitUntil([&] { return bDone(T_NAV_GROUP_sViewForTest()); }, kWaitMs);
}

inline U16 Highlighted(const T_NAV_GROUP_VIEW& v) {
  return v.u16HighlightIndex < 6 ? v.au16ShowItemIDs[v.u16HighlightIndex] : 0xFFFF;
}

// The test's own preview scale over the waypoints' box.
inline S32 ScaleOver(const std::vector<U16>& ids) {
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

// The unit released with a fix on the scratch root, the store laid out
// (when bLay), the menu and keypad ready; then the body.
inline void RunUnitOn(const SUPPORT_ScratchRoot& root, bool bLay,
                      const std::function<void(SUPPORT_Keypad&, const TREE&)>& body) {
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
        const TREE t = bLay ? Store() : TREE{};
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");
        // The receiver goes on sending its fix as a real one does, twice a
        // second: without it the chart raises "No GPS Receiver Connected"
        // some seconds in, and that alarm takes the next key.
        std::optional<SUPPORT_Every> receiver(std::in_place, 500, [&] { line.send(BoatFix()); });
        if (SUPPORT_nUnitCheckFailures() == 0) body(keypad, t);
        receiver.reset();
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        task_disabled[TONETASK - 1] = TRUE;
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The same on a root of its own, the store laid out.
inline void RunUnit(const std::function<void(SUPPORT_Keypad&, const TREE&)>& body) {
  SUPPORT_ScratchRoot root;
  RunUnitOn(root, true, body);
}

// Opened from the main menu's "Nav" tab: "Waypoints, Routes, Tracks" and
// cursor right.
inline bool OpenFromTheMenu(SUPPORT_Keypad& keypad) {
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

// --- the item files ------------------------------------------------------------------------

struct ITEM_FILE {
  std::vector<U8> abRecord;  // the record, without the file's header
  WAYPOINT wp{};             // decoded (waypoint folder)
  ROUTE route{};             // decoded (route folder)
};
// Every file of a store folder by its slot.
inline std::map<U32, ITEM_FILE> Folder(const SUPPORT_ScratchRoot& root, const char* zDir, U32 u32Bytes) {
  std::map<U32, ITEM_FILE> m;
  for (const auto& e : std::filesystem::directory_iterator(root.file(zDir))) {
    const std::string sName = e.path().filename().string();
    if (sName.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<U8> ab((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ab.size(), T_NAV_NVRAM_HEADER_BYTES + u32Bytes) << sName << ": a whole file";
    if (ab.size() != T_NAV_NVRAM_HEADER_BYTES + u32Bytes) continue;
    ITEM_FILE f;
    f.abRecord.assign(ab.begin() + T_NAV_NVRAM_HEADER_BYTES, ab.end());
    if (u32Bytes == T_NAV_WAYPOINT_BYTES) {
      T_NAV_vDecodeWaypoint(
          std::span<const U8, T_NAV_WAYPOINT_BYTES>(f.abRecord.data(), T_NAV_WAYPOINT_BYTES), &f.wp);
    } else if (u32Bytes == T_NAV_ROUTE_BYTES) {
      T_NAV_vDecodeRoute(std::span<const U8, T_NAV_ROUTE_BYTES>(f.abRecord.data(), T_NAV_ROUTE_BYTES),
                         &f.route);
    }
    m[static_cast<U32>(std::stoul(sName))] = f;
  }
  return m;
}
inline std::map<U32, ITEM_FILE> WaypointFiles(const SUPPORT_ScratchRoot& root) {
  return Folder(root, T_NAV_NVRAM_WPTS_DIR, T_NAV_WAYPOINT_BYTES);
}
// The waypoint slots (status 1-3) whose record is named zName.
inline std::vector<U32> Named(const std::map<U32, ITEM_FILE>& m, const char* zName) {
  std::vector<U32> v;
  for (const auto& [slot, f] : m) {
    const U8 u8Status = f.wp.u8Status & 0x3F;
    if (u8Status >= 1 && u8Status <= 3 && std::strncmp(f.wp.sName, zName, 12) == 0) v.push_back(slot);
  }
  return v;
}

// --- in the unit ---------------------------------------------------------------------------

inline std::vector<U16> List() {
  std::vector<U16> v(3100);
  v.resize(T_NAV_GROUP_u32ListForTest(v.data(), 3100));
  return v;
}
inline U16 InList(const char* zName) {
  for (U16 u : List()) {
    char ac[24] = {};
    if (u < 3000) {
      std::memcpy(ac, T_NAV_pGetWaypoint(u)->sName, 12);
    } else if ((u & 0xC000) == 0xC000) {
      std::memcpy(ac, T_NAV_pGetGroupSlot(u)->sHeader.sName, 12);
    }
    if (std::strcmp(ac, zName) == 0) return u;
  }
  return 0xFFFF;
}
// The pad moves the highlight onto the item of the open directory.
inline bool MoveTo(SUPPORT_Keypad& keypad, U16 u16Id) {
  for (int n = 0; n < 40; ++n) {
    const T_NAV_GROUP_VIEW v = T_NAV_GROUP_sViewForTest();
    if (Highlighted(v) == u16Id) return true;
    const std::vector<U16> l = List();
    const auto it = std::find(l.begin(), l.end(), u16Id);
    if (it == l.end() || v.u16HighlightIndex >= 6) return false;
    const bool bUp = (it - l.begin()) < v.u16FirstShowItemIndexInList + v.u16HighlightIndex;
    if (!Tap(keypad, bUp ? DKEY_CURSOR_UP : DKEY_CURSOR_DOWN, [&](const T_NAV_GROUP_VIEW& w) {
          return w.u16HighlightIndex != v.u16HighlightIndex ||
                 w.u16FirstShowItemIndexInList != v.u16FirstShowItemIndexInList;
        })) {
      return false;
    }
  }
  return false;
}
// The unit shut down as on a power-off: the settings saved (the next start
// must not take the store for one from before groups).
inline void ShutDown() {
  FOURCHARID aKeep[] = {DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aKeep);
}

}  // namespace mgrunit
