// Board services: the buzzer and its record, the paddle-wheel counter and
// the speed computed from it, the transmit-power choice, the palette set-up
// and the operations that do nothing on this board.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_pixel.h"
#include "graphics/grlib/gp_gl.h"
#include "kernel/l_utils.h"
#include "platform/dd_speed.h"
#include "platform/h_boardops.h"
#include "platform/h_mmu.h"
#include "graphics/h_platform.h"
#include "core/h_speed.h"
#include "platform/h_tone.h"
#include "platform/h_xmitpower.h"
#include "platform/hs_board.h"
#include "support/child_process.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"

namespace test_board_services {

SUPPORT_TESTS_START_THREADS();

namespace {

std::string readFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& sPath, const std::string& sText) {
  std::ofstream(sPath, std::ios::binary | std::ios::trunc) << sText;
}

// The buzzer record as (event, value) pairs, times checked to rise.
struct BUZZER_EVENT {
  std::string sEvent;
  int nValue;
  double dSeconds;
};

std::vector<BUZZER_EVENT> buzzerRecord(const std::string& sPath) {
  std::vector<BUZZER_EVENT> events;
  std::istringstream in(readFile(sPath));
  std::string sLine;
  while (std::getline(in, sLine)) {
    std::istringstream fields(sLine);
    BUZZER_EVENT e{"", -1, 0.0};
    fields >> e.dSeconds >> e.sEvent;
    if (!(fields >> e.nValue)) {
      e.nValue = -1;
    }
    events.push_back(e);
  }
  return events;
}

std::string eventsText(const std::vector<BUZZER_EVENT>& events) {
  std::string s;
  for (const BUZZER_EVENT& e : events) {
    s += e.sEvent;
    if (e.nValue >= 0) s += ' ' + std::to_string(e.nValue);
    s += ';';
  }
  return s;
}

TEST(Buzzer, RecordsOpenWriteAndCloseWithRisingTimes) {
  SUPPORT_ScratchRoot root;
  opt_notone = FALSE;
  H_TONE_vInit();
  H_TONE_vStartTone(2999.9f);  // converted toward zero
  H_TONE_vStartTone(440.0f);   // the buzzer is open: written again, not reopened
  H_TONE_vStopTone();
  H_TONE_vStopTone();          // closed already: nothing
  H_TONE_vStartTone(1000.5f);  // the next tone opens the device again
  H_TONE_vStopTone();
  auto events = buzzerRecord(root.file("/dev/buzzer0"));
  EXPECT_EQ(eventsText(events), "open;write 2999;write 440;close;open;write 1000;close;");
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_GE(events[i].dSeconds, events[i - 1].dSeconds) << i;
  }
}

TEST(Buzzer, NoToneOptionWritesOnlyAnOpenBuzzer) {
  SUPPORT_ScratchRoot root;
  opt_notone = TRUE;
  H_TONE_vStartTone(3000.0f);  // closed: no device is opened
  H_TONE_vStopTone();
  EXPECT_EQ(readFile(root.file("/dev/buzzer0")), "");

  opt_notone = FALSE;
  H_TONE_vStartTone(2000.0f);
  opt_notone = TRUE;
  H_TONE_vStartTone(2500.0f);  // already open: written
  H_TONE_vStopTone();
  EXPECT_EQ(eventsText(buzzerRecord(root.file("/dev/buzzer0"))), "open;write 2000;write 2500;close;");
}

TEST(Buzzer, FallsBackToTheSecondDeviceAndIsSilentWithNone) {
  SUPPORT_ScratchRoot root;
  opt_notone = FALSE;
  std::filesystem::remove(root.file("/dev/buzzer0"));
  writeFile(root.file("/dev/buzzer"), "");
  H_TONE_vStartTone(1500.0f);
  H_TONE_vStopTone();
  EXPECT_EQ(eventsText(buzzerRecord(root.file("/dev/buzzer"))), "open;write 1500;close;");

  std::filesystem::remove(root.file("/dev/buzzer"));
  H_TONE_vStartTone(1500.0f);  // no device: silent, nothing created
  H_TONE_vStopTone();
  EXPECT_FALSE(std::filesystem::exists(root.file("/dev/buzzer0")));
  EXPECT_FALSE(std::filesystem::exists(root.file("/dev/buzzer")));
}

