// The current user-interface language.

#include "lang/lang.h"

#include "core/h_database.h"

unsigned nCurrentLanguage() {
  U32 u32Language = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_SLNG, &u32Language, &bValid, nullptr) || !bValid) return 0;
  return u32Language < static_cast<U32>(NUMBER_OF_LANGUAGES) ? u32Language : 0;
}
