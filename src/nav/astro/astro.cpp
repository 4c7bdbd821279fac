// Sun and moon times: a low-precision solar almanac (the sun's mean
// longitude and anomaly, its ecliptic longitude, right ascension and
// declination once per day) and a mean synodic month for the moon.
#include "nav/astro/astro.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/l_clock.h"
#include "kernel/l_utils.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kOneOverTwoPi = 0.15915494309189535;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToHours = 3.819718634205488;  // 12 / pi
// Hours per degree of longitude (24 hours over 360 degrees), used to turn the observer's longitude
// into a clock offset.
constexpr double kHoursPerDegree = 0.06666666666666667;
// The sun's altitude at rise and set (refraction and half its disc), and at
// the end of civil twilight, as shifts of the declination (radians).
constexpr double kRiseShift = 0.014515321612419507;
constexpr double kTwilightShift = 0.10471975511965978;
// Beyond this the sun does not cross the altitude that day.
constexpr double kAlwaysUp = 0.99999;
// The mean new moon of 6 January 2000, 14:20 UTC, in days from midnight of
// 1 January 2000 (the day number's own origin), and the mean synodic month.
constexpr double kMeanNewMoonEpoch = 5.597659999970347;
constexpr double kSynodicMonthsPerDay = 0.03386319198397918;
// Both describe the same mean month: vCalculateMoonPhase counts months from a day number with the
// first and turns a fraction of a month back into seconds with the second.
constexpr double kSynodicMonthSeconds = 2551442.8775903997;
// Hours beyond which a time is not a time of day of any date the calendar
// holds (and cannot be turned into an integer safely).
constexpr double kHoursLimit = 1.0e6;

// x minus its integer part toward zero.
double s_dFrac(double x) { return x - std::trunc(x); }

// A number of turns as an angle in [0, 2 pi).
double s_dReduce(double dTurns) {
  // The result is in radians: s_dReduce(1.25) is pi/2, and s_dReduce(-0.25) first gives -pi/2,
  // which the next line lifts to 3 pi/2.
  double d = kTwoPi * s_dFrac(dTurns);
  if (d < 0.0) d += kTwoPi;
  return d;
}

// The day number of a date, 0 on 1 January 2000 (integer divisions
// truncating toward zero, as the formula wants).
long s_nDayNumber(U32 u32Year, U32 u32Month, U32 u32Day) {
  const long y = static_cast<long>(u32Year), m = static_cast<long>(u32Month), d = static_cast<long>(u32Day);
  // Worked values: 2000-01-01 gives 734000 - 3500 + 30 + 1 - 730531 = 0, and 2000-03-01 gives 60
  // (31 days of January plus 29 of the leap February).
  return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d - 730531;
}

bool s_bLeapYear(U32 u32Year) { return (u32Year % 4 == 0 && u32Year % 100 != 0) || u32Year % 400 == 0; }

U32 s_u32DaysInMonth(U32 u32Year, U32 u32Month) {
  static constexpr U32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (u32Month == 2 && s_bLeapYear(u32Year)) return 29;
  // Only months 1 to 12 may be passed, as the table has no other index; vSetTomorrowDate checks
  // the range before calling.
  return kDays[u32Month - 1];
}

// An arcsine argument outside -1 ... 1 on the low side means the sun never
// rises that far (polar night): it counts as -1.
double s_dClampLow(double x) { return x < -1.0 ? -1.0 : x; }

void s_vSet(U32* p, U32 v) {
  if (p != nullptr) *p = v;
}

bool s_bUsablePosition(double dLat, double dLon, double dTimeZone) {
  // Longitude may be any finite value, while latitude must lie within -90 to 90 degrees; NaN or
  // infinity in any of the three is refused.
  return std::isfinite(dLat) && std::isfinite(dLon) && std::isfinite(dTimeZone) && dLat >= -90.0 &&
         dLat <= 90.0;
}

// The readouts ask from the view task while a test installs from its own
// thread; the lock keeps the kept almanac whole between them.
std::mutex s_guard;
// While an almanac is installed, every readout call answers from it and the sun computation is
// never run.
std::optional<ASTRO_ALMANAC> s_almanac;
// The one CAstroInfo shared by all readout calls; it is replaced on a change of position and
// dropped by ASTRO_vInstallAlmanacForTest.
std::unique_ptr<CAstroInfo> s_pAstro;

// The kept almanac, made anew when the position differs from its own.
CAstroInfo& s_rAstroFor(double dLat, double dLon) {
  // The position is compared exactly, so any change in the doubles builds a fresh object and
  // discards the previous date and results.
  if (!s_pAstro || s_pAstro->m_dLatitude != dLat || s_pAstro->m_dLongitude != dLon) {
    s_pAstro = std::make_unique<CAstroInfo>(dLat, dLon);
  }
  return *s_pAstro;
}

}  // namespace

// --- readout calls -----------------------------------------------------------

