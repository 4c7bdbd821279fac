// Wide strings over 8-bit and UTF-16 big-endian texts.

#include "graphics/u_wstring.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstring>

#include "lang/lang.h"

namespace {

constexpr U16 UNIT_HASH = 0x0023;
constexpr U16 UNIT_HASH_FULLWIDTH = 0xFF03;
constexpr U16 UNIT_OPEN_BRACE = 0x007B;
constexpr U16 UNIT_OPEN_BRACE_FULLWIDTH = 0xFF5B;
constexpr U16 UNIT_CLOSE_BRACE = 0x007D;
constexpr U16 UNIT_CLOSE_BRACE_FULLWIDTH = 0xFF5D;
constexpr U16 UNIT_IDEOGRAPHIC_SPACE = 0x3000;
constexpr U16 FULLWIDTH_FIRST = 0xFF01;
constexpr U16 FULLWIDTH_LAST = 0xFF5E;
// The distance from the fullwidth forms to ASCII: 0xFF01 - 0xFEE0 = 0x21, which is '!'.
constexpr U16 FULLWIDTH_SHIFT = 0xFEE0;
// Units from ESCAPE_FIRST to ESCAPE_LAST count as wide on input and are left out when narrowing.
constexpr U16 ESCAPE_FIRST = 0xFDD0;
constexpr U16 ESCAPE_LAST = 0xFDFF;

// The narrow text that U_WSTRING_vReplaceNarrowWithWide widens: at most
// this many bytes with its terminator.
constexpr std::size_t NARROW_SCRATCH = 160;

// Written by the menu task, read by every task.
std::atomic<BOOLEAN> bUnicodeLang{FALSE};

// bForceUnicode can only add the wide reading. FALSE still gives wide whenever the current
// language is wide.
BOOLEAN s_bWide(BOOLEAN bForceUnicode) {
  return (bForceUnicode || bUnicodeLang.load(std::memory_order_relaxed)) ? TRUE : FALSE;
}

const U8* s_pu8(const char* p) { return reinterpret_cast<const U8*>(p); }

// Big-endian: the bytes 0x30 0x42 give the unit 0x3042.
U16 s_u16Unit(const char* p) { return static_cast<U16>(s_pu8(p)[0] << 8 | s_pu8(p)[1]); }

void s_vPutUnit(char* p, U16 u16Unit) {
  p[0] = static_cast<char>(u16Unit >> 8);
  p[1] = static_cast<char>(u16Unit & 0xFF);
}

U32 s_u32WideLen(const char* p) {
  U32 u32Len = 0;
  while (p[u32Len] != 0 || p[u32Len + 1] != 0) u32Len += 2;
  return u32Len;
}

// The already-wide test on the first unit (two bytes are read, so even an
// empty narrow source needs a second byte).
BOOLEAN s_bAlreadyWide(const char* p) {
  // A narrow text's first two characters form one unit, e.g. "AB" as 0x4142, which falls in none
  // of these ranges and so reads as narrow.
  const U16 v = s_u16Unit(p);
  return (v <= 0x7F || (v >= 0x30A0 && v <= 0x30FF) || (v >= ESCAPE_FIRST && v <= ESCAPE_LAST) || v >= 0xFF00)
             ? TRUE
             : FALSE;
}

// The wide copy: the source's units within the limit, and the zero unit when
// there is no limit or it still fits.
void s_vWideCopy(char* pDest, const char* pSource, U32 u32MaxLen) {
  U32 n = s_u32WideLen(pSource);
  if (u32MaxLen != 0 && n > u32MaxLen) n = u32MaxLen;
  // An odd limit rounds down to whole units. With a limit of 6 and an 8-byte source, 6 bytes are
  // copied and no zero unit follows.
  n &= ~1u;
  std::memmove(pDest, pSource, n);
  if (u32MaxLen == 0 || n + 2 <= u32MaxLen) {
    pDest[n] = 0;
    pDest[n + 1] = 0;
  }
}

// The widening of a narrow text: each byte b becomes the unit 0x00 b.
void s_vWiden(char* pDest, const char* pSource, U32 u32MaxLen) {
  U32 n = static_cast<U32>(std::strlen(pSource));
  // Each character takes two bytes, so at most half the limit is widened. With a limit of 10, five
  // characters leave no room for the zero unit, but four get it at bytes 8 and 9.
  if (u32MaxLen != 0 && n > u32MaxLen / 2) n = u32MaxLen / 2;
  // Backwards, so that a source inside the destination is read before it is
  // overwritten.
  for (U32 i = n; i-- > 0;) {
    pDest[2 * i + 1] = pSource[i];
    pDest[2 * i] = 0;
  }
  if (u32MaxLen == 0 || n < u32MaxLen / 2) {
    pDest[2 * n] = 0;
    pDest[2 * n + 1] = 0;
  }
}

void s_vNarrowCopy(char* pDest, const char* pSource, U32 u32MaxLen) {
  if (u32MaxLen == 0) {
    // A limit of 0 means no limit. strncpy pads with zeros but writes no terminator when the
    // source is at least u32MaxLen long.
    std::strcpy(pDest, pSource);
  } else {
    std::strncpy(pDest, pSource, u32MaxLen);
  }
}

// Wide compare over L bytes: the first differing units as unit1 - unit2.
S32 s_s32WideCompare(const char* p1, const char* p2, U32 u32Len) {
  for (U32 i = 0; i < u32Len; i += 2) {
    const U16 u1 = s_u16Unit(p1 + i);
    const U16 u2 = s_u16Unit(p2 + i);
    if (u1 != u2) return static_cast<S32>(u1) - static_cast<S32>(u2);
    // A shared zero unit ends the compare, so bytes after the terminator are not looked at.
    if (u1 == 0) break;
  }
  return 0;
}

BOOLEAN s_bIsPlaceholder(U16 u, BOOLEAN bBrace) {
  if (u == UNIT_HASH || u == UNIT_HASH_FULLWIDTH) return TRUE;
  return (bBrace && (u == UNIT_OPEN_BRACE || u == UNIT_OPEN_BRACE_FULLWIDTH)) ? TRUE : FALSE;
}

}  // namespace

