// The factory test on the running unit: channel 2 on a pseudo-terminal,
// taken by a '?' line once the NMEA task has given it up; the station's
// frames and the replies line by line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "navdata/t_nav_twr.h"
#include "nmea/t_nmea.h"
#include "nmea/t_uart.h"
#include "platform/hs_coproc.h"
#include "platform/hs_framebuffer.h"
#include "service/t_inlinetest.h"
#include "service/u_inlinetest.h"
#include "support/buzzer_record.h"
#include "support/db_support.h"
#include "support/keys.h"
#include "support/png_rgba.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/screen_bitmap.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "support/paths.h"

namespace test_inlinetest_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;  // of the unit's time (the test clock)
// What the test reads from the line waits on the machine's clock.
constexpr int kLineWaitMs = SUPPORT_EVENT_WAIT_MS;
constexpr size_t kStartOfWorkBytes = 32 + 3 * 33 + 3 * 27;
const std::string kReceived = "Command received--processing\r\n";

U32 u32Fetch(FOURCHARID id) {
  U32 u = 0xDEADBEEF;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}

// What the unit sends until it matches the pattern (kLineWaitMs at most).
std::string until(const SUPPORT_PtyPair& line, const std::string& sPattern) {
  const std::regex pattern(sPattern);
  std::string s;
  for (int i = 0; i < kLineWaitMs / 100 && !std::regex_search(s, pattern); ++i) s += line.receive(4096, 100);
  return s;
}

// The whole lines the unit sends until bDone holds for them (kLineWaitMs at
// most); a line not yet ended stays in *psCarry for the next call.
std::vector<std::string> linesUntil(const SUPPORT_PtyPair& line, std::string* psCarry,
                                    const std::function<bool(const std::vector<std::string>&)>& bDone) {
  std::vector<std::string> lines;
  for (int i = 0; i < kLineWaitMs / 100 && !bDone(lines); ++i) {
    *psCarry += line.receive(4096, 100);
    for (size_t n; (n = psCarry->find("\r\n")) != std::string::npos; psCarry->erase(0, n + 2)) {
      lines.push_back(psCarry->substr(0, n));
    }
  }
  return lines;
}

// The NMEA task's 500-ms ticks, delivered until it has given channel 2 up;
// sWhileHeld is sent while the NMEA task still holds the channel.
bool channelGivenUp(const SUPPORT_PtyPair& line, const std::string& sWhileHeld = "") {
  if (line.receive(kStartOfWorkBytes, kLineWaitMs).size() != kStartOfWorkBytes) return false;
  if (!sWhileHeld.empty()) line.send(sWhileHeld);
  for (int i = 0; i < 60 && T_UART_bChannelIsOwned(2); ++i) {
    const U32 u32Before = T_NMEA_u32TicksHandled();
    L_SEMA_Signal(SEMA_TIMER_NMEA);
    if (!SUPPORT_bWaitUntil([&] { return T_NMEA_u32TicksHandled() > u32Before; }, kWaitMs)) return false;
  }
  return SUPPORT_bWaitUntil([] { return !T_UART_bChannelIsOwned(2); }, kWaitMs);
}

// A frame's replies: "#g\r" follows it, and what comes before its answer
// is the frame's, so a frame that answers nothing shows as "".
std::string frameReplies(const SUPPORT_PtyPair& line, const std::string& sFrame) {
  line.send(sFrame + "#g\r");
  const std::string sEnd = kReceived + "GPS Reset\r\n";
  std::string s = until(line, "GPS Reset\r\n");
  if (s.size() < sEnd.size() || s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) != 0) return "no end";
  return s.substr(0, s.size() - sEnd.size());
}

std::vector<unsigned char> readFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// What a shell command line writes on its standard output.
std::string shellOutput(const std::string& sCommand) {
  std::string s;
  FILE* pPipe = popen(sCommand.c_str(), "r");
  if (pPipe == nullptr) return s;
  char ac[256];
  for (size_t n; (n = std::fread(ac, 1, sizeof ac, pPipe)) > 0;) s.append(ac, n);
  pclose(pPipe);
  return s;
}

// The large-fish bursts the buzzer record holds: each of its tones is 40 ms
// long at one of the three pitches.
std::vector<SUPPORT_TONE> fishTones(const std::string& sRecord) {
  std::vector<SUPPORT_TONE> tones;
  for (const SUPPORT_TONE& t : SUPPORT_buzzerTones(sRecord)) {
    if ((t.nHz == 4200 || t.nHz == 2090 || t.nHz == 1390) && t.nEndMs >= 0) tones.push_back(t);
  }
  return tones;
}

