// Setting profiles.
#include "ui/h_profile.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <span>

namespace {

// Builds a database value from a raw 32-bit word. The braces zero every other member first, so
// only RawData carries the value.
constexpr DB_DATA_TYPE s_Value(U32 u32) {
  DB_DATA_TYPE v{};
  v.RawData = u32;
  return v;
}
// Pairs a four-character setting id with its default value. The array reference takes exactly four
// characters plus the terminating NUL, so a longer or shorter literal will not compile.
constexpr FCID_DB_PAIR s_Row(const char (&z)[5], U32 u32Default = 0) {
  return {H_DBIDS_Id(z), s_Value(u32Default)};
}

// The chart settings a profile holds, in row order, with their defaults.
constexpr CHART_PROFILE_TYPE s_ChartProfileFactory = {{
    s_Row("SNWD"), s_Row("SNCM"),    s_Row("SCLG"),
    s_Row("SCSS"), s_Row("SCTC"),    s_Row("SNUP"),
    s_Row("SAZM"), s_Row("SARS"),    s_Row("SLAY", 0xFFFFFFFF),
    s_Row("SCOR"), s_Row("SUHD"),    s_Row("SDTM"),
    s_Row("SCCP"), s_Row("SCSN"),    s_Row("SCDL"),
    s_Row("SCMB"), s_Row("SVOS"),    s_Row("SNGA"),
    s_Row("SCSD"), s_Row("SNOS", 2),
}};

// The sonar settings a profile holds, in row order, all with default 0.
// "SDSC" has two rows; both follow the one setting.
constexpr SONAR_PROFILE_TYPE s_SonarProfileFactory = {{
    s_Row("STVG"), s_Row("SSIN"), s_Row("SSBL"), s_Row("SSNF"), s_Row("SSMD"), s_Row("SSWA"), s_Row("SRPS"),
    s_Row("SSFI"), s_Row("SSFS"), s_Row("SUDP"), s_Row("SSSP"), s_Row("SSS2"), s_Row("SSQL"), s_Row("SSBV"),
    s_Row("SSZW"), s_Row("SSDL"), s_Row("SSCL"), s_Row("SSPL"), s_Row("SSWV"), s_Row("SSSS"), s_Row("SSSN"),
    s_Row("SSSL"), s_Row("SITM"), s_Row("SSSC"), s_Row("SDSS"), s_Row("SDSN"), s_Row("SDSL"), s_Row("SDSC"),
    s_Row("SDSC"), s_Row("SSS8"), s_Row("SSS4"), s_Row("SSRW"), s_Row("SSSR"), s_Row("SSLD"), s_Row("SDPO"),
    s_Row("SSUD"), s_Row("SSBR"),
}};

// The menu items of the sonar and navigation menus whose setting is a
// profile row. Items that share a priority map to the first row's setting.
constexpr FCID_MENU_PRIORITY_PAIR s_SonarMappingTable[] = {
    {H_DBIDS_Id("STVG"), MENU_SONAR_TVG_SELECT},    {H_DBIDS_Id("SSBL"), MENU_SONAR_BOTTOM_LOCK_ZOOM},
    {H_DBIDS_Id("SSNF"), MENU_NOISE_FILTER},        {H_DBIDS_Id("SSMD"), MENU_MAX_DEPTH_TO_PING},
    {H_DBIDS_Id("SSWA"), MENU_WATER_TYPE},          {H_DBIDS_Id("SSFI"), MENU_FISH_ID},
    {H_DBIDS_Id("SSFS"), MENU_FISH_ID_SENSITIVITY}, {H_DBIDS_Id("SSSP"), MENU_SONAR_SPEED},
    {H_DBIDS_Id("SSS2"), MENU_SENSITIVITY},         {H_DBIDS_Id("SSBV"), MENU_BOTTOM_VIEW},
    {H_DBIDS_Id("SSZW"), MENU_ZOOM_WIDTH_WINDOW},   {H_DBIDS_Id("SSDL"), MENU_DEPTH_LINES},
    {H_DBIDS_Id("SSCL"), MENU_SURFACE_CLUTTER},     {H_DBIDS_Id("SSCL"), MENU_SURFACE_CLUTTER_EXPRESS},
    {H_DBIDS_Id("SSPL"), MENU_SONAR_COLORS},        {H_DBIDS_Id("SSS8"), MENU_83KHZ_SENSITIVITY},
    {H_DBIDS_Id("SSRW"), MENU_RTS_WINDOW},          {H_DBIDS_Id("SSRW"), MENU_RTS_WINDOW_EXPRESS},
    {H_DBIDS_Id("SSLD"), MENU_LOWER_DEPTH},         {H_DBIDS_Id("SDPO"), MENU_DEPTH_OFFSET},
    {H_DBIDS_Id("SSUD"), MENU_UPPER_DEPTH},
};
// Each chart menu item here maps to its own setting. None of its settings is listed twice, unlike
// the sonar table above.
constexpr FCID_MENU_PRIORITY_PAIR s_ChartMappingTable[] = {
    {H_DBIDS_Id("SNWD"), MENU_WAYPOINT_DECLUTTERING},
    {H_DBIDS_Id("SNCM"), MENU_CONT_NAV_MODE},
    {H_DBIDS_Id("SNUP"), MENU_NORTH_UP_INDICATOR},
    {H_DBIDS_Id("SAZM"), MENU_AUTO_ZOOM},
    {H_DBIDS_Id("SARS"), MENU_AUTO_RANGE},
    {H_DBIDS_Id("SUHD"), MENU_NORTH_REFERENCE},
    {H_DBIDS_Id("SCCP"), MENU_COURSE_PROJECTION_LINE},
    {H_DBIDS_Id("SVOS"), MENU_VESSEL_OFFSET},
    {H_DBIDS_Id("SNGA"), MENU_GRID_ROTATION},
    {H_DBIDS_Id("SNOS"), MENU_OFFSET_SPEED},
};

// Groups of chart rows whose defaults are taken from the database together.
constexpr FOURCHARID s_aNavRows[] = {H_DBIDS_Id("SNWD"), H_DBIDS_Id("SNCM"), H_DBIDS_Id("SCCP"),
                                     H_DBIDS_Id("SVOS"), H_DBIDS_Id("SNGA"), H_DBIDS_Id("SNOS")};
// The chart layer row. It is the one chart setting recorded outside the menus, and
// H_PROFILE_vSetChartLayerDefaultValue alone takes its default from the database.
constexpr FOURCHARID ID_SLAY = H_DBIDS_Id("SLAY");

// Sonar settings recorded by H_PROFILE_bSaveSonarNonMenuSetting. "SDSC" is listed once here, but
// bStore still writes both of its profile rows.
constexpr FOURCHARID s_aSonarNonMenu[] = {
    H_DBIDS_Id("SSWA"), H_DBIDS_Id("SDSC"), H_DBIDS_Id("SSMD"), H_DBIDS_Id("SDSL"), H_DBIDS_Id("SSSL"),
    H_DBIDS_Id("SITM"), H_DBIDS_Id("SDSN"), H_DBIDS_Id("SSSN"), H_DBIDS_Id("SDSS"), H_DBIDS_Id("SSSS"),
};

// Database entry read by the chart kind's bLoad to choose its current profile.
constexpr FOURCHARID ID_SUPC = H_DBIDS_Id("SUPC");
// Database entry read by the sonar kind's bLoad to choose its current profile.
constexpr FOURCHARID ID_SUPS = H_DBIDS_Id("SUPS");

// The sonar rows' two-digit numbers after the profile's digit.
constexpr std::array<U32, H_PROFILE_SONAR_ROWS> s_aSonarNumber = {
    21, 22, 23, 24, 58, 59, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 44, 45, 47, 49, 50, 51, 52, 53, 54, 55, 56, 57,
};

// Formats 'S' plus three decimal digits and packs the four characters, the first one into the low
// byte. For example, 101 gives "S101". Taking the number mod 1000 keeps it to three digits, so the
// text plus its NUL fits the five-byte buffer.
FOURCHARID s_EntryOf(U32 u32Number) {
  char az[5];
  std::snprintf(az, sizeof az, "S%03u", static_cast<unsigned>(u32Number % 1000));
  return static_cast<FOURCHARID>(static_cast<U8>(az[0])) |
         static_cast<FOURCHARID>(static_cast<U8>(az[1])) << 8 |
         static_cast<FOURCHARID>(static_cast<U8>(az[2])) << 16 |
         static_cast<FOURCHARID>(static_cast<U8>(az[3])) << 24;
}

// Values count as equal when their raw words match, whatever their type.
bool s_bSame(DB_DATA_TYPE a, DB_DATA_TYPE b) { return a.RawData == b.RawData; }

// One kind of profile: its defaults, its three profiles and the one in use.
template <U32 ROWS>
struct KIND {
  // vReset copies these whole pairs, ids included, into every profile. So row r of each profile
  // holds the same setting as defaults[r].
  std::array<FCID_DB_PAIR, ROWS> defaults;  // the defaults, changed by the "set default" calls
  // Indexed by profile number, then by row in the factory table's order. The rows are all zero
  // until the first load or reset copies the defaults in.
  std::array<std::array<FCID_DB_PAIR, ROWS>, H_PROFILE_COUNT> profiles;
  // Only bLoad makes this non-negative. Every call that reads or writes the current profile
  // refuses while it is -1.
  S32 s32Current = -1;                               // the profile in use, -1 before a load
  S32 s32Next = -1;                                  // the profile being switched to
  // Called with (profile, row). It returns the persistent entry for that slot, or 0 when either
  // index is out of range.
  FOURCHARID (*pfnEntry)(U32, U32);                  // persistent entry of a row
  FOURCHARID idCurrent;                              // "SUPC" / "SUPS"
  // bSaveMenu scans this in order and stops at the first item that matches.
  std::span<const FCID_MENU_PRIORITY_PAIR> mapping;  // menu items and their settings

