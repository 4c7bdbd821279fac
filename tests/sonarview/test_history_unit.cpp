// The sonar history task on the whole unit: the detected transducer brings
// the Sonar tab and its menu rows (and the sonar switch takes them away and
// back), a change of fishing mode ends the unit with status 25 and the next
// start holds the new mode's defaults (in the point-of-sale state they apply
// at once), and "Restore Defaults" chosen by keys on an open-water unit in
// ice mode asks to change the mode, whose answer yes restarts the unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/model.h"
#include "core/state.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/lang_texts.h"
#include "platform/hs_framebuffer.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "transducer_rows.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"
#include "support/paths.h"

namespace test_history_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr COLOR kViewColour = SUPPORT_MENU_PLAIN_VIEW_COLOUR;  // the test's plain view

void Sonar(const SUPPORT_ScratchRoot& root) {
  std::ofstream(root.file("/dev/sonar0"), std::ios::trunc) << "depth 20\ndrift 0\nfish 0\nfishdepth 8\n";
}

U32 FetchU32(const char (&z)[5]) {
  U32 u32 = 0xDEAD;
  H_DATABASE_bFetchU32(H_DBIDS_Id(z), &u32, nullptr, nullptr);
  return u32;
}

// --- the menu task ---------------------------------------------------------------------

const T_MENU_SNAPSHOT& Menu() { return SUPPORT_MENU_Menu(); }
bool MenuIs(U32 u32Kind) { return SUPPORT_MENU_bMenuIs(u32Kind); }
bool Tap(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bDone) {
  return SUPPORT_MENU_bTap(keypad, key, bDone);
}

// The main menu opened by keys, its tab row walked leftwards once round:
// whether the Sonar tab came up; -1 when the keys did not work.
int SonarTabShown(SUPPORT_Keypad& keypad) {
  std::vector<S32> tabs;
  if (!SUPPORT_MENU_bTabRow(keypad, &tabs)) return -1;
  return std::find(tabs.begin(), tabs.end(), S32(SONAR_TAB_PRIORITY)) != tabs.end() ? 1 : 0;
}

// --- the transducer's calls -------------------------------------------------------------

// The calls recorded from now on, once n of them have come.
std::vector<SONAR_MENU_CALL> g_calls;
bool CallsCame(size_t n) {
  return SUPPORT_bWaitUntil(
      [n] {
        for (SONAR_MENU_CALL& c : S_SONARMENUS_TakeCalls()) g_calls.push_back(c);
        return g_calls.size() >= n;
      },
      kWaitMs);
}

// Each pass over the table: the rows of every transducer, then transducer
// 1's own (the dual-beam view and its 83 kHz rows), each with the same
// argument, in table order.
std::vector<std::string> PassRows() {
  std::vector<std::string> v = SONAR_TEST_kEveryTransducerRows;
  v.insert(v.end(),
           {"vViewDualBeamScreen", "vMenuBeam83kHzSelect", "vMenu83kHzSensitivity", "vSetLFBeam83kHz",
            "vMenuLowerRange1500ft", "vMenuUpperRange1500ft", "vMenuNoiseFilter"});
  return v;
}
std::vector<SONAR_MENU_CALL> Arrival(U32 u32Transducer) {
  std::vector<SONAR_MENU_CALL> v = {{"vMenuKWFrequency", u32Transducer}, {"vMenuFVFrequency", u32Transducer}};
  for (U32 b : {0u, 1u}) {
    for (const std::string& s : PassRows()) v.push_back({s, b});
  }
  return v;
}

