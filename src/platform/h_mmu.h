// Memory management of the board: no uncached memory and no translation
// table to set on this platform.
#pragma once

#include "kernel/l_types.h"

// An ordinary heap block of u32Size bytes from the system allocator; its
// users keep it for the whole run and never free it.
U32* H_MMU_pu32AllocateNonCachedArea(U32 u32Size);
// Do nothing on this board.
void H_MMU_vInit();
void H_MMU_vDisableAll();
void H_MMU_vSetMTT(U32 u32VirtualAddrStart, U32 u32VirtualAddrEnd, U32 u32PhysicalAddrStart,
                   U32 u32Attributes);
