// The "Accessory Test" view on the running unit: an accessory announced by
// an 'X' entry before the release, the view made current through the keypad
// FIFO, the screen taken as a PNG and its rows probed where the drawing puts
// them. In the diagnostic state the start-up task holds the keys above the
// view key's own and VIEW steps between its two views; in a normal run VIEW
// held opens the view menu. Afterwards the settings viewer shows the view's
// switch as it was stored before the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "accessories/t_acc.h"
#include "core/h_database.h"
#include "app/h_main.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "kernel/message.h"
#include "lang/lang.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "support/paths.h"

namespace test_acc_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

LANGUAGE_TEXT_TABLE Depth_Sounder = {LANG_UNTRANSLATED("Depth Sounder")};

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

std::vector<LANGUAGE_TEXT> titles() {
  const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
  std::vector<LANGUAGE_TEXT> v;
  for (S32 i = 0; i < m.nItems; ++i) v.push_back(m.aItems[i].pMenuTitle);
  return v;
}

S32 s32Fetch(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; }
};

S32 width(const FONT_DEF* pFont, LANGUAGE_TEXT pText) {
  return S32(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText[0])));
}

// In the diagnostic state the start-up task owns VIEW: a press steps from
// "System Status", where the release put the unit, to "Accessory Test".
void chooseByStepping(SUPPORT_Keypad& pad) {
  check(SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == DIAGNOSTIC_SELF_TEST; }, kWaitMs),
        "System Status first");
  check(pad.bTap(DKEY_VIEW), "VIEW");
  check(SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == DIAGNOSTIC_ACCESSORY_CATALOG; }, kWaitMs),
        "Accessory Test chosen by VIEW");
}

// A message queued behind everything mailed to the view-key task before
// has been answered.
bool bViewKeyTaskCaughtUp() {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_INVALID_ID;
  const ERC erc = L_MBOX_SendWaitTicks(M_VIEWKEY, &p->msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

// In a normal run VIEW held opens the view menu; "Accessory Test" is under
// "System".
void chooseInTheViewMenu(SUPPORT_Keypad& pad) {
  // The view-key task registers VIEW when it takes the release, which is
  // in its mailbox once the body runs: a press before the keyboard task
  // has the registration would reach no one.
  check(bViewKeyTaskCaughtUp(), "the view-key task has the release");
  check(SUPPORT_MENU_bSettled(), "the key owners settled");
  check(pad.bSet(DKEY_VIEW, true), "VIEW held");
  check(SUPPORT_bWaitUntil(
            [] {
              return titles() == std::vector<LANGUAGE_TEXT>{View_Sonar, View_System};
            },
            kWaitMs),
        "the view menu");
  // Released once the menu owns the keys: a release the view key took
  // would step the view on.
  check(SUPPORT_MENU_bSettled(), "the menu owns the keys");
  check(pad.bSet(DKEY_VIEW, false), "VIEW released");
  check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_DOWN, [] { return SUPPORT_MENU_Menu().iSelected == 1; }),
        "down to System");
  check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT,
                          [] {
                            for (LANGUAGE_TEXT t : titles())
                              if (t == Accessory_Test_View) return true;
                            return false;
                          }),
        "into System");
  check(SUPPORT_MENU_bDownTo(pad, Accessory_Test_View), "down to Accessory Test");
  check(SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT,
                          [] { return s32Fetch(DBID_CVEW) == DIAGNOSTIC_ACCESSORY_CATALOG; }),
        "Accessory Test chosen in the view menu");
}