void U_WSTRING_vUpdateCurrentLanguage() {
  // Languages numbered FIRST_WIDE_LANGUAGE and above are wide. Relaxed order is enough because
  // only the flag itself is shared.
  bUnicodeLang.store(nCurrentLanguage() >= static_cast<unsigned>(FIRST_WIDE_LANGUAGE) ? TRUE : FALSE,
                     std::memory_order_relaxed);
}

BOOLEAN U_WSTRING_bIsUnicodeLanguage() { return bUnicodeLang.load(std::memory_order_relaxed); }

U32 U_WSTRING_u32w_strlen(const char* pUniStr, BOOLEAN bForceUnicode) {
  // Both paths return bytes, not characters.
  if (!s_bWide(bForceUnicode)) return static_cast<U32>(std::strlen(pUniStr));
  return s_u32WideLen(pUniStr);
}

void U_WSTRING_vw_strncpy(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    s_vNarrowCopy(pDest, pSource, u32MaxLen);
    return;
  }
  s_vWideCopy(pDest, pSource, u32MaxLen);
}

void U_WSTRING_vw_strncat(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    if (u32MaxLen == 0) {
      std::strcat(pDest, pSource);
    } else {
      // strncat appends at most u32MaxLen bytes and then a zero byte.
      std::strncat(pDest, pSource, u32MaxLen);
    }
    return;
  }
  // In the wide path the limit bounds the appended text only, not the whole destination.
  s_vWideCopy(pDest + s_u32WideLen(pDest), pSource, u32MaxLen);
}

// The mode comes from the language alone, since there is no force flag here.
S32 U_WSTRING_s32w_strncmp(const char* pSource1, const char* pSource2, U32 u32MaxLen) {
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    return u32MaxLen == 0 ? std::strcmp(pSource1, pSource2) : std::strncmp(pSource1, pSource2, u32MaxLen);
  }
  const U32 u32Len1 = s_u32WideLen(pSource1);
  const U32 u32Len2 = s_u32WideLen(pSource2);
  // The window is the longer length, so the shorter text's zero unit takes part. "AB" against
  // "ABC" differs at byte 4, where 0 - 'C' is negative.
  U32 u32Len = u32Len1 > u32Len2 ? u32Len1 : u32Len2;
  if (u32MaxLen != 0 && u32MaxLen <= u32Len) u32Len = u32MaxLen;
  u32Len &= ~1u;
  // A limit of 1 rounds down to 0 bytes and compares equal.
  if (u32Len == 0) return 0;
  return s_s32WideCompare(pSource1, pSource2, u32Len);
}

