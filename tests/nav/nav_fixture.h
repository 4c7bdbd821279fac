// A fixture for the navigation engine run in the test's own thread: the
// settings database, a scratch root for the store's files, and mailboxes
// that stand in for the alarm, view, keyboard and menu tasks so that the
// requests mailed to them can be read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/u_wstring.h"
#include "instruments/t_alarm.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace navtest {

// One request the alarm task would have received.
struct ALARM_REQ {
  CMD_ID cmd;
  ALARM_PRIORITY priority;
  std::string text;  // 8-bit text, or the wide text's bytes
  TONE_SEQUENCE initial;
  const TONE_BURST* pInitial;
  const TONE_BURST* pReminder;
  ALARM_CALLBACK* pfnCancel;
};

inline std::string TextBytes(const char* z) {
  if (z == nullptr) return {};
  if (U_WSTRING_bIsUnicodeLanguage()) return std::string(z, U_WSTRING_u32w_strlen(z, TRUE));
  return std::string(z);
}

// Takes the requests mailed to the alarm task, in order, freeing each as the
// alarm task would.
inline std::vector<ALARM_REQ> AlarmMail() {
  std::vector<ALARM_REQ> v;
  while (MSGHEADER* p = L_MBOX_Receive(M_ALARM)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    ALARM_REQ r{};
    r.cmd = g->Cmd;
    if (g->Cmd == CMD_ID_SET_ALARM) {
      const auto* m = reinterpret_cast<const ALARM_SET_MESSAGE*>(p);
      r.priority = m->Priority;
      r.text = TextBytes(m->pMessageString);
      r.initial = m->InitialToneID;
      r.pInitial = m->pInitialCustomTone;
      r.pReminder = m->pReminderCustomTone;
      r.pfnCancel = m->pFunctionAlarmCancel;
    } else if (g->Cmd == CMD_ID_CLEAR_ALARM) {
      r.priority = reinterpret_cast<const ALARM_CLEAR_MESSAGE*>(p)->Priority;
    }
    H_MEMORY_vDumpMail(p);
    v.push_back(r);
  }
  return v;
}

// The key clicks given since the last look: "G" good, "B" bad, "GB" both.
inline std::string Clicks() {
  auto pending = [](SEMA s) { return L_SEMA_WaitTicks(s, 0) == 0; };
  std::string s;
  if (pending(SEMA_KEYCLICK_GOOD)) s += 'G';
  if (pending(SEMA_KEYCLICK_BAD)) s += 'B';
  return s;
}

// The navigation notes mailed (priority 13 raises), in order.
inline std::vector<std::string> Notes() {
  std::vector<std::string> v;
  for (const ALARM_REQ& r : AlarmMail()) {
    if (r.cmd == CMD_ID_SET_ALARM && r.priority == NAV_UI_ALARM) v.push_back(r.text);
  }
  return v;
}

// The last navigation error shown, or "".
inline std::string LastError() {
  const char* z = T_NAV_ALARM_pLastError(nullptr);
  return z != nullptr ? z : "";
}

// The mail of another stand-in, disposed of.
inline U32 Drain(MBOX mailbox) {
  U32 n = 0;
  while (MSGHEADER* p = L_MBOX_Receive(mailbox)) {
    H_MEMORY_vDumpMail(p);
    ++n;
  }
  return n;
}

// One request the menu task would have received: its command, the item's
// (or floating or info menu's) name, where it goes, its control's main
// fields.
struct MENU_REQ {
  CMD_ID cmd;
  LANGUAGE_TEXT name;   // item, floating or info menu
  LANGUAGE_TEXT where;  // tab, floating menu or sub-menu, or null
  S32 view, split;
  MENU_CONTROL control;
  MENU_PRIORITY priority;
  FOURCHARID fcid;
  U32 nChoices;                      // choices of a list or selector, items of an info menu
  const LANGUAGE_TEXT* pChoices;     // texts of a list's choices, names of an info menu's items
  const MENU_ACTION_FUNCTION* pfns;  // actions of a list
  MENU_ACTION_FUNCTION pfn;          // action of an item, go-to of a floating menu
  BOOLEAN confirm;
  const ICON* icon;
  std::string alt;  // alternative title
};

