// The AIS screens of the edit frame in the test's own thread: the
// collision limits edited digit by digit with their clicks, what the check
// key and the answers write (a write log of the database), the values that
// do not fit the texts, the value window's cells; the target list's rows,
// scrolling, the highlight following its target through the time-out's
// removals, and the chart cursor put on a target.
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_buffers.h"
#include "graphics/g_string.h"
#include "core/u_convert.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_ais.h"
#include "edit_frame_fixture.h"
#include "support/ais_targets.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/u_keyboard.h"

namespace test_nav_edit_ais {

SUPPORT_TESTS_START_THREADS();

using namespace mgrtest;

namespace {

constexpr MBOX kWatcher = M_ADC;  // no ADC task runs here: the write log's mailbox
constexpr U32 kNow = 1700000000;  // "IDTM" of the fixture

enum : U32 { CPA_ROW = 1, CPA_VALUE, TCPA_ROW, TCPA_VALUE, SAVE_ROW };

// Every write of "SCPA" and "STCP" since the last look.
std::vector<std::string> Writes() {
  std::vector<std::string> v;
  char ac[48];
  for (const DB_NOTICE& n : DB_SUPPORT_Drain(kWatcher)) {
    if (n.Id == DBID_SCPA) {
      std::snprintf(ac, sizeof ac, "SCPA=%.2f", static_cast<double>(n.Value.fVal));
    } else if (n.Id == DBID_STCP) {
      std::snprintf(ac, sizeof ac, "STCP=%u", static_cast<unsigned>(n.Value.u32Val));
    } else {
      std::snprintf(ac, sizeof ac, "other");
    }
    v.emplace_back(ac);
  }
  return v;
}

class AisScreens : public EditFrame {
 protected:
  void SetUp() override {
    EditFrame::SetUp();
    for (FOURCHARID id : {DBID_SCPA, DBID_STCP})
      H_DATABASE_bRegisterForDataWithConditions(id, kWatcher, FALSE, FALSE, TRUE);
    drain();
  }
  void TearDown() override {
    DB_SUPPORT_Drain(kWatcher);
    EditFrame::TearDown();
  }
  void drain() {
    Writes();
    Clicks();
    for (MBOX m : {M_KEYB, M_VIEW, M_MENU}) {
      while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
    }
  }
  static bool check() { return key(T_NAV_EDIT_KEY_CHECK); }
  static T_NAV_EDIT_AIS_VIEW lim() { return T_NAV_EDIT_sAisLimitsForTest(); }
  static T_NAV_EDIT_AIS_LIST_VIEW lst() { return T_NAV_EDIT_sAisListForTest(); }
  static void limits(float fCPA, U32 u32TCPA) {
    H_DATABASE_bUpdateValueFloat(DBID_SCPA, fCPA, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_STCP, u32TCPA, P_NORMAL);
    Writes();
  }
  void render() { T_NAV_EDIT_vRender(&m_bitmap, &m_window); }
  void renderList() { T_NAV_vAisRenderTargetList(&m_bitmap, &m_window); }
  // True when the region shows the icon drawn over the fill of slot u32Fill,
  // in its columns from i0 to i1 (what the frame and texts leave of it).
  bool showsIcon(const ICON& icon, S32 x, S32 y, U32 u32Fill, S32 i0 = 0, S32 i1 = 1000) {
    const S32 w = static_cast<S32>(G_ICON_u32GetWidth(&icon));
    const S32 h = static_cast<S32>(G_ICON_u32GetHeight(&icon));
    std::vector<COLOR> seen;
    for (S32 j = 0; j < h; ++j) {
      for (S32 i = 0; i < w; ++i) seen.push_back(at(x + i, y + j));
    }
    const POINT a{x, y};
    G_BOX_vDrawFilled(&m_bitmap, slotColour(u32Fill), &a, static_cast<U32>(w), static_cast<U32>(h));
    G_ICON_vPut(&m_bitmap, &icon, &a);
    size_t k = 0;
    for (S32 j = 0; j < h; ++j) {
      for (S32 i = 0; i < w; ++i) {
        if (seen[k++] != at(x + i, y + j) && i >= i0 && i <= i1) return false;
      }
    }
    return true;
  }
};

// --- the limits -------------------------------------------------------------------------

TEST_F(AisScreens, LimitsOpenWithTheStoredValuesOrTheLastOnes) {
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_AIS_CPA_LIMIT);
  EXPECT_EQ(T_NAV_EDIT_sCalls().u32AisLimits, 1u);
  EXPECT_STREQ(lim().sCPA, "00.00NM");
  EXPECT_STREQ(lim().sTCPA, "00:00");
  EXPECT_EQ(lim().eState, CPA_ROW);
  limits(0.5f, 65);
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_STREQ(lim().sCPA, "00.50NM");
  EXPECT_STREQ(lim().sTCPA, "01:05");
  EXPECT_FALSE(lim().bCPADirty);
}

TEST_F(AisScreens, ValueWindowCursorSkipsThePointAndLeavesUnsaved) {
  limits(0.5f, 65);
  struct Step {
    CURSOR_POSITION k;
    U32 eState;
    S32 nPosition;
    const char* zCPA;
    const char* zTCPA;
  };
  T_NAV_EDIT_vAisLimitsSetUp();
  const Step steps[] = {
      {CURSOR_EAST, CPA_VALUE, 0, "00.50NM", "01:05"},  // into the window
      {CURSOR_WEST, CPA_ROW, 0, "00.50NM", "01:05"},    // at 0: back to the row
      {CURSOR_EAST, CPA_VALUE, 0, "00.50NM", "01:05"},
      {CURSOR_SOUTH, CPA_VALUE, 0, "90.50NM", "01:05"},  // 0 down is 9
      {CURSOR_NORTH, CPA_VALUE, 0, "00.50NM", "01:05"},  // 9 up is 0
      {CURSOR_EAST, CPA_VALUE, 1, "00.50NM", "01:05"},
      {CURSOR_EAST, CPA_VALUE, 3, "00.50NM", "01:05"},  // over the point
      {CURSOR_NORTH, CPA_VALUE, 3, "00.60NM", "01:05"},
      {CURSOR_WEST, CPA_VALUE, 1, "00.60NM", "01:05"},  // back over it
      {CURSOR_EAST, CPA_VALUE, 3, "00.60NM", "01:05"},
      {CURSOR_EAST, CPA_VALUE, 4, "00.60NM", "01:05"},
      {CURSOR_EAST, TCPA_ROW, 0, "00.60NM", "01:05"},  // no digit left: out, unsaved
      {CURSOR_EAST, TCPA_VALUE, 0, "00.60NM", "01:05"},
      {CURSOR_EAST, TCPA_VALUE, 1, "00.60NM", "01:05"},
      {CURSOR_EAST, TCPA_VALUE, 3, "00.60NM", "01:05"},  // over the colon
      {CURSOR_SOUTH, TCPA_VALUE, 3, "00.60NM", "01:95"},
      {CURSOR_EAST, TCPA_VALUE, 4, "00.60NM", "01:95"},
      {CURSOR_EAST, SAVE_ROW, 0, "00.60NM", "01:95"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "to " << s.eState << " at " << s.nPosition);
    Clicks();
    EXPECT_TRUE(pad(s.k));
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(lim().eState, s.eState);
    EXPECT_EQ(lim().nPosition, s.nPosition);
    EXPECT_STREQ(lim().sCPA, s.zCPA);
    EXPECT_STREQ(lim().sTCPA, s.zTCPA);
  }
  EXPECT_TRUE(lim().bCPADirty);
  EXPECT_TRUE(lim().bTCPADirty);
  EXPECT_TRUE(Writes().empty()) << "leaving a window saves nothing";
  // Held keys step silently; Left from a digit after 0 keeps its place on
  // the way back.
  T_NAV_EDIT_vAisLimitsSetUp();
  right();
  Clicks();
  EXPECT_TRUE(up(2));
  EXPECT_TRUE(up(3));
  EXPECT_EQ(Clicks(), kNoClick);
  EXPECT_STREQ(lim().sCPA, "20.50NM");
}

TEST_F(AisScreens, CheckKeyWritesOnlyAChangedValueAndTheFlagStays) {
  limits(0.5f, 65);
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_TRUE(check()) << "on a row: taken, nothing done";
  EXPECT_EQ(lim().eState, CPA_ROW);
  EXPECT_EQ(Clicks(), kNoClick);
  right();  // the CPA window, unchanged
  EXPECT_TRUE(check());
  EXPECT_EQ(lim().eState, TCPA_ROW);
  EXPECT_TRUE(Writes().empty());
  up();  // the TCPA row: back to CPA
  right(), right(), right();
  up();  // 00.60NM, position 3
  Clicks();
  EXPECT_TRUE(check());
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(lim().eState, TCPA_ROW);
  EXPECT_EQ(lim().nPosition, 3) << "the check key keeps the position";
  EXPECT_EQ(Writes(), std::vector<std::string>{"SCPA=0.60"});
  EXPECT_TRUE(lim().bCPADirty) << "the flag stays set";
  // EXIT on a row still asks, and yes writes the same CPA again.
  const U32 n = boxes();
  EXPECT_TRUE(key(KEY_EXIT));
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_AIS_CPA_LIMIT);
  answer(true, n);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Writes(), std::vector<std::string>{"SCPA=0.60"});
}

