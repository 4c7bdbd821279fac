// Hexadecimal text of the service link: bytes to upper-case digit pairs and
// back, high nibble first.
#pragma once

#include "kernel/l_types.h"

// Writes two upper-case digits ('0'-'9', 'A'-'F') per input byte, high
// nibble first, 2 x u32Count characters in all; no terminator.
void U_HEX_v2ASCII(const U8* u8Input, U8* u8Output, U32 u32Count);

// Makes u32Count bytes from 2 x u32Count characters, high nibble first. A
// character up to '9' counts as its code minus 48, any other is raised to
// upper case and counts as its code minus 55; no character is refused, and
// each byte keeps the low 8 bits of 16 x first + second.
void U_HEX_v2Hex(const U8* pInput, U8* pOutput, U32 u32Count);
