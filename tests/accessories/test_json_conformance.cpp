// The decoder against the conformance corpus in tests/accessories/json: each
// file's name begins with its mark, y (must be accepted), n (must be rejected)
// or i (implementation-defined: our verdict is in the table below). The
// marks are checked against Python's json module, and every accepted y case
// must read back, through the tree, to what Python reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "accessories/u_json.h"
#include "json_support.h"
#include "support/paths.h"

namespace test_json_conformance {

namespace {

const std::string s_sCorpus = std::string(SUPPORT_zSourceDir()) + "/tests/accessories/json";

// Where this decoder's verdict differs from the mark, and why.
const std::map<std::string, std::string> s_deviations = {
    {"y_scalar_top_number", "a top-level value must be an object or an array"},
    {"y_scalar_top_string", "a top-level value must be an object or an array"},
    {"y_scalar_top_null", "a top-level value must be an object or an array"},
    {"y_nesting_200", "more than 199 nested containers are refused"},
    {"y_number_huge_int", "integers outside -2^63 .. 2^64-1 are refused"},
    {"y_number_above_max", "integers outside -2^63 .. 2^64-1 are refused"},
    {"y_number_below_min", "integers outside -2^63 .. 2^64-1 are refused"},
    {"y_string_escaped_nul", "texts end at their NUL: \\u0000 is refused"},
    {"n_string_invalid_utf8", "bytes 128-255 in strings are taken unvalidated"},
    {"n_string_lone_continuation", "bytes 128-255 in strings are taken unvalidated"},
};

// Our verdict on the implementation-defined cases: true accepted.
const std::map<std::string, bool> s_implementationDefined = {
    {"i_number_huge_real", false},           // no double holds it
    {"i_number_tiny_real", true},            // the nearest double, 0
    {"i_string_lone_high_surrogate", true},  // as U+FFFD
    {"i_string_lone_low_surrogate", true},
    {"i_string_reversed_surrogates", true},
    {"i_string_high_then_escape", true},
    {"i_key_63", true},  // keys of at most 63 bytes
    {"i_key_64", false},
    {"i_string_1023", true},  // strings of at most 1023 bytes
    {"i_string_1024", false},
    {"i_string_escapes_over_1023", false},
    {"i_children_200", true},  // at most 200 children per node
    {"i_children_201", false},
    {"i_members_201", false},
};

struct Case {
  std::string sName;  // file name without ".json"
  std::string sPath;
  char cMark;
};

std::vector<Case> corpus() {
  std::vector<Case> cases;
  for (const auto& entry : std::filesystem::directory_iterator(s_sCorpus)) {
    const std::string sFile = entry.path().filename().string();
    Case c{entry.path().stem().string(), entry.path().string(), sFile[0]};
    cases.push_back(c);
  }
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.sName < b.sName; });
  return cases;
}

TEST(JsonConformance, EveryCaseIsMarked) {
  const auto cases = corpus();
  ASSERT_FALSE(cases.empty());
  for (const Case& c : cases) {
    EXPECT_TRUE(c.sPath.ends_with(".json")) << c.sPath;
    EXPECT_TRUE(c.sName.size() > 2 && (c.cMark == 'y' || c.cMark == 'n' || c.cMark == 'i') &&
                c.sName[1] == '_')
        << c.sName;
    if (c.cMark == 'i') {
      EXPECT_EQ(s_implementationDefined.count(c.sName), 1u) << c.sName << " has no verdict";
    }
  }
  for (const auto& [sName, sWhy] : s_deviations) {
    EXPECT_TRUE(std::filesystem::exists(s_sCorpus + "/" + sName + ".json")) << sName;
  }
}

TEST(JsonConformance, MarksAgreeWithPython) {
  const auto cases = corpus();
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(c.sPath);
  }
  const auto verdicts = SUPPORT_JsonOracle("verdict", paths);
  ASSERT_EQ(verdicts.size(), cases.size()) << "python3 did not read the corpus";
  for (size_t i = 0; i < cases.size(); i++) {
    if (cases[i].cMark == 'y') {
      EXPECT_EQ(verdicts[i], "accept") << cases[i].sName;
    } else if (cases[i].cMark == 'n') {
      EXPECT_EQ(verdicts[i], "reject") << cases[i].sName;
    }
  }
}

TEST(JsonConformance, DecoderVerdictsAndTreesMatch) {
  SUPPORT_TempDir dir;
  std::vector<std::string> pairs;
  std::vector<std::string> names;
  for (const Case& c : corpus()) {
    std::string sText = SUPPORT_ReadFile(c.sPath);
    // Exactly the file's bytes: a heap block of that size plus the NUL, so
    // that the sanitizer sees any read past the text.
    std::vector<char> text(sText.begin(), sText.end());
    text.push_back('\0');
    JSON_decoder root = new_JSON_decoder(text.data());
    const bool bAccepted = root != nullptr;

    bool bExpected = c.cMark == 'y';
    if (c.cMark == 'i') {
      bExpected = s_implementationDefined.count(c.sName) != 0 && s_implementationDefined.at(c.sName);
    } else if (s_deviations.count(c.sName) != 0) {
      bExpected = !bExpected;
    }
    EXPECT_EQ(bAccepted, bExpected) << c.sName;

    if (root != nullptr) {
      std::string sProblems;
      const std::string sJson = SUPPORT_JsonFromTree(root, &sProblems);
      EXPECT_EQ(sProblems, "") << c.sName;
      if (c.cMark == 'y') {
        pairs.push_back(dir.write(c.sName + ".tree.json", sJson));
        pairs.push_back(c.sPath);
        names.push_back(c.sName);
      }
      JSON_decoder_done(root);
    }
  }
  ASSERT_FALSE(names.empty());
  const auto lines = SUPPORT_JsonOracle("equal", pairs);
  ASSERT_EQ(lines.size(), names.size()) << "python3 did not compare the trees";
  for (size_t i = 0; i < names.size(); i++) {
    EXPECT_EQ(lines[i], "equal") << names[i];
  }
}

}  // namespace

}  // namespace test_json_conformance
