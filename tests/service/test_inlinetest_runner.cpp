// The factory test's runner in process: the station's frames through the
// receiver in the test state with no task running; the clock, channel 2's
// loop-back, the pauses and the shell are the test's; the limit block is
// stored by a stand-in NVRAM task; the chip check reads a stand-in bus in a
// scratch root and the Bluetooth check runs on a table of calls that fail
// step by step.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/g_truetype.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "platform/h_bluetooth.h"
#include "platform/h_coproc.h"
#include "platform/hs_coproc.h"
#include "service/h_inlinetest.h"
#include "service/t_inlinetest.h"
#include "service/u_inlinetest.h"
#include "sonar_store.h"
#include "support/coproc_command.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/screen_bitmap.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_inlinetest_runner {

SUPPORT_TESTS_START_THREADS();

namespace {

const std::string kReceived = "Command received--processing\r\n";

// --- the station's end of channel 2 -------------------------------------------------

std::mutex s_sentLock;
std::string s_sent;  // what the unit sent since the last frame

void drainReplies() {
  for (;;) {
    U8 u8 = 0;
    L_QUEUE_GetWait(Q_TRANSMIT_UART2, &u8);
    const std::lock_guard<std::mutex> guard(s_sentLock);
    s_sent += static_cast<char>(u8);
  }
}

std::string sent() {
  const std::lock_guard<std::mutex> guard(s_sentLock);
  return s_sent;
}

size_t lineEnds(const std::string& s) {
  size_t n = 0;
  for (size_t i = s.find("\r\n"); i != std::string::npos; i = s.find("\r\n", i + 2)) ++n;
  return n;
}

// --- the hooks: a clock each look moves by 1 ms, the loop-back's characters ------------

std::atomic<U32> s_u32Now{1000};
U32 ticks() { return s_u32Now++; }
std::deque<U16> s_echo;    // what comes back on channel 2
std::vector<U32> s_waits;  // the time-out of each wait for a character
BOOLEAN getChar(U16* pu16Entry, U32 u32Ticks) {
  s_waits.push_back(u32Ticks);
  if (s_echo.empty()) {
    s_u32Now += u32Ticks;
    return FALSE;
  }
  *pu16Entry = s_echo.front();
  s_echo.pop_front();
  return TRUE;
}
void noPause(U32) {}
int shell(const char*) { return 0; }
constexpr T_INLINETEST_HOOKS s_hooks = {nullptr, nullptr, shell, ticks, getChar, noPause};

class InlineRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    T_INLINETEST_vSetHooks(&s_hooks);
    T_INLINETEST_vTakeTestState();
    std::thread(drainReplies).detach();
  }
  void TearDown() override { T_INLINETEST_vSetHooks(nullptr); }

  // Puts the frame's characters into channel 2's receive queue, running the
  // receiver whenever the queue is full and at the end.
  static void feed(const std::string& sFrame) {
    size_t i = 0;
    do {
      for (; i < sFrame.size(); ++i) {
        const U16 u16 = static_cast<U8>(sFrame[i]);
        if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
      }
      T_INLINETEST_bHandleRX();
    } while (i < sFrame.size());
  }
  static void clearSent() {
    const std::lock_guard<std::mutex> guard(s_sentLock);
    s_sent.clear();
  }
  // Runs the frame and gives what the unit sent once nLines lines have come
  // (the announcement included).
  static std::string run(const std::string& sFrame, size_t nLines = 2) {
    clearSent();
    feed(sFrame);
    SUPPORT_bWaitUntil([&] { return lineEnds(sent()) >= nLines; }, SUPPORT_EVENT_WAIT_MS);
    return sent();
  }
  // The reply line of a frame, without the announcement and the line end;
  // "?" and what came when the frame was not answered as a command.
  static std::string reply(const std::string& sFrame) {
    const std::string s = run(sFrame);
    if (s.rfind(kReceived, 0) != 0 || s.size() < kReceived.size() + 2) return "?" + s;
    return s.substr(kReceived.size(), s.size() - kReceived.size() - 2);
  }
  // What a key event sends: its lines are queued when the call returns, and
  // a frame after them shows where they end.
  static std::string key(U32 u32Key, KEY_STATE eState = KEY_DOWN, CURSOR_POSITION eCursor = CURSOR_UP) {
    clearSent();
    MSG_KEY_CHANGE message{};
    message.header.Cmd = CMD_ID_KEY_CHANGE;
    message.key = u32Key;
    message.state = eState;
    message.cursor = eCursor;
    T_INLINETEST_vHandleKeys(&message);
    return untilSentinel();
  }
  // What was sent before a frame run now; "?" and all when its lines never
  // came.
  static std::string untilSentinel() {
    feed("#g\r");
    const std::string sEnd = kReceived + "GPS Reset\r\n";
    SUPPORT_bWaitUntil([&] { return sent().ends_with(sEnd); }, SUPPORT_EVENT_WAIT_MS);
    const std::string s = sent();
    return s.ends_with(sEnd) ? s.substr(0, s.size() - sEnd.size()) : "?" + s;
  }
  // What a tick of the task's timer sends.
  static std::string tick() {
    clearSent();
    T_INLINETEST_vTimerTick();
    return untilSentinel();
  }
  static bool clicked(SEMA sema) { return L_SEMA_WaitTicks(sema, 1) == lsSUCCESS; }
  static void clearClicks() {
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    L_SEMA_SetPending(SEMA_FISH_ALARM_LARGE);
  }
};

void setFloat(FOURCHARID id, float f, U32 u32TimeOut = DB_NEVER_STALE) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_TESTMODE, D_UNKNOWN, nullptr, u32TimeOut);
}

// --- frames answered without a test -----------------------------------------------------

TEST_F(InlineRunner, FramesWithoutAnActiveTestAnswerTheirData) {
  struct CASE {
    const char* zFrame;
    const char* zReply;
  };
  const CASE aCases[] = {
      {"#t11,3\r", "11,3"}, {"#t25\r", "25"}, {"#t50,1,2\r", "50,1,2"}, {"#t0\r", "0"},    {"#t4,9\r", "4,9"},
      {"#tabc\r", "abc"},   {"#t15\r", "15"}, {"#t1,5000\r", ""},       {"#t7,0,1\r", ""}, {"#t3\r", ""},
  };
  for (const CASE& c : aCases) EXPECT_EQ(reply(c.zFrame), c.zReply) << c.zFrame;
  // Beyond 511 data characters the frame runs with the first 511.
  EXPECT_EQ(reply("#i" + std::string(600, 'a') + "\r"), std::string(511, 'a'));
}

// --- the measurements ----------------------------------------------------------------------