TEST_F(AisScreens, TcpaTextsAreReadAsMinutesAndSeconds) {
  struct Case {
    const char* zWhat;
    std::vector<CURSOR_POSITION> keys;  // in the TCPA window from 00:00
    const char* zText;
    U32 u32Seconds;
  };
  const Case cases[] = {
      {"00:99", {CURSOR_EAST, CURSOR_EAST, CURSOR_SOUTH, CURSOR_EAST, CURSOR_SOUTH}, "00:99", 99},
      {"99:59",
       {CURSOR_SOUTH, CURSOR_EAST, CURSOR_SOUTH, CURSOR_EAST, CURSOR_NORTH, CURSOR_NORTH, CURSOR_NORTH,
        CURSOR_NORTH, CURSOR_NORTH, CURSOR_EAST, CURSOR_SOUTH},
       "99:59",
       5999},
      {"01:05",
       {CURSOR_EAST, CURSOR_NORTH, CURSOR_EAST, CURSOR_EAST, CURSOR_NORTH, CURSOR_NORTH, CURSOR_NORTH,
        CURSOR_NORTH, CURSOR_NORTH},
       "01:05",
       65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    limits(0.0f, 0);
    T_NAV_EDIT_vAisLimitsSetUp();
    down(), right();
    ASSERT_EQ(lim().eState, TCPA_VALUE);
    for (CURSOR_POSITION k : c.keys) pad(k);
    EXPECT_STREQ(lim().sTCPA, c.zText);
    check();
    EXPECT_EQ(lim().eState, SAVE_ROW);
    EXPECT_EQ(Writes(), std::vector<std::string>{"STCP=" + std::to_string(c.u32Seconds)});
  }
}

TEST_F(AisScreens, SaveRowAndTheQuestion) {
  limits(0.5f, 65);
  T_NAV_EDIT_vAisLimitsSetUp();
  down(), down();
  ASSERT_EQ(lim().eState, SAVE_ROW);
  Clicks();
  EXPECT_TRUE(down());
  EXPECT_EQ(Clicks(), kBad);
  // Right on Save asks even with nothing changed; no writes nothing.
  U32 n = boxes();
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), kGood);
  answer(false, n);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kGood);
  // Unchanged yes writes nothing either.
  T_NAV_EDIT_vAisLimitsSetUp();
  down(), down();
  n = boxes();
  right();
  answer(true, n);
  EXPECT_TRUE(Writes().empty());
  // EXIT unchanged closes at once.
  T_NAV_EDIT_vAisLimitsSetUp();
  n = boxes();
  Clicks();
  EXPECT_TRUE(key(KEY_EXIT));
  EXPECT_EQ(boxes(), n);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kGood);
  // Changed: asked; no writes nothing, yes writes both in order.
  for (bool bYes : {false, true}) {
    T_NAV_EDIT_vAisLimitsSetUp();
    right(), right(), up();   // 01.50
    key(KEY_EXIT);            // to the row
    down(), right(), down();  // 91:05
    key(KEY_EXIT);
    n = boxes();
    EXPECT_TRUE(key(KEY_EXIT));
    answer(bYes, n);
    EXPECT_EQ(Writes(),
              bYes ? (std::vector<std::string>{"SCPA=1.50", "STCP=5465"}) : std::vector<std::string>{});
  }
  // Keys the screen does not use pass on.
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_FALSE(key(4));
}

