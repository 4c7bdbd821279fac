// The readout column's width beside the views, the slot and entry tests,
// the box requests of other tasks and the choice lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "support/db_support.h"
#include "support/threads_check.h"

namespace test_t_info {

SUPPORT_TESTS_START_THREADS();

namespace {

// A choice a readout slot may name, and the live value the choice shows.
constexpr FOURCHARID CHOICE = H_DBIDS_Id("BDEP");
constexpr FOURCHARID MISSING_CHOICE = H_DBIDS_Id("BXXX");

class XOrigin : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(CHOICE, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueS32(DBID_IDEP, 12, P_HIGHEST);
  }
  static void Slot(FOURCHARID slot, U32 choice, DATA_TYPE type = D_FCID) {
    H_DATABASE_bUpdateEverythingU32(slot, choice, P_HIGHEST, type, nullptr, DB_NEVER_STALE);
  }
};

TEST_F(XOrigin, FollowsViewOptionAndSlots) {
  struct Case {
    const char* name;
    S32 view;
    S32 option;  // -1: the task has not fetched "SDBO" yet
    bool navigating;
    std::vector<FOURCHARID> slots;  // slots that name the choice
    U32 expected;
  };
  const Case cases[] = {
      {"boxes on, a sonar slot set", 21, 2, false, {DBID_SIS3}, 160},
      {"boxes on, no slot set", 21, 2, false, {}, 0},
      {"overlay keeps no column", 21, 1, false, {DBID_SIS1}, 0},
      {"readouts off", 52, 0, false, {DBID_SIS1}, 0},
      {"before the task's fetch: the overlay default", 21, -1, false, {DBID_SIS1}, 0},
      {"big digits whatever the option", 22, 0, false, {}, 300},
      {"ice big digits", 63, 1, false, {}, 300},
      {"self-test view keeps the column with readouts off", 151, 0, false, {DBID_SIS5}, 160},
      {"accessory catalogue without slots", 153, 0, false, {}, 0},
      {"start-up views never", 2, 2, false, {DBID_SIS1}, 0},
      {"flasher ice view never", 59, 2, false, {DBID_SIS1}, 0},
      {"chart plus flasher ice never", 66, 2, false, {DBID_SIS1}, 0},
      {"review screens never", 157, 2, false, {DBID_SIS1}, 0},
      {"navigating: navigation slots replace the others", 52, 2, true, {DBID_SIS1}, 0},
      {"navigating with a navigation slot", 52, 2, true, {DBID_SC54}, 160},
      {"not navigating: navigation slots do not count", 52, 2, false, {DBID_SC50}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (FOURCHARID id :
         {DBID_CVEW, DBID_SDBO, DBID_INIP, DBID_SIS1, DBID_SIS3, DBID_SIS5, DBID_SC50, DBID_SC54})
      H_DATABASE_vDeleteEntry(id);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    T_INFO_vSetDataBoxOptionForTest(c.option >= 0 ? DATA_BOXES_OPTION(c.option) : DATA_BOXES_OVERLAY);
    H_DATABASE_bUpdateValueU32(DBID_INIP, c.navigating ? 1 : 0, P_HIGHEST);
    for (FOURCHARID slot : c.slots) Slot(slot, CHOICE);
    EXPECT_EQ(T_INFO_u32XOrigin(), c.expected);
  }
}

TEST_F(XOrigin, OnlyValidSelectionsCount) {
  H_DATABASE_bUpdateValueS32(DBID_CVEW, 21, P_HIGHEST);
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
  Slot(DBID_SIS1, 0);                     // empty slot
  Slot(DBID_SIS2, MISSING_CHOICE);        // names a choice that does not exist
  Slot(DBID_SIS3, CHOICE, D_UNSIGNED32);  // not a choice entry
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  Slot(DBID_SIS4, CHOICE);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
  // A navigation flag that timed out is not navigating.
  H_DATABASE_bUpdateEverythingU32(DBID_INIP, 1, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_EQ(T_INFO_u32XOrigin(), 0u);
  DB_SUPPORT_vAdvance(10);
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
}

TEST(InfoEntries, NonZeroNeedsAFreshNonZeroValue) {
  DB_SUPPORT_vSetUp();
  const FOURCHARID id = DBID_ICAC;
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "missing";
  H_DATABASE_bUpdateEverythingU32(id, 0, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "zero";
  H_DATABASE_bUpdateEverythingU32(id, 3, P_HIGHEST, D_UNKNOWN, nullptr, 4);
  EXPECT_TRUE(T_INFO_bFCIDNonZero(id));
  DB_SUPPORT_vAdvance(10);
  EXPECT_FALSE(T_INFO_bFCIDNonZero(id)) << "timed out";
}

TEST(InfoEntries, BoxSelectionFollowsTheSlotSetInUse) {
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateEverythingU32(CHOICE, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS2, CHOICE, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SC53, CHOICE, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(T_INFO_bFCIDIsValidBoxSelection(1));
  EXPECT_FALSE(T_INFO_bFCIDIsValidBoxSelection(3));
  H_DATABASE_bUpdateEverythingU32(DBID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(T_INFO_bFCIDIsValidBoxSelection(1));
  EXPECT_TRUE(T_INFO_bFCIDIsValidBoxSelection(3));
  // Outside the five boxes: no slot, no read beyond the table.
  for (int n : {-1, 5, 1000}) EXPECT_FALSE(T_INFO_bFCIDIsValidBoxSelection(n)) << n;
}

// --- box requests of other tasks ---------------------------------------------------------

class BoxRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_INFO_vResetRequestsForTest();
  }
  // The five normal slots, 0 for an empty one.
  static void Slots(std::array<U32, 5> a) {
    const FOURCHARID ids[5] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5};
    for (int i = 0; i < 5; ++i) {
      H_DATABASE_bUpdateEverythingU32(ids[i], a[size_t(i)], P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    }
  }
  static std::array<U32, 5> Now() {
    const FOURCHARID ids[5] = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5};
    std::array<U32, 5> a{};
    for (int i = 0; i < 5; ++i) H_DATABASE_bFetchU32(ids[i], &a[size_t(i)], nullptr, nullptr);
    return a;
  }
};

constexpr U32 BSPD = H_DBIDS_Id("BSPD");
constexpr U32 BTMP = H_DBIDS_Id("BTMP");
constexpr U32 X = H_DBIDS_Id("BXYZ");

TEST_F(BoxRequests, TheDesiredBoxOrTheNextFreeOne) {
  struct Case {
    const char* name;
    std::array<U32, 5> before;
    U32 box;
    BOOLEAN result;
    std::array<U32, 5> after;
  };
  const Case cases[] = {
      {"the desired box is free", {X, X, X, 0, X}, 4, TRUE, {X, X, X, BSPD, X}},
      {"wraps round to the first free", {0, X, X, X, X}, 4, TRUE, {BSPD, X, X, X, X}},
      {"already shown: nothing written", {X, BSPD, X, 0, 0}, 4, TRUE, {X, BSPD, X, 0, 0}},
      {"no free box", {X, X, X, X, X}, 1, FALSE, {X, X, X, X, X}},
      {"box 0 names no box", {0, 0, 0, 0, 0}, 0, FALSE, {0, 0, 0, 0, 0}},
      {"box 6 names no box", {0, 0, 0, 0, 0}, 6, FALSE, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slots(c.before);
    EXPECT_EQ(U_INFO_bSelectBox(BSPD, c.box), c.result);
    EXPECT_EQ(Now(), c.after);
  }
}

TEST_F(BoxRequests, FiveRequestsAreRememberedAndReplayed) {
  Slots({0, 0, 0, 0, 0});
  const U32 choices[5] = {BSPD, BTMP, H_DBIDS_Id("BAAA"), H_DBIDS_Id("BBBB"), H_DBIDS_Id("BCCC")};
  for (U32 c : choices) EXPECT_TRUE(U_INFO_bDisplayInInfoBox(c, 4));
  EXPECT_EQ(Now(), (std::array<U32, 5>{choices[2], choices[3], choices[4], BSPD, BTMP}));
  // The sixth request of the run changes nothing, even with a free box.
  H_DATABASE_bUpdateValueU32(DBID_SIS3, 0, P_NORMAL);
  EXPECT_FALSE(U_INFO_bDisplayInInfoBox(H_DBIDS_Id("BDDD"), 3));
  EXPECT_EQ(Now()[2], 0u);
  // The replay puts the remembered choices back where there is room.
  U_INFO_vReinitializeInfoBoxes();
  EXPECT_EQ(Now()[2], choices[4]);
}

// Two tasks finding their sensors at once: each request and its search is
// one step, so no choice takes two boxes and no sixth request gets in.
TEST_F(BoxRequests, ConcurrentRequestsNeverShareOrExceed) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    T_INFO_vResetRequestsForTest();
    Slots({0, 0, 0, 0, 0});
    auto requests = [&](char cFirst) {
      for (int i = 0; i < 4; ++i) {
        const char id[5] = {'B', cFirst, 'Q', char('0' + i), 0};
        const U32 fcid = U32(U8(id[0])) | U32(U8(id[1])) << 8 | U32(U8(id[2])) << 16 | U32(U8(id[3])) << 24;
        U_INFO_bDisplayInInfoBox(fcid, 1);
        U_INFO_bDisplayInInfoBox(BSPD, 4);
      }
    };
    std::thread a(requests, 'A'), b(requests, 'B');
    a.join();
    b.join();
    const std::array<U32, 5> after = Now();
    for (size_t i = 0; i < 5; ++i) {
      for (size_t j = i + 1; j < 5; ++j) {
        if (after[i] != 0) {
          EXPECT_NE(after[i], after[j]) << i << " " << j;
        }
      }
    }
    // The first five requests took their boxes: each thread's first choice
    // at least.
    const int nFilled = int(std::count_if(after.begin(), after.end(), [](U32 v) { return v != 0; }));
    EXPECT_GE(nFilled, 2);
    EXPECT_FALSE(U_INFO_bDisplayInInfoBox(H_DBIDS_Id("BZZZ"), 1));
  }
}

// --- choice lists ------------------------------------------------------------------------

// Named choice entries made up by the test: each name a table of its own.
class ChoiceLists : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_HIGHEST);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  // An entry named zText (all 27 languages the same 8-bit text), or without
  // a name.
  static void Choice(const char (&id)[5], const char* zText) { Choice(H_DBIDS_Id(id), zText); }
  static void Choice(FOURCHARID fcid, const char* zText) {
    LANGUAGE_TEXT pName = nullptr;
    if (zText != nullptr) {
      s_texts.emplace_back(zText);
      auto& table = s_tables.emplace_back();
      table.fill(s_texts.back().c_str());
      pName = table.data();
    }
    H_DATABASE_bUpdateEverythingU32(fcid, DBID_IDEP, P_NORMAL, D_FCID, pName, DB_NEVER_STALE);
  }
  static FOURCHARID Id(char cLetter, int n) {
    return U32(U8(cLetter)) | U32(U8('0' + n / 100 % 10)) << 8 | U32(U8('0' + n / 10 % 10)) << 16 |
           U32(U8('0' + n % 10)) << 24;
  }
  static std::vector<std::string> Texts(BOOLEAN bNavigation) {
    std::vector<std::string> v;
    const LANGUAGE_TEXT* p = T_INFO_pChoicesForTest(bNavigation);
    for (U32 i = 0; i < T_INFO_u32ChoiceCountForTest(bNavigation); ++i) v.push_back(p[i][0]);
    return v;
  }
  static int CountOff(BOOLEAN bNavigation) {
    int n = 0;
    for (U32 i = 0; i < T_INFO_u32ChoiceCountForTest(bNavigation); ++i) {
      n += T_INFO_pValuesForTest(bNavigation)[i] == 0;
    }
    return n;
  }
  static inline std::deque<std::string> s_texts;
  static inline std::deque<std::array<const char*, 27>> s_tables;
};

