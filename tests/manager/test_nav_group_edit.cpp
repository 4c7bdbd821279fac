// The manager's form windows and action menus in the test's own thread:
// the stepping of values, the character cursor over the position masks,
// the exit with and without "Save Changes?" and the name counters, the
// position checks, the names as they are stored, default names, copies,
// the group and route content edits with their undo, the waypoint settings
// dialog, and the menus' keys, actions and placement.
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"
#include "manager_fixture.h"

namespace test_nav_group_edit {

using namespace mgrtest;

namespace {

class ManagerEdit : public Manager {
 protected:
  void SetUp() override {
    Manager::SetUp();
    for (int i = 1; i <= 11; ++i) {
      char ac[8];
      std::snprintf(ac, sizeof ac, "WP%03d", i);
      wps.push_back(waypoint(ac, 100.0 * i, 0));
      link(root(), wps.back());
    }
    lake = groupOf("LAKE", root(), {});
    r1 = route("RT001", {wps[0], wps[1], wps[2]});
    link(root(), r1);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(root()));
    H_DATABASE_bUpdateEverythingS32(DBID_SWID, 11, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    open();
  }
  std::vector<U16> wps;
  U16 lake = 0xFFFF, r1 = 0xFFFF;

  static POPUP_EDIT_WINDOW* win() {
    POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
    if (p == nullptr || p->pDrawFunc != T_NAV_GROUP_vEditWindowDraw) return nullptr;
    return reinterpret_cast<POPUP_EDIT_WINDOW*>(p);
  }
  static EDIT_FIELD& row(U32 i) { return win()->pEditFields[i]; }
  static std::string text(U32 i) { return row(i).value_string; }
  static S32 swid() {
    S32 n = -1;
    H_DATABASE_bFetchS32(DBID_SWID, &n, nullptr, nullptr);
    return n;
  }
  // The selection moved down to row i (from row 0).
  static void down(U32 n) {
    for (U32 i = 0; i < n; ++i) pad(CURSOR_SOUTH);
    Clicks();
  }
  // The row's text replaced, as the character editor leaves it.
  static void setText(U32 i, const char* z) {
    std::memset(row(i).value_string, 0, std::strlen(z) + 2);
    std::strcpy(row(i).value_string, z);
    win()->bDirty = TRUE;
  }
  // The button (the last row) pressed.
  static void save() {
    U32 n = 0;
    while (win()->pEditFields[n + 1].name != nullptr) ++n;
    down(n);
    pad(CURSOR_EAST);
  }
  static std::string name(U16 u16Slot) {
    return std::string(wp(u16Slot).sName, strnlen(wp(u16Slot).sName, 12));
  }
  // The slot of the waypoint of that name, 0xFFFF for none.
  static U16 named(const char* z) {
    for (U16 i = 0; i < 3000; ++i) {
      const WAYPOINT& w = wp(i);
      if ((w.u8Status == T_NAV_SLOT_WAYPOINT || w.u8Status == T_NAV_SLOT_MOB) && name(i) == z) return i;
    }
    return 0xFFFF;
  }
};

// --- stepping ---------------------------------------------------------------------------------

TEST(ManagerEditStep, EveryTypeStepsItsSetAndWraps) {
  struct ROW {
    const char* zWhat;
    GROUP_MGR_EDIT_TYPE eType;
    const U16* pList;
    U16 nList;
    U16 u16Old;
    bool bForward;
    U16 u16Expected;
  };
  const ROW rows[] = {
      {"blank or digit: blank to 0", EDIT_TYPE_00, nullptr, 0, ' ', true, '0'},
      {"blank or digit: 9 wraps to blank", EDIT_TYPE_00, nullptr, 0, '9', true, ' '},
      {"blank or digit: blank back to 9", EDIT_TYPE_00, nullptr, 0, ' ', false, '9'},
      {"0-1 wraps", EDIT_TYPE_01, nullptr, 0, '1', true, '0'},
      {"0-3 back wraps", EDIT_TYPE_03, nullptr, 0, '0', false, '3'},
      {"0-5: 5 wraps to 0", EDIT_TYPE_05, nullptr, 0, '5', true, '0'},
      {"0-7: 7 wraps to 0", EDIT_TYPE_07, nullptr, 0, '7', true, '0'},
      {"0-9: 0 back to 9", EDIT_TYPE_09, nullptr, 0, '0', false, '9'},
      {"a digit set: a stranger gives the alphabet's first", EDIT_TYPE_05, nullptr, 0, 'x', true, 'A'},
      {"text: A to B", EDIT_TYPE_CHAR, nullptr, 0, 'A', true, 'B'},
      {"text: Z to a", EDIT_TYPE_CHAR, nullptr, 0, 'Z', true, 'a'},
      {"text: + wraps to A", EDIT_TYPE_CHAR, nullptr, 0, '+', true, 'A'},
      {"text: A back to +", EDIT_TYPE_CHAR, nullptr, 0, 'A', false, '+'},
      {"text: an empty place counts as a blank", EDIT_TYPE_CHAR, nullptr, 0, 0, true, '-'},
      {"north to south", EDIT_TYPE_NS, nullptr, 0, 'N', true, 'S'},
      {"south to north", EDIT_TYPE_NS, nullptr, 0, 'S', false, 'N'},
      {"east to west", EDIT_TYPE_EW, nullptr, 0, 'E', true, 'W'},
      {"a hemisphere stranger stays", EDIT_TYPE_NS, nullptr, 0, 'X', true, 'X'},
      {"yes/no", EDIT_TYPE_YESNO, nullptr, 0, 1, true, 0},
      {"yes/no from a stranger", EDIT_TYPE_YESNO, nullptr, 0, 5, true, 0},
      {"icon 71 wraps to 0", EDIT_TYPE_ICON, nullptr, 0, 71, true, 0},
      {"icon 0 back to 71", EDIT_TYPE_ICON, nullptr, 0, 0, false, 71},
      {"list wraps", EDIT_TYPE_STRING_LIST, nullptr, 9, 8, true, 0},
      {"list back wraps", EDIT_TYPE_STRING_LIST, nullptr, 9, 0, false, 8},
      {"alerts: after 52 comes 58, not the MOB icon", EDIT_TYPE_ICON_ARRAY, ICONCATEGORY_ALERTS_ARRAY, 6, 3,
       true, 5},
      {"alerts: before 58 comes 52", EDIT_TYPE_ICON_ARRAY, ICONCATEGORY_ALERTS_ARRAY, 6, 5, false, 3},
      {"the MOB list keeps its one entry", EDIT_TYPE_ICON_ARRAY, ICONCATEGORY_MOB_ARRAY, 1, 0, true, 0},
      {"colour 15 wraps to 0", EDIT_TYPE_COLOR, nullptr, 0, 15, true, 0},
      {"colour 0 back to 15", EDIT_TYPE_COLOR, nullptr, 0, 0, false, 15},
      {"style 3 wraps to 0", EDIT_TYPE_TRACKSTYLE, nullptr, 0, 3, true, 0},
      {"wide text: Z to a", EDIT_TYPE_CHAR_U, nullptr, 0, 'Z', true, 'a'},
      {"wide text: an empty place counts as a blank", EDIT_TYPE_CHAR_U, nullptr, 0, 0, false, '9'},
      {"type: none to the first", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 0xFDFF, true, 0xFDD0},
      {"type: 0xFDD2 left out forward", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 0xFDD1, true, 0xFDD3},
      {"type: 0xFDD2 left out backward", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 0xFDD3, false, 0xFDD1},
      {"type: the first back to none", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 0xFDD0, false, 0xFDFF},
      {"type: the last to none", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 0xFDED, true, 0xFDFF},
      {"type: a letter backward to the last", EDIT_TYPE_MIXED_CHAR, nullptr, 0, 'A', false, 0xFDED},
      {"no rule", static_cast<GROUP_MGR_EDIT_TYPE>('Q'), nullptr, 0, 'A', true, 255},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    EXPECT_EQ(
        T_NAV_GROUP_cEditWindowStepValue(r.pList, r.nList, r.u16Old, r.eType, r.bForward ? TRUE : FALSE),
        r.u16Expected);
  }
  // Every letter of the alphabet forward and back again.
  const std::string sAlphabet = Alphabet[0];
  for (size_t i = 0; i < sAlphabet.size(); ++i) {
    const U16 u16Next =
        T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, static_cast<U8>(sAlphabet[i]), EDIT_TYPE_CHAR, TRUE);
    EXPECT_EQ(u16Next, static_cast<U8>(sAlphabet[(i + 1) % sAlphabet.size()])) << i;
    EXPECT_EQ(T_NAV_GROUP_cEditWindowStepValue(nullptr, 0, u16Next, EDIT_TYPE_CHAR, FALSE),
              static_cast<U8>(sAlphabet[i]));
  }
}

// --- the character cursor ----------------------------------------------------------------------------

// EAST walks the latitude and longitude rows over the mask's letters only,
// in each of the three position formats.
TEST_F(ManagerEdit, TheCursorStopsOnTheMaskLettersOfEachFormat) {
  struct ROW {
    U32 u32Format;
    const char* zLatMask;
    std::vector<int> latStops, lonStops;
  };
  const ROW rows[] = {
      {5, "S 79 99999 ", {1, 3, 4, 6, 7, 8, 9, 10}, {1, 3, 4, 5, 7, 8, 9, 10, 11}},
      {6, "S 79 59 999 ", {1, 3, 4, 6, 7, 9, 10, 11}, {1, 3, 4, 5, 7, 8, 10, 11, 12}},
      {7, "S 79 59 99 ", {1, 3, 4, 6, 7, 9, 10}, {1, 3, 4, 5, 7, 8, 10, 11}},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.u32Format);
    u32(DBID_SIPF, r.u32Format);
    showAt(root(), wps[4]);
    run(T_NAV_GROUP_vEditWaypoint);
    ASSERT_NE(win(), nullptr);
    EXPECT_STREQ(row(4).candidate_mask, r.zLatMask);
    EXPECT_EQ(row(4).string_len, std::strlen(row(4).candidate_mask)) << text(4);
    EXPECT_EQ(row(5).string_len, std::strlen(row(5).candidate_mask)) << text(5);
    T_NAV_GROUP_vSetTextEntryForTest(TRUE);
    for (U32 u32Row : {4u, 5u}) {
      down(u32Row == 4 ? 4 : 0);
      if (u32Row == 5) {
        press(KEY_EXIT);  // the latitude confirmed
        pad(CURSOR_SOUTH);
        T_NAV_GROUP_vSetTextEntryForTest(TRUE);
      }
      std::vector<int> stops;
      const std::vector<int>& expected = u32Row == 4 ? r.latStops : r.lonStops;
      for (size_t i = 0; i < expected.size(); ++i) {
        pad(CURSOR_EAST);
        stops.push_back(row(u32Row).highlight);
      }
      EXPECT_EQ(stops, expected) << text(u32Row);
    }
    T_NAV_GROUP_vSetTextEntryForTest(FALSE);
    T_NAV_GROUP_vShutdown();
    open();
  }
}