TEST_F(AisScreens, ValuesTheTextsCannotHoldShowAtTheirBounds) {
  struct Case {
    float fCPA;
    U32 u32TCPA;
    const char* zCPA;
    const char* zTCPA;
  };
  const Case cases[] = {
      {150.0f, 7000, "99.99NM", "99:59"},
      {99.996f, 6000, "99.99NM", "99:59"},
      {-3.0f, 5999, "00.00NM", "99:59"},
      {std::numeric_limits<float>::quiet_NaN(), 0, "00.00NM", "00:00"},
      {std::numeric_limits<float>::infinity(), 4294967295u, "99.99NM", "99:59"},
  };
  for (U32 u32Language : {U32{LANGUAGE_ENGLISH}, U32{LANGUAGE_JAPANESE}}) {
    setLanguage(u32Language);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.fCPA << " " << c.u32TCPA << " language " << u32Language);
      limits(c.fCPA, c.u32TCPA);
      T_NAV_EDIT_vAisLimitsSetUp();
      EXPECT_STREQ(lim().sCPA, c.zCPA);
      EXPECT_STREQ(lim().sTCPA, c.zTCPA);
      render();
      right();
      render();  // the value window
      EXPECT_EQ(lim().u32Cells, 7u);
      // Saved unchanged: nothing is written.
      key(KEY_EXIT), down(), down();
      const U32 n = boxes();
      right();
      answer(true, n);
      EXPECT_TRUE(Writes().empty());
    }
  }
}

