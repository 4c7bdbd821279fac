/*
 * Support for running the processing pipeline in a test: the free-ping queue is defined over its
 * own static slots, processing notices are drained and applied, and ping descriptors are filled
 * over caller-owned buffers that must outlive their use.
 */
#include "support/sonar_pings.h"

#include <algorithm>
#include <array>

#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"

bool SUPPORT_SONAR_bDefinePingQueue() {
  // Static, so the queue's storage outlives this call; each call defines the queue over this same
  // array.
  static std::array<PING_DESCRIPTOR*, T_N_PING_DESCRIPTORS> s_slots{};
  return L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                        reinterpret_cast<U8*>(s_slots.data()), 0) == lsSUCCESS;
}

void SUPPORT_SONAR_vApplyProcessingNotices() {
  // Loops until the receive yields null, so every queued message is handled in one call.
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_PROCESS)) {
    if (reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd == CMD_ID_NEW_DATA) {
      T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
    }
    // Every message is disposed of, whatever its command.
    H_MEMORY_vDumpMail(pMsg);
  }
}

void SUPPORT_SONAR_vMakePing(PING_DESCRIPTOR* pPing, BEAM b, U32 n, U8 v, std::vector<U8>& raw,
                             std::vector<U8>& tvgd) {
  std::fill(raw.begin(), raw.end(), 0);
  // The count is clamped to raw's size: n = 5000 with a 4000-byte raw fills all 4000.
  std::fill(raw.begin(), raw.begin() + std::min<size_t>(n, raw.size()), v);
  *pPing = PING_DESCRIPTOR{};
  pPing->Beam = b;
  pPing->u8TransmitCycles = 24;
  pPing->u8TransmitPower = 1;
  pPing->u32NumberOfSamples = n;
  pPing->pu8RawSonarData = raw.data();
  pPing->pu8TvgdData = tvgd.data();
  pPing->u32SamplePeriodMicroSeconds = 26;
  pPing->u32TransmitFrequencyHertz = b == 0 ? 83000 : 200000;
  pPing->u8Transducer = 1;
  pPing->u32TimeStampMilliSeconds = 1234;
}