// The first position toggles the hemisphere; the degrees' tens take 0-7;
// EAST past a short name appends a blank; WEST from the first character
// selects the row whole again.
TEST_F(ManagerEdit, CharactersStepByTheirMaskLetter) {
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vEditWaypoint);
  down(4);
  T_NAV_GROUP_vSetTextEntryForTest(TRUE);
  pad(CURSOR_EAST);
  EXPECT_EQ(Clicks(), kGood);
  const char cHemisphere = text(4)[0];
  pad(CURSOR_NORTH);
  EXPECT_EQ(text(4)[0], cHemisphere == 'N' ? 'S' : 'N');
  EXPECT_TRUE(win()->bDirty);
  EXPECT_EQ(Clicks(), kNoClick) << "a step sounds nothing";
  pad(CURSOR_EAST);
  EXPECT_EQ(row(4).highlight, 3);
  row(4).value_string[2] = '7';
  pad(CURSOR_NORTH);
  EXPECT_EQ(text(4)[2], '0') << "the tens of degrees wrap at 7";
  pad(CURSOR_WEST);
  EXPECT_EQ(row(4).highlight, 1);
  EXPECT_EQ(Clicks(), kGood);
  pad(CURSOR_WEST);
  EXPECT_EQ(row(4).highlight, 0);
  EXPECT_EQ(Clicks(), kGood);
  T_NAV_GROUP_vShutdown();

  // A name of five letters: EAST to the sixth place appends a blank.
  open();
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vEditWaypoint);
  for (int i = 0; i < 6; ++i) pad(CURSOR_EAST);
  EXPECT_EQ(row(0).highlight, 6);
  EXPECT_EQ(text(0), "WP005 ");
}

