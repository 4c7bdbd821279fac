// Sun and moon times for the readouts: today's and tomorrow's sunrise and
// sunset, morning and evening twilight, the moon's phase and illumination
// and the dates of the coming moon phases, for the boat's position; and a
// few time-arithmetic helpers on timespec values. Called from the view task
// only (the readouts are drawn there).
//
// Clock fields are calendar times in the zone asked for, read back with the
// UTC functions: the readouts ask for zone 0 and apply the user's zone
// themselves, so the host's time zone never shifts them.
#pragma once

#include <ctime>

#include "kernel/l_types.h"

// --- readout calls -----------------------------------------------------------

// Today's sunrise and sunset and tomorrow's sunrise (hours 0-23, minutes)
// for the position (degrees, north and east positive), the calendar date and
// the time zone in hours. Makes sure the kept almanac is for this position
// (replacing it when the position differs) and recalculates it for the date.
// FALSE, with nothing written, when the position or zone is not a finite
// number or the latitude lies beyond a pole.
BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                     double dTimeZone, U32* u32RiseHr, U32* u32RiseMin, U32* u32SetHr,
                                     U32* u32SetMin, U32* u32NextRiseHr, U32* u32NextRiseMin);
// Month and day of the next new, full, first-quarter and third-quarter moon.
// When an almanac is kept these are its dates as last calculated, whatever
// the arguments; otherwise one is made for the position and date first
// (FALSE, with nothing written, for a position that cannot be).
BOOLEAN ASTRO_bGetMoonPhaseDates(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                 double dTimeZone, U32* u32NewMonth, U32* u32NewDay, U32* u32FullMonth,
                                 U32* u32FullDay, U32* u32FirstMonth, U32* u32FirstDay, U32* u32ThirdMonth,
                                 U32* u32ThirdDay);
// The next moon phase (1 new, 3 first quarter, 5 full, 7 third quarter) with
// its month and day, from the kept almanac (made for the position and date
// only when none is kept).
BOOLEAN ASTRO_bGetNextMoonPhase(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                double dTimeZone, U32* u32MoonPhase, U32* u32NextMonth, U32* u32NextDay);
// The day after the date of the last sun calculation (day, month 1-12, full
// year); FALSE when no almanac has been made.
BOOLEAN ASTRO_bGetDateTomorrow(U32* u32Day, U32* u32Month, U32* u32Year);

// --- the almanac ---------------------------------------------------------------

enum AstroQuadrum {
  AstroQuadrumNewMoon = 1,
  AstroQuadrumWaxingCrescent = 2,
  AstroQuadrumFirstQuarter = 3,
  AstroQuadrumWaxingGibbous = 4,
  AstroQuadrumFullMoon = 5,
  AstroQuadrumWaningGibbous = 6,
  AstroQuadrumThirdQuarter = 7,
  AstroQuadrumWaningCrescent = 8,
};

// Bits of m_u32ValidityFlags: set when the value has been calculated, never
// cleared. Moonrise and moonset are always 0 and have none.
constexpr U32 ASTRO_VALID_CONSTRUCTED = 0x1;
constexpr U32 ASTRO_VALID_DATE = 0x2;
constexpr U32 ASTRO_VALID_TOMORROW = 0x4;
constexpr U32 ASTRO_VALID_SUNRISE_TODAY = 0x8;
constexpr U32 ASTRO_VALID_SUNSET_TODAY = 0x10;
constexpr U32 ASTRO_VALID_SUNRISE_TOMORROW = 0x20;
constexpr U32 ASTRO_VALID_SUNSET_TOMORROW = 0x40;
constexpr U32 ASTRO_VALID_TWILIGHT_AM = 0x200;
constexpr U32 ASTRO_VALID_TWILIGHT_PM = 0x400;
constexpr U32 ASTRO_VALID_NEW_MOON = 0x800;
constexpr U32 ASTRO_VALID_FIRST_QUARTER = 0x1000;
constexpr U32 ASTRO_VALID_FULL_MOON = 0x2000;
constexpr U32 ASTRO_VALID_LAST_QUARTER = 0x4000;
constexpr U32 ASTRO_VALID_PHASE = 0x8000;

// The almanac of one position. Day numbers count days from 1 January 2000
// (day 0); times of day are hours in the almanac's zone, and may lie outside
// 0-24 before they become clock fields of the neighbouring day.
class CAstroInfo {
 public:
  CAstroInfo(double lat, double lon);

  // Stores the date and zone, sets tomorrow's date and calculates today's and
  // tomorrow's times and the moon; always true.
  bool bCalculateAlmanac(U32 u32Year, U32 u32Month, U32 u32Day, double dTimeZone);
  // Tomorrow's date from today's by the Gregorian calendar; a month of 0 (or
  // any month the calendar does not have) only counts the day on.
  void vSetTomorrowDate();
  // Today's sunrise, sunset, twilights and moon; moonrise and moonset 0.
  bool bCalculateAlmanacToday();
  // Tomorrow's sunrise and sunset.
  bool bCalculateAlmanacTomorrow();
  // The day number of today's (or tomorrow's) date and that day's sunrise,
  // sunset and twilights in hours.
  bool bCalculateAlmanc(bool bTomorrow, double& dDaysInJ2000, double& dRiseTime, double& dSetTime,
                        double& dTwilightAm, double& dTwilightPm);
  // The sun's ecliptic longitude (radians) on the day number; keeps its mean
  // longitude and mean anomaly.
  double dGetSunEclipticLongitude(double date);
  // Phase, illumination, quadrant and the next phases' dates for the day
  // number (counted from midnight of today's date).
  void vCalculateMoonPhase(double dDaysInJ2000);

