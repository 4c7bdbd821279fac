// The 32-bit word CRC: polynomial 0x04C11DB7, non-reflected, over 32-bit
// words taken most significant byte first, with no final XOR. It is not the
// reflected CRC-32 of zlib.
#pragma once

#include "kernel/l_types.h"

// Runs the count words through the register, starting from the caller's crc,
// and returns the register. A count of 0 or less returns crc unchanged.
U32 U_CRCST_u32Calc(U32 crc, const U32* words, int count);
