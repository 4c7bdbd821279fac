// The navigation edit frame and its two selection lists in the test's own
// thread: screens opened through their set-ups and keyed as the navigation
// task keys them; the registrations read back from the stand-in keyboard
// and view mailboxes; the shared drawing; the alphabets, waypoint types,
// name drawing and compares.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_bmp.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "edit_frame_fixture.h"
#include "support/png_dump.h"
#include "ui/t_messagebox.h"
#include "ui/u_keyboard.h"
#include "support/paths.h"

namespace test_nav_edit {

using namespace mgrtest;

namespace {

// The requests mailed to the keyboard and view tasks, as text, disposed of.
std::vector<std::string> Registrations() {
  // Each mailbox is drained in turn, the keyboard's before the view's, so the texts come back
  // grouped by mailbox and not in the order they were sent. That is why a set-up over an open list
  // expects the keyboard's give-back and two registrations first, then the view's layer drop and
  // new layer.
  std::vector<std::string> v;
  char ac[96];
  for (MBOX m : {M_KEYB, M_VIEW}) {
    // The loop ends only when a receive finds the mailbox empty, so every pending message is read
    // and none is left for the next test.
    while (MSGHEADER* p = L_MBOX_Receive(m)) {
      // The command is read through the generic header first; only then is the message cast to the
      // type that command names.
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
        // The register line prints the key mask in hex, the mailbox, the state, the usage as
        // "rank", the cursor mode, repeat and accelerate. kOpened compares these texts whole, so a
        // change in any one field fails the test.
        std::snprintf(ac, sizeof ac, "keys %x mbox %d state %d rank %d mode %d repeat %d accel %d", r->keys,
                      static_cast<int>(r->mailbox), static_cast<int>(r->state), static_cast<int>(r->usage),
                      static_cast<int>(r->cursor_mode), r->repeat, r->accelerate);
      } else if (g->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p);
        std::snprintf(ac, sizeof ac, "give back %x mbox %d", r->keys, static_cast<int>(r->mailbox));
      } else if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
        // "frame" prints 1 only when the layer's draw function is T_NAV_EDIT_vRender, which shows
        // which renderer was hooked without printing a pointer.
        std::snprintf(ac, sizeof ac, "layer %d over %d frame %d control %u", static_cast<int>(r->layer),
                      static_cast<int>(r->where_used), r->pDrawFunction == T_NAV_EDIT_vRender,
                      static_cast<unsigned>(r->fcidDisplayFlag));
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        std::snprintf(ac, sizeof ac, "drop layer %d",
                      static_cast<int>(reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer));
      } else {
        // Any other command is kept by its number, so an unexpected mail shows up in the compared
        // list instead of being dropped unseen.
        std::snprintf(ac, sizeof ac, "command %d", static_cast<int>(g->Cmd));
      }
      // The text is copied out of the shared buffer before the next message overwrites it.
      v.emplace_back(ac);
      // The mail is given up only after its fields have been read into text.
      H_MEMORY_vDumpMail(p);
    }
  }
  return v;
}

// The frame opens with two keyboard registrations to mailbox 16 (one for mask ffef in mode 3
// without repeat, one for key 10 in mode 1 with repeat and acceleration) and one layer, 304.
const std::vector<std::string> kOpened = {
    "keys ffef mbox 16 state 2 rank 6 mode 3 repeat 0 accel 0",
    "keys 10 mbox 16 state 2 rank 6 mode 1 repeat 1 accel 1",
    "layer 304 over -1 frame 1 control 0",
};
// Closing gives back one key mask and drops the same layer 304 that opening registered.
const std::vector<std::string> kClosed = {"give back fffe mbox 16", "drop layer 304"};

// A background no palette slot uses.
constexpr COLOR kPaper = 0x1234;

// A zero-tick wait takes at most one pending signal without blocking. A call therefore both
// reports and clears a redraw request, which is why set-ups call it once before a test counts
// redraws.
bool Redrawn() { return L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == lsSUCCESS; }

// It starts from 0xFFFF so a failed fetch cannot pass for any of the orders 0 to 6 that the tests
// expect.
U32 Snws() {
  U32 u = 0xFFFF;
  H_DATABASE_bFetchU32(DBID_SNWS, &u, nullptr, nullptr);
  return u;
}
// It writes at P_NORMAL. The reset test shows that T_NAV_EDIT_vReset(P_DEFAULT_SETTING) leaves
// such a value standing and T_NAV_EDIT_vReset(P_NORMAL) replaces it.
void SetSnws(U32 u) {
  H_DATABASE_bUpdateEverythingU32(DBID_SNWS, u, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// What the callbacks heard, and the frame's state while they ran.
struct HEARD {
  // The count is shared by all three hearers. Tests reset s_heard before each scenario, so a 0
  // here proves that no callback of any kind ran.
  int nCalls = 0;
  // 0xFFFF means nothing was heard; real slots are smaller.
  U32 u32Slot = 0xFFFF;
  ST_POINT_TYPE_INDEX point{};
  U32 u32Action = 0xFFFF;
  // The frame's state is taken inside the callback. It tells whether a list was already closed
  // when it handed over the choice (NAV_EDIT_NONE) or was still open.
  NAV_EDIT_STATE eStateAtCall = NAV_EDIT_NONE;
};
// A global, because the callbacks are plain function pointers with no room for user data.
HEARD s_heard;
void HearWaypoint(U32 u32Slot) {
  ++s_heard.nCalls;
  s_heard.u32Slot = u32Slot;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}
// The point is copied out so the test can read it after the callback has returned.
void HearPoint(ST_POINT_TYPE_INDEX* p) {
  ++s_heard.nCalls;
  s_heard.point = *p;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}
// The action and its point are recorded together, so a test can check both from one choice.
void HearAction(U32 u32Action, ST_POINT_TYPE_INDEX* p) {
  ++s_heard.nCalls;
  s_heard.u32Action = u32Action;
  s_heard.point = *p;
  s_heard.eStateAtCall = T_NAV_EDIT_eState();
}

class NavEdit : public EditFrame {
 protected:
  // The base set-up runs first. Then the order is set to 0 (by name), and the hearing record, the
  // mailboxes, the redraw signal and the clicks are cleared. Each test therefore starts with the
  // lists in name order and with no mail, signal or click left over from another test.
  void SetUp() override {
    EditFrame::SetUp();
    SetSnws(0);
    s_heard = HEARD{};
    Registrations();
    Redrawn();
    Clicks();
  }

  // A null pConfirm asks no question, so a choice goes straight to HearWaypoint.
  static BOOLEAN openWaypoints(LANGUAGE_TEXT pConfirm = nullptr) {
    return T_NAV_EDIT_bSelectWaypointSetup(HearWaypoint, pConfirm, Select_Waypoint_To_Move_Cursor_To, TRUE);
  }
  static BOOLEAN openPoints(LANGUAGE_TEXT pConfirm = nullptr) {
    return T_NAV_EDIT_bSelectTWRPointSetup(HearPoint, pConfirm, Select_Point_To_Go_To, TRUE, TRUE, TRUE);
  }
  // This converts the test's bool into the BOOLEAN the query takes.
  static T_NAV_EDIT_LIST_VIEW list(bool bPoint) { return T_NAV_EDIT_sListForTest(bPoint ? TRUE : FALSE); }
  // It copies at most the first eight entries. Three waypoints fit whole.
  static std::vector<U16> entries(bool bPoint) {
    const T_NAV_EDIT_LIST_VIEW v = list(bPoint);
    return std::vector<U16>(v.au16Entry, v.au16Entry + std::min<U32>(v.nCount, 8));
  }
  // It draws onto the fixture's bitmap and window, as the view task would through the registered
  // layer.
  void render() { T_NAV_EDIT_vRender(&m_bitmap, &m_window); }

  // Three waypoints whose three orders all differ: ALFA oldest and
  // farthest, BRAVO newest, CHARLIE nearest (the boat lies south).
  struct THREE {
    U16 alfa, bravo, charlie;
  };
  // Worked orders: by name ALFA, BRAVO, CHARLIE. By time, newest first, BRAVO (1700000500),
  // CHARLIE (1650000000), ALFA (1600000000). By distance CHARLIE (-5000), BRAVO (1000), ALFA
  // (3000). All three differ, so any wrong order shows.
  static THREE three() {
    THREE t{waypoint("ALFA", 3000), waypoint("BRAVO", 1000), waypoint("CHARLIE", -5000)};
    wp(t.alfa).u32DateTime = 1600000000;
    wp(t.bravo).u32DateTime = 1700000500;
    wp(t.charlie).u32DateTime = 1650000000;
    return t;
  }
};

// --- the frame --------------------------------------------------------------------------------

TEST_F(NavEdit, OpeningRegistersKeysAndLayerAndClosingGivesThemBackOnce) {
  // At least one waypoint is needed. With none, the waypoint list does not open at all.
  three();
  ASSERT_TRUE(openWaypoints());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_WAYPOINT);
  EXPECT_EQ(Registrations(), kOpened);
  T_NAV_EDIT_vResetState();
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Registrations(), kClosed);
  T_NAV_EDIT_vResetState();  // closing a closed frame does nothing
  // The second close sends no mail, so the keys and the layer are given back only once.
  EXPECT_TRUE(Registrations().empty());
  // Neither opening nor closing sounds a click.
  EXPECT_EQ(Clicks(), kNoClick);
}