int body(const std::string& sRoot, SYSTEM_STATE eState, const std::vector<LANGUAGE_TEXT>& rows) {
  check(SUPPORT_bWaitUntil([&] { return s32Fetch(DBID_CCST) == S32(eState); }, kWaitMs), "the state");
  check(SUPPORT_bWaitUntil(
            [] {
              BOOLEAN b = FALSE;
              return H_DATABASE_bFetchBoolean(DBID_SVAC, &b, nullptr, nullptr) && b == TRUE;
            },
            kWaitMs),
        "the view switched on for the run");
  // A temperature heard: its row connected.
  H_DATABASE_bUpdateEverythingFloat(DBID_ITMP, 18.5f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  check(
      SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(DIAGNOSTIC_ACCESSORY_CATALOG) == TRUE; }, kWaitMs),
      "the view registered");
  SUPPORT_Keypad pad(sRoot);
  check(pad.bOpen(), "the keypad");
  if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
  if (eState == STATE_DIAGNOSTIC)
    chooseByStepping(pad);
  else
    chooseInTheViewMenu(pad);
  if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
  check(SUPPORT_bWaitUntil([] { return U_VIEW_eCurrentView() == DIAGNOSTIC_ACCESSORY_CATALOG; }, kWaitMs),
        "Accessory Test shown");

  const S32 x0 = S32(T_INFO_u32XOrigin());
  const std::string sPng = sRoot + "/tmp/accessory_unit.png";
  SCREEN s;
  // The rows: the name's width sets where the line starts, the state's
  // where it ends.
  const COLOR line = gCOLOR_pcolColorTable[236];
  auto rowsShown = [&] {
    for (size_t k = 0; k < rows.size(); ++k) {
      const S32 y = 411 - 38 * S32(k);
      const bool bConnected = rows[k] == Temperature;
      const S32 xState = 788 - width(myriad_pro_bold_size17_font_def_ptr,
                                     bConnected ? Accessory_Connected : Accessory_Unconnected);
      const S32 xFrom = x0 + 12 + width(myriad_pro_size17_font_def_ptr, rows[k]) + 10;
      if (s.At(xFrom - 1, y) == line || s.At(xFrom, y) != line || s.At(xState - 10, y) != line ||
          s.At(xState - 9, y) == line)
        return false;
      // The state's text in its colour, ending at 788.
      const COLOR text = gCOLOR_pcolColorTable[bConnected ? 241 : 35];
      S32 xLast = -1;
      for (S32 yy = y; yy < y + 18; ++yy) {
        for (S32 x = xState; x < 800; ++x) {
          if (s.At(x, yy) == text) xLast = std::max(xLast, x);
        }
      }
      if (xLast < 780 || xLast > 788) return false;
    }
    // No further row.
    const S32 yNext = 411 - 38 * S32(rows.size());
    return s.At(700, yNext) != line;
  };
  const bool bShown = SUPPORT_bWaitUntil(
      [&] {
        return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &s.image) && rowsShown();
      },
      kWaitMs);
  PNGDUMP_bWrite(
      (std::string(SUPPORT_zBinaryDir()) + "/accessory_unit_" + std::to_string(rows.size()) + ".png").c_str(),
      800, 480, s.image.au16Pixels.data(), 800, false);
  check(bShown, "the rows in name order, each with its line and state");
  check(s.At(x0, 460) == gCOLOR_pcolColorTable[32] && s.At(x0 + 40, 445) == gCOLOR_pcolColorTable[238],
        "the title bar");
  check(s.At(x0, 200) == gCOLOR_pcolColorTable[32] && s.At(x0 + 300, 20) == gCOLOR_pcolColorTable[237],
        "the list panel");
  if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
  T_KEYBOARD_vShutdown(POWER_DOWN);
}

// What "nvpeek" prints for the entry, run on the settings the unit left.
std::string peek(const std::string& sRoot, const char* zId) {
  const std::string sCommand =
      "VARNOTH_CWD='" + sRoot + "/usr/varnoth' '" + SUPPORT_zProgram("nvpeek") + "' " + zId + " 2>&1";
  std::string s;
  FILE* pPipe = popen(sCommand.c_str(), "r");
  if (pPipe == nullptr) return s;
  char ac[256];
  for (size_t n; (n = std::fread(ac, 1, sizeof ac, pPipe)) > 0;) s.append(ac, n);
  pclose(pPipe);
  return s;
}

TEST(AccessoryUnit, TheInventoryViewChosenThroughTheKeys) {
  const struct {
    SYSTEM_STATE eState;
    BOOLEAN bIce;
    BOOLEAN bStored;  // "SVAC" before the run
    std::vector<LANGUAGE_TEXT> rows;
  } cases[] = {
      {STATE_DIAGNOSTIC,
       FALSE,
       FALSE,
       {Depth_Sounder, Accessory_GPS, Accessory_Remote, Accessory_Remote_Dongle, Speed, Temperature}},
      {STATE_DIAGNOSTIC, TRUE, FALSE, {Depth_Sounder, Accessory_GPS, Speed, Temperature}},
      {STATE_NORMAL_RUN,
       FALSE,
       TRUE,
       {Depth_Sounder, Accessory_GPS, Accessory_Remote, Accessory_Remote_Dongle, Speed, Temperature}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.eState) << " ice " << int(c.bIce));
    SUPPORT_ScratchRoot root;
    const std::string sRoot = root.path();
    const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
        sRoot, [&] { return body(sRoot, c.eState, c.rows); },
        [&] {
          SUPPORT_vWriteStartedStore({{DBID_SVAC, c.bStored}, {DBID_SICE, c.bIce}});
          SUPPORT_MENU_vHoldClock();
          // The accessory is announced once every task runs, then the state
          // is written: both before the release.
          const SYSTEM_STATE eState = c.eState;
          SUPPORT_unitThread([eState] {
            if (!SUPPORT_bWaitUntil([] { return H_MAIN_bAllTasksStarted() == TRUE; },
                                    SUPPORT_RELEASE_WAIT_MS))
              return;
            H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("XX07"), 1, P_NORMAL, D_UNKNOWN, Depth_Sounder,
                                            DB_NEVER_STALE);
            H_DATABASE_bUpdateValueU32(DBID_CCST, eState, P_NORMAL);
          }).detach();
        },
        STATE_STARTUP);
    ASSERT_TRUE(result.bExited);
    EXPECT_EQ(result.sOutput.find("CHECK FAILED"), std::string::npos) << SUPPORT_sOutputTail(result);
    EXPECT_EQ(result.nStatus, 10) << SUPPORT_sOutputTail(result);
    const std::string sPeek = peek(sRoot, "SVAC");
    int nStored = -1;
    EXPECT_EQ(std::sscanf(sPeek.c_str(), "SVAC %d", &nStored), 1) << sPeek;
    EXPECT_EQ(nStored, int(c.bStored)) << "the switch as before the run: " << sPeek;
  }
}

}  // namespace

}  // namespace test_acc_unit
