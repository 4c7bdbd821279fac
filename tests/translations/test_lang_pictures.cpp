// Reference pictures of the main screens in six languages of three scripts
// and both text forms: the unit started with "SLNG" (and "SLNS") in its
// store, each screen opened as a user opens it, the part of the screen that
// holds the language's texts compared with a small stored picture
// (tests/translations/ref/<screen>_<language>.png). One table of screens, run in
// each language.
//
// SH_WRITE_REFERENCES=1 writes the references instead of comparing; a person
// looks at each new one (the texts read right, fit, and no glyph is missing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "startup/t_startup.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang_check.h"
#include "manager/manager_unit.h"
#include "support/screen_bitmap.h"
#include "support/sonar_unit.h"
#include "support/threads_check.h"
#include "support/unit_start.h"
#include "ui/dd_keyboard.h"
#include "support/paths.h"

namespace test_lang_pictures {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = mgrunit::kWaitMs;

// A part of a picture, top row first, inclusive.
struct BOX {
  int x0 = 800, y0 = 480, x1 = -1, y1 = -1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
  bool bEmpty() const { return x1 < x0 || y1 < y0; }
};

// Every pixel that is not the background.
BOX Drawn(const uint16_t* p, COLOR background) {
  BOX b;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (p[size_t(y) * 800 + x] == background) continue;
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

std::string RefPath(const std::string& sFile) {
  return std::string(SUPPORT_zSourceDir()) + "/tests/translations/ref/" + sFile;
}
bool bWriting() { return std::getenv("SH_WRITE_REFERENCES") != nullptr; }

// The box of an 800 x 480 picture (top row first) against its reference:
// the count of differing pixels, -1 for another size or no reference. When
// writing, the box becomes the reference.
long Compare(const std::string& sFile, const uint16_t* pPixels, const BOX& box) {
  const uint16_t* pTopLeft = pPixels + size_t(box.y0) * 800 + size_t(box.x0);
  if (bWriting())
    return PNGDUMP_bWrite(RefPath(sFile).c_str(), box.w(), box.h(), pTopLeft, 800, false) ? 0 : -1;
  PNGDUMP_IMAGE ref;
  if (!PNGDUMP_bRead(RefPath(sFile).c_str(), &ref)) return -1;
  return PNGDUMP_nCompare(ref, box.w(), box.h(), pTopLeft, 800, false);
}

// What did not match is written beside the build for a person to look at.
void Report(const std::string& sFile, const uint16_t* pPixels, const BOX& box, long nDiffer) {
  const std::string sActual = std::string(SUPPORT_zBinaryDir()) + "/" + sFile;
  if (!box.bEmpty()) {
    PNGDUMP_bWrite(sActual.c_str(), box.w(), box.h(), pPixels + size_t(box.y0) * 800 + size_t(box.x0), 800,
                   false);
  }
  std::printf("%s: %ld pixels differ from the reference (%d x %d at %d, %d); see %s\n", sFile.c_str(),
              nDiffer, box.w(), box.h(), box.x0, box.y0, sActual.c_str());
}

// The screen shown, top row first.
bool Shot(const std::string& sRoot, PNGDUMP_IMAGE* pImage) {
  const std::string sPng = sRoot + "/tmp/lang_picture.png";
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), pImage) &&
         pImage->nWidth == 800 && pImage->nHeight == 480;
}

// The two screenshots alike in the box.
bool bSameIn(const PNGDUMP_IMAGE& a, const PNGDUMP_IMAGE& b, const BOX& box) {
  if (a.au16Pixels.size() != b.au16Pixels.size()) return false;
  for (int y = box.y0; y <= box.y1; ++y) {
    const size_t i = size_t(y) * 800 + size_t(box.x0);
    if (!std::equal(a.au16Pixels.begin() + i, a.au16Pixels.begin() + i + box.w(), b.au16Pixels.begin() + i))
      return false;
  }
  return true;
}

