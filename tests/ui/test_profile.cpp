// Setting profiles: their tables, persistent names, load and save, the
// switch between profiles and the recording of menu changes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/h_profile.h"
#include "support/db_support.h"

namespace test_profile {

namespace {

// Mailbox that the switch and restore tests register every profile setting with, so that
// DB_SUPPORT_Drain(MB_WATCH) returns the notices each database write sends.
constexpr MBOX MB_WATCH = 12;

// Reads the low byte as the first character, so it is the inverse of s_Id. The expected names in
// the tables below compare against this spelling.
std::string s_sName(FOURCHARID Id) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((Id >> (8 * i)) & 0xFF);
  return s;
}

// Builds the id from s[3] down to s[0], shifting left each time, so s[0] ends in the low byte. The
// cast to U8 stops bytes above 0x7F from sign-extending. s.at throws for strings shorter than four
// characters.
FOURCHARID s_Id(const std::string& s) {
  FOURCHARID Id = 0;
  for (int i = 3; i >= 0; --i) Id = Id << 8 | static_cast<U8>(s.at(static_cast<size_t>(i)));
  return Id;
}

// Value-initialises the union before setting RawData, so no member holds leftover bytes.
DB_DATA_TYPE s_Value(U32 u32) {
  DB_DATA_TYPE v{};
  v.RawData = u32;
  return v;
}

// The fetch's return value is ignored. If nothing writes u32, the result stays 0xDEADBEEF, which
// matches none of the values expected in aStored.
U32 s_u32Fetch(FOURCHARID Id) {
  U32 u32 = 0xDEADBEEF;
  H_DATABASE_bFetchU32(Id, &u32, nullptr, nullptr);
  return u32;
}

class Profile : public ::testing::Test {
 protected:
  // Each test starts from DB_SUPPORT_vSetUp. NothingWorksOnAProfileBeforeALoad relies on this to
  // see no profile loaded yet.
  void SetUp() override { DB_SUPPORT_vSetUp(); }
};

TEST_F(Profile, DefaultTablesHoldTheirSettingsInOrder) {
  const char* const azChart[] = {"SNWD", "SNCM", "SCLG", "SCSS", "SCTC", "SNUP", "SAZM",
                                 "SARS", "SLAY", "SCOR", "SUHD", "SDTM", "SCCP", "SCSN",
                                 "SCDL", "SCMB", "SVOS", "SNGA", "SCSD", "SNOS"};
  // SDSC appears twice, at rows 27 and 28. That is why a single save of SDSC later lands in both
  // S347 and S349.
  const char* const azSonar[] = {
      "STVG", "SSIN", "SSBL", "SSNF", "SSMD", "SSWA", "SRPS", "SSFI", "SSFS", "SUDP", "SSSP", "SSS2", "SSQL",
      "SSBV", "SSZW", "SSDL", "SSCL", "SSPL", "SSWV", "SSSS", "SSSN", "SSSL", "SITM", "SSSC", "SDSS", "SDSN",
      "SDSL", "SDSC", "SDSC", "SSS8", "SSS4", "SSRW", "SSSR", "SSLD", "SDPO", "SSUD", "SSBR"};
  const CHART_PROFILE_TYPE& chart = H_PROFILE_ChartDefault();
  for (U32 r = 0; r < H_PROFILE_CHART_ROWS; ++r) {
    EXPECT_EQ(s_sName(chart.Settings[r].fcid), azChart[r]) << r;
    const U32 u32Default = r == 8 ? 0xFFFFFFFF : r == 19 ? 2 : 0;
    EXPECT_EQ(chart.Settings[r].value.RawData, u32Default) << azChart[r];
  }
  const SONAR_PROFILE_TYPE& sonar = H_PROFILE_SonarDefault();
  for (U32 r = 0; r < H_PROFILE_SONAR_ROWS; ++r) {
    EXPECT_EQ(s_sName(sonar.Settings[r].fcid), azSonar[r]) << r;
    EXPECT_EQ(sonar.Settings[r].value.RawData, 0u) << azSonar[r];
  }
  // Every menu mapping names a profile row.
  for (bool bChart : {true, false}) {
    U32 nRows = 0;
    const FCID_MENU_PRIORITY_PAIR* pMap =
        bChart ? H_PROFILE_pChartMapping(&nRows) : H_PROFILE_pSonarMapping(&nRows);
    // A non-empty mapping is required, so the membership check below cannot pass with nothing to
    // check.
    ASSERT_GT(nRows, 0u);
    for (U32 i = 0; i < nRows; ++i) {
      bool bFound = false;
      const U32 nProfileRows = bChart ? H_PROFILE_CHART_ROWS : H_PROFILE_SONAR_ROWS;
      for (U32 r = 0; r < nProfileRows; ++r) {
        // Linear scan that ORs in each match, so one matching row anywhere in the table is enough.
        bFound |= (bChart ? chart.Settings[r].fcid : sonar.Settings[r].fcid) == pMap[i].fcid;
      }
      EXPECT_TRUE(bFound) << s_sName(pMap[i].fcid);
    }
  }
}

// In these cases the first digit is the profile plus one. Chart rows take row plus one (01–20).
// Sonar rows 0–3 take 21–24, rows 4–5 take 58–59, rows 6–26 take 25–45, row 27 takes 47, row 28
// takes 49, and rows 29–36 take 50–57.
TEST_F(Profile, PersistentNamesFollowTheBands) {
  struct Case {
    bool bChart;
    U32 u32Profile, u32Row;
    const char* zName;
  } const aCases[] = {
      {true, 0, 0, "S101"},   {true, 0, 19, "S120"},  {true, 1, 0, "S201"},   {true, 2, 19, "S320"},
      {false, 0, 0, "S121"},  {false, 0, 3, "S124"},  {false, 0, 4, "S158"},  {false, 0, 5, "S159"},
      {false, 0, 6, "S125"},  {false, 0, 10, "S129"}, {false, 1, 11, "S230"}, {false, 1, 20, "S239"},
      {false, 1, 21, "S240"}, {false, 2, 26, "S345"}, {false, 2, 27, "S347"}, {false, 2, 28, "S349"},
      {false, 2, 29, "S350"}, {false, 2, 36, "S357"},
  };
  for (const Case& c : aCases) {
    EXPECT_EQ(s_sName(c.bChart ? H_PROFILE_ChartEntry(c.u32Profile, c.u32Row)
                               : H_PROFILE_SonarEntry(c.u32Profile, c.u32Row)),
              c.zName);
  }
  // The first index past each range gives 0: profile 3, chart row 20, and sonar row 37.
  EXPECT_EQ(H_PROFILE_ChartEntry(3, 0), 0u);
  EXPECT_EQ(H_PROFILE_ChartEntry(0, 20), 0u);
  EXPECT_EQ(H_PROFILE_SonarEntry(0, 37), 0u);
  // No two rows of any profile share an entry, chart or sonar.
  std::set<FOURCHARID> seen;
  // Covers every profile's chart and sonar rows in one set. insert().second is false on the first
  // repeated entry.
  for (U32 p = 0; p < H_PROFILE_COUNT; ++p) {
    for (U32 r = 0; r < H_PROFILE_CHART_ROWS; ++r)
      EXPECT_TRUE(seen.insert(H_PROFILE_ChartEntry(p, r)).second);
    for (U32 r = 0; r < H_PROFILE_SONAR_ROWS; ++r)
      EXPECT_TRUE(seen.insert(H_PROFILE_SonarEntry(p, r)).second);
  }
}

// Before any load the current chart is -1, and every update, save and restore call returns false.
TEST_F(Profile, NothingWorksOnAProfileBeforeALoad) {
  EXPECT_EQ(H_PROFILE_s32CurrentChart(), -1);
  EXPECT_FALSE(H_PROFILE_bUpdateChartMenuSetting(1));
  EXPECT_FALSE(H_PROFILE_bUpdateSonarMenuSetting(1));
  EXPECT_FALSE(H_PROFILE_bSaveChartMenuSetting(MENU_AUTO_ZOOM, s_Value(1)));
  EXPECT_FALSE(H_PROFILE_bSaveSonarMenuSetting(MENU_NOISE_FILTER, s_Value(1)));
  EXPECT_FALSE(H_PROFILE_bSaveChartNonMenuSetting(H_DBIDS_Id("SLAY"), s_Value(1)));
  EXPECT_FALSE(H_PROFILE_bSaveSonarNonMenuSetting(H_DBIDS_Id("SSWA"), s_Value(1)));
  EXPECT_FALSE(H_PROFILE_bRestoreChartMenuSetting());
  EXPECT_FALSE(H_PROFILE_bRestoreSonarMenuSetting());
}

// Values recorded into each profile go out to their persistent names and
// come back from them at the next load.
TEST_F(Profile, RoundTripThroughThePersistentEntries) {
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SUPS"), 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SUPC"), 1, P_NORMAL);
  ASSERT_TRUE(H_PROFILE_bLoadSonarProfile(nullptr));
  ASSERT_TRUE(H_PROFILE_bLoadChartProfile(nullptr));
  EXPECT_EQ(H_PROFILE_s32CurrentSonar(), 2);
  EXPECT_EQ(H_PROFILE_s32CurrentChart(), 1);

  // Each save goes into the current profile only: sonar profile 2 and chart profile 1.
  EXPECT_TRUE(H_PROFILE_bSaveSonarMenuSetting(MENU_NOISE_FILTER, s_Value(75)));     // SSNF, row 3
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(H_DBIDS_Id("SSSS"), s_Value(9)));  // row 19
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(H_DBIDS_Id("SDSC"), s_Value(4)));  // rows 27, 28 (p47, p49)
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(H_DBIDS_Id("SSBR"), s_Value(5)));  // not recorded
  EXPECT_TRUE(H_PROFILE_bSaveChartMenuSetting(MENU_NORTH_REFERENCE, s_Value(31)));  // SUHD, row 10
  EXPECT_TRUE(H_PROFILE_bSaveChartNonMenuSetting(H_DBIDS_Id("SLAY"), s_Value(7)));  // row 8
  EXPECT_TRUE(H_PROFILE_bSaveChartNonMenuSetting(H_DBIDS_Id("SNWD"), s_Value(1)));  // not recorded
  EXPECT_FALSE(H_PROFILE_bSaveSonarMenuSetting(MENU_DEPTH_ALARM, s_Value(1)));      // not a profile row
  EXPECT_FALSE(H_PROFILE_bSaveChartMenuSetting(MENU_TIME_ZONE, s_Value(1)));

  ASSERT_TRUE(H_PROFILE_bSaveSonarProfile(nullptr));
  ASSERT_TRUE(H_PROFILE_bSaveChartProfile(nullptr));
  // S224 and S124 hold 0 because sonar profiles 1 and 0 were not touched. S109, S120 and S320 hold
  // the chart defaults, so the save writes every profile's entries, not only the current one's.
  struct Stored {
    const char* zEntry;
    U32 u32Value;
  } const aStored[] = {
      {"S324", 75}, {"S338", 9}, {"S347", 4}, {"S349", 4},          {"S357", 0}, {"S224", 0}, {"S124", 0},
      {"S211", 31}, {"S209", 7}, {"S201", 0}, {"S109", 0xFFFFFFFF}, {"S120", 2}, {"S320", 2},
  };
  // s_Id turns each name into the same byte order that s_sName reads.
  for (const Stored& s : aStored) EXPECT_EQ(s_u32Fetch(s_Id(s.zEntry)), s.u32Value) << s.zEntry;

  H_PROFILE_bResetSonarMenuSetting();
  H_PROFILE_bResetChartMenuSetting();
  EXPECT_EQ(H_PROFILE_SonarProfile(2).Settings[3].value.RawData, 0u);
  H_PROFILE_bLoadSonarProfile(nullptr);
  H_PROFILE_bLoadChartProfile(nullptr);
  const SONAR_PROFILE_TYPE sonar = H_PROFILE_SonarProfile(2);
  EXPECT_EQ(sonar.Settings[3].value.RawData, 75u);
  EXPECT_EQ(sonar.Settings[19].value.RawData, 9u);
  EXPECT_EQ(sonar.Settings[28].value.RawData, 4u);
  EXPECT_EQ(sonar.Settings[36].value.RawData, 0u);
  const CHART_PROFILE_TYPE chart = H_PROFILE_ChartProfile(1);
  EXPECT_EQ(chart.Settings[10].value.RawData, 31u);
  EXPECT_EQ(chart.Settings[8].value.RawData, 7u);
  // Chart profile 0 was never saved into, so it keeps its default all-ones SLAY through the round
  // trip.
  EXPECT_EQ(H_PROFILE_ChartProfile(0).Settings[8].value.RawData, 0xFFFFFFFFu);
}

