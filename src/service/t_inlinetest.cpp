// The factory in-line test task: its start, the entry into the test state,
// the wait loop, the frame receiver, the reply rule and the command handlers;
// the test runner behind 't'.
#include "service/t_inlinetest.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/error.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/h_nvram.h"
#include "core/state.h"
#include "core/t_nvram.h"
#include "core/u_request.h"
#include "core/u_shutdown.h"
#include "core/version.h"
#include "graphics/color.h"
#include "graphics/u_wstring.h"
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
#include "platform/h_coproc.h"
#include "platform/h_hostpath.h"
#include "platform/h_shutdown.h"
#include "platform/u_reset.h"
#include "service/h_inlinetest.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"

namespace {

// --- constants --------------------------------------------------------------------

constexpr U8 kPort = 2;
constexpr U32 kBufferBytes = 512;  // a frame's data: 511 characters and its zero
constexpr U32 kMaxDataCharacters = kBufferBytes - 1;
constexpr U32 kTextBytes = 200;
constexpr U32 kAllKeysButPower = 0xFFFE;
constexpr U32 kPowerKey = 1;
constexpr TICKS kStopAckTicks = 1000;
constexpr const char* kWaiting = "Waiting for Test Command";
constexpr const char* kMapChecksumFile = "/usr/varnoth/NAVIONIC/CHARTS/lintora.md5";

typedef BOOLEAN TEST_FUNCTION(U8* pu8Buffer);

struct TEST_COMMAND {
  TEST_FUNCTION* pFunction;  // the handler
  U8 u8FunctionCode;         // the command letter (case counts)
  BOOLEAN bHasData;          // the frame carries data up to its end
};

typedef enum { RX_WAIT_PREFIX = 1, RX_WAIT_COMMAND = 2, RX_WAIT_DATA = 3, RX_WAIT_CR = 4 } RX_STATE;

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
TEST_CONTROL s_eTestControl = USER_TEST;
std::atomic<TEST_TYPE> s_eCurrentTest{WAITING_FOR_TEST};
std::atomic<TEST_RESULT> s_eTestResult{PENDING};
U32 s_u32PassedTests = 0;
std::atomic<S32> s_s32DisplaySplash{0};
std::atomic<S32> s_s32DisplayColor{-1};
// The texts the screen shows, under RES_INLINETEST.
char s_strStartingTest[kTextBytes];
char s_strLastKeyAction[kTextBytes];
char s_strPrevKeyAction[kTextBytes];

// The receiver.
RX_STATE state = RX_WAIT_PREFIX;
U8* pBuffer = nullptr;
U8* pIn = nullptr;
U8 command = 0;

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
int s_nSystemShell(const char* zCommand) { return std::system(zCommand); }
constexpr T_INLINETEST_HOOKS s_systemHooks = {s_vSystemEnd, s_vSystemErase, s_nSystemShell};
std::atomic<const T_INLINETEST_HOOKS*> s_pHooks{&s_systemHooks};

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error("Working/SOURCE/t_inlinetest", u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

void s_vSetStatus(const char* zText) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  std::snprintf(s_strStartingTest, sizeof s_strStartingTest, "%s", zText);
}

void s_vPause(U32 u32Millis) { usleep(u32Millis * 1000u); }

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

U8 T_INLINETEST_u8FetchCommand(U8 u8Letter) {
  for (U8 i = 0; i < kNoCommand; ++i) {
    if (s_tLookupCommand[i].u8FunctionCode == u8Letter) return i;
  }
  return kNoCommand;
}

BOOLEAN T_INLINETEST_bProcessCommand(U8 u8Row, U8* pu8Buffer) {
  T_INLINETEST_vSendString(reinterpret_cast<const U8*>("Command received--processing"));
  s_s32DisplayColor = -1;
  s_s32DisplaySplash = 0;
  return s_tLookupCommand[u8Row].pFunction(pu8Buffer);
}

BOOLEAN s_bRunFrame(void) {
  const BOOLEAN bResult = T_INLINETEST_bProcessCommand(command, pBuffer);
  T_INLINETEST_vSendString(pBuffer);
  H_MEMORY_vFree(pBuffer);
  pBuffer = pIn = nullptr;
  state = RX_WAIT_PREFIX;
  return bResult;
}

void s_vDropFrame(void) {
  H_MEMORY_vFree(pBuffer);
  pBuffer = pIn = nullptr;
  state = RX_WAIT_PREFIX;
}

BOOLEAN T_INLINETEST_bHandleRX(void) {
  BOOLEAN bResult = TRUE;
  U16 u16Entry = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Entry) == 0) {
    const U8 u8 = static_cast<U8>(u16Entry);
    const bool bEnd = u8 == '\r' || u8 == '\n';
    switch (state) {
      case RX_WAIT_PREFIX:
        if (u8 == '#') {
          pBuffer = static_cast<U8*>(H_MEMORY_pvMalloc(kBufferBytes));
          std::memset(pBuffer, 0, kBufferBytes);
          pIn = pBuffer;
          state = RX_WAIT_COMMAND;
        }
        break;
      case RX_WAIT_COMMAND:
        command = T_INLINETEST_u8FetchCommand(u8);
        if (command == kNoCommand) {
          s_vDropFrame();
        } else {
          state = s_tLookupCommand[command].bHasData ? RX_WAIT_DATA : RX_WAIT_CR;
        }
        break;
      case RX_WAIT_DATA:
        if (bEnd || pIn - pBuffer >= static_cast<ptrdiff_t>(kMaxDataCharacters)) {
          if (!s_bRunFrame()) bResult = FALSE;
        } else {
          *pIn++ = u8;
          *pIn = 0;
        }
        break;
      case RX_WAIT_CR:
        if (bEnd) {
          if (!s_bRunFrame()) bResult = FALSE;
        } else {
          s_vDropFrame();
        }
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
    (void)s_pHooks.load()->pfnShell(sCommand.c_str());
    if (!s_bTakeFile("uboot.ver", 60, &s, false)) return TRUE;  // the data, echoed
  } else if (std::strcmp(zSelector, "fs") == 0) {
    (void)s_pHooks.load()->pfnShell("uname -v > root_fsVersion.txt");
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
  s_vPause(10);
  s_pHooks.load()->pfnErase();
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
  s_pHooks.load()->pfnEnd(10);
  return TRUE;
}

BOOLEAN T_INLINETEST_bDisplayMsg(U8* pu8Buffer) {
  char z[kTextBytes];
  std::snprintf(z, sizeof z, "%s", pu8Buffer[0] == 0 ? kWaiting : reinterpret_cast<char*>(pu8Buffer));
  s_vSetStatus(z);
  return TRUE;
}

BOOLEAN T_INLINETEST_bChecksumMaps(U8* pu8Buffer) {
  (void)H_INLINETEST_bVerifyMapChecksums(kMapChecksumFile, s_pHooks.load()->pfnShell);
  pu8Buffer[0] = 0;
  return TRUE;
}

BOOLEAN T_INLINETEST_bLinuxCommand(U8* pu8Buffer) {
  std::printf("Trying system command %s", reinterpret_cast<char*>(pu8Buffer));
  std::fflush(stdout);
  if (s_pHooks.load()->pfnShell(reinterpret_cast<char*>(pu8Buffer)) == 0) {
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

// Splits the data at its commas (runs of commas count as one, the data cut
// in place) into at most 16 numbers; a field beginning with 'F' reads 1.
void scan_ints(U8* pu8Buffer) {
  std::memset(sc_ints, 0, sizeof sc_ints);
  char* zSave = nullptr;
  U32 n = 0;
  for (char* z = strtok_r(reinterpret_cast<char*>(pu8Buffer), ",", &zSave); z != nullptr && n < 16;
       z = strtok_r(nullptr, ",", &zSave)) {
    sc_ints[n++] = z[0] == 'F' ? 1 : static_cast<S32>(std::strtol(z, nullptr, 10));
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

// Text fields: pointers into the data, cut in place the same way.
void scan_fields(U8* pu8Buffer) {
  std::memset(sc_strs, 0, sizeof sc_strs);
  char* zSave = nullptr;
  U32 n = 0;
  for (char* z = strtok_r(reinterpret_cast<char*>(pu8Buffer), ",", &zSave); z != nullptr && n < 16;
       z = strtok_r(nullptr, ",", &zSave)) {
    sc_strs[n++] = z;
  }
  s_eCurrentTest = static_cast<TEST_TYPE>(sc_strs[0] != nullptr ? std::strtol(sc_strs[0], nullptr, 10) : 0);
}

void s_vStartTimer(void) { (void)L_TIMER_Start(s_pUpdateTimer, 500, 500, SEMA_TIMER_SONAR_TEST); }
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
  TEST_RESULT e = measure();
  const TICKS limit = static_cast<TICKS>(s32TimeOut > 0 ? s32TimeOut / 10 * 10 : 0);
  TICKS start = 0;
  (void)L_TIMER_GetElapsed(&start);
  TICKS spent = 0;
  while (e != PASS && spent < limit) {
    e = measure();
    TICKS stamp = start;
    spent = L_TIMER_GetElapsed(&stamp);
  }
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
  scan_fields(pu8Buffer);
  const BOOLEAN bBoth = sc_strs[3] != nullptr && sc_strs[3][0] == '1';
  const TEST_RESULT e = H_INLINETEST_eCheckNand(sc_strs[1], sc_strs[2], bBoth);
  s_eTestResult = e;
  char z[kTextBytes];
  std::snprintf(z, sizeof z, "%s%s", headerStr, e == PASS ? "Pass " : "Fail ");
  if (e == PASS) s_eCurrentTest = WAITING_FOR_TEST;
  s_vReply(pu8Buffer, z);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

BOOLEAN T_INLINETEST_bRunTest(U8* pu8Buffer) {
  const long nTest = std::strtol(reinterpret_cast<char*>(pu8Buffer), nullptr, 10);
  char resultStr[kTextBytes] = "";
  switch (nTest) {
    case TESTING_DISPLAY:
      T_INLINETEST_vRunDisplayTest(pu8Buffer);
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

void T_INLINETEST_vHandleKeys(const MSG_KEY_CHANGE* pKey) {
  if (pKey->state != KEY_DOWN) return;
  const TEST_TYPE eTest = s_eCurrentTest;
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

}  // namespace

// --- public ---------------------------------------------------------------------------------

void T_INLINETEST_vSendString(const U8* pu8Text) {
  for (const U8* p = pu8Text; *p != 0; ++p) L_QUEUE_PutWait(Q_TRANSMIT_UART2, p);
  const U8 au8End[] = {'\r', '\n'};
  for (U8 u8 : au8End) L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8);
}

BOOLEAN T_INLINETEST_bInTest(void) { return s_bInInlineTest.load(); }

void T_INLINETEST_vStatusText(char* zOut, U32 u32Size) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  std::snprintf(zOut, u32Size, "%s", s_strStartingTest);
}

void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  L_MUTEX_Guard guard(RES_INLINETEST);
  G_BMP_vSet(pBitmap, gCOLOR_pcolColorTable[35]);
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_strStartingTest);
}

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
            T_INLINETEST_vHandleKeys(reinterpret_cast<const MSG_KEY_CHANGE*>(pHeader));
          }
          L_SEMA_Signal(SEMA_VIEW_UPDATE);
        }
        H_MEMORY_vDumpMail(pHeader);
      }
    } else if (fired == SEMA_TEST_CONNECT) {
      if (!s_bInInlineTest) s_vEnterTest();
    } else if (fired == SEMA_TIMER_SONAR_TEST) {
      s_vTick();
    } else if (fired == SEMA_QUEUE_RX2) {
      if (!T_INLINETEST_bHandleRX()) {
        H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_TESTMODE);
        T_INLINETEST_vReleaseRecieveQueue();
      }
    }
  }
}