// --- exit and the counters ------------------------------------------------------------------------------

TEST_F(ManagerEdit, ExitClosesOrAsksAndPutsTheCounterBack) {
  struct ROW {
    const char* zWhat;
    bool bChange;  // a value changed before EXIT
    int nAnswer;   // 0 none, 1 yes, 2 no
    bool bStored;  // WP012 stored afterwards
  };
  const ROW rows[] = {
      {"unchanged: closed without a question", false, 0, false},
      {"changed, Yes: saved", true, 1, true},
      {"changed, No: nothing saved", true, 2, false},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    H_DATABASE_bUpdateEverythingS32(DBID_SWID, 11, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    run(T_NAV_GROUP_vNewWaypoint);
    ASSERT_NE(win(), nullptr);
    EXPECT_EQ(text(0), "WP012");
    EXPECT_EQ(swid(), 12) << "the counter moves when the window opens";
    if (r.bChange) {
      down(3);
      pad(CURSOR_EAST);  // Visibility: Hidden
    }
    Clicks();
    const U32 u32Before = boxes();
    EXPECT_TRUE(press(KEY_EXIT));
    EXPECT_EQ(swid(), 11) << "EXIT puts the counter back whatever follows";
    EXPECT_EQ(boxes() - u32Before, r.bChange ? 1u : 0u);
    if (!r.bChange) {
      EXPECT_EQ(win(), nullptr);
      EXPECT_EQ(Clicks(), kGood);
    } else {
      const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
      EXPECT_STREQ(b.acStatement, "Save Changes?");
      EXPECT_NE(win(), nullptr) << "open until answered";
      answer(r.nAnswer == 1 ? b.pYes : b.pNo);
      EXPECT_EQ(win(), nullptr);
    }
    const U16 u16New = named("WP012");
    EXPECT_EQ(u16New != 0xFFFF, r.bStored);
    if (u16New != 0xFFFF) {
      EXPECT_TRUE(wp(u16New).bHide);
      EXPECT_TRUE(holds(root(), u16New));
      T_NAV_bDeleteWaypoint(u16New, FALSE);
    }
  }
  // Saved by its button the counter stays advanced.
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, 11, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  run(T_NAV_GROUP_vNewWaypoint);
  save();
  EXPECT_EQ(win(), nullptr);
  const U16 u16New = named("WP012");
  ASSERT_NE(u16New, 0xFFFF);
  EXPECT_EQ(swid(), 12);
  EXPECT_EQ(highlighted(), u16New);
  S32 nClwc = -1;
  H_DATABASE_bFetchS32(DBID_CLWC, &nClwc, nullptr, nullptr);
  EXPECT_EQ(nClwc, u16New);
}

// Default names: "WP" or "IC" with the next number; the wide languages the
// number alone (Korean led by the no-type character).
TEST_F(ManagerEdit, DefaultNamesByModeAndLanguage) {
  run(T_NAV_GROUP_vNewWaypoint);
  EXPECT_EQ(text(0), "WP012");
  press(KEY_EXIT);
  u32(DBID_SICE, TRUE);
  run(T_NAV_GROUP_vNewWaypoint);
  EXPECT_EQ(text(0), "IC012");
  press(KEY_EXIT);
  u32(DBID_SICE, FALSE);
  for (U32 u32Language : {22u, 23u}) {
    SCOPED_TRACE(u32Language);
    u32(DBID_SLNG, u32Language);
    U_WSTRING_vUpdateCurrentLanguage();
    run(T_NAV_GROUP_vNewWaypoint);
    ASSERT_NE(win(), nullptr);
    const auto* p = reinterpret_cast<const U8*>(row(0).value_string);
    std::vector<U16> chars;
    for (int i = 0; i < 8 && (p[2 * i] != 0 || p[2 * i + 1] != 0); ++i)
      chars.push_back(U16(p[2 * i] << 8 | p[2 * i + 1]));
    if (u32Language == 23) {
      EXPECT_EQ(chars, (std::vector<U16>{0xFDFF, '0', '1', '2'}));
      EXPECT_EQ(row(0).type, EDIT_TYPE_MIXED_CHAR);
    } else {
      EXPECT_EQ(chars, (std::vector<U16>{'0', '1', '2'}));
      EXPECT_EQ(row(0).type, EDIT_TYPE_CHAR_U);
    }
    press(KEY_EXIT);
  }
  u32(DBID_SLNG, 0);
  U_WSTRING_vUpdateCurrentLanguage();
  // A group's default name and its counter, put back by EXIT.
  H_DATABASE_bUpdateEverythingS32(DBID_SGID, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  run(T_NAV_GROUP_vNewGroup);
  EXPECT_EQ(text(0), "GP007");
  press(KEY_EXIT);
  S32 nGid = 0;
  H_DATABASE_bFetchS32(DBID_SGID, &nGid, nullptr, nullptr);
  EXPECT_EQ(nGid, 7);
}

// A new group that opens no window leaves "SGID" as it was.
TEST_F(ManagerEdit, NewGroupRefusedLeavesTheCounter) {
  H_DATABASE_bUpdateEverythingS32(DBID_SGID, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(r1, 0xFFFF));
  run(T_NAV_GROUP_vNewGroup);
  EXPECT_EQ(win(), nullptr);
  S32 nGid = 0;
  H_DATABASE_bFetchS32(DBID_SGID, &nGid, nullptr, nullptr);
  EXPECT_EQ(nGid, 7);
}

// --- positions and names -----------------------------------------------------------------------------------

TEST_F(ManagerEdit, PositionsTakenAndRefused) {
  // The texts as the formatter writes them, then patched at their places.
  auto fmt = [](DATA_TYPE e, double d) {
    char ac[72] = {};
    U_NAV_vFormatPosition(e, d, ac, F_DD_MM_MMM, 0, IPS_SPACE);
    return std::string(ac);
  };
  struct ROW {
    const char* zWhat;
    DATA_TYPE eRow;
    double dDegrees;
    std::vector<std::pair<size_t, char>> patch;
    double dExpected;  // the degrees stored, NaN when refused
    const char* zNote;
  };
  const double kNo = std::nan("");
  const ROW rows[] = {
      {"180 degrees taken", D_POSITION_LON, 180.0, {}, 180.0, ""},
      {"a thousandth beyond refused", D_POSITION_LON, 180.0, {{11, '1'}}, kNo, "Invalid Longitude"},
      {"79 59.999, whose metres do not come back, refused",
       D_POSITION_LAT,
       79.5,
       {{5, '5'}, {6, '9'}, {8, '9'}, {9, '9'}, {10, '9'}},
       kNo,
       ""},
      {"79 50 taken", D_POSITION_LAT, 79.5, {{5, '5'}, {6, '0'}}, 79.0 + 50.0 / 60.0, ""},
      {"a latitude that does not read refused", D_POSITION_LAT, 44.5, {{2, 'x'}}, kNo, ""},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zWhat);
    showAt(root(), wps[4]);
    const POINT ptBefore = wp(wps[4]).pt;
    run(T_NAV_GROUP_vEditWaypoint);
    ASSERT_NE(win(), nullptr);
    std::string s = fmt(r.eRow, r.dDegrees);
    for (auto [i, c] : r.patch) s[i] = c;
    setText(r.eRow == D_POSITION_LAT ? 4 : 5, s.c_str());
    notes();
    Clicks();
    save();
    const CLICKS c = Clicks();
    const std::vector<std::string> v = notes();
    if (!std::isnan(r.dExpected)) {
      EXPECT_EQ(win(), nullptr) << s;
      POSITION pos{};
      EXPECT_EQ(nv_MeterToDegr(&wp(wps[4]).pt, &pos), NV_OK);
      EXPECT_NEAR(r.eRow == D_POSITION_LAT ? pos.lat : pos.lon, r.dExpected, 1e-4);
    } else {
      EXPECT_NE(win(), nullptr) << "the window stays: " << s;
      EXPECT_EQ(c.nBad, 1);
      EXPECT_EQ(wp(wps[4]).pt.y, ptBefore.y);
      EXPECT_EQ(wp(wps[4]).pt.x, ptBefore.x);
      EXPECT_EQ(v.empty() ? std::string() : v.back(), r.zNote);
    }
    T_NAV_GROUP_vShutdown();
    open();
  }
}

// A name changed alone keeps the position bit for bit (the texts are not
// read back) and the waypoint's id; one digit changed reads both texts.
TEST_F(ManagerEdit, AnUntouchedPositionStaysBitForBit) {
  WAYPOINT& w = wp(wps[4]);
  w.pt.x += 1;  // a position the texts cannot show exactly
  const POINT pt = w.pt;
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vEditWaypoint);
  setText(0, "HARBOUR");
  save();
  EXPECT_EQ(name(wps[4]), "HARBOUR");
  EXPECT_EQ(w.pt.x, pt.x);
  EXPECT_EQ(w.pt.y, pt.y);
  EXPECT_TRUE(holds(root(), wps[4]));
}

