// The manager's dialogs that the rest of the unit opens without the
// manager's screen: the icon pickers of a new mark, the waypoint settings
// dialog, and the edit windows of one waypoint or one route (the chart's
// "Edit"), with two small queries on the manager's state.
//
// Each dialog keeps its own window, rows and values between openings; an
// opening rewrites what it shows. The form machine (t_nav_group_edit.cpp)
// runs them once open, and their update and save functions are the
// manager's own (t_nav_group_save.cpp, t_nav_group_ops.cpp).
//
// The entry points run in the caller's thread (menu task, navigation task)
// and read the store and the travelled route holding RES_NAV_DATA.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"

namespace nav_group {

// The icon the mark pickers start on (the default icon as they opened).
U8 s_u8WaypointIconUsed = 0;

namespace {

// --- constants ------------------------------------------------------------------------------

constexpr U32 kDefaultIcons = std::size(ICONCATEGORY_DEFAULT_ARRAY);
constexpr U8 kMobStatus = T_NAV_SLOT_MOB;
constexpr U16 kRouteItem = 0x8800;  // a route's item id is its index with these bits
constexpr U16 kRouteIndexBits = 0x37FF;
constexpr U16 kRouteRefused = 0x4000;
constexpr U16 kWaypointIdBits = 0xC000;
constexpr unsigned kKorean = 23, kChineseTraditional = 25;

constexpr S32 kPickerWidth = 410, kPickerHeight = 202;
constexpr S32 kWaypointWidth = 410, kWaypointHeight = 457;
constexpr S32 kRouteWidth = 420, kRouteHeight = 241;
constexpr S16 kPickerLeftPart = 60;
constexpr S16 kRouteLeftPart = 21;

bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }
// The wide languages whose waypoint names lead with a waypoint-type code.
bool bTypedLanguage() {
  const unsigned n = nCurrentLanguage();
  return n >= kKorean && n <= kChineseTraditional;
}

// The first place of the icon number among all icons, 0 when it is none.
U8 u8PlaceInAll(U8 u8Icon) {
  const U16* pEnd = ICONCATEGORY_DEFAULT_ARRAY + kDefaultIcons;
  const U16* pAt = std::find(ICONCATEGORY_DEFAULT_ARRAY, pEnd, u8Icon);
  return pAt == pEnd ? 0 : static_cast<U8>(pAt - ICONCATEGORY_DEFAULT_ARRAY);
}

const char* const* const s_aVisibilityChoices[2] = {Hidden, Visible};
char strCreateTime[64];

// --- the icon pickers ---------------------------------------------------------------------------

// One picker: the mark at the cursor (or the boat) and the mark at the boat
// each have their own.
struct ICON_PICKER {
  POPUP_EDIT_WINDOW EditWinWaypointIcon;
  char s_u8GroupIconCategory[2];
  char u8Icon[2];
  WAYPOINT_ICON waypointIcon;
  EDIT_FIELD s_EditFiledsNewWaypoint[4];
};

ICON_PICKER s_MarkPicker{};
ICON_PICKER s_VesselMarkPicker{};

// The rows are tied to their own picker's values once, at start.
bool bTieRows(ICON_PICKER& p) {
  const EDIT_FIELD aRows[4] = {
      {Icon_Category, 0, EDIT_TYPE_STRING_LIST, 1, p.s_u8GroupIconCategory, "L", kPickerLeftPart, FALSE,
       T_NAV_GROUP_vEditIconCategoryChange, s_StringListIconCategory, ICONCATEGORY_COUNT, FALSE},
      {Icon, -1, EDIT_TYPE_ICON_ARRAY, 1, p.u8Icon, "A", kPickerLeftPart, FALSE, nullptr,
       ICONCATEGORY_DEFAULT_ARRAY, kDefaultIcons, FALSE},
      {Save, -1, EDIT_TYPE_SAVE, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
      {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
  };
  std::copy(std::begin(aRows), std::end(aRows), p.s_EditFiledsNewWaypoint);
  return true;
}
const bool s_bPickerRowsTied = bTieRows(s_MarkPicker) && bTieRows(s_VesselMarkPicker);

void vSelectIconForMark(ICON_PICKER& p, BOOLEAN bVessel, const char* zFunction) {
  log_me("[%d]%s: in here\n", __LINE__, zFunction);
  {
    Hold hold;
    posSavedBeforeMark = POINT{0, 0};
  }
  // The position query shows its own error and takes the store's lock by
  // itself: it runs before the hold.
  POINT ptMark{0, 0};
  if (!T_NAV_vGetPosBeforeMark(&ptMark, bVessel)) {
    vBadClick();
    return;
  }
  Hold hold;
  posSavedBeforeMark = ptMark;
  vOpenDialog();
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, &bValid, nullptr) && bValid) {
    s_u8DefaultWaypointIcon = static_cast<U8>(u32Icon);
  } else {
    s_u8DefaultWaypointIcon = 0;
    H_DATABASE_bUpdateValueU32(DBID_SWDI, 0, P_NORMAL);
  }
  s_u8WaypointIconUsed = s_u8DefaultWaypointIcon;
  p.u8Icon[0] = static_cast<char>(u8PlaceInAll(s_u8DefaultWaypointIcon));
  p.s_u8GroupIconCategory[0] = ICONCATEGORY_ALL;
  EDIT_FIELD* pRows = p.s_EditFiledsNewWaypoint;
  pRows[0].left_part_percent = kPickerLeftPart;
  pRows[1].left_part_percent = kPickerLeftPart;
  pRows[1].pDisplayList = ICONCATEGORY_DEFAULT_ARRAY;
  pRows[1].nDisplayList = kDefaultIcons;
  p.waypointIcon.u8WaypointIconUsed = s_u8WaypointIconUsed;
  vOpenEditWindow(&p.EditWinWaypointIcon, New_Waypoint_Icon, kPickerWidth, kPickerHeight, pRows, nullptr,
                  T_NAV_GROUP_vUpdateEditWaypointIcon, T_NAV_GROUP_vSaveWaypointIcon, &p.waypointIcon, kNone);
  p.EditWinWaypointIcon.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  p.EditWinWaypointIcon.bOutside = TRUE;
  s_bMarkFlag = TRUE;
  vNoteMarkIcon(bVessel != FALSE, ptMark);
}

// --- Edit Waypoint ------------------------------------------------------------------------------

POPUP_EDIT_WINDOW EditWinNewWaypoint{};
WAYPOINT waypoint{};
char strWaypointName[12];
char u8GroupIconCategory[2];
char u8WaypointIcon[2];
char u8WaypointVisible[2];
char strWaypointLatitude[32];
char strWaypointLongitude[32];
char nstrWaypointLatitude[32];
char nstrWaypointLongitude[32];
char* pStrFooter[2] = {nullptr, nullptr};

enum : U32 { ROW_NAME, ROW_CATEGORY, ROW_ICON, ROW_VISIBILITY, ROW_LATITUDE, ROW_LONGITUDE, ROW_SAVE };
// The position masks start as those of "SIPF" 6 and keep the last format
// among 5-7 that an opening met.
EDIT_FIELD s_EditFiledsNewWaypoint[8] = {
    {Name, 0, EDIT_TYPE_CHAR, 11, strWaypointName, "CCCCCCCCCCC", 0, FALSE, nullptr, nullptr, 0, FALSE},
    {Icon_Category, -1, EDIT_TYPE_STRING_LIST, 1, u8GroupIconCategory, "L", 0, FALSE,
     T_NAV_GROUP_vEditIconCategoryChange, s_StringListIconCategory, ICONCATEGORY_COUNT, FALSE},
    {Icon, -1, EDIT_TYPE_ICON_ARRAY, 1, u8WaypointIcon, "A", 0, FALSE, nullptr, ICONCATEGORY_DEFAULT_ARRAY,
     kDefaultIcons, FALSE},
    {Visibility, -1, EDIT_TYPE_STRING_LIST, 1, u8WaypointVisible, "L", 0, FALSE, nullptr,
     s_aVisibilityChoices, 2, FALSE},
    {Latitude, -1, EDIT_TYPE_CHAR, 0, nstrWaypointLatitude, "S 79 59 999 ", 0, FALSE, nullptr, nullptr, 0,
     FALSE},
    {Longitude, -1, EDIT_TYPE_CHAR, 0, nstrWaypointLongitude, "W 199 59 999 ", 0, FALSE, nullptr, nullptr, 0,
     FALSE},
    {Save, -1, EDIT_TYPE_SAVE, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
    {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
};

// The masks of the position rows for the format; other formats keep the
// masks the rows have.
void vPositionMasks(U32 u32Format) {
  struct MASKS {
    U32 u32Format;
    const char* zLatitude;
    const char* zLongitude;
  };
  static constexpr MASKS kMasks[] = {
      {F_DD_DDDDD, "S 79 99999 ", "W 199 99999 "},
      {F_DD_MM_MMM, "S 79 59 999 ", "W 199 59 999 "},
      {F_DD_MM_SS, "S 79 59 99 ", "W 199 59 99 "},
  };
  for (const MASKS& m : kMasks) {
    if (m.u32Format != u32Format) continue;
    s_EditFiledsNewWaypoint[ROW_LATITUDE].candidate_mask = m.zLatitude;
    s_EditFiledsNewWaypoint[ROW_LONGITUDE].candidate_mask = m.zLongitude;
  }
}

// One position row from its formatted text: the copy in the text width is
// the row's value and the text as opened.
void vPositionRow(EDIT_FIELD& f, const char* pFormatted, char* pValue, char* pOrigin) {
  std::memset(pValue, 0, 32);
  if (bWide()) {
    U_WSTRING_vw_strncpy(pValue, pFormatted, 30, TRUE);
    f.type = EDIT_TYPE_CHAR_U;
    f.string_len = static_cast<U16>(U_WSTRING_u32w_strlen(pValue, TRUE) / 2);
  } else {
    U_WSTRING_vUnicode2Ascii(pValue, pFormatted, 31, FALSE);
    f.type = EDIT_TYPE_CHAR;
    f.string_len = static_cast<U16>(strnlen(pValue, 31));
  }
  f.value_string = pValue;
  std::memcpy(pOrigin, pValue, 32);
}

// The window filled from the stored waypoint (under the hold).
void vFillWaypoint(const WAYPOINT& stored, U32 u32Format) {
  waypoint.u8Status = stored.u8Status & 0x3F;
  waypoint.pt = stored.pt;
  // The record takes the stored share bit: the save would otherwise take a
  // bit left from an earlier opening for a change of partition and store a
  // twin linked into no group.
  waypoint.bWpNotShared = stored.bWpNotShared;
  EDIT_FIELD* pRows = s_EditFiledsNewWaypoint;
  if (bWide()) {
    const bool bTyped = bTypedLanguage();
    pRows[ROW_NAME].type = bTyped ? EDIT_TYPE_MIXED_CHAR : EDIT_TYPE_CHAR_U;
    pRows[ROW_NAME].candidate_mask = bTyped ? "MUUUUU" : "UUUUU";
  }
  vCopyName(strWaypointName, sizeof strWaypointName, stored.sName, sizeof stored.sName);
  u8WaypointIcon[0] = static_cast<char>(u8PlaceInAll(stored.u8Icon));
  u8GroupIconCategory[0] = ICONCATEGORY_ALL;
  pRows[ROW_ICON].pDisplayList = ICONCATEGORY_DEFAULT_ARRAY;
  pRows[ROW_ICON].nDisplayList = kDefaultIcons;
  if (stored.u8Icon == MOB_ICON) {
    pRows[ROW_ICON].pDisplayList = ICONCATEGORY_MOB_ARRAY;
    pRows[ROW_ICON].nDisplayList = std::size(ICONCATEGORY_MOB_ARRAY);
    u8WaypointIcon[0] = 0;
  }
  s_u16CurrentGroupID = kNone;
  u8WaypointVisible[0] = stored.bHide ? 0 : 1;
  POSITION pos{};
  nv_MeterToDegr(&stored.pt, &pos);
  const auto eFormat = static_cast<NAV_FORMAT_ENUM>(u32Format);
  std::memset(strWaypointLatitude, 0, sizeof strWaypointLatitude);
  std::memset(strWaypointLongitude, 0, sizeof strWaypointLongitude);
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, strWaypointLatitude, eFormat, nCurrentLanguage(), IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, strWaypointLongitude, eFormat, nCurrentLanguage(),
                        IPS_SPACE);
  vPositionRow(pRows[ROW_LATITUDE], strWaypointLatitude, nstrWaypointLatitude, s_strOriginWpLat);
  vPositionRow(pRows[ROW_LONGITUDE], strWaypointLongitude, nstrWaypointLongitude, s_strOriginWpLon);
  // A man-overboard waypoint keeps its icon and place: only the name and
  // Save can be changed.
  const BOOLEAN bDisabled = waypoint.u8Status == kMobStatus ? TRUE : FALSE;
  for (U32 i = ROW_CATEGORY; i <= ROW_LONGITUDE; ++i) pRows[i].bDisabled = bDisabled;
  pStrFooter[0] = T_NAV_GROUP_sGetCreateTimeText(stored.u32DateTime);
}

BOOLEAN T_NAV_GROUP_vEditSpecifiedWaypoint_Setup(U16 indexWaypoint) {
  // Only a slot holding a waypoint opens: a window of stale rows would
  // save through an index that names nothing.
  const WAYPOINT* pStored = (indexWaypoint & kWaypointIdBits) == 0 ? pWaypointOf(indexWaypoint) : nullptr;
  if (pStored == nullptr) {
    vBadClick();
    return FALSE;
  }
  EDIT_FIELD* pRows = s_EditFiledsNewWaypoint;
  pRows[ROW_NAME].string_len = bWide() ? 5 : 11;
  pRows[ROW_NAME].type = EDIT_TYPE_CHAR;
  pRows[ROW_NAME].candidate_mask = "CCCCCCCCCCC";
  U32 u32Format = F_DD_MM_MMM;
  H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr);
  vPositionMasks(u32Format);
  std::memset(strWaypointName, 0, sizeof strWaypointName);
  pStrFooter[0] = nullptr;
  vFillWaypoint(*pStored, u32Format);
  vOpenEditWindow(&EditWinNewWaypoint, Edit_Waypoint, kWaypointWidth, kWaypointHeight, pRows, pStrFooter,
                  T_NAV_GROUP_vUpdateEditDataWaypoint, T_NAV_GROUP_vSaveWaypoint, &waypoint, indexWaypoint);
  EditWinNewWaypoint.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  EditWinNewWaypoint.bOutside = TRUE;
  vOpenDialog();
  vNoteEditWaypoint(indexWaypoint);
  return TRUE;
}

// --- Edit Route ----------------------------------------------------------------------------------

POPUP_EDIT_WINDOW RouteEditWin{};
ROUTE route{};
char strRouteName[20];
char u8RouteVisible[2];
char* pRouteFooter[2] = {nullptr, nullptr};
EDIT_FIELD s_RouteEditFileds[4] = {
    {Name, 0, EDIT_TYPE_CHAR, 19, strRouteName, "CCCCCCCCCCCCCCCCCCC", kRouteLeftPart, FALSE, nullptr,
     nullptr, 0, FALSE},
    {Visibility, -1, EDIT_TYPE_STRING_LIST, 1, u8RouteVisible, "L", kRouteLeftPart, FALSE, nullptr,
     s_aVisibilityChoices, 2, FALSE},
    {Save, -1, EDIT_TYPE_SAVE, 0, nullptr, nullptr, kRouteLeftPart, FALSE, nullptr, nullptr, 0, FALSE},
    {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
};

void T_NAV_GROUP_vEditSpecifiedRoute_Setup(U16 u16Index) {
  const char* zFunction = "T_NAV_GROUP_vEditSpecifiedRoute_Setup";
  log_me("[%d]%s: route index to edit = %d\n", __LINE__, zFunction, static_cast<int>(u16Index));
  log_me("[%d]%s: big index = %d\n", __LINE__, zFunction, static_cast<int>(u16Index | kRouteItem));
  // Only a route in use opens: a window of stale rows would save through an
  // index that names nothing.
  const U16 u16Route = static_cast<U16>(u16Index & kRouteIndexBits);
  const bool bIndex = (u16Index & kRouteRefused) == 0 && u16Route < T_NAV_MAX_ROUTES;
  const ROUTE* pStored = bIndex ? pRouteOf(static_cast<U16>(kRouteItem | u16Route)) : nullptr;
  if (pStored == nullptr) {
    vBadClick();
    return;
  }
  EDIT_FIELD& fName = s_RouteEditFileds[0];
  fName.string_len = bWide() ? 4 : 19;
  fName.type = bWide() ? EDIT_TYPE_CHAR_U : EDIT_TYPE_CHAR;
  fName.candidate_mask = bWide() ? "UUUU" : "CCCCCCCCCCCCCCCCCCC";
  std::memset(strRouteName, 0, sizeof strRouteName);
  vCopyName(strRouteName, sizeof strRouteName, pStored->sName, sizeof pStored->sName);
  u8RouteVisible[0] = pStored->bHide ? 0 : 1;
  route = *pStored;
  pRouteFooter[0] = T_NAV_GROUP_sGetCreateTimeText(pStored->u32DateTime);
  const U16 u16Item = static_cast<U16>(kRouteItem | u16Route);
  vOpenEditWindow(&RouteEditWin, Edit_Route, kRouteWidth, kRouteHeight, s_RouteEditFileds, pRouteFooter,
                  T_NAV_GROUP_bUpdateEditDataRoute, T_NAV_GROUP_vSaveRouteHeader, &route, u16Item);
  RouteEditWin.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  RouteEditWin.bOutside = TRUE;
  vOpenDialog();
  vNoteEditRoute(u16Index);
}

}  // namespace
}  // namespace nav_group

