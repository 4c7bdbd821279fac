// The 8-bit codings as UTF-16 and back, through Unicode_Table_Hex.

#include "graphics/u_unicode.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_fonts.h"
#include "lang/lang.h"

namespace {

// Stands in for an 8-bit code that no row of the column holds.
constexpr UCHAR16 UNIT_UNKNOWN = 0x002E;  // '.'
constexpr char TEXT_ERROR[] = "U-ERR";

// The charMap column of a language, -1 when its set has no 8-bit coding of
// its own.
int s_iColumn(U32 u32Language) {
  // The range check comes first so that g_eFontSet is never indexed beyond its languages.
  if (u32Language >= static_cast<U32>(NUMBER_OF_LANGUAGES)) return -1;
  switch (g_eFontSet[u32Language]) {
    case FONT_SET_1:
      return 0;
    case FONT_SET_2:
      return 1;
    default:
      return -1;
  }
}

}  // namespace

void U_UNICODE_vFromCV(UCHAR16* uStr, const char* cvStr, int nMaxLen, U32 u32Language) {
  // A null output or nMaxLen below 1 writes nothing at all.
  if (uStr == nullptr || nMaxLen < 1) return;
  const int iColumn = s_iColumn(u32Language);
  int n = 0;
  if (iColumn >= 0 && cvStr != nullptr) {
    for (; n < nMaxLen - 1 && cvStr[n] != 0; ++n) {
      const U8 u8Code = static_cast<U8>(cvStr[n]);
      UCHAR16 uUnit = UNIT_UNKNOWN;
      // The first matching row wins. cvStr[n] is never 0 here, so rows marked 0 (no code) can
      // never match.
      for (const UNICODE_TABLE_ENTRY& Row : Unicode_Table_Hex) {
        if (Row.charMap[iColumn] == u8Code) {
          uUnit = Row.uniValue;
          break;
        }
      }
      uStr[n] = uUnit;
    }
  }
  // The zero unit is written even when the language has no column, which gives the empty text.
  uStr[n] = 0;
}

void U_UNICODE_vToCV(char* cvStr, const UCHAR16* uStr, int nMaxLen, U32 u32Language) {
  if (cvStr == nullptr || nMaxLen < 1) return;
  const int iColumn = s_iColumn(u32Language);
  int n = 0;
  if (iColumn >= 0 && nMaxLen >= 2 && uStr != nullptr) {
    for (const UCHAR16* p = uStr; *p != 0 && n < nMaxLen - 1; ++p) {
      for (const UNICODE_TABLE_ENTRY& Row : Unicode_Table_Hex) {
        // Units without a code in the column are dropped, so n can stay 0 even for a non-empty
        // input.
        if (Row.uniValue == *p && Row.charMap[iColumn] != 0) {
          cvStr[n++] = static_cast<char>(Row.charMap[iColumn]);
          break;
        }
      }
    }
  }
  if (n == 0) {
    // The error text, within the caller's buffer.
    const int nText = std::min<int>(static_cast<int>(sizeof TEXT_ERROR) - 1, nMaxLen - 1);
    std::memcpy(cvStr, TEXT_ERROR, static_cast<std::size_t>(nText));
    n = nText;
  }
  cvStr[n] = 0;
}