TEST_F(InlineRunner, MeasurementsAnswerTheirVerdictAndKeepPassedLimits) {
  SONAR_STORE_vStart();
  DB_SUPPORT_vSetTime(5000);
  setFloat(DBID_ITMS, 15.0f, 4);
  DB_SUPPORT_vAdvance(10);  // "ITMS" has timed out
  struct CASE {
    FOURCHARID id;  // the reading written first, none when 0
    float f;
    const char* zFrame;
    const char* zReply;
  };
  const CASE aCases[] = {
      {0, 0, "#t8,40,5,0\r", "Paddle Wheel Test --No speed detected"},
      {0, 0, "#t10,20,10,0\r", "#NAK"},
      {DBID_ITMT, 35.2f, "#t9,33,12,0\r", "Transducer Water Test Fail , 35"},
      {DBID_ISTW, 41.4f, "#t8,40,5,0\r", "Paddle Wheel Test Fail , 41"},
      {DBID_ISTW, 5.4f, "#t8,40,5,0\r", "Paddle Wheel Test Pass , 5"},
      {DBID_IVLT, 12.6f, "#t12,15,10,0\r", "Battery Test Pass , 13"},
      {DBID_IVLT, 15.6f, "#t12,15,10,0\r", "Battery Test Fail , 16"},
  };
  for (const CASE& c : aCases) {
    if (c.id != 0) setFloat(c.id, c.f, 4);
    EXPECT_EQ(reply(c.zFrame), c.zReply) << c.zFrame;
  }
  // The failed temperature left no limits; speed and voltage limits are kept
  // whatever the verdict.
  EXPECT_EQ(reply("#t31\r"), "#ACK");
  EXPECT_EQ(s_sonarFile[4], 40);
  EXPECT_EQ(s_sonarFile[6], 5);
  EXPECT_EQ(s_sonarFile[8], 0);
  EXPECT_EQ(s_sonarFile[10], 0);
  EXPECT_EQ(s_sonarFile[16], 15);
  EXPECT_EQ(s_sonarFile[18], 10);
  setFloat(DBID_ITMT, 21.6f);
  EXPECT_EQ(reply("#t9,30,10,0\r"), "Transducer Water Test Pass , 22");
  setFloat(DBID_ITMS, 19.5f, 4);
  EXPECT_EQ(reply("#t10,25,15,0\r"), "Speed Water Test Pass , 20");
  EXPECT_EQ(reply("#t32\r"), "#NAK");
  EXPECT_EQ(s_sonarFile[8], 30);
  EXPECT_EQ(s_sonarFile[10], 10);
  EXPECT_EQ(s_sonarFile[12], 25);
  EXPECT_EQ(s_sonarFile[14], 15);
}

TEST_F(InlineRunner, TimedMeasurementPollsForTheTimeOutInWholeTensOfMilliseconds) {
  setFloat(DBID_IVLT, 20.0f);
  struct CASE {
    const char* zFrame;
    U32 u32AtLeast;
    U32 u32Below;
  };
  const CASE aCases[] = {
      {"#t12,15,10,2005\r", 2000, 2005},
      {"#t12,15,10,2000\r", 2000, 2005},
      {"#t12,15,10,9\r", 0, 10},
      {"#t12,15,10,0\r", 0, 10},
  };
  for (const CASE& c : aCases) {
    const U32 u32Before = s_u32Now;
    EXPECT_EQ(reply(c.zFrame), "Battery Test Fail , 20") << c.zFrame;
    const U32 u32Spent = s_u32Now - u32Before;
    EXPECT_GE(u32Spent, c.u32AtLeast) << c.zFrame;
    EXPECT_LT(u32Spent, c.u32Below) << c.zFrame;
  }
  // A reading that comes into its limits ends the polling.
  setFloat(DBID_IVLT, 12.0f);
  const U32 u32Before = s_u32Now;
  EXPECT_EQ(reply("#t12,15,10,5000\r"), "Battery Test Pass , 12");
  EXPECT_LT(s_u32Now - u32Before, 10u);
}

// --- the file checks -------------------------------------------------------------------------

TEST_F(InlineRunner, NandCheckWantsOneOrBothFiles) {
  SUPPORT_ScratchRoot root;
  std::ofstream(root.file("/nand1")) << "map\n";
  struct CASE {
    const char* zFrame;
    const char* zReply;
  };
  const CASE aCases[] = {
      {"#t13,/nand1,/none,1\r", "NAND Map Test Fail "},
      {"#t13,/nand1,/none,0\r", "NAND Map Test Pass "},
      {"#t13,/none,/nand1\r", "NAND Map Test Pass "},
      {"#t13,,/nand1,1\r", "NAND Map Test Pass "},  // runs of commas are one: "1" is a path
      {"#t14,/nand1,/nand1,1\r", "NAND Simulator Test Pass "},
      {"#t14\r", "NAND Simulator Test Fail "},
  };
  for (const CASE& c : aCases) EXPECT_EQ(reply(c.zFrame), c.zReply) << c.zFrame;
}

// --- the loop-back -----------------------------------------------------------------------------

TEST_F(InlineRunner, LoopBackComparesWhatComesBackWithinItsWaits) {
  struct CASE {
    const char* zEcho;  // what the station's loop returns, then silence
    const char* zReply;
  };
  const CASE aCases[] = {
      {"%TEST PASSED\n", "External NMEA Test Pass %TEST PASSED\n"},
      {"", "External NMEA Test Fail"},
      {"%TEST", "External NMEA Test Fail%TEST"},
      {"%TEST FAILED\n", "External NMEA Test Fail%TEST FAILED\n"},
      {"\n%TEST PASSED\n", "External NMEA Test Fail\n"},
      {"%TEST PASSED!!!!!", "External NMEA Test Fail%TEST PASSED!!"},
  };
  for (const CASE& c : aCases) {
    s_echo.assign(c.zEcho, c.zEcho + std::strlen(c.zEcho));
    s_waits.clear();
    const std::string s = run("#t18\r");
    EXPECT_EQ(s, kReceived + "%TEST PASSED\n" + c.zReply + "\r\n") << c.zEcho;
    for (U32 u32 : s_waits) EXPECT_EQ(u32, 250u) << c.zEcho;
  }
}

// --- the operator's keys and the ticks ---------------------------------------------------------

TEST_F(InlineRunner, MenuAndExitAnswerOnlyTheTestsThatWaitForThem) {
  setFloat(DBID_ISTW, 50.0f);
  struct CASE {
    const char* zFrame;  // the test started first
    U32 u32Key;
    KEY_STATE eState;
    const char* zLine;  // what the key sends
    SEMA click;         // the click it sounds, 0 for none
  };
  const CASE aCases[] = {
      {"#t2,2,255,0,0\r", KEY_MENU, KEY_DOWN, "Pass\r\n", SEMA_KEYCLICK_GOOD},
      {"#t2,0\r", KEY_EXIT, KEY_DOWN, "Fail\r\n", SEMA_KEYCLICK_GOOD},
      {"#t2,0\r", KEY_MENU, KEY_UP, "", 0},
      {"#t2,0\r", KEY_VIEW, KEY_DOWN, "", SEMA_KEYCLICK_BAD},
      {"#t5,0\r", KEY_MENU, KEY_DOWN, "Pass\r\n", SEMA_KEYCLICK_GOOD},
      {"#t6\r", KEY_EXIT, KEY_DOWN, "Fail\r\n", SEMA_KEYCLICK_GOOD},
      {"#t8,40,5,0\r", KEY_MENU, KEY_DOWN, "", SEMA_KEYCLICK_BAD},
      {"#t8,40,5,0\r", KEY_EXIT, KEY_DOWN, "", 0},
      {"#t8,40,5,0\r", KEY_VIEW, KEY_DOWN, "", 0},
  };
  for (const CASE& c : aCases) {
    reply(c.zFrame);
    clearClicks();
    EXPECT_EQ(key(c.u32Key, c.eState), c.zLine) << c.zFrame << " key " << c.u32Key;
    EXPECT_EQ(clicked(SEMA_KEYCLICK_GOOD), c.click == SEMA_KEYCLICK_GOOD) << c.zFrame << " key " << c.u32Key;
    EXPECT_EQ(clicked(SEMA_KEYCLICK_BAD), c.click == SEMA_KEYCLICK_BAD) << c.zFrame << " key " << c.u32Key;
  }
  // A verdict ends the test: MENU is then the bad click.
  reply("#t6\r");
  EXPECT_EQ(key(KEY_MENU), "Pass\r\n");
  clearClicks();
  EXPECT_EQ(key(KEY_MENU), "");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
}

