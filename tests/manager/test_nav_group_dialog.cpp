// The manager's dialogs opened from outside its screen, in the test's own
// thread: the chart's "Edit" of one waypoint or route (what opens, what is
// refused, the rows per language and position format, the save), the
// mark's icon pickers, the waypoint settings dialog and the two queries.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "ui/layer_id.h"
#include "manager_fixture.h"

namespace test_nav_group_dialog {

using namespace mgrtest;

namespace {

class ManagerDialog : public Manager {
 protected:
  void SetUp() override {
    Manager::SetUp();
    T_NAV_GROUP_vClearNavCalls();
    // The screen is not open: the dialogs come over the chart.
    T_NAV_GROUP_vShutdown();
    Clicks();
    notes();
  }
  void TearDown() override {
    T_NAV_vEndNavigationNow();
    setLanguage(0);
    Manager::TearDown();
  }

  static POPUP_EDIT_WINDOW* win() {
    POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
    if (p == nullptr || p->pDrawFunc != T_NAV_GROUP_vEditWindowDraw) return nullptr;
    return reinterpret_cast<POPUP_EDIT_WINDOW*>(p);
  }
  static EDIT_FIELD& row(U32 i) { return win()->pEditFields[i]; }
  static U32 rows() {
    U32 n = 0;
    while (win()->pEditFields[n].name != nullptr) ++n;
    return n;
  }
  static std::string highlights() {
    std::string s;
    for (U32 i = 0; i < rows(); ++i) s += std::to_string(row(i).highlight) + " ";
    return s;
  }
  // The button (the last row) pressed from the first row.
  static void save() {
    for (U32 i = 1; i < rows(); ++i) pad(CURSOR_SOUTH);
    Clicks();
    pad(CURSOR_EAST);
  }
  static U8 value(U32 i) { return static_cast<U8>(row(i).value_string[0]); }
  // The icon number the icon row shows.
  static U16 icon(U32 i) { return static_cast<const U16*>(row(i).pDisplayList)[value(i)]; }
  static void setLanguage(U32 u32Language) {
    H_DATABASE_bUpdateEverythingU32(DBID_SLNG, u32Language, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static std::string name(U16 u16Slot) {
    return std::string(wp(u16Slot).sName, strnlen(wp(u16Slot).sName, 12));
  }
  static U32 u32Of(FOURCHARID id) {
    U32 u = 0xFFFFFFFF;
    H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
    return u;
  }
  static U32 waypointCount() {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    return T_NAV_TWR_nGetWaypointCount();
  }
  static void travel(U16 u16Route) {
    T_NAV_vTravelSavedRoute(u16Route & 0x3F, 0, FALSE);
    ASSERT_TRUE(T_NAV_bIsRouteActive(u16Route & 0x3F));
    notes();
    Clicks();
  }
};

// --- Edit Waypoint -----------------------------------------------------------------------

// The chart's "Edit" opens the window on the stored waypoint: centred right
// of the readouts, name highlighted, the stored values in the rows, the
// creation line below, the manager's keys and layer taken.
TEST_F(ManagerDialog, EditWaypointOpensOnTheStoredWaypoint) {
  const U16 w = waypoint("BUOY", 300, 200, 17);
  wp(w).bHide = TRUE;
  wp(w).u32DateTime = 1700000000;
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
  EXPECT_EQ(Clicks(), kGood);
  ASSERT_NE(win(), nullptr);
  EXPECT_STREQ(win()->parent.strTitle[0], "Edit Waypoint");
  EXPECT_EQ(win()->parent.nWidth, 410);
  EXPECT_EQ(win()->parent.nHeight, 457);
  EXPECT_EQ(win()->parent.ptAnchor.x, (800 - 410) / 2);
  EXPECT_EQ(win()->parent.ptAnchor.y, 11);
  EXPECT_EQ(win()->u32Index, w);
  EXPECT_TRUE(win()->bOutside);
  EXPECT_EQ(win()->parent.pDestoryFunc, T_NAV_GROUP_vExitDialog);
  EXPECT_EQ(rows(), 7u);
  EXPECT_EQ(highlights(), "0 -1 -1 -1 -1 -1 -1 ");
  EXPECT_STREQ(row(0).value_string, "BUOY");
  EXPECT_EQ(row(0).string_len, 11);
  EXPECT_EQ(value(1), 0) << "category All";
  EXPECT_EQ(icon(2), 17);
  EXPECT_EQ(value(3), 0) << "Hidden";
  // The texts as the unit formats the stored position, format 6.
  POSITION pos{};
  nv_MeterToDegr(&wp(w).pt, &pos);
  char acLat[32] = {}, acLon[32] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acLat, F_DD_MM_MMM, 0, IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acLon, F_DD_MM_MMM, 0, IPS_SPACE);
  EXPECT_STREQ(row(4).value_string, acLat);
  EXPECT_STREQ(row(5).value_string, acLon);
  EXPECT_EQ(std::string(acLat).substr(0, 5), "N 44\xBA");
  EXPECT_EQ(row(4).string_len, std::strlen(row(4).value_string));
  EXPECT_STREQ(row(4).candidate_mask, "S 79 59 999 ");
  ASSERT_NE(win()->parent.ppStrFooter, nullptr);
  EXPECT_EQ(std::string(win()->parent.ppStrFooter[0]).rfind("Created: ", 0), 0u)
      << win()->parent.ppStrFooter[0];
  EXPECT_EQ(win()->parent.ppStrFooter[1], nullptr);
  for (U32 i = 0; i < 7; ++i) EXPECT_FALSE(row(i).bDisabled) << i;
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.eState, STATE_ITEM_LIST);
  EXPECT_EQ(v.eMode, MODE_WAYPOINTSETTINGS);
  EXPECT_TRUE(T_NAV_GROUP_vWindowExist());
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32EditWaypoint, 1u);
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32LastEditWaypoint, w);
  // EXIT untouched closes it: the keys and layer given back, asleep.
  press(KEY_EXIT);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(view().eState, STATE_SLEEP);
  EXPECT_FALSE(T_NAV_GROUP_vWindowExist());
}

