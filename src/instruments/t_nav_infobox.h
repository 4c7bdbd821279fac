// The render functions of the data-box choices that need a layout of their
// own (position, times, sun and moon, the navigation pairs), and the large
// clock of the big-digit views.
#pragma once

#include <ctime>

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// The large clock: the time of "IDTM" in the 100-point digits centred in
// u32Width at the point's y + 6 and the title "Time" in the top left
// corner of the u32Width x u32Height box whose lower-left corner is *pPoint.
// Nothing while "IDTM" is missing or invalid.
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* pPoint, U32 nLang, U32 u32Width, U32 u32Height);

// The AM/PM suffix of a clock time into a buffer of 20 bytes: empty with the
// 24-hour clock or without "SITF"; the language's "am"/"pm" in the wide
// languages, else "AM"/"PM".
void IBRF_vAddAmPm(char* pSuffix, const struct tm* pTime);
