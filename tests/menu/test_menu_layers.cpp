// The main and sub-menu layers drawn by a running menu task: where the
// frames, tabs, rows and footers fall, the width rules, and the footer
// arrows and backdrop that other modules call.
#include <gtest/gtest.h>

#include <string>

#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "menu_fixture.h"
#include "navdata/t_nav_twr.h"
#include "support/child_process.h"
#include "support/screen_bitmap.h"
#include "support/threads_check.h"
#include "ui/u_dialog.h"

namespace test_menu_layers {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

LANGUAGE_TEXT_TABLE TabA = {LANG_UNTRANSLATED("Tab A")};
LANGUAGE_TEXT_TABLE TabB = {LANG_UNTRANSLATED("Before")};
LANGUAGE_TEXT_TABLE TabC = {LANG_UNTRANSLATED("After")};
LANGUAGE_TEXT_TABLE TabD = {LANG_UNTRANSLATED("Last")};
LANGUAGE_TEXT_TABLE I1 = {LANG_UNTRANSLATED("One")};
LANGUAGE_TEXT_TABLE I2 = {LANG_UNTRANSLATED("Two")};
LANGUAGE_TEXT_TABLE I3 = {LANG_UNTRANSLATED("Three")};
LANGUAGE_TEXT_TABLE Open = {LANG_UNTRANSLATED("Open")};
LANGUAGE_TEXT_TABLE Sub = {LANG_UNTRANSLATED("Sub")};
LANGUAGE_TEXT_TABLE Long = {LANG_UNTRANSLATED(
    "A title far too long for any menu of this screen, which has only eight hundred pixels across it, "
    "so that the menu must stop at the right edge")};
LANGUAGE_TEXT_TABLE LongSub = {
    LANG_UNTRANSLATED("A sub-menu title long enough to pass 385 pixels in width!")};
void RunAction() {}

// Colour slots made distinguishable (several start alike).
constexpr COLOR kBackground = 0x1082;
void SetPalette() {
  const struct {
    int slot;
    COLOR colour;
  } kSlots[] = {{32, 0x0000},  {35, 0xFFFF},  {65, 0x3A08},  {236, 0x8410},
                {237, 0x5ACB}, {238, 0x2A69}, {239, 0x2104}, {241, 0xFEA0}};
  for (const auto& s : kSlots) gCOLOR_pcolColorTable[s.slot] = s.colour;
}

// The screen: 800 x 480, y upwards.
struct Screen : SUPPORT_SCREEN {
  Screen() : SUPPORT_SCREEN(kBackground) {}
};

COLOR Slot(int n) { return gCOLOR_pcolColorTable[n]; }

class MenuLayers : public MenuTask {
 public:
  void SetUp() override {
    MenuTask::SetUp();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    SetPalette();
  }
  static void Main(Screen& s) { T_MENU_vDrawMainMenuLayer(&s.bmp, nullptr); }
};

}  // namespace

TEST_F(MenuLayers, TheMainMenuHangsFromTheTopWithItsTabsRowsAndSeparators) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, ALARM_TAB_PRIORITY, &Alarm_icon, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabC, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabD, ACCESSORY_TAB_PRIORITY, &acc_icon, M_BASIC));
  for (auto [p, e] : {std::pair{I1, MENU_PRIORITY_0}, {I2, MENU_PRIORITY_1}, {I3, MENU_PRIORITY_2}}) {
    ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(p, TabA, e, RunAction, FALSE, M_BASIC));
  }
  OpenMain();
  ASSERT_EQ(Menu().s32ActiveTab, SETUP_TAB_PRIORITY);
  Screen s;
  Main(s);
  // Narrow titles: the chosen tab is 185 wide, the three others 54 each.
  const U32 W = T_MENU_u32GetMinMenuWidth() - 1;
  ASSERT_EQ(W, 185u + 3 * 54);
  const int left = -1 + (800 - int(W)) / 2;
  struct PROBE {
    const char* what;
    int x, y, slot;
  };
  const PROBE aProbes[] = {
      {"outer frame, left edge", left, 460, 32},
      {"outer frame, right edge", left + int(W) + 1, 460, 32},
      {"strip line", left + int(W) - 20, 439, 236},
      {"tab before the chosen one (slot 0), fill", left + 1 + 2, 450, 238},
      {"chosen tab's outer highlight", left + 1 + 54, 460, 241},
      {"tab after it, packed right (slot 10)", left + int(W) - 52 + 2, 450, 238},
      {"second tab after it (slot 9)", left + int(W) - 106 + 2, 450, 238},
      {"separator under row 0", left + 12, 385, 236},
      {"separator under row 1", left + 12, 331, 236},
      {"no separator under the last row", left + 12, 277, 237},
      {"body fill", left + 5, 300, 237},
      {"frame's bottom line", left + 50, 438 - 3 * 54, 32},
      {"nothing below the frame", left + 50, 437 - 3 * 54, -1},
  };
  for (const PROBE& p : aProbes) {
    EXPECT_EQ(s.At(p.x, p.y), p.slot < 0 ? kBackground : Slot(p.slot)) << p.what;
  }

  // With an item highlighted the tab loses its amber frame and the row
  // gets three.
  Cursor(CURSOR_SOUTH);
  Screen s2;
  Main(s2);
  EXPECT_NE(s2.At(left + 1 + 54, 460), Slot(241));
  EXPECT_EQ(s2.At(left + 1, 385 + 20), Slot(241)) << "the highlighted row's frame";
  EXPECT_EQ(s2.At(left + 3, 385 + 20), Slot(241));
}

// The chosen tab is as wide as its title in the bold face it is drawn in:
// a title measured in the regular face ran past the tab's right edge.
// (A short title keeps the 185-pixel tab, above.)
TEST_F(MenuLayers, TheChosenTabHoldsItsTitleInTheFaceItIsDrawnIn) {
  LANGUAGE_TEXT_TABLE Wide = {LANG_UNTRANSLATED("Accessories Accessories")};
  ASSERT_TRUE(U_MENU_bRegisterTab(Wide, SETUP_TAB_PRIORITY, &acc_icon, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, Wide, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  OpenMain();
  Screen s;
  Main(s);
  const U32 u32Tab = G_TRUETYPE_M_u32GetWidth(Wide[0], myriad_pro_bold_size17_font_def_ptr) +
                     G_ICON_u32GetWidth(&acc_icon) + 36;
  ASSERT_GT(u32Tab, 185u);
  const U32 W = T_MENU_u32GetMinMenuWidth() - 1;
  EXPECT_EQ(W, u32Tab);
  // No pixel of the white title at or right of the tab's right edge line.
  const int left = -1 + (800 - int(W)) / 2;
  for (int x = left + int(W); x < 800; ++x) {
    for (int y = 441; y < 478; ++y) ASSERT_NE(s.At(x, y), Slot(35)) << x << "," << y;
  }
}

TEST_F(MenuLayers, WidthsFollowTheirTitlesAndStopAtTheScreenEdge) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(Long, TabA, MENU_PRIORITY_1, RunAction, FALSE, M_BASIC));
  OpenMain();
  Screen s;
  Main(s);
  // The long title would pass the right edge: the menu ends at x = 797.
  const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
  const int left = T_MENU_s32FindLeftMenuAnchor();
  EXPECT_EQ(left + W, 797);
  // The highlighted long title is cut inside its row buffer (an overrun
  // would stop the sanitizers here).
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);
  Screen s2;
  Main(s2);
  EXPECT_EQ(s2.At(left + 1, 331 + 20), Slot(241));
}

