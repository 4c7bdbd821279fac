// The sonar cursor over the standing picture: its activation in the middle
// of its pane, the steps and acceleration of the pad, the gaps it jumps,
// its clamps, what it publishes from the stored column under it (and what
// it leaves unpublished without a position, a pane or a window), the ice
// zoom keys, the pad's registration, and the keys racing the column adds
// and the drawing.
#include <cmath>
#include <memory>
#include <thread>

#include "kernel/l_sema.h"
#include "instruments/t_info.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "sonar_fixture.h"
#include "settings_read.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "support/threads_check.h"

namespace test_sonar_cursor {

SUPPORT_TESTS_START_THREADS();

namespace {

using namespace t_n_history;

bool clicked(SEMA s) { return L_SEMA_WaitTicks(s, 0) == lsSUCCESS; }

FOURCHARID idOf(const char* z) {
  return FOURCHARID(U8(z[0])) | FOURCHARID(U8(z[1])) << 8 | FOURCHARID(U8(z[2])) << 16 |
         FOURCHARID(U8(z[3])) << 24;
}
bool has(const char* z) { return H_DATABASE_bFetch(idOf(z), nullptr, nullptr, nullptr) != FALSE; }

class SonarCursor : public SonarPicture {
 protected:
  void SetUp() override {
    SonarPicture::SetUp();
    clicked(SEMA_KEYCLICK_GOOD);
    clicked(SEMA_KEYCLICK_BAD);
  }
  // A ping of beam 1 taken at a mercator position (or without one).
  void pingAt(float fDepth, bool bPosition, S32 s32Lon = 0, S32 s32Lat = 0) {
    PING_DESCRIPTOR& p = ping(1, 2412, 200, fDepth);
    p.Location = SONAR_PING_LOCATION{bPosition ? TRUE : FALSE, s32Lon, s32Lat};
    process(p);
  }
  static void draw(LAYER_ID layer, S32 s32Left = 0) {
    SonarScreen s;
    WINDOW_SPECIFICATION w{};
    w.currentLayer = layer;
    w.activeWindow = SPLIT_FULL_WINDOW;
    w.drawWindowType = SPLIT_FULL_WINDOW;
    w.drawWindow = {s32Left, 479, 799, 0};
    switch (layer) {
      case SONAR_ZOOM_VIEW_PRIORITY:
      case SONAR_ZOOM_ICE_VIEW_PRIORITY:
        T_N_HISTORY_vDrawZoomSonar(&s.bmp, &w);
        break;
      case SONAR_DUAL_BEAM_VIEW_PRIORITY:
        T_N_HISTORY_vDrawDualBeamView(&s.bmp, &w);
        break;
      default:
        T_N_HISTORY_vDrawFullScreenSonar(&s.bmp, &w);
        break;
    }
  }
  static void key(CURSOR_POSITION c, U32 count = 1, U32 k = KEY_CURSOR) {
    MSG_KEY_CHANGE m{};
    m.key = k;
    m.cursor = c;
    m.state = KEY_DOWN;
    m.count = count;
    vHandleKeyChange(&m);
  }
  static TSU_STORE_COLUMN storeColumn(BEAM beam, S64 s64FromNewest) {
    const L_MUTEX_Guard guard(RES_TSU);
    const FULL_SCREEN_TSU& store = TSUStore[beam];
    const S64 k = (S64(store.u32NextFreeColumn) - 1 - s64FromNewest) % 820;
    return store.aTsuStore[k < 0 ? k + 820 : k];
  }
};

// A first press shows the cursor in the middle of the picture (of the part
// right of the readout column in box mode) and publishes its row's depth,
// the ping under it with its position in degrees and its bottom.
TEST_F(SonarCursor, FirstPressShowsAndPublishes) {
  struct Case {
    U32 dataBoxes;
    S32 x;
  };
  for (const Case& c : {Case{DATA_BOXES_OFF, 382}, Case{DATA_BOXES_ON, 462}}) {
    SCOPED_TRACE(c.dataBoxes);
    notice("SDBO", c.dataBoxes);
    notice("SSCI", TRUE);
    for (int i = 0; i < 400; ++i) pingAt(6.0f + 0.001f * float(i), true, 1000000 + i * 10, -2000000 - i * 10);
    draw(SONAR_VIEW_PRIORITY);
    key(CURSOR_NORTH);
    EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
    EXPECT_EQ(b("ICAC"), TRUE);
    EXPECT_EQ(s32("ICPX"), c.x);
    EXPECT_EQ(s32("ICPY"), 239);
    SONAR_WINDOW main{};
    vCopySonarWindow(0, &main);
    EXPECT_NEAR(f32("ICCD"),
                main.fLowerDisplayedMetres +
                    (main.fUpperDisplayedMetres - main.fLowerDisplayedMetres) * 239.0 / 479.0,
                1e-4);
    // The picture's newest column stands at 765; the cursor's column lies
    // 765 - x columns before it.
    const TSU_STORE_COLUMN column = storeColumn(1, 765 - c.x);
    EXPECT_FLOAT_EQ(f32("ICDP"), column.fDepthMetres);
    EXPECT_EQ(s32("ICLN"), column.Location.s32LongitudeMM);
    EXPECT_EQ(s32("ICLT"), column.Location.s32LatitudeMM);
    EXPECT_EQ(b("ICLV"), TRUE);
    POINT pt{column.Location.s32LongitudeMM, column.Location.s32LatitudeMM};
    tag_position degrees{};
    ASSERT_EQ(nv_MeterToDegr(&pt, &degrees), NV_OK);
    EXPECT_NEAR(f32("ICTD"), degrees.lat, 1e-5);
    EXPECT_NEAR(f32("ICND"), degrees.lon, 1e-5);
    key(CURSOR_UP, 0, KEY_EXIT);
    EXPECT_EQ(b("ICAC"), FALSE);
  }
}

// Held, the pad steps 1 pixel, then twice the repeat count up to 200; the
// cursor stays in its pane; only a press's first event clicks.
TEST_F(SonarCursor, StepsAccelerateAndStayInThePane) {
  for (int i = 0; i < 10; ++i) pingAt(6.0f, true, 10, 10);
  draw(SONAR_VIEW_PRIORITY);
  key(CURSOR_EAST);  // shows it at (399, 239)
  ASSERT_EQ(s32("ICPX"), 399);
  clicked(SEMA_KEYCLICK_GOOD);
  struct Step {
    CURSOR_POSITION c;
    U32 count;
    S32 x;
    S32 y;
  };
  const Step steps[] = {
      {CURSOR_NORTH, 1, 399, 240},      {CURSOR_NORTH, 2, 399, 244},      {CURSOR_NORTH, 50, 399, 344},
      {CURSOR_NORTH, 150, 399, 479},    {CURSOR_SOUTH_WEST, 1, 398, 478}, {CURSOR_SOUTH, 120, 398, 278},
      {CURSOR_SOUTH, 150, 398, 78},     {CURSOR_SOUTH, 150, 398, 0},      {CURSOR_WEST, 150, 198, 0},
      {CURSOR_WEST, 150, 0, 0},         {CURSOR_NORTH_EAST, 7, 14, 14},   {CURSOR_EAST, 150, 214, 14},
      {CURSOR_SOUTH_EAST, 150, 414, 0}, {CURSOR_EAST, 150, 614, 0},       {CURSOR_EAST, 150, 799, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.c << " x" << s.count);
    key(s.c, s.count);
    EXPECT_EQ(s32("ICPX"), s.x);
    EXPECT_EQ(s32("ICPY"), s.y);
    EXPECT_EQ(clicked(SEMA_KEYCLICK_GOOD), s.count == 1);
  }
}

// The dual-beam view jumps the gap between its panes (478-480 with the
// readout column in box mode, 398-400 without).
TEST_F(SonarCursor, DualBeamGap) {
  struct Case {
    U32 dataBoxes;
    S32 start;
    CURSOR_POSITION c;
    S32 x;
  };
  const Case cases[] = {
      {DATA_BOXES_ON, 477, CURSOR_EAST, 481},  {DATA_BOXES_ON, 481, CURSOR_WEST, 477},
      {DATA_BOXES_ON, 476, CURSOR_EAST, 477},  {DATA_BOXES_ON, 482, CURSOR_WEST, 481},
      {DATA_BOXES_OFF, 397, CURSOR_EAST, 401}, {DATA_BOXES_OFF, 401, CURSOR_WEST, 397},
  };
  notice("SSTS", 1);
  view(SONAR_DUAL_BEAM_VIEW_PRIORITY);
  for (int i = 0; i < 10; ++i) {
    pingAndProcess(0, 2412, 200, 6.0f);
    pingAndProcess(1, 2412, 200, 6.0f);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.c);
    notice("SDBO", c.dataBoxes);
    draw(SONAR_DUAL_BEAM_VIEW_PRIORITY);
    key(CURSOR_NORTH);  // shows it (box mode: 479, else 399)
    for (int i = 0; i < 10 && s32("ICPX") != c.start; ++i) {
      key(s32("ICPX") < c.start ? CURSOR_EAST : CURSOR_WEST, 1);
    }
    ASSERT_EQ(s32("ICPX"), c.start);
    key(c.c, 1);
    EXPECT_EQ(s32("ICPX"), c.x);
    key(CURSOR_UP, 0, KEY_EXIT);
  }
}

// At the pane's right edge the cursor reads the newest stored column; 819
// columns to its left the oldest, the ring wrapped.
TEST_F(SonarCursor, StoreColumnsFromTheNewestBack) {
  for (int i = 0; i < 830; ++i) pingAt(5.0f, true, 1000 + i, 2000 + i);
  draw(SONAR_VIEW_PRIORITY);
  key(CURSOR_NORTH);
  key(CURSOR_EAST, 200);
  key(CURSOR_EAST, 200);
  ASSERT_EQ(s32("ICPX"), 799);
  EXPECT_EQ(s32("ICLN"), storeColumn(1, 0).Location.s32LongitudeMM);
  EXPECT_EQ(s32("ICLN"), 1000 + 829);
  key(CURSOR_WEST, 200);
  key(CURSOR_WEST, 200);
  key(CURSOR_WEST, 200);
  key(CURSOR_WEST, 200);
  ASSERT_EQ(s32("ICPX"), 0);
  vUpdateSonarCursorPositionHorizScroll(819);
  EXPECT_EQ(s32("ICLN"), storeColumn(1, 819).Location.s32LongitudeMM);
  EXPECT_EQ(s32("ICLN"), 1000 + 10);
}

// Over the zoomed window's strip no column lies under the cursor: only its
// pixel is published and the data are marked invalid until it leaves.
TEST_F(SonarCursor, ZoomStripMarksTheDataInvalid) {
  notice("SZRW", 66);
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SZRT"), 1.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  DB_DATA_TYPE one{};
  one.fVal = 1.0f;
  vHandleNewData(H_DBIDS_Id("SZRT"), &one);
  noticeFloat("IDEP", 6.0f);
  view(SONAR_ZOOM_VIEW_PRIORITY);
  for (int i = 0; i < 200; ++i) pingAt(6.0f, true, 10, 10);
  draw(SONAR_ZOOM_VIEW_PRIORITY);
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("ICDP"));
  key(CURSOR_NORTH);  // at (734 / 2, 239): on the zoomed strip 349-414
  EXPECT_EQ(s32("ICPX"), 367);
  EXPECT_EQ(b("ICCV"), FALSE);
  EXPECT_EQ(b("ICLV"), FALSE);
  EXPECT_FALSE(has("ICDP"));
  key(CURSOR_WEST, 50);
  EXPECT_EQ(s32("ICPX"), 267);
  EXPECT_EQ(b("ICCV"), TRUE);
  EXPECT_EQ(b("ICLV"), TRUE);
  EXPECT_TRUE(has("ICDP"));
}

