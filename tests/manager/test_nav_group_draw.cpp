// The manager's frame drawn on a headless screen, with the readout column
// off and on: the left edge, the row frames, the scroll thumb, the path
// bar, the information pane's labels and values, the preview's frame and
// bevel with the waypoint at its centre on water; and the preview scale of
// each kind of item.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "manager_fixture.h"
#include "support/png_dump.h"
#include "support/paths.h"

namespace test_nav_group_draw {

using namespace mgrtest;

namespace {

class ManagerDraw : public Manager {
 protected:
  U16 lake = 0, bay = 0;
  std::vector<U16> rootItems;  // BAY, DOCK ... POINT, R1, T1 in A-to-Z order
  std::vector<U16> lakeItems;

  // The tree of the whole-unit test: linked in A-to-Z order.
  void SetUp() override {
    Manager::SetUp();
    bay = group("BAY", root());
    rootItems.push_back(bay);
    const char* azBefore[] = {"DOCK", "EDDY", "FUEL", "HUMP", "INLET", "JETTY"};
    for (int i = 0; i < 6; ++i) {
      const U16 w = waypoint(azBefore[i], 100.0 * i, 0, static_cast<U8>(i));
      link(root(), w);
      rootItems.push_back(w);
    }
    for (int i = 0; i < 4; ++i) {
      lakeItems.push_back(
          waypoint(("LK" + std::to_string(i)).c_str(), 2000 + 600.0 * (i / 2), 900.0 * (i % 2)));
    }
    lake = groupOf("LAKE", root(), lakeItems);
    rootItems.push_back(lake);
    for (const char* z : {"MARINA", "NOOK", "POINT"}) {
      const U16 w = waypoint(z, -500, 0);
      link(root(), w);
      rootItems.push_back(w);
    }
    const U16 r1 = route("R1", {rootItems[1], rootItems[2], rootItems[3]});
    link(root(), r1);
    rootItems.push_back(r1);
    const U16 t1 = track("T1", {{0, 0}, {500, 500}});
    link(root(), t1);
    rootItems.push_back(t1);
  }
  bool is(S32 x, S32 y, U32 u32Slot) const { return at(x, y) == slotColour(u32Slot); }
  // The first and last x in [x0, x1] on rows y0-y1 holding the slot's colour.
  std::pair<S32, S32> span(U32 u32Slot, S32 x0, S32 x1, S32 y0, S32 y1) const {
    S32 lo = 9999, hi = -1;
    for (S32 y = y0; y <= y1; ++y) {
      for (S32 x = x0; x <= x1; ++x) {
        if (is(x, y, u32Slot)) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
    return {lo, hi};
  }
};

TEST_F(ManagerDraw, TheRootPageWithTheThumbTheFramedRowAndThePath) {
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(lake));
  open();
  ASSERT_TRUE(pad(CURSOR_WEST));
  ASSERT_EQ(list(), rootItems);
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.u16FirstShowItemIndexInList, 6);
  EXPECT_EQ(v.u16HighlightIndex, 1);
  draw();
  // X0 = 0: the two-pixel edge, the column from x = 2.
  EXPECT_TRUE(is(0, 200, 32) && is(1, 200, 236));
  // LAKE's row framed in three lines.
  for (S32 y : {249, 250, 251, 287, 288, 289}) EXPECT_TRUE(is(10, y, 241)) << y;
  EXPECT_FALSE(is(10, 252, 241));
  EXPECT_FALSE(is(10, 248, 241));
  // The thumb: 249 x 6 / 13 = 114 high, from y 102, in the track at x 393-398.
  EXPECT_TRUE(is(393, 102, 240) && is(398, 103, 240) && is(393, 215, 240) && is(396, 215, 240));
  EXPECT_TRUE(is(396, 102, 242) && is(396, 214, 242)) << "its end lines";
  EXPECT_TRUE(is(395, 150, 241));
  EXPECT_TRUE(is(395, 216, 239) && is(395, 101, 239)) << "the track above and below";
  EXPECT_TRUE(is(392, 150, 237) || !is(392, 150, 240));
  // The path: "Home" only at the root.
  EXPECT_EQ(v.u16PathDepth, 1);
  // The right column's information rows of a group.
  const auto [lo, hi] = span(35, 400, 600, 244, 256);
  EXPECT_GE(lo, 416);
  EXPECT_LE(lo, 418);
  EXPECT_LE(span(241, 600, 799, 244, 256).second, 785);
}

TEST_F(ManagerDraw, AWaypointsPaneAndPreviewWithTheReadoutColumnOffAndOn) {
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(lake));
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 3.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
  for (bool bColumn : {false, true}) {
    SCOPED_TRACE(bColumn ? "SDBO 2" : "SDBO 0");
    if (bColumn) {
      T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
      H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    }
    const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
    ASSERT_EQ(X0, bColumn ? 160 : 0);
    const S32 W = 800 - X0, H2 = W / 2, S = X0 + H2, L = X0 + (X0 == 0 ? 2 : 0);
    open();
    std::fill(m_chart.buffer.begin(), m_chart.buffer.end(), 0u);
    draw();
    if (X0 > 0) {
      EXPECT_TRUE(is(X0 - 2, 200, 32) && is(X0 - 1, 200, 236)) << "the edge left of the column";
    }
    // Row 0 is the first waypoint of LAKE, framed.
    EXPECT_TRUE(is(L + 8, 290, 241) && is(L + 8, 330, 241)) << "row 0 framed";
    // Eight rows: labels from S + 16 in white, values ending at S + H2 - 15 in amber.
    for (S32 y : {244, 190, 163, 136, 109, 82}) {
      const auto lab = span(35, S, S + H2 / 2, y, y + 12);
      EXPECT_GE(lab.first, S + 16) << y;
      EXPECT_LE(lab.first, S + 19) << y;
      const auto val = span(241, S + H2 / 3, 799, y, y + 12);
      EXPECT_LE(val.second, S + H2 - 15) << y;
      EXPECT_GE(val.second, S + H2 - 19) << y;
    }
    EXPECT_GE(span(241, S + H2 / 2, 799, 55, 67).second, S + H2 - 19) << "the date on the row below";
    EXPECT_NE(span(35, S, S + H2 / 2, 217, 229).first, 9999) << "the icon's label";
    // The preview's frame, two dark lines from (S + 19, 276), and its bevel.
    EXPECT_TRUE(is(S + 19, 276, 32) && is(S + 20, 277, 32) && is(S + 19, 420, 32));
    EXPECT_TRUE(is(S + 17, 300, 239) && is(S + 18, 300, 239) && is(S + H2 - 18, 300, 236));
    // The waypoint at the centre, on water.
    const S32 cx = (S + 21 + S + H2 - 22) / 2, cy = (278 + 418) / 2;
    const COLOR water = slotColour(100);
    EXPECT_NE(at(cx, cy), water);
    int nWater = 0;
    for (auto [dx, dy] : {std::pair{-50, 40}, {50, 40}, {-50, -40}, {50, -40}})
      nWater += at(cx + dx, cy + dy) == water;
    EXPECT_GE(nWater, 3);
    EXPECT_EQ(Incn(), 16);
    // For people to look at.
    PNGDUMP_bWriteBitmap(
        (std::string(SUPPORT_zBinaryDir()) + (bColumn ? "/manager_column.png" : "/manager.png")).c_str(),
        &m_bitmap);
    T_NAV_GROUP_vShutdown();
  }
}

// The path bar shows "Home", the separator and "LAKE".
TEST_F(ManagerDraw, ThePathBarSeparatesItsNames) {
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(lake));
  open();
  draw();
  const S32 xHome = 12 + static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr,
                                                               reinterpret_cast<const U8*>("Home")));
  int nIcon = 0;
  for (S32 x = xHome; x < xHome + 30; ++x) {
    for (S32 y = 47; y < 77; ++y) nIcon += !is(x, y, 238) && !is(x, y, 35);
  }
  EXPECT_GT(nIcon, 20) << "the separator";
  EXPECT_NE(span(35, xHome + 30, xHome + 90, 55, 67).first, 9999) << "LAKE after it";
  ASSERT_TRUE(pad(CURSOR_WEST));
  draw();
  PNGDUMP_bWriteBitmap((std::string(SUPPORT_zBinaryDir()) + "/manager_root.png").c_str(), &m_bitmap);
}

