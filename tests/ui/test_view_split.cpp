// Split views on screen: the panes, the divider, the shading and frame of
// the express menu and the active-pane marker at their pixels, with and
// without the readout column; and a view with an overlay in the screenshot.
#include <unistd.h>

#include <string>

#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "support/kernel_task.h"
#include "support/png_dump.h"
#include "support/threads_check.h"
#include "test_view_fixture.h"
#include "ui_env.h"

SUPPORT_TESTS_START_THREADS();

namespace viewtest {
namespace test_view_split {
namespace {

constexpr FOURCHARID kSplit = H_DBIDS_Id("XSPL");
constexpr COLOR kUpper = 0x07E0;  // left or upper pane
constexpr COLOR kLower = 0x001F;  // right or lower pane
constexpr COLOR kWhite = 0xFFFF;  // divider edges (slot 128)
constexpr COLOR kBlack = 0x0000;  // divider core (slot 131)

class Split : public ViewTask {
 protected:
  // A view split at 50 % with a left (upper) and right (lower) pane.
  void RegisterSplit(LAYER_ID view, BOOLEAN bHorizontal) {
    H_DATABASE_bUpdateEverythingU32(kSplit, 50, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, kUpper, 0, TRUE, SPLIT_LEFT_WINDOW, kSplit, bHorizontal));
    ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, kLower, 0, TRUE, SPLIT_RIGHT_WINDOW, kSplit, bHorizontal));
  }

  // The readout column of 160 pixels: readouts in a column, and a slot that
  // shows an existing choice.
  static void ShowReadoutColumn() {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("BTST"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SIS1, H_DBIDS_Id("BTST"), P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
    Barrier();
  }

  // The rectangles the panes were handed in the last refresh.
  static std::pair<WINDOW_LOCATION, WINDOW_LOCATION> PaneRects() {
    const std::vector<DRAW_CALL> calls = Calls();
    EXPECT_GE(calls.size(), 2u);
    return {calls[calls.size() - 2].rect, calls.back().rect};
  }
};

void ExpectRect(const WINDOW_LOCATION& r, S32 l, S32 t, S32 rr, S32 b) {
  EXPECT_EQ(r.s32ClipLeft, l);
  EXPECT_EQ(r.s32ClipTop, t);
  EXPECT_EQ(r.s32ClipRight, rr);
  EXPECT_EQ(r.s32ClipBottom, b);
}

TEST_F(Split, VerticalPanesAndDividerWithAndWithoutTheReadoutColumn) {
  struct {
    bool bColumn;
    S32 s32LeftRight;  // last column of the left pane
  } const aCases[] = {{false, 397}, {true, 477}};
  RegisterSplit(CHART_PLUS_2D_VIEW_PRIORITY, FALSE);
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x1234));
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.bColumn ? "with the readout column" : "without it");
    if (c.bColumn) {
      ShowView(CHART_VIEW_PRIORITY);
      ShowReadoutColumn();
    }
    ShowView(CHART_PLUS_2D_VIEW_PRIORITY);
    const S32 d = c.s32LeftRight + 3;  // the divider's middle
    auto [left, right] = PaneRects();
    ExpectRect(left, 0, 479, d - 3, 0);
    ExpectRect(right, d + 3, 479, 799, 0);
    for (int y : {0, 240, 479}) {
      SCOPED_TRACE(y);
      EXPECT_EQ(Shown(0, y), kUpper);
      EXPECT_EQ(Shown(d - 3, y), kUpper);
      EXPECT_EQ(Shown(d - 2, y), kWhite);
      EXPECT_EQ(Shown(d - 1, y), kBlack);
      EXPECT_EQ(Shown(d, y), kBlack);
      EXPECT_EQ(Shown(d + 1, y), kBlack);
      EXPECT_EQ(Shown(d + 2, y), kWhite);
      EXPECT_EQ(Shown(d + 3, y), kLower);
      EXPECT_EQ(Shown(799, y), kLower);
    }
  }
}

void ExpectMarkerAt(SPLIT_WINDOW_TYPE eDirection, POINT anchor, COLOR background, const char* zWhere);

TEST_F(Split, HorizontalPanesAndDividerWithAndWithoutTheReadoutColumn) {
  RegisterSplit(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, TRUE);
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x1234));
  for (S32 x0 : {0, 160}) {
    SCOPED_TRACE(x0);
    if (x0 != 0) {
      ShowView(CHART_VIEW_PRIORITY);
      ShowReadoutColumn();
    }
    ShowView(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY);
    auto [upper, lower] = PaneRects();
    ExpectRect(upper, 0, 479, 799, 243);
    ExpectRect(lower, 0, 237, 799, 0);
    for (int x : {x0, 400, 799}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(Shown(x, 243), kUpper);
      EXPECT_EQ(Shown(x, 242), kWhite);
      EXPECT_EQ(Shown(x, 241), kBlack);
      EXPECT_EQ(Shown(x, 239), kBlack);
      EXPECT_EQ(Shown(x, 238), kWhite);
      EXPECT_EQ(Shown(x, 237), kLower);
    }
    // The lower pane is active at start: its marker keeps clear of the
    // readout column.
    ExpectMarkerAt(SPLIT_RIGHT_WINDOW, POINT{x0 + 14, 237 - 66}, kLower, "lower pane");
  }
}

