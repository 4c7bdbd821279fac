// The navigation settings and views in the whole unit: a unit stored in ice
// mode offers the ice chart views on a GPS fix and none of the open-water
// ones; an off-course limit stored before the start stands over its
// default, and "Restore Defaults" chosen by keys in the Setup tab puts it
// back to 100 m (300 ft on a domestic model) while the manager's chart zoom
// the user set stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/model.h"
#include "core/state.h"
#include "gps_fix.h"
#include "instruments/t_info.h"
#include "lang/lang_texts.h"
#include "nav/t_chart.h"
#include "nav/t_nav.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

namespace test_nav_settings_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr U32 kModelDomestic = 472;

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

float f32(FOURCHARID id) {
  float f = -12345.0f;
  H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
  return f;
}

U32 FloatBits(float f) {
  U32 u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// "Restore Defaults" in the Setup tab, chosen by keys: down to it, right for
// the confirmation and right again for its yes.
bool RestoreDefaultsByKeys(SUPPORT_Keypad& keypad) {
  if (!SUPPORT_MENU_bOpenTab(keypad, SETUP_TAB_PRIORITY) || !SUPPORT_MENU_bDownTo(keypad, Restore_Defaults))
    return false;
  if (!SUPPORT_MENU_bTap(keypad, DKEY_CURSOR_RIGHT, [] { return SUPPORT_MENU_Menu().bConfirmShown == TRUE; }))
    return false;
  SUPPORT_MENU_vAdvanceClock(501);
  return keypad.bTap(DKEY_CURSOR_RIGHT);
}

}  // namespace

TEST(NavSettingsUnit, IceModeOffersTheIceChartViews) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        check(NAV_TEST_bFix(line, kWaitMs), "registered on the fix");
        // The layers reach the view task by mail: the last one registered
        // stands once they all do.
        check(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_CHART_FLASHER_LAYER) == TRUE; },
                                 kWaitMs),
              "the layers with the view task");
        T_VIEW_LAYER_INFO info{};
        check(T_VIEW_bLayerInfo(CHART_ICE_VIEW_PRIORITY, &info) == TRUE, "the ice chart view");
        check(info.whereUsed == USED_BY_NONE && info.fcidDisplay == DBID_SV17 &&
                  info.pDrawFunction == T_CHART_vDrawChartView,
              "the ice chart view is a view switched by SV17");
        for (LAYER_ID l :
             {CHART_VIEW_PRIORITY, CHART_INSTRUMENT_VIEW_PRIORITY, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY,
              CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, BIRDS_EYE_VIEW_PRIORITY,
              INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER, INFO_BIRDS_EYE_LAYER, INFO_CHART_BIRDS_EYE_LAYER,
              INFO_CHART_INSTRUMENT_LAYER, INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER}) {
          check(T_VIEW_bIsLayerActive(l) == FALSE, "no layer " + std::to_string(l) + " in ice mode");
        }
        struct BOX {
          LAYER_ID layer, where;
        };
        for (const BOX& b : {BOX{INFO_CHART_LAYER, CHART_ICE_VIEW_PRIORITY},
                             BOX{INFO_CHART_2D_LAYER, CHART_PLUS_2D_ICE_VIEW_PRIORITY},
                             BOX{INFO_CHART_FLASHER_LAYER, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY}}) {
          T_VIEW_LAYER_INFO box{};
          check(T_VIEW_bLayerInfo(b.layer, &box) == TRUE && box.whereUsed == b.where,
                "data boxes " + std::to_string(b.layer) + " over view " + std::to_string(b.where));
        }
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SICE, TRUE}});
      },
      STATE_NORMAL_RUN);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

TEST(NavSettingsUnit, StoredOffCourseLimitStandsUntilRestoreDefaultsByKeys) {
  struct CASE {
    U32 u32Model;  // 0: the unit's own
    float fDefault;
  };
  for (const CASE& c : {CASE{0, 100.0f}, CASE{kModelDomestic, 91.44f}}) {
    SCOPED_TRACE(testing::Message() << "model " << c.u32Model);
    SUPPORT_ScratchRoot root;
    const std::string sRoot = root.path();
    const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
        sRoot,
        [&] {
          check((MODEL_bDomesticModel() != FALSE) == (c.u32Model == kModelDomestic), "the model's kind");
          check(f32(DBID_SNAO) == 200.0f, "the stored 200 m stands over the default");
          // The manager's chart zoom as the user left it.
          H_DATABASE_bUpdateValueS32(DBID_INCN, 12, P_NORMAL);
          check(SUPPORT_MENU_bShowPlainView() && SUPPORT_MENU_bKeysReady(), "the unit ready for keys");
          SUPPORT_Keypad keypad(sRoot);
          check(keypad.bOpen() && RestoreDefaultsByKeys(keypad), "Restore Defaults chosen by keys");
          check(SUPPORT_bWaitUntil([&] { return std::fabs(f32(DBID_SNAO) - c.fDefault) < 1e-3f; }, kWaitMs),
                "the default limit back");
          S32 s32Zoom = 0;
          H_DATABASE_bFetchS32(DBID_INCN, &s32Zoom, nullptr, nullptr);
          check(s32Zoom == 12, "the user's chart zoom stays");
          return SUPPORT_nUnitCheckFailures();
        },
        [&] {
          if (c.u32Model != 0) {
            SUPPORT_vWriteStore({{DBID_SENU, 1234},
                                 {DBID_SQCD, TRUE},
                                 {DBID_SMDL, c.u32Model},
                                 {DBID_SNAO, FloatBits(200.0f)}});
          } else {
            SUPPORT_vWriteStore({{DBID_SENU, 1234}, {DBID_SQCD, TRUE}, {DBID_SNAO, FloatBits(200.0f)}});
          }
          SUPPORT_MENU_vHoldClock();
        },
        STATE_NORMAL_RUN);
    ASSERT_TRUE(result.bExited);
    EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
  }
}

}  // namespace test_nav_settings_unit