TEST(InlineTestOnTheUnit, QuestionLineEntersAndTheStationDrivesTheUnit) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  std::ofstream(root.file("/dev/ainput0")) << 2096 << "\n";  // 12.6 V
  std::ofstream(root.file("/nand1")) << "map\n";
  const std::string sSonarData = root.file("/usr/varnoth/sonar.dat");
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        if (!channelGivenUp(line)) return 21;
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 float f = 0.0f;
                                 return H_DATABASE_bFetchFloat(DBID_IVLT, &f, nullptr, nullptr) && f > 12.0f;
                               },
                               kWaitMs),
                           "the supply is read");
        line.send("\r?\r");
        const std::string sEntry = until(line, "seconds\r\n");
        SUPPORT_vUnitCheck(
            std::regex_search(sEntry, std::regex("#ACK\r\nWaiting for Coprocessor\r\nCoprocessor "
                                                 "Ready\r\nShutting down Tasks\r\nAll Conflicting "
                                                 "tasks shut down\r\nUnit Ready for "
                                                 "Test--[0-9]+\\.[0-9]{6} seconds\r\n$")),
            "the entry's lines");
        SUPPORT_vUnitCheck(u32Fetch(DBID_CCST) == STATE_INLINE_TEST, "CCST 9");
        SUPPORT_vUnitCheck(u32Fetch(DBID_CVEW) == IN_LINE_TEST_LAYER, "CVEW 348");
        SUPPORT_vUnitCheck(T_INLINETEST_bInTest() == TRUE, "in the test state");

        struct CASE {
          const char* zFrame;
          std::string sReply;   // the lines after "Command received--processing"; "" none at all
          float fItmt = -1.0f;  // the transducer temperature written first (none below 0)
        };
        const CASE aCases[] = {
            {"?\r", ""},
            {"#z\r", ""},
            {"#V\r", ""},
            {"#gx\r", ""},
            {"#wSLNG,3\r", "#ACK\r\n"},
            {"#rSLNG\r", "3\r\n"},
            {"#rXXXX\r", "#NAK\r\n"},
            {"#wTURT,7\r", "#NAK\r\n"},
            {"#wSLN\r", "#NAK\r\n"},
            {"#rSL\r", "#NAK\r\n"},
            {"#v\r", "app version 2.000\r\n"},
            {"#v,app\r", "app version 2.000\r\n"},
            {"#v app\r", "app version 2.000\r\n"},
            {"#v,xyz\r", ",xyz\r\n"},
            {"#p\r", "No GPU\r\n"},
            {"#S\r", "\r\n"},
            {"#dHello\r", "Hello\r\n"},
            {"#iABC\r", "ABC\r\n"},
            {"#f12\r", "12\r\n"},
            {"#ltrue\r", "Command Completed Successfully!\r\n"},
            {"#lfalse\r", "Error in system command!\r\n"},
            {"#t11,3\r", "11,3\r\n"},
            {"#t25\r", "25\r\n"},
            {"#t3\r", "\r\n"},
            {"#t12,15,10,0\r", "Battery Test Pass , 13\r\n"},
            {"#t8,40,5,0\r", "Paddle Wheel Test "},
            {"#t9,30,10,0\r", "Transducer Water Test Pass , 22\r\n", 21.6f},
            {"#t9,33,12,0\r", "Transducer Water Test Fail , 35\r\n", 35.2f},
            {"#t13,/nand1,/none,1\r", "NAND Map Test Fail \r\n"},
            {"#t13,/nand1,/none,0\r", "NAND Map Test Pass \r\n"},
            {"#t14,/none\r", "NAND Simulator Test Fail \r\n"},
            {"#t46\r", "MFI Chip--PASS\r\n"},
            {"#t47,00:11:22:33:44:55\r", "Bluetooth Test--Fail--RSSI value: 9999\r\n"},
            {"#t31\r", "#ACK\r\n"},
        };
        const std::string sLong = "#i" + std::string(600, 'a') + "\r";
        for (const CASE& c : aCases) {
          if (c.fItmt >= 0.0f) H_DATABASE_bUpdateValueFloat(DBID_ITMT, c.fItmt, P_TESTMODE);
          const std::string sGot = frameReplies(line, c.zFrame);
          const std::string sWanted = c.sReply.empty() ? "" : kReceived + c.sReply;
          const bool bOk = c.sReply == "Paddle Wheel Test " ? sGot.rfind(sWanted, 0) == 0 : sGot == sWanted;
          if (!bOk) std::fprintf(stderr, "frame %s: got [%s]\n", c.zFrame, sGot.c_str());
          SUPPORT_vUnitCheck(bOk, c.zFrame);
        }
        // Data beyond 511 characters: the frame runs with the first 511.
        SUPPORT_vUnitCheck(frameReplies(line, sLong) == kReceived + std::string(511, 'a') + "\r\n",
                           "511 characters");
        SUPPORT_vUnitCheck(u32Fetch(DBID_SLNG) == 3, "SLNG 3");
        // The graphics processor's folder in the root's sysfs.
        std::filesystem::create_directories(root.file("/sys/devices/platform/sgx"));
        SUPPORT_vUnitCheck(frameReplies(line, "#p\r") == kReceived + "GPU present\r\n", "GPU present");
        // The chip check: a chip with another identity, then no bus.
        std::ofstream(root.file("/dev/i2c-1"), std::ios::binary).write("\5\1\2\0\0\0\3\0", 8);
        SUPPORT_vUnitCheck(frameReplies(line, "#t46\r") == kReceived + "FAIL--error code 0x10\r\n",
                           "chip 0x10");
        std::remove(root.file("/dev/i2c-1").c_str());
        SUPPORT_vUnitCheck(
            frameReplies(line, "#t46\r") == kReceived + "MFI Chip--FAIL--cant open i2c bus\r\n", "no bus");
        // The loop-back: the station's end returns the text, then stays
        // silent.
        line.send("#t18\r");
        SUPPORT_vUnitCheck(until(line, "%TEST PASSED\n") == kReceived + "%TEST PASSED\n", "loop-back text");
        line.send("%TEST PASSED\n");
        SUPPORT_vUnitCheck(until(line, "\n\r\n") == "External NMEA Test Pass %TEST PASSED\n\r\n",
                           "loop-back");
        line.send("#t18\r");
        SUPPORT_vUnitCheck(until(line, "Fail\r\n") == kReceived + "%TEST PASSED\nExternal NMEA Test Fail\r\n",
                           "silent loop");
        SUPPORT_vUnitCheck(u32Fetch(DBID_TURT) != 7, "the serial task's mailbox entry stands");
        char zStatus[200];
        T_INLINETEST_vStatusText(zStatus, sizeof zStatus);
        SUPPORT_vUnitCheck(std::string(zStatus) == "Hello", "status text");
        // The passed run: its limits in "sonar.dat", bit 30 in "STTP".
        SUPPORT_vUnitCheck((u32Fetch(DBID_STTP) & 0x40000000u) != 0, "STTP bit 30");
        const std::vector<unsigned char> data = readFile(sSonarData);
        SUPPORT_vUnitCheck(data.size() == 508, "sonar.dat 508 bytes");
        if (data.size() == 508) {
          SUPPORT_vUnitCheck(data[4] == 40 && data[5] == 0 && data[6] == 5 && data[7] == 0, "speed limits");
          SUPPORT_vUnitCheck(data[8] == 30 && data[9] == 0 && data[10] == 10 && data[11] == 0,
                             "the passed temperature's limits, not the failed one's");
          SUPPORT_vUnitCheck(data[16] == 15 && data[17] == 0 && data[18] == 10 && data[19] == 0,
                             "voltage limits");
          bool bZero = true;
          for (size_t i = 264; i < 508; ++i) bZero = bZero && data[i] == 0;
          SUPPORT_vUnitCheck(bZero, "zeros from 264");
        }
        const U32 u32Sttp = u32Fetch(DBID_STTP);
        SUPPORT_vUnitCheck(frameReplies(line, "#t32\r") == kReceived + "#NAK\r\n", "failed run");
        SUPPORT_vUnitCheck(u32Fetch(DBID_STTP) == u32Sttp, "STTP kept");
        // The operator's verdicts: MENU passes, EXIT fails a display,
        // back-light or buzzer test.
        SUPPORT_Keypad pad(root.path());
        SUPPORT_vUnitCheck(pad.bOpen(), "keypad");
        struct KEYCASE {
          const char* zFrame;
          const char* zReply;
          DKEY key;
          const char* zVerdict;
        };
        const KEYCASE aKeys[] = {
            {"#t2,2,255,0,0\r", "\r\n", DKEY_MENU, "Pass\r\n"},
            {"#t6\r", "6\r\n", DKEY_EXIT, "Fail\r\n"},
            {"#t5,0\r", "5\r\n", DKEY_MENU, "Pass\r\n"},
        };
        const std::string sBuzzer = root.file("/dev/buzzer0");
        for (const KEYCASE& k : aKeys) {
          const size_t nTonesBefore = fishTones(sBuzzer).size();
          SUPPORT_vUnitCheck(frameReplies(line, k.zFrame) == kReceived + k.zReply, k.zFrame);
          if (k.key == DKEY_EXIT) {
            // The buzzer test sounds a large-fish burst (four tones) on
            // every tick, 500 ms apart.
            SUPPORT_vUnitCheck(
                SUPPORT_bWaitUntil([&] { return fishTones(sBuzzer).size() >= nTonesBefore + 8; }, kWaitMs),
                "two bursts");
            const std::vector<SUPPORT_TONE> tones = fishTones(sBuzzer);
            SUPPORT_vUnitCheck(tones.size() >= nTonesBefore + 8 &&
                                   tones[nTonesBefore + 4].nStartMs - tones[nTonesBefore].nStartMs >= 450,
                               "bursts a tick apart");
          }
          SUPPORT_vUnitCheck(pad.bTap(k.key), "key tapped");
          SUPPORT_vUnitCheck(until(line, k.zVerdict) == k.zVerdict, k.zVerdict);
        }
        // The keypad walk: the prompt of the first step, a time-out that
        // ends nothing, then a line for each event followed by the prompt
        // of the step now expected (a prompt comes again at any redraw) and
        // "Pass" after the last. Prompts come from the view task, so they
        // may come before or after the frame's own lines.
        std::string sCarry;
        auto without = [](const std::vector<std::string>& v, const std::string& sPrompt) {
          std::vector<std::string> out;
          for (const std::string& l : v) {
            if (l != sPrompt) out.push_back(l);
          }
          return out;
        };
        const std::string sFirst = "Press VIEW Key";
        line.send("#t1,5000\r");
        std::vector<std::string> v = linesUntil(line, &sCarry, [&](const std::vector<std::string>& got) {
          return without(got, sFirst).size() >= 2 && got.size() > 2;
        });
        SUPPORT_vUnitCheck(
            without(v, sFirst) == std::vector<std::string>{"Command received--processing", ""} &&
                v.size() > 2,
            "the walk's first prompt");
        line.send("#t1,1234\r");
        v = linesUntil(line, &sCarry,
                       [&](const std::vector<std::string>& got) { return without(got, sFirst).size() >= 3; });
        SUPPORT_vUnitCheck(without(v, sFirst) == std::vector<std::string>{"Command received--processing", "",
                                                                          "Fail--Timeout occured"},
                           "the walk's time-out");
        struct WALK {
          DKEY key;
          bool bDown;
          const char* zLine;
          const char* zPrompt;  // of the step the event leaves the walk at
        };
        const WALK aWalk[] = {
            {DKEY_VIEW, true, "View Key--Pressed", "Release VIEW Key"},
            {DKEY_VIEW, false, "View Key--Released", "Press MENU Key"},
            {DKEY_MENU, true, "Menu Key--Pressed", "Release MENU Key"},
            {DKEY_MENU, false, "Menu Key--Released", "Press EXIT Key"},
            {DKEY_EXIT, true, "Exit Key--Pressed", "Release EXIT Key"},
            {DKEY_EXIT, false, "Exit Key--Released", "Press POWER Key"},
            {DKEY_POWER, true, "Power Key--Pressed", "Release POWER Key"},
            {DKEY_POWER, false, "Power Key--Released", "Press Cursor North Key"},
            {DKEY_CURSOR_UP, true, "Cursor North Key--Pressed", "Release Cursor North Key"},
            {DKEY_CURSOR_UP, false, "Cursor Key--Released", "Press Cursor South Key"},
            {DKEY_CURSOR_DOWN, true, "Cursor South Key--Pressed", "Release Cursor South Key"},
            {DKEY_CURSOR_DOWN, false, "Cursor Key--Released", "Press Cursor East Key"},
            {DKEY_CURSOR_RIGHT, true, "Cursor East Key--Pressed", "Release Cursor East Key"},
            {DKEY_CURSOR_RIGHT, false, "Cursor Key--Released", "Press Cursor West Key"},
            {DKEY_CURSOR_LEFT, true, "Cursor West Key--Pressed", "Release Cursor West Key"},
            {DKEY_CURSOR_LEFT, false, "Cursor Key--Released", "Pass"},
        };
        std::string sPrompt = sFirst;
        for (const WALK& w : aWalk) {
          SUPPORT_vUnitCheck(pad.bSet(w.key, w.bDown), w.zLine);
          // Earlier prompts, the event's line, then the next step's prompt.
          v = linesUntil(line, &sCarry, [&](const std::vector<std::string>& got) {
            const auto it = std::find(got.begin(), got.end(), w.zLine);
            return it != got.end() && std::find(it + 1, got.end(), w.zPrompt) != got.end();
          });
          const auto it = std::find(v.begin(), v.end(), w.zLine);
          bool bOk = it != v.end();
          for (auto j = v.begin(); bOk && j != it; ++j) bOk = *j == sPrompt;
          for (auto j = it; bOk && ++j != v.end();) bOk = *j == w.zPrompt;
          SUPPORT_vUnitCheck(bOk, w.zLine);
          sPrompt = w.zPrompt;
        }
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        line.send("#x\r");
        SUPPORT_vUnitCheck(until(line, "#ACK\r\n") == kReceived + "#ACK\r\n", "exit acknowledged");
        SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
        return 50 + SUPPORT_nUnitCheckFailures();
      },
      [] { T_NMEA_vSetTestTicks(TRUE); }, STATE_NORMAL_RUN);
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 10) << SUPPORT_sOutputTail(r);
  // The passed run was saved when it was marked: the store shows the bit.
  const std::string sPeek = shellOutput("VARNOTH_CWD='" + root.file("/usr/varnoth") + "' '" +
                                        SUPPORT_zProgram("nvpeek") + "' -h STTP");
  unsigned int uSttp = 0;
  EXPECT_EQ(std::sscanf(sPeek.c_str(), "STTP %x", &uSttp), 1) << sPeek;
  EXPECT_NE(uSttp & 0x40000000u, 0u) << sPeek;
}

}  // namespace

