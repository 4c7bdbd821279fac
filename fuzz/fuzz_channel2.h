// The harness the fuzz targets of serial channel 2's services share: the
// input's bytes are the far end's characters, fed into the channel's receive
// queue as room allows; a scratch root of its own; the kernel, the settings
// database and the system state; and a thread that takes whatever the unit
// sends at once.
//
// The settings database makes its entries from the message heap and never
// frees them, so a process running many inputs would run out of blocks on
// the entries that writing lines create: those lines are budgeted per
// process, and past the budget the harness turns their letter into a read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

inline std::vector<uint8_t> g_fuzzInput;  // the input being run
inline size_t g_fuzzNext = 0;             // its next byte

// A scratch root (zName its folder's prefix) with its /tmp, named by
// SONARHEAD_ROOT and VARNOTH_CWD; the kernel and the database, "CCST" =
// u32State; the far end of the replies. Returns the root's path.
inline std::string FUZZ_sStartChannel2(const char* zName, U32 u32State) {
  std::string sRoot = std::string("/tmp/") + zName + "_XXXXXX";
  if (mkdtemp(sRoot.data()) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
  setenv("VARNOTH_CWD", sRoot.c_str(), 1);
  mkdir((sRoot + "/tmp").c_str(), 0700);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateValueU32(DBID_CCST, u32State, P_NORMAL);
  std::thread([] {
    for (;;) {
      U8 u8 = 0;
      L_QUEUE_GetWait(Q_TRANSMIT_UART2, &u8);
    }
  }).detach();
  return sRoot;
}

// Takes the input, with the lines '#' + a letter of writeLetters past the
// process's budget of 40 turned into the line '#' + readLetter, and empties
// the receive queue.
inline void FUZZ_vTakeInput(const uint8_t* pData, size_t nSize, std::initializer_list<uint8_t> writeLetters,
                            uint8_t u8ReadLetter) {
  static int s_nWriteLines = 0;
  constexpr int kWriteLineBudget = 40;
  g_fuzzInput.assign(pData, pData + nSize);
  for (size_t i = 0; i + 1 < g_fuzzInput.size(); ++i) {
    if (g_fuzzInput[i] != '#') continue;
    for (uint8_t u8 : writeLetters) {
      if (g_fuzzInput[i + 1] == u8 && ++s_nWriteLines > kWriteLineBudget) g_fuzzInput[i + 1] = u8ReadLetter;
    }
  }
  g_fuzzNext = 0;
  L_QUEUE_Purge(Q_RECEIVE_UART2);
}

// Puts at most nMost of the next input bytes into the receive queue as room
// allows, stopping before a byte bStop refuses; whether any went in.
template <typename STOP>
bool FUZZ_bFeed(size_t nMost, STOP bStop) {
  size_t n = 0;
  while (n < nMost && g_fuzzNext < g_fuzzInput.size() && !bStop(g_fuzzInput[g_fuzzNext])) {
    const U16 u16 = g_fuzzInput[g_fuzzNext];
    if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
    ++g_fuzzNext;
    ++n;
  }
  return n > 0;
}
inline bool FUZZ_bFeed(size_t nMost) {
  return FUZZ_bFeed(nMost, [](uint8_t) { return false; });
}

// The next input byte as a step's outcome or a value; 0 when used up.
inline uint8_t FUZZ_u8Next() { return g_fuzzNext < g_fuzzInput.size() ? g_fuzzInput[g_fuzzNext++] : 0; }
