// Creating, editing and copying waypoints, groups, routes and tracks through
// the form windows: how each window opens and is filled (its checks,
// default name and counter), how its rows go back into a record (the
// updates), and how the record reaches the store (the saves); the group
// and route content edits, their undo, and a pending mark's icon.
//
// Everything runs in the navigation task holding RES_NAV_DATA: the opening
// routines inside the menu action, the updates and saves inside the
// window's keys or the confirmation answers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_group_priv.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nav/t_nav_alarm.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"

namespace nav_group {

// Opens the form windows that create, edit and copy waypoints, groups, routes and tracks, turns
// their rows back into records and puts those records into the store. Each opening routine resets
// a file-level record, fills the shared text buffers and one EDIT_FIELD table, then passes
// vOpenEditWindow an update callback and a save callback. The window calls the update to copy rows
// into the record, and a FALSE return keeps the window open; it then calls the save with the
// record and the item id, or kNone for a new item. Saving a new group or route, and the add/remove
// entries, start a content edit. Its undo list and the backup markers below are what
// T_NAV_GROUP_vDiscardChangesConfirm uses to restore or delete.
BOOLEAN s_bNewGroupCreated = FALSE;
BOOLEAN s_bNewWaypointCreated = FALSE;
BOOLEAN s_bNewRouteCreated = FALSE;
// The name counters as they stood when a new-group or new-waypoint window opened. For groups this
// is the "SGID" value read before T_NAV_GROUP_vNewGroup advances it.
S32 s_s32OldGroupCount2Name = 0;
S32 s_s32OldWaypointCount2Name = 0;
// Position that T_NAV_GROUP_vSaveWaypointIcon puts the mark at; it is reset to {0, 0} once the
// mark is made.
POINT posSavedBeforeMark{0, 0};
// Copy of a route taken when its content edit starts; a discard in a route mode writes it back
// over the route whose id is in s_u16RouteIndexBackupForEdit.
ROUTE s_RouteBackupForEdit{};
U16 s_u16RouteIndexBackupForEdit = kNone;
// Route made by a new-route save; a discard unlinks it from s_u16NewAddedItemParentGroupID and
// deletes it. kNone means there is nothing to delete.
U16 s_u16RouteIndexBackupForDelete = kNone;
U16 s_u16NewAddedItemParentGroupID = kNone;
// Group made by a new-group save; a discard unlinks it from its parent. kNone means no group was
// made by this edit.
U16 s_u16GroupIndexBackupForDelete = kNone;
// Latitude and longitude texts as the edit window opened, cut to 31 bytes. The waypoint update
// compares the rows against them so that unchanged texts are not parsed again.
char s_strOriginWpLat[32];
char s_strOriginWpLon[32];

// Resets all four markers, so a later discard neither restores nor deletes anything.
// s_RouteBackupForEdit is left as it is; with its id at kNone it is never read. Every save that
// sets a marker calls this first, because calling it afterwards would wipe the marker.
void vClearEditMarkers() {
  s_u16RouteIndexBackupForEdit = kNone;
  s_u16RouteIndexBackupForDelete = kNone;
  s_u16NewAddedItemParentGroupID = kNone;
  s_u16GroupIndexBackupForDelete = kNone;
}

namespace {

// --- constants -----------------------------------------------------------------------------

constexpr U8 kMobStatus = T_NAV_SLOT_MOB;
// Slot statuses given to stored records. A new or copied waypoint stays MOB only if its source
// status was MOB; otherwise it becomes a plain waypoint.
constexpr U8 kWaypointStatus = T_NAV_SLOT_WAYPOINT;
// An icon equal to this makes the waypoint edit offer only the MOB icon list.
constexpr U8 kMobIcon = 30;
constexpr U32 kTextBytes = 72;  // a text row: 31 wide characters and the end
// Size of the heap buffer that receives a whole track while it is copied.
constexpr U32 kTrackBytes = sizeof(TRACK);
// Top bit of an undo entry, marking a removed link; the low 16 bits hold the item id. For example,
// removing id 5 is recorded as 0x80000005.
constexpr U32 kUndoRemoved = 0x80000000u;
constexpr double kLatitudeMax = 80.0, kLongitudeMax = 180.0;
// Languages numbered from kKorean to kChineseTraditional, 23 to 25, are the ones bTypedLanguage
// accepts.
constexpr unsigned kKorean = 23, kChineseTraditional = 25;

// True when a Unicode language is set. Every name and position buffer then holds two bytes per
// character, which changes lengths, masks and trimming throughout.
bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// --- records, buffers and windows ----------------------------------------------------------

WAYPOINT s_WaypointRec{};
GROUP_HEADER s_GroupRec{};
ROUTE s_RouteRec{};
TRACK_INFO s_TrackInfoRec{};
TRACK_HEADER s_TrackHeaderRec{};

// Text buffers shared by every window. s_acName backs the name row of all the tables, so opening
// any window overwrites the previous name.
char s_acName[kTextBytes];
char s_acLat[kTextBytes];
char s_acLon[kTextBytes];
// One-byte rows: each holds the chosen place in its list, not a character.
char s_acCategory[2], s_acIcon[2], s_acVisible[2], s_acStyle[2], s_acColor[2];
char s_acCreatedLine[96];
char s_acPointsLine[64];
// Footer line lists, ended by nullptr. Both lists share s_acCreatedLine, which vCreatedLine fills.
char* s_apFooterCreated[2] = {s_acCreatedLine, nullptr};
char* s_apFooterTrack[3] = {s_acCreatedLine, s_acPointsLine, nullptr};

// Visibility list: place 0 is Hidden and place 1 is Visible. The updates turn place 0 into bHide
// TRUE.
const char* const* const s_apVisibility[2] = {Hidden, Visible};

// Starting row for a name. vNameRow replaces its type, length and mask when a window opens,
// according to the language.
#define NAME_ROW(len, mask) \
  { Name, -1, EDIT_TYPE_CHAR, len, s_acName, mask, 0, FALSE, nullptr, nullptr, 0, FALSE }
#define VISIBILITY_ROW(pct)                                                                                 \
  {                                                                                                         \
    Visibility, -1, EDIT_TYPE_STRING_LIST, 1, s_acVisible, nullptr, pct, FALSE, nullptr, s_apVisibility, 2, \
        FALSE                                                                                               \
  }
#define BUTTON_ROW(label, pct) \
  { label, -1, EDIT_TYPE_SAVE, 1, nullptr, nullptr, pct, FALSE, nullptr, nullptr, 0, FALSE }
#define END_ROW \
  { nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE }

constexpr const char* kWaypointMask = "CCCCCCCCCCC";
constexpr const char* kRouteMask = "CCCCCCCCCCCCCCCCCCC";

// Row order matters to the code that indexes this table: 0 name, 1 category, 2 icon, 3 visibility,
// 4 latitude, 5 longitude, 6 save. vIconRows, vPositionRows, vEnableWaypointRows and the waypoint
// update all use these positions, so reordering the rows breaks them.
EDIT_FIELD s_EditFiledsNewWaypoint[] = {
    NAME_ROW(11, kWaypointMask),
    {Icon_Category, -1, EDIT_TYPE_STRING_LIST, 1, s_acCategory, nullptr, 0, FALSE,
     T_NAV_GROUP_vEditIconCategoryChange, s_StringListIconCategory, ICONCATEGORY_COUNT, FALSE},
    {Icon, -1, EDIT_TYPE_ICON_ARRAY, 1, s_acIcon, nullptr, 0, FALSE, nullptr, ICONCATEGORY_DEFAULT_ARRAY, 83,
     FALSE},
    VISIBILITY_ROW(0),
    {Latitude, -1, EDIT_TYPE_CHAR, 31, s_acLat, "S 79 59 999 ", 0, FALSE, nullptr, nullptr, 0, FALSE},
    {Longitude, -1, EDIT_TYPE_CHAR, 31, s_acLon, "W 199 59 999 ", 0, FALSE, nullptr, nullptr, 0, FALSE},
    BUTTON_ROW(Save, 0),
    END_ROW,
};
EDIT_FIELD s_SaveAsFiledsNewWaypoint[] = {NAME_ROW(11, kWaypointMask), BUTTON_ROW(Save, 0), END_ROW};
// The new-group table ends in Add_Items and the edit table ends in Save. In both, row 1 is the
// visibility row that the group update reads.
EDIT_FIELD s_EditFiledsNewGroupAdd[] = {NAME_ROW(11, kWaypointMask), VISIBILITY_ROW(0),
                                        BUTTON_ROW(Add_Items, 0), END_ROW};
EDIT_FIELD s_EditFiledsNewGroupSave[] = {NAME_ROW(11, kWaypointMask), VISIBILITY_ROW(0), BUTTON_ROW(Save, 0),
                                         END_ROW};
// In the three route tables the name is row 0; in the two with visibility, row 1 is visibility,
// which the route update reads.
EDIT_FIELD s_EditFiledsRoute[] = {NAME_ROW(19, kRouteMask), VISIBILITY_ROW(21), BUTTON_ROW(Plan_Route, 21),
                                  END_ROW};
EDIT_FIELD s_RouteEditFiledsEdit[] = {NAME_ROW(19, kRouteMask), VISIBILITY_ROW(21), BUTTON_ROW(Save, 21),
                                      END_ROW};
EDIT_FIELD s_RouteEditFiledsSaveAs[] = {NAME_ROW(19, kRouteMask), BUTTON_ROW(Save, 0), END_ROW};
// Rows read by index in the track update: 0 name, 1 visibility, 2 style, 3 colour.
// T_NAV_GROUP_vEditTrack makes row 3 inactive for some styles.
EDIT_FIELD s_TrackEditFieldsEdit[] = {
    NAME_ROW(11, kWaypointMask),
    VISIBILITY_ROW(21),
    {Track_Style, -1, EDIT_TYPE_TRACKSTYLE, 1, s_acStyle, nullptr, 21, FALSE,
     T_NAV_GROUP_vEditTrackStyleChange, nullptr, 0, FALSE},
    {Track_Color, -1, EDIT_TYPE_COLOR, 1, s_acColor, nullptr, 21, TRUE, nullptr, nullptr, 0, FALSE},
    BUTTON_ROW(Save, 0),
    END_ROW,
};
EDIT_FIELD s_TrackEditFieldsSaveAs[] = {NAME_ROW(19, kRouteMask), BUTTON_ROW(Save, 0), END_ROW};

#undef NAME_ROW
#undef VISIBILITY_ROW
#undef BUTTON_ROW
#undef END_ROW

// The one window state that every opening routine passes to vOpenEditWindow.
POPUP_EDIT_WINDOW s_EditWindow{};

// --- small helpers -----------------------------------------------------------------------------

void vSetU8(char* p, U32 u32Value) { p[0] = static_cast<char>(u32Value); }
U8 u8Of(const char* p) { return static_cast<U8>(p[0]); }

// Finds the icon's place in the default icon list that vIconRows puts into the icon row, or
// returns 0 when the icon is absent. For example, if the icon's number sits at the sixth entry,
// the result is 5.
U8 u8PlaceInAll(U8 u8Icon) {
  const U16* pEnd = ICONCATEGORY_DEFAULT_ARRAY + 83;
  const U16* pAt = std::find(ICONCATEGORY_DEFAULT_ARRAY, pEnd, u8Icon);
  return pAt == pEnd ? 0 : static_cast<U8>(pAt - ICONCATEGORY_DEFAULT_ARRAY);
}

bool bTypedLanguage() {
  const unsigned n = nCurrentLanguage();
  return n >= kKorean && n <= kChineseTraditional;
}

// The name row for the language: its length and form, its buffer cleared.
enum class NAME_KIND { WAYPOINT, GROUP, ROUTE, TRACK };
// Sets the name row for the current language and clears s_acName, so a stored name must be loaded
// after this call. Narrow text gives 11 or 19 plain characters. A wide waypoint in a typed
// language gives a mixed row of 6 characters. Any other wide row takes its length from its mask:
// for a route, "UUUU" gives 4. The arrays are indexed in NAME_KIND order.
void vNameRow(EDIT_FIELD& f, NAME_KIND e) {
  std::memset(s_acName, 0, sizeof s_acName);
  static constexpr const char* kWideMasks[] = {"UUUUU", "UUUUU", "UUUU", "UUUUUUUUU"};
  static constexpr U16 kNarrowLengths[] = {11, 11, 19, 19};
  const U32 i = static_cast<U32>(e);
  if (!bWide()) {
    f.type = EDIT_TYPE_CHAR;
    f.string_len = kNarrowLengths[i];
    f.candidate_mask = kNarrowLengths[i] == 11 ? kWaypointMask : kRouteMask;
  } else if (e == NAME_KIND::WAYPOINT && bTypedLanguage()) {
    f.type = EDIT_TYPE_MIXED_CHAR;
    f.string_len = 6;
    f.candidate_mask = "MUUUUU";
  } else {
    f.type = EDIT_TYPE_CHAR_U;
    f.candidate_mask = kWideMasks[i];
    f.string_len = static_cast<U16>(std::strlen(kWideMasks[i]));
  }
  f.value_string = s_acName;
}

// A stored name into the name row, within its length.
void vLoadName(const EDIT_FIELD& f, const char* pName, U32 nBytes) {
  // Buffer room is one more than the row length, in characters. For example, a narrow 11-character
  // row gives 12 bytes and a wide 5-character row gives 12 bytes.
  const U32 u32Unit = bWide() ? 2 : 1;
  vCopyName(s_acName, (f.string_len + 1) * u32Unit, pName, nBytes);
}

// The row's text into a record's name field: cleared first, trailing
// spaces dropped but never the first character.
void vStoreName(char* pName, U32 nBytes, const EDIT_FIELD& f) {
  // The wide length is in bytes, and it is rounded down to an even count so that no half character
  // is copied. Trimming clears a trailing character stored as the pair 0, ' '.
  std::memset(pName, 0, nBytes);
  if (bWide()) {
    const U32 n = std::min<U32>(U_WSTRING_u32w_strlen(f.value_string, TRUE), nBytes) & ~1u;
    std::memcpy(pName, f.value_string, n);
    U32 nChars = n / 2;
    while (nChars > 1 && pName[2 * nChars - 2] == 0 && pName[2 * nChars - 1] == ' ') {
      pName[2 * nChars - 1] = 0;
      --nChars;
    }
  } else {
    // Narrow example: "AB  " has n = 4, and trimming leaves "AB". A name of three spaces is
    // trimmed to one space, because the first character stays; that single space is what
    // bBlankName and bEndsWithSpace detect.
    const U32 n = std::min<U32>(static_cast<U32>(strnlen(f.value_string, kTextBytes)), nBytes);
    std::memcpy(pName, f.value_string, n);
    U32 nChars = n;
    while (nChars > 1 && pName[nChars - 1] == ' ') pName[--nChars] = 0;
  }
}

// A stored name that is a single space (a name of spaces only, trimmed).
bool bBlankName(const char* pName) {
  // In wide form the single space is the pair 0, ' ' followed by a zero pair.
  if (bWide()) return pName[0] == 0 && pName[1] == ' ' && pName[2] == 0 && pName[3] == 0;
  return pName[0] == ' ' && pName[1] == 0;
}
// The last character a space: a blank name as the saves see it.
bool bEndsWithSpace(const char* pName, U32 nBytes) {
  // Walks two-byte characters up to the first zero pair. Because vStoreName has already trimmed
  // trailing spaces, only a name made of one space still ends in a space here.
  if (bWide()) {
    U32 n = 0;
    while (n + 1 < nBytes && (pName[n] != 0 || pName[n + 1] != 0)) n += 2;
    return n >= 2 && pName[n - 2] == 0 && pName[n - 1] == ' ';
  }
  const U32 n = static_cast<U32>(strnlen(pName, nBytes));
  return n > 0 && pName[n - 1] == ' ';
}
// Compares every byte, including the zero padding, so two names count as equal only if their
// padding also matches.
bool bNamesEqual(const char* a, const char* b, U32 nBytes) { return std::memcmp(a, b, nBytes) == 0; }

// "Created: time date" of a time stamp, into the footer's line.
void vCreatedLine(U32 u32DateTime) {
  // Calls the nav_group overload that takes a buffer, and writes into the footer line shared by
  // both footers.
  nav_group::vCreatedLine(u32DateTime, s_acCreatedLine, sizeof s_acCreatedLine);
}

// The "IDTM" time, or 0 when it cannot be fetched.
U32 u32Now() {
  U32 u32Time = 0;
  H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, nullptr, nullptr);
  return u32Time;
}

// The boat's position when "ILAT" and "ILON" are there and valid.
bool bBoat(POINT* pPt) {
  // Latitude comes from "ILAT" into y and longitude from "ILON" into x. The value must be fetched
  // and also flagged valid; otherwise *pPt is left untouched and the result is false.
  S32 x = 0, y = 0;
  BOOLEAN bValidX = FALSE, bValidY = FALSE;
  if (!H_DATABASE_bFetchS32(DBID_ILAT, &y, &bValidY, nullptr) || !bValidY) return false;
  if (!H_DATABASE_bFetchS32(DBID_ILON, &x, &bValidX, nullptr) || !bValidX) return false;
  *pPt = POINT{x, y};
  return true;
}

// The position rows of a point, in the format of "SIPF"; their texts are
// also kept as the origin when asked.
void vPositionRows(EDIT_FIELD* pFields, const POINT& pt, bool bOrigin) {
  // An unknown or missing "SIPF" format falls back to degrees with decimal minutes, and the masks
  // follow that choice.
  U32 u32Format = F_DD_MM_MMM;
  if (!H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr)) u32Format = F_DD_MM_MMM;
  const char* azMasks[2];
  switch (u32Format) {
    case F_DD_DDDDD:
      azMasks[0] = "S 79 99999 ";
      azMasks[1] = "W 199 99999 ";
      break;
    case F_DD_MM_SS:
      azMasks[0] = "S 79 59 99 ";
      azMasks[1] = "W 199 59 99 ";
      break;
    default:
      u32Format = F_DD_MM_MMM;
      azMasks[0] = "S 79 59 999 ";
      azMasks[1] = "W 199 59 999 ";
      break;
  }
  POSITION pos{};
  nv_MeterToDegr(&pt, &pos);
  char* apBuf[2] = {s_acLat, s_acLon};
  const double adDeg[2] = {pos.lat, pos.lon};
  // Fills rows 4 and 5, so this is only for the waypoint table. Each row's length is set to the
  // formatted text's length so that editing overwrites characters in place. The origin copy keeps
  // 31 bytes, and its 32nd byte stays zero.
  for (U32 i = 0; i < 2; ++i) {
    EDIT_FIELD& f = pFields[4 + i];
    char acText[kTextBytes] = {};
    U_NAV_vFormatPosition(i == 0 ? D_POSITION_LAT : D_POSITION_LON, adDeg[i], acText,
                          static_cast<NAV_FORMAT_ENUM>(u32Format), nCurrentLanguage(), IPS_SPACE);
    std::memset(apBuf[i], 0, kTextBytes);
    if (bWide()) {
      U_WSTRING_vw_strncpy(apBuf[i], acText, kTextBytes - 2, TRUE);
      f.type = EDIT_TYPE_CHAR_U;
      f.string_len = static_cast<U16>(U_WSTRING_u32w_strlen(apBuf[i], TRUE) / 2);
    } else {
      U_WSTRING_vUnicode2Ascii(apBuf[i], acText, kTextBytes, FALSE);
      f.type = EDIT_TYPE_CHAR;
      f.string_len = static_cast<U16>(std::strlen(apBuf[i]));
    }
    f.candidate_mask = azMasks[i];
    f.value_string = apBuf[i];
    if (bOrigin) {
      char* pOrigin = i == 0 ? s_strOriginWpLat : s_strOriginWpLon;
      std::memset(pOrigin, 0, 32);
      std::memcpy(pOrigin, apBuf[i], 31);
    }
  }
}

