// The functions the two settings tools share, called directly.

#include "nv_common.h"
#include "nv_tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_nv_common {

namespace {

// Filled by collect in the order expand_wildcards calls it; cleared before each expansion.
std::vector<std::string> s_asVisited;

void collect(const char* zFcid) { s_asVisited.emplace_back(zFcid); }

TEST(FcidRecord, MatchesTheLayoutFigures) {
  const struct {
    const char* zFcid;
    std::int32_t nRecord;
  } cases[] = {
      {"SLNG", 28060}, {"S000", 0},     {"S00Z", 35},    {"S010", 36}, {"SZZZ", 46655},
      {"NVER", 46656}, {"CREV", 46657}, {"FFST", 46658}, {"TBTR", -1}, {"CCST", -1},
      {"F000", -1},    {"NVES", -1},    {"1LNG", -1},
  };
  // nvtest::recordOf, the tests' own computation, is checked against the tool code only where an
  // ID has a record.
  for (const auto& c : cases) {
    EXPECT_EQ(fcid_record_number(c.zFcid), c.nRecord) << c.zFcid;
    if (c.nRecord >= 0) {
      EXPECT_EQ(nvtest::recordOf(c.zFcid), c.nRecord) << c.zFcid;
    }
  }
  // Base-36 character values: digits 0 to 9, letters 10 to 35.
  EXPECT_EQ(fcid_char_value('0'), 0);
  EXPECT_EQ(fcid_char_value('9'), 9);
  EXPECT_EQ(fcid_char_value('A'), 10);
  EXPECT_EQ(fcid_char_value('Z'), 35);
}

// Expansion runs with the first character outermost, '9' followed by 'A',
// so a pattern over the 'S' records visits them in record order.
TEST(ExpandWildcards, VisitsInRecordOrder) {
  s_asVisited.clear();
  expand_wildcards("S...", 0, collect);
  // Three wildcards give 36^3 = 46656 IDs, exactly the 'S' records, and index i must be record i.
  ASSERT_EQ(s_asVisited.size(), 46656U);
  for (std::size_t i = 0; i < s_asVisited.size(); ++i) {
    ASSERT_EQ(fcid_record_number(s_asVisited[i].c_str()), static_cast<std::int32_t>(i)) << s_asVisited[i];
    ASSERT_EQ(nvtest::recordOf(s_asVisited[i]), static_cast<int>(i)) << s_asVisited[i];
  }
  // S00Z is record 35, so S010 follows at 36.
  EXPECT_EQ(s_asVisited[36], "S010");

  const struct {
    const char* zPattern;
    std::size_t nCount;
    const char* zFirst;
    const char* zLast;
  } cases[] = {
      {"SLNG", 1, "SLNG", "SLNG"},
      {"SA0.", 36, "SA00", "SA0Z"},
      {".A0.", 36 * 36, "0A00", "ZA0Z"},
      {"....", 36 * 36 * 36 * 36, "0000", "ZZZZ"},
  };
  // The last case, '....', leaves all 36^4 = 1679616 IDs in s_asVisited, which the count below
  // relies on.
  for (const auto& c : cases) {
    s_asVisited.clear();
    expand_wildcards(c.zPattern, 0, collect);
    ASSERT_EQ(s_asVisited.size(), c.nCount) << c.zPattern;
    EXPECT_EQ(s_asVisited.front(), c.zFirst);
    EXPECT_EQ(s_asVisited.back(), c.zLast);
  }
  // Of every four-character ID, only the 'S' records and the three
  // special IDs have a record.
  std::size_t nWithRecord = 0;
  for (const std::string& s : s_asVisited) {
    nWithRecord += fcid_record_number(s.c_str()) >= 0 ? 1 : 0;
  }
  EXPECT_EQ(nWithRecord, 46656U + 3U);
}

TEST(PrintMessage, OneLineOfAtMost255Characters) {
  const std::string sLong(300, 'x');
  testing::internal::CaptureStdout();
  // A 300-character message comes out cut to 255 characters and still ends in a newline.
  print_message("%s", sLong.c_str());
  print_message("setting FCID %s value %d", "SLNG", -8);
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sOut, std::string(255, 'x') + "\nsetting FCID SLNG value -8\n");
}

}  // namespace

}  // namespace test_nv_common
