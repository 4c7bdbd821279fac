// Whole-degree heading arithmetic: differences folded into -179..180 and
// sums into 0..359, across north and by more than a turn.
#include <gtest/gtest.h>

#include "nav/u_nav.h"

namespace test_u_nav_heading {

namespace {

TEST(HeadingArithmetic, DifferencesFoldAcrossNorth) {
  struct {
    U16 h1, h2;
    S16 diff;
  } const cases[] = {{10, 350, 20}, {350, 10, -20}, {0, 180, 180}, {180, 0, 180}, {181, 0, -179},
                     {0, 181, 179}, {90, 90, 0},    {719, 0, -1},  {0, 719, 1},   {359, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(U_NAV_nHeadingDiff(c.h1, c.h2), c.diff) << c.h1 << " - " << c.h2;
}

TEST(HeadingArithmetic, SumsStayWithinATurn) {
  struct {
    U16 h;
    S16 offset;
    U16 sum;
  } const cases[] = {{350, 20, 10}, {10, -20, 350}, {0, 0, 0},        {0, -360, 0},
                     {359, 1, 0},   {0, -721, 359}, {100, 32767, 107}};
  for (const auto& c : cases) EXPECT_EQ(U_NAV_nHeadingSum(c.h, c.offset), c.sum) << c.h << " + " << c.offset;
}

}  // namespace

}  // namespace test_u_nav_heading
