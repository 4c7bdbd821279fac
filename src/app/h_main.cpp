// Main: creates the settings database, binds the task mailboxes, prepares
// unit conversion and file syncing, and starts the tasks in their order.
#include "app/h_main.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/linux_fs.h"
#include "core/u_convert.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "graphics/h_platform.h"
#include "startup/t_startup.h"

namespace {

struct MboxBinding {
  MBOX mbox;  // task mailbox
  SEMA sema;  // semaphore that fires when it becomes non-empty
};

// All bindings but one: the accessory task binds M_ACC_REPLY itself.
constexpr MboxBinding s_aBindings[] = {
    {M_COM1A, SEMA_MBOX_COM1A},
    {M_DUMMY, SEMA_MBOX_DUMMY},
    {M_DISPLAY, SEMA_MBOX_DISPLAY},
    {M_VIEW, SEMA_MBOX_VIEW},
    {M_VIEWKEY, SEMA_MBOX_VIEWKEY},
    {M_KEYB, SEMA_MBOX_KEYB},
    {M_ADC, SEMA_MBOX_ADC},
    {M_SPEED, SEMA_MBOX_SPEED},
    {M_PROCESS, SEMA_MBOX_PROCESS},
    {M_HISTORY, SEMA_MBOX_HISTORY},
    {M_PING, SEMA_MBOX_PING},
    {M_MENU, SEMA_MBOX_MENU},
    {M_INFO, SEMA_MBOX_INFO},
    {M_CHART, SEMA_MBOX_CHART},
    {M_NAV, SEMA_MBOX_NAV},
    {M_NVRAM, SEMA_MBOX_NVRAM},
    {M_STARTUP, SEMA_MBOX_STARTUP},
    {M_TONE, SEMA_MBOX_TONE},
    {M_NMEA, SEMA_MBOX_NMEA},
    {M_ALARM, SEMA_MBOX_ALARM},
    {M_PCCOM, SEMA_MBOX_PCC},
    {M_BAROMETER, SEMA_MBOX_BAR},
    {M_WTEMP, SEMA_MBOX_WTEMP},
    {M_BATTERY, SEMA_MBOX_BATT},
    {M_INLINETEST, SEMA_MBOX_INLINETEST},
    {M_ACCESSORY, SEMA_MBOX_ACC},
    {M_ACC_COMM, SEMA_MBOX_ACC_COMM},
    {M_MMC, SEMA_MBOX_MMC},
    {M_BUTTON, SEMA_MBOX_BUTTON},
    {M_CHART_INFO, SEMA_MBOX_CHART_INFO},
    {M_3D_HISTORY, SEMA_MBOX_3D_HISTORY},
    {M_3D_PROCESS, SEMA_MBOX_3D_PROCESS},
    {M_3D_RENDER, SEMA_MBOX_3D_RENDER},
    {M_DEVELOPMENT, SEMA_MBOX_DEVELOPMENT},
    {M_BATHYMETRY, SEMA_MBOX_BATHYMETRY},
    {M_CHART3D, SEMA_MBOX_CHART3D},
    {M_HTML, SEMA_MBOX_HTML},
    {M_ETHERNET, SEMA_MBOX_ETHERNET},
    {M_FCIDSERVER, SEMA_MBOX_FCIDSERVER},
    {M_SOUND, SEMA_MBOX_SOUND},
    {M_GMSG, SEMA_MBOX_GMSG},
    {M_GMSG_TEST, SEMA_MBOX_GMSG_TEST},
    {M_SUDPIN, SEMA_MBOX_SUDPIN},
    {M_SUDPOUT, SEMA_MBOX_SUDPOUT},
    {M_SYSTIME_EDIT, SEMA_MBOX_SYSTIME_EDIT},
    {M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX},
    {M_BT_REMOTE, SEMA_MBOX_BTREMOTE},
    {M_BTNC, SEMA_MBOX_BTNC},
    {M_VORREL_NETWORKING, SEMA_MBOX_VORREL_NETWORKING},
};
static_assert(sizeof(s_aBindings) / sizeof(s_aBindings[0]) == 49);

// Started after the start-up task's group, in this order.
constexpr TASK s_aLateTasks[] = {
    INLINETESTTASK, TONETASK,    INFOTASK,    ACCTASK,      MESSAGEBOXTASK, SPEEDTASK,         MMCTASK,
    CHARTTASK,      NAVTASK,     NMEATASK,    ALARMTASK,    BATTTASK,       PCCTASK,           WTEMPTASK,
    PINGTASK,       PROCESSTASK, HISTORYTASK, BTREMOTETASK, BTNCTASK,       VORRELNETWORKTASK,
};
static_assert(sizeof(s_aLateTasks) / sizeof(s_aLateTasks[0]) == 20);

// Starts a task and says so on the trace, so that the trace shows the start
// order even where a task's own first line comes after the next start.
void s_vStart(TASK task) {
  if (task_disabled[task - 1]) return;  // skipped silently at its place
  log_me("[%d]%s: start %d %s", __LINE__, "Main", static_cast<int>(task), str_tasks[task]);
  L_TASK_Start(task);
}

// Main has started the last of its tasks.
std::atomic<bool> s_bAllTasksStarted{false};

}  // namespace

BOOLEAN H_MAIN_bAllTasksStarted(void) { return s_bAllTasksStarted.load() ? TRUE : FALSE; }

void Main(void) {
  H_DATABASE_vInit();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  H_PLATFORM_vSetup();
  for (const MboxBinding& b : s_aBindings) L_MBOX_DefineSema(b.mbox, b.sema);
  U_CONVERT_vInitialiseConversionUtility();
  LS_sync_vInit();
  // Until the release, a start that runs out of memory ends with a fatal
  // error instead of waiting for ever.
  H_MEMORY_vSetWaitLimit(H_MEMORY_START_WAIT_SECONDS);

  s_vStart(UARTTASK);
  s_vStart(STARTTASK);
  // A start-up task disabled on the command line never sets the flag; the
  // remaining tasks then start as soon as it is known not to run.
  while (!bStartupTaskInitialized.load() && !task_disabled[STARTTASK - 1]) L_CLOCK_vSleepMicros(1);
  for (TASK task : s_aLateTasks) s_vStart(task);
  s_bAllTasksStarted.store(true);

  // The main thread takes no further part. Until every task traces on its
  // own, it marks the passing time on the trace each second, which is what
  // "quit_sec" and the watchdog measure.
  for (;;) {
    L_CLOCK_Sleep(1000);
    log_me("[%d]%s: idle", __LINE__, __func__);
  }
}

// The tasks' entries, as their modules define them.
#define LSVC_TASK(number, name, stack, priority, entry) void entry(void);
#include "kernel/lsvc.def"

const TASK_ENTRY H_MAIN_apTaskEntries[ntasks] = {
#define LSVC_TASK(number, name, stack, priority, entry) entry,
#include "kernel/lsvc.def"
};

namespace {

// The kernel sits below every task and names none of them: the program
// hands it their entries at its start, before main initialises the kernel.
// The build makes every program that links the whole unit carry this file
// (the unit itself, and the tests, benchmarks and tools that run its tasks),
// so each of them starts with the kernel's table complete.
[[maybe_unused]] const bool s_bTaskEntriesHanded = (L_TASK_vSetEntries(H_MAIN_apTaskEntries), true);

}  // namespace