// A waypoint of the travelled route is refused with the note; an index that
// names no waypoint opens nothing (no stale window whose Save would write
// through it). Either way a bad click, FALSE and no window.
TEST_F(ManagerDialog, EditWaypointRefusals) {
  const U16 a = waypoint("A", 0, 0), b = waypoint("B", 500, 0), c = waypoint("C", 900, 0);
  const U16 r = route("R", {a, b});
  const U16 g = group("G", root());
  travel(r);
  struct CASE {
    const char* zWhat;
    U16 u16Index;
    bool bNote;
  } cases[] = {
      {"a waypoint of the travelled route", b, true},
      {"the route's first waypoint", a, true},
      {"no index", 0xFFFF, false},
      {"past the slots", 3000, false},
      {"a group's id", g, false},
      {"its slot as a plain index", static_cast<U16>(g & 0x0FFF), false},
      {"a free slot", U16{2990}, false},
      {"a waypoint's slot with high bits", static_cast<U16>(0x1000 | c), false},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.zWhat);
    EXPECT_FALSE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(k.u16Index));
    EXPECT_EQ(Clicks(), kBad);
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(view().eState, STATE_SLEEP);
    EXPECT_EQ(notes(), k.bNote ? std::vector<std::string>{"The selected data is in use and cannot be edited"}
                               : std::vector<std::string>{});
  }
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32EditWaypoint, 0u);
  // A waypoint off the route opens while the route is travelled.
  EXPECT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(c));
  EXPECT_EQ(Clicks(), kGood);
  ASSERT_NE(win(), nullptr);
  EXPECT_STREQ(row(0).value_string, "C");
}

// The position masks follow "SIPF" 5-7; another format keeps the masks of
// the last opening (and the texts come in format 6).
TEST_F(ManagerDialog, EditWaypointPositionMasksByFormat) {
  const U16 w = waypoint("W", 0, 0);
  struct CASE {
    U32 u32Format;
    const char* zLat;
    const char* zLon;
    const char* zLatMask;
    const char* zLonMask;
  } cases[] = {
      {7,
       "N 44\xBA"
       "30'00\"",
       "W 087\xBA"
       "30'00\"",
       "S 79 59 99 ", "W 199 59 99 "},
      {5, "N 44.50000\xBA", "W 087.50000\xBA", "S 79 99999 ", "W 199 99999 "},
      {9,
       "N 44\xBA"
       "30.000'",
       "W 087\xBA"
       "30.000'",
       "S 79 99999 ", "W 199 99999 "},
      {6,
       "N 44\xBA"
       "30.000'",
       "W 087\xBA"
       "30.000'",
       "S 79 59 999 ", "W 199 59 999 "},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.u32Format);
    u32(DBID_SIPF, k.u32Format);
    ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
    EXPECT_STREQ(row(4).value_string, k.zLat);
    EXPECT_STREQ(row(5).value_string, k.zLon);
    EXPECT_STREQ(row(4).candidate_mask, k.zLatMask);
    EXPECT_STREQ(row(5).candidate_mask, k.zLonMask);
    EXPECT_EQ(row(5).string_len, std::strlen(k.zLon));
  }
}

