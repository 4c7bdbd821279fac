/*
 * Helpers for whole-unit sonar tests: the simulated water's settings file is written, the unit
 * runs with a started store plus extra entries, and the history window's pixels and newest ring
 * column are read under RES_HISTORY.
 */
#include "support/sonar_unit.h"

#include <fstream>
#include <vector>

#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonarview/t_n_history.h"
#include "support/unit_start.h"

void SUPPORT_SONAR_vSetWater(const SUPPORT_ScratchRoot& root, const char* zWater) {
  // trunc replaces any earlier settings wholly.
  std::ofstream(root.file("/dev/sonar0"), std::ios::trunc) << zWater;
}

SUPPORT_CHILD_RESULT SUPPORT_SONAR_runUnit(const SUPPORT_ScratchRoot& root, const std::function<int()>& body,
                                           const char* zWater,
                                           std::initializer_list<std::pair<FOURCHARID, U32>> store,
                                           const std::function<void()>& beforeMain) {
  if (zWater != nullptr) SUPPORT_SONAR_vSetWater(root, zWater);
  // Copied into the vector that SUPPORT_vWriteStartedStore takes; the lambda refers to it by
  // reference.
  const std::vector<std::pair<FOURCHARID, U32>> entries(store);
  return SUPPORT_runUnit(
      root.path(), body,
      [&entries, &beforeMain] {
        SUPPORT_vWriteStartedStore(entries);
        if (beforeMain) beforeMain();
      },
      STATE_NORMAL_RUN);
}

COLOR SUPPORT_SONAR_historyPixel(U32 w, U32 c, U32 r) {
  const L_MUTEX_Guard guard(RES_HISTORY);
  const BITMAP* pBmp = SonarViewInfo.Window[w].ScreenHistory.pBmp;
  // Row-major in the buffer's own width: with width 800, row 2 and column 5 give index 1605.
  return reinterpret_cast<const COLOR*>(pBmp->pBuffer)[r * pBmp->__u32PixelWidthOfBuffer + c];
}

U32 SUPPORT_SONAR_u32NewestRing(U32 w) {
  const L_MUTEX_Guard guard(RES_HISTORY);
  // Adding the width minus one before the modulo steps back one column without going below zero:
  // next free 0 gives width minus 1.
  return (SonarViewInfo.Window[w].ScreenHistory.u16NextFreeColumn + T_N_HISTORY_RING_WIDTH - 1) %
         T_N_HISTORY_RING_WIDTH;
}
