// The start-up of the whole unit as a user meets it: the state it chooses
// without keys, the start-up menu through the keypad, the first start's
// factory reset and quick set-up, a pending restore after an update, and
// the start-up screens as the frame buffer shows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "app/h_main.h"
#include "core/state.h"
#include "startup/t_startup.h"
#include "core/u_shutdown.h"
#include "core/version.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "kernel/l_utils.h"
#include "lang/language.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_rgba.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

namespace test_startup_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 10000;
constexpr U32 kSerial = 1234;

U32 u32Entry(FOURCHARID id, U32 u32Missing = 0xDEADBEEFu) {
  U32 u32 = u32Missing;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

bool bEntryIs(FOURCHARID id, U32 u32Value) { return u32Entry(id) == u32Value; }

// Seconds of the trace's second column on the line holding zText (its first
// occurrence from nFrom on); negative when there is none.
double dTraceTime(const std::string& sTrace, const char* zText, size_t nFrom = 0) {
  const size_t n = sTrace.find(zText, nFrom);
  if (n == std::string::npos) return -1;
  const size_t nLine = sTrace.rfind('\n', n);
  double dSince = 0, dTotal = -1;
  std::sscanf(sTrace.c_str() + (nLine == std::string::npos ? 0 : nLine + 1), "%lf %lf", &dSince, &dTotal);
  return dTotal;
}

// The screen shown, kept for people to look at when SH_KEEP_SCREENS names a
// directory.
bool bSnapshot(const std::string& sRoot, const char* zName, PNGRGBA_IMAGE* pImage) {
  const std::string sPng = sRoot + "/tmp/" + zName + ".png";
  if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str())) return false;
  if (const char* zKeep = std::getenv("SH_KEEP_SCREENS")) {
    std::error_code ec;
    std::filesystem::copy_file(sPng, std::string(zKeep) + "/" + zName + ".png",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return PNGRGBA_bRead(sPng.c_str(), pImage) && pImage->nWidth == 800 && pImage->nHeight == 480;
}

// The screen's pixel at (x, y), y upwards, as RGB 5-6-5.
COLOR colorAt(const PNGRGBA_IMAGE& image, int x, int y) {
  const uint8_t* p = &image.au8Rgba[(size_t(479 - y) * 800 + size_t(x)) * 4];
  return COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
}

// Every request the keyboard task had before has been handled (the
// start-up task's key registration among them): one that changes nothing,
// acknowledged. A key pressed earlier would find no owner and be lost.
bool bKeyboardBarrier() {
  auto* p = static_cast<MSG_UNREGISTER_FOR_KEYS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_FOR_KEYS)));
  p->header.Cmd = CMD_ID_UNREGISTER_FOR_KEYS;
  p->keys = 0;
  p->mailbox = M_DUMMY;
  const ERC erc =
      L_MBOX_SendWaitTicks(M_KEYB, &p->header.msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

// The start-up task is initialised and its keys are the keyboard's.
bool bStartupKeysReady() {
  return SUPPORT_bWaitUntil([] { return bStartupTaskInitialized.load() == TRUE; }, 30000) &&
         bKeyboardBarrier();
}

// --- the state chosen without keys -----------------------------------------------

struct StateCase {
  const char* zName;
  bool bSerial;          // "SENU" set in the store
  bool bFakeTransducer;  // the option word "fake_transducer"
  bool bDemoOff;         // "SDEN" FALSE in the store
  SYSTEM_STATE eState;
  const char* zStep19;  // what the detection traced
};

class StartupState : public testing::TestWithParam<StateCase> {};

TEST_P(StartupState, ChosenByTheDetectionAndReleasedEightSecondsAfterTheStart) {
  const StateCase c = GetParam();
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        if (!bEntryIs(DBID_CCST, c.eState)) return 2;
        // Burn-in and a transducer taken as there both show as detected.
        if (c.eState != STATE_POINT_OF_SALE && !bEntryIs(DBID_ITXD, 1)) return 3;
        // The burn-in banner stays; the point-of-sale warning goes at the
        // first tick.
        if (c.eState == STATE_BURN_IN && !T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER)) return 4;
        if (c.eState == STATE_NORMAL_RUN && T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER)) return 5;
        if (c.eState == STATE_POINT_OF_SALE &&
            !SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(TRANSDUCER_NOT_DETECTED_LAYER) == FALSE; },
                                kWaitMs))
          return 6;
        return 0;
      },
      [&] {
        if (c.bSerial || c.bDemoOff) {
          SUPPORT_vWriteStore({{DBID_SENU, c.bSerial ? kSerial : 0xFFFFFFFFu},
                               {DBID_SQCD, TRUE},
                               {DBID_SDEN, c.bDemoOff ? FALSE : TRUE}});
        }
        opt_fake_transducer = c.bFakeTransducer ? TRUE : FALSE;
      },
      STATE_STARTUP);
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  const double dStart = dTraceTime(r.sOutput, "T_STARTUP_vMain: start\r");
  const double dRelease = dTraceTime(r.sOutput, "release time reached");
  ASSERT_GE(dStart, 0) << r.sOutput;
  ASSERT_GE(dRelease, 0) << r.sOutput;
  EXPECT_GE(dRelease - dStart, 7.99);
  EXPECT_LT(dRelease - dStart, 8.0 + 5.0);  // the timer, not some later event
  EXPECT_NE(r.sOutput.find("system state " + std::to_string(c.eState)), std::string::npos);
  EXPECT_NE(r.sOutput.find(c.zStep19), std::string::npos) << r.sOutput;
}

