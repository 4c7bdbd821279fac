// Waits for a condition that no kernel object signals (a state another
// thread reaches), checking it again and again up to a time limit.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

// TRUE as soon as bCondition() holds, false when nMillis pass first.
bool SUPPORT_bWaitUntil(const std::function<bool()>& bCondition, int nMillis = 5000);

// The bound of a wait on the machine's clock for an event that must come (a
// reply on a line, a peer program's end, a task's answer in a test off the
// test clock): minutes, so that a loaded machine only makes the wait
// longer. It ends a test whose event never comes and is never what a test
// asserts; the order of the events is.
constexpr int SUPPORT_EVENT_WAIT_MS = 120000;

// The moment at which one side of a race test acts (a lock released, a
// semaphore signalled), as steady-clock nanoseconds; 0 while unset. The
// moment, not a signal, is the point of such a test: it is swept across the
// other side's time-out.
void SUPPORT_vSetMoment(std::atomic<long long>& at, long long nNanosFromNow);
// Spins until the moment has been set and has come (at most 10 s), then
// clears it.
void SUPPORT_vAwaitMoment(std::atomic<long long>& at);

// A thread of the test that acts on the unit (presses keys, writes what the
// unit reads): on the test clock it counts as one of the unit's threads, so
// that the unit's time moves only while it waits, as the unit's own threads
// do. Its waits must be the kernel's or SUPPORT_bWaitUntil.
std::thread SUPPORT_unitThread(std::function<void()> body);