// The name row per language: 11 narrow characters; five wide ones, led by
// a waypoint-type character in Korean and Chinese.
TEST_F(ManagerDialog, EditWaypointNameRowPerLanguage) {
  const U16 w = waypoint("NAME", 0, 0);
  struct CASE {
    U32 u32Language;
    GROUP_MGR_EDIT_TYPE eType;
    U16 u16Length;
    const char* zMask;
    GROUP_MGR_EDIT_TYPE ePosition;
  } cases[] = {
      {0, EDIT_TYPE_CHAR, 11, "CCCCCCCCCCC", EDIT_TYPE_CHAR},
      {22, EDIT_TYPE_CHAR_U, 5, "UUUUU", EDIT_TYPE_CHAR_U},
      {23, EDIT_TYPE_MIXED_CHAR, 5, "MUUUUU", EDIT_TYPE_CHAR_U},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.u32Language);
    setLanguage(k.u32Language);
    ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
    EXPECT_EQ(row(0).type, k.eType);
    EXPECT_EQ(row(0).string_len, k.u16Length);
    EXPECT_STREQ(row(0).candidate_mask, k.zMask);
    EXPECT_EQ(row(4).type, k.ePosition);
    // The name in the language's width: "NAME" widened or as stored.
    const bool bWide = k.u32Language >= 22;
    EXPECT_EQ(std::string(row(0).value_string, bWide ? 8 : 4),
              bWide ? std::string("\0N\0A\0M\0E", 8) : std::string("NAME"));
  }
}

// The man-overboard waypoint offers only its name and Save; a waypoint of
// ordinary status with the man-overboard icon offers that icon alone.
TEST_F(ManagerDialog, EditWaypointManOverboard) {
  const U16 mob = mobInRoot();
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(mob));
  EXPECT_EQ(row(2).nDisplayList, 1);
  EXPECT_EQ(icon(2), 30);
  for (U32 i = 1; i <= 5; ++i) EXPECT_TRUE(row(i).bDisabled) << i;
  EXPECT_FALSE(row(0).bDisabled);
  EXPECT_FALSE(row(6).bDisabled);
  // SOUTH from the name passes straight to Save.
  pad(CURSOR_SOUTH);
  EXPECT_EQ(highlights(), "-1 -1 -1 -1 -1 -1 0 ");

  const U16 w = waypoint("ALERT", 100, 0, 30);
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
  EXPECT_EQ(row(2).nDisplayList, 1);
  EXPECT_EQ(icon(2), 30);
  for (U32 i = 1; i <= 5; ++i) EXPECT_FALSE(row(i).bDisabled) << i;
  EXPECT_EQ(highlights(), "0 -1 -1 -1 -1 -1 -1 ");
  // Another waypoint afterwards has every icon again.
  const U16 x = waypoint("X", 200, 0, 4);
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(x));
  EXPECT_EQ(row(2).nDisplayList, 83);
  EXPECT_EQ(icon(2), 4);
}

// Save without touching the position keeps the stored metres exactly (the
// text would round them); a changed name, icon and visibility are stored in
// the same slot.
TEST_F(ManagerDialog, EditWaypointSaveKeepsAnUnchangedPosition) {
  const U16 w = waypoint("KEEP", 123.4, 56.7, 3);
  const POINT ptBefore = wp(w).pt;
  const U32 nBefore = waypointCount();
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
  std::strcpy(row(0).value_string, "KEPT");
  row(2).value_string[0] = 5;
  row(3).value_string[0] = 0;
  win()->bDirty = TRUE;
  save();
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(view().eState, STATE_SLEEP);
  EXPECT_EQ(waypointCount(), nBefore);
  EXPECT_EQ(name(w), "KEPT");
  EXPECT_EQ(wp(w).u8Icon, ICONCATEGORY_DEFAULT_ARRAY[5]);
  EXPECT_TRUE(wp(w).bHide);
  EXPECT_EQ(wp(w).pt.x, ptBefore.x);
  EXPECT_EQ(wp(w).pt.y, ptBefore.y);

  // A changed position is parsed and stored.
  ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
  std::strcpy(row(4).value_string,
              "N 45\xBA"
              "00.000'");
  win()->bDirty = TRUE;
  save();
  EXPECT_EQ(Clicks(), kGood);
  // Both texts are read back: the longitude within the text's 0.001'.
  EXPECT_EQ(wp(w).pt.y, Mercator(45.0, kLon).y);
  EXPECT_NEAR(wp(w).pt.x, ptBefore.x, 2);
}