BOOLEAN ASTRO_bGetSunriseSunsetTimes(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                     double dTimeZone, U32* u32RiseHr, U32* u32RiseMin, U32* u32SetHr,
                                     U32* u32SetMin, U32* u32NextRiseHr, U32* u32NextRiseMin) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (s_almanac) {
    // The installed answers; the date is still kept, so that the day after
    // it can be asked for.
    const ASTRO_ALMANAC& a = *s_almanac;
    // No computation is done here: the object only receives the date and zone and works out the
    // following day, which ASTRO_bGetDateTomorrow then reports.
    CAstroInfo& astro = s_rAstroFor(dLat, dLon);
    astro.m_u32Year = u32Year, astro.m_u32Month = u32Month, astro.m_u32Day = u32Day;
    astro.m_dTimezone = dTimeZone;
    astro.m_u32ValidityFlags |= ASTRO_VALID_DATE;
    astro.vSetTomorrowDate();
    s_vSet(u32RiseHr, a.u32RiseHr);
    s_vSet(u32RiseMin, a.u32RiseMin);
    s_vSet(u32SetHr, a.u32SetHr);
    s_vSet(u32SetMin, a.u32SetMin);
    s_vSet(u32NextRiseHr, a.u32NextRiseHr);
    s_vSet(u32NextRiseMin, a.u32NextRiseMin);
    return TRUE;
  }
  // A refused position returns FALSE before the kept object is touched, so it still holds its
  // earlier results.
  if (!s_bUsablePosition(dLat, dLon, dTimeZone)) return FALSE;
  CAstroInfo& astro = s_rAstroFor(dLat, dLon);
  // The outputs are written even when the result is FALSE; a time that could not be converted
  // reads as zeros.
  const bool bResult = astro.bCalculateAlmanac(u32Year, u32Month, u32Day, dTimeZone);
  s_vSet(u32RiseHr, astro.m_u32SunriseHours);
  s_vSet(u32RiseMin, astro.m_u32SunriseMinutes);
  s_vSet(u32SetHr, astro.m_u32SunsetHours);
  s_vSet(u32SetMin, astro.m_u32SunsetMinutes);
  s_vSet(u32NextRiseHr, astro.m_u32SunriseTomorrowHours);
  s_vSet(u32NextRiseMin, astro.m_u32SunriseTomorrowMinutes);
  return bResult ? TRUE : FALSE;
}

BOOLEAN ASTRO_bGetMoonPhaseDates(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                 double dTimeZone, U32* u32NewMonth, U32* u32NewDay, U32* u32FullMonth,
                                 U32* u32FullDay, U32* u32FirstMonth, U32* u32FirstDay, U32* u32ThirdMonth,
                                 U32* u32ThirdDay) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (s_almanac) {
    const ASTRO_ALMANAC& a = *s_almanac;
    s_vSet(u32NewMonth, a.u32NewMonth);
    s_vSet(u32NewDay, a.u32NewDay);
    s_vSet(u32FullMonth, a.u32FullMonth);
    s_vSet(u32FullDay, a.u32FullDay);
    s_vSet(u32FirstMonth, a.u32FirstMonth);
    s_vSet(u32FirstDay, a.u32FirstDay);
    s_vSet(u32ThirdMonth, a.u32ThirdMonth);
    s_vSet(u32ThirdDay, a.u32ThirdDay);
    return TRUE;
  }
  // The readouts ask for the sun first, so a kept almanac is fresh.
  if (!s_pAstro) {
    if (!s_bUsablePosition(dLat, dLon, dTimeZone)) return FALSE;
    s_rAstroFor(dLat, dLon).bCalculateAlmanac(u32Year, u32Month, u32Day, dTimeZone);
  }
  const CAstroInfo& astro = *s_pAstro;
  s_vSet(u32NewMonth, astro.m_u32NextNewMoon_u32Month);
  s_vSet(u32NewDay, astro.m_u32NextNewMoon_u32Day);
  s_vSet(u32FullMonth, astro.m_u32NextFullMoon_u32Month);
  s_vSet(u32FullDay, astro.m_u32NextFullMoon_u32Day);
  s_vSet(u32FirstMonth, astro.m_u32NextFirstQuarter_u32Month);
  s_vSet(u32FirstDay, astro.m_u32NextFirstQuarter_u32Day);
  s_vSet(u32ThirdMonth, astro.m_u32NextLastQuarter_u32Month);
  s_vSet(u32ThirdDay, astro.m_u32NextLastQuarter_u32Day);
  return TRUE;
}

BOOLEAN ASTRO_bGetNextMoonPhase(double dLat, double dLon, U32 u32Year, U32 u32Month, U32 u32Day,
                                double dTimeZone, U32* u32MoonPhase, U32* u32NextMonth, U32* u32NextDay) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (s_almanac) {
    s_vSet(u32MoonPhase, s_almanac->u32NextPhase);
    s_vSet(u32NextMonth, s_almanac->u32NextPhaseMonth);
    s_vSet(u32NextDay, s_almanac->u32NextPhaseDay);
    return TRUE;
  }
  if (!s_pAstro) {
    if (!s_bUsablePosition(dLat, dLon, dTimeZone)) return FALSE;
    s_rAstroFor(dLat, dLon).bCalculateAlmanac(u32Year, u32Month, u32Day, dTimeZone);
  }
  const CAstroInfo& astro = *s_pAstro;
  // Maps the current quarter of the cycle onto the next principal phase, for example a waxing
  // gibbous moon answers with the full moon and its date.
  switch (astro.m_eQuadrum) {
    case AstroQuadrumNewMoon:
    case AstroQuadrumWaxingCrescent:
      s_vSet(u32MoonPhase, AstroQuadrumFirstQuarter);
      s_vSet(u32NextMonth, astro.m_u32NextFirstQuarter_u32Month);
      s_vSet(u32NextDay, astro.m_u32NextFirstQuarter_u32Day);
      break;
    case AstroQuadrumFirstQuarter:
    case AstroQuadrumWaxingGibbous:
      s_vSet(u32MoonPhase, AstroQuadrumFullMoon);
      s_vSet(u32NextMonth, astro.m_u32NextFullMoon_u32Month);
      s_vSet(u32NextDay, astro.m_u32NextFullMoon_u32Day);
      break;
    case AstroQuadrumFullMoon:
    case AstroQuadrumWaningGibbous:
      s_vSet(u32MoonPhase, AstroQuadrumThirdQuarter);
      s_vSet(u32NextMonth, astro.m_u32NextLastQuarter_u32Month);
      s_vSet(u32NextDay, astro.m_u32NextLastQuarter_u32Day);
      break;
    case AstroQuadrumThirdQuarter:
    case AstroQuadrumWaningCrescent:
      s_vSet(u32MoonPhase, AstroQuadrumNewMoon);
      s_vSet(u32NextMonth, astro.m_u32NextNewMoon_u32Month);
      s_vSet(u32NextDay, astro.m_u32NextNewMoon_u32Day);
      break;
  }
  return TRUE;
}