TEST(Buzzer, DeviceNodeGetsTheFrequencyAsFourBytes) {
  // A FIFO is no regular file, so the driver writes to it as to the
  // device: the frequency as a 4-byte integer in the processor's order.
  SUPPORT_ScratchRoot root;
  opt_notone = FALSE;
  std::filesystem::remove(root.file("/dev/buzzer0"));
  ASSERT_EQ(mkfifo(root.file("/dev/buzzer0").c_str(), 0600), 0);
  int fdReader = open(root.file("/dev/buzzer0").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fdReader, 0);
  H_TONE_vStartTone(2999.9f);
  S32 s32Value = 0;
  EXPECT_EQ(read(fdReader, &s32Value, sizeof s32Value), static_cast<ssize_t>(sizeof s32Value));
  EXPECT_EQ(s32Value, 2999);
  H_TONE_vStopTone();
  close(fdReader);
}

TEST(PulseCounter, CountsDifferencesFromTheFirstReadAndWraps) {
  SUPPORT_ScratchRoot root;
  const std::string sFile = root.file("/dev/paddlewheel");
  EXPECT_EQ(readFile(sFile), "0\n");  // laid out with no speed
  writeFile(sFile, "100\n");
  DD_SPEED_vInit();
  struct STEP {
    const char* zContent;  // what the file holds at the read
    U32 u32Pulses;         // what the read gives
  } const steps[] = {
      {"100\n", 0},  // the first read only takes the baseline
      {"125\n", 25},
      {"125", 0},  // no new pulses
      {"", 0},     // nothing readable: no pulses, baseline kept
      {"not a count", 0},
      {"-5", 0},  // a failed read, not a count of its own
      {"127 pulses", 0},
      {"130", 5},
      {"4294967290", 4294967160u},
      {"4", 10},  // the counter wrapped at 2^32
  };
  for (const STEP& s : steps) {
    writeFile(sFile, s.zContent);
    EXPECT_EQ(DD_SPEED_u32GetPulses(), s.u32Pulses) << s.zContent;
  }
}