// A changed latitude is read back in the language's text width: the
// hemisphere letter and blank as the window showed them, then the new
// magnitude, one byte a character or two in the wide languages.
TEST_F(ManagerDialog, EditWaypointChangedPositionInEveryLanguage) {
  const U16 w = waypoint("MOVE", 123.4, 56.7, 3);
  for (U32 u32Language : {0u, 3u, 22u, 26u}) {
    SCOPED_TRACE(u32Language);
    setLanguage(u32Language);
    const bool bWide = u32Language >= 22;
    const U32 nUnit = bWide ? 2 : 1;
    ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
    char* pLat = row(4).value_string;
    const std::string sMagnitude =
        "45\xBA"
        "30.000'";
    char* pOut = pLat + 2 * nUnit;
    for (char c : sMagnitude) {
      if (bWide) *pOut++ = 0;
      *pOut++ = c;
    }
    std::memset(pOut, 0, 2 * nUnit);
    win()->bDirty = TRUE;
    save();
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(win(), nullptr);
    EXPECT_NEAR(wp(w).pt.y, Mercator(45.5, kLon).y, 1);
    // Back to the first latitude for the next language.
    wp(w).pt.y = Mercator(kLat, kLon).y;
    notes();
  }
}

// The record takes the stored share bit at every opening: a waypoint
// opened after one of the other partition is saved in place, not stored
// again as a twin linked into no group.
TEST_F(ManagerDialog, EditWaypointTakesTheStoredShareBit) {
  const U16 priv = waypoint("PRIV", 0, 0);
  wp(priv).bWpNotShared = TRUE;
  const U16 pub = waypoint("PUB", 300, 0);
  link(root(), pub);
  for (U16 w : {priv, pub}) {
    SCOPED_TRACE(w);
    const U32 nBefore = waypointCount();
    const BOOLEAN bShared = wp(w).bWpNotShared;
    ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
    row(0).value_string[0] = 'Q';
    win()->bDirty = TRUE;
    save();
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(waypointCount(), nBefore) << "no twin";
    EXPECT_EQ(name(w)[0], 'Q');
    EXPECT_EQ(wp(w).bWpNotShared, bShared);
  }
  EXPECT_TRUE(holds(root(), pub));
}

// --- Edit Route ------------------------------------------------------------------------------