char* U_WSTRING_pw_strchr(const char* pSource, S32 sChar) {
  if (!U_WSTRING_bIsUnicodeLanguage()) return const_cast<char*>(std::strchr(pSource, sChar));
  // Only the low 16 bits of sChar count. Because equality is tested before the end, asking for 0
  // returns the terminator's position.
  const U16 u16Wanted = static_cast<U16>(sChar & 0xFFFF);
  for (const char* p = pSource;; p += 2) {
    const U16 u = s_u16Unit(p);
    if (u == u16Wanted) return const_cast<char*>(p);
    if (u == 0) return nullptr;
  }
}

char* U_WSTRING_pw_strstr(const char* pS1, const char* pS2) {
  if (!U_WSTRING_bIsUnicodeLanguage()) return const_cast<char*>(std::strstr(pS1, pS2));
  const U32 u32Len2 = s_u32WideLen(pS2);
  // An empty needle matches at the start, as strstr does.
  if (u32Len2 == 0) return const_cast<char*>(pS1);
  const U32 u32Len1 = s_u32WideLen(pS1);
  if (u32Len2 > u32Len1) return nullptr;
  // Offsets step by units, so a match never straddles a unit boundary.
  for (U32 u32Off = 0; u32Off <= u32Len1 - u32Len2; u32Off += 2) {
    if (s_s32WideCompare(pS1 + u32Off, pS2, u32Len2) == 0) return const_cast<char*>(pS1 + u32Off);
  }
  return nullptr;
}

char* U_WSTRING_pw_stristrWithin(const char* pSource, U32 u32SourceBytes, const char* pStrTofind,
                                 BOOLEAN bForceUnicode) {
  if (pSource == nullptr || pStrTofind == nullptr) return nullptr;
  if (!s_bWide(bForceUnicode)) {
    const U8* s = s_pu8(pSource);
    const U8* p = s_pu8(pStrTofind);
    if (p[0] == 0) return const_cast<char*>(pSource);
    // Only the first character is folded with toupper and tolower. The remaining bytes are
    // compared below with the 0x20 bit ignored, so '[' also matches '{'.
    const int nUpper = std::toupper(p[0]);
    const int nLower = std::tolower(p[0]);
    for (U32 i = 0; i < u32SourceBytes && s[i] != 0; ++i) {
      if (s[i] != nUpper && s[i] != nLower) continue;
      U32 k = 1;
      // The 0x20 bit aside, but never the end: a zero is no space.
      while (p[k] != 0 && i + k < u32SourceBytes && s[i + k] != 0 && ((s[i + k] ^ p[k]) & ~0x20u) == 0) ++k;
      // A needle that reached its zero byte matched in full. Otherwise the source ended or a byte
      // differed at k.
      if (p[k] == 0) return const_cast<char*>(pSource + i);
    }
    return nullptr;
  }
  // Only units below 256 are folded, through tolower. Every other unit must match exactly.
  auto fold = [](U16 u) { return u < 256 ? static_cast<U16>(std::tolower(u)) : u; };
  const U32 u32Find = s_u32WideLen(pStrTofind);
  if (u32Find == 0) return const_cast<char*>(pSource);
  // An odd byte count drops its last byte so that no unit is read beyond u32SourceBytes.
  const U32 u32Source = u32SourceBytes & ~1u;
  for (U32 i = 0; i + 2 <= u32Source && s_u16Unit(pSource + i) != 0; i += 2) {
    U32 k = 0;
    while (k < u32Find && i + k + 2 <= u32Source && s_u16Unit(pSource + i + k) != 0 &&
           fold(s_u16Unit(pSource + i + k)) == fold(s_u16Unit(pStrTofind + k))) {
      k += 2;
    }
    if (k == u32Find) return const_cast<char*>(pSource + i);
  }
  return nullptr;
}

char* stristr(const char* pstrSource, const char* pStrTofind) {
  if (pstrSource == nullptr) return nullptr;
  // The bound is the narrow byte length. FALSE does not force the narrow reading, so a wide
  // language still scans units.
  return U_WSTRING_pw_stristrWithin(pstrSource, static_cast<U32>(std::strlen(pstrSource)), pStrTofind, FALSE);
}

