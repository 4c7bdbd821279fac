// The waypoint edit screen in the test's own thread: opened through its
// set-up in the menu task's place and keyed as the navigation task keys it
// (T_NAV_EDIT_bHandleKeys with made key messages), the clicks read from
// their semaphores, the answers of its box run as the message-box task
// runs them.
#include <cmath>
#include <string>
#include <vector>

#include "graphics/g_bmp.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "edit_frame_fixture.h"
#include "ui/t_messagebox.h"

namespace test_nav_edit_waypoint {

using namespace mgrtest;

namespace {

// Row states are odd and the value being edited under each row is the next even number (NAME 1 →
// NAME_VALUE 2 … ICON_VALUE 8, SAVE 9); ExitAndBothAnswers uses this parity to leave an open value
// with X before pressing EXIT.
enum : U32 { NAME = 1, NAME_VALUE, LAT, LAT_VALUE, LON, LON_VALUE, ICON, ICON_VALUE, SAVE };

// What the save and cancel callbacks saw; u32Slot starts at 0xFFFF so a callback that never ran is
// distinguishable from slot 0, and eStateAtCall lets tests prove the editor was already closed
// when the callback fired.
struct HEARD {
  int nSaves = 0, nCancels = 0;
  U32 u32Slot = 0xFFFF;
  NAV_EDIT_STATE eStateAtCall = NAV_EDIT_WAYPOINT;
};
// A file-level global because the editor takes plain function pointers; SetUp and the looping
// tests reset it to a fresh HEARD before each case.
HEARD s_heard;
// Counts the save and records the slot and the editor state at the moment of the call.
void HearSave(U32 u32Slot) {
  ++s_heard.nSaves;
  s_heard.u32Slot = u32Slot;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}
// Same as HearSave but for the cancel path, so a test can tell which of the two fired and how
// often.
void HearCancel(U32 u32Slot) {
  ++s_heard.nCancels;
  s_heard.u32Slot = u32Slot;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}

// A text in the current string form from characters.
std::string Text(const std::vector<U16>& v) {
  // In a wide language each character becomes two bytes with the high byte first, otherwise only
  // its low byte is kept; for example 'N' (0x004E) gives "\0N" wide and "N" narrow.
  std::string s;
  for (U16 c : v) {
    if (U_WSTRING_bIsUnicodeLanguage()) s += static_cast<char>(c >> 8);
    s += static_cast<char>(c);
  }
  return s;
}
// Reads back at most T_NAV_EDIT_POSITION_BYTES bytes, stepping two at a time in a wide language,
// and stops at the first zero character, so it is the inverse of Text for comparing sLat and sLon.
std::vector<U16> Chars(const char* z) {
  std::vector<U16> v;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  for (U32 i = 0; i < T_NAV_EDIT_POSITION_BYTES; i += bWide ? 2 : 1) {
    const U16 c = bWide ? static_cast<U16>(static_cast<U8>(z[i]) << 8 | static_cast<U8>(z[i + 1]))
                        : static_cast<U8>(z[i]);
    if (c == 0) break;
    v.push_back(c);
  }
  return v;
}
std::vector<U16> Narrow(const std::string& s) {
  // Casting through U8 keeps bytes above 0x7F, such as the degree sign 0xBA, as 0x00BA instead of
  // sign-extending them.
  std::vector<U16> v;
  for (char c : s) v.push_back(static_cast<U8>(c));
  return v;
}

// Each test gets a waypoint named ALFA in m_slot and an editor that TearDown closes again, so
// cases within a loop can call open repeatedly.
class WaypointEdit : public EditFrame {
 protected:
  U16 m_slot = 0;