// With the origins empty, no later comparison can match a leftover text from an earlier edit.
void vClearOrigins() {
  std::memset(s_strOriginWpLat, 0, sizeof s_strOriginWpLat);
  std::memset(s_strOriginWpLon, 0, sizeof s_strOriginWpLon);
}

// Each opening starts in the All category with the default list, and the icon row shows the icon's
// place in that list. The waypoint edit may then narrow the list to MOB.
void vIconRows(EDIT_FIELD* pFields, U8 u8Icon) {
  vSetU8(s_acCategory, ICONCATEGORY_ALL);
  pFields[2].pDisplayList = ICONCATEGORY_DEFAULT_ARRAY;
  pFields[2].nDisplayList = 83;
  vSetU8(s_acIcon, u8PlaceInAll(u8Icon));
}

// Rows 1 to 5 (category, icon, visibility and position) are switched together; the name and Save
// rows stay usable.
void vEnableWaypointRows(bool bEnabled) {
  for (U32 i = 1; i <= 5; ++i) s_EditFiledsNewWaypoint[i].bDisabled = bEnabled ? FALSE : TRUE;
}

// The store index of a route or track id (0xFFFF when it is none).
U32 u32RouteIndex(U16 u16Id) { return eKind(u16Id) == NAV_ID_ROUTE ? u32Index(u16Id) : kNone; }

