// Resource locks: 117 numbered recursive locks owned by task number. A task
// that holds a resource may take it again; it is free after the last of its
// nested takes is released. Callers treat 0 and -23 (lsMUTEX_NESTED) alike.
//
// Debug and test builds (SH_CHECKS) check the system's lock order on every
// blocking take and end the process loudly on an inversion.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/l_types.h"

// Creates the 117 records, all free (run first by main). The records are
// usable before it runs; a second call frees nothing that is held.
void MUTEX_Init();

// Takes the resource, waiting while another task holds it: 0 for a first
// take, -23 for a nested take by the holder, -21 (lsMUTEX_INVALID) for a
// number outside 1-117.
ERC L_MUTEX_LockWait(RESOURCE res);

// Takes it only when free or already the caller's: as above, or -22
// (lsMUTEX_BUSY) at once when another task holds it. Never blocks.
ERC L_MUTEX_Lock(RESOURCE res);

// As L_MUTEX_LockWait, but -22 when another task still holds the resource
// after n milliseconds (measured on the monotonic clock).
ERC L_MUTEX_LockTime(RESOURCE res, TICKS n);

// Releases one take: 0 when the resource became free, -23 while nested takes
// remain, -22 when the caller is not the holder (nothing changes), -21.
ERC L_MUTEX_Unlock(RESOURCE res);

// The holder's task number, 0 when free, -21 for a bad number.
TASK L_MUTEX_GetOwnerTaskID(RESOURCE res);

// The resource dump, written with the trace.
void L_MUTEX_Debug();

// Holds a resource for a scope: taken (waiting) on construction, released on
// every way out.
class L_MUTEX_Guard {
 public:
  explicit L_MUTEX_Guard(RESOURCE res) : m_res(res) { L_MUTEX_LockWait(res); }
  ~L_MUTEX_Guard() { L_MUTEX_Unlock(m_res); }
  L_MUTEX_Guard(const L_MUTEX_Guard&) = delete;
  L_MUTEX_Guard& operator=(const L_MUTEX_Guard&) = delete;

 private:
  RESOURCE m_res;  // the resource held
};

// A plain lock of a module's own, beside the system's resources: no owner,
// no nesting, no order check. A contended take sleeps in a kernel wait, so
// that the kernel's test clock counts the taker as waiting (a plain
// std::mutex would hold that clock still while its holder sleeps on it).
// Usable with std::lock_guard.
class L_MUTEX_Plain {
 public:
  void lock();
  bool try_lock();
  void unlock();

 private:
  std::atomic<uint32_t> m_u32Word{0};  // 0 free, 1 held, 2 held with sleepers
};