TEST_F(MenuLayers, SubMenusAreAtLeast410WideAndWidenForALongTitle) {
  static const LANGUAGE_TEXT s_aShort[] = {Sub};
  static const LANGUAGE_TEXT s_aLong[] = {LongSub};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_0, s_aShort, s_aShort, nullptr, 1, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(I2, TabA, MENU_PRIORITY_1, s_aLong, s_aLong, nullptr, 1, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I1, Sub, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I3, LongSub, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  SideAndRelease(CURSOR_EAST);
  ASSERT_EQ(Cmnu(), MAIN_SUB_MENU);
  Screen s;
  T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
  EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, 410u);
  const int left = -1 + (800 - 410) / 2;
  EXPECT_EQ(s.At(left, 460), Slot(32)) << "title bar frame";
  EXPECT_EQ(s.At(left + 20, 445), Slot(238)) << "title bar fill";
  EXPECT_EQ(s.At(left + 1, 386 + 20), Slot(241)) << "the highlighted row";
  EXPECT_EQ(s.At(left, 386 + 20), Slot(32)) << "body frame";
  // The main layer leaves the sub-menu to its own layer.
  Screen none;
  Main(none);
  EXPECT_EQ(none.At(left, 460), kBackground);

  Press(KEY_EXIT);
  Cursor(CURSOR_SOUTH);
  SideAndRelease(CURSOR_EAST);
  ASSERT_EQ(Cmnu(), MAIN_SUB_MENU);
  Screen s2;
  T_MENU_vDrawSubMenuLayer(&s2.bmp, nullptr);
  const U32 tw =
      G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, reinterpret_cast<const U8*>(LongSub[0]));
  ASSERT_GT(tw, 385u);
  EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, tw + 25);
}

TEST_F(MenuLayers, FooterArrowsAreCentredInTheirBandAndAbsentWithoutFlags) {
  const struct {
    BOOLEAN bUp, bDown;
    const ICON* pIcon;
  } aCases[] = {{FALSE, FALSE, nullptr},
                {TRUE, FALSE, &CV_Tarsel_Footer_Up},
                {FALSE, TRUE, &CV_Tarsel_Footer_Down},
                {TRUE, TRUE, &CV_Tarsel_Footer_Both}};
  for (const auto& c : aCases) {
    Screen s;
    POINT at = {100, 50};
    T_MENU_vDrawMoreDownTab(&s.bmp, &at, 300, c.bUp, c.bDown, FALSE, FALSE);
    Screen want;
    if (c.pIcon != nullptr) {
      POINT pt = {100 + int(300 - G_ICON_u32GetWidth(c.pIcon)) / 2,
                  50 + int(24 - G_ICON_u32GetHeight(c.pIcon)) / 2};
      G_ICON_vPut(&want.bmp, c.pIcon, &pt);
    }
    EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0)
        << int(c.bUp) << int(c.bDown);
  }
  // The backdrop only on the full-screen diagnostic views: the menu test's
  // view (29) draws none.
  Screen s;
  T_MENU_vDrawMaskBackground(&s.bmp);
  EXPECT_EQ(s.At(400, 240), kBackground);
}

namespace {

LANGUAGE_TEXT_TABLE GoTo = {LANG_UNTRANSLATED("Go To")};
const LANGUAGE_TEXT GoToChoices[] = {GoTo};
const MENU_ACTION_FUNCTION GoToActions[] = {RunAction};

// A main menu holding one action list bound to the entry id.
void OpenActionList(FOURCHARID id) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionListMenu(I1, TabA, MENU_PRIORITY_0, GoToChoices, GoToActions, 1,
                                                 M_BASIC, id, nullptr));
  MenuTask::OpenMain();
}

}  // namespace

TEST_F(MenuLayers, AnActionListShowsTheWaypointItNamesWithItsLargeIcon) {
  T_NAV_TWR_vResetForTest();
  WAYPOINT* p = T_NAV_pGetWaypoint(5);
  p->u8Status = T_NAV_SLOT_WAYPOINT;
  p->u8Icon = FISH1_ICON;
  std::strcpy(p->sName, "Reef");
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("ICWP"), 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  OpenActionList(H_DBIDS_Id("ICWP"));
  Screen s;
  Main(s);
  ASSERT_EQ(Menu().nItems, 1);
  EXPECT_EQ(Menu().aItems[0].pMenuIcon, g_NAV_Icons_Large[FISH1_ICON]);
  // The width counts the title, a dash and the waypoint's name.
  const FONT_DEF* pFont = myriad_pro_size17_font_def_ptr;
  auto width = [&](const char* z) { return G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z)); };
  EXPECT_EQ(T_MENU_u32FindMinMenuWidths(1), width("One") + 20 + width("-") + width("Reef"));
  // In a wide language every part is measured as wide text, the dash too
  // (a narrow dash was read past its end).
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  auto wide = [](const std::string& z) {
    std::string w;
    for (char ch : z) w += std::string{'\0', ch};
    return w + std::string(2, '\0');
  };
  auto wideWidth = [&](const std::string& z) {
    return G_STRING_u32GetWidth(arialuni_size17_font_def_ptr, reinterpret_cast<const U8*>(wide(z).c_str()));
  };
  EXPECT_EQ(T_MENU_u32FindMinMenuWidths(1), wideWidth("One") + 20 + wideWidth("-") + wideWidth("Reef"));
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
}

TEST(MenuLayersFatal, AnActionListBoundToAnUnknownEntryEndsTheProcess) {
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([] {
    struct Run : MenuLayers {
      void TestBody() override {}
    } run;
    run.SetUp();
    OpenActionList(H_DBIDS_Id("ZZZZ"));
    T_MENU_u32FindMinMenuWidths(1);
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 10);
  EXPECT_NE(r.sOutput.find("FCID Not in menu list"), std::string::npos) << r.sOutput;
}

namespace {

// The names of nine X-press items, one table each.
const char* g_aNames[9][NUMBER_OF_LANGUAGES];
LANGUAGE_TEXT HotItem(int i) {
  for (const char*& z : g_aNames[i]) z = "Item";
  return g_aNames[i];
}

constexpr S32 kView = 29;  // the view the fixture shows

}  // namespace

TEST_F(MenuLayers, TheXPressListShowsSevenRowsAndScrollsWithTheHighlight) {
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(HotItem(i), nullptr,
                                              static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i), RunAction,
                                              FALSE, M_BASIC, kView, SPLIT_FULL_WINDOW));
  }
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  ASSERT_EQ(Menu().nItems, 9);
  struct STEP {
    CURSOR_POSITION move;  // CURSOR_UP: none
    int nMoves;
    S32 top, bottom;
  } aSteps[] = {
      {CURSOR_UP, 0, 0, 6},                              // first item: rows 0-6
      {CURSOR_SOUTH, 6, 0, 6},                           // the seventh row: no scroll yet
      {CURSOR_SOUTH, 1, 1, 7},                           // below it: the highlighted row is the last shown
      {CURSOR_SOUTH, 1, 2, 8}, {CURSOR_SOUTH, 1, 0, 6},  // wrapped to the first: back to rows 0-6
  };
  for (const STEP& st : aSteps) {
    for (int i = 0; i < st.nMoves; ++i) Cursor(st.move);
    Screen s;
    T_MENU_vDrawHotMenuLayer(&s.bmp, nullptr);
    EXPECT_EQ(Menu().s32Top, st.top) << "after " << st.nMoves << " moves";
    EXPECT_EQ(Menu().s32Bottom, st.bottom);
    // 378 wide, seven rows and a footer band hanging from the top.
    EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, 378u);
    const int left = -1 + (800 - 378) / 2;
    const int y0 = 478 - 54 * 7 - 24;
    EXPECT_EQ(s.At(left, y0), Slot(32)) << "frame's lower-left corner";
    EXPECT_EQ(s.At(left, y0 - 1), kBackground);
    if (Menu().iSelected != st.top) {
      EXPECT_EQ(s.At(left + 200, 478), Slot(236)) << "top line";
    }
  }
}

TEST_F(MenuLayers, TheViewSelectionMenuHasAViewsTitleAndIsAtLeast410Wide) {
  constexpr S32 kViewSelection = VIRTUAL_DISPLAY_VIEW_LAYER;
  ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(View_Sonar, nullptr, NO_PRIORITY, RunAction, FALSE, M_BASIC,
                                            kViewSelection, 1));
  Barrier();
  U_MENU_vActivateSpecifiedHotMenu(kViewSelection);
  Barrier();
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  Screen s;
  T_MENU_vDrawHotMenuLayer(&s.bmp, nullptr);
  EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, 410u);
  const int left = -1 + (800 - 410) / 2;
  EXPECT_EQ(s.At(left + 200, 441 + 2), Slot(238)) << "title band";
  EXPECT_EQ(s.At(left + 1, 386 + 20), Slot(241)) << "the first row under the title";
}