TEST_F(InlineRunner, BackLightStepsBeforeMenuIsAccepted) {
  U32 u32Level = 0;
  auto level = [&] {
    H_DATABASE_bFetchU32(DBID_SBAK, &u32Level, nullptr, nullptr);
    return u32Level;
  };
  EXPECT_EQ(reply("#t5,1\r"), "5");
  for (U32 u32Expected : {3u, 6u, 10u}) {
    clearClicks();
    EXPECT_EQ(key(KEY_MENU), "");
    EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
    T_INLINETEST_vTimerTick();
    EXPECT_EQ(level(), u32Expected);
  }
  clearClicks();
  EXPECT_EQ(key(KEY_MENU), "Pass\r\n");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  // The next back-light test goes on where this one stopped.
  EXPECT_EQ(reply("#t5,0\r"), "5");
  T_INLINETEST_vTimerTick();
  EXPECT_EQ(level(), 3u);
}

TEST_F(InlineRunner, BuzzerTestSoundsABurstEachTick) {
  EXPECT_EQ(reply("#t6\r"), "6");
  for (int i = 0; i < 3; ++i) {
    clearClicks();
    T_INLINETEST_vTimerTick();
    EXPECT_TRUE(clicked(SEMA_FISH_ALARM_LARGE));
  }
  EXPECT_EQ(key(KEY_MENU), "Pass\r\n");
  clearClicks();
  T_INLINETEST_vTimerTick();
  EXPECT_FALSE(clicked(SEMA_FISH_ALARM_LARGE));
}

// --- the pod results ---------------------------------------------------------------------------

TEST_F(InlineRunner, PodResultsSendTheirLine) {
  struct CASE {
    U32 u32Result;
    const char* zLine;
  };
  const CASE aCases[] = {{1, "PASS\r\n"},
                         {2, "FAILED - timeout\r\n"},
                         {3, "FAILED - not enough parameters\r\n"},
                         {4, "FAILED - FAULT or OVERTEMP\r\n"},
                         {5, "Encoder Count = -3\r\n"}};
  for (const CASE& c : aCases) {
    clearSent();
    T_INLINETEST_vMSSTestResults(c.u32Result, static_cast<U32>(-3));
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return lineEnds(sent()) == 1; }, SUPPORT_EVENT_WAIT_MS));
    EXPECT_EQ(sent(), c.zLine);
  }
  // Any other result sends nothing: the next frame's lines come first.
  clearSent();
  T_INLINETEST_vMSSTestResults(0, 0);
  T_INLINETEST_vMSSTestResults(6, 0);
  feed("#g\r");
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return sent().ends_with("GPS Reset\r\n"); }, SUPPORT_EVENT_WAIT_MS));
  EXPECT_EQ(sent(), kReceived + "GPS Reset\r\n");
}

// --- the authentication chip -------------------------------------------------------------------

TEST_F(InlineRunner, ChipCheckReadsTheStandInBus) {
  SUPPORT_ScratchRoot root;
  struct CASE {
    std::vector<U8> regs;  // the stand-in's bytes; none: no bus
    const char* zReply;
  };
  const CASE aCases[] = {
      {{5, 1, 2, 0, 0, 0, 2, 0}, "MFI Chip--PASS"},
      {{5, 1, 2, 0, 0, 0, 3, 0}, "FAIL--error code 0x10"},
      {{4, 0, 2, 0, 0, 0, 2, 0}, "FAIL--error code 0x03"},
      {{5, 1, 3, 1, 1, 0, 2, 0}, "FAIL--error code 0x1c"},
      {{5, 1, 2}, "MFI Chip--FAIL--cant read MFI chip"},
      {{}, "MFI Chip--FAIL--cant open i2c bus"},
  };
  for (const CASE& c : aCases) {
    std::remove(root.file("/dev/i2c-1").c_str());
    if (!c.regs.empty()) {
      std::ofstream(root.file("/dev/i2c-1"), std::ios::binary)
          .write(reinterpret_cast<const char*>(c.regs.data()), static_cast<std::streamsize>(c.regs.size()));
    }
    EXPECT_EQ(reply("#t46\r"), c.zReply);
  }
}

// --- the Bluetooth link ----------------------------------------------------------------------

// The calls of a unit whose adapter holds a link to 00:11:22:33:44:55
// (unless the case says otherwise), failing at the step the case names.
struct BT_CASE {
  const char* zName;
  const char* zFrame;
  int nFailAt;                        // the step that fails, 0 for none
  std::vector<int> readings;          // the strengths read, the last repeated
  int nFailReading = 0;               // the reading (from 1) that fails, 0 for none
  ssize_t nWritten = 11;              // what the echo's write takes
  const char* zEcho = "Hello World";  // what the echo's read gives, null: nothing
  const char* zReply = "";
  bool bEchoed = false;  // whether the echo was written
};
enum { FAIL_SOCKET = 1, FAIL_CONNECT, FAIL_NO_LINK, FAIL_LIST, FAIL_OPEN, FAIL_INFO };

const BT_CASE* s_pCase = nullptr;
int s_nReadings = 0;
int s_nOpenSockets = 0;
int s_nOpenDevices = 0;
int s_nWrites = 0;
bdaddr_t s_connected{};

