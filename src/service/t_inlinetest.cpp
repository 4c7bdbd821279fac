// The factory in-line test task: its start, the entry into the test state,
// the wait loop, the frame receiver, the reply rule and the command handlers;
// the test runner behind 't'.
#include "service/t_inlinetest.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/rfcomm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/h_nvram.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "core/t_nvram.h"
#include "startup/t_startup.h"
#include "core/u_request.h"
#include "core/u_shutdown.h"
#include "core/version.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "nmea/u_uart.h"
#include "platform/h_bluetooth.h"
#include "platform/h_coproc.h"
#include "kernel/h_hostpath.h"
#include "platform/h_i2c.h"
#include "platform/h_shutdown.h"
#include "platform/u_reset.h"
#include "service/h_inlinetest.h"
#include "service/u_frame.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/t_n_ping.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"

namespace {

// --- constants --------------------------------------------------------------------

constexpr U8 kPort = 2;
constexpr U32 kBufferBytes = U_FRAME_BUFFER_BYTES;  // a frame's data: 511 characters and its zero
constexpr U32 kTextBytes = 200;
constexpr U32 kAllKeysButPower = 0xFFFE;
constexpr U32 kPowerKey = 1;
constexpr TICKS kStopAckTicks = 1000;
constexpr const char* kWaiting = "Waiting for Test Command";
constexpr const char* kMapChecksumFile = "/usr/varnoth/NAVIONIC/CHARTS/lintora.md5";
constexpr const char* kI2cBus = "/dev/i2c-1";
constexpr U16 kMfiAddress = 0x11;
constexpr int kMfiTries = 1000;  // selections, and transfer or read failures, before giving up
constexpr U32 kMfiRegisters = 8;
constexpr int kNoStrength = 9999;    // the strength replied when none was read
constexpr int kRssiReadings = 100;   // readings of the link's strength before the echo
constexpr U32 kLoopBackTicks = 250;  // the wait for each character of the loop-back
constexpr char kLoopBackText[] = "%TEST PASSED\n";
constexpr U32 kLoopBackPlaces = 14;   // the characters held and compared
constexpr S32 kKeypadTimeOut = 2000;  // ms, when the station gives none

// The prompt of each step of the keypad walk, as the station receives it.
constexpr const char* s_azKeyPrompts[LAST_KEY + 1] = {
    "Press VIEW Key",           "Release VIEW Key",        "Press MENU Key",
    "Release MENU Key",         "Press EXIT Key",          "Release EXIT Key",
    "Press POWER Key",          "Release POWER Key",       "Press Cursor North Key",
    "Release Cursor North Key", "Press Cursor South Key",  "Release Cursor South Key",
    "Press Cursor East Key",    "Release Cursor East Key", "Press Cursor West Key",
    "Release Cursor West Key"};

typedef U_FRAME_FUNCTION TEST_FUNCTION;
typedef U_FRAME_COMMAND TEST_COMMAND;

// --- static prototypes -------------------------------------------------------------

BOOLEAN T_INLINETEST_bWriteDatabaseItem(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bReadDatabaseItem(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bClearUserInfo(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bReturnSoftwareVersion(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bResetGps(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bHandleScratchNVR(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bStopPing(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bExitTest(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bDisplayMsg(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bRunTest(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bChecksumMaps(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bLinuxCommand(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bLinuxGPUCheck(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bCustomScreen(U8* pu8Buffer);
BOOLEAN T_INLINETEST_bReadEfuse(U8* pu8Buffer);

// --- static data -------------------------------------------------------------------

constexpr U8 kNoCommand = 15;
const TEST_COMMAND s_tLookupCommand[kNoCommand] = {
    {T_INLINETEST_bWriteDatabaseItem, 'w', TRUE}, {T_INLINETEST_bReadDatabaseItem, 'r', TRUE},
    {T_INLINETEST_bClearUserInfo, 'c', FALSE},    {T_INLINETEST_bReturnSoftwareVersion, 'v', TRUE},
    {T_INLINETEST_bResetGps, 'g', FALSE},         {T_INLINETEST_bHandleScratchNVR, 'e', FALSE},
    {T_INLINETEST_bStopPing, 'S', FALSE},         {T_INLINETEST_bExitTest, 'x', FALSE},
    {T_INLINETEST_bDisplayMsg, 'd', TRUE},        {T_INLINETEST_bRunTest, 't', TRUE},
    {T_INLINETEST_bChecksumMaps, 'm', FALSE},     {T_INLINETEST_bLinuxCommand, 'l', TRUE},
    {T_INLINETEST_bLinuxGPUCheck, 'p', FALSE},    {T_INLINETEST_bCustomScreen, 'i', TRUE},
    {T_INLINETEST_bReadEfuse, 'f', TRUE},
};

// The task's state: written by the task alone; the flags the screen and
// tests read are atomic words.
std::atomic<BOOLEAN> s_bInInlineTest{FALSE};
std::atomic<TEST_CONTROL> s_eTestControl{USER_TEST};
std::atomic<TEST_TYPE> s_eCurrentTest{WAITING_FOR_TEST};
std::atomic<TEST_RESULT> s_eTestResult{PENDING};
std::atomic<TESTING_KEY> s_eCurrentKey{FIRST_KEY};
U32 s_u32PassedTests = 0;
std::atomic<S32> s_s32DisplaySplash{0};
std::atomic<S32> s_s32DisplayColor{-1};
// The texts the screen shows, under RES_INLINETEST.
char s_strStartingTest[kTextBytes];
char s_strLastKeyAction[kTextBytes];
char s_strPrevKeyAction[kTextBytes];

// The receiver; a frame's buffer from the message heap while it is read.
U_FRAME_READER s_reader;

CLKBLK* s_pUpdateTimer = nullptr;
SEMA s_wait_list[7] = {SEMA_MBOX_INLINETEST,
                       SEMA_TEST_CONNECT,
                       SEMA_USER_TEST,
                       SEMA_TIMER_SONAR_TEST,
                       SEMA_QUEUE_MSSBCAST_RX,
                       0,
                       0};
constexpr U32 kReceiveSlot = 5;

// One stop request per task stopped at the entry: a request that is not
// acknowledged in time may still wait in its mailbox, so none is reused.
GENERIC_MESSAGE s_aShutdownMsg[3];

// The owner's text block cleared by 'c'; lives until the NVRAM task is done.
PERSONALIZATION_DATA_BLOCK s_personalData;

// The limits the station sends with its tests.
V3_TEST_PARAMETERS s_testParams{};

// Working data of the runner.
S32 sc_ints[16];
char* sc_strs[16];
std::atomic<U32> s_u32DisplayValue{0};
std::atomic<S32> s_s32DisplayNextColor{0};
S32 s_s32backlightLevelCount = 0;

void s_vSystemEnd(int) { H_SHUTDOWN_vShutdown(); }
void s_vSystemErase(void) {
  FOURCHARID aNoKill[] = {DBID_TTST, DBID_TVUE, DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aNoKill);
  (void)H_NVRAM_bScratchNVR(H_NVRAM_SCRATCH_CODE1, H_NVRAM_SCRATCH_CODE2);
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();
  T_NVRAM_vInitHardware();
  H_NVRAM_vFlashWriteBack();
}
int s_nSystemShell(const char* zCommand) { return L_UTILS_nSystem(zCommand); }
U32 s_u32SystemTicks(void) { return H_TICK_u32ReadFreeRunningTimerInSystemTicks(); }
BOOLEAN s_bSystemGetChar(U16* pu16Entry, U32 u32Ticks) {
  return L_QUEUE_GetWaitTicks(Q_RECEIVE_UART2, pu16Entry, u32Ticks) == lsSUCCESS;
}
void s_vSystemPause(U32 u32Micros) { L_CLOCK_vSleepMicros(u32Micros); }
constexpr T_INLINETEST_HOOKS s_systemHooks = {s_vSystemEnd,     s_vSystemErase,   s_nSystemShell,
                                              s_u32SystemTicks, s_bSystemGetChar, s_vSystemPause};
std::atomic<const T_INLINETEST_HOOKS*> s_pHooks{&s_systemHooks};

// The hook in use: the installed one, or the system's where it has none.
template <typename F>
F hook(F T_INLINETEST_HOOKS::*pMember) {
  const F f = s_pHooks.load()->*pMember;
  return f != nullptr ? f : s_systemHooks.*pMember;
}

// The hooks' calls.
void s_vEnd(int nStatus) {
  const auto pfnEnd = hook(&T_INLINETEST_HOOKS::pfnEnd);
  pfnEnd(nStatus);
}
void s_vErase(void) {
  const auto pfnErase = hook(&T_INLINETEST_HOOKS::pfnErase);
  pfnErase();
}
int s_nShell(const char* zCommand) {
  const auto pfnShell = hook(&T_INLINETEST_HOOKS::pfnShell);
  return pfnShell(zCommand);
}
// The pauses of the commands, which tests and fuzz targets skip.
void s_vCheckPause(U32 u32Micros) {
  const auto pfnPause = hook(&T_INLINETEST_HOOKS::pfnPause);
  pfnPause(u32Micros);
}

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error("Working/SOURCE/t_inlinetest", u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

void s_vSetStatus(const char* zText) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  std::snprintf(s_strStartingTest, sizeof s_strStartingTest, "%s", zText);
}

void s_vPause(U32 u32Millis) { L_CLOCK_vSleepMicros(u32Millis * 1000u); }

// The replies the handlers leave in the buffer.
void s_vReply(U8* pu8Buffer, const char* zText) {
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), kBufferBytes, "%s", zText);
}

// --- the entry into the test state -------------------------------------------------

void T_INLINETEST_vSendAck(void) { T_INLINETEST_vSendString(reinterpret_cast<const U8*>("#ACK")); }

void T_INLINETEST_vInitDisplay(void) {
  if (U_WSTRING_bIsUnicodeLanguage()) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_TESTMODE);
    T_KEYBOARD_vSendResetMessages();
  }
  if (!U_VIEW_bRegisterLayer(T_INLINETEST_vDrawTestLayer, IN_LINE_TEST_LAYER, USED_BY_NONE, 0, 0, TRUE,
                             nullptr, nullptr, nullptr)) {
    s_vFatal(__LINE__, "Unable to register IN_LINE_TEST_LAYER");
  }
  H_DATABASE_bUpdateValueU32(DBID_CVEW, IN_LINE_TEST_LAYER, P_TESTMODE);
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
}

void shutdown_task_doit(MBOX mbox, GENERIC_MESSAGE* pMsg) {
  std::memset(static_cast<void*>(pMsg), 0, sizeof *pMsg);
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  (void)L_MBOX_SendWaitTicks(mbox, &pMsg->msghdr, NORMAL_PRIORITY, SEMA_SONAR_SHUTDOWN, kStopAckTicks);
}

void T_INLINETEST_vShutDownConflictingTasks(void) {
  while (!H_DATABASE_bFetch(H_DBIDS_Id("TSMG"), nullptr, nullptr, nullptr)) s_vPause(1);
  shutdown_task_doit(M_PING, &s_aShutdownMsg[0]);
  shutdown_task_doit(M_PROCESS, &s_aShutdownMsg[1]);
  shutdown_task_doit(M_HISTORY, &s_aShutdownMsg[2]);
  L_MUTEX_LockWait(RES_FS_FOP);
  L_MUTEX_LockWait(RES_NAND_HDWR);
  L_MUTEX_LockWait(RES_MMC_HDWR);
  L_MUTEX_LockWait(RES_CHART_IMAGES);
  L_MUTEX_LockWait(RES_DATABASE);
  (void)L_TASK_Terminate(CHARTTASK);
  L_MUTEX_Unlock(RES_DATABASE);
  L_MUTEX_Unlock(RES_CHART_IMAGES);
  L_MUTEX_Unlock(RES_MMC_HDWR);
  L_MUTEX_Unlock(RES_NAND_HDWR);
  L_MUTEX_Unlock(RES_FS_FOP);
}

void T_INLINETEST_vInitPCTest(void) {
  T_INLINETEST_vSendAck();
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_INLINE_TEST, P_TESTMODE);
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Waiting for Coprocessor"));
  while (!H_COPROC_bCoprocessorReady()) s_vPause(100);
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Coprocessor Ready"));
  U_KEYBOARD_bRegisterKeys(M_INLINETEST, kAllKeysButPower, KEY_CHANGE, FALSE, FALSE, CURSOR_4,
                           REGISTER_DIAGNOSTIC);
  U_KEYBOARD_bRegisterKeys(M_INLINETEST, kPowerKey, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIAGNOSTIC);
  T_INLINETEST_vInitDisplay();
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Shutting down Tasks"));
  T_INLINETEST_vShutDownConflictingTasks();
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("All Conflicting tasks shut down"));
  (void)L_TASK_SetPriority(UARTTASK, 1);
  s_eTestControl = PC_DRIVEN_TEST;
  U_UART_bRegisterForChannel(kPort, 0, static_cast<SEMA>(-1));
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_INLINETEST_vGrabRecieveQueue(void) { s_wait_list[kReceiveSlot] = SEMA_QUEUE_RX2; }
void T_INLINETEST_vReleaseRecieveQueue(void) { s_wait_list[kReceiveSlot] = 0; }

void s_vEnterTest(void) {
  TICKS stopwatch = 0;
  (void)L_TIMER_GetElapsed(&stopwatch);
  s_bInInlineTest = TRUE;
  T_INLINETEST_vInitPCTest();
  T_INLINETEST_vGrabRecieveQueue();
  char z[64];
  std::snprintf(z, sizeof z, "Unit Ready for Test--%f seconds", L_TIMER_GetElapsed(&stopwatch) * 0.001);
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>(z));
}

// --- the receiver ---------------------------------------------------------------------

BOOLEAN T_INLINETEST_bProcessCommand(U8 u8Row, U8* pu8Buffer) {
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Command received--processing"));
  s_s32DisplayColor = -1;
  s_s32DisplaySplash = 0;
  return s_tLookupCommand[u8Row].pFunction(pu8Buffer);
}

void s_vDropFrame(void) {
  H_MEMORY_vFree(s_reader.pBuffer);
  U_FRAME_vSetBuffer(&s_reader, nullptr);
}

// Runs the whole frame; its reply is what the handler left in the buffer.
BOOLEAN s_bRunFrame(void) {
  const BOOLEAN bResult = T_INLINETEST_bProcessCommand(s_reader.u8Row, s_reader.pBuffer);
  T_INLINETEST_vSendString(s_reader.pBuffer);
  s_vDropFrame();
  return bResult;
}

BOOLEAN s_bHandleRX(void) {
  BOOLEAN bResult = TRUE;
  U16 u16Entry = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Entry) == 0) {
    switch (U_FRAME_eTake(&s_reader, s_tLookupCommand, kNoCommand, static_cast<U8>(u16Entry))) {
      case FRAME_BEGUN: {
        // Every frame has its buffer from its '#' on, data or not.
        auto* pu8 = static_cast<U8*>(H_MEMORY_pvMalloc(kBufferBytes));
        std::memset(pu8, 0, kBufferBytes);
        U_FRAME_vSetBuffer(&s_reader, pu8);
        break;
      }
      case FRAME_UNKNOWN:
      case FRAME_DROPPED:
        s_vDropFrame();  // silently
        break;
      case FRAME_COMPLETE:
        if (!s_bRunFrame()) bResult = FALSE;
        break;
      default:
        break;
    }
  }
  return bResult;
}

// --- the handlers -----------------------------------------------------------------------

FOURCHARID s_fcidOf(const U8* pu8) {
  return static_cast<FOURCHARID>(pu8[0]) | static_cast<FOURCHARID>(pu8[1]) << 8 |
         static_cast<FOURCHARID>(pu8[2]) << 16 | static_cast<FOURCHARID>(pu8[3]) << 24;
}

BOOLEAN T_INLINETEST_bWriteDatabaseItem(U8* pu8Buffer) {
  // A frame too short to hold an ID, a separator and a value writes nothing,
  // and no task's mailbox entry is the station's to change.
  if (std::strlen(reinterpret_cast<char*>(pu8Buffer)) < 6 || pu8Buffer[0] == 'T') {
    s_vReply(pu8Buffer, "#NAK");
    return TRUE;
  }
  const FOURCHARID id = s_fcidOf(pu8Buffer);
  const U32 u32Value = static_cast<U32>(std::strtol(reinterpret_cast<char*>(pu8Buffer) + 5, nullptr, 10));
  H_DATABASE_bUpdateValueU32(id, u32Value, P_TESTMODE);
  U32 u32Back = 0;
  if (H_DATABASE_bFetchU32(id, &u32Back, nullptr, nullptr) && u32Back == u32Value) {
    L_SEMA_Signal(SEMA_NVRAM_UPDATE);
    s_vReply(pu8Buffer, "#ACK");
  } else {
    s_vReply(pu8Buffer, "#NAK");
  }
  return TRUE;
}

BOOLEAN T_INLINETEST_bReadDatabaseItem(U8* pu8Buffer) {
  U32 u32Value = 0;
  if (std::strlen(reinterpret_cast<char*>(pu8Buffer)) < 4 ||
      !H_DATABASE_bFetchU32(s_fcidOf(pu8Buffer), &u32Value, nullptr, nullptr)) {
    s_vReply(pu8Buffer, "#NAK");
    return TRUE;
  }
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), kBufferBytes, "%d", static_cast<S32>(u32Value));
  return TRUE;
}

BOOLEAN T_INLINETEST_bClearUserInfo(U8* pu8Buffer) {
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TNVR);
  if (mbox != 0) {
    std::memset(&s_personalData, 0, sizeof s_personalData);
    auto* pMsg = static_cast<MSG_WRITE_PERSONALIZED*>(H_MEMORY_pvCalloc(1, sizeof(MSG_WRITE_PERSONALIZED)));
    pMsg->Header.Cmd = CMD_ID_WRITE_PERSONALIZED;
    pMsg->pPersonData = &s_personalData;
    (void)L_MBOX_SendWait(mbox, &pMsg->Header.msghdr, NORMAL_PRIORITY, SEMA_TEST_CONNECT);
    H_MEMORY_vFree(pMsg);
  }
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  s_vReply(pu8Buffer, "#ACK");
  return TRUE;
}

// The first line of a scratch file the shell wrote (at most nMax bytes),
// the file then deleted; false when it cannot be opened.
bool s_bTakeFile(const char* zName, size_t nMax, std::string* ps, bool bLine) {
  FILE* pFile = std::fopen(zName, "r");
  if (pFile == nullptr) return false;
  std::string s(nMax + 1, '\0');
  if (bLine) {
    if (std::fgets(s.data(), static_cast<int>(nMax + 1), pFile) == nullptr) s[0] = 0;
  } else {
    s.resize(std::fread(s.data(), 1, nMax, pFile));
  }
  std::fclose(pFile);
  std::remove(zName);
  *ps = s.c_str();
  return true;
}

BOOLEAN T_INLINETEST_bReturnSoftwareVersion(U8* pu8Buffer) {
  const char* z = reinterpret_cast<const char*>(pu8Buffer);
  const char* zSelector = z[0] != 0 ? z + 1 : z;
  const bool bApp = z[0] == 0 || !std::isprint(static_cast<unsigned char>(z[0])) || z[0] == ' ' ||
                    std::strcmp(zSelector, "app") == 0;
  std::string s;
  if (bApp) {
    s = std::string("app version ") + VERSION_pversion_infoGetCurrentVersion()->version;
  } else if (std::strcmp(zSelector, "spi") == 0) {
    const std::string sCommand =
        "strings " + H_HOSTPATH_sMap("/dev/mtd1") + " | grep 'U-Boot 2' | grep '(' > uboot.ver";
    (void)s_nShell(sCommand.c_str());
    if (!s_bTakeFile("uboot.ver", 60, &s, false)) return TRUE;  // the data, echoed
  } else if (std::strcmp(zSelector, "fs") == 0) {
    (void)s_nShell("uname -v > root_fsVersion.txt");
    if (!s_bTakeFile("root_fsVersion.txt", 255, &s, true)) return TRUE;
    s = "root_fs version " + s;
  } else {
    return TRUE;
  }
  s_vReply(pu8Buffer, s.c_str());
  return TRUE;
}

BOOLEAN T_INLINETEST_bResetGps(U8* pu8Buffer) {
  s_vReply(pu8Buffer, "GPS Reset");
  return TRUE;
}

BOOLEAN T_INLINETEST_bHandleScratchNVR(U8*) {
  s_eCurrentTest = WAITING_FOR_TEST;
  s_vSetStatus("Erasing NVR");
  s_vCheckPause(10000);
  s_vErase();
  s_vSetStatus("NVR Erased");
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return TRUE;
}

BOOLEAN T_INLINETEST_bStopPing(U8*) {
  if (s_pUpdateTimer != nullptr) (void)L_TIMER_Stop(s_pUpdateTimer);
  return TRUE;
}

BOOLEAN T_INLINETEST_bExitTest(U8* pu8Buffer) {
  pu8Buffer[0] = 0;
  T_INLINETEST_vSendAck();
  s_vEnd(10);
  return TRUE;
}

BOOLEAN T_INLINETEST_bDisplayMsg(U8* pu8Buffer) {
  char z[kTextBytes];
  std::snprintf(z, sizeof z, "%s", pu8Buffer[0] == 0 ? kWaiting : reinterpret_cast<char*>(pu8Buffer));
  s_vSetStatus(z);
  return TRUE;
}

BOOLEAN T_INLINETEST_bChecksumMaps(U8* pu8Buffer) {
  (void)H_INLINETEST_bVerifyMapChecksums(kMapChecksumFile, hook(&T_INLINETEST_HOOKS::pfnShell));
  pu8Buffer[0] = 0;
  return TRUE;
}

BOOLEAN T_INLINETEST_bLinuxCommand(U8* pu8Buffer) {
  std::printf("Trying system command %s", reinterpret_cast<char*>(pu8Buffer));
  std::fflush(stdout);
  if (s_nShell(reinterpret_cast<char*>(pu8Buffer)) == 0) {
    s_vReply(pu8Buffer, "Command Completed Successfully!");
  } else {
    std::perror("syscmd failed!");
    s_vReply(pu8Buffer, "Error in system command!");
  }
  return TRUE;
}

BOOLEAN T_INLINETEST_bLinuxGPUCheck(U8* pu8Buffer) {
  struct stat st;
  const bool bGpu = ::stat(H_HOSTPATH_sMap("/sys/devices/platform/sgx").c_str(), &st) == 0;
  s_vReply(pu8Buffer, bGpu ? "GPU present" : "No GPU");
  return TRUE;
}

BOOLEAN T_INLINETEST_bCustomScreen(U8*) { return TRUE; }
BOOLEAN T_INLINETEST_bReadEfuse(U8*) { return TRUE; }

// --- the runner ---------------------------------------------------------------------------

// A numeric field: 1 for a field beginning with 'F', else its base-10
// number (0 when it holds none).
S32 s_s32Field(const char* z) { return z[0] == 'F' ? 1 : static_cast<S32>(std::strtol(z, nullptr, 10)); }

// Splits the data at its commas (runs of commas count as one, the data cut
// in place) into at most 16 numbers.
void scan_ints(U8* pu8Buffer) {
  std::memset(sc_ints, 0, sizeof sc_ints);
  char* zSave = nullptr;
  U32 n = 0;
  for (char* z = strtok_r(reinterpret_cast<char*>(pu8Buffer), ",", &zSave); z != nullptr && n < 16;
       z = strtok_r(nullptr, ",", &zSave)) {
    sc_ints[n++] = s_s32Field(z);
  }
  s_eCurrentTest = static_cast<TEST_TYPE>(sc_ints[0]);
}

void T_INLINETEST_vRunTestsPassed(U8* pu8Buffer) {
  if (s_eTestControl == PC_DRIVEN_TEST) {
    H_DATABASE_bFetchU32(DBID_STTP, &s_u32PassedTests, nullptr, nullptr);
    H_DATABASE_bUpdateEverythingU32(DBID_STTP, s_u32PassedTests | U_INLINETEST_PASSED_BIT, P_TESTMODE,
                                    D_UNKNOWN, nullptr, DB_NEVER_STALE);
    L_SEMA_Signal(SEMA_NVRAM_UPDATE);
    SONAR_DATA_BLOCK block;
    U_INLINETEST_vBuildSonarBlock(&s_testParams, &block);
    (void)U_INLINETEST_bWriteSonarData(&block);
    s_vReply(pu8Buffer, "#ACK");
  }
  s_eCurrentTest = TESTING_FINISHED_PASS;
}

void T_INLINETEST_vRunTestsFailed(U8* pu8Buffer) {
  if (s_eTestControl == PC_DRIVEN_TEST) {
    L_SEMA_Signal(SEMA_NVRAM_UPDATE);
    SONAR_DATA_BLOCK block;
    U_INLINETEST_vBuildSonarBlock(&s_testParams, &block);
    (void)U_INLINETEST_bWriteSonarData(&block);
    s_vReply(pu8Buffer, "#NAK");
  }
  s_eCurrentTest = TESTING_FINISHED_FAIL;
}

}  // namespace

// Text fields: at most 16 pointers into the data, cut in place the same
// way; the first field is the test. The fields after it.
char** scan_strs(char* cptr) {
  std::memset(sc_strs, 0, sizeof sc_strs);
  char* zSave = nullptr;
  U32 n = 0;
  for (char* z = strtok_r(cptr, ",", &zSave); z != nullptr && n < 16; z = strtok_r(nullptr, ",", &zSave)) {
    sc_strs[n++] = z;
  }
  s_eCurrentTest = static_cast<TEST_TYPE>(sc_strs[0] != nullptr ? s_s32Field(sc_strs[0]) : 0);
  return &sc_strs[1];
}

namespace {

// Without its own timer the task starts none: a null timer would take a
// new one from the pool at every start.
void s_vStartTimer(void) {
  if (s_pUpdateTimer != nullptr) (void)L_TIMER_Start(s_pUpdateTimer, 500, 500, SEMA_TIMER_SONAR_TEST);
}
void s_vStopTimer(void) { (void)L_TIMER_Stop(s_pUpdateTimer); }

void T_INLINETEST_vRunDisplayTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  scan_ints(pu8Buffer);
  s_vStopTimer();
  s_s32DisplayNextColor = 5;
  switch (sc_ints[1]) {
    case 0:
      s_vStartTimer();
      s_s32DisplaySplash = 0;
      s_s32DisplayColor = -1;
      break;
    case 1:
      s_s32DisplaySplash = 1;
      s_s32DisplayColor = -1;
      break;
    case 2:
      s_s32DisplaySplash = 0;
      s_s32DisplayColor =
          ((sc_ints[2] & 0xF8) << 8) + ((sc_ints[3] & 0xFC) << 3) + ((sc_ints[4] & 0xFF) >> 3);
      break;
    default:
      break;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  pu8Buffer[0] = 0;
}

void T_INLINETEST_vRunBacklightTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  s_vStopTimer();
  scan_ints(pu8Buffer);
  s_s32backlightLevelCount = sc_ints[1] != 0 ? 3 : 0;
  s_vStartTimer();
}

void T_INLINETEST_vRunBuzzerTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  s_vStopTimer();
  scan_ints(pu8Buffer);
  s_vStartTimer();
}

// Measures until PASS or the time-out (rounded down to 10 ms) has passed.
TEST_RESULT s_eMeasure(const std::function<TEST_RESULT()>& measure, S32 s32TimeOut) {
  const auto ticks = hook(&T_INLINETEST_HOOKS::pfnTicks);
  const U32 u32Start = ticks();
  TEST_RESULT e = measure();
  const U32 u32Limit = s32TimeOut > 0 ? static_cast<U32>(s32TimeOut) / 10 * 10 : 0;
  while (e != PASS && ticks() - u32Start < u32Limit) e = measure();
  return e;
}

void s_vVerdict(char* resultStr, const char* zHeader, TEST_RESULT e) {
  std::snprintf(resultStr, kTextBytes, "%s%s, %u", zHeader, e == PASS ? "Pass " : "Fail ",
                static_cast<unsigned>(s_u32DisplayValue));
}

void T_INLINETEST_vRunPaddleWheelTest(U8* pu8Buffer, char* resultStr) {
  s_eTestResult = PENDING;
  scan_ints(pu8Buffer);
  s_testParams.s16MaxSpeed = static_cast<S16>(sc_ints[1]);
  s_testParams.s16MinSpeed = static_cast<S16>(sc_ints[2]);
  U32 u32Value = s_u32DisplayValue;
  const TEST_RESULT e = s_eMeasure(
      [&] {
        return H_INLINETEST_eTestSpeed(&u32Value, static_cast<S16>(sc_ints[2]), static_cast<S16>(sc_ints[1]));
      },
      sc_ints[3]);
  s_u32DisplayValue = u32Value;
  s_eTestResult = e;
  if (e == PENDING) {
    std::snprintf(resultStr, kTextBytes, "Paddle Wheel Test --No speed detected");
  } else {
    s_vVerdict(resultStr, "Paddle Wheel Test ", e);
  }
  if (e == PASS) s_eCurrentTest = WAITING_FOR_TEST;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_INLINETEST_vRunWaterTempTest(U8* pu8Buffer, char* resultStr) {
  s_eTestResult = PENDING;
  H_COPROC_vReadAdcInputs();
  scan_ints(pu8Buffer);
  const bool bTransducer = sc_ints[0] == TESTING_TRANSDUCER_WATER_TEMPERATURE;
  const U16 u16Max = static_cast<U16>(sc_ints[1]);
  const U16 u16Min = static_cast<U16>(sc_ints[2]);
  U32 u32Value = s_u32DisplayValue;
  const TEST_RESULT e = s_eMeasure(
      [&] {
        return bTransducer ? H_INLINETEST_eTestTransducerWaterTemperatue(&u32Value, u16Min, u16Max)
                           : H_INLINETEST_eTestSpeedWaterTemperatue(&u32Value, u16Min, u16Max);
      },
      sc_ints[3]);
  s_u32DisplayValue = u32Value;
  s_eTestResult = e;
  if (e == PENDING) {
    std::snprintf(resultStr, kTextBytes, "#NAK");
  } else {
    s_vVerdict(resultStr, bTransducer ? "Transducer Water Test " : "Speed Water Test ", e);
  }
  if (e == PASS) {
    s_eCurrentTest = WAITING_FOR_TEST;
    if (bTransducer) {
      s_testParams.s16MaxTransducerTemp = static_cast<S16>(sc_ints[1]);
      s_testParams.s16MinTransducerTemp = static_cast<S16>(sc_ints[2]);
    } else {
      s_testParams.s16MaxPaddleWheelTemp = static_cast<S16>(sc_ints[1]);
      s_testParams.s16MinPaddleWheelTemp = static_cast<S16>(sc_ints[2]);
    }
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_INLINETEST_vRunVoltageTest(U8* pu8Buffer, char* resultStr) {
  s_eTestResult = PENDING;
  H_COPROC_vReadAdcInputs();
  scan_ints(pu8Buffer);
  s_testParams.s16MaxVoltage = static_cast<S16>(sc_ints[1]);
  s_testParams.s16MinVoltage = static_cast<S16>(sc_ints[2]);
  U32 u32Value = s_u32DisplayValue;
  const TEST_RESULT e = s_eMeasure(
      [&] {
        return H_INLINETEST_eBatteryVoltage(&u32Value, static_cast<S16>(sc_ints[1]),
                                            static_cast<S16>(sc_ints[2]));
      },
      sc_ints[3]);
  s_u32DisplayValue = u32Value;
  s_eTestResult = e;
  s_vVerdict(resultStr, "Battery Test ", e);
  if (e == PASS) s_eCurrentTest = WAITING_FOR_TEST;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_INLINETEST_vRunNandMapTest(U8* pu8Buffer, const char* headerStr) {
  s_eTestResult = PENDING;
  (void)scan_strs(reinterpret_cast<char*>(pu8Buffer));
  const BOOLEAN bBoth = sc_strs[3] != nullptr && sc_strs[3][0] == '1';
  const TEST_RESULT e = H_INLINETEST_eCheckNand(sc_strs[1], sc_strs[2], bBoth);
  s_eTestResult = e;
  char z[kTextBytes];
  std::snprintf(z, sizeof z, "%s%s", headerStr, e == PASS ? "Pass " : "Fail ");
  if (e == PASS) s_eCurrentTest = WAITING_FOR_TEST;
  s_vReply(pu8Buffer, z);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// The keypad walk-through (1): from its first step, with a one-shot
// time-out of field 1 toward zero to 10 ms (2000 ms when it is 0, missing
// or below 0). The key texts keep what an earlier walk left.
void T_INLINETEST_vRunKeypadTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  s_vStopTimer();
  scan_ints(pu8Buffer);
  s_eCurrentTest = TESTING_KEYPAD;
  const S32 s32TimeOut = sc_ints[1] > 0 ? sc_ints[1] / 10 * 10 : kKeypadTimeOut;
  s_eCurrentKey = FIRST_KEY;
  if (s_pUpdateTimer != nullptr) {
    (void)L_TIMER_Start(s_pUpdateTimer, static_cast<TICKS>(s32TimeOut), 0, SEMA_TIMER_SONAR_TEST);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  pu8Buffer[0] = 0;
}

// --- the sonar test pings -----------------------------------------------------------

// The slots a sonar frame names: the beam pinged and the two texts the
// screen shows after the frequency. The receive channel comes from the
// frame, not from u8Reciever.
struct BEAM_ORDER {
  BEAM sonarBeamEnum;
  const char* freqString;
  const char* beamDisplayNumber;
  U8 u8Reciever;
};
constexpr U32 kSonarSlots = 6;
constexpr BEAM_ORDER aBeamOrder[kSonarSlots] = {
    {1, " KHz ", "Switch #2 ", 0},       {0, " KHz ", "Switch #2 ", 0},
    {2, " KHz Down ", "Switch #2 ", 1},  {2, " KHz Left ", "Switch #3 ", 1},
    {3, " KHz Right ", "Switch #4 ", 2}, {4, " KHz KW ", "Switch #6 ", 2},
};

// The measurement of the last evaluated ping, as the screen shows it:
// written by the task under RES_INLINETEST, under which the screen reads it.
struct SONAR_DISPLAY_DATA {
  U16 u16Depth;
  BOOLEAN bDepthPass;
  U16 u16Signal;
  BOOLEAN bSignalPass;
  U16 u16Noise;
  BOOLEAN bNoisePass;
};
SONAR_DISPLAY_DATA s_sonarCurrentDisplayData{};

constexpr U32 kSonarSamples = 4096;
constexpr U16 kNoiseSamples = 50;
constexpr U32 kSamplePeriodUs = 26;
constexpr U32 kDepthDivisor = 416;  // microseconds of echo time per unit of the test's depth
constexpr U32 kFirstScannedSample = 50;
constexpr TICKS kFirstPingMs = 15;
constexpr U32 kTuneHalfWindow = 9;  // samples either side of the tuning ping's centre

// The slot of the current sonar test; the screen reads it.
std::atomic<U8> s_CurrentBeam{0};
PING_DESCRIPTOR s_sonarPing{};
PING_DESCRIPTOR s_noisePing{};
U8 s_au8RawSonarData[kSonarSamples];
U8 s_au8RawNoiseData[kNoiseSamples];
S32 s_s32timeBetweenPingsMs = 500;
S32 s_s32TxPower = TXPOWER_HI;
S32 s_s32TxCycles = 40;
S32 s_s32BeamTimeoutms = 0;
BOOLEAN s_bReturnPingResults = FALSE;
S32 timeoutCnt = 0;
char s_strSonarResult[52];

void T_INLINETEST_vClearSonarData(void) {
  std::memset(s_au8RawSonarData, 0, sizeof s_au8RawSonarData);
  std::memset(s_au8RawNoiseData, 0, sizeof s_au8RawNoiseData);
}

void s_vFillPing(PING_DESCRIPTOR* pPing, BEAM beam, U32 u32Samples, U8 u8Cycles, U8 u8Power, U8* pu8Samples) {
  pPing->Beam = beam;
  pPing->u32NumberOfSamples = u32Samples;
  pPing->u32SamplePeriodMicroSeconds = kSamplePeriodUs;
  pPing->u16MilliSecondsBetweenPings = 100;
  pPing->u16MilliSecondsBeforeNextPing = 0;
  pPing->u8TransmitCycles = u8Cycles;
  pPing->u8TransmitPower = u8Power;
  pPing->pu8RawSonarData = pu8Samples;
}

// One test ping of the beam with the current slot's frequency, receive
// channel and bandwidth: the echo and noise samples of that channel into the
// two buffers. A co-processor that does not answer is a fatal error.
void T_INLINETEST_vPingForSonarTestData(BEAM beam) {
  const U8 u8Cycles = static_cast<U8>(s_s32TxCycles);
  s_vFillPing(&s_sonarPing, beam, kSonarSamples, u8Cycles, static_cast<U8>(s_s32TxPower), s_au8RawSonarData);
  s_vFillPing(&s_noisePing, beam, kNoiseSamples, 0, 0, s_au8RawNoiseData);
  T_INLINETEST_vClearSonarData();
  const V3_BEAM_DATA& row = s_testParams.aBeamData[s_CurrentBeam];
  const U16 u16Frequency = static_cast<U16>(row.s16TransmitFrequency);
  const U8 u8Receiver = static_cast<U8>(row.s16RecieverNumber);
  const U8 u8Bandwidth = static_cast<U8>(row.s16Bandwidth);
  const TXPOWER ePower = static_cast<TXPOWER>(s_s32TxPower);
  MULTI_TX command{};
  if (beam == 0 || beam == 1) {
    S_COPROC_vBuildTxSequenceForSingleDown(&command, u8Cycles, ePower, u8Bandwidth, kSonarSamples,
                                           u16Frequency, u8Receiver, FALSE, 236, u16Frequency);
  } else {
    S_COPROC_vBuildSingleBeamSSPing455kHzLR(&command, beam, u8Cycles, ePower, u8Bandwidth, kSonarSamples,
                                            u16Frequency, FALSE);
  }
  if (gpu8NonCachedDataBlock == nullptr) H_COPROC_vInitialize();
  S_COPROC_vEncodeMultiTx(
      command, std::span<U8, S_COPROC_COMMAND_BYTES>(gpu8NonCachedDataBlock, S_COPROC_COMMAND_BYTES));
  (void)H_COPROC_s32Transfer(gpu8NonCachedDataBlock, S_COPROC_COMMAND_BYTES, SEND_TO_COPROC);
  if (H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_TRANSFER_BUFFER_SIZE, RECEIVE_FROM_COPROC) <= 0) {
    s_vFatal(__LINE__, "Failed to communicate with coprocessor");
  }
  TX_SEQUENCE echoed{};
  const U8* pu8Start = nullptr;
  (void)S_DEMULTIPLEX_bExtractTxSequence(gpu8NonCachedDataBlock, &echoed, &pu8Start);
  S_DEMULTIPLEX_vGetExtractRxData(pu8Start, u8Receiver, kNoiseSamples, kSonarSamples, s_au8RawNoiseData,
                                  s_au8RawSonarData);
}

// The strongest echo sample from index 50 on, the earliest of equal values,
// and its depth: the echo time kept in 32 bits (a 16-bit time would wrap from
// sample 2521 on) in units of 416 us. An empty ping gives 0 and 0.
struct ECHO_PEAK {
  U16 u16Value;
  U16 u16Depth;
};
ECHO_PEAK s_peak(void) {
  ECHO_PEAK peak{0, 0};
  for (U32 i = kFirstScannedSample; i < kSonarSamples; ++i) {
    if (s_au8RawSonarData[i] > peak.u16Value) {
      peak.u16Value = s_au8RawSonarData[i];
      peak.u16Depth = static_cast<U16>(i * kSamplePeriodUs / kDepthDivisor);
    }
  }
  return peak;
}

// Evaluates the last ping against the slot's limits: PASS when all three
// hold; FAIL once the pings evaluated since the last verdict, times the
// interval, reach the time-out.
void T_INLINETEST_vCheckSonarTestResults(void) {
  ++timeoutCnt;
  const ECHO_PEAK peak = s_peak();
  U32 u32NoiseSum = 0;
  for (U8 u8 : s_au8RawNoiseData) u32NoiseSum += u8;
  const U16 u16Noise = static_cast<U16>(u32NoiseSum / kNoiseSamples);
  const V3_BEAM_DATA& row = s_testParams.aBeamData[s_CurrentBeam];
  SONAR_DISPLAY_DATA data{};
  data.u16Signal = peak.u16Value;
  data.u16Depth = peak.u16Depth;
  data.u16Noise = u16Noise;
  data.bSignalPass = row.s16MinSignalLevel <= peak.u16Value && peak.u16Value <= row.s16MaxSignalLevel;
  data.bDepthPass = row.s16MinDepth <= peak.u16Depth && peak.u16Depth <= row.s16MaxDepth;
  data.bNoisePass = u16Noise <= row.s16NoiseFloor;
  {
    L_MUTEX_Guard guard(RES_INLINETEST);
    s_sonarCurrentDisplayData = data;
  }
  if (data.bSignalPass && data.bDepthPass && data.bNoisePass) {
    s_eTestResult = PASS;
    timeoutCnt = 0;
  } else if (static_cast<S64>(s_s32timeBetweenPingsMs) * timeoutCnt >= s_s32BeamTimeoutms) {
    s_eTestResult = FAIL;
    timeoutCnt = 0;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// A tick of the sonar test (7): one ping of the slot's beam, evaluated while
// the test is pending; the tick after the verdict sends its line.
void T_INLINETEST_HandleTestSonarBeam(void) {
  T_INLINETEST_vPingForSonarTestData(aBeamOrder[s_CurrentBeam].sonarBeamEnum);
  if (s_eTestResult == PENDING) {
    T_INLINETEST_vCheckSonarTestResults();
    return;
  }
  if (s_bReturnPingResults) {
    const SONAR_DISPLAY_DATA& data = s_sonarCurrentDisplayData;  // written by this thread alone
    std::snprintf(s_strSonarResult, sizeof s_strSonarResult,
                  s_eTestResult == FAIL ? "Sonar Test Fail,%d,%d,%d" : "Sonar Test Pass,%d,%d,%d",
                  data.u16Signal, data.u16Depth, data.u16Noise);
    ++s_testParams.u8NumberSonarBeams;
    T_INLINETEST_vSendString(reinterpret_cast<const U8*>(s_strSonarResult));
    s_bReturnPingResults = FALSE;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// The slot a sonar frame names, when it names one of the six; the frame is
// refused otherwise, since the beam and limit rows stop there.
bool s_bSonarSlot(S32 s32Slot) { return s32Slot >= 0 && s32Slot < static_cast<S32>(kSonarSlots); }

// A refused sonar frame: "#NAK", and the test that ran goes on unchanged.
void s_vRefuseSonarFrame(U8* pu8Buffer, TEST_TYPE ePrevious) {
  s_eCurrentTest = ePrevious;
  s_vReply(pu8Buffer, "#NAK");
}

// Fields 2-4 of a sonar frame (frequency, receive channel, bandwidth) into
// the slot's row; the screen reads the frequency.
void s_vStoreSonarFields(U8 u8Slot) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  V3_BEAM_DATA& row = s_testParams.aBeamData[u8Slot];
  row.s16TransmitFrequency = static_cast<S16>(sc_ints[2]);
  row.s16RecieverNumber = static_cast<S16>(sc_ints[3]);
  row.s16Bandwidth = static_cast<S16>(sc_ints[4]);
  s_CurrentBeam = u8Slot;
}

// The sonar ping test (7): the slot's limits from the frame, then a ping 15
// ms on and every interval after (only the one with the time-out 0). The
// reply is empty; the verdict line follows later.
void T_INLINETEST_vStartSonarTest(U8* pu8Buffer) {
  const TEST_TYPE ePrevious = s_eCurrentTest;
  scan_ints(pu8Buffer);
  if (!s_bSonarSlot(sc_ints[1])) {
    s_vRefuseSonarFrame(pu8Buffer, ePrevious);
    return;
  }
  s_vStopTimer();
  const U8 u8Slot = static_cast<U8>(sc_ints[1]);
  s_vStoreSonarFields(u8Slot);
  V3_BEAM_DATA& row = s_testParams.aBeamData[u8Slot];
  row.s16MinSignalLevel = static_cast<S16>(sc_ints[5]);
  row.s16MaxSignalLevel = static_cast<S16>(sc_ints[6]);
  row.s16MinDepth = static_cast<S16>(sc_ints[7]);
  row.s16MaxDepth = static_cast<S16>(sc_ints[8]);
  row.s16NoiseFloor = static_cast<S16>(sc_ints[9]);
  s_s32BeamTimeoutms = sc_ints[10];
  // The power is a transmit power only from 1 (low) to 3 (high).
  if (sc_ints[11] > 0 && sc_ints[11] <= TXPOWER_HI) s_s32TxPower = sc_ints[11];
  if (sc_ints[11] > 0 && sc_ints[12] > 0) s_s32timeBetweenPingsMs = sc_ints[12];
  if (sc_ints[11] > 0 && sc_ints[12] > 0 && sc_ints[13] > 0) s_s32TxCycles = sc_ints[13];
  {
    L_MUTEX_Guard guard(RES_INLINETEST);
    s_sonarCurrentDisplayData.bSignalPass = FALSE;
    s_sonarCurrentDisplayData.bNoisePass = FALSE;
    s_sonarCurrentDisplayData.bDepthPass = FALSE;
  }
  s_eTestResult = PENDING;
  s_bReturnPingResults = TRUE;
  if (s_pUpdateTimer != nullptr) {
    const TICKS period = s_s32BeamTimeoutms != 0 ? static_cast<TICKS>(s_s32timeBetweenPingsMs) : 0;
    (void)L_TIMER_Start(s_pUpdateTimer, kFirstPingMs, period, SEMA_TIMER_SONAR_TEST);
  }
  pu8Buffer[0] = 0;
}

// The sonar tuning ping (21): one ping of the slot's beam; mode 100 or more
// answers the 19 samples around the depth's sample, the centre one marked,
// any other mode the peak value. The operator ends the test with MENU or
// EXIT. A window that does not lie wholly within the samples is refused.
void T_INLINETEST_vRunSonarTuneTest(U8* pu8Buffer) {
  const TEST_TYPE ePrevious = s_eCurrentTest;
  scan_ints(pu8Buffer);
  const S64 s64Centre = static_cast<S64>(sc_ints[5]) * kDepthDivisor / kSamplePeriodUs;
  const bool bWindow = sc_ints[6] < 100 || (s64Centre >= static_cast<S64>(kTuneHalfWindow) &&
                                            s64Centre + kTuneHalfWindow < static_cast<S64>(kSonarSamples));
  if (!s_bSonarSlot(sc_ints[1]) || !bWindow) {
    s_vRefuseSonarFrame(pu8Buffer, ePrevious);
    return;
  }
  const U8 u8Slot = static_cast<U8>(sc_ints[1]);
  s_vStoreSonarFields(u8Slot);
  s_eTestResult = PENDING;
  T_INLINETEST_vPingForSonarTestData(aBeamOrder[u8Slot].sonarBeamEnum);
  char* z = reinterpret_cast<char*>(pu8Buffer);
  if (sc_ints[6] >= 100) {
    const U32 u32Centre = static_cast<U32>(s64Centre);
    size_t n = 0;
    for (U32 i = u32Centre - kTuneHalfWindow; i <= u32Centre + kTuneHalfWindow; ++i) {
      n += static_cast<size_t>(std::snprintf(z + n, kBufferBytes - n, i == u32Centre ? ">> %d << " : "%d, ",
                                             s_au8RawSonarData[i]));
    }
  } else {
    std::snprintf(z, kBufferBytes, "%d", s_peak().u16Value);
  }
}

// The loop-back's exchange: the echo text out on channel 2, then what comes
// back, each character within kLoopBackTicks of the one before (a station
// that stops half-way is compared with what came), until a line feed or
// kLoopBackPlaces characters. The characters received follow the verdict.
TEST_RESULT T_INLINETEST_eTestNMEA(char* resultStr) {
  for (const char* p = kLoopBackText; *p != 0; ++p) L_QUEUE_PutWait(Q_TRANSMIT_UART2, p);
  const auto getChar = hook(&T_INLINETEST_HOOKS::pfnGetChar);
  char acReceived[kLoopBackPlaces + 1] = {};
  U32 n = 0;
  U16 u16Entry = 0;
  while (n < kLoopBackPlaces && getChar(&u16Entry, kLoopBackTicks)) {
    acReceived[n++] = static_cast<char>(u16Entry & 0xFF);
    if ((u16Entry & 0xFF) == '\n') break;
  }
  static_assert(sizeof kLoopBackText == kLoopBackPlaces);
  const TEST_RESULT e = std::memcmp(acReceived, kLoopBackText, kLoopBackPlaces) == 0 ? PASS : FAIL;
  std::snprintf(resultStr, kTextBytes, "External NMEA Test %s%s", e == PASS ? "Pass " : "Fail", acReceived);
  return e;
}

void T_INLINETEST_vRunNmeaTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  scan_ints(pu8Buffer);
  char resultStr[kTextBytes];
  const TEST_RESULT e = T_INLINETEST_eTestNMEA(resultStr);
  s_eTestResult = e;
  if (e == PASS) s_eCurrentTest = WAITING_FOR_TEST;
  s_vReply(pu8Buffer, resultStr);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

}  // namespace

// The chip's registers from u8First on: the register address written as a
// combined transfer, then u32Count bytes read, tried again (1 ms apart)
// until kMfiTries transfers or kMfiTries reads have failed. 0 when read,
// -1 when not.
int read_mfi_regs(int fd, U16 u16Address, U8 u8First, U32 u32Count, U8* pu8Data) {
  log_me("Starting Read Regs");
  int nTransferFailures = 0;
  int nReadFailures = 0;
  while (nTransferFailures < kMfiTries && nReadFailures < kMfiTries) {
    s_vCheckPause(1000);
    if (H_I2C_nWriteMessage(fd, u16Address, &u8First, 1) < 0) {
      ++nTransferFailures;
      continue;
    }
    s_vCheckPause(1000);
    if (H_I2C_nRead(fd, pu8Data, u32Count) == static_cast<ssize_t>(u32Count)) return 0;
    ++nReadFailures;
  }
  return -1;
}

namespace {

// The authentication chip (46): opens the bus, selects the chip and checks
// its version and identity registers.
void T_INLINETEST_vRunMFITest(U8* pu8Buffer) {
  log_me("TESTING_MFI");
  s_eTestResult = PENDING;
  log_me("Opening %s", kI2cBus);
  const int fd = H_I2C_nOpen(kI2cBus);
  if (fd < 0) {
    log_me("can't open %s\r\n", kI2cBus);
    s_vReply(pu8Buffer, "MFI Chip--FAIL--cant open i2c bus");
    s_eCurrentTest = WAITING_FOR_TEST;
    return;
  }
  bool bSelected = false;
  for (int i = 0; i < kMfiTries && !bSelected; ++i) {
    bSelected = H_I2C_nSelect(fd, kMfiAddress) == 0;
    if (!bSelected) {
      log_me("Select Chip error");
      std::perror("Select Chip");
      s_vCheckPause(500);
    }
  }
  U8 au8Regs[kMfiRegisters] = {};
  if (bSelected) {
    log_me("chip selected");
    s_vCheckPause(1000);
    log_me("Reading Regs");
  }
  if (bSelected && read_mfi_regs(fd, kMfiAddress, 0, kMfiRegisters, au8Regs) == 0) {
    char acRegs[kMfiRegisters * 5 + 1] = {};
    for (U32 i = 0; i < kMfiRegisters; ++i) std::snprintf(acRegs + 5 * i, 6, "0x%.2x ", au8Regs[i]);
    log_me("Registers: %s\r\n", acRegs);
    log_me("Success reading MFI");
    const U32 u32Identity = static_cast<U32>(au8Regs[4]) << 24 | static_cast<U32>(au8Regs[5]) << 16 |
                            static_cast<U32>(au8Regs[6]) << 8 | au8Regs[7];
    const U32 u32Code = (au8Regs[0] != 5 ? 0x01u : 0) | (au8Regs[1] != 1 ? 0x02u : 0) |
                        (au8Regs[2] != 2 ? 0x04u : 0) | (au8Regs[3] != 0 ? 0x08u : 0) |
                        (u32Identity != 0x200 ? 0x10u : 0);
    if (u32Code == 0) {
      s_eTestResult = PASS;
      log_me("Success");
      s_vReply(pu8Buffer, "MFI Chip--PASS");
    } else {
      s_eTestResult = FAIL;
      log_me("Failure--error 0x%.2x", u32Code);
      std::snprintf(reinterpret_cast<char*>(pu8Buffer), kBufferBytes, "FAIL--error code 0x%.2x", u32Code);
    }
  } else {
    log_me("Timeout %x, %x\r\n", kMfiAddress, 0);
    s_eTestResult = FAIL;
    log_me("Failure");
    s_vReply(pu8Buffer, "MFI Chip--FAIL--cant read MFI chip");
  }
  // The bus is given back: a station runs the check many times.
  H_I2C_vClose(fd);
  s_eCurrentTest = WAITING_FOR_TEST;
}

// The strength btrssi gives when a step of the adapter fails.
constexpr int kRssiFailed = -1000;

// The Bluetooth address of the last Bluetooth test, and the echo text.
char dest[18] = "00:11:22:33:44:55";
const char testStr[12] = "Hello World";

}  // namespace

// The device callback of the adapter search: 1 when the adapter holds a
// connection to the address at lArg, else 0. An adapter that will not list
// its connections holds none.
int find_conn(int s, int dev_id, long arg) {
  constexpr U16 kConnections = 10;
  std::vector<U8> list(sizeof(hci_conn_list_req) + kConnections * sizeof(hci_conn_info));
  auto* pList = reinterpret_cast<hci_conn_list_req*>(list.data());
  pList->dev_id = static_cast<U16>(dev_id);
  pList->conn_num = kConnections;
  if (H_BLUETOOTH_ops().pfGetConnList(s, pList) != 0) {
    std::perror("Can't get connection list");
    return 0;
  }
  const U16 nConnections = pList->conn_num < kConnections ? pList->conn_num : kConnections;
  for (U16 i = 0; i < nConnections; ++i) {
    if (bacmp(reinterpret_cast<const bdaddr_t*>(arg), &pList->conn_info[i].bdaddr) == 0) return 1;
  }
  return 0;
}

namespace {

// The strength of the link to the address, read from the local adapter that
// holds it; kRssiFailed when no adapter holds it or a step of the adapter
// fails (the test then ends as failed instead of the process).
int btrssi(const char* zAddress) {
  const H_BLUETOOTH_OPS& ops = H_BLUETOOTH_ops();
  log_me("Starting btrssi\n");
  bdaddr_t address{};
  str2ba(zAddress, &address);
  log_me("Getting dev_id\n");
  const int nDevice = ops.pfForEachDev(HCI_UP, find_conn, reinterpret_cast<long>(&address));
  log_me("dev_id = %d\n", nDevice);
  if (nDevice < 0) {
    std::fprintf(stderr, "Not connected.\n");
    return kRssiFailed;
  }
  log_me("opening dev_id\n");
  const int dd = ops.pfOpenDev(nDevice);
  log_me("dd = %d\n", dd);
  if (dd < 0) {
    std::perror("HCI device open failed");
    return kRssiFailed;
  }
  log_me("Allocating memory\n");
  std::vector<U8> request(sizeof(hci_conn_info_req) + sizeof(hci_conn_info));
  auto* cr = reinterpret_cast<hci_conn_info_req*>(request.data());
  log_me("*cr = %p\n", static_cast<void*>(cr));
  bacpy(&cr->bdaddr, &address);
  cr->type = ACL_LINK;
  int nResult = kRssiFailed;
  if (ops.pfGetConnInfo(dd, cr) < 0) {
    std::perror("Get connection info failed");
  } else {
    S8 s8Rssi = 0;
    if (ops.pfReadRssi(dd, cr->conn_info->handle, &s8Rssi, 1000) < 0) {
      std::perror("Read RSSI failed");
    } else {
      nResult = s8Rssi;
      log_me("RSSI return value: %d\n", nResult);
    }
  }
  ops.pfCloseDev(dd);
  return nResult;
}

// The echo over the connected socket: PASS when the text comes back whole.
TEST_RESULT s_eEcho(int nSocket) {
  const H_BLUETOOTH_OPS& ops = H_BLUETOOTH_ops();
  constexpr size_t kLength = sizeof testStr - 1;
  if (ops.pfWrite(nSocket, testStr, kLength) != static_cast<ssize_t>(kLength)) {
    std::perror("Write failed:");
    return FAIL;
  }
  char acRead[kLength + 1];
  std::memset(acRead, 'X', kLength);
  acRead[kLength] = 0;
  s_vCheckPause(1000000);
  if (ops.pfRead(nSocket, acRead, kLength) <= 0) {
    std::perror("Read failed:");
    return FAIL;
  }
  log_me("we read: %s", acRead);
  return std::memcmp(acRead, testStr, kLength) == 0 ? PASS : FAIL;
}

// The Bluetooth link (47): connects to the peer, reads the link's strength
// and echoes a text over it.
void T_INLINETEST_vRunBluetoothTest(U8* pu8Buffer) {
  s_eTestResult = PENDING;
  char** pzFields = scan_strs(reinterpret_cast<char*>(pu8Buffer));
  log_me("dest = %s", dest);
  // A frame without an address tests the last one again.
  if (pzFields[0] != nullptr) std::snprintf(dest, sizeof dest, "%s", pzFields[0]);
  log_me("dest = %s", dest);
  const H_BLUETOOTH_OPS& ops = H_BLUETOOTH_ops();
  sockaddr_rc address{};
  address.rc_family = AF_BLUETOOTH;
  address.rc_channel = 1;
  str2ba(dest, &address.rc_bdaddr);
  int nRssi = kNoStrength;
  TEST_RESULT e = FAIL;
  const int nSocket = ops.pfSocket();
  log_me("Connecting to %s ...", dest);
  const int nStatus = nSocket < 0 ? -1 : ops.pfConnect(nSocket, &address);
  if (nStatus != 0) {
    std::perror(nStatus < 0 ? "Error connecting" : "uh oh");
  } else {
    log_me("Connection established, sock = %d\n", nSocket);
    bool bEcho = false;
    for (int i = 1; i <= kRssiReadings; ++i) {
      const int nReading = btrssi(dest);
      if (nReading == kRssiFailed) break;
      nRssi = nReading;
      if (nReading < 0) {
        // A strength read through to the last reading passes without the
        // echo; one that turns negative earlier goes on to the echo.
        e = i == kRssiReadings ? PASS : e;
        bEcho = i < kRssiReadings;
        break;
      }
      bEcho = i == kRssiReadings;
    }
    if (bEcho) e = s_eEcho(nSocket);
  }
  if (nSocket >= 0) ops.pfClose(nSocket);
  s_eTestResult = e;
  log_me("RSSI value: %d\r\n", nRssi);
  std::snprintf(reinterpret_cast<char*>(pu8Buffer), kBufferBytes, "Bluetooth Test--%sRSSI value: %d",
                e == PASS ? "Pass--" : "Fail--", nRssi);
  log_me("%s", reinterpret_cast<char*>(pu8Buffer));
  s_eCurrentTest = WAITING_FOR_TEST;
}

BOOLEAN T_INLINETEST_bRunTest(U8* pu8Buffer) {
  const long nTest = std::strtol(reinterpret_cast<char*>(pu8Buffer), nullptr, 10);
  char resultStr[kTextBytes] = "";
  switch (nTest) {
    case TESTING_DISPLAY:
      T_INLINETEST_vRunDisplayTest(pu8Buffer);
      break;
    case TESTING_KEYPAD:
      T_INLINETEST_vRunKeypadTest(pu8Buffer);
      break;
    case TESTING_SONAR:
      T_INLINETEST_vStartSonarTest(pu8Buffer);
      break;
    case TEST_SONAR_TUNING:
      T_INLINETEST_vRunSonarTuneTest(pu8Buffer);
      break;
    case TESTING_EXTERNAL_NMEA:
      T_INLINETEST_vRunNmeaTest(pu8Buffer);
      break;
    case TESTING_MFI:
      T_INLINETEST_vRunMFITest(pu8Buffer);
      break;
    case TESTING_BLUETOOTH:
      T_INLINETEST_vRunBluetoothTest(pu8Buffer);
      break;
    case TESTING_CONTRAST:
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      pu8Buffer[0] = 0;
      break;
    case TESTING_BACK_LIGHT:
      T_INLINETEST_vRunBacklightTest(pu8Buffer);
      break;
    case TESTING_BUZZER:
      T_INLINETEST_vRunBuzzerTest(pu8Buffer);
      break;
    case TESTING_SPEED:
      T_INLINETEST_vRunPaddleWheelTest(pu8Buffer, resultStr);
      s_vReply(pu8Buffer, resultStr);
      break;
    case TESTING_TRANSDUCER_WATER_TEMPERATURE:
    case TESTING_SPEED_WATER_TEMPERATURE:
      T_INLINETEST_vRunWaterTempTest(pu8Buffer, resultStr);
      s_vReply(pu8Buffer, resultStr);
      break;
    case TESTING_BATTERY_VOLTAGE:
      T_INLINETEST_vRunVoltageTest(pu8Buffer, resultStr);
      s_vReply(pu8Buffer, resultStr);
      break;
    case TESTING_NAND_MAP:
      T_INLINETEST_vRunNandMapTest(pu8Buffer, "NAND Map Test ");
      break;
    case TESTING_NAND_SIM:
      T_INLINETEST_vRunNandMapTest(pu8Buffer, "NAND Simulator Test ");
      break;
    case TESTING_FINISHED_PASS:
      T_INLINETEST_vRunTestsPassed(pu8Buffer);
      break;
    case TESTING_FINISHED_FAIL:
      T_INLINETEST_vRunTestsFailed(pu8Buffer);
      break;
    default:
      break;  // the data, echoed
  }
  return TRUE;
}

// --- key events and ticks ---------------------------------------------------------------

void s_vOperatorVerdict(bool bPass) {
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>(bPass ? "Pass" : "Fail"));
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  if (s_eCurrentTest == TESTING_DISPLAY) {
    s_s32DisplayColor = -1;
    s_s32DisplaySplash = 0;
  }
  s_eCurrentTest = WAITING_FOR_TEST;
}

void s_vHandleKeys(const MSG_KEY_CHANGE* pKey) {
  const TEST_TYPE eTest = s_eCurrentTest;
  if (eTest == TESTING_KEYPAD) {
    // The walk takes presses and releases of every key; the station sees
    // each event's text.
    TESTING_KEY eKey = s_eCurrentKey;
    H_INLINETEST_vHandleKeypadTest(pKey, &eKey, s_strLastKeyAction, s_strPrevKeyAction);
    s_eCurrentKey = eKey;
    T_INLINETEST_vSendString(reinterpret_cast<const U8*>(s_strLastKeyAction));
    if (eKey > LAST_KEY) {
      s_strLastKeyAction[0] = 0;
      s_strPrevKeyAction[0] = 0;
      s_eCurrentTest = WAITING_FOR_TEST;
      T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Pass"));
    }
    return;
  }
  if (pKey->state != KEY_DOWN) return;
  const bool bOperatorTest = eTest == TESTING_DISPLAY || eTest == TESTING_BACK_LIGHT ||
                             eTest == TESTING_BUZZER || eTest == TEST_SONAR_TUNING;
  if (!bOperatorTest) {
    if (pKey->key == KEY_MENU) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  if (pKey->key == KEY_MENU) {
    if (eTest == TESTING_BACK_LIGHT && s_s32backlightLevelCount > 0) {
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    } else {
      s_vOperatorVerdict(true);
    }
  } else if (pKey->key == KEY_EXIT) {
    s_vOperatorVerdict(false);
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void s_vTick(void) {
  switch (s_eCurrentTest.load()) {
    case TESTING_KEYPAD:
      // The walk goes on: a later completion still passes.
      T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Fail--Timeout occured"));
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
    case TESTING_SONAR:
      T_INLINETEST_HandleTestSonarBeam();
      break;
    case TESTING_DISPLAY:
      ++s_s32DisplayNextColor;
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
    case TESTING_BACK_LIGHT:
      H_INLINETEST_eTestBackLight();
      --s_s32backlightLevelCount;
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
    case TESTING_BUZZER:
      L_SEMA_Signal(SEMA_FISH_ALARM_LARGE);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
    default:
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
  }
}

// --- the test screen (the view task's thread, under RES_INLINETEST) ---------------------

constexpr U32 kBackgroundSlot = 35;
constexpr U32 kTextSlot = 32;
constexpr U32 kReadingOutlineSlot = 130;
constexpr S32 kScreenWide = 800;
constexpr S32 kScreenHigh = 480;
constexpr POINT kReadingAnchor = {5, 240};
constexpr POINT kBypassAnchor = {5, 0};
constexpr U32 kReadingWidth = 790;
// The display test's colour cycle: blue, green, red, black.
constexpr COLOR s_aDisplayColors[4] = {0x001F, 0x07E0, 0xF800, 0x0000};

// The screen's texts are composed here.
char pu8Outstr[100];

// The tests whose screen is a notice of a fixed text, followed by the result
// word when bResultWord.
struct NOTICE {
  TEST_TYPE eTest;
  const char* zText;
  bool bResultWord;
};
constexpr NOTICE s_aNotices[] = {
    {TESTING_BACK_LIGHT, "Testing Back Light ", false},
    {TESTING_BUZZER, "Testing Audio Press MENU if Good", false},
    {TESTING_NAND_MAP, "NAND Map Test ", true},
    {TESTING_NAND_SIM, "NAND Simulator Test ", true},
    {TESTING_EXTERNAL_NMEA, "External NMEA Test ", true},
    {TEST_TRANSDUCER_ID, "Transducer ID Test ", true},
    {TESTING_FINISHED_PASS, "Testing Passed", false},
    {TESTING_FINISHED_FAIL, "Testing Failed", false},
    {TESTING_MFI, "MFI Chip Test ", true},
    {TESTING_BLUETOOTH, "Bluetooth Test ", true},
};

// The keypad walk: the prompt of the step expected, the last two key
// events, and the prompt's line to the station at every drawing; nothing
// once the walk is complete.
void T_INLINETEST_vDisplayKeypad_TestResults(BITMAP* pBitmap) {
  const TESTING_KEY eKey = s_eCurrentKey;
  if (eKey < FIRST_KEY || eKey > LAST_KEY) return;
  std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s.", s_azKeyPrompts[eKey]);
  U_INLINETEST_vDrawKeyMessage(pBitmap, pu8Outstr, s_strLastKeyAction, s_strPrevKeyAction);
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>(s_azKeyPrompts[eKey]));
}

// The display test: the splash screen, one colour, or the cycle's colour
// over the whole screen.
void T_INLINETEST_vDrawDisplayTestScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  if (s_s32DisplaySplash != 0) {
    T_STARTUP_vDisplaySplashScreen(pBitmap, pWindow);
    return;
  }
  const S32 s32Color = s_s32DisplayColor;
  const COLOR color = s32Color != -1 ? static_cast<COLOR>(s32Color & 0xFFFF)
                                     : s_aDisplayColors[static_cast<U32>(s_s32DisplayNextColor.load()) % 4];
  const POINT origin = {0, 0};
  G_BOX_vDrawFilled(pBitmap, color, &origin, kScreenWide, kScreenHigh);
}

// The sonar test: the slot's frequency and texts, then the depth, the
// signal and the noise of the last evaluated ping with their verdicts.
void s_vDrawSonarScreen(BITMAP* pBitmap) {
  const U8 u8Slot = s_CurrentBeam;
  const BEAM_ORDER& slot = aBeamOrder[u8Slot];
  const SONAR_DISPLAY_DATA& data = s_sonarCurrentDisplayData;
  std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s %d %s %s", "Sonar Frequency   ",
                s_testParams.aBeamData[u8Slot].s16TransmitFrequency, slot.freqString, slot.beamDisplayNumber);
  U_INLINETEST_vDrawSonarData(pBitmap, pu8Outstr, 1);
  const struct {
    const char* zName;
    U16 u16Value;
    BOOLEAN bPass;
    U32 u32Line;
  } aLines[] = {{"Depth   ", data.u16Depth, data.bDepthPass, 5},
                {"Signal   ", data.u16Signal, data.bSignalPass, 6},
                {"Noise   ", data.u16Noise, data.bNoisePass, 7}};
  for (const auto& line : aLines) {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%d%s", line.zName, line.u16Value,
                  line.bPass ? "   PASS" : "   FAIL");
    U_INLINETEST_vDrawSonarData(pBitmap, pu8Outstr, line.u32Line);
  }
}

// A measured reading's text: the header, then zMissing while the result is
// PENDING, else the value and the result word.
void s_vComposeReading(const char* zHeader, const char* zMissing, TEST_RESULT eResult, const char* zResult) {
  if (eResult == PENDING) {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%s", zHeader, zMissing);
  } else {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%d--%s", zHeader,
                  static_cast<int>(s_u32DisplayValue.load()), zResult);
  }
}

// A water-temperature reading in its outlined box across the middle.
void s_vDrawReading(BITMAP* pBitmap, const char* zHeader, TEST_RESULT eResult, const char* zResult) {
  s_vComposeReading(zHeader, "Missing", eResult, zResult);
  POINT anchor = kReadingAnchor;
  U_DIALOG_vDrawMessageBlockOutlined(pBitmap, pu8Outstr, U_INLINETEST_pFont(), 0, JUSTIFICATION_CENTER,
                                     JUSTIFICATION_CENTER, &anchor, kReadingWidth,
                                     gCOLOR_pcolColorTable[kBackgroundSlot], gCOLOR_pcolColorTable[kTextSlot],
                                     gCOLOR_pcolColorTable[kReadingOutlineSlot]);
}

// A test the operator drives from the unit may be bypassed with MENU; one the
// station drives may not, and says nothing of it.
void s_vDrawBypassLine(BITMAP* pBitmap) {
  if (s_eTestControl == PC_DRIVEN_TEST) return;
  char zLine[] = "Press Menu to bypass this test";
  POINT anchor = kBypassAnchor;
  U_DIALOG_vDrawMessageBlockOutlined(pBitmap, zLine, U_INLINETEST_pFont(), 0, JUSTIFICATION_CENTER,
                                     JUSTIFICATION_BOTTOM, &anchor, kReadingWidth,
                                     gCOLOR_pcolColorTable[kBackgroundSlot], gCOLOR_pcolColorTable[kTextSlot],
                                     gCOLOR_pcolColorTable[kReadingOutlineSlot]);
}

}  // namespace

// --- public ---------------------------------------------------------------------------------

void T_INLINETEST_vSendString(const U8* pu8Text) {
  // The view task's prompts and the task's replies share the queue: each
  // line goes in whole. Taken after RES_INLINETEST, never before.
  static std::mutex s_lineLock;
  const std::lock_guard<std::mutex> guard(s_lineLock);
  for (const U8* p = pu8Text; *p != 0; ++p) L_QUEUE_PutWait(Q_TRANSMIT_UART2, p);
  const U8 au8End[] = {'\r', '\n'};
  for (U8 u8 : au8End) L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8);
}

BOOLEAN T_INLINETEST_bInTest(void) { return s_bInInlineTest.load(); }

void T_INLINETEST_vStatusText(char* zOut, U32 u32Size) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  std::snprintf(zOut, u32Size, "%s", s_strStartingTest);
}

void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  G_BMP_vSet(pBitmap, gCOLOR_pcolColorTable[kBackgroundSlot]);
  const TEST_RESULT eResult = s_eTestResult;
  const char* zResult = eResult == PENDING ? "PENDING" : eResult == PASS ? "PASS" : "FAIL";
  const TEST_TYPE eTest = s_eCurrentTest;
  switch (eTest) {
    case TESTING_KEYPAD:
      T_INLINETEST_vDisplayKeypad_TestResults(pBitmap);
      return;
    case TESTING_DISPLAY:
      T_INLINETEST_vDrawDisplayTestScreen(pBitmap, pWindow);
      return;
    case TESTING_SONAR:
      s_vDrawSonarScreen(pBitmap);
      return;
    case TESTING_SPEED:
      s_vComposeReading("Speed = ", "Missing", eResult, zResult);
      U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      s_vDrawBypassLine(pBitmap);
      return;
    case TESTING_TRANSDUCER_WATER_TEMPERATURE:
    case TESTING_SPEED_WATER_TEMPERATURE:
      s_vDrawReading(pBitmap,
                     eTest == TESTING_SPEED_WATER_TEMPERATURE ? "Water Temp. from Speed Port = "
                                                              : "Water Temp. from Transducer = ",
                     eResult, zResult);
      s_vDrawBypassLine(pBitmap);
      return;
    case TESTING_BATTERY_VOLTAGE:
      s_vComposeReading("Battery Voltage = ", "", eResult, zResult);
      U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      return;
    default:
      break;
  }
  for (const NOTICE& notice : s_aNotices) {
    if (notice.eTest == eTest) {
      std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%s", notice.zText, notice.bResultWord ? zResult : "");
      U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      return;
    }
  }
  U_INLINETEST_vDrawStatusMessage(pBitmap, s_strStartingTest);
}

void T_INLINETEST_vMSSTestResults(U32 u32Result, U32 u32Position) {
  static const char* const azResults[] = {nullptr, "PASS", "FAILED - timeout",
                                          "FAILED - not enough parameters", "FAILED - FAULT or OVERTEMP"};
  char z[48];
  if (u32Result >= 1 && u32Result <= 4) {
    T_INLINETEST_vSendString(reinterpret_cast<const U8*>(azResults[u32Result]));
  } else if (u32Result == 5) {
    std::snprintf(z, sizeof z, "Encoder Count = %d", static_cast<int>(u32Position));
    T_INLINETEST_vSendString(reinterpret_cast<const U8*>(z));
  }
}

void T_INLINETEST_vTakeTestState(void) {
  if (s_pUpdateTimer == nullptr) s_pUpdateTimer = L_TIMER_Allocate();
  s_bInInlineTest = TRUE;
  s_eTestControl = PC_DRIVEN_TEST;
  s_vSetStatus(kWaiting);
}

BOOLEAN T_INLINETEST_bHandleRX(void) { return s_bHandleRX(); }

void T_INLINETEST_vHandleKeys(const MSG_KEY_CHANGE* pMessage) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  s_vHandleKeys(pMessage);
}