  // Only the in-memory profiles change. The current profile number and the database are left
  // alone.
  void vReset() {
    for (auto& profile : profiles) profile = defaults;
  }

  // Starts from the defaults so that any entry missing from the database keeps its default. Each
  // profile row is then overwritten only by a fetch that succeeds.
  BOOLEAN bLoad() {
    vReset();
    for (U32 p = 0; p < H_PROFILE_COUNT; ++p) {
      for (U32 r = 0; r < ROWS; ++r) {
        DB_DATA_TYPE v = profiles[p][r].value;
        // v starts as the default, so a failed fetch leaves the row as it was.
        if (H_DATABASE_bFetch(pfnEntry(p, r), &v, nullptr, nullptr)) profiles[p][r].value = v;
      }
    }
    // A stored number outside the three profiles must not index past them.
    U32 u32Current = 0;
    // The result is ignored. If the entry is missing, u32Current stays 0 and profile 0 becomes
    // current.
    H_DATABASE_bFetchU32(idCurrent, &u32Current, nullptr, nullptr);
    // For example, a stored 5 is not below 3, so profile 0 is used instead of indexing past the
    // array.
    s32Current = u32Current < H_PROFILE_COUNT ? static_cast<S32>(u32Current) : 0;
    return TRUE;
  }

  // Writes every row of every profile to its own persistent entry, changed or not. Only the
  // profile rows are written here.
  BOOLEAN bSave() const {
    for (U32 p = 0; p < H_PROFILE_COUNT; ++p) {
      for (U32 r = 0; r < ROWS; ++r) H_DATABASE_bUpdateValue(pfnEntry(p, r), profiles[p][r].value, P_NORMAL);
    }
    return TRUE;
  }

