// The edit and selection screens of the navigation task.
#include "manager/t_nav_edit.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "lang/language.h"

namespace {

// The languages whose names may begin with a waypoint type code.
constexpr unsigned kKorean = 23;
constexpr unsigned kChineseSimplified = 24;
constexpr unsigned kChineseTraditional = 25;
constexpr U16 kFirstType = 0xFDD0;
constexpr U16 kLastType = 0xFDED;
constexpr U32 kNoTypeWidth = 2;
constexpr U32 kNarrowBytes = 20;

bool typedLanguage() {
  const unsigned n = nCurrentLanguage();
  return n == kKorean || n == kChineseSimplified || n == kChineseTraditional;
}

U16 firstWide(const U8* p) { return static_cast<U16>(p[0] << 8 | p[1]); }

// The English alphabet of text entry, the same code points wide.
constexpr char kEnglishAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -/+";
constexpr U32 kAlphabetLength = sizeof kEnglishAlphabet - 1;
constexpr CHINESE_WPT_TYPE kNoType{nullptr, 0xFDFF};

U16 stepAlphabet(U16 u16Char, U32 u32Step) {
  const char* pEnd = kEnglishAlphabet + kAlphabetLength;
  const char* pAt = u16Char < 0x80 ? std::find(kEnglishAlphabet, pEnd, static_cast<char>(u16Char)) : pEnd;
  if (pAt == pEnd || u16Char == 0) return static_cast<U8>(kEnglishAlphabet[0]);
  const U32 i = static_cast<U32>(pAt - kEnglishAlphabet);
  return static_cast<U8>(kEnglishAlphabet[(i + u32Step) % kAlphabetLength]);
}

}  // namespace

const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8) { return &kNoType; }

U16 T_NAV_u16NextWCharInAlphabet(U32, U16 u16Char) { return stepAlphabet(u16Char, 1); }

U16 T_NAV_u16PrevWCharInAlphabet(U32, U16 u16Char) { return stepAlphabet(u16Char, kAlphabetLength - 1); }

// There is no target list yet: nothing holds a highlight to move.
void T_NAV_vDeleteTargetListIndex(U32, U32) {}

BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE*) { return FALSE; }

void T_NAV_EDIT_vReset(U32) {}

U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16WayPointId) {
  if (u16WayPointId < kFirstType || u16WayPointId > kLastType) return kNoTypeWidth;
  // The string drawing shows a leading type code as the type's name.
  const U8 aCode[4] = {static_cast<U8>(u16WayPointId >> 8), static_cast<U8>(u16WayPointId & 0xFF), 0, 0};
  return G_STRING_u32GetWidth(pFont, aCode);
}

U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const U8* pString) {
  if (pString == nullptr) return 0;
  if (!typedLanguage() || !U_WSTRING_bIsUnicodeLanguage() || (pString[0] == 0 && pString[1] == 0)) {
    return G_STRING_u32GetWidth(pFont, pString);
  }
  const U16 u16First = firstWide(pString);
  const U32 u32Rest = G_STRING_u32GetWidth(pFont, pString + 2);
  if (u16First >= kFirstType && u16First <= kLastType) {
    return T_NAV_EDIT_u32GetWidthChineseWypt(pFont, u16First) + u32Rest;
  }
  return u32Rest + kNoTypeWidth;
}

void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                      const U8* pString) {
  if (pDest == nullptr || pAnchor == nullptr || pString == nullptr) return;
  pAnchor->y += 3;
  auto* pName = const_cast<char*>(reinterpret_cast<const char*>(pString));
  U_WSTRING_vReplaceNarrowWithWide(pName);
  if (pAnchor->x < pDest->s32ClipLeft || pAnchor->x > pDest->s32ClipRight ||
      pAnchor->y < pDest->s32ClipBottom || pAnchor->y > pDest->s32ClipTop) {
    return;
  }
  if (U_WSTRING_bIsUnicodeLanguage()) {
    const U32 u32Width = T_NAV_EDIT_u32GetWidthChineseWypt(pFont, firstWide(pString));
    if (pAnchor->x + static_cast<S64>(u32Width) > pDest->s32ClipRight) return;
    G_STRING_vPut(pDest, colorFont, pAnchor, pFont, pString);
    return;
  }
  const U32 u32Width = G_STRING_u32GetWidth(pFont, pString);
  if (pAnchor->x + static_cast<S64>(u32Width) > pDest->s32ClipRight) return;
  char sNarrow[kNarrowBytes + 2] = {};
  U_WSTRING_vUnicode2Ascii(sNarrow, pName, kNarrowBytes, FALSE);
  G_STRING_vPut(pDest, colorFont, pAnchor, pFont, reinterpret_cast<const U8*>(sNarrow));
}