// Adds the waypoint record as the store's own, announced as the last
// created on every model.
U16 u16AddWaypoint(WAYPOINT* pRec) {
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  const U16 u16Slot = T_NAV_nAddWaypoint(pRec, FALSE);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
  return u16Slot;
}

// Scans the whole tree from the root after a link is removed.
void vCollect() { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup()); }

// The instruction and lower bar of a content edit: "Select items and save"
// and "Save name".
void vEditTexts(const char* pName) {
  // Builds the lower bar as "Save" plus a space plus the name.
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Select_Items_And_Save));
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Save));
  vAppendNarrow(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, " ");
  vTextAppend(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, pName);
}

}  // namespace
}  // namespace nav_group

using namespace nav_group;

// --- waypoints ---------------------------------------------------------------------------------

void T_NAV_GROUP_vNewWaypoint(U32) {
  // Fails before anything changes when there is no valid fix or no room, showing an error and a
  // bad click and opening no window.
  Hold hold;
  POINT ptBoat{};
  if (!bBoat(&ptBoat)) {
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    vBadClick();
    return;
  }
  if (!T_NAV_vRoomForWptOrGroup(FALSE)) {
    T_NAV_vSetNavUIError(Out_Of_Waypoint_Memory);
    vBadClick();
    return;
  }
  EDIT_FIELD* pFields = s_EditFiledsNewWaypoint;
  // The record starts empty; its status is worked out by the save, and its position is parsed by
  // the update.
  s_WaypointRec = WAYPOINT{};
  vClearOrigins();
  vPositionRows(pFields, ptBoat, false);
  vNameRow(pFields[0], NAME_KIND::WAYPOINT);
  // Keeps the counter as it was before the default name is taken.
  s_s32OldWaypointCount2Name = T_NAV_s32GetMaxWayPointCounter();
  if (!bWide()) {
    vTextCopy(s_acName, sizeof s_acName, T_NAV_GROUP_pGetDefaultWaypointName());
  } else {
    // In a typed language a two-byte pair is written ahead of the name, and the name is copied
    // into the next 12 bytes (five wide characters and an end).
    char* p = s_acName;
    if (bTypedLanguage()) {
      p[0] = static_cast<char>(0xFD);
      p[1] = static_cast<char>(0xFF);
      p += 2;
    }
    vCopyName(p, 2 * 5 + 2, T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(), 12);
  }
  // The time stamp is set once here, and the new-item save keeps it.
  s_WaypointRec.u32DateTime = u32Now();
  vCreatedLine(s_WaypointRec.u32DateTime);
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  // The default icon comes from "SWDI"; it is 0 when the value is missing or not valid.
  if (!H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, &bValid, nullptr) || !bValid) u32Icon = 0;
  vIconRows(pFields, static_cast<U8>(u32Icon));
  vSetU8(s_acVisible, 1);
  vEnableWaypointRows(true);
  s_bNewWaypointCreated = TRUE;
  // Index kNone tells T_NAV_GROUP_vSaveWaypoint to add a new waypoint instead of changing a stored
  // one.
  vOpenEditWindow(&s_EditWindow, Create_New_Waypoint, 410, 457, pFields, s_apFooterCreated,
                  T_NAV_GROUP_vUpdateEditDataWaypoint, T_NAV_GROUP_vSaveWaypoint, &s_WaypointRec, kNone);
  vGoodClick();
}

