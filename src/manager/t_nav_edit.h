// The edit and selection screens that run inside the navigation task: the
// services they give the rest of the system.
#pragma once

#include "kernel/l_types.h"

// The AIS target list hears that the target with this MMSI left the pool at
// index nIndex (its highlight moves when that was the highlighted one). The
// caller holds RES_NAV_EDIT before RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 nMMSI, U32 nIndex);
