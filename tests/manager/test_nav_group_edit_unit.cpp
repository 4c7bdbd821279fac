// The manager's form windows and action menus on the whole unit in the
// normal running state, readouts off, GPS on channel 2: WP001-WP011 and the
// route RT001 (three of them) stored through the store's calls in the
// default group. Keys only through the keypad FIFO, each once the frame
// shows the last; the windows probed in the pictures; the store read back
// from memory, its files and a second start on the same root.
#include <gtest/gtest.h>

#include <cmath>

#include "instruments/t_alarm.h"
#include "kernel/l_mutex.h"
#include "manager_unit.h"
#include "nav/t_nav_alarm.h"
#include "support/db_support.h"
#include "support/threads_check.h"
#include "support/unit_start.h"
#include "ui/t_messagebox.h"

namespace test_nav_group_edit_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

using namespace mgrunit;

namespace {

// --- the store ------------------------------------------------------------------------------------

U16 s_au16Wp[12];
U16 s_u16Rt001 = 0xFFFF;

void LayStore() {
  // The alarm task shows nothing until the tone task's mailbox is known;
  // the test keeps the tone task out and takes its clicks itself.
  H_DATABASE_bUpdateEverythingU32(DBID_TTON, M_TONE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  for (int i = 1; i <= 11; ++i) {
    char ac[8];
    std::snprintf(ac, sizeof ac, "WP%03d", i);
    s_au16Wp[i] = StoreWaypoint(ac, 150.0 * i, -300);
    check(T_NAV_GROUP_DATA_bAddLink(u16Root, s_au16Wp[i]) != FALSE, std::string("linked ") + ac);
  }
  ROUTE r{};
  r.nCount = 3;
  r.u32DateTime = 1700000000;
  std::strcpy(r.sName, "RT001");
  r.anWaypoint[0] = s_au16Wp[1];
  r.anWaypoint[1] = s_au16Wp[2];
  r.anWaypoint[2] = s_au16Wp[3];
  s_u16Rt001 = static_cast<U16>(0x8800 | T_NAV_nAddRoute(&r));
  check(T_NAV_GROUP_DATA_bAddLink(u16Root, s_u16Rt001) != FALSE, "RT001 linked");
  check(T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root) != FALSE, "the root the default group");
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, 11, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// --- the screen and the keys ----------------------------------------------------------------------

// The open popup's title (English), "" for none.
std::string PopupTitle() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
  return p != nullptr && p->strTitle != nullptr ? p->strTitle[0] : "";
}
bool MenuShown() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  const POPUP_WINDOW* p = T_NAV_GROUP_pPopupForTest();
  return p != nullptr && p->pDrawFunc == T_NAV_GROUP_vMenuWindowDraw;
}
// The highlights of the open edit window's rows.
std::string Highlights() {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  auto* p = reinterpret_cast<POPUP_EDIT_WINDOW*>(T_NAV_GROUP_pPopupForTest());
  std::string s;
  for (U32 i = 0; p != nullptr && p->pEditFields[i].name != nullptr; ++i)
    s += std::to_string(p->pEditFields[i].highlight) + " ";
  return s;
}
// A row's text of the open edit window.
std::string RowText(U32 u32Row) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  auto* p = reinterpret_cast<POPUP_EDIT_WINDOW*>(T_NAV_GROUP_pPopupForTest());
  return p != nullptr && p->pEditFields[u32Row].value_string != nullptr ? p->pEditFields[u32Row].value_string
                                                                        : "";
}
// The stored waypoint slot named zName (0xFFFF: none).
U16 StoredWaypoint(const char* zName) {
  L_MUTEX_Guard guard(RES_NAV_DATA);
  for (U16 i = 0; i < 3000; ++i) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(i);
    if (p != nullptr && p->u8Status == T_NAV_SLOT_WAYPOINT && std::strncmp(p->sName, zName, 12) == 0)
      return i;
  }
  return 0xFFFF;
}
S32 Swid() {
  S32 n = -1;
  H_DATABASE_bFetchS32(DBID_SWID, &n, nullptr, nullptr);
  return n;
}