TEST(HistoryUnit, TheDetectedTransducerBringsTheSonarTabAndTheSonarSwitchTakesItAway) {
  SUPPORT_ScratchRoot root;
  Sonar(root);
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        // Detection's "ITXD" 1: the first switch, from no transducer, sets
        // up the imaging menus, then passes over the table twice.
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return S_TRANSDUCER_u8CurrentTransducer() == 1; }, kWaitMs),
            "transducer 1 in use");
        SUPPORT_vUnitCheck(FetchU32("ITXD") == 1, "ITXD 1");
        const std::vector<SONAR_MENU_CALL> arrival = Arrival(1);
        SUPPORT_vUnitCheck(CallsCame(arrival.size()) && g_calls == arrival,
                           "the imaging menus, then rows 1-26 and 30-36 FALSE, then TRUE");
        g_calls.clear();
        SUPPORT_vUnitCheck(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(),
                           "the unit ready for keys");
        SUPPORT_Keypad keypad(sRoot);
        SUPPORT_vUnitCheck(keypad.bOpen(), "keypad open");
        SUPPORT_vUnitCheck(SonarTabShown(keypad) == 1, "the Sonar tab in the main menu");

        // The sonar switched off: no transducer, no tab, the rows removed.
        H_DATABASE_bUpdateValueU32(DBID_SSEN, FALSE, P_NORMAL);
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return S_TRANSDUCER_u8CurrentTransducer() == 0; }, kWaitMs),
            "no transducer with the sonar off");
        SUPPORT_vUnitCheck(SUPPORT_MENU_bSettled() && SonarTabShown(keypad) == 0,
                           "no Sonar tab with the sonar off");
        // On again: the selected transducer and its tab come back.
        H_DATABASE_bUpdateValueU32(DBID_SSEN, TRUE, P_NORMAL);
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return S_TRANSDUCER_u8CurrentTransducer() == 1; }, kWaitMs),
            "transducer 1 again");
        SUPPORT_vUnitCheck(SUPPORT_MENU_bSettled() && SonarTabShown(keypad) == 1, "the Sonar tab back");
        return SUPPORT_nUnitCheckFailures();
      },
      SUPPORT_MENU_vHoldClock, STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// --- the fishing mode -------------------------------------------------------------------

bool HistorySetUp() {
  return SUPPORT_bWaitUntil([] { return gbSonarWindowsSetup.load() == TRUE; }, kWaitMs);
}

// The ice defaults the history task takes, and the back light's at a start
// (the point-of-sale state keeps the back light full).
int IceDefaultsMissing(bool bBackLight) {
  struct Want {
    FOURCHARID id;
    const char* zId;
    U32 u32;
  };
  const Want wants[] = {{H_DBIDS_Id("SSPL"), "SSPL", 10},
                        {H_DBIDS_Id("SSSV"), "SSSV", 1},
                        {H_DBIDS_Id("SCFT"), "SCFT", 13},
                        {H_DBIDS_Id("SBAK"), "SBAK", 7}};
  int nMissing = 0;
  for (const Want& w : wants) {
    if (!bBackLight && w.id == H_DBIDS_Id("SBAK")) continue;
    const bool bOk = SUPPORT_bWaitUntil(
        [&] {
          U32 u32 = 0xDEAD;
          H_DATABASE_bFetchU32(w.id, &u32, nullptr, nullptr);
          return u32 == w.u32;
        },
        kWaitMs);
    if (!bOk) std::printf("%s is not %u\n", w.zId, static_cast<unsigned>(w.u32));
    nMissing += bOk ? 0 : 1;
  }
  return nMissing;
}

