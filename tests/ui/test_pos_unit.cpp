// The point-of-sale demonstration on the running unit: the unit started in
// the point-of-sale state plays the English script through the keyboard
// task, with the demo timer shortened by the test substitute (the time each
// step asks for is recorded, not waited for).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "platform/hs_framebuffer.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/own_view.h"
#include "support/png_rgba.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_pos_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

// Recorded in the keyboard task's thread, read by the test's body.
std::mutex s_mutex;
std::vector<TICKS> s_timers;
std::vector<std::pair<S32, U32>> s_viewAndPalette;  // "CVEW" and "SSPL" at each step
std::atomic<int> s_nViewPresses{0};
std::atomic<bool> s_bGo{true};          // the preamble may go on
std::mutex s_goMutex;                   // s_bGo and the timer it holds
std::atomic<bool> s_bHoldPhoto{false};  // the first long wait is held

void s_vTimer(TICKS t) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_timers.push_back(t);
    S32 s32View = -100;
    U32 u32Palette = 0;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
    H_DATABASE_bFetchU32(H_DBIDS_Id("SSPL"), &u32Palette, nullptr, nullptr);
    s_viewAndPalette.emplace_back(s32View, u32Palette);
  }
  // The photo's WAIT 8 and a pause are held long enough to look at the
  // screen; everything else comes at once. Until the test lets the script
  // go, its timer is held instead: the script steps under the unit's lock,
  // which the view task also takes to draw the demo's layer, so a step that
  // waited for the test would stop the very view task the test waits for.
  std::lock_guard<std::mutex> lock(s_goMutex);
  const bool bHeld = !s_bGo.load() || (s_bHoldPhoto.load() && t == 8000) || t == 180000;
  T_KEYBOARD_vStartPOSTimer(bHeld ? 600000 : 1);
}

// Lets the held script go on at once: its timer belongs to the keyboard
// task, so the test signals the timer's semaphore; the next step re-arms it.
void s_vGo() {
  std::lock_guard<std::mutex> lock(s_goMutex);
  s_bGo = true;
  L_SEMA_Signal(SEMA_TIMER_POS);
}

void s_vKey(U32 u32Key, CURSOR_POSITION cursor) {
  if (u32Key == KEY_VIEW) ++s_nViewPresses;
  T_KEYBOARD_vSendKeyToFirstOther(u32Key, cursor);
}

// The unit's own view lookup, reset broadcast and photo load; the
// substitute shortens the timer and counts the key presses.
void s_vInstallHooks() {
  static T_KEYBOARD_POS_HOOKS hooks = *T_KEYBOARD_pUnitPOSHooks();
  hooks.pfnStartTimer = s_vTimer;
  hooks.pfnPressKey = s_vKey;
  T_KEYBOARD_vSetPOSHooks(&hooks);
}

void s_vBlue(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT at{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x001F, &at, 800, 480);
}

bool s_bShot(const std::string& sRoot, const char* zName, PNGRGBA_IMAGE* pImage) {
  const std::string sPng = sRoot + "/tmp/" + zName + ".png";
  if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str())) return false;
  if (const char* zKeep = std::getenv("SH_KEEP_SCREENS")) {
    std::error_code ec;
    std::filesystem::copy_file(sPng, std::string(zKeep) + "/" + zName + ".png",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return PNGRGBA_bRead(sPng.c_str(), pImage) && pImage->nWidth == 800 && pImage->nHeight == 480;
}

COLOR s_color(const PNGRGBA_IMAGE& image, size_t i) {
  const uint8_t* p = &image.au8Rgba[i * 4];
  return COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
}

// The pixels of the error's dialog: those that come out the same drawn on
// two backgrounds (top row first).
std::vector<std::pair<size_t, COLOR>> s_dialogOf(const char* zText) {
  UiCanvas black(800, 480, 0x0000), white(800, 480, 0xFFFF);
  for (UiCanvas* c : {&black, &white}) {
    U_DIALOG_vDrawDialog(&c->bmp, zText, myriad_pro_bold_size17_font_def_ptr, nullptr, nullptr,
                         JUSTIFICATION_CENTER, JUSTIFICATION_SCREEN_CENTER);
  }
  std::vector<std::pair<size_t, COLOR>> pixels;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (black.At(x, y) == white.At(x, y)) pixels.emplace_back(size_t(479 - y) * 800 + x, black.At(x, y));
    }
  }
  return pixels;
}