// "Edit Route" opens on the route of the index (the item id too), the
// travelled one included; Save stores the name and visibility; an index
// naming no route in use opens nothing.
TEST_F(ManagerDialog, EditRouteOpensSavesAndRefuses) {
  const U16 a = waypoint("A", 0, 0), b = waypoint("B", 500, 0);
  const U16 r = route("HARBOUR RUN", {a, b});
  travel(r);
  for (U16 u16Index : {static_cast<U16>(r & 0x3F), r}) {
    SCOPED_TRACE(u16Index);
    T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(u16Index);
    EXPECT_EQ(Clicks(), kGood);
    ASSERT_NE(win(), nullptr);
    EXPECT_STREQ(win()->parent.strTitle[0], "Edit Route");
    EXPECT_EQ(win()->parent.nWidth, 420);
    EXPECT_EQ(win()->parent.nHeight, 241);
    EXPECT_EQ(win()->parent.ptAnchor.x, (800 - 420) / 2);
    EXPECT_EQ(win()->parent.ptAnchor.y, (480 - 241) / 2);
    EXPECT_EQ(win()->u32Index, r);
    EXPECT_EQ(rows(), 3u);
    EXPECT_EQ(highlights(), "0 -1 -1 ");
    for (U32 i = 0; i < 3; ++i) EXPECT_EQ(row(i).left_part_percent, 21) << i;
    EXPECT_STREQ(row(0).value_string, "HARBOUR RUN");
    EXPECT_EQ(value(1), 1) << "Visible";
    ASSERT_NE(win()->parent.ppStrFooter, nullptr);
    EXPECT_EQ(std::string(win()->parent.ppStrFooter[0]).rfind("Created: ", 0), 0u);
    EXPECT_EQ(view().eMode, MODE_WAYPOINTSETTINGS);
  }
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32EditRoute, 2u);
  std::strcpy(row(0).value_string, "BAY RUN");
  row(1).value_string[0] = 0;
  win()->bDirty = TRUE;
  save();
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(view().eState, STATE_SLEEP);
  EXPECT_STREQ(rt(r).sName, "BAY RUN");
  EXPECT_TRUE(rt(r).bHide);
  EXPECT_EQ(rt(r).nCount, 2u);

  const U16 unused = static_cast<U16>((r & 0x3F) + 1);
  for (U16 u16Index : {U16{0xFFFF}, U16{50}, unused, static_cast<U16>(0x4000 | (r & 0x3F)),
                       static_cast<U16>(0x1000 | (r & 0x3F))}) {
    SCOPED_TRACE(u16Index);
    T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(u16Index);
    EXPECT_EQ(Clicks(), kBad);
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(view().eState, STATE_SLEEP);
  }
  EXPECT_EQ(T_NAV_GROUP_sNavCalls().u32EditRoute, 2u);
}

// The route name row: 19 narrow characters, four wide ones.
TEST_F(ManagerDialog, EditRouteNameRowPerLanguage) {
  const U16 r = route("RT", {waypoint("A")});
  struct CASE {
    U32 u32Language;
    GROUP_MGR_EDIT_TYPE eType;
    U16 u16Length;
    const char* zMask;
  } cases[] = {
      {0, EDIT_TYPE_CHAR, 19, "CCCCCCCCCCCCCCCCCCC"},
      {24, EDIT_TYPE_CHAR_U, 4, "UUUU"},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.u32Language);
    setLanguage(k.u32Language);
    T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(r & 0x3F);
    ASSERT_NE(win(), nullptr);
    EXPECT_EQ(row(0).type, k.eType);
    EXPECT_EQ(row(0).string_len, k.u16Length);
    EXPECT_STREQ(row(0).candidate_mask, k.zMask);
  }
}

// --- the mark's icon pickers ----------------------------------------------------------------------

// Each picker opens on the default icon with the position taken as it
// opened; the mark key saves it and makes the mark there with the icon
// shown, EXIT makes none.
TEST_F(ManagerDialog, IconPickersMarkWhereTheyOpened) {
  const POINT boat = Mercator(kLat - 0.05, kLon);
  const POINT cursor = Mercator(kLat - 0.04, kLon + 0.01);
  m_chart.setBoat(boat);
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Chart::s32(DBID_ICLT, cursor.y);
  Chart::s32(DBID_ICLN, cursor.x);
  u32(DBID_SWDI, 12);
  struct CASE {
    const char* zWhat;
    void (*pfnOpen)(void);
    POINT ptExpected;
    U32 T_NAV_GROUP_NAV_CALLS::*pu32Count;
  } cases[] = {
      {"at the cursor", T_NAV_GROUP_vSelectWaypointIconForMark, cursor, &T_NAV_GROUP_NAV_CALLS::u32MarkIcon},
      {"at the boat", T_NAV_GROUP_vSelectWaypointIconForVesselMark, boat,
       &T_NAV_GROUP_NAV_CALLS::u32VesselMarkIcon},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.zWhat);
    k.pfnOpen();
    EXPECT_EQ(Clicks(), kGood);
    ASSERT_NE(win(), nullptr);
    EXPECT_STREQ(win()->parent.strTitle[0], "New Waypoint Icon");
    EXPECT_EQ(win()->parent.nWidth, 410);
    EXPECT_EQ(win()->parent.nHeight, 202);
    EXPECT_EQ(win()->parent.ptAnchor.y, (480 - 202) / 2);
    EXPECT_EQ(win()->parent.ppStrFooter, nullptr);
    EXPECT_EQ(rows(), 3u);
    EXPECT_EQ(highlights(), "0 -1 -1 ");
    EXPECT_EQ(row(0).left_part_percent, 60);
    EXPECT_EQ(row(1).left_part_percent, 60);
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(icon(1), 12);
    EXPECT_EQ(view().eMode, MODE_WAYPOINTSETTINGS);
    EXPECT_EQ(T_NAV_GROUP_sNavCalls().*k.pu32Count, 1u);
    // The boat and the cursor move on: the mark stays where it was asked.
    m_chart.setBoat(Mercator(kLat - 0.06, kLon));
    Chart::s32(DBID_ICLT, cursor.y + 5000);
    pad(CURSOR_SOUTH);
    pad(CURSOR_EAST);  // another icon
    Clicks();
    const U16 u16Icon = icon(1);
    const U32 nBefore = waypointCount();
    press(128);
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(view().eState, STATE_SLEEP);
    ASSERT_EQ(waypointCount(), nBefore + 1);
    const U16 u16New = static_cast<U16>(u32Of(DBID_CLWC));
    ASSERT_LT(u16New, 3000);
    EXPECT_EQ(wp(u16New).pt.x, k.ptExpected.x);
    EXPECT_EQ(wp(u16New).pt.y, k.ptExpected.y);
    EXPECT_EQ(wp(u16New).u8Icon, u16Icon);
    // Put things back for the next picker.
    m_chart.setBoat(boat);
    Chart::s32(DBID_ICLT, cursor.y);
    Clicks();
    notes();
  }
  // Left by EXIT: no mark.
  T_NAV_GROUP_vSelectWaypointIconForVesselMark();
  ASSERT_NE(win(), nullptr);
  const U32 nBefore = waypointCount();
  press(KEY_EXIT);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(waypointCount(), nBefore);
}

