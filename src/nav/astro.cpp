// Sun and moon times for the readouts, answered from an installed almanac
// until the almanac computation comes with the navigation engine.
#include "nav/astro.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace {

// A test installs from its own thread while the view task asks.
std::mutex s_guard;
std::optional<ASTRO_ALMANAC> s_almanac;
// The date of the last sun computation.
bool s_bComputed = false;
U32 s_u32Year = 0, s_u32Month = 0, s_u32Day = 0;

// A null out-pointer is skipped, so a caller can ask for only the fields it wants.
void s_vSet(U32* p, U32 v) {
  if (p != nullptr) *p = v;
}

}  // namespace

// Position and time zone are not read; the answers come from the installed almanac alone. A
// successful call records the date so that ASTRO_bGetDateTomorrow can count a day on from it.
BOOLEAN ASTRO_bGetSunriseSunsetTimes(double, double, U32 u32Year, U32 u32Month, U32 u32Day, double,
                                     U32* u32RiseHr, U32* u32RiseMin, U32* u32SetHr, U32* u32SetMin,
                                     U32* u32NextRiseHr, U32* u32NextRiseMin) {
  const std::lock_guard<std::mutex> lock(s_guard);
  // With no almanac installed the outputs are left untouched and the date is not recorded.
  if (!s_almanac) return FALSE;
  const ASTRO_ALMANAC& a = *s_almanac;
  s_vSet(u32RiseHr, a.u32RiseHr);
  s_vSet(u32RiseMin, a.u32RiseMin);
  s_vSet(u32SetHr, a.u32SetHr);
  s_vSet(u32SetMin, a.u32SetMin);
  s_vSet(u32NextRiseHr, a.u32NextRiseHr);
  s_vSet(u32NextRiseMin, a.u32NextRiseMin);
  s_bComputed = true;
  s_u32Year = u32Year, s_u32Month = u32Month, s_u32Day = u32Day;
  return TRUE;
}

// None of the position, date or zone arguments are read; the answer depends only on the installed
// almanac.
BOOLEAN ASTRO_bGetMoonPhaseDates(double, double, U32, U32, U32, double, U32* u32NewMonth, U32* u32NewDay,
                                 U32* u32FullMonth, U32* u32FullDay, U32* u32FirstMonth, U32* u32FirstDay,
                                 U32* u32ThirdMonth, U32* u32ThirdDay) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (!s_almanac) return FALSE;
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

BOOLEAN ASTRO_bGetNextMoonPhase(double, double, U32, U32, U32, double, U32* u32MoonPhase, U32* u32NextMonth,
                                U32* u32NextDay) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (!s_almanac) return FALSE;
  s_vSet(u32MoonPhase, s_almanac->u32NextPhase);
  s_vSet(u32NextMonth, s_almanac->u32NextPhaseMonth);
  s_vSet(u32NextDay, s_almanac->u32NextPhaseDay);
  return TRUE;
}

BOOLEAN ASTRO_bGetDateTomorrow(U32* u32Day, U32* u32Month, U32* u32Year) {
  const std::lock_guard<std::mutex> lock(s_guard);
  // The recorded date exists only after a successful sun call since the last install.
  if (!s_bComputed) return FALSE;
  // The calendar's own rules (month lengths, leap years) through the UTC
  // conversion, so the host's zone never matters.
  std::tm t{};
  t.tm_year = static_cast<int>(s_u32Year) - 1900;
  t.tm_mon = static_cast<int>(s_u32Month) - 1;
  // The day is simply incremented and timegm normalises the overflow: 2023-12-31 gives day 32,
  // which comes back as 2024-01-01, and 2024-02-28 gives 2024-02-29.
  t.tm_mday = static_cast<int>(s_u32Day) + 1;
  t.tm_hour = 12;
  const time_t n = timegm(&t);
  std::tm out{};
  // A date timegm cannot represent returns FALSE and leaves the outputs untouched.
  if (n == static_cast<time_t>(-1) || gmtime_r(&n, &out) == nullptr) return FALSE;
  s_vSet(u32Day, static_cast<U32>(out.tm_mday));
  s_vSet(u32Month, static_cast<U32>(out.tm_mon + 1));
  s_vSet(u32Year, static_cast<U32>(out.tm_year + 1900));
  return TRUE;
}

void ASTRO_vInstallAlmanacForTest(const ASTRO_ALMANAC* pAlmanac) {
  const std::lock_guard<std::mutex> lock(s_guard);
  if (pAlmanac != nullptr) {
    s_almanac = *pAlmanac;
  } else {
    s_almanac.reset();
  }
  // Installing or removing an almanac forgets the recorded date, so the next day is unknown until
  // the next sun call.
  s_bComputed = false;
}
