// The chart task (task 13, mailbox 13, published as "TCRT"): the chart's
// palettes, and the chart (plotter) view with its grid, scale bar and
// cached background, the manager's chart preview and the bird's-eye view.
// The drawing runs in the view task's thread; the task itself only switches
// palettes and checks the auto-zoom speed range once a second.
#pragma once

#include "graphics/g_fonts.h"
#include "nav/navmath.h"
#include "nav/datum.h"
#include "ui/t_view.h"

// --- the task -------------------------------------------------------------------

// The task's entry; never returns.
void T_CHART_vMain(void);

// The chart module's working memory lent to other modules: none, always a
// null pointer. A caller that needs a large buffer obtains its own.
void* T_CHART_vpAlloc(void);

// Loads the chart's two colour-table sections (16 entries from 96, 48 from
// 148) for a value of "SPAL": PALETTE3 the black-background tables, any
// other value the white-background ones; asks the chart views to draw
// their saved background afresh.
void T_CHART_vLoadPalette(U32 u32Palette);

// --- the views --------------------------------------------------------------------

// Draw functions of the chart view (also the chart panes of the split
// views) and of the bird's-eye view, run by the view task.
void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);
void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// The manager's chart preview: on while enabled (the manager's screens, any
// thread); disabling asks the next chart frame to render afresh.
void T_CHART_vEnableChartInPopupWindow(BOOLEAN bEnable);
// Draws the preview centred on *pChartCenterPosition at scale "INCN" with
// the boat and the listed items (ids ended by 0xFFFF); nothing while the
// preview is not enabled.
void T_CHART_vDrawChartInPopupWindow(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                     POINT* pChartCenterPosition, U16* pTwrItemsToShow);

// The pane filled with the water, colour-table entry 100.
void T_CHART_vFillWater(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// TRUE when "IPFI" is valid and says no fix (0), or a position or heading
// entry is not valid; FALSE when "IPFI" is not valid or everything is.
BOOLEAN T_CHART_bGPSNoFix(void);

// The GPS error test of each chart frame: the boat's position and heading
// as the database holds them; raises "No GPS Receiver Connected" or "No
// GPS Position Fix" after nine bad frames in a row and clears them on a
// good one. FALSE (draw only water) when "IPFI" does not exist.
BOOLEAN T_CHART_bCheckErrorConditions(S32* pnBoatLat, S32* pnBoatLon, float* pfBoatHeading);

// TRUE while the chart task's copy of "SDBO" is DATA_BOXES_ON.
BOOLEAN T_CHART_bDataBoxesOn(void);

// Asks the next frame of every chart view to render its background afresh.
void T_CHART_vReRenderAll(void);

// --- the saved background, shared with the bird's-eye view -------------------------

typedef enum : U32 { SBS_NONE = 0, SBS_COMPLETE = 1 } RENDERING_STATE;
typedef struct {
  BOOLEAN bInvalidateSavedBitmap;     // a request to render afresh (any thread)
  RENDERING_STATE eSavedBitmapState;  // SBS_COMPLETE while the saved band is good
  BOOLEAN bBitmapUpdateAvailable;     // never read
} CHART_BITMAP_STATE;

// The one 800 x 480 saved background (rows of COLOR, top row first), its
// state and the layer it was last filled for. View task only, except the
// invalidation request, which T_CHART_vReRenderAll and the preview's switch
// make from any thread.
COLOR* T_CHART_pSavedBuffer(void);
CHART_BITMAP_STATE* T_CHART_pSavedState(void);
LAYER_ID* T_CHART_pSavedView(void);
// Takes (and clears) the invalidation request.
BOOLEAN T_CHART_bTakeInvalidateRequest(void);

// Copies the pane's column band from the surface into the saved buffer, or
// back (bRestore); the whole buffer in one move when the pane spans it.
void T_CHART_vSaveOrRestoreBand(const BITMAP* pSurface, BOOLEAN bRestore);

// The pieces of a chart frame that the bird's-eye view shares: the pane
// filled with a colour-table entry; the pane's surface (the screen's
// descriptor with both clips on the pane); the drawing context on it
// (patterns off, zoom 1 x 1, direction 0, transparency (0, 15)); whether the
// saved buffer can serve a surface of that shape.
void T_CHART_vFillPane(const BITMAP* pBitmap, const WINDOW_LOCATION& w, U32 nEntry);
void T_CHART_vMakeSurface(BITMAP* pSurface, const BITMAP* pScreen, const WINDOW_LOCATION& w);
void T_CHART_vInitContext(struct tag_NAV_VIEW_INFO* pNVI);
BOOLEAN T_CHART_bCacheFits(const BITMAP* pSurface);
// Centres the frame on the cursor (with the cursor's heading read from
// idHeading) when bCursorPane is set and the cursor is on with its position,
// else on the boat with the boat's heading; sets bCursorActive to match.
void T_CHART_vChooseCentre(struct tag_NAV_VIEW_INFO* pNVI, BOOLEAN bCursorPane, FOURCHARID idHeading);

// --- parts of the chart view ------------------------------------------------------

// A scale exponent brought into 9-23 (a damaged store may hold anything).
S32 T_CHART_s32LimitScale(S32 nScale);
// The scale that shows boat and waypoint in a pane of xSize x ySize: 11-23.
S32 T_CHART_sGetAutoRangeScale(const POINT* pptBoatMM, const POINT* pptWaypoint, U32 xSize, U32 ySize);
// |a - b| brought into 0..360 by whole turns and folded to 0..180.
S32 T_CHART_nAbsRotationDiff(S32 nA, S32 nB);
// Speed range of a speed in miles per hour: 1 (6-20), 2 (20-49], 3 (> 49),
// else 0; the auto-zoom scale of the range of the current "ISOG" (13, 14,
// 15; 0 in range 0).
S32 T_CHART_s32GetSpeedRange(float fSpeedOverGroundMPH);
S32 T_CHART_s32GetAutoZoomScale(void);
// lrintf("ICHD") with the cursor active and "ICHD" fetched, else 0.
S32 T_CHART_s32GetChartOrientationAngle(BOOLEAN bCursorActive);
// TRUE when the speed moved into a neighbouring range and stayed there for
// three checks (FALSE while "SAZM" is off).
BOOLEAN T_CHART_bCrossSpeedRange(void);
// The look-ahead's pieces: the offset box (half-sizes) for a pane of w x h,
// the pixel where the heading's ray at screen angle H meets it, and that
// pixel as mercator metres at the scale.
BOOLEAN T_CHART_bGetVesselOffsetFactor(S32 nWidth, S32 nHeight, S32* pnX, S32* pnY);
void T_CHART_vGetVesselOffsetPixelDistance(double dScreenAngle, S32 nWidth, S32 nHeight, S32 nX, S32 nY,
                                           double* pdPx, double* pdPy);

// --- test seam --------------------------------------------------------------------
// How many full renders (grid and scale bar drawn afresh) the chart views
// and the preview made since the last clearing; the auto-zoom pending flag.
U32 T_CHART_u32FullRendersForTest(void);
// How many times the preview was drawn afresh (not copied from its kept
// picture) since the last clearing, which also forgets the kept picture.
U32 T_CHART_u32PreviewDrawsForTest(void);
void T_CHART_vClearForTest(void);
void T_CHART_vResetGpsStateForTest(void);
BOOLEAN T_CHART_bAutoZoomPendingForTest(void);
// The chart task's copy of "SDBO", as its change notice sets it.
void T_CHART_vSetDataBoxOptionForTest(U32 u32Option);