TEST_F(MenuLayers, AnEmptiedXPressMenuClosesAtItsNextDraw) {
  ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(I1, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC, kView,
                                            SPLIT_FULL_WINDOW));
  Press(KEY_MENU);
  ASSERT_EQ(Cmnu(), EXPRESS_MENU);
  ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(I1, kView, SPLIT_FULL_WINDOW));
  Barrier();
  Screen s;
  T_MENU_vDrawHotMenuLayer(&s.bmp, nullptr);
  EXPECT_EQ(Cmnu(), NO_MENU);
}

namespace {

constexpr FOURCHARID kLevel = H_DBIDS_Id("TLVL");
const MENU_LIMITS kTen[] = {{U_NONE, 0, 10, 1}};

}  // namespace

TEST_F(MenuLayers, TheOneRowFormShowsBandsTowardsTheOtherItems) {
  H_DATABASE_bUpdateEverythingU32(kLevel, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterHotSliderMenu(HotItem(i), nullptr,
                                              static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i), kLevel, kTen,
                                              nullptr, nullptr, nullptr, M_BASIC, kView, SPLIT_FULL_WINDOW));
  }
  const int left = -1 + (800 - 378) / 2;
  struct CASE {
    int k;
    bool bUpper, bLower;
  } aCases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
  for (const CASE& c : aCases) {
    Press(KEY_MENU);
    ASSERT_EQ(Cmnu(), EXPRESS_MENU);
    // The menu opens on the item used last: walk to item k.
    for (int i = 0; i < 3 && Menu().iSelected != c.k; ++i) Cursor(CURSOR_SOUTH);
    ASSERT_EQ(Menu().iSelected, c.k);
    Screen list;
    T_MENU_vDrawHotMenuLayer(&list.bmp, nullptr);  // the list places the row
    SideAndRelease(CURSOR_EAST);
    ASSERT_FALSE(Menu().bShowList);
    Screen s;
    T_MENU_vDrawHotMenuLayer(&s.bmp, nullptr);
    const int y = 425 - 54 * c.k;
    EXPECT_EQ(s.At(left + 5, std::min(y + 56, 479)) == Slot(237), c.bUpper) << "upper band, item " << c.k;
    EXPECT_EQ(s.At(left + 5, y - 10) == Slot(237), c.bLower) << "lower band, item " << c.k;
    EXPECT_EQ(s.At(left, y + 20), Slot(32)) << "outline, item " << c.k;
    Press(KEY_EXIT);
    Press(KEY_EXIT);
    Advance(1000);
  }
}

namespace {

// The quick setup of n sliders, opened as the start-up opens it.
void OpenQuickSetup(int n) {
  H_DATABASE_bUpdateEverythingU32(kLevel, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterQuickSliderMenu(HotItem(i), static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i),
                                                kLevel, kTen, nullptr, nullptr, nullptr, M_BASIC));
  }
  MenuTask::Barrier();
  T_MENU_vActivateQuickMenu();
  MenuTask::Barrier();
  ASSERT_EQ(MenuTask::Cmnu(), QUICK_SETUP_MENU);
}

}  // namespace

TEST_F(MenuLayers, TheQuickSetupShowsFourRowsInAFrameForAllItems) {
  ASSERT_NO_FATAL_FAILURE(OpenQuickSetup(5));
  Screen s;
  T_MENU_vDrawQuickMenuLayer(&s.bmp, nullptr);
  EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, 418u);
  const int left = -1 + (800 - 418) / 2;
  const int y0 = 438 - 54 * 5;
  EXPECT_EQ(s.At(left, y0), Slot(32)) << "the frame holds all five items";
  EXPECT_EQ(s.At(left, y0 - 1), kBackground);
  EXPECT_EQ(s.At(left + 200, 441 + 2), Slot(238)) << "title band";
  EXPECT_EQ(s.At(left + 1, 386 + 20), Slot(241)) << "the first row highlighted";
  // Four rows: separators under rows 0-2, none under row 3 (and no fifth).
  EXPECT_EQ(s.At(left + 12, 386 - 54 * 2), Slot(236));
  EXPECT_EQ(s.At(left + 12, 386 - 54 * 3), Slot(237));
}

TEST_F(MenuLayers, TheConfirmationAsksWithTheChoiceBeforeTheTitle) {
  LANGUAGE_TEXT_TABLE static s_Delete = {LANG_UNTRANSLATED("Delete")};
  LANGUAGE_TEXT_TABLE static s_Files = {LANG_UNTRANSLATED("Files")};
  static const LANGUAGE_TEXT s_aChoices[] = {s_Delete};
  static const MENU_ACTION_FUNCTION s_aActions[] = {RunAction};
  static const BOOLEAN s_aConfirm[] = {TRUE};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionListMenu(s_Files, TabA, MENU_PRIORITY_0, s_aChoices, s_aActions, 1,
                                                 M_BASIC, 0, s_aConfirm));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  SideAndRelease(CURSOR_EAST);  // opens the list
  SideAndRelease(CURSOR_EAST);  // asks
  ASSERT_TRUE(Menu().bConfirmShown);
  Screen s;
  T_MENU_vDrawConfirmMenuLayer(&s.bmp, nullptr);
  Screen want;
  U_DIALOG_vDrawDialogWithConfirm(&want.bmp, "Confirm", "Delete Files",
                                  const_cast<FONT_DEF*>(myriad_pro_size17_font_def_ptr), "No", "Yes",
                                  JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0);
}

// --- sub-menu placement, title icons and rows ---------------------------------------------

namespace {

LANGUAGE_TEXT_TABLE Level1 = {LANG_UNTRANSLATED("Level one")};
LANGUAGE_TEXT_TABLE Level2 = {LANG_UNTRANSLATED("Level two")};
LANGUAGE_TEXT_TABLE Level3 = {LANG_UNTRANSLATED("Level three")};
LANGUAGE_TEXT_TABLE Deep = {LANG_UNTRANSLATED("A sub-menu title long enough to pass its 385 px")};

// Opens the first item of the highlighted row's sub-menu: right on it.
void EnterKey() { MenuTask::SideAndRelease(CURSOR_EAST); }

U32 BoldWidth(const char* z) {
  return G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, reinterpret_cast<const U8*>(z));
}

}  // namespace

// A main-menu item "Open" in tab A leading to the sub-menu named pName
// (one per test: the menu task keeps the list of names).
void LeadTo(LANGUAGE_TEXT pName) {
  static LANGUAGE_TEXT s_aNames[1];
  s_aNames[0] = pName;
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_0, s_aNames, s_aNames, nullptr, 1, M_BASIC));
}

// The main menu, then the sub-menu of its first item.
void OpenSubMenu() {
  MenuTask::OpenMain();
  MenuTask::Cursor(CURSOR_SOUTH);
  EnterKey();
  ASSERT_EQ(MenuTask::Cmnu(), MAIN_SUB_MENU);
}

// Closes every open menu with EXIT and lets the exit timer run out.
void CloseAll() {
  for (int i = 0; i < 6 && MenuTask::Cmnu() != NO_MENU; ++i) MenuTask::Press(KEY_EXIT);
  ASSERT_EQ(MenuTask::Cmnu(), NO_MENU);
  Advance(1000);
}

