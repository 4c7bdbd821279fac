// The whole unit pinging the simulated water of a scratch root in the
// normal running state, for whole-unit sonar tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/h_dbids.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "support/child_process.h"
#include "support/scratch_root.h"

// The water the simulated transducer pings: the bottom at 20 m, no drift,
// a fish held at 8 m.
constexpr const char* SUPPORT_SONAR_WATER = "depth 20\ndrift 0\nfish 0\nfishdepth 8\n";

// Writes the water's settings ("/dev/sonar0" of the root), read afresh by
// the simulated transducer at its next ping.
void SUPPORT_SONAR_vSetWater(const SUPPORT_ScratchRoot& root, const char* zWater);

// Runs the unit over the water (none written when zWater is null) in the
// normal running state, its store that of a unit past its first start
// (SUPPORT_vWriteStartedStore) with the extra entries, so that it detects
// its transducer and pings; beforeMain runs after the store is written.
SUPPORT_CHILD_RESULT SUPPORT_SONAR_runUnit(const SUPPORT_ScratchRoot& root, const std::function<int()>& body,
                                           const char* zWater = SUPPORT_SONAR_WATER,
                                           std::initializer_list<std::pair<FOURCHARID, U32>> store = {},
                                           const std::function<void()>& beforeMain = {});

// The history of sonar window w: its pixel at ring column c, row r from the
// top, and the ring column of its newest column (read under the history's
// lock).
COLOR SUPPORT_SONAR_historyPixel(U32 w, U32 c, U32 r);
U32 SUPPORT_SONAR_u32NewestRing(U32 w);
