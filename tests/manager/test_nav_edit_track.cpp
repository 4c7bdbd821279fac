// The track screens of the edit frame in the test's own thread: the
// current-track and defaults dialogs keyed row by row with their clicks, the
// settings they write in order (a write log of the database), their
// questions answered as the message-box task answers them, their layout;
// the select-track list and the edit-track screen that nothing opens.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_bmp.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_track.h"
#include "edit_frame_fixture.h"
#include "support/db_support.h"
#include "ui/t_messagebox.h"
#include "ui/u_keyboard.h"

namespace test_nav_edit_track {

using namespace mgrtest;

namespace {

// The track entries' change notices are registered to this mailbox, so Writes can read back every
// database write the screens make.
constexpr MBOX kWatcher = M_ADC;  // no ADC task runs here: the write log's mailbox

// Sub-states of the track screens: each row is odd and its value is the even number after it, with
// Save last at 9.
enum : U32 { NAME = 1, NAME_VALUE, VIS, VIS_VALUE, STYLE, STYLE_VALUE, COLOR, COLOR_VALUE, SAVE };

struct ENTRY {
  FOURCHARID id;
  const char* zName;
};
// Ten entries. Each is watched from SetUp, and each is named in the write log.
const ENTRY kEntries[] = {{DBID_SCTV, "SCTV"}, {DBID_SNCP, "SNCP"}, {DBID_SNCC, "SNCC"}, {DBID_SNDV, "SNDV"},
                          {DBID_SNDS, "SNDS"}, {DBID_SNRC, "SNRC"}, {DBID_SNDC, "SNDC"}, {DBID_SNTV, "SNTV"},
                          {DBID_SNS1, "SNS1"}, {DBID_SNC1, "SNC1"}};

// Every write of the track settings since the last look, "ID=value".
std::vector<std::string> Writes() {
  // A notice whose ID is not in the table is logged as "?". Booleans such as SCTV come out through
  // u32Val as 0 or 1.
  std::vector<std::string> v;
  for (const DB_NOTICE& n : DB_SUPPORT_Drain(kWatcher)) {
    std::string s = "?";
    for (const ENTRY& e : kEntries) {
      if (e.id == n.Id) s = e.zName;
    }
    v.push_back(s + "=" + std::to_string(n.Value.u32Val));
  }
  return v;
}

U32 Fetch(FOURCHARID id) {
  // 0xDEAD stays if the fetch fails, so a failed fetch cannot pass for a stored zero. The fetch's
  // return is ignored.
  U32 u = 0xDEAD;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}

// What the callbacks heard.
struct HEARD {
  int nCalls = 0;
  U32 u32Index = 0xFFFF;
  NAV_EDIT_STATE eStateAtCall = NAV_EDIT_NONE;
};
HEARD s_heard;
// The screen's state is taken during the call, so a test can show that the callback runs only
// after the screen has closed.
void Hear(U32 u32Index) {
  ++s_heard.nCalls;
  s_heard.u32Index = u32Index;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}

class TrackScreens : public EditFrame {
 protected:
  // The defaults are seeded before the entries are watched, and drain empties whatever arrived.
  // Each test's write log therefore starts empty.
  void SetUp() override {
    EditFrame::SetUp();
    // The navigation task's defaults.
    H_DATABASE_bUpdateEverythingBoolean(DBID_SCTV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    for (auto [id, v] : {std::pair{DBID_SNCP, 3u},
                         {DBID_SNCC, 9u},
                         {DBID_SNDV, 0xFFFFFFFFu},
                         {DBID_SNDS, 0u},
                         {DBID_SNRC, 0u},
                         {DBID_SNDC, 0u}}) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    for (const ENTRY& e : kEntries)
      H_DATABASE_bRegisterForDataWithConditions(e.id, kWatcher, FALSE, FALSE, TRUE);
    // s_heard is a global shared by every test, so it is reset here.
    s_heard = HEARD{};
    drain();
  }
  void TearDown() override {
    // The watcher's mailbox is emptied so no notice stays queued after the test.
    DB_SUPPORT_Drain(kWatcher);
    EditFrame::TearDown();
  }
  // Empties the write log, the click count and the keyboard and view mailboxes, so a test's checks
  // see only what its own keys cause.
  void drain() {
    Writes();
    Clicks();
    for (MBOX m : {M_KEYB, M_VIEW}) {
      while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
    }
  }
  static bool exitKey() { return key(KEY_EXIT); }
  static T_NAV_EDIT_TRACK_VIEW trk() { return T_NAV_EDIT_sTrackForTest(); }
  void render() { T_NAV_EDIT_vRender(&m_bitmap, &m_window); }
};

// --- the current track's look and the defaults ---------------------------------------

TEST_F(TrackScreens, CurrentTrackHiddenShowsVisibilityAndSaveAndRightShowsTheStyleRow) {
  // With the current track hidden, the dialog opens on the visibility row with no style or colour
  // rows below it.
  H_DATABASE_bUpdateValueBoolean(DBID_SCTV, FALSE, P_NORMAL);
  drain();
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_CURRENT_TRACK_APPEARANCE);
  // The set-up is counted once in the frame's call counts.
  EXPECT_EQ(T_NAV_EDIT_sCalls().u32TrackAppearance, 1u);
  EXPECT_EQ(trk().eState, VIS);
  EXPECT_FALSE(trk().bVisible);
  EXPECT_TRUE(down());  // hidden: down goes straight to Save
  EXPECT_EQ(trk().eState, SAVE);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(up());  // back to visibility without a click
  EXPECT_EQ(trk().eState, VIS);
  EXPECT_EQ(Clicks(), kNoClick);
  EXPECT_TRUE(right());  // show: the stepper's click and the row's
  EXPECT_TRUE(trk().bVisible);
  EXPECT_TRUE(trk().bDirty);
  EXPECT_TRUE(trk().bVisibleDirty);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(right());  // already visible: refused, then the row's click
  EXPECT_EQ(Clicks(), (CLICKS{1, 1}));
  EXPECT_TRUE(down());
  EXPECT_EQ(trk().eState, STYLE);
  EXPECT_TRUE(Writes().empty()) << "nothing written before a save";
}

TEST_F(TrackScreens, RowMovesAndStepsOfBothDialogs) {
  constexpr CURSOR_POSITION U = CURSOR_NORTH, R = CURSOR_EAST, D = CURSOR_SOUTH, L = CURSOR_WEST;
  struct Case {
    const char* zWhat;
    bool bDefaults;
    U32 u32Style;
    std::vector<CURSOR_POSITION> keys;
    U32 eState;
    U32 u32StyleAfter, u32ColourAfter;
    CLICKS clicks;  // of the last key (a semaphore holds one signal)
  };
  // Table of cases. The colour row appears only for a style above 0. In the defaults dialog a
  // hidden track still reaches the style row. Colour steps the opposite way to style. At Save,
  // down and left are bad in the current dialog but good in the defaults.
  const Case cases[] = {
      {"style 3: down twice reaches the colour row", false, 3, {D, D}, COLOR, 3, 9, kGood},
      {"style 0: down from the style row skips colour", false, 0, {D, D}, SAVE, 0, 9, kGood},
      {"defaults style 0: the same", true, 0, {D, D}, SAVE, 0, 0, kGood},
      {"defaults style 1: to the colour row", true, 1, {D, D}, COLOR, 1, 0, kGood},
      {"style right raises, refused at 3", false, 2, {D, R, R}, STYLE, 3, 9, {1, 1}},
      {"style left lowers, refused at 0", false, 1, {D, L, L}, STYLE, 0, 9, {1, 1}},
      {"colour: right lowers", false, 3, {D, D, R}, COLOR, 3, 8, kGood},
      {"colour: left raises", false, 3, {D, D, L}, COLOR, 3, 10, kGood},
      {"Save up: the colour row, no click", false, 3, {D, D, D, U}, COLOR, 3, 9, kNoClick},
      {"Save up, style 0: the style row", false, 0, {D, D, U}, STYLE, 0, 9, kNoClick},
      {"Save up, hidden: the visibility row", false, 3, {L, D, U}, VIS, 3, 9, kNoClick},
      {"current Save: down is bad", false, 0, {D, D, D}, SAVE, 0, 9, kBad},
      {"current Save: left is bad", false, 0, {D, D, L}, SAVE, 0, 9, kBad},
      {"defaults Save: down is good", true, 0, {D, D, D}, SAVE, 0, 0, kGood},
      {"defaults Save: left is good", true, 0, {D, D, L}, SAVE, 0, 0, kGood},
      {"defaults hidden: down still to the style row", true, 0, {L, D}, STYLE, 0, 0, kGood},
      {"visibility up: nothing but the click", false, 3, {U}, VIS, 3, 9, kGood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The style goes into the defaults' entry or the current track's, as the case chooses, before
    // that dialog opens.
    H_DATABASE_bUpdateValueU32(c.bDefaults ? DBID_SNDS : DBID_SNCP, c.u32Style, P_NORMAL);
    drain();
    c.bDefaults ? T_NAV_EDIT_vTrackDefaultsSetup() : T_NAV_EDIT_vCurrentTrackAppearanceSetup();
    for (size_t i = 0; i < c.keys.size(); ++i) {
      // Earlier keys' clicks are dropped here, so only the last key's clicks are compared.
      if (i + 1 == c.keys.size()) Clicks();
      EXPECT_TRUE(pad(c.keys[i]));
    }
    EXPECT_EQ(trk().eState, c.eState);
    EXPECT_EQ(trk().u32Style, c.u32StyleAfter);
    // The current dialog opens with SNCC's 9 and the defaults with SNDC's 0, both seeded in SetUp.
    EXPECT_EQ(trk().u32ActualColor, c.u32ColourAfter);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_NE(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_FALSE(key(4)) << "MENU passes on";
    // Closes the dialog, so each case starts from a fresh set-up.
    T_NAV_EDIT_vResetState();
  }
}

TEST_F(TrackScreens, DefaultsColourRunsToRandomAndBack) {
  H_DATABASE_bUpdateValueU32(DBID_SNDS, 2, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNRC, 15, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNDC, 15, P_NORMAL);
  drain();
  T_NAV_EDIT_vTrackDefaultsSetup();
  // Style 2 is above 0, so two downs from visibility pass the style row and stop on colour.
  down(), down();
  ASSERT_EQ(trk().eState, COLOR);
  Clicks();
  EXPECT_TRUE(left());  // 15 -> Random
  EXPECT_EQ(trk().u32ColorSetting, 16u);
  EXPECT_TRUE(trk().bUseRandomColor);
  // Setting 16 stands for Random. The colour drawn is picked below 15, and 15 is white.
  EXPECT_LT(trk().u32ActualColor, 15u) << "a random pick is never white";
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(left());  // nothing past Random
  EXPECT_EQ(trk().u32ColorSetting, 16u);
  EXPECT_EQ(Clicks(), (CLICKS{1, 1}));
  EXPECT_TRUE(right());  // back to white
  EXPECT_EQ(trk().u32ColorSetting, 15u);
  EXPECT_EQ(trk().u32ActualColor, 15u);
  EXPECT_FALSE(trk().bUseRandomColor);
  // Fifteen rights step the setting from 15 down to 0, one each.
  for (int i = 0; i < 15; ++i) right();
  EXPECT_EQ(trk().u32ColorSetting, 0u);
  Clicks();
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), (CLICKS{1, 1})) << "refused at black";
  // A stored choice of 16 opens as Random.
  H_DATABASE_bUpdateValueU32(DBID_SNRC, 16, P_NORMAL);
  drain();
  T_NAV_EDIT_vTrackDefaultsSetup();
  EXPECT_TRUE(trk().bUseRandomColor);
  EXPECT_EQ(trk().u32ColorSetting, 16u);
}

TEST_F(TrackScreens, SavesWriteOnlyWhatChangedInOrder) {
  struct Case {
    const char* zWhat;
    bool bDefaults;
    std::vector<CURSOR_POSITION> keys;  // from the visibility row, ending on Save
    std::vector<std::string> writes;
  };
  // The cases share the database, so the order matters. In the second case, visibility is hidden
  // and shown again, yet SCTV=1 is written: once touched it counts as changed. The writes come as
  // style, colour, visibility whatever the key order. The last case keeps style 1 from the case
  // before, so three downs pass style and colour to Save, and only SNDV is written.
  const Case cases[] = {
      {"current: nothing changed", false, {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_SOUTH}, {}},
      {"current: style, colour, visibility in that order",
       false,
       {CURSOR_SOUTH, CURSOR_WEST, CURSOR_SOUTH, CURSOR_WEST, CURSOR_NORTH, CURSOR_NORTH, CURSOR_WEST,
        CURSOR_EAST, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_SOUTH},
       {"SNCP=2", "SNCC=10", "SCTV=1"}},
      {"current: hidden", false, {CURSOR_WEST, CURSOR_SOUTH}, {"SCTV=0"}},
      {"defaults: style and colour",
       true,
       {CURSOR_SOUTH, CURSOR_EAST, CURSOR_SOUTH, CURSOR_WEST, CURSOR_SOUTH},
       {"SNDS=1", "SNRC=1", "SNDC=1"}},
      {"defaults: hidden (style 1 kept)",
       true,
       {CURSOR_WEST, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_SOUTH},
       {"SNDV=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    drain();
    c.bDefaults ? T_NAV_EDIT_vTrackDefaultsSetup() : T_NAV_EDIT_vCurrentTrackAppearanceSetup();
    for (CURSOR_POSITION k : c.keys) pad(k);
    // Every key list must end on Save, so that right saves.
    ASSERT_EQ(trk().eState, SAVE);
    Clicks();
    EXPECT_TRUE(right());
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(Writes(), c.writes);
  }
  // The defaults' colour alone: its two entries and nothing else.
  drain();
  H_DATABASE_bUpdateValueU32(DBID_SNDS, 3, P_NORMAL);
  Writes();
  T_NAV_EDIT_vTrackDefaultsSetup();
  // Style 3 shows the colour row. Left raises SNRC from the 1 saved above to 2, down reaches Save
  // and right saves, so both colour entries are written as 2.
  down(), down(), left(), down(), right();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"SNRC=2", "SNDC=2"}));
}

TEST_F(TrackScreens, ExitAsksOnceSomethingChangedEvenWhenChangedBack) {
  for (bool bYes : {false, true}) {
    SCOPED_TRACE(bYes ? "yes" : "no");
    drain();
    T_NAV_EDIT_vCurrentTrackAppearanceSetup();
    down();
    // Style 3 is the top, so right is refused. Left gives 2 and right gives 3 again, which leaves
    // the style changed and back.
    right(), left();  // style 3 -> 3: refused, then 2; then...
    right();          // ... back to 3
    ASSERT_EQ(trk().u32Style, 3u);
    Clicks();
    // The count of boxes before EXIT, so that answer picks the question this EXIT opens.
    const U32 n = boxes();
    EXPECT_TRUE(exitKey());
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_CURRENT_TRACK_APPEARANCE) << "open beneath the box";
    answer(bYes, n);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_EQ(Clicks(), kGood);
    // Yes writes SNCP=3 although 3 is what was stored: the change, not the value, decides the
    // write.
    EXPECT_EQ(Writes(), bYes ? std::vector<std::string>{"SNCP=3"} : std::vector<std::string>{});
  }
  // Unchanged: EXIT closes at once, no question.
  T_NAV_EDIT_vTrackDefaultsSetup();
  const U32 n = boxes();
  EXPECT_TRUE(exitKey());
  // No box was opened, so n is still the right count for the next question.
  EXPECT_EQ(boxes(), n);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kGood);
  // The defaults' yes answer writes the defaults.
  T_NAV_EDIT_vTrackDefaultsSetup();
  // Left on the visibility row hides the track. EXIT then asks, and yes writes that one entry.
  left();
  exitKey();
  answer(true, n);
  EXPECT_EQ(Writes(), std::vector<std::string>{"SNDV=0"});
}