INSTANTIATE_TEST_SUITE_P(Detection, StartupState,
                         testing::Values(
                             // The stand-in's thermistor answers the detection at once, but a
                             // unit fresh from production burns in whatever was found.
                             StateCase{"FreshStoreBurnsIn", false, false, false, STATE_BURN_IN,
                                       "step 19: transducer connected, state 2"},
                             StateCase{"SerialNumberRunsOnTheThermistor", true, false, false,
                                       STATE_NORMAL_RUN, "step 19: transducer connected, state 3"},
                             StateCase{"NoTransducerShowsTheDemonstration", true, true, false,
                                       STATE_POINT_OF_SALE, "step 19: transducer not connected, state 6"},
                             StateCase{"DemonstrationOffRunsNormally", true, true, true, STATE_NORMAL_RUN,
                                       "step 19: transducer connected, state 3"}),
                         [](const testing::TestParamInfo<StateCase>& info) {
                           return std::string(info.param.zName);
                         });

// --- the start-up menu through the keypad --------------------------------------------

void FillAccessories(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

// Taps a key once the start-up task has handled everything before it.
bool bTapWhen(SUPPORT_Keypad& pad, DKEY key, const std::function<bool()>& bAfter) {
  return pad.bTap(key) && SUPPORT_bWaitUntil(bAfter, kWaitMs);
}

TEST(StartupMenu, DownDownRightStartsTheSystemStatusViews) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  std::atomic<int> nKeys{-1};
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        // The key thread notes its last step after the release it caused.
        if (!SUPPORT_bWaitUntil([&] { return nKeys.load() == 0; }, kWaitMs)) return 10 + nKeys.load();
        if (!bEntryIs(DBID_CCST, STATE_DIAGNOSTIC)) return 2;
        if (!SUPPORT_bWaitUntil([] { return bEntryIs(DBID_CVEW, DIAGNOSTIC_SELF_TEST); }, kWaitMs)) return 3;
        if (!bEntryIs(DBID_SVST, TRUE)) return 4;
        PNGRGBA_IMAGE image;
        SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(STARTUP_SPLASH_VIEW_PRIORITY) == FALSE; },
                           kWaitMs);
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        // The panel's body inside, the background right of its frame.
        if (!SUPPORT_bWaitUntil(
                [&] {
                  return bSnapshot(sRoot, "system_status", &image) &&
                         colorAt(image, 400, 240) == gCOLOR_pcolColorTable[237] &&
                         colorAt(image, 799, 240) == gCOLOR_pcolColorTable[238];
                },
                kWaitMs)) {
          return 5;
        }
        // VIEW and EXIT step between the diagnostic views; the accessory
        // inventory's view stands in for its task's.
        U_VIEW_bRegisterLayer(FillAccessories, DIAGNOSTIC_ACCESSORY_CATALOG, USED_BY_NONE, 0, 0, TRUE,
                              nullptr, nullptr, nullptr);
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(DIAGNOSTIC_ACCESSORY_CATALOG) == TRUE; },
                                kWaitMs))
          return 9;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen()) return 6;
        if (!bTapWhen(pad, DKEY_VIEW, [] { return bEntryIs(DBID_CVEW, DIAGNOSTIC_ACCESSORY_CATALOG); }))
          return 7;
        if (!bTapWhen(pad, DKEY_EXIT, [] { return bEntryIs(DBID_CVEW, DIAGNOSTIC_SELF_TEST); })) return 8;
        return 0;
      },
      [&] {
        SUPPORT_vWriteStore({{DBID_SENU, kSerial}, {DBID_SQCD, TRUE}});
        SUPPORT_unitThread([&nKeys, sRoot] {
          nKeys = 1;
          if (!bStartupKeysReady()) return;
          SUPPORT_Keypad pad(sRoot);
          if (!pad.bOpen()) return;
          nKeys = 2;
          if (!bTapWhen(pad, DKEY_MENU, [] { return T_STARTUP_bMenuOpen() == TRUE; })) return;
          nKeys = 3;
          if (T_STARTUP_s32MenuLine() != 0) return;  // the transducer was found
          PNGRGBA_IMAGE image;
          SUPPORT_bWaitUntil([&] { return bSnapshot(sRoot, "startup_menu", &image); }, kWaitMs);
          nKeys = 4;
          if (!bTapWhen(pad, DKEY_CURSOR_DOWN, [] { return T_STARTUP_s32MenuLine() == 1; })) return;
          nKeys = 5;
          if (!bTapWhen(pad, DKEY_CURSOR_DOWN, [] { return T_STARTUP_s32MenuLine() == 2; })) return;
          nKeys = 6;
          // A third down is refused: the line stays.
          if (!pad.bTap(DKEY_CURSOR_DOWN)) return;
          nKeys = 7;
          if (!bTapWhen(pad, DKEY_CURSOR_RIGHT, [] { return T_STARTUP_bSystemStarted() == TRUE; })) return;
          nKeys = 0;
        }).detach();
      },
      STATE_STARTUP);
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
  EXPECT_NE(r.sOutput.find("system state 7 (start-up menu)"), std::string::npos) << r.sOutput;
}