TEST_F(ChoiceLists, SortedByTextWithOffAmongThem) {
  Choice("BDEP", "Depth");
  Choice("BAAA", "Air");  // sorts before "Off"
  Choice("BTMP", "Water Temp");
  Choice("BNON", nullptr);  // no name: never offered
  Choice("QBRG", "Bearing");
  Choice("QXTE", "XTE");
  T_INFO_vBuildChoiceListsForTest(0);
  EXPECT_EQ(Texts(FALSE), (std::vector<std::string>{"Air", "Depth", "Off", "Water Temp"}));
  EXPECT_EQ(Texts(TRUE), (std::vector<std::string>{"Air", "Bearing", "Depth", "Off", "Water Temp", "XTE"}));
  EXPECT_EQ(CountOff(FALSE), 1);
  EXPECT_EQ(CountOff(TRUE), 1);
}

TEST_F(ChoiceLists, ListsFollowTheLanguageTheyAreBuiltForWhateverTheTextFlagSays) {
  // The flag already follows a wide language while the lists are built for
  // English: the narrow names ("Off" among them) are compared as narrow text.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, FIRST_WIDE_LANGUAGE, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  Choice("BDEP", "Depth");
  Choice("BAAA", "Air");
  Choice("BTMP", "Water Temp");
  T_INFO_vBuildChoiceListsForTest(0);
  EXPECT_EQ(Texts(FALSE), (std::vector<std::string>{"Air", "Depth", "Off", "Water Temp"}));
}

