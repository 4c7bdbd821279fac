// User-interface languages and the type of a language text table.
//
// Every text the user sees is a table of 27 pointers, one per language,
// indexed by LANGUAGE (0 English). Languages 22-26 hold UTF-16 big-endian
// text ended by two zero bytes, the others 8-bit text ended by one zero
// byte. The tables themselves are in lang/lang.h; headers that only pass
// tables around include this one, so that adding a text does not rebuild
// them.
#pragma once

#include "kernel/l_types.h"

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

// Reads the language in use into *pu32Language; FALSE when there is none.
typedef BOOLEAN (*LANG_LANGUAGE_SOURCE)(U32* pu32Language);
// The texts sit below the settings database: the database hands its reader
// of "SLNG" here when the program starts. Without one the language is 0.
void LANG_vSetLanguageSource(LANG_LANGUAGE_SOURCE pSource);