TEST_F(TrackScreens, StoredValuesPastTheirTablesOpenAsZeroAndStayUnwritten) {
  // Each value lies past what its dialog offers: style 7, colour 40, defaults style 4, colour
  // settings 17 and 16.
  H_DATABASE_bUpdateValueU32(DBID_SNCP, 7, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNCC, 40, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNDS, 4, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNRC, 17, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SNDC, 16, P_NORMAL);
  drain();
  T_NAV_EDIT_vCurrentTrackAppearanceSetup();
  EXPECT_EQ(trk().u32Style, 0u);
  EXPECT_EQ(trk().u32ActualColor, 0u);
  render();
  // Style 0 hides the colour row, so two downs reach Save. Saving writes nothing, because nothing
  // was changed from the zeros shown.
  down(), down(), right();
  T_NAV_EDIT_vTrackDefaultsSetup();
  EXPECT_EQ(trk().u32Style, 0u);
  EXPECT_EQ(trk().u32ColorSetting, 0u);
  EXPECT_EQ(trk().u32ActualColor, 0u);
  EXPECT_FALSE(trk().bUseRandomColor);
  render();
  down(), down(), right();
  EXPECT_TRUE(Writes().empty());
  // The stored out-of-range values stay in place.
  EXPECT_EQ(Fetch(DBID_SNCP), 7u);
  EXPECT_EQ(Fetch(DBID_SNRC), 17u);
}