TEST_F(MenuLayers, AWidenedSubMenuIsFlushRightOnlyAtTheThirdLevel) {
  // The long-titled sub-menu Deep is reached at three levels:
  //   main "Two" -> Deep;  main "Open" -> Level one "Two" -> Deep;
  //   main "Open" -> Level one "One" -> Level two "Three" -> Deep.
  static const LANGUAGE_TEXT s_a1[] = {Level1};
  static const LANGUAGE_TEXT s_a2[] = {Level2};
  static const LANGUAGE_TEXT s_aDeep[] = {Deep};
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(Open, TabA, MENU_PRIORITY_0, s_a1, s_a1, nullptr, 1, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainSubMenu(I2, TabA, MENU_PRIORITY_1, s_aDeep, s_aDeep, nullptr, 1, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuSubMenu(I1, Level1, nullptr, MENU_PRIORITY_0, s_a2, s_a2, nullptr, 1, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterSubMenuSubMenu(I2, Level1, nullptr, MENU_PRIORITY_1, s_aDeep, s_aDeep, nullptr,
                                             1, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterSubMenuSubMenu(I3, Level2, nullptr, MENU_PRIORITY_0, s_aDeep, s_aDeep, nullptr,
                                             1, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I1, Deep, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  const U32 tw = BoldWidth(Deep[0]);
  ASSERT_GT(tw, 385u);
  const int centred = -1 + (800 - 410) / 2;  // the anchor of the 410 px the items need
  const struct {
    const char* zPath;  // S: down, E: into the sub-menu
    ACTIVE_MENU eKind;
    int left;
  } aCases[] = {{"SSE", MAIN_SUB_MENU, centred},
                {"SESE", MAIN_SUB_MENU_1, centred},
                {"SEEE", MAIN_SUB_MENU_2, 775 - int(tw)}};
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.zPath);
    OpenMain();
    for (const char* p = c.zPath; *p != 0; ++p) {
      if (*p == 'S') Cursor(CURSOR_SOUTH);
      if (*p == 'E') EnterKey();
    }
    ASSERT_EQ(Cmnu(), U32(c.eKind));
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    EXPECT_EQ(T_MENU_u32GetMinMenuWidth() - 1, tw + 25) << "widened by its title";
    EXPECT_EQ(s.At(c.left, 460), Slot(32)) << "the title bar's left edge";
    EXPECT_EQ(s.At(c.left - 1, 460), kBackground);
    EXPECT_EQ(s.At(c.left + 1, 386 + 20), Slot(241)) << "the highlighted row under it";
    CloseAll();
  }
}

TEST_F(MenuLayers, AHighlightedDataBoxChoiceMovesTheSubMenuToX10) {
  ASSERT_NO_FATAL_FAILURE(LeadTo(Sub));
  // An ordinary row, then the first and the last data-box choice.
  const struct {
    LANGUAGE_TEXT pTitle;
    MENU_PRIORITY ePriority;
    int left;
  } aRows[] = {{I1, MENU_PRIORITY_0, -1 + (800 - 410) / 2},
               {I2, MENU_NMEA2K_DATA_BOX1, 10},
               {I3, MENU_NMEA2K_DATA_BOX18, 10}};
  for (const auto& r : aRows) {
    ASSERT_TRUE(
        U_MENU_bRegisterSubMenuActionMenu(r.pTitle, Sub, nullptr, r.ePriority, RunAction, FALSE, M_BASIC));
  }
  ASSERT_NO_FATAL_FAILURE(OpenSubMenu());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) Cursor(CURSOR_SOUTH);
    ASSERT_EQ(Menu().iSelected, i);
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    const int left = aRows[i].left;
    EXPECT_EQ(s.At(left, 460), Slot(32)) << "title bar";
    EXPECT_EQ(s.At(left - 1, 460), kBackground);
    EXPECT_EQ(s.At(left, 386 - 54), Slot(32)) << "the list's frame";
    EXPECT_EQ(s.At(left + 1, 386 - 54 * i + 20), Slot(241)) << "the highlighted row";
  }
}

namespace {

// The check mark of a row: its context word.
BOOLEAN CheckOfContext(U32 u32Context) { return u32Context != 0 ? TRUE : FALSE; }
BOOLEAN SetNothing(U32) { return TRUE; }

// A pixel of the radio icons where "on" and "off" differ over the menu's
// body, taken near the middle (away from the highlight's frames), and the
// colours each leaves there.
struct RADIO_PROBE {
  int dx, dy;
  COLOR on, off;
};
RADIO_PROBE RadioProbe() {
  Screen on, off;
  const POINT at = {0, 0};
  U_MENU_vSlotFill(&on.bmp, 237, 0, 0, 54, 54);
  U_MENU_vSlotFill(&off.bmp, 237, 0, 0, 54, 54);
  G_ICON_vPut(&on.bmp, &Tarsel_9_10_Radio_On, &at);
  G_ICON_vPut(&off.bmp, &Tarsel_9_10_Radio_Off, &at);
  for (int r = 0; r < 27; ++r) {
    for (int dy = 27 - r; dy <= 27 + r; ++dy) {
      for (int dx = 27 - r; dx <= 27 + r; ++dx) {
        if (on.At(dx, dy) != off.At(dx, dy)) return {dx, dy, on.At(dx, dy), off.At(dx, dy)};
      }
    }
  }
  ADD_FAILURE() << "the two radio icons look alike";
  return {};
}

}  // namespace

TEST_F(MenuLayers, CheckRowsShowTheOnRadioExactlyWhenTheirMarkIsSet) {
  ASSERT_NO_FATAL_FAILURE(LeadTo(Sub));
  // Rows 0-3: check box on, check box off, check list on, check list off.
  const struct {
    LANGUAGE_TEXT pTitle;
    bool bBox;
    U32 u32Context;
  } aRows[] = {{I1, true, 7}, {I2, true, 0}, {I3, false, 1}, {Open, false, 0}};
  for (int i = 0; i < 4; ++i) {
    const auto& r = aRows[i];
    const MENU_PRIORITY e = static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i);
    ASSERT_TRUE(r.bBox ? U_MENU_bRegisterSubMenuCheckBoxMenu(r.pTitle, Sub, nullptr, e, r.u32Context,
                                                             CheckOfContext, SetNothing, M_BASIC)
                       : U_MENU_bRegisterSubMenuCheckListMenu(r.pTitle, Sub, nullptr, e, r.u32Context,
                                                              CheckOfContext, SetNothing, M_BASIC));
  }
  ASSERT_NO_FATAL_FAILURE(OpenSubMenu());
  const RADIO_PROBE probe = RadioProbe();
  // Each row in turn highlighted: the active row draws its radio again.
  for (int k = 0; k < 4; ++k) {
    if (k > 0) Cursor(CURSOR_SOUTH);
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
    const int left = -1 + (800 - W) / 2;
    for (int i = 0; i < 4; ++i) {
      const int x = left + W - 5 - int(G_ICON_u32GetWidth(&Tarsel_9_10_Radio_Off));
      const int y = 386 - 54 * i;
      EXPECT_EQ(s.At(x + probe.dx, y + probe.dy), aRows[i].u32Context != 0 ? probe.on : probe.off)
          << "row " << i << ", row " << k << " highlighted";
    }
  }
  // A check row's width: its title and the radio icon.
  EXPECT_EQ(T_MENU_u32FindMinMenuWidths(1),
            G_STRING_u32GetWidth(myriad_pro_size17_font_def_ptr, reinterpret_cast<const U8*>("One")) +
                G_ICON_u32GetWidth(&Tarsel_9_10_Radio_Off) + 22);
}

namespace {

// The anchor-status icon's place in the title bar of a sub-menu W wide.
POINT AnchorIconAt(const ICON* p, int left, int W) {
  return {left + W - 10 - int(G_ICON_u32GetWidth(p)), 441 + (40 - int(G_ICON_u32GetHeight(p))) / 2};
}

}  // namespace