TEST_F(AisScreens, WideLanguageStepsTheWideTextsAndWritesTheValues) {
  setLanguage(LANGUAGE_JAPANESE);
  limits(0.5f, 65);
  T_NAV_EDIT_vAisLimitsSetUp();
  right();
  EXPECT_EQ(lim().nPosition, 0);
  right(), right();
  EXPECT_EQ(lim().nPosition, 6) << "bytes, two per character, over the point";
  up();
  EXPECT_STREQ(lim().sCPA, "00.60NM");
  check();
  right(), down();  // TCPA 91:05
  EXPECT_STREQ(lim().sTCPA, "91:05");
  check();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"SCPA=0.60", "STCP=5465"}));
}

TEST_F(AisScreens, LimitsDrawingRowsAndValueWindowCells) {
  limits(0.5f, 65);
  T_NAV_EDIT_vAisLimitsSetUp();
  G_BMP_vSet(&m_bitmap, 0x1234);
  render();
  const S32 X0 = lim().s32Left;
  EXPECT_EQ(X0, 195);
  EXPECT_EQ(at(X0, 75), slotColour(32));
  EXPECT_EQ(at(X0 + 200, 260), slotColour(239)) << "title bar";
  for (S32 i = 0; i < 3; ++i) EXPECT_EQ(at(X0 + 200, 185 + i), slotColour(241)) << "CPA row focused";
  EXPECT_EQ(at(X0 + 200, 132), slotColour(238)) << "TCPA row not";
  right();
  G_BMP_vSet(&m_bitmap, 0x1234);
  render();
  // Cells of the highlight's width, centred in the 350-pixel window:
  // X = (800 - 350) / 2, first cell at X + (350 - 26 x 8) / 2 + 16.
  EXPECT_EQ(lim().u32Cells, 7u);
  EXPECT_EQ(lim().s32CellX, 225 + (350 - 26 * 8) / 2 + 16);
  EXPECT_NE(at(X0 + 200, 185), slotColour(241)) << "no row focused under the window";
  key(KEY_EXIT), down(), right();
  render();
  EXPECT_EQ(lim().u32Cells, 5u);
  EXPECT_EQ(lim().s32CellX, 225 + (350 - 26 * 6) / 2 + 16);
}

// --- the target list -------------------------------------------------------------------------

AIS_TEST_TARGET Target(U32 u32MMSI, U32 u32Type, double dTCPA = 0, S32 s32Received = kNow) {
  return AIS_TEST_TARGET{u32MMSI,    44.5 + u32MMSI * 1e-9, -87.5, 6.5, 45.0, u32Type, dTCPA, true, false,
                         s32Received};
}