// The pulse file holds a decimal count and nothing else; any other text is
// a failed read (no pulses that second), never a count made from a part.
TEST(PulseCounter, FileHoldsOnlyADecimalCount) {
  SUPPORT_ScratchRoot root;
  const std::string sFile = root.file("/dev/paddlewheel");
  struct CASE {
    const char* zContent;  // what the file holds
    int nResult;           // 4 for a count, -1 for a failed read
    U32 u32Count;          // the count read
  } const cases[] = {
      {"125", 4, 125},
      {"125\n", 4, 125},
      {"125\r\n", 4, 125},
      {" \t125 \t\n", 4, 125},
      {"0", 4, 0},
      {"4294967295", 4, 4294967295u},
      {"4294967296\n", 4, 0},  // the 32-bit counter wraps
      {"", -1, 0},
      {"\n", -1, 0},
      {"   \n", -1, 0},
      {"-5", -1, 0},
      {"+5", -1, 0},
      {"12abc", -1, 0},
      {"12 13", -1, 0},
      {"0x10", -1, 0},
      {"12\n\n", -1, 0},  // one line end only
      {"12\n13\n", -1, 0},
      {"\n12", -1, 0},
      {"12.5", -1, 0},
      {"18446744073709551616", -1, 0},                   // beyond 64 bits
      {"0000000000000000000000000000000000012", -1, 0},  // longer than a line of a count
  };
  for (const CASE& c : cases) {
    writeFile(sFile, c.zContent);
    const int fd = open(sFile.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    U32 u32Count = 0xDEADBEEF;
    EXPECT_EQ(HS_BOARD_nReadPulseCount(fd, &u32Count), c.nResult) << '"' << c.zContent << '"';
    if (c.nResult == 4) {
      EXPECT_EQ(u32Count, c.u32Count) << '"' << c.zContent << '"';
    }
    close(fd);
  }
}

TEST(PulseCounter, MissingCounterIsAFatalError) {
  SUPPORT_ScratchRoot root;
  setenv("VARNOTH_CWD", root.file("/usr/varnoth").c_str(), 1);
  std::filesystem::remove(root.file("/dev/paddlewheel"));
  SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    DD_SPEED_vInit();
    printf("survived\n");
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  EXPECT_EQ(result.sOutput.find("survived"), std::string::npos);
  EXPECT_NE(readFile(root.file("/usr/varnoth/FATAL.LOG"))
                .find("error: DD_SPEED_vInit open? in ./Working/SOURCE/Platform/AM335X/dd_speed at 71\n"),
            std::string::npos);
}

float knots(double dKnots) { return static_cast<float>(dConvertToInternal(dKnots, D_SPEED, U_KNOTS)); }

TEST(Speed, FromPulsesAndTimeByFrequencyBand) {
  SUPPORT_ScratchRoot root;
  L_UTILS_vInitKernel();
  U_CONVERT_vInitialiseConversionUtility();
  const std::string sFile = root.file("/dev/paddlewheel");
  U32 u32Count = 1000;
  writeFile(sFile, std::to_string(u32Count));
  H_SPEED_vInit();

  float fSpeed = -1.0f;
  EXPECT_FALSE(H_SPEED_bGetSpeed(&fSpeed));  // first call: measurement starts
  EXPECT_EQ(fSpeed, -1.0f);

  const float NOT_WRITTEN = -1.0f;
  struct STEP {
    const char* zName;
    U32 u32Pulses;    // pulses in this interval
    U32 u32Millis;    // length of the interval
    float fExpected;  // the speed stored, or NOT_WRITTEN
    BOOLEAN bFound;
  } const steps[] = {
      {"25 Hz: band 2", 25, 1000, knots(25 * 1.765111f * 0.1f), TRUE},
      {"5 Hz: band 0", 5, 1000, knots(5 * 2.206389f * 0.1f), TRUE},
      {"0.5 Hz: band 0", 1, 2000, knots(0.5f * 2.206389f * 0.1f), TRUE},
      {"11 Hz: band 1", 11, 1000, knots(11 * 2.002723f * 0.1f), TRUE},
      {"10 Hz: band 0", 10, 1000, knots(10 * 2.206389f * 0.1f), TRUE},
      {"101 Hz: band 10", 101, 1000, knots(101 * 1.918803f * 0.1f), TRUE},
      {"no time: untouched", 7, 0, NOT_WRITTEN, FALSE},
      {"implausible: stored, not found", 5000, 1000, knots(5000 * 1.918803f * 0.1f), FALSE},
      {"no pulses: 0, answer kept", 0, 1000, 0.0f, FALSE},
      {"plausible again", 40, 1000, knots(40 * 1.629334f * 0.1f), TRUE},
      {"no pulses: 0, answer kept", 0, 1000, 0.0f, TRUE},
      {"a huge count in 1 ms", 4000000000u, 1, knots(4e12 * 1.918803 * 0.1), FALSE},
  };
  for (const STEP& s : steps) {
    u32Count += s.u32Pulses;
    writeFile(sFile, std::to_string(u32Count));
    fSpeed = NOT_WRITTEN;
    H_SPEED_vForceElapsed(s.u32Millis);
    EXPECT_EQ(H_SPEED_bGetSpeed(&fSpeed), s.bFound) << s.zName;
    EXPECT_NEAR(fSpeed, s.fExpected, std::fabs(s.fExpected) * 1e-5f) << s.zName;
  }
  EXPECT_NEAR(knots(25 * 1.765111f * 0.1f), knots(4.41), knots(0.01));
}

TEST(TransmitPower, FollowsDepthInOpenWaterAndOnIce) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct CASE {
    float fDepth;
    BOOLEAN bIce;
    TXPOWER eExpected;
  } const cases[] = {
      {0.0f, FALSE, TXPOWER_LOW},  {14.99f, FALSE, TXPOWER_LOW}, {15.0f, FALSE, TXPOWER_MED},
      {55.0f, FALSE, TXPOWER_MED}, {55.1f, FALSE, TXPOWER_HI},   {3.0f, TRUE, TXPOWER_LOW},
      {3.048f, TRUE, TXPOWER_MED}, {18.288f, TRUE, TXPOWER_MED}, {18.3f, TRUE, TXPOWER_HI},
      {20.0f, TRUE, TXPOWER_HI},   {NaN, FALSE, TXPOWER_MED},    {NaN, TRUE, TXPOWER_MED},
      {-1.0f, FALSE, TXPOWER_LOW},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(H_XMITPOWER_eSelectTransmitPower(c.fDepth, c.bIce), c.eExpected)
        << c.fDepth << (c.bIce ? " ice" : " open water");
  }
}

