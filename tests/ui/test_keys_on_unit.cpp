// The whole unit running on a scratch root, keys pressed only through the
// keypad FIFO: VIEW and EXIT step between two views of a test, POWER held
// shows the count-down on the screen and its release takes it away, and
// POWER held three seconds switches the unit off once it is released, with
// the current view saved in the persistent store.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_nvram.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_rgba.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/h_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui_env.h"

namespace test_keys_on_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 10000;
constexpr LAYER_ID kFirst = SONAR_VIEW_PRIORITY;  // the view the unit starts with
constexpr LAYER_ID kSecond = SONAR_ZOOM_VIEW_PRIORITY;

void FillGreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x07E0, &anchor, 800, 480);
}

S32 s32Fetch(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

// The count-down dialog's own pixels: drawn on two backgrounds, the pixels
// that come out the same in both are the dialog's.
struct DIALOG {
  std::vector<std::pair<int, COLOR>> pixels;  // (row-major index, colour), top row first
};

DIALOG dialogOf(const char* zText) {
  UiCanvas black(800, 480, 0x0000), white(800, 480, 0xFFFF);
  for (UiCanvas* c : {&black, &white}) {
    U_DIALOG_vDrawDialog(&c->bmp, zText, myriad_pro_bold_size17_font_def_ptr, nullptr, nullptr,
                         JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
  }
  DIALOG d;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (black.At(x, y) == white.At(x, y)) d.pixels.emplace_back((479 - y) * 800 + x, black.At(x, y));
    }
  }
  return d;
}

// TRUE when a screenshot taken now shows the dialog.
bool bShown(const std::string& sRoot, const DIALOG& d) {
  const std::string sPng = sRoot + "/tmp/check.png";
  if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str())) return false;
  PNGRGBA_IMAGE image;
  if (!PNGRGBA_bRead(sPng.c_str(), &image) || image.nWidth != 800 || image.nHeight != 480) return false;
  for (const auto& [i, c] : d.pixels) {
    const uint8_t* p = &image.au8Rgba[size_t(i) * 4];
    const COLOR got = COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    if (got != c) return false;
  }
  return true;
}

TEST(KeysOnTheUnit, ViewExitAndPowerThroughTheKeypad) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        // Two selectable views: the one the unit starts with and one more.
        U_VIEW_bRegisterLayer(UIENV_vFillBlue, kFirst, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
        U_VIEW_bRegisterLayer(FillGreen, kSecond, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(kSecond) == TRUE; }, kWaitMs)) return 20;
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == kFirst; }, kWaitMs)) return 21;
        if (!SUPPORT_MENU_bViewKeysReady()) return 26;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen()) return 22;

        if (!pad.bTap(DKEY_VIEW)) return 23;
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == kSecond; }, kWaitMs)) return 30;
        if (!pad.bTap(DKEY_EXIT)) return 24;
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == kFirst; }, kWaitMs)) return 31;
        if (!pad.bTap(DKEY_VIEW)) return 25;
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == kSecond; }, kWaitMs)) return 32;

        // POWER held: after a second the count-down, then its next text; the
        // release before the third second takes it away. The key clock stands
        // still from here and moves a phase at a time, so that a slow machine
        // cannot let a phase pass before the test has seen it.
        const DIALOG two = dialogOf("Shutdown in 2 seconds");
        const DIALOG one = dialogOf("Shutdown in 1 seconds");
        DD_KEYBOARD_vAdvanceClock(0);
        // The press is taken (its time stamped) in the poll whose scan saw it,
        // which may not have counted itself yet: the clock moves only once two
        // more scans have been counted.
        auto bPowerSeen = [](bool bDown) {
          if (!SUPPORT_bWaitUntil([bDown] { return (H_KEYBOARD_bIsDown(HKEY_POWER) == TRUE) == bDown; },
                                  kWaitMs))
            return false;
          const U32 u32Scans = H_KEYBOARD_u32Scans();
          return SUPPORT_bWaitUntil([u32Scans] { return H_KEYBOARD_u32Scans() - u32Scans >= 2; }, kWaitMs);
        };
        pad.bPress(DKEY_POWER);
        if (!bPowerSeen(true)) return 44;
        DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
        if (!SUPPORT_bWaitUntil([&] { return bShown(sRoot, two); }, kWaitMs)) return 40;
        log_me("count-down 2 shown");
        DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
        if (!SUPPORT_bWaitUntil([&] { return bShown(sRoot, one); }, kWaitMs)) return 41;
        pad.bRelease(DKEY_POWER);
        log_me("POWER released before the third second");
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(SHUTDOWN_LAYER) == FALSE; }, kWaitMs))
          return 42;
        if (!SUPPORT_bWaitUntil([&] { return !bShown(sRoot, one) && !bShown(sRoot, two); }, kWaitMs))
          return 43;

        // POWER held three seconds: every task goes down (the view-key task
        // saves the view), then the unit waits for POWER's release.
        H_DATABASE_bUpdateValueS32(DBID_SVEW, 64, P_NORMAL);
        pad.bPress(DKEY_POWER);
        if (!bPowerSeen(true)) return 45;
        DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(SHUTDOWN_LAYER) == TRUE; }, kWaitMs))
          return 46;
        DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
        if (!SUPPORT_bWaitUntil([&] { return bShown(sRoot, one); }, kWaitMs)) return 47;
        DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_SVEW) == kSecond; }, kWaitMs)) return 50;
        log_me("shutting down, POWER released");
        pad.bRelease(DKEY_POWER);
        L_SEMA_WaitTicks(SEMA_VORREL_FIRST_RX, kWaitMs);  // the unit ends the process meanwhile
        return 51;
      },
      [] {
        // The two views are the test's own: no sonar views among them.
        task_disabled[HISTORYTASK - 1] = TRUE;
        task_disabled[PINGTASK - 1] = TRUE;
      });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 10) << r.sOutput;
  const size_t nReleased = r.sOutput.find("shutting down, POWER released");
  const size_t nOff = r.sOutput.find("T_KEYBOARD_vShutdown: power off");
  ASSERT_NE(nReleased, std::string::npos) << r.sOutput;
  ASSERT_NE(nOff, std::string::npos) << r.sOutput;
  EXPECT_LT(nReleased, nOff);
  EXPECT_EQ(DB_SUPPORT_s64Stored(sRoot + "/usr/varnoth", DBID_SVEW), kSecond);
}

}  // namespace

}  // namespace test_keys_on_unit
