// The system's 16-bit CRC: polynomial 0x1021, register starting at 0, in the
// augmented table form. Each byte is shifted into the low end of the register
// and the table entry of the high byte that leaves it is XORed in, so a
// message followed by two zero bytes yields its CRC-16/XMODEM value. The
// navigation-data hashes and the XMODEM-1K transfers use it.
#pragma once

#include "kernel/l_types.h"

// One step: (crc << 8 | byte) XOR table[crc >> 8], kept to 16 bits.
U16 U_CRC16_u16CrcByte(U8 byte, U16 crc);

// With init, *crc starts from 0; then every one of the count bytes is
// stepped in order. A null data pointer is accepted only with count 0.
void U_CRC16_vCrc16(U16* crc, const U8* data, U16 count, BOOLEAN init);

// Feeds one 16-bit word, high byte first; with init the register starts
// from 0 (the result is then the word itself).
void U_CRC16_vCrcU16HighLow(U16* crc, const U16* word, BOOLEAN init);