TEST_F(NavEdit, ASetUpOverAnOpenScreenClosesItFirstWithoutItsCallback) {
  three();
  ASSERT_TRUE(openWaypoints());
  // The first opening's mail is dropped, so only what the second set-up sends is compared.
  Registrations();
  ASSERT_TRUE(openPoints());
  // The keyboard's mail, then the view's: each closed before it opens.
  const std::vector<std::string> expected = {kClosed[0], kOpened[0], kOpened[1], kClosed[1], kOpened[2]};
  EXPECT_EQ(Registrations(), expected);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_TWR_POINT);
  // No calls: the waypoint list was closed without its callback being run.
  EXPECT_EQ(s_heard.nCalls, 0);
}

TEST_F(NavEdit, KeysTheFrameLeavesToTheOthers) {
  three();
  struct Case {
    const char* zWhat;
    bool bOpen;
    U32 u32Key;
  };
  // The first two are keys with nothing open. The other three are raw key values on an open list,
  // named as in the case texts. In every case key() must report the key as not taken.
  const Case cases[] = {
      {"EXIT with nothing open", false, KEY_EXIT}, {"the cursor with nothing open", false, KEY_CURSOR},
      {"MENU on an open list", true, 4},           {"VIEW on an open list", true, 2},
      {"MARK on an open list", true, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Each case starts closed, so the cases with nothing open really have nothing open.
    T_NAV_EDIT_vResetState();
    if (c.bOpen) {
      ASSERT_TRUE(openWaypoints());
    }
    // Mail and redraw signals left by the opening are cleared, so the checks below see only what
    // the key did.
    Registrations();
    Redrawn();
    const NAV_EDIT_STATE eBefore = T_NAV_EDIT_eState();
    EXPECT_FALSE(key(c.u32Key, CURSOR_SOUTH));
    EXPECT_EQ(Clicks(), kNoClick);
    EXPECT_FALSE(Redrawn());
    EXPECT_EQ(T_NAV_EDIT_eState(), eBefore);
    // -1 is the sort row: the highlight has not moved.
    EXPECT_EQ(list(false).nPosition, -1);
  }
}

TEST_F(NavEdit, AHeldKeyMovesOnEveryRepeatAndClicksOnce) {
  // Nine waypoints, W0 to W8, are more than the list shows at once, so moving down must scroll.
  for (int i = 0; i < 9; ++i) waypoint(("W" + std::to_string(i)).c_str(), 100 * i);
  ASSERT_TRUE(openWaypoints());
  // The count is the key's repeat count. The position moves on every repeat, but only the first
  // press (count 1) clicks.
  for (U32 u32Count = 1; u32Count <= 7; ++u32Count) {
    EXPECT_TRUE(down(u32Count));
    EXPECT_TRUE(Redrawn());
    EXPECT_EQ(Clicks(), u32Count == 1 ? kGood : kNoClick) << u32Count;
  }
  // Seven rows down: the list scrolled by two rows.
  EXPECT_EQ(list(false).nPosition, 6);
  // nTop counts from -1 like nPosition, so a top of 1 lies two rows past the sort row.
  EXPECT_EQ(list(false).nTop, 1);
  // Seven presses up bring the highlight back to the sort row. The run clicks only once, on its
  // first press.
  for (U32 u32Count = 1; u32Count <= 7; ++u32Count) up(u32Count);
  EXPECT_EQ(list(false).nPosition, -1);
  EXPECT_EQ(list(false).nTop, -1);
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(up(2));  // refused at the sort row, held or not
  EXPECT_EQ(Clicks(), kBad);
}

TEST_F(NavEdit, TheResetClosesWithoutCallbacksAndWritesTheOrderAtItsPriority) {
  three();
  // Order 2, by distance, stands for a choice the user made.
  SetSnws(2);
  ASSERT_TRUE(openWaypoints());
  Registrations();
  T_NAV_EDIT_vReset(P_DEFAULT_SETTING);  // the start: the user's order stays
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_EQ(Registrations(), kClosed);
  // The stored order is left at 2.
  EXPECT_EQ(Snws(), 2u);
  ASSERT_TRUE(openWaypoints());
  T_NAV_EDIT_vReset(P_NORMAL);  // factory defaults
  // The P_NORMAL reset writes order 0 over the user's 2.
  EXPECT_EQ(Snws(), 0u);
  // Neither reset runs a callback, though a list was open each time.
  EXPECT_EQ(s_heard.nCalls, 0);
  EXPECT_EQ(Clicks(), kNoClick);
}

// --- shared drawing -------------------------------------------------------------------------------

TEST_F(NavEdit, TheTitleBoxSwitchesToTheSmallerFontWhenTooWide) {
  // The box's frame colour is slot 32 and its fill is slot 238.
  const COLOR frame = slotColour(32);
  const COLOR fill = slotColour(238);
  // The box's left edge is the first x on row 410 with a frame pixel whose up-right neighbour is
  // fill. It is -1 if no box is drawn.
  auto boxLeft = [&](const char* zTitle) {
    G_BMP_vSet(&m_bitmap, kPaper);
    T_NAV_vDrawTitleBoxString(&m_bitmap, reinterpret_cast<const U8*>(zTitle));
    for (S32 x = 0; x < 800; ++x) {
      if (at(x, 410) == frame && at(x + 1, 411) == fill) return x;
    }
    return -1;
  };
  const U8* zShort = reinterpret_cast<const U8*>("Go To");
  // Worked: the short title keeps the 384-pixel box, centred in the 640 pixels right of x 160, so
  // its left is (800 - 384 - 160) / 2 + 160 = 288.
  EXPECT_EQ(boxLeft("Go To"), (800 - 384 - 160) / 2 + 160);
  // Wider than 344 pixels: the box follows the text.
  const std::string sMid(22, 'W');
  const U32 u32Mid =
      G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, reinterpret_cast<const U8*>(sMid.c_str()));
  // Text wider than 344 makes the box the text width plus 39.
  ASSERT_GT(u32Mid, 344u);
  // This keeps the widened box inside the 800-pixel screen, so the expected left is valid.
  ASSERT_LT(u32Mid + 38, 800u);
  EXPECT_EQ(boxLeft(sMid.c_str()), (800 - static_cast<S32>(u32Mid + 39) - 160) / 2 + 160);
  // Too wide for bold 17: measured again in bold 14.
  const std::string sWide(30, 'W');
  const U8* zWide = reinterpret_cast<const U8*>(sWide.c_str());
  // At 762 or more, 762 + 38 reaches 800 and the bold 17 box no longer fits, so the title is
  // measured again in bold 14.
  ASSERT_GE(G_STRING_u32GetWidth(myriad_pro_bold_size17_font_def_ptr, zWide), 762u);
  const U32 u32Wide14 = G_STRING_u32GetWidth(myriad_pro_bold_size14_font_def_ptr, zWide);
  ASSERT_LT(u32Wide14 + 38, 800u);
  EXPECT_EQ(boxLeft(sWide.c_str()), (800 - static_cast<S32>(u32Wide14 + 39) - 160) / 2 + 160);
  // Its text sits two pixels higher: the short title's lowest ink row is
  // the anchor's; the wide one's lies above it.
  auto lowestInk = [&](const U8* z) {
    G_BMP_vSet(&m_bitmap, kPaper);
    T_NAV_vDrawTitleBoxString(&m_bitmap, z);
    for (S32 y = 411; y < 459; ++y) {
      for (S32 x = 1; x < 799; ++x) {
        if (at(x, y) == slotColour(35)) return y;
      }
    }
    return -1;
  };
  EXPECT_EQ(lowestInk(zShort), 423);
  // 425 against 423: the bold 14 text sits two rows higher.
  EXPECT_EQ(lowestInk(zWide), 425);
}