TEST_F(Profile, CurrentProfileNumberOutsideTheThreeLoadsTheFirst) {
  // Both 3 and 0xFFFFFFFF, which would read as -1 if taken as signed, fall back to profile 0.
  for (U32 u32Stored : {3u, 0xFFFFFFFFu}) {
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SUPC"), u32Stored, P_NORMAL);
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SUPS"), u32Stored, P_NORMAL);
    H_PROFILE_bLoadChartProfile(nullptr);
    H_PROFILE_bLoadSonarProfile(nullptr);
    EXPECT_EQ(H_PROFILE_s32CurrentChart(), 0);
    EXPECT_EQ(H_PROFILE_s32CurrentSonar(), 0);
  }
}

// The switch writes only the settings whose values differ between the two
// profiles, and refuses a number outside the three.
TEST_F(Profile, SwitchWritesOnlyWhatDiffers) {
  // After these calls, profiles 0 and 1 differ only in SSWA (0 against 2). SSSP is 8 in both.
  H_PROFILE_bLoadSonarProfile(nullptr);
  H_PROFILE_bSaveSonarMenuSetting(MENU_SONAR_SPEED, s_Value(8));  // profile 0: SSSP 8
  ASSERT_TRUE(H_PROFILE_bUpdateSonarMenuSetting(1));              // SSSP back to 0
  H_PROFILE_bSaveSonarMenuSetting(MENU_WATER_TYPE, s_Value(2));   // profile 1: SSWA 2
  H_PROFILE_bSaveSonarMenuSetting(MENU_SONAR_SPEED, s_Value(8));  // profile 1: SSSP 8 as in 0

  // Every sonar row is registered with the mailbox, so a write to any profile setting shows up as
  // a notice.
  for (U32 r = 0; r < H_PROFILE_SONAR_ROWS; ++r) {
    H_DATABASE_bRegisterForDataWithConditions(H_PROFILE_SonarDefault().Settings[r].fcid, MB_WATCH, FALSE,
                                              FALSE, TRUE);
  }
  // Discards any notices left in the mailbox before the switch is checked.
  DB_SUPPORT_Drain(MB_WATCH);
  // The refused switch keeps profile 1 and writes nothing.
  EXPECT_FALSE(H_PROFILE_bUpdateSonarMenuSetting(3));
  EXPECT_EQ(H_PROFILE_s32CurrentSonar(), 1);
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_WATCH).empty());

  // Only SSWA differs between profiles 1 and 0, so only SSWA is written, with profile 0's value of
  // 0. SSSP is not written because it is 8 in both.
  ASSERT_TRUE(H_PROFILE_bUpdateSonarMenuSetting(0));
  EXPECT_EQ(H_PROFILE_s32CurrentSonar(), 0);
  std::vector<DB_NOTICE> notices = DB_SUPPORT_Drain(MB_WATCH);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(s_sName(notices[0].Id), "SSWA");
  EXPECT_EQ(notices[0].Value.u32Val, 0u);

  // Switching to the current profile finds no difference, so nothing is written.
  ASSERT_TRUE(H_PROFILE_bUpdateSonarMenuSetting(0));  // to itself: nothing differs
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_WATCH).empty());
}