// The focus on a bar: no item information, the empty group's text.
TEST_F(ManagerDraw, ABarInFocusAsksForAnItemAndNamesAnEmptyGroup) {
  open();
  T_NAV_GROUP_bEnterGroup(root(), bay);
  T_NAV_GROUP_vOpenDirectory(0);
  ASSERT_EQ(view().eState, STATE_OPTIONS_MENU);
  draw();
  EXPECT_NE(span(35, 420, 780, 164, 176).first, 9999) << "Select An Item To";
  EXPECT_NE(span(35, 100, 300, 211, 223).first, 9999) << "Empty Group";
  EXPECT_TRUE(is(2, 331, 241) && is(2, 384, 241)) << "the lower bar framed";
  EXPECT_EQ(span(241, 420, 799, 55, 256).first, 9999) << "no values";
}

// The preview scale of each kind: a waypoint 16, a track 15, one point 9,
// a group by its box; ids without a position leave it as it was.
TEST_F(ManagerDraw, ThePreviewScaleByKind) {
  open();
  T_NAV_GROUP_bEnterGroup(root(), lake);
  // LAKE: 900 m east-west, 600 m north-south. The test's own bit count.
  POINT min{}, max{};
  T_NAV_GROUP_vComputeCenterPosition(nullptr, &min, &max);
  auto bits = [](U32 v) { return v == 0 ? 0 : 32 - __builtin_clz(v); };
  const U32 dx = static_cast<U32>(max.x - min.x), dy = static_cast<U32>(max.y - min.y);
  const S32 nWant =
      std::clamp(std::max(32 - bits(326107136u / dx / 2), 32 - bits(192937984u / dy / 2)), 9, 23);
  EXPECT_EQ(Incn(), nWant);
  EXPECT_EQ(view().u16ShowGroupListCount, 4);
  // One waypoint alone: dx = dy = 0, scale 9.
  const U16 solo = groupOf("SOLO", root(), {lakeItems[0]});
  T_NAV_GROUP_bEnterGroup(root(), solo);
  EXPECT_EQ(Incn(), 9);
  // A group of a route and a track: their points and corners make the box.
  const U16 r = route("RR", {lakeItems[0], lakeItems[3]});
  const U16 tr = track("TT", {{-3000, -3000}, {-2000, -2500}});
  const U16 mixed = groupOf("MIXED", root(), {r, tr});
  T_NAV_GROUP_bEnterGroup(root(), mixed);
  T_NAV_GROUP_vComputeCenterPosition(nullptr, &min, &max);
  const POINT far = T_NAV_pGetTrackHeader(tr & 0x3F)->ptLowerLeft;
  const POINT near = T_NAV_pGetWaypoint(lakeItems[3])->pt;
  EXPECT_EQ(min.x, std::min(far.x, T_NAV_pGetWaypoint(lakeItems[0])->pt.x));
  EXPECT_EQ(min.y, far.y);
  EXPECT_EQ(max.y, near.y);
  EXPECT_GT(Incn(), nWant) << "a wider box, a larger scale";
  // A group whose only route lost its waypoints: "INCN" and the centre stay.
  const U16 empty = route("EMPTY", {2990});
  const U16 lost = groupOf("LOST", root(), {empty});
  H_DATABASE_bUpdateValueS32(DBID_INCN, 12, P_NORMAL);
  POINT centre{123, 456};
  T_NAV_GROUP_bEnterGroup(root(), lost);
  T_NAV_GROUP_vComputeCenterPosition(&centre, nullptr, nullptr);
  EXPECT_EQ(Incn(), 12);
  EXPECT_EQ(centre.x, 123);
  // Waypoint and track.
  T_NAV_GROUP_bEnterGroup(root(), rootItems[1]);
  EXPECT_EQ(Incn(), 16);
  T_NAV_GROUP_bEnterGroup(root(), rootItems.back());
  EXPECT_EQ(Incn(), 15);
}

