// The sonar menus and views on the whole unit over the simulated water, as a
// user meets them: the views and readout layers the transducer's switch
// leaves with the view task, the "Sonar" tab walked by keys, VIEW through
// the selectable views, the X-press menu of the full view and a palette
// chosen there; fishing through ice, the flasher's views and items, its
// ring, labels and readouts, the held cursor and the zoom by keys, and its
// split layout; each screen taken as a person takes it (SIGHUP) and probed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/lang_texts.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_flasher.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/own_view.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/screen_bitmap.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"
#include "support/paths.h"

namespace test_sonar_menus_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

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
  std::filesystem::copy_file(sPng, std::string(SUPPORT_zBinaryDir()) + "/sonar_menus_unit_" + sName + ".png",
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
  if (!SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32From + 70; }, 60000))
    return false;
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
const VIEW kViews[] = {
    {SONAR_VIEW_PRIORITY, T_N_HISTORY_vDrawFullScreenSonar, H_DBIDS_Id("SVSO"), INFO_SONAR_VIEW_LAYER},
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
  for (LANGUAGE_TEXT p :
       {Display_Frequency_2D, Sensitivity_83kHz, Max_Depth, Noise_Filter, RTS_Window, Flickvane_2D}) {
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
    check(s.minValue.fVal == 1.0f && s.maxValue.fVal == 1500.0f, "the maximum depth from 1 to 1500 ft, not " +
                                                                     std::to_string(s.minValue.fVal) + "-" +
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

// --- fishing through ice ------------------------------------------------------------------

using t_n_history::s_bFlasherZoomOn;
using t_n_history::s_u16FlasherCursorPos;
using t_n_history::s_u8FlasherZoomPos;

const COLOR kWhite = gCOLOR_pcolColorTable[35];
const COLOR kAmber = gCOLOR_pcolColorTable[241];
constexpr COLOR kCursorArc = 0xA8EF;
constexpr COLOR kZoomText = 0xFFE0;

// The pixels of colour c in the box, and their left and right extents.
struct INK {
  int n = 0;
  int left = 800;
  int right = -1;
  double centre() const { return (left + right) / 2.0; }
};
INK ink(const SHOT& s, int x0, int x1, int y0, int y1, COLOR c) {
  INK k;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (s.at(x, y) != c) continue;
      ++k.n;
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
    }
  }
  return k;
}

// The icon's own pixels stand in the shot at its lower-left corner (x, y):
// drawn on two backgrounds, the pixels that come out the same are the
// icon's.
bool bIconAt(const SHOT& s, const ICON* pIcon, int x, int y) {
  SUPPORT_SCREEN a(0x0000), b(0xFFFF);
  const POINT anchor{x, y};
  G_ICON_vPut(&a.bmp, pIcon, &anchor);
  G_ICON_vPut(&b.bmp, pIcon, &anchor);
  int nOwn = 0;
  for (int py = y; py < y + int(G_ICON_u32GetHeight(pIcon)) && py < 480; ++py) {
    for (int px = x; px < x + int(G_ICON_u32GetWidth(pIcon)) && px < 800; ++px) {
      if (a.At(px, py) != b.At(px, py)) continue;
      ++nOwn;
      if (s.at(px, py) != a.At(px, py)) return false;
    }
  }
  return nOwn > 20;
}

// The ring position p's pixel at radius r round (cx, cy): position 0 straight
// above the centre, clockwise.
COLOR ringAt(const SHOT& s, int cx, int cy, int p, double r) {
  const double a = (p + 0.5) * 2.0 * M_PI / 1024.0;
  return s.at(cx + int(std::lround(r * std::sin(a))), cy + int(std::lround(r * std::cos(a))));
}

// Which of the named probes fail on the shot.
using PROBES = std::vector<std::pair<std::string, std::function<bool(const SHOT&)>>>;
std::vector<std::string> failing(const SHOT& s, const PROBES& probes) {
  std::vector<std::string> v;
  for (const auto& [sName, bOk] : probes) {
    if (!bOk(s)) v.push_back(sName);
  }
  return v;
}
// Shots are taken until every probe holds (the view draws on meanwhile); a
// probe that never holds is reported from the last shot.
void checkShots(const std::string& sRoot, const std::string& sName, const PROBES& probes) {
  std::vector<std::string> last{"no shot"};
  SUPPORT_bWaitUntil(
      [&] {
        SHOT s;
        if (!bShot(sRoot, sName, &s)) return false;
        last = failing(s, probes);
        return last.empty();
      },
      kWaitMs);
  for (const std::string& sFailed : last) check(false, sName + ": " + sFailed);
}

bool bShowView(LAYER_ID layer) {
  H_DATABASE_bUpdateValueS32(DBID_CVEW, layer, P_NORMAL);
  return SUPPORT_bWaitUntil([=] { return U_VIEW_eCurrentView() == layer; }, kWaitMs);
}

// The ring's top (position 0 at every radius of the ring band) in one
// colour, and the split layout's "BATTERY" right-aligned at x 483.
PROBES splitProbes() {
  return {{"the ring's top in one colour",
           [](const SHOT& s) {
             for (int y = 422; y <= 474; ++y)
               if (s.at(247, y) != s.at(247, 422)) return false;
             return true;
           }},
          {"BATTERY right-aligned at x 483", [](const SHOT& s) {
             const INK k = ink(s, 380, 490, 450, 465, kWhite);
             return k.n > 10 && k.right >= 478 && k.right <= 483;
           }}};
}

void CheckTheIceItems(SUPPORT_Keypad& keypad) {
  std::vector<SUPPORT_MENU_ROW> rows;
  check(SUPPORT_MENU_bWalkTab(keypad, SONAR_TAB_PRIORITY, &rows), "the Sonar tab walked by keys");
  for (const auto& [p, nWant] : {std::pair{Contrast, 1}, {Open_Water, 1}, {Sensitivity_83kHz, 0}}) {
    int n = 0;
    row(rows, p, &n);
    check(n == nWant,
          "\"" + text(p) + "\" listed " + std::to_string(nWant) + " times, not " + std::to_string(n));
  }
  // The X-press menu of the zoom view: the gain for the sensitivity, the 22
  // palettes, the zoom actions with the bottom lock off.
  check(bShowView(SONAR_ZOOM_ICE_VIEW_PRIORITY), "view 62");
  check(SUPPORT_MENU_bTap(keypad, DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(EXPRESS_MENU); }),
        "MENU: the X-press menu of view 62");
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  auto count = [&](LANGUAGE_TEXT p) {
    int n = 0;
    for (S32 i = 0; i < m.nItems; ++i) n += m.aItems[i].pMenuTitle == p;
    return n;
  };
  for (const auto& [p, nWant] : {std::pair{Gain, 1},
                                 {Sonar_Colors, 1},
                                 {Reset_Bottom_Zoom, 1},
                                 {Show_Cursor, 1},
                                 {Sensitivity, 0},
                                 {Contrast, 0},
                                 {Upper_Range, 0}}) {
    check(count(p) == nWant,
          "view 62's X-press menu lists \"" + text(p) + "\" " + std::to_string(nWant) + " times");
  }
  for (S32 i = 0; i < m.nItems; ++i) {
    if (m.aItems[i].pMenuTitle == Sonar_Colors)
      check(m.aItems[i].parameters.selector.numberSelections == 22, "22 palettes to choose from");
  }
  check(SUPPORT_MENU_bCloseMenus(keypad), "the menus closed");
}

