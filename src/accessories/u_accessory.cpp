// Accessory-bus register requests, the bus's LRC and the code download.
#include "accessories/u_accessory.h"

#include <cstring>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"

namespace {

constexpr int HEADER_BYTES = 7;        // request header up to the byte count
constexpr int READ_REQUEST_BYTES = 6;  // a read request has no byte count
constexpr int MIN_BUFFER = 3;
constexpr U32 RETRIES = 2;             // resends per request
constexpr U32 BLOCK0_IMAGE = 60;       // image bytes in block 0
constexpr U32 DATA_BLOCK = 64;         // image bytes in a data block
constexpr U16 SEQUENCE_REGISTER = 16;  // first register of every block
constexpr U16 MODE_REGISTER = 5;       // the program-mode switch
constexpr U16 PROGRAM_MODE = 0x0002;
constexpr U16 LAST_BLOCK_FLAG = 0x8000;
constexpr U32 FETCH_PAUSE_MS = 8;
constexpr U32 RESEND_PAUSE_MS = 250;
constexpr U32 PROGRAM_MODE_PAUSE_MS = 2000;

// The control block of one download.
struct ACCESSORY_CODE_UPDATE {
  MBOX mboxAccComm;                 // the communication task's mailbox
  MBOX mboxHost;                    // the mailbox answers come back to
  U8* pu8CodeStart;                 // the image (the caller's)
  U8* pu8Current;                   // first image byte of the block last sent
  U32 u32FirstWord;                 // the word block 0 carries, halves as sent
  U16 u16Sequence;                  // number of the block last sent
  I_STATUS eInternalStatus;         // download state
  U32 u32ImageSize;                 // image bytes
  U32 u32BytesLeft;                 // image bytes from pu8Current to the end
  U8 u8AccessoryAddress;            // the accessory's bus address
  U32 u32RetryCount;                // resends left for the request in flight
  U32 u32LastTransmitSize;          // image bytes in the block last sent
  U32 u32ResponseCode1;             // the caller's tag, sent as private1
  DESTINATION_ENDIAN_MODE eEndian;  // byte order of the accessory's words
};

void kernelSleep(U32 u32Milliseconds) { L_CLOCK_Sleep(u32Milliseconds); }

void (*s_pfSleep)(U32) = kernelSleep;

void putU16(U8* p, U16 u16) {
  p[0] = static_cast<U8>(u16 >> 8);
  p[1] = static_cast<U8>(u16);
}

U16 getU16(const U8* p) { return static_cast<U16>(p[0] << 8 | p[1]); }

// Bytes of a request buffer for n registers.
U32 bufferSize(int nRegisters) {
  const int n = HEADER_BYTES + 2 * nRegisters;
  return static_cast<U32>(n < MIN_BUFFER ? MIN_BUFFER : n);
}

bool validRegisterCount(int n) { return n >= 0 && n <= U_ACCESSORY_MAX_WRITE_REGISTERS; }

MSG_SEND_2_ACCESSORY* newMessage() {
  auto* pMsg = static_cast<MSG_SEND_2_ACCESSORY*>(H_MEMORY_pvMalloc(sizeof(MSG_SEND_2_ACCESSORY)));
  std::memset(pMsg, 0, sizeof *pMsg);
  return pMsg;
}

// A preset request of nRegisters registers from u16Start for the download.
U8* newPreset(const ACCESSORY_CODE_UPDATE* psControl, int nRegisters, U16 u16Start) {
  U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(nRegisters, psControl->u8AccessoryAddress);
  putU16(pu8 + 2, u16Start);
  return pu8;
}

void sendPreset(const ACCESSORY_CODE_UPDATE* psControl, U8* pu8Buffer) {
  U_ACCESSORY_vSendTransmitMessage(pu8Buffer, psControl->u32ResponseCode1, 0, psControl->mboxAccComm,
                                   psControl->mboxHost);
}

}  // namespace

// The download's requests; each builds its block afresh from the control
// block, so calling one again resends the same block.

static void U_ACCESSORY_vSendShiftToProgramMode(ACCESSORY_CODE_UPDATE* psControl) {
  U8* pu8 = newPreset(psControl, 1, MODE_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, PROGRAM_MODE);
  sendPreset(psControl, pu8);
}

static void U_ACCESSORY_vSendBlock0(ACCESSORY_CODE_UPDATE* psControl) {
  psControl->u16Sequence = 0;
  psControl->pu8Current = psControl->pu8CodeStart;
  psControl->u32BytesLeft = psControl->u32ImageSize;
  psControl->u32LastTransmitSize = BLOCK0_IMAGE;
  U8* pu8 = newPreset(psControl, 33, SEQUENCE_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, 0);
  U_ACCESSORY_vInsertRegister32(pu8, 1, psControl->u32FirstWord);
  U_ACCESSORY_vStuffBuffer(pu8, psControl->pu8Current, 3, BLOCK0_IMAGE / 2, psControl->eEndian);
  sendPreset(psControl, pu8);
}