BOOLEAN ASTRO_bGetDateTomorrow(U32* u32Day, U32* u32Month, U32* u32Year) {
  const std::lock_guard<std::mutex> lock(s_guard);
  // TRUE once any readout call has made the kept object since the last install, whichever path
  // made it.
  if (!s_pAstro) return FALSE;
  s_vSet(u32Day, s_pAstro->m_u32DayTomorrow);
  s_vSet(u32Month, s_pAstro->m_u32MonthTomorrow);
  s_vSet(u32Year, s_pAstro->m_u32YearTomorrow);
  return TRUE;
}

// --- the almanac ---------------------------------------------------------------

CAstroInfo::CAstroInfo(double lat, double lon)
    : m_dLatitude(lat),
      m_dLongitude(lon),
      m_dTimezone(0.0),
      m_u32Year(0),
      m_u32Month(0),
      m_u32Day(0),
      m_u32YearTomorrow(0),
      m_u32MonthTomorrow(0),
      m_u32DayTomorrow(0),
      m_u32SunriseHours(0),
      m_u32SunriseMinutes(0),
      m_u32SunriseSeconds(0),
      m_u32SunsetHours(0),
      m_u32SunsetMinutes(0),
      m_u32SunsetSeconds(0),
      m_u32SunriseTomorrowHours(0),
      m_u32SunriseTomorrowMinutes(0),
      m_u32SunriseTomorrowSeconds(0),
      m_u32SunsetTomorrowHours(0),
      m_u32SunsetTomorrowMinutes(0),
      m_u32SunsetTomorrowSeconds(0),
      m_u32MoonriseHours(0),
      m_u32MoonriseMinutes(0),
      m_u32MoonriseSeconds(0),
      m_u32MoonsetHours(0),
      m_u32MoonsetMinutes(0),
      m_u32MoonsetSeconds(0),
      m_u32TwilightAmHours(0),
      m_u32TwilightAmMinutes(0),
      m_u32TwilightAmSeconds(0),
      m_u32TwilightPmHours(0),
      m_u32TwilightPmMinutes(0),
      m_u32TwilightPmSeconds(0),
      m_u32NextNewMoon_u32Year(0),
      m_u32NextNewMoon_u32Month(0),
      m_u32NextNewMoon_u32Day(0),
      m_u32NextFirstQuarter_u32Year(0),
      m_u32NextFirstQuarter_u32Month(0),
      m_u32NextFirstQuarter_u32Day(0),
      m_u32NextFullMoon_u32Year(0),
      m_u32NextFullMoon_u32Month(0),
      m_u32NextFullMoon_u32Day(0),
      m_u32NextLastQuarter_u32Year(0),
      m_u32NextLastQuarter_u32Month(0),
      m_u32NextLastQuarter_u32Day(0),
      m_dMoonPhase(0.0),
      m_dMoonPhaseAngle(0.0),
      m_dMoonPercentIlluminated(0.0),
      m_bMoonWaxing(false),
      m_eQuadrum(AstroQuadrumNewMoon),
      m_u32ValidityFlags(ASTRO_VALID_CONSTRUCTED),
      m_dMeanLongitude(0.0),
      m_dMeanAnomaly(0.0) {}

// The steps run in this order because each computation reads what the one before it set: first the
// date, then the following date, then today, then tomorrow. Only tomorrow's result is returned,
// and today's is dropped.
bool CAstroInfo::bCalculateAlmanac(U32 u32Year, U32 u32Month, U32 u32Day, double dTimeZone) {
  m_u32Year = u32Year, m_u32Month = u32Month, m_u32Day = u32Day;
  m_dTimezone = dTimeZone;
  m_u32ValidityFlags |= ASTRO_VALID_DATE;
  vSetTomorrowDate();
  bCalculateAlmanacToday();
  return bCalculateAlmanacTomorrow();
}

void CAstroInfo::vSetTomorrowDate() {
  m_u32YearTomorrow = m_u32Year, m_u32MonthTomorrow = m_u32Month, m_u32DayTomorrow = m_u32Day + 1;
  // A month the calendar does not have only counts the day on (there is no
  // month length to look up for it).
  if (m_u32Month >= 1 && m_u32Month <= 12 && m_u32DayTomorrow > s_u32DaysInMonth(m_u32Year, m_u32Month)) {
    m_u32DayTomorrow = 1;
    if (m_u32Month == 12) {
      m_u32MonthTomorrow = 1;
      m_u32YearTomorrow = m_u32Year + 1;
    } else {
      m_u32MonthTomorrow = m_u32Month + 1;
    }
  }
  m_u32ValidityFlags |= ASTRO_VALID_TOMORROW;
}

