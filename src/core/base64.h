// Base64 text of RFC 4648 (alphabet "A"-"Z", "a"-"z", "0"-"9", "+", "/",
// completed with '='). The results come from the message heap and are freed
// by the caller with H_MEMORY_vFree.
#pragma once

#include "kernel/l_types.h"

// A new NUL-ended text of (length + 2) / 3 x 4 characters; null for a null
// buffer or a length of 0 or less.
char* BASE64_pcEncode(const U8* buffer, int length);

// A new buffer of (strlen + 3) / 4 x 3 bytes holding the decoded bytes;
// *length receives their count: 3 per group of four characters, less 1 for
// a final '=', less 2 for a final "==" or a final group of two characters,
// less 3 for a final group of one. The text is expected to be valid (see
// BASE64_bIsBase64); characters outside the alphabet decode as zero bits.
// A null text gives null and a length of 0.
U8* BASE64_pu8Decode(const char* text, int* length);

// FALSE when the length is not a multiple of 4, a character is outside the
// alphabet and not '=', or an '=' stands before the last three characters;
// TRUE otherwise (also for the empty text). An '=' may be followed by
// characters of the alphabet in the last three places. Null is FALSE.
BOOLEAN BASE64_bIsBase64(const char* text);
