// The whole unit in the normal running state over the simulated water
// (bottom at 20 m, a fish held at 8 m), with a full sonar view drawn as the
// views will draw it: the window check, the re-render when triggered, the
// window over the whole screen and the frequency label. The screen shows
// the newest column at the right, the depth scale and lines, the label;
// a palette change re-renders the whole width, a manual range the bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_render.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_render_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

// The last screen the view drew, top row first, and the count of draws.
std::mutex s_screenGuard;
std::vector<COLOR> s_screen(800 * 480);
std::atomic<U32> s_u32Draws{0};
// The history's newest column at the time of that draw.
std::vector<COLOR> s_newest(480);

// The full sonar view as the views will draw it.
void drawFullSonarView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  SONAR_WINDOW w{};
  UNIT_TYPE units = U_FEET;
  U32 u32Lines = 0;
  BOOLEAN bFish = FALSE;
  POST_PROCESS_MODE eBottom = POST_PROCESS_NONE;
  {
    const L_MUTEX_Guard guard(RES_S_INFO);
    vCopySonarWindow(0, &w);
    if (w.ScreenHistory.pBmp == nullptr) return;
    if (!pWindow->bExpedited) SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
    units = SonarViewInfo.unitsDepth;
    u32Lines = SonarViewInfo.u32DepthLines;
    bFish = SonarViewInfo.bFishID;
    eBottom = SonarViewInfo.BottomView;
  }
  if (!pWindow->bExpedited && w.bTriggerTotalScreenUpdate) vTotalScreenUpdate(&w, 480, 800, eBottom, FALSE);
  vDrawSonarWindow(pBitmap, &w, 0, 799, 480, units, u32Lines, bFish, TRUE);
  T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(), pWindow->drawWindow.s32ClipBottom,
                                   s_u32ScaleBoxLeft.load(), s_ChirpInfo.u32ChirpType);
  const std::lock_guard<std::mutex> lock(s_screenGuard);
  const COLOR* pPixels = reinterpret_cast<const COLOR*>(pBitmap->pBuffer);
  for (U32 r = 0; r < 480; ++r) {
    std::copy_n(pPixels + r * pBitmap->__u32PixelWidthOfBuffer, 800, s_screen.begin() + r * 800);
  }
  {
    const L_MUTEX_Guard guard(RES_HISTORY);
    const SONAR_HISTORY& h = SonarViewInfo.Window[0].ScreenHistory;
    const U32 c = (h.u16NextFreeColumn + 799) % 800;
    for (U32 r = 0; r < 480; ++r) s_newest[r] = reinterpret_cast<const COLOR*>(h.pBmp->pBuffer)[r * 800 + c];
  }
  s_u32Draws.fetch_add(1);
}

std::vector<COLOR> screenAfterNextDraws() {
  const U32 u32From = s_u32Draws.load();
  SUPPORT_bWaitUntil([&] { return s_u32Draws.load() >= u32From + 3; }, kWaitMs);
  const std::lock_guard<std::mutex> lock(s_screenGuard);
  return s_screen;
}

COLOR at(const std::vector<COLOR>& s, int x, int yUp) { return s[size_t(479 - yUp) * 800 + size_t(x)]; }

// White text pixels inside a rectangle (y upwards).
int whiteIn(const std::vector<COLOR>& s, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += at(s, x, y) == 0xFFFF;
  return n;
}

