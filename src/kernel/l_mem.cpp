#include "kernel/l_mem.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_sync.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {
struct MAP_PARAM {
    U32 MParamBlockSize;  // bytes per block
    U32 MParamBlockMax;   // number of blocks, 0 for a free slot
};

struct BLOCK_CTRL_INFO {
    TASK BlockOwner;  // 0 free, otherwise the task that took the block
};

struct MAP_INFO {
    MAP_PARAM MapParam{};                     // geometry, fixed at creation
    BLOCK_CTRL_INFO* MapCtrlArray = nullptr;  // one owner per block
    U8* MapBlockArray = nullptr;              // first byte of the partition's memory
    U32 u32Available = 0;                     // free blocks
    U32 u32LowestFree = 0;                    // no block below this index is free
    std::atomic<bool> bCreated{false};        // the slot holds a partition (published after set-up)
    std::atomic<bool> bLocked{false};         // the guard is held (the dump's lock state)
    L_SYNC_Mutex MapMutex;                    // guards the owners and the counts
    L_SYNC_Cond MapCond;                      // signalled when a block is freed
};

struct MAP_TABLE {
    std::array<MAP_INFO, L_MEM_SLOTS> maps;  // partition n at index n - 1
    L_SYNC_Mutex CreateMutex;                // serialises the taking of slots
    std::atomic<bool> bSlots{false};         // MEM_Init has run
};
L_SYNC_Forever<MAP_TABLE> s_table;

// The partition of a number, or none when the number is bad or its slot is
// free.
MAP_INFO* partition(MAP map)
{
    if (map < 1 || map > static_cast<MAP>(L_MEM_SLOTS)) {
        return nullptr;
    }
    MAP_INFO& info = s_table->maps[static_cast<U32>(map) - 1];
    return info.bCreated.load(std::memory_order_acquire) ? &info : nullptr;
}

// The free block of lowest index, now the caller's; the caller holds the
// guard.
void* takeLocked(MAP_INFO& info, TASK owner)
{
    if (info.u32Available == 0) {
        return nullptr;
    }
    for (U32 i = info.u32LowestFree; i < info.MapParam.MParamBlockMax; ++i) {
        if (info.MapCtrlArray[i].BlockOwner == 0) {
            info.MapCtrlArray[i].BlockOwner = owner;
            info.u32Available -= 1;
            info.u32LowestFree = i + 1;
            return info.MapBlockArray + static_cast<size_t>(i) * info.MapParam.MParamBlockSize;
        }
    }
    return nullptr;
}

void* allocate(MAP map, bool bWait, const struct timespec* pDeadline)
{
    MAP_INFO* pInfo = partition(map);
    if (pInfo == nullptr) {
        return nullptr;
    }
    TASK me = L_TASK_GetID(0);
    L_SYNC_ShownLock lock(pInfo->MapMutex, pInfo->bLocked);
    for (;;) {
        void* pBlock = takeLocked(*pInfo, me);
        if (pBlock != nullptr || !bWait) {
            return pBlock;
        }
        if (!lock.wait(pInfo->MapCond, pDeadline)) {
            return takeLocked(*pInfo, me);
        }
    }
}
} // namespace

void MEM_Init()
{
    // The slots are built before main; the table defines no partitions of
    // its own, so every slot starts free. A second call changes nothing.
    s_table->bSlots.store(true, std::memory_order_release);
}

ERC L_MEM_Create(U8* pBody, U32 u32BlockSize, U32 u32BlockCount)
{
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
        if (pCtrl == nullptr) {
            return -lsMAP_NO_MEMORY;
        }
        {
            L_SYNC_ShownLock mapLock(info.MapMutex, info.bLocked);
            info.MapParam = MAP_PARAM{u32BlockSize, u32BlockCount};
            info.MapCtrlArray = pCtrl;
            info.MapBlockArray = pBody;
            info.u32Available = u32BlockCount;
            info.u32LowestFree = 0;
        }
        info.bCreated.store(true, std::memory_order_release);
        return static_cast<ERC>(i + 1);
    }
    return -lsMAP_NONE_AVAIL;
}

void* L_MEM_Allocate(MAP map)
{
    return allocate(map, false, nullptr);
}

void* L_MEM_AllocateWait(MAP map)
{
    return allocate(map, true, nullptr);
}

void* L_MEM_AllocateWaitTicks(MAP map, TICKS n)
{
    struct timespec deadline;
    L_CLOCK_PrepTimeoutTicks(&deadline, n);
    return allocate(map, true, &deadline);
}

void* L_MEM_AllocateWaitSeconds(MAP map, U32 n)
{
    struct timespec deadline;
    L_CLOCK_PrepTimeoutSeconds(&deadline, n);
    return allocate(map, true, &deadline);
}

ERC L_MEM_Free(MAP map, void* pBlock)
{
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
    L_SYNC_ShownLock lock(pInfo->MapMutex, pInfo->bLocked);
    if (pInfo->MapCtrlArray[i].BlockOwner != 0) {
        pInfo->MapCtrlArray[i].BlockOwner = 0;
        pInfo->u32Available += 1;
    }
    if (i < pInfo->u32LowestFree) {
        pInfo->u32LowestFree = i;
    }
    pInfo->MapCond.signal();
    return lsSUCCESS;
}

S32 L_MEM_GetBlockSize(MAP map)
{
    MAP_INFO* pInfo = partition(map);
    if (pInfo == nullptr) {
        return -lsMAP_INVALID;
    }
    return static_cast<S32>(pInfo->MapParam.MParamBlockSize);
}

void L_MEM_Debug()
{
    log_me("memory block information (%d static %d dynamic)", static_cast<int>(nmaps), static_cast<int>(dnmaps));
    for (U32 n = 1; n <= L_MEM_SLOTS; ++n) {
        MAP_INFO& info = s_table->maps[n - 1];
        // The lock state is the one found on arrival; the counts and owners
        // are copied under the guard, so that the dump shows one consistent
        // moment, and written after it is released, so that no output (which
        // may block) ever happens under it.
        const bool bLocked = info.bLocked.load(std::memory_order_relaxed);
        MAP_PARAM param{};
        U32 u32Available = 0;
        std::vector<std::pair<U32, TASK>> owned;  // block index from 1, owner
        {
            L_SYNC_Lock lock(info.MapMutex);
            param = info.MapParam;
            u32Available = info.u32Available;
            if (info.bCreated.load(std::memory_order_acquire)) {
                for (U32 i = 0; i < param.MParamBlockMax; ++i) {
                    const TASK owner = info.MapCtrlArray[i].BlockOwner;
                    if (owner != 0) {
                        owned.emplace_back(i + 1, owner);
                    }
                }
            }
        }
        log_me("  %02d %s: available %d size %d max %d mutex.lock %d", static_cast<int>(n), get_memory_name(n),
               static_cast<int>(u32Available), static_cast<int>(param.MParamBlockSize),
               static_cast<int>(param.MParamBlockMax), bLocked ? 1 : 0);
        for (const auto& [u32Block, owner] : owned) {
            log_me("    blk #%d owned by task #%d (%s)", static_cast<int>(u32Block), static_cast<int>(owner),
                   get_task_name(static_cast<U32>(owner)));
        }
    }
}