// Takes the requests mailed to the menu task, in order, freeing each.
inline std::vector<MENU_REQ> MenuMail() {
  std::vector<MENU_REQ> v;
  while (MSGHEADER* p = L_MBOX_Receive(M_MENU)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    MENU_REQ r{};
    r.cmd = g->Cmd;
    if (g->Cmd == CMD_ID_REGISTER_MENU_ITEM || g->Cmd == CMD_ID_REGISTER_FLOATING_MENU_ITEM) {
      const auto* m = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(p);
      const MENU_DESCRIPTOR& d = m->descriptor;
      r.name = d.pMenuName;
      r.where = m->pTabName != nullptr ? m->pTabName : m->pSubMenuName;
      r.view = m->view;
      r.split = m->splitType;
      r.control = d.control;
      r.priority = d.menuPriority;
      r.icon = m->pMenuIcon;
      if (d.control == M_ACTION_LIST) {
        r.fcid = d.parameters.actionList.FourCharId;
        r.nChoices = d.parameters.actionList.numberChoices;
        r.pChoices = d.parameters.actionList.pActionListChoices;
        r.pfns = d.parameters.actionList.pt2Function;
      } else if (d.control == M_ACTION || d.control == M_ACTION_HOT) {
        r.pfn = d.parameters.action.pt2Function;
        r.confirm = d.parameters.action.confirm;
      } else if (d.control == M_ACTION_EXT) {
        r.pfn = d.parameters.actionExt.pt2Function;
        r.confirm = d.parameters.actionExt.confirm;
      } else if (d.control == M_SELECTION_BOX) {
        r.fcid = d.parameters.selector.FourCharId;
        r.nChoices = d.parameters.selector.numberSelections;
      } else if (d.control == M_SLIDER) {
        r.fcid = d.parameters.slider.FourCharId;
      }
    } else if (g->Cmd == CMD_ID_UNREGISTER_MENU_ITEM || g->Cmd == CMD_ID_UNREGISTER_FLOATING_MENU_ITEM) {
      const auto* m = reinterpret_cast<const MSG_REMOVE_MENU*>(p);
      r.name = m->pMenuName;
      r.where = m->pTabName;
      r.view = m->view;
      r.split = m->splitType;
    } else if (g->Cmd == CMD_ID_REGISTER_FLOATING_MENU) {
      const auto* m = reinterpret_cast<const MSG_ADD_FLOATING_MENU*>(p);
      r.name = m->pFloatingMenuName;
      r.pfn = m->GoToKeyHandler;
    } else if (g->Cmd == CMD_ID_ACTIVATE_FLOATING_MENU) {
      r.name = reinterpret_cast<const MSG_ACTIVATE_FLOATING_MENU*>(p)->pFloatingMenuName;
    } else if (g->Cmd == CMD_ID_ACTIVATE_INFO_MENU) {
      const auto* m = reinterpret_cast<const MSG_ACTIVATE_INFO_MENU*>(p);
      r.name = m->pInfoMenuName;
      r.nChoices = m->u8numActiveMenus;
      r.pChoices = m->pActiveMenus;
      if (m->bDisplayAltName) r.alt = m->aStrAltName;
    }
    H_MEMORY_vDumpMail(p);
    v.push_back(r);
  }
  return v;
}

// The requests of one command for one name.
inline std::vector<MENU_REQ> Requests(const std::vector<MENU_REQ>& v, CMD_ID cmd, LANGUAGE_TEXT name) {
  std::vector<MENU_REQ> out;
  for (const MENU_REQ& r : v) {
    if (r.cmd == cmd && r.name == name) out.push_back(r);
  }
  return out;
}