TEST_F(NavEdit, ScrollMarksBoldBoxAndMoreTab) {
  G_BMP_vSet(&m_bitmap, kPaper);
  POINT a{300, 200};
  T_NAV_vDrawScrollTab(&m_bitmap, &a, 100, FALSE, FALSE);
  EXPECT_EQ(at(300, 200), kPaper) << "no way set: nothing drawn";
  // With the first flag set, a bar in slot 236 runs from x 300 to x 400 along the 100 pixels
  // asked.
  T_NAV_vDrawScrollTab(&m_bitmap, &a, 100, TRUE, FALSE);
  EXPECT_EQ(at(300, 200), slotColour(236));
  EXPECT_EQ(at(400, 200), slotColour(236));
  // Worked: a box at x 100, 50 wide, with sides 3 thick. The left side covers 100 to 102, so 103
  // is clear; the right side covers 147 to 149, so 146 is clear.
  T_NAV_EDIT_vDrawBoldBox(&m_bitmap, slotColour(241), POINT{100, 100}, 50, 40, 3);
  for (S32 i = 0; i < 3; ++i) EXPECT_EQ(at(100 + i, 120), slotColour(241)) << i;
  EXPECT_EQ(at(103, 120), kPaper);
  EXPECT_EQ(at(149, 120), slotColour(241));
  EXPECT_EQ(at(146, 120), kPaper);
  POINT tab{500, 300};
  // With the first flag only, the up triangle is drawn and the place of the down triangle shows
  // slot 129.
  T_NAV_vDrawMoreDownTab(&m_bitmap, &tab, TRUE, FALSE);
  EXPECT_EQ(at(505, 305), slotColour(130)) << "the up triangle's base";
  EXPECT_EQ(at(531, 310), slotColour(129)) << "no down triangle";
}

// --- letters and names ------------------------------------------------------------------------------

U16 Unit(const char* z, U32 i) {
  // It reads the i-th 16-bit unit of a wide string, high byte first. For example, bytes 0x00 and
  // 'A' give 0x0041.
  const auto* p = reinterpret_cast<const U8*>(z);
  return static_cast<U16>(p[2 * i] << 8 | p[2 * i + 1]);
}

TEST_F(NavEdit, WideAlphabetStepping) {
  struct Case {
    const char* zWhat;
    U32 u32Current;  // the current language
    U32 nLang;       // the alphabet asked for
    U16 cThis, cNext, cPrev;
  };
  const U16 a = 0x30A2, i = 0x30A4, yo = 0x30E7;  // ア イ ョ
  // The step follows the language shown, not the alphabet asked for: with English shown, asking
  // for 22 still steps through English. A code not in the alphabet steps forward to its first
  // letter and back to its last, and '+' and 'A' join the ring's two ends.
  const Case cases[] = {
      {"English shown: the wide English letters", 0, 26, 'A', 'B', '+'},
      {"English shown, Japanese asked: still English", 0, 22, 'Z', 'a', 'Y'},
      {"English: the last steps to the first", 0, 26, '+', 'A', '/'},
      {"English: a stranger", 0, 26, 0x4E00, 'A', '+'},
      {"Japanese: katakana", 22, 22, a, i, '+'},
      {"Japanese: katakana, then digits", 22, 22, yo, '0', 0x30E5},
      {"Japanese: the signs close the ring", 22, 22, '+', a, '/'},
      {"Korean: the wide English", 23, 23, 'z', '0', 'y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // The current language is set before each case, because the wide alphabet used depends on it.
    setLanguage(c.u32Current);
    EXPECT_EQ(T_NAV_u16NextWCharInAlphabet(c.nLang, c.cThis), c.cNext);
    EXPECT_EQ(T_NAV_u16PrevWCharInAlphabet(c.nLang, c.cThis), c.cPrev);
  }
  // The Korean table begins with the wide 'A', a zero high byte then 'A'.
  EXPECT_EQ(Unit(Alphabet[LANGUAGE_KOREAN], 0), 'A');
}

TEST_F(NavEdit, NarrowAlphabetsOfTheLanguages) {
  struct Case {
    const char* zWhat;
    U32 nLang;
    char cThis, cNext, cPrev;
  };
  // As with the wide ones, 0 and any code not in the alphabet step forward to 'A' and back to '+'.
  // German puts its own capitals after Z (0xC4 follows Z) and sharp s last before the digits.
  const Case cases[] = {
      {"English", 0, 'z', '0', 'y'},
      {"English: the ends", 0, '+', 'A', '/'},
      {"English: 0 is no letter", 0, 0, 'A', '+'},
      {"English: a stranger", 0, '#', 'A', '+'},
      {"German: its capitals after Z", 5, 'Z', static_cast<char>(0xC4), 'Y'},
      {"German: sharp s before the digits", 5, static_cast<char>(0xDF), '0', static_cast<char>(0xFC)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    EXPECT_EQ(T_NAV_cNextCharInAlphabet(c.nLang, c.cThis), c.cNext);
    EXPECT_EQ(T_NAV_cPrevCharInAlphabet(c.nLang, c.cThis), c.cPrev);
  }
  EXPECT_STREQ(Alphabet[LANGUAGE_NORWEGIAN], Alphabet[LANGUAGE_DANISH]);
  EXPECT_STREQ(Alphabet[LANGUAGE_SWEDISH], Alphabet[LANGUAGE_FINNISH]);
  // Greek has capitals alone; every 8-bit alphabet ends in the digits and
  // the four signs, and holds each letter once.
  EXPECT_EQ(std::string(Alphabet[LANGUAGE_GREEK]).find('a'), std::string::npos);
  // Indices 0 to 21 are the 8-bit alphabets. The wide cases above use 22 and 23.
  for (U32 n = 0; n < 22; ++n) {
    const std::string s = Alphabet[n];
    // The last 14 characters are the ten digits, a space, '-', '/' and '+'.
    EXPECT_EQ(s.substr(s.size() - 14), "0123456789 -/+") << n;
    // find returns the first place a character occurs, so it equals k only when nothing earlier
    // repeats it.
    for (size_t k = 0; k < s.size(); ++k) EXPECT_EQ(s.find(s[k]), k) << n << " repeats " << s[k];
  }
}

TEST_F(NavEdit, WaypointTypeCodes) {
  struct Case {
    U16 u16Code;
    U8 u8Index;
    U16 u16Next, u16Prev;
  };
  // Codes 0xFDD0 to 0xFDED are types 0 to 29 (0xFDED - 0xFDD0 = 29). 0xFDFF is the end at index
  // 30, and the ring runs 0xFDED, 0xFDFF, 0xFDD0. A code that is no type, such as 'A', is treated
  // as the end 0xFDFF.
  const Case cases[] = {
      {0xFDD0, 0, 0xFDD1, 0xFDFF},  {0xFDD1, 1, 0xFDD2, 0xFDD0}, {0xFDED, 29, 0xFDFF, 0xFDEC},
      {0xFDFF, 30, 0xFDD0, 0xFDED}, {'A', 30, 0xFDD0, 0xFDED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u16Code);
    EXPECT_EQ(T_NAV_EDIT_u8GetChineseWyptIndex(c.u16Code), c.u8Index);
    EXPECT_EQ(T_NAV_EDIT_u16NextChineseWaypoint(c.u16Code), c.u16Next);
    EXPECT_EQ(T_NAV_EDIT_u16PrevChineseWaypoint(c.u16Code), c.u16Prev);
  }
  // Type 0's name is the airport text.
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(0)->sName, Wypt_Airport);
  EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(29)->u16Id, 0xFDED);
  // The edit windows pass 47 for 0xFDFF: the end entry, no name.
  for (U8 u : {30, 47, 255}) {
    EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(u)->sName, nullptr) << int{u};
    EXPECT_EQ(T_NAV_EDIT_sGetChineseWyptType(u)->u16Id, 0xFDFF) << int{u};
  }
}