TEST(PlatformSetup, PalettesPointIntoTheColourTable) {
  H_PLATFORM_vSetup();
  EXPECT_EQ(gl_pucPalette, gCOLOR_pcolColorTable + 148);
  // A 4-bit icon takes its colours from slot 80 on, and follows a later
  // change of those slots.
  gCOLOR_pcolColorTable[80 + 3] = 0x07E0;
  const U8 data[] = {0x33};
  ICON icon = {data, nullptr, 2, 1, ICON_UNPADDED_BUFFERS};
  std::vector<U32> pixels(4, 0);
  BITMAP bmp{};
  G_BUFFERS_pCreateBitmap(4, 2, &bmp, pixels.data());
  POINT at = {0, 0};
  G_ICON_vPut(&bmp, &icon, &at);
  EXPECT_EQ(G_PIXEL_colorGetPhysicalPixel(&bmp, 0, 1), 0x07E0);
  gCOLOR_pcolColorTable[80 + 3] = 0xF800;
  G_ICON_vPut(&bmp, &icon, &at);
  EXPECT_EQ(G_PIXEL_colorGetPhysicalPixel(&bmp, 1, 1), 0xF800);
}

TEST(BoardOperations, DoNothingButAnswerAsNoCard) {
  U32* pu32Area = H_MMU_pu32AllocateNonCachedArea(4096);
  ASSERT_NE(pu32Area, nullptr);
  pu32Area[1023] = 0x12345678;  // the whole block is usable
  EXPECT_EQ(pu32Area[1023], 0x12345678u);
  H_CACHE_vSetNonCacheableArea(SONAR_AREA, pu32Area, 4096);
  H_CACHE_vReinstateCacheableArea(ASSIGNABLE_AREA);
  H_ACCPOWER_vPowerOn();
  H_ACCPOWER_vPowerOff();
  free(pu32Area);  // the unit keeps it for the run; the test gives it back

  U8 au8Cid[18];
  memset(au8Cid, 0xAA, sizeof au8Cid);
  DD_SD_vGetCID(0, au8Cid);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(au8Cid[i], 0) << i;
  }
  EXPECT_EQ(au8Cid[16], 0xAA);  // exactly 16 bytes
  EXPECT_FALSE(DD_SD_bInitCard(0));
  EXPECT_FALSE(DD_SD_bIsCardPresent(1));
  EXPECT_FALSE(DD_SD_bIsHardwareWriteEnabled(0));
  EXPECT_EQ(DD_SD_eReadCardType(0), 0u);
}

}  // namespace

}  // namespace test_board_services
