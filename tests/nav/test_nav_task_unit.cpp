// The navigation task in the whole unit: a GPS fix on channel 2 brings the
// chart views and the one-second update, the busy notice shows in the
// middle of the screen and goes, and the wipe of the navigation data ends
// the program with status 5 and empty folders.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/g_box.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "platform/hs_framebuffer.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

namespace test_nav_task_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr COLOR kBlue = 0x001F;

void check(bool bOk, const char* zWhat) { SUPPORT_vUnitCheck(bOk, zWhat); }

U32 u32(FOURCHARID id) {
  U32 u = 0xDEADBEEF;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}

// A plain blue view for the view task to settle on, so that the screen
// holds still around what the test looks at.
void FillBlue(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, kBlue, &anchor, 800, 480);
}

std::string s_sRoot;

struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; }
};
bool shot(SCREEN* pScreen) {
  const std::string sPng = s_sRoot + "/tmp/nav_unit.png";
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &pScreen->image) &&
         pScreen->image.nWidth == 800 && pScreen->image.nHeight == 480;
}

// The box around what is not blue in the screen's middle band (the
// readouts keep to the edges), or an empty box.
struct BOX {
  int x0 = 800, y0 = 480, x1 = -1, y1 = -1;
};
BOX notBlue(const SCREEN& s) {
  BOX b;
  for (int y = 60; y < 420; ++y) {
    for (int x = 170; x < 630; ++x) {
      if (s.At(x, y) == kBlue) continue;
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

SUPPORT_CHILD_RESULT runUnit(const SUPPORT_ScratchRoot& root, const std::function<void()>& body,
                             SYSTEM_STATE eState, const std::function<void()>& beforeMain = {}) {
  s_sRoot = root.path();
  return SUPPORT_runUnit(
      root.path(),
      [&] {
        // A plain blue view in place of the sonar's, without its readouts.
        SUPPORT_vUnitCheck(SUPPORT_bOwnView(FillBlue, SONAR_VIEW_PRIORITY), "the view taken over");
        U_VIEW_bUnRegisterLayer(INFO_SONAR_VIEW_LAYER);
        for (FOURCHARID id : {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5}) {
          H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
        }
        body();
        return SUPPORT_nUnitCheckFailures();
      },
      beforeMain, eState);
}

std::vector<std::string> entries(const std::string& sDir) {
  std::vector<std::string> v;
  if (DIR* d = opendir(sDir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string s = e->d_name;
      if (s != "." && s != "..") v.push_back(s);
    }
    closedir(d);
  }
  return v;
}

}  // namespace

// A GGA on channel 2 in the normal running state: the navigation task
// registers its chart views and starts its one-second update, once.
TEST(NavUnit, GpsFixBringsTheChartViews) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT result = runUnit(
      root,
      [&] {
        check(u32(DBID_TNAV) == M_NAV, "TNAV 16");
        float fOffCourse = 0.0f;
        H_DATABASE_bFetchFloat(DBID_SNAO, &fOffCourse, nullptr, nullptr);
        check(fOffCourse == 200.0f, "the stored off-course limit stands over its default");
        check(!T_NAV_bGPSDetected(), "no receiver yet");
        const std::string kGGA = "$GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n";
        check(SUPPORT_bWaitUntil(
                  [&] {
                    line.send(kGGA);
                    return T_NAV_sGetActions().u32GpsRegistrations == 1;
                  },
                  kWaitMs),
              "registered on the fix");
        check(SUPPORT_bWaitUntil(
                  [] {
                    return T_VIEW_bIsLayerActive(CHART_VIEW_PRIORITY) &&
                           T_VIEW_bIsLayerActive(INFO_CHART_LAYER) &&
                           T_VIEW_bIsLayerActive(BIRDS_EYE_VIEW_PRIORITY);
                  },
                  kWaitMs),
              "the chart views with the view task");
        check(SUPPORT_bWaitUntil([] { return T_NAV_sGetActions().u32UpdateTimer >= 2; }, kWaitMs),
              "the one-second update runs");
        line.send(kGGA);
        check(T_NAV_sGetActions().u32GpsRegistrations == 1 && T_NAV_sGetActions().u32UpdateTimerStarts == 1,
              "once");
      },
      STATE_NORMAL_RUN,
      // An off-course limit of 200 m put into the store with the unit stopped.
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNAO, 0x43480000u}});
      });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The busy notice, shown from the test's thread, stands in the middle of
// the screen; it goes with T_NAV_vStopBusy.
TEST(NavUnit, BusyNoticeInTheMiddleOfTheScreen) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = runUnit(
      root,
      [] {
        SCREEN s;
        check(SUPPORT_bWaitUntil([&] { return shot(&s) && notBlue(s).x1 < 0; }, kWaitMs),
              "a blue screen first");
        T_NAV_vStartBusy();
        BOX b;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    if (!shot(&s)) return false;
                    b = notBlue(s);
                    return b.x1 >= 0;
                  },
                  kWaitMs),
              "the notice is drawn");
        std::printf("notice box %d-%d x %d-%d\n", b.x0, b.x1, b.y0, b.y1);
        check(std::abs((b.x0 + b.x1) - 799) <= 4, "centred across");
        check(std::abs((b.y0 + b.y1) - 479) <= 4, "centred up and down");
        check(b.x1 - b.x0 > 150, "wide enough for its text");
        T_NAV_vStopBusy();
        check(SUPPORT_bWaitUntil([&] { return shot(&s) && notBlue(s).x1 < 0; }, kWaitMs), "gone again");
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The wipe the menu task asks for after a change of the language set: the
// navigation folders emptied, the program ended with status 5.
TEST(NavUnit, WipeEmptiesTheFoldersAndEndsWithStatusFive) {
  SUPPORT_ScratchRoot root;
  // Something to wipe.
  const std::string sWpts = root.file(T_NAV_NVRAM_WPTS_DIR);
  std::filesystem::create_directories(sWpts);
  if (FILE* f = std::fopen((sWpts + "/7").c_str(), "wb")) std::fclose(f);
  ASSERT_FALSE(entries(sWpts).empty());
  const SUPPORT_CHILD_RESULT result = runUnit(
      root,
      [] {
        auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
        p->Cmd = CMD_ID_NAV_WIPE_FLASH;
        check(L_MBOX_Send(M_NAV, &p->msghdr, NORMAL_PRIORITY, 0) == 0, "mailed");
        // The task ends the program; the body never returns on its own.
        SUPPORT_bWaitUntil([] { return false; }, 60000);
        check(false, "the program went on");
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 5) << SUPPORT_sOutputTail(result);
  for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
    EXPECT_TRUE(entries(root.file(zDir)).empty()) << zDir;
  }
}

}  // namespace test_nav_task_unit
