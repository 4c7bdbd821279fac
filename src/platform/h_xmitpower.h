// Transmit power chosen from depth, for the ping task when the transmit
// power setting is automatic.
#pragma once

#include "kernel/l_types.h"

typedef enum { TXPOWER_AUTO = 0, TXPOWER_LOW = 1, TXPOWER_MED = 2, TXPOWER_HI = 3 } TXPOWER;

// Low below 15 m, high above 55 m, medium between (both limits included);
// in ice mode the limits are 3.048 m and 18.288 m. A depth that is not a
// number is medium.
TXPOWER H_XMITPOWER_eSelectTransmitPower(const float fDepthInMetres, BOOLEAN bIceMode);