class AisList : public AisScreens {
 protected:
  void SetUp() override {
    AisScreens::SetUp();
    H_DATABASE_bUpdateEverythingBoolean(DBID_SAIS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void targets(U32 n, S32 s32OldFrom = -1) {
    std::vector<AIS_TEST_TARGET> v;
    for (U32 i = 0; i < n; ++i) {
      v.push_back(Target(100 + 100 * i, 37, 0, static_cast<S32>(i) == s32OldFrom ? kNow - 960 : kNow));
    }
    AIS_TEST_vSetTargets(v.data(), n);
  }
  // Ages target i so that the next time-out scan removes it.
  static void age(U32 i, U32 n) {
    std::vector<AIS_TEST_TARGET> v;
    for (U32 k = 0; k < n; ++k) v.push_back(Target(100 + 100 * k, 37, 0, k == i ? kNow - 960 : kNow));
    AIS_TEST_vSetTargets(v.data(), n);
  }
};

TEST_F(AisList, OpensOnlyWithAisOnAndATarget) {
  H_DATABASE_bUpdateValueBoolean(DBID_SAIS, FALSE, P_NORMAL);
  targets(3);
  EXPECT_FALSE(T_NAV_vAisTargetListSetup());
  H_DATABASE_bUpdateValueBoolean(DBID_SAIS, TRUE, P_NORMAL);
  targets(0);
  EXPECT_FALSE(T_NAV_vAisTargetListSetup());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(T_NAV_EDIT_sCalls().u32AisTargetList, 0u);
  targets(3);
  drain();
  EXPECT_TRUE(T_NAV_vAisTargetListSetup());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_AIS_LIST);
  EXPECT_EQ(lst().nMMSI, 100u);
  EXPECT_EQ(T_NAV_EDIT_sCalls().u32AisTargetList, 1u);
  // The list's own draw function is registered, not the frame's.
  bool bLayer = false;
  while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (g->Cmd == CMD_ID_REGISTER_LAYER) {
      bLayer = reinterpret_cast<const MSG_REGISTER_LAYER*>(p)->pDrawFunction == T_NAV_vAisRenderTargetList;
    }
    H_MEMORY_vDumpMail(p);
  }
  EXPECT_TRUE(bLayer);
  G_BMP_vSet(&m_bitmap, 0x1234);
  render();  // the frame's function draws nothing for the list
  EXPECT_EQ(at(80, 24), 0x1234);
}

TEST_F(AisList, KeysMoveScrollAndClickOnEveryEvent) {
  targets(10);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  drain();
  EXPECT_TRUE(up());
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(left());
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(key(4)) << "MENU: taken with a bad click";
  EXPECT_EQ(Clicks(), kBad);
  for (U32 i = 0; i < 8; ++i) {
    EXPECT_TRUE(down(i + 1));
    EXPECT_EQ(Clicks(), kGood) << "repeated events click too";
  }
  EXPECT_EQ(lst().nSelIndex, 8);
  EXPECT_EQ(lst().nStartIndex, 1) << "down from the eighth row scrolls by one";
  EXPECT_EQ(lst().nMMSI, 900u);
  down();
  Clicks();
  EXPECT_TRUE(down());
  EXPECT_EQ(lst().nSelIndex, 9);
  EXPECT_EQ(Clicks(), kBad);
  for (int i = 0; i < 8; ++i) up();
  EXPECT_EQ(lst().nSelIndex, 1);
  EXPECT_EQ(lst().nStartIndex, 1);
  up();
  EXPECT_EQ(lst().nStartIndex, 0) << "up from the first shown row scrolls back";
  EXPECT_EQ(lst().nMMSI, 100u);
  Clicks();
  EXPECT_TRUE(key(KEY_EXIT));
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kGood);
}

