// DEXEL utility of a feature this unit leaves out; nothing calls it.
#pragma once

// A path element of the left-out feature; never defined in this unit.
typedef struct tagPATHEL PATHEL;

// Does nothing.
void U_DEXEL_COMMON_vGeneratePathelUID(PATHEL* pPathel);
