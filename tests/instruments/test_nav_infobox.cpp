// The navigation info boxes: each renderer's box while navigating and not,
// the waypoint rows and the route's end, the position's blinking, the clock
// suffix, the sun and moon boxes; and a reference picture of every renderer
// in English and in a wide language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "instruments/t_nav_infobox.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/astro/astro.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_nav_infobox {

namespace {

// Background of every fresh canvas; Empty compares against a canvas filled only with it, so a
// renderer that draws nothing leaves a picture equal to that one.
constexpr COLOR kWater = 0x0A4F;
// The ETA values below are built from it: kTen + 1500 s lands 25 minutes later, kTen + 6200 s
// lands 1 h 43 min 20 s later.
constexpr U32 kTen = 1549188000u;  // 2019-02-03 10:00:00 UTC
// Waypoint slots. SetUp names both and routes them in this order, and kNext is also written as the
// destination ("IDWP").
constexpr U16 kNext = 5, kLast = 9;
// Top-left where Draw and ThreeRows start each box. LeftmostText measures its rows and columns
// from here, and the checks use kAt.x + 158 as the box's right side.
const POINT kAt{100, 193};

// Reads entry n of the global colour table at the time of the call.
COLOR Slot(U32 n) { return gCOLOR_pcolColorTable[n]; }

// Compares the full 800x480 area pixel by pixel and stops at the first difference, so both
// canvases must cover at least that size.
bool Same(const Canvas& a, const Canvas& b) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

// Each renderer is drawn into a fresh canvas against fixed units, never-stale live values, two
// named waypoints on a route and an installed almanac. Several tests call SetUp again inside their
// loops to bring back this state between cases.
class NavBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initialiser runs once per process: database set-up, the model entry and the
    // TrueType start-up. Later SetUps reuse the result, and the ASSERT still checks it every time.
    static const bool booted = [] {
      DB_SUPPORT_vSetUp();
      H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
      return G_TRUETYPE_bInit() == TRUE;
    }();
    ASSERT_TRUE(booted);
    // The picture and suffix tests switch languages, so English is set again for each test.
    Language(LANGUAGE_ENGLISH);
    T_NAV_TWR_vResetForTest();
    // "SITF" 3 is the setting under which TheAmPmSuffix expects AM/PM; 4 and an absent entry give
    // no suffix.
    for (auto [id, v] : {std::pair{DBID_SUDS, U32(U_NAUT_MILES_FT)},
                         {DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUHD, U32(U_DEG_TRUE)},
                         {DBID_SFMT, U32(SMALL_TENTHS)},
                         {DBID_SITF, 3u},
                         {DBID_SIDF, 0u},
                         {DBID_SIPF, 6u}}) {
      U32v(id, v);
    }
    H_DATABASE_bUpdateEverythingS32(DBID_SLTZ, 0, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_SDST, 0, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    // Written with DB_NEVER_STALE. Tests that need a timed-out value rewrite the entry with
    // time-out 1 and advance the clock by 2.
    Live(DBID_ICMG, D_HEADING, 92.0f);
    Live(DBID_ISMG, D_SPEED, 2.4f);
    Live(DBID_ITRK, D_HEADING, 95.0f);
    Live(DBID_IXTE, D_DISTANCE, -12.0f);
    Live(DBID_IDTG, D_DISTANCE, 2400.0f);
    Live(DBID_IDTF, D_DISTANCE, 9100.0f);
    Live(DBID_ISPD, D_SPEED, 3.1f);
    Live(DBID_ILTD, D_POSITION_LAT, 45.1f);
    Live(DBID_ILND, D_POSITION_LON, -93.2f);
    // Times to go are signed whole seconds of type D_TIME.
    for (auto [id, v] : {std::pair{DBID_ITTG, 1500}, {DBID_ITTF, 6200}}) {
      H_DATABASE_bUpdateEverythingS32(id, v, P_HIGHEST, D_TIME, nullptr, DB_NEVER_STALE);
    }
    // The arrival times are absolute: kTen plus the same seconds as the times to go.
    for (auto [id, v] : {std::pair{DBID_IETA, kTen + 1500}, {DBID_IETF, kTen + 6200}}) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, kTen, P_HIGHEST, D_DATETIME, nullptr, DB_NEVER_STALE);
    // "HARBOUR1X" has nine characters; the "cut to eight" case expects "HARBOUR1". The icons are
    // WAYPOINT1_ICON + 3 and + 5, and the expected three-row calls receive 3 and 5.
    Waypoint(kNext, "HARBOUR1X", WAYPOINT1_ICON + 3);
    Waypoint(kLast, "ISLAND", WAYPOINT1_ICON + 5);
    // kNext is the destination. Navigation ("INIP") is off by default, and tests set it to 1 where
    // they need it.
    U32v(DBID_IDWP, kNext);
    U32v(DBID_INIP, 0);
    Route({kNext, kLast});
    // Sunrise 7:12, sunset 16:40 and the moon phase dates 4, 12, 19 and 26 February. Installing
    // them makes the sun and moon boxes use these instead of calculating; TearDown uninstalls
    // them.
    ASTRO_ALMANAC a{};
    a.u32RiseHr = 7, a.u32RiseMin = 12, a.u32SetHr = 16, a.u32SetMin = 40, a.u32NextRiseHr = 7;
    a.u32NewMonth = 2, a.u32NewDay = 4, a.u32FirstMonth = 2, a.u32FirstDay = 12;
    a.u32FullMonth = 2, a.u32FullDay = 19, a.u32ThirdMonth = 2, a.u32ThirdDay = 26;
    ASTRO_vInstallAlmanacForTest(&a);
  }
  void TearDown() override { ASTRO_vInstallAlmanacForTest(nullptr); }
  // Writes "SLNG" and refreshes the current language that nCurrentLanguage() returns to Draw.
  static void Language(U32 n) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, n, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  static void U32v(FOURCHARID id, U32 v) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void Live(FOURCHARID id, DATA_TYPE t, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_HIGHEST, t, nullptr, DB_NEVER_STALE);
  }
  // The waypoint starts zeroed, so a shorter name is zero-padded. At most sizeof sName bytes are
  // copied, with no terminator when the name fills the field.
  static void Waypoint(U16 slot, const char* zName, U8 u8Icon) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u8Icon = u8Icon;
    std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
    *T_NAV_pGetWaypoint(slot) = wp;
  }
  // Rewrites the current route under the RES_NAV_DATA mutex. The all-ones default means "count =
  // number of listed slots"; an explicit nCount lets a case claim more entries than are listed.
  static void Route(std::initializer_list<U16> slots, U32 nCount = 0xFFFFFFFF) {
    const L_MUTEX_Guard lock(RES_NAV_DATA);
    ROUTE* p = T_NAV_pGetCurrentRoute();
    *p = ROUTE{};
    U32 i = 0;
    for (U16 s : slots) p->anWaypoint[i++] = s;
    p->nCount = nCount == 0xFFFFFFFF ? i : nCount;
  }
  // The renderer may move `at`. pOut returns where it left it, which is how WaypointOverTimeToGo
  // checks that VIBD_RIGHT advances x by the box width.
  static Canvas Draw(INFO_BOX_RENDERER* pfn, VIB_DIRECTION e = VIBD_DOWN, POINT* pOut = nullptr) {
    Canvas c(800, 480, kWater);
    POINT at = kAt;
    pfn(&c.bmp, &at, e, nCurrentLanguage());
    if (pOut != nullptr) *pOut = at;
    return c;
  }
  // Builds the expected picture by calling the shared three-row renderer directly with the label,
  // name, ids and icon a box should pass. The name is converted to the wide form, up to 22
  // characters in 24 bytes.
  static Canvas ThreeRows(LANGUAGE_TEXT pLabel, const char* zName, FOURCHARID top, FOURCHARID bottom,
                          U8 icon) {
    Canvas c(800, 480, kWater);
    POINT at = kAt;
    char acName[24] = {};
    U_WSTRING_vAscii2Unicode(acName, zName, 22, FALSE);
    IBRF_vRender3RowWaypointInfoBox955(&c.bmp, &at, nCurrentLanguage(), pLabel, acName, top, bottom, icon);
    return c;
  }
  static bool Empty(const Canvas& c) { return Same(c, Canvas(800, 480, kWater)); }
  // The leftmost column holding text in rows y0-y1 of the box, right of
  // its icons (from xFrom).
  static int LeftmostText(const Canvas& c, int y0, int y1, int xFrom = 0) {
    // 800 means no text-coloured pixel in the range, which is why the tests compare against kAt.x
    // + 158.
    int x0 = 800;
    for (int y = kAt.y + y0; y <= kAt.y + y1; ++y)
      for (int x = kAt.x + xFrom; x < kAt.x + 158; ++x)
        if (c.At(x, y) == Slot(35)) x0 = std::min(x0, x);
    return x0;
  }
};