TEST(StartupMenu, OpensOnSimulatorWithoutTransducerAndStartsItWhenLeftAlone) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  std::atomic<bool> bLineOne{false};
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [&]() -> int { return bLineOne.load() && bEntryIs(DBID_CCST, STATE_SIMULATION) ? 0 : 2; },
      [&] {
        SUPPORT_vWriteStore({{DBID_SENU, kSerial}, {DBID_SQCD, TRUE}});
        opt_fake_transducer = TRUE;
        SUPPORT_unitThread([&bLineOne, sRoot] {
          if (!bStartupKeysReady()) return;
          SUPPORT_Keypad pad(sRoot);
          if (!pad.bOpen()) return;
          if (!bTapWhen(pad, DKEY_MENU, [] { return T_STARTUP_bMenuOpen() == TRUE; })) return;
          bLineOne = T_STARTUP_s32MenuLine() == 1;
          PNGRGBA_IMAGE image;
          SUPPORT_bWaitUntil([&] { return bSnapshot(sRoot, "startup_menu_no_transducer", &image); }, kWaitMs);
          log_me("menu left alone");
        }).detach();
      },
      STATE_STARTUP);
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
  // Five idle seconds after the last key start the line shown.
  const double dOpen = dTraceTime(r.sOutput, "start-up menu open on line 1");
  const double dIdle = dTraceTime(r.sOutput, "start-up menu idle");
  ASSERT_GE(dOpen, 0) << r.sOutput;
  ASSERT_GE(dIdle, 0) << r.sOutput;
  EXPECT_GE(dIdle - dOpen, 4.99);
  EXPECT_NE(r.sOutput.find("system state 4 (start-up menu)"), std::string::npos) << r.sOutput;
}

TEST(StartupMenu, ExitEarlyOutsideNormalRunWaitsForTheSixthSecond) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [] { return bEntryIs(DBID_CCST, STATE_POINT_OF_SALE) ? 0 : 2; },
      [&] {
        SUPPORT_vWriteStore({{DBID_SENU, kSerial}, {DBID_SQCD, TRUE}});
        opt_fake_transducer = TRUE;
        SUPPORT_unitThread([sRoot] {
          if (!bStartupKeysReady()) return;
          SUPPORT_Keypad pad(sRoot);
          if (pad.bOpen()) pad.bTap(DKEY_EXIT);
        }).detach();
      },
      STATE_STARTUP);
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;
  const size_t nExit = r.sOutput.find("EXIT: ");
  const double dRelease = dTraceTime(r.sOutput, "system state 6");
  ASSERT_GE(dRelease, 0) << r.sOutput;
  EXPECT_EQ(r.sOutput.find("release time reached"), std::string::npos) << r.sOutput;
  if (nExit == std::string::npos) {
    // A slow machine handled EXIT after the sixth second: no wait is due.
    EXPECT_GE(dRelease, 6.0) << r.sOutput;
    return;
  }
  unsigned uWait = 0, uClock = 0;
  ASSERT_EQ(std::sscanf(r.sOutput.c_str() + nExit, "EXIT: %u ms to wait at %u ms", &uWait, &uClock), 2)
      << r.sOutput;
  const double dExit = dTraceTime(r.sOutput, "EXIT: ");
  EXPECT_GT(uWait, 0u);
  // Until the kernel's clock reads 6 s, never more than 3 s. The kernel's
  // clock starts after the log's, so the wait is checked against the
  // reading the unit logged, not the log's time stamp.
  EXPECT_LT(uClock, T_STARTUP_EXIT_CLOCK_MS);
  EXPECT_EQ(uWait, std::min(T_STARTUP_EXIT_CLOCK_MS - uClock, T_STARTUP_EXIT_WAIT_MAX_MS));
  EXPECT_GE(dRelease - dExit, uWait / 1000.0 - 0.01);
}