  // Compares the stored copies of the two profiles, not the live database. A setting whose values
  // agree in both profiles is not written, even if its live value has drifted.
  BOOLEAN bSwitch(U32 u32Profile) {
    // A kind that was never loaded, or a profile number of 3 or more, writes nothing and keeps the
    // current profile.
    if (s32Current < 0 || u32Profile >= H_PROFILE_COUNT) return FALSE;
    s32Next = static_cast<S32>(u32Profile);
    // Taken before s32Current changes, so the comparison is against the profile being left.
    const auto& now = profiles[static_cast<U32>(s32Current)];
    const auto& next = profiles[u32Profile];
    for (U32 r = 0; r < ROWS; ++r) {
      if (!s_bSame(now[r].value, next[r].value))
        H_DATABASE_bUpdateValue(next[r].fcid, next[r].value, P_NORMAL);
    }
    // Switching to the profile already in use finds no differences, so nothing is written.
    s32Current = s32Next;
    return TRUE;
  }

  // Stores the value in every row of the setting in the current profile.
  BOOLEAN bStore(FOURCHARID Id, DB_DATA_TYPE Value) {
    // Before a load there is no current profile to record into.
    if (s32Current < 0) return FALSE;
    BOOLEAN bFound = FALSE;
    // Does not stop at the first match. The sonar "SDSC" occupies rows 27 and 28, and both must
    // receive the value.
    for (FCID_DB_PAIR& row : profiles[static_cast<U32>(s32Current)]) {
      if (row.fcid != Id) continue;
      row.value = Value;
      bFound = TRUE;
    }
    return bFound;
  }

  // Several menu items can share one setting, as "SSCL" and "SSRW" do in the sonar table.
  // Whichever item matches first, the same rows are updated.
  BOOLEAN bSaveMenu(MENU_PRIORITY ePriority, DB_DATA_TYPE Value) {
    if (s32Current < 0) return FALSE;
    for (const FCID_MENU_PRIORITY_PAIR& pair : mapping) {
      if (pair.priority == ePriority) return bStore(pair.fcid, Value);
    }
    return FALSE;
  }

