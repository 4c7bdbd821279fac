// The AES block cipher (128-, 192- and 256-bit keys) in its 32-bit
// table-driven form. A key schedule is an array of round-key words that the
// caller owns: 44, 52 or 60 words for 10, 12 or 14 rounds.
#pragma once

#include <array>

#include "kernel/l_types.h"

// Round-key words of the largest schedule (256-bit key, 14 rounds).
constexpr int U_AES_MAX_SCHEDULE_WORDS = 60;

// The ten lookup tables: Te0-Te3 combine SubBytes and MixColumns (each a
// rotation of the one before), Te4 the S-box in all four bytes; Td0-Td4 the
// same for the inverse cipher. Constant data, made at compile time from the
// S-box.
extern const std::array<U32, 256> Te0;
extern const std::array<U32, 256> Te1;
extern const std::array<U32, 256> Te2;
extern const std::array<U32, 256> Te3;
extern const std::array<U32, 256> Te4;
extern const std::array<U32, 256> Td0;
extern const std::array<U32, 256> Td1;
extern const std::array<U32, 256> Td2;
extern const std::array<U32, 256> Td3;
extern const std::array<U32, 256> Td4;

// Fills rk with the encryption schedule of a key of keybits bits and returns
// the number of rounds (10, 12 or 14); 0 for any other key size, rk then
// untouched and unusable.
int U_AES_nSetupEncrypt(U32* rk, const U8* key, int keybits);
// The decryption schedule (equivalent inverse cipher); the same results.
int U_AES_nSetupDecrypt(U32* rk, const U8* key, int keybits);

// Encrypts or decrypts one 16-byte block with a schedule and the number of
// rounds its set-up returned. Input and output may be the same bytes. Any
// other number of rounds (a failed or missing set-up) reads no round key and
// writes 16 zero bytes.
void U_AES_vEncrypt(const U32* rk, int nrounds, const U8* plaintext, U8* ciphertext);
void U_AES_vDecrypt(const U32* rk, int nrounds, const U8* ciphertext, U8* plaintext);
