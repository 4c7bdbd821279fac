// The view task (task 5, mailbox 5, published as "TVUE") and its layer
// interface. Everything on the screen is a layer: a draw callback that a
// task registers under a LAYER_ID. The view task keeps the layers in one
// list ordered by LAYER_ID and, on request, draws the current view ("CVEW",
// pane by pane when it is split) and then every layer above it that belongs
// to that view or to all views into a free screen buffer, and shows it.
// Ordinary refreshes come at most every 100 ms; expedited ones at once.
//
// The client calls (U_VIEW_...) run in the caller's thread and only mail a
// request; the view task alone changes the layer list, under RES_VIEW_LIST.
#pragma once

#include "core/h_dbids.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "lang/language.h"
#include "ui/layer_id.h"

// A pane's rectangle: inclusive pixels, y upwards (so top > bottom).
typedef struct {
  S32 s32ClipLeft;    // leftmost column
  S32 s32ClipTop;     // highest row
  S32 s32ClipRight;   // rightmost column
  S32 s32ClipBottom;  // lowest row
} WINDOW_LOCATION;

// What a draw callback is given. The view task owns the one instance and
// rewrites it before every callback.
typedef struct {
  LAYER_ID currentLayer;             // the current view (-2 until the first "CVEW" notice)
  SPLIT_WINDOW_TYPE activeWindow;    // the active pane of a split view ("CVAS", 3 at start)
  SPLIT_WINDOW_TYPE drawWindowType;  // the pane the layer being drawn was registered for
  WINDOW_LOCATION drawWindow;        // that pane's rectangle
  BOOLEAN bExpedited;                // TRUE while an expedited refresh is drawn
  U32 u32User;                       // the user word of the registration being drawn
} WINDOW_SPECIFICATION;
typedef WINDOW_SPECIFICATION* WINDOW_SPECIFICATION_POINTER;

// A layer's draw callback; it runs in the view task's thread with no lock
// held and must not wait for the view task.
typedef void DRAW_FUNCTION(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// CMD_ID_REGISTER_LAYER: add a layer, or a further pane of a split view.
typedef struct {
  GENERIC_MESSAGE header;         // Cmd = CMD_ID_REGISTER_LAYER
  LAYER_ID layer;                 // the layer to register
  LAYER_ID where_used;            // 0 a selectable view, -1 over every view, else the one view
  DRAW_FUNCTION* pDrawFunction;   // the callback
  FOURCHARID fcidDisplayFlag;     // entry switching the layer on and off, 0 for none
  BOOLEAN bDisplay;               // the on/off state a return to defaults writes back
  U32 user;                       // handed to the callback in u32User
  LANGUAGE_TEXT pPlaybackString;  // banner text in the playback state, or null
  LANGUAGE_TEXT pSimString;       // banner text in the simulation state, or null
  LANGUAGE_TEXT pPOSString;       // banner text in the point-of-sale state, or null
  SPLIT_WINDOW_TYPE eLocation;    // the pane; SPLIT_FULL_WINDOW for a whole-screen layer
  FOURCHARID fcidSplitControl;    // entry holding the split position in per cent, 0 for none
  BOOLEAN bHorizontalSplit;       // upper and lower panes instead of left and right
  BOOLEAN flag;                   // written by the view task: TRUE when accepted
} MSG_REGISTER_LAYER;

// CMD_ID_UNREGISTER_LAYER: remove a layer or one pane of it.
typedef struct {
  GENERIC_MESSAGE header;       // Cmd = CMD_ID_UNREGISTER_LAYER
  LAYER_ID layer;               // the layer
  SPLIT_WINDOW_TYPE eLocation;  // the pane; SPLIT_FULL_WINDOW for a whole-screen layer
  BOOLEAN flag;                 // written by the view task: TRUE when something was removed
} MSG_UNREGISTER_LAYER;

// CMD_ID_SET_VIEW: make a view current (sent by the view-selection menu).
typedef struct {
  GENERIC_MESSAGE header;  // Cmd = CMD_ID_SET_VIEW
  U32 layer;               // the view to show
} MSG_LAYER_FROM_HOT;

// --- the task ---------------------------------------------------------------

// The task's entry: registers "CVEW" and "CVAS", publishes "TVUE" (taken
// already: fatal error), then serves its mailbox, the refresh requests
// (semaphore 104), its refresh timer and the banner's blink. Never returns.
void T_VIEW_vMain(void);

// --- client requests (caller's thread) --------------------------------------
// Each returns FALSE and sends nothing when "TVUE" is missing or not valid,
// or when the mailing fails; TRUE only means the request was sent: the view
// task may still refuse it.

BOOLEAN U_VIEW_bRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                              FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_TEXT pPlaybackString,
                              LANGUAGE_TEXT pSimString, LANGUAGE_TEXT pPOSString);
