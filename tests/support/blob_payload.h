// A payload type for the tests and fuzzing of the message envelope: a string
// of bytes, or a failure to report, and the envelope type that wraps it.
// Header-only, so that a fuzz target can take it too.
#pragma once

#include <cstring>
#include <vector>

#include "accessories/u_ipcrypt.h"

struct SUPPORT_BLOB {
  std::vector<U8> bytes;
  int nLength = -2;  // pfLength's result when bytes is not to be used
  bool bUseBytes = true;
  int nSerialize = 0;  // a negative pfSerialize result to give, 0 for none
};

// What the deallocator returns, for a wrapper to pass on.
constexpr int SUPPORT_BLOB_DEALLOCATED = 7;

inline int SUPPORT_nBlobLength(void* pv, const G_DATA_TYPE*) {
  const SUPPORT_BLOB* p = static_cast<const SUPPORT_BLOB*>(pv);
  return p->bUseBytes ? static_cast<int>(p->bytes.size()) : p->nLength;
}

// Writes the bytes; -5 when they do not fit the room given.
inline int SUPPORT_nBlobSerialize(void* pv, void** ppvSerialized, int* pnRemaining, int* pnSize,
                                  const G_DATA_TYPE*) {
  const SUPPORT_BLOB* p = static_cast<const SUPPORT_BLOB*>(pv);
  if (p->nSerialize < 0) {
    return p->nSerialize;
  }
  const int n = static_cast<int>(p->bytes.size());
  if (n > *pnRemaining) {
    return -5;
  }
  if (n > 0) {
    std::memcpy(*ppvSerialized, p->bytes.data(), p->bytes.size());
  }
  *ppvSerialized = static_cast<U8*>(*ppvSerialized) + n;
  *pnRemaining -= n;
  *pnSize += n;
  return n;
}

// Takes all *pnRemaining bytes into a new payload.
inline int SUPPORT_nBlobDeserialize(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                    const G_DATA_TYPE*) {
  const U8* pu8 = static_cast<const U8*>(pvSerialized);
  auto* p = new SUPPORT_BLOB;
  p->bytes.assign(pu8, pu8 + *pnRemaining);
  *pnSize += *pnRemaining;
  *ppvStruct = p;
  return *pnRemaining;
}

inline int SUPPORT_nBlobDeallocate(void* pv, BOOLEAN, const G_DATA_TYPE*) {
  delete static_cast<SUPPORT_BLOB*>(pv);
  return SUPPORT_BLOB_DEALLOCATED;
}

inline const G_DATA_TYPE SUPPORT_BlobType = {"blob",
                                             G_DF_BUFFER,
                                             G_DU_NONE,
                                             1,
                                             nullptr,
                                             nullptr,
                                             0,
                                             1,
                                             SUPPORT_nBlobSerialize,
                                             SUPPORT_nBlobDeserialize,
                                             SUPPORT_nBlobLength,
                                             SUPPORT_nBlobDeallocate,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr};
inline const G_DATA_TYPE* const SUPPORT_apBlobParts[] = {&SUPPORT_BlobType};
// The wrapper type whose hooks are the envelope's.
inline const G_DATA_TYPE SUPPORT_EnvelopeType = {"envelope",
                                                 G_DF_CUSTOM,
                                                 G_DU_NONE,
                                                 1,
                                                 nullptr,
                                                 nullptr,
                                                 0,
                                                 1,
                                                 U_IPCRYPT_nGmsgSerializer,
                                                 U_IPCRYPT_nGmsgDeserializer,
                                                 U_IPCRYPT_nGmsgLength,
                                                 U_IPCRYPT_nGmsgDeallocator,
                                                 U_IPCRYPT_nGmsgAlignment,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 SUPPORT_apBlobParts};
