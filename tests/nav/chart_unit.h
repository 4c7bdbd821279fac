// The whole unit on the chart for the cursor and menu tests: a store past
// the first start with the chart at scale 17 (32 mercator metres a pixel)
// and no data boxes, the normal running state, a GPS fix on channel 2's
// pseudo-terminal kept fresh by every wait, the chart view (52) shown and
// the keypad FIFO open; the menu's tick clock is the test's.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "gps_fix.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/dd_keyboard.h"
#include "ui/h_keyboard.h"
#include "ui/t_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace chartunit {

constexpr int kWaitMs = 20000;
constexpr S32 kPixel = 32;  // mercator metres a pixel at scale 17

inline void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

inline S32 s32(FOURCHARID id, S32 sDefault = 0) {
  S32 s = sDefault;
  H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
  return s;
}
inline U32 u32(FOURCHARID id, U32 uDefault = 0xFFFF) {
  U32 u = uDefault;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}
inline float f32(FOURCHARID id) {
  float f = 0.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}
inline bool active() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(DBID_ICAC, &b, nullptr, nullptr) && b;
}

// The titles of the open menu's visible entries, in order.
inline std::vector<std::string> Titles() {
  std::vector<std::string> v;
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  for (S32 i = 0; i < m.nItems; ++i) {
    const LANGUAGE_TEXT p = m.aItems[i].pMenuTitle;
    v.push_back(p != nullptr ? p[nCurrentLanguage()] : "");
  }
  return v;
}
inline int Count(const std::vector<std::string>& v, const std::string& s) {
  int n = 0;
  for (const std::string& t : v) n += t == s;
  return n;
}
// The open menu's entry titled pTitle, or null.
inline const MENU_ITEM* Entry(LANGUAGE_TEXT pTitle) {
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  for (S32 i = 0; i < m.nItems; ++i) {
    if (m.aItems[i].pMenuTitle == pTitle) return &m.aItems[i];
  }
  return nullptr;
}

// Pixels that differ between two screens in the box x0..x1, y0..y1 (top
// row 0), both ends included; -1 when a screen is not 800 x 480.
inline long Differ(const PNGDUMP_IMAGE& a, const PNGDUMP_IMAGE& b, int x0, int y0, int x1, int y1) {
  if (a.au16Pixels.size() != 800u * 480u || b.au16Pixels.size() != 800u * 480u) return -1;
  long n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      n += a.au16Pixels[size_t(y) * 800 + size_t(x)] != b.au16Pixels[size_t(y) * 800 + size_t(x)];
  }
  return n;
}

// What a key in the open menu may change: kind, level, selection, the
// confirmation and whether the selected entry's list is open.
inline std::string Digest() {
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  BOOLEAN bOpen = FALSE;
  if (m.iSelected >= 0 && m.iSelected < m.nItems) {
    const MENU_ITEM& e = m.aItems[m.iSelected];
    if (e.control == M_ACTION_LIST || e.control == M_ACTION_LIST_SHRUNKEN)
      bOpen = e.parameters.actionList.bIsActive;
    if (e.control == M_SUB_MENU || e.control == M_SUB_MENU_HOT) bOpen = e.parameters.submenu.bIsActive;
  }
  return std::to_string(m.eActiveMenu) + "/" + std::to_string(m.s32MenuLevel) + "/" +
         std::to_string(m.bItemSelected) + "/" + std::to_string(m.iSelected) + "/" +
         std::to_string(m.bConfirmShown) + "/" + std::to_string(bOpen);
}

// The running unit as a body sees it.
class CHART {
 public:
  CHART(const SUPPORT_PtyPair& line, std::string sRoot) : m_line(line), m_sRoot(std::move(sRoot)) {}

  const std::string& root() const { return m_sRoot; }
  SUPPORT_Keypad& pad() { return *m_pPad; }
  POINT boat{};

  // The fix sent: minutes of latitude north of 47°59.460' N at 122°21.000' W.
  void Move(double dMinutesNorth) { m_dNorth = dMinutesNorth; }

  // Waits for f, sending the fix at every look.
  bool until(const std::function<bool()>& f) const {
    return SUPPORT_bWaitUntil(
        [&] {
          SendFix();
          return f();
        },
        kWaitMs);
  }

  // A key tapped past the menu's 500 ms rule, what it does waited for, the
  // key owners settled.
  bool tap(DKEY key, const std::function<bool()>& bDone) {
    SUPPORT_MENU_vAdvanceClock(501);
    return m_pPad->bTap(key) && until(bDone) && SUPPORT_MENU_bSettled();
  }
  bool openXPress() {
    return tap(DKEY_MENU, [] { return SUPPORT_MENU_bMenuIs(EXPRESS_MENU); });
  }
  // A shown note taken away by EXIT, then EXIT until no menu is open, each
  // step waited for.
  bool closeMenus() {
    for (int i = 0; i < 8 && !(SUPPORT_MENU_bMenuIs(NO_MENU) && T_ALARM_State().u32ActiveAlarms == 0); ++i) {
      if (T_ALARM_State().u32ActiveAlarms != 0) {
        // The alarm task mails its key request before it counts the alarm:
        // EXIT once the keyboard task has handled it, or the press goes to
        // the keys' former owner.
        if (!SUPPORT_MENU_bSettled() || !tap(DKEY_EXIT, [] { return T_ALARM_State().u32ActiveAlarms == 0; }))
          return false;
        continue;
      }
      const std::string sBefore = Digest();
      if (!tap(DKEY_EXIT, [&] { return SUPPORT_MENU_bMenuIs(NO_MENU) || Digest() != sBefore; })) return false;
    }
    SUPPORT_MENU_vAdvanceClock(1000);
    return SUPPORT_MENU_bMenuIs(NO_MENU);
  }
  // Down the open menu until pTitle is selected.
  bool downTo(LANGUAGE_TEXT pTitle) {
    for (int i = 0; i < 40; ++i) {
      const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
      if (m.iSelected >= 0 && m.iSelected < m.nItems && m.aItems[m.iSelected].pMenuTitle == pTitle)
        return true;
      const S32 iBefore = m.iSelected;
      if (!tap(DKEY_CURSOR_DOWN, [&] { return SUPPORT_MENU_Menu().iSelected != iBefore; })) return false;
    }
    return false;
  }

