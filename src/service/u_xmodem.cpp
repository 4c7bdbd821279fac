// XMODEM-1K transfers on the serial channels' queues.
#include "service/u_xmodem.h"

#include <atomic>

#include "kernel/h_tick.h"
#include "core/u_crc16.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/lsvc.h"
#include "platform/h_uart.h"

namespace {

constexpr U8 SOH = 0x01;
constexpr U8 STX = 0x02;
constexpr U8 EOT = 0x04;
constexpr U8 ACK = 0x06;
constexpr U8 NAK = 0x15;
constexpr U8 CAN = 0x18;
constexpr U8 CRC_REQUEST = 'C';
constexpr U8 PAD = 0x1A;

constexpr U32 kBlock = 1024;
constexpr U32 kShortBlock = 128;
constexpr TICKS kByteWait = 999;          // a character, a put
constexpr TICKS kCancelPutWait = 1000;    // one CAN of a cancel, a NAK
constexpr TICKS kHeaderWait = 4999;       // between the receiver's blocks
constexpr TICKS kHandshakeWait = 119999;  // either side's handshake
constexpr TICKS kQuietLine = 999;         // a line this long without a character is quiet
constexpr TICKS kPurgeLimit = 59999;      // a line that never falls quiet is left after this
constexpr TICKS kAttemptPauseMs = 99;     // between the sender's attempts
constexpr int kEvents = 10;               // answers awaited per block or EOT
constexpr int kAttempts = 10;             // per block
constexpr int kMaxRefusals = 10;          // in a row, then the receiver cancels
constexpr U16 kCanEntry = 0x0018;         // a CAN as the whole receive entry

struct CHANNEL_QUEUES {
  QUEUE tx;  // one byte per entry
  QUEUE rx;  // 16 bits per entry, the character in the low byte
};
constexpr CHANNEL_QUEUES s_queues[3] = {{1, 2}, {3, 4}, {5, 6}};

// The transfer state, meaningful only while RES_XMODEM is held.
U8 s_u8Port = 0;                                        // the channel
U8* s_pu8Buffer = nullptr;                              // current buffer position
S32 s_s32BytesRemainingInBuffer = 0;                    // room (receive) or data (send) left
TRANSMIT_BLOCK_FUNCTION* s_pfnTransmitBlock = nullptr;  // the sender's source
RECEIVE_BLOCK_FUNCTION* s_pfnReceiveBlock = nullptr;    // the receiver's sink
void* s_pParam = nullptr;                               // handed to either
bool s_bCancelSent = false;                             // the receiver has cancelled

U32 s_u32SystemTicks() { return H_TICK_u32ReadFreeRunningTimerInSystemTicks(); }
void s_vSystemIdle() { H_UART_vYield(); }
constexpr U_XMODEM_CLOCK s_systemClock = {s_u32SystemTicks, s_vSystemIdle};
std::atomic<const U_XMODEM_CLOCK*> s_pClock{&s_systemClock};

U32 s_u32Now() { return s_pClock.load(std::memory_order_acquire)->pfnTicks(); }
void s_vIdle() { s_pClock.load(std::memory_order_acquire)->pfnIdle(); }
bool s_bPast(U32 u32Start, TICKS limit) { return H_TICK_u32ElapsedTime(u32Start, s_u32Now()) > limit; }

QUEUE s_txQueue() { return s_queues[s_u8Port].tx; }
QUEUE s_rxQueue() { return s_queues[s_u8Port].rx; }

// The next received character, waiting until more than `limit` ticks have
// passed without one.
XMODEM_STAT U_XMODEM_eReceiveCharacter(U8* pu8Char, TICKS limit) {
  U16 u16Entry = 0;
  if (L_QUEUE_Get(s_rxQueue(), &u16Entry) == lsSUCCESS) {
    *pu8Char = static_cast<U8>(u16Entry & 0xFF);
    return XMODEM_OK;
  }
  const U32 u32Start = s_u32Now();
  for (;;) {
    s_vIdle();
    if (L_QUEUE_Get(s_rxQueue(), &u16Entry) == lsSUCCESS) {
      *pu8Char = static_cast<U8>(u16Entry & 0xFF);
      return XMODEM_OK;
    }
    if (s_bPast(u32Start, limit)) return XMODEM_TIMEOUT;
  }
}

// Puts one byte into the transmit queue, waiting for room as long as above.
XMODEM_STAT U_XMODEM_eTransmitCharacter(U8 u8Char, TICKS limit) {
  if (L_QUEUE_Put(s_txQueue(), &u8Char) == lsSUCCESS) return XMODEM_OK;
  const U32 u32Start = s_u32Now();
  for (;;) {
    s_vIdle();
    if (L_QUEUE_Put(s_txQueue(), &u8Char) == lsSUCCESS) return XMODEM_OK;
    if (s_bPast(u32Start, limit)) return XMODEM_TIMEOUT;
  }
}

// Empties the receive queue; a CAN among what was queued cancels.
XMODEM_STAT U_XMODEM_eFlushRX() {
  XMODEM_STAT eResult = XMODEM_OK;
  U16 u16Entry = 0;
  while (L_QUEUE_Get(s_rxQueue(), &u16Entry) == lsSUCCESS) {
    if (u16Entry == kCanEntry) eResult = XMODEM_ABORT;
  }
  return eResult;
}

// Waits up to ten events (a character, or a wait of more than 999 ticks
// without one) for u8Wanted. A CAN cancels; a NAK is no more than an event.
XMODEM_STAT U_XMODEM_eFetchAndCompareCharacter(U8 u8Wanted) {
  for (int i = 0; i < kEvents; ++i) {
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kByteWait) != XMODEM_OK) continue;
    if (u8 == u8Wanted) return XMODEM_OK;
    if (u8 == CAN) return XMODEM_ABORT;
  }
  return XMODEM_TIMEOUT;
}

