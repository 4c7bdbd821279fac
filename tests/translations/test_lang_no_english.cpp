// A language marked complete (src/lang/complete.txt) shows no English text:
// none of its entries is the English text unless src/lang/same_as_english.txt
// allows it for that language (proper names, units, codes, words the
// language shares with English). Both files are checked for names that do
// not exist and for allowances that no longer hold, so that the list stays
// short.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "lang_check.h"

namespace test_lang_no_english {

namespace {

using lang_check::kLanguages;

bool SameAsEnglish(LANGUAGE_TEXT pTable, unsigned nLanguage) {
  return lang_check::Units(pTable[nLanguage], nLanguage) == lang_check::Units(pTable[0], LANGUAGE_ENGLISH);
}

// The languages that are English themselves.
bool IsEnglish(int nLanguage) {
  return nLanguage == LANGUAGE_ENGLISH || nLanguage == LANGUAGE_ENGLISH_UNICODE;
}

}  // namespace

TEST(LangNoEnglish, CompleteLanguagesShowNoEnglishTextBeyondTheirAllowedOnes) {
  bool bRead = false;
  std::set<int> complete;
  for (const auto& line : lang_check::ReadData("complete.txt", &bRead)) {
    for (const std::string& w : line.words) {
      const int n = lang_check::nLanguageOf(w);
      EXPECT_TRUE(n >= 0 && !IsEnglish(n))
          << "complete.txt:" << line.nLine << ": " << w << " is no translated language";
      if (n >= 0) complete.insert(n);
    }
  }
  ASSERT_TRUE(bRead) << "src/lang/complete.txt";

  // language -> identifiers allowed to stay English. A line names one
  // language, several separated by commas, or "*" for every language; an
  // identifier ending in '*' stands for every identifier it begins.
  std::map<int, std::set<std::string>> allowed;
  for (const auto& line : lang_check::ReadData("same_as_english.txt", &bRead)) {
    const std::string sWhere = "same_as_english.txt:" + std::to_string(line.nLine) + ": ";
    std::vector<int> languages;
    std::istringstream names(line.words[0]);
    for (std::string sName; std::getline(names, sName, ',');) {
      const int n = sName == "*" ? -1 : lang_check::nLanguageOf(sName);
      EXPECT_TRUE(sName == "*" || (n >= 0 && !IsEnglish(n)))
          << sWhere << sName << " is no translated language";
      if (sName == "*" || n >= 0) languages.push_back(n);
    }
    EXPECT_GT(line.words.size(), 1u) << sWhere << "no identifier";
    for (size_t i = 1; i < line.words.size(); ++i) {
      const std::string& sPattern = line.words[i];
      const bool bPrefix = sPattern.back() == '*';
      const std::string sStem = bPrefix ? sPattern.substr(0, sPattern.size() - 1) : sPattern;
      std::vector<LANGUAGE_TEXT> matches;
      for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
        const std::string sId = e.zIdentifier;
        if (bPrefix ? sId.compare(0, sStem.size(), sStem) == 0 : sId == sStem) {
          matches.push_back(e.pTable);
          for (int n : languages) allowed[n].insert(sId);
        }
      }
      EXPECT_FALSE(matches.empty()) << sWhere << sPattern << " names no text of english.txt";
      // An allowance of a complete language must still be needed.
      for (int k : complete) {
        if (std::find(languages.begin(), languages.end(), k) == languages.end() &&
            std::find(languages.begin(), languages.end(), -1) == languages.end()) {
          continue;
        }
        bool bNeeded = false;
        for (LANGUAGE_TEXT p : matches) bNeeded = bNeeded || SameAsEnglish(p, unsigned(k));
        EXPECT_TRUE(matches.empty() || bNeeded)
            << sWhere << kLanguages[k] << " " << sPattern << " is translated now: take it off the list";
      }
    }
  }
  ASSERT_TRUE(bRead) << "src/lang/same_as_english.txt";

  for (int n : complete) {
    int nEnglish = 0;
    for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
      if (!SameAsEnglish(e.pTable, unsigned(n)) || allowed[-1].count(e.zIdentifier) ||
          allowed[n].count(e.zIdentifier)) {
        continue;
      }
      ++nEnglish;
      ADD_FAILURE() << kLanguages[n] << " " << e.zIdentifier << " is the English text \""
                    << lang_check::Utf8(lang_check::Units(e.pTable[0], LANGUAGE_ENGLISH)) << "\"";
    }
    EXPECT_EQ(nEnglish, 0) << kLanguages[n] << " is marked complete";
  }
}

// The comparison itself: a fill-in from English counts as English in every
// form of text, a translation does not.
TEST(LangNoEnglish, AnEnglishFillInIsSeenInNarrowAndWideLanguages) {
  LANGUAGE_TEXT_TABLE untranslated = {LANG_UNTRANSLATED("Depth")};
  for (unsigned n = 0; n < NUMBER_OF_LANGUAGES; ++n)
    EXPECT_TRUE(SameAsEnglish(untranslated, n)) << kLanguages[n];
  LANGUAGE_TEXT_TABLE translated = {LANG_UNTRANSLATED("Depth")};
  const char* z[NUMBER_OF_LANGUAGES];
  for (unsigned n = 0; n < NUMBER_OF_LANGUAGES; ++n) z[n] = translated[n];
  z[LANGUAGE_GERMAN] = "Tiefe";
  z[LANGUAGE_JAPANESE] = "\x6C\x34\x6D\xF1\0";  // two units, then the end
  EXPECT_FALSE(SameAsEnglish(z, LANGUAGE_GERMAN));
  EXPECT_FALSE(SameAsEnglish(z, LANGUAGE_JAPANESE));
  EXPECT_TRUE(SameAsEnglish(z, LANGUAGE_FRENCH));
}

}  // namespace test_lang_no_english