  // The screen once the menu's layer is on and two more refreshes were
  // drawn, written to the build folder for a look and read back.
  bool Picture(const char* zName, LAYER_ID eMenuLayer, PNGDUMP_IMAGE* pImage = nullptr) {
    if (!SUPPORT_bWaitUntil([&] { return T_VIEW_bIsLayerActive(eMenuLayer) != FALSE; }, kWaitMs))
      return false;
    T_VIEW_s32RefreshesSinceLastRequest();
    S32 n = 0;
    SUPPORT_bWaitUntil([&] { return (n += T_VIEW_s32RefreshesSinceLastRequest()) >= 2; }, kWaitMs);
    const std::string sPath = std::string(SUPPORT_zBinaryDir()) + "/" + zName;
    std::printf("picture: %s\n", sPath.c_str());
    PNGDUMP_IMAGE image;
    return HS_FRAMEBUFFER_bSnapshot(sPath.c_str()) != FALSE &&
           PNGDUMP_bRead(sPath.c_str(), pImage != nullptr ? pImage : &image);
  }

  void OpenPad() { m_pPad = std::make_unique<SUPPORT_Keypad>(m_sRoot); }

  // The GPS detected, the menu task running, the chart shown at scale 17
  // around the fix and the keypad open: each step a check.
  void showChart() {
    check(until([] { return T_NAV_bGPSDetected() != FALSE; }), "the GPS detected");
    check(SUPPORT_MENU_bKeysReady(), "the menu task running");
    H_DATABASE_bUpdateValueS32(DBID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
    check(until([] { return s32(DBID_ICPM) == 32768; }), "the chart drawn at scale 17");
    boat = POINT{s32(DBID_ILON), s32(DBID_ILAT)};
    OpenPad();
    check(pad().bOpen(), "keypad open");
  }

  // POWER held until the unit shuts down: the key clock moves a phase at a
  // time once the press has been seen (two scans counted), until bSaved says
  // the unit has saved what the test reads back. 0, or the step that failed
  // (90-93). The key stays down: the unit ends the process at its release.
  int holdPowerUntil(const std::function<bool()>& bSaved) {
    DD_KEYBOARD_vAdvanceClock(0);
    auto bScanned = [] {
      const U32 u32Scans = H_KEYBOARD_u32Scans();
      return SUPPORT_bWaitUntil([u32Scans] { return H_KEYBOARD_u32Scans() - u32Scans >= 2; }, kWaitMs);
    };
    if (!m_pPad->bPress(DKEY_POWER) ||
        !SUPPORT_bWaitUntil([] { return H_KEYBOARD_bIsDown(HKEY_POWER) == TRUE; }, kWaitMs) || !bScanned())
      return 90;
    DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
    if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(SHUTDOWN_LAYER) == TRUE; }, kWaitMs)) return 91;
    for (int i = 0; i < 2; ++i) {
      if (!bScanned()) return 92;
      DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
    }
    return SUPPORT_bWaitUntil(bSaved, kWaitMs) ? 0 : 93;
  }

 private:
  void SendFix() const {
    const double dMinutes = 59.460 + m_dNorth;
    char ac[16];
    std::snprintf(ac, sizeof ac, "47%07.4f", dMinutes);
    m_line.send(
        NAV_TEST_sSentence(std::string("GPGGA,081500,") + ac + ",N,12221.000,W,1,08,0.9,5.4,M,46.9,M,,"));
    m_line.send(
        NAV_TEST_sSentence(std::string("GPRMC,081500,A,") + ac + ",N,12221.000,W,000.0,000.0,120326,,"));
  }

  const SUPPORT_PtyPair& m_line;
  std::string m_sRoot;
  double m_dNorth = 0.0;
  std::unique_ptr<SUPPORT_Keypad> m_pPad;
};

// Runs body on the unit showing the chart at scale 17 around the fix;
// the child's status is the number of failed checks.
inline SUPPORT_CHILD_RESULT RunOnChart(const std::function<void(CHART&)>& body) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sRoot = root.path();
  return SUPPORT_runUnit(
      sRoot,
      [&] {
        CHART c(line, sRoot);
        c.showChart();
        if (SUPPORT_nUnitCheckFailures() == 0) body(c);
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNCS, 17}, {DBID_SDBO, 0}});
      },
      STATE_NORMAL_RUN);
}

}  // namespace chartunit