bool U_XMODEM_bTxHeader(U8 u8Block) {
  return U_XMODEM_eTransmitCharacter(STX, kByteWait) == XMODEM_OK &&
         U_XMODEM_eTransmitCharacter(u8Block, kByteWait) == XMODEM_OK &&
         U_XMODEM_eTransmitCharacter(static_cast<U8>(255 - u8Block), kByteWait) == XMODEM_OK;
}

// The data of one block, the fill up to 1024 bytes and the CRC.
XMODEM_STAT U_XMODEM_eTransmitBlock(const U8* pu8Data, U32 u32Length) {
  U16 u16Crc = 0;
  for (U32 i = 0; i < kBlock; ++i) {
    const U8 u8 = i < u32Length ? pu8Data[i] : PAD;
    u16Crc = U_CRC16_u16CrcByte(u8, u16Crc);
    if (U_XMODEM_eTransmitCharacter(u8, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
  }
  u16Crc = U_CRC16_u16CrcByte(0, U_CRC16_u16CrcByte(0, u16Crc));
  if (U_XMODEM_eTransmitCharacter(static_cast<U8>(u16Crc >> 8), kByteWait) != XMODEM_OK ||
      U_XMODEM_eTransmitCharacter(static_cast<U8>(u16Crc & 0xFF), kByteWait) != XMODEM_OK) {
    return XMODEM_TIMEOUT;
  }
  return XMODEM_OK;
}

// The sender's pause between attempts, on the millisecond clock.
void s_vPauseBetweenAttempts() {
  const U32 u32Start = s_u32Now();
  while (!s_bPast(u32Start, kAttemptPauseMs)) {
    if (s_pClock.load(std::memory_order_acquire) != &s_systemClock) s_vIdle();
  }
}

// Up to ten attempts at one block.
XMODEM_STAT s_eSendBlock(U8 u8Block, const U8* pu8Data, U32 u32Length) {
  for (int nAttempt = 1;; ++nAttempt) {
    if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
    if (U_XMODEM_bTxHeader(u8Block) && U_XMODEM_eTransmitBlock(pu8Data, u32Length) == XMODEM_OK) {
      const XMODEM_STAT eAnswer = U_XMODEM_eFetchAndCompareCharacter(ACK);
      if (eAnswer != XMODEM_TIMEOUT) return eAnswer;
    }
    if (nAttempt >= kAttempts) return XMODEM_TIMEOUT;
    s_vPauseBetweenAttempts();
  }
}

XMODEM_STAT U_XMODEM_eCompleteTx() {
  if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
  if (U_XMODEM_eTransmitCharacter(EOT, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
  U8 u8 = 0;
  if (U_XMODEM_eReceiveCharacter(&u8, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
  if (u8 == ACK) return XMODEM_OK;
  if (u8 != NAK) return XMODEM_ABORT;
  if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
  if (U_XMODEM_eTransmitCharacter(EOT, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
  return U_XMODEM_eFetchAndCompareCharacter(ACK);
}

XMODEM_STAT s_eTransmit() {
  // Handshake: only 'C' starts the transfer; every character restarts the
  // wait for it.
  for (;;) {
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kHandshakeWait) != XMODEM_OK) return XMODEM_TIMEOUT;
    if (u8 == CRC_REQUEST) break;
  }
  U8 u8Block = 1;
  for (;;) {
    U32 u32Length;
    if (s_pfnTransmitBlock != nullptr) {
      u32Length = s_pfnTransmitBlock(s_pu8Buffer, s_pParam);
      s_s32BytesRemainingInBuffer = static_cast<S32>(u32Length > kBlock ? kBlock : u32Length);
      if (u32Length == 0) break;
      if (u32Length > kBlock) u32Length = kBlock;
    } else {
      u32Length = s_s32BytesRemainingInBuffer <= 0 ? 0 : static_cast<U32>(s_s32BytesRemainingInBuffer);
      if (u32Length > kBlock) u32Length = kBlock;
    }
    const XMODEM_STAT eBlock = s_eSendBlock(u8Block, s_pu8Buffer, u32Length);
    if (eBlock != XMODEM_OK) return eBlock;
    ++u8Block;
    if (s_pfnTransmitBlock == nullptr) {
      s_s32BytesRemainingInBuffer -= static_cast<S32>(kBlock);
      if (s_s32BytesRemainingInBuffer <= 0) break;
      s_pu8Buffer += kBlock;
    }
  }
  return U_XMODEM_eCompleteTx();
}

// Cancels: eight CAN, each put retried (yielding) for up to 1000 ticks.
void s_vCancel() {
  for (int i = 0; i < 8; ++i) U_XMODEM_eTransmitCharacter(CAN, kCancelPutWait);
  s_bCancelSent = true;
}

// A CAN has come: a second one cancels, anything else is dropped.
XMODEM_STAT s_eSecondCan(TICKS limit) {
  U8 u8 = 0;
  const XMODEM_STAT e = U_XMODEM_eReceiveCharacter(&u8, limit);
  if (e != XMODEM_OK) return e;
  return u8 == CAN ? XMODEM_ABORT : XMODEM_RETRY;
}

// Waits for the next block's header (5 s a character). SOH, STX, EOT as
// such; a second CAN cancels, silence fails; everything else is skipped.
XMODEM_STAT U_XMODEM_eRxFirstChar() {
  for (;;) {
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kHeaderWait) != XMODEM_OK) return XMODEM_TIMEOUT;
    if (u8 == SOH) return XMODEM_SOH;
    if (u8 == STX) return XMODEM_STX;
    if (u8 == EOT) return XMODEM_EOT;
    if (u8 == CAN) {
      const XMODEM_STAT e = s_eSecondCan(kHeaderWait);
      if (e != XMODEM_RETRY) return e;
    }
  }
}

// Drops what arrives until the line has been quiet for a second; a line
// that never falls quiet is left as it is after a minute. After a refused
// block the rest of it may still be arriving: a byte of it that happened to
// be SOH, STX, EOT or CAN would be taken for a header.
void s_vAwaitQuietLine() {
  const U32 u32Start = s_u32Now();
  U8 u8 = 0;
  while (U_XMODEM_eReceiveCharacter(&u8, kQuietLine) == XMODEM_OK && !s_bPast(u32Start, kPurgeLimit)) {
  }
}

// After a receive that failed: the sender is told (unless it cancelled, or
// was told already), and whatever it still sends (a block sent again after
// its own time-out, its cancel) is dropped until the line falls quiet, so
// that none of it reaches the channel's next reader as commands.
void s_vEndFailedReceive(XMODEM_STAT eResult) {
  if (!s_bCancelSent && eResult != XMODEM_ABORT) s_vCancel();
  s_vAwaitQuietLine();
}

// One block after its header: XMODEM_OK accepted, XMODEM_RETRY a good repeat
// of the block just accepted (answered, dropped), XMODEM_TIMEOUT or
// XMODEM_CRC_ERROR refused, XMODEM_OVERFLOW no room.
XMODEM_STAT U_XMODEM_eReceiveBlock(U32 u32Size, U8 u8Expected, bool bAnyAccepted) {
  U8 u8Number = 0;
  U8 u8Complement = 0;
  if (U_XMODEM_eReceiveCharacter(&u8Number, kByteWait) != XMODEM_OK ||
      U_XMODEM_eReceiveCharacter(&u8Complement, kByteWait) != XMODEM_OK) {
    return XMODEM_TIMEOUT;
  }
  const bool bPaired = static_cast<U8>(u8Number + u8Complement) == 255;
  const bool bRepeat = bPaired && bAnyAccepted && u8Number == static_cast<U8>(u8Expected - 1);
  if (!bPaired || (u8Number != u8Expected && !bRepeat)) return XMODEM_CRC_ERROR;
  // A repeat is read whole and checked but stored nowhere.
  if (!bRepeat && s_s32BytesRemainingInBuffer < static_cast<S32>(u32Size)) return XMODEM_OVERFLOW;
  U16 u16Crc = 0;
  for (U32 i = 0; i < u32Size; ++i) {
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
    if (!bRepeat) s_pu8Buffer[i] = u8;
    u16Crc = U_CRC16_u16CrcByte(u8, u16Crc);
  }
  u16Crc = U_CRC16_u16CrcByte(0, U_CRC16_u16CrcByte(0, u16Crc));
  U8 u8High = 0;
  U8 u8Low = 0;
  if (U_XMODEM_eReceiveCharacter(&u8High, kByteWait) != XMODEM_OK ||
      U_XMODEM_eReceiveCharacter(&u8Low, kByteWait) != XMODEM_OK) {
    return XMODEM_TIMEOUT;
  }
  if (u16Crc != static_cast<U16>(u8High << 8 | u8Low)) return XMODEM_CRC_ERROR;
  return bRepeat ? XMODEM_RETRY : XMODEM_OK;
}

// The sender's EOT has come: NAK it and wait for the second. A CAN, or
// characters that are no EOT, mean the sender is not ending; ten quiet
// waits are taken as a lost second EOT.
XMODEM_STAT U_XMODEM_eAckEot() {
  U_XMODEM_eTransmitCharacter(NAK, kByteWait);
  bool bOtherCharacters = false;
  for (int i = 0; i < kEvents; ++i) {
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kByteWait) != XMODEM_OK) continue;
    if (u8 == EOT) {
      U_XMODEM_eTransmitCharacter(ACK, kByteWait);
      return XMODEM_OK;
    }
    if (u8 == CAN) {
      s_vCancel();
      return XMODEM_ABORT;
    }
    bOtherCharacters = true;
  }
  s_vCancel();
  return bOtherCharacters ? XMODEM_ABORT : XMODEM_OK;
}

XMODEM_STAT s_eReceive(S32* ps32Count) {
  U32 u32Size = kShortBlock;
  // Handshake: 'C' about once a second until a header comes, 120 s in all.
  U32 u32Elapsed = 0;
  U32 u32Stamp = s_u32Now();
  XMODEM_STAT eHeader = XMODEM_TIMEOUT;
  for (;;) {
    if (U_XMODEM_eTransmitCharacter(CRC_REQUEST, kByteWait) != XMODEM_OK) return XMODEM_TIMEOUT;
    U8 u8 = 0;
    if (U_XMODEM_eReceiveCharacter(&u8, kByteWait) == XMODEM_OK) {
      if (u8 == SOH) eHeader = XMODEM_SOH;
      if (u8 == STX) eHeader = XMODEM_STX;
      if (u8 == EOT) eHeader = XMODEM_EOT;
      if (u8 == CAN && s_eSecondCan(kByteWait) == XMODEM_ABORT) return XMODEM_ABORT;
    }
    const U32 u32Now = s_u32Now();
    u32Elapsed += H_TICK_u32ElapsedTime(u32Stamp, u32Now);
    u32Stamp = u32Now;
    if (u32Elapsed > kHandshakeWait) return XMODEM_TIMEOUT;
    if (eHeader != XMODEM_TIMEOUT) break;
  }

  U8 u8Expected = 1;
  int nRefusals = 0;
  bool bAnyAccepted = false;
  while (eHeader != XMODEM_EOT) {
    u32Size = eHeader == XMODEM_STX ? kBlock : kShortBlock;
    const XMODEM_STAT eBlock = U_XMODEM_eReceiveBlock(u32Size, u8Expected, bAnyAccepted);
    if (eBlock == XMODEM_OVERFLOW) {
      s_vCancel();
      return XMODEM_OVERFLOW;
    }
    if (eBlock == XMODEM_OK) {
      ++u8Expected;
      bAnyAccepted = true;
      if (s_pfnReceiveBlock != nullptr) {
        s_pfnReceiveBlock(u32Size, s_pu8Buffer, s_pParam);
        *ps32Count = static_cast<S32>(u32Size);
      } else {
        s_pu8Buffer += u32Size;
        s_s32BytesRemainingInBuffer -= static_cast<S32>(u32Size);
        *ps32Count += static_cast<S32>(u32Size);
      }
      U_XMODEM_eTransmitCharacter(ACK, kByteWait);
      nRefusals = 0;
    } else if (eBlock == XMODEM_RETRY) {
      U_XMODEM_eTransmitCharacter(ACK, kByteWait);
    } else {
      ++nRefusals;
      if (eBlock != XMODEM_TIMEOUT) s_vAwaitQuietLine();
      U_XMODEM_eTransmitCharacter(NAK, kCancelPutWait);
      if (nRefusals > kMaxRefusals) {
        s_vCancel();
        return XMODEM_ABORT;
      }
    }
    eHeader = U_XMODEM_eRxFirstChar();
    if (eHeader != XMODEM_SOH && eHeader != XMODEM_STX && eHeader != XMODEM_EOT) return eHeader;
  }
  return U_XMODEM_eAckEot();
}

}  // namespace

BOOLEAN U_XMODEM_bTransmit(U8 u8Port, BYTE* pcBuffer, S32 s32SizeOfBufferBytes,
                           TRANSMIT_BLOCK_FUNCTION* pfnBlock, void* pParam) {
  if (u8Port > 2) return FALSE;
  L_MUTEX_Guard guard(RES_XMODEM);
  s_u8Port = u8Port;
  s_pu8Buffer = pcBuffer;
  s_s32BytesRemainingInBuffer = s32SizeOfBufferBytes;
  s_pfnTransmitBlock = pfnBlock;
  s_pfnReceiveBlock = nullptr;
  s_pParam = pParam;
  return s_eTransmit() == XMODEM_OK ? TRUE : FALSE;
}

BOOLEAN U_XMODEM_bReceive(U8 u8Port, BYTE* pcBuffer, S32* ps32SizeOfBufferBytes,
                          RECEIVE_BLOCK_FUNCTION* pfnBlock, void* pParam) {
  if (u8Port > 2) return FALSE;
  S32 s32Count = 0;
  XMODEM_STAT eResult;
  {
    L_MUTEX_Guard guard(RES_XMODEM);
    s_u8Port = u8Port;
    s_pu8Buffer = pcBuffer;
    s_s32BytesRemainingInBuffer = *ps32SizeOfBufferBytes;
    s_pfnTransmitBlock = nullptr;
    s_pfnReceiveBlock = pfnBlock;
    s_pParam = pParam;
    s_bCancelSent = false;
    eResult = s_eReceive(&s32Count);
    if (eResult != XMODEM_OK) s_vEndFailedReceive(eResult);
  }
  *ps32SizeOfBufferBytes = s32Count;
  if (pfnBlock != nullptr) pfnBlock(0, nullptr, pParam);
  return eResult == XMODEM_OK ? TRUE : FALSE;
}

void U_XMODEM_vAbortReceive(void) { s_vCancel(); }

void U_XMODEM_vSetClock(const U_XMODEM_CLOCK* pClock) {
  s_pClock.store(pClock != nullptr ? pClock : &s_systemClock, std::memory_order_release);
}
