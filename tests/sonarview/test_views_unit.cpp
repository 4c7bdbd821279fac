// The 2-D sonar views on the whole unit in the normal running state over
// the simulated water (bottom at 20 m, a fish held at 8 m), factory
// settings, the views and their readout layers registered by the test as
// the sonar menus will. Each view's drawing is taken as the view task
// hands it over (before the readouts are drawn over it) and probed where
// its parts must stand; the cursor is driven by keys through the keypad
// FIFO over the standing picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/navmath.h"
#include "settings_read.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_render.h"
#include "support/keys.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/h_keyboard.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_views_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

// The last drawing of the view (top row first), the pane it was drawn in
// and the count of draws.
std::mutex s_screenGuard;
std::vector<COLOR> s_screen(800 * 480);
WINDOW_LOCATION s_pane{};
std::atomic<U32> s_u32Draws{0};

template <void (*F)(BITMAP*, WINDOW_SPECIFICATION_POINTER)>
void taken(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  F(pBitmap, pWindow);
  const std::lock_guard<std::mutex> lock(s_screenGuard);
  s_pane = pWindow->drawWindow;
  const COLOR* pPixels = reinterpret_cast<const COLOR*>(pBitmap->pBuffer);
  for (U32 r = 0; r < 480; ++r) {
    std::copy_n(pPixels + r * pBitmap->__u32PixelWidthOfBuffer, 800, s_screen.begin() + r * 800);
  }
  s_u32Draws.fetch_add(1);
}

// The view as drawn twice after now (so that a change made before is in
// it), written beside the build for a person to look at.
std::vector<COLOR> nextScreen(const char* zName) {
  const U32 u32From = s_u32Draws.load();
  SUPPORT_bWaitUntil([&] { return s_u32Draws.load() >= u32From + 2; }, kWaitMs);
  std::vector<COLOR> s;
  {
    const std::lock_guard<std::mutex> lock(s_screenGuard);
    s = s_screen;
  }
  PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/views_unit_" + zName + ".png").c_str(), 800, 480,
                 s.data(), 800, false);
  return s;
}

WINDOW_LOCATION lastPane() {
  const std::lock_guard<std::mutex> lock(s_screenGuard);
  return s_pane;
}

COLOR at(const std::vector<COLOR>& s, int x, int yUp) { return s[size_t(479 - yUp) * 800 + size_t(x)]; }
COLOR slot(int n) { return gCOLOR_pcolColorTable[n]; }
int whiteIn(const std::vector<COLOR>& s, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += at(s, x, y) == 0xFFFF;
  return n;
}

void setU32(const char (&z)[5], U32 v) { H_DATABASE_bUpdateValueU32(H_DBIDS_Id(z), v, P_NORMAL); }
void setFloat(const char (&z)[5], float f) {
  H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id(z), f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
SONAR_WINDOW window(U32 w) {
  SONAR_WINDOW copy{};
  vCopySonarWindow(w, &copy);
  return copy;
}

using DRAW = void (*)(BITMAP*, WINDOW_SPECIFICATION_POINTER);

// The other pane of a split view, as the chart or the flasher would fill it.
constexpr COLOR kOtherPane = 0x1A6B;
void otherPane(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  const WINDOW_LOCATION& r = pWindow->drawWindow;
  const POINT anchor{r.s32ClipLeft, r.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, kOtherPane, &anchor, U32(r.s32ClipRight - r.s32ClipLeft + 1),
                    U32(r.s32ClipTop - r.s32ClipBottom + 1));
}

// Shows a view registered with its readout layer, once its windows are set;
// a split view (eActive not SPLIT_FULL_WINDOW) gets both panes, divided by
// fcidSplit, and the active pane.
void show(DRAW pfDraw, LAYER_ID layer, LAYER_ID readouts = INFO_SONAR_VIEW_LAYER, DRAW pfRight = nullptr,
          FOURCHARID fcidSplit = 0, SPLIT_WINDOW_TYPE eActive = SPLIT_FULL_WINDOW) {
  SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return gbSonarWindowsSetup.load() == TRUE; }, kWaitMs),
                     "the sonar history set up");
  // The sonar menus register their views at the transducer switch: the
  // test's drawing takes the view over.
  SUPPORT_vUnitCheck(eActive == SPLIT_FULL_WINDOW ? SUPPORT_bOwnView(pfDraw, layer)
                                                  : SUPPORT_bOwnSplitView(pfDraw, pfRight, layer, fcidSplit),
                     "the view taken over");
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, readouts, layer, 0x333333, 0, TRUE,
                        nullptr, nullptr, nullptr);
  SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([=] { return T_VIEW_bIsLayerActive(layer) == TRUE; }, kWaitMs),
                     "the view registered");
  H_DATABASE_bUpdateValueS32(DBID_CVAS, eActive, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, layer, P_NORMAL);
  const U32 u32From = s_u32Draws.load();
  SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return s_u32Draws.load() > u32From + 2; }, kWaitMs),
                     "view drawn");
}

