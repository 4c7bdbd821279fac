// The sonar history task's settings, notices, keys and fishing mode, run in
// the test's thread over the column pipeline: the registered defaults and
// what an ordinary start keeps, every notice row's effect, the flasher's
// cursor and zoom keys with their clicks and the cursor-data timer, and the
// change between open water and ice fishing.
#include <bit>
#include <cmath>
#include <map>
#include <string>

#include "kernel/h_tick.h"
#include "core/model.h"
#include "core/state.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "sonar/t_n_process.h"
#include "sonar_fixture.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history_private.h"
#include "sonarview/t_n_history_render.h"
#include "support/threads_check.h"

namespace test_history_task {

SUPPORT_TESTS_START_THREADS();

namespace {

using namespace t_n_history;

FOURCHARID idOf(const char* z) {
  return FOURCHARID(U8(z[0])) | FOURCHARID(U8(z[1])) << 8 | FOURCHARID(U8(z[2])) << 16 |
         FOURCHARID(U8(z[3])) << 24;
}
U32 fetch(const char* z, U32 u32Default = 0xDEADBEEF) {
  U32 v = u32Default;
  H_DATABASE_bFetchU32(idOf(z), &v, nullptr, nullptr);
  return v;
}
float fetchF(const char* z) {
  float f = -1.0f;
  H_DATABASE_bFetchFloat(idOf(z), &f, nullptr, nullptr);
  return f;
}
DATA_TYPE typeOf(const char* z) {
  DB_ATTRIBUTES a{};
  H_DATABASE_bFetch(idOf(z), nullptr, nullptr, &a);
  return a.DataType;
}
// A click signalled since the last look.
bool clicked(SEMA s) { return L_SEMA_WaitTicks(s, 0) == lsSUCCESS; }

class HistoryTask : public SonarPicture {
 protected:
  void SetUp() override {
    SonarPicture::SetUp();
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_NORMAL);
  }
  // Applies the notices the task has received, as its loop does.
  static void applyNotices() {
    while (MSGHEADER* p = L_MBOX_Receive(M_HISTORY)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_NEW_DATA) {
        const auto* n = reinterpret_cast<const MESSAGE_NEW_DATA*>(p);
        vHandleNewData(n->FourCharId, &n->dbValue);
      }
      H_MEMORY_vDumpMail(p);
    }
    drainProcessing();
  }
};