// One pane of a view split into left and right panes (2 and 3).
BOOLEAN U_VIEW_bRegisterLayerSplit(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                   U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                   LANGUAGE_TEXT pPlaybackString, LANGUAGE_TEXT pSimString,
                                   LANGUAGE_TEXT pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                   FOURCHARID fcidSplitControl);
// One pane of a view split into upper (2) and lower (3) panes.
BOOLEAN U_VIEW_bRegisterLayerSplitHorizontal(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                             U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                             LANGUAGE_TEXT pPlaybackString, LANGUAGE_TEXT pSimString,
                                             LANGUAGE_TEXT pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                             FOURCHARID fcidSplitControl);
BOOLEAN U_VIEW_bUnRegisterLayer(LAYER_ID layer);
BOOLEAN U_VIEW_bUnRegisterLayerSplit(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation);

// "CVEW", or NO_VIEW_PRIORITY (-2) when it cannot be fetched.
LAYER_ID U_VIEW_eCurrentView(void);
// "CVAS", or NO_SPLIT_WINDOW (-2) when it cannot be fetched.
SPLIT_WINDOW_TYPE U_VIEW_eCurrentSplit(void);

// --- direct services (caller's thread) --------------------------------------

// TRUE when the layer list holds this id, switched on or not (takes
// RES_VIEW_LIST).
BOOLEAN T_VIEW_bIsLayerActive(LAYER_ID TargeLayer);
// What the layer list holds for a layer (takes RES_VIEW_LIST): where it is
// used, its on/off and split entries, how many panes are registered under
// it and the first pane's draw function. FALSE, *pInfo untouched, when the
// list does not hold it.
struct T_VIEW_LAYER_INFO {
  LAYER_ID whereUsed;
  FOURCHARID fcidDisplay;
  FOURCHARID fcidSplitControl;
  S32 nPanes;
  DRAW_FUNCTION* pDrawFunction;
};
BOOLEAN T_VIEW_bLayerInfo(LAYER_ID layer, T_VIEW_LAYER_INFO* pInfo);
// Asks for an immediate refresh at a raised priority: a refresh in progress
// is abandoned (its buffer handed back unshown) unless an expedited one is
// already being drawn, which then runs to its end and is followed by
// another.
void T_VIEW_vRequestExpeditedViewUpdate(void);
// TRUE when a user action changed the view since the refresh in progress
// began; long draw callbacks poll it to give up early.
BOOLEAN T_VIEW_bViewChangedWhileRendering(void);
// TRUE when the refresh in progress is to be abandoned.
BOOLEAN T_VIEW_bViewUpdateCancelled(void);
// Refreshes begun since the previous call (the count restarts at 0).
S32 T_VIEW_s32RefreshesSinceLastRequest(void);
// Makes the next switched-on selectable view after the current one current
// (writes "CVEW"; -2 when there is none). In the point-of-sale state on a
// model without ice views the ice views are passed over.
void T_VIEW_vSetNextBackgroundLayer(void);
// Tests: called by a refresh that found no current view, after it read
// "CVEW" and chose the next view, before it writes its choice (while the
// view writes are held); nullptr for none.
void T_VIEW_vSetChoiceHook(void (*pfnHook)(void));
// Makes the view current and abandons the refresh in progress.
void T_VIEW_vSetBackgroundLayer(LAYER_ID layer);
// The set-view step alone: traces and writes the view into "CVEW" at
// P_NORMAL; the view task follows through its own change notice.
void T_VIEW_vSetView(LAYER_ID layer);
// Another task's own write of "CVEW" (no trace line), at u32Priority: held
// back while a refresh or a removal of the shown view is choosing the next
// view, so that it is written after that choice and stands.
void T_VIEW_vWriteView(LAYER_ID layer, U32 u32Priority);
// The selectable, switched-on view before eCurrent in the layer list (read
// under RES_VIEW_LIST); when there is none before it, or eCurrent is not in
// the list, the last such view of the list (eCurrent itself may be it);
// NO_VIEW_PRIORITY when no view qualifies. Unlike the next-view search it
// passes over no view in the point-of-sale state.
LAYER_ID T_VIEW_ePreviousView(LAYER_ID eCurrent);
// A user changed the view: the refresh in progress is abandoned and long
// draw callbacks give up early.
void T_VIEW_vMarkViewChanged(void);

