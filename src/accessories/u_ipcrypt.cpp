// Authentication exchange, challenge response and the encrypted, counted
// message envelope of the autopilot link.
#include "accessories/u_ipcrypt.h"

#include <cstring>

#include "accessories/u_aes.h"
#include "platform/h_memory.h"

namespace {

constexpr U32 BLOCK = 16;
constexpr int LENGTH_FIELD = 16;     // bytes 16-17: the payload's length
constexpr int PAYLOAD = 18;          // the payload begins here
constexpr int MAX_PAYLOAD = 0xFFFF;  // the length field's 16 bits
constexpr U32 COUNTER_STEP = 11;     // added to the counter per envelope

U32 s_au32AuthEncryptRkey[60];
U32 s_au32AuthDecryptRkey[60];
int s_nAuthRounds = 0;
U32 s_au32DataEncryptRkey[44];
U32 s_au32DataDecryptRkey[44];
int s_nDataRounds = 0;
U8 s_au8IVector[16];

// The stored key seed; U_IPCRYPT_vInit mixes it into the authentication key.
// A peer must hold the same seed and mixing to take part in the exchange.
const U8 s_au8DexelKeyInit[32] = {
    0x44, 0x40, 0xD9, 0x2F, 0x1F, 0xA5, 0x6B, 0xBF, 0x73, 0x03, 0xD4, 0x9F, 0xF5, 0x0E, 0x44, 0x82,
    0xAF, 0x9F, 0x92, 0x90, 0xFE, 0x2C, 0x8C, 0xA7, 0x5B, 0x45, 0xBF, 0x5A, 0xBE, 0xAC, 0x50, 0x6B,
};

U8 rotl8(U8 b, int n) { return static_cast<U8>((b << n) | (b >> (8 - n))); }

// The key seed is never used as it is stored: four passes over the 32 bytes,
// each byte replaced by the S-box image of itself, its left neighbour (just
// replaced, rotated left by 3), the byte eleven places on and its position.
void mixKey(U8 (&au8Key)[32]) {
  for (int nPass = 0; nPass < 4; ++nPass) {
    for (int i = 0; i < 32; ++i) {
      const U8 u8In = static_cast<U8>(au8Key[i] ^ rotl8(au8Key[(i + 31) % 32], 3) ^ au8Key[(i + 11) % 32] ^
                                      (nPass * 32 + i));
      au8Key[i] = static_cast<U8>(Te4[u8In] & 0xFF);
    }
  }
}

}  // namespace

void U_IPCRYPT_vInit() {
  U8 au8Key[32];
  std::memcpy(au8Key, s_au8DexelKeyInit, sizeof au8Key);
  mixKey(au8Key);
  s_nAuthRounds = U_AES_nSetupEncrypt(s_au32AuthEncryptRkey, au8Key, 256);
  U_AES_nSetupDecrypt(s_au32AuthDecryptRkey, au8Key, 256);
  explicit_bzero(au8Key, sizeof au8Key);
}

void U_IPCRYPT_vSetDataKey(U8* au8DataKey) {
  s_nDataRounds = U_AES_nSetupEncrypt(s_au32DataEncryptRkey, au8DataKey, 128);
  U_AES_nSetupDecrypt(s_au32DataDecryptRkey, au8DataKey, 128);
}

void U_IPCRYPT_vSetIVector(U8* pIVector) { std::memcpy(s_au8IVector, pIVector, sizeof s_au8IVector); }

void U_IPCRYPT_vChainEncrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds) {
  U8* pu8 = static_cast<U8*>(pvData);
  const U32 u32Blocks = (u32DataLen + BLOCK - 1) / BLOCK;
  for (U32 b = 0; b < u32Blocks; ++b) {
    U8* pBlock = pu8 + b * BLOCK;
    if (b > 0) {
      const U8* pPrevious = pBlock - BLOCK;
      for (U32 i = 0; i < BLOCK; ++i) {
        pBlock[i] ^= pPrevious[i];
      }
    }
    U_AES_vEncrypt(pu32RoundKey, nRounds, pBlock, pBlock);
  }
}

void U_IPCRYPT_vChainDecrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds) {
  U8* pu8 = static_cast<U8*>(pvData);
  const U32 u32Blocks = (u32DataLen + BLOCK - 1) / BLOCK;
  // From the last block back, so that the ciphertext of the block before is
  // still there to be XORed in.
  for (U32 b = u32Blocks; b-- > 0;) {
    U8* pBlock = pu8 + b * BLOCK;
    U_AES_vDecrypt(pu32RoundKey, nRounds, pBlock, pBlock);
    if (b > 0) {
      const U8* pPrevious = pBlock - BLOCK;
      for (U32 i = 0; i < BLOCK; ++i) {
        pBlock[i] ^= pPrevious[i];
      }
    }
  }
}

void U_IPCRYPT_vEncryptAuth(IPCRYPT_AUTH* pChal) {
  U_IPCRYPT_vChainEncrypt(pChal, sizeof *pChal, s_au32AuthEncryptRkey, s_nAuthRounds);
}

