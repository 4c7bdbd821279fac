/*
 * Drives the back-light unit against a scratch directory laid out like the board's sysfs tree, and
 * checks what reaches the brightness file, the PWM run file and the "SBAK" database entry. Each
 * test starts from a fresh database and from files that read "untouched", so any write shows as a
 * changed file. Set-up reads "SBAK" and "SICE", settles the level, writes it out and may post
 * notices to the display task's mailbox. The tests drain that mailbox so that later checks see
 * only their own mail.
 */
#include "core/h_backlight.h"

#include "core/h_database.h"
#include "kernel/l_mbox.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "platform/h_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_backlight {

namespace {

namespace fs = std::filesystem;

// "SBAK" holds the back-light level the tests expect in 0..10. "SICE" selects the ice-fishing
// default when no level is stored.
constexpr FOURCHARID ID_SBAK = H_DBIDS_Id("SBAK");
constexpr FOURCHARID ID_SICE = H_DBIDS_Id("SICE");

// A scratch root holding the two back-light files as plain files.
class Backlight : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char zTemplate[] = "/tmp/sh_backlight_XXXXXX";
    m_root = mkdtemp(zTemplate);
    fs::create_directories(m_root + "/sys/class/backlight/pwm-backlight");
    fs::create_directories(m_root + "/sys/class/pwm/ehrpwm.2:0");
    fs::create_directories(m_root + "/sys/module/board_am335x_tesmara/parameters");
    // Both files start as "untouched" so that a level which is kept but not applied can be told
    // apart from a written one.
    put(BRIGHTNESS_DIGITAL, "untouched");
    put(BACKLIGHT_PWM_RUN, "untouched");
    // Set before the kernel and database are initialised; the tests then look for the unit's files
    // at m_root plus the unit path.
    setenv("SONARHEAD_ROOT", m_root.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
  }
  void TearDown() override {
    unsetenv("SONARHEAD_ROOT");
    fs::remove_all(m_root);
  }

  // The temporary stream truncates the file and flushes when the statement ends, so the file holds
  // exactly text.
  void put(const char* zUnitPath, const std::string& text) { std::ofstream(m_root + zUnitPath) << text; }
  std::string get(const char* zUnitPath) {
    std::ifstream in(m_root + zUnitPath);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The fetch result is ignored, so -999 stays when nothing is written and marks a missing entry.
  S32 level() {
    S32 s32 = -999;
    H_DATABASE_bFetchS32(ID_SBAK, &s32, nullptr, nullptr);
    return s32;
  }

  std::string m_root;
};

TEST_F(Backlight, SetupAppliesTheStoredLevel) {
  struct Case {
    bool bStored;  // "SBAK" loaded from the store at P_NORMAL
    S32 stored;
    BOOLEAN bIce;       // "SICE"
    S32 expectLevel;    // "SBAK" afterwards
    const char* zFile;  // brightness file afterwards
  };
  // Trace of the first case: 3 is raised to 5, and level 5 is written as "50", as the intensity
  // table below shows.
  const Case cases[] = {
      {true, 3, FALSE, 5, "50"},  // below 5 is raised to 5
      {true, 7, FALSE, 7, "113"},         {true, 10, TRUE, 10, "250"},
      {true, 12, FALSE, 12, "untouched"},                                // above 10: kept, not applied
      {true, -2, FALSE, 5, "50"},         {false, 0, FALSE, 10, "250"},  // the default
      {false, 0, TRUE, 7, "113"},                                        // the ice-fishing default
  };
  for (const auto& c : cases) {
    // A fresh database per case drops the "SBAK" left by the case before, so the cases with
    // bStored false really reach the default.
    H_DATABASE_vInit();
    put(BRIGHTNESS_DIGITAL, "untouched");
    H_DATABASE_bUpdateValueBoolean(ID_SICE, c.bIce, P_NORMAL);
    if (c.bStored) {
      H_DATABASE_bUpdateValueS32(ID_SBAK, c.stored, P_NORMAL);
    }
    H_BACKLIGHT_vSetup(M_DISPLAY);
    EXPECT_EQ(level(), c.expectLevel) << c.stored;
    EXPECT_EQ(get(BRIGHTNESS_DIGITAL), c.zFile) << c.stored;
    DB_ATTRIBUTES attributes{};
    ASSERT_TRUE(H_DATABASE_bFetch(ID_SBAK, nullptr, nullptr, &attributes));
    ASSERT_NE(attributes.ppcText, nullptr);
    EXPECT_STREQ(attributes.ppcText[0], "Light");
    // Set-up's notices are freed here so that mail does not pile up from one case to the next.
    while (MSGHEADER* p = L_MBOX_Receive(M_DISPLAY)) {
      H_MEMORY_vDumpMail(p);
    }
  }
}

TEST_F(Backlight, SetupTracesTheBoardAndRegistersTheDisplayTask) {
  put(REVISION_BITS, "42\n");
  testing::internal::CaptureStdout();
  H_BACKLIGHT_vSetup(M_DISPLAY);
  std::string trace = testing::internal::GetCapturedStdout();
  // The revision file holds 42, which the trace prints as 0x0000002a.
  EXPECT_NE(trace.find("pmp ./Working/SOURCE/h_backlight:350 Revision bits = 0x0000002a"), std::string::npos)
      << trace;

  // Set-up's own write-back may have posted a notice; the display task
  // hears of every later change.
  while (MSGHEADER* p = L_MBOX_Receive(M_DISPLAY)) {
    H_MEMORY_vDumpMail(p);
  }
  // The mailbox was drained above, so the one message expected is the notice for this update.
  H_DATABASE_bUpdateValueS32(ID_SBAK, 6, P_NORMAL);
  MSGHEADER* pMsg = L_MBOX_Receive(M_DISPLAY);
  ASSERT_NE(pMsg, nullptr);
  auto* pNew = reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg);
  EXPECT_EQ(pNew->Header.Cmd, CMD_ID_NEW_DATA);
  EXPECT_EQ(pNew->FourCharId, ID_SBAK);
  EXPECT_EQ(pNew->dbValue.s32Val, 6);
  H_MEMORY_vDumpMail(pMsg);
}