namespace {

// While the NMEA task or the PC link holds channel 2 a '?' line is the
// holder's noise; once the link gives the channel up, the same line enters
// the test state.
TEST(InlineTestOnTheUnit, QuestionLineWaitsForTheFreeChannel) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        if (!channelGivenUp(line, "\r?\r")) return 21;
        // Before the test state a '#l' line is the PC link's, which runs
        // no command line.
        const std::string sRan = root.file("/tmp/ran");
        line.send("\r#ltouch " + sRan + "\r#T\r");
        SUPPORT_vUnitCheck(until(line, "#1234567890\r\n").find("#1234567890") != std::string::npos,
                           "PC link");
        SUPPORT_vUnitCheck(!std::filesystem::exists(sRan), "no command line run");
        line.send("\r?\r#T\r");
        SUPPORT_vUnitCheck(until(line, "#1234567890\r\n") == "#1234567890\r\n", "the link answers alone");
        SUPPORT_vUnitCheck(T_INLINETEST_bInTest() == FALSE, "not in the test state");
        line.send("#Q\r");
        SUPPORT_vUnitCheck(until(line, "#ACK\n\r") == "#ACK\n\r", "quit");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return !T_UART_bChannelIsOwned(2); }, kWaitMs),
                           "released");
        line.send("\r?\r");
        SUPPORT_vUnitCheck(until(line, "seconds\r\n").find("Unit Ready for Test--") != std::string::npos,
                           "entered");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_INLINETEST_bInTest() == TRUE; }, kWaitMs),
                           "in the test state");
        // In the test state the link's frames never reach the PC link.
        SUPPORT_vUnitCheck(frameReplies(line, "#T\r#V\r") == "", "no PC-link answer");
        return SUPPORT_nUnitCheckFailures();
      },
      [] { T_NMEA_vSetTestTicks(TRUE); }, STATE_NORMAL_RUN);
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

