// The sonar picture that owns the cursor, by view and pane.
#include <gtest/gtest.h>

#include "core/h_database.h"
#include "sonarview/t_n_history.h"
#include "support/db_support.h"

namespace test_t_n_history_views {

namespace {

TEST(SonarHistoryViews, CursorViews) {
  DB_SUPPORT_vSetUp();
  struct Case {
    S32 view;
    S32 split;
    bool cursor;
  };
  const Case cases[] = {
      {21, SPLIT_FULL_WINDOW, true},   {32, SPLIT_RIGHT_WINDOW, true},  {64, SPLIT_LEFT_WINDOW, true},
      {29, SPLIT_LEFT_WINDOW, true},   {29, SPLIT_RIGHT_WINDOW, false}, {50, SPLIT_LEFT_WINDOW, true},
      {50, SPLIT_RIGHT_WINDOW, false}, {40, SPLIT_RIGHT_WINDOW, true},  {40, SPLIT_LEFT_WINDOW, false},
      {59, SPLIT_RIGHT_WINDOW, true},  {22, SPLIT_FULL_WINDOW, false},  {52, SPLIT_FULL_WINDOW, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " pane " << c.split);
    // Each case asks once with the view and pane given explicitly. It then writes both into the
    // database and asks again with the unknown placeholders, which must give the same answer. View
    // 29 owns the cursor in its left pane but not its right; view 40 is the reverse.
    EXPECT_EQ(T_N_HISTORY_bIsMyCursorView(LAYER_ID(c.view), SPLIT_WINDOW_TYPE(c.split)) != FALSE, c.cursor);
    H_DATABASE_bUpdateValueS32(DBID_CVEW, c.view, P_HIGHEST);
    H_DATABASE_bUpdateValueS32(DBID_CVAS, c.split, P_HIGHEST);
    EXPECT_EQ(T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT) != FALSE, c.cursor);
  }
}

}  // namespace

}  // namespace test_t_n_history_views
