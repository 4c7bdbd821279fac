// Fuzz target of the XMODEM-1K transfers: the input's first byte chooses a
// receive into a small buffer, a receive through a block function, a send
// of a plain buffer or a send through a block function; the rest is what the
// far end says, put into channel 2's receive queue as the transfer waits.
// The transfer's clock is driven by its waits: once the input is used up,
// each wait ends at its next look. Nothing may be written outside a buffer,
// a block handed on must be 128 or 1024 bytes, and every call must end.
// scripts/fuzz: 10000 runs
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "service/u_xmodem.h"

namespace {

const uint8_t* s_pInput = nullptr;
size_t s_nLeft = 0;
U32 s_u32Ticks = 0;

void check(bool b) {
  if (!b) std::abort();
}

U32 ticks() { return s_u32Ticks; }

// The far end: takes what the unit sent, says the next bytes of the input
// as room allows (a few at a time, so that waits come between them); with
// nothing left to say, time jumps past every wait.
void idle() {
  U8 u8 = 0;
  while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == lsSUCCESS) {
  }
  for (int i = 0; i < 7 && s_nLeft > 0; ++i) {
    const U16 u16 = *s_pInput;
    if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
    ++s_pInput;
    --s_nLeft;
  }
  s_u32Ticks += s_nLeft > 0 ? 3 : 200000;
}

constexpr U_XMODEM_CLOCK s_clock = {ticks, idle};

size_t s_nBlocks = 0;
size_t s_nFinalCalls = 0;
void takeBlock(U32 u32Count, U8* pBuffer, void*) {
  if (u32Count == 0) {
    check(pBuffer == nullptr);
    ++s_nFinalCalls;
    return;
  }
  check(u32Count == 128 || u32Count == 1024);
  check(s_nFinalCalls == 0);
  ++s_nBlocks;
}

U32 s_u32Pieces = 0;
U32 givePiece(U8* pBuffer, void*) {
  if (s_u32Pieces == 0) return 0;
  --s_u32Pieces;
  for (U32 i = 0; i < 1024; ++i) pBuffer[i] = static_cast<U8>(i);
  return 1024 - s_u32Pieces;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  U_XMODEM_vSetClock(&s_clock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  s_pInput = pData + 1;
  s_nLeft = nSize - 1;
  L_QUEUE_Purge(Q_RECEIVE_UART2);
  L_QUEUE_Purge(Q_TRANSMIT_UART2);
  s_nBlocks = s_nFinalCalls = 0;
  switch (pData[0] % 4) {
    case 0: {
      // A small buffer: exactly its size, so a write past it is seen.
      std::vector<BYTE> buffer(300);
      S32 s32Size = 300;
      U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr);
      check(s32Size >= 0 && s32Size <= 300 && s32Size % 128 == 0);
      break;
    }
    case 1: {
      std::vector<BYTE> buffer(1024);
      S32 s32Size = 1024;
      U_XMODEM_bReceive(2, buffer.data(), &s32Size, takeBlock, nullptr);
      check(s_nFinalCalls == 1);
      check(s32Size == 0 ? s_nBlocks == 0 : (s32Size == 128 || s32Size == 1024));
      break;
    }
    case 2: {
      std::vector<BYTE> buffer(1500, 0x5A);
      U_XMODEM_bTransmit(2, buffer.data(), 1500, nullptr, nullptr);
      break;
    }
    default: {
      std::vector<BYTE> buffer(1024);
      s_u32Pieces = pData[0] / 4 % 5;
      U_XMODEM_bTransmit(2, buffer.data(), 0, givePiece, nullptr);
      break;
    }
  }
  return 0;
}