TEST_F(NavBoxes, DualBoxesOnlyWhileNavigating) {
  for (INFO_BOX_RENDERER* pfn :
       {IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox, IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox,
        IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, IBRF_vRenderTimeToGoOverSpeedInfoBox}) {
    // When not navigating, none of the four dual boxes draws anything.
    U32v(DBID_INIP, 0);
    EXPECT_TRUE(Empty(Draw(pfn)));
    U32v(DBID_INIP, 1);
    const Canvas c = Draw(pfn);
    // The two rules between the values.
    for (int x = kAt.x + 4; x <= kAt.x + 155; ++x) {
      ASSERT_EQ(c.At(x, kAt.y + 48), Slot(236)) << x;
      ASSERT_EQ(c.At(x, kAt.y + 49), Slot(236)) << x;
    }
    // 800 would also pass here, so this checks only that the lower half does not start in the
    // box's first column; the next line proves the upper half holds text.
    EXPECT_GT(LeftmostText(c, 52, 90), kAt.x);
    EXPECT_LT(LeftmostText(c, 0, 45), kAt.x + 158);
  }
}

TEST_F(NavBoxes, ThreeRowBoxesNameTheirWaypoint) {
  struct Case {
    const char* name;
    INFO_BOX_RENDERER* pfn;
    bool navigating;
    void (*vSet)();
    LANGUAGE_TEXT label;
    const char* expectedName;
    FOURCHARID top, bottom;
    U8 icon;
  };
  // Each case compares the renderer's whole picture with ThreeRows fed the expected label, name,
  // ids and icon. Failed lookups expect "---" and icon 0.
  const Case cases[] = {
      {"next, cut to eight", IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox, true, [] {}, NEXT,
       "HARBOUR1", DBID_IETA, DBID_IDTG, 3},
      {"next, time to go", IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, true, [] {}, NEXT, "HARBOUR1",
       DBID_ITTG, DBID_IDTG, 3},
      {"next, not navigating", IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, false, [] {}, NEXT, "---",
       DBID_ITTG, DBID_IDTG, 0},
      {"next, no destination", IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, true,
       [] { U32v(DBID_IDWP, T_NAV_NO_ID); }, NEXT, "---", DBID_ITTG, DBID_IDTG, 0},
      {"the route's end", IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox, true, [] {}, END,
       "ISLAND", DBID_IETF, DBID_IDTF, 5},
      {"the route's end, time to go", IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox, true, [] {}, END,
       "ISLAND", DBID_ITTF, DBID_IDTF, 5},
      {"an empty route", IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox, true, [] { Route({}); }, END,
       "---", DBID_ITTF, DBID_IDTF, 0},
      {"a count beyond the list", IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox, true,
       [] {
         // A count of 51 with only two slots listed must fall back to "---" and no icon.
         Route({kNext, kLast}, 51);
       },
       END, "---", DBID_ITTF, DBID_IDTF, 0},
      {"an icon byte beyond the table", IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, true,
       [] { Waypoint(kNext, "HARBOUR1", 200); }, NEXT, "HARBOUR1", DBID_ITTG, DBID_IDTG, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Resets the fixture so one case's vSet (route, destination or waypoint) does not carry into
    // the next.
    SetUp();
    U32v(DBID_INIP, k.navigating);
    k.vSet();
    EXPECT_TRUE(Same(Draw(k.pfn), ThreeRows(k.label, k.expectedName, k.top, k.bottom, k.icon)));
  }
}

TEST_F(NavBoxes, WaypointOverTimeToGo) {
  U32v(DBID_INIP, 0);
  POINT after{};
  const Canvas idle = Draw(IBRF_vRenderWayPointOverTimeToGoInfoBox, VIBD_DOWN, &after);
  // With navigation off and VIBD_DOWN, x is left unchanged.
  EXPECT_EQ(after.x, kAt.x);
  U32v(DBID_INIP, 1);
  const Canvas navigating = Draw(IBRF_vRenderWayPointOverTimeToGoInfoBox, VIBD_RIGHT, &after);
  EXPECT_EQ(after.x, kAt.x + 158);
  // The name row differs ("---" or the destination); the time row does not.
  EXPECT_NE(LeftmostText(idle, 70, 94, 40), LeftmostText(navigating, 70, 94, 40));
  EXPECT_FALSE(Same(idle, navigating));
  // With no destination the navigating picture equals the idle one.
  U32v(DBID_IDWP, T_NAV_NO_ID);
  EXPECT_TRUE(Same(idle, Draw(IBRF_vRenderWayPointOverTimeToGoInfoBox)));
}

TEST_F(NavBoxes, PositionBlinksWhenInvalid) {
  const Canvas valid = Draw(IBRF_vRenderPositionInfoBox);
  EXPECT_LT(LeftmostText(valid, 50, 75), kAt.x + 158);
  EXPECT_LT(LeftmostText(valid, 20, 46), kAt.x + 158);
  // Timed out: the bar alone while the blink is off, the texts while on.
  H_DATABASE_bUpdateEverythingFloat(DBID_ILTD, 45.1f, P_HIGHEST, D_POSITION_LAT, nullptr, 1);
  DB_SUPPORT_vAdvance(2);
  T_INFO_vSetBlinkStateForTest(FALSE);
  const Canvas off = Draw(IBRF_vRenderPositionInfoBox);
  // With the blink off there is no text pixel at all, yet the canvas is not empty: the bar stays.
  EXPECT_EQ(LeftmostText(off, 0, 94), 800);
  EXPECT_FALSE(Empty(off));
  T_INFO_vSetBlinkStateForTest(TRUE);
  EXPECT_TRUE(Same(valid, Draw(IBRF_vRenderPositionInfoBox)));
  // No latitude at all: nothing.
  H_DATABASE_vDeleteEntry(DBID_ILTD);
  EXPECT_TRUE(Empty(Draw(IBRF_vRenderPositionInfoBox)));
}

// The box is placed at x 0, y 385. nLowest keeps the smallest row index holding text (480 when
// none), and it must lie within 30 rows of the box's top.
TEST_F(NavBoxes, TextsWiderThanTheBoxStillShowInTheColumn) {
  // In the column's top box (x 0) the large clock and the longitude are a
  // little wider than the box: they start at its left edge.
  for (INFO_BOX_RENDERER* pfn : {IBRF_vRenderTimeOnlyInfoBox, IBRF_vRenderPositionInfoBox}) {
    Canvas c(800, 480, kWater);
    POINT at{0, 385};
    pfn(&c.bmp, &at, VIBD_DOWN, 0);
    int nLowest = 480;
    for (int y = 385; y < 480; ++y)
      for (int x = 0; x < 160; ++x)
        if (c.At(x, y) == Slot(35)) nLowest = std::min(nLowest, y);
    EXPECT_LE(nLowest, 385 + 30);
  }
}

TEST_F(NavBoxes, ClocksNeedAValidTime) {
  for (INFO_BOX_RENDERER* pfn : {IBRF_vRenderTimeDateInfoBox, IBRF_vRenderTimeOnlyInfoBox}) {
    SetUp();
    EXPECT_FALSE(Empty(Draw(pfn)));
    // A stale time and then a deleted time must each leave the canvas empty.
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, kTen, P_HIGHEST, D_DATETIME, nullptr, 1);
    DB_SUPPORT_vAdvance(2);
    EXPECT_TRUE(Empty(Draw(pfn)));
    H_DATABASE_vDeleteEntry(DBID_IDTM);
    EXPECT_TRUE(Empty(Draw(pfn)));
  }
}