char* U_WSTRING_pw_stristr(const char* pstrSource, const char* pStrTofind) {
  if (pstrSource == nullptr || pStrTofind == nullptr) return nullptr;
  const U32 u32Find = U_WSTRING_u32w_strlen(pStrTofind, FALSE);
  // A needle that is empty or longer than 12 bytes counts as found at the start of the source.
  if (u32Find == 0 || u32Find > 12) return const_cast<char*>(pstrSource);
  if (!U_WSTRING_bIsUnicodeLanguage()) return stristr(pstrSource, pStrTofind);
  // The wide search is forced and bounded by the source's wide length.
  return U_WSTRING_pw_stristrWithin(pstrSource, s_u32WideLen(pstrSource), pStrTofind, TRUE);
}

BOOLEAN U_WSTRING_bIsStringNull(const char* pString) {
  // Null gives TRUE, and a non-zero first byte gives FALSE. After that a narrow text is empty, and
  // a wide one needs its second byte to be zero too, so 00 41 ("A") is not empty.
  if (pString == nullptr || pString[0] != 0) return pString == nullptr ? TRUE : FALSE;
  if (!U_WSTRING_bIsUnicodeLanguage()) return TRUE;
  return pString[1] == 0 ? TRUE : FALSE;
}

BOOLEAN U_WSTRING_bIsCharEqual(const U16 u16Unicode, const U16 u16Char) {
  // u16Char 0x41 matches both 0x0041 and its fullwidth form 0xFF21.
  return (u16Unicode == u16Char || u16Unicode == static_cast<U16>(u16Char + FULLWIDTH_SHIFT)) ? TRUE : FALSE;
}

void U_WSTRING_vAscii2Unicode(char* pUnicode, const char* pASCII, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode)) {
    s_vNarrowCopy(pUnicode, pASCII, u32MaxLen);
  } else if (s_bAlreadyWide(pASCII)) {
    s_vWideCopy(pUnicode, pASCII, u32MaxLen);
  } else {
    s_vWiden(pUnicode, pASCII, u32MaxLen);
  }
}

void U_WSTRING_vAscii2UnicodeCat(char* pUnicode, const char* pASCII, U32 u32MaxLen) {
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    if (u32MaxLen == 0) {
      std::strcat(pUnicode, pASCII);
    } else {
      std::strncat(pUnicode, pASCII, u32MaxLen);
    }
    return;
  }
  // The text is appended at the end of the wide destination, with the limit again bounding only
  // the appended part.
  U_WSTRING_vAscii2Unicode(pUnicode + s_u32WideLen(pUnicode), pASCII, u32MaxLen, TRUE);
}

void U_WSTRING_vUnicode2Ascii(char* pASCII, const char* pUnicode, U32 u32MaxLen, BOOLEAN bForceUnicode) {
  if (!s_bWide(bForceUnicode) || !s_bAlreadyWide(pUnicode)) {
    s_vNarrowCopy(pASCII, pUnicode, u32MaxLen);
    return;
  }
  U32 n = s_u32WideLen(pUnicode);
  // One byte of the limit is kept for the zero byte. A limit of 9 lets 8 source bytes through, at
  // most four characters.
  if (u32MaxLen != 0 && n > u32MaxLen - 1) n = u32MaxLen - 1;
  char* pOut = pASCII;
  for (U32 u32Used = 0; u32Used < n; u32Used += 2) {
    const U16 u = s_u16Unit(pUnicode + u32Used);
    if (u >= ESCAPE_FIRST && u <= ESCAPE_LAST) continue;
    // Units up to 0xFE become their low byte, the ideographic space becomes ' ', and fullwidth
    // forms shift down (0xFF21 to 'A'). Any other unit becomes '_'.
    if (u <= 0xFE) {
      *pOut++ = static_cast<char>(u);
    } else if (u == UNIT_IDEOGRAPHIC_SPACE) {
      *pOut++ = ' ';
    } else if (u >= FULLWIDTH_FIRST && u <= FULLWIDTH_LAST) {
      *pOut++ = static_cast<char>(u - FULLWIDTH_SHIFT);
    } else {
      *pOut++ = '_';
    }
  }
  *pOut = 0;
}

