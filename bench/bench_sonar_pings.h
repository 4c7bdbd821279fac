// What the sonar benchmarks share: the processing task's mail and the
// settings notices handled in the benchmark's own thread, a ping of the
// simulated water put through the processing, and the sonar history set up
// in the full sonar view.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_truetype.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history.h"

namespace bench {

// The change notices the processing task was mailed, handled here.
inline void drainProcessing() {
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_PROCESS)) {
    if (reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd == CMD_ID_NEW_DATA) {
      T_N_PROCESS_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

inline void setU32(const char (&z)[5], U32 v) {
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// A setting changed as a menu changes it: written, its notice handled by the
// sonar history and the processing.
inline void notice(const char (&z)[5], U32 v) {
  setU32(z, v);
  DB_DATA_TYPE value{};
  value.u32Val = v;
  vHandleNewData(H_DBIDS_Id(z), &value);
  drainProcessing();
}

// Speckle over the water (its pattern moved by the seed), a bottom at 20 m
// and its tail: what a ping of the simulated water looks like to the grey
// scale.
inline void makePing(U32 n, std::vector<U8>& raw, U32 u32Seed = 0) {
  U32 x = 2463534242u + u32Seed;
  for (U32 i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    raw[i] = static_cast<U8>(x % 60);
  }
  for (U32 i = 1052; i < n; ++i)
    raw[i] = static_cast<U8>(std::max<int>(30, 230 - static_cast<int>(i - 1052) / 8));
}

// A ping of the beam with n samples in raw (tvgd its gain-corrected
// buffer), 24 transmit cycles at power 1, 26 us a sample, transducer 1.
inline PING_DESCRIPTOR pingOf(BEAM b, U32 n, std::vector<U8>& raw, std::vector<U8>& tvgd) {
  PING_DESCRIPTOR ping{};
  ping.Beam = b;
  ping.u8TransmitCycles = 24;
  ping.u8TransmitPower = 1;
  ping.u32NumberOfSamples = n;
  ping.pu8RawSonarData = raw.data();
  ping.pu8TvgdData = tvgd.data();
  ping.u32SamplePeriodMicroSeconds = 26;
  ping.u32TransmitFrequencyHertz = b == 0 ? 83000 : 200000;
  ping.u8Transducer = 1;
  return ping;
}

// The ping through the processing; false when its descriptor did not come
// back to the free queue.
inline bool process(PING_DESCRIPTOR* pPing) {
  T_N_PROCESS_vProcessPing(pPing);
  PING_DESCRIPTOR* pBack = nullptr;
  return L_QUEUE_Get(Q_PING, &pBack) == lsSUCCESS && pBack == pPing;
}

// One simulated ping of the beam through the processing, its bottom at 20 m.
inline void processPing(BEAM b, U32 n, std::vector<U8>& raw, std::vector<U8>& tvgd) {
  PING_DESCRIPTOR ping = pingOf(b, n, raw, tvgd);
  ping.bSimulated = TRUE;
  ping.fDepthMetres = 20.0f;
  process(&ping);
}

// The kernel, the database (and with bFonts the text faces), the free ping
// queue and the processing's settings, their notices handled.
inline void startProcessing(bool bFonts) {
  static std::array<PING_DESCRIPTOR*, T_N_PING_DESCRIPTORS> s_queue{};
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  if (bFonts) G_TRUETYPE_bInit();
  L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), T_N_PING_DESCRIPTORS,
                 reinterpret_cast<U8*>(s_queue.data()), 0);
  T_N_PROCESS_vRegisterDatabaseItems(FALSE);
  drainProcessing();
}

// startProcessing, then the processing's settings with "SSSP" u32PingStep
// (and "SSTS" u32Transducer unless 0) and no filter or gain curve, the
// sonar history with its windows ready for a full-screen view, in feet with
// palette 3 and sensitivity 10.
inline void startSonar(U32 u32PingStep, U32 u32Transducer, bool bFonts) {
  startProcessing(bFonts);
  setU32("SSNF", 0);
  setU32("SSCL", 6);
  setU32("STVG", FALSE);
  setU32("SSSP", u32PingStep);
  if (u32Transducer != 0) setU32("SSTS", u32Transducer);
  drainProcessing();
  T_N_HISTORY_vInitialiseSonarHistory();
  // As the history task marks them once its bitmaps exist: without it a
  // view's notice sets no window up, and the windows stay without a beam.
  gbSonarWindowsSetup.store(TRUE);
  H_DATABASE_bUpdateEverythingS32(DBID_CVAS, SPLIT_FULL_WINDOW, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  notice("SUDP", U_FEET);
  notice("SSPL", 3);
  notice("SSS2", 10);
}

}  // namespace bench
