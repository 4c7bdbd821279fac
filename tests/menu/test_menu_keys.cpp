// Key navigation and value editing with key events mailed to the running
// menu task, as the keyboard task sends them.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "support/threads_check.h"

namespace test_menu_keys {

SUPPORT_TESTS_START_THREADS();

using namespace menutest;

namespace {

// Each LANGUAGE_TEXT_TABLE holds one untranslated text, so these titles read the same in every
// language.
LANGUAGE_TEXT_TABLE TabA = {LANG_UNTRANSLATED("Tab A")};
LANGUAGE_TEXT_TABLE Pick = {LANG_UNTRANSLATED("Pick")};
LANGUAGE_TEXT_TABLE Range = {LANG_UNTRANSLATED("Range")};
LANGUAGE_TEXT_TABLE Quick = {LANG_UNTRANSLATED("Quick")};
LANGUAGE_TEXT_TABLE Go = {LANG_UNTRANSLATED("Go")};
LANGUAGE_TEXT_TABLE A = {LANG_UNTRANSLATED("A")};
LANGUAGE_TEXT_TABLE B = {LANG_UNTRANSLATED("B")};
LANGUAGE_TEXT_TABLE C = {LANG_UNTRANSLATED("C")};
// Choices and Values are parallel: choice i stores Values[i], so the selector seeded with 10
// starts on "A", and each step east writes 20, then 30.
const LANGUAGE_TEXT Choices[] = {A, B, C};
const U32 Values[] = {10, 20, 30};
constexpr FOURCHARID kPick = H_DBIDS_Id("TPCK");
constexpr FOURCHARID kRange = H_DBIDS_Id("TRNG");
// The tests below expect the slider to stop at 100 and to take steps of 1 below the first
// threshold in Levels.
const MENU_LIMITS Limits100[] = {{U_NONE, 0, 100, 1}};
const MENU_STEP_LEVELS Levels[] = {{U_NONE, 10, 50}};
int g_nGo = 0;
void GoAction() { ++g_nGo; }

// Writes a U32 entry as its owner would, with D_UNKNOWN as the type and marked never stale, so the
// menu can read it back at any time.
void SetU32(FOURCHARID id, U32 u32) {
  H_DATABASE_bUpdateEverythingU32(id, u32, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
// The slider's entry holds a float, so that its steps snap to the grid.
void SetRange(float f) {
  H_DATABASE_bUpdateEverythingFloat(kRange, f, P_NORMAL, D_FLOAT, nullptr, DB_NEVER_STALE);
}

// A tab at slot 8 with a selector and a variable-step slider (thresholds 10
// and 50, value 8), and an X-press item for the current view.
void RegisterMenus(bool bExpress) {
  // Seeded before registration, so each item has a value to show when the menu opens.
  SetU32(kPick, 10);
  SetRange(8);
  ASSERT_TRUE(U_MENU_bRegisterTab(TabA, SETUP_TAB_PRIORITY, nullptr, M_BASIC));
  ASSERT_TRUE(
      U_MENU_bRegisterMainSelectorMenu(Pick, TabA, MENU_PRIORITY_0, kPick, 3, Choices, Values, M_BASIC));
  ASSERT_TRUE(U_MENU_bRegisterMainVarStepSliderMenu(Range, TabA, MENU_PRIORITY_1, kRange, Limits100, Levels,
                                                    nullptr, nullptr, nullptr, M_BASIC));
  if (bExpress) {
    // Registered under view 29 and split 1, the same pair the walk test unregisters with.
    ASSERT_TRUE(U_MENU_bRegisterHotActionMenu(Go, nullptr, MENU_PRIORITY_0, GoAction, FALSE, M_BASIC, 29, 1));
  }
  // Waits until the menu task has handled the mailed registrations, so later keys find the items
  // in place.
  MenuTask::Barrier();
}

// From no menu to the main menu's first item.
void ToFirstMainItem() {
  MenuTask::OpenMain();
  // From the tab row, south reaches the priority-0 item, the selector.
  ASSERT_TRUE(MenuTask::Cursor(CURSOR_SOUTH).bGood);
}

}  // namespace

TEST_F(MenuTask, MenuWalksFromTheExpressMenuToTheMainMenuAndCloses) {
  const struct {
    bool bExpress;
    std::vector<U32> cmnu;
  } aCases[] = {{true, {EXPRESS_MENU, MAIN_MENU, NO_MENU}}, {false, {MAIN_MENU, NO_MENU, MAIN_MENU}}};
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.bExpress ? "with an X-press menu" : "without");
    RegisterMenus(c.bExpress);
    for (U32 u32Expected : c.cmnu) {
      EXPECT_TRUE(Press(KEY_MENU).bGood);
      EXPECT_EQ(Cmnu(), u32Expected);
    }
    // Clears everything between cases, so the second case starts with no tab and no X-press item.
    T_MENU_vRemoveMenus();
    ASSERT_TRUE(U_MENU_bUnregisterHotMenuItem(Go, 29, 1));
    Barrier();
  }
}

TEST_F(MenuTask, AVariableStepSliderWritesOnReleaseAndASelectorAtEachStep) {
  RegisterMenus(true);
  Watch(kRange);
  Watch(kPick);
  ToFirstMainItem();
  // The selector: written at each step.
  Side(CURSOR_EAST);
  // The selector writes on the press itself, and the release after it writes nothing.
  EXPECT_EQ(Written(), (std::vector<U32>{20}));
  Release(CURSOR_EAST);
  EXPECT_TRUE(Written().empty());
  Side(CURSOR_EAST);
  EXPECT_EQ(Written(), (std::vector<U32>{30}));
  Release(CURSOR_EAST);
  EXPECT_TRUE(Side(CURSOR_EAST).bBad) << "the last choice, no loop";
  Release(CURSOR_EAST);
  // Drains what has been recorded so far, so the slider checks below start from an empty list.
  Written();
  // The slider: nothing while the key is down, the value at each release.
  ASSERT_TRUE(Cursor(CURSOR_SOUTH).bGood);
  // From 8 the steps are 1, 1, then 5, 5: 8→9→10→15→20, so 10 is where the step grows.
  for (float fExpected : {9.0f, 10.0f, 15.0f, 20.0f}) {
    EXPECT_TRUE(Side(CURSOR_EAST).bGood);
    EXPECT_TRUE(WrittenFloats().empty()) << "no write while the key is down";
    Release(CURSOR_EAST);
    EXPECT_EQ(WrittenFloats(), (std::vector<float>{fExpected}));
  }
}

TEST_F(MenuTask, VariableStepsGrowPastTheThresholds) {
  RegisterMenus(false);
  Watch(kRange);
  ToFirstMainItem();
  ASSERT_TRUE(Cursor(CURSOR_SOUTH).bGood);
  std::vector<float> up;
  // Fifteen presses from 8 reach the limit: two steps of 1 (9, 10), eight of 5 (15 to 50), and
  // five of 10 (60 to 100).
  for (int i = 0; i < 15; ++i) {
    Side(CURSOR_EAST);
    Release(CURSOR_EAST);
    for (float f : WrittenFloats()) up.push_back(f);
  }
  EXPECT_EQ(up, (std::vector<float>{9, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100}));
  // The owner's value is shown when the menu opens again.
  SetRange(70);
  // Removing the menus and opening again makes the slider read 70 from its entry, rather than keep
  // the 100 it last wrote.
  T_MENU_vRemoveMenus();
  ToFirstMainItem();
  ASSERT_TRUE(Cursor(CURSOR_SOUTH).bGood);
  Written();
  std::vector<float> down;
  for (int i = 0; i < 13; ++i) {
    Side(CURSOR_WEST);
    Release(CURSOR_WEST);
    for (float f : WrittenFloats()) down.push_back(f);
  }
  // Going down, 60→50 steps by 10 but 50→45 by 5, and 10→9 by 1, so a value on a threshold takes
  // the smaller step below it.
  EXPECT_EQ(down, (std::vector<float>{60, 50, 45, 40, 35, 30, 25, 20, 15, 10, 9, 8, 7}));
  // A held key whose count is 3 (accelerated) takes 8 straight to 15.
  SetRange(8);
  T_MENU_vRemoveMenus();
  ToFirstMainItem();
  ASSERT_TRUE(Cursor(CURSOR_SOUTH).bGood);
  Written();
  Side(CURSOR_EAST, 22);
  Release(CURSOR_EAST);
  // One accelerated write passes the threshold at 10 without stopping on 9 or 10.
  EXPECT_EQ(WrittenFloats(), (std::vector<float>{15}));
}

TEST_F(MenuTask, RightAndLeftWaitFiveHundredMillisecondsAfterAnOpeningOrAMove) {
  RegisterMenus(false);
  Watch(kPick);
  ToFirstMainItem();  // the move stamps the time
  const struct {
    U64 u64After;
    bool bActs;
  } aCases[] = {{0, false}, {499, false}, {500, false}, {501, true}};
  for (const auto& c : aCases) {
    ASSERT_TRUE(Cursor(CURSOR_NORTH).bGood);  // back to the tab row
    ASSERT_TRUE(Cursor(CURSOR_SOUTH).bGood);  // the selector again, time stamped
    Advance(c.u64After);
    Cursor(CURSOR_EAST);
    Release(CURSOR_EAST);
    EXPECT_EQ(!Written().empty(), c.bActs) << c.u64After << " ms";
    // Puts the selector back on its first choice, so every case can step east, and drains that
    // write on the next line.
    SetU32(kPick, 10);
    Written();
  }
}

TEST_F(MenuTask, StepsSnapToTheGridAccelerateAndStopAtTheLimits) {
  // Direct steps of the three formats.
  struct CASE {
    const char* zName;
    DATA_FORMAT eFormat;
    bool bUp;
    double dValue, dMin, dMax, dStep;
    U32 u32Count;
    double dExpected;
    bool bMoved;
  };
  // Worked cases: 1.5 + 6 × 0.5 = 4.5; 3 − 5 in unsigned stops at 0; −5 − 10 = −15; and 1 + 100000
  // × 4000000 is well past 4e9, so it saturates at the maximum.
  const CASE aCases[] = {
      {"float snaps first", DF_FLOAT, true, 1.2, 0, 10, 0.5, 1, 1.5, true},
      {"float one step", DF_FLOAT, true, 1.5, 0, 10, 0.5, 1, 2.0, true},
      {"float accelerated", DF_FLOAT, true, 1.5, 0, 10, 0.5, 6, 4.5, true},
      {"float to the maximum", DF_FLOAT, true, 9.8, 0, 10, 0.5, 3, 10, true},
      {"float at the maximum", DF_FLOAT, true, 10, 0, 10, 0.5, 1, 10, false},
      {"float down", DF_FLOAT, false, 1.2, 0, 10, 0.5, 1, 0.5, true},
      {"float zero step refused", DF_FLOAT, true, 1, 0, 10, 0, 1, 1, false},
      {"unsigned below zero stops at the minimum", DF_UNSIGNED32, false, 3, 0, 100, 5, 1, 0, true},
      {"unsigned up past the maximum", DF_UNSIGNED32, true, 98, 0, 100, 5, 1, 100, true},
      {"unsigned huge count saturates", DF_UNSIGNED32, true, 1, 0, 4000000000.0, 100000, 4000000,
       4000000000.0, true},
      {"unsigned step times count past 64 bits", DF_UNSIGNED32, true, 1, 0, 4000000000.0, 4000000000.0,
       4000000000u, 4000000000.0, true},
      {"unsigned zero step refused", DF_UNSIGNED32, true, 3, 0, 100, 0, 1, 3, false},
      {"signed down", DF_SIGNED32, false, -5, -40, 100, 10, 1, -15, true},
      {"signed huge count saturates", DF_SIGNED32, false, 0, -2000000000, 2000000000, 1000000, 4000,
       -2000000000, true},
      {"signed step times count past 64 bits", DF_SIGNED32, false, 0, -2000000000, 2000000000, 2000000000,
       4000000000u, -2000000000, true},
      {"signed at the minimum", DF_SIGNED32, false, -40, -40, 100, 10, 1, -40, false},
  };
  // word stores a double in the union member that matches the format, and read takes it back out
  // of the same member.
  auto word = [](DATA_FORMAT e, double d) {
    DB_DATA_TYPE w{};
    if (e == DF_FLOAT) {
      w.fVal = static_cast<float>(d);
    } else if (e == DF_UNSIGNED32) {
      w.u32Val = static_cast<U32>(d);
    } else {
      w.s32Val = static_cast<S32>(d);
    }
    return w;
  };
  auto read = [](DATA_FORMAT e, const DB_DATA_TYPE& w) {
    if (e == DF_FLOAT) return static_cast<double>(w.fVal);
    return e == DF_UNSIGNED32 ? static_cast<double>(w.u32Val) : static_cast<double>(w.s32Val);
  };
  for (const CASE& c : aCases) {
    SCOPED_TRACE(c.zName);
    DB_DATA_TYPE value{};
    DB_DATA_TYPE units = word(c.eFormat, c.dValue);
    DB_DATA_TYPE min = word(c.eFormat, c.dMin);
    DB_DATA_TYPE max = word(c.eFormat, c.dMax);
    DB_DATA_TYPE step = word(c.eFormat, c.dStep);
    // Unsigned entries go in as D_UNKNOWN, the same type SetU32 gives its writes.
    const DATA_TYPE eType = c.eFormat == DF_FLOAT        ? D_FLOAT
                            : c.eFormat == DF_UNSIGNED32 ? D_UNKNOWN
                                                         : D_SIGNED32;
    // Only the decrement is given the minimum, and only the increment takes just the maximum.
    const BOOLEAN bMoved =
        c.bUp
            ? T_MENU_bIncrementValue(eType, &value, &units, c.eFormat, U_NONE, &max, &step, c.u32Count)
            : T_MENU_bDecrementValue(eType, &value, &units, c.eFormat, U_NONE, &min, &max, &step, c.u32Count);
    EXPECT_EQ(bMoved == TRUE, c.bMoved);
    EXPECT_DOUBLE_EQ(read(c.eFormat, units), c.dExpected);
    // When a step is refused, only the shown units are checked.
    if (c.bMoved) {
      EXPECT_DOUBLE_EQ(read(c.eFormat, value), c.dExpected) << "the internal value follows";
    }
  }
}

}  // namespace test_menu_keys