TEST_F(Profile, RestoreWritesWhatDiffersFromTheDefaults) {
  H_PROFILE_bLoadChartProfile(nullptr);
  // Offset speed is set to its default value, so restore has nothing to write for it. Auto zoom
  // (SAZM) is set to 1, away from its default of 0.
  H_PROFILE_bSaveChartMenuSetting(MENU_OFFSET_SPEED, s_Value(2));  // as the default
  H_PROFILE_bSaveChartMenuSetting(MENU_AUTO_ZOOM, s_Value(1));
  for (U32 r = 0; r < H_PROFILE_CHART_ROWS; ++r) {
    H_DATABASE_bRegisterForDataWithConditions(H_PROFILE_ChartDefault().Settings[r].fcid, MB_WATCH, FALSE,
                                              FALSE, TRUE);
  }
  DB_SUPPORT_Drain(MB_WATCH);
  // Restore writes the profile's own value only where it differs from the default, so exactly one
  // notice arrives: SAZM with 1.
  EXPECT_TRUE(H_PROFILE_bRestoreChartMenuSetting());
  std::vector<DB_NOTICE> notices = DB_SUPPORT_Drain(MB_WATCH);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(s_sName(notices[0].Id), "SAZM");
  EXPECT_EQ(notices[0].Value.u32Val, 1u);
}

