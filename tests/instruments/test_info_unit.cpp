// The whole unit in the normal running state with the simulated bottom at
// 20 m and a stand-in sonar view 21 whose readout layer is the sonar
// variant, as the sonar views will register it: the first start's slots,
// the column switched on and off through "SDBO" as the screen shows it,
// the info palette, slots kept across a restart and replaced by the factory
// reset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_nvram.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "instruments/t_info.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "platform/hs_framebuffer.h"
#include "support/own_view.h"
#include "support/db_support.h"
#include "support/png_rgba.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"

namespace test_info_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr COLOR kPicture = 0x001F;

// The child reports each failed check on its output and counts them.
int s_nFailures = 0;
void check(bool bOk, const char* zWhat) {
  if (bOk) return;
  std::printf("CHECK FAILED: %s\n", zWhat);
  ++s_nFailures;
}

void FillPicture(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, kPicture, &anchor, 800, 480);
}

U32 u32(FOURCHARID id) {
  U32 v = 0xDEAD;
  H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
  return v;
}

// A screenshot as RGB 5-6-5, y upwards.
struct SCREEN {
  PNGRGBA_IMAGE image;
  COLOR At(int x, int y) const {
    const uint8_t* p = &image.au8Rgba[(size_t(479 - y) * 800 + size_t(x)) * 4];
    return COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
  }
};
bool bShot(const std::string& sRoot, SCREEN* pScreen) {
  const std::string sPng = sRoot + "/tmp/info.png";
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGRGBA_bRead(sPng.c_str(), &pScreen->image) &&
         pScreen->image.nWidth == 800 && pScreen->image.nHeight == 480;
}
bool bAll(const SCREEN& s, int x0, int x1, int y0, int y1, COLOR c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (s.At(x, y) != c) return false;
  return true;
}

// Registers the stand-in sonar view (in place of the unit's) and its readout
// layer; the view shows once the view task has it.
void StandInSonarView() {
  check(SUPPORT_bOwnView(FillPicture, SONAR_VIEW_PRIORITY), "the view taken over");
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_SONAR_VIEW_LAYER,
                        SONAR_VIEW_PRIORITY, 0x33, 0, TRUE, nullptr, nullptr, nullptr);
}

// The depth choice and the depth as the unit's sonar publishes them.
void Depth() {
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 20.0f, P_NORMAL, D_DEPTH, nullptr, 5);
}

