// A fixed survey track of 1216 points (latitude and longitude in degrees,
// depth in metres) read point by point in a loop: GetLat, GetLong, then
// GetDpt, which moves on to the next point and after the last back to the
// first. vInitTestData fills the table first; until then it holds zeros.
// One thread at a time.
#pragma once

// Writes the 1216 rows and puts the cursor on the first.
void vInitTestData();
// Latitude and longitude of the cursor's row.
double GetLat();
double GetLong();
// Depth of the cursor's row; the cursor then moves on.
double GetDpt();
// The index of the last row, 1215 once the table is filled.
int GetTestDataCount();