TEST_F(AisList, BodyMarksIconsAndNamesOfTheRows) {
  const AIS_TEST_TARGET three[] = {Target(211000001, 55, 65.7), Target(211000002, 53), Target(211000003, 37)};
  AIS_TEST_vSetTargets(three, 3);
  AIS_TEST_vSetDetails(0, "NORTHERN STAR", true, true);
  AIS_TEST_vSetDetails(1, "SHORT", true, true);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  down();
  G_BMP_vSet(&m_bitmap, 0x1234);
  renderList();
  const S32 X0 = lst().s32Left;
  EXPECT_EQ(X0, 80);
  EXPECT_EQ(at(X0, 24), slotColour(32)) << "eight or fewer: the body from y 24";
  EXPECT_EQ(at(X0, 10), 0x1234);
  EXPECT_NE(at(X0 + 11, 25), slotColour(236)) << "no scroll marks";
  // Row k's picture at (X0 - 3, 480 - 107 - 47k - 14): dredge, cargo,
  // passenger; the highlighted row 1 is framed.
  EXPECT_TRUE(showsIcon(passenger_boat_0, X0 - 3, 480 - 107 - 94 - 14, 237, 4, 14));
  for (S32 i = 0; i < 3; ++i) EXPECT_EQ(at(X0 + 300, 480 - 107 - 47 - 19 + i), slotColour(241)) << i;
  T_NAV_EDIT_vResetState();
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  down(), down();  // the highlight off rows 0 and 1
  renderList();
  EXPECT_TRUE(showsIcon(dredge_boat_0, X0 - 3, 480 - 107 - 14, 237, 4, 14));
  EXPECT_TRUE(showsIcon(cargo_boat_0, X0 - 3, 480 - 107 - 47 - 14, 237, 4, 14));
  // A name of more than ten characters: ten and "-" above the base line,
  // the rest below; a short one on the base line alone.
  auto ink = [&](S32 x0, S32 x1, S32 y0, S32 y1) {
    for (S32 y = y0; y <= y1; ++y) {
      for (S32 x = x0; x <= x1; ++x) {
        if (at(x, y) == slotColour(35)) return true;
      }
    }
    return false;
  };
  // The names stand under their heading, clear of the pictures (18 wide
  // from X0 - 3).
  const S32 xName = X0 + 1 + 18;
  EXPECT_FALSE(ink(X0 - 3, xName - 1, 373 - 10, 373 + 18)) << "nothing of the name over the picture";
  EXPECT_TRUE(ink(xName, X0 + 150, 373 + 9, 373 + 18)) << "NORTHERN S- above";
  EXPECT_TRUE(ink(xName, X0 + 150, 373 - 10, 373 - 3)) << "TAR below";
  EXPECT_FALSE(ink(xName, X0 + 150, 326 - 10, 326 - 3)) << "SHORT: nothing below its line";
  // Nine targets: the body grows to the bottom, the marks appear.
  targets(9);
  T_NAV_EDIT_vResetState();
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  G_BMP_vSet(&m_bitmap, 0x1234);
  renderList();
  EXPECT_EQ(at(X0, 0), slotColour(32));
  EXPECT_EQ(at(X0 + 11, 25), slotColour(236));
  EXPECT_TRUE(showsIcon(CV_Tarsel_Footer_Down, X0 + 11 + (618 - 56) / 2, 25 - 21, 237)) << "first: down only";
  for (int i = 0; i < 8; ++i) down();
  renderList();
  EXPECT_TRUE(showsIcon(CV_Tarsel_Footer_Up, X0 + 11 + (618 - 56) / 2, 25 - 21, 237)) << "last: up only";
}

// The speed column shows the report's knots in the user's speed units,
// the number above the units' name (the column is too narrow for both on
// one line).
TEST_F(AisList, SpeedsAreInTheUsersUnitsWithTheirName) {
  const AIS_TEST_TARGET one[] = {Target(211000001, 55)};  // 6.5 knots
  const struct {
    UNIT_TYPE eUnits;
    const char* zNumber;
    const char* zUnits;
  } cases[] = {{U_KNOTS, "6.5", "kts"}, {U_MPH, "7.5", "mph"}, {U_KPH, "12.0", "kph"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zUnits);
    H_DATABASE_bUpdateEverythingU32(DBID_SUSP, c.eUnits, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_STREQ(H_DATABASE_pcUnitsString(c.eUnits, 0), c.zUnits);
    AIS_TEST_vSetTargets(one, 1);
    AIS_TEST_vSetDetails(0, nullptr, true, true);
    T_NAV_EDIT_vResetState();
    ASSERT_TRUE(T_NAV_vAisTargetListSetup());
    G_BMP_vSet(&m_bitmap, 0x1234);
    renderList();
    const S32 x = lst().s32Left + 485, y = 480 - 107;
    // The same texts drawn by hand over the row's fill must match the row
    // between the column's separators.
    std::vector<U32> copy(m_chart.buffer);
    BITMAP want{};
    G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &want, copy.data());
    const POINT fill{x - 9, y - 16};  // inside the highlight's frame
    G_BOX_vDrawFilled(&want, slotColour(237), &fill, 72, 41);
    for (const auto& [z, dy] : {std::pair{c.zNumber, 9}, std::pair{c.zUnits, -10}}) {
      POINT pen{x, y + dy};
      G_STRING_vPut(&want, slotColour(35), &pen, myriad_pro_size14_font_def_ptr,
                    reinterpret_cast<const U8*>(z));
      EXPECT_LE(pen.x, x + 62) << z << " inside the column";
    }
    int nDiffer = 0;
    for (S32 j = y - 16; j < y + 25; ++j) {
      for (S32 i = x - 9; i < x + 63; ++i) {
        nDiffer += at(i, j) != reinterpret_cast<const COLOR*>(
                                   copy.data())[(G_SCREEN_HEIGHT - 1 - j) * G_SCREEN_WIDTH + i];
      }
    }
    EXPECT_EQ(nDiffer, 0);
  }
}