TEST_F(MenuLayers, TheAnchorSubMenuShowsThePairedAnchorsStatusInItsTitleBar) {
  ASSERT_NO_FATAL_FAILURE(LeadTo(Vorrel));
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I1, Vorrel, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_NO_FATAL_FAILURE(OpenSubMenu());
  const FOURCHARID kHigh = H_DBIDS_Id("SBT1"), kLow = H_DBIDS_Id("SBT2"), kFound = H_DBIDS_Id("IBTT");
  auto set = [](FOURCHARID id, int n) {
    if (n < 0) {
      H_DATABASE_vDeleteEntry(id);
    } else {
      H_DATABASE_bUpdateEverythingU32(id, U32(n), P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
  };
  // No address at all: the title bar without an icon.
  set(kHigh, -1);
  set(kLow, -1);
  set(kFound, -1);
  Screen plain;
  T_MENU_vDrawSubMenuLayer(&plain.bmp, nullptr);
  const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
  const int left = -1 + (800 - W) / 2;
  const struct {
    int high, low, found;  // -1: the entry is missing
    const ICON* pIcon;     // null: none
  } aCases[] = {
      {0x00001A2B, 0x3C4D5E6F, 1, &CV_Tbt_Icon_devicelist_Icon_paired_connected},
      {0x00001A2B, 0x3C4D5E6F, 0, &CV_Tbt_Icon_devicelist_paired_notconnected},
      {0x00001A2B, 0x3C4D5E6F, -1, &CV_Tbt_Icon_devicelist_paired_notconnected},
      {0, 1, 1, &CV_Tbt_Icon_devicelist_Icon_paired_connected},  // only the low half set
      {1, 0, 1, &CV_Tbt_Icon_devicelist_Icon_paired_connected},  // only the high half set
      {0, 0, 1, nullptr},                                        // no anchor paired
      {-1, 5, 1, nullptr},                                       // half of the address unknown
      {5, -1, 1, nullptr},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(testing::Message() << c.high << " " << c.low << " " << c.found);
    set(kHigh, c.high);
    set(kLow, c.low);
    set(kFound, c.found);
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    Screen want;
    std::memcpy(want.pixels.data(), plain.pixels.data(), 800 * 480 * 2);
    if (c.pIcon != nullptr) {
      POINT at = AnchorIconAt(c.pIcon, left, W);
      G_ICON_vPut(&want.bmp, c.pIcon, &at);
    }
    EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0);
  }
}

namespace {

// Whether a row at (left, y) shows a title: white text where titles go.
bool TitleInk(const Screen& s, int left, int y) {
  for (int yy = y + 28; yy < y + 50; ++yy) {
    for (int x = left + 11; x < left + 60; ++x) {
      if (s.At(x, yy) == Slot(35)) return true;
    }
  }
  return false;
}

// The menu task reads the model at its start: an ice-fishing model.
class IceModelLayers : public MenuLayers {
 public:
  void BeforeStart() override {
    H_DATABASE_bUpdateEverythingU32(DBID_SMDL, 600, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

}  // namespace

TEST_F(IceModelLayers, TheQuickSetupShowsSixRowsAndScrollsBelowThem) {
  // Seven items: the frame for all of them ends above the notice band.
  ASSERT_NO_FATAL_FAILURE(OpenQuickSetup(7));
  const int left = -1 + (800 - 418) / 2;
  const int y0 = 438 - 54 * 7;
  struct STEP {
    int nDown;  // moves down before the draw
    int top;    // first row shown
  } aSteps[] = {{0, 0}, {5, 0}, {1, 1}};
  for (const STEP& st : aSteps) {
    for (int i = 0; i < st.nDown; ++i) Cursor(CURSOR_SOUTH);
    SCOPED_TRACE(Menu().iSelected);
    Screen s;
    T_MENU_vDrawQuickMenuLayer(&s.bmp, nullptr);
    EXPECT_EQ(s.At(left, y0), Slot(32)) << "the frame holds all seven items";
    EXPECT_EQ(s.At(left, y0 - 1), kBackground);
    // Six rows: a title in each of six row bands, none in a seventh.
    for (int j = 0; j < 7; ++j) {
      EXPECT_EQ(TitleInk(s, left, 386 - 54 * j), j < 6) << "row band " << j;
    }
    EXPECT_EQ(s.At(left + 1, 386 - 54 * (Menu().iSelected - st.top) + 20), Slot(241)) << "highlight";
    EXPECT_EQ(Menu().s32Top, st.top);
  }
}

// --- the width pass -------------------------------------------------------------------------

namespace {

U32 Regular(const char* z) {
  return G_STRING_u32GetWidth(myriad_pro_size17_font_def_ptr, reinterpret_cast<const U8*>(z));
}
U32 Bold14(const char* z) {
  return G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, reinterpret_cast<const U8*>(z));
}
// The selection box's arrow size: the height made odd, halved, plus one.
U32 Arrow(U32 h) { return (h % 2 == 0 ? h - 1 : h) / 2 + 1; }

DB_DATA_TYPE S(S32 n) {
  DB_DATA_TYPE v{};
  v.s32Val = n;
  return v;
}
DB_DATA_TYPE U(U32 n) {
  DB_DATA_TYPE v{};
  v.u32Val = n;
  return v;
}
DB_DATA_TYPE F(float f) {
  DB_DATA_TYPE v{};
  v.fVal = f;
  return v;
}

}  // namespace

TEST_F(MenuLayers, ANumericEntryBoxHoldsTheDigitsOfItsWiderLimit) {
  const struct {
    DATA_FORMAT format;
    DB_DATA_TYPE min, max;
    U8 u8Precision;
    const char* zZeros;
  } aCases[] = {
      {DF_SIGNED32, S(-40), S(100), 0, "0000"},  // three digits and a sign
      {DF_SIGNED32, S(-40), S(-5), 0, "00"},     // limits at or below 0 count one digit and the sign
      {DF_UNSIGNED32, U(0), U(1000), 0, "0000"}, {DF_UNSIGNED32, U(0), U(0), 0, "0"},
      {DF_FLOAT, F(0), F(99.5f), 1, "000"},  // two digits and one decimal
      {DF_FLOAT, F(-5), F(0), 2, "000"},     // a negative float limit counts as 0
  };
  for (const auto& c : aCases) {
    M_NUMERIC_ENTRY_PARAMETERS p{};
    p.minValue = c.min;
    p.maxValue = c.max;
    p.u8precision = c.u8Precision;
    EXPECT_EQ(T_MENU_u32FindNumericEntryBoxWidth(&p, c.format), Bold14(c.zZeros) + 6) << c.zZeros;
  }
}

namespace {

constexpr FOURCHARID kPick = H_DBIDS_Id("TPCK");
constexpr FOURCHARID kRange = H_DBIDS_Id("TRNG");
constexpr FOURCHARID kSigned = H_DBIDS_Id("TSGN");
LANGUAGE_TEXT_TABLE ChoiceA = {LANG_UNTRANSLATED("Low")};
LANGUAGE_TEXT_TABLE ChoiceB = {LANG_UNTRANSLATED("Highest")};
LANGUAGE_TEXT_TABLE ChoiceWide = {LANG_UNTRANSLATED(
    "A choice so wide that its selection box would pass the place where such boxes must stop on the screen")};
const LANGUAGE_TEXT Choices[] = {ChoiceA, ChoiceB};
const LANGUAGE_TEXT WideChoices[] = {ChoiceA, ChoiceWide};
const U32 ChoiceValues[] = {1, 2};
const MENU_LIMITS kHundred[] = {{U_NONE, 0, 100, 1}};
const MENU_LIMITS kSignedRange[] = {{U_NONE, -40, 100, 1}};

}  // namespace

TEST_F(MenuLayers, EachKindOfItemNeedsItsOwnTopAndBottomRowWidths) {
  H_DATABASE_bUpdateEverythingU32(kPick, 2, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(kRange, 8, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(kSigned, 7, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  const U32 a = Arrow(G_FONTS_u32GetHeight(myriad_pro_bold_size14_font_def_ptr));
  const U32 t = Regular("One");
  // Each case a menu of its own: the registrations, then the width the
  // pass must find for its items (the first one highlighted).
  const struct {
    const char* zWhat;
    std::function<void()> registerItems;
    S16 nItems;
    std::function<U32(const T_MENU_SNAPSHOT&, S32 left)> width;
  } aCases[] = {
      {"an action: its title",
       [] { U_MENU_bRegisterMainActionMenu(I1, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC); }, 1,
       [&](const T_MENU_SNAPSHOT&, S32) { return t + 20; }},
      {"a highlighted selection box: its box, at least 148 wide, and arrows",
       [] {
         U_MENU_bRegisterMainSelectorMenu(I1, TabA, MENU_PRIORITY_0, kPick, 2, Choices, ChoiceValues,
                                          M_BASIC);
       },
       1,
       [&](const T_MENU_SNAPSHOT&, S32) {
         return std::max({t + 20, 148 + 2 * a + 28, (Bold14("Highest") + 1) / 2 * 2 + 4 + 2 * a + 28});
       }},
      {"a selection box not highlighted: its choice",
       [] {
         U_MENU_bRegisterMainActionMenu(I2, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC);
         U_MENU_bRegisterMainSelectorMenu(I1, TabA, MENU_PRIORITY_1, kPick, 2, Choices, ChoiceValues,
                                          M_BASIC);
       },
       2,
       [&](const T_MENU_SNAPSHOT&, S32) { return std::max(Regular("Two") + 20, Regular("Highest") + 20); }},
      {"a selection box too wide: stopped at x = 750",
       [] {
         U_MENU_bRegisterMainSelectorMenu(I1, TabA, MENU_PRIORITY_0, kPick, 2, WideChoices, ChoiceValues,
                                          M_BASIC);
       },
       1, [&](const T_MENU_SNAPSHOT&, S32 left) { return U32(750 - left) + 2 * a + 28; }},
      {"a slider: its value as fours, and its scale's ends",
       [] {
         U_MENU_bRegisterMainSliderMenu(I1, TabA, MENU_PRIORITY_0, kRange, kHundred, nullptr, nullptr,
                                        nullptr, M_BASIC);
       },
       1,
       [&](const T_MENU_SNAPSHOT& m, S32) {
         std::string fours(std::strlen(m.aItems[0].value_string), '4');
         return std::max(t + 20 + BoldWidth(fours.c_str()), BoldWidth("0") + 4 + BoldWidth("100") + 162);
       }},
      {"a signed numeric entry: its ends and its box",
       [] {
         U_MENU_bRegisterMainNumEntryMenu(I1, TabA, MENU_PRIORITY_0, kSigned, kSignedRange, nullptr, nullptr,
                                          nullptr, M_BASIC);
       },
       1,
       [&](const T_MENU_SNAPSHOT& m, S32) {
         const U32 units = BoldWidth(H_DATABASE_pcUnitsString(m.aItems[0].units, 0));
         return std::max(units + t + std::max(BoldWidth("-40"), BoldWidth("100")) + 36,
                         BoldWidth("-40") + BoldWidth("100") + 4 + Bold14("0000") + 6 + 60);
       }},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    c.registerItems();
    OpenMain();
    ASSERT_EQ(Menu().nItems, c.nItems);
    const S32 left = T_MENU_s32FindLeftMenuAnchor();  // of the width found before
    const U32 want = c.width(Menu(), left);
    EXPECT_EQ(T_MENU_u32FindMinMenuWidths(c.nItems), want);
    CloseAll();
    for (LANGUAGE_TEXT p : {I1, I2}) U_MENU_bUnregisterMainMenuItem(p, TabA);
    Barrier();
  }
  // No items: room for the notice that there are none.
  EXPECT_EQ(T_MENU_u32FindMinMenuWidths(0), Regular("No Menus Available") + 12);
}

// --- the main list's edge cases -------------------------------------------------------------

namespace {

// Whether the icon stands at (x, y): its opaque pixels (those it leaves
// alike on black and on white) are there.
// Pixels within `inset` of the icon's border are not looked at (where other
// drawing may lie over it).
bool IconAt(const Screen& s, const ICON* p, int x, int y, int inset = 0) {
  Screen black, white;
  std::fill(black.pixels.data(), black.pixels.data() + 800 * 480, COLOR(0x0000));
  std::fill(white.pixels.data(), white.pixels.data() + 800 * 480, COLOR(0xFFFF));
  POINT at = {0, 0};
  G_ICON_vPut(&black.bmp, p, &at);
  G_ICON_vPut(&white.bmp, p, &at);
  int nOpaque = 0;
  const int w = int(G_ICON_u32GetWidth(p)), h = int(G_ICON_u32GetHeight(p));
  for (int j = inset; j < h - inset; ++j) {
    for (int i = inset; i < w - inset; ++i) {
      if (black.At(i, j) != white.At(i, j)) continue;
      ++nOpaque;
      if (s.At(x + i, y + j) != black.At(i, j)) return false;
    }
  }
  return nOpaque > 0;
}

}  // namespace

TEST_F(MenuLayers, AMainMenuWithoutItemsSaysSoInItsFirstRow) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  OpenMain();
  ASSERT_EQ(Menu().nItems, 0);
  Screen s;
  Main(s);
  const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
  const int left = T_MENU_s32FindLeftMenuAnchor();
  // The one row as it should stand: the body and the notice in white.
  Screen want;
  std::memcpy(want.pixels.data(), s.pixels.data(), 800 * 480 * 2);
  U_MENU_vSlotFill(&want.bmp, 237, left + 1, 439 - 54, W, 54);
  POINT at = {left + 11, 417};
  G_STRING_vPut(&want.bmp, Slot(35), &at, myriad_pro_size17_font_def_ptr,
                reinterpret_cast<const U8*>("No Menus Available"));
  EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0);
  EXPECT_EQ(s.At(left, 438 - 54), Slot(32)) << "a frame of one row";
  EXPECT_EQ(s.At(left + 5, 437 - 54), kBackground);
}

TEST_F(MenuLayers, ALongMainListShowsTheArrowsOfTheRowsItHides) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(
        HotItem(i), TabA, static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + i), RunAction, FALSE, M_BASIC));
  }
  OpenMain();
  ASSERT_EQ(Menu().nItems, 9);
  // The footer band under seven rows, and the arrows it must hold.
  const int yBand = 440 - 54 * 7 - 24;
  struct STEP {
    int nMoves;  // first: down (from the tab row to the first row, then on) or, negative, up
    S32 top;
    const ICON* pArrows;
  } aSteps[] = {{0, 0, &CV_Tarsel_Footer_Down},  // the tab highlighted, rows 0-6
                {9, 2, &CV_Tarsel_Footer_Up},    // the last row: rows 2-8
                {-7, 1, &CV_Tarsel_Footer_Both}};
  for (const STEP& st : aSteps) {
    for (int i = 0; i < std::abs(st.nMoves); ++i) Cursor(st.nMoves > 0 ? CURSOR_SOUTH : CURSOR_NORTH);
    Screen s;
    Main(s);
    SCOPED_TRACE(Menu().iSelected);
    ASSERT_EQ(Menu().s32Top, st.top);
    const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
    const int left = T_MENU_s32FindLeftMenuAnchor();
    Screen want;
    std::memcpy(want.pixels.data(), s.pixels.data(), 800 * 480 * 2);
    U_MENU_vSlotFill(&want.bmp, 237, left + 1, yBand, W, 23);
    POINT at = {left, yBand};
    T_MENU_vDrawMoreDownTab(&want.bmp, &at, U32(W), st.pArrows != &CV_Tarsel_Footer_Down,
                            st.pArrows != &CV_Tarsel_Footer_Up, FALSE, FALSE);
    U_MENU_vSlotLine(&want.bmp, 239, left + 1, yBand - 1, left + W, yBand - 1);
    EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0) << "the footer band";
    if (Menu().iSelected != st.top + 6) {
      EXPECT_EQ(s.At(left + 12, 385 - 54 * 6), Slot(236)) << "with a footer the last row has its separator";
    }
    EXPECT_EQ(s.At(left, yBand - 2), Slot(32)) << "the frame closes under the band";
  }
}

