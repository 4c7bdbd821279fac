// Fuzz target of the AIS decoder. Every line of an input is one sentence:
// it goes through ais_DecodeVDM (without its '!'; the pool and the
// fragment assembly live across inputs, as in the NMEA task) and, with '!'
// and CR LF around it, through the sentence checker. After each line the
// pool must keep its invariants: at most 150 targets, MMSIs strictly
// ascending, every entry past the count not valid; and no report may be
// left behind in the heap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/h_memory.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/ais/ais_manager.h"

namespace {

AISPOOL s_pool;
unsigned long s_nTime = 0;

void setUp() {
  static bool s_bDone = false;
  if (s_bDone) {
    return;
  }
  s_bDone = true;
  opt_nolog = TRUE;
  L_UTILS_vInitKernel();
  ais_InitStruct(&s_pool);
}

void check(const char* what) {
  bool bGood = s_pool.NumOfTargets <= AIS_MAX_TARGETS;
  for (UINT i = 0; bGood && i < AIS_MAX_TARGETS; ++i) {
    const aisTargetINFO& t = s_pool.TargetStruct[i].aisInfo;
    if (i < s_pool.NumOfTargets) {
      bGood = t.validTarget && (i == 0 || s_pool.TargetStruct[i - 1].aisInfo.MMSI < t.MMSI);
    } else {
      bGood = !t.validTarget;
    }
  }
  if (!bGood) {
    std::fprintf(stderr, "pool invariant broken after %s (count %u)\n", what, s_pool.NumOfTargets);
    std::abort();
  }
}

void sentence(const std::string& line) {
  const auto free0 = H_MEMORY_FreeBlocks();
  std::string z = line;
  unsigned int nCount = 0, nNumber = 0;
  // Receive times run on, with a jump now and then so that the least
  // recently heard target differs from the first inserted one.
  s_nTime += 1 + (line.size() % 7 == 0 ? 1000 : 0);
  {
    L_MUTEX_Guard guard(RES_AIS_DATA);
    ais_DecodeVDM(&s_pool, &nCount, &nNumber, z.data(), &s_nTime);
    check("decoding");
  }
  std::string whole = "!" + line + "\r\n";
  ais_manager::enCode_ais e{};
  ais_MsgCheck(whole.data(), &e);
  if (H_MEMORY_FreeBlocks() != free0) {
    std::fprintf(stderr, "a report was left in the heap\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  setUp();
  std::string line;
  for (size_t i = 0; i < nSize; ++i) {
    const char c = static_cast<char>(pData[i]);
    if (c == '\n') {
      sentence(line);
      line.clear();
    } else if (c != '\0') {
      line.push_back(c);
    }
  }
  sentence(line);
  return 0;
}
