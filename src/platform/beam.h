// The sonar beams.
#pragma once

#include "kernel/l_types.h"

// 0 the low-frequency down beam, 1 the 200 kHz down beam, 2 and 3 the left
// and right side-looking beams, 4 the down-looking imaging beam, 255 none.
typedef U8 BEAM;

constexpr BEAM BEAM_NONE = 255;