// A fresh store takes every default of the table, with its type; the
// registration ends with one notice of each followed entry.
TEST_F(HistoryTask, FreshStoreTakesTheDefaults) {
  for (const char* z : {"SSPL", "SSS2", "SSSV", "SUDP", "SSTS", "SSEN", "STVG", "SSSP"}) {
    H_DATABASE_vDeleteEntry(idOf(z));
  }
  while (MSGHEADER* p = L_MBOX_Receive(M_HISTORY)) H_MEMORY_vDumpMail(p);
  vRegisterDatabaseItems(FALSE);
  const bool bDomestic = MODEL_bDomesticModel() != FALSE;
  struct Row {
    const char* z;
    U32 bits;
    DATA_TYPE type;
  };
  const Row rows[] = {
      {"SBAK", 10, D_UNKNOWN},
      {"SV14", FALSE, D_UNKNOWN},
      {"SVSO", TRUE, D_UNKNOWN},
      {"SV13", TRUE, D_UNKNOWN},
      {"SV12", TRUE, D_UNKNOWN},
      {"SV18", TRUE, D_UNKNOWN},
      {"SV11", TRUE, D_UNKNOWN},
      {"SVSS", FALSE, D_UNKNOWN},
      {"SV16", FALSE, D_UNKNOWN},
      {"SVSZ", TRUE, D_UNKNOWN},
      {"SVBD", TRUE, D_UNKNOWN},
      {"SV15", FALSE, D_UNKNOWN},
      {"SV10", FALSE, D_UNKNOWN},
      {"SPAL", 1, D_UNKNOWN},
      {"SSPL", 3, D_UNKNOWN},
      {"SSCI", TRUE, D_UNKNOWN},
      {"SSBV", 0, D_UNKNOWN},
      {"SSEN", TRUE, D_UNKNOWN},
      {"SSS2", 10, D_UNKNOWN},
      {"SDLC", 10, D_UNKNOWN},
      {"S2SG", 20, D_UNKNOWN},
      {"SSZB", 25, D_PERCENT},
      {"SSWF", 140, D_UNKNOWN},
      {"SUDP", U_FEET, D_UNITS},
      {"SSSP", 5, D_UNKNOWN},
      {"SICA", 0, D_UNKNOWN},
      {"SICR", 0, D_UNKNOWN},
      {"SSRF", 66, D_UNKNOWN},
      {"SFRW", 66, D_UNKNOWN},
      {"SFRT", std::bit_cast<U32>(0.0f), D_UNKNOWN},
      {"SSRW", 0, D_UNKNOWN},
      {"SSRT", std::bit_cast<U32>(1.0f), D_UNKNOWN},
      {"SZRW", 66, D_UNKNOWN},
      {"SZRT", std::bit_cast<U32>(0.0f), D_UNKNOWN},
      {"SSQL", 1, D_UNKNOWN},
      {"CSCH", 480, D_UNKNOWN},
      {"CSCW", 400, D_UNKNOWN},
      {"SSWA", 0, D_UNKNOWN},
      {"SSSV", 1, D_UNKNOWN},
      {"SSTS", 1, D_UNKNOWN},
      {"LSTS", 1, D_UNKNOWN},
      {"SSDL", 3, D_UNKNOWN},
      {"SSFI", FALSE, D_UNKNOWN},
      {"SSFA", 0, D_UNKNOWN},
      {"CSPD", std::bit_cast<U32>(30.0f), D_DEPTH},
      {"SSZW", 320, D_UNKNOWN},
      {"SZFZ", 62, D_UNKNOWN},
      {"SZGZ", 62, D_UNKNOWN},
      {"SZHZ", 62, D_UNKNOWN},
      {"SZC4", 30, D_UNKNOWN},
      {"SCFB", TRUE, D_UNKNOWN},
      {"SSLD", std::bit_cast<U32>(0.0f), D_DEPTH},
      {"SSUD", std::bit_cast<U32>(0.0f), D_DEPTH},
      {"SSS8", 0, D_SIGNED32},
      {"SSS5", 0, D_SIGNED32},
      {"SSZL", 0, D_UNKNOWN},
      {"SSBL", FALSE, D_UNKNOWN},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(fetch(r.z), r.bits) << r.z;
    EXPECT_EQ(typeOf(r.z), r.type) << r.z;
  }
  const float fBottomRange = bDomestic ? 4.572f : 5.0f;
  EXPECT_NEAR(fetchF("SSBR"), fBottomRange, 1e-3) << "SSBR";
  EXPECT_EQ(typeOf("SSBR"), D_DEPTH);

  std::map<FOURCHARID, int> notices;
  while (MSGHEADER* p = L_MBOX_Receive(M_HISTORY)) {
    notices[reinterpret_cast<const MESSAGE_NEW_DATA*>(p)->FourCharId] += 1;
    H_MEMORY_vDumpMail(p);
  }
  for (const char* z : {"SSPL", "SSSV", "SSTS", "LSTS", "SUDP", "SSLD", "SCFB", "SSEN"}) {
    EXPECT_EQ(notices[idOf(z)], 1) << z;
  }
}

