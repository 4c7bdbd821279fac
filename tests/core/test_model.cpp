// The model table, the model queries and the version record.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/model.h"
#include "core/version.h"
#include "graphics/u_wstring.h"
#include "support/db_support.h"

namespace test_model {

namespace {

class Model : public ::testing::Test {
 protected:
  // Each test starts from a fresh database set up by the support code.
  void SetUp() override { DB_SUPPORT_vSetUp(); }
};

// The rows must be in strictly rising model order with unique names, and searching each name must
// give back its own model number.
TEST_F(Model, TableHasItsFixedRows) {
  std::set<std::string> Names;
  for (int i = 0; i < MODEL_TABLE_ROWS; ++i) {
    const MODEL_FEATURES& Row = MODEL_Row(i);
    if (i > 0) {
      EXPECT_GT(Row.eModel, MODEL_Row(i - 1).eModel) << "row " << i;
    }
    ASSERT_NE(Row.sModelText, nullptr);
    EXPECT_TRUE(Names.insert(Row.sModelText).second) << Row.sModelText;
    EXPECT_EQ(MODEL_s32FindModel(Row.sModelText), static_cast<S32>(Row.eModel));
  }
  // The first row is 471, which pFindRow does not find; the cases below use it as "no model".
  EXPECT_EQ(MODEL_Row(0).eModel, 471u);
  EXPECT_EQ(MODEL_Row(MODEL_TABLE_ROWS - 1).eModel, 643u);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(MODEL_Row(i).eModel, 471u + i);

  const MODEL_FEATURES* pDefault = MODEL_pFindRow(MODEL_DEFAULT);
  ASSERT_NE(pDefault, nullptr);
  // The default row's feature bits: 0, 4, 5, 19, 21 and 28.
  EXPECT_EQ(pDefault->support_flags,
            (1ULL << 0) | (1ULL << 4) | (1ULL << 5) | (1ULL << 19) | (1ULL << 21) | (1ULL << 28));
  EXPECT_EQ(MODEL_pFindRow(471), nullptr);
  EXPECT_EQ(MODEL_pFindRow(700), nullptr);
}

// Every query for one model: the answers for the default model, no model,
// an unknown model, and rows with their own feature bits.
TEST_F(Model, QueriesAnswerFromTheModelInTheSetting) {
  // Each case sets or deletes "SMDL" and "SIMT" before querying. The missing model answers the
  // same as 592 in mode 1, while 471 and 700 answer as domestic only.
  struct Case {
    const char* zWhat;
    U32 u32Model;     // 0: "SMDL" missing
    U32 u32ModeType;  // 0: "SIMT" missing
  } const aCases[] = {
      {"missing model is 592", 0, 0},          {"592 in international mode 1", 592, 1},
      {"592 in international mode 2", 592, 2}, {"no model", 471, 0},
      {"model without a row", 700, 0},
  };
  struct Answers {
    BOOLEAN bInt1, bInt2, bDomestic, bIce, bColor, bCart;
  } const aExpected[] = {
      {TRUE, FALSE, FALSE, FALSE, TRUE, FALSE},  {TRUE, FALSE, FALSE, FALSE, TRUE, FALSE},
      {FALSE, TRUE, FALSE, FALSE, TRUE, FALSE},  {FALSE, FALSE, TRUE, FALSE, FALSE, FALSE},
      {FALSE, FALSE, TRUE, FALSE, FALSE, FALSE},
  };
  for (std::size_t i = 0; i < std::size(aCases); ++i) {
    const Case& c = aCases[i];
    if (c.u32Model != 0) {
      H_DATABASE_bUpdateValueU32(DBID_SMDL, c.u32Model, P_NORMAL);
    } else {
      H_DATABASE_vDeleteEntry(DBID_SMDL);
    }
    if (c.u32ModeType != 0) {
      H_DATABASE_bUpdateValueU32(DBID_SIMT, c.u32ModeType, P_NORMAL);
    } else {
      H_DATABASE_vDeleteEntry(DBID_SIMT);
    }
    const Answers& a = aExpected[i];
    EXPECT_EQ(MODEL_bInternationalModel1(), a.bInt1) << c.zWhat;
    EXPECT_EQ(MODEL_bInternationalModel2(), a.bInt2) << c.zWhat;
    EXPECT_EQ(MODEL_bDomesticModel(), a.bDomestic) << c.zWhat;
    EXPECT_EQ(MODEL_bIceModel(), a.bIce) << c.zWhat;
    EXPECT_EQ(MODEL_bIsColor(), a.bColor) << c.zWhat;
    EXPECT_EQ(MODEL_bSupportsCartography(), a.bCart) << c.zWhat;
    // These queries answer FALSE for all five cases.
    EXPECT_FALSE(MODEL_bInternationalModel3()) << c.zWhat;
    EXPECT_FALSE(MODEL_bInternationalModel4()) << c.zWhat;
    EXPECT_FALSE(MODEL_bFishFinderSeries()) << c.zWhat;
    EXPECT_FALSE(MODEL_bIsKeelview()) << c.zWhat;
    EXPECT_FALSE(MODEL_bDisplay160x240()) << c.zWhat;
    EXPECT_FALSE(MODEL_bDisplay240x240()) << c.zWhat;
    EXPECT_FALSE(MODEL_bDisplay240x320()) << c.zWhat;
  }
}

TEST_F(Model, EveryRowAnswersWithItsOwnBits) {
  using QUERY = BOOLEAN (*)();
  const struct {
    QUERY pfnQuery;
    U64 u64Bit;
  } aQueries[] = {
      {MODEL_bInternationalModel3, 1ULL << 2},  {MODEL_bInternationalModel4, 1ULL << 3},
      {MODEL_bDisplay160x240, 1ULL << 8},       {MODEL_bDisplay240x240, 1ULL << 9},
      {MODEL_bDisplay240x320, 1ULL << 10},      {MODEL_bIsColor, 1ULL << 19},
      {MODEL_bSupportsCartography, 1ULL << 22}, {MODEL_bFishFinderSeries, 1ULL << 24},
      {MODEL_bIsKeelview, 1ULL << 25},          {MODEL_bIceModel, 1ULL << 32},
  };
  // Row 0 is skipped because pFindRow does not find 471, so it has no feature bits to check.
  for (int i = 1; i < MODEL_TABLE_ROWS; ++i) {
    const MODEL_FEATURES& Row = MODEL_Row(i);
    H_DATABASE_bUpdateValueU32(DBID_SMDL, Row.eModel, P_NORMAL);
    for (const auto& q : aQueries) {
      EXPECT_EQ(q.pfnQuery(), (Row.support_flags & q.u64Bit) != 0 ? TRUE : FALSE) << Row.eModel;
    }
    // Domestic is derived rather than read from a bit: it holds only when all of bits 0 to 3 are
    // clear. International 2 follows bit 1.
    EXPECT_EQ(MODEL_bDomesticModel(), (Row.support_flags & 0xF) == 0 ? TRUE : FALSE) << Row.eModel;
    EXPECT_EQ(MODEL_bInternationalModel2(), (Row.support_flags & 2) != 0 ? TRUE : FALSE) << Row.eModel;
  }
}

TEST_F(Model, RegisterNameAndSearch) {
  // Only 592 can be registered among these numbers. 472 and 643 are refused even though they are
  // table rows.
  EXPECT_TRUE(MODEL_bRegisterModel(592));
  for (const MODEL_TYPE eModel : {0u, 471u, 472u, 591u, 643u, 647u}) {
    EXPECT_FALSE(MODEL_bRegisterModel(eModel)) << eModel;
  }
  // An unknown model, or no model, gets five blanks rather than a null pointer.
  EXPECT_STREQ(MODEL_pcFetchModelText(0), "     ");
  EXPECT_STREQ(MODEL_pcFetchModelText(700), "     ");
  EXPECT_STREQ(MODEL_pcFetchModelText(592), MODEL_pFindRow(592)->sModelText);
  EXPECT_STRNE(MODEL_pcFetchModelText(592), "     ");
  EXPECT_EQ(MODEL_s32FindModel(nullptr), -1);
  EXPECT_EQ(MODEL_s32FindModel("no such model"), -1);
  // Exact match only: a prefix of a name is no name.
  const std::string sName = MODEL_pcFetchModelText(592);
  // Dropping the last character of a real name must not find the model.
  EXPECT_EQ(MODEL_s32FindModel(sName.substr(0, sName.size() - 1).c_str()), -1);
}

TEST_F(Model, VersionRecordTexts) {
  const VERSION_INFO* pInfo = VERSION_pversion_infoGetCurrentVersion();
  // With no "CREV" stored, the revision reads "---".
  EXPECT_STREQ(pInfo->version, "2.000");
  EXPECT_STREQ(pInfo->date, "Mar 13 2019");
  EXPECT_STREQ(pInfo->speed, "800Mhz");
  EXPECT_STREQ(pInfo->rev, "---");

  H_DATABASE_bUpdateValueU32(DBID_CREV, 3, P_NORMAL);
  EXPECT_STREQ(VERSION_pversion_infoGetCurrentVersion()->rev, "3");

  // In a wide language the fields hold wide text.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_NORMAL);
  // After switching to language 22, the record's texts come back as 16-bit units with the high
  // byte first.
  U_WSTRING_vUpdateCurrentLanguage();
  pInfo = VERSION_pversion_infoGetCurrentVersion();
  // 12 bytes cover "2.000" as five units plus a two-byte terminator; rev "3" plus its terminator
  // is 4 bytes.
  EXPECT_EQ(std::memcmp(pInfo->version, "\0002\000.\0000\0000\0000\0\0", 12), 0);
  EXPECT_EQ(std::memcmp(pInfo->rev, "\0003\0\0", 4), 0);
}

TEST_F(Model, FirmwareChangeIsDetectedOnce) {
  struct Case {
    const char* zWhat;
    S32 s32Version;  // -1: "SFVR" missing
    S32 s32Saved;    // "SAGS", -1 missing
    S32 s32Age;      // "SAGE", -1 missing
    BOOLEAN bChanged;
    BOOLEAN bUpgrading;
  } const aCases[] = {
      {"first start ever", -1, -1, -1, TRUE, TRUE},
      {"update from 1.x", 1500, -1, 100, TRUE, TRUE},
      {"update from 1.x that kept the copy", 1500, 100, 100, TRUE, FALSE},
      {"same version, grouped waypoints", 2000, 100, 100, FALSE, FALSE},
      {"same version, copy behind", 2000, 40, 100, FALSE, TRUE},
  };
  // In each case, "SFVR", "SAGS" and "SAGE" are deleted when -1 and stored otherwise. A change is
  // reported unless "SFVR" holds 2000. Upgrading is reported when "SAGS" is missing or below
  // "SAGE".
  for (const Case& c : aCases) {
    const FOURCHARID aIds[] = {DBID_SFVR, DBID_SAGS, DBID_SAGE};
    const S32 aValues[] = {c.s32Version, c.s32Saved, c.s32Age};
    for (int i = 0; i < 3; ++i) {
      if (aValues[i] < 0) {
        H_DATABASE_vDeleteEntry(aIds[i]);
      } else {
        H_DATABASE_bUpdateValueU32(aIds[i], static_cast<U32>(aValues[i]), P_NORMAL);
      }
    }
    EXPECT_EQ(VERSION_bDetectVersionChange(), c.bChanged) << c.zWhat;
    EXPECT_EQ(VERSION_bIsVersionChanged(), c.bChanged) << c.zWhat;
    EXPECT_EQ(VERSION_bIsUpgradingToGroupedWaypointManagement(), c.bUpgrading) << c.zWhat;
    U32 u32Version = 0;
    // Detection writes the running firmware version, which is why the second call right after
    // reports no change.
    EXPECT_TRUE(H_DATABASE_bFetchU32(DBID_SFVR, &u32Version, nullptr, nullptr));
    EXPECT_EQ(u32Version, VERSION_FIRMWARE) << c.zWhat;
    // The next start sees this firmware.
    EXPECT_FALSE(VERSION_bDetectVersionChange()) << c.zWhat;
  }
}

TEST_F(Model, StaleVersionCountsAsChanged) {
  // The last argument 1 makes the entry go stale. After advancing 2, the stored 2000 counts as
  // unknown, so a change is reported.
  H_DATABASE_bUpdateEverythingU32(DBID_SFVR, 2000, P_NORMAL, D_UNKNOWN, nullptr, 1);
  DB_SUPPORT_vAdvance(2);
  EXPECT_TRUE(VERSION_bDetectVersionChange());
}

}  // namespace

}  // namespace test_model