void T_NAV_GROUP_vEditWaypoint(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  // A waypoint used by the current route cannot be edited: a note and a bad click are shown and no
  // window opens.
  if (eKind(u16Id) == NAV_ID_WAYPOINT && T_NAV_bWaypointUsedInRoute(u16Id, T_NAV_pGetCurrentRoute())) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    return;
  }
  const WAYPOINT* pWp = pWaypointOf(u16Id);
  // An id that is not a waypoint returns silently, with no click.
  if (pWp == nullptr) return;
  EDIT_FIELD* pFields = s_EditFiledsNewWaypoint;
  s_WaypointRec = WAYPOINT{};
  // The stored position is kept, so an update that finds unchanged position texts leaves it as it
  // is.
  s_WaypointRec.pt = pWp->pt;
  // Only the low six status bits are kept, which is how the MOB check and the saves read the
  // status.
  s_WaypointRec.u8Status = pWp->u8Status & 0x3F;
  // The record starts in the item's own partition: a rename keeps its id.
  s_WaypointRec.bWpNotShared = pWp->bWpNotShared;
  vNameRow(pFields[0], NAME_KIND::WAYPOINT);
  vLoadName(pFields[0], pWp->sName, sizeof pWp->sName);
  vIconRows(pFields, pWp->u8Icon);
  // A MOB icon replaces the list with the single MOB entry at place 0, so the icon cannot be
  // swapped for another one.
  if (pWp->u8Icon == kMobIcon) {
    pFields[2].pDisplayList = ICONCATEGORY_MOB_ARRAY;
    pFields[2].nDisplayList = 1;
    vSetU8(s_acIcon, 0);
  }
  vSetU8(s_acVisible, pWp->bHide ? 0 : 1);
  // The origin texts are taken here; they are what lets the update skip parsing.
  vPositionRows(pFields, pWp->pt, true);
  // A MOB waypoint keeps only its name editable.
  vEnableWaypointRows(s_WaypointRec.u8Status != kMobStatus);
  vCreatedLine(pWp->u32DateTime);
  vOpenEditWindow(&s_EditWindow, Edit_Waypoint, 410, 457, pFields, s_apFooterCreated,
                  T_NAV_GROUP_vUpdateEditDataWaypoint, T_NAV_GROUP_vSaveWaypoint, &s_WaypointRec, u16Id);
  vGoodClick();
}

void T_NAV_GROUP_vSaveAsWaypoint(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const WAYPOINT* pWp = pWaypointOf(u16Id);
  // Only the name row is shown. The record stays empty until the update copies the source's fields
  // into it.
  EDIT_FIELD* pFields = s_SaveAsFiledsNewWaypoint;
  s_WaypointRec = WAYPOINT{};
  vNameRow(pFields[0], NAME_KIND::WAYPOINT);
  if (pWp != nullptr) vLoadName(pFields[0], pWp->sName, sizeof pWp->sName);
  vOpenEditWindow(&s_EditWindow, Save_as_Waypoint, 410, 148, pFields, nullptr,
                  T_NAV_GROUP_vUpdateSaveAsDataWaypoint, T_NAV_GROUP_vWaypointSaveAs, &s_WaypointRec, u16Id);
  vGoodClick();
}

BOOLEAN T_NAV_GROUP_vUpdateEditDataWaypoint(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<WAYPOINT*>(pEditWin->pData);
  const EDIT_FIELD* pFields = pEditWin->pEditFields;
  vStoreName(pRec->sName, sizeof pRec->sName, pFields[0]);
  // The icon is looked up in whichever list the row currently shows. A place outside that list
  // leaves the record's icon unchanged.
  const auto* pIcons = static_cast<const U16*>(pFields[2].pDisplayList);
  const U8 u8Place = u8Of(pFields[2].value_string);
  if (pIcons != nullptr && u8Place < pFields[2].nDisplayList) pRec->u8Icon = static_cast<U8>(pIcons[u8Place]);
  pRec->bHide = u8Of(pFields[3].value_string) == 0 ? TRUE : FALSE;
  // A name of spaces only keeps the window open.
  if (bBlankName(pRec->sName)) return FALSE;
  const bool bEditing = pEditWin->parent.strTitle == Edit_Waypoint;
  // When editing and both texts match their origins byte for byte, the position opened with is
  // kept and nothing is parsed. A new waypoint has no origins and is always parsed.
  if (bEditing && std::memcmp(pFields[4].value_string, s_strOriginWpLat, 31) == 0 &&
      std::memcmp(pFields[5].value_string, s_strOriginWpLon, 31) == 0) {
    return TRUE;
  }
  POSITION pos{};
  // An unreadable latitude, or one beyond 80 degrees either way, keeps the window open with no
  // error message. For example, "S 81 00 000" gives -81 and is refused.
  if (!U_NAV_bParsePosition(D_POSITION_LAT, pFields[4].value_string, &pos.lat, F_DD_MM_MMM, 0) ||
      pos.lat < -kLatitudeMax || pos.lat > kLatitudeMax) {
    return FALSE;
  }
  // An unreadable longitude, or one beyond 180 degrees, shows Invalid_Longitude and keeps the
  // window open.
  if (!U_NAV_bParsePosition(D_POSITION_LON, pFields[5].value_string, &pos.lon, F_DD_MM_MMM, 0) ||
      pos.lon < -kLongitudeMax || pos.lon > kLongitudeMax) {
    T_NAV_vSetNavUIError(Invalid_Longitude);
    return FALSE;
  }
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  // Near 80 degrees the metres do not convert back: such a waypoint could
  // never be shown again, so the latitude is refused like one beyond 80.
  POSITION back{};
  if (nv_MeterToDegr(&pt, &back) != NV_OK) return FALSE;
  pRec->pt = pt;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_vUpdateSaveAsDataWaypoint(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<WAYPOINT*>(pEditWin->pData);
  vStoreName(pRec->sName, sizeof pRec->sName, pEditWin->pEditFields[0]);
  // With no source waypoint the window accepts, and the save-as save then finds no source and
  // stores nothing.
  const WAYPOINT* pSrc = pWaypointOf(pEditWin->u32Index);
  if (pSrc == nullptr) return TRUE;
  // The new name must differ in every byte position from the source's name.
  if (bNamesEqual(pRec->sName, pSrc->sName, sizeof pRec->sName)) {
    T_NAV_vSetNavUIError(Must_Specify_New_Name);
    return FALSE;
  }
  // Copies every source field except the name; status is reduced to MOB or a plain waypoint.
  pRec->u8Status = (pSrc->u8Status & 0x3F) == kMobStatus ? kMobStatus : kWaypointStatus;
  pRec->bHide = pSrc->bHide;
  pRec->bWpNotShared = pSrc->bWpNotShared;
  pRec->u8Icon = pSrc->u8Icon;
  pRec->u16Depth = pSrc->u16Depth;
  pRec->u32DateTime = pSrc->u32DateTime;
  pRec->pt = pSrc->pt;
  return TRUE;
}

void T_NAV_GROUP_vSaveWaypoint(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  auto* pRec = static_cast<WAYPOINT*>(pData);
  vClearOrigins();
  U16 u16Highlight = kNone;
  // kNone marks a new waypoint. A clean record is built, keeping MOB status when set, and added.
  // It is linked into the current group only if the add returned a slot; otherwise nothing is
  // highlighted.
  if (nIndex == kNone) {
    s_bNewWaypointCreated = FALSE;
    WAYPOINT rec{};
    rec.u8Status = (pRec->u8Status & 0x3F) == kMobStatus ? kMobStatus : kWaypointStatus;
    rec.bHide = pRec->bHide;
    rec.bWpNotShared = pRec->bWpNotShared;
    rec.u8Icon = pRec->u8Icon;
    rec.u16Depth = pRec->u16Depth;
    rec.u32DateTime = pRec->u32DateTime;
    rec.pt = pRec->pt;
    std::memcpy(rec.sName, pRec->sName, sizeof rec.sName);
    const U16 u16Slot = u16AddWaypoint(&rec);
    if (u16Slot != kNone) {
      T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16Slot);
      u16Highlight = u16Slot;
    }
  } else if (WAYPOINT* pWp = pWaypointOf(nIndex)) {
    // The stored depth and time stamp are copied back into the window record, so the edit never
    // changes them.
    pRec->u16Depth = pWp->u16Depth;
    pRec->u32DateTime = pWp->u32DateTime;
    // Same partition: the stored waypoint is rewritten in place with the edited position,
    // visibility, icon and name, and all its other stored fields are kept.
    if ((pRec->bWpNotShared != FALSE) == (pWp->bWpNotShared != FALSE)) {
      WAYPOINT wp = *pWp;
      wp.pt = pRec->pt;
      wp.bHide = pRec->bHide;
      wp.bWpNotShared = pRec->bWpNotShared;
      wp.u8Icon = pRec->u8Icon;
      std::memcpy(wp.sName, pRec->sName, sizeof wp.sName);
      T_NAV_vSaveWaypoint(nIndex, &wp, FALSE, FALSE);
      u16Highlight = nIndex;
    } else {
      // Into the other partition: a twin, linked before the old link goes.
      WAYPOINT rec = *pRec;
      rec.u8Status = (pRec->u8Status & 0x3F) == kMobStatus ? kMobStatus : kWaypointStatus;
      const U16 u16New = u16AddWaypoint(&rec);
      // The old link is removed only when the twin was both added and linked, so a failure leaves
      // the original in place. The collection scan then runs on the tree with the old link gone.
      if (u16New != kNone && T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New)) {
        T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, nIndex);
        vCollect();
        u16Highlight = u16New;
      }
    }
  }
  // Re-enters the directory with the saved waypoint highlighted, or with nothing highlighted when
  // no store change was made.
  vReenter(u16Highlight);
  s_InputState.store(STATE_ITEM_LIST);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vWaypointSaveAs(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  const auto* pRec = static_cast<const WAYPOINT*>(pData);
  U16 u16Highlight = kNone;
  if (const WAYPOINT* pSrc = pWaypointOf(nIndex)) {
    // Copies the whole source waypoint, including position, icon and status, and replaces only the
    // name. The add here is made without the last-created switch that u16AddWaypoint uses.
    WAYPOINT copy = *pSrc;
    std::memset(copy.sName, 0, sizeof copy.sName);
    std::memcpy(copy.sName, pRec->sName, sizeof copy.sName);
    const U16 u16New = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16New != kNone) {
      T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New);
      u16Highlight = u16New;
    }
  }
  vReenter(u16Highlight);
  s_InputState.store(STATE_ITEM_LIST);
}

