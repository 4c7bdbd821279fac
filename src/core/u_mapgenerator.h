// Map-generator utility of a feature this unit leaves out; nothing calls it.
#pragma once

// Marks the downloaded maps as updated: TRUE into "CACD" and "CALL" at
// P_NORMAL.
void U_MAPGENERATOR_bSetDwlUpdated(void);