// --- factory defaults and the quick set-up ----------------------------------------------

TEST(StartupFirstStart, RestoresDefaultsOffersTheQuickSetupOnceAndNotAgain) {
  SUPPORT_ScratchRoot root;  // both starts on the one root
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT first = SUPPORT_runUnit(
      sRoot,
      [&] {
        // The quick set-up follows a second after the release.
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(QUICK_CONFIGURE_LAYER) == TRUE; }, kWaitMs))
          return 2;
        if (!bEntryIs(DBID_SRDF, TRUE)) return 3;
        if (!SUPPORT_bWaitUntil([] { return bEntryIs(DBID_SSRD, FALSE); }, kWaitMs)) return 4;
        // EXIT on the keypad closes it.
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen() || !pad.bTap(DKEY_EXIT)) return 8;
        if (!SUPPORT_bWaitUntil([] { return bEntryIs(DBID_SQCD, TRUE); }, kWaitMs)) return 5;
        if (!bEntryIs(DBID_SRDF, FALSE)) return 9;
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(QUICK_CONFIGURE_LAYER) == FALSE; },
                                kWaitMs))
          return 6;
        // A second removal does nothing.
        H_DATABASE_bUpdateValueU32(DBID_SRDF, TRUE, P_NORMAL);
        T_STARTUP_vRemoveQuickConfigMenu();
        if (!bEntryIs(DBID_SRDF, TRUE)) return 7;
        H_DATABASE_bUpdateValueU32(DBID_SRDF, FALSE, P_NORMAL);
        // Every task but the display goes down, the NVRAM task last with the
        // store; the display task's own power-down is not this test's.
        FOURCHARID aNoKill[] = {DBID_TDSP, 0};
        U_SHUTDOWN_vShutdown(aNoKill);
        return 0;
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, kSerial}});
      },
      STATE_SIMULATION);
  ASSERT_TRUE(first.bExited);
  ASSERT_EQ(first.nStatus, 0) << first.sOutput;
  EXPECT_NE(first.sOutput.find("step 18: first start, factory defaults restored"), std::string::npos);
  EXPECT_NE(first.sOutput.find("step 7: pending factory defaults restored"), std::string::npos);
  EXPECT_NE(first.sOutput.find("step 6: quick set-up opened"), std::string::npos);

  const SUPPORT_CHILD_RESULT second = SUPPORT_runUnit(
      sRoot, [] { return bEntryIs(DBID_SQCD, TRUE) ? 0 : 2; }, {}, STATE_SIMULATION);
  ASSERT_TRUE(second.bExited);
  EXPECT_EQ(second.nStatus, 0) << second.sOutput;
  EXPECT_NE(second.sOutput.find("step 18: no reset"), std::string::npos);
  EXPECT_EQ(second.sOutput.find("quick set-up opened"), std::string::npos);
}

TEST(StartupFirstStart, AnUpdateRestoresThePendingDefaultsAndRecordsTheVersion) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [] {
        if (!SUPPORT_bWaitUntil([] { return bEntryIs(DBID_SSRD, FALSE); }, kWaitMs)) return 2;
        if (!bEntryIs(DBID_SFVR, VERSION_FIRMWARE)) return 3;
        if (!VERSION_bIsVersionChanged()) return 4;
        // Another model resets the language.
        H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_SPANISH, P_NORMAL);
        H_DATABASE_bUpdateValueU32(DBID_SMDL, 591, P_NORMAL);
        return SUPPORT_bWaitUntil([] { return bEntryIs(DBID_SLNG, LANGUAGE_ENGLISH); }, kWaitMs) ? 0 : 5;
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, kSerial}, {DBID_SQCD, TRUE}, {DBID_SSRD, TRUE}, {DBID_SFVR, 1999}});
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
  EXPECT_NE(r.sOutput.find("step 11: model 592, version changed"), std::string::npos) << r.sOutput;
  EXPECT_NE(r.sOutput.find("step 7: pending factory defaults restored"), std::string::npos) << r.sOutput;
}

