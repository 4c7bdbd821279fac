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
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/grlib/gp_gl.h"
#include "instruments/t_alarm.h"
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
#include "nav/chart_fixture.h"
#include "support/db_support.h"
#include "support/nav_items.h"
#include "support/scratch_root.h"
#include "ui/layer_id.h"
#include "ui/t_messagebox.h"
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
  Chart m_chart;  // the database, fonts, palettes and the screen
  BITMAP& m_bitmap = m_chart.bitmap;
  WINDOW_SPECIFICATION& m_window = m_chart.window;

  void SetUp() override {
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
    m_chart.setBoat(Mercator(kLat - 0.18, kLon));  // 20 km south of the marks
    u32(DBID_SIPF, 6);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OFF);
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    T_NAV_GROUP_vResetForTest();
    T_NAV_vSetBusyPauseForTest([] {});
    T_NAV_GROUP_vSetItemPauseForTest(0);
    Clicks();
  }
  void TearDown() override {
    for (MBOX m : {M_ALARM, M_VIEW, M_KEYB, M_MENU}) {
      while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
    }
  }

  static void u32(FOURCHARID id, U32 v) { Chart::u32(id, v); }

  static U16 root() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

  // A waypoint at dNorth, dEast metres from the test's point; its slot.
  static U16 waypoint(const char* zName, double dNorth = 0, double dEast = 0, U8 u8Icon = 3) {
    return SUPPORT_NAV_u16Waypoint(
        zName, Mercator(kLat + dNorth / 111000.0, kLon + dEast / (111000.0 * 0.7133)), u8Icon);
  }
  static U16 group(const char* zName, U16 u16Parent) {
    const U16 g = SUPPORT_NAV_u16Group(zName, u16Parent);
    EXPECT_NE(g, 0xFFFF) << zName;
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
    std::memcpy(r.sName, zName, std::min(std::strlen(zName), sizeof r.sName));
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
  // The man-overboard waypoint at the test's point, linked into the root;
  // its slot.
  static U16 mobInRoot() {
    WAYPOINT m{};
    m.u8Status = T_NAV_SLOT_MOB;
    m.u8Icon = 30;
    m.pt = Mercator(kLat, kLon);
    std::memcpy(m.sName, "MOB", 3);
    const U16 u16Mob = T_NAV_nAddWaypoint(&m, TRUE);
    link(root(), u16Mob);
    return u16Mob;
  }
  // The not-shared group "PRIVATE", linked into the root; its id.
  static U16 privateGroupInRoot() {
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.bWpNotShared = TRUE;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = h.u16FirstBodyIndex = 0xFFFF;
    std::memcpy(h.sName, "PRIVATE", 7);
    const U16 u16Group = T_NAV_GROUP_DATA_nNewGroup(&h);
    link(root(), u16Group);
    return u16Group;
  }
  // A group made of the named waypoints (linked in order); its id.
  static U16 groupOf(const char* zName, U16 u16Parent, std::vector<U16> items) {
    const U16 g = group(zName, u16Parent);
    for (U16 u : items) link(g, u);
    return g;
  }
  static GROUP_SLOT& slot(U16 u16Id) {
    return *reinterpret_cast<GROUP_SLOT*>(
        &T_NAV_TWR_pWaypointArray()[u16Id == 0xCFFF ? 2999 : u16Id & 0x0FFF]);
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
  COLOR at(S32 x, S32 y) const { return m_chart.at(x, y); }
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

  // The texts of the notes and errors mailed to the alarm task since the
  // last look (English).
  static std::vector<std::string> notes() {
    std::vector<std::string> v;
    while (MSGHEADER* p = L_MBOX_Receive(M_ALARM)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_SET_ALARM) {
        const auto* m = reinterpret_cast<const ALARM_SET_MESSAGE*>(p);
        if (m->pMessageString != nullptr) v.emplace_back(m->pMessageString);
      }
      H_MEMORY_vDumpMail(p);
    }
    return v;
  }
  // The selection as (item, directory) pairs in order.
  static std::vector<std::pair<U16, U16>> selection() {
    auto p = std::make_unique<T_NAV_GROUP_SELECTION>();
    T_NAV_GROUP_vSelectionForTest(p.get());
    std::vector<std::pair<U16, U16>> v;
    for (U32 i = 0; i < p->u16Count; ++i) v.emplace_back(p->au16Ids[i], p->au16Parents[i]);
    return v;
  }
  // The directory listed with the item highlighted.
  static void showAt(U16 u16Dir, U16 u16Item) {
    ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(u16Dir, u16Item));
    ASSERT_EQ(highlighted(), u16Item);
  }
  // A menu action as the action menus run it.
  template <typename FN>
  static void run(FN* pfn) {
    T_NAV_GROUP_vRunMenuActionForTest(pfn);
  }
  // The newest confirmation box queued since u32Before: its statement and
  // its answers.
  static T_MESSAGEBOX_BOX_VIEW box(U32 u32Before) {
    T_MESSAGEBOX_BOX_VIEW b{};
    const U32 n = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    EXPECT_GT(n, u32Before) << "no confirmation asked";
    if (n > 0) T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, n - 1, &b);
    return b;
  }
  static U32 boxes() { return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF); }
  // An answer as the message-box task gives it.
  static void answer(MESSAGEBOX_CHOICE pfn) {
    ASSERT_NE(pfn, nullptr);
    L_MUTEX_LockWait(RES_MESSAGEBOX_CONF);
    pfn();
    L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
  }
  // The open popup as the user sees it: a menu's top level labels joined
  // by commas, "window " and an edit window's title, or "none".
  static std::string popup() {
    POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
    if (p == nullptr) return "none";
    if (p->pDrawFunc != T_NAV_GROUP_vMenuWindowDraw) {
      return std::string("window ") + (p->strTitle != nullptr ? p->strTitle[0] : "");
    }
    std::string s;
    int n = 0;
    for (const GROUP_MGR_MENU_ITEM* i = reinterpret_cast<POPUP_MENU_INDOW*>(p)->pMenu; i != nullptr && n < 40;
         i = i->next, ++n) {
      s += (s.empty() ? "" : ",") + std::string(i->strName[0]);
    }
    return s;
  }
  static WAYPOINT& wp(U16 u16Slot) { return T_NAV_TWR_pWaypointArray()[u16Slot]; }
  static ROUTE& rt(U16 u16Id) { return T_NAV_TWR_pRouteArray()[u16Id & 0x3F]; }
  static GROUP_HEADER& hdr(U16 u16Id) { return slot(u16Id).sHeader; }
  // A group's links in chain order (the root's through both parts).
  static std::vector<U16> links(U16 u16Group) {
    std::vector<U16> v;
    U32 n = 0;
    for (U16 b = slot(u16Group).sHeader.u16FirstBodyIndex; b != 0xFFFF && n < 3000; ++n) {
      if (b == 0xCFFF && u16Group != root()) break;
      const GROUP_BODY& body = slot(b).sBody;
      if (body.u8Status != T_NAV_SLOT_GROUP_BODY) break;
      for (U16 u : body.u16Item) {
        if (u != 0xFFFF) v.push_back(u);
      }
      b = body.u16NextIndex;
    }
    return v;
  }
  static bool holds(U16 u16Group, U16 u16Item) {
    const std::vector<U16> v = links(u16Group);
    return std::find(v.begin(), v.end(), u16Item) != v.end();
  }
};

}  // namespace mgrtest
