// Fuzz target of the two parsers of outside bytes among the accessory
// links. An input beginning with an even byte is an envelope: its bytes, at
// a size the input chooses, go into the deserializer with a byte-string
// payload type; an accepted payload must serialize and come back unchanged.
// An input beginning with an odd byte drives a code download: the image
// size and byte order come from the input, then each answer of the
// accessory (error code, refusal bit, answer bytes) until the download
// ends; no message, buffer or control block may be left behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/support/blob_payload.h"
#include "accessories/u_accessory.h"
#include "accessories/u_ipcrypt.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

using BLOB = SUPPORT_BLOB;
const G_DATA_TYPE& s_Envelope = SUPPORT_EnvelopeType;

void noPause(U32) {}

void setUp() {
  static bool s_bDone = false;
  if (s_bDone) {
    return;
  }
  s_bDone = true;
  opt_nolog = TRUE;
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateEverythingU32(DBID_TACC, M_ACC_COMM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  U_ACCESSORY_vSetSleepHook(noPause);
  U8 au8Key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                   0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  U_IPCRYPT_vSetDataKey(au8Key);
}

void envelope(const U8* pData, size_t nSize) {
  // The first byte cuts the size (from the end), so that sizes around the
  // block boundaries come up often.
  const size_t nCut = nSize > 0 ? pData[0] % 17 : 0;
  std::vector<U8> bytes(pData + (nSize > 0 ? 1 : 0), pData + nSize);
  bytes.resize(bytes.size() > nCut ? bytes.size() - nCut : 0);
  const int n = static_cast<int>(bytes.size());

  void* pv = nullptr;
  int nRemaining = n;
  int nGot = 0;
  const int nResult = U_IPCRYPT_nGmsgDeserializer(&pv, bytes.data(), &nRemaining, &nGot, &s_Envelope);
  if (nResult < 0) {
    if (pv != nullptr) {
      abort();
    }
    return;
  }
  BLOB* pBlob = static_cast<BLOB*>(pv);
  if (n < 32 || n % 16 != 0 || nResult > n - 18 || static_cast<int>(pBlob->bytes.size()) != nResult) {
    abort();
  }
  // Out and back again: the same payload.
  std::vector<U8> out((pBlob->bytes.size() + 33) & ~size_t{15});
  void* pvOut = out.data();
  int nRoom = static_cast<int>(out.size());
  int nWritten = 0;
  if (U_IPCRYPT_nGmsgSerializer(pBlob, &pvOut, &nRoom, &nWritten, &s_Envelope) !=
      static_cast<int>(out.size())) {
    abort();
  }
  void* pvBack = nullptr;
  int nBack = static_cast<int>(out.size());
  int nSizeBack = 0;
  if (U_IPCRYPT_nGmsgDeserializer(&pvBack, out.data(), &nBack, &nSizeBack, &s_Envelope) != nResult ||
      static_cast<BLOB*>(pvBack)->bytes != pBlob->bytes) {
    abort();
  }
  U_IPCRYPT_nGmsgDeallocator(pvBack, TRUE, &s_Envelope);
  U_IPCRYPT_nGmsgDeallocator(pv, TRUE, &s_Envelope);
}

void download(const U8* pData, size_t nSize) {
  size_t i = 1;
  auto next = [&]() -> U8 { return i < nSize ? pData[i++] : 0; };
  const U8 u8Mode = next();
  U32 u32Size = static_cast<U32>(next()) << 8 | next();
  if ((u8Mode & 1) == 0) {
    u32Size = 60 + 2 * (u32Size % 240);  // mostly images the download takes
  }
  const DESTINATION_ENDIAN_MODE eEndian =
      (u8Mode & 2) != 0 ? DESTINATION_LITTLE_ENDIAN : DESTINATION_BIG_ENDIAN;
  std::vector<U8> image(u32Size);
  for (U32 k = 0; k < u32Size; ++k) {
    image[k] = static_cast<U8>(k * 7 + u8Mode);
  }

  const auto before = H_MEMORY_FreeBlocks();
  void* pv =
      U_ACCESSORY_pvStartCodeDownload(0x21, image.data(), u32Size, M_ACC_REPLY, 0x01020304, 77, eEndian);
  if (pv == nullptr) {
    if (u32Size % 2 == 0 && u32Size >= 60 && u32Size <= U_ACCESSORY_MAX_IMAGE) {
      abort();
    }
    if (L_MBOX_Receive(M_ACC_COMM) != nullptr) {
      abort();  // a refused image sends nothing
    }
    return;
  }
  for (;;) {
    auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_Receive(M_ACC_COMM));
    if (pMsg == nullptr || pMsg->u32TxCount != pMsg->pu8Transmit[6] + 7u || pMsg->u32TxCount > 73 ||
        pMsg->u32RxCount != pMsg->u32TxCount || pMsg->private1 != 77) {
      abort();
    }
    // One byte per answer: bit 4 an error code from the low bits, bit 7
    // the refusal bit, bit 5 answer bytes taken from the input.
    const U8 u8Answer = next();
    if ((u8Answer & 0x10) != 0) {
      pMsg->error = static_cast<ACC_COMM_ERROR>(u8Answer & 0x0F);
    }
    if ((u8Answer & 0x20) != 0) {
      for (U32 k = 0; k < pMsg->u32RxCount && i < nSize; ++k) {
        pMsg->pu8Receive[k] = next();
      }
    }
    if ((u8Answer & 0x80) != 0) {
      pMsg->pu8Receive[1] |= 0x80;
    }
    const E_STATUS e = U_ACCESSORY_eProcessProgramming(pv, pMsg);
    if (e != DOWNLOAD_RUNNING) {
      break;
    }
  }
  if (L_MBOX_Receive(M_ACC_COMM) != nullptr || H_MEMORY_FreeBlocks() != before) {
    abort();  // an ended download leaves nothing in flight or allocated
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  setUp();
  if (nSize > 0 && (pData[0] & 1) != 0) {
    download(pData, nSize);
  } else {
    envelope(pData, nSize);
  }
  return 0;
}