static void U_ACCESSORY_vSendCurrentBlock(ACCESSORY_CODE_UPDATE* psControl) {
  U8* pu8 = newPreset(psControl, 33, SEQUENCE_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, psControl->u16Sequence);
  U_ACCESSORY_vStuffBuffer(pu8, psControl->pu8Current, 1, static_cast<int>(DATA_BLOCK / 2),
                           psControl->eEndian);
  sendPreset(psControl, pu8);
}

static void U_ACCESSORY_vSendLastBlock(ACCESSORY_CODE_UPDATE* psControl) {
  psControl->eInternalStatus = SENDING_LAST_RECORD;
  const int nWords = static_cast<int>(psControl->u32LastTransmitSize / 2);
  U8* pu8 = newPreset(psControl, nWords + 1, SEQUENCE_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, static_cast<U16>(psControl->u16Sequence | LAST_BLOCK_FLAG));
  U_ACCESSORY_vStuffBuffer(pu8, psControl->pu8Current, 1, nWords, psControl->eEndian);
  sendPreset(psControl, pu8);
}

static void U_ACCESSORY_vSendNextBlock(ACCESSORY_CODE_UPDATE* psControl) {
  psControl->u16Sequence++;
  psControl->pu8Current += psControl->u32LastTransmitSize;
  psControl->u32BytesLeft -= psControl->u32LastTransmitSize;
  if (psControl->u32BytesLeft > DATA_BLOCK) {
    psControl->u32LastTransmitSize = DATA_BLOCK;
    U_ACCESSORY_vSendCurrentBlock(psControl);
  } else {
    psControl->u32LastTransmitSize = psControl->u32BytesLeft;
    U_ACCESSORY_vSendLastBlock(psControl);
  }
}

// One more resend is allowed while the count read was not yet 0.
static bool retryLeft(ACCESSORY_CODE_UPDATE* psControl) { return psControl->u32RetryCount-- != 0; }

// A bad answer before the last block: the pause comes before the retry test,
// so a failing download also waits before it reports.
static E_STATUS pauseAndResend(ACCESSORY_CODE_UPDATE* psControl, void (*pfResend)(ACCESSORY_CODE_UPDATE*)) {
  s_pfSleep(RESEND_PAUSE_MS);
  if (!retryLeft(psControl)) {
    return DOWNLOAD_FAIL;
  }
  pfResend(psControl);
  return DOWNLOAD_RUNNING;
}

void U_ACCESSORY_vInsertRegister(U8* pu8Buffer, int nRegisterIndex, U16 u16Value) {
  putU16(pu8Buffer + HEADER_BYTES + 2 * nRegisterIndex, u16Value);
}

void U_ACCESSORY_vInsertRegister32(U8* pu8Buffer, int nRegisterIndex, U32 u32Value) {
  U_ACCESSORY_vInsertRegister(pu8Buffer, nRegisterIndex, static_cast<U16>(u32Value >> 16));
  U_ACCESSORY_vInsertRegister(pu8Buffer, nRegisterIndex + 1, static_cast<U16>(u32Value));
}

void U_ACCESSORY_vInsertRegisterFloat(U8* pu8Buffer, int nRegisterIndex, volatile float* pfValue) {
  const float fValue = *pfValue;
  U32 u32Bits = 0;
  std::memcpy(&u32Bits, &fValue, sizeof u32Bits);
  U_ACCESSORY_vInsertRegister32(pu8Buffer, nRegisterIndex, u32Bits);
}

U16 U_ACCESSORY_vExtractRegister(U8* pu8Buffer, int nRegisterIndex) {
  return getU16(pu8Buffer + 3 + 2 * nRegisterIndex);
}

U32 U_ACCESSORY_vExtractRegister32(U8* pu8Buffer, int nRegisterIndex) {
  return static_cast<U32>(U_ACCESSORY_vExtractRegister(pu8Buffer, nRegisterIndex)) << 16 |
         U_ACCESSORY_vExtractRegister(pu8Buffer, nRegisterIndex + 1);
}

float U_ACCESSORY_vExtractRegisterFloat(U8* pu8Buffer, int nRegisterIndex) {
  const U32 u32Bits = U_ACCESSORY_vExtractRegister32(pu8Buffer, nRegisterIndex);
  float fValue = 0;
  std::memcpy(&fValue, &u32Bits, sizeof fValue);
  return fValue;
}

