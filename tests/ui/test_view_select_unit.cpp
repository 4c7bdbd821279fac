// The view-selection menu on the whole unit running on a scratch root, keys
// pressed only through the keypad FIFO: holding VIEW lists the registered
// views, the hidden one too, and choosing one switches it on and shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_box.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "graphics/h_display.h"
#include "platform/hs_framebuffer.h"
#include "support/png_dump.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui_env.h"
#include "ui/u_menu.h"
#include "support/paths.h"

namespace test_view_select_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;

void FillGreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x07E0, &anchor, 800, 480);
}

std::vector<LANGUAGE_TEXT> Titles() {
  static T_MENU_SNAPSHOT* s = new T_MENU_SNAPSHOT;
  T_MENU_vSnapshot(s);
  std::vector<LANGUAGE_TEXT> v;
  for (S32 i = 0; i < s->nItems; ++i) v.push_back(s->aItems[i].pMenuTitle);
  return v;
}

// What the menu lists, in English, for the message of a failed step.
int nListed(int nStatus) {
  std::string s;
  for (LANGUAGE_TEXT t : Titles()) s += std::string(" \"") + t[0] + "\"";
  std::fprintf(stderr, "step %d: the menu lists%s\n", nStatus, s.c_str());
  return nStatus;
}

S32 s32Fetch(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

TEST(ViewSelectOnTheUnit, HoldingViewListsTheRegisteredViewsAndChoosingOneShowsIt) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&]() -> int {
        // Two sonar views with their on/off entries, the second hidden.
        H_DATABASE_bUpdateEverythingU32(DBID_SVSO, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_SVBD, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        U_VIEW_bRegisterLayer(UIENV_vFillBlue, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, DBID_SVSO, TRUE, nullptr,
                              nullptr, nullptr);
        U_VIEW_bRegisterLayer(FillGreen, MEGA_DIGIT_VIEW_PRIORITY, USED_BY_NONE, 0, DBID_SVBD, FALSE, nullptr,
                              nullptr, nullptr);
        if (!SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(MEGA_DIGIT_VIEW_PRIORITY) == TRUE; },
                                kWaitMs))
          return 20;
        if (!SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CVEW) == SONAR_VIEW_PRIORITY; }, kWaitMs))
          return 21;
        SUPPORT_Keypad pad(sRoot);
        if (!pad.bOpen()) return 22;

        // VIEW held a second opens the menu of the two sub-menus.
        if (!pad.bSet(DKEY_VIEW, true)) return 23;
        if (!SUPPORT_bWaitUntil(
                [] {
                  return Titles() == std::vector<LANGUAGE_TEXT>{View_Sonar, View_System};
                },
                kWaitMs))
          return nListed(30);
        // Released once the menu owns the keys, as a person's hand is slower
        // than the menu: a release the view key took would step the view on.
        if (!SUPPORT_MENU_bSettled()) return 25;
        if (!pad.bSet(DKEY_VIEW, false)) return 24;
        // Into "Sonar": the two views, the hidden one too.
        if (!SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT, [] {
              return Titles() == std::vector<LANGUAGE_TEXT>{Sonar_View, Big_Digits_View};
            }))
          return nListed(31);
        // The screen once the list is drawn, against the picture a person
        // looked at.
        if (!UIENV_bRefreshesShown(2, kWaitMs)) return 34;
        const auto* pShown = reinterpret_cast<const uint16_t*>(H_DISPLAY_psbGetFrameBufferPointer());
        PNGDUMP_IMAGE reference;
        const std::string sRef = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/view_selection_menu.png";
        if (!PNGDUMP_bRead(sRef.c_str(), &reference) ||
            PNGDUMP_nCompare(reference, 800, 480, pShown, 800, false) != 0) {
          PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/view_selection_menu_actual.png").c_str(), 800,
                         480, pShown, 800, false);
          return 35;
        }
        // Down to the big digits and right: it is switched on and shown.
        if (!SUPPORT_MENU_bTap(pad, DKEY_CURSOR_DOWN, [] {
              const T_MENU_SNAPSHOT& m = SUPPORT_MENU_Menu();
              return m.iSelected == 1;
            }))
          return 26;
        if (!SUPPORT_MENU_bTap(pad, DKEY_CURSOR_RIGHT,
                               [] { return s32Fetch(DBID_CVEW) == MEGA_DIGIT_VIEW_PRIORITY; }))
          return 32;
        BOOLEAN bOn = FALSE;
        H_DATABASE_bFetchBoolean(DBID_SVBD, &bOn, nullptr, nullptr);
        if (!bOn) return 33;
        return 0;
      },
      [] {
        SUPPORT_MENU_vHoldClock();
        // Without the sonar's history task: the transducer's own views and
        // X-press menus, registered at its switch whenever that comes,
        // would join the lists under the test.
        task_disabled[HISTORYTASK - 1] = TRUE;
      });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  EXPECT_EQ(r.nStatus, 0) << r.sOutput;
}

}  // namespace

}  // namespace test_view_select_unit