  void SetUp() override {
    EditFrame::SetUp();
    // The callbacks' record is cleared here as well as in the tests so counts never carry over
    // from a previous test.
    s_heard = HEARD{};
    m_slot = waypoint("ALFA");  // 44°30.000' N 87°30.000' W
    // Drains the clicks made during set-up so the first comparison in a test counts only its own
    // keys.
    Clicks();
  }
  void TearDown() override {
    // Both the editor and any message box are reset, otherwise a box left open by
    // ExitAndBothAnswers would be seen by the next test.
    T_NAV_EDIT_vResetState();
    T_MESSAGEBOX_vResetConfState();
    EditFrame::TearDown();
  }
  void open(U16 u16Slot) {
    // Edit_Waypoint is passed as the header; the save and cancel callbacks receive the slot number
    // when the editor closes.
    T_NAV_EDIT_vEditWaypointSetup(u16Slot, HearSave, HearCancel, Edit_Waypoint);
    // A failed ASSERT here returns only from open, so the calling test goes on and reports its own
    // failures after it.
    ASSERT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_WAYPOINT);
    // Notes and clicks produced by opening are discarded so later checks of notes() and Clicks()
    // see only the keys that follow.
    notes();
    Clicks();
  }
  void open() { open(m_slot); }
  static bool exit() { return key(KEY_EXIT); }
  static T_NAV_EDIT_WAYPOINT_VIEW view() { return T_NAV_EDIT_sWaypointForTest(); }
  // Collects the working name up to its first zero, printing any character at or above 0x80 as
  // '?'; wide characters are therefore checked through au16Name instead.
  static std::string name() {
    const T_NAV_EDIT_WAYPOINT_VIEW v = view();
    std::string s;
    for (U16 c : v.au16Name) {
      if (c == 0) break;
      s += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return s;
  }
  // Replaces the latitude or longitude text directly, bypassing the keys, in whatever byte form
  // the current language uses.
  static void setText(bool bLat, const std::vector<U16>& v) {
    const std::string s = Text(v);
    T_NAV_EDIT_vSetWaypointTextForTest(bLat ? TRUE : FALSE, s.data(), static_cast<U32>(s.size()));
  }
};

// --- rows --------------------------------------------------------------------------------------------

TEST_F(WaypointEdit, RowsOfAnOrdinaryAndAManOverboardWaypoint) {
  // A man-overboard waypoint whose rows skip latitude, longitude and icon, so DOWN from Name lands
  // directly on Save.
  WAYPOINT mob{};
  mob.u8Status = T_NAV_SLOT_MOB;
  mob.u8Icon = 30;
  mob.pt = Mercator(kLat, kLon);
  std::memcpy(mob.sName, "MOB", 3);
  const U16 u16Mob = T_NAV_nAddWaypoint(&mob, TRUE);
  struct Case {
    const char* zWhat;
    bool bMob;
    const char* zKeys;
    U32 eState;
  };
  // Keys are D, U, L, R for the cursor directions; every case expects position 0 and no bad click,
  // so a move at either end of the rows is silent.
  const Case cases[] = {
      {"down from Name", false, "D", LAT},
      {"down from Name (MOB)", true, "D", SAVE},
      {"up from Save", false, "DDDDU", ICON},
      {"up from Save (MOB)", true, "DU", NAME},
      {"left from Save", false, "DDDDL", ICON},
      {"left from Save (MOB)", true, "DL", NAME},
      {"down from Save stays", false, "DDDDD", SAVE},
      {"up from Name stays", false, "U", NAME},
      {"left on a row goes up", false, "DDL", LAT},
      {"right enters the icon", false, "DDDR", ICON_VALUE},
      {"right past the icon value", false, "DDDRR", SAVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Reopening per case starts each key sequence from the Name row of a fresh editor.
    open(c.bMob ? u16Mob : m_slot);
    press(c.zKeys);
    EXPECT_EQ(view().eState, c.eState);
    EXPECT_EQ(view().nPosition, 0);
    const CLICKS k = Clicks();
    EXPECT_EQ(k.nBad, 0);
  }
  // A diagonal is consumed and does nothing; MENU passes on.
  open();
  EXPECT_TRUE(key(KEY_CURSOR, CURSOR_NORTH_EAST));
  EXPECT_EQ(view().eState, NAME);
  EXPECT_EQ(Clicks(), kNoClick);
  EXPECT_FALSE(key(4));
}

// --- position digits ---------------------------------------------------------------------------------

TEST_F(WaypointEdit, EveryDigitRule) {
  // nRights counts RIGHT presses after entering the value, each moving to the next digit; the
  // cases pin the wrap ranges: latitude tens 0–7, units 0–9, minute tens 0–5, longitude hundreds
  // 0–1, and a second-tens digit after the minute mark also runs 0–5.
  struct Case {
    const char* zWhat;
    bool bLat;
    const char* zText;  // narrow; º is \xBA
    int nRights;        // after entering the value
    bool bUp;
    const char* zAfter;
  };
  const Case cases[] = {
      {"N to S", true,
       "N 44\xBA"
       "30.000'",
       0, true,
       "S 44\xBA"
       "30.000'"},
      {"S to N down", true,
       "S 44\xBA"
       "30.000'",
       0, false,
       "N 44\xBA"
       "30.000'"},
      {"E to W", false,
       "E 087\xBA"
       "30.000'",
       0, false,
       "W 087\xBA"
       "30.000'"},
      {"lat tens up", true,
       "N 44\xBA"
       "30.000'",
       1, true,
       "N 54\xBA"
       "30.000'"},
      {"lat tens 7 wraps", true,
       "N 74\xBA"
       "30.000'",
       1, true,
       "N 04\xBA"
       "30.000'"},
      {"lat tens 0 down", true,
       "N 04\xBA"
       "30.000'",
       1, false,
       "N 74\xBA"
       "30.000'"},
      {"lat units 9 wraps", true,
       "N 49\xBA"
       "30.000'",
       2, true,
       "N 40\xBA"
       "30.000'"},
      {"lat units 0 down", true,
       "N 40\xBA"
       "30.000'",
       2, false,
       "N 49\xBA"
       "30.000'"},
      {"after degree 5 wraps", true,
       "N 44\xBA"
       "50.000'",
       3, true,
       "N 44\xBA"
       "00.000'"},
      {"after degree 0 down", true,
       "N 44\xBA"
       "00.000'",
       3, false,
       "N 44\xBA"
       "50.000'"},
      {"minute units", true,
       "N 44\xBA"
       "39.000'",
       4, true,
       "N 44\xBA"
       "30.000'"},
      {"after the point 9 wraps", true,
       "N 44\xBA"
       "30.900'",
       5, true,
       "N 44\xBA"
       "30.000'"},
      {"lon hundreds 1 wraps", false,
       "W 187\xBA"
       "30.000'",
       1, true,
       "W 087\xBA"
       "30.000'"},
      {"lon hundreds 0 down", false,
       "W 087\xBA"
       "30.000'",
       1, false,
       "W 187\xBA"
       "30.000'"},
      {"lon hundreds 0 up", false,
       "W 087\xBA"
       "30.000'",
       1, true,
       "W 187\xBA"
       "30.000'"},
      {"lon tens", false,
       "W 097\xBA"
       "30.000'",
       2, true,
       "W 007\xBA"
       "30.000'"},
      {"seconds tens after the minute mark", true,
       "N 44\xBA"
       "30'55\"",
       5, true,
       "N 44\xBA"
       "30'05\""},
      {"seconds tens 0 down", true,
       "N 44\xBA"
       "30'05\"",
       5, false,
       "N 44\xBA"
       "30'55\""},
  };
  // "DR" enters the latitude value and "DDR" the longitude value, both at the hemisphere letter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    open();
    press(c.bLat ? "DR" : "DDR");
    setText(c.bLat, Narrow(c.zText));
    for (int i = 0; i < c.nRights; ++i) right();
    Clicks();
    // A step is expected to click good, mark only the edited side dirty and set the overall dirty
    // flag; for example "N 74º" with one RIGHT and UP becomes "N 04º".
    EXPECT_TRUE(c.bUp ? up() : down());
    EXPECT_EQ(Clicks(), kGood);
    const T_NAV_EDIT_WAYPOINT_VIEW v = view();
    EXPECT_EQ(Chars(c.bLat ? v.sLat : v.sLon), Narrow(c.zAfter));
    EXPECT_TRUE(c.bLat ? v.bLatDirty : v.bLonDirty);
    EXPECT_TRUE(v.bDirty);
    EXPECT_FALSE(c.bLat ? v.bLonDirty : v.bLatDirty);
  }
}

TEST_F(WaypointEdit, DigitRulesInAWideLanguageWithFullWidthDigits) {
  setLanguage(LANGUAGE_ENGLISH_UNICODE);
  // Full-width digits are kF0 + n; a stepped full-width digit stays full-width unless it wraps,
  // when it becomes the basic digit.
  constexpr U16 kDeg = 0xBA, kF0 = 0xFF10, kWideBlank = 0x3000;
  struct Case {
    const char* zWhat;
    std::vector<U16> text;
    int nRights;
    bool bUp;
    std::vector<U16> after;
  };
  const Case cases[] = {
      {"full-width tens steps in place",
       {'N', ' ', kF0 + 3, '4', kDeg, '3', '0'},
       1,
       true,
       {'N', ' ', kF0 + 4, '4', kDeg, '3', '0'}},
      {"full-width tens 7 wraps to a basic 0",
       {'N', ' ', kF0 + 7, '4', kDeg, '3', '0'},
       1,
       true,
       {'N', ' ', '0', '4', kDeg, '3', '0'}},
      {"full-width 0 down wraps to a basic 7",
       {'N', kWideBlank, kF0, '4', kDeg, '3', '0'},
       1,
       false,
       {'N', kWideBlank, '7', '4', kDeg, '3', '0'}},
      {"after the degree sign, full width",
       {'N', ' ', '4', '4', kDeg, kF0 + 5, '0'},
       3,
       true,
       {'N', ' ', '4', '4', kDeg, '0', '0'}},
      {"full-width N letter",
       {0xFF2E, ' ', '4', '4', kDeg, '3', '0'},
       0,
       true,
       {'S', ' ', '4', '4', kDeg, '3', '0'}},
      {"digits found past full-width digits",
       {'N', ' ', kF0 + 4, kF0 + 4, kDeg, kF0 + 9, '0'},
       3,
       true,
       {'N', ' ', kF0 + 4, kF0 + 4, kDeg, '0', '0'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    open();
    press("DR");
    setText(true, c.text);
    for (int i = 0; i < c.nRights; ++i) right();
    // Positions are in bytes and each wide character takes two: one RIGHT reaches character 2 (the
    // tens, past the blank) at byte 4, and three reach character 5 (past the degree sign at 4) at
    // byte 10.
    EXPECT_EQ(view().nPosition, 2 * (c.nRights == 0 ? 0 : c.nRights == 3 ? 5 : c.nRights + 1));
    EXPECT_TRUE(c.bUp ? up() : down());
    EXPECT_EQ(Chars(view().sLat), c.after);
  }
}

TEST_F(WaypointEdit, RightAndLeftWalkTheDigitsAndRightPastTheEndLandsOnTheNextRow) {
  open();
  press("DR");
  std::vector<S32> walk;
  for (int i = 0; i < 8 && view().eState == LAT_VALUE; ++i) {
    walk.push_back(view().nPosition);
    right();
  }
  // The cursor skips the blank, the degree sign and the point of "N 44º30.000'", so the digits sit
  // at bytes 2, 3, 5, 6, 8, 9, 10.
  EXPECT_EQ(walk, (std::vector<S32>{0, 2, 3, 5, 6, 8, 9, 10}));
  EXPECT_EQ(view().eState, LON) << "the longitude row, not its value";
  // UP returns to the latitude row and RIGHT reenters at the letter; three more RIGHTs reach byte
  // 5 (0 → 2 → 3 → 5).
  press("UR");
  press("RRR");
  EXPECT_EQ(view().nPosition, 5);
  std::vector<S32> back;
  for (int i = 0; i < 5 && view().eState == LAT_VALUE; ++i) {
    left();
    back.push_back(view().nPosition);
  }
  // LEFT walks back 5 → 3 → 2 → 0, and one more LEFT at the letter leaves the value while the
  // position stays 0.
  EXPECT_EQ(back, (std::vector<S32>{3, 2, 0, 0}));
  EXPECT_EQ(view().eState, LAT);
  const CLICKS k = Clicks();
  EXPECT_EQ(k.nBad, 0);
}

TEST_F(WaypointEdit, A19xLongitudeCannotBeLeftAnyWay) {
  struct Case {
    const char* zWhat;
    const char* zGetThere;  // from the longitude value's hemisphere letter
    char cKey;
  };
  const Case cases[] = {
      {"EXIT", "", 'X'},
      {"left at the letter", "", 'L'},
      {"right past the end", "RRRRRRRR", 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    open();
    // DOWN twice reaches the longitude row, RIGHT enters at the letter, RIGHT then UP turns the
    // hundreds 0 → 1, and RIGHT then UP turns the tens 8 → 9, giving 197.
    press("DDRRURU");  // hundreds 0 -> 1, tens 8 -> 9
    ASSERT_EQ(Chars(view().sLon), Narrow("W 197\xBA"
                                         "30.000'"));
    press("LL");  // back to the letter
    ASSERT_EQ(view().nPosition, 0);
    press(c.zGetThere);
    const S32 nAt = view().nPosition;
    notes();
    Clicks();
    const char ac[2] = {c.cKey, 0};
    press(ac);
    // Every way out is refused with a bad click and a single note, keeping the state and the
    // cursor position.
    EXPECT_EQ(Clicks(), kBad);
    EXPECT_EQ(notes(), std::vector<std::string>{"Invalid Longitude"});
    EXPECT_EQ(view().eState, LON_VALUE);
    EXPECT_EQ(view().nPosition, nAt) << "the cursor where it was";
  }
  // 107 leaves.
  open();
  // One more UP turns the tens 9 → 0, giving 107, which EXIT leaves without a note.
  press("DDRRURUU");
  EXPECT_EQ(Chars(view().sLon), Narrow("W 107\xBA"
                                       "30.000'"));
  press("X");
  EXPECT_EQ(view().eState, LON);
  EXPECT_EQ(Clicks().nBad, 0);
  EXPECT_TRUE(notes().empty());
}

// --- icons --------------------------------------------------------------------------------------------

TEST_F(WaypointEdit, IconSteps) {
  struct Case {
    U8 u8From;
    bool bUp;
    U8 u8To;
  };
  // DOWN moves to the next icon and UP to the previous one over 0–70, wrapping at both ends and
  // skipping 30 (29 ↔ 31); a stored icon above 70 goes to 70 on UP and to 0 on DOWN.
  const Case cases[] = {{29, false, 31}, {70, false, 0}, {0, true, 70},  {31, true, 29},
                        {72, true, 70},  {5, false, 6},  {82, false, 0}, {71, true, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.u8From) + (c.bUp ? " up" : " down"));
    wp(m_slot).u8Icon = c.u8From;
    open();
    press("DDDR");
    EXPECT_TRUE(c.bUp ? up() : down());
    EXPECT_EQ(view().Waypoint.u8Icon, c.u8To);
    EXPECT_TRUE(view().bDirty);
    const CLICKS k = Clicks();
    EXPECT_EQ(k.nBad, 0);
  }
}

// --- names ----------------------------------------------------------------------------------------------

TEST_F(WaypointEdit, NameEndsAndTrailingBlanks) {
  struct Case {
    const char* zWhat;
    const char* zStored;
    const char* zKeys;  // from the Name row
    const char* zName;  // working name after
    U32 eState;
  };
  // A blank stepped up becomes '-' and 'A' stepped down wraps to '+'; names hold five characters,
  // and RIGHT past the fifth leaves for the latitude row.
  const Case cases[] = {
      {"up steps the letter", "ALFA", "RU", "BLFA", NAME_VALUE},
      {"down from the first letter wraps", "ALFA", "RD", "+LFA", NAME_VALUE},
      {"a blank added by right and never changed goes on EXIT", "AB", "RRRX", "AB", NAME},
      {"right at the fifth character ends the name", "ALFA", "RRRRRR", "ALFA", LAT},
      {"the fifth character stepped is kept", "ALFA",
       "RRRRRU"
       "R",
       "ALFA-", LAT},
      {"left removes a trailing blank", "AB", "RRRL", "AB", NAME_VALUE},
      {"left from the second character moves to the first", "ALFA", "RRLU", "BLFA", NAME_VALUE},
      {"left from the first leaves the value", "ALFA", "RL", "ALFA", NAME},
      {"an all-blank name becomes empty", "   ", "RX", "", NAME},
      {"an empty name takes a first character", "", "RU", "A", NAME_VALUE},
      {"an empty name moved right gets a blank", "", "RRU", " -", NAME_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The whole field is zeroed first so letters from a longer name of an earlier case do not
    // follow the shorter one.
    std::memset(wp(m_slot).sName, 0, sizeof wp(m_slot).sName);
    std::memcpy(wp(m_slot).sName, c.zStored, std::strlen(c.zStored));
    open();
    press(c.zKeys);
    EXPECT_EQ(name(), c.zName);
    EXPECT_EQ(view().eState, c.eState);
    EXPECT_EQ(Clicks().nBad, 0);
  }
}

TEST_F(WaypointEdit, NamesAreGivenBackInTheStoresFormForTheLanguage) {
  // 8-bit: an eleven-letter name keeps its letters past the fifth.
  std::memcpy(wp(m_slot).sName, "LONGHARBOUR", 11);
  open();
  // RIGHT then UP steps L to M, and X leaves the value; "DDDDR" then goes down to Save and saves,
  // which closes the editor.
  press("RUX");
  press("DDDDR");
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  // Only the first five letters are editable, yet all eleven stored letters survive the save.
  EXPECT_EQ(std::string(wp(m_slot).sName, 11), "MONGHARBOUR");

  // Chinese: the first character steps through the waypoint types and the
  // name is stored wide.
  setLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  std::memset(wp(m_slot).sName, 0, sizeof wp(m_slot).sName);
  std::memcpy(wp(m_slot).sName, "AB", 2);
  open();
  press("RU");
  EXPECT_EQ(view().au16Name[0], 0xFDD0);
  press("D");
  EXPECT_EQ(view().au16Name[0], 0xFDFF);
  press("RU");
  EXPECT_EQ(view().au16Name[1], 'C');
  press("XDDDDR");
  const U8* p = reinterpret_cast<const U8*>(T_NAV_TWR_pWaypointArray()[m_slot].sName);
  const std::vector<U8> stored(p, p + 6);
  // In this language each stored character is two bytes, high byte first, so the wide first
  // character and 'C' occupy the first four bytes, followed by a zero terminator.
  EXPECT_EQ(stored, (std::vector<U8>{0xFD, 0xFF, 0, 'C', 0, 0}));
}

// --- EXIT and the answers ----------------------------------------------------------------------------------

TEST_F(WaypointEdit, ExitAndBothAnswers) {
  struct Case {
    const char* zWhat;
    const char* zKeys;
    bool bBox;
    bool bYes;
  };
  // In "DRUL", RIGHT enters the latitude value, UP turns N to S and LEFT at the letter leaves it;
  // "DDDRD" changes the icon and stays in its value.
  const Case cases[] = {
      {"EXIT without a change cancels", "D", false, false},
      {"EXIT after a change asks; No", "DRUL", true, false},
      {"EXIT after a change asks; Yes", "DRUL", true, true},
      {"a value left by EXIT first", "DDDRD", true, true},
  };
  // The position and icon are restored per case, since a Yes answer stores the turned hemisphere.
  const POINT pt0 = wp(m_slot).pt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    wp(m_slot).pt = pt0;
    wp(m_slot).u8Icon = 3;
    s_heard = HEARD{};
    open();
    press(c.zKeys);
    // An even state means a value is open, so X first returns to the row before the tested EXIT.
    if (view().eState % 2 == 0) press("X");
    const U32 u32Before = boxes();
    Clicks();
    EXPECT_TRUE(exit());
    EXPECT_EQ(Clicks(), kGood);
    if (!c.bBox) {
      EXPECT_EQ(boxes(), u32Before);
      EXPECT_EQ(s_heard.nCancels, 1);
      EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_NONE) << "closed before the callback";
      EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
      continue;
    }
    const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
    EXPECT_STREQ(b.acStatement, "Save Changes?");
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_WAYPOINT) << "open under the box";
    // Neither callback runs while the box is up; only the answer decides between save and cancel.
    EXPECT_EQ(s_heard.nSaves + s_heard.nCancels, 0);
    answer(c.bYes ? b.pYes : b.pNo);
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_EQ(s_heard.nSaves, c.bYes ? 1 : 0);
    EXPECT_EQ(s_heard.nCancels, c.bYes ? 0 : 1);
    EXPECT_EQ(s_heard.u32Slot, m_slot);
    const bool bSouth = wp(m_slot).pt.y < 0;
    // The stored latitude goes south only when the hemisphere was turned and Yes was chosen.
    EXPECT_EQ(bSouth, c.bYes && c.zKeys[1] == 'R' && c.zKeys[2] == 'U') << "stored only on Yes";
    // Clears the answered box so the next case's boxes() count starts from a clean state.
    T_MESSAGEBOX_vResetConfState();
  }
}

TEST_F(WaypointEdit, SaveStoresTheRecordAndAnUnreadablePositionKeepsThePosition) {
  const POINT pt0 = wp(m_slot).pt;
  struct Case {
    const char* zWhat;
    bool bBreakText;
    const char* zKeys;  // to the Save row, with changes
  };
  // The keys after the name change reach Save: D, D, D from the Name row, or DRUXDDD to turn the
  // hemisphere on the way.
  const Case cases[] = {
      {"nothing changed: stored and saved all the same", false, "DDDD"},
      {"hemisphere turned", false, "DRUXDDD"},
      {"latitude text broken: name and icon stored, position kept", true, "DDDRDXD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    wp(m_slot).pt = pt0;
    wp(m_slot).u8Icon = 3;
    std::strcpy(wp(m_slot).sName, "ALFA");
    s_heard = HEARD{};
    open();
    press("RUX");  // ALFA -> BLFA
    if (c.bBreakText) {
      press("DR");
      // A text without the blank after the letter cannot be read back, so the stored position must
      // stay pt0 even though the latitude is marked dirty.
      setText(true, Narrow("N44\xBA"
                           "30.000'"));  // no blank after the letter
      // UP at the letter steps it, which sets bLatDirty, and X leaves the value; the UP that
      // follows returns to the Name row so zKeys starts from there.
      press("UX");
      ASSERT_TRUE(view().bLatDirty);
      press("U");
    }
    press(c.zKeys);
    ASSERT_EQ(view().eState, SAVE);
    Clicks();
    EXPECT_TRUE(right());
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    EXPECT_EQ(s_heard.nSaves, 1);
    EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_NONE);
    EXPECT_STREQ(wp(m_slot).sName, "BLFA");
    // The broken case's keys also step the icon value 3 → 4 on the way to Save.
    EXPECT_EQ(wp(m_slot).u8Icon, c.bBreakText ? 4 : 3);
    const bool bTurned = std::string(c.zKeys).find("RU") != std::string::npos;
    EXPECT_EQ(wp(m_slot).pt.x, pt0.x);
    if (bTurned) {
      EXPECT_NEAR(wp(m_slot).pt.y, -pt0.y, 2) << "the text's rounding";
    } else {
      EXPECT_EQ(wp(m_slot).pt.y, pt0.y);
    }
  }
}

// --- drawing
// --------------------------------------------------------------------------------------------------

TEST_F(WaypointEdit, DrawsWhereTheDrawingTablePutsIt) {
  open();
  auto draw = [&] {
    // The bitmap is filled with 0x1234 first, so any pixel the render misses would show up as a
    // wrong colour.
    G_BMP_vSet(&m_bitmap, 0x1234);
    T_NAV_EDIT_vRender(&m_bitmap, &m_window);
  };
  draw();
  EXPECT_EQ(at(295, 30), slotColour(128)) << "the background";
  EXPECT_EQ(at(600, 300), slotColour(129)) << "the panel";
  // Slot 128 marks the focused row and slot 129 the others, so the colours follow the focus as the
  // keys move it.
  EXPECT_EQ(at(297, 340), slotColour(128)) << "Name focused";
  EXPECT_EQ(at(297, 287), slotColour(129)) << "Latitude not";
  EXPECT_EQ(at(432, 300), slotColour(130)) << "the latitude value's outline";
  down();
  draw();
  EXPECT_EQ(at(297, 340), slotColour(129));
  EXPECT_EQ(at(297, 287), slotColour(128)) << "Latitude focused";
  right();
  draw();
  EXPECT_EQ(at(660, 290), slotColour(128)) << "the value being edited";
  press("XDDR");
  draw();
  EXPECT_EQ(at(433, 194), slotColour(100)) << "the icon being edited";
  press("XD");
  draw();
  EXPECT_EQ(at(297, 135), slotColour(128)) << "Save focused";
  // A man-overboard waypoint's position has no outlines.
  WAYPOINT mob{};
  mob.u8Status = T_NAV_SLOT_MOB;
  mob.u8Icon = 30;
  mob.pt = Mercator(kLat, kLon);
  // The man-overboard waypoint's latitude outline is gone while the name keeps its outline.
  open(T_NAV_nAddWaypoint(&mob, TRUE));
  draw();
  EXPECT_EQ(at(432, 300), slotColour(129));
  EXPECT_EQ(at(432, 350), slotColour(130)) << "the name's outline stays";
}

TEST_F(WaypointEdit, AWideNameIsDrawnWithoutWideningTheRecordsField) {
  setLanguage(LANGUAGE_JAPANESE);
  std::memcpy(wp(m_slot).sName, "HARBOUR", 7);  // an 8-bit name of seven letters
  open();
  // Rendering and entering the name must leave the record's bytes unchanged; only the working
  // au16Name holds the wide form.
  const WAYPOINT before = view().Waypoint;
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
  press("R");
  T_NAV_EDIT_vRender(&m_bitmap, &m_window);
  const WAYPOINT after = view().Waypoint;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the record's field as it was";
  EXPECT_EQ(view().au16Name[0], 'H');
  EXPECT_EQ(view().au16Name[4], 'O');
  // Of the seven stored letters only the first five are taken into the working name.
  EXPECT_EQ(view().au16Name[5], 0) << "five wide characters at most";
}

}  // namespace

}  // namespace test_nav_edit_waypoint
