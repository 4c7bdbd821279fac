// The track screens of the edit frame: the current track's look ("SCTV",
// "SNCP", "SNCC"), the defaults every newly saved track receives ("SNDV",
// "SNDS", "SNRC", "SNDC"), and the select-track list and edit-track screen,
// which are complete though nothing in the unit opens them.
//
// The answers run in the message-box task and never take RES_NAV_EDIT: they
// act on a copy of the screen's values taken when their box was queued.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"

typedef void (*T_NAV_EDIT_TRACK_FN)(U32 u32Index);

// The saved tracks that hold points, by name: FALSE, and nothing opens,
// when there is none. pfnSelect gets the chosen track's index once the list
// has closed, after pConfirm (when given) was answered yes.
BOOLEAN T_NAV_EDIT_bSelectTrackSetup(T_NAV_EDIT_TRACK_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                     LANGUAGE_TEXT pTitle);
// Name, visibility, style and colour of saved track nIndex; pfnSave or
// pfnCancel gets the index after the screen closed.
void T_NAV_EDIT_vEditTrackSetup(U32 nIndex, T_NAV_EDIT_TRACK_FN pfnSave, T_NAV_EDIT_TRACK_FN pfnCancel,
                                LANGUAGE_TEXT pTitle);

// The answers of the screens' "Save Changes?" and select questions.
void T_NAV_vECTSave(void);
void T_NAV_vEDTSave(void);
void T_NAV_vETSave(void);
void T_NAV_vETCancel(void);
void T_NAV_vSTSelect(void);
void T_NAV_vSTCancel(void);

// --- for tests ---------------------------------------------------------------------
// A copy of the track record, taken under RES_NAV_EDIT.
struct T_NAV_EDIT_TRACK_VIEW {
  U32 eState;  // TRK_EDIT_STATE: 1 name ... 9 Save
  S32 nPosition;
  U32 nIndex;
  U16 au16Name[10];  // the working name, to its 0
  U32 nLang;
  BOOLEAN bDirty, bVisible;
  U32 u32Style, u32ActualColor, u32ColorSetting;
  BOOLEAN bVisibleDirty, bColorDirty, bStyleDirty, bUseRandomColor;
  S32 s32Left;  // x0 of the last drawing of a dialog
  // The select list.
  S32 nSelPosition, nSelTop;
  U32 nSelCount;
  U16 au16Sorted[50];
};
T_NAV_EDIT_TRACK_VIEW T_NAV_EDIT_sTrackForTest(void);

namespace nav_edit {
void vCurrentTrackAppearanceRender(BITMAP* pBitmap);
void vTrackDefaultsRender(BITMAP* pBitmap);
void vSelectTrackRender(BITMAP* pBitmap);
void vEditTrackRender(BITMAP* pBitmap);
struct AFTER;
BOOLEAN bCurrentTrackAppearanceHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bTrackDefaultsHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bSelectTrackHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
BOOLEAN bEditTrackHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter);
}  // namespace nav_edit
