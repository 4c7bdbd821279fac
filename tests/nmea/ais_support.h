// What the AIS tests share: decoding sentences into a pool under the pool's
// lock, as the NMEA task does, and the pool's invariants.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nmea/ais/ais_manager.h"

namespace aistest {

// Decodes one sentence (text without '!') at receive time u32Time.
inline UINT Decode(AISPOOL& pool, const std::string& sentence, unsigned long nTime = 1000) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  std::string z = sentence;
  unsigned int nCount = 0, nNumber = 0;
  return ais_DecodeVDM(&pool, &nCount, &nNumber, z.data(), &nTime);
}

// Decodes the sentences in turn; the result of the last.
inline UINT DecodeAll(AISPOOL& pool, const std::vector<std::string>& sentences, unsigned long nTime = 1000) {
  UINT r = 0;
  for (const std::string& s : sentences) r = Decode(pool, s, nTime);
  return r;
}

// Count at most 150, MMSIs strictly ascending, entries past the count not
// valid.
inline void ExpectPoolInvariants(const AISPOOL& pool) {
  ASSERT_LE(pool.NumOfTargets, AIS_MAX_TARGETS);
  for (UINT i = 0; i < AIS_MAX_TARGETS; ++i) {
    const aisTargetINFO& t = pool.TargetStruct[i].aisInfo;
    if (i < pool.NumOfTargets) {
      EXPECT_TRUE(t.validTarget) << i;
      if (i > 0) {
        EXPECT_LT(pool.TargetStruct[i - 1].aisInfo.MMSI, t.MMSI) << i;
      }
    } else {
      EXPECT_FALSE(t.validTarget) << i;
    }
  }
}

// A fresh pool, initialised as the NMEA task does at its start.
struct Pool {
  AISPOOL pool{};
  Pool() { ais_InitStruct(&pool); }
  const aisTargetINFO& operator[](UINT i) const { return pool.TargetStruct[i].aisInfo; }
};

}  // namespace aistest