// Editing a not-shared waypoint or group renames it in place: same id,
// partition and links.
TEST_F(ManagerEdit, RenamingANotSharedItemKeepsItsId) {
  WAYPOINT priv{};
  priv.u8Status = T_NAV_SLOT_WAYPOINT;
  priv.bWpNotShared = TRUE;
  priv.pt = Mercator(kLat, kLon);
  std::memcpy(priv.sName, "PRIV", 4);
  const U16 u16Wp = T_NAV_nAddWaypoint(&priv, TRUE);
  GROUP_HEADER h{};
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  h.bWpNotShared = TRUE;
  h.u32DateTime = 1700000000;
  h.u16ParentIndex = h.u16FirstBodyIndex = 0xFFFF;
  std::memcpy(h.sName, "SECRET", 6);
  const U16 u16Group = T_NAV_GROUP_DATA_nNewGroup(&h);
  link(root(), u16Group);
  link(u16Group, u16Wp);
  showAt(u16Group, u16Wp);
  run(T_NAV_GROUP_vEditWaypoint);
  setText(0, "PRIV2");
  save();
  EXPECT_EQ(name(u16Wp), "PRIV2");
  EXPECT_TRUE(wp(u16Wp).bWpNotShared);
  EXPECT_TRUE(holds(u16Group, u16Wp));
  showAt(root(), u16Group);
  run(T_NAV_GROUP_vEditGroup);
  setText(0, "SECRET2");
  save();
  EXPECT_EQ(std::string(hdr(u16Group).sName, 7), "SECRET2");
  EXPECT_TRUE(hdr(u16Group).bWpNotShared);
  EXPECT_TRUE(holds(root(), u16Group));
  EXPECT_TRUE(holds(u16Group, u16Wp));
}

