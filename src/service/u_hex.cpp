// Hexadecimal text of the service link.
#include "service/u_hex.h"

#include <cctype>

namespace {
constexpr char s_acDigits[] = "0123456789ABCDEF";

U32 s_u32Nibble(U8 c) {
  // '0'-'9' map to 0-9; letters are raised to upper case, so 'a' and 'A' both give 65 - 55 = 10.
  if (c <= '9') return static_cast<U32>(c) - 48u;
  return static_cast<U32>(std::toupper(c)) - 55u;
}
}  // namespace

void U_HEX_v2ASCII(const U8* u8Input, U8* u8Output, U32 u32Count) {
  for (U32 i = 0; i < u32Count; ++i) {
    // High nibble first: the byte 0x3C becomes "3C".
    u8Output[2 * i] = static_cast<U8>(s_acDigits[u8Input[i] >> 4]);
    u8Output[2 * i + 1] = static_cast<U8>(s_acDigits[u8Input[i] & 0x0F]);
  }
}

void U_HEX_v2Hex(const U8* pInput, U8* pOutput, U32 u32Count) {
  for (U32 i = 0; i < u32Count; ++i) {
    pOutput[i] = static_cast<U8>((16u * s_u32Nibble(pInput[2 * i]) + s_u32Nibble(pInput[2 * i + 1])) & 0xFF);
  }
}
