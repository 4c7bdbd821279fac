// The sonar menus and views on the whole unit over the simulated water, as a
// user meets them: the views and readout layers the transducer's switch
// leaves with the view task, the "Sonar" tab walked by keys, VIEW through
// the selectable views, the X-press menu of the full view and a palette
// chosen there; each screen taken as a person takes it (SIGHUP) and probed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/lang_texts.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_render.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr U32 kCustomMode = 2;  // the user mode that lists every level

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }
std::string text(LANGUAGE_TEXT p) { return p != nullptr ? p[nCurrentLanguage()] : ""; }

U32 u32(const char (&z)[5]) {
  U32 v = 0xFFFFFFFF;
  H_DATABASE_bFetchU32(H_DBIDS_Id(z), &v, nullptr, nullptr);
  return v;
}
S32 view() {
  S32 v = -1000;
  H_DATABASE_bFetchS32(DBID_CVEW, &v, nullptr, nullptr);
  return v;
}

// The screen as a person takes it: SIGHUP, then tmp/screen.png of the root
// once written, copied beside the build for a person to look at.
struct SHOT {
  PNGDUMP_IMAGE image;
  COLOR at(int x, int yUp) const { return image.au16Pixels[size_t(479 - yUp) * 800 + size_t(x)]; }
};
bool bShot(const std::string& sRoot, const std::string& sName, SHOT* pShot) {
  const std::string sPng = sRoot + "/tmp/screen.png";
  std::error_code ec;
  std::filesystem::remove(sPng, ec);
  if (kill(getpid(), SIGHUP) != 0) return false;
  if (!SUPPORT_bWaitUntil([&] { return access(sPng.c_str(), F_OK) == 0; }, kWaitMs)) return false;
  std::filesystem::copy_file(sPng, std::string(SH_BINARY_DIR "/sonar_menus_unit_") + sName + ".png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  return PNGDUMP_bRead(sPng.c_str(), &pShot->image) && pShot->image.nWidth == 800 &&
         pShot->image.nHeight == 480;
}

// The sonar picture stands on the screen up to its clip edge R: after 70
// more columns its 40 newest show the bottom's echo (20 m, rows 388-414
// from the top on the 80 ft range) below the water of row 300, and nothing
// of it stands left of x0.
bool bPicture(const std::string& sRoot, const std::string& sName, int x0) {
  const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
  if (!SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + 70; }, 60000)) return false;
  return SUPPORT_bWaitUntil(
      [&] {
        SHOT s;
        if (!bShot(sRoot, sName, &s)) return false;
        const int R = T_N_HISTORY_sCursorWindow().s32ClipRight;
        auto echo = [&](int x) {
          for (int r = 388; r <= 414; ++r) {
            if (s.at(x, 479 - r) != s.at(x, 479 - 300)) return true;
          }
          return false;
        };
        int nEcho = 0;
        for (int x = R - 39; x <= R; ++x) nEcho += echo(x);
        bool bLeftClear = true;
        for (int x = 10; x < x0 - 10; x += 5) {
          for (int r = 388; r <= 414; ++r) bLeftClear = bLeftClear && s.at(x, 479 - r) == s.at(x, 479 - 380);
        }
        return nEcho >= 32 && bLeftClear;
      },
      kWaitMs);
}

// The share of black among probes of the water below the fish (8 m, row
// 157 of the 80 ft range), above the 40 ft line and the X-press menu.
double blackWater(const SHOT& s) {
  const int R = T_N_HISTORY_sCursorWindow().s32ClipRight;
  int n = 0;
  int nBlack = 0;
  for (int r = 170; r <= 230; r += 6) {
    for (int x = 10; x < R - 10; x += 7) {
      ++n;
      nBlack += s.at(x, 479 - r) == 0x0000;
    }
  }
  return n > 0 ? double(nBlack) / n : 0.0;
}