// In the 8-bit languages and in the wide-text ones alike (a wide blank is
// 00 20, its first byte 0): trailing blanks go, a blank waypoint name is
// refused, and a blank group name renames nothing and creates nothing.
TEST_F(ManagerEdit, NamesLoseTrailingBlanksAndBlankNamesStoreNothing) {
  // The row's text as the character editor leaves it in the language.
  const auto setName = [](const char* z) {
    if (U_WSTRING_bIsUnicodeLanguage() == FALSE) return setText(0, z);
    const U32 n = static_cast<U32>(std::strlen(z));
    std::memset(row(0).value_string, 0, 2 * n + 2);
    for (U32 i = 0; i < n; ++i) row(0).value_string[2 * i + 1] = z[i];
    win()->bDirty = TRUE;
  };
  // A stored name as 8-bit text: a wide one (its first byte 0) narrowed.
  const auto stored = [](const char* p, U32 nBytes) {
    if (p[0] != 0) return std::string(p, strnlen(p, nBytes));
    std::string s;
    for (U32 i = 0; i + 1 < nBytes && (p[i] != 0 || p[i + 1] != 0); i += 2) s += p[i] == 0 ? p[i + 1] : '?';
    return s;
  };
  const auto groups = [] {
    U32 n = 0;
    for (U16 i = 0; i < 3000; ++i) n += wp(i).u8Status == T_NAV_SLOT_GROUP_HEADER ? 1 : 0;
    return n;
  };
  for (U32 u32Language : {0u, 22u, 26u}) {
    SCOPED_TRACE(u32Language);
    u32(DBID_SLNG, u32Language);
    U_WSTRING_vUpdateCurrentLanguage();
    T_NAV_GROUP_vShutdown();
    open();
    showAt(root(), wps[4]);
    run(T_NAV_GROUP_vEditWaypoint);
    setName("AB  ");
    save();
    EXPECT_EQ(stored(wp(wps[4]).sName, 12), "AB");
    run(T_NAV_GROUP_vEditWaypoint);
    setName("   ");
    Clicks();
    save();
    EXPECT_EQ(Clicks().nBad, 1);
    EXPECT_NE(win(), nullptr) << "a blank waypoint name is refused";
    EXPECT_EQ(stored(wp(wps[4]).sName, 12), "AB");
    T_NAV_GROUP_vShutdown();
    open();
    // A blank name for an existing group or route: the window closes and
    // the stored name stays.
    struct EDIT {
      U16 u16Id;
      void (*pfnOpen)(U32);
      std::function<std::string()> name;
      const char* zKept;
    };
    const EDIT edits[] = {
        {lake, T_NAV_GROUP_vEditGroup, [&] { return stored(hdr(lake).sName, 12); }, "LAKE"},
        {r1, T_NAV_GROUP_vEditRoute, [&] { return stored(rt(r1).sName, 20); }, "RT001"},
    };
    for (const EDIT& e : edits) {
      showAt(root(), e.u16Id);
      run(e.pfnOpen);
      setName("   ");
      save();
      EXPECT_EQ(win(), nullptr);
      EXPECT_EQ(e.name(), e.zKept) << "a blank name stores nothing";
      T_NAV_GROUP_vSwitchToBrowseMode();
    }
    const U32 u32Groups = groups();
    run(T_NAV_GROUP_vNewGroup);
    ASSERT_NE(win(), nullptr);
    setName("  ");
    save();
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(groups(), u32Groups) << "a blank new group is not created";
    EXPECT_EQ(view().eMode, MODE_BROWSE);
  }
  u32(DBID_SLNG, 0);
  U_WSTRING_vUpdateCurrentLanguage();
}

// Save As: the same name refused with its error, another waypoint's name
// taken (a second waypoint of that name).
TEST_F(ManagerEdit, SaveAsWantsANewName) {
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vSaveAsWaypoint);
  EXPECT_EQ(text(0), "WP005");
  notes();
  Clicks();
  save();
  EXPECT_EQ(Clicks().nBad, 1);
  EXPECT_EQ(notes(), std::vector<std::string>{"You must specify a new name"});
  EXPECT_NE(win(), nullptr);
  setText(0, "WP006");
  pad(CURSOR_EAST);
  EXPECT_EQ(win(), nullptr);
  U32 n = 0;
  U16 u16Copy = 0xFFFF;
  for (U16 i = 0; i < 3000; ++i) {
    if (wp(i).u8Status == T_NAV_SLOT_WAYPOINT && name(i) == "WP006") {
      ++n;
      if (i != wps[5]) u16Copy = i;
    }
  }
  EXPECT_EQ(n, 2u);
  ASSERT_NE(u16Copy, 0xFFFF);
  EXPECT_EQ(wp(u16Copy).pt.y, wp(wps[4]).pt.y);
  EXPECT_TRUE(holds(root(), u16Copy));
}

// --- content edits and their undo
// ----------------------------------------------------------------------------

// A new group saved opens its content edit; discarded while it is the
// default group: the note, the root the default, the group unlinked.
TEST_F(ManagerEdit, ANewGroupDiscardedGoesWithTheDefaultNote) {
  run(T_NAV_GROUP_vNewGroup);
  setText(0, "NEWG");
  save();
  const T_NAV_GROUP_VIEW v = view();
  EXPECT_EQ(v.eMode, MODE_EDIT_GROUP);
  EXPECT_STREQ(v.acInstruction, "Select items and save");
  EXPECT_STREQ(v.acLowBar, "Save NEWG");
  const U16 u16New = highlighted();
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(u16New));
  ASSERT_TRUE(holds(root(), u16New));
  notes();
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_EDIT_GROUP);
  const U32 u32Before = boxes();
  press(KEY_EXIT);
  const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
  EXPECT_STREQ(b.acStatement, "Exit and Discard?");
  answer(b.pYes);
  EXPECT_FALSE(holds(root(), u16New));
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root());
  EXPECT_EQ(notes(), std::vector<std::string>{"The default group will be deleted and reset to Home."});
  EXPECT_EQ(view().eMode, MODE_BROWSE);
}

// A discard undoes its own edit only: a group made by an earlier "Add
// Items" left by closing the screen is not deleted by a later group's
// discarded "Add/Remove".
TEST_F(ManagerEdit, ADiscardTrustsNoMarkerOfAnEarlierEdit) {
  run(T_NAV_GROUP_vNewGroup);
  setText(0, "FIRST");
  save();
  const U16 u16First = highlighted();
  ASSERT_EQ(view().eMode, MODE_EDIT_GROUP);
  T_NAV_GROUP_vShutdown();
  open();
  showAt(root(), lake);
  run(T_NAV_GROUP_vAddRemoveGroup);
  EXPECT_EQ(view().eMode, MODE_EDIT_GROUP);
  EXPECT_STREQ(view().acInstruction, "Edit Group: LAKE, then select Save");
  // One waypoint added, then the edit discarded.
  showAt(root(), wps[0]);
  pad(CURSOR_EAST);
  EXPECT_TRUE(holds(lake, wps[0]));
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_EDIT_GROUP);
  const U32 u32Before = boxes();
  press(KEY_EXIT);
  answer(box(u32Before).pYes);
  EXPECT_FALSE(holds(lake, wps[0])) << "the addition undone";
  EXPECT_TRUE(holds(root(), u16First)) << "the earlier group stays";
  EXPECT_TRUE(holds(root(), lake));
}

