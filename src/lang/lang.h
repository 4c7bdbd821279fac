// The language text tables: every text the user sees, each a table of 27
// pointers, one per language (lang/language.h). Code compares some tables
// by address, so each table is an object of its own. Include this only
// where texts are used: a new text rebuilds every file that includes it.
#pragma once

#include <array>
#include <cstddef>

#include "lang/language.h"

// ---------------------------------------------------------------------------
// A table written in code with the English text in every language (converted
// to UTF-16 big-endian for the wide languages): LANG_UNTRANSLATED("km") gives
// its 27 initialisers. The unit's own texts are lines of the language
// sources instead; this stays for tables that tests make up.

namespace lang_detail {

template <std::size_t N>
struct EnglishText {
  char z[N];
  constexpr EnglishText(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) z[i] = s[i];
  }
};

// The English text as wide text: each 8-bit code becomes the unit 0x00, code.
template <EnglishText T>
struct WideEnglish {
  static constexpr std::array<char, 2 * sizeof(T.z)> make() {
    std::array<char, 2 * sizeof(T.z)> w{};
    for (std::size_t i = 0; i < sizeof(T.z); ++i) {
      w[2 * i] = 0;
      w[2 * i + 1] = T.z[i];
    }
    return w;
  }
  static constexpr std::array<char, 2 * sizeof(T.z)> text = make();
};

}  // namespace lang_detail

#define LANG_UNTRANSLATED(zEnglish)                                                                       \
  zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish,     \
      zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, zEnglish, \
      zEnglish, zEnglish, lang_detail::WideEnglish<zEnglish>::text.data(),                                \
      lang_detail::WideEnglish<zEnglish>::text.data(), lang_detail::WideEnglish<zEnglish>::text.data(),   \
      lang_detail::WideEnglish<zEnglish>::text.data(), lang_detail::WideEnglish<zEnglish>::text.data()

// ---------------------------------------------------------------------------
// The language menus' lists, in menu order: the name of each choice and the
// language it selects. Choosing "Asian Mode" (26) or "International Mode"
// (0) switches the language set ("SLNS").

constexpr int LANGUAGE_LIST_ALL_COUNT = 23;
constexpr int LANGUAGE_LIST_ASIAN_COUNT = 6;

extern const LANGUAGE_TEXT s_pLanguageListAll[LANGUAGE_LIST_ALL_COUNT];
extern const unsigned s_pLanguageNumsAll[LANGUAGE_LIST_ALL_COUNT];
extern const LANGUAGE_TEXT s_pLanguageListAsian[LANGUAGE_LIST_ASIAN_COUNT];
extern const unsigned s_pLanguageNumsAsian[LANGUAGE_LIST_ASIAN_COUNT];

// Every language text table, generated from the language sources under
// src/lang/texts (the language names of those lists among them).
#include "lang/lang_texts.h"
