// Every text of every language keeps the placeholders and escapes of its
// English text, as many and in the same order: the values the code puts in
// ("{XXX}", "#.###", printf conversions) and the explicit line breaks ("\n")
// would otherwise land in the wrong place or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lang_check.h"

namespace test_lang_placeholders {

namespace {

using lang_check::kLanguages;

// The fullwidth forms the placeholder routine takes as its own characters.
char16_t Halfwidth(char16_t u) {
  switch (u) {
    case 0xFF03:
      return u'#';
    case 0xFF05:
      return u'%';
    case 0xFF5B:
      return u'{';
    case 0xFF5D:
      return u'}';
    default:
      return u;
  }
}

bool In(char16_t u, const char* zSet) { return u < 0x80 && u != 0 && std::strchr(zSet, char(u)) != nullptr; }

// The placeholders and escapes of a text, in order:
//   a backslash and the character after it ("\n");
//   a printf conversion ("%d", "%5.1f", "%lu", "%%"), or a lone "%";
//   a braced placeholder ("{XXX}", "{#}"), or a lone "{";
//   a run of '#' with '.' between ("#.###"), the fixed-width placeholder.
std::vector<std::u16string> Placeholders(const std::u16string& sIn) {
  std::u16string s;
  for (char16_t u : sIn) s.push_back(Halfwidth(u));
  std::vector<std::u16string> out;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c == u'\\') {
      out.push_back(s.substr(i, 2));
      ++i;
    } else if (c == u'%') {
      size_t j = i + 1;
      while (j < n && In(s[j], "-+ 0#'")) ++j;
      while (j < n && (In(s[j], "0123456789*"))) ++j;
      if (j < n && s[j] == u'.') {
        ++j;
        while (j < n && In(s[j], "0123456789*")) ++j;
      }
      while (j < n && In(s[j], "hlLzjt")) ++j;
      if (j < n && In(s[j], "diouxXeEfFgGaAcspn%")) {
        out.push_back(s.substr(i, j + 1 - i));
        i = j;
      } else {
        out.push_back(u"%");
      }
    } else if (c == u'{') {
      const size_t j = s.find(u'}', i);
      out.push_back(j == std::u16string::npos ? std::u16string(u"{") : s.substr(i, j + 1 - i));
      if (j != std::u16string::npos) i = j;
    } else if (c == u'#') {
      size_t j = i;
      while (j + 1 < n && (s[j + 1] == u'#' || (s[j + 1] == u'.' && j + 2 < n && s[j + 2] == u'#'))) ++j;
      out.push_back(s.substr(i, j + 1 - i));
      i = j;
    }
  }
  return out;
}

std::string Listed(const std::vector<std::u16string>& v) {
  std::string s = "[";
  for (const auto& p : v) s += (s.size() > 1 ? " " : "") + lang_check::Utf8(p);
  return s + "]";
}

}  // namespace

TEST(LangPlaceholders, TheTokenizerFindsEachKind) {
  const struct {
    std::u16string text;
    std::vector<std::u16string> want;
  } cases[] = {
      {u"Depth", {}},
      {u"Shutdown in {#} seconds", {u"{#}"}},
      {u"Route {XXX} Saved\\nnow", {u"{XXX}", u"\\n"}},
      {u"version #.###. Do not", {u"#.###"}},
      {u"%d of %5.1f%% %lu %s", {u"%d", u"%5.1f", u"%%", u"%lu", u"%s"}},
      {u"%", {u"%"}},
      {u"50 % off", {u"% o"}},  // a blank is a flag: printf would take "% o"
      {u"50 %", {u"%"}},
      {u"\uFF5BXXX\uFF5D \uFF03", {u"{XXX}", u"#"}},
      {u"{ open", {u"{"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Placeholders(c.text), c.want) << lang_check::Utf8(c.text);
}

TEST(LangPlaceholders, EveryTextOfEveryLanguageKeepsTheEnglishOnesInOrder) {
  int nChecked = 0;
  for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
    const auto english = Placeholders(lang_check::Units(e.pTable[LANGUAGE_ENGLISH], LANGUAGE_ENGLISH));
    for (unsigned nLanguage = 1; nLanguage < NUMBER_OF_LANGUAGES; ++nLanguage) {
      const std::u16string text = lang_check::Units(e.pTable[nLanguage], nLanguage);
      const auto got = Placeholders(text);
      EXPECT_EQ(got, english) << kLanguages[nLanguage] << " " << e.zIdentifier << " \""
                              << lang_check::Utf8(text) << "\": " << Listed(got) << ", English has "
                              << Listed(english);
      ++nChecked;
    }
  }
  EXPECT_EQ(nChecked, int(LANG_TEXT_COUNT) * (NUMBER_OF_LANGUAGES - 1));
}

}  // namespace test_lang_placeholders
