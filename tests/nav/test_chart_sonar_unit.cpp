// The chart beside the 2-D sonar on the running unit: the transducer pings
// the simulated water (bottom at 20 m) and a GPS fix comes in on channel 2,
// so the navigation task registers the combination view (50 in open water,
// 67 fishing through ice). The screen, taken as a PNG, shows the sonar
// history's newest columns at the right edge of the sonar pane.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "gps_fix.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "platform/hs_framebuffer.h"
#include "sonarview/t_n_history.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_chart_sonar_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

TEST(ChartSonarUnit, TheCombinationViewsSonarPaneShowsTheSonarColumns) {
  const struct {
    BOOLEAN bIce;
    LAYER_ID view;
    FOURCHARID fcidShown;  // the view's entry in "Views", hidden at first
  } cases[] = {{FALSE, CHART_PLUS_2D_VIEW_PRIORITY, DBID_SVCO},
               {TRUE, CHART_PLUS_2D_ICE_VIEW_PRIORITY, DBID_SV19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view);
    SUPPORT_ScratchRoot root;
    SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
    const std::string sPng = root.file("/tmp/chart_sonar_unit.png");
    const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
        root,
        [&] {
          SUPPORT_vUnitCheck(NAV_TEST_bFix(line, kWaitMs), "registered on the fix");
          // The view task takes the first view registered as its current
          // one; the test's choice comes after that.
          SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                                 [&] {
                                   S32 s32View = -2;
                                   H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
                                   return T_VIEW_bIsLayerActive(c.view) == TRUE && s32View > 0;
                                 },
                                 kWaitMs),
                             "the combination view registered");
          // A black water colour and no depth lines over the probed rows.
          H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSPL"), 10, P_NORMAL);
          H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSDL"), 0, P_NORMAL);
          H_DATABASE_bUpdateValueU32(c.fcidShown, TRUE, P_NORMAL);
          H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
          H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_NORMAL);
          SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return U_VIEW_eCurrentView() == c.view; }, kWaitMs),
                             "the combination view shown");
          const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
          SUPPORT_vUnitCheck(
              SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) > u32From + 20; }, kWaitMs),
              "columns added");
          // The picture stands while the cursor's flag is up, so the screen
          // can be compared with the history.
          T_N_HISTORY_vSetCursorActiveFlag(TRUE);
          S32 s32Percent = 0;
          H_DATABASE_bFetchS32(DBID_SZCO, &s32Percent, nullptr, nullptr);
          const int Rc = T_VIEW_s32SplitViewClipRight(800, s32Percent, SPLIT_LEFT_WINDOW);
          PNGDUMP_IMAGE image;
          int nProbes = 0;
          int nSame = 0;
          int nEchoes = 0;  // probes where the history shows more than water
          const bool bShown = SUPPORT_bWaitUntil(
              [&] {
                const U32 u32Newest = SUPPORT_SONAR_u32NewestRing(0);
                if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) || !PNGDUMP_bRead(sPng.c_str(), &image) ||
                    image.nWidth != 800 || image.nHeight != 480 ||
                    SUPPORT_SONAR_u32NewestRing(0) != u32Newest) {
                  return false;
                }
                nProbes = nSame = nEchoes = 0;
                // The newest columns, from the water to below the bottom,
                // clear of the scale's labels and the readouts.
                for (int x : {Rc, Rc - 3, Rc - 10}) {
                  for (U32 r = 120; r <= 440; r += 20) {
                    const COLOR expected =
                        SUPPORT_SONAR_historyPixel(0, (u32Newest + 800 - U32(Rc - x)) % 800, r);
                    ++nProbes;
                    nSame += image.au16Pixels[size_t(r) * 800 + size_t(x)] == expected;
                    nEchoes += expected != BackGroundColor.load();
                  }
                }
                return nSame == nProbes;
              },
              kWaitMs);
          if (!bShown) std::printf("%d of %d probes show the history\n", nSame, nProbes);
          SUPPORT_vUnitCheck(bShown, "the sonar pane shows the newest columns at its right edge");
          SUPPORT_vUnitCheck(nEchoes > 0, "the bottom's echo among them");
          PNGDUMP_bWrite(
              (std::string(SUPPORT_zBinaryDir()) + "/chart_sonar_unit_" + std::to_string(c.view) + ".png")
                  .c_str(),
              800, 480, image.au16Pixels.data(), 800, false);
          T_N_HISTORY_vSetCursorActiveFlag(FALSE);
          return SUPPORT_nUnitCheckFailures();
        },
        SUPPORT_SONAR_WATER, {{DBID_SICE, c.bIce}});
    ASSERT_TRUE(result.bExited);
    EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
  }
}

}  // namespace

}  // namespace test_chart_sonar_unit