TEST_F(NavBoxes, TheAmPmSuffix) {
  struct Case {
    const char* name;
    U32 language;
    int clock;  // -1: no "SITF"
    int hour;
    const char* expected;  // narrow; made wide for a wide language
  };
  const Case cases[] = {
      {"12-hour clock, morning", LANGUAGE_ENGLISH, 3, 7, "AM"},
      {"12-hour clock, noon is pm", LANGUAGE_ENGLISH, 3, 12, "PM"},
      {"24-hour clock: none", LANGUAGE_ENGLISH, 4, 15, ""},
      {"no clock setting: none", LANGUAGE_ENGLISH, -1, 15, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Language(k.language);
    if (k.clock < 0) {
      H_DATABASE_vDeleteEntry(DBID_SITF);
    } else {
      U32v(DBID_SITF, U32(k.clock));
    }
    std::tm t{};
    t.tm_hour = k.hour;
    char ac[20];
    // Pre-filled with 'x', so the ac[19] check shows the whole 20-byte buffer is cleared, not just
    // terminated.
    std::memset(ac, 'x', sizeof ac);
    IBRF_vAddAmPm(ac, &t);
    EXPECT_STREQ(ac, k.expected);
    EXPECT_EQ(ac[19], 0);  // the whole buffer is cleared
  }
  // A wide language takes its own texts.
  Language(LANGUAGE_CHINESE_SIMPLIFIED);
  U32v(DBID_SITF, 3);
  std::tm t{};
  t.tm_hour = 13;
  char ac[20] = {};
  IBRF_vAddAmPm(ac, &t);
  EXPECT_EQ(U_WSTRING_s32w_strncmp(ac, Time_pm[LANGUAGE_CHINESE_SIMPLIFIED], 8), 0);
}

TEST_F(NavBoxes, SunAndMoon) {
  // The sunrise row ends at the same place with and without the suffix, so
  // with the 12-hour clock it starts further left.
  const Canvas twelve = Draw(IBRF_vRenderSunriseSunsetInfoBox);
  U32v(DBID_SITF, 4);
  const Canvas twentyFour = Draw(IBRF_vRenderSunriseSunsetInfoBox);
  // Measured from column 52: with the suffix added and the row end unchanged, the 12-hour text
  // starts further left.
  EXPECT_LT(LeftmostText(twelve, 54, 80, 52), LeftmostText(twentyFour, 54, 80, 52));
  EXPECT_LT(LeftmostText(twelve, 4, 30, 52), LeftmostText(twentyFour, 4, 30, 52));
  // The moon box: its cross of rules and four dates.
  const Canvas moon = Draw(IBRF_vRenderMoonPhaseInfoBox);
  // Three pixels of slot 236 mark the cross of rules that splits the box into four dates.
  EXPECT_EQ(moon.At(kAt.x + 78, kAt.y + 20), Slot(236));
  EXPECT_EQ(moon.At(kAt.x + 79, kAt.y + 70), Slot(236));
  EXPECT_EQ(moon.At(kAt.x + 30, kAt.y + 46), Slot(236));
  for (auto [y0, y1] : {std::pair{2, 20}, {51, 68}}) {
    EXPECT_LT(LeftmostText(moon, y0, y1), kAt.x + 30);
  }
  // Without an installed almanac the boxes show the calculated times and
  // dates: the same pictures as an almanac holding them.
  ASTRO_vInstallAlmanacForTest(nullptr);
  const Canvas sun = Draw(IBRF_vRenderSunriseSunsetInfoBox);
  const Canvas moonDates = Draw(IBRF_vRenderMoonPhaseInfoBox);
  const CAstroInfo* p = ASTRO_pGetAstroInfoForTest();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((std::pair{p->m_u32Month, p->m_u32Day}), (std::pair{2u, 3u}));
  // Copying the calculated values into an almanac must reproduce the same pictures, so the drawing
  // path is shared.
  ASTRO_ALMANAC a{};
  a.u32RiseHr = p->m_u32SunriseHours, a.u32RiseMin = p->m_u32SunriseMinutes;
  a.u32SetHr = p->m_u32SunsetHours, a.u32SetMin = p->m_u32SunsetMinutes;
  a.u32NewMonth = p->m_u32NextNewMoon_u32Month, a.u32NewDay = p->m_u32NextNewMoon_u32Day;
  a.u32FirstMonth = p->m_u32NextFirstQuarter_u32Month, a.u32FirstDay = p->m_u32NextFirstQuarter_u32Day;
  a.u32FullMonth = p->m_u32NextFullMoon_u32Month, a.u32FullDay = p->m_u32NextFullMoon_u32Day;
  a.u32ThirdMonth = p->m_u32NextLastQuarter_u32Month, a.u32ThirdDay = p->m_u32NextLastQuarter_u32Day;
  ASTRO_vInstallAlmanacForTest(&a);
  EXPECT_TRUE(Same(Draw(IBRF_vRenderSunriseSunsetInfoBox), sun));
  EXPECT_TRUE(Same(Draw(IBRF_vRenderMoonPhaseInfoBox), moonDates));
  // The calculated sun times differ from the fixture's 7:12 and 16:40, so the picture changes.
  EXPECT_FALSE(Same(sun, twentyFour));
  // The fixture's moon dates are February 2019's own phases (new moon on the
  // 4th, first quarter 12th, full 19th, last quarter 26th): the calculation
  // finds the same.
  EXPECT_TRUE(Same(moonDates, moon));
  // Without a position neither box draws anything.
  H_DATABASE_vDeleteEntry(DBID_ILTD);
  EXPECT_TRUE(Empty(Draw(IBRF_vRenderSunriseSunsetInfoBox)));
  EXPECT_TRUE(Empty(Draw(IBRF_vRenderMoonPhaseInfoBox)));
}

// --- reference pictures ---------------------------------------------------------------------

class NavBoxPictures : public NavBoxes, public ::testing::WithParamInterface<int> {};

// Draws all 14 renderers while navigating in the language under test and tiles them into one
// picture, which is compared with a stored reference.
TEST_P(NavBoxPictures, MatchTheReferences) {
  const int nLanguage = GetParam();
  Language(U32(nLanguage));
  U32v(DBID_INIP, 1);
  INFO_BOX_RENDERER* const renderers[] = {
      IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox,
      IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox,
      IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox,
      IBRF_vRenderTimeToGoOverSpeedInfoBox,
      IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox,
      IBRF_vRenderDistanceToGoOverTimeToGoInfoBox,
      IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox,
      IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox,
      IBRF_vRenderWayPointOverTimeToGoInfoBox,
      IBRF_vRenderPositionInfoBox,
      IBRF_vRenderTimeDateInfoBox,
      IBRF_vRenderTimeOnlyInfoBox,
      IBRF_vRenderSunriseSunsetInfoBox,
      IBRF_vRenderMoonPhaseInfoBox,
  };
  // Each box drawn where the column's top box stands (its titles keep to the
  // column's right edge), then laid five to a row, 160 apart, from the top.
  Canvas c(800, 480, kWater);
  // Alpha 0x33 is set before drawing so every tile uses the same blend.
  T_INFO_vSetAlpha(0x33);
  for (size_t i = 0; i < std::size(renderers); ++i) {
    Canvas one(800, 480, kWater);
    POINT at{0, 385};
    renderers[i](&one.bmp, &at, VIBD_DOWN, U32(nLanguage));
    // Tiles are 160x96; e.g. i = 7 gives x0 = 320 and y0 = 384 - 96 = 288. Rows 384-479 of each
    // single drawing are copied.
    const int x0 = int(160 * (i % 5)), y0 = int(384 - 96 * (i / 5));
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 160; ++x) c.Set(x0 + x, y0 + y, one.At(x, 384 + y));
  }
  // The suffix is "_en" for English and "_zh" otherwise; a mismatch leaves the actual picture in
  // the binary directory.
  const std::string name = std::string("nav_boxes") + (nLanguage == LANGUAGE_ENGLISH ? "_en" : "_zh");
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/instruments/ref/" + name + ".png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str()), 0) << "see " << actual;
}

// Runs once with English and once with Simplified Chinese, the wide language.
INSTANTIATE_TEST_SUITE_P(Languages, NavBoxPictures,
                         ::testing::Values(int(LANGUAGE_ENGLISH), int(LANGUAGE_CHINESE_SIMPLIFIED)));

}  // namespace

}  // namespace test_nav_infobox