// One frame drawn since now.
bool Frame() {
  T_VIEW_s32RefreshesSinceLastRequest();
  S32 n = 0;
  return SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return (n += T_VIEW_s32RefreshesSinceLastRequest()) >= 1;
      },
      kWaitMs);
}
// A state reached, redrawing meanwhile (the text editor starts when its
// overlay is drawn), and a frame after it.
bool Until(const std::function<bool()>& bDone) {
  return SUPPORT_bWaitUntil(
             [&] {
               L_SEMA_Signal(SEMA_VIEW_UPDATE);
               return bDone();
             },
             kWaitMs) &&
         Frame();
}
bool Titled(const char* z) {
  return Until([z] { return PopupTitle() == z; });
}
// Alarms and notes the alarm task shows take every key: each is dismissed
// with EXIT before the next key for the screen.
bool NoAlarm(SUPPORT_Keypad& keypad) {
  for (int n = 0; n < 8 && T_ALARM_State().u32ActiveAlarms != 0; ++n) {
    const U32 u32Was = T_ALARM_State().u32ActiveAlarms;
    if (!Frame() || !keypad.bTap(DKEY_EXIT) ||
        !SUPPORT_bWaitUntil([&] { return T_ALARM_State().u32ActiveAlarms < u32Was; }, kWaitMs))
      return false;
  }
  DrainClicks();
  return T_ALARM_State().u32ActiveAlarms == 0;
}
// A key, its click, and the frame that shows it.
bool Key(SUPPORT_Keypad& keypad, DKEY key, SEMA click = SEMA_KEYCLICK_GOOD) {
  if (!NoAlarm(keypad)) return false;
  DrainClicks();
  return keypad.bTap(key) && Clicked(click) && Frame();
}
bool Keys(SUPPORT_Keypad& keypad, DKEY key, int n) {
  for (int i = 0; i < n; ++i) {
    if (!Key(keypad, key)) return false;
  }
  return true;
}
// The options menu from the lower bar (EXIT leads there from the list):
// "New" and its n-th item.
bool NewItem(SUPPORT_Keypad& keypad, int nDown) {
  if (T_NAV_GROUP_sViewForTest().eState == STATE_ITEM_LIST && !Key(keypad, DKEY_EXIT)) return false;
  return Key(keypad, DKEY_CURSOR_RIGHT) && Until(MenuShown) && Key(keypad, DKEY_CURSOR_RIGHT) &&
         Keys(keypad, DKEY_CURSOR_DOWN, nDown) && Key(keypad, DKEY_CURSOR_RIGHT);
}
// The item menu of the highlighted row and its n-th item.
bool ItemAction(SUPPORT_Keypad& keypad, U16 u16Item, int nDown) {
  return NoAlarm(keypad) && MoveTo(keypad, u16Item) && Frame() && Key(keypad, DKEY_CURSOR_RIGHT) &&
         Until(MenuShown) && Keys(keypad, DKEY_CURSOR_DOWN, nDown) && Key(keypad, DKEY_CURSOR_RIGHT);
}
// The confirmation's "Yes", once its box is up and owns the keys.
bool AnswerYes(SUPPORT_Keypad& keypad, U32 u32Before, const char* zStatement) {
  if (!SUPPORT_bWaitUntil([&] { return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) > u32Before; },
                          kWaitMs)) {
    return false;
  }
  T_MESSAGEBOX_BOX_VIEW box{};
  T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, u32Before, &box);
  check(std::string(box.acStatement) == zStatement, std::string("the question: ") + box.acStatement);
  // The box's layer stays registered for the whole run: the box is up once
  // drawn, and answered once it leaves the queue.
  return Frame() && SUPPORT_MENU_bSettled() && keypad.bTap(DKEY_CURSOR_RIGHT) &&
         SUPPORT_bWaitUntil([&] { return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) == u32Before; },
                            kWaitMs);
}

// The test's own degrees-to-metres of a latitude: the reduced latitude on
// the sphere of 6378388 m, rounded to the nearest metre.
S32 MercatorY(double dLat) {
  const double k = 0.017453292519944003;
  const double psi = std::atan(0.9932811555305968 * std::tan(dLat * k));
  return static_cast<S32>(std::nearbyint(std::log(std::tan((psi + 1.570796327) * 0.5)) * 6378388.0));
}
// A position text "N dd°mm.mmm'" / "W ddd°mm.mmm'" read back (the degree
// sign one byte).
double TextDegrees(const std::string& s, int nDegreeDigits) {
  const double d = std::stod(s.substr(2, nDegreeDigits)) + std::stod(s.substr(3 + nDegreeDigits, 6)) / 60.0;
  return (s[0] == 'S' || s[0] == 'W') ? -d : d;
}

}  // namespace

