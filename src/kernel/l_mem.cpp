#include "kernel/l_mem.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

// A partition keeps one bit per block, set while the block is free, in
// 64-bit words. Taking a block claims the lowest set bit of the first word
// that has one with one compare-and-swap; freeing sets the bit again with
// one atomic or. No guard is taken on either path, so tasks that allocate
// and free messages many times a second never queue behind each other.
// The claim acquires and the free releases, so whatever the last owner
// wrote to a block happens before its next owner reads it.
//
// A taker that finds the partition exhausted and may wait counts itself as
// a sleeper, looks again and sleeps on the partition's count of frees; a
// free that finds a sleeper counts itself there and wakes one. Both sides
// use sequentially consistent operations (the free's bit before its look at
// the sleepers, the sleeper's count before its look at the bits), so either
// the free sees the sleeper or the sleeper sees the block.

namespace {
constexpr U32 BITS_PER_WORD = 64;

struct MAP_PARAM {
  U32 MParamBlockSize;  // bytes per block
  U32 MParamBlockMax;   // number of blocks, 0 for a free slot
};

struct BLOCK_CTRL_INFO {
  TASK BlockOwner;  // 0 free, otherwise the task that took the block (atomic access)
};

struct alignas(64) MAP_INFO {
  MAP_PARAM MapParam{};                     // geometry, fixed at creation
  BLOCK_CTRL_INFO* MapCtrlArray = nullptr;  // one owner per block
  U64* pFreeBits = nullptr;                 // bit i of word w: block 64w + i is free (atomic access)
  U32 u32Words = 0;                         // words of pFreeBits
  U8* MapBlockArray = nullptr;              // first byte of the partition's memory
  std::atomic<bool> bCreated{false};        // the slot holds a partition (published after set-up)
  std::atomic<U32> u32Frees{0};             // frees seen by sleepers: the word they sleep on
  std::atomic<U32> u32Sleepers{0};          // takers asleep until a block is freed
};

struct MAP_TABLE {
  std::array<MAP_INFO, L_MEM_SLOTS> maps;  // partition n at index n - 1
  L_SYNC_Mutex CreateMutex;                // serialises the taking of slots
  std::atomic<bool> bSlots{false};         // MEM_Init has run
};
L_SYNC_Forever<MAP_TABLE> s_table;

// The partition of a number, or none when the number is bad or its slot is
// free.
MAP_INFO* partition(MAP map) {
  if (map < 1 || map > static_cast<MAP>(L_MEM_SLOTS)) {
    return nullptr;
  }
  MAP_INFO& info = s_table->maps[static_cast<U32>(map) - 1];
  return info.bCreated.load(std::memory_order_acquire) ? &info : nullptr;
}

std::atomic_ref<TASK> owner(BLOCK_CTRL_INFO& ctrl) { return std::atomic_ref<TASK>(ctrl.BlockOwner); }

// The free block of lowest index, now the caller's; none when every block
// is taken.
void* takeFree(MAP_INFO& info, TASK me) {
  for (U32 w = 0; w < info.u32Words; ++w) {
    std::atomic_ref<U64> word(info.pFreeBits[w]);
    U64 u64Bits = word.load();
    while (u64Bits != 0) {
      const U64 u64Lowest = u64Bits & (~u64Bits + 1);
      // A failed exchange only reloads the bits for the next try.
      if (word.compare_exchange_weak(u64Bits, u64Bits & ~u64Lowest, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
        const U32 i = w * BITS_PER_WORD + static_cast<U32>(__builtin_ctzll(u64Lowest));
        owner(info.MapCtrlArray[i]).store(me, std::memory_order_relaxed);
        return info.MapBlockArray + static_cast<size_t>(i) * info.MapParam.MParamBlockSize;
      }
    }
  }
  return nullptr;
}

void* allocate(MAP map, bool bWait, const struct timespec* pDeadline) {
  MAP_INFO* pInfo = partition(map);
  if (pInfo == nullptr) {
    return nullptr;
  }
  TASK me = L_TASK_GetID(0);
  void* pBlock = takeFree(*pInfo, me);
  if (pBlock != nullptr || !bWait) {
    return pBlock;
  }
  pInfo->u32Sleepers.fetch_add(1);
  for (;;) {
    const U32 u32Seen = pInfo->u32Frees.load();
    pBlock = takeFree(*pInfo, me);
    if (pBlock != nullptr) {
      break;
    }
    if (!L_SYNC_bWordWait(&pInfo->u32Frees, u32Seen, pDeadline)) {
      pBlock = takeFree(*pInfo, me);
      break;
    }
  }
  pInfo->u32Sleepers.fetch_sub(1);
  return pBlock;
}
}  // namespace

void MEM_Init() {
  // The slots are built before main; the table defines no partitions of
  // its own, so every slot starts free. A second call changes nothing.
  s_table->bSlots.store(true, std::memory_order_release);
}

ERC L_MEM_Create(U8* pBody, U32 u32BlockSize, U32 u32BlockCount) {
  if (pBody == nullptr || u32BlockSize == 0 || u32BlockCount == 0) {
    return -lsMAP_INVALID;
  }
  MAP_TABLE& table = s_table.get();
  if (!table.bSlots.load(std::memory_order_acquire)) {
    return -lsMAP_NO_MEMORY;
  }
  L_SYNC_Lock lock(table.CreateMutex);
  for (U32 i = 0; i < L_MEM_SLOTS; ++i) {
    MAP_INFO& info = table.maps[i];
    if (info.bCreated.load(std::memory_order_relaxed)) {
      continue;
    }
    auto* pCtrl = static_cast<BLOCK_CTRL_INFO*>(std::calloc(u32BlockCount, sizeof(BLOCK_CTRL_INFO)));
    const U32 u32Words = (u32BlockCount + BITS_PER_WORD - 1) / BITS_PER_WORD;
    auto* pBits = static_cast<U64*>(std::calloc(u32Words, sizeof(U64)));
    if (pCtrl == nullptr || pBits == nullptr) {
      std::free(pCtrl);
      std::free(pBits);
      return -lsMAP_NO_MEMORY;
    }
    for (U32 i = 0; i < u32BlockCount; ++i) {
      pBits[i / BITS_PER_WORD] |= U64{1} << (i % BITS_PER_WORD);
    }
    info.MapParam = MAP_PARAM{u32BlockSize, u32BlockCount};
    info.MapCtrlArray = pCtrl;
    info.pFreeBits = pBits;
    info.u32Words = u32Words;
    info.MapBlockArray = pBody;
    // Published with everything above: a taker that finds the slot
    // created finds its tables too.
    info.bCreated.store(true, std::memory_order_release);
    return static_cast<ERC>(i + 1);
  }
  return -lsMAP_NONE_AVAIL;
}

void* L_MEM_Allocate(MAP map) { return allocate(map, false, nullptr); }

void* L_MEM_AllocateWait(MAP map) { return allocate(map, true, nullptr); }

void* L_MEM_AllocateWaitTicks(MAP map, TICKS n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutTicks(&deadline, n);
  return allocate(map, true, &deadline);
}

void* L_MEM_AllocateWaitSeconds(MAP map, U32 n) {
  struct timespec deadline;
  L_CLOCK_PrepTimeoutSeconds(&deadline, n);
  return allocate(map, true, &deadline);
}

ERC L_MEM_Free(MAP map, void* pBlock) {
  MAP_INFO* pInfo = partition(map);
  if (pInfo == nullptr) {
    return -lsMAP_INVALID;
  }
  // Compare addresses as integers: a foreign pointer is no element of the
  // partition's memory.
  uintptr_t uBase = reinterpret_cast<uintptr_t>(pInfo->MapBlockArray);
  uintptr_t uBlock = reinterpret_cast<uintptr_t>(pBlock);
  U64 u64Size = pInfo->MapParam.MParamBlockSize;
  if (uBlock < uBase || (uBlock - uBase) % u64Size != 0 ||
      (uBlock - uBase) / u64Size >= pInfo->MapParam.MParamBlockMax) {
    return -lsMAP_CROSSED;
  }
  U32 i = static_cast<U32>((uBlock - uBase) / u64Size);
  owner(pInfo->MapCtrlArray[i]).store(0, std::memory_order_relaxed);
  // Released: the next owner sees what this one wrote. Sequentially
  // consistent with the look at the sleepers (see the top of this file).
  std::atomic_ref<U64>(pInfo->pFreeBits[i / BITS_PER_WORD]).fetch_or(U64{1} << (i % BITS_PER_WORD));
  if (pInfo->u32Sleepers.load() > 0) {
    pInfo->u32Frees.fetch_add(1);
    L_SYNC_vWordWakeOne(&pInfo->u32Frees);
  }
  return lsSUCCESS;
}

S32 L_MEM_GetBlockSize(MAP map) {
  MAP_INFO* pInfo = partition(map);
  if (pInfo == nullptr) {
    return -lsMAP_INVALID;
  }
  return static_cast<S32>(pInfo->MapParam.MParamBlockSize);
}

S32 L_MEM_GetFreeBlocks(MAP map) {
  MAP_INFO* pInfo = partition(map);
  if (pInfo == nullptr) {
    return -lsMAP_INVALID;
  }
  S32 nFree = 0;
  for (U32 w = 0; w < pInfo->u32Words; ++w) {
    nFree += std::popcount(std::atomic_ref<U64>(pInfo->pFreeBits[w]).load(std::memory_order_relaxed));
  }
  return nFree;
}

void L_MEM_Debug() {
  log_me("memory block information (%d static %d dynamic)", static_cast<int>(nmaps),
         static_cast<int>(dnmaps));
  for (U32 n = 1; n <= L_MEM_SLOTS; ++n) {
    MAP_INFO& info = s_table->maps[n - 1];
    // A partition has no guard: the dump reads each owner once and
    // counts as available the blocks it found without one, so the count
    // and the list always agree (a block being taken or freed at that
    // moment shows on one side or the other). The lines are written
    // after the reading.
    MAP_PARAM param{};
    U32 u32Available = 0;
    std::vector<std::pair<U32, TASK>> owned;  // block index from 1, owner
    if (info.bCreated.load(std::memory_order_acquire)) {
      param = info.MapParam;
      for (U32 i = 0; i < param.MParamBlockMax; ++i) {
        const TASK taker = owner(info.MapCtrlArray[i]).load(std::memory_order_relaxed);
        if (taker != 0) {
          owned.emplace_back(i + 1, taker);
        }
      }
      u32Available = param.MParamBlockMax - static_cast<U32>(owned.size());
    }
    log_me("  %02d %s: available %d size %d max %d mutex.lock %d", static_cast<int>(n), get_memory_name(n),
           static_cast<int>(u32Available), static_cast<int>(param.MParamBlockSize),
           static_cast<int>(param.MParamBlockMax), 0);
    for (const auto& [u32Block, taker] : owned) {
      log_me("    blk #%d owned by task #%d (%s)", static_cast<int>(u32Block), static_cast<int>(taker),
             get_task_name(static_cast<U32>(taker)));
    }
  }
}
