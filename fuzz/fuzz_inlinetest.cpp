// Fuzz target of the factory test's commands: the input's bytes are the
// station's characters, put into channel 2's receive queue and run through
// the receiver and the handlers in the test state, with no other task
// running; 't' frames reach every test number. The exit ('x'), the erase
// ('e'), the shell ('l', 'm', 'v') and the Bluetooth calls end at hooks: a
// Bluetooth step succeeds or fails as the next input byte says and a
// strength is an input byte. The clock moves on with each look, and a wait
// for a character of the loop-back takes the next input byte, its time
// running out at once when the input is used up. Nothing may be touched
// outside a buffer, and every call must end.
//
// The settings database makes its entries from the message heap and never
// frees them: the lines that write ('w') are budgeted per process, and past
// the budget the harness turns their letter into a read ('r').
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/h_bluetooth.h"
#include "service/t_inlinetest.h"

namespace {

std::vector<uint8_t> s_input;
size_t s_iNext = 0;
U32 s_u32Ticks = 0;
int s_nWriteLines = 0;
constexpr int kWriteLineBudget = 40;

void check(bool b) {
  if (!b) std::abort();
}

// Puts the next input bytes into the receive queue as room allows.
bool feed() {
  size_t n = 0;
  while (s_iNext < s_input.size()) {
    const U16 u16 = s_input[s_iNext];
    if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
    ++s_iNext;
    ++n;
  }
  return n > 0;
}

// The next input byte as a step's outcome or a value; 0 when used up.
uint8_t next() { return s_iNext < s_input.size() ? s_input[s_iNext++] : 0; }

// --- the test's hooks ---------------------------------------------------------------------

void end(int nStatus) { check(nStatus == 10); }
void erase() {}
int shell(const char*) { return next() & 1; }
// Long enough steps that the longest time-out a frame can name ends in
// about 2^15 looks.
U32 ticks() { return s_u32Ticks += 65536; }
BOOLEAN getChar(U16* pu16Entry, U32 u32Ticks) {
  s_u32Ticks += u32Ticks;
  if (s_iNext >= s_input.size()) return FALSE;
  *pu16Entry = s_input[s_iNext++];
  return TRUE;
}
void pause(U32) {}
constexpr T_INLINETEST_HOOKS s_hooks = {end, erase, shell, ticks, getChar, pause};

int btSocket() { return next() & 1 ? -1 : 50; }
int btConnect(int, const sockaddr_rc*) { return next() & 1 ? -1 : 0; }
ssize_t btWrite(int, const void*, size_t n) { return next() & 1 ? 0 : static_cast<ssize_t>(n); }
ssize_t btRead(int, void* pData, size_t n) {
  const size_t nRead = next() % (n + 1);
  for (size_t i = 0; i < nRead; ++i) static_cast<uint8_t*>(pData)[i] = next();
  return nRead == 0 ? -1 : static_cast<ssize_t>(nRead);
}
int btClose(int) { return 0; }
int btForEachDev(int, int (*pfnFunc)(int, int, long), long lArg) { return pfnFunc(51, 0, lArg) ? 0 : -1; }
int btGetConnList(int, hci_conn_list_req* pList) {
  if (next() & 1) return -1;
  // Whatever count the adapter claims, and addresses from the input.
  pList->conn_num = next();
  for (int i = 0; i < 10; ++i) {
    for (uint8_t& b : pList->conn_info[i].bdaddr.b) b = next();
  }
  return 0;
}
int btOpenDev(int) { return next() & 1 ? -1 : 52; }
int btGetConnInfo(int, hci_conn_info_req* pRequest) {
  pRequest->conn_info->handle = next();
  return next() & 1 ? -1 : 0;
}
int btReadRssi(int, U16, S8* ps8Rssi, int) {
  *ps8Rssi = static_cast<S8>(next());
  return next() & 1 ? -1 : 0;
}
int btCloseDev(int) { return 0; }
constexpr H_BLUETOOTH_OPS s_btOps = {btSocket,      btConnect,    btWrite,       btRead,
                                     btClose,       btForEachDev, btGetConnList, btOpenDev,
                                     btGetConnInfo, btReadRssi,   btCloseDev};

// The far end of the replies: whatever the unit sends is taken at once.
void drainReplies() {
  for (;;) {
    U8 u8 = 0;
    L_QUEUE_GetWait(Q_TRANSMIT_UART2, &u8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char s_acRoot[] = "/tmp/fuzz_inlinetest_XXXXXX";
  if (mkdtemp(s_acRoot) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", s_acRoot, 1);
  setenv("VARNOTH_CWD", s_acRoot, 1);
  const std::string sRoot = s_acRoot;
  mkdir((sRoot + "/tmp").c_str(), 0700);
  mkdir((sRoot + "/dev").c_str(), 0700);
  // A bus with a chip that passes, so that the chip check reads registers.
  std::ofstream(sRoot + "/dev/i2c-1", std::ios::binary).write("\5\1\2\0\0\0\2\0", 8);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_INLINE_TEST, P_NORMAL);
  T_INLINETEST_vSetHooks(&s_hooks);
  H_BLUETOOTH_vSetOps(&s_btOps);
  std::thread(drainReplies).detach();
  T_INLINETEST_vTakeTestState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  s_input.assign(pData, pData + nSize);
  for (size_t i = 0; i + 1 < s_input.size(); ++i) {
    if (s_input[i] != '#' || s_input[i + 1] != 'w') continue;
    if (++s_nWriteLines > kWriteLineBudget) s_input[i + 1] = 'r';
  }
  s_iNext = 0;
  L_QUEUE_Purge(Q_RECEIVE_UART2);
  while (feed() || L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_INLINETEST_bHandleRX();
  return 0;
}
