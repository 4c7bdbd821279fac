// Kernel memory partitions: up to eight pools of fixed-size blocks, each
// block owned by the task that took it. Allocation takes the free block of
// lowest index; freeing wakes one waiter of that partition.
#pragma once

#include <cstddef>

#include "kernel/l_types.h"

// Number of partition slots.
constexpr U32 L_MEM_SLOTS = 8;

// Creates the eight partition slots, all free (run once by main; the heap
// runs it itself when it is first used before main did).
void MEM_Init();

// Takes the first free slot for a partition of blockCount blocks of
// blockSize bytes over the caller's memory: the partition number (1-8);
// -24 (lsMAP_INVALID) when an argument is 0, -26 (lsMAP_NO_MEMORY) when the
// slots do not exist or the owner table cannot be allocated, -27
// (lsMAP_NONE_AVAIL) when all eight slots are taken.
ERC L_MEM_Create(U8* pBody, U32 u32BlockSize, U32 u32BlockCount);

// The first free block, owned by the caller; none when the partition is
// exhausted or the number is bad. Never blocks.
void* L_MEM_Allocate(MAP map);
// As above, waiting while no block is free; none only for a bad number.
void* L_MEM_AllocateWait(MAP map);
// As above, waiting at most so long; none when the time runs out.
void* L_MEM_AllocateWaitTicks(MAP map, TICKS n);
void* L_MEM_AllocateWaitSeconds(MAP map, U32 n);

// Frees a block and wakes one waiter: 0; -24 for a bad partition; -25
// (lsMAP_CROSSED) when the address is not a block start of that partition
// (nothing is freed). Freeing a free block again changes nothing.
ERC L_MEM_Free(MAP map, void* pBlock);

// Block size of a partition, or -24.
S32 L_MEM_GetBlockSize(MAP map);

// Blocks of a partition free at the moment of the call (a block being taken
// or freed meanwhile counts on one side or the other), or -24.
S32 L_MEM_GetFreeBlocks(MAP map);

// The partition dump, written with the trace.
void L_MEM_Debug();
