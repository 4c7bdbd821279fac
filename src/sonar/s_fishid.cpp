// Fish detection.
#include "sonar/s_fishid.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_process.h"

namespace {

// Half a foot of echo time in samples of 26 us.
U32 mergeWindowSamples() { return (304800 / g_u32SpeedOfSoundInWater + 13) / 26; }

U8 usedTargets(const FISH_TARGET_LIST* pList) {
  return std::min<U8>(pList->u8NumberOfTargets, S_FISHID_MAX_TARGETS);
}

}  // namespace

void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* /*pReturn*/,
                           WATER_TYPE /*eWaterType*/, U8 /*u8FishSensitivity*/) {
  if (pFishTargetList == nullptr) {
    return;
  }
  const L_MUTEX_Guard guard(RES_FISHID);
  pFishTargetList->u8NumberOfTargets = 0;
  pFishTargetList->bSimulatedFishList = FALSE;
}

void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish) {
  if (pExistingFish == nullptr || pNewFish == nullptr) {
    return;
  }
  const L_MUTEX_Guard guard(RES_FISHID);
  const U32 u32Window = mergeWindowSamples();
  pExistingFish->u8NumberOfTargets = usedTargets(pExistingFish);
  const U8 u8New = usedTargets(pNewFish);
  for (U8 n = 0; n < u8New; ++n) {
    const FISH_TARGET& fresh = pNewFish->target[n];
    bool bAbsorbed = false;
    if (!fresh.bIgnoreThisFish) {
      for (U8 e = 0; e < pExistingFish->u8NumberOfTargets && !bAbsorbed; ++e) {
        FISH_TARGET& known = pExistingFish->target[e];
        const U32 u32Apart = known.u32DepthInSamples > fresh.u32DepthInSamples
                                 ? known.u32DepthInSamples - fresh.u32DepthInSamples
                                 : fresh.u32DepthInSamples - known.u32DepthInSamples;
        if (!known.bIgnoreThisFish && u32Apart < u32Window) {
          known.u8Size = std::max(known.u8Size, fresh.u8Size);
          known.beam = std::max(known.beam, fresh.beam);
          bAbsorbed = true;
        }
      }
    }
    if (!bAbsorbed && pExistingFish->u8NumberOfTargets < S_FISHID_MAX_TARGETS) {
      pExistingFish->target[pExistingFish->u8NumberOfTargets++] = fresh;
    }
  }
  if (pNewFish->bSimulatedFishList) {
    pExistingFish->bSimulatedFishList = TRUE;
  }
}

void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource) {
  if (pDestination == nullptr || pSource == nullptr || pDestination == pSource) {
    return;
  }
  const U8 u8Count = usedTargets(pSource);
  pDestination->u8NumberOfTargets = u8Count;
  pDestination->bSimulatedFishList = pSource->bSimulatedFishList;
  std::copy(pSource->target, pSource->target + u8Count, pDestination->target);
}
