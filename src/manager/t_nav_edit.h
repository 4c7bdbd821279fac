// The edit and selection screens that run inside the navigation task: the
// services they give the rest of the system.
#pragma once

#include "kernel/l_types.h"
#include "ui/u_keyboard.h"

// The AIS target list hears that the target with this MMSI left the pool at
// index nIndex (its highlight moves when that was the highlighted one). The
// caller holds RES_NAV_EDIT before RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 nMMSI, U32 nIndex);

// Offered every key by the navigation task first; TRUE when one of the edit
// screens took it. No edit screen is open yet: FALSE.
BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE* pKeyChange);
// Writes the defaults of the edit screens' settings at that priority; they
// have none yet.
void T_NAV_EDIT_vReset(U32 u32Priority);