// Waits until the screen's part (the box cropped, or the drawn part over
// the plain view) is the reference (or, when writing, two screenshots
// alike, then written). The boxes masked are painted over before: what they
// cover changes from run to run.
bool ScreenShows(const std::string& sRoot, const std::string& sFile, const std::vector<BOX>& masked = {},
                 const BOX& cropped = BOX{}) {
  PNGDUMP_IMAGE image, previous;
  BOX box;
  long nDiffer = -1;
  const bool bOk = SUPPORT_bWaitUntil(
      [&] {
        if (!Shot(sRoot, &image)) return false;
        for (const BOX& m : masked) {
          for (int y = m.y0; y <= m.y1; ++y) {
            for (int x = m.x0; x <= m.x1; ++x) image.au16Pixels[size_t(y) * 800 + x] = 0;
          }
        }
        box = cropped.bEmpty() ? Drawn(image.au16Pixels.data(), SUPPORT_MENU_PLAIN_VIEW_COLOUR) : cropped;
        if (box.bEmpty()) return false;
        if (bWriting()) {
          const bool bSettled = bSameIn(previous, image, box);
          previous = image;
          return bSettled && Compare(sFile, image.au16Pixels.data(), box) == 0;
        }
        nDiffer = Compare(sFile, image.au16Pixels.data(), box);
        return nDiffer == 0;
      },
      kWaitMs);
  if (!bOk) Report(sFile, image.au16Pixels.data(), box, nDiffer);
  return bOk;
}

// --- the screens ------------------------------------------------------------------------------

struct LANGUAGE_CASE {
  unsigned nLanguage;
  const char* zName;
};

struct CONTEXT {
  std::string sRoot;
  const char* zLanguage;
  SUPPORT_Keypad* pKeypad;
  std::string File(const char* zScreen) const { return std::string(zScreen) + "_" + zLanguage + ".png"; }
};

// The start-up menu as the start-up task draws it, its box and the hint
// below on the black screen. (The splash shows no text once the system is
// released.)
bool StartUp(const CONTEXT& c) {
  SUPPORT_SCREEN menu(0x0000);
  T_STARTUP_vDisplayStartupMenu(&menu.bmp, nullptr);
  const BOX box = Drawn(menu.pixels.data(), 0x0000);
  const long nDiffer = box.bEmpty() ? -1 : Compare(c.File("startup"), menu.pixels.data(), box);
  if (nDiffer != 0) Report(c.File("startup"), menu.pixels.data(), box, nDiffer);
  return nDiffer == 0;
}

// The sonar view over the simulated water with the readout column, cropped
// to the column: depth, temperature, position, time of day and speed, the
// titles and units in the language. The bottom lies still at 20 m (the
// view is taken once it was found), the fix and the stand-in's temperature
// are fixed; the time comes from the unit's clock, so its value (not its
// title) is masked. The picture right of the column scrolls, and the depth
// scale and frequency label are blended over it: left out.
bool SonarView(const CONTEXT& c) {
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  if (!SUPPORT_bWaitUntil(
          [] {
            float fDepth = 0.0f;
            BOOLEAN bFound = FALSE;
            return T_VIEW_bIsLayerActive(SONAR_VIEW_PRIORITY) == TRUE &&
                   T_INFO_eDataBoxOption() == DATA_BOXES_ON &&
                   H_DATABASE_bFetchFloat(DBID_IDEP, &fDepth, &bFound, nullptr) && bFound;
          },
          kWaitMs)) {
    return false;
  }
  BOX column, time;
  column.x0 = 0, column.x1 = T_INFO_COLUMN_WIDTH - 1, column.y0 = 0, column.y1 = 479;
  time.x0 = 0, time.x1 = T_INFO_COLUMN_WIDTH - 1, time.y0 = 316, time.y1 = 382;
  return ScreenShows(c.sRoot, c.File("sonar_view"), {time}, column);
}

S32 Fetched(FOURCHARID id) {
  S32 s = 0;
  H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
  return s;
}

