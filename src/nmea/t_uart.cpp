// The serial task: channel set-up, receive and transmit, baud changes and
// the hand-over of free channels by the first character of a line.
#include "nmea/t_uart.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/h_uart.h"
#include "platform/u_reset.h"

namespace {

constexpr TICKS kStartPeriodMs = 800;  // input dropped after the task starts
constexpr U32 kFallbackBaud = 4800;    // a release with bForce4800

// A pending claim on a channel: wins the free channel when a line starts
// with its character. Claims stay registered after winning; they are freed
// only at shutdown.
struct CONDITIONAL_CHANNEL_LOCK {
  BYTE cTriggerCharacter;           // the character that must start a line
  SEMA semaNotify;                  // signalled when the claim wins
  TASK taskOwner;                   // the claiming task, which becomes the owner
  CONDITIONAL_CHANNEL_LOCK* pNext;  // next claim (older)
};

struct CHANNEL_CONTROL {
  std::atomic<TASK> taskOwner{0};                        // owner; 0 = free (read by other tasks)
  U32 u32CharacterTime = 0;                              // microseconds of one character at the rate
  U32 u32CurrentBaudrate = 0;                            // rate set on the device
  CONDITIONAL_CHANNEL_LOCK* pConditionalList = nullptr;  // pending claims, newest first
  BOOLEAN bFindInitialCR = TRUE;                         // drop input up to the next CR or LF
  BOOLEAN bLastCharCR = FALSE;                           // the next byte starts a line
  S32 s32Held = -1;                                      // a byte for the owner's full queue, or -1
  const BOOLEAN bHalfDuplex;                             // transmitter and receiver switched in turn
  const U32 u32InitialBaudRate;                          // rate at start and on a plain release
  const QUEUE queueTransmit;                             // bytes to send, one byte each
  const QUEUE queueReceive;                              // bytes received, 16-bit entries
  const SEMA semaTransmit;                               // signalled on every put into queueTransmit
  const SEMA semaReceive;                                // signalled on every put into queueReceive
  const SEMA semaReceiveReady;                           // the driver holds received bytes