TEST(InfoUnit, TheColumnBesideTheSonarView) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  std::ofstream(root.file("/dev/sonar0")) << "depth 20\n";
  const SUPPORT_CHILD_RESULT first = SUPPORT_runUnit(
      sRoot,
      [&] {
        check(SUPPORT_bWaitUntil([] { return u32(DBID_TINF) == M_INFO; }, kWaitMs), "TINF");
        StandInSonarView();
        check(SUPPORT_bWaitUntil([] { return u32(DBID_CVEW) == SONAR_VIEW_PRIORITY; }, kWaitMs), "view 21");
        check(u32(DBID_SIS1) == DBID_BDEP && u32(DBID_SIS2) == DBID_BTMP && u32(DBID_SIS3) == DBID_BPOS &&
                  u32(DBID_SIS4) == DBID_BTMO && u32(DBID_SIS5) == DBID_BSPD,
              "default slots");
        check(u32(DBID_SDBO) == DATA_BOXES_OVERLAY, "SDBO 1");
        Depth();
        check(T_INFO_u32XOrigin() == 0, "no column in overlay mode");

        H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
        check(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 160; }, kWaitMs), "column 160");
        // Box 1 alone: the other defaults have no owner yet.
        SCREEN s;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    Depth();
                    return bShot(sRoot, &s) && bAll(s, 0, 157, 382, 383, gCOLOR_pcolColorTable[239]);
                  },
                  kWaitMs),
              "box 1 closed below");
        check(bAll(s, 158, 159, 382, 479, gCOLOR_pcolColorTable[239]), "right edge");
        check(bAll(s, 0, 159, 0, 381, kPicture), "nothing below box 1");
        check(s.At(0, 384) != kPicture && s.At(0, 384) == s.At(0, 479), "bar rows 384-479");
        check(bAll(s, 160, 799, 0, 479, kPicture), "the picture right of the column");
        int nLowest = 480;
        for (int y = 384; y < 440; ++y)
          for (int x = 60; x < 158; ++x)
            if (s.At(x, y) == gCOLOR_pcolColorTable[35]) nLowest = std::min(nLowest, y);
        check(nLowest == 389, "depth on row 389");

        for (U32 o : {DATA_BOXES_OFF, DATA_BOXES_OVERLAY}) {
          H_DATABASE_bUpdateValueU32(DBID_SDBO, o, P_NORMAL);
          check(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 0; }, kWaitMs), "column gone");
        }
        H_DATABASE_bUpdateEverythingU32(DBID_SPAL, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        check(SUPPORT_bWaitUntil(
                  [] {
                    COLOR a[4];
                    COLOR_vFetchColorTableSection(128, 4, a);
                    return a[0] == 0x2815 && a[1] == 0x7BFF && a[2] == 0x8410 && a[3] == 0xFFFF;
                  },
                  kWaitMs),
              "blue info palette");
        // A slot the user chose, saved for the next start.
        H_DATABASE_bUpdateValueU32(DBID_SIS2, DBID_BDEP, P_NORMAL);
        L_SEMA_Signal(SEMA_NVRAM_UPDATE);
        check(SUPPORT_bWaitUntil(
                  [&] { return DB_SUPPORT_s64Stored(sRoot + "/usr/varnoth", DBID_SIS2) == S64(DBID_BDEP); },
                  kWaitMs),
              "slot saved");
        return s_nFailures;
      },
      // Box 1 alone: the temperature task, which would put its choice into
      // a box of its own, stays out.
      [] { task_disabled[WTEMPTASK - 1] = TRUE; }, STATE_NORMAL_RUN);
  ASSERT_TRUE(first.bExited) << SUPPORT_sOutputTail(first);
  ASSERT_EQ(first.nStatus, 0) << first.sOutput.substr(
      first.sOutput.size() > 6000 ? first.sOutput.size() - 6000 : 0);

  const SUPPORT_CHILD_RESULT second = SUPPORT_runUnit(
      sRoot,
      [&] {
        check(SUPPORT_bWaitUntil([] { return u32(DBID_TINF) == M_INFO; }, kWaitMs), "TINF");
        check(u32(DBID_SIS2) == DBID_BDEP, "the user's slot survives the restart");
        T_KEYBOARD_vRestoreFactoryDefaults();
        check(SUPPORT_bWaitUntil([] { return u32(DBID_SIS2) == DBID_BTMP; }, kWaitMs), "Restore Defaults");
        return s_nFailures;
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(second.bExited) << SUPPORT_sOutputTail(second);
  EXPECT_EQ(second.nStatus, 0) << second.sOutput.substr(
      second.sOutput.size() > 6000 ? second.sOutput.size() - 6000 : 0);
}

// The lines of the overlay: the lowest row of each band of rows holding the
// digit colour right of x 10.
std::vector<int> Baselines(const SCREEN& s, COLOR digit) {
  std::vector<int> rows;
  bool bInBand = false;
  for (int y = 0; y < 480; ++y) {
    bool bAny = false;
    for (int x = 10; x < 400 && !bAny; ++x) bAny = s.At(x, y) == digit;
    if (bAny && !bInBand) rows.push_back(y);
    bInBand = bAny;
  }
  return rows;
}

void Setting(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

TEST(InfoUnit, TheOverlayOverTheSonarView) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  // A bottom whose depth in whole metres has digits that stand flat on the
  // baseline (round glyphs of the large fonts reach a row below it).
  std::ofstream(root.file("/dev/sonar0")) << "depth 21.5\n";
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        check(SUPPORT_bWaitUntil([] { return u32(DBID_TINF) == M_INFO; }, kWaitMs), "TINF");
        StandInSonarView();
        check(SUPPORT_bWaitUntil([] { return u32(DBID_CVEW) == SONAR_VIEW_PRIORITY; }, kWaitMs), "view 21");
        check(u32(DBID_SDBO) == DATA_BOXES_OVERLAY, "SDBO 1");
        // The sonar's depth choice over the unit's own depth; time,
        // temperature and speed fed as their owners would.
        H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_BTMP, DBID_ITMP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_BSPD, DBID_ISPD, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingFloat(DBID_ITMP, 21.8f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingFloat(DBID_ISPD, 6.3f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1549197660u, P_NORMAL, D_DATETIME, nullptr,
                                        DB_NEVER_STALE);
        Setting(DBID_SITF, 3);  // the navigation task's 12-hour clock
        Setting(DBID_SFMT, NO_TENTHS);
        Setting(DBID_SUDP, U_METRES);
        Setting(DBID_SUTE, U_FAHRENHEIT);
        Setting(DBID_SUSP, U_KNOTS);
        const std::vector<int> all = {12, 51, 102, 153};
        // Black digits outlined white, or white outlined black over the
        // dark palettes: the digit colour stands on the baselines.
        for (auto [palette, slot] : {std::pair{3u, 32u}, {18u, 32u}, {10u, 35u}}) {
          Setting(DBID_SSPL, palette);
          SCREEN s;
          const std::string what = "palette " + std::to_string(palette);
          std::vector<int> seen;
          check(SUPPORT_bWaitUntil(
                    [&] {
                      return bShot(sRoot, &s) && (seen = Baselines(s, gCOLOR_pcolColorTable[slot])) == all;
                    },
                    kWaitMs),
                what.c_str());
          if (seen != all) {
            for (int y : seen) std::printf("%s: line at %d\n", what.c_str(), y);
          }
        }
        // The side view over its own stand-in: no time line.
        Setting(DBID_SSPL, 3);
        U_VIEW_bRegisterLayer(FillPicture, FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE,
                              nullptr, nullptr, nullptr);
        U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_FLASHER_SONAR_LAYER,
                              FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, 0x33, 0, TRUE, nullptr, nullptr,
                              nullptr);
        check(SUPPORT_bWaitUntil(
                  [&] {
                    H_DATABASE_bUpdateValueS32(DBID_CVEW, FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, P_NORMAL);
                    SCREEN s;
                    return bShot(sRoot, &s) &&
                           Baselines(s, gCOLOR_pcolColorTable[32]) == std::vector<int>{12, 63, 114};
                  },
                  kWaitMs),
              "view 38 without the time");
        return s_nFailures;
      },
      // The test feeds the temperature and the speed itself: their tasks
      // stay out.
      [] {
        task_disabled[WTEMPTASK - 1] = TRUE;
        task_disabled[SPEEDTASK - 1] = TRUE;
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 0) << result.sOutput.substr(
      result.sOutput.size() > 6000 ? result.sOutput.size() - 6000 : 0);
}

}  // namespace

}  // namespace test_info_unit