// An ordinary start keeps the stored values (P_NORMAL beats the defaults'
// P_DEFAULT_SETTING); forced defaults overwrite them, except the entries
// written at P_UNOWNED; a beam selection above 5 becomes 1.
TEST_F(HistoryTask, StoredValuesStandUntilDefaultsAreForced) {
  setU32("SSPL", 10);
  setU32("SSDL", 0);
  setU32("SSSV", 6);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SSEN, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  setFloat("CSPD", 12.0f);
  vRegisterDatabaseItems(FALSE);
  EXPECT_EQ(fetch("SSPL"), 10u);
  EXPECT_EQ(fetch("SSDL"), 0u);
  EXPECT_EQ(fetch("SSSV"), 1u) << "6 is no beam selection";
  EXPECT_EQ(fetch("SSEN"), FALSE);
  EXPECT_FLOAT_EQ(fetchF("CSPD"), 12.0f);
  vRegisterDatabaseItems(TRUE);
  EXPECT_EQ(fetch("SSPL"), 3u);
  EXPECT_EQ(fetch("SSDL"), 3u);
  EXPECT_EQ(fetch("SSEN"), FALSE) << "an owned sonar switch stands";
  EXPECT_EQ(fetch("TSMG"), U32(M_HISTORY));
  EXPECT_EQ(typeOf("TSMG"), D_MAILBOX);
  EXPECT_FLOAT_EQ(fetchF("CSPD"), 12.0f);
}

// A stored depth unit the picture cannot show becomes feet instead of
// stopping the unit, at registration and on a notice.
TEST_F(HistoryTask, UnknownDepthUnitsBecomeFeet) {
  setU32("SUDP", 7);
  vRegisterDatabaseItems(FALSE);
  EXPECT_EQ(fetch("SUDP"), U32(U_FEET));
  notice("SUDP", 40);
  EXPECT_EQ(fetch("SUDP"), U32(U_FEET));
  EXPECT_EQ(SonarViewInfo.unitsDepth, U_FEET);
}

// What each notice row changes.
TEST_F(HistoryTask, NoticeRows) {
  // The low beam's relative gains follow the low frequency in use.
  setU32("CSFL", 83);
  notice("SSS8", 5);
  EXPECT_EQ(s_sBeamInfo[0].s8Gain.load(), 55);
  notice("SSS8", 30);
  EXPECT_EQ(s_sBeamInfo[0].s8Gain.load(), 127) << "limited";
  notice("SSS5", U32(-40));
  EXPECT_EQ(s_sBeamInfo[0].s8Gain.load(), 127) << "not the beam in use";
  setU32("CSFL", 50);
  notice("SSS5", U32(-40));
  EXPECT_EQ(s_sBeamInfo[0].s8Gain.load(), -128);

  notice("SSDL", 0xFFFFFFFF);
  EXPECT_EQ(SonarViewInfo.u32DepthLines, 3u) << "the menu's largest count";
  notice("SSDL", 0);
  EXPECT_EQ(SonarViewInfo.u32DepthLines, 0u);
  notice("SSZL", 9);
  EXPECT_EQ(SonarViewInfo.u32ZoomLevel, 3u);

  H_DATABASE_bUpdateValueBoolean(H_DBIDS_Id("CCLO"), TRUE, P_NORMAL);
  notice("SCFB", FALSE);
  EXPECT_EQ(s_bFrequencyLabelOn.load(), FALSE);
  EXPECT_EQ(fetch("CCLO"), FALSE);
  notice("SCFB", TRUE);
  EXPECT_EQ(s_bFrequencyLabelOn.load(), TRUE);

  notice("SICR", 2);
  EXPECT_EQ(s_eInterferenceRejection.load(), 2u);
  EXPECT_EQ(fetch("SCFE"), TRUE);
  notice("SICA", 1);
  EXPECT_EQ(s_eConeAngleSelection.load(), 1u);
  notice("CZLV", 2);
  EXPECT_EQ(s_bFlasherZoomOn.load(), TRUE);
  notice("CZLV", 1);
  EXPECT_EQ(s_bFlasherZoomOn.load(), FALSE);

  notice("SSWA", 1);
  EXPECT_EQ(g_u32SpeedOfSoundInWater.load(), 1500u);
  notice("SSWA", 0);
  EXPECT_EQ(g_u32SpeedOfSoundInWater.load(), 1463u);

  notice("SSTS", 7);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 7);
  EXPECT_EQ(fetch("SMKW"), 1u);
  EXPECT_EQ(fetch("YMKW"), 1u);
  notice("SSEN", FALSE);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0) << "the sonar off leaves no transducer";
  notice("SSEN", TRUE);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 7);

  DB_DATA_TYPE value{};
  value.fVal = 1.5f;
  vHandleNewData(H_DBIDS_Id("SSRT"), &value);
  EXPECT_FLOAT_EQ(s_fRtsWidthMultiplier.load(), 1.5f);

  // A palette change re-renders both windows at the next draw.
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
  SonarViewInfo.Window[1].bTriggerTotalScreenUpdate = FALSE;
  notice("SSPL", 10);
  EXPECT_TRUE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
  EXPECT_TRUE(SonarViewInfo.Window[1].bTriggerTotalScreenUpdate);
  EXPECT_TRUE(bForceResample.load());
}