TEST_F(NavEdit, NameWidthsInKoreanAndTheTypesName) {
  setLanguage(LANGUAGE_KOREAN);
  const FONT_DEF* pFont = arialuni_size17_font_def_ptr;
  // Two wide names, one with a leading W and one without. The W counts as a 2-pixel step (see the
  // single-code width below), so the two widths differ by 2.
  const char zWP001[] = "\0W\0P\0000\0000\0001\0";
  const char zP001[] = "\0P\0000\0000\0001\0";
  const U8* pWP = reinterpret_cast<const U8*>(zWP001);
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthWaypointName(pFont, pWP),
            2 + G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(zP001)));
  // A type code followed by 'A': its width is the type's Korean name plus the width of 'A'.
  const char zTyped[] = "\xFD\xD0\0A\0";
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthWaypointName(pFont, reinterpret_cast<const U8*>(zTyped)),
            G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(Wypt_Airport[LANGUAGE_KOREAN])) +
                G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>("\0A\0")));
  EXPECT_EQ(T_NAV_EDIT_u32GetWidthChineseWypt(pFont, 'W'), 2u);
  // Drawing a type: its name, or only a 2-pixel step for another code.
  G_BMP_vSet(&m_bitmap, kPaper);
  POINT a{100, 100};
  // 0xFDFF, the end entry with no name, moves the anchor 2 pixels and nothing more.
  T_NAV_EDIT_vPutChineseWypt(&m_bitmap, slotColour(35), &a, pFont, 0xFDFF);
  EXPECT_EQ(a.x, 102);
  // 0xFDD0 moves the anchor by exactly the width the width query reports for it.
  T_NAV_EDIT_vPutChineseWypt(&m_bitmap, slotColour(35), &a, pFont, 0xFDD0);
  EXPECT_EQ(a.x, 102 + static_cast<S32>(T_NAV_EDIT_u32GetWidthChineseWypt(pFont, 0xFDD0)));
}

TEST_F(NavEdit, NameDrawingClipsJapaneseSkipsTheTypeAndNeverWritesTheCallersName) {
  const FONT_DEF* pFont = myriad_pro_size17_font_def_ptr;
  // Counts the pixels of text colour (slot 35) in columns x0 to x1, on rows 95 to 129.
  auto ink = [&](S32 x0, S32 x1) {
    int n = 0;
    for (S32 x = x0; x <= x1; ++x) {
      for (S32 y = 95; y < 130; ++y) n += at(x, y) == slotColour(35);
    }
    return n;
  };
  // An anchor a pixel left of the clip: nothing at all, though most of the
  // name would show.
  G_BMP_vSet(&m_bitmap, kPaper);
  // The anchor is one pixel left of the clip.
  m_bitmap.s32ClipLeft = 101;
  POINT a{100, 100};
  T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &a, pFont, reinterpret_cast<const U8*>("WWWW"));
  m_bitmap.s32ClipLeft = 0;
  EXPECT_EQ(a.y, 103) << "the anchor moves up 3 all the same";
  EXPECT_EQ(ink(0, 799), 0);
  // The same at the clip's edge draws.
  a = POINT{101, 100};
  T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &a, pFont, reinterpret_cast<const U8*>("WWWW"));
  EXPECT_GT(ink(0, 799), 0);

  // Japanese: a name beginning with a type code looks as it does without.
  setLanguage(LANGUAGE_JAPANESE);
  const FONT_DEF* pWide = arialuni_size17_font_def_ptr;
  const char zTyped[] = "\xFD\xE0\0A\0B\0";
  const char zPlain[] = "\0A\0B\0";
  G_BMP_vSet(&m_bitmap, kPaper);
  POINT b{100, 100};
  T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &b, pWide, reinterpret_cast<const U8*>(zTyped));
  // The picture drawn with the type code is kept to compare with the picture drawn without it.
  const std::vector<U32> withType(m_chart.buffer);
  G_BMP_vSet(&m_bitmap, kPaper);
  b = POINT{100, 100};
  T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &b, pWide, reinterpret_cast<const U8*>(zPlain));
  // The two buffers are equal: the type code adds nothing to the Japanese name.
  EXPECT_TRUE(withType == m_chart.buffer);
  EXPECT_GT(ink(100, 200), 0);

  // A stored 12-byte narrow name in a wide language: drawn widened, the
  // caller's bytes untouched (widening in place would run past them).
  char acStored[12];
  // The twelve bytes copied are eleven letters and the literal's terminator, which fills the array
  // exactly.
  std::memcpy(acStored, "ABCDEFGHIJK", 12);
  b = POINT{100, 100};
  T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &b, pWide,
                                   reinterpret_cast<const U8*>(acStored));
  // The first eleven bytes and the final 0 are unchanged after a wide draw.
  EXPECT_EQ(std::string(acStored, 11), "ABCDEFGHIJK");
  EXPECT_EQ(acStored[11], 0);
}

// A name goes only where all of it stays left of the clip's right edge:
// a stored name, and a longer text (drawn from its first 20 bytes, kept
// clear by its whole width).
TEST_F(NavEdit, NameStaysLeftOfTheClipsRightEdgeByItsWholeWidth) {
  const FONT_DEF* pFont = myriad_pro_bold_size14_font_def_ptr;
  for (const char* zName : {"WP0042", "ABCDEFGHIJKLMNOPQRSTUVWX"}) {
    SCOPED_TRACE(zName);
    const U8* pName = reinterpret_cast<const U8*>(zName);
    // The width is measured in the same font the name is drawn in.
    const S32 nWidth = static_cast<S32>(G_STRING_u32GetWidth(pFont, pName));
    m_bitmap.s32ClipRight = 700;
    // Worked: with the clip's right at 700, an anchor at 700 - width draws, and one pixel further
    // right draws nothing at all.
    for (S32 nPast : {0, 1}) {
      G_BMP_vSet(&m_bitmap, kPaper);
      POINT a{700 - nWidth + nPast, 200};
      T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &a, pFont, pName);
      const bool bDrawn = std::any_of(m_chart.buffer.begin(), m_chart.buffer.end(),
                                      [](U32 w) { return w != (U32{kPaper} << 16 | kPaper); });
      EXPECT_EQ(bDrawn, nPast == 0) << nPast;
    }
    // The right clip is put back for the next name.
    m_bitmap.s32ClipRight = 799;
  }
}

