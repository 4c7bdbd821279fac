// The navigation menus run in the test's thread: the cursor waypoint's
// items and the routes through it, target and grid, the current track's
// recording, the go-to menus, saving the current route and track, deleting
// waypoints and everything, and the AIS sub-menu; the requests the menu
// task would receive are read back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "kernel/l_sema.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group.h"
#include "nav_fixture.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "platform/h_file.h"

namespace test_nav_menu {

using namespace navtest;

namespace {

// The boat's position for every test, put in place by SetUp through Boat; waypoints are placed at
// offsets from it in the same units.
constexpr S32 kX = -9350309;
constexpr S32 kY = 4030779;
// The "nothing" value: it clears the cursor waypoint, reads back from the target and grid entries
// when none is set, and is what T_NAV_u16FindAvailableRoute returns when no route slot is free.
constexpr U16 kNone = 0xFFFF;

// Copies the request's nChoices choice texts, starting at pChoices, into a vector, so a whole item
// list is compared with one EXPECT_EQ.
std::vector<LANGUAGE_TEXT> Names(const MENU_REQ& r) { return {r.pChoices, r.pChoices + r.nChoices}; }

class NavMenu : public NavFixture {
 protected:
  // Each test starts from the chart view in a full window, the boat still at kX, kY and no alarms
  // or edit calls recorded.
  void SetUp() override {
    NavFixture::SetUp();
    T_NAV_ALARM_vClearForTest();
    T_NAV_EDIT_vClearCalls();
    PutS32(DBID_CVEW, CHART_VIEW_PRIORITY);
    PutS32(DBID_CVAS, SPLIT_FULL_WINDOW);
    PutU32(DBID_IDTM, 2000000);
    PutU32(DBID_INIP, 0);
    Boat(kX, kY);
    Motion(0.0f, 0.0f);
    // The clicks, alarm mail and menu mail that SetUp itself causes are drained here, so each test
    // reads only what its own calls produce.
    Clicks();
    AlarmMail();
    MenuMail();
  }
  // A saved route through the waypoints, dated for its age.
  static U16 SavedRoute(std::initializer_list<U16> points, U32 u32Date, const char* zName) {
    // Waypoints go into anWaypoint in the order given, nCount counting them. The date decides the
    // route's age in the cursor slots: with dates 1000 to 1006, the route dated 1006 is the
    // newest.
    ROUTE r{};
    for (U16 w : points) r.anWaypoint[r.nCount++] = w;
    r.u32DateTime = u32Date;
    std::strncpy(r.sName, zName, sizeof r.sName);
    return T_NAV_nAddRoute(&r);
  }
};

// --- the cursor's waypoint ---------------------------------------------------------------

TEST_F(NavMenu, AWaypointUsedBySevenRoutesGetsFiveRouteItems) {
  // The seven routes all pass through HUB, so putting the cursor on it has more routes than the
  // five route slots.
  const U16 w = Waypoint(kX, kY + 1000, "HUB");
  const U16 o = Waypoint(kX + 1000, kY, "OTHER");
  U16 routes[7];
  for (U32 i = 0; i < 7; ++i) routes[i] = SavedRoute({o, w}, 1000 + i, "R");
  // Drains the mail the added waypoints and routes caused, so only the cursor change is read
  // below.
  MenuMail();
  T_NAV_vUpdateCursorWaypoint(w);
  EXPECT_EQ(u32(DBID_ICWP), w);
  const std::vector<MENU_REQ> mail = MenuMail();
  // "Mark" leaves the pane; "Waypoint" comes with its five actions.
  EXPECT_EQ(Requests(mail, CMD_ID_UNREGISTER_MENU_ITEM, Mark).size(), 1u);
  const std::vector<MENU_REQ> waypoint = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, ::Waypoint);
  ASSERT_EQ(waypoint.size(), 1u);
  EXPECT_EQ(waypoint[0].view, CHART_VIEW_PRIORITY);
  EXPECT_EQ(waypoint[0].fcid, DBID_ICWP);
  EXPECT_EQ(waypoint[0].priority, MENU_MARK);
  EXPECT_EQ(Names(waypoint[0]),
            (std::vector<LANGUAGE_TEXT>{Item_Edit, Item_Delete, GoTo_, Item_Target, Item_Grid}));
  // The five newest routes, newest in slot 0.
  const LANGUAGE_TEXT slots[5] = {Route0, Route1, Route2, Route3, Route4};
  const FOURCHARID ids[5] = {DBID_IRT0, DBID_IRT1, DBID_IRT2, DBID_IRT3, DBID_IRT4};
  for (U32 k = 0; k < 5; ++k) {
    SCOPED_TRACE(testing::Message() << "slot " << k);
    const std::vector<MENU_REQ> r = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, slots[k]);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].priority, MENU_CURSORED_ROUTE_0 + k);
    EXPECT_EQ(r[0].fcid, ids[k]);
    EXPECT_EQ(r[0].icon, &route_icon);
    EXPECT_EQ(Names(r[0]),
              (std::vector<LANGUAGE_TEXT>{Travel_Forward, Travel_Reverse, Item_Edit, Item_Delete}));
    // Slot k holds routes[6 - k]: slot 0 the route dated 1006, slot 4 the one dated 1002; the two
    // oldest routes get no slot.
    EXPECT_EQ(s32(ids[k]), routes[6 - k]);
  }
  // Gone from under the cursor: the items go, "Mark" comes back only once
  // a GPS receiver was seen (not in this test).
  T_NAV_vUpdateCursorWaypoint(kNone);
  const std::vector<MENU_REQ> gone = MenuMail();
  EXPECT_EQ(Requests(gone, CMD_ID_UNREGISTER_MENU_ITEM, ::Waypoint).size(), 1u);
  for (U32 k = 0; k < 5; ++k) {
    EXPECT_EQ(Requests(gone, CMD_ID_UNREGISTER_MENU_ITEM, slots[k]).size(), 1u);
    EXPECT_EQ(s32(ids[k]), -1);
  }
  EXPECT_EQ(Requests(gone, CMD_ID_UNREGISTER_MENU_ITEM, Mark).size(), 1u);
  EXPECT_EQ(Requests(gone, CMD_ID_UNREGISTER_MENU_ITEM, Mark)[0].view, USED_BY_ALL);
}