namespace {

bool emptyFolder(const std::string& sPath) {
  std::error_code ec;
  return std::filesystem::is_directory(sPath, ec) && std::filesystem::is_empty(sPath, ec);
}

// A unit set to a wide-text language enters the test state in English with
// every task's settings back at their defaults; 'c' then clears the owner's
// text and every waypoint, and 'e' erases the stores, after which the unit
// runs on without a serial task: its reply never reaches the station.
TEST(InlineTestOnTheUnit, WideLanguageUnitEntersInEnglishThenTheStoresAreCleared) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sPersonal = root.file("/usr/varnoth/personal.dat");
  std::ofstream(sPersonal, std::ios::binary) << std::string(252, 'A');
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        if (!channelGivenUp(line)) return 21;
        // The default model keeps to English and Spanish at a start: the
        // language is set while the unit runs.
        H_DATABASE_bUpdateValueU32(DBID_SLNG, 22, P_NORMAL);
        // The text layer takes the language from the change's notice.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }, kWaitMs),
                           "wide-text language");
        WAYPOINT wp{};
        wp.u8Status = 1;
        std::strcpy(wp.sName, "A");
        T_NAV_vSaveWaypoint(5, &wp, TRUE, FALSE);
        SUPPORT_vUnitCheck(T_NAV_TWR_nGetWaypointCount() == 1, "a waypoint");
        line.send("\r?\r");
        SUPPORT_vUnitCheck(until(line, "seconds\r\n").find("Unit Ready for Test--") != std::string::npos,
                           "entered");
        SUPPORT_vUnitCheck(u32Fetch(DBID_SLNG) == 0, "English");
        // The battery task took the factory defaults' broadcast.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 float f = 0.0f;
                                 return H_DATABASE_bFetchFloat(DBID_SLBV, &f, nullptr, nullptr) && f == 8.0f;
                               },
                               kWaitMs),
                           "low-battery alarm back at its default");

        SUPPORT_vUnitCheck(frameReplies(line, "#c\r") == kReceived + "#ACK\r\n", "'c' acknowledged");
        const std::vector<unsigned char> personal = readFile(sPersonal);
        SUPPORT_vUnitCheck(personal.size() >= 252 && std::all_of(personal.begin(), personal.begin() + 252,
                                                                 [](unsigned char c) { return c == 0; }),
                           "owner's text cleared");
        SUPPORT_vUnitCheck(T_NAV_TWR_nGetWaypointCount() == 0, "no waypoint left");
        SUPPORT_vUnitCheck(!std::filesystem::exists(root.file("/usr/varnoth/wpts/5")),
                           "no waypoint file left");

        line.send("#e\r");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 char z[200];
                                 T_INLINETEST_vStatusText(z, sizeof z);
                                 return std::strcmp(z, "NVR Erased") == 0;
                               },
                               60000),
                           "NVR Erased");
        // The serial task has stopped and empties its queues unsent: the
        // station gets at most the announcement, never the reply's line,
        // which the task queues at once after the status.
        const std::string sGot = line.receive(4096, 500);
        SUPPORT_vUnitCheck(kReceived.rfind(sGot, 0) == 0, "no more than the announcement");
        const std::string sStore = root.file("/usr/varnoth");
        SUPPORT_vUnitCheck(DB_SUPPORT_s64Stored(sStore, DBID_SLNG) == -1, "the store erased");
        SUPPORT_vUnitCheck(DB_SUPPORT_s64Stored(sStore, DBID_SENU) == -1, "the serial number erased");
        for (const char* zFolder :
             {"/usr/varnoth/wpts", "/usr/varnoth/routes", "/usr/varnoth/tracks", "/usr/varnoth/cr_track"}) {
          SUPPORT_vUnitCheck(emptyFolder(root.file(zFolder)), zFolder);
        }
        SUPPORT_vUnitCheck(T_INLINETEST_bInTest() == TRUE, "still in the test state");
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SLBV, 0x41380000}});
        T_NMEA_vSetTestTicks(TRUE);
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

