// The system's own two 8-bit codings of its language texts, as one table of
// UTF-16 units: row by row, a character and its code in FONT_SET_1 and in
// FONT_SET_2 (0 where the set has none). Generated at build time from
// data/fonts/codings.tsv, the same source that gives the narrow font faces
// their 8-bit character maps, so a code always shows the character the table
// gives it. The first row that holds a code is that code's character.
#pragma once

#include <cstdint>

typedef uint16_t UCHAR16;  // one UTF-16 code unit, native byte order

typedef struct {
  UCHAR16 uniValue;    // the character
  uint8_t charMap[2];  // its code in FONT_SET_1, in FONT_SET_2; 0: none
} UNICODE_TABLE_ENTRY;

constexpr int UNICODE_TABLE_ROWS = 321;

extern const UNICODE_TABLE_ENTRY Unicode_Table_Hex[UNICODE_TABLE_ROWS];
