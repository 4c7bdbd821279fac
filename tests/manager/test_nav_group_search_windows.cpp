// The five search windows: what each opens with (title, height, rows,
// labels by the user's units and date format, starting values), what
// their update makes of the rows (a name without trailing spaces, dates
// checked with their bad clicks, distances in nautical miles), and "Enter"
// by the keys running the search.
#include <string>

#include "instruments/t_info.h"
#include "manager_fixture.h"

namespace test_nav_group_search_windows {

using namespace mgrtest;

namespace {

class ManagerSearchWindows : public Manager {
 protected:
  void SetUp() override {
    Manager::SetUp();
    m_chart.setBoat(Mercator(kLat, kLon));
    open();
  }
  static POPUP_EDIT_WINDOW* win() {
    POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
    return p != nullptr && p->bActive ? reinterpret_cast<POPUP_EDIT_WINDOW*>(p) : nullptr;
  }
  // The window's rows up to the end row.
  static std::vector<const EDIT_FIELD*> rows() {
    std::vector<const EDIT_FIELD*> v;
    for (const EDIT_FIELD* f = win()->pEditFields; f->name != nullptr; ++f) v.push_back(f);
    return v;
  }
  static SEARCHBYMODE update() {
    POPUP_EDIT_WINDOW* p = win();
    L_MUTEX_Guard guard(RES_NAV_DATA);
    EXPECT_TRUE(T_NAV_GROUP_bUpdateSearch(p));
    return *static_cast<SEARCHBYMODE*>(p->pData);
  }
  static void setText(const EDIT_FIELD* f, const char* z) {
    std::memset(f->value_string, 0, 32);
    std::memcpy(f->value_string, z, std::strlen(z));
  }
};

// Each window: title, height, its rows and the kind it searches for.
TEST_F(ManagerSearchWindows, EachWindowOpens) {
  struct ROW {
    void (*pfn)(U32);
    const char* zTitle;
    S32 nHeight;
    std::vector<const char*> labels;
    GROUP_MGR_EDIT_TYPE eFirst;
    U16 u16Kind;
  };
  u32(DBID_SUDS, U_NAUT_MILES);
  u32(DBID_SIDF, 0);
  const ROW rows_[] = {
      {T_NAV_GROUP_vSearchByName, "Search By Name", 148, {"Name", "Enter"}, EDIT_TYPE_CHAR, SEARCHBY_NAME},
      {T_NAV_GROUP_vSearchByDate,
       "Search By Date",
       148,
       {"mm/dd/yy", "Enter"},
       EDIT_TYPE_CHAR,
       SEARCHBY_DATE},
      {T_NAV_GROUP_vSearchByDistance,
       "Search By Distance",
       202,
       {"Dist. Min (nm)", "Dist. Max (nm)", "Enter"},
       EDIT_TYPE_CHAR,
       SEARCHBY_DISTANCE},
      {T_NAV_GROUP_vSearchByIcon, "Search By Icon", 148, {"Icon", "Enter"}, EDIT_TYPE_ICON, SEARCHBY_ICON},
      {T_NAV_GROUP_vSearchByIconCategory,
       "Search By Icon Category",
       148,
       {"Category", "Enter"},
       EDIT_TYPE_STRING_LIST,
       SEARCHBY_ICON_CATEGORY},
  };
  for (const ROW& r : rows_) {
    SCOPED_TRACE(r.zTitle);
    run(r.pfn);
    POPUP_EDIT_WINDOW* p = win();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->parent.strTitle[0], r.zTitle);
    EXPECT_EQ(p->parent.nWidth, 410);
    EXPECT_EQ(p->parent.nHeight, r.nHeight);
    EXPECT_EQ(p->parent.ptAnchor.x, (800 - 410) / 2);
    EXPECT_EQ(p->parent.ptAnchor.y, (480 - r.nHeight) / 2);
    EXPECT_EQ(p->u32Index, r.u16Kind);
    std::vector<std::string> labels;
    for (const EDIT_FIELD* f : rows()) labels.emplace_back(f->name[0]);
    EXPECT_EQ(labels, std::vector<std::string>(r.labels.begin(), r.labels.end()));
    EXPECT_EQ(rows()[0]->type, r.eFirst);
    EXPECT_EQ(rows()[0]->highlight, 0);
    draw();
    ASSERT_TRUE(press(KEY_EXIT));
  }
}

// The starting values: an empty name; today's date in the date format; 0
// and the unit's labels for distances; the default waypoint icon (or the
// ice-fishing one) and its category.
TEST_F(ManagerSearchWindows, StartingValuesFollowTheSettings) {
  run(T_NAV_GROUP_vSearchByName);
  EXPECT_EQ(std::string(rows()[0]->value_string), "");
  EXPECT_EQ(rows()[0]->string_len, 11);
  EXPECT_STREQ(rows()[0]->candidate_mask, "CCCCCCCCCCC");

  struct DATE {
    U32 u32Format;
    const char* zLabel;
  };
  for (const DATE& d : {DATE{0, "mm/dd/yy"}, DATE{1, "dd.mm.yy"}, DATE{2, "yy.mm.dd"}, DATE{7, "Date"}}) {
    u32(DBID_SIDF, d.u32Format);
    run(T_NAV_GROUP_vSearchByDate);
    char acDate[T_INFO_VALUE_BUFFER] = {};
    T_INFO_vFormatTimeAscii(1700000000, FALSE, FALSE, nullptr, acDate, nullptr, FALSE);
    EXPECT_STREQ(rows()[0]->name[0], d.zLabel);
    EXPECT_EQ(std::string(rows()[0]->value_string), acDate);
    EXPECT_EQ(rows()[0]->string_len, std::strlen(acDate));
    EXPECT_STREQ(rows()[0]->candidate_mask, "99 99 99");
  }

  struct UNITS {
    U32 u32Units;
    const char *zMin, *zMax;
  };
  for (const UNITS& u : {UNITS{U_STAT_MILES, "Dist. Min (sm)", "Dist. Max (sm)"},
                         UNITS{U_KM, "Dist. Min (km)", "Dist. Max (km)"},
                         UNITS{U_NAUT_MILES, "Dist. Min (nm)", "Dist. Max (nm)"}}) {
    u32(DBID_SUDS, u.u32Units);
    run(T_NAV_GROUP_vSearchByDistance);
    EXPECT_STREQ(rows()[0]->name[0], u.zMin);
    EXPECT_STREQ(rows()[1]->name[0], u.zMax);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(std::string(rows()[i]->value_string), "0       ");
      EXPECT_EQ(rows()[i]->left_part_percent, 55);
    }
  }

