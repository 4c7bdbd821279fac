#include "support/kernel_task.h"

#include <array>
#include <atomic>
#include <utility>

#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "support/wait_until.h"

namespace {
// Index = task number. Never destroyed: a task whose body has returned may
// still be unwinding its entry while the test's process runs its exit
// destructors, and nothing joins it first.
auto& s_bodies = *new std::array<std::function<void()>, ntasks + 1>;

template <TASK N>
void entry() {
  s_bodies[N]();
}

template <size_t... I>
constexpr std::array<TASK_ENTRY, sizeof...(I)> makeEntries(std::index_sequence<I...>) {
  return {&entry<static_cast<TASK>(I)>...};
}
const std::array<TASK_ENTRY, ntasks + 1> s_entries = makeEntries(std::make_index_sequence<ntasks + 1>{});
}  // namespace

ERC SUPPORT_eStartTask(TASK n, std::function<void()> body) {
  if (n < 1 || n > static_cast<TASK>(ntasks)) {
    return -lsTASK_INVALID;
  }
  // Written before the thread exists: its creation orders this write
  // before the task reads it.
  s_bodies[static_cast<size_t>(n)] = std::move(body);
  L_TASK_vSetTestEntry(n, s_entries[static_cast<size_t>(n)]);
  return L_TASK_Start(n);
}

void SUPPORT_vRunAsTask(TASK n, const std::function<void()>& fn) {
  std::atomic<bool> bDone{false};
  ASSERT_EQ(SUPPORT_eStartTask(n,
                               [&] {
                                 fn();
                                 bDone = true;
                               }),
            0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return bDone.load(); }));
}