// Split geometry for a screen W pixels wide and a split position p per cent.
// X0 is the readout column's width when "SDBO" is DATA_BOXES_ON, else 0.
S32 T_VIEW_s32SplitViewLeftWidth(S32 s32ViewWidth, S32 s32PositionPercent);
S32 T_VIEW_s32SplitViewRightWidth(S32 s32ViewWidth, S32 s32PositionPercent);
S32 T_VIEW_s32SplitViewClipLeft(S32 s32ViewWidth, S32 s32PositionPercent, SPLIT_WINDOW_TYPE eSplit);
S32 T_VIEW_s32SplitViewClipRight(S32 s32ViewWidth, S32 s32PositionPercent, SPLIT_WINDOW_TYPE eSplit);

// The active pane's frame around pWindow->drawWindow, and the active-pane
// marker at pAnchor (directions 1 and 2 put its right edge at the anchor,
// 3 its left edge; any other direction draws nothing).
void T_VIEW_vDrawPaneHighlight(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_VIEW_vDrawArrow(BITMAP* pBitmap, SPLIT_WINDOW_TYPE eDirection, POINT* pAnchor);

// One refresh as the view task runs it: takes a free screen buffer (none:
// nothing happens), draws the screen into it and shows it, or hands it back
// unshown when the refresh was abandoned. View task's thread only.
void T_VIEW_vHandleRefreshDisplay(void);
// Draws the current view and its overlays into pBitmap (an 800 x 480
// screen), as one refresh does. View task's thread only (or while the view
// task is idle).
void T_VIEW_vComposeScreen(BITMAP* pBitmap);

// --- simulation banner and view services ------------------------------------

// The banner layer's draw callback (SIMULATION_MESSAGE_LAYER): the current
// view's simulation or point-of-sale text as a notification, blinking.
void T_VIEW_vDrawSimMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Has the card task load the image sName (its extension replaced by "PNG")
// into a screen-size bitmap. A null *pBitmap takes a free screen buffer,
// which the caller owns from then on and hands back to the display driver.
// The bitmap is filled with the background colour first. TRUE when the
// request was sent (sema is signalled once it is handled). FALSE when no
// screen buffer is free, the name is too long (above 51 bytes, or above 47
// before its first "."), the card task is missing or the mailing fails;
// nothing is then pending, and a buffer this call took is handed back and
// *pBitmap is null again.
BOOLEAN T_VIEW_bRequestSnapshotImage(BITMAP** pBitmap, char* sName, SEMA sema);

// The selectable view whose name, upper-cased, equals selectableView (an
// upper-case name): switches it on and returns it; UNKNOWN_VIEW when none.
LAYER_ID T_VIEW_GetSelectableView(char* selectableView);