// The chart view around the fix with the cursor moved by the pad three
// pixels east and three north of the boat: the cursor bar's position,
// distance and bearing, the scale and the orientation label, all fixed.
// The key clock stands still, so that a tap never repeats.
bool ChartView(const CONTEXT& c) {
  SUPPORT_Keypad& keypad = *c.pKeypad;
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_OFF, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
  if (!SUPPORT_bWaitUntil(
          [] {
            return T_VIEW_bIsLayerActive(CHART_VIEW_PRIORITY) == TRUE &&
                   T_INFO_eDataBoxOption() == DATA_BOXES_OFF && Fetched(DBID_ICPM) > 0;
          },
          kWaitMs)) {
    return false;
  }
  // On their notices of the view the sonar history gives up the cursor pad
  // and the navigation task takes it: a tap before could still move the
  // sonar's cursor.
  if (!SUPPORT_MENU_bBarrier(M_HISTORY) || !SUPPORT_MENU_bBarrier(M_NAV) || !SUPPORT_MENU_bBarrier(M_KEYB))
    return false;
  DD_KEYBOARD_vAdvanceClock(0);
  const S32 xBoat = Fetched(DBID_ILON), yBoat = Fetched(DBID_ILAT);
  // A pixel of the chart in mercator metres: each tap's step.
  const S32 nPixel = (S32{1} << 20) / std::max(S32{1}, Fetched(DBID_ICPM));
  auto bCursorAt = [&](S32 x, S32 y) {
    BOOLEAN bActive = FALSE;
    return H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) && bActive &&
           Fetched(DBID_ICLN) == xBoat + x * nPixel && Fetched(DBID_ICLT) == yBoat + y * nPixel;
  };
  // The first tap shows the cursor a pixel east of the boat.
  const struct {
    DKEY key;
    S32 x, y;
  } kSteps[] = {{DKEY_CURSOR_RIGHT, 1, 0}, {DKEY_CURSOR_RIGHT, 2, 0}, {DKEY_CURSOR_RIGHT, 3, 0},
                {DKEY_CURSOR_UP, 3, 1},    {DKEY_CURSOR_UP, 3, 2},    {DKEY_CURSOR_UP, 3, 3}};
  for (const auto& step : kSteps) {
    if (!keypad.bTap(step.key) || !SUPPORT_bWaitUntil([&] { return bCursorAt(step.x, step.y); }, kWaitMs)) {
      BOOLEAN bActive = FALSE;
      H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr);
      std::printf("the cursor (shown %d) at %d, %d metres from the boat, not %d, %d pixels of %d metres\n",
                  bActive, Fetched(DBID_ICLN) - xBoat, Fetched(DBID_ICLT) - yBoat, step.x, step.y, nPixel);
      return false;
    }
  }
  BOX screen;
  screen.x0 = 0, screen.x1 = 799, screen.y0 = 0, screen.y1 = 479;
  BOOLEAN bActive = TRUE;
  return ScreenShows(c.sRoot, c.File("chart_view"), {}, screen) && keypad.bTap(DKEY_EXIT) &&
         SUPPORT_bWaitUntil(
             [&] { return H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) && !bActive; },
             kWaitMs);
}

// The main menu on its first tab.
bool MainMenu(const CONTEXT& c) {
  return SUPPORT_MENU_bOpenMainMenu(*c.pKeypad) && ScreenShows(c.sRoot, c.File("main_menu")) &&
         SUPPORT_MENU_bCloseMenus(*c.pKeypad);
}

// A dialog: Restore Defaults asks first; EXIT leaves it unanswered.
bool Dialog(const CONTEXT& c) {
  SUPPORT_Keypad& keypad = *c.pKeypad;
  return SUPPORT_MENU_bOpenTab(keypad, SETUP_TAB_PRIORITY) &&
         SUPPORT_MENU_bDownTo(keypad, Restore_Defaults) &&
         SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_RIGHT,
                           [] { return SUPPORT_MENU_Menu().bConfirmShown == TRUE; }) &&
         ScreenShows(c.sRoot, c.File("dialog")) &&
         SUPPORT_MENU_bTap(keypad, DKEY_EXIT, [] { return SUPPORT_MENU_Menu().bConfirmShown == FALSE; }) &&
         SUPPORT_MENU_bCloseMenus(keypad);
}

// The waypoint manager over the stored marks, a route and a track.
// The marks the manager shows: four waypoints in the group LAKE, the
// default group. (Waypoint names are stored narrow in every language.)
void Store() {
  const U16 root = T_NAV_GROUP_DATA_nGetRootGroup();
  const U16 lake = SUPPORT_NAV_u16Group("LAKE", root);
  for (int i = 0; i < 4; ++i) {
    const U16 w =
        mgrunit::StoreWaypoint(("LK" + std::to_string(i)).c_str(), 600.0 * (i / 2), 900.0 * (i % 2));
    mgrunit::check(T_NAV_GROUP_DATA_bAddLink(lake, w) != FALSE, "linked");
  }
  mgrunit::check(T_NAV_GROUP_DATA_bSetDefaultGroup(lake) != FALSE, "LAKE the default group");
}