// The rows (y upwards) of the depth lines: white from x0 to x1, the line's
// rows above and below it not.
std::vector<int> depthLineRows(const std::vector<COLOR>& s, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 1; y < 479; ++y) {
    bool bLine = true;
    for (int x = x0; x <= x1 && bLine; ++x) bLine = at(s, x, y) == slot(35);
    if (bLine && at(s, (x0 + x1) / 2, y + 1) != slot(35) && at(s, (x0 + x1) / 2, y - 1) != slot(35))
      rows.push_back(y);
  }
  return rows;
}

// n more columns of beam 1 in the history.
void moreColumns(U32 n) {
  const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
  SUPPORT_vUnitCheck(
      SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + n; }, kWaitMs),
      "more columns");
}

SUPPORT_CHILD_RESULT run(const std::function<int()>& body,
                         std::initializer_list<std::pair<FOURCHARID, U32>> store = {}) {
  SUPPORT_ScratchRoot root;
  return SUPPORT_SONAR_runUnit(root, body, SUPPORT_SONAR_WATER, store);
}

// View 21: the colour bar at the right narrows the picture to 765; without
// it a strip of the style's width times its factor stands at the right.
TEST(SonarViewsUnit, FullViewColourBarAndStrips) {
  const SUPPORT_CHILD_RESULT result = run([] {
    show(taken<T_N_HISTORY_vDrawFullScreenSonar>, SONAR_VIEW_PRIORITY);
    setU32("SSCI", TRUE);
    SUPPORT_bWaitUntil([] { return T_N_HISTORY_sCursorWindow().s32ClipRight == 765; }, kWaitMs);
    std::vector<COLOR> s = nextScreen("bar");
    for (int n : {31, 20, 1, 0}) {
      SUPPORT_vUnitCheck(at(s, 769, n * 15) == slot(n) && at(s, 798, n * 15 + 14) == slot(n),
                         ("the bar's box of slot " + std::to_string(n)).c_str());
    }
    SUPPORT_vUnitCheck(at(s, 766, 300) == slot(35) && at(s, 767, 300) == slot(131) &&
                           at(s, 768, 300) == slot(35) && at(s, 799, 300) == slot(35),
                       "the bar's lines");
    SUPPORT_vUnitCheck(T_N_HISTORY_sCursorWindow().s32ClipRight == 765, "the picture to 765");

    setU32("SSCI", FALSE);
    setU32("SSRW", 100);
    const struct {
      float factor;
      int right;
    } cases[] = {{1.0f, 696}, {1.5f, 646}, {2.0f, 596}};
    for (const auto& c : cases) {
      const std::string sWhat = "mono strip at " + std::to_string(c.factor) + ": ";
      setFloat("SSRT", c.factor);
      SUPPORT_vUnitCheck(
          SUPPORT_bWaitUntil([&] { return T_N_HISTORY_sCursorWindow().s32ClipRight == c.right; }, kWaitMs),
          (sWhat + "the picture's edge").c_str());
      // A drawing of a ping with echoes: some rows carry a bar.
      const int x0 = c.right + 4;
      auto bars = [&](const std::vector<COLOR>& v) {
        int n = 0;
        for (int y = 0; y < 480; ++y) n += at(v, x0, y) == slot(32);
        return n;
      };
      SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                             [&] {
                               s = nextScreen(c.factor == 1.0f ? "mono" : "mono_wide");
                               return bars(s) > 0;
                             },
                             kWaitMs),
                         (sWhat + "bars").c_str());
      SUPPORT_vUnitCheck(at(s, c.right + 1, 240) == slot(35) && at(s, c.right + 2, 240) == slot(131) &&
                             at(s, c.right + 3, 240) == slot(35),
                         (sWhat + "the scale's divider").c_str());
      // Every bar grows from the strip's left edge; none fills it.
      int nFromEdge = 0;
      int nBarRows = 0;
      int nFull = 0;
      for (int y = 0; y < 480; ++y) {
        bool bBar = false;
        for (int x = x0; x < 800; ++x) bBar = bBar || at(s, x, y) == slot(32);
        nBarRows += bBar;
        nFromEdge += bBar && at(s, x0, y) == slot(32);
        nFull += at(s, 799, y) == slot(32);
      }
      SUPPORT_vUnitCheck(nBarRows > 0 && nFromEdge == nBarRows,
                         (sWhat + "bars from the strip's left edge").c_str());
      SUPPORT_vUnitCheck(nFull < nBarRows, (sWhat + "bars shorter than the strip").c_str());
    }
    // The colour styles at factor 1: the full strip fills each row edge to
    // edge, the colour A-scope centres its bars.
    setFloat("SSRT", 1.0f);
    setU32("SSRW", 66);
    SUPPORT_bWaitUntil([] { return T_N_HISTORY_sCursorWindow().s32ClipRight == 730; }, kWaitMs);
    s = nextScreen("full_colour");
    int nSame = 0;
    for (int y = 0; y < 480; ++y) nSame += at(s, 734, y) == at(s, 799, y) && at(s, 734, y) == at(s, 766, y);
    SUPPORT_vUnitCheck(nSame == 480, "style 66 fills every row");
    setU32("SSRW", 67);
    SUPPORT_bWaitUntil([] { return T_N_HISTORY_sCursorWindow().s32ClipRight == 729; }, kWaitMs);
    s = nextScreen("colour_ascope");
    int nMiddle = 0;
    int nEdge = 0;
    for (int y = 0; y < 480; ++y) {
      nMiddle += at(s, 733 + 33, y) != BackGroundColor.load();
      nEdge += at(s, 733, y) != BackGroundColor.load();
    }
    SUPPORT_vUnitCheck(nMiddle > nEdge, "style 67 bars centred");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// View 32: the 40-ft zoomed window with the bottom near 65 % of it at the
// left, its scale's divider at 477-479, the full-range window 480-799 with
// the zoomed range framed from x 479, "2x" at the top left; in the bottom
// lock of 5 m the zoom scale "16" over "0" and the bracket round the
// bottom's row.
TEST(SonarViewsUnit, ZoomView) {
  const SUPPORT_CHILD_RESULT result = run([] {
    setU32("SSPL", 10);
    show(taken<T_N_HISTORY_vDrawZoomSonar>, SONAR_ZOOM_VIEW_PRIORITY);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [] {
                             const SONAR_WINDOW z = window(1);
                             return window(0).u32LowerDigits == 80 &&
                                    z.u32LowerDigits - z.u32UpperDigits == 40;
                           },
                           kWaitMs),
                       "a 40 ft zoom window on 80 ft");
    const std::vector<COLOR> s = nextScreen("zoom");
    const SONAR_WINDOW M = window(0);
    const SONAR_WINDOW Z = window(1);
    const double dShare = (20.0 / 0.3048 - Z.u32UpperDigits) / 40.0;
    SUPPORT_vUnitCheck(dShare > 0.55 && dShare < 0.9, "the bottom near 65 % of the zoomed window");
    SUPPORT_vUnitCheck(T_N_HISTORY_sCursorWindow().s32ClipRight == 799, "the cursor's pane to 799");
    SUPPORT_vUnitCheck(
        at(s, 477, 250) == slot(35) && at(s, 478, 250) == slot(131) && at(s, 479, 250) == slot(35),
        "the zoom scale's divider at 477-479");
    const int h = int(Z.u32LowerDigits - Z.u32UpperDigits) * 480 / int(M.u32LowerDigits - M.u32UpperDigits);
    const int y = int(M.u32LowerDigits - Z.u32LowerDigits) * 480 / int(M.u32LowerDigits - M.u32UpperDigits);
    SUPPORT_vUnitCheck(h == 240, "the frame 240 high");
    const int mid = y + h / 2;
    SUPPORT_vUnitCheck(at(s, 479, mid) == slot(35) && at(s, 480, mid) == slot(32) &&
                           at(s, 481, mid) == slot(32) && at(s, 482, mid) == slot(35) &&
                           at(s, 799, mid) == slot(35),
                       "the frame from 479, 321 wide");
    SUPPORT_vUnitCheck(at(s, 640, y) == slot(35) && at(s, 640, y + h - 1) == slot(35), "the frame's rows");
    SUPPORT_vUnitCheck(whiteIn(s, 0, 40, 445, 479) > 10, "2x at the top left");

    setFloat("SSBR", 5.0f);
    setU32("SSBL", TRUE);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return window(1).u32UpperDigits == 16; }, kWaitMs),
                       "the bottom lock's 16 ft");
    const std::vector<COLOR> lock = nextScreen("bottom_lock");
    const SONAR_WINDOW M2 = window(0);
    const SONAR_WINDOW Z2 = window(1);
    U32 d = 0;
    {
      const L_MUTEX_Guard guard(RES_TSU);
      d = TSUStore[1].aTsuStore[(TSUStore[1].u32NextFreeColumn + 819) % 820].u32SmoothedDepthInSamples;
    }
    const int Rs = int(M2.u32LowerSample - M2.u32UpperSample);
    const int yd = (int(M2.u32LowerSample) - int(d)) * 480 / Rs;
    const int yb = (int(M2.u32LowerSample) - int(d) - int(Z2.u32LowerSample)) * 480 / Rs;
    const int yt = yd + int(Z2.u32UpperSample) * 480 / Rs;
    SUPPORT_vUnitCheck(yb < yd && yd < yt, "the bracket spans the bottom's row");
    // The bar and its core beside the bottom's "0" label.
    int nRows = 0;
    int nBar = 0;
    for (int r = std::max(yb, 0) + 2; r <= std::min(yt, 478) - 2; ++r) {
      if (std::abs(r - yd) <= 14) continue;
      ++nRows;
      nBar += at(lock, 794, r) == slot(35) && at(lock, 796, r) == slot(131) && at(lock, 798, r) == slot(35);
    }
    SUPPORT_vUnitCheck(nRows > 20 && nBar == nRows, "the bracket's bar at 794-798 round the bottom's row");
    if (yt <= 478) {
      SUPPORT_vUnitCheck(at(lock, 786, yt) == slot(35) && at(lock, 799, yt) == slot(35) &&
                             at(lock, 790, yt + 1) == slot(131),
                         "the bracket's upper end at 786-799");
    }
    SUPPORT_vUnitCheck(whiteIn(lock, 430, 476, 445, 479) > 10, "16 at the top of the zoom scale");
    const int yZero = int(Z2.u32LowerSample * 480 / (Z2.u32UpperSample + Z2.u32LowerSample));
    SUPPORT_vUnitCheck(whiteIn(lock, 440, 476, yZero - 12, yZero + 12) > 5, "0 at the bottom's row");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// View 33 with the readout column in box mode and the factory slots: the
