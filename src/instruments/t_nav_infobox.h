// The render functions of the data-box choices that need a layout of their
// own (position, times, sun and moon, the navigation pairs), and the large
// clock of the big-digit views.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// The large clock: the time of "IDTM" in the 100-point digits centred in
// u32Width at the point's y + 6 and the title "Time" in the top left
// corner of the u32Width x u32Height box whose lower-left corner is *pPoint.
// Nothing while "IDTM" is missing or invalid.
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* pPoint, U32 nLang, U32 u32Width, U32 u32Height);