void T_INLINETEST_vTimerTick(void) { s_vTick(); }

TEST_RESULT T_INLINETEST_eTestResult(void) { return s_eTestResult.load(); }

CLKBLK* T_INLINETEST_pTimer(void) { return s_pUpdateTimer; }

void T_INLINETEST_vSetHooks(const T_INLINETEST_HOOKS* pHooks) {
  s_pHooks.store(pHooks != nullptr ? pHooks : &s_systemHooks);
}

void T_INLINETEST_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  s_vSetStatus(kWaiting);
  if (H_DATABASE_bUpdateEverythingU32(DBID_TTST, M_INLINETEST, P_TESTMODE, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Inline Test Task Maibox");
  }
  s_eCurrentTest = WAITING_FOR_TEST;
  s_bInInlineTest = FALSE;
  {
    L_MUTEX_Guard guard(RES_INLINETEST);
    s_strLastKeyAction[0] = 0;
    s_strPrevKeyAction[0] = 0;
  }
  U_UART_bRegisterForChannel(kPort, '?', SEMA_TEST_CONNECT);
  s_pUpdateTimer = L_TIMER_Allocate();
  if (s_pUpdateTimer == nullptr) s_vFatal(__LINE__, "NO TIMERS");
  DB_DATA_TYPE passed{};
  const DB_ATTRIBUTES attributes = {D_UNKNOWN, nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(DBID_STTP, &passed, P_TESTMODE, &attributes);
  s_u32PassedTests = passed.u32Val;
  s_s32DisplaySplash = 0;
  s_s32DisplayColor = -1;
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_wait_list);
    if (fired == SEMA_MBOX_INLINETEST) {
      MSGHEADER* pHeader;
      while ((pHeader = L_MBOX_Receive(M_INLINETEST)) != nullptr) {
        const auto* pMsg = reinterpret_cast<GENERIC_MESSAGE*>(pHeader);
        if (pMsg->Cmd == CMD_ID_KEY_CHANGE) {
          {
            L_MUTEX_Guard guard(RES_INLINETEST);
            s_vHandleKeys(reinterpret_cast<const MSG_KEY_CHANGE*>(pHeader));
          }
          L_SEMA_Signal(SEMA_VIEW_UPDATE);
        }
        H_MEMORY_vDumpMail(pHeader);
      }
    } else if (fired == SEMA_TEST_CONNECT) {
      if (!s_bInInlineTest) s_vEnterTest();
    } else if (fired == SEMA_TIMER_SONAR_TEST) {
      T_INLINETEST_vTimerTick();
    } else if (fired == SEMA_QUEUE_RX2) {
      if (!s_bHandleRX()) {
        H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_TESTMODE);
        T_INLINETEST_vReleaseRecieveQueue();
      }
    }
  }
}