bool s_bDialogShown(const std::string& sRoot, const std::vector<std::pair<size_t, COLOR>>& pixels) {
  PNGRGBA_IMAGE image;
  if (!s_bShot(sRoot, "pos_bad_view", &image)) return false;
  for (const auto& [i, c] : pixels) {
    if (s_color(image, i) != c) return false;
  }
  return true;
}

// A selectable view named "Sonar View", as the sonar views will be.
bool s_bRegisterSonarView() {
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SVSO"), TRUE, P_NORMAL, D_UNKNOWN, Sonar_View, DB_NEVER_STALE);
  U_VIEW_bRegisterLayer(s_vBlue, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, H_DBIDS_Id("SVSO"), TRUE, nullptr,
                        nullptr, nullptr);
  return SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY) == TRUE; }, kWaitMs);
}

// In English the script makes six VIEW presses 10 s apart and then, with no
// sonar view, stops at its first VIEW with its error in the middle of the
// screen; a card that holds "POSDemo.txt" starts it again, with seven.
TEST(PosOnTheUnit, EnglishScriptStopsAtAViewNobodyHas) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        if (!SUPPORT_bWaitUntil([] { return T_KEYBOARD_sPOSState().eError == ERR_BAD_VIEW; }, kWaitMs))
          return 2;
        if (s_nViewPresses.load() != 6) return 3;
        {
          std::lock_guard<std::mutex> lock(s_mutex);
          // Six presses 10 s apart, after the state's start and the set-up.
          if (std::count(s_timers.begin(), s_timers.end(), TICKS(10000)) != 6) return 4;
          if (s_timers.size() < 8 || s_timers[0] != 100 || s_timers[1] != 100) return 5;
        }
        const auto pixels = s_dialogOf("Bad view name in POS script");
        if (!SUPPORT_bWaitUntil([&] { return s_bDialogShown(sRoot, pixels); }, kWaitMs)) return 7;
        // A card with the file restarts the script.
        std::ofstream(sRoot + "/mnt/mmc0/POSDemo.txt") << "demo";
        H_DATABASE_bUpdateValueU32(DBID_CSD0, 1, P_NORMAL);
        if (!SUPPORT_bWaitUntil([] { return s_nViewPresses.load() == 13; }, kWaitMs)) return 8;
        if (!SUPPORT_bWaitUntil([] { return T_KEYBOARD_sPOSState().eError == ERR_BAD_VIEW; }, kWaitMs))
          return 9;
        return 0;
      },
      [] { s_vInstallHooks(); }, STATE_POINT_OF_SALE);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// With a view named "Sonar View" the script goes on to its first photo,
// loaded by the card task from the unit's photo folder and shown whole.
TEST(PosOnTheUnit, FirstPhotoComesFromThePhotoFolder) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        if (!s_bRegisterSonarView()) return 2;
        s_vGo();
        if (!SUPPORT_bWaitUntil([] { return T_KEYBOARD_sPOSState().bShowImage == TRUE; }, kWaitMs)) return 3;
        PNGRGBA_IMAGE photo;
        if (!PNGRGBA_bRead((std::string(SUPPORT_zSourceDir()) + "/data/posphoto/png/PHOTO28.PNG").c_str(),
                           &photo))
          return 4;
        // The photo above the exit box, as the screen shows it.
        auto bMatches = [&] {
          PNGRGBA_IMAGE screen;
          if (!s_bShot(sRoot, "pos_photo28", &screen)) return false;
          for (size_t i = 0; i < size_t(800) * 420; ++i) {
            if (s_color(screen, i) != s_color(photo, i)) return false;
          }
          return true;
        };
        if (!SUPPORT_bWaitUntil(bMatches, kWaitMs)) return 5;
        return T_KEYBOARD_sPOSState().eError == NO_ERROR ? 0 : 6;
      },
      [] {
        s_bGo = false;
        s_bHoldPhoto = true;
        s_vInstallHooks();
      },
      STATE_POINT_OF_SALE);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// Played on, the script shows the splash view and steps the 2-D palette
