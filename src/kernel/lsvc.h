// The kernel object tables: how many objects of each kind exist, their numbers
// as named constants, the task and queue tables and the name of every object.
// Everything comes from lsvc.def; nothing writes these tables at run time.
#pragma once

#include "kernel/l_types.h"

// Object counts. Number 0 is never a valid object: it ends semaphore lists and
// means "none" as an acknowledge or bound semaphore.
constexpr U32 ntasks = 71;   // tasks 1-71; 72 is every thread outside the table
constexpr U32 nmboxes = 81;  // mailboxes 1-81
constexpr U32 nsemas = 317;  // semaphores 1-317
constexpr U32 nres = 117;    // resource locks 1-117
constexpr U32 ntmrs = 75;    // timers (known by their control blocks, no names)
constexpr U32 nqueues = 13;  // queues 1-13
constexpr U32 nmaps = 0;     // partitions defined by the table
constexpr U32 dnmaps = 8;    // partitions created at run time

// The task number of the main thread and of every thread that is no task.
constexpr TASK MAINTHREAD_TASK = 72;

// Task numbers (UARTTASK = 2 ...).
enum LSVC_TASK_ID : S32 {
#define LSVC_TASK(number, name, stack, priority, entry) name = number,
#include "kernel/lsvc.def"
};

// Mailbox numbers (M_VIEW = 5 ...).
enum LSVC_MBOX_ID : S32 {
#define LSVC_MBOX(number, name) name = number,
#include "kernel/lsvc.def"
};

// Semaphore numbers (SEMA_VIEW_UPDATE = 104 ...).
enum LSVC_SEMA_ID : S32 {
#define LSVC_SEMA(number, name) name = number,
#include "kernel/lsvc.def"
};

// Resource lock numbers (RES_DATABASE = 1 ...).
enum LSVC_RES_ID : S32 {
#define LSVC_RES(number, name) name = number,
#include "kernel/lsvc.def"
};

// The transducer module's own lock, which serialises its switches between
// the ping and sonar history tasks. The table has no number for it: it
// takes that of the 3-D history, a left-out feature that never takes it.
constexpr RESOURCE RES_TRANSDUCER = RES_3D_HISTORY;

// Queue numbers (Q_PING = 9 ...).
enum LSVC_QUEUE_ID : S32 {
#define LSVC_QUEUE(number, name, width, depth) name = number,
#include "kernel/lsvc.def"
};

// A task's entry function: no arguments, no result. Each task's module
// defines its own; the kernel does not name them (see TaskParams).
typedef void (*TASK_ENTRY)(void);

// One row of the task table; task number = row + 1.
typedef struct {
  U16 TParamStackSize;             // stack bytes the task asks for
  PRIORITY TParamPriority;         // table priority, smaller is more urgent
  TASK_ENTRY TParamStartFunction;  // the task's entry function (see TaskParams)
} TASK_PARAM;

// One row of the queue table; queue number = row + 1.
typedef struct {
  U32 QParamWidth;  // bytes per element
  U32 QParamDepth;  // elements
} QUEUE_PARAM;

// The kernel's rows carry no entry function: the entries belong to the
// folders above the kernel, and the program hands them over at start
// (L_TASK_vSetEntries), so that the kernel links without the tasks' code.
extern const TASK_PARAM TaskParams[ntasks];
extern const QUEUE_PARAM QueueParams[nqueues];

// Name tables indexed by object number; entry 0 is the empty string.
// Read them through the get_*_name lookups of l_utils, which check the range.
extern const char* const str_tasks[ntasks + 2];  // 72 is "MAINTHREAD"
extern const char* const str_mailboxes[nmboxes + 1];
extern const char* const str_semaphores[nsemas + 1];
extern const char* const str_mutexes[nres + 1];
extern const char* const str_queues[nqueues + 1];
extern const char* const str_memblocks[1];