TEST_F(NavMenu, TheTravelledRouteOffersOnlyEditAndDelete) {
  const U16 w = Waypoint(kX, kY + 1000, "HUB");
  const U16 a = SavedRoute({w}, 10, "OLD");
  const U16 b = SavedRoute({w}, 20, "NEW");
  // Route a becomes the one being travelled; b, dated later, takes slot 0 and a slot 1.
  PutS32(DBID_CCRT, a);
  MenuMail();
  T_NAV_vUpdateCursorWaypoint(w);
  const std::vector<MENU_REQ> mail = MenuMail();
  const std::vector<MENU_REQ> newest = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Route0);
  const std::vector<MENU_REQ> travelled = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Route1);
  ASSERT_EQ(newest.size(), 1u);
  ASSERT_EQ(travelled.size(), 1u);
  EXPECT_EQ(s32(DBID_IRT0), b);
  // The newest route, not travelled, keeps all four choices; the travelled one loses Travel
  // Forward and Travel Reverse.
  EXPECT_EQ(newest[0].nChoices, 4u);
  EXPECT_EQ(Names(travelled[0]), (std::vector<LANGUAGE_TEXT>{Item_Edit, Item_Delete}));
  // The second choice, Delete, is bound to the slot's own delete function, so the menu knows which
  // slot to delete from.
  EXPECT_TRUE(travelled[0].pfns[1] == &T_NAV_vDeleteCursoredRoute1);
  // Deleting a route through the slot: no click, the items rebuilt.
  T_NAV_vDeleteCursoredRoute(0);
  EXPECT_EQ(T_NAV_pGetRoute(b)->nCount, 0u);
  EXPECT_EQ(Clicks(), "");
  EXPECT_EQ(s32(DBID_IRT0), a);
  EXPECT_EQ(s32(DBID_IRT1), -1);
}

// --- target and grid ------------------------------------------------------------------------

TEST_F(NavMenu, TargetAndGridExcludeEachOther) {
  const U16 w1 = Waypoint(kX, kY + 1000, "ONE");
  const U16 w2 = Waypoint(kX, kY + 2000, "TWO");
  MenuMail();
  // Setting a target registers its removal item twelve times, with its icon, and gives a "G"
  // click.
  T_NAV_vAddWaypointTarget(w1);
  EXPECT_EQ(u32(DBID_ITWP), w1);
  std::vector<MENU_REQ> mail = MenuMail();
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Remove_Target).size(), 12u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Remove_Target)[0].icon, &RemoveTarg_icon);
  EXPECT_EQ(Clicks(), "G");
  // The grid takes the target down, without a click.
  T_NAV_vAddWaypointGrid(w2);
  EXPECT_EQ(u32(DBID_IGWP), w2);
  EXPECT_EQ(u32(DBID_ITWP), kNone);
  mail = MenuMail();
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Remove_Grid).size(), 12u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Remove_Grid)[0].icon, &RemoveGrid_icon);
  EXPECT_EQ(Requests(mail, CMD_ID_UNREGISTER_MENU_ITEM, Remove_Target).size(), 12u);
  EXPECT_EQ(Clicks(), "");
  // Removed by the user (a click) and by the store (none).
  T_NAV_vRemoveGrid();
  EXPECT_EQ(u32(DBID_IGWP), kNone);
  EXPECT_EQ(Requests(MenuMail(), CMD_ID_UNREGISTER_MENU_ITEM, Remove_Grid).size(), 12u);
  EXPECT_EQ(Clicks(), "G");
  // T_NAV_vTargetLastWaypoint targets whichever waypoint DBID_CLWC names.
  PutU32(DBID_CLWC, w2);
  T_NAV_vTargetLastWaypoint();
  EXPECT_EQ(u32(DBID_ITWP), w2);
  Clicks();
  T_NAV_vRemoveTargetNow();
  EXPECT_EQ(u32(DBID_ITWP), kNone);
  EXPECT_EQ(Clicks(), "");
}