// --- groups ------------------------------------------------------------------------------------

void T_NAV_GROUP_vNewGroup(U32) {
  Hold hold;
  // The checks come before the counter moves: a window that does not open
  // leaves "SGID" as it was.
  if (eKind(s_u16CurrentGroupID) != NAV_ID_GROUP) return;
  if (!T_NAV_vRoomForWptOrGroup(FALSE)) {
    T_NAV_vSetNavUIError(Out_Of_Group_Memory);
    vBadClick();
    return;
  }
  EDIT_FIELD* pFields = s_EditFiledsNewGroupAdd;
  s_GroupRec = GROUP_HEADER{};
  vNameRow(pFields[0], NAME_KIND::GROUP);
  S32 g = 1;
  // "SGID" defaults to 1. For example, g = 7 gives the name "GP007". The clamp keeps the number at
  // five digits at most, so it fits the 16-byte buffer.
  if (!H_DATABASE_bFetchS32(DBID_SGID, &g, nullptr, nullptr)) g = 1;
  s_s32OldGroupCount2Name = g;
  char acName[16];
  std::snprintf(acName, sizeof acName, "GP%03d", static_cast<int>(std::clamp<S32>(g, 0, 99999)));
  vCopyName(s_acName, bWide() ? 2 * 5 + 2 : 12, acName, sizeof acName);
  // The counter is advanced before the window opens, so it stays advanced even when the window is
  // left without saving; the earlier value is kept in s_s32OldGroupCount2Name.
  H_DATABASE_bUpdateEverythingS32(DBID_SGID, g + 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_GroupRec.u32DateTime = u32Now();
  vCreatedLine(s_GroupRec.u32DateTime);
  vSetU8(s_acVisible, 1);
  s_bNewGroupCreated = TRUE;
  vOpenEditWindow(&s_EditWindow, Create_New_Group, 410, 241, pFields, s_apFooterCreated,
                  T_NAV_GROUP_bUpdateEditDataGroup, T_NAV_GROUP_vSaveGroupHeader, &s_GroupRec, kNone);
  vGoodClick();
}

void T_NAV_GROUP_vEditGroup(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const GROUP_HEADER* pGroup = pHeader(u16Id);
  if (pGroup == nullptr) return;
  EDIT_FIELD* pFields = s_EditFiledsNewGroupSave;
  s_GroupRec = GROUP_HEADER{};
  // The record starts in the group's own partition: a rename keeps its id.
  s_GroupRec.bWpNotShared = pGroup->bWpNotShared;
  vNameRow(pFields[0], NAME_KIND::GROUP);
  vLoadName(pFields[0], pGroup->sName, sizeof pGroup->sName);
  vSetU8(s_acVisible, pGroup->bHide ? 0 : 1);
  vCreatedLine(pGroup->u32DateTime);
  vOpenEditWindow(&s_EditWindow, Edit_Group, 410, 241, pFields, s_apFooterCreated,
                  T_NAV_GROUP_bUpdateEditDataGroup, T_NAV_GROUP_vSaveGroupHeader, &s_GroupRec, u16Id);
  vGoodClick();
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataGroup(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<GROUP_HEADER*>(pEditWin->pData);
  vStoreName(pRec->sName, sizeof pRec->sName, pEditWin->pEditFields[0]);
  // Row 1 is visibility in both group tables. Blank names are accepted here and dealt with by the
  // save.
  pRec->bHide = u8Of(pEditWin->pEditFields[1].value_string) == 0 ? TRUE : FALSE;
  return TRUE;
}

void T_NAV_GROUP_vSaveGroupHeader(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  auto* pRec = static_cast<GROUP_HEADER*>(pData);
  // A wide blank starts with a zero byte: only the whole first character
  // tells an empty name, which bEndsWithSpace already leaves alone.
  if (bEndsWithSpace(pRec->sName, sizeof pRec->sName)) {
    s_u32GroupEditUndoListCount = 0;
    s_InputState.store(STATE_ITEM_LIST);
    T_NAV_GROUP_vRefreshDirectory();
    s_bNewGroupCreated = FALSE;
    return;
  }
  if (nIndex == kNone) {
    s_bNewGroupCreated = FALSE;
    // The new header goes under the current group and starts with no body. When the store has no
    // room the function returns, and the new-group flag is already cleared.
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.bHide = pRec->bHide;
    h.bWpNotShared = pRec->bWpNotShared;
    h.u8Icon = pRec->u8Icon;
    h.u32DateTime = pRec->u32DateTime;
    h.u16ParentIndex = s_u16CurrentGroupID;
    h.u16FirstBodyIndex = kNone;
    std::memcpy(h.sName, pRec->sName, sizeof h.sName);
    const U16 u16New = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16New == kNone) return;
    T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New);
    vReenter(u16New);
    char acName[24];
    vCopyName(acName, sizeof acName, h.sName, sizeof h.sName);
    // Starts a content edit of the new group with an empty undo list. Markers are cleared before
    // the group is recorded for deletion, because clearing them afterwards would lose that record,
    // and a discard would then leave the group in place.
    vEditTexts(acName);
    vClearEditMarkers();
    s_u16GroupIndexBackupForDelete = u16New;
    s_u16CurrentEditGroupID = u16New;
    s_u32GroupEditUndoListCount = 0;
    s_GroupMgrMode = MODE_EDIT_GROUP;
    s_InputState.store(STATE_ITEM_LIST);
    T_NAV_vActivateUpdateHideStatus();
    return;
  }
  const GROUP_HEADER* pStored = pHeader(nIndex);
  if (pStored == nullptr) return;
  // Only the name and visibility are taken from the window; the rest of the stored header,
  // including its parent, is kept.
  GROUP_HEADER copy = *pStored;
  std::memcpy(copy.sName, pRec->sName, sizeof copy.sName);
  copy.bHide = pRec->bHide;
  U16 u16Group = nIndex;
  if ((copy.bWpNotShared != FALSE) == (pRec->bWpNotShared != FALSE)) {
    T_NAV_GROUP_DATA_bModifyGroup(nIndex, &copy);
    vReenter(nIndex);
  } else {
    // Moving to the other partition copies the group's content under the same parent. A default
    // group hands its default role to the copy, and the old link is dropped only when the copy is
    // a group.
    const bool bDefault = T_NAV_GROUP_DATA_nGetDefaultGroup() == nIndex;
    const U16 u16New =
        T_NAV_GROUP_u16CopySelectedGroupContent(nIndex, copy.u16ParentIndex, pRec->bWpNotShared);
    if (bDefault && u16New != kNone) T_NAV_GROUP_DATA_bSetDefaultGroup(u16New);
    if (eKind(u16New) == NAV_ID_GROUP) {
      T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, nIndex);
      u16Group = u16New;
    }
    vReenter(u16New);
  }
  // After the save the manager returns to browsing, with the saved group, or its copy, as the edit
  // group and an empty undo list.
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_u16CurrentEditGroupID = u16Group;
  s_u32GroupEditUndoListCount = 0;
  s_InputState.store(STATE_ITEM_LIST);
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vAddRemoveGroup(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const GROUP_HEADER* pGroup = pHeader(u16Id);
  if (pGroup == nullptr) return;
  char acName[24];
  vCopyName(acName, sizeof acName, pGroup->sName, sizeof pGroup->sName);
  // The lower bar becomes "Save name" and the instruction reads "Edit Group: name, Then select
  // Save".
  vTextCopy(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, zText(Save));
  vAppendNarrow(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, " ");
  vTextAppend(s_strLowSelectionBarText, sizeof s_strLowSelectionBarText, acName);
  char* p = s_strInstructionText;
  const U32 n = sizeof s_strInstructionText;
  vTextCopy(p, n, zText(Edit_Group));
  vAppendNarrow(p, n, ": ");
  vTextAppend(p, n, acName);
  vAppendNarrow(p, n, ", ");
  vTextAppend(p, n, zText(Then_select));
  vAppendNarrow(p, n, " ");
  vTextAppend(p, n, zText(Save));
  // This edit deletes nothing and restores no route when discarded.
  vClearEditMarkers();
  // Starts a content edit of the highlighted group; from here T_NAV_GROUP_vRemoveItemConfirm and
  // the discard act on s_u16CurrentEditGroupID.
  s_GroupMgrMode = MODE_EDIT_GROUP;
  s_u16CurrentEditGroupID = u16Id;
  s_u32GroupEditUndoListCount = 0;
}

