// The generated language text tables against their sources: every text is
// reachable by its identifier and holds what its source says in every
// language, no entry is null or empty, every table is an object of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/u_unicode.h"
#include "lang/lang.h"
#include "lang/units_text.h"
#include "lang/wypt_text.h"
#include "support/paths.h"

namespace test_lang_texts {

namespace {

const std::string kTextsDir = std::string(SUPPORT_zSourceDir()) + "/src/lang/texts/";

// The source files in LANGUAGE order.
const char* const kSourceFiles[NUMBER_OF_LANGUAGES] = {"english.txt",
                                                       "danish.txt",
                                                       "dutch.txt",
                                                       "finnish.txt",
                                                       "french.txt",
                                                       "german.txt",
                                                       "greek.txt",
                                                       "hungarian.txt",
                                                       "italian.txt",
                                                       "norwegian.txt",
                                                       "polish.txt",
                                                       "portuguese.txt",
                                                       "spanish.txt",
                                                       "swedish.txt",
                                                       "czech.txt",
                                                       "croatian.txt",
                                                       "russian.txt",
                                                       "bulgarian.txt",
                                                       "estonian.txt",
                                                       "latvian.txt",
                                                       "lithuanian.txt",
                                                       "turkish.txt",
                                                       "japanese.txt",
                                                       "korean.txt",
                                                       "chinese_simplified.txt",
                                                       "chinese_traditional.txt",
                                                       "english_unicode.txt"};

// identifier -> text (UTF-8) of one source; read independently of the
// generator: identifier up to the first blank, text between the first and
// the last double quote.
std::map<std::string, std::string> ReadSource(const std::string& sPath) {
  std::map<std::string, std::string> texts;
  std::ifstream in(sPath);
  EXPECT_TRUE(in.good()) << sPath;
  std::string sLine;
  while (std::getline(in, sLine)) {
    const size_t nFirst = sLine.find_first_not_of(" \t");
    if (nFirst == std::string::npos || sLine[nFirst] == '#') continue;
    const size_t nOpen = sLine.find('"');
    const size_t nClose = sLine.rfind('"');
    EXPECT_NE(nOpen, nClose) << sLine;
    const std::string sIdentifier = sLine.substr(0, sLine.find_first_of(" \t"));
    texts[sIdentifier] = sLine.substr(nOpen + 1, nClose - nOpen - 1);
  }
  return texts;
}

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    const int nMore = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t u = nMore == 0 ? c : c & (0x3F >> nMore);
    for (int k = 1; k <= nMore; ++k) u = (u << 6) | (s[i + k] & 0x3F);
    out.push_back(u);
    i += 1 + nMore;
  }
  return out;
}

std::vector<UCHAR16> Utf16(const std::u32string& s) {
  std::vector<UCHAR16> out;
  for (char32_t u : s) {
    if (u >= 0x10000) {
      out.push_back(UCHAR16(0xD800 + ((u - 0x10000) >> 10)));
      out.push_back(UCHAR16(0xDC00 + ((u - 0x10000) & 0x3FF)));
    } else {
      out.push_back(UCHAR16(u));
    }
  }
  return out;
}

// A wide entry's units up to its two-byte end.
std::vector<UCHAR16> WideUnits(const char* z) {
  std::vector<UCHAR16> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(z); p[0] != 0 || p[1] != 0; p += 2) {
    out.push_back(UCHAR16(p[0] << 8 | p[1]));
  }
  return out;
}

// A narrow entry read back through the system's own coding table.
std::vector<UCHAR16> NarrowUnits(const char* z, unsigned nLanguage) {
  std::vector<UCHAR16> buffer(std::strlen(z) + 1);
  U_UNICODE_vFromCV(buffer.data(), z, int(buffer.size()), nLanguage);
  buffer.pop_back();
  return buffer;
}

std::map<std::string, LANGUAGE_TEXT> Registry() {
  std::map<std::string, LANGUAGE_TEXT> tables;
  for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) tables[e.zIdentifier] = e.pTable;
  return tables;
}

}  // namespace

TEST(LangTexts, EveryTextOfTheSourcesIsReachableWithItsTextInEveryLanguage) {
  const auto tables = Registry();
  const auto english = ReadSource(kTextsDir + kSourceFiles[0]);
  ASSERT_FALSE(english.empty());
  EXPECT_EQ(english.size(), LANG_TEXT_COUNT) << "the tables are exactly the English texts";

  std::vector<std::map<std::string, std::string>> translations;
  for (const char* zFile : kSourceFiles) translations.push_back(ReadSource(kTextsDir + zFile));

  for (const auto& [sIdentifier, sEnglish] : english) {
    SCOPED_TRACE(sIdentifier);
    const auto it = tables.find(sIdentifier);
    ASSERT_NE(it, tables.end()) << "no table for " << sIdentifier;
    const LANGUAGE_TEXT pTable = it->second;

    // English: Latin-1 characters at their Latin-1 codes.
    std::string sLatin1;
    for (char32_t u : DecodeUtf8(sEnglish)) {
      ASSERT_LE(u, 0xFFu);
      sLatin1.push_back(char(u));
    }
    EXPECT_EQ(std::string(pTable[0]), sLatin1);

    for (unsigned nLanguage = 1; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
      SCOPED_TRACE(kSourceFiles[nLanguage]);
      const auto found = translations[nLanguage].find(sIdentifier);
      const bool bTranslated = found != translations[nLanguage].end();
      const std::string& sText = bTranslated ? found->second : sEnglish;
      const std::vector<UCHAR16> expected = Utf16(DecodeUtf8(sText));
      if (nLanguage >= FIRST_WIDE_LANGUAGE) {
        // Untranslated wide entries are the English bytes widened, which is
        // the same text since English holds only Latin-1.
        EXPECT_EQ(WideUnits(pTable[nLanguage]), expected);
      } else if (!(bTranslated && nLanguage == LANGUAGE_GREEK)) {
        // Greek translations are folded to capitals when encoded, so only
        // their English fill-ins read back unchanged.
        EXPECT_EQ(NarrowUnits(pTable[nLanguage], nLanguage), expected);
      }
    }
  }
  // Every translation names a text of the English source.
  for (unsigned nLanguage = 1; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
    for (const auto& entry : translations[nLanguage]) {
      EXPECT_TRUE(english.count(entry.first)) << kSourceFiles[nLanguage] << ": " << entry.first;
    }
  }
}

