// Waits for a condition that no kernel object signals (a state another
// thread reaches), checking it again and again up to a time limit.
#pragma once

#include <atomic>
#include <functional>

// TRUE as soon as bCondition() holds, false when nMillis pass first.
bool SUPPORT_bWaitUntil(const std::function<bool()>& bCondition, int nMillis = 5000);

// The moment at which one side of a race test acts (a lock released, a
// semaphore signalled), as steady-clock nanoseconds; 0 while unset. The
// moment, not a signal, is the point of such a test: it is swept across the
// other side's time-out.
void SUPPORT_vSetMoment(std::atomic<long long>& at, long long nNanosFromNow);
// Spins until the moment has been set and has come (at most 10 s), then
// clears it.
void SUPPORT_vAwaitMoment(std::atomic<long long>& at);