TEST_F(TrackScreens, DialogLayoutFollowsTheRowsAndTheReadoutColumn) {
  struct Case {
    const char* zWhat;
    bool bColumn;
    BOOLEAN bVisible;
    U32 u32Style;
    S32 x0, yb, h;
  };
  // With no column x0 is 195; a 160 column moves it by 80 to 275. yb + h - 1 is 348 in every case
  // (130 + 219 - 1, 238 + 111 - 1, 184 + 165 - 1). Rows are dropped at the yb end, 54 each: two
  // for hidden and one for style 0.
  const Case cases[] = {
      {"no column, three rows and Save", false, TRUE, 3, 195, 130, 219},
      {"no column, hidden", false, FALSE, 3, 195, 238, 111},
      {"no column, style 0", false, TRUE, 0, 195, 184, 165},
      {"column of 160", true, TRUE, 3, 275, 130, 219},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // A depth of 10 is routed through BDEP into SIS1, so a readout has a value to show.
    H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 10.0f, P_HIGHEST, D_DEPTH, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(c.bColumn ? DATA_BOXES_ON : DATA_BOXES_OFF);
    // The readout column must move the screen's origin by its 160 before the dialog is laid out.
    ASSERT_EQ(T_INFO_u32XOrigin(), c.bColumn ? 160u : 0u);
    H_DATABASE_bUpdateValueBoolean(DBID_SCTV, c.bVisible, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SNCP, c.u32Style, P_NORMAL);
    T_NAV_EDIT_vCurrentTrackAppearanceSetup();
    G_BMP_vSet(&m_bitmap, 0x1234);
    render();
    EXPECT_EQ(trk().s32Left, c.x0);
    // Frame corners, the title bar's fill and the body's fill.
    EXPECT_EQ(at(c.x0, c.yb), slotColour(32));
    // The frame is 410 wide, so its far corner is at x0 + 409.
    EXPECT_EQ(at(c.x0 + 409, c.yb + c.h - 1), slotColour(32));
    // Just left of the frame the paper colour shows, so nothing is drawn outside it.
    EXPECT_EQ(at(c.x0 - 1, c.yb + 5), 0x1234);
    EXPECT_EQ(at(c.x0 + 300, 380), slotColour(239));
    EXPECT_EQ(at(c.x0 + 300, c.yb + 30), slotColour(238));
    // The focused visibility row: three frames of slot 241 from its bottom.
    for (S32 i = 0; i < 3; ++i) EXPECT_EQ(at(c.x0 + 200, 294 + i), slotColour(241)) << i;
    EXPECT_EQ(at(c.x0 + 200, 297), slotColour(238));
  }
}