// One sonar view with its readout layer as the view task must hold it.
struct VIEW {
  LAYER_ID view;
  DRAW_FUNCTION* pfnDraw;
  FOURCHARID display;  // the setting that shows it among the selectable views
  LAYER_ID readouts;
};
const VIEW kViews[] = {{SONAR_VIEW_PRIORITY, T_N_HISTORY_vDrawFullScreenSonar, H_DBIDS_Id("SVSO"), INFO_SONAR_VIEW_LAYER},
                       {SONAR_ZOOM_VIEW_PRIORITY, T_N_HISTORY_vDrawZoomSonar, H_DBIDS_Id("SVSZ"), INFO_SONAR_ZOOM_VIEW_LAYER},
                       {MEGA_DIGIT_VIEW_PRIORITY, T_N_HISTORY_vDrawMegaDigitsScreenSonar, H_DBIDS_Id("SVBD"),
                        INFO_MEGA_DIGIT_LAYER},
                       {SONAR_DUAL_BEAM_VIEW_PRIORITY, T_N_HISTORY_vDrawDualBeamView, H_DBIDS_Id("SVSS"),
                        INFO_DUAL_BEAM_VIEW_LAYER}};

bool bHeld(const VIEW& v) {
  T_VIEW_LAYER_INFO info{};
  T_VIEW_LAYER_INFO boxes{};
  return T_VIEW_bLayerInfo(v.view, &info) == TRUE && info.pDrawFunction == v.pfnDraw &&
         info.whereUsed == USED_BY_NONE && info.fcidDisplay == v.display && info.nPanes == 1 &&
         T_VIEW_bLayerInfo(v.readouts, &boxes) == TRUE &&
         boxes.pDrawFunction == T_INFO_vDrawInfoLayer_Instrumentation_SonarView && boxes.whereUsed == v.view;
}

// The rows of the "Sonar" tab as the walk saw them, by title.
const SUPPORT_MENU_ROW* row(const std::vector<SUPPORT_MENU_ROW>& rows, LANGUAGE_TEXT pTitle, int* pCount) {
  const SUPPORT_MENU_ROW* pFound = nullptr;
  *pCount = 0;
  for (const SUPPORT_MENU_ROW& r : rows) {
    if (r.item.pMenuTitle != pTitle) continue;
    ++*pCount;
    pFound = &r;
  }
  return pFound;
}

void CheckTheSonarTab(SUPPORT_Keypad& keypad) {
  std::vector<SUPPORT_MENU_ROW> rows;
  check(SUPPORT_MENU_bWalkTab(keypad, SONAR_TAB_PRIORITY, &rows), "the Sonar tab walked by keys");
  for (LANGUAGE_TEXT p : {Display_Frequency_2D, Sensitivity_83kHz, Max_Depth, Noise_Filter, RTS_Window,
                          Flickvane_2D}) {
    int n = 0;
    row(rows, p, &n);
    check(n == 1, "\"" + text(p) + "\" listed once, not " + std::to_string(n) + " times");
  }
  for (LANGUAGE_TEXT p : {Contrast, Open_Water, Gain}) {
    int n = 0;
    row(rows, p, &n);
    check(n == 0, "no \"" + text(p) + "\" in open water");
  }
  int n = 0;
  if (const SUPPORT_MENU_ROW* p = row(rows, Display_Frequency_2D, &n)) {
    const M_SELECTION_BOX_PARAMETERS& s = p->item.parameters.selector;
    const std::vector<U32> values(s.pSelectionValueArray, s.pSelectionValueArray + s.numberSelections);
    check(values == std::vector<U32>({0, 1, 5}), "83, 200 and 83/200 kHz to choose from");
  }
  if (const SUPPORT_MENU_ROW* p = row(rows, Sensitivity_83kHz, &n)) {
    const M_SLIDER_PARAMETERS& s = p->item.parameters.slider;
    check(s.minValue.s32Val == -10 && s.maxValue.s32Val == 10, "the 83 kHz sensitivity from -10 to 10");
  }
  if (const SUPPORT_MENU_ROW* p = row(rows, Max_Depth, &n)) {
    const M_SLIDER_PARAMETERS& s = p->item.parameters.slider;
    check(s.minValue.fVal == 1.0f && s.maxValue.fVal == 1500.0f,
          "the maximum depth from 1 to 1500 ft, not " + std::to_string(s.minValue.fVal) + "-" +
              std::to_string(s.maxValue.fVal));
  }
}

