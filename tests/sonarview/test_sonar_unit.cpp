// The whole unit in the normal running state over the simulated
// co-processor's water (bottom at 20 m, a fish held at 8 m): the full sonar
// view's history, its range, the ping list, the bottom black, the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "kernel/h_tick.h"
#include "graphics/color.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonarview/t_n_history.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_sonar_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr FOURCHARID ID_CSLD = H_DBIDS_Id("CSLD");

float lowerRange() {
  float f = -1.0f;
  H_DATABASE_bFetchFloat(ID_CSLD, &f, nullptr, nullptr);
  return f;
}

// The beam a window shows, read as the views read it.
BEAM windowBeam(U32 w) {
  const L_MUTEX_Guard guard(RES_S_INFO);
  return SonarViewInfo.Window[w].Beam;
}

std::vector<BEAM> pingList() {
  BEAM aBeams[T_N_PING_LIST_SIZE];
  const U32 n = T_N_PING_u32CopyPingList(aBeams, T_N_PING_LIST_SIZE);
  return std::vector<BEAM>(aBeams, aBeams + n);
}

// The main window's history as shown: the newest column at the right.
std::vector<COLOR> mainHistory() {
  std::vector<COLOR> picture(800 * 480);
  const L_MUTEX_Guard guard(RES_HISTORY);
  const SONAR_HISTORY& h = SonarViewInfo.Window[0].ScreenHistory;
  const COLOR* pPixels = reinterpret_cast<const COLOR*>(h.pBmp->pBuffer);
  for (U32 x = 0; x < 800; ++x) {
    const U32 ring = (h.u16NextFreeColumn + x) % 800;
    for (U32 r = 0; r < 480; ++r) picture[r * 800 + x] = pPixels[r * 800 + ring];
  }
  return picture;
}

// The palette slot of a colour (-1: none of 0-32).
int slotOf(COLOR c) {
  for (int s = 0; s <= 32; ++s) {
    if (gCOLOR_pcolColorTable[s] == c) return s;
  }
  return -1;
}

// The first row from the top, below the fish, where column x turns into
// the bottom's echo (two rows of echo, so that a speck of noise does not
// count).
int bottomRow(const std::vector<COLOR>& picture, int x) {
  for (int r = 200; r + 1 < 480; ++r) {
    if (slotOf(picture[r * 800 + x]) > 0 && slotOf(picture[(r + 1) * 800 + x]) > 0) return r;
  }
  return -1;
}

// The full sonar view as its draw callback begins: the window check.
void drawFullSonarView(BITMAP* /*pBitmap*/, WINDOW_SPECIFICATION_POINTER /*pWindow*/) {
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
}

