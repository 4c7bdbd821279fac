// The serial task's client calls: requests mailed to "TURT", and the
// transmit path straight into a channel's transmit queue.
#include "nmea/u_uart.h"

#include <cstring>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/u_request.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "nmea/t_uart.h"

namespace {

// How long a writer waits for room in a full transmit queue before it looks
// again whether the serial task still runs.
constexpr TICKS kFullQueueWaitMs = 100;
constexpr TASK kNoTask = 72;  // every thread outside the task table

BOOLEAN s_bCapture(U8 u8Port, BYTE byteMatchChar, SEMA semaphore) {
  if (u8Port >= T_UART_CHANNELS) return FALSE;
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TURT);
  if (mbox == 0) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_CAPTURE_CHANNEL>(CMD_ID_CAPTURE_CHANNEL);
  pMsg->uart = u8Port;
  pMsg->byteMatchCharacter = byteMatchChar;
  pMsg->semaphore = semaphore;
  return U_REQUEST_bMail(mbox, &pMsg->header);
}

// Keeps a writer one step more urgent than the serial task for the length
// of a transmit, and puts its own priority back at the end. Task priorities
// do not change scheduling on this host; the steps are kept for the board.
class PriorityBoost {
 public:
  PriorityBoost() : m_task(L_TASK_GetID(0)) {
    if (m_task == kNoTask) return;
    m_own = L_TASK_GetPriority(m_task);
    const PRIORITY serial = L_TASK_GetPriority(UARTTASK);
    if (m_own > serial && serial > 1) {
      L_TASK_SetPriority(m_task, static_cast<PRIORITY>(serial - 1));
      m_bRaised = true;
    }
  }
  ~PriorityBoost() {
    if (m_bRaised) L_TASK_SetPriority(m_task, m_own);
  }
  PriorityBoost(const PriorityBoost&) = delete;
  PriorityBoost& operator=(const PriorityBoost&) = delete;
  bool bIsSerialTask() const { return m_task == UARTTASK; }

 private:
  TASK m_task;
  PRIORITY m_own = 0;
  bool m_bRaised = false;
};

}  // namespace

BOOLEAN U_UART_bRegisterForChannel(U8 u8Port, BYTE byteMatchChar, SEMA semaphore) {
  return s_bCapture(u8Port, byteMatchChar, semaphore);
}

BOOLEAN U_UART_bAllocateChannel(U8 u8Port) { return s_bCapture(u8Port, 0, 0); }

BOOLEAN U_UART_bReleaseChannel(U8 u8Port, BOOLEAN bForce4800) {
  if (u8Port >= T_UART_CHANNELS) return FALSE;
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TURT);
  if (mbox == 0) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_DISCONNECT>(CMD_ID_DISCONNECT);
  pMsg->channel = u8Port;
  pMsg->flag = bForce4800;
  return U_REQUEST_bMail(mbox, &pMsg->header);
}

BOOLEAN U_UART_bChangeBaudRate(U8 u8Port, U32 u32BaudRate) {
  if (u8Port >= T_UART_CHANNELS) return FALSE;
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TURT);
  if (mbox == 0) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_CHANGE_BAUD_RATE>(CMD_ID_CHANGE_BAUD_RATE);
  pMsg->baud_rate = u32BaudRate;
  pMsg->uart = u8Port;
  return U_REQUEST_bMail(mbox, &pMsg->header);
}

BOOLEAN U_UART_bSerialTaskRuns(void) { return U_REQUEST_mboxPublished(DBID_TURT) != 0 ? TRUE : FALSE; }

BOOLEAN U_UART_bOwnedByOther(U8 u8Port) { return T_UART_bChannelIsOwnedByOther(u8Port, L_TASK_GetID(0)); }

BOOLEAN U_UART_bTransmitData(U8 u8Port, const char* pcData, S32 nSize) {
  const QUEUE queue = T_UART_nGetQueue(u8Port, TRUE);
  if (queue < 0) return FALSE;
  // Bytes of anyone but the owner would land in the middle of the owner's
  // exchange (a PC link's replies, a transfer's blocks).
  if (U_UART_bOwnedByOther(u8Port)) return FALSE;
  PriorityBoost boost;
  for (S32 i = 0; i < nSize; ++i) {
    const BYTE b = static_cast<BYTE>(pcData[i]);
    ERC erc = L_QUEUE_Put(queue, &b);
    while (erc == -lsQUEUE_FULL) {
      if (boost.bIsSerialTask()) {
        // Nobody else would empty the queue: drain it here.
        T_UART_vHandleTransmit(u8Port);
        erc = L_QUEUE_Put(queue, &b);
        continue;
      }
      // Without a serial task the queue never empties; waiting would hang
      // the caller for good.
      if (!U_UART_bSerialTaskRuns()) return FALSE;
      erc = L_QUEUE_PutWaitTicks(queue, &b, kFullQueueWaitMs);
    }
  }
  return TRUE;
}