// The outlined name, laid out once for its five puts, is the picture of
// its five puts in turn (the four diagonal copies in the outline colour,
// then the name), each copy kept or dropped by the clip and right-edge
// rules on its own anchor.
TEST_F(NavEdit, OutlinedNameIsItsFivePutsInTurn) {
  struct Case {
    const char* what;
    U32 u32Language;
    const char* pName;
    size_t nName;
    S32 x, y;
  };
  const FONT_DEF* pNarrow = myriad_pro_bold_size14_font_def_ptr;
  // Anchors at 700 - nWidth put the main name's right end on the clip's right edge, so only the +1
  // copies pass it.
  const S32 nWidth = static_cast<S32>(G_STRING_u32GetWidth(pNarrow, reinterpret_cast<const U8*>("WP0042")));
  // Each length counts the terminating bytes: 7 for "WP0042", and 8 for the wide names so they end
  // in two zero bytes. The y anchors 48 and 397 allow for the 3-pixel rise: the main name lands on
  // row 51 or 400, and the -1 or +1 copies fall just outside the clip.
  const Case cases[] = {
      {"inside", LANGUAGE_ENGLISH, "WP0042", 7, 200, 200},
      {"the left copies left of the clip", LANGUAGE_ENGLISH, "WP0042", 7, 101, 200},
      {"the right copies past the right edge", LANGUAGE_ENGLISH, "WP0042", 7, 700 - nWidth, 200},
      {"the lower copies below the clip", LANGUAGE_ENGLISH, "WP0042", 7, 200, 51 - 3},
      {"the upper copies above the clip", LANGUAGE_ENGLISH, "WP0042", 7, 200, 400 - 3},
      {"a typed wide name", LANGUAGE_KOREAN, "\xFD\xD3\0A\0B\0", 8, 200, 200},
      {"a typed Japanese name", LANGUAGE_JAPANESE, "\xFD\xE0\0A\0B\0", 8, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setLanguage(c.u32Language);
    // Wide languages are drawn in arialuni and the others in the bold narrow font.
    const FONT_DEF* pFont = U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : pNarrow;
    const std::string name(c.pName, c.nName);
    const U8* pName = reinterpret_cast<const U8*>(name.c_str());
    m_bitmap.s32ClipLeft = 101;
    m_bitmap.s32ClipRight = 700;
    m_bitmap.s32ClipBottom = 51;
    m_bitmap.s32ClipTop = 400;
    G_BMP_vSet(&m_bitmap, kPaper);
    // The outline copies go in this order, then the name over them. Overlapping copies overwrite
    // one another, so the order is part of the picture being compared.
    static constexpr POINT kOffsets[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (const POINT& o : kOffsets) {
      // Each put gets its own anchor, because drawing moves the anchor it is given.
      POINT a{c.x + o.x, c.y + o.y};
      T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(32), &a, pFont, pName);
    }
    POINT a{c.x, c.y};
    T_NAV_EDIT_vRenderWyptRteTrkName(&m_bitmap, slotColour(35), &a, pFont, pName);
    const std::vector<U32> oneByOne(m_chart.buffer);
    G_BMP_vSet(&m_bitmap, kPaper);
    const POINT anchor{c.x, c.y};
    T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(&m_bitmap, slotColour(35), slotColour(32), &anchor, pFont,
                                             pName);
    EXPECT_TRUE(oneByOne == m_chart.buffer);
    G_BMP_vSet(&m_bitmap, kPaper);
    // A paper-only picture must differ, which proves the case drew something and that the equality
    // above was not between two blank pictures.
    EXPECT_FALSE(oneByOne == m_chart.buffer) << "something is drawn";
    // All four clips are put back to the whole bitmap for the next case.
    m_bitmap.s32ClipLeft = 0;
    m_bitmap.s32ClipRight = 799;
    m_bitmap.s32ClipBottom = 0;
    m_bitmap.s32ClipTop = 479;
  }
}

// The kept names stay within their bound however many names are drawn,
// the least recently used going first: a name drawn long ago and again is
// laid out again and put as before.
TEST_F(NavEdit, KeptNamesStayWithinTheirBound) {
  const FONT_DEF* pFont = myriad_pro_bold_size14_font_def_ptr;
  // Names N00000, N00001 and so on, all of one length, all put at one anchor.
  auto put = [&](int n) {
    char acName[16] = {};
    std::snprintf(acName, sizeof acName, "N%05d", n);
    const POINT a{120, 200};
    T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(&m_bitmap, slotColour(35), slotColour(32), &a, pFont,
                                             reinterpret_cast<const U8*>(acName));
  };
  auto draw = [&](int n) {
    G_BMP_vSet(&m_bitmap, kPaper);
    put(n);
    return m_chart.buffer;
  };
  // The picture of name 0, drawn while it is newly laid out.
  const std::vector<U32> first = draw(0);
  U32 u32LaidOut = 0, u32Bytes = 0;
  // The first out-value counts layouts done so far. The second gives the bytes now kept, here
  // those of one name.
  T_NAV_EDIT_vNamesKeptForTest(&u32LaidOut, &u32Bytes);
  ASSERT_GT(u32Bytes, 0u);
  const U32 u32Limit = T_NAV_EDIT_u32KeptNameBytesLimitForTest();
  // Enough names to fill the bound twice over.
  const int nNames = static_cast<int>(2 * u32Limit / u32Bytes) + 1;
  for (int n = 1; n < nNames; ++n) {
    put(n);
    T_NAV_EDIT_vNamesKeptForTest(nullptr, &u32Bytes);
    // The kept bytes stay within the bound after every single name.
    ASSERT_LE(u32Bytes, u32Limit) << n;
  }
  // More than half the bound stays in use, so old names are dropped as needed and not cleared all
  // at once.
  EXPECT_GT(u32Bytes, u32Limit / 2);
  U32 u32Before = 0, u32After = 0;
  T_NAV_EDIT_vNamesKeptForTest(&u32Before, nullptr);
  // Name 0 was dropped long ago, laid out again, and put exactly as at first.
  EXPECT_TRUE(draw(0) == first);
  put(nNames - 1);
  T_NAV_EDIT_vNamesKeptForTest(&u32After, nullptr);
  // Only name 0 needed a new layout; the last name was still kept.
  EXPECT_EQ(u32After - u32Before, 1u) << "the first name again, the last still kept";
}

// Outlined names drawn thickly over each other: the names the cover finds
// hidden (asked from the last drawn to the first) left out, the rest drawn
// in their order, make the picture of every name drawn, while most names
// are left out. Among them names leaving the clip, past its right edge, at
// the bitmap's top and bottom rows, with a missing glyph, and wide names
// with a symbol.
TEST_F(NavEdit, NamesHiddenUnderLaterNamesAreLeftOutWithoutChangingThePicture) {
  struct Scene {
    const char* what;
    U32 u32Language;
    S32 x0, y0, nSpread;  // anchors in a square of this side
    int nNames;
  };
  // Each scene puts many names with anchors scattered in a square of side nSpread, placed where
  // they cross the clip, the bitmap's rows or the right edge, or are wide names.
  const Scene scenes[] = {
      {"a dense square", LANGUAGE_ENGLISH, 300, 200, 60, 600},
      {"across the clip's corners", LANGUAGE_ENGLISH, 80, 30, 90, 800},
      {"at the bitmap's top and bottom rows", LANGUAGE_ENGLISH, 400, 440, 50, 300},
      {"at the bitmap's bottom rows", LANGUAGE_ENGLISH, 400, -5, 50, 300},
      {"past the right edge", LANGUAGE_ENGLISH, 610, 200, 60, 400},
      {"wide names", LANGUAGE_KOREAN, 300, 200, 50, 400},
  };
  for (const Scene& sc : scenes) {
    SCOPED_TRACE(sc.what);
    setLanguage(sc.u32Language);
    const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
    const FONT_DEF* pFont = bWide ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    struct Name {
      POINT at;
      std::string bytes;
    };
    std::vector<Name> names;
    // A fixed seed makes every run place the names alike.
    U32 u32Seed = 5;
    auto next = [&u32Seed](U32 n) {
      u32Seed = u32Seed * 1103515245u + 12345u;
      // The low bits of this generator repeat with short periods, so the eight lowest are shifted
      // out before the modulo.
      return (u32Seed >> 8) % n;
    };
    for (int i = 0; i < sc.nNames; ++i) {
      char acName[16];
      // Every 37th name (0, 37, 74 and so on) ends in byte 0x01, the missing glyph.
      std::snprintf(acName, sizeof acName, i % 37 == 0 ? "W%d\x01" : "W%04d", i);
      // The string keeps its terminator.
      std::string bytes(acName, std::strlen(acName) + 1);
      if (bWide) {
        // Every third a typed name (a symbol, then the name).
        bytes = i % 3 == 0 ? std::string("\xFD\xD3", 2) : std::string();
        // Each byte is widened to a zero high byte followed by the character.
        for (const char* p = acName; *p; ++p) bytes += std::string{'\0', *p};
        // Two zero bytes end the wide name.
        bytes += std::string(2, '\0');
      }
      names.push_back(
          {POINT{sc.x0 + static_cast<S32>(next(sc.nSpread)), sc.y0 + static_cast<S32>(next(sc.nSpread))},
           bytes});
    }
    m_bitmap.s32ClipLeft = 100;
    m_bitmap.s32ClipRight = 700;
    m_bitmap.s32ClipBottom = 40;
    m_bitmap.s32ClipTop = 470;
    auto put = [&](const Name& n) {
      T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(&m_bitmap, slotColour(35), slotColour(32), &n.at, pFont,
                                               reinterpret_cast<const U8*>(n.bytes.data()));
    };
    G_BMP_vSet(&m_bitmap, kPaper);
    // The reference picture: every name, in order, with none left out.
    for (const Name& n : names) put(n);
    const std::vector<U32> all(m_chart.buffer);
    T_NAV_EDIT_NAME_COVER cover;
    T_NAV_EDIT_vStartNameCover(&cover, &m_bitmap);
    std::vector<bool> hidden(names.size());
    // Names are asked from the last drawn to the first, so each is tested against the names drawn
    // over it.
    for (size_t i = names.size(); i-- > 0;) {
      hidden[i] = T_NAV_EDIT_bOutlinedNameHidden(&cover, &m_bitmap, &names[i].at, pFont,
                                                 reinterpret_cast<const U8*>(names[i].bytes.data())) != FALSE;
    }
    G_BMP_vSet(&m_bitmap, kPaper);
    for (size_t i = 0; i < names.size(); ++i) {
      if (!hidden[i]) put(names[i]);
    }
    // Leaving out the names found hidden does not change a single pixel.
    EXPECT_TRUE(m_chart.buffer == all);
    const auto nHidden = std::count(hidden.begin(), hidden.end(), true);
    // More than a quarter of the names are left out, so the test cannot pass by hiding nothing.
    // The next check shows the cover does not hide everything.
    EXPECT_GT(nHidden, static_cast<long>(names.size()) / 4);
    EXPECT_LT(nHidden, static_cast<long>(names.size()));
    m_bitmap.s32ClipLeft = 0;
    m_bitmap.s32ClipRight = 799;
    m_bitmap.s32ClipBottom = 0;
    m_bitmap.s32ClipTop = 479;
  }
}

TEST_F(NavEdit, CaseFoldingCompares) {
  struct Case {
    const char *a, *b;
    U32 n;  // 0: the whole strings
    S32 s32Expected;
  };
  // The results are exactly -1, 0 or 1. "b" against "A" gives 1 because both fold to lower case.
  // 0xC4 against 0xE4 gives -1 because bytes outside A-Z are compared as they are.
  const Case cases[] = {
      {"Dock", "dock", 0, 0},  {"b", "A", 0, 1},  {"ab", "abc", 0, -1},    {"ABCx", "abcy", 3, 0},
      {"ABCx", "abcy", 4, -1}, {"a", "B", 0, -1}, {"\xC4", "\xE4", 0, -1},  // only A-Z fold
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    if (c.n == 0) {
      EXPECT_EQ(T_NAV_EDIT_s32StrcmpIgnoreCase(c.a, c.b), c.s32Expected);
    } else {
      EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase(c.a, c.b, c.n), c.s32Expected);
    }
  }
  // A length of 0 compares the first character as 1 does.
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ax", "bx", 0), -1);
  EXPECT_EQ(T_NAV_EDIT_s32StrncmpIgnoreCase("ax", "Ay", 0), 0);
}

