// Conversions between the system's own 8-bit codings (FONT_SET_1 and
// FONT_SET_2 of Unicode_Table_Hex) and UTF-16 text in native 16-bit units.
#pragma once

#include "graphics/u_unicode_table.h"
#include "kernel/l_types.h"

// The 8-bit text cvStr of a language of FONT_SET_1 or FONT_SET_2 as UTF-16
// units: at most nMaxLen - 1 characters, then a zero unit; a code the set
// does not hold becomes '.'. Any other language, or a request too small for
// one unit, gives the empty text (nothing at all below one unit).
void U_UNICODE_vFromCV(UCHAR16* uStr, const char* cvStr, int nMaxLen, U32 u32Language);

// The reverse: each unit the language's set holds becomes its code, others
// are left out; at most nMaxLen - 1 bytes, then a zero byte. When nothing
// was written, or the language or nMaxLen (below 2) does not qualify, the
// text "U-ERR", cut to fit nMaxLen.
void U_UNICODE_vToCV(char* cvStr, const UCHAR16* uStr, int nMaxLen, U32 u32Language);
