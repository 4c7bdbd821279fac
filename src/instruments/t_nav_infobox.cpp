// The navigation info boxes.
#include "instruments/t_nav_infobox.h"

#include <cstring>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"

void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* pPoint, U32 nLang, U32 u32Width, U32 u32Height) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return;
  if (nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES)) nLang = 0;
  char acTime[T_INFO_VALUE_BUFFER] = {};
  T_INFO_vFormatTime(static_cast<time_t>(u32Time), FALSE, FALSE, acTime, nullptr, nullptr);
  const COLOR colorText = gCOLOR_pcolColorTable[35];
  const FONT_DEF* pDigits = T_INFO_pBoldFont(100);
  const S32 nWidth = static_cast<S32>(G_STRING_u32GetWidth(pDigits, reinterpret_cast<const U8*>(acTime)));
  POINT time{pPoint->x + (static_cast<S32>(u32Width) - nWidth) / 2, pPoint->y + 6};
  G_STRING_vPut(pBitmap, colorText, &time, pDigits, reinterpret_cast<const U8*>(acTime));
  // The title's top one row above the box's height.
  const FONT_DEF* pTitleFont = T_INFO_pBoldFont(17);
  POINT title{pPoint->x + 5, pPoint->y + static_cast<S32>(u32Height) + 1 -
                                 static_cast<S32>(G_FONTS_u32GetCoreHeight(pTitleFont))};
  G_STRING_vPut(pBitmap, colorText, &title, pTitleFont, reinterpret_cast<const U8*>(Time[nLang]));
}

void IBRF_vAddAmPm(char* pSuffix, const struct tm* pTime) {
  constexpr U32 kSuffixBytes = 20;
  std::memset(pSuffix, 0, kSuffixBytes);
  U32 u32Format = 0;
  if (pTime == nullptr || !H_DATABASE_bFetchU32(DBID_SITF, &u32Format, nullptr, nullptr) || u32Format == 4)
    return;
  const bool bAfternoon = pTime->tm_hour >= 12;
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // A translated text longer than the buffer is cut, ending in a whole
    // zero unit.
    const U32 nLang = nCurrentLanguage() < 27 ? nCurrentLanguage() : 0;
    U_WSTRING_vw_strncpy(pSuffix, (bAfternoon ? Time_pm : Time_am)[nLang], kSuffixBytes - 2, TRUE);
    pSuffix[kSuffixBytes - 2] = pSuffix[kSuffixBytes - 1] = 0;
  } else {
    std::memcpy(pSuffix, bAfternoon ? "PM" : "AM", 2);
  }
}