// A route's "Add/Remove" discarded gives its points back; a new route's
// "Plan Route" discarded deletes it.
TEST_F(ManagerEdit, RouteEditsDiscarded) {
  showAt(root(), r1);
  run(T_NAV_GROUP_vAddRemoveRoute);
  EXPECT_EQ(view().eMode, MODE_EDIT_ROUTE);
  showAt(root(), wps[6]);
  notes();
  pad(CURSOR_EAST);
  EXPECT_EQ(rt(r1).nCount, 4u);
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_EDIT_ROUTE);
  U32 u32Before = boxes();
  press(KEY_EXIT);
  answer(box(u32Before).pYes);
  EXPECT_EQ(rt(r1).nCount, 3u);
  EXPECT_EQ(std::vector<U16>(rt(r1).anWaypoint, rt(r1).anWaypoint + 3),
            (std::vector<U16>{wps[0], wps[1], wps[2]}));

  ASSERT_TRUE(T_NAV_GROUP_bEnterDirectory(root(), 0xFFFF));
  run(T_NAV_GROUP_vNewRoute);
  ASSERT_NE(win(), nullptr);
  EXPECT_EQ(text(0), "RT002");
  save();
  const U16 u16New = highlighted();
  ASSERT_EQ(u16New, 0x8801);
  EXPECT_EQ(view().eMode, MODE_EDIT_ROUTE);
  EXPECT_STREQ(view().acLowBar, "Save RT002");
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_EDIT_ROUTE);
  u32Before = boxes();
  press(KEY_EXIT);
  answer(box(u32Before).pYes);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsValidGroupNavData(u16New)) << "the new route deleted";
  EXPECT_FALSE(holds(root(), u16New));
  EXPECT_EQ(rt(r1).nCount, 3u);
}

// --- the waypoint settings dialog
// ------------------------------------------------------------------------------

TEST_F(ManagerEdit, SettingsDialogWithoutItsIconSettingInIceMode) {
  H_DATABASE_vDeleteEntry(DBID_SWDI);
  u32(DBID_SICE, TRUE);
  H_DATABASE_bUpdateEverythingBoolean(DBID_STOS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_GROUP_vShutdown();
  T_NAV_GROUP_vWaypointSettings_Setup();
  EXPECT_EQ(Clicks(), kGood);
  ASSERT_NE(win(), nullptr);
  EXPECT_STREQ(win()->parent.strTitle[0], "Waypoint Settings");
  EXPECT_TRUE(win()->bOutside);
  U32 u32Icon = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, nullptr, nullptr));
  EXPECT_EQ(u32Icon, 82u);
  BOOLEAN bSelect = TRUE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(DBID_STOS, &bSelect, nullptr, nullptr));
  EXPECT_FALSE(bSelect);
  EXPECT_EQ(ICONCATEGORY_DEFAULT_ARRAY[static_cast<U8>(row(1).value_string[0])], 82);
  // "Select" chosen and saved: both settings written, the dialog gone.
  down(2);
  pad(CURSOR_EAST);
  save();
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(DBID_STOS, &bSelect, nullptr, nullptr));
  EXPECT_TRUE(bSelect);
  EXPECT_EQ(win(), nullptr);
  EXPECT_EQ(view().eState, STATE_SLEEP);
}

// --- the action menus
// ---------------------------------------------------------------------------------------------

// The options menu by keys: wraps at both ends, sub-menus in and out, EXIT
// inside closes the whole menu, an action runs with the menu closed.
TEST_F(ManagerEdit, MenuKeysWalkTheTree) {
  T_NAV_GROUP_vSetStateForTest(STATE_OPTIONS_MENU, MODE_BROWSE);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "New,Select Multiple and . . .,Search By,Select All and. . .,Set As Default");
  auto highlightedLabel = [] {
    auto* w = reinterpret_cast<POPUP_MENU_INDOW*>(T_NAV_GROUP_pPopupForTest());
    for (GROUP_MGR_MENU_ITEM* p = w->pMenu; p != nullptr;) {
      if (p->status == GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) return std::string(p->strName[0]);
      p = p->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED ? p->first_child : p->next;
    }
    return std::string("none");
  };
  struct STEP {
    CURSOR_POSITION eKey;
    const char* zAfter;
    CLICKS clicks;
  };
  const STEP steps[] = {
      {CURSOR_NORTH, "Set As Default", kGood},
      {CURSOR_SOUTH, "New", kGood},
      {CURSOR_EAST, "New Group", kGood},
      {CURSOR_NORTH, "New Route", kGood},
      {CURSOR_WEST, "New", kGood},
      {CURSOR_SOUTH, "Select Multiple and . . .", kGood},
      {CURSOR_EAST, "Delete", kGood},
      {CURSOR_SOUTH, "Export", kGood},
      {CURSOR_SOUTH, "Duplicate", kGood},
      {CURSOR_SOUTH, "Move", kGood},
      {CURSOR_SOUTH, "Show", kGood},  // "Share" and "Lock" passed by
      {CURSOR_NORTH, "Move", kGood},
      {CURSOR_NORTH_EAST, "Move", kBad},
  };
  for (const STEP& s : steps) {
    SCOPED_TRACE(s.zAfter);
    EXPECT_TRUE(pad(s.eKey));
    EXPECT_EQ(highlightedLabel(), s.zAfter);
    EXPECT_EQ(Clicks(), s.clicks);
  }
  EXPECT_TRUE(press(KEY_EXIT));
  EXPECT_EQ(popup(), "none");
  EXPECT_EQ(Clicks(), kGood);
  // Opened again: the first item highlighted, the sub-menu closed.
  pad(CURSOR_EAST);
  EXPECT_EQ(highlightedLabel(), "New");
  pad(CURSOR_EAST);
  pad(CURSOR_SOUTH);
  Clicks();
  pad(CURSOR_EAST);  // "New Waypoint"
  EXPECT_EQ(popup(), "window Create New Waypoint");
  EXPECT_EQ(Clicks(), kGood);
}

