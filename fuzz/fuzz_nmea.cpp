// Fuzz target of NMEA reception: the input becomes port 2's receive-queue
// entries, one byte each (high bits too), except that a zero byte makes the
// byte after it a status-flagged entry (the byte in bits 8-15). The entries
// go through the receive state machine and the parser in the normal running
// state, with no serial task running; a second pass reads them as the
// simulator does. The database entries the parser writes must stay within
// what their sentences can carry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A scratch root of its own: the clock settings go to a record there.
  static char s_acRoot[] = "/tmp/fuzz_nmea_XXXXXX";
  if (mkdtemp(s_acRoot) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", s_acRoot, 1);
  mkdir((std::string(s_acRoot) + "/tmp").c_str(), 0700);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  s_pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
  feed(pData, nSize);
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
  return 0;
}