  // Writes the live setting only where the current profile differs from its default. A row equal
  // to its default is assumed to be live already and is skipped.
  BOOLEAN bRestore() const {
    if (s32Current < 0) return FALSE;
    const auto& now = profiles[static_cast<U32>(s32Current)];
    for (U32 r = 0; r < ROWS; ++r) {
      if (!s_bSame(now[r].value, defaults[r].value))
        H_DATABASE_bUpdateValue(now[r].fcid, now[r].value, P_NORMAL);
    }
    return TRUE;
  }

  // Takes the database's values of the rows that pass the filter as defaults.
  template <typename FILTER>
  void vTakeDefaults(FILTER bTake) {
    // Only defaults change. The profiles see the new values at the next vReset, which bLoad also
    // calls.
    for (FCID_DB_PAIR& row : defaults) {
      if (!bTake(row.fcid)) continue;
      DB_DATA_TYPE v = row.value;
      // v starts as the old default, so a setting the database lacks keeps it.
      if (H_DATABASE_bFetch(row.fcid, &v, nullptr, nullptr)) row.value = v;
    }
  }
};

// One lock serves both kinds, so a chart call and a sonar call never run at the same time.
std::mutex s_mutex;

// Starts from the factory chart table, with no profile current (-1) and every profile row zeroed.
KIND<H_PROFILE_CHART_ROWS> s_chart = [] {
  KIND<H_PROFILE_CHART_ROWS> k{};
  std::copy(std::begin(s_ChartProfileFactory.Settings), std::end(s_ChartProfileFactory.Settings),
            k.defaults.begin());
  k.pfnEntry = H_PROFILE_ChartEntry;
  k.idCurrent = ID_SUPC;
  k.mapping = s_ChartMappingTable;
  return k;
}();

// Same as the chart kind, but uses the sonar table, the sonar entry numbering, "SUPS" and the
// sonar menu map.
KIND<H_PROFILE_SONAR_ROWS> s_sonar = [] {
  KIND<H_PROFILE_SONAR_ROWS> k{};
  std::copy(std::begin(s_SonarProfileFactory.Settings), std::end(s_SonarProfileFactory.Settings),
            k.defaults.begin());
  k.pfnEntry = H_PROFILE_SonarEntry;
  k.idCurrent = ID_SUPS;
  k.mapping = s_SonarMappingTable;
  return k;
}();

// A linear scan of the six navigation ids.
bool s_bIsNavRow(FOURCHARID Id) {
  for (FOURCHARID nav : s_aNavRows) {
    if (nav == Id) return true;
  }
  return false;
}

}  // namespace

// Chart rows use numbers 1 to 20 after the profile's digit. For example, profile 1 row 19 gives
// 200 + 20 = 220, which is "S220".
FOURCHARID H_PROFILE_ChartEntry(U32 u32Profile, U32 u32Row) {
  if (u32Profile >= H_PROFILE_COUNT || u32Row >= H_PROFILE_CHART_ROWS) return 0;
  return s_EntryOf(100 * (u32Profile + 1) + u32Row + 1);
}

// Sonar rows use the numbers in s_aSonarNumber, from 21 to 59. So for the same profile they never
// collide with the chart's 1 to 20. For example, profile 1 row 27 gives 200 + 47, which is "S247".
FOURCHARID H_PROFILE_SonarEntry(U32 u32Profile, U32 u32Row) {
  if (u32Profile >= H_PROFILE_COUNT || u32Row >= H_PROFILE_SONAR_ROWS) return 0;
  return s_EntryOf(100 * (u32Profile + 1) + s_aSonarNumber[u32Row]);
}

