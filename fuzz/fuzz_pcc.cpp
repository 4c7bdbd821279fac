// Fuzz target of the PC link's commands: the input's bytes are the PC's
// characters, put into channel 2's receive queue and run through the parser
// and the handlers in PC-connect mode, with no other task running. A
// transfer ('B', 'd', 'g', 'e', 'E') reads the rest of the input as the far
// end's bytes, its clock driven by its waits (each wait ends at its next
// look once the input is used up); the wipe and the hand-over end at the
// link's end hook instead of ending the process. Nothing may be touched
// outside a buffer, and every call must end.
//
// The settings database makes its entries from the message heap and never
// frees them, so a process running many inputs would run out of blocks on
// the entries "#s" lines create: the lines that write ('s', 'f') are
// budgeted per process, and past the budget the harness turns their letter
// into a read ('R').
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "service/t_pcc.h"
#include "service/u_xmodem.h"

namespace {

std::vector<uint8_t> s_input;
size_t s_iNext = 0;
U32 s_u32Ticks = 0;
int s_nWriteLines = 0;
constexpr int kWriteLineBudget = 40;  // each creates at most 37 entries

void check(bool b) {
  if (!b) std::abort();
}

// Puts the next input bytes into the receive queue as room allows, at most
// nMost of them.
bool feed(size_t nMost) {
  size_t n = 0;
  while (n < nMost && s_iNext < s_input.size()) {
    const U16 u16 = s_input[s_iNext];
    if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
    ++s_iNext;
    ++n;
  }
  return n > 0;
}

U32 ticks() { return s_u32Ticks; }
void idle() { s_u32Ticks += feed(7) ? 3 : 200000; }
constexpr U_XMODEM_CLOCK s_clock = {ticks, idle};

void end(int nStatus) { check(nStatus == 10 || nStatus == 30); }
void pause(U32) {}
constexpr T_PCC_HOOKS s_hooks = {end, pause};

// The far end of the replies: whatever the link sends is taken at once.
void drainReplies() {
  for (;;) {
    U8 u8 = 0;
    L_QUEUE_GetWait(Q_TRANSMIT_UART2, &u8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char s_acRoot[] = "/tmp/fuzz_pcc_XXXXXX";
  if (mkdtemp(s_acRoot) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", s_acRoot, 1);
  setenv("VARNOTH_CWD", s_acRoot, 1);
  mkdir((std::string(s_acRoot) + "/tmp").c_str(), 0700);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  U_XMODEM_vSetClock(&s_clock);
  T_PCC_vSetHooks(&s_hooks);
  std::thread(drainReplies).detach();
  T_PCC_vSetPCConnectMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  s_input.assign(pData, pData + nSize);
  for (size_t i = 0; i + 1 < s_input.size(); ++i) {
    if (s_input[i] != '#' || (s_input[i + 1] != 's' && s_input[i + 1] != 'f')) continue;
    if (++s_nWriteLines > kWriteLineBudget) s_input[i + 1] = 'R';
  }
  s_iNext = 0;
  L_QUEUE_Purge(Q_RECEIVE_UART2);
  while (feed(256) || L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) {
    if (!T_PCC_bHandleRX()) {
      T_PCC_bExitPCConnectMode();
      T_PCC_vSetPCConnectMode();
    }
  }
  return 0;
}