// A level of one item refuses NORTH and SOUTH; the multi-select menu links
// "Open" to its second item as it opens.
TEST_F(ManagerEdit, OneItemLevelsAndTheMultiSelectMenu) {
  showAt(root(), lake);
  T_NAV_GROUP_vSetStateForTest(STATE_ITEM_LIST, MODE_MULTI_SELECT);
  run(T_NAV_GROUP_vSelectMultipleAndLock);
  showAt(root(), lake);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "Select");
  Clicks();
  pad(CURSOR_SOUTH);
  EXPECT_EQ(Clicks(), kBad);
  pad(CURSOR_NORTH);
  EXPECT_EQ(Clicks(), kBad);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "none");
  EXPECT_EQ(selection().size(), 1u);
}

// Width and placement: narrow labels give 208 (210 outside), a long label
// its width + 30; a menu near the right edge ends with its frame at 799,
// one near the bottom is moved up, one above the top moved down.
TEST_F(ManagerEdit, MenuWidthsAndPlacement) {
  GROUP_MGR_MENU_ITEM a{
      GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED, Item_Edit, nullptr, nullptr, nullptr, nullptr, nullptr};
  GROUP_MGR_MENU_ITEM b{GROUP_MGR_MENU_ITEM_STATE_IDLE, Delete, nullptr, nullptr, nullptr, &a, nullptr};
  a.next = &b;
  auto span = [&](POINT pt) {
    std::fill(m_chart.buffer.begin(), m_chart.buffer.end(), 0x12341234u);
    EXPECT_TRUE(T_NAV_GROUP_bMenuDraw(&m_bitmap, &a, &pt));
    int lo = 9999, hi = -1, bottom = 9999, top = -1;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (at(x, y) == slotColour(32)) {
          lo = std::min(lo, x), hi = std::max(hi, x), bottom = std::min(bottom, y), top = std::max(top, y);
        }
      }
    }
    // The frame's right column stands whole: the menu's full height.
    int nRight = 0;
    for (int y = bottom; y <= top; ++y) nRight += at(hi, y) == slotColour(32);
    EXPECT_EQ(nRight, top - bottom + 1) << "right frame at " << hi;
    return std::tuple{lo, hi, bottom};
  };
  EXPECT_EQ(span(POINT{100, 300}), std::tuple(100, 309, 220)) << "outer 210, 2 rows of 39 and the frame";
  EXPECT_EQ(span(POINT{700, 300}), std::tuple(590, 799, 220)) << "moved left: the frame ends at 799";
  EXPECT_EQ(span(POINT{100, 20}), std::tuple(100, 309, 0)) << "moved up";
  EXPECT_EQ(span(POINT{100, 600}), std::tuple(100, 309, 399)) << "moved down: the top row at 479";
  a.strName = Out_Of_Group_Memory;  // a label far wider than 177
  const U32 w = G_STRING_u32GetWidth(myriad_pro_size17_font_def_ptr,
                                     reinterpret_cast<const U8*>(Out_Of_Group_Memory[0]));
  const S32 nExtra = static_cast<S32>(G_FONTS_u32GetCoreHeight(myriad_pro_bold_size21_font_def_ptr)) / 4 +
                     static_cast<S32>(G_FONTS_u32GetWidth(myriad_pro_size17_font_def_ptr, ' ')) + 12;
  const auto [lo, hi, bottom] = span(POINT{10, 300});
  EXPECT_EQ(hi - lo + 1, static_cast<int>(w) + nExtra + 32);
}

}  // namespace

namespace {

// --- tracks
// -------------------------------------------------------------------------------------------------------

// "Save as Track" copies the whole body with the looks under the new name;
// the source stays as it was. The same name is refused.
TEST_F(ManagerEdit, SaveAsTrackCopiesBodyAndLooks) {
  const U16 t1 = track("T1", {{0, 0}, {100, 50}, {200, 0}, {300, 80}});
  link(root(), t1);
  const U32 u32Src = t1 & 0x3F;
  T_NAV_vSetTrackVisibility(u32Src, FALSE);
  ASSERT_TRUE(T_NAV_bSetTrackStyle(u32Src, 2));
  ASSERT_TRUE(T_NAV_bSetTrackColor(u32Src, 9));
  const TRACK_HEADER before = *T_NAV_pGetTrackHeader(u32Src);
  showAt(root(), t1);
  run(T_NAV_GROUP_vSaveAsTrack);
  ASSERT_EQ(popup(), "window Save as Track");
  EXPECT_EQ(text(0), "T1");
  notes();
  save();
  EXPECT_EQ(notes(), std::vector<std::string>{"You must specify a new name"});
  setText(0, "T2");
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "none");
  U32 u32Copy = 50;
  for (U32 i = 0; i < 50; ++i) {
    const TRACK_HEADER* p = T_NAV_pGetTrackHeader(i);
    if (p != nullptr && p->u16Count != 0 && std::string(p->sName) == "T2") u32Copy = i;
  }
  ASSERT_LT(u32Copy, 50u);
  const TRACK_HEADER& copy = *T_NAV_pGetTrackHeader(u32Copy);
  EXPECT_EQ(copy.u16Count, before.u16Count);
  EXPECT_EQ(copy.ptFirst.x, before.ptFirst.x);
  EXPECT_EQ(copy.ptLast.y, before.ptLast.y);
  EXPECT_EQ(copy.u32DateTime, before.u32DateTime);
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(u32Copy));
  EXPECT_EQ(T_NAV_nGetTrackStyle(u32Copy), 2u);
  EXPECT_EQ(T_NAV_nGetTrackColor(u32Copy), 9u);
  EXPECT_TRUE(holds(root(), static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u32Copy)));
  EXPECT_STREQ(T_NAV_pGetTrackHeader(u32Src)->sName, "T1");
  EXPECT_EQ(T_NAV_nGetTrackColor(u32Src), 9u);
}

