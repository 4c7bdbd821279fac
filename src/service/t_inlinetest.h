// The factory in-line test task (task 27, mailbox 26, published as "TTST"):
// idle until a line beginning with '?' claims the free serial channel 2;
// then it puts the unit into the test state for the rest of the run (system
// state 9, its own screen and every key, the sonar tasks and the chart task
// stopped, channel 2 held) and answers the station's frames '#', a command
// letter, optional data and CR or LF. Every line it sends ends with CR LF.
#pragma once

#include "graphics/g_bmp.h"
#include "kernel/l_timer.h"
#include "kernel/l_types.h"
#include "service/h_inlinetest.h"
#include "service/u_inlinetest.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"

// The task's entry; never returns.
void T_INLINETEST_vMain(void);

// Queues the text on channel 2, a character at a time (waiting while the
// queue is full), then CR LF.
void T_INLINETEST_vSendString(const U8* pu8Text);

// The test screen's layer (IN_LINE_TEST_LAYER): what the current test
// shows (the status text while none runs), under the task's lock; during the
// keypad walk each drawing also sends the prompt of the step expected.
void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Whether the unit is in the test state.
BOOLEAN T_INLINETEST_bInTest(void);

// The status text shown while no test runs (a copy, under the task's lock).
void T_INLINETEST_vStatusText(char* zOut, U32 u32Size);

// Splits a 't' frame's data in place at its commas into at most 16 text
// fields; the first names the test (it becomes the current test). The
// fields after it, the unused ones null.
char** scan_strs(char* cptr);

// The device callback of the Bluetooth check's adapter search: 1 when the
// adapter dev_id (its HCI socket s) holds a connection to the address at
// arg (a bdaddr_t*), else 0.
int find_conn(int s, int dev_id, long arg);

// The authentication chip's u32Count registers from u8First on, read over
// the open bus fd: 0, or -1 when a thousand transfers or reads failed.
int read_mfi_regs(int fd, U16 u16Address, U8 u8First, U32 u32Count, U8* pu8Data);

// Sends the line of a pod test's result: 1 "PASS", 2 "FAILED - timeout",
// 3 "FAILED - not enough parameters", 4 "FAILED - FAULT or OVERTEMP",
// 5 "Encoder Count = " and the position; nothing for any other result.
void T_INLINETEST_vMSSTestResults(U32 u32Result, U32 u32Position);

// Where the task would end the process ('x' with status 10), erase the
// store ('e'), run a shell command line ('l', 'm', 'v'), read the clock of
// its timed waits, wait for a character of channel 2 and pause (the chip and
// Bluetooth checks). Tests and fuzz targets put their own in; a null member,
// or a null table, keeps the system's.
typedef struct {
  void (*pfnEnd)(int nStatus);            // the process would end with this status
  void (*pfnErase)(void);                 // the tasks would stop and the store be erased
  int (*pfnShell)(const char* zCommand);  // the shell's status of the command line
  U32 (*pfnTicks)(void);                  // the 1-ms clock of the timed measurements
  // A character of channel 2 within u32Ticks ticks: TRUE and the queue
  // entry, or FALSE when none came in time.
  BOOLEAN (*pfnGetChar)(U16* pu16Entry, U32 u32Ticks);
  void (*pfnPause)(U32 u32Micros);  // a pause of the chip and Bluetooth checks
} T_INLINETEST_HOOKS;
void T_INLINETEST_vSetHooks(const T_INLINETEST_HOOKS* pHooks);

// --- for in-process tests and fuzz targets, the task not running -----------------

// Puts the task's state where the entry leaves it (the test state, driven
// by the station, its timer allocated for the calling thread) without the
// entry's steps.
void T_INLINETEST_vTakeTestState(void);
// The receiver: takes every character in channel 2's receive queue and runs
// each complete frame. FALSE when a handler refused.
BOOLEAN T_INLINETEST_bHandleRX(void);
// A key event, as the task hands it over under its lock.
void T_INLINETEST_vHandleKeys(const MSG_KEY_CHANGE* pMessage);
// A tick of the task's timer.
void T_INLINETEST_vTimerTick(void);
// The result of the current test.
TEST_RESULT T_INLINETEST_eTestResult(void);
// The task's timer (null before the task took one).
CLKBLK* T_INLINETEST_pTimer(void);