TEST_F(ChoiceLists, EqualTextsKeepTheDatabasesOrder) {
  for (int n = 0; n < 6; ++n) Choice(Id('B', n), "Same");
  T_INFO_vBuildChoiceListsForTest(0);
  std::vector<U32> walk;
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'B';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) walk.push_back(control.id);
  ASSERT_EQ(T_INFO_u32ChoiceCountForTest(FALSE), 7u);
  const U32* pValues = T_INFO_pValuesForTest(FALSE);
  EXPECT_EQ(pValues[0], 0u);  // "Off" sorts before "Same"
  EXPECT_EQ(std::vector<U32>(pValues + 1, pValues + 7), walk);
}

TEST_F(ChoiceLists, AListHoldsFiftyAndTheMergeStopsThere) {
  // 60 named 'B' choices: "Off" and the first 49 met.
  for (int n = 0; n < 60; ++n) Choice(Id('B', n), ("B" + std::to_string(100 + n)).c_str());
  // 40 'Q' choices: the merged list fills up to 50 and stops.
  for (int n = 0; n < 40; ++n) Choice(Id('Q', n), ("Q" + std::to_string(100 + n)).c_str());
  T_INFO_vBuildChoiceListsForTest(0);
  EXPECT_EQ(T_INFO_u32ChoiceCountForTest(FALSE), 50u);
  EXPECT_EQ(CountOff(FALSE), 1);
  EXPECT_EQ(T_INFO_u32ChoiceCountForTest(TRUE), 50u);
  EXPECT_EQ(CountOff(TRUE), 1);
  const std::vector<std::string> merged = Texts(TRUE);
  EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end()));
  // 40 'Q' and "Off" leave room for nine 'B' choices, the first in text order.
  EXPECT_EQ(std::count_if(merged.begin(), merged.end(), [](const std::string& t) { return t[0] == 'B'; }), 9);
}

}  // namespace

}  // namespace test_t_info