  struct ICONS {
    bool bDefault;
    U32 u32Default;
    BOOLEAN bIce;
    U8 u8Icon, u8Category;
  };
  for (const ICONS& i : {ICONS{true, 32, FALSE, 32, ICONCATEGORY_FISH}, ICONS{false, 0, TRUE, 82, 2},
                         ICONS{false, 0, FALSE, 0, 2}}) {
    if (i.bDefault) {
      u32(DBID_SWDI, i.u32Default);
    } else {
      H_DATABASE_vDeleteEntry(DBID_SWDI);
    }
    H_DATABASE_bUpdateEverythingBoolean(DBID_SICE, i.bIce, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    run(T_NAV_GROUP_vSearchByIcon);
    EXPECT_EQ(static_cast<U8>(rows()[0]->value_string[0]), i.u8Icon);
    // The category window starts at the default icon's category, or keeps
    // its last.
    run(T_NAV_GROUP_vSearchByIconCategory);
    EXPECT_EQ(static_cast<U8>(rows()[0]->value_string[0]), i.u8Category);
  }
}

// The update: a name loses its trailing spaces; dates are checked (a month
// outside 1-12 two bad clicks, a day outside its month one) and searched
// for as typed; distances become nautical miles; icon and category.
TEST_F(ManagerSearchWindows, UpdateReadsTheRows) {
  run(T_NAV_GROUP_vSearchByName);
  setText(rows()[0], "AB  ");
  EXPECT_EQ(std::string(update().sName), "AB");

  u32(DBID_SIDF, 0);
  struct DATE {
    const char* zText;
    U32 u32Bad;
  };
  for (const DATE& d : {DATE{"02/30/15", 1}, DATE{"13/01/15", 2}, DATE{"02/29/16", 0}, DATE{"02/29/15", 1},
                        DATE{"04/31/20", 1}, DATE{"12/31/20", 0}, DATE{"00/10/20", 2}}) {
    run(T_NAV_GROUP_vSearchByDate);
    setText(rows()[0], d.zText);
    const U32 u32Before = T_NAV_GROUP_u32BadClicksForTest();
    EXPECT_EQ(std::string(update().sDateTime), d.zText);
    EXPECT_EQ(T_NAV_GROUP_u32BadClicksForTest() - u32Before, d.u32Bad) << d.zText;
  }

  struct DIST {
    U32 u32Units;
    const char *zMin, *zMax;
    double dMin, dMax;
  };
  for (const DIST& d : {DIST{U_STAT_MILES, "2       ", "10      ", 2 * 0.868976, 10 * 0.868976},
                        DIST{U_KM, "0       ", "5       ", 0, 5 * 0.539957},
                        DIST{U_NAUT_MILES, "3       ", "1       ", 3, 1}}) {
    u32(DBID_SUDS, d.u32Units);
    run(T_NAV_GROUP_vSearchByDistance);
    setText(rows()[0], d.zMin);
    setText(rows()[1], d.zMax);
    const SEARCHBYMODE r = update();
    EXPECT_DOUBLE_EQ(r.fDistanceMin, d.dMin) << d.u32Units;
    EXPECT_DOUBLE_EQ(r.fDistanceMax, d.dMax) << d.u32Units;
  }

  run(T_NAV_GROUP_vSearchByIcon);
  rows()[0]->value_string[0] = 16;
  EXPECT_EQ(update().u8Icon, 16);
  run(T_NAV_GROUP_vSearchByIconCategory);
  rows()[0]->value_string[0] = ICONCATEGORY_SUPPLIES;
  EXPECT_EQ(update().u8IconCategory, ICONCATEGORY_SUPPLIES);
}

// "Enter" by the keys: the distance window in statute miles, "Dist. Max
// (sm)" 10, finds the waypoint 9 statute miles away and not the one at 12;
// the results are shown in search mode.
TEST_F(ManagerSearchWindows, EnterRunsTheSearch) {
  const U16 g = group("G", root());
  const U16 nine = SUPPORT_NAV_u16Waypoint("Nine", Mercator(kLat + 9 / 1.15078 / 60.0, kLon), 3);
  const U16 twelve = SUPPORT_NAV_u16Waypoint("Twelve", Mercator(kLat + 12 / 1.15078 / 60.0, kLon), 3);
  link(g, nine);
  link(g, twelve);
  u32(DBID_SUDS, U_STAT_MILES);
  run(T_NAV_GROUP_vSearchByDistance);
  setText(rows()[1], "10      ");
  ASSERT_TRUE(pad(CURSOR_SOUTH));
  ASSERT_TRUE(pad(CURSOR_SOUTH));
  ASSERT_EQ(rows().back()->highlight, 0);
  Clicks();
  ASSERT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(list(), std::vector<U16>{nine});
  EXPECT_EQ(view().eMode, MODE_SEARCH);
  EXPECT_EQ(highlighted(), nine);
  draw();
}

// The name typed with the character editor: EAST to the first place,
// NORTH through the alphabet from the blank to 'A', EAST, on to 'B', EXIT
// confirms the text, SOUTH to "Enter" and EAST searches.
TEST_F(ManagerSearchWindows, NameTypedByKeys) {
  const U16 g = group("G", root());
  const U16 crab = SUPPORT_NAV_u16Waypoint("CRAB POT", Mercator(kLat, kLon), 3);
  const U16 abbey = SUPPORT_NAV_u16Waypoint("Abbey", Mercator(kLat + 0.01, kLon), 3);
  for (U16 w : {crab, abbey, SUPPORT_NAV_u16Waypoint("Bay", Mercator(kLat + 0.02, kLon), 3),
                SUPPORT_NAV_u16Waypoint("A B", Mercator(kLat + 0.03, kLon), 3)}) {
    link(g, w);
  }
  run(T_NAV_GROUP_vSearchByName);
  ASSERT_TRUE(pad(CURSOR_EAST));
  draw();  // the overlay starts text entry
  ASSERT_TRUE(T_NAV_GROUP_bTextEntryForTest());
  for (int i = 0; i < 4; ++i) pad(CURSOR_NORTH);
  EXPECT_EQ(std::string(rows()[0]->value_string), "A");
  ASSERT_TRUE(pad(CURSOR_EAST));
  for (int i = 0; i < 5; ++i) pad(CURSOR_NORTH);
  EXPECT_EQ(std::string(rows()[0]->value_string), "AB");
  ASSERT_TRUE(press(KEY_EXIT));
  EXPECT_FALSE(T_NAV_GROUP_bTextEntryForTest());
  ASSERT_TRUE(pad(CURSOR_SOUTH));
  ASSERT_TRUE(pad(CURSOR_EAST));
  EXPECT_EQ(win(), nullptr);
  std::vector<U16> v = list();
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<U16>{std::min(crab, abbey), std::max(crab, abbey)}));
}

}  // namespace

}  // namespace test_nav_group_search_windows
