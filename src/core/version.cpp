// The version record and the detection of a firmware change.

#include "core/version.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "core/h_database.h"
#include "graphics/u_wstring.h"

namespace {

constexpr int PROCESSOR_MHZ = 800;
constexpr int VERSION_MAJOR = 2;
constexpr int VERSION_MINOR = 0;
constexpr char BUILD_DATE[] = "Mar 13 2019";

thread_local VERSION_INFO s_VersionInfo;

std::atomic<BOOLEAN> s_bVersionChanged{FALSE};
std::atomic<BOOLEAN> s_bUpgradingToGroupedWaypoints{FALSE};

// Converts zText into the field through U_WSTRING_vAscii2Unicode, passing the field's full size N
// as the limit.
template <std::size_t N>
void s_vFill(char (&aField)[N], const char* zText) {
  U_WSTRING_vAscii2Unicode(aField, zText, N, FALSE);
}

// The entry's value when it exists and is fresh.
BOOLEAN s_bFetchValid(FOURCHARID Id, U32* pu32Value) {
  // A fetch that succeeds on an entry not flagged valid still gives FALSE, so callers treat it as
  // missing.
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(Id, pu32Value, &bValid, nullptr) && bValid ? TRUE : FALSE;
}

}  // namespace

const char* VERSION_pcVersionText() {
  // Built once, on the first call, by static initialisation; major 2 and minor 0 print as "2.000".
  static const std::array<char, 16> s_acText = [] {
    std::array<char, 16> a{};
    std::snprintf(a.data(), a.size(), "%1d.%03d", VERSION_MAJOR, VERSION_MINOR);
    return a;
  }();
  return s_acText.data();
}

const VERSION_INFO* VERSION_pversion_infoGetCurrentVersion() {
  char zText[32];
  std::snprintf(zText, sizeof zText, "%dMhz", PROCESSOR_MHZ);
  s_vFill(s_VersionInfo.speed, zText);

  U32 u32Revision = 0;
  // Unlike s_bFetchValid, no validity flag is asked for here, so only a failed fetch shows "---".
  if (H_DATABASE_bFetchU32(DBID_CREV, &u32Revision, nullptr, nullptr)) {
    std::snprintf(zText, sizeof zText, "%d", static_cast<int>(u32Revision));
  } else {
    std::snprintf(zText, sizeof zText, "---");
  }
  s_vFill(s_VersionInfo.rev, zText);

  s_vFill(s_VersionInfo.version, VERSION_pcVersionText());
  s_vFill(s_VersionInfo.date, BUILD_DATE);
  return &s_VersionInfo;
}

BOOLEAN VERSION_bDetectVersionChange() {
  U32 u32Version = 0;
  // Changed unless a valid "SFVR" already holds 2000; a stored 1005, an invalid entry or no entry
  // all count as a change.
  const BOOLEAN bChanged =
      s_bFetchValid(DBID_SFVR, &u32Version) && u32Version == VERSION_FIRMWARE ? FALSE : TRUE;

  // Only firmware with grouped waypoint management keeps "SAGS" equal to
  // the operating time "SAGE".
  U32 u32Saved = 0;
  U32 u32Age = 0;
  // This runs before "SFVR" is updated below, so it needs the entry the previous run left; any of
  // the three missing or invalid means not grouped.
  const BOOLEAN bGrouped = s_bFetchValid(DBID_SFVR, &u32Version) && s_bFetchValid(DBID_SAGS, &u32Saved) &&
                                   s_bFetchValid(DBID_SAGE, &u32Age) && u32Age == u32Saved
                               ? TRUE
                               : FALSE;

  // Only a change writes "SFVR", so a start on the same firmware leaves the entry as it was.
  if (bChanged) H_DATABASE_bUpdateValueU32(DBID_SFVR, VERSION_FIRMWARE, P_NORMAL);
  s_bVersionChanged.store(bChanged);
  // Stored inverted: an upgrade is reported whenever the grouped check failed, for example when
  // SAGS holds 40 and SAGE holds 41.
  s_bUpgradingToGroupedWaypoints.store(bGrouped ? FALSE : TRUE);
  return bChanged;
}

BOOLEAN VERSION_bIsVersionChanged() { return s_bVersionChanged.load(); }

BOOLEAN VERSION_bIsUpgradingToGroupedWaypointManagement() { return s_bUpgradingToGroupedWaypoints.load(); }
