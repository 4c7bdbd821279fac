// The message heap: messages and working memory of the whole system, served
// from eight fixed-size block partitions (usable sizes 60 to 409,696 bytes).
// An allocation takes a block of the smallest partition that fits, borrows
// from larger partitions when that one is exhausted, and otherwise waits for
// a block to be freed: H_MEMORY_pvMalloc never returns none. A request above
// 409,696 bytes is the fatal error "Requesting a partition that is too large".
// Memory handed out is aligned for any type; blocks are not cleared.
#pragma once

#include <array>

#include "kernel/l_types.h"
#include "kernel/message.h"

// The largest request the heap serves.
constexpr U32 H_MEMORY_MAX_REQUEST = 409696;

// A block of at least u32Size bytes; never none (may block); fatal above
// H_MEMORY_MAX_REQUEST.
void* H_MEMORY_pvMalloc(U32 u32Size);

// Bounds the wait of an allocation that finds every fitting partition
// exhausted: after u32Seconds without a freed block the program ends with
// the fatal error "Out of memory at start". The start sets it, since a
// start that cannot get memory would otherwise hang for ever; the release
// of the system clears it (0: wait without end, as the running system
// does, where another task frees blocks).
void H_MEMORY_vSetWaitLimit(U32 u32Seconds);
constexpr U32 H_MEMORY_START_WAIT_SECONDS = 30;

// As H_MEMORY_pvMalloc, but none instead of waiting.
void* H_MEMORY_pvMallocNoWait(U32 u32Size);

// H_MEMORY_pvMalloc(count x size), cleared to zero (fatal when the product
// exceeds H_MEMORY_MAX_REQUEST).
void* H_MEMORY_pvCalloc(U32 u32Count, U32 u32Size);

// Resizes: none gives H_MEMORY_pvMalloc(u32Size); a block whose partition is
// already the smallest that fits is returned unchanged; otherwise the data
// (the smaller of the two usable sizes) moves to a new block and the old one
// is freed. May block; fatal above H_MEMORY_MAX_REQUEST.
void* H_MEMORY_pvRealloc(void* p, U32 u32Size);

// Returns the block to its partition. None, and addresses outside the heap,
// are ignored.
void H_MEMORY_vFree(const void* p);

// The free blocks of each partition, smallest blocks first: what an
// operation took and gave back leaves them as they were.
std::array<S32, 8> H_MEMORY_FreeBlocks();

// Disposes of a received message: a message with an acknowledge semaphore is
// only acknowledged (it stays its sender's), any other is freed.
void H_MEMORY_vDumpMail(RTXCMSG* pMsg);

// A copy of the string in the heap.
char* U_UTILS_strdup(const char* z);
