// Memory management of the board.
#include "platform/h_mmu.h"

#include <cstdlib>

U32* H_MMU_pu32AllocateNonCachedArea(U32 u32Size) {
  // Held for the whole run by design: the sonar buffers live as long as
  // the program.
  return static_cast<U32*>(malloc(u32Size));
}

void H_MMU_vInit() {}

void H_MMU_vDisableAll() {}

void H_MMU_vSetMTT(U32 /*u32VirtualAddrStart*/, U32 /*u32VirtualAddrEnd*/, U32 /*u32PhysicalAddrStart*/,
                   U32 /*u32Attributes*/) {}
