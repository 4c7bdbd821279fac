// The current user-interface language.

#include "lang/lang.h"

#include "core/h_database.h"

unsigned nCurrentLanguage() {
  U32 u32Language = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_SLNG, &u32Language, &bValid, nullptr) || !bValid) return 0;
  return u32Language < static_cast<U32>(NUMBER_OF_LANGUAGES) ? u32Language : 0;
}

LANGUAGE_TEXT_TABLE English = {LANG_UNTRANSLATED("English")};
LANGUAGE_TEXT_TABLE Bulgarian = {LANG_UNTRANSLATED("Bulgarian")};
LANGUAGE_TEXT_TABLE Croatian = {LANG_UNTRANSLATED("Croatian")};
LANGUAGE_TEXT_TABLE Czech = {LANG_UNTRANSLATED("Czech")};
LANGUAGE_TEXT_TABLE Danish = {LANG_UNTRANSLATED("Danish")};
LANGUAGE_TEXT_TABLE Dutch = {LANG_UNTRANSLATED("Dutch")};
LANGUAGE_TEXT_TABLE Estonian = {LANG_UNTRANSLATED("Estonian")};
LANGUAGE_TEXT_TABLE Finnish = {LANG_UNTRANSLATED("Finnish")};
LANGUAGE_TEXT_TABLE French = {LANG_UNTRANSLATED("French")};
LANGUAGE_TEXT_TABLE German = {LANG_UNTRANSLATED("German")};
LANGUAGE_TEXT_TABLE Greek = {LANG_UNTRANSLATED("Greek")};
LANGUAGE_TEXT_TABLE Hungarian = {LANG_UNTRANSLATED("Hungarian")};
LANGUAGE_TEXT_TABLE Italian = {LANG_UNTRANSLATED("Italian")};
LANGUAGE_TEXT_TABLE Latvian = {LANG_UNTRANSLATED("Latvian")};
LANGUAGE_TEXT_TABLE Lithuanian = {LANG_UNTRANSLATED("Lithuanian")};
LANGUAGE_TEXT_TABLE Norwegian = {LANG_UNTRANSLATED("Norwegian")};
LANGUAGE_TEXT_TABLE Polish = {LANG_UNTRANSLATED("Polish")};
LANGUAGE_TEXT_TABLE Portuguese = {LANG_UNTRANSLATED("Portuguese")};
LANGUAGE_TEXT_TABLE Russian = {LANG_UNTRANSLATED("Russian")};
LANGUAGE_TEXT_TABLE Spanish = {LANG_UNTRANSLATED("Spanish")};
LANGUAGE_TEXT_TABLE Swedish = {LANG_UNTRANSLATED("Swedish")};
LANGUAGE_TEXT_TABLE Turkish = {LANG_UNTRANSLATED("Turkish")};
LANGUAGE_TEXT_TABLE Asian_Mode = {LANG_UNTRANSLATED("Asian Mode")};
LANGUAGE_TEXT_TABLE Japanese = {LANG_UNTRANSLATED("Japanese")};
LANGUAGE_TEXT_TABLE Korean = {LANG_UNTRANSLATED("Korean")};
LANGUAGE_TEXT_TABLE Simplified_Chinese = {LANG_UNTRANSLATED("Simplified Chinese")};
LANGUAGE_TEXT_TABLE Traditional_Chinese = {LANG_UNTRANSLATED("Traditional Chinese")};
LANGUAGE_TEXT_TABLE International_Mode = {LANG_UNTRANSLATED("International Mode")};

const LANGUAGE_TEXT s_pLanguageListAll[LANGUAGE_LIST_ALL_COUNT] = {
    English,   Bulgarian,  Croatian,  Czech,    Danish,     Dutch,      Estonian, Finnish,
    French,    German,     Greek,     Hungarian, Italian,   Latvian,    Lithuanian, Norwegian,
    Polish,    Portuguese, Russian,   Spanish,  Swedish,    Turkish,    Asian_Mode};
const unsigned s_pLanguageNumsAll[LANGUAGE_LIST_ALL_COUNT] = {
    LANGUAGE_ENGLISH,    LANGUAGE_BULGARIAN, LANGUAGE_CROATIAN,  LANGUAGE_CZECH,
    LANGUAGE_DANISH,     LANGUAGE_DUTCH,     LANGUAGE_ESTONIAN,  LANGUAGE_FINNISH,
    LANGUAGE_FRENCH,     LANGUAGE_GERMAN,    LANGUAGE_GREEK,     LANGUAGE_HUNGARIAN,
    LANGUAGE_ITALIAN,    LANGUAGE_LATVIAN,   LANGUAGE_LITHUANIAN, LANGUAGE_NORWEGIAN,
    LANGUAGE_POLISH,     LANGUAGE_PORTUGUESE, LANGUAGE_RUSSIAN,  LANGUAGE_SPANISH,
    LANGUAGE_SWEDISH,    LANGUAGE_TURKISH,   LANGUAGE_ENGLISH_UNICODE};

const LANGUAGE_TEXT s_pLanguageListAsian[LANGUAGE_LIST_ASIAN_COUNT] = {
    English, Japanese, Korean, Simplified_Chinese, Traditional_Chinese, International_Mode};
const unsigned s_pLanguageNumsAsian[LANGUAGE_LIST_ASIAN_COUNT] = {
    LANGUAGE_ENGLISH_UNICODE,     LANGUAGE_JAPANESE, LANGUAGE_KOREAN, LANGUAGE_CHINESE_SIMPLIFIED,
    LANGUAGE_CHINESE_TRADITIONAL, LANGUAGE_ENGLISH};
