// The alarm task's pictures on the whole screen: the alarm banner, the
// confirmation of an alarm with two answers, the count-down's setup dialog
// beside no readout column and beside the 160-pixel one, and its expiry
// dialog. Each is written beside the build (alarm_<name>.png) for a person to
// look at; the tests probe the geometry that matters.
#include <gtest/gtest.h>

#include <string>

#include "alarm_fixture.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "instruments/t_info.h"
#include "support/png_dump.h"
#include "support/screen_bitmap.h"
#include "support/threads_check.h"
#include "support/paths.h"

namespace test_alarm_pictures {

SUPPORT_TESTS_START_THREADS();

namespace {

using namespace alarmtest;

struct SCREEN : SUPPORT_SCREEN {
  explicit SCREEN(COLOR background = 0) : SUPPORT_SCREEN(background) {}
  int Count(COLOR c, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < 800; ++x) n += At(x, y) == c ? 1 : 0;
    return n;
  }
  int Inked() const {
    int n = 0;
    for (int i = 0; i < 800 * 480; ++i) n += pixels[size_t(i)] != 0 ? 1 : 0;
    return n;
  }
  void Write(const char* zName) const {
    const std::string sPath = std::string(SUPPORT_zBinaryDir()) + "/alarm_" + zName + ".png";
    EXPECT_TRUE(PNGDUMP_bWriteBitmap(sPath.c_str(), &bmp)) << sPath;
  }
};

COLOR Slot(U32 u32) { return gCOLOR_pcolColorTable[u32]; }

class AlarmPictures : public AlarmTask {
 public:
  void BeforeStart() override {
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    H_DATABASE_bUpdateEverythingU32(DBID_STAW, 3725, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);  // 1:02:05
  }
  // The readout column: 160 pixels beside the sonar view, or none.
  static void Column(bool bColumn) {
    H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 10.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL, D_SIGNED32, nullptr,
                                    DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(bColumn ? DATA_BOXES_ON : DATA_BOXES_OFF);
    ASSERT_EQ(T_INFO_u32XOrigin(), bColumn ? 160u : 0u);
  }
};

TEST_F(AlarmPictures, TheBannerAndTheConfirmation) {
  Column(false);
  Raise({DEPTH_ALARM, "Depth Alarm", nullptr, TONE_GENERAL_ALERT});
  SCREEN banner;
  vDrawCurrentAlarm(&banner.bmp, nullptr);
  banner.Write("banner");
  // Amber across the top of the screen, the whole width right of the column.
  EXPECT_GT(banner.Count(Slot(241), 400, 479), 800 * 20);
  EXPECT_EQ(banner.Count(Slot(241), 0, 300), 0);

  Clear(DEPTH_ALARM);
  SCREEN nothing;
  vDrawCurrentAlarm(&nothing.bmp, nullptr);
  EXPECT_EQ(nothing.Inked(), 0);

  Raise({NAV_ARRIVAL_ALARM, "Arrived. Navigate to the next waypoint?", nullptr, TONE_USE_CUSTOM, nullptr,
         TONE_USE_CUSTOM, nullptr, true, [] {}, [] {}});
  SCREEN question;
  vDrawCurrentAlarm(&question.bmp, nullptr);
  question.Write("confirmation");
  EXPECT_GT(question.Inked(), 20000);
  EXPECT_EQ(question.Count(Slot(241), 0, 479) < banner.Count(Slot(241), 0, 479), true);

  // A request without a text holds the keys but draws nothing.
  Clear(NAV_ARRIVAL_ALARM);
  Raise({DEPTH_ALARM, nullptr, nullptr, TONE_GENERAL_ALERT});
  SCREEN silent;
  vDrawCurrentAlarm(&silent.bmp, nullptr);
  EXPECT_EQ(silent.Inked(), 0);
}

TEST_F(AlarmPictures, TheSetupDialogBesideEitherColumn) {
  struct CASE {
    const char* zName;
    bool bColumn;
    int x0;
  };
  for (const CASE& c : {CASE{"setup_x0", false, 195}, CASE{"setup_x160", true, 275}}) {
    Column(c.bColumn);
    T_ALARM_vInitTimer();
    SCREEN s(0x001F);  // a blue view beneath
    T_ALARM_vDrawTimer(&s.bmp, nullptr);
    s.Write(c.zName);
    // The 410 x 310 outline, its lower-left corner at (x0, 170).
    for (const auto& [x, y] : {std::pair{c.x0, 170}, {c.x0 + 409, 170}, {c.x0, 479}, {c.x0 + 409, 479}}) {
      EXPECT_EQ(s.At(x, y), Slot(32)) << c.zName << " " << x << "," << y;
    }
    EXPECT_NE(s.At(c.x0 - 1, 300), Slot(32)) << c.zName;
    EXPECT_NE(s.At(c.x0 + 410, 300), Slot(32)) << c.zName;
    // The title bar, and the highlighted hours row framed in amber.
    EXPECT_EQ(s.At(c.x0 + 300, 460), Slot(238)) << c.zName;
    EXPECT_EQ(s.At(c.x0 + 1, 386), Slot(241)) << c.zName;
    EXPECT_EQ(s.At(c.x0 + 408, 439), Slot(241)) << c.zName;
    EXPECT_EQ(s.At(c.x0 + 3, 388), Slot(241)) << c.zName;
    // The other rows' values in amber at their right: minutes 2, seconds 5.
    EXPECT_GT(s.Count(Slot(241), 340, 360), 20) << c.zName;
    Key(KEY_EXIT);
    ASSERT_FALSE(T_ALARM_State().bSetupOpen);
  }
  // "Save Changes?" over the dialog.
  Column(false);
  T_ALARM_vInitTimer();
  Key(KEY_CURSOR, CURSOR_EAST);
  Key(KEY_EXIT);
  ASSERT_TRUE(T_ALARM_State().bExitWarning);
  SCREEN asking;
  T_ALARM_vDrawTimer(&asking.bmp, nullptr);
  asking.Write("save_changes");
  SCREEN expiry;
  T_ALARM_vDrawTimerWarning(&expiry.bmp, nullptr);
  expiry.Write("expiry");
  EXPECT_GT(expiry.Inked(), 20000);
}

}  // namespace

}  // namespace test_alarm_pictures