// --- the select-track list --------------------------------------------------------------

TEST_F(TrackScreens, SelectListScrollsSixRowsAndHandsTheTrackOver) {
  // With no tracks stored the list refuses to open and the state stays closed.
  EXPECT_FALSE(T_NAV_EDIT_bSelectTrackSetup(Hear, nullptr, Current_Track)) << "no track: nothing opens";
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  const char* azNames[] = {"FOX", "ALFA", "ECHO", "BRAVO", "DELTA", "CHARLIE", "GOLF"};
  // FOX to CHARLIE go into slots 0 to 5, and GOLF is held back for the seventh track.
  for (int i = 0; i < 6; ++i) track(azNames[i], {{0, 0}, {100, 100}});
  // The pixel at 615, 110 takes slot 236 only when the list has more rows than fit.
  auto marks = [&] {
    G_BMP_vSet(&m_bitmap, 0x1234);
    render();
    return at(615, 110) == slotColour(236);
  };
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(Hear, nullptr, Current_Track));
  EXPECT_EQ(trk().nSelCount, 6u);
  // Sorted by name, ALFA in slot 1 comes first.
  EXPECT_EQ(trk().au16Sorted[0], 1) << "by name: ALFA first";
  EXPECT_FALSE(marks()) << "six fit";
  track(azNames[6], {{0, 0}, {50, 50}});
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(Hear, nullptr, Current_Track));
  EXPECT_TRUE(marks());
  Clicks();
  // Up at the first row is refused with a bad click.
  EXPECT_TRUE(up());
  EXPECT_EQ(Clicks(), kBad);
  for (int i = 0; i < 6; ++i) down(i == 0 ? 1 : 2);  // held after the first
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(trk().nSelPosition, 6);
  // Seven rows in a window of six: with position 6 the top is 6 - 5 = 1.
  EXPECT_EQ(trk().nSelTop, 1);
  EXPECT_TRUE(marks());
  EXPECT_TRUE(down());
  EXPECT_EQ(Clicks(), kBad) << "the last";
  // Left has no meaning in this list, so it gets a bad click.
  EXPECT_TRUE(left());
  EXPECT_EQ(Clicks(), kBad);
  // GOLF is slot 6; RIGHT closes, then the callback hears it.
  EXPECT_TRUE(right());
  EXPECT_EQ(s_heard.nCalls, 1);
  EXPECT_EQ(s_heard.u32Index, 6u);
  // The screen is already closed when the callback runs.
  EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kNoClick) << "the callback clicks";
  // With a question: the answer selects.
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(Hear, Save_Changes, Current_Track));
  // One down from ALFA reaches BRAVO, whose slot is 3.
  down();
  const U32 n = boxes();
  Clicks();
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), kGood);
  // The list stays open beneath the question until it is answered.
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_TRACK);
  answer(true, n);
  EXPECT_EQ(s_heard.nCalls, 2);
  EXPECT_EQ(s_heard.u32Index, 3u) << "BRAVO";
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  // Without a callback: a good click; EXIT closes with one.
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(nullptr, nullptr, Current_Track));
  Clicks();
  right();
  EXPECT_EQ(Clicks(), kGood);
  ASSERT_TRUE(T_NAV_EDIT_bSelectTrackSetup(nullptr, nullptr, Current_Track));
  Clicks();
  EXPECT_TRUE(exitKey());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Clicks(), kGood);
}

