// The language menus name each language by its own name, in its own script,
// wherever the text form of the language shown can spell it, and by its
// English name where it cannot; so a boater finds their language whichever
// one the unit speaks. Every row draws with the menus' face without a
// missing glyph.
#include <gtest/gtest.h>

#include <string>

#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "lang_check.h"
#include "support/screen_bitmap.h"

namespace test_lang_names {

namespace {

using lang_check::kLanguages;

struct NAME {
  LANGUAGE_TEXT pTable;
  std::u16string sEnglish;
  // The own name as the 8-bit codings read it back, and in wide text:
  // Greek in capitals, its capitals shaped like Latin ones being the Latin
  // letters in both (the wide face has no glyphs of its own for those).
  std::u16string sOwnNarrow;
  std::u16string sOwnWide;
  bool bLatin1;  // English's own text form (Latin-1) spells it
  bool bSet1;    // FONT_SET_1 spells it
  bool bSet2;    // FONT_SET_2 (Cyrillic and Croatian) spells it
};

const NAME kNames[] = {
    {English, u"English", u"English", u"English", true, true, true},
    {Bulgarian, u"Bulgarian", u"Български", u"Български", false, false, true},
    {Croatian, u"Croatian", u"Hrvatski", u"Hrvatski", true, true, true},
    {Czech, u"Czech", u"Čeština", u"Čeština", false, true, true},
    {Danish, u"Danish", u"Dansk", u"Dansk", true, true, true},
    {Dutch, u"Dutch", u"Nederlands", u"Nederlands", true, true, true},
    {Estonian, u"Estonian", u"Eesti", u"Eesti", true, true, true},
    {Finnish, u"Finnish", u"Suomi", u"Suomi", true, true, true},
    {French, u"French", u"Français", u"Français", true, true, false},
    {German, u"German", u"Deutsch", u"Deutsch", true, true, true},
    {Greek, u"Greek", u"EΛΛHNIKA", u"EΛΛHNIKA", false, true, false},
    {Hungarian, u"Hungarian", u"Magyar", u"Magyar", true, true, true},
    {Italian, u"Italian", u"Italiano", u"Italiano", true, true, true},
    {Latvian, u"Latvian", u"Latviešu", u"Latviešu", false, true, true},
    {Lithuanian, u"Lithuanian", u"Lietuvių", u"Lietuvių", false, true, false},
    {Norwegian, u"Norwegian", u"Norsk", u"Norsk", true, true, true},
    {Polish, u"Polish", u"Polski", u"Polski", true, true, true},
    {Portuguese, u"Portuguese", u"Português", u"Português", true, true, false},
    {Russian, u"Russian", u"Русский", u"Русский", false, false, true},
    {Spanish, u"Spanish", u"Español", u"Español", true, true, false},
    {Swedish, u"Swedish", u"Svenska", u"Svenska", true, true, true},
    {Turkish, u"Turkish", u"Türkçe", u"Türkçe", true, true, false},
    {Japanese, u"Japanese", u"", u"日本語", false, false, false},
    {Korean, u"Korean", u"", u"한국어", false, false, false},
    {Simplified_Chinese, u"Simplified Chinese", u"", u"简体中文", false, false, false},
    {Traditional_Chinese, u"Traditional Chinese", u"", u"繁體中文", false, false, false},
};

// What the row of a language name shows in language n.
std::u16string Expected(const NAME& name, unsigned n) {
  if (n >= unsigned(FIRST_WIDE_LANGUAGE)) return name.sOwnWide;
  const bool bSpells = n == LANGUAGE_ENGLISH         ? name.bLatin1
                       : g_eFontSet[n] == FONT_SET_2 ? name.bSet2
                                                     : name.bSet1;
  return bSpells ? name.sOwnNarrow : name.sEnglish;
}

}  // namespace

TEST(LangNames, EachLanguageIsNamedByItsOwnNameWhereTheTextFormSpellsIt) {
  for (unsigned n = 0; n < NUMBER_OF_LANGUAGES; ++n) {
    for (const NAME& name : kNames) {
      EXPECT_EQ(lang_check::Utf8(lang_check::Units(name.pTable[n], n)), lang_check::Utf8(Expected(name, n)))
          << kLanguages[n] << ", the row of " << lang_check::Utf8(name.sEnglish);
    }
  }
  // Both lists hold the names, each once; the mode rows say the mode in the
  // language shown.
  for (const NAME& name : kNames) {
    int nFound = 0;
    for (int i = 0; i < LANGUAGE_LIST_ALL_COUNT; ++i) nFound += s_pLanguageListAll[i] == name.pTable;
    for (int i = 0; i < LANGUAGE_LIST_ASIAN_COUNT; ++i) nFound += s_pLanguageListAsian[i] == name.pTable;
    EXPECT_EQ(nFound, name.pTable == English ? 2 : 1) << lang_check::Utf8(name.sEnglish);
  }
}

TEST(LangNames, EveryRowOfBothListsDrawsInEveryLanguageWithoutAMissingGlyph) {
  SUPPORT_SCREEN screen;
  for (unsigned n = 0; n < NUMBER_OF_LANGUAGES; ++n) {
    ASSERT_TRUE(lang_check::bSetLanguage(n));
    // The menus' faces: regular and bold at size 17.
    for (U32 u32Style : {0u, 1u}) {
      const FONT_DEF* pFont = G_TRUETYPE_pGetFont(17, u32Style);
      ASSERT_NE(pFont, nullptr);
      for (const LANGUAGE_TEXT* pList : {s_pLanguageListAll, s_pLanguageListAsian}) {
        const int nCount = pList == s_pLanguageListAll ? LANGUAGE_LIST_ALL_COUNT : LANGUAGE_LIST_ASIAN_COUNT;
        for (int i = 0; i < nCount; ++i) {
          U32 u32Last = 0;
          const U32 u32Before = G_TRUETYPE_u32MissingGlyphs(nullptr);
          POINT at{10, 100};
          G_TRUETYPE_M_vPut(&screen.bmp, pList[i][n], &at, 0xFFFF, pFont);
          EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(&u32Last), u32Before)
              << kLanguages[n] << " \"" << lang_check::Utf8(lang_check::Units(pList[i][n], n))
              << "\": no glyph for U+" << std::hex << u32Last;
        }
      }
    }
  }
}

}  // namespace test_lang_names
