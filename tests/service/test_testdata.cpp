// The built-in survey track: its cursor, its fixed rows, the bounds and
// steps of the generated rows, and the generator's output compiled in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "service/testdata.h"
#include "support/python.h"

namespace test_testdata {

namespace {

// One row of the track. The defaulted == compares all three doubles exactly, so every expected
// value in these tests must match bit for bit.
struct ROW {
  double dLat, dLong, dDepth;
  bool operator==(const ROW&) const = default;
};

// Latitude and longitude are read before depth because only GetDpt moves the cursor. Reading the
// depth first would pair it with the next row's position.
ROW next() {
  ROW r;
  r.dLat = GetLat();
  r.dLong = GetLong();
  r.dDepth = GetDpt();
  return r;
}

// Every row, read through the cursor from the first.
std::vector<ROW> allRows() {
  vInitTestData();
  std::vector<ROW> rows;
  // The loop runs to <= GetTestDataCount(), so a count of 1215 yields 1216 rows. The count is one
  // less than the number of rows the cursor visits before it wraps.
  for (int i = 0; i <= GetTestDataCount(); ++i) {
    rows.push_back(next());
  }
  return rows;
}

// Only holds while nothing in this process has yet called vInitTestData. Reading the cursor before
// initialisation gives zeros and does not start the data.
TEST(TestData, EmptyUntilInitialised) {
  EXPECT_EQ(GetTestDataCount(), 0);
  EXPECT_EQ(next(), (ROW{0, 0, 0}));
  EXPECT_EQ(next(), (ROW{0, 0, 0}));
}

TEST(TestData, CursorLoopsOverTheRows) {
  vInitTestData();
  EXPECT_EQ(GetTestDataCount(), 1215);
  // Only the depth moves the cursor.
  EXPECT_EQ(GetLat(), 57.825268);
  EXPECT_EQ(GetLat(), 57.825268);
  EXPECT_EQ(GetLong(), 11.623562);
  EXPECT_EQ(GetLong(), 11.623562);
  EXPECT_EQ(GetDpt(), 19.06);
  // The GetDpt above has already stepped the cursor, so this latitude is row 1's.
  EXPECT_EQ(GetLat(), 57.825267);
  // These 1214 calls read rows 1 to 1214. The next call therefore reads row 1215, and the one
  // after it wraps back to row 0.
  for (int i = 1; i < 1215; ++i) {
    next();
  }
  EXPECT_EQ(next(), (ROW{57.824998, 11.623105, 20.58}));  // the 1216th
  EXPECT_EQ(next(), (ROW{57.825268, 11.623562, 19.06}));  // then the first again
  EXPECT_EQ(GetTestDataCount(), 1215);

  // A new start puts the cursor back on the first row.
  next();
  vInitTestData();
  EXPECT_EQ(next(), (ROW{57.825268, 11.623562, 19.06}));
}

TEST(TestData, FixedRowsAndColumnExtremes) {
  const std::vector<ROW> rows = allRows();
  ASSERT_EQ(rows.size(), 1216u);
  const struct {
    int nRow;
    ROW row;
  } fixed[] = {
      {0, {57.825268, 11.623562, 19.06}},    {1, {57.825267, 11.623548, 19.09}},
      {2, {57.825265, 11.623531, 19.18}},    {3, {57.825263, 11.623517, 19.18}},
      {4, {57.825263, 11.623480, 19.32}},    {5, {57.825263, 11.623468, 19.36}},
      {1210, {57.825076, 11.623113, 20.31}}, {1211, {57.825067, 11.623098, 20.49}},
      {1212, {57.825050, 11.623090, 20.57}}, {1213, {57.825038, 11.623085, 20.37}},
      {1214, {57.825023, 11.623093, 20.37}}, {1215, {57.824998, 11.623105, 20.58}},
  };
  for (const auto& f : fixed) {
    EXPECT_EQ(rows[f.nRow], f.row) << "row " << f.nRow;
  }

  // Each extreme lies in exactly one row, the one named.
  const struct {
    const char* zColumn;
    // A pointer to member picks the column, so one loop checks latitude, longitude and depth
    // alike.
    double ROW::*pColumn;
    double dMin;
    int nMinRow;
    double dMax;
    int nMaxRow;
  } columns[] = {
      {"latitude", &ROW::dLat, 57.824338, 371, 57.826168, 457},
      {"longitude", &ROW::dLong, 11.622705, 39, 11.625493, 267},
      {"depth", &ROW::dDepth, 7.69, 919, 25.45, 366},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.zColumn);
    std::vector<int> atMin, atMax;
    for (int i = 0; i < 1216; ++i) {
      const double d = rows[i].*c.pColumn;
      EXPECT_GE(d, c.dMin) << "row " << i;
      EXPECT_LE(d, c.dMax) << "row " << i;
      // Exact equality is wanted here. Each extreme must occur in exactly one row, not merely lie
      // within the bounds.
      if (d == c.dMin) atMin.push_back(i);
      if (d == c.dMax) atMax.push_back(i);
    }
    EXPECT_EQ(atMin, std::vector<int>{c.nMinRow});
    EXPECT_EQ(atMax, std::vector<int>{c.nMaxRow});
  }
}

TEST(TestData, OneTrackOfShortSteps) {
  const std::vector<ROW> rows = allRows();
  const double dPi = std::acos(-1.0);
  const double dMetresPerDegree = 111200.0;
  double dLength = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ROW& r = rows[i];
    // Six decimals for positions, two for depths.
    EXPECT_NEAR(r.dLat * 1e6, std::round(r.dLat * 1e6), 1e-4) << "row " << i;
    EXPECT_NEAR(r.dLong * 1e6, std::round(r.dLong * 1e6), 1e-4) << "row " << i;
    EXPECT_NEAR(r.dDepth * 100, std::round(r.dDepth * 100), 1e-6) << "row " << i;
    if (i == 0) {
      continue;
    }
    const ROW& p = rows[i - 1];
    EXPECT_NE(r, p) << "rows " << i - 1 << " and " << i;
    const double dLat = r.dLat - p.dLat;
    const double dLong = r.dLong - p.dLong;
    // The step bound is 0.00012 degrees in raw degree space. The 1e-9 leaves room for the
    // subtraction's rounding.
    EXPECT_LE(std::hypot(dLat, dLong), 0.00012 + 1e-9) << "rows " << i - 1 << " and " << i;
    // The longitude difference is scaled by cos(latitude). Near 57.8° that factor is about 0.53,
    // so a degree of longitude is roughly 59 km against 111.2 km for latitude.
    dLength += dMetresPerDegree * std::hypot(dLat, dLong * std::cos(r.dLat * dPi / 180));
  }
  // About 3.2 km in steps of about 2.6 m.
  EXPECT_GT(dLength, 3000.0);
  EXPECT_LT(dLength, 3400.0);
  // The 1216 rows make 1215 steps, so the mean step is the length divided by 1215.
  EXPECT_NEAR(dLength / 1215, 2.6, 0.15);
}

TEST(TestData, CompiledRowsAreTheGeneratorsOutput) {
  const std::vector<std::string> lines = SUPPORT_Python("scripts/track-data", {});
  ASSERT_EQ(lines.size(), 1216u) << "python3 did not run the generator";
  const std::vector<ROW> rows = allRows();
  for (size_t i = 0; i < lines.size(); ++i) {
    char ac[64];
    // Printed with the generator's own precision, so each line compares as exact text.
    std::snprintf(ac, sizeof ac, "%.6f %.6f %.2f", rows[i].dLat, rows[i].dLong, rows[i].dDepth);
    EXPECT_EQ(lines[i], ac) << "row " << i;
  }
}

}  // namespace

}  // namespace test_testdata
