// The bottom finder.
#include "sonar/s_depth.h"

#include <atomic>

namespace {
std::atomic<BOOLEAN> m_bUseEngergyAbvThreshold{TRUE};
}  // namespace

U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* /*pPing*/, U32 /*u32StartSearchMicroSeconds*/,
                         U32 /*u32StopSearchMicroSeconds*/) {
  return 0;
}

void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold) {
  m_bUseEngergyAbvThreshold.store(bEngeryAboveThreshold, std::memory_order_relaxed);
}

BOOLEAN S_DEPTH_bEnergyCriteriaFlag() { return m_bUseEngergyAbvThreshold.load(std::memory_order_relaxed); }