// --- the current track ----------------------------------------------------------------------

TEST_F(NavMenu, StopAndStartTrackingChangeTheItems) {
  {
    // The current track is written only while RES_NAV_DATA is held; the guard ends with the block,
    // before the calls that take the mutex themselves.
    L_MUTEX_Guard guard(RES_NAV_DATA);
    T_NAV_vRecordTrackPoint(T_NAV_pGetCurrentTrackPtr(), POINT{kX, kY}, 0, FALSE, FALSE);
    T_NAV_vRecordTrackPoint(T_NAV_pGetCurrentTrackPtr(), POINT{kX + 50, kY}, 0, FALSE, FALSE);
  }
  // Stopping clears the recorded points (count 0), writes FALSE to DBID_CTRE and notes "Track
  // cleared".
  T_NAV_vStopTrack();
  EXPECT_FALSE(T_NAV_bTrackEnabled());
  EXPECT_EQ(u32(DBID_CTRE), FALSE);
  EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count, 0u);
  EXPECT_EQ(Notes(), std::vector<std::string>{"Track cleared"});
  EXPECT_EQ(Clicks(), "G");
  std::vector<MENU_REQ> mail = MenuMail();
  std::vector<MENU_REQ> item = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Current_Track);
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item[0].where, Nav);
  EXPECT_EQ(Names(item[0]), (std::vector<LANGUAGE_TEXT>{Track_Appearance, Start_Tracking}));
  // While stopped, the clear and save items are withdrawn twelve times each; starting again
  // registers them back below.
  EXPECT_EQ(Requests(mail, CMD_ID_UNREGISTER_MENU_ITEM, Clear_Current_Track).size(), 12u);
  EXPECT_EQ(Requests(mail, CMD_ID_UNREGISTER_MENU_ITEM, Save_Current_Track).size(), 12u);

  T_NAV_vStartTrack();
  EXPECT_TRUE(T_NAV_bTrackEnabled());
  EXPECT_EQ(u32(DBID_CTRE), TRUE);
  mail = MenuMail();
  item = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Current_Track);
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(Names(item[0]),
            (std::vector<LANGUAGE_TEXT>{Save_Item, Clear_Choice, Track_Appearance, Stop_Tracking}));
  const std::vector<MENU_REQ> clear = Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Clear_Current_Track);
  ASSERT_EQ(clear.size(), 12u);
  // Clearing the track asks for confirmation before it acts.
  EXPECT_TRUE(clear[0].confirm);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_MENU_ITEM, Save_Current_Track).size(), 12u);
  EXPECT_EQ(Clicks(), "G");
}

TEST_F(NavMenu, SaveCurrentTrackNamesItByDateAndTime) {
  {
    L_MUTEX_Guard guard(RES_NAV_DATA);
    for (S32 i = 0; i < 5; ++i) {
      T_NAV_vRecordTrackPoint(T_NAV_pGetCurrentTrackPtr(), POINT{kX + 40 * i, kY}, 0, FALSE, FALSE);
    }
  }
  // The clock is set so the saved name is predictable: the test formats the same time itself, date
  // then a space then time, cut to 19 characters.
  H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1700000000, P_NORMAL, D_UNKNOWN, nullptr, 4);
  char sTime[40] = {}, sDate[40] = {};
  T_INFO_vFormatTimeAscii(1700000000, FALSE, TRUE, sTime, sDate, nullptr, FALSE);
  const std::string name = (std::string(sDate) + " " + sTime).substr(0, 19);
  T_NAV_vSaveCurrentTrack();
  // The first save takes saved-track slot 0 and keeps all five points and the time.
  const TRACK_HEADER* pSaved = T_NAV_pGetTrackHeader(0);
  ASSERT_NE(pSaved, nullptr);
  EXPECT_EQ(pSaved->u16Count, 5u);
  EXPECT_EQ(pSaved->u32DateTime, 1700000000u);
  EXPECT_EQ(std::string(pSaved->sName), name);
  EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count, 0u) << "the current track starts again";
  EXPECT_EQ(Notes(), std::vector<std::string>{"Track " + name + " Saved"});
  EXPECT_EQ(Clicks(), "G");
}

// --- saves the medium refuses -------------------------------------------------------------

// Why a save fails: the medium refuses to create a file (a read-only
// folder; the unit runs as root, so the layer stands in for the mount), the
// card fills up during the write, or a directory stands where the item's
// file belongs (a real one, in the scratch root).
struct SAVE_FAULT {
  // The label SCOPED_TRACE shows for the case.
  const char* zWhat;
  int nOpenErrno;     // a new file's open fails with it
  int nWriteErrno;    // every write fails with it
  bool bDirectory;    // a directory stands at the item's path
  const char* zNote;  // the note, "%s" the item's name
};
// Zero means no fault. These are read only by faultyOpen and faultyWrite, so they act only while
// inject's ops are installed.
int s_nOpenErrno = 0;
int s_nWriteErrno = 0;
// Only opens that may create a file fail, so files that already exist can still be opened and
// read; other opens go to the system ops.
int faultyOpen(const char* zPath, int nFlags, unsigned uMode) {
  if ((nFlags & O_CREAT) != 0 && s_nOpenErrno != 0) {
    errno = s_nOpenErrno;
    return -1;
  }
  return H_FILE_pSystemOps()->pfnOpen(zPath, nFlags, uMode);
}
// While a write error is set, every write fails with it, whatever file descriptor it is given.
long faultyWrite(int fd, const void* p, unsigned long n) {
  if (s_nWriteErrno != 0) {
    errno = s_nWriteErrno;
    return -1;
  }
  return H_FILE_pSystemOps()->pfnWrite(fd, p, n);
}

class NavMenuSaveFaults : public NavMenu {
 protected:
  // Puts the fault in place for the item whose unit path is given; the
  // next call of clear() takes it away.
  void inject(const SAVE_FAULT& f, const std::string& sItemPath) {
    s_nOpenErrno = f.nOpenErrno;
    s_nWriteErrno = f.nWriteErrno;
    // Built once, as a copy of the system ops with open and write replaced; being static, the
    // pointer handed to H_FILE_vSetOps stays valid after inject returns.
    static const H_FILE_OPS s_faulty = [] {
      H_FILE_OPS ops = *H_FILE_pSystemOps();
      ops.pfnOpen = faultyOpen;
      ops.pfnWrite = faultyWrite;
      return ops;
    }();
    H_FILE_vSetOps(&s_faulty);
    // m_root.file maps the unit path into the scratch root on the host. The directory must not
    // exist yet, or create_directory returns false and the assertion ends inject early.
    m_sDir = f.bDirectory ? m_root.file(sItemPath.c_str()) : "";
    if (!m_sDir.empty()) {
      ASSERT_TRUE(std::filesystem::create_directory(m_sDir));
    }
  }
  void clear() {
    // Takes the faulty ops away, so the save retried after it runs without a fault.
    H_FILE_vSetOps(nullptr);
    // std::filesystem::remove takes away only an empty directory, which the one made by inject is
    // unless something was written into it.
    if (!m_sDir.empty()) std::filesystem::remove(m_sDir);
    m_sDir.clear();
  }
  // Clearing here too means a test that stops on a failed assertion does not leave the faulty ops
  // or the directory for the next test.
  void TearDown() override {
    clear();
    NavMenu::TearDown();
  }
  // Puts the item's name into the case's note format; a note longer than 127 characters would be
  // cut short.
  static std::string note(const char* zFormat, const std::string& sName) {
    char z[128];
    std::snprintf(z, sizeof z, zFormat, sName.c_str());
    return z;
  }
  // Reads the whole host file; a file that cannot be opened gives an empty vector.
  static std::vector<U8> readHost(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string m_sDir;
};

TEST_F(NavMenuSaveFaults, ATrackSaveTheMediumRefusesSaysSoAndKeepsTheCurrentTrack) {
  const SAVE_FAULT faults[] = {
      {"folder not writable", EROFS, 0, false, "Track %s Not Saved"},
      {"full card", 0, ENOSPC, false, "%s Not Saved: Storage Full"},
      {"a directory in the slot's place", 0, 0, true, "Track %s Not Saved"},
  };
  H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1700000000, P_NORMAL, D_UNKNOWN, nullptr, 4);
  char sTime[40] = {}, sDate[40] = {};
  T_INFO_vFormatTimeAscii(1700000000, FALSE, TRUE, sTime, sDate, nullptr, FALSE);
  const std::string sName = (std::string(sDate) + " " + sTime).substr(0, 19);
  // The id the saved track is linked under in a group, built from the unit's id as the group data
  // uses it; checked before and after each save.
  const U16 u16TrackId = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID());
  for (const SAVE_FAULT& f : faults) {
    SCOPED_TRACE(f.zWhat);
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      for (S32 i = 0; i < 5; ++i) {
        T_NAV_vRecordTrackPoint(T_NAV_pGetCurrentTrackPtr(), POINT{kX + 40 * i, kY}, 0, FALSE, FALSE);
      }
    }
    // The track log's bytes before the failing save, compared after it to show the log was not
    // touched.
    const std::vector<U8> abLog = readHost(m_root.file(T_NAV_NVRAM_TRACK2));
    Notes();
    Clicks();
    // Slot 0 is free at the start of every case, so the save targets slot 0's file.
    inject(f, "/usr/varnoth/tracks/0");
    T_NAV_vSaveCurrentTrack();
    // Cleared at once, so the checks and the retry below run with the real file operations.
    clear();
    EXPECT_EQ(Notes(), std::vector<std::string>{note(f.zNote, sName)});
    EXPECT_EQ(Clicks(), "B");
    EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count, 5u) << "the current track stays";
    EXPECT_EQ(readHost(m_root.file(T_NAV_NVRAM_TRACK2)), abLog) << "and so does its log";
    // The failing save gives slot 0 back, leaves no group link and no temporary file behind.
    EXPECT_EQ(T_NAV_pGetTrackHeader(0)->u16Count, 0u) << "its slot is given back";
    EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyGroup(u16TrackId));
    EXPECT_FALSE(std::filesystem::exists(m_root.file("/usr/varnoth/tracks/0.tmp")));
    // With the fault gone the same save succeeds, into the same slot.
    T_NAV_vSaveCurrentTrack();
    EXPECT_EQ(Notes(), std::vector<std::string>{"Track " + sName + " Saved"});
    EXPECT_EQ(T_NAV_pGetTrackHeader(0)->u16Count, 5u);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(u16TrackId));
    EXPECT_EQ(T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count, 0u);
    // Undoes the successful save, so the next case again starts with slot 0 free and unlinked; the
    // link removal must succeed.
    ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16TrackId));
    T_NAV_vDeleteTrack(0, FALSE);
  }
}

TEST_F(NavMenuSaveFaults, ARouteReplaceTheMediumRefusesKeepsTheOldRoute) {
  const U16 w1 = Waypoint(kX, kY + 3000, "ONE");
  const U16 w2 = Waypoint(kX, kY + 6000, "TWO");
  const U16 w3 = Waypoint(kX, kY + 9000, "THREE");
  const U16 u16Old = SavedRoute({w1, w2}, 10, "OLD");
  // The old route's file on the host; it must have bytes, or the comparison after each fault would
  // prove nothing.
  const std::string sOldFile = m_root.file(("/usr/varnoth/routes/" + std::to_string(u16Old)).c_str());
  const std::vector<U8> abOld = readHost(sOldFile);
  ASSERT_FALSE(abOld.empty());
  const SAVE_FAULT faults[] = {
      {"folder not writable", EROFS, 0, false, "Route %s Not Saved"},
      {"full card", 0, ENOSPC, false, "%s Not Saved: Storage Full"},
      {"a directory in the new route's place", 0, 0, true, "Route %s Not Saved"},
  };
  for (const SAVE_FAULT& f : faults) {
    SCOPED_TRACE(f.zWhat);
    // Each case travels a copy of OLD and adds a third waypoint, so the current route differs from
    // the saved one.
    ROUTE travel = *T_NAV_pGetRoute(u16Old);
    T_NAV_vTravelRoute(&travel, u16Old, 0, FALSE, nullptr);
    ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w3));
    const std::string sName(T_NAV_pGetCurrentRoute()->sName);
    // The changed route is to replace the one travelled: the question
    // "Save Current Route", answered yes.
    T_NAV_vSaveChangedRouteAndEndNav(TRUE, nullptr, u16Old, FALSE);
    U16 u16New = kNone;
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      // Looks up, under the data mutex, the slot the replacing route will take, so the fault can
      // be set on that slot's file.
      u16New = T_NAV_u16FindAvailableRoute(T_NAV_pGetCurrentRoute()->bRtNotShared);
    }
    ASSERT_NE(u16New, kNone);
    Notes();
    Clicks();
    inject(f, "/usr/varnoth/routes/" + std::to_string(u16New));
    T_NAV_vSaveRouteAndEndNavigation();
    clear();
    const std::vector<std::string> notes = Notes();
    // Searched for rather than compared whole, since other notes may come with it.
    EXPECT_NE(std::find(notes.begin(), notes.end(), note(f.zNote, sName)), notes.end())
        << testing::PrintToString(notes);
    EXPECT_EQ(readHost(sOldFile), abOld) << "the old route keeps its file";
    const ROUTE* pOld = T_NAV_pGetRoute(u16Old);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->nCount, 2u) << "and its place in memory";
    EXPECT_STREQ(pOld->sName, "OLD");
    // The new route stays in memory for this run, in the default group.
    EXPECT_EQ(u32(DBID_CLRT), u16New);
    EXPECT_EQ(T_NAV_pGetRoute(u16New)->nCount, 3u);
    const U16 u16NewId = static_cast<U16>(0x8800 | u16New);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(u16NewId));
    // Removes the new route and its link, so the next case finds the same slot free.
    ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16NewId));
    ASSERT_TRUE(T_NAV_bDeleteRoute(u16New, FALSE));
  }
}

// --- go-to -------------------------------------------------------------------------------

TEST_F(NavMenu, GoToOpensTheFloatingMenuItsItemsByState) {
  const U16 w = Waypoint(kX, kY + 3000, "ONE");
  // No cursor: only "Nav Data".
  T_NAV_vHandleGoTo();
  std::vector<MENU_REQ> mail = MenuMail();
  ASSERT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU, GoTo_).size(), 1u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU, GoTo_)[0].pfn, nullptr);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Nav_Data).size(), 1u);
  EXPECT_TRUE(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, GoTo_Position).empty());
  EXPECT_EQ(Requests(mail, CMD_ID_ACTIVATE_FLOATING_MENU, GoTo_).size(), 1u);
  // Cursor on, navigating to three points: "GoTo Position", "Reset XTE",
  // "Skip Next Waypoint"; "Cancel Navigation" only beside an autopilot
  // link that says it is absent, which nothing writes.
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  PutS32(DBID_ICLT, kY + 500);
  PutS32(DBID_ICLN, kX);
  const U16 w2 = Waypoint(kX, kY + 6000, "TWO");
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w2));
  MenuMail();
  T_NAV_vHandleGoTo();
  mail = MenuMail();
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU, GoTo_)[0].pfn,
            T_NAV_vHandleGoTo_GoToCursorPosition);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, GoTo_Position).size(), 1u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Reset_XTE).size(), 1u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Skip_Next_Waypoint).size(), 1u);
  EXPECT_TRUE(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Cancel_Navigation).empty());
  // Once the autopilot link entry says FALSE, "Cancel Navigation" appears and asks for
  // confirmation.
  H_DATABASE_bUpdateEverythingBoolean(DBID_IPNE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_vHandleGoTo();
  mail = MenuMail();
  ASSERT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Cancel_Navigation).size(), 1u);
  EXPECT_TRUE(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, Cancel_Navigation)[0].confirm);
  // Man overboard, no fix: refused.
  Clicks();
  AlarmMail();
  // An active MOB waypoint refuses the go-to with a note and a "B" click.
  T_NAV_vSetMOBWaypointForTest(w);
  T_NAV_vHandleGoTo();
  EXPECT_EQ(Notes(), std::vector<std::string>{"MOB navigation is in progress"});
  EXPECT_EQ(Clicks(), "B");
  T_NAV_vSetMOBWaypointForTest(kNone);
  // Without DBID_ILAT there is no fix, and the go-to is refused with an error.
  H_DATABASE_vDeleteEntry(DBID_ILAT);
  T_NAV_vHandleGoTo();
  EXPECT_EQ(LastError(), "GPS Fix required for this operation");
  EXPECT_EQ(Clicks(), "B");
}

// A cursor waypoint used by two saved routes still opens the floating go-to menu, not the go-to
// info menu.
TEST_F(NavMenu, GoToOnAWaypointOfSavedRoutesStillOffersTheCursorsGoTo) {
  const U16 w = Waypoint(kX, kY + 3000, "HUB");
  SavedRoute({w}, 10, "ONE");
  SavedRoute({w}, 20, "TWO");
  H_DATABASE_bUpdateEverythingBoolean(DBID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  PutS32(DBID_ICLT, kY + 3000);
  PutS32(DBID_ICLN, kX);
  T_NAV_vUpdateCursorWaypoint(w);
  MenuMail();
  // The menu mail from the cursor update was drained above, so only the go-to's requests are read.
  T_NAV_vHandleGoTo();
  const std::vector<MENU_REQ> mail = MenuMail();
  EXPECT_EQ(Requests(mail, CMD_ID_ACTIVATE_FLOATING_MENU, GoTo_).size(), 1u);
  EXPECT_EQ(Requests(mail, CMD_ID_REGISTER_FLOATING_MENU_ITEM, GoTo_Position).size(), 1u);
  EXPECT_TRUE(Requests(mail, CMD_ID_ACTIVATE_INFO_MENU, GoTo_Menu).empty());
}

TEST_F(NavMenu, TheGoToInfoMenuListsItsItemsByRoutes) {
  const U16 w = Waypoint(kX, kY + 3000, "HUB");
  const U16 a = SavedRoute({w}, 10, "ALPHA");
  const U16 b = SavedRoute({w}, 20, "BRAVO");
  T_NAV_vUpdateCursorWaypoint(w);  // slots: b, a
  MenuMail();
  // n is how many routes the menu is opened for, travelled the route entry written first (-1 for
  // none), alt the name the menu shows, if any.
  struct Case {
    U32 n;
    S32 travelled;
    std::vector<LANGUAGE_TEXT> items;
    std::string alt;
  } const cases[] = {
      {1,
       -1,
       {GoTo_Position, Forward_From_Point, Reverse_From_Point, Travel_Forward, Travel_Reverse, Nav_Data},
       "BRAVO"},
      {1, b, {GoTo_Position, Forward_From_Point, Reverse_From_Point, Nav_Data}, "BRAVO"},
      {2, -1, {GoTo_Position, Route0, Route1, Nav_Data}, ""},
      {2, a, {GoTo_Position, Route0, Route1_Nav, Nav_Data}, ""},
  };
  // With one route the menu names it and offers travelling it, unless it is the one being
  // travelled; with two, each route gets a slot item, and the travelled one, a in slot 1, shows as
  // Route1_Nav.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " routes, travelled " << c.travelled);
    PutS32(DBID_CCRT, c.travelled);
    T_NAV_vActivateGoToMenu(c.n);
    const std::vector<MENU_REQ> r = Requests(MenuMail(), CMD_ID_ACTIVATE_INFO_MENU, GoTo_Menu);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(Names(r[0]), c.items);
    EXPECT_EQ(r[0].alt, c.alt);
    EXPECT_EQ(Clicks(), "G");
  }
}

