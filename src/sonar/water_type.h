// The kinds of water the sonar works in: they choose the surface-clutter
// slope, the start of the bottom search and the fish tables.
#pragma once

#include "kernel/l_types.h"

enum WATER_TYPE : U32 { WATER_FRESH = 0, WATER_SALT_DEEP = 1, WATER_SALT_SHALLOW = 2 };