// The "set default" calls take the database's values of their group only.
TEST_F(Profile, DefaultsComeFromTheDatabaseByGroup) {
  // One setting from each group is written before the loads. The steps below show that each call
  // takes only its own group; for example, the chart view call leaves SNCM at 0.
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SCLG"), 11, P_NORMAL);  // chart view
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SNCM"), 12, P_NORMAL);  // navigation
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SLAY"), 13, P_NORMAL);  // chart layer
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSBR"), 14, P_NORMAL);  // sonar
  H_PROFILE_bLoadChartProfile(nullptr);
  H_PROFILE_bLoadSonarProfile(nullptr);
  // Chart rows 2 (SCLG), 1 (SNCM), 8 (SLAY) and sonar row 36 (SSBR) as the
  // defaults give them after each call, in this order.
  struct Step {
    const char* zWhat;
    void (*pfnTake)();
    U32 au32Expected[4];
  } const aSteps[] = {
      {"chart view", H_PROFILE_vSetChartDefaultValue, {11, 0, 0xFFFFFFFF, 0}},
      {"navigation", H_PROFILE_vSetNavDefaultValue, {11, 12, 0xFFFFFFFF, 0}},
      {"chart layer", H_PROFILE_vSetChartLayerDefaultValue, {11, 12, 13, 0}},
      {"sonar", H_PROFILE_vSetSonarDefaultValue, {11, 12, 13, 14}},
  };
  // The expected values build up step by step. SLAY keeps its all-ones default until the chart
  // layer call.
  for (const Step& s : aSteps) {
    s.pfnTake();
    // The resets copy the new defaults into the profiles, so profile 2 shows what the last call
    // took.
    H_PROFILE_bResetChartMenuSetting();
    H_PROFILE_bResetSonarMenuSetting();
    const CHART_PROFILE_TYPE chart = H_PROFILE_ChartProfile(2);
    EXPECT_EQ(chart.Settings[2].value.RawData, s.au32Expected[0]) << s.zWhat;
    EXPECT_EQ(chart.Settings[1].value.RawData, s.au32Expected[1]) << s.zWhat;
    EXPECT_EQ(chart.Settings[8].value.RawData, s.au32Expected[2]) << s.zWhat;
    EXPECT_EQ(H_PROFILE_SonarProfile(2).Settings[36].value.RawData, s.au32Expected[3]) << s.zWhat;
  }
}

}  // namespace

}  // namespace test_profile
