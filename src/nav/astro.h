// Sun and moon times for the readouts: today's sunrise and sunset, the next
// sunrise, the dates of the coming moon phases and the date after the last
// computation. Called from the view task only (the readouts are drawn
// there).
//
// The almanac computation comes with the navigation engine's sun and moon
// times; until then the answers come from an almanac that a test installs,
// and without one every computation fails.
#pragma once

#include "kernel/l_types.h"

// Today's sunrise and sunset and tomorrow's sunrise (hours 0-23, minutes)
// for the position (degrees, north and east positive), the calendar date and
// the time zone in hours. TRUE when the almanac could be computed; it is
// then kept for the moon and date questions below.
BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                     double dTimeZone, U32* u32RiseHr, U32* u32RiseMin, U32* u32SetHr,
                                     U32* u32SetMin, U32* u32NextRiseHr, U32* u32NextRiseMin);
// Month and day of the next new, full, first-quarter and third-quarter moon
// of the kept almanac.
BOOLEAN ASTRO_bGetMoonPhaseDates(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                 double dTimeZone, U32* u32NewMonth, U32* u32NewDay, U32* u32FullMonth,
                                 U32* u32FullDay, U32* u32FirstMonth, U32* u32FirstDay, U32* u32ThirdMonth,
                                 U32* u32ThirdDay);
// The next moon phase (1 new, 3 first quarter, 5 full, 7 third quarter) with
// its month and day.
BOOLEAN ASTRO_bGetNextMoonPhase(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                double dTimeZone, U32* u32MoonPhase, U32* u32NextMonth, U32* u32NextDay);
// The day after the date of the last sun computation (day, month 1-12, full
// year); FALSE when none has been made.
BOOLEAN ASTRO_bGetDateTomorrow(U32* u32Day, U32* u32Month, U32* u32Year);

// --- test seam -----------------------------------------------------------------

// The answers of an installed almanac (times in the zone asked for).
struct ASTRO_ALMANAC {
  U32 u32RiseHr, u32RiseMin;          // today's sunrise
  U32 u32SetHr, u32SetMin;            // today's sunset
  U32 u32NextRiseHr, u32NextRiseMin;  // tomorrow's sunrise
  U32 u32NewMonth, u32NewDay;         // the next phases' dates
  U32 u32FullMonth, u32FullDay;
  U32 u32FirstMonth, u32FirstDay;
  U32 u32ThirdMonth, u32ThirdDay;
  U32 u32NextPhase;  // what the next-phase question answers
  U32 u32NextPhaseMonth, u32NextPhaseDay;
};
// Installs an almanac (null removes it, and every computation fails again);
// forgets the last computation.
void ASTRO_vInstallAlmanacForTest(const ASTRO_ALMANAC* pAlmanac);