// panes share the width right of the column, 160-477 and 481-799, each
// labelled at its left, the column's area the background.
TEST(SonarViewsUnit, DualBeamBesideTheReadoutColumn) {
  const SUPPORT_CHILD_RESULT result = run([] {
    setU32("SSPL", 10);
    setU32("SDBO", 2);
    show(taken<T_N_HISTORY_vDrawDualBeamView>, SONAR_DUAL_BEAM_VIEW_PRIORITY);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 160; }, kWaitMs), "Xo 160");
    moreColumns(20);
    const std::vector<COLOR> s = nextScreen("dual_beam");
    int nBackground = 0;
    for (int x = 0; x < 160; x += 7)
      for (int y = 20; y < 460; y += 11) nBackground += at(s, x, y) == BackGroundColor.load() ? 0 : 1;
    SUPPORT_vUnitCheck(nBackground == 0, "0-159 the background");
    SUPPORT_vUnitCheck(
        at(s, 478, 250) == slot(35) && at(s, 479, 250) == slot(131) && at(s, 480, 250) == slot(35),
        "the left pane's scale divider at 478-480");
    SUPPORT_vUnitCheck(whiteIn(s, 160, 230, 2, 18) > 10, "83 kHz at (160, 0)");
    SUPPORT_vUnitCheck(whiteIn(s, 481, 560, 2, 18) > 10, "200 kHz at (481, 0)");
    SUPPORT_vUnitCheck(T_N_HISTORY_sCursorWindow().s32ClipRight == 799, "the cursor over both panes");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// View 22 without a strip: the depth line starts at x 300, clear of the