// A column pinged without a position, or holding no ping, gives no
// position: "ICLV" FALSE and no degrees, distance or bearing.
TEST_F(SonarCursor, NoPositionNoDegrees) {
  H_DATABASE_bUpdateEverythingS32(DBID_ILAT, 1000, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_ILON, 1000, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  for (int i = 0; i < 10; ++i) pingAt(6.0f, false);
  draw(SONAR_VIEW_PRIORITY);
  key(CURSOR_NORTH);
  key(CURSOR_EAST, 200);
  key(CURSOR_EAST, 200);
  ASSERT_EQ(s32("ICPX"), 799);
  EXPECT_EQ(b("ICLV"), FALSE);
  for (const char* z : {"ICTD", "ICND", "ICBH", "ICBD"}) {
    EXPECT_FALSE(has(z)) << z;
  }
  // A column with a position, then one further left holding no ping.
  key(CURSOR_UP, 0, KEY_EXIT);
  pingAt(6.0f, true, 500, 600);
  draw(SONAR_VIEW_PRIORITY);
  key(CURSOR_NORTH);
  key(CURSOR_EAST, 200);
  key(CURSOR_EAST, 200);
  EXPECT_EQ(b("ICLV"), TRUE);
  EXPECT_TRUE(has("ICTD"));
  EXPECT_TRUE(has("ICBH"));
  EXPECT_TRUE(has("ICBD"));
  key(CURSOR_WEST, 100);
  EXPECT_EQ(b("ICLV"), FALSE);
}

// Before any view has set the cursor's pane there is no row height to
// divide by: no "ICCD".
TEST_F(SonarCursor, NoDepthBeforeAPane) {
  for (int i = 0; i < 5; ++i) pingAt(6.0f, true, 10, 10);
  key(CURSOR_NORTH);
  EXPECT_EQ(b("ICAC"), TRUE);
  EXPECT_FALSE(has("ICCD"));
}

// A cursor view without a 2-D window (no beam in the main window) has no
// store column to read: nothing is published.
TEST_F(SonarCursor, NoWindowNothingPublished) {
  view(30);
  SONAR_WINDOW main{};
  vCopySonarWindow(0, &main);
  ASSERT_EQ(main.Beam, T_N_HISTORY_NO_BEAM);
  key(CURSOR_NORTH);
  EXPECT_EQ(b("ICAC"), TRUE);
  EXPECT_FALSE(has("ICPX"));
  EXPECT_FALSE(has("ICDP"));
}

// In ice mode the pad moves the zoom window of the zoom view: north by one
// display unit up to the top, south down to a quarter beyond the deeper of
// bottom and range; either stops the bottom tracking.
TEST_F(SonarCursor, IceZoomWindowKeys) {
  T_N_HISTORY_vSetIceModeFlag(TRUE);
  noticeFloat("IDEP", 6.0f);
  view(SONAR_ZOOM_ICE_VIEW_PRIORITY);
  for (int i = 0; i < 10; ++i) pingAt(6.0f, true, 10, 10);
  auto zoom = [] {
    SONAR_WINDOW z{};
    vCopySonarWindow(1, &z);
    return z;
  };
  U32 u32Upper = zoom().u32UpperDigits;
  ASSERT_GT(u32Upper, 0u);
  while (u32Upper > 0) {
    key(CURSOR_NORTH);
    EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
    EXPECT_EQ(zoom().u32UpperDigits, u32Upper - 1);
    u32Upper = zoom().u32UpperDigits;
  }
  key(CURSOR_NORTH);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(b("ICAC"), 2) << "no cursor";
  SONAR_WINDOW main{};
  vCopySonarWindow(0, &main);
  const double dLimit = std::floor(1.25 * std::floor(std::max(6.0 / 0.3048, double(main.u32LowerDigits))));
  for (int i = 0; i < 400 && zoom().u32LowerDigits <= dLimit; ++i) {
    key(CURSOR_SOUTH);
    ASSERT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  }
  EXPECT_GT(zoom().u32LowerDigits, dLimit);
  const U32 u32Lower = zoom().u32LowerDigits;
  key(CURSOR_SOUTH);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(zoom().u32LowerDigits, u32Lower);
  key(CURSOR_EAST);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
}

// The pad belongs to the history task in the views and panes that show the
// cursor's picture, to nobody of it elsewhere; a change of view hides the
// cursor.
TEST_F(SonarCursor, PadRegistrationFollowsTheView) {
  struct Case {
    S32 view;
    S32 split;
    bool bRegistered;
  };
  const Case cases[] = {
      {21, SPLIT_FULL_WINDOW, true},   {0, SPLIT_FULL_WINDOW, false},  {50, SPLIT_LEFT_WINDOW, true},
      {50, SPLIT_RIGHT_WINDOW, false}, {58, SPLIT_RIGHT_WINDOW, true}, {33, SPLIT_FULL_WINDOW, true},
      {60, SPLIT_FULL_WINDOW, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << "/" << c.split);
    T_N_HISTORY_vSetCursorActive();
    view(c.view, c.split);
    EXPECT_EQ(s_bCursorKeyRegistered != FALSE, c.bRegistered);
    EXPECT_EQ(T_N_HISTORY_bCursorActive(), FALSE);
    EXPECT_EQ(b("ICAC"), FALSE);
  }
}

// ThreadSanitizer: cursor keys (showing, moving, hiding the cursor) while
// the processing side adds columns and the view task draws.
TEST_F(SonarCursor, KeysWhileAddingAndDrawing) {
  for (int i = 0; i < 10; ++i) pingAt(6.0f, true, 10, 10);
  draw(SONAR_VIEW_PRIORITY);
  std::atomic<bool> bDone{false};
  std::thread adder([&] {
    for (int i = 0; i < 300; ++i) pingAt(6.0f, true, i, i);
  });
  std::thread drawer([&] {
    while (!bDone.load()) draw(SONAR_VIEW_PRIORITY);
  });
  const CURSOR_POSITION moves[] = {CURSOR_NORTH, CURSOR_EAST, CURSOR_SOUTH_WEST, CURSOR_WEST};
  for (int i = 0; i < 200; ++i) {
    key(moves[i % 4], U32(i % 7));
    if (i % 25 == 24) key(CURSOR_UP, 0, KEY_EXIT);
  }
  adder.join();
  bDone.store(true);
  drawer.join();
  EXPECT_GE(s32("ICPX"), 0);
  EXPECT_LE(s32("ICPX"), 799);
}

}  // namespace

