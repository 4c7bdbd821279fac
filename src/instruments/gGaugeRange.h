// Default scales of analogue gauges: for a measured quantity shown in a
// display unit, the minimum and maximum of the gauge's scale.
#pragma once

#include "core/u_convert.h"
#include "kernel/l_types.h"

// Measured quantities of the data dictionary (0 is the null quantity); only
// those with a gauge scale are named.
enum DATA_ID {
  DATA_ID_NONE = 0,
  DATA_ID_SPEED_THROUGH_WATER = 1,
  DATA_ID_SPEED_OVER_GROUND_GPS = 2,
  DATA_ID_SPEED_OVER_GROUND_AVERAGE = 3,
  DATA_ID_SPEED_THROUGH_WATER_AVERAGE = 5,
  DATA_ID_FUEL_RATE = 60,
  DATA_ID_FUEL_RATE_1 = 61,
  DATA_ID_FUEL_RATE_2 = 62,
  DATA_ID_ENGINE0_OIL_PRESSURE = 71,
  DATA_ID_ENGINE1_OIL_PRESSURE = 72,
  DATA_ID_ENGINE0_OIL_TEMPERATURE = 75,
  DATA_ID_ENGINE1_OIL_TEMPERATURE = 76,
  DATA_ID_COOLANT_PRESSURE = 87,
  DATA_ID_COOLANT_PRESSURE_1 = 88,
  DATA_ID_BOOST_PRESSURE = 91,
  DATA_ID_BOOST_PRESSURE_1 = 92,
  DATA_ID_ENGINE0_TEMPERATURE = 95,
  DATA_ID_ENGINE1_TEMPERATURE = 96,
  DATA_ID_SEA_TEMPERATURE = 154,
  DATA_ID_OUTSIDE_AIR_TEMPERATURE = 155,
  DATA_ID_BAROMETRIC_PRESSURE = 158,
  DATA_ID_APPARENT_WIND_SPEED = 161,
  DATA_ID_TRUE_WIND_SPEED = 163,
};

typedef struct __gaugeRange {
  float minV;      // scale minimum
  float maxV;      // scale maximum
  int unit;        // UNIT_TYPE of the scale
  DATA_ID dataId;  // the quantity
} T_GAUGE_RANGE;

constexpr int GAUGE_RANGE_ROWS = 48;
// The table, searched from its first row.
extern const T_GAUGE_RANGE sGaugeRange[GAUGE_RANGE_ROWS];

// The first row for the quantity in that unit gives *minV and *maxV
// (truncated toward zero) and TRUE; FALSE leaves them untouched.
BOOLEAN bGetRange(DATA_ID dataId, int unit, S32* minV, S32* maxV);