void U_WSTRING_vReplaceNarrowWithWide(char* pString) {
  if (!U_WSTRING_bIsUnicodeLanguage() || pString == nullptr) return;
  // A wide text would come back unchanged: leave it, whatever its length.
  if (s_bAlreadyWide(pString)) return;
  // Each call has its own scratch, so that tasks drawing at the same time
  // do not share one.
  std::array<char, NARROW_SCRATCH> sTemp{};
  // The scratch starts zeroed and its last byte is never copied into, so it stays terminated and a
  // longer text is cut at 159 bytes.
  std::strncpy(sTemp.data(), pString, sTemp.size() - 1);
  // No limit is passed, so pString must hold twice the narrow length plus two bytes.
  U_WSTRING_vAscii2Unicode(pString, sTemp.data(), 0, FALSE);
}

void U_WSTRING_vReplaceCrossHatchWithWString(const char* pUnicodeIn, char* pUnicodeOut, char** pArgStrings,
                                             int nArgCount, BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed) {
  // Each placeholder unit takes the next argument in order. The result is always closed with a
  // zero unit.
  const char* pIn = pUnicodeIn;
  char* pOut = pUnicodeOut;
  int iArg = 0;
  for (;;) {
    const U16 u = s_u16Unit(pIn);
    if (u == 0) break;
    if (iArg >= nArgCount) {
      // No argument left: the rest of the template stands as it is.
      const U32 u32Rest = s_u32WideLen(pIn);
      // Once the arguments run out, the template is copied as it stands, later placeholders
      // included.
      std::memmove(pOut, pIn, u32Rest);
      pOut += u32Rest;
      break;
    }
    if (!s_bIsPlaceholder(u, bBraceBracketed)) {
      s_vPutUnit(pOut, u);
      pOut += 2;
      pIn += 2;
      continue;
    }
    const char* pArg = pArgStrings[iArg++];
    const U32 u32ArgLen = s_u32WideLen(pArg);
    std::memmove(pOut, pArg, u32ArgLen);
    pOut += u32ArgLen;
    pIn += 2;  // the placeholder
    if (bFixedWidth) {
      // The field is as wide as the argument, the placeholder being its
      // first unit.
      for (U32 i = 2; i < u32ArgLen && s_u16Unit(pIn) != 0; i += 2) pIn += 2;
    }
    if (bBraceBracketed) {
      for (;;) {
        const U16 uSkipped = s_u16Unit(pIn);
        if (uSkipped == 0) break;
        pIn += 2;
        // In brace mode everything up to and including the first closing brace, plain or
        // fullwidth, is dropped. Without a brace the rest of the template goes.
        if (uSkipped == UNIT_CLOSE_BRACE || uSkipped == UNIT_CLOSE_BRACE_FULLWIDTH) break;
      }
    }
  }
  pOut[0] = 0;
  pOut[1] = 0;
}

void U_WSTRING_vReplaceCrossHatchWithNString(const char* pUnicodeIn, char* pUnicodeOut, char** pArgStrings,
                                             int nArgCount, BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed) {
  // Each slot holds the longest argument widened and its zero unit; a longer
  // argument is cut at the slot rather than written past it.
  constexpr std::size_t SLOT_BYTES = 2 * (U_WSTRING_MAX_NARROW_ARG + 1);
  std::array<std::array<char, SLOT_BYTES>, U_WSTRING_MAX_NARROW_ARGS> aSlots{};
  std::array<char*, U_WSTRING_MAX_NARROW_ARGS> apArgs{};
  if (nArgCount < 0) nArgCount = 0;
  // Arguments beyond U_WSTRING_MAX_NARROW_ARGS are not passed on, so their placeholders stay in
  // the text.
  if (nArgCount > U_WSTRING_MAX_NARROW_ARGS) nArgCount = U_WSTRING_MAX_NARROW_ARGS;
  for (int i = 0; i < nArgCount; ++i) {
    // The conversion follows the current language, since nothing is forced. An argument that fills
    // the limit gets no zero unit written, but the slot's last two bytes stay zero from its
    // initialisation.
    U_WSTRING_vAscii2Unicode(aSlots[i].data(), pArgStrings[i], SLOT_BYTES - 2, FALSE);
    apArgs[i] = aSlots[i].data();
  }
  U_WSTRING_vReplaceCrossHatchWithWString(pUnicodeIn, pUnicodeOut, apArgs.data(), nArgCount, bFixedWidth,
                                          bBraceBracketed);
}