TEST_F(AisList, TheListStaysOnScreenBesideAnyColumn) {
  struct Case {
    S32 s32View;
    bool bColumn;
    S32 X0;
  };
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 10.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  S32 s32Chart = 0;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32Chart, nullptr, nullptr);
  const Case cases[] = {{s32Chart, false, 80}, {s32Chart, true, 160}, {22, true, 160}};
  targets(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X0);
    H_DATABASE_bUpdateEverythingS32(DBID_CVEW, c.s32View, P_HIGHEST, D_SIGNED32, nullptr, DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(c.bColumn ? DATA_BOXES_ON : DATA_BOXES_OFF);
    ASSERT_TRUE(T_NAV_vAisTargetListSetup());
    renderList();
    EXPECT_EQ(lst().s32Left, c.X0);
    EXPECT_EQ(at(c.X0 + 639, 24), slotColour(32)) << "the right edge on screen";
  }
  EXPECT_EQ(T_INFO_u32XOrigin(), 300u) << "the big-digit view's column";
}

TEST_F(AisList, TheHighlightFollowsItsTargetThroughRemovals) {
  struct Case {
    const char* zWhat;
    U32 nTargets;
    U32 nDowns;    // highlighted index
    U32 nRemoved;  // the target that times out
    S32 nSelAfter, nStartAfter;
    U32 u32MMSIAfter;
  };
  const Case cases[] = {
      {"before the highlight", 4, 2, 1, 1, 0, 300},
      {"before it, scrolled: the offset kept", 12, 9, 0, 8, 1, 1000},
      {"the highlighted middle one: the next followed", 4, 1, 1, 1, 0, 300},
      {"the highlighted last one: the new last", 4, 3, 3, 2, 0, 300},
      {"the highlighted first one: nothing followed", 4, 0, 0, 0, 0, 0},
      {"after the highlight", 4, 1, 3, 1, 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    targets(c.nTargets);
    ASSERT_TRUE(T_NAV_vAisTargetListSetup());
    for (U32 i = 0; i < c.nDowns; ++i) down();
    age(c.nRemoved, c.nTargets);
    EXPECT_EQ(AIS_TEST_u32TimeOutScan(), 1u);
    renderList();
    EXPECT_EQ(lst().nSelIndex, c.nSelAfter);
    EXPECT_EQ(lst().nStartIndex, c.nStartAfter);
    EXPECT_EQ(lst().nMMSI, c.u32MMSIAfter);
    T_NAV_EDIT_vResetState();
  }
  // A notice with the list closed changes nothing.
  targets(3, 0);
  const T_NAV_EDIT_AIS_LIST_VIEW before = lst();
  EXPECT_EQ(AIS_TEST_u32TimeOutScan(), 1u);
  EXPECT_EQ(lst().nMMSI, before.nMMSI);
  // Every target gone: the list stays open with no rows; up and down bad.
  targets(2);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  targets(0);
  renderList();
  drain();
  down();
  EXPECT_EQ(Clicks(), kBad);
  up();
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_AIS_LIST);
}

