// Setting the system clock. On the unit the clock is set with
// settimeofday; under a scratch root the machine's clock is never touched:
// each setting becomes one line of the record "/tmp/system-clock" in the
// root ("settimeofday <seconds> <UTC date and time>").
#pragma once

#include "kernel/l_types.h"

// The path of the record (a path of the unit, mapped at the open).
constexpr const char* H_CLOCK_RECORD = "/tmp/system-clock";

// Sets the clock to u32Seconds since 1970 UTC, microseconds 0; a refusal
// is traced.
void H_CLOCK_vSetSystemTime(U32 u32Seconds);