// One key registration or release the keyboard task would have received.
struct KEY_REQ {
  bool bRegister;
  U32 keys;
  MBOX mailbox;
  KEY_STATE state;
  KEY_USAGE usage;
  CURSOR_MODE mode;
  BOOLEAN repeat, accelerate;
};
inline std::vector<KEY_REQ> KeyMail() {
  std::vector<KEY_REQ> v;
  while (MSGHEADER* p = L_MBOX_Receive(M_KEYB)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
      const auto* m = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
      v.push_back({true, m->keys, m->mailbox, m->state, m->usage, m->cursor_mode, m->repeat, m->accelerate});
    } else if (g->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
      const auto* m = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p);
      v.push_back({false, m->keys, m->mailbox, KEY_UP, REGISTER_BASIC, NOT_CURSOR_KEY, FALSE, FALSE});
    }
    H_MEMORY_vDumpMail(p);
  }
  return v;
}

inline U32 u32(FOURCHARID id, U32 u32Default = 0xDEADBEEF) {
  U32 u = u32Default;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}
inline S32 s32(FOURCHARID id) { return static_cast<S32>(u32(id)); }
inline float f32(FOURCHARID id) {
  float f = -12345.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}
inline bool exists(FOURCHARID id) {
  DB_DATA_TYPE v{};
  return H_DATABASE_bFetch(id, &v, nullptr, nullptr) != FALSE;
}

inline void PutU32(FOURCHARID id, U32 u) {
  H_DATABASE_bUpdateEverythingU32(id, u, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
inline void PutS32(FOURCHARID id, S32 s) {
  H_DATABASE_bUpdateEverythingS32(id, s, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
inline void PutFloat(FOURCHARID id, float f) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

class NavFixture : public ::testing::Test {
 protected:
  SUPPORT_ScratchRoot m_root;

  void SetUp() override {
    DB_SUPPORT_vSetUp();
    for (auto [mailbox, sema] : {std::pair{M_ALARM, SEMA_MBOX_ALARM}, std::pair{M_VIEW, SEMA_MBOX_VIEW},
                                 std::pair{M_KEYB, SEMA_MBOX_KEYB}, std::pair{M_MENU, SEMA_MBOX_MENU}}) {
      L_MBOX_DefineSema(mailbox, sema);
    }
    H_DATABASE_bUpdateEverythingU32(DBID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    PutU32(DBID_CCST, STATE_NORMAL_RUN);
    T_NAV_NVRAM_vInit();
    {
      L_MUTEX_Guard guard(RES_NAV_DATA);
      T_NAV_vInitTracksWaypointsRoutes();
    }
    // The navigation settings as the task writes them at its start.
    PutS32(DBID_SNTI, 1);
    PutFloat(DBID_SNTD, 5.0f);
    PutFloat(DBID_SNAO, 100.0f);
    PutFloat(DBID_SNAA, 50.0f);
    PutU32(DBID_SNCM, FALSE);
    PutU32(DBID_CCNC, FALSE);
    PutS32(DBID_CCRT, -1);
  }

  void TearDown() override {
    AlarmMail();
    for (MBOX m : {M_VIEW, M_KEYB, M_MENU}) Drain(m);
  }

  // The boat's position with a fix, as the NMEA task writes it (valid 4 s).
  static void Boat(S32 x, S32 y) {
    H_DATABASE_bUpdateEverythingS32(DBID_ILAT, y, P_NORMAL, D_POSITION_LAT_MM, nullptr, 4);
    H_DATABASE_bUpdateEverythingS32(DBID_ILON, x, P_NORMAL, D_POSITION_LON_MM, nullptr, 4);
    H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 1, P_NORMAL, D_UNKNOWN, nullptr, 4);
  }
  // Course and speed over ground (valid 4 s).
  static void Motion(float fHeading, float fSog) {
    H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, fHeading, P_NORMAL, D_HEADING, nullptr, 4);
    H_DATABASE_bUpdateEverythingFloat(DBID_ISOG, fSog, P_NORMAL, D_SPEED, nullptr, 4);
  }

  // A stored waypoint at a point; its slot.
  static U16 Waypoint(S32 x, S32 y, const char* zName) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.pt = POINT{x, y};
    // The name field is fixed-width: no terminator when the name fills it.
    std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
    return T_NAV_nAddWaypoint(&wp, TRUE);
  }
};

}  // namespace navtest
