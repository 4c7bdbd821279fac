// User-interface languages and the language text tables.
//
// Every text the user sees is a table of 27 pointers, one per language,
// indexed by LANGUAGE (0 English). Languages 22-26 hold UTF-16 big-endian
// text ended by two zero bytes, the others 8-bit text ended by one zero
// byte. Code compares some tables by address, so each table is an object of
// its own.
#pragma once

#include <array>
#include <cstddef>

enum LANGUAGE {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_DANISH = 1,
  LANGUAGE_DUTCH = 2,
  LANGUAGE_FINNISH = 3,
  LANGUAGE_FRENCH = 4,
  LANGUAGE_GERMAN = 5,
  LANGUAGE_GREEK = 6,
  LANGUAGE_HUNGARIAN = 7,
  LANGUAGE_ITALIAN = 8,
  LANGUAGE_NORWEGIAN = 9,
  LANGUAGE_POLISH = 10,
  LANGUAGE_PORTUGUESE = 11,
  LANGUAGE_SPANISH = 12,
  LANGUAGE_SWEDISH = 13,
  LANGUAGE_CZECH = 14,
  LANGUAGE_CROATIAN = 15,
  LANGUAGE_RUSSIAN = 16,
  LANGUAGE_BULGARIAN = 17,
  LANGUAGE_ESTONIAN = 18,
  LANGUAGE_LATVIAN = 19,
  LANGUAGE_LITHUANIAN = 20,
  LANGUAGE_TURKISH = 21,
  LANGUAGE_JAPANESE = 22,
  LANGUAGE_KOREAN = 23,
  LANGUAGE_CHINESE_SIMPLIFIED = 24,
  LANGUAGE_CHINESE_TRADITIONAL = 25,
  LANGUAGE_ENGLISH_UNICODE = 26,
};

constexpr int NUMBER_OF_LANGUAGES = 27;
// The first language whose texts are UTF-16 big-endian.
constexpr int FIRST_WIDE_LANGUAGE = LANGUAGE_JAPANESE;

// A language text table: the same text in the 27 languages.
typedef const char* const LANGUAGE_TEXT_TABLE[NUMBER_OF_LANGUAGES];
// How code passes a table around (its first element's address).
typedef const char* const* LANGUAGE_TEXT;

// The current user-interface language: the entry "SLNG", or 0 (English) when
// the entry is missing, stale or above 26. Takes the settings database's lock.
unsigned nCurrentLanguage();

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