// --- the lists ---------------------------------------------------------------------------------------

TEST_F(NavEdit, TitlesWithAShorterHeader) {
  three();
  struct Case {
    LANGUAGE_TEXT pTitle, pWaypointHeader, pPointHeader;
  };
  // Each title opens both lists. Some titles get a shorter header in one list or both, and the
  // chart location title keeps its full text in both.
  const Case cases[] = {
      {Select_Waypoint_To_Move_Cursor_To, Cursor_To, Select_Waypoint_To_Move_Cursor_To},
      {Select_Point_To_Move_Cursor_To, Select_Point_To_Move_Cursor_To, Cursor_To},
      {Select_Waypoint_to_Go_To, GoTo_, GoTo_},
      {Select_Point_To_Go_To, Select_Point_To_Go_To, GoTo_},
      {Select_Waypoint_to_Target, Target, Target},
      {Select_Chart_Location_To_Move_Cursor_To, Select_Chart_Location_To_Move_Cursor_To,
       Select_Chart_Location_To_Move_Cursor_To},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pTitle[0]);
    ASSERT_TRUE(T_NAV_EDIT_bSelectWaypointSetup(HearWaypoint, nullptr, c.pTitle, TRUE));
    EXPECT_EQ(list(false).pHeader, c.pWaypointHeader);
    ASSERT_TRUE(T_NAV_EDIT_bSelectTWRPointSetup(HearPoint, nullptr, c.pTitle, TRUE, TRUE, TRUE));
    EXPECT_EQ(list(true).pHeader, c.pPointHeader);
  }
}

TEST_F(NavEdit, ThePointListHoldsEveryWaypointAndEveryRoute) {
  // Both partitions of the slots filled, and 50 routes besides: more
  // entries than there are waypoint slots.
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    WAYPOINT w{};
    w.u8Status = T_NAV_SLOT_WAYPOINT;
    w.bWpNotShared = i % 2;
    w.u32DateTime = 1700000000;
    w.pt = POINT{static_cast<S32>(i) * 100, 0};
    std::snprintf(w.sName, sizeof w.sName, "P%04u", i);
    T_NAV_nAddWaypoint(&w, TRUE);
  }
  U32 nRoutes = 0;
  for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
    ROUTE rt{};
    rt.nCount = 2;
    rt.bRtNotShared = r % 2;
    rt.u32DateTime = 1700000000;
    rt.anWaypoint[1] = 2;
    std::snprintf(rt.sName, sizeof rt.sName, "R%02u", r);
    // Only routes added without the 0xFFFF refusal are counted.
    nRoutes += T_NAV_nAddRoute(&rt) != 0xFFFF;
  }
  EXPECT_GT(nRoutes, 40u);
  EXPECT_FALSE(openPoints() == FALSE);
  const T_NAV_EDIT_LIST_VIEW v = list(true);
  // There are more entries than waypoint slots, so the list holds routes beyond the waypoints.
  EXPECT_GT(v.nCount, T_NAV_MAX_WAYPOINTS);
  // Two more presses than entries: the highlight stops on the last entry.
  for (U32 i = 0; i < v.nCount + 2; ++i) down();
  render();
  EXPECT_EQ(list(true).nPosition, static_cast<S32>(v.nCount) - 1);
}