// Fishing through ice ("SICE" TRUE), transducer 1, water 10 m deep, the
// lower range 40 ft: the ice views with the flasher's, the ice items; view
// 60's ring, labels and readouts; SOUTH held brings the cursor's arc, its
// release the cursor's depth for a while; the zoom stepped out to 0 by
// EAST; the split layout of views 58 and 59.
TEST(SonarMenusUnit, IceFlasherViewsItemsAndReadoutsByKeys) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
      [&] {
        check(SUPPORT_bSonarSwitched(kWaitMs) && S_TRANSDUCER_u8CurrentTransducer() == 1,
              "transducer 1 switched on");
        auto held = [](LAYER_ID layer, DRAW_FUNCTION* pfnFirst, S32 nPanes) {
          return SUPPORT_bWaitUntil(
              [=] {
                T_VIEW_LAYER_INFO info{};
                return T_VIEW_bLayerInfo(layer, &info) == TRUE && info.whereUsed == USED_BY_NONE &&
                       info.nPanes == nPanes && (pfnFirst == nullptr || info.pDrawFunction == pfnFirst);
              },
              kWaitMs);
        };
        for (LAYER_ID v : {SONAR_ICE_VIEW_PRIORITY, SONAR_ZOOM_ICE_VIEW_PRIORITY,
                           MEGA_DIGIT_ICE_VIEW_PRIORITY, SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY}) {
          check(held(v, nullptr, 1), "ice view " + std::to_string(v));
        }
        check(held(SONAR_FLASHER_ICE_PRIORITY, T_N_HISTORY_vDrawCircularFlasher, 1), "view 60, the flasher");
        check(held(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, T_N_HISTORY_vDrawCircularFlasher, 2),
              "view 58, the flasher beside the picture");
        check(held(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, T_N_HISTORY_vDrawCircularFlasher, 2),
              "view 59, the flasher beside the zoomed picture");
        for (const VIEW& v : kViews) {
          T_VIEW_LAYER_INFO info{};
          check(T_VIEW_bLayerInfo(v.view, &info) == FALSE, "no open-water view " + std::to_string(v.view));
        }

        H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSLD"), 12.192f, P_NORMAL, D_UNKNOWN, nullptr,
                                          DB_NEVER_STALE);
        H_DATABASE_bUpdateValueU32(DBID_CUSR, kCustomMode, P_NORMAL);
        check(SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "the keypad");
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        CheckTheIceItems(keypad);

        // View 60 on the range 0-40 ft.
        check(bShowView(SONAR_FLASHER_ICE_PRIORITY), "view 60");
        check(SUPPORT_bWaitUntil(
                  [] {
                    SONAR_WINDOW w{};
                    vCopySonarWindow(0, &w);
                    return w.u32UpperDigits == 0 && w.u32LowerDigits == 40 &&
                           T_N_HISTORY_sFlasherDescriptor().CenterX == 400;
                  },
                  kWaitMs),
              "the full flasher on 0-40 ft");
        const CIRCULAR_FLASHER_DESCRIPTOR d = T_N_HISTORY_sFlasherDescriptor();
        check(d.TickMark[0].Start.x == 400 && d.TickMark[0].Start.y == 358,
              "the first label's point (400, 358)");
        float fDepth = 0.0f;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    return H_DATABASE_bFetchFloat(DBID_IDEP, &fDepth, nullptr, nullptr) &&
                           std::fabs(fDepth / 0.3048f - 32.8f) < 0.1f;
                  },
                  kWaitMs),
              "the depth 32.8 ft");
        PROBES full = {
            {"\"0\" centred 2 above (400, 358)",
             [](const SHOT& s) {
               return ink(s, 394, 406, 360, 375, kWhite).n > 5 && ink(s, 380, 393, 360, 375, kWhite).n == 0;
             }},
            {"the ring's top in the colour of its first sample",
             [](const SHOT& s) {
               for (int y = 422; y <= 474; ++y)
                 if (s.at(400, y) != s.at(400, 422)) return false;
               return true;
             }},
            {"the bottom's echo from position 840",
             [](const SHOT& s) {
               const COLOR water = ringAt(s, 400, 240, 600, 208.0);
               int p = 600;
               while (p < 1000 && ringAt(s, 400, 240, p, 208.0) == water) ++p;
               return std::abs(p - 840) <= 4;
             }},
            {"RANGE centred on x 400 at y 315",
             [](const SHOT& s) {
               const INK k = ink(s, 330, 470, 315, 332, kWhite);
               return k.n > 20 && std::fabs(k.centre() - 400.0) <= 3.0;
             }},
            {"0-40 ft centred on x 400 at y 287",
             [](const SHOT& s) {
               const INK k = ink(s, 330, 460, 287, 305, kAmber);
               return k.n > 20 && std::fabs(k.centre() - 400.0) <= 3.0;
             }},
            {"the manual range's icon at (464, 285)",
             [](const SHOT& s) { return bIconAt(s, &Ice_Flasher_Range_Mode_Manual, 464, 285); }},
            {"the depth's digits centred on x 400 above y 217",
             [](const SHOT& s) {
               const INK k = ink(s, 300, 470, 240, 270, kWhite);
               return k.n > 100 && std::fabs(k.centre() - 400.0) <= 6.0;
             }},
            {"nothing right-aligned at x 775",
             [](const SHOT& s) { return ink(s, 600, 799, 417, 460, kWhite).n == 0; }},
        };
        for (int i = 1; i < 10; ++i) {
          const POINT pt = d.TickMark[i].Start;
          full.push_back({"label " + std::to_string(i) + " at its point", [pt](const SHOT& s) {
                            return ink(s, pt.x - 20, pt.x + 20, pt.y - 20, pt.y + 20, kWhite).n > 5;
                          }});
        }
        checkShots(sRoot, "flasher", full);

        // SOUTH held: the cursor's arc comes and moves on; released, the
        // cursor's depth stands at the right for a while.
        auto arc = [](const SHOT& s) {
          int n = 0;
          for (int y = 0; y < 480; ++y) {
            for (int x = 160; x < 640; ++x) {
              const double r = std::hypot(x - 400, y - 240);
              n += r >= 181 && r <= 239 && s.at(x, y) == kCursorArc;
            }
          }
          return n;
        };
        check(keypad.bPress(DKEY_CURSOR_DOWN), "SOUTH pressed");
        check(SUPPORT_bWaitUntil([] { return s_u16FlasherCursorPos.load() >= 2; }, kWaitMs),
              "the cursor moves");
        checkShots(sRoot, "cursor_held", {{"the cursor's arc", [&](const SHOT& s) { return arc(s) > 50; }}});
        const U16 u16Held = s_u16FlasherCursorPos.load();
        check(SUPPORT_bWaitUntil([&] { return s_u16FlasherCursorPos.load() >= u16Held + 20; }, kWaitMs),
              "the cursor moves on while SOUTH is held");
        check(keypad.bSet(DKEY_CURSOR_DOWN, false), "SOUTH released");
        checkShots(sRoot, "cursor_released",
                   {{"CURSOR right-aligned at x 775",
                     [](const SHOT& s) {
                       const INK k = ink(s, 600, 799, 443, 462, kWhite);
                       return k.n > 10 && k.right >= 770 && k.right <= 775;
                     }},
                    {"its depth right-aligned at x 775", [](const SHOT& s) {
                       const INK k = ink(s, 600, 799, 417, 440, kAmber);
                       return k.n > 10 && k.right >= 770 && k.right <= 775;
                     }}});
        check(SUPPORT_bWaitUntil(
                  [&] {
                    SHOT s;
                    return bShot(sRoot, "cursor_gone", &s) && ink(s, 600, 799, 443, 462, kWhite).n == 0;
                  },
                  kWaitMs),
              "the cursor's depth gone after a while");

        // The zoom on, EAST until it stops at 0.
        H_DATABASE_bUpdateValueU32(H_DBIDS_Id("CZLV"), 2, P_NORMAL);
        check(SUPPORT_bWaitUntil([] { return s_bFlasherZoomOn.load() == TRUE; }, kWaitMs), "the zoom on");
        for (int i = 0; i < 12 && s_u8FlasherZoomPos.load() > 0; ++i) {
          const U8 u8Before = s_u8FlasherZoomPos.load();
          check(keypad.bTap(DKEY_CURSOR_RIGHT) &&
                    SUPPORT_bWaitUntil([&] { return s_u8FlasherZoomPos.load() == u8Before - 1; }, kWaitMs),
                "EAST steps the zoom out from " + std::to_string(u8Before));
        }
        check(s_u8FlasherZoomPos.load() == 0, "the zoom at 0");
        checkShots(sRoot, "zoom_0",
                   {{"ZOOM RANGE right-aligned at x 775",
                     [](const SHOT& s) {
                       const INK k = ink(s, 560, 799, 443, 462, kWhite);
                       return k.n > 20 && k.right >= 770 && k.right <= 775;
                     }},
                    {"the zoomed range right-aligned at x 775", [](const SHOT& s) {
                       const INK k = ink(s, 560, 799, 417, 440, kZoomText);
                       return k.n > 20 && k.right >= 770 && k.right <= 775;
                     }}});

        // The split layout beside the picture and the zoomed picture.
        for (LAYER_ID v : {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY}) {
          check(bShowView(v) && SUPPORT_bWaitUntil(
                                    [] { return T_N_HISTORY_sFlasherDescriptor().CenterX == 247; }, kWaitMs),
                "view " + std::to_string(v) + ": the ring round x 247");
          checkShots(sRoot, "split_" + std::to_string(v), splitProbes());
        }
        return SUPPORT_nUnitCheckFailures();
      },
      "depth 10\ndrift 0\n", {{DBID_SICE, TRUE}}, SUPPORT_MENU_vHoldClock);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_sonar_menus_unit