// Each public call below takes the module lock and forwards to the matching kind.
BOOLEAN H_PROFILE_bLoadChartProfile(const void* /*pUnused*/) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.bLoad();
}
BOOLEAN H_PROFILE_bLoadSonarProfile(const void* /*pUnused*/) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.bLoad();
}
BOOLEAN H_PROFILE_bSaveChartProfile(const void* /*pUnused*/) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.bSave();
}
BOOLEAN H_PROFILE_bSaveSonarProfile(const void* /*pUnused*/) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.bSave();
}
BOOLEAN H_PROFILE_bUpdateChartMenuSetting(U32 u32Profile) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.bSwitch(u32Profile);
}
BOOLEAN H_PROFILE_bUpdateSonarMenuSetting(U32 u32Profile) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.bSwitch(u32Profile);
}
BOOLEAN H_PROFILE_bSaveChartMenuSetting(MENU_PRIORITY ePriority, DB_DATA_TYPE Value) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.bSaveMenu(ePriority, Value);
}
BOOLEAN H_PROFILE_bSaveSonarMenuSetting(MENU_PRIORITY ePriority, DB_DATA_TYPE Value) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.bSaveMenu(ePriority, Value);
}
// Only "SLAY" is stored. Any other id is accepted and ignored, and TRUE is returned either way
// once a profile is current.
BOOLEAN H_PROFILE_bSaveChartNonMenuSetting(FOURCHARID Id, DB_DATA_TYPE Value) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_chart.s32Current < 0) return FALSE;
  if (Id == ID_SLAY) s_chart.bStore(Id, Value);
  return TRUE;
}
BOOLEAN H_PROFILE_bSaveSonarNonMenuSetting(FOURCHARID Id, DB_DATA_TYPE Value) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_sonar.s32Current < 0) return FALSE;
  // An id not in the list falls through and the call still returns TRUE.
  for (FOURCHARID recorded : s_aSonarNonMenu) {
    if (recorded == Id) s_sonar.bStore(Id, Value);
  }
  return TRUE;
}
BOOLEAN H_PROFILE_bRestoreChartMenuSetting(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.bRestore();
}
BOOLEAN H_PROFILE_bRestoreSonarMenuSetting(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.bRestore();
}
// Discards every profile's recorded values but keeps the current profile number. The database is
// not written.
BOOLEAN H_PROFILE_bResetChartMenuSetting(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_chart.vReset();
  return TRUE;
}
BOOLEAN H_PROFILE_bResetSonarMenuSetting(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_sonar.vReset();
  return TRUE;
}
// Takes every chart row except the navigation group and "SLAY". Together with the next two calls,
// each of the 20 chart rows falls in exactly one group.
void H_PROFILE_vSetChartDefaultValue(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_chart.vTakeDefaults([](FOURCHARID Id) { return Id != ID_SLAY && !s_bIsNavRow(Id); });
}
void H_PROFILE_vSetNavDefaultValue(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  // The plain function works as the filter because it takes one id and returns bool.
  s_chart.vTakeDefaults(s_bIsNavRow);
}
void H_PROFILE_vSetChartLayerDefaultValue(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_chart.vTakeDefaults([](FOURCHARID Id) { return Id == ID_SLAY; });
}
// Every sonar row passes, so both "SDSC" rows get the same fetched value.
void H_PROFILE_vSetSonarDefaultValue(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_sonar.vTakeDefaults([](FOURCHARID) { return true; });
}

// These return constant tables that never change, so no lock is taken.
const CHART_PROFILE_TYPE& H_PROFILE_ChartDefault(void) { return s_ChartProfileFactory; }
const SONAR_PROFILE_TYPE& H_PROFILE_SonarDefault(void) { return s_SonarProfileFactory; }
// Writes the table's row count through pu32Rows, which must not be null, and returns the table
// itself.
const FCID_MENU_PRIORITY_PAIR* H_PROFILE_pChartMapping(U32* pu32Rows) {
  *pu32Rows = static_cast<U32>(std::size(s_ChartMappingTable));
  return s_ChartMappingTable;
}
// Same as the chart variant. Two rows each name "SSCL" and "SSRW".
const FCID_MENU_PRIORITY_PAIR* H_PROFILE_pSonarMapping(U32* pu32Rows) {
  *pu32Rows = static_cast<U32>(std::size(s_SonarMappingTable));
  return s_SonarMappingTable;
}
// Returns a copy under the lock. A profile number of 3 or more gives an all-zero result instead of
// failing.
CHART_PROFILE_TYPE H_PROFILE_ChartProfile(U32 u32Profile) {
  std::lock_guard<std::mutex> lock(s_mutex);
  CHART_PROFILE_TYPE out{};
  if (u32Profile < H_PROFILE_COUNT)
    std::copy(s_chart.profiles[u32Profile].begin(), s_chart.profiles[u32Profile].end(), out.Settings);
  return out;
}
SONAR_PROFILE_TYPE H_PROFILE_SonarProfile(U32 u32Profile) {
  std::lock_guard<std::mutex> lock(s_mutex);
  SONAR_PROFILE_TYPE out{};
  if (u32Profile < H_PROFILE_COUNT)
    std::copy(s_sonar.profiles[u32Profile].begin(), s_sonar.profiles[u32Profile].end(), out.Settings);
  return out;
}
// Stays -1 until H_PROFILE_bLoadChartProfile has run.
S32 H_PROFILE_s32CurrentChart(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_chart.s32Current;
}
S32 H_PROFILE_s32CurrentSonar(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_sonar.s32Current;
}