TEST_F(NavEdit, TheWaypointListsOrders) {
  const THREE t = three();
  // The title passed here does not matter for opening; three waypoints are enough.
  EXPECT_FALSE(T_NAV_EDIT_bSelectWaypointSetup(HearWaypoint, nullptr, Cursor_To, TRUE) == FALSE);
  T_NAV_EDIT_vResetState();
  SetSnws(4);  // above what this list offers: shown as "Waypoints", by name
  ASSERT_TRUE(openWaypoints());
  // A stored 4 opens as 3, which this list shows as "Waypoints" and sorts by name.
  EXPECT_EQ(list(false).eSortBy, 3u);
  EXPECT_EQ(entries(false), (std::vector<U16>{t.alfa, t.bravo, t.charlie}));
  struct Step {
    bool bRight;
    U32 u32Order;
    CLICKS click;
    std::vector<U16> order;
  };
  // From the shown 3, RIGHT goes to 1, as it would from 0. Every change is written to the store at
  // once, and a refused step clicks bad and changes nothing.
  const Step steps[] = {
      {true, 1, kGood, {t.bravo, t.charlie, t.alfa}},   // newest first
      {true, 2, kGood, {t.charlie, t.bravo, t.alfa}},   // nearest first
      {true, 2, kBad, {t.charlie, t.bravo, t.alfa}},    // the last offered
      {false, 1, kGood, {t.bravo, t.charlie, t.alfa}},  //
      {false, 0, kGood, {t.alfa, t.bravo, t.charlie}},  // by name
      {false, 0, kBad, {t.alfa, t.bravo, t.charlie}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.u32Order);
    EXPECT_TRUE(s.bRight ? right() : left());
    EXPECT_EQ(Clicks(), s.click);
    EXPECT_EQ(list(false).eSortBy, s.u32Order);
    EXPECT_EQ(Snws(), s.u32Order);
    EXPECT_EQ(entries(false), s.order);
    // Each change of order puts the highlight back on the sort row.
    EXPECT_EQ(list(false).nPosition, -1);
  }
  // A refused choice: LEFT on an entry.
  EXPECT_TRUE(down());
  Clicks();
  EXPECT_TRUE(left());
  EXPECT_EQ(Clicks(), kBad);
  // The refused LEFT leaves the list open.
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_WAYPOINT);
}

TEST_F(NavEdit, NoWaypointOpensNoWaypointListButThePointListAllTheSame) {
  // With no waypoints the waypoint list refuses to open and sends no mail.
  EXPECT_FALSE(openWaypoints());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  EXPECT_TRUE(Registrations().empty());
  // The point list returns FALSE yet opens.
  EXPECT_FALSE(openPoints());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_TWR_POINT);
  EXPECT_TRUE(down());
  // With no entries, moving down is refused.
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(right());  // the sort row: the next order
  EXPECT_EQ(Clicks(), kGood);
}

TEST_F(NavEdit, ThePointListsSixOrdersWithTheManOverboardPointFirst) {
  const U16 zulu = waypoint("ZULU", -100);  // made a man-overboard point below
  wp(zulu).u8Status = T_NAV_SLOT_MOB;
  wp(zulu).u32DateTime = 1500000000;
  const U16 hold = waypoint("HOLD", 200, 0, DEXEL_STAYMARK_ICON);
  const U16 beta = waypoint("BETA", 100);
  const U16 delta = waypoint("DELTA", 400);
  const U16 rc = route("CROSS", {beta, delta});
  // The list's route entries hold the route's index, the low 6 bits of the value route() returns.
  const U16 u16Route = rc & 0x3F;
  struct Case {
    U32 u32Order;
    std::vector<std::pair<U8, U16>> entries;  // type, index
  };
  const U8 W = TWR_POINT_TYPE_WPT, R = TWR_POINT_TYPE_ROUTE;
  // Order 0 sorts everything by name, routes included, with the man-overboard point first although
  // Z would come last. Order 3 holds waypoints without the staymark, order 4 only the staymark,
  // and order 5 only routes.
  const Case cases[] = {
      {0, {{W, zulu}, {W, beta}, {R, u16Route}, {W, delta}, {W, hold}}},
      {3, {{W, zulu}, {W, beta}, {W, delta}}},
      {4, {{W, hold}}},
      {5, {{R, u16Route}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u32Order);
    SetSnws(c.u32Order);
    // Each open closes the previous list first, so the stored order is read again.
    openPoints();
    const T_NAV_EDIT_LIST_VIEW v = list(true);
    ASSERT_EQ(v.nCount, c.entries.size());
    for (size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(v.au8Type[k], c.entries[k].first) << k;
      EXPECT_EQ(v.au16Entry[k], c.entries[k].second)
          << k << " of " << ::testing::PrintToString(entries(true));
    }
  }
  // By time and by distance too the man-overboard point leads.
  for (U32 u32Order : {1u, 2u}) {
    SetSnws(u32Order);
    openPoints();
    EXPECT_EQ(list(true).au16Entry[0], zulu) << u32Order;
  }
  // The six orders by keys: RIGHT from "Routes" is refused.
  SetSnws(0);
  openPoints();
  // RIGHT steps through orders 1 to 5 one at a time.
  for (U32 u32Order = 1; u32Order <= 5; ++u32Order) {
    EXPECT_TRUE(right());
    EXPECT_EQ(list(true).eSortBy, u32Order);
  }
  Clicks();
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), kBad);
  // The refused step leaves 5 in the store.
  EXPECT_EQ(Snws(), 5u);
}

TEST_F(NavEdit, AStoredOrderPastTheChoicesOpensAsTheLastAndStepsBack) {
  three();
  // 9 lies past every order offered.
  SetSnws(9);  // set from outside
  EXPECT_FALSE(openPoints());
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_TWR_POINT);
  // It opens as order 6, past the five RIGHT can reach, and shows no entries though three
  // waypoints exist.
  EXPECT_EQ(list(true).eSortBy, 6u);
  EXPECT_EQ(list(true).nCount, 0u);
  render();  // draws the sort row over seven choice texts, no further
  EXPECT_TRUE(right());
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_EQ(list(true).eSortBy, 6u);
  // LEFT steps back to 5 and writes 5 to the store.
  EXPECT_TRUE(left());
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_EQ(list(true).eSortBy, 5u);
  EXPECT_EQ(Snws(), 5u);
}

TEST_F(NavEdit, ChoosingClosesTheWaypointListBeforeItsCallbackAndThePointListAfter) {
  const THREE t = three();
  // The waypoint list: closed when the callback runs.
  ASSERT_TRUE(openWaypoints());
  // The first entry by name is ALFA.
  down();
  Clicks();
  EXPECT_TRUE(right());
  EXPECT_EQ(s_heard.nCalls, 1);
  EXPECT_EQ(s_heard.u32Slot, t.alfa);
  // The waypoint list is already closed when its callback runs.
  EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_NONE);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  // The point list: open while the callback runs, closed after.
  s_heard = HEARD{};
  ASSERT_TRUE(openPoints());
  down();
  // The second entry in name order is BRAVO; there are no routes here.
  down();
  EXPECT_TRUE(right());
  EXPECT_EQ(s_heard.nCalls, 1);
  EXPECT_EQ(s_heard.point.nIndex, t.bravo);
  EXPECT_EQ(s_heard.point.nType, TWR_POINT_TYPE_WPT);
  // The point list is still open during its callback.
  EXPECT_EQ(s_heard.eStateAtCall, NAV_EDIT_SELECT_TWR_POINT);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  // EXIT hands nothing over.
  s_heard = HEARD{};
  // EXIT on either list clicks good and closes it without a callback.
  for (bool bPoint : {false, true}) {
    ASSERT_TRUE(bPoint ? openPoints() : openWaypoints());
    down();
    Clicks();
    EXPECT_TRUE(key(KEY_EXIT));
    EXPECT_EQ(Clicks(), kGood);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  }
  EXPECT_EQ(s_heard.nCalls, 0);
}

TEST_F(NavEdit, AConfirmedChoiceIsHandedOverByTheAnswer) {
  const THREE t = three();
  struct Case {
    bool bPoint;
    bool bYes;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.bPoint ? "point" : "waypoint") + (c.bYes ? " yes" : " no"));
    s_heard = HEARD{};
    ASSERT_TRUE(c.bPoint ? openPoints(Save_Changes) : openWaypoints(Save_Changes));
    down();
    // Boxes are counted before the choice, so box(u32Before) reads the box this choice opens.
    const U32 u32Before = boxes();
    Clicks();
    EXPECT_TRUE(right());
    EXPECT_EQ(Clicks(), kGood);
    const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
    EXPECT_STREQ(b.acStatement, "Save Changes?");
    // The list stays open under the question, and its callback waits for the answer.
    EXPECT_EQ(T_NAV_EDIT_eState(), c.bPoint ? NAV_EDIT_SELECT_TWR_POINT : NAV_EDIT_SELECT_WAYPOINT)
        << "open under the box";
    EXPECT_EQ(s_heard.nCalls, 0);
    answer(c.bYes ? b.pYes : b.pNo);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
    // Only "yes" hands over the choice; either answer closes the list.
    EXPECT_EQ(s_heard.nCalls, c.bYes ? 1 : 0);
    if (c.bYes) {
      EXPECT_EQ(c.bPoint ? s_heard.point.nIndex : s_heard.u32Slot, t.alfa);
    }
    // The box is cleared so the next case opens its own.
    T_MESSAGEBOX_vResetConfState();
  }
}