// through 1, 18, 5 and 3, then goes round again.
TEST(PosOnTheUnit, SplashAndPalettesFollow) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        if (!s_bRegisterSonarView()) return 2;
        s_vGo();
        // The palettes one after the other, and the splash view, as the
        // steps found them (other tasks may write the palette's default
        // before the script's first SET).
        auto bPalettesDone = [] {
          std::lock_guard<std::mutex> lock(s_mutex);
          std::vector<U32> palettes;
          for (const auto& [view, palette] : s_viewAndPalette) {
            if (palettes.empty() || palettes.back() != palette) palettes.push_back(palette);
          }
          const std::vector<U32> steps{1, 18, 5, 3};
          return std::search(palettes.begin(), palettes.end(), steps.begin(), steps.end()) != palettes.end();
        };
        if (!SUPPORT_bWaitUntil(bPalettesDone, kWaitMs)) return 3;
        bool bSplashBefore = false;
        {
          // Not held while asking the player: its step records under it.
          std::lock_guard<std::mutex> lock(s_mutex);
          for (const auto& [view, palette] : s_viewAndPalette)
            bSplashBefore |= view == STARTUP_SPLASH_VIEW_PRIORITY;
        }
        return bSplashBefore && T_KEYBOARD_sPOSState().eError == NO_ERROR ? 0 : 5;
      },
      [] {
        s_bGo = false;
        s_vInstallHooks();
      },
      STATE_POINT_OF_SALE);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// A VIEW step of the script while a refresh that met the shown view switched
// off has read "CVEW" and is choosing the next view: the step's view,
// written after that choice, stands. The script is one VIEW line, read round
// and round; once the preamble's presses are made every step is held until
// the test signals the demo timer's semaphore, which the choice hook does.
namespace race {
std::atomic<int> nPresses{0};
std::atomic<int> nHeldSteps{0};  // timer starts held (after the preamble)
std::atomic<int> nChoices{0};
const std::string sScript = "VIEW Demonstration\n";
// Views nobody else has: the one the script names, and one switched off.
constexpr LAYER_ID kNamedView = ACCESSORY_19_VIEW_PRIORITY;
constexpr LAYER_ID kOffView = ACCESSORY_20_VIEW_PRIORITY;

S32 s32View() {
  S32 s32 = -100;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32, nullptr, nullptr);
  return s32;
}

void vTimer(TICKS) {
  if (nPresses.load() < 6) {
    T_KEYBOARD_vStartPOSTimer(1);
    return;
  }
  ++nHeldSteps;
  T_KEYBOARD_vStartPOSTimer(600000);
}

// The presses are counted only: the view-key task's own view changes stay
// out of the way.
void vPress(U32, CURSOR_POSITION) { ++nPresses; }

void vInstallHooks() {
  static T_KEYBOARD_POS_HOOKS hooks = *T_KEYBOARD_pUnitPOSHooks();
  hooks.pfnStartTimer = vTimer;
  hooks.pfnPressKey = vPress;
  T_KEYBOARD_vSetPOSHooks(&hooks);
  T_KEYBOARD_vSetPOSScript(reinterpret_cast<const U8*>(sScript.data()), static_cast<U32>(sScript.size()));
}

void vDrawNothing(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

// A view that is listed under its control entry: named by the entry's text
// and switched on or off by its value.
void vRegister(LAYER_ID layer, FOURCHARID control, BOOLEAN bOn, LANGUAGE_TEXT pName) {
  H_DATABASE_bUpdateEverythingBoolean(control, bOn, P_NORMAL, D_UNKNOWN, pName, DB_NEVER_STALE);
  U_VIEW_bRegisterLayer(vDrawNothing, layer, USED_BY_NONE, 0, control, bOn, nullptr, nullptr, nullptr);
}
}  // namespace race