TEST_F(AisList, RightPutsTheCursorOnTheTarget) {
  H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, 30.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  const AIS_TEST_TARGET two[] = {Target(211000001, 55), Target(211000002, 53)};
  AIS_TEST_vSetTargets(two, 2);
  AIS_TEST_vSetDetails(0, nullptr, false, true);
  AIS_TEST_vSetDetails(1, "POSITIONED", true, true);
  // Without a valid position: the list closes, the cursor comes on, a bad
  // click and then the list's good one.
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  drain();
  EXPECT_TRUE(right());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), (CLICKS{1, 1}));
  BOOLEAN bActive = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(DBID_ICAC, &bActive, nullptr, nullptr) && bActive);
  // With one: the cursor's entries, two good clicks.
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  down();
  drain();
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), kGood);
  S32 s32Lat = 0, s32Lon = 0;
  float fLat = 0, fLon = 0, fHeading = 0;
  ASSERT_TRUE(H_DATABASE_bFetchS32(DBID_ICLT, &s32Lat, nullptr, nullptr));
  ASSERT_TRUE(H_DATABASE_bFetchS32(DBID_ICLN, &s32Lon, nullptr, nullptr));
  ASSERT_TRUE(H_DATABASE_bFetchFloat(DBID_ICTD, &fLat, nullptr, nullptr));
  ASSERT_TRUE(H_DATABASE_bFetchFloat(DBID_ICND, &fLon, nullptr, nullptr));
  ASSERT_TRUE(H_DATABASE_bFetchFloat(DBID_ICHD, &fHeading, nullptr, nullptr));
  const POINT pt = Mercator(two[1].dLat, two[1].dLon);
  EXPECT_EQ(s32Lat, pt.y);
  EXPECT_EQ(s32Lon, pt.x);
  EXPECT_NEAR(fLat, two[1].dLat, 1e-5);
  EXPECT_NEAR(fLon, two[1].dLon, 1e-5);
  // The boat's heading; "IHDC" takes the place of "IHDG" when there is one.
  float fExpected = -1.0f;
  H_DATABASE_bFetchFloat(DBID_IHDG, &fExpected, nullptr, nullptr);
  H_DATABASE_bFetchFloat(DBID_IHDC, &fExpected, nullptr, nullptr);
  EXPECT_FLOAT_EQ(fHeading, fExpected);
}

// The navigation task's update times targets out while the view task draws
// the list, the navigation task keys it and the menu task opens it again:
// every thread finishes its rounds, the lock-order check stays silent (it
// aborts the process), ThreadSanitizer sees no race.
TEST_F(AisList, TimeOutsWhileTheListDrawsAndTakesKeys) {
  H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, 30.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  targets(12);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  constexpr int kRounds = 150;
  std::atomic<int> nDone{0};
  std::thread update([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Twelve targets heard again, every third one long ago.
      std::vector<AIS_TEST_TARGET> v;
      for (U32 k = 0; k < 12; ++k)
        v.push_back(Target(100 + 100 * k, 37, k, (k + i) % 3 == 0 ? kNow - 960 : kNow));
      AIS_TEST_vSetTargets(v.data(), 12);
      AIS_TEST_u32TimeOutScan();
    }
    ++nDone;
  });
  std::thread keys([&] {
    const CURSOR_POSITION aWalk[] = {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH,
                                     CURSOR_WEST,  CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH};
    for (int i = 0; i < kRounds; ++i) {
      for (CURSOR_POSITION c : aWalk) {
        MSG_KEY_CHANGE m = Key(KEY_CURSOR, c);
        T_NAV_EDIT_bHandleKeys(&m);
      }
      MSG_KEY_CHANGE m = i % 7 == 0 ? Key(KEY_CURSOR, CURSOR_EAST) : Key(i % 5 == 0 ? KEY_EXIT : 4);
      T_NAV_EDIT_bHandleKeys(&m);
    }
    ++nDone;
  });
  std::thread view([&] {
    for (int i = 0; i < kRounds; ++i) T_NAV_vAisRenderTargetList(&m_bitmap, &m_window);
    ++nDone;
  });
  std::thread menu([&] {
    for (int i = 0; i < kRounds; ++i) {
      L_MUTEX_Guard guard(RES_MENU);
      T_NAV_vAisTargetListSetup();
    }
    ++nDone;
  });
  while (nDone.load() < 4) {
    drain();
    Clicks();
    std::this_thread::yield();
  }
  update.join();
  keys.join();
  view.join();
  menu.join();
  drain();
  // Whole afterwards: the list opens on the first target and follows it.
  targets(3);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  down();
  EXPECT_EQ(lst().nMMSI, 200u);
  age(0, 3);
  EXPECT_EQ(AIS_TEST_u32TimeOutScan(), 1u);
  renderList();
  EXPECT_EQ(lst().nSelIndex, 0);
  EXPECT_EQ(lst().nMMSI, 200u);
}

}  // namespace

}  // namespace test_nav_edit_ais