TEST_F(NavEdit, ThePointActionPopup) {
  const THREE t = three();
  ASSERT_TRUE(openPoints());
  down();
  // The popup is entered with no question of its own.
  T_NAV_EDIT_vEnterPointActionForTest(HearAction, nullptr);
  render();  // the popup's drawing counts two actions
  Clicks();
  // UP from the first action is refused, DOWN to the second is taken, and DOWN past it is refused:
  // there are two actions.
  EXPECT_TRUE(up());
  EXPECT_EQ(Clicks(), kBad);
  EXPECT_TRUE(down());
  EXPECT_EQ(Clicks(), kGood);
  EXPECT_TRUE(down());
  EXPECT_EQ(Clicks(), kBad);
  // RIGHT chooses action 1, the second, with the highlighted point ALFA.
  EXPECT_TRUE(right());
  EXPECT_EQ(s_heard.nCalls, 1);
  EXPECT_EQ(s_heard.u32Action, 1u);
  EXPECT_EQ(s_heard.point.nIndex, t.alfa);
  EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_NONE);
  // EXIT and LEFT go back to the saved state (the list), which is then
  // cleared; the popup's own question is the one asked.
  for (U32 u32Key : {KEY_EXIT, KEY_CURSOR}) {
    ASSERT_TRUE(openPoints());
    T_NAV_EDIT_vEnterPointActionForTest(HearAction, nullptr);
    Clicks();
    EXPECT_TRUE(key(u32Key, CURSOR_WEST));
    EXPECT_EQ(Clicks(), u32Key == KEY_EXIT ? kGood : kNoClick);
    EXPECT_EQ(T_NAV_EDIT_eState(), NAV_EDIT_SELECT_TWR_POINT);
  }
  down();
  // With a question given, RIGHT asks the popup's question, "Delete Group?", instead of handing
  // over the action.
  T_NAV_EDIT_vEnterPointActionForTest(HearAction, Delete_Group);
  const U32 u32Before = boxes();
  EXPECT_TRUE(right());
  EXPECT_STREQ(box(u32Before).acStatement, "Delete Group?");
  T_MESSAGEBOX_vResetConfState();
}

TEST_F(NavEdit, TheDetailBoxDropsTheSecondsWhenTimeAndDateDoNotFit) {
  u32(DBID_SITF, 0);  // the 12-hour clock
  u32(DBID_SIDF, 0);
  const U16 a1 = waypoint("A1");
  const U16 a2 = waypoint("A2");
  wp(a1).u32DateTime = 1600000020;  // the same minute, 7 seconds apart
  wp(a2).u32DateTime = 1600000027;
  // Both waypoints share one position, so their rows differ only by time.
  wp(a2).pt = wp(a1).pt;
  // The time line of the highlighted row's detail box: equal for both rows
  // when the seconds are dropped.
  auto timeLine = [&](S32 nRow) {
    openPoints();
    for (S32 i = 0; i <= nRow; ++i) down();
    G_BMP_vSet(&m_bitmap, kPaper);
    render();
  };
  auto sameLine = [&] {
    timeLine(0);
    const T_NAV_EDIT_LIST_VIEW v = list(true);
    std::vector<COLOR> first;
    // This strip from 96 to 70 rows above the box's bottom holds the detail box's time line.
    for (S32 y = v.s32Bottom - 96; y < v.s32Bottom - 70; ++y) {
      for (S32 x = v.s32Left; x < v.s32Left + static_cast<S32>(v.u32Width); ++x) first.push_back(at(x, y));
    }
    timeLine(1);
    std::vector<COLOR> second;
    for (S32 y = v.s32Bottom - 96; y < v.s32Bottom - 70; ++y) {
      for (S32 x = v.s32Left; x < v.s32Left + static_cast<S32>(v.u32Width); ++x) second.push_back(at(x, y));
    }
    // Without seconds the two time lines, 7 seconds apart in the same minute, draw alike.
    return std::pair{first == second, v.u32Width};
  };
  for (U32 u32Language : {static_cast<U32>(LANGUAGE_ENGLISH), static_cast<U32>(LANGUAGE_KOREAN)}) {
    SCOPED_TRACE(u32Language);
    setLanguage(u32Language);
    const auto [bSame, u32Width] = sameLine();
    EXPECT_TRUE(bSame) << "a box " << u32Width << " wide shows no seconds";
  }
  // A long route name widens the box: the seconds come back.
  route("WWWWWWWWWWWWWWWWWWW", {a1, a2});
  for (U32 u32Language : {static_cast<U32>(LANGUAGE_ENGLISH), static_cast<U32>(LANGUAGE_KOREAN)}) {
    SCOPED_TRACE(u32Language);
    setLanguage(u32Language);
    const auto [bSame, u32Width] = sameLine();
    EXPECT_FALSE(bSame) << "a box " << u32Width << " wide shows the seconds";
    EXPECT_GT(u32Width, 300u);
  }
}

TEST_F(NavEdit, ListsDrawAtTheirPlacesNarrowAndWide) {
  const THREE t = three();
  for (U32 u32Language : {static_cast<U32>(LANGUAGE_ENGLISH), static_cast<U32>(LANGUAGE_KOREAN)}) {
    SCOPED_TRACE(u32Language);
    setLanguage(u32Language);
    for (bool bPoint : {false, true}) {
      ASSERT_TRUE(bPoint ? openPoints() : openWaypoints());
      G_BMP_vSet(&m_bitmap, kPaper);
      render();
      const T_NAV_EDIT_LIST_VIEW v = list(bPoint);
      // The box's place is the same in both languages and in both lists.
      EXPECT_EQ(v.s32Left, 265);
      EXPECT_EQ(v.s32Bottom, 185);
      EXPECT_EQ(at(v.s32Left, 300), slotColour(32)) << "the frame's left side";
      EXPECT_EQ(at(v.s32Left + 5, 460), slotColour(239)) << "the title strip";
      EXPECT_EQ(at(v.s32Left + 1, 387), slotColour(241)) << "the sort row's bold frame";
      // Three rows 40 pixels apart show slot 236 at the same x.
      for (S32 y : {346, 306, 266}) EXPECT_EQ(at(v.s32Left + 20, y), slotColour(236)) << y;
      // Down: the detail box under the box's bottom edge.
      down();
      G_BMP_vSet(&m_bitmap, kPaper);
      render();
      EXPECT_EQ(at(v.s32Left + 1, 346), slotColour(241)) << "the highlighted row's frame";
      // The detail box is drawn below the list's bottom edge at 185.
      EXPECT_EQ(at(v.s32Left, 185 - 135), slotColour(32)) << "the detail box";
      EXPECT_EQ(at(v.s32Left + 5, 185 - 100), slotColour(239));
      const std::string sPath = std::string(SUPPORT_zBinaryDir()) + "/nav_edit_" +
                                (bPoint ? "point" : "waypoint") +
                                (u32Language == LANGUAGE_ENGLISH ? "_narrow.png" : "_wide.png");
      // The picture is written out for a person to look at; the test asks only that the write
      // succeeds.
      EXPECT_TRUE(PNGDUMP_bWriteBitmap(sPath.c_str(), &m_bitmap)) << sPath;
    }
  }
  // The stored names stay narrow: the lists widened copies.
  for (U16 u : {t.alfa, t.bravo, t.charlie})
    EXPECT_STREQ(wp(u).sName, u == t.alfa ? "ALFA" : u == t.bravo ? "BRAVO" : "CHARLIE");
}

}  // namespace

}  // namespace test_nav_edit