void T_NAV_GROUP_vRemoveItemConfirm(void) {
  Hold hold;
  const U16 u16Item = u16Highlighted();
  // A removal is recorded only when the link was actually removed and the undo list still has room
  // below kListMax; a discard re-adds only recorded removals.
  if (T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentEditGroupID, u16Item) &&
      s_u32GroupEditUndoListCount < kListMax) {
    s_GroupEditUndoList[s_u32GroupEditUndoListCount++] = kUndoRemoved | u16Item;
  }
  // Runs the collection scan and redraws with nothing highlighted.
  vCollect();
  vReenter(kNone);
}

// --- routes ------------------------------------------------------------------------------------

void T_NAV_GROUP_vNewRoute(U32) {
  Hold hold;
  POINT ptBoat{};
  // Like the waypoint, a route needs a valid fix before anything else happens.
  if (!bBoat(&ptBoat)) {
    T_NAV_vSetNavUIError(GPS_Fix_Required);
    vBadClick();
    return;
  }
  EDIT_FIELD* pFields = s_EditFiledsRoute;
  s_RouteRec = ROUTE{};
  vNameRow(pFields[0], NAME_KIND::ROUTE);
  const U16 u16Free = T_NAV_u16FindAvailableRoute(FALSE);
  if (u16Free == kNone) {
    T_NAV_vSetNavUIError(Out_Of_Route_Memory);
    vBadClick();
    return;
  }
  char acName[16];
  // The name uses the free slot plus one. For example, slot 4 gives "RT05" in wide text and
  // "RT005" in narrow text. The copy limit is 10 bytes in wide text (four characters and an end)
  // and 20 bytes in narrow text.
  std::snprintf(acName, sizeof acName, bWide() ? "RT%02d" : "RT%03d", u16Free + 1);
  vCopyName(s_acName, bWide() ? 2 * 4 + 2 : 20, acName, sizeof acName);
  // Outside a group no window opens and there is no click, although the name buffer has already
  // been filled.
  if (eKind(s_u16CurrentGroupID) != NAV_ID_GROUP) return;
  vSetU8(s_acVisible, 1);
  s_RouteRec.u32DateTime = u32Now();
  vCreatedLine(s_RouteRec.u32DateTime);
  s_bNewRouteCreated = TRUE;
  vOpenEditWindow(&s_EditWindow, New_Route, 420, 241, pFields, s_apFooterCreated,
                  T_NAV_GROUP_bUpdateEditDataRoute, T_NAV_GROUP_vSaveRouteHeader, &s_RouteRec, kNone);
  vGoodClick();
}

void T_NAV_GROUP_vEditRoute(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const ROUTE* pRoute = pRouteOf(u16Id);
  if (pRoute == nullptr) return;
  // A route that is being followed cannot be edited: a note and a bad click are shown.
  if (T_NAV_bIsRouteActive(u32Index(u16Id))) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    return;
  }
  EDIT_FIELD* pFields = s_RouteEditFiledsEdit;
  // The record is a full copy of the stored route, so after the update only the name and
  // visibility differ from the store.
  s_RouteRec = *pRoute;
  vNameRow(pFields[0], NAME_KIND::ROUTE);
  vLoadName(pFields[0], pRoute->sName, sizeof pRoute->sName);
  vSetU8(s_acVisible, pRoute->bHide ? 0 : 1);
  vCreatedLine(pRoute->u32DateTime);
  vOpenEditWindow(&s_EditWindow, Edit_Route, 420, 241, pFields, s_apFooterCreated,
                  T_NAV_GROUP_bUpdateEditDataRoute, T_NAV_GROUP_vSaveRouteHeader, &s_RouteRec, u16Id);
  vGoodClick();
}

void T_NAV_GROUP_vSaveAsRoute(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const ROUTE* pRoute = pRouteOf(u16Id);
  if (pRoute == nullptr) return;
  EDIT_FIELD* pFields = s_RouteEditFiledsSaveAs;
  s_RouteRec = *pRoute;
  vNameRow(pFields[0], NAME_KIND::ROUTE);
  // The name row's left part is set to 21 percent here; the table itself starts it at 0.
  pFields[0].left_part_percent = 21;
  vLoadName(pFields[0], pRoute->sName, sizeof pRoute->sName);
  vOpenEditWindow(&s_EditWindow, Save_as_Route, 420, 148, pFields, nullptr,
                  T_NAV_GROUP_bUpdateSaveAsDataRoute, T_NAV_GROUP_vSaveAsRouteHeader, &s_RouteRec, u16Id);
  vGoodClick();
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataRoute(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<ROUTE*>(pEditWin->pData);
  vStoreName(pRec->sName, sizeof pRec->sName, pEditWin->pEditFields[0]);
  // Row 1 is visibility in both route tables that have it; the save-as table has no such row and
  // uses T_NAV_GROUP_bUpdateSaveAsDataRoute instead.
  pRec->bHide = u8Of(pEditWin->pEditFields[1].value_string) == 0 ? TRUE : FALSE;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bUpdateSaveAsDataRoute(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<ROUTE*>(pEditWin->pData);
  vStoreName(pRec->sName, sizeof pRec->sName, pEditWin->pEditFields[0]);
  const ROUTE* pSrc = pRouteOf(pEditWin->u32Index);
  // With no source route the window accepts any name; otherwise the name must differ from the
  // source's.
  if (pSrc != nullptr && bNamesEqual(pRec->sName, pSrc->sName, sizeof pRec->sName)) {
    T_NAV_vSetNavUIError(Must_Specify_New_Name);
    return FALSE;
  }
  return TRUE;
}

void T_NAV_GROUP_vSaveRouteHeader(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  auto* pRec = static_cast<ROUTE*>(pData);
  // A blank name stores nothing and returns to the list.
  if (bEndsWithSpace(pRec->sName, sizeof pRec->sName)) {
    s_InputState.store(STATE_ITEM_LIST);
    T_NAV_GROUP_vRefreshDirectory();
    s_bNewRouteCreated = FALSE;
    return;
  }
  if (nIndex == kNone) {
    s_bNewRouteCreated = FALSE;
    // Builds the stored route from the window record, which for a new route holds only the name,
    // visibility and time stamp.
    ROUTE r{};
    r.nCount = pRec->nCount;
    r.bHide = pRec->bHide;
    r.bRtNotShared = pRec->bRtNotShared;
    r.u32DateTime = pRec->u32DateTime;
    std::memcpy(r.sName, pRec->sName, sizeof r.sName);
    std::copy_n(pRec->anWaypoint, T_NAV_MAX_ROUTE_POINTS, r.anWaypoint);
    T_NAV_vActivateUpdateHideStatus();
    const U16 u16Slot = T_NAV_nAddRoute(&r);
    if (u16Slot == kNone) return;
    // The store slot is OR'd with 0x8800 to give the id that the group link, the markers and the
    // edit use.
    const U16 u16New = static_cast<U16>(u16Slot | 0x8800);
    T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New);
    // A new route's edit has nothing to restore: discarding it deletes it.
    vClearEditMarkers();
    s_u16NewAddedItemParentGroupID = s_u16CurrentGroupID;
    s_u16RouteIndexBackupForDelete = u16New;
    vReenter(u16New);
    char acName[24];
    vCopyName(acName, sizeof acName, r.sName, sizeof r.sName);
    vEditTexts(acName);
    s_u16CurrentEditGroupID = u16New;
    s_InputState.store(STATE_ITEM_LIST);
    s_GroupMgrMode = MODE_EDIT_ROUTE;
    return;
  }
  const U32 u32Route = u32RouteIndex(nIndex);
  const ROUTE* pStored = pRouteOf(nIndex);
  if (pStored == nullptr) return;
  // T_NAV_bStoreOldRoute is called with the route index before the route is rewritten.
  T_NAV_bStoreOldRoute(u32Route);
  ROUTE copy = *pStored;
  std::memcpy(copy.sName, pRec->sName, sizeof copy.sName);
  U16 u16Id = nIndex;
  // Same partition: the name, visibility, point count and points are rewritten in place. Otherwise
  // the content is copied to the other partition, the links are swapped only when the copy was
  // linked, and the tree is collected.
  if ((copy.bRtNotShared != FALSE) == (pRec->bRtNotShared != FALSE)) {
    copy.nCount = pRec->nCount;
    copy.bHide = pRec->bHide;
    std::copy_n(pRec->anWaypoint, T_NAV_MAX_ROUTE_POINTS, copy.anWaypoint);
    T_NAV_bSaveRoute(u32Route, &copy, FALSE);
  } else {
    const U16 u16New = T_NAV_GROUP_u16CopyRouteContent(pRec);
    if (eKind(u16New) == NAV_ID_ROUTE && T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New)) {
      T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentGroupID, nIndex);
    }
    vCollect();
    u16Id = u16New;
  }
  vClearEditMarkers();
  // The window record, which is the full route with its edited name and visibility, becomes the
  // backup that a later discard writes back.
  s_RouteBackupForEdit = *pRec;
  s_u16RouteIndexBackupForEdit = u16Id;
  vReenter(u16Id);
  vTextCopy(s_strInstructionText, sizeof s_strInstructionText, zText(Edit_Route));
  T_NAV_GROUP_vSwitchToBrowseMode();
  s_InputState.store(STATE_ITEM_LIST);
  s_u16CurrentEditGroupID = u16Id;
}