TEST(SonarRenderUnit, FullViewShowsThePictureScaleLinesAndLabel) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(root, [] {
    SUPPORT_vUnitCheck(SUPPORT_bOwnView(drawFullSonarView, SONAR_VIEW_PRIORITY), "the view taken over");
    H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
    const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + 150; }, 60000),
        "150 columns");
    std::vector<COLOR> s = screenAfterNextDraws();
    PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/sonar_render_unit.png").c_str(), 800, 480, s.data(),
                   800, false);
    // The newest column at the right edge, away from the labels and lines:
    // no divider stands there.
    {
      const std::lock_guard<std::mutex> lock(s_screenGuard);
      int nSame = 0;
      for (int r = 60; r < 100; ++r) nSame += s_screen[size_t(r) * 800 + 799] == s_newest[size_t(r)];
      SUPPORT_vUnitCheck(nSame == 40, "the newest column at x 799");
    }
    // The scale: "0" at the top right, "80" at the bottom right, both
    // boxes ending at the edge, no divider.
    const COLOR background = gCOLOR_pcolColorTable[0];
    SUPPORT_vUnitCheck(whiteIn(s, 760, 799, 450, 479) > 5, "upper label at the top right");
    SUPPORT_vUnitCheck(whiteIn(s, 740, 799, 0, 28) > 10, "lower label at the bottom right");
    // Depth lines at 120, 240, 360 from the bottom.
    for (int y : {120, 240, 360}) {
      SUPPORT_vUnitCheck(at(s, 400, y) == gCOLOR_pcolColorTable[background == 0xFFFF ? 32 : 35],
                         "a depth line at its row");
    }
    // The frequency label at (0, 0) and "CCLO".
    SUPPORT_vUnitCheck(whiteIn(s, 0, 80, 0, 22) > 10, "200 kHz at the bottom left");
    BOOLEAN bLabel = FALSE;
    H_DATABASE_bFetchBoolean(H_DBIDS_Id("CCLO"), &bLabel, nullptr, nullptr);
    SUPPORT_vUnitCheck(bLabel == TRUE, "CCLO TRUE");

    // A black palette: re-rendered over the whole width.
    H_DATABASE_bUpdateValueU32(DBID_SSPL, 10, P_NORMAL);
    SUPPORT_bWaitUntil([] { return gCOLOR_pcolColorTable[0] == 0x0000; }, kWaitMs);
    s = screenAfterNextDraws();
    PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/sonar_render_unit_black.png").c_str(), 800, 480,
                   s.data(), 800, false);
    int nBlack = 0;
    int nRows = 0;
    for (int x = 0; x < 760; x += 7) {
      for (int r = 170; r < 385; r += 3) {
        if (std::abs(r - 359) <= 2 || std::abs(r - 239) <= 2 || std::abs(r - 119) <= 2) continue;
        ++nRows;
        nBlack += s[size_t(r) * 800 + size_t(x)] == 0x0000;
      }
    }
    SUPPORT_vUnitCheck(nBlack * 10 >= nRows * 9, "black water across the whole width");

    // A manual range of 100 ft: the mark left of "100", the columns drawn
    // before it re-rendered with the bottom from row 315 (480 x 1052 /
    // 1603).
    const U32 u32Before = T_N_HISTORY_u32ColumnsAdded(1);
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSLD"), 30.48f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
    SUPPORT_bWaitUntil(
        [] {
          const L_MUTEX_Guard guard(RES_S_INFO);
          return SonarViewInfo.Window[0].bManualDepthRange != FALSE;
        },
        kWaitMs);
    s = screenAfterNextDraws();
    const int nSince = int(T_N_HISTORY_u32ColumnsAdded(1) - u32Before) + 3;
    PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/sonar_render_unit_manual.png").c_str(), 800, 480,
                   s.data(), 800, false);
    int nBottomOk = 0;
    int nColumns = 0;
    // Left of the depth-line labels.
    for (int x = 800 - std::min<int>(int(u32Before), 800) + 5; x < std::min(760, 799 - nSince); ++x) {
      int b = -1;
      // Three rows of echo, so that a speck of noise does not count.
      for (int r = 200; r + 2 < 480; ++r) {
        if (s[size_t(r) * 800 + size_t(x)] != 0x0000 && s[size_t(r + 1) * 800 + size_t(x)] != 0x0000 &&
            s[size_t(r + 2) * 800 + size_t(x)] != 0x0000) {
          b = r;
          break;
        }
      }
      ++nColumns;
      nBottomOk += b >= 314 && b <= 316;
    }
    SUPPORT_vUnitCheck(nColumns >= 50, "columns drawn before the change");
    const std::string sBottom = "the earlier columns' bottom from row 315 +- 1 (" +
                                std::to_string(nBottomOk) + " of " + std::to_string(nColumns) + ")";
    SUPPORT_vUnitCheck(nBottomOk * 10 >= nColumns * 9, sBottom.c_str());
    const int iconW = int(G_ICON_u32GetWidth(&manual_icon));
    const int xLower =
        799 - 1 -
        int(G_STRING_u32GetWidth(myriad_pro_bold_size21_font_def_ptr, reinterpret_cast<const U8*>("100"))) -
        3;
    int nIcon = 0;
    for (int y = 2; y < 20; ++y)
      for (int x = xLower - iconW; x < xLower; ++x) nIcon += at(s, x, y) != at(s, x - iconW, y);
    SUPPORT_vUnitCheck(nIcon > 30, "the manual mark left of the lower label");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_render_unit