bool CAstroInfo::bCalculateAlmanacToday() {
  double d = 0.0, dRise = 0.0, dSet = 0.0, dTwilightAm = 0.0, dTwilightPm = 0.0;
  // The day number comes back in d and is reused below for the moon phase.
  const bool bResult = bCalculateAlmanc(false, d, dRise, dSet, dTwilightAm, dTwilightPm);
  struct FIELDS {
    double dTime;
    U32 *pHours, *pMinutes, *pSeconds;
    U32 u32Bit;
  };
  const FIELDS fields[] = {
      {dRise, &m_u32SunriseHours, &m_u32SunriseMinutes, &m_u32SunriseSeconds, ASTRO_VALID_SUNRISE_TODAY},
      {dSet, &m_u32SunsetHours, &m_u32SunsetMinutes, &m_u32SunsetSeconds, ASTRO_VALID_SUNSET_TODAY},
      {dTwilightAm, &m_u32TwilightAmHours, &m_u32TwilightAmMinutes, &m_u32TwilightAmSeconds,
       ASTRO_VALID_TWILIGHT_AM},
      {dTwilightPm, &m_u32TwilightPmHours, &m_u32TwilightPmMinutes, &m_u32TwilightPmSeconds,
       ASTRO_VALID_TWILIGHT_PM},
  };
  // Bits are only ever ORed in here, so a validity bit set for an earlier date stays set even when
  // today's conversion fails.
  for (const FIELDS& f : fields) {
    if (bConvertHoursAndMinutesFromDouble(f.dTime, m_u32Year, m_u32Month, m_u32Day, f.pHours, f.pMinutes,
                                          f.pSeconds)) {
      m_u32ValidityFlags |= f.u32Bit;
    }
  }
  // The phase is taken from today's day number, the midnight that starts the calendar date.
  vCalculateMoonPhase(d);
  // Moonrise and moonset are not computed and are set to zero on every run.
  m_u32MoonriseHours = m_u32MoonriseMinutes = m_u32MoonriseSeconds = 0;
  m_u32MoonsetHours = m_u32MoonsetMinutes = m_u32MoonsetSeconds = 0;
  return bResult;
}

bool CAstroInfo::bCalculateAlmanacTomorrow() {
  double d = 0.0, dRise = 0.0, dSet = 0.0, dTwilightAm = 0.0, dTwilightPm = 0.0;
  const bool bResult = bCalculateAlmanc(true, d, dRise, dSet, dTwilightAm, dTwilightPm);
  if (bConvertHoursAndMinutesFromDouble(dRise, m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow,
                                        &m_u32SunriseTomorrowHours, &m_u32SunriseTomorrowMinutes,
                                        &m_u32SunriseTomorrowSeconds)) {
    m_u32ValidityFlags |= ASTRO_VALID_SUNRISE_TOMORROW;
  }
  if (bConvertHoursAndMinutesFromDouble(dSet, m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow,
                                        &m_u32SunsetTomorrowHours, &m_u32SunsetTomorrowMinutes,
                                        &m_u32SunsetTomorrowSeconds)) {
    m_u32ValidityFlags |= ASTRO_VALID_SUNSET_TOMORROW;
  }
  return bResult;
}

bool CAstroInfo::bCalculateAlmanc(bool bTomorrow, double& dDaysInJ2000, double& dRiseTime, double& dSetTime,
                                  double& dTwilightAm, double& dTwilightPm) {
  // The day number of midnight starting the chosen date, counted so that 1 January 2000 is 0.
  dDaysInJ2000 =
      bTomorrow ? static_cast<double>(s_nDayNumber(m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow))
                : static_cast<double>(s_nDayNumber(m_u32Year, m_u32Month, m_u32Day));
  const double d = dDaysInJ2000;
  // This call has to come before the noon fraction below, because it also sets m_dMeanLongitude,
  // which that expression reads.
  const double dLambda = dGetSunEclipticLongitude(d);
  // The obliquity is computed in degrees, shrinking slightly with each day, and then converted to
  // radians.
  const double dObliquity = (23.439 - 4e-07 * d) * kDegToRad;
  // atan2 returns the right ascension in (-pi, pi], while the mean longitude lies in [0, 2 pi);
  // this is why the noon fraction needs two cases.
  const double dAlpha = std::atan2(std::cos(dObliquity) * std::sin(dLambda), std::cos(dLambda));
  const double dDelta = std::asin(std::sin(dObliquity) * std::sin(dLambda));

  // The equation of time as a fraction of a day; the mean longitude and the
  // right ascension lie on either side of the wrap near pi.
  const double dNoonFraction = m_dMeanLongitude < kPi ? -(m_dMeanLongitude - dAlpha) * kOneOverTwoPi
                                                      : 1.0 - (m_dMeanLongitude - dAlpha) * kOneOverTwoPi;
  // Local solar noon in the asked zone. For zone +1 at 15 degrees east this is 1 + 12 - 1 = 12
  // hours, plus 24 times the noon fraction.
  const double dNoon = m_dTimezone + 12.0 - m_dLongitude * kHoursPerDegree + 24.0 * dNoonFraction;

  // The altitude shifts move the declination toward the pole of the
  // observer's hemisphere.
  const double dSign = m_dLatitude >= 0.0 ? 1.0 : -1.0;
  const double dTanLat = std::tan(m_dLatitude * kDegToRad);
  const double x = s_dClampLow(std::tan(dSign * kRiseShift + dDelta) * dTanLat);
  double dHalfDay = 0.0, dOffset = 0.0;
  // x = 0 gives a half day of (0 + pi/2) times 12/pi, which is 6 hours. An x clamped to -1 gives 0
  // hours, so rise and set both fall at noon. An x above kAlwaysUp gives a half day of 12 hours.
  if (x > kAlwaysUp) {
    dHalfDay = 12.0;
    dOffset = -kHalfPi;
  } else {
    dHalfDay = (std::asin(x) + kHalfPi) * kRadToHours;
    dOffset = -std::asin(x);
  }
  const double y = s_dClampLow(std::tan(dSign * kTwilightShift + dDelta) * dTanLat);
  const double dTwilightArc = y > kAlwaysUp ? kHalfPi : std::asin(y);

  dRiseTime = dNoon - dHalfDay;
  dSetTime = dNoon + dHalfDay;
  // Twilight extends each end of the day by asin(y) - asin(x), turned into hours. When the sun is
  // always up, dOffset is -pi/2, matching the 12-hour half day.
  const double dLengthening = (dTwilightArc + dOffset) * kRadToHours;
  dTwilightAm = dRiseTime - dLengthening;
  dTwilightPm = dSetTime + dLengthening;
  // Only values above 24 are wrapped; negative times are left for
  // bConvertHoursAndMinutesFromDouble, which rolls them into the day before.
  if (dRiseTime > 24.0) dRiseTime -= 24.0;
  if (dSetTime > 24.0) dSetTime -= 24.0;
  // Every path returns true; a failed time shows up only as an unset validity bit after
  // conversion.
  return true;
}

