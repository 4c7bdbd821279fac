// The navigation task's tests of which views show its screens.
#include <gtest/gtest.h>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "nav/t_nav.h"
#include "support/db_support.h"

namespace test_t_nav {

namespace {

// Each view and pane pair is asked three ways: both passed in, both taken from the current entries
// in the database, and the view passed in with the current pane. The instrument answer never
// depends on the pane: the combined chart, bird's-eye and instrument view is an instrument view in
// the left and the right pane, but a bird's-eye cursor view only in the left.
TEST(NavViews, InstrumentAndBirdsEyeCursorViews) {
  DB_SUPPORT_vSetUp();
  struct Case {
    S32 view;
    S32 split;
    bool instrument;
    bool birdsEyeCursor;
  };
  const Case cases[] = {
      {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, false},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, true},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, false},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, true},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false, false},
      {BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false, true},
      {BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false},
      {CHART_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false},
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    // Comparing against FALSE counts any nonzero result as true, not only TRUE.
    EXPECT_EQ(T_NAV_bIsMyInstrumentView(LAYER_ID(c.view)) != FALSE, c.instrument);
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID(c.view), SPLIT_WINDOW_TYPE(c.split)) != FALSE,
              c.birdsEyeCursor);
    // The same asked about the current view and pane.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    // Both writes must come before the UNKNOWN_VIEW and UNKNOWN_SPLIT queries below, which are
    // expected to give the same answers as the explicit ones for this row.
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    EXPECT_EQ(T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW) != FALSE, c.instrument);
    // With UNKNOWN_VIEW and UNKNOWN_SPLIT, the expected answer is the one for the view and pane
    // just written.
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE, c.birdsEyeCursor);
    // A given view with the current pane.
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID(c.view), UNKNOWN_SPLIT) != FALSE, c.birdsEyeCursor);
  }
  // Without a current view nothing is one of these.
  H_DATABASE_vDeleteEntry(DBID_CVEW);
  // DBID_CVAS still holds the last row's SPLIT_FULL_WINDOW, yet both answers are false once the
  // view entry is gone.
  EXPECT_FALSE(T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW));
  EXPECT_FALSE(T_NAV_bIsMyBirdsEyeCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT));
}

// Chart and bird's-eye views, as the NMEA task asks about them: the pane is
// always the current one.
TEST(NavViews, ChartAndBirdsEyeViews) {
  // The functions take no pane, so the pane always comes from DBID_CVAS. This makes the same view
  // answer differently: the chart plus flasher view is a chart only in the right pane, the
  // chart-on-left view only in the left.
  DB_SUPPORT_vSetUp();
  struct Case {
    S32 view;
    S32 split;  // the current pane
    bool chart;
    bool birdsEye;
  };
  const Case cases[] = {
      {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, false},
      {CHART_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, false},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, false},
      {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, false},
      {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true, false},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, true},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, true},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, false},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true, false},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false, false},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true, false},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false, false},
      {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, true},
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    // Written before the queries, which read this pane and, for UNKNOWN_VIEW, this view.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    EXPECT_EQ(T_NAV_bIsMyChartView(LAYER_ID(c.view)) != FALSE, c.chart);
    // The passed view and the current one are the same here, so both forms must agree.
    EXPECT_EQ(T_NAV_bIsMyChartView(UNKNOWN_VIEW) != FALSE, c.chart);
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeView(LAYER_ID(c.view)) != FALSE, c.birdsEye);
    EXPECT_EQ(T_NAV_bIsMyBirdsEyeView(UNKNOWN_VIEW) != FALSE, c.birdsEye);
  }
}

}  // namespace

// The chart that owns the cursor, by view and pane.
TEST(NavViews, ChartCursorViews) {
  // A chart view is not always the chart that owns the cursor. The chart plus 2D view counts as a
  // chart in the left pane in the test above, but owns the cursor only in the right pane. The
  // chart plus bird's-eye view likewise owns it only on the right.
  DB_SUPPORT_vSetUp();
  struct Case {
    S32 view;
    S32 split;
    bool chartCursor;
  };
  const Case cases[] = {
      {CHART_VIEW_PRIORITY, SPLIT_FULL_WINDOW, true},
      {CHART_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true},
      {CHART_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false},
      {CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, false},
      {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, true},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, true},
      {CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, false},
      {BIRDS_EYE_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false},
      {SONAR_VIEW_PRIORITY, SPLIT_FULL_WINDOW, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    // Asked before this row's database writes, while the entries still hold the previous row's
    // view and pane. The expected answer must then come from the arguments alone.
    EXPECT_EQ(T_NAV_bIsMyChartCursorView(LAYER_ID(c.view), SPLIT_WINDOW_TYPE(c.split)) != FALSE,
              c.chartCursor);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    // The same question answered from the entries just written.
    EXPECT_EQ(T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE, c.chartCursor);
  }
}

}  // namespace test_t_nav
