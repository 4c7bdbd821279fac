// DEXEL utility of a feature this unit leaves out.
#include "core/u_dexel_common.h"

void U_DEXEL_COMMON_vGeneratePathelUID(PATHEL* pPathel) {}