TEST(HistoryUnit, IceFishingRestartsTheUnitWhichStartsWithTheIceDefaults) {
  SUPPORT_ScratchRoot root;
  Sonar(root);
  const SUPPORT_CHILD_RESULT first = SUPPORT_runUnit(
      root.path(),
      [] {
        if (MODEL_bIceModel() != FALSE) return 80;
        if (!HistorySetUp()) return 81;
        H_DATABASE_bUpdateValueBoolean(DBID_SICE, TRUE, P_NORMAL);
        // The ping task ends the unit; this body never sees the end.
        SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
        return 82;
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(first.bExited);
  ASSERT_EQ(first.nStatus, 25) << SUPPORT_sOutputTail(first);

  const SUPPORT_CHILD_RESULT second = SUPPORT_runUnit(
      root.path(),
      [] {
        if (!HistorySetUp()) return 81;
        BOOLEAN bIce = FALSE;
        H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
        if (bIce != TRUE) return 83;
        return IceDefaultsMissing(true);
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(second.bExited);
  EXPECT_EQ(second.nStatus, 0) << SUPPORT_sOutputTail(second);
}

TEST(HistoryUnit, InThePointOfSaleStateIceFishingAppliesWithoutARestart) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [] {
        if (!HistorySetUp()) return 81;
        H_DATABASE_bUpdateValueBoolean(DBID_SICE, TRUE, P_NORMAL);
        const int nMissing = IceDefaultsMissing(false);
        if (FetchU32("CSIC") != FALSE) return 84;
        return nMissing;
      },
      {}, STATE_POINT_OF_SALE);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// --- Restore Defaults -------------------------------------------------------------------

// The box asking for the fishing mode's change is the one shown.
bool FishingModeBoxShown() {
  T_MESSAGEBOX_BOX_VIEW v{};
  return T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v) &&
         std::string(v.acStatement) == Fishing_Mode_Changed[nCurrentLanguage()] &&
         T_VIEW_bIsLayerActive(MESSAGEBOX_LAYER) == TRUE && T_MESSAGEBOX_bKeysRegistered() == TRUE;
}

// The screen shows a box in its middle over the plain view, whose edges
// stay plain: the picture is written for a person to look at.
int BoxOnScreen(const std::string& sRoot) {
  const std::string sPng = sRoot + "/tmp/fishing_mode.png";
  PNGDUMP_IMAGE image;
  bool bShot = false;
  // The box is drawn at the next refresh after it was queued.
  SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) || !PNGDUMP_bRead(sPng.c_str(), &image)) return false;
        int nCentre = 0;
        for (int y = 200; y < 280; ++y) {
          for (int x = 250; x < 550; ++x)
            nCentre += image.au16Pixels[size_t(y) * 800 + size_t(x)] != kViewColour;
        }
        bShot = nCentre > 300 * 80 / 2;
        return bShot;
      },
      kWaitMs);
  PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/history_unit_fishing_mode.png").c_str(), image.nWidth,
                 image.nHeight, image.au16Pixels.data(), size_t(image.nWidth), false);
  if (!bShot) return 1;
  int nEdges = 0;
  for (int x = 0; x < 800; x += 4) {
    nEdges += image.au16Pixels[size_t(x)] != kViewColour;
    nEdges += image.au16Pixels[size_t(479) * 800 + size_t(x)] != kViewColour;
  }
  return nEdges == 0 ? 0 : 2;
}

TEST(HistoryUnit, RestoreDefaultsInIceModeOnAnOpenWaterUnitAsksToChangeTheModeAndRestarts) {
  SUPPORT_ScratchRoot root;
  Sonar(root);
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        if (MODEL_bIceModel() != FALSE) return 80;
        BOOLEAN bIce = FALSE;
        H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
        if (bIce != TRUE || !HistorySetUp()) return 81;
        if (!SUPPORT_MENU_bShowPlainView() || !SUPPORT_MENU_bKeysReady()) return 82;
        SUPPORT_Keypad keypad(sRoot);
        if (!keypad.bOpen()) return 83;
        if (!SUPPORT_MENU_bOpenMainMenu(keypad)) return 84;
        if (!SUPPORT_MENU_bDownTo(keypad, Restore_Defaults)) return 85;
        if (!Tap(keypad, DKEY_CURSOR_RIGHT, [] { return Menu().bConfirmShown == TRUE; })) return 86;
        // Yes: every task returns to its defaults; the history asks.
        SUPPORT_MENU_vAdvanceClock(501);
        if (!keypad.bTap(DKEY_CURSOR_RIGHT)) return 87;
        if (!SUPPORT_bWaitUntil(FishingModeBoxShown, kWaitMs)) return 88;
        if (!SUPPORT_bWaitUntil([] { return MenuIs(NO_MENU); }, kWaitMs)) return 89;
        if (const int n = BoxOnScreen(sRoot); n != 0) return 90 + n;
        // Yes again: open water, and the unit restarts.
        if (!keypad.bTap(DKEY_CURSOR_RIGHT)) return 93;
        SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
        return 94;
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SICE, TRUE}});
        SUPPORT_MENU_vHoldClock();
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 25) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_history_unit
