// The factory in-line test task (task 27, mailbox 26, published as "TTST"):
// idle until a line beginning with '?' claims the free serial channel 2;
// then it puts the unit into the test state for the rest of the run (system
// state 9, its own screen and every key, the sonar tasks and the chart task
// stopped, channel 2 held) and answers the station's frames '#', a command
// letter, optional data and CR or LF. Every line it sends ends with CR LF.
#pragma once

#include "graphics/g_bmp.h"
#include "kernel/l_types.h"
#include "service/u_inlinetest.h"
#include "ui/t_view.h"

// The task's entry; never returns.
void T_INLINETEST_vMain(void);

// Queues the text on channel 2, a character at a time (waiting while the
// queue is full), then CR LF.
void T_INLINETEST_vSendString(const U8* pu8Text);

// The test screen's layer (IN_LINE_TEST_LAYER). Least version: the status
// text on the plain screen.
void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Whether the unit is in the test state.
BOOLEAN T_INLINETEST_bInTest(void);

// The status text shown while no test runs (a copy, under the task's lock).
void T_INLINETEST_vStatusText(char* zOut, U32 u32Size);

// Where the task would end the process ('x' with status 10), erase the
// store ('e') and run a shell command line ('l', 'm', 'v'). Fuzz targets put
// their own in; null puts the system's back.
typedef struct {
  void (*pfnEnd)(int nStatus);            // the process would end with this status
  void (*pfnErase)(void);                 // the tasks would stop and the store be erased
  int (*pfnShell)(const char* zCommand);  // the shell's status of the command line
} T_INLINETEST_HOOKS;
void T_INLINETEST_vSetHooks(const T_INLINETEST_HOOKS* pHooks);