int btSocket() {
  if (s_pCase->nFailAt == FAIL_SOCKET) return -1;
  ++s_nOpenSockets;
  return 40;
}
int btConnect(int, const sockaddr_rc* pAddress) {
  s_connected = pAddress->rc_bdaddr;
  return s_pCase->nFailAt == FAIL_CONNECT ? -1 : 0;
}
ssize_t btWrite(int, const void*, size_t) {
  ++s_nWrites;
  return s_pCase->nWritten;
}
ssize_t btRead(int, void* pData, size_t n) {
  if (s_pCase->zEcho == nullptr) return -1;
  const size_t nEcho = std::min(n, std::strlen(s_pCase->zEcho));
  std::memcpy(pData, s_pCase->zEcho, nEcho);
  return static_cast<ssize_t>(nEcho);
}
int btClose(int) {
  --s_nOpenSockets;
  return 0;
}
int btForEachDev(int, int (*pfnFunc)(int, int, long), long lArg) { return pfnFunc(41, 0, lArg) ? 0 : -1; }
int btGetConnList(int, hci_conn_list_req* pList) {
  if (s_pCase->nFailAt == FAIL_LIST) return -1;
  // A count above the room given must not be believed.
  pList->conn_num = 200;
  bdaddr_t peer{};
  str2ba(s_pCase->nFailAt == FAIL_NO_LINK ? "66:66:66:66:66:66" : "00:11:22:33:44:55", &peer);
  bacpy(&pList->conn_info[1].bdaddr, &peer);
  return 0;
}
int btOpenDev(int) {
  if (s_pCase->nFailAt == FAIL_OPEN) return -1;
  ++s_nOpenDevices;
  return 42;
}
int btGetConnInfo(int, hci_conn_info_req* pRequest) {
  if (s_pCase->nFailAt == FAIL_INFO) return -1;
  pRequest->conn_info->handle = 7;
  return 0;
}
int btReadRssi(int, U16 u16Handle, S8* ps8Rssi, int) {
  ++s_nReadings;
  if (u16Handle != 7 || s_nReadings == s_pCase->nFailReading) return -1;
  const size_t i = std::min(static_cast<size_t>(s_nReadings), s_pCase->readings.size()) - 1;
  *ps8Rssi = static_cast<S8>(s_pCase->readings[i]);
  return 0;
}
int btCloseDev(int) {
  --s_nOpenDevices;
  return 0;
}
constexpr H_BLUETOOTH_OPS s_btOps = {btSocket,      btConnect,    btWrite,       btRead,
                                     btClose,       btForEachDev, btGetConnList, btOpenDev,
                                     btGetConnInfo, btReadRssi,   btCloseDev};

