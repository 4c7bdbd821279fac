// The manager screen run in the test's own thread: the settings database, a
// store started as the unit starts it (root group "Home"), the fonts, the
// palettes and an 800 x 480 headless screen; mailboxes stand in for the
// alarm, view, keyboard and menu tasks, and the test takes the click
// semaphores itself. Items are made through the store's own calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/h_memory.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "manager/t_nav_group.h"
#include "nav/nav_patterns.h"
#include "nav/navmath.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

namespace mgrtest {

constexpr double kLat = 44.50;  // the waters of the test
constexpr double kLon = -87.50;

inline POINT Mercator(double dLat, double dLon) {
  const POSITION pos{dLat, dLon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

// The clicks since the last look: good and bad, taken from the semaphores.
struct CLICKS {
  int nGood = 0, nBad = 0;
  bool operator==(const CLICKS&) const = default;
};
inline CLICKS Clicks() {
  CLICKS c;
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS) ++c.nGood;
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS) ++c.nBad;
  return c;
}
inline void PrintTo(const CLICKS& c, std::ostream* os) { *os << c.nGood << " good, " << c.nBad << " bad"; }
inline constexpr CLICKS kGood{1, 0};
inline constexpr CLICKS kBad{0, 1};
inline constexpr CLICKS kNoClick{0, 0};

inline S32 Incn() {
  S32 s = -1;
  H_DATABASE_bFetchS32(DBID_INCN, &s, nullptr, nullptr);
  return s;
}

class Manager : public ::testing::Test {
 protected:
  SUPPORT_ScratchRoot m_root;
  std::vector<U32> m_buffer = std::vector<U32>(G_SCREEN_WIDTH * G_SCREEN_HEIGHT / 2);
  BITMAP m_bitmap{};
  WINDOW_SPECIFICATION m_window{};