// large depth readout, and no frequency label stands at the foot of the
// picture; a strip brings the label.
TEST(SonarViewsUnit, BigDigitsLineFromTheReadoutsAndNoLabelWithoutAStrip) {
  const SUPPORT_CHILD_RESULT result = run([] {
    setU32("SSPL", 10);
    setU32("SSDL", 1);
    show(taken<T_N_HISTORY_vDrawMegaDigitsScreenSonar>, MEGA_DIGIT_VIEW_PRIORITY, INFO_MEGA_DIGIT_LAYER);
    SUPPORT_vUnitCheck(T_INFO_u32XOrigin() == 300, "the readouts 300 wide");
    std::vector<COLOR> s = nextScreen("big_digits");
    const std::vector<int> rows = depthLineRows(s, 300, 600);
    SUPPORT_vUnitCheck(rows.size() == 1, "one depth line");
    for (int y : rows) {
      SUPPORT_vUnitCheck(at(s, 299, y) != slot(35) && at(s, 150, y) != slot(35), "the line from x 300");
    }
    SUPPORT_vUnitCheck(whiteIn(s, 300, 400, 1, 20) == 0, "no frequency label");
    setU32("SSRW", 100);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [&] {
                             s = nextScreen("big_digits_strip");
                             return whiteIn(s, 300, 400, 1, 20) > 10;
                           },
                           kWaitMs),
                       "the frequency label with a strip");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// Fishing through ice, the sonar panes right of the flasher: the 2-D pane
// of view 58 and the zoomed pane of view 59 (with its strip of "SFRW" 66 at
// the ice factor 1.0, the zoom scale's divider left of it) carry the depth
// scale and the depth line's label at the pane's left edge, none at the
// picture's right.
TEST(SonarViewsUnit, IceFlasherSplitsLabelTheirPanesOnTheLeft) {
  const SUPPORT_CHILD_RESULT result = run(
      [] {
        BOOLEAN bIce = FALSE;
        H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
        SUPPORT_vUnitCheck(bIce == TRUE, "fishing through ice");
        setU32("SSPL", 10);
        setU32("SSDL", 1);
        const struct {
          const char* zName;
          DRAW pfDraw;
          LAYER_ID layer;
          LAYER_ID readouts;
          FOURCHARID fcidSplit;
          int right;  // the picture's right edge, left of the zoom scale's divider
        } cases[] = {
            {"ice_flasher_2d", taken<T_N_HISTORY_vDrawSonarFlasherSplit>, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY,
             INFO_FLASHER_SONAR_LAYER, H_DBIDS_Id("SZFZ"), 799},
            {"ice_flasher_zoom", taken<T_N_HISTORY_vDrawZoomSonarFlasherSplit>,
             SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, INFO_FLASHER_SONAR_ZOOM_LAYER, H_DBIDS_Id("SZHZ"),
             798 - 66 - 3},
        };
        for (const auto& c : cases) {
          const std::string sWhat = std::string(c.zName) + ": ";
          show(otherPane, c.layer, c.readouts, c.pfDraw, c.fcidSplit, SPLIT_RIGHT_WINDOW);
          moreColumns(20);
          const std::vector<COLOR> s = nextScreen(c.zName);
          const WINDOW_LOCATION pane = lastPane();
          const int L = pane.s32ClipLeft;
          SUPPORT_vUnitCheck(L > 100 && pane.s32ClipRight == 799, (sWhat + "the right pane").c_str());
          SUPPORT_vUnitCheck(whiteIn(s, L, L + 45, 450, 479) > 10 && whiteIn(s, L, L + 45, 0, 28) > 10,
                             (sWhat + "the scale's labels on the left").c_str());
          SUPPORT_vUnitCheck(whiteIn(s, c.right - 45, c.right, 450, 479) == 0 &&
                                 whiteIn(s, c.right - 45, c.right, 0, 28) == 0,
                             (sWhat + "none on the right").c_str());
          // The line runs whole to the picture's edge: no label stands there.
          const std::vector<int> rows = depthLineRows(s, L + 60, c.right);
          SUPPORT_vUnitCheck(rows.size() == 1, (sWhat + "one depth line to the picture's edge").c_str());
          for (int y : rows) {
            SUPPORT_vUnitCheck(whiteIn(s, L, L + 40, y - 8, y + 10) > 5,
                               (sWhat + "its label on the left").c_str());
          }
        }
        return SUPPORT_nUnitCheckFailures();
      },
      {{DBID_SICE, TRUE}});
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// View 50 beside a chart of the test's: the sonar pane's picture runs from
// the pane's left edge to its clip edge with the newest column there, the
// scale's divider just right of it; the cursor's pane is the sonar pane.
TEST(SonarViewsUnit, ChartSplitSonarPaneFromItsLeftToItsClipEdge) {
  const SUPPORT_CHILD_RESULT result = run([] {
    setU32("SSPL", 10);
    setU32("SSDL", 0);
    show(taken<T_N_HISTORY_vDrawSonarSplit>, CHART_PLUS_2D_VIEW_PRIORITY, INFO_CHART_2D_LAYER, otherPane,
         DBID_SZCO, SPLIT_LEFT_WINDOW);
    moreColumns(10);
    // The picture stands while the cursor's flag is up, so the ring holds
    // still under the probes.
    T_N_HISTORY_vSetCursorActiveFlag(TRUE);
    std::vector<COLOR> s;
    U32 u32Newest = 0;
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [&] {
                             u32Newest = SUPPORT_SONAR_u32NewestRing(0);
                             s = nextScreen("chart_split");
                             return SUPPORT_SONAR_u32NewestRing(0) == u32Newest;
                           },
                           kWaitMs),
                       "a standing picture");
    const WINDOW_LOCATION pane = lastPane();
    const int Rc = pane.s32ClipRight;
    SUPPORT_vUnitCheck(pane.s32ClipLeft == 0 && Rc > 100 && Rc < 700, "the left pane");
    int nSame = 0;
    int nProbes = 0;
    for (int x : {0, 1, Rc / 2, Rc - 1, Rc}) {
      for (U32 r : {40u, 300u, 420u}) {
        ++nProbes;
        nSame +=
            at(s, x, 479 - int(r)) == SUPPORT_SONAR_historyPixel(0, (u32Newest + 800 - U32(Rc - x)) % 800, r);
      }
    }
    SUPPORT_vUnitCheck(nSame == nProbes, "the history from the pane's left edge to its clip edge");
    SUPPORT_vUnitCheck(
        at(s, Rc + 1, 250) == slot(35) && at(s, Rc + 2, 250) == slot(131) && at(s, Rc + 3, 250) == slot(35),
        "the scale's divider right of the picture");
    SUPPORT_vUnitCheck(T_N_HISTORY_sCursorWindow().s32ClipRight == Rc, "the cursor's pane");
    T_N_HISTORY_vSetCursorActiveFlag(FALSE);
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The cursor on view 21 with the bar, keys through the keypad FIFO: a
// press shows it in the middle of the picture and publishes the depth of
// its row and the ping under it; the picture stands; held, it steps 1, then
// twice the repeat count, at most 200; EXIT hides it and the picture
// scrolls again.
TEST(SonarViewsUnit, CursorOverTheStandingPicture) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(root, [&] {
    // The boat's position, taken into every ping from now on.
    const S32 s32Lat = 4500000;
    const S32 s32Lon = -9000000;
    H_DATABASE_bUpdateEverythingS32(DBID_ILAT, s32Lat, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_ILON, s32Lon, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
    setU32("SSCI", TRUE);
    show(taken<T_N_HISTORY_vDrawFullScreenSonar>, SONAR_VIEW_PRIORITY);
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([] { return T_N_HISTORY_sCursorWindow().s32ClipRight == 765; }, kWaitMs),
        "the picture to 765");
    // The column under the cursor's first place, 383 before the newest,
    // taken with the position.
    const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + 400; }, 180000),
        "400 columns with the position");
    SUPPORT_Keypad pad(sRoot);
    SUPPORT_vUnitCheck(pad.bOpen(), "the keypad");
    DD_KEYBOARD_vAdvanceClock(0);
    SUPPORT_vUnitCheck(pad.bTap(DKEY_CURSOR_UP), "NORTH");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return b("ICAC") == TRUE && b("ICLV") != 2; }, kWaitMs),
                       "the cursor shown");
    SUPPORT_vUnitCheck(s32("ICPX") == 382 && s32("ICPY") == 239, "in the middle of the picture");
    SUPPORT_vUnitCheck(std::fabs(f32("ICCD") - 24.384f * 240.0f / 479.0f) < 0.01f,
                       "12.2 m at row 239 of 80 ft");
    SUPPORT_vUnitCheck(std::fabs(f32("ICDP") - 20.0f) < 0.04f, "the bottom at 20 m");
    POINT pt{s32Lon, s32Lat};
    tag_position degrees{};
    nv_MeterToDegr(&pt, &degrees);
    SUPPORT_vUnitCheck(b("ICLV") == TRUE, "a position under the cursor");
    SUPPORT_vUnitCheck(
        std::fabs(f32("ICTD") - degrees.lat) < 1e-5 && std::fabs(f32("ICND") - degrees.lon) < 1e-5,
        "its degrees");

    // The picture stands: no column for two seconds, the same drawing.
    const std::vector<COLOR> before = nextScreen("cursor_a");
    const U32 u32Standing = T_N_HISTORY_u32ColumnsAdded(1);
    SUPPORT_vUnitCheck(
        !SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) != u32Standing; }, 2000),
        "no column while the cursor is shown");
    SUPPORT_vUnitCheck(nextScreen("cursor_b") == before, "the same picture two seconds later");

    // Held north: 1 pixel, then 2 x the repeat count.
    SUPPORT_vUnitCheck(pad.bSet(DKEY_CURSOR_UP, true), "NORTH held");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPY") == 240; }, kWaitMs), "1 pixel");
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_CURSOR_FIRST_REPEAT_MS);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPY") == 244; }, kWaitMs), "4 at the repeat 2");
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_REPEAT_MS);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPY") == 250; }, kWaitMs), "6 at the repeat 3");
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_REPEAT_MS);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPY") == 258; }, kWaitMs), "8 at the repeat 4");
    SUPPORT_vUnitCheck(pad.bSet(DKEY_CURSOR_UP, false), "NORTH released");

    // Held east to the picture's edge while the repeat count runs past
    // 100, then south as well: the step stops at 200.
    SUPPORT_vUnitCheck(pad.bSet(DKEY_CURSOR_RIGHT, true), "EAST held");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPX") == 383; }, kWaitMs), "1 pixel east");
    const U32 u32Scans = H_KEYBOARD_u32Scans();
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_CURSOR_FIRST_REPEAT_MS + 120 * H_KEYBOARD_REPEAT_MS);
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return H_KEYBOARD_u32Scans() > u32Scans + 130 && s32("ICPX") == 765; },
                           kWaitMs),
        "held to the picture's right edge");
    SUPPORT_vUnitCheck(pad.bSet(DKEY_CURSOR_DOWN, true), "SOUTH as well");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return s32("ICPY") != 258; }, kWaitMs), "a step south");
    SUPPORT_vUnitCheck(s32("ICPY") == 58 && s32("ICPX") == 765, "200 pixels at the most");
    SUPPORT_vUnitCheck(pad.bSet(DKEY_CURSOR_DOWN, false) && pad.bSet(DKEY_CURSOR_RIGHT, false),
                       "the pad released");

    // EXIT: hidden, the picture scrolls again.
    SUPPORT_vUnitCheck(pad.bTap(DKEY_EXIT), "EXIT");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return b("ICAC") == FALSE; }, kWaitMs), "the cursor hidden");
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) > u32Standing + 5; }, kWaitMs),
        "the picture scrolls again");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_views_unit