TEST_F(InlineRunner, BluetoothCheckEndsEachFailedStepAsAFailedTest) {
  H_BLUETOOTH_vSetOps(&s_btOps);
  const char* zFrame = "#t47,00:11:22:33:44:55\r";
  const std::vector<BT_CASE> aCases = {
      {"no socket",
       zFrame,
       FAIL_SOCKET,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"no connection",
       zFrame,
       FAIL_CONNECT,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"no adapter holds the link",
       zFrame,
       FAIL_NO_LINK,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"no connection list",
       zFrame,
       FAIL_LIST,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"adapter not opened",
       zFrame,
       FAIL_OPEN,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"no connection handle",
       zFrame,
       FAIL_INFO,
       {-5},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"first reading fails",
       zFrame,
       0,
       {-5},
       1,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"a later reading fails",
       zFrame,
       0,
       {4, 5},
       3,
       11,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: 5"},
      {"negative at once, echoed",
       zFrame,
       0,
       {-7},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Pass--RSSI value: -7",
       true},
      {"echo differs", zFrame, 0, {-7}, 0, 11, "Hello Worle", "Bluetooth Test--Fail--RSSI value: -7", true},
      {"echo short", zFrame, 0, {-7}, 0, 11, "Hello", "Bluetooth Test--Fail--RSSI value: -7", true},
      {"echo not read", zFrame, 0, {-7}, 0, 11, nullptr, "Bluetooth Test--Fail--RSSI value: -7", true},
      {"echo not written",
       zFrame,
       0,
       {-7},
       0,
       6,
       "Hello World",
       "Bluetooth Test--Fail--RSSI value: -7",
       true},
      {"never negative, echoed",
       zFrame,
       0,
       {3},
       0,
       11,
       "Hello World",
       "Bluetooth Test--Pass--RSSI value: 3",
       true},
  };
  for (const BT_CASE& c : aCases) {
    s_pCase = &c;
    s_nReadings = 0;
    s_nWrites = 0;
    EXPECT_EQ(reply(c.zFrame), c.zReply) << c.zName;
    EXPECT_EQ(s_nWrites > 0, c.bEchoed) << c.zName;
    EXPECT_EQ(s_nOpenSockets, 0) << c.zName << ": the socket is closed";
    EXPECT_EQ(s_nOpenDevices, 0) << c.zName << ": the adapter is closed";
  }
  // Negative on the hundredth reading only: a pass without the echo.
  std::vector<int> late(99, 2);
  late.push_back(-9);
  const BT_CASE lastReading{"negative at the last reading",        zFrame, 0, late, 0, 11, "x",
                            "Bluetooth Test--Pass--RSSI value: -9"};
  s_pCase = &lastReading;
  s_nReadings = 0;
  s_nWrites = 0;
  EXPECT_EQ(reply(zFrame), lastReading.zReply);
  EXPECT_EQ(s_nReadings, 100);
  EXPECT_EQ(s_nWrites, 0);
  // A frame without an address tests the last one again.
  const BT_CASE other{"other peer", "#t47,AA:BB:CC:DD:EE:0F\r", FAIL_CONNECT, {0}, 0, 11, "", ""};
  s_pCase = &other;
  reply(other.zFrame);
  reply("#t47\r");
  char zAddress[18];
  ba2str(&s_connected, zAddress);
  EXPECT_STREQ(zAddress, "AA:BB:CC:DD:EE:0F");
  H_BLUETOOTH_vSetOps(nullptr);
}

// --- the keypad walk-through ------------------------------------------------------------

// One key event of the walk, from a given step: the step after it, the
// click and the event's text.
TEST_F(InlineRunner, KeypadEventMovesTheWalkAsItsStepExpects) {
  struct CASE {
    S32 s32Before;
    U32 u32Key;
    CURSOR_POSITION eCursor;
    KEY_STATE eState;
    S32 s32After;
    SEMA click;  // 0 for none
    const char* zText;
  };
  const CASE aCases[] = {
      {0, KEY_VIEW, CURSOR_UP, KEY_DOWN, 1, SEMA_KEYCLICK_GOOD, "View Key--Pressed"},
      {1, KEY_VIEW, CURSOR_UP, KEY_DOWN, 1, 0, "View Key--Pressed"},
      {1, KEY_VIEW, CURSOR_UP, KEY_UP, 2, 0, "View Key--Released"},
      {0, KEY_MENU, CURSOR_UP, KEY_UP, 0, 0, "Menu Key--Released"},
      {3, KEY_EXIT, CURSOR_UP, KEY_DOWN, 2, SEMA_KEYCLICK_BAD, "Exit Key--Pressed"},
      {3, KEY_EXIT, CURSOR_UP, KEY_UP, 2, 0, "Exit Key--Released"},
      {6, KEY_POWER, CURSOR_UP, KEY_DOWN, 7, SEMA_KEYCLICK_GOOD, "Power Key--Pressed"},
      {7, KEY_POWER, CURSOR_UP, KEY_UP, 8, 0, "Power Key--Released"},
      {8, KEY_CURSOR, CURSOR_NORTH, KEY_DOWN, 9, SEMA_KEYCLICK_GOOD, "Cursor North Key--Pressed"},
      {8, KEY_CURSOR, CURSOR_EAST, KEY_DOWN, 8, SEMA_KEYCLICK_BAD, "Cursor East Key--Pressed"},
      {9, KEY_CURSOR, CURSOR_WEST, KEY_DOWN, 8, SEMA_KEYCLICK_BAD, "Cursor West Key--Pressed"},
      {9, KEY_CURSOR, CURSOR_UP, KEY_UP, 10, 0, "Cursor Key--Released"},
      {10, KEY_CURSOR, CURSOR_NORTH, KEY_UP, 10, SEMA_KEYCLICK_BAD, "Cursor North Key--Released"},
      {12, KEY_CURSOR, CURSOR_EAST, KEY_UP, 12, 0, "Cursor East Key--Released"},
      {2, KEY_CURSOR, CURSOR_UP, KEY_UP, 2, 0, "Cursor Key--Released"},
      {15, KEY_CURSOR, CURSOR_UP, KEY_UP, 16, 0, "Cursor Key--Released"},
      {4, KEY_CURSOR, CURSOR_NORTH_EAST, KEY_DOWN, 4, 0, "Pressed"},
      {4, 32, CURSOR_UP, KEY_DOWN, 4, SEMA_KEYCLICK_BAD, "Pressed"},
      {5, 32, CURSOR_UP, KEY_UP, 5, SEMA_KEYCLICK_BAD, "Released"},
      {16, KEY_VIEW, CURSOR_UP, KEY_DOWN, 0, SEMA_KEYCLICK_BAD, "View Key--Pressed"},
  };
  for (const CASE& c : aCases) {
    MSG_KEY_CHANGE message{};
    message.key = c.u32Key;
    message.cursor = c.eCursor;
    message.state = c.eState;
    TESTING_KEY eKey = static_cast<TESTING_KEY>(c.s32Before);
    char zLast[200] = "Earlier--Pressed";
    char zPrev[200] = "";
    clearClicks();
    H_INLINETEST_vHandleKeypadTest(&message, &eKey, zLast, zPrev);
    const std::string sCase = std::to_string(c.s32Before) + " " + c.zText;
    EXPECT_EQ(eKey, c.s32After) << sCase;
    EXPECT_STREQ(zLast, c.zText) << sCase;
    EXPECT_STREQ(zPrev, "Earlier--Pressed") << sCase;
    EXPECT_EQ(clicked(SEMA_KEYCLICK_GOOD), c.click == SEMA_KEYCLICK_GOOD) << sCase;
    EXPECT_EQ(clicked(SEMA_KEYCLICK_BAD), c.click == SEMA_KEYCLICK_BAD) << sCase;
  }
}

// The whole walk: a line for every event, "Pass" after the last; a time-out
// on the way fails nothing for good.
TEST_F(InlineRunner, KeypadWalkSendsEachEventAndPassesAtTheEnd) {
  EXPECT_EQ(reply("#t1,1234\r"), "");
  EXPECT_EQ(tick(), "Fail--Timeout occured\r\n");
  struct EVENT {
    U32 u32Key;
    CURSOR_POSITION eCursor;
    KEY_STATE eState;
    const char* zLine;
  };
  const EVENT aEvents[] = {
      {KEY_VIEW, CURSOR_UP, KEY_DOWN, "View Key--Pressed"},
      {KEY_VIEW, CURSOR_UP, KEY_UP, "View Key--Released"},
      {KEY_MENU, CURSOR_UP, KEY_DOWN, "Menu Key--Pressed"},
      {KEY_MENU, CURSOR_UP, KEY_UP, "Menu Key--Released"},
      {KEY_EXIT, CURSOR_UP, KEY_DOWN, "Exit Key--Pressed"},
      {KEY_EXIT, CURSOR_UP, KEY_UP, "Exit Key--Released"},
      {KEY_POWER, CURSOR_UP, KEY_DOWN, "Power Key--Pressed"},
      {KEY_POWER, CURSOR_UP, KEY_UP, "Power Key--Released"},
      {KEY_CURSOR, CURSOR_NORTH, KEY_DOWN, "Cursor North Key--Pressed"},
      {KEY_CURSOR, CURSOR_UP, KEY_UP, "Cursor Key--Released"},
      {KEY_CURSOR, CURSOR_SOUTH, KEY_DOWN, "Cursor South Key--Pressed"},
      {KEY_CURSOR, CURSOR_UP, KEY_UP, "Cursor Key--Released"},
      {KEY_CURSOR, CURSOR_EAST, KEY_DOWN, "Cursor East Key--Pressed"},
      {KEY_CURSOR, CURSOR_UP, KEY_UP, "Cursor Key--Released"},
      {KEY_CURSOR, CURSOR_WEST, KEY_DOWN, "Cursor West Key--Pressed"},
  };
  for (const EVENT& e : aEvents) EXPECT_EQ(key(e.u32Key, e.eState, e.eCursor), std::string(e.zLine) + "\r\n");
  EXPECT_EQ(key(KEY_CURSOR, KEY_UP, CURSOR_UP), "Cursor Key--Released\r\nPass\r\n");
  // The walk is over: MENU is the bad click again, a tick only redraws.
  clearClicks();
  EXPECT_EQ(key(KEY_MENU), "");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(tick(), "");
}

// Lines sent from two threads at once (the view task's prompts beside the
// task's replies) come whole.
TEST_F(InlineRunner, LinesFromTwoThreadsComeWhole) {
  clearSent();
  const std::string sA(150, 'A');
  const std::string sB(100, 'B');
  constexpr int kLines = 50;
  std::thread other([&] {
    for (int i = 0; i < kLines; ++i) T_INLINETEST_vSendString(reinterpret_cast<const U8*>(sB.c_str()));
  });
  for (int i = 0; i < kLines; ++i) T_INLINETEST_vSendString(reinterpret_cast<const U8*>(sA.c_str()));
  other.join();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return lineEnds(sent()) == 2 * kLines; }, SUPPORT_EVENT_WAIT_MS));
  const std::string s = sent();
  size_t nA = 0;
  size_t nB = 0;
  for (size_t i = 0, n; (n = s.find("\r\n", i)) != std::string::npos; i = n + 2) {
    const std::string sLine = s.substr(i, n - i);
    nA += sLine == sA;
    nB += sLine == sB;
  }
  EXPECT_EQ(nA, static_cast<size_t>(kLines));
  EXPECT_EQ(nB, static_cast<size_t>(kLines));
}

// --- the sonar test pings ----------------------------------------------------------------

// The runner with a co-processor the test plays through a FIFO: each ping
// reads the block played before it.
class SonarRunner : public InlineRunner {
 protected:
  void SetUp() override {
    InlineRunner::SetUp();
    ASSERT_TRUE(m_fifo.bOpen());
    H_COPROC_vInitialize();
    ASSERT_TRUE(H_COPROC_bCoprocessorReady());
  }
  // A test ping's answer: echo samples on receive channel nChannel (the
  // others silent), its 50 noise samples all u8Noise.
  static std::vector<uint8_t> block(const std::vector<uint8_t>& echo, uint8_t u8Noise, size_t nChannel = 0) {
    std::array<SUPPORT_RX_CHANNEL, 3> channels;
    channels[nChannel] = {std::vector<uint8_t>(50, u8Noise), echo};
    return SUPPORT_makeReceiveBlock({.u16Samples = 4096, .u16Noise = 50}, channels);
  }
  static std::vector<uint8_t> peakAt(size_t nSample, uint8_t u8Value) {
    return SUPPORT_samples(4096, {{nSample, u8Value}});
  }
  // A tick of the test with the block for its ping: what it sent.
  std::string pingTick(const std::vector<uint8_t>& answer) {
    EXPECT_TRUE(m_fifo.bPlay(answer));
    return tick();
  }
  // The commands the pings wrote since the last look.
  std::vector<SUPPORT_TX_COMMAND> commands() { return m_fifo.commands(); }
  // The little-endian number of n bytes at p + i.
  static U32 le(const uint8_t* p, size_t i, size_t n) {
    U32 u = 0;
    for (size_t k = 0; k < n; ++k) u |= static_cast<U32>(p[i + k]) << (8 * k);
    return u;
  }