  void SetUp() override {
    DB_SUPPORT_vSetUp();
    for (auto [mailbox, sema] : {std::pair{M_ALARM, SEMA_MBOX_ALARM}, std::pair{M_VIEW, SEMA_MBOX_VIEW},
                                 std::pair{M_KEYB, SEMA_MBOX_KEYB}, std::pair{M_MENU, SEMA_MBOX_MENU}}) {
      L_MBOX_DefineSema(mailbox, sema);
    }
    u32(DBID_TALR, M_ALARM);
    u32(DBID_TVUE, M_VIEW);
    u32(DBID_TKBD, M_KEYB);
    u32(DBID_TMNU, M_MENU);
    u32(DBID_CCST, STATE_NORMAL_RUN);
    u32(DBID_IDTM, 1700000000);
    static const bool bFonts = [] {
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE && NAV_PATTERNS_bInit() == TRUE;
    }();
    ASSERT_TRUE(bFonts);
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    gr_SetColorPalette(gCOLOR_pcolColorTable + 148);
    T_CHART_vLoadPalette(PALETTE2);
    T_CHART_vClearForTest();
    G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &m_bitmap, m_buffer.data());
    m_window.currentLayer = CHART_VIEW_PRIORITY;
    m_window.activeWindow = SPLIT_FULL_WINDOW;
    m_window.drawWindowType = SPLIT_FULL_WINDOW;
    m_window.drawWindow = WINDOW_LOCATION{0, G_SCREEN_HEIGHT - 1, G_SCREEN_WIDTH - 1, 0};
    u32(DBID_CVEW, CHART_VIEW_PRIORITY);
    u32(DBID_IPFI, 1);
    const POINT boat = Mercator(kLat - 0.18, kLon);  // 20 km south of the marks
    s32(DBID_ILAT, boat.y);
    s32(DBID_ILON, boat.x);
    f(DBID_IHDG, 0.0f);
    u32(DBID_SCUV, FALSE);
    u32(DBID_SDTM, 0);
    u32(DBID_SIPF, 6);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OFF);
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    T_NAV_GROUP_vResetForTest();
    Clicks();
  }
  void TearDown() override {
    for (MBOX m : {M_ALARM, M_VIEW, M_KEYB, M_MENU}) {
      while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
    }
  }

  static void u32(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void s32(FOURCHARID id, S32 v) {
    H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void f(FOURCHARID id, float v) {
    H_DATABASE_bUpdateEverythingFloat(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }

  static U16 root() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

  // A waypoint at dNorth, dEast metres from the test's point; its slot.
  static U16 waypoint(const char* zName, double dNorth = 0, double dEast = 0, U8 u8Icon = 3) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u8Icon = u8Icon;
    const POINT pt = Mercator(kLat + dNorth / 111000.0, kLon + dEast / (111000.0 * 0.7133));
    wp.pt = pt;
    std::strncpy(wp.sName, zName, sizeof wp.sName);
    return T_NAV_nAddWaypoint(&wp, TRUE);
  }
  static U16 group(const char* zName, U16 u16Parent) {
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = 0xFFFF;
    h.u16FirstBodyIndex = 0xFFFF;
    std::strncpy(h.sName, zName, sizeof h.sName);
    const U16 g = T_NAV_GROUP_DATA_nNewGroup(&h);
    EXPECT_NE(g, 0xFFFF);
    if (u16Parent != 0xFFFF) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, g)) << zName;
    }
    return g;
  }
  static void link(U16 u16Group, U16 u16Item) {
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Item)) << std::hex << u16Group << " " << u16Item;
  }
  // A route through the slots; its id.
  static U16 route(const char* zName, std::vector<U16> points) {
    ROUTE r{};
    r.nCount = static_cast<U32>(points.size());
    r.u32DateTime = 1700000000;
    std::strncpy(r.sName, zName, sizeof r.sName);
    std::copy(points.begin(), points.end(), r.anWaypoint);
    const U16 u16Slot = T_NAV_nAddRoute(&r);
    EXPECT_LT(u16Slot, 50);
    return static_cast<U16>(0x8800 | u16Slot);
  }
  // A saved track through the points (metres from the test's point); its id.
  static U16 track(const char* zName, std::vector<std::pair<double, double>> points) {
    auto pTrack = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pTrack->sHeader);
    for (auto [n, e] : points) {
      U_NAV_vAddTrackPoint(pTrack.get(), Mercator(kLat + n / 111000.0, kLon + e / (111000.0 * 0.7133)), 0,
                           FALSE);
    }
    const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 1700000000, zName, FALSE);
    EXPECT_LT(u16Slot, 50);
    return static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Slot);
  }
  // A group made of the named waypoints (linked in order); its id.
  static U16 groupOf(const char* zName, U16 u16Parent, std::vector<U16> items) {
    const U16 g = group(zName, u16Parent);
    for (U16 u : items) link(g, u);
    return g;
  }
  static GROUP_SLOT& slot(U16 u16Id) {
    return *reinterpret_cast<GROUP_SLOT*>(&T_NAV_TWR_pWaypointArray()[u16Id == 0xCFFF ? 2999 : u16Id & 0x0FFF]);
  }

  static MSG_KEY_CHANGE Key(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP) {
    MSG_KEY_CHANGE m{};
    m.key = u32Key;
    m.state = KEY_DOWN;
    m.count = 1;
    m.cursor = eCursor;
    return m;
  }
  // A key as the navigation task hands it on: TRUE when the manager took it.
  static bool press(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP) {
    MSG_KEY_CHANGE m = Key(u32Key, eCursor);
    return T_NAV_GROUP_bHandleKeys(&m) != FALSE;
  }
  static bool pad(CURSOR_POSITION eCursor) { return press(KEY_CURSOR, eCursor); }

  // The screen opened on the default group, its clicks taken.
  static void open() {
    T_NAV_GROUP_vSetup();
    Clicks();
  }
  void draw() { T_NAV_GROUP_vRender(&m_bitmap, &m_window); }
  COLOR at(S32 x, S32 y) const {
    const auto* px = reinterpret_cast<const COLOR*>(m_buffer.data());
    return px[(G_SCREEN_HEIGHT - 1 - y) * G_SCREEN_WIDTH + x];
  }
  static COLOR slotColour(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

  static T_NAV_GROUP_VIEW view() { return T_NAV_GROUP_sViewForTest(); }
  static std::vector<U16> list() {
    std::vector<U16> v(3100);
    v.resize(T_NAV_GROUP_u32ListForTest(v.data(), 3100));
    return v;
  }
  static U16 highlighted() {
    const T_NAV_GROUP_VIEW v = view();
    return v.u16HighlightIndex < 6 ? v.au16ShowItemIDs[v.u16HighlightIndex] : 0xFFFF;
  }
};

}  // namespace mgrtest
