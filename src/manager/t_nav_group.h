// The waypoint-group screens, run inside the navigation task. This much
// serves the menu task and the navigation data store until the screens are
// built.
#pragma once

#include "core/h_database.h"
#include "kernel/l_types.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_keyboard.h"

// When the group screen takes input, ends it: its keys and layer are given
// back and the chart's pop-up window goes off. Otherwise nothing.
void T_NAV_GROUP_vShutdown(void);

// The next default waypoint name: the store's counter plus one as "WP%03d"
// ("IC%03d" while "SICE" is on); that number is written to "SWID". The
// buffer is the module's own and is overwritten by the next call.
char* T_NAV_GROUP_pGetDefaultWaypointName(void);
// The same number as "%03d" in the wide form of the current language.
char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void);

// Shows the text (referenced, not copied) as the manager's note for
// nUINoteCountdown seconds. There is no manager screen yet: the note is
// kept for whoever asks.
void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char* pString, U32 nUINoteCountdown);

// Called by the store's link operation (RES_NAV_DATA held) before an item
// joins a group other than the root group: the item to link. The manager's
// screens that copy an item into the destination's partition are not built
// yet, so the item comes back unchanged; 0xFFFF for a waypoint or route
// that does not exist.
U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item);

// TRUE when the manager wants its screen state kept after a wipe of all
// navigation data: no manager screen is open yet, so always.
BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void);
// Makes the manager rebuild its lists from the store. There are no lists
// yet: the calls are counted.
void T_NAV_GROUP_vRefreshData(void);

// --- test seam ---------------------------------------------------------
// How often the manager was asked to refresh its lists.
U32 T_NAV_GROUP_u32RefreshesForTest(void);
// Puts a stand-in in the copy service's place (null: the service itself).
typedef U16 (*T_NAV_GROUP_COPY_FN)(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item);
void T_NAV_GROUP_vSetCopyContentForTest(T_NAV_GROUP_COPY_FN pfnCopy);
// The last note shown (null for none) and its countdown.
const char* T_NAV_GROUP_pLastNote(U32* pu32Countdown);
void T_NAV_GROUP_vClearNoteForTest(void);

// The lowest slot of status 1 or 3 holding a waypoint identical to the
// record: status, partition, icon, depth, date, position and name equal
// (the hidden flag aside). 0xFFFF when there is none.
U16 T_NAV_GROUP_u16FindWaypoint(WAYPOINT* pWaypoint);

// The user's selection for export, handed to the store's export stream.
typedef struct {
  U16 SelectedExportCount;
  U16 SelectedExportIDs[3000];
} SELECT_EXPORT_DATA;
// Copies the ids selected for export into the record with their count and
// forgets the selection; returns the record. No screen selects anything
// yet: the selection is empty unless a test sets one.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* ExportNavData);
// Test hook: the selection for export (at most 3000 ids are kept).
void T_NAV_GROUP_vSetExportSelectionForTest(const U16* pIds, U32 nCount);

// TRUE while the waypoint manager window is open. No screen opens it yet.
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
// Test hook: the window's flag.
void T_NAV_GROUP_vSetWPMWindowUpForTest(BOOLEAN bUp);

// --- what the navigation task runs of the manager ------------------------
// The manager's screens come later; until then these do nothing but what is
// said.

// Offered every key the edit screens left; TRUE when the manager's screen
// took it. No screen is open: FALSE.
BOOLEAN T_NAV_GROUP_bHandleKeys(MSG_KEY_CHANGE* pKeyChange);
// A change notice of "CLWC" (a waypoint was created), after the navigation
// task's own handling.
void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA* pData);
// The menu actions "Waypoints, Routes, Tracks" and "Waypoint Settings".
void T_NAV_GROUP_vSetup(void);
void T_NAV_GROUP_vWaypointSettings_Setup(void);
// The hide-status tick asked for a check of the waypoints in visible groups.
void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void);
// The navigation defaults were written (at that priority): the screen, when
// open, closes.
void T_NAV_GROUP_vReset(U32 u32Priority);
// The one-second tick of the manager's timed note.
void T_NAV_vHandleUpdateNAVUITimer(void);

// Test seam: how often the hide-status check and the "CLWC" notice came.
U32 T_NAV_GROUP_u32VisibleGroupChecksForTest(void);
U32 T_NAV_GROUP_u32NewDataForTest(void);

// TRUE when the waypoint may be shown: it lies in a visible group. The
// group screens that hide groups come later: every waypoint slot (below
// 3000) counts as visible.
BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U32 u32Index);