  SUPPORT_ScratchRoot m_root;
  SUPPORT_CoprocFifo m_fifo{m_root.file("/dev/sonar0")};
};

TEST_F(SonarRunner, PingThatMeetsTheLimitsPassesAndTheNextTickSendsTheLine) {
  SONAR_STORE_vStart();
  TICKS stamp = 0;
  L_TIMER_GetElapsed(&stamp);
  EXPECT_EQ(reply("#t7,2,455,1,1,10,200,2,10,30,3000\r"), "");
  CLKBLK* pTimer = T_INLINETEST_pTimer();
  const TICKS remaining = L_TIMER_GetRemaining(pTimer);
  // On a loaded machine the first ping may already have come and gone:
  // then the timer waits for the next interval.
  if (L_TIMER_GetElapsed(&stamp) < 15) {
    EXPECT_LE(remaining, 15u) << "the first ping 15 ms after the frame";
  } else {
    EXPECT_LE(remaining, 500u);
  }
  EXPECT_EQ(pTimer->u32PeriodMs, 500u) << "then one every interval";
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_TIMER_SONAR_TEST, SUPPORT_EVENT_WAIT_MS), lsSUCCESS);
  // Receive channel 1 hears the echo.
  EXPECT_EQ(pingTick(block(peakAt(100, 120), 20, 1)), "");
  EXPECT_EQ(T_INLINETEST_eTestResult(), PASS);
  const std::vector<SUPPORT_TX_COMMAND> sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  // Slot 2 pings beam 2, a side-looking ping: 455 kHz, 40 cycles, DMA mode,
  // high power, 4096 samples after 50 of noise.
  EXPECT_EQ(sent[0][246], 1);
  EXPECT_EQ(le(sent[0].data(), 0, 2), 455u);
  EXPECT_EQ(sent[0][2], 40);
  EXPECT_EQ(sent[0][3], 2);
  EXPECT_EQ(le(sent[0].data(), 21, 4), 3u);
  EXPECT_EQ(le(sent[0].data(), 33, 2), 4096u);
  EXPECT_EQ(le(sent[0].data(), 35, 2), 50u);
  EXPECT_EQ(pingTick(block({}, 0)), "Sonar Test Pass,120,6,20\r\n");
  EXPECT_EQ(pingTick(block({}, 0)), "") << "one line a verdict; the pings go on";
  EXPECT_EQ(commands().size(), 2u);
  // Each verdict line counts once in the stored block.
  EXPECT_EQ(reply("#t31\r"), "#ACK");
  EXPECT_EQ(s_sonarFile[27], 1);
  EXPECT_EQ(s_sonarFile[40 + 2 * 28], 455 & 0xFF);
  EXPECT_EQ(reply("#t7,2,455,1,1,10,200,2,10,30,3000\r"), "");
  EXPECT_EQ(pingTick(block(peakAt(100, 120), 20, 1)), "");
  EXPECT_EQ(pingTick(block({}, 0)), "Sonar Test Pass,120,6,20\r\n");
  EXPECT_EQ(reply("#t31\r"), "#ACK");
  EXPECT_EQ(s_sonarFile[27], 2);
  // 'S' stops the pings.
  EXPECT_EQ(reply("#S\r"), "");
  EXPECT_EQ(L_TIMER_GetRemaining(pTimer), 0u);
}

TEST_F(SonarRunner, PeakGivesItsDepthAndTheLimitsTheirVerdict) {
  struct CASE {
    const char* zWhat;
    std::vector<uint8_t> echo;
    const char* zLine;
  };
  const CASE aCases[] = {
      {"a peak at sample 3000: its time needs 32 bits", peakAt(3000, 90), "Sonar Test Pass,90,187,4\r\n"},
      {"two equal peaks: the earlier", SUPPORT_samples(4096, {{200, 77}, {900, 77}}),
       "Sonar Test Pass,77,12,4\r\n"},
      {"the last sample", peakAt(4095, 250), "Sonar Test Pass,250,255,4\r\n"},
      {"before sample 50 nothing counts", SUPPORT_samples(4096, {{49, 250}, {50, 30}}),
       "Sonar Test Pass,30,3,4\r\n"},
  };
  for (const CASE& c : aCases) {
    EXPECT_EQ(reply("#t7,0,200,0,0,1,255,0,300,5,3000\r"), "") << c.zWhat;
    EXPECT_EQ(pingTick(block(c.echo, 4)), "") << c.zWhat;
    EXPECT_EQ(T_INLINETEST_eTestResult(), PASS) << c.zWhat;
    EXPECT_EQ(pingTick(block({}, 0)), c.zLine) << c.zWhat;
  }
}

TEST_F(SonarRunner, UnmetLimitsFailWhenTheirPingsReachTheTimeOut) {
  EXPECT_EQ(reply("#t7,2,455,1,1,10,200,2,10,30,3000\r"), "");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(pingTick(block({}, 25, 1)), "") << "ping " << i;
    EXPECT_EQ(T_INLINETEST_eTestResult(), PENDING) << "ping " << i;
  }
  EXPECT_EQ(pingTick(block({}, 25, 1)), "");
  EXPECT_EQ(T_INLINETEST_eTestResult(), FAIL) << "6 x 500 ms reach 3000 ms";
  EXPECT_EQ(pingTick(block({}, 25, 1)), "Sonar Test Fail,0,0,25\r\n");
  // A new frame starts its count afresh: the verdict cleared it.
  EXPECT_EQ(reply("#t7,2,455,1,1,10,200,2,10,30,1000\r"), "");
  EXPECT_EQ(pingTick(block({}, 25, 1)), "");
  EXPECT_EQ(T_INLINETEST_eTestResult(), PENDING);
  EXPECT_EQ(pingTick(block({}, 25, 1)), "");
  EXPECT_EQ(T_INLINETEST_eTestResult(), FAIL);
}

TEST_F(SonarRunner, TimeOutZeroPingsOnceAndShowsTheVerdictOnly) {
  EXPECT_EQ(reply("#t7,0,200,0,0,10,200,2,10,30,0\r"), "");
  CLKBLK* pTimer = T_INLINETEST_pTimer();
  ASSERT_TRUE(m_fifo.bPlay(block({}, 5)));
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_TIMER_SONAR_TEST, SUPPORT_EVENT_WAIT_MS), lsSUCCESS);
  EXPECT_EQ(L_TIMER_GetRemaining(pTimer), 0u) << "no second ping";
  EXPECT_EQ(tick(), "");
  EXPECT_EQ(T_INLINETEST_eTestResult(), FAIL);
}