// "SICE" changed: the new mode's defaults; outside the point-of-sale state
// "CSIC", on which the ping task ends the unit; the same value changes
// nothing.
TEST_F(HistoryTask, FishingModeChange) {
  struct Case {
    U32 state;
    bool bRestart;
  };
  for (const Case c : {Case{STATE_NORMAL_RUN, true}, Case{STATE_POINT_OF_SALE, false}}) {
    SCOPED_TRACE(c.state);
    H_DATABASE_bUpdateValueU32(DBID_CCST, c.state, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(H_DBIDS_Id("CSIC"), FALSE, P_NORMAL);
    T_N_HISTORY_vSetIceModeFlag(FALSE);
    setU32("SSSV", 5);
    notice("SICE", TRUE);
    EXPECT_EQ(s_bFlasherICEOn.load(), TRUE);
    EXPECT_EQ(fetch("SSPL"), 10u);
    EXPECT_EQ(fetch("SSSV"), 1u);
    EXPECT_EQ(fetch("SCFT"), 13u);
    EXPECT_EQ(fetch("SSTS"), 1u);
    if (c.state != STATE_POINT_OF_SALE) {
      EXPECT_EQ(fetch("SBAK"), 7u);
    }
    EXPECT_EQ(fetch("CSIC") == TRUE, c.bRestart);
    H_DATABASE_bUpdateValueBoolean(H_DBIDS_Id("CSIC"), FALSE, P_NORMAL);
    notice("SICE", TRUE);
    EXPECT_EQ(fetch("CSIC"), FALSE) << "the same mode again";
  }
}

// The CURSOR key on an ice flasher moves the flasher cursor and steps the
// zoom; each event clicks good or bad; a release after a move starts the
// five-second cursor-data timer.
TEST_F(HistoryTask, FlasherKeys) {
  T_N_HISTORY_vSetIceModeFlag(TRUE);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_FLASHER_ICE_PRIORITY, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_FULL_WINDOW, P_NORMAL);
  clicked(SEMA_KEYCLICK_GOOD);
  clicked(SEMA_KEYCLICK_BAD);
  auto key = [](U32 bit, CURSOR_POSITION cursor, KEY_STATE state = KEY_DOWN) {
    MSG_KEY_CHANGE m{};
    m.key = bit;
    m.cursor = cursor;
    m.state = state;
    vHandleKeyChange(&m);
  };
  struct Step {
    const char* zWhat;
    U32 key;
    CURSOR_POSITION cursor;
    KEY_STATE state;
    int click;  // 1 good, -1 bad, 0 none
    bool bCursorOn;
    U16 position;
    U8 zoom;
  };
  const Step steps[] = {
      {"north with the cursor off: nothing", KEY_CURSOR, CURSOR_NORTH, KEY_DOWN, 0, false, 0, 10},
      {"south turns it on", KEY_CURSOR, CURSOR_SOUTH, KEY_DOWN, 1, true, 0, 10},
      {"south moves it down", KEY_CURSOR, CURSOR_SOUTH, KEY_DOWN, 1, true, 1, 10},
      {"south again", KEY_CURSOR, CURSOR_SOUTH, KEY_DOWN, 1, true, 2, 10},
      {"north moves it up", KEY_CURSOR, CURSOR_NORTH, KEY_DOWN, 1, true, 1, 10},
      {"north at the top", KEY_CURSOR, CURSOR_NORTH, KEY_DOWN, -1, true, 1, 10},
      {"west with the zoom off", KEY_CURSOR, CURSOR_WEST, KEY_DOWN, -1, true, 1, 10},
      {"west released with the zoom off", KEY_CURSOR, CURSOR_WEST, KEY_UP, -1, true, 1, 10},
      {"a diagonal", KEY_CURSOR, CURSOR_NORTH_EAST, KEY_DOWN, -1, true, 1, 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.zWhat);
    key(s.key, s.cursor, s.state);
    EXPECT_EQ(clicked(SEMA_KEYCLICK_GOOD), s.click == 1);
    EXPECT_EQ(clicked(SEMA_KEYCLICK_BAD), s.click == -1);
    EXPECT_EQ(s_bFlasherCurorOn.load() != FALSE, s.bCursorOn);
    EXPECT_EQ(s_u16FlasherCursorPos.load(), s.position);
  }
  // The zoom: in (west) up to 10, out (east) down to 0; a release does nothing.
  s_bFlasherZoomOn.store(TRUE);
  s_u8FlasherZoomPos.store(9);
  key(KEY_CURSOR, CURSOR_WEST);
  EXPECT_EQ(s_u8FlasherZoomPos.load(), 10);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  key(KEY_CURSOR, CURSOR_WEST);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));
  key(KEY_CURSOR, CURSOR_WEST, KEY_UP);
  EXPECT_FALSE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_FALSE(clicked(SEMA_KEYCLICK_GOOD));
  s_u8FlasherZoomPos.store(1);
  key(KEY_CURSOR, CURSOR_EAST);
  EXPECT_EQ(s_u8FlasherZoomPos.load(), 0);
  key(KEY_CURSOR, CURSOR_EAST);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_BAD));

  // The release after a move shows the cursor data for five seconds.
  key(KEY_CURSOR, CURSOR_SOUTH);
  key(KEY_CURSOR, CURSOR_UP, KEY_UP);
  EXPECT_EQ(s_bShowCursorData.load(), TRUE);
  EXPECT_EQ(s_u8FlasherCursorPressed.load(), 0);
  const U32 u32Start = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  ASSERT_EQ(L_SEMA_WaitTicks(SEMA_TIMER_FLASHER_CURSOR_ON, 10000), lsSUCCESS);
  EXPECT_GE(H_TICK_u32ReadFreeRunningTimerInMilliSeconds() - u32Start, 4900u);

  // EXIT turns the flasher cursor off.
  clicked(SEMA_KEYCLICK_GOOD);
  key(KEY_EXIT, CURSOR_UP);
  EXPECT_EQ(s_bFlasherCurorOn.load(), FALSE);
  EXPECT_EQ(s_bShowCursorData.load(), FALSE);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
}

// Outside the flasher the pad shows the sonar cursor with a good click;
// EXIT turns the sonar cursor off and clicks.
TEST_F(HistoryTask, SonarViewKeys) {
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_NORMAL);
  clicked(SEMA_KEYCLICK_GOOD);
  clicked(SEMA_KEYCLICK_BAD);
  MSG_KEY_CHANGE m{};
  m.key = KEY_CURSOR;
  m.cursor = CURSOR_NORTH;
  m.state = KEY_DOWN;
  m.count = 1;
  vHandleKeyChange(&m);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  EXPECT_FALSE(clicked(SEMA_KEYCLICK_BAD));
  EXPECT_EQ(fetch("ICAC"), TRUE);
  m.key = KEY_EXIT;
  vHandleKeyChange(&m);
  EXPECT_TRUE(clicked(SEMA_KEYCLICK_GOOD));
  EXPECT_EQ(T_N_HISTORY_bCursorActive(), FALSE);
  EXPECT_EQ(fetch("ICAC"), FALSE);
  EXPECT_TRUE(bForceResample.load());
}

}  // namespace

}  // namespace test_history_task