TEST_F(NavMenu, NavDataOpensTheSelectPointList) {
  // With no saved waypoints the list is refused with an error and a "B" click; with one, the
  // select list opens once with T_NAV_vGoToPoint as its callback.
  T_NAV_vHandleGoTo_NavData();
  EXPECT_EQ(LastError(), "No Saved Waypoints Available");
  EXPECT_EQ(Clicks(), "B");
  Waypoint(kX, kY + 3000, "ONE");
  T_NAV_vHandleGoTo_NavData();
  EXPECT_EQ(T_NAV_EDIT_sCalls().u32SelectPoint, 1u);
  EXPECT_EQ(T_NAV_EDIT_sCalls().pfnPoint, T_NAV_vGoToPoint);
  EXPECT_STREQ(T_NAV_EDIT_sCalls().pPointTitle, "Select Point to Go To");
  EXPECT_EQ(Clicks(), "G");
}

// --- saving the current route ---------------------------------------------------------

TEST_F(NavMenu, AThreePointCurrentRouteIsSavedAsTwoPointsUnderTheNextName) {
  // Two waypoints on the current route make three points; the saved route keeps only the two
  // waypoints, in order.
  const U16 w1 = Waypoint(kX, kY + 3000, "ONE");
  const U16 w2 = Waypoint(kX, kY + 6000, "TWO");
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w1));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w2));
  ASSERT_EQ(T_NAV_pGetCurrentRoute()->nCount, 3u);
  AlarmMail();
  T_NAV_vSaveCurrentRoute();
  const U32 u32Saved = u32(DBID_CLRT);
  // A route id below 50 is what the test expects of a saved route.
  ASSERT_LT(u32Saved, 50u);
  const ROUTE* pSaved = T_NAV_pGetRoute(u32Saved);
  EXPECT_EQ(pSaved->nCount, 2u);
  EXPECT_EQ(pSaved->anWaypoint[0], w1);
  EXPECT_EQ(pSaved->anWaypoint[1], w2);
  EXPECT_STREQ(pSaved->sName, "RT001");
  // The saved route is linked in a group under 0x8800 with its id, and gets the next default name,
  // RT001.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(static_cast<U16>(0x8800 | u32Saved)));
  EXPECT_EQ(Notes(), std::vector<std::string>{"Route RT001 Saved"});
  EXPECT_EQ(Clicks(), "G");
}

TEST_F(NavMenu, WithoutARouteNameNothingIsSaved) {
  const U16 w1 = Waypoint(kX, kY + 3000, "ONE");
  std::vector<U16> full;
  // Fills route memory until no slot is left; the size check stops the loop even if slots kept
  // being found.
  while (T_NAV_u16FindAvailableRoute(FALSE) != kNone && full.size() < T_NAV_MAX_ROUTES) {
    full.push_back(SavedRoute({w1}, 5 + static_cast<U32>(full.size()), "FULL"));
  }
  ASSERT_FALSE(full.empty());
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w1));
  Clicks();
  T_NAV_vSaveCurrentRoute();
  // With memory full nothing is renamed: each filler keeps its name and the current route stays
  // unnamed.
  EXPECT_EQ(LastError(), "No more routes can be saved. Out of route memory.");
  EXPECT_EQ(Clicks(), "B");
  for (U16 r : full) EXPECT_STREQ(T_NAV_pGetRoute(r)->sName, "FULL");
  EXPECT_EQ(T_NAV_pGetCurrentRoute()->sName[0], '\0') << "the current route keeps no name either";
  // An empty current route only clicks.
  T_NAV_vEndNavigationNow();
  Clicks();
  T_NAV_vSaveCurrentRoute();
  EXPECT_EQ(Clicks(), "G");
}

// --- deleting ----------------------------------------------------------------------------

TEST_F(NavMenu, AWaypointARouteUsesIsNotDeleted) {
  // A waypoint some saved route uses is refused with an error and a "B" click, and keeps its
  // status.
  const U16 used = Waypoint(kX, kY + 3000, "USED");
  SavedRoute({used}, 10, "KEEP");
  const U16 free = Waypoint(kX, kY + 6000, "FREE");
  PutU32(DBID_ICWP, used);
  T_NAV_vDeleteCursorWaypoint();
  EXPECT_EQ(LastError(), "Waypoint cannot be deleted because it is used in a route");
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(T_NAV_pGetWaypoint(used)->u8Status, T_NAV_SLOT_WAYPOINT);
  // The last created one goes, from its group too.
  PutU32(DBID_CLWC, free);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), free));
  T_NAV_vDeleteLastWaypoint();
  EXPECT_EQ(Clicks(), "G");
  EXPECT_EQ(T_NAV_pGetWaypoint(free)->u8Status, 0u);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyGroup(free));
  // Nothing under the cursor: nothing deleted, no good click.
  PutU32(DBID_ICWP, kNone);
  T_NAV_vDeleteCursorWaypoint();
  EXPECT_EQ(Clicks(), "B");
}