namespace {

// The screen shown, as RGB 5-6-5 pixels read back from its PNG (y upwards in
// at()); written beside the build for a person to look at.
struct SHOWN {
  PNGRGBA_IMAGE image;
  COLOR at(int x, int y) const {
    const uint8_t* p = &image.au8Rgba[(size_t(479 - y) * 800 + size_t(x)) * 4];
    return COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
  }
  // Whether the screen is the test screen's notice of the text and nothing
  // more, as the unit's own fonts draw it.
  bool isNotice(const char* zText) const {
    SUPPORT_SCREEN notice(0);
    G_BMP_vSet(&notice.bmp, gCOLOR_pcolColorTable[35]);
    std::string s = zText;
    U_INLINETEST_vDrawStatusMessage(&notice.bmp, s.data());
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x)
        if (at(x, y) != notice.At(x, y)) return false;
    return true;
  }
  // Pixels of the colour in the rectangle [x0, x1] x [y0, y1].
  int count(COLOR c, int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
    return n;
  }
};

// The screen once bOk holds for it (kWaitMs at most), kept as
// inline_unit_<zName>.png beside the build; bOk's last verdict.
bool shownWhen(const std::string& sRoot, const char* zName, const std::function<bool(const SHOWN&)>& bOk) {
  const std::string sPng = sRoot + "/tmp/" + zName + ".png";
  const bool b = SUPPORT_bWaitUntil(
      [&] {
        SHOWN shown;
        return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGRGBA_bRead(sPng.c_str(), &shown.image) &&
               shown.image.nWidth == 800 && shown.image.nHeight == 480 && bOk(shown);
      },
      kWaitMs);
  std::error_code ec;
  std::filesystem::copy_file(sPng, std::string(SUPPORT_zBinaryDir()) + "/inline_unit_" + zName + ".png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  return b;
}

COLOR slot(int n) { return gCOLOR_pcolColorTable[n]; }

// The depth figure of the sonar test for a bottom at dMetres: the sample
// where its echo starts (sound at 1463 m/s, a sample every 26 us), its time
// over 416 us.
int depthFigure(double dMetres) {
  const long nSample = std::lround(dMetres * 2.0 / 1463.0 / 26e-6);
  return static_cast<int>(nSample * 26 / 416);
}

// The sonar test and the tuning ping on the simulated co-processor's water,
// and the test screen of every kind of test as the unit shows it.
TEST(InlineTestOnTheUnit, SonarPingsFindTheBottomAndTheScreenFollowsEveryTest) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  std::ofstream(root.file("/dev/sonar0"), std::ios::trunc) << "depth 20\ndrift 0\nfish 0\n";
  const int d = depthFigure(20.0);
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      root.path(),
      [&]() -> int {
        if (!channelGivenUp(line)) return 21;
        line.send("\r?\r");
        SUPPORT_vUnitCheck(until(line, "seconds\r\n").find("Unit Ready for Test--") != std::string::npos,
                           "entered");
        // A bottom within the limits passes; the line follows.
        char zFrame[96];
        std::snprintf(zFrame, sizeof zFrame, "#t7,0,200,0,0,1,255,%d,%d,255,3000\r", d - 1, d + 1);
        SUPPORT_vUnitCheck(frameReplies(line, zFrame) == kReceived + "\r\n", "test 7 answers an empty line");
        std::smatch m;
        const std::string sPass = until(line, "Sonar Test Pass,[0-9]+,[0-9]+,[0-9]+\r\n");
        const bool bPass =
            std::regex_search(sPass, m, std::regex("Sonar Test Pass,([0-9]+),([0-9]+),([0-9]+)\r\n"));
        SUPPORT_vUnitCheck(bPass && std::abs(std::stoi(m[2]) - d) <= 1, "the bottom's depth passes");
        if (!bPass) std::fprintf(stderr, "got [%s], depth figure %d\n", sPass.c_str(), d);
        // The sonar screen: four outlined boxes at the left edge, their tops
        // at 477, 237, 177 and 117.
        SUPPORT_vUnitCheck(shownWhen(root.path(), "sonar",
                                     [](const SHOWN& s) {
                                       for (int yTop : {477, 237, 177, 117}) {
                                         // The outline down the left edge, the text inked
                                         // inside, the background right of the box and
                                         // above it.
                                         if (s.count(slot(32), 0, 0, yTop - 20, yTop - 2) != 19 ||
                                             s.count(slot(32), 2, 150, yTop - 20, yTop - 2) < 100 ||
                                             s.at(700, yTop - 10) != slot(35) ||
                                             (yTop < 477 && s.at(0, yTop + 4) != slot(35))) {
                                           return false;
                                         }
                                       }
                                       return true;
                                     }),
                           "the sonar screen's boxes");
        SUPPORT_vUnitCheck(frameReplies(line, "#S\r") == kReceived + "\r\n", "'S'");
        SUPPORT_vUnitCheck(L_TIMER_GetRemaining(T_INLINETEST_pTimer()) == 0, "the pings stopped");

        // Limits the bottom cannot meet: the verdict on the seventh tick,
        // about 3 s on, and the pings go on until 'S'.
        const U64 u64Start = L_CLOCK_qwGetTimeInMillis();
        SUPPORT_vUnitCheck(frameReplies(line, "#t7,0,200,0,0,1,255,300,301,255,3000\r") == kReceived + "\r\n",
                           "test 7 again");
        const std::string sFail = until(line, "Sonar Test Fail,[0-9]+,[0-9]+,[0-9]+\r\n");
        const U64 u64Elapsed = L_CLOCK_qwGetTimeInMillis() - u64Start;
        SUPPORT_vUnitCheck(sFail.find("Sonar Test Fail,") != std::string::npos, "the verdict line");
        SUPPORT_vUnitCheck(u64Elapsed >= 2900, "after the seventh tick");
        const size_t nReads = HS_COPROC_nReadsServed();
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([&] { return HS_COPROC_nReadsServed() >= nReads + 2; }, kWaitMs),
            "the pings go on");
        SUPPORT_vUnitCheck(frameReplies(line, "#S\r") == kReceived + "\r\n", "'S' again");

        // The tuning ping: 19 samples around the bottom's sample, or the peak.
        std::snprintf(zFrame, sizeof zFrame, "#t21,0,200,0,0,%d,100\r", d);
        const std::string sTune = frameReplies(line, zFrame);
        SUPPORT_vUnitCheck(
            std::regex_match(sTune, std::regex(kReceived + "([0-9]+, ){9}>> [0-9]+ << ([0-9]+, ){9}\r\n")),
            "19 samples");
        const std::string sPeak = frameReplies(line, "#t21,0,200,0,0,10,0\r");
        SUPPORT_vUnitCheck(
            std::regex_match(sPeak, m, std::regex(kReceived + "([0-9]+)\r\n")) && std::stoi(m[1]) > 100,
            "the peak alone");
        SUPPORT_vUnitCheck(frameReplies(line, "#t21,6,200,0,0,10,0\r") == kReceived + "#NAK\r\n", "slot 6");

        // The display test: one colour, the cycle, the splash.
        const auto filled = [](COLOR c) {
          return [c](const SHOWN& s) {
            return s.at(0, 0) == c && s.at(799, 0) == c && s.at(0, 479) == c && s.at(799, 479) == c &&
                   s.at(400, 240) == c;
          };
        };
        // (Every command puts the cycle back, so no frame follows these.)
        const auto display = [&](const char* zDisplayFrame) {
          line.send(zDisplayFrame);
          return until(line, kReceived + "\r\n") == kReceived + "\r\n";
        };
        SUPPORT_vUnitCheck(display("#t2,2,255,0,0\r"), "mode 2");
        SUPPORT_vUnitCheck(shownWhen(root.path(), "red", filled(0xF800)), "red");
        SUPPORT_vUnitCheck(display("#t2,0\r"), "mode 0");
        SUPPORT_vUnitCheck(shownWhen(root.path(), "green", filled(0x07E0)), "green first");
        SUPPORT_vUnitCheck(shownWhen(root.path(), "red_next", filled(0xF800)), "red after a tick");
        SUPPORT_vUnitCheck(display("#t2,1\r"), "mode 1");
        SUPPORT_vUnitCheck(shownWhen(root.path(), "splash",
                                     [](const SHOWN& s) {
                                       return s.count(0xF800, 0, 799, 0, 479) == 0 &&
                                              s.count(slot(35), 0, 799, 0, 479) < 100000;
                                     }),
                           "the splash");
        // A reading that fails stays on the screen in its outlined box.
        H_DATABASE_bUpdateValueFloat(DBID_ITMT, 35.2f, P_TESTMODE);
        SUPPORT_vUnitCheck(
            frameReplies(line, "#t9,33,12,0\r") == kReceived + "Transducer Water Test Fail , 35\r\n",
            "test 9 fails");
        SUPPORT_vUnitCheck(
            shownWhen(root.path(), "reading", [](const SHOWN& s) { return s.at(4, 240) == slot(130); }),
            "the reading's box");

        // The keypad walk: the prompt centred, the last event just below y
        // 28, the one before just above.
        SUPPORT_Keypad pad(root.path());
        SUPPORT_vUnitCheck(pad.bOpen(), "keypad");
        // The frame and the keys come by different tasks: the walk must
        // have begun (its first prompt sent) before a key can count.
        line.send("#t1,60000\r");
        SUPPORT_vUnitCheck(until(line, "Press VIEW Key").find("Press VIEW Key") != std::string::npos,
                           "the walk's first prompt");
        SUPPORT_vUnitCheck(pad.bSet(DKEY_VIEW, true) && pad.bSet(DKEY_VIEW, false),
                           "VIEW pressed and released");
        SUPPORT_vUnitCheck(
            until(line, "View Key--Released\r\n").find("View Key--Released") != std::string::npos,
            "the walk's lines");
        SUPPORT_vUnitCheck(shownWhen(root.path(), "keypad",
                                     [](const SHOWN& s) {
                                       return s.at(400, 240) != slot(35) &&
                                              s.count(slot(32), 2, 300, 6, 27) > 20 &&
                                              s.count(slot(32), 2, 300, 29, 50) > 20;
                                     }),
                           "the keypad screen");

        // The passed run's notice.
        // (The walk's prompts may still come among the frame's lines.)
        SUPPORT_vUnitCheck(frameReplies(line, "#t31\r").find(kReceived + "#ACK\r\n") != std::string::npos,
                           "test 31");
        SUPPORT_vUnitCheck(
            shownWhen(root.path(), "passed", [](const SHOWN& s) { return s.isNotice("Testing Passed"); }),
            "Testing Passed");
        return SUPPORT_nUnitCheckFailures();
      },
      [] { T_NMEA_vSetTestTicks(TRUE); }, STATE_NORMAL_RUN);
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

}  // namespace test_inlinetest_unit