void T_NAV_GROUP_vSaveAsRouteHeader(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  const auto* pRec = static_cast<const ROUTE*>(pData);
  // T_NAV_bStoreOldRoute is called with the source route's index before the copy is added.
  T_NAV_bStoreOldRoute(u32RouteIndex(nIndex));
  ROUTE r{};
  r.nCount = pRec->nCount;
  r.bHide = pRec->bHide;
  r.bRtNotShared = pRec->bRtNotShared;
  r.u32DateTime = pRec->u32DateTime;
  std::memcpy(r.sName, pRec->sName, sizeof r.sName);
  std::copy_n(pRec->anWaypoint, T_NAV_MAX_ROUTE_POINTS, r.anWaypoint);
  T_NAV_vActivateUpdateHideStatus();
  const U16 u16Slot = T_NAV_nAddRoute(&r);
  // The copy's id is formed from its slot with the same 0x8800 bits as a new route; the new route
  // is linked and then saved again with r.
  const U16 u16New = u16Slot == kNone ? kNone : static_cast<U16>(u16Slot | 0x8800);
  if (u16New != kNone) {
    T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16New);
    T_NAV_bSaveRoute(u32RouteIndex(u16New), &r, FALSE);
  }
  vClearEditMarkers();
  // The copy's id is recorded with the source record as its edit backup; with no delete marker, a
  // discard restores instead of deleting.
  s_RouteBackupForEdit = *pRec;
  s_u16RouteIndexBackupForEdit = u16New;
  vReenter(u16New);
}

void T_NAV_GROUP_vAddRemoveRoute(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const U32 u32Route = u32RouteIndex(u16Id);
  // A route that is being followed cannot have its content edited.
  if (u32Route != kNone && T_NAV_bIsRouteActive(u32Route)) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    vBadClick();
    return;
  }
  const ROUTE* pRoute = pRouteOf(u16Id);
  if (pRoute == nullptr) return;
  s_u16CurrentEditGroupID = u16Id;
  bRouteEditTexts();
  s_GroupMgrMode = MODE_EDIT_ROUTE;
  // This edit restores the route when discarded and deletes nothing.
  vClearEditMarkers();
  // Starts a route content edit with a backup of the stored route, which a discard writes back.
  s_RouteBackupForEdit = *pRoute;
  s_u16RouteIndexBackupForEdit = u16Id;
}

// --- tracks ------------------------------------------------------------------------------------

void T_NAV_GROUP_vEditTrack(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const TRACK_HEADER* pTrack = pTrackOf(u16Id);
  if (pTrack == nullptr) return;
  const U32 u32Track = u32Index(u16Id);
  EDIT_FIELD* pFields = s_TrackEditFieldsEdit;
  s_TrackInfoRec = TRACK_INFO{};
  // Only the header is copied. Visibility, style and colour are kept apart in the record because
  // the store reads and writes them per track index.
  s_TrackInfoRec.trackHeader = *pTrack;
  vNameRow(pFields[0], NAME_KIND::TRACK);
  pFields[0].string_len = bWide() ? 9 : 19;
  vLoadName(pFields[0], pTrack->sName, sizeof pTrack->sName);
  vCreatedLine(pTrack->u32DateTime);
  char acCount[16];
  // The second footer line reads, for example, "250 Trackpoints" for a track of 250 points.
  std::snprintf(acCount, sizeof acCount, "%d", static_cast<int>(pTrack->u16Count));
  vTextCopy(s_acPointsLine, sizeof s_acPointsLine, "");
  vAppendNarrow(s_acPointsLine, sizeof s_acPointsLine, acCount);
  vAppendNarrow(s_acPointsLine, sizeof s_acPointsLine, " ");
  vTextAppend(s_acPointsLine, sizeof s_acPointsLine, zText(Trackpoints));
  vSetU8(s_acVisible, T_NAV_bGetTrackVisibility(u32Track) ? 1 : 0);
  const U32 u32Style = T_NAV_nGetTrackStyle(u32Track);
  vSetU8(s_acStyle, u32Style);
  vSetU8(s_acColor, T_NAV_nGetTrackColor(u32Track));
  // The colour row is inactive when the style is 0 or above 3.
  pFields[3].bInactive = (u32Style == 0 || u32Style > 3) ? TRUE : FALSE;
  vOpenEditWindow(&s_EditWindow, Edit_Track, 420, 388, pFields, s_apFooterTrack,
                  T_NAV_GROUP_bUpdateEditDataTrack, T_NAV_GROUP_vSaveTrack, &s_TrackInfoRec, u16Id);
  vGoodClick();
}