// --- the edit-track screen --------------------------------------------------------------

TEST_F(TrackScreens, EditTrackRowsAndValues) {
  const U16 u16Id = track("NORTH", {{0, 0}, {100, 100}});
  // The low six bits of the id returned are taken as the track's slot.
  const U32 u32Slot = u16Id & 0x3F;
  T_NAV_bSetTrackStyle(u32Slot, 2);
  T_NAV_bSetTrackColor(u32Slot, 5);
  drain();
  T_NAV_EDIT_vEditTrackSetup(u32Slot, Hear, Hear, Current_Track);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_TRACK);
  EXPECT_EQ(trk().eState, NAME);
  EXPECT_EQ(trk().u32Style, 2u);
  // The screen opens with the store's style 2 and colour 5.
  EXPECT_EQ(trk().u32ActualColor, 5u);
  struct Step {
    CURSOR_POSITION k;
    U32 eState;
    CLICKS clicks;
  };
  // Inside a value, right moves on to the next row. Style goes up with down, and colour goes down
  // with up. A hidden track keeps its style and colour rows here. At Save a second down still
  // clicks good.
  const Step steps[] = {
      {CURSOR_SOUTH, VIS, kGood},          {CURSOR_EAST, VIS_VALUE, kGood},
      {CURSOR_NORTH, VIS_VALUE, kGood},   // hidden
      {CURSOR_NORTH, VIS_VALUE, {1, 1}},  // already hidden
      {CURSOR_EAST, STYLE, kGood},         {CURSOR_EAST, STYLE_VALUE, kGood},
      {CURSOR_SOUTH, STYLE_VALUE, kGood},   // style 3
      {CURSOR_SOUTH, STYLE_VALUE, {1, 1}},  // refused
      {CURSOR_EAST, COLOR, kGood},         {CURSOR_EAST, COLOR_VALUE, kGood},
      {CURSOR_NORTH, COLOR_VALUE, kGood},  // colour 4
      {CURSOR_WEST, COLOR, kGood},         {CURSOR_SOUTH, SAVE, kGood},
      {CURSOR_SOUTH, SAVE, kGood},         {CURSOR_NORTH, COLOR, kGood},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "to " << s.eState);
    EXPECT_TRUE(pad(s.k));
    EXPECT_EQ(trk().eState, s.eState);
    EXPECT_EQ(Clicks(), s.clicks);
  }
  // EXIT in a value returns to its row.
  right();
  EXPECT_TRUE(exitKey());
  EXPECT_EQ(trk().eState, COLOR);
  render();
  down();
  Clicks();
  EXPECT_TRUE(right());  // save: the store's entries, closed, the callback
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(s_heard.nCalls, 1);
  EXPECT_EQ(s_heard.u32Index, u32Slot);
  EXPECT_EQ(Clicks(), kGood);
  // Hidden, style 3 and colour 4 are stored; the name was not entered, so it stays as it was.
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(u32Slot));
  EXPECT_EQ(T_NAV_nGetTrackStyle(u32Slot), 3u);
  EXPECT_EQ(T_NAV_nGetTrackColor(u32Slot), 4u);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(u32Slot)->sName, "NORTH");
  // Style 0 has no colour row: down from style goes to Save.
  T_NAV_bSetTrackStyle(u32Slot, 0);
  T_NAV_EDIT_vEditTrackSetup(u32Slot, nullptr, nullptr, Current_Track);
  // Style 0 gives the rows name, visibility, style and Save, so three downs reach Save.
  down(), down(), down();
  EXPECT_EQ(trk().eState, SAVE);
  // Unchanged EXIT cancels at once; changed asks, and no keeps the store.
  exitKey();
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  T_NAV_EDIT_vEditTrackSetup(u32Slot, Hear, Hear, Current_Track);
  // Down inside the visibility value changes it, so the EXIT after the return to the row asks.
  down(), right(), down();
  const U32 n = boxes();
  exitKey();  // to the row
  exitKey();  // the question
  answer(false, n);
  EXPECT_EQ(s_heard.nCalls, 2) << "the cancel callback";
  // No leaves the store's hidden track as it was.
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(u32Slot) == FALSE);
}