// The preview is drawn once and then copied while nothing it shows
// changes; every change below draws it afresh, and the frame is the one a
// frame drawn with nothing kept shows, pixel for pixel.
TEST_F(ManagerDraw, ThePreviewIsKeptUntilWhatItShowsChanges) {
  const U16 r = route("RR", {lakeItems[0], lakeItems[3]});
  const U16 tr = track("TT", {{2000, 0}, {2600, 900}});
  const U16 all = groupOf("ALL", root(), {lakeItems[0], lakeItems[1], lakeItems[2], lakeItems[3], r, tr});
  open();
  T_NAV_GROUP_bEnterGroup(root(), all);
  ASSERT_EQ(highlighted(), all);
  auto frame = [&] {
    draw();
    return m_chart.buffer;
  };
  auto afresh = [&] {
    T_CHART_vReRenderAll();
    return frame();
  };
  auto edit = [](U16 u16Slot, auto fn) {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    fn(*T_NAV_pGetWaypoint(u16Slot));
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a waypoint moves", [&] { edit(lakeItems[1], [](WAYPOINT& w) { w.pt.x += 200; }); }},
      {"a waypoint is renamed",
       [&] { edit(lakeItems[2], [](WAYPOINT& w) { std::memcpy(w.sName, "QQQ", 4); }); }},
      {"a waypoint's icon", [&] { edit(lakeItems[2], [](WAYPOINT& w) { w.u8Icon = 9; }); }},
      {"a route's point",
       [&] {
         L_MUTEX_Guard guard(RES_NAV_DATA);
         T_NAV_pGetRoute(r & 0x3F)->anWaypoint[1] = lakeItems[1];
       }},
      {"the track's file written anew, its header kept",
       [&] {
         auto pTrack = std::make_unique<TRACK>();
         U_NAV_vClearTrack(&pTrack->sHeader);
         for (auto [n, e] : {std::pair{2000.0, 0.0}, {2000.0, 900.0}, {2600.0, 900.0}}) {
           U_NAV_vAddTrackPoint(pTrack.get(), Mercator(kLat + n / 111000.0, kLon + e / (111000.0 * 0.7133)),
                                0, FALSE);
         }
         T_NAV_NVRAM_vSaveTrack(pTrack.get(), tr & 0x3F, TRUE);
       }},
      {"the boat comes into the preview", [&] { m_chart.setBoat(Mercator(kLat + 0.02, kLon + 0.006)); }},
      {"the boat turns under way, its course line shown",
       [&] {
         Chart::f(DBID_ISOG, 3.0f);
         Chart::f(DBID_IHDG, 200.0f);
         u32(DBID_SCCP, 1);
       }},
      // The saved background band holds the frame's rows above and below
      // the pane too, as they were at its last full render: a colour of
      // the course line only, drawn over it, shows the kept picture's part.
      {"the course line's colour", [&] { gCOLOR_pcolColorTable[39] = 0x1234; }},
      {"a setting the drawing reads", [&] { u32(DBID_SPAL, 1); }},
      {"the scale", [&] { H_DATABASE_bUpdateValueS32(DBID_INCN, Incn() - 1, P_NORMAL); }},
  };
  // The colour table outlives the test.
  struct Restore {
    COLOR c;
    ~Restore() { gCOLOR_pcolColorTable[39] = c; }
  } restore{gCOLOR_pcolColorTable[39]};
  std::vector<U32> before = afresh();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const U32 nDrawn = T_CHART_u32PreviewDrawsForTest();
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(T_CHART_u32PreviewDrawsForTest(), nDrawn) << "kept while nothing changes";
    c.apply();
    const std::vector<U32> after = frame();
    EXPECT_EQ(T_CHART_u32PreviewDrawsForTest(), nDrawn + 1) << "drawn afresh";
    EXPECT_NE(after, before) << "the change shows";
    before = afresh();
    EXPECT_EQ(after, before) << "as drawn with nothing kept";
  }
}