double CAstroInfo::dGetSunEclipticLongitude(double date) {
  // Each coefficient is in radians, with a rate per day. Multiplying by 1/(2 pi) turns the angle
  // into turns, so s_dReduce can bring it back into [0, 2 pi).
  m_dMeanLongitude = s_dReduce((4.894967873435816 + 0.017202792393721557 * date) * kOneOverTwoPi);
  m_dMeanAnomaly = s_dReduce((6.240040768070287 + 0.017201970343643867 * date) * kOneOverTwoPi);
  return s_dReduce((m_dMeanLongitude + 0.03342305517569141 * std::sin(m_dMeanAnomaly) +
                    0.00034906585039886593 * std::sin(2.0 * m_dMeanAnomaly)) *
                   kOneOverTwoPi);
}

void CAstroInfo::vCalculateMoonPhase(double dDaysInJ2000) {
  GTIME base{};
  GTIME_bMakeDate(&base, static_cast<int>(m_u32Year), static_cast<int>(m_u32Month),
                  static_cast<int>(m_u32Day), TRUE);
  // The months since the mean new moon, reduced into [0, 1) first: before the
  // epoch the remainder is negative.
  double dMonths = std::fmod((dDaysInJ2000 - kMeanNewMoonEpoch) * kSynodicMonthsPerDay, 1.0);
  if (dMonths < 0.0) dMonths += 1.0;
  if (dMonths >= 1.0) dMonths = 0.0;
  // p runs over [-1, 1). A new moon (0 months) gives p = -1, an angle of -180 degrees, 0 percent
  // lit and waxing; half a month gives p = 0, the full moon, 100 percent lit.
  const double p = (dMonths - 0.5) * 2.0;
  m_dMoonPhase = p;
  m_dMoonPhaseAngle = 180.0 * p;
  m_dMoonPercentIlluminated = 50.0 + 50.0 * std::cos(m_dMoonPhaseAngle * kDegToRad);
  m_bMoonWaxing = m_dMoonPhaseAngle < 0.0;
  m_u32ValidityFlags |= ASTRO_VALID_PHASE;

  struct NEXT {
    double dFraction;  // of a synodic month from today's midnight
    U32 *pYear, *pMonth, *pDay;
    U32 u32Bit;
  };
  // Each fraction works out to the phase's place in the cycle minus the months already gone. For
  // example, 0.6 months gone gives 0.4 to the new moon, 0.65 to the first quarter (-0.35 plus 1),
  // 0.9 to the full moon and 0.15 to the last quarter.
  const NEXT next[] = {
      {(1.0 - p) / 2.0, &m_u32NextNewMoon_u32Year, &m_u32NextNewMoon_u32Month, &m_u32NextNewMoon_u32Day,
       ASTRO_VALID_NEW_MOON},
      {(-0.5 - p) / 2.0, &m_u32NextFirstQuarter_u32Year, &m_u32NextFirstQuarter_u32Month,
       &m_u32NextFirstQuarter_u32Day, ASTRO_VALID_FIRST_QUARTER},
      {-p / 2.0, &m_u32NextFullMoon_u32Year, &m_u32NextFullMoon_u32Month, &m_u32NextFullMoon_u32Day,
       ASTRO_VALID_FULL_MOON},
      {(0.5 - p) / 2.0, &m_u32NextLastQuarter_u32Year, &m_u32NextLastQuarter_u32Month,
       &m_u32NextLastQuarter_u32Day, ASTRO_VALID_LAST_QUARTER},
  };
  for (const NEXT& n : next) {
    // A negative fraction wraps on by one month, so each date falls within the coming month;
    // exactly at a new moon, the next new moon is a whole month ahead.
    const double dFraction = n.dFraction < 0.0 ? n.dFraction + 1.0 : n.dFraction;
    // base is UTC midnight of the date, because GTIME_bMakeDate is called with TRUE; the seconds
    // are truncated.
    const time_t t = base.tv_sec + static_cast<time_t>(dFraction * kSynodicMonthSeconds);
    std::tm date{};
    // A failed conversion skips that phase, leaving its fields as they were, and this pass does
    // not set its validity bit.
    if (gmtime_r(&t, &date) == nullptr) continue;
    *n.pYear = static_cast<U32>(date.tm_year + 1900);
    *n.pMonth = static_cast<U32>(date.tm_mon + 1);
    *n.pDay = static_cast<U32>(date.tm_mday);
    m_u32ValidityFlags |= n.u32Bit;
  }

  if (m_bMoonWaxing) {
    // Gibbous means more than half lit, that is, a phase angle within 90 degrees of full.
    m_eQuadrum = m_dMoonPercentIlluminated > 50.0 ? AstroQuadrumWaxingGibbous : AstroQuadrumWaxingCrescent;
  } else {
    m_eQuadrum = m_dMoonPercentIlluminated > 50.0 ? AstroQuadrumWaningGibbous : AstroQuadrumWaningCrescent;
  }
  // Only month and day are compared, not the year. The checks run in order, so if two phases fall
  // on today the new moon wins over the others.
  auto today = [this](U32 u32Month, U32 u32Day) { return u32Month == m_u32Month && u32Day == m_u32Day; };
  if (today(m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumNewMoon;
  } else if (today(m_u32NextFirstQuarter_u32Month, m_u32NextFirstQuarter_u32Day)) {
    m_eQuadrum = AstroQuadrumFirstQuarter;
  } else if (today(m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day)) {
    m_eQuadrum = AstroQuadrumFullMoon;
  } else if (today(m_u32NextLastQuarter_u32Month, m_u32NextLastQuarter_u32Day)) {
    m_eQuadrum = AstroQuadrumThirdQuarter;
  }
}

double CAstroInfo::dConvertDaysToJ2000(U32 u32Year, U32 u32Month, U32 u32Day, double dHour) {
  // The result is days from noon of 1 January 2000: that noon gives 0 + 0.5 - 0.5 = 0.
  return static_cast<double>(s_nDayNumber(u32Year, u32Month, u32Day)) + dHour / 24.0 - 0.5;
}

double CAstroInfo::dAngleInRange(double x) {
  // std::fmod keeps the sign of x, so a negative angle gets one turn added.
  double d = std::fmod(x, kTwoPi);
  if (d < 0.0) d += kTwoPi;
  // A tiny negative remainder rounds up to the full circle.
  return d >= kTwoPi ? 0.0 : d;
}

// Both angles are in radians, because they go straight to tan. The result is an hour angle in [0,
// pi], and pi means the sun is up all day.
double CAstroInfo::dHourAngle(double lat, double declin) {
  const double dShift = lat >= 0.0 ? kRiseShift : -kRiseShift;
  const double x = s_dClampLow(std::tan(lat) * std::tan(declin + dShift));
  return x > kAlwaysUp ? kPi : kHalfPi + std::asin(x);
}

double CAstroInfo::dTwilightHourAngle(double lat, double declin) {
  // The same as dHourAngle, but with the twilight shift in place of the rise shift.
  const double dShift = lat >= 0.0 ? kTwilightShift : -kTwilightShift;
  const double y = s_dClampLow(std::tan(lat) * std::tan(declin + dShift));
  return y > kAlwaysUp ? kPi : kHalfPi + std::asin(y);
}

bool CAstroInfo::bConvertHoursAndMinutesFromDouble(double dTime, U32 u32Year, U32 u32Month, U32 u32Day,
                                                   U32* u32Hours, U32* u32Minutes, U32* u32Seconds) {
  // The outputs are zeroed first, so a refused time reads as 00:00:00.
  s_vSet(u32Hours, 0);
  s_vSet(u32Minutes, 0);
  s_vSet(u32Seconds, 0);
  // A time that is no number (an arcsine without a value) never becomes a
  // clock field.
  if (!std::isfinite(dTime) || std::fabs(dTime) > kHoursLimit) return false;
  // Casts truncate toward zero. For example, 6.5 gives 6:30:00, and 25.5 gives hour 25, which
  // timegm rolls into 01:30 of the next day. An input of -1.25 gives -1 hour and -15 minutes,
  // which becomes 22:45 of the day before.
  const int nHours = static_cast<int>(dTime);
  const double dMinutes = (dTime - nHours) * 60.0;
  const int nMinutes = static_cast<int>(dMinutes);
  const int nSeconds = static_cast<int>((dMinutes - nMinutes) * 60.0);
  std::tm t{};
  t.tm_year = static_cast<int>(u32Year) - 1900;
  t.tm_mon = static_cast<int>(u32Month) - 1;
  t.tm_mday = static_cast<int>(u32Day);
  t.tm_hour = nHours, t.tm_min = nMinutes, t.tm_sec = nSeconds;
  const time_t n = timegm(&t);
  std::tm out{};
  // Only the time of day is passed out; the date the normalisation moves to is dropped.
  if (n == static_cast<time_t>(-1) || gmtime_r(&n, &out) == nullptr) return false;
  s_vSet(u32Hours, static_cast<U32>(out.tm_hour));
  s_vSet(u32Minutes, static_cast<U32>(out.tm_min));
  s_vSet(u32Seconds, static_cast<U32>(out.tm_sec));
  return true;
}

// Writes the kept fields to stdout as they stand, without computing anything.
void CAstroInfo::vPrint() {
  auto clock = [](const char* zLabel, U32 h, U32 m, U32 s) {
    std::printf("%s%02u:%02u:%02u\n", zLabel, h, m, s);
  };
  auto date = [](const char* zLabel, U32 y, U32 m, U32 d) {
    std::printf("%s%04u-%02u-%02u\n", zLabel, y, m, d);
  };
  std::printf("Lat: %.6f, Lon: %.6f, TZ: %.2f\n", m_dLatitude, m_dLongitude, m_dTimezone);
  std::printf("Today: %04u-%02u-%02u -- Tomorrow: %04u-%02u-%02u\n", m_u32Year, m_u32Month, m_u32Day,
              m_u32YearTomorrow, m_u32MonthTomorrow, m_u32DayTomorrow);
  clock("Sunrise Today:    ", m_u32SunriseHours, m_u32SunriseMinutes, m_u32SunriseSeconds);
  clock("Sunset Today:     ", m_u32SunsetHours, m_u32SunsetMinutes, m_u32SunsetSeconds);
  clock("Sunrise Tomorrow: ", m_u32SunriseTomorrowHours, m_u32SunriseTomorrowMinutes,
        m_u32SunriseTomorrowSeconds);
  clock("Sunset Tomorrow:  ", m_u32SunsetTomorrowHours, m_u32SunsetTomorrowMinutes,
        m_u32SunsetTomorrowSeconds);
  clock("Morning Twilight: ", m_u32TwilightAmHours, m_u32TwilightAmMinutes, m_u32TwilightAmSeconds);
  clock("Evening Twilight: ", m_u32TwilightPmHours, m_u32TwilightPmMinutes, m_u32TwilightPmSeconds);
  clock("Moonrise:    ", m_u32MoonriseHours, m_u32MoonriseMinutes, m_u32MoonriseSeconds);
  clock("Moonset:     ", m_u32MoonsetHours, m_u32MoonsetMinutes, m_u32MoonsetSeconds);
  date("New Moon:    ", m_u32NextNewMoon_u32Year, m_u32NextNewMoon_u32Month, m_u32NextNewMoon_u32Day);
  date("First Quarter: ", m_u32NextFirstQuarter_u32Year, m_u32NextFirstQuarter_u32Month,
       m_u32NextFirstQuarter_u32Day);
  date("Full Moon:    ", m_u32NextFullMoon_u32Year, m_u32NextFullMoon_u32Month, m_u32NextFullMoon_u32Day);
  date("Last Quarter: ", m_u32NextLastQuarter_u32Year, m_u32NextLastQuarter_u32Month,
       m_u32NextLastQuarter_u32Day);
  std::printf("Phase: %.4f, angle: %.2f, Percent: %.2f, wax: %d, quad: %d\n", m_dMoonPhase, m_dMoonPhaseAngle,
              m_dMoonPercentIlluminated, m_bMoonWaxing ? 1 : 0, static_cast<int>(m_eQuadrum));
  std::fflush(stdout);
}

// --- time arithmetic -------------------------------------------------------------

namespace {

constexpr long kNanosPerSecond = 1000000000L;

// A host name or address (letters, digits, '.', '-', ':'): anything else
// would be read by the shell that runs the command.
bool s_bPlainHostName(const char* z) {
  // The check refuses null, an empty name, a leading '-' (which the command line would read as an
  // option) and names longer than 253 characters.
  if (z == nullptr || *z == '\0' || *z == '-' || std::strlen(z) > 253) return false;
  for (const char* p = z; *p != '\0'; ++p) {
    const char c = *p;
    const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == ':';
    if (!bOk) return false;
  }
  return true;
}

}  // namespace

BOOLEAN GTIME_bInitTime(GTIME* pTime, int nMilliseconds) {
  if (pTime == nullptr) return FALSE;
  // Division truncates toward zero. For example, 1500 ms gives 1 s and 500000000 ns, while -1500
  // ms gives -1 s and -500000000 ns.
  pTime->tv_sec = nMilliseconds / 1000;
  pTime->tv_nsec = static_cast<long>(nMilliseconds % 1000) * 1000000L;
  return TRUE;
}

BOOLEAN GTIME_bMakeTime(GTIME* pTime, int nHours, int nMinutes, int nSeconds, int nMilliseconds) {
  if (pTime == nullptr) return FALSE;
  // In the seconds' own width: hours of an int times 3600 overflow an int.
  pTime->tv_sec = static_cast<time_t>(nHours) * 3600 + static_cast<time_t>(nMinutes) * 60 + nSeconds +
                  nMilliseconds / 1000;
  pTime->tv_nsec = static_cast<long>(nMilliseconds % 1000) * 1000000L;
  return TRUE;
}

BOOLEAN GTIME_bMakeDate(GTIME* pTime, int nYear, int nMonth, int nDay, BOOLEAN bFromUTC) {
  // The calendar structure counts years from 1900 in an int.
  if (pTime == nullptr || nYear < INT_MIN + 1900 || nMonth == INT_MIN) return FALSE;
  std::tm t{};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  // A value of -1 lets mktime decide whether daylight saving applies; timegm ignores it.
  t.tm_isdst = -1;
  const time_t n = bFromUTC ? timegm(&t) : std::mktime(&t);
  if (n == static_cast<time_t>(-1)) return FALSE;
  pTime->tv_sec = n;
  pTime->tv_nsec = 0;
  return TRUE;
}

BOOLEAN GTIME_bGetTime(GTIME* pTime) {
  if (pTime == nullptr) return FALSE;
  L_CLOCK_vWallNow(pTime);
  return TRUE;
}

int GTIME_nCompareTime(GTIME* pTimeA, GTIME* pTimeB) {
  // A null on either side compares as equal.
  if (pTimeA == nullptr || pTimeB == nullptr) return 0;
  if (pTimeA->tv_sec != pTimeB->tv_sec) return pTimeA->tv_sec > pTimeB->tv_sec ? 1 : -1;
  if (pTimeA->tv_nsec != pTimeB->tv_nsec) return pTimeA->tv_nsec > pTimeB->tv_nsec ? 1 : -1;
  return 0;
}

BOOLEAN GTIME_bAddTime(GTIME* pTimeA, GTIME* pTimeB, GTIME* pTimeSum) {
  if (pTimeA == nullptr || pTimeB == nullptr || pTimeSum == nullptr) return FALSE;
  // Example: 0.7 s plus 0.6 s gives 1 s and 1300000000 ns, which carries into 2 s and 300000000
  // ns.
  GTIME sum{pTimeA->tv_sec + pTimeB->tv_sec, pTimeA->tv_nsec + pTimeB->tv_nsec};
  if (sum.tv_nsec >= kNanosPerSecond) {
    sum.tv_sec += sum.tv_nsec / kNanosPerSecond;
    sum.tv_nsec %= kNanosPerSecond;
  }
  *pTimeSum = sum;
  return TRUE;
}

BOOLEAN GTIME_bSubTime(GTIME* pTimeA, GTIME* pTimeB, GTIME* pTimeDiff) {
  if (pTimeA == nullptr || pTimeB == nullptr || pTimeDiff == nullptr) return FALSE;
  GTIME diff{pTimeA->tv_sec - pTimeB->tv_sec, pTimeA->tv_nsec - pTimeB->tv_nsec};
  // The nanoseconds are given the same sign as the seconds. For example, 2.1 s minus 1.9 s gives 1
  // s and -800000000 ns, which becomes 0 s and 200000000 ns; 1.9 s minus 2.1 s becomes 0 s and
  // -200000000 ns.
  if (GTIME_nCompareTime(pTimeA, pTimeB) >= 0) {
    if (diff.tv_nsec < 0) {
      diff.tv_nsec += kNanosPerSecond;
      diff.tv_sec -= 1;
    }
  } else if (diff.tv_nsec > 0) {
    diff.tv_nsec -= kNanosPerSecond;
    diff.tv_sec += 1;
  }
  *pTimeDiff = diff;
  return TRUE;
}

BOOLEAN GTIME_bAbsTime(GTIME* pTime) {
  if (pTime == nullptr) return FALSE;
  // Each part is made positive on its own, which matches the same-sign form that GTIME_bSubTime
  // produces: 0 s and -200000000 ns becomes 0 s and 200000000 ns.
  if (pTime->tv_sec < 0) pTime->tv_sec = -pTime->tv_sec;
  if (pTime->tv_nsec < 0) pTime->tv_nsec = -pTime->tv_nsec;
  return TRUE;
}

BOOLEAN GTIME_bSetTime(GTIME* pTime) {
  if (pTime == nullptr) return FALSE;
  std::tm utc{};
  char acTime[32] = {};
  // The asctime text ends in a newline; it is cut here so the quoted date closes on the same
  // command line.
  if (gmtime_r(&pTime->tv_sec, &utc) == nullptr || asctime_r(&utc, acTime) == nullptr) return FALSE;
  acTime[std::strcspn(acTime, "\n")] = '\0';
  char acCommand[96];
  std::snprintf(acCommand, sizeof acCommand, "sudo date -u -s \"%s\" >& /dev/null", acTime);
  // errno is cleared first, so perror below reports only what the command run set.
  errno = 0;
  const int nResult = L_UTILS_nRunCommand(acCommand);
  if (nResult == 0) return TRUE;
  if (nResult == -1) std::perror("system");
  log_me("Is sudo setup to work with 'date'?");
  return FALSE;
}

BOOLEAN GTIME_bSetTimeWithNtpServer(const char* pNtpServer) {
  // A name with any character outside letters, digits, '.', '-' and ':' returns FALSE without
  // running anything.
  if (!s_bPlainHostName(pNtpServer)) return FALSE;
  const std::string sCommand = std::string("sudo ntpdate -s -u ") + pNtpServer + " >& /dev/null";
  log_me("%s", sCommand.c_str());
  const int nResult = L_UTILS_nRunCommand(sCommand.c_str());
  log_me("Return value = %d", nResult);
  return nResult == 0 ? TRUE : FALSE;
}

// --- test seam -------------------------------------------------------------------

void ASTRO_vInstallAlmanacForTest(const ASTRO_ALMANAC* pAlmanac) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (pAlmanac != nullptr) {
    s_almanac = *pAlmanac;
  } else {
    s_almanac.reset();
  }
  // The kept object is dropped too, so ASTRO_bGetDateTomorrow answers FALSE until a readout call
  // makes it again.
  s_pAstro.reset();
}

const CAstroInfo* ASTRO_pGetAstroInfoForTest() {
  const std::lock_guard<std::mutex> lock(s_guard);
  // The pointer stays valid only until a call replaces or resets the kept object; it can be null.
  return s_pAstro.get();
}