void U_IPCRYPT_vDecryptAuth(IPCRYPT_AUTH* pChal) {
  U_IPCRYPT_vChainDecrypt(pChal, sizeof *pChal, s_au32AuthDecryptRkey, s_nAuthRounds);
}

void U_IPCRYPT_vCalculateResponse(U8* pu8Resp, U8* pu8Chal) {
  U_AES_vEncrypt(s_au32DataEncryptRkey, s_nDataRounds, pu8Chal, pu8Resp);
}

int U_IPCRYPT_nGmsgSerializer(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                              const G_DATA_TYPE* pDataType) {
  if (s_nDataRounds == 0) {
    return -1;
  }
  const G_DATA_TYPE* pPayload = pDataType->DataTypes[0];
  const int nLength = pPayload->pfLength(pvStruct, pPayload);
  if (nLength < 0) {
    return nLength;
  }
  // The length field keeps 16 bits: a longer payload could not be found
  // again in the envelope.
  if (nLength > MAX_PAYLOAD) {
    return -1;
  }
  const int nEnvelope = (nLength + 33) & ~0xF;

  U8* pu8Buffer = nullptr;
  const bool bAllocated = *ppvSerialized == nullptr;
  if (!bAllocated) {
    if (nEnvelope > *pnRemaining) {
      return -10;
    }
    pu8Buffer = static_cast<U8*>(*ppvSerialized);
  } else {
    pu8Buffer = static_cast<U8*>(H_MEMORY_pvMalloc(static_cast<U32>(nEnvelope)));
    if (pu8Buffer == nullptr) {
      return -3;
    }
    *ppvSerialized = pu8Buffer;
    *pnRemaining = nEnvelope;
    *pnSize = 0;
  }

  // Filler first: the counter block as it stands before this message. The
  // length and the payload overwrite what of it they reach.
  std::memcpy(pu8Buffer + nEnvelope - BLOCK, s_au8IVector, BLOCK);

  void* pvDestination = pu8Buffer + PAYLOAD;
  int nRemaining = nLength;
  int nSize = 0;
  const int nWritten = pPayload->pfSerialize(pvStruct, &pvDestination, &nRemaining, &nSize, pPayload);
  if (nWritten < 0) {
    if (bAllocated) {
      H_MEMORY_vFree(pu8Buffer);
      *ppvSerialized = nullptr;  // the block is gone: leave no pointer to it
    }
    return nWritten;
  }

  U32 u32Counter = static_cast<U32>(s_au8IVector[0]) | static_cast<U32>(s_au8IVector[1]) << 8 |
                   static_cast<U32>(s_au8IVector[2]) << 16 | static_cast<U32>(s_au8IVector[3]) << 24;
  u32Counter += COUNTER_STEP;
  for (int i = 0; i < 4; ++i) {
    s_au8IVector[i] = static_cast<U8>(u32Counter >> (8 * i));
  }
  std::memcpy(pu8Buffer, s_au8IVector, BLOCK);
  pu8Buffer[LENGTH_FIELD] = static_cast<U8>(nWritten);
  pu8Buffer[LENGTH_FIELD + 1] = static_cast<U8>(nWritten >> 8);

  U_IPCRYPT_vChainEncrypt(pu8Buffer, static_cast<U32>(nEnvelope), s_au32DataEncryptRkey, s_nDataRounds);
  *pnSize = nEnvelope;
  return nEnvelope;
}

int U_IPCRYPT_nGmsgDeserializer(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                const G_DATA_TYPE* pDataType) {
  const int n = *pnRemaining;
  if (s_nDataRounds == 0 || n < 32 || n % static_cast<int>(BLOCK) != 0) {
    return -1;
  }
  U8* pu8 = static_cast<U8*>(pvSerialized);
  U_IPCRYPT_vChainDecrypt(pu8, static_cast<U32>(n), s_au32DataDecryptRkey, s_nDataRounds);
  const int nLength = pu8[LENGTH_FIELD] | pu8[LENGTH_FIELD + 1] << 8;
  if (nLength > n - PAYLOAD) {
    return -1;
  }
  *pnRemaining = nLength;
  const G_DATA_TYPE* pPayload = pDataType->DataTypes[0];
  return pPayload->pfDeserialize(ppvStruct, pu8 + PAYLOAD, pnRemaining, pnSize, pPayload);
}

int U_IPCRYPT_nGmsgDeallocator(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType) {
  const G_DATA_TYPE* pPayload = pDataType->DataTypes[0];
  return pPayload->pfDeallocate(pvStruct, bTypeAllocated, pPayload);
}

int U_IPCRYPT_nGmsgLength(void* pvStruct, const G_DATA_TYPE* pDataType) { return -1; }

int U_IPCRYPT_nGmsgAlignment(ALIGN_TYPE eAlignType, const G_DATA_TYPE* pDataType) { return -1; }