// The mark key saves a picker only: after a picker was left by EXIT, or
// while another window replaced it, the mark key leaves an edited window
// open and the stored waypoint as it was.
TEST_F(ManagerDialog, MarkKeySavesNoWindowButAPicker) {
  m_chart.setBoat(Mercator(kLat - 0.05, kLon));
  const U16 w = waypoint("SAFE", 10, 20);
  struct CASE {
    const char* zWhat;
    bool bExitPicker;  // EXIT closes the picker before the edit window opens
  } cases[] = {{"picker left by EXIT", true}, {"picker replaced unclosed", false}};
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.zWhat);
    T_NAV_GROUP_vSelectWaypointIconForVesselMark();
    ASSERT_NE(win(), nullptr);
    if (k.bExitPicker) {
      press(KEY_EXIT);
      ASSERT_EQ(win(), nullptr);
    }
    Clicks();
    const U32 nBefore = waypointCount();
    ASSERT_TRUE(T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(w));
    std::strcpy(row(0).value_string, "EDITED");
    win()->bDirty = TRUE;
    press(128);
    ASSERT_NE(win(), nullptr) << "the mark key closed the edit window";
    EXPECT_EQ(name(w), "SAFE");
    EXPECT_EQ(waypointCount(), nBefore);
    // Closed without saving: the waypoint keeps its name.
    T_NAV_GROUP_vEditWindowCancelAndExit();
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(name(w), "SAFE");
    Clicks();
    notes();
  }
}

// Without "SWDI" the picker starts on icon 0 and writes it; without a
// position to mark (no fix, the cursor off) it does not open.
TEST_F(ManagerDialog, IconPickerWithoutTheDefaultIconOrAPosition) {
  H_DATABASE_vDeleteEntry(DBID_SWDI);
  T_NAV_GROUP_vSelectWaypointIconForVesselMark();
  ASSERT_NE(win(), nullptr);
  EXPECT_EQ(icon(1), 0);
  EXPECT_EQ(u32Of(DBID_SWDI), 0u);
  press(KEY_EXIT);
  Clicks();

  H_DATABASE_vDeleteEntry(DBID_ILAT);
  H_DATABASE_vDeleteEntry(DBID_ICAC);
  for (void (*pfn)(void) :
       {T_NAV_GROUP_vSelectWaypointIconForMark, T_NAV_GROUP_vSelectWaypointIconForVesselMark}) {
    pfn();
    EXPECT_EQ(Clicks(), kBad);
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(view().eState, STATE_SLEEP);
  }
  EXPECT_EQ(notes(), (std::vector<std::string>{"GPS Fix required for this operation",
                                               "GPS Fix required for this operation"}));
}

