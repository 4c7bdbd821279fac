// Radar utilities of a feature this unit leaves out; nothing calls them.
#pragma once

#include "kernel/l_types.h"

// The range of a radar range index: always 0.125.
float U_RADAR_fConvertIdxToRange(U8 u8ModelCode, U32 u32Idx);
// No radar address: clears 16 bytes at pIp and 18 at pMac and gives FALSE.
BOOLEAN U_RADAR_bRadarIpAndMacAddress(U8 u8ModelCode, char* pIp, char* pMac);
