// The kernel object tables, built from lsvc.def.
#include "kernel/lsvc.h"

#include <cstddef>

namespace {

// Each kind's numbers must run 1, 2, 3 ... in the order of lsvc.def, since
// the tables below are indexed by position.
template <std::size_t N>
constexpr bool bNumberedInOrder(const int (&anNumbers)[N]) {
  // Checks each position against its expected number: {1, 2, 3} passes, while {1, 3} fails at
  // position 1, since 3 is not 2.
  for (std::size_t i = 0; i < N; ++i) {
    if (anNumbers[i] != static_cast<int>(i + 1)) return false;
  }
  return true;
}

// The task numbers in the order lsvc.def lists them, kept only for the build-time checks below;
// nothing reads them at run time.
constexpr int s_anTaskNumbers[] = {
#define LSVC_TASK(number, name, stack, priority, entry) number,
#include "kernel/lsvc.def"
};
constexpr int s_anMboxNumbers[] = {
#define LSVC_MBOX(number, name) number,
#include "kernel/lsvc.def"
};
constexpr int s_anSemaNumbers[] = {
#define LSVC_SEMA(number, name) number,
#include "kernel/lsvc.def"
};
constexpr int s_anResNumbers[] = {
#define LSVC_RES(number, name) number,
#include "kernel/lsvc.def"
};
constexpr int s_anQueueNumbers[] = {
#define LSVC_QUEUE(number, name, width, depth) number,
#include "kernel/lsvc.def"
};

// A missing, extra or out-of-order line stops the build. If lsvc.def listed 70 tasks, sizeof /
// sizeof(int) would give 70, which is not ntasks (71).
static_assert(sizeof(s_anTaskNumbers) / sizeof(int) == ntasks && bNumberedInOrder(s_anTaskNumbers));
static_assert(sizeof(s_anMboxNumbers) / sizeof(int) == nmboxes && bNumberedInOrder(s_anMboxNumbers));
static_assert(sizeof(s_anSemaNumbers) / sizeof(int) == nsemas && bNumberedInOrder(s_anSemaNumbers));
static_assert(sizeof(s_anResNumbers) / sizeof(int) == nres && bNumberedInOrder(s_anResNumbers));
static_assert(sizeof(s_anQueueNumbers) / sizeof(int) == nqueues && bNumberedInOrder(s_anQueueNumbers));

}  // namespace

// Each row takes only the stack size and priority from lsvc.def. The entry column is dropped and
// left null.
const TASK_PARAM TaskParams[ntasks] = {
#define LSVC_TASK(number, name, stack, priority, entry) {stack, priority, nullptr},
#include "kernel/lsvc.def"
};

const QUEUE_PARAM QueueParams[nqueues] = {
#define LSVC_QUEUE(number, name, width, depth) {width, depth},
#include "kernel/lsvc.def"
};

// The name of task n sits at index n. Index 0 holds the empty string and index 72
// (MAINTHREAD_TASK) holds "MAINTHREAD", so there are ntasks + 2 entries. #name turns the enum name
// into its text, for example UARTTASK into "UARTTASK".
const char* const str_tasks[ntasks + 2] = {
    "",
#define LSVC_TASK(number, name, stack, priority, entry) #name,
#include "kernel/lsvc.def"
    "MAINTHREAD",
};

// Only index 0 is added ahead of the names, so mailbox n reads index n.
const char* const str_mailboxes[nmboxes + 1] = {
    "",
#define LSVC_MBOX(number, name) #name,
#include "kernel/lsvc.def"
};

const char* const str_semaphores[nsemas + 1] = {
    "",
#define LSVC_SEMA(number, name) #name,
#include "kernel/lsvc.def"
};

const char* const str_mutexes[nres + 1] = {
    "",
#define LSVC_RES(number, name) #name,
#include "kernel/lsvc.def"
};

const char* const str_queues[nqueues + 1] = {
    "",
#define LSVC_QUEUE(number, name, width, depth) #name,
#include "kernel/lsvc.def"
};

// Only the empty entry 0 exists, because nmaps is 0.
const char* const str_memblocks[1] = {""};