// Open water, transducer 1 detected: the four sonar views with their
// readout layers, the menus of the switch, "CSFL" 83; VIEW shows 22 and 32
// and passes over 33 ("SVSS" off); MENU in 21 opens its X-press menu, and
// a right step on "Sonar Colors" takes palette 10, whose water is black.
TEST(SonarMenusUnit, OpenWaterViewsMenusAndThePaletteByKeys) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
      [&] {
        check(SUPPORT_bSonarSwitched(kWaitMs) && S_TRANSDUCER_u8CurrentTransducer() == 1,
              "transducer 1 switched on");
        for (const VIEW& v : kViews) {
          check(SUPPORT_bWaitUntil([&] { return bHeld(v); }, kWaitMs),
                "view " + std::to_string(v.view) + " and its readouts " + std::to_string(v.readouts));
        }
        check(u32("CSFL") == 83, "\"CSFL\" 83");
        check(u32("SVSS") == FALSE, "the dual-beam view not selectable");

        H_DATABASE_bUpdateValueU32(DBID_CUSR, kCustomMode, P_NORMAL);
        check(SUPPORT_bWaitUntil([] { return view() == SONAR_VIEW_PRIORITY; }, kWaitMs), "view 21 at start");
        check(SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "the keypad");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        CheckTheSonarTab(keypad);

        check(bPicture(sRoot, "21", 0), "view 21: the picture with the bottom");
        check(SUPPORT_MENU_bTap(keypad, DKEY_VIEW, [] { return view() == MEGA_DIGIT_VIEW_PRIORITY; }),
              "VIEW: view 22");
        check(SUPPORT_bWaitUntil([] { return T_INFO_u32XOrigin() == 300; }, kWaitMs),
              "view 22: the readouts 300 wide");
        check(bPicture(sRoot, "22", 300), "view 22: the picture with the bottom right of the readouts");
        check(SUPPORT_MENU_bTap(keypad, DKEY_VIEW, [] { return view() == SONAR_ZOOM_VIEW_PRIORITY; }),
              "VIEW: view 32");
        const COLOR c35 = gCOLOR_pcolColorTable[35];
        const COLOR c131 = gCOLOR_pcolColorTable[131];
        check(SUPPORT_bWaitUntil(
                  [&] {
                    SHOT s;
                    return bShot(sRoot, "32", &s) && s.at(477, 250) == c35 && s.at(478, 250) == c131 &&
                           s.at(479, 250) == c35;
                  },
                  kWaitMs),
              "view 32: the zoom scale's divider at 477-479");
        check(SUPPORT_MENU_bTap(keypad, DKEY_VIEW, [] { return view() == SONAR_VIEW_PRIORITY; }),
              "VIEW: past 33 round to 21");

        SHOT before;
        check(bShot(sRoot, "palette_before", &before) && blackWater(before) < 0.1,
              "the factory palette's water is not black");

        // The X-press menu of the full view.
        check(SUPPORT_MENU_bTap(keypad, DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(EXPRESS_MENU); }),
              "MENU: the X-press menu");
        const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
        for (LANGUAGE_TEXT p : {Sensitivity, Contrast, Sonar_Colors, Chart_Speed, Lower_Range}) {
          int n = 0;
          for (S32 i = 0; i < m.nItems; ++i) n += m.aItems[i].pMenuTitle == p;
          check(n == 1, "the X-press menu lists \"" + text(p) + "\" once");
        }
        check(SUPPORT_MENU_bDownTo(keypad, Sonar_Colors), "down to \"Sonar Colors\"");
        check(SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_RIGHT, [] { return u32("SSPL") == 10; }),
              "a right step writes \"SSPL\" 10");
        check(SUPPORT_bWaitUntil(
                  [&] {
                    SHOT s;
                    return bShot(sRoot, "palette_10", &s) && blackWater(s) > 0.9;
                  },
                  kWaitMs),
              "the pane drawn again in palette 10: black water");
        check(SUPPORT_MENU_bCloseMenus(keypad), "the menus closed");
        return SUPPORT_nUnitCheckFailures();
      },
      "depth 20\ndrift 0\nfish 0\nfishdepth 8\n", {}, SUPPORT_MENU_vHoldClock);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace
