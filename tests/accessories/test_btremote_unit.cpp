// The wireless remote on the running unit in the normal running state: the
// receiver's sentences on channel 2 through a pseudo-terminal beside a GPS
// that goes on sending its fix (without it the "No GPS Receiver" alarm would
// take the unit's EXIT), the remote's menus walked with the keypad FIFO, the
// remote task's timers fired through its test hook (no test waits for
// them), the screen taken as PNGs kept in the build folder, the key choices
// read from the store files after the shutdown as nvpeek reads them. The
// tone task is kept out: the test takes the clicks itself.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "accessories/t_btremote.h"
#include "core/h_database.h"
#include "graphics/color.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/gps_fix.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_btremote_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr COLOR kPlain = SUPPORT_MENU_PLAIN_VIEW_COLOUR;
constexpr FOURCHARID ID_SSSP = H_DBIDS_Id("SSSP");  // the chart speed

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

S32 s32(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

// The line of channel 2: sentences to the unit from the test and from the
// GPS thread (one whole line at a time), and what the unit sent, gathered.
class LINE {
 public:
  explicit LINE(const SUPPORT_PtyPair& pty) : m_pty(pty) {}
  bool send(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pty.send(s);
  }
  bool sentence(const std::string& s) { return send(s + "\r\n"); }
  // Waits until the unit has sent the sentence n times in all.
  bool waitFor(const std::string& s, size_t n = 1) {
    return SUPPORT_bWaitUntil(
        [&] {
          m_sGot += m_pty.receive(4096, 20);
          return count(s) >= n;
        },
        kWaitMs);
  }
  size_t count(const std::string& s) const {
    size_t n = 0;
    for (size_t at = m_sGot.find(s); at != std::string::npos; at = m_sGot.find(s, at + 1)) ++n;
    return n;
  }

 private:
  const SUPPORT_PtyPair& m_pty;
  std::mutex m_mutex;
  std::string m_sGot;
};

// The remote's button: pressed, released.
std::string Button(int nKey, int nState) {
  char ac[32];
  std::snprintf(ac, sizeof ac, "ZIDI100,%02X,%02X,00", 0x3A + nKey, nState);
  std::string s = NAV_TEST_sSentence(ac);
  return s.substr(0, s.size() - 2);
}

// A one-shot timer of the remote task fired and handled. The task shows the
// pressed key before it starts the key's timer: the timer is fired once it
// runs.
bool Fire(SEMA sema) {
  const U32 u32Before = T_BTREMOTE_u32TimerEventsHandled();
  return SUPPORT_bWaitUntil([&] { return T_BTREMOTE_bFireTimerForTest(sema) != FALSE; }, kWaitMs) &&
         SUPPORT_bWaitUntil([&] { return T_BTREMOTE_u32TimerEventsHandled() > u32Before; }, kWaitMs);
}

T_BTREMOTE_STATE State() { return T_BTREMOTE_sStateForTest(); }

void DrainClicks() {
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == lsSUCCESS) {
  }
  while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == lsSUCCESS) {
  }
}
bool Clicked(SEMA sema) { return L_SEMA_WaitTicks(sema, kWaitMs) == lsSUCCESS; }

struct SCREEN {
  PNGDUMP_IMAGE image;
  // The plain view's colour where no picture was taken yet.
  COLOR At(S32 x, S32 y) const {
    return image.au16Pixels.size() < size_t(800 * 480) ? kPlain
                                                       : image.au16Pixels[size_t(479 - y) * 800 + size_t(x)];
  }
  // The first and last row of column x, and the first and last column of
  // row y, where something other than the plain view is drawn.
  std::pair<S32, S32> Rows(S32 x) const {
    S32 lo = -1, hi = -1;
    for (S32 y = 0; y < 480; ++y) {
      if (At(x, y) == kPlain) continue;
      if (lo < 0) lo = y;
      hi = y;
    }
    return {lo, hi};
  }
  std::pair<S32, S32> Columns(S32 y) const {
    S32 lo = -1, hi = -1;
    for (S32 x = 0; x < 800; ++x) {
      if (At(x, y) == kPlain) continue;
      if (lo < 0) lo = x;
      hi = x;
    }
    return {lo, hi};
  }
};

// The screen taken until bOk holds on it; written to the build folder for
// a person to look at.
bool Shot(const std::string& sRoot, const char* zName, SCREEN* pScreen, const std::function<bool()>& bOk) {
  const std::string sPng = sRoot + "/tmp/" + zName;
  const bool b = SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &pScreen->image) &&
               bOk();
      },
      kWaitMs);
  const std::string sKept = std::string(SUPPORT_zBinaryDir()) + "/" + zName;
  PNGDUMP_bWrite(sKept.c_str(), 800, 480, pScreen->image.au16Pixels.data(), 800, false);
  std::printf("picture: %s\n", sKept.c_str());
  return b;
}

// The hello: acknowledged by the NMEA task, the operating mode asked for,
// the request acknowledged in its turn.
void Hello(LINE& line) {
  check(line.sentence("$ZIDI102,049*3C"), "hello sent");
  check(line.waitFor("$ZIDI125,3C*74"), "hello acknowledged");
  check(line.waitFor("$ZIDI127,01*07"), "the mode asked for");
  check(SUPPORT_bWaitUntil([] { return State().u8LastMessageChecksum == 0x07; }, kWaitMs),
        "the request's checksum");
  check(line.sentence("$ZIDI125,07*03"), "acknowledgement sent");
  check(SUPPORT_bWaitUntil([] { return State().eLastMsgType == BLUETOOTH_TYPE_NONE; }, kWaitMs),
        "the request done");
}

// Main menu, "Accessories", "Wireless Remote", then each item of the path
// entered with the cursor right.
bool OpenRemoteMenu(SUPPORT_Keypad& pad, std::initializer_list<LANGUAGE_TEXT> path) {
  if (!SUPPORT_MENU_bOpenTab(pad, ACCESSORY_TAB_PRIORITY) || !SUPPORT_MENU_bDownTo(pad, Wireless_Remote))
    return false;
  LANGUAGE_TEXT pAt = Wireless_Remote;
  for (LANGUAGE_TEXT pNext : path) {
    const S32 s32Level = SUPPORT_MENU_Menu().s32MenuLevel;
    if (!SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT,
                           [&] { return SUPPORT_MENU_Menu().s32MenuLevel > s32Level; }) ||
        !SUPPORT_MENU_bDownTo(pad, pNext)) {
      std::printf("menu walk: %s not under %s\n", pNext[0], pAt[0]);
      return false;
    }
    pAt = pNext;
  }
  return true;
}

// The titles of the open list.
std::string Items() {
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  std::string s;
  for (S32 i = 0; i < m.nItems; ++i) s += std::string(m.aItems[i].pMenuTitle[0]) + ";";
  return s;
}

// The unit released in the normal state, a GPS fix on channel 2, a plain
// view at layer 21, the keys ready; a GPS thread sends the fix twice a second
// while the body runs.
void RunRemoteUnit(SUPPORT_ScratchRoot& root, const std::function<void(LINE&, SUPPORT_Keypad&)>& body) {
  SUPPORT_PtyPair pty(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        LINE line(pty);
        check(NAV_TEST_bFix(pty, kWaitMs), "a GPS fix");
        check(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
        check(s32(DBID_CVEW) == SONAR_VIEW_PRIORITY, "view 21");
        SUPPORT_Keypad pad(sRoot);
        check(pad.bOpen(), "keypad open");
        std::optional<SUPPORT_Every> gps(std::in_place, 500, [&] {
          line.send("$GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n");
        });
        if (SUPPORT_nUnitCheckFailures() == 0) body(line, pad);
        gps.reset();
        if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
        T_KEYBOARD_vShutdown(POWER_DOWN);
        return 0;
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        task_disabled[TONETASK - 1] = TRUE;
        T_BTREMOTE_vSetTestTimers(TRUE);
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.sOutput.find("CHECK FAILED"), std::string::npos) << SUPPORT_sOutputTail(result);
  EXPECT_EQ(result.nStatus, 10) << SUPPORT_sOutputTail(result);
}

// The link, the key choices made in the menus, the buttons on the unit.
TEST(RemoteUnit, LinkKeyChoicesAndButtons) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  RunRemoteUnit(root, [&](LINE& line, SUPPORT_Keypad& pad) {
    // The hello: acknowledged, the mode asked for, once more when no
    // acknowledgement came in time, never a third time.
    check(line.sentence("$ZIDI102,049*3C"), "hello sent");
    check(line.waitFor("$ZIDI125,3C*74"), "hello acknowledged");
    check(line.waitFor("$ZIDI127,01*07"), "the mode asked for");
    check(SUPPORT_bWaitUntil([] { return s32(DBID_IBTD) == 1; }, kWaitMs), "IBTD 1");
    check(s32(DBID_IBTR) == 0, "IBTR 0");
    check(SUPPORT_bWaitUntil([] { return State().u8LastMessageChecksum == 0x07; }, kWaitMs),
          "the request's checksum");
    check(Fire(SEMA_TIMER_BT_ACK), "no acknowledgement in time");
    check(line.waitFor("$ZIDI127,01*07", 2), "asked again");
    check(SUPPORT_bWaitUntil([] { return State().u8LastMessageChecksum == 0x07; }, kWaitMs),
          "the repeat's checksum");
    check(T_BTREMOTE_bFireTimerForTest(SEMA_TIMER_BT_ACK) == FALSE, "the repeat is not timed");
    check(line.sentence("$ZIDI125,07*03"), "acknowledgement sent");
    check(SUPPORT_bWaitUntil([] { return State().eLastMsgType == BLUETOOTH_TYPE_NONE; }, kWaitMs),
          "the request done");
    check(line.count("$ZIDI127,01*07") == 2, "never a third time");
    // The normal mode, acknowledged by the NMEA task.
    check(line.sentence("$ZIDI101,01,05*2A"), "mode sent");
    check(line.waitFor("$ZIDI125,2A*77"), "mode acknowledged");
    check(SUPPORT_bWaitUntil([] { return State().eBtOpMode == BT_OP_MODE_NORMAL; }, kWaitMs), "mode normal");

    // The menus: "Wireless Remote" under "Accessories" with its two
    // branches; the key choices by keys.
    check(OpenRemoteMenu(pad, {}), "\"Wireless Remote\" under \"Accessories\"");
    check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT, [] { return Items() == "Sonar (2D);Options;"; }),
          "its branches: " + Items());
    check(SUPPORT_MENU_bCloseMenus(pad), "menus closed");
    struct CHOICE {
      LANGUAGE_TEXT pSubmenu, pBox;
      FOURCHARID id;
      S32 s32Value;
    } const choices[] = {
        {Remote_Sonar_2D_Plus_Minus_Keys, Chart_Speed, DBID_SK12, 1},
        {Remote_Sonar_2D_Menu_Hold, Sonar, DBID_SK14, 3},
    };
    for (const CHOICE& c : choices) {
      check(OpenRemoteMenu(pad, {Remote_Sonar_2D, c.pSubmenu}), std::string("to ") + c.pSubmenu[0]);
      const S32 s32Level = SUPPORT_MENU_Menu().s32MenuLevel;
      check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT,
                              [&] { return SUPPORT_MENU_Menu().s32MenuLevel > s32Level; }) &&
                SUPPORT_MENU_bDownTo(pad, c.pBox),
            std::string("down to ") + c.pBox[0]);
      DrainClicks();
      check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT, [&] { return s32(c.id) == c.s32Value; }),
            std::string(c.pBox[0]) + " chosen: " + std::to_string(s32(c.id)));
      check(Clicked(SEMA_KEYCLICK_GOOD), "its good click");
      check(SUPPORT_MENU_bCloseMenus(pad), "menus closed");
    }
    check(SUPPORT_bWaitUntil(
              [] {
                const T_BTREMOTE_STATE s = State();
                return s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][2] == 1 &&
                       s.au32ViewKeyDefs[REMOTE_VIEW_SONAR_2D][10] == 3;
              },
              kWaitMs),
          "the task took the choices");

    // PLUS: the chart speed one higher, its centred menu up until the
    // confirmation's time after the release.
    const S32 s32Speed = s32(ID_SSSP);
    check(line.sentence(Button(REMOTE_KEY_PLUS, 1)), "PLUS pressed");
    check(SUPPORT_bWaitUntil([] { return T_MENU_aGetActiveMenuTitle() == Chart_Speed; }, kWaitMs),
          "the Chart Speed menu up");
    check(line.sentence(Button(REMOTE_KEY_PLUS, 0)), "PLUS released");
    check(SUPPORT_bWaitUntil([&] { return s32(ID_SSSP) == s32Speed + 1; }, kWaitMs),
          "SSSP one higher: " + std::to_string(s32(ID_SSSP)) + " from " + std::to_string(s32Speed));
    check(SUPPORT_bWaitUntil([] { return State().eKey == REMOTE_KEY_NONE; }, kWaitMs), "PLUS done");
    check(T_MENU_aGetActiveMenuTitle() == Chart_Speed, "the menu up until the confirmation's time");
    check(Fire(SEMA_TIMER_BT_CONF), "the confirmation's time");
    check(SUPPORT_bWaitUntil([] { return T_MENU_aGetActiveMenuTitle() != Chart_Speed; }, kWaitMs),
          "menu gone");
    check(s32(DBID_IBTR) == 1, "IBTR 1 after a button");

    // MENU pressed: the display frequency stepped, its title over the new
    // value in a box 135 high at y 172, gone at the confirmation's time.
    check(line.sentence(Button(REMOTE_KEY_MENU, 1)) && line.sentence(Button(REMOTE_KEY_MENU, 0)),
          "MENU tapped");
    check(SUPPORT_bWaitUntil(
              [] {
                const T_BTREMOTE_STATE st = State();
                return st.eKey == REMOTE_KEY_NONE && st.bMessageBox != FALSE && st.acStatement[0] != 0;
              },
              kWaitMs),
          "the box with the new value");
    check(State().pMessageBoxString == Display_Frequency_2D, "the box titled 2D Display Frequency");
    const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
    const S32 xMid = x0 + (800 - x0) / 2;
    SCREEN s;
    const bool bBox = Shot(sRoot, "btremote_unit_menu_box.png", &s, [&] {
      const auto rows = s.Rows(xMid);
      return rows.first == 172 && rows.second == 172 + 134;
    });
    check(bBox, "a box 135 high at y 172: rows " + std::to_string(s.Rows(xMid).first) + "-" +
                    std::to_string(s.Rows(xMid).second) + ", new value \"" + State().acStatement + "\"");
    check(Fire(SEMA_TIMER_BT_CONF), "the box's time");
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_BT_CONF_LAYER) == FALSE; }, kWaitMs),
          "box gone");
    const bool bGone =
        Shot(sRoot, "btremote_unit_menu_box_gone.png", &s, [&] { return s.Rows(xMid).first < 0; });
    check(bGone, "nothing left of the box");

    // MENU held with "Sonar" chosen: the sonar switched off, which makes the
    // unit leave its sonar view; the new view clears the box.
    check(s32(DBID_SSEN) == 1, "the sonar on at first");
    check(line.sentence(Button(REMOTE_KEY_MENU, 1)), "MENU pressed");
    check(SUPPORT_bWaitUntil([] { return State().eKey == REMOTE_KEY_MENU; }, kWaitMs), "MENU down");
    check(Fire(SEMA_TIMER_BT_BUTTON), "MENU held");
    check(SUPPORT_bWaitUntil([] { return s32(DBID_SSEN) == 0; }, kWaitMs), "SSEN off");
    check(SUPPORT_bWaitUntil([] { return s32(DBID_CVEW) != SONAR_VIEW_PRIORITY; }, kWaitMs),
          "the sonar view left");
    check(line.sentence(Button(REMOTE_KEY_MENU, 0)), "MENU released");
    check(SUPPORT_bWaitUntil([] { return State().eKey == REMOTE_KEY_NONE && State().bMessageBox == FALSE; },
                             kWaitMs),
          "the box cleared by the new view");

    // MARK released within the second: a waypoint at the boat.
    check(line.sentence(Button(REMOTE_KEY_MARK, 1)) && line.sentence(Button(REMOTE_KEY_MARK, 0)),
          "MARK sent");
    check(SUPPORT_bWaitUntil([] { return s32(DBID_CLWC) >= 0 && s32(DBID_CLWC) < 3000; }, kWaitMs),
          "a waypoint marked");
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      const WAYPOINT* p = T_NAV_pGetWaypoint(static_cast<U32>(s32(DBID_CLWC)));
      check(p != nullptr && std::string(p->sName, strnlen(p->sName, sizeof p->sName)) == "WP001",
            "named WP001");
      check(p != nullptr && p->pt.y == s32(DBID_ILAT) && p->pt.x == s32(DBID_ILON), "at the boat");
    }

    // VIEW2 steps on as VIEW does, VIEW1 steps back as EXIT does. The view
    // task chose the view after the sonar's, and VIEW steps on from the view
    // the view task last took up: the keys come once the view task and the
    // view-key task have taken the notices of that choice.
    check(SUPPORT_MENU_bBarrier(M_VIEW) && SUPPORT_MENU_bBarrier(M_VIEWKEY), "the view tasks up to date");
    const S32 s32View = s32(DBID_CVEW);
    check(line.sentence(Button(REMOTE_KEY_VIEW2, 1)) && line.sentence(Button(REMOTE_KEY_VIEW2, 0)),
          "VIEW2 sent");
    check(SUPPORT_bWaitUntil([&] { return s32(DBID_CVEW) != s32View; }, kWaitMs),
          "the next view after " + std::to_string(s32View));
    check(line.sentence(Button(REMOTE_KEY_VIEW1, 1)) && line.sentence(Button(REMOTE_KEY_VIEW1, 0)),
          "VIEW1 sent");
    check(SUPPORT_bWaitUntil([&] { return s32(DBID_CVEW) == s32View; }, kWaitMs),
          "back to view " + std::to_string(s32View) + ": " + std::to_string(s32(DBID_CVEW)));
  });
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SK12), 1);
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SK14), 3);
}

// Pairing from the menu with its dialog, the completion note, and the data
// page with the remote's battery.
TEST(RemoteUnit, SyncDialogAndDataPage) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  RunRemoteUnit(root, [&](LINE& line, SUPPORT_Keypad& pad) {
    Hello(line);
    SCREEN s;
    // The dialog 620 wide in the middle of the screen; the unit's MENU
    // clicks bad and leaves it, EXIT closes it with a good click.
    auto dialogShown = [&] {
      const auto rows = s.Rows(400);
      const auto columns = s.Columns(240);
      // 620 wide; the framework adds its title and option rows to the 400 of
      // the body; centred on the whole screen both ways (within the pixel
      // that halving leaves).
      return columns.first == 90 && columns.second == 709 && rows.second - rows.first + 1 >= 400 &&
             std::abs(rows.first + rows.second - 479) <= 1;
    };
    for (int nRound = 1; nRound <= 2; ++nRound) {
      check(OpenRemoteMenu(pad, {Options, Sync_New_Remote}), "to Sync New Remote");
      check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT, [] { return State().bSyncMessage != FALSE; }),
            "the dialog up");
      check(line.waitFor("$ZIDI126,04*03", nRound), "pairing asked for");
      check(SUPPORT_MENU_bMenuIs(NO_MENU), "the menus closed");
      if (nRound == 2) break;
      const bool bDialog = Shot(sRoot, "btremote_unit_sync_dialog.png", &s, dialogShown);
      check(bDialog, "the dialog: rows " + std::to_string(s.Rows(400).first) + "-" +
                         std::to_string(s.Rows(400).second) + ", columns " +
                         std::to_string(s.Columns(240).first) + "-" + std::to_string(s.Columns(240).second));
      DrainClicks();
      check(pad.bTap(DKEY_MENU) && Clicked(SEMA_KEYCLICK_BAD), "MENU clicks bad");
      check(State().bSyncMessage != FALSE && T_VIEW_bIsLayerActive(INFO_BT_CONF_LAYER) == TRUE, "still up");
      check(pad.bTap(DKEY_EXIT) && Clicked(SEMA_KEYCLICK_GOOD), "EXIT clicks good");
      check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_BT_CONF_LAYER) == FALSE; }, kWaitMs),
            "EXIT closed it");
      check(State().bSyncMessage == FALSE, "the dialog's flag down");
    }
    // The remote pairs: the note for the confirmation's time.
    check(line.sentence("$ZIDI101,01,02*2D"), "pairing mode sent");
    check(SUPPORT_bWaitUntil([] { return State().eBtOpMode == BT_OP_MODE_PAIRING; }, kWaitMs), "pairing");
    check(State().bSyncMessage != FALSE, "the dialog still up while pairing");
    check(line.sentence("$ZIDI101,01,05*2A"), "normal mode sent");
    check(SUPPORT_bWaitUntil([] { return State().bSyncComplete != FALSE; }, kWaitMs),
          "Remote Syncing is Complete");
    check(State().bSyncMessage == FALSE && s32(DBID_IBTR) == 1, "the dialog gone, IBTR 1");
    // The note, narrower than the dialog, in the middle.
    check(Shot(sRoot, "btremote_unit_sync_complete.png", &s,
               [&] { return s.Rows(100).first < 0 && s.Rows(400).first >= 0; }),
          "the note instead of the dialog");
    check(Fire(SEMA_TIMER_BT_CONF), "the note's time");
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_BT_CONF_LAYER) == FALSE; }, kWaitMs),
          "the note gone");

    // The battery at 25: three green levels on the data page.
    check(line.sentence("$ZIDI103,19*08"), "heartbeat sent");
    check(SUPPORT_bWaitUntil([] { return State().u32BatteryStatus == 25; }, kWaitMs), "battery 25");
    check(line.sentence(Button(REMOTE_KEY_DATA_BOX, 1)) && line.sentence(Button(REMOTE_KEY_DATA_BOX, 0)),
          "DATA_BOX tapped");
    check(SUPPORT_bWaitUntil([] { return State().bDataPageUp != FALSE; }, kWaitMs), "the data page up");
    const COLOR divider = gCOLOR_pcolColorTable[236];
    check(Shot(sRoot, "btremote_unit_data_page.png", &s,
               [&] {
                 return s.At(398, 100) == divider && s.At(401, 300) == divider && s.At(397, 100) != divider &&
                        s.At(200, 238) == divider && s.At(600, 241) == divider && s.At(600, 242) != divider &&
                        s.At(753, 420) == 0x9ED4 && s.At(770, 418) == 0x3DA9 && s.At(790, 416) == 0x1AC4 &&
                        s.At(790, 432) == 0x1AC4 && s.At(790, 433) != 0x1AC4 && s.At(753, 415) != 0x9ED4;
               }),
          "the dividers and three green levels 17 high");
    // Held: page 2; a key of the unit hides it.
    check(line.sentence(Button(REMOTE_KEY_DATA_BOX, 1)), "DATA_BOX pressed");
    check(SUPPORT_bWaitUntil([] { return State().eKey == REMOTE_KEY_DATA_BOX; }, kWaitMs), "DATA_BOX down");
    check(Fire(SEMA_TIMER_BT_BUTTON), "DATA_BOX held");
    check(SUPPORT_bWaitUntil([] { return State().u32DataPage == 2; }, kWaitMs), "page 2");
    check(line.sentence(Button(REMOTE_KEY_DATA_BOX, 0)), "DATA_BOX released");
    check(SUPPORT_bWaitUntil([] { return State().eKey == REMOTE_KEY_NONE; }, kWaitMs), "DATA_BOX done");
    check(State().bDataPageUp != FALSE, "the page still up after the held key");
    check(pad.bTap(DKEY_EXIT), "EXIT on the unit");
    check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_BT_REMOTE_LAYER) == FALSE; }, kWaitMs),
          "the data page hidden");
    check(State().bDataPageUp == FALSE, "its flag down");
  });
}

}  // namespace

}  // namespace test_btremote_unit