TEST_F(MenuLayers, AChosenTabThatIsHiddenGivesWayToSetup) {
  // Alarms only for advanced users, before Setup.
  ASSERT_TRUE(U_MENU_bRegisterTab(TabB, ALARM_TAB_PRIORITY, &Alarm_icon, M_ADVANCED));
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, TabB, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I2, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  // The menu task follows the user mode (it registers for it when the
  // system runs).
  ASSERT_TRUE(H_DATABASE_bRegisterForDataWithConditions(DBID_CUSR, M_MENU, TRUE, FALSE, FALSE));
  OpenMain();
  SideAndRelease(CURSOR_WEST);  // to the Alarms tab
  ASSERT_EQ(Menu().s32ActiveTab, ALARM_TAB_PRIORITY);
  // The user mode drops to basic while the menu is open: Alarms is hidden.
  H_DATABASE_bUpdateValueU32(DBID_CUSR, M_BASIC, P_NORMAL);
  Barrier();
  Screen s;
  Main(s);
  EXPECT_EQ(Menu().s32ActiveTab, SETUP_TAB_PRIORITY);
  EXPECT_EQ(Titles(), std::vector<LANGUAGE_TEXT>{I2});
  // Setup is the only tab: chosen (amber) at the strip's left end, with the
  // highlighted twin of its icon.
  const int left = T_MENU_s32FindLeftMenuAnchor();
  EXPECT_EQ(s.At(left + 1, 460), Slot(241));
  const FONT_DEF* f = myriad_pro_size17_font_def_ptr;
  const int H = int(G_FONTS_u32GetHeight(f)), A = int(G_FONTS_u32GetAscenderHeight(f)),
            D = int(G_FONTS_u32GetDescenderHeight(f));
  const int base = 438 + (40 - H) / 2 + D;
  const int yIcon = base + 2 + (H - D - A) / 2 - int(G_ICON_u32GetHeight(&Setup_icon_over)) / 2;
  EXPECT_TRUE(IconAt(s, &Setup_icon_over, left + 1 + 9, yIcon)) << "the _over twin";
  EXPECT_FALSE(IconAt(s, &Setup_icon, left + 1 + 9, yIcon));
}