void U_ACCESSORY_vStuffBuffer(U8* pu8Dest, const U8* pu8Source, int nStart, int nCount,
                              DESTINATION_ENDIAN_MODE eEndian) {
  U8* pu8 = pu8Dest + HEADER_BYTES + 2 * nStart;
  for (int i = 0; i < nCount; ++i) {
    const U8* pWord = pu8Source + 2 * i;
    if (eEndian == DESTINATION_BIG_ENDIAN) {
      pu8[2 * i] = pWord[0];
      pu8[2 * i + 1] = pWord[1];
    } else {
      pu8[2 * i] = pWord[1];
      pu8[2 * i + 1] = pWord[0];
    }
  }
}

U8* U_ACCESSORY_pu8GetTxMessageBuffer(int nWriteRegisterCount, MBOX mboxDestination) {
  // The byte count is one byte: more than 127 registers would not fit it,
  // and a negative count would write past the smallest buffer.
  if (!validRegisterCount(nWriteRegisterCount)) {
    return nullptr;
  }
  const U32 u32Size = bufferSize(nWriteRegisterCount);
  U8* pu8 = static_cast<U8*>(H_MEMORY_pvMalloc(u32Size));
  std::memset(pu8, 0, u32Size);
  pu8[0] = static_cast<U8>(mboxDestination);
  pu8[1] = U_ACCESSORY_PRESET_MULTIPLE_REGISTERS;
  putU16(pu8 + 4, static_cast<U16>(nWriteRegisterCount));
  pu8[6] = static_cast<U8>(2 * nWriteRegisterCount);
  return pu8;
}

void U_ACCESSORY_vSendTransmitMessage(U8* pu8Buffer, U32 u32Response1, U32 u32Response2, MBOX mboxDestination,
                                      MBOX mboxReply) {
  // The buffer of a refused request: there is nothing to send.
  if (pu8Buffer == nullptr) {
    return;
  }
  MSG_SEND_2_ACCESSORY* pMsg = newMessage();
  pMsg->pu8Transmit = pu8Buffer;
  pMsg->pu8Receive = pu8Buffer;
  pMsg->u32TxCount = static_cast<U32>(pu8Buffer[6]) + HEADER_BYTES;
  pMsg->u32RxCount = pMsg->u32TxCount;
  pMsg->private1 = u32Response1;
  pMsg->private2 = u32Response2;
  U_ACCESSORY_vSend2Accessory(pMsg, mboxDestination, mboxReply);
}

void U_ACCESSORY_vSendReceiveMessage(U32 u32Response1, U32 u32Response2, MBOX mboxDestination, MBOX mboxReply,
                                     U16 u16StartRegister, int nReadRegisterCount, U8 u8Destination) {
  // A negative count would write the 6-byte request into a 3-byte buffer.
  if (!validRegisterCount(nReadRegisterCount)) {
    return;
  }
  const U32 u32Size = bufferSize(nReadRegisterCount);
  U8* pu8 = static_cast<U8*>(H_MEMORY_pvMalloc(u32Size));
  std::memset(pu8, 0, u32Size);
  pu8[0] = u8Destination;
  pu8[1] = U_ACCESSORY_READ_HOLDING_REGISTERS;
  putU16(pu8 + 2, u16StartRegister);
  putU16(pu8 + 4, static_cast<U16>(nReadRegisterCount));

  MSG_SEND_2_ACCESSORY* pMsg = newMessage();
  pMsg->pu8Transmit = pu8;
  pMsg->pu8Receive = pu8;
  pMsg->u32TxCount = READ_REQUEST_BYTES;
  pMsg->u32RxCount = u32Size;
  pMsg->private1 = u32Response1;
  pMsg->private2 = u32Response2;
  U_ACCESSORY_vSend2Accessory(pMsg, mboxDestination, mboxReply);
}

void U_ACCESSORY_vSend2Accessory(MSG_SEND_2_ACCESSORY* pMsg, MBOX mboxDestination, MBOX mboxReply) {
  pMsg->replyMailbox = mboxReply;
  pMsg->error = ERROR_NO_ERROR;
  pMsg->header.Cmd = CMD_ID_SEND_2_ACCESSORY;
  L_MBOX_Send(mboxDestination, &pMsg->header.msghdr, NORMAL_PRIORITY, 0);
}

MBOX U_ACCESSORY_mboxFetchAccessoryTaskMailbox() {
  U32 u32Mailbox = 0;
  while (!H_DATABASE_bFetchU32(DBID_TACC, &u32Mailbox, nullptr, nullptr)) {
    s_pfSleep(FETCH_PAUSE_MS);
  }
  return static_cast<MBOX>(u32Mailbox);
}

U32 U_ACCESSORY_u32CalculateLRC(U8* pu8Data, U32 u32Length) {
  U32 u32Sum = 0;
  for (U32 i = 0; i < u32Length; ++i) {
    u32Sum += pu8Data[i];
  }
  return 0u - u32Sum;
}

