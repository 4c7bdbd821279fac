// The default gauge scales: the table read back, and the lookup's matches
// and misses.
#include <gtest/gtest.h>

#include "instruments/gGaugeRange.h"

namespace test_gauge_range {

namespace {

// Checks bGetRange against fixed pairs of quantity and unit, covering rows it finds and pairs it
// must reject: a quantity with only the other fuel unit, a unit of the wrong kind, DATA_ID_NONE
// and a raw id of 4.
TEST(GaugeRange, LookupGivesTheFirstMatchingRowTruncated) {
  // One lookup with its expected result; a miss expects min and max to stay at -1.
  struct Case {
    DATA_ID id;
    int unit;
    BOOLEAN found;
    S32 min, max;
  } cases[] = {
      {DATA_ID_SEA_TEMPERATURE, U_FAHRENHEIT, TRUE, 30, 110},
      {DATA_ID_SEA_TEMPERATURE, U_CELSIUS, TRUE, 0, 40},
      {DATA_ID_OUTSIDE_AIR_TEMPERATURE, U_CELSIUS, TRUE, -30, 50},
      {DATA_ID_TRUE_WIND_SPEED, U_KNOTS, TRUE, 0, 60},
      {DATA_ID_SPEED_THROUGH_WATER, U_MPH, TRUE, 0, 120},
      {DATA_ID_BAROMETRIC_PRESSURE, U_KPA, TRUE, 950, 1050},
      {DATA_ID_ENGINE1_OIL_PRESSURE, U_PSI, TRUE, 0, 80},
      {DATA_ID_FUEL_RATE_1, U_LITRES, TRUE, 0, 80},
      {DATA_ID_FUEL_RATE_2, U_USGALLONS, TRUE, 0, 20},
      {DATA_ID_FUEL_RATE_1, U_USGALLONS, FALSE, -1, -1},
      {DATA_ID_FUEL_RATE_2, U_LITRES, FALSE, -1, -1},
      {DATA_ID_TRUE_WIND_SPEED, U_CELSIUS, FALSE, -1, -1},
      {DATA_ID_NONE, U_KPH, FALSE, -1, -1},
      {(DATA_ID)4, U_KPH, FALSE, -1, -1},
  };
  for (const Case& t : cases) {
    // Seeding both outputs with -1 lets a miss pass only if bGetRange leaves them unwritten.
    S32 mn = -1, mx = -1;
    // Streaming the id and unit names the failing case, since the loop runs all rows under one
    // test.
    EXPECT_EQ(bGetRange(t.id, t.unit, &mn, &mx), t.found) << t.id << " " << t.unit;
    EXPECT_EQ(mn, t.min) << t.id << " " << t.unit;
    EXPECT_EQ(mx, t.max) << t.id << " " << t.unit;
  }
}

// Walks sGaugeRange row by row against the expected quantities and their units, so a row that is
// missing, extra or out of place shows its index.
TEST(GaugeRange, TableHoldsEveryQuantityInItsUnitsInOrder) {
  // Quantities in table order with the units of their rows.
  const std::pair<DATA_ID, std::vector<int>> order[] = {
      {DATA_ID_SPEED_OVER_GROUND_AVERAGE, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_SPEED_OVER_GROUND_GPS, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_SPEED_THROUGH_WATER, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_SPEED_THROUGH_WATER_AVERAGE, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_APPARENT_WIND_SPEED, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_TRUE_WIND_SPEED, {U_KPH, U_MPH, U_KNOTS}},
      {DATA_ID_SEA_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_OUTSIDE_AIR_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_ENGINE0_OIL_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_ENGINE1_OIL_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_ENGINE0_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_ENGINE1_TEMPERATURE, {U_CELSIUS, U_FAHRENHEIT}},
      {DATA_ID_BAROMETRIC_PRESSURE, {U_KPA, U_PSI}},
      {DATA_ID_COOLANT_PRESSURE, {U_KPA, U_PSI}},
      {DATA_ID_COOLANT_PRESSURE_1, {U_KPA, U_PSI}},
      {DATA_ID_BOOST_PRESSURE, {U_KPA, U_PSI}},
      {DATA_ID_BOOST_PRESSURE_1, {U_KPA, U_PSI}},
      {DATA_ID_ENGINE0_OIL_PRESSURE, {U_KPA, U_PSI}},
      {DATA_ID_ENGINE1_OIL_PRESSURE, {U_KPA, U_PSI}},
      {DATA_ID_FUEL_RATE, {U_LITRES, U_USGALLONS}},
      {DATA_ID_FUEL_RATE_1, {U_LITRES}},
      {DATA_ID_FUEL_RATE_2, {U_USGALLONS}},
  };
  // row advances once per expected unit, keeping the table and the list in step.
  int row = 0;
  for (const auto& [id, units] : order) {
    for (int unit : units) {
      // Stops before sGaugeRange is read past its end if the list is longer than the table.
      ASSERT_LT(row, GAUGE_RANGE_ROWS);
      EXPECT_EQ(sGaugeRange[row].dataId, id) << row;
      EXPECT_EQ(sGaugeRange[row].unit, unit) << row;
      // Every row must span a nonempty range, with min strictly below max.
      EXPECT_LT(sGaugeRange[row].minV, sGaugeRange[row].maxV) << row;
      row++;
    }
  }
  // The list holds 6 x 3 + 6 x 2 + 7 x 2 + 2 + 1 + 1 = 48 units, so the table must have exactly 48
  // rows.
  EXPECT_EQ(row, GAUGE_RANGE_ROWS);
  // Pins the numeric values of two unit enumerators.
  EXPECT_EQ(U_KNOTS, 5);
  EXPECT_EQ(U_KPA, 36);
}

}  // namespace

}  // namespace test_gauge_range