// --- sub-menu titles --------------------------------------------------------------------------

TEST_F(MenuLayers, ASubMenuKindWithAnEmptyListDrawsNothing) {
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(I1, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  Barrier();
  // A sub-menu kind forced with no sub-menu open: no list, no title.
  T_MENU_vUpdateActivateMenu(MAIN_SUB_MENU);
  ASSERT_EQ(Cmnu(), MAIN_SUB_MENU);
  T_MENU_vUpdateActiveMenuList();
  Screen s, blank;
  T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
  EXPECT_EQ(std::memcmp(s.pixels.data(), blank.pixels.data(), 800 * 480 * 2), 0);
}

namespace {

LANGUAGE_TEXT_TABLE Nmea = {LANG_UNTRANSLATED("NMEA 2000 Devices")};
LANGUAGE_TEXT_TABLE Plain = {LANG_UNTRANSLATED("Plain")};

}  // namespace

TEST_F(MenuLayers, AnXPressSubMenuShowsTheIconOfItsViewBeforeItsTitle) {
  const struct {
    LANGUAGE_TEXT pName;
    const ICON* pIcon;  // null: none
  } aCases[] = {{View_Sonar, &SonarTab_icon_over}, {View_Radar, &Radar_icon_over},
                {View_Chart, &ChartTab_icon_over}, {View_System, &System_icon_over},
                {Nmea, &NMEA2K_icon_over},         {Plain, nullptr}};
  const ICON* const apAll[] = {&SonarTab_icon_over, &Radar_icon_over, &ChartTab_icon_over, &System_icon_over,
                               &NMEA2K_icon_over};
  static LANGUAGE_TEXT s_aName[1];
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pName[0]);
    s_aName[0] = c.pName;
    ASSERT_TRUE(U_MENU_bRegisterHotSubMenuWithNoArrow(Open, nullptr, MENU_PRIORITY_0, s_aName, s_aName,
                                                      nullptr, 1, M_BASIC, kView, SPLIT_FULL_WINDOW));
    ASSERT_TRUE(U_MENU_bRegisterHotSubMenuActionMenu(I1, c.pName, nullptr, MENU_PRIORITY_0, RunAction, FALSE,
                                                     M_BASIC));
    Press(KEY_MENU);
    ASSERT_EQ(Cmnu(), EXPRESS_MENU);
    Cursor(CURSOR_EAST);
    Release(CURSOR_EAST);
    ASSERT_EQ(Cmnu(), EXPRESS_SUB_MENU);
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    const int left = T_MENU_s32FindLeftMenuAnchor();
    const int y = 441 + (40 - 34) / 2;
    for (const ICON* p : apAll) {
      EXPECT_EQ(IconAt(s, p, left + 9, y), p == c.pIcon) << G_ICON_u32GetWidth(p);
    }
    // The title follows the icon by 12 pixels, or starts at the bar's
    // text anchor without one: white ink just after where it begins.
    const int xTitle = left + 9 + (c.pIcon != nullptr ? 34 + 12 : 0);
    bool bInk = false;
    for (int j = 445; j < 475 && !bInk; ++j) {
      for (int i = xTitle; i < xTitle + 12 && !bInk; ++i) bInk = s.At(i, j) == Slot(35);
    }
    EXPECT_TRUE(bInk) << "the title's first letter";
    CloseAll();
    ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(Open, kView, SPLIT_FULL_WINDOW));
    Barrier();
  }
}

TEST_F(MenuLayers, NamedFloatingMenusStandAtTheLeftEdgeInTheirOwnWidth) {
  const struct {
    LANGUAGE_TEXT pName;
    bool bAltTitle;
    int W, left;  // left -1: centred for W
  } aCases[] = {{Copy_Pathel, false, 378, 0}, {Weather, false, 378, 0},
                {Depthweave, false, 410, 0},  {Vegetation_Options, false, 410, 0},
                {Copy_Pathel, true, 410, -1}, {Plain, false, 410, -1}};
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pName[0]);
    ASSERT_TRUE(U_MENU_bRegisterFloatingMenu(c.pName, nullptr, nullptr, c.bAltTitle ? TRUE : FALSE,
                                             c.bAltTitle ? "Other" : nullptr));
    ASSERT_TRUE(
        U_MENU_bRegisterFloatingActionMenu(c.pName, I1, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
    Barrier();
    U_MENU_ActivateFloatingMenu(c.pName);
    Barrier();
    ASSERT_EQ(Cmnu(), FLOATING_MENU);
    Screen s;
    T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
    EXPECT_EQ(int(T_MENU_u32GetMinMenuWidth()) - 1, c.W);
    const int left = c.left >= 0 ? c.left : -1 + (800 - c.W) / 2;
    EXPECT_EQ(s.At(left, 460), Slot(32)) << "the title bar's left edge";
    EXPECT_EQ(s.At(left + c.W + 1, 460), Slot(32)) << "its right edge";
    if (left > 0) {
      EXPECT_EQ(s.At(left - 1, 460), kBackground);
    }
    CloseAll();
    ASSERT_TRUE(U_MENU_bUnregisterFloatingMenu(c.pName));
    Barrier();
  }
}

// --- rows named by navigation records ---------------------------------------------------------