TEST_F(SonarRunner, PingSettingsChangeOnlyWhenTheFieldsBeforeThemAreGiven) {
  struct CASE {
    const char* zFields;  // fields 11-13
    U32 u32Power;
    U32 u32PeriodMs;
    U32 u32Cycles;
  };
  const CASE aCases[] = {
      {"", 3, 500, 40},          {",2,0,20", 2, 500, 40},  {",0,200,20", 2, 500, 40},
      {",3,250,12", 3, 250, 12}, {",1,300,0", 1, 300, 12}, {",7,0,0", 1, 300, 12},
  };
  for (const CASE& c : aCases) {
    EXPECT_EQ(reply(std::string("#t7,1,50,0,0,10,200,2,10,30,3000") + c.zFields + "\r"), "") << c.zFields;
    EXPECT_EQ(T_INLINETEST_pTimer()->u32PeriodMs, c.u32PeriodMs) << c.zFields;
    EXPECT_EQ(pingTick(block({}, 0)), "") << c.zFields;
    const std::vector<SUPPORT_TX_COMMAND> sent = commands();
    ASSERT_EQ(sent.size(), 1u) << c.zFields;
    // Slot 1 pings beam 0, a down-looking ping in timer mode.
    EXPECT_EQ(le(sent[0].data(), 0, 2), 50u) << c.zFields;
    EXPECT_EQ(sent[0][3], 1) << c.zFields;
    EXPECT_EQ(le(sent[0].data(), 21, 4), c.u32Power) << c.zFields;
    EXPECT_EQ(static_cast<U32>(sent[0][2]), c.u32Cycles) << c.zFields;
  }
}

TEST_F(SonarRunner, TuningPingAnswersTheSamplesAroundTheDepthOrThePeak) {
  std::vector<uint8_t> echo = SUPPORT_samples(4096, {{159, 12}, {160, 40}, {161, 7}, {3000, 99}});
  for (size_t i = 151; i <= 169; ++i) {
    if (echo[i] == 0) echo[i] = static_cast<uint8_t>(i - 150);
  }
  ASSERT_TRUE(m_fifo.bPlay(block(echo, 3, 2)));
  EXPECT_EQ(reply("#t21,4,800,2,1,10,100\r"),
            "1, 2, 3, 4, 5, 6, 7, 8, 12, >> 40 << 7, 12, 13, 14, 15, 16, 17, 18, 19, ");
  ASSERT_TRUE(m_fifo.bPlay(block(echo, 3, 2)));
  EXPECT_EQ(reply("#t21,4,800,2,1,10,0\r"), "99");
  const std::vector<SUPPORT_TX_COMMAND> sent = commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(le(sent[0].data(), 0, 2), 800u) << "slot 4: the right side-looking beam";
  EXPECT_EQ(sent[0][39], 0xEF);
  // The test runs until the operator answers; its ticks only redraw.
  EXPECT_EQ(tick(), "");
  EXPECT_EQ(commands().size(), 0u);
  clearClicks();
  EXPECT_EQ(key(KEY_VIEW), "");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(key(KEY_MENU), "Pass\r\n");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  ASSERT_TRUE(m_fifo.bPlay(block(echo, 3, 2)));
  EXPECT_EQ(reply("#t21,4,800,2,1,10,0\r"), "99");
  EXPECT_EQ(key(KEY_EXIT), "Fail\r\n");
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
}

// The sonar screen: the slot's frequency and texts, then the last ping's
// depth, signal and noise with their verdicts, each line in its box.
TEST_F(SonarRunner, ScreenShowsTheSlotAndTheLastMeasurement) {
  ASSERT_EQ(G_TRUETYPE_bInit(), TRUE);
  struct CASE {
    const char* zFrame;
    std::vector<const char*> lines;  // lines 1, 5, 6 and 7
  };
  const CASE aCases[] = {
      {"#t7,2,455,1,1,10,200,2,10,30,3000\r",
       {"Sonar Frequency    455  KHz Down  Switch #2 ", "Depth   6   PASS", "Signal   120   PASS",
        "Noise   20   PASS"}},
      {"#t7,5,800,1,1,130,200,7,10,10,3000\r",
       {"Sonar Frequency    800  KHz KW  Switch #6 ", "Depth   6   FAIL", "Signal   120   FAIL",
        "Noise   20   FAIL"}},
  };
  for (const CASE& c : aCases) {
    reply(c.zFrame);
    pingTick(block(peakAt(100, 120), 20, 1));
    SUPPORT_SCREEN shown(0);
    T_INLINETEST_vDrawTestLayer(&shown.bmp, nullptr);
    SUPPORT_SCREEN wanted(0);
    G_BMP_vSet(&wanted.bmp, gCOLOR_pcolColorTable[35]);
    const U32 au32Lines[] = {1, 5, 6, 7};
    for (size_t i = 0; i < 4; ++i) {
      std::string sLine = c.lines[i];
      U_INLINETEST_vDrawSonarData(&wanted.bmp, sLine.data(), au32Lines[i]);
    }
    EXPECT_TRUE(shown.pixels == wanted.pixels) << c.zFrame;
  }
}

// A slot outside the six, or a tuning window not wholly within the samples,
// is refused: nothing stored, nothing pinged, the running test goes on.
TEST_F(SonarRunner, FramesOutsideTheSlotsOrTheSamplesAreRefused) {
  SONAR_STORE_vStart();
  EXPECT_EQ(reply("#t7,3,455,2,1,10,200,2,10,30,3000\r"), "");
  const char* const azFrames[] = {
      "#t7,6,999,2,1,10,200,2,10,30,3000\r",
      "#t7,-1,999\r",
      "#t7,256,999\r",
      "#t21,6,999,0,0,10,0\r",
      "#t21,-3,999,0,0,10,0\r",
      "#t21,0,999,0,0,0,100\r",
      "#t21,0,999,0,0,256,100\r",
      "#t21,0,999,0,0,-1,100\r",
      "#t21,0,999,0,0,200000000,100\r",
  };
  for (const char* zFrame : azFrames) EXPECT_EQ(reply(zFrame), "#NAK") << zFrame;
  EXPECT_EQ(commands().size(), 0u) << "nothing pinged";
  // The running test is still test 7 on slot 3: its tick pings.
  EXPECT_EQ(pingTick(block({}, 0, 2)), "");
  EXPECT_EQ(le(commands().at(0).data(), 0, 2), 455u);
  EXPECT_EQ(reply("#t31\r"), "#ACK");
  for (U32 u32Row = 0; u32Row < 8; ++u32Row) {
    EXPECT_EQ(le(s_sonarFile.data(), 40 + 28 * u32Row, 2), u32Row == 3 ? 455u : 0u) << "row " << u32Row;
  }
  // The window's ends: depth 1 and 255 are within.
  for (const char* zFrame : {"#t21,0,999,0,0,1,100\r", "#t21,0,999,0,0,255,100\r"}) {
    ASSERT_TRUE(m_fifo.bPlay(block({}, 0)));
    EXPECT_NE(reply(zFrame), "#NAK") << zFrame;
  }
}

