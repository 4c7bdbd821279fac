// The current user-interface language.

#include "lang/lang.h"

#include <atomic>

namespace {

// Stays null until LANG_vSetLanguageSource is called. It is atomic, so a task reading it while
// another task sets it sees either the old pointer or the new one.
std::atomic<LANG_LANGUAGE_SOURCE> s_pLanguageSource{nullptr};

}  // namespace

// Can be called at any time; a null source makes every later lookup give 0.
void LANG_vSetLanguageSource(LANG_LANGUAGE_SOURCE pSource) { s_pLanguageSource.store(pSource); }

unsigned nCurrentLanguage() {
  // Loaded once, so the null check and the call both use the same pointer.
  const LANG_LANGUAGE_SOURCE pSource = s_pLanguageSource.load();
  U32 u32Language = 0;
  if (pSource == nullptr || !pSource(&u32Language)) return 0;
  // Values out of range fall back to English: 26 gives 26, but 27 gives 0.
  return u32Language < static_cast<U32>(NUMBER_OF_LANGUAGES) ? u32Language : 0;
}

// Parallel to s_pLanguageNumsAll below: the name at position i selects the language at the same
// position there. For example, Bulgarian at position 1 selects LANGUAGE_BULGARIAN (17), and
// Asian_Mode at the end selects 26.
const LANGUAGE_TEXT s_pLanguageListAll[LANGUAGE_LIST_ALL_COUNT] = {
    English, Bulgarian,  Croatian, Czech,     Danish,  Dutch,   Estonian,   Finnish,
    French,  German,     Greek,    Hungarian, Italian, Latvian, Lithuanian, Norwegian,
    Polish,  Portuguese, Russian,  Spanish,   Swedish, Turkish, Asian_Mode};
const unsigned s_pLanguageNumsAll[LANGUAGE_LIST_ALL_COUNT] = {
    LANGUAGE_ENGLISH,   LANGUAGE_BULGARIAN, LANGUAGE_CROATIAN,       LANGUAGE_CZECH,   LANGUAGE_DANISH,
    LANGUAGE_DUTCH,     LANGUAGE_ESTONIAN,  LANGUAGE_FINNISH,        LANGUAGE_FRENCH,  LANGUAGE_GERMAN,
    LANGUAGE_GREEK,     LANGUAGE_HUNGARIAN, LANGUAGE_ITALIAN,        LANGUAGE_LATVIAN, LANGUAGE_LITHUANIAN,
    LANGUAGE_NORWEGIAN, LANGUAGE_POLISH,    LANGUAGE_PORTUGUESE,     LANGUAGE_RUSSIAN, LANGUAGE_SPANISH,
    LANGUAGE_SWEDISH,   LANGUAGE_TURKISH,   LANGUAGE_ENGLISH_UNICODE};

// Parallel to s_pLanguageNumsAsian below: English selects the wide English language (26), and
// International_Mode selects 0.
const LANGUAGE_TEXT s_pLanguageListAsian[LANGUAGE_LIST_ASIAN_COUNT] = {
    English, Japanese, Korean, Simplified_Chinese, Traditional_Chinese, International_Mode};
const unsigned s_pLanguageNumsAsian[LANGUAGE_LIST_ASIAN_COUNT] = {
    LANGUAGE_ENGLISH_UNICODE,     LANGUAGE_JAPANESE, LANGUAGE_KOREAN, LANGUAGE_CHINESE_SIMPLIFIED,
    LANGUAGE_CHINESE_TRADITIONAL, LANGUAGE_ENGLISH};
