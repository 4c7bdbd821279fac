/*
 * Encodes bytes as Base64 text, decodes such text back to bytes, and checks whether a text is
 * well-formed Base64; both results are allocated with H_MEMORY_pvMalloc. A decode table built at
 * compile time maps each byte to its six-bit value, with separate markers for '=' and for bytes
 * outside the alphabet. Decoding and the check share that table.
 */
#include "core/base64.h"

#include <array>
#include <cstring>

#include "platform/h_memory.h"

namespace {

constexpr char s_cBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr U8 VALUE_PAD = 64;    // '='
constexpr U8 VALUE_OTHER = 65;  // any byte outside the alphabet

// Every byte starts as VALUE_OTHER, then the 64 alphabet characters get their index ('A' is 0, '/'
// is 63) and '=' gets VALUE_PAD.
constexpr std::array<U8, 256> makeDecodeTable() {
  std::array<U8, 256> table{};
  for (auto& v : table) {
    v = VALUE_OTHER;
  }
  for (U8 i = 0; i < 64; ++i) {
    table[static_cast<U8>(s_cBase64Chars[i])] = i;
  }
  table['='] = VALUE_PAD;
  return table;
}

constexpr std::array<U8, 256> s_u8Base64Decode = makeDecodeTable();

// Padding and foreign characters both decode as zero bits, so a trailing '=' only adds zeros that
// the byte count later drops.
U32 sixBits(char c) {
  U8 v = s_u8Base64Decode[static_cast<U8>(c)];
  return v < 64 ? v : 0;
}

// A request the heap cannot serve ends in its own fatal error, as any other
// oversized request does.
U32 heapSize(size_t size) { return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<U32>(size); }

}  // namespace

char* BASE64_pcEncode(const U8* buffer, int length) {
  if (buffer == nullptr || length <= 0) {
    return nullptr;
  }
  const size_t nIn = static_cast<size_t>(length);
  // Each started group of three bytes yields four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  const size_t nOut = (nIn + 2) / 3 * 4;
  auto* zOut = static_cast<char*>(H_MEMORY_pvMalloc(heapSize(nOut + 1)));
  size_t o = 0;
  for (size_t i = 0; i < nIn; i += 3) {
    const size_t nLeft = nIn - i;
    U32 group = static_cast<U32>(buffer[i]) << 16;
    if (nLeft > 1) {
      group |= static_cast<U32>(buffer[i + 1]) << 8;
    }
    if (nLeft > 2) {
      group |= buffer[i + 2];
    }
    zOut[o++] = s_cBase64Chars[(group >> 18) & 0x3F];
    zOut[o++] = s_cBase64Chars[(group >> 12) & 0x3F];
    // A last group of one byte ends in "==", and one of two bytes ends in a single '='.
    zOut[o++] = nLeft > 1 ? s_cBase64Chars[(group >> 6) & 0x3F] : '=';
    zOut[o++] = nLeft > 2 ? s_cBase64Chars[group & 0x3F] : '=';
  }
  zOut[o] = '\0';
  return zOut;
}

U8* BASE64_pu8Decode(const char* text, int* length) {
  if (text == nullptr) {
    if (length != nullptr) {
      *length = 0;
    }
    return nullptr;
  }
  const size_t nIn = std::strlen(text);
  // A short last group is rounded up, and its missing characters read as zero bits.
  const size_t nGroups = (nIn + 3) / 4;
  auto* pOut = static_cast<U8*>(H_MEMORY_pvMalloc(heapSize(nGroups * 3)));
  for (size_t g = 0; g < nGroups; ++g) {
    U32 group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t i = 4 * g + k;
      group = group << 6 | (i < nIn ? sixBits(text[i]) : 0);
    }
    pOut[3 * g] = static_cast<U8>(group >> 16);
    pOut[3 * g + 1] = static_cast<U8>(group >> 8);
    pOut[3 * g + 2] = static_cast<U8>(group);
  }
  size_t nBytes = nGroups * 3;
  // The buffer holds whole groups, and the count is trimmed afterwards: "QQ==" gives 3 - 2 = 1
  // byte, and so does "QQ".
  switch (nIn % 4) {
    case 1:
      nBytes -= 3;
      break;
    case 2:
      nBytes -= 2;
      break;
    case 3:
      nBytes -= 1;
      break;
    default:
      if (nIn >= 2 && text[nIn - 1] == '=' && text[nIn - 2] == '=') {
        nBytes -= 2;
      } else if (nIn >= 1 && text[nIn - 1] == '=') {
        nBytes -= 1;
      }
      break;
  }
  if (length != nullptr) {
    *length = static_cast<int>(nBytes);
  }
  return pOut;
}

BOOLEAN BASE64_bIsBase64(const char* text) {
  if (text == nullptr) {
    return FALSE;
  }
  const size_t nIn = std::strlen(text);
  if (nIn % 4 != 0) {
    return FALSE;
  }
  for (size_t i = 0; i < nIn; ++i) {
    const U8 v = s_u8Base64Decode[static_cast<U8>(text[i])];
    if (v == VALUE_OTHER) {
      return FALSE;
    }
    // An '=' is accepted in any of the last three places, whatever follows it there.
    if (v == VALUE_PAD && i + 3 < nIn) {
      return FALSE;
    }
  }
  return TRUE;
}