// 'S' cancels the walk's time-out but not the walk.
TEST_F(InlineRunner, StopCancelsTheKeypadTimeOutOnly) {
  EXPECT_EQ(reply("#t1,1234\r"), "");
  EXPECT_GT(L_TIMER_GetRemaining(T_INLINETEST_pTimer()), 0u);
  EXPECT_EQ(reply("#S\r"), "");
  EXPECT_EQ(L_TIMER_GetRemaining(T_INLINETEST_pTimer()), 0u);
  EXPECT_EQ(key(KEY_VIEW, KEY_DOWN), "View Key--Pressed\r\n");
  EXPECT_EQ(key(KEY_VIEW, KEY_UP), "View Key--Released\r\n");
}

// A test ping the co-processor does not answer is a fatal error: the log
// entry, then the end of the process.
TEST(SonarRunnerDeath, UnansweredPingIsFatal) {
  SUPPORT_ScratchRoot root;
  DB_SUPPORT_vSetUp();
  SUPPORT_EXPECT_FATAL(
      {
        T_INLINETEST_vSetHooks(&s_hooks);
        T_INLINETEST_vTakeTestState();
        std::ofstream(root.file("/dev/sonar0"), std::ios::trunc) << "depth 20\n";
        H_COPROC_vInitialize();
        HS_COPROC_vQueueFaults({HS_COPROC_FAULT_NO_BYTES});
        std::thread(drainReplies).detach();
        for (char c : std::string("#t21,0,200,0,0,10,0\r")) {
          const U16 u16 = static_cast<U8>(c);
          L_QUEUE_Put(Q_RECEIVE_UART2, &u16);
        }
        T_INLINETEST_bHandleRX();
        std::exit(0);
      },
      "Failed to communicate with coprocessor in Working/SOURCE/t_inlinetest");
}

// --- the test screen --------------------------------------------------------------------

struct Screen : SUPPORT_SCREEN {
  Screen() : SUPPORT_SCREEN(0) {}
};

void noErase() {}
constexpr T_INLINETEST_HOOKS s_screenHooks = {nullptr, noErase, shell, ticks, getChar, noPause};

class ScreenRunner : public InlineRunner {
 protected:
  void SetUp() override {
    InlineRunner::SetUp();
    T_INLINETEST_vSetHooks(&s_screenHooks);
    ASSERT_EQ(G_TRUETYPE_bInit(), TRUE);
  }
  // The test screen as the view task draws it.
  static std::unique_ptr<Screen> drawn() {
    auto p = std::make_unique<Screen>();
    T_INLINETEST_vDrawTestLayer(&p->bmp, nullptr);
    return p;
  }
  // A status notice with the text on the screen's background.
  static std::unique_ptr<Screen> notice(const std::string& sText) {
    auto p = std::make_unique<Screen>();
    G_BMP_vSet(&p->bmp, gCOLOR_pcolColorTable[35]);
    std::string s = sText;
    U_INLINETEST_vDrawStatusMessage(&p->bmp, s.data());
    return p;
  }
};

// What the screen shows for the test each frame leaves running, or for none.
TEST_F(ScreenRunner, EachTestShowsItsNotice) {
  struct CASE {
    const char* zFrame;  // null: nothing sent
    float fSpeed;        // "ISTW" written first when not below 0
    U32 u32Key;          // a key pressed after the frame, 0 for none
    const char* zNotice;
  };
  const CASE aCases[] = {
      {nullptr, -1.0f, 0, "Waiting for Test Command"},
      {"#t8,40,36,0\r", -1.0f, 0, "Speed = Missing"},
      {"#t8,40,36,0\r", 35.0f, 0, "Speed = 35--FAIL"},
      {"#t12,15,10,0\r", -1.0f, 0, "Battery Voltage = "},
      {"#t13,/none\r", -1.0f, 0, "NAND Map Test FAIL"},
      {"#t5,0\r", -1.0f, 0, "Testing Back Light "},
      {"#t6\r", -1.0f, 0, "Testing Audio Press MENU if Good"},
      {"#dHello there\r", -1.0f, 0, "Testing Audio Press MENU if Good"},  // shown once no test runs
      {nullptr, -1.0f, KEY_MENU, "Hello there"},
      {"#t31\r", -1.0f, 0, "Testing Passed"},
      {"#t32\r", -1.0f, 0, "Testing Failed"},
      {"#e\r", -1.0f, 0, "NVR Erased"},
      {"#d\r", -1.0f, 0, "Waiting for Test Command"},
  };
  for (const CASE& c : aCases) {
    if (c.fSpeed >= 0.0f) setFloat(DBID_ISTW, c.fSpeed);
    if (c.zFrame != nullptr) reply(c.zFrame);
    if (c.u32Key != 0) key(c.u32Key);
    EXPECT_EQ(drawn()->pixels, notice(c.zNotice)->pixels) << (c.zFrame ? c.zFrame : "") << c.zNotice;
  }
}

TEST_F(ScreenRunner, DisplayTestFillsTheScreen) {
  const auto filledWith = [](COLOR color) {
    const std::unique_ptr<Screen> p = drawn();
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 479}, {799, 479}, {400, 240}}) {
      if (p->At(x, y) != color) return false;
    }
    return true;
  };
  reply("#t2,0\r");
  EXPECT_TRUE(filledWith(0x07E0)) << "the cycle starts at green";
  T_INLINETEST_vTimerTick();
  EXPECT_TRUE(filledWith(0xF800));
  T_INLINETEST_vTimerTick();
  EXPECT_TRUE(filledWith(0x0000));
  T_INLINETEST_vTimerTick();
  EXPECT_TRUE(filledWith(0x001F));
  reply("#t2,2,255,0,0\r");
  EXPECT_TRUE(filledWith(0xF800));
  reply("#t2,2,0,0,255\r");
  EXPECT_TRUE(filledWith(0x001F));
  EXPECT_EQ(key(KEY_MENU), "Pass\r\n");
  EXPECT_EQ(drawn()->pixels, notice("Waiting for Test Command")->pixels);
}

// During the walk every drawing sends the prompt of the step expected; once
// it is complete the notice comes back and no prompt is sent.
TEST_F(ScreenRunner, KeypadWalkPromptsAtEveryDrawing) {
  reply("#t1,5000\r");
  clearSent();
  drawn();
  drawn();
  EXPECT_EQ(untilSentinel(), "Press VIEW Key\r\nPress VIEW Key\r\n");
  key(KEY_VIEW, KEY_DOWN);
  clearSent();
  const std::unique_ptr<Screen> p = drawn();
  EXPECT_EQ(untilSentinel(), "Release VIEW Key\r\n");
  EXPECT_NE(p->pixels, notice("Waiting for Test Command")->pixels);
  // A measurement that passes ends the walk.
  setFloat(DBID_IVLT, 12.0f);
  reply("#t12,15,10,0\r");
  clearSent();
  EXPECT_EQ(drawn()->pixels, notice("Waiting for Test Command")->pixels);
  EXPECT_EQ(untilSentinel(), "");
}

}  // namespace

}  // namespace test_inlinetest_runner
