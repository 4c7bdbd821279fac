// Setting profiles: three named sets of chart settings and three of sonar
// settings, so that the user can switch the live settings between them.
// The profiles are kept in persistent 'S' entries of their own; changes made
// through the menus are recorded into the profile in use.
//
// Every call may come from any thread (a module lock guards the profiles);
// the database calls are made under it.
#pragma once

#include "core/h_database.h"
#include "kernel/l_types.h"
#include "ui/u_menu.h"

// One setting of a profile and its value.
typedef struct {
  FOURCHARID fcid;     // the setting
  DB_DATA_TYPE value;  // its value in this profile
} FCID_DB_PAIR;

constexpr U32 H_PROFILE_COUNT = 3;        // profiles of each kind
constexpr U32 H_PROFILE_CHART_ROWS = 20;  // settings of a chart profile
constexpr U32 H_PROFILE_SONAR_ROWS = 37;  // settings of a sonar profile

typedef struct {
  FCID_DB_PAIR Settings[H_PROFILE_CHART_ROWS];
} CHART_PROFILE_TYPE;
typedef struct {
  FCID_DB_PAIR Settings[H_PROFILE_SONAR_ROWS];
} SONAR_PROFILE_TYPE;

// A menu item and the setting it edits.
typedef struct {
  FOURCHARID fcid;         // the setting
  MENU_PRIORITY priority;  // the menu item
} FCID_MENU_PRIORITY_PAIR;

// Copy the defaults into all three profiles, overlay each with its
// persistent entries that exist, and make the profile "SUPC" / "SUPS" names
// current (0 when missing or not 0 .. 2). TRUE. The argument is not read.
BOOLEAN H_PROFILE_bLoadChartProfile(const void* pUnused);
BOOLEAN H_PROFILE_bLoadSonarProfile(const void* pUnused);
// Write every row of the three profiles to its persistent entry at
// P_NORMAL. TRUE. The argument is not read.
BOOLEAN H_PROFILE_bSaveChartProfile(const void* pUnused);
BOOLEAN H_PROFILE_bSaveSonarProfile(const void* pUnused);
// Switch to profile u32Profile (0 .. 2): write each of its values that
// differs from the current profile's at P_NORMAL, then make it current.
// FALSE, and nothing written, before a load or for another number.
BOOLEAN H_PROFILE_bUpdateChartMenuSetting(U32 u32Profile);
BOOLEAN H_PROFILE_bUpdateSonarMenuSetting(U32 u32Profile);
// Record a value edited by the menu item into the current profile's row of
// the item's setting. FALSE before a load, or when the item or its setting
// is not a profile row.
BOOLEAN H_PROFILE_bSaveChartMenuSetting(MENU_PRIORITY ePriority, DB_DATA_TYPE Value);
BOOLEAN H_PROFILE_bSaveSonarMenuSetting(MENU_PRIORITY ePriority, DB_DATA_TYPE Value);
// Record a value set outside the menus: the chart layer "SLAY"; for the
// sonar "SSWA", "SDSC", "SSMD", "SDSL", "SSSL", "SITM", "SDSN", "SSSN",
// "SDSS" and "SSSS". Other settings are not recorded. FALSE before a load,
// else TRUE.
BOOLEAN H_PROFILE_bSaveChartNonMenuSetting(FOURCHARID Id, DB_DATA_TYPE Value);
BOOLEAN H_PROFILE_bSaveSonarNonMenuSetting(FOURCHARID Id, DB_DATA_TYPE Value);
// Write every value of the current profile that differs from its default
// at P_NORMAL. FALSE before a load, else TRUE.
BOOLEAN H_PROFILE_bRestoreChartMenuSetting(void);
BOOLEAN H_PROFILE_bRestoreSonarMenuSetting(void);
// Copy the defaults into all three profiles. TRUE.
BOOLEAN H_PROFILE_bResetChartMenuSetting(void);
BOOLEAN H_PROFILE_bResetSonarMenuSetting(void);
// Take the database's current values of a group of rows as their new
// defaults: the chart view's settings, the navigation settings, the chart
// layer, the sonar settings. A setting the database does not hold keeps its
// default.
void H_PROFILE_vSetChartDefaultValue(void);
void H_PROFILE_vSetNavDefaultValue(void);
void H_PROFILE_vSetChartLayerDefaultValue(void);
void H_PROFILE_vSetSonarDefaultValue(void);

// The persistent entry of a row of profile u32Profile (0 .. 2): chart rows
// are "S101" .. "S120" for the first profile; sonar rows are 'S', the
// profile's digit and two digits by the row's band. 0 outside the ranges.
FOURCHARID H_PROFILE_ChartEntry(U32 u32Profile, U32 u32Row);
FOURCHARID H_PROFILE_SonarEntry(U32 u32Profile, U32 u32Row);

// Read-only views, for tests and diagnostics: the default tables, the menu
// mapping tables, a profile, and the current profile (-1 before a load).
const CHART_PROFILE_TYPE& H_PROFILE_ChartDefault(void);
const SONAR_PROFILE_TYPE& H_PROFILE_SonarDefault(void);
const FCID_MENU_PRIORITY_PAIR* H_PROFILE_pChartMapping(U32* pu32Rows);
const FCID_MENU_PRIORITY_PAIR* H_PROFILE_pSonarMapping(U32* pu32Rows);
CHART_PROFILE_TYPE H_PROFILE_ChartProfile(U32 u32Profile);
SONAR_PROFILE_TYPE H_PROFILE_SonarProfile(U32 u32Profile);
S32 H_PROFILE_s32CurrentChart(void);
S32 H_PROFILE_s32CurrentSonar(void);