// The creation time of the highlighted mark is the unit's clock when the
// test stored it: masked.
bool Manager(const CONTEXT& c) {
  BOX created;
  created.x0 = 560, created.x1 = 799, created.y0 = 376, created.y1 = 432;
  return mgrunit::OpenFromTheMenu(*c.pKeypad) && ScreenShows(c.sRoot, c.File("manager"), {created});
}

// The menus are shown over a plain view of the test's in place of the
// sonar view, which stays the test's from then on: the unit's own views
// come first.
struct SCREEN {
  const char* zName;
  std::function<bool(const CONTEXT&)> bShow;
  bool bOverPlainView;
};
const SCREEN kScreens[] = {
    {"start-up menu", StartUp, false}, {"sonar view", SonarView, false}, {"chart view", ChartView, false},
    {"main menu", MainMenu, true},     {"dialog", Dialog, true},         {"manager", Manager, true},
};

int Body(const std::string& sRoot, const LANGUAGE_CASE& lc, SUPPORT_PtyPair& line) {
  const bool bWide = lc.nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
  mgrunit::check(SUPPORT_bWaitUntil(
                     [&] {
                       return nCurrentLanguage() == lc.nLanguage &&
                              (U_WSTRING_bIsUnicodeLanguage() == TRUE) == bWide;
                     },
                     kWaitMs),
                 "the unit runs in the language");
  mgrunit::check(SUPPORT_bWaitUntil(
                     [&] {
                       line.send(mgrunit::BoatFix());
                       return T_NAV_sGetActions().u32GpsRegistrations >= 1;
                     },
                     kWaitMs),
                 "the receiver detected");
  mgrunit::check(SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
  Store();
  SUPPORT_Keypad keypad(sRoot);
  mgrunit::check(keypad.bOpen(), "keypad open");
  // The receiver goes on sending its fix, as a real one does: without it
  // the chart raises its alarm of a lost receiver, which takes the next key.
  std::optional<SUPPORT_Every> receiver(std::in_place, 500, [&] { line.send(mgrunit::BoatFix()); });
  const CONTEXT c{sRoot, lc.zName, &keypad};
  bool bPlain = false;
  for (const SCREEN& s : kScreens) {
    if (SUPPORT_nUnitCheckFailures() != 0) break;
    if (s.bOverPlainView != bPlain) {
      mgrunit::check(!bPlain && SUPPORT_MENU_bShowPlainView(),
                     std::string("the plain view under the ") + s.zName);
      bPlain = true;
    }
    mgrunit::check(s.bShow(c), std::string(s.zName) + " in " + lc.zName + " shows its reference");
  }
  receiver.reset();
  return SUPPORT_nUnitCheckFailures();
}

}  // namespace

class LangPictures : public ::testing::TestWithParam<LANGUAGE_CASE> {};

TEST_P(LangPictures, TheMainScreensShowTheirReferencePictures) {
  const LANGUAGE_CASE lc = GetParam();
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  // The unit pings water whose bottom lies still, for the depth readout.
  SUPPORT_SONAR_vSetWater(root, SUPPORT_SONAR_WATER);
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [&] { return Body(sRoot, lc, line); },
      [&] {
        SUPPORT_vWriteStartedStore(
            {{DBID_SLNG, lc.nLanguage},
             {H_DBIDS_Id("SLNS"), lc.nLanguage >= unsigned(FIRST_WIDE_LANGUAGE) ? 1u : 0u}});
        SUPPORT_MENU_vHoldClock();
        task_disabled[TONETASK - 1] = TRUE;
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LangPictures,
    ::testing::Values(LANGUAGE_CASE{LANGUAGE_GERMAN, "german"}, LANGUAGE_CASE{LANGUAGE_RUSSIAN, "russian"},
                      LANGUAGE_CASE{LANGUAGE_GREEK, "greek"}, LANGUAGE_CASE{LANGUAGE_JAPANESE, "japanese"},
                      LANGUAGE_CASE{LANGUAGE_CHINESE_SIMPLIFIED, "chinese_simplified"},
                      LANGUAGE_CASE{LANGUAGE_KOREAN, "korean"}),
    [](const testing::TestParamInfo<LANGUAGE_CASE>& i) { return std::string(i.param.zName); });

}  // namespace test_lang_pictures