TEST_F(NavMenu, DeleteAllWhileNavigatingChangesNothing) {
  const U16 w = Waypoint(kX, kY + 3000, "ONE");
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w));
  // A counter value set so the test can show the refused delete-all left it alone.
  PutS32(DBID_SWID, 7);
  AlarmMail();
  Clicks();
  // The current route uses the waypoint, so delete-all is cancelled with a note and a "B" click.
  T_NAV_vDeleteAllNavData();
  EXPECT_EQ(Notes(),
            std::vector<std::string>{"Some navigation data is being used for navigation and cannot be "
                                     "deleted.  Delete all has been canceled."});
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(s32(DBID_SWID), 7) << "the counters stay";
  EXPECT_EQ(T_NAV_pGetWaypoint(w)->u8Status, T_NAV_SLOT_WAYPOINT);
}

TEST_F(NavMenu, DeleteAllStartsTheNamesAgain) {
  // Two marks raise the waypoint counter to 2; the other counter is set to 9 to show delete-all
  // resets it.
  T_NAV_vHandleMark();
  Boat(kX, kY + 6000);
  T_NAV_vHandleMark();
  ASSERT_EQ(s32(DBID_SWID), 2);
  PutS32(DBID_SGID, 9);
  Clicks();
  // Deleting everything empties the waypoints, puts the waypoint counter to 0 and the other three
  // counters to 1, and leaves no busy notice.
  T_NAV_vDoDeleteAllNavData();
  EXPECT_FALSE(T_NAV_bWaypointsExist());
  EXPECT_EQ(s32(DBID_SWID), 0);
  EXPECT_EQ(s32(DBID_SGID), 1);
  EXPECT_EQ(s32(DBID_SWCN), 1);
  EXPECT_EQ(s32(DBID_SRCN), 1);
  EXPECT_FALSE(T_NAV_bIsBusyNotice());
  EXPECT_EQ(Clicks(), "G");
  // The next mark starts the names again at WP001.
  T_NAV_vHandleMark();
  EXPECT_STREQ(T_NAV_pGetWaypoint(u32(DBID_CLWC))->sName, "WP001");
}

// --- AIS -----------------------------------------------------------------------------------

TEST_F(NavMenu, TheAisSubMenuHasItsFiveItemsInOrder) {
  // The AIS items are set up only once this call runs; before it AIS reads as not available.
  ASSERT_FALSE(T_NAV_bIsAISAvailable());
  T_NAV_vSetupAISMenuItems();
  EXPECT_TRUE(T_NAV_bIsAISAvailable());
  std::vector<MENU_REQ> items;
  for (const MENU_REQ& r : MenuMail()) {
    if (r.cmd == CMD_ID_REGISTER_MENU_ITEM) items.push_back(r);
  }
  // Six registrations: the AIS sub-menu itself under Accessories first, then its five items inside
  // it.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].name, AIS_Menu);
  EXPECT_EQ(items[0].where, Accessories);
  EXPECT_EQ(items[0].priority, MENU_AIS);
  struct Item {
    LANGUAGE_TEXT name;
    MENU_PRIORITY priority;
    MENU_CONTROL control;
    FOURCHARID fcid;
  } const expected[] = {
      {Tracking_Target, MENU_AIS_TRACK_OPTION, M_SELECTION_BOX, DBID_SAIS},
      {CPA_Limits, MENU_AIS_CPA_LIMIT, M_ACTION, 0},
      {Target_List, MENU_AIS_TARGET_LIST, M_ACTION, 0},
      {Target_Course_Line, MENU_AIS_COURSE_LINE, M_SLIDER, DBID_STCL},
      {MMSI_Label, MENU_AIS_LABEL_OPTION, M_SELECTION_BOX, DBID_SLBL},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i);
    EXPECT_EQ(items[i + 1].name, expected[i].name);
    EXPECT_EQ(items[i + 1].where, AIS_Menu);
    EXPECT_EQ(items[i + 1].priority, expected[i].priority);
    EXPECT_EQ(items[i + 1].control, expected[i].control);
    // An expected fcid of 0 marks an action item whose fcid is not checked.
    if (expected[i].fcid != 0) {
      EXPECT_EQ(items[i + 1].fcid, expected[i].fcid);
    }
  }
  // The target list opens only with AIS shown and a target heard.
  T_NAV_vAisTargetList();
  EXPECT_EQ(Clicks(), "B");
}

}  // namespace

}  // namespace test_nav_menu
