// The fit check: every text that src/lang/fields.txt places in a field of a
// fixed width is drawn, in every language, with the field's face and size
// through the unit's own text measuring, and none may be wider than the
// field. Each text wider than its field is reported with its width. Texts
// the dialogs and banners wrap may take several lines, but no word of them
// may be wider than the width they are wrapped at: the wrapping would cut it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "graphics/g_truetype.h"
#include "lang_check.h"
#include "ui/u_dialog.h"

namespace test_lang_fit {

namespace {

using lang_check::kLanguages;

struct Field {
  std::string sName;
  U32 u32Style = 0;  // 1 regular, 0 bold
  U32 u32Size = 0;
  U32 u32Width = 0;
  U32 u32WideSize = 0;  // the size in the wide languages
  std::vector<std::string> texts;
  bool bWrapped = false;  // wrapped at the width: only its words must fit
};

// The widest line of an entry in the font: lines end at an explicit break,
// a backslash followed by 'n'.
U32 Width(const char* z, unsigned nLanguage, const FONT_DEF* pFont) {
  const bool bWide = nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
  const size_t nStep = bWide ? 2 : 1;
  std::string s;
  for (size_t i = 0; bWide ? (z[i] != 0 || z[i + 1] != 0) : z[i] != 0; i += nStep) s.append(z + i, nStep);
  const std::string sBreak = bWide ? std::string("\0\\\0n", 4) : std::string("\\n");
  U32 u32Widest = 0;
  for (size_t nStart = 0;;) {
    size_t nEnd = s.find(sBreak, nStart);
    while (nEnd != std::string::npos && (nEnd - nStart) % nStep != 0) nEnd = s.find(sBreak, nEnd + 1);
    std::string sLine = s.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    sLine.append(2, '\0');
    u32Widest = std::max(u32Widest, G_TRUETYPE_M_u32GetWidth(sLine.c_str(), pFont));
    if (nEnd == std::string::npos) break;
    nStart = nEnd + sBreak.size();
  }
  return u32Widest;
}

// The widest word of a text as the dialogs' wrapping measures it (character
// by character in the 8-bit face), or 0 in the wide languages that wrap
// between any two characters and so cut no word. English held as wide text
// is wrapped by words of its narrowed copy.
U32 WidestWord(const char* z, unsigned nLanguage, const FONT_DEF* pFont) {
  if (nLanguage < unsigned(FIRST_WIDE_LANGUAGE)) return U_DIALOG_u32GetMaxWordLength(z, pFont);
  if (nLanguage != unsigned(LANGUAGE_ENGLISH_UNICODE)) return 0;
  std::string sNarrow;
  for (size_t i = 0; z[i] != 0 || z[i + 1] != 0; i += 2) sNarrow += z[i] == 0 ? z[i + 1] : '?';
  return U_DIALOG_u32GetMaxWordLength(sNarrow.c_str(), pFont);
}

std::vector<Field> ReadFields() {
  bool bRead = false;
  std::map<std::string, Field> fields;
  std::vector<std::string> order;
  const auto lines = lang_check::ReadData("fields.txt", &bRead);
  EXPECT_TRUE(bRead) << "src/lang/fields.txt";
  for (const auto& line : lines) {
    const auto& w = line.words;
    const std::string sWhere = "fields.txt:" + std::to_string(line.nLine) + ": ";
    if (w[0] == "field" || w[0] == "wrapped") {
      auto number = [](const std::string& x) {
        return !x.empty() && x.find_first_not_of("0123456789") == std::string::npos && x.size() < 6
                   ? U32(std::stoul(x))
                   : 0u;
      };
      const bool bGood = (w.size() == 5 || w.size() == 6) && (w[2] == "regular" || w[2] == "bold") &&
                         number(w[3]) >= 1 && number(w[3]) <= 161 && number(w[4]) > 0 &&
                         (w.size() == 5 || (number(w[5]) >= 1 && number(w[5]) <= 161));
      EXPECT_TRUE(bGood) << sWhere << "expected: " << w[0] << " NAME regular|bold SIZE WIDTH [WIDE_SIZE]";
      EXPECT_FALSE(fields.count(w[1])) << sWhere << w[1] << " is defined twice";
      if (!bGood || fields.count(w[1])) continue;
      fields[w[1]] = {w[1],
                      w[2] == "regular" ? 1u : 0u,
                      number(w[3]),
                      number(w[4]),
                      w.size() == 6 ? number(w[5]) : number(w[3]),
                      {},
                      w[0] == "wrapped"};
      order.push_back(w[1]);
    } else if (w[0] == "text" && w.size() >= 3) {
      EXPECT_TRUE(fields.count(w[1])) << sWhere << "no field " << w[1] << " before it";
      if (!fields.count(w[1])) continue;
      for (size_t i = 2; i < w.size(); ++i) {
        EXPECT_NE(lang_check::TableOf(w[i]), nullptr) << sWhere << w[i] << " is no text of english.txt";
        if (lang_check::TableOf(w[i]) != nullptr) fields[w[1]].texts.push_back(w[i]);
      }
    } else {
      ADD_FAILURE() << sWhere << "expected a field, a wrapped field or a text line";
    }
  }
  std::vector<Field> out;
  for (const auto& name : order) {
    EXPECT_FALSE(fields[name].texts.empty()) << "fields.txt: field " << name << " holds no text";
    out.push_back(fields[name]);
  }
  return out;
}

}  // namespace

TEST(LangFit, EveryTextOfEveryLanguageFitsItsField) {
  const std::vector<Field> fields = ReadFields();
  ASSERT_FALSE(fields.empty());
  int nMeasured = 0;
  for (unsigned nLanguage = 0; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
    ASSERT_TRUE(lang_check::bSetLanguage(nLanguage));
    for (const Field& f : fields) {
      const bool bWide = nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
      const FONT_DEF* pFont = G_TRUETYPE_pGetFont(bWide ? f.u32WideSize : f.u32Size, f.u32Style);
      ASSERT_NE(pFont, nullptr);
      for (const std::string& sText : f.texts) {
        const char* z = lang_check::TableOf(sText)[nLanguage];
        if (f.bWrapped) {
          const U32 u32Word = WidestWord(z, nLanguage, pFont);
          EXPECT_LE(u32Word, f.u32Width)
              << kLanguages[nLanguage] << " " << sText << " \""
              << lang_check::Utf8(lang_check::Units(z, nLanguage)) << "\" has a word " << u32Word
              << " pixels wide, cut where the field " << f.sName << " wraps at " << f.u32Width;
          ++nMeasured;
          continue;
        }
        const U32 u32Width = Width(z, nLanguage, pFont);
        // Every text shows something: a width of 0 would mean nothing was
        // measured.
        EXPECT_GT(u32Width, 0u) << kLanguages[nLanguage] << " " << sText;
        EXPECT_LE(u32Width, f.u32Width)
            << kLanguages[nLanguage] << " " << sText << " \""
            << lang_check::Utf8(lang_check::Units(z, nLanguage)) << "\" is " << u32Width
            << " pixels wide in the field " << f.sName << " of " << f.u32Width;
        ++nMeasured;
      }
    }
  }
  EXPECT_GT(nMeasured, 0);
}

// The measuring itself: lines are measured apart, the widest counts, and a
// wider text measures wider in every form of text.
TEST(LangFit, LinesAreMeasuredApartAndTheWidestCounts) {
  for (unsigned nLanguage :
       {unsigned(LANGUAGE_ENGLISH), unsigned(LANGUAGE_RUSSIAN), unsigned(LANGUAGE_JAPANESE)}) {
    ASSERT_TRUE(lang_check::bSetLanguage(nLanguage));
    const bool bWide = nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
    auto text = [&](const std::string& s) {
      if (!bWide) return s + '\0';
      std::string w;
      for (char c : s) w += std::string{'\0', c};
      return w + std::string(2, '\0');
    };
    const FONT_DEF* pFont = G_TRUETYPE_pGetFont(17, 0);
    const U32 u32Short = Width(text("Depth").c_str(), nLanguage, pFont);
    const U32 u32Long = Width(text("Depth Depth").c_str(), nLanguage, pFont);
    EXPECT_GT(u32Short, 0u) << kLanguages[nLanguage];
    EXPECT_GT(u32Long, u32Short) << kLanguages[nLanguage];
    EXPECT_EQ(Width(text("Depth\\nDepth").c_str(), nLanguage, pFont), u32Short) << kLanguages[nLanguage];
    EXPECT_EQ(Width(text("De\\nDepth Depth").c_str(), nLanguage, pFont), u32Long) << kLanguages[nLanguage];
  }
}

// The words of a wrapped text: spaces part them and the widest counts, in
// English held as wide text too; a language that wraps between characters
// has no word to cut.
TEST(LangFit, TheWidestWordOfAWrappedTextCounts) {
  const struct {
    unsigned nLanguage;
    bool bWords;
  } kCases[] = {{unsigned(LANGUAGE_ENGLISH), true},
                {unsigned(LANGUAGE_RUSSIAN), true},
                {unsigned(LANGUAGE_ENGLISH_UNICODE), true},
                {unsigned(LANGUAGE_JAPANESE), false}};
  for (const auto& c : kCases) {
    ASSERT_TRUE(lang_check::bSetLanguage(c.nLanguage));
    const bool bWide = c.nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
    auto text = [&](const std::string& s) {
      if (!bWide) return s + '\0';
      std::string w;
      for (char ch : s) w += std::string{'\0', ch};
      return w + std::string(2, '\0');
    };
    const FONT_DEF* pFont = G_TRUETYPE_pGetFont(17, 0);
    const U32 u32Word = WidestWord(text("Depth").c_str(), c.nLanguage, pFont);
    const U32 u32Two = WidestWord(text("Go  Depth Depth").c_str(), c.nLanguage, pFont);
    const U32 u32Joined = WidestWord(text("Go DepthDepth").c_str(), c.nLanguage, pFont);
    if (!c.bWords) {
      EXPECT_EQ(u32Word + u32Two + u32Joined, 0u) << kLanguages[c.nLanguage];
      continue;
    }
    EXPECT_GT(u32Word, 0u) << kLanguages[c.nLanguage];
    EXPECT_EQ(u32Two, u32Word) << kLanguages[c.nLanguage];
    EXPECT_GT(u32Joined, u32Word) << kLanguages[c.nLanguage];
  }
}

}  // namespace test_lang_fit