namespace {

// The navigation module publishes the cursor's place seen from the boat:
// the bearing ("ICBH", degrees) and the rhumb-line distance ("ICBD", metres
// inside), 60 nautical miles to a degree of latitude (or of longitude at
// the equator).
TEST(CursorDistance, BearingAndDistanceFromTheBoat) {
  DB_SUPPORT_vSetUp();
  struct Case {
    double boatLat, boatLon, lat, lon;
    double bearing;
  };
  const Case cases[] = {
      {0.0, 0.0, 1.0, 0.0, 0.0},
      {0.0, 0.0, 0.0, 1.0, 90.0},
      {0.0, 1.0, 0.0, 0.0, 270.0},
      {1.0, 0.0, 0.0, 0.0, 180.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon);
    const tag_position from{c.boatLat, c.boatLon};
    const tag_position to{c.lat, c.lon};
    POINT boat{};
    POINT cursor{};
    ASSERT_EQ(nv_DegrToMeter(&from, &boat), NV_OK);
    ASSERT_EQ(nv_DegrToMeter(&to, &cursor), NV_OK);
    T_NAV_vUpdateCursorDistAndBearing(&boat, &cursor);
    EXPECT_NEAR(f32("ICBH"), c.bearing, 0.01);
    EXPECT_NEAR(f32("ICBD"), 60.0 * 1852.0, 2.0);
    DB_ATTRIBUTES a{};
    H_DATABASE_bFetch(H_DBIDS_Id("ICBD"), nullptr, nullptr, &a);
    EXPECT_EQ(a.DataType, D_DISTANCE);
  }
}

}  // namespace

}  // namespace test_sonar_cursor