using namespace nav_group;

// --- entry points -----------------------------------------------------------------------------------

void T_NAV_GROUP_vSelectWaypointIconForMark(void) { vSelectIconForMark(s_MarkPicker, FALSE, __func__); }

void T_NAV_GROUP_vSelectWaypointIconForVesselMark(void) {
  vSelectIconForMark(s_VesselMarkPicker, TRUE, __func__);
}

void T_NAV_GROUP_vWaypointSettings_Setup(void) {
  {
    Hold hold;
    vOpenDialog();
  }
  T_NAV_GROUP_vEditWaypointSettingsDiag();
  vRedraw();
}

BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(U16 nIndex) {
  BOOLEAN bOpened = FALSE;
  {
    Hold hold;
    // The travelled route is copied under the hold: the navigation task
    // changes it as the boat goes.
    const ROUTE travelled = *T_NAV_pGetCurrentRoute();
    if (T_NAV_bWaypointUsedInRoute(nIndex, &travelled)) {
      T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
      vBadClick();
      return FALSE;
    }
    bOpened = T_NAV_GROUP_vEditSpecifiedWaypoint_Setup(nIndex);
  }
  if (bOpened) vRedraw();
  return bOpened;
}

void T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(U16 u16Index) {
  {
    Hold hold;
    T_NAV_GROUP_vEditSpecifiedRoute_Setup(u16Index);
  }
  vRedraw();
}

void T_NAV_vCheckShowItemExist(U16 Item_in) {
  Hold hold;
  if (!T_NAV_bIsBusyNotice()) return;
  if (std::find(std::begin(s_u16ShowItemIDs), std::end(s_u16ShowItemIDs), Item_in) ==
      std::end(s_u16ShowItemIDs))
    return;
  T_NAV_vSetBusyNotice(FALSE);
}

BOOLEAN T_NAV_GROUP_vWindowExist(void) { return s_InputState.load() != STATE_SLEEP ? TRUE : FALSE; }

void nav_group::vCreatedLine(U32 u32DateTime, char* pOut, U32 nOut) {
  char acTime[64] = {}, acDate[64] = {};
  T_INFO_vFormatTime(static_cast<time_t>(u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  vTextCopy(pOut, nOut, zText(Created));
  vAppendNarrow(pOut, nOut, ": ");
  vTextAppend(pOut, nOut, acTime);
  vAppendNarrow(pOut, nOut, " ");
  vTextAppend(pOut, nOut, acDate);
}

char* T_NAV_GROUP_sGetCreateTimeText(U32 u32DateTime) {
  vCreatedLine(u32DateTime, strCreateTime, sizeof strCreateTime);
  return strCreateTime;
}