void T_NAV_GROUP_vSaveAsTrack(U32) {
  Hold hold;
  const U16 u16Id = u16Highlighted();
  const TRACK_HEADER* pTrack = pTrackOf(u16Id);
  if (pTrack == nullptr) return;
  EDIT_FIELD* pFields = s_TrackEditFieldsSaveAs;
  s_TrackHeaderRec = *pTrack;
  // The copy's name is 8-bit text in every language.
  std::memset(s_acName, 0, sizeof s_acName);
  pFields[0].type = EDIT_TYPE_CHAR;
  pFields[0].string_len = 19;
  pFields[0].candidate_mask = kRouteMask;
  pFields[0].value_string = s_acName;
  // The stored name is converted into 20 bytes and cut at 19 characters so that it fits the
  // 19-character row.
  U_WSTRING_vUnicode2Ascii(s_acName, pTrack->sName, 20, FALSE);
  s_acName[19] = 0;
  vOpenEditWindow(&s_EditWindow, Save_as_Track, 420, 148, pFields, nullptr,
                  T_NAV_GROUP_bUpdateEditDataSaveAsTrack, T_NAV_GROUP_vDoSaveAsTrack, &s_TrackHeaderRec,
                  u16Id);
  vGoodClick();
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataTrack(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<TRACK_INFO*>(pEditWin->pData);
  const EDIT_FIELD* pFields = pEditWin->pEditFields;
  vStoreName(pRec->trackHeader.sName, sizeof pRec->trackHeader.sName, pFields[0]);
  // Rows 1 to 3 hold the chosen places for visibility, style and colour, which
  // T_NAV_GROUP_vSaveTrack compares with the stored values.
  pRec->u8TrackVisible = u8Of(pFields[1].value_string);
  pRec->u8TrackStyle = u8Of(pFields[2].value_string);
  pRec->u8TrackColor = u8Of(pFields[3].value_string);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataSaveAsTrack(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<TRACK_HEADER*>(pEditWin->pData);
  // 8-bit text whatever the language.
  std::memset(pRec->sName, 0, sizeof pRec->sName);
  // Copies at most one byte less than the field, so the name always ends in a zero. Trailing
  // spaces are then trimmed, but the first character is kept.
  std::strncpy(pRec->sName, pEditWin->pEditFields[0].value_string, sizeof pRec->sName - 1);
  for (U32 n = static_cast<U32>(std::strlen(pRec->sName)); n > 1 && pRec->sName[n - 1] == ' ';)
    pRec->sName[--n] = 0;
  const TRACK_HEADER* pSrc = pTrackOf(pEditWin->u32Index);
  if (pSrc != nullptr && bNamesEqual(pRec->sName, pSrc->sName, sizeof pRec->sName)) {
    T_NAV_vSetNavUIError(Must_Specify_New_Name);
    return FALSE;
  }
  return TRUE;
}

void T_NAV_GROUP_vSaveTrack(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  Hold hold;
  const auto* pRec = static_cast<const TRACK_INFO*>(pData);
  const TRACK_HEADER* pStored = pTrackOf(nIndex);
  if (pStored != nullptr) {
    const U32 u32Track = u32Index(nIndex);
    // Each property is written only when it differs from the store. The rename buffer is two bytes
    // longer and zero-filled, so even a full-length name, narrow or wide, is passed with an
    // ending.
    if (!bNamesEqual(pStored->sName, pRec->trackHeader.sName, sizeof pStored->sName)) {
      char acName[sizeof pRec->trackHeader.sName + 2] = {};
      std::memcpy(acName, pRec->trackHeader.sName, sizeof pRec->trackHeader.sName);
      T_NAV_vRenameTrack(u32Track, acName);
    }
    const BOOLEAN bVisible = pRec->u8TrackVisible != 0 ? TRUE : FALSE;
    if (T_NAV_bGetTrackVisibility(u32Track) != bVisible) T_NAV_vSetTrackVisibility(u32Track, bVisible);
    if (T_NAV_nGetTrackStyle(u32Track) != pRec->u8TrackStyle)
      T_NAV_bSetTrackStyle(u32Track, pRec->u8TrackStyle);
    if (T_NAV_nGetTrackColor(u32Track) != pRec->u8TrackColor)
      T_NAV_bSetTrackColor(u32Track, pRec->u8TrackColor);
  }
  // A missing track stores nothing; the list is re-entered either way.
  vReenter(u16Highlighted());
}

void T_NAV_GROUP_vDoSaveAsTrack(void* pData, U16 nIndex) {
  if (pData == nullptr) return;
  const auto* pRec = static_cast<const TRACK_HEADER*>(pData);
  if (pTrackOf(nIndex) == nullptr) return;
  // The whole track is copied through a heap buffer of TRACK size. The buffer is taken before the
  // Hold and freed on every path after it is allocated.
  void* pBuffer = H_MEMORY_pvMalloc(kTrackBytes);
  if (pBuffer == nullptr) return;
  {
    Hold hold;
    const U32 u32Source = u32Index(nIndex);
    auto* pCopy = static_cast<TRACK*>(pBuffer);
    // The source track is loaded and copied. The copy gets the new name and the source's date, is
    // added as a new track, and the loaded track is then released.
    const TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Source));
    std::memcpy(pCopy, pTrack, kTrackBytes);
    std::memset(pCopy->sHeader.sName, 0, sizeof pCopy->sHeader.sName);
    std::memcpy(pCopy->sHeader.sName, pRec->sName, sizeof pCopy->sHeader.sName);
    char acName[sizeof pCopy->sHeader.sName + 2] = {};
    std::memcpy(acName, pCopy->sHeader.sName, sizeof pCopy->sHeader.sName);
    const U16 u16New = T_NAV_nAddTrack(pCopy, pCopy->sHeader.u32DateTime, acName, FALSE);
    T_NAV_NVRAM_vReleaseTrack();
    if (u16New != kNone) {
      // The group id is built from the unit id and bits of the new slot. The store index is its
      // low six bits, and the copy takes the source's visibility, style and colour through it.
      const U16 u16Id = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | (u16New & 0x203F));
      const U32 u32New = u16New & 0x3F;
      T_NAV_vSetTrackVisibility(u32New, T_NAV_bGetTrackVisibility(u32Source));
      T_NAV_bSetTrackStyle(u32New, T_NAV_nGetTrackStyle(u32Source));
      T_NAV_bSetTrackColor(u32New, T_NAV_nGetTrackColor(u32Source));
      T_NAV_GROUP_DATA_bAddLink(s_u16CurrentGroupID, u16Id);
      vReenter(u16Highlighted());
    }
  }
  H_MEMORY_vFree(pBuffer);
}

// --- a mark's icon -------------------------------------------------------------------------------

void T_NAV_GROUP_vSaveWaypointIcon(void* pData, U16) {
  // The icon is the first byte of pData, or 0 when pData is null.
  const U8 u8Icon = pData != nullptr ? static_cast<const U8*>(pData)[0] : 0;
  POINT pt{};
  {
    Hold hold;
    // The saved position is read under one Hold, the mark is made with no Hold in scope, and a
    // second Hold resets the position.
    pt = posSavedBeforeMark;
  }
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  T_NAV_vHandleNamedMarkWithoutUpdatingPos(nullptr, u8Icon, &pt, 0);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
  Hold hold;
  posSavedBeforeMark = POINT{0, 0};
  vGoodClick();
}

// --- discarding an edit --------------------------------------------------------------------------

void T_NAV_GROUP_vDiscardChangesConfirm(void) {
  Hold hold;
  switch (s_GroupMgrMode) {
    case MODE_EDIT_GROUP: {
      // Replays the undo list from newest to oldest: removed links are added back, and any other
      // entry's link is removed.
      for (U32 i = s_u32GroupEditUndoListCount; i-- > 0;) {
        const U32 u32Entry = s_GroupEditUndoList[i];
        const U16 u16Item = static_cast<U16>(u32Entry);
        if (u32Entry & kUndoRemoved) {
          T_NAV_GROUP_DATA_bAddLink(s_u16CurrentEditGroupID, u16Item);
        } else {
          T_NAV_GROUP_DATA_bRemoveLink(s_u16CurrentEditGroupID, u16Item);
        }
      }
      s_u32GroupEditUndoListCount = 0;
      const U16 u16Made = s_u16GroupIndexBackupForDelete;
      // A group made by this edit is unlinked from its parent. If it was the default group, the
      // root becomes the default and a two-second note is shown. If that group is the open
      // directory, the view steps up to its parent.
      if (u16Made != kNone) {
        if (T_NAV_GROUP_DATA_nGetDefaultGroup() == u16Made) {
          T_NAV_vSetNavUINoteWithTimeout(Delete_Default_Group, nullptr, 2, FALSE);
          T_NAV_GROUP_DATA_bSetDefaultGroup(T_NAV_GROUP_DATA_nGetRootGroup());
        }
        const GROUP_HEADER* pMade = pHeader(u16Made);
        const U16 u16Parent = pMade != nullptr ? pMade->u16ParentIndex : kNone;
        if (u16Parent != kNone) T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16Made);
        T_NAV_GROUP_vSwitchToBrowseMode();
        s_InputState.store(STATE_ITEM_LIST);
        if (s_u16CurrentGroupID == u16Made && u16Parent != kNone) {
          T_NAV_GROUP_bEnterDirectory(u16Parent, kNone);
        } else {
          vReenter(kNone);
        }
        T_NAV_vActivateUpdateHideStatus();
        s_u16GroupIndexBackupForDelete = kNone;
      }
      vReenter(u16Highlighted());
      T_NAV_GROUP_vSwitchToBrowseMode();
      break;
    }
    case MODE_EDIT_ROUTE:
    case MODE_REORDER_WAYPOINT_IN_ROUTE: {
      // A route with an edit backup is written back from the backup after T_NAV_bStoreOldRoute is
      // called for it.
      const U32 u32Old = u32RouteIndex(s_u16RouteIndexBackupForEdit);
      if (u32Old != kNone) {
        T_NAV_bStoreOldRoute(u32Old);
        T_NAV_bSaveRoute(u32Old, &s_RouteBackupForEdit, FALSE);
      }
      bool bDeletedOpen = false;
      // A route made by the edit is unlinked from the group it was added to and deleted. If it was
      // the open directory, the path depth drops by one, with a floor of zero, and the parent is
      // entered.
      const U32 u32Made = u32RouteIndex(s_u16RouteIndexBackupForDelete);
      if (u32Made != kNone) {
        if (s_u16NewAddedItemParentGroupID != kNone) {
          T_NAV_GROUP_DATA_bRemoveLink(s_u16NewAddedItemParentGroupID, s_u16RouteIndexBackupForDelete);
        }
        T_NAV_bDeleteRoute(u32Made, FALSE);
        bDeletedOpen = s_u16CurrentGroupID == s_u16RouteIndexBackupForDelete;
      }
      s_InputState.store(STATE_ITEM_LIST);
      if (bDeletedOpen) {
        if (s_u16CurrentGroupPathDepth > 0) --s_u16CurrentGroupPathDepth;
        T_NAV_GROUP_bEnterDirectory(s_u16ParentGroupID, kNone);
      } else {
        vReenter(u16Highlighted());
      }
      // Markers are cleared so that a second discard does nothing, and the manager returns to
      // browsing.
      vClearEditMarkers();
      T_NAV_GROUP_vSwitchToBrowseMode();
      break;
    }
    default:
      break;
  }
}