TEST(ManagerEditUnit, CreateEditCopyAndDiscardByKeysAcrossARestart) {
  SUPPORT_ScratchRoot root;
  // The unit runs in a child process: what the parent checks afterwards
  // it finds by name in the files.
  RunUnitOn(root, false, [&](SUPPORT_Keypad& keypad, const TREE&) {
    LayStore();
    check(OpenFromTheMenu(keypad), "opened from the Nav tab");
    check(Key(keypad, DKEY_EXIT), "EXIT: the lower bar");

    // 1. Options > "New" > "New Waypoint": the window in its place.
    check(NewItem(keypad, 1) && Titled("Create New Waypoint"), "Create New Waypoint: " + PopupTitle());
    PNGDUMP_IMAGE img = Screen("manager_edit_unit_new.png");
    check(At(img, 590, 450) == 0x2104, "the title's fill");
    check(At(img, 196, 400) == 0xFDC4 && At(img, 197, 400) == 0xFDC4 && At(img, 198, 400) == 0xFDC4,
          "the first row's frames");
    check(At(img, 400, 321) == 0x8410, "the inset separator");
    check(RowText(0) == "WP012" && Swid() == 12, "WP012, SWID 12: " + RowText(0));
    check(Key(keypad, DKEY_EXIT) && Titled("") && Swid() == 11, "EXIT: closed, SWID 11");
    // Again, saved by its button.
    check(NewItem(keypad, 1) && Titled("Create New Waypoint"), "opened again");
    const U32 u32Notices = T_NAV_GROUP_u32NewDataForTest();
    check(Keys(keypad, DKEY_CURSOR_DOWN, 6) && Key(keypad, DKEY_CURSOR_RIGHT) && Titled(""), "Save");
    // The new waypoint's notice comes to the screen too: it is highlighted.
    check(Until([&] { return T_NAV_GROUP_u32NewDataForTest() > u32Notices; }),
          "the notice of the new waypoint");
    const U16 u16Wp012 = StoredWaypoint("WP012");
    check(u16Wp012 != 0xFFFF, "WP012 stored");
    if (u16Wp012 != 0xFFFF) {
      const POINT pt = T_NAV_pGetWaypoint(u16Wp012)->pt;
      const POINT boat = Mercator(kLat - 0.18, kLon);
      check(std::abs(pt.x - boat.x) <= 2 && std::abs(pt.y - boat.y) <= 3, "WP012 at the boat");
      check(T_NAV_GROUP_DATA_bIsInAnyGroup(u16Wp012) != FALSE, "WP012 in the default group");
      U32 u32Clwc = 0xFFFF;
      H_DATABASE_bFetchU32(DBID_CLWC, &u32Clwc, nullptr, nullptr);
      check(u32Clwc == u16Wp012, "CLWC names it");
    }
    check(Swid() == 12, "SWID 12");

    // 2. WP005 > "Edit": a minute digit of the latitude stepped.
    check(T_NAV_GROUP_sViewForTest().eState == STATE_ITEM_LIST, "the list in focus again");
    check(ItemAction(keypad, s_au16Wp[5], 0) && Titled("Edit Waypoint"), "Edit Waypoint: " + PopupTitle());
    check(Keys(keypad, DKEY_CURSOR_DOWN, 4) && Key(keypad, DKEY_CURSOR_RIGHT),
          "the latitude's first character");
    check(Until([] { return T_NAV_GROUP_bTextEntryForTest() != FALSE; }),
          "the character editor drawn: " + Highlights());
    Screen("manager_edit_unit_edit.png");
    check(Keys(keypad, DKEY_CURSOR_RIGHT, 4), "to the minutes' units");
    const std::string sLatBefore = RowText(4);
    DrainClicks();
    check(NoAlarm(keypad) && keypad.bTap(DKEY_CURSOR_UP) &&
              SUPPORT_bWaitUntil([&] { return RowText(4) != sLatBefore; }, kWaitMs) && Frame(),
          "UP steps the digit");
    const std::string sLat = RowText(4), sLon = RowText(5);
    check(sLat.size() == 12 && sLat[6] != sLatBefore[6], "the minutes' units changed: " + sLat);
    check(Key(keypad, DKEY_EXIT) && Until([] { return T_NAV_GROUP_bTextEntryForTest() == FALSE; }),
          "EXIT confirms the text");
    check(Keys(keypad, DKEY_CURSOR_DOWN, 2) && Key(keypad, DKEY_CURSOR_RIGHT) && Titled(""), "Save");
    const POINT ptWp005 = T_NAV_pGetWaypoint(s_au16Wp[5])->pt;
    check(ptWp005.y == MercatorY(TextDegrees(sLat, 2)), "y of " + sLat + ": " + std::to_string(ptWp005.y));
    check(ptWp005.x == static_cast<S32>(std::nearbyint(TextDegrees(sLon, 3) * 111323.8715697006)),
          "x of " + sLon + ": " + std::to_string(ptWp005.x));

    // 3. WP005 > "Save As" with the name unchanged: refused with its error.
    check(ItemAction(keypad, s_au16Wp[5], 3) && Titled("Save as Waypoint"), "Save as Waypoint");
    U32 u32Errors = 0;
    T_NAV_ALARM_pLastError(&u32Errors);
    check(Key(keypad, DKEY_CURSOR_DOWN) && NoAlarm(keypad), "to Save");
    check(keypad.bTap(DKEY_CURSOR_RIGHT) && Clicked(SEMA_KEYCLICK_BAD), "Save refused");
    check(SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown == NAV_UI_ALARM; }, kWaitMs),
          "the error held at 13");
    U32 u32Now = 0;
    const char* zError = T_NAV_ALARM_pLastError(&u32Now);
    check(
        u32Now == u32Errors + 1 && zError != nullptr && std::string(zError) == "You must specify a new name",
        "the error's text");
    check(Titled("Save as Waypoint"), "the window stays");
    check(Frame() && keypad.bTap(DKEY_EXIT) &&
              SUPPORT_bWaitUntil([] { return T_ALARM_State().eShown != NAV_UI_ALARM; }, kWaitMs),
          "the error dismissed by a key");
    check(Frame() && Titled("Save as Waypoint"), "the window still there");
    check(Key(keypad, DKEY_CURSOR_UP) && Key(keypad, DKEY_CURSOR_RIGHT) &&
              Until([] { return T_NAV_GROUP_bTextEntryForTest() != FALSE; }),
          "the name's first letter");
    check(NoAlarm(keypad) && keypad.bTap(DKEY_CURSOR_UP) &&
              SUPPORT_bWaitUntil([] { return RowText(0) == "XP005"; }, kWaitMs),
          "stepped to XP005");
    check(Key(keypad, DKEY_EXIT) && Key(keypad, DKEY_CURSOR_DOWN) && Key(keypad, DKEY_CURSOR_RIGHT) &&
              Titled(""),
          "Save");
    const U16 u16Copy = InList("XP005");
    check(u16Copy != 0xFFFF && T_NAV_pGetWaypoint(u16Copy)->pt.y == ptWp005.y, "the copy stored and listed");

    // 4. RT001 > "Add/Remove": WP006 added, then discarded.
    check(ItemAction(keypad, s_u16Rt001, 2) &&
              Until([] { return T_NAV_GROUP_sViewForTest().eMode == MODE_EDIT_ROUTE; }),
          "the route edit");
    check(NoAlarm(keypad) && MoveTo(keypad, s_au16Wp[6]) && Frame() && Key(keypad, DKEY_CURSOR_RIGHT),
          "WP006 added");
    U32 u32Count = 0;
    const char* zNote = T_NAV_GROUP_pLastNote(&u32Count);
    check(zNote != nullptr && std::string(zNote) == "Waypoint WP006 added to route RT001",
          std::string("the note: ") + (zNote != nullptr ? zNote : "none"));
    check(T_NAV_pGetRoute(s_u16Rt001 & 0x3F)->nCount == 4, "four points");
    check(Key(keypad, DKEY_EXIT), "EXIT: the lower bar");
    U32 u32Boxes = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    check(Key(keypad, DKEY_EXIT) && AnswerYes(keypad, u32Boxes, "Exit and Discard?"),
          "Exit and Discard? Yes");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_sViewForTest().eMode == MODE_BROWSE; }, kWaitMs),
          "browsing again");
    const ROUTE* pRt = T_NAV_pGetRoute(s_u16Rt001 & 0x3F);
    check(pRt->nCount == 3 && pRt->anWaypoint[0] == s_au16Wp[1] && pRt->anWaypoint[2] == s_au16Wp[3],
          "RT001's three points again");
    // Options > "New" > "New Route", "Plan Route", the same discard.
    check(NewItem(keypad, 2) && Titled("New Route") && RowText(0) == "RT002",
          "New Route RT002: [" + PopupTitle() + "] " + RowText(0) + " state " +
              std::to_string(T_NAV_GROUP_sViewForTest().eState) + " mode " +
              std::to_string(T_NAV_GROUP_sViewForTest().eMode));
    check(Keys(keypad, DKEY_CURSOR_DOWN, 2) && Key(keypad, DKEY_CURSOR_RIGHT) && Titled("") &&
              Until([] { return T_NAV_GROUP_sViewForTest().eMode == MODE_EDIT_ROUTE; }),
          "Plan Route");
    check(T_NAV_GROUP_DATA_bIsValidGroupNavData(0x8801) != FALSE, "RT002 stored");
    if (T_NAV_GROUP_sViewForTest().eState != STATE_OPTIONS_MENU)
      check(Key(keypad, DKEY_EXIT), "the lower bar");
    u32Boxes = T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF);
    check(Key(keypad, DKEY_EXIT) && AnswerYes(keypad, u32Boxes, "Exit and Discard?"), "discarded");
    check(SUPPORT_bWaitUntil([] { return T_NAV_GROUP_DATA_bIsValidGroupNavData(0x8801) == FALSE; }, kWaitMs),
          "RT002 gone");
    ShutDown();
  });
  const std::map<U32, ITEM_FILE> routes = Folder(root, T_NAV_NVRAM_ROUTES_DIR, T_NAV_ROUTE_BYTES);
  std::map<std::string, std::vector<U32>> routeSlots;
  for (const auto& [slot, f] : routes) {
    if ((f.route.nCount & 0x3FFFFFFF) > 0)
      routeSlots[std::string(f.route.sName, strnlen(f.route.sName, 12))].push_back(slot);
  }
  EXPECT_EQ(routeSlots.count("RT002"), 0u) << "RT002's file gone";
  ASSERT_EQ(routeSlots["RT001"].size(), 1u);
  EXPECT_EQ(routes.at(routeSlots["RT001"][0]).route.nCount & 0x3FFFFFFF, 3u)
      << "RT001's file has three points";
  const std::map<U32, ITEM_FILE> wps = WaypointFiles(root);
  EXPECT_EQ(Named(wps, "WP012").size(), 1u);
  const std::vector<U32> copy = Named(wps, "XP005"), wp005 = Named(wps, "WP005");
  ASSERT_EQ(copy.size(), 1u);
  ASSERT_EQ(wp005.size(), 1u);
  EXPECT_EQ(wps.at(copy[0]).wp.pt.y, wps.at(wp005[0]).wp.pt.y) << "the copy at WP005's new latitude";
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SWID), 12) << "SWID as saved";

  // 5. A second start on the same root: the store holds it all.
  const S32 s32Y = wps.at(wp005[0]).wp.pt.y;
  RunUnitOn(root, false, [&](SUPPORT_Keypad&, const TREE&) {
    const U16 u16Wp005 = StoredWaypoint("WP005"), u16Copy = StoredWaypoint("XP005");
    check(StoredWaypoint("WP012") != 0xFFFF, "WP012");
    check(u16Copy != 0xFFFF && T_NAV_pGetWaypoint(u16Copy)->pt.y == s32Y, "XP005");
    check(u16Wp005 != 0xFFFF && T_NAV_pGetWaypoint(u16Wp005)->pt.y == s32Y, "WP005's new latitude");
    check(T_NAV_pGetRoute(routeSlots["RT001"][0])->nCount == 3, "RT001 of three");
    check(T_NAV_GROUP_DATA_bIsValidGroupNavData(0x8801) == FALSE, "no RT002");
    ShutDown();
  });
}

}  // namespace test_nav_group_edit_unit
