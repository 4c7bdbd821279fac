// Fuzz target of NMEA reception: the input becomes port 2's receive-queue
// entries, one byte each (high bits too), except that a zero byte makes the
// byte after it a status-flagged entry (the byte in bits 8-15). The entries
// go through the receive state machine and the parser in the normal running
// state, with no serial task running; a second pass reads them as the
// simulator does. The database entries the parser writes must stay within
// what their sentences can carry. Satellites, receivers, the heading
// sensor, the remote's receiver (its messages are taken off mailbox 71, its
// acknowledgements off the transmit queue) and AIS (decoded) are all
// reached.
//
// An input is a sequence of steps, split at each line "%%" (the bytes LF,
// "%%", LF): every step is fed as above, and a port the step turned to AIS
// is turned back for the next one, while the AIS targets, the entries and
// the parser's smoothing carry on. Each input starts from nothing (no
// entry, no target, the parser and the port as after start), so a fault
// that needs what an earlier step left (a target, a position) replays from
// its input alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_ais.h"

namespace {

NMEA_PORT_INFO* s_pPort = nullptr;

void check(bool bOk) {
  if (!bOk) std::abort();
}

void feed(const uint8_t* pData, size_t nSize) {
  for (size_t i = 0; i < nSize; ++i) {
    U16 u16Entry = pData[i];
    if (pData[i] == 0 && i + 1 < nSize) u16Entry = static_cast<U16>(pData[++i] << 8);
    while (L_QUEUE_Put(Q_RECEIVE_UART2, &u16Entry) != 0) T_NMEA_vHandleReceive(FALSE, s_pPort);
  }
  while (L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_NMEA_vHandleReceive(FALSE, s_pPort);
}

// Takes what the parser sent away, as the remote task and the serial task
// would.
void drain() {
  MSGHEADER* pHeader;
  while ((pHeader = L_MBOX_Receive(M_BT_REMOTE)) != nullptr) H_MEMORY_vFree(pHeader);
  U8 u8 = 0;
  while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == 0) {
  }
}

// A satellite entry is 0 or holds a satellite within its fields' ranges.
void checkSatellites() {
  for (int n = 1; n <= 20; ++n) {
    for (BOOLEAN bGlonass : {FALSE, TRUE}) {
      U32 u = 0;
      if (!H_DATABASE_bFetchU32(T_NMEA_fcidSatellite(n, bGlonass), &u, nullptr, nullptr) || u == 0) continue;
      check((u & 0xFF) <= 99 && ((u >> 8) & 0x7F) <= 90 && ((u >> 15) & 0x1FF) <= 359 &&
            ((u >> 24) & 0x7F) <= 99);
    }
  }
}

// Back to the state after start: no entry but the decoding switch, no
// target, the parser and the port as new.
void startOver() {
  for (std::size_t i = 0; i < H_DBIDS_nRegistry; ++i) H_DATABASE_vDeleteEntry(H_DBIDS_aRegistry[i].Id);
  T_NMEA_vSetDefaultSettings(FALSE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SAIS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NMEA_vResetReception();
  T_NMEA_vAisInitPool();
  s_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
}

void step(const uint8_t* pData, size_t nSize) {
  T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
  s_pPort->bChannelIsAIS = FALSE;
  feed(pData, nSize);
  drain();
  checkSatellites();
  S32 s32Lat = 0;
  if (H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, nullptr, nullptr))
    check(s32Lat >= -15496980 && s32Lat <= 15496980);
  float f = 0.0f;
  for (FOURCHARID id : {DBID_IHDC, DBID_IHDG}) {
    if (H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr)) check(std::isfinite(f));
  }
  if (H_DATABASE_bFetchFloat(DBID_IHDC, &f, nullptr, nullptr)) check(f >= 0.0f && f < 360.0f);
  T_NMEA_vSetSystemState(STATE_SIMULATION);
  feed(pData, nSize);
  drain();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A scratch root of its own: the clock settings go to a record there.
  static char s_acRoot[] = "/tmp/fuzz_nmea_XXXXXX";
  if (mkdtemp(s_acRoot) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", s_acRoot, 1);
  mkdir((std::string(s_acRoot) + "/tmp").c_str(), 0700);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  // The task's clock stands still: the satellite filters' 3-s hold and the
  // restart limiter read the same in every run of an input.
  T_NMEA_vAdvanceClockForTest(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  startOver();
  const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
  constexpr std::string_view kSeparator = "\n%%\n";
  size_t nStart = 0;
  for (;;) {
    const size_t nEnd = input.find(kSeparator, nStart);
    step(pData + nStart, (nEnd == std::string_view::npos ? nSize : nEnd) - nStart);
    if (nEnd == std::string_view::npos) break;
    nStart = nEnd + kSeparator.size();
  }
  return 0;
}
