// Copy, byte-order and character routines of the board: the program's fast
// block copy, a 32-bit byte swap for big-endian formats, and base-36 digits.
#pragma once

#include "kernel/l_types.h"

// Copies n bytes (the areas must not overlap); returns pDest.
void* DD_UTIL_Memcpy(void* pDest, const void* pSrc, U32 n);
// DD_UTIL_Memcpy, for the bitmap region copy and the chart views.
void* DD_UTIL_FastMemcpyProxy(void* pDest, const void* pSrc, U32 n);
// The standard library's copy and fill; file and line are not used.
void* DD_UTIL_MemcpyProxy(void* pDest, const void* pSrc, U32 n, const char* szFile, U32 lineNo);
void* DD_UTIL_MemsetProxy(void* pDest, int c, U32 n, const char* szFile, U32 lineNo);

// The word with its four bytes reversed.
U32 DD_UTIL_EndianSwap(U32 u32Value);

// Base-36 digit value of a character's low 7 bits: '0'-'9' 0-9, 'A'-'Z'
// 10-35, any other character 0.
U32 DD_UTIL_XlatCapNumeric(char c);
// Base-36 digit character: '0'-'9', 'A'-'Z' (larger values run on past 'Z').
char DD_UTIL_FormCapNumeric(U32 u32Value);