// --- the screens as shown ------------------------------------------------------------------

TEST(StartupScreens, SplashAndBurnInBannerOnTheFrameBuffer) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  std::atomic<int> nSplash{-1};
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        if (nSplash.load() != 0) return 10 + nSplash.load();
        if (!bEntryIs(DBID_CCST, STATE_BURN_IN)) return 2;
        // The banner stays over every view after the release.
        PNGRGBA_IMAGE image;
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return SUPPORT_bWaitUntil([&] { return bSnapshot(sRoot, "burn_in", &image); }, kWaitMs) ? 0 : 3;
      },
      [&] {
        SUPPORT_unitThread([&nSplash, sRoot] {
          nSplash = 1;
          if (!SUPPORT_bWaitUntil([] { return bStartupTaskInitialized.load() == TRUE; }, 30000)) return;
          PNGRGBA_IMAGE image;
          nSplash = 2;
          // The splash shows the picture: the night sky at the top left.
          if (!SUPPORT_bWaitUntil(
                  [&] {
                    return bSnapshot(sRoot, "splash", &image) && colorAt(image, 5, 470) == COLOR(0x0063);
                  },
                  kWaitMs))
            return;
          nSplash = 0;
        }).detach();
      },
      STATE_STARTUP);
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput.substr(r.sOutput.size() > 6000 ? r.sOutput.size() - 6000 : 0);
}

// In the system-status state VIEW is pressed while a refresh that found the
// shown view switched off is choosing the next one (the test's own view, the
// lowest): the press is written after that choice, so "Accessory Test" is
// the view shown, not the refresh's choice.
constexpr LAYER_ID kOwnView = SONAR_VIEW_PRIORITY;
std::atomic<int> g_nChoices{0};
SUPPORT_Keypad* g_pPad = nullptr;

void FillOwnView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x07E0, &anchor, 800, 480);
}

TEST(SystemStatusKeys, APressWhileTheRefreshChoosesTheNextViewStands) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        U_VIEW_bRegisterLayer(FillOwnView, kOwnView, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(kOwnView) == TRUE; }, kWaitMs)) return 2;
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(DIAGNOSTIC_ACCESSORY_CATALOG) == TRUE; },
                                kWaitMs))
          return 3;
        if (!SUPPORT_bWaitUntil([] { return U_VIEW_eCurrentView() == DIAGNOSTIC_SELF_TEST; }, kWaitMs))
          return 4;
        if (!bKeyboardBarrier()) return 5;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen()) return 6;
        g_pPad = &pad;
        T_VIEW_vSetChoiceHook([] {
          if (g_nChoices.fetch_add(1) != 0) return;
          g_pPad->bTap(DKEY_VIEW);
          // The press is written at once unless the choice holds it back.
          SUPPORT_bWaitUntil([] { return bEntryIs(DBID_CVEW, DIAGNOSTIC_ACCESSORY_CATALOG); }, 2000);
        });
        // "System Status" switched off: the next refresh chooses the lowest
        // shown view, the test's.
        H_DATABASE_bUpdateValueU32(DBID_SVST, FALSE, P_NORMAL);
        if (!SUPPORT_bWaitUntil([] { return g_nChoices.load() > 0; }, kWaitMs)) return 7;
        // The refresh that chose has written its choice.
        if (!SUPPORT_MENU_bBarrier(M_VIEW)) return 9;
        // The press, held back until then, follows it.
        const bool bShown =
            SUPPORT_bWaitUntil([] { return bEntryIs(DBID_CVEW, DIAGNOSTIC_ACCESSORY_CATALOG); }, kWaitMs);
        T_VIEW_vSetChoiceHook(nullptr);
        g_pPad = nullptr;
        if (!bShown) {
          std::printf("\"CVEW\" %u\n", unsigned(u32Entry(DBID_CVEW)));
          return 8;
        }
        return 0;
      },
      [] {
        // No sonar views: the test's view is the lowest.
        task_disabled[HISTORYTASK - 1] = TRUE;
        task_disabled[PINGTASK - 1] = TRUE;
      },
      STATE_DIAGNOSTIC);
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput.substr(r.sOutput.size() > 6000 ? r.sOutput.size() - 6000 : 0);
}

}  // namespace

}  // namespace test_startup_unit