TEST_F(MenuLayers, XPressRowsBoundToRoutesAndWaypointsShowTheirNamesIconsAndMarkers) {
  T_NAV_TWR_vResetForTest();
  ROUTE* r = T_NAV_pGetRoute(3);
  r->nCount = 2;
  r->u32DateTime = 1;
  std::strcpy(r->sName, "Harbour run");
  WAYPOINT* w = T_NAV_pGetWaypoint(5);
  w->u8Status = T_NAV_SLOT_WAYPOINT;
  w->u8Icon = FISH1_ICON;
  std::strcpy(w->sName, "Reef");
  const ICON* pFish = g_NAV_Icons_Large[FISH1_ICON];
  const struct {
    FOURCHARID id;  // 0: the travelled route's action
    U32 u32Index;
    const char* zName;
    const ICON* pListIcon;
    const ICON* pMarker;
  } aCases[] = {
      {H_DBIDS_Id("IRT0"), 3, "Harbour run", &route_icon_menu, &CV_Tarsel_Cursor_Wpt},
      {H_DBIDS_Id("IRT4"), 3, "Harbour run", &route_icon_menu, &CV_Tarsel_Cursor_Wpt},
      {H_DBIDS_Id("CLRT"), 3, "Harbour run", &route_icon_menu, &CV_Tarsel_Last_Saved_Wpt},
      {H_DBIDS_Id("CLWC"), 5, "Reef", pFish, &CV_Tarsel_Last_Saved_Wpt},
      {H_DBIDS_Id("ICWP"), 5, "Reef", pFish, &CV_Tarsel_Cursor_Wpt},
      {0, 3, "Harbour run", nullptr, nullptr},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.id);
    // The first row stays highlighted; the second is the bound one.
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(I1, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC, kView,
                                              SPLIT_FULL_WINDOW));
    if (c.id != 0) {
      H_DATABASE_bUpdateEverythingU32(c.id, c.u32Index, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
      ASSERT_TRUE(U_MENU_bRegisterHotActionListMenu(I2, nullptr, MENU_PRIORITY_1, GoToChoices, GoToActions, 1,
                                                    M_BASIC, kView, SPLIT_FULL_WINDOW, c.id, nullptr));
    } else {
      H_DATABASE_bUpdateEverythingS32(H_DBIDS_Id("CCRT"), S32(c.u32Index), P_NORMAL, D_SIGNED32, nullptr,
                                      DB_NEVER_STALE);
      ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(I2, nullptr, MENU_CURRENT_ACTIVE_ROUTE, RunAction, FALSE,
                                                M_BASIC, kView, SPLIT_FULL_WINDOW));
    }
    Press(KEY_MENU);
    ASSERT_EQ(Cmnu(), EXPRESS_MENU);
    ASSERT_EQ(Menu().iSelected, 0);
    Screen s;
    T_MENU_vDrawHotMenuLayer(&s.bmp, nullptr);
    const int W = int(T_MENU_u32GetMinMenuWidth()) - 1;
    const int left = T_MENU_s32FindLeftMenuAnchor();
    const int y = 425 - 54;
    int shift = 0;
    if (c.pListIcon != nullptr) {
      const int h = int(G_ICON_u32GetHeight(c.pListIcon));
      // The top row of the icon lies under the highlighted row's frame.
      EXPECT_TRUE(IconAt(s, c.pListIcon, left + 3, y + 55 - h, 1)) << "the list icon";
      shift = int(G_ICON_u32GetWidth(c.pListIcon));
    }
    if (c.pMarker != nullptr) {
      EXPECT_TRUE(IconAt(s, c.pMarker, left + W - 2 - int(G_ICON_u32GetWidth(c.pMarker)), y + 1)) << "marker";
    }
    for (const ICON* pOther : {&CV_Tarsel_Cursor_Wpt, &CV_Tarsel_Last_Saved_Wpt}) {
      if (pOther == c.pMarker) continue;
      EXPECT_FALSE(IconAt(s, pOther, left + W - 2 - int(G_ICON_u32GetWidth(pOther)), y + 1))
          << "other marker";
    }
    // The title is the record's name: the row's title band as the name
    // alone leaves it on the body.
    Screen want;
    std::memcpy(want.pixels.data(), s.pixels.data(), 800 * 480 * 2);
    const int x0 = left + 11 + shift;
    U_MENU_vSlotFill(&want.bmp, 237, x0 - 2, y + 20, 200, 32);
    POINT at = {x0, y + 32};
    G_STRING_vPut(&want.bmp, Slot(35), &at, myriad_pro_size17_font_def_ptr,
                  reinterpret_cast<const U8*>(c.zName));
    EXPECT_EQ(std::memcmp(s.pixels.data(), want.pixels.data(), 800 * 480 * 2), 0) << "the name " << c.zName;
    CloseAll();
    ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(I1, kView, SPLIT_FULL_WINDOW));
    ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(I2, kView, SPLIT_FULL_WINDOW));
    Barrier();
  }
}

TEST_F(MenuLayers, ASubMenuRowBoundToACursoredRouteAppendsItsNameWithinItsText) {
  T_NAV_TWR_vResetForTest();
  ROUTE* r = T_NAV_pGetRoute(1);
  r->nCount = 2;
  r->u32DateTime = 1;
  std::memset(r->sName, 'R', sizeof r->sName);  // all 20 bytes, no end
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("IRT2"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_NO_FATAL_FAILURE(LeadTo(Sub));
  // A title of 99 characters: with a blank and the name the row's text
  // would pass its 100 bytes (the sanitizers stop an overrun).
  static const std::string s_sTitle(99, 'T');
  static const char* s_aTitle[NUMBER_OF_LANGUAGES];
  for (const char*& z : s_aTitle) z = s_sTitle.c_str();
  ASSERT_TRUE(
      U_MENU_bRegisterSubMenuActionMenu(I1, Sub, nullptr, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterSubMenuActionListMenu(s_aTitle, Sub, nullptr, MENU_PRIORITY_1, GoToChoices,
                                                    GoToActions, 1, M_BASIC, H_DBIDS_Id("IRT2")));
  ASSERT_NO_FATAL_FAILURE(OpenSubMenu());
  ASSERT_EQ(Menu().nItems, 2);
  Screen s;
  T_MENU_vDrawSubMenuLayer(&s.bmp, nullptr);
  // The short title and the name fit: "One" row highlighted, the second
  // row drawn with its title (white ink where it begins).
  const int left = T_MENU_s32FindLeftMenuAnchor();
  bool bInk = false;
  for (int j = 332 + 20; j < 332 + 50 && !bInk; ++j) {
    for (int i = left + 11; i < left + 30 && !bInk; ++i) bInk = s.At(i, j) == Slot(35);
  }
  EXPECT_TRUE(bInk);
}

// --- texts a language lacks -------------------------------------------------------------------

namespace {

// Titles with only an English text.
const char* g_aFallback[NUMBER_OF_LANGUAGES] = {"Fallback"};
const char* g_aLongFallback[NUMBER_OF_LANGUAGES] = {"Twenty characters ok"};
// A row wider still, so that the rows above keep clear of the action arrow.
const char* g_aWidest[NUMBER_OF_LANGUAGES] = {"A title that makes the menu wider"};

// An 8-bit text widened to UTF-16 big-endian with its two-byte end.
std::string Widened(const std::string& narrow) {
  std::string w;
  for (char c : narrow) w += std::string{'\0', c};
  return w + std::string(2, '\0');
}

// Whether the band of a row's title shows exactly the text z at (x, y): the
// text's own box, as the row's control may stand right after a long title.
bool TitleShows(const Screen& s, int x, int y, const std::string& z) {
  Screen want;
  std::memcpy(want.pixels.data(), s.pixels.data(), 800 * 480 * 2);
  const U8* pz = reinterpret_cast<const U8*>(z.data());
  const int w = int(G_STRING_u32GetWidth(arialuni_size17_font_def_ptr, pz));
  U_MENU_vSlotFill(&want.bmp, 237, x - 2, y - 10, w + 4, 28);
  POINT at = {x, y};
  G_STRING_vPut(&want.bmp, Slot(35), &at, arialuni_size17_font_def_ptr, pz);
  for (int j = y - 10; j < y + 18; ++j)
    for (int i = x - 2; i < x + w + 2; ++i)
      if (s.At(i, j) != want.At(i, j)) return false;
  return true;
}

}  // namespace

TEST_F(MenuLayers, TitlesALanguageLacksShowTheEnglishTextWidenedAndCutAtWholeCharacters) {
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(g_aFallback, TabA, MENU_PRIORITY_0, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainActionMenu(g_aLongFallback, TabA, MENU_PRIORITY_1, RunAction, FALSE, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainActionMenu(g_aWidest, TabA, MENU_PRIORITY_2, RunAction, FALSE, M_BASIC));
  OpenMain();
  Cursor(CURSOR_SOUTH);
  Cursor(CURSOR_SOUTH);  // the long title highlighted
  Screen s;
  Main(s);
  const int left = T_MENU_s32FindLeftMenuAnchor();
  EXPECT_TRUE(TitleShows(s, left + 11, 385 + 32, Widened("Fallback"))) << "a row";
  // The highlighted row shows the same whole title as the list's rows (it
  // was once cut at 32 bytes: 15 wide characters, "Save Current Tr").
  EXPECT_TRUE(TitleShows(s, left + 11, 331 + 32, Widened("Twenty characters ok"))) << "the highlighted row";
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
}

}  // namespace test_menu_layers
