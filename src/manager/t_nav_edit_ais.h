// The two AIS screens of the edit frame: the collision limits "SCPA"
// (nautical miles) and "STCP" (seconds), set digit by digit, and the list
// of the tracked targets, which puts the chart cursor on one.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "manager/t_nav_edit.h"

// The limits' "Save Changes?" answers (message-box task; RES_NAV_EDIT is
// not taken: they act on the texts copied when the box was queued).
void T_NAV_vAisLimitsSave(void);
void T_NAV_vAisLimitsCancel(void);

// The check key (bit 512): writes one value when its text was changed.
constexpr U32 T_NAV_EDIT_KEY_CHECK = 512;

// --- for tests ---------------------------------------------------------------------
// A copy of the limits record, taken under RES_NAV_EDIT: the texts in
// 8-bit form.
struct T_NAV_EDIT_AIS_VIEW {
  U32 eState;  // AIS_EDIT_STATE: 1 CPA row ... 5 Save row
  S32 nPosition;
  U32 nLang;
  char sCPA[16];
  char sTCPA[12];
  float fCPA;
  U32 nTCPA;
  BOOLEAN bCPADirty, bTCPADirty;
  S32 s32Left;   // X0 of the last drawing
  S32 s32CellX;  // the first cell's x in the last value window drawn
  U32 u32Cells;  // and its cells
};
T_NAV_EDIT_AIS_VIEW T_NAV_EDIT_sAisLimitsForTest(void);

namespace nav_edit {
struct AFTER;
void vAisLimitsRender(BITMAP* pBitmap);
BOOLEAN bEditAisCPALimitsHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
}  // namespace nav_edit

// --- the target list ---------------------------------------------------------------

// The draw function of NAV_EDIT_LAYER while the list is open (view task):
// the rows, the highlighted target followed by its MMSI.
void T_NAV_vAisRenderTargetList(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// A copy of the list's record, taken under RES_NAV_EDIT.
struct T_NAV_EDIT_AIS_LIST_VIEW {
  S32 nSelIndex;
  U32 nMMSI;
  U32 nLang;
  S32 nStartIndex;
  S32 s32Left;  // X0 of the last drawing
};
T_NAV_EDIT_AIS_LIST_VIEW T_NAV_EDIT_sAisListForTest(void);

namespace nav_edit {
BOOLEAN bEditAisListHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
}  // namespace nav_edit
