#include "platform/h_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/error.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mem.h"
#include "kernel/l_utils.h"
#include "platform/u_reset.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SH_HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SH_HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define SH_HEAP_IS_POISONED(p, n) \
  (__asan_region_is_poisoned(const_cast<void*>(static_cast<const void*>(p)), (n)) != nullptr)
#else
#define SH_HEAP_POISON(p, n) ((void)(p), (void)(n))
#define SH_HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#define SH_HEAP_IS_POISONED(p, n) ((void)(p), (void)(n), false)
#endif

// Every block begins with a header whose last 4 bytes hold the number of the
// block's partition (little-endian); the caller's memory follows it. The
// header is 16 bytes rather than 4 so that the caller's memory is aligned for
// any type on a 64-bit host; each partition keeps its usable size and block
// count, and its block stride grows to the next multiple of 16.

namespace {
constexpr U32 HEADER_BYTES = 16;
constexpr U32 ALIGNMENT = 16;
constexpr U32 PARTITIONS = 8;

constexpr U32 stride(U32 u32Usable) {
  return (u32Usable + HEADER_BYTES + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
}

struct tag_MAP_CONFIG {
  size_t partition_body;  // start of the partition in s_partitionData
  U32 partition_size;     // block stride in bytes
  U32 partition_count;    // number of blocks
};

struct tag_MAP_LIST {
  U32 partition_size;  // usable bytes of a block
  MAP map;             // kernel partition number
};

// The partitions' usable sizes and block counts: the memory budget of the
// whole system.
struct USABLE_ROW {
  U32 u32Usable;  // bytes the caller may use
  U32 u32Count;   // blocks
};
constexpr std::array<USABLE_ROW, PARTITIONS> s_rows = {{
    {60, 4050},
    {340, 1500},
    {1024, 120},
    {4096, 600},
    {8796, 250},
    {16384, 15},
    {131076, 10},
    {409696, 8},
}};

constexpr std::array<tag_MAP_CONFIG, PARTITIONS> makeConfig() {
  std::array<tag_MAP_CONFIG, PARTITIONS> config{};
  size_t body = 0;
  for (U32 i = 0; i < PARTITIONS; ++i) {
    config[i] = tag_MAP_CONFIG{body, stride(s_rows[i].u32Usable), s_rows[i].u32Count};
    body += static_cast<size_t>(config[i].partition_size) * config[i].partition_count;
  }
  return config;
}
constexpr std::array<tag_MAP_CONFIG, PARTITIONS> s_partitionConfig = makeConfig();
constexpr size_t HEAP_BYTES = s_partitionConfig[PARTITIONS - 1].partition_body +
                              static_cast<size_t>(s_partitionConfig[PARTITIONS - 1].partition_size) *
                                  s_partitionConfig[PARTITIONS - 1].partition_count;

// Under AddressSanitizer the heap marks what no caller may touch: free
// blocks, headers and the padding after each usable size. A write past a
// block or into a freed one is then reported where it happens.

// The heap's memory; zero at program start, never returned to the system.
alignas(ALIGNMENT) U8 s_partitionData[HEAP_BYTES];

std::array<tag_MAP_LIST, PARTITIONS> s_partitions{};  // by usable size, ascending
U32 s_u32Partitions = 0;                              // rows of s_partitions in use
std::once_flag s_setupOnce;

// Seconds an exhausted allocation waits before the fatal error; 0 none.
std::atomic<U32> s_u32WaitLimit{0};

// Adds a partition to the rows in use, keeping them in ascending usable
// size (the search for the smallest that fits relies on it). At most one
// row per partition is ever added.
void insertBySize(const tag_MAP_LIST& partition) {
  U32 i = s_u32Partitions;
  if (i >= PARTITIONS) return;
  for (; i > 0 && s_partitions[i - 1].partition_size > partition.partition_size; --i) {
    s_partitions[i] = s_partitions[i - 1];
  }
  s_partitions[i] = partition;
  ++s_u32Partitions;
}

void setup() {
  std::call_once(s_setupOnce, [] {
    MEM_Init();
    for (U32 i = 0; i < PARTITIONS; ++i) {
      const tag_MAP_CONFIG& row = s_partitionConfig[i];
      if (row.partition_size == 0 || row.partition_count == 0) {
        continue;
      }
      ERC map = L_MEM_Create(s_partitionData + row.partition_body, row.partition_size, row.partition_count);
      if (map > 0) {
        // The usable size, not the stride: the padding that aligns
        // the next block is no one's to use.
        insertBySize(tag_MAP_LIST{s_rows[i].u32Usable, map});
        SH_HEAP_POISON(s_partitionData + row.partition_body,
                       static_cast<size_t>(row.partition_size) * row.partition_count);
      }
    }
  });
}

[[noreturn]] void tooLarge() {
  ERROR_error(__FILE__, __LINE__, "Requesting a partition that is too large");
  U_RESET_vReset(FALSE, FALSE);
}

// Index in s_partitions of the smallest partition that fits; fatal when
// none does.
U32 fitting(U64 u64Size) {
  for (U32 i = 0; i < s_u32Partitions; ++i) {
    if (s_partitions[i].partition_size >= u64Size) {
      return i;
    }
  }
  tooLarge();
}

void* userPointer(void* pBlock, const tag_MAP_LIST& partition) {
  MAP map = partition.map;
  U8* pHeader = static_cast<U8*>(pBlock) + HEADER_BYTES - 4;
  SH_HEAP_UNPOISON(pHeader, 4 + static_cast<size_t>(partition.partition_size));
  U32 u32Map = static_cast<U32>(map);
  pHeader[0] = static_cast<U8>(u32Map);
  pHeader[1] = static_cast<U8>(u32Map >> 8);
  pHeader[2] = static_cast<U8>(u32Map >> 16);
  pHeader[3] = static_cast<U8>(u32Map >> 24);
  return static_cast<U8*>(pBlock) + HEADER_BYTES;
}

// A block of partition iFirst or, when it is exhausted, of the next larger
// ones, without waiting; none when all are exhausted.
void* tryFrom(U32 iFirst) {
  for (U32 i = iFirst; i < s_u32Partitions; ++i) {
    void* pBlock = L_MEM_Allocate(s_partitions[i].map);
    if (pBlock != nullptr) {
      return userPointer(pBlock, s_partitions[i]);
    }
  }
  return nullptr;
}

void* allocateFrom(U32 iFirst) {
  void* p = tryFrom(iFirst);
  if (p != nullptr) {
    return p;
  }
  // Every partition from the fitting size up is exhausted: wait for a
  // block of the fitting one.
  const U32 u32Limit = s_u32WaitLimit.load();
  if (u32Limit == 0) {
    return userPointer(L_MEM_AllocateWait(s_partitions[iFirst].map), s_partitions[iFirst]);
  }
  void* pBlock = L_MEM_AllocateWaitSeconds(s_partitions[iFirst].map, u32Limit);
  if (pBlock == nullptr) {
    ERROR_error(__FILE__, __LINE__, "Out of memory at start");
    U_RESET_vReset(FALSE, FALSE);
  }
  return userPointer(pBlock, s_partitions[iFirst]);
}

bool inHeap(const void* p) {
  auto u = reinterpret_cast<uintptr_t>(p);
  auto uBase = reinterpret_cast<uintptr_t>(s_partitionData);
  return u >= uBase + HEADER_BYTES && u < uBase + HEAP_BYTES;
}

// The partition number stored before a caller's pointer.
MAP partitionOf(const void* p) {
  const U8* pHeader = static_cast<const U8*>(p) - 4;
  return static_cast<MAP>(static_cast<U32>(pHeader[0]) | static_cast<U32>(pHeader[1]) << 8 |
                          static_cast<U32>(pHeader[2]) << 16 | static_cast<U32>(pHeader[3]) << 24);
}

// The partition of a caller's pointer as its header names it, or none when
// the header cannot be read (a freed block under the sanitizer) or names no
// partition of the heap.
const tag_MAP_LIST* headerPartition(const void* p) {
  if (SH_HEAP_IS_POISONED(static_cast<const U8*>(p) - 4, 4)) {
    return nullptr;
  }
  MAP map = partitionOf(p);
  for (U32 i = 0; i < s_u32Partitions; ++i) {
    if (s_partitions[i].map == map) {
      return &s_partitions[i];
    }
  }
  return nullptr;
}

// p is the caller's address of a block of that partition.
bool isBlockOf(const void* p, const tag_MAP_LIST& partition) {
  for (U32 i = 0; i < PARTITIONS; ++i) {
    if (s_rows[i].u32Usable != partition.partition_size) {
      continue;
    }
    const tag_MAP_CONFIG& row = s_partitionConfig[i];
    auto uBody = reinterpret_cast<uintptr_t>(s_partitionData + row.partition_body);
    auto uBlock = reinterpret_cast<uintptr_t>(p) - HEADER_BYTES;
    return uBlock >= uBody && (uBlock - uBody) % row.partition_size == 0 &&
           (uBlock - uBody) / row.partition_size < row.partition_count;
  }
  return false;
}
}  // namespace

void* H_MEMORY_pvMalloc(U32 u32Size) {
  setup();
  return allocateFrom(fitting(u32Size));
}

void H_MEMORY_vSetWaitLimit(U32 u32Seconds) { s_u32WaitLimit.store(u32Seconds); }

void* H_MEMORY_pvMallocNoWait(U32 u32Size) {
  setup();
  U32 iFirst = fitting(u32Size);
  void* p = tryFrom(iFirst);
  if (p != nullptr) {
    return p;
  }
  void* pBlock = L_MEM_Allocate(s_partitions[iFirst].map);
  return pBlock != nullptr ? userPointer(pBlock, s_partitions[iFirst]) : nullptr;
}

void* H_MEMORY_pvCalloc(U32 u32Count, U32 u32Size) {
  // The product is taken in 64 bits: a wrapped 32-bit product would hand
  // out a block smaller than the caller's array.
  U64 u64Bytes = static_cast<U64>(u32Count) * u32Size;
  setup();
  void* p = allocateFrom(fitting(u64Bytes));
  std::memset(p, 0, u64Bytes);
  return p;
}

void* H_MEMORY_pvRealloc(void* p, U32 u32Size) {
  setup();
  if (p == nullptr) {
    return allocateFrom(fitting(u32Size));
  }
  U32 iFirst = fitting(u32Size);
  const tag_MAP_LIST* pOld = inHeap(p) ? headerPartition(p) : nullptr;
  if (pOld == nullptr) {
    // Nothing is known of a foreign block's size: it cannot be copied.
    log_me("[%d]%s: address %p is no block of the message heap", __LINE__, __func__, p);
    return allocateFrom(iFirst);
  }
  if (s_partitions[iFirst].map == pOld->map) {
    return p;
  }
  void* pNew = allocateFrom(iFirst);
  std::memcpy(pNew, p, std::min(pOld->partition_size, s_partitions[iFirst].partition_size));
  H_MEMORY_vFree(p);
  return pNew;
}

void H_MEMORY_vFree(const void* p) {
  if (p == nullptr) {
    return;
  }
  if (!inHeap(p)) {
    // Not a block of the heap: freeing it would corrupt a partition.
    log_me("[%d]%s: address %p is not in the message heap", __LINE__, __func__, p);
    return;
  }
  const tag_MAP_LIST* pPartition = headerPartition(p);
  if (pPartition == nullptr || !isBlockOf(p, *pPartition)) {
    // A block freed before, or an address inside a block: the
    // partition would refuse it (or free it once only); nothing to do.
    return;
  }
  // Marked before the block goes back: once free, another task may take
  // it at once.
  SH_HEAP_POISON(static_cast<const U8*>(p) - 4, 4 + static_cast<size_t>(pPartition->partition_size));
  L_MEM_Free(pPartition->map, const_cast<U8*>(static_cast<const U8*>(p)) - HEADER_BYTES);
}

std::array<S32, 8> H_MEMORY_FreeBlocks() {
  setup();
  std::array<S32, 8> free{};
  for (U32 i = 0; i < s_u32Partitions; ++i) {
    free[i] = L_MEM_GetFreeBlocks(s_partitions[i].map);
  }
  return free;
}

void H_MEMORY_vDumpMail(RTXCMSG* pMsg) {
  if (pMsg == nullptr) {
    return;
  }
  if (pMsg->sema != 0) {
    // The sender keeps an acknowledged message.
    L_MBOX_AckMessage(pMsg);
    return;
  }
  H_MEMORY_vFree(pMsg);
}

char* U_UTILS_strdup(const char* z) {
  size_t n = std::strlen(z) + 1;
  auto* pCopy = static_cast<char*>(
      H_MEMORY_pvMalloc(static_cast<U32>(std::min<size_t>(n, H_MEMORY_MAX_REQUEST + 1ULL))));
  std::memcpy(pCopy, z, n);
  return pCopy;
}