TEST(PosOnTheUnit, AViewStepWhileARefreshChoosesTheNextViewStands) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        // The transducer's switch at start removes and registers views:
        // over before the race.
        if (!SUPPORT_bSonarSwitched(kWaitMs)) return 2;
        race::vRegister(race::kNamedView, H_DBIDS_Id("XDEM"), TRUE, Demonstration);
        race::vRegister(race::kOffView, H_DBIDS_Id("XOFF"), FALSE, nullptr);
        auto bListed = [] {
          return T_VIEW_bIsLayerActive(race::kNamedView) == TRUE &&
                 T_VIEW_bIsLayerActive(race::kOffView) == TRUE;
        };
        if (!SUPPORT_bWaitUntil(bListed, kWaitMs)) return 3;
        // The script set up (its splash view registered: the first view in
        // the list) and held before its first VIEW step.
        if (!SUPPORT_bWaitUntil([] { return race::nHeldSteps.load() > 0; }, kWaitMs)) return 4;
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(STARTUP_SPLASH_VIEW_PRIORITY) == TRUE; },
                                kWaitMs))
          return 5;
        // The splash shown; every notice that restarts the demo timer taken:
        // from here on only a step starts it.
        H_DATABASE_bUpdateValueS32(DBID_CVEW, STARTUP_SPLASH_VIEW_PRIORITY, P_NORMAL);
        if (!SUPPORT_MENU_bBarrier(M_VIEW) || !SUPPORT_MENU_bBarrier(M_KEYB)) return 6;
        if (race::s32View() != STARTUP_SPLASH_VIEW_PRIORITY) return 7;
        const int nHeld = race::nHeldSteps.load();
        // The step is let go inside the choice; its write is waited for
        // when nothing holds it back, and the choice goes on after a bounded
        // wait otherwise.
        T_VIEW_vSetChoiceHook([] {
          if (race::nChoices.fetch_add(1) != 0) return;
          L_SEMA_Signal(SEMA_TIMER_POS);
          SUPPORT_bWaitUntil([] { return race::s32View() == race::kNamedView; }, 2000);
        });
        // The switched-off view named: the next refresh chooses the splash.
        H_DATABASE_bUpdateValueS32(DBID_CVEW, race::kOffView, P_NORMAL);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return race::nHeldSteps.load() > nHeld; }, kWaitMs),
                           "the VIEW step played");
        SUPPORT_vUnitCheck(SUPPORT_MENU_bBarrier(M_VIEW), "the refresh over");
        T_VIEW_vSetChoiceHook(nullptr);
        SUPPORT_vUnitCheck(race::nChoices.load() == 1, "one choice");
        SUPPORT_vUnitCheck(race::s32View() == race::kNamedView, "CVEW the script's view");
        SUPPORT_vUnitCheck(T_KEYBOARD_sPOSState().eError == NO_ERROR, "no script error");
        return SUPPORT_nUnitCheckFailures();
      },
      [] { race::vInstallHooks(); }, STATE_POINT_OF_SALE);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// Another language plays the default cycle; a key on the keypad takes the
// demo's layer away and pauses the cycle for three minutes.
TEST(PosOnTheUnit, OtherLanguagePlaysTheCycleAndAKeyPausesIt) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        auto bCycled = [] {
          std::lock_guard<std::mutex> lock(s_mutex);
          const std::vector<TICKS> cycle{5000, 25000, 15000, 15000};
          return std::search(s_timers.begin(), s_timers.end(), cycle.begin(), cycle.end()) != s_timers.end();
        };
        if (!SUPPORT_bWaitUntil(bCycled, kWaitMs)) return 2;
        if (!T_KEYBOARD_sPOSState().bUseDefaultPOS) return 3;
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(POS_MESSAGE_LAYER) == TRUE; }, kWaitMs))
          return 4;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen() || !pad.bTap(DKEY_MENU)) return 5;
        if (!SUPPORT_bWaitUntil([] { return T_KEYBOARD_sPOSState().bKeyPressDetected == TRUE; }, kWaitMs))
          return 6;
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(POS_MESSAGE_LAYER) == FALSE; }, kWaitMs))
          return 7;
        std::lock_guard<std::mutex> lock(s_mutex);
        return std::find(s_timers.begin(), s_timers.end(), TICKS(180000)) != s_timers.end() ? 0 : 8;
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SLNG, LANGUAGE_GERMAN}, {DBID_SENU, 1234}, {DBID_SQCD, TRUE}});
        s_bGo = true;
        s_vInstallHooks();
      },
      STATE_POINT_OF_SALE);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

}  // namespace test_pos_unit