  // The day number of the date plus dHour / 24, minus a further half day.
  double dConvertDaysToJ2000(U32 u32Year, U32 u32Month, U32 u32Day, double dHour);
  // x reduced into [0, 2 pi).
  double dAngleInRange(double x);
  // Half the day's arc and half the arc to the end of twilight, in radians,
  // for a latitude and declination in radians: pi where the sun stays up.
  double dHourAngle(double lat, double declin);
  double dTwilightHourAngle(double lat, double declin);
  // Splits a time in hours on the date into clock fields (normalised into the
  // neighbouring day where it lies outside 0-24); false, with zeros, when the
  // time is not a finite number or the calendar cannot hold it.
  bool bConvertHoursAndMinutesFromDouble(double dTime, U32 u32Year, U32 u32Month, U32 u32Day, U32* u32Hours,
                                         U32* u32Minutes, U32* u32Seconds);
  // Every field on standard output.
  void vPrint();

  double m_dLatitude;   // degrees, north positive
  double m_dLongitude;  // degrees, east positive
  double m_dTimezone;   // hours east of UTC
  U32 m_u32Year, m_u32Month, m_u32Day;
  U32 m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow;
  U32 m_u32SunriseHours, m_u32SunriseMinutes, m_u32SunriseSeconds;
  U32 m_u32SunsetHours, m_u32SunsetMinutes, m_u32SunsetSeconds;
  U32 m_u32SunriseTomorrowHours, m_u32SunriseTomorrowMinutes, m_u32SunriseTomorrowSeconds;
  U32 m_u32SunsetTomorrowHours, m_u32SunsetTomorrowMinutes, m_u32SunsetTomorrowSeconds;
  U32 m_u32MoonriseHours, m_u32MoonriseMinutes, m_u32MoonriseSeconds;
  U32 m_u32MoonsetHours, m_u32MoonsetMinutes, m_u32MoonsetSeconds;
  U32 m_u32TwilightAmHours, m_u32TwilightAmMinutes, m_u32TwilightAmSeconds;
  U32 m_u32TwilightPmHours, m_u32TwilightPmMinutes, m_u32TwilightPmSeconds;
  U32 m_u32NextNewMoon_u32Year, m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day;
  U32 m_u32NextFirstQuarter_u32Year, m_u32NextFirstQuarter_u32Month, m_u32NextFirstQuarter_u32Day;
  U32 m_u32NextFullMoon_u32Year, m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day;
  U32 m_u32NextLastQuarter_u32Year, m_u32NextLastQuarter_u32Month, m_u32NextLastQuarter_u32Day;
  double m_dMoonPhase;               // -1 new moon, 0 full moon, up to 1
  double m_dMoonPhaseAngle;          // degrees, 180 x the phase
  double m_dMoonPercentIlluminated;  // 0-100
  bool m_bMoonWaxing;
  AstroQuadrum m_eQuadrum;
  U32 m_u32ValidityFlags;   // ASTRO_VALID_ bits
  double m_dMeanLongitude;  // the sun's, radians
  double m_dMeanAnomaly;    // the sun's, radians
};

// --- time arithmetic -------------------------------------------------------------

typedef timespec GTIME;

// Each is TRUE unless said otherwise; a null argument gives FALSE.
// ms / 1000 seconds and the rest as nanoseconds.
BOOLEAN GTIME_bInitTime(GTIME* pTime, int nMilliseconds);
// A duration of hours, minutes, seconds and milliseconds.
BOOLEAN GTIME_bMakeTime(GTIME* pTime, int nHours, int nMinutes, int nSeconds, int nMilliseconds);
// Midnight of the date, in UTC (bFromUTC) or the host's zone; FALSE when the
// calendar cannot hold it.
BOOLEAN GTIME_bMakeDate(GTIME* pTime, int nYear, int nMonth, int nDay, BOOLEAN bFromUTC);
// The real-time clock; FALSE when it cannot be read.
BOOLEAN GTIME_bGetTime(GTIME* pTime);
// 1, 0 or -1 as A is later than, equal to or earlier than B (seconds, then
// nanoseconds).
int GTIME_nCompareTime(GTIME* pTimeA, GTIME* pTimeB);
// A + B, nanoseconds of a second or more carried into the seconds.
BOOLEAN GTIME_bAddTime(GTIME* pTimeA, GTIME* pTimeB, GTIME* pTimeSum);
// A - B; when A < B both parts of the result are zero or negative.
BOOLEAN GTIME_bSubTime(GTIME* pTimeA, GTIME* pTimeB, GTIME* pTimeDiff);
// Both parts made non-negative.
BOOLEAN GTIME_bAbsTime(GTIME* pTime);
// Sets the system clock to the UTC time by a shell command run through the
// clock-command runner (L_UTILS_nRunCommand: under a scratch root only
// recorded); FALSE, with a trace line, when the command fails.
BOOLEAN GTIME_bSetTime(GTIME* pTime);
// Sets the system clock from a time server by a shell command run the same
// way; FALSE when it fails or the name is not a plain host name or address.
BOOLEAN GTIME_bSetTimeWithNtpServer(const char* pNtpServer);

// --- test seam -------------------------------------------------------------------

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
// Installs an almanac whose answers come before any calculation (null
// removes it, and the calls calculate again); forgets the kept almanac.
void ASTRO_vInstallAlmanacForTest(const ASTRO_ALMANAC* pAlmanac);
// The kept almanac, null when none has been made.
const CAstroInfo* ASTRO_pGetAstroInfoForTest();
