// The waypoint-group screens: the store's default names and notes. No
// screen takes input yet, so there is nothing to end, and the manager
// window is never up.
#include "manager/t_nav_group.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"

namespace {

// The default-name buffers: room for a wide name of the longest number.
char s_acDefaultName[20];
char s_acDefaultNameWide[20];
std::atomic<char*> s_pNote{nullptr};
std::atomic<U32> s_u32NoteCountdown{0};

// The counter plus one, written to "SWID".
S32 s_nNextNumber() {
  const S32 n = T_NAV_s32GetMaxWayPointCounter() + 1;
  H_DATABASE_bUpdateEverythingS32(DBID_SWID, n, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  return n;
}

std::atomic<BOOLEAN> s_bWPMWindowUp{FALSE};  // the waypoint manager window is open
std::atomic<T_NAV_GROUP_COPY_FN> s_pfnCopyForTest{nullptr};
std::atomic<U32> s_u32Refreshes{0};

// The ids selected for export, kept until the export takes them. The
// manager and the export both run with the navigation data in their hands.
U16 s_u16SelectedIDs[3000];
U16 s_u16SelectedForExportCount = 0;
}  // namespace

BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void) { return TRUE; }

void T_NAV_GROUP_vRefreshData(void) { s_u32Refreshes.fetch_add(1); }

U32 T_NAV_GROUP_u32RefreshesForTest(void) { return s_u32Refreshes.load(); }

U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestNotShared, U16 u16ParentGroup, U16 u16Item) {
  if (const T_NAV_GROUP_COPY_FN pfn = s_pfnCopyForTest.load())
    return pfn(bDestNotShared, u16ParentGroup, u16Item);
  const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u16Item);
  switch (T_NAV_GROUP_DATA_eGetLinkKind(u16Item)) {
    case NAV_ID_WAYPOINT: {
      const U8 u8Status = T_NAV_TWR_pWaypointArray()[s32Index].u8Status;
      const bool bWaypoint =
          u8Status == T_NAV_SLOT_WAYPOINT || u8Status == T_NAV_SLOT_TEMPORARY || u8Status == T_NAV_SLOT_MOB;
      return bWaypoint ? u16Item : 0xFFFF;
    }
    case NAV_ID_ROUTE: {
      const ROUTE& route = T_NAV_TWR_pRouteArray()[s32Index];
      return route.nCount != 0 || route.u32DateTime != 0 ? u16Item : 0xFFFF;
    }
    default:
      return u16Item;
  }
}

void T_NAV_GROUP_vSetCopyContentForTest(T_NAV_GROUP_COPY_FN pfnCopy) { s_pfnCopyForTest.store(pfnCopy); }

void T_NAV_GROUP_vShutdown(void) {}

char* T_NAV_GROUP_pGetDefaultWaypointName(void) {
  BOOLEAN bIce = FALSE;
  const bool bIceMode = H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr) && bIce;
  std::snprintf(s_acDefaultName, sizeof s_acDefaultName, bIceMode ? "IC%03d" : "WP%03d",
                static_cast<int>(s_nNextNumber()));
  return s_acDefaultName;
}

char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void) {
  // "%03d" of a counter capped at 99999 is at most 6 characters: 14 bytes
  // wide with its end.
  std::snprintf(s_acDefaultNameWide, sizeof s_acDefaultNameWide / 2 - 1, "%03d",
                std::clamp(static_cast<int>(s_nNextNumber()), 0, 99999));
  U_WSTRING_vReplaceNarrowWithWide(s_acDefaultNameWide);
  return s_acDefaultNameWide;
}

void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char* pString, U32 nUINoteCountdown) {
  s_u32NoteCountdown.store(nUINoteCountdown);
  s_pNote.store(pString);
}

const char* T_NAV_GROUP_pLastNote(U32* pu32Countdown) {
  if (pu32Countdown != nullptr) *pu32Countdown = s_u32NoteCountdown.load();
  return s_pNote.load();
}

void T_NAV_GROUP_vClearNoteForTest(void) {
  s_pNote.store(nullptr);
  s_u32NoteCountdown.store(0);
}

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return s_bWPMWindowUp.load(); }

void T_NAV_GROUP_vSetWPMWindowUpForTest(BOOLEAN bUp) { s_bWPMWindowUp.store(bUp); }

U16 T_NAV_GROUP_u16FindWaypoint(WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr) return 0xFFFF;
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    const WAYPOINT& wp = pSlots[i];
    if (wp.u8Status != T_NAV_SLOT_WAYPOINT && wp.u8Status != T_NAV_SLOT_MOB) continue;
    if (wp.u8Status == pWaypoint->u8Status &&
        (wp.bWpNotShared != FALSE) == (pWaypoint->bWpNotShared != FALSE) &&
        T_NAV_bWaypointCompare(&wp, pWaypoint)) {
      return static_cast<U16>(i);
    }
  }
  return 0xFFFF;
}

SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* ExportNavData) {
  if (ExportNavData == nullptr) return nullptr;
  const U16 u16Count = std::min<U16>(s_u16SelectedForExportCount, 3000);
  std::copy_n(s_u16SelectedIDs, u16Count, ExportNavData->SelectedExportIDs);
  ExportNavData->SelectedExportCount = u16Count;
  s_u16SelectedForExportCount = 0;
  return ExportNavData;
}

void T_NAV_GROUP_vSetExportSelectionForTest(const U16* pIds, U32 nCount) {
  const U32 n = pIds == nullptr ? 0 : std::min<U32>(nCount, 3000);
  std::copy_n(pIds == nullptr ? s_u16SelectedIDs : pIds, n, s_u16SelectedIDs);
  s_u16SelectedForExportCount = static_cast<U16>(n);
}

namespace {
std::atomic<U32> s_u32VisibleGroupChecks{0};
std::atomic<U32> s_u32NewData{0};
}  // namespace

BOOLEAN T_NAV_GROUP_bHandleKeys(MSG_KEY_CHANGE*) { return FALSE; }
void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA*) { ++s_u32NewData; }
void T_NAV_GROUP_vSetup(void) {}
void T_NAV_GROUP_vWaypointSettings_Setup(void) {}
void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void) { ++s_u32VisibleGroupChecks; }
void T_NAV_GROUP_vReset(U32) {}
void T_NAV_vHandleUpdateNAVUITimer(void) {}
U32 T_NAV_GROUP_u32VisibleGroupChecksForTest(void) { return s_u32VisibleGroupChecks.load(); }
U32 T_NAV_GROUP_u32NewDataForTest(void) { return s_u32NewData.load(); }

BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U32 u32Index) {
  return u32Index < T_NAV_MAX_WAYPOINTS ? TRUE : FALSE;
}