// --- placement ---------------------------------------------------------------------------------------

// Every dialog centres itself in the part of the screen the readout column
// leaves free: x = X + (800 - width - X) / 2, y = (480 - height) / 2.
TEST_F(ManagerDialog, DialogsCentreRightOfTheReadouts) {
  const U16 w = waypoint("W", 0, 0);
  const U16 r = route("R", {w});
  struct DIALOG {
    const char* zTitle;
    void (*pfnOpen)(U16 u16Arg);
    U16 u16Arg;
    S32 nWidth, nHeight;
  } dialogs[] = {
      {"Edit Waypoint", [](U16 u) { T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(u); }, w, 410, 457},
      {"Edit Route", [](U16 u) { T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(u); },
       static_cast<U16>(r & 0x3F), 420, 241},
      {"New Waypoint Icon", [](U16) { T_NAV_GROUP_vSelectWaypointIconForVesselMark(); }, 0, 410, 202},
      {"Waypoint Settings", [](U16) { T_NAV_GROUP_vWaypointSettings_Setup(); }, 0, 410, 256},
  };
  // The big-digit view (22) keeps its 300-pixel readout column whatever
  // the option.
  constexpr S32 kBigDigitView = 22;
  for (S32 s32View : {S32{CHART_VIEW_PRIORITY}, kBigDigitView}) {
    Chart::s32(DBID_CVEW, s32View);
    const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
    EXPECT_EQ(X, s32View == kBigDigitView ? T_INFO_MEGA_COLUMN_WIDTH : 0);
    for (const DIALOG& d : dialogs) {
      SCOPED_TRACE(std::string(d.zTitle) + " in view " + std::to_string(s32View));
      d.pfnOpen(d.u16Arg);
      ASSERT_NE(win(), nullptr);
      EXPECT_STREQ(win()->parent.strTitle[0], d.zTitle);
      EXPECT_EQ(win()->parent.nWidth, d.nWidth);
      EXPECT_EQ(win()->parent.nHeight, d.nHeight);
      EXPECT_EQ(win()->parent.ptAnchor.x, X + (800 - d.nWidth - X) / 2);
      EXPECT_EQ(win()->parent.ptAnchor.y, (480 - d.nHeight) / 2);
      press(KEY_EXIT);
      EXPECT_EQ(win(), nullptr);
    }
  }
}

// --- the settings dialog and the queries ----------------------------------------------------------

// "Waypoint Settings": a new icon saved is the default icon "SWDI".
TEST_F(ManagerDialog, WaypointSettingsSavesTheDefaultIcon) {
  H_DATABASE_bUpdateEverythingU32(DBID_SWDI, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_GROUP_vWaypointSettings_Setup();
  EXPECT_EQ(Clicks(), kGood);
  ASSERT_NE(win(), nullptr);
  EXPECT_EQ(view().eMode, MODE_WAYPOINTSETTINGS);
  EXPECT_EQ(icon(1), 3);
  // EAST steps back through the icons.
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);
  pad(CURSOR_EAST);
  Clicks();
  EXPECT_EQ(icon(1), 1);
  save();
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(u32Of(DBID_SWDI), 1u);
  EXPECT_EQ(view().eState, STATE_SLEEP);
}

// The busy notice is cleared only for an item the list shows.
TEST_F(ManagerDialog, CheckShowItemExistClearsTheBusyNoticeForAShownItem) {
  const U16 w = waypoint("SHOWN", 0, 0);
  link(root(), w);
  open();
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(root(), w));
  EXPECT_TRUE(T_NAV_GROUP_vWindowExist());
  const U16 hidden = waypoint("NOT LISTED", 100, 0);
  struct CASE {
    BOOLEAN bNotice;
    U16 u16Item;
    BOOLEAN bAfter;
  } cases[] = {{TRUE, hidden, TRUE}, {TRUE, w, FALSE}, {FALSE, w, FALSE}};
  for (const CASE& k : cases) {
    T_NAV_vSetBusyNotice(k.bNotice);
    T_NAV_vCheckShowItemExist(k.u16Item);
    EXPECT_EQ(T_NAV_bIsBusyNotice(), k.bAfter) << k.u16Item;
  }
  T_NAV_vSetBusyNotice(FALSE);
}

}  // namespace

}  // namespace test_nav_group_dialog
