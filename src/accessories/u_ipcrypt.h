// Protection of the autopilot link's messages: a 256-bit authentication key
// derived from a stored seed, a 128-bit data key that the link sets, a
// message counter block, the 48-byte authentication exchange, and the hooks
// with which the generic message layer wraps a payload into an encrypted,
// counted envelope and back. All chaining is CBC in place from an all-zero
// initial vector. One thread at a time: keys and counter are module state.
#pragma once

#include "kernel/l_types.h"

// Formats of the generic message layer's data types, numbered from 0.
enum G_DATA_FORMAT {
  G_DF_UNDEFINED,
  G_DF_UNSIGNED64,
  G_DF_SIGNED64,
  G_DF_DOUBLE,
  G_DF_UNSIGNED32,
  G_DF_SIGNED32,
  G_DF_ENUM,
  G_DF_FLOAT,
  G_DF_VOID_POINTER,
  G_DF_BOOLEAN,
  G_DF_UNSIGNED16,
  G_DF_SIGNED16,
  G_DF_UNSIGNED8,
  G_DF_SIGNED8,
  G_DF_STRING,
  G_DF_WSTRING,
  G_DF_BUFFER,
  G_DF_OPAQUE,
  G_DF_EXCLUDED,
  G_DF_FIXED_ARRAY,
  G_DF_DYNAMIC_ARRAY,
  G_DF_NULL_TERM_PTR_ARRAY,
  G_DF_POINTER_TO_TYPE,
  G_DF_STRUCT,
  G_DF_CUSTOM,
  G_DATA_FORMAT_COUNT
};

// Units of the generic message layer's data types, numbered from 0.
enum G_DATA_UNIT {
  G_DU_NONE,
  G_DU_METERS,
  G_DU_STAT_MILES,
  G_DU_NAUT_MILES,
  G_DU_KM,
  G_DU_INCH,
  G_DU_FEET,
  G_DU_FATHOMS,
  G_DU_MPS,
  G_DU_KNOTS,
  G_DU_MPH,
  G_DU_KPH,
  G_DU_SECONDS,
  G_DU_MINUTES,
  G_DU_HOURS,
  G_DU_DAYS,
  G_DU_HECTOPASCALS,
  G_DU_MILLIBAR,
  G_DU_INCHESHG,
  G_DU_MMHG,
  G_DU_M3,
  G_DU_LITERS,
  G_DU_USGALLONS,
  G_DU_UKGALLONS,
  G_DU_VOLTS,
  G_DU_AMPERES,
  G_DU_MILLIAMPERES,
  G_DU_CELSIUS,
  G_DU_FAHRENHEIT,
  G_DU_DEG_TRUE,
  G_DU_DEG_PER_MINUTE,
  G_DU_DEG_LATITUDE,
  G_DU_DEG_LONGITUDE,
  G_DATA_UNIT_COUNT
};

enum ALIGN_TYPE { ALIGN_MEMORY = 0, ALIGN_STRUCT = 1 };

// The XML writer and reader of the generic message layer (not part of this
// unit; only their pointers appear here).
struct GXML_WRITER;
struct GXML_READER;

// The descriptor of a data type of the generic message layer. The hooks
// return a negative number for an error.
struct G_DATA_TYPE {
  const char* pTypeId;                      // the type's name
  G_DATA_FORMAT eDataFormat;                // how a value is laid out
  G_DATA_UNIT eDataUnit;                    // unit of a quantity
  int nVersion;                             // version of the layout
  const G_DATA_TYPE* pPreviousVersionType;  // the layout it replaces
  int (*pfVersionConvert)(void*, void*, const G_DATA_TYPE*, const G_DATA_TYPE*);
  int nSizeofType;  // bytes of a value in memory
  int nAlignment;   // its alignment in memory
  int (*pfSerialize)(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                     const G_DATA_TYPE* pDataType);
  int (*pfDeserialize)(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                       const G_DATA_TYPE* pDataType);
  int (*pfLength)(void* pvStruct, const G_DATA_TYPE* pDataType);  // serialized bytes of a value
  int (*pfDeallocate)(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType);
  int (*pfAlignment)(ALIGN_TYPE eAlignType, const G_DATA_TYPE* pDataType);
  int (*pfXmlWrite)(void*, GXML_WRITER*, const char*, const G_DATA_TYPE*);
  int (*pfXmlRead)(void**, GXML_READER*, const G_DATA_TYPE*);
  const char** pcXmlNames;              // names of a composite's members
  const G_DATA_TYPE* const* DataTypes;  // the types a composite is made of
};

// The authentication exchange: three AES blocks.
struct IPCRYPT_AUTH {
  U8 au8Random[16];  // a random block
  U8 au8Key[16];     // a key of the data key's size
  U8 au8Chal[16];    // a challenge
};

// Derives the authentication key from the stored seed and sets up its
// schedules (AES-256).
void U_IPCRYPT_vInit();
// Sets the 16-byte data key (AES-128) for the response and the envelope.
void U_IPCRYPT_vSetDataKey(U8* au8DataKey);
// Copies 16 bytes into the counter block (all zero otherwise).
void U_IPCRYPT_vSetIVector(U8* pIVector);

// Encrypt or decrypt the 48 bytes in place with the authentication key.
void U_IPCRYPT_vEncryptAuth(IPCRYPT_AUTH* pChal);
void U_IPCRYPT_vDecryptAuth(IPCRYPT_AUTH* pChal);
// pu8Resp := the 16-byte challenge encrypted with the data key (one block).
void U_IPCRYPT_vCalculateResponse(U8* pu8Resp, U8* pu8Chal);

// The envelope hooks of a wrapper type whose DataTypes[0] is the payload's
// type. A payload of L bytes (at most 65,535) makes an envelope of
// (L + 33) & ~15 bytes: the advanced counter block, the payload's length
// (16-bit little-endian), the payload, filler; encrypted with the data key.
//
// Serializer: with *ppvSerialized set the caller's buffer of *pnRemaining
// bytes takes the envelope (-10, untouched, when it is too small); otherwise
// a heap block is allocated and handed out in *ppvSerialized. Result: the
// envelope's size (also in *pnSize), the payload's negative length or
// serialize result, -1 for a payload over 65,535 bytes or while no data key
// is set (nothing written, the counter unchanged).
int U_IPCRYPT_nGmsgSerializer(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                              const G_DATA_TYPE* pDataType);
// Deserializer: decrypts the *pnRemaining bytes in place and hands the
// payload to the payload type's deserializer. -1 for a size that is not a
// whole number of blocks or below 32, for a length field beyond the data
// (the buffer is then already decrypted) and while no data key is set.
int U_IPCRYPT_nGmsgDeserializer(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                const G_DATA_TYPE* pDataType);
// The payload type's deallocator.
int U_IPCRYPT_nGmsgDeallocator(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType);
// Both always -1.
int U_IPCRYPT_nGmsgLength(void* pvStruct, const G_DATA_TYPE* pDataType);
int U_IPCRYPT_nGmsgAlignment(ALIGN_TYPE eAlignType, const G_DATA_TYPE* pDataType);

// CBC in place from a zero initial vector over ceil(u32DataLen / 16) whole
// blocks (the buffer must hold them): encryption with an encryption
// schedule, decryption with a decryption schedule.
void U_IPCRYPT_vChainEncrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds);
void U_IPCRYPT_vChainDecrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds);