TEST_F(TrackScreens, EditTrackNameNarrowAndWide) {
  struct Case {
    const char* zWhat;
    U32 u32Language;
    U16 u16FirstAfterUp;    // 'A' stepped up once
    U16 u16FirstAfterDown;  // and then down
  };
  const Case cases[] = {
      {"English, 8-bit alphabet", LANGUAGE_ENGLISH, 'B', 'A'},
      {"German, 8-bit alphabet", LANGUAGE_GERMAN, 'B', 'A'},
      {"Japanese: A is no katakana, the first one; before it the last", LANGUAGE_JAPANESE, 0x30A2, '+'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    setLanguage(LANGUAGE_ENGLISH);
    // The track is made while English is set, so its stored name starts 8-bit whatever language
    // the case then picks.
    T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
    const U32 u32Slot = track("AB", {{0, 0}, {100, 100}}) & 0x3F;
    setLanguage(c.u32Language);
    T_NAV_EDIT_vEditTrackSetup(u32Slot, nullptr, nullptr, Current_Track);
    EXPECT_EQ(trk().au16Name[0], 'A');
    EXPECT_EQ(trk().au16Name[1], 'B');
    right();  // into the name
    ASSERT_EQ(trk().eState, NAME_VALUE);
    Clicks();
    EXPECT_TRUE(up());
    EXPECT_EQ(trk().au16Name[0], c.u16FirstAfterUp);
    EXPECT_TRUE(down(2));  // held: no click
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(trk().au16Name[0], c.u16FirstAfterDown);
    // nPosition steps by two for each character, so two rights from 0 reach 4, the third
    // character. The blank put there is what the name's end turns into.
    right(), right();  // onto the end: a blank is put there
    EXPECT_EQ(trk().nPosition, 4);
    EXPECT_EQ(trk().au16Name[2], ' ');
    EXPECT_EQ(trk().au16Name[3], 0);
    render();
    // Leaving the end blank removes it again and steps back two.
    left();  // the trailing blank goes
    EXPECT_EQ(trk().au16Name[2], 0);
    EXPECT_EQ(trk().nPosition, 2);
    // Left from position 0 leaves the name for its row.
    left(), left();
    EXPECT_EQ(trk().eState, NAME);
    right();
    for (int i = 0; i < 8; ++i) right();
    // The ninth character sits at 8 times 2 = 16.
    EXPECT_EQ(trk().nPosition, 16) << "the ninth character";
    EXPECT_EQ(trk().au16Name[8], ' ');
    // Right past the ninth character moves to the visibility row and resets the position to 0.
    right();
    EXPECT_EQ(trk().eState, VIS) << "past the ninth: the visibility row";
    EXPECT_EQ(trk().nPosition, 0);
    // Saved in the language's form: nine characters, blanks kept.
    down(), down(), down();
    ASSERT_EQ(trk().eState, SAVE);
    right();
    char acName[24] = {};
    U16 u16Count = 0;
    U32 u32Time = 0;
    T_NAV_vCopyTrackInfo(u32Slot, acName, 20, &u16Count, &u32Time);
    // From Japanese on, the name is stored as 16-bit characters, high byte first: nine characters,
    // then a zero byte.
    if (c.u32Language >= LANGUAGE_JAPANESE) {
      const U8 expected[] = {0, '+', 0, 'B', 0, ' ', 0, ' ', 0, ' ', 0, ' ', 0, ' ', 0, ' ', 0, ' ', 0};
      EXPECT_EQ(std::memcmp(T_NAV_pGetTrackHeader(u32Slot)->sName, expected, sizeof expected), 0);
    } else {
      EXPECT_STREQ(acName, "AB       ");
      // The first stored byte is the letter left by the up and down steps.
      EXPECT_EQ(acName[0], static_cast<char>(c.u16FirstAfterDown));
    }
    // The track was made with two points.
    EXPECT_EQ(u16Count, 2);
  }
  // A longer 8-bit name (one received over the PC link) opens cut to the
  // nine characters the screen edits.
  setLanguage(LANGUAGE_ENGLISH);
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  const U32 u32Slot = track("ABCDEFGHIJKL", {{0, 0}, {100, 100}}) & 0x3F;
  T_NAV_EDIT_vEditTrackSetup(u32Slot, nullptr, nullptr, Current_Track);
  EXPECT_EQ(trk().au16Name[8], 'I');
  EXPECT_EQ(trk().au16Name[9], 0);
}

}  // namespace

}  // namespace test_nav_edit_track