// Seven items on two pages: the thumb is 249 x 6 / 7 high at the top of
// the track on the first page and at its foot on the second. A name of 232
// px or more shows its first nine characters and "...".
TEST_F(ManagerDraw, TheThumbFollowsThePagesAndLongNamesAreShortened) {
  const U16 r = route("WWWWWWWWWWWWWWWWWWWW", {lakeItems[0], lakeItems[1]});
  std::vector<U16> items{r};
  // Named after the route in the name order.
  for (int i = 0; i < 6; ++i) items.push_back(waypoint(("X" + std::to_string(i)).c_str(), 10.0 * i, 0));
  const U16 seven = groupOf("SEVEN", root(), items);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(seven));
  open();
  draw();
  const S32 h = 249 * 6 / 7, bTop = 83 + 249 - 1 - h;
  EXPECT_TRUE(is(393, bTop, 240) && is(393, bTop + h - 1, 240) && is(395, bTop - 1, 239)) << "at the top";
  const U8* zShort = reinterpret_cast<const U8*>("WWWWWWWWW...");
  const S32 wShort = static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_size17_font_def_ptr, zShort));
  const auto [lo, hi] = span(35, 60, 390, 300, 320);
  EXPECT_GE(lo, 66);
  EXPECT_LE(hi, 66 + wShort + 1);
  EXPECT_GE(hi, 66 + wShort - 6);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(pad(CURSOR_SOUTH));
  ASSERT_EQ(view().u16FirstShowItemIndexInList, 1);
  draw();
  // At the foot: its lowest rows lie under the path bar's edge lines.
  EXPECT_TRUE(is(393, 85, 240) && is(395, 84, 32) && is(395, 83, 236)) << "at the foot";
  EXPECT_TRUE(is(393, 83 + h - 1, 240) && is(395, 83 + h, 239)) << "its top";
}

}  // namespace

}  // namespace test_nav_group_draw