TEST_F(Backlight, IntensityAndSwitchWriteWholeValues) {
  const struct {
    U32 level;
    const char* zFile;
  } levels[] = {{0, "1"},  {1, "2"},   {2, "4"},   {3, "10"},  {4, "25"},  {5, "50"},
                {6, "75"}, {7, "113"}, {8, "150"}, {9, "200"}, {10, "250"}};
  for (const auto& c : levels) {
    // Each level from 0 to 10 maps to one fixed value in the brightness file.
    H_BACKLIGHT_vChangeIntensity(c.level);
    EXPECT_EQ(get(BRIGHTNESS_DIGITAL), c.zFile) << c.level;
  }
  H_BACKLIGHT_vChangeIntensity(10);
  H_BACKLIGHT_vChangeIntensity(5);
  // Each write replaces the whole file; writing "50" over "250" without truncating would leave
  // "500".
  EXPECT_EQ(get(BRIGHTNESS_DIGITAL), "50");  // "50" after "250", not "500"
  // 11 and 0xFFFFFFFF are outside 0..10, so both are ignored and the file keeps "50".
  H_BACKLIGHT_vChangeIntensity(11);
  H_BACKLIGHT_vChangeIntensity(0xFFFFFFFFu);
  EXPECT_EQ(get(BRIGHTNESS_DIGITAL), "50");

  const struct {
    BOOLEAN bOn;
    const char* zFile;
  } switches[] = {{1, "1"}, {0, "0"}, {2, "0"}, {1, "1"}, {255, "0"}};
  for (const auto& c : switches) {
    H_BACKLIGHT_vEnableDisableBacklight(c.bOn);
    EXPECT_EQ(get(BACKLIGHT_PWM_RUN), c.zFile) << int(c.bOn);
  }

  // Without the files nothing happens and nothing is created.
  fs::remove(m_root + BRIGHTNESS_DIGITAL);
  fs::remove(m_root + BACKLIGHT_PWM_RUN);
  H_BACKLIGHT_vChangeIntensity(3);
  H_BACKLIGHT_vEnableDisableBacklight(TRUE);
  EXPECT_FALSE(fs::exists(m_root + BRIGHTNESS_DIGITAL));
  EXPECT_FALSE(fs::exists(m_root + BACKLIGHT_PWM_RUN));
}

TEST_F(Backlight, StepsStayWithinTheRange) {
  struct Case {
    bool bStored;
    S32 level;
    S32 amount;
    bool bChanged;
    S32 after;
  };
  // 4 with -10 stops at 0, and 0 with INT_MAX stops at 10 with no wrap. An entry already out of
  // range stays as it is when the step moves it the wrong way (-3 with +1); otherwise it moves
  // toward the range (-3 with -1 gives 0, 12 with -1 gives 11).
  const Case cases[] = {
      {true, 4, -10, true, 0},      {true, 0, -10, false, 0},    {true, 0, 6, true, 6},
      {true, 10, 6, false, 10},     {true, 9, 6, true, 10},      {true, 5, 0, false, 5},
      {true, -3, 1, false, -3},     {true, -3, -1, true, 0},     {true, 12, -1, true, 11},
      {true, 0, INT_MAX, true, 10}, {true, 5, INT_MIN, true, 0}, {false, 0, 1, false, -999},
  };
  for (const auto& c : cases) {
    H_DATABASE_vInit();
    if (c.bStored) {
      H_DATABASE_bUpdateValueS32(ID_SBAK, c.level, P_NORMAL);
    }
    // With no stored entry the change reports FALSE and writes nothing, so level() returns -999.
    EXPECT_EQ(H_BACKLIGHT_bChange(c.amount) != FALSE, c.bChanged) << c.level << " " << c.amount;
    EXPECT_EQ(level(), c.after) << c.level << " " << c.amount;
  }
}

TEST_F(Backlight, SaveAndRestore) {
  H_DATABASE_bUpdateValueS32(ID_SBAK, 8, P_NORMAL);
  // Saves 8; the step of -5 then gives 3, and the restore puts 8 back.
  H_BACKLIGHT_vSave();
  EXPECT_TRUE(H_BACKLIGHT_bChange(-5));
  EXPECT_EQ(level(), 3);
  H_BACKLIGHT_vRestore();
  EXPECT_EQ(level(), 8);
}

}  // namespace

}  // namespace test_backlight