  CHANNEL_CONTROL(BOOLEAN bHalf, U32 u32Initial, QUEUE qTx, QUEUE qRx, SEMA sTx, SEMA sRx, SEMA sReady)
      : u32CurrentBaudrate(u32Initial),
        bHalfDuplex(bHalf),
        u32InitialBaudRate(u32Initial),
        queueTransmit(qTx),
        queueReceive(qRx),
        semaTransmit(sTx),
        semaReceive(sRx),
        semaReceiveReady(sReady) {}
};

std::array<CHANNEL_CONTROL, T_UART_CHANNELS> s_sControl = {{
    {FALSE, 4800, Q_TRANSMIT_UART0, Q_RECEIVE_UART0, SEMA_QUEUE_TX0, SEMA_QUEUE_RX0, SEMA_RECEIVE_RDY_UART0},
    {FALSE, 38400, Q_TRANSMIT_UART1, Q_RECEIVE_UART1, SEMA_QUEUE_TX1, SEMA_QUEUE_RX1, SEMA_RECEIVE_RDY_UART1},
    {FALSE, 38400, Q_TRANSMIT_UART2, Q_RECEIVE_UART2, SEMA_QUEUE_TX2, SEMA_QUEUE_RX2, SEMA_RECEIVE_RDY_UART2},
}};

std::atomic<BOOLEAN> s_bInitPeriod{TRUE};  // input is dropped
CLKBLK* s_pInitTimer = nullptr;            // the start period's one-shot timer
BOOLEAN s_bShutdown = FALSE;               // devices closed: queues are emptied

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

bool s_bLineEnd(BYTE b) { return b == 13 || b == 10; }

// An owner's byte into its receive queue. A full queue keeps it back (and
// the bytes behind it stay in the driver, whose reader then waits, and so
// does the far end): the queue's "not full" signal wakes this task again.
// A pseudo-terminal delivers far faster than a serial line, and a transfer
// must lose nothing.
bool s_bPutReceived(CHANNEL_CONTROL& ch, BYTE b) {
  const U16 u16Entry = b;  // high byte 0: no receive status
  if (L_QUEUE_Put(ch.queueReceive, &u16Entry) == lsSUCCESS) return true;
  ch.s32Held = b;
  return false;
}

// The fine-timer callbacks, one per channel.
void s_vTurnAround0() { T_UART_vHandleLineTurnAround(0); }
void s_vTurnAround1() { T_UART_vHandleLineTurnAround(1); }
void s_vTurnAround2() { T_UART_vHandleLineTurnAround(2); }
TURNAROUND_FN* const s_apfnTurnAround[T_UART_CHANNELS] = {s_vTurnAround0, s_vTurnAround1, s_vTurnAround2};

void s_vArmTurnAround(U8 u8Port) {
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  const S32 s32Queued = L_QUEUE_Inquire(ch.queueTransmit);
  const U32 u32Bytes = (s32Queued > 0 ? static_cast<U32>(s32Queued) : 0) + DD_UART_u32FetchTxCount(u8Port);
  H_TICK_vSetFineTimer(u8Port, ch.u32CharacterTime * u32Bytes / 200 + 1, s_apfnTurnAround[u8Port]);
}

// Opens the channel at its rate with the receive queue and transmit queue
// emptied, and drops input up to the next line end.
void s_vSetUpChannel(U8 u8Port, U32 u32Baud) {
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  ch.u32CharacterTime = H_UART_u32Setup(u8Port, u32Baud, ch.bHalfDuplex);
  if (!ch.bHalfDuplex) H_UART_vSetMode(u8Port, UART_FULL_DUPLEX);
  L_QUEUE_Purge(ch.queueReceive);
  L_QUEUE_Purge(ch.queueTransmit);
  ch.s32Held = -1;
  ch.bFindInitialCR = TRUE;
}

void s_vReceiveErrorRecovery(U8 u8Port) {
  if (DD_UART_u8GetRxStatus(u8Port) == 0) return;
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  s_vSetUpChannel(u8Port, ch.u32CurrentBaudrate);
  ch.bLastCharCR = FALSE;
}

void s_vChangeBaudRate(MSG_CHANGE_BAUD_RATE* pMsg) {
  pMsg->flag = FALSE;
  if (pMsg->uart >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[pMsg->uart];
  const TASK owner = ch.taskOwner.load();
  if (owner != 0 && owner != pMsg->header.msghdr.task) return;
  pMsg->flag = TRUE;
  if (pMsg->baud_rate != ch.u32CurrentBaudrate) {
    ch.u32CurrentBaudrate = pMsg->baud_rate;
    ch.u32CharacterTime = H_UART_u32SetBaudRate(pMsg->uart, pMsg->baud_rate);
  }
}

void s_vDisconnect(const MSG_DISCONNECT* pMsg) {
  if (pMsg->channel >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[pMsg->channel];
  if (ch.taskOwner.load() != pMsg->header.msghdr.task) return;
  ch.u32CurrentBaudrate = pMsg->flag ? kFallbackBaud : ch.u32InitialBaudRate;
  ch.u32CharacterTime = H_UART_u32SetBaudRate(pMsg->channel, ch.u32CurrentBaudrate);
  ch.taskOwner.store(0);
  // The rest of the line in progress belongs to nobody: the next line start
  // is offered to the claims.
  ch.bFindInitialCR = TRUE;
  ch.bLastCharCR = FALSE;
}

void s_vCapture(MSG_CAPTURE_CHANNEL* pMsg) {
  pMsg->flag = FALSE;
  if (pMsg->uart >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[pMsg->uart];
  const TASK sender = pMsg->header.msghdr.task;
  const TASK owner = ch.taskOwner.load();
  if (pMsg->semaphore == -1) {
    ch.taskOwner.store(sender);
    ch.bFindInitialCR = FALSE;
    pMsg->flag = TRUE;
  } else if (pMsg->semaphore == 0) {
    if (owner == 0 || (owner == sender && ch.pConditionalList == nullptr)) {
      ch.taskOwner.store(sender);
      ch.bFindInitialCR = FALSE;
      pMsg->flag = TRUE;
    }
  } else if (owner == 0 || ch.pConditionalList != nullptr) {
    auto* pClaim =
        static_cast<CONDITIONAL_CHANNEL_LOCK*>(H_MEMORY_pvMalloc(sizeof(CONDITIONAL_CHANNEL_LOCK)));
    *pClaim =
        CONDITIONAL_CHANNEL_LOCK{pMsg->byteMatchCharacter, pMsg->semaphore, sender, ch.pConditionalList};
    ch.pConditionalList = pClaim;
    pMsg->flag = TRUE;
  }
}

void s_vShutdown() {
  for (U8 u8Port = 0; u8Port < T_UART_CHANNELS; ++u8Port) {
    CHANNEL_CONTROL& ch = s_sControl[u8Port];
    H_TICK_vSetFineTimer(u8Port, 0, nullptr);
    H_UART_vShutdown(u8Port);
    ch.taskOwner.store(0);
    while (ch.pConditionalList != nullptr) {
      CONDITIONAL_CHANNEL_LOCK* pNext = ch.pConditionalList->pNext;
      H_MEMORY_vFree(ch.pConditionalList);
      ch.pConditionalList = pNext;
    }
  }
  s_bShutdown = TRUE;
}

void s_vHandleMailbox() {
  MSGHEADER* pHeader;
  while ((pHeader = L_MBOX_Receive(M_COM1A)) != nullptr) {
    auto* pMsg = reinterpret_cast<GENERIC_MESSAGE*>(pHeader);
    switch (pMsg->Cmd) {
      case CMD_ID_CHANGE_BAUD_RATE:
        s_vChangeBaudRate(reinterpret_cast<MSG_CHANGE_BAUD_RATE*>(pMsg));
        break;
      case CMD_ID_DISCONNECT:
        s_vDisconnect(reinterpret_cast<MSG_DISCONNECT*>(pMsg));
        break;
      case CMD_ID_CAPTURE_CHANNEL:
        s_vCapture(reinterpret_cast<MSG_CAPTURE_CHANNEL*>(pMsg));
        break;
      case CMD_ID_SHUTDOWN:
        s_vShutdown();
        break;
      default:
        break;
    }
    H_MEMORY_vDumpMail(pHeader);
  }
}

void s_vEndStartPeriod() {
  s_bInitPeriod.store(FALSE);
  if (s_pInitTimer != nullptr) {
    L_TIMER_Stop(s_pInitTimer);
    L_TIMER_Release(s_pInitTimer);
    s_pInitTimer = nullptr;
  }
}

}  // namespace

void T_UART_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(DBID_TURT, M_COM1A, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the UART Task Mailbox");
  }
  for (U8 u8Port = 0; u8Port < T_UART_CHANNELS; ++u8Port) {
    CHANNEL_CONTROL& ch = s_sControl[u8Port];
    L_QUEUE_DefineSema(ch.queueTransmit, ch.semaTransmit, QNE);
    L_QUEUE_DefineSema(ch.queueReceive, ch.semaReceive, QNE);
    L_QUEUE_DefineSema(ch.queueReceive, ch.semaReceiveReady, QNF);
    s_vSetUpChannel(u8Port, ch.u32InitialBaudRate);
  }
  if (s_pInitTimer == nullptr) {
    L_SEMA_SetPending(SEMA_TIMER_UART_INIT);
    s_pInitTimer = L_TIMER_Start(nullptr, kStartPeriodMs, 0, SEMA_TIMER_UART_INIT);
    if (s_pInitTimer == nullptr) s_vFatal(__LINE__, "No TImers");
  }

  static const SEMA s_aWaitList[] = {
      SEMA_RECEIVE_RDY_UART0,   SEMA_RECEIVE_RDY_UART1,  SEMA_TRANSMIT_RDY_UART0,
      SEMA_TRANSMIT_RDY_UART1,  SEMA_QUEUE_TX0,          SEMA_QUEUE_TX1,
      SEMA_HDTX0_COMPLETE,      SEMA_HDTX1_COMPLETE,     SEMA_FINE_TIMER0,
      SEMA_FINE_TIMER1,         SEMA_MBOX_COM1A,         SEMA_RECEIVE_ERROR,
      SEMA_RECEIVE_RDY_UART2,   SEMA_TRANSMIT_RDY_UART2, SEMA_QUEUE_TX2,
      SEMA_HDTX2_COMPLETE,      SEMA_FINE_TIMER2,        SEMA_UART1_RECEIVE_ERROR,
      SEMA_UART2_RECEIVE_ERROR, SEMA_TIMER_UART_INIT,    0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    switch (fired) {
      case SEMA_RECEIVE_RDY_UART0:
      case SEMA_RECEIVE_RDY_UART1:
      case SEMA_RECEIVE_RDY_UART2:
        T_UART_vHandleReceive(static_cast<U8>((fired - SEMA_RECEIVE_RDY_UART0) / 2));
        break;
      case SEMA_TRANSMIT_RDY_UART0:
      case SEMA_TRANSMIT_RDY_UART1:
      case SEMA_TRANSMIT_RDY_UART2:
        T_UART_vHandleTransmit(static_cast<U8>((fired - SEMA_TRANSMIT_RDY_UART0) / 2));
        break;
      case SEMA_QUEUE_TX0:
      case SEMA_QUEUE_TX1:
      case SEMA_QUEUE_TX2:
        T_UART_vHandleTransmit(static_cast<U8>((fired - SEMA_QUEUE_TX0) / 2));
        break;
      case SEMA_FINE_TIMER0:
      case SEMA_FINE_TIMER1:
      case SEMA_FINE_TIMER2:
        T_UART_vHandleLineTurnAround(static_cast<U8>(fired - SEMA_FINE_TIMER0));
        break;
      case SEMA_HDTX0_COMPLETE:
      case SEMA_HDTX1_COMPLETE:
      case SEMA_HDTX2_COMPLETE:
        s_vArmTurnAround(static_cast<U8>(fired - SEMA_HDTX0_COMPLETE));
        break;
      case SEMA_RECEIVE_ERROR:
        s_vReceiveErrorRecovery(0);
        break;
      case SEMA_UART1_RECEIVE_ERROR:
        s_vReceiveErrorRecovery(1);
        break;
      case SEMA_UART2_RECEIVE_ERROR:
        s_vReceiveErrorRecovery(2);
        break;
      case SEMA_MBOX_COM1A:
        s_vHandleMailbox();
        break;
      case SEMA_TIMER_UART_INIT:
        s_vEndStartPeriod();
        break;
      default:
        break;
    }
  }
}

void T_UART_vHandleReceive(U8 u8Port) {
  if (u8Port >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  if (ch.s32Held >= 0) {
    const S32 s32Held = ch.s32Held;
    ch.s32Held = -1;
    if (ch.taskOwner.load() != 0 && !s_bPutReceived(ch, static_cast<BYTE>(s32Held))) return;
  }
  while (DD_UART_bRxCharAvail(u8Port)) {
    const BYTE b = static_cast<BYTE>(H_UART_u16FetchRx(u8Port) & 0xFF);
    if (s_bInitPeriod.load()) continue;
    if (ch.bFindInitialCR) {
      if (s_bLineEnd(b)) {
        ch.bFindInitialCR = FALSE;
        ch.bLastCharCR = TRUE;
      }
      continue;
    }
    if (ch.taskOwner.load() != 0) {
      if (!s_bPutReceived(ch, b)) {
        ch.bLastCharCR = s_bLineEnd(b) ? TRUE : FALSE;
        return;
      }
    } else if (ch.bLastCharCR) {
      for (CONDITIONAL_CHANNEL_LOCK* pClaim = ch.pConditionalList; pClaim != nullptr;
           pClaim = pClaim->pNext) {
        if (pClaim->cTriggerCharacter != b) continue;
        L_SEMA_Signal(pClaim->semaNotify);
        s_bPutReceived(ch, b);
        ch.taskOwner.store(pClaim->taskOwner);
        break;
      }
    }
    ch.bLastCharCR = s_bLineEnd(b) ? TRUE : FALSE;
  }
}

void T_UART_vHandleTransmit(U8 u8Port) {
  if (u8Port >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  if (s_bShutdown) {
    L_QUEUE_Purge(ch.queueTransmit);
    L_QUEUE_Purge(ch.queueReceive);
    return;
  }
  if (L_QUEUE_Inquire(ch.queueTransmit) <= 0) return;
  if (ch.bHalfDuplex) H_UART_vSetMode(u8Port, UART_HALF_DUPLEX_TRANSMIT);
  BYTE b;
  while (DD_UART_bTxBufferEmpty(u8Port) && L_QUEUE_Get(ch.queueTransmit, &b) == lsSUCCESS) {
    H_UART_vPutChar(u8Port, b);
  }
}

void T_UART_vHandleLineTurnAround(U8 u8Port) {
  if (u8Port >= T_UART_CHANNELS) return;
  CHANNEL_CONTROL& ch = s_sControl[u8Port];
  if (DD_UART_bIsTxShifterEmpty(u8Port) && L_QUEUE_Inquire(ch.queueTransmit) == 0) {
    H_UART_vSetMode(u8Port, UART_HALF_DUPLEX_RECEIVE);
  } else {
    s_vArmTurnAround(u8Port);
  }
}

BOOLEAN T_UART_bChannelIsOwned(U8 u8Channel) {
  return u8Channel < T_UART_CHANNELS && s_sControl[u8Channel].taskOwner.load() != 0 ? TRUE : FALSE;
}

BOOLEAN T_UART_bChannelIsOwnedByOther(U8 u8Channel, TASK task) {
  if (u8Channel >= T_UART_CHANNELS) return FALSE;
  const TASK owner = s_sControl[u8Channel].taskOwner.load();
  return owner != 0 && owner != task ? TRUE : FALSE;
}

QUEUE T_UART_nGetQueue(U8 u8Channel, BOOLEAN bTxNotRx) {
  if (u8Channel >= T_UART_CHANNELS) return -1;
  return bTxNotRx ? s_sControl[u8Channel].queueTransmit : s_sControl[u8Channel].queueReceive;
}

BOOLEAN T_UART_bStartPeriodOver(void) { return s_bInitPeriod.load() ? FALSE : TRUE; }