// The marker of the active pane, as the stand-alone arrow draws it at the
// given anchor, compared over the marker's box.
void ExpectMarkerAt(SPLIT_WINDOW_TYPE eDirection, POINT anchor, COLOR background, const char* zWhere) {
  SCOPED_TRACE(zWhere);
  UiCanvas canvas(800, 480, background);
  T_VIEW_vDrawArrow(&canvas.bmp, eDirection, &anchor);
  const S32 w = S32(G_ICON_u32GetWidth(&active_pane_icon));
  const S32 h = S32(G_ICON_u32GetHeight(&active_pane_icon));
  const S32 x0 = eDirection == SPLIT_RIGHT_WINDOW ? anchor.x : anchor.x - w;
  int nInked = 0, nDiffer = 0;
  for (S32 y = anchor.y; y < anchor.y + h; ++y) {
    for (S32 x = x0; x < x0 + w; ++x) {
      const COLOR expected = canvas.At(x, y);
      nInked += expected != background;
      nDiffer += ViewTask::Shown(x, y) != expected;
    }
  }
  EXPECT_GT(nInked, 0);
  EXPECT_EQ(nDiffer, 0);
}

TEST_F(Split, ActivePaneMarkerFollowsThePaneAndTheView) {
  RegisterSplit(CHART_PLUS_2D_VIEW_PRIORITY, FALSE);
  RegisterSplit(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, FALSE);
  RegisterSplit(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, TRUE);
  ShowView(CHART_PLUS_2D_VIEW_PRIORITY);  // the right pane is active at start
  ExpectMarkerAt(SPLIT_RIGHT_WINDOW, POINT{403 + 14, 479 - 66}, kLower, "right pane");
  const int nPans = HS_FRAMEBUFFER_nPanCount();
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  ASSERT_TRUE(WaitForShow(nPans));
  ExpectMarkerAt(SPLIT_LEFT_WINDOW, POINT{397 - 14, 479 - 66}, kUpper, "left pane");
  ShowView(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY);
  ExpectMarkerAt(SPLIT_LEFT_WINDOW, POINT{397 - 14, 479 - 90}, kUpper, "ice split view");
  ShowView(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY);
  ExpectMarkerAt(SPLIT_LEFT_WINDOW, POINT{799 - 14, 479 - 66}, kUpper, "upper pane");
}

TEST_F(Split, ExpressMenuShadesTheOtherPaneAndFramesTheActiveOne) {
  RegisterSplit(CHART_PLUS_2D_VIEW_PRIORITY, FALSE);
  H_DATABASE_bUpdateEverythingU32(DBID_CMNU, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ShowView(CHART_PLUS_2D_VIEW_PRIORITY);
  // The left pane, inactive: slot 131 (black) over green at alpha 0x33.
  UiCanvas canvas(2, 2, kUpper);
  const POINT origin{0, 0};
  G_BOX_vDrawFilledAlpha(&canvas.bmp, kBlack, &origin, 2, 2, 0x33);
  const COLOR shaded = canvas.At(0, 0);
  ASSERT_NE(shaded, kUpper);
  for (auto [x, y] : {std::pair{0, 0}, {200, 240}, {397, 479}}) EXPECT_EQ(Shown(x, y), shaded);
  // The right pane's frame: the light outer outline and band, then the
  // shadow lines and the inner black edge.
  const S32 L = 403, T = 479, R = 799, B = 0;
  EXPECT_EQ(Shown(L, 240), 0xFF12);
  EXPECT_EQ(Shown(L + 1, 240), 0xFF12);
  for (S32 i = 2; i <= 4; ++i) EXPECT_EQ(Shown(L + i, 240), 0xFDC4) << i;
  EXPECT_EQ(Shown(L + 5, 240), 0x7B02);
  EXPECT_EQ(Shown(L + 6, 240), 0x7B02);
  EXPECT_EQ(Shown(L + 7, 240), 0x0000);
  EXPECT_EQ(Shown(L + 8, 240), kLower);
  EXPECT_EQ(Shown(R, 240), 0x7B02);
  EXPECT_EQ(Shown(600, B), 0x7B02);
  EXPECT_EQ(Shown(600, T), 0xFF12);
  EXPECT_EQ(Shown(600, T - 6), 0x7B02);
  EXPECT_EQ(Shown(600, B + 9), 0x0000);
  EXPECT_EQ(Shown(600, 240), kLower);
}

TEST_F(Split, ViewAndOverlayOfATaskAppearInTheScreenshot) {
  // A task of its own registers a view and an overlay, as a client does.
  ASSERT_EQ(SUPPORT_eStartTask(CHARTTASK,
                               [] {
                                 U_VIEW_bRegisterLayer(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2945, 0,
                                                       TRUE, nullptr, nullptr, nullptr);
                                 U_VIEW_bRegisterLayer(Square, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0xF800,
                                                       0, TRUE, nullptr, nullptr, nullptr);
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_CHART_LAYER) == TRUE; }, kWaitMs));
  ShowView(CHART_VIEW_PRIORITY);
  const std::string sPng = m_root.path() + "/screen.png";
  ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sPng.c_str()));
  PNGDUMP_IMAGE image;
  ASSERT_TRUE(PNGDUMP_bRead(sPng.c_str(), &image));
  ASSERT_EQ(image.nWidth, 800);
  ASSERT_EQ(image.nHeight, 480);
  auto at = [&](int x, int y) { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; };
  // The overlay's square covers x 100-109, y 100-109 (y upwards); the view
  // everything else. The PNG keeps the 5-6-5 colours exactly.
  EXPECT_EQ(at(100, 100), 0xF800);
  EXPECT_EQ(at(109, 109), 0xF800);
  EXPECT_EQ(at(99, 100), 0x2945);
  EXPECT_EQ(at(110, 109), 0x2945);
  EXPECT_EQ(at(100, 110), 0x2945);
  EXPECT_EQ(at(0, 0), 0x2945);
  EXPECT_EQ(at(799, 479), 0x2945);
}

}  // namespace
}  // namespace test_view_split
}  // namespace viewtest