BOOLEAN U_ACCESSORY_bTransmitGood(MSG_SEND_2_ACCESSORY* pMsg) {
  return pMsg->error == ERROR_NO_ERROR && (pMsg->pu8Receive[1] & 0x80) == 0 ? TRUE : FALSE;
}

void* U_ACCESSORY_pvStartCodeDownload(U8 u8AccessoryAddress, U8* pu8Program, U32 u32CodeSize, MBOX mboxHost,
                                      U32 u32FirstWord, U32 u32ResponseCode1,
                                      DESTINATION_ENDIAN_MODE eEndian) {
  // Blocks carry whole words, block 0 always 60 image bytes, and the last
  // block's sequence number must stay below bit 15: any other image would
  // be read past its end or number its blocks wrongly.
  if (pu8Program == nullptr || u32CodeSize % 2 != 0 || u32CodeSize < U_ACCESSORY_MIN_IMAGE ||
      u32CodeSize > U_ACCESSORY_MAX_IMAGE) {
    return nullptr;
  }
  auto* psControl = static_cast<ACCESSORY_CODE_UPDATE*>(H_MEMORY_pvMalloc(sizeof(ACCESSORY_CODE_UPDATE)));
  std::memset(psControl, 0, sizeof *psControl);
  psControl->mboxAccComm = U_ACCESSORY_mboxFetchAccessoryTaskMailbox();
  psControl->u8AccessoryAddress = u8AccessoryAddress;
  psControl->mboxHost = mboxHost;
  psControl->pu8CodeStart = pu8Program;
  psControl->pu8Current = pu8Program;
  psControl->eInternalStatus = SENDING_SWITCH_TO_PROGRAM_MODE;
  psControl->u32ImageSize = u32CodeSize;
  psControl->u32BytesLeft = u32CodeSize;
  psControl->u32ResponseCode1 = u32ResponseCode1;
  psControl->u32RetryCount = RETRIES;
  psControl->eEndian = eEndian;
  psControl->u32FirstWord =
      eEndian == DESTINATION_BIG_ENDIAN ? u32FirstWord : (u32FirstWord << 16) | (u32FirstWord >> 16);
  U_ACCESSORY_vSendShiftToProgramMode(psControl);
  return psControl;
}

E_STATUS U_ACCESSORY_eProcessProgramming(void* psControlIn, MSG_SEND_2_ACCESSORY* pMsg) {
  auto* psControl = static_cast<ACCESSORY_CODE_UPDATE*>(psControlIn);
  const bool bGood = U_ACCESSORY_bTransmitGood(pMsg) != FALSE;

  E_STATUS eResult = DOWNLOAD_RUNNING;
  switch (psControl->eInternalStatus) {
    case SENDING_SWITCH_TO_PROGRAM_MODE:
      if (bGood) {
        s_pfSleep(PROGRAM_MODE_PAUSE_MS);
        psControl->eInternalStatus = SENDING_RECORD_0;
        psControl->u32RetryCount = RETRIES;
        U_ACCESSORY_vSendBlock0(psControl);
      } else {
        eResult = pauseAndResend(psControl, U_ACCESSORY_vSendShiftToProgramMode);
      }
      break;
    case SENDING_RECORD_0:
      if (bGood) {
        psControl->eInternalStatus = SENDING_DATA;
        psControl->u32RetryCount = RETRIES;
        U_ACCESSORY_vSendNextBlock(psControl);
      } else {
        eResult = pauseAndResend(psControl, U_ACCESSORY_vSendBlock0);
      }
      break;
    case SENDING_DATA:
      if (bGood) {
        psControl->u32RetryCount = RETRIES;
        U_ACCESSORY_vSendNextBlock(psControl);
      } else {
        eResult = pauseAndResend(psControl, U_ACCESSORY_vSendCurrentBlock);
      }
      break;
    case SENDING_LAST_RECORD:
      // Here the pause comes only before a resend: a last block refused for
      // the third time fails at once.
      if (bGood) {
        eResult = DOWNLOAD_SUCCESS;
      } else if (retryLeft(psControl)) {
        s_pfSleep(RESEND_PAUSE_MS);
        U_ACCESSORY_vSendLastBlock(psControl);
      } else {
        eResult = DOWNLOAD_FAIL;
      }
      break;
    default:
      eResult = DOWNLOAD_FAIL;
      break;
  }

  H_MEMORY_vFree(pMsg->pu8Receive);
  H_MEMORY_vFree(pMsg);
  if (eResult != DOWNLOAD_RUNNING) {
    H_MEMORY_vFree(psControl);
  }
  return eResult;
}

void U_ACCESSORY_vSetSleepHook(void (*pfSleep)(U32 u32Milliseconds)) {
  s_pfSleep = pfSleep != nullptr ? pfSleep : kernelSleep;
}
