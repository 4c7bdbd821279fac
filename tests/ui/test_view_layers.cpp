// The layer identifiers read back from their one list: order, ranges and
// the values that other modules rely on by number.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ui/layer_id.h"

namespace test_view_layers {

namespace {

TEST(LayerIds, ListIsStrictlyAscendingWithDistinctNames) {
  std::set<std::string> names;
  for (size_t i = 0; i < LAYER_ID_NUMBER_OF_NAMES; ++i) {
    if (i > 0) {
      // Each value must exceed its predecessor, so the list stays sorted and no two names share a
      // value; the streamed name marks the later entry of a failing pair.
      EXPECT_LT(LAYER_ID_aNames[i - 1].eLayer, LAYER_ID_aNames[i].eLayer) << LAYER_ID_aNames[i].zName;
    }
    // The set's insert reports false on a repeated name.
    EXPECT_TRUE(names.insert(LAYER_ID_aNames[i].zName).second) << LAYER_ID_aNames[i].zName;
  }
  // The count is pinned, so adding or removing an identifier means updating this number and the
  // end name below.
  EXPECT_EQ(LAYER_ID_NUMBER_OF_NAMES, 271u);
  EXPECT_STREQ(LAYER_ID_aNames[0].zName, "UNKNOWN_VIEW");
  EXPECT_STREQ(LAYER_ID_aNames[LAYER_ID_NUMBER_OF_NAMES - 1].zName, "VIRTUAL_DISPLAY_VIEW_LAYER");
}

TEST(LayerIds, ViewsAndLayersKeepTheirRanges) {
  // Views 1-160, layers over views 200-351, the four special values below.
  for (const LAYER_ID_NAME& row : LAYER_ID_aNames) {
    const S32 v = row.eLayer;
    // The special values run from UNKNOWN_VIEW at -3 to USED_BY_NONE at 0, as the next test pins.
    const bool bSpecial = v >= -3 && v <= 0;
    const bool bView = v >= 1 && v <= 160;
    // Values 161 to 199 and above 351 fall in no range and fail.
    const bool bLayer = v >= 200 && v <= 351;
    EXPECT_TRUE(bSpecial || bView || bLayer) << row.zName << " " << v;
    // A name containing "_LAYER" may not take a view number from 1 to 160.
    EXPECT_EQ(std::strstr(row.zName, "_LAYER") != nullptr && bView, false) << row.zName;
  }
}

TEST(LayerIds, ValuesOtherModulesUseByNumber) {
  struct {
    LAYER_ID eLayer;
    S32 s32Value;
  } const aCases[] = {
      {UNKNOWN_VIEW, -3},
      {NO_VIEW_PRIORITY, -2},
      {USED_BY_ALL, -1},
      {USED_BY_NONE, 0},
      {STARTUP_SPLASH_VIEW_PRIORITY, 1},
      {STARTUP_CHART_DISCLAIMER, 3},
      {CHART_INSTRUMENT_VIEW_PRIORITY, 53},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, 55},
      {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, 58},
      {SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, 59},
      {SONAR_FLASHER_ICE_PRIORITY, 60},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, 66},
      {RADAR_VIEW_PRIORITY, 160},
      {SONAR_COMBO_LAYER, 200},
      {EXPRESS_MENU_LAYER, 283},
      {MESSAGEBOX_LAYER, 307},
      {ALARM_LAYER, 330},
      {SIMULATION_MESSAGE_LAYER, 344},
      {VIRTUAL_DISPLAY_VIEW_LAYER, 351},
  };
  // Cast to S32 so each identifier is compared by its number.
  for (const auto& c : aCases) EXPECT_EQ(static_cast<S32>(c.eLayer), c.s32Value);
  // Casting -1 to the type must compare below zero, so the negative special values survive as
  // signed.
  static_assert(sizeof(LAYER_ID) == 4 && static_cast<LAYER_ID>(-1) < 0, "signed 32-bit");
  static_assert(sizeof(SPLIT_WINDOW_TYPE) == 4, "signed 32-bit");
  EXPECT_EQ(SPLIT_FULL_WINDOW, 1);
  EXPECT_EQ(SPLIT_LEFT_WINDOW, 2);
  EXPECT_EQ(SPLIT_RIGHT_WINDOW, 3);
  EXPECT_EQ(SPLIT_QUICK_WINDOW, 4);
  EXPECT_EQ(NO_SPLIT_WINDOW, -2);
  EXPECT_EQ(UNKNOWN_SPLIT, -3);
}

}  // namespace

}  // namespace test_view_layers