// "Edit Track": the colour row comes and goes with the style; the looks and
// the name are written back.
TEST_F(ManagerEdit, EditTrackLooks) {
  const U16 t1 = track("T1", {{0, 0}, {100, 50}});
  link(root(), t1);
  const U32 u32Src = t1 & 0x3F;
  ASSERT_TRUE(T_NAV_bSetTrackStyle(u32Src, 0));
  showAt(root(), t1);
  run(T_NAV_GROUP_vEditTrack);
  ASSERT_EQ(popup(), "window Edit Track");
  EXPECT_TRUE(row(3).bInactive) << "breadcrumbs: no colour";
  down(2);
  pad(CURSOR_WEST);  // style 1
  EXPECT_FALSE(row(3).bInactive);
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);  // colour one back
  const U8 u8Colour = static_cast<U8>(row(3).value_string[0]);
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);
  EXPECT_EQ(popup(), "none");
  EXPECT_EQ(T_NAV_nGetTrackStyle(u32Src), 1u);
  EXPECT_EQ(T_NAV_nGetTrackColor(u32Src), u8Colour);
}

// --- drawing
// ------------------------------------------------------------------------------------------------------

// "Create New Waypoint" centred at (195, 11), 410 x 457: the title bar, the
// footer, the selected first row's frame, inset separators and the full
// one under the last row that fits.
TEST_F(ManagerEdit, TheWindowIsDrawnInItsPlaces) {
  run(T_NAV_GROUP_vNewWaypoint);
  draw();
  EXPECT_EQ(at(590, 450), slotColour(239)) << "title";
  EXPECT_EQ(at(195, 467), slotColour(32)) << "title outline's left edge";
  EXPECT_EQ(at(300, 30), slotColour(239)) << "footer";
  for (int x : {196, 197, 198}) EXPECT_EQ(at(x, 400), slotColour(241)) << x;
  EXPECT_EQ(at(400, 321), slotColour(236)) << "inset separator";
  EXPECT_NE(at(200, 321), slotColour(236)) << "the inset leaves the edges";
  EXPECT_EQ(at(200, 51), slotColour(238)) << "the last row's separator runs across";
  EXPECT_EQ(at(300, 100), slotColour(238)) << "row area";
}

// A window without footer lines draws its rows down to its lower edge; an
// "Edit Track" without the colour row is 54 shorter from below, its title
// where it was.
TEST_F(ManagerEdit, BodiesWithoutFooterAndWithoutTheColourRow) {
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vSaveAsWaypoint);
  draw();
  // 410 x 148 at (195, 166): the row area from y 166.
  EXPECT_EQ(at(300, 166), slotColour(32));
  EXPECT_EQ(at(300, 170), slotColour(238));
  T_NAV_GROUP_vShutdown();

  const U16 t1 = track("T1", {{0, 0}, {100, 50}});
  link(root(), t1);
  for (U32 u32Style : {2u, 0u}) {
    SCOPED_TRACE(u32Style);
    ASSERT_TRUE(T_NAV_bSetTrackStyle(t1 & 0x3F, u32Style));
    open();
    showAt(root(), t1);
    run(T_NAV_GROUP_vEditTrack);
    std::fill(m_chart.buffer.begin(), m_chart.buffer.end(), 0x12341234u);
    draw();
    // 420 x 388 at (190, 46): the footer from 46, or 54 higher.
    EXPECT_EQ(at(300, 60) == slotColour(239), u32Style != 0) << "the footer's old place";
    EXPECT_EQ(at(300, 114), slotColour(239)) << "the footer";
    EXPECT_EQ(at(300, 420), slotColour(239)) << "the title stays";
    T_NAV_GROUP_vShutdown();
  }
}

// The overlay is drawn for a text row whose cursor is on a character, and
// its drawing starts text entry; a list row never has one.
TEST_F(ManagerEdit, TheOverlayStartsTextEntry) {
  showAt(root(), wps[4]);
  run(T_NAV_GROUP_vEditWaypoint);
  draw();
  EXPECT_FALSE(T_NAV_GROUP_bTextEntryForTest());
  pad(CURSOR_EAST);
  draw();
  EXPECT_TRUE(T_NAV_GROUP_bTextEntryForTest());
  pad(CURSOR_NORTH);
  EXPECT_EQ(text(0), "XP005") << "in text entry NORTH steps the character";
  press(KEY_EXIT);
  EXPECT_FALSE(T_NAV_GROUP_bTextEntryForTest());
  EXPECT_EQ(row(0).highlight, 0);
  EXPECT_NE(win(), nullptr) << "the first EXIT only confirms the text";
}

}  // namespace

namespace {

// A track's "Delete" > "All Instances" from its menu: every link below the
// root goes and the tree is collected after it (an unlinked waypoint goes
// with it); an action that changes no tree wholesale collects nothing.
TEST_F(ManagerEdit, TrackAllInstancesFromTheMenuCollectsTheTree) {
  const U16 t1 = track("T1", {{0, 0}, {100, 50}});
  link(root(), t1);
  link(lake, t1);
  const U16 u16Orphan = waypoint("ORPHAN", 900, 900);
  ASSERT_EQ(wp(u16Orphan).u8Status, T_NAV_SLOT_WAYPOINT);
  showAt(root(), wps[0]);
  pad(CURSOR_EAST);  // the waypoint's menu
  press(KEY_EXIT);
  EXPECT_EQ(wp(u16Orphan).u8Status, T_NAV_SLOT_WAYPOINT) << "closing a menu collects nothing";
  showAt(root(), t1);
  pad(CURSOR_EAST);
  ASSERT_EQ(popup(), "Edit,Delete,Duplicate,Save As,Move");
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);
  pad(CURSOR_SOUTH);
  pad(CURSOR_EAST);  // "All Instances"
  EXPECT_EQ(popup(), "none");
  EXPECT_FALSE(holds(root(), t1));
  EXPECT_FALSE(holds(lake, t1));
  EXPECT_NE(wp(u16Orphan).u8Status, T_NAV_SLOT_WAYPOINT) << "collected";
}

}  // namespace

}  // namespace test_nav_group_edit
