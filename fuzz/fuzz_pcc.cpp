// Fuzz target of the PC link's commands: the input's bytes are the PC's
// characters, put into channel 2's receive queue and run through the parser
// and the handlers in PC-connect mode, with no other task running. A
// transfer ('B', 'd', 'g', 'e', 'E') reads the rest of the input as the far
// end's bytes, its clock driven by its waits (each wait ends at its next
// look once the input is used up); the wipe and the hand-over end at the
// link's end hook instead of ending the process. Nothing may be touched
// outside a buffer, and every call must end. The lines that write settings
// ('s', 'f', each creating at most 37 entries) are budgeted (see
// fuzz_channel2.h) and turn into reads ('R').
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/state.h"
#include "fuzz_channel2.h"
#include "service/t_pcc.h"
#include "service/u_xmodem.h"

namespace {

U32 s_u32Ticks = 0;

void check(bool b) {
  if (!b) std::abort();
}

U32 ticks() { return s_u32Ticks; }
void idle() { s_u32Ticks += FUZZ_bFeed(7) ? 3 : 200000; }
constexpr U_XMODEM_CLOCK s_clock = {ticks, idle};

void end(int nStatus) { check(nStatus == 10 || nStatus == 30); }
void pause(U32) {}
constexpr T_PCC_HOOKS s_hooks = {end, pause};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)FUZZ_sStartChannel2("fuzz_pcc", STATE_NORMAL_RUN);
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_NORMAL);
  U_XMODEM_vSetClock(&s_clock);
  T_PCC_vSetHooks(&s_hooks);
  T_PCC_vSetPCConnectMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  FUZZ_vTakeInput(pData, nSize, {'s', 'f'}, 'R');
  while (FUZZ_bFeed(256) || L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) {
    if (!T_PCC_bHandleRX()) {
      T_PCC_bExitPCConnectMode();
      T_PCC_vSetPCConnectMode();
    }
  }
  return 0;
}