TEST(SonarUnit, FullSonarViewDrawsTheBottomAndTheFishAndFollowsItsSettings) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(root, [] {
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return gbSonarWindowsSetup.load() == TRUE; }, kWaitMs),
                       "the sonar history set up");
    SUPPORT_vUnitCheck(SUPPORT_bOwnView(drawFullSonarView, SONAR_VIEW_PRIORITY), "the view taken over");
    H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return windowBeam(0) == 1; }, kWaitMs),
                       "the full view shows beam 1");
    // The window check shows the beam before it rebuilds the list.
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return pingList() == std::vector<BEAM>{1}; }, kWaitMs),
                       "ping list {1}");
    U32 u32Rts = 255;
    H_DATABASE_bFetchU32(H_DBIDS_Id("CSRB"), &u32Rts, nullptr, nullptr);
    SUPPORT_vUnitCheck(u32Rts == 1, "CSRB 1");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return std::fabs(lowerRange() - 24.384f) < 1e-3f; }, kWaitMs),
                       "80 ft");
    BOOLEAN bChanged = FALSE;
    SUPPORT_vUnitCheck(H_DATABASE_bFetchBoolean(H_DBIDS_Id("CLDC"), &bChanged, nullptr, nullptr) == TRUE,
                       "CLDC written");
    // The newest hundred columns, all at 80 ft.
    const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + 110; }, 60000),
        "a hundred columns at 80 ft");
    const std::vector<COLOR> picture = mainHistory();
    PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/sonar_unit_history.png").c_str(), 800, 480,
                   picture.data(), 800, false);
    int nBottomOk = 0;
    int nFishOk = 0;
    int nClearRows = 0;
    int nBetweenRows = 0;
    for (int x = 700; x < 800; ++x) {
      const int b = bottomRow(picture, x);
      if (b >= 393 && b <= 395) ++nBottomOk;
      bool bFish = false;
      for (int r = 155; r <= 159; ++r) bFish = bFish || slotOf(picture[r * 800 + x]) > 0;
      if (bFish) ++nFishOk;
      for (int r = 165; r < 390; ++r) {
        ++nBetweenRows;
        if (slotOf(picture[r * 800 + x]) == 0) ++nClearRows;
      }
    }
    SUPPORT_vUnitCheck(nBottomOk >= 95, "the bottom from row 394 +- 1");
    SUPPORT_vUnitCheck(nFishOk >= 95, "the fish within 2 rows of 157");
    SUPPORT_vUnitCheck(nClearRows * 10 >= nBetweenRows * 9, "90 % clear water between fish and bottom");
    // Bottom black: from the bottom's row down in slot 32.
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSBV"), 2, P_NORMAL);
    const U32 u32Black = T_N_HISTORY_u32ColumnsAdded(1) + 20;
    SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32Black; }, kWaitMs);
    {
      const std::vector<COLOR> black = mainHistory();
      int nBlackOk = 0;
      for (int x = 790; x < 800; ++x) {
        bool bOk = black[393 * 800 + x] != gCOLOR_pcolColorTable[32] ||
                   black[392 * 800 + x] != gCOLOR_pcolColorTable[32];
        for (int r = 395; r < 480; ++r) bOk = bOk && black[r * 800 + x] == gCOLOR_pcolColorTable[32];
        if (bOk) ++nBlackOk;
      }
      SUPPORT_vUnitCheck(nBlackOk == 10, "rows 394 +- 1 to 479 in slot 32");
    }
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSBV"), 0, P_NORMAL);
    // A deeper bottom raises the range at once; back at 20 m it holds
    // for 5 s, then sinks back.
    const U32 u32Deep = T_N_HISTORY_u32ColumnsAdded(1);
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 40.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return std::fabs(lowerRange() - 48.768f) < 1e-3f; }, kWaitMs),
                       "160 ft");
    SUPPORT_vUnitCheck(T_N_HISTORY_u32ColumnsAdded(1) <= u32Deep + 10, "160 ft within the next columns");
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 20.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
    const U32 u32Dropped = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return std::fabs(lowerRange() - 24.384f) < 1e-3f; }, kWaitMs),
                       "80 ft again");
    const U32 u32Back = H_TICK_u32ElapsedTime(u32Dropped, H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
    SUPPORT_vUnitCheck(u32Back >= 4900 && u32Back <= 15000, "held 5 s, back within 10 s more");
    H_DATABASE_vDeleteEntry(DBID_IDEP);
    // Both beams blended, then the low frequency alone.
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSSV"), 5, P_NORMAL);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [] {
                             return pingList() == std::vector<BEAM>{0, 1};
                           },
                           kWaitMs),
                       "list {0, 1}");
    SUPPORT_vUnitCheck(windowBeam(0) == 5 && windowBeam(1) == 255, "one window of beam 5");
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSSV"), 0, P_NORMAL);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return windowBeam(0) == 0; }, kWaitMs), "beam 0 shown");
    SUPPORT_vUnitCheck(pingList() == (std::vector<BEAM>{0, 1}), "list {0, 1} for beam 0");
    // The black-background palette.
    H_DATABASE_bUpdateValueU32(DBID_SSPL, 10, P_NORMAL);
    const COLOR* pBlack = T_N_HISTORY_pPaletteOf(10);
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [&] {
                             for (U32 i = 0; i < 32; ++i) {
                               if (gCOLOR_pcolColorTable[i] != pBlack[i]) return false;
                             }
                             return true;
                           },
                           kWaitMs),
                       "slots 0-31 the black palette");
    SUPPORT_vUnitCheck(pBlack[0] == 0x0000 && pBlack[31] == 0x9000, "palette 3 on black");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_sonar_unit
