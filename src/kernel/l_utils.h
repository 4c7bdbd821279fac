// Program entry and command line, the trace, the kernel dump with its
// debugging exits (interrupt, "quit_sec", the "debug_sec" watchdog), the
// common process end, object name lookups, the data directory and plain
// threads.
#pragma once

#include <pthread.h>

#include "kernel/l_types.h"

// Options of the command line (process-wide, set before any task starts).
extern U64 quit_seconds;             // "quit_sec" n: n x 1000 milliseconds, 0 off
extern U32 debug_seconds;            // "debug_sec" n: watchdog period, 0 off
extern U32 opt_fakekey;              // "fake_key" n: key state to press, -1 off
extern U64 opt_sleeper;              // "sleeper" n: n x 1000 (default 1000)
extern BOOLEAN opt_fake_transducer;  // "fake_transducer"
extern BOOLEAN opt_nolog;            // "no_log": the trace writes nothing
extern BOOLEAN opt_noadc;            // "no_adc" (also set when the inputs cannot be opened)
extern BOOLEAN opt_fsync;            // "fsync": sync standard output after each line
extern BOOLEAN opt_nodisclaimer;     // "nodisclaimer"
extern BOOLEAN opt_notone;           // "notone"

// The process entry of sonarhead: ignores SIGPIPE, traces the start line,
// reads the option words, initialises the kernel and calls pvMain, the
// system's Main (the kernel starts no task of its own accord). The tasks'
// entries must have been handed over (L_TASK_vSetEntries): a task without
// one ends the program with "task %d %s has no entry function", status 1.
int L_UTILS_main(int argc, char** argv, void (*pvMain)(void));

// Initialises the kernel objects in their order: resource locks, semaphores,
// partitions, timers, mailboxes, queues, tasks. main runs it once; test
// programs call it instead of main.
void L_UTILS_vInitKernel(void);

// One trace line "%5d.%03d %5d.%03d %2d %s %s\r\n" on standard output: time
// since the previous line, the monotonic clock, the caller's task number and
// name, the text (cut at 255 characters). Ends the process with status 4 at
// the first line at or after "quit_sec".
void log_me(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Traces "exit from file %s line #%d status %d", flushes all output and ends
// the process with the status.
[[noreturn]] void lm_exit(const char* file, int line, int status);

// The command-line error exit: one trace line (even with "no_log"), then
// status 1.
[[noreturn]] void bail_out(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes every kernel object to standard error (tasks, timers, semaphores,
// queues, resource locks, mailboxes, partitions) and marks the calling task
// as the one dumping, so that other tasks' trace lines wait.
void L_UTILS_vKernelDump(void);

// value's text in the radix: "-" for a negative value, digits 0-9 then A-Z.
char* itoa(int value, char* out, int radix);
// The leading run of digits and letters read in base 16 (letters 10-35).
long atoh(const char* text);

// Traces the calling thread's scheduling (on the first call also the range
// of the real-time policy).
void show_linux_priority(const char* name);

// Sets first-in-first-out scheduling at priority 98 on the calling thread.
// Where the system refuses it (an unprivileged container), the thread stays
// at the ordinary level, the trace says so once per process, and the result
// is FALSE; nothing else changes.
BOOLEAN L_UTILS_bSetRealtimePriority(const char* name);

// Object names by number; "INVALID" beyond a table's end.
const char* get_task_name(U32 n);
const char* get_mailbox_name(U32 n);
const char* get_semaphore_name(U32 n);  // "RC_TIMEOUT" for -1
const char* get_mutex_name(U32 n);
const char* get_queue_name(U32 n);
const char* get_memory_name(U32 n);  // knows only entry 0

// The data directory: "VARNOTH_CWD", or "/usr/varnoth" when it is not set.
// Looked up on the first call and kept.
const char* L_UTILS_cpGetPathnamePtr(void);

// Sets the system date to a UTC time in seconds since 1970, only when it
// differs by 3600 s or more from the last time set this way, by running the
// shell command "date -u -s YYYY.MM.DD-hh:mm:ss > /dev/null" through the
// command runner. Under a scratch root the runner never sets the machine's
// clock: it appends the command as a line of the record "/tmp/system-clock"
// in the root.
void L_UTILS_vSetSysDate(U32 seconds);

// Runs one shell command; 0 when it succeeded.
typedef int (*L_UTILS_COMMAND_RUNNER)(const char* zCommand);
// Replaces the runner of L_UTILS_vSetSysDate (tests); null puts the standard
// one back.
void L_UTILS_vSetCommandRunner(L_UTILS_COMMAND_RUNNER pRunner);
// Runs a clock-setting shell command through the same runner (under a
// scratch root a line of the clock record); its result, 0 when it succeeded.
int L_UTILS_nRunCommand(const char* zCommand);

// Runs a shell command as system() does and gives its result; while it
// runs, L_UTILS_vReapOneChild leaves every child alone, so that the
// command's exit status is its own to collect. Blocks until the command ends.
int L_UTILS_nSystem(const char* zCommand);
// Collects one ended child process of the program without waiting (no
// zombie stays behind), unless an L_UTILS_nSystem command is under way: its
// shell could be the child that ended. Never blocks.
void L_UTILS_vReapOneChild();

// Starts a plain thread (no task; it counts as task 72) on a stack of at
// least 24576 bytes. The thread handle, or 0 when it cannot be created.
pthread_t L_UTILS_threadCreateSimpleThread(const char* name, void* (*pStart)(void*), void* pArg);

// The entry of task 1; returns at once.
void rtxcbug(void);