TEST(LangTexts, NoEntryIsNullOrEmptyAndEachEndsInItsLanguagesForm) {
  for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
    SCOPED_TRACE(e.zIdentifier);
    for (unsigned nLanguage = 0; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
      const char* z = e.pTable[nLanguage];
      ASSERT_NE(z, nullptr) << "language " << nLanguage;
      if (nLanguage >= FIRST_WIDE_LANGUAGE) {
        // Whole units up to a two-byte end; a wide text never starts with a
        // zero unit.
        EXPECT_FALSE(z[0] == 0 && z[1] == 0) << "language " << nLanguage;
        const std::vector<UCHAR16> units = WideUnits(z);
        const auto* p = reinterpret_cast<const unsigned char*>(z) + 2 * units.size();
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 0);
      } else {
        EXPECT_NE(z[0], 0) << "language " << nLanguage;
      }
    }
  }
}

TEST(LangTexts, EveryTableIsAnObjectOfItsOwn) {
  std::set<LANGUAGE_TEXT> addresses;
  std::set<std::string> identifiers;
  for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
    EXPECT_TRUE(addresses.insert(e.pTable).second) << e.zIdentifier;
    EXPECT_TRUE(identifiers.insert(e.zIdentifier).second) << e.zIdentifier;
  }
  // Tables with the same text in every language stay apart.
  const auto tables = Registry();
  EXPECT_NE(tables.at("English"), tables.at("International_Mode"));
  EXPECT_NE(static_cast<LANGUAGE_TEXT>(Degrees), static_cast<LANGUAGE_TEXT>(Degrees_C));
}

TEST(LangTexts, NamedTablesOfCallersAreTheGeneratedOnes) {
  const auto tables = Registry();
  const std::pair<const char*, LANGUAGE_TEXT> named[] = {
      {"kts_LC", kts_LC},         {"Degrees_C", Degrees_C},
      {"Mid_kpa", Mid_kpa},       {"Wypt_Airport", Wypt_Airport},
      {"Wypt_Wreck", Wypt_Wreck}, {"English", English},
      {"Asian_Mode", Asian_Mode}, {"International_Mode", International_Mode}};
  for (const auto& [zName, pTable] : named) EXPECT_EQ(tables.at(zName), pTable) << zName;

  for (int i = 0; i < LANGUAGE_LIST_ALL_COUNT; ++i) {
    EXPECT_NE(s_pLanguageListAll[i], nullptr) << i;
  }
  EXPECT_EQ(s_pLanguageListAll[LANGUAGE_LIST_ALL_COUNT - 1], Asian_Mode);
  EXPECT_EQ(s_pLanguageListAsian[LANGUAGE_LIST_ASIAN_COUNT - 1], International_Mode);
}

TEST(LangTexts, TextFormsFollowTheFontSets) {
  for (unsigned nLanguage = 0; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
    SCOPED_TRACE(nLanguage);
    switch (g_eFontSet[nLanguage]) {
      case FONT_SET_1:
        EXPECT_EQ(LANG_TEXT_aFontSet[nLanguage], 1);
        break;
      case FONT_SET_2:
        EXPECT_EQ(LANG_TEXT_aFontSet[nLanguage], 2);
        break;
      default:
        EXPECT_EQ(LANG_TEXT_aFontSet[nLanguage], 0);
        break;
    }
    EXPECT_EQ(LANG_TEXT_aFontSet[nLanguage] == 0, nLanguage >= unsigned(FIRST_WIDE_LANGUAGE));
  }
  // The degree sign has the same code in both sets and is the unit 0x00B0 in
  // wide text.
  EXPECT_STREQ(Degrees_C[LANGUAGE_ENGLISH],
               "\xB0"
               "C");
  EXPECT_STREQ(Degrees_C[LANGUAGE_RUSSIAN],
               "\xB0"
               "C");
  EXPECT_EQ(0, std::memcmp(Degrees_C[LANGUAGE_KOREAN],
                           "\x00\xB0\x00"
                           "C\x00",
                           6));
}

}  // namespace test_lang_texts
